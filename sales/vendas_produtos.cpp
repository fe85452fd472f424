/*
 * Builds the products-sold reports from one shared join and filter. The screen picks the column
 * set, filtro turns the chosen codes and period into conditions plus positional parameters, and
 * the rows leave as a dataset under the name the template reads. The public fields are the state
 * between calls: carregarListas fills the look-ups and puts the choices back to 0, the caller then
 * sets codes, kind and period, and relatorio reads them at the moment it is called. Resumo and
 * detalhe hand their query result over directly, while margem computes its money columns row by
 * row.
 */
#include "sales/vendas_produtos.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::vendas {

namespace {

// The sale line leads. VENDAS_MASTER is an inner join because company, situation and date are
// tested on it; the others are left joins, so a line lacking a product group, salesperson or
// customer still comes out, with nulls in those columns. The column lists and conditions below use
// these aliases by name.
const QString kJuncoes = QStringLiteral(
    " FROM VENDAS_DETALHE VD"
    " LEFT JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO"
    " LEFT JOIN GRUPO GR ON GR.CODIGO = PRO.GRUPO"
    " JOIN VENDAS_MASTER VM ON VM.CODIGO = VD.FKVENDA"
    " LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR"
    " LEFT JOIN PESSOA PE ON PE.CODIGO = VM.ID_CLIENTE");
// The three markers take company, first day and last day in that order, which is how filtro starts
// its parameter list. Further conditions are appended behind this text, so their parameters must
// follow those three.
const QString kOnde = QStringLiteral(" WHERE VM.FKEMPRESA = ? AND VM.SITUACAO <> 'C' AND VM.DATA_EMISSAO BETWEEN ? AND ?");

// The columns and order of each screen's summary (grouped by its columns) and detail.
struct ConsultaVisao {
    // Every column in a summary's order must also be among its grouped columns, or the database
    // rejects the query. The detail has no grouping and may order by columns it does not show.
    QString resumo, ordemResumo, detalhe, ordemDetalhe;
};

const ConsultaVisao& consultaDa(VendasProdutosLogica::Visao v)
{
    // These two lists serve both the customer and the salesperson screens; the latter puts VE.NOME
    // in front. A column added here reaches both.
    static const QString pessoaResumo = QStringLiteral("VM.ID_CLIENTE IDPESSOA, PE.RAZAO, PRO.CODIGO, PRO.DESCRICAO, GR.DESCRICAO GRUPO");
    static const QString pessoaDetalhe = QStringLiteral("VM.ID_CLIENTE IDPESSOA, VM.DATA_EMISSAO DATA, PE.RAZAO, GR.DESCRICAO GRUPO, PRO.REFERENCIA,"
                                                        " VD.FKVENDA NUMERO, PRO.CODIGO, PRO.DESCRICAO, COALESCE(VD.QTD, 0) QTD, VD.TOTAL");
    // Entries stand in the order of the Visao values, which index the table. Each detail order
    // ends in VD.CODIGO, so two lines of the same product on the same day keep a fixed sequence.
    static const ConsultaVisao c[] = {
        {QStringLiteral("PRO.CODIGO, PRO.REFERENCIA, PRO.DESCRICAO, PRO.GRUPO, GR.DESCRICAO DESC_GRUPO"), QStringLiteral("PRO.DESCRICAO, PRO.CODIGO"),
         QStringLiteral("VM.DATA_EMISSAO DATA, VD.FKVENDA NUMERO, PRO.CODIGO, PRO.REFERENCIA, PRO.DESCRICAO, COALESCE(VD.QTD, 0) QTD, VD.TOTAL"),
         QStringLiteral("VM.DATA_EMISSAO, VD.ID_PRODUTO, VD.CODIGO")},
        {pessoaResumo, QStringLiteral("PRO.DESCRICAO, PE.RAZAO"), pessoaDetalhe, QStringLiteral("PE.RAZAO, VM.DATA_EMISSAO, VD.ID_PRODUTO, VD.CODIGO")},
        {QStringLiteral("VE.NOME, ") + pessoaResumo, QStringLiteral("VE.NOME, PRO.CODIGO, PE.RAZAO"), QStringLiteral("VE.NOME, ") + pessoaDetalhe,
         QStringLiteral("VE.NOME, VM.DATA_EMISSAO, VD.ID_PRODUTO, VD.CODIGO")},
    };
    return c[int(v)];
}

// "A.X ALIAS, B.Y" -> "A.X, B.Y": the columns a summary groups by.
QString semApelidos(const QString& colunas)
{
    // Splits at each comma and keeps what stands before the first blank: "GR.DESCRICAO GRUPO"
    // gives "GR.DESCRICAO". Summary columns must therefore be bare ones; an expression such as
    // COALESCE(X, 0) would be cut in two.
    QStringList r;
    for (const QString& c : colunas.split(QLatin1Char(',')))
        r << c.trimmed().section(QLatin1Char(' '), 0, 0);
    return r.join(QStringLiteral(", "));
}

} // namespace

VendasProdutosLogica::VendasProdutosLogica(TDados& dados, Visao visao)
    : m_dados(dados)
    , m_visao(visao)
{
    // These dates are only a proposal: while informarPeriodo is false, filtro ignores them.
    fim = QDate::currentDate();
    inicio = inicioDoMes(fim);
}

QString VendasProdutosLogica::titulo() const
{
    switch (m_visao) {
    case Visao::Geral:
        return QStringLiteral("Histórico de Vendas de Produtos - Data");
    case Visao::Cliente:
        return QStringLiteral("Histórico de Vendas de Produtos p/ Clientes");
    case Visao::Vendedor:
        break;
    }
    return QStringLiteral("Histórico de Vendas de Produtos p/ Vendedor");
}

QStringList VendasProdutosLogica::tipos() const
{
    // The position of each text here is its Tipo value, and definirTipo casts the index straight
    // to the enum, so the order must match.
    if (m_visao == Visao::Geral)
        return {QStringLiteral("Histórico de Vendas de Produtos - Resumido"), QStringLiteral("Histórico de Vendas de Produtos - Detalhado"),
                QStringLiteral("Margem de Contribuição")};
    return {QStringLiteral("Resumido"), QStringLiteral("Detalhado")};
}

void VendasProdutosLogica::definirTipo(const QString& texto)
{
    const int i = tipos().indexOf(texto);
    // A text not in the list gives index -1 and falls back to the summary; index 2 is the margin,
    // which only this screen can reach by text.
    if (m_visao == Visao::Geral)
        tipo = i < 0 ? Tipo::Resumido : Tipo(i);
    else
        tipo = texto == QLatin1String("Resumido") ? Tipo::Resumido : Tipo::Detalhado;
}

void VendasProdutosLogica::carregarListas()
{
    auto& c = m_dados.Conexao;
    produtos = listaComTodos(c, QStringLiteral("SELECT CODIGO, TRIM(DESCRICAO) D FROM PRODUTO ORDER BY 2"),
                             QStringLiteral("  <todos os produtos>"));
    const QString todasRef = m_visao == Visao::Geral ? QStringLiteral(" Todos") : QStringLiteral("  <Todos>");
    // Products with a null reference are missing from this look-up, though they remain in the
    // product and code ones.
    referencias = listaComTodos(c, QStringLiteral("SELECT CODIGO, REFERENCIA FROM PRODUTO WHERE REFERENCIA IS NOT NULL ORDER BY REFERENCIA"), todasRef);
    // The code is sorted as text, so "10" comes before "9".
    codigos = listaComTodos(c, QStringLiteral("SELECT CODIGO, CAST(CODIGO AS VARCHAR(12)) FROM PRODUTO ORDER BY 2"), QStringLiteral("0"));
    grupos = listaComTodos(c, QStringLiteral("SELECT CODIGO, TRIM(DESCRICAO) FROM GRUPO ORDER BY 2"), QStringLiteral("  <Todos os Grupos>"));
    clientes = listaComTodos(c, QStringLiteral("SELECT CODIGO, TRIM(RAZAO) FROM PESSOA ORDER BY 2"), QStringLiteral("  <Todos os Clientes>"));
    vendedores = listaComTodos(c, QStringLiteral("SELECT CODIGO, TRIM(NOME) FROM VENDEDORES ORDER BY 2"),
                               m_visao == Visao::Vendedor ? QStringLiteral("   <Todos os Vendedores>") : QStringLiteral("  <Todos os Vendedores>"));
    // A reload drops the earlier choices, so no filter stays on a code picked from the old lists.
    // Kind and period are kept.
    produto = grupo = excetoGrupo = cliente = vendedor = 0;
}

QString VendasProdutosLogica::filtro(QVariantList& p) const
{
    // Without a period the markers still need values, so the range is opened to the widest dates
    // instead of changing the SQL. These three must go in before the optional parameters.
    p << m_dados.idEmpresa << (informarPeriodo ? inicio : QDate(1000, 1, 1)) << (informarPeriodo ? fim : QDate(9999, 12, 31));
    Condicoes c;
    c.seEscolhido(produto, QStringLiteral(" AND VD.ID_PRODUTO = ?"));
    c.seEscolhido(cliente, QStringLiteral(" AND VM.ID_CLIENTE = ?"));
    c.seEscolhido(grupo, QStringLiteral(" AND PRO.GRUPO = ?"));
    // The customer screen ignores a salesperson code even when the field is set.
    if (m_visao != Visao::Cliente)
        c.seEscolhido(vendedor, QStringLiteral(" AND VM.FK_VENDEDOR = ?"));
    // Excluding a group keeps the products that have none.
    if (m_visao == Visao::Geral)
        c.seEscolhido(excetoGrupo, QStringLiteral(" AND (PRO.GRUPO IS NULL OR PRO.GRUPO <> ?)"));
    // The conditions and their parameters grow together in c, so appending its list here keeps
    // markers and values in step.
    p << c.parametros;
    return c.sql;
}

// Grouping by the selected columns gives one row per product, per product and customer, or per
// those and the salesperson. Two lines of one product with quantities 2 and 3 come out as a single
// row of 5; null quantities and totals count as zero.
relatorio::ConjuntoDados VendasProdutosLogica::resumo() const
{
    QVariantList p;
    const QString w = filtro(p);
    const auto& c = consultaDa(m_visao);
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT %1, SUM(COALESCE(VD.QTD, 0)) QTD, SUM(COALESCE(VD.TOTAL, 0)) TOTAL")
                                                   .arg(c.resumo)
                                               + kJuncoes + kOnde + w
                                               + QStringLiteral(" GROUP BY %1 ORDER BY %2").arg(semApelidos(c.resumo), c.ordemResumo),
                                           p);
    return relatorio::conjuntoDeConsulta(QStringLiteral("frxDBHistoricoR"), q);
}

// Takes the same filter as resumo but does not group, so each sale line is a row of its own. A
// null quantity becomes 0, while the line total passes as stored.
relatorio::ConjuntoDados VendasProdutosLogica::detalhe() const
{
    QVariantList p;
    const QString w = filtro(p);
    const auto& c = consultaDa(m_visao);
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ") + c.detalhe + kJuncoes + kOnde + w + QStringLiteral(" ORDER BY ") + c.ordemDetalhe, p);
    return relatorio::conjuntoDeConsulta(QStringLiteral("frxDBHistorico"), q);
}

// Returns are summed per sale line before the join; joined directly, a line with two returns would
// appear twice and its sale be counted double. A line of 3 with two returns of 1 thus nets 1. The
// subquery holds no markers, so the parameters from filtro still line up.
relatorio::ConjuntoDados VendasProdutosLogica::margem() const
{
    QVariantList p;
    const QString w = filtro(p);
    // Each sale line once, less every return line given back from it.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT PRO.CODIGO, PRO.REFERENCIA, PRO.DESCRICAO, PRO.GRUPO, GR.DESCRICAO, PRO.PR_CUSTO, PRO.PR_VENDA,"
                       " AVG(VD.PRECO), SUM(COALESCE(VD.QTD, 0) - COALESCE(DV.QTD, 0)), SUM(COALESCE(VD.TOTAL, 0) - COALESCE(DV.TOTAL, 0))"
                       "%1"
                       " LEFT JOIN (SELECT FK_DEVOLUCAO_ITEM, SUM(COALESCE(QTD, 0)) QTD, SUM(COALESCE(TOTAL, 0)) TOTAL FROM DEVOLUCAO_DETALHE"
                       "            GROUP BY FK_DEVOLUCAO_ITEM) DV ON DV.FK_DEVOLUCAO_ITEM = VD.CODIGO"
                       "%2%3"
                       " GROUP BY PRO.CODIGO, PRO.REFERENCIA, PRO.DESCRICAO, PRO.GRUPO, GR.DESCRICAO, PRO.PR_CUSTO, PRO.PR_VENDA"
                       " ORDER BY PRO.DESCRICAO, PRO.CODIGO")
            .arg(kJuncoes, kOnde, w),
        p);
    // Names pair by position with the values passed to adicionar below, so a column must be
    // inserted at the same place in both.
    relatorio::ConjuntoDados c(QStringLiteral("frxDBMargemContribuicao"),
                               {QStringLiteral("CODIGO"), QStringLiteral("REFERENCIA"), QStringLiteral("DESCRICAO"), QStringLiteral("COD_GRUPO"),
                                QStringLiteral("GRUPO"), QStringLiteral("PR_CUSTO"), QStringLiteral("PR_VENDA"), QStringLiteral("PR_VENDA_MEDIO"),
                                QStringLiteral("QTD"), QStringLiteral("TOTAL"), QStringLiteral("FAT_TOTAL"), QStringLiteral("CUT_TOTAL"),
                                QStringLiteral("MCT"), QStringLiteral("MC_PERC")});
    while (q.next()) {
        const Currency custo = dinheiroDe(q.value(5)), venda = dinheiroDe(q.value(6));
        const Quantidade qtd = dinheiroDe(q.value(8));
        // Turnover and cost use the product's PR_VENDA and PR_CUSTO on the net quantity, not the
        // prices charged; those appear in TOTAL and the average price. With cost 5, price 10 and
        // net quantity 3: turnover 30, cost 15, margin 15, and 15 * 100 / 30 = 50 %.
        const Currency fat = multiplicar(qtd, venda, Arredondamento::ABNT, DecimaisMoeda);
        const Currency cut = multiplicar(qtd, custo, Arredondamento::ABNT, DecimaisMoeda);
        const Currency mct = fat - cut;
        // A product whose sales were all given back has no turnover to divide by: 0 %.
        const QVariant perc = fat == Currency() ? QVariant(0.0)
                                                : QVariant(dividir(mct * 100, fat, Arredondamento::ABNT,
                                                                   DecimaisMoeda)
                                                               .toDouble());
        c.adicionar({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), custo.toDouble(), venda.toDouble(),
                     RoundABNT(dinheiroDe(q.value(7)), DecimaisMoeda).toDouble(), qtd.toDouble(), dinheiroDe(q.value(9)).toDouble(),
                     fat.toDouble(), cut.toDouble(), mct.toDouble(), perc});
    }
    return c;
}

QString VendasProdutosLogica::parametro() const
{
    // The names come from the look-ups, so carregarListas must have run before a choice is
    // described.
    QString p;
    if (cliente != 0)
        p += QStringLiteral("CLIENTE:") + textoDaOpcao(clientes, cliente);
    if (vendedor != 0 && m_visao == Visao::Geral)
        p += QStringLiteral(" VENDEDOR:") + textoDaOpcao(vendedores, vendedor);
    if (grupo != 0 && m_visao != Visao::Vendedor)
        p += QStringLiteral(" GRUPO:") + textoDaOpcao(grupos, grupo);
    if (excetoGrupo != 0 && m_visao == Visao::Geral)
        p += QStringLiteral(" EXCETO GRUPO:") + textoDaOpcao(grupos, excetoGrupo);
    if (informarPeriodo)
        p += QStringLiteral(" PERÍODO DE:") + dataBr(inicio) + QStringLiteral(" ATÉ ") + dataBr(fim);
    return p.isEmpty() ? QStringLiteral("<Todos>") : p;
}

estoque::PedidoRelatorio VendasProdutosLogica::relatorio() const
{
    static const QString modelos[3][3] = {
        {QStringLiteral("RelProdutoVendaR.fr3"), QStringLiteral("RelHistoricoVendaProduto.fr3"),
         QStringLiteral("RelProdutoVenda_MargemContribucao.fr3")},
        {QStringLiteral("RelHistoricoVendaProdutoClienteR.fr3"), QStringLiteral("RelHistoricoVendaProdutoCliente.fr3"), {}},
        {QStringLiteral("RelHistoricoVendaProdutoVddR.fr3"), QStringLiteral("RelHistoricoVendaProdutoVdd.fr3"), {}},
    };
    // Margem exists only on the general screen. Elsewhere it is turned into the detail, which
    // keeps the index off the empty third template of those rows.
    const Tipo t = m_visao == Visao::Geral ? tipo : (tipo == Tipo::Resumido ? Tipo::Resumido : Tipo::Detalhado);
    return pedidoRelatorio(m_dados, modelos[int(m_visao)][int(t)], t == Tipo::Resumido ? resumo() : t == Tipo::Detalhado ? detalhe()
                                                                                                                         : margem(),
                           parametro());
}

} // namespace quorel::vendas
