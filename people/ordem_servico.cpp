/*
 * Keeps one service order: its header as a map of upper-case columns in m_mestre, its prescription
 * in receita, and its lines, advances and pictures in the database, read again each time they are
 * asked for. nova or abrir comes first, since they set m_codigo, which the other statements use,
 * and m_roupa, which switches validation, typing and totals. A change to a line moves stock,
 * writes the row, recomputes the totals from the stored lines and writes the header, all in one
 * transaction. m_gravada tells whether the header row exists yet, so the first line, advance or
 * picture of a new order writes it too. CicloOS works on a stored order by its code alone, to
 * reopen or cancel it, and undoes what finishing and receiving did.
 */
#include "people/ordem_servico.h"

#include "people/lista_periodo.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::pessoas {

namespace {

// The file's literals are built at compile time by QStringLiteral; SQL texts below follow the same
// pattern, with values bound through parameters.
const QString kSql = QStringLiteral("SQL");

// Runs f with the stock engine start-up created, or with one of its own.
void comEstoqueOS(TDados& dados, const std::function<void(TDMEstoque&)>& f)
{
    // The shared engine is preferred; the local one below lives just for this call, so f must not
    // keep a reference to the engine it is given.
    if (TDMEstoque* e = TDMEstoque::DMEstoque()) {
        f(*e);
        return;
    }
    TDMEstoque proprio(dados);
    f(proprio);
}

// A product and its components move together, as every stock move of an order line does.
void moverProduto(TDMEstoque& e, int produto, QChar movimento, Quantidade anterior, Quantidade qtd)
{
    // A line may have no product (code 0), and a new line has no previous product either. Callers
    // rely on this test and pass both without checking.
    if (produto <= 0)
        return;
    // Both calls must get the same arguments, or a product and its components would drift apart.
    // To move a whole quantity callers pass an empty `anterior`; to move a difference they pass
    // the smaller quantity first and the larger second.
    e.AtualizaEstoque(produto, movimento, u'R', anterior, qtd);
    e.AtualizaComposicao(produto, movimento, u'R', anterior, qtd);
}

// Four places by default, to match the NUMERIC(18,4) casts of PRECO and TOTAL.
QString numero(Currency c, int casas = 4)
{
    return c.toString(casas);
}

// Money columns of OS_MASTER, written through exact decimals.
const QStringList& colunasDinheiro()
{
    // gravarMestreSemTransacao consults this list twice for each column, once for the CAST around
    // the marker and once for the value turned into text. A decimal column added to the table but
    // not here would be bound as whatever type the map holds.
    static const QStringList c = {QStringLiteral("SUBTOTAL"), QStringLiteral("SUBTOTAL_PECAS"),
                                  QStringLiteral("SUBTOTAL_SERVICOS"), QStringLiteral("DESC_PERC_PECAS"),
                                  QStringLiteral("DESC_PERC_SERVICOS"), QStringLiteral("VL_DESC_PECAS"),
                                  QStringLiteral("VL_DESC_SERVICOS"), QStringLiteral("TOTAL_PRODUTOS"),
                                  QStringLiteral("TOTAL_SERVICOS"), QStringLiteral("TOTAL_GERAL"),
                                  QStringLiteral("ARMACAO_ARO"), QStringLiteral("ARMACAO_PONTE"),
                                  QStringLiteral("ARMACAO_MAIOR_DIAGONAL"), QStringLiteral("ARMACAO_ALTURA_VERTICAL")};
    return c;
}

// Gives the table's column names as the database's catalogue has them. The maps may hold keys that
// are not columns, and filtering by this list keeps such keys out of the generated statement. The
// table name must be in upper case, as the catalogue stores unquoted names.
QStringList colunasTabela(TDados& dados, const QString& tabela)
{
    QStringList r;
    // The catalogue pads names with blanks to a fixed width; without TRIM no map key would match.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
        {tabela});
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// A money value goes out as text with four places, so it does not pass through a binary double on
// its way to the CAST. Null and invalid values stay as they are and reach the column as null
// instead of zero.
QVariant paraBanco(const QString& campo, const QVariant& v, const QStringList& dinheiro)
{
    if (dinheiro.contains(campo) && v.isValid() && !v.isNull())
        return dinheiroDe(v).toString(4);
    return v;
}

// Built once from its parts: 2 distances x 2 eyes x 5 measures gives 20 names such as
// LONGE_OD_ESFERICO, and the two ADICAO columns make 22. novaReceita seeds these columns with zero
// and gravarReceita casts them, so both depend on the names matching the table exactly.
const QStringList& medidasReceita()
{
    static const QStringList m = [] {
        QStringList r;
        for (const char* p : {"LONGE", "PERTO"})
            for (const char* o : {"OD", "OE"})
                for (const char* v : {"ESFERICO", "CILINDRICO", "EIXO", "ALTURA", "DNP"})
                    r << QStringLiteral("%1_%2_%3").arg(QLatin1String(p), QLatin1String(o), QLatin1String(v));
        r << QStringLiteral("ADICAO_OD") << QStringLiteral("ADICAO_OE");
        return r;
    }();
    return m;
}

} // namespace

// The letter is what OS_DETALHE.TIPO stores and what calculaTotaisSemTransacao adds up by; a tab
// other than Servicos counts as products.
QString tipoDaAba(AbaOS aba)
{
    return aba == AbaOS::Servicos ? QStringLiteral("S") : QStringLiteral("P");
}

// Returns the message of the first rule broken, or an empty text when the line is acceptable. Both
// limits are inclusive: a quantity of 9999 passes and 9999.001 does not, and zero is accepted for
// quantity and price alike.
QString validaLinhaOS(Quantidade qtd, Currency preco)
{
    if (qtd.isNegative())
        return QStringLiteral("Quantidade Inválida!");
    if (qtd > Currency::fromInt(9999))
        return QStringLiteral("Quantidade maior que o permitido!");
    if (preco.isNegative())
        return QStringLiteral("Valor Inválido!");
    if (preco > Currency::fromInt(999999))
        return QStringLiteral("Valor maior que o permitido!");
    return {};
}

// The first entry is the colour novaLinha gives a new line. gerarLinhas and limparCores write
// 'Preto' and 'Branco' directly in their SQL, so a spelling changed here must change there too.
const QStringList& coresRoupa()
{
    static const QStringList c = {QStringLiteral("Preto"), QStringLiteral("Amarelo"), QStringLiteral("Verde"),
                                  QStringLiteral("Cinza"), QStringLiteral("Azul Claro"), QStringLiteral("Lilas"),
                                  QStringLiteral("Azul Escuro"), QStringLiteral("Branco")};
    return c;
}

// Matches the letter exactly, so a padded CHAR value has to be trimmed first; an unknown letter
// gives an empty text.
QString situacaoOS(const QString& letra)
{
    if (letra == QLatin1String("A"))
        return QStringLiteral("EM ABERTO");
    if (letra == QLatin1String("F"))
        return QStringLiteral("CONCLUIDA");
    if (letra == QLatin1String("C"))
        return QStringLiteral("CANCELADA");
    return {};
}

OrdemServico::OrdemServico(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Runs the action in one transaction and turns an exception into a message and a false result.
// Callers update their in-memory state after seeing true, so a failed write does not leave the
// object claiming something was stored. Code already inside an action calls the SemTransacao
// methods, which open no transaction of their own.
bool OrdemServico::executar(const std::function<void()>& acao)
{
    try {
        m_dados.Conexao.emTransacao(acao);
        return true;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
}

Currency OrdemServico::dinheiro(const QString& campo) const
{
    return dinheiroDe(valor(campo));
}

// The key is put in upper case because the map is compared with the catalogue's names when it is
// written; another spelling would be dropped without a word.
void OrdemServico::definir(const QString& campo, const QVariant& v)
{
    m_mestre.insert(campo.toUpper(), v);
}

// Starts an order in memory. Its number is taken at once, so lines and pictures can refer to
// m_codigo before the header row exists; the row is written by the first save or by the first
// line, advance, picture or generated batch.
void OrdemServico::nova(bool roupa)
{
    m_roupa = roupa;
    m_gravada = false;
    m_mestre.clear();
    receita.clear();
    m_codigo = m_dados.Numerador(QStringLiteral("OS_MASTER"));
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    definir(QStringLiteral("CODIGO"), m_codigo);
    definir(QStringLiteral("DATA_EMISSAO"), hoje);
    definir(QStringLiteral("DATA_INICIO"), hoje);
    definir(QStringLiteral("HORA_INICIO"), agora);
    definir(QStringLiteral("SITUACAO"), QStringLiteral("A"));
    // The totals read the two discount values, so these start at an explicit zero instead of an
    // absent value.
    for (const char* c : {"SUBTOTAL", "SUBTOTAL_PECAS", "SUBTOTAL_SERVICOS", "DESC_PERC_PECAS", "DESC_PERC_SERVICOS",
                          "VL_DESC_PECAS", "VL_DESC_SERVICOS"})
        definirDinheiro(QLatin1String(c), Currency());
    definir(QStringLiteral("FK_ATENDENDE"), 0);
    definir(QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa);
    definir(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
    // The columns below concern the prescription and the frame, which m_roupa orders do not fill.
    if (roupa)
        return;
    definir(QStringLiteral("CLI_POSSUI_RECEITA"), QStringLiteral("S"));
    for (const char* c : {"LENTE_TRAT_ANTIRISCO", "LENTE_TRAT_HIDROFOBICO", "LENTE_TRAT_ULTRAVIOLETA",
                          "LENTE_TRAT_ANTIRREFLEXO", "LENTE_TRAT_FILTRO_NIGHT", "CLI_POSSUI_ARMACAO"})
        definir(QLatin1String(c), QStringLiteral("N"));
    for (const char* c : {"ARMACAO_ARO", "ARMACAO_PONTE", "ARMACAO_MAIOR_DIAGONAL", "ARMACAO_ALTURA_VERTICAL"})
        definirDinheiro(QLatin1String(c), Currency());
    const bool otica = m_dados.Conexao.valor(QStringLiteral("SELECT OS_OTICA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                           .toString()
                           .trimmed()
        == QLatin1String("S");
    // Without the OS_OTICA flag receita stays empty for now; salvar creates one later for an order
    // that is not m_roupa.
    if (otica)
        novaReceita();
}

// Replaces the header with the stored row, looked up within the current company. When there is
// none the map is left empty and m_gravada false, which is how abrir learns of the failure;
// m_codigo changes only when a row is found.
void OrdemServico::carregar(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM OS_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                                           {codigo, m_dados.idEmpresa});
    m_mestre.clear();
    if (!q.next()) {
        m_gravada = false;
        return;
    }
    const QSqlRecord r = q.record();
    // Trailing blanks of CHAR columns go here, so later comparisons such as SITUACAO with "F" work
    // on the bare letter.
    for (int i = 0; i < r.count(); ++i)
        m_mestre.insert(r.fieldName(i).toUpper(), semBrancosAoFim(q.value(i)));
    m_gravada = true;
    m_codigo = codigo;
}

// Loads header and prescription. The mode comes from the company's LOJA_ROUPA flag, not from the
// order, so the same order opens differently if the flag changes. A false result means the order
// is not in this company, and m_roupa and receita are then untouched.
bool OrdemServico::abrir(int codigo)
{
    carregar(codigo);
    if (!m_gravada)
        return false;
    m_roupa = m_dados.Conexao.valor(QStringLiteral("SELECT LOJA_ROUPA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                  .toString()
                  .trimmed()
        == QLatin1String("S");
    // Cleared before the read, so an order without a prescription does not show the one opened
    // before it.
    receita.clear();
    QSqlQuery r = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM OS_RECEITA WHERE FK_OS_MASTER = ?"), {codigo});
    if (r.next()) {
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i)
            receita.insert(rec.fieldName(i).toUpper(), semBrancosAoFim(r.value(i)));
    }
    return true;
}

// The prescription takes its own key here, because gravarReceita matches on CODIGO: a second save
// with the same map updates the row instead of adding another.
void OrdemServico::novaReceita()
{
    receita.clear();
    receita.insert(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("OS_RECEITA")));
    for (const QString& m : medidasReceita())
        receita.insert(m, QStringLiteral("0"));
}

// Writes receita as one row, or nothing when the map is empty. It needs an open transaction and
// runs after the header in salvar, since it copies m_codigo and the customer from it.
void OrdemServico::gravarReceita()
{
    if (receita.isEmpty())
        return;
    // The links are set on each write, so a customer changed after the prescription was created
    // reaches it too.
    receita.insert(QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa);
    receita.insert(QStringLiteral("FK_OS_MASTER"), m_codigo);
    receita.insert(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
    receita.insert(QStringLiteral("FK_CLIENTE"), valor(QStringLiteral("FK_CLIENTE")));
    const QStringList colunas = colunasTabela(m_dados, QStringLiteral("OS_RECEITA"));
    QStringList nomes, marcas;
    QVariantList valores;
    for (auto it = receita.cbegin(); it != receita.cend(); ++it) {
        // Column names are joined into the SQL as text, so a key gets in only if the catalogue
        // lists it.
        if (!colunas.contains(it.key()))
            continue;
        nomes << it.key();
        // Measures may hold typed text; they are read as decimals and sent with two places. The
        // marker and the value must take the same branch, because both lists are matched by
        // position.
        const bool medida = medidasReceita().contains(it.key());
        marcas << (medida ? QStringLiteral("CAST(? AS NUMERIC(18,2))") : QStringLiteral("?"));
        valores << (medida ? QVariant(dinheiroDe(it.value()).toString(2)) : it.value());
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO OS_RECEITA (%1) VALUES (%2) MATCHING (CODIGO)")
                                 .arg(nomes.join(u','), marcas.join(u',')),
                             valores);
}

// Writes the whole header map, inserting or updating by CODIGO. The caller must have opened the
// transaction; m_gravada is left to the caller as well, because the row is not certain until that
// transaction ends. A missing start date or time throws, which ends the caller's action before the
// header is written.
void OrdemServico::gravarMestreSemTransacao()
{
    // The name shown on the order follows the register when the customer is one of its people.
    const int cliente = valor(QStringLiteral("FK_CLIENTE")).toInt();
    // In m_roupa mode NOME is a composed text, RAZAO and FANTASIA joined by escolherCliente, and
    // refreshing it from RAZAO would lose the second half.
    if (cliente > 0 && !m_roupa) {
        const QString nome = m_dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM PESSOA WHERE CODIGO = ?"), {cliente}).toString();
        if (!nome.isEmpty())
            definir(QStringLiteral("NOME"), nome);
    }
    if (!valor(QStringLiteral("DATA_INICIO")).toDate().isValid())
        throw Erro(QStringLiteral("O campo DATA_INICIO é obrigatório."));
    if (!valor(QStringLiteral("HORA_INICIO")).toTime().isValid())
        throw Erro(QStringLiteral("O campo HORA_INICIO é obrigatório."));
    // The catalogue is read for the first write and the list reused afterwards, since totals write
    // the header after each line change.
    if (m_colunas.isEmpty())
        m_colunas = colunasTabela(m_dados, QStringLiteral("OS_MASTER"));
    QStringList nomes, marcas;
    QVariantList valores;
    for (auto it = m_mestre.cbegin(); it != m_mestre.cend(); ++it) {
        // FOTO comes in with the SELECT * of carregar but is left out of the write, so the stored
        // picture stays as it is. With UPDATE OR INSERT a column not named keeps its value on an
        // update.
        if (!m_colunas.contains(it.key()) || it.key() == QLatin1String("FOTO"))
            continue;
        nomes << it.key();
        const bool dinheiro = colunasDinheiro().contains(it.key());
        marcas << (dinheiro ? QStringLiteral("CAST(? AS NUMERIC(18,4))") : QStringLiteral("?"));
        valores << paraBanco(it.key(), it.value(), colunasDinheiro());
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO OS_MASTER (%1) VALUES (%2) MATCHING (CODIGO)")
                                 .arg(nomes.join(u','), marcas.join(u',')),
                             valores);
}

// Unlike the methods that go through executar, this one lets the exception reach the caller;
// m_gravada is then not set.
void OrdemServico::gravarMestre()
{
    m_dados.Conexao.emTransacao([&] { gravarMestreSemTransacao(); });
    m_gravada = true;
}

// Copies the person's data into the header in memory; nothing is stored until the header is
// written. Texts are cut to 50, 20 and 14 characters. An unknown code returns false and changes
// nothing.
bool OrdemServico::escolherCliente(int pessoa)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT RAZAO, IE, CELULAR1, FANTASIA FROM PESSOA WHERE CODIGO = ?"), {pessoa});
    if (!q.next())
        return false;
    definir(QStringLiteral("FK_CLIENTE"), pessoa);
    if (m_roupa) {
        definir(QStringLiteral("NOME"), QString(q.value(0).toString() + QStringLiteral(" | ") + q.value(3).toString()).left(50));
        return true;
    }
    definir(QStringLiteral("NOME"), q.value(0).toString().left(50));
    definir(QStringLiteral("DOCUMENTO"), q.value(1).toString().left(20));
    definir(QStringLiteral("FONE1"), q.value(2).toString().left(14));
    return true;
}

// Asks first, then writes header and prescription in one transaction, so one is not stored without
// the other. A refusal and a database error both return false.
bool OrdemServico::salvar()
{
    if (!m_dialogos.confirmar(m_roupa ? QStringLiteral("Deseja salvar OS?") : QStringLiteral("Deseja salvar a Ordem de Serviço?")))
        return false;
    // An order that is not m_roupa is given a prescription row, with measures at zero, even if
    // nobody filled one in.
    if (!m_roupa && receita.isEmpty())
        novaReceita();
    const bool ok = executar([&] {
        gravarMestreSemTransacao();
        if (!m_roupa)
            gravarReceita();
    });
    if (ok)
        m_gravada = true;
    return ok;
}

// Reads the stored lines in order of creation, those of one tab or, without a tab, all of them.
// Inside a transaction it sees the rows just written there, which the totals depend on. The values
// are taken by position, so the SELECT list and the indexes 0 to 18 have to change together.
QList<LinhaOS> OrdemServico::linhas(std::optional<AbaOS> aba) const
{
    QString sql = QStringLiteral("SELECT CODIGO, FK_PRODUTO, DISCRIMINACAO, QTD, PRECO, TOTAL, FK_FUNCIONARIO, FK_GRADE, TIPO, "
                                 "SITUACAO, DATA_INICIO, HORA_INICIO, DATA_TERMINO, HORA_TERMINO, TAMANHO, NUMERO, NOME, "
                                 "DETALHE, COR FROM OS_DETALHE WHERE FK_OS_MASTER = ?");
    QVariantList p {m_codigo};
    if (aba) {
        sql += QStringLiteral(" AND TIPO = ?");
        p << tipoDaAba(*aba);
    }
    sql += QStringLiteral(" ORDER BY CODIGO");
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    QList<LinhaOS> r;
    while (q.next()) {
        LinhaOS l;
        l.codigo = q.value(0).toInt();
        l.produto = q.value(1).toInt();
        l.discriminacao = q.value(2).toString();
        l.qtd = dinheiroDe(q.value(3));
        l.preco = dinheiroDe(q.value(4));
        l.total = dinheiroDe(q.value(5));
        l.funcionario = q.value(6).toInt();
        l.grade = q.value(7).toInt();
        // TIPO and SITUACAO are trimmed because later code compares them with single letters or
        // tests them for empty.
        l.tipo = q.value(8).toString().trimmed();
        l.situacao = q.value(9).toString().trimmed();
        l.dataInicio = q.value(10).toDate();
        l.horaInicio = q.value(11).toTime();
        l.dataTermino = q.value(12).toDate();
        l.horaTermino = q.value(13).toTime();
        l.tamanho = q.value(14).toString();
        l.numero = q.value(15).toString();
        l.nome = q.value(16).toString();
        l.detalhe = q.value(17).toString();
        l.cor = q.value(18).toString();
        r << l;
    }
    return r;
}

// Prepares a line without storing it. An m_roupa line has no type, so it is counted in SUBTOTAL
// alone, and starts as size M in the first colour.
LinhaOS OrdemServico::novaLinha(AbaOS aba) const
{
    LinhaOS l;
    l.tipo = m_roupa ? QString() : tipoDaAba(aba);
    if (m_roupa) {
        l.tamanho = QStringLiteral("M");
        l.cor = coresRoupa().constFirst();
    }
    return l;
}

// Fills the line from the product's register and leaves it untouched when the code is unknown. A
// price typed before is replaced by PR_VENDA.
bool OrdemServico::escolherProduto(LinhaOS& linha, int produto) const
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO, PR_VENDA, SERVICO FROM PRODUTO WHERE CODIGO = ?"), {produto});
    if (!q.next())
        return false;
    linha.produto = produto;
    linha.preco = dinheiroDe(q.value(1));
    linha.discriminacao = q.value(0).toString().left(50);
    // The type follows the product and not the open tab: a service picked on the products tab
    // becomes "S" and will be listed and totalled with the services.
    if (!m_roupa)
        linha.tipo = q.value(2).toString().trimmed() == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("P");
    linha.total = multiplicar(linha.qtd, linha.preco, Arredondamento::ABNT, 4);
    return true;
}

// Finds one product of the tab's kind. Text that reads as an integer is searched as a code and
// nothing else, so "120" does not look for descriptions containing 120; other text matches any
// part of the description and the first in alphabetical order wins. Blank text finds nothing.
std::optional<int> OrdemServico::produtoPorTexto(AbaOS aba, const QString& texto) const
{
    const QString t = texto.trimmed().left(50);
    if (t.isEmpty())
        return std::nullopt;
    // In SQL a null SERVICO compared with 'S' is neither true nor false, so without the IS NULL
    // test such products would appear on no tab. The condition is one of two fixed texts; what the
    // user typed is bound.
    const QString servico = aba == AbaOS::Servicos ? QStringLiteral("SERVICO = 'S'") : QStringLiteral("(SERVICO IS NULL OR SERVICO <> 'S')");
    bool numero = false;
    const int codigo = t.toInt(&numero);
    QSqlQuery q = numero
        ? m_dados.Conexao.executar(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE %1 AND CODIGO = ? ORDER BY DESCRICAO").arg(servico), {codigo})
        : m_dados.Conexao.executar(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE %1 AND DESCRICAO LIKE ? ORDER BY DESCRICAO").arg(servico),
                                   {QString(QStringLiteral("%") + t + QStringLiteral("%"))});
    if (q.next())
        return q.value(0).toInt();
    return std::nullopt;
}

// Validates, lets the user pick a variant, then moves stock, writes the line and recomputes the
// totals in one transaction. The work is done on a copy, and the caller's line receives the new
// code, variant, price and total after success. On a database error the caller's line keeps its
// old code, so a new line can be tried again.
bool OrdemServico::gravarLinha(LinhaOS& linha, AbaOS aba)
{
    const QString erro = validaLinhaOS(linha.qtd, linha.preco);
    if (!erro.isEmpty()) {
        m_dialogos.mensagem(erro, Dialogos::Tipo::Erro);
        return false;
    }
    if (!m_roupa && linha.discriminacao.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe a Descrição do Produto"), Dialogos::Tipo::Erro);
        return false;
    }
    if (!m_roupa && linha.tipo.isEmpty())
        linha.tipo = tipoDaAba(aba); // a line without a product keeps its tab's type

    // The variant is chosen before anything is written: the picker is a window.
    LinhaOS l = linha;
    // The picker opens for products marked GRADE = 'S' and only if a callback was set; closing it
    // without a choice keeps the line's variant and price.
    if (!m_roupa && l.produto > 0 && escolherGrade
        && m_dados.Conexao.valor(QStringLiteral("SELECT GRADE FROM PRODUTO WHERE CODIGO = ? AND GRADE = 'S'"), {l.produto}).isValid()) {
        if (const auto g = escolherGrade(l.produto)) {
            l.grade = g->grade;
            l.preco = g->preco;
        }
    }
    // Computed after the picker, which may have changed the price: 2.5 x 10.30 gives 25.75.
    l.total = multiplicar(l.qtd, l.preco, Arredondamento::ABNT, 4);

    // What the stored line had: its stock is what the move works from.
    int produtoAnterior = 0;
    Quantidade qtdAnterior;
    // The line in hand already carries the edited product and quantity, so what was taken from
    // stock before has to come from the table. A new line, or one no longer stored, starts from
    // product 0 and quantity zero.
    if (l.codigo > 0) {
        QSqlQuery a = m_dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO, QTD FROM OS_DETALHE WHERE CODIGO = ?"), {l.codigo});
        if (a.next()) {
            produtoAnterior = a.value(0).toInt();
            qtdAnterior = dinheiroDe(a.value(1));
        }
    }
    const bool nova = l.codigo <= 0;
    const bool ok = executar([&] {
        // The line refers to the order's number, so the header row must exist first. m_gravada is
        // set after the transaction succeeds.
        if (!m_gravada)
            gravarMestreSemTransacao();
        if (nova)
            l.codigo = m_dados.Numerador(QStringLiteral("OS_DETALHE"));
        comEstoqueOS(m_dados, [&](TDMEstoque& e) {
            // A change of product returns the whole old quantity and takes the whole new one. For
            // a new line the first of these calls does nothing, as its previous product is 0.
            if (l.produto != produtoAnterior) {
                moverProduto(e, produtoAnterior, u'E', {}, qtdAnterior);
                moverProduto(e, l.produto, u'S', {}, l.qtd);
            } else if (l.qtd >= qtdAnterior) {
                // With the same product just the difference counts: from 5 to 8 is 'S' with 5 and
                // 8, three more out; from 8 to 5 takes the branch below, 'E' with 5 and 8, three
                // back.
                moverProduto(e, l.produto, u'S', qtdAnterior, l.qtd);
            } else {
                moverProduto(e, l.produto, u'E', l.qtd, qtdAnterior); // the difference comes back
            }
        });
        // One statement serves new and existing lines, told apart by CODIGO. The quantity keeps
        // three places while price and total keep four, and an empty type is stored as null. Texts
        // are cut so that a long one does not make the whole transaction fail.
        m_dados.Conexao.executar(
            QStringLiteral("UPDATE OR INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, TIPO, FK_PRODUTO, DISCRIMINACAO, QTD, PRECO, "
                           "TOTAL, FK_FUNCIONARIO, SITUACAO, DATA_INICIO, HORA_INICIO, DATA_TERMINO, HORA_TERMINO, FK_GRADE, "
                           "FK_USUARIO, FK_EMPRESA, TAMANHO, NUMERO, NOME, DETALHE, COR) VALUES (?, ?, ?, ?, ?, "
                           "CAST(? AS NUMERIC(18,3)), CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)), ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                           "?, ?, ?, ?, ?) MATCHING (CODIGO)"),
            {l.codigo, m_codigo, l.tipo.isEmpty() ? QVariant() : QVariant(l.tipo), l.produto, l.discriminacao.left(50),
             l.qtd.toString(3), numero(l.preco), numero(l.total), l.funcionario, l.situacao, l.dataInicio, l.horaInicio,
             l.dataTermino, l.horaTermino, l.grade, m_dados.idUsuario, l.tamanho.left(10), l.numero.left(10),
             l.nome.left(30), l.detalhe.left(30), l.cor.left(30)});
        // Must follow the write, because the totals are added up from the table and not from the
        // line in memory.
        calculaTotaisSemTransacao();
    });
    if (!ok) {
        if (nova)
            l.codigo = 0;
        return false;
    }
    m_gravada = true;
    linha = l;
    return true;
}

// Returns the line's quantity to stock, deletes the row and recomputes the totals in one
// transaction. A line that is not in this order leaves everything as it was and still gives true,
// since the action ended without an error.
bool OrdemServico::excluirLinha(int codigo)
{
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Excluir Item?")))
        return false;
    return executar([&] {
        QSqlQuery a = m_dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO, QTD FROM OS_DETALHE WHERE CODIGO = ? AND FK_OS_MASTER = ?"),
                                               {codigo, m_codigo});
        if (!a.next())
            return;
        // Product and quantity have to be read before the row goes; they are what the stock gets
        // back.
        const int produto = a.value(0).toInt();
        const Quantidade qtd = dinheiroDe(a.value(1));
        // Ends the read, so no cursor is open on the row while it is being deleted.
        a.finish();
        comEstoqueOS(m_dados, [&](TDMEstoque& e) { moverProduto(e, produto, u'E', {}, qtd); });
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM OS_DETALHE WHERE CODIGO = ?"), {codigo});
        calculaTotaisSemTransacao();
    });
}

// Adds up the stored lines, subtracts the discounts held in the header and writes the header; it
// needs an open transaction. The discount values are kept as amounts, so adding a line changes the
// total but does not apply the percentage again. With products 100, services 50 and discounts of
// 10 and 5, the totals are 90, 45 and 135.
void OrdemServico::calculaTotaisSemTransacao()
{
    Currency sub, pecas, servicos;
    for (const LinhaOS& l : linhas()) {
        sub += l.total;
        if (l.tipo == QLatin1String("P"))
            pecas += l.total;
        else if (l.tipo == QLatin1String("S"))
            servicos += l.total;
    }
    // The sums keep the lines' four places and are rounded once here; rounding each line first
    // could give a different cent.
    definirDinheiro(QStringLiteral("SUBTOTAL"), SimpleRoundTo(sub, 2));
    // These lines carry no type, so everything is in SUBTOTAL and the one discount used is the
    // services' one.
    if (m_roupa) {
        definirDinheiro(QStringLiteral("TOTAL_GERAL"), SimpleRoundTo(sub, 2) - dinheiro(QStringLiteral("VL_DESC_SERVICOS")));
    } else {
        definirDinheiro(QStringLiteral("SUBTOTAL_PECAS"), SimpleRoundTo(pecas, 2));
        definirDinheiro(QStringLiteral("SUBTOTAL_SERVICOS"), SimpleRoundTo(servicos, 2));
        const Currency ts = SimpleRoundTo(servicos, 2) - dinheiro(QStringLiteral("VL_DESC_SERVICOS"));
        const Currency tp = SimpleRoundTo(pecas, 2) - dinheiro(QStringLiteral("VL_DESC_PECAS"));
        definirDinheiro(QStringLiteral("TOTAL_SERVICOS"), ts);
        definirDinheiro(QStringLiteral("TOTAL_PRODUTOS"), tp);
        definirDinheiro(QStringLiteral("TOTAL_GERAL"), ts + tp);
    }
    gravarMestreSemTransacao();
}

void OrdemServico::calculaTotais()
{
    executar([&] { calculaTotaisSemTransacao(); });
}

// Recomputes discount amounts and totals after a percentage was typed. It changes the header in
// memory; saving stores it.
void OrdemServico::descontoPorPercentual()
{
    // The percentage becomes a fraction with four places and the product is rounded to cents: 12.5
    // % of 80.00 is 0.1250 x 80.00 = 10.00.
    const auto vl = [&](const char* sub, const char* perc) {
        return multiplicar(dinheiro(QLatin1String(sub)), dividir(dinheiro(QLatin1String(perc)), 100, Arredondamento::ABNT, 4),
                           Arredondamento::ABNT, 2);
    };
    definirDinheiro(QStringLiteral("VL_DESC_SERVICOS"), vl("SUBTOTAL_SERVICOS", "DESC_PERC_SERVICOS"));
    if (m_roupa) {
        // Replaces the amount computed above, because in this mode the discount applies to
        // SUBTOTAL.
        definirDinheiro(QStringLiteral("VL_DESC_SERVICOS"), vl("SUBTOTAL", "DESC_PERC_SERVICOS"));
        definirDinheiro(QStringLiteral("TOTAL_GERAL"), dinheiro(QStringLiteral("SUBTOTAL")) - dinheiro(QStringLiteral("VL_DESC_SERVICOS")));
        return;
    }
    definirDinheiro(QStringLiteral("VL_DESC_PECAS"), vl("SUBTOTAL_PECAS", "DESC_PERC_PECAS"));
    const Currency ts = dinheiro(QStringLiteral("SUBTOTAL_SERVICOS")) - dinheiro(QStringLiteral("VL_DESC_SERVICOS"));
    const Currency tp = dinheiro(QStringLiteral("SUBTOTAL_PECAS")) - dinheiro(QStringLiteral("VL_DESC_PECAS"));
    definirDinheiro(QStringLiteral("TOTAL_SERVICOS"), ts);
    definirDinheiro(QStringLiteral("TOTAL_PRODUTOS"), tp);
    definirDinheiro(QStringLiteral("TOTAL_GERAL"), ts + tp);
}

// The opposite direction: the amount typed stays as it is and the percentage is derived from it,
// in memory as well. The totals are computed from the amount, so rounding the percentage does not
// affect them.
void OrdemServico::descontoPorValor()
{
    const auto perc = [&](const char* vl, const char* sub) {
        const Currency s = dinheiro(QLatin1String(sub));
        // An order with no lines of that kind has a zero subtotal; the percentage is then zero and
        // the division is skipped.
        if (s <= Currency())
            return Currency();
        // Multiplying by 100 before dividing keeps precision: 10.00 off 30.00 is 1000 / 30 = 33.33
        // %.
        return dividir(multiplicar(dinheiro(QLatin1String(vl)), Currency::fromInt(100), Arredondamento::ABNT, 4), s,
                       Arredondamento::ABNT, 2);
    };
    if (m_roupa) {
        definirDinheiro(QStringLiteral("DESC_PERC_SERVICOS"), perc("VL_DESC_SERVICOS", "SUBTOTAL"));
        definirDinheiro(QStringLiteral("TOTAL_GERAL"), dinheiro(QStringLiteral("SUBTOTAL")) - dinheiro(QStringLiteral("VL_DESC_SERVICOS")));
        return;
    }
    definirDinheiro(QStringLiteral("DESC_PERC_PECAS"), perc("VL_DESC_PECAS", "SUBTOTAL_PECAS"));
    definirDinheiro(QStringLiteral("DESC_PERC_SERVICOS"), perc("VL_DESC_SERVICOS", "SUBTOTAL_SERVICOS"));
    const Currency ts = dinheiro(QStringLiteral("SUBTOTAL_SERVICOS")) - dinheiro(QStringLiteral("VL_DESC_SERVICOS"));
    const Currency tp = dinheiro(QStringLiteral("SUBTOTAL_PECAS")) - dinheiro(QStringLiteral("VL_DESC_PECAS"));
    definirDinheiro(QStringLiteral("TOTAL_SERVICOS"), ts);
    definirDinheiro(QStringLiteral("TOTAL_PRODUTOS"), tp);
    definirDinheiro(QStringLiteral("TOTAL_GERAL"), ts + tp);
}

// Starts or finishes one service line. It acts on the status stored now, and returns false without
// a message when the line is not in the order, is not a service or is already in the state asked
// for. The confirmation comes after these tests, so the user is not asked about something that
// cannot be done.
bool OrdemServico::mudarServico(int codigo, const QString& pergunta, const QString& sucesso, bool iniciar)
{
    QList<LinhaOS> ls = linhas();
    auto it = std::find_if(ls.begin(), ls.end(), [&](const LinhaOS& l) { return l.codigo == codigo; });
    if (it == ls.end() || it->tipo != QLatin1String("S"))
        return false;
    const bool aberta = it->situacao == QLatin1String("A");
    // "A" means running. Both flags true is a start of a running line; both false is a finish of a
    // line that is not running.
    if (iniciar == aberta) // start needs a line not running; finish needs a running one
        return false;
    if (!m_dialogos.confirmar(pergunta))
        return false;
    const bool ok = executar([&] {
        if (iniciar) {
            // A first start, with no status yet, stamps the current date and time. A restart sends
            // nulls, and COALESCE keeps the original start. The nulls carry a date and a time
            // type, so the parameter's type is the same in both cases.
            m_dados.Conexao.executar(QStringLiteral("UPDATE OS_DETALHE SET SITUACAO = 'A', DATA_INICIO = COALESCE(?, DATA_INICIO), "
                                                    "HORA_INICIO = COALESCE(?, HORA_INICIO) WHERE CODIGO = ?"),
                                     {it->situacao.isEmpty() ? QVariant(QDate::currentDate()) : QVariant(QMetaType(QMetaType::QDate)),
                                      it->situacao.isEmpty() ? QVariant(QTime::currentTime()) : QVariant(QMetaType(QMetaType::QTime)),
                                      codigo});
        } else {
            m_dados.Conexao.executar(QStringLiteral("UPDATE OS_DETALHE SET SITUACAO = 'F', DATA_TERMINO = ?, HORA_TERMINO = ? WHERE CODIGO = ?"),
                                     {QDate::currentDate(), QTime::currentTime(), codigo});
        }
    });
    if (ok)
        m_dialogos.mensagem(sucesso);
    return ok;
}

// Reads the line just to choose the wording: "F" makes it a restart. Whether it may start is
// decided by mudarServico, which reads it again.
bool OrdemServico::iniciarServico(int linha)
{
    const auto ls = linhas();
    const auto it = std::find_if(ls.begin(), ls.end(), [&](const LinhaOS& l) { return l.codigo == linha; });
    const bool reinicio = it != ls.end() && it->situacao == QLatin1String("F");
    return mudarServico(linha, reinicio ? QStringLiteral("Tem certeza que Reiniciar Serviço?") : QStringLiteral("Tem certeza que Iniciar Serviço?"),
                        reinicio ? QStringLiteral("Serviço Reiniciado com Sucesso!") : QStringLiteral("Serviço Iniciado com Sucesso!"), true);
}

bool OrdemServico::finalizarServico(int linha)
{
    return mudarServico(linha, QStringLiteral("Tem certeza que Finalizar Serviço?"), QStringLiteral("Serviço Finalizado com Sucesso!"), false);
}

// Finishes the order. The checks come before the question, and the header in memory is changed
// after it, so a refusal leaves the object as it was.
bool OrdemServico::finalizar()
{
    // Looks in the table, so the lines must already have been stored.
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM OS_DETALHE WHERE FK_OS_MASTER = ?"), {m_codigo}).isValid()) {
        m_dialogos.mensagem(QStringLiteral("Informe os Itens da OS!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // In this mode the end date is typed by the user and required; otherwise it is stamped below
    // with the current moment.
    if (m_roupa) {
        if (!valor(QStringLiteral("DATA_TERMINO")).toDate().isValid()) {
            m_dialogos.mensagem(QStringLiteral("Informe a data do témino do serviço!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (valor(QStringLiteral("FK_CLIENTE")).toInt() <= 0) {
            m_dialogos.mensagem(QStringLiteral("Informe o cliente!"), Dialogos::Tipo::Aviso);
            return false;
        }
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR OS?")))
        return false;
    // Status and end date are set in memory before the write; this copy puts them back if it
    // fails, so the order does not look finished on screen.
    const QVariantMap antes = m_mestre;
    if (!m_roupa) {
        definir(QStringLiteral("DATA_TERMINO"), QDate::currentDate());
        definir(QStringLiteral("HORA_TERMINO"), QTime::currentTime());
    }
    definir(QStringLiteral("SITUACAO"), QStringLiteral("F"));
    const bool ok = executar([&] {
        // A second terminal finishing the same order must not take the variants twice.
        const QString era = m_dados.Conexao.valorTravado(QStringLiteral("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ?"), {m_codigo}).toString().trimmed();
        // The status was read just above because this write replaces it with 'F'; in the opposite
        // order the test below would find 'F' each time and the variants would not leave stock.
        gravarMestreSemTransacao();
        if (!m_roupa && era != QLatin1String("F"))
            comEstoqueOS(m_dados, [&](TDMEstoque& e) { e.EstoqueGradeOS(m_codigo, u'S'); });
    });
    if (!ok)
        m_mestre = antes;
    return ok;
}

// The LEFT JOIN keeps an advance whose payment form is no longer registered; its description is
// then empty.
QList<OrdemServico::Adiantamento> OrdemServico::adiantamentos() const
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT A.CODIGO, A.FK_FORMA_PAGAMENTO, F.DESCRICAO, A.VALOR, A.DATA_LANCAMENTO "
                                                          "FROM OS_ADIANTAMENTO_PGTO A LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = A.FK_FORMA_PAGAMENTO "
                                                          "WHERE A.FK_OS_MASTER = ? ORDER BY A.CODIGO"),
                                           {m_codigo});
    QList<Adiantamento> r;
    while (q.next())
        r << Adiantamento {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), dinheiroDe(q.value(3)), q.value(4).toDate()};
    return r;
}

// The total is the one in memory, including a discount not saved yet, while the advances are the
// stored ones: 300 with advances of 100 and 50 leaves 150. The result is negative when more was
// received than the order is worth.
Currency OrdemServico::valorAReceber() const
{
    Currency recebido;
    for (const Adiantamento& a : adiantamentos())
        recebido += a.valor;
    return dinheiro(QStringLiteral("TOTAL_GERAL")) - recebido;
}

// Records an advance on the order and its entry in the cash book in one transaction, so neither
// exists without the other. Zero is accepted, and an invalid date becomes today.
bool OrdemServico::receberAdiantamento(int forma, Currency valor, const QDate& data)
{
    if (valor.isNegative()) {
        m_dialogos.mensagem(QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Erro);
        return false;
    }
    return executar([&] {
        if (!m_gravada)
            gravarMestreSemTransacao();
        const int codigo = m_dados.Numerador(QStringLiteral("OS_ADIANTAMENTO_PGTO"));
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO OS_ADIANTAMENTO_PGTO (CODIGO, FK_OS_MASTER, FK_FORMA_PAGAMENTO, VALOR, "
                                                "DATA_LANCAMENTO, LANCADO_CAIXA) VALUES (?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, 'N')"),
                                 {codigo, m_codigo, forma, SimpleRoundTo(valor, 2).toString(2), data.isValid() ? data : QDate::currentDate()});
        QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT ID_PLANO_VENDA, ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"),
                                               {m_dados.idEmpresa});
        // Without a company row both stay 0 and the entry is still made.
        int plano = 0, conta = 0;
        if (e.next()) {
            plano = e.value(0).toInt();
            conta = e.value(1).toInt();
        }
        e.finish();
        const QString n = QString::number(m_codigo);
        // The type 'VA' and the document "OS." plus the number are also how CicloOS::cancelar
        // recognises entries that have no FK_OS, so these texts must stay equal in both places.
        const int caixa = m_dados.InsereCaixa(m_dados.idEmpresa, 0, valor, QStringLiteral("N"), QStringLiteral("0"),
                                              QStringLiteral("Adiantamento da OS Nº ") + n, QStringLiteral("OS.") + n,
                                              QString::number(forma), QStringLiteral("VA"), m_dados.idUsuario, conta, plano);
        // The row names its order, so the order's cancellation finds exactly what it wrote.
        m_dados.Conexao.executar(QStringLiteral("UPDATE CAIXA SET FK_OS = ? WHERE CODIGO = ?"), {m_codigo, caixa});
        m_gravada = true;
    });
}

// Creates n lines of quantity 1, numbered 1 to n, all with the header's product, and returns how
// many were made. Text that does not read as an integer counts as 1, zero or less makes none, and
// more than 9999 is refused with a message. The result is also 0 when the transaction fails.
int OrdemServico::gerarLinhas(const QString& quantidade)
{
    bool ehNumero = false;
    int n = quantidade.trimmed().toInt(&ehNumero);
    if (!ehNumero)
        n = 1;
    if (n <= 0)
        return 0;
    if (n > 9999) {
        m_dialogos.mensagem(QStringLiteral("Quantidade maior que o permitido!"), Dialogos::Tipo::Erro);
        return 0;
    }
    const int produto = valor(QStringLiteral("FK_PRODUTO")).toInt();
    Currency preco;
    QString descricao;
    // Without a product the lines are still created, with no description and a price of zero.
    if (produto > 0) {
        QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT PR_VENDA, DESCRICAO FROM PRODUTO WHERE CODIGO = ?"), {produto});
        if (q.next()) {
            preco = dinheiroDe(q.value(0));
            descricao = q.value(1).toString().left(50);
        }
    }
    const bool ok = executar([&] {
        gravarMestreSemTransacao();
        // The keys are taken in one call instead of one per line, which matters with thousands of
        // lines.
        const QList<int> chaves = m_dados.Numeradores(QStringLiteral("OS_DETALHE"), n);
        for (int i = 0; i < n; ++i) {
            // The quantity is 1, so the price is bound twice, as PRECO and as TOTAL. TIPO is not
            // written, so these lines count in SUBTOTAL and in neither of the two partial
            // subtotals.
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, QTD, FK_USUARIO, FK_FUNCIONARIO, FK_EMPRESA, FK_PRODUTO, "
                               "DISCRIMINACAO, TAMANHO, NUMERO, COR, PRECO, TOTAL) VALUES (?, ?, 1, ?, 0, 0, ?, ?, 'M', ?, 'Preto', "
                               "CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)))"),
                {chaves[i], m_codigo, m_dados.idUsuario, produto, descricao, QString::number(i + 1), numero(preco), numero(preco)});
        }
        // One move for the whole batch: 12 lines take 12 units at once.
        comEstoqueOS(m_dados, [&](TDMEstoque& e) { moverProduto(e, produto, u'S', {}, Currency::fromInt(n)); });
        calculaTotaisSemTransacao();
    });
    if (ok)
        m_gravada = true;
    return ok ? n : 0;
}

// The order's number in the condition keeps a line of another order from being changed; a line not
// found is not an error and gives true.
bool OrdemServico::corLinha(int linha, const QString& cor)
{
    return executar([&] {
        m_dados.Conexao.executar(QStringLiteral("UPDATE OS_DETALHE SET COR = ? WHERE CODIGO = ? AND FK_OS_MASTER = ?"), {cor.left(30), linha, m_codigo});
    });
}

void OrdemServico::limparCores()
{
    executar([&] {
        m_dados.Conexao.executar(QStringLiteral("UPDATE OS_DETALHE SET COR = 'Branco' WHERE FK_OS_MASTER = ?"), {m_codigo});
    });
}

QList<OrdemServico::Imagem> OrdemServico::imagens() const
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, ITEM, CAMINHO FROM OS_IMAGEM WHERE FK_OS_MASTER = ? ORDER BY ITEM"), {m_codigo});
    QList<Imagem> r;
    while (q.next())
        r << Imagem {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    return r;
}

// Stores the path and not the picture itself. A path over 250 characters is refused, because
// cutting it would point to another file.
bool OrdemServico::adicionarImagem(const QString& caminho)
{
    if (caminho.size() > 250) {
        m_dialogos.mensagem(QStringLiteral("O caminho da imagem passa de 250 caracteres."), Dialogos::Tipo::Erro);
        return false;
    }
    const bool ok = executar([&] {
        if (!m_gravada)
            gravarMestreSemTransacao();
        // The picture's number within its order: the order's row is the lock, so two terminals
        // adding a picture to the same order take turns.
        m_dados.Conexao.executar(QStringLiteral("UPDATE OS_MASTER SET CODIGO = CODIGO WHERE CODIGO = ?"), {m_codigo});
        // Must run after the row above is locked, or two terminals could read the same maximum.
        // With items 1, 2 and 4 the next is 5; the first picture of an order gets 1.
        const int item = m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM OS_IMAGEM WHERE FK_OS_MASTER = ?"), {m_codigo}).toInt();
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO OS_IMAGEM (CODIGO, ITEM, CAMINHO, FK_OS_MASTER) VALUES (?, ?, ?, ?)"),
                                 {m_dados.Numerador(QStringLiteral("OS_IMAGEM")), item, caminho, m_codigo});
    });
    if (ok)
        m_gravada = true;
    return ok;
}

bool OrdemServico::trocarImagem(int codigo, const QString& caminho)
{
    return executar([&] {
        m_dados.Conexao.executar(QStringLiteral("UPDATE OS_IMAGEM SET CAMINHO = ? WHERE CODIGO = ? AND FK_OS_MASTER = ?"), {caminho.left(250), codigo, m_codigo});
    });
}

bool OrdemServico::excluirImagem(int codigo)
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem ceretza que deseja excluir imagem?")))
        return false;
    return executar([&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM OS_IMAGEM WHERE CODIGO = ? AND FK_OS_MASTER = ?"), {codigo, m_codigo});
    });
}

// --- lifecycle ---------------------------------------------------------------------------------

CicloOS::CicloOS(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Decides whether the current user may touch an order in this status. A finished order needs a
// supervisor: for other users the flag is lowered and the callback is given the chance to raise
// it, and with no callback set the answer is no. The answer travels through m_dados.vAutorizar,
// which keeps it after the call.
bool CicloOS::autorizado(const QString& situacao)
{
    m_dados.vAutorizar = true;
    if (situacao == QLatin1String("F") && !m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    return m_dados.vAutorizar;
}

// Tells whether an order may be opened for editing and, if it was finished, reopens it first. An
// order of another company or without a status gives false with no message. For a finished order
// the question comes before the authorisation, so a supervisor is not called for something the
// user then gives up.
bool CicloOS::alterar(int codigo, bool roupa)
{
    const QString situacao = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                                                   {codigo, m_dados.idEmpresa})
                                 .toString()
                                 .trimmed();
    if (situacao.isEmpty())
        return false;
    if (situacao == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Não é possível alterar OS Cancelada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (situacao == QLatin1String("F") && !roupa && !m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja REABRIR OS?")))
        return false;
    if (!autorizado(situacao))
        return false;
    // An order that is not finished needs no change in the database.
    if (situacao != QLatin1String("F"))
        return true;
    try {
        m_dados.Conexao.emTransacao([&] {
            // Only the terminal that turns 'F' into 'A' gives the variants back.
            const int mudou = m_dados.Conexao.executar(QStringLiteral("UPDATE OS_MASTER SET SITUACAO = 'A' WHERE CODIGO = ? AND SITUACAO = 'F'"),
                                                       {codigo})
                                  .numRowsAffected();
            // Mirrors OrdemServico::finalizar, which takes the variants when the order is not
            // m_roupa. Zero rows changed means another terminal reopened it first; the order is
            // open all the same, so the result is still true.
            if (mudou > 0 && !roupa)
                comEstoqueOS(m_dados, [&](TDMEstoque& e) { e.EstoqueGradeOS(codigo, u'E'); });
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

// Cancels an order: status, stock and cash-book entries change in one transaction, and the message
// afterwards tells how much money was taken out of the cash book. An order that is not found gives
// false silently; one already cancelled is told.
bool CicloOS::cancelar(int codigo, bool roupa)
{
    (void)roupa;
    const QString situacao = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                                                   {codigo, m_dados.idEmpresa})
                                 .toString()
                                 .trimmed();
    if (situacao.isEmpty())
        return false;
    // An early answer that spares the user the questions; the test repeated under the lock is the
    // one that decides.
    if (situacao == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("OS já está CANCELADO!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!autorizado(situacao))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR OS?")))
        return false;
    Currency estornado;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The status read under the row's lock decides the variants; a second cancel finds 'C'.
            const QString era = m_dados.Conexao.valorTravado(QStringLiteral("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ?"), {codigo}).toString().trimmed();
            // Throwing leaves the transaction before anything is changed, and the catch below
            // shows this text, so the second terminal gets the same answer as the early test
            // gives.
            if (era == QLatin1String("C"))
                throw Erro(QStringLiteral("OS já está CANCELADO!"));
            m_dados.Conexao.executar(QStringLiteral("UPDATE OS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ?"), {codigo});
            comEstoqueOS(m_dados, [&](TDMEstoque& e) {
                e.CancelaOS(codigo);
                if (era == QLatin1String("F"))
                    e.EstoqueGradeOS(codigo, u'E');
            });
            // The advances' cash-book rows go with the order: the money goes back to the
            // customer. Rows written before they named their order are known by their document.
            const QString filtro = QStringLiteral("FROM CAIXA WHERE FK_OS = ? OR (FK_OS IS NULL AND TIPO_MOVIMENTO = 'VA' "
                                                  "AND DOC = ? AND EMPRESA = ?)");
            // The same filter and values serve the sum and the deletion, so the amount reported is
            // that of the rows removed.
            const QVariantList p {codigo, QString(QStringLiteral("OS.") + QString::number(codigo)), m_dados.idEmpresa};
            // Has to come before the DELETE. The sum is read as text to keep its exact decimals,
            // and the outer COALESCE gives zero when the order had no entries: two entries of 100
            // and 50 give 150.
            estornado = dinheiroDe(m_dados.Conexao.valor(
                QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) ") + filtro, p));
            m_dados.Conexao.executar(QStringLiteral("DELETE ") + filtro, p);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    QString msg = QStringLiteral("OS Cancelado Com Sucesso!");
    // The advances are mentioned only when there is a text for the amount; otherwise the message
    // just confirms the cancellation.
    if (const QString caixa = textoEstornoCaixa(estornado); !caixa.isEmpty())
        msg += QStringLiteral("\n\nAdiantamentos da OS: ") + caixa;
    m_dialogos.mensagem(msg);
    return true;
}

} // namespace quorel::pessoas
