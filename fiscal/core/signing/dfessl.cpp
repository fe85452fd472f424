/*
 * Keeps the certificate source, password and sending options in a facade, TDFeSSL, and hands the
 * work to three exchangeable back ends: certificate and digests, HTTP, and XML signatures. The
 * back ends refer back to the facade and read their settings from it, so they must not outlive it.
 * Loading is lazy: a new source or password drops the loaded certificate, and the next use that
 * needs one loads it again. Sends made through Enviar take turns under one lock, on the caller's
 * thread or on a detached worker that the facade's destructor waits for.
 */
#include "fiscal/core/signing/dfessl.h"

#include "fiscal/core/signing/assinador_libxml2.h"
#include "fiscal/core/signing/certificado_openssl.h"
#include "fiscal/core/signing/dfessl_windows.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/webservices/transporte_curl.h"
#include "fiscal/core/xml/validador.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <chrono>
#include <thread>

namespace quorel {

namespace {

// Turns "12.345.678/0001-95" into "12345678000195"; text without digits gives an empty string,
// which callers treat as having no number.
QString soDigitos(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c.isDigit()) r += c;
    return r;
}

} // namespace

// The enumerator's value is the index into the table, so the names must stay in the enum's order
// and a new enumerator needs its name here too. There is no range check.
QString NomeTSSLType(TSSLType valor)
{
    static const char* const nomes[] = {"LT_all", "LT_SSLv2", "LT_SSLv3", "LT_TLSv1",
                                        "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
    return QString::fromLatin1(nomes[valor]);
}

// Indexed by the enumerator's value as in NomeTSSLType, with the same need to keep table and enum
// in step.
QString NomeTSSLDgst(TSSLDgst valor)
{
    static const char* const nomes[] = {"dgstMD2", "dgstMD4", "dgstMD5", "dgstRMD160",
                                        "dgstSHA", "dgstSHA1", "dgstSHA256", "dgstSHA512"};
    return QString::fromLatin1(nomes[valor]);
}

// ---- TDadosCertificado -----------------------------------------------------------------------

void TDadosCertificado::setIssuerName(const QString& valor)
{
    // The same name again leaves Certificadora as it stands.
    if (valor == FIssuerName) return;
    FIssuerName = valor;
    // The authority: from after the first "CN=" up to "RFB", or else the next ",", or the end.
    Certificadora.clear();
    const qsizetype cn = valor.indexOf(QLatin1StringView("CN="));
    if (cn < 0) return;
    // Skips the three characters of "CN=". With "CN=AC EXEMPLO RFB v5,O=X" the cut falls before
    // "RFB", and trimming the blank left at the end gives "AC EXEMPLO".
    const qsizetype inicio = cn + 3;
    qsizetype fim = valor.indexOf(QLatin1StringView("RFB"), inicio);
    if (fim < 0) fim = valor.indexOf(u',', inicio);
    if (fim < 0) fim = valor.size();
    Certificadora = valor.mid(inicio, fim - inicio).trimmed();
}

void TDadosCertificado::setSubjectName(const QString& valor)
{
    // The same subject again returns here, so a RazaoSocial or CNPJ filled in by other code is not
    // wiped.
    if (valor == FSubjectName) return;
    FSubjectName = valor;
    RazaoSocial.clear();
    CNPJ.clear();
    const qsizetype cn = valor.indexOf(QLatin1StringView("CN="));
    if (cn < 0) return;
    const qsizetype inicio = cn + 3;
    // The holder's number follows a colon after the name: "CN=LOJA EXEMPLO:12345678000195,O=X"
    // gives RazaoSocial "LOJA EXEMPLO" and the number 12345678000195. Without a colon the name
    // ends at the comma or at the end of the text, and CNPJ stays empty.
    const qsizetype doisPontos = valor.indexOf(u':', inicio);
    qsizetype fim = doisPontos;
    if (fim < 0) fim = valor.indexOf(u',', inicio);
    if (fim < 0) fim = valor.size();
    RazaoSocial = valor.mid(inicio, fim - inicio);
    if (doisPontos < 0) return;
    // Takes 14 characters, the length of a CNPJ, and drops what is not a digit. A CPF has 11, so
    // in "12345678909,O=X" the slice is "12345678909,O=" and the digits left are the CPF.
    const QString numero = soDigitos(valor.mid(doisPontos + 1, 14));
    // CNPJ holds either kind of number, so code that needs a company's must check for 14 digits,
    // as ValidarCNPJCertificado does. A number that fails both checks is dropped.
    if (auxiliar::ValidarCNPJ(numero) || auxiliar::ValidarCPF(numero)) CNPJ = numero;
}

// The raw issuer and subject must be emptied together with the fields derived from them. Otherwise
// reading the same certificate again would hit the early return in setIssuerName or setSubjectName
// and leave Certificadora, RazaoSocial and CNPJ blank.
void TDadosCertificado::Clear()
{
    NumeroSerie.clear();
    FIssuerName.clear();
    Certificadora.clear();
    FSubjectName.clear();
    RazaoSocial.clear();
    CNPJ.clear();
    DERBase64.clear();
    ThumbPrint.clear();
    DataVenc = QDateTime();
    Tipo = tpcDesconhecido;
}

bool TDadosCertificado::Vencido(const QDateTime& agora) const
{
    // An unknown expiry date counts as not expired, and so does a certificate whose last instant
    // is exactly 'agora'.
    return DataVenc.isValid() && DataVenc < agora;
}

TDadosCertificado& TListaCertificados::New()
{
    // The item is allocated on its own, so the returned reference stays good when the list grows,
    // until that item is removed.
    m_itens.push_back(std::make_unique<TDadosCertificado>());
    return *m_itens.back();
}

// ---- TDFeSSLCryptClass -----------------------------------------------------------------------

void TDFeSSLCryptClass::naoSuportado(const char* operacao, const char* verbo) const
{
    // Throws on every path, which is why the stubs below that should return a value have no return
    // statement. The verb is placed between the quoted operation and the class name and must bring
    // its own spaces.
    throw VIROrEZoZevuverev(u'"' + QLatin1StringView(operacao) + u'"' + QString::fromUtf8(verbo) + NomeClasse());
}

QByteArray TDFeSSLCryptClass::GetCertPFXData()
{
    return FpDFeSSL.DadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX()
{
    // The path is copied first because setDadosPFX empties ArquivoPFX when it receives bytes. From
    // then on DadosPFX is the source, and a later reload does not read the file again.
    const QString caminho = FpDFeSSL.ArquivoPFX();
    QFile arquivo(caminho);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly))
        throw VIROrEZoZevuverev(QStringLiteral("Arquivo: ") + caminho + QStringLiteral(" não encontrado"));
    FpDFeSSL.setDadosPFX(arquivo.readAll());
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX()
{
    // Both settings are copied at the start: each load below goes through setDadosPFX, which
    // clears ArquivoPFX and URLPFX once it stores bytes, yet the address and the cache path are
    // still needed afterwards.
    const QString arquivoPFX = FpDFeSSL.ArquivoPFX();
    const QString urlPFX = FpDFeSSL.URLPFX();
    QString cnpjCache;

    // A cached file is kept while the certificate is far from its end, or when it is from today.
    if (!arquivoPFX.isEmpty() && QFileInfo::exists(arquivoPFX)) {
        CarregarCertificadoDeArquivoPFX();
        LerInfoCertificadoCarregado();
        // Remembered so that a renewed certificate can be checked against the holder of the cached
        // one.
        cnpjCache = DadosCertificado.CNPJ;
        const QDate hoje = QDate::currentDate();
        // With 16 days left the cached file is kept; with 15 it is downloaded again, unless the
        // file was written today. That limits the renewal attempts to one a day once a fresh file
        // has been stored.
        const bool longeDoFim = DadosCertificado.DataVenc.isValid()
            && hoje.daysTo(DadosCertificado.DataVenc.date()) > 15;
        const bool deHoje = QFileInfo(arquivoPFX).lastModified().date() == hoje;
        if (longeDoFim || deHoje) return;
    }

    QByteArray baixado;
    {
        const bool usavaCertificado = FpDFeSSL.UseCertificateHTTP;
        // The certificate is what is being fetched, so the download must not ask for one. The
        // guard object below puts the setting back when the block ends, also when HTTPGet or the
        // status check throws.
        FpDFeSSL.UseCertificateHTTP = false;
        struct Restaurar {
            TDFeSSL& ssl;
            bool valor;
            ~Restaurar() { ssl.UseCertificateHTTP = valor; }
        } restaurar {FpDFeSSL, usavaCertificado};
        baixado = FpDFeSSL.HTTPGet(urlPFX);
        const int codigo = FpDFeSSL.HTTPResultCode();
        // HTTPGet does not judge the status itself, so an error page would otherwise be taken for
        // certificate bytes.
        if (codigo < 200 || codigo > 202)
            throw VIROrEZoZevuverev(QStringLiteral("Http erro %1, baixando Certificado de %2").arg(codigo).arg(urlPFX));
    }
    const QString invalido = QStringLiteral("Certificado obtido de %1 é inválido").arg(urlPFX);
    if (baixado.isEmpty()) throw VIROrEZoZevuverev(invalido);

    FpDFeSSL.setDadosPFX(baixado);
    // Explicit, because setDadosPFX unloads only when CertificadoLido is set, and that is still
    // false in the middle of a load. Without this the certificate read from the cache file could
    // remain in the back end.
    DescarregarCertificado();
    // Whatever goes wrong in the parse, a wrong password included, is reported as an invalid
    // certificate from this address.
    try {
        CarregarCertificadoDeDadosPFX();
    } catch (const std::exception&) {
        throw VIROrEZoZevuverev(invalido);
    }
    // With no cached certificate, or one without a number, there is nothing to compare and any
    // holder is accepted.
    if (!cnpjCache.isEmpty() && DadosCertificado.CNPJ != cnpjCache)
        throw VIROrEZoZevuverev(
            QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(urlPFX));

    // The cache file is replaced only after the new bytes have opened and the holder matched, so a
    // bad download leaves the old file in place. If the file can't be opened for writing, the
    // certificate stays loaded from memory.
    if (!arquivoPFX.isEmpty()) {
        QFile::remove(arquivoPFX);
        QDir().mkpath(QFileInfo(arquivoPFX).absolutePath());
        QFile arquivo(arquivoPFX);
        if (arquivo.open(QIODevice::WriteOnly)) arquivo.write(baixado);
    }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    // The file and URL loaders both end in this virtual call, so a back end that overrides it gets
    // those two sources as well.
    naoSuportado("CarregarCertificadoDeDadosPFX", " não implementado em: ");
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie()
{
    naoSuportado("CarregarCertificadoDeNumeroSerie");
}

// Empties the data and the list but does not touch CertificadoLido; DescarregarCertificado does
// that.
void TDFeSSLCryptClass::Clear()
{
    DadosCertificado.Clear();
    ListaCertificados.Clear();
}

QByteArray TDFeSSLCryptClass::CalcHash(QIODevice&, TSSLDgst, bool)
{
    naoSuportado("CalcHash");
}

bool TDFeSSLCryptClass::ValidarHash(QIODevice&, TSSLDgst, const QByteArray&, bool)
{
    naoSuportado("ValidarHash");
}

// Resetting CertificadoLido is what makes the next CarregarCertificadoSeNecessario load again. The
// facade's source settings stay, so there is still something to load from.
void TDFeSSLCryptClass::DescarregarCertificado()
{
    DadosCertificado.Clear();
    CertificadoLido = false;
}

QString TDFeSSLCryptClass::SelecionarCertificado()
{
    naoSuportado("SelecionarCertificado");
}

void TDFeSSLCryptClass::LerCertificadosStore()
{
    naoSuportado("LerCertificadosStore");
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QByteArray&)
{
    naoSuportado("CarregarCertificadoPublico");
}

// Loads from the first source that is set. The order matters for the URL and the file, which may
// both be set, the file then being the URL's cache: testing the file first would bypass the
// download and the renewal. Throws when no source is set.
void TDFeSSLCryptClass::CarregarCertificado()
{
    DescarregarCertificado();
    Clear();
    if (!FpDFeSSL.URLPFX().isEmpty())
        CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL.DadosPFX().isEmpty())
        CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL.ArquivoPFX().isEmpty())
        CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL.NumeroSerie().isEmpty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw VIROrEZoZevuverev(QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    LerInfoCertificadoCarregado();
    // Set last, so a load that throws leaves the flag false and the next use tries again.
    CertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario()
{
    if (!CertificadoLido) CarregarCertificado();
}

void TDFeSSLCryptClass::carregarSeSemDados()
{
    // Data that is already present is used even if CertificadoLido is false, and a loaded
    // certificate whose serial came out empty is not loaded again on each query.
    if (DadosCertificado.NumeroSerie.isEmpty() && !CertificadoLido) CarregarCertificado();
}

// Like the other Cert... getters, this may trigger a full load, so it can be slow on first use and
// throws what CarregarCertificado throws.
QString TDFeSSLCryptClass::CertRazaoSocial()
{
    carregarSeSemDados();
    return DadosCertificado.RazaoSocial;
}
QString TDFeSSLCryptClass::CertNumeroSerie()
{
    carregarSeSemDados();
    return DadosCertificado.NumeroSerie;
}
QDateTime TDFeSSLCryptClass::CertDataVenc()
{
    carregarSeSemDados();
    return DadosCertificado.DataVenc;
}
QString TDFeSSLCryptClass::CertSubjectName()
{
    carregarSeSemDados();
    return DadosCertificado.SubjectName();
}
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo()
{
    carregarSeSemDados();
    return DadosCertificado.Tipo;
}
QString TDFeSSLCryptClass::CertIssuerName()
{
    carregarSeSemDados();
    return DadosCertificado.IssuerName();
}
QString TDFeSSLCryptClass::CertCertificadora()
{
    carregarSeSemDados();
    return DadosCertificado.Certificadora;
}
QString TDFeSSLCryptClass::CertCNPJ()
{
    carregarSeSemDados();
    return DadosCertificado.CNPJ;
}

// ---- TDFeSSLXmlSignClass ---------------------------------------------------------------------

QByteArray TDFeSSLXmlSignClass::Assinar(const QByteArray&, const QString&, const QString&, const QString&,
                                        const QString&, const QString&, const QString&)
{
    throw VIROrEZoZevuverev(NomeClasse() + QStringLiteral(".Assinar, não implementado"));
}

// The default drops the generator's text and canonical record and signs the bytes by the ordinary
// route. A back end that can make use of the record overrides this; the result must be the same
// kind of signed XML.
QByteArray TDFeSSLXmlSignClass::AssinarDoGerador(const QByteArray& ConteudoXML, QStringView, const RegistroCanonico&,
                                                 const QString& docElement, const QString& infElement,
                                                 const QString& SignatureNode, const QString& SelectionNamespaces,
                                                 const QString& IdSignature, const QString& IdAttr)
{
    return Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr);
}

bool TDFeSSLXmlSignClass::Validar(const QByteArray&, const QString&, QString&)
{
    throw VIROrEZoZevuverev(QStringLiteral("\"Validar\" não suportado em: ") + NomeClasse());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const QByteArray&, QString&, const QString&, const QString&,
                                              const QString&, const QString&, const QString&)
{
    throw VIROrEZoZevuverev(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") + NomeClasse());
}

// Finds the signature's algorithm by text search, without parsing. It expects "SignatureMethod
// Algorithm=" with one space and double quotes, and uses the first match in the document.
TSSLDgst TDFeSSLXmlSignClass::GetSignDigestAlgorithm(const QByteArray& XML)
{
    auto depoisDe = [&](const QByteArray& prefixo) -> QByteArray {
        const qsizetype p = XML.indexOf(prefixo);
        if (p < 0) return {};
        const qsizetype inicio = p + prefixo.size();
        const qsizetype fim = XML.indexOf('"', inicio);
        // A value with no closing quote is treated as not found.
        return fim < 0 ? QByteArray() : XML.mid(inicio, fim - inicio);
    };
    QByteArray valor = depoisDe("SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#");
    // SHA-1 is named in the older xmldsig namespace, while SHA-256 and SHA-512 are in
    // xmldsig-more. For "...xmldsig-more#rsa-sha256" the first search finds nothing and this one
    // yields "rsa-sha256".
    if (valor.isEmpty()) valor = depoisDe("SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#");
    valor = valor.toLower();
    if (valor.isEmpty())
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    if (valor == "rsa-sha1") return dgstSHA1;
    if (valor == "rsa-sha256") return dgstSHA256;
    if (valor == "rsa-sha512") return dgstSHA512;
    throw VIROrEZoZevuverev(QStringLiteral("Digest Algorithm, \"") + QString::fromUtf8(valor)
                            + QStringLiteral("\" não suportado"));
}

// ---- TDFeSSLHttpClass ------------------------------------------------------------------------

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovaInstancia() const
{
    // Each HTTP back end must override this to return its own kind; otherwise a send by thread
    // would run on this base class.
    return std::make_unique<TDFeSSLHttpClass>(FpDFeSSL);
}

// Wipes what the last exchange left behind but keeps the request fields, which are already filled
// in when a send is about to start. Clear wipes both.
void TDFeSSLHttpClass::ConfigConnection()
{
    DataResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    FalhaTransporte = TFalhaTransporte::Nenhuma;
}

void TDFeSSLHttpClass::Clear()
{
    DataReq.clear();
    DataResp.clear();
    HeaderReq.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    FalhaTransporte = TFalhaTransporte::Nenhuma;
    URL.clear();
    Method.clear();
    SoapAction.clear();
    MimeType.clear();
}

void TDFeSSLHttpClass::HTTPMethod(const QString& AMethod, const QString& AURL)
{
    // DataReq, HeaderReq, SoapAction and MimeType are used as they stand, so callers set or clear
    // them before this call.
    Method = AMethod;
    URL = AURL;
    Execute();
}

// Fills the request fields, runs the request and returns the body. A failure on the way and, when
// AValidateReturnCode is set, a status outside 200 to 202 end in the same exception text, with the
// reason left in FalhaTransporte.
QByteArray TDFeSSLHttpClass::Enviar(const QByteArray& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                                    const QString& AMimeType, const QString& AAuthorizationHeader,
                                    bool AValidateReturnCode)
{
    DataReq.clear();
    // The body decides the method: empty content means GET, anything else POST.
    QString metodo = QStringLiteral("GET");
    if (!ConteudoXML.isEmpty()) {
        metodo = QStringLiteral("POST");
        DataReq = ConteudoXML;
    }
    // Without this an Authorization header from an earlier send would go out again on a call that
    // passes none.
    HeaderReq.clear();
    if (!AAuthorizationHeader.isEmpty()) HeaderReq << QStringLiteral("Authorization: ") + AAuthorizationHeader;
    SoapAction = ASoapAction;
    MimeType = AMimeType;
    DataResp.clear();
    try {
        HTTPMethod(metodo, AURL);
        if (AValidateReturnCode && (HTTPResultCode < 200 || HTTPResultCode > 202)) {
            // The reason is set before the throw so that the handler below keeps it. The empty
            // message does not matter, since the handler composes the full text.
            FalhaTransporte = TFalhaTransporte::RespostaHttp;
            throw VIROrEZoZevuverev(QString());
        }
    } catch (const std::exception&) {
        // A reason already recorded is more exact than this one, so it is replaced only when there
        // is none.
        if (FalhaTransporte == TFalhaTransporte::Nenhuma) FalhaTransporte = TFalhaTransporte::Outra;
        throw VIROrEZoZevuverev(QStringLiteral("Erro Interno: %1\nErro HTTP: %2\nURL: %3\n")
                                    .arg(InternalErrorCode)
                                    .arg(HTTPResultCode)
                                    .arg(AURL)
                                + LastErrorDesc() + u'\n' + QString::fromUtf8(DataResp));
    }
    return DataResp;
}

// ---- The send thread -------------------------------------------------------------------------

// What a facade must wait for before it goes: send threads left running after a time-out.
struct EnviosPendentes {
    // Guards 'ativos'. The facade and each worker share ownership of this struct, so the mutex
    // still exists when a worker unlocks it after the facade has stopped waiting and gone.
    std::mutex trava;
    std::condition_variable fim;
    int ativos = 0;
};

// One send on a worker thread with its own HTTPS back end. The state is shared with the caller,
// so a caller that stops waiting (time-out) leaves the thread to finish and drop it alone.
class TDFeSendThread {
public:
    // The request fields are written before the thread starts and only read afterwards, so they
    // need no lock. 'trava' guards the results from Response to 'terminou'.
    struct Estado {
        std::unique_ptr<TDFeSSLHttpClass> http;
        QByteArray corpo;
        QString url, soapAction, mimeType;
        std::mutex trava;
        QString Response;
        QString ExceptMessage;
        TFalhaTransporte falha = TFalhaTransporte::Nenhuma;
        bool terminou = false;
        // Atomic because the worker reads it without holding 'trava'.
        std::atomic<bool> abortado {false};
    };

    TDFeSendThread(TDFeSSL& ssl, std::unique_ptr<TDFeSSLHttpClass> http, const QByteArray& corpo, const QString& url,
                   const QString& soapAction, const QString& mimeType)
    {
        // A body is required here, so a GET, which Enviar makes from empty content, can't go by
        // thread.
        if (!http || corpo.isEmpty() || url.isEmpty())
            throw VIROrEZoZevuverev(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
        m_estado = std::make_shared<Estado>();
        m_estado->http = std::move(http);
        m_estado->corpo = corpo;
        m_estado->url = url;
        m_estado->soapAction = soapAction;
        m_estado->mimeType = mimeType;
        auto pendentes = ssl.FPendentes;
        {
            std::lock_guard g(pendentes->trava);
            // Counted before the thread exists, so that ~TDFeSSL can't see zero while a worker is
            // just starting.
            ++pendentes->ativos;
        }
        // The state and the counter are captured by value and 'this' is not captured at all, so
        // the TDFeSendThread object may go while the worker runs. The facade is captured by
        // reference and stays valid because its destructor waits for the count.
        std::thread([estado = m_estado, pendentes, &ssl] {
            QString resposta, erro;
            TFalhaTransporte falha = TFalhaTransporte::Nenhuma;
            try {
                // The same lock that direct sends take, so a worker may queue here behind another
                // send. It is released at the end of the try block, before the result is
                // published.
                std::lock_guard secao(ssl.SecaoCritica());
                // Tested after the lock is obtained: a caller may have given up while this send
                // was queued, and the document must not go out then.
                if (!estado->abortado)
                    resposta = QString::fromUtf8(estado->http->Enviar(estado->corpo, estado->url, estado->soapAction,
                                                                      estado->mimeType, QString(), true));
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
                falha = estado->http->FalhaTransporte;
            }
            {
                // Answer, error and reason are stored in one locked step together with 'terminou',
                // so a caller that sees the end also sees a complete result.
                std::lock_guard g(estado->trava);
                estado->Response = resposta;
                estado->ExceptMessage = erro;
                estado->falha = falha;
                estado->terminou = true;
            }
            std::lock_guard g(pendentes->trava);
            // The count goes down after the result has been stored, since from here on ~TDFeSSL
            // may proceed. Notifying while the lock is held is fine because the worker has its own
            // hold on 'pendentes'.
            --pendentes->ativos;
            pendentes->fim.notify_all();
        }).detach();
    }

    bool Done() const
    {
        std::lock_guard g(m_estado->trava);
        // 'terminou' also covers a send that ended with neither an answer nor an error.
        return m_estado->terminou || !m_estado->Response.isEmpty() || !m_estado->ExceptMessage.isEmpty();
    }
    void Abort()
    {
        std::lock_guard g(m_estado->trava);
        // Does nothing once the worker has finished. Otherwise the flag stops a send that is still
        // queued, and Abortar reaches one already under way. The worker takes 'trava' only after
        // its send, so holding it here does not block the two.
        if (!m_estado->terminou) {
            m_estado->abortado = true;
            m_estado->http->Abortar();
        }
    }
    QString Response() const
    {
        std::lock_guard g(m_estado->trava);
        return m_estado->Response;
    }
    QString ExceptMessage() const
    {
        std::lock_guard g(m_estado->trava);
        return m_estado->ExceptMessage;
    }
    TFalhaTransporte Falha() const
    {
        std::lock_guard g(m_estado->trava);
        return m_estado->falha;
    }

private:
    std::shared_ptr<Estado> m_estado;
};

// ---- TDFeSSL ---------------------------------------------------------------------------------

TDFeSSL::TDFeSSL()
    : FSSLCryptClass(std::make_unique<TDFeSSLCryptClass>(*this))
    , FSSLHttpClass(std::make_unique<TDFeSSLHttpClass>(*this))
    , FSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignClass>(*this))
    , FPendentes(std::make_shared<EnviosPendentes>())
{
}

TDFeSSL::~TDFeSSL()
{
    // Aborted send threads still read this facade: wait until they are gone.
    std::unique_lock g(FPendentes->trava);
    // The condition is tested before waiting and after each wake-up, so the destructor goes
    // straight on when no worker is left and is not misled by a spurious wake-up. It can block for
    // as long as the last request takes to end.
    FPendentes->fim.wait(g, [this] { return FPendentes->ativos == 0; });
    g.unlock();
    if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}

// The loaded certificate goes away with the old back end, but source and password live in the
// facade, so the new one can load the same certificate on its next use.
void TDFeSSL::setSSLCryptLib(TSSLCryptLib valor)
{
    if (valor == FSSLCryptLib && FSSLCryptClass) return;
    if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
    FSSLCryptClass.reset();
    FSSLCryptLib = valor;
    switch (valor) {
    case cryOpenSSL: FSSLCryptClass = std::make_unique<TDFeOpenSSL>(*this); break;
    case cryCapicom: FSSLCryptClass = std::make_unique<TDFeCapicom>(*this); break;
    case cryWinCrypt: FSSLCryptClass = std::make_unique<TDFeWinCrypt>(*this); break;
    case cryNone: FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this); break;
    }
}

void TDFeSSL::setSSLHttpLib(TSSLHttpLib valor)
{
    // Choosing the library already in use keeps the current object, with its last response and
    // status. A real change starts from a new object.
    if (valor == FSSLHttpLib && FSSLHttpClass) return;
    FSSLHttpLib = valor;
    switch (valor) {
    // Both Windows choices are served by the same class.
    case httpWinINet:
    case httpWinHttp: FSSLHttpClass = std::make_unique<TDFeHttpWinHttp>(*this); break;
    case httpOpenSSL: FSSLHttpClass = std::make_unique<TDFeHttpOpenSSL>(*this); break;
    case httpIndy: FSSLHttpClass = std::make_unique<TDFeHttpIndy>(*this); break;
    case httpNone: FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this); break;
    }
}

void TDFeSSL::setSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (valor == FSSLXmlSignLib && FSSLXmlSignClass) return;
    FSSLXmlSignClass.reset();
    FSSLXmlSignLib = valor;
    switch (valor) {
    case xsMsXml: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignMsXml>(*this); break;
    case xsMsXmlCapicom: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignMsXmlCapicom>(*this); break;
    case xsLibXml2: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(*this); break;
    case xsNone: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this); break;
    case xsXmlSec:
        // The previous back end is gone; an inert one stands in until a valid choice is made.
        FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
        throw VIROrEZoZevuverev(QStringLiteral(
            "Suporte a \"xsXmlSec\" foi desativado por compilação DFE_SEM_OPENSSL ou DFE_SEM_XMLSEC"));
    }
}

// Called by the source and password setters. It does nothing during a load, because
// CertificadoLido is set only at its end; this is why the loaders can call setDadosPFX without
// dropping what they are working on.
void TDFeSSL::unloadIfLoaded()
{
    if (FSSLCryptClass && FSSLCryptClass->CertificadoLido) FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::setArquivoPFX(const QString& valor)
{
    if (valor == FArquivoPFX) return;
    FArquivoPFX = valor;
    // URLPFX is kept on purpose: with both set, the file is the local cache of the download.
    // Setting an empty path leaves the other sources alone.
    if (!valor.isEmpty()) {
        FNumeroSerie.clear();
        FDadosPFX.clear();
    }
    unloadIfLoaded();
}

void TDFeSSL::setDadosPFX(const QByteArray& valor)
{
    if (valor == FDadosPFX) return;
    FDadosPFX = valor;
    // Bytes take the place of the three other sources. The loaders that call this have therefore
    // copied the path and the address beforehand.
    if (!valor.isEmpty()) {
        FArquivoPFX.clear();
        FURLPFX.clear();
        FNumeroSerie.clear();
    }
    unloadIfLoaded();
}

void TDFeSSL::setURLPFX(const QString& valor)
{
    if (valor == FURLPFX) return;
    FURLPFX = valor;
    // ArquivoPFX stays, to serve as the cache. DadosPFX must go, or the bytes of the former
    // certificate would remain as a second source.
    if (!valor.isEmpty()) {
        FNumeroSerie.clear();
        FDadosPFX.clear();
    }
    unloadIfLoaded();
}

void TDFeSSL::setNumeroSerie(const QString& valor)
{
    if (valor == FNumeroSerie) return;
    QString limpo = valor;
    // Stored without blanks and in upper case, so "1a 2b 3c" becomes "1A2B3C".
    limpo.remove(u' ');
    FNumeroSerie = limpo.toUpper().trimmed();
    if (!FNumeroSerie.isEmpty()) {
        FArquivoPFX.clear();
        FDadosPFX.clear();
        FURLPFX.clear();
    }
    unloadIfLoaded();
}

namespace {
// XORs each byte with a key byte and with its position, so applying it twice with the same key
// gives the text back; Senha and setSenha rely on that. With a 9-byte key, byte 9 uses chave[0]
// again and the low byte of 9 * 31 = 279, which is 23. The key must not be empty unless the text
// is, because of the modulo.
QByteArray embaralhar(const QByteArray& texto, const QByteArray& chave)
{
    QByteArray r = texto;
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(r[i] ^ chave[i % chave.size()] ^ static_cast<char>(i * 31));
    return r;
}
} // namespace

QByteArray TDFeSSL::Senha() const
{
    // An empty key means no password has been set, and it must not reach the modulo in embaralhar.
    if (FChaveSenha.isEmpty()) return {};
    return embaralhar(FSenhaEmbaralhada, FChaveSenha);
}

void TDFeSSL::setSenha(const QByteArray& valor)
{
    // Compares by transforming the new value with the current key. The same password again returns
    // here and keeps the certificate loaded, which spares a reload when the settings are handed
    // over repeatedly.
    if (!FChaveSenha.isEmpty() && embaralhar(valor, FChaveSenha) == FSenhaEmbaralhada) return;
    if (FChaveSenha.isEmpty() && valor.isEmpty()) return;
    // A new key for every password, drawn from the time of day.
    FChaveSenha = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    FSenhaEmbaralhada = embaralhar(valor, FChaveSenha);
    // The certificate was opened with the former password, so it has to be opened again with the
    // new one.
    unloadIfLoaded();
}

bool TDFeSSL::CarregarCertificadoPublico(const QByteArray& DadosX509Base64)
{
    // The current certificate is unloaded first, even when the data turns out to be empty and the
    // result is false.
    FSSLCryptClass->DescarregarCertificado();
    if (DadosX509Base64.isEmpty()) return false;
    return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

QString TDFeSSL::SelecionarCertificado()
{
    const QString serie = FSSLCryptClass->SelecionarCertificado();
    // An empty serial means nothing was chosen, and the certificate in use stays loaded.
    if (!serie.isEmpty()) CarregarCertificado();
    return serie;
}

// Throws when the document's CNPJ is invalid or belongs to another company than the certificate's.
// It may load the certificate first, through CertCNPJ.
void TDFeSSL::ValidarCNPJCertificado(const QString& CNPJDocumento)
{
    const QString documento = soDigitos(CNPJDocumento);
    const QString certificado = soDigitos(CertCNPJ());
    // The comparison applies between two CNPJs only: a CPF, with 11 digits, or a missing number on
    // either side ends the check without an error.
    if (documento.size() != 14 || certificado.size() != 14) return;
    // A shop signs sale after sale under one CNPJ: the last one found valid is not checked again
    // (the check depends on the digits alone; it went through the general validator per note).
    if (documento != FCNPJValido) {
        const QString erro = fiscal::ValidarCNPJ(documento);
        if (!erro.isEmpty()) throw VIROrEZoZevuverev(QStringLiteral("Erro CNPJ Documento: ") + erro);
        // Remembered only after passing, so an invalid number is checked and refused each time.
        FCNPJValido = documento;
    }
    // The first 8 digits identify the company and the next 4 the branch. Branches 12345678/0001
    // and 12345678/0002 share 12345678, so a head office's certificate may sign for its branches.
    if (documento.left(8) != certificado.left(8))
        throw VIROrEZoZevuverev(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

namespace {
// The UTF-8 declaration in the first 50 characters, or empty.
QString declaracaoUTF8(const QString& xml)
{
    // The lower-case copy serves the search alone; the declaration returned is cut from the
    // original text and keeps its case. The usual <?xml version="1.0" encoding="UTF-8"?> takes 38
    // characters, so it fits in the 50.
    const QString inicio = xml.left(50).toLower();
    const qsizetype enc = inicio.indexOf(QLatin1StringView("encoding"));
    if (enc < 0 || inicio.indexOf(QLatin1StringView("utf-8"), enc) < 0) return {};
    const qsizetype a = xml.indexOf(QLatin1StringView("<?"));
    const qsizetype b = xml.indexOf(QLatin1StringView("?>"), a);
    if (a < 0 || b < 0) return {};
    return xml.mid(a, b + 2 - a);
}
} // namespace

QString TDFeSSL::Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                         const QString& SignatureNode, const QString& SelectionNamespaces,
                         const QString& IdSignature, const QString& IdAttr)
{
    return assinar(ConteudoXML, nullptr, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr);
}

QString TDFeSSL::Assinar(const TGerador& gerador, const QString& docElement, const QString& infElement,
                         const QString& SignatureNode, const QString& SelectionNamespaces,
                         const QString& IdSignature, const QString& IdAttr)
{
    const QString& texto = gerador.ArquivoFormatoXML;
    // The record is used only if it still describes this very text. If the text was changed after
    // it was generated, the pointer is null and the document is signed by the ordinary route.
    const RegistroCanonico* registro = gerador.Canonico().Descreve(texto) ? &gerador.Canonico() : nullptr;
    return assinar(texto, registro, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr);
}

// Both public forms of Assinar end here. A null 'registro' selects plain signing; otherwise the
// back end also receives the generator's text and record.
QString TDFeSSL::assinar(const QString& ConteudoXML, const RegistroCanonico* registro, const QString& docElement,
                         const QString& infElement, const QString& SignatureNode, const QString& SelectionNamespaces,
                         const QString& IdSignature, const QString& IdAttr)
{
    const QString declaracao = declaracaoUTF8(ConteudoXML);
    if (AntesDeAssinar) {
        QString copia = ConteudoXML;
        AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
        // A hook that changes its copy has taken over the signing: its text is returned as it is,
        // with no further signing and no repair of the declaration. If it leaves the copy alone,
        // the back end signs as usual.
        if (copia != ConteudoXML) return copia;
    }
    const QByteArray xml = ConteudoXML.toUtf8();
    QString resultado = QString::fromUtf8(
        registro ? FSSLXmlSignClass->AssinarDoGerador(xml, ConteudoXML, *registro, docElement, infElement, SignatureNode,
                                                      SelectionNamespaces, IdSignature, IdAttr)
                 : FSSLXmlSignClass->Assinar(xml, docElement, infElement, SignatureNode, SelectionNamespaces,
                                             IdSignature, IdAttr));
    // Signing may drop or rewrite the XML declaration, so the one from the input is put back:
    // prepended if missing, exchanged if different. For a result starting with <?xml
    // version="1.0"?>, "?>" is at 19, so the first 21 characters are replaced. Input without a
    // UTF-8 declaration skips this.
    if (!declaracao.isEmpty()) {
        if (!resultado.startsWith(QLatin1StringView("<?")))
            resultado.prepend(declaracao);
        else {
            const qsizetype fim = resultado.indexOf(QLatin1StringView("?>"));
            if (resultado.left(fim + 2) != declaracao) resultado = declaracao + resultado.mid(fim + 2);
        }
    }
    return resultado;
}

// A missing or unnamed schema throws, while the outcome of the validation itself comes back as the
// result and MsgErro.
bool TDFeSSL::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    MsgErro.clear();
    if (ArqSchema.isEmpty()) throw VIROrEZoZevuverev(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFileInfo::exists(ArqSchema))
        throw VIROrEZoZevuverev(QStringLiteral("Arquivo \r\n") + ArqSchema + QStringLiteral("\r\nNão encontrado"));
    return FSSLXmlSignClass->Validar(ConteudoXML.toUtf8(), ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                                  const QString& SignatureNode, const QString& SelectionNamespaces,
                                  const QString& IdSignature, const QString& IdAttr)
{
    MsgErro.clear();
    return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML.toUtf8(), MsgErro, infElement, SignatureNode,
                                                 SelectionNamespaces, IdSignature, IdAttr);
}

QString TDFeSSL::Enviar(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                        const QString& AMimeType, const QString& AAuthorizationHeader, bool AValidateReturnCode)
{
    // Done before the lock is taken and before any worker starts, so an error in the certificate
    // reaches the caller as it was thrown.
    if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
    const QString mime = AMimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : AMimeType;
    const QByteArray corpo = ConteudoXML.toUtf8();
    FUltimaFalha = TFalhaTransporte::Nenhuma;
    // Must come before the lock below: the worker takes that lock itself, and a caller holding it
    // while waiting would keep the worker out until the time ran out.
    if (TimeOutPorThread) return enviarPorThread(corpo, AURL, ASoapAction, mime);
    std::lock_guard secao(FSecaoCritica);
    try {
        return QString::fromUtf8(
            FSSLHttpClass->Enviar(corpo, AURL, ASoapAction, mime, AAuthorizationHeader, AValidateReturnCode));
    } catch (...) {
        // Copied while the lock is still held, before another send can change the shared back
        // end's reason. The exception then goes on unchanged.
        FUltimaFalha = FSSLHttpClass->FalhaTransporte;
        throw;
    }
}

// Takes no lock, because a running send holds it until it ends. The flag ends a wait in
// enviarPorThread; the call below reaches a send made on the shared back end.
void TDFeSSL::Abortar()
{
    FAbortarEspera = true;
    FSSLHttpClass->Abortar();
}

// Takes back both parts of Abortar, so that a stop request no longer applies to the next send.
void TDFeSSL::LimparAbortar()
{
    FAbortarEspera = false;
    FSSLHttpClass->LimparAbortar();
}

// Sends on a worker and waits for an answer, an error, the time-out or a call to Abortar. The
// caller may return while the worker is still running.
QString TDFeSSL::enviarPorThread(const QByteArray& corpo, const QString& AURL, const QString& ASoapAction,
                                 const QString& AMimeType)
{
    using namespace std::chrono;
    // The wait is the time-out in milliseconds (read as whole seconds it made 999 ms no wait at all).
    const auto prazo = steady_clock::now() + milliseconds(TimeOut);
    // The worker gets its own HTTP back end, so one left running after a time-out does not write
    // into the shared one's fields.
    auto http = FSSLHttpClass->NovaInstancia();
    http->FolgaTimeOut = 10000;
    TDFeSendThread envio(*this, std::move(http), corpo, AURL, ASoapAction, AMimeType);
    // Polls every 50 ms, so an answer or an abort may be noticed about that much late. The steady
    // clock keeps the time-out right if the system time is changed meanwhile.
    while (!envio.Done() && steady_clock::now() <= prazo && !FAbortarEspera)
        std::this_thread::sleep_for(milliseconds(50));
    // Read and reset in one step, so one stop request ends one wait and does not carry over to the
    // next send.
    const bool abandonado = FAbortarEspera.exchange(false);
    const QString resposta = envio.Response();
    const QString erro = envio.ExceptMessage();
    if (!envio.Done()) envio.Abort();
    if (!erro.isEmpty()) {
        // Makes sure that a failed send leaves a reason other than Nenhuma.
        FUltimaFalha = envio.Falha() == TFalhaTransporte::Nenhuma ? TFalhaTransporte::Outra : envio.Falha();
        throw VIROrEZoZevuverev(QStringLiteral("Erro na thread de envio: ") + erro);
    }
    if (resposta.isEmpty()) {
        FUltimaFalha = abandonado ? TFalhaTransporte::Abortado : TFalhaTransporte::TempoEsgotado;
        throw VIROrEZoZevuverev(abandonado ? QStringLiteral("Envio abortado")
                                           : QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    }
    return resposta;
}

// Sends with whatever body, headers and type the back end still holds; HTTPGet and HTTPPost clear
// them first.
void TDFeSSL::HTTPMethod(const QString& AMethod, const QString& AURL)
{
    FSSLHttpClass->HTTPMethod(AMethod, AURL);
}

// Clears the back end first so that no body, header or SOAP action of an earlier request goes
// along. An error status is not turned into an exception here: callers check HTTPResultCode, as
// the certificate download does.
QByteArray TDFeSSL::HTTPGet(const QString& AURL)
{
    FSSLHttpClass->Clear();
    FSSLHttpClass->HTTPMethod(QStringLiteral("GET"), AURL);
    return FSSLHttpClass->DataResp;
}

QByteArray TDFeSSL::HTTPPost(const QByteArray& ADataToSend, const QString& AURL)
{
    FSSLHttpClass->Clear();
    // Has to follow Clear, which empties DataReq.
    FSSLHttpClass->DataReq = ADataToSend;
    FSSLHttpClass->HTTPMethod(QStringLiteral("POST"), AURL);
    return FSSLHttpClass->DataResp;
}

// ---- Digests ---------------------------------------------------------------------------------

QByteArray TDFeSSL::CalcHash(QIODevice& AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    if (!AStream.isOpen()) throw VIROrEZoZevuverev(QStringLiteral("Stream inválido"));
    if (AStream.size() == 0) throw VIROrEZoZevuverev(QStringLiteral("Stream vazio"));
    const QByteArray binario = FSSLCryptClass->CalcHash(AStream, Digest, Assina);
    switch (ModoSaida) {
    // A SHA-1 digest of 20 bytes becomes 40 upper-case hexadecimal characters, or 28 in Base64.
    case outHexa: return binario.toHex().toUpper();
    case outBase64: return binario.toBase64().trimmed();
    case outBinary: break;
    }
    return binario;
}

QByteArray TDFeSSL::CalcHash(const QByteArray& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    QBuffer buffer;
    buffer.setData(BinaryString);
    buffer.open(QIODevice::ReadOnly);
    return CalcHash(buffer, Digest, ModoSaida, Assina);
}

namespace {
// A string list's saved text: every line followed by a line break.
QByteArray textoDaLista(const QStringList& lista)
{
    // The list {"a", "b"} gives "a\r\nb\r\n", 6 bytes, with a break after the last line too. An
    // empty list gives no bytes, which CalcHash and ValidarHash refuse, while a list with one
    // empty line gives 2.
    QByteArray r;
    for (const QString& linha : lista)
        r += linha.toUtf8() + "\r\n";
    return r;
}
} // namespace

QByteArray TDFeSSL::CalcHash(const QStringList& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    return CalcHash(textoDaLista(AStringList), Digest, ModoSaida, Assina);
}

QByteArray TDFeSSL::CalcHashArquivo(const QString& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    QFile arquivo(NomeArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw VIROrEZoZevuverev(QStringLiteral("Arquivo: ") + NomeArquivo + QStringLiteral(" não encontrado"));
    return CalcHash(arquivo, Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    if (!AStream.isOpen()) throw VIROrEZoZevuverev(QStringLiteral("Stream inválido"));
    if (AStream.size() == 0) throw VIROrEZoZevuverev(QStringLiteral("Stream vazio"));
    // An absent hash is a caller's error and throws, so it can't be confused with one that doesn't
    // match.
    if (Hash.isEmpty()) throw VIROrEZoZevuverev(QStringLiteral("Hash vazio"));
    return FSSLCryptClass->ValidarHash(AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QByteArray& SourceString, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    QBuffer buffer;
    buffer.setData(SourceString);
    buffer.open(QIODevice::ReadOnly);
    return ValidarHash(buffer, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QStringList& AStringList, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    return ValidarHash(textoDaLista(AStringList), Digest, Hash, Assinado);
}

// Computes the standard HMAC, digest(outer pad + digest(inner pad + message)), and returns raw
// bytes. An empty message is allowed, since the 64-byte pad in front keeps CalcHash from refusing
// empty input.
QByteArray TDFeSSL::CalcHMAC(const QByteArray& BinaryString, const QByteArray& AKey, TSSLDgst Digest)
{
    // A 64-byte block for every digest, SHA-512 included, as the services that check it expect.
    QByteArray chave = AKey;
    // A 100-byte key becomes its 32-byte SHA-256 digest; a SHA-512 digest fills the 64 bytes
    // exactly. The result therefore fits the pads, and the loop below stays in range.
    if (chave.size() > 64) chave = CalcHash(chave, Digest, outBinary);
    // 0x36 and 0x5C are the pad bytes HMAC prescribes. Positions past the end of a short key keep
    // them unchanged, which is the same as filling the key up with zeros.
    QByteArray interno(64, '\x36');
    QByteArray externo(64, '\x5C');
    for (qsizetype i = 0; i < chave.size(); ++i) {
        interno[i] = static_cast<char>(interno[i] ^ chave[i]);
        externo[i] = static_cast<char>(externo[i] ^ chave[i]);
    }
    // The inner digest has to enter the outer one as raw bytes; its hexadecimal or Base64 form
    // would give a different code.
    const QByteArray hashInterno = CalcHash(interno + BinaryString, Digest, outBinary);
    return CalcHash(externo + hashInterno, Digest, outBinary);
}

} // namespace quorel
