#pragma once
// The amount of money in Portuguese words, as receipts and promissory texts print it.
#include "base/currency.h"

#include <QString>

namespace quorel::pos {

// "um real", "mil duzentos e trinta e quatro reais e cinquenta e seis centavos", "um milhão de
// reais", "cinquenta centavos"; 0 gives "zero". Cents are the value rounded to two places; the
// sign is ignored. Sixteen or more whole digits give "Erro: valor superior a 999 trilhões.".
QString valorPorExtenso(Currency valor);

} // namespace quorel::pos
