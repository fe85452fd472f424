#pragma once
// How an exchange of the NF-e component with the tax authority can fail. Every failure is a
// VIROrEZoZevuverev (so a caller that only shows the message needs nothing more), and falls in
// exactly one of three kinds, which decide what a sale does next:
//
//   ERejeicaoNFe      the authority answered and refused (cStat and xMotivo): the document as
//                     sent will not be authorised. Correct it, or consult its key (a duplicate,
//                     204/539, may already be authorised). Never a reason for contingency.
//   EFalhaServicoNFe  no usable answer about the document: the service could not be reached,
//                     did not answer in time, answered with an HTTP error, a SOAP fault or
//                     something that is not its reply, said it is stopped (108, 109), refused
//                     the client for excessive use (656), or the operator abandoned the wait.
//                     PermiteContingencia() tells whether the document may go out in
//                     contingency; PodeTerSidoRecebido() warns that the authority may have
//                     taken it (consult the key before issuing it again).
//   anything else     a problem found here before anything was sent (data, signature, schema,
//                     certificate file, settings): mend it and try again.
//
//     try { nfe.Enviar(lote, false, true); }
//     catch (const ERejeicaoNFe& r) { ... r.cStat(), r.xMotivo() ... }
//     catch (const EFalhaServicoNFe& f) { if (f.PermiteContingencia()) emitirEmContingencia(); }
//
// The messages: a rejection reads "Retorno:" + cStat + " - " + xMotivo; a stopped service or
// excessive use reads the same way; a communication failure gives the service's heading (when
// it has one) and what went wrong.
#include "fiscal/core/gerador_excecao.h"

#include <QString>

#include <optional>

namespace quorel {

// Raised by the NF-e component's own checks (invalid key, environment of the XML, digest of
// the protocol, event schema, ...).
class EVORaNFeException : public VIROrEZoZevuverev {
public:
    explicit EVORaNFeException(QString mensagem)
        : VIROrEZoZevuverev(std::move(mensagem))
    {
    }
};

class ERejeicaoNFe : public VIROrEZoZevuverev {
public:
    ERejeicaoNFe(int cStat, QString xMotivo);
    // The same rejection with a text of its own (a service heading in front, say).
    ERejeicaoNFe(int cStat, QString xMotivo, QString mensagem);
    int cStat() const { return FcStat; }
    const QString& xMotivo() const { return FxMotivo; }

private:
    int FcStat;
    QString FxMotivo;
};

enum class TTipoFalhaNFe {
    Comunicacao, // refused, reset, unreachable, name not found, closed without answering
    TempoEsgotado, // no answer within the time-out
    ErroHttp, // an HTTP status outside 200-202 without a SOAP fault
    SoapFault, // a SOAP fault in place of the reply
    RespostaInvalida, // an answer that holds none of the service's reply elements
    LoteEmProcessamento, // the lote was still being processed (105) when the polls ran out
    ServicoParalisado, // cStat 108 or 109
    ConsumoIndevido, // cStat 656
    Certificado, // the TLS layer refused a certificate (ours or the server's)
    Abandonado // the operator gave up waiting
};

class EFalhaServicoNFe : public VIROrEZoZevuverev {
public:
    EFalhaServicoNFe(TTipoFalhaNFe tipo, QString mensagem, int cStat = 0, int codigoHttp = 0);

    TTipoFalhaNFe Tipo() const { return FTipo; }
    // The authority's code for 105, 108, 109 and 656; 0 otherwise.
    int cStat() const { return FcStat; }
    int CodigoHttp() const { return FCodigoHttp; }
    // The authority gave no decision about the document: it may be issued in contingency. Not
    // for a certificate refused by the TLS layer (a setting to mend) nor for an abandoned wait.
    bool PermiteContingencia() const;
    // The request may have reached the authority (time-out, abandoned wait, broken answer).
    bool PodeTerSidoRecebido() const;

private:
    TTipoFalhaNFe FTipo;
    int FcStat;
    int FCodigoHttp;
};

// The failure kind of an answer code that is no decision about the documents (105, 108, 109, 656).
std::optional<TTipoFalhaNFe> FalhaDoRetorno(int cStat);
// The exception for an answer that is not a success: a service failure for 105, 108, 109, 656,
// a rejection otherwise. The message is "Retorno:" + cStat + " - " + motivo.
std::exception_ptr ExcecaoDoRetorno(int cStat, const QString& motivo);
// "Retorno:" + cStat + " - " + motivo.
QString TextoRetorno(int cStat, const QString& motivo);

// The text of the operator's abandonment.
QString MensagemAbandono();

} // namespace quorel
