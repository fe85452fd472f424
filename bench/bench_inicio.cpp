// Start-up to connected-and-migrated on an existing embedded database.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quorel;

static void BM_ConectarEMigrar(benchmark::State& state)
{
    teste::BancoTeste banco; // every migration already applied
    const ConfigBanco config = banco.config();
    DialogosRoteiro dialogos;
    for (auto _ : state) {
        TDados dados(dialogos);
        dados.conectar(config);
        benchmark::DoNotOptimize(dados.Conexao.aberta());
    }
}
BENCHMARK(BM_ConectarEMigrar)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
