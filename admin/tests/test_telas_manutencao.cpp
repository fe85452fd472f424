// The maintenance windows and the label-layout tab opened for real over a real database and
// driven by their keys. With QUOREL_CAPTURA set (a folder) and a real display each one is also
// saved there as a picture.
#include "admin/configuracao_widget.h"
#include "admin/etiquetas_widget.h"
#include "admin/manutencao.h"
#include "admin/manutencao_widget.h"
#include "admin/tests/apoio_configuracao.h"
#include "admin/tests/servidor_ftp.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {
// Gives the window a fixed 1024 by 768 size. The tests call it before showing or capturing a
// window, so the saved pictures keep the same proportions from run to run.
void tamanhoDeTela(QWidget* w)
{
    w->resize(1024, 768);
}
} // namespace

// Walks the backup window through its keys: F5 changes the folder, F10 makes the backup and Esc
// closes. The keys go to whatever widget holds the focus, as real typing would, and fall back to
// the window itself when nothing has it.
TEST(TelasManutencao, BackupPorTecladoComEscolhaDePasta)
{
    ComEmpresa t;
    TfrmBackup tela(t.dados, t.dialogos);
    tamanhoDeTela(&tela);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral(" Backup"));
    // Before a folder is chosen, the proposed file lies in the backup folder under the test's own
    // home, so a run does not write among real backups.
    EXPECT_TRUE(tela.arquivo()->text().startsWith(QDir::cleanPath(t.home.path()) + QStringLiteral("/backup/")));
    EXPECT_TRUE(tela.arquivo()->text().endsWith(QStringLiteral(".fbk")));

    // On a server the file is written by the server: the folder chosen is one it can write,
    // its database's own.
    const bool servidor = BancoTeste::noServidor();
    QTemporaryDir outra;
    const QString pasta = servidor ? QFileInfo(t.dados.Conexao.config().caminho).absolutePath() : outra.path();
    // The answer must be queued before F5, because the folder question is asked, and answered from
    // this list, while the key is being handled.
    t.dialogos.respostas = {pasta};
    tecla(QApplication::focusWidget() ? QApplication::focusWidget() : &tela, Qt::Key_F5);
    EXPECT_TRUE(tela.arquivo()->text().startsWith(pasta + u'/')) << tela.arquivo()->text().toStdString();
    // Deletes the backup when the scope ends, whichever way the test leaves it. This matters only
    // on a server, where the file sits beside the database; otherwise it is inside the temporary
    // folder, which removes itself. The path is copied after F5, so it is the one F10 will write
    // to.
    struct Limpeza {
        QString arquivo;
        bool ativa;
        ~Limpeza()
        {
            if (ativa)
                QFile::remove(arquivo);
        }
    } limpeza {tela.arquivo()->text(), servidor};

    tecla(QApplication::focusWidget() ? QApplication::focusWidget() : &tela, Qt::Key_F10);
    // The outcome is the memo's last line; whatever the backup logged before it is shown only when
    // the check fails.
    const QStringList memo = tela.memo()->toPlainText().split(u'\n');
    EXPECT_EQ(memo.last(), QStringLiteral("Backup concluído com sucesso!")) << tela.memo()->toPlainText().toStdString();
    EXPECT_TRUE(tela.sucesso());
    // The size is read only for a local database, since on a server the file is written by another
    // process.
    if (!BancoTeste::noServidor()) {
        EXPECT_GT(QFileInfo(tela.arquivo()->text()).size(), 0);
    }
    capturar(&tela, QStringLiteral("backup"));
    tecla(QApplication::focusWidget() ? QApplication::focusWidget() : &tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}

// The script runs only after a successful backup; closing the backup window without one leaves
// the database as it was, and a failing statement is named.
TEST(TelasManutencao, ScriptSoDepoisDeUmBackup)
{
    ComEmpresa t;
    // The primary key is what lets a repeated value make a statement fail at the end of this test.
    t.dados.Conexao.executar(QStringLiteral("CREATE TABLE T_SCRIPT (ID INTEGER NOT NULL PRIMARY KEY)"));
    TfrmScript tela(t.dados, t.dialogos);
    tamanhoDeTela(&tela);
    ASSERT_TRUE(exibir(&tela));
    tela.MemoSql()->setPlainText(QStringLiteral("INSERT INTO T_SCRIPT VALUES (1);\nINSERT INTO T_SCRIPT VALUES (2);"));

    // The real backup window appears; Esc closes it without a backup.
    bool apareceu = false;
    // The watcher is set before F10 is sent: the backup window is modal, so that key press does
    // not return until the handler has closed it.
    quandoAparecer([] { return qobject_cast<TfrmBackup*>(QApplication::activeModalWidget()); },
                   [&apareceu](TfrmBackup* b) {
        // Records that the window really opened. Without this, an F10 that did nothing would also
        // leave the table empty.
        apareceu = true;
        tecla(b, Qt::Key_Escape);
    });
    tecla(tela.MemoSql(), Qt::Key_F10);
    EXPECT_TRUE(apareceu);
    EXPECT_EQ(tela.lblMsg()->text(), ScriptLogica::semBackup());
    EXPECT_EQ(t.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM T_SCRIPT")).toInt(), 0);

    // A backup made with F10 in that window, then the script.
    // On a server the backup goes where the server can write: beside its database.
    const bool servidor = BancoTeste::noServidor();
    // The name comes from the database's own, so databases sharing a folder do not overwrite each
    // other's backup: /dir/abc.fdb gives /dir/script-abc.fbk.
    const QString noServidor = QFileInfo(t.dados.Conexao.config().caminho).absolutePath() + QStringLiteral("/script-")
        + QFileInfo(t.dados.Conexao.config().caminho).completeBaseName() + QStringLiteral(".fbk");
    quandoAparecer([] { return qobject_cast<TfrmBackup*>(QApplication::activeModalWidget()); },
                   [servidor, noServidor](TfrmBackup* b) {
        if (servidor)
            b->arquivo()->setText(noServidor);
        // The backup runs to its end inside this key press, so the Esc that follows closes a
        // window whose backup is already made.
        tecla(b, Qt::Key_F10);
        tecla(b, Qt::Key_Escape);
    });
    tecla(tela.MemoSql(), Qt::Key_F10);
    if (servidor)
        QFile::remove(noServidor);
    EXPECT_EQ(tela.lblMsg()->text(), QStringLiteral("SQL executado com sucesso!"));
    EXPECT_EQ(t.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM T_SCRIPT")).toInt(), 2);
    capturar(&tela, QStringLiteral("script"));

    // Replaces the backup step with one that reports success at once, so no window opens and the
    // script runs straight away.
    tela.fazerBackup = [] { return true; };
    // The first statement is valid; the second repeats key 1, stored by the earlier run, and is
    // refused.
    tela.MemoSql()->setPlainText(QStringLiteral("INSERT INTO T_SCRIPT VALUES (3);\nINSERT INTO T_SCRIPT VALUES (1);"));
    tecla(tela.MemoSql(), Qt::Key_F10);
    EXPECT_TRUE(tela.lblMsg()->text().contains(QStringLiteral("comando 2"))) << tela.lblMsg()->text().toStdString();
    // Still 2 and not 3: the row with key 3, inserted before the failure, was undone too, so a
    // script is applied whole or not at all.
    EXPECT_EQ(t.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM T_SCRIPT")).toInt(), 2);
}

// With an empty configuration the window says so in its status as soon as it is shown, F10 repeats
// it as a message, and nothing is written to the folder.
TEST(TelasManutencao, AtualizadorSemEnderecoDizQueNaoHa)
{
    ComEmpresa t;
    QTemporaryDir pasta;
    TFrmAtualiza tela(t.dados, t.dialogos, ConfigPacote {}, pasta.path());
    tamanhoDeTela(&tela);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral(" Atualizador Automático"));
    EXPECT_EQ(tela.lbStatus()->text(), TModelUpdate::mensagemNaoConfigurado());
    capturar(&tela, QStringLiteral("atualizador"));
    tecla(tela.btnDepois(), Qt::Key_F10);
    // Reading with value(0) gives an empty text when no message came, so the check fails instead
    // of reading past the list.
    EXPECT_EQ(t.dialogos.mensagens().value(0), TModelUpdate::mensagemNaoConfigurado());
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

// The dialog over the loopback FTP host: F10 downloads with the bar following the transfer and
// installs; the next F10 finds the host's package no newer than this terminal's stamp.
TEST(TelasManutencao, AtualizadorBaixaComProgressoEDepoisJaAtualizada)
{
    ComEmpresa t;
    ServidorFtp ftp;
    ASSERT_GT(ftp.porta, 0) << "python3-pyftpdlib is needed for the updater's tests";
    QTemporaryDir pasta;
    gravarArquivoDatado(pasta.filePath(QStringLiteral("Quorel.exe")), "velho-quorel");
    // The package is dated one day back. The first F10 still installs it, because this terminal
    // has no stamp yet; the second finds nothing newer.
    ftp.publicar(zipEmMemoria({{"Quorel.versao", "Versao=99.1.0.0\n"}, {"Quorel.exe", QByteArray(300000, 'q')}}, pasta.path()),
                 QDateTime::currentDateTime().addDays(-1));
    const QString terminal = t.dados.nometerminal.isEmpty() ? TDados::Getcomputer() : t.dados.nometerminal;
    // Makes sure this terminal has its row, whether or not one is already there: a matching NOME
    // turns the insert into an update.
    t.dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO VENDAS_TERMINAIS (NOME) VALUES (?) MATCHING (NOME)"),
                             {terminal});

    TFrmAtualiza tela(t.dados, t.dialogos, ConfigPacote {ftp.endereco(), ServidorFtp::usuario(), ServidorFtp::senha(), true},
                      pasta.path());
    tela.chavesPublicas = {ftp.chave.publica()};
    tamanhoDeTela(&tela);
    // Checked before the window is shown: the warning about unencrypted transfer is in place from
    // construction.
    EXPECT_TRUE(tela.lbStatus()->text().contains(QStringLiteral("passa em claro"))) << tela.lbStatus()->text().toStdString();
    ASSERT_TRUE(exibir(&tela));
    capturar(&tela, QStringLiteral("atualizador_ftp_sem_criptografia"));
    int passos = 0;
    bool barraVisivel = false;
    QObject::connect(tela.pbDownload(), &QProgressBar::valueChanged, [&](int) {
        ++passos;
        // Visibility is sampled during the transfer, because the bar is hidden again by the time
        // the key press returns.
        barraVisivel = barraVisivel || tela.pbDownload()->isVisible();
    });
    const qsizetype antes = t.dialogos.mensagens().size();
    tecla(tela.btnDepois(), Qt::Key_F10);
    EXPECT_GT(passos, 0);
    EXPECT_TRUE(barraVisivel);
    EXPECT_FALSE(tela.pbDownload()->isVisible()) << "the bar leaves with the transfer";
    // Exactly one new message, and a stop here if there is none, since last() needs a list that is
    // not empty.
    ASSERT_EQ(t.dialogos.mensagens().size(), antes + 1);
    EXPECT_TRUE(t.dialogos.mensagens().last().startsWith(QStringLiteral("Atualização instalada")))
        << t.dialogos.mensagens().last().toStdString();
    QFile instalado(pasta.filePath(QStringLiteral("Quorel.exe")));
    ASSERT_TRUE(instalado.open(QIODevice::ReadOnly));
    EXPECT_EQ(instalado.readAll(), QByteArray(300000, 'q'));
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("Quorel.exe(a)"))));
    EXPECT_TRUE(tela.btnDepois()->isEnabled());

    tecla(tela.btnDepois(), Qt::Key_F10);
    // The install message took index antes, so this one is at antes + 1: with no earlier messages,
    // 0 and then 1.
    EXPECT_EQ(t.dialogos.mensagens().value(antes + 1), QStringLiteral("Versão já está atualizada!"));
    EXPECT_EQ(tela.lbStatus()->text(), QStringLiteral("Versão já está atualizada!"));
    capturar(&tela, QStringLiteral("atualizador_atualizada"));
    tecla(tela.btnDepois(), Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}

// The tab inside the settings window: new layout, rows (five at most), save, preview, print
// to a file, export, import, remove (No removes nothing), all from the keyboard.
TEST(TelasManutencao, AbaEtiquetasPorTeclado)
{
    ComEmpresa t;
    TfrmConfig config(t.dados, t.dialogos);
    tamanhoDeTela(&config);
    ASSERT_TRUE(exibir(&config));
    config.mostrarPagina(QStringLiteral("Etiquetas"));
    auto* aba = qobject_cast<PaginaEtiquetas*>(config.paginas()->currentWidget());
    ASSERT_NE(aba, nullptr);
    EXPECT_EQ(aba->lista()->rowCount(), 0);

    tecla(aba->lista(), Qt::Key_F2);
    ASSERT_EQ(aba->paginas()->currentIndex(), 1);
    aba->descricao()->setText(QStringLiteral("GONDOLA"));
    // Seven presses against a limit of five rows: the extra ones add nothing.
    for (int i = 0; i < 7; ++i)
        tecla(aba->descricao(), Qt::Key_Insert);
    EXPECT_EQ(aba->grade()->rowCount(), 5);
    // Removes from the bottom up, 4, 3, 2, so that a removal does not shift the rows still to go.
    // Rows 0 and 1 remain.
    for (int r = 4; r >= 2; --r)
        aba->grade()->removeRow(r);
    // Column 0 holds a combo box as a cell widget, while column 1 is a plain item; the cast relies
    // on that.
    static_cast<QComboBox*>(aba->grade()->cellWidget(1, 0))->setCurrentText(QStringLiteral("CÓDIGO DE BARRA"));
    aba->grade()->item(1, 1)->setText(QStringLiteral("20"));
    QTemporaryDir dir;
    const QString prn = dir.filePath(QStringLiteral("teste.prn"));
    // The FILE: prefix sends the print to the path after it, so the output can be checked without
    // a printer.
    aba->porta()->setCurrentText(QStringLiteral("FILE:") + prn);
    tecla(aba->descricao(), Qt::Key_F5);
    capturar(&config, QStringLiteral("etiquetas_configuracoes"));

    t.dialogos.respostas = {std::nullopt}; // copies question cancelled: one copy
    tecla(aba->descricao(), Qt::Key_F8);
    EXPECT_GT(QFileInfo(prn).size(), 0);
    EXPECT_TRUE(t.dialogos.mensagens().isEmpty()) << t.dialogos.mensagens().join(u'\n').toStdString();

    tecla(aba->descricao(), Qt::Key_F9);
    ASSERT_EQ(aba->paginas()->currentIndex(), 0);
    ASSERT_EQ(aba->lista()->rowCount(), 1);

    // The name is given without an extension; the export adds .etq itself.
    const QString etq = dir.filePath(QStringLiteral("gondola"));
    t.dialogos.respostas = {etq};
    tecla(aba->lista(), Qt::Key_F6);
    ASSERT_TRUE(QFileInfo::exists(etq + QStringLiteral(".etq")));
    t.dialogos.respostas = {etq + QStringLiteral(".etq")};
    tecla(aba->lista(), Qt::Key_F7);
    // Importing the layout just exported adds a second row instead of replacing the first.
    EXPECT_EQ(aba->lista()->rowCount(), 2);
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Importação realizada com sucesso."));
    capturar(&config, QStringLiteral("etiquetas_lista"));

    const qsizetype avisos = t.dialogos.mensagens().size();
    t.dialogos.confirmacoes = {false};
    tecla(aba->lista(), Qt::Key_Delete);
    EXPECT_EQ(aba->lista()->rowCount(), 2);
    // Answering No leaves the message count as it was, so a refusal is silent.
    EXPECT_EQ(t.dialogos.mensagens().size(), avisos);
    t.dialogos.confirmacoes = {true};
    tecla(aba->lista(), Qt::Key_Delete);
    EXPECT_EQ(aba->lista()->rowCount(), 1);
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Etiqueta removida com sucesso."));

    // A layout left open on its page is saved by the settings screen's own F10.
    tecla(aba->lista(), Qt::Key_F3);
    ASSERT_EQ(aba->paginas()->currentIndex(), 1);
    aba->descricao()->setText(QStringLiteral("GONDOLA LARGA"));
    tecla(aba->descricao(), Qt::Key_F10);
    // The one remaining layout was renamed in the table, although F9, the tab's own save key, was
    // not pressed.
    EXPECT_EQ(t.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS WHERE DESCRICAO = 'GONDOLA LARGA'")).toInt(),
              1);
}
