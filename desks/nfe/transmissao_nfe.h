#pragma once
// "F4 | Transmitir" and "F5 | Imprimir" of the NF-e editor without its window.
//
// F4, in order: the settings row must exist; an NF-e already in contingency is refused while
// the settings stay in contingency; an NF-e whose last send may have reached the authority (its
// signed document is stored) is consulted by that key first, and a contingency NF-e ("7") is
// sent later as its stored signed document, unchanged, so the key printed is the key
// authorised. Otherwise the document is built from the rows (montagem_nfe.h), signed, stored
// with its key (the document that leaves is the one kept), and sent; in contingency it is only
// signed and stored as "7".
//
// The answers and what each records:
//
//   answer                           status  recorded
//   100 (also 204/539 consulted 100) "2"     CHAVE, XML (with protocol), PROTOCOLO, FLAG, hours;
//                                            items "2", stock moves, the cash-book row; all in
//                                            one transaction, once however often it is recorded
//   101                              "3"     (consulted first)
//   110, 301, 302, 303               "6"     CHAVE, XML, PROTOCOLO, FLAG, hours
//   204, 539 consulted otherwise     "4"     hours
//   563                              "5"
//   any other refusal                (none)  "Retorno:" + cStat + " - " + reason + CR LF + "Erro:" ...
//   no answer (time-out, outage, 656) (none) the failure's message; the stored signed document
//                                            is consulted before the next attempt
//
// After the record, files (XML, DANFE PDF), the e-mail and the success message follow; a
// failure there is a warning and never undoes the authorisation.
#include "issuing/retorno_nfce.h"

#include <QString>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;

enum class ResultadoTransmissaoNFe {
    Recusada, // a refusal before anything was built
    ErroMontagem, // the document could not be built or signed
    Contingencia, // signed and stored as "7"
    Autorizada,
    Cancelada,
    Denegada,
    Duplicidade,
    Inutilizada,
    Rejeitada, // the row stays open
    SemResposta, // the row stays open; its signed document is consulted next time
};

// The status a result leaves; the editor closes after "3", "4", "5" and "6".
bool fechaEditorNFe(ResultadoTransmissaoNFe r);

// Marks the items authorised and moves the stock of an authorised NF-e (fiscal when the company
// keeps it, real for the items marked for it unless the NF-e came from a sale). The stock moves
// with the items' way into "2", so a second call moves nothing. Joins the caller's transaction.
void movimentarEstoqueNFe(TDados& dados, int nfe);

class TransmissaoNFe {
public:
    TransmissaoNFe(TDados& dados, Dialogos& dialogos, TdmNFe& modulo);

    ResultadoTransmissaoNFe transmitir(int nfe);
    // F5: prints "2" and "7" only; false when nothing was printed.
    bool imprimir(int nfe);

    // The answer of the last exchange (tests read the authority's codes).
    const RespostaNFCe& resposta() const { return m_resposta; }

private:
    ResultadoTransmissaoNFe registrar(int nfe, const RespostaNFCe& r, int forma);
    void autorizada(int nfe, const RespostaNFCe& r, int forma);
    void posAutorizacao(int nfe);
    ResultadoTransmissaoNFe enviarCarregada(int nfe, int forma, const QString& xmlAnterior);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TdmNFe& m_modulo;
    RespostaNFCe m_resposta;
};

} // namespace quorel::issuing
