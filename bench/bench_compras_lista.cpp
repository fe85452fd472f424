// The purchasing desk on the embedded engine.
//   ListaReaberta: the purchase list searched again (F5) over a company with 100,000 purchases,
//                  the period a whole year (about 8,300 rows): the first block of rows and the
//                  footer's total. Target: under 50 ms.
//   ArquivoDoMes:  a month of 2,000 finished purchases with their supplier XML written into the
//                  month's folder and zipped. Target: under 1.5 s.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "stock/purchases/arquivo_compras.h"
#include "stock/purchases/lista_compras.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

constexpr int Compras = 100000;
constexpr int ComXml = 2000;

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
        // A supplier NF-e of about 12 kB, as a small invoice of twenty items is.
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe><infNFe>");
        for (int i = 1; i <= 20; ++i)
            xml += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%1</cProd><xProd>PRODUTO DE TESTE NUMERO %1 COM DESCRICAO LONGA</xProd>"
                                  "<NCM>10063021</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>10.0000</qCom><vUnCom>12.3400000000</vUnCom>"
                                  "<vProd>123.40</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>123.40</vBC>"
                                  "<pICMS>18.00</pICMS><vICMS>22.21</vICMS></ICMS00></ICMS></imposto></det>")
                       .arg(i);
        xml += QStringLiteral("</infNFe></NFe></nfeProc>");
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, PESQUISA_POR_PARTE) VALUES (1, 'SP', 'N')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, FORN, UF) VALUES (1, 'FORNECEDOR', 'S', 'SP')"));
        // 100,000 purchases over twelve years, one in twelve of them in 2024; March 2024 holds
        // 2,000 finished ones with their XML.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO COMPRA (ID, EMPRESA, DTEMISSAO, DTENTRADA, FORNECEDOR, NOME, NR_NOTA, TOTAL, STATUS) VALUES "
                                   "(:I, 1, DATEADD(-MOD(:I, 4380) DAY TO DATE '2024-12-31'), DATEADD(-MOD(:I, 4380) DAY TO DATE '2024-12-31'), 1, "
                                   "'FORNECEDOR', :I, 100 + MOD(:I, 900), IIF(MOD(:I, 3) = 0, 'A', 'F')); I = I + 1; END END")
                                   .arg(Compras));
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK (X BLOB SUB_TYPE TEXT = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO COMPRA (ID, EMPRESA, DTEMISSAO, DTENTRADA, FORNECEDOR, NOME, NR_NOTA, TOTAL, STATUS, CHAVE, XML) "
                                   "VALUES (:I + 200000, 1, DATE '2024-03-15', DATE '2024-03-15', 1, 'FORNECEDOR', :I, 100, 'F', "
                                   "'3524033412874500015255001' || LPAD(:I, 9, '0') || '1123456780', :X); I = I + 1; END END")
                                   .arg(ComXml),
                               {xml});
        t.commit();
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void ListaReaberta(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    compras::ComprasLogica l(a.dados, a.dialogos);
    l.abrir(QDate(2024, 12, 31));
    l.filtro.inicio = QDate(2024, 1, 1);
    l.filtrar();
    for (auto _ : estado) {
        l.atualizar();
        benchmark::DoNotOptimize(l.totalCompras());
    }
    if (l.linhas() == 0 || l.totalCompras() <= Currency())
        estado.SkipWithError("lista vazia");
}
BENCHMARK(ListaReaberta)->Unit(benchmark::kMillisecond);

void ArquivoDoMes(benchmark::State& estado)
{
    Ambiente& a = ambiente();
    compras::ArquivoXmlCompra arq(a.dados, a.dialogos);
    for (auto _ : estado) {
        if (!arq.gerar(QDate(2024, 3, 1), QDate(2024, 3, 31)))
            estado.SkipWithError(a.dialogos.registros.last().texto.toStdString().c_str());
    }
    if (arq.xmlsGerados.size() != ComXml)
        estado.SkipWithError("arquivo incompleto");
}
BENCHMARK(ArquivoDoMes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
