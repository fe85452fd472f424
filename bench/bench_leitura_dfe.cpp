// Reading a CT-e holding every group (about 17 KB, 600 members) and a signed CF-e of three items
// into their models through the table-driven readers. The floor beside each: one pass of Qt's
// stream reader over the same text, the least any reader of it pays.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_leitura.h"
#include "fiscal/transport/cte/leitura.h"
#include "testsupport/fontes.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QXmlStreamReader>

using namespace quorel;

namespace {

QString ler(QStringView relativo)
{
    QFile f(caminhoFonte(relativo));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

const QString& cte()
{
    static const QString t = ler(u"/fiscal/transport/cte/tests/leitura/todos-os-grupos.xml");
    return t;
}

const QString& cfe()
{
    static const QString t = ler(u"/fiscal/sat/tests/leitura/cfe-todos-os-grupos.xml");
    return t;
}

// One document read again and again by its family's reader.
template <typename Modelo, typename Leitor, const QString& (*Texto)()>
void lerDocumento(benchmark::State& estado)
{
    Modelo m;
    for (auto _ : estado) {
        Leitor r(m);
        r.Leitor.Arquivo = Texto();
        benchmark::DoNotOptimize(r.LerXml());
    }
}

void BM_LerCTe(benchmark::State& estado) { lerDocumento<cte::TCTe, cte::TCTeR, cte>(estado); }
BENCHMARK(BM_LerCTe);

void BM_LerCFe(benchmark::State& estado) { lerDocumento<cfe::TCFe, cfe::TCFeR, cfe>(estado); }
BENCHMARK(BM_LerCFe);

void piso(benchmark::State& estado, const QString& texto)
{
    for (auto _ : estado) {
        QXmlStreamReader x(texto);
        int elementos = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement) ++elementos;
        benchmark::DoNotOptimize(elementos);
    }
}
void BM_PisoCTe(benchmark::State& estado) { piso(estado, cte()); }
void BM_PisoCFe(benchmark::State& estado) { piso(estado, cfe()); }
BENCHMARK(BM_PisoCTe);
BENCHMARK(BM_PisoCFe);

} // namespace
BENCHMARK_MAIN();
