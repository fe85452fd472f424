// The Sintegra records: golden lines written out by hand from the layout (fillings, document
// numbers, the CSOSN in the CST field, the totals lines of record 90), the refusals that name the
// record and the field, and the line checker judging every record type.
#include "base/textcodec.h"
#include "bookkeeping/sintegra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

using namespace quorel;

namespace {

// The expected lines write each field's padding as the field width minus the length of its text.
// The company name in record 10 is 35 wide, so an 18-letter name is followed by 17 blanks.
QString brancosSintegra(int n)
{
    return QString(n, u' ');
}

// Turns a refusal into its message. A call that goes through yields an empty string, which no
// expected fragment matches, so a missing refusal fails the caller's check. Only ErroSintegra is
// caught; another exception type leaves the helper and fails the test.
QString recusaSintegra(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroSintegra& e) {
        return e.mensagem();
    }
    return QString();
}

} // namespace

TEST(SintegraRegistros, LinhasDouradas)
{
    const QString r10 = GeraReg10(QStringLiteral("06.157.250/0001-16"), QStringLiteral(" ISENTO "), QStringLiteral("PADARIA PÃO QUENTE"),
                                  QStringLiteral("SP"), QStringLiteral("São Paulo"), QStringLiteral("(11) 3333-4444"), QStringLiteral("3"),
                                  QStringLiteral("3"), QStringLiteral("1"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The chain must begin with a QString, because two plain literals cannot be added; the later
    // literals are then appended as UTF-8. The tax numbers and the phone lose their punctuation, "
    // ISENTO " is trimmed before it is padded to 14, and the final "331" is the three
    // one-character codes side by side.
    EXPECT_EQ(r10, QStringLiteral("10") + "06157250000116" + "ISENTO        " + "PADARIA PÃO QUENTE" + brancosSintegra(17) + "São Paulo" + brancosSintegra(21) + "SP" + "1133334444" + "20240301" + "20240331" + "331");

    const QString r11 = GeraReg11(QStringLiteral("Rua das Flores"), QString(), QString(), QStringLiteral("Centro"),
                                  QStringLiteral("01.001-000"), QStringLiteral("Ana"), QStringLiteral("(11) 3333-4444"));
    // Empty input depends on the kind of field: the missing street number becomes five zeros, the
    // missing complement 22 blanks. The phone is zero-filled to 12 digits here, while record 10
    // gives the same phone exactly 10.
    EXPECT_EQ(r11, QStringLiteral("11") + "Rua das Flores" + brancosSintegra(20) + "00000" + brancosSintegra(22) + "Centro" + brancosSintegra(9) + "01001000" + "Ana" + brancosSintegra(25) + "001133334444");

    // 1234.5 in hundredths; the number keeps its last six digits; "ISENTO" and eight spaces.
    const QString r50 = GerarReg50(QStringLiteral("12.345.678/0001-95"), QStringLiteral("ISENTO"), QStringLiteral("05/03/2024"),
                                   QStringLiteral("SP"), QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("1234567"),
                                   QStringLiteral("1.102"), QStringLiteral("T"), 1234.5, 1000, 180, 0, 0, 18, QStringLiteral("N"));
    // The date is turned round from day/month/year to year, month, day. The CFOP loses its dot,
    // and the rate has two implied decimals, so 18 is written 1800.
    EXPECT_EQ(r50, QStringLiteral("50") + "12345678000195" + "ISENTO        " + "20240305" + "SP" + "55" + "1  " + "234567" + "1102" + "T" + "0000000123450" + "0000000100000" + "0000000018000" + "0000000000000" + "0000000000000" + "1800" + "N");

    const QString r53 = GerarReg53(QStringLiteral("12345678000195"), QString(), QStringLiteral("05/03/2024"), QStringLiteral("MG"),
                                   QStringLiteral("55"), QStringLiteral(" 920 "), QStringLiteral("12"), QStringLiteral("1403"),
                                   QStringLiteral("T"), 200, 36, 0, QStringLiteral("N"), QString());
    // An empty state registration stays blank and is not replaced by "ISENTO". The series is
    // trimmed, so " 920 " fills its three columns exactly, and the short number 12 is zero-filled
    // to six digits.
    EXPECT_EQ(r53, QStringLiteral("53") + "12345678000195" + brancosSintegra(14) + "20240305" + "MG" + "55" + "920" + "000012" + "1403" + "T" + "0000000020000" + "0000000003600" + "0000000000000" + "N" + " " + brancosSintegra(29));

    // CSOSN 102 stands in the CST field; 7 % is 0700.
    const QString r54 = GerarReg54(QStringLiteral("12345678000195"), QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("12"),
                                   QStringLiteral("5102"), QStringLiteral("00"), QStringLiteral("102"), QStringLiteral("1"),
                                   QStringLiteral("789"), 2.5, 10, 0, 10, 0, 0, 7);
    // Quantity and money have different scales: 2.5 is written in thousandths over 11 digits
    // (2500), while the amounts are in hundredths over 12 digits (10 becomes 1000).
    EXPECT_EQ(r54, QStringLiteral("54") + "12345678000195" + "55" + "1  " + "000012" + "5102" + "102" + "001" + "789" + brancosSintegra(11) + "00000002500" + "000000001000" + "000000000000" + "000000001000" + "000000000000" + "000000000000" + "0700");

    const QString r61 = GerarReg61(QDate(2024, 3, 5), QStringLiteral("65"), QStringLiteral("D"), QStringLiteral("1"),
                                   QStringLiteral("1234567"), QStringLiteral("1234570"), 99.9, 99.9, 17.98, 0, 0, 18);
    // The tax amount between the 13-digit columns is only 12 digits wide, so 17.98 becomes
    // 000000001798. A wrong width there would shift every column after it. Both ends of the number
    // range keep their last six digits.
    EXPECT_EQ(r61, QStringLiteral("61") + brancosSintegra(28) + "20240305" + "65" + "D  " + "1 " + "234567" + "234570" + "0000000009990" + "0000000009990" + "000000001798" + "0000000000000" + "0000000000000" + "1800" + " ");

    const QString r61r = GerarReg61R(QStringLiteral("032024"), QStringLiteral("42"), 1.5, 15, 15, 18);
    // The type takes three characters here, which moves the period to the fourth column. The
    // quantity 1.5 is in thousandths over 13 digits, the two amounts in hundredths over 16.
    EXPECT_EQ(r61r, QStringLiteral("61R") + "032024" + "42" + brancosSintegra(12) + "0000000001500" + "0000000000001500" + "0000000000001500" + "1800" + brancosSintegra(54));

    // The owner's CNPJ "0" is fourteen zeros; the value is the unit cost.
    const QString r74 = GerarReg74(QDate(2023, 12, 31), 42, 2, 5.5, QStringLiteral("1"), QStringLiteral("0"), QString(), QStringLiteral("SP"));
    // The product code arrives as an integer but is laid out as text, left-aligned and
    // blank-filled to 14. The quantity 2 becomes 2000 in thousandths and the cost 5.5 becomes 550
    // in hundredths.
    EXPECT_EQ(r74, QStringLiteral("74") + "20231231" + "42" + brancosSintegra(12) + "0000000002000" + "0000000000550" + "1" + "00000000000000" + brancosSintegra(14) + "SP" + brancosSintegra(45));

    const QString r75 = GerarReg75(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("42"), QStringLiteral("10063021"),
                                   QStringLiteral("  ARROZ TIPO 1 5KG "), QStringLiteral("UN"), 0, 0, 0, 0);
    // The description is trimmed on both sides before it is padded: 16 characters and 37 blanks
    // make its 53 columns. The zero rates and the zero base are still written out as digits, in
    // widths of 5, 4, 5 and 13.
    EXPECT_EQ(r75, QStringLiteral("75") + "20240301" + "20240331" + "42" + brancosSintegra(12) + "10063021" + "ARROZ TIPO 1 5KG" + brancosSintegra(37) + "UN    " + "00000" + "0000" + "00000" + "0000000000000");

    // This also measures the hand-written lines, since they were just found equal. The size counts
    // characters, not bytes, so an accented letter takes one column.
    for (const QString& l : {r10, r11, r50, r53, r54, r61, r61r, r74, r75})
        EXPECT_EQ(l.size(), 126) << l.toStdString();
    // The checker must accept what the generators produce, including the blank optional fields;
    // its findings are printed if it does not.
    EXPECT_TRUE(conferirLinhasSintegra({r10, r11, r50, r53, r54, r61, r61r, r74, r75}).isEmpty())
        << conferirLinhasSintegra({r10, r11, r50, r53, r54, r61, r61r, r74, r75}).join(u'\n').toStdString();
}

TEST(SintegraRegistros, Registro54ItemCstECodigo)
{
    // Only the three inputs under test vary. The product code is the same in every case, so a
    // blank product column can come only from the item number.
    const auto r54 = [](const char* cst, const char* csosn, const char* item) {
        return GerarReg54(QStringLiteral("1"), QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5102"),
                          QString::fromLatin1(cst), QString::fromLatin1(csosn), QString::fromLatin1(item), QStringLiteral("PROD14"),
                          1, 1, 0, 0, 0, 0, 0);
    };
    struct Caso {
        // The first three members are inputs, the last three the columns expected from them. Items
        // 990 and 991 form a pair that fixes the edge where the product code disappears, so keep
        // both if the rule is touched.
        const char *cst, *csosn, *item, *campoCst, *campoItem, *produto;
    } casos[] = {
        {"060", "102", "3", "102", "003", "PROD14        "},
        {"060", "10", "3", "060", "003", "PROD14        "}, // a two-character CSOSN falls back to the CST
        {"060", "", "990", "060", "990", "PROD14        "},
        {"060", "", "991", "060", "991", "              "}, // totals lines carry no product
        {"00", "", " 7 ", "00 ", "007", "PROD14        "},
    };
    for (const Caso& c : casos) {
        const QString l = r54(c.cst, c.csosn, c.item);
        ASSERT_EQ(l.size(), 126);
        // The offset is the sum of the fields before it: 2 for the type, 14 CNPJ, 2 model, 3
        // series, 6 number and 4 CFOP make 31. The last case shows the two filling rules side by
        // side: a CST of "00" is blank-filled on the right to "00 ", while item " 7 " is trimmed
        // and zero-filled to "007".
        EXPECT_EQ(l.mid(31, 3), QString::fromLatin1(c.campoCst)) << c.csosn;
        EXPECT_EQ(l.mid(34, 3), QString::fromLatin1(c.campoItem)) << c.item;
        EXPECT_EQ(l.mid(37, 14), QString::fromLatin1(c.produto)) << c.item;
    }
}

TEST(SintegraRegistros, Registro90UmaOuDuasLinhas)
{
    // These 30 characters open each line of record 90, which leaves 95 columns for the counts and
    // their filler and one last column for the number of record 90 lines.
    const QString cabeca = QStringLiteral("90") + "06157250000116" + "ISENTO        ";
    // Nothing but the header and the address: one line, total 3, "1" at the end.
    const QString so = GerarReg90(QStringLiteral("06.157.250/0001-16"), QStringLiteral("ISENTO"), 0, 0, 0, 0, 0, 0, 0, 0);
    // The total 3 is the header, the address and this line itself. The width adds up as 30 + 10 +
    // 85 + 1 = 126.
    EXPECT_EQ(so, cabeca + "99" + "00000003" + brancosSintegra(85) + "1");
    EXPECT_EQ(linhasReg90(so), QStringList {so});

    const QString duas = GerarReg90(QStringLiteral("06.157.250/0001-16"), QStringLiteral("ISENTO"), 4, 0, 0, 10, 2, 5, 0, 7);
    const QStringList l = linhasReg90(duas);
    // Stops the test here when the split goes wrong, because the next lines index the list.
    ASSERT_EQ(l.size(), 2) << duas.toStdString();
    // Each entry is a two-digit type and an eight-digit count, and types with a count of zero are
    // left out. Records 61 and 61R share one entry, 2 + 5 = 7. Four entries take 40 of the 95
    // columns, hence 55 blanks.
    EXPECT_EQ(l[0], cabeca + "5000000004" + "5400000010" + "6100000007" + "7500000007" + brancosSintegra(55) + "2");
    // The total counts the whole file: 4 + 10 + 7 + 7 = 28 detail lines, plus the header, the
    // address and the two lines of record 90, gives 32.
    EXPECT_EQ(l[1], cabeca + "99" + "00000032" + brancosSintegra(85) + "2");
    // Both lines travel in a single string joined by "##", which linhasReg90 takes apart. Code
    // that writes the string to a file without splitting it would write one overlong line.
    EXPECT_EQ(duas, l[0] + "##" + l[1]);

    // Without record 61 the 61R count has no entry but still enters the total.
    const QStringList semR61 = linhasReg90(GerarReg90(QStringLiteral("06157250000116"), QString(), 1, 0, 0, 0, 0, 3, 0, 0));
    ASSERT_EQ(semR61.size(), 2);
    // The search starts after the 30-character head because the CNPJ 06157250000116 itself
    // contains "61" and would make the check fail. It stops before the last column, which holds
    // the line count.
    EXPECT_FALSE(semR61[0].mid(30, 95).contains(QStringLiteral("61")));
    EXPECT_EQ(semR61[1].mid(30, 10), QStringLiteral("9900000008")) << "1 + 3 + 2 + 2";
    EXPECT_TRUE(conferirLinhasSintegra(l + semR61).isEmpty());
}

// A value that does not fit, a negative amount, an invalid date or item number: refused naming
// the record and the field, never a line of the wrong width or a dropped sign.
TEST(SintegraRegistros, RecusasNomeiamRegistroECampo)
{
    // Everything not passed in is valid, so each case below spoils a single field and the refusal
    // can only come from that one.
    const auto r50 = [](const char* cnpj, const char* data, double total) {
        return GerarReg50(QString::fromLatin1(cnpj), QStringLiteral("ISENTO"), QString::fromLatin1(data), QStringLiteral("SP"),
                          QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1102"), QStringLiteral("T"),
                          total, 0, 0, 0, 0, 18, QStringLiteral("N"));
    };
    // The fragments are compared with contains, so a case may state just the record and field or
    // go on to the reason. The limits follow from the widths: 1e11 in hundredths needs 14 digits
    // where 13 are available, and a quantity of 1e8 in thousandths needs 12 where 11 are
    // available.
    struct Caso {
        std::function<void()> f;
        const char* trecho;
    } casos[] = {
        {[&] { r50("12345678000195", "05/03/2024", -10); }, "registro 50, campo \"Valor Total\": valor negativo (-10.00)"},
        {[&] { r50("123456780001951", "05/03/2024", 1); }, "registro 50, campo \"CNPJ\""},
        {[&] { r50("12345678000195", "05/03/2024", 1e11); }, "registro 50, campo \"Valor Total\": o valor 100000000000.00 não cabe em 13"},
        {[&] { r50("12345678000195", "31/02/2024", 1); }, "registro 50, campo \"Data\": \"31/02/2024\" não é uma data válida"},
        {[] { GerarReg53(QStringLiteral("1"), {}, QString(), QStringLiteral("SP"), QStringLiteral("55"), {}, QStringLiteral("1"),
                         QStringLiteral("1"), QStringLiteral("T"), 0, 0, 0, {}, {}); },
         "registro 53, campo \"Data\""},
        {[] { GerarReg54(QStringLiteral("1"), QStringLiteral("55"), {}, QStringLiteral("1"), QStringLiteral("5102"), {}, {}, QString(),
                         QStringLiteral("1"), 1, 1, 0, 0, 0, 0, 0); },
         "registro 54, campo \"Número do Item\": \"\" não é um número inteiro"},
        {[] { GerarReg54(QStringLiteral("1"), QStringLiteral("55"), {}, QStringLiteral("1"), QStringLiteral("5102"), {}, {},
                         QStringLiteral("1000"), QStringLiteral("1"), 1, 1, 0, 0, 0, 0, 0); },
         "registro 54, campo \"Número do Item\": \"1000\" não cabe em 3"},
        {[] { GerarReg54(QStringLiteral("1"), QStringLiteral("55"), {}, QStringLiteral("1"), QStringLiteral("5102"), {}, {},
                         QStringLiteral("1"), QStringLiteral("1"), -1, 1, 0, 0, 0, 0, 0); },
         "registro 54, campo \"Quantidade\": valor negativo"},
        {[] { GerarReg54(QStringLiteral("1"), QStringLiteral("55"), {}, QStringLiteral("1"), QStringLiteral("5102"), {}, {},
                         QStringLiteral("1"), QStringLiteral("1"), 1e8, 1, 0, 0, 0, 0, 0); },
         "registro 54, campo \"Quantidade\": o valor 100000000.000 não cabe em 11"},
        {[] { GerarReg74(QDate(2023, 12, 31), 1, 1, 1, QStringLiteral("12"), QStringLiteral("0"), {}, QStringLiteral("SP")); },
         "registro 74, campo \"Código de Posse\""},
        {[] { GeraReg11({}, QStringLiteral("123456"), {}, {}, {}, {}, {}); }, "registro 11, campo \"Número\""},
    };
    for (const Caso& c : casos) {
        const QString m = recusaSintegra(c.f);
        // The fragments hold accented letters and must be read as UTF-8; fromLatin1 would garble
        // them and no message would match. It does for the arguments above because those are plain
        // ASCII.
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.trecho))) << m.toStdString() << " / esperado: " << c.trecho;
    }
    // A negative amount that rounds to zero is zero, and -0 is written as zeros.
    EXPECT_EQ(r50("1", "05/03/2024", -0.001).mid(56, 13), QStringLiteral("0000000000000"));
}

TEST(SintegraRegistros, ConferenciaApontaLarguraTipoECampos)
{
    // The NCM and the unit are left empty on purpose: this line comes first in the list below and
    // must produce no finding, which shows that the checker accepts both as blanks.
    const QString boa = GerarReg75(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("1"), {}, QStringLiteral("X"), {}, 0, 0, 0, 0);
    QString letras = boa;
    // The replacement has the same length as the field, so the line keeps its 126 columns and only
    // the field check can object.
    letras.replace(99, 5, QStringLiteral("00A00")); // IPI rate
    QString data = boa;
    // The month is 13. The field still holds eight digits, so a check for digits alone would let
    // it pass.
    data.replace(2, 8, QStringLiteral("20241301"));
    const QStringList falhas = conferirLinhasSintegra({boa, boa + u' ', QStringLiteral("99") + boa.mid(2), letras, data});
    // Five lines give four findings: the sound one gives none and each damaged one exactly one.
    // The list is indexed below, so a different count must end the test here.
    ASSERT_EQ(falhas.size(), 4) << falhas.join(u'\n').toStdString();
    EXPECT_EQ(falhas[0], QStringLiteral("Linha 2: largura 127 em vez de 126."));
    EXPECT_EQ(falhas[1], QStringLiteral("Linha 3: tipo de registro desconhecido \"99\"."));
    // Reported positions count from 1: the rate was damaged from offset 99, which is position 100.
    // Line numbers count from 1 as well.
    EXPECT_TRUE(falhas[2].startsWith(QStringLiteral("Linha 4: registro 75, campo \"Alíquota do IPI\" (posição 100)"))) << falhas[2].toStdString();
    EXPECT_TRUE(falhas[3].startsWith(QStringLiteral("Linha 5: registro 75, campo \"Data Inicial\""))) << falhas[3].toStdString();
}

namespace quorel::sintegra_layout {
// The parameter types must match the definition exactly, or the test no longer links. The seven
// trailing doubles are told apart by order alone, so a swap between them would compile and show up
// only as differing lines.
QString GerarReg54CampoACampo(const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero, const QString& CFOP,
                              const QString& CST, const QString& CSOSN, const QString& NumeroItem, const QString& CodProduto,
                              double Quantidade, double ValorProduto, double Desconto, double BaseICMS, double BaseST, double ValorIPI,
                              double Aliquota);
}

// The in-place route of record 54 must give the bytes, and the refusals, of the generic one:
// random texts (accents, punctuation, spaces, empty, at and past each width) and amounts
// (negative, zero, minus zero, at and past the widths' edges, not finite).
TEST(SintegraRegistros, Registro54AleatorioIgualAoCampoACampo)
{
    // The fixed seed makes a failure repeatable with the same standard library. All the helpers
    // below draw from this one generator, so an added, removed or reordered draw changes every
    // line that follows it.
    std::mt19937 gerador(5454);
    const QString alfabeto = QStringLiteral("0123456789 ./-(),ÁÇãéABCxyz");
    // Both ends of the length range are included, so the text may be empty or reach the maximum;
    // callers pass a maximum beyond the field's width to get overlong input as well.
    const auto texto = [&](int maximo) {
        QString t;
        const int n = std::uniform_int_distribution<int>(0, maximo)(gerador);
        for (int i = 0; i < n; ++i)
            t += alfabeto.at(std::uniform_int_distribution<int>(0, int(alfabeto.size()) - 1)(gerador));
        return t;
    };
    const auto digitos = [&](int maximo) {
        QString t;
        const int n = std::uniform_int_distribution<int>(0, maximo)(gerador);
        for (int i = 0; i < n; ++i)
            t += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(gerador));
        return t;
    };
    // Several values sit on either side of a limit. In hundredths over 12 digits, 1e10 - 0.01 is
    // 999999999999 and still fits, while 1e10 needs a thirteenth digit. Values such as 0.005 and
    // 0.0005 lie halfway between two steps of the hundredths and the thousandths, where two ways
    // of rounding would part.
    const double bordas[] = {0.0, -0.0, -0.001, -0.004, -0.005, -0.01, -1, 0.005, 0.0005, 0.0049, 1e10 - 0.01, 1e10, 99999999.995,
                             999999999.999, 9999999999.99, 1e15, 1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 25.5, 18, 0.1 + 0.2};
    // One draw in four takes an edge value, two take ordinary amounts with two or three decimals,
    // and one takes a real number from a wide range that includes a few negatives.
    const auto valor = [&]() -> double {
        switch (std::uniform_int_distribution<int>(0, 3)(gerador)) {
        case 0:
            return bordas[std::uniform_int_distribution<int>(0, int(std::size(bordas)) - 1)(gerador)];
        case 1:
            return std::uniform_int_distribution<int>(0, 10000000)(gerador) / 100.0;
        case 2:
            return std::uniform_real_distribution<double>(-5, 1e11)(gerador);
        default:
            return std::uniform_int_distribution<int>(0, 999999)(gerador) / 1000.0;
        }
    };
    // Mixes numbers from below zero to past three digits, free text, and padded numbers around 990
    // and 991, where the product code stops being written. The last branch gets two draws in five
    // and may return an empty string.
    const auto item = [&]() -> QString {
        switch (std::uniform_int_distribution<int>(0, 4)(gerador)) {
        case 0:
            return QString::number(std::uniform_int_distribution<int>(-5, 1200)(gerador));
        case 1:
            return texto(4);
        case 2:
            return QStringLiteral(" %1 ").arg(std::uniform_int_distribution<int>(985, 999)(gerador));
        default:
            return digitos(4);
        }
    };
    int iguais = 0, recusas = 0;
    // The same lines made straight into a file's bytes: what the text route gives in the code page,
    // a refused line leaving nothing behind, and the texts read back as they were made.
    ArquivoSintegra arquivo;
    // Holds the accepted lines in order. It is the reference for the file object, which must match
    // it at the end although refused lines were tried in between.
    QStringList feitas;
    for (int k = 0; k < 20000; ++k) {
        const bool limpo = k % 2 == 0; // half the lines sound, so both routes are compared on the bytes too
        const QString cnpj = limpo ? QStringLiteral("12.345.678/0001-95") : texto(18);
        const QString modelo = limpo ? QStringLiteral("55") : digitos(3);
        // Series, CFOP, CST and CSOSN stay random even in the sound half, so their cleaning and
        // cutting is compared on finished lines too. A sound number may have up to nine digits, of
        // which the last six are kept.
        const QString serie = texto(4), numero = limpo ? digitos(9) : texto(8), cfop = texto(6), cst = texto(4), csosn = texto(4);
        const QString n = limpo ? QString::number(std::uniform_int_distribution<int>(1, 999)(gerador)) : item();
        const QString produto = texto(16);
        // Taking the absolute value removes the sign and dividing by 1000 brings ordinary values
        // within the field. A sound line can still be refused: 1e15 becomes 1e12, far too large
        // for 11 digits in thousandths.
        const double q = limpo ? std::fabs(valor()) / 1000 : valor();
        double v[6];
        for (double& x : v)
            x = limpo ? std::uniform_int_distribution<int>(0, 10000000)(gerador) / 100.0 : valor();
        const double aliquota = limpo ? 18 : valor();
        QString novo, velho, erroNovo, erroVelho;
        try {
            novo = GerarReg54(cnpj, modelo, serie, numero, cfop, cst, csosn, n, produto, q, v[0], v[1], v[2], v[3], v[4], aliquota);
        } catch (const ErroSintegra& e) {
            erroNovo = e.mensagem();
        }
        try {
            velho = sintegra_layout::GerarReg54CampoACampo(cnpj, modelo, serie, numero, cfop, cst, csosn, n, produto, q, v[0], v[1], v[2],
                                                           v[3], v[4], aliquota);
        } catch (const ErroSintegra& e) {
            erroVelho = e.mensagem();
        }
        // A refused call leaves its string empty, so two refusals compare equal here whatever
        // their reasons. Only the message comparison below shows that both routes objected to the
        // same field for the same cause.
        ASSERT_EQ(novo, velho) << k;
        ASSERT_EQ(erroNovo, erroVelho) << k;
        QString erroArquivo;
        try {
            arquivo.acrescentarReg54(cnpj, modelo, serie, numero, cfop, cst, csosn, n, produto, q, v[0], v[1], v[2], v[3], v[4], aliquota);
        } catch (const ErroSintegra& e) {
            erroArquivo = e.mensagem();
        }
        // The third route writes straight into the file object and must refuse the same input with
        // the same words.
        ASSERT_EQ(erroArquivo, erroVelho) << k;
        if (erroVelho.isEmpty())
            feitas << novo;
        if (erroVelho.isEmpty()) {
            ++iguais;
            ASSERT_EQ(novo.size(), 126);
        } else {
            ++recusas;
            ASSERT_TRUE(erroVelho.contains(QStringLiteral("registro 54, campo"))) << erroVelho.toStdString();
        }
    }
    EXPECT_EQ(arquivo.quantidade(), feitas.size());
    // Every line, the last included, ends in CR LF, hence the extra one after the join. A refused
    // line that left even part of its bytes behind would break this equality or the line count
    // above.
    EXPECT_EQ(arquivo.bytes(), paraAnsi(feitas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_EQ(arquivo.linhas(), feitas);
    // Both outcomes must have been exercised, or the comparison proves little.
    EXPECT_GT(iguais, 5000);
    EXPECT_GT(recusas, 1000);
}

// Lines kept only as the file's bytes: a character the code page lacks is one '?' in the file and
// stays as it was made in the lines read back; record 90's two lines are two lines.
TEST(SintegraRegistros, ArquivoEmBytesGuardaOTextoDasLinhas)
{
    // The description mixes three cases: Ã exists in the code page, Ő does not, and the emoji
    // takes two QChars in the string yet must become a single '?'.
    const QString r75 = GerarReg75(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("7"), QStringLiteral("11010010"),
                                   QStringLiteral("PÃO Ő DE QUEIJO \U0001F600"), QStringLiteral("UN"), 0, 18, 0, 0);
    const QString r90 = GerarReg90(QStringLiteral("12345678000195"), QStringLiteral("ISENTO"), 0, 0, 0, 0, 0, 0, 0, 1);
    ArquivoSintegra arquivo;
    arquivo.acrescentar(r75);
    // Record 90 has its own call because its string may hold two lines joined by "##"; the
    // expected list is split with linhasReg90 to match.
    arquivo.acrescentarReg90(r90);
    const QStringList esperadas = QStringList {r75} + linhasReg90(r90);
    ASSERT_EQ(esperadas.size(), 3);
    // One line of record 75 and two of record 90: the count is of lines, not of calls.
    EXPECT_EQ(arquivo.quantidade(), 3);
    EXPECT_EQ(arquivo.linhas(), esperadas);
    EXPECT_EQ(arquivo.bytes(), paraAnsi(esperadas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_TRUE(arquivo.bytes().startsWith("75"));
    // Searches for the raw bytes: 0xC3 is Ã in the code page. The hex escape ends there only
    // because the letter O is not a hex digit; a following A to F would be read as part of it.
    EXPECT_NE(arquivo.bytes().indexOf("P\xC3O ? DE QUEIJO ?"), -1);
    // Clearing must drop the text kept for the lines as well as the bytes, so both are checked.
    arquivo.limpar();
    EXPECT_TRUE(arquivo.bytes().isEmpty());
    EXPECT_TRUE(arquivo.linhas().isEmpty());
}

// A file larger than one block, another file's lines taken over after its own and lines with
// characters outside ASCII on either side of a block's end: the bytes and the lines read back are
// those of the lines in order, and every block ends on a whole line.
TEST(SintegraRegistros, ArquivoEmBlocosGuardaAsLinhasEmOrdem)
{
    // Every 997th line carries an accent and an emoji, which puts twenty such lines among the item
    // lines. The lines that cabeca receives one at a time are plain ASCII, so the special ones
    // reach it only through the move.
    const auto linha = [](int k) {
        const QString descricao = k % 997 == 0 ? QStringLiteral("PÃO DE QUEIJO %1 \U0001F600").arg(k) : QStringLiteral("PRODUTO %1").arg(k);
        return GerarReg75(QDate(2024, 3, 1), QDate(2024, 3, 31), QString::number(k), QStringLiteral("11010010"), descricao,
                          QStringLiteral("UN"), 0, 18, 0, 0);
    };
    QStringList esperadas;
    ArquivoSintegra cabeca, itens;
    for (int k = 1; k <= 3; ++k) {
        esperadas << linha(k);
        cabeca.acrescentar(esperadas.last());
    }
    // The item lines come in parts moved one after another, as the generation gathers them, so
    // they span several blocks; the last part goes on growing after it was moved in.
    QStringList deItens;
    // Four parts start at 4, 5004, 10004 and 15004; the second condition of the inner loop cuts
    // the last one short at 20000. That makes 19,997 lines of 126 columns plus CR LF, about 2.5
    // million bytes.
    for (int inicio = 4; inicio <= 20'000; inicio += 5'000) {
        ArquivoSintegra parte;
        for (int k = inicio; k < inicio + 5'000 && k <= 20'000; ++k) {
            deItens << linha(k);
            parte.acrescentar(deItens.last());
        }
        itens.acrescentar(std::move(parte));
    }
    // A precondition for the rest: if blocks grew so large that these lines fitted in one or two,
    // the checks below would pass without testing the joins. Raise the number of lines in that
    // case.
    ASSERT_GT(itens.blocos().size(), 2u) << "the item lines must span several blocks";
    esperadas << deItens;
    cabeca.acrescentar(std::move(itens));
    // The language leaves a moved-from object in an unspecified state; here the class is held to
    // more, namely that the source is empty and can still be asked for its count and lines.
    EXPECT_EQ(itens.quantidade(), 0);
    EXPECT_TRUE(itens.linhas().isEmpty());
    // Appending after the move checks that lines written now land behind the blocks taken over,
    // not behind the three that cabeca held before.
    for (int k = 20'001; k <= 20'003; ++k) {
        esperadas << linha(k);
        cabeca.acrescentar(esperadas.last());
    }
    EXPECT_EQ(cabeca.quantidade(), esperadas.size());
    EXPECT_EQ(cabeca.linhas(), esperadas);
    EXPECT_EQ(cabeca.bytes(), paraAnsi(esperadas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // Someone writing the file block by block relies on this: no line is split between two blocks.
    // An empty block would fail the check as well.
    for (const QByteArray& bloco : cabeca.blocos())
        EXPECT_TRUE(bloco.endsWith("\r\n")) << "a block ends on a whole line";
}
