#include "admin/atualizacao.h"
#include "app/tests/ambiente.h"

#include <QDir>
#include <QDirIterator>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace quorel;

namespace {
// The update service's tables, in a throw-away SQLite database standing in for the service.
struct Servico {
    // Qt keeps connections in a process-wide registry keyed by name, so a fresh UUID stops two
    // fixtures from replacing each other's connection.
    QString nome = QStringLiteral("servico-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db;
    Servico()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        // An in-memory SQLite database exists only while its connection is open, so db has to stay
        // open for the fixture's whole life.
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE versoes (ID INTEGER PRIMARY KEY, VERSAO TEXT)"));
        // ID grows with each insert, so it records the order in which a version's commands were
        // listed.
        q.exec(QStringLiteral("CREATE TABLE comando_sql (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_VERSAO INTEGER, COMANDO TEXT)"));
    }
    ~Servico()
    {
        db.close();
        // The member handle must be let go before removeDatabase, otherwise Qt warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
    // The id is chosen by the caller and must be unique within the fixture. It matters to the
    // result: ids 1 and 2 are treated differently by the update (see
    // VersoesUmEDoisNaoGravamLogEAUmNaoCarimba), which is why the other tests number from 3.
    void versao(int id, const QString& v, const QStringList& comandos)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO versoes (ID, VERSAO) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        for (const QString& c : comandos) {
            q.prepare(QStringLiteral("INSERT INTO comando_sql (ID_VERSAO, COMANDO) VALUES (?, ?)"));
            // Binding the command stores its text untouched, so quotes and semicolons inside it
            // need no escaping for the service's database.
            q.addBindValue(id);
            q.addBindValue(c);
            EXPECT_TRUE(q.exec());
        }
    }
};

struct Ambiente : teste::DadosConectados {
    Servico servico;
    Ambiente()
    {
        conectar();
        // Scratch table for the versions' commands; its rows show which commands ran and in what
        // order.
        dados.Conexao.executar(QStringLiteral("CREATE TABLE T_UPD (ID INTEGER, NOME VARCHAR(30))"));
    }
    QString versaoLocal()
    {
        return dados.Conexao.valor(QStringLiteral("SELECT VERSAO FROM VERSAO WHERE ID = 1")).toString();
    }
    int conta(const QString& sql) { return dados.Conexao.valor(sql).toInt(); }
    // Joins every "update" log file under the home folder; the result is empty when none has been
    // written.
    QString log()
    {
        QString tudo;
        QDirIterator it(home.filePath(QStringLiteral("Log")), {QStringLiteral("*update*")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                tudo += QString::fromUtf8(f.readAll());
        }
        return tudo;
    }
};
} // namespace

TEST(Atualizacao, VersoesComparadasPorNumero)
{
    EXPECT_LT(compararVersoes(QStringLiteral("3.0.1.9"), QStringLiteral("3.0.1.10")), 0);
    EXPECT_EQ(compararVersoes(QStringLiteral("3.0.1"), QStringLiteral("3.0.1.0")), 0);
    EXPECT_GT(compararVersoes(QStringLiteral("3.0.0.0"), QStringLiteral("1.0.0")), 0);
}

TEST(Atualizacao, SemServicoConfiguradoSoRegistraNoLog)
{
    Ambiente a;
    // ExecutaAtualizacao is not called here: constructing the object with an empty configuration
    // is enough to write the log line.
    TFDaoUpdate u(a.dados, ConfigAtualizacao {});
    EXPECT_TRUE(a.log().contains(QStringLiteral("não configurado")));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO")), 0);
}

TEST(Atualizacao, AplicaAsVersoesEmOrdemNumericaECarimba)
{
    Ambiente a;
    // Listed out of order, and 3.0.1.10 sorts before 3.0.1.9 as text.
    a.servico.versao(5, QStringLiteral("3.0.1.10"), {QStringLiteral("UPDATE T_UPD SET NOME = 'dez'")});
    a.servico.versao(4, QStringLiteral("3.0.1.9"), {QStringLiteral("INSERT INTO T_UPD (ID, NOME) VALUES (1, 'nove')")});
    a.servico.versao(3, QStringLiteral("3.0.2.0"), {QStringLiteral("DELETE FROM T_UPD")}); // above the program
    TFDaoUpdate u(a.dados, a.servico.db);
    u.ExecutaAtualizacao(QStringLiteral("3.0.1.10"));
    EXPECT_EQ(a.dados.Conexao.valor(QStringLiteral("SELECT NOME FROM T_UPD WHERE ID = 1")).toString(), QStringLiteral("dez"));
    EXPECT_EQ(a.versaoLocal(), QStringLiteral("3.0.1.10"));
    // Each command and each stamp is appended to the log table, none overwritten.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG")), 4);
    const QString log = a.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Qtde de versões localizadas no servidor - 2")));
    // VERSAO is still empty at this point, and an unstamped database is taken as 3.0.0.0.
    EXPECT_TRUE(log.contains(QStringLiteral("Versão do Banco de Dados - 3.0.0.0")));
    EXPECT_TRUE(log.contains(QStringLiteral("Atualizado para versão - 3.0.1.10")));
    EXPECT_LT(log.indexOf(QStringLiteral("Atualizado para versão - 3.0.1.9")),
              log.indexOf(QStringLiteral("Atualizado para versão - 3.0.1.10")));

    // A second run finds nothing to do.
    const int linhas = a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG"));
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.1.10"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG")), linhas);
}

TEST(Atualizacao, VersaoComComandoComErroNaoEhCarimbadaERodaDeNovo)
{
    Ambiente a;
    a.servico.versao(3, QStringLiteral("3.0.1.0"), {QStringLiteral("INSERT INTO T_UPD (ID, NOME) VALUES (1, 'ok')")});
    a.servico.versao(4, QStringLiteral("3.0.2.0"),
                     {QStringLiteral("INSERT INTO T_UPD (ID, NOME) VALUES (2, 'x')"), QStringLiteral("INSERT INTO NAO_EXISTE VALUES (1)")});
    a.servico.versao(5, QStringLiteral("3.0.3.0"), {QStringLiteral("INSERT INTO T_UPD (ID, NOME) VALUES (3, 'depois')")});
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.3.0"));
    EXPECT_EQ(a.versaoLocal(), QStringLiteral("3.0.1.0"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD")), 2) << "3.0.3.0 must wait for 3.0.2.0";
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG WHERE RETORNO STARTING WITH 'ERRO: '")), 1);
    EXPECT_TRUE(a.log().contains(QStringLiteral("ERRO AO EXECUTAR COMANDO!")));

    // The service fixes the command: the next start applies 3.0.2.0 and 3.0.3.0.
    QSqlQuery q(a.servico.db);
    // The doubled quotes are SQL escapes, so the stored command becomes UPDATE T_UPD SET NOME =
    // 'y' WHERE ID = 2. It needs the row left by the first run.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE comando_sql SET COMANDO = 'UPDATE T_UPD SET NOME = ''y'' WHERE ID = 2' "
                                      "WHERE COMANDO LIKE '%NAO_EXISTE%'")));
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.3.0"));
    EXPECT_EQ(a.versaoLocal(), QStringLiteral("3.0.3.0"));
    // The retry resumed after the good command of 3.0.2.0 (it ran once); 3.0.3.0 ran once,
    // after 3.0.2.0 went through.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD WHERE ID = 2 AND NOME = 'y'")), 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD WHERE ID = 3")), 1);
    // Nothing may remain in this table once both versions are stamped.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM QUOREL_ATUALIZACAO_PASSOS")), 0);
}

TEST(Atualizacao, ScriptQueCriaUmaColunaEAUsaRodaEmPassos)
{
    Ambiente a;
    // One command holding four statements. Firebird needs the new column and table committed
    // before later statements can use them, so the script cannot run as a single transaction.
    a.servico.versao(3, QStringLiteral("3.0.1.0"),
                     {QStringLiteral("ALTER TABLE T_UPD ADD EXTRA INTEGER;\n"
                                     "INSERT INTO T_UPD (ID, EXTRA) VALUES (1, 5);\n"
                                     "CREATE TABLE T_UPD2 (ID INTEGER);\n"
                                     "INSERT INTO T_UPD2 (ID) SELECT EXTRA FROM T_UPD;")});
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.1.0"));
    EXPECT_EQ(a.versaoLocal(), QStringLiteral("3.0.1.0"));
    // The 5 was written to EXTRA and then copied into T_UPD2, so it proves that all four
    // statements ran in order.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT ID FROM T_UPD2")), 5);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG WHERE RETORNO = 'OK'")), 2); // script and stamp
}

TEST(Atualizacao, VersaoQueFalhouRetomaDepoisDoUltimoComandoBom)
{
    Ambiente a;
    // The second script adds a column (committed on its own), then fails in its DML part:
    // the next start must neither add the columns again (that would fail for ever) nor lose
    // the DML that did not run.
    a.servico.versao(3, QStringLiteral("3.0.1.0"),
                     {QStringLiteral("ALTER TABLE T_UPD ADD A1 INTEGER"),
                      QStringLiteral("ALTER TABLE T_UPD ADD A2 INTEGER;\n"
                                     "INSERT INTO T_UPD (ID, A1, A2) VALUES (1, 1, 2);\n"
                                     "INSERT INTO T_UPD_FALTA (ID) VALUES (1);"),
                      QStringLiteral("UPDATE T_UPD SET NOME = 'fim'")});
    a.servico.versao(4, QStringLiteral("3.0.2.0"), {QStringLiteral("INSERT INTO T_UPD (ID, NOME) VALUES (2, 'seguinte')")});
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.2.0"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO")), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD")), 0); // the DML batch rolled back whole
    // Firebird's system table of columns: A1 and A2 both survive the failure, since the rollback
    // covers only the DML.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_UPD' "
                                     "AND RDB$FIELD_NAME IN ('A1', 'A2')")),
              2);

    // Whatever was missing is there now; the next start resumes and goes on to 3.0.2.0.
    a.dados.Conexao.executar(QStringLiteral("CREATE TABLE T_UPD_FALTA (ID INTEGER)"));
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.2.0"));
    EXPECT_EQ(a.versaoLocal(), QStringLiteral("3.0.2.0"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD WHERE A1 = 1 AND A2 = 2 AND NOME = 'fim'")), 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD_FALTA")), 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD WHERE NOME = 'seguinte'")), 1);
    // Only the one failure was logged: nothing ran twice.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG WHERE RETORNO STARTING WITH 'ERRO: '")), 1);
}

TEST(Atualizacao, VersoesUmEDoisNaoGravamLogEAUmNaoCarimba)
{
    Ambiente a;
    a.servico.versao(1, QStringLiteral("3.0.0.5"), {QStringLiteral("INSERT INTO T_UPD (ID, NOME) VALUES (1, 'it''s')")});
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.0.5"));
    // The command of id 1 does run, as the row read below shows, but it leaves neither a stamp nor
    // a log row.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO")), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VERSAO_LOG")), 0);
    EXPECT_EQ(a.dados.Conexao.valor(QStringLiteral("SELECT NOME FROM T_UPD")).toString(), QStringLiteral("it's"));

    a.servico.versao(2, QStringLiteral("3.0.0.6"), {});
    a.servico.versao(3, QStringLiteral("3.0.0.7"), {QStringLiteral("UPDATE T_UPD SET NOME = 'a''b'")});
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.0.7"));
    EXPECT_EQ(a.versaoLocal(), QStringLiteral("3.0.0.7"));
    // The command text is kept as it was, quotes and all.
    EXPECT_EQ(a.dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 COMANDO FROM VERSAO_LOG")).toString(),
              QStringLiteral("UPDATE T_UPD SET NOME = 'a''b'"));
}

TEST(Atualizacao, BancoJaNaVersaoDoProgramaNadaRoda)
{
    Ambiente a;
    a.dados.Conexao.executar(QStringLiteral("INSERT INTO VERSAO (ID, VERSAO) VALUES (1, '3.0.1.9')"));
    a.servico.versao(4, QStringLiteral("3.0.1.9"), {QStringLiteral("INSERT INTO T_UPD (ID) VALUES (1)")});
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("3.0.1.9"));
    TFDaoUpdate(a.dados, a.servico.db).ExecutaAtualizacao(QStringLiteral("1.0.0"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM T_UPD")), 0);
    EXPECT_TRUE(a.log().isEmpty());
}
