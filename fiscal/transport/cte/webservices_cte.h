#pragma once
// The CT-e component's web services. Each exchange with the tax authority is one object derived
// from TCTeWebService, which gives the services' shared base TDFeServicoFamilia (fiscal/core/
// webservices/servico_familia.h) what is the CT-e's own: the "cteCabecMsg" header, the largest
// message, the service-table lookup by model and emission form, the component status, and its
// exception; failures are the typed ones of fiscal/core/webservices/falhas_dfe.h (ERejeicaoDFe,
// EFalhaServicoDFe, a local problem otherwise).
// TWebServices owns one object of each service the component runs.
//
//   TCTeRecepcao     batch of CT-e (enviCTe, answered by a receipt), one CT-e at once
//                    (synchronous, gzip + Base64), one CT-e OS, one GTV-e (gzip + Base64)
//   TCTeRetRecepcao  polls a receipt: AguardarConsultaRet first, then at most Tentativas more
//                    queries at least a second apart while the batch is in process (105)
//   TCTeConsulta     the state of one CT-e by its key; brings the loaded document up to date
//   TCTeInutilizacao voids a range of numbers (processed voiding kept for 102 and 682)
//   TCTeEnvEvento    one signed event per message (state or national service by type)
//
// Every call runs on the caller's thread and blocks it; TVORaCTe::Abandonar, from any thread,
// ends the exchange in progress and any wait between polls. A synchronous payload is compressed
// from the UTF-8 bytes of the element, the encoding its XML declares.
//
// Files (when the settings save them): <prefix>-<suffix>.xml and -soap.xml per exchange:
//   send         lote (batch; GTV-e sent without Sincrono)  env-lot / rec
//                receipt, else lote (the other kinds)       env-lot / pro-rec, pro-lot
//   receipt poll receipt                                    ped-rec / pro-rec
//   consult      access key                                 ped-sit / sit
//   voiding      digits of the request's Id                 ped-inu / inu  (<prefix>-procInutCTe.xml)
//   events       lote                                       ped-eve / eve  (<Id digits>-procEventoCTe.xml)
// A message over 512000 characters is refused before any connection.
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/core/webservices/respostas_dfe.h"
#include "fiscal/core/webservices/servico_familia.h"
#include "fiscal/transport/cte/configuracao_cte.h"
#include "fiscal/transport/cte/conversao.h"
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/cte/eventos.h"
#include "fiscal/transport/cte/mensagens.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace quorel::cte {

class TVORaCTe;
class TConhecimentos;
class Conhecimento;
class TRetConsReciCTe;

// The largest message a CT-e service takes (500 × 1024 characters).
inline constexpr qsizetype kTamanhoMaximoDadosCTe = 512000;

// ---- Base ------------------------------------------------------------------------------------

class TCTeWebService : public TDFeServicoFamilia {
public:
    explicit TCTeWebService(TVORaCTe& AOwner);

    void Clear() override;

    TStatusVORaCTe Status() const { return FPStatus; }
    TLayOutCTe Layout() const { return FPLayout; }

protected:
    void MostrarStatus(bool emCurso) override;
    void LerServicoDaTabela(double& versao) override;
    QString VersaoDaTabela() override;
    [[noreturn]] void LancarErroDaFamilia(const QString& texto) override;
    [[noreturn]] void LancarErro(const QString& texto, const std::exception* E) override;

    // Address and version of a service: model prefix, the emission form's place or the state.
    void LerServico(TModeloCTe modelo, int cUF, TpcnTipoAmbiente ambiente, TLayOutCTe layout, double versao);
    QString LugarDoEstado(int cUF) const;

    TVORaCTe& FPOwnerCTe;
    TConfiguracoesCTe& FPConfiguracoesCTe;
    TStatusVORaCTe FPStatus = TStatusVORaCTe::stCTeIdle;
    TLayOutCTe FPLayout = TLayOutCTe::LayCTeStatusServico;
};

// What the send and the receipt services share: the first document decides model, state and
// environment (checked against the configuration), and a protocol is merged into its document.
class TCTeServicoLote : public TCTeWebService {
public:
    TCTeServicoLote(TVORaCTe& AOwner, TConhecimentos& AConhecimentos);
    TVersaoCTe VersaoDF() const { return FVersaoDF; }

protected:
    void InicializarServico() override;
    // The model, state and environment of the lote; raises for an environment mismatch.
    TModeloCTe ModeloDoLote(int& cUF);
    void LerServicoDoLote(TLayOutCTe layout);
    // Protocol fields into the document, its processed XML and its files.
    void AnexarProtocolo(Conhecimento& doc, const TProcCTe& prot, const QString& xmlProt, bool sincrono,
                         TpcnTipoAmbiente tpAmbResposta, const QString& verAplicResposta);

    TConhecimentos& FConhecimentos;
    TVersaoCTe FVersaoDF = TVersaoCTe::ve300;
};

class TCTeRecepcao : public TCTeServicoLote, public TRespostaEnvioDFe {
public:
    TCTeRecepcao(TVORaCTe& AOwner, TConhecimentos& AConhecimentos);
    ~TCTeRecepcao() override;
    void Clear() override;

    QString Lote() const { return FLote.trimmed(); }
    void setLote(const QString& valor) { FLote = valor; }
    QString Recibo() const { return FRecibo.trimmed(); }
    bool Sincrono = false;
    // The element before compression (synchronous CT-e and GTV-e).
    QString MsgUnZip;

    const TretEnvCTe& CTeRetorno() const { return *FCTeRetorno; }
    const TRetConsSitCTe& CTeRetornoSincrono() const { return *FCTeRetornoSincrono; }
    // The kind of sending by the configured model and Sincrono.
    enum class Tipo {
        Lote,
        Sincrono,
        OS,
        GTVe
    };
    Tipo TipoEnvio() const;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeRecepcao"); }

private:
    QString FLote;
    QString FRecibo;
    std::unique_ptr<TretEnvCTe> FCTeRetorno;
    std::unique_ptr<TRetConsSitCTe> FCTeRetornoSincrono;
};

class TCTeRetRecepcao : public TCTeServicoLote, public TRespostaReciboDFe {
public:
    TCTeRetRecepcao(TVORaCTe& AOwner, TConhecimentos& AConhecimentos);
    ~TCTeRetRecepcao() override;
    void Clear() override;
    // Polls while the batch is in process (105), at most Tentativas + 1 queries; true when the
    // final answer (104) confirmed at least one document.
    bool Executar() override;

    QString Recibo() const { return FRecibo.trimmed(); }
    void setRecibo(const QString& valor) { FRecibo = valor; }
    QString ChaveCTe;

    const TRetConsReciCTe& CTeRetorno() const { return *FCTeRetorno; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void FinalizarServico() override { }
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeRetRecepcao"); }

private:
    bool TratarRespostaFinal();

    QString FRecibo;
    std::unique_ptr<TRetConsReciCTe> FCTeRetorno;
};

// ---- Consult ---------------------------------------------------------------------------------

class TCTeConsulta : public TCTeWebService, public TRespostaConsultaDFe {
public:
    TCTeConsulta(TVORaCTe& AOwner, TConhecimentos& AConhecimentos);
    void Clear() override;

    const QString& CTeChave() const { return FCTeChave; }
    // Keeps the digits; EVORaCTeException "Chave "<value>" inválida." when they are no valid key.
    void setCTeChave(const QString& valor);
    bool ExtrairEventos = false;
    QString RetCTeDFe;

    TProcCTe& protCTe() { return *FprotCTe; }
    TRetCancCTe& retCancCTe() { return *FretCancCTe; }
    TListaDona<TRetEventoCTeCollectionItem>& procEventoCTe() { return *FprocEventoCTe; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarUFSoap() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeConsulta"); }

private:
    void AtualizarDocumento(Conhecimento& doc, const TRetConsSitCTe& r, bool cancelado);
    void SalvarEventos(const QString& resposta);

    TConhecimentos& FConhecimentos;
    QString FCTeChave;
    std::unique_ptr<TProcCTe> FprotCTe;
    std::unique_ptr<TRetCancCTe> FretCancCTe;
    std::unique_ptr<TListaDona<TRetEventoCTeCollectionItem>> FprocEventoCTe;
};

// ---- Number voiding --------------------------------------------------------------------------

class TCTeInutilizacao : public TCTeWebService {
public:
    explicit TCTeInutilizacao(TVORaCTe& AOwner);
    void Clear() override;

    QString ID;
    QString Protocolo;
    int Modelo = 0;
    int Serie = 0;
    QString CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    const QString& Justificativa() const { return FJustificativa; }
    // Trimmed; empty or under 15 characters is refused before anything is sent.
    void setJustificativa(const QString& valor);
    QString versao;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString NomeArquivo;
    QString XML_procInutCTe;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeInutilizacao"); }

private:
    QString FJustificativa;
};

// ---- Events ----------------------------------------------------------------------------------

class TCTeEnvEvento : public TCTeWebService {
public:
    TCTeEnvEvento(TVORaCTe& AOwner, TEventoCTe& AEvento);
    ~TCTeEnvEvento() override;
    void Clear() override;

    qint64 idLote = 0;
    // Which event of the batch this run sends (the service takes one event per message).
    int IndiceEvento = 0;
    int cStat = 0;
    QString xMotivo;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString CNPJ;
    QString IE;

    TRetEventoCTe& EventoRetorno() { return *FEventoRetorno; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeEnvEvento"); }

private:
    TInfEventoCollectionItem& EventoAtual();

    TEventoCTe& FEvento;
    std::unique_ptr<TRetEventoCTe> FEventoRetorno;
    QString FIdGerado;
};

// ---- The container ---------------------------------------------------------------------------

class TWebServices {
public:
    explicit TWebServices(TVORaCTe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TVORaCTe& VORaCTe;
    TCTeRecepcao Enviar;
    TCTeRetRecepcao Retorno;
    TCTeConsulta Consulta;
    TCTeInutilizacao Inutilizacao;
    TCTeEnvEvento EnvEvento;

    // Sends the loaded documents and, for a batch, polls its receipt. True when it returns: a
    // refusal raises ERejeicaoDFe and no decision EFalhaServicoDFe, whatever the log handler
    // says (a refused batch is never reported as sent).
    bool Envia(const QString& ALote, bool ASincrono = false);
    bool Envia(qint64 ALote, bool ASincrono = false);
    // One CT-e OS, answered at once.
    bool EnviaOS(const QString& ALote);
    bool EnviaOS(qint64 ALote);
    // Voids a range of numbers; only 102 is a success (682 still files the record).
    void Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);
    // A service's answer that is no success: logged, then raised as ERejeicaoDFe, or as
    // EFalhaServicoDFe for 105, 108, 109 and 656 ("Retorno:" + cStat + " - " + Msg).
    [[noreturn]] void Recusar(int cStat, const QString& Msg);
};

} // namespace quorel::cte
