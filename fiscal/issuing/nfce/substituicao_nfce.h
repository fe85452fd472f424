#pragma once
// A number of an NFC-e series is authorised at most once, and the key printed on a receipt is
// the one the authority authorises in the end (docs/nfce-contingencia.md):
//
//   SubstituirNumeroNFCe     a sale's document was sent and its fate is unknown (no answer, and
//                            the consult unanswered too): the sale's row takes the next number of
//                            its series, on which the contingency document is then built; the old
//                            number, key and signed XML stay in a row of their own ("O", no sale,
//                            SUBSTITUIDA_POR = the sale's row) until the authority says what became
//                            of them. Numbered under the series' lock row (numeracao_nfce.h).
//   AvancarNumeroNFCe        the authority holds the number under a key this database never issued
//                            (539 naming another key: a restored backup, a second database on the
//                            series): the row takes the next number; nothing is written of the
//                            other document's key.
//   ResolverNFCeSubstituida  the kept document consulted: authorised, it is cancelled (the customer
//                            holds the contingency document); unknown to the authority (217), its
//                            number is voided; either is recorded ("C", "I"). No answer: it stays
//                            "O", to be resolved by a later transmission.
//
// Both number moves join the caller's transaction (or run in one of their own) and clear the
// row's key and XML: the next document is built on the new number.
#include "fiscal/issuing/retorno_nfce.h"

#include <QString>

namespace quorel {
class TDados;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;

// The sale's row `nfce` moves to the next number of its series; the row that keeps its former
// number, key and XML is created. Returns the new number.
int SubstituirNumeroNFCe(TDados& dados, int nfce);
// The row `nfce` moves to the next number of its series. Returns the new number.
int AvancarNumeroNFCe(TDados& dados, int nfce);
// True for a row that keeps a substituted document (SUBSTITUIDA_POR set).
bool NFCeSubstituida(TDados& dados, int nfce);
// Consults the kept document of row `nfce` and cancels or voids it (see above). The outcome
// tells what was recorded: Cancelada, Inutilizada (also Denegada when the consult says so), or
// SemResposta/Falha with the message when nothing was decided.
RespostaNFCe ResolverNFCeSubstituida(TDados& dados, TdmNFe& modulo, int nfce);
// What the operator reads when a number is found taken under another key.
QString mensagemNumeroTomado(int numero, const QString& chave, int novo);

} // namespace quorel::issuing
