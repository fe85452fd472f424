// Start-up on the embedded engine.
//   BM_ConectarEMigrar           connected and migrated, on an existing database.
//   BM_BancoNovoCriadoEMigrado   a new database as a shop's first start makes it: created, its
//                                schema built by every migration, then connected as the program
//                                starts (target: under 3 s on a quiet machine).
//   BM_PisoBancoVazio            floor: an empty database created, no schema.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/criarbanco.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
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

namespace {

void criarNovo(benchmark::State& state, bool comEsquema)
{
    QTemporaryDir pasta;
    DialogosRoteiro dialogos;
    int n = 0;
    for (auto _ : state) {
        ConfigBanco c;
        c.caminho = pasta.filePath(QStringLiteral("novo%1.fdb").arg(++n));
        if (comEsquema) {
            criarBanco(c);
            TDados dados(dialogos);
            dados.conectar(c);
            benchmark::DoNotOptimize(dados.Conexao.aberta());
        } else {
            criarBanco(c, QString());
        }
        state.PauseTiming();
        QFile::remove(c.caminho);
        state.ResumeTiming();
    }
}

} // namespace

static void BM_BancoNovoCriadoEMigrado(benchmark::State& state)
{
    criarNovo(state, true);
}
BENCHMARK(BM_BancoNovoCriadoEMigrado)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_PisoBancoVazio(benchmark::State& state)
{
    criarNovo(state, false);
}
BENCHMARK(BM_PisoBancoVazio)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
