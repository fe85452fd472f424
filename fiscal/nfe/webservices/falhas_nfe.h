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
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/core/xml/gerador_excecao.h"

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

// The NF-e component's names of the failures every document family shares.
using ERejeicaoNFe = ERejeicaoDFe;
using TTipoFalhaNFe = TTipoFalhaDFe;
using EFalhaServicoNFe = EFalhaServicoDFe;

} // namespace quorel
