/*
 * Builds the small widgets and the entry dialog that several screens reuse. The functions
 * configure plain Qt objects, and those created here get a parent, which frees them.
 * DialogoLancamento supplies the buttons and keys and leaves the saving and the decision to close
 * to its subclasses; montar installs the dialog's layout, so it runs once per dialog.
 */
#include "pos/cash/telas_comum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::pos {

QLineEdit* campoData(QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    // Each 9 demands a digit, but the mask does not check the calendar: 31/02/2024 fits. An empty
    // field reads as "//", not as empty text.
    e->setInputMask(QStringLiteral("99/99/9999"));
    e->setMaximumWidth(100);
    return e;
}

QLineEdit* campoMaiusculas(QLineEdit* e, int tamanho)
{
    e->setMaxLength(tamanho);
    // textEdited fires for the user's typing and not for setText, so the setText below does not
    // call this again. The cursor is read first because setText moves it to the end.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
    return e;
}

QPushButton* botaoDaLinha(QHBoxLayout* linha, const char* texto, QWidget* pai)
{
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(b);
    return b;
}

QLineEdit* linhaPesquisa(QWidget* pai)
{
    QLineEdit* e = campoMaiusculas(new QLineEdit(pai), 35);
    e->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    e->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    return e;
}

QTimer* esperaDaPesquisa(QLineEdit* loc, QObject* dono, std::function<void()> pesquisar)
{
    auto* t = new QTimer(dono);
    t->setSingleShot(true);
    t->setInterval(250);
    QObject::connect(t, &QTimer::timeout, dono, std::move(pesquisar));
    // Starting a running timer restarts its count: keys at 0, 100 and 200 ms give one search at
    // about 450 ms. textChanged also reacts to text set by the program.
    QObject::connect(loc, &QLineEdit::textChanged, dono, [t] { t->start(); });
    return t;
}

QTableWidget* tabelaLista(int colunas, QWidget* pai)
{
    auto* t = new QTableWidget(pai);
    t->setColumnCount(colunas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->hide();
    t->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

DialogoLancamento::DialogoLancamento(QWidget* pai)
    : QDialog(pai)
{
}

void DialogoLancamento::montar(QFormLayout* campos)
{
    auto* gravar = new QPushButton(QStringLiteral("F5 | Gravar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"), this);
    // With auto-default on, a focused button would take Enter as a click instead of letting it
    // move the focus.
    gravar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    connect(gravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(gravar);
    b->addWidget(cancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(campos);
    v->addLayout(b);
}

void DialogoLancamento::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5: btnGravarClick(); return;
    // Esc is not passed to QDialog, which would close without asking sair().
    case Qt::Key_Escape:
        if (sair())
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: QDialog::keyPressEvent(e);
    }
}

} // namespace quorel::pos
