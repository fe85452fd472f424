/*
 * Turns a database value into money: null or unparsable values give a default Currency, text is
 * parsed, and other types go through double.
 */
#include "base/dinheiro.h"

#include <QVariant>

namespace quorel {

Currency dinheiroDe(const QVariant& v)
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

} // namespace quorel
