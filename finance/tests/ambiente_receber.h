#pragma once
// The finance shop with receivables to settle: a card payment method with a 2.5 % fee, the
// company's interest settings, and helpers that write receivables and read them back.
#include "finance/tests/ambiente_financeiro.h"

#include <QDate>

namespace quorel::teste {

inline Currency din(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

class AmbienteReceber : public AmbienteFinanceiro {
protected:
    void SetUp() override
    {
        AmbienteFinanceiro::SetUp();
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, TAXA) VALUES (3, 'CARTAO CREDITO', 'C', 'X', 'S', 2.5)");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, TAXA) VALUES (4, 'CARTAO DEBITO', 'C', 'X', 'S', 3)");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (5, 'FIADO', 'F', 'X', 'S')");
    }

    // A receivable of `valor` due on `vencimento`, open, of the customer and company given.
    void receber(int codigo, const char* valor, const QDate& vencimento, int cliente = 20, int empresa = 1, const char* flag = "N",
                 const char* tipo = "T")
    {
        sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, HISTORICO, DESCONTO, JUROS, VRECEBIDO, "
            "VL_RESTANTE, SITUACAO, FKEMPRESA, TIPO, FLAG) VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, 'VENDA', 0, 0, 0, "
            "CAST(? AS NUMERIC(18,2)), 'A', ?, ?, ?)",
            {codigo, vencimento.addDays(-30), cliente, QStringLiteral("DOC%1").arg(codigo), QString::fromLatin1(valor), vencimento,
             QString::fromLatin1(valor), empresa, QString::fromLatin1(tipo), QString::fromLatin1(flag)});
    }
    void empresaJuros(int carencia, const char* jurosDia)
    {
        sql("UPDATE EMPRESA SET CARENCIA_JUROS = ?, JUROS_DIA = CAST(? AS NUMERIC(15,2)) WHERE CODIGO = 1",
            {carencia, QString::fromLatin1(jurosDia)});
    }
    QString situacao(int codigo) { return texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = ?", {codigo}); }
    QString restante(int codigo) { return dinheiro("SELECT VL_RESTANTE FROM CRECEBER WHERE CODIGO = ?", {codigo}); }
};

} // namespace quorel::teste
