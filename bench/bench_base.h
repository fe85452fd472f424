#pragma once
// What more than one benchmark program needs (each bench_*.cpp is a program of its own; this
// header only shares source): the shared fixtures' folder, the test certificate's key for the
// signing floors and the plain C writer of the tax-file floors.
#include "testsupport/fontes.h"
#include <cstdio>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace quorel::bench {

inline QString compartilhado(const QString& relativo)
{
    return caminhoFonte() + u'/' + relativo;
}

inline QByteArray lerCompartilhado(const QString& relativo)
{
    QFile f(compartilhado(relativo));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The RSA-2048 key of the test certificate, read straight through the crypto library: what the
// signing floors sign with. Null when the certificate cannot be read.
class ChaveDeTeste {
public:
    ChaveDeTeste()
    {
        const QByteArray pfx = lerCompartilhado(QStringLiteral("fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"));
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pfx.constData());
        m_p12 = d2i_PKCS12(nullptr, &p, pfx.size());
        if (m_p12 && !PKCS12_parse(m_p12, "minhasenha", &m_chave, &m_cert, nullptr)) m_chave = nullptr;
    }
    ~ChaveDeTeste()
    {
        EVP_PKEY_free(m_chave);
        X509_free(m_cert);
        PKCS12_free(m_p12);
    }
    ChaveDeTeste(const ChaveDeTeste&) = delete;
    ChaveDeTeste& operator=(const ChaveDeTeste&) = delete;
    EVP_PKEY* chave() const { return m_chave; }

private:
    PKCS12* m_p12 = nullptr;
    EVP_PKEY* m_chave = nullptr;
    X509* m_cert = nullptr;
};

// The floor of a line writer: `itens` lines, each formatted by `formatar(buffer, size, n)` (which
// returns its length, as snprintf does), written to `nome` through stdio.
template <class Formatar>
void escreverLinhasEmC(const char* nome, int itens, Formatar&& formatar)
{
    FILE* f = std::fopen(nome, "wb");
    if (!f) return;
    char linha[256];
    for (int n = 0; n < itens; ++n) {
        const int k = formatar(linha, sizeof linha, n);
        std::fwrite(linha, 1, static_cast<size_t>(k), f);
    }
    std::fclose(f);
}

} // namespace quorel::bench
