#pragma once
// An amount typed into a money field of a register (a price, a cost, a credit limit, a title's
// value). Every register reads what was typed here: text that is no amount (letters, "12,34,5",
// "1e300") or one beyond the ceiling is refused with one message, and the register writes
// nothing; it never turns into zero, an old value or a wrapped number.
#include "base/currency.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace quorel {

// The largest amount a money field takes: what NUMERIC(18,2) holds, kept within the range
// Currency multiplies and sums without overflow: R$ 999.999.999.999,99.
inline constexpr Currency kTetoValorDigitado = Currency::fromRaw(9'999'999'999'999'900LL);

// What the operator is told, naming the field when it is given:
// "Valor fora do intervalo da moeda (LIMITE)."
inline QString mensagemValorForaDoIntervalo(const QString& campo = {})
{
    QString m = QStringLiteral("Valor fora do intervalo da moeda");
    if (campo.isEmpty())
        return m + u'.';
    return m + QStringLiteral(" (") + campo + QStringLiteral(").");
}

// The amount in `texto` (the ways Currency::parse reads: "1.234,56", "1234.56", "-5"), rounded
// half away from zero to `casas` places; empty text is zero. Nothing for text that is no amount
// or whose size passes the ceiling.
inline std::optional<Currency> valorDigitado(QStringView texto, int casas = 2)
{
    texto = texto.trimmed();
    if (texto.isEmpty())
        return Currency();
    const std::optional<Currency> v = Currency::parse(texto);
    if (!v || v->abs() > kTetoValorDigitado)
        return std::nullopt;
    return SimpleRoundTo(*v, casas);
}

} // namespace quorel
