#pragma once
// What the road CT-e desk asks of the tax authority, through the CT-e engine's web services:
// the status of the document in the engine's list, its sending, an event (cancellation,
// correction letter) and the voiding of numbers. Refusals and failures are the engine's
// exceptions; the screens show their messages.
#include <QString>

namespace quorel::cte {

class TVORaCTe;
class TEventoCTe;

class AutoridadeCTe {
public:
    virtual ~AutoridadeCTe() = default;
    // The status code the authority gives for the key of the first document of the list; on an
    // authorised one (100) the document gets its protocol and the processed XML.
    virtual int consultar(TVORaCTe& cte) = 0;
    // The status code the authority gives for this key (another key of the document's number,
    // named by a duplicate's answer), with its protocol in *protocolo when authorised (100). The
    // engine's list is emptied. By default through the engine's consult.
    virtual int consultarChave(TVORaCTe& cte, const QString& chave, QString* protocolo);
    // Sends the list; on authorisation each document holds its protocol and the processed XML. A
    // document refused is raised as ERejeicaoDFe with its code and reason.
    virtual void enviar(TVORaCTe& cte) = 0;
    // Sends the one event of the list (filled by the desk: key, author, type, sequence, detail).
    virtual void enviarEvento(TVORaCTe& cte, TEventoCTe& evento) = 0;
    virtual void inutilizar(TVORaCTe& cte, const QString& cnpj, const QString& justificativa, int ano, int serie,
                            int inicial, int final)
        = 0;
};

} // namespace quorel::cte

namespace quorel::cte {

// The authority through the CT-e engine's web services. A 4.00 CT-e has only the synchronous
// reception, so the one document is sent synchronously.
class AutoridadeMotorCTe : public AutoridadeCTe {
public:
    int consultar(TVORaCTe& cte) override;
    void enviar(TVORaCTe& cte) override;
    void enviarEvento(TVORaCTe& cte, TEventoCTe& evento) override;
    void inutilizar(TVORaCTe& cte, const QString& cnpj, const QString& justificativa, int ano, int serie, int inicial,
                    int final) override;
};

} // namespace quorel::cte
