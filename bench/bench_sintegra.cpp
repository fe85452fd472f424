// The Sintegra file of a busy month: 100,000 purchase items (2,000 invoices of 50 items) give
// 100,000 record-54 lines. Target: the whole file under 1 s. Three views: the generation as the
// screen runs it (every selection on the embedded engine, the lines, the file written; the
// month's loading reported beside it as carga_s), its floor (the record-54 selection read with
// nothing formatted), and the record-54 formatter into the file's bytes alone. The generation is
// also run for smaller months, of 10 to 10,000 items, each the month of a company of its own in
// the same database (the cost should grow linearly).
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "desks/bookkeeping/sintegra_geracao.h"
#include "bookkeeping/sintegra.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace quorel;

namespace {

constexpr int Notas = 2'000;
constexpr int ItensPorNota = 50;

// The smaller months: company, record-54 lines. Invoices of 50 items (one of 10 for the least).
struct MesMenor {
    int empresa, itens;
};
constexpr MesMenor kMesesMenores[] = {{2, 10}, {3, 100}, {4, 1'000}, {5, 10'000}};

struct AmbienteSintegra {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    QTemporaryDir home;
    AmbienteSintegra()
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
        TConexao& c = dados.Conexao;
        c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, UF, CIDADE, FONE, ENDERECO, NUMERO, BAIRRO, CEP) "
                                  "VALUES (1, 'PADARIA PAO QUENTE LTDA', 'PAO QUENTE', '06.157.250/0001-16', '110042490114', 'SP', "
                                  "'SAO PAULO', '1133334444', 'RUA DAS FLORES', '120', 'CENTRO', '01001000')"));
        c.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, UF) VALUES (10, 'MOINHO SUL', '12.345.678/0001-95', "
                                  "'0623079040081', 'MG')"));
        dados.idEmpresa = 1;
        // The month built inside the engine, as the other benches build theirs: a statement per
        // row from the client would time the loading, not the file.
        Transacao t(c);
        c.executar(QStringLiteral("EXECUTE BLOCK AS DECLARE P INTEGER = 1; BEGIN WHILE (P <= 500) DO BEGIN "
                                  "INSERT INTO PRODUTO (CODIGO, DESCRICAO, NCM, UNIDADE, EMPRESA, ATIVO) "
                                  "VALUES (:P, 'PRODUTO DE TESTE ' || :P, '11010010', 'UN', 1, 'S'); P = P + 1; END END"));
        c.executar(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE I INTEGER; DECLARE ID INTEGER = 0; BEGIN "
                       "WHILE (N <= %1) DO BEGIN "
                       "INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, DTENTRADA, MODELO, SERIE, NR_NOTA, STATUS, EHFISCAL, TOTAL_ST) "
                       "VALUES (:N, 1, 10, DATEADD(MOD(:N, 28) DAY TO DATE '2024-03-01'), '55', '1', 100000 + :N, 'F', 'S', 0); "
                       "I = 1; WHILE (I <= %2) DO BEGIN ID = ID + 1; "
                       "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, CFOP, ALIQ_ICMS, QTD, E_MEDIO, VL_ITEM, VL_OPERACAO, "
                       "DESCONTO, BASE_ICMS, VL_ICMS, CST_ICM, BASE_ST, VL_ST, VL_IPI, QTD_DEVOLVIDA) VALUES (:ID, :N, :I, "
                       "1 + MOD(:ID, 500), IIF(MOD(:I, 7) = 0, '1403', '1102'), 18, 2, 2, 25.5, 25.5, 0, 25.5, 4.59, '000', 0, 0, 0, 0); "
                       "I = I + 1; END N = N + 1; END END")
                       .arg(Notas)
                       .arg(ItensPorNota));
        // The smaller months' companies: documents and items numbered after the busy month's.
        int primeiraNota = Notas, primeiroItem = Notas * ItensPorNota;
        for (const MesMenor& m : kMesesMenores) {
            c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, UF, CIDADE, FONE, ENDERECO, NUMERO, BAIRRO, CEP) "
                                      "VALUES (?, 'PADARIA PAO QUENTE LTDA', 'PAO QUENTE', '06.157.250/0001-16', '110042490114', 'SP', "
                                      "'SAO PAULO', '1133334444', 'RUA DAS FLORES', '120', 'CENTRO', '01001000')"),
                       {m.empresa});
            const int itensPorNota = std::min(m.itens, ItensPorNota), notas = m.itens / itensPorNota;
            c.executar(QStringLiteral(
                           "EXECUTE BLOCK AS DECLARE N INTEGER = %1; DECLARE I INTEGER; DECLARE ID INTEGER = %2; BEGIN "
                           "WHILE (N <= %3) DO BEGIN "
                           "INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, DTENTRADA, MODELO, SERIE, NR_NOTA, STATUS, EHFISCAL, TOTAL_ST) "
                           "VALUES (:N, %4, 10, DATEADD(MOD(:N, 28) DAY TO DATE '2024-03-01'), '55', '1', 100000 + :N, 'F', 'S', 0); "
                           "I = 1; WHILE (I <= %5) DO BEGIN ID = ID + 1; "
                           "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, CFOP, ALIQ_ICMS, QTD, E_MEDIO, VL_ITEM, VL_OPERACAO, "
                           "DESCONTO, BASE_ICMS, VL_ICMS, CST_ICM, BASE_ST, VL_ST, VL_IPI, QTD_DEVOLVIDA) VALUES (:ID, :N, :I, "
                           "1 + MOD(:ID, 500), IIF(MOD(:I, 7) = 0, '1403', '1102'), 18, 2, 2, 25.5, 25.5, 0, 25.5, 4.59, '000', 0, 0, 0, 0); "
                           "I = I + 1; END N = N + 1; END END")
                           .arg(primeiraNota + 1)
                           .arg(primeiroItem)
                           .arg(primeiraNota + notas)
                           .arg(m.empresa)
                           .arg(itensPorNota));
            primeiraNota += notas;
            primeiroItem += notas * itensPorNota;
        }
        t.commit();
    }
    ~AmbienteSintegra() { Home::definir(QDir::tempPath()); }
};

// The month's loading, timed once: it is the set-up of the benchmarks, not what they measure.
double segundosDeCarga = 0;

AmbienteSintegra& ambiente()
{
    static AmbienteSintegra& a = []() -> AmbienteSintegra& {
        QElapsedTimer t;
        t.start();
        static AmbienteSintegra m;
        segundosDeCarga = t.nsecsElapsed() / 1e9;
        return m;
    }();
    return a;
}

// The generation of one company's month as the screen runs it; the record-54 lines it made.
int gerarSintegra(benchmark::State& s, AmbienteSintegra& a, int empresa)
{
    a.dados.idEmpresa = empresa;
    int linhas54 = 0;
    for (auto _ : s) {
        SintegraLogica l(a.dados, a.dialogos);
        l.aoMostrar(QDate(2024, 4, 10));
        // Every company's month goes to the same file name: the owner replaces the other's file.
        a.dialogos.confirmacoes = {true};
        if (!l.gerar(QDate(2024, 4, 10))) {
            const QString m = a.dialogos.mensagens().isEmpty() ? QStringLiteral("a geração falhou") : a.dialogos.mensagens().last();
            s.SkipWithError(m.toStdString().c_str());
            break;
        }
        linhas54 = l.contagem().r54;
    }
    a.dados.idEmpresa = 1;
    return linhas54;
}

void BM_GeracaoCompleta(benchmark::State& s)
{
    AmbienteSintegra& a = ambiente();
    s.counters["registros54"] = gerarSintegra(s, a, 1);
    s.counters["carga_s"] = segundosDeCarga;
}
BENCHMARK(BM_GeracaoCompleta)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same generation by the size of the month (record-54 lines): the busy month and the smaller
// ones.
void BM_GeracaoPorTamanho(benchmark::State& s)
{
    AmbienteSintegra& a = ambiente();
    int empresa = 1;
    for (const MesMenor& m : kMesesMenores)
        if (m.itens == s.range(0))
            empresa = m.empresa;
    const int linhas54 = gerarSintegra(s, a, empresa);
    if (linhas54 != s.range(0))
        s.SkipWithError("o mês não tem as linhas pedidas");
    s.counters["registros54"] = linhas54;
}
BENCHMARK(BM_GeracaoPorTamanho)->Arg(10)->Arg(100)->Arg(1'000)->Arg(10'000)->Arg(Notas* ItensPorNota)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the generation: the record-54 selection of the month read, every column of every
// row, with nothing formatted or written.
void BM_PisoLeitura54(benchmark::State& s)
{
    AmbienteSintegra& a = ambiente();
    for (auto _ : s) {
        QSqlQuery q = a.dados.Conexao.executar(
            QStringLiteral("SELECT P.CNPJ, C.MODELO, C.SERIE, C.NR_NOTA, I.CFOP, I.CST_ICM, I.CSOSN, I.ITEM, I.FK_PRODUTO, I.QTD, "
                           "I.VL_ITEM, I.BASE_ICMS, I.BASE_ST, I.VL_IPI, I.ALIQ_ICMS FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA "
                           "JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' "
                           "AND C.MODELO = '55' AND C.EMPRESA = ? AND C.SERIE <> '920'"),
            {QDate(2024, 3, 1), QDate(2024, 3, 31), 1});
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < 15; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        s.counters["linhas"] = n;
    }
}
BENCHMARK(BM_PisoLeitura54)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SoRegistros54(benchmark::State& s)
{
    for (auto _ : s) {
        ArquivoSintegra arquivo;
        for (int n = 1; n <= Notas; ++n)
            for (int i = 1; i <= ItensPorNota; ++i)
                arquivo.acrescentarReg54(QStringLiteral("12.345.678/0001-95"), QStringLiteral("55"), QStringLiteral("1"),
                                         QString::number(100000 + n), QStringLiteral("1102"), QStringLiteral("000"), QString(),
                                         QString::number(i), QString::number(1 + (n * i) % 500), 2, 25.5, 0, 25.5, 0, 0, 18);
        benchmark::DoNotOptimize(arquivo.bytes());
    }
}
BENCHMARK(BM_SoRegistros54)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
