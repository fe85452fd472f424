/*
 * Puts three dialogs over the maintenance logic: backup, SQL script and program update. Each does
 * its work on the interface thread; the backup and update dialogs refresh themselves from
 * callbacks that process pending events but hold back user input. The script dialog depends on the
 * backup one, since it runs nothing until a backup has succeeded. The registration function at the
 * end ties each dialog to a menu entry through a factory, so a dialog is built only when its
 * factory is called.
 */
#include "admin/manutencao_widget.h"

#include "admin/manutencao.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/bancoini.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel::admin {

namespace {
QPushButton* botaoManutencao(const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    // Buttons inside a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    return b;
}

// Enter moves to the next control (the shops' habit), except inside a multi-line text.
bool enterAvancaManutencao(QDialog* d, QKeyEvent* e)
{
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are tested.
    // With no focused widget the cast gives null and Enter still advances.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit*>(d->focusWidget());
}
} // namespace

// --- backup ---------------------------------------------------------------------------------------

TfrmBackup::TfrmBackup(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral(" Backup"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    m_origem = new QLineEdit(this);
    m_origem->setReadOnly(true);
    m_origem->setText(m_dados.Conexao.config().descricao());
    f->addRow(QStringLiteral("Origem"), m_origem);
    auto* linhaPasta = new QHBoxLayout;
    m_pasta = new QLineEdit(this);
    m_pasta->setObjectName(QStringLiteral("edtPasta"));
    auto* escolher = botaoManutencao(QStringLiteral("F5 | Pasta..."), this);
    linhaPasta->addWidget(m_pasta, 1);
    linhaPasta->addWidget(escolher);
    f->addRow(QStringLiteral("Pasta de destino"), linhaPasta);
    m_arquivo = new QLineEdit(this);
    m_arquivo->setReadOnly(true);
    f->addRow(QStringLiteral("Arquivo"), m_arquivo);
    l->addLayout(f);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    m_memo->setObjectName(QStringLiteral("Memo"));
    l->addWidget(m_memo, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_executar = botaoManutencao(QStringLiteral("F10 | Executar"), this);
    auto* sair = botaoManutencao(QStringLiteral("Esc | Sair"), this);
    botoes->addWidget(m_executar);
    botoes->addWidget(sair);
    l->addLayout(botoes);
    connect(m_executar, &QPushButton::clicked, this, [this] { executar(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(escolher, &QPushButton::clicked, this, [this] { escolherPasta(); });
    // textEdited fires for typing only, not for setText. That is why escolherPasta calls propor
    // itself, and why filling the fields below does not stamp the name a second time.
    connect(m_pasta, &QLineEdit::textEdited, this, [this] { propor(); });
    resize(640, 420);
    // The folder is cut from the proposed file path instead of being asked for separately, so both
    // fields come from a single call and agree.
    const QString padrao = BackupLogica::destinoPadrao();
    m_pasta->setText(QFileInfo(padrao).absolutePath());
    m_arquivo->setText(padrao);
    m_executar->setFocus();
}

// The stamp is the moment of this call, when the folder was last changed, and not the moment the
// backup starts.
void TfrmBackup::propor()
{
    m_arquivo->setText(BackupLogica::destinoNaPasta(m_pasta->text().trimmed()));
}

void TfrmBackup::escolherPasta()
{
    // A cancelled choice yields no value, and both fields stay as they were.
    if (const auto p = m_dialogos.selecionarPasta(QStringLiteral("Pasta do backup"), m_pasta->text())) {
        m_pasta->setText(*p);
        propor();
    }
}

// Runs the backup to the path shown in the file field and keeps the outcome in m_sucesso. A new
// run replaces the previous outcome, while the early return for a blank folder leaves it
// untouched.
bool TfrmBackup::executar()
{
    m_memo->clear();
    m_executar->setEnabled(false);
    // This has to be tested on the folder, not on the file: a blank folder still produces a
    // non-empty path such as "/05 03 14 07 09.fbk", which would pass the empty check in
    // BackupLogica::executar.
    if (m_pasta->text().trimmed().isEmpty()) {
        m_memo->appendPlainText(QStringLiteral("Escolha a pasta de destino do backup."));
        m_executar->setEnabled(true);
        return false;
    }
    // Override cursors are stacked, so each set needs its restore. BackupLogica::executar turns
    // standard exceptions into false, so the restore below is reached after a failed backup too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sucesso = BackupLogica::executar(m_dados.Conexao.config(), m_arquivo->text(), [this](const QString& linha) {
        m_memo->appendPlainText(linha);
        // The backup occupies the interface thread, so without this the lines would not be painted
        // until the end. Leaving user input out matters: the F10 key does not look at the disabled
        // button, and a key handled here could start a second backup inside the first or close the
        // dialog.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    m_executar->setEnabled(true);
    return m_sucesso;
}

void TfrmBackup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        executar();
        return;
    }
    if (e->key() == Qt::Key_F5) {
        escolherPasta();
        return;
    }
    // Has to come before the base class, where Enter belongs to the default button. Esc is not
    // handled here and reaches QDialog, which rejects the dialog.
    if (enterAvancaManutencao(this, e)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- script -------------------------------------------------------------------------------------

TfrmScript::TfrmScript(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmScript"));
    setWindowTitle(QStringLiteral("Script"));
    auto* l = new QVBoxLayout(this);
    auto* aviso = new QLabel(QStringLiteral("ATENÇÃO!!! ANTES DE EXECUTAR O CAMANDO SQL FAÇA O BACKUP DO SISTEMA."), this);
    aviso->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    aviso->setWordWrap(true);
    l->addWidget(aviso);
    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("MemoSql"));
    l->addWidget(m_sql, 1);
    m_msg = new QLabel(this);
    m_msg->setObjectName(QStringLiteral("lblMsg"));
    m_msg->setWordWrap(true);
    l->addWidget(m_msg);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* executarSql = botaoManutencao(QStringLiteral("F10 | Executar SQL"), this);
    auto* sair = botaoManutencao(QStringLiteral("Esc | Sair"), this);
    botoes->addWidget(executarSql);
    botoes->addWidget(sair);
    l->addLayout(botoes);
    connect(executarSql, &QPushButton::clicked, this, [this] { executar(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The default backup step, held in a member so that it can be replaced. The dialog's exec code
    // is ignored on purpose: its exit button and Esc both reject, even after a good backup, so
    // only sucesso() tells the outcome.
    fazerBackup = [this] {
        TfrmBackup b(m_dados, m_dialogos, this);
        b.exec();
        return b.sucesso();
    };
    resize(700, 460);
    m_sql->setFocus();
}

// Asks for a new backup on every run, including a second run of the same script; an earlier
// success is not remembered.
void TfrmScript::executar()
{
    m_msg->clear();
    // An unset function counts as no backup, so clearing the member blocks scripts instead of
    // letting them through.
    if (!fazerBackup || !fazerBackup()) {
        m_msg->setText(ScriptLogica::semBackup());
        m_dialogos.mensagem(ScriptLogica::semBackup(), Dialogos::Tipo::Aviso);
        return;
    }
    try {
        // The text is read after the backup dialog closes. A script with no statements returns 0,
        // which is not an error, so the success message is shown for it as well.
        ScriptLogica::executar(m_dados.Conexao, m_sql->toPlainText());
        m_msg->setText(ScriptLogica::sucesso());
        m_dialogos.mensagem(ScriptLogica::sucesso());
    } catch (const std::exception& e) {
        // The text goes both to the label and to a message box, so the failing statement's number
        // can still be read after the box is closed and the SQL is being corrected.
        m_msg->setText(QString::fromUtf8(e.what()));
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

void TfrmScript::keyPressEvent(QKeyEvent* e)
{
    // Enter is not turned into a move to the next control here, unlike in TfrmBackup.
    if (e->key() == Qt::Key_F10) {
        executar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- updater --------------------------------------------------------------------------------------

TFrmAtualiza::TFrmAtualiza(TDados& dados, Dialogos& dialogos, ConfigPacote config, QString pasta, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_config(std::move(config))
    , m_pasta(std::move(pasta))
{
    setObjectName(QStringLiteral("FrmAtualiza"));
    setWindowTitle(QStringLiteral(" Atualizador Automático"));
    auto* l = new QVBoxLayout(this);
    m_rotulo = new QLabel(this);
    m_rotulo->setObjectName(QStringLiteral("Label1"));
    m_rotulo->setWordWrap(true);
    l->addWidget(m_rotulo);
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("pbDownload"));
    // Stays hidden until the first progress call, so a run that downloads nothing never shows an
    // empty bar.
    m_barra->setVisible(false);
    l->addWidget(m_barra);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->addWidget(m_status, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_baixar = botaoManutencao(QStringLiteral("F10 | Baixar Atualização"), this);
    m_baixar->setObjectName(QStringLiteral("btnDepois"));
    auto* sair = botaoManutencao(QStringLiteral("Esc | Sair"), this);
    botoes->addWidget(m_baixar);
    botoes->addWidget(sair);
    l->addLayout(botoes);
    connect(m_baixar, &QPushButton::clicked, this, [this] { baixar(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // Reads the member, since the parameter was moved from in the initialiser list. When the
    // configuration has a warning about missing encryption, it goes on a second line under the
    // package address.
    if (!m_config.configurado())
        m_status->setText(TModelUpdate::mensagemNaoConfigurado());
    else
        m_status->setText(QStringLiteral("Pacote: ") + m_config.endereco
                          + (m_config.avisoSemCriptografia().isEmpty() ? QString() : u'\n' + m_config.avisoSemCriptografia()));
    resize(560, 240);
    m_baixar->setFocus();
}

// Runs one update from start to end, with a new TModelUpdate per call, and returns only when it is
// over. The hooks are set before AtualizaSistema is called, and the model, being local, is gone
// when the method returns.
TModelUpdate::Resultado TFrmAtualiza::baixar()
{
    m_baixar->setEnabled(false);
    m_rotulo->setText(QStringLiteral("Baixando..."));
    m_status->setText(QStringLiteral("Aguarde..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The terminal name from the session is preferred; the computer's name is used when that is
    // empty.
    TModelUpdate m(m_dados.Conexao, m_config, m_pasta,
                   m_dados.nometerminal.isEmpty() ? TDados::Getcomputer() : m_dados.nometerminal);
    // Only the file name of the running program is added, without its folder: "/opt/loja/app"
    // becomes "app".
    m.executaveis << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m.chavesPublicas = chavesPublicas;
    m.FEvento = [this](const QString& t) {
        m_rotulo->setText(t);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // With an unknown total the range becomes 0 to 0, which QProgressBar draws as a busy
    // indicator. The range must be set before the value, because a new bar ends at 100 and ignores
    // a value outside its range.
    m.progresso = [this](qint64 recebidos, qint64 total) {
        m_barra->setVisible(true);
        // The bar follows the package's real size when the host reports it.
        m_barra->setRange(0, total > 0 ? 1000 : 0);
        // Works in thousandths because byte counts may not fit the bar's int: 5242880 of 20971520
        // bytes gives 250. The product is computed in 64 bits and narrowed only after the
        // division, and the test also avoids dividing by zero.
        if (total > 0)
            m_barra->setValue(int(recebidos * 1000 / total));
        m_status->setText(QStringLiteral("Taxa de Transferência: %1 KBs").arg(double(recebidos) / 1024.0, 0, 'f', 3));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const auto r = m.AtualizaSistema();
    m_barra->setVisible(false);
    m_rotulo->clear();
    // The final text comes from the model and replaces the last progress figure, so it must be
    // read after AtualizaSistema returns.
    m_status->setText(m.mensagem());
    m_baixar->setEnabled(true);
    // Only Falhou is shown as an error; any other result, including one added later, appears as
    // information.
    m_dialogos.mensagem(m.mensagem(),
                        r == TModelUpdate::Resultado::Falhou ? Dialogos::Tipo::Erro : Dialogos::Tipo::Informacao);
    return r;
}

void TFrmAtualiza::keyPressEvent(QKeyEvent* e)
{
    // Calls the method directly, whatever the state of the button. During a download it is the
    // exclusion of user input in the callbacks that keeps a second one from starting.
    if (e->key() == Qt::Key_F10) {
        baixar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Pairs each menu entry's name with a screen name and a function that builds the dialog with the
// given parent. The names are plain strings, so a mismatch with the menu is not caught when
// compiling.
void registrarTelasManutencao()
{
    registrarTela(QStringLiteral("MnBackup"), QStringLiteral("TfrmBackup"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmBackup(d, g, pai); });
    registrarTela(QStringLiteral("MnExecuteScript"), QStringLiteral("TfrmScript"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmScript(d, g, pai); });
    registrarTela(QStringLiteral("MnAtualiza"), QStringLiteral("TFrmAtualiza"), [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
        // The configuration is read inside the factory, when the screen is opened and not at
        // registration.
        return new TFrmAtualiza(d, g, ConfigPacote::ler(BancoIni::caminhoPadrao()), Home::pasta(), pai);
    });
}

} // namespace quorel::admin
