#include "fiscal/core/signing/certificado_openssl.h"

#include "fiscal/core/fiscalutil.h"

#include <QBuffer>
#include <QDate>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <list>
#include <mutex>

namespace quorel {

bool CarregarProvedoresOpenSSL()
{
    static std::once_flag uma;
    static bool legado = false;
    std::call_once(uma, [] {
        // Loading any provider by hand stops the default one from loading by itself.
        OSSL_PROVIDER_load(nullptr, "default");
        legado = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
        ERR_clear_error();
    });
    return legado;
}

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ADFeSSL)
    : TDFeSSLCryptClass(ADFeSSL)
{
}

TDFeOpenSSL::~TDFeOpenSSL()
{
    liberar();
}

void TDFeOpenSSL::liberar()
{
    EVP_PKEY_free(FPrivKey);
    FPrivKey = nullptr;
    X509_free(FCert);
    FCert = nullptr;
    if (FCadeia) sk_X509_pop_free(FCadeia, X509_free);
    FCadeia = nullptr;
}

namespace {

QString hexa(const unsigned char* dados, size_t n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n)).toHex().toUpper());
}

QString nomeX509(const X509_NAME* nome)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // Components in the certificate's order, separated by a comma and a blank, short field names.
    X509_NAME_print_ex(bio, nome, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    QString r = QString::fromUtf8(dados, n);
    BIO_free(bio);
    return r;
}

// "YYMMDDhhmmssZ" (the current century in front) or "YYYYMMDDhhmmssZ", UTC, moved to local time.
QDateTime dataHora(const ASN1_TIME* tempo)
{
    QString digitos;
    const auto* p = ASN1_STRING_get0_data(tempo);
    for (int i = 0; i < ASN1_STRING_length(tempo); ++i)
        if (p[i] >= '0' && p[i] <= '9') digitos += QLatin1Char(static_cast<char>(p[i]));
    if (digitos.size() == 12) digitos.prepend(QString::number(QDate::currentDate().year()).left(2));
    QDateTime utc = QDateTime::fromString(digitos.left(14), QStringLiteral("yyyyMMddHHmmss"));
    if (!utc.isValid()) return {};
    utc.setTimeZone(QTimeZone::utc());
    return utc.toLocalTime();
}

// The text of the first ICP-Brasil other name whose OID ends with 'padrao' (the OID's last bytes
// followed by the context tag of the value), with an OCTET STRING header dropped and control
// characters trimmed.
QString outroNome(X509* cert, const QByteArray& padrao)
{
    const int n = X509_get_ext_count(cert);
    for (int i = 0; i < n; ++i) {
        const ASN1_OCTET_STRING* dados = X509_EXTENSION_get_data(X509_get_ext(cert, i));
        const QByteArray bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dados)), ASN1_STRING_length(dados));
        const qsizetype p = bytes.indexOf(padrao);
        if (p < 0) continue;
        qsizetype inicio = p + padrao.size();
        if (inicio >= bytes.size()) return {};
        const int tamanho = static_cast<unsigned char>(bytes[inicio]);
        QByteArray valor = bytes.mid(inicio + 1, tamanho);
        if (!valor.isEmpty() && valor[0] == '\x04') valor = valor.mid(2);
        const qsizetype zero = valor.indexOf('\0');
        if (zero >= 0) valor.truncate(zero);
        QString texto = QString::fromLatin1(valor);
        while (!texto.isEmpty() && texto.front() <= QChar(u' '))
            texto.remove(0, 1);
        while (!texto.isEmpty() && texto.back() <= QChar(u' '))
            texto.chop(1);
        return texto;
    }
    return {};
}

QString soDigitos(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c.isDigit()) r += c;
    return r;
}

struct CtxDigest {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~CtxDigest() { EVP_MD_CTX_free(ctx); }
};

// Feeds the stream from its start in blocks of 32 KiB.
void digerir(EVP_MD_CTX* ctx, const EVP_MD* md, QIODevice& stream)
{
    if (EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        ERR_clear_error();
        throw VIROrEZoZevuverev(QStringLiteral("Erro ao inicializar Digest"));
    }
    // Text held in memory (every document signed) is digested where it is, without the copy
    // through the block below.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        const QByteArray& dados = buffer->data();
        EVP_DigestUpdate(ctx, dados.constData(), static_cast<size_t>(dados.size()));
        buffer->seek(dados.size()); // left at its end, as reading it leaves it
        return;
    }
    stream.seek(0);
    char bloco[32768];
    while (true) {
        const qint64 lidos = stream.read(bloco, sizeof bloco);
        if (lidos <= 0) break;
        EVP_DigestUpdate(ctx, bloco, static_cast<size_t>(lidos));
    }
}

} // namespace

const EVP_MD* digestOpenSSL(TSSLDgst Digest)
{
    static const char* const nomes[] = {"md2", "md4", "md5", "rmd160", "sha", "sha1", "sha256", "sha512"};
    const EVP_MD* md = EVP_get_digestbyname(nomes[Digest]);
    if (!md) {
        ERR_clear_error();
        throw VIROrEZoZevuverev(QStringLiteral("Erro ao carregar Digest: ") + QLatin1StringView(nomes[Digest]));
    }
    return md;
}

void TDFeOpenSSL::LerDadosCertificado(X509* cert, TDadosCertificado& Dados)
{
    Dados.Clear();
    const ASN1_INTEGER* serie = X509_get0_serialNumber(cert);
    Dados.NumeroSerie = hexa(ASN1_STRING_get0_data(serie), static_cast<size_t>(ASN1_STRING_length(serie)));
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha1(), sha1, &n) == 1) Dados.ThumbPrint = hexa(sha1, n);
    Dados.setSubjectName(nomeX509(X509_get_subject_name(cert)));
    if (Dados.CNPJ.isEmpty()) {
        // ICP-Brasil other names: 2.16.76.1.3.3 holds the company's CNPJ, 2.16.76.1.3.1 the
        // holder's birth date (8 digits) followed by the CPF.
        Dados.CNPJ = outroNome(cert, QByteArray("\x01\x03\x03\xA0", 4)).left(14);
        if (Dados.CNPJ.isEmpty()) Dados.CNPJ = outroNome(cert, QByteArray("\x01\x03\x01\xA0", 4)).mid(8, 11);
    }
    if (Dados.CNPJ.isEmpty()) {
        // A common name that is itself a CNPJ or CPF, formatted or not.
        const QString cn = Dados.RazaoSocial.trimmed();
        const QString digitos = soDigitos(cn);
        bool soNumero = !digitos.isEmpty();
        for (QChar c : cn)
            if (!c.isDigit() && c != u'.' && c != u'/' && c != u'-') soNumero = false;
        if (soNumero && (auxiliar::ValidarCNPJ(digitos) || auxiliar::ValidarCPF(digitos))) Dados.CNPJ = digitos;
    }
    Dados.DataVenc = dataHora(X509_get0_notAfter(cert));
    Dados.setIssuerName(nomeX509(X509_get_issuer_name(cert)));
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(cert, &der);
    if (tamanho > 0) {
        Dados.DERBase64 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), tamanho).toBase64());
        OPENSSL_free(der);
    }
    Dados.Tipo = tpcA1;
}

namespace {

// The parsed certificates of the process, keyed by a digest of the PKCS #12 bytes and the
// password. The shop's set-up hands the same certificate to the component before every sale,
// and PKCS12_parse (the key derivation and deciphering) cost more than signing itself; with this
// a reload of the same bytes and password is a digest and a few reference counts. Bytes or a
// password not seen before (a renewed certificate under the same file name, a wrong password)
// are parsed and judged afresh; failures are never kept. The entries hold their own references
// (up_ref), so a back end freeing its copies never frees the cache's.
class CacheCertificados {
public:
    struct Entrada {
        QByteArray chave;
        EVP_PKEY* privada = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509) * cadeia = nullptr;
        TDadosCertificado dados;
    };

    static CacheCertificados& instancia()
    {
        // OpenSSL is initialised first: its clean-up at exit was then registered before this
        // object's destructor, which therefore runs before it (objects are freed while the
        // providers that made them are still there).
        static CacheCertificados cache((OPENSSL_init_crypto(0, nullptr), 0));
        return cache;
    }

    static QByteArray chaveDe(const QByteArray& pfx, const QByteArray& senha)
    {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const quint64 tamanho = static_cast<quint64>(pfx.size());
        const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1
            && EVP_DigestUpdate(ctx, &tamanho, sizeof tamanho) == 1
            && EVP_DigestUpdate(ctx, pfx.constData(), static_cast<size_t>(pfx.size())) == 1
            && EVP_DigestUpdate(ctx, senha.constData(), static_cast<size_t>(senha.size())) == 1
            && EVP_DigestFinal_ex(ctx, md, &n) == 1;
        EVP_MD_CTX_free(ctx);
        if (!ok) {
            ERR_clear_error();
            return {};
        }
        return QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(n));
    }

    // Copies (new references) of a kept entry into the out parameters; false when not kept.
    bool obter(const QByteArray& chave, EVP_PKEY*& privada, X509*& cert, STACK_OF(X509) * &cadeia,
               TDadosCertificado& dados)
    {
        if (chave.isEmpty()) return false;
        std::lock_guard g(m_trava);
        for (auto it = m_entradas.begin(); it != m_entradas.end(); ++it) {
            if (it->chave != chave) continue;
            if (!referenciar(*it, privada, cert, cadeia)) return false;
            dados = it->dados;
            // Most recently used first.
            if (it != m_entradas.begin()) m_entradas.splice(m_entradas.begin(), m_entradas, it);
            return true;
        }
        return false;
    }

    void guardar(const QByteArray& chave, EVP_PKEY* privada, X509* cert, STACK_OF(X509) * cadeia,
                 const TDadosCertificado& dados)
    {
        if (chave.isEmpty() || !privada || !cert) return;
        Entrada nova;
        nova.chave = chave;
        nova.dados = dados;
        if (!referenciar(Entrada {chave, privada, cert, cadeia, {}}, nova.privada, nova.cert, nova.cadeia)) return;
        std::lock_guard g(m_trava);
        for (auto it = m_entradas.begin(); it != m_entradas.end(); ++it)
            if (it->chave == chave) {
                liberar(*it);
                m_entradas.erase(it);
                break;
            }
        m_entradas.push_front(std::move(nova));
        while (m_entradas.size() > kMaximo) {
            liberar(m_entradas.back());
            m_entradas.pop_back();
        }
    }

    CacheCertificados(const CacheCertificados&) = delete;
    CacheCertificados& operator=(const CacheCertificados&) = delete;
    ~CacheCertificados()
    {
        for (Entrada& e : m_entradas)
            liberar(e);
    }

private:
    // A shop has one certificate, a firm of accountants a handful.
    static constexpr size_t kMaximo = 8;

    explicit CacheCertificados(int) { }

    static bool referenciar(const Entrada& origem, EVP_PKEY*& privada, X509*& cert, STACK_OF(X509) * &cadeia)
    {
        STACK_OF(X509)* copia = nullptr;
        if (origem.cadeia) {
            copia = X509_chain_up_ref(origem.cadeia);
            if (!copia) {
                ERR_clear_error();
                return false;
            }
        }
        if (origem.privada) EVP_PKEY_up_ref(origem.privada);
        X509_up_ref(origem.cert);
        privada = origem.privada;
        cert = origem.cert;
        cadeia = copia;
        return true;
    }

    static void liberar(Entrada& e)
    {
        EVP_PKEY_free(e.privada);
        X509_free(e.cert);
        if (e.cadeia) sk_X509_pop_free(e.cadeia, X509_free);
        e.privada = nullptr;
        e.cert = nullptr;
        e.cadeia = nullptr;
    }

    std::mutex m_trava;
    std::list<Entrada> m_entradas;
};

} // namespace

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX()
{
    const QByteArray pfx = FpDFeSSL.DadosPFX();
    const QByteArray senha = FpDFeSSL.Senha();
    // The providers (the legacy one for older certificate files) come with the first certificate
    // read, not with the component every start sets up.
    CarregarProvedoresOpenSSL();
    liberar();
    CacheCertificados& cache = CacheCertificados::instancia();
    const QByteArray chave = CacheCertificados::chaveDe(pfx, senha);
    if (cache.obter(chave, FPrivKey, FCert, FCadeia, DadosCertificado)) return;
    bool ok = false;
    BIO* bio = BIO_new_mem_buf(pfx.constData(), static_cast<int>(pfx.size()));
    PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
    if (p12) {
        ok = PKCS12_parse(p12, senha.constData(), &FPrivKey, &FCert, &FCadeia) > 0 && FCert;
        PKCS12_free(p12);
    }
    BIO_free_all(bio);
    ERR_clear_error();
    if (!ok) {
        liberar();
        throw VIROrEZoZevuverev(
            QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    }
    LerDadosCertificado(FCert, DadosCertificado);
    cache.guardar(chave, FPrivKey, FCert, FCadeia, DadosCertificado);
}

void TDFeOpenSSL::Clear()
{
    TDFeSSLCryptClass::Clear();
}

QString TDFeOpenSSL::Versao()
{
    return QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
}

QByteArray TDFeOpenSSL::CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina)
{
    if (Assina && !FPrivKey) CarregarCertificado();
    const EVP_MD* md = digestOpenSSL(Digest);
    CtxDigest c;
    digerir(c.ctx, md, AStream);
    if (Assina) {
        QByteArray assinatura(EVP_PKEY_get_size(FPrivKey), '\0');
        unsigned int n = 0;
        if (EVP_SignFinal(c.ctx, reinterpret_cast<unsigned char*>(assinatura.data()), &n, FPrivKey) != 1) {
            ERR_clear_error();
            throw VIROrEZoZevuverev(QStringLiteral("Erro ao assinar com a chave privada do Certificado"));
        }
        assinatura.truncate(n);
        return assinatura;
    }
    unsigned char md_valor[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(c.ctx, md_valor, &n);
    return QByteArray(reinterpret_cast<const char*>(md_valor), static_cast<qsizetype>(n));
}

bool TDFeOpenSSL::ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    if (Assinado && !FCert) CarregarCertificado();
    const EVP_MD* md = digestOpenSSL(Digest);
    CtxDigest c;
    digerir(c.ctx, md, AStream);
    if (Assinado) {
        const int r = EVP_VerifyFinal(c.ctx, reinterpret_cast<const unsigned char*>(Hash.constData()),
                                      static_cast<unsigned int>(Hash.size()), X509_get0_pubkey(FCert));
        ERR_clear_error();
        return r == 1;
    }
    unsigned char md_valor[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(c.ctx, md_valor, &n);
    return Hash.contains(QByteArray(reinterpret_cast<const char*>(md_valor), static_cast<qsizetype>(n)));
}

void TDFeOpenSSL::DescarregarCertificado()
{
    liberar();
    TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const QByteArray& DadosX509Base64)
{
    DescarregarCertificado();
    const QByteArray der = QByteArray::fromBase64(DadosX509Base64);
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    FCert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    ERR_clear_error();
    if (!FCert) return false;
    LerDadosCertificado(FCert, DadosCertificado);
    return true;
}

} // namespace quorel
