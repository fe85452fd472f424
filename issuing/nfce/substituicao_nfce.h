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
// The authority takes that cancel only within its window, kPrazoCancelamentoSubstituida after it
// authorised the document; past it the cancel is refused (501 "Pedido de Cancelamento
// intempestivo") and the sale stays declared twice. So an open outcome is resolved at the first
// chance (start-up, the counter's next answer from the authority, F5 on the NFC-e screen:
// ResolverNFCeSubstituidasPendentes), the counter and the NFC-e screen warn while one is open with
// the time left (AvisoNFCeSubstituidas), and one found authorised past the window is kept "O" with
// PRECISA_CONTADOR 'S' and listed as waiting for the accountant, never as settled.
//
// Both number moves join the caller's transaction (or run in one of their own) and clear the
// row's key and XML: the next document is built on the new number.
#include "issuing/retorno_nfce.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>

namespace quorel {
class Dialogos;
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
// How long after its authorisation the authority still cancels an NFC-e (later: 501).
inline constexpr std::chrono::hours kPrazoCancelamentoSubstituida {7 * 24};

// Consults the kept document of row `nfce` and cancels or voids it (see above). The outcome
// tells what was recorded: Cancelada, Inutilizada (also Denegada when the consult says so), or
// SemResposta/Falha with the message when nothing was decided. Found authorised past the window
// (known from its authorisation time at `agora`, or from the authority's 501), it is marked as
// waiting for the accountant and the outcome is Falha with the message that says so.
RespostaNFCe ResolverNFCeSubstituida(TDados& dados, TdmNFe& modulo, int nfce,
                                     const QDateTime& agora = QDateTime::currentDateTime());

// A kept document of the company in use still open ("O").
struct NFCeSubstituidaPendente {
    int codigo = 0;
    QString serie;
    int numero = 0;
    QDateTime emissao;
    QDateTime autorizadaEm; // when the authority authorised it, once a consult said so
    bool contador = false; // found authorised past the window: only the accountant settles it
    // The last moment the authority takes its cancel: from its authorisation, or, while that is
    // unknown, from its issue (it cannot have been authorised before it was issued).
    QDateTime prazo() const;
};
// Every open kept document of the company in use, oldest first.
QList<NFCeSubstituidaPendente> NFCeSubstituidasPendentes(TDados& dados);
// What the counter and the NFC-e screen show about them at `agora`; empty when there is none.
// Within the window: the number, the deadline and the time left, and what to do; past it: that
// the accountant is needed.
QString AvisoNFCeSubstituidas(const QList<NFCeSubstituidaPendente>& pendentes, const QDateTime& agora);
// "6 dias e 23 h", "5 h 20 min", "12 min".
QString TempoRestante(const QDateTime& agora, const QDateTime& prazo);

// The start-up's share (after the login): every open kept document resolved, then one message
// with what was done and what still waits; nothing shown when there was none.
void ResolverNFCeSubstituidasAoIniciar(TDados& dados, Dialogos& dialogos, TdmNFe& modulo,
                                       const QDateTime& agora = QDateTime::currentDateTime());

// Resolves every open kept document of the company in use (the first chance after the link
// comes back); one that fails leaves the others going. The outcomes, in order; the module must
// be configured for NFC-e.
QList<RespostaNFCe> ResolverNFCeSubstituidasPendentes(TDados& dados, TdmNFe& modulo,
                                                      const QDateTime& agora = QDateTime::currentDateTime());
// What the operator reads when a number is found taken under another key.
QString mensagemNumeroTomado(int numero, const QString& chave, int novo);

} // namespace quorel::issuing
