// The product list reopened after one keystroke (200 rows read) on an embedded database of
// 100,000 products in two companies: by code, by description prefix, by description anywhere,
// by barcode prefix and by price.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "stock/produtos.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

constexpr int Produtos = 100'000;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados { dialogos };

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (1, 'N')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (2, 'N')"));
        for (int g = 1; g <= 40; ++g)
            dados.Conexao.executar(QStringLiteral("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (?, 1, ?, 'S')"),
                                   { g, QStringLiteral("GRUPO %1").arg(g) });
        // Descriptions from a few words in many combinations; odd codes belong to company 1,
        // even ones to company 2; one in twenty is inactive.
        dados.Conexao.executar(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= %1) DO BEGIN "
            "INSERT INTO PRODUTO (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, CODBARRA, GRUPO, ATIVO, PR_CUSTO, PR_VENDA, QTD_ATUAL, "
            "QTD_FISCAL, LOCALIZACAO) VALUES (:I, MOD(:I, 2) + 1, "
            "DECODE(MOD(:I, 7), 0, 'ARROZ', 1, 'FEIJAO', 2, 'CAFE', 3, 'ACUCAR', 4, 'BISCOITO', 5, 'SABAO', 'LEITE') || ' ' || "
            "DECODE(MOD(:I / 7, 5), 0, 'TIPO 1', 1, 'INTEGRAL', 2, 'PREMIUM', 3, 'ECONOMICO', 'ESPECIAL') || ' ' || "
            "(MOD(:I, 997) + 1) || 'G LOTE ' || :I, "
            "'REF' || :I, '789' || LPAD(:I, 10, '0'), MOD(:I, 40) + 1, IIF(MOD(:I, 20) = 0, 'N', 'S'), "
            "MOD(:I, 300) + 0.5, MOD(:I, 450) + 0.99, MOD(:I, 90), 0, 'A' || MOD(:I, 30)); "
            "I = I + 1; END END")
                                   .arg(Produtos));
        t.commit();
        // Fresh index statistics, as a database that has lived a while has.
        for (const char* ix : { "IX_PRODUTO_DESCRICAO", "IX_PRODUTO_CODBARRA", "IX_PRODUTO_REFERENCIA", "PK_PRODUTO" })
            dados.Conexao.executar(QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(ix)));
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

// One keystroke on the column `coluna` with the text `texto` reopens the list.
void pesquisa(benchmark::State& state, int coluna, const char* texto, bool porParte)
{
    Ambiente& a = ambiente();
    a.dados.Conexao.executar(QStringLiteral("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1"),
                             { porParte ? QStringLiteral("S") : QStringLiteral("N") });
    estoque::ProdutosLogica l(a.dados, a.dialogos);
    l.aoMostrar();
    if (coluna != 0)
        l.cliqueTitulo(coluna);
    const QString t = QString::fromLatin1(texto);
    for (auto _ : state) {
        l.setTexto(t);
        benchmark::DoNotOptimize(l.produtos().registros());
    }
    state.counters["linhas"] = double(l.produtos().registros());
}

void BM_Codigo(benchmark::State& s) { pesquisa(s, 0, "4", false); }
void BM_DescricaoInicio(benchmark::State& s) { pesquisa(s, 3, "C", false); }
void BM_DescricaoQualquerParte(benchmark::State& s) { pesquisa(s, 3, "Z", true); }
void BM_DescricaoRara(benchmark::State& s) { pesquisa(s, 3, "LOTE 9999", true); }
void BM_CodigoBarras(benchmark::State& s) { pesquisa(s, 2, "7", false); }
void BM_Preco(benchmark::State& s) { pesquisa(s, 7, "4", false); }
BENCHMARK(BM_Codigo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoInicio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodigoBarras)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoQualquerParte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoRara)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preco)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
