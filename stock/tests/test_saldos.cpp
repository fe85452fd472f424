// Balances worked out again from the documents, on a real database: the real and fiscal rebuild
// against hand-computed values and against the engine's running balances, returns counted once
// finished, the zeroing of negatives, and the product history listing the same movements.
#include "db/dataset.h"
#include "stock/manutencao.h"
#include "stock/saldos.h"
#include "stock/tests/ambiente_manutencao.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

class Saldos : public AmbienteManutencao {
public:
    int reconstruir(int modo)
    {
        AcertaSaldoLogica l(dados, dialogos, modo);
        passos.clear();
        l.progresso = [this](int feito, int total) { passos.append({feito, total}); };
        return l.executar();
    }
    QList<QPair<int, int>> passos;
};

} // namespace

TEST_F(Saldos, ReconstroiRealEFiscalDeCadaTipoDeDocumento)
{
    todos();
    sql("UPDATE PRODUTO SET QTD_ATUAL = 999, QTD_FISCAL = 999 WHERE CODIGO IN (10, 13)");
    reconstruir(AcertaSaldoLogica::Real);
    EXPECT_EQ(saldo(10), realEsperado10());
    EXPECT_EQ(saldo(11), d("-3")) << "the kit's component";
    EXPECT_EQ(saldo(12), d("-1")) << "the kit line itself";
    EXPECT_EQ(saldo(13), d("0")) << "no movement: 0";
    EXPECT_EQ(fiscal(10), d("999")) << "the real rebuild leaves the fiscal balance";
    EXPECT_EQ(saldo(20), d("9")) << "another company's product is not touched";
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Atualização concluída com sucesso!"));
    // Progress runs over the company's products, in order, to the end.
    ASSERT_FALSE(passos.isEmpty());
    EXPECT_EQ(passos.back(), (QPair<int, int> {4, 4}));

    reconstruir(AcertaSaldoLogica::Fiscal);
    EXPECT_EQ(fiscal(10), fiscalEsperado10());
    EXPECT_EQ(fiscal(13), d("0"));
    EXPECT_EQ(saldo(10), realEsperado10());
}

// An NF-e line keeps its CFOP as text, a number or not: a CFOP that moves goods moves the fiscal
// stock by the NF-e's direction, whatever way the CFOP itself points (an entry CFOP on an NF-e
// out still takes the goods out); a text that is no CFOP names no CFOP that moves goods, so its
// line moves nothing, and the rebuild reads it without converting the text halfway through.
TEST_F(Saldos, CfopDaLinhaNaoMudaOSentidoDaNFe)
{
    todos();
    nfe(6, 106, "2", "S", 0, 10, "7", "AB12", "S", "2026-03-07");
    nfe(7, 107, "2", "S", 0, 10, "2", "1102", "S", "2026-03-07");
    reconstruir(AcertaSaldoLogica::Fiscal);
    EXPECT_EQ(fiscal(10), fiscalEsperado10() - d("2"));
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Atualização concluída com sucesso!"));
}

TEST_F(Saldos, ReconstrucaoConcordaComOsSaldosDoMotor)
{
    todos();
    TDMEstoque motor(dados);
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = 13"); // its stock came from no document
    moverComoAsTelas(motor);
    EXPECT_EQ(saldo(10), realEsperado10());
    EXPECT_EQ(reconstruir(AcertaSaldoLogica::Real), 0) << "every running balance was already right";
    EXPECT_EQ(saldo(10), realEsperado10());
    EXPECT_EQ(saldo(11), d("-3"));
}

// The goods of a return move when it is finished: a rebuild while it is open, then the finish,
// must not take them out twice.
TEST_F(Saldos, DevolucaoContaSoDepoisDeFinalizada)
{
    compra(1, "F", "N", "2026-03-02", 10, "10");
    sql("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, DATA, FK_EMPRESA, SITUACAO) VALUES (1, '2026-03-04', 1, 'A')");
    sql("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_DEVOLVIDA) VALUES (1, 1, 10, 4)");
    sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, DATA, FKEMPRESA, SITUACAO) VALUES (1, '2026-03-04', 1, 'A')");
    sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_PRODUTO, QTD) VALUES (1, 1, 10, 1)");
    reconstruir(AcertaSaldoLogica::Real);
    EXPECT_EQ(saldo(10), d("10")) << "open returns have moved nothing yet";

    TDMEstoque motor(dados);
    sql("UPDATE DEVOLUCA_COMPRA_M SET SITUACAO = 'F' WHERE CODIGO = 1");
    motor.AtualizaEstoque(10, u'S', u'R', Quantidade(), d("4"));
    sql("UPDATE DEVOLUCAO_MASTER SET SITUACAO = 'F' WHERE CODIGO = 1");
    motor.AtualizaEstoque(10, u'E', u'R', Quantidade(), d("1"));
    EXPECT_EQ(reconstruir(AcertaSaldoLogica::Real), 0);
    EXPECT_EQ(saldo(10), d("7"));

    // Cancelled after finishing: the goods came back, the return counts for nothing.
    sql("UPDATE DEVOLUCA_COMPRA_M SET SITUACAO = 'C' WHERE CODIGO = 1");
    sql("UPDATE DEVOLUCAO_MASTER SET SITUACAO = 'C' WHERE CODIGO = 1");
    reconstruir(AcertaSaldoLogica::Real);
    EXPECT_EQ(saldo(10), d("10"));
}

TEST_F(Saldos, FalhaNoMeioNaoDeixaMetadeReconstruida)
{
    todos();
    sql("UPDATE PRODUTO SET QTD_ATUAL = 999 WHERE CODIGO IN (10, 11, 12, 13)");
    // The last product's update breaks: the earlier ones must not stay written.
    sql("CREATE EXCEPTION TESTE_FALHA 'falha injetada'");
    sql("CREATE TRIGGER TESTE_FALHA_PRODUTO FOR PRODUTO BEFORE UPDATE AS BEGIN "
        "IF (NEW.CODIGO = 13 AND NEW.QTD_ATUAL = 0) THEN EXCEPTION TESTE_FALHA; END");
    EXPECT_ANY_THROW(reconstruir(AcertaSaldoLogica::Real));
    for (int p : {10, 11, 12, 13})
        EXPECT_EQ(saldo(p), d("999")) << p;
}

TEST_F(Saldos, ReconstrucaoDeMuitosProdutosEscreveCadaSaldo)
{
    // More products than one written block holds, some already right: every balance ends exact
    // and only the wrong ones count.
    constexpr int n = 450;
    for (int i = 0; i < n; ++i) {
        const QString certo = QStringLiteral("%1.125").arg(i % 9);
        produto(1000 + i, "EM BLOCO", i % 5 == 0 ? certo.toLatin1().constData() : "-1");
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (?, ?, 'E', ?, 0, DATE '2026-03-01')",
            {5000 + i, 1000 + i, certo});
    }
    EXPECT_EQ(reconstruir(AcertaSaldoLogica::Real), n - n / 5 + 1) << "product 13 had 5 with no document";
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(saldo(1000 + i), d(QStringLiteral("%1.125").arg(i % 9).toLatin1().constData())) << 1000 + i;
    EXPECT_EQ(saldo(13), d("0"));
    EXPECT_EQ(passos.back(), (QPair<int, int> {n + 4, n + 4}));
}

TEST_F(Saldos, ZeraNegativoUmaVez)
{
    sql("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, SITUACAO, FKEMPRESA) VALUES (1, '2026-03-05', 'F', 1)");
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (1, 1, 1, 10, 4)");
    sql("UPDATE PRODUTO SET QTD_ATUAL = -2 WHERE CODIGO IN (10, 13)"); // 13: no documents, balance 0
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (2, 1, 2, 20, 6)"); // another company
    ZeraNegativoLogica z(dados, dialogos);
    EXPECT_EQ(z.executar(), 1);
    EXPECT_EQ(saldo(10), d("0"));
    EXPECT_EQ(saldo(13), d("-2")) << "a stored negative with a document balance that is not is left alone";
    EXPECT_EQ(saldo(20), d("9"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = 10 AND E_S = 'E' AND QTD_A = 4 AND QTD_F = 0 "
                     "AND DATA = CURRENT_DATE AND TIPO IS NULL"),
              1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE"), 1);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Atualização concluída com sucesso!")});
    // A second run finds nothing and says nothing.
    EXPECT_EQ(z.executar(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE"), 1);
    EXPECT_EQ(dialogos.mensagens().size(), 1);
    // The rebuild agrees with the zeroed balance.
    AcertaSaldoLogica(dados, dialogos).executar();
    EXPECT_EQ(saldo(10), d("0"));
}

// The history lists the movements the rebuild sums: per product, in minus out is the balance.
TEST_F(Saldos, HistoricoListaOsMesmosMovimentos)
{
    todos();
    HistoricoLogica h(dados, dialogos);
    h.aoMostrar(QDate(2026, 3, 20));
    EXPECT_EQ(h.inicio(), QDate(2026, 3, 1));
    h.setProduto(10);
    Dataset& r = h.consultar();
    QStringList tipos;
    Quantidade entradas, saidas;
    for (r.primeiro(); !r.eof(); r.proximo()) {
        tipos << r.texto(QStringLiteral("TIPO")).trimmed() + u':' + r.dinheiro(QStringLiteral("QTDRENTRADA")).toString(2) + u'/'
                + r.dinheiro(QStringLiteral("QTDRSAIDA")).toString(2);
        entradas += r.dinheiro(QStringLiteral("QTDRENTRADA"));
        saidas += r.dinheiro(QStringLiteral("QTDRSAIDA"));
        EXPECT_EQ(r.texto(QStringLiteral("DESCRICAO")).trimmed(), QStringLiteral("ARROZ TIPO 1"));
    }
    EXPECT_EQ(entradas - saidas, realEsperado10());
    // Ordered by date, then kind.
    const QStringList esperado {
        QStringLiteral("COMPRA:20.00/0.00"),
        QStringLiteral("CANCELAMENTO DE COMPRA:5.00/5.00"),
        QStringLiteral("CANCELAMENTO DEVOLUÇÃO DE COMPRA:2.00/2.00"),
        QStringLiteral("DEVOLUÇÃO DE COMPRA:0.00/3.00"),
        QStringLiteral("CANCELAMENTO DE VENDA:1.00/1.00"),
        QStringLiteral("VENDA:0.00/2.00"),
        QStringLiteral("CANCELAMENTO DEVOLUÇÃO DE VENDA:2.00/2.00"),
        QStringLiteral("DEVOLUÇÃO DE VENDA:1.00/0.00"),
        QStringLiteral("NFE - ENTRADA:6.00/0.00"),
        QStringLiteral("NFE - SAÍDA:0.00/4.00"),
        QStringLiteral("CANCELAMENTO OS:3.00/3.00"),
        QStringLiteral("OS:0.00/1.00"),
        QStringLiteral("ACERTO ESTOQUE - ENTRADA:0.50/0.00"),
        QStringLiteral("ACERTO ESTOQUE - SAÍDA:0.00/0.25"),
    };
    EXPECT_EQ(tipos, esperado);

    // All products: the kit's component has its composition row.
    h.setProduto(0);
    Dataset& todosRows = h.consultar();
    ASSERT_TRUE(todosRows.localizar(QStringLiteral("CODIGO"), 11));
    EXPECT_EQ(todosRows.texto(QStringLiteral("TIPO")).trimmed(), QStringLiteral("VENDA COMPOSIÇÃO"));
    EXPECT_EQ(todosRows.valor(QStringLiteral("NUMERO")).toInt(), 1);

    // A period: only the purchase days.
    h.setProduto(10);
    h.setPeriodo(true, QDate(2026, 3, 2), QDate(2026, 3, 3));
    EXPECT_EQ(h.consultar().registros(), 2);
    h.setPeriodo(true, QDate(2026, 3, 5), QDate(2026, 3, 1));
    EXPECT_THROW(h.consultar(), Erro) << "an end before the start";
    h.setPeriodo(true, QDate(2026, 2, 10), QDate(2026, 2, 10));
    h.aoSairInicio();
    EXPECT_EQ(h.fim(), QDate(2026, 2, 28));
    EXPECT_FALSE(h.imprimir());
    EXPECT_EQ(dialogos.mensagens().back(), QStringLiteral("Informações não encontradas!"));
}
