// Shared services on a shop-sized database: the stock move of one sale item and the posting of
// one cash-book row, on the embedded engine with 100,000 products.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/estoque.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace quorel;

namespace {

constexpr int Produtos = 100'000;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    std::unique_ptr<TDMEstoque> estoque;

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, EXIBE_ESTOQUE_FISCAL) VALUES (1, 'S')"));
        // Every tenth product is a kit of the next two, every seventh has a variant.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                   "WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, COMPOSICAO, GRADE, PR_VENDA) "
                                   "VALUES (:I, 'PRODUTO ' || :I, 1000, 1000, 'N', IIF(MOD(:I, 10) = 0, 'S', 'N'), IIF(MOD(:I, 7) = 0, 'S', 'N'), 9.99); "
                                   "IF (MOD(:I, 10) = 0 AND :I + 2 <= %1) THEN BEGIN "
                                   "INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (:I, :I + 1, 2); "
                                   "INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (:I, :I + 2, 0.5); END "
                                   "IF (MOD(:I, 7) = 0) THEN "
                                   "INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (:I, :I, 'M', 100, 9.99); "
                                   "I = I + 1; END END")
                                   .arg(Produtos));
        t.commit();
        dados.Conexao.executar(QStringLiteral("SET STATISTICS INDEX PK_PRODUTO"));
        estoque = std::make_unique<TDMEstoque>(dados);
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

// One sale item: the line triple the sale screen runs with the item, committed together.
void BM_MovimentoItemVenda(benchmark::State& state)
{
    Ambiente& a = ambiente();
    std::mt19937 gerador(42);
    std::uniform_int_distribution<int> produto(1, Produtos);
    const Quantidade qtd = *Currency::parse(QStringLiteral("1.5"));
    for (auto _ : state) {
        const int p = state.range(0) == 1 ? (produto(gerador) / 10) * 10 + 10 : produto(gerador);
        const int codigo = qMin(p, Produtos);
        Transacao t(a.dados.Conexao);
        a.estoque->AtualizaEstoque(codigo, u'S', u'R', {}, qtd);
        a.estoque->AtualizaGrade(codigo, codigo % 7 == 0 ? codigo : 0, {}, u'S', qtd);
        a.estoque->AtualizaComposicao(codigo, u'S', u'R', {}, qtd);
        t.commit();
    }
}
BENCHMARK(BM_MovimentoItemVenda)->Arg(0)->Arg(1)->ArgName("kit")->Unit(benchmark::kMicrosecond);

// The same three calls with no transaction of the caller: each commits on its own.
void BM_MovimentoItemVendaSemTransacao(benchmark::State& state)
{
    Ambiente& a = ambiente();
    std::mt19937 gerador(7);
    std::uniform_int_distribution<int> produto(1, Produtos);
    const Quantidade qtd = *Currency::parse(QStringLiteral("1"));
    for (auto _ : state) {
        const int codigo = produto(gerador);
        a.estoque->AtualizaEstoque(codigo, u'S', u'R', {}, qtd);
        a.estoque->AtualizaGrade(codigo, codigo % 7 == 0 ? codigo : 0, {}, u'S', qtd);
        a.estoque->AtualizaComposicao(codigo, u'S', u'R', {}, qtd);
    }
}
BENCHMARK(BM_MovimentoItemVendaSemTransacao)->Unit(benchmark::kMicrosecond);

// One cash-book row, committed.
void BM_InsereCaixa(benchmark::State& state)
{
    Ambiente& a = ambiente();
    int receber = 0;
    const Currency valor = *Currency::parse(QStringLiteral("123.45"));
    for (auto _ : state) {
        ++receber;
        Transacao t(a.dados.Conexao);
        a.dados.InsereCaixa(1, receber, valor, QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("CLIENTE DE TESTE"),
                            QStringLiteral("REC.%1").arg(receber), QStringLiteral("1"), QStringLiteral("RE"), 1, 1, 16);
        t.commit();
    }
}
BENCHMARK(BM_InsereCaixa)->Unit(benchmark::kMicrosecond);

// The reversal the payment screen runs before every closing, on a sale without financial rows,
// with the cash book already holding the rows posted above.
void BM_EstornaFinanceiroVendaSemFinanceiro(benchmark::State& state)
{
    Ambiente& a = ambiente();
    int venda = 1'000'000;
    for (auto _ : state)
        a.dados.EstornaFinanceiro(++venda);
}
BENCHMARK(BM_EstornaFinanceiroVendaSemFinanceiro)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ambiente();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
