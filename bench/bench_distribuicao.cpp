// The answer of the national distribution service read into its documents:
//   Cinquenta:   a full answer of 50 summaries (gzip, Base64), unpacked and read. The floor beside
//                it: one pass of Qt's stream reader over the same answer.
//   Recusa/N:    an answer of N documents (more than the 50 the authority sends), refused whole;
//                the refusal is one pass over the text, so its time grows with N, not with N².
//   CampoEnorme: two documents of 42 KB each that inflate to a text field of 15 MB, refused whole
//                before any field is read.
#include "base/errors.h"
#include "fiscal/nfe/messages/distdfe.h"
#include "testsupport/descompactar.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

using namespace quorel;

namespace {

QString gzipBase64(const QString& xml)
{
    return QString::fromLatin1(teste::comprimir(xml.toUtf8()).toBase64());
}

QString resumo(const QString& nome)
{
    return QStringLiteral("<resNFe versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><chNFe>"
                          "35180834128745000152550010000474281920007498</chNFe><CNPJ>34128745000152</CNPJ><xNome>")
        + nome
        + QStringLiteral("</xNome><IE>123456789012</IE><dhEmi>2018-08-07T09:19:15-03:00</dhEmi><tpNF>1</tpNF>"
                         "<vNF>347.28</vNF><digVal>aWpBMlDjIlWUn2ALNSdwzLi2ntE=</digVal><dhRecbto>2018-08-07T09:20:00-03:00"
                         "</dhRecbto><nProt>135180527657478</nProt><cSitNFe>1</cSitNFe></resNFe>");
}

QString resposta(int documentos, const QString& conteudo)
{
    QString r = QStringLiteral("<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>1</tpAmb>"
                               "<verAplic>1.4.0</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                               "<dhResp>2026-07-15T10:00:00-03:00</dhResp><ultNSU>000000000000050</ultNSU>"
                               "<maxNSU>000000000009999</maxNSU><loteDistDFeInt>");
    for (int i = 1; i <= documentos; ++i)
        r += QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.01.xsd\">").arg(i, 15, 10, QChar(u'0')) + conteudo
            + QStringLiteral("</docZip>");
    return r + QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
}

void Cinquenta(benchmark::State& estado)
{
    const QString texto = resposta(50, gzipBase64(resumo(QStringLiteral("Alimentos &amp; Cia Ltda."))));
    for (auto _ : estado) {
        TRetDistDFeInt r(QStringLiteral("NFe"));
        r.Leitor.Arquivo = texto;
        benchmark::DoNotOptimize(r.LerXml());
        if (r.docZip.Count() != 50) estado.SkipWithError("resposta não lida");
    }
}
BENCHMARK(Cinquenta)->Unit(benchmark::kMillisecond);

void PisoCinquenta(benchmark::State& estado)
{
    const QString texto = resposta(50, gzipBase64(resumo(QStringLiteral("Alimentos &amp; Cia Ltda."))));
    for (auto _ : estado) {
        QXmlStreamReader x(texto);
        int elementos = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement) ++elementos;
        benchmark::DoNotOptimize(elementos);
    }
}
BENCHMARK(PisoCinquenta)->Unit(benchmark::kMillisecond);

void Recusa(benchmark::State& estado)
{
    const QString texto = resposta(int(estado.range(0)), gzipBase64(resumo(QStringLiteral("X"))));
    for (auto _ : estado) {
        TRetDistDFeInt r(QStringLiteral("NFe"));
        r.Leitor.Arquivo = texto;
        try {
            r.LerXml();
            estado.SkipWithError("resposta grande demais foi lida");
        } catch (const Erro&) {
        }
    }
    estado.counters["bytes"] = double(texto.size());
}
BENCHMARK(Recusa)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void CampoEnorme(benchmark::State& estado)
{
    const QString documento = gzipBase64(resumo(QString(15 * 1024 * 1024, u'A')));
    const QString texto = resposta(2, documento);
    for (auto _ : estado) {
        TRetDistDFeInt r(QStringLiteral("NFe"));
        r.Leitor.Arquivo = texto;
        try {
            r.LerXml();
            estado.SkipWithError("campo enorme foi lido");
        } catch (const Erro&) {
        }
    }
    estado.counters["bytes"] = double(texto.size());
}
BENCHMARK(CampoEnorme)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
