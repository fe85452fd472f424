// Stock maintenance on the embedded engine, over 50,000 products and 1,000,000 document lines
// (purchases, sales with kits, NF-e, NFC-e, service orders, returns, adjustments).
//   RebuildReal / RebuildFiscal: every product's balance worked out again and written (each
//                  iteration starts from wrong balances). Target: under 5 s each.
//   SomaReal / SomaFiscal: the rebuild's sums alone (no product read, nothing written), to show
//                  how a rebuild's time splits between the engine's sums and the writes.
//   Inventario:    the inventory book by documents of a date, 50,000 rows, read from the fiscal
//                  documents' summaries. Target: under 2 s.
//   Historico:     one product's history, every kind of movement. Target: under 100 ms.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "db/dataset.h"
#include "stock/manutencao.h"
#include "stock/resumo_inventario.h"
#include "stock/saldos.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;
using namespace quorel::estoque;

namespace {

constexpr int Produtos = 50000;

struct Ambiente {
    QTemporaryDir home;
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};

    void bloco(const QString& corpo, int n)
    {
        dados.Conexao.executar(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN %2 I = I + 1; END END").arg(n).arg(corpo));
    }

    Ambiente()
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, PESQUISA_POR_PARTE, CRT) VALUES (1, 'SP', 'N', 1)"));
        dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'SEM CREDITO') MATCHING (CODIGO)"));
        dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES) VALUES (5102, 'VENDA', 'S', 'S') MATCHING (CODIGO)"));
        dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES) VALUES (1102, 'COMPRA', 'E', 'S') MATCHING (CODIGO)"));
        bloco(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO, QTD_ATUAL, QTD_FISCAL, PR_CUSTO, PR_VENDA, CSOSN, "
                             "TIPO, UNIDADE) VALUES (:I, 'PRODUTO ' || :I, 1, 'S', 0, 0, 2, 3, '102', '00-MERCADORIA PARA REVENDA', 'UN');"),
              Produtos);
        // 250,000 purchase lines: 25,000 purchases of ten lines, one in ten cancelled.
        bloco(QStringLiteral("INSERT INTO COMPRA (ID, EMPRESA, DTENTRADA, STATUS, EHFISCAL) VALUES (:I, 1, "
                             "DATEADD(-MOD(:I, 700) DAY TO DATE '2026-06-30'), IIF(MOD(:I, 10) = 0, 'C', 'F'), 'S');"),
              25000);
        bloco(QStringLiteral("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, E_MEDIO) VALUES (:I, 1 + (:I - 1) / 10, "
                             "MOD(:I, 10), 1 + MOD(:I * 7, %1), 20, 20);")
                  .arg(Produtos),
              250000);
        // 400,000 sale lines in 100,000 sales, and 50,000 kit components.
        bloco(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, FKEMPRESA, DATA_EMISSAO, SITUACAO) VALUES (:I, 1, "
                             "DATEADD(-MOD(:I, 700) DAY TO DATE '2026-06-30'), IIF(MOD(:I, 20) = 0, 'C', 'F'));"),
              100000);
        bloco(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (:I, 1 + (:I - 1) / 4, "
                             "MOD(:I, 4), 1 + MOD(:I * 13, %1), 1.5);")
                  .arg(Produtos),
              400000);
        bloco(QStringLiteral("INSERT INTO VENDAS_COMPOSICAO (CODIGO, FK_VENDA_DETALHE, ID_PRODUTO, QTD) VALUES (:I, :I * 8, "
                             "1 + MOD(:I * 17, %1), 2);")
                  .arg(Produtos),
              50000);
        // 100,000 NF-e lines (in and out), 100,000 NFC-e lines.
        bloco(QStringLiteral("INSERT INTO NFE_MASTER (CODIGO, NUMERO, FKEMPRESA, DATA_EMISSAO, SITUACAO, MOVIMENTO) VALUES (:I, :I, 1, "
                             "DATEADD(-MOD(:I, 700) DAY TO DATE '2026-06-30'), '2', IIF(MOD(:I, 2) = 0, 'S', 'E'));"),
              20000);
        // Authorised: their items carry the mark of the stock their authorisation moved.
        bloco(QStringLiteral("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, GERA_ES, CFOP, SITUACAO) VALUES (:I, 1 + (:I - 1) / 5, "
                             "MOD(:I, 5), 1 + MOD(:I * 19, %1), 3, 'S', IIF(MOD(1 + (:I - 1) / 5, 2) = 0, '5102', '1102'), '2');")
                  .arg(Produtos),
              100000);
        bloco(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, FKEMPRESA, DATA_EMISSAO, SITUACAO) VALUES (:I, :I, 1, "
                             "DATEADD(-MOD(:I, 700) DAY TO DATE '2026-06-30'), 'T');"),
              25000);
        bloco(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (:I, 1 + (:I - 1) / 4, "
                             "MOD(:I, 4), 1 + MOD(:I * 23, %1), 1);")
                  .arg(Produtos),
              100000);
        // 50,000 service-order lines, 25,000 lines of each kind of return, 50,000 adjustments.
        bloco(QStringLiteral("INSERT INTO OS_MASTER (CODIGO, FK_EMPRESA, DATA_INICIO, SITUACAO) VALUES (:I, 1, DATE '2026-01-10', "
                             "IIF(MOD(:I, 3) = 0, 'C', 'F'));"),
              10000);
        bloco(QStringLiteral("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD) VALUES (:I, 1 + (:I - 1) / 5, "
                             "1 + MOD(:I * 29, %1), 1);")
                  .arg(Produtos),
              50000);
        bloco(QStringLiteral("INSERT INTO DEVOLUCAO_MASTER (CODIGO, FKEMPRESA, DATA, SITUACAO) VALUES (:I, 1, DATE '2026-02-10', 'F');"
                             "INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, FK_EMPRESA, DATA, SITUACAO) VALUES (:I, 1, DATE '2026-02-11', 'F');"),
              5000);
        bloco(QStringLiteral("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_PRODUTO, QTD) VALUES (:I, 1 + (:I - 1) / 5, "
                             "1 + MOD(:I * 31, %1), 1);"
                             "INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_DEVOLVIDA) VALUES (:I, "
                             "1 + (:I - 1) / 5, 1 + MOD(:I * 37, %1), 1);")
                  .arg(Produtos),
              25000);
        bloco(QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (:I, 1 + MOD(:I * 41, %1), "
                             "IIF(MOD(:I, 2) = 0, 'E', 'S'), 1, 1, DATE '2026-03-01');")
                  .arg(Produtos),
              50000);
        t.commit();
        // The inventory's summaries folded, as the shop's reads keep them; the rows the fold
        // replaced are swept now, not inside the first timed run.
        dobrarResumoInventario(dados.Conexao, 1);
        for (const char* tabela : {"RESUMO_INVENTARIO", "RESUMO_INVENTARIO_ANO"})
            dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)));
        // Fresh index statistics, as the shop's database keeps them.
        dados.Conexao.executar(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 "
            "INTO :N DO EXECUTE STATEMENT 'SET STATISTICS INDEX ' || TRIM(:N); END"));
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void reconstruir(benchmark::State& estado, int modo)
{
    Ambiente& a = ambiente();
    AcertaSaldoLogica l(a.dados, a.dialogos, modo);
    int mudados = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        a.dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET QTD_ATUAL = -1, QTD_FISCAL = -1"));
        estado.ResumeTiming();
        mudados = l.executar();
    }
    if (mudados < Produtos / 2)
        estado.SkipWithError("poucos saldos reconstruídos");
}

void RebuildReal(benchmark::State& estado)
{
    reconstruir(estado, AcertaSaldoLogica::Real);
}
BENCHMARK(RebuildReal)->Unit(benchmark::kMillisecond)->Iterations(3);

void RebuildFiscal(benchmark::State& estado)
{
    reconstruir(estado, AcertaSaldoLogica::Fiscal);
}
BENCHMARK(RebuildFiscal)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rebuild's first half alone: every source's lines summed by product, read into the map the
// rebuild compares with the balances (what is left of a rebuild is reading the products and
// writing what changed).
void somaDocumentos(benchmark::State& estado, bool fiscal)
{
    Ambiente& a = ambiente();
    qsizetype produtos = 0;
    for (auto _ : estado)
        produtos = saldosDocumentos(a.dados, fiscal).size();
    if (produtos < Produtos / 2)
        estado.SkipWithError("poucos saldos somados");
    estado.counters["produtos"] = static_cast<double>(produtos);
}

void SomaReal(benchmark::State& estado)
{
    somaDocumentos(estado, false);
}
BENCHMARK(SomaReal)->Unit(benchmark::kMillisecond)->Iterations(3);

void SomaFiscal(benchmark::State& estado)
{
    somaDocumentos(estado, true);
}
BENCHMARK(SomaFiscal)->Unit(benchmark::kMillisecond)->Iterations(3);

void Inventario(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    InventarioLogica l(a.dados, a.dialogos);
    l.setData(QDate(2026, 12, 31));
    for (auto _ : estado) {
        a.dialogos.confirmacoes = {true};
        l.gerar();
    }
    if (a.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM INVENTARIO")).toInt() < Produtos / 2)
        estado.SkipWithError("inventário incompleto");
}
BENCHMARK(Inventario)->Unit(benchmark::kMillisecond)->Iterations(3);

// The grouped balances alone, of the same date: from the lines only (how the book read them
// before its summaries) and as the book reads them now.
void saldosInventario(benchmark::State& estado, bool resumo)
{
    Ambiente& a = ambiente();
    const ParametrosInventario p = parametrosInventario(QDate(2026, 12, 31));
    const QString origem = resumo ? sqlSaldosInventario(p.forma)
                                  : QStringLiteral("SELECT U.CODIGO AS PRODUTO, SUM(U.QTD) AS SALDO FROM (%1) U GROUP BY U.CODIGO").arg(sqlMovimentosInventario());
    int produtos = 0;
    for (auto _ : estado) {
        QSqlQuery q = a.dados.Conexao.executar(QStringLiteral("SELECT COUNT(*) FROM (%1) S WHERE S.SALDO > 0").arg(origem), [&](QSqlQuery& c) {
            c.bindValue(QStringLiteral(":EMPRESA"), 1);
            c.bindValue(QStringLiteral(":DATA"), p.data);
            c.bindValue(QStringLiteral(":MES"), resumo ? p.mes : QDate(1900, 1, 1));
            if (resumo)
                c.bindValue(QStringLiteral(":ANO"), p.ano);
        });
        produtos = q.next() ? q.value(0).toInt() : 0;
    }
    if (produtos < Produtos / 2)
        estado.SkipWithError("saldos incompletos");
    estado.counters["produtos"] = produtos;
}

void SaldosPelasLinhas(benchmark::State& estado)
{
    saldosInventario(estado, false);
}
BENCHMARK(SaldosPelasLinhas)->Unit(benchmark::kMillisecond)->Iterations(3);

void SaldosPeloResumo(benchmark::State& estado)
{
    saldosInventario(estado, true);
}
BENCHMARK(SaldosPeloResumo)->Unit(benchmark::kMillisecond)->Iterations(3);

void Historico(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    HistoricoLogica h(a.dados, a.dialogos);
    h.aoMostrar();
    h.setProduto(12345);
    qsizetype linhas = 0;
    for (auto _ : estado)
        linhas = h.consultar().registros();
    if (linhas == 0)
        estado.SkipWithError("histórico vazio");
    estado.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(Historico)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
