// The sale's NFC-e from F4 to the receipt bytes: a paid sale of ten items copied into the fiscal
// records, the document filled, signed and checked against the schema, stored, sent to the
// tax-authority simulator of the shared tools on loopback, the answer recorded with the sale's
// closing, and the receipt written to the terminal's printer (a file). Embedded engine with
// forced writes on, as a shop's database commits (QUOREL_BENCH_SEM_SYNC=1 turns them off).
//   BM_F4AteOsBytesDoRecibo   the whole F4, wall time (target: under 50 ms). Its counters split
//                             it: `troca_ms` the exchange with the authority (request, the
//                             simulator's work, answer: timed around the component's send),
//                             `nosso_ms` the rest, our own work (set-up, copy, fill, sign,
//                             store, record, receipt; target: under 5 ms), `transacoes` the
//                             transactions the database started for one F4, and our own work
//                             split by the steps the screen shows: `preparo_ms` (the set-up
//                             read), `documento_ms` (copy, fill, sign, schema check, store),
//                             `registro_ms` (the answer recorded with the sale's closing),
//                             `recibo_ms` (the authorised XML file and the receipt);
//                             `nosso_mediana_ms` is the median of our own work over the sales,
//                             `copia_registro_mediana_ms` that of the copy, fill, sign and
//                             records alone (documento + registro, without the set-up read and
//                             the receipt).
//                             `trabalhador_cpu_us` is the processor time per F4 of the thread
//                             that checks the schema beside it, and `trabalhador_espera_us` the
//                             part of it that was not the check itself: its waiting awake
//                             (target: a few hundred microseconds at most).
//   BM_F4ComEstoqueFiscal     the same for a company that keeps fiscal stock apart (the check
//                             before the copy, the products locked and checked in the copy).
//   BM_PisoCommitDuravel      floor: a transaction with one row updated, committed (what each
//                             durable commit costs this disk).
#include "testsupport/fontes.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/estoque.h"
#include "base/trabalhador.h"
#include "issuing/dmnfe.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/retorno_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "pos/payment/emissao_nfce.h"
#include "pos/payment/nfce_copia.h"
#include "pos/payment/pagamento.h"
#include "testsupport/simulador_sefaz.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include "issuing/registros_nfce.h"
#include <QRegularExpression>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

using namespace quorel;

namespace {

const QString kCNPJ = QStringLiteral("06157250000116");
const QString kCSC = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");

QString compartilhado(const QString& relativo)
{
    return caminhoFonte() + u'/' + relativo;
}

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    std::unique_ptr<TDMEstoque> estoque;
    teste::SimuladorSefaz sim {kCNPJ, {QStringLiteral("--csc"), kCNPJ + QStringLiteral(":1:") + kCSC}};
    QString pasta = QDir::tempPath().toLower() + QStringLiteral("/quorel-bench-nfce-%1").arg(QCoreApplication::applicationPid());
    bool pronto = false;
    QString erro;
    QStringList enderecos; // the service table pointed at the simulator, built once

    void sql(const QString& texto, const QVariantList& p = {}) { dados.Conexao.executar(texto, p); }

    Ambiente()
    {
        // A set-up that fails reports why and leaves the run; the simulator it started is
        // stopped with the rest at the process's end (an exception would end the process
        // without stopping it).
        try {
            montar();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
            pronto = false;
        }
    }

    void montar()
    {
        QDir().mkpath(pasta);
        banco.conexao().fechar();
        // QUOREL_BENCH_SEM_SYNC=1 leaves forced writes off: what remains is our own work.
        if (!teste::BancoTeste::noServidor() && qEnvironmentVariable("QUOREL_BENCH_SEM_SYNC") != QLatin1String("1"))
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), QStringLiteral("-user"), banco.config().usuario, banco.config().caminho});
        if (!sim.iniciar(&erro)) {
            erro.prepend(QStringLiteral("simulador: "));
            return;
        }
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.nometerminal = QStringLiteral("CAIXA01");
        dados.FTIpoPDV = QStringLiteral("PDV");
        dados.TerminalCaixa = true;
        dados.eSupervisor = true;
        dados.tela = QStringLiteral("PDV");
        dados.idCaixa = 3;
        dados.Lote = 1;
        QFile pfx(sim.pfx());
        pfx.open(QIODevice::ReadOnly);
        Transacao t(dados.Conexao);
        sql(QStringLiteral("INSERT INTO EMPRESA (CODIGO, CNPJ, IE, RAZAO, FANTASIA, FONE, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, ID_CIDADE, "
                           "UF, ID_UF, CRT, INFORMAR_GTIN, RESPONSAVEL_TECNICO, EXIBE_ESTOQUE_FISCAL, CAIXA_RAPIDO, ID_CAIXA_GERAL) VALUES "
                           "(1, '06.157.250/0001-16', '062.307.904/0081', 'MERCEARIA SAO JOAO LTDA', 'MERCEARIA', '(31) 3333-4444', "
                           "'30130000', 'RUA DAS FLORES', '100', 'CENTRO', 'BELO HORIZONTE', 3106200, 'MG', 31, 3, 'N', 'N', 'S', 'S', 10)"));
        sql(QStringLiteral("INSERT INTO VENDAS_PARAMETROS (EMPRESA, CLIENTE_PADRAO, VENDEDOR_PADRAO, AMBIENTE, TIPO_EMISSAO, CRYPTLIB, HTTPLIB, "
                           "XMLSIGN, SSL_TIPO, VERSAONFE, VERSAOQRCODE, VERSAODF, IDTOKEN, TOKEN, UF, FORMATOALERTA, AGUARDAR, TENTATIVAS, "
                           "INTERVALO, TIPO_APLICATIVO, CERTFICADO_DADOS_PFX, SENHACERTIFICADO, PATHSCHEMAS_NFE, PATHSALVARNFE, "
                           "PATHENVIADA_NFE) VALUES (1, 1, 2, 1, 4, '3', '2', '4', 5, 3, 2, 3, '1', ?, 'MG', '%MSG%', 0, 3, 1, 'N', ?, ?, ?, ?, ?)"),
            {TDados::Crypt(QStringLiteral("C"), kCSC), pfx.readAll(), TDados::Crypt(QStringLiteral("C"), teste::SimuladorSefaz::senha()),
             compartilhado(QStringLiteral("fixtures/schemas/nfe")), QString(pasta + QStringLiteral("/xml")),
             QString(pasta + QStringLiteral("/enviadas"))});
        sql(QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, SERIE, TIPOIMPRESSORA, MODELO, PORTA, PAGINA_CODIGO, COLUNAS, "
                           "IMPRIME, USAGAVETA, NUMERACAO_INICIAL, USAR_NUMERO_INICIAL, EXIBE_F4, USA_TEF) VALUES ('CAIXA01', 'S', 'S', '1', "
                           "'2', 'EPSON', ?, 'pc850', 48, 'N', 'N', 1, 'N', 'S', 'N')"),
            {QString(QStringLiteral("file:") + pasta + QStringLiteral("/impressora.prn"))});
        sql(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')"));
        sql(QStringLiteral("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (2, 'BALCAO')"));
        sql(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (3, 'CAIXA 01', 'S', 'S', 'A', 1, 1)"));
        sql(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (10, 'CAIXA GERAL', 'C', 'S', 1)"));
        sql(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (1, 'DINHEIRO', 'D', 'X', 'S')"));
        sql(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (1, 'CONSUMIDOR FINAL', 'S', 'S', 1)"));
        sql(QStringLiteral("INSERT INTO IBPT (CODIGO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) VALUES ('10063021', '4,20', '13.45', '18', '0')"));
        for (int p = 1; p <= 10; ++p)
            sql(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA, NCM, CFOP, CSTICMS, CSOSN, CSTS, "
                               "ALIQ_ICM, ALIQ_PIS, ALIQ_COF, UNIDADE, CODBARRA, TIPO) VALUES (?, ?, 1000000, 1000000, 'N', 1, '10063021', "
                               "'5102', '000', '102', '01', 18, 1.65, 7.6, 'UN', 'SEM GTIN', '00-MERCADORIA PARA REVENDA')"),
                {p, QStringLiteral("PRODUTO %1").arg(p)});
        // A shop's history: a register of 5000 products and 20000 NFC-e already authorised (five
        // lines each, their sales' payment rows and cash movements), so that a read passing over
        // a whole table shows in the figures.
        sql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 11; DECLARE K INTEGER; BEGIN "
                           "WHILE (I <= 5000) DO BEGIN INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA, "
                           "NCM) VALUES (:I, 'HISTORICO', 100, 100, 'N', 1, '10063021'); I = I + 1; END "
                           "I = 1; WHILE (I <= 20000) DO BEGIN "
                           "INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, SITUACAO, FKEMPRESA) VALUES (-:I, :I, '1', 'T', 1); "
                           "K = 1; WHILE (K <= 5) DO BEGIN INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) "
                           "VALUES (-(:I * 10 + :K), -:I, :K, MOD(:I * 7 + :K * 13, 4990) + 11, 1); K = K + 1; END "
                           "INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, SITUACAO, FEZ_TEF) VALUES (-:I, -:I, 1, 10, 'F', 'N'); "
                           "INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, FKVENDA, ENTRADA, SAIDA, LOTE) VALUES (-:I, 3, -:I, 10, 0, 1); "
                           "I = I + 1; END END"));
        t.commit();
        // The optimizer's figures for the indexes, as a database in use has them.
        QStringList indices;
        QSqlQuery qi = dados.Conexao.executar(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                                             "RDB$RELATION_NAME IN ('PRODUTO', 'NFCE_MASTER', 'NFCE_DETALHE', 'VENDAS_FPG', 'CONTAS_MOVIMENTO')"));
        while (qi.next())
            indices << qi.value(0).toString();
        qi.finish();
        for (const QString& indice : std::as_const(indices))
            sql(QStringLiteral("SET STATISTICS INDEX %1").arg(indice));
        estoque = std::make_unique<TDMEstoque>(dados);
        issuing::TdmNFe& m = issuing::TdmNFe::global(dados);
        m.aoConfigurar = [this](issuing::ComponentesNFe& c) {
            // A shop's component keeps its service table between sales; only the first set-up
            // points it at the simulator (reading the table again would be the bench's own cost).
            TWebServicesConf& ws = c.VORaNFe.Configuracoes().WebServices();
            // The authorities' chain is read again from the settings with each set-up.
            c.VORaNFe.SSL().ArquivoCertificadosCA = sim.ca();
            if (ws.Params == enderecos && !enderecos.isEmpty())
                return;
            ws.Params.clear();
            ws.LerParams();
            static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
            for (QString& linha : ws.Params)
                linha.replace(host, QStringLiteral("=") + sim.url() + u'/');
            c.VORaNFe.LerParamsIni(false);
            ws.setTimeOut(10000);
            enderecos = ws.Params;
        };
        pronto = true;
    }
    ~Ambiente()
    {
        issuing::TdmNFe::global(dados).aoConfigurar = nullptr;
        issuing::TdmNFe::global(dados).VORaPosPrinter1().Desativar();
        QDir(pasta).removeRecursively();
    }

    // A sale of ten items, paid in cash, at its closing page.
    std::unique_ptr<pos::PagamentoLogica> vendaPaga()
    {
        const int v = dados.Numerador(QStringLiteral("VENDAS_MASTER"));
        {
            Transacao t(dados.Conexao);
            sql(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, ID_CLIENTE, NOME, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, SUBTOTAL, "
                               "DESCONTO, ACRESCIMO, PERCENTUAL, PERCENTUAL_ACRESCIMO, TOTAL, SITUACAO, FKEMPRESA, TIPO, LOTE, TELA, TROCO, "
                               "DINHEIRO, TOTAL_TROCA) VALUES (?, CURRENT_DATE, 1, 'CONSUMIDOR FINAL', 7, 3, 2, 109.50, 0, 0, 0, 0, 109.50, "
                               "'X', 1, 'V', 1, 'PDV', 0, 0, 0)"),
                {v});
            for (int i = 1; i <= 10; ++i)
                sql(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, ACRESCIMO, TOTAL) "
                                   "VALUES (?, ?, ?, ?, 1, ?, ?, 0, 0, ?)"),
                    {dados.Numerador(QStringLiteral("VENDAS_DETALHE")), v, i, i, QString::number(5.50 + i, 'f', 2),
                     QString::number(5.50 + i, 'f', 2), QString::number(5.50 + i, 'f', 2)});
            t.commit();
        }
        auto p = std::make_unique<pos::PagamentoLogica>(dados, dialogos);
        p->abrir(v);
        for (int i = 0; i < p->linhas().size(); ++i)
            p->definirValor(i, p->linhas()[i].forma == 1 ? p->venda().total : Currency());
        p->btnConcluirClick();
        return p;
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

qint64 transacaoAtual(Conexao& c)
{
    return c.valor(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE")).toLongLong();
}

// F4 on fresh paid sales: wall time, and the counters that split it.
void medirF4(benchmark::State& state, bool estoqueFiscal)
{
    Ambiente& a = ambiente();
    if (!a.pronto) {
        state.SkipWithError(("preparação: " + a.erro.toStdString()).c_str());
        return;
    }
    a.sql(QStringLiteral("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = ?"), {estoqueFiscal ? QStringLiteral("S") : QStringLiteral("N")});
    int falhas = 0;
    qint64 troca = 0, total = 0, transacoes = 0, preparo = 0, documento = 0, registro = 0, recibo = 0;
    // The cashier's pause between two sales (QUOREL_BENCH_PAUSA_MS, 100 by default, untimed). A
    // request sent within the kernel's delayed-acknowledgement window (about 40 ms) of the last
    // answer makes the connection "interactive": the simulator then writes its answer's headers
    // and body in two segments and waits up to 40 ms for our acknowledgement of the first. No
    // counter sends a sale that fast after the previous receipt; 0 shows that wait.
    bool pausaOk = false;
    const int pausa = qEnvironmentVariableIntValue("QUOREL_BENCH_PAUSA_MS", &pausaOk);
    const unsigned long pausaMs = pausaOk && pausa >= 0 ? unsigned(pausa) : 100u;
    // The first sale after start-up prepares the statements on this connection and reads the
    // certificate once: untimed, its wall time reported apart (`primeira_ms`).
    double primeira = 0;
    {
        auto p = a.vendaPaga();
        QElapsedTimer r;
        r.start();
        p->btnTransmitirClick();
        primeira = double(r.nsecsElapsed()) / 1e6;
        falhas += p->vFinalizou ? 0 : 1;
    }
    // Our own work sale by sale: its median is not moved by the odd sale the machine delayed.
    std::vector<double> nossos;
    // The copy, the filling, the signing and the records (the document and the answer with the
    // sale's closing), sale by sale: our work without the set-up read and the receipt.
    std::vector<double> copiaARegistro;
    const auto cpuAntes = TrabalhadorQuente::global().tempoDeProcessador();
    const auto trabalhosAntes = TrabalhadorQuente::global().tempoEmTrabalhos();
    for (auto _ : state) {
        state.PauseTiming();
        if (pausaMs > 0)
            QThread::msleep(pausaMs);
        auto p = a.vendaPaga();
        a.dialogos.registros.clear();
        // The exchanges with the authority, timed where the component runs them.
        qint64 nestaTroca = 0;
        QElapsedTimer relogio;
        qint64 fimTroca = 0;
        p->executarNFe = [&](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
            QElapsedTimer r;
            r.start();
            operacao(nfe);
            nestaTroca += r.nsecsElapsed();
            fimTroca = relogio.nsecsElapsed();
        };
        // The steps the screen shows: 25 once the set-up is read, 50 once the document is
        // copied, filled, signed, checked and stored, 100 once the answer is recorded with the
        // sale's closing; the receipt follows.
        qint64 marcas[101] = {};
        p->progresso = [&](int passo) {
            if (passo >= 0 && passo <= 100)
                marcas[passo] = relogio.nsecsElapsed();
        };
        const qint64 antes = transacaoAtual(a.dados.Conexao);
        state.ResumeTiming();
        relogio.start();
        p->btnTransmitirClick();
        const qint64 decorrido = relogio.nsecsElapsed();
        state.PauseTiming();
        preparo += marcas[25];
        documento += marcas[50] - marcas[25];
        registro += marcas[100] - fimTroca;
        recibo += decorrido - marcas[100];
        // The reading of the counter is a transaction of its own.
        transacoes += transacaoAtual(a.dados.Conexao) - antes - 1;
        troca += nestaTroca;
        if (qEnvironmentVariableIsSet("QUOREL_BENCH_TROCAS")) std::fprintf(stderr, "%.1f ", nestaTroca / 1e6);
        total += decorrido;
        nossos.push_back(double(decorrido - nestaTroca) / 1e6);
        copiaARegistro.push_back(double((marcas[50] - marcas[25]) + (marcas[100] - fimTroca)) / 1e6);
        falhas += p->vFinalizou ? 0 : 1;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    const auto cpuTrabalhador = TrabalhadorQuente::global().tempoDeProcessador() - cpuAntes;
    const auto emTrabalhos = TrabalhadorQuente::global().tempoEmTrabalhos() - trabalhosAntes;
    state.counters["trabalhador_cpu_us"] = double(cpuTrabalhador.count()) / n;
    state.counters["trabalhador_espera_us"] = double((cpuTrabalhador - emTrabalhos).count()) / n;
    state.counters["troca_ms"] = double(troca) / n / 1e6;
    state.counters["nosso_ms"] = double(total - troca) / n / 1e6;
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["nosso_mediana_ms"] = mediana(nossos);
    state.counters["copia_registro_mediana_ms"] = mediana(copiaARegistro);
    state.counters["transacoes"] = double(transacoes) / n;
    state.counters["primeira_ms"] = primeira;
    // Our own work split: the set-up read, the document (copy, fill, sign, schema check, store),
    // the answer recorded with the sale's closing, the authorised file and the receipt.
    state.counters["preparo_ms"] = double(preparo) / n / 1e6;
    state.counters["documento_ms"] = double(documento) / n / 1e6;
    state.counters["registro_ms"] = double(registro) / n / 1e6;
    state.counters["recibo_ms"] = double(recibo) / n / 1e6;
    {
        double soma = 0;
        int k = 0;
        for (const auto& e : a.sim.log()) {
            const auto o = e.toObject();
            if (o.value(QStringLiteral("service")).toString() == QLatin1String("NFeAutorizacao4")) {
                soma += o.value(QStringLiteral("ms")).toDouble();
                ++k;
            }
        }
        std::fprintf(stderr, "simulador: %d autorizações, %.1f ms em média no simulador\n", k, k ? soma / k : 0.0);
    }
    if (falhas)
        state.SkipWithError(("F4 não finalizou: " + a.dialogos.mensagens().join(u'\n').toStdString()).c_str());
}

// Sales per run (QUOREL_BENCH_VENDAS, 60 by default): more make a profile of the steady state.
int vendasPorRodada()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUOREL_BENCH_VENDAS", &ok);
    return ok && n > 0 ? n : 60;
}

void BM_F4AteOsBytesDoRecibo(benchmark::State& state)
{
    medirF4(state, false);
}
BENCHMARK(BM_F4AteOsBytesDoRecibo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(vendasPorRodada());

void BM_F4ComEstoqueFiscal(benchmark::State& state)
{
    medirF4(state, true);
}
BENCHMARK(BM_F4ComEstoqueFiscal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(vendasPorRodada());

void BM_PisoCommitDuravel(benchmark::State& state)
{
    Ambiente& a = ambiente();
    Conexao& c = a.dados.Conexao;
    for (auto _ : state) {
        Transacao t(c, ModoTransacao::Preparadas);
        c.executar(QStringLiteral("UPDATE NFCE_NUMERACAO SET ULTIMO = ULTIMO WHERE FKEMPRESA = 1"));
        t.commit();
    }
}
BENCHMARK(BM_PisoCommitDuravel)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
