// Both SPED files of a busy month on the embedded engine: 20,000 NFC-e with 100,000 items,
// 2,000 NF-e with 10,000 items and 1,000 purchases with 5,000 items, staged into the work tables
// and written (the EFD ICMS/IPI file, then the EFD-Contribuições one).
// Target: under 15 s for the two. Beside it a floor: the month's NFC-e items copied into the item
// work table inside the engine.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "bookkeeping/app/sped_geracao.h"
#include "testsupport/testdatabase.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

struct Mes {
    QTemporaryDir home;
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados { dialogos };

    Mes()
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        const auto sql = [this](const char* s) { dados.Conexao.executar(QString::fromUtf8(s)); };
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, UF, ID_CIDADE, CRT) VALUES (1, 'MERCADO LTDA', 'MERCADO', "
            "'11222333000181', '1015495185', 'PR', 4106902, 3)");
        sql("INSERT INTO CONTADOR (CODIGO, NOME, CPF, CRC, COD_MUN) VALUES (1, 'CONTADOR', '12345678909', 'PR-1', 4106902)");
        sql("INSERT INTO SPED_CONFIG (FK_EMPRESA, IND_PERFIL, IND_ATIV, COD_INC_TRIB) VALUES (1, 'A', 'C', '1')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('UN', 'UNIDADE')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ENDERECO, CODMUN) VALUES (1, 'FORNECEDOR', '76676436000167', 'RUA B', 4106902)");
        sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
            "INSERT INTO PRODUTO (CODIGO, DESCRICAO, UNIDADE, NCM, TIPO, EMPRESA) VALUES (:I, 'PRODUTO ' || :I, 'UN', '09012100', "
            "'00-MERCADORIA', 1); I = I + 1; END END");
        sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= 1000) DO BEGIN "
            "INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, STATUS, MODELO, SERIE, NR_NOTA, DTEMISSAO, DTENTRADA, TOTAL, SUBTOTAL, "
            "BASE_ICM, TOTAL_ICM, BASE_ST, TOTAL_ST, DESCONTO, DESPESAS, FRETE, SEGURO, TOTAL_IPI) VALUES (:I, 1, 1, 'F', '55', '1', :I, "
            "'2023-03-02', '2023-03-03', 50, 50, 50, 9, 0, 0, 0, 0, 0, 0, 0); K = 1; WHILE (K <= 5) DO BEGIN "
            "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, VL_ITEM, DESCONTO, CST_ICM, CFOP, BASE_ICMS, ALIQ_ICMS, VL_ICMS, "
            "BASE_ST, VL_ST, VL_IPI, SEGURO, DESPESA, FRETE1, CST_PIS, ALIQ_PIS, BASE_PIS, VL_PIS, CST_COF, ALIQ_COF, BASE_COF, VL_COF) "
            "VALUES (:I * 10 + :K, :I, MOD(:I * 5 + :K, 500) + 1, 1, 10, 0, '000', '1102', 10, 18, 1.8, 0, 0, 0, 0, 0, 0, '01', 1.65, "
            "10, 0.17, '01', 7.6, 10, 0.76); K = K + 1; END I = I + 1; END END");
        sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= 2000) DO BEGIN "
            "INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, ID_CLIENTE, FKEMPRESA, ID_EMITENTE, CFOP, DATA_EMISSAO, "
            "TOTAL, SUBTOTAL, DESCONTO, BASEICMS, TOTALICMS) VALUES (:I, :I, '1', '55', '2', 1, 1, 1, 5102, '2023-03-10', 50, 50, 0, 50, "
            "9); K = 1; WHILE (K <= 5) DO BEGIN INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, UNIDADE, QTD, TOTAL, DESCONTO, CST, "
            "CFOP, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, VALOR_ICMS_ST, VALOR_IPI, SEGURO, DESPESAS, FRETE) VALUES (:I * 10 + :K, :I, "
            "MOD(:I + :K, 500) + 1, 'UN', 1, 10, 0, '000', '5102', 10, 18, 1.8, 0, 0, 0, 0, 0); K = K + 1; END I = I + 1; END END");
        sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= 20000) DO BEGIN "
            "INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, DATA_EMISSAO, TOTAL, SUBTOTAL, "
            "DESCONTO, BASEICMS, TOTALICMS) VALUES (:I, :I, '1', '65', 'T', 1, 1, DATEADD(MOD(:I, 28) DAY TO DATE '2023-03-01'), 50, "
            "50, 0, 50, 9); K = 1; WHILE (K <= 5) DO BEGIN INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, UNIDADE, QTD, "
            "VALOR_ITEM, VDESCONTO, OUTROS, CST, CFOP, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, CST_COFINS) VALUES (:I * 10 + :K, "
            ":I, MOD(:I + :K, 500) + 1, 'UN', 1, 10, 0, 0, '000', '5102', 10, 18, 1.8, '01', '01'); K = K + 1; END I = I + 1; END END");
        t.commit();
    }
    ~Mes() { Home::definir(QDir::tempPath()); }
};

void BM_SpedGeracaoDoMes(benchmark::State& state)
{
    Mes mes;
    for (auto _ : state) {
        for (const auto tipo : { GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes }) {
            GeracaoSped g(mes.dados, mes.dialogos, tipo);
            g.campos.dtIni = QDate(2023, 3, 1);
            g.campos.dtFim = QDate(2023, 3, 31);
            mes.dialogos.confirmacoes = { true };   // regenerating the period after the first iteration
            // The writer's checks of the bench's bare registers (addresses, keys) only report.
            const GeracaoSped::Resultado r = g.executar();
            if (r == GeracaoSped::Resultado::Falhou || r == GeracaoSped::Resultado::Recusado) {
                state.SkipWithError(mes.dialogos.mensagens().join(u'|').toStdString().c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 115000);
}
BENCHMARK(BM_SpedGeracaoDoMes)->Unit(benchmark::kMillisecond)->Iterations(2);

// A floor for the staging: the month's 100,000 NFC-e items copied into the item work table inside
// the engine (no client, no computation), then undone. Both runs of the generation write the item
// rows of every document, so the floor of the two is about twice this.
void BM_PisoCopiaItensNoMotor(benchmark::State& state)
{
    Mes mes;
    for (auto _ : state) {
        Transacao t(mes.dados.Conexao);
        mes.dados.Conexao.executar(QStringLiteral(
            "INSERT INTO SPED_C170 (CODIGO, DESCRICAO, QTD, VL_ITEM, VL_DESC, IND_MOV, CFOP, CST_ICMS, VL_BC_ICMS, ALIQ_ICM, VL_ICMS, "
            "VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST, CST_IPI, VL_BC_IPI, ALIQ_IPI, VL_IPI, CST_PIS, VL_BC_PIS, ALIQ_PIS_PERC, VL_PIS, "
            "CST_COFINS, VL_BC_COFINS, ALIQ_COFINS_PERC, VL_COFINS, VL_OPR, FK_PRODUTO, FK_UNIDADE, FK_C100) "
            "SELECT D.CODIGO, PR.DESCRICAO, D.QTD, D.TOTAL, D.VDESCONTO, '0', D.CFOP, D.CST, D.BASE_ICMS, D.ALIQ_ICMS, D.VALOR_ICMS, "
            "0, 0, 0, '99', 0, 0, 0, D.CST_PIS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, D.CST_COFINS, D.BASE_COFINS_ICMS, "
            "D.ALIQ_COFINS_ICMS, D.VALOR_COFINS_ICMS, D.TOTAL, D.ID_PRODUTO, 1, D.FKVENDA "
            "FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO "
            "WHERE N.DATA_EMISSAO BETWEEN '2023-03-01' AND '2023-03-31' AND N.FKEMPRESA = 1"));
        t.rollback();
    }
}
BENCHMARK(BM_PisoCopiaItensNoMotor)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
