// The receivables list reopened after one keystroke on 200,000 receivables of two companies
// (targets: under 50 ms by number or by due date, under 150 ms for a name searched anywhere), and
// a batch of 50 receivables settled in one transaction (target: under 100 ms), on the embedded
// engine.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/conexao.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/cons_receber.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace quorel;
using namespace quorel::financeiro;

namespace {

constexpr int Receber = 200'000;
constexpr int Clientes = 2'000;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE, ID_CAIXA_GERAL) VALUES (1, 'S', 1)"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, PESQUISA_POR_PARTE) VALUES (2, 'S')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, EMPRESA) VALUES (1, 'CAIXA', 'X', 1)"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (1, 'RECEBIMENTOS', 'C')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, TAXA) VALUES (1, 'DINHEIRO', 'D', 0)"));
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI) VALUES (:I, 'CLIENTE ' || :I || IIF(MOD(:I, 7) = 0, ' SILVA', ' SOUZA'), "
                                   "LPAD(:I, 11, '0'), 'S'); I = I + 1; END END")
                                   .arg(Clientes));
        // Half of them belong to each company; due dates over five years; a tenth settled.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, HISTORICO, DESCONTO, JUROS, VRECEBIDO, "
                                   "VL_RESTANTE, SITUACAO, FKEMPRESA, TIPO, FLAG) VALUES (:I, DATEADD(-(1826 - MOD(:I * 7, 1826)) DAY TO CURRENT_DATE), "
                                   "MOD(:I, %2) + 1, 'NF' || :I, MOD(:I, 500) + 10.5, DATEADD(-(1796 - MOD(:I * 7, 1826)) DAY TO CURRENT_DATE), "
                                   "'VENDA', 0, 0, IIF(MOD(:I, 10) = 0, MOD(:I, 500) + 10.5, 0), IIF(MOD(:I, 10) = 0, 0, MOD(:I, 500) + 10.5), "
                                   "IIF(MOD(:I, 10) = 0, 'T', 'A'), MOD(:I, 2) + 1, 'T', 'N'); I = I + 1; END END")
                                   .arg(Receber)
                                   .arg(Clientes));
        t.commit();
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

// One keystroke in the search box: the list runs again and its first rows and totals arrive.
void BM_ListaAposTecla(benchmark::State& state)
{
    Ambiente& a = ambiente();
    ConsReceberLogica l(a.dados, a.dialogos);
    l.abrir();
    const int coluna = int(state.range(0));
    l.cliqueTitulo(coluna);
    const QString texto = coluna == 1 ? QStringLiteral("123456") : coluna == 5 ? QStringLiteral("SILV")
                                                                               : QStringLiteral("1");
    int i = 0;
    for (auto _ : state) {
        // Alternate between two texts so every run is a new search.
        l.setTexto(i++ % 2 ? texto : texto.left(texto.size() - 1));
        benchmark::DoNotOptimize(l.linhas());
    }
    if (!a.dialogos.mensagens().isEmpty())
        state.SkipWithError(a.dialogos.mensagens().last().toStdString().c_str());
    state.counters["linhas"] = double(l.linhas());
    state.counters["total"] = double(l.totalLinhas());
}
BENCHMARK(BM_ListaAposTecla)->Arg(1)->Arg(6)->Arg(5)->ArgName("coluna")->Unit(benchmark::kMillisecond);

// A batch of 50 selected receivables of one customer settled at once.
void BM_Lote50(benchmark::State& state)
{
    Ambiente& a = ambiente();
    int cliente = 1001;
    for (auto _ : state) {
        state.PauseTiming();
        // 50 open receivables of the next customer of company 1 with none settled, selected.
        do
            cliente += 2;
        while ((cliente - 1) % 10 == 0);
        QList<int> codigos;
        QSqlQuery q = a.dados.Conexao.executar(QStringLiteral("SELECT FIRST 50 CODIGO FROM CRECEBER WHERE FKCLIENTE = ? AND FKEMPRESA = 1 "
                                                              "AND SITUACAO = 'A' ORDER BY CODIGO"),
                                               {cliente});
        while (q.next())
            codigos << q.value(0).toInt();
        q.finish();
        for (int c : codigos)
            a.dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET FLAG = 'S' WHERE CODIGO = ?"), {c});
        BaixaReceberLoteLogica l(a.dados, a.dialogos);
        if (!l.preparar(cliente)) {
            state.SkipWithError("no batch");
            break;
        }
        l.plano = 1;
        l.formaPagamento = 1;
        l.totalPago = l.totalFinal;
        state.ResumeTiming();
        if (!l.gravar() || l.baixas().size() != 50) {
            state.SkipWithError("batch not saved");
            break;
        }
    }
}
BENCHMARK(BM_Lote50)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
