/*
 * Shows the window of the two SPED screens and hands their input to a GeracaoSped, which does the
 * work. One class builds both variants: the receipt field exists only for Contribuições, the
 * inventory box only for Fiscal. The widgets hold the input until lerCampos copies it into
 * m_logica.campos, which has to happen before the file name is computed or a run starts. Leaving a
 * date field adjusts the other one. F2, Esc and Enter are caught by an event filter on the child
 * widgets and lead to the same slots as the buttons.
 */
#include "bookkeeping/app/sped_tela.h"

#include "app/data/dados.h"
#include "app/shell/menu.h"
#include "bookkeeping/app/dados_sped.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quorel {

void registrarTelasSped()
{
    TDadosSped::registrar();
    registrarTela(QStringLiteral("MNSpedFiscal"), QStringLiteral("TFrmSpedSf"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmSpedSf(d, g, pai); });
    registrarTela(QStringLiteral("MNSpedContribuies"), QStringLiteral("TFrmSpedSP"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmSpedSP(d, g, pai); });
}

TelaSped::TelaSped(TDados& dados, Dialogos& dialogos, GeracaoSped::Arquivo tipo, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_logica(dados, dialogos, tipo)
{
    const bool fiscal = tipo == GeracaoSped::Arquivo::Fiscal;
    setObjectName(fiscal ? QStringLiteral("FrmSpedSf") : QStringLiteral("FrmSpedSP"));
    setWindowTitle(fiscal ? QStringLiteral("Sped Fiscal ") : QStringLiteral("Sped Contribuições"));
    auto* raiz = new QVBoxLayout(this);
    auto* botoes = new QHBoxLayout;
    m_executar = new QPushButton(QStringLiteral("F2 | Gerar"));
    m_executar->setObjectName(QStringLiteral("btnExecute"));
    m_sair = new QPushButton(QStringLiteral("Esc | Sair"));
    m_sair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : { m_executar, m_sair }) {
        // A dialog's push buttons are auto-default and would answer Enter, which here moves to the
        // next field. Without focus they also stay out of the Enter sequence, and a click leaves
        // the current field focused.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(34);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    raiz->addLayout(botoes);

    auto* form = new QFormLayout;
    m_empresa = new QComboBox;
    m_empresa->setObjectName(QStringLiteral("cbEmpresa"));
    m_empresa->setEnabled(false);   // the company chosen at login
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, FANTASIA FROM EMPRESA ORDER BY RAZAO"));
    while (q.next())
        m_empresa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    // findData gives -1 when the login company is not in the list; the box then shows nothing and
    // lerCampos falls back to idEmpresa.
    m_empresa->setCurrentIndex(m_empresa->findData(dados.idEmpresa));
    form->addRow(QStringLiteral("Empresa"), m_empresa);
    m_contador = new QComboBox;
    m_contador->setObjectName(QStringLiteral("cbContador"));
    QSqlQuery c = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NOME FROM CONTADOR ORDER BY NOME"));
    while (c.next())
        m_contador->addItem(c.value(1).toString().trimmed(), c.value(0).toInt());
    // Accountant 1 is preselected, as in CamposSped; if there is none, the -1 becomes 0 and the
    // first name in the list is taken.
    m_contador->setCurrentIndex(std::max(0, m_contador->findData(1)));
    form->addRow(QStringLiteral("Contador"), m_contador);
    auto* periodo = new QHBoxLayout;
    m_ini = new QDateEdit(m_logica.campos.dtIni);
    m_ini->setObjectName(QStringLiteral("dtIni"));
    m_fim = new QDateEdit(m_logica.campos.dtFim);
    m_fim->setObjectName(QStringLiteral("dtFim"));
    for (QDateEdit* d : { m_ini, m_fim }) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    periodo->addWidget(m_ini);
    periodo->addWidget(new QLabel(QStringLiteral("até")));
    periodo->addWidget(m_fim);
    periodo->addStretch(1);
    form->addRow(QStringLiteral("Período de"), periodo);
    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("CbTipo"));
    m_tipo->addItems({ QStringLiteral("ORIGINAL"), QStringLiteral("SUBSTITUTO") });
    form->addRow(QStringLiteral("Tipo"), m_tipo);
    if (!fiscal) {
        m_recibo = new QLineEdit;
        m_recibo->setObjectName(QStringLiteral("Edit1"));
        // The same 41 characters to which gerar cuts the receipt before storing it.
        m_recibo->setMaxLength(41);
        form->addRow(QStringLiteral("Número do Recibo"), m_recibo);
    }
    m_semMovimento = new QCheckBox(QStringLiteral("Sem Movimento"));
    m_semMovimento->setObjectName(QStringLiteral("ckSemMovimento"));
    form->addRow(QString(), m_semMovimento);
    if (fiscal) {
        m_inventario = new QCheckBox(QStringLiteral("Gerar sped com inventário"));
        m_inventario->setObjectName(QStringLiteral("ckInventario"));
        form->addRow(QString(), m_inventario);
    }
    m_arquivo = new QLineEdit;
    m_arquivo->setObjectName(QStringLiteral("edArq"));
    m_arquivo->setReadOnly(true);
    m_arquivo->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Arquivo"), m_arquivo);
    raiz->addLayout(form);
    raiz->addWidget(new QLabel(QStringLiteral("F2: gerar   Enter: próximo campo   Esc: sair")));
    // The writer's messages; shown on request after a run, not on the window.
    m_erros = new QPlainTextEdit(this);
    // Filled after each run but kept hidden; GeracaoSped shows the messages in its own dialog when
    // the user asks for them.
    m_erros->setObjectName(QStringLiteral("memoError"));
    m_erros->setVisible(false);
    setMinimumWidth(560);

    // The signals are connected after the fields have their first values, because the slots end in
    // lerCampos, which reads nearly every widget and would meet some not yet created.
    connect(m_executar, &QPushButton::clicked, this, &TelaSped::btnExecuteClick);
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ini, &QDateEdit::editingFinished, this, &TelaSped::dtIniExit);
    connect(m_fim, &QDateEdit::editingFinished, this, &TelaSped::dtFimExit);
    connect(m_contador, &QComboBox::currentIndexChanged, this, &TelaSped::NomeCaminho);
    // Lets the window repaint during a run while leaving keys and clicks queued, so the user
    // cannot close the dialog or change a field at that point.
    m_logica.aoPasso = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // Only widgets that exist by now get the filter; a field created below this loop would not
    // have its keys previewed.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    NomeCaminho();
    m_ini->setFocus();
}

void TelaSped::lerCampos()
{
    CamposSped& c = m_logica.campos;
    // currentData is invalid when no company is selected, and a plain toInt would then give
    // company 0.
    c.Empresa = m_empresa->currentData().isValid() ? m_empresa->currentData().toInt() : m_dados.idEmpresa;
    c.Contador = m_contador->currentData().toInt();
    c.dtIni = m_ini->date();
    c.dtFim = m_fim->date();
    c.Tipo = m_tipo->currentText();
    c.SemMovimento = m_semMovimento->isChecked();
    // The inventory box and the receipt field are tested first because each exists in one variant
    // only; the other variant reads false or an empty text.
    c.Inventario = m_inventario && m_inventario->isChecked();
    c.Recibo = m_recibo ? m_recibo->text() : QString();
}

void TelaSped::NomeCaminho()
{
    lerCampos();
    m_arquivo->setText(m_logica.NomeCaminho());
}

// Leaving the start date moves the end to the last day of that month: 10/02/2024 gives 29/02/2024.
// The start itself stays on the 10th. setDate does not emit editingFinished, so this slot and
// dtFimExit do not call each other.
void TelaSped::dtIniExit()
{
    m_fim->setDate(GeracaoSped::fimDoMes(m_ini->date()));
    NomeCaminho();
}

// The opposite direction always goes back to day 1: an end of 20/03/2024 gives a start of
// 01/03/2024, even if a later start had been typed.
void TelaSped::dtFimExit()
{
    m_ini->setDate(GeracaoSped::inicioDoMes(m_fim->date()));
    NomeCaminho();
}

void TelaSped::btnExecuteClick()
{
    if (m_logica.executando() || !m_executar->isEnabled())
        return;
    m_executar->setEnabled(false);
    m_erros->clear();
    // F2 does not move the focus, so editingFinished may not have fired and campos may be older
    // than what the fields show.
    lerCampos();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const GeracaoSped::Resultado r = m_logica.executar();
    QApplication::restoreOverrideCursor();
    m_erros->setPlainText(m_logica.memoError.join(u'\n'));
    // The name of the period that was generated.
    m_arquivo->setText(m_logica.NomeCaminho());
    // Repeats the condition under which gerar refuses for lack of a receipt, to put the cursor
    // where the number is missing; other refusals leave the focus alone.
    if (r == GeracaoSped::Resultado::Recusado && m_recibo && m_logica.campos.substituto() && m_recibo->text().trimmed().isEmpty())
        m_recibo->setFocus();
    m_executar->setEnabled(true);
}

// Shared by the event filter and keyPressEvent. True means the key is used up and must not reach
// the widget or QDialog.
bool TelaSped::tecla(int key)
{
    switch (key) {
    case Qt::Key_F2:
        btnExecuteClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Moving on takes the focus from a date field, which fires its editingFinished and so
        // adjusts the other date.
        focusNextChild();
        return true;
    default:
        return false;
    }
}

bool TelaSped::eventFilter(QObject* o, QEvent* e)
{
    // Key preview: the window's keys work from any field (a date field would take Enter).
    if (e->type() == QEvent::KeyPress && tecla(static_cast<QKeyEvent*>(e)->key()))
        return true;
    return QDialog::eventFilter(o, e);
}

// Serves keys that reach the dialog itself, for instance when no child has the focus.
void TelaSped::keyPressEvent(QKeyEvent* e)
{
    if (!tecla(e->key()))
        QDialog::keyPressEvent(e);
}

TFrmSpedSf::TFrmSpedSf(TDados& dados, Dialogos& dialogos, QWidget* pai) : TelaSped(dados, dialogos, GeracaoSped::Arquivo::Fiscal, pai) {}

TFrmSpedSP::TFrmSpedSP(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TelaSped(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes, pai)
{
}

} // namespace quorel
