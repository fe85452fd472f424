#pragma once
// What the MDF-e desk asks of the tax authority, through the MDF-e engine's web services: the
// status of the manifest loaded in the engine's list, and its sending. Refusals and failures are
// the engine's exceptions (the receipt's answer code and reason stay in WebServices().Retorno).
#include <QString>

namespace quorel::mdfe {

class TVORaMDFe;

class AutoridadeMDFe {
public:
    virtual ~AutoridadeMDFe() = default;
    // The status code the authority gives for the loaded manifest's key; an authorised one (100)
    // gets its protocol and the processed XML.
    virtual int consultar(TVORaMDFe& mdfe) = 0;
    // The status code the authority gives for this key (another key of the manifest's number,
    // named by a duplicate's answer), with its protocol in *protocolo when authorised (100). The
    // engine's list is emptied. By default through the engine's consult.
    virtual int consultarChave(TVORaMDFe& mdfe, const QString& chave, QString* protocolo);
    // Sends the loaded manifest as a batch and polls its receipt; on authorisation the manifest
    // holds its protocol and the processed XML. A manifest refused is raised as ERejeicaoDFe with
    // its code and reason.
    virtual void enviar(TVORaMDFe& mdfe) = 0;
};

// The authority through the engine's web services.
class AutoridadeMotorMDFe : public AutoridadeMDFe {
public:
    int consultar(TVORaMDFe& mdfe) override;
    void enviar(TVORaMDFe& mdfe) override;
};

} // namespace quorel::mdfe
