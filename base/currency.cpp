#include "base/currency.h"

#include "base/errors.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace quorel {
namespace {

using i128 = __int128;

constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();

// 10^n for 0 <= n <= 38.
constexpr i128 pot10(int n)
{
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

[[noreturn]] void foraDoIntervalo()
{
    throw Erro(QStringLiteral("Valor fora do intervalo da moeda (Currency)"));
}

[[noreturn]] void divisaoPorZero()
{
    throw Erro(QStringLiteral("Divisão por zero"));
}

Currency paraCurrency(i128 raw)
{
    if (raw > kMax64 || raw < kMin64)
        foraDoIntervalo();
    return Currency::fromRaw(static_cast<qint64>(raw));
}

// Number of decimals from the caller's argument: both signs mean decimals.
int decimaisDe(int d)
{
    if (d < 0)
        d = d == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -d;
    return d;
}

// n / d (d > 0) rounded to an integer with 'modo'. 2 * |remainder| must fit: d < 8.5e37.
i128 dividirArred(i128 n, i128 d, Arredondamento modo)
{
    i128 q = n / d;
    const i128 r = n % d;
    if (r == 0 || modo == Arredondamento::Truncar)
        return q;
    const i128 dobro = (r < 0 ? -r : r) * 2;
    bool longe;
    if (modo == Arredondamento::MeioParaCima)
        longe = dobro >= d;
    else // ABNT, MeioParaPar: exact half goes to the even kept digit
        longe = dobro > d || (dobro == d && q % 2 != 0);
    if (longe)
        q += n < 0 ? -1 : 1;
    return q;
}

// A decimal: coef / 10^escala (escala may be negative for big numbers).
struct Decimal {
    i128 coef = 0;
    int escala = 0;
    int digitos = 1; // significant digits of coef
};

// The shortest decimal text that reads back as v (v finite).
Decimal decimalCurto(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* c = buf;
    const char* fim = res.ptr;
    bool neg = false;
    if (c < fim && *c == '-') {
        neg = true;
        ++c;
    }
    Decimal x;
    int nd = 0;
    for (; c < fim && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9') {
            x.coef = x.coef * 10 + (*c - '0');
            ++nd;
        }
    }
    int exp = 0;
    if (c < fim && *c == 'e') {
        ++c;
        if (c < fim && *c == '+')
            ++c;
        std::from_chars(c, fim, exp);
    }
    x.escala = (nd - 1) - exp;
    x.digitos = nd;
    if (neg)
        x.coef = -x.coef;
    return x;
}

// Removes binary noise beyond the 15th significant digit, unless the rounding to 'decimais'
// places needs those digits (the 15 digits would not reach decimal decimais + 1).
Decimal limpar(Decimal x, int decimais)
{
    if (x.digitos <= 15)
        return x;
    const int k = x.digitos - 15;
    const int escala = x.escala - k;
    if (escala < decimais + 1)
        return x;
    Decimal r;
    r.coef = dividirArred(x.coef, pot10(k), Arredondamento::MeioParaCima);
    r.escala = escala;
    r.digitos = 15;
    return r;
}

Decimal lerDouble(double v, int decimais)
{
    return limpar(decimalCurto(v), decimais);
}

// x rounded to 'decimais' places (x.escala > decimais).
i128 arredondarDecimal(const Decimal& x, int decimais, Arredondamento modo)
{
    const int k = x.escala - decimais;
    if (k <= 0)
        return x.coef * pot10(-k);
    if (k > 36) // |coef| < 1e18 is far below half of 10^36
        return 0;
    return dividirArred(x.coef, pot10(k), modo);
}

// The double nearest coef / 10^escala (correctly rounded by from_chars).
double paraDouble(i128 coef, int escala)
{
    if (coef == 0)
        return 0.0;
    const bool neg = coef < 0;
    unsigned __int128 a = neg ? static_cast<unsigned __int128>(-coef) : static_cast<unsigned __int128>(coef);
    char buf[80];
    char* p = buf + 40;
    char* fimDigitos = p;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(a % 10));
        a /= 10;
    } while (a != 0);
    if (neg)
        *--p = '-';
    char* e = fimDigitos;
    *e++ = 'e';
    e = std::to_chars(e, buf + sizeof buf, -escala).ptr;
    double r = 0.0;
    std::from_chars(p, e, r);
    return r;
}

// Rounds a Currency raw value to 'decimais' places (0..3) and returns the raw result.
qint64 arredondarRaw(qint64 raw, int decimais, Arredondamento modo)
{
    const int d = decimaisDe(decimais);
    if (d >= Currency::Decimais)
        return raw;
    const i128 div = pot10(Currency::Decimais - d);
    const i128 q = dividirArred(raw, div, modo);
    return paraCurrency(q * div).raw();
}

// Writes |raw| rounded half away from zero to 'decimais' places (clamped 0..4 for the rounding,
// padded with zeros beyond 4). Returns the characters in 'out' (reverse order built), with
// grouping separator 'grupo' (0 for none) and decimal separator 'ponto'.
QString formatar(qint64 raw, int decimais, char16_t ponto, char16_t grupo)
{
    if (decimais < 0)
        decimais = 0;
    const int dRound = decimais > Currency::Decimais ? Currency::Decimais : decimais;
    i128 v = raw;
    if (dRound < Currency::Decimais)
        v = dividirArred(v, pot10(Currency::Decimais - dRound), Arredondamento::MeioParaCima);
    const bool neg = v < 0;
    unsigned __int128 a = neg ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    // a is the value scaled by 10^dRound.
    const unsigned __int128 escala = static_cast<unsigned __int128>(pot10(dRound));
    unsigned __int128 inteiro = a / escala;
    unsigned __int128 frac = a % escala;

    // The buffer holds the sign, 19 integer digits with their separators and the four real
    // decimals; zeros asked for beyond those are appended afterwards, never written into it.
    char16_t buf[40];
    char16_t* fim = buf + sizeof buf / sizeof buf[0];
    char16_t* p = fim;
    if (decimais > 0) {
        for (int i = 0; i < dRound; ++i) {
            *--p = static_cast<char16_t>(u'0' + static_cast<int>(frac % 10));
            frac /= 10;
        }
        *--p = ponto;
    }
    int n = 0;
    do {
        if (grupo && n > 0 && n % 3 == 0)
            *--p = grupo;
        *--p = static_cast<char16_t>(u'0' + static_cast<int>(inteiro % 10));
        inteiro /= 10;
        ++n;
    } while (inteiro != 0);
    if (neg && a != 0)
        *--p = u'-';
    QString texto(reinterpret_cast<const QChar*>(p), fim - p);
    if (decimais > dRound)
        texto.append(QString(std::min(decimais, Currency::MaxDecimaisTexto) - dRound, u'0'));
    return texto;
}

} // namespace

// ---------------------------------------------------------------- Currency

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v))
        foraDoIntervalo();
    if (v == 0.0)
        return {};
    if (std::fabs(v) >= 0x1p39) {
        // From 2^39 (about 5.5e11) up, the double's step is above 0.0001: several 4-decimal
        // values share one double and its shortest text may show fewer decimals than it holds
        // (900000000000000.125 prints as "900000000000000.1"). Its exact value is the best
        // reading there: it has at most 13 binary decimals, so it is rounded exactly.
        if (std::fabs(v) >= 0x1p63)
            foraDoIntervalo();
        int e = 0;
        const double f = std::frexp(v, &e); // v = f * 2^e, 0.5 <= |f| < 1
        const i128 mant = static_cast<qint64>(std::ldexp(f, 53)); // v = mant * 2^(e - 53)
        const int s = 53 - e; // binary decimals, <= 13
        if (s <= 0)
            return paraCurrency(mant * (i128(1) << -s) * Escala);
        return paraCurrency(dividirArred(mant * Escala, i128(1) << s, Arredondamento::MeioParaCima));
    }
    const Decimal x = lerDouble(v, Decimais);
    return paraCurrency(arredondarDecimal(x, Decimais, Arredondamento::MeioParaCima));
}

Currency Currency::fromInt(qint64 unidades)
{
    qint64 r;
    if (__builtin_mul_overflow(unidades, Escala, &r))
        foraDoIntervalo();
    return fromRaw(r);
}

std::optional<Currency> Currency::parse(QStringView texto)
{
    texto = texto.trimmed();
    qsizetype i = 0;
    const qsizetype n = texto.size();
    bool neg = false;
    if (i < n && (texto[i] == u'-' || texto[i] == u'+')) {
        neg = texto[i] == u'-';
        ++i;
    }
    // Which separators are there?
    int pontos = 0, virgulas = 0;
    qsizetype ultimoPonto = -1, virgula = -1;
    for (qsizetype j = i; j < n; ++j) {
        const char16_t c = texto[j].unicode();
        if (c == u'.') {
            ++pontos;
            ultimoPonto = j;
        } else if (c == u',') {
            ++virgulas;
            virgula = j;
        } else if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    if (virgulas > 1)
        return std::nullopt;
    qsizetype decimal = -1; // position of the decimal separator
    bool agrupado = false; // '.' groups thousands
    if (virgulas == 1) {
        decimal = virgula;
        if (pontos > 0) {
            if (ultimoPonto > virgula) // "1,234.56"
                return std::nullopt;
            agrupado = true;
        }
    } else if (pontos == 1) {
        decimal = ultimoPonto;
    } else if (pontos > 1) {
        agrupado = true;
    }
    const qsizetype fimInteiro = decimal >= 0 ? decimal : n;

    // Integer part, checking the groups when '.' groups thousands.
    i128 inteiro = 0;
    int digitosInteiro = 0;
    int noGrupo = 0;
    bool primeiroGrupo = true;
    for (qsizetype j = i; j < fimInteiro; ++j) {
        const char16_t c = texto[j].unicode();
        if (c == u'.') {
            if (noGrupo == 0 || (primeiroGrupo && noGrupo > 3) || (!primeiroGrupo && noGrupo != 3))
                return std::nullopt;
            primeiroGrupo = false;
            noGrupo = 0;
            continue;
        }
        ++noGrupo;
        ++digitosInteiro;
        inteiro = inteiro * 10 + (c - u'0');
        if (inteiro > kMax64) // far beyond the range already
            return std::nullopt;
    }
    if (agrupado && (noGrupo != 3 && !primeiroGrupo))
        return std::nullopt;
    if (agrupado && primeiroGrupo) // grouping dots but none in the integer part
        return std::nullopt;
    // Decimal part: the first four digits, the fifth decides (half away from zero).
    i128 frac = 0;
    int digitosFrac = 0;
    bool arredondaParaCima = false;
    if (decimal >= 0) {
        for (qsizetype j = decimal + 1; j < n; ++j) {
            const int d = texto[j].unicode() - u'0';
            if (d < 0 || d > 9)
                return std::nullopt;
            if (digitosFrac < Decimais)
                frac = frac * 10 + d;
            else if (digitosFrac == Decimais)
                arredondaParaCima = d >= 5;
            ++digitosFrac;
        }
    }
    if (digitosInteiro == 0 && digitosFrac == 0)
        return std::nullopt;
    for (int k = digitosFrac; k < Decimais; ++k)
        frac *= 10;
    i128 raw = inteiro * Escala + frac + (arredondaParaCima ? 1 : 0);
    if (neg)
        raw = -raw;
    if (raw > kMax64 || raw < kMin64)
        return std::nullopt;
    return fromRaw(static_cast<qint64>(raw));
}

QString Currency::toString(int decimais) const
{
    return formatar(m_raw, decimais, u'.', 0);
}

QString Currency::toStringBR(int decimais) const
{
    return formatar(m_raw, decimais, u',', u'.');
}

Currency operator*(Currency a, qint64 n)
{
    qint64 r;
    if (__builtin_mul_overflow(a.raw(), n, &r))
        foraDoIntervalo();
    return Currency::fromRaw(r);
}

// ---------------------------------------------------------------- products and quotients

Currency multiplicar(Currency a, Currency b, Arredondamento modo, int decimais)
{
    const int d = std::min(decimaisDe(decimais), Currency::Decimais);
    const i128 produto = static_cast<i128>(a.raw()) * b.raw(); // 8 decimals, |.| < 8.6e37
    const i128 q = dividirArred(produto, pot10(2 * Currency::Decimais - d), modo);
    return paraCurrency(q * pot10(Currency::Decimais - d));
}

Currency multiplicar(Currency a, double quantidade, Arredondamento modo, int decimais)
{
    if (!std::isfinite(quantidade))
        foraDoIntervalo();
    const int d = std::min(decimaisDe(decimais), Currency::Decimais);
    if (quantidade == 0.0 || a.isZero())
        return {};
    Decimal q = lerDouble(quantidade, Currency::Decimais + 1);
    // product a.raw * q.coef has 4 + q.escala decimals; |.| < 9.3e18 * 1e17
    Decimal p;
    p.coef = static_cast<i128>(a.raw()) * q.coef;
    p.escala = Currency::Decimais + q.escala;
    if (p.escala < d) {
        const int k = d - p.escala;
        // scale up, checking the range (the result must fit in 64 bits anyway)
        for (int i = 0; i < k; ++i) {
            p.coef *= 10;
            if (p.coef > kMax64 || p.coef < kMin64)
                foraDoIntervalo();
        }
        p.escala = d;
    }
    const i128 r = arredondarDecimal(p, d, modo);
    if (r > kMax64 || r < kMin64)
        foraDoIntervalo();
    return paraCurrency(r * pot10(Currency::Decimais - d));
}

Currency dividir(Currency a, Currency b, Arredondamento modo, int decimais)
{
    if (b.isZero())
        divisaoPorZero();
    const int d = std::min(decimaisDe(decimais), Currency::Decimais);
    i128 num = static_cast<i128>(a.raw()) * pot10(d);
    i128 den = b.raw();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const i128 q = dividirArred(num, den, modo);
    if (q > kMax64 || q < kMin64)
        foraDoIntervalo();
    return paraCurrency(q * pot10(Currency::Decimais - d));
}

Currency dividir(Currency a, qint64 n, Arredondamento modo, int decimais)
{
    if (n == 0)
        divisaoPorZero();
    const int d = std::min(decimaisDe(decimais), Currency::Decimais);
    i128 num = a.raw();
    i128 den = static_cast<i128>(n) * pot10(Currency::Decimais - d);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return paraCurrency(dividirArred(num, den, modo) * pot10(Currency::Decimais - d));
}

// ---------------------------------------------------------------- rounding, Currency

Currency arredondar(Currency v, int decimais, Arredondamento modo)
{
    return Currency::fromRaw(arredondarRaw(v.raw(), decimais, modo));
}

Currency RoundABNT(Currency v, int decimais)
{
    // On an exact value with at most four decimals the ABNT rule is half-to-even on the kept
    // digit: the tolerance of the double version never comes into play (it is below 1e-7).
    return arredondar(v, decimais, Arredondamento::ABNT);
}

Currency SimpleRoundTo(Currency v, int decimais)
{
    return arredondar(v, decimais, Arredondamento::MeioParaCima);
}

Currency Truncar(Currency v, int decimais)
{
    return arredondar(v, decimais, Arredondamento::Truncar);
}

Currency RoundHalfEven(Currency v, int decimais)
{
    return arredondar(v, decimais, Arredondamento::MeioParaPar);
}

// ---------------------------------------------------------------- rounding, double

namespace {

constexpr int kMaxDecimaisDouble = 9;

double arredondarDouble(double v, int decimais, Arredondamento modo)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    const int d = std::min(decimaisDe(decimais), kMaxDecimaisDouble);
    const Decimal x = lerDouble(v, d);
    if (x.escala <= d) // already has at most d decimals
        return paraDouble(x.coef, x.escala);
    return paraDouble(arredondarDecimal(x, d, modo), d);
}

} // namespace

double RoundABNT(double v, int decimais)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    const int d = std::min(decimaisDe(decimais), kMaxDecimaisDouble);
    const Decimal x = lerDouble(v, d);
    if (x.escala <= d)
        return paraDouble(x.coef, x.escala);
    const bool negativo = x.coef < 0;
    const i128 a = negativo ? -x.coef : x.coef;
    // t = |v| * 10^d, held with 9 decimals (the platform's SimpleRoundTo(..., -9) that
    // "removes repeating decimals"), rounding half away from zero.
    constexpr i128 nove = pot10(9);
    const int k = x.escala - d; // decimals of t
    i128 t9;
    if (k > 9)
        t9 = k - 9 > 36 ? 0 : dividirArred(a, pot10(k - 9), Arredondamento::MeioParaCima);
    else
        t9 = a * pot10(9 - k);
    i128 intCalc = t9 / nove;
    const i128 frac = t9 % nove; // fraction in units of 1e-9
    const i128 fracCalc = frac / pot10(7); // Trunc(Frac * 100)
    if (fracCalc > 50) {
        ++intCalc;
    } else if (fracCalc == 50) {
        if (intCalc % 2 != 0) {
            ++intCalc;
        } else {
            // RestPart = Frac(PowValue * 10), compared with Delta = 0.00001
            const i128 resto = (frac * 10) % nove; // units of 1e-9
            if (resto > 10000)
                ++intCalc;
        }
    }
    return paraDouble(negativo ? -intCalc : intCalc, d);
}

double SimpleRoundTo(double v, int decimais)
{
    return arredondarDouble(v, decimais, Arredondamento::MeioParaCima);
}

double Truncar(double v, int decimais)
{
    return arredondarDouble(v, decimais, Arredondamento::Truncar);
}

double RoundHalfEven(double v, int decimais)
{
    return arredondarDouble(v, decimais, Arredondamento::MeioParaPar);
}

double arredondar(double v, int decimais, Arredondamento modo)
{
    if (modo == Arredondamento::ABNT)
        return RoundABNT(v, decimais);
    return arredondarDouble(v, decimais, modo);
}

QDebug operator<<(QDebug d, Currency c)
{
    QDebugStateSaver s(d);
    d.nospace() << "Currency(" << c.toString(4) << ')';
    return d;
}

void PrintTo(Currency c, std::ostream* os)
{
    *os << c.toString(4).toStdString();
}

} // namespace quorel
