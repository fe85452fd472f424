#pragma once
// One fixture database for the report screens: two companies; counter sales in every status
// (with a kit's lines and a return), with and without customer or salesperson; NF-e issued in
// and out, one issued from a counter sale, one whose key and number differ; receivables,
// payables and the cash book in every state. All dated in March 2026 (and one in February), so
// the expected rows do not depend on the day the tests run.
#include "sales/tests/ambiente_vendas.h"

#include <QDate>
#include <QTime>

namespace quorel::teste {

class AmbienteRelatorios : public AmbienteVendas {
protected:
    const QDate dia {2026, 3, 10}; // a Tuesday
    const QDate inicio {2026, 3, 1};
    const QDate fim {2026, 3, 31};

    void venda(int codigo, const char* situacao, int empresa, QVariant vendedor, QVariant cliente, const QDate& data, const char* total)
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, FK_VENDEDOR, ID_CLIENTE, DATA_EMISSAO, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?)",
            {codigo, QString::fromLatin1(situacao), empresa, vendedor, cliente, data, QString::fromLatin1(total), QString::fromLatin1(total)});
    }
    void itemVenda(int codigo, int venda, int produto, const char* qtd, const char* valorItem, const char* desconto)
    {
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL) "
            "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)) / CAST(? AS NUMERIC(18,3)), ?, ?, CAST(? AS NUMERIC(18,2)) - CAST(? AS NUMERIC(18,2)))",
            {codigo, venda, codigo, produto, QString::fromLatin1(qtd), QString::fromLatin1(valorItem), QString::fromLatin1(qtd),
             QString::fromLatin1(valorItem), QString::fromLatin1(desconto), QString::fromLatin1(valorItem), QString::fromLatin1(desconto)});
    }
    void pagamento(int codigo, int venda, int forma, const char* valor, const char* situacao = "F", const char* tipo = "V")
    {
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO, TIPO) VALUES (?, ?, ?, ?, 0, ?, ?)",
            {codigo, venda, forma, QString::fromLatin1(valor), QString::fromLatin1(situacao), QString::fromLatin1(tipo)});
    }
    void nfe(int codigo, int numero, const char* situacao, const char* geraEs, QVariant fkVenda, int empresa, int vendedor, int cliente,
             const char* total)
    {
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, GERA_ES, FKVENDA, FKEMPRESA, ID_EMITENTE, FK_VENDEDOR, ID_CLIENTE, MOVIMENTO, "
            "DATA_EMISSAO, SUBTOTAL, DESCONTO, FRETE, TOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, 0, 1, ?)",
            {codigo, numero, QString::fromLatin1(situacao), QString::fromLatin1(geraEs), fkVenda, empresa, empresa, vendedor, cliente, dia,
             QString::fromLatin1(total), QString::fromLatin1(total)});
    }
    void itemNfe(int codigo, int nfe, int produto, const char* total, const char* desconto)
    {
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, PRECO, TOTAL, DESCONTO) VALUES (?, ?, 1, ?, 1, ?, ?, ?)",
            {codigo, nfe, produto, QString::fromLatin1(total), QString::fromLatin1(total), QString::fromLatin1(desconto)});
    }

    void SetUp() override
    {
        AmbienteVendas::SetUp();
        sql("UPDATE VENDEDORES SET CMA = 1 WHERE CODIGO = 3");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA) VALUES (4, 'DORA', 1, 'S', 2.50)");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA) VALUES (5, 'ELIS', 1, 'S', 5)");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA) VALUES (6, 'FABIO SEM TAXA', 1, 'S', NULL)");
        produto(4, "KIT CAFE DA MANHA", "7891000000042", "30.00");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (1, 'DINHEIRO', 'D', 'S')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (2, 'CARTAO', 'C', 'S')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (3, 'PIX', 'P', 'S')");

        // Counter sales of company 1 in March.
        venda(101, "F", 1, 5, 20, dia, "90.00"); // ELIS, 100.00 less a 10.00 discount share
        itemVenda(1, 101, 1, "1", "100.00", "10.00");
        pagamento(1, 101, 1, "50.00");
        pagamento(2, 101, 2, "40.00");
        venda(102, "F", 1, 4, QVariant(), dia, "100.00"); // DORA at 2.50 %, no customer
        itemVenda(2, 102, 2, "2", "100.00", "0");
        pagamento(3, 102, 3, "100.00");
        venda(103, "F", 1, QVariant(), 21, dia, "50.00"); // no salesperson
        itemVenda(3, 103, 1, "1", "50.00", "0");
        pagamento(4, 103, 1, "50.00", "C"); // a payment row cancelled on its own
        venda(104, "C", 1, 5, 20, dia, "1000.00"); // cancelled
        itemVenda(4, 104, 1, "10", "1000.00", "0");
        pagamento(5, 104, 2, "1000.00"); // the chart reads the row's status, not the sale's
        venda(105, "A", 1, 5, 20, dia, "300.00"); // open
        itemVenda(5, 105, 3, "3", "300.00", "0");
        venda(106, "G", 1, 1, 20, dia.addDays(1), "60.00"); // saved pre-sale: a kit's lines
        itemVenda(6, 106, 4, "1", "30.00", "0");
        itemVenda(7, 106, 2, "1", "30.00", "0");
        venda(107, "X", 1, 6, 21, dia.addDays(2), "20.00"); // still being typed, salesperson without a rate
        itemVenda(8, 107, 4, "1", "20.00", "0");
        venda(109, "F", 1, 5, 20, QDate(2026, 2, 20), "70.00"); // last month
        itemVenda(10, 109, 1, "1", "70.00", "0");
        pagamento(7, 109, 1, "70.00");
        // A returned sale: closed, one unit of two given back.
        venda(110, "F", 1, 6, 20, dia, "40.00");
        itemVenda(11, 110, 2, "2", "40.00", "0");
        sql("UPDATE VENDAS_DETALHE SET QTD_DEVOLVIDA = 1 WHERE CODIGO = 11");
        // Company 2.
        venda(108, "F", 2, 3, 20, dia, "200.00");
        itemVenda(9, 108, 3, "1", "200.00", "0");
        pagamento(6, 108, 1, "200.00");

        // NF-e: key 501 carries number 7001; the key 7001 is another, cancelled NF-e whose
        // items and payments must not be taken for 501's.
        nfe(501, 7001, "2", "S", QVariant(), 1, 5, 20, "41.00");
        itemNfe(501, 501, 2, "40.00", "0");
        nfe(7001, 9, "3", "S", QVariant(), 1, 5, 20, "999.00");
        itemNfe(7001, 7001, 3, "999.00", "0");
        nfe(502, 7002, "2", "S", 101, 1, 5, 20, "90.00"); // issued from sale 101
        nfe(503, 7003, "2", "N", QVariant(), 1, 5, 20, "80.00"); // moves no stock
        itemNfe(503, 503, 1, "80.00", "0");
        nfe(504, 7004, "2", "S", QVariant(), 2, 3, 21, "100.00"); // company 2, CARLOS at 1 %
        itemNfe(504, 504, 3, "100.00", "0");
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, GERA_ES, FKEMPRESA, ID_EMITENTE, MOVIMENTO, DATA_EMISSAO, TOTAL) "
            "VALUES (505, 7005, '2', 'N', 1, 1, 'E', ?, 10)",
            {dia}); // incoming

        // Money side.
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (1, 'CAIXA GERAL', 'X', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (2, 'BANCO', 'B', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (3, 'CAIXA 01', 'S', 'S', 1)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO) VALUES (1, 'VENDAS')");
        auto caixa = [&](int codigo, const QDate& d, int conta, const char* entrada, const char* saida, int empresa, QVariant fkNfe = {}) {
            sql("INSERT INTO CAIXA (CODIGO, EMISSAO, FKCONTA, FKPLANO, ENTRADA, SAIDA, EMPRESA, FK_NFE, HISTORICO) VALUES (?, ?, ?, 1, ?, ?, ?, ?, 'MOV')",
                {codigo, d, conta, QString::fromLatin1(entrada), QString::fromLatin1(saida), empresa, fkNfe});
        };
        caixa(1, QDate(2026, 2, 5), 1, "500.00", "0", 1);
        caixa(2, QDate(2026, 2, 6), 1, "0", "100.00", 1);
        caixa(3, dia, 1, "15.00", "0", 1, 501);
        caixa(4, dia, 2, "0", "40.00", 1);
        caixa(5, dia, 3, "999.00", "0", 1); // sub-cash: not in the movement
        caixa(6, dia, 1, "70.00", "0", 2);
        caixa(7, QDate(2026, 2, 7), 1, "33.00", "0", 1, 7001);
        auto receber = [&](int codigo, QVariant doc, int cliente, const QDate& venc, const char* valor, const char* restante,
                           const char* situacao, int empresa, QVariant fkNfe = {}) {
            sql("INSERT INTO CRECEBER (CODIGO, DOC, FKCLIENTE, DATA, DTVENCIMENTO, VALOR, VL_RESTANTE, VRECEBIDO, SITUACAO, FKEMPRESA, FK_NFE) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
                {codigo, doc, cliente, dia, venc, QString::fromLatin1(valor), QString::fromLatin1(restante), QString::fromLatin1(situacao),
                 empresa, fkNfe});
        };
        receber(1, QStringLiteral("501-1"), 20, QDate(2026, 3, 20), "25.00", "25.00", "A", 1, 501);
        receber(2, QStringLiteral("R2"), 20, QDate(2026, 3, 1), "100.00", "60.00", "P", 1); // overdue, part paid
        receber(3, QStringLiteral("R3"), 21, QDate(2026, 3, 5), "80.00", "0", "T", 1); // paid
        receber(4, QVariant(), 21, QDate(2026, 3, 1), "70.00", "70.00", "A", 1); // no DOC
        receber(5, QStringLiteral("R5"), 21, QDate(2026, 3, 12), "40.00", "40.00", "A", 2); // company 2, due "today"
        receber(6, QStringLiteral("R6"), 20, QDate(2026, 3, 10), "10.00", "10.00", "A", 1, 7001);
        sql("UPDATE EMPRESA SET JUROS_DIA = 0.5, CARENCIA_JUROS = 2 WHERE CODIGO = 1");
        sql("UPDATE EMPRESA SET JUROS_DIA = 1, CARENCIA_JUROS = 0 WHERE CODIGO = 2");
        sql("INSERT INTO CPAGAR (CODIGO, DOC, FKFORNECE, DATA, DTVENCIMENTO, VALOR, VL_RESTANTE, VLPAGO, SITUACAO, FKEMPRESA) "
            "VALUES (1, 'P1', 22, ?, ?, 300, 300, 0, 'A', 1)",
            {dia, QDate(2026, 3, 15)});
        sql("INSERT INTO CPAGAR (CODIGO, DOC, FKFORNECE, DATA, DTVENCIMENTO, VALOR, VL_RESTANTE, VLPAGO, SITUACAO, FKEMPRESA) "
            "VALUES (2, 'P2', 22, ?, ?, 120, 0, 120, 'T', 2)",
            {dia, QDate(2026, 3, 11)});
        // Settlements for the dashboard: two days, both companies.
        sql("INSERT INTO CRRECEBIMENTO (CODIGO, DATA, VALOR_RECEBIDO, FKKEMPRESA, FKRECEBER) VALUES (1, ?, 150, 1, 2)", {dia});
        sql("INSERT INTO CRRECEBIMENTO (CODIGO, DATA, VALOR_RECEBIDO, FKKEMPRESA, FKRECEBER) VALUES (2, ?, 100, 1, 3)", {dia.addDays(-1)});
        sql("INSERT INTO CRRECEBIMENTO (CODIGO, DATA, VALOR_RECEBIDO, FKKEMPRESA, FKRECEBER) VALUES (3, ?, 999, 2, 5)", {dia});
        sql("INSERT INTO CPPAGAMENTO (CODIGO, DATA, VALOR_RECEBIDO, FKKEMPRESA, FKPAGAR) VALUES (1, ?, 50, 1, 1)", {dia});
        sql("INSERT INTO CPPAGAMENTO (CODIGO, DATA, VALOR_RECEBIDO, FKKEMPRESA, FKPAGAR) VALUES (2, ?, 100, 1, 1)", {dia.addDays(-1)});
    }
};

// The same shop with what the products-sold, purchase, family and financial reports read besides:
// groups, references and cost prices; a product coded above a million; returns (one in part, one
// whole); purchases; quotes; cash sessions; card rows; price dates; a third company coded 150.
class AmbienteRelatoriosFamilia : public AmbienteRelatorios {
protected:
    void SetUp() override
    {
        AmbienteRelatorios::SetUp();
        sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA) VALUES (1, 'GRAOS', 1)");
        sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA) VALUES (2, 'ROUPAS', 1)");
        sql("UPDATE PRODUTO SET GRUPO = 1, PR_CUSTO = 6, REFERENCIA = 'ARZ-5', DATA_PRECO = ?, LOCALIZACAO = 'B2' WHERE CODIGO = 1", {dia});
        sql("UPDATE PRODUTO SET GRUPO = 1, PR_CUSTO = 7, REFERENCIA = 'FJ-1', DATA_PRECO = ?, LOCALIZACAO = 'A1' WHERE CODIGO = 2", {dia});
        sql("UPDATE PRODUTO SET GRUPO = 2, PR_CUSTO = 8, DATA_PRECO = ? WHERE CODIGO = 3", {QDate(2026, 2, 1)});
        sql("UPDATE PRODUTO SET PR_CUSTO = 20 WHERE CODIGO = 4"); // no group
        produto(2000001, "SAL GROSSO", "7891000000059", "5.00");
        sql("UPDATE PRODUTO SET PR_CUSTO = 2 WHERE CODIGO = 2000001");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, UNIDADE, EMPRESA, ATIVO, DATA_PRECO) VALUES (5, 'DA OUTRA', 1, 'UN', 2, 'S', ?)", {dia});
        venda(111, "F", 1, QVariant(), QVariant(), dia, "5.00"); // neither customer nor salesperson
        itemVenda(12, 111, 2000001, "1", "5.00", "0");
        // Returns: one of sale 110's two units; all three of open sale 105's.
        sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, DATA, FKEMPRESA, FK_VENDA, SITUACAO) VALUES (1, ?, 1, 110, 'F')", {dia});
        sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_DEVOLUCAO_ITEM, FK_PRODUTO, QTD, PRECO, TOTAL) VALUES (1, 1, 11, 2, 1, 20, 20)");
        sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, DATA, FKEMPRESA, FK_VENDA, SITUACAO) VALUES (2, ?, 1, 105, 'F')", {dia});
        sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_DEVOLUCAO_ITEM, FK_PRODUTO, QTD, PRECO, TOTAL) VALUES (2, 2, 5, 3, 3, 100, 300)");

        // Purchases: supplier 22 is flagged, 23 is not; one open, one of company 2.
        sql("UPDATE PESSOA SET FORN = 'S', FANTASIA = 'JOSEFINA' WHERE CODIGO = 22");
        sql("UPDATE PESSOA SET FANTASIA = 'ZE' WHERE CODIGO = 20");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI, FORN) VALUES (23, 'ATACADO SEM MARCA', '22.222.222/0001-22', 'N', 'N')");
        auto compra = [&](int id, const char* status, int empresa, int fornecedor, const QDate& emissao, const QDate& entrada, int total) {
            sql("INSERT INTO COMPRA (ID, STATUS, EMPRESA, FORNECEDOR, DTEMISSAO, DTENTRADA, NR_NOTA, TOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {id, QString::fromLatin1(status), empresa, fornecedor, emissao, entrada, QString::number(1000 + id), total});
        };
        compra(1, "F", 1, 22, QDate(2026, 3, 2), QDate(2026, 3, 5), 500);
        compra(2, "F", 1, 23, QDate(2026, 3, 8), QDate(2026, 3, 20), 800);
        compra(3, "A", 1, 22, QDate(2026, 3, 4), QDate(2026, 3, 4), 999);
        compra(4, "F", 2, 22, QDate(2026, 1, 4), QDate(2026, 1, 4), 50);
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM, DESCONTO) VALUES (1, 1, 2, 2, 10, 20, 200, 0)");
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM, DESCONTO) VALUES (2, 1, 1, 1, 50, 6, 300, 0)");
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM, DESCONTO) VALUES (3, 2, 1, 3, 100, 8, 800, 0)");

        // Quotes: one without a salesperson at company 2, one in February without a customer.
        auto orcamento = [&](int codigo, int empresa, QVariant cliente, QVariant vendedor, const QDate& d, int total) {
            sql("INSERT INTO ORCAMENTO (CODIGO, FKEMPRESA, FK_CLIENTE, FKVENDEDOR, DATA, SITUACAO, SUBTOTAL, TOTAL) VALUES (?, ?, ?, ?, ?, 'A', ?, ?)",
                {codigo, empresa, cliente, vendedor, d, total, total});
        };
        orcamento(1, 1, 20, 1, QDate(2026, 3, 5), 100);
        orcamento(2, 2, 21, QVariant(), QDate(2026, 3, 6), 50);
        orcamento(3, 1, QVariant(), 1, QDate(2026, 2, 10), 30);

        // Cash sessions on the sub-cash account: user 1 from 08:00 to 17:30, user 2 at 09:00.
        sql("UPDATE OR INSERT INTO USUARIOS (CODIGO, LOGIN) VALUES (1, 'ADMIN') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO USUARIOS (CODIGO, LOGIN) VALUES (2, 'MARIA') MATCHING (CODIGO)");
        auto movimento = [&](int codigo, const QDate& d, const char* hora, int usuario, int lote, QVariant venda, const char* entrada) {
            sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, DATA, HORA, ID_USUARIO, ID_CONTA_CAIXA, LOTE, FKVENDA, HISTORICO, ENTRADA, SAIDA, TROCA) "
                "VALUES (?, ?, ?, ?, 3, ?, ?, 'VENDA', ?, 0, 0)",
                {codigo, d, QTime::fromString(QString::fromLatin1(hora), QStringLiteral("hh:mm")), usuario, lote, venda, QString::fromLatin1(entrada)});
        };
        movimento(1, dia, "08:00", 1, 7, QVariant(), "100.00");
        movimento(2, dia, "17:30", 1, 7, 101, "90.00");
        movimento(3, dia, "09:00", 2, 8, 102, "100.00");
        movimento(4, dia.addDays(-1), "10:00", 1, 6, QVariant(), "50.00");

        // Card rows and a second chart entry; the third company's bank row.
        sql("UPDATE CAIXA SET ECARTAO = 'C' WHERE CODIGO = 3");
        sql("UPDATE CAIXA SET ECARTAO = 'D' WHERE CODIGO = 6");
        sql("UPDATE CRECEBER SET TIPO = 'R' WHERE CODIGO IN (1, 5)");
        sql("UPDATE CRECEBER SET HISTORICO = 'PARCELA' WHERE CODIGO IN (1, 2)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO) VALUES (2, 'DESPESAS')");
        sql("UPDATE CAIXA SET FKPLANO = 2 WHERE CODIGO = 4");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF) VALUES (150, 'FILIAL CENTO E CINQUENTA', 'FILIAL 150', 'SP')");
        sql("INSERT INTO CAIXA (CODIGO, EMISSAO, FKCONTA, FKPLANO, ENTRADA, SAIDA, EMPRESA, HISTORICO) VALUES (8, ?, 2, 1, 1000, 0, 150, 'DEP')", {dia});
    }
};

} // namespace quorel::teste
