// Building a document in memory and writing its XML: an NFC-e of 10 items (target under 0.3 ms),
// an NF-e of 100 items and one of 500 items (target under 5 ms).
//   BM_NFe_EscritaEAssinatura  the NF-e written from its model and signed with a 2048-bit RSA test
//                              certificate, the signer reading the text for its canonical form
//                              (as for any text handed to it)
//   BM_NFe_EscritaEAssinaturaDoGerador  the same, the canonical form taken from what the writer
//                              recorded of it (target: 500 items under 2 ms and 2x the floor)
//   BM_PisoEscritaEAssinatura  floor: the SHA-1 of the written document's bytes and one RSA-2048
//                              signature with the same key, straight through OpenSSL
#include "testsupport/fontes.h"
#include "bench_base.h"
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/nfe/document/nfew.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <openssl/evp.h>
#include <openssl/sha.h>

using namespace quorel;

namespace {

// Times building sample invoices in memory and turning them into XML, with and without a
// signature. montar fills a TNFe that depends only on the model number and the item count, so
// equal arguments always give the same input. TNFeW writes that model into its Gerador, and
// TDFeSSL then signs either the Gerador or the text it holds. Whatever stands before a timed loop
// (the certificate, the key and, outside construirEEscrever, the model) is left out of the
// measured time. Amounts are given in centavos and scaled here to Currency's raw unit, a
// ten-thousandth.
Currency dinheiro(qint64 centavos) { return Currency::fromRaw(centavos * 100); }

TNFe montar(int modelo, int itens)
{
    TNFe n;
    n.infNFe.setVersao(4.0);
    TIde& ide = n.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA AO CONSUMIDOR");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 1001;
    ide.dEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 30, 0));
    ide.tpNF = TpcnTipoNFe::tnSaida;
    ide.cMunFG = 3550308;
    // The print layout follows the model: 65 takes the NFC-e layout, any other value the portrait
    // one.
    ide.tpImp = modelo == 65 ? TpcnTipoImpressao::tiNFCe : TpcnTipoImpressao::tiRetrato;
    ide.indFinal = TpcnConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TpcnPresencaComprador::pcPresencial;
    ide.verProc = QStringLiteral("Quorel 1.0");
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("MERCEARIA SAO JOAO LTDA");
    // The values go in by position, so they must keep the field order of the address type; the
    // empty braces leave the third field unset.
    n.Emit.EnderEmit = {QStringLiteral("RUA DAS FLORES"), QStringLiteral("100"), {}, QStringLiteral("CENTRO"), 3550308, QStringLiteral("SAO PAULO"), QStringLiteral("SP"), 1001000, 1058, QStringLiteral("BRASIL"), QStringLiteral("1133334444")};
    n.Emit.IE = QStringLiteral("110042490114");
    // Only model 55 gets a recipient; the model 65 document leaves Dest as constructed, which
    // makes it smaller by more than its item count.
    if (modelo == 55) {
        n.Dest.CNPJCPF = QStringLiteral("12345678909");
        n.Dest.xNome = QStringLiteral("JOSE DA SILVA");
        n.Dest.EnderDest = {QStringLiteral("AVENIDA BRASIL"), QStringLiteral("2000"), {}, QStringLiteral("JARDIM"), 3304557, QStringLiteral("RIO DE JANEIRO"), QStringLiteral("RJ"), 20040002, 1058, QStringLiteral("BRASIL"), {}};
        n.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
    }
    Currency total;
    for (int i = 1; i <= itens; ++i) {
        // d, p and icms are references into the collection, so the assignments below land in n
        // directly, with no copying back.
        TDetCollectionItem& d = n.Det.New();
        TProd& p = d.Prod;
        p.nItem = i;
        p.cProd = QStringLiteral("PRD%1").arg(i, 6, 10, QLatin1Char('0'));
        p.cEAN = p.cEANTrib = QStringLiteral("7891000315507");
        p.xProd = QStringLiteral("REFRIGERANTE COLA LATA 350ML ITEM %1").arg(i);
        p.NCM = QStringLiteral("22021000");
        p.CEST = QStringLiteral("0300700");
        p.CFOP = QStringLiteral("5405");
        p.uCom = p.uTrib = QStringLiteral("UN");
        p.qCom = p.qTrib = Currency::fromInt(2);
        p.vUnCom = p.vUnTrib = 4.5 + i;
        // Keeps the line total equal to quantity times unit price: for i = 1 the price is 4.5 + 1
        // = 5.50, twice that is 11.00, and 900 + 200 gives 1100 centavos. A change to qCom or
        // vUnCom needs the same change here.
        p.vProd = dinheiro(900 + 200 * i);
        total = total + p.vProd;
        TICMS& icms = d.Imposto.ICMS;
        // Odd items get CST 00 and even ones CST 60, so a document of more than one item mixes
        // both ICMS groups.
        icms.CST = i % 2 ? TpcnCSTIcms::cst00 : TpcnCSTIcms::cst60;
        icms.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
        icms.vBC = p.vProd;
        icms.pICMS = Currency::fromInt(18);
        // The integer division loses nothing, since the expression equals 162 + 36 * i: for i = 1,
        // 1100 * 18 / 100 = 198 centavos, or 1.98.
        icms.vICMS = dinheiro((900 + 200 * i) * 18 / 100);
        d.Imposto.PIS.CST = TpcnCstPis::pis01;
        d.Imposto.PIS.vBC = p.vProd;
        // Raw units again: 16500 is 1.65 and, for COFINS below, 76000 is 7.60.
        d.Imposto.PIS.pPIS = Currency::fromRaw(16500);
        d.Imposto.COFINS.CST = TpcnCstCofins::cof01;
        d.Imposto.COFINS.vBC = p.vProd;
        d.Imposto.COFINS.pCOFINS = Currency::fromRaw(76000);
        d.Imposto.vTotTrib = dinheiro(150);
    }
    // No discount, freight or other charge is set, so the document total is the plain sum of the
    // items, and the single payment below covers it in full. For 10 items that is 9000 + 200 * 55
    // = 20000 centavos, or 200.00.
    n.Total.ICMSTot.vProd = total;
    n.Total.ICMSTot.vNF = total;
    n.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    TpagCollectionItem& pag = n.pag.New();
    pag.tPag = TpcnFormaPagamento::fpDinheiro;
    pag.vPag = total;
    n.infRespTec = {QStringLiteral("11222333000181"), QStringLiteral("SUPORTE"), QStringLiteral("suporte@quorel.com.br"), QStringLiteral("1133334444"), 0, {}};
    return n;
}

// Builds the model inside the timed loop, so each pass pays for montar, the writer and the
// destruction of both.
void construirEEscrever(benchmark::State& state, int modelo)
{
    const int itens = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TNFe n = montar(modelo, itens);
        TNFeW w(n);
        const bool ok = w.GerarXml();
        // A false result marks the run as failed, so that the time of a rejected document is not
        // taken for a valid figure.
        if (!ok) state.SkipWithError("o documento de teste gerou alertas");
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.data());
    }
    // Counts invoice items, not documents, so the reported rate can be compared between sizes.
    state.SetItemsProcessed(state.iterations() * itens);
}

void BM_NFCe(benchmark::State& state) { construirEEscrever(state, 65); }
void BM_NFe(benchmark::State& state) { construirEEscrever(state, 55); }

// Writing alone, the model built once.
void BM_NFe_SomenteEscrita(benchmark::State& state)
{
    // Since the model stays outside the loop, the gap between this and BM_NFe at the same size is
    // roughly the cost of montar.
    TNFe n = montar(55, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TNFeW w(n);
        benchmark::DoNotOptimize(w.GerarXml());
    }
}

// Both signing benchmarks share this body and differ only in which Assinar overload they call, so
// the gap between them comes from how the signer gets its input.
void escreverEAssinar(benchmark::State& state, bool doGerador)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsLibXml2);
    QFile pfx(caminhoFonte()
              + QStringLiteral("/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"));
    pfx.open(QIODevice::ReadOnly);
    // The PFX bytes and the password must both be set before CarregarCertificado, which runs once
    // here so that loading the key is not timed.
    ssl.setDadosPFX(pfx.readAll());
    ssl.setSenha("minhasenha");
    ssl.CarregarCertificado();
    TNFe n = montar(55, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TNFeW w(n);
        w.GerarXml();
        // Writing is timed along with signing in both cases. The two names are the same in each
        // branch: the document element and the element the signature refers to.
        QString assinado = doGerador ? ssl.Assinar(w.Gerador, QStringLiteral("NFe"), QStringLiteral("infNFe"))
                                     : ssl.Assinar(w.Gerador.ArquivoFormatoXML, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        benchmark::DoNotOptimize(assinado);
    }
}

void BM_NFe_EscritaEAssinatura(benchmark::State& state) { escreverEAssinar(state, false); }
void BM_NFe_EscritaEAssinaturaDoGerador(benchmark::State& state) { escreverEAssinar(state, true); }

// Writes the document once before the loop, so only hashing and signing are timed; subtracting
// this from the signing benchmarks leaves the cost of writing and XML handling.
void BM_PisoEscritaEAssinatura(benchmark::State& state)
{
    TNFe n = montar(55, static_cast<int>(state.range(0)));
    TNFeW w(n);
    w.GerarXml();
    const QByteArray xml = w.Gerador.ArquivoFormatoXML.toUtf8();
    const bench::ChaveDeTeste teste;
    // Without a key there is nothing to sign with, so the run is reported as failed before the
    // loop starts.
    if (!teste.chave()) {
        state.SkipWithError("certificado de teste ilegível");
        return;
    }
    // An RSA signature is as long as its key, 256 bytes for 2048 bits, so 512 bytes leave room for
    // keys of up to 4096 bits.
    unsigned char assinatura[512];
    for (auto _ : state) {
        unsigned char resumo[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(xml.constData()), static_cast<size_t>(xml.size()), resumo);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // EVP_DigestSign reads the buffer's capacity from this variable and writes the signature's
        // length back, so it has to be reset on each pass.
        size_t tamanho = sizeof assinatura;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, teste.chave());
        // Signs the 20-byte digest rather than the document, much as an XML signature signs a
        // small block that holds the digest. This call hashes its input again, at a cost that does
        // not grow with the document.
        EVP_DigestSign(ctx, assinatura, &tamanho, resumo, sizeof resumo);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(assinatura);
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
}

} // namespace

BENCHMARK(BM_NFCe)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NFe)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NFe_SomenteEscrita)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
// The same four sizes are used for both signing benchmarks and for the floor, so their figures can
// be compared size by size.
BENCHMARK(BM_NFe_EscritaEAssinatura)->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NFe_EscritaEAssinaturaDoGerador)->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PisoEscritaEAssinatura)->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
