/*
 * Keeps sales orders of two kinds, SAL and the seed orders, with an editor for one order and a
 * list to find and act on them. The editor must start with novo or abrir, which fill its header
 * map and its totals. Items live in the database: each change rewrites the line, sums the lines
 * again and writes the header in one transaction, so lines and totals move together. Finishing
 * checks the order, settles the commission through a hook and then stores the status with the
 * addresses. The list searches one kind and one company, and checks status and authorisation
 * before it changes or cancels an order.
 */
#include "sales/pedido.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "app/shell/supervisor.h"
#include "base/dinheiro.h"
#include "db/conexao.h"
#include "db/like.h"
#include "pos/sale/precos.h"
#include "report/ui/adaptador.h"
#include "sales/relatorios_comum.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::vendas {

namespace {

using TC = TipoCampoPedido;

// The page names serve both camposPedido and paginasPedido, so the page of a field and the page
// created for it are the same text. They hold accents and are therefore read as UTF-8.
const char* const kPaginaEntrega = "Dados da Entrega";
const char* const kPaginaCobranca = "Endereço para correspondência ou cobrança";
const char* const kPaginaBanco = "Informações Bancária";
const char* const kPaginaObs = "Observações";
const char* const kPaginaPagamento = "Pagamento";

// Payment forms offered and the letter each is kept as (the column holds one character).
const std::pair<const char*, const char*> kFormasPagamento[] = {
    {"V", "A VISTA"},
    {"P", "A PRAZO"},
    {"C", "CHEQUE"},
    {"O", "ORDEM DE PAGAMENTO"},
    {"B", "COB. BANCÁRIA"},
};

// Seed items show no capacity: their weight is typed, while in a SAL order it is worked out from
// the capacity. The order of the rows is the order of the columns that colunasItens returns.
const ColunaItemPedido kItensSementes[] = {
    {CampoItem::Quantidade, "Qtd", false},
    {CampoItem::Produto, "Produto", false},
    {CampoItem::Vc, "VC%", false},
    {CampoItem::Preco, "Vl.Unitário", false},
    {CampoItem::Total, "Total", false},
    {CampoItem::Peso, "Peso/Kg", false},
    {CampoItem::Frete, "Frete/Kg", false},
    {CampoItem::DescontoFrete, "Tot.Frete", false},
    {CampoItem::TotalLiquido, "Tot.Liq.", true},
    {CampoItem::Comissao, "% Com.", false},
    {CampoItem::TotalComissao, "Tot. Com.", false},
};
const ColunaItemPedido kItensSal[] = {
    {CampoItem::Capacidade, "Capacid.", false},
    {CampoItem::Produto, "Produto", false},
    {CampoItem::Quantidade, "Qtd", false},
    {CampoItem::Preco, "Vl.Unitário", false},
    {CampoItem::Total, "Total", false},
    {CampoItem::Peso, "Peso", true},
    {CampoItem::Frete, "Frete", false},
    {CampoItem::DescontoFrete, "Tot.Frete", false},
    {CampoItem::TotalLiquido, "Tot.Liq.", true},
    {CampoItem::Comissao, "% Com", false},
    {CampoItem::TotalComissao, "Total Com.", false},
};

// The item's numeric columns: the field of ItemPedido and the decimals the column holds.
struct NumeroItem {
    CampoItem campo;
    const char* coluna;
    Currency ItemPedido::*membro;
    // Used for showing, for rounding typed text and in the CAST of the UPDATE, so that the value
    // in memory and the stored one agree.
    int decimais;
};
// This table drives the SELECT and the reading in itens(), the parsing and the UPDATE in
// alterarItem, and textoItem. A new numeric field of the item needs a row here and a column in
// PEDIDO_DETALHE; the rest follows from the table.
const NumeroItem kNumerosItem[] = {
    {CampoItem::Quantidade, "QUANTIDADE", &ItemPedido::quantidade, 3},
    {CampoItem::Capacidade, "CAPACIDADE", &ItemPedido::capacidade, 3},
    {CampoItem::Peso, "PESO", &ItemPedido::peso, 3},
    {CampoItem::Preco, "PRECO", &ItemPedido::preco, 2},
    {CampoItem::Total, "TOTAL", &ItemPedido::total, 2},
    {CampoItem::Vc, "VC", &ItemPedido::vc, 2},
    {CampoItem::Frete, "FRETE", &ItemPedido::frete, 2},
    {CampoItem::DescontoFrete, "DESCONTO_FRETE", &ItemPedido::descontoFrete, 2},
    {CampoItem::TotalLiquido, "TOTAL_LIQUIDO", &ItemPedido::totalLiquido, 2},
    {CampoItem::Comissao, "COMISSAO", &ItemPedido::comissao, 2},
    {CampoItem::TotalComissao, "TOTAL_COMISSAO", &ItemPedido::totalComissao, 2},
};
// Null for a field without a row here, such as Produto. The callers deal with Produto beforehand
// and then use the pointer without a test.
const NumeroItem* numeroItem(CampoItem c)
{
    for (const NumeroItem& n : kNumerosItem)
        if (n.campo == c)
            return &n;
    return nullptr;
}

// The order's totals and the items' columns they sum.
const std::pair<const char*, const char*> kTotaisPedido[] = {
    {"TOTAL", "TOTAL"},
    {"TOTAL_FRETE", "DESCONTO_FRETE"},
    {"TOTAL_LIQUIDO", "TOTAL_LIQUIDO"},
    {"TOTAL_COMISSAO", "TOTAL_COMISSAO"},
};

// The list's columns: title, column, how the search text filters it.
enum class FiltroPedido {
    Nenhum,
    Numero,
    Nome,
    Valor
};
struct ColunaPedido {
    const char* titulo;
    const char* campo;
    FiltroPedido filtro;
};
const ColunaPedido kColunasPedido[] = {
    {"Data", "PM.DATA", FiltroPedido::Nenhum},
    {"Número", "PM.NUMERO", FiltroPedido::Numero},
    {"Cliente", "PM.CLIENTE_NOME", FiltroPedido::Nome},
    {"Propriedade", "PM.PROPRIEDADE", FiltroPedido::Nome},
    {"Total", "PM.TOTAL", FiltroPedido::Valor},
};
// Indexed by the tab, so it must follow the order of its enum. The null of the first entry is what
// tells localiza to accept the four statuses instead of one.
const char* const kSituacaoDaAbaPedido[] = {nullptr, "A", "G", "F", "C"};

// The payment form's letter as the text offered, for the report.
QString casoFormaPagamento()
{
    // Builds "CASE FORMA_PAGAMENTO WHEN 'V' THEN 'A VISTA' ... ELSE '' END" from the same table
    // the editor offers, so a form added there reaches the report too. The values are fixed texts
    // without quotes, which is why they can be joined into the SQL.
    QString r = QStringLiteral("CASE FORMA_PAGAMENTO");
    for (const auto& f : kFormasPagamento)
        r += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(f.first), QString::fromUtf8(f.second));
    return r + QStringLiteral(" ELSE '' END");
}

Currency multiplicadoPedido(Currency a, Currency b, int decimais)
{
    // Halves round up, so each amount of an item is rounded by one rule, to the decimals its
    // column holds.
    return multiplicar(a, b, Arredondamento::MeioParaCima, decimais);
}

} // namespace

const QList<CampoPedido>& camposPedido()
{
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    // gravarCabecalho writes every column named here: a new entry needs its column in
    // PEDIDO_MASTER. An empty page name marks a field that lies on none of the pages of
    // paginasPedido.
    static const QList<CampoPedido> campos {
        {"CLIENTE_NOME", "Cliente", 60, ""},
        {"CLIENTE_CNPJ", "CNPJ", 20, ""},
        {"CLIENTE_IE", "IE", 20, ""},
        {"CLIENTE_FONE", "Fone", 12, ""},
        {"CLIENTE_CIDADE", "Cidade", 30, ""},
        {"CLIENTE_UF", "UF", 2, "", TC::Uf},
        {"PROPRIEDADE", "Propriedade", 50, ""},
        {"REPRESENTANTE", "Representante", 50, ""},
        {"FORMA_ENTREGA", "Frete", 1, "", TC::Frete},
        {"ENDERECO_ENTREGA", "Endereço", 50, kPaginaEntrega},
        {"COMPLEMENTO_ENTREGA", "Complemento", 50, kPaginaEntrega},
        {"BAIRRO_ENTREGA", "Bairro", 35, kPaginaEntrega},
        {"CIDADE_ENTREGA", "Cidade", 35, kPaginaEntrega},
        {"UF_ENTREGA", "UF", 2, kPaginaEntrega, TC::Uf},
        {"CEP_ENTREGA", "CEP", 8, kPaginaEntrega},
        {"PRAZO_ENTREGA", "Prazo", 30, kPaginaEntrega},
        {"ENDERECO_COBRANCA", "Endereço", 50, kPaginaCobranca},
        {"COMPLEMENTO_COBRANCA", "Complemento", 50, kPaginaCobranca},
        {"BAIRRO_COBRANCA", "Bairro", 35, kPaginaCobranca},
        {"CIDADE_COBRANCA", "Cidade", 35, kPaginaCobranca},
        {"UF_COBRANCA", "UF", 2, kPaginaCobranca, TC::Uf},
        {"CEP_COBRANCA", "CEP", 8, kPaginaCobranca},
        {"FONE_COBRANCA", "Fone", 12, kPaginaCobranca},
        {"BANCO", "Banco", 30, kPaginaBanco},
        {"AGENCIA", "Agência", 20, kPaginaBanco},
        {"GERENTE", "Gerente", 30, kPaginaBanco},
        {"FONE_BANCO", "Fone", 13, kPaginaBanco},
        {"OBS", "Observações", 0, kPaginaObs, TC::Memo},
        {"CONDICOES_PAGAMENTO", "Dados do Pagamento", 0, kPaginaPagamento, TC::Memo, false},
        {"FORMA_PAGAMENTO", "Forma de Pagamento", 1, kPaginaPagamento, TC::FormaPagamento},
        {"CONDICAO_PAGAMENTO", "Descrição", 1, kPaginaPagamento},
    };
    return campos;
}

QStringList paginasPedido()
{
    QStringList r;
    for (const char* p : {kPaginaEntrega, kPaginaCobranca, kPaginaBanco, kPaginaObs, kPaginaPagamento})
        r << QString::fromUtf8(p);
    return r;
}

QStringList formasPagamentoPedido()
{
    QStringList r;
    for (const auto& f : kFormasPagamento)
        r << QString::fromUtf8(f.second);
    return r;
}

QString letraFormaPagamento(const QString& texto)
{
    // The text must match exactly: "A PRAZO" gives "P", and anything else, empty text included,
    // gives an empty string.
    for (const auto& f : kFormasPagamento)
        if (texto == QString::fromUtf8(f.second))
            return QString::fromLatin1(f.first);
    return {};
}

QString textoFormaPagamento(const QString& letra)
{
    // The reverse of letraFormaPagamento. The letter is trimmed first, because a fixed-width
    // column may bring it padded with blanks.
    for (const auto& f : kFormasPagamento)
        if (letra.trimmed() == QLatin1String(f.first))
            return QString::fromUtf8(f.second);
    return {};
}

QString textoSituacaoPedido(const QString& situacao)
{
    const QString s = situacao.trimmed();
    // "N" is the letter textoSituacao passes for an order not yet written; the editor itself
    // creates orders with "A". A letter without a case here, "G" among them, gives an empty text.
    if (s == QLatin1String("N"))
        return QStringLiteral("NOVO");
    if (s == QLatin1String("A"))
        return QStringLiteral("ALTERANDO");
    if (s == QLatin1String("F"))
        return QStringLiteral("FECHADA");
    if (s == QLatin1String("C"))
        return QStringLiteral("CANCELADA");
    return {};
}

QString tituloEditorPedido(const QString& tipo)
{
    // Any kind other than "SAL" is treated as seeds, here as in the list's menu name and report
    // template.
    return tipo == QLatin1String("SAL") ? QStringLiteral("Lançamento de Pedidos [SAL]") : QStringLiteral("Lançamento de Pedidos [SEMENTES]");
}

QList<ColunaItemPedido> colunasItens(bool sal)
{
    return sal ? QList<ColunaItemPedido>(std::begin(kItensSal), std::end(kItensSal))
               : QList<ColunaItemPedido>(std::begin(kItensSementes), std::end(kItensSementes));
}

// The order matters, as each step uses the one before. For SAL, quantity 10, capacity 25, price
// 30.00, freight 0.10 and commission 5 give weight 250.000, total 300.00, freight 25.00, net
// 275.00 and commission 13.75. In a seed order the typed weight is kept. The field vc takes no
// part in the sums.
void calcularItem(ItemPedido& i, bool sal)
{
    if (sal)
        i.peso = multiplicadoPedido(i.quantidade, i.capacidade, 3);
    i.total = multiplicadoPedido(i.quantidade, i.preco, 2);
    i.descontoFrete = multiplicadoPedido(i.peso, i.frete, 2);
    i.totalLiquido = i.total - i.descontoFrete;
    // The product keeps four decimals so that rounding happens once, at the division. Net 49.99 at
    // 0.01% is 0.4999, which ends as 0.00; rounded first to 0.50 it would end as 0.01.
    i.totalComissao = dividir(multiplicar(i.totalLiquido, i.comissao, Arredondamento::MeioParaCima, 4), Currency::fromInt(100),
                              Arredondamento::MeioParaCima, 2);
}

QString textoItem(const ItemPedido& item, CampoItem campo)
{
    if (campo == CampoItem::Produto)
        return item.produto;
    // Not null, provided every field other than Produto has its row in kNumerosItem.
    const NumeroItem* n = numeroItem(campo);
    return (item.*(n->membro)).toStringBR(n->decimais);
}

// --- the editor ---------------------------------------------------------------------------

PedidoEditorLogica::PedidoEditorLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Prepares the order in memory without writing a row to PEDIDO_MASTER; the first postar or
// adicionarItem does that. Code and number are already taken by then, so an order given up leaves
// a gap in the numbering.
void PedidoEditorLogica::novo(const QString& tipo)
{
    m_campos.clear();
    m_campos[QStringLiteral("CODIGO")] = m_dados.Numerador(QStringLiteral("PEDIDO_MASTER"));
    // The number has its own generator, kept at or above every number already written, so two
    // terminals never show the same one.
    Conexao& c = m_dados.Conexao;
    // The highest number is sought over the whole table, whatever the company or kind, since one
    // generator serves them all.
    const qint64 maior = c.valor(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM PEDIDO_MASTER")).toLongLong();
    const qint64 atual = c.valor(QStringLiteral("SELECT GEN_ID(GEN_PEDIDO_NUMERO, 0) FROM RDB$DATABASE")).toLongLong();
    // Raises the generator by the difference: with 120 as the highest number and the generator at
    // 100 it adds 20, and the next call gives 121. Two terminals doing this together each add 20
    // and get 141 and 142, a gap but no repeated number.
    if (atual < maior)
        c.valor(QStringLiteral("SELECT GEN_ID(GEN_PEDIDO_NUMERO, %1) FROM RDB$DATABASE").arg(maior - atual));
    m_campos[QStringLiteral("NUMERO")] = c.valor(QStringLiteral("SELECT GEN_ID(GEN_PEDIDO_NUMERO, 1) FROM RDB$DATABASE")).toInt();
    m_campos[QStringLiteral("FKEMPRESA")] = m_dados.idEmpresa;
    m_campos[QStringLiteral("TIPO")] = tipo;
    m_campos[QStringLiteral("SITUACAO")] = QStringLiteral("A");
    m_campos[QStringLiteral("GERA_FINANCEIRO")] = QStringLiteral("S");
    m_campos[QStringLiteral("DATA")] = QDate::currentDate();
    // The same four keys are written each time, so no total of an order opened before is left
    // over.
    for (const auto& t : kTotaisPedido)
        m_totais[QString::fromLatin1(t.first)] = Currency();
    m_gravado = false;
    m_modificado = true;
}

// Loads every column of the order. When the company has no such order it returns false before
// anything is cleared, and the editor keeps what it held.
bool PedidoEditorLogica::abrir(int codigo, bool reabrir)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM PEDIDO_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                           {codigo, m_dados.idEmpresa});
    if (!q.next())
        return false;
    m_campos.clear();
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        QVariant v = r.value(i);
        if (v.typeId() == QMetaType::QString)
            v = v.toString().trimmed();
        // Capital letters make the keys match the names used across the editor, whatever case the
        // driver reports.
        m_campos[r.fieldName(i).toUpper()] = v;
    }
    for (const auto& t : kTotaisPedido) {
        const QString k = QString::fromLatin1(t.first);
        // take() moves the totals out of the header map, so they live in m_totais alone and
        // gravarCabecalho writes them from there.
        m_totais[k] = dinheiroDe(m_campos.take(k));
    }
    m_gravado = true;
    m_modificado = false;
    // Comes after the flag is cleared, so that reopening an "F" order marks it as modified. The
    // database keeps the old status until the header is next written; an order already in "A"
    // stays unmodified.
    if (reabrir)
        setCampo(QStringLiteral("SITUACAO"), QStringLiteral("A"));
    return true;
}

void PedidoEditorLogica::setCampo(const QString& coluna, const QVariant& valor)
{
    // Setting the same value again does not count as a change, so a window may hand back its
    // fields without causing the question in fechar.
    if (m_campos.value(coluna) == valor)
        return;
    m_campos[coluna] = valor;
    m_modificado = true;
}

QString PedidoEditorLogica::textoSituacao() const
{
    // The stored letter counts once the order has been written; before that the text is "NOVO",
    // although the header already holds "A".
    return textoSituacaoPedido(m_gravado ? m_campos.value(QStringLiteral("SITUACAO")).toString() : QStringLiteral("N"));
}

Currency PedidoEditorLogica::total(const char* coluna) const
{
    return m_totais.value(QString::fromLatin1(coluna));
}

// Inserts or updates the order's row by its code. It opens no transaction of its own, so callers
// wrap it in one together with their other writes. FKCLIENTE is not in the list of columns, so an
// update leaves the stored customer code untouched.
void PedidoEditorLogica::gravarCabecalho()
{
    QStringList colunas {QStringLiteral("CODIGO"), QStringLiteral("NUMERO"), QStringLiteral("FKEMPRESA"), QStringLiteral("TIPO"),
                         QStringLiteral("SITUACAO"), QStringLiteral("DATA"), QStringLiteral("FK_FORNECEDOR"),
                         QStringLiteral("GERA_FINANCEIRO")};
    for (const CampoPedido& c : camposPedido())
        colunas << QString::fromLatin1(c.coluna);
    // Names, marks and values are three lists matched by position, so whatever is added to one has
    // to be added to all three in the same order.
    QVariantList valores;
    QStringList marcas;
    for (const QString& c : colunas) {
        QVariant v = m_campos.value(c);
        // A missing supplier is written as NULL, since 0 would stand for a supplier with that
        // code. The null carries the integer type for the binding.
        if (c == QLatin1String("FK_FORNECEDOR") && v.toInt() <= 0)
            v = QVariant(QMetaType::fromType<int>());
        valores << v;
        marcas << QStringLiteral("?");
    }
    for (const auto& t : kTotaisPedido) {
        colunas << QString::fromLatin1(t.first);
        // The amount is bound as text with two decimals and cast by the database, which keeps
        // floating point out of it.
        marcas << QStringLiteral("CAST(? AS NUMERIC(15,2))");
        valores << total(t.first).toString(2);
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO PEDIDO_MASTER (") + colunas.join(u',') + QStringLiteral(") VALUES (")
                                 + marcas.join(u',') + QStringLiteral(") MATCHING (CODIGO)"),
                             valores);
    m_gravado = true;
    m_modificado = false;
}

void PedidoEditorLogica::postar()
{
    if (!editavel())
        return;
    // Writes the header with the totals as they stand in m_totais; they are not summed again here.
    m_dados.Conexao.emTransacao([this] { gravarCabecalho(); });
}

// Reads the lines from the database on every call, as the editor keeps no copy of them. NULL
// columns come as 0.
QList<ItemPedido> PedidoEditorLogica::itens() const
{
    QString colunas = QStringLiteral("CODIGO, PRODUTO");
    for (const NumeroItem& n : kNumerosItem)
        colunas += QStringLiteral(", CAST(COALESCE(%1, 0) AS VARCHAR(30))").arg(QLatin1String(n.coluna));
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM PEDIDO_DETALHE WHERE FKPEDIDO = ? ORDER BY CODIGO"),
                                           {codigo()});
    QList<ItemPedido> r;
    while (q.next()) {
        ItemPedido i;
        i.codigo = q.value(0).toInt();
        i.produto = q.value(1).toString();
        // Column k + 2 belongs to row k of kNumerosItem, because CODIGO and PRODUTO come first in
        // the SELECT. Another column put in front would shift them all.
        for (int k = 0; k < int(std::size(kNumerosItem)); ++k)
            i.*(kNumerosItem[k].membro) = dinheiroDe(q.value(k + 2));
        r << i;
    }
    return r;
}

// Sums the lines as the current transaction sees them, so it must run after the line has been
// written or deleted. It also writes the header, which takes along header edits still pending. An
// order without lines gets zeros through COALESCE.
void PedidoEditorLogica::gravarTotais()
{
    QString somas;
    for (const auto& t : kTotaisPedido)
        somas += (somas.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("CAST(COALESCE(SUM(%1), 0) AS VARCHAR(30))").arg(QLatin1String(t.second));
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ") + somas + QStringLiteral(" FROM PEDIDO_DETALHE WHERE FKPEDIDO = ?"), {codigo()});
    q.next();
    // The totals shown stay those of the database when writing them fails.
    const QHash<QString, Currency> antes = m_totais;
    // The sums were selected in the order of kTotaisPedido, so position k of the row belongs to
    // entry k of the table.
    for (int k = 0; k < int(std::size(kTotaisPedido)); ++k)
        m_totais[QString::fromLatin1(kTotaisPedido[k].first)] = dinheiroDe(q.value(k));
    q.finish();
    try {
        // gravarCabecalho takes the totals from m_totais, which is why they are replaced before
        // the write and put back if it throws. The exception goes on, so that the surrounding
        // transaction learns of the failure.
        gravarCabecalho();
    } catch (...) {
        m_totais = antes;
        throw;
    }
}

void PedidoEditorLogica::CalculaTotais()
{
    // For a caller without a transaction; the item methods call gravarTotais directly, inside the
    // one they have opened.
    m_dados.Conexao.emTransacao([this] { gravarTotais(); });
}

// Returns the code of the new line, or 0 when the order cannot be edited.
int PedidoEditorLogica::adicionarItem()
{
    if (!editavel())
        return 0;
    int item = 0;
    m_dados.Conexao.emTransacao([&] {
        // The order's row has to exist before a line can refer to it through FKPEDIDO, so a new
        // order is written here for the first time. Pending edits of the header are stored on the
        // same occasion.
        if (m_modificado || !m_gravado)
            gravarCabecalho();
        item = m_dados.Numerador(QStringLiteral("PEDIDO_DETALHE"));
        ItemPedido i;
        i.quantidade = Currency::fromInt(1);
        calcularItem(i, sal());
        // The line starts with quantity 1 and zero in price and amounts. It adds nothing to the
        // sums, so the totals need not be worked out again.
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO PEDIDO_DETALHE (CODIGO, FKPEDIDO, QUANTIDADE, PRECO, TOTAL, PESO, DESCONTO_FRETE, "
                                                "TOTAL_LIQUIDO, TOTAL_COMISSAO) VALUES (?, ?, 1, 0, 0, 0, 0, 0, 0)"),
                                 {item, codigo()});
    });
    return item;
}

// Changes one field of a line and writes the whole line back, because a new quantity, for example,
// also moves total, net value and commission. Text that is no number is reported and changes
// nothing.
bool PedidoEditorLogica::alterarItem(int codigoItem, CampoItem campo, const QString& texto)
{
    if (!editavel())
        return false;
    QList<ItemPedido> todos = itens();
    // Sought among this order's own lines, so a code from another order, or of a line deleted
    // meanwhile, returns false.
    auto it = std::find_if(todos.begin(), todos.end(), [&](const ItemPedido& i) { return i.codigo == codigoItem; });
    if (it == todos.end())
        return false;
    ItemPedido i = *it;
    if (campo == CampoItem::Produto) {
        // Kept in capitals and cut to 60 characters.
        i.produto = texto.trimmed().toUpper().left(60);
    } else {
        const NumeroItem* n = numeroItem(campo);
        const QString t = texto.trimmed();
        // An emptied cell counts as zero; other text has to be a number.
        const std::optional<Currency> v = t.isEmpty() ? std::optional<Currency>(Currency()) : pos::lerNumero(t);
        if (!v) {
            m_dialogos.mensagem(QStringLiteral("'%1' não é um valor válido").arg(t), Dialogos::Tipo::Erro);
            return false;
        }
        // Rounded to the decimals of the column before it is used in a sum: 1.2345 typed as
        // quantity becomes 1.235.
        i.*(n->membro) = arredondar(*v, n->decimais, Arredondamento::MeioParaCima);
    }
    // Runs after the typed value is in place, so a value typed into a calculated field, such as
    // the total, is replaced by the calculated one. In a SAL order this also goes for the weight.
    calcularItem(i, sal());
    m_dados.Conexao.emTransacao([&] {
        QStringList sets {QStringLiteral("PRODUTO = ?")};
        QVariantList valores {i.produto};
        for (const NumeroItem& n : kNumerosItem) {
            sets << QStringLiteral("%1 = CAST(? AS NUMERIC(15,%2))").arg(QLatin1String(n.coluna)).arg(n.decimais);
            valores << (i.*(n.membro)).toString(n.decimais);
        }
        // These two fill the marks of the WHERE clause and so must come after the values of the
        // SET list.
        valores << i.codigo << codigo();
        m_dados.Conexao.executar(QStringLiteral("UPDATE PEDIDO_DETALHE SET ") + sets.join(QStringLiteral(", "))
                                     + QStringLiteral(" WHERE CODIGO = ? AND FKPEDIDO = ?"),
                                 valores);
        // Inside the same transaction and after the UPDATE, so that the sums include the new line
        // and either both are stored or neither.
        gravarTotais();
    });
    return true;
}

bool PedidoEditorLogica::excluirItem(int item)
{
    if (!editavel())
        return false;
    m_dados.Conexao.emTransacao([&] {
        // The condition on FKPEDIDO keeps the deletion within this order. The totals are summed
        // afterwards, when the line is already gone.
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM PEDIDO_DETALHE WHERE CODIGO = ? AND FKPEDIDO = ?"), {item, codigo()});
        gravarTotais();
    });
    return true;
}

// Copies one of the order's addresses to the customer's register. The suffix picks the header
// fields, "COBRANCA" giving ENDERECO_COBRANCA and so on, and MATCHING (FKCLIENTE) updates the
// customer's row or creates it.
void PedidoEditorLogica::copiarEndereco(const char* tabela, const char* sufixo, bool fone)
{
    const int cliente = m_campos.value(QStringLiteral("FKCLIENTE")).toInt();
    const QString s = QString::fromLatin1(sufixo);
    // Without a street nothing is copied, so a blank address in the order does not overwrite the
    // one already registered.
    if (m_campos.value(QStringLiteral("ENDERECO_") + s).toString().trimmed().isEmpty())
        return;
    QStringList colunas {QStringLiteral("FKCLIENTE")};
    QVariantList valores {cliente};
    for (const char* c : {"ENDERECO", "COMPLEMENTO", "BAIRRO", "CIDADE", "UF", "CEP"}) {
        colunas << QString::fromLatin1(c);
        valores << m_campos.value(QString::fromLatin1(c) + u'_' + s);
    }
    // The delivery address has no phone among the order's fields, so its caller passes false and
    // the column is left alone.
    if (fone) {
        colunas << QStringLiteral("FONE");
        valores << m_campos.value(QStringLiteral("FONE_") + s);
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO %1 (").arg(QLatin1String(tabela)) + colunas.join(u',')
                                 + QStringLiteral(") VALUES (") + QStringList(colunas.size(), QStringLiteral("?")).join(u',')
                                 + QStringLiteral(") MATCHING (FKCLIENTE)"),
                             valores);
}

// Goes through the refusals first: no items, no supplier, no confirmation, commission not settled.
// Nothing is written by this method before they have passed.
bool PedidoEditorLogica::finalizar()
{
    if (!editavel())
        return false;
    if (itens().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe os Itens do Pedido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_campos.value(QStringLiteral("FK_FORNECEDOR")).toInt() <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o Fornecedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR PEDIDO?")))
        return false;
    // The order is already written (it has items); its header goes in with the new status.
    // No commission to split (box not ticked, or nothing to pay): finished as it is.
    const Currency comissao = total("TOTAL_COMISSAO");
    bool podeFechar = true;
    // The hook is called when the box is "S" and the commission is above zero, for instance 13.75.
    // A missing hook or a false answer stops the finish.
    if (m_campos.value(QStringLiteral("GERA_FINANCEIRO")).toString() == QLatin1String("S") && comissao > Currency())
        podeFechar = abrirFicha && abrirFicha(comissao, codigo(), m_campos.value(QStringLiteral("FK_FORNECEDOR")).toInt(), tipo());
    if (!podeFechar)
        return false;
    // A finish that fails leaves the order as it was, here as in the database.
    const QVariant antes = m_campos.value(QStringLiteral("SITUACAO"));
    // Puts the former status back when the scope is left with feito still false, as happens when
    // the transaction throws. It refers to m_campos directly, so the restored value does not mark
    // the order as modified.
    struct Desfaz {
        QVariantMap& campos;
        QVariant antes;
        bool feito = false;
        ~Desfaz()
        {
            if (!feito)
                campos[QStringLiteral("SITUACAO")] = antes;
        }
    } desfaz {m_campos, antes};
    m_dados.Conexao.emTransacao([this] {
        // Set before gravarCabecalho, which writes what m_campos holds. The addresses follow in
        // the same transaction, so a failure in copying them undoes the new status as well.
        m_campos[QStringLiteral("SITUACAO")] = QStringLiteral("F");
        gravarCabecalho();
        // The editor gives an order no customer code: its addresses then belong to nobody in the
        // register and are not copied.
        if (m_campos.value(QStringLiteral("FKCLIENTE")).toInt() > 0) {
            copiarEndereco("PESSOA_COBRANCA", "COBRANCA", true);
            copiarEndereco("PESSOA_ENTREGA", "ENTREGA", false);
        }
    });
    // Reached when the transaction has returned without an exception; from here the destructor
    // leaves the status "F" alone.
    desfaz.feito = true;
    return true;
}

bool PedidoEditorLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja sair?"));
}

// Asks about saving when there are header edits pending. Items are stored as they are entered, so
// a "no" gives up the pending header edits, not the lines.
void PedidoEditorLogica::fechar()
{
    if (!editavel() || !m_modificado)
        return;
    if (m_dialogos.confirmar(QStringLiteral("Deseja salvar PEDIDO?")))
        postar();
    else
        m_modificado = false;
}

QList<std::pair<int, QString>> PedidoEditorLogica::fornecedores() const
{
    QList<std::pair<int, QString>> r;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE FORN = 'S' ORDER BY RAZAO"));
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return r;
}

QString PedidoEditorLogica::empresa() const
{
    // Uses the company recorded in the order, not the one the user is logged into.
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_campos.value(QStringLiteral("FKEMPRESA"))})
        .toString()
        .trimmed();
}

// --- the list -----------------------------------------------------------------------------

PedidosLogica::PedidosLogica(TDados& dados, Dialogos& dialogos, QString tipo)
    : ListaPesquisa(titulosBase())
    , inicio(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1))
    , fim(QDate::currentDate())
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_tipo(std::move(tipo))
{
    // The default authorisation, which the owner may replace. An empty hook is taken as a refusal
    // by pedidoAutorizado.
    autorizarSupervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos); };
}

QStringList PedidosLogica::titulosBase()
{
    return titulosDasColunas(kColunasPedido);
}

bool PedidosLogica::definirPeriodo(const QString& inicioTexto, const QString& fimTexto)
{
    // The two dates are passed along to be filled from the typed texts; the search is not run
    // here.
    return lerPeriodoDigitado(m_dialogos, inicioTexto, fimTexto, inicio, fim);
}

// Filters single keys for the chosen column. A text such as "1,2,3" still passes one character at
// a time, which is why localiza checks the whole text again.
bool PedidosLogica::aceitaCaractere(QChar c) const
{
    switch (kColunasPedido[m_coluna].filtro) {
    case FiltroPedido::Numero: return c.isDigit();
    case FiltroPedido::Valor: return c.isDigit() || c == u',';
    default: return true;
    }
}

void PedidosLogica::cliqueTitulo(int coluna)
{
    // A column the base class does not accept leaves the text and the list as they are.
    if (!escolherColuna(coluna))
        return;
    m_texto.clear();
    localiza();
}

void PedidosLogica::abrir()
{
    // Rights come first, then the column and the text are reset before the search, so the screen
    // opens without the filter of an earlier use.
    carregarDireitos();
    primeiraColuna();
    m_texto.clear();
    localiza();
}

void PedidosLogica::carregarDireitos()
{
    // The rights are those of the menu item the kind came from.
    m_dados.aMenu = m_tipo == QLatin1String("SAL") ? QStringLiteral("MNPedidodeSal") : QStringLiteral("MNPedidodeSementes");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmPedido"));
    const Direitos d = direitosDaTela(m_dados);
    podeIncluir = d.incluir;
    podeEditar = d.editar;
}

void PedidosLogica::localiza()
{
    // Each "?" added to the text needs its value added to p in the same step, as they are matched
    // by position. Both ends of the period are included.
    QString where = QStringLiteral(" WHERE PM.TIPO = ? AND PM.FKEMPRESA = ? AND PM.DATA >= ? AND PM.DATA <= ?");
    QVariantList p {m_tipo, m_dados.idEmpresa, inicio, fim};
    const ColunaPedido& c = kColunasPedido[m_coluna];
    if (!m_texto.isEmpty()) {
        switch (c.filtro) {
        case FiltroPedido::Numero: {
            // A number too long for the column lists nothing.
            bool ok = false;
            // Unlike the quote list, the number is matched whole: "12" finds order 12, not 120.
            // "3000000000" does not fit an int, so ok is false and the condition 1 = 0 gives an
            // empty list.
            const int n = m_texto.toInt(&ok);
            where += ok ? QStringLiteral(" AND PM.NUMERO = ?") : QStringLiteral(" AND 1 = 0");
            if (ok)
                p << n;
            break;
        }
        case FiltroPedido::Nome:
            where += QStringLiteral(" AND ") + QLatin1String(c.campo) + QStringLiteral(" LIKE ? ESCAPE '\\'");
            // The name has to begin with the typed text. The column is compared as stored, without
            // UPPER.
            p << QString(literalLike(m_texto) + u'%');
            break;
        case FiltroPedido::Valor:
            // A text that is no number (a second comma) lists nothing.
            if (const std::optional<Currency> v = pos::lerNumero(m_texto); v && m_texto.count(u',') <= 1) {
                where += QStringLiteral(" AND PM.TOTAL >= CAST(? AS NUMERIC(18,2))");
                // A lower limit: "100" lists the orders of 100.00 and more.
                p << v->toString(2);
            } else {
                where += QStringLiteral(" AND 1 = 0");
            }
            break;
        case FiltroPedido::Nenhum: break;
        }
    }
    // A tab with a letter filters by it; the first tab has null and takes the four known statuses,
    // so an order with any other status is not listed.
    if (const char* s = kSituacaoDaAbaPedido[static_cast<int>(aba)]) {
        where += QStringLiteral(" AND PM.SITUACAO = ?");
        p << QString::fromLatin1(s);
    } else {
        where += QStringLiteral(" AND PM.SITUACAO IN ('A', 'F', 'C', 'G')");
    }
    // The code after the chosen column decides between equal values and follows the same
    // direction, so the descending list is the exact reverse of the ascending one.
    const QString ordem = QLatin1String(c.campo) + (m_descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT PM.CODIGO, PM.NUMERO, PM.DATA, PM.CLIENTE_NOME, PM.PROPRIEDADE, PM.SITUACAO, "
                                                          "CAST(COALESCE(PM.TOTAL, 0) AS VARCHAR(30)) FROM PEDIDO_MASTER PM")
                                               + where + QStringLiteral(" ORDER BY ") + ordem + QStringLiteral(", PM.CODIGO")
                                               + (m_descendente ? QStringLiteral(" DESC") : QString()),
                                           p);
    QList<LinhaPedido> linhas;
    while (q.next()) {
        LinhaPedido l;
        l.codigo = q.value(0).toInt();
        l.numero = q.value(1).toInt();
        l.data = q.value(2).toDate();
        l.cliente = q.value(3).toString();
        l.propriedade = q.value(4).toString();
        l.situacao = q.value(5).toString().trimmed();
        l.total = dinheiroDe(q.value(6));
        linhas << l;
    }
    // The rows are gathered apart and handed over together, so the list is not touched while they
    // are still being read.
    definirLinhas(linhas);
}

void PedidosLogica::atualizar()
{
    // The code is taken before the search replaces the rows, then used to return to the same
    // order.
    const int codigo = codigoAtual();
    localiza();
    voltarPara(codigo);
}

QString PedidosLogica::situacaoAtual(int codigo) const
{
    // Read again: another terminal may have changed it since the list was read.
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT SITUACAO FROM PEDIDO_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, m_dados.idEmpresa})
        .toString()
        .trimmed();
}

// The common gate of alterar and cancelar. It returns the order's code when the action may go on
// and 0 when it may not: no right, no current row, order cancelled or authorisation refused. The
// caller gives the text for a cancelled order.
int PedidosLogica::pedidoAutorizado(const QString& recusaCancelado)
{
    const LinhaPedido* l = corrente();
    if (!podeEditar || !l)
        return 0;
    const int codigo = l->codigo;
    const QString s = situacaoAtual(codigo);
    if (s == QLatin1String("C")) {
        m_dialogos.mensagem(recusaCancelado, Dialogos::Tipo::Aviso);
        return 0;
    }
    // The answer is kept in the shared TDados, so it is set to true first; otherwise a refusal
    // given for an earlier order would still count for this one.
    m_dados.vAutorizar = true;
    if (s == QLatin1String("F") && !m_dados.eSupervisor)
        m_dados.vAutorizar = autorizarSupervisor && autorizarSupervisor();
    return m_dados.vAutorizar ? codigo : 0;
}

bool PedidosLogica::novo()
{
    if (!podeIncluir)
        return false;
    if (abrirEditor)
        abrirEditor(ModoEditor::Novo, 0);
    // Searched again whatever happened in the editor, since the hook does not report whether an
    // order was saved.
    atualizar();
    return true;
}

bool PedidosLogica::alterar()
{
    const int codigo = pedidoAutorizado(QStringLiteral("Não é possível alterar Pedido Cancelado!"));
    if (!codigo)
        return false;
    if (abrirEditor)
        abrirEditor(ModoEditor::Alterar, codigo);
    atualizar();
    return true;
}

bool PedidosLogica::visualizar()
{
    const LinhaPedido* l = corrente();
    if (!l)
        return false;
    if (abrirEditor)
        abrirEditor(ModoEditor::Visualizar, l->codigo);
    // Viewing needs neither the right to edit nor the supervisor, and the list is not searched
    // again because the order is opened just to be seen.
    return true;
}

bool PedidosLogica::cancelar()
{
    const int codigo = pedidoAutorizado(QStringLiteral("Pedido de Venda já está CANCELADO!"));
    if (!codigo)
        return false;
    // The confirmation comes after the authorisation, so the question is not put to someone who
    // may not cancel.
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR PEDIDO?")))
        return false;
    m_dados.Conexao.emTransacao([&] {
        m_dados.Conexao.executar(QStringLiteral("UPDATE PEDIDO_MASTER SET SITUACAO = 'C' WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                 {codigo, m_dados.idEmpresa});
    });
    m_dialogos.mensagem(QStringLiteral("Pedido Cancelado Com Sucesso!"));
    atualizar();
    return true;
}

// Gathers the datasets of the printed order. TTOTAL carries the total of the whole list, so it
// changes with the filter, while TOTAL is the order's own. Without a current order the code is 0
// and the queries run with it.
estoque::PedidoRelatorio PedidosLogica::relatorio() const
{
    estoque::PedidoRelatorio r;
    r.modelo = m_tipo == QLatin1String("SAL") ? QStringLiteral("RelSal") : QStringLiteral("RelSementes");
    const LinhaPedido* l = corrente();
    const int codigo = l ? l->codigo : 0;
    // The order as the list holds it, with the listed total (TTOTAL); commission, freight and net
    // totals, GERA_FINANCEIRO and the supplier are not offered to the layout.
    QSqlQuery m = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, FKEMPRESA, FKCLIENTE, ENDERECO_COBRANCA, COMPLEMENTO_COBRANCA, BAIRRO_COBRANCA, CIDADE_COBRANCA, "
                       "UF_COBRANCA, CEP_COBRANCA, FONE_COBRANCA, ENDERECO_ENTREGA, COMPLEMENTO_ENTREGA, BAIRRO_ENTREGA, CIDADE_ENTREGA, "
                       "UF_ENTREGA, CEP_ENTREGA, TIPO_FRETE, CONDICOES_PAGAMENTO, OBS, PROPRIEDADE, BANCO, AGENCIA, GERENTE, FONE_BANCO, "
                       "SITUACAO, REPRESENTANTE, DATA, TIPO, PRAZO_ENTREGA, CASE FORMA_ENTREGA WHEN 'C' THEN 'CIB' WHEN 'F' THEN 'FOB' "
                       "ELSE '' END FORMA_ENTREGA, NUMERO, CONDICAO_PAGAMENTO, ")
            + casoFormaPagamento() + QStringLiteral(" FORMA_PAGAMENTO, CLIENTE_NOME, CLIENTE_CNPJ, CLIENTE_IE, "
                                                    "CLIENTE_FONE, CLIENTE_CIDADE, CLIENTE_UF, TOTAL, CAST(? AS NUMERIC(15,2)) TTOTAL FROM PEDIDO_MASTER "
                                                    "WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {totalListado().toString(2), codigo, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBPV"), m));
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT PD.CODIGO, PD.FKPEDIDO, PD.FKPRODUTO, PD.PRODUTO, PD.PRECO, PD.TOTAL, PD.VC, PD.PESO, PD.FRETE, PD.QUANTIDADE, "
                       "PD.CAPACIDADE FROM PEDIDO_DETALHE PD LEFT JOIN PRODUTO PRO ON PRO.CODIGO = PD.FKPRODUTO "
                       "WHERE PD.FKPEDIDO = ? ORDER BY 1"),
        {codigo});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), i));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    // An order without a customer gives NULL here, and since a comparison with NULL matches no
    // row, the two address datasets below come out empty. The order's own addresses are already in
    // frxDBPV.
    const QVariant cliente = m_dados.Conexao.valor(QStringLiteral("SELECT FKCLIENTE FROM PEDIDO_MASTER WHERE CODIGO = ?"), {codigo});
    for (const auto& [conjunto, tabela] : {std::pair {"frxDBEntrega", "PESSOA_ENTREGA"}, std::pair {"frxDBCobranca", "PESSOA_COBRANCA"}}) {
        // One SELECT serves both tables, so they must share these column names. The table name
        // comes from the pair above and is joined in, because a name cannot be bound.
        QSqlQuery e = m_dados.Conexao.executar(
            QStringLiteral("SELECT FKCLIENTE, ENDERECO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, FONE FROM %1 WHERE FKCLIENTE = ?").arg(QLatin1String(tabela)),
            {cliente});
        r.dados.adicionar(relatorio::conjuntoDeConsulta(QString::fromLatin1(conjunto), e));
    }
    return r;
}

bool PedidosLogica::imprimir()
{
    if (!corrente())
        return false;
    if (mostrarRelatorio)
        mostrarRelatorio(relatorio());
    return true;
}

bool PedidosLogica::enviarEmail()
{
    const LinhaPedido* l = corrente();
    if (!l)
        return false;
    // Gives, for instance, "PEDIDO SAL N.37". The number is the order's internal code, not its
    // NUMERO. The last value of the request is left empty, as no address is looked up here.
    const QString assunto = QStringLiteral("PEDIDO ") + m_tipo + QStringLiteral(" N.") + QString::number(l->codigo);
    return enviarDocumento(m_dados, relatorio(), {QStringLiteral("PEDIDO.PDF"), QStringLiteral("PEDIDO"), assunto, assunto, {}}, abrirEmail);
}

} // namespace quorel::vendas
