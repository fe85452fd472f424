#pragma once
// The one place where an answer of the tax authority about an NFC-e becomes the stored
// document's status. The sale closing (F4, F3 and the terminal's closing actions) and the NFC-e
// management screen both send through here and record through here:
//
//   EnviarNFCe            sends the first document of the component's list exactly as it is
//                         (signed before: the stored XML is what goes), and classifies the
//                         answer; a duplicity (204, 539) consults the key first, then the key
//                         the authority names when it is the row's own earlier document
//   ConsultarNFCe         consults the loaded document and classifies the answer
//   RegistrarRespostaNFCe writes the answer into NFCE_MASTER (and moves the fiscal stock of an
//                         authorised document, once), inside the caller's transaction
//   TransmitirNFCeGravada the later transmission of a stored document ("O", "D", "G"): a signed
//                         document goes unchanged (a contingency document is authorised under
//                         the key it was printed with), a row without one is built now
//
// The answers and what is recorded:
//
//   answer                                     outcome      SITUACAO  columns written
//   100, 150 (also a duplicity consulted as    Autorizada   T         CHAVE, PROTOCOLO, XML, the
//   100 or 150)                                                       document's issue date/time
//   101, 218 (already cancelled)               Cancelada    C         CHAVE, PROTOCOLO, XML
//   110, 301, 302, 303                         Denegada     X         dates
//   204, 539 consulted as anything else        Duplicidade  D         dates
//   206, 563                                   Inutilizada  D         dates
//   any other refusal                          Rejeitada    (none: the document stays as it was)
//   unreachable, time-out, stopped (108/109),  SemResposta  (none: the caller may issue in
//   broken answer, 656                                       contingency)
//   abandoned wait, certificate refused by     Falha        (none)
//   the TLS layer, or a problem found here
//
// Every recorded outcome also sets FLAG and ABERTO "N" and FK_VENDA. The message the operator
// sees for a recorded outcome other than Autorizada is "Retorno:" + the send's status + " - " +
// its reason.
//
// RegistrarRespostaNFCe writes the answer, locks the row and learns its former status in one UPDATE
// ... RETURNING, which is how the fiscal stock moves once however many terminals record.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <functional>

namespace quorel {
class TDados;
class TVORaNFe;
class NotaFiscal;
} // namespace quorel

namespace quorel::issuing {

class ComponentesNFe;

enum class DesfechoNFCe {
    Autorizada,
    Cancelada,
    Denegada,
    Duplicidade,
    Inutilizada,
    Rejeitada,
    SemResposta,
    Falha,
};

struct RespostaNFCe {
    DesfechoNFCe desfecho = DesfechoNFCe::Falha;
    int cStat = 0; // the send's status (or the consult's, when only a consult ran)
    QString xMotivo; // and its reason
    QString mensagem; // what the operator is shown
    bool podeTerSidoRecebido = false; // SemResposta/Falha: the authority may hold the document
    QString chave; // the 44 digits of the document's key
    QString protocolo; // Autorizada, Cancelada
    QString xml; // the document as recorded: nfeProc once authorised
    QDateTime emissao; // the document's issue date and time (the dates of an authorised row)
    QString xMotivoConsulta; // a duplicate's consult: its reason

    // The status letter the outcome records; a null QChar when nothing is recorded.
    QChar situacao() const;
    bool registra() const { return !situacao().isNull(); }
};

// Runs one exchange of the component. The default runs it on the calling thread; a window hands
// one that keeps itself painted, shows the wait and can abandon it (TExecucaoNFe).
using ExecutorNFe = std::function<void(TVORaNFe&, const std::function<void(TVORaNFe&)>&)>;

// The outcome of a consult status (100 authorised, 101 cancelled, 110/301-303 denied, 206/563
// voided; anything else is no decision: Rejeitada).
DesfechoNFCe desfechoDaConsulta(int cStat);
// The outcome of a refusal of the send (before any consult).
DesfechoNFCe desfechoDaRejeicao(int cStat, const QString& mensagem);
// The text shown for a recorded outcome: "Retorno:" + cStat + " - " + xMotivo.
QString textoRetornoNFCe(const RespostaNFCe& r);

// Sends the first document of the list (lote "1", synchronous, not zipped, nothing printed). The
// document must already be signed: it is sent as it is. Never raises: every failure is an outcome.
RespostaNFCe EnviarNFCe(TVORaNFe& nfe, const ExecutorNFe& executar = {});
// Consults the first document of the list by its key (the protocol is merged into it).
RespostaNFCe ConsultarNFCe(TVORaNFe& nfe, const ExecutorNFe& executar = {});

// The business rules of the documents loaded in the component: empty when they pass, else what
// the operator is shown ("Erros encontrados", the rejections, the time the check took).
QString ErrosRegrasNFCe(TVORaNFe& nfe);

// Records an outcome in the NFC-e row of the company in use (joins the caller's transaction).
// When the company keeps fiscal stock, an authorised document moves the fiscal stock of its
// lines out on the row's way into "T", and a cancelled one back on its way from "T" into "C" (a
// second record of the same answer moves nothing).
// Returns false when the outcome records nothing. Throws Erro when the row is not there.
bool RegistrarRespostaNFCe(TDados& dados, int nfce, const RespostaNFCe& r);

// The key the authority holds for a duplicate's number, when one of the answers names another
// ("[chNFe:" and its 44 digits, in the consult's reason or the send's); empty otherwise. A key of
// another document (another numeric code: another database's) is never written into this row (the
// number moves on instead: nfce/substituicao_nfce.h). A key that differs from the row's only in
// the month and emission type is the row's own document sent before: EnviarNFCe consults it, and
// when it is authorised the outcome is Autorizada under that key.
QString chaveDaDuplicidade(const RespostaNFCe& r);

// Loads the stored document of a row into the component's list: its signed XML unchanged, or,
// for a row without one, the document built now from the stored rows (normal emission) and
// signed. The component must be configured (TControllerFiscalDFeNFCe::Configura).
NotaFiscal& CarregarNFCeGravada(TDados& dados, ComponentesNFe& c, int nfce);
// Loads, sends and records in one go; the answer tells the caller what to show. A row that keeps
// a document replaced in contingency (nfce/substituicao_nfce.h) is never sent: Falha, nothing done.
RespostaNFCe TransmitirNFCeGravada(TDados& dados, ComponentesNFe& c, int nfce, const ExecutorNFe& executar = {});

} // namespace quorel::issuing
