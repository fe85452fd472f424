/*
 * Marks products for labelling, turns the marked ones into rows of a print queue and sends that
 * queue to a label printer. The marks (PRODUTO.ETQ) and the queue (ETIQUETA_IMPRESSAO) live in the
 * database; the two datasets are filtered, sorted views of them, queried again after each change
 * made here. adicionar moves products from mark to queue. imprimir walks the queue view with a
 * layout from ETIQUETAS and ETIQUETA_CAMPOS and leaves its rows in place; limpar is what empties
 * the queue.
 */
#include "stock/etiquetas.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "devices/labels/etiqueta.h"

#include <QLocale>
#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// Queue columns a layout field may name that hold prices.
bool ehPrecoEtiqueta(const QString& campo)
{
    // Trimmed and upper-cased first, so "pr_venda " in a layout still counts. The answer makes
    // valorCampo format the column as a price even when its value does not arrive as a double.
    const QString c = campo.trimmed().toUpper();
    return c == QLatin1String("PR_VENDA") || c == QLatin1String("PRECO_ATACADO");
}

int inteiroEtiqueta(const QVariant& v)
{
    // Rounds a fractional size to the nearest whole number: 30.6 gives 31. NULL gives 0.
    return qRound(v.toDouble());
}

} // namespace

// The datasets get their SQL in localizaProdutos and localizaFila, so neither page has rows to
// show until its own search has run.
EtiquetasLogica::EtiquetasLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_produtos(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryProdutos")))
    , m_fila(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryImpressao")))
{
}

EtiquetasLogica::~EtiquetasLogica() = default;

QString EtiquetasLogica::valorCampo(const QVariant& v, bool preco)
{
    // A missing price prints as nothing, not as "R$ 0,00".
    if (v.isNull())
        return {};
    // A double is formatted as money whatever its column is called; other types need the preco
    // flag.
    if (preco || v.typeId() == QMetaType::Double) {
        // The text form is tried first because it avoids binary fractions; the double is the
        // fallback when that text does not parse.
        const Currency c = Currency::parse(v.toString()).value_or(Currency::fromDouble(v.toDouble()));
        static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        // Rounded as Currency before the conversion to double, so halves go up in decimal:
        // 1234.565 gives "R$ 1.234,57".
        return QStringLiteral("R$ ") + brasil.toString(arredondar(c, 2, Arredondamento::MeioParaCima).toDouble(), 'f', 2);
    }
    return v.toString().trimmed();
}

// --- product page ------------------------------------------------------------------------------

Dataset& EtiquetasLogica::produtos()
{
    return *m_produtos;
}

void EtiquetasLogica::setTextoProduto(const QString& texto)
{
    m_textoProduto = texto;
    localizaProdutos();
}

void EtiquetasLogica::cliqueTituloProduto(int coluna)
{
    // Compares with the column of the previous click, so it must run before m_idxProduto is
    // replaced. A second click on an ascending column turns it descending; any other click sorts
    // ascending.
    m_ordemProduto = coluna == m_idxProduto && m_ordemProduto == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // 4 is the last index of the column table in localizaProdutos; the two must change together.
    m_idxProduto = qBound(0, coluna, 4);
    localizaProdutos();
}

bool EtiquetasLogica::aceitaCaractereProduto(QChar c) const
{
    return m_idxProduto != 0 || c.isDigit();
}

void EtiquetasLogica::localizaProdutos()
{
    // The position in this table is the index cliqueTituloProduto stores, and it picks both the
    // searched and the sorted column. Only these fixed names enter the SQL text; what the user
    // types goes in as a parameter.
    static const char* colunas[] = {"PRO.CODIGO", "PRO.REFERENCIA", "PRO.CODBARRA", "PRO.DESCRICAO", "GR.DESCRICAO"};
    const QString col = QLatin1String(colunas[m_idxProduto]);
    const QString t = m_textoProduto.trimmed();
    QString where;
    QVariant valor;
    if (!t.isEmpty()) {
        if (m_idxProduto == 0) {
            bool ok = false;
            // The code is matched whole, not by prefix. Text such as "12a" is no whole number, so
            // the condition becomes 1 = 0 and no product matches.
            valor = t.toInt(&ok);
            where = ok ? QStringLiteral(" AND PRO.CODIGO = :TEXTO") : QStringLiteral(" AND 1 = 0");
        } else {
            where = QStringLiteral(" AND %1 LIKE :TEXTO").arg(col);
            // A prefix search: "caf" becomes "CAF%". A % or _ in the typed text still acts as a
            // wildcard.
            valor = QString(t.toUpper() + QStringLiteral("%"));
        }
    }
    // Remembered before the query is replaced, so that the cursor can return to the same product
    // after reopening; 0 means there was none.
    const int atual = m_produtos->ativo() && !m_produtos->vazio() ? m_produtos->valor(QStringLiteral("CODIGO")).toInt() : 0;
    // The conditions built above begin with AND because the company condition already opens the
    // WHERE. The LEFT JOIN keeps products that have no group.
    m_produtos->setSql(QStringLiteral("SELECT PRO.CODIGO, PRO.ETQ, PRO.CODBARRA, PRO.DESCRICAO, GR.DESCRICAO AS GRUPO_SL, "
                                      "PRO.REFERENCIA, PRO.UNIDADE, PRO.LOCALIZACAO, PRO.PR_VENDA FROM PRODUTO PRO "
                                      "LEFT JOIN GRUPO GR ON GR.CODIGO = PRO.GRUPO WHERE PRO.EMPRESA = :EMPRESA /*where*/ ORDER BY ")
                       + col + m_ordemProduto);
    m_produtos->setWhere(where);
    m_produtos->setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    // With no typed text the SQL has no :TEXTO, and valor is still invalid.
    if (valor.isValid())
        m_produtos->setParametro(QStringLiteral("TEXTO"), valor);
    m_produtos->reabrir();
    if (atual)
        m_produtos->localizar(QStringLiteral("CODIGO"), atual);
}

void EtiquetasLogica::alternar(int produto)
{
    // Anything other than 'S' becomes 'S', NULL included, so a product never marked before is
    // marked by the first call.
    m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET ETQ = IIF(ETQ = 'S', 'N', 'S') WHERE CODIGO = ? AND EMPRESA = ?"),
                             {produto, m_dados.idEmpresa});
    localizaProdutos();
}

void EtiquetasLogica::marcarTodos(bool marcar)
{
    // Covers the rows the current filter lists, not every product of the company. The codes are
    // gathered before the first update, so the walk is over when the writing starts.
    QList<int> codigos;
    for (m_produtos->primeiro(); !m_produtos->eof(); m_produtos->proximo())
        codigos << m_produtos->valor(QStringLiteral("CODIGO")).toInt();
    m_dados.Conexao.emTransacao([&] {
        for (int c : std::as_const(codigos))
            m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET ETQ = ? WHERE CODIGO = ? AND EMPRESA = ?"),
                                     {marcar ? QStringLiteral("S") : QStringLiteral("N"), c, m_dados.idEmpresa});
    });
    localizaProdutos();
}

int EtiquetasLogica::adicionar(const QString& quantidade)
{
    if (quantidade.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe a quantidade"), Dialogos::Tipo::Aviso);
        return 0;
    }
    bool ok = false;
    int n = quantidade.trimmed().toInt(&ok);
    // Text that is not a whole number counts as one label per product: "abc" and "2,5" both give
    // 1.
    if (!ok)
        n = 1;
    int adicionadas = 0;
    m_dados.Conexao.emTransacao([&] {
        // This counter also indexes chaves, so it has to start at 0 whenever the block runs.
        adicionadas = 0;
        QList<int> selecionados;
        // Takes the marks from the table and not from the list, so marked products hidden by the
        // current filter are queued too.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE EMPRESA = ? AND ETQ = 'S' ORDER BY CODIGO"), {m_dados.idEmpresa});
        while (q.next())
            selecionados << q.value(0).toInt();
        if (n > 0 && !selecionados.isEmpty()) {
            // One key per label, requested together: 3 products with 2 labels each take 6 keys,
            // and the second product uses chaves[2] and chaves[3].
            const QList<int> chaves
                = m_dados.Numeradores(QStringLiteral("ETIQUETA_IMPRESSAO"), static_cast<int>(selecionados.size()) * n);
            // Each label becomes its own row with QTD 1, which lets imprimir place labels of one
            // product side by side.
            for (int produto : std::as_const(selecionados))
                for (int i = 0; i < n; ++i)
                    m_dados.Conexao.executar(
                        QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (CODIGO, FK_PRODUTO, FK_EMPRESA, QTD) VALUES (?, ?, ?, 1)"),
                        {chaves[adicionadas++], produto, m_dados.idEmpresa});
        }
        // In the same transaction as the inserts: a failure leaves the products marked and the
        // queue as it was.
        m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET ETQ = 'N' WHERE EMPRESA = ? AND ETQ = 'S'"),
                                 {m_dados.idEmpresa});
    });
    localizaProdutos();
    localizaFila();
    return adicionadas;
}

// --- queue page -------------------------------------------------------------------------------------

Dataset& EtiquetasLogica::fila()
{
    return *m_fila;
}

void EtiquetasLogica::setTextoFila(const QString& texto)
{
    m_textoFila = texto;
    localizaFila();
}

void EtiquetasLogica::cliqueTituloFila(int coluna)
{
    m_ordemFila = coluna == m_idxFila && m_ordemFila == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // 3 is the last index of the column table in localizaFila.
    m_idxFila = qBound(0, coluna, 3);
    localizaFila();
}

void EtiquetasLogica::localizaFila()
{
    static const char* colunas[] = {"EI.CODIGO", "PRO.CODBARRA", "PRO.DESCRICAO", "GR.DESCRICAO"};
    const QString col = QLatin1String(colunas[m_idxFila]);
    const QString t = m_textoFila.trimmed();
    QString where;
    QVariant valor;
    if (!t.isEmpty()) {
        if (m_idxFila == 0) {
            bool ok = false;
            valor = t.toInt(&ok);
            where = ok ? QStringLiteral(" AND EI.CODIGO = :TEXTO") : QStringLiteral(" AND 1 = 0");
        } else {
            where = QStringLiteral(" AND %1 LIKE :TEXTO").arg(col);
            valor = QString(t.toUpper() + QStringLiteral("%"));
        }
    }
    // The selected names are the ones a layout's CAMPO can use, so renaming one breaks stored
    // layouts. The inner join leaves out entries whose product no longer exists. EI.CODIGO breaks
    // ties, which keeps the printing order stable.
    m_fila->setSql(QStringLiteral("SELECT EI.CODIGO, EI.FK_PRODUTO, EI.FK_EMPRESA, PRO.DESCRICAO, PRO.UNIDADE, PRO.REFERENCIA, "
                                  "PRO.CODBARRA, PRO.PR_VENDA, PRO.LOCALIZACAO, PRO.PRECO_ATACADO, GR.DESCRICAO AS GRUPO, EI.QTD "
                                  "FROM ETIQUETA_IMPRESSAO EI JOIN PRODUTO PRO ON PRO.CODIGO = EI.FK_PRODUTO "
                                  "LEFT JOIN GRUPO GR ON GR.CODIGO = PRO.GRUPO WHERE EI.FK_EMPRESA = :EMPRESA /*where*/ ORDER BY ")
                   + col + m_ordemFila + QStringLiteral(", EI.CODIGO"));
    m_fila->setWhere(where);
    m_fila->setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    if (valor.isValid())
        m_fila->setParametro(QStringLiteral("TEXTO"), valor);
    m_fila->reabrir();
}

bool EtiquetasLogica::limpar()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que Deseja Limpar a Impressao?"), QStringLiteral("Confirmação")))
        return false;
    // Empties the company's whole queue, including entries the current filter hides.
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = ?"), {m_dados.idEmpresa});
    localizaFila();
    return true;
}

// --- printing ---------------------------------------------------------------------------------------

QList<EtiquetasLogica::Layout> EtiquetasLogica::layouts()
{
    QList<Layout> r;
    // abrirEscolha uses this same order, so the layout it checks is the first one listed here.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO FROM ETIQUETAS ORDER BY DESCRICAO, CODIGO"));
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return r;
}

bool EtiquetasLogica::abrirEscolha()
{
    const QVariant colunas = m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 COLUNAS FROM ETIQUETAS ORDER BY DESCRICAO, CODIGO"));
    // Invalid stands for no layout at all. It is tested first because an invalid QVariant is also
    // null and would get the message about columns.
    if (!colunas.isValid()) {
        m_dialogos.mensagem(QStringLiteral("Configure etiqueta!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Checks the first layout only; imprimir repeats the test on the layout chosen.
    if (colunas.isNull() || colunas.toInt() < 1 || colunas.toInt() > 3) {
        m_dialogos.mensagem(QStringLiteral("Informe o numero de Colunas!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

void EtiquetasLogica::desenhar(TVORaETQ& etq, const QList<QVariantList>& campos, const Dataset& linha, int deslocamento,
                               bool primeiraColuna)
{
    for (const QVariantList& c : campos) {
        // DESCRICAO, CAMPO, COLUNA, LINHA, FONTES, CARACTERES, MULT_VERTICAL, MULT_HORIZONTAL
        const QString campo = c[1].toString().trimmed();
        // The Erro ends the whole run: imprimir catches it, shows the message and returns false.
        if (!linha.temCampo(campo))
            throw Erro(QStringLiteral("Campo \"%1\" não encontrado na lista de impressão.").arg(campo));
        const QString valor = valorCampo(linha.valor(campo), ehPrecoEtiqueta(campo));
        // Shifts the field to its label in the row: with LARGURA 35, a field at 3 lands on 3, 38
        // and 73.
        const int horizontal = c[2].toInt() + deslocamento;
        const int vertical = c[3].toInt();
        // The field's description decides, accent and capitals included; any other description
        // prints as text.
        if (c[0].toString().trimmed() == QStringLiteral("CÓDIGO DE BARRA")) {
            etq.ImprimirBarras(TVORaETQOrientacao::orNormal, TVORaTipoCodBarra::barEAN13, m_barraLarga, m_barraFina, vertical,
                               horizontal, valor, m_barraAltura, TVORaETQBarraExibeCodigo::becSIM);
        } else {
            int mh = 1, mv = 1;
            if (primeiraColuna) {
                // A multiplier that is NULL, zero or negative counts as 1.
                mh = c[7].toInt() > 0 ? c[7].toInt() : 1;
                mv = c[6].toInt() > 0 ? c[6].toInt() : 1;
            }
            // The limit applies to the formatted text, "R$ " included: 8 characters cut "R$
            // 1.234,50" to "R$ 1.234". qMax matters because left() with a negative length returns
            // the whole string.
            etq.ImprimirTexto(TVORaETQOrientacao::orNormal, c[4].toString().trimmed(), mh, mv, vertical, horizontal,
                              valor.left(qMax(0, c[5].toInt())), 0, false);
        }
    }
}

bool EtiquetasLogica::imprimir(int layout)
{
    // Cleared before the checks, so a refused run reports 0. It counts queue entries drawn, not
    // copies.
    m_impressas = 0;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT COLUNAS, LARGURA, BARRA_ALTURA, BARRA_LARGURA, BARRA_FINA, PORTA, "
                                                          "MODELO FROM ETIQUETAS WHERE CODIGO = ?"),
                                           {layout});
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("Configure etiqueta!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int colunas = q.value(0).isNull() ? 0 : q.value(0).toInt();
    if (colunas < 1 || colunas > 3) {
        m_dialogos.mensagem(QStringLiteral("Informe o numero de Colunas!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int largura = inteiroEtiqueta(q.value(1));
    // desenhar reads these three bar sizes from the members, so they must be set before the first
    // label is drawn.
    m_barraAltura = inteiroEtiqueta(q.value(2));
    m_barraLarga = inteiroEtiqueta(q.value(3));
    m_barraFina = inteiroEtiqueta(q.value(4));
    const QString porta = q.value(5).toString().trimmed();
    const QString modelo = q.value(6).toString().trimmed();

    // Read once and kept for the whole run. The order of the selected columns is a contract with
    // desenhar, which reads them by position, from c[0] to c[7].
    QList<QVariantList> campos;
    QSqlQuery qc = m_dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO, CAMPO, COLUNA, LINHA, FONTES, CARACTERES, MULT_VERTICAL, "
                                                           "MULT_HORIZONTAL FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = ? ORDER BY CODIGO"),
                                            {layout});
    while (qc.next()) {
        QVariantList l;
        for (int i = 0; i < 8; ++i)
            l << qc.value(i);
        campos << l;
    }

    try {
        TVORaETQ etq;
        etq.Desativar();
        etq.ETQ().DPI = TVORaETQDPI::dpi203;
        static const QList<QPair<const char*, TVORaETQModelo>> modelos {
            {"etqNenhum", TVORaETQModelo::etqNenhum},
            {"etqPpla", TVORaETQModelo::etqPpla},
            {"etqPplb", TVORaETQModelo::etqPplb},
            {"etqZPLII", TVORaETQModelo::etqZPLII},
            {"etqEpl2", TVORaETQModelo::etqEpl2},
        };
        // The stored name must match exactly; with an unknown one SetModelo is not called.
        for (const auto& [nome, valor] : modelos)
            if (modelo == QLatin1String(nome))
                etq.SetModelo(valor);
        etq.SetPorta(porta);
        etq.ETQ().DPI = TVORaETQDPI::dpi203;
        etq.ETQ().LimparMemoria = true;
        etq.ETQ().Temperatura = 15;
        etq.ETQ().Velocidade = -1;
        etq.ETQ().BackFeed = TVORaETQBackFeed::bfNone;
        // The layout's positions and LARGURA are therefore in millimetres.
        etq.ETQ().Unidade = TVORaETQUnidade::etqMilimetros;
        etq.Ativar();

        // The queue as the list shows it, in its order; each printed row takes up to `colunas`
        // labels side by side, the last row only as many as are left.
        Dataset& f = *m_fila;
        // A list already open is printed as it stands, so a filter typed on the queue page also
        // limits what is printed.
        if (!f.ativo())
            localizaFila();
        f.primeiro();
        while (!f.eof()) {
            // Read before the inner loop moves the cursor, so it comes from the row's first label.
            // NULL or 0 counts as one copy.
            const int copias = qMax(1, f.valor(QStringLiteral("QTD")).toInt());
            // With 3 columns, 7 entries print as rows of 3, 3 and 1.
            for (int coluna = 0; coluna < colunas && !f.eof(); ++coluna) {
                desenhar(etq, campos, f, coluna * largura, coluna == 0);
                ++m_impressas;
                f.proximo();
            }
            etq.Imprimir(copias, 0);
        }
        // One activation for the whole queue: activating a file port starts the file again, so
        // closing it between rows would leave only the last row there.
        etq.Desativar();
    } catch (const Erro& e) {
        // m_impressas keeps the number of labels drawn before the failure.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

} // namespace quorel::estoque
