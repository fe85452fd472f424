// The purchase instalments without their window: the split, the down payment, the checks of
// "Gerar" and "Concluir", and what finishing writes from them.
#include "stock/tests/ambiente_compra.h"

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

class ParcelasCompra : public AmbienteCompra {
public:
    QList<std::pair<QDate, Currency>> linhas(const CPParcelaLogica& p)
    {
        QList<std::pair<QDate, Currency>> r;
        for (const ParcelaCompra& l : p.linhas())
            r.append({l.vencimento, l.valor});
        return r;
    }
};

TEST_F(ParcelasCompra, CemEmTresACadaTrintaDias)
{
    CPParcelaLogica p(dados, dialogos);
    p.iniciar(42, 10, 1, QStringLiteral("ALIMENTOS LTDA"), d("100"));
    EXPECT_EQ(p.subTotal(), QStringLiteral("100,00"));
    EXPECT_EQ(p.total(), QStringLiteral("100,00"));
    EXPECT_EQ(p.parcelas, QStringLiteral("1"));
    EXPECT_EQ(p.intervalo, QStringLiteral("1"));
    EXPECT_EQ(p.entrada, QStringLiteral("0,00"));
    const QDate hoje(2024, 1, 31);
    p.parcelas = QStringLiteral("3");
    p.intervalo = QStringLiteral("30");
    ASSERT_TRUE(p.gerar(hoje));
    ASSERT_EQ(p.linhas().size(), 3);
    EXPECT_EQ(linhas(p), (QList<std::pair<QDate, Currency>> {{hoje.addDays(30), d("33.34")}, {hoje.addDays(60), d("33.33")}, {hoje.addDays(90), d("33.33")}}));
    EXPECT_EQ(p.linhas()[0].doc, QStringLiteral("42/1"));
    EXPECT_EQ(p.linhas()[2].doc, QStringLiteral("42/3"));
    EXPECT_EQ(p.totalParcelas(), d("100"));
    // Nothing is written by the dialog itself.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 0);
    ASSERT_TRUE(p.concluir());
    EXPECT_TRUE(p.vPodeFecharCompra);
    EXPECT_TRUE(p.vChamaImpressao);
    const QList<TituloPagar> t = p.titulos(hoje);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].historico, QStringLiteral("REF.COMPRA Nº42"));
    EXPECT_EQ(t[0].compra, 42);
    EXPECT_EQ(t[0].fornecedor, 10);
    // The writer: open titles, remainder = value, keys from the generator.
    const QList<int> chaves = gravarTitulosPagar(dados, t);
    ASSERT_EQ(chaves.size(), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = 42 AND SITUACAO = 'A' AND VL_RESTANTE = VALOR AND VLPAGO = 0 "
                     "AND DESCONTO = 0 AND JUROS = 0 AND FKEMPRESA = 1 AND FKFORNECE = 10"),
              3);
    EXPECT_EQ(decimal("SELECT VALOR FROM CPAGAR WHERE DOC = '42/1'"), d("33.34"));
    EXPECT_EQ(valor("SELECT DTVENCIMENTO FROM CPAGAR WHERE DOC = '42/3'").toDate(), hoje.addDays(90));

    // One instalment: the whole amount, due after one interval.
    p.parcelas = QStringLiteral("1");
    p.intervalo = QStringLiteral("15");
    ASSERT_TRUE(p.gerar(hoje));
    EXPECT_EQ(linhas(p), (QList<std::pair<QDate, Currency>> {{hoje.addDays(15), d("100")}}));
}

TEST_F(ParcelasCompra, EntradaEmDinheiro)
{
    CPParcelaLogica p(dados, dialogos);
    p.iniciar(7, 10, 1, QStringLiteral("ALIMENTOS LTDA"), d("100"));
    p.entrada = QStringLiteral("30,00");
    p.sairEntrada();
    EXPECT_EQ(p.total(), QStringLiteral("70,00"));
    p.parcelas = QStringLiteral("2");
    p.intervalo = QStringLiteral("30");
    ASSERT_TRUE(p.gerar());
    EXPECT_EQ(p.totalParcelas(), d("70"));
    ASSERT_TRUE(p.concluir());
    EXPECT_EQ(p.entradaDinheiro(), d("30"));
    // Generated again with the down payment back to 0: the instalments cover everything and no
    // cash row is left from the first generation.
    p.entrada = QStringLiteral("0");
    ASSERT_TRUE(p.gerar());
    ASSERT_TRUE(p.concluir());
    EXPECT_EQ(p.totalParcelas(), d("100"));
    EXPECT_EQ(p.entradaDinheiro(), d("0"));
    // Everything in cash: no instalments, only the down payment.
    p.entrada = QStringLiteral("100,00");
    p.sairEntrada();
    EXPECT_EQ(p.total(), QStringLiteral("0,00"));
    ASSERT_TRUE(p.gerar());
    EXPECT_TRUE(p.linhas().isEmpty());
    ASSERT_TRUE(p.concluir());
    EXPECT_EQ(p.entradaDinheiro(), d("100"));
    EXPECT_TRUE(p.titulos().isEmpty());
    // More than the purchase is refused.
    p.entrada = QStringLiteral("100,01");
    EXPECT_FALSE(p.concluir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A entrada não pode ser maior que o total da compra!"));
    // A company without a general cash account cannot take a down payment.
    sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = NULL WHERE CODIGO = 1");
    p.entrada = QStringLiteral("10");
    ASSERT_TRUE(p.gerar());
    EXPECT_FALSE(p.concluir());
    EXPECT_FALSE(p.vPodeFecharCompra);
}

TEST_F(ParcelasCompra, ChecagensDeGerarEConcluir)
{
    CPParcelaLogica p(dados, dialogos);
    p.iniciar(8, 10, 1, QStringLiteral("ALIMENTOS LTDA"), d("90"));
    struct Caso {
        const char* parcelas;
        const char* intervalo;
        const char* mensagem;
    };
    // Empty fields get their message, not a conversion error.
    for (const Caso& k : QList<Caso> {{"", "30", "Digite o numero de parcelas "},
                                      {"0", "30", "Digite o numero de parcelas "},
                                      {"3", "", "Digite o intervalo entre parcelas "},
                                      {"3", "0", "Digite o intervalo entre parcelas "}}) {
        p.parcelas = QString::fromLatin1(k.parcelas);
        p.intervalo = QString::fromLatin1(k.intervalo);
        EXPECT_FALSE(p.gerar()) << k.parcelas << "/" << k.intervalo;
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromLatin1(k.mensagem));
        EXPECT_TRUE(p.linhas().isEmpty());
    }
    EXPECT_FALSE(p.concluir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Gere as parcelas!"));
    p.parcelas = QStringLiteral("3");
    p.intervalo = QStringLiteral("30");
    ASSERT_TRUE(p.gerar());
    // An instalment edited so that they no longer add up.
    p.definirParcela(1, QStringLiteral("8/2"), QDate::currentDate().addDays(45), d("31"));
    EXPECT_FALSE(p.concluir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Total das parcelas difere do Total das Compras!"));
    p.definirParcela(2, QStringLiteral("8/3"), QDate::currentDate().addDays(90), d("29"));
    ASSERT_TRUE(p.concluir());
    EXPECT_EQ(p.titulos()[1].vencimento, QDate::currentDate().addDays(45));
    // F3 then F4: nothing left, not accepted.
    p.excluir();
    EXPECT_TRUE(p.linhas().isEmpty());
    p.cancelar();
    EXPECT_FALSE(p.vPodeFecharCompra);
    EXPECT_TRUE(p.titulos().isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 0);
}
