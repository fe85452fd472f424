// Both SPED files of a busy month on the embedded engine: 20,000 NFC-e with 100,000 items,
// 2,000 NF-e with 10,000 items and 1,000 purchases with 5,000 items, read from their sources,
// conferred, assessed and written (the EFD ICMS/IPI file, then the EFD-Contribuições one).
// Target: under 15 s for the two. Beside it a floor: the month's NFC-e items copied into the item
// work table inside the engine.
//
// And each file alone for a month of 50,000 documents (45,000 NFC-e with 3 items, 3,000 NF-e and
// 2,000 purchases with 5): target under 2 s each and under 200 MB, the process's peak resident
// memory reported beside the time. Its floor: the month's 135,000 coupon lines copied inside the
// engine.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "desks/bookkeeping/dados_sped.h"
#include "desks/bookkeeping/sped_geracao.h"
#include "testsupport/testdatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

#include <sys/resource.h>

using namespace quorel;

namespace {

// A month of `nfce` coupons of `itensCupom` lines, `nfe` NF-e and `compras` purchases of 5 lines,
// February already generated (no balance to carry).
struct Mes {
    QTemporaryDir home;
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};

    explicit Mes(int nfce = 20000, int itensCupom = 5, int nfe = 2000, int compras = 1000)
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        Transacao t(dados.Conexao);
        const auto sql = [this](const QString& s) { dados.Conexao.executar(s); };
        sql(QStringLiteral("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, UF, ID_CIDADE, CRT, CEP, ENDERECO, NUMERO, BAIRRO) "
                           "VALUES (1, 'MERCADO LTDA', 'MERCADO', '11222333000181', '1015495185', 'PR', 4106902, 3, '80010000', 'RUA XV', "
                           "'100', 'CENTRO')"));
        sql(QStringLiteral("INSERT INTO CONTADOR (CODIGO, NOME, CPF, CRC, COD_MUN) VALUES (1, 'CONTADOR', '12345678909', 'PR-1', 4106902)"));
        sql(QStringLiteral("INSERT INTO SPED_CONFIG (FK_EMPRESA, IND_PERFIL, IND_ATIV, COD_INC_TRIB, DIA_VENC_ICMS, COD_REC_ICMS, DIA_VENC_ICMS_ST, "
                           "COD_REC_ICMS_ST) VALUES (1, 'A', 'C', '1', 10, '0121', 10, '0317')"));
        sql(QStringLiteral("INSERT INTO SPED (CODIGO, FK_EMPRESA, DATA_INI, DATA_FIM, REMESSA) VALUES (90, 1, '2023-02-01', '2023-02-28', 'O')"));
        sql(QStringLiteral("INSERT INTO SPED_SALDOS (FK_SPED, TRIBUTO, PERIODO) SELECT 90, T, '2023-02-01' FROM (SELECT 'ICMS' T FROM "
                           "RDB$DATABASE UNION ALL SELECT 'PIS' FROM RDB$DATABASE UNION ALL SELECT 'COFINS' FROM RDB$DATABASE)"));
        sql(QStringLiteral("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('UN', 'UNIDADE')"));
        sql(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ENDERECO, CODMUN) VALUES (1, 'FORNECEDOR', '76676436000167', 'RUA B', 4106902)"));
        sql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
                           "INSERT INTO PRODUTO (CODIGO, DESCRICAO, UNIDADE, NCM, TIPO, EMPRESA) VALUES (:I, 'PRODUTO ' || :I, 'UN', '09012100', "
                           "'00-MERCADORIA', 1); I = I + 1; END END"));
        sql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, STATUS, MODELO, SERIE, NR_NOTA, DTEMISSAO, DTENTRADA, TOTAL, SUBTOTAL, "
                           "BASE_ICM, TOTAL_ICM, BASE_ST, TOTAL_ST, DESCONTO, DESPESAS, FRETE, SEGURO, TOTAL_IPI, CHAVE) VALUES (:I, 1, 1, 'F', '55', '1', :I, "
                           "'2023-03-02', '2023-03-03', 50, 50, 50, 9, 0, 0, 0, 0, 0, 0, 0, LPAD(:I, 44, '4')); K = 1; WHILE (K <= 5) DO BEGIN "
                           "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, VL_ITEM, DESCONTO, CST_ICM, CFOP, BASE_ICMS, ALIQ_ICMS, VL_ICMS, "
                           "BASE_ST, VL_ST, VL_IPI, SEGURO, DESPESA, FRETE1, CST_PIS, ALIQ_PIS, BASE_PIS, VL_PIS, CST_COF, ALIQ_COF, BASE_COF, VL_COF) "
                           "VALUES (:I * 10 + :K, :I, MOD(:I * 5 + :K, 500) + 1, 1, 10, 0, '000', '1102', 10, 18, 1.8, 0, 0, 0, 0, 0, 0, '01', 1.65, "
                           "10, 0.17, '01', 7.6, 10, 0.76); K = K + 1; END I = I + 1; END END")
                .arg(compras));
        sql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, ID_CLIENTE, FKEMPRESA, ID_EMITENTE, CFOP, DATA_EMISSAO, "
                           "TOTAL, SUBTOTAL, DESCONTO, BASEICMS, TOTALICMS, CHAVE) VALUES (:I, :I, '1', '55', '2', 1, 1, 1, 5102, '2023-03-10', 50, 50, 0, 50, "
                           "9, LPAD(:I, 44, '5')); K = 1; WHILE (K <= 5) DO BEGIN INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, UNIDADE, QTD, TOTAL, "
                           "DESCONTO, CST, CFOP, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, VALOR_ICMS_ST, VALOR_IPI, SEGURO, DESPESAS, FRETE, CST_PIS, BASE_PIS_ICMS, "
                           "ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (:I * 10 + :K, :I, "
                           "MOD(:I + :K, 500) + 1, 'UN', 1, 10, 0, '000', '5102', 10, 18, 1.8, 0, 0, 0, 0, 0, '01', 10, 1.65, 0.17, '01', 10, 7.6, 0.76); "
                           "K = K + 1; END I = I + 1; END END")
                .arg(nfe));
        sql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, DATA_EMISSAO, TOTAL, SUBTOTAL, "
                           "DESCONTO, BASEICMS, TOTALICMS, CHAVE) VALUES (:I, :I, '1', '65', 'T', 1, 1, DATEADD(MOD(:I, 28) DAY TO DATE '2023-03-01'), "
                           "%2 * 10, %2 * 10, 0, %2 * 10, %2 * 1.8, LPAD(:I, 44, '6')); K = 1; WHILE (K <= %2) DO BEGIN INSERT INTO NFCE_DETALHE (CODIGO, "
                           "FKVENDA, ID_PRODUTO, UNIDADE, QTD, VALOR_ITEM, VDESCONTO, OUTROS, CST, CFOP, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, "
                           "BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES "
                           "(:I * 10 + :K, :I, MOD(:I + :K, 500) + 1, 'UN', 1, 10, 0, 0, '000', '5102', 10, 18, 1.8, '01', 10, 1.65, 0.17, '01', 10, "
                           "7.6, 0.76); K = K + 1; END I = I + 1; END END")
                .arg(nfce)
                .arg(itensCupom));
        t.commit();
    }
    ~Mes() { Home::definir(QDir::tempPath()); }
};

// The process's peak resident memory so far, in MB.
double picoMb()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// One file of the month; false (the bench's error set) when it was not saved without errors (what
// is left for the accountant, the ICMS obligation's due date, is saved all the same).
// The milliseconds of each step of the last run: the staging, then the conference and the
// writing of the file (the run's own step signal).
QList<double> g_etapas;

bool gerarArquivo(Mes& mes, GeracaoSped::Arquivo tipo, benchmark::State& state)
{
    GeracaoSped g(mes.dados, mes.dialogos, tipo, QDate(2023, 4, 10));
    QElapsedTimer relogio;
    relogio.start();
    g_etapas.clear();
    g.aoPasso = [&relogio] { g_etapas << relogio.nsecsElapsed() / 1e6; };
    g.campos.dtIni = QDate(2023, 3, 1);
    g.campos.dtFim = QDate(2023, 3, 31);
    mes.dialogos.confirmacoes = {true, true}; // regenerating the period; saving with what is left
    const GeracaoSped::Resultado r = g.executar();
    if (r != GeracaoSped::Resultado::Gerado || !g.erros.isEmpty()) {
        state.SkipWithError((g.erros + g.pendencias + mes.dialogos.mensagens()).join(u'|').toStdString().c_str());
        return false;
    }
    return true;
}

void BM_SpedGeracaoDoMes(benchmark::State& state)
{
    Mes mes;
    for (auto _ : state)
        for (const auto tipo : {GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes})
            if (!gerarArquivo(mes, tipo, state))
                return;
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

// Each file alone for the 50,000-document month.
void BM_SpedFiscal50milDocumentos(benchmark::State& state)
{
    Mes mes(45000, 3, 3000, 2000);
    for (auto _ : state)
        if (!gerarArquivo(mes, GeracaoSped::Arquivo::Fiscal, state))
            return;
    state.counters["pico_MB"] = picoMb();
}
BENCHMARK(BM_SpedFiscal50milDocumentos)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SpedContribuicoes50milDocumentos(benchmark::State& state)
{
    Mes mes(45000, 3, 3000, 2000);
    for (auto _ : state)
        if (!gerarArquivo(mes, GeracaoSped::Arquivo::Contribuicoes, state))
            return;
    state.counters["pico_MB"] = picoMb();
}
BENCHMARK(BM_SpedContribuicoes50milDocumentos)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor of the 50,000-document month: its 135,000 coupon lines copied inside the engine.
void BM_PisoCopiaItens50milDocumentos(benchmark::State& state)
{
    Mes mes(45000, 3, 3000, 2000);
    for (auto _ : state) {
        Transacao t(mes.dados.Conexao);
        mes.dados.Conexao.executar(QStringLiteral(
            "INSERT INTO SPED_C170 (CODIGO, DESCRICAO, QTD, VL_ITEM, VL_DESC, CFOP, CST_ICMS, VL_BC_ICMS, ALIQ_ICM, VL_ICMS, CST_PIS, "
            "VL_BC_PIS, ALIQ_PIS_PERC, VL_PIS, CST_COFINS, VL_BC_COFINS, ALIQ_COFINS_PERC, VL_COFINS, VL_OPR, FK_PRODUTO, FK_C100) "
            "SELECT D.CODIGO, PR.DESCRICAO, D.QTD, D.VALOR_ITEM, D.VDESCONTO, D.CFOP, D.CST, D.BASE_ICMS, D.ALIQ_ICMS, D.VALOR_ICMS, "
            "D.CST_PIS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, D.CST_COFINS, D.BASE_COFINS_ICMS, D.ALIQ_COFINS_ICMS, "
            "D.VALOR_COFINS_ICMS, D.TOTAL, D.ID_PRODUTO, D.FKVENDA FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA "
            "LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO WHERE N.DATA_EMISSAO BETWEEN '2023-03-01' AND '2023-03-31' AND N.FKEMPRESA = 1"));
        t.rollback();
    }
}
BENCHMARK(BM_PisoCopiaItens50milDocumentos)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peak resident memory since the last reset (VmHWM), in MiB; the reset lets each file's own
// peak be read after a setup that grew the process.
void zerarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
// A line of the process's status in MiB ("VmHWM:" the peak since the reset, "VmRSS:" now).
double statusMb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qstrlen(campo)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
double picoDesdeZerarMb() { return statusMb("VmHWM:"); }

// Both files for a month of `documentos` documents (90 % NFC-e of 10 lines, 6 % NF-e and 4 %
// purchases of 5), each file's time and the peak memory it reached counted apart. Targets: under
// 2 s per file at 50,000 documents, 3 s at 100,000, under 150 MiB, and no growth of the memory
// past a page of documents (10k, 50k and 100k within a few MiB of each other beyond the engine's
// cache). Floor in the same run: the month's item lines of the coupons read by a plain forward
// cursor (every column the files take), through Qt's driver and the way the files read (prepared
// on the attachment, in a prepared transaction), the cheaper of the two.
void BM_SpedArquivosDoMes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Mes mes(n * 9 / 10, 10, n * 6 / 100, n * 4 / 100);
    double fiscal = 0, contribuicoes = 0, piso = 0, picoFiscal = 0, picoContribuicoes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        zerarPico();
        // What the process holds before the files (the month's setup, the engine's cache): each
        // file's peak beside it is what the file itself grew.
        state.counters["rss_antes_MiB"] = statusMb("VmRSS:");
        t.start();
        if (!gerarArquivo(mes, GeracaoSped::Arquivo::Fiscal, state))
            return;
        fiscal = t.nsecsElapsed() / 1e6;
        picoFiscal = picoDesdeZerarMb();
        if (g_etapas.size() >= 2) {
            state.counters["fiscal_encenar_ms"] = g_etapas[0];
            state.counters["fiscal_conferir_escrever_ms"] = g_etapas[1] - g_etapas[0];
        }
        zerarPico();
        t.restart();
        if (!gerarArquivo(mes, GeracaoSped::Arquivo::Contribuicoes, state))
            return;
        contribuicoes = t.nsecsElapsed() / 1e6;
        picoContribuicoes = picoDesdeZerarMb();
        if (g_etapas.size() >= 2) {
            state.counters["contribuicoes_encenar_ms"] = g_etapas[0];
            state.counters["contribuicoes_conferir_escrever_ms"] = g_etapas[1] - g_etapas[0];
        }
        // The floor, read both ways the program can fetch: through Qt's driver in a transaction of
        // its own, and as the files read (a statement prepared on the attachment, fetched through
        // the client library, in a transaction of the prepared mode). The floor is the cheaper.
        const auto lerPiso = [&](ModoTransacao modo) {
            QElapsedTimer relogio;
            relogio.start();
            qint64 linhas = 0;
            double soma = 0;
            {
                Transacao leitura(mes.dados.Conexao, modo);
                QSqlQuery q = mes.dados.Conexao.executar(QStringLiteral(
                    "SELECT D.FKVENDA, D.CODIGO, D.ID_PRODUTO, PR.DESCRICAO, D.UNIDADE, D.CFOP, D.CST, D.CST_PIS, D.CST_COFINS, D.QTD, "
                    "D.VALOR_ITEM, D.VDESCONTO, D.BASE_ICMS, D.ALIQ_ICMS, D.VALOR_ICMS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, "
                    "D.BASE_COFINS_ICMS, D.ALIQ_COFINS_ICMS, D.VALOR_COFINS_ICMS FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA "
                    "LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO WHERE N.DATA_EMISSAO BETWEEN '2023-03-01' AND '2023-03-31' AND N.FKEMPRESA = 1"));
                while (q.next()) {
                    ++linhas;
                    for (int c = 9; c < 21; ++c)
                        soma += q.value(c).toDouble();
                    benchmark::DoNotOptimize(q.value(3).toString());
                }
            }
            benchmark::DoNotOptimize(soma);
            if (linhas != static_cast<qint64>(n * 9 / 10) * 10)
                state.SkipWithError("o piso não leu as linhas do mês");
            return relogio.nsecsElapsed() / 1e6;
        };
        const double pisoDriver = lerPiso(ModoTransacao::Driver);
        const double pisoPreparado = lerPiso(ModoTransacao::Preparadas);
        state.counters["piso_driver_ms"] = pisoDriver;
        state.counters["piso_preparado_ms"] = pisoPreparado;
        piso = std::min(pisoDriver, pisoPreparado);
        // The files' own reading of the month alone (the documents with their lines, every
        // source, in the file's order), the run staged by the last file: what the files add to it
        // is the registers and the writing.
        t.restart();
        qint64 documentos = 0, itens = 0;
        {
            Transacao leitura(mes.dados.Conexao, ModoTransacao::Preparadas);
            TDadosSped::global(mes.dados).LerDocumentos(QDate(2023, 3, 1), QDate(2023, 3, 31), 1, [&](const TDadosSped::Documento& d) {
                ++documentos;
                itens += d.itens.size();
            });
        }
        state.counters["leitura_documentos_ms"] = t.nsecsElapsed() / 1e6;
        if (documentos != n * 9 / 10 + n * 6 / 100 + n * 4 / 100)
            state.SkipWithError("a leitura não leu os documentos do mês");
    }
    state.counters["fiscal_ms"] = fiscal;
    state.counters["contribuicoes_ms"] = contribuicoes;
    state.counters["piso_leitura_ms"] = piso;
    state.counters["pico_fiscal_MiB"] = picoFiscal;
    state.counters["pico_contribuicoes_MiB"] = picoContribuicoes;
    state.counters["pico_processo_MiB"] = picoMb();
}
BENCHMARK(BM_SpedArquivosDoMes)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
