// The IBPT import: a table of 15,000 rows in the published column layout (NCM rows, some with
// exceptions, and service codes that are read but not stored) read from its file, and the
// database table replaced by it in one transaction, on the embedded engine with forced writes on.
// Target: reading and replacing together under 2 s. Two more views: the reading alone, and the
// replacement of a table already full (the usual case: the shop updates every six months).
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "desks/bookkeeping/ibpt_importacao.h"
#include "bookkeeping/ibpt.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

constexpr int Linhas = 15'000;

QString criarTabela(const QTemporaryDir& pasta)
{
    const QString caminho = pasta.filePath(QStringLiteral("ibpt.csv"));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    QByteArray b("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;"
                 "versao;fonte\r\n");
    for (int i = 0; i < Linhas; ++i) {
        const bool servico = i % 20 == 19;
        const QString codigo = servico ? QStringLiteral("%1.%2").arg(i / 100, 2, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("%1").arg(10000000 + i * 7 - (i % 10 == 5 ? 7 : 0));
        const QString ex = i % 10 == 5 ? QStringLiteral("01") : QString();
        b += QStringLiteral("%1;%2;%3;\"Mercadoria de teste número %4; com descrição longa\";%5,%6;%7.45;18,00;0;01/07/2026;31/12/2026;"
                            "A1B2C3;26.1.B;IBPT/empresometro.com.br\r\n")
                 .arg(codigo, ex, servico ? QStringLiteral("1") : QStringLiteral("0"))
                 .arg(i)
                 .arg(i % 30)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(i % 25)
                 .toLatin1();
    }
    f.write(b);
    return caminho;
}

struct AmbienteIBPT {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    QTemporaryDir pasta;
    QString arquivo;
    AmbienteIBPT()
    {
        banco.conexao().fechar();
        if (!teste::BancoTeste::noServidor())
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), QStringLiteral("-user"), banco.config().usuario, banco.config().caminho});
        dados.conectar(banco.config());
        arquivo = criarTabela(pasta);
    }
};

AmbienteIBPT& ambiente()
{
    static AmbienteIBPT a;
    return a;
}

void BM_LerEGravar(benchmark::State& s)
{
    AmbienteIBPT& a = ambiente();
    for (auto _ : s) {
        IBPTLogica l(a.dados, a.dialogos);
        l.arquivo = a.arquivo;
        if (!l.atualizar())
            s.SkipWithError("a importação falhou");
    }
    s.counters["linhas"] = Linhas;
}
BENCHMARK(BM_LerEGravar)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SoLeitura(benchmark::State& s)
{
    AmbienteIBPT& a = ambiente();
    for (auto _ : s) {
        TVORaIBPTax t;
        benchmark::DoNotOptimize(t.AbrirTabela(a.arquivo));
    }
}
BENCHMARK(BM_SoLeitura)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
