#pragma once
// What finishing a purchase shares with the purchase list: the ICMS-ST of the supplier's XML
// brought into the lines, the prices written into the products and the check for payables the
// XML import wrote.
#include "base/currency.h"

#include <QList>
#include <QString>

namespace quorel {

class TDados;

namespace compras {

// The ST of one item of the supplier's NF-e.
struct StDoXml {
    int nItem = 0;
    Currency vBCST, pICMSST, vICMSST;
};
// Every item of every document in the text; an unreadable text gives nothing.
QList<StDoXml> stDoXml(const QString& xml);

// AtualizaST: for a purchase with a stored XML, every XML item sets VL_ST and ALIQ_ST of the
// lines whose BASE_ST is the item's ST base (the line of the item's number when that one has
// the base, else every line with the base). Runs in the caller's transaction or in one of its
// own; returns the lines changed. A purchase without XML, or with an XML that cannot be read,
// is left alone.
int AtualizaST(TDados& dados, int compra);

// AjustaPreco_Estoque: the cost and sale price of every line into its product
// (TDados::AjustaPreco); a product that cannot take them is left as it was. Runs in the caller's
// transaction. Returns the products changed.
int AjustaPreco_Estoque(TDados& dados, int compra);

// True when the purchase has payables ("SELECT codigo FROM CPAGAR WHERE FK_COMPRA=:COMPRA").
bool EncontrouDuplicata(TDados& dados, int compra);

} // namespace compras
} // namespace quorel
