#pragma once
// TDFeWebService: the base of every call to a tax-authority web service (status, authorisation,
// receipt, consult, voiding, registry, events, distribution) for every document family.
//
// One object stands for one service. Executar runs a fixed cycle of overridable steps: find the
// address, namespace and SOAP action; build the message; wrap it in a SOAP 1.2 envelope with a
// header; save the request; send it (through the program's own OnTransmit handler, the MF-e
// integrator, or the HTTPS facade, with the OnTransmitError hook deciding on retries); read and
// check the reply; save the reply; log. A family base fills in the address lookup and the header
// version; each service fills in its message, reply handling and file names.
//
// The integrator transport is the TDFeIntegrador interface (implemented in
// fiscal/sat/integrador.h). Retries asked by OnTransmitError stop after MaxRetentativas. Log lines
// meant for the user go to the DFeExibirMensagem hook the application installs. The cycle is tested
// over ServidorTlsTeste with canned replies and, as an outside judge, against the tax-authority
// simulator.
#include "fiscal/core/componente.h"
#include "fiscal/core/xml/gerador.h"

#include <QString>

#include <functional>

namespace quorel {

// Shows a log line to the user (a modal box in the program; nothing when unset). The engine has
// no windows of its own: the application installs this once.
extern std::function<void(const QString& texto)> DFeExibirMensagem;

class TDFeWebService {
public:
    explicit TDFeWebService(RAVOrIVi* AOwner);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    virtual void Clear();
    virtual bool Executar();

    bool TemIntegrador() const;
    void AjustarOpcoes(TGeradorOpcoes& Opcoes);
    void AssinarXML(const QString& AXML, const QString& docElement, const QString& infElement,
                    const QString& MsgErro = {}, const QString& SignatureNode = {},
                    const QString& SelectionNamespaces = {}, const QString& IdSignature = {});

    // Sends after a transmit error are retried at most this many times, whatever the
    // OnTransmitError handler asks; then the error goes up.
    int MaxRetentativas = 5;

    // Outputs and state, as the services and their callers read them.
    QString FPSoapVersion;
    QString FPSoapEnvelopeAtributtes;
    QString FPHeaderElement;
    QString FPBodyElement;
    QString FPCabMsg;
    QString FPDadosMsg;
    QString FPEnvelopeSoap;
    QString FPRetornoWS;
    QString FPRetWS;
    QString FPMsg;
    QString FPURL;
    QString FPVersaoServico;
    QString FPArqEnv;
    QString FPArqResp;
    QString FPServico;
    QString FPSoapAction;
    QString FPMimeType;
    QString FPAuthorizationHeader;
    bool FPValidateReturnCode = true;

protected:
    // Base part of the constructor; the most derived constructor calls Clear() itself (virtual
    // calls do not reach it from here).
    virtual void FazerLog(const QString& Msg, bool Exibir);
    virtual void GerarException(const QString& Msg, const std::exception* E = nullptr);
    virtual void InicializarServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirDadosIntegrador();
    virtual void DefinirEnvelopeSoap();
    virtual void SalvarEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarResposta();
    virtual void FinalizarServico() { }
    virtual void VerificarSemResposta();
    virtual QString GetUrlWsd();
    virtual QString GerarMsgLog() { return {}; }
    virtual QString GerarMsgErro(const std::exception& E);
    virtual QString GerarCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString GerarUFSoap();
    virtual QString GerarPrefixoArquivo();
    virtual QString NomeClasse() const { return QStringLiteral("TDFeWebService"); }

    [[noreturn]] void naoImplementado(const char* passo);

    TConfiguracoes* FPConfiguracoes = nullptr;
    RAVOrIVi* FPDFeOwner = nullptr;

private:
    void enviarPeloIntegrador(const QString& envelope);
};

} // namespace quorel
