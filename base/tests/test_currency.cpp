/*
 * Pins down the fixed-point money type and its rounding helpers, mostly through tables of worked
 * cases. Values are whole counts of 0.0001 in 64 bits, and the tests cover how they come from
 * doubles and text, go back to text, and are added, multiplied and divided. The same four rounding
 * rules are then checked on Currency and on plain doubles, with a final sweep comparing the two.
 * Expected values are mostly written as text and read by Currency::parse, so a parsing error can
 * show up as failures in other tests. Results out of range must throw Erro, not wrap around.
 */
#include "base/currency.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorel;

namespace {

// 4-decimal literal helper: C("5.985") == 5.9850.
Currency C(const char* s)
{
    const auto c = Currency::parse(QString::fromUtf8(s));
    // A mistyped literal ends the test here instead of supplying some value that might match by
    // chance.
    if (!c)
        throw std::runtime_error(std::string("bad literal ") + s);
    return *c;
}

// As amounts these are 922337203685477.5807 and -922337203685477.5808; the negative side reaches
// one unit further, so kMin has no positive counterpart.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

// ------------------------------------------------------------------ basics

TEST(Currency, RawAndConstruction)
{
    // The static_asserts also prove that these operations work in constant expressions: breaking
    // that stops the build, not the run.
    static_assert(Currency::Escala == 10000);
    constexpr Currency zero;
    static_assert(zero.raw() == 0 && zero.isZero());
    constexpr Currency c = Currency::fromRaw(12345);
    static_assert(c.raw() == 12345);
    static_assert(-c == Currency::fromRaw(-12345));
    static_assert(c + c == Currency::fromRaw(24690));
    static_assert(c > zero && zero < c && c != zero);
    EXPECT_EQ(Currency::fromInt(12).raw(), 120000);
    EXPECT_EQ(Currency::fromInt(-3).raw(), -30000);
    // 10^15 times the scale of 10^4 is 10^19, above the 64-bit limit of about 9.22 x 10^18.
    EXPECT_THROW(Currency::fromInt(1'000'000'000'000'000), Erro);
    EXPECT_DOUBLE_EQ(Currency::fromRaw(59850).toDouble(), 5.985);
    // Stricter than the line before, which allows a few units in the last place: the result must
    // be the very double that the literal 5.985 gives.
    EXPECT_EQ(Currency::fromRaw(59850).toDouble(), 5.985);
    EXPECT_EQ(Currency::fromRaw(-1).toDouble(), -0.0001);
}

TEST(Currency, Arithmetic)
{
    Currency a = C("10.50");
    const Currency b = C("0.25");
    EXPECT_EQ(a + b, C("10.75"));
    EXPECT_EQ(a - b, C("10.25"));
    EXPECT_EQ(b - a, C("-10.25"));
    // From here on a changes: 10.75 after this line and 10 after the next subtraction, the value
    // that the later expectations use.
    a += b;
    EXPECT_EQ(a, C("10.75"));
    a -= C("0.75");
    EXPECT_EQ(a, C("10"));
    EXPECT_EQ(a * 3, C("30"));
    EXPECT_EQ(3 * a, C("30"));
    EXPECT_EQ(-a, C("-10"));
    EXPECT_EQ(+a, a);
    EXPECT_TRUE((a <=> b) == std::strong_ordering::greater);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(C("-0.0001") < Currency());
    EXPECT_TRUE(C("-0.0001").isNegative());
    EXPECT_EQ(C("-2.5").abs(), C("2.5"));
    Currency m = C("1.5");
    m *= 4;
    EXPECT_EQ(m, C("6"));
    // kMax / 2 + 1 is 2^62, and its double, 2^63, is one above kMax: the smallest overflow this
    // factor can cause.
    EXPECT_THROW(Currency::fromRaw(kMax / 2 + 1) * 2, Erro);
    // The negated minimum would also be 2^63, so a change of sign alone can overflow.
    EXPECT_THROW(Currency::fromRaw(kMin) * -1, Erro);
}

// ------------------------------------------------------------------ fromDouble

TEST(Currency, FromDouble)
{
    struct Caso {
        double v;
        qint64 raw;
    };
    // The fifth decimal decides, with halves going away from zero: 123.45678 is 1234567.8 units
    // and becomes 1234568. Doubles that sit a hair below a half because of their binary form must
    // still count as the half. Near 9 x 10^14 doubles are 0.125 apart, so 900000000000000.125 is
    // held exactly and must keep all its digits.
    const Caso casos[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.0, 10000},
        {1.005, 10050}, // the double is 1.00499999999999989..., read as 1.005
        {123.45678, 1234568}, // fifth decimal 8: up
        {123.45674, 1234567},
        {0.00005, 1}, // half away from zero
        {-0.00005, -1},
        {0.00004999, 0},
        {1.00005, 10001},
        {2.00005, 20001}, // the double is 2.0000499999999998835...: half, away from zero
        {1.0000499999999999, 10001}, // 17-digit noise of 1.00005 removed
        {0.1 + 0.2, 3000}, // 0.30000000000000004
        {3 * 1.995, 59850},
        {0.99995, 10000},
        {-0.99995, -10000},
        {-1234.56789, -12345679},
        {900000000000000.0, 9'000'000'000'000'000'000},
        {900000000000000.125, 9'000'000'000'000'001'250},
        {-900000000000000.125, -9'000'000'000'000'001'250},
        {1e-300, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Currency::fromDouble(c.v).raw(), c.raw) << "v=" << c.v;
    // 10^15 would need 10^19 units. This and the values below have no Currency form, so they throw
    // instead of being clamped or turned into zero.
    EXPECT_THROW(Currency::fromDouble(1e15), Erro);
    EXPECT_THROW(Currency::fromDouble(-1e300), Erro);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), Erro);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::infinity()), Erro);
}

// The first loop samples -20 to 20 in steps of 7 units, which brings up every final digit. In the
// second list 9'000'000'000'000'000'000 lies above the 2^39 limit but still returns, because it
// stands for the whole number 900000000000000, which a double holds exactly.
TEST(Currency, DoubleRoundTrip)
{
    // Every 4-decimal value survives toDouble -> fromDouble.
    for (qint64 raw = -200000; raw <= 200000; raw += 7)
        ASSERT_EQ(Currency::fromDouble(Currency::fromRaw(raw).toDouble()).raw(), raw);
    // Below 2^39 (549755813888) the double step is under 0.0001: every value comes back.
    for (qint64 raw : {qint64(5'497'558'138'879'999), qint64(-5'497'558'138'879'999), qint64(1'234'567'890'123),
                       qint64(12345678901234), qint64(9'000'000'000'000'000'000)})
        EXPECT_EQ(Currency::fromDouble(Currency::fromRaw(raw).toDouble()).raw(), raw) << raw;
    // Above it, the nearest double is read exactly: 1234567890123.4567 is stored as
    // 1234567890123.456787109375, which gives .4568.
    EXPECT_EQ(Currency::fromDouble(1234567890123.4567).raw(), qint64(12'345'678'901'234'568));
}

// ------------------------------------------------------------------ parse / format

TEST(Currency, ParseValid)
{
    struct Caso {
        const char* texto;
        qint64 raw;
    };
    // A comma is the decimal separator and dots before it group thousands. Without a comma, one
    // dot is decimal and several are grouping, so "1.000" is one while "1.234.567" is over a
    // million. Digits may be missing on one side of the separator, and blanks around the number
    // are ignored. The last rows reach both ends of the range exactly.
    const Caso casos[] = {
        {"1234.5678", 12345678},
        {"-0.5", -5000},
        {"1234,56", 12345600},
        {"1.234,56", 12345600},
        {"-1.234,56", -12345600},
        {"1.234.567,89", 12345678900},
        {"1.234.567", 12345670000}, // two or more dots: thousands
        {"1.000", 10000}, // a single dot is the decimal separator
        {"12.345,6", 123456000},
        {"0", 0},
        {"-0", 0},
        {"+3", 30000},
        {"  12.5  ", 125000},
        {".5", 5000},
        {"5.", 50000},
        {",75", 7500},
        {"0,00005", 1}, // more than four decimals: half away from zero
        {"-0,00005", -1},
        {"0.12344", 1234},
        {"0.123449999", 1234},
        {"007", 70000},
        {"922337203685477.5807", kMax},
        {"-922337203685477.5808", kMin},
        {"922.337.203.685.477,5807", kMax},
    };
    for (const Caso& c : casos) {
        const auto r = Currency::parse(QString::fromUtf8(c.texto));
        // Must stop the test on failure, since the next line reads the optional's value.
        ASSERT_TRUE(r.has_value()) << c.texto;
        EXPECT_EQ(r->raw(), c.raw) << c.texto;
    }
}

TEST(Currency, ParseRejectsGarbage)
{
    // Grouping is checked strictly: "12.34.567" fails for its two-digit group and "1.2345,6" for
    // its four-digit one. A comma followed by a dot is refused, as are exponents, inner blanks,
    // doubled signs and digits of other scripts. The two amounts near the end lie one unit beyond
    // kMax and kMin, so overflow gives an empty result here, not an exception.
    const char* ruins[] = {
        "",
        " ",
        "-",
        "+",
        ".",
        ",",
        "-.",
        "abc",
        "12a",
        "a12",
        "1,234.56",
        "1.23.4",
        "1,2,3",
        "1.2345,6",
        "12.34.567",
        "1.234.",
        ".234.567",
        "1e5",
        "1 234",
        "--1",
        "+-1",
        "R$ 1,00",
        "1.234,5.6",
        "1,234",
        /* ok? see below */ "0x10",
        "١٢",
        "12%",
        "- 5",
        "922337203685477.5808",
        "-922337203685477.5809",
        "99999999999999999999",
    };
    for (const char* t : ruins) {
        // Compared as string_view because == on two const char* would compare addresses, not text.
        if (std::string_view(t) == "1,234")
            continue; // "1,234" is one decimal separator: 1.234 (valid, checked below)
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(t)).has_value()) << t;
    }
    EXPECT_EQ(Currency::parse(u"1,234")->raw(), 12340);
}

TEST(Currency, ToString)
{
    struct Caso {
        qint64 raw;
        int decimais;
        // Expected from toString: a dot for the decimals and no grouping.
        const char* ponto;
        // Expected from toStringBR for the same value and count: a comma for the decimals and dots
        // between thousands.
        const char* br;
    };
    // Fewer than four decimals round half away from zero, more are padded with zeros, and a
    // negative count acts as 0. The sign is decided after rounding: -50 units is -0.005 and prints
    // -0.01, but -49 rounds to nothing and prints without a minus. With kMin at 0 decimals the
    // digits go up to 922337203685478, a figure that Currency itself could not hold.
    const Caso casos[] = {
        {12345678, 2, "1234.57", "1.234,57"},
        {12345678, 4, "1234.5678", "1.234,5678"},
        {12345678, 0, "1235", "1.235"},
        {12345678, 3, "1234.568", "1.234,568"},
        {12345678, 6, "1234.567800", "1.234,567800"},
        {12345678, -1, "1235", "1.235"},
        {0, 2, "0.00", "0,00"},
        {5000, 2, "0.50", "0,50"},
        {-5000, 2, "-0.50", "-0,50"},
        {-50, 2, "-0.01", "-0,01"}, // -0.005: half away from zero
        {-49, 2, "0.00", "0,00"}, // rounds to zero: no sign
        {50, 2, "0.01", "0,01"},
        {9999950, 2, "1000.00", "1.000,00"},
        {12345678900, 2, "1234567.89", "1.234.567,89"},
        {-12345600, 2, "-1234.56", "-1.234,56"},
        {1230000, 0, "123", "123"},
        {kMax, 2, "922337203685477.58", "922.337.203.685.477,58"},
        {kMax, 4, "922337203685477.5807", "922.337.203.685.477,5807"},
        {kMin, 4, "-922337203685477.5808", "-922.337.203.685.477,5808"},
        {kMin, 0, "-922337203685478", "-922.337.203.685.478"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(c.decimais), QString::fromUtf8(c.ponto)) << c.raw;
        EXPECT_EQ(Currency::fromRaw(c.raw).toStringBR(c.decimais), QString::fromUtf8(c.br)) << c.raw;
    }
    // Both functions use two decimals when no count is given.
    EXPECT_EQ(Currency::fromRaw(12345678).toString(), QStringLiteral("1234.57"));
    EXPECT_EQ(Currency::fromRaw(12345678).toStringBR(), QStringLiteral("1.234,57"));
}

TEST(Currency, ToStringWithManyDecimalsStaysBounded)
{
    // The smallest value with the widest integer part and a long run of padding zeros: this used
    // to write past the end of the formatting buffer.
    const Currency c = Currency::fromRaw(kMin);
    const QString oitenta = c.toStringBR(80);
    EXPECT_TRUE(oitenta.startsWith(QStringLiteral("-922.337.203.685.477,5808000"))) << oitenta.toStdString();
    const qsizetype virgula = oitenta.indexOf(u',');
    // What follows the comma is capped at MaxDecimaisTexto however many decimals are asked for;
    // here 80 were.
    EXPECT_EQ(oitenta.size() - virgula - 1, Currency::MaxDecimaisTexto);
    for (int decimais : {77, 1000, std::numeric_limits<int>::max()}) {
        const QString t = c.toString(decimais);
        EXPECT_EQ(t.size() - t.indexOf(u'.') - 1, Currency::MaxDecimaisTexto) << decimais;
        // Keeps the point and four decimals; the digits cut off are padding, so the value read
        // back must still be kMin.
        EXPECT_EQ(Currency::parse(t.left(t.indexOf(u'.') + 5)), c);
    }
}

// Four decimals show every stored digit, so nothing may be lost either way, even at both limits.
// With two decimals a raw value of 1 would print as 0.00 and come back as zero.
TEST(Currency, FormatParseRoundTrip)
{
    for (qint64 raw : {qint64(0), qint64(1), qint64(-1), qint64(12345678), qint64(-987654321), kMax, kMin}) {
        const Currency c = Currency::fromRaw(raw);
        EXPECT_EQ(Currency::parse(c.toString(4))->raw(), raw);
        EXPECT_EQ(Currency::parse(c.toStringBR(4))->raw(), raw);
    }
}

// ------------------------------------------------------------------ rounding, Currency

namespace {
// One value and the result expected from each rounding rule. The abnt and meioParaPar columns
// agree in every row of the table below; AbntTolerance further down shows where the two rules
// part.
struct CasoArred {
    const char* valor;
    int decimais;
    const char* abnt;
    // Halves move away from zero, so a negative value goes down: -5.985 gives -5.99.
    const char* meioParaCima;
    // Digits are cut towards zero, so -5.985 gives -5.98.
    const char* truncar;
    const char* meioParaPar;
};
} // namespace

TEST(Currency, RoundingTable)
{
    // Only an exact half depends on the digit kept. At two decimals 5.985 is a half after the even
    // 8 and stays at 5.98 under abnt, while 3.495 is a half after the odd 9 and goes to 3.50.
    // Anything past the half, such as 5.9851, goes up whatever that digit is. Four or more
    // decimals leave the value as it was.
    const CasoArred casos[] = {
        // the sale item examples: 3 x 1.995 = 5.985 -> 5.98; 1.5 x 2.33 = 3.495 -> 3.50
        {"5.985", 2, "5.98", "5.99", "5.98", "5.98"},
        {"3.495", 2, "3.50", "3.50", "3.49", "3.50"},
        {"5.9851", 2, "5.99", "5.99", "5.98", "5.99"},
        {"5.9849", 2, "5.98", "5.98", "5.98", "5.98"},
        {"-5.985", 2, "-5.98", "-5.99", "-5.98", "-5.98"},
        {"-3.495", 2, "-3.50", "-3.50", "-3.49", "-3.50"},
        {"-5.9851", 2, "-5.99", "-5.99", "-5.98", "-5.99"},
        {"2.345", 2, "2.34", "2.35", "2.34", "2.34"},
        {"2.355", 2, "2.36", "2.36", "2.35", "2.36"},
        {"0.005", 2, "0.00", "0.01", "0.00", "0.00"},
        {"0.015", 2, "0.02", "0.02", "0.01", "0.02"},
        {"-0.005", 2, "0.00", "-0.01", "0.00", "0.00"},
        {"2.3499", 2, "2.35", "2.35", "2.34", "2.35"},
        {"1.2345", 3, "1.234", "1.235", "1.234", "1.234"},
        {"1.2355", 3, "1.236", "1.236", "1.235", "1.236"},
        {"1.2349", 3, "1.235", "1.235", "1.234", "1.235"},
        {"2.5", 0, "2", "3", "2", "2"},
        {"3.5", 0, "4", "4", "3", "4"},
        {"-2.5", 0, "-2", "-3", "-2", "-2"},
        {"0.25", 1, "0.2", "0.3", "0.2", "0.2"},
        {"0.35", 1, "0.4", "0.4", "0.3", "0.4"},
        {"1.2345", 4, "1.2345", "1.2345", "1.2345", "1.2345"},
        {"1.2345", 9, "1.2345", "1.2345", "1.2345", "1.2345"},
        // large values near 9e14
        {"900000000000000.005", 2, "900000000000000.00", "900000000000000.01", "900000000000000.00",
         "900000000000000.00"},
        {"899999999999999.995", 2, "900000000000000.00", "900000000000000.00", "899999999999999.99",
         "900000000000000.00"},
        {"-899999999999999.995", 2, "-900000000000000.00", "-900000000000000.00", "-899999999999999.99",
         "-900000000000000.00"},
        {"922337203685477.5807", 2, "922337203685477.58", "922337203685477.58", "922337203685477.58",
         "922337203685477.58"},
    };
    for (const CasoArred& c : casos) {
        const Currency v = C(c.valor);
        SCOPED_TRACE(std::string(c.valor) + " @" + std::to_string(c.decimais));
        EXPECT_EQ(RoundABNT(v, c.decimais), C(c.abnt));
        EXPECT_EQ(SimpleRoundTo(v, c.decimais), C(c.meioParaCima));
        EXPECT_EQ(Truncar(v, c.decimais), C(c.truncar));
        EXPECT_EQ(RoundHalfEven(v, c.decimais), C(c.meioParaPar));
        // Choosing the rule by its enum value must give the same result as calling the function of
        // that rule.
        EXPECT_EQ(arredondar(v, c.decimais, Arredondamento::ABNT), C(c.abnt));
        EXPECT_EQ(arredondar(v, c.decimais, Arredondamento::MeioParaCima), C(c.meioParaCima));
        EXPECT_EQ(arredondar(v, c.decimais, Arredondamento::Truncar), C(c.truncar));
        EXPECT_EQ(arredondar(v, c.decimais, Arredondamento::MeioParaPar), C(c.meioParaPar));
        // A negative digit count means decimals; both signs are accepted.
        EXPECT_EQ(SimpleRoundTo(v, -c.decimais), C(c.meioParaCima));
        EXPECT_EQ(RoundABNT(v, -c.decimais), C(c.abnt));
    }
    // Without a digit count SimpleRoundTo keeps two decimals: the half in 2.345 goes to 2.35.
    EXPECT_EQ(SimpleRoundTo(C("2.345")), C("2.35")); // default -2
}

TEST(Currency, RoundingOverflowThrows)
{
    // The fraction .5807 would carry the whole part to 922337203685478, which is past the range.
    EXPECT_THROW(SimpleRoundTo(Currency::fromRaw(kMax), 0), Erro);
    // Cutting only moves a value towards zero, so it fits even at the limit.
    EXPECT_EQ(Truncar(Currency::fromRaw(kMax), 0), C("922337203685477"));
    EXPECT_THROW(SimpleRoundTo(Currency::fromRaw(kMin), 0), Erro);
}

// ------------------------------------------------------------------ products and quotients

TEST(Currency, Multiplicar)
{
    // the sale item examples through the exact product
    EXPECT_EQ(multiplicar(C("3"), C("1.995"), Arredondamento::ABNT, 2), C("5.98"));
    // The exact product is 3.495, a half after the odd digit 9, so it goes up to 3.50.
    EXPECT_EQ(multiplicar(C("1.5"), C("2.33"), Arredondamento::ABNT, 2), C("3.50"));
    // A negative digit count means decimals here too.
    EXPECT_EQ(multiplicar(C("1.5"), C("2.33"), Arredondamento::ABNT, -2), C("3.50"));
    // 1.2345 x 1.2345 = 1.52399025 (8 places)
    EXPECT_EQ(multiplicar(C("1.2345"), C("1.2345"), Arredondamento::MeioParaCima), C("1.5240"));
    // The product's remaining digits, 9025, are above half a unit, yet truncation drops them.
    EXPECT_EQ(multiplicar(C("1.2345"), C("1.2345"), Arredondamento::Truncar), C("1.5239"));
    EXPECT_EQ(multiplicar(C("1.2345"), C("1.2345"), Arredondamento::ABNT), C("1.5240"));
    // Cut towards zero; rounding down would give -1.5240.
    EXPECT_EQ(multiplicar(C("-1.2345"), C("1.2345"), Arredondamento::Truncar), C("-1.5239"));
    // 0.005 x 0.01 = 0.00005: exactly half of the fourth place
    EXPECT_EQ(multiplicar(C("0.005"), C("0.01"), Arredondamento::ABNT), C("0.0000"));
    EXPECT_EQ(multiplicar(C("0.005"), C("0.01"), Arredondamento::MeioParaCima), C("0.0001"));
    EXPECT_EQ(multiplicar(C("-0.005"), C("0.01"), Arredondamento::MeioParaCima), C("-0.0001"));
    // 0.00015 is again half of the fourth place, but the digit kept is the odd 1, so this half
    // goes up where 0.00005 went to zero.
    EXPECT_EQ(multiplicar(C("0.015"), C("0.01"), Arredondamento::ABNT), C("0.0002"));
    EXPECT_EQ(multiplicar(C("0.005"), C("0.005"), Arredondamento::MeioParaCima), C("0.0000")); // 0.000025
    // Rounding straight to 2 places avoids double rounding:
    // 0.2999 x 0.05 = 0.014995 -> 0.01, but via 4 places: 0.0150 -> (half, odd 1) 0.02.
    EXPECT_EQ(multiplicar(C("0.2999"), C("0.05"), Arredondamento::ABNT, 2), C("0.01"));
    // Shows the double rounding on purpose: the first call has already made 0.014995 into 0.0150.
    // Code that needs two decimals should ask multiplicar for them directly.
    EXPECT_EQ(RoundABNT(multiplicar(C("0.2999"), C("0.05"), Arredondamento::ABNT), 2), C("0.02"));
    // 128-bit intermediates: a large amount times a rate, no overflow, no double
    EXPECT_EQ(multiplicar(C("900000000000000"), C("1.0001"), Arredondamento::ABNT), C("900090000000000"));
    EXPECT_EQ(multiplicar(C("922337203685477.5807"), C("0.9999"), Arredondamento::Truncar),
              C("922244969965109.0329")); // 922337203685477.5807 x 0.9999 = 922244969965109.03294193
    // Before scaling back, the raw product is kMax times 10000, far beyond 64 bits, although the
    // final result fits.
    EXPECT_EQ(multiplicar(C("922337203685477.5807"), C("-1"), Arredondamento::Truncar),
              C("-922337203685477.5807"));
    EXPECT_THROW(multiplicar(C("900000000000000"), C("900000000000000"), Arredondamento::ABNT), Erro);
    // 1.8 x 10^15 is only about twice the largest amount; a result just out of range must throw as
    // surely as the huge one above.
    EXPECT_THROW(multiplicar(C("900000000000000"), C("2"), Arredondamento::ABNT), Erro);
}

TEST(Currency, MultiplicarDouble)
{
    // Here the second factor is a double, for rates and quantities that may have more than four
    // decimals.
    EXPECT_EQ(multiplicar(C("1.995"), 3.0, Arredondamento::ABNT, 2), C("5.98"));
    EXPECT_EQ(multiplicar(C("2.33"), 1.5, Arredondamento::ABNT, 2), C("3.50"));
    EXPECT_EQ(multiplicar(C("10"), 0.1 + 0.2, Arredondamento::Truncar), C("3"));
    EXPECT_EQ(multiplicar(C("10"), 0.333, Arredondamento::ABNT, 2), C("3.33"));
    // All the digits of the factor count. Had it first been rounded to four decimals, 0.1235, the
    // truncated result would be 0.1235 and not 0.1234.
    EXPECT_EQ(multiplicar(C("1"), 0.12345678, Arredondamento::Truncar), C("0.1234"));
    EXPECT_EQ(multiplicar(C("1"), 0.12345678, Arredondamento::MeioParaCima), C("0.1235"));
    EXPECT_EQ(multiplicar(C("-2.33"), 1.5, Arredondamento::ABNT, 2), C("-3.50"));
    EXPECT_EQ(multiplicar(C("0.0001"), 1e10, Arredondamento::ABNT), C("1000000"));
    // A factor too small to matter gives zero, not an error.
    EXPECT_EQ(multiplicar(C("5"), 1e-30, Arredondamento::MeioParaCima), C("0"));
    EXPECT_EQ(multiplicar(C("5"), 0.0, Arredondamento::MeioParaCima), C("0"));
    // An oversized product and a factor that is not a number both throw, so neither can become an
    // amount.
    EXPECT_THROW(multiplicar(C("5"), 1e300, Arredondamento::ABNT), Erro);
    EXPECT_THROW(multiplicar(C("5"), std::nan(""), Arredondamento::ABNT), Erro);
}

TEST(Currency, Dividir)
{
    // The quotient is rounded once, straight to the decimals asked for, or to four when none are
    // given: 20 / 3 = 6.66666... gives 6.6667 under ABNT and 6.6666 when cut.
    EXPECT_EQ(dividir(C("10"), C("3"), Arredondamento::ABNT, 2), C("3.33"));
    EXPECT_EQ(dividir(C("20"), C("3"), Arredondamento::ABNT), C("6.6667"));
    EXPECT_EQ(dividir(C("20"), C("3"), Arredondamento::Truncar), C("6.6666"));
    EXPECT_EQ(dividir(C("-10"), C("3"), Arredondamento::MeioParaCima, 2), C("-3.33"));
    // 1 / 8 = 0.125 is a half after the even 2, so ABNT stays at 0.12; 3 / 8 = 0.375 below is a
    // half after the odd 7 and goes to 0.38.
    EXPECT_EQ(dividir(C("1"), C("8"), Arredondamento::ABNT, 2), C("0.12"));
    EXPECT_EQ(dividir(C("1"), C("8"), Arredondamento::MeioParaCima, 2), C("0.13"));
    EXPECT_EQ(dividir(C("3"), C("8"), Arredondamento::ABNT, 2), C("0.38"));
    // The sign does not change the choice: the magnitude 0.125 is rounded as before, whichever
    // operand is negative, and two negatives give a positive result.
    EXPECT_EQ(dividir(C("1"), C("-8"), Arredondamento::ABNT, 2), C("-0.12"));
    EXPECT_EQ(dividir(C("1"), C("-8"), Arredondamento::MeioParaCima, 2), C("-0.13"));
    EXPECT_EQ(dividir(C("-1"), C("-8"), Arredondamento::MeioParaCima, 2), C("0.13"));
}

TEST(Currency, DividirErros)
{
    EXPECT_THROW(dividir(C("1"), Currency(), Arredondamento::ABNT), Erro);
    // The cast selects the overload whose divisor is a plain whole number; it needs its own zero
    // check.
    EXPECT_THROW(dividir(C("1"), qint64(0), Arredondamento::ABNT), Erro);
    // Dividing by a value below 1 can also leave the range: the result would be 1.8 x 10^15.
    EXPECT_THROW(dividir(C("900000000000000"), C("0.5"), Arredondamento::ABNT, 2), Erro);
    // Compares only the message. If nothing were thrown this block would pass unnoticed, so the
    // first expectation of the test is the one that requires the exception.
    try {
        dividir(C("1"), Currency(), Arredondamento::ABNT);
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Divisão por zero"));
    }
}

TEST(Currency, DividirInteiro)
{
    // The divisor is a count, not an amount in units of 0.0001: 100 shared by 3 is 33.3333...
    EXPECT_EQ(dividir(C("100"), qint64(3), Arredondamento::Truncar, 2), C("33.33"));
    EXPECT_EQ(dividir(C("100"), qint64(3), Arredondamento::ABNT), C("33.3333"));
    // 0.025 is a half after the even 2 and stays at 0.02 under ABNT, while the next line takes the
    // same half away from zero to 0.03.
    EXPECT_EQ(dividir(C("0.05"), qint64(2), Arredondamento::ABNT, 2), C("0.02"));
    EXPECT_EQ(dividir(C("0.05"), qint64(2), Arredondamento::MeioParaCima, 2), C("0.03"));
    EXPECT_EQ(dividir(C("0.05"), qint64(-2), Arredondamento::MeioParaCima, 2), C("-0.03"));
    // -3.5 lies halfway between -3 and -4, and half-even picks the even one, -4.
    EXPECT_EQ(dividir(C("-7"), qint64(2), Arredondamento::MeioParaPar, 0), C("-4"));
}

// ------------------------------------------------------------------ rounding, double

namespace {
// Same columns as CasoArred, but holding doubles. Results are compared with plain equality, so
// each function must return the very double that the expected literal gives, without leftover
// noise.
struct CasoDouble {
    double valor;
    int decimais;
    double abnt;
    double meioParaCima;
    double truncar;
    double meioParaPar;
};
} // namespace

TEST(CurrencyDouble, RoundingTable)
{
    // Several inputs are not the decimal they appear to be: 0.29 * 100 gives 28.999999999999996
    // and must still truncate to 29, whereas a real 2.0999 truncates to 2.099. The rows near 9 x
    // 10^14 are exact halves: after the odd 899999999999999 the half goes up, and after the even
    // ...998 it stays. The value 1e20 is beyond Currency's range but comes back unchanged here.
    const CasoDouble casos[] = {
        {5.985, 2, 5.98, 5.99, 5.98, 5.98},
        {3.495, 2, 3.5, 3.5, 3.49, 3.5},
        {3 * 1.995, 2, 5.98, 5.99, 5.98, 5.98}, // computed in floating point, sale item example
        {1.5 * 2.33, 2, 3.5, 3.5, 3.49, 3.5},
        {-5.985, 2, -5.98, -5.99, -5.98, -5.98},
        {-3.495, 2, -3.5, -3.5, -3.49, -3.5},
        {1.005, 2, 1.0, 1.01, 1.0, 1.0}, // 1.00499999999999989... is read as 1.005
        {2.675, 2, 2.68, 2.68, 2.67, 2.68},
        {-2.675, 2, -2.68, -2.68, -2.67, -2.68},
        {0.125, 2, 0.12, 0.13, 0.12, 0.12},
        {0.1 + 0.2, 1, 0.3, 0.3, 0.3, 0.3},
        {0.7 * 3, 3, 2.1, 2.1, 2.1, 2.1}, // 2.0999999999999996
        {0.29 * 100, 2, 29.0, 29.0, 29.0, 29.0}, // 28.999999999999996
        {2.0999, 3, 2.1, 2.1, 2.099, 2.1},
        {-2.0999, 3, -2.1, -2.1, -2.099, -2.1},
        {1.2345, 3, 1.234, 1.235, 1.234, 1.234},
        {1.2355, 3, 1.236, 1.236, 1.235, 1.236},
        {2.5, 0, 2.0, 3.0, 2.0, 2.0},
        {1.23, 2, 1.23, 1.23, 1.23, 1.23},
        {0.0, 2, 0.0, 0.0, 0.0, 0.0},
        {123456789.125, 2, 123456789.12, 123456789.13, 123456789.12, 123456789.12},
        {123456789.135, 2, 123456789.14, 123456789.14, 123456789.13, 123456789.14},
        {899999999999999.5, 0, 900000000000000.0, 900000000000000.0, 899999999999999.0, 900000000000000.0},
        {899999999999998.5, 0, 899999999999998.0, 899999999999999.0, 899999999999998.0, 899999999999998.0},
        {-899999999999998.5, 0, -899999999999998.0, -899999999999999.0, -899999999999998.0, -899999999999998.0},
        {1e20, 2, 1e20, 1e20, 1e20, 1e20},
        {1e-12, 2, 0.0, 0.0, 0.0, 0.0},
    };
    for (const CasoDouble& c : casos) {
        SCOPED_TRACE(::testing::Message() << c.valor << " @" << c.decimais);
        // Exact equality is intended; a tolerance would hide the binary noise that these functions
        // must remove.
        EXPECT_EQ(RoundABNT(c.valor, c.decimais), c.abnt);
        EXPECT_EQ(SimpleRoundTo(c.valor, c.decimais), c.meioParaCima);
        EXPECT_EQ(Truncar(c.valor, c.decimais), c.truncar);
        EXPECT_EQ(RoundHalfEven(c.valor, c.decimais), c.meioParaPar);
        EXPECT_EQ(SimpleRoundTo(c.valor, -c.decimais), c.meioParaCima);
        EXPECT_EQ(RoundABNT(c.valor, -c.decimais), c.abnt);
        EXPECT_EQ(arredondar(c.valor, c.decimais, Arredondamento::ABNT), c.abnt);
        EXPECT_EQ(arredondar(c.valor, c.decimais, Arredondamento::MeioParaCima), c.meioParaCima);
        EXPECT_EQ(arredondar(c.valor, c.decimais, Arredondamento::Truncar), c.truncar);
        EXPECT_EQ(arredondar(c.valor, c.decimais, Arredondamento::MeioParaPar), c.meioParaPar);
    }
    EXPECT_EQ(SimpleRoundTo(2.345), 2.35); // default -2
}

TEST(CurrencyDouble, AbntTolerance)
{
    // The platform's RoundABNT treats a fraction (of the value scaled by 10^decimais) from 0.5
    // up to 0.500001 as an exact half: the excess over the half, read in the next digit, must
    // be above 0.00001 to round up when the kept digit is even.
    EXPECT_EQ(RoundABNT(5.985000001, 2), 5.98); // 598.5000001: excess 0.000001 -> half
    EXPECT_EQ(RoundABNT(5.98500001, 2), 5.98); // 598.500001: excess exactly 0.00001 -> half
    EXPECT_EQ(RoundABNT(5.9850001, 2), 5.99); // 598.50001: excess 0.0001 -> above half
    EXPECT_EQ(RoundABNT(5.98501, 2), 5.99);
    EXPECT_EQ(RoundABNT(3.495000001, 2), 3.5); // odd kept digit: up anyway
    EXPECT_EQ(RoundABNT(5.984999999, 2), 5.98); // below half
    EXPECT_EQ(RoundABNT(5.9849999999999, 2), 5.98); // 598.49999999999 -> 9-decimal clean-up: 598.5, half
    EXPECT_EQ(RoundABNT(5.9949999999999, 2), 6.0); // 599.49999999999 -> 599.5, odd: up
    // The tolerance works on the magnitude, so the negative values repeat the positive results
    // with the sign changed.
    EXPECT_EQ(RoundABNT(-5.985000001, 2), -5.98);
    EXPECT_EQ(RoundABNT(-5.9850001, 2), -5.99);
    // The tolerance is the ABNT rule's only: the strict half-even rounds these up.
    EXPECT_EQ(RoundHalfEven(5.985000001, 2), 5.99);
    EXPECT_EQ(RoundHalfEven(5.98500001, 2), 5.99);
    // three decimals (quantities)
    EXPECT_EQ(RoundABNT(1.2345000001, 3), 1.234);
    // Scaled by 1000 this is 1234.50001, an excess of 0.0001 in the next digit, so it goes up. The
    // line before gives 1234.5000001, within the tolerance, and stays at the even 4.
    EXPECT_EQ(RoundABNT(1.23450001, 3), 1.235);
}

// Unlike Currency::fromDouble, which throws on these values, the double helpers hand infinities
// and NaN back, so the caller has to check for them.
TEST(CurrencyDouble, NonFinitePassThrough)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundABNT(inf, 2), inf);
    EXPECT_EQ(SimpleRoundTo(-inf, 2), -inf);
    // NaN is not equal even to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(Truncar(std::nan(""), 2)));
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 2)));
}

// Walks every unit from -3.0000 to 3.0000 at 0 to 3 decimals, which meets halves after even and
// odd digits with both signs. Asserting, not expecting, stops at the first mismatch instead of
// reporting thousands.
TEST(CurrencyDouble, AgreesWithCurrencyOnFourDecimalValues)
{
    // For values with at most four decimals, the double helpers agree with the Currency ones.
    for (qint64 raw = -30000; raw <= 30000; raw += 1) {
        const Currency c = Currency::fromRaw(raw);
        const double d = c.toDouble();
        for (int dec = 0; dec <= 3; ++dec) {
            // The Currency result is converted to double before comparing, so both paths must end
            // on the same double and not merely on close ones.
            ASSERT_EQ(RoundABNT(d, dec), RoundABNT(c, dec).toDouble()) << raw << " " << dec;
            ASSERT_EQ(SimpleRoundTo(d, -dec), SimpleRoundTo(c, -dec).toDouble()) << raw << " " << dec;
            ASSERT_EQ(Truncar(d, dec), Truncar(c, dec).toDouble()) << raw << " " << dec;
            ASSERT_EQ(RoundHalfEven(d, dec), RoundHalfEven(c, dec).toDouble()) << raw << " " << dec;
        }
    }
}
