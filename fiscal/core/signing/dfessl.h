#pragma once
// TDFeSSL: the one object through which the fiscal layer reaches certificates, digests, RSA
// signatures, XML signatures, schema validation and HTTPS.
//
// The facade holds three interchangeable back ends, each chosen by an enumeration whose ordinal
// is stored in the settings:
//   - crypto (TDFeSSLCryptClass): certificate loading and data, digests, RSA signatures;
//   - XML signature (TDFeSSLXmlSignClass): enveloped XML-DSig, schema validation, verification;
//   - HTTPS (TDFeSSLHttpClass): one request and its reply.
// The bases are inert: what they do not implement raises a "não suportado" message naming the
// class. Here the working back ends are OpenSSL (certificado_openssl.h), libxml2
// (assinador_libxml2.h) and libcurl (transporte_curl.h); the Windows-only choices keep their
// ordinals and answer with the "não suportado" messages of their class (dfessl_windows.cpp).
//
// XML passed in and out of the facade is a QString of real characters; the back ends work on
// its UTF-8 bytes. Every failure raises VIROrEZoZevuverev with a Portuguese message.
//
// The stored choices: crypto cryOpenSSL (TDFeOpenSSL), XML xsLibXml2 (TDFeSSLXmlSignLibXml2), HTTPS
// httpOpenSSL (TDFeHttpOpenSSL). cryWinCrypt, cryCapicom, xsMsXml*, httpWinHttp, httpWinINet and
// httpIndy answer "não suportado" (dfessl_windows.h); xsXmlSec is refused. After a failed exchange
// FalhaTransporte() tells its kind, on which the NF-e failures (falhas_nfe.h) rest.
#include "fiscal/core/signing/fiscalutil_digest.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/gerador_excecao.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorel {

// Ordinals are stored in the database: never reorder.
enum TSSLCryptLib {
    cryNone,
    cryOpenSSL,
    cryCapicom,
    cryWinCrypt
};
enum TSSLHttpLib {
    httpNone,
    httpWinINet,
    httpWinHttp,
    httpOpenSSL,
    httpIndy
};
enum TSSLXmlSignLib {
    xsNone,
    xsXmlSec,
    xsMsXml,
    xsMsXmlCapicom,
    xsLibXml2
};
enum TSSLHashOutput {
    outHexa,
    outBase64,
    outBinary
};
enum TSSLTipoCertificado {
    tpcDesconhecido,
    tpcA1,
    tpcA3
};
enum TSSLStoreLocation {
    slMemory,
    slLocalMachine,
    slCurrentUser,
    slActiveDirectory,
    slSmartCard
};
enum TSSLType {
    LT_all,
    LT_SSLv2,
    LT_SSLv3,
    LT_TLSv1,
    LT_TLSv1_1,
    LT_TLSv1_2,
    LT_TLSv1_3,
    LT_SSHv2
};

// Names of the enumeration values, as messages show them ("LT_TLSv1_3", "dgstSHA1").
QString NomeTSSLType(TSSLType valor);
QString NomeTSSLDgst(TSSLDgst valor);

class TDFeSSL;

// Data of one certificate.
class TDadosCertificado {
public:
    QString NumeroSerie;
    QString Certificadora;
    QDateTime DataVenc; // end of validity, local time; null when unknown
    QString RazaoSocial;
    QString CNPJ; // digits of the holder's CNPJ or CPF
    TSSLTipoCertificado Tipo = tpcDesconhecido;
    QString DERBase64;
    QString ThumbPrint;

    const QString& IssuerName() const { return FIssuerName; }
    const QString& SubjectName() const { return FSubjectName; }
    // Also sets Certificadora.
    void setIssuerName(const QString& valor);
    // Also sets RazaoSocial and CNPJ (the CNPJ or CPF after the ":" of the common name).
    void setSubjectName(const QString& valor);
    void Clear();
    // True when the end of validity is known and already passed.
    bool Vencido(const QDateTime& agora = QDateTime::currentDateTime()) const;

private:
    QString FIssuerName;
    QString FSubjectName;
};

// An owning list of certificate data (a store listing).
class TListaCertificados {
public:
    TDadosCertificado& New();
    void Add(std::unique_ptr<TDadosCertificado> item) { m_itens.push_back(std::move(item)); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    TDadosCertificado& operator[](int i) { return *m_itens.at(static_cast<size_t>(i)); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> m_itens;
};

// ---- Crypto back end -------------------------------------------------------------------------

class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL)
        : FpDFeSSL(ADFeSSL)
    {
    }
    virtual ~TDFeSSLCryptClass() = default;
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLCryptClass"); }

    virtual void* GetCertContextWinApi() { return nullptr; }
    virtual QByteArray GetCertPFXData();
    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerInfoCertificadoCarregado() { }
    virtual void Clear();
    virtual QString Versao() { return {}; }
    // Binary digest of the stream from its start, or the RSA signature of that digest with the
    // loaded private key (most significant byte first) when Assina.
    virtual QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina);
    // Digest found within Hash, or (Assinado) Hash is a valid signature under the certificate.
    virtual bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado);
    virtual void DescarregarCertificado();
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual bool CarregarCertificadoPublico(const QByteArray& DadosX509Base64);

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();

    QString CertRazaoSocial();
    QString CertNumeroSerie();
    QDateTime CertDataVenc();
    QString CertSubjectName();
    TSSLTipoCertificado CertTipo();
    QString CertIssuerName();
    QString CertCertificadora();
    QString CertCNPJ();

    TDadosCertificado DadosCertificado;
    TListaCertificados ListaCertificados;
    bool CertificadoLido = false;

protected:
    [[noreturn]] void naoSuportado(const char* operacao, const char* verbo = " não suportado em: ") const;
    void carregarSeSemDados();

    TDFeSSL& FpDFeSSL;
};

// ---- XML signature back end ------------------------------------------------------------------

class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL)
        : FpDFeSSL(ADFeSSL)
    {
    }
    virtual ~TDFeSSLXmlSignClass() = default;
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLXmlSignClass"); }

    virtual QByteArray Assinar(const QByteArray& ConteudoXML, const QString& docElement, const QString& infElement,
                               const QString& SignatureNode, const QString& SelectionNamespaces,
                               const QString& IdSignature, const QString& IdAttr);
    // The same for a writer's text as it left it ('texto', whose UTF-8 is ConteudoXML), with what
    // the writer recorded of its canonical form. A back end that takes no record signs as Assinar.
    virtual QByteArray AssinarDoGerador(const QByteArray& ConteudoXML, QStringView texto, const RegistroCanonico& registro,
                                        const QString& docElement, const QString& infElement,
                                        const QString& SignatureNode, const QString& SelectionNamespaces,
                                        const QString& IdSignature, const QString& IdAttr);
    virtual bool Validar(const QByteArray& ConteudoXML, const QString& ArqSchema, QString& MsgErro);
    virtual bool VerificarAssinatura(const QByteArray& ConteudoXML, QString& MsgErro, const QString& infElement,
                                     const QString& SignatureNode, const QString& SelectionNamespaces,
                                     const QString& IdSignature, const QString& IdAttr);

    // Digest named by the SignatureMethod of a signed XML (rsa-sha1, rsa-sha256, rsa-sha512).
    static TSSLDgst GetSignDigestAlgorithm(const QByteArray& XML);

protected:
    TDFeSSL& FpDFeSSL;
};

// ---- HTTPS back end --------------------------------------------------------------------------

// What ended the last exchange without a usable answer. A caller that must decide between
// waiting for the authority and going on without it (contingency) tells an unreachable or
// silent server from one that answered.
enum class TFalhaTransporte {
    Nenhuma, // the exchange completed (whatever the answer says)
    SemConexao, // refused, reset, unreachable, no route, name not found, closed without answering
    TempoEsgotado, // no answer within the time-out
    Abortado, // abandoned by the caller (Abortar)
    CertificadoTLS, // a certificate problem on either side: a setting to mend, not an outage
    RespostaHttp, // the server answered with an HTTP status outside 200-202
    Interrompida, // the connection broke after the request's bytes left: the server may have it
    Outra
};

class TDFeSSLHttpClass {
public:
    explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL)
        : FpDFeSSL(ADFeSSL)
    {
    }
    virtual ~TDFeSSLHttpClass() = default;
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLHttpClass"); }
    // A fresh back end of the same class for the same facade (the send thread's own instance).
    virtual std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const;

    virtual void ConfigConnection();
    virtual QString GetLastErrorDesc() { return {}; }
    virtual void Execute() { ConfigConnection(); }
    // May be called from another thread while Execute runs.
    virtual void Abortar() { }
    // Forgets an abort asked while no exchange ran.
    virtual void LimparAbortar() { }

    QString LastErrorDesc() { return GetLastErrorDesc(); }
    // One exchange: POST of ConteudoXML (GET when empty); the reply body. A transport failure or
    // (AValidateReturnCode) a result code other than 200-202 raises the three-line message.
    QByteArray Enviar(const QByteArray& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                      const QString& AMimeType, const QString& AAuthorizationHeader = {},
                      bool AValidateReturnCode = true);
    void HTTPMethod(const QString& AMethod, const QString& AURL);
    void Clear();

    QByteArray DataReq;
    QByteArray DataResp;
    QStringList HeaderReq; // "Name: value" lines
    QStringList HeaderResp;
    QString URL;
    QString Method;
    QString MimeType;
    QString SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;
    TFalhaTransporte FalhaTransporte = TFalhaTransporte::Nenhuma;
    // Extra milliseconds the exchange itself allows beyond TimeOut: the send thread's instance
    // gets some, since there the caller enforces TimeOut and aborts the exchange.
    int FolgaTimeOut = 0;

protected:
    TDFeSSL& FpDFeSSL;
};

// ---- The facade ------------------------------------------------------------------------------

// Hook that may sign in place of the back end: a changed ConteudoXML is taken as the result.
using TDFeSSLAntesDeAssinar = std::function<void(QString& ConteudoXML, const QString& docElement, const QString& infElement,
                                                 const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature)>;

class TDFeSSL {
public:
    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Back-end choices.
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void setSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void setSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib valor);
    TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
    TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
    TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

    TSSLType SSLType = LT_TLSv1_2;
    TSSLDgst SSLDgst = dgstSHA1;
    TSSLStoreLocation StoreLocation = slCurrentUser;
    QString StoreName = QStringLiteral("My");
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int TimeOut = 5000; // milliseconds, one HTTPS exchange
    bool TimeOutPorThread = false;
    QString NameSpaceURI;
    bool UseCertificateHTTP = true;
    // The tax authority's server certificate is checked against the system's authorities, or
    // against the bundle named here (PEM) when not empty. Switching the check off is for tests.
    bool VerificarCertificadoServidor = true;
    QString ArquivoCertificadosCA;
    TDFeSSLAntesDeAssinar AntesDeAssinar;

    // Certificate sources (alternatives; see the setters).
    const QString& ArquivoPFX() const { return FArquivoPFX; }
    void setArquivoPFX(const QString& valor);
    const QByteArray& DadosPFX() const { return FDadosPFX; }
    void setDadosPFX(const QByteArray& valor);
    const QString& URLPFX() const { return FURLPFX; }
    void setURLPFX(const QString& valor);
    const QString& NumeroSerie() const { return FNumeroSerie; }
    void setNumeroSerie(const QString& valor);
    QByteArray Senha() const;
    void setSenha(const QByteArray& valor);

    // Certificate.
    void CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
    void CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }
    void DescarregarCertificado() { FSSLCryptClass->DescarregarCertificado(); }
    virtual bool CarregarCertificadoPublico(const QByteArray& DadosX509Base64);
    QString SelecionarCertificado();
    void LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }
    void ValidarCNPJCertificado(const QString& CNPJDocumento);

    bool CertificadoLido() const { return FSSLCryptClass->CertificadoLido; }
    void* CertContextWinApi() { return FSSLCryptClass->GetCertContextWinApi(); }
    QString CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
    QDateTime CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
    QString CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
    QString CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
    QString CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
    QString CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
    QString CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
    TSSLTipoCertificado CertTipo() { return FSSLCryptClass->CertTipo(); }
    TDadosCertificado& DadosCertificado() { return FSSLCryptClass->DadosCertificado; }
    TListaCertificados& ListaCertificados() { return FSSLCryptClass->ListaCertificados; }

    // XML.
    QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                    const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                    const QString& IdSignature = {}, const QString& IdAttr = {});
    // The text a writer has just written (gerador.ArquivoFormatoXML), signed as Assinar signs it,
    // the signed element's digest taken from what the writer recorded of its canonical form where
    // the record describes the text (RegistroCanonico), without reading the text again.
    QString Assinar(const TGerador& gerador, const QString& docElement, const QString& infElement,
                    const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                    const QString& IdSignature = {}, const QString& IdAttr = {});
    bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro);
    bool VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement = {},
                             const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                             const QString& IdSignature = {}, const QString& IdAttr = {});

    // HTTPS.
    QString Enviar(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                   const QString& AMimeType = {}, const QString& AAuthorizationHeader = {},
                   bool AValidateReturnCode = true);
    void HTTPMethod(const QString& AMethod, const QString& AURL);
    QByteArray HTTPGet(const QString& AURL);
    QByteArray HTTPPost(const QByteArray& ADataToSend, const QString& AURL);
    int HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode; }
    int InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode; }
    // Kind of failure of the last Enviar (Nenhuma when it got an answer); the body the server
    // sent with a failing HTTP status is in SSLHttpClass().DataResp.
    TFalhaTransporte FalhaTransporte() const { return FUltimaFalha; }
    void LimparFalhaTransporte() { FUltimaFalha = TFalhaTransporte::Nenhuma; }
    // Abandons the exchange in progress, from any thread: it ends with TFalhaTransporte::Abortado.
    // Asked while nothing is being sent, it applies to the next exchange unless LimparAbortar
    // forgets it.
    void Abortar();
    void LimparAbortar();

    // Digests and signatures.
    QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
    QByteArray CalcHash(const QByteArray& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                        bool Assina = false);
    QByteArray CalcHash(const QStringList& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                        bool Assina = false);
    QByteArray CalcHashArquivo(const QString& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                               bool Assina = false);
    bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    bool ValidarHash(const QByteArray& SourceString, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    bool ValidarHash(const QStringList& AStringList, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    QByteArray CalcHMAC(const QByteArray& BinaryString, const QByteArray& AKey, TSSLDgst Digest);

    // The lock every send holds for its whole exchange.
    std::mutex& SecaoCritica() { return FSecaoCritica; }

private:
    friend class TDFeSendThread;
    void unloadIfLoaded();
    QString assinar(const QString& ConteudoXML, const RegistroCanonico* registro, const QString& docElement,
                    const QString& infElement, const QString& SignatureNode, const QString& SelectionNamespaces,
                    const QString& IdSignature, const QString& IdAttr);
    QString enviarPorThread(const QByteArray& corpo, const QString& AURL, const QString& ASoapAction,
                            const QString& AMimeType);

    TSSLCryptLib FSSLCryptLib = cryNone;
    TSSLHttpLib FSSLHttpLib = httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = xsNone;
    std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
    std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
    std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;

    QString FArquivoPFX;
    QByteArray FDadosPFX;
    QString FURLPFX;
    QString FNumeroSerie;
    QByteArray FSenhaEmbaralhada;
    QByteArray FChaveSenha;
    QString FCNPJValido; // the last document CNPJ ValidarCNPJCertificado found valid

    std::mutex FSecaoCritica;
    std::atomic<TFalhaTransporte> FUltimaFalha {TFalhaTransporte::Nenhuma};
    std::atomic<bool> FAbortarEspera {false};
    // Send threads still running after a time-out; the facade waits for them before it goes.
    std::shared_ptr<struct EnviosPendentes> FPendentes;
};

} // namespace quorel
