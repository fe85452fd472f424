#pragma once
// The MDF-e component's web services, on the shared cycle TDFeWebService (fiscal/core/
// webservice.h) and the typed failures of fiscal/core/falhas_dfe.h (ERejeicaoDFe,
// EFalhaServicoDFe, a local problem otherwise), as the CT-e services are built.
//
//   TMDFeWebService          what every MDF-e service shares: the service-table lookup, the
//                            "mdfeCabecMsg" header, the component status around the call, the
//                            reply extraction (a DOCTYPE or a reply that is not the service's is
//                            a typed failure, never a decision about a manifest)
//   TMDFeConsultaMDFeNaoEnc  the manifests of a CNPJ or CPF not yet closed (111 or 112)
//   TMDFeEnvEvento           one signed event per message (registered: 135 or 136); an event
//                            the writer or the schemas refuse is never sent
//
// Every call runs on the caller's thread and blocks it. Files (when the settings save them):
// <date and time>-ped-cons.xml and -cons.xml.
#include "fiscal/core/falhas_dfe.h"
#include "fiscal/core/webservice.h"
#include "fiscal/transport/mdfe/configuracao_mdfe.h"
#include "fiscal/transport/mdfe/mensagens.h"

#include <initializer_list>
#include <memory>

namespace quorel::mdfe {

class TVORaMDFe;

class TMDFeWebService : public TDFeWebService {
public:
    explicit TMDFeWebService(TVORaMDFe& AOwner);
    void Clear() override;

    TStatusVORaMDFe Status() const { return FPStatus; }
    TLayOutMDFe Layout() const { return FPLayout; }
    const QString& RetWS() const { return FPRetWS; }
    const QString& DadosMsg() const { return FPDadosMsg; }
    const QString& URL() const { return FPURL; }
    const QString& Servico() const { return FPServico; }
    const QString& SoapAction() const { return FPSoapAction; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void EnviarDados() override;
    void FinalizarServico() override;
    QString GerarVersaoDadosSoap() override;
    QString GerarUFSoap() override;
    void GerarException(const QString& Msg, const std::exception* E = nullptr) override;

    // Service name (namespace + "/wsdl/" + nome) and SOAP action (service + acao).
    void DefinirNomes(const QString& nome, const QString& acao);
    void ExtrairRetWS(std::initializer_list<const char16_t*> elementos);
    QString CorpoParaLeitura() const { return CorpoParaLeituraDFe(FPRetWS); }

    TVORaMDFe& FPOwnerMDFe;
    TConfiguracoesMDFe& FPConfiguracoesMDFe;
    TStatusVORaMDFe FPStatus = TStatusVORaMDFe::stMDFeIdle;
    TLayOutMDFe FPLayout = TLayOutMDFe::LayMDFeStatusServico;
};

class TMDFeConsultaMDFeNaoEnc : public TMDFeWebService {
public:
    explicit TMDFeConsultaMDFeNaoEnc(TVORaMDFe& AOwner);
    void Clear() override;

    QString CNPJCPF;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TRetInfMDFeCollection InfMDFe;
    std::unique_ptr<TRetConsMDFeNaoEnc> RetConsMDFeNaoEnc;
    // This service's own message: the authority's reason.
    QString Msg;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;
};

class TMDFeEnvEvento : public TMDFeWebService {
public:
    TMDFeEnvEvento(TVORaMDFe& AOwner, TEventoMDFe& AEvento);
    void Clear() override;

    qint64 idLote = 0;
    TEventoMDFe& Evento;
    int cStat = 0;
    QString xMotivo;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString CNPJ;
    std::unique_ptr<TRetEventoMDFe> EventoRetorno;
    const QString& Msg() const { return FPMsg; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarUFSoap() override;
    bool TratarResposta() override;
    QString GerarPrefixoArquivo() override { return QString::number(idLote); }
    QString GerarMsgErro(const std::exception& E) override;

private:
    int ufDaChave() const;
};

} // namespace quorel::mdfe
