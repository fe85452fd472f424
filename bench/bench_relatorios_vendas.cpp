// The owner's reports on the embedded engine, over 1,000,000 sale lines of 20,000 products (250,000
// closed sales of four lines in 2025, two companies, ten salespeople; each company's sales paid in
// both methods, so the dashboard's chart has two bars).
//   CurvaAbc:          the ABC curve of every sale of every company: read, classified and
//                      written under its run key in one transaction. Target: under 1 s.
//   ComissaoResumida:  the commission summary of the year, every company. Target: under 500 ms.
//   DashboardAno:      the dashboard's "Nesse Ano" load (cards, top ten, chart). Target: under 300 ms.
//   DobraDoDia:        folding the sale summaries' changes of 700 more sales (2,800 lines) into
//                      their year, month and day (the reports fold only past 20,000 pending rows).
// The reports read the sale summaries the triggers keep; the set-up folds what the bulk insert
// left pending, as a report run would (not timed).
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "sales/comissao.h"
#include "sales/curva_abc.h"
#include "sales/dashboard.h"
#include "sales/resumo_vendas.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

constexpr int Vendas = 250000;
constexpr int Produtos = 20000;

struct Ambiente {
    QTemporaryDir home;
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};

    Ambiente()
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        auto& c = dados.Conexao;
        c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, FANTASIA, UF, PESQUISA_POR_PARTE) VALUES (1, 'LOJA', 'SP', 'N')"));
        c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, FANTASIA, UF, PESQUISA_POR_PARTE) VALUES (2, 'FILIAL', 'SP', 'N')"));
        c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (1, 'DINHEIRO', 'D', 'S')"));
        c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (2, 'CARTAO', 'C', 'S')"));
        c.executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10) DO BEGIN "
                                  "INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA) VALUES (:I, 'VENDEDOR ' || :I, 1, 'S', :I * 0.75); "
                                  "I = I + 1; END END"));
        c.executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, UNIDADE, EMPRESA, ATIVO) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 1 + MOD(:I, 97), 'UN', 1, 'S'); I = I + 1; END END")
                       .arg(Produtos));
        c.executar(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE P INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, FK_VENDEDOR, DATA_EMISSAO, SUBTOTAL, DESCONTO, TOTAL) "
                       "VALUES (:I, 'F', 1 + MOD(:I, 2), 1 + MOD(:I, 10), DATEADD(MOD(:I, 365) DAY TO DATE '2025-01-01'), 40, 0, 40); "
                       "J = 1; WHILE (J <= 4) DO BEGIN P = 1 + MOD(:I * 7 + J * 13 + MOD(:I, 50) * MOD(:I, 50), %2); "
                       "INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL) "
                       "VALUES (:I * 4 + :J, :I, :J, :P, 1, 10, 10, 0, 10); J = J + 1; END "
                       "INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO, TIPO) "
                       "VALUES (:I, :I, 1 + MOD(:I / 2, 2), 40, 0, 'F', 'V'); I = I + 1; END END")
                       .arg(Vendas)
                       .arg(Produtos));
        t.commit();
        c.executar(QStringLiteral("SET STATISTICS INDEX IX_VENDAS_MASTER_SITUACAO_DATA"));
        vendas::dobrarResumoVendas(c, 1);
        // The rows the fold replaced are swept now, not inside the first timed run.
        for (const char* tabela : {"RESUMO_VENDA_PRODUTO", "RESUMO_VENDA_PRODUTO_ANO", "RESUMO_VENDA_DIA", "RESUMO_VENDA_FORMA"})
            c.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)));
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void CurvaAbc(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    vendas::CurvaAbcLogica l(a.dados);
    for (auto _ : estado) {
        if (!l.gerar(a.dialogos))
            estado.SkipWithError("curva não gerada");
    }
    if (l.linhas().size() < Produtos / 2)
        estado.SkipWithError("curva incompleta");
}
BENCHMARK(CurvaAbc)->Unit(benchmark::kMillisecond)->Iterations(5);

void ComissaoResumida(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    vendas::ComissaoLogica l(a.dados);
    l.inicio = QDate(2025, 1, 1);
    l.fim = QDate(2025, 12, 31);
    qsizetype n = 0;
    for (auto _ : estado)
        n = l.resumo().size();
    if (n != 10)
        estado.SkipWithError("resumo incompleto");
}
BENCHMARK(ComissaoResumida)->Unit(benchmark::kMillisecond)->Iterations(5);

void DashboardAno(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    vendas::DashboardLogica l(a.dados);
    for (auto _ : estado)
        l.definirPeriodo(vendas::TPeriodo::pAno, QDate(2025, 6, 30));
    if (l.top.size() != 10 || l.grafico.size() != 2)
        estado.SkipWithError("dashboard incompleto");
}
BENCHMARK(DashboardAno)->Unit(benchmark::kMillisecond)->Iterations(5);

void DobraDoDia(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    int dia = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        // 700 closed sales of four lines on one more day of 2025, as the counters write them.
        const int primeira = Vendas + 1 + dia * 700;
        a.dados.Conexao.executar(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE J INTEGER; BEGIN WHILE (I < %1 + 700) DO BEGIN "
                           "INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, FK_VENDEDOR, DATA_EMISSAO, SUBTOTAL, DESCONTO, TOTAL) "
                           "VALUES (:I, 'A', 1 + MOD(:I, 2), 1 + MOD(:I, 10), DATE '2025-12-%2', 40, 0, 40); "
                           "J = 1; WHILE (J <= 4) DO BEGIN "
                           "INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL) "
                           "VALUES (:I * 4 + :J, :I, :J, 1 + MOD(:I * 7 + :J * 13, %3), 1, 10, 10, 0, 10); J = J + 1; END "
                           "INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO, TIPO) "
                           "VALUES (:I, :I, 1 + MOD(:I / 2, 2), 40, 0, 'F', 'V'); "
                           "UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = :I; I = I + 1; END END")
                .arg(primeira)
                .arg(10 + dia % 20)
                .arg(Produtos));
        ++dia;
        estado.ResumeTiming();
        if (vendas::dobrarResumoVendas(a.dados.Conexao, 1) == 0)
            estado.SkipWithError("nada dobrado");
    }
}
BENCHMARK(DobraDoDia)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
