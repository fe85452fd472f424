#include "base/calcdigito.h"

#include <gtest/gtest.h>

using namespace quorel::fiscal;

namespace {

struct CasoCalculo {
    const char* documento;
    int inicial;
    int final_;
    int atual;
    TVORaCalcDigFormula formula;
    int soma;
    int modulo;
    int digito;
};

} // namespace

TEST(CalcDigito, ValoresIniciaisEPadrao)
{
    TVORaCalcDigito c;
    EXPECT_EQ(c.MultiplicadorInicial(), 2);
    EXPECT_EQ(c.MultiplicadorFinal(), 9);
    EXPECT_EQ(c.MultiplicadorAtual(), 0);
    EXPECT_EQ(c.FormulaDigito(), frModulo11);
    EXPECT_TRUE(c.Documento().isEmpty());
    EXPECT_EQ(c.DigitoFinal(), 0);

    c.setMultiplicadorInicial(1);
    c.setMultiplicadorFinal(2);
    c.setMultiplicadorAtual(2);
    c.setFormulaDigito(frModulo10);
    c.CalculoPadrao();
    EXPECT_EQ(c.MultiplicadorInicial(), 2);
    EXPECT_EQ(c.MultiplicadorFinal(), 9);
    EXPECT_EQ(c.MultiplicadorAtual(), 0);
    EXPECT_EQ(c.FormulaDigito(), frModulo11);
}

// Sums worked out by hand from the rightmost character leftwards.
TEST(CalcDigito, TabelaDeCalculos)
{
    const CasoCalculo casos[] = {
        // 8*2+7*3+6*4+5*5+4*6+3*7+2*8+1*9 = 156; 156 mod 11 = 2; 11-2 = 9
        {"12345678", 2, 9, 0, frModulo11, 156, 2, 9},
        // the ninth character weighs 2 again, the tenth 3
        {"1234567891", 2, 9, 0, frModulo11, 233, 2, 9},
        // remainder 1 and 0 give digit 0
        {"5", 2, 9, 0, frModulo11, 10, 10, 1},
        {"6", 2, 9, 0, frModulo11, 12, 1, 0},
        {"", 2, 9, 0, frModulo11, 0, 0, 0},
        // weights 2,1,2,1 from the right through MultiplicadorAtual; 10 -> 1, 12 -> 3
        {"261533", 1, 2, 2, frModulo10, 16, 6, 4},
        // product 9*15 = 135: its two leading digits (1+3) count
        {"9", 15, 15, 0, frModulo10, 4, 4, 6},
        // multiple of 10 gives 0
        {"19", 1, 2, 2, frModulo10, 10, 0, 0},
        // descending weights 9..2 wrap back to 9; MultiplicadorAtual is ignored
        {"1234567891", 9, 2, 5, frModulo11, 273, 9, 2},
        // MultiplicadorAtual outside the range is ignored
        {"12345678", 2, 9, 12, frModulo11, 156, 2, 9},
        // non-digits weigh as 0 but take their weight: 1*2 + 0*3 + 1*4
        {"1A1", 2, 9, 0, frModulo11, 6, 6, 5},
        // 3*2 + 2*3 + 1*4 = 16; 16 mod 11 = 5; 11-5 = 6
        {"123", 2, 9, 0, frModulo11, 16, 5, 6},
        // descending weights 2, 1 in modulus 10: 9*2 = 18 counts 9, 7*1 = 7
        {"79", 2, 1, 0, frModulo10, 16, 6, 4},
        // the rightmost takes the current weight 5, then 6..9 and back to 2, 3: sum 40
        {"1111111", 2, 9, 5, frModulo11, 40, 7, 4},
        // a blank adds nothing but takes its weight
        {"1 1", 2, 9, 0, frModulo11, 6, 6, 5},
        // PIS formula: remainder 1 -> 10 -> 0, remainder 0 -> 11 -> 0, else 11 - r
        {"5", 2, 9, 0, frModulo10PIS, 10, 10, 1},
        {"6", 2, 9, 0, frModulo10PIS, 12, 1, 0},
        {"11", 2, 9, 0, frModulo10PIS, 5, 5, 6},
    };
    for (const CasoCalculo& k : casos) {
        TVORaCalcDigito c;
        c.setDocumento(QString::fromUtf8(k.documento));
        c.setMultiplicadorInicial(k.inicial);
        c.setMultiplicadorFinal(k.final_);
        c.setMultiplicadorAtual(k.atual);
        c.setFormulaDigito(k.formula);
        c.Calcular();
        SCOPED_TRACE(k.documento);
        EXPECT_EQ(c.SomaDigitos(), k.soma);
        EXPECT_EQ(c.ModuloFinal(), k.modulo);
        EXPECT_EQ(c.DigitoFinal(), k.digito);
    }
}

TEST(CalcDigito, RecalculoZeraResultadosAnteriores)
{
    TVORaCalcDigito c;
    c.setDocumento(QStringLiteral("12345678"));
    c.Calcular();
    ASSERT_EQ(c.SomaDigitos(), 156);
    c.setDocumento(QString());
    c.Calcular();
    EXPECT_EQ(c.SomaDigitos(), 0);
    EXPECT_EQ(c.ModuloFinal(), 0);
    EXPECT_EQ(c.DigitoFinal(), 0);
}
