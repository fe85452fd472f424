#pragma once
// TDFeOpenSSL: the crypto back end over OpenSSL 3. Loads a PKCS #12 certificate (from bytes, a
// file or a download) with its private key, reads its data (holder, CNPJ or CPF from the subject
// or from the ICP-Brasil other names, serial, thumbprint, expiry), computes digests and RSA
// signatures and verifies them. The key is parsed once per load and kept until unloaded, so
// signing costs one RSA operation.
//
// Real certificates are still enciphered with RC2/3DES: the "legacy" provider is loaded beside
// the default one the first time a back end is created.
//
// Parsed certificates are also kept process-wide by a digest of the bytes and the password (up to
// 8): the fiscal set-up hands the same certificate over before every sale, and that costs a digest,
// not a PKCS #12 parse.
#include "fiscal/core/signing/dfessl.h"

typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_md_st EVP_MD;
typedef struct x509_st X509;
struct stack_st_X509;

namespace quorel {

// The crypto library's digest for 'Digest'; throws when the library has none by that name.
const EVP_MD* digestOpenSSL(TSSLDgst Digest);

// Loads OpenSSL's default and legacy providers once per process; false when the legacy one is
// missing (legacy-enciphered certificates will then not open).
bool CarregarProvedoresOpenSSL();

class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
    explicit TDFeOpenSSL(TDFeSSL& ADFeSSL);
    ~TDFeOpenSSL() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeOpenSSL"); }
    void CarregarCertificadoDeDadosPFX() override;
    void Clear() override;
    QString Versao() override;
    QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina) override;
    bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado) override;
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const QByteArray& DadosX509Base64) override;

    // The loaded key, certificate and extra chain certificates (for the TLS client); null when
    // nothing is loaded. Owned by this back end.
    EVP_PKEY* ChavePrivada() const { return FPrivKey; }
    X509* Certificado() const { return FCert; }
    stack_st_X509* Cadeia() const { return FCadeia; }

    // Reads the data of a certificate into Dados (used by the loaders and by the tests' server).
    static void LerDadosCertificado(X509* cert, TDadosCertificado& Dados);

private:
    void liberar();

    EVP_PKEY* FPrivKey = nullptr;
    X509* FCert = nullptr;
    stack_st_X509* FCadeia = nullptr;
};

} // namespace quorel
