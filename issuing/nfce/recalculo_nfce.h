#pragma once
// Keeping a stored NFC-e's lines and totals consistent before it is sent or reported:
//
//   AtualizaImpostosNFCe  every line of a pending document taken again from the product
//                         register (codes, tax rates, approximate taxes), then the master's
//                         totals from the lines; run before each (re)transmission and before a
//                         batch coupon is sent
//   AtualizaNFCe          the document's lines and main totals rebuilt from its stored XML
//                         ("Recuperar NFCe" on the management screen's lines page)
//   CorrigeDivergencia    the documents of a period whose total no longer matches their lines,
//                         rebuilt from their XML (before the list report and the month's archive)
//
// Each document is recalculated or rebuilt in one transaction: a missing NCM in the
// approximate-tax table or an XML that cannot be read leaves its lines and totals as they were.
// Money is rounded to two decimals with halves away from zero.
#include "base/currency.h"

#include <QDate>
#include <QString>

namespace quorel {
class TDados;
class TVORaNFe;
} // namespace quorel

namespace quorel::issuing {

// t × rate ÷ 100, rounded to two decimals, halves away from zero (a rate in percent).
Currency valorPercentual(Currency t, Currency aliquota);

// Recalculates the lines of the NFC-e `nfce` (a master row of the company in use) and its
// totals. Throws Erro "NCM Informado não foi encontrado!" when a line's product has an NCM
// without a row in IBPT; nothing is written then.
void AtualizaImpostosNFCe(TDados& dados, int nfce);

// Rebuilds the lines and main totals of `nfce` from `xml`, loaded into the component's note list
// (emptied first). A blank XML changes nothing. Throws Erro with the reason when the XML cannot
// be read or holds a product code that is not a whole number; nothing is written then.
void AtualizaNFCe(TDados& dados, TVORaNFe& nfe, int nfce, const QString& xml);

// Rebuilds, from their XML, the documents of the company in use issued between `inicio` and
// `fim` (not voided) whose TOTAL differs from the sum of their lines. Returns how many were
// rebuilt. A failure stops at that document with its message (those before it stay rebuilt).
int CorrigeDivergencia(TDados& dados, TVORaNFe& nfe, const QDate& inicio, const QDate& fim);

} // namespace quorel::issuing
