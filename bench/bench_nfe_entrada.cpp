// A supplier's NF-e of 990 items, every item already linked to a product, staged and finished into
// a purchase with its payables on the embedded engine. Target: under 1 s for both together.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "desks/nfe/nfe_entrada.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

// Times the path of a signed supplier invoice from its XML text to a generated purchase. Ambiente
// prepares the database and one signed XML, whose item codes P1 to P990 match the product links it
// inserts; this constant sets the length of both loops and keeps them in step. Each round gives a
// copy of the XML its own number and passes it through a new EntradaNFe: abrir, importarXml, then
// finalizar.
constexpr int Itens = 990;

// Members are built in this order and destroyed in reverse: dados takes dialogos, so it must come
// after it, and it is gone before the banco it connects to.
struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    QString xml;
    // Last number used; it is raised before use, so the first round gets 1001 and the fifth 1005.
    int numero = 1000;

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, LUCRO_PADRAO, RATEAR_FRETE) VALUES (1, 'SP', 40, 'S')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, FORN, UF, CNPJ) VALUES (1, 'FORNECEDOR', 'S', 'SP', "
                                              "'12.345.678/0001-95')"));
        // Every supplier item already linked: code Pn to product n, 12 units a box.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, PR_CUSTO, PR_VENDA, MARGEM) VALUES (:I, 'PRODUTO ' || :I, 1, 1, 2, 100); "
                                   "INSERT INTO XMLPRODUTO (ID_PRODUTO_LOCAL, ID_FORNECEDOR, ID_PRODUTO_FORN, FKEMPRESA, UN_E, UN_S, QTD_E, QTD_S, FK_GRUPO, CFOP) "
                                   "VALUES (:I, 1, 'P' || :I, 1, 'CX', 'UN', 1, 12, 0, '1102'); I = I + 1; END END")
                                   .arg(Itens));
        t.commit();
        teste::NFeXml n;
        for (int i = 1; i <= Itens; ++i) {
            teste::ItemXml it;
            it.cProd = QStringLiteral("P%1").arg(i);
            it.xProd = QStringLiteral("ITEM DO FORNECEDOR %1").arg(i);
            // The three texts must agree: 5 * 12.00 = 60.00, which is also the PIS base.
            it.qCom = QStringLiteral("5.0000");
            it.vUnCom = QStringLiteral("12.00");
            it.vProd = QStringLiteral("60.00");
            it.vBCPis = QStringLiteral("60.00");
            n.itens << it;
        }
        // The two instalments add up to vNF: 30000.00 + 30000.00 = 60000.00.
        n.dups = {{QStringLiteral("001"), QStringLiteral("2030-01-10"), QStringLiteral("30000.00")},
                  {QStringLiteral("002"), QStringLiteral("2030-02-10"), QStringLiteral("30000.00")}};
        n.vNF = QStringLiteral("60000.00");
        xml = teste::nfeFornecedorAssinada(n);
    }
};

void BM_EstagiarEFinalizar990Itens(benchmark::State& state)
{
    // Built once per call and outside the loop, so filling the database and signing the XML are
    // not timed.
    Ambiente a;
    for (auto _ : state) {
        // A new number each round: a finished purchase of the same number would be refused.
        state.PauseTiming();
        // Marks the purchases of earlier rounds as finished, so none is left open when the next
        // one starts; in the first round there is none to change.
        a.dados.Conexao.executar(QStringLiteral("UPDATE COMPRA SET STATUS = 'F'"));
        QString xml = a.xml;
        // Relies on the template holding exactly this text: with any other number replace would
        // change nothing and all rounds would carry the same one.
        xml.replace(QStringLiteral("<nNF>1234</nNF>"), QStringLiteral("<nNF>%1</nNF>").arg(++a.numero));
        state.ResumeTiming();
        issuing::EntradaNFe e(a.dados, a.dialogos);
        e.abrir();
        e.importarXml(xml);
        // An empty handler, set before finalizar, so that opening the new purchase does nothing
        // here.
        e.abrirCompra = [](int, const QString&) {};
        const int compra = e.finalizar();
        // A round counts only if finalizar returns a positive purchase code and leaves no staged
        // items behind.
        if (compra <= 0 || e.itens().size() != 0)
            state.SkipWithError("a compra não foi gerada");
    }
}
// The fixed count keeps the library from choosing its own, so the database grows by the same five
// purchases in each run.
BENCHMARK(BM_EstagiarEFinalizar990Itens)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
