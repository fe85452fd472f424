// The sale summaries the reports read: a period cut into whole months and loose days; the ABC
// curve, the commission summary and the dashboard's sales figures equal what the sale lines
// themselves give (the statements below are the reports' definitions over the lines), after
// every kind of write to a sale and whether the changes are folded or not; and terminals selling
// the same product on the same day, while another folds, never fail and never lose a line.
#include "sales/comissao.h"
#include "sales/curva_abc.h"
#include "sales/dashboard.h"
#include "sales/resumo_vendas.h"
#include "sales/tests/ambiente_relatorios.h"
#include "base/dinheiro.h"
#include "testsupport/terminais.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::teste {
namespace {

using namespace vendas;

// A period is cut into the largest whole pieces: complete years first, then complete months
// outside them, then the days left at either end. For 2025-11-15 to 2028-02-10 that gives the
// years 2026 and 2027, the months December 2025 and January 2028, and the days 15 to 30 November
// and 1 to 10 February.
TEST(RecortePeriodo, AnosMesesEDiasAvulsos)
{
    // Years and months are written by their first day, so 2026-01-01..2027-01-01 under years means
    // both of those years in full, while under days both ends are the actual dates. An empty part
    // leaves only its bar.
    struct Caso {
        QDate inicio, fim;
        QString esperado; // "anos | meses | dias"
    };
    const auto d = [](int a, int m, int dia) { return QDate(a, m, dia); };
    // The cases sit on the edges: a period one day short of a month's end falls back to loose
    // days, February to December gives eleven months and no year, and an end before the start
    // gives three empty parts.
    const Caso casos[] = {
        {d(2026, 3, 1), d(2026, 3, 31), "| 2026-03-01..2026-03-01 |"},
        {d(2026, 1, 1), d(2026, 12, 31), "2026-01-01..2026-01-01 | |"},
        {d(2026, 3, 10), d(2026, 3, 20), "| | 2026-03-10..2026-03-20"},
        {d(2026, 3, 10), d(2026, 5, 20), "| 2026-04-01..2026-04-01 | 2026-03-10..2026-03-31 2026-05-01..2026-05-20"},
        {d(2026, 2, 1), d(2026, 3, 30), "| 2026-02-01..2026-02-01 | 2026-03-01..2026-03-30"},
        {d(2024, 2, 1), d(2024, 2, 29), "| 2024-02-01..2024-02-01 |"}, // leap February ends on the 29th
        {d(2026, 3, 31), d(2026, 4, 1), "| | 2026-03-31..2026-04-01"},
        {d(2025, 11, 15), d(2028, 2, 10),
         "2026-01-01..2027-01-01 | 2025-12-01..2025-12-01 2028-01-01..2028-01-01 | 2025-11-15..2025-11-30 2028-02-01..2028-02-10"},
        {d(2025, 12, 1), d(2027, 1, 31), "2026-01-01..2026-01-01 | 2025-12-01..2025-12-01 2027-01-01..2027-01-01 |"},
        {d(2025, 2, 1), d(2025, 12, 31), "| 2025-02-01..2025-12-01 |"},
        {d(1000, 1, 1), d(9999, 12, 31), "1000-01-01..9999-01-01 | |"},
        {d(2026, 3, 5), d(2026, 3, 4), "| |"},
    };
    // Joins the ranges of one part with spaces, in the order the function returned them, so a
    // wrong order fails as well as a wrong date.
    const auto faixas = [](const QList<QPair<QDate, QDate>>& l) {
        QStringList r;
        for (const auto& [a, b] : l)
            r << a.toString(Qt::ISODate) + QStringLiteral("..") + b.toString(Qt::ISODate);
        return r.join(u' ');
    };
    for (const auto& c : casos) {
        const RecortePeriodo r = recortarPeriodo(c.inicio, c.fim);
        // simplified() trims the ends and collapses the doubled spaces an empty part leaves, which
        // is why an empty period reads "| |" in the table of cases.
        const QString s = QString(faixas(r.anos) + QStringLiteral(" | ") + faixas(r.meses) + QStringLiteral(" | ") + faixas(r.dias)).simplified();
        EXPECT_EQ(s, c.esperado) << c.inicio.toString(Qt::ISODate).toStdString() << " " << c.fim.toString(Qt::ISODate).toStdString();
    }
}

// The random writers fill and change the sales tables with plain statements, and conferir then
// compares the reports with queries over the same tables. The summary tables are never written
// directly here: their rows come from the writes to the sales and from dobrarResumoVendas.
class ResumoVendas : public AmbienteRelatorios {
protected:
    // The fixed seed repeats the same sequence of draws on each run, so a failure can be
    // reproduced. Adding or reordering a draw changes all the data that follows it.
    QRandomGenerator aleatorio {73};
    int proximaVenda = 1000, proximaLinha = 10000, proximoPagamento = 10000;

    // Picks by position, so a repeated value is proportionally more likely: with {1, 1, 2},
    // company 1 comes up two times in three. The list must not be empty.
    QVariant sorteio(const QVariantList& l) { return l[aleatorio.bounded(int(l.size()))]; }
    // The limit is excluded and counted in cents: 300 draws 0 to 299 cents, each worth 100 raw
    // units.
    QString dinheiro(int centavosMax) { return Currency::fromRaw(qint64(aleatorio.bounded(centavosMax)) * 100).toString(); }

    // A sale with a few lines and payments, in any situation (one still being rung up, 'X',
    // included), between late January and early April; now and then a column left null, a
    // salesperson or product that is not registered.
    void vendaSorteada()
    {
        const int v = ++proximaVenda;
        // Adds 0 to 67 days, giving 28 January to 5 April 2026. Some sales therefore fall just
        // outside the period from 30 January to 2 April that conferir reads.
        const QDate data = QDate(2026, 1, 28).addDays(aleatorio.bounded(68));
        // Null is passed as a typed empty QVariant. A null situation matters to the queries, since
        // SQL's NOT IN and = are not true for it, and one total in ten is null.
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, FK_VENDEDOR, DATA_EMISSAO, TOTAL) VALUES (?, ?, ?, ?, ?, ?)",
            {v, sorteio({QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("G"), QStringLiteral("X"), QVariant(QMetaType(QMetaType::QString))}), sorteio({1, 1, 2}),
             sorteio({3, 4, 5, 6, 99, QVariant(QMetaType(QMetaType::Int))}), data,
             aleatorio.bounded(10) ? QVariant(dinheiro(50000)) : QVariant(QMetaType(QMetaType::QString))});
        // Zero to four lines: a sale without lines still counts in the dashboard's total, which is
        // summed from the sale's own TOTAL.
        const int linhas = aleatorio.bounded(5);
        for (int i = 0; i < linhas; ++i) {
            // Turns about one value in twelve into null. The value is drawn before this decision,
            // so the random sequence advances either way.
            const auto talvez = [&](const QVariant& x) { return aleatorio.bounded(12) ? x : QVariant(QMetaType(QMetaType::QString)); };
            // The quantity runs from 1.000 to 3.999 in thousandths. TOTAL and VALOR_ITEM are drawn
            // independently of quantity and price, so a report reading the wrong column shows a
            // different figure.
            sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {++proximaLinha, v, i + 1, sorteio({1, 2, 3, 4, 4, 77, QVariant(QMetaType(QMetaType::Int))}),
                 talvez(QString::number(1 + aleatorio.bounded(3000) / 1000.0, 'f', 3)), talvez(dinheiro(3000)), talvez(dinheiro(9000)),
                 talvez(dinheiro(300)), talvez(dinheiro(9000))});
        }
        const int pagamentos = aleatorio.bounded(3);
        // The statement does not set TOTAL, yet the chart query reads it and keeps only rows above
        // zero. The change of 300 is larger than any payment drawn here, which stays below 200.
        for (int i = 0; i < pagamentos; ++i)
            sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO, TIPO) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {++proximoPagamento, v, sorteio({1, 2, 3, 8}), dinheiro(20000), sorteio({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2.5"), QStringLiteral("300")}),
                 sorteio({QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("C")}), sorteio({QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("T")})});
    }

    // One write of the kinds the program does to sales already there.
    void mudancaSorteada()
    {
        // Covers the numbers given out so far: after 120 sales the counter is 1120 and the draw
        // gives 1001 to 1120. At least one random sale and one line must exist before this runs. A
        // row deleted by an earlier change can be picked again, and the statement then touches
        // nothing.
        const int v = 1001 + aleatorio.bounded(proximaVenda - 1000);
        const int linha = 10001 + aleatorio.bounded(proximaLinha - 10000);
        switch (aleatorio.bounded(12)) {
        case 0: sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = ?", {v}); break; // closed
        case 1: sql("UPDATE VENDAS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ?", {v}); break; // cancelled
        case 2: sql("UPDATE VENDAS_MASTER SET SITUACAO = 'A' WHERE CODIGO = ?", {v}); break; // reopened
        case 3:
            // The shift is -40 to 39 days, as the upper limit is excluded, so a sale can change
            // month or even year: 28 January less 40 days is 19 December 2025. The cast gives the
            // placeholder a type.
            sql("UPDATE VENDAS_MASTER SET DATA_EMISSAO = DATEADD(CAST(? AS INTEGER) DAY TO DATA_EMISSAO) WHERE CODIGO = ?",
                {aleatorio.bounded(-40, 40), v});
            break;
        case 4:
            // Both columns change in one statement, so the sale's figures have to leave the old
            // company and salesperson and enter the new ones together.
            sql("UPDATE VENDAS_MASTER SET FK_VENDEDOR = ?, FKEMPRESA = ? WHERE CODIGO = ?", {sorteio({4, 5}), sorteio({1, 2}), v});
            break;
        case 5: sql("UPDATE VENDAS_MASTER SET TOTAL = ? WHERE CODIGO = ?", {dinheiro(90000), v}); break;
        case 6:
            // A null quantity stays null after the addition, while the three amounts are replaced,
            // nulls included.
            sql("UPDATE VENDAS_DETALHE SET QTD = QTD + 1, TOTAL = ?, VALOR_ITEM = ?, PRECO = ? WHERE CODIGO = ?",
                {dinheiro(9000), dinheiro(9000), dinheiro(3000), linha});
            break;
        // The line can change product and sale in the same statement, and the new sale may have
        // another date, company or situation, or may already have been deleted.
        case 7: sql("UPDATE VENDAS_DETALHE SET ID_PRODUTO = ?, FKVENDA = ? WHERE CODIGO = ?", {sorteio({1, 2, 3}), v, linha}); break;
        case 8: sql("DELETE FROM VENDAS_DETALHE WHERE CODIGO = ?", {linha}); break;
        // Here VENDAS_MASTER is the payment's column holding the sale number. All the payments of
        // the sale move to form 2, and those that were cancelled or of type 'T' start to count in
        // the chart.
        case 9: sql("UPDATE VENDAS_FPG SET SITUACAO = 'F', TIPO = 'V', TROCO = 0, ID_FORMA = 2 WHERE VENDAS_MASTER = ?", {v}); break;
        // The orphaned lines drop out of the expected figures, because the queries join them to
        // their sale, so the summaries must lose them as well.
        case 10: sql("DELETE FROM VENDAS_MASTER WHERE CODIGO = ?", {v}); break; // lines and payments left behind
        case 11: sql("UPDATE VENDAS_MASTER SET SITUACAO = 'X' WHERE CODIGO = ?", {v}); break; // rung up again at a counter
        }
    }

    // Every report figure from the summaries next to the same figure from the lines.
    void conferir(const char* momento)
    {
        // The traces add the stage, the period and the company to a failure message, since the
        // same comparisons run for many combinations.
        SCOPED_TRACE(momento);
        // The periods make the reports combine the pieces differently: full years, a single month,
        // a month with loose days before it, loose days at both ends, a single day, and a year
        // with months on either side.
        const QList<QPair<QDate, QDate>> periodos = {
            {QDate(1000, 1, 1), QDate(9999, 12, 31)},
            {QDate(2026, 3, 1), QDate(2026, 3, 31)},
            {QDate(2026, 2, 10), QDate(2026, 3, 31)},
            {QDate(2026, 1, 30), QDate(2026, 4, 2)},
            {QDate(2026, 3, 10), QDate(2026, 3, 10)},
            {QDate(2026, 1, 1), QDate(2026, 12, 31)},
            {QDate(2025, 12, 1), QDate(2027, 1, 31)},
            {QDate(2026, 2, 1), QDate(2026, 3, 31)},
        };
        for (const auto& [de, ate] : periodos) {
            SCOPED_TRACE(de.toString(Qt::ISODate).toStdString() + " " + ate.toString(Qt::ISODate).toStdString());
            // Company 0 stands for all companies: the filter text is then left empty in the line
            // queries.
            for (int empresa : {0, 1, 2}) {
                SCOPED_TRACE(empresa);
                const QString filtroVm = empresa ? QStringLiteral(" AND VM.FKEMPRESA = %1").arg(empresa) : QString();
                // The ABC curve: its run's rows against the lines' sums classified the same way.
                CurvaAbcLogica abc(dados);
                abc.empresa = empresa;
                // The widest period is run as if no dates had been typed, and must still equal the
                // lines between the years 1000 and 9999.
                abc.informarPeriodo = de.year() > 1000; // the whole history: no period typed
                abc.inicio = dataBr(de);
                abc.fim = dataBr(ate);
                // A failed ASSERT leaves only this method; the calling test goes on to its next
                // step.
                ASSERT_TRUE(abc.gerar(dialogos));
                QList<ProdutoCurva> esperados;
                // The curve takes whatever is neither 'A' nor 'C', so 'G' and 'X' count here
                // although the commission and the dashboard's total ask for 'F'. A null situation
                // is left out, because NOT IN is not true for null. Totals run from highest to
                // lowest, with the product number settling ties.
                QSqlQuery q = dados.Conexao.executar(
                    QStringLiteral("SELECT VD.ID_PRODUTO, SUM(VD.QTD), SUM(VD.TOTAL) FROM VENDAS_DETALHE VD"
                                   " JOIN VENDAS_MASTER VM ON VM.CODIGO = VD.FKVENDA"
                                   " WHERE VM.SITUACAO NOT IN ('A', 'C') AND VM.DATA_EMISSAO BETWEEN ? AND ?%1"
                                   " GROUP BY VD.ID_PRODUTO ORDER BY 3 DESC, 1")
                        .arg(filtroVm),
                    {de, ate});
                // Description, percentage and class are left blank; classificarCurvaAbc fills in
                // the last two, which the comparison then reads.
                while (q.next())
                    esperados.append({q.value(0).toInt(), {}, dinheiroDe(q.value(1)), dinheiroDe(q.value(2)), {}, {}});
                classificarCurvaAbc(esperados);
                const auto texto = [](const QList<ProdutoCurva>& l) {
                    QStringList r;
                    for (const auto& p : l)
                        // The quantity is stored through a double into two decimals (as it always was): the
                        // top ten below compares the summed quantities themselves.
                        r << QStringLiteral("%1 %2 %3 %4").arg(p.produto).arg(p.total.toString(), p.percentual.toString(), QString(p.curva));
                    // Sorting as text removes the order of the rows from the comparison; only
                    // product, total, percentage and class have to match.
                    r.sort();
                    return r;
                };
                EXPECT_EQ(texto(abc.linhas()), texto(esperados));

                // The commission summary, every salesperson.
                ComissaoLogica comissao(dados);
                comissao.inicio = de;
                comissao.fim = ate;
                comissao.empresa = empresa;
                QStringList resumo;
                // These rows are not sorted, so the order by name is part of what is compared.
                for (const auto& l : comissao.resumo())
                    resumo << l.codigo.toString() + u' ' + l.nome + u' ' + l.comissao.toString();
                QStringList resumoLinhas;
                const QString filtroNm = empresa ? QStringLiteral(" AND NM.ID_EMITENTE = %1").arg(empresa) : QString();
                // Lines of closed sales and of matching invoices are added per salesperson before
                // any rounding. The left join keeps sales whose salesperson is null or not
                // registered as a row without a name and with zero commission. The dates are
                // passed twice, once for each half of the union.
                q = dados.Conexao.executar(
                    QStringLiteral("SELECT CODIGO, NOME, CAST(SUM(PRODUTO) AS NUMERIC(18,4)) FROM ("
                                   " SELECT VE.CODIGO, VE.NOME, SUM((COALESCE(VD.VALOR_ITEM, 0) - COALESCE(VD.VDESCONTO, 0)) * COALESCE(VE.CMA, 0)) PRODUTO"
                                   " FROM VENDAS_MASTER VM JOIN VENDAS_DETALHE VD ON VD.FKVENDA = VM.CODIGO"
                                   " LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR"
                                   " WHERE VM.SITUACAO = 'F' AND VM.DATA_EMISSAO BETWEEN ? AND ?%1 GROUP BY VE.CODIGO, VE.NOME"
                                   " UNION ALL"
                                   " SELECT VE.CODIGO, VE.NOME, SUM((COALESCE(ND.TOTAL, 0) - COALESCE(ND.DESCONTO, 0)) * COALESCE(VE.CMA, 0)) PRODUTO"
                                   " FROM NFE_MASTER NM JOIN NFE_DETALHE ND ON ND.FKNFE = NM.CODIGO"
                                   " LEFT JOIN VENDEDORES VE ON VE.CODIGO = NM.FK_VENDEDOR"
                                   " WHERE NM.SITUACAO = '2' AND NM.GERA_ES = 'S' AND NM.DATA_EMISSAO BETWEEN ? AND ?%2 GROUP BY VE.CODIGO, VE.NOME"
                                   ") GROUP BY CODIGO, NOME ORDER BY NOME")
                        .arg(filtroVm, filtroNm),
                    {de, ate, de, ate});
                // The query gives amount times rate, so the division by 100 comes last and rounds
                // once per salesperson: an item of 90.00 less 3.00 at a rate of 5 sums to 435.0000
                // and gives 4.35.
                while (q.next())
                    resumoLinhas << q.value(0).toString() + u' ' + q.value(1).toString() + u' '
                            + dividir(dinheiroDe(q.value(2)), 100, Arredondamento::ABNT, DecimaisMoeda).toString();
                EXPECT_EQ(resumo, resumoLinhas);

                // The dashboard calls take only dates and use the company of the login, so they
                // have no counterpart for all companies.
                if (empresa == 0)
                    continue;
                // The dashboard's sales card, top ten and chart of the login company.
                dados.idEmpresa = empresa;
                DashboardLogica painel(dados);
                // Compared with the TOTAL of the sales, not of their lines. SUM skips null totals,
                // and with no sale in the period it gives null, which dinheiroDe receives.
                EXPECT_EQ(painel.totalVendas(de, ate).toString(),
                          dinheiroDe(valor("SELECT SUM(TOTAL) FROM VENDAS_MASTER WHERE SITUACAO = 'F' AND FKEMPRESA = ? "
                                           "AND DATA_EMISSAO BETWEEN ? AND ?",
                                           {empresa, de, ate}))
                              .toString());
                QStringList top;
                for (const auto& p : painel.top10(de, ate))
                    top << QStringLiteral("%1 %2 %3 %4 %5").arg(p.produto).arg(p.descricao, p.quantidade.toString(), p.precoMedio.toString(), p.total.toString());
                QStringList topLinhas;
                // The inner join drops lines whose product is null or not registered. The price is
                // a plain average over the lines, not weighted by quantity: one unit at 10 and
                // three at 20 average 15.00, not 17.50. Ties in quantity are settled by product
                // number, which keeps the cut at ten definite.
                q = dados.Conexao.executar(
                    QStringLiteral("SELECT FIRST 10 VDT.ID_PRODUTO, PRD.DESCRICAO, SUM(VDT.QTD), CAST(AVG(VDT.PRECO) AS NUMERIC(18,2)), SUM(VDT.TOTAL)"
                                   " FROM VENDAS_DETALHE VDT JOIN PRODUTO PRD ON PRD.CODIGO = VDT.ID_PRODUTO"
                                   " JOIN VENDAS_MASTER VND ON VND.CODIGO = VDT.FKVENDA"
                                   " WHERE VND.SITUACAO = 'F' AND VND.FKEMPRESA = ? AND VND.DATA_EMISSAO BETWEEN ? AND ?"
                                   " GROUP BY VDT.ID_PRODUTO, PRD.DESCRICAO ORDER BY 3 DESC, 1"),
                    {empresa, de, ate});
                while (q.next())
                    topLinhas << QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(q.value(0).toInt())
                                     .arg(q.value(1).toString(), dinheiroDe(q.value(2)).toString(), dinheiroDe(q.value(3)).toString(),
                                          dinheiroDe(q.value(4)).toString());
                EXPECT_EQ(top, topLinhas);
                QStringList grafico;
                for (const auto& b : painel.formasPagamento(de, ate))
                    grafico << b.descricao + u' ' + b.valor.toString();
                QStringList graficoLinhas;
                // Only the payment's own situation is tested, not the sale's, so a cancelled sale
                // whose payment is still 'F' counts. Grouping is by description, so forms sharing
                // one become a single bar.
                q = dados.Conexao.executar(
                    QStringLiteral("SELECT FPG.DESCRICAO, SUM(VF.TOTAL) FROM VENDAS_FPG VF"
                                   " LEFT JOIN FORMA_PAGAMENTO FPG ON FPG.CODIGO = VF.ID_FORMA"
                                   " JOIN VENDAS_MASTER VM ON VM.CODIGO = VF.VENDAS_MASTER"
                                   " WHERE VF.SITUACAO = 'F' AND VM.DATA_EMISSAO BETWEEN ? AND ? AND VF.TIPO <> 'T' AND VF.TOTAL > 0"
                                   " AND VM.FKEMPRESA = ? GROUP BY 1 ORDER BY 1"),
                    {de, ate, empresa});
                while (q.next())
                    graficoLinhas << q.value(0).toString() + u' ' + dinheiroDe(q.value(1)).toString();
                EXPECT_EQ(grafico, graficoLinhas);
                // Puts the login company back to 1, so that the next comparison or the calling
                // test does not run under company 2.
                dados.idEmpresa = 1;
            }
        }
    }

    // Counts the rows waiting to be folded in the four summary tables: a null GERACAO marks a
    // change not folded yet, and a complete fold brings the count to zero.
    int pendentes()
    {
        // RDB$DATABASE is Firebird's one-row system table, used here to return the four counts as
        // one sum.
        return valor("SELECT (SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO WHERE GERACAO IS NULL)"
                     " + (SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO_ANO WHERE GERACAO IS NULL)"
                     " + (SELECT COUNT(*) FROM RESUMO_VENDA_DIA WHERE GERACAO IS NULL)"
                     " + (SELECT COUNT(*) FROM RESUMO_VENDA_FORMA WHERE GERACAO IS NULL) FROM RDB$DATABASE")
            .toInt();
    }
};

TEST_F(ResumoVendas, RelatoriosIguaisAsLinhasDepoisDeCadaEscrita)
{
    for (int i = 0; i < 120; ++i)
        vendaSorteada();
    EXPECT_GT(pendentes(), 0);
    conferir("vendas gravadas, resumo por dobrar");
    // A few hundred changes: the reports read them unfolded. Folded by hand they are gone.
    EXPECT_GT(pendentes(), 0);
    // The second argument is the number of pending rows from which folding starts, so 1 forces it
    // however few there are. The result is above zero when something was folded.
    EXPECT_GT(dobrarResumoVendas(dados.Conexao, 1), 0);
    EXPECT_EQ(pendentes(), 0);
    conferir("resumo dobrado");
    for (int i = 0; i < 150; ++i)
        mudancaSorteada();
    // The count was zero after the fold, so these rows come from the changes alone. The next
    // comparison therefore reads folded and pending rows together.
    EXPECT_GT(pendentes(), 0);
    conferir("vendas fechadas, canceladas, reabertas, movidas e apagadas");
    for (int i = 0; i < 60; ++i) {
        mudancaSorteada();
        // True for 0, 20 and 40, so three new sales are mixed in with the sixty changes.
        if (i % 20 == 0)
            vendaSorteada();
    }
    EXPECT_EQ(dobrarResumoVendas(dados.Conexao), 0); // below the reports' threshold: left pending
    EXPECT_GT(dobrarResumoVendas(dados.Conexao, 1), 0);
    // A second fold finds nothing pending and returns 0, so repeating it is harmless to the
    // figures.
    EXPECT_EQ(dobrarResumoVendas(dados.Conexao, 1), 0);
    conferir("mais mudanças sobre o resumo dobrado");
    // Folding leaves one row per group: no group of the folded tables repeats.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM (SELECT MES, EMPRESA, ID_PRODUTO, SITUACAO FROM RESUMO_VENDA_PRODUTO "
                    "GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1)")
                  .toInt(),
              0);
}

TEST_F(ResumoVendas, AlteracaoDeColunaQueNenhumRelatorioLeNaoEscreveNoResumo)
{
    // Folding first clears the pending rows, so those counted further down come from this test's
    // own statements.
    dobrarResumoVendas(dados.Conexao, 1);
    // Counts folded and pending rows alike, so even a pair of changes cancelling each other out
    // would show as extra rows.
    const int antes = valor("SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO").toInt() + valor("SELECT COUNT(*) FROM RESUMO_VENDA_DIA").toInt();
    sql("UPDATE VENDAS_DETALHE SET QTD_DEVOLVIDA = 1, OBSERVACAO = 'TROCA' WHERE FKVENDA = 101");
    sql("UPDATE VENDAS_MASTER SET OBSERVACOES = 'X', NOME = 'CLIENTE' WHERE CODIGO = 101");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO").toInt() + valor("SELECT COUNT(*) FROM RESUMO_VENDA_DIA").toInt(), antes);
    // Items scanned into an open sale wait for its closing.
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL) "
        "VALUES (900, 105, 2, 1, 1, 5, 5, 0, 5)");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO WHERE GERACAO IS NULL").toInt(), 0);
    // Closing brings in all the lines of the sale at once, the one it already had and the one just
    // inserted, hence one pending row per product.
    sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = 105");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO WHERE GERACAO IS NULL").toInt(), 2); // products 3 and 1
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_VENDA_PRODUTO_ANO WHERE GERACAO IS NULL").toInt(), 2);
}

// Terminals on connections of their own (threads here; on the server when the suite runs there)
// close sales of the same product on the same day while another folds the summaries: every sale
// is committed at its first try and the reports count every line.
TEST_F(ResumoVendas, TerminaisVendemOMesmoProdutoNoMesmoDiaEnquantoOutroDobra)
{
    constexpr int Terminais = 3, VendasPorTerminal = 15;
    // Receives the number of folds made during the race, and is checked afterwards.
    int dobras = 0;
    const QStringList erros = correrTerminais(
        dados.Conexao.config(), Terminais,
        [&](Conexao& c, int t) {
        for (int i = 0; i < VendasPorTerminal; ++i) {
            const int venda = 5000 + t * 100 + i;
            // One try: an update conflict here would be the fault this design avoids.
            c.emTransacao(
                [&] {
                // The sale starts open with a zero total and is closed by the last statement of
                // the same transaction, following the order of a real sale: header, lines,
                // payment, closing.
                c.executar(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, FK_VENDEDOR, DATA_EMISSAO, TOTAL) "
                                          "VALUES (?, 'A', 1, 5, '2026-03-10', 0)"),
                           {venda});
                for (int k = 1; k <= 2; ++k)
                    c.executar(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, "
                                              "VDESCONTO, TOTAL) VALUES (?, ?, ?, 1, 1, 10, 10, 0, 10)"),
                               {venda * 10 + k, venda, k});
                c.executar(QStringLiteral("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO, TIPO) "
                                          "VALUES (?, ?, 1, 20, 0, 'F', 'V')"),
                           {venda, venda});
                c.executar(QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'F', TOTAL = 20 WHERE CODIGO = ?"), {venda});
                },
                1);
        }
        },
        [](Conexao& c) { dobrarResumoVendas(c, 1); }, &dobras);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    // Without at least one fold during the sales, the absence of errors would prove nothing about
    // the two running together.
    EXPECT_GT(dobras, 0);
    // Expects 3 times 15, that is 45 closed sales; the comparison after it then checks their lines
    // and payments in the reports.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_MASTER WHERE CODIGO >= 5000 AND SITUACAO = 'F'").toInt(), Terminais * VendasPorTerminal);
    conferir("depois da corrida");
}

} // namespace
} // namespace quorel::teste
