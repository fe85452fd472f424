/*
 * Checks how Brazilian registration numbers, plates, postal codes and phones are turned into their
 * display text. Fixed literals go through S() into free functions, and the whole returned string
 * is compared, so padding, separators and kept blanks count as much as the digits. Where there are
 * many inputs, a local table is walked with EXPECT_EQ, which lets the remaining rows run after a
 * mismatch. The tests share no state and can run in any order.
 */
#include "fiscal/core/tables/formatacao.h"

#include <gtest/gtest.h>

using namespace quorel::fiscal;

namespace {

struct Caso {
    QString entrada;
    QString esperado;
};

QString S(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(Formatacao, CPFCNPJCAEPF)
{
    EXPECT_EQ(FormatarCPF(S("52998224725")), S("529.982.247-25"));
    EXPECT_EQ(FormatarCPF(S("529.982.247-25")), S("529.982.247-25"));
    // Short input is padded on the left to eleven digits, 00000000191, before it is cut 3-3-3-2.
    EXPECT_EQ(FormatarCPF(S("191")), S("000.000.001-91"));
    // Empty input is padded too and shows as zeros, whereas FormatarCNPJouCPF gives back empty
    // text for it.
    EXPECT_EQ(FormatarCPF(S("")), S("000.000.000-00"));
    EXPECT_EQ(FormatarCPF(S("529982247251")), S("529.982.247-25")); // longer: first 11 kept
    EXPECT_EQ(FormatarCNPJ(S("11222333000181")), S("11.222.333/0001-81"));
    EXPECT_EQ(FormatarCNPJ(S("1222333000181")), S("01.222.333/0001-81"));
    // A CAEPF has fourteen digits like a CNPJ but is cut 3-3-3/3-2 instead of 2-3-3/4-2.
    EXPECT_EQ(FormatarCAEPF(S("12345678901242")), S("123.456.789/012-42"));

    EXPECT_EQ(FormatarCNPJouCPF(S("")), S(""));
    EXPECT_EQ(FormatarCNPJouCPF(S("abc")), S(""));
    // The choice rests on digits, not characters: this text is 18 characters long but holds 14
    // digits, so it is a CNPJ.
    EXPECT_EQ(FormatarCNPJouCPF(S("11.222.333/0001-81")), S("11.222.333/0001-81"));
    EXPECT_EQ(FormatarCNPJouCPF(S("52998224725")), S("529.982.247-25"));
    // 12 or 13 digits take the CPF mask with their first 11 digits
    EXPECT_EQ(FormatarCNPJouCPF(S("529982247251")), S("529.982.247-25"));
    EXPECT_EQ(FormatarCNPJouCPF(S("5299822472512")), S("529.982.247-25"));
}

TEST(Formatacao, PlacaChequePISSuframa)
{
    EXPECT_EQ(FormatarPlaca(S(" abc1d23 ")), S("ABC-1D23"));
    // A plate is not padded: the hyphen follows the first three characters, or whatever there is
    // of them.
    EXPECT_EQ(FormatarPlaca(S("ab")), S("AB-"));
    EXPECT_EQ(FormatarPlaca(S("")), S("-"));
    EXPECT_EQ(FormatarCheque(S("1234560")), S("123456-0"));
    // The last digit goes after the hyphen and the rest is padded to six: 45 splits into 4 and 5.
    EXPECT_EQ(FormatarCheque(S("45")), S("000004-5"));
    EXPECT_EQ(FormatarPIS(S("12045678905")), S("12.04567.890.5"));
    EXPECT_EQ(FormatarPIS(S(" 5 ")), S("00.00000.000.5"));
    // Comes back untouched, outer blanks included, unlike the plate and the PIS above.
    EXPECT_EQ(FormatarSUFRAMA(S(" 20.0001-230 ")), S(" 20.0001-230 "));
}

TEST(Formatacao, CEP)
{
    // The padded side depends on the length: 1310100 has seven digits and gains a leading zero,
    // while 13101 is taken as the first part and gets its zeros at the end.
    const Caso casos[] = {
        {S("01310-100"), S("01310-100")},
        {S("1310100"), S("01310-100")},
        {S("13101"), S("13101-000")}, // five digits: the last three are zero
        {S("123"), S("00123-000")}, // fewer than five: padded to five first
        {S(""), S("00000-000")},
        {S("123456789"), S("12345-678")},
        {S("CEP 88.015-600"), S("88015-600")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatarCEP(c.entrada), c.esperado) << c.entrada.toStdString();
    // São Paulo CEPs stored as numbers get their leading zero back
    EXPECT_EQ(FormatarCEP(qint64(1310100)), S("01310-100"));
    EXPECT_EQ(FormatarCEP(qint64(0)), S("00000-000"));
}

TEST(Formatacao, MascaraNumerica)
{
    EXPECT_EQ(FormatarMascaraNumerica(S("12345678"), S("****-****")), S("1234-5678"));
    EXPECT_EQ(FormatarMascaraNumerica(S("1234567"), S("****-****")), S("0123-4567"));
    EXPECT_EQ(FormatarMascaraNumerica(S("  1234567  "), S("****-****")), S("0123-4567"));
    // longer values keep their rightmost characters
    EXPECT_EQ(FormatarMascaraNumerica(S("9912345678"), S("****-****")), S("1234-5678"));
    // The asterisks set the width: three of them turn empty input into 000, and the other mask
    // characters are copied in place.
    EXPECT_EQ(FormatarMascaraNumerica(S(""), S("(**)*")), S("(00)0"));
    EXPECT_EQ(FormatarMascaraNumerica(S("123"), S("")), S(""));
}

// The state picks the mask, but PE, RN, RO, SP and TO have two, told apart by the value. In SP a
// lone "P" still gets the common mask; the full thirteen-character value gets the one starting
// with a single place.
TEST(Formatacao, MascaraIEPorEstado)
{
    struct CasoUF {
        const char* uf;
        // For an unknown state the mask has one asterisk per character, punctuation included, so
        // "1.2" gives three.
        const char* valor;
        const char* mascara;
    };
    const CasoUF casos[] = {
        {"AC", "0100482300112", "**.***.***/***-**"},
        {"AL", "240000048", "*********"},
        {"AP", "1", "*********"},
        {"ES", "1", "*********"},
        {"MA", "1", "*********"},
        {"PI", "1", "*********"},
        {"AM", "1", "**.***.***-*"},
        {"GO", "1", "**.***.***-*"},
        {"MS", "1", "**.***.***-*"},
        {"SE", "1", "**.***.***-*"},
        {"BA", "1", "*******-**"},
        {"CE", "1", "********-*"},
        {"PB", "1", "********-*"},
        {"RR", "1", "********-*"},
        {"DF", "1", "***********-**"},
        {"MT", "1", "**********-*"},
        {"MG", "1", "***.***.***/****"},
        {"PA", "1", "**-******-*"},
        {"PR", "1", "***.*****-**"},
        {"PE", "18100100000049", "**.*.***.*******-*"},
        {"PE", "032141840", "*******-**"},
        {"RJ", "1", "**.***.**-*"},
        {"RN", "2000400400", "**.*.***.***-*"},
        {"RN", "200400401", "**.***.***-*"},
        {"RS", "1", "***/*******"},
        {"RO", "00000000625213", "*************-*"},
        {"RO", "0000000062521", "***.*****-*"},
        {"SC", "1", "***.***.***"},
        {"SP", "P011004243002", "*-********.*/***"},
        {"SP", "P", "***.***.***.***"},
        {"SP", "110042490114", "***.***.***.***"},
        {"TO", "29010227836", "**.**.******-*"},
        {"TO", "290102278", "**.***.***-*"},
        {"sp", "110042490114", "***.***.***.***"}, // state case does not matter
        {"EX", "12345", "*****"},
        {"", "1.2", "***"},
        {"XX", "", ""},
    };
    for (const CasoUF& c : casos)
        EXPECT_EQ(MascaraIE(S(c.valor), S(c.uf)), S(c.mascara)) << c.uf << " " << c.valor;
}

TEST(Formatacao, FormatarIE)
{
    EXPECT_EQ(FormatarIE(S("110042490114"), S("SP")), S("110.042.490.114"));
    EXPECT_EQ(FormatarIE(S("P011004243002"), S("SP")), S("P-01100424.3/002"));
    EXPECT_EQ(FormatarIE(S("0623079040081"), S("MG")), S("062.307.904/0081"));
    // Eight digits in a nine-place mask: 12345663 becomes 012345663, then 0123456-63.
    EXPECT_EQ(FormatarIE(S("12345663"), S("BA")), S("0123456-63"));
    EXPECT_EQ(FormatarIE(S("2243658792"), S("rs")), S("224/3658792"));
    // "ISENTO" in any case comes back exactly as given
    EXPECT_EQ(FormatarIE(S(" isento "), S("SP")), S(" isento "));
    EXPECT_EQ(FormatarIE(S("Isento"), S("")), S("Isento"));
    // unknown state: letters and digits right-aligned in a field as wide as the input
    EXPECT_EQ(FormatarIE(S("12.345"), S("EX")), S("012345"));
    // The dot counts for the width but is then dropped: six places for five digits, hence the
    // leading zero.
    EXPECT_EQ(FormatarIE(S("12.345"), S("")), S("012345"));
    // an already punctuated registration keeps its own state mask
    EXPECT_EQ(FormatarIE(S("0321418-40"), S("PE")), S("0321418-40"));
    // With its punctuation this has 18 characters, but its 14 digits are what must select the long
    // PE mask.
    EXPECT_EQ(FormatarIE(S("18.1.001.0000004-9"), S("PE")), S("18.1.001.0000004-9"));
    EXPECT_EQ(FormatarIE(S("101.62521-3"), S("RO")), S("101.62521-3"));
    EXPECT_EQ(FormatarIE(S("110.042.490.114"), S("SP")), S("110.042.490.114"));
}

TEST(Formatacao, Fone)
{
    struct CasoFone {
        const char* valor;
        const char* ddd;
        const char* esperado;
    };
    // The separate area code is used when the number carries none, so 48 wins over 11. In the
    // "119" row it is cut to 11 and joined to 1234, and 111234 is padded to eight digits,
    // 0011-1234. A number without digits other than zero gives empty text, even with an area code.
    const CasoFone casos[] = {
        {"0800 123 4567", "", "0800-123-4567"},
        {"12345678", "11", "(11)1234-5678"},
        {"12345678", "", "1234-5678"},
        {"912345678", "", "91234-5678"},
        {"912345678", "48", "(48)91234-5678"},
        {"(48) 3222-1234", "", "(48)3222-1234"},
        {"048 3222-1234", "", "(48)3222-1234"},
        {"(48) 99999-1234", "11", "(48)99999-1234"},
        {"55 48 3222 1234", "", "+55(48)3222-1234"},
        {"55 48 99999 1234", "", "+55(48)99999-1234"},
        {"55 0048 3222 1234", "", "+55(48)3222-1234"}, // zeros after the country code go
        {"1234", "", "0000-1234"},
        {"1234", "119", "0011-1234"},
        {"", "11", ""},
        {"000", "11", ""},
        {"abc", "", ""},
    };
    for (const CasoFone& c : casos)
        EXPECT_EQ(FormatarFone(S(c.valor), S(c.ddd)), S(c.esperado)) << c.valor << " / " << c.ddd;
}
