#include "stock/resumo_inventario.h"

#include "stock/saldos.h"

#include <QStringList>

namespace quorel::estoque {

QString sqlMovimentosInventario()
{
    return QStringLiteral(
        "SELECT I.FK_PRODUTO AS PRODUTO, COALESCE(I.E_MEDIO, 0) AS Q FROM COMPRA_ITENS I JOIN COMPRA M ON M.ID = I.FK_COMPRA "
        "WHERE M.DTENTRADA >= :MES AND M.DTENTRADA < :DATA AND M.STATUS = 'F' AND M.EHFISCAL = 'S' AND M.EMPRESA = :EMPRESA "
        "UNION ALL SELECT I.ID_PRODUTO, -COALESCE(I.QTD, 0) FROM NFCE_DETALHE I JOIN NFCE_MASTER M ON M.CODIGO = I.FKVENDA "
        "WHERE M.DATA_EMISSAO >= :MES AND M.DATA_EMISSAO < :DATA AND M.SITUACAO = 'T' AND M.FKEMPRESA = :EMPRESA "
        "UNION ALL SELECT I.ID_PRODUTO, IIF(C.TIPO = 'E', COALESCE(I.QTD, 0), -COALESCE(I.QTD, 0)) FROM " QUOREL_SQL_NFE_COM_CFOP " "
        "WHERE M.DATA_EMISSAO >= :MES AND M.DATA_EMISSAO < :DATA AND M.SITUACAO = '2' AND C.TIPO IN ('E', 'S') AND C.MOV_ES = 'S' "
        "AND M.FKEMPRESA = :EMPRESA "
        "UNION ALL SELECT A.FKPRODUTO, IIF(A.E_S = 'E', A.QTD_F, -A.QTD_F) FROM ACERTA_ESTOQUE A "
        "WHERE A.DATA >= :MES AND A.DATA < :DATA AND A.E_S IN ('E', 'S') AND A.QTD_F > 0");
}

namespace {

// One summary table's rows of a period (columns PRODUTO, Q), signed as the book counts them, or
// the other way round when `subtrair`. Rows without a CFOP are signed already; an NF-e row counts
// by its CFOP's row as it is now. Both kinds come in one read of the period's rows: the key leads
// with the period, so a branch per kind would walk the same index range twice.
QString ramoResumo(const char* tabela, const char* periodo, bool subtrair)
{
    return QStringLiteral("SELECT R.ID_PRODUTO AS PRODUTO, %3IIF(C.TIPO = 'S', -R.QTD, R.QTD) AS Q FROM %1 R "
                          "LEFT JOIN CFOP C ON C.CODIGO = R.CFOP "
                          "WHERE %2 AND (R.EMPRESA = :EMPRESA OR R.EMPRESA IS NULL) "
                          "AND (R.CFOP IS NULL OR (C.TIPO IN ('E', 'S') AND C.MOV_ES = 'S'))")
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
    return QStringLiteral("SELECT U.PRODUTO, SUM(U.Q) AS SALDO FROM (%1) U GROUP BY U.PRODUTO").arg(ramos.join(QStringLiteral(" UNION ALL ")));
}

ParametrosInventario parametrosInventario(const QDate& data)
{
    // More whole months of the year before the date's month than from it to the year's end: the
    // year's row less the months after reads fewer summary rows.
    const FormaAnoInventario forma = data.month() - 1 > 13 - data.month() ? FormaAnoInventario::PeloAnoMenosMeses : FormaAnoInventario::PelosMeses;
    return { data, QDate(data.year(), data.month(), 1), QDate(data.year(), 1, 1), forma };
}

namespace {

const TabelaResumo kResumos[] = {
    { "RESUMO_INVENTARIO", "MES", "EMPRESA, ID_PRODUTO, CFOP", { "QTD", "LINHAS" }, "SUM(LINHAS) <> 0" },
    { "RESUMO_INVENTARIO_ANO", "ANO", "EMPRESA, ID_PRODUTO, CFOP", { "QTD", "LINHAS" }, "SUM(LINHAS) <> 0" },
};

} // namespace

int dobrarResumoInventario(Conexao& conexao, int minimo)
{
    return dobrarResumos(conexao, kResumos, "GEN_RESUMO_INVENTARIO", minimo);
}

} // namespace quorel::estoque
