// The amount in words against its table of cases.
#include "base/valor_extenso.h"

#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

TEST(ValorPorExtenso, TabelaDeCasos)
{
    struct Caso {
        const char* valor;
        const char* texto;
    } casos[] = {
        {"0", "zero"},
        {"0.01", "um centavo"},
        {"0.5", "cinquenta centavos"},
        {"0.99", "noventa e nove centavos"},
        {"1", "um real"},
        {"1.01", "um real e um centavo"},
        {"2", "dois reais"},
        {"15.5", "quinze reais e cinquenta centavos"},
        {"21", "vinte e um reais"},
        {"100", "cem reais"},
        {"101", "cento e um reais"},
        {"110.1", "cento e dez reais e dez centavos"},
        {"121.45", "cento e vinte e um reais e quarenta e cinco centavos"},
        {"200.02", "duzentos reais e dois centavos"},
        {"1000", "um mil reais"},
        {"1001", "um mil, um real"},
        {"1100", "um mil, cem reais"},
        {"21000", "vinte e um mil reais"},
        {"100000", "cem mil reais"},
        {"1000000", "um milhão de reais"},
        {"1000000.5", "um milhão de reais e cinquenta centavos"},
        {"2000001", "dois milhões, um real"},
        {"2500000", "dois milhões, quinhentos mil reais"},
        {"1234567.89", "um milhão, duzentos e trinta e quatro mil, quinhentos e sessenta e sete reais e oitenta e nove centavos"},
        {"3000000000", "três bilhões de reais"},
        // The money type holds up to 922 trillion: the largest table case stops at trillions.
        {"999999999999", "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e "
                         "nove mil, novecentos e noventa e nove reais"},
        {"900000000000001.01", "novecentos trilhões, um real e um centavo"},
        {"0.001", ""},
        // Outside the routine's range, handled soundly: the sign is ignored and cents that round
        // to a hundred carry into the reais.
        {"-7.5", "sete reais e cinquenta centavos"},
        {"0.999", "um real"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(valorPorExtenso(*Currency::parse(QString::fromLatin1(k.valor))), QString::fromUtf8(k.texto)) << k.valor;
}

} // namespace
} // namespace quorel::teste
