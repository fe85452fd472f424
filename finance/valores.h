#pragma once
// Money read back from the database and shown the Brazilian way.
#include "base/currency.h"
#include "base/dinheiro.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace quorel::financeiro {

using quorel::dinheiroDe;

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
