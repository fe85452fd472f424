#pragma once
// Values into printed text, the Brazilian way whatever the machine's locale: a comma for
// decimals, a point for thousands, dates as dd/mm/yyyy.
#include <QString>
#include <QVariant>

namespace quorel::relatorio {

// Masks: ",0.00" (thousands grouping, two decimals), "0.000", "0"; date and time patterns
// ("dd/MM/yyyy", "hh:mm"). An empty mask gives the value's natural text: whole numbers without
// decimals, other numbers with two, dates dd/MM/yyyy.
QString formatarValor(const QVariant& valor, const QString& mascara = {});
QString formatarNumero(double valor, int decimais, bool milhares);

} // namespace quorel::relatorio
