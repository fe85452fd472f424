#pragma once
// RAVOrIVi: the common base of the fiscal-document components (NF-e/NFC-e, CT-e, MDF-e).
//
// It owns the settings tree, the certificate/signature/HTTPS facade TDFeSSL and the service
// table, and offers what every family needs: the lookup of a service's address, namespace and
// SOAP action for a model, state, environment and version (with the "Usar" redirections between
// sections), the lookup of a schema file by version, saving XML to files, e-mailing a document,
// the log hook and the one way the fiscal layer raises its errors (GerarException).
//
// A family derives from it and replaces the virtual operations (its own settings tree, model
// name, namespace, schema names). Because virtual calls do not reach a derived class during
// construction, a family constructs the base with RAVOrIVi::Adiar and calls Inicializar() in its
// own constructor body.
#include "fiscal/core/configuracao.h"
#include "fiscal/core/configuracao_ini.h"
#include "fiscal/core/dfessl.h"
#include "fiscal/core/vinculo.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quorel {

class RAVOrIVi;

// What the component needs of the MF-e integrator client when it routes web-service requests
// through it. The client tells every component it is attached to when it goes away.
class TDFeIntegrador {
public:
    virtual ~TDFeIntegrador();
    virtual void Clear() = 0;
    virtual void setNomeComponente(const QString& nome) = 0;
    virtual void SetNomeMetodo(const QString& NomeMetodo, bool Homologacao) = 0;
    // name=value entries of the call being built.
    virtual QStringList& Parametros() = 0;
    // Sends the call; the reply text (its fields are then in Respostas()).
    virtual QString Enviar(bool AdicionarNumeroSessao) = 0;
    virtual const QStringList& Respostas() const = 0;

    // Sets (or adds) one name=value entry.
    void DefinirParametro(const QString& nome, const QString& valor);

private:
    friend class RAVOrIVi;
    std::vector<RAVOrIVi*> FComponentes;
};

// What EnviarEmail needs of a mail component.
class TDFeMail {
public:
    virtual ~TDFeMail();
    virtual void Clear() = 0;
    virtual void AddAddress(const QString& endereco) = 0;
    virtual void AddCC(const QString& endereco) = 0;
    virtual void AddBCC(const QString& endereco) = 0;
    virtual void AddReplyTo(const QString& endereco) = 0;
    virtual void setSubject(const QString& assunto) = 0;
    virtual void setBody(const QString& html, const QString& textoPuro) = 0;
    virtual void ClearAttachments() = 0;
    virtual void AddAttachment(const QByteArray& conteudo, const QString& nome) = 0;
    virtual void AddAttachmentFile(const QString& arquivo) = 0;
    virtual void Send() = 0;

    // Holders other than the fiscal components (the SAT component) hear here when it goes away.
    TAvisosLiberacao AvisosLiberacao;

private:
    friend class RAVOrIVi;
    std::vector<RAVOrIVi*> FComponentes;
};

// Event handlers.
using RAVOrIViOnTransmit = std::function<void(const QString& Dados, const QString& URL, const QString& SoapAction,
                                              const QString& MimeType, QString& Resposta, int& HTTPResultCode,
                                              int& InternalErrorCode)>;
using RAVOrIViOnTransmitError =
    std::function<void(int HttpError, int InternalError, const QString& URL, const QString& DadosEnviados,
                       const QString& SoapAction, bool& Retentar, bool& Tratado)>;
using TVORaGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;

class RAVOrIVi {
public:
    RAVOrIVi();
    virtual ~RAVOrIVi();
    RAVOrIVi(const RAVOrIVi&) = delete;
    RAVOrIVi& operator=(const RAVOrIVi&) = delete;

    TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
    TDFeSSL& SSL() const { return *FSSL; }

    TDFeMail* MAIL() const { return FMAIL; }
    void setMAIL(TDFeMail* valor);
    TDFeIntegrador* Integrador() const { return FIntegrador; }
    void setIntegrador(TDFeIntegrador* valor);

    RAVOrIViOnTransmit OnTransmit;
    RAVOrIViOnTransmitError OnTransmitError;
    std::function<void(RAVOrIVi&)> OnStatusChange;
    TVORaGravarLog OnGerarLog;
    const TDFeSSLAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->AntesDeAssinar; }
    void setOnAntesDeAssinar(TDFeSSLAntesDeAssinar valor) { FSSL->AntesDeAssinar = std::move(valor); }

    // Loads the service table (once, unless ApenasSeNaoLido is false).
    virtual void LerParamsIni(bool ApenasSeNaoLido = true);
    virtual QString NomeServicoToNomeSchema(const QString& NomeServico);
    virtual QString ExtrairVersaoNomeArquivoSchema(const QString& ArqSchema);
    virtual QString VersaoSchemaDoubleToString(double AVersao);
    virtual double VersaoSchemaStringToDouble(const QString& AVersao);
    // Full name of the schema file of the highest version not above AVersao (which it updates).
    virtual QString AchaArquivoSchema(const QString& NomeSchema, double& AVersao);
    virtual QString GetNomeModeloDFe();
    virtual QString GetNameSpaceURI();
    virtual void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                             const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                             const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                             const QStringList* sReplyTo = nullptr, const QStringList* sBCC = nullptr);
    virtual double LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                     const QString& NomeServico, double VersaoBase);
    virtual QString LerURLDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const QString& NomeServico, double VersaoBase);

    void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                            const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                            QString& SoapAction);
    void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                            const QString& NomeServico, double& Versao, QString& URL);

    // Saves a text; false only when the log hook handled the error. The file is replaced whole
    // (never left half-written); `duravel` also waits for the disk before returning (documents),
    // which copies of the exchanges kept for tracing do not need.
    bool Gravar(const QString& NomeArquivo, const QString& ConteudoXML, const QString& aPath = {},
                bool ConteudoEhUTF8 = true, bool duravel = true);
    void FazerLog(const QString& Msg, bool& Tratado);
    // Logs "ERRO: " + the message and raises VIROrEZoZevuverev unless the hook handled it.
    void GerarException(const QString& Msg, const std::exception* E = nullptr);

    // The service table as loaded.
    const TMemIniFile& ServicosIni() const { return FServicosIni; }

protected:
    struct Adiar {};
    explicit RAVOrIVi(Adiar) {}
    // Creates the settings tree (through CreateConfiguracoes), the facade and the service table.
    void Inicializar();
    virtual std::unique_ptr<TConfiguracoes> CreateConfiguracoes();

private:
    friend class TDFeIntegrador;
    friend class TDFeMail;
    QString LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao);
    QString lerServicoChave(const QString& NomeSessao, const QString& NomeServico, double& Versao);

    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    std::unique_ptr<TDFeSSL> FSSL;
    TDFeMail* FMAIL = nullptr;
    TDFeIntegrador* FIntegrador = nullptr;
    QStringList FListaDeArquivosDeSchemas;
    QString FPathDeSchemas;
    TMemIniFile FServicosIni;
    bool FServicosLidos = false;
    // What each service key of the table answered (its text and the version found), for as long
    // as the table read stays: every NFC-e asks for the same QR-code and consult addresses.
    QHash<QString, std::pair<QString, double>> FChavesLidas;
    QString FSeparadorPathPadrao = QStringLiteral("_v");
};

// Now, in the time zone that the component's settings select.
QDateTime DataHoraTimeZoneModoDeteccao(RAVOrIVi& AComponente);

// True when the first 50 characters of the text declare UTF-8.
bool XmlEhUTF8(const QString& AXML);
// The UTF-8 XML declaration the fiscal layer writes.
QString CUTF8DeclaracaoXML();

} // namespace quorel
