// The sales list and the sale cancellation on the embedded engine, over 500,000 sales of two
// companies (two lines each) spread over two years.
//   ListaSemana: the list reopened for one week of one company, all statuses, "Todos", newest
//                first. Target: under 50 ms.
//   Cancelar100: a sale of 100 lines (two instalments, a cash-book row) cancelled with its
//                financial reversal and its stock. Target: under 100 ms.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "sales/pedidos_venda.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

// Seeds one temporary database on first use and times two operations of the sales module against
// it. Both benchmarks reach it through ambiente(), so they share its connection and rows:
// ListaSemana only reads the seeded history, while Cancelar100 adds a new sale for each iteration
// and cancels it. This count also sets where the keys of those added sales begin. main creates the
// Qt application before either benchmark can open the database.
constexpr int Vendas = 500000;
// Also the modulus of the product keys in the sale lines: 1 + MOD(x, 5000) stays within 1 to 5000,
// so a line always names a seeded product.
constexpr int Produtos = 5000;

// The order of the members matters: dados is built on dialogos and connects to banco, so it is
// declared after them and destroyed before them.
struct Ambiente {
    QTemporaryDir home;
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    int proxima = Vendas + 1;

    void bloco(const QString& corpo, int n, int de = 1)
    {
        dados.Conexao.executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %3; BEGIN WHILE (I < %3 + %1) DO BEGIN %2 I = I + 1; END END")
                                   .arg(n)
                                   .arg(corpo)
                                   .arg(de));
    }

    Ambiente()
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        dados.eSupervisor = true;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, PESQUISA_POR_PARTE) VALUES (1, 'SP', 'N')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, PESQUISA_POR_PARTE) VALUES (2, 'SP', 'N')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CLI) VALUES (1, 'CLIENTE', 'S')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO) VALUES (1, 'VENDEDOR', 1, 'S')"));
        bloco(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO, QTD_ATUAL, PR_VENDA, UNIDADE) "
                             "VALUES (:I, 'PRODUTO ' || :I, 1, 'S', 1000000, 3, 'UN');"),
              Produtos);
        // Even keys go to company 1 and odd ones to company 2. One sale in twenty is cancelled,
        // and those keys are even, so they all belong to company 1. Offsets of 0 to 729 days put
        // about 2,740 of company 1's sales in the last seven days.
        bloco(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, FKEMPRESA, DATA_EMISSAO, SITUACAO, TIPO, ID_CLIENTE, FK_VENDEDOR, TOTAL, NECF) "
                             "VALUES (:I, 1 + MOD(:I, 2), DATEADD(-MOD(:I, 730) DAY TO CURRENT_DATE), IIF(MOD(:I, 20) = 0, 'C', 'F'), "
                             "'V', 1, 1, 10, 0);"),
              Vendas);
        bloco(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, QTD_DEVOLVIDA, TOTAL) "
                             "VALUES (:I, 1 + (:I - 1) / 2, MOD(:I, 2) + 1, 1 + MOD(:I, %1), 1, 0, 5);")
                  .arg(Produtos),
              2 * Vendas);
        t.commit();
        // The engine does not refresh an index's selectivity as rows are inserted, so it is
        // recomputed once the seed is committed, for the optimiser to plan on the filled table.
        dados.Conexao.executar(QStringLiteral("SET STATISTICS INDEX IX_VENDAS_MASTER_EMP_DATA"));
    }

    // A finished sale of 100 lines with its receivables and cash row, ready to be cancelled.
    int vendaDeCemLinhas()
    {
        const int v = proxima++;
        Transacao t(dados.Conexao);
        // The total of 500 matches both the 100 lines of 5 and the two instalments of 250 below.
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, FKEMPRESA, DATA_EMISSAO, SITUACAO, TIPO, ID_CLIENTE, TOTAL) "
                                              "VALUES (?, 1, CURRENT_DATE, 'F', 'V', 1, 500)"),
                               {v});
        // Line keys in a block of a thousand per sale: above the history's and apart from the
        // next sale's hundred lines.
        bloco(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, QTD_DEVOLVIDA, TOTAL) "
                             "VALUES (%1 + :I, %2, :I, 1 + MOD(:I * 7, %3), 1, 0, 5);")
                  .arg(1000LL * v)
                  .arg(v)
                  .arg(Produtos),
              100);
        // Keys 2v and 2v + 1 never meet those of another sale: 500,001 takes 1,000,002 and
        // 1,000,003, and the next starts at 1,000,004.
        dados.Conexao.executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, VALOR, VRECEBIDO, VL_RESTANTE) "
                                              "VALUES (?, ?, 1, 250, 0, 250)"),
                               {2 * v, v});
        dados.Conexao.executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, VALOR, VRECEBIDO, VL_RESTANTE) "
                                              "VALUES (?, ?, 1, 250, 0, 250)"),
                               {2 * v + 1, v});
        dados.Conexao.executar(QStringLiteral("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA, SAIDA) VALUES (?, ?, 0, 0)"), {v, v});
        t.commit();
        return v;
    }
};

Ambiente& ambiente()
{
    // Built on the first call, which both benchmarks make before their timed loop, so the seeding
    // is never measured.
    static Ambiente a;
    return a;
}

void ListaSemana(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    vendas::PedidosVendaLogica l(a.dados, a.dialogos);
    // Both ends count: six days back and today make seven days.
    l.inicio = QDate::currentDate().addDays(-6);
    l.fim = QDate::currentDate();
    l.abaTipo = vendas::AbaTipoVenda::Todos;
    l.abrir();
    for (auto _ : estado)
        l.localiza();
    // An empty list would be quick to load and look like a good time, so it is reported as an
    // error.
    if (l.linhas().isEmpty())
        estado.SkipWithError("lista vazia");
    estado.counters["vendas"] = static_cast<double>(l.linhas().size());
}
BENCHMARK(ListaSemana)->Unit(benchmark::kMillisecond);

void Cancelar100(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    for (auto _ : estado) {
        estado.PauseTiming();
        const int v = a.vendaDeCemLinhas();
        estado.ResumeTiming();
        vendas::cancelarVenda(a.dados, v);
    }
    // The seed creates no receivables, so the rows here can only come from the sales just
    // cancelled; a single one left means a reversal did not remove its instalments.
    if (a.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CRECEBER")).toInt() != 0)
        estado.SkipWithError("receber não estornado");
}
// The fixed count bounds the untimed work: 20 sales of 100 lines are inserted, whatever the speed
// of the cancellation.
BENCHMARK(Cancelar100)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
