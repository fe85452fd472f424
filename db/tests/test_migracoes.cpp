#include "db/conexao.h"
#include "db/criarbanco.h"
#include "db/migracoes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    EXPECT_EQ(ordem, (QStringList { QStringLiteral("0001_base.sql"), QStringLiteral("0002_dados.sql") }));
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

TEST(Migrador, NumerosRepetidosSaoRecusados)
{
    QTemporaryDir d;
    for (const char* n : { "0001_a.sql", "0001_b.sql" }) {
        QFile f(d.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE X (ID INTEGER);");
    }
    EXPECT_THROW(Migrador::carregar(d.path()), ErroMigracao);
}
