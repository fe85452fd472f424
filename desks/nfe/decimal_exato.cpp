/*
 * Carries out the exact arithmetic behind the tax formulas on 128-bit integers. Sums, products and
 * quotients give a new value whose numerator, power of ten and divisor are combined without
 * rounding. Only arredondar gives up digits, when it turns the result into a Currency. The divisor
 * stays positive throughout: new values start with 1, and dividido moves a negative sign to the
 * numerator.
 */
#include "desks/nfe/decimal_exato.h"

#include "base/errors.h"

#include <algorithm>
#include <limits>

namespace quorel::issuing {

namespace {

__int128 potencia10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Keeps the scale small: the formulas multiply at most four values, but a long chain of sums
// of products would otherwise grow it without need.
void reduzir(__int128& num, int& escala)
{
    // Stops at four decimals, so 1250000 with scale 6 becomes 12500 with scale 4, still 1.25.
    while (escala > Currency::Decimais && num % 10 == 0) {
        num /= 10;
        --escala;
    }
}

} // namespace

DecimalExato DecimalExato::inteiro(qint64 n)
{
    DecimalExato d;
    d.m_num = n;
    return d;
}

DecimalExato operator*(const DecimalExato& a, const DecimalExato& b)
{
    DecimalExato r;
    r.m_num = a.m_num * b.m_num;
    r.m_escala = a.m_escala + b.m_escala;
    r.m_divisor = a.m_divisor * b.m_divisor;
    reduzir(r.m_num, r.m_escala);
    return r;
}

DecimalExato operator+(const DecimalExato& a, const DecimalExato& b)
{
    DecimalExato r;
    r.m_escala = std::max(a.m_escala, b.m_escala);
    const __int128 na = a.m_num * potencia10(r.m_escala - a.m_escala);
    const __int128 nb = b.m_num * potencia10(r.m_escala - b.m_escala);
    if (a.m_divisor == b.m_divisor) {
        r.m_num = na + nb;
        r.m_divisor = a.m_divisor;
    } else {
        // Unlike divisors are cross-multiplied: 1/3 + 1/4 becomes (1*4 + 1*3) / 12.
        r.m_num = na * b.m_divisor + nb * a.m_divisor;
        r.m_divisor = a.m_divisor * b.m_divisor;
    }
    reduzir(r.m_num, r.m_escala);
    return r;
}

DecimalExato operator-(const DecimalExato& a, const DecimalExato& b)
{
    DecimalExato nb = b;
    nb.m_num = -nb.m_num;
    return a + nb;
}

DecimalExato DecimalExato::porCento() const
{
    DecimalExato r = *this;
    r.m_escala += 2;
    return r;
}

DecimalExato DecimalExato::dividido(const DecimalExato& d) const
{
    if (d.m_num == 0)
        throw Erro(QStringLiteral("Divisão por zero."));
    // (n1 / 10^e1 / d1) / (n2 / 10^e2 / d2) = n1 * d2 * 10^e2 / (10^e1 * d1 * n2)
    DecimalExato r;
    r.m_num = m_num * d.m_divisor * potencia10(d.m_escala);
    r.m_escala = m_escala;
    r.m_divisor = m_divisor * d.m_num;
    // arredondar reads the sign from the numerator alone and compares remainders against a
    // positive denominator.
    if (r.m_divisor < 0) {
        r.m_divisor = -r.m_divisor;
        r.m_num = -r.m_num;
    }
    return r;
}

Currency DecimalExato::arredondar(int decimais, Arredondamento modo) const
{
    decimais = std::clamp(decimais, 0, Currency::Decimais);
    // value * 10^decimais = m_num * 10^decimais / (10^m_escala * m_divisor)
    __int128 num = m_num;
    __int128 den = m_divisor;
    // Only one side is scaled, so both stay integers: 12345 with scale 4 rounded to 2 places is
    // 12345 / 100, quotient 123 and remainder 45.
    if (m_escala >= decimais)
        den *= potencia10(m_escala - decimais);
    else
        num *= potencia10(decimais - m_escala);
    const bool negativo = num < 0;
    const __int128 a = negativo ? -num : num;
    __int128 q = a / den;
    const __int128 resto = a % den;
    if (resto != 0) {
        const __int128 dobro = resto * 2;
        switch (modo) {
        case Arredondamento::Truncar:
            break;
        case Arredondamento::MeioParaCima:
            if (dobro >= den)
                ++q;
            break;
        case Arredondamento::ABNT:
        case Arredondamento::MeioParaPar:
            // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The quotient comes
            // from the absolute value, so -2.5 gives -2.
            if (dobro > den || (dobro == den && (q % 2) != 0))
                ++q;
            break;
        }
    }
    // Currency's raw value has four decimals, so 123 at 2 places is stored as 12300.
    const __int128 bruto = q * potencia10(Currency::Decimais - decimais);
    if (bruto > std::numeric_limits<qint64>::max())
        throw Erro(QStringLiteral("Valor fora do limite."));
    const qint64 raw = static_cast<qint64>(bruto);
    return Currency::fromRaw(negativo ? -raw : raw);
}

} // namespace quorel::issuing
