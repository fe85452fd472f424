/*
 * Turns a chosen period into the figures of the dashboard: four cards, a product ranking and the
 * bars by payment method. definirPeriodo computes the period and its comparison period into datas
 * and calls carregar, which folds the pending sales and then fills the public result members from
 * datas. The query methods take their dates as arguments and keep no state, while the sales
 * figures among them depend on that fold having run first.
 */
#include "sales/dashboard.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "sales/resumo_vendas.h"

#include <QSqlQuery>

namespace quorel::vendas {

QStringList itensPeriodo()
{
    return {QStringLiteral("Hoje"), QStringLiteral("Ontem"), QStringLiteral("Nessa Semana"), QStringLiteral("Nesse Mês"),
            QStringLiteral("Nesse Semestre"), QStringLiteral("Nesse Ano")};
}

Periodo calcularPeriodo(TPeriodo p, const QDate& hoje)
{
    Periodo r;
    switch (p) {
    case TPeriodo::pHoje:
        r = {hoje, hoje, hoje.addDays(-1), hoje.addDays(-1), QStringLiteral("Ontem")};
        break;
    case TPeriodo::pOntem:
        r = {hoje.addDays(-1), hoje.addDays(-1), hoje.addDays(-2), hoje.addDays(-2), QStringLiteral("Anteontem")};
        break;
    case TPeriodo::pSemana: {
        // dayOfWeek counts from Monday as 1 to Sunday as 7, so a Wednesday (3) goes back 2 days
        // and a Sunday goes back 6.
        const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek());
        r = {segunda, segunda.addDays(6), segunda.addDays(-7), segunda.addDays(-1), QStringLiteral("Semana passada")};
        break;
    }
    case TPeriodo::pMes: {
        const QDate i(hoje.year(), hoje.month(), 1);
        // The last day is found as the first of the next month minus one day, which copes with
        // every month length: 10 March 2024 gives 1 to 31 March against 1 to 29 February. The
        // period runs to the end of the month, not to today.
        const QDate a = i.addMonths(-1);
        r = {i, i.addMonths(1).addDays(-1), a, i.addDays(-1), QStringLiteral("Mês passado")};
        break;
    }
    case TPeriodo::pSemestre: {
        // A day in August gives 1 July to 31 December, compared with 1 January to 30 June; a day
        // in March reaches back to July of the year before.
        const QDate i(hoje.year(), hoje.month() <= 6 ? 1 : 7, 1);
        const QDate a = i.addMonths(-6);
        r = {i, i.addMonths(6).addDays(-1), a, i.addDays(-1), QStringLiteral("Semestre passado")};
        break;
    }
    case TPeriodo::pAno:
        r = {QDate(hoje.year(), 1, 1), QDate(hoje.year(), 12, 31), QDate(hoje.year() - 1, 1, 1), QDate(hoje.year() - 1, 12, 31),
             QStringLiteral("Ano passado")};
        break;
    }
    return r;
}

Cartao montarCartao(Currency atual, Currency anterior, const QString& passado)
{
    Currency variacao;
    // 112.50 against 100.00 gives 12.50, and 75.00 against 100.00 gives -25.00. The test also
    // prevents a division by zero, so 500.00 after a period without movement shows as +0.00 in
    // green.
    if (anterior > Currency())
        variacao = dividir((atual - anterior) * 100, anterior, Arredondamento::ABNT, DecimaisMoeda);
    const bool alta = variacao >= Currency();
    Cartao c;
    c.total = formatoBr(atual);
    // The sign is written apart and the amount formatted as a magnitude, so that -25.00 does not
    // get two minus signs.
    c.percentual = QStringLiteral("(") + (alta ? QLatin1Char('+') : QLatin1Char('-')) + formatoBr(alta ? variacao : Currency() - variacao)
        + QStringLiteral("%)");
    c.anterior = passado + QStringLiteral(" R$ ") + formatoBr(anterior);
    c.legenda = QStringLiteral("Em relação ao período anterior");
    c.cor = alta ? kCorAlta : kCorQueda;
    return c;
}

DashboardLogica::DashboardLogica(TDados& dados)
    : m_dados(dados)
{
}

namespace {

Currency somaDashboard(TDados& d, const QString& sql, const QVariantList& p)
{
    return dinheiroDe(d.Conexao.valor(sql, p));
}

const QColor kCorBarra1 {79, 200, 217};
const QColor kCorBarra2 {224, 221, 219};

} // namespace

Currency DashboardLogica::totalVendas(const QDate& i, const QDate& f) const
{
    // Reads the day summary, not the sales themselves: a sale still waiting to be folded is
    // missing here until dobrarResumoVendas runs.
    return somaDashboard(m_dados,
                         QStringLiteral("SELECT SUM(TOTAL) FROM RESUMO_VENDA_DIA WHERE SITUACAO = 'F' AND EMPRESA = ? "
                                        "AND DATA BETWEEN ? AND ?"),
                         {m_dados.idEmpresa, i, f});
}

Currency DashboardLogica::totalRecebimentos(const QDate& i, const QDate& f) const
{
    return somaDashboard(m_dados, QStringLiteral("SELECT SUM(VALOR_RECEBIDO) FROM CRRECEBIMENTO WHERE FKKEMPRESA = ? AND DATA BETWEEN ? AND ?"),
                         {m_dados.idEmpresa, i, f});
}

Currency DashboardLogica::totalPagamentos(const QDate& i, const QDate& f) const
{
    return somaDashboard(m_dados, QStringLiteral("SELECT SUM(VALOR_RECEBIDO) FROM CPPAGAMENTO WHERE FKKEMPRESA = ? AND DATA BETWEEN ? AND ?"),
                         {m_dados.idEmpresa, i, f});
}

Currency DashboardLogica::saldoCaixaGeral(const QDate& ate) const
{
    // There is no lower date because a balance accumulates from the first entry. Each side has its
    // own COALESCE, as a null on one side would make the difference null and SUM would skip the
    // whole entry.
    return somaDashboard(m_dados,
                         QStringLiteral("SELECT SUM(COALESCE(C.ENTRADA, 0) - COALESCE(C.SAIDA, 0)) FROM CAIXA C "
                                        "JOIN CONTAS CT ON CT.CODIGO = C.FKCONTA WHERE CT.TIPO = 'X' AND C.EMPRESA = ? AND C.EMISSAO <= ?"),
                         {m_dados.idEmpresa, ate});
}

QList<ProdutoTop> DashboardLogica::top10(const QDate& i, const QDate& f) const
{
    // Grouped by product, ranked, and only the ten kept are named: sorting every product's group
    // with its description cost several times the grouping itself. A product no longer in the
    // register stays out of the ranking, as an inner join would leave it.
    const FonteVendas v = vendasPorProduto(i, f, QStringLiteral("= 'F'"), m_dados.idEmpresa);
    // The EXISTS test is applied before FIRST 10 cuts, so a missing product does not use up one of
    // the ten places. The ranking is by quantity, with the product key for ties, and the outer
    // query sorts again because a join does not promise to keep the inner order. The null for a
    // zero NP avoids dividing by zero in the average price.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT G.ID_PRODUTO, PRD.DESCRICAO, G.Q, G.P, G.T FROM (SELECT FIRST 10 X.ID_PRODUTO, X.Q, X.P, X.T FROM ("
                       " SELECT ID_PRODUTO, IIF(SUM(NQ) = 0, NULL, SUM(Q)) Q, CAST(IIF(SUM(NP) = 0, NULL, SUM(P) / SUM(NP)) AS NUMERIC(18,2)) P,"
                       " IIF(SUM(NT) = 0, NULL, SUM(T)) T FROM (%1) GROUP BY ID_PRODUTO HAVING SUM(L) <> 0) X"
                       " WHERE EXISTS (SELECT 1 FROM PRODUTO E WHERE E.CODIGO = X.ID_PRODUTO) ORDER BY 2 DESC, 1) G"
                       " JOIN PRODUTO PRD ON PRD.CODIGO = G.ID_PRODUTO ORDER BY 3 DESC, 1")
            .arg(v.sql),
        v.parametros);
    QList<ProdutoTop> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), dinheiroDe(q.value(2)), dinheiroDe(q.value(3)), dinheiroDe(q.value(4))});
    return r;
}

QList<BarraForma> DashboardLogica::formasPagamento(const QDate& i, const QDate& f) const
{
    // Grouping is by description, so two methods with the same text share one bar, and methods
    // missing from the register fall together under an empty one.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FPG.DESCRICAO, SUM(R.VALOR) FROM RESUMO_VENDA_FORMA R"
                       " LEFT JOIN FORMA_PAGAMENTO FPG ON FPG.CODIGO = R.ID_FORMA"
                       " WHERE R.DATA BETWEEN ? AND ? AND R.EMPRESA = ? GROUP BY 1 HAVING SUM(R.LINHAS) <> 0 ORDER BY 1"),
        {i, f, m_dados.idEmpresa});
    QList<BarraForma> r;
    // r.size() is the count before the new bar goes in, so bars 0, 2 and 4 take the first colour.
    while (q.next())
        r.append({q.value(0).toString(), dinheiroDe(q.value(1)), r.size() % 2 == 0 ? kCorBarra1 : kCorBarra2});
    return r;
}

void DashboardLogica::definirPeriodo(TPeriodo p, const QDate& hoje)
{
    periodo = p;
    // Must be set before carregar, which takes its dates from datas.
    datas = calcularPeriodo(p, hoje);
    carregar();
}

QString DashboardLogica::textoPeriodo() const
{
    return datas.dataI.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + datas.dataF.toString(QStringLiteral("dd/MM/yyyy"));
}

QString DashboardLogica::textoComparacao() const
{
    return datas.dataI_A.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
        + datas.dataF_A.toString(QStringLiteral("dd/MM/yyyy"));
}

void DashboardLogica::carregar()
{
    // The sales figures come from the sale summaries: what is pending there is folded first.
    dobrarResumoVendas(m_dados.Conexao);
    const Periodo& d = datas;
    vendas = montarCartao(totalVendas(d.dataI, d.dataF), totalVendas(d.dataI_A, d.dataF_A), d.passado);
    recebimentos = montarCartao(totalRecebimentos(d.dataI, d.dataF), totalRecebimentos(d.dataI_A, d.dataF_A), d.passado);
    pagamentos = montarCartao(totalPagamentos(d.dataI, d.dataF), totalPagamentos(d.dataI_A, d.dataF_A), d.passado);
    // Unlike the other cards this compares two balances, at the last day of each period, and not
    // two sums of movement.
    caixa = montarCartao(saldoCaixaGeral(d.dataF), saldoCaixaGeral(d.dataF_A), d.passado);
    carregarTop10();
    carregarGrafico();
}

void DashboardLogica::carregarTop10()
{
    // Does not fold pending sales itself; called apart from carregar, it works from the summaries
    // as the last fold left them.
    top = top10(datas.dataI, datas.dataF);
}

void DashboardLogica::carregarGrafico()
{
    grafico = formasPagamento(datas.dataI, datas.dataF);
}

} // namespace quorel::vendas
