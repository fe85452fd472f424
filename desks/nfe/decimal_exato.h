#pragma once
// An exact decimal for the tax formulas: products and quotients of money and rates kept whole
// (128-bit numerator over a power of ten, or over any divisor for a share) until the one
// rounding the formula names. Money itself stays Currency; this only lives inside a formula.
#include "base/currency.h"

namespace quorel::issuing {

class DecimalExato {
public:
    DecimalExato() = default;
    // A Currency value (four decimals).
    DecimalExato(Currency c) // NOLINT: a money value is an exact decimal
        : m_num(c.raw())
        , m_escala(Currency::Decimais)
    {
    }
    static DecimalExato inteiro(qint64 n);

    friend DecimalExato operator*(const DecimalExato& a, const DecimalExato& b);
    friend DecimalExato operator+(const DecimalExato& a, const DecimalExato& b);
    friend DecimalExato operator-(const DecimalExato& a, const DecimalExato& b);
    // Divides by 100 (a percentage); exact.
    DecimalExato porCento() const;
    // Divides by another exact value; the quotient is exact until arredondar (its divisor is
    // carried along). A zero divisor throws Erro.
    DecimalExato dividido(const DecimalExato& d) const;

    // Rounded to `decimais` places (0..4) with the named rule.
    Currency arredondar(int decimais, Arredondamento modo) const;

private:
    __int128 m_num = 0;
    int m_escala = 0; // value = m_num / 10^m_escala / m_divisor
    __int128 m_divisor = 1;
};

// R2: half away from zero to two decimals.
inline Currency R2(const DecimalExato& v) { return v.arredondar(2, Arredondamento::MeioParaCima); }
// A value kept "as computed" in a column of `decimais` places: half to even.
inline Currency naColuna(const DecimalExato& v, int decimais) { return v.arredondar(decimais, Arredondamento::MeioParaPar); }

} // namespace quorel::issuing
