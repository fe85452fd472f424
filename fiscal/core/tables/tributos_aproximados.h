#pragma once
// The approximate tax burden of a line, the figures a consumer reads on the receipt and in the
// document (vTotTrib): the four rates of the tax-burden table row of the product's NCM applied to
// the line's value. The table's publisher gives two federal rates, one for goods of national
// origin and one for imported goods, and a line takes one of them by the product's origin code,
// never both. One function for the NFC-e, the NF-e, the CF-e and the receipts, so that every
// document and printout of a sale shows the same figures.
//
// The rates are kept by the table as text (percent, '.' as the decimal separator, though tables
// typed by hand carry ','). A rate that is not a plain number from 0 to 100 is never computed
// with: lerTaxaIbpt says so, the import refuses the line, and a sale leaves the estimate out.
#include "base/currency.h"

#include <QString>
#include <optional>

namespace quorel::fiscal {

// The four rates of one table row, in percent.
struct TaxasIbpt {
    Currency nacional; // federal, goods of national origin
    Currency importados; // federal, imported goods
    Currency estadual;
    Currency municipal;
};

// The amounts of one line, each rounded half away from zero to two decimals. The federal share
// goes to `federal` for goods of national origin and to `importados` for imported goods (the
// columns TRIB_FED and TRIB_IMP): the other stays zero.
struct TributosAproximados {
    Currency federal, importados, estadual, municipal;
    // Federal as printed: whichever of the two shares the line took.
    Currency federalTotal() const { return federal + importados; }
    Currency total() const { return federal + importados + estadual + municipal; }
};

// A rate as the table keeps it: digits with at most one '.' or ',' as the decimal separator,
// empty read as 0. nullopt for anything else: letters, "nan", "inf", exponents, signs, thousands
// groups, a value above 100.
std::optional<Currency> lerTaxaIbpt(const QString& texto);

// The four rates of a row read in the table's column order (national federal, imported federal,
// state, municipal). On a rate lerTaxaIbpt refuses, nullopt and *campoInvalido names the
// column ("NACIONALFEDERAL", ...) with the text it held.
std::optional<TaxasIbpt> lerTaxasIbpt(const QString& nacional, const QString& importados, const QString& estadual,
                                      const QString& municipal, QString* campoInvalido = nullptr);

// Origins the table counts as national goods: 0, 3, 4, 5 and 8 (national production, whatever
// its import content). 1, 2, 6 and 7 are foreign goods. An origin outside 0..8 is taken as 0,
// as the documents write it.
bool origemNacionalIbpt(int origem);

// A product's origin code as stored (PRODUTO.ORIGEM): 0 to 8, anything else 0, as the documents
// write it.
int origemDe(const QString& texto);

TributosAproximados tributosAproximados(Currency valor, int origem, const TaxasIbpt& taxas);

} // namespace quorel::fiscal
