#pragma once
// The MDF-e component's web services, on the services' shared base TDFeServicoFamilia (fiscal/
// core/webservices/servico_familia.h) and the typed failures of fiscal/core/webservices/
// falhas_dfe.h (ERejeicaoDFe, EFalhaServicoDFe, a local problem otherwise), as the CT-e services.
//
//   TMDFeWebService          what is the MDF-e's own: the service-table lookup, the
//                            "mdfeCabecMsg" header and the state in it, the largest message, the
//                            component status and its exception (a DOCTYPE or a reply that is
//                            not the service's is a typed failure, never a decision about a
//                            manifest)
//   TMDFeRecepcao            a batch of manifests (enviMDFe, answered by a receipt) or one manifest
//                            at once (synchronous: the UTF-8 bytes of the element, gzip + Base64)
//   TMDFeRetRecepcao         polls a receipt: AguardarConsultaRet first, then at most Tentativas
//                            more queries at least a second apart while the batch is in process
//   TWebServices             the send and the receipt poll together (Envia)
//   TMDFeConsultaMDFeNaoEnc  the manifests of a CNPJ or CPF not yet closed (111 or 112)
//   TMDFeEnvEvento           one signed event per message (registered: 135 or 136); an event
//                            the writer or the schemas refuse is never sent
//
// Every call runs on the caller's thread and blocks it; TVORaMDFe::Abandonar, from any thread,
// ends the exchange in progress and any wait between polls. A message over 1048576 characters is
// refused before any connection. Files (when the settings save them): <lote>-env-lot/-rec (batch),
// <receipt or lote>-env-lot/-pro-rec or -pro-lot (synchronous), <receipt>-ped-rec/-pro-rec,
// <date and time>-ped-cons.xml and -cons.xml.
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/core/webservices/servico_familia.h"
#include "fiscal/transport/mdfe/configuracao_mdfe.h"
#include "fiscal/transport/mdfe/mensagens.h"

#include "fiscal/core/webservices/recibo_dfe.h"
#include "fiscal/core/webservices/respostas_dfe.h"
#include "fiscal/transport/mdfe/manifestos.h"

#include <memory>

namespace quorel::mdfe {

class TVORaMDFe;

// The largest message an MDF-e service takes (1024 × 1024 characters).
inline constexpr qsizetype kTamanhoMaximoDadosMDFe = 1048576;

// Stores one processed event (procEventoMDFe) in the events folder of its type and author, named
// by the event's Id digits + "-procEventoMDFe.xml"; the full path of the file.
QString GravarProcEventoMDFe(TVORaMDFe& AOwner, const QString& AProcEvento);

class TMDFeWebService : public TDFeServicoFamilia {
public:
    explicit TMDFeWebService(TVORaMDFe& AOwner);
    void Clear() override;

    TStatusVORaMDFe Status() const { return FPStatus; }
    TLayOutMDFe Layout() const { return FPLayout; }

protected:
    QString GerarUFSoap() override;
    void MostrarStatus(bool emCurso) override;
    void LerServicoDaTabela(double& versao) override;
    QString VersaoDaTabela() override;
    [[noreturn]] void LancarErroDaFamilia(const QString& texto) override;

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

// What the send and the receipt share: the first manifest decides the state and must be of the
// configured environment, and a protocol is merged into its manifest.
class TMDFeServicoLote : public TMDFeWebService {
public:
    TMDFeServicoLote(TVORaMDFe& AOwner, TManifestos& AManifestos);

protected:
    void LerServicoDoLote(TLayOutMDFe layout);
    // Protocol fields into the manifest; for an authorised one (or any answered at once) its
    // mdfeProc and its file.
    void AnexarProtocolo(Manifesto& doc, const TProcMDFe& prot, const QString& xmlProt, bool sincrono,
                         TpcnTipoAmbiente tpAmbResposta, const QString& verAplicResposta);
    Manifesto* ManifestoDaChave(const QString& chave);

    TManifestos& FManifestos;
};

class TMDFeRecepcao : public TMDFeServicoLote, public TRespostaEnvioDFe {
public:
    TMDFeRecepcao(TVORaMDFe& AOwner, TManifestos& AManifestos);
    void Clear() override;

    QString Lote() const { return FLote.trimmed(); }
    void setLote(const QString& valor) { FLote = valor; }
    QString Recibo() const { return FRecibo.trimmed(); }
    bool Sincrono = false;
    // The element before compression (synchronous sending).
    QString MsgUnZip;

    const TretEnvMDFe& MDFeRetorno() const { return *FMDFeRetorno; }
    const TRetConsSitMDFe& MDFeRetornoSincrono() const { return *FMDFeRetornoSincrono; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    QString FLote;
    QString FRecibo;
    std::unique_ptr<TretEnvMDFe> FMDFeRetorno;
    std::unique_ptr<TRetConsSitMDFe> FMDFeRetornoSincrono;
};

class TMDFeRetRecepcao : public TMDFeServicoLote, public TRespostaReciboDFe {
public:
    TMDFeRetRecepcao(TVORaMDFe& AOwner, TManifestos& AManifestos);
    void Clear() override;
    // Polls while the batch is in process (105), at most Tentativas + 1 queries; true when the
    // final answer (104) confirmed at least one manifest.
    bool Executar() override;

    QString Recibo() const { return FRecibo.trimmed(); }
    void setRecibo(const QString& valor) { FRecibo = valor; }
    QString ChaveMDFe;

    const TRetConsReciDFe& MDFeRetorno() const { return *FMDFeRetorno; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void FinalizarServico() override { }
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override { return Recibo(); }

private:
    bool TratarRespostaFinal();

    QString FRecibo;
    std::unique_ptr<TRetConsReciDFe> FMDFeRetorno;
};

// The state of one manifest by its key (100, the cancellation codes, or 132 closed); brings a
// loaded manifest up to date and, with ExtrairEventos, stores each processed event on its own.
class TMDFeConsulta : public TMDFeWebService, public TRespostaConsultaDFe {
public:
    TMDFeConsulta(TVORaMDFe& AOwner, TManifestos& AManifestos);
    void Clear() override;

    const QString& MDFeChave() const { return FMDFeChave; }
    // Keeps the digits; EVORaMDFeException "Chave "<value>" inválida." when they are no valid key.
    void setMDFeChave(const QString& valor);
    bool ExtrairEventos = false;
    QString RetMDFeDFe;

    TProcMDFe& protMDFe() { return FprotMDFe; }
    TRetEventoMDFeCollection& procEventoMDFe() { return FprocEventoMDFe; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarUFSoap() override;
    QString GerarPrefixoArquivo() override { return FMDFeChave; }

private:
    void AtualizarManifesto(Manifesto& doc, const TRetConsSitMDFe& r);
    void SalvarEventos(const QString& resposta);

    TManifestos& FManifestos;
    QString FMDFeChave;
    TProcMDFe FprotMDFe;
    TRetEventoMDFeCollection FprocEventoMDFe;
};

class TWebServices {
public:
    explicit TWebServices(TVORaMDFe& AOwner);
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TVORaMDFe& VORaMDFe;
    TMDFeRecepcao Enviar;
    TMDFeRetRecepcao Retorno;
    TMDFeConsulta Consulta;

    // Sends the loaded manifests and, for a batch, polls its receipt. True when it returns: a
    // refusal raises ERejeicaoDFe and no decision EFalhaServicoDFe, whatever the log handler says
    // (a refused batch is never reported as sent).
    bool Envia(const QString& ALote, bool ASincrono = false);
    bool Envia(qint64 ALote, bool ASincrono = false);
};

} // namespace quorel::mdfe
