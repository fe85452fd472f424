// The cash book's search without search text (the month's list, the balance before it and the
// period's sums) for a company with 250,000 rows over five years, on the embedded engine.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "pos/cash/caixa_livro.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

// Measures repeated searches of the cash book against one large table. The first call to
// ambiente() connects to the test database and fills it in a single committed transaction; both
// variants of the benchmark then search those same rows. Each run sets up its own CaixaLivroLogica
// before the timed loop, which repeats localiza() and then reads saldo().
constexpr int Linhas = 250'000;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    // Declared after dialogos because it is constructed from it; members are built in this order
    // and destroyed in reverse.
    TDados dados {dialogos};

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (1, 'S')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO) VALUES (2)"));
        for (int c = 1; c <= 6; ++c)
            dados.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, EMPRESA) VALUES (?, ?, 'B', 1)"),
                                   {c, QStringLiteral("CONTA %1").arg(c)});
        // Odd plans are C and even ones D, in step with the rows below: I = 2 gets plan 3 and an
        // ENTRADA of 2.25, I = 1 gets plan 2 and a SAIDA of 1.5.
        for (int p = 1; p <= 20; ++p)
            dados.Conexao.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (?, ?, ?)"),
                                   {p, QStringLiteral("PLANO %1").arg(p), p % 2 ? QStringLiteral("C") : QStringLiteral("D")});
        // Five years back from today, spread evenly; a tenth belongs to another company.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                   "WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, FKCONTA, FKPLANO, FPG, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO) "
                                   "VALUES (:I, DATEADD(-(1826 - MOD(:I * 7, 1826)) DAY TO CURRENT_DATE), IIF(MOD(:I, 10) = 0, 2, 1), MOD(:I, 6) + 1, "
                                   "MOD(:I, 20) + 1, 1, 'DOC' || :I, 'LANCAMENTO ' || :I, IIF(MOD(:I, 2) = 0, MOD(:I, 500) + 0.25, 0), "
                                   "IIF(MOD(:I, 2) = 1, MOD(:I, 300) + 0.5, 0), 'RD'); "
                                   "I = I + 1; END END")
                                   .arg(Linhas));
        t.commit();
    }
};

Ambiente& ambiente()
{
    // Built on first use, which is before a timed loop starts and after main has created the
    // QCoreApplication.
    static Ambiente a;
    return a;
}

void BM_PesquisaDoMes(benchmark::State& state)
{
    Ambiente& a = ambiente();
    pos::CaixaLivroLogica c(a.dados, a.dialogos);
    c.FormCreate();
    // Runs with 0, which is none of the seeded accounts, and with 3, whose rows all have an even I
    // (2, 8, 14) and therefore hold entries only.
    c.conta = int(state.range(0));
    for (auto _ : state) {
        if (!c.localiza())
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(c.saldo());
    }
    // Read after the loop: the number of rows the last search left, reported beside the time.
    state.counters["linhas"] = double(c.linhas().size());
}
BENCHMARK(BM_PesquisaDoMes)->Arg(0)->Arg(3)->ArgName("conta")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
