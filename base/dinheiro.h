#pragma once
// Money read back from the database. The driver hands scaled decimals over as double (or as text
// when the query casts them): both come back exact.
#include "base/currency.h"

class QVariant;

namespace quorel {

Currency dinheiroDe(const QVariant& v);

} // namespace quorel
