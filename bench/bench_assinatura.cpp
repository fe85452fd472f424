// Signing fiscal documents: an NFC-e of 10 items and an NF-e of 500 items, with a 2048-bit RSA
// test certificate loaded once, and the NF-e at 10, 100, 1,000 and 10,000 items (the cost should
// grow linearly). Target: an NF-e of 500 items signed under 2 ms.
//   assinar_*           the program's path: documents it writes are canonicalised straight from
//                       their text, with no tree
//   BM_AssinarPelaArvore the same documents through the tree path (parse, canonical form over the
//                       tree, splice), which any other text takes: the before of the same run
//   BM_PisoAssinatura   floor: the SHA-1 of the document's bytes and one RSA-2048 signature with
//                       the same key, straight through OpenSSL (no parsing, no canonical form)
#include "fiscal/core/signing/assinador_libxml2.h"
#include "fiscal/core/signing/dfessl.h"

#include "bench_base.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/sha.h>

using namespace quorel;

namespace {

QByteArray ler(const QString& relativo) { return bench::lerCompartilhado(relativo); }

// A real NF-e without its signature, with its items repeated up to 'itens'.
QString documento(int itens)
{
    const QString s = QString::fromUtf8(ler(QStringLiteral("fixtures/xml/nfe/35180834128745000152550010000474281920007498-nfe.xml")));
    QString nfe = s.mid(s.indexOf(QLatin1StringView("<NFe")));
    nfe.truncate(nfe.indexOf(QLatin1StringView("</NFe>")) + 6);
    nfe.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>"), QRegularExpression::DotMatchesEverythingOption));
    nfe.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    const qsizetype a = nfe.indexOf(QLatin1StringView("<det "));
    const qsizetype b = nfe.indexOf(QLatin1StringView("</det>"), a) + 6;
    const QString modelo = nfe.mid(a, b - a);
    const qsizetype fim = nfe.lastIndexOf(QLatin1StringView("</det>")) + 6;
    QString dets;
    for (int i = 1; i <= itens; ++i) {
        QString det = modelo;
        det.replace(QRegularExpression(QStringLiteral("nItem=\"\\d+\"")), QStringLiteral("nItem=\"%1\"").arg(i));
        dets += det;
    }
    nfe.replace(a, fim - a, dets);
    return nfe;
}

TDFeSSL& facade()
{
    static TDFeSSL ssl;
    static bool pronto = false;
    if (!pronto) {
        ssl.setSSLCryptLib(cryOpenSSL);
        ssl.setSSLXmlSignLib(xsLibXml2);
        ssl.setDadosPFX(ler(QStringLiteral("fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx")));
        ssl.setSenha("minhasenha");
        ssl.CarregarCertificado();
        pronto = true;
    }
    return ssl;
}

void assinar(benchmark::State& state)
{
    TDFeSSL& ssl = facade();
    const QString xml = documento(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        benchmark::DoNotOptimize(assinado);
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
}

void BM_AssinarPelaArvore(benchmark::State& state)
{
    TDFeSSL& ssl = facade();
    TDFeSSLXmlSignLibXml2 assinador(ssl);
    const QByteArray xml = documento(static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state) {
        QByteArray assinado = assinador.AssinarArvore(xml, false, QStringLiteral("NFe"), QStringLiteral("infNFe"), {}, {});
        benchmark::DoNotOptimize(assinado);
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
}

void BM_PisoAssinatura(benchmark::State& state)
{
    const QByteArray xml = documento(static_cast<int>(state.range(0))).toUtf8();
    const bench::ChaveDeTeste teste;
    EVP_PKEY* const chave = teste.chave();
    if (!chave) {
        state.SkipWithError("certificado de teste ilegível");
        return;
    }
    unsigned char assinatura[512];
    for (auto _ : state) {
        unsigned char resumo[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(xml.constData()), static_cast<size_t>(xml.size()), resumo);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t n = sizeof assinatura;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave);
        EVP_DigestSign(ctx, assinatura, &n, resumo, sizeof resumo);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(assinatura);
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
}

} // namespace

BENCHMARK(assinar)->Name("assinar_nfce_10_itens")->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(assinar)->Name("assinar_nfe_500_itens")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(assinar)->Name("assinar_nfe_itens")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssinarPelaArvore)->Arg(10)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PisoAssinatura)->Arg(10)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
