// The month's PIS/COFINS assessment kept while the lines are written: the codes of each regime and
// rate, the credits used against the contribution (the month's first, then the earlier months',
// oldest first) and the returned sales of the cumulative regime. Each written file is recounted by
// the register checker.
#include "bookkeeping/apuracao_contribuicoes.h"
#include "bookkeeping/tests/spedpiscofins_teste.h"

#include <gtest/gtest.h>

namespace quorel::testes {
namespace {

namespace pc = quorel::spedpiscofins;
using Tributo = pc::ApuracaoContribuicoes::Tributo;

Currency v(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

TEST(ApuracaoContribuicoes, CodigoDaContribuicaoPorRegimeEAliquota)
{
    using R = pc::TVORaCodIncTrib;
    struct Caso {
        R regime;
        Tributo t;
        const char *cst, *aliquota, *codigo;
    };
    const Caso casos[] = {
        {R::codEscrOpIncNaoCumulativo, Tributo::Pis, "01", "1.65", "01"},
        {R::codEscrOpIncNaoCumulativo, Tributo::Cofins, "01", "7.6", "01"},
        {R::codEscrOpIncNaoCumulativo, Tributo::Pis, "02", "2.1", "02"},
        {R::codEscrOpIncNaoCumulativo, Tributo::Pis, "01", "0.65", "02"},
        {R::codEscrOpIncNaoCumulativo, Tributo::Pis, "03", "0", "03"},
        {R::codEscrOpIncCumulativo, Tributo::Pis, "01", "0.65", "51"},
        {R::codEscrOpIncCumulativo, Tributo::Cofins, "01", "3", "51"},
        {R::codEscrOpIncCumulativo, Tributo::Cofins, "02", "4", "52"},
        {R::codEscrOpIncAmbos, Tributo::Pis, "01", "1.65", "01"},
        {R::codEscrOpIncAmbos, Tributo::Cofins, "01", "3", "51"},
        {R::codEscrOpIncCumulativo, Tributo::Pis, "05", "0.65", "31"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(pc::ApuracaoContribuicoes::codigoContribuicao(k.regime, k.t, QString::fromLatin1(k.cst), v(k.aliquota)),
                  QString::fromLatin1(k.codigo))
            << k.cst << " " << k.aliquota;
    EXPECT_EQ(pc::ApuracaoContribuicoes::naturezaDoCredito(QStringLiteral("1102")), pc::TVORaNatBcCred::bccAqBensRevenda);
    EXPECT_EQ(pc::ApuracaoContribuicoes::naturezaDoCredito(QStringLiteral("2403")), pc::TVORaNatBcCred::bccAqBensRevenda);
    EXPECT_EQ(pc::ApuracaoContribuicoes::naturezaDoCredito(QStringLiteral("1101")), pc::TVORaNatBcCred::bccAqBensUtiComoInsumo);
    EXPECT_EQ(pc::ApuracaoContribuicoes::naturezaDoCredito(QStringLiteral("1411")), pc::TVORaNatBcCred::bccDevolucaoSujeita);
    EXPECT_EQ(pc::ApuracaoContribuicoes::naturezaDoCredito(QStringLiteral("1949")), pc::TVORaNatBcCred::bccOutrasOpeComDirCredito);
}

// A non-cumulative month: the credit larger than the contribution is used up to it and the rest
// stays; an earlier month's credit is kept whole for later; block 1 controls it.
TEST(ApuracaoContribuicoes, CreditosDoMesAntesDosAnterioresESaldo)
{
    const Gerado g = gerar([](pc::TVORaSPEDPisCofins& s) {
        minimo(s);
        s.Bloco_0.Registro0110New().COD_INC_TRIB = pc::TVORaCodIncTrib::codEscrOpIncNaoCumulativo;
        pc::ApuracaoContribuicoes a(pc::TVORaCodIncTrib::codEscrOpIncNaoCumulativo);
        a.creditoAnterior({Tributo::Pis, QDate(2023, 1, 1), QStringLiteral("101"), v("20"), v("5"), v("15")});
        a.somar(Tributo::Pis, QStringLiteral("01"), QStringLiteral("5102"), v("1000"), v("1000"), v("1.65")); // 16,50 due
        a.somar(Tributo::Pis, QStringLiteral("50"), QStringLiteral("1102"), v("600"), v("600"), v("1.65")); // 9,90
        a.somar(Tributo::Pis, QStringLiteral("50"), QStringLiteral("1202"), v("100"), v("100"), v("1.65")); // 1,65
        a.somar(Tributo::Pis, QStringLiteral("06"), QStringLiteral("5102"), v("80"), Currency(), Currency()); // zero rate
        a.somar(Tributo::Pis, QStringLiteral("49"), QStringLiteral("5949"), v("30"), Currency(), Currency()); // no revenue
        a.preencher(s.Bloco_M, QDate(2023, 3, 1));
        a.preencherControle(s.Bloco_1);
        EXPECT_EQ(a.aRecolher(Tributo::Pis), Currency());
        // 11,55 of this month's credit and 4,95 of January's pay the 16,50: 10,05 of January's stays.
        const auto fim = a.creditosAoFim();
        ASSERT_EQ(fim.size(), 1);
        EXPECT_EQ(fim[0].periodo, QDate(2023, 1, 1));
        EXPECT_EQ(fim[0].usado, v("9.95"));
        EXPECT_EQ(fim[0].saldo, v("10.05"));
        EXPECT_EQ(a.pendencias.size(), 1) << a.pendencias.join(u'|').toStdString(); // the M410 of CST 06
    });
    const QStringList m = doBloco(g.linhas, u'M');
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M100|")), QStringLiteral("|M100|101|0|700,00|1,6500|||11,55|0,00|0,00|0,00|11,55|0|11,55|0,00|"));
    EXPECT_TRUE(m.contains(QStringLiteral("|M105|01|50|600,00||600,00|600,00||||")));
    EXPECT_TRUE(m.contains(QStringLiteral("|M105|12|50|100,00||100,00|100,00||||")));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M200|")), QStringLiteral("|M200|16,50|11,55|4,95|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M210|")), QStringLiteral("|M210|01|1000,00|1000,00|0,00|0,00|1000,00|1,6500|||16,50|0,00|0,00|||16,50|"));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M400|")), QStringLiteral("|M400|06|80,00|||"));
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|1100|")),
              QStringLiteral("|1100|012023|01||101|20,00|0,00|20,00|5,00|0,00|0,00|15,00|4,95|0,00|0,00|0,00|0,00|10,05|"));
}

// A cumulative month (presumed profit): the basic rates give code 51, a returned sale reduces its
// rate's base (M215), what is due goes to revenue code 8109-02 (M205), and a credit code is not
// credited.
TEST(ApuracaoContribuicoes, RegimeCumulativoDevolucaoReduzABase)
{
    const Gerado g = gerar([](pc::TVORaSPEDPisCofins& s) {
        minimo(s);
        s.Bloco_0.Registro0110New().COD_INC_TRIB = pc::TVORaCodIncTrib::codEscrOpIncCumulativo;
        pc::ApuracaoContribuicoes a(pc::TVORaCodIncTrib::codEscrOpIncCumulativo);
        a.somar(Tributo::Pis, QStringLiteral("01"), QStringLiteral("5102"), v("1000"), v("1000"), v("0.65"));
        a.somar(Tributo::Cofins, QStringLiteral("01"), QStringLiteral("5102"), v("1000"), v("1000"), v("3"));
        a.somarDevolucao(Tributo::Pis, v("100"), v("0.65"));
        a.somarDevolucao(Tributo::Cofins, v("100"), v("3"));
        a.somarDevolucao(Tributo::Pis, v("40"), v("1.65")); // no revenue of that rate
        a.preencher(s.Bloco_M, QDate(2023, 3, 1));
        EXPECT_EQ(a.aRecolher(Tributo::Pis), v("5.85"));
        EXPECT_EQ(a.aRecolher(Tributo::Cofins), v("27"));
        ASSERT_EQ(a.pendencias.size(), 1);
        EXPECT_TRUE(a.pendencias[0].startsWith(QStringLiteral("PIS: vendas devolvidas de R$ 40,00 à alíquota de 1,65 %")));
    });
    const QStringList m = doBloco(g.linhas, u'M');
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M210|")), QStringLiteral("|M210|51|1000,00|1000,00|0,00|100,00|900,00|0,6500|||5,85|0,00|0,00|||5,85|"));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M215|")), QStringLiteral("|M215|0|100,00|02||DEVOLUCOES DE VENDAS DO PERIODO|||||"));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M200|")), QStringLiteral("|M200|0,00|0,00|0,00|0,00|0,00|0,00|0,00|5,85|0,00|0,00|5,85|5,85|"));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M205|")), QStringLiteral("|M205|12|810902|5,85|"));
    EXPECT_EQ(linhaDe(m, QStringLiteral("|M605|")), QStringLiteral("|M605|12|217201|27,00|"));
}

} // namespace
} // namespace quorel::testes
