// Start-up on the embedded engine.
//   BM_ConectarEMigrar           connected and migrated, on an existing database.
//   BM_BancoNovoCriadoEMigrado   a new database as a shop's first start makes it: created, its
//                                schema built by every migration, then connected as the program
//                                starts (target: under 3 s on a quiet machine).
//   BM_PisoBancoVazio            floor: an empty database created, no schema.
// And the whole program as a shop starts it, a process of its own each time, on an up-to-date
// database (counters: the child's peak memory in MiB):
//   BM_ProgramaConectadoEMigrado the program started until connected and migrated
//                                (--sair-apos-conectar), offscreen
//   BM_PisoQtEFirebird           floor: a process that creates the Qt application and attaches
//                                the same database, nothing else (piso_inicio, built with the
//                                program's own linking, not this bench's every library)
// The program timed is this build's own, or the one QUOREL_BENCH_PROGRAMA names (to time another
// build against this one, alternately, in the same minutes).
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/conexao.h"
#include "db/criarbanco.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>
#include <vector>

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

namespace {

// Runs a program to its end; its peak memory in MiB.
double executar(const QStringList& argumentos)
{
    QList<QByteArray> bytes;
    for (const QString& a : argumentos)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("posix_spawn");
    int estado = 0;
    rusage uso {};
    if (wait4(pid, &estado, 0, &uso) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error("the child failed: " + argumentos.join(u' ').toStdString());
    return double(uso.ru_maxrss) / 1024.0;
}

struct Instalacao {
    teste::BancoTeste banco; // every migration already applied
    QTemporaryDir home;
    Instalacao()
    {
        banco.conexao().fechar();
        teste::escreverBancoIni(home.path(), banco.config());
    }
};

Instalacao& instalacao()
{
    static Instalacao i;
    return i;
}

void processo(benchmark::State& state, const QStringList& argumentos)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    double mib = 0;
    for (auto _ : state)
        mib = executar(argumentos);
    state.counters["MiB"] = mib;
}

} // namespace

static void BM_ProgramaConectadoEMigrado(benchmark::State& state)
{
    const QString outro = qEnvironmentVariable("QUOREL_BENCH_PROGRAMA");
    processo(state, { outro.isEmpty() ? QStringLiteral(QUOREL_BIN) : outro, QStringLiteral("--home"), instalacao().home.path(),
                      QStringLiteral("--sair-apos-conectar") });
}
BENCHMARK(BM_ProgramaConectadoEMigrado)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

static void BM_PisoQtEFirebird(benchmark::State& state)
{
    processo(state, { QStringLiteral(QUOREL_PISO), instalacao().home.path() });
}
BENCHMARK(BM_PisoQtEFirebird)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
