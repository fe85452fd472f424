#pragma once
// Shared pieces of the certificate, signature and transport tests: the public fixtures, one test
// authority per test program, and a facade set up with the OpenSSL, libxml2 and libcurl back ends.
#include "testsupport/fontes.h"
#include "fiscal/core/signing/dfessl.h"
#include "testsupport/servidor_tls.h"

#include <QFile>

#include <memory>

namespace quorel::teste {

inline QString compartilhado(const QString& relativo)
{
    return caminhoFonte() + u'/' + relativo;
}

inline QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline QString certFixture(const char* nome)
{
    return compartilhado(QStringLiteral("fixtures/certs/") + QLatin1StringView(nome));
}

// The authority is made once per test program (RSA key generation takes a moment).
inline PkiTeste& pki()
{
    static PkiTeste p;
    return p;
}

// A certificate of the test authority carrying the ICP-Brasil CNPJ 11222333000181.
inline const PkiTeste::Cliente& clienteEmpresa()
{
    static const PkiTeste::Cliente c = pki().emitirCliente(QStringLiteral("empresa"), QStringLiteral("EMPRESA TESTE LTDA"), "1234", "11222333000181");
    return c;
}

inline std::unique_ptr<TDFeSSL> sslOpenSSL(const QByteArray& pfx = {}, const QByteArray& senha = {})
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->setSSLCryptLib(cryOpenSSL);
    ssl->setSSLXmlSignLib(xsLibXml2);
    ssl->setSSLHttpLib(httpOpenSSL);
    if (!pfx.isEmpty()) ssl->setDadosPFX(pfx);
    ssl->setSenha(senha);
    return ssl;
}

// Runs 'codigo' and gives the message of the fiscal exception it raised (empty when none).
template <typename F>
QString mensagemDe(F&& codigo)
{
    try {
        codigo();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

} // namespace quorel::teste
