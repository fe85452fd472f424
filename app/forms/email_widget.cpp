/*
 * Draws the e-mail dialog and passes its events to an EmailLogica it owns, which holds the real
 * state. Texts travel in both directions: carregar copies the logic's fields into the window
 * before it shows, and lerCampos copies them back just before sending. The attachment list goes
 * one way, changed in the logic and then redrawn from it. During a send the logic calls back to
 * move the progress bar, title and status label, and the still active window lets Esc abandon it.
 * abrirDialogoEmail runs these steps in the required order.
 */
#include "app/forms/email_widget.h"

#include "app/shell/menu_comandos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel {

TFrmEmail::TFrmEmail(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("FrmEmail"));
    setWindowTitle(QStringLiteral("Enviar Email"));
    resize(640, 460);
    setStyleSheet(QStringLiteral("QLineEdit, QLabel, QListWidget { font-size: 14px; }"
                                 "QLineEdit { min-height: 28px; }"
                                 "QPushButton { font-size: 13px; font-weight: bold; min-height: 34px; min-width: 140px; }"));

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("edtEmail"));
    m_assunto = new QLineEdit;
    m_assunto->setObjectName(QStringLiteral("EdtAssunto"));
    m_mensagem = new QLineEdit;
    m_mensagem->setObjectName(QStringLiteral("edtMensagem"));
    form->addRow(QStringLiteral("Email:"), m_email);
    form->addRow(QStringLiteral("Assunto:"), m_assunto);
    form->addRow(QStringLiteral("Mensagem:"), m_mensagem);

    m_anexos = new QListWidget;
    m_anexos->setObjectName(QStringLiteral("LstAnexo"));
    m_anexos->setToolTip(QStringLiteral("Insert: adicionar anexo · Delete: excluir anexo"));
    m_adicionar = new QPushButton(QStringLiteral("Adicionar Anexo"));
    m_excluir = new QPushButton(QStringLiteral("Excluir Anexo"));
    auto* botoesAnexo = new QVBoxLayout;
    botoesAnexo->addWidget(m_adicionar);
    botoesAnexo->addWidget(m_excluir);
    botoesAnexo->addStretch();
    auto* linhaAnexo = new QHBoxLayout;
    linhaAnexo->addWidget(m_anexos, 1);
    linhaAnexo->addLayout(botoesAnexo);
    form->addRow(QStringLiteral("Anexo:"), linhaAnexo);
    raiz->addLayout(form, 1);

    m_progresso = new QProgressBar;
    // The last step of the mail sender is the bar's maximum, so a step's ordinal can be used
    // directly as the bar's value.
    m_progresso->setRange(0, static_cast<int>(email::EtapaEmail::Concluido));
    m_progresso->setValue(0);
    m_progresso->setTextVisible(false);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setVisible(false);
    raiz->addWidget(m_status);
    raiz->addWidget(m_progresso);

    auto* botoes = new QHBoxLayout;
    m_enviar = new QPushButton(QStringLiteral("F5| Enviar"));
    m_fechar = new QPushButton(QStringLiteral("Esc | Fechar"));
    botoes->addStretch();
    for (QPushButton* b : {m_enviar, m_fechar}) {
        // In a QDialog, push buttons are auto-default and would answer Enter with a click. With
        // this off, Enter on a button reaches keyPressEvent and moves the focus on, so a stray
        // Enter does not send or close.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    for (QPushButton* b : {m_adicionar, m_excluir})
        b->setAutoDefault(false);

    connect(m_enviar, &QPushButton::clicked, this, [this] { enviar(); });
    connect(m_fechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_adicionar, &QPushButton::clicked, this, [this] { adicionarAnexo(); });
    connect(m_excluir, &QPushButton::clicked, this, [this] { excluirAnexo(); });
    // These widgets handle some keys themselves before the dialog's keyPressEvent could see them,
    // so the dialog looks at their keys first through eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*> {m_email, m_assunto, m_mensagem, m_anexos})
        w->installEventFilter(this);

    // Steps above the bar's maximum are ignored, and an empty caption keeps the title already
    // shown. The label shows the subject being sent.
    m_logica.aoProgredir = [this](int ordinal, const QString& legenda) {
        if (ordinal <= m_progresso->maximum()) m_progresso->setValue(ordinal);
        if (!legenda.isEmpty()) setWindowTitle(legenda);
        m_status->setText(QStringLiteral("   ") + m_logica.assunto);
        m_status->setVisible(true);
    };
    // The empty text that marks the end of a component's send is dropped here, so the last status
    // stays readable.
    m_logica.aoStatus = [this](const QString& texto) {
        if (!texto.isEmpty()) {
            m_status->setText(texto);
            m_status->setVisible(true);
        }
    };
    m_email->setFocus();
}

// Call it after the caller has filled the logic: the window does not follow later changes to those
// fields by itself. Clearing the list first lets it be called again without doubling the files.
void TFrmEmail::carregar()
{
    m_email->setText(m_logica.email);
    m_assunto->setText(m_logica.assunto);
    m_mensagem->setText(m_logica.mensagem);
    m_anexos->clear();
    m_anexos->addItems(m_logica.anexos);
}

// Attachments are not read back, because adding and removing already work on the logic's own list.
void TFrmEmail::lerCampos()
{
    m_logica.email = m_email->text();
    m_logica.assunto = m_assunto->text();
    m_logica.mensagem = m_mensagem->text();
}

// Runs after the caller's preparation, so vTipo is set by the time aoMostrar chooses the DANFE
// layout.
void TFrmEmail::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_logica.aoMostrar();
}

// The window half of a send: it reads the fields, blocks the button and lets the logic work.
// Success closes the dialog as accepted; a refusal leaves it open with the focus on the field at
// fault.
void TFrmEmail::enviar()
{
    // Disabling the button does not stop F5, which calls this method directly. Leaving here also
    // keeps lerCampos from changing the logic's fields in the middle of a send.
    if (m_logica.enviando()) return;
    lerCampos();
    m_enviar->setEnabled(false);
    m_progresso->setValue(0);
    const bool ok = m_logica.enviar();
    m_enviar->setEnabled(true);
    if (ok) {
        accept();
        return;
    }
    // The progress captions have replaced the window title, so it is put back for the next try.
    setWindowTitle(QStringLiteral("Enviar Email"));
    switch (m_logica.campoComErro) {
    case EmailLogica::Campo::Email: m_email->setFocus(); break;
    case EmailLogica::Campo::Assunto: m_assunto->setFocus(); break;
    case EmailLogica::Campo::Mensagem: m_mensagem->setFocus(); break;
    case EmailLogica::Campo::Nenhum: break;
    }
}

void TFrmEmail::adicionarAnexo()
{
    m_logica.adicionarAnexo();
    m_anexos->clear();
    m_anexos->addItems(m_logica.anexos);
    // Selects the last row, where a new file lands. With an empty list this is row -1, meaning no
    // selection.
    m_anexos->setCurrentRow(m_anexos->count() - 1);
}

void TFrmEmail::excluirAnexo()
{
    const int linha = m_anexos->currentRow();
    m_logica.excluirAnexo(linha);
    m_anexos->clear();
    m_anexos->addItems(m_logica.anexos);
    // Keeps the selection on the same position, or on the new last row. Removing row 2 of three
    // files leaves two, and min(2, 1) selects row 1; with nothing selected, -1 stays -1.
    m_anexos->setCurrentRow(std::min(linha, m_anexos->count() - 1));
}

// Reached from the Fechar button, from Esc and from the window's own close button, since QDialog
// routes all three here. Returning without calling the base keeps the dialog open.
void TFrmEmail::reject()
{
    // Esc while the mail goes abandons it; the dialog stays for another try.
    if (m_logica.enviando()) {
        m_logica.abandonar();
        return;
    }
    QDialog::reject();
}

void TFrmEmail::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        enviar();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Returning true stops the key from reaching the widget. Insert and Delete are taken just for the
// attachment list, because the line edits need Delete for their own text.
bool TFrmEmail::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (obj == m_anexos && k->key() == Qt::Key_Insert) {
            adicionarAnexo();
            return true;
        }
        if (obj == m_anexos && k->key() == Qt::Key_Delete) {
            excluirAnexo();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

// The order matters: preparar fills the logic, carregar shows it in the fields, and exec blocks
// until the dialog closes. The dialog lives on the stack, so preparar must not keep the reference
// it receives.
void abrirDialogoEmail(TDados& dados, Dialogos& dialogos, QWidget* pai, const std::function<void(EmailLogica&)>& preparar)
{
    TFrmEmail f(dados, dialogos, pai);
    if (preparar) preparar(f.logica());
    f.carregar();
    f.exec();
}

void registrarEmail()
{
    definirAbridorEmail([](TDados& dados, Dialogos& dialogos, const EnvioSped& envio, QWidget* pai) {
        // Capturing envio by reference is enough, because abrirDialogoEmail calls this function
        // before it returns.
        abrirDialogoEmail(dados, dialogos, pai, [&envio](EmailLogica& e) {
            e.vNome = envio.nome;
            e.vTipo = envio.tipo;
            e.vTituloAnexo = envio.titulo;
            e.eNotaFiscal = envio.notaFiscal;
            e.AnexaArquivo = envio.anexo;
            e.email = envio.email;
            e.assunto = envio.assunto;
            e.mensagem = envio.mensagem;
        });
    });
}

} // namespace quorel
