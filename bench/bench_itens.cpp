// Item entry at the counter, scan to row written: the bar code lookup, the price rules, the item
// row, its stock move and the sale's totals, committed, on the embedded engine with forced writes
// on and 100,000 products. Two views: a whole sale of 200 items (time per item), and one more item
// on sales that already hold 0, 10, 100, 200, 1,000 and 10,000 items (the time must stay flat as the
// sale grows).
// Floors on the same database say what the engine itself costs: an empty durable transaction,
// one line inserted, and the rows an item must write (line, stock, totals) with no logic at all.
// The CPU column counts the whole process: the engine's garbage collector and the kernel's side
// of the synchronous page writes included.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/estoque.h"
#include "base/errors.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace quorel;
using namespace quorel::pos;

namespace {

constexpr int Produtos = 100'000;
constexpr int VendaPiso = 999'999;

QString barra(int produto)
{
    return QStringLiteral("789%1").arg(produto, 10, 10, QLatin1Char('0'));
}

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    std::unique_ptr<TDMEstoque> estoque;
    std::unique_ptr<PDVLogica> pdv;
    std::unique_ptr<ItensLogica> itens;

    Ambiente()
    {
        // The shop's database commits durably: forced writes on, as a new database has them.
        banco.conexao().fechar();
        if (!teste::BancoTeste::noServidor())
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), QStringLiteral("-user"), banco.config().usuario, banco.config().caminho});
        dados.conectar(banco.config());
        // gfix's answer is not read: the database itself says whether its writes are forced,
        // and a bench on an unforced database measures the wrong thing.
        if (!teste::BancoTeste::noServidor()
            && dados.Conexao.valor(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt() != 1)
            throw Erro(QStringLiteral("escrita forçada desligada no banco do bench"));
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.nometerminal = QStringLiteral("CAIXA01");
        dados.FTIpoPDV = QStringLiteral("PDV");
        dados.TerminalCaixa = true;
        dados.tela = QStringLiteral("PDV");
        dados.idCaixa = 3;
        dados.Lote = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, FANTASIA, CAIXA_RAPIDO) VALUES (1, 'LOJA', 'S')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDAS_PARAMETROS (EMPRESA, CLIENTE_PADRAO, PREFIXO_BALANCA, "
                                              "MODELO_BALANCA) VALUES (1, 1, '2', 1)"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')"));
        // Every fifth product is on promotion, every seventh has a wholesale price from 10 units.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                   "WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, REFERENCIA, QTD_ATUAL, QTD_FISCAL, SERVICO, PR_VENDA, UNIDADE, "
                                   "EMPRESA, ATIVO, PRECO_PROMO_VAREJO, INICIO_PROMOCAO, FIM_PROMOCAO, PRECO_ATACADO, QTD_ATACADO) "
                                   "VALUES (:I, 'PRODUTO ' || :I, '789' || LPAD(:I, 10, '0'), 'R' || :I, 1000000, 1000000, 'N', 9.99, 'UN', 1, 'S', "
                                   "IIF(MOD(:I, 5) = 0, 8.49, NULL), IIF(MOD(:I, 5) = 0, CURRENT_DATE - 1, NULL), "
                                   "IIF(MOD(:I, 5) = 0, CURRENT_DATE + 30, NULL), IIF(MOD(:I, 7) = 0, 8.99, 0), IIF(MOD(:I, 7) = 0, 10, 0)); "
                                   "I = I + 1; END END")
                                   .arg(Produtos));
        t.commit();
        for (const char* ix : {"IX_PRODUTO_CODBARRA", "IX_PRODUTO_REFERENCIA", "PK_PRODUTO"})
            dados.Conexao.executar(QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(ix)));
        // A sale of its own for the floors.
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, SUBTOTAL, TOTAL) "
                                              "VALUES (?, 'X', 1, 0, 0)"),
                               {VendaPiso});
        estoque = std::make_unique<TDMEstoque>(dados);
        pdv = std::make_unique<PDVLogica>(dados, dialogos, *estoque);
        itens = std::make_unique<ItensLogica>(dados, dialogos, *estoque, *pdv);
        itens->carregarConfiguracao();
    }

    // Closes the open sale (when any) and opens a new one.
    void novaVenda()
    {
        if (pdv->venda().existe())
            dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = ?"), {pdv->venda().codigo});
        pdv->VendaExiste();
    }

    void escanear(int produto)
    {
        itens->EdtProdutoPChange(barra(produto));
        if (itens->EdtProdutoPEnter() != AposEnter::Inserido)
            throw Erro(QStringLiteral("item não inserido: ") + dialogos.mensagens().join(u'|'));
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

// A sale of 200 scans; the time per item is the time of the iteration / 200.
void BM_Venda200Itens(benchmark::State& state)
{
    Ambiente& a = ambiente();
    std::mt19937 gerador(42);
    std::uniform_int_distribution<int> produto(1, Produtos);
    for (auto _ : state) {
        state.PauseTiming();
        a.novaVenda();
        state.ResumeTiming();
        for (int i = 0; i < 200; ++i)
            a.escanear(produto(gerador));
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.counters["s_por_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * 200, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Venda200Itens)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One more scan on a sale that already holds state.range(0) items.
void BM_ItemNaVenda(benchmark::State& state)
{
    Ambiente& a = ambiente();
    std::mt19937 gerador(7);
    std::uniform_int_distribution<int> produto(1, Produtos);
    a.novaVenda();
    for (int i = 0; i < state.range(0); ++i)
        a.escanear(produto(gerador));
    for (auto _ : state)
        a.escanear(produto(gerador));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItemNaVenda)->Arg(0)->Arg(10)->Arg(100)->Arg(200)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();

// The bar code lookup alone (no write), as a scan runs it: inside a prepared transaction.
void BM_Pesquisa(benchmark::State& state)
{
    Ambiente& a = ambiente();
    std::mt19937 gerador(3);
    std::uniform_int_distribution<int> produto(1, Produtos);
    Transacao t(a.dados.Conexao, ModoTransacao::Preparadas);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.itens->PesquisaCodBarraGeral(barra(produto(gerador))));
    t.commit();
}
BENCHMARK(BM_Pesquisa)->Unit(benchmark::kMicrosecond)->Iterations(1000)->UseRealTime();

// Floor: a transaction started and committed with nothing in it (one durable commit).
void BM_PisoTransacaoVazia(benchmark::State& state)
{
    Conexao& c = ambiente().dados.Conexao;
    for (auto _ : state) {
        Transacao t(c, ModoTransacao::Preparadas);
        t.commit();
    }
}
BENCHMARK(BM_PisoTransacaoVazia)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

// Floor: one sale line inserted and committed (the line's data page and its two index pages).
void BM_PisoUmaLinha(benchmark::State& state)
{
    Conexao& c = ambiente().dados.Conexao;
    int item = 0;
    for (auto _ : state) {
        Transacao t(c, ModoTransacao::Preparadas);
        c.executar(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) "
                                  "VALUES (GEN_ID(GEN_VENDAS_DETALHE, 1), ?, ?, 1, 1, 9.99, 9.99, 9.99)"),
                   {VendaPiso, ++item});
        t.commit();
    }
}
BENCHMARK(BM_PisoUmaLinha)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

// Floor: the rows an item must write, with no lookup and no logic: the line, the product's stock
// and the sale's totals, committed together.
void BM_PisoGravacaoDoItem(benchmark::State& state)
{
    Conexao& c = ambiente().dados.Conexao;
    std::mt19937 gerador(11);
    std::uniform_int_distribution<int> produto(1, Produtos);
    int item = 10'000;
    for (auto _ : state) {
        const int p = produto(gerador);
        Transacao t(c, ModoTransacao::Preparadas);
        c.executar(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) "
                                  "VALUES (GEN_ID(GEN_VENDAS_DETALHE, 1), ?, ?, ?, 1, 9.99, 9.99, 9.99)"),
                   {VendaPiso, ++item, p});
        c.executar(QStringLiteral("UPDATE PRODUTO SET QTD_ATUAL = QTD_ATUAL - 1 WHERE CODIGO = ?"), {p});
        c.executar(QStringLiteral("UPDATE VENDAS_MASTER SET SUBTOTAL = SUBTOTAL + 9.99, TOTAL = TOTAL + 9.99 WHERE CODIGO = ?"),
                   {VendaPiso});
        t.commit();
    }
}
BENCHMARK(BM_PisoGravacaoDoItem)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
