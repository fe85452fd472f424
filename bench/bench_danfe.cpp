// The A4 DANFE of a note of three pages (90 items) laid out and written to PDF, and the
// NFC-e receipt's tag text. LerXmlDaNota: the note's XML read back into the model the DANFE
// prints from, at 100 and 1,000 items (the cost should follow the items): /0 as this program writes it, /1 a
// supplier's authorised note, beside
// BM_PisoLerXml, the same bytes parsed by libxml2 alone.
#include "devices/printer/posprinter.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/nfe/impressao/danfe_escpos.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "report/pintor.h"

#include "bench_base.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

using namespace quorel;

namespace {

// Turns a literal into a Currency. The parse result is dereferenced unchecked, so t must be a
// number that Currency::parse accepts.
Currency c(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// Builds the sample note in memory from fixed values, so every run measures the same data; only
// the model (55 or 65) and the number of items vary.
TNFe nota(int modelo, int itens)
{
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.Ide.cUF = 35;
    n.Ide.modelo = modelo;
    n.Ide.serie = 1;
    n.Ide.nNF = 1234;
    n.Ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    n.Ide.dEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 30));
    n.Ide.tpNF = TpcnTipoNFe::tnSaida;
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("MERCEARIA SÃO JOÃO LTDA");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    n.Emit.EnderEmit.nro = QStringLiteral("100");
    n.Emit.EnderEmit.xMun = QStringLiteral("SÃO PAULO");
    n.Emit.EnderEmit.UF = QStringLiteral("SP");
    n.Emit.IE = QStringLiteral("110042490114");
    n.Dest.CNPJCPF = QStringLiteral("04252011000110");
    n.Dest.xNome = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
    // The key is built from the date and CNPJ set above, so this line must stay below them. The
    // number and series are typed again here and must agree with Ide.nNF and Ide.serie.
    n.infNFe.ID = QStringLiteral("NFe") + GerarChaveAcesso(35, n.Ide.dEmi, n.Emit.CNPJCPF, 1, 1234, 1, 12345678, modelo);
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("135260000123456");
    n.procNFe.dhRecbto = n.Ide.dEmi;
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& d = n.Det.New();
        d.Prod.nItem = i;
        // Zero-padded to five digits: item 7 becomes P00007.
        d.Prod.cProd = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        d.Prod.xProd = QStringLiteral("PRODUTO DE TESTE NÚMERO %1 EMBALAGEM COM 12 UNIDADES").arg(i);
        d.Prod.NCM = QStringLiteral("21069090");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = c("3");
        d.Prod.vUnCom = 4.5;
        // Typed, not computed: 3 x 4.50 = 13.50. Change it together with qCom and vUnCom.
        d.Prod.vProd = c("13.50");
        // The total is summed from the items, so it fits any count: 90 items give 1215.00.
        n.Total.ICMSTot.vProd += d.Prod.vProd;
    }
    n.Total.ICMSTot.vNF = n.Total.ICMSTot.vProd;
    // mid(3) drops the "NFe" prefix of the ID, leaving the bare key.
    n.infNFeSupl.qrCode = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=") + n.infNFe.ID.mid(3)
        + QStringLiteral("|2|1|1|0C2B6A0E3F1D5C7B9A8E6F4D2C0B1A3E5F7D9C8B");
    n.infNFeSupl.urlChave = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta");
    return n;
}

// Times layout and PDF writing together. The paginas counter shows whether the 90 items still fill
// the intended three pages.
void DanfeTresPaginasEmPdf(benchmark::State& state)
{
    const TNFe n = nota(55, 90);
    TVORaNFeDANFeRL danfe;
    int paginas = 0;
    for (auto _ : state) {
        const relatorio::Documento d = danfe.GerarDANFE(n);
        paginas = int(d.paginas.size());
        // A new buffer each time, so every PDF is written from empty.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        relatorio::salvarPdf(d, pdf);
        benchmark::DoNotOptimize(pdf.data().size());
    }
    state.counters["paginas"] = paginas;
}
BENCHMARK(DanfeTresPaginasEmPdf)->Unit(benchmark::kMillisecond);

// The same note without the PDF step; the gap between this time and DanfeTresPaginasEmPdf is the
// cost of writing the file.
void DanfeTresPaginasSoLayout(benchmark::State& state)
{
    const TNFe n = nota(55, 90);
    TVORaNFeDANFeRL danfe;
    for (auto _ : state)
        benchmark::DoNotOptimize(danfe.GerarDANFE(n).paginas.size());
}
BENCHMARK(DanfeTresPaginasSoLayout)->Unit(benchmark::kMillisecond);

void CupomNFCeTextoDaBobina(benchmark::State& state)
{
    const TNFe n = nota(65, 30);
    TVORaPosPrinter pos;
    pos.setModelo(TVORaPosPrinterModelo::ppEscPosEpson);
    TVORaNFeDANFeESCPOS danfe;
    // danfe is given a pointer to pos, which is declared first and so outlives it.
    danfe.setPosPrinter(&pos);
    for (auto _ : state) {
        danfe.MontarDANFE(n, false);
        benchmark::DoNotOptimize(pos.Buffer().Count());
        // Emptied each time, so one receipt's text does not pile up on the last.
        pos.Buffer().Clear();
    }
}
BENCHMARK(CupomNFCeTextoDaBobina)->Unit(benchmark::kMicrosecond);

// GerarXml must run before ArquivoFormatoXML is read, since it produces that text.
QByteArray xmlDaNota(int itens)
{
    TNFe n = nota(55, itens);
    TNFeW w(n);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML.toUtf8();
}

// A supplier's authorised NF-e (with its protocol), its one item repeated up to `itens`.
QByteArray xmlDeOutroSistema(int itens)
{
    const QString s = QString::fromUtf8(bench::lerCompartilhado(
        QStringLiteral("fixtures/xml/nfe/35180834128745000152550010000474281920007498-nfe.xml")));
    // The space after "<det" keeps longer names such as detPag from matching.
    const qsizetype a = s.indexOf(QLatin1StringView("<det "));
    const qsizetype b = s.indexOf(QLatin1StringView("</det>"), a) + 6;
    // Taken from the last closing tag, so if the fixture had several items they would all be
    // replaced by the copies of the first.
    const qsizetype fim = s.lastIndexOf(QLatin1StringView("</det>")) + 6;
    const QString modelo = s.mid(a, b - a);
    // Finds the quote that closes the nItem value: 7 skips nItem= and the opening quote. In <det
    // nItem="1"><prod> nItem= starts at 5, the search at 12, and n is 13, so each copy gets its
    // new number followed by the rest of the item.
    const qsizetype n = modelo.indexOf(u'"', modelo.indexOf(QLatin1StringView("nItem=")) + 7);
    QString dets;
    for (int i = 1; i <= itens; ++i)
        dets += QStringLiteral("<det nItem=\"%1").arg(i) + modelo.mid(n);
    return (s.left(a) + dets + s.mid(fim)).toUtf8();
}

// Both readers take their bytes from here, which keeps their times comparable.
QByteArray xmlDoCaso(int caso, int itens) { return caso == 0 ? xmlDaNota(itens) : xmlDeOutroSistema(itens); }

// The XML is built before the loop. Each pass decodes it from UTF-8 and fills a new note, so the
// decoding is part of the time and items never accumulate.
void LerXmlDaNota(benchmark::State& state)
{
    const QByteArray xml = xmlDoCaso(int(state.range(1)), int(state.range(0)));
    for (auto _ : state) {
        TNFe n;
        TNFeR r(n);
        r.Leitor.Arquivo = QString::fromUtf8(xml);
        r.LerXml();
        benchmark::DoNotOptimize(n.Det.Count());
    }
    state.counters["bytes"] = double(xml.size());
}
// Four runs: 100 and 1,000 items, each with both sources.
BENCHMARK(LerXmlDaNota)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_PisoLerXml(benchmark::State& state)
{
    const QByteArray xml = xmlDoCaso(int(state.range(1)), int(state.range(0)));
    for (auto _ : state) {
        // XML_PARSE_NONET forbids network access while parsing. The tree belongs to the caller, so
        // each pass frees it, and that is timed too.
        xmlDocPtr d = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        benchmark::DoNotOptimize(d);
        xmlFreeDoc(d);
    }
}
BENCHMARK(BM_PisoLerXml)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is built, which is when Qt picks its platform. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the benchmarks run because laying out and painting text needs Qt's font system.
    // It also takes Qt's own options out of argv before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
