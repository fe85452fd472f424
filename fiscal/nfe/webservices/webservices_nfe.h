#pragma once
// The NF-e component's web services. Each exchange with a state authority (or the national
// environment) is one object derived from TNFeWebService, which gives the services' shared base
// TDFeServicoFamilia (fiscal/core/webservices/servico_familia.h: the operation guard, the send,
// the reply extraction) what is the NF-e's own: the service-table lookup by model, state and
// environment, the SOAP names by layout version, the header by layout, the MF-e integrator, the
// component status and the typed failures of falhas_nfe.h. TWebServices owns one object of each
// service.
//
// Every call runs on the caller's thread and blocks it (polling included); the application
// runs it on a worker thread through TExecucaoNFe (execucao_nfe.h) and may abandon it.
//
// Files (when the settings save them): <prefix>-<suffix>.xml and -soap.xml for the request
// and the reply of each exchange, with these prefixes and suffixes:
//   status          time stamp          ped-sta / sta
//   authorisation   lote                env-lot / rec (asynchronous), pro-lot (synchronous);
//                   receipt             pro-rec (synchronous answer carrying a receipt)
//   receipt poll    receipt             ped-rec / pro-rec
//   consult         access key          ped-sit / sit
//   voiding         41 digits of the Id ped-inu / inu   (record: <41 digits>-procInutNFe.xml)
//   registry        time stamp          ped-cad / cad
//   events          lote                ped-eve / eve   (each event: <Id digits>-procEventoNFe.xml)
//   distribution    time stamp          con-dist-dfe / dist-dfe
//
// A receipt is polled at most Tentativas + 1 times, at least one second apart; Abandonar aborts the
// HTTPS exchange and cuts the wait short. Tests: fiscal/nfe/tests/test_webservices.cpp answers the
// component itself; test_webservices_sefaz.cpp runs it against the tax-authority simulator.
#include "fiscal/core/webservices/respostas_dfe.h"
#include "fiscal/core/webservices/servico_familia.h"
#include "fiscal/nfe/document/tabelas_nfe.h"
#include "fiscal/nfe/messages/distdfe.h"
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/messages/inutilizacao.h"
#include "fiscal/nfe/messages/servicos.h"
#include "fiscal/nfe/messages/servicos_autorizacao.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorel {

class TVORaNFe;
class TConfiguracoesNFe;
class TNotasFiscais;
class NotaFiscal;

// ---- Base ------------------------------------------------------------------------------------

class TNFeWebService : public TDFeServicoFamilia {
public:
    explicit TNFeWebService(TVORaNFe& AOwner);

    void Clear() override;

    TStatusVORaNFe Status() const { return FPStatus; }
    TLayOut Layout() const { return FPLayout; }

    // The model of an access key (positions 21-22); the configured one for an empty key or an
    // unknown model.
    TpcnModeloDF ModeloDFe(const QString& AChave) const;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirDadosIntegrador() override;
    void EnviarDados() override;
    void FinalizarServico() override;
    void GerarException(const QString& Msg, const std::exception* E = nullptr) override;
    void MostrarStatus(bool emCurso) override;
    QString VersaoDaTabela() override;
    [[noreturn]] void LancarErroDaFamilia(const QString& texto) override;

    // Service namespace and SOAP action by layout version. 4.00: only what the service table left
    // empty is filled; earlier: always built (Bahia's own names where it has them).
    void DefinirNomesSoap(TpcnVersaoDF AVersao, const QString& Servico4, const QString& Acao4,
                          const QString& Anterior, bool Bahia = false, const QString& ServicoBA = {},
                          const QString& AcaoBA = {}, bool BahiaSoSemServicoDaTabela = false);
    // "SVC-AN" / "SVC-RS" when the emission type sends to a contingency authority, else the
    // state letters given.
    QString SecaoUF(const QString& uf) const;
    // Address, namespace, action and version (FPVersaoServico) of a service in the service table.
    void LerServico(TpcnModeloDF modelo, const QString& uf, TpcnTipoAmbiente ambiente, TLayOut layout,
                    TpcnVersaoDF versao);
    // Layout, address and version of the authorisation or polling service for the lote's first
    // note (environment checked against the configuration).
    void DefinirURLDoLote(TNotasFiscais& notas, TpcnVersaoDF versaoDF, TLayOut autorizacao, TLayOut recepcao);
    // The state, model, version and emission type that call for Bahia's names.
    bool EhBahia(TpcnModeloDF AModelo) const;
    // The integrator's method and version (configured layout version), test flag by environment.
    void DefinirMetodoIntegrador(const QString& Metodo);

    TVORaNFe& FPOwnerNFe;
    TConfiguracoesNFe& FPConfiguracoesNFe;
    TStatusVORaNFe FPStatus = TStatusVORaNFe::stIdle;
    TLayOut FPLayout = TLayOut::LayNfeStatusServico;
    TSSLType FOldSSLType = LT_TLSv1_2;
    QString FOldHeaderElement;
};

// ---- Status ----------------------------------------------------------------------------------

class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TVORaNFe& AOwner);
    void Clear() override;

    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    QDateTime dhRetorno;
    QString xObs;
    // Host name of the virtual authority whose receipt time may come an hour off.
    QString HostSVRS = QStringLiteral("svrs.rs.gov.br");

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;
    QString NomeClasse() const override { return QStringLiteral("TNFeStatusServico"); }
};

// ---- Authorisation and receipt polling ---------------------------------------------------------

class TNFeRecepcao : public TNFeWebService, public TRespostaEnvioDFe {
public:
    TNFeRecepcao(TVORaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    void Clear() override;

    QString Lote() const { return FLote.trimmed(); }
    void setLote(const QString& valor) { FLote = valor; }
    QString Recibo() const { return FRecibo.trimmed(); }
    bool Sincrono = false;
    bool Zipado = false;

    const TRetConsSitNFe& NFeRetornoSincrono() const { return *FNFeRetornoSincrono; }
    const TretEnvNFe& NFeRetorno() const { return *FNFeRetorno; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeRecepcao"); }

private:
    bool leituraSincrona() const;

    TNotasFiscais& FNotasFiscais;
    QString FLote;
    QString FRecibo;
    TpcnVersaoDF FVersaoDF = TpcnVersaoDF::ve400;
    std::unique_ptr<TRetConsSitNFe> FNFeRetornoSincrono;
    std::unique_ptr<TretEnvNFe> FNFeRetorno;
};

class TNFeRetRecepcao : public TNFeWebService, public TRespostaReciboDFe {
public:
    TNFeRetRecepcao(TVORaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    void Clear() override;
    // Polls while the lote is being processed (105), at most Tentativas + 1 times; true when
    // the final answer (104) confirmed at least one note.
    bool Executar() override;

    QString Recibo() const { return FRecibo.trimmed(); }
    void setRecibo(const QString& valor) { FRecibo = valor; }
    QString ChaveNFe;

    const TRetConsReciDFe& NFeRetorno() const { return *FNFeRetorno; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeRetRecepcao"); }

private:
    bool TratarRespostaFinal();

    TNotasFiscais& FNotasFiscais;
    QString FRecibo;
    TpcnVersaoDF FVersaoDF = TpcnVersaoDF::ve400;
    std::unique_ptr<TRetConsReciDFe> FNFeRetorno;
};

// ---- Protocol consult --------------------------------------------------------------------------

class TConsSitNFe {
public:
    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString chNFe;
    QString Versao;

    bool GerarXML();
    // The key's digits + "-ped-sit.xml".
    QString ObterNomeArquivo() const;
};

class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TVORaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    void Clear() override;

    const QString& NFeChave() const { return FNFeChave; }
    // Keeps the digits; EVORaNFeException "Chave "<value>" inválida." when they are no valid key.
    void setNFeChave(const QString& valor);
    bool ExtrairEventos = false;

    QString Protocolo;
    QDateTime DhRecbto;
    QString XMotivo;
    QString versao;
    QString verAplic;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    int cStat = 0;
    int cUF = 0;
    QString RetNFeDFe;

    TProcNFe& protNFe() { return *FprotNFe; }
    TRetCancNFe& retCancNFe() { return *FretCancNFe; }
    TRetEventoNFeCollection& procEventoNFe() { return *FprocEventoNFe; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarUFSoap() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeConsulta"); }

private:
    void SalvarEventos(const QString& AEventos);

    TNotasFiscais& FNotasFiscais;
    QString FNFeChave;
    std::unique_ptr<TProcNFe> FprotNFe;
    std::unique_ptr<TRetCancNFe> FretCancNFe;
    std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};

// ---- Number-range voiding ----------------------------------------------------------------------

class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TVORaNFe& AOwner);
    void Clear() override;

    QString ID;
    QString Protocolo;
    int Modelo = 0;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString CNPJ;
    const QString& Justificativa() const { return FJustificativa; }
    // Trimmed; an empty text or one under 15 characters is refused (through the log hook).
    void setJustificativa(const QString& valor);
    QString versao;
    QString verAplic;
    QString xMotivo;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    int cStat = 0;
    int cUF = 0;
    QDateTime dhRecbto;
    QString NomeArquivo;
    QString XML_ProcInutNFe;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeInutilizacao"); }

private:
    QString GerarPathPorCNPJ();
    TpcnModeloDF modeloDaFaixa() const;

    QString FJustificativa;
};

// ---- Events ------------------------------------------------------------------------------------

class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TVORaNFe& AOwner, TEventoNFe& AEvento);
    void Clear() override;

    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString CNPJ;
    QString IE;

    TRetEventoNFe& EventoRetorno() { return *FEventoRetorno; }
    // Event folder for the lote's first event type and the given CNPJ and IE.
    QString GerarPathEvento(const QString& ACNPJ = {}, const QString& AIE = {});

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvEvento"); }

private:
    TEventoNFe& FEvento;
    std::unique_ptr<TRetEventoNFe> FEventoRetorno;
};

// ---- Registry consult --------------------------------------------------------------------------

class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TVORaNFe& AOwner);
    void Clear() override;

    QString UF;
    const QString& IE() const { return FIE; }
    const QString& CNPJ() const { return FCNPJ; }
    const QString& CPF() const { return FCPF; }
    // Setting one identifier to a non-empty value clears the other two.
    void setIE(const QString& valor);
    void setCNPJ(const QString& valor);
    void setCPF(const QString& valor);

    QString versao;
    QString verAplic;
    QString xMotivo;
    int cStat = 0;
    int cUF = 0;
    QDateTime DhCons;

    TRetConsCad& RetConsCad() { return *FRetConsCad; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;
    QString GerarUFSoap() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeConsultaCadastro"); }

private:
    bool mtComLayout4() const;

    QString FOldBodyElement;
    QString FIE, FCNPJ, FCPF;
    std::unique_ptr<TRetConsCad> FRetConsCad;
};

// ---- Document distribution ---------------------------------------------------------------------

class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TVORaNFe& AOwner);
    void Clear() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;
    QString NomeArq;
    const QStringList& ListaArqs() const { return FlistaArqs; }
    TRetDistDFeInt& retDistDFeInt() { return *FretDistDFeInt; }

    // The last NSU to ask from next time: the service's ultNSU of a 137/138 answer, never below
    // the one asked (an answer without documents, or a refused one, leaves it where it was).
    // Fifteen digits; empty when neither is known.
    QString ProximoUltNSU() const;
    // Folder of a received document by its kind (empty for a kind that is not filed).
    QString GerarPathDistribuicao(const TdocZipCollectionItem& AItem);

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;
    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }

private:
    void ArquivarDocumentos();

    QString FultNSUPedido;
    bool FultNSUPorUltimo = true;
    QStringList FlistaArqs;
    std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

// ---- The container -----------------------------------------------------------------------------

class TWebServices {
public:
    explicit TWebServices(TVORaNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TVORaNFe& VORaNFe;
    TNFeStatusServico StatusServico;
    TNFeRecepcao Enviar;
    TNFeRetRecepcao Retorno;
    TNFeConsulta Consulta;
    TNFeInutilizacao Inutilizacao;
    TNFeConsultaCadastro ConsultaCadastro;
    TNFeEnvEvento EnvEvento;
    TDistribuicaoDFe DistribuicaoDFe;

    // Sends the loaded notes as one lote and, for an asynchronous answer, polls its receipt;
    // each confirmed note gets its protocol and its authorised XML. True when it returns:
    // a rejection raises ERejeicaoNFe, a failure of the service EFalhaServicoNFe.
    bool Envia(const QString& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(qint64 ALote, bool ASincrono = false, bool AZipado = false);
    // Voids a range of numbers; only 102 is a success (563 still files the record).
    void Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);
};

} // namespace quorel
