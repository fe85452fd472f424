#include "db/conexao.h"
#include "base/errors.h"
#include "db/criarbanco.h"
#include "db/dataset.h"
#include "testsupport/testdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;

namespace {
struct Tabela {
    teste::BancoTeste banco;
    Tabela()
    {
        banco.conexao().executar(QStringLiteral("CREATE TABLE TX (ID INTEGER NOT NULL PRIMARY KEY, V NUMERIC(18,4))"));
    }
    int contar(Conexao& c) { return c.valor(QStringLiteral("SELECT COUNT(*) FROM TX")).toInt(); }
};
} // namespace

TEST(Conexao, CaminhoInexistenteNaoCriaBanco)
{
    QTemporaryDir d;
    ConfigBanco c;
    c.servidor.clear();
    c.caminho = d.filePath(QStringLiteral("nao/existe/DADOS.FDB"));
    Conexao con;
    EXPECT_THROW(con.abrir(c), ErroBanco);
    EXPECT_FALSE(QFile::exists(c.caminho));
}

TEST(Conexao, CriarBancoRecusaArquivoExistente)
{
    teste::BancoTeste b;
    ConfigBanco c = b.config();
    if (teste::BancoTeste::noServidor())
        GTEST_SKIP() << "o arquivo fica no servidor";
    EXPECT_THROW(criarBanco(c), Erro);
}

TEST(Transacao, AninhadaSeJuntaAExternaEUmErroDesfazTudo)
{
    Tabela t;
    Conexao& c = t.banco.conexao();
    try {
        Transacao externa(c);
        c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        {
            Transacao interna(c);
            EXPECT_FALSE(interna.externa());
            c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (2)"));
            interna.commit(); // only marks its part as done
        }
        EXPECT_EQ(c.profundidade(), 1);
        c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)")); // duplicate key
        externa.commit();
        FAIL();
    } catch (const ErroBanco&) {
    }
    EXPECT_EQ(c.profundidade(), 0);
    EXPECT_EQ(t.contar(c), 0);
}

TEST(Transacao, InternaSemCommitCondenaAExterna)
{
    Tabela t;
    Conexao& c = t.banco.conexao();
    {
        Transacao externa(c);
        c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        {
            Transacao interna(c);
            c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (2)"));
        } // left without commit: the operation failed
        externa.commit();
    }
    EXPECT_EQ(t.contar(c), 0);
}

TEST(Transacao, OutroTerminalVeOQueFoiConfirmado)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    EXPECT_EQ(t.contar(*b), 0);
    {
        Transacao tr(a);
        a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        EXPECT_EQ(t.contar(*b), 0); // not committed yet
        tr.commit();
    }
    EXPECT_EQ(t.contar(*b), 1);
}

TEST(Transacao, ConflitoDeAtualizacaoEhRepetidoSemPerderMovimento)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    a.executar(QStringLiteral("INSERT INTO TX (ID, V) VALUES (1, 0)"));
    // Two terminals add to the same balance; each add must survive.
    std::atomic<int> falhas {0};
    auto somar = [&](Conexao& c) {
        for (int i = 0; i < 20; ++i) {
            try {
                c.emTransacao([&] {
                    const double v = c.valor(QStringLiteral("SELECT V FROM TX WHERE ID = 1")).toDouble();
                    c.executar(QStringLiteral("UPDATE TX SET V = ? WHERE ID = 1"), {QString::number(v + 1)});
                },
                              50);
            } catch (const ErroBanco&) {
                ++falhas;
            }
        }
    };
    std::thread th([&] {
        auto b = t.banco.outraConexao(); // a connection belongs to the thread that opened it
        somar(*b);
    });
    somar(a);
    th.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT V FROM TX WHERE ID = 1")).toDouble(), 40.0);
}

namespace {
qint64 idDaConexao(Conexao& c)
{
    return c.valor(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
}
// Another terminal (or the administrator) removes the attachment: to the connection it is the
// same as a dropped link or a restarted server.
void derrubar(Conexao& por, qint64 id)
{
    por.executar(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id});
}
} // namespace

TEST(Reconexao, ProximaOperacaoReabreOLinkERodaOPassoDeConexao)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    int aposConectar = 0;
    a.aoReconectar = [&] { ++aposConectar; };

    // A read after the drop.
    const qint64 antes = idDaConexao(a);
    derrubar(*b, antes);
    EXPECT_EQ(t.contar(a), 0);
    EXPECT_EQ(aposConectar, 1);
    EXPECT_NE(idDaConexao(a), antes);

    // A statement of its own, cut before it ran: it runs once.
    derrubar(*b, idDaConexao(a));
    a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
    EXPECT_EQ(t.contar(*b), 1);
    EXPECT_EQ(aposConectar, 2);
}

// The driver gives a table no columns when the link has dropped, as when the table is not there:
// a table read after a drop is still found (the link reopened), and a missing one still named.
TEST(Reconexao, ColunasLidasDepoisDaQuedaNaoDaoATabelaPorInexistente)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    const auto abrir = [&a](const QString& tabela) {
        auto ds = std::make_unique<Dataset>(a);
        ds->setSql(QStringLiteral("SELECT 1 AS ID, 2 AS V FROM RDB$DATABASE"));
        ds->setTabela(tabela, {QStringLiteral("ID")});
        ds->abrir();
        return ds;
    };
    // The row written after the drop: its columns read from the reopened link.
    auto ds = abrir(QStringLiteral("TX"));
    derrubar(*b, idDaConexao(a));
    ds->inserir();
    ds->definir(QStringLiteral("ID"), 7);
    ds->definir(QStringLiteral("V"), 2);
    ds->gravar();
    EXPECT_EQ(b->valor(QStringLiteral("SELECT COUNT(*) FROM TX WHERE ID = 7")).toInt(), 1);
    auto ausente = abrir(QStringLiteral("NAO_HA"));
    ausente->inserir();
    ausente->definir(QStringLiteral("ID"), 1);
    try {
        ausente->gravar();
        ADD_FAILURE() << "uma tabela que não existe foi aceita";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A tabela NAO_HA não existe no banco de dados."));
    }
}

// The link drops after a read was executed, before its row was fetched (a server stopping):
// the driver's next() answers false as at the end of the rows. conferirLeitura tells the two
// apart, and the next operation reopens the link.
TEST(Reconexao, LeituraCortadaAntesDaLinhaNaoPassaPorVazia)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));

    QSqlQuery vazia = a.executar(QStringLiteral("SELECT ID FROM TX WHERE ID = 2"));
    EXPECT_FALSE(vazia.next());
    EXPECT_NO_THROW(a.conferirLeitura(vazia)) << "no row is no error";

    const qint64 id = idDaConexao(a);
    QSqlQuery q = a.executar(QStringLiteral("SELECT ID FROM TX"));
    derrubar(*b, id);
    EXPECT_FALSE(q.next());
    try {
        a.conferirLeitura(q);
        ADD_FAILURE() << "a fetch cut by the link passed for the end of the rows";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.perdida()) << "the read may run again";
    }
    EXPECT_EQ(t.contar(a), 1);
    EXPECT_EQ(a.reconexoes(), 1);

    // Inside a transaction the transaction is lost with the link, and emTransacao runs it again.
    int vezes = 0;
    a.emTransacao([&] {
        ++vezes;
        const qint64 atual = idDaConexao(a);
        QSqlQuery r = a.executar(QStringLiteral("SELECT ID FROM TX"));
        if (vezes == 1)
            derrubar(*b, atual);
        while (r.next()) {
        }
        a.conferirLeitura(r);
        a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (2)"));
    });
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(t.contar(*b), 2);
}

TEST(Reconexao, TransacaoCortadaNoMeioNaoGravaNadaEEmTransacaoARepeteInteira)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();

    // The link drops between the two inserts of one operation: it runs again whole, on the
    // reopened connection, and each row exists once.
    int vezes = 0;
    a.emTransacao([&] {
        ++vezes;
        a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        if (vezes == 1)
            derrubar(*b, idDaConexao(a));
        a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (2)"));
    });
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(t.contar(*b), 2);

    // Without emTransacao the operation fails and its commit is not taken for a save.
    {
        Transacao tr(a);
        a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (3)"));
        derrubar(*b, idDaConexao(a));
        EXPECT_THROW(a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (4)")), ErroBanco);
        // Later statements of the dead transaction do not run on the new link by themselves.
        EXPECT_THROW(a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (5)")), ErroBanco);
        try {
            tr.commit();
            ADD_FAILURE() << "a lost transaction was reported as committed";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.perdida());
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("nada dela foi gravado")));
        }
    }
    EXPECT_EQ(a.profundidade(), 0);
    EXPECT_EQ(t.contar(a), 2); // the next operation has its link back; 3, 4 and 5 were not written
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM TX WHERE ID >= 3")).toInt(), 0);
}

// A new database is built without waiting for the disk at each of its schema's steps, but is
// handed over with forced writes on: a shop's commits must be on the disk when they return.
TEST(Conexao, CriarBancoEntregaComEscritaForcada)
{
    QTemporaryDir d;
    ConfigBanco c;
    if (teste::BancoTeste::noServidor()) {
        c.servidor = qEnvironmentVariable("QUOREL_TEST_FB_SERVER");
        c.caminho = qEnvironmentVariable("QUOREL_TEST_FB_DIR", QStringLiteral("/var/lib/quorel-testes")) + QStringLiteral("/f-")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
        c.usuario = qEnvironmentVariable("QUOREL_TEST_FB_USER", QStringLiteral("SYSDBA"));
        c.senha = qEnvironmentVariable("QUOREL_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    } else {
        c.caminho = d.filePath(QStringLiteral("novo.fdb"));
        c.usuario = QStringLiteral("SYSDBA");
        c.senha = QStringLiteral("masterkey");
    }
    QTemporaryDir migracoes;
    {
        QFile f(migracoes.filePath(QStringLiteral("0001_tx.sql")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE TX (ID INTEGER NOT NULL PRIMARY KEY);");
    }
    criarBanco(c, migracoes.path());
    Conexao con;
    con.abrir(c);
    EXPECT_EQ(con.valor(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 1);
    EXPECT_EQ(con.valor(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 16384);
    EXPECT_EQ(con.valor(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")).toInt(), 3);
    EXPECT_EQ(con.valor(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")).toString(), QStringLiteral("UTF8"));
    EXPECT_EQ(con.valor(QStringLiteral("SELECT COUNT(*) FROM TX")).toInt(), 0);
    con.fechar();
    if (teste::BancoTeste::noServidor())
        QFile::remove(c.caminho); // the test server runs on this machine
}
