/*
 * Builds the dialog that produces either SPED file: it gathers company, accountant, period and
 * options, drives the run in m_logica and shows the outcome. Values travel one way before a run,
 * from the widgets through lerCampos into m_logica.campos; afterwards errors, pending items,
 * assessed figures and file name are read back from m_logica. The run executes on the window's own
 * thread, so callbacks installed by the constructor keep it repainting and open other registered
 * windows. Both concrete windows differ only in the file type they pass, which decides whether the
 * receipt or the inventory field exists.
 */
#include "desks/bookkeeping/sped_tela.h"

#include "app/data/dados.h"
#include "app/shell/menu.h"
#include "desks/bookkeeping/dados_sped.h"
#include "desks/bookkeeping/pasta_fiscal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLocale>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quorel {

// Each factory returns a new window that its caller owns; abrirTela, for one, holds the result in
// a unique_ptr.
void registrarTelasSped()
{
    TDadosSped::registrar();
    registrarTela(QStringLiteral("MNSpedFiscal"), QStringLiteral("TFrmSpedSf"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmSpedSf(d, g, pai); });
    registrarTela(QStringLiteral("MNSpedContribuies"), QStringLiteral("TFrmSpedSP"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmSpedSP(d, g, pai); });
}

// `hoje` is fixed for the window's life: the run and both date slots use the same day, even if the
// window stays open past midnight.
TelaSped::TelaSped(TDados& dados, Dialogos& dialogos, GeracaoSped::Arquivo tipo, QWidget* pai, const QDate& hoje)
    : QDialog(pai)
    , m_dados(dados)
    , m_logica(dados, dialogos, tipo, hoje)
    , m_hoje(hoje)
{
    const bool fiscal = tipo == GeracaoSped::Arquivo::Fiscal;
    setObjectName(fiscal ? QStringLiteral("FrmSpedSf") : QStringLiteral("FrmSpedSP"));
    setWindowTitle(fiscal ? QStringLiteral("Sped Fiscal ") : QStringLiteral("Sped Contribuições"));
    auto* raiz = new QVBoxLayout(this);
    auto* botoes = new QHBoxLayout;
    m_executar = new QPushButton(QStringLiteral("F2 | Gerar"));
    m_executar->setObjectName(QStringLiteral("btnExecute"));
    m_abrirPasta = new QPushButton(QStringLiteral("F8 | Abrir Pasta"));
    m_abrirPasta->setObjectName(QStringLiteral("btnAbrirPasta"));
    m_sair = new QPushButton(QStringLiteral("Esc | Sair"));
    m_sair->setObjectName(QStringLiteral("btnSair"));
    // Without focus the buttons stay out of the Enter chain and a click does not pull focus from
    // the field being edited; without autoDefault none of them becomes the dialog's Enter button.
    for (QPushButton* b : {m_executar, m_abrirPasta, m_sair}) {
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
    m_empresa->setEnabled(false); // the company chosen at login
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, FANTASIA FROM EMPRESA ORDER BY RAZAO"));
    while (q.next())
        m_empresa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    // If the login company is not in the list, findData gives -1 and nothing is selected;
    // lerCampos then falls back to idEmpresa.
    m_empresa->setCurrentIndex(m_empresa->findData(dados.idEmpresa));
    form->addRow(QStringLiteral("Empresa"), m_empresa);
    m_contador = new QComboBox;
    m_contador->setObjectName(QStringLiteral("cbContador"));
    // Must run before currentIndexChanged is connected below: filling the combo would otherwise
    // call NomeCaminho, and through it lerCampos, while the date and type fields do not exist yet.
    carregarContadores();
    form->addRow(QStringLiteral("Contador"), m_contador);
    auto* periodo = new QHBoxLayout;
    m_ini = new QDateEdit(m_logica.campos.dtIni);
    m_ini->setObjectName(QStringLiteral("dtIni"));
    m_fim = new QDateEdit(m_logica.campos.dtFim);
    m_fim->setObjectName(QStringLiteral("dtFim"));
    for (QDateEdit* d : {m_ini, m_fim}) {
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
    m_tipo->addItems({QStringLiteral("ORIGINAL"), QStringLiteral("SUBSTITUTO")});
    form->addRow(QStringLiteral("Tipo"), m_tipo);
    // Only this file type creates the receipt field, so lerCampos and btnExecuteClick test the
    // pointer before using it. The inventory box below follows the same rule for the other type.
    if (!fiscal) {
        m_recibo = new QLineEdit;
        m_recibo->setObjectName(QStringLiteral("Edit1"));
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
    // Which files the company's regime delivers, before the owner generates one.
    if (QLabel* aviso = avisoDoRegime(dados, dados.idEmpresa))
        raiz->addWidget(aviso);
    // The last run: its figures and its conference (errors first, then what the accountant
    // completes).
    // The documents of the month written into the file, while it is written.
    m_progresso = new QProgressBar;
    m_progresso->setObjectName(QStringLiteral("pbDocumentos"));
    m_progresso->setFormat(QStringLiteral("%v de %m documentos"));
    // A range of 0 to 0 would turn the bar into a busy animation, hence the maximum of 1 before
    // any count is known.
    m_progresso->setRange(0, 1);
    m_progresso->setValue(0);
    m_progresso->setVisible(false);
    raiz->addWidget(m_progresso);
    m_resumo = new QLabel;
    m_resumo->setObjectName(QStringLiteral("lbResumo"));
    m_resumo->setWordWrap(true);
    raiz->addWidget(m_resumo);
    m_erros = new QPlainTextEdit;
    m_erros->setObjectName(QStringLiteral("memoError"));
    m_erros->setReadOnly(true);
    // Click focus keeps the box out of the Enter and Tab order while its text can still be
    // selected with the mouse.
    m_erros->setFocusPolicy(Qt::ClickFocus);
    m_erros->setPlaceholderText(QStringLiteral("A conferência do arquivo aparece aqui depois de gerar."));
    m_erros->setMinimumHeight(150);
    raiz->addWidget(m_erros, 1);
    raiz->addWidget(new QLabel(QStringLiteral("F2: gerar   F8: abrir a pasta dos arquivos   Enter: próximo campo   Esc: sair")));
    setMinimumWidth(760);
    resize(820, 560);

    connect(m_executar, &QPushButton::clicked, this, &TelaSped::btnExecuteClick);
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_abrirPasta, &QPushButton::clicked, this, &TelaSped::abrirPastaClick);
    connect(m_ini, &QDateEdit::editingFinished, this, &TelaSped::dtIniExit);
    connect(m_fim, &QDateEdit::editingFinished, this, &TelaSped::dtFimExit);
    connect(m_contador, &QComboBox::currentIndexChanged, this, &TelaSped::NomeCaminho);
    // User input stays queued during the run, so the window repaints but a second F2 or an Esc is
    // not dispatched in the middle of it.
    m_logica.aoPasso = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    m_logica.aoDocumentos = [this](int feitos, int total) {
        m_progresso->setVisible(true);
        m_progresso->setRange(0, std::max(total, 1));
        m_progresso->setValue(feitos);
        // The text is composed here rather than left to %v and %m because of the empty month: with
        // total 0 the range is 0 to 1, and %m would announce 1 document.
        m_progresso->setFormat(total > 0 ? QStringLiteral("%1 de %2 documentos").arg(feitos).arg(total) : QStringLiteral("Nenhum documento no mês"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // A registered window opened over this one and waited for; false when none is registered.
    const auto abrirTela = [this, &dialogos](const QString& nome) {
        const TelaRegistrada* tela = telaRegistrada(nome);
        if (!tela || !tela->fabrica)
            return false;
        // The unique_ptr destroys the window on return although it has a parent; a deleted child
        // leaves its parent's list, so it is not deleted twice.
        std::unique_ptr<QWidget> w(tela->fabrica(m_dados, dialogos, this));
        if (auto* d = qobject_cast<QDialog*>(w.get()))
            d->exec();
        return true;
    };
    // With no accountant registered the combo is empty and campos.Contador is 0. Once one has been
    // added, the reload selects it and NomeCaminho copies its code into campos, where m_logica can
    // read it.
    m_logica.abrirContador = [this, abrirTela] {
        if (!abrirTela(QStringLiteral("MnContador")))
            return;
        carregarContadores();
        NomeCaminho();
    };
    m_logica.abrirConfiguracao = [abrirTela] { abrirTela(QStringLiteral("MnConfig")); };
    // Reaches only the widgets that exist now, so it has to follow the building of the form; a
    // field added later would not get the window's keys.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    NomeCaminho();
    m_ini->setFocus();
}

// Copies every field of the screen into m_logica.campos; CodSped and documentosPorPagina have no
// field and keep their values. An empty accountant combo gives code 0.
void TelaSped::lerCampos()
{
    CamposSped& c = m_logica.campos;
    c.Empresa = m_empresa->currentData().isValid() ? m_empresa->currentData().toInt() : m_dados.idEmpresa;
    c.Contador = m_contador->currentData().toInt();
    c.dtIni = m_ini->date();
    c.dtFim = m_fim->date();
    c.Tipo = m_tipo->currentText();
    c.SemMovimento = m_semMovimento->isChecked();
    c.Inventario = m_inventario && m_inventario->isChecked();
    c.Recibo = m_recibo ? m_recibo->text() : QString();
}

void TelaSped::carregarContadores()
{
    // Taken before clear(), which once the signal is connected reaches NomeCaminho and overwrites
    // campos.Contador. The choice is kept by code, since a new or renamed accountant shifts the
    // positions in a list ordered by name.
    const QVariant atual = m_contador->currentData();
    m_contador->clear();
    QSqlQuery c = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NOME FROM CONTADOR ORDER BY NOME"));
    while (c.next())
        m_contador->addItem(c.value(1).toString().trimmed(), c.value(0).toInt());
    const int i = m_contador->findData(atual.isValid() ? atual : QVariant(m_logica.campos.Contador));
    // A code no longer in the list gives -1, which becomes the first accountant; on an empty list
    // the combo stays unselected.
    m_contador->setCurrentIndex(std::max(0, i));
}

// lerCampos comes first because the folder and the name are asked of m_logica without arguments,
// so they can only reflect what campos already holds.
void TelaSped::NomeCaminho()
{
    lerCampos();
    m_arquivo->setText(QDir(m_logica.pasta()).filePath(m_logica.NomeCaminho()));
}

void TelaSped::abrirPastaClick() { abrirPasta(m_logica.pasta()); }

void TelaSped::dtIniExit()
{
    // The month of the start, from its first day; the current month ends today.
    const PeriodoFiscal p = mesAteHoje(m_ini->date(), m_hoje);
    // setDate does not emit editingFinished, so setting both fields here does not call the two
    // exit slots again.
    m_ini->setDate(p.inicio);
    m_fim->setDate(p.fim);
    NomeCaminho();
}

// Moves the start to the first day of the end's month but only ever shortens the end, so a partial
// month is possible: 20/04 gives 01/04 to 20/04. Leaving the start field afterwards sets the end
// back to the month's limit, so a partial end is entered last.
void TelaSped::dtFimExit()
{
    const PeriodoFiscal p = mesAteHoje(m_fim->date(), m_hoje);
    m_ini->setDate(p.inicio);
    if (m_fim->date() > p.fim)
        m_fim->setDate(p.fim);
    NomeCaminho();
}

void TelaSped::btnExecuteClick()
{
    // F2 calls this slot directly, not through the button, so the disabled state has to be tested
    // here as well.
    if (m_logica.executando() || !m_executar->isEnabled())
        return;
    m_executar->setEnabled(false);
    m_erros->clear();
    // The type, the check boxes and the receipt are not connected to any slot; without this read
    // the run would use their earlier values.
    lerCampos();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const GeracaoSped::Resultado r = m_logica.executar();
    QApplication::restoreOverrideCursor();
    QStringList conferencia;
    for (const QString& e : m_logica.erros)
        conferencia << QStringLiteral("ERRO: ") + e;
    for (const QString& p : m_logica.pendencias)
        conferencia << QStringLiteral("PARA O CONTADOR: ") + p;
    // Empty lists alone do not prove a checked file: a run that ended in another result without
    // messages leaves the box blank.
    if (conferencia.isEmpty() && r == GeracaoSped::Resultado::Gerado)
        conferencia << QStringLiteral("Conferido: nenhum erro e nada pendente para o contador.");
    m_erros->setPlainText(conferencia.join(u'\n'));
    // The file of the period that was generated, where it was saved.
    m_arquivo->setText(m_logica.arquivoGerado.isEmpty() ? QDir(m_logica.pasta()).filePath(m_logica.NomeCaminho()) : m_logica.arquivoGerado);
    const ApuracaoSped& a = m_logica.apuracao;
    // Brazilian format with two decimals: 1234.5 becomes "1.234,50".
    const auto dinheiro = [](Currency v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2); };
    if (r == GeracaoSped::Resultado::Gerado || r == GeracaoSped::Resultado::ComErros)
        m_resumo->setText(m_logica.tipo() == GeracaoSped::Arquivo::Fiscal
                              ? QStringLiteral("ICMS a recolher: R$ %1   Saldo credor a transportar: R$ %2   %3 erro(s), %4 pendência(s)")
                                    .arg(dinheiro(a.icmsARecolher), dinheiro(a.saldoCredorIcms))
                                    .arg(m_logica.erros.size())
                                    .arg(m_logica.pendencias.size())
                              : QStringLiteral("PIS a recolher: R$ %1   COFINS a recolher: R$ %2   %3 erro(s), %4 pendência(s)")
                                    .arg(dinheiro(a.pisARecolher), dinheiro(a.cofinsARecolher))
                                    .arg(m_logica.erros.size())
                                    .arg(m_logica.pendencias.size()));
    else
        m_resumo->setText(m_logica.erros.isEmpty() ? QString() : QStringLiteral("Nenhum arquivo gravado: %1 erro(s).").arg(m_logica.erros.size()));
    // A replacement file refused while its receipt is blank puts the cursor on the field to fill
    // in.
    if (r == GeracaoSped::Resultado::Recusado && m_recibo && m_logica.campos.substituto() && m_recibo->text().trimmed().isEmpty())
        m_recibo->setFocus();
    m_executar->setEnabled(true);
}

// Returns true when the key was used, which tells both callers to stop its handling there. Enter
// walks the fields through focusNextChild, which skips those without Tab focus.
bool TelaSped::tecla(int key)
{
    switch (key) {
    case Qt::Key_F2:
        btnExecuteClick();
        return true;
    case Qt::Key_F8:
        abrirPastaClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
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

// Serves keys that reach the window itself, which the filter on its children does not cover.
// QDialog's own Enter and Esc handling is not reached, as tecla takes those keys first.
void TelaSped::keyPressEvent(QKeyEvent* e)
{
    if (!tecla(e->key()))
        QDialog::keyPressEvent(e);
}

// This type shows the inventory box and has no receipt field; its summary reports ICMS to pay and
// the credit balance carried forward.
TFrmSpedSf::TFrmSpedSf(TDados& dados, Dialogos& dialogos, QWidget* pai, const QDate& hoje)
    : TelaSped(dados, dialogos, GeracaoSped::Arquivo::Fiscal, pai, hoje)
{
}

// This type shows the receipt field and has no inventory box, so campos.Inventario is false in its
// runs; its summary reports PIS and COFINS.
TFrmSpedSP::TFrmSpedSP(TDados& dados, Dialogos& dialogos, QWidget* pai, const QDate& hoje)
    : TelaSped(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes, pai, hoje)
{
}

} // namespace quorel
