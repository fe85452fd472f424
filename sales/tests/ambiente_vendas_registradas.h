#pragma once
// Recorded counter sales for the returns and the sales list: a sale with its lines, its cash paid
// and change, its instalments, a composed product with two components, a product with a serial.
#include "sales/tests/ambiente_vendas.h"

namespace quorel::teste {

class AmbienteVendasRegistradas : public AmbienteVendas {
protected:
    void SetUp() override
    {
        AmbienteVendas::SetUp();
        // Product 4 is a kit of 2 x product 1 and 3 x product 2; product 5 is sold by serial.
        produto(4, "CESTA BASICA", "7891000000042", "50.00");
        produto(5, "FURADEIRA 500W", "7891000000059", "300.00");
        sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 4");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (4, 1, 2)");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (4, 2, 3)");
        sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE, SITUACAO, DOC_SAIDA, DATA_BAIXA) "
            "VALUES (70, 5, 'SN-0070', 'V', '900', CURRENT_DATE)");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 100");
        sql("UPDATE PRODUTO_GRADE SET QTD = 10");
    }

    // A sale header of the login company, today unless told otherwise.
    void venda(int codigo, const char* situacao, const char* total, const char* dinheiro = "0", const char* troco = "0",
               int empresa = 1, const QDate& data = QDate::currentDate(), const QVariant& necf = {})
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, FKEMPRESA, ID_CLIENTE, FK_VENDEDOR, SITUACAO, TIPO, SUBTOTAL, DESCONTO, "
            "TOTAL, DINHEIRO, TROCO, NECF) VALUES (?, ?, ?, 20, 1, ?, 'V', ?, 0, ?, ?, ?, ?)",
            {codigo, data, empresa, QString::fromLatin1(situacao), QString::fromLatin1(total), QString::fromLatin1(total),
             QString::fromLatin1(dinheiro), QString::fromLatin1(troco), necf});
    }

    void linha(int codigo, int venda, int item, int produto, const char* qtd, const char* total, int grade = 0, int serial = 0)
    {
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, QTD_DEVOLVIDA, PRECO, VALOR_ITEM, VDESCONTO, TOTAL, "
            "FK_GRADE, ID_SERIAL) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?)",
            {codigo, venda, item, produto, QString::fromLatin1(qtd), QString::fromLatin1(total), QString::fromLatin1(total),
             QString::fromLatin1(total), grade ? QVariant(grade) : QVariant(), serial ? QVariant(serial) : QVariant()});
    }

    void parcela(int codigo, int venda, const char* valor, const char* recebido = "0", const QDate& vencimento = QDate::currentDate())
    {
        sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, FKCLIENTE, DTVENCIMENTO, VALOR, VRECEBIDO, JUROS, DESCONTO, VL_RESTANTE) "
            "VALUES (?, ?, 1, 20, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), 0, 0, "
            "CAST(? AS NUMERIC(18,2)) - CAST(? AS NUMERIC(18,2)))",
            {codigo, venda, vencimento, QString::fromLatin1(valor), QString::fromLatin1(recebido), QString::fromLatin1(valor),
             QString::fromLatin1(recebido)});
    }

    // CHAR columns come back padded: trimmed.
    QString texto(const char* consulta, const QVariantList& p = {}) { return valor(consulta, p).toString().trimmed(); }
    // A decimal column read as text with its scale ("18.000", "9.00").
    QString decimal(const char* tabela, const char* coluna, int codigo)
    {
        return valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM %2 WHERE CODIGO = ?")
                         .arg(QString::fromLatin1(coluna), QString::fromLatin1(tabela))
                         .toUtf8()
                         .constData(),
                     {codigo})
            .toString();
    }
    // A stock balance with three decimals (the columns keep more).
    QString quantidade(const char* tabela, const char* coluna, int codigo)
    {
        return valor(QStringLiteral("SELECT CAST(CAST(%1 AS NUMERIC(18,3)) AS VARCHAR(30)) FROM %2 WHERE CODIGO = ?")
                         .arg(QString::fromLatin1(coluna), QString::fromLatin1(tabela))
                         .toUtf8()
                         .constData(),
                     {codigo})
            .toString();
    }
    QString estoque(int produto) { return quantidade("PRODUTO", "QTD_ATUAL", produto); }
};

} // namespace quorel::teste
