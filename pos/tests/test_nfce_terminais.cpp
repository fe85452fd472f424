// Several terminals on one database issuing NFC-e at once, and a terminal killed at random
// moments while it closes sales and issues their NFC-e:
//   - terminals selling the last unit of a product and taking numbers of one series at the same
//     time: one item only, stock never below zero, every number once (threads with their own
//     connections on the embedded engine; separate processes on the Firebird server, each issuing
//     against the tax-authority simulator, which refuses a number used twice);
//   - terminals selling the last fiscal unit of a product (the company keeps fiscal stock apart)
//     at the same time: one document declares it, the others are refused "Existem produtos sem
//     estoque fiscal!" and their sales stay open (threads on any engine; processes on the server
//     going through F10 + F4 against the simulator, QUOREL_CORRIDAS rounds);
//   - SIGKILL at random points of F10 + F4 (some sends timing out into contingency), then the
//     next start finishing what is left, as the counter and the NFC-e screen would: nothing
//     half-written, and no sale's NFC-e issued under a second key. QUOREL_MORTES sets how many
//     kills (a handful by default; a few hundred for the figures).
#include "testsupport/juizes.h"
#include "app/data/estoque.h"
#include "fiscal/core/tables/chave.h"
#include "issuing/retorno_nfce.h"
#include "pos/sale/itens.h"
#include "pos/payment/estoque_fiscal.h"
#include "pos/payment/nfce_copia.h"
#include "pos/sale/pdv.h"
#include "pos/tests/ambiente_nfce.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <latch>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <thread>

namespace quorel::teste {
namespace {

const char* const kBarraUltima = "7899999000600";

struct ResultadoTerminal {
    int itens = 0;
    int finalizadas = 0;
    QStringList erros;
};

// One terminal's work: the last unit of product 60 into its own open sale, then every listed
// sale paid in cash and issued with F4 (closed sales are skipped, closed sales whose NFC-e was
// left in contingency are sent, as the NFC-e screen does).
ResultadoTerminal trabalharComoTerminal(TDados& t, DialogosRoteiro& d, int vendaUltima, const QList<int>& vendas,
                                        const QString& urlSim, const QString& caSim, int timeoutMs, bool imprimirPronto = false)
{
    ResultadoTerminal r;
    TDMEstoque estoque(t);
    if (vendaUltima > 0) {
        pos::PDVLogica pdv(t, d, estoque);
        pdv.AbreVenda(vendaUltima);
        pos::ItensLogica itens(t, d, estoque, pdv);
        itens.carregarConfiguracao();
        try {
            itens.EdtProdutoPChange(QString::fromLatin1(kBarraUltima));
            if (itens.EdtProdutoPEnter() == pos::AposEnter::Inserido)
                ++r.itens;
        } catch (const Erro& e) {
            if (!e.mensagem().startsWith(QStringLiteral("Estoque insuficiente!")) && !e.mensagem().startsWith(QStringLiteral("Estoque Negativo!")))
                r.erros << e.mensagem();
        }
    }
    issuing::TdmNFe& modulo = issuing::TdmNFe::global(t);
    modulo.aoConfigurar = [&](issuing::ComponentesNFe& c) { apontarParaSimulador(c, urlSim, caSim, timeoutMs); };
    // Terminals started together wait at a gate inside their first F4 for the test's word.
    bool portao = imprimirPronto && qEnvironmentVariableIsSet("QUOREL_NFCE_PORTAO");
    const auto pronto = [&] {
        std::puts("pronto");
        std::fflush(stdout);
        if (!portao)
            return;
        portao = false;
        char linha[16];
        if (!std::fgets(linha, sizeof linha, stdin))
            r.erros << QStringLiteral("o teste não abriu o portão");
    };
    if (imprimirPronto && !portao)
        pronto();
    for (const int v : vendas) {
        const QString situacao = t.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?"), {v}).toString().trimmed();
        try {
            if (situacao == QLatin1String("X")) {
                pos::PagamentoLogica p(t, d);
                if (!p.abrir(v))
                    continue;
                for (int i = 0; i < p.linhas().size(); ++i)
                    p.definirValor(i, p.linhas()[i].forma == 1 ? p.venda().total : Currency());
                if (!p.btnConcluirClick()) {
                    r.erros << QStringLiteral("F10 da venda %1: %2").arg(v).arg(d.mensagens().join(u' '));
                    continue;
                }
                // The gate stands where F4 has checked the fiscal stock and not yet copied: every
                // terminal has seen the unit free, and the copies meet.
                if (portao)
                    p.progresso = [&](int passo) {
                        if (passo == 25 && portao)
                            pronto();
                    };
                p.btnTransmitirClick();
                if (p.vFinalizou)
                    ++r.finalizadas;
                else
                    r.erros << QStringLiteral("F4 da venda %1: %2").arg(v).arg(d.mensagens().join(u' '));
            } else {
                const QVariant nfce = t.Conexao.valor(QStringLiteral("SELECT CODIGO FROM NFCE_MASTER WHERE FK_VENDA = ? AND SITUACAO = 'O'"), {v});
                if (nfce.isValid()) {
                    modulo.ConfiguraNFCe();
                    const issuing::RespostaNFCe resp = issuing::TransmitirNFCeGravada(t, modulo.componentes(), nfce.toInt());
                    if (resp.desfecho != issuing::DesfechoNFCe::Autorizada)
                        r.erros << QStringLiteral("retransmissão da venda %1: %2").arg(v).arg(resp.mensagem);
                }
            }
        } catch (const std::exception& e) {
            r.erros << QStringLiteral("venda %1: %2").arg(v).arg(QString::fromUtf8(e.what()));
        }
        // Announced as each sale ends: the kill test times its kills from these points.
        if (imprimirPronto) {
            std::printf("venda-fim %d\n", v);
            std::fflush(stdout);
        }
    }
    modulo.aoConfigurar = nullptr;
    modulo.VORaPosPrinter1().Desativar();
    return r;
}

void prepararTerminal(TDados& t, const QString& nome, int caixa, int lote)
{
    t.idEmpresa = 1;
    t.idUsuario = 7;
    t.vUsuario = QStringLiteral("MARIA");
    t.nometerminal = nome;
    t.TerminalCaixa = true;
    t.tela = QStringLiteral("PDV");
    t.FTIpoPDV = QStringLiteral("PDV");
    t.eSupervisor = true;
    t.idCaixa = caixa;
    t.Lote = lote;
}

QList<int> listaDe(const QString& texto)
{
    QList<int> r;
    for (const QString& s : texto.split(u',', Qt::SkipEmptyParts))
        r << s.toInt();
    return r;
}

QString textoDe(const QList<int>& vendas)
{
    QStringList r;
    for (int v : vendas)
        r << QString::number(v);
    return r.join(u',');
}

// The terminal as a process of its own, on the database and simulator the environment names.
// Never run on its own (disabled), only started by the tests below.
TEST(NFCeProcessos, DISABLED_Terminal)
{
    ConfigBanco config;
    config.servidor = qEnvironmentVariable("QUOREL_NFCE_SERVIDOR");
    config.caminho = qEnvironmentVariable("QUOREL_NFCE_CAMINHO");
    config.usuario = qEnvironmentVariable("QUOREL_NFCE_USUARIO");
    config.senha = qEnvironmentVariable("QUOREL_NFCE_SENHA");
    ASSERT_FALSE(config.caminho.isEmpty());
    Home::definir(qEnvironmentVariable("QUOREL_NFCE_HOME"));
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(config);
    prepararTerminal(t, qEnvironmentVariable("QUOREL_NFCE_TERMINAL"), qEnvironmentVariableIntValue("QUOREL_NFCE_CAIXA"),
                     qEnvironmentVariableIntValue("QUOREL_NFCE_LOTE"));
    const ResultadoTerminal r = trabalharComoTerminal(
        t, d, qEnvironmentVariableIntValue("QUOREL_NFCE_ULTIMA"), listaDe(qEnvironmentVariable("QUOREL_NFCE_VENDAS")),
        qEnvironmentVariable("QUOREL_NFCE_SIM_URL"), qEnvironmentVariable("QUOREL_NFCE_SIM_CA"),
        qEnvironmentVariableIntValue("QUOREL_NFCE_TIMEOUT"), true);
    std::printf("itens=%d finalizadas=%d\n", r.itens, r.finalizadas);
    for (const QString& e : r.erros)
        std::fprintf(stderr, "erro: %s\n", e.toUtf8().constData());
    std::fflush(stdout);
    EXPECT_TRUE(r.erros.isEmpty());
}

class NFCeTerminais : public AmbienteNFCe {
protected:
    void SetUp() override
    {
        AmbienteNFCe::SetUp();
        dados.eSupervisor = true;
        sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'S', CAIXA_RAPIDO = 'S' WHERE CODIGO = 1");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, EMPRESA, NCM, "
            "CFOP, CSTICMS, CSOSN, CSTS, TIPO) VALUES (60, 'ULTIMA UNIDADE', ?, 9.90, 1, 1, 'UN', 'N', 'S', 1, '10063021', '5102', '000', "
            "'102', '01', '00-MERCADORIA PARA REVENDA')",
            {QString::fromLatin1(kBarraUltima)});
    }
    void terminais(int n)
    {
        for (int i = 2; i <= n; ++i)
            sql("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, RESTAURANTE, DELIVERY, USA_TEF, SERIE, TIPOIMPRESSORA, MODELO, PORTA, "
                "VELOCIDADE, PAGINA_CODIGO, COLUNAS, IMPRIME, USAGAVETA, NUMERACAO_INICIAL, USAR_NUMERO_INICIAL, EXIBE_F3, EXIBE_F4, "
                "EXIBE_F5, EXIBE_F6, NVIAS) VALUES (?, 'S', 'S', 'N', 'N', 'N', '1', '2', 'EPSON', ?, 9600, 'pc850', 48, 'N', 'N', 1, 'N', "
                "'S', 'S', 'S', 'S', 1)",
                {nome(i), QString(QStringLiteral("file:") + pastaSaida + QStringLiteral("/impressora%1.prn").arg(i))});
    }
    static QString nome(int i) { return QStringLiteral("CAIXA%1").arg(i, 2, 10, QLatin1Char('0')); }
    // Product 61: plenty of real stock, `fiscal` units of fiscal stock; the company keeps fiscal
    // stock apart.
    void produtoFiscal(const char* fiscal)
    {
        sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S' WHERE CODIGO = 1");
        sql("UPDATE OR INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, EMPRESA, "
            "NCM, CFOP, CSTICMS, CSOSN, CSTS, TIPO) VALUES (61, 'ULTIMA FISCAL', '7899999000617', 9.90, 1000, ?, 'UN', 'N', 'S', 1, "
            "'10063021', '5102', '000', '102', '01', '00-MERCADORIA PARA REVENDA') MATCHING (CODIGO)",
            {QString::fromLatin1(fiscal)});
    }
    // An open sale of one unit of product 61.
    int vendaFiscal()
    {
        const int v = novaVenda({"9.90"});
        sql("UPDATE VENDAS_DETALHE SET ID_PRODUTO = 61 WHERE FKVENDA = ?", {v});
        return v;
    }
    // What the company's documents declare of product 61, by status.
    QString declaradoFiscal(const char* situacoes)
    {
        const QByteArray q = QByteArray("SELECT CAST(COALESCE(SUM(D.QTD), 0) AS NUMERIC(18,3)) FROM NFCE_DETALHE D JOIN NFCE_MASTER M "
                                        "ON M.CODIGO = D.FKVENDA WHERE D.ID_PRODUTO = 61 AND M.SITUACAO IN (")
            + situacoes + ")";
        return decimal(q.constData());
    }
    // An open sale without items (for the last unit) and sales of one item each.
    int vendaVazia()
    {
        const int v = novaVenda({"1.00"});
        sql("DELETE FROM VENDAS_DETALHE WHERE FKVENDA = ?", {v});
        sql("UPDATE VENDAS_MASTER SET SUBTOTAL = 0, TOTAL = 0 WHERE CODIGO = ?", {v});
        return v;
    }
    QProcessEnvironment ambienteFilho(const QString& terminal, int ultima, const QList<int>& vendas, int timeout)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUOREL_NFCE_SERVIDOR"), banco.config().servidor);
        env.insert(QStringLiteral("QUOREL_NFCE_CAMINHO"), banco.config().caminho);
        env.insert(QStringLiteral("QUOREL_NFCE_USUARIO"), banco.config().usuario);
        env.insert(QStringLiteral("QUOREL_NFCE_SENHA"), banco.config().senha);
        env.insert(QStringLiteral("QUOREL_NFCE_HOME"), home.path());
        env.insert(QStringLiteral("QUOREL_NFCE_TERMINAL"), terminal);
        env.insert(QStringLiteral("QUOREL_NFCE_CAIXA"), QString::number(dados.idCaixa));
        env.insert(QStringLiteral("QUOREL_NFCE_LOTE"), QString::number(dados.Lote));
        env.insert(QStringLiteral("QUOREL_NFCE_ULTIMA"), QString::number(ultima));
        env.insert(QStringLiteral("QUOREL_NFCE_VENDAS"), textoDe(vendas));
        env.insert(QStringLiteral("QUOREL_NFCE_SIM_URL"), sim->url());
        env.insert(QStringLiteral("QUOREL_NFCE_SIM_CA"), sim->ca());
        env.insert(QStringLiteral("QUOREL_NFCE_TIMEOUT"), QString::number(timeout));
        return env;
    }
    std::unique_ptr<QProcess> iniciarFilho(const QProcessEnvironment& env)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=NFCeProcessos.DISABLED_Terminal")});
        return p;
    }
    // The keys the authority authorised, by number.
    QHash<int, QSet<QString>> chavesAutorizadas()
    {
        QHash<int, QSet<QString>> r;
        for (const auto& v : sim->log()) {
            const QJsonObject e = v.toObject();
            for (const auto& x : e.value(QStringLiteral("results")).toArray()) {
                const QJsonObject o = x.toObject();
                const int cStat = o.value(QStringLiteral("cStat")).toString().toInt();
                const QString chave = o.value(QStringLiteral("chNFe")).toString();
                if ((cStat == 100 || cStat == 150) && e.value(QStringLiteral("service")).toString() == QLatin1String("NFeAutorizacao4"))
                    r[ExtrairNumeroChaveAcesso(chave)].insert(chave);
            }
        }
        return r;
    }
};

// Threads with their own connections, on whatever engine the tests run: the last unit goes to
// one terminal, and copies taking numbers at once never share one.
TEST_F(NFCeTerminais, ConexoesDisputandoUltimaUnidadeENumeros)
{
    constexpr int Terminais = 4;
    constexpr int PorTerminal = 6;
    terminais(Terminais);
    QList<int> ultimas;
    QList<QList<int>> vendas;
    for (int i = 1; i <= Terminais; ++i) {
        ultimas << vendaVazia();
        QList<int> lista;
        for (int k = 0; k < PorTerminal; ++k)
            lista << novaVenda({"2.50"});
        vendas << lista;
    }
    const ConfigBanco config = dados.Conexao.config();
    std::atomic<int> itens {0};
    std::latch prontos(Terminais);
    QStringList erros;
    std::mutex trava;
    std::vector<std::thread> threads;
    for (int i = 1; i <= Terminais; ++i)
        threads.emplace_back([&, i] {
            try {
                DialogosRoteiro d;
                TDados t(d);
                t.conectar(config);
                prepararTerminal(t, nome(i), dados.idCaixa, dados.Lote);
                TDMEstoque estoqueTerminal(t);
                pos::PDVLogica tela(t, d, estoqueTerminal);
                tela.AbreVenda(ultimas[i - 1]);
                pos::ItensLogica entrada(t, d, estoqueTerminal, tela);
                entrada.carregarConfiguracao();
                try {
                    // Every terminal has read the product (one unit left) before any of them sells it.
                    entrada.EdtProdutoPChange(QString::fromLatin1(kBarraUltima));
                    prontos.arrive_and_wait();
                    if (entrada.EdtProdutoPEnter() == pos::AposEnter::Inserido)
                        ++itens;
                } catch (const Erro& e) {
                    // The only refusal expected: the unit went to another terminal.
                    if (!e.mensagem().startsWith(QStringLiteral("Estoque insuficiente!"))) {
                        std::lock_guard l(trava);
                        erros << e.mensagem();
                    }
                }
                for (int v : vendas[i - 1])
                    pos::CopiaNFCe(t).ImportaPedido(v);
            } catch (const std::exception& e) {
                std::lock_guard l(trava);
                erros << QString::fromUtf8(e.what());
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(itens.load(), 1);
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 60"), QStringLiteral("0.000"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE ID_PRODUTO = 60"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), Terminais * PorTerminal);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT NUMERO) FROM NFCE_MASTER"), Terminais * PorTerminal);
    EXPECT_EQ(contar("SELECT MAX(NUMERO) FROM NFCE_MASTER"), Terminais * PorTerminal);
}

// Threads with their own connections copying, at the same moment, sales that each sell the
// last fiscal unit: one copy declares it; every other one is refused and writes nothing.
TEST_F(NFCeTerminais, ConexoesDisputandoUltimaUnidadeFiscal)
{
    constexpr int Terminais = 4;
    terminais(Terminais);
    produtoFiscal("1");
    QList<int> vendas;
    for (int i = 1; i <= Terminais; ++i)
        vendas << vendaFiscal();
    const ConfigBanco config = dados.Conexao.config();
    std::latch prontos(Terminais);
    std::atomic<int> copiadas {0}, recusadas {0};
    QStringList erros;
    std::mutex trava;
    std::vector<std::thread> threads;
    for (int i = 1; i <= Terminais; ++i)
        threads.emplace_back([&, i] {
            try {
                DialogosRoteiro d;
                TDados t(d);
                t.conectar(config);
                prepararTerminal(t, nome(i), dados.idCaixa, dados.Lote);
                // Every terminal has read the stock (one unit free) before any of them copies.
                if (pos::EstoqueFiscalLogica::VerificaEstoqueFiscal(t, vendas[i - 1])) {
                    std::lock_guard l(trava);
                    erros << QStringLiteral("terminal %1 não viu a unidade livre").arg(i);
                }
                prontos.arrive_and_wait();
                try {
                    pos::CopiaNFCe(t).ImportaPedido(vendas[i - 1]);
                    ++copiadas;
                } catch (const Erro& e) {
                    if (e.mensagem() == pos::EstoqueFiscalLogica::mensagemSemEstoqueFiscal()) {
                        ++recusadas;
                    } else {
                        std::lock_guard l(trava);
                        erros << e.mensagem();
                    }
                }
            } catch (const std::exception& e) {
                std::lock_guard l(trava);
                erros << QString::fromUtf8(e.what());
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(copiadas.load(), 1);
    EXPECT_EQ(recusadas.load(), Terminais - 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 1);
    EXPECT_EQ(declaradoFiscal("'O', 'G', 'T'"), QStringLiteral("1.000"));
}

// Processes on the server, each a whole counter: the item race, then F4 against the authority.
TEST_F(NFCeTerminais, ProcessosNoServidorVendemAUltimaUnidadeETransmitem)
{
    if (!BancoTeste::noServidor())
        GTEST_SKIP() << "processos separados só compartilham um banco pelo servidor";
    if (!iniciarSimulador())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    constexpr int Terminais = 4;
    constexpr int PorTerminal = 4;
    terminais(Terminais);
    // Every sale is written before the first terminal starts: the fixture makes its line keys by
    // hand, and a terminal's generator must not meet a key still being written behind its back.
    std::vector<std::unique_ptr<QProcess>> filhos;
    QList<QList<int>> listas;
    QList<int> vazias;
    for (int i = 1; i <= Terminais; ++i) {
        QList<int> lista;
        for (int k = 0; k < PorTerminal; ++k)
            lista << novaVenda({"2.50", "1.25"});
        listas << lista;
        vazias << vendaVazia();
    }
    for (int i = 1; i <= Terminais; ++i)
        filhos.push_back(iniciarFilho(ambienteFilho(nome(i), vazias[i - 1], listas[i - 1], 8000)));
    int itens = 0;
    for (auto& p : filhos) {
        ASSERT_TRUE(p->waitForFinished(-1)); // a hang is ended by the test runner's time limit
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        const qsizetype i = saida.indexOf(QStringLiteral("itens="));
        if (i >= 0)
            itens += saida.mid(i + 6, 1).toInt();
    }
    EXPECT_EQ(itens, 1);
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 60"), QStringLiteral("0.000"));
    const int n = Terminais * PorTerminal;
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SITUACAO = 'T'"), n);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT NUMERO) FROM NFCE_MASTER"), n);
    EXPECT_EQ(contar("SELECT MAX(NUMERO) FROM NFCE_MASTER"), n);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'F'"), n);
    // The authority saw each number once, under one key.
    const auto chaves = chavesAutorizadas();
    EXPECT_EQ(chaves.size(), n);
    for (auto it = chaves.begin(); it != chaves.end(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key();
}

// Processes on the server, each a whole counter, issuing at the same moment (F10 + F4, all of them
// past F4's first check of the fiscal stock before any copies) a sale of the last fiscal unit: in every round one NFC-e is authorised with it, the other
// terminals are told "Existem produtos sem estoque fiscal!" and their sales stay open with no
// document; fiscal stock ends at zero, never below. QUOREL_CORRIDAS sets the rounds.
TEST_F(NFCeTerminais, ProcessosNoServidorDisputamAUltimaUnidadeFiscal)
{
    if (!BancoTeste::noServidor())
        GTEST_SKIP() << "processos separados só compartilham um banco pelo servidor";
    if (!iniciarSimulador())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    constexpr int Terminais = 3;
    const int corridas = qEnvironmentVariableIsSet("QUOREL_CORRIDAS") ? qEnvironmentVariableIntValue("QUOREL_CORRIDAS") : 2;
    terminais(Terminais);
    produtoFiscal("0");
    for (int corrida = 0; corrida < corridas; ++corrida) {
        SCOPED_TRACE(corrida);
        sql("UPDATE PRODUTO SET QTD_FISCAL = 1 WHERE CODIGO = 61");
        QList<int> vendas;
        std::vector<std::unique_ptr<QProcess>> filhos;
        for (int i = 1; i <= Terminais; ++i) {
            vendas << vendaFiscal();
            QProcessEnvironment env = ambienteFilho(nome(i), 0, {vendas.last()}, 8000);
            env.insert(QStringLiteral("QUOREL_NFCE_PORTAO"), QStringLiteral("1"));
            filhos.push_back(iniciarFilho(env));
        }
        for (auto& p : filhos) {
            QElapsedTimer r;
            r.start();
            bool pronto = false;
            while (!pronto && p->state() != QProcess::NotRunning && r.elapsed() < 60000) {
                if (p->canReadLine())
                    pronto = p->readLine().startsWith("pronto");
                else
                    p->waitForReadyRead(100);
            }
            ASSERT_TRUE(pronto) << p->readAllStandardError().toStdString();
        }
        for (auto& p : filhos)
            p->write("vai\n");
        int finalizadas = 0, recusadas = 0;
        for (auto& p : filhos) {
            ASSERT_TRUE(p->waitForFinished(-1)); // a hang is ended by the test runner's time limit
            const QString saida = QString::fromUtf8(p->readAllStandardOutput());
            const QString erro = QString::fromUtf8(p->readAllStandardError());
            const qsizetype i = saida.indexOf(QStringLiteral("finalizadas="));
            ASSERT_GE(i, 0) << saida.toStdString() << erro.toStdString();
            const int f = saida.mid(i + 12, 1).toInt();
            finalizadas += f;
            // A terminal that did not finish was refused for the fiscal stock, and for nothing else.
            if (f == 0) {
                EXPECT_TRUE(erro.contains(pos::EstoqueFiscalLogica::mensagemSemEstoqueFiscal())) << erro.toStdString();
                ++recusadas;
            }
        }
        EXPECT_EQ(finalizadas, 1);
        EXPECT_EQ(recusadas, Terminais - 1);
        int fechadas = 0;
        for (int v : vendas) {
            const QString s = situacaoVenda(v);
            if (s == QLatin1String("F")) {
                ++fechadas;
                EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ?", {v}), QStringLiteral("T")) << v;
            } else {
                EXPECT_EQ(s, QStringLiteral("X")) << v;
                EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE FK_VENDA = ?", {v}), 0) << v;
            }
        }
        EXPECT_EQ(fechadas, 1);
        EXPECT_EQ(decimal("SELECT CAST(QTD_FISCAL AS NUMERIC(18,3)) FROM PRODUTO WHERE CODIGO = 61"), QStringLiteral("0.000"));
        EXPECT_EQ(declaradoFiscal("'O', 'G'"), QStringLiteral("0.000"));
        if (HasFailure())
            break;
    }
    EXPECT_EQ(declaradoFiscal("'T'"), QStringLiteral("%1.000").arg(corridas));
    std::printf("corridas: %d, %d terminais cada\n", corridas, Terminais);
}

// The counter killed (SIGKILL) at a random moment of F10 + F4 on two sales, some sends timing
// out into contingency; the next start finishes what is left (F10 + F4 again on open sales, the
// stored contingency documents sent). After each round: every sale closed once with its
// cash-session movement and its whole NFC-e authorised; the authority holds one key per number,
// the one recorded; fiscal stock moved once per authorised document.
TEST_F(NFCeTerminais, MortoNoMeioDoFechamentoERetomadoSemNadaPelaMetade)
{
    if (!BancoTeste::noServidor())
        GTEST_SKIP() << "o programa morto e o que o retoma são processos: só compartilham um banco pelo servidor";
    if (!iniciarSimulador())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    const int mortes = qEnvironmentVariableIsSet("QUOREL_MORTES") ? qEnvironmentVariableIntValue("QUOREL_MORTES") : 6;
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    sql("UPDATE PRODUTO SET QTD_FISCAL = 100000 WHERE CODIGO IN (1, 2, 3)");
    // Waits for a line of the terminal that starts with `marca` (the points it announces).
    const auto esperarLinha = [](QProcess& p, const char* marca) {
        QElapsedTimer r;
        r.start();
        while (r.elapsed() < 60000) {
            if (p.canReadLine()) {
                if (p.readLine().startsWith(marca))
                    return true;
                continue;
            }
            if (p.state() == QProcess::NotRunning)
                return false;
            p.waitForReadyRead(100);
        }
        return false;
    };
    const auto esperarPronto = [&](QProcess& p) { return esperarLinha(p, "pronto"); };
    // How long the first sale's F10 + F4 takes once the terminal is ready, measured to the point
    // the terminal announces at its end (the process's own exit is no part of it): the kills are
    // spread over that operation, so nearly all of them land inside it.
    qint64 duracao = 0;
    {
        const QList<int> v {novaVenda({"1.00"}), novaVenda({"1.00"})};
        auto p = iniciarFilho(ambienteFilho(nome(1), 0, v, 1000));
        ASSERT_TRUE(esperarPronto(*p));
        QElapsedTimer r;
        r.start();
        ASSERT_TRUE(esperarLinha(*p, "venda-fim"));
        duracao = r.elapsed();
        ASSERT_TRUE(p->waitForFinished(-1)); // a hang is ended by the test runner's time limit
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    QHash<QString, int> onde; // where each kill left the first sale
    for (int rodada = 0; rodada < mortes; ++rodada) {
        SCOPED_TRACE(rodada);
        const QList<int> vendas {novaVenda({"3.00", "4.50"}), novaVenda({"2.00"})};
        const bool contingencia = QRandomGenerator::global()->bounded(4) == 0;
        if (contingencia) {
            ASSERT_TRUE(sim->falha(QStringLiteral("timeout,once,seconds=3,service=NFeAutorizacao4")));
        }
        auto p = iniciarFilho(ambienteFilho(nome(1), 0, vendas, 800));
        ASSERT_TRUE(esperarPronto(*p)) << p->readAllStandardError().toStdString();
        // A send that times out (800 ms) and the consult that follows it stretch the first sale;
        // a tenth more reaches just past its end (into the second sale).
        const qint64 janela = (duracao + (contingencia ? 1600 : 0)) * 11 / 10 + 1;
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(janela)));
        p->kill();
        p->waitForFinished(30000);
        const QVariant mestre = valor("SELECT SITUACAO || '|' || (CASE WHEN XML IS NULL THEN 'sem XML' ELSE 'com XML' END) "
                                      "FROM NFCE_MASTER WHERE FK_VENDA = ?",
                                      {vendas[0]});
        onde[(contingencia ? QStringLiteral("envio sem resposta, ") : QString()) + situacaoVenda(vendas[0]) + u'|'
             + (mestre.isValid() ? mestre.toString() : QStringLiteral("sem NFC-e"))]
            += 1;
        sim->limparFalhas();

        auto retomada = iniciarFilho(ambienteFilho(nome(1), 0, vendas, 8000));
        ASSERT_TRUE(retomada->waitForFinished(-1)); // a hang is ended by the test runner's time limit
        ASSERT_EQ(retomada->exitCode(), 0) << retomada->readAllStandardError().toStdString();

        for (int v : vendas) {
            EXPECT_EQ(situacaoVenda(v), QStringLiteral("F")) << v;
            EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}), 1) << v;
            EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND SITUACAO <> 'F'", {v}), 0) << v;
            EXPECT_EQ(texto("SELECT CAST(SUM(VALOR) AS NUMERIC(18,2)) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {v}),
                      texto("SELECT TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?", {v}));
            EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE FK_VENDA = ?", {v}), 1) << v;
            EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ?", {v}), QStringLiteral("T")) << v;
            EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA WHERE M.FK_VENDA = ?", {v}),
                      contar("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {v}))
                << v;
        }
        if (HasFailure())
            break;
    }
    // One key per number at the authority, and it is the one each row recorded.
    const auto chaves = chavesAutorizadas();
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NUMERO, CHAVE FROM NFCE_MASTER WHERE SITUACAO = 'T'"));
    int documentos = 0;
    while (q.next()) {
        ++documentos;
        const int numero = q.value(0).toInt();
        EXPECT_EQ(chaves.value(numero).size(), 1) << numero;
        EXPECT_TRUE(chaves.value(numero).contains(q.value(1).toString())) << numero;
    }
    EXPECT_EQ(chaves.size(), documentos);
    // Fiscal stock moved once for each authorised line.
    for (int produto = 1; produto <= 3; ++produto)
        EXPECT_EQ(decimal("SELECT CAST(QTD_FISCAL AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?", {produto}),
                  (Currency::fromInt(100000)
                   - Currency::parse(texto("SELECT COALESCE(SUM(D.QTD), 0) FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA "
                                           "WHERE M.SITUACAO = 'T' AND D.ID_PRODUTO = ?",
                                           {produto}))
                         .value_or(Currency()))
                      .toString(3))
            << produto;
    QStringList resumo;
    for (auto it = onde.begin(); it != onde.end(); ++it)
        resumo << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    resumo.sort();
    std::printf("mortes: %d (duração da primeira venda: %lld ms); onde a primeira venda ficou:\n  %s\n", mortes, duracao,
                resumo.join(QStringLiteral("\n  ")).toUtf8().constData());
}

} // namespace
} // namespace quorel::teste
