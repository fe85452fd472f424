// The commission instalments of an order: the split with its rounding on the first instalment,
// the dates by the interval, the total check, and the running account written only when the
// dialog concludes.
#include "sales/ficha_pedido.h"
#include "sales/tests/ambiente_vendas.h"

namespace quorel::teste {
namespace {

using vendas::FichaPedidoLogica;

class FichaPedido : public AmbienteVendas {
protected:
    void SetUp() override
    {
        AmbienteVendas::SetUp();
        sql("UPDATE EMPRESA SET ID_PLA_CONTA_FICHA_CLI = 44 WHERE CODIGO = 1");
    }
    QStringList valores(const FichaPedidoLogica& f)
    {
        QStringList r;
        for (const auto& p : f.parcelas)
            r << p.data.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + p.valor.toString(2);
        return r;
    }
    int linhasNaConta() { return valor("SELECT COUNT(*) FROM PESSOA_CONTA WHERE FKPEDIDO = 7").toInt(); }
};

TEST_F(FichaPedido, DivisaoComADiferencaNaPrimeira)
{
    const QDate hoje(2024, 3, 1);
    struct Caso {
        const char* total;
        const char* parcelas;
        const char* intervalo;
        QStringList esperado;
    } casos[] = {
        {"100.00", "3", "30", {"31/03/2024 33.34", "30/04/2024 33.33", "30/05/2024 33.33"}},
        {"10.00", "3", "1", {"02/03/2024 3.34", "03/03/2024 3.33", "04/03/2024 3.33"}},
        {"0.01", "3", "1", {"02/03/2024 0.01", "03/03/2024 0.00", "04/03/2024 0.00"}},
        {"55.00", "1", "1", {"02/03/2024 55.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        FichaPedidoLogica f(dados, dialogos, *Currency::parse(QString::fromLatin1(c.total)), 7, 22, QStringLiteral("SAL"));
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(f.gerar(QString::fromLatin1(c.parcelas), QString::fromLatin1(c.intervalo), hoje));
        EXPECT_EQ(valores(f), c.esperado);
        EXPECT_EQ(f.totalParcelas(), f.total());
    }
    EXPECT_EQ(linhasNaConta(), 0) << "nothing reaches the account before concluding";
}

TEST_F(FichaPedido, ContaRecebeSoAoConcluir)
{
    FichaPedidoLogica f(dados, dialogos, Currency::fromInt(100), 7, 22, QStringLiteral("SEMENTE"));
    f.abrir();
    EXPECT_TRUE(f.parcelas.isEmpty());
    // Refusals: zero instalments, a number that is not one.
    dialogos.confirmacoes = {true, true};
    EXPECT_FALSE(f.gerar(QStringLiteral("0"), QStringLiteral("30")));
    EXPECT_FALSE(f.gerar(QStringLiteral(""), QStringLiteral("30")));
    EXPECT_EQ(dialogos.mensagens().first(), QStringLiteral("Digite o numero de parcelas "));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(f.gerar(QStringLiteral("3"), QStringLiteral("30")));
    // An edit that breaks the sum blocks concluding; restored, it concludes.
    f.parcelas[1].valor = Currency::fromInt(40);
    dialogos.registros.clear();
    EXPECT_FALSE(f.concluir());
    EXPECT_EQ(dialogos.mensagens(),
              QStringList {QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!")});
    EXPECT_EQ(linhasNaConta(), 0);
    f.parcelas[1].valor = *Currency::parse(u"33.33");
    ASSERT_TRUE(f.concluir());
    EXPECT_EQ(valor("SELECT LIST(HISTORICO || '|' || DOCUMENTO || '|' || FKPESSOA || '|' || FKPLANO || '|' || CAST(ENTRADA AS VARCHAR(20)) "
                    "|| '|' || SAIDA, ';') FROM (SELECT * FROM PESSOA_CONTA ORDER BY CODIGO)")
                  .toString(),
              QStringLiteral("REF.PEDIDO Nº7 - PARCELA 1|SEMENTE|22|44|33.34|0.00;REF.PEDIDO Nº7 - PARCELA 2|SEMENTE|22|44|33.33|0.00;"
                             "REF.PEDIDO Nº7 - PARCELA 3|SEMENTE|22|44|33.33|0.00"));

    // Opened again: the rows come back. Generating again and cancelling (the dialog dropped
    // without concluding) leaves the account as it was; concluding again replaces, never adds.
    FichaPedidoLogica outra(dados, dialogos, Currency::fromInt(100), 7, 22, QStringLiteral("SEMENTE"));
    outra.abrir();
    EXPECT_EQ(outra.parcelas.size(), 3);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(outra.gerar(QStringLiteral("2"), QStringLiteral("15")));
    EXPECT_EQ(linhasNaConta(), 3);
    ASSERT_TRUE(outra.concluir());
    EXPECT_EQ(linhasNaConta(), 2);
    // Concluding with no rows: finished without any row.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(outra.excluir());
    ASSERT_TRUE(outra.concluir());
    EXPECT_EQ(linhasNaConta(), 0);
}

} // namespace
} // namespace quorel::teste
