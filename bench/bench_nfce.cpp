// An NFC-e of ten items: generation + signing (with its QR code and consult address), and schema
// validation of the signed document measured on its own. Target: generation and signing under 1 ms.
//   BM_PisoAssinaturaNFCe           floor beside the first: one RSA-2048 signature (SHA-1) with the
//                                   same key over a SignedInfo's worth of bytes, straight through
//                                   the crypto library (target for the first: under 0.35 ms)
//   BM_NFCeValidar10Itens           the schema check of the signed document (as F4 runs it)
//   BM_CertificadoRecarregado       the set-up before a sale hands the same certificate again: it
//                                   is unloaded, then loaded for the signature
//   BM_NFCeF4Fiscal10Itens          what F4 asks of this engine for one sale: the certificate handed
//                                   again, the CNPJ checked against it, generate, sign, validate
#include "fiscal/nfe/notasfiscais.h"

// The schema-valid test document and its item builder, shared with the engine's tests.
#include "../fiscal/nfe/tests/documentos.cpp"

#include "bench_base.h"

#include "base/fusohorario.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <openssl/evp.h>

using namespace quorel;

namespace {

QString compartilhadoBench(const QString& relativo) { return bench::compartilhado(relativo); }

class DonoBench : public TDonoNotasFiscais {
public:
    DonoBench()
    {
        QFile f(compartilhadoBench(QStringLiteral("fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx")));
        if (f.open(QIODevice::ReadOnly))
            m_ssl.setDadosPFX(f.readAll());
        m_ssl.setSSLCryptLib(cryOpenSSL);
        m_ssl.setSSLXmlSignLib(xsLibXml2);
        m_ssl.setSenha("minhasenha");
    }
    TDFeSSL& SSL() override { return m_ssl; }
    int ModeloDF() const override { return 65; }
    TpcnVersaoDF VersaoDF() const override { return TpcnVersaoDF::ve400; }
    TpcnTipoAmbiente Ambiente() const override { return TpcnTipoAmbiente::taHomologacao; }
    TpcnTipoEmissao FormaEmissao() const override { return TpcnTipoEmissao::teNormal; }
    void ConfigurarEscritor(TNFeW&) const override { }
    TpcnVersaoQrCode VersaoQRCode() const override { return TpcnVersaoQrCode::veqr200; }
    TTokenCSC TokenCSC() const override { return {QStringLiteral("1"), QStringLiteral("A1B2C3D4E5F60718293A4B5C")}; }
    QString URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
    }
    QString URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    }
    QString ArquivoSchemaNFe(double, int, int) override
    {
        return compartilhadoBench(QStringLiteral("fixtures/schemas/nfe/nfe_v4.00.xsd"));
    }
    QString PastaNFe(const TNFe&) override { return QStringLiteral("/tmp"); }
    bool SalvarAoAssinar() const override { return false; }
    bool ExibirErroSchema() const override { return true; }
    int UFCodigo() const override { return 35; }
    QDateTime DataHoraAtual() override { return QDateTime::currentDateTime(); }

private:
    TDFeSSL m_ssl;
};

TNFe nfceDezItens()
{
    TNFe n = teste::documentoBase(65);
    n.Emit.CNPJCPF = QStringLiteral("06157250000116");
    for (int i = 2; i <= 10; ++i)
        teste::novoItem(n, i);
    // Totals of ten equal items.
    TICMSTot& t = n.Total.ICMSTot;
    t.vBC = t.vBC * 10;
    t.vICMS = t.vICMS * 10;
    t.vProd = t.vProd * 10;
    t.vPIS = t.vPIS * 10;
    t.vCOFINS = t.vCOFINS * 10;
    t.vNF = t.vNF * 10;
    n.pag[0].vPag = t.vNF;
    n.pag.vTroco = Currency();
    return n;
}

void BM_NFCeGerarEAssinar10Itens(benchmark::State& state)
{
    DonoBench dono;
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    const TNFe modelo = nfceDezItens();
    // The certificate is read before the loop, as the floor reads its key: its loading (some
    // milliseconds, once per run) is measured by BM_CertificadoRecarregado and BM_NFCeF4Fiscal10Itens.
    nota.NFe() = modelo;
    nota.Assinar();
    for (auto _ : state) {
        nota.NFe() = modelo;
        nota.Assinar();
        benchmark::DoNotOptimize(nota.XMLAssinado().size());
    }
}
BENCHMARK(BM_NFCeGerarEAssinar10Itens)->Unit(benchmark::kMicrosecond);

void BM_PisoAssinaturaNFCe(benchmark::State& state)
{
    const bench::ChaveDeTeste teste;
    EVP_PKEY* const chave = teste.chave();
    if (!chave) {
        state.SkipWithError("certificado de teste ilegível");
        return;
    }
    // A canonical SignedInfo is about 600 bytes.
    const QByteArray signedInfo(600, 'x');
    unsigned char assinatura[512];
    for (auto _ : state) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t n = sizeof assinatura;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave);
        EVP_DigestSign(ctx, assinatura, &n, reinterpret_cast<const unsigned char*>(signedInfo.constData()),
                       static_cast<size_t>(signedInfo.size()));
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(assinatura);
    }
}
BENCHMARK(BM_PisoAssinaturaNFCe)->Unit(benchmark::kMicrosecond);

void BM_NFCeValidar10Itens(benchmark::State& state)
{
    DonoBench dono;
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    nota.NFe() = nfceDezItens();
    nota.Assinar();
    for (auto _ : state)
        nota.Validar();
}
BENCHMARK(BM_NFCeValidar10Itens)->Unit(benchmark::kMicrosecond);

void BM_CertificadoRecarregado(benchmark::State& state)
{
    DonoBench dono;
    TDFeSSL& ssl = dono.SSL();
    for (auto _ : state) {
        ssl.DescarregarCertificado();
        ssl.ValidarCNPJCertificado(QStringLiteral("06157250000116"));
    }
}
BENCHMARK(BM_CertificadoRecarregado)->Unit(benchmark::kMicrosecond);

void BM_NFCeF4Fiscal10Itens(benchmark::State& state)
{
    DonoBench dono;
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    const TNFe modelo = nfceDezItens();
    for (auto _ : state) {
        dono.SSL().DescarregarCertificado();
        nota.NFe() = modelo;
        nota.Assinar();
        nota.Validar();
    }
}
BENCHMARK(BM_NFCeF4Fiscal10Itens)->Unit(benchmark::kMicrosecond);

// The time zone fixed before the benchmarks run, as the program's start fixes it: without TZ the C
// library stats the zone file at every local offset asked for (twice per NFC-e, for its issue time
// and its QR code), a cost the program does not have.
[[maybe_unused]] const bool fusoFixado = (fixarFusoHorario(), true);

} // namespace

BENCHMARK_MAIN();
