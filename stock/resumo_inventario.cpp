#include "stock/resumo_inventario.h"

#include "app/data/fontes_estoque.h"

#include <QStringList>

namespace quorel::estoque {

QString sqlMovimentosInventario()
{
    // The fiscal stock sources themselves, as the book counts them (an NF-e line by a CFOP that
    // moves goods), dated from the month's first day to before the date.
    return sqlSaldosEstoque(Saldo::Fiscal, QStringLiteral("{D} >= :MES AND {D} < :DATA"), QStringLiteral("{E} = :EMPRESA"));
}

namespace {

// One summary table's rows of a period (columns CODIGO, QTD), signed as the book counts them, or
// the other way round when `subtrair`. Adjustments (no company) count for every company. An NF-e
// row keeps its lines' CFOP and counts while that CFOP moves goods, as the lines themselves.
QString ramoResumo(const char* tabela, const char* periodo, bool subtrair)
{
    return QStringLiteral("SELECT R.ID_PRODUTO AS CODIGO, %3R.QTD AS QTD FROM %1 R LEFT JOIN CFOP CF ON CF.CODIGO = R.CFOP "
                          "WHERE %2 AND (R.EMPRESA = :EMPRESA OR R.EMPRESA IS NULL) AND (R.CFOP IS NULL OR CF.MOV_ES = 'S')")
        .arg(QLatin1String(tabela), QLatin1String(periodo), subtrair ? QStringLiteral("-") : QString());
}

} // namespace

QString sqlSaldosInventario(FormaAnoInventario forma)
{
    QStringList ramos;
    if (forma == FormaAnoInventario::PelosMeses) {
        // The whole years before from the yearly summary, the months of the date's year before
        // its month from the monthly one.
        ramos << ramoResumo("RESUMO_INVENTARIO_ANO", "R.ANO < :ANO", false)
              << ramoResumo("RESUMO_INVENTARIO", "R.MES >= :ANO AND R.MES < :MES", false);
    } else {
        // The date's year too from the yearly summary, less the months from the date's month to
        // the year's end: the two tables sum the same changes, so this is the same balance read
        // through fewer rows when most of the year lies before the date (a book of 31 December).
        ramos << ramoResumo("RESUMO_INVENTARIO_ANO", "R.ANO <= :ANO", false)
              << ramoResumo("RESUMO_INVENTARIO", "R.MES >= :MES AND R.MES < DATEADD(1 YEAR TO CAST(:ANO AS DATE))", true);
    }
    // The date's own month, from the lines.
    ramos << sqlMovimentosInventario();
    return QStringLiteral("SELECT U.CODIGO AS PRODUTO, SUM(U.QTD) AS SALDO FROM (%1) U GROUP BY U.CODIGO").arg(ramos.join(QStringLiteral(" UNION ALL ")));
}

ParametrosInventario parametrosInventario(const QDate& data)
{
    // More whole months of the year before the date's month than from it to the year's end: the
    // year's row less the months after reads fewer summary rows.
    const FormaAnoInventario forma = data.month() - 1 > 13 - data.month() ? FormaAnoInventario::PeloAnoMenosMeses : FormaAnoInventario::PelosMeses;
    return {data, QDate(data.year(), data.month(), 1), QDate(data.year(), 1, 1), forma};
}

namespace {

const TabelaResumo kResumos[] = {
    {"RESUMO_INVENTARIO", "MES", "EMPRESA, ID_PRODUTO, CFOP", {"QTD", "LINHAS"}, "SUM(LINHAS) <> 0"},
    {"RESUMO_INVENTARIO_ANO", "ANO", "EMPRESA, ID_PRODUTO, CFOP", {"QTD", "LINHAS"}, "SUM(LINHAS) <> 0"},
};

} // namespace

int dobrarResumoInventario(Conexao& conexao, int minimo)
{
    return dobrarResumos(conexao, kResumos, "GEN_RESUMO_INVENTARIO", minimo);
}

} // namespace quorel::estoque
