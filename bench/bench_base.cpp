// Benchmarks of the base library's hot paths: code-page conversion (receipts, XML) and
// Currency parse/format/rounding.
#include "base/currency.h"
#include "base/textcodec.h"

#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

// Times text conversion and money arithmetic in separate loops. Each benchmark prepares its input
// before the loop and passes every result to DoNotOptimize, so that the compiler cannot drop a
// call whose value nobody reads. The conversion benchmarks share this receipt line, whose accented
// letters encode differently in each code page.
const QString kLinha = QStringLiteral("001 7891234567890 AÇÚCAR CRISTAL UNIÃO 1KG     2 UN x 4,59 =   9,18");

void BM_Codificar(benchmark::State& st, const char* nome)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(codificar(kLinha, nome));
    // QString::size counts UTF-16 units, so the rate has the same base for all three code pages.
    st.SetBytesProcessed(st.iterations() * kLinha.size());
}
BENCHMARK_CAPTURE(BM_Codificar, cp850, "cp850");
BENCHMARK_CAPTURE(BM_Codificar, windows1252, "windows-1252");
BENCHMARK_CAPTURE(BM_Codificar, utf8, "utf-8");

void BM_Decodificar(benchmark::State& st, const char* nome)
{
    // Encoded once, outside the timed loop, under the same name that decodes it.
    const QByteArray b = codificar(kLinha, nome);
    for (auto _ : st)
        benchmark::DoNotOptimize(decodificar(b, nome));
    st.SetBytesProcessed(st.iterations() * b.size());
}
BENCHMARK_CAPTURE(BM_Decodificar, cp850, "cp850");
BENCHMARK_CAPTURE(BM_Decodificar, windows1252, "windows-1252");

void BM_CurrencyParse(benchmark::State& st)
{
    const QString t = QStringLiteral("1.234.567,89");
    for (auto _ : st)
        benchmark::DoNotOptimize(Currency::parse(t));
}
BENCHMARK(BM_CurrencyParse);

void BM_CurrencyToString(benchmark::State& st)
{
    const Currency c = Currency::fromRaw(12345678901);
    for (auto _ : st)
        benchmark::DoNotOptimize(c.toString(2));
}
BENCHMARK(BM_CurrencyToString);

void BM_CurrencyFromDouble(benchmark::State& st)
{
    double v = 1234.5678;
    for (auto _ : st) {
        benchmark::DoNotOptimize(Currency::fromDouble(v));
        // Shifts the input so that neighbouring iterations do not convert the same double.
        v += 0.0001;
    }
}
BENCHMARK(BM_CurrencyFromDouble);

void BM_MultiplicarABNT(benchmark::State& st)
{
    const Currency q = Currency::fromRaw(15000), p = Currency::fromRaw(23300);
    for (auto _ : st)
        benchmark::DoNotOptimize(multiplicar(q, p, Arredondamento::ABNT, 2));
}
BENCHMARK(BM_MultiplicarABNT);

void BM_RoundABNTDouble(benchmark::State& st)
{
    // About 5.985, halfway between 5.98 and 5.99: the tie that ABNT rounding settles by the parity
    // of the digit kept.
    double v = 3 * 1.995;
    for (auto _ : st)
        benchmark::DoNotOptimize(RoundABNT(v, 2));
}
BENCHMARK(BM_RoundABNTDouble);

} // namespace

BENCHMARK_MAIN();
