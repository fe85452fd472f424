/*
 * Works out sales commissions for a period, as one total per salesperson or item by item, from
 * counter sales and NF-e together. The caller sets the period, company, salesperson and tipo;
 * relatorio then runs resumo or detalhe and packs the rows into a report request. The filter
 * helpers append their values in the order the question marks stand in the SQL, so query text and
 * parameter list have to change together. Both ways take base times rate over 100, but resumo
 * rounds a person's total and detalhe each item, so their cents can differ.
 */
#include "sales/comissao.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "report/ui/adaptador.h"
#include "sales/resumo_vendas.h"

#include <QSqlQuery>

namespace quorel::vendas {

Currency valorComissao(Currency base, Currency percentual)
{
    // The product keeps four decimals, so the cents are settled in the division: 150.50 at 2.5
    // gives 376.2500, then 3.7625, and 3.76 in the end.
    return dividir(multiplicar(base, percentual, Arredondamento::ABNT, 4), 100, Arredondamento::ABNT, DecimaisMoeda);
}

ComissaoLogica::ComissaoLogica(TDados& dados)
    : m_dados(dados)
{
    fim = QDate::currentDate();
    // Derived from fim, so it has to come second: on 17 March the period starts as 1 to 17 March.
    inicio = inicioDoMes(fim);
}

void ComissaoLogica::carregarListas()
{
    // There is no condition on ATIVO: someone no longer active can still have commission in the
    // chosen period.
    vendedores = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES ORDER BY NOME"),
                               QStringLiteral("<todos os vendedores>"));
    empresas = listaEmpresas(m_dados.Conexao);
}

QString ComissaoLogica::filtro(QVariantList& p, const QString& colunaEmpresa, const QString& colunaVendedor) const
{
    Condicoes c;
    // The dates come first because the WHERE texts open with "BETWEEN ? AND ?" and the optional
    // conditions are appended after it.
    c.parametros << inicio << fim;
    c.seEscolhido(empresa, QStringLiteral(" AND %1 = ?").arg(colunaEmpresa));
    c.seEscolhido(vendedor, QStringLiteral(" AND %1 = ?").arg(colunaVendedor));
    // Appends instead of replacing, so that two calls in a row fill the parameters of both halves
    // of a UNION.
    p << c.parametros;
    return c.sql;
}

QString ComissaoLogica::filtroVendas(QVariantList& p) const
{
    return filtro(p, QStringLiteral("VM.FKEMPRESA"), QStringLiteral("VM.FK_VENDEDOR"));
}

QString ComissaoLogica::filtroNfe(QVariantList& p) const
{
    return filtro(p, QStringLiteral("NM.ID_EMITENTE"), QStringLiteral("NM.FK_VENDEDOR"));
}

namespace {

// The two kinds of commissioned item: their tables, what makes them count and their base.
const QString kVendasDe = QStringLiteral(
    " FROM VENDAS_MASTER VM JOIN VENDAS_DETALHE VD ON VD.FKVENDA = VM.CODIGO"
    " LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR");
const QString kVendasProduto = QStringLiteral(" LEFT JOIN PRODUTO PR ON PR.CODIGO = VD.ID_PRODUTO");
// BETWEEN includes both ends, so sales issued on the first and the last day of the period count.
const QString kVendasOnde = QStringLiteral(" WHERE VM.SITUACAO = 'F' AND VM.DATA_EMISSAO BETWEEN ? AND ?");
// Without COALESCE a null discount would make the whole difference null, and the item would drop
// out of the base.
const QString kVendasBase = QStringLiteral("(COALESCE(VD.VALOR_ITEM, 0) - COALESCE(VD.VDESCONTO, 0))");
const QString kNfeDe = QStringLiteral(
    " FROM NFE_MASTER NM JOIN NFE_DETALHE ND ON ND.FKNFE = NM.CODIGO"
    " LEFT JOIN VENDEDORES VE ON VE.CODIGO = NM.FK_VENDEDOR");
// Kept apart from kNfeDe because only detalhe shows product descriptions; resumo uses the same
// tables without this join.
const QString kNfeProduto = QStringLiteral(" LEFT JOIN PRODUTO PR ON PR.CODIGO = ND.ID_PRODUTO");
const QString kNfeOnde = QStringLiteral(" WHERE NM.SITUACAO = '2' AND NM.GERA_ES = 'S' AND NM.DATA_EMISSAO BETWEEN ? AND ?");
const QString kNfeBase = QStringLiteral("(COALESCE(ND.TOTAL, 0) - COALESCE(ND.DESCONTO, 0))");

} // namespace

QList<LinhaComissaoResumo> ComissaoLogica::resumo() const
{
    // The sums of base × rate stay exact in the database; the division by 100 and the rounding
    // to cents happen once per salesperson, as for one item in the detail. The counter sales
    // come from their daily summary by salesperson (a day's base times the rate is the sum of
    // its lines' products), the NF-e from their items.
    dobrarResumoVendas(m_dados.Conexao);
    QVariantList p;
    // This call has to come before filtroNfe: the summary half stands first in the UNION, and its
    // values must stand first in p.
    const QString wv = filtro(p, QStringLiteral("R.EMPRESA"), QStringLiteral("R.FK_VENDEDOR"));
    const QString wn = filtroNfe(p);
    // Each half yields at most one row per salesperson and the outer SUM joins them: products of
    // 500 and 250 make 750, a commission of 7.50. The LEFT JOIN keeps sales without a salesperson,
    // with a rate of 0. HAVING drops summary groups whose line counts add up to zero. CMA is read
    // from the register when the query runs, so changing a rate also changes the result for past
    // periods.
    const QString sql = QStringLiteral(
                            "SELECT CODIGO, NOME, CAST(SUM(PRODUTO) AS NUMERIC(18,4)) FROM ("
                            " SELECT VE.CODIGO, VE.NOME, SUM(R.BASE * COALESCE(VE.CMA, 0)) PRODUTO FROM RESUMO_VENDA_DIA R"
                            " LEFT JOIN VENDEDORES VE ON VE.CODIGO = R.FK_VENDEDOR"
                            " WHERE R.SITUACAO = 'F' AND R.DATA BETWEEN ? AND ?%1 GROUP BY VE.CODIGO, VE.NOME HAVING SUM(R.LINHAS) <> 0"
                            " UNION ALL"
                            " SELECT VE.CODIGO, VE.NOME, SUM(%2 * COALESCE(VE.CMA, 0)) PRODUTO %3 %4 GROUP BY VE.CODIGO, VE.NOME"
                            ") GROUP BY CODIGO, NOME ORDER BY NOME")
                            .arg(wv, kNfeBase, kNfeDe + kNfeOnde, wn);
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    QList<LinhaComissaoResumo> r;
    // Three items of 10.10 at 2.5 make 75.75 here, then 0.7575 and 0.76, while detalhe rounds each
    // 0.2525 to 0.25 and adds up to 0.75.
    while (q.next())
        r.append({q.value(0), q.value(1).toString(),
                  dividir(dinheiroDe(q.value(2)), 100, Arredondamento::ABNT, DecimaisMoeda)});
    return r;
}

QList<LinhaComissaoDetalhe> ComissaoLogica::detalhe() const
{
    QVariantList p;
    // Sales before NF-e, as in the UNION below; swapping the two calls would bind each half's
    // company and salesperson values to the other.
    const QString wv = filtroVendas(p);
    const QString wn = filtroNfe(p);
    // The first SELECT names the columns and the second matches them by position, so a column must
    // be added at the same place in both. Sorting by TIPO puts 'NFE' ahead of 'VENDA'.
    const QString sql = QStringLiteral(
                            "SELECT TIPO, NOME, NUMERO, DATA_EMISSAO, CODIGO, DESCRICAO, QTD, PRECO, BASE, CMA FROM ("
                            " SELECT 'VENDA' TIPO, VE.NOME, VM.CODIGO NUMERO, VM.DATA_EMISSAO, VD.ID_PRODUTO CODIGO, PR.DESCRICAO,"
                            " VD.QTD, CAST(VD.PRECO AS NUMERIC(18,3)) PRECO, CAST(%1 AS NUMERIC(18,3)) BASE, COALESCE(VE.CMA, 0) CMA"
                            " %2 %3"
                            " UNION ALL"
                            " SELECT 'NFE', VE.NOME, NM.NUMERO, NM.DATA_EMISSAO, ND.ID_PRODUTO, PR.DESCRICAO,"
                            " ND.QTD, ND.PRECO, %4, COALESCE(VE.CMA, 0)"
                            " %5 %6"
                            ") ORDER BY TIPO, NOME, NUMERO, DATA_EMISSAO")
                            .arg(kVendasBase, kVendasDe + kVendasProduto + kVendasOnde, wv, kNfeBase, kNfeDe + kNfeProduto + kNfeOnde, wn);
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    QList<LinhaComissaoDetalhe> r;
    while (q.next()) {
        LinhaComissaoDetalhe l;
        // The two literals differ in length, and a database may pad the shorter with blanks to the
        // common width.
        l.tipo = q.value(0).toString().trimmed();
        l.nome = q.value(1).toString();
        l.numero = q.value(2).toInt();
        l.dataEmissao = q.value(3).toDate();
        l.codigo = q.value(4).toInt();
        l.descricao = q.value(5).toString();
        l.qtd = dinheiroDe(q.value(6));
        l.preco = dinheiroDe(q.value(7));
        l.total = dinheiroDe(q.value(8));
        l.percComissao = dinheiroDe(q.value(9));
        // Computed here and not in SQL, so every item follows the rounding of valorComissao.
        l.valorComissao = valorComissao(l.total, l.percComissao);
        r.append(l);
    }
    return r;
}

// The names come from the lists that carregarListas fills, so it has to run before the report is
// requested.
QString ComissaoLogica::parametro() const
{
    return QStringLiteral("PERÍODO DE ") + dataBr(inicio) + QStringLiteral(" ATÉ ") + dataBr(fim) + QStringLiteral(" | EMPRESA: ")
        + textoDaOpcao(empresas, empresa) + QStringLiteral(" | VENDEDORES:") + textoDaOpcao(vendedores, vendedor);
}

// An empty result is told to the user and gives nullopt, so no blank report is opened.
std::optional<estoque::PedidoRelatorio> ComissaoLogica::relatorio(Dialogos& dialogos) const
{
    estoque::PedidoRelatorio r;
    if (tipo == Tipo::Resumido) {
        const auto linhas = resumo();
        if (linhas.isEmpty()) {
            dialogos.mensagem(QStringLiteral("Registros não encontrado."));
            return std::nullopt;
        }
        // Values are matched to these field names by position, so the order here and in adicionar
        // must stay the same.
        relatorio::ConjuntoDados c(QStringLiteral("frxDBResumido"), {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("COMISSAO")});
        for (const auto& l : linhas)
            c.adicionar({l.codigo, l.nome, l.comissao.toDouble()});
        r.modelo = QStringLiteral("RelComissaoResumido.fr3");
        r.dados.adicionar(std::move(c));
    } else {
        const auto linhas = detalhe();
        if (linhas.isEmpty()) {
            dialogos.mensagem(QStringLiteral("Registros não encontrado."));
            return std::nullopt;
        }
        // Eleven names for the eleven values added per row below; the base of the commission
        // travels as TOTAL.
        relatorio::ConjuntoDados c(QStringLiteral("frxDBDetalhado"),
                                   {QStringLiteral("TIPO"), QStringLiteral("NOME"), QStringLiteral("NUMERO"), QStringLiteral("DATA_EMISSAO"),
                                    QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTD"), QStringLiteral("PRECO"),
                                    QStringLiteral("TOTAL"), QStringLiteral("PERC_COMISSAO"), QStringLiteral("VALOR_COMISSAO")});
        for (const auto& l : linhas)
            c.adicionar({l.tipo, l.nome, l.numero, l.dataEmissao, l.codigo, l.descricao, l.qtd.toDouble(), l.preco.toDouble(),
                         l.total.toDouble(), l.percComissao.toDouble(), l.valorComissao.toDouble()});
        r.modelo = QStringLiteral("RelComissaoDetalhado.fr3");
        r.dados.adicionar(std::move(c));
    }
    // Both kinds of report also get the company's dataset and the text describing the filters.
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametro());
    return r;
}

} // namespace quorel::vendas
