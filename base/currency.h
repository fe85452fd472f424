#pragma once
// quorel::Currency — fixed-point money: a 64-bit integer scaled by 10,000 (four decimals),
// the usual desktop money type. Range: about ±922,337,203,685,477.5807.
//
// Rounding vocabulary (all helpers take a number of decimals; see "Sign convention" below):
//   ABNT         ABNT NBR 5891: below half drops, above half rounds up (away from zero),
//                exactly half rounds so that the kept digit is even.
//                3 x 1.995 = 5.985 -> 5.98 ; 1.5 x 2.33 = 3.495 -> 3.50.
//   MeioParaCima half away from zero (SimpleRoundTo): 2.345 -> 2.35, -2.345 -> -2.35.
//   Truncar      toward zero: 2.349 -> 2.34, -2.349 -> -2.34.
//   MeioParaPar  banker's rounding (half to even). On exact decimal values it gives the same
//                result as ABNT; the two differ only in the double helpers, where RoundABNT
//                applies a 0.00001 tolerance and RoundHalfEven does not.
//
// Sign convention of the decimals argument: both signs mean decimals. RoundABNT(x, 2) and
// RoundABNT(x, -2) both round to two decimals; SimpleRoundTo(x, -2) (the spelling the
// sale code uses) and SimpleRoundTo(x, 2) both round to two decimals. Rounding to tens/hundreds
// (positive digit counts elsewhere) is not offered: the program never does it.
// Currency helpers: |decimais| >= 4 returns the value unchanged.
// double helpers: |decimais| is limited to 0..9 (larger values are treated as 9).
//
// Overflow: +, -, unary - and the comparisons are plain integer operations (no checks, they are
// on hot paths; a sum of shop money never reaches 9.2e14). operator*(qint64), multiplicar,
// dividir, fromDouble, fromInt and the Currency rounding helpers (rounding up the very ends of
// the range) check the range and throw quorel::Erro when the result does
// not fit. Division by zero throws quorel::Erro.
#include <QtGlobal>
#include <QString>
#include <QStringView>

#include <compare>
#include <iosfwd>
#include <optional>

class QDebug;

namespace quorel {

enum class Arredondamento {
    ABNT, // ABNT NBR 5891 (half to even on the kept digit)
    MeioParaCima, // half away from zero
    Truncar, // toward zero
    MeioParaPar, // half to even (banker's)
};

class Currency {
public:
    static constexpr qint64 Escala = 10000;
    static constexpr int Decimais = 4;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    constexpr qint64 raw() const { return m_raw; }

    // Nearest 4-decimal value, half away from zero, of the decimal the double stands for:
    // the shortest decimal text that reads back as the same double (what a user typed or
    // what the database returned: 1.005 is "1.005", not 1.00499999999999989...) is rounded
    // exactly in decimal; noise beyond the 15th significant digit is removed first (see the
    // double helpers below: 1.0000499999999999 counts as 1.00005 and gives 1.0001).
    // From 2^39 (~5.5e11) up, where a double cannot hold every 4-decimal value, the double's
    // exact binary value is rounded instead (900000000000000.125 gives ...000.1250). Below
    // 2^39 every Currency value survives toDouble() -> fromDouble() unchanged.
    // NaN, infinities and values outside the range throw quorel::Erro.
    static Currency fromDouble(double v);
    // Nearest double (raw / 10000.0, correctly rounded).
    double toDouble() const { return static_cast<double>(m_raw) / static_cast<double>(Escala); }

    // Whole units (fromInt(12) == 12.0000). Throws quorel::Erro when out of range.
    static Currency fromInt(qint64 unidades);

    // Accepts, after trimming blanks: optional '+'/'-', digits with one decimal separator.
    //   "1234.5678", "-0.5", "1234,56", "1.234,56", "1.234.567,8", "1.234.567", ".5", "5."
    // Rules: a text with both '.' and ',' is Brazilian: '.' groups thousands (groups of exactly
    // three digits after the first group of 1..3) and a single ',' is the decimal separator.
    // A text with only ',' uses it as the decimal separator (only one allowed). A text with a
    // single '.' uses it as the decimal separator; two or more '.' (and no ',') are thousands
    // groups. More than four decimals are rounded half away from zero. Anything else
    // (letters, blanks inside, exponents, "1,234.56", "1.23.4", "", "-", ".") gives nullopt,
    // as does a value out of range.
    static std::optional<Currency> parse(QStringView texto);

    // "." decimal separator, no grouping, '-' for negatives ("-1234.50"); rounds half away from
    // zero to 'decimais' places (0..4; more than four pads zeros, up to MaxDecimaisTexto places;
    // negative counts as 0).
    // A value that rounds to zero is written without a sign.
    QString toString(int decimais = 2) const;
    static constexpr int MaxDecimaisTexto = 30;
    // Brazilian: "," decimal separator, "." thousands ("1.234,56", "-0,50").
    QString toStringBR(int decimais = 2) const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    constexpr Currency abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+() const { return *this; }
    constexpr Currency& operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr Currency& operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return fromRaw(a.m_raw + b.m_raw); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromRaw(a.m_raw - b.m_raw); }
    // Exact (an integer count of something); throws quorel::Erro on overflow.
    friend Currency operator*(Currency a, qint64 n);
    friend Currency operator*(qint64 n, Currency a) { return a * n; }
    Currency& operator*=(qint64 n) { return *this = *this * n; }

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    qint64 m_raw = 0;
};

// Quantities keep three decimals; they are Currency values rounded to 3 places.
using Quantidade = Currency;
inline constexpr int DecimaisMoeda = 2;
inline constexpr int DecimaisQuantidade = 3;

// Product of two 4-place values (exactly 8 places, computed in 128 bits, never through double),
// rounded with 'modo' to 'decimais' places (0..4; both signs mean decimals). Rounding straight
// to 2 places avoids double rounding: multiplicar(q, p, ABNT, 2), not RoundABNT(multiplicar(...), 2).
Currency multiplicar(Currency a, Currency b, Arredondamento modo, int decimais = 4);
// Product by a quantity given as double: the double is read as the decimal it stands for (its
// shortest decimal text with the noise beyond 15 significant digits removed, as in
// Currency::fromDouble, but keeping all its decimals: 0.12345678 stays 0.12345678), the
// product is exact, then rounded. NaN, infinities and out-of-range results throw quorel::Erro.
Currency multiplicar(Currency a, double quantidade, Arredondamento modo, int decimais = 4);
// a / b computed exactly in 128 bits and rounded with 'modo' to 'decimais' places (0..4).
// b == 0 throws quorel::Erro.
Currency dividir(Currency a, Currency b, Arredondamento modo, int decimais = 4);
// a / n (splitting an amount in n parts, averages); n == 0 throws quorel::Erro.
Currency dividir(Currency a, qint64 n, Arredondamento modo, int decimais = 4);

// Generic rounding to 'decimais' places (see the header comment for modes and sign convention).
Currency arredondar(Currency v, int decimais, Arredondamento modo);
Currency RoundABNT(Currency v, int decimais);
Currency SimpleRoundTo(Currency v, int decimais = -2); // half away from zero
Currency Truncar(Currency v, int decimais);
Currency RoundHalfEven(Currency v, int decimais);

// The same four for double inputs, for the places that compute in floating point on purpose.
// A double is first read as the decimal it stands for: its shortest decimal text (the digits
// that read back as the same double), with binary noise beyond the 15th significant digit
// removed (0.1 + 0.2 = 0.30000000000000004 counts as 0.3, 3 x 1.995 = 5.9850000000000003 as
// 5.985), unless that would drop the digit after the rounding place (very large values keep
// all their digits). Currency::fromDouble reads doubles the same way. That decimal is rounded
// exactly, and the result is the double nearest the rounded decimal, so
// SimpleRoundTo(1.005, -2) == 1.01 and Truncar(0.7 * 3, 3) == 2.1 (the naive formulas
// give 1.00 and 2.099 for these two, an artefact of binary floating point).
// RoundABNT(double) applies the shop software's usual RoundABNT decision rule on that decimal:
// the value scaled by 10^decimais has its fraction rounded to 9 decimals, then a fraction
// above 0.51 rounds up, below 0.50 drops, and from 0.50 to 0.51 rounds up when the kept digit
// is odd, and when it is even only if the excess over the half, read in the next digit, is
// above the tolerance 0.00001 (so a fraction up to 0.500001 counts as an exact half).
// NaN and infinities pass through unchanged.
double RoundABNT(double v, int decimais);
double SimpleRoundTo(double v, int decimais = -2);
double Truncar(double v, int decimais);
double RoundHalfEven(double v, int decimais);
double arredondar(double v, int decimais, Arredondamento modo);

QDebug operator<<(QDebug d, Currency c);
// For GoogleTest messages: prints "12.3456".
void PrintTo(Currency c, std::ostream* os);

} // namespace quorel
