// The simulated shop's throughput: one terminal's day of the shop of scripts/dia-de-loja.sh
// (program/dia/), sales typed item by item by code and bar code, paid, F10 and F4 against the
// tax-authority simulator on loopback, supplies and withdrawals, the session closed, on one
// database with forced writes on (QUOREL_BENCH_SEM_SYNC=1 turns them off). The database is the
// test suite's (the embedded engine, or the server with QUOREL_TEST_FB_SERVER).
//   BM_DiaDeUmTerminal   a day of `kVendasPorDia` sales per iteration; `vendas_por_minuto`
//                        is the figure the shop's day keeps (the README's reliability section),
//                        `f4_mediana_ms` the median F4 of the iteration.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "program/dia/loja.h"
#include "program/dia/montagem.h"
#include "program/dia/razao.h"
#include "program/dia/terminal.h"
#include "testsupport/simulador_sefaz.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace quorel;

namespace {

constexpr int kVendasPorDia = 30;
constexpr int kDias = 3; // one terminal (operator and session) per iteration

struct AmbienteDia {
    teste::BancoTeste banco;
    teste::SimuladorSefaz sim {dia::cnpjLoja(),
                               {QStringLiteral("--csc"), dia::cnpjLoja() + QStringLiteral(":1:A1B2C3D4E5F60718293A4B5C6D7E8F901234")}};
    QString pasta = QStringLiteral("/tmp/qdb%1").arg(QCoreApplication::applicationPid());
    QString erro;
    bool pronto = false;

    AmbienteDia()
    {
        QDir().mkpath(pasta);
        banco.conexao().fechar();
        if (!teste::BancoTeste::noServidor() && qEnvironmentVariable("QUOREL_BENCH_SEM_SYNC") != QLatin1String("1"))
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), QStringLiteral("-user"), banco.config().usuario, banco.config().caminho});
        if (!sim.iniciar(&erro))
            return;
        DialogosRoteiro d;
        TDados t(d);
        t.conectar(banco.config());
        dia::OpcoesMontagem o;
        o.terminais = kDias;
        o.pfx = sim.pfx();
        o.senhaPfx = teste::SimuladorSefaz::senha();
        o.csc = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");
        o.schemas = teste::SimuladorSefaz::pastaCompartilhada() + QStringLiteral("/fixtures/schemas/nfe");
        o.pastaSaida = pasta;
        dia::montarLoja(t, o);
        pronto = true;
    }
    ~AmbienteDia() { QDir(pasta).removeRecursively(); }
};

void BM_DiaDeUmTerminal(benchmark::State& state)
{
    static AmbienteDia a;
    if (!a.pronto) {
        state.SkipWithError(QString(QStringLiteral("ambiente: ") + a.erro).toUtf8().constData());
        return;
    }
    int terminal = 0;
    for (auto _ : state) {
        ++terminal;
        DialogosRoteiro d;
        TDados t(d);
        t.conectar(a.banco.config());
        dia::OpcoesTerminal o;
        o.numero = terminal;
        o.vendas = kVendasPorDia;
        o.semente = 20261213;
        o.urlSimulador = a.sim.url();
        o.caSimulador = a.sim.ca();
        o.arquivoTempos = a.pasta + QStringLiteral("/f4-%1.txt").arg(terminal);
        // The terminal's ledger is part of its day: each line written as it goes.
        dia::Razao razao(a.pasta + QStringLiteral("/t%1.jsonl").arg(terminal), QStringLiteral("t%1").arg(terminal));
        QElapsedTimer relogio;
        relogio.start();
        const int r = dia::rodarTerminal(t, d, razao, o);
        const double segundos = relogio.elapsed() / 1000.0;
        if (r != 0) {
            state.SkipWithError("o dia do terminal não terminou");
            return;
        }
        std::vector<int> tempos;
        QFile f(o.arquivoTempos);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& l : f.readAll().split('\n'))
                if (!l.isEmpty())
                    tempos.push_back(l.toInt());
        std::sort(tempos.begin(), tempos.end());
        state.counters["vendas_por_minuto"] = kVendasPorDia * 60.0 / segundos;
        state.counters["f4_mediana_ms"] = tempos.empty() ? 0 : tempos[tempos.size() / 2];
    }
}
BENCHMARK(BM_DiaDeUmTerminal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kDias);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
