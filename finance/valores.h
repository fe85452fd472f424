#pragma once
// Money read back from the database and shown the Brazilian way. The driver hands scaled
// decimals over as double (or as text when the query casts them): both come back exact.
#include "base/currency.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace quorel::financeiro {

inline Currency dinheiroDe(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        if (const auto c = Currency::parse(v.toString().trimmed()))
            return *c;
        return {};
    }
    return Currency::fromDouble(v.toDouble());
}

// ",0.00": "1.234,56".
inline QString formatoBR(Currency c)
{
    return c.toStringBR(2);
}

// Two decimals, halves away from zero: the rounding of every payment and receivable amount.
inline Currency duasCasas(Currency c)
{
    return SimpleRoundTo(c, 2);
}

// The decimal text a NUMERIC parameter is bound with ("CAST(? AS NUMERIC(18,2))").
inline QString sqlDinheiro(Currency c, int casas = 2)
{
    return SimpleRoundTo(c, casas).toString(casas);
}

inline QString dataBR(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace quorel::financeiro
