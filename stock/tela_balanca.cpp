/*
 * Lets the user pick a scale model and a folder and then generate the load files, with the logic
 * object doing the work and the widgets feeding it. Edits go to the logic through signals, and
 * progress returns through a callback that fills the label and the bar. The folder travels both
 * ways: one chosen through the logic is put in the edit, whose change signal hands it back. Enter
 * is handled by an event filter on the two inputs, F2 and F5 by the window's key handler.
 */
#include "stock/tela_balanca.h"

#include "app/data/dados.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel::estoque {

TfrmBalanca::TfrmBalanca(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dados(dados)
{
    setObjectName(QStringLiteral("frmBalanca"));
    setWindowTitle(QStringLiteral("Balança"));
    auto* raiz = new QVBoxLayout(this);
    auto* modeloRotulo = new QLabel(QStringLiteral("Modelo"));
    m_modelo = new QComboBox;
    m_modelo->setObjectName(QStringLiteral("cbxModelo"));
    m_modelo->addItems(BalancaLogica::modelos());
    m_modelo->setCurrentIndex(0);
    modeloRotulo->setBuddy(m_modelo);
    raiz->addWidget(modeloRotulo);
    raiz->addWidget(m_modelo);

    auto* pastaRotulo = new QLabel(QStringLiteral("Diretório onde serão gerados os arquivos"));
    m_diretorio = new QLineEdit;
    m_diretorio->setObjectName(QStringLiteral("edtDiretorio"));
    m_diretorio->clear();
    m_escolher = new QPushButton(QStringLiteral("..."));
    m_escolher->setObjectName(QStringLiteral("btnEscolherDiretorio"));
    m_escolher->setToolTip(QStringLiteral("F2 - Escolher o diretório"));
    // Buttons in a QDialog are auto-default unless told otherwise. With this one and Fechar opted
    // out, Enter can only press Gerar arquivo.
    m_escolher->setAutoDefault(false);
    pastaRotulo->setBuddy(m_diretorio);
    auto* linhaPasta = new QHBoxLayout;
    linhaPasta->addWidget(m_diretorio, 1);
    linhaPasta->addWidget(m_escolher);
    raiz->addWidget(pastaRotulo);
    raiz->addLayout(linhaPasta);
    raiz->addWidget(new QLabel(QStringLiteral("* So serão gerados os produtos com pefixo balança preenchido.")));

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_progresso = new QProgressBar;
    m_progresso->setObjectName(QStringLiteral("ProgressBar1"));
    m_progresso->setValue(0);
    raiz->addSpacing(8);
    raiz->addWidget(m_status);
    raiz->addWidget(m_progresso);

    auto* teclas = new QLabel(QStringLiteral("F2 Escolher diretório   F5 Gerar arquivo   Esc Fechar"));
    teclas->setStyleSheet(QStringLiteral("color: #555"));
    m_gerar = new QPushButton(QStringLiteral("Gerar arquivo"));
    m_gerar->setObjectName(QStringLiteral("btnGerarArquivo"));
    m_fechar = new QPushButton(QStringLiteral("Fechar"));
    m_fechar->setObjectName(QStringLiteral("btnFechar"));
    m_fechar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(teclas);
    botoes->addStretch();
    botoes->addWidget(m_gerar);
    botoes->addWidget(m_fechar);
    raiz->addStretch();
    raiz->addLayout(botoes);

    // Connected after the widgets got their first values, so the constructor sends nothing to the
    // logic. Its own starting model and folder have to agree with index 0 and an empty edit.
    connect(m_modelo, &QComboBox::currentIndexChanged, this, [this](int i) { m_logica.setModelo(i); });
    connect(m_diretorio, &QLineEdit::textChanged, this, [this](const QString& t) { m_logica.setDiretorio(t); });
    connect(m_escolher, &QPushButton::clicked, this, &TfrmBalanca::escolherDiretorio);
    connect(m_gerar, &QPushButton::clicked, this, &TfrmBalanca::gerar);
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::reject);
    m_logica.aoProgresso = [this](const QString& texto, int atual, int total) {
        m_status->setText(texto);
        // A range of 0 to 0 would turn the bar into Qt's endless busy indicator, so a total of 0
        // becomes a maximum of 1. The maximum goes first because setValue() ignores a value
        // outside the range: 150 would be dropped while the maximum is still 100.
        m_progresso->setMaximum(std::max(total, 1));
        m_progresso->setValue(atual);
        // The window repaints between items.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Enter moves from the family to the folder and from the folder to the button.
    m_modelo->installEventFilter(this);
    m_diretorio->installEventFilter(this);
    resize(520, 280);
}

void TfrmBalanca::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_dados.GetComponentes(this);
    m_modelo->setFocus();
}

// Return and the keypad Enter stop here. Passed on from the folder edit, they would reach QDialog
// and press the default button, starting the generation one step early.
bool TfrmBalanca::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == m_modelo)
                m_diretorio->setFocus();
            else if (o == m_diretorio)
                m_gerar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmBalanca::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: escolherDiretorio(); return;
    case Qt::Key_F5: gerar(); return;
    default: QDialog::keyPressEvent(e);
    }
}

void TfrmBalanca::escolherDiretorio()
{
    // setText() fires textChanged, so the logic receives the folder again through setDiretorio().
    // On false the edit keeps its text.
    if (m_logica.escolherDiretorio())
        m_diretorio->setText(m_logica.diretorio());
}

void TfrmBalanca::gerar()
{
    m_gerar->setEnabled(false);
    m_logica.gerar();
    m_gerar->setEnabled(true);
    // Disabling the button took the focus from it, so the focus is given back, and only after
    // enabling, since a disabled widget cannot take it.
    m_gerar->setFocus();
}

} // namespace quorel::estoque
