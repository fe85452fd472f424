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

QString sqlSaldosInventario()
{
    QStringList ramos;
    // The summaries: rows without a CFOP are signed already; an NF-e row counts by its CFOP's
    // row as it is now.
    for (const auto& [tabela, periodo] : { std::pair { "RESUMO_INVENTARIO_ANO", "R.ANO < :ANO" },
                                           std::pair { "RESUMO_INVENTARIO", "R.MES >= :ANO AND R.MES < :MES" } }) {
        const QString onde = QStringLiteral("WHERE %1 AND (R.EMPRESA = :EMPRESA OR R.EMPRESA IS NULL)").arg(QLatin1String(periodo));
        ramos << QStringLiteral("SELECT R.ID_PRODUTO AS PRODUTO, R.QTD AS Q FROM %1 R %2 AND R.CFOP IS NULL").arg(QLatin1String(tabela), onde)
              << QStringLiteral("SELECT R.ID_PRODUTO, IIF(C.TIPO = 'E', R.QTD, -R.QTD) FROM %1 R JOIN CFOP C ON C.CODIGO = R.CFOP "
                                "%2 AND C.TIPO IN ('E', 'S') AND C.MOV_ES = 'S'")
                     .arg(QLatin1String(tabela), onde);
    }
    // The date's own month, from the lines.
    ramos << sqlMovimentosInventario();
    return QStringLiteral("SELECT U.PRODUTO, SUM(U.Q) AS SALDO FROM (%1) U GROUP BY U.PRODUTO").arg(ramos.join(QStringLiteral(" UNION ALL ")));
}

ParametrosInventario parametrosInventario(const QDate& data)
{
    return { data, QDate(data.year(), data.month(), 1), QDate(data.year(), 1, 1) };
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
