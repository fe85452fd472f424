/*
 * Lists service orders and gathers the data for their prints. Two EMPRESA flags, read when the
 * list is built, choose the query, the columns and later the report layout; the garment flag wins
 * over the optical one. Searching belongs to the base class, and changing or cancelling an order
 * goes through m_ciclo. impressao reads everything by order key and returns a self-contained
 * ImpressaoOS, which salvarImpressaoPdf can turn into a file without the list.
 */
#include "people/lista_os.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::pessoas {

namespace {

// ListaPeriodo::sql puts its filters, each starting with AND, and the ORDER BY in place of the
// mark, so a condition must stand before it and nothing may follow it.
const QString kBaseGeral = QStringLiteral("SELECT os.*, (SELECT FIRST 1 p.FANTASIA FROM PESSOA p WHERE p.CODIGO = os.FK_ATENDENDE "
                                          "AND p.ATENDENTE = 'S') AS VIRTUAL_ATENDENTE FROM OS_MASTER os WHERE os.CODIGO > 0 /*where*/");
// The left joins keep orders that lack a fabric, product or customer. COALESCE does the same for
// the balance: a TOTAL_GERAL of 500 with a null TOTAL_PRODUTOS gives 500, not null.
const QString kBaseRoupa = QStringLiteral("SELECT os.*, tt.DESCRICAO AS TIPOTECIDO, pro.DESCRICAO AS PRODUTO, "
                                          "pes.RAZAO || COALESCE(os.NOME_TIME, '') AS RAZAO, "
                                          "COALESCE(os.TOTAL_GERAL, 0) - COALESCE(os.TOTAL_PRODUTOS, 0) AS SALDO_RESTANTE "
                                          "FROM OS_MASTER os LEFT JOIN TIPO_TECIDO tt ON tt.CODIGO = os.FK_TIPO_TECIDO "
                                          "LEFT JOIN PRODUTO pro ON pro.CODIGO = os.FK_PRODUTO "
                                          "LEFT JOIN PESSOA pes ON pes.CODIGO = os.FK_CLIENTE WHERE os.CODIGO > 0 /*where*/");

QList<AbaSituacao> abasOS()
{
    return {{QStringLiteral("Todas"), {}}, {QStringLiteral("Aberta"), QStringLiteral("A")}, {QStringLiteral("Finalizada"), QStringLiteral("F")}, {QStringLiteral("Cancelada"), QStringLiteral("C")}};
}

// True only for 'S' after trimming; a null or another letter reads as false. A column name cannot
// be a bound parameter, so it is pasted into the SQL and must be a fixed name from the code.
bool flag(TDados& dados, const char* coluna)
{
    return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(coluna)), {dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

// The os. prefix is needed because the joined tables have columns of the same name, such as CODIGO
// and DESCRICAO. otica has no effect when roupa is set.
ListaPeriodo listaDoTipo(bool roupa, bool otica)
{
    if (roupa)
        return ListaPeriodo(kBaseRoupa, QStringLiteral("os.DATA_INICIO"), QStringLiteral("os.FK_EMPRESA"),
                            {{QStringLiteral("os.CODIGO"), QStringLiteral("Numero"), BuscaPeriodo::Numero, 0.08},
                             {QStringLiteral("os.DATA_INICIO"), QStringLiteral("Data Pedido"), BuscaPeriodo::Data, 0.1},
                             {QStringLiteral("os.DATA_TERMINO"), QStringLiteral("Data Entrega"), BuscaPeriodo::Data, 0.1},
                             {QStringLiteral("os.NOME"), QStringLiteral("Cliente"), BuscaPeriodo::Inicio, 0.5},
                             {QStringLiteral("os.TOTAL_GERAL"), QStringLiteral("Total"), BuscaPeriodo::ValorMin, 0.1}},
                            abasOS(), QStringLiteral("os.SITUACAO"));
    // The period runs on DATA_EMISSAO, which is not a column of this list. Sorting by either date
    // column therefore narrows the result twice: sql adds the same range for that column.
    return ListaPeriodo(kBaseGeral, QStringLiteral("os.DATA_EMISSAO"), QStringLiteral("os.FK_EMPRESA"),
                        {{QStringLiteral("os.CODIGO"), QStringLiteral("Numero"), BuscaPeriodo::Numero, 0.05},
                         {otica ? QStringLiteral("os.NUMERO_RECEITA") : QStringLiteral("os.NUMERO_SERIE"),
                          otica ? QStringLiteral("Receita") : QStringLiteral("Nº Série"), BuscaPeriodo::Inicio, 0.09},
                         {QStringLiteral("os.DATA_INICIO"), QStringLiteral("Data Inicio"), BuscaPeriodo::Data, 0.07},
                         {QStringLiteral("os.DATA_TERMINO"), QStringLiteral("Data termino"), BuscaPeriodo::Data, 0.07},
                         {QStringLiteral("os.NOME"), QStringLiteral("Solicitante"), BuscaPeriodo::Nome, 0.3},
                         {QStringLiteral("os.DESCRICAO"), QStringLiteral("Descricao"), BuscaPeriodo::Nome, 0.3},
                         {QStringLiteral("os.TOTAL_GERAL"), QStringLiteral("Total"), BuscaPeriodo::ValorMin, 0.06}},
                        abasOS(), QStringLiteral("os.SITUACAO"));
}

} // namespace

// The flags are queried again for the members because the base class is built first and needs them
// before m_roupa and m_otica exist.
ListaOS::ListaOS(TDados& dados, Dialogos& dialogos)
    : ListaPeriodoLogica(dados, dialogos, listaDoTipo(flag(dados, "LOJA_ROUPA"), flag(dados, "OS_OTICA")), true)
    , m_roupa(flag(dados, "LOJA_ROUPA"))
    , m_otica(flag(dados, "OS_OTICA"))
    , m_ciclo(dados, dialogos)
{
}

void ListaOS::aoMostrar()
{
    const QDate hoje = QDate::currentDate();
    m_lista.inicio = QDate(hoje.year(), hoje.month(), 1);
    m_lista.fim = hoje;
    m_lista.empresa = m_dados.idEmpresa;
    m_lista.porParte = flag(m_dados, "PESQUISA_POR_PARTE");
    // Must come before setOrdem, since clique puts the order back to ascending.
    m_lista.clique(0, false);
    // The general list's first sort toggles the direction it starts with: newest number first.
    if (!m_roupa)
        m_lista.setOrdem(QStringLiteral(" DESC"));
    localiza();
}

Currency ListaOS::total() const
{
    Currency t;
    // Adds up the loaded rows, so the sum follows the current filters; under the Todas tab
    // cancelled orders count too.
    for (const QVariantMap& l : m_linhas)
        t += dinheiroDe(l.value(QStringLiteral("TOTAL_GERAL")));
    return t;
}

bool ListaOS::cancelar()
{
    if (codigoAtual() <= 0 || !m_ciclo.cancelar(codigoAtual(), m_roupa))
        return false;
    atualizar();
    return true;
}

ImpressaoOS ListaOS::impressao(int codigo, bool bobina) const
{
    ImpressaoOS r;
    // The first match decides: a garment shop gets its own layout even when bobina is asked for,
    // and bobina comes before the optical layout.
    r.modelo = m_roupa ? QStringLiteral("RelOS_Roupas.fr3")
        : bobina       ? QStringLiteral("RelOS80.fr3")
        : m_otica      ? QStringLiteral("RelOS_Otica.fr3")
                       : QStringLiteral("RelOS.fr3");
    // An order of another company gives no master row, and PARAMETRO is then left unset. A status
    // outside A, F and C gives a null text, as the CASE has no ELSE.
    QSqlQuery m = m_dados.Conexao.executar(QStringLiteral("SELECT os.*, CASE TRIM(os.SITUACAO) WHEN 'A' THEN 'EM ABERTO' WHEN 'F' THEN 'CONCLUIDA' "
                                                          "WHEN 'C' THEN 'CANCELADA' END AS SITUACAO_TEXTO FROM OS_MASTER os "
                                                          "WHERE os.CODIGO = ? AND os.FK_EMPRESA = ?"),
                                           {codigo, m_dados.idEmpresa});
    relatorio::ConjuntoDados mestre = relatorio::conjuntoDeConsulta(QStringLiteral("frxDBOS_Master"), m);
    // The layouts print the order from its row; the parameter line sums it up once more.
    QSqlQuery d = m_dados.Conexao.executar(
        m_roupa ? QStringLiteral("SELECT d.QTD, d.TAMANHO, d.NUMERO, d.NOME, p.DESCRICAO AS PRODUTO, d.DETALHE, d.COR, d.PRECO, d.TOTAL "
                                 "FROM OS_DETALHE d LEFT JOIN PRODUTO p ON p.CODIGO = d.FK_PRODUTO WHERE d.FK_OS_MASTER = ? ORDER BY d.CODIGO")
                : QStringLiteral("SELECT d.FK_PRODUTO AS CODIGO, d.DISCRIMINACAO AS DESCRICAO, d.TIPO, d.QTD, d.PRECO, d.TOTAL "
                                 "FROM OS_DETALHE d WHERE d.FK_OS_MASTER = ? ORDER BY d.CODIGO"),
        {codigo});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBOS_Detalhe"), d));
    if (mestre.registros() > 0) {
        const QString nome = mestre.valor(0, QStringLiteral("NOME")).toString();
        // The three texts go in through one arg call, so a customer name containing %4 is printed
        // as typed and not taken for a placeholder. Order 15 starts as "OS Nº 15 - ".
        QString par = QStringLiteral("OS Nº %1 - %2 - Cliente: %3 - Total: %4")
                          .arg(codigo)
                          .arg(mestre.valor(0, QStringLiteral("SITUACAO_TEXTO")).toString(), nome,
                               dinheiroDe(mestre.valor(0, QStringLiteral("TOTAL_GERAL"))).toStringBR(2));
        if (m_roupa)
            par += QStringLiteral(" - Time: ") + mestre.valor(0, QStringLiteral("NOME_TIME")).toString();
        r.variaveis.insert(QStringLiteral("PARAMETRO"), par);
    }
    // Moved only now, because the parameter line above still reads from mestre.
    r.dados.adicionar(std::move(mestre));
    // Advances belong to the two A4 layouts, and the prescription to the optical one alone.
    if (!bobina && !m_roupa) {
        QSqlQuery a = m_dados.Conexao.executar(QStringLiteral("SELECT a.*, f.DESCRICAO AS FORMA FROM OS_ADIANTAMENTO_PGTO a LEFT JOIN FORMA_PAGAMENTO f "
                                                              "ON f.CODIGO = a.FK_FORMA_PAGAMENTO WHERE a.FK_OS_MASTER = ? ORDER BY a.CODIGO"),
                                               {codigo});
        r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBOS_Adiantamento"), a));
        if (m_otica) {
            QSqlQuery rc = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM OS_RECEITA WHERE FK_OS_MASTER = ?"), {codigo});
            r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBOS_Receita"), rc));
        }
    }
    if (m_roupa) {
        QSqlQuery im = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM OS_IMAGEM WHERE FK_OS_MASTER = ? ORDER BY ITEM"), {codigo});
        relatorio::ConjuntoDados imagens = relatorio::conjuntoDeConsulta(QStringLiteral("frxDBOS_Imagem"), im);
        for (qsizetype i = 0; i < imagens.registros(); ++i) {
            const QString c = imagens.valor(i, QStringLiteral("CAMINHO")).toString();
            if (QFileInfo(c).isFile()) // a missing file is skipped
                r.imagens << c;
        }
        // The layout has two picture places, so a single file fills both. With files a, b and c
        // the cut below keeps a and b; rows whose file is missing have already been left out and
        // take no place.
        if (r.imagens.size() == 1)
            r.imagens << r.imagens.constFirst();
        r.imagens = r.imagens.mid(0, 2);
        r.dados.adicionar(std::move(imagens));
        r.variaveis.insert(QStringLiteral("OS"), QStringLiteral("OS %1").arg(codigo));
        relatorio::ConjuntoDados logos(QStringLiteral("frxDBLogos"), {QStringLiteral("LOGO1"), QStringLiteral("LOGO2")});
        // value returns an empty string past the end, so an order without pictures still gets its
        // one logo row, with both columns empty.
        logos.adicionar({r.imagens.value(0), r.imagens.value(1)});
        r.dados.adicionar(std::move(logos));
    }
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return r;
}

// Variable names are matched without regard to case, and an unknown name gives nullopt, not an
// empty text. The pictures arrive through the frxDBLogos rows in dados; imagens is not read here.
// Exceptions pass on to the caller.
void salvarImpressaoPdf(const ImpressaoOS& impressao, const QString& arquivo)
{
    const auto v = impressao.variaveis;
    const relatorio::Documento doc = relatorio::prepararRelatorio(impressao.modelo, impressao.dados, [v](const QString& nome) -> std::optional<QString> {
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
                return it.value();
        return std::nullopt;
    });
    relatorio::InformacaoPdf info;
    info.titulo = QStringLiteral("ORDEM DE SERVIÇO");
    info.autor = QStringLiteral("Quorel");
    relatorio::salvarPdf(doc, arquivo, info);
}

} // namespace quorel::pessoas
