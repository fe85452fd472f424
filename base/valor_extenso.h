#pragma once
// The amount of money in Portuguese words, as receipts and cheques print it.
#include "base/currency.h"

#include <QString>

namespace quorel {

// Reais and centavos in words: groups of three digits written from the highest down and joined
// by ", " ("um mil, um real", "dois milhões, quinhentos mil reais"), " real" when the units group
// is exactly one, " de reais" after whole millions, billions or trillions, cents as "um centavo"
// or their number in words + " centavos"; 0 gives "zero". Cents are the value rounded to two
// places (0.999 counts as one real); the sign is ignored. Sixteen or more whole digits give
// "Erro: valor superior a 999 trilhões.".
QString valorPorExtenso(Currency valor);

} // namespace quorel
