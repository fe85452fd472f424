// Start-up on the embedded engine.
//   BM_ConectarEMigrar           connected and migrated, on an existing database.
//   BM_BancoNovoCriadoEMigrado   a new database as a shop's first start makes it: created, its
//                                schema built by every migration, then connected as the program
//                                starts (target: under 3 s on a quiet machine).
//   BM_PisoBancoVazio            floor: an empty database created, no schema.
// And the whole program as a shop starts it, a process of its own each time, on an up-to-date
// database, timed from its start to the line that says it is connected (counters: the child's
// peak memory in MiB; fim_ms, its whole run, the engine's shutdown at its end included):
//   BM_ProgramaConectadoEMigrado the program started until connected and migrated
//                                (--sair-apos-conectar), offscreen; each of its iterations also
//                                runs the floor below, just before it, so that the same minutes'
//                                load weighs on both: piso_ms is the floor's time so measured and
//                                razao the program's time over it
//   BM_PisoQtEFirebird           floor: a process that creates the Qt application and attaches
//                                the same database, nothing else (piso_inicio, built with the
//                                program's own linking and process set-up, not this bench's
//                                every library)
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
#include <chrono>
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

struct Execucao {
    double ateALinha = 0; // seconds from the start to its line saying it is connected
    double ateOFim = 0; // seconds to its end
    double mib = 0; // its peak memory
};

// Runs a program to its end, its standard output read line by line; 'ateALinha' is the moment a
// line said "conectado".
Execucao executar(const QStringList& argumentos)
{
    QList<QByteArray> bytes;
    for (const QString& a : argumentos)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    int tubo[2];
    if (pipe(tubo) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
    const auto inicio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int r = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(tubo[1]);
    if (r != 0) {
        close(tubo[0]);
        throw std::runtime_error("posix_spawn");
    }
    Execucao e;
    char c = 0;
    QByteArray atual;
    bool linha = false;
    while (read(tubo[0], &c, 1) == 1) {
        if (c != '\n') {
            atual += c;
            continue;
        }
        if (!linha && atual.contains("conectado")) {
            e.ateALinha = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            linha = true;
        }
        atual.clear();
    }
    close(tubo[0]);
    int estado = 0;
    rusage uso {};
    if (wait4(pid, &estado, 0, &uso) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || !linha)
        throw std::runtime_error("the child failed: " + argumentos.join(u' ').toStdString());
    e.ateOFim = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    e.mib = double(uso.ru_maxrss) / 1024.0;
    return e;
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

QStringList argumentosDoPiso()
{
    return {QStringLiteral(QUOREL_PISO), instalacao().home.path()};
}

// Timed to the child's line saying it is connected; its whole run (the engine let go at its end
// included) is the counter "fim_ms". With a floor, the floor runs first in every iteration (out of
// the time measured), and its own time to the line and the ratio are counters of the row.
void processo(benchmark::State& state, const QStringList& argumentos, const QStringList& piso = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Execucao e;
    double fim = 0;
    double total = 0;
    double totalPiso = 0;
    for (auto _ : state) {
        if (!piso.isEmpty())
            totalPiso += executar(piso).ateALinha;
        e = executar(argumentos);
        state.SetIterationTime(e.ateALinha);
        total += e.ateALinha;
        fim += e.ateOFim;
    }
    state.counters["MiB"] = e.mib;
    state.counters["fim_ms"] = benchmark::Counter(fim * 1000.0, benchmark::Counter::kAvgIterations);
    if (!piso.isEmpty() && totalPiso > 0) {
        state.counters["piso_ms"] = benchmark::Counter(totalPiso * 1000.0, benchmark::Counter::kAvgIterations);
        state.counters["razao"] = total / totalPiso;
    }
}

} // namespace

static void BM_ProgramaConectadoEMigrado(benchmark::State& state)
{
    const QString outro = qEnvironmentVariable("QUOREL_BENCH_PROGRAMA");
    processo(state,
             {outro.isEmpty() ? QStringLiteral(QUOREL_BIN) : outro, QStringLiteral("--home"), instalacao().home.path(),
              QStringLiteral("--sair-apos-conectar")},
             argumentosDoPiso());
}
BENCHMARK(BM_ProgramaConectadoEMigrado)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

static void BM_PisoQtEFirebird(benchmark::State& state)
{
    processo(state, argumentosDoPiso());
}
BENCHMARK(BM_PisoQtEFirebird)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
