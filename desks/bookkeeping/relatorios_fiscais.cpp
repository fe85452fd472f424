/*
 * Turns the choices made on a fiscal report screen into a request the report engine can run: a
 * layout name, the datasets that layout reads and the text of its period line. The kind given at
 * construction decides which choices exist, the starting dates and the branch taken in preparar.
 * The screen fills the public fields, calls sairInicio when the start date is left, and then asks
 * for preparar, which reads the database at that moment and changes nothing in the object. The
 * texts of the statements are assembled from fixed pieces, and the values travel apart as bound
 * parameters, so the order of each parameter list has to follow the order of the placeholders.
 */
#include "desks/bookkeeping/relatorios_fiscais.h"

#include "app/data/dados.h"
#include "app/data/fontes_estoque.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel {

namespace {

const QString kDataBr = QStringLiteral("dd/MM/yyyy");

// The fiscal stock movements, one row per document line (PRODUTO, TIPO, NUMERO, CHAVE, DATA,
// entered E and exited S), as the inventory book counts them: the fiscal stock sources
// (app/data/fontes_estoque.h), an NF-e line by a CFOP that moves goods. One product (0: all) of
// the company.
std::pair<QString, QVariantList> movimentosFiscais(int produto, int empresa)
{
    // The text and its parameter list belong together: posicional takes the named values and
    // returns the list that goes with the returned text. A caller may wrap the text in a larger
    // statement, but a placeholder of its own would need its value inserted in the list at the
    // matching place.
    return estoque::posicional(
        // The report's own names of the kinds.
        QStringLiteral("SELECT F.CODIGO AS PRODUTO, CAST(CASE F.TIPO WHEN 'NFCE' THEN 'NFCE/SAT' WHEN 'NFE - SAÍDA' THEN 'NFE SAIDA' "
                       "WHEN 'NFE - ENTRADA' THEN 'NFE ENTRADA' WHEN 'ACERTO ESTOQUE - SAÍDA' THEN 'AJUSTE SAIDA' "
                       "WHEN 'ACERTO ESTOQUE - ENTRADA' THEN 'AJUSTE ENTRADA' ELSE F.TIPO END AS VARCHAR(60)) AS TIPO, "
                       "CAST(F.NUMERO AS VARCHAR(15)) AS NUMERO, F.CHAVE, F.DATA, F.QTDRENTRADA AS E, F.QTDRSAIDA AS S FROM (%1) F")
            .arg(estoque::sqlMovimentosEstoque(estoque::Saldo::Fiscal, QStringLiteral("(CAST(:PRODUTO AS INTEGER) = 0 OR {P} = :PRODUTO)"), {},
                                               QStringLiteral("{E} = :EMPRESA"), false)),
        {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("EMPRESA"), empresa}});
}

relatorio::ConjuntoDados consulta(TDados& dados, const QString& nome, const QString& sql, const QVariantList& p)
{
    QSqlQuery q = dados.Conexao.executar(sql, p);
    return relatorio::conjuntoDeConsulta(nome, q);
}

} // namespace

RelatorioFiscalLogica::RelatorioFiscalLogica(TDados& dados, RelatorioFiscal tipo, const QDate& hoje)
    : m_dados(dados)
    , m_tipo(tipo)
{
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    inicio = primeiro;
    // For 15/05/2024 the CSOSN/CST inventory starts with 01/05 to 31/05 and the other kinds with
    // 01/05 to 15/05. The stock report gets these dates too, although its selection does not use
    // them.
    fim = tipo == RelatorioFiscal::InventarioCsosnCst ? primeiro.addMonths(1).addDays(-1) : hoje;
}

QString RelatorioFiscalLogica::legenda() const
{
    // There is no default label, so a compiler can warn when a new kind is left out here; a value
    // outside the four gives an empty text.
    switch (m_tipo) {
    case RelatorioFiscal::EstoqueFiscal:
        return QStringLiteral("Parâmetros - Estoque Fiscal");
    case RelatorioFiscal::InventarioCsosnCst:
        return QStringLiteral("Parâmetros - Inventário CSOSN/CST");
    case RelatorioFiscal::VendasCfop:
        return QStringLiteral("Parâmentros CFOP");
    case RelatorioFiscal::ProdutoMonofasico:
        return QStringLiteral("Parâmentros Produto Monofásico");
    }
    return {};
}

QString RelatorioFiscalLogica::classeDe(RelatorioFiscal tipo)
{
    switch (tipo) {
    case RelatorioFiscal::EstoqueFiscal:
        return QStringLiteral("TfrmParEstoqueFI");
    case RelatorioFiscal::InventarioCsosnCst:
        return QStringLiteral("TfrmParCSOSNCST");
    case RelatorioFiscal::VendasCfop:
        return QStringLiteral("TfrmParCSOSN_CFOP");
    case RelatorioFiscal::ProdutoMonofasico:
        return QStringLiteral("TfrmParProdutoMono");
    }
    return {};
}

QStringList RelatorioFiscalLogica::tipos() const
{
    if (!temProduto())
        return {};
    // The position in this list is the value of tipoRelatorio: preparar takes 0 as the summary and
    // anything else as the detailed report.
    return {QStringLiteral("Resumido"), QStringLiteral("Detalhado")};
}

QStringList RelatorioFiscalLogica::opcoes() const
{
    if (m_tipo != RelatorioFiscal::EstoqueFiscal)
        return {};
    // The position here is the value of opcao, which picks a filter from the array in preparar;
    // both lists have to keep the same order.
    return {QStringLiteral("Todos"), QStringLiteral("Negativo"), QStringLiteral("Zerado"), QStringLiteral("Positivo")};
}

QList<RelatorioFiscalLogica::Produto> RelatorioFiscalLogica::produtos() const
{
    QList<Produto> r;
    // Added ahead of the query's rows, so it stays first whatever the descriptions are. Its code 0
    // is the value the selections test for to take every product.
    r << Produto {0, m_tipo == RelatorioFiscal::ProdutoMonofasico ? QStringLiteral(" Todos") : QStringLiteral("  <Todos>"),
                  QStringLiteral("  <todos os produtos>")};
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, REFERENCIA, DESCRICAO FROM PRODUTO WHERE EMPRESA = ? ORDER BY TRIM(DESCRICAO)"), {m_dados.idEmpresa});
    while (q.next())
        r << Produto {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
    return r;
}

void RelatorioFiscalLogica::sairInicio()
{
    // Only the two kinds with the optional period move their end. A start of 10/02/2024 gives an
    // end of 29/02/2024, replacing whatever end was typed; an invalid start leaves the end alone.
    if (temInformarPeriodo() && inicio.isValid())
        fim = QDate(inicio.year(), inicio.month(), 1).addMonths(1).addDays(-1);
}

relatorio::Variaveis RelatorioFiscalLogica::Pedido::variaveis() const
{
    // The text is copied into the function, which therefore still answers after the request it
    // came from is gone. Where the request has no period line, PARAMETRO resolves to an empty
    // text, while any other name gives no value at all.
    const QString p = parametro;
    return [p](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return p;
        return std::nullopt;
    };
}

RelatorioFiscalLogica::Pedido RelatorioFiscalLogica::preparar() const
{
    Pedido r;
    const int empresa = m_dados.idEmpresa;
    // Added before the branches because every layout gets the company's row besides its own
    // dataset.
    r.dados.adicionar(consulta(m_dados, relatorio::ConjuntoEmpresa, QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {empresa}));
    // Unticked "Informar Periodo": every date.
    const bool todos = temInformarPeriodo() && !informarPeriodo;
    // The wide range keeps the same statements and placeholders for both cases, and whatever is in
    // inicio and fim is then ignored.
    const QDate de = todos ? QDate(1900, 1, 1) : inicio;
    const QDate ate = todos ? QDate(9999, 12, 31) : fim;
    const QString periodo = todos ? QStringLiteral("TODOS")
                                  : QStringLiteral("PERÍODO DE ") + de.toString(kDataBr) + QStringLiteral(" ATÉ ") + ate.toString(kDataBr);

    switch (m_tipo) {
    case RelatorioFiscal::EstoqueFiscal: {
        // The statements below add no placeholder around the movements, so p is passed on as it
        // came.
        const auto [movimentos, p] = movimentosFiscais(produto, empresa);
        if (tipoRelatorio == 0) {
            static const char* const filtros[] = {"", " HAVING SUM(X.E) - SUM(X.S) < 0", " HAVING SUM(X.E) - SUM(X.S) = 0",
                                                  " HAVING SUM(X.E) - SUM(X.S) > 0"};
            r.modelo = QStringLiteral("RelEstoqueFiscalR.fr3");
            r.dados.adicionar(consulta(m_dados, QStringLiteral("frxDBInventarioR"),
                                       QStringLiteral("SELECT X.PRODUTO AS FK_PRODUTO, PR.DESCRICAO, SUM(X.E) AS QTDE, SUM(X.S) AS QTDS, "
                                                      "SUM(X.E) - SUM(X.S) AS SALDO FROM (")
                                           + movimentos
                                           + QStringLiteral(") X JOIN PRODUTO PR ON PR.CODIGO = X.PRODUTO GROUP BY X.PRODUTO, PR.DESCRICAO")
                                           + QString::fromLatin1(filtros[qBound(0, opcao, 3)]) + QStringLiteral(" ORDER BY PR.DESCRICAO"),
                                       p));
        } else {
            r.modelo = QStringLiteral("RelEstoqueFiscalD.fr3");
            // One row per product and document, several lines of the same product in a document
            // being added up. SALDO is that document's own effect and not a running balance, and
            // opcao has no part here.
            r.dados.adicionar(consulta(m_dados, QStringLiteral("frxDBInventarioD"),
                                       QStringLiteral("SELECT X.PRODUTO AS FK_PRODUTO, PR.DESCRICAO, X.TIPO, X.NUMERO, X.CHAVE, "
                                                      "X.DATA AS DTENTRADA, SUM(X.E) AS QTDE, SUM(X.S) AS QTDS, SUM(X.E) - SUM(X.S) AS SALDO FROM (")
                                           + movimentos
                                           + QStringLiteral(") X JOIN PRODUTO PR ON PR.CODIGO = X.PRODUTO "
                                                            "GROUP BY X.PRODUTO, PR.DESCRICAO, X.TIPO, X.NUMERO, X.CHAVE, X.DATA "
                                                            "ORDER BY PR.DESCRICAO, X.DATA"),
                                       p));
        }
        break;
    }
    case RelatorioFiscal::InventarioCsosnCst:
        r.modelo = QStringLiteral("RelCsosn_Cst.fr3");
        r.parametro = QStringLiteral("Lista CSOSN/CST Ref:") + inicio.toString(kDataBr) + QStringLiteral(" até ") + fim.toString(kDataBr);
        // Three sources feed the same columns. NFC-e lines count only as exits and purchases only
        // as entries, while an NF-e line goes to one side by its CFOP's type, the other side
        // getting 0. The purchase takes its CSOSN from the product, and the LEFT JOIN keeps items
        // whose product is not found, with a null CSOSN. Each source has its own dates and
        // company, hence the nine values.
        r.dados.adicionar(consulta(
            m_dados, QStringLiteral("frxDBInventario"),
            QStringLiteral(
                "SELECT X.TIPO, X.CST, X.CSOSN, SUM(X.ENTRADA) AS ENTRADA, SUM(X.SAIDA) AS SAIDA FROM ("
                "SELECT CAST('NFCE' AS VARCHAR(10)) AS TIPO, CAST(D.CST AS VARCHAR(5)) AS CST, CAST(D.CSOSN AS VARCHAR(5)) AS CSOSN, "
                "CAST(0 AS NUMERIC(18,2)) AS ENTRADA, CAST(D.TOTAL AS NUMERIC(18,2)) AS SAIDA "
                "FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA "
                "WHERE M.SITUACAO = 'T' AND M.DATA_EMISSAO BETWEEN ? AND ? AND M.FKEMPRESA = ? "
                "UNION ALL SELECT 'NFE', D.CST, D.CSOSN, IIF(F.TIPO = 'E', D.TOTAL, 0), IIF(F.TIPO = 'S', D.TOTAL, 0) "
                "FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE JOIN CFOP F ON F.CODIGO = D.CFOP "
                "WHERE M.SITUACAO = '2' AND F.TIPO IN ('E', 'S') AND F.MOV_ES = 'S' AND M.DATA_EMISSAO BETWEEN ? AND ? AND M.FKEMPRESA = ? "
                "UNION ALL SELECT 'COMPRA', I.CST_ICM, PR.CSOSN, I.TOTAL, 0 "
                "FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA LEFT JOIN PRODUTO PR ON PR.CODIGO = I.FK_PRODUTO "
                "WHERE C.STATUS = 'F' AND C.DTENTRADA BETWEEN ? AND ? AND C.EMPRESA = ?"
                ") X GROUP BY X.TIPO, X.CST, X.CSOSN ORDER BY X.TIPO, X.CST, X.CSOSN"),
            {inicio, fim, empresa, inicio, fim, empresa, inicio, fim, empresa}));
        break;
    case RelatorioFiscal::VendasCfop:
        r.modelo = QStringLiteral("RelCFOP_CST_CSOSN.fr3");
        r.parametro = periodo;
        // The lines are gathered once in X and then added up three times, by CFOP, by CSOSN and by
        // CST, skipping blank codes. A line of 100.00 with CFOP 5102, CSOSN 102 and no CST adds
        // 100.00 to two of the blocks, so the totals of different blocks must not be added
        // together.
        r.dados.adicionar(consulta(
            m_dados, QStringLiteral("frxDBVendas"),
            QStringLiteral(
                "WITH X AS (SELECT CAST(D.CFOP AS VARCHAR(5)) AS CFOP, CAST(D.CSOSN AS VARCHAR(5)) AS CSOSN, CAST(D.CST AS VARCHAR(5)) AS CST, "
                "CAST(D.TOTAL AS NUMERIC(18,2)) AS V FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA "
                "WHERE M.SITUACAO = 'T' AND M.DATA_EMISSAO BETWEEN ? AND ? AND M.FKEMPRESA = ? "
                "UNION ALL SELECT D.CFOP, D.CSOSN, D.CST, D.VL_OPERACAO FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE "
                "WHERE M.SITUACAO = '2' AND M.DATA_EMISSAO BETWEEN ? AND ? AND M.FKEMPRESA = ?) "
                "SELECT CAST('CFOP' AS VARCHAR(5)) AS TIPO, CFOP AS CODIGO, SUM(V) AS TOTAL FROM X WHERE COALESCE(TRIM(CFOP), '') <> '' GROUP BY 2 "
                "UNION ALL SELECT 'CSOSN', CSOSN, SUM(V) FROM X WHERE COALESCE(TRIM(CSOSN), '') <> '' GROUP BY 2 "
                "UNION ALL SELECT 'CST', CST, SUM(V) FROM X WHERE COALESCE(TRIM(CST), '') <> '' GROUP BY 2 ORDER BY 1, 2"),
            {de, ate, empresa, de, ate, empresa}));
        break;
    case RelatorioFiscal::ProdutoMonofasico: {
        r.parametro = periodo;
        // This piece and the next are shared by the summary and the detailed report. Each holds
        // three placeholders (start, end, company) and ends inside its WHERE, which lets the
        // detailed report append one more AND.
        const QString nfce = QStringLiteral("FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO "
                                            "WHERE M.SITUACAO IN ('T', 'D', 'O') AND M.DATA_EMISSAO BETWEEN ? AND ? AND M.FKEMPRESA = ? "
                                            "AND PR.TRIBUTACAO_MONOFASICA = 'S'");
        const QString nfe = QStringLiteral("FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO "
                                           "WHERE M.SITUACAO IN ('2', '4', '7') AND M.MOVIMENTO = 'S' AND M.FINALIDADE IN ('0', '1') "
                                           "AND M.DATA_EMISSAO BETWEEN ? AND ? AND M.FKEMPRESA = ? AND PR.TRIBUTACAO_MONOFASICA = 'S'");
        if (tipoRelatorio == 0) {
            r.modelo = QStringLiteral("RelProdutoMonoR.fr3");
            // UNION ALL matters: a plain UNION would merge two equal lines, so a product sold
            // twice at 10.00 would total 10.00 instead of 20.00. NFC-e and NF-e sales of a product
            // end in one row.
            r.dados.adicionar(consulta(m_dados, QStringLiteral("frxDBVendasR"),
                                       QStringLiteral("SELECT X.CODIGO, X.DESCRICAO, X.NCM, SUM(X.TOTAL) AS TOTAL FROM ("
                                                      "SELECT PR.CODIGO, PR.DESCRICAO, PR.NCM, CAST(D.TOTAL AS NUMERIC(18,2)) AS TOTAL ")
                                           + nfce + QStringLiteral(" UNION ALL SELECT PR.CODIGO, PR.DESCRICAO, PR.NCM, D.TOTAL ") + nfe
                                           + QStringLiteral(") X GROUP BY X.CODIGO, X.DESCRICAO, X.NCM ORDER BY X.CODIGO, X.DESCRICAO"),
                                       {de, ate, empresa, de, ate, empresa}));
        } else {
            r.modelo = QStringLiteral("RelProdutoMonoD.fr3");
            // The product is bound twice in each branch, once for the test against 0 and once for
            // the match. With product 42 the list reads start, end, company, 42, 42 and then the
            // same five again; with 0 the first test holds for every row and the match no longer
            // matters.
            r.dados.adicionar(consulta(
                m_dados, QStringLiteral("frxDBVendasD"),
                QStringLiteral("SELECT X.* FROM (SELECT CAST('NFC-e' AS VARCHAR(5)) AS TIPO, PR.CODIGO, PR.DESCRICAO, M.NUMERO, M.DATA_EMISSAO, "
                               "CAST(M.CHAVE AS VARCHAR(50)) AS CHAVE, CAST(D.TOTAL AS NUMERIC(18,2)) AS TOTAL ")
                    + nfce + QStringLiteral(" AND (? = 0 OR PR.CODIGO = ?) UNION ALL SELECT 'NF-e', PR.CODIGO, PR.DESCRICAO, M.NUMERO, "
                                            "M.DATA_EMISSAO, M.CHAVE, D.TOTAL ")
                    + nfe + QStringLiteral(" AND (? = 0 OR PR.CODIGO = ?)) X ORDER BY X.TIPO, X.CODIGO, X.DESCRICAO"),
                {de, ate, empresa, produto, produto, de, ate, empresa, produto, produto}));
        }
        break;
    }
    }
    return r;
}

} // namespace quorel
