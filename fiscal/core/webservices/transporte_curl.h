#pragma once
// TDFeHttpOpenSSL: the HTTPS back end (one exchange per Execute) over libcurl with OpenSSL TLS.
// Presents the certificate loaded by the crypto back end as client certificate (the key is not
// parsed again per request), goes through the configured HTTP proxy, applies the time-out in
// milliseconds to the whole exchange, checks the server's certificate against the system's
// authorities or a configured bundle, and can be aborted from another thread.
//
// The server's certificate is checked by default (VerificarCertificadoServidor, a bundle in
// ArquivoCertificadosCA); the facade's send lock is released when an abandoned send ends.
#include "fiscal/core/signing/dfessl.h"

#include <cstdint>

typedef void CURL;
struct curl_slist;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;
struct stack_st_X509;

namespace quorel {

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
    explicit TDFeHttpOpenSSL(TDFeSSL& ADFeSSL);
    ~TDFeHttpOpenSSL() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeHttpOpenSSL"); }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override;

    void ConfigConnection() override;
    QString GetLastErrorDesc() override;
    void Execute() override;
    void Abortar() override;
    void LimparAbortar() override { FAbortar = false; }

    static const char* UserAgent() { return "Synapse OpenSSL VORa/1.0"; }

private:
    struct Material;
    static int progresso(void* dados, std::int64_t, std::int64_t, std::int64_t, std::int64_t);
    static size_t escrever(char* p, size_t tamanho, size_t n, void* dados);
    static size_t cabecalho(char* p, size_t tamanho, size_t n, void* dados);
    static int contextoTLS(CURL*, void* ssl_ctx, void* dados);
    void liberarMaterialProprio();
    QString descricaoFalha(int codigo, long erroSistema) const;
    TFalhaTransporte tipoFalha(int codigo, bool pedidoSaiu) const;

    CURL* FCurl = nullptr;
    curl_slist* FCabecalhos = nullptr;
    QString FLastError; // its own last-error text
    QString FErroTransporte; // description of the last transport failure
    std::atomic<bool> FAbortar {false};
    char FErroCurl[256] = {};
    // Client certificate for the TLS layer: borrowed from the crypto back end, or parsed from
    // the PFX bytes when the crypto back end has no OpenSSL key.
    EVP_PKEY* FChave = nullptr;
    X509* FCert = nullptr;
    stack_st_X509* FCadeia = nullptr;
    bool FMaterialProprio = false;
    QByteArray FUltimoCertificado; // DER of the certificate of the kept connection
};

} // namespace quorel
