// Saving an NF-e of 990 items on the embedded engine: the header amounts apportioned, every tax
// step of every item, the items written back and the header totals, in one transaction.
// Target: under 1 s.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/currency.h"
#include "desks/nfe/editor_nfe.h"
#include "testsupport/testdatabase.h"

#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

constexpr int Itens = 990;

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    int nfe = 0;

    Ambiente()
    {
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        const auto sql = [this](const char* s) { dados.Conexao.executar(QString::fromUtf8(s)); };
        sql("INSERT INTO EMPRESA (CODIGO, UF, CRT, NFE_SERIE, N_INICIAL_NFE, USAR_NUMERO_INICIAL, PUXA_CFOP_PRODUTO, RECOLHE_FCP, "
            "DIFAL_ORIGEM, DIFAL_DESTINO) VALUES (1, 'SP', 3, 1, 1, 'N', 'S', 'S', 0, 100)");
        sql("INSERT INTO VENDAS_PARAMETROS (EMPRESA, FORMAEMISSAO, GERA_FI_ES) VALUES (1, 0, 'N')");
        sql("INSERT INTO TABELA_ICMS (ORIGEM, SP, RJ) VALUES ('SP', 18, 12)");
        sql("INSERT INTO TABELA_ICMS (ORIGEM, SP, RJ) VALUES ('RJ', 12, 20)");
        // A final consumer in another state: FCP and DIFAL run too.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, UF, ISENTO, REGIME_TRIBUTARIO, CLI, EMPRESA) "
            "VALUES (1, 'MARIA DA SILVA', '529.982.247-25', 'RJ', '2', 'NORMAL', 'S', 1)");
        sql("INSERT INTO IBPT (CODIGO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) VALUES ('84713012', '13.45', '15.00', '18.00', '2.5')");
        // Products of every kind of code: own ICMS, reduced base, ST, deferral.
        sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 990) DO BEGIN "
            "INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, UNIDADE, PR_VENDA, QTD_ATUAL, CSTICMS, CST_EXTERNO, ALIQ_ICM, "
            "ALIQ_ICMS_EXTERNO, ALIQ_IPI, ALIQ_PIS, ALIQ_COF, NCM, CODBARRA, CFOP, CFOP_EXTERNO, FCP, MVA, MVA_NORMAL, REDUCAO_BASE, "
            "ICMS_DIFERIDO, PESO_L, PESO_B) VALUES (:I, 1, 'S', 'PRODUTO ' || :I, 'UN', MOD(:I, 97) + 0.33, 1000, "
            "DECODE(MOD(:I, 4), 0, '000', 1, '020', 2, '010', '051'), DECODE(MOD(:I, 4), 0, '000', 1, '020', 2, '010', '051'), "
            "18, 12, 5, 1.65, 7.6, '84713012', '789' || LPAD(:I, 10, '0'), '5102', 6102, 2, 40, 35.5, 10, 33.3333, 0.5, 0.6); "
            "I = I + 1; END END");
        t.commit();
        issuing::EditorNFe e(dados, dialogos);
        nfe = e.novaNFe();
        e.escolherDestinatario(1);
        e.gravarCabecalho();
        for (int i = 1; i <= Itens; ++i) {
            issuing::ItemNFe item = e.novoItem();
            item.produto = i;
            item.descricao = QStringLiteral("PRODUTO %1").arg(i);
            e.BuscaProduto(item);
            item.qtd = Currency::fromInt(1 + i % 5);
            item.recalcularTotal();
            e.salvarItem(item);
        }
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void BM_GravarNFe990Itens(benchmark::State& state)
{
    Ambiente& a = ambiente();
    issuing::EditorNFe e(a.dados, a.dialogos);
    e.abrir(a.nfe);
    int n = 0;
    for (auto _ : state) {
        // A different discount and freight each time: every share and tax changes.
        e.definir(QStringLiteral("DESCONTO"), Currency::fromInt(10 + n % 7));
        e.definir(QStringLiteral("FRETE"), Currency::fromInt(25 + n % 3));
        ++n;
        if (!e.gravarNFe())
            state.SkipWithError("a NF-e não foi gravada");
    }
}
BENCHMARK(BM_GravarNFe990Itens)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
