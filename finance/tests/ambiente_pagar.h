/*
 * Extends the receivables fixture with what payables need, then lets tests write a payable in one
 * call and read its state, remaining and paid amounts as text. Every payable starts open and
 * wholly unpaid, so a test can compare the same columns before and after an operation.
 */
#pragma once
// The finance shop with payables: two suppliers, debit entries of the chart and the company's
// transfer entries, and helpers that write payables and read them back.
#include "finance/tests/ambiente_receber.h"

#include <QDate>

namespace quorel::teste {

class AmbientePagar : public AmbienteReceber {
protected:
    void SetUp() override
    {
        // Must come first: the UPDATE at the end needs company 1 to exist, and an UPDATE that
        // matches no row raises no error.
        AmbienteReceber::SetUp();
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, FORN, ATIVO, EMPRESA) VALUES (30, 'DISTRIBUIDORA D''OESTE LTDA', "
            "'OESTE', '60701190000104', 'S', 'S', 1)");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, FORN, ATIVO, EMPRESA) VALUES (31, 'ATACADO BOM PRECO', 'BOM PRECO', "
            "'33000167000101', 'S', 'S', 1)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (3, 'TRANSFERENCIA (C)', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (4, 'TRANSFERENCIA (D)', 'D')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (20, 'PAGAMENTO DE FORNECEDORES', 'D')");
        sql("UPDATE EMPRESA SET ID_PLANO_TRANSFERENCIA_C = 3, ID_PLANO_TRANSFERENCIA_D = 4 WHERE CODIGO = 1");
    }

    // A payable of `valor` due on `vencimento`, open, of the supplier and company given.
    void pagar(int codigo, const char* valor, const QDate& vencimento, int fornecedor = 30, int empresa = 1, const char* flag = "N",
               int compra = 0)
    {
        // The amount is bound twice, so VALOR and VL_RESTANTE start equal: "100.00" gives 100.00
        // in both, with VLPAGO 0. It travels as text and is cast by the database, which avoids
        // binary rounding. The issue date is set 30 days before the due date, and a compra of 0 is
        // stored as NULL.
        sql("INSERT INTO CPAGAR (CODIGO, DATA, FKFORNECE, DOC, VALOR, DTVENCIMENTO, HISTORICO, DESCONTO, JUROS, VLPAGO, "
            "VL_RESTANTE, SITUACAO, FKEMPRESA, FLAG, FK_COMPRA) VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, 'MERCADORIA', 0, 0, 0, "
            "CAST(? AS NUMERIC(18,2)), 'A', ?, ?, ?)",
            {codigo, vencimento.addDays(-30), fornecedor, QStringLiteral("NF%1").arg(codigo), QString::fromLatin1(valor), vencimento,
             QString::fromLatin1(valor), empresa, QString::fromLatin1(flag), compra > 0 ? QVariant(compra) : QVariant(QMetaType::fromType<int>())});
    }
    QString situacaoCP(int codigo) { return texto("SELECT SITUACAO FROM CPAGAR WHERE CODIGO = ?", {codigo}); }
    QString restanteCP(int codigo) { return dinheiro("SELECT VL_RESTANTE FROM CPAGAR WHERE CODIGO = ?", {codigo}); }
    QString pagoCP(int codigo) { return dinheiro("SELECT VLPAGO FROM CPAGAR WHERE CODIGO = ?", {codigo}); }
};

} // namespace quorel::teste
