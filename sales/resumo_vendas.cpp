/*
 * Builds, as one query, the rows of a period's sales by product, and starts the folding of the
 * sale summaries. vendasPorProduto has recortarPeriodo cut the period, then adds one SELECT with
 * its bound values for each piece, so text and values grow together. Nothing is run at that point:
 * the caller executes the query and adds up the rows. dobrarResumoVendas works apart from this and
 * only hands a fixed table list to dobrarResumos.
 */
#include "sales/resumo_vendas.h"

#include "db/conexao.h"
#include "db/resumo.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace quorel::vendas {

// Works inwards from both ends, months first and then years: 15/11/2023 to 10/02/2025 gives the
// days 15 to 30/11/2023 and 01 to 10/02/2025, the months 12/2023 and 01/2025, and the year 2024.
// An invalid date or a reversed period leaves the three lists empty.
RecortePeriodo recortarPeriodo(const QDate& inicio, const QDate& fim)
{
    RecortePeriodo r;
    if (!inicio.isValid() || !fim.isValid() || fim < inicio)
        return r;
    // Whole months: from the first month that starts inside the period to the last that ends in it.
    const QDate mesI = inicio.day() == 1 ? inicio : QDate(inicio.year(), inicio.month(), 1).addMonths(1);
    const QDate fimMesF = fim.day() == fim.daysInMonth() ? fim : QDate(fim.year(), fim.month(), 1).addDays(-1);
    // No whole month fits: for 10/03 to 20/03, mesI is 01/04 and fimMesF the last day of February,
    // so the period stays one run of days.
    if (mesI > fimMesF) {
        r.dias.append({inicio, fim});
        return r;
    }
    const QDate mesF(fimMesF.year(), fimMesF.month(), 1);
    if (inicio < mesI)
        r.dias.append({inicio, mesI.addDays(-1)});
    if (fimMesF < fim)
        r.dias.append({fimMesF.addDays(1), fim});
    // Whole years among those months, the same way.
    const QDate anoI = mesI.month() == 1 ? mesI : QDate(mesI.year() + 1, 1, 1);
    const QDate anoF = mesF.month() == 12 ? QDate(mesF.year(), 1, 1) : QDate(mesF.year() - 1, 1, 1);
    // No whole year fits: March to October 2024 gives anoI in 2025 and anoF in 2023.
    if (anoI > anoF) {
        r.meses.append({mesI, mesF});
        return r;
    }
    r.anos.append({anoI, anoF});
    if (mesI < anoI)
        r.meses.append({mesI, anoI.addMonths(-1)});
    if (mesF > QDate(anoF.year(), 12, 1))
        r.meses.append({QDate(anoF.year() + 1, 1, 1), mesF});
    return r;
}

FonteVendas vendasPorProduto(const QDate& inicio, const QDate& fim, const QString& situacao, int empresa)
{
    const RecortePeriodo r = recortarPeriodo(inicio, fim);
    FonteVendas f;
    QStringList partes;
    // Values go in the order of the placeholders, the two dates and then the company; a new ? in
    // either SELECT needs its value at the same place.
    const auto ramo = [&](const QString& sql, const QPair<QDate, QDate>& de) {
        partes << sql;
        f.parametros << de.first << de.second;
        if (empresa)
            f.parametros << empresa;
    };
    // UNION ALL matches columns by position, so this list and the one in `linhas` must keep the
    // same order.
    const QString resumo = QStringLiteral("SELECT R.ID_PRODUTO, R.QTD Q, R.TOTAL T, R.PRECO P, R.N_QTD NQ, R.N_TOTAL NT, R.N_PRECO NP,"
                                          " R.LINHAS L FROM %1 R WHERE R.SITUACAO %2 AND R.%3 BETWEEN ? AND ?%4");
    const QString daEmpresa = empresa ? QStringLiteral(" AND R.EMPRESA = ?") : QString();
    for (const auto& a : r.anos)
        ramo(resumo.arg(QStringLiteral("RESUMO_VENDA_PRODUTO_ANO"), situacao, QStringLiteral("ANO"), daEmpresa), a);
    for (const auto& m : r.meses)
        ramo(resumo.arg(QStringLiteral("RESUMO_VENDA_PRODUTO"), situacao, QStringLiteral("MES"), daEmpresa), m);
    const auto linhas = [&](const QString& emCurso) {
        return QStringLiteral("SELECT VD.ID_PRODUTO, VD.QTD Q, VD.TOTAL T, VD.PRECO P, IIF(VD.QTD IS NULL, 0, 1) NQ, IIF(VD.TOTAL IS NULL, 0, 1) NT,"
                              " IIF(VD.PRECO IS NULL, 0, 1) NP, 1 L FROM VENDAS_DETALHE VD JOIN VENDAS_MASTER VM ON VM.CODIGO = VD.FKVENDA"
                              " WHERE VM.SITUACAO %1 AND VM.SITUACAO %2 AND VM.DATA_EMISSAO BETWEEN ? AND ?%3")
            .arg(emCurso, situacao, empresa ? QStringLiteral(" AND VM.FKEMPRESA = ?") : QString());
    };
    for (const auto& d : r.dias)
        ramo(linhas(QStringLiteral("<> 'X'")), d);
    // A sale still being rung up ('X') is in no summary until it is closed: its lines are read
    // over the whole period (there are as few as counters), when the situation asked admits it.
    if (inicio <= fim)
        ramo(linhas(QStringLiteral("= 'X'")), {inicio, fim});
    // An empty period (its end before its start): a branch that reads nothing.
    if (partes.isEmpty())
        ramo(resumo.arg(QStringLiteral("RESUMO_VENDA_PRODUTO"), situacao, QStringLiteral("MES"), daEmpresa), {inicio, fim});
    // A plain UNION would merge two sale lines with equal product, quantity, total and price, and
    // one would be lost from the sums.
    f.sql = partes.join(QStringLiteral(" UNION ALL "));
    return f;
}

namespace {

// RESUMO_VENDA_DIA also tests VENDAS, so a group whose LINHAS add up to zero still meets the
// condition while its sales do not.
const TabelaResumo kResumos[] = {
    {"RESUMO_VENDA_PRODUTO", "MES", "EMPRESA, ID_PRODUTO, SITUACAO", {"QTD", "TOTAL", "PRECO", "N_QTD", "N_TOTAL", "N_PRECO", "LINHAS"}, "SUM(LINHAS) <> 0"},
    {"RESUMO_VENDA_PRODUTO_ANO", "ANO", "EMPRESA, ID_PRODUTO, SITUACAO", {"QTD", "TOTAL", "PRECO", "N_QTD", "N_TOTAL", "N_PRECO", "LINHAS"}, "SUM(LINHAS) <> 0"},
    {"RESUMO_VENDA_DIA", "DATA", "EMPRESA, FK_VENDEDOR, SITUACAO", {"BASE", "LINHAS", "TOTAL", "VENDAS"}, "SUM(LINHAS) <> 0 OR SUM(VENDAS) <> 0"},
    {"RESUMO_VENDA_FORMA", "DATA", "EMPRESA, ID_FORMA", {"VALOR", "LINHAS"}, "SUM(LINHAS) <> 0"},
};

} // namespace

int dobrarResumoVendas(Conexao& conexao, int minimo)
{
    return dobrarResumos(conexao, kResumos, "GEN_RESUMO_VENDAS", minimo);
}

} // namespace quorel::vendas
