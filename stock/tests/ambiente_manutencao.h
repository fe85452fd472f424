#pragma once
// A shop with one document of each kind that moves stock, written as their screens leave them
// (several of those screens are built elsewhere): product 10 is bought, returned both ways,
// sold, sold through a kit, adjusted, on NF-e in and out, on an NFC-e and on service orders,
// each with a cancelled or open twin that must not count. The expected balances are worked out
// by hand next to each document.
#include "app/data/estoque.h"
#include "stock/tests/ambiente_estoque.h"

namespace quorel::teste {

class AmbienteManutencao : public AmbienteEstoque {
public:
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        produto(10, "ARROZ TIPO 1");
        produto(11, "COMPONENTE DO KIT");
        produto(12, "KIT CESTA");
        produto(13, "SEM MOVIMENTO", "5");
        produto(20, "DA OUTRA LOJA", "9", 2);
        sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 12");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, OPERACAO, ATIVO) VALUES (5102, 'VENDA', 'S', 'S', 'I', 'S') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, OPERACAO, ATIVO) VALUES (6102, 'VENDA FORA', 'S', 'S', 'E', 'S') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, OPERACAO, ATIVO) VALUES (1102, 'COMPRA', 'E', 'S', 'I', 'S') MATCHING (CODIGO)");
    }

    // Purchases: finished and fiscal (+20 real, +20 fiscal); cancelled (nets to zero).
    void compras()
    {
        compra(1, "F", "S", "2026-03-02", 10, "20");
        compra(2, "C", "N", "2026-03-03", 10, "5");
    }
    void compra(int id, const char* status, const char* fiscal, const char* data, int produto, const char* qtd)
    {
        sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (?, ?, ?, ?, 1)",
            {id, QString::fromLatin1(status), QString::fromLatin1(fiscal), QDate::fromString(QString::fromLatin1(data), Qt::ISODate)});
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, E_MEDIO) VALUES (?, ?, 1, ?, ?, ?)",
            {id * 10, id, produto, QString::fromLatin1(qtd), QString::fromLatin1(qtd)});
    }
    // Purchase returns: finished (-3), open (not yet), cancelled (nets to zero).
    void devolucoesCompra()
    {
        int n = 0;
        for (const auto& [situacao, qtd] : {std::pair {"F", "3"}, {"A", "4"}, {"C", "2"}}) {
            ++n;
            sql("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, DATA, FK_EMPRESA, SITUACAO) VALUES (?, '2026-03-04', 1, ?)",
                {n, QString::fromLatin1(situacao)});
            sql("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_DEVOLVIDA) VALUES (?, ?, 10, ?)",
                {n, n, QString::fromLatin1(qtd)});
        }
    }
    // Sales: finished (-2), cancelled (nets to zero), a line brought from a service order (OS
    // 'S': left to the order), a kit of 1 whose component goes out by 3.
    void vendas()
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, SITUACAO, FKEMPRESA) VALUES (1, '2026-03-05', 'F', 1)");
        sql("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, SITUACAO, FKEMPRESA) VALUES (2, '2026-03-05', 'C', 1)");
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (1, 1, 1, 10, 2)");
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, OS) VALUES (2, 1, 2, 10, 7, 'S')");
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (3, 2, 1, 10, 1)");
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (4, 1, 3, 12, 1)");
        sql("INSERT INTO VENDAS_COMPOSICAO (CODIGO, FK_VENDA_DETALHE, ID_PRODUTO, QTD) VALUES (1, 4, 11, 3)");
    }
    // Customer returns: finished (+1), open (not yet), cancelled (nets to zero).
    void devolucoesVenda()
    {
        int n = 0;
        for (const auto& [situacao, qtd] : {std::pair {"F", "1"}, {"A", "5"}, {"C", "2"}}) {
            ++n;
            sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, DATA, FKEMPRESA, SITUACAO) VALUES (?, '2026-03-06', 1, ?)",
                {n, QString::fromLatin1(situacao)});
            sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_PRODUTO, QTD) VALUES (?, ?, 10, ?)",
                {n, n, QString::fromLatin1(qtd)});
        }
    }
    // NF-e: authorised out (-4 real and fiscal), authorised in (+6 both), cancelled out (nothing),
    // out made from a sale (fiscal -8 only), a line that moves no stock (fiscal -5 only). The
    // items carry the mark the authorisation ('2') and the cancellation ('3') leave on them.
    void nfes()
    {
        nfe(1, 101, "2", "S", 0, 10, "4", "5102", "S", "2026-03-07");
        nfe(2, 102, "2", "E", 0, 10, "6", "1102", "S", "2026-03-07");
        nfe(3, 103, "3", "S", 0, 10, "9", "5102", "S", "2026-03-07");
        nfe(4, 104, "2", "S", 1, 10, "8", "5102", "S", "2026-03-07");
        nfe(5, 105, "2", "S", 0, 10, "5", "5102", "N", "2026-03-07");
    }
    void nfe(int codigo, int numero, const char* situacao, const char* movimento, int venda, int produto, const char* qtd,
             const char* cfop, const char* geraEs, const char* data, int empresa = 1)
    {
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, MOVIMENTO, FKVENDA, DATA_EMISSAO, FKEMPRESA) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {codigo, numero, QString::fromLatin1(situacao), QString::fromLatin1(movimento), venda > 0 ? QVariant(venda) : QVariant(),
             QDate::fromString(QString::fromLatin1(data), Qt::ISODate), empresa});
        const QString s = QString::fromLatin1(situacao);
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, CFOP, GERA_ES, SITUACAO) VALUES (?, ?, 1, ?, ?, ?, ?, ?)",
            {codigo, codigo, produto, QString::fromLatin1(qtd), QString::fromLatin1(cfop), QString::fromLatin1(geraEs),
             s == u"2" || s == u"3" ? QVariant(s) : QVariant(QStringLiteral("1"))});
    }
    // NFC-e: transmitted (fiscal -2), cancelled (nothing).
    void nfces()
    {
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SITUACAO, DATA_EMISSAO, FKEMPRESA, FK_VENDA) VALUES (1, 1, 'T', '2026-03-08', 1, 1)");
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SITUACAO, DATA_EMISSAO, FKEMPRESA, FK_VENDA) VALUES (2, 2, 'C', '2026-03-08', 1, 2)");
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (1, 1, 1, 10, 2)");
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (2, 2, 1, 10, 9)");
    }
    // Service orders: concluded (-1), cancelled (nets to zero).
    void ordens()
    {
        sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, DATA_INICIO, FK_EMPRESA) VALUES (1, 'F', '2026-03-09', 1)");
        sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, DATA_INICIO, FK_EMPRESA) VALUES (2, 'C', '2026-03-09', 1)");
        sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD) VALUES (1, 1, 10, 1)");
        sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD) VALUES (2, 2, 10, 3)");
    }
    // Adjustments: real in 0.5 and out 0.25; a fiscal entry of 7 (real part 0).
    void acertos()
    {
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (1, 10, 'E', 0.5, 0, '2026-03-10')");
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (2, 10, 'S', 0.25, 0, '2026-03-10')");
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (3, 10, 'E', 0, 7, '2026-03-10')");
    }
    void todos()
    {
        compras();
        devolucoesCompra();
        vendas();
        devolucoesVenda();
        nfes();
        nfces();
        ordens();
        acertos();
    }
    // By hand: 20 - 3 - 2 + 1 - 4 + 6 - 1 + 0.5 - 0.25.
    static Currency realEsperado10() { return d("17.25"); }
    // By hand: 20 - 2 - 4 + 6 - 8 - 5 + 7.
    static Currency fiscalEsperado10() { return d("14"); }

    // What the screens of those documents did to the running balance, through the engine.
    void moverComoAsTelas(TDMEstoque& m)
    {
        const Quantidade z;
        m.AtualizaEstoque(10, u'E', u'R', z, d("20")); // purchase 1 finished
        m.AtualizaEstoque(10, u'E', u'R', z, d("5")); // purchase 2 finished ...
        m.AtualizaEstoque(10, u'S', u'R', z, d("5")); // ... and cancelled
        m.AtualizaEstoque(10, u'S', u'R', z, d("3")); // purchase return finished
        m.AtualizaEstoque(10, u'S', u'R', z, d("2")); // purchase return 3 finished ...
        m.AtualizaEstoque(10, u'E', u'R', z, d("2")); // ... and cancelled
        m.AtualizaEstoque(10, u'S', u'R', z, d("2")); // sale 1
        m.AtualizaEstoque(12, u'S', u'R', z, d("1")); // the kit line
        m.AtualizaEstoque(11, u'S', u'R', z, d("3")); // its component
        m.AtualizaEstoque(10, u'S', u'R', z, d("1")); // sale 2 ...
        m.AtualizaEstoque(10, u'E', u'R', z, d("1")); // ... cancelled
        m.AtualizaEstoque(10, u'E', u'R', z, d("1")); // customer return finished
        m.AtualizaEstoque(10, u'E', u'R', z, d("2")); // customer return 3 finished ...
        m.AtualizaEstoque(10, u'S', u'R', z, d("2")); // ... and cancelled
        m.AtualizaEstoqueReal(QStringLiteral("NFE"), 1, 0, u'S');
        m.AtualizaEstoqueReal(QStringLiteral("NFE"), 2, 0, u'E');
        m.AtualizaEstoqueReal(QStringLiteral("NFE"), 3, 0, u'S'); // NF-e 103 authorised ...
        m.AtualizaEstoqueReal(QStringLiteral("NFE"), 3, 0, u'E'); // ... and cancelled
        m.AtualizaEstoqueReal(QStringLiteral("NFE"), 4, 1, u'S'); // from a sale: the sale moved it
        m.AtualizaEstoqueReal(QStringLiteral("NFE"), 5, 0, u'S'); // GERA_ES 'N'
        m.AtualizaEstoque(10, u'S', u'R', z, d("1")); // service order concluded
        m.AtualizaEstoque(10, u'S', u'R', z, d("3")); // order 2 concluded ...
        m.AtualizaEstoque(10, u'E', u'R', z, d("3")); // ... and cancelled
        m.AtualizaEstoque(10, u'E', u'R', z, d("0.5")); // adjustments
        m.AtualizaEstoque(10, u'S', u'R', z, d("0.25"));
    }
};

} // namespace quorel::teste
