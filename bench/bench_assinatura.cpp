// Signing fiscal documents: an NFC-e of 10 items and an NF-e of 500 items, with a 2048-bit RSA
// test certificate loaded once. Targets: under 0.7 ms and under 5 ms per document.
#include "fiscal/core/dfessl.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>

using namespace quorel;

namespace {

QByteArray ler(const QString& relativo)
{
    QFile f(qEnvironmentVariable("QUOREL_SHARED", QStringLiteral(QUOREL_SOURCE_DIR "/../shared")) + u'/' + relativo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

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

} // namespace

BENCHMARK(assinar)->Name("assinar_nfce_10_itens")->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(assinar)->Name("assinar_nfe_500_itens")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
