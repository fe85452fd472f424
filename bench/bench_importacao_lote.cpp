// A folder of 1,000 supplier NF-e of 20 items each imported into purchases on the embedded
// engine: each file read, its supplier found, its products found or created, and one purchase
// with its items written in one transaction. Half the items are products already registered,
// half are new to the register. Target: under 10 s for the folder.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/conexao.h"
#include "desks/nfe/importacao_lote.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

// Fills a new database and a folder of generated notes with the clock stopped, then times one call
// that imports the whole folder. The result is checked against these two constants, so the
// generator and the check stay in step when either changes.
constexpr int Notas = 1000;
constexpr int Itens = 20;

struct Ambiente {
    // Members are destroyed in reverse order: the folder goes first, then the connection in dados,
    // then the dialogs it refers to, and the database last.
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    QTemporaryDir pasta;

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, CFOP, CSOSN, CST_ICMS) VALUES (1, 'SP', '5102', '102', '000')"));
        // The loop runs inside the engine as one statement. The descriptions PRODUTO 1 to PRODUTO
        // 2000 must match the names the notes use below.
        dados.Conexao.executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                                              "INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, PR_CUSTO, PR_VENDA) VALUES (:I, 'PRODUTO ' || :I, 1, 1, 2); "
                                              "I = I + 1; END END"));
        t.commit();
        // Ten suppliers; items 1-10 of each note are registered products, 11-20 new ones.
        for (int n = 0; n < Notas; ++n) {
            teste::NFeXml x;
            // Notes 0, 10, 20 and so on share a supplier, 100 notes each. As 10 is even, a
            // supplier's state never changes between its notes.
            x.cnpj = QStringLiteral("%1").arg(12345678000100LL + n % 10, 14, 10, QLatin1Char('0'));
            x.uf = n % 2 ? QStringLiteral("SP") : QStringLiteral("RJ");
            x.nNF = QString::number(n + 1);
            // The 25 fixed digits and the 19 padded ones make the 44 of an access key; n + 1 makes
            // it different on each note.
            x.chave = QStringLiteral("3524011122233300018155001%1").arg(n + 1, 19, 10, QLatin1Char('0'));
            for (int i = 1; i <= Itens; ++i) {
                teste::ItemXml it;
                it.cProd = QStringLiteral("P%1").arg(i);
                // Note 0 uses products 2 to 11, and item 10 of note 199 wraps round to product 1,
                // so each registered product appears five times in all. The new names hold both
                // note and item number and never repeat.
                it.xProd = i <= 10 ? QStringLiteral("PRODUTO %1").arg((n * 10 + i) % 2000 + 1) : QStringLiteral("NOVO %1 %2").arg(n).arg(i);
                it.qCom = QStringLiteral("2.0000");
                it.vUnCom = QStringLiteral("3.00");
                it.vProd = QStringLiteral("6.00");
                it.vBCPis = QStringLiteral("6.00");
                x.itens << it;
            }
            QFile f(pasta.filePath(QStringLiteral("%1.xml").arg(n, 4, 10, QLatin1Char('0'))));
            // A file that can't be opened is skipped here and shows up later as a missing import
            // in the final check.
            if (f.open(QIODevice::WriteOnly))
                f.write(teste::nfeFornecedorAssinada(x).toUtf8());
        }
    }
};

void BM_ImportarPastaDe1000NFe(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a fresh database, because the check counts every row of
        // COMPRA_ITENS and expects exactly 1000 × 20 = 20,000.
        Ambiente a;
        issuing::ImportacaoXml imp(a.dados, a.dialogos, issuing::TipoImportacaoXml::Compra);
        imp.caminho = a.pasta.path();
        imp.notas = issuing::ListarArquivos(imp.caminho);
        state.ResumeTiming();
        const auto r = imp.processar();
        state.PauseTiming();
        const int itens = a.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM COMPRA_ITENS")).toInt();
        if (r.importados != Notas || r.falhas != 0 || itens != Notas * Itens)
            state.SkipWithError(("importação incompleta: " + imp.erros.value(0)).toUtf8().constData());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportarPastaDe1000NFe)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt's SQL drivers need an application object, so it is created before any benchmark opens a
    // connection.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
