// The NF-e browser on the embedded engine: 100,000 NF-e of two companies over four years, the
// list of one company's month searched again after a keystroke (the list read whole, with its
// items' reload and the footer's total).
//   NumeroPrefixo: the number column, three digits typed. Target: under 50 ms.
//   ChavePrefixo:  the key column, its first 32 digits typed. Target: under 50 ms.
//   NomeQualquerParte: the recipient column, a surname found anywhere in the name (the company
//                  searches by part). Target: under 300 ms.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "db/conexao.h"
#include "issuing/dmnfe.h"
#include "desks/nfe/nfe_consulta.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;
using namespace quorel::issuing;

namespace {

constexpr int NFes = 100000;
constexpr int Pessoas = 500;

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
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, NFE_SERIE, PESQUISA_POR_PARTE) VALUES (1, 'SP', 1, 'N')"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, UF, NFE_SERIE, PESQUISA_POR_PARTE) VALUES (2, 'SP', 1, 'N')"));
        // Recipients with the usual mix of first names and surnames.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PESSOA (CODIGO, RAZAO, CLI, UF, EMPRESA) VALUES (:I, "
                                   "DECODE(MOD(:I, 5), 0, 'MARIA', 1, 'JOSE', 2, 'ANA', 3, 'PEDRO', 'PAULO') || ' ' || "
                                   "DECODE(MOD(:I, 7), 0, 'SILVA', 1, 'SOUZA', 2, 'OLIVEIRA', 3, 'SANTOS', 4, 'PEREIRA', 5, 'LIMA', 'COSTA') || ' ' || :I, "
                                   "'S', 'SP', 1); I = I + 1; END END")
                                   .arg(Pessoas));
        // Two companies alternating, four years back from the end of 2024, all transmitted but
        // one in ten cancelled.
        dados.Conexao.executar(QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, ID_CLIENTE, DATA_EMISSAO, DATA_SAIDA, SITUACAO, TOTAL, "
                                   "CHAVE, PROTOCOLO, MOVIMENTO) VALUES (:I, :I, '1', '55', 1 + MOD(:I, 2), 1 + MOD(:I, %2), "
                                   "DATEADD(-MOD(:I / 2, 1460) DAY TO DATE '2024-12-31'), DATEADD(-MOD(:I / 2, 1460) DAY TO DATE '2024-12-31'), "
                                   "IIF(MOD(:I, 10) = 0, '3', '2'), 100 + MOD(:I, 900), "
                                   "'352403' || '12345678000195' || '55001' || LPAD(:I, 9, '0') || '1' || LPAD(MOD(:I * 7919, 100000000), 8, '0') || '0', "
                                   "'1352400' || LPAD(:I, 8, '0'), 'S'); I = I + 1; END END")
                                   .arg(NFes)
                                   .arg(Pessoas));
        t.commit();
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

// Each iteration is one keystroke: the text grows by its last character, then shrinks back, so
// every pass reopens the list.
void pesquisar(benchmark::State& estado, int coluna, const QString& texto, const char* porParte)
{
    Ambiente& a = ambiente();
    a.dados.Conexao.executar(QStringLiteral("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1"), {QString::fromLatin1(porParte)});
    ConsNFeLogica l(a.dados, a.dialogos, TdmNFe::global(a.dados));
    l.FormCreate(QDate(2024, 3, 31));
    l.tituloClicado(coluna);
    bool inteiro = false;
    for (auto _ : estado) {
        l.setPesquisa(inteiro ? texto : texto.chopped(1));
        inteiro = !inteiro;
        benchmark::DoNotOptimize(l.totalLista());
    }
    l.setPesquisa(texto);
    if (l.registros().isEmpty())
        estado.SkipWithError("nada encontrado");
    estado.counters["linhas"] = double(l.registros().size());
}

void NumeroPrefixo(benchmark::State& estado)
{
    pesquisar(estado, ConsNFeLogica::Numero, QStringLiteral("852"), "N");
}
BENCHMARK(NumeroPrefixo)->Unit(benchmark::kMillisecond);

void ChavePrefixo(benchmark::State& estado)
{
    pesquisar(estado, ConsNFeLogica::Chave, QStringLiteral("35240312345678000195550010000852"), "N");
}
BENCHMARK(ChavePrefixo)->Unit(benchmark::kMillisecond);

void NomeQualquerParte(benchmark::State& estado)
{
    pesquisar(estado, ConsNFeLogica::Cliente, QStringLiteral("SOUZA"), "S");
}
BENCHMARK(NomeQualquerParte)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
