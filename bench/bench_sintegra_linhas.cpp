// The Sintegra record-54 lines of a busy month as the formatter gives them: 10 to 100,000 purchase
// items (invoices of 50 items), each line made straight into the file's bytes in its code page,
// then written, as the generation does once it has its rows (the cost should grow linearly).
//   BM_PisoSintegra54   floor: the same lines formatted with snprintf and written with stdio
#include "bookkeeping/sintegra.h"

#include "bench_base.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace quorel;

namespace {

ArquivoSintegra arquivoDoFormatador(int itens, const QString& nome)
{
    ArquivoSintegra arquivo;
    for (int k = 0; k < itens; ++k) {
        const int n = k / 50 + 1, i = k % 50 + 1;
        arquivo.acrescentarReg54(QStringLiteral("12.345.678/0001-95"), QStringLiteral("55"), QStringLiteral("1"), QString::number(100000 + n),
                                 QStringLiteral("1102"), QStringLiteral("000"), QString(), QString::number(i),
                                 QString::number(1 + (n * i) % 500), 2, 25.5, 0, 25.5, 0, 0, 18);
    }
    QFile f(nome);
    if (f.open(QIODevice::WriteOnly))
        for (const QByteArray& bloco : arquivo.blocos())
            f.write(bloco);
    return arquivo;
}

void arquivoDoPiso(int itens, const char* nome)
{
    bench::escreverLinhasEmC(nome, itens, [](char* linha, size_t tamanho, int k) {
        const int n = k / 50 + 1, i = k % 50 + 1;
        return std::snprintf(linha, tamanho, "54%s%s%-3s%06d%s%s%03d%-14d%011d%012d%012d%012d%012d%012d%04d\r\n", "12345678000195", "55",
                             "1", 100000 + n, "1102", "000", i, 1 + (n * i) % 500, 2000, 2550, 0, 2550, 0, 0, 1800);
    });
}

void BM_Sintegra54(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("sintegra.txt"));
    // The floor writes the same bytes, or it is no floor.
    const QByteArray piso = dir.filePath(QStringLiteral("piso.txt")).toLocal8Bit();
    arquivoDoPiso(200, piso.constData());
    QFile p(QString::fromLocal8Bit(piso));
    if (!p.open(QIODevice::ReadOnly) || p.readAll() != arquivoDoFormatador(200, nome).bytes()) {
        state.SkipWithError("o piso não escreve os mesmos bytes");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(arquivoDoFormatador(itens, nome).quantidade());
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_Sintegra54)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PisoSintegra54(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QByteArray nome = dir.filePath(QStringLiteral("piso.txt")).toLocal8Bit();
    for (auto _ : state)
        arquivoDoPiso(itens, nome.constData());
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_PisoSintegra54)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
