/*
 * Carries one HTTP exchange over libcurl, with the client certificate handed to OpenSSL in memory.
 * Execute configures the handle, runs the transfer and sorts a failure into a kind and a text for
 * the user. The static functions are libcurl's callbacks: they get this object as their data
 * pointer and fill DataResp and HeaderResp or watch FAbortar. The handle is kept between exchanges
 * so connections can be reused, but is replaced when the certificate changes. Key and certificate
 * are either borrowed from the SSL object or owned here, and FMaterialProprio tells which.
 */
#include "fiscal/core/webservices/transporte_curl.h"

#include "base/libcurl.h"
#include "fiscal/core/signing/certificado_openssl.h"

#include <QUrl>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <mutex>

namespace quorel {

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ADFeSSL)
    : TDFeSSLHttpClass(ADFeSSL)
{
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL()
{
    // The handle goes first, as it still points to the header list and to this object's material.
    libcurl::easy_cleanup(FCurl);
    libcurl::slist_free_all(FCabecalhos);
    liberarMaterialProprio();
}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NovaInstancia() const
{
    // The copy shares the SSL settings but starts with a handle of its own, so no connection
    // passes between the two.
    return std::make_unique<TDFeHttpOpenSSL>(FpDFeSSL);
}

void TDFeHttpOpenSSL::liberarMaterialProprio()
{
    // Borrowed pointers belong to the TDFeOpenSSL object and are just forgotten; freeing them here
    // would leave it with dead ones.
    if (FMaterialProprio) {
        EVP_PKEY_free(FChave);
        X509_free(FCert);
        if (FCadeia) sk_X509_pop_free(FCadeia, X509_free);
    }
    FChave = nullptr;
    FCert = nullptr;
    FCadeia = nullptr;
    FMaterialProprio = false;
}

int TDFeHttpOpenSSL::progresso(void* dados, std::int64_t, std::int64_t, std::int64_t, std::int64_t)
{
    // A value other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<TDFeHttpOpenSSL*>(dados)->FAbortar ? 1 : 0;
}

size_t TDFeHttpOpenSSL::escrever(char* p, size_t tamanho, size_t n, void* dados)
{
    // The body may come in several pieces, so they are appended. Returning a smaller count than
    // was given would make libcurl fail the transfer.
    static_cast<TDFeHttpOpenSSL*>(dados)->DataResp.append(p, static_cast<qsizetype>(tamanho * n));
    return tamanho * n;
}

size_t TDFeHttpOpenSSL::cabecalho(char* p, size_t tamanho, size_t n, void* dados)
{
    auto* self = static_cast<TDFeHttpOpenSSL*>(dados);
    // libcurl gives one header line per call, line ending included; trimming also reduces the
    // closing blank line to nothing, and it is then skipped.
    const QString linha = QString::fromLatin1(p, static_cast<qsizetype>(tamanho * n)).trimmed();
    // A new status line (after a 100 Continue, for one) starts the header list again.
    if (linha.startsWith(QLatin1StringView("HTTP/"))) self->HeaderResp.clear();
    if (!linha.isEmpty()) self->HeaderResp << linha;
    return tamanho * n;
}

// libcurl calls this while it prepares a TLS connection, not on a reused one. A result other than
// CURLE_OK stops the connection with that code, which tipoFalha reports as CertificadoTLS.
int TDFeHttpOpenSSL::contextoTLS(CURL*, void* ssl_ctx, void* dados)
{
    auto* self = static_cast<TDFeHttpOpenSSL*>(dados);
    auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
    if (!self->FCert || !self->FChave) return CURLE_OK;
    if (SSL_CTX_use_certificate(ctx, self->FCert) != 1 || SSL_CTX_use_PrivateKey(ctx, self->FChave) != 1) {
        // OpenSSL keeps errors in a queue per thread; left there, they could be taken for the
        // failure of a later call.
        ERR_clear_error();
        return CURLE_SSL_CERTPROBLEM;
    }
    // add1 takes its own reference to each certificate, so FCadeia stays ours to free or to leave
    // alone.
    for (int i = 0; self->FCadeia && i < sk_X509_num(self->FCadeia); ++i)
        SSL_CTX_add1_chain_cert(ctx, sk_X509_value(self->FCadeia, i));
    return CURLE_OK;
}

// Sets the handle up from nothing for one exchange, so no option of the last one stays in force.
// It may call itself once, when the certificate has changed.
void TDFeHttpOpenSSL::ConfigConnection()
{
    TDFeSSLHttpClass::ConfigConnection();
    HeaderResp.clear();
    // The handle (and libcurl with it) and OpenSSL's providers (the client's certificate file may
    // need the legacy one) come with the first exchange: a program that sets the transport up at
    // start and never sends pays nothing for them.
    CarregarProvedoresOpenSSL();
    if (!FCurl)
        FCurl = libcurl::easy_init();
    // Reset drops the options but keeps open connections and the TLS session cache, which is why
    // the certificate is compared further down.
    libcurl::easy_reset(FCurl);
    // Freed after the reset, when the handle no longer points to the list.
    libcurl::slist_free_all(FCabecalhos);
    FCabecalhos = nullptr;
    FLastError.clear();
    FErroTransporte.clear();
    FErroCurl[0] = '\0';
    liberarMaterialProprio();

    // Proxy: an empty host means none (the environment's proxy variables are not used either).
    if (FpDFeSSL.ProxyHost.isEmpty()) {
        libcurl::easy_setopt(FCurl, CURLOPT_PROXY, "");
    } else {
        // libcurl copies text options such as this, so the temporary may go at the end of the
        // statement. CURLOPT_POSTFIELDS is different.
        libcurl::easy_setopt(FCurl, CURLOPT_PROXY, FpDFeSSL.ProxyHost.toUtf8().constData());
        if (!FpDFeSSL.ProxyPort.isEmpty()) libcurl::easy_setopt(FCurl, CURLOPT_PROXYPORT, FpDFeSSL.ProxyPort.toLong());
        if (!FpDFeSSL.ProxyUser.isEmpty()) {
            libcurl::easy_setopt(FCurl, CURLOPT_PROXYUSERNAME, FpDFeSSL.ProxyUser.toUtf8().constData());
            libcurl::easy_setopt(FCurl, CURLOPT_PROXYPASSWORD, FpDFeSSL.ProxyPass.toUtf8().constData());
        }
        // Otherwise the proxy's reply to CONNECT would reach cabecalho and mix with the server's
        // headers.
        libcurl::easy_setopt(FCurl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }

    auto cabecalhoReq = [this](const QString& linha) {
        // The append copies the text and returns the head of the list, which must be stored since
        // the first call creates it.
        FCabecalhos = libcurl::slist_append(FCabecalhos, linha.toUtf8().constData());
    };
    if (!MimeType.isEmpty()) cabecalhoReq(QStringLiteral("Content-Type: ") + MimeType);
    libcurl::easy_setopt(FCurl, CURLOPT_USERAGENT, UserAgent());
    libcurl::easy_setopt(FCurl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    if (!SoapAction.isEmpty()) cabecalhoReq(QStringLiteral("SOAPAction: \"") + SoapAction + u'"');
    for (const QString& linha : std::as_const(HeaderReq))
        cabecalhoReq(linha);
    // The Host header carries no port number.
    const QUrl url(URL);
    // QUrl gives an IPv6 host without brackets, so ::1 is written as [::1].
    if (!url.host().isEmpty())
        cabecalhoReq(QStringLiteral("Host: ") + (url.host().contains(u':') ? u'[' + url.host() + u']' : url.host()));
    // A header name with nothing after the colon removes the one libcurl would add itself. For
    // larger bodies that would be Expect: 100-continue, with a wait for the server's go-ahead.
    cabecalhoReq(QStringLiteral("Expect:"));

    // Client certificate.
    if (FpDFeSSL.UseCertificateHTTP) {
        auto* openssl = dynamic_cast<TDFeOpenSSL*>(&FpDFeSSL.SSLCryptClass());
        if (openssl && openssl->ChavePrivada() && openssl->Certificado()) {
            // Borrowed, so FMaterialProprio stays false and these are not freed here.
            FChave = openssl->ChavePrivada();
            FCert = openssl->Certificado();
            FCadeia = openssl->Cadeia();
        } else if (const QByteArray pfx = FpDFeSSL.SSLCryptClass().GetCertPFXData(); !pfx.isEmpty()) {
            const QByteArray senha = FpDFeSSL.Senha();
            // The BIO reads pfx in place without copying it, so pfx must live until BIO_free_all.
            BIO* bio = BIO_new_mem_buf(pfx.constData(), static_cast<int>(pfx.size()));
            if (PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr)) {
                // Set before the parse, so that liberarMaterialProprio also frees what a failed
                // parse may have left. FCert is then null and no client certificate is set up.
                FMaterialProprio = true;
                if (PKCS12_parse(p12, senha.constData(), &FChave, &FCert, &FCadeia) <= 0) liberarMaterialProprio();
                PKCS12_free(p12);
            }
            BIO_free_all(bio);
            ERR_clear_error();
        }
    }
    // The certificate in DER form serves as the identity to compare; it stays empty when there is
    // none.
    QByteArray derAtual;
    if (FCert) {
        unsigned char* der = nullptr;
        // With a null pointer i2d_X509 allocates the buffer itself, hence the OPENSSL_free below.
        const int n = i2d_X509(FCert, &der);
        if (n > 0) derAtual = QByteArray(reinterpret_cast<const char*>(der), n);
        OPENSSL_free(der);
        libcurl::easy_setopt(FCurl, CURLOPT_SSL_CTX_FUNCTION, contextoTLS);
        libcurl::easy_setopt(FCurl, CURLOPT_SSL_CTX_DATA, this);
    }
    // A kept connection carries the identity it was opened with, and the handle keeps every
    // connection it opened: with another identity (another company's certificate) the handle is
    // replaced, so no later transfer can pick a connection, or resume a TLS session, of the old one.
    if (derAtual != FUltimoCertificado) {
        const bool outra = !FUltimoCertificado.isEmpty();
        // Stored before the nested call, which then finds the same identity and does not recurse
        // again.
        FUltimoCertificado = derAtual;
        // Going from certificate A to B, or from A to none, replaces the handle. Going from none
        // to A does not, and takes the fresh connection below.
        if (outra) {
            libcurl::easy_cleanup(FCurl);
            FCurl = libcurl::easy_init();
            // The new handle has no options yet, so the whole setup runs again; returning
            // afterwards keeps this outer call from repeating the rest.
            ConfigConnection();
            return;
        }
        // Makes this transfer open its own connection instead of taking one opened without the
        // certificate.
        libcurl::easy_setopt(FCurl, CURLOPT_FRESH_CONNECT, 1L);
    }

    // TLS version.
    long versao = CURL_SSLVERSION_DEFAULT;
    switch (FpDFeSSL.SSLType) {
    // Raised before anything is sent. FLastError holds the text and FErroTransporte stays empty,
    // so GetLastErrorDesc gives this message.
    case LT_SSLv2:
    case LT_SSLv3:
        FLastError = QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)) + QStringLiteral(", não suporta ")
            + NomeTSSLType(FpDFeSSL.SSLType);
        throw VIROrEZoZevuverev(FLastError);
    // The lower and upper limits are both set, so the choice is exact: CURL_SSLVERSION_TLSv1_2
    // alone would also allow 1.3.
    case LT_TLSv1: versao = long {CURL_SSLVERSION_TLSv1_0} | long {CURL_SSLVERSION_MAX_TLSv1_0}; break;
    case LT_TLSv1_1: versao = long {CURL_SSLVERSION_TLSv1_1} | long {CURL_SSLVERSION_MAX_TLSv1_1}; break;
    case LT_TLSv1_2: versao = long {CURL_SSLVERSION_TLSv1_2} | long {CURL_SSLVERSION_MAX_TLSv1_2}; break;
    case LT_TLSv1_3: versao = long {CURL_SSLVERSION_TLSv1_3} | long {CURL_SSLVERSION_MAX_TLSv1_3}; break;
    case LT_all:
    case LT_SSHv2: break;
    }
    libcurl::easy_setopt(FCurl, CURLOPT_SSLVERSION, versao);
    const long verificar = FpDFeSSL.VerificarCertificadoServidor ? 1L : 0L;
    libcurl::easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, verificar);
    // The value 2 is what makes libcurl match the host name against the certificate.
    libcurl::easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, verificar ? 2L : 0L);
    if (!FpDFeSSL.ArquivoCertificadosCA.isEmpty())
        libcurl::easy_setopt(FCurl, CURLOPT_CAINFO, FpDFeSSL.ArquivoCertificadosCA.toLocal8Bit().constData());

    // The time-out covers the whole exchange, connection included.
    if (FpDFeSSL.TimeOut > 0) {
        // FolgaTimeOut is added to the limit but not to the time shown by descricaoFalha, which
        // names the configured TimeOut.
        const long limite = static_cast<long>(FpDFeSSL.TimeOut) + FolgaTimeOut;
        libcurl::easy_setopt(FCurl, CURLOPT_TIMEOUT_MS, limite);
        libcurl::easy_setopt(FCurl, CURLOPT_CONNECTTIMEOUT_MS, limite);
    }

    libcurl::easy_setopt(FCurl, CURLOPT_URL, URL.toUtf8().constData());
    if (Method.compare(QLatin1StringView("POST"), Qt::CaseInsensitive) == 0 || !DataReq.isEmpty()) {
        libcurl::easy_setopt(FCurl, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes and avoids a search for its end.
        libcurl::easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(DataReq.size()));
        // libcurl does not copy this buffer: DataReq must stay unchanged until easy_perform
        // returns.
        libcurl::easy_setopt(FCurl, CURLOPT_POSTFIELDS, DataReq.constData());
    } else {
        libcurl::easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
    }
    // Replaces just the verb: a PUT with data is set up as a POST above and goes out as PUT.
    if (!Method.isEmpty() && Method.compare(QLatin1StringView("POST"), Qt::CaseInsensitive) != 0
        && Method.compare(QLatin1StringView("GET"), Qt::CaseInsensitive) != 0)
        libcurl::easy_setopt(FCurl, CURLOPT_CUSTOMREQUEST, Method.toUtf8().constData());
    // The list is not copied either, so it is held in FCabecalhos until the next setup or the
    // destructor.
    libcurl::easy_setopt(FCurl, CURLOPT_HTTPHEADER, FCabecalhos);
    libcurl::easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, escrever);
    libcurl::easy_setopt(FCurl, CURLOPT_WRITEDATA, this);
    libcurl::easy_setopt(FCurl, CURLOPT_HEADERFUNCTION, cabecalho);
    libcurl::easy_setopt(FCurl, CURLOPT_HEADERDATA, this);
    // Progress calls are off by default; without this line progresso would not run and Abortar
    // would have no effect.
    libcurl::easy_setopt(FCurl, CURLOPT_NOPROGRESS, 0L);
    libcurl::easy_setopt(FCurl, CURLOPT_XFERINFOFUNCTION, progresso);
    libcurl::easy_setopt(FCurl, CURLOPT_XFERINFODATA, this);
    // libcurl writes its detail here on failure, and both tipoFalha and descricaoFalha search it
    // for the reason.
    libcurl::easy_setopt(FCurl, CURLOPT_ERRORBUFFER, FErroCurl);
    // Keeps libcurl from using signals for time-outs, which is not sound in a program with several
    // threads.
    libcurl::easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
}

// Turns a libcurl code into a message for the user, with libcurl's own detail in parentheses when
// there is one.
QString TDFeHttpOpenSSL::descricaoFalha(int codigo, long erroSistema) const
{
    QString texto;
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        texto = QStringLiteral("Tempo de espera esgotado: o servidor não respondeu em %1 ms").arg(FpDFeSSL.TimeOut);
        break;
    case CURLE_COULDNT_CONNECT:
        texto = erroSistema == ECONNREFUSED ? QStringLiteral("Conexão recusada pelo servidor")
                                            : QStringLiteral("Não foi possível conectar ao servidor");
        break;
    case CURLE_COULDNT_RESOLVE_HOST: texto = QStringLiteral("Endereço do servidor não encontrado"); break;
    case CURLE_COULDNT_RESOLVE_PROXY: texto = QStringLiteral("Endereço do proxy não encontrado"); break;
    case CURLE_PEER_FAILED_VERIFICATION:
        // Usually the authority's chain is missing from the machine: say where it goes.
        texto = QStringLiteral("O certificado do servidor %1 não é confiável ou não corresponde ao endereço. Informe em "
                               "Configurações o arquivo das autoridades certificadoras (cadeia ICP-Brasil) usado pela SEFAZ")
                    .arg(QUrl(URL).host());
        break;
    case CURLE_SSL_CACERT_BADFILE:
        texto = QStringLiteral("Arquivo de certificados de autoridades não pôde ser lido");
        break;
    case CURLE_SSL_CERTPROBLEM: texto = QStringLiteral("O certificado digital do cliente não pôde ser usado"); break;
    case CURLE_ABORTED_BY_CALLBACK: texto = QStringLiteral("Envio abortado"); break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: texto = QStringLiteral("Endereço inválido"); break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: {
        // The code alone does not tell a refused certificate from a broken connection, so the
        // lowercased detail is searched for the wording of TLS alerts.
        const QByteArray detalhe = QByteArray(FErroCurl).toLower();
        if (detalhe.contains("certificate required") || detalhe.contains("handshake failure")
            || detalhe.contains("unknown ca") || detalhe.contains("bad certificate"))
            texto = QStringLiteral("O servidor recusou a conexão: exige o certificado digital do cliente, "
                                   "ou não aceitou o apresentado");
        else if (codigo == CURLE_SSL_CONNECT_ERROR)
            texto = QStringLiteral("Falha na negociação segura (TLS) com o servidor");
        else
            texto = codigo == CURLE_SEND_ERROR ? QStringLiteral("Falha ao enviar dados ao servidor")
                                               : QStringLiteral("Falha ao receber dados do servidor");
        break;
    }
    case CURLE_GOT_NOTHING: texto = QStringLiteral("O servidor fechou a conexão sem responder"); break;
    case CURLE_FAILED_INIT:
        // Also what every call gives when libcurl itself could not be opened: say why.
        texto = libcurl::erro();
        if (texto.isEmpty()) texto = QStringLiteral("Falha na comunicação com o servidor");
        break;
    default: texto = QStringLiteral("Falha na comunicação com o servidor"); break;
    }
    if (FErroCurl[0]) texto += QStringLiteral(" (") + QString::fromUtf8(FErroCurl) + u')';
    return texto;
}

// The order of the checks decides the result. Time-out, abort and certificate failures keep their
// kind whether or not the request left; after that pedidoSaiu matters. CURLE_RECV_ERROR with bytes
// sent gives Interrompida, and without them SemConexao.
TFalhaTransporte TDFeHttpOpenSSL::tipoFalha(int codigo, bool pedidoSaiu) const
{
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT: return TFalhaTransporte::TempoEsgotado;
    case CURLE_ABORTED_BY_CALLBACK: return TFalhaTransporte::Abortado;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return TFalhaTransporte::CertificadoTLS;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: {
        // One the server refused for the certificate is a setting to mend (TLS 1.3 refuses it
        // after the request went out, and the server never reads it).
        const QByteArray detalhe = QByteArray(FErroCurl).toLower();
        // Wider than the test in descricaoFalha: a mention of certificate is enough, so a detail
        // of certificate expired gives CertificadoTLS while the text stays the general one.
        if (detalhe.contains("certificate") || detalhe.contains("unknown ca") || detalhe.contains("handshake failure")
            || detalhe.contains("bad certificate"))
            return TFalhaTransporte::CertificadoTLS;
        break;
    }
    default: break;
    }
    // Once any byte of the request has left, a connection closed, reset or cut while the answer
    // was awaited or came says nothing of what the server did with it: it may have received and
    // processed the request. Only a failure before that proves the request never arrived.
    if (pedidoSaiu) return TFalhaTransporte::Interrompida;
    switch (codigo) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return TFalhaTransporte::SemConexao;
    default: return TFalhaTransporte::Outra;
    }
}

// Runs the exchange on the calling thread and blocks until it ends. A failed transfer raises an
// exception, but an HTTP error status does not: with a 500 the caller finds the code in
// HTTPResultCode and the body in DataResp.
void TDFeHttpOpenSSL::Execute()
{
    ConfigConnection();
    const CURLcode r = libcurl::easy_perform(FCurl);
    // An abort asked before the exchange began still applies to it; the next one starts clean.
    FAbortar = false;
    // Stays 0 when no response arrived.
    long codigoHttp = 0;
    libcurl::easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &codigoHttp);
    long erroSistema = 0;
    libcurl::easy_getinfo(FCurl, CURLINFO_OS_ERRNO, &erroSistema);
    // The bytes of the request handed to the connection (headers with the body sent alongside,
    // and any body sent after them).
    long pedido = 0;
    libcurl::easy_getinfo(FCurl, CURLINFO_REQUEST_SIZE, &pedido);
    curl_off_t corpo = 0;
    libcurl::easy_getinfo(FCurl, CURLINFO_SIZE_UPLOAD_T, &corpo);
    HTTPResultCode = static_cast<int>(codigoHttp);
    // The system's error is preferred to libcurl's code. A time-out with no system error gives 28,
    // the value of CURLE_OPERATION_TIMEDOUT.
    InternalErrorCode = r == CURLE_OK ? 0 : static_cast<int>(erroSistema != 0 ? erroSistema : static_cast<long>(r));
    if (r != CURLE_OK) {
        // Either count above zero means the server may have acted on the request, which rules out
        // SemConexao.
        FalhaTransporte = tipoFalha(r, pedido > 0 || corpo > 0);
        // Set before FLastError is built, because GetLastErrorDesc reads it for the last part of
        // that text.
        FErroTransporte = descricaoFalha(r, erroSistema);
        FLastError = QStringLiteral("Erro Interno: %1\nErro HTTP: %2\nURL: %3\n")
                         .arg(InternalErrorCode)
                         .arg(HTTPResultCode)
                         .arg(URL)
            + GetLastErrorDesc();
        throw VIROrEZoZevuverev(FLastError);
    }
}

QString TDFeHttpOpenSSL::GetLastErrorDesc()
{
    return FErroTransporte.isEmpty() ? FLastError : FErroTransporte;
}

void TDFeHttpOpenSSL::Abortar()
{
    // Just raises the flag: the transfer ends when libcurl next calls progresso, not at once, and
    // Execute lowers the flag afterwards.
    FAbortar = true;
}

} // namespace quorel
