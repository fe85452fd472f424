// Finishing a typed purchase of 500 lines on the embedded engine: the prices of every product,
// the payables in three instalments with a down payment, real and fiscal stock, and the variant
// quantities and prices of a fifth of the lines (three variant rows each, one left empty).
// Target: under 250 ms.
#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "stock/purchases/compra.h"
#include "stock/purchases/parcelas_compra.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

// Times the finishing of a purchase, with a new purchase for every iteration. The database, its
// products and the stock module live in one Ambiente shared by all iterations, and novaCompra()
// adds an open purchase to it. With the clock stopped, the benchmark creates that purchase,
// reopens it in a CadCompraLogica and scripts the answers the dialogs would give; finalizar() then
// runs on the clock. Since the products are shared, each finished purchase leaves its effects on
// them for the next one.
constexpr int Linhas = 500;
// With as many products as lines, a purchase holds each product exactly once. With fewer, the MOD
// in novaCompra() would start again at product 1.
constexpr int Produtos = 500;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    // Built from dados, so it has to be declared after it.
    TDMEstoque estoque {dados};
    // The last purchase id used. It is incremented before use, so the first purchase is 1001, and
    // it is not reset, because earlier purchases stay in the database.
    int proxima = 1000;

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, EXIBE_ESTOQUE_FISCAL, LUCRO_PADRAO, ID_CAIXA_GERAL, "
                                              "ID_PLANO_COMPRA) VALUES (1, 'SP', 'S', 40, 1, 1)"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, FORN, UF, CNPJ) VALUES (1, 'FORNECEDOR', 'S', 'SP', "
                                              "'34128745000152')"));
        // Every fifth product comes in three variants.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                   "WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, QTD_ATUAL, QTD_FISCAL, PR_CUSTO, PR_VENDA, PERC_CUSTO, GRADE, SERVICO) "
                                   "VALUES (:I, 'PRODUTO ' || :I, 1, 0, 0, 10, 15, 5, IIF(MOD(:I, 5) = 0, 'S', 'N'), 'N'); "
                                   "IF (MOD(:I, 5) = 0) THEN BEGIN "
                                   "INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (:I * 10 + 1, :I, 'P', 0, 10); "
                                   "INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (:I * 10 + 2, :I, 'M', 0, 10); "
                                   "INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (:I * 10 + 3, :I, 'G', 0, 10); "
                                   "END I = I + 1; END END")
                                   .arg(Produtos));
        t.commit();
    }

    // An open purchase of 500 lines as the entry screen leaves it (written directly).
    int novaCompra()
    {
        const int id = ++proxima;
        Transacao t(dados.Conexao);
        // A line is 2 x 10 = 20, so SUBTOTAL and TOTAL, which both take %1, are 500 x 20 = 10,000
        // and agree with the lines inserted next.
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO COMPRA (ID, EMPRESA, DTENTRADA, DTEMISSAO, FORNECEDOR, NOME, NR_NOTA, SUBTOTAL, FRETE, SEGURO, "
                           "DESPESAS, DESCONTO, BASE_ICM, TOTAL_ICM, BASE_ST, TOTAL_ST, BASE_IPI, TOTAL_IPI, BASE_PIS, TOTAL_PIS, "
                           "BASE_COF, TOTAL_COF, TOTAL, GERA_CP, GERA_ES, AJUSTA_PV, AJUSTA_PC, EHFISCAL, LEUXML, STATUS) "
                           "VALUES (?, 1, CURRENT_DATE, CURRENT_DATE, 1, 'FORNECEDOR', '123', %1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                           "0, 0, %1, 'S', 'S', 'S', 'S', 'S', 'N', 'A')")
                .arg(Linhas * 20),
            {id});
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK (C INTEGER = ?) AS DECLARE I INTEGER = 1; DECLARE P INTEGER; BEGIN "
                                   "WHILE (I <= %1) DO BEGIN P = MOD(I - 1, %2) + 1; "
                                   "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, EMPRESA, ITEM, FK_PRODUTO, DESCRICAO, CFOP, CST_ICM, QTD, "
                                   "VL_UNITARIO, VL_ITEM, PR_VENDA, BASE_ST, VL_ST, SITUACAO, GERA_ES, EH_FISCAL) "
                                   "VALUES (:C * 1000 + :I, :C, 1, :I, :P, 'PRODUTO ' || :P, '1102', '041', 2, 10, 20, 16.5, 0, 0, 'A', "
                                   "'S', 'S'); "
                                   "IF (MOD(:P, 5) = 0) THEN BEGIN "
                                   "INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, "
                                   "PRECO) VALUES ((:C * 1000 + :I) * 10 + 1, :C, :C * 1000 + :I, :P, :P * 10 + 1, 'P', 1, 0); "
                                   "INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, "
                                   "PRECO) VALUES ((:C * 1000 + :I) * 10 + 2, :C, :C * 1000 + :I, :P, :P * 10 + 2, 'M', 1, 12.9); "
                                   "INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, "
                                   "PRECO) VALUES ((:C * 1000 + :I) * 10 + 3, :C, :C * 1000 + :I, :P, :P * 10 + 3, 'G', 0, 0); "
                                   "END I = I + 1; END END")
                                   .arg(Linhas)
                                   .arg(Produtos),
                               {id});
        // Commits the header, lines and variants together, before the caller opens the purchase by
        // its id.
        t.commit();
        return id;
    }
};

Ambiente& ambiente()
{
    // Seeded once, on the first call, which comes before the timed loop; later calls return the
    // same database with the purchases finished so far.
    static Ambiente a;
    return a;
}

void BM_FinalizarCompra(benchmark::State& state)
{
    Ambiente& a = ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        const int id = a.novaCompra();
        // Made anew for each purchase, so no screen state carries over from the one before.
        compras::CadCompraLogica c(a.dados, a.dialogos, &a.estoque);
        c.abrir(compras::ModoCompra::Reabrir, id);
        // Takes the place of the instalment dialog: it fills in three instalments, an interval of
        // 30 and a down payment of 100,00. The && runs concluir() only if gerar() succeeded, and
        // the result tells the caller whether the step was completed.
        c.abrirParcelas = [](compras::CPParcelaLogica& p) {
            p.parcelas = QStringLiteral("3");
            p.intervalo = QStringLiteral("30");
            p.entrada = QStringLiteral("100,00");
            return p.gerar() && p.concluir();
        };
        // dialogos is shared by all iterations, so the scripted confirmation is set again for each
        // purchase.
        a.dialogos.confirmacoes = {true};
        state.ResumeTiming();
        // A refusal is reported as an error, since its time would not be that of a finished
        // purchase.
        if (!c.finalizar())
            state.SkipWithError("finishing refused");
    }
    state.counters["linhas"] = Linhas;
}
// Each iteration adds 500 lines to the shared database, so the fixed count also fixes its growth:
// 20 iterations add 10,000 lines.
BENCHMARK(BM_FinalizarCompra)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Created before the benchmarks run, and so before ambiente() first connects to the database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
