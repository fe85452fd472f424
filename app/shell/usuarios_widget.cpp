// The users screen and the password-change dialog: fields, keys and pages over their logic.
#include "app/forms/dialogos.h"
#include "app/shell/usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

// Upper-case edit: whatever is typed is shown and read in upper case.
QLineEdit* maiusculas(QLineEdit* e)
{
    // textEdited fires for user input and not for setText, so the setText below doesn't run this
    // handler again. setText moves the cursor to the end, which is why the position is saved first
    // and put back: typing "b" inside "AC" gives "AbC" with the cursor at 2, and the text becomes
    // "ABC" with the cursor still at 2.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString m = t.toUpper();
        if (m != t) {
            const int cursor = e->cursorPosition();
            e->setText(m);
            e->setCursorPosition(cursor);
        }
    });
    return e;
}

// The edit goes through maiusculas, so a password reaches the logic in upper case, although the
// dots on screen don't show the change. Code that compares or stores these texts must expect that.
// tamanho caps the number of characters the field accepts.
QLineEdit* campoSenha(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = maiusculas(new QLineEdit(pai));
    e->setObjectName(QString::fromLatin1(nome));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(tamanho);
    return e;
}

QPushButton* botao(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a field
    // would then click one. Here Enter moves the focus to the next field, so no button may react
    // to it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Only builds and connects the widgets; rights, salespeople and users are loaded at the first
// showEvent. The order of the two addWidget calls on m_paginas matters: the list must get index 0
// and the data page index 1, because the methods below test and set these numbers directly.
TFrmUsuarios::TFrmUsuarios(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(QStringLiteral("Usuários"));
    resize(520, 420);
    auto* raiz = new QVBoxLayout(this);
    m_paginas = new QStackedWidget(this);
    m_paginas->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(m_paginas);

    // Page 0: the list.
    auto* lista = new QWidget(m_paginas);
    lista->setObjectName(QStringLiteral("TabLista"));
    auto* l0 = new QVBoxLayout(lista);
    auto* t0 = new QLabel(QStringLiteral("Lista de usuários"), lista);
    t0->setObjectName(QStringLiteral("lblLista"));
    l0->addWidget(t0);
    m_grade = new QTableWidget(0, 2, lista);
    m_grade->setObjectName(QStringLiteral("gridUsuarios"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Usuário")});
    // The column names are kept under UserRole beside the visible captions. This must follow
    // setHorizontalHeaderLabels, which creates the header items; without an item the model refuses
    // the data.
    m_grade->model()->setHeaderData(0, Qt::Horizontal, QStringLiteral("CODIGO"), Qt::UserRole);
    m_grade->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("LOGIN"), Qt::UserRole);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setAlternatingRowColors(true);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    l0->addWidget(m_grade);
    auto* b0 = new QHBoxLayout;
    m_novo = botao(lista, QStringLiteral("F2 | Novo"), "btnNovo");
    m_alterar = botao(lista, QStringLiteral("F3 | Alterar"), "btnAlterar");
    b0->addWidget(m_novo);
    b0->addWidget(m_alterar);
    b0->addStretch();
    l0->addLayout(b0);
    m_paginas->addWidget(lista);

    // Page 1: the user's data.
    auto* dadosPg = new QWidget(m_paginas);
    dadosPg->setObjectName(QStringLiteral("TabDados"));
    auto* l1 = new QVBoxLayout(dadosPg);
    auto* t1 = new QLabel(QStringLiteral("Dados Usuários"), dadosPg);
    t1->setObjectName(QStringLiteral("lblDados"));
    l1->addWidget(t1);
    auto* form = new QFormLayout;
    m_login = maiusculas(new QLineEdit(dadosPg));
    m_login->setObjectName(QStringLiteral("edtLogin"));
    m_login->setMaxLength(50);
    m_senha = campoSenha(dadosPg, "edtSenha", kTamanhoMaximoSenha);
    m_confirma = campoSenha(dadosPg, "edtConfirma", kTamanhoMaximoSenha);
    m_exibir = botao(dadosPg, QStringLiteral("Exibir"), "btnExibir");
    auto* linhaConfirma = new QHBoxLayout;
    linhaConfirma->addWidget(m_confirma);
    linhaConfirma->addWidget(m_exibir);
    m_vendedor = new QComboBox(dadosPg);
    m_vendedor->setObjectName(QStringLiteral("cbVendedor"));
    m_senhaApp = campoSenha(dadosPg, "edtSenhaApp", 10);
    form->addRow(QStringLiteral("Usuário"), m_login);
    form->addRow(QStringLiteral("Senha"), m_senha);
    form->addRow(QStringLiteral("Confirmar Senha"), linhaConfirma);
    form->addRow(QStringLiteral("Vendedor Padrão"), m_vendedor);
    form->addRow(QStringLiteral("Senha APP"), m_senhaApp);
    l1->addLayout(form);
    m_ativo = new QCheckBox(QStringLiteral("Usuário Ativo"), dadosPg);
    m_ativo->setObjectName(QStringLiteral("chkAtivo"));
    m_supervisor = new QCheckBox(QStringLiteral("Supervisor"), dadosPg);
    m_supervisor->setObjectName(QStringLiteral("chkSupervisor"));
    m_dashboard = new QCheckBox(QStringLiteral("Exibe Dashboard"), dadosPg);
    m_dashboard->setObjectName(QStringLiteral("chkDashboard"));
    l1->addWidget(m_ativo);
    l1->addWidget(m_supervisor);
    l1->addWidget(m_dashboard);
    l1->addStretch();
    auto* b1 = new QHBoxLayout;
    m_gravar = botao(dadosPg, QStringLiteral("F10 | Gravar"), "btnGravar");
    m_sairDados = botao(dadosPg, QStringLiteral("Esc | Sair"), "btnSair");
    b1->addWidget(m_gravar);
    b1->addWidget(m_sairDados);
    b1->addStretch();
    l1->addLayout(b1);
    m_paginas->addWidget(dadosPg);

    // The filter sees Enter before the edit does; eventFilter turns it into a move to the next
    // field.
    for (QLineEdit* e : {m_login, m_senha, m_senhaApp})
        e->installEventFilter(this);

    connect(m_novo, &QPushButton::clicked, this, &TFrmUsuarios::novo);
    connect(m_alterar, &QPushButton::clicked, this, &TFrmUsuarios::alterar);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this](int, int) { alterar(); });
    connect(m_gravar, &QPushButton::clicked, this, &TFrmUsuarios::gravar);
    connect(m_sairDados, &QPushButton::clicked, this, &TFrmUsuarios::cancelar);
    connect(m_exibir, &QPushButton::clicked, this, &TFrmUsuarios::exibir);
}

// Loads the screen once. A show event also arrives when the dialog is hidden and shown again, or
// restored after being minimized; without m_mostrado that would call abrir() again and throw away
// an edit in progress.
void TFrmUsuarios::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    // The screen's rights decide its buttons; then the salespeople, the users, and the page of
    // the way the screen was opened.
    m_logica.abrir();
    m_novo->setVisible(m_logica.podeIncluir());
    m_alterar->setVisible(m_logica.podeEditar());
    m_vendedor->clear();
    // Entry 0 carries an invalid QVariant and stands for "no salesperson". mostrarDados falls back
    // to it, so it must stay first.
    m_vendedor->addItem(QString(), QVariant());
    for (const auto& v : m_logica.vendedores())
        m_vendedor->addItem(v.texto, v.codigo);
    m_exibir->setVisible(m_logica.exibirVisivel());
    // abrir() may already have started a new user, so the page is taken from the logic and not
    // assumed to be the list.
    if (m_logica.pagina() == UsuariosLogica::Pagina::Dados)
        mostrarDados();
    else
        mostrarLista();
}

// Rebuilds the whole grid from the logic, so a saved or new user appears. setItem takes ownership
// of the new item and deletes the one it replaces. The selection goes back to the first row; an
// empty list selects nothing. Column 0 must hold the plain code, since alterar() reads it back
// from the cell text.
void TFrmUsuarios::mostrarLista()
{
    const auto lista = m_logica.lista();
    m_grade->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        m_grade->setItem(i, 0, new QTableWidgetItem(QString::number(lista[i].codigo)));
        m_grade->setItem(i, 1, new QTableWidgetItem(lista[i].texto));
    }
    if (!lista.isEmpty())
        m_grade->selectRow(0);
    m_paginas->setCurrentIndex(0);
    m_grade->setFocus();
}

// Copies the logic's fields into the widgets; lerCampos is the way back. setText doesn't trigger
// the upper-casing, so a stored login with small letters is shown unchanged until someone edits
// it.
void TFrmUsuarios::mostrarDados()
{
    const auto& c = m_logica.campos();
    m_login->setText(c.login);
    m_senha->setText(c.senha);
    m_confirma->setText(c.confirma);
    // Hides the passwords again, so that a field left visible for one user doesn't stay visible
    // for the next.
    m_senha->setEchoMode(QLineEdit::Password);
    m_confirma->setEchoMode(QLineEdit::Password);
    m_exibir->setText(QStringLiteral("Exibir"));
    m_senhaApp->setText(c.senhaApp);
    // findData gives -1 for a code that isn't in the list, and qMax turns it into 0, the empty
    // entry.
    m_vendedor->setCurrentIndex(qMax(0, m_vendedor->findData(c.vendedor)));
    m_ativo->setChecked(c.ativo);
    m_supervisor->setChecked(c.supervisor);
    m_dashboard->setChecked(c.dashboard);
    m_ativo->setEnabled(m_logica.checksHabilitados());
    m_supervisor->setEnabled(m_logica.checksHabilitados());
    m_paginas->setCurrentIndex(1);
    m_login->setFocus();
}

// campos() returns a reference, so these assignments change the logic's own state. gravar() of the
// logic takes no arguments and works on that state, so this has to run before it.
void TFrmUsuarios::lerCampos()
{
    auto& c = m_logica.campos();
    c.login = m_login->text();
    c.senha = m_senha->text();
    c.confirma = m_confirma->text();
    c.senhaApp = m_senhaApp->text();
    c.vendedor = m_vendedor->currentData();
    c.ativo = m_ativo->isChecked();
    c.supervisor = m_supervisor->isChecked();
    c.dashboard = m_dashboard->isChecked();
}

// F2 gets here even when the button is hidden, so the button's visibility serves as the check of
// the insert right. When the logic refuses, the list stays as it is.
void TFrmUsuarios::novo()
{
    if (m_paginas->currentIndex() != 0 || !m_novo->isVisible())
        return;
    if (m_logica.novo())
        mostrarDados();
}

// F3 and a double click bypass the button, hence the same visibility check as in novo().
// currentRow() is -1 when no row is current, for example in an empty grid.
void TFrmUsuarios::alterar()
{
    if (m_paginas->currentIndex() != 0 || !m_alterar->isVisible())
        return;
    const int linha = m_grade->currentRow();
    if (linha < 0 || !m_grade->item(linha, 0))
        return;
    if (m_logica.alterar(m_grade->item(linha, 0)->text().toInt()))
        mostrarDados();
}

void TFrmUsuarios::gravar()
{
    if (m_paginas->currentIndex() != 1)
        return;
    lerCampos();
    // The logic may leave the data page even when it returns false, so the page is checked here
    // too. That check comes after the focus change because mostrarLista moves the focus to the
    // grid.
    if (!m_logica.gravar()) {
        if (!m_logica.campos().senha.isEmpty() || !m_logica.campos().confirma.isEmpty())
            m_senha->setFocus();
        if (m_logica.pagina() == UsuariosLogica::Pagina::Lista)
            mostrarLista();
        return;
    }
    // The edits outlive the page change, so the typed password is removed from them after a save.
    m_senha->clear();
    m_confirma->clear();
    if (m_logica.pagina() == UsuariosLogica::Pagina::Lista)
        mostrarLista();
}

void TFrmUsuarios::cancelar()
{
    if (m_logica.cancelar() == UsuariosLogica::Saida::EncerrarPrograma) {
        // Calls the base reject() directly: the override would see the data page still open and
        // come back to cancelar(). m_saindo keeps a later reject() from running the closing logic
        // again.
        m_saindo = true;
        QDialog::reject();
        return;
    }
    m_senha->clear();
    m_confirma->clear();
    mostrarLista();
}

// The echo mode of m_senha is the only record of the state, and both fields follow it. text()
// returns the real characters in either mode, so saving works while the password is shown.
void TFrmUsuarios::exibir()
{
    // Only what was typed in this edit can be shown: an opened user's fields start empty.
    const bool oculto = m_senha->echoMode() == QLineEdit::Password;
    const auto modo = oculto ? QLineEdit::Normal : QLineEdit::Password;
    m_senha->setEchoMode(modo);
    m_confirma->setEchoMode(modo);
    m_exibir->setText(oculto ? QStringLiteral("Ocultar") : QStringLiteral("Exibir"));
}

void TFrmUsuarios::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // ActivationChange arrives on gaining and on losing activation; isActiveWindow() keeps only
    // the gain.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_dados.GetComponentes(this);
}

// The keys depend on the page: F2 and F3 work on the list, F10 and Esc on the data page. Esc on
// the list goes on to QDialog, which calls reject().
void TFrmUsuarios::keyPressEvent(QKeyEvent* e)
{
    if (m_paginas->currentIndex() == 0) {
        switch (e->key()) {
        case Qt::Key_F2:
            novo();
            return;
        case Qt::Key_F3:
            alterar();
            return;
        default:
            break;
        }
    } else {
        switch (e->key()) {
        case Qt::Key_F10:
            gravar();
            return;
        case Qt::Key_Escape:
            cancelar();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TFrmUsuarios::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Returning true consumes the key, so neither the edit nor the dialog handles the same
            // Enter again.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Besides Esc, QDialog also calls this when the window is closed. Closing the window on the data
// page therefore returns to the list first, and a second close leaves the screen.
void TFrmUsuarios::reject()
{
    // Esc on the data page cancels the edit; leaving the screen otherwise closes it (and ends
    // the program after a first-user registration).
    if (!m_saindo && m_paginas->currentIndex() == 1) {
        cancelar();
        return;
    }
    if (!m_saindo)
        m_logica.fechar();
    m_saindo = true;
    QDialog::reject();
}

// --- password change -------------------------------------------------------------------------

TFrmTrocaSenha::TFrmTrocaSenha(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("FrmTrocaSenha"));
    setWindowTitle(QStringLiteral("Nova Senha"));
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_atual = campoSenha(this, "edtSenhaAtual", kTamanhoMaximoSenha);
    m_nova = campoSenha(this, "edtNovaSenha", kTamanhoMaximoSenha);
    m_confirma = campoSenha(this, "edtConfirmar", kTamanhoMaximoSenha);
    form->addRow(QStringLiteral("Senha Atual"), m_atual);
    form->addRow(QStringLiteral("Nova Senha"), m_nova);
    form->addRow(QStringLiteral("Confirmar"), m_confirma);
    raiz->addLayout(form);
    auto* b = new QHBoxLayout;
    m_alterar = botao(this, QStringLiteral("F10 | Alterar"), "btnAlterar");
    auto* sair = botao(this, QStringLiteral("Esc | Sair"), "btnSair");
    b->addWidget(m_alterar);
    b->addWidget(sair);
    raiz->addLayout(b);
    connect(m_alterar, &QPushButton::clicked, this, &TFrmTrocaSenha::alterar);
    // The button, Esc and closing the window all end in reject(), so each of them asks the same
    // question.
    connect(sair, &QPushButton::clicked, this, &TFrmTrocaSenha::reject);
}

// The dialog closes as accepted only after a successful change; otherwise it stays open with the
// typed texts in place.
void TFrmTrocaSenha::alterar()
{
    if (m_logica.alterar(m_atual->text(), m_nova->text(), m_confirma->text()))
        accept();
}

void TFrmTrocaSenha::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_dados.GetComponentes(this);
}

void TFrmTrocaSenha::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        alterar();
        return;
    }
    // No event filter is needed here: a line edit passes Enter on to its parent after handling it.
    // Returning early keeps QDialog from looking for a default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// When the answer is no, the base reject() isn't called and the dialog stays visible, which also
// makes QDialog ignore a window close.
void TFrmTrocaSenha::reject()
{
    if (m_logica.sair())
        QDialog::reject();
}

} // namespace quorel
