// Bank-slip collection: a return of 10,000 paid titles recorded and settled in one transaction
// (target: under 3 s), and 500 slips laid out in the standard layout and written as one PDF
// (target: under 3 s), on the embedded engine.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/conexao.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/boleto_fortes.h"
#include "finance/cobranca/retorno.h"
#include "testsupport/testdatabase.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace quorel;
using namespace quorel::bancos;
using namespace quorel::financeiro;

namespace {

// Times two separate jobs: settling a bank return against the database, and laying out slips as a
// PDF. The first gives every iteration a new Ambiente and a return filled by preencherRetorno,
// both prepared with the clock stopped, then times registrarRetorno and checks its count. The
// second uses no database: it builds its slips once and renders the same list in each iteration.
// This constant sizes both the seeded receivables and the return, which have to cover the same
// numbers.
constexpr int Titulos = 10'000;

// A whole database for one iteration, with one customer and a remittance row for each receivable.
// The company row names cash account 1 and plan 1, which are inserted right after it.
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
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, ID_CAIXA_GERAL, ID_PLANO_BOLETO) VALUES (1, 1, 1)"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, EMPRESA) VALUES (1, 'CAIXA', 'X', 1)"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (1, 'BOLETOS', 'C')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI) VALUES (1, 'CLIENTE', '52998224725', 'S')"));
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, DESCONTO, JUROS, VRECEBIDO, "
                                   "VL_RESTANTE, SITUACAO, FKEMPRESA, TIPO, NBOLETO, REMESSA) VALUES (:I, CURRENT_DATE, 1, 'B' || :I, 100, "
                                   "CURRENT_DATE + 30, 0, 0, 0, 100, 'A', 1, 'B', :I, 'S'); "
                                   "INSERT INTO CBR_REMESSA_TITULOS (ID_EMPRESA, ID_CBR_REMESSA, ID_CBR_TITULOS, NBOLETO, VALOR, CLI_RAZAOSOCIAL) "
                                   "VALUES (1, 1, :I, :I, 100, 'CLIENTE'); I = I + 1; END END")
                                   .arg(Titulos));
        t.commit();
    }
};

// The return file as the engine reads it: every title paid, the amount received only (as Banco
// do Brasil's CNAB 400 returns fill it).
void preencherRetorno(TVORaBoleto& b)
{
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    b.Cedente.Convenio = QStringLiteral("1234567");
    b.NumeroArquivo = 1;
    b.DataArquivo = QDate::currentDate();
    for (int i = 1; i <= Titulos; ++i) {
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QStringLiteral("17"));
        // The number starts with the 17 set as Carteira, so entry 7 reads 177, while
        // NumeroDocumento is the bare 7 that the receivable has as NBOLETO.
        t.setNossoNumero(QStringLiteral("17%1").arg(i));
        t.NumeroDocumento = QString::number(i);
        t.OcorrenciaOriginal.Tipo = toRetornoLiquidado;
        t.setValorDocumento(Currency::fromInt(100));
        // Equal to the title's value of 100, so no entry is a partial payment or an overpayment.
        t.ValorRecebido = Currency::fromInt(100);
        t.DataOcorrencia = QDate::currentDate();
    }
}

void BM_Retorno10000Titulos(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Settling changes the receivables, so each iteration needs newly seeded ones. Holding the
        // environment by pointer lets reset() below tear it down while the clock is stopped.
        auto a = std::make_unique<Ambiente>();
        TVORaBoleto b;
        preencherRetorno(b);
        state.ResumeTiming();
        const ResultadoRetorno r = registrarRetorno(a->dados, b, true, QStringLiteral("/tmp/"), QStringLiteral("BENCH.RET"),
                                                    QByteArray("0"), QStringLiteral("0"));
        // If any title is left unsettled the count falls short of 10,000, and the run is reported
        // as an error rather than as a fast time.
        if (r.liquidados != Titulos)
            state.SkipWithError("not every title was settled");
        state.PauseTiming();
        a.reset();
        state.ResumeTiming();
    }
}
// The count is fixed; each iteration also builds and seeds a database, a cost that the reported
// time leaves out.
BENCHMARK(BM_Retorno10000Titulos)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_500BoletosEmUmPdf(benchmark::State& state)
{
    // Declared before fc, which is given its address, so that it outlives fc.
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    b.Cedente.Nome = QStringLiteral("PADARIA SAO JOAO LTDA");
    b.Cedente.setCNPJCPF(QStringLiteral("06157250000116"));
    b.Cedente.setAgencia(QStringLiteral("1234"));
    b.Cedente.AgenciaDigito = QStringLiteral("5");
    b.Cedente.setConta(QStringLiteral("98765"));
    b.Cedente.ContaDigito = QStringLiteral("0");
    b.Cedente.Convenio = QStringLiteral("1234567");
    for (int i = 1; i <= 500; ++i) {
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QStringLiteral("17"));
        t.setNossoNumero(QString::number(i));
        t.NumeroDocumento = QString::number(i);
        // Due dates cycle through 30 days: i = 30 falls on 10 June, i = 1 on 11 June and i = 29 on
        // 9 July.
        t.setVencimento(QDate(2026, 6, 10).addDays(i % 30));
        t.DataDocumento = QDate(2026, 5, 20);
        t.setValorDocumento(Currency::fromInt(100 + i));
        t.Sacado().NomeSacado = QStringLiteral("CLIENTE %1").arg(i);
        t.Sacado().CNPJCPF = QStringLiteral("52998224725");
        t.LocalPagamento = QStringLiteral("PAGAVEL EM QUALQUER BANCO");
        t.Mensagem = {QStringLiteral("NAO RECEBER APOS 30 DIAS")};
    }
    TVORaBoletoFCFortes fc;
    fc.setVORaBoleto(&b);
    for (auto _ : state) {
        QByteArray pdf;
        // Writing to memory keeps file output out of the time. The buffer works on pdf, which
        // therefore has to be declared first.
        QBuffer buf(&pdf);
        buf.open(QIODevice::WriteOnly);
        fc.GerarPDF(buf);
        benchmark::DoNotOptimize(pdf.size());
    }
}
BENCHMARK(BM_500BoletosEmUmPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must be
    // set before it. With "offscreen" the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
