#include "db/conexao.h"
#include "db/criarbanco.h"
#include "db/migracoes.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorel;

namespace {
struct BancoVazio {
    QTemporaryDir dir;
    ConfigBanco config;
    Conexao conexao;
    QString pastaMigracoes;
    BancoVazio()
    {
        config.servidor.clear();
        config.caminho = dir.filePath(QStringLiteral("vazio.fdb"));
        config.usuario = QStringLiteral("SYSDBA");
        config.senha = QStringLiteral("masterkey");
        criarBanco(config, QString());
        conexao.abrir(config);
        pastaMigracoes = dir.filePath(QStringLiteral("migracoes"));
        QDir().mkpath(pastaMigracoes);
    }
    void escrever(const QString& nome, const QString& sql)
    {
        QFile f(pastaMigracoes + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sql.toUtf8());
    }
    int contar(const QString& tabela)
    {
        return conexao.valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }
};
} // namespace

TEST(Migrador, DivideComandosRespeitandoAspasComentariosESetTerm)
{
    const QString script = QStringLiteral(
        "-- comentário; com ponto e vírgula\n"
        "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b');\n"
        "INSERT INTO A VALUES ('it''s; ok'); /* bloco; */\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 'z'; END^\n"
        "SET TERM ; ^\n"
        "UPDATE A SET X = 'y';");
    const QStringList c = Migrador::dividirComandos(script);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0], QStringLiteral("CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b')"));
    EXPECT_EQ(c[1], QStringLiteral("INSERT INTO A VALUES ('it''s; ok')"));
    EXPECT_TRUE(c[2].startsWith(QStringLiteral("CREATE TRIGGER T")));
    EXPECT_TRUE(c[2].endsWith(QStringLiteral("NEW.X = 'z'; END")));
    EXPECT_EQ(c[3], QStringLiteral("UPDATE A SET X = 'y'"));
    EXPECT_TRUE(Migrador::ehDdl(c[0]));
    EXPECT_FALSE(Migrador::ehDdl(c[1]));
    EXPECT_TRUE(Migrador::ehDdl(QStringLiteral("  alter table a add y integer")));
}

TEST(Migrador, AplicaEmOrdemUsandoNaMesmaMigracaoOQueCriou)
{
    BancoVazio b;
    // The DDL and the DML that uses the new table sit in one file: the runner must commit between.
    b.escrever(QStringLiteral("0002_dados.sql"),
               QStringLiteral("ALTER TABLE T1 ADD NOME VARCHAR(20);\nUPDATE T1 SET NOME = 'um' WHERE ID = 1;\n"));
    b.escrever(QStringLiteral("0001_base.sql"),
               QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO T1 (ID) VALUES (1);\n"));
    Migrador m(b.conexao, b.pastaMigracoes);
    QStringList ordem;
    m.aplicar([&](const Migracao& mi) { ordem << mi.nome; });
    EXPECT_EQ(ordem, (QStringList {QStringLiteral("0001_base.sql"), QStringLiteral("0002_dados.sql")}));
    EXPECT_EQ(b.conexao.valor(QStringLiteral("SELECT NOME FROM T1 WHERE ID = 1")).toString(), QStringLiteral("um"));
    EXPECT_EQ(m.versaoBanco(), 2);
    // A second start applies nothing.
    ordem.clear();
    Migrador(b.conexao, b.pastaMigracoes).aplicar([&](const Migracao& mi) { ordem << mi.nome; });
    EXPECT_TRUE(ordem.isEmpty());
}

TEST(Migrador, FalhaNoMeioNaoRegistraERetomaDepoisDoUltimoPassoBom)
{
    BancoVazio b;
    b.escrever(QStringLiteral("0001_base.sql"),
               QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY);\n"
                              "INSERT INTO T1 (ID) VALUES (1);\n"
                              "INSERT INTO T1 (ID) VALUES (2);\n"
                              "INSERT INTO NAO_EXISTE (ID) VALUES (3);\n"));
    try {
        Migrador(b.conexao, b.pastaMigracoes).aplicar();
        FAIL() << "a migração com erro deveria falhar";
    } catch (const ErroMigracao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("0001_base.sql")));
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("comando 4")));
    }
    // The failed DML batch left nothing behind; the DDL batch before it stays done.
    EXPECT_EQ(b.contar(QStringLiteral("T1")), 0);
    EXPECT_EQ(Migrador(b.conexao, b.pastaMigracoes).versaoBanco(), 0);

    // The shop fixes the script (a new program version): the run resumes after the CREATE TABLE.
    b.escrever(QStringLiteral("0001_base.sql"),
               QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY);\n"
                              "INSERT INTO T1 (ID) VALUES (1);\n"
                              "INSERT INTO T1 (ID) VALUES (2);\n"
                              "INSERT INTO T1 (ID) VALUES (3);\n"));
    Migrador(b.conexao, b.pastaMigracoes).aplicar();
    EXPECT_EQ(b.contar(QStringLiteral("T1")), 3);
    EXPECT_EQ(Migrador(b.conexao, b.pastaMigracoes).versaoBanco(), 1);
    EXPECT_EQ(b.contar(QStringLiteral("QUOREL_MIGRACOES_PASSOS")), 0);
}

TEST(Migrador, BancoMaisNovoQueOProgramaPara)
{
    BancoVazio b;
    b.escrever(QStringLiteral("0001_base.sql"), QStringLiteral("CREATE TABLE T1 (ID INTEGER);\n"));
    Migrador(b.conexao, b.pastaMigracoes).aplicar();
    b.conexao.executar(QStringLiteral("INSERT INTO QUOREL_MIGRACOES (NUMERO, NOME) VALUES (7, '0007_futuro.sql')"));
    try {
        Migrador(b.conexao, b.pastaMigracoes).aplicar();
        FAIL() << "um banco mais novo deve parar a atualização";
    } catch (const ErroMigracao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("mais nova")));
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("versão 7")));
    }
}

// Only a table the engine does not know means "nothing applied yet": a record of migrations that
// cannot be read for any other reason stops the start, and nothing is applied over it.
TEST(Migrador, RegistroIlegivelParaSemAplicarNada)
{
    BancoVazio b;
    b.escrever(QStringLiteral("0001_base.sql"), QStringLiteral("CREATE TABLE T1 (ID INTEGER);\n"));
    b.conexao.executar(QStringLiteral("CREATE TABLE QUOREL_MIGRACOES (OUTRA INTEGER)"));
    Migrador m(b.conexao, b.pastaMigracoes);
    EXPECT_THROW(m.aplicar(), ErroBanco);
    EXPECT_FALSE(b.conexao.valor(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T1'")).isValid());
    // The engine's own "unknown table", on a database without the record, is the new database's case.
    BancoVazio novo;
    novo.escrever(QStringLiteral("0001_base.sql"), QStringLiteral("CREATE TABLE T1 (ID INTEGER);\n"));
    Migrador n(novo.conexao, novo.pastaMigracoes);
    EXPECT_TRUE(n.aplicadas().isEmpty());
    n.aplicar();
    EXPECT_EQ(n.aplicadas(), QList<int> {1});
}

TEST(Migrador, NumerosRepetidosSaoRecusados)
{
    QTemporaryDir d;
    for (const char* n : {"0001_a.sql", "0001_b.sql"}) {
        QFile f(d.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE X (ID INTEGER);");
    }
    EXPECT_THROW(Migrador::carregar(d.path()), ErroMigracao);
}

// An ordinary start lists the scripts without reading them; a script is read when its
// migration is applied, and one that cannot be read then stops the run with its name.
TEST(Migrador, LeOScriptSoQuandoAMigracaoEAplicada)
{
    BancoVazio b;
    b.escrever(QStringLiteral("0001_base.sql"), QStringLiteral("CREATE TABLE T1 (ID INTEGER);\n"));
    b.escrever(QStringLiteral("0002_mais.sql"), QStringLiteral("CREATE TABLE T2 (ID INTEGER);\n"));
    const QList<Migracao> lista = Migrador::listar(b.pastaMigracoes);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_TRUE(lista[0].sql.isEmpty());
    EXPECT_EQ(Migrador::carregar(b.pastaMigracoes)[1].sql, QStringLiteral("CREATE TABLE T2 (ID INTEGER);\n"));

    Migrador m(b.conexao, b.pastaMigracoes);
    ASSERT_TRUE(QFile::remove(b.pastaMigracoes + QStringLiteral("/0002_mais.sql")));
    try {
        m.aplicar();
        FAIL() << "um script que não pode ser lido deve parar a atualização";
    } catch (const ErroMigracao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não foi possível ler a migração 0002_mais.sql."));
    }
    EXPECT_EQ(m.aplicadas(), QList<int> {1});
}

namespace {
// An empty database for the terminals below: on the test server when there is one.
ConfigBanco bancoNovoVazio(QTemporaryDir& dir)
{
    ConfigBanco c;
    if (teste::BancoTeste::noServidor()) {
        c.servidor = qEnvironmentVariable("QUOREL_TEST_FB_SERVER");
        c.caminho = qEnvironmentVariable("QUOREL_TEST_FB_DIR", QStringLiteral("/var/lib/quorel-testes")) + QStringLiteral("/m-")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
        c.usuario = qEnvironmentVariable("QUOREL_TEST_FB_USER", QStringLiteral("SYSDBA"));
        c.senha = qEnvironmentVariable("QUOREL_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    } else {
        c.servidor.clear();
        c.caminho = dir.filePath(QStringLiteral("novo.fdb"));
        c.usuario = QStringLiteral("SYSDBA");
        c.senha = QStringLiteral("masterkey");
    }
    criarBanco(c, QString());
    return c;
}

QStringList tabelasDoUsuario(Conexao& c)
{
    QStringList r;
    QSqlQuery q = c.executar(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}
} // namespace

// One terminal starting up, as a process of its own: brings the database the environment names
// to the program's schema. Only started by the test below.
TEST(MigradorProcessos, DISABLED_Terminal)
{
    ConfigBanco c;
    c.servidor = qEnvironmentVariable("QUOREL_MIGRA_SERVIDOR");
    c.caminho = qEnvironmentVariable("QUOREL_MIGRA_CAMINHO");
    c.usuario = qEnvironmentVariable("QUOREL_MIGRA_USUARIO");
    c.senha = qEnvironmentVariable("QUOREL_MIGRA_SENHA");
    ASSERT_FALSE(c.caminho.isEmpty());
    Conexao con;
    con.abrir(c);
    Migrador m(con);
    m.aplicar();
    EXPECT_EQ(m.versaoBanco(), m.versaoPrograma());
}

// Four terminals starting together on a new database: the migrations run once, the others wait
// for them, and every terminal finishes its start-up. Separate processes on the server; on the
// embedded engine (one process per database) four connections of one process.
TEST(Migrador, QuatroTerminaisIniciandoJuntosNumBancoNovo)
{
    QTemporaryDir dir;
    const ConfigBanco c = bancoNovoVazio(dir);
    constexpr int Terminais = 4;
    if (teste::BancoTeste::noServidor()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUOREL_MIGRA_SERVIDOR"), c.servidor);
        env.insert(QStringLiteral("QUOREL_MIGRA_CAMINHO"), c.caminho);
        env.insert(QStringLiteral("QUOREL_MIGRA_USUARIO"), c.usuario);
        env.insert(QStringLiteral("QUOREL_MIGRA_SENHA"), c.senha);
        std::vector<std::unique_ptr<QProcess>> ps;
        for (int i = 0; i < Terminais; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=MigradorProcessos.DISABLED_Terminal")});
            ps.push_back(std::move(p));
        }
        for (auto& p : ps) {
            ASSERT_TRUE(p->waitForFinished(-1)); // a hang is ended by the test runner's time limit
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
        }
    } else {
        std::atomic<int> falhas {0};
        std::vector<std::thread> ts;
        for (int i = 0; i < Terminais; ++i) {
            ts.emplace_back([&] {
                try {
                    Conexao con;
                    con.abrir(c);
                    Migrador(con).aplicar();
                } catch (const std::exception& e) {
                    ++falhas;
                    ADD_FAILURE() << e.what();
                }
            });
        }
        for (auto& t : ts)
            t.join();
        EXPECT_EQ(falhas.load(), 0);
    }
    Conexao con;
    con.abrir(c);
    Migrador m(con);
    const QList<Migracao> todas = Migrador::carregar(Migrador::origemPadrao());
    QList<int> numeros;
    for (const Migracao& mi : todas)
        numeros << mi.numero;
    EXPECT_EQ(m.aplicadas(), numeros); // each recorded once (the key would refuse a second)
    EXPECT_EQ(con.valor(QStringLiteral("SELECT COUNT(*) FROM QUOREL_MIGRACOES_PASSOS")).toInt(), 0);
    // The same tables as the template every other test starts from.
    ConfigBanco modelo;
    modelo.servidor.clear();
    modelo.caminho = teste::bancoModelo();
    modelo.usuario = QStringLiteral("SYSDBA");
    modelo.senha = QStringLiteral("masterkey");
    Conexao ref;
    ref.abrir(modelo);
    QStringList esperadas = tabelasDoUsuario(ref);
    esperadas << QStringLiteral("QUOREL_MIGRACOES_TRAVA");
    esperadas.removeDuplicates();
    esperadas.sort();
    EXPECT_EQ(tabelasDoUsuario(con), esperadas);
    con.fechar();
    if (teste::BancoTeste::noServidor())
        QFile::remove(c.caminho);
}

// A step killed halfway must not stop the next start: the step and its record commit together,
// so the next run does it again from the start of that step.
TEST(Migrador, CadaComandoDdlEhUmPassoGravadoJunto)
{
    BancoVazio b;
    b.escrever(QStringLiteral("0001_base.sql"),
               QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY);\n"
                              "CREATE TABLE T2 (ID INTEGER NOT NULL PRIMARY KEY);\n"
                              "CREATE TABLE T3 (ID INTEGER NOT NULL PRIMARY KEY, X NAO_EXISTE);\n"));
    EXPECT_THROW(Migrador(b.conexao, b.pastaMigracoes).aplicar(), ErroMigracao);
    // The two good statements are recorded as done, each on its own.
    EXPECT_EQ(b.conexao.valor(QStringLiteral("SELECT PASSO FROM QUOREL_MIGRACOES_PASSOS WHERE NUMERO = 1")).toInt(), 1);
    EXPECT_EQ(b.contar(QStringLiteral("T2")), 0);
    b.escrever(QStringLiteral("0001_base.sql"),
               QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY);\n"
                              "CREATE TABLE T2 (ID INTEGER NOT NULL PRIMARY KEY);\n"
                              "CREATE TABLE T3 (ID INTEGER NOT NULL PRIMARY KEY, X INTEGER);\n"));
    Migrador(b.conexao, b.pastaMigracoes).aplicar();
    EXPECT_EQ(b.contar(QStringLiteral("T3")), 0);
    EXPECT_EQ(Migrador(b.conexao, b.pastaMigracoes).versaoBanco(), 1);
}
