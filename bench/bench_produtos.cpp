// The product list reopened after one keystroke (200 rows read) on an embedded database of
// 100,000 products in two companies: by code, by description prefix, by description anywhere,
// by barcode prefix and by price (BM_Preco beside BM_PisoPreco, the same rows by hand through the
// company-and-price index, and BM_PisoPrecoSemIndice, those rows read past every index).
//
// A word anywhere in the description goes through the words index kept by the product writes
// (PRODUTO_PALAVRA). Beside it, by hand on the same database:
//   BM_PisoVarredura*      the LIKE over every description the list ran before the index (what
//                          the engine takes to answer without it)
//   BM_PisoIndice*         the index's range alone: the distinct products holding the word
// and BM_DescricaoRaraEscala the rare word in companies of 10, 100, 1,000 and 10,000 products
// (the cost follows what is found, not the size of the register); BM_DescricaoQualquerParteEscala
// the common word in the same companies (its cost follows the rows read in description order
// before the page is full).
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "stock/produtos.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace quorel;

namespace {

constexpr int Produtos = 100'000;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (1, 'N')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (2, 'N')"));
        for (int g = 1; g <= 40; ++g)
            dados.Conexao.executar(QStringLiteral("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (?, 1, ?, 'S')"),
                                   {g, QStringLiteral("GRUPO %1").arg(g)});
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
        // Companies 10 to 13 with 10, 100, 1,000 and 10,000 products described alike.
        for (int e = 0; e < 4; ++e) {
            const int n = int(std::pow(10, e + 1));
            dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (?, 'S')"), {10 + e});
            dados.Conexao.executar(QStringLiteral(
                                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                       "WHILE (I <= %1) DO BEGIN "
                                       "INSERT INTO PRODUTO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (%2 + :I, %3, "
                                       "DECODE(MOD(:I, 7), 0, 'ARROZ', 1, 'FEIJAO', 2, 'CAFE', 3, 'ACUCAR', 4, 'BISCOITO', 5, 'SABAO', 'LEITE') || ' ' || "
                                       "(MOD(:I, 997) + 1) || 'G LOTE ' || :I, 'S'); "
                                       "I = I + 1; END END")
                                       .arg(n)
                                       .arg(1'000'000 * (e + 1))
                                       .arg(10 + e));
        }
        t.commit();
        // Fresh index statistics, as a database that has lived a while has.
        for (const char* ix : {"IX_PRODUTO_DESCRICAO", "IX_PRODUTO_CODBARRA", "IX_PRODUTO_REFERENCIA", "PK_PRODUTO",
                               "IX_PRODUTO_PALAVRA", "IX_PRODUTO_PALAVRA_PRODUTO", "IX_PRODUTO_PALAVRA_ORDEM",
                               "IX_PRODUTO_EMPRESA_DESCRICAO", "IX_PRODUTO_EMPRESA_PR_VENDA"})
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
                             {porParte ? QStringLiteral("S") : QStringLiteral("N")});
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
// A word held by some 500 products of the company's 50,000: more than the page, far fewer than
// the register. Above the index's bound for candidates; it reaches one suffix only, whose entries
// are read in description order up to the 200th match (read through the descriptions, most of the
// company was walked before it).
void BM_DescricaoMedia(benchmark::State& s) { pesquisa(s, 3, "11G", true); }
void BM_CodigoBarras(benchmark::State& s) { pesquisa(s, 2, "7", false); }
void BM_Preco(benchmark::State& s) { pesquisa(s, 7, "4", false); }
BENCHMARK(BM_Codigo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoInicio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodigoBarras)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoQualquerParte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoRara)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoMedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preco)->Unit(benchmark::kMillisecond);

// One text searched anywhere in the description in a company of state.range(0) products.
void escala(benchmark::State& state, const QString& t)
{
    Ambiente& a = ambiente();
    a.dados.idEmpresa = 10 + int(std::log10(double(state.range(0)))) - 1;
    estoque::ProdutosLogica l(a.dados, a.dialogos);
    l.aoMostrar();
    l.cliqueTitulo(3);
    for (auto _ : state) {
        l.setTexto(t);
        benchmark::DoNotOptimize(l.produtos().registros());
    }
    state.counters["linhas"] = double(l.produtos().registros());
    a.dados.idEmpresa = 1;
}
void BM_DescricaoRaraEscala(benchmark::State& s) { escala(s, QStringLiteral("LOTE 9999")); }
// The common word ("ARROZ", one product in seven, all sorted after the "ACUCAR" ones): under the
// words index's bound up to 100 products, above it its one suffix's entries are read in order.
void BM_DescricaoQualquerParteEscala(benchmark::State& s) { escala(s, QStringLiteral("Z")); }
BENCHMARK(BM_DescricaoRaraEscala)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescricaoQualquerParteEscala)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Floors by hand: every row of one statement read (columns of the list, 200 at most).
void lerTudo(benchmark::State& state, const QString& sql, const QVariantList& p)
{
    Conexao& c = ambiente().dados.Conexao;
    qint64 linhas = 0;
    for (auto _ : state) {
        QSqlQuery q = c.executar(sql, p);
        linhas = 0;
        while (q.next())
            ++linhas;
    }
    state.counters["linhas"] = double(linhas);
}

const QString kVarredura = QStringLiteral(
    "SELECT FIRST 200 PRO.CODIGO, PRO.REFERENCIA, PRO.CODBARRA, PRO.DESCRICAO, PRO.LOCALIZACAO, PRO.PR_CUSTO, PRO.PR_VENDA, "
    "PRO.QTD_ATUAL, PRO.QTD_FISCAL, PRO.ATIVO, PRO.UNIDADE FROM PRODUTO PRO WHERE PRO.EMPRESA = 1 "
    "AND PRO.DESCRICAO LIKE ? AND PRO.ATIVO = 'S' ORDER BY PRO.DESCRICAO");
const QString kIndice = QStringLiteral(
    "SELECT DISTINCT PRODUTO FROM PRODUTO_PALAVRA WHERE EMPRESA = 1 AND SUFIXO STARTING WITH ?");

void BM_PisoVarreduraQualquerParte(benchmark::State& s) { lerTudo(s, kVarredura, {QStringLiteral("%Z%")}); }
void BM_PisoVarreduraRara(benchmark::State& s) { lerTudo(s, kVarredura, {QStringLiteral("%LOTE 9999%")}); }
void BM_PisoVarreduraMedia(benchmark::State& s) { lerTudo(s, kVarredura, {QStringLiteral("%11G%")}); }
void BM_PisoIndiceQualquerParte(benchmark::State& s) { lerTudo(s, kIndice, {QStringLiteral("Z")}); }
void BM_PisoIndiceRara(benchmark::State& s) { lerTudo(s, kIndice, {QStringLiteral("9999")}); }
BENCHMARK(BM_PisoVarreduraQualquerParte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoVarreduraRara)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoVarreduraMedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoIndiceQualquerParte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoIndiceRara)->Unit(benchmark::kMillisecond);

// By price: the list's columns of the company's first 200 active products from the typed price
// up, in price order, without the list's joins (the floor), and the same with the price kept
// away from any index (what the list cost before the company-and-price index: every product
// read and sorted).
const QString kPreco = QStringLiteral(
    "SELECT FIRST 200 PRO.CODIGO, PRO.REFERENCIA, PRO.CODBARRA, PRO.DESCRICAO, PRO.LOCALIZACAO, PRO.PR_CUSTO, PRO.PR_VENDA, "
    "PRO.QTD_ATUAL, PRO.QTD_FISCAL, PRO.ATIVO, PRO.UNIDADE FROM PRODUTO PRO WHERE PRO.EMPRESA = 1 "
    "AND PRO.PR_VENDA%1 >= ? AND PRO.ATIVO = 'S' ORDER BY PRO.PR_VENDA%1");
void BM_PisoPreco(benchmark::State& s) { lerTudo(s, kPreco.arg(QString()), {QStringLiteral("4")}); }
void BM_PisoPrecoSemIndice(benchmark::State& s) { lerTudo(s, kPreco.arg(QStringLiteral(" + 0")), {QStringLiteral("4")}); }
BENCHMARK(BM_PisoPreco)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoPrecoSemIndice)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
