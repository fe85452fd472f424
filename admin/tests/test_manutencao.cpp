/*
 * Runs backup, script execution and schema update against a connected test database, and judges
 * them by their effects: files on disk, rows read back, messages collected. Each test starts by
 * building a Banco, which opens the connection and fills T_COPIA, and then calls the operation
 * under test on that connection. Backup lines reach the test through a callback, script failures
 * through an exception, and update reports as returned text or as a recorded dialog. The restore
 * test also needs the gbak program to be found by name.
 */
#include "admin/assistente.h"
#include "admin/atualizacao.h"
#include "admin/manutencao.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"
#include "db/migracoes.h"

#include <QDirIterator>
#include <QProcess>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quorel;

namespace {
// Common starting point: an open connection, a table of 250 known rows and a temporary folder for
// files, which is deleted with the fixture.
struct Banco : teste::DadosConectados {
    QTemporaryDir destino;
    Banco()
    {
        // Must come first, because the statements below already use dados.Conexao.
        conectar();
        dados.Conexao.executar(QStringLiteral("CREATE TABLE T_COPIA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                                              "VALOR NUMERIC(18,2))"));
        // The values follow from the ID, so row 3 holds "ITEM Ç 3" and 3.75, and row 250 holds
        // 312.5. The accented letter makes a character set lost in backup or restore show up as a
        // difference, and multiples of 1.25 fit two decimals without rounding.
        for (int i = 1; i <= 250; ++i)
            dados.Conexao.executar(QStringLiteral("INSERT INTO T_COPIA VALUES (?, ?, ?)"),
                                   {i, QStringLiteral("ITEM Ç %1").arg(i), double(i) * 1.25});
    }
    // Flattens a result into one string per row, fields joined by "|", so that rows from two
    // databases compare with a plain ==. Row order counts, so the query needs an ORDER BY. A NULL
    // and an empty text both come out as an empty field.
    static QStringList linhas(Conexao& c, const QString& sql)
    {
        QStringList r;
        QSqlQuery q = c.executar(sql);
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << q.value(i).toString();
            r << campos.join(u'|');
        }
        return r;
    }
};
} // namespace

// The backup file is judged by the engine's own restore into a fresh database: the rows come
// back the same. The memo receives the service's lines and ends with the success line.
TEST(Backup, CopiaRestauradaPeloGbakTemAsMesmasLinhas)
{
    Banco t;
    // On a server the file is written by the server, in a folder of its own: beside the test's
    // database; it is restored there through the server too.
    const bool servidor = teste::BancoTeste::noServidor();
    // The local folder has a space in its name and is not created here, so the backup has to cope
    // with both.
    const QString pasta = servidor ? QFileInfo(t.banco.config().caminho).absolutePath() : t.destino.filePath(QStringLiteral("sub pasta"));
    // The database's own base name goes into the server file names: for a database abc.fdb the
    // backup is copia-abc.fbk. Runs with different databases can then share the server's folder
    // without overwriting one another.
    const QString unico = QFileInfo(t.banco.config().caminho).completeBaseName();
    const QString arquivo = servidor ? pasta + QStringLiteral("/copia-") + unico + QStringLiteral(".fbk") : BackupLogica::destinoNaPasta(pasta);
    const QString restaurado = servidor ? pasta + QStringLiteral("/restaurado-") + unico + QStringLiteral(".fdb")
                                        : t.destino.filePath(QStringLiteral("restaurado.fdb"));
    // A destructor does the removal because a failed ASSERT returns from the test early. It
    // matters on a server, where the files lie outside the temporary folder. Removing a file that
    // was not created does no harm.
    struct Limpeza {
        QStringList arquivos;
        ~Limpeza()
        {
            for (const QString& a : arquivos)
                QFile::remove(a);
        }
    } limpeza {{arquivo, restaurado}};
    QStringList memo;
    ASSERT_TRUE(BackupLogica::executar(t.dados.Conexao.config(), arquivo, [&memo](const QString& l) { memo << l; }))
        << memo.join(u'\n').toStdString();
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_EQ(memo.last(), QStringLiteral("Backup concluído com sucesso!"));
    EXPECT_GT(memo.size(), 10) << "the service's verbose lines reach the memo";
    // Skipped on a server, where the server process writes the file.
    if (!servidor) {
        // The whole database: readable by the program's user only, in a folder closed to others.
        const QFile::Permissions outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // The mask keeps the group and other bits alone: mode 0600 leaves nothing and passes,
        // while 0640 leaves ReadGroup and fails.
        EXPECT_EQ(QFile::permissions(arquivo) & outros, QFile::Permissions());
        EXPECT_EQ(QFile::permissions(pasta) & outros, QFile::Permissions());
    }

    // -c restores into a new database and refuses a file that exists. Arguments go as a list
    // without a shell, so the space in "sub pasta" needs no quoting.
    QStringList argumentos {QStringLiteral("-c"), arquivo, restaurado, QStringLiteral("-user"), t.banco.config().usuario,
                            QStringLiteral("-password"), t.banco.config().senha};
    // Through the service manager the two paths are opened on the server, not on the machine
    // running the test.
    if (servidor)
        argumentos << QStringLiteral("-se") << t.banco.config().servidor + QStringLiteral(":service_mgr");
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), argumentos);
    // -1 waits without a time limit. The result is false when gbak could not be started.
    ASSERT_TRUE(gbak.waitForFinished(-1));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();

    ConfigBanco copia = t.banco.config();
    copia.caminho = restaurado;
    Conexao c;
    c.abrir(copia);
    const QString sql = QStringLiteral("SELECT ID, NOME, VALOR FROM T_COPIA ORDER BY ID");
    const QStringList original = Banco::linhas(t.dados.Conexao, sql);
    // Without this count, two empty lists would pass the comparison below.
    EXPECT_EQ(original.size(), 250);
    EXPECT_EQ(Banco::linhas(c, sql), original);
    // Counts the user's tables and views, so a backup that held T_COPIA but lost other relations
    // fails.
    const QString empresas = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    EXPECT_EQ(c.valor(empresas).toInt(), t.dados.Conexao.valor(empresas).toInt());
    c.fechar();
}

// A destination the engine cannot write: the failure is said in Portuguese, naming the file, and
// no file is left.
TEST(Backup, DestinoSemEscritaFalhaComMensagem)
{
    Banco t;
    // A file stands where the folder would be.
    QFile bloqueio(t.destino.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // A path below a regular file cannot be created even by an administrator, which a folder with
    // its write permission removed would not guarantee.
    const QString arquivo = t.destino.filePath(QStringLiteral("bloqueio/copia.fbk"));
    QStringList memo;
    EXPECT_FALSE(BackupLogica::executar(t.dados.Conexao.config(), arquivo, [&memo](const QString& l) { memo << l; }));
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_TRUE(memo.last().startsWith(QStringLiteral("Erro a gerar backup\nNão foi possível gravar o arquivo de backup ")
                                       + arquivo))
        << memo.last().toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Backup concluído com sucesso!")));
    EXPECT_FALSE(QFileInfo::exists(arquivo));
}

TEST(Backup, DestinoProposto)
{
    Banco t;
    const QDateTime quando(QDate(2026, 3, 7), QTime(9, 5, 4));
    // The name is day, month, hour, minute and second: 7 March at 09:05:04 gives "07 03 09 05 04".
    // The year is not part of it.
    EXPECT_EQ(BackupLogica::destinoPadrao(quando), QDir::cleanPath(t.home.path()) + QStringLiteral("/backup/07 03 09 05 04.fbk"));
    // Asking for the default destination also creates the backup folder.
    EXPECT_TRUE(QFileInfo(t.home.filePath(QStringLiteral("backup"))).isDir());
    EXPECT_EQ(QFile::permissions(t.home.filePath(QStringLiteral("backup")))
                  & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    // The trailing slash of the given folder is not doubled.
    EXPECT_EQ(BackupLogica::destinoNaPasta(QStringLiteral("/mnt/pen/"), quando), QStringLiteral("/mnt/pen/07 03 09 05 04.fbk"));
}

// A script is one transaction: all of it, or nothing of it with the failing statement named.
TEST(Script, UmaTransacaoENomeiaOComandoQueFalhou)
{
    Banco t;
    Conexao& c = t.dados.Conexao;
    EXPECT_EQ(ScriptLogica::executar(c, QStringLiteral("UPDATE T_COPIA SET NOME = 'A' WHERE ID = 1;\n"
                                                       "DELETE FROM T_COPIA WHERE ID = 2;")),
              2);
    EXPECT_EQ(c.valor(QStringLiteral("SELECT NOME FROM T_COPIA WHERE ID = 1")).toString(), QStringLiteral("A"));
    EXPECT_FALSE(c.valor(QStringLiteral("SELECT ID FROM T_COPIA WHERE ID = 2")).isValid());

    try {
        // The first two statements succeed and the third repeats the key 1, so there is work to
        // undo when it fails. Statements are numbered from 1 in the message.
        ScriptLogica::executar(c, QStringLiteral("UPDATE T_COPIA SET NOME = 'B' WHERE ID = 1;\n"
                                                 "DELETE FROM T_COPIA WHERE ID = 3;\n"
                                                 "INSERT INTO T_COPIA (ID) VALUES (1);\n"
                                                 "DELETE FROM T_COPIA WHERE ID = 4;"));
        ADD_FAILURE() << "a duplicate key must stop the script";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("comando 3"))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("INSERT INTO T_COPIA (ID) VALUES (1)")));
    }
    // "A" is what the first script committed; "B" here would mean that the failed script kept its
    // update.
    EXPECT_EQ(c.valor(QStringLiteral("SELECT NOME FROM T_COPIA WHERE ID = 1")).toString(), QStringLiteral("A"));
    // Row 3 was deleted before the failure and must be back; row 4 belongs to a statement after
    // it.
    EXPECT_TRUE(c.valor(QStringLiteral("SELECT ID FROM T_COPIA WHERE ID = 3")).isValid());
    EXPECT_TRUE(c.valor(QStringLiteral("SELECT ID FROM T_COPIA WHERE ID = 4")).isValid());
    EXPECT_EQ(c.profundidade(), 0);

    // Blank lines and comments do not count as statements.
    EXPECT_EQ(ScriptLogica::executar(c, QStringLiteral("  \n-- nada\n")), 0);
}

// "Atualiza Tabelas e Campos" says what it did: a pending step is applied and named; with
// nothing to do it never claims success.
TEST(AtualizaTabelas, RelatorioHonesto)
{
    Banco t;
    // The real scripts are copied so that one more can be added without touching their source
    // folder.
    QTemporaryDir migracoes;
    QDirIterator it(Migrador::origemPadrao(), {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        ASSERT_TRUE(QFile::copy(f, migracoes.filePath(QFileInfo(f).fileName())));
    }
    QFile nova(migracoes.filePath(QStringLiteral("9990_teste_relatorio.sql")));
    ASSERT_TRUE(nova.open(QIODevice::WriteOnly));
    nova.write("CREATE TABLE T_RELATORIO (ID INTEGER);\n");
    nova.close();

    const ConfigAtualizacao semServico;
    const QString primeiro = atualizarTabelasECampos(t.dados, semServico, migracoes.path());
    EXPECT_TRUE(primeiro.startsWith(QStringLiteral("Comandos executados com sucesso!"))) << primeiro.toStdString();
    EXPECT_TRUE(primeiro.contains(QStringLiteral("9990")));
    EXPECT_TRUE(primeiro.contains(QStringLiteral("Serviço de atualização não configurado")));
    // COUNT gives a valid zero on an empty table, so this shows that the table exists.
    EXPECT_TRUE(t.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM T_RELATORIO")).isValid());

    // Same folder and same database again, so 9990 is no longer pending.
    const QString segundo = atualizarTabelasECampos(t.dados, semServico, migracoes.path());
    EXPECT_FALSE(segundo.contains(QStringLiteral("Comandos executados com sucesso!"))) << segundo.toStdString();
    EXPECT_TRUE(segundo.startsWith(QStringLiteral("Nenhum comando a executar")));
    EXPECT_TRUE(segundo.contains(QStringLiteral("versão 9990")));
}

// The menu item of the main window shows that report: on an up-to-date database without an
// update service, nothing done is said as such.
TEST(AtualizaTabelas, MenuDaJanelaPrincipalMostraORelatorio)
{
    Banco t;
    registrarPrimeiraExecucao();
    TfrmPrincipal janela(t.dados, t.dialogos);
    // Counted after the window is built, so that messages from its construction do not disturb the
    // check for exactly one more.
    const qsizetype antes = t.dialogos.mensagens().size();
    janela.executar(QStringLiteral("mnTabelasCampos"));
    ASSERT_EQ(t.dialogos.mensagens().size(), antes + 1);
    const QString relatorio = t.dialogos.mensagens().last();
    EXPECT_TRUE(relatorio.startsWith(QStringLiteral("Nenhum comando a executar"))) << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Serviço de atualização não configurado")));
    EXPECT_FALSE(relatorio.contains(QStringLiteral("Comandos executados com sucesso!")));
}
