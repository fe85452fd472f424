// Signing fiscal documents: an NFC-e of 10 items and an NF-e of 500 items, with a 2048-bit RSA
// test certificate loaded once, and the NF-e at 10 to 10,000 items (the cost should grow
// linearly). Target: an NF-e of 500 items signed under 2 ms.
// Steady state (one process signs document after document):
//   assinar_*             the program's path: documents it writes are canonicalised straight from
//                         their text, with no tree
//   BM_AssinarEmFluxo     the same documents as any other text goes: one walk of a reader that
//                         keeps no tree
//   BM_AssinarPelaArvore  the same through the tree (parse, canonical form over the tree,
//                         splice), what other text took before and what the walk leaves to it
//   BM_PisoAssinatura     floor: the SHA-1 of the document's bytes and one RSA-2048 signature with
//                         the same key, straight through OpenSSL (no parsing, no canonical form)
// The page faults of one first signature: "bench_assinatura --documento 10000 nfe.xml", then
// "perf stat -e page-faults bench_assinatura --primeiro arvore nfe.xml" (or texto, fluxo, piso).
// The first document of a process (each iteration a process of its own; see primeiroDocumento):
//   BM_Primeiro{PeloTexto,EmFluxo,PelaArvore}  the three paths above
//   BM_PisoPrimeiro       floor: the document copied once into new memory (the output any signing
//                         writes) and the same SHA-1 and RSA signature
#include "fiscal/core/signing/assinador_libxml2.h"
#include "fiscal/core/signing/dfessl.h"

#include "base/memoria.h"
#include "bench_base.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <string_view>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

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

void BM_AssinarEmFluxo(benchmark::State& state)
{
    TDFeSSL& ssl = facade();
    TDFeSSLXmlSignLibXml2 assinador(ssl);
    const QByteArray xml = documento(static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state) {
        std::optional<QByteArray> assinado = assinador.AssinarEmFluxo(xml, QStringLiteral("NFe"), {}, {});
        if (!assinado) {
            state.SkipWithError("o documento ficou para a árvore");
            return;
        }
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

// The first document a process signs pays for memory the steady state reuses: pages touched for
// the first time, which on a virtual machine cost many times the work done in them. Each
// iteration is a process of its own, this same program started with "--primeiro <caminho>
// <arquivo>", which sets its heap up as the program does, reads the document from a file, loads
// the certificate, signs once and prints how long the signing took (nanoseconds) and its size.
int primeiroDocumento(const char* caminho, const char* arquivo)
{
    prepararMemoria();
    QFile f(QString::fromLocal8Bit(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return 2;
    const QByteArray xml = f.readAll();
    TDFeSSL& ssl = facade();
    TDFeSSLXmlSignLibXml2 assinador(ssl);
    const std::string_view qual(caminho);
    const QString texto = qual == "texto" ? QString::fromUtf8(xml) : QString();
    const bench::ChaveDeTeste teste;
    const auto t0 = std::chrono::steady_clock::now();
    qsizetype tamanho = 0;
    if (qual == "texto") {
        tamanho = ssl.Assinar(texto, QStringLiteral("NFe"), QStringLiteral("infNFe")).size();
    } else if (qual == "fluxo") {
        tamanho = assinador.AssinarEmFluxo(xml, QStringLiteral("NFe"), {}, {}).value_or(QByteArray()).size();
    } else if (qual == "arvore") {
        tamanho = assinador.AssinarArvore(xml, false, QStringLiteral("NFe"), QStringLiteral("infNFe"), {}, {}).size();
    } else if (qual == "piso" && teste.chave()) {
        QByteArray saida(xml.size() + 2048, Qt::Uninitialized);
        std::memcpy(saida.data(), xml.constData(), static_cast<size_t>(xml.size()));
        unsigned char resumo[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(saida.constData()), static_cast<size_t>(xml.size()), resumo);
        unsigned char assinatura[512];
        size_t n = sizeof assinatura;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, teste.chave());
        EVP_DigestSign(ctx, assinatura, &n, resumo, sizeof resumo);
        EVP_MD_CTX_free(ctx);
        tamanho = saida.size() + static_cast<qsizetype>(n);
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%lld %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count()),
                static_cast<long long>(tamanho));
    return tamanho > xml.size() ? 0 : 1;
}

// Runs this program in "--primeiro" mode; the seconds its signing took.
double executarPrimeiro(const char* caminho, const QString& arquivo)
{
    QByteArray programa = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    QByteArray modo = "--primeiro";
    QByteArray qual = caminho;
    QByteArray nome = arquivo.toLocal8Bit();
    char* argv[] = {programa.data(), modo.data(), qual.data(), nome.data(), nullptr};
    int tubo[2];
    if (pipe(tubo) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, argv[0], &acoes, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(tubo[1]);
    if (r != 0) {
        close(tubo[0]);
        throw std::runtime_error("posix_spawn");
    }
    char linha[64] = {};
    size_t lidos = 0;
    for (ssize_t n; lidos < sizeof linha - 1 && (n = read(tubo[0], linha + lidos, sizeof linha - 1 - lidos)) > 0;)
        lidos += static_cast<size_t>(n);
    close(tubo[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) throw std::runtime_error("the child failed");
    return std::strtod(linha, nullptr) / 1e9;
}

void primeiro(benchmark::State& state, const char* caminho)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nfe.xml"));
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(documento(static_cast<int>(state.range(0))).toUtf8());
    }
    for (auto _ : state) {
        try {
            state.SetIterationTime(executarPrimeiro(caminho, arquivo));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

void BM_PrimeiroPeloTexto(benchmark::State& state) { primeiro(state, "texto"); }
void BM_PrimeiroEmFluxo(benchmark::State& state) { primeiro(state, "fluxo"); }
void BM_PrimeiroPelaArvore(benchmark::State& state) { primeiro(state, "arvore"); }
void BM_PisoPrimeiro(benchmark::State& state) { primeiro(state, "piso"); }

} // namespace

BENCHMARK(assinar)->Name("assinar_nfce_10_itens")->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(assinar)->Name("assinar_nfe_500_itens")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(assinar)->Name("assinar_nfe_itens")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssinarEmFluxo)->Arg(10)->Arg(500)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssinarPelaArvore)->Arg(10)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PisoAssinatura)->Arg(10)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrimeiroPeloTexto)->Arg(10)->Arg(500)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrimeiroEmFluxo)->Arg(10)->Arg(500)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrimeiroPelaArvore)->Arg(10)->Arg(500)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PisoPrimeiro)->Arg(10)->Arg(500)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--primeiro") == 0) return primeiroDocumento(argv[2], argv[3]);
    // The document of that many items written to a file, for "--primeiro" under perf stat or time -v.
    if (argc == 4 && std::strcmp(argv[1], "--documento") == 0) {
        QFile f(QString::fromLocal8Bit(argv[3]));
        return f.open(QIODevice::WriteOnly) && f.write(documento(std::atoi(argv[2])).toUtf8()) > 0 ? 0 : 1;
    }
    prepararMemoria(); // the program's heap, as it is set up at its start
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
