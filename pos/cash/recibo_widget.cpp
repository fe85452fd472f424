/*
 * Shows the receipt list and its entry form, leaving searching, storing and printing to the logic
 * objects behind them. Field texts are copied into the logic just before a search or a save, and
 * the list is then redrawn from the logic by mostrar(). The list also installs the callbacks the
 * logic needs to open the entry form and to ask for a supervisor. Selection flows the other way:
 * each change of the current grid row is written to m_logica.atual.
 */
#include "pos/cash/recibo_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/tela_registro.h"
#include "app/shell/supervisor.h"
#include "pos/printing/impressao.h"
#include "report/ui/visualizacao.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::pos {

// --- entry form -------------------------------------------------------------------------------

TfrmCadRecibo::TfrmCadRecibo(CadReciboLogica& logica, QWidget* parent)
    : DialogoLancamento(parent)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("frmCadRecibo"));
    setWindowTitle(QStringLiteral("Cadastro de Recibo"));
    // The number is fixed before the form opens, so the field is read-only and ler() does not copy
    // it back.
    m_codigo = new QLineEdit(QString::number(logica.codigo), this);
    m_codigo->setReadOnly(true);
    m_codigo->setMaximumWidth(100);
    m_data = campoData(this);
    m_data->setText(logica.data);
    m_nominal = campoMaiusculas(new QLineEdit(logica.nominal, this), 200);
    m_ref1 = campoMaiusculas(new QLineEdit(logica.referente1, this), 150);
    m_ref2 = campoMaiusculas(new QLineEdit(logica.referente2, this), 150);
    m_valor = new QLineEdit(logica.valor, this);
    m_valor->setMaximumWidth(160);
    m_extenso = new QLineEdit(logica.extenso(), this);
    m_extenso->setReadOnly(true);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Código"), m_codigo);
    f->addRow(QStringLiteral("Emissão"), m_data);
    f->addRow(QStringLiteral("Recebi de"), m_nominal);
    f->addRow(QStringLiteral("Referente a"), m_ref1);
    f->addRow(QString(), m_ref2);
    f->addRow(QStringLiteral("Valor"), m_valor);
    f->addRow(QStringLiteral("Extenso"), m_extenso);
    // Connected after the initial texts are set, so it runs only for later changes. It keeps the
    // logic's amount current on each edit, because extenso() builds the words from that value and
    // not from the field.
    connect(m_valor, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_logica.valor = t;
        m_extenso->setText(m_logica.extenso());
    });
    montar(f);
    resize(640, 300);
    m_data->setFocus();
}

// Copies the editable fields into the logic. Apart from the amount, which also follows the typing,
// the logic sees edits only after this call, so it must run before the logic checks or stores
// anything.
void TfrmCadRecibo::ler()
{
    m_logica.data = m_data->text();
    m_logica.nominal = m_nominal->text();
    m_logica.referente1 = m_ref1->text();
    m_logica.referente2 = m_ref2->text();
    m_logica.valor = m_valor->text();
}

void TfrmCadRecibo::btnGravarClick()
{
    ler();
    // accept() ends the modal exec() only when the row was stored. After a refusal the form stays
    // open with the typed texts intact.
    if (m_logica.btnGravarClick()) {
        accept();
        return;
    }
    using C = CadReciboLogica::Campo;
    // The logic names the field that stopped the save and the form turns that into focus. Nenhum
    // matches no case, so the focus then stays where it was.
    switch (m_logica.foco) {
    case C::Data: m_data->setFocus(); break;
    case C::Nominal: m_nominal->setFocus(); break;
    case C::Referente: m_ref1->setFocus(); break;
    case C::Valor: m_valor->setFocus(); break;
    default: break;
    }
}

// --- list -------------------------------------------------------------------------------------

TfrmRecibo::TfrmRecibo(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmRecibo"));
    setWindowTitle(QStringLiteral("Recibo"));
    auto* botoes = new QHBoxLayout;
    m_novo = botaoDaLinha(botoes, "F2 | Novo", this);
    m_alterar = botaoDaLinha(botoes, "F3 | Alterar", this);
    m_imprimir = botaoDaLinha(botoes, "F4 | Imprimir", this);
    m_atualizar = botaoDaLinha(botoes, "F5 | Atualizar", this);
    botoes->addStretch();

    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"), this);
    auto* fl = new QHBoxLayout(filtro);
    m_inicio = campoData(filtro);
    m_fim = campoData(filtro);
    m_loc = linhaPesquisa(filtro);
    m_legenda = new QLabel(filtro);
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one while the user is typing a filter.
    m_filtrar->setAutoDefault(false);
    fl->addWidget(new QLabel(QStringLiteral("Período de"), filtro));
    fl->addWidget(m_inicio);
    fl->addWidget(new QLabel(QStringLiteral("até"), filtro));
    fl->addWidget(m_fim);
    fl->addWidget(m_filtrar);
    auto* loc = new QVBoxLayout;
    loc->addWidget(m_legenda);
    loc->addWidget(m_loc);
    fl->addLayout(loc, 1);

    m_grade = tabelaLista(4, this);
    m_grade->setColumnWidth(0, 90);
    m_grade->setColumnWidth(1, 100);
    m_grade->setColumnWidth(2, 520);

    m_total = new QLabel(this);
    QFont f = m_total->font();
    f.setBold(true);
    m_total->setFont(f);

    m_painel = new QGroupBox(QStringLiteral("Impressão | Recibo"), this);
    auto* pl = new QHBoxLayout(m_painel);
    auto* visualizar = new QPushButton(QStringLiteral("Visualizar"), m_painel);
    auto* bobina = new QPushButton(QStringLiteral("Bobina"), m_painel);
    auto* sair = new QPushButton(QStringLiteral("Sair"), m_painel);
    for (QPushButton* b : {visualizar, bobina, sair}) {
        b->setAutoDefault(false);
        pl->addWidget(b);
    }
    pl->addStretch();
    m_painel->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(botoes);
    v->addWidget(filtro);
    v->addWidget(m_grade, 1);
    v->addWidget(m_total, 0, Qt::AlignRight);
    v->addWidget(m_painel);
    resize(900, 600);

    // Typing in the search box leads to pesquisar() through this timer. The handlers that search
    // at once stop it first, so a pending search does not run a second time after theirs.
    m_espera = esperaDaPesquisa(m_loc, this, [this] { pesquisar(); });
    connect(m_filtrar, &QPushButton::clicked, this, &TfrmRecibo::pesquisar);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRecibo::titulo);
    // The signal's first argument is the new current row, or -1 when there is none, which
    // corrente() answers with a null pointer.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.atual = linha; });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        // click() also works on a hidden button, so visibility is tested here to keep the double
        // click from bypassing the editing right.
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    connect(m_novo, &QPushButton::clicked, this, [this] {
        // click() does nothing on a disabled button, so a repeated click or F2 cannot start a
        // second receipt while the first call is still running.
        m_novo->setEnabled(false);
        m_logica.bbNovoClick();
        m_novo->setEnabled(true);
        mostrar();
    });
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        m_alterar->setEnabled(false);
        m_logica.bbAlterarClick();
        m_alterar->setEnabled(true);
        mostrar();
    });
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        m_espera->stop();
        m_logica.maskInicio = m_inicio->text();
        m_logica.maskFim = m_fim->text();
        m_logica.edtLoc = m_loc->text();
        m_atualizar->setEnabled(false);
        m_logica.btnAtualizarClick();
        m_atualizar->setEnabled(true);
        mostrar();
    });
    // Printing takes two steps: this only reveals the panel, where the A4 preview or the roll
    // receipt is chosen.
    connect(m_imprimir, &QPushButton::clicked, this, [this] { m_painel->show(); });
    connect(visualizar, &QPushButton::clicked, this, [this] {
        m_imprimir->setEnabled(false);
        // Errors while building or showing the report become a message here. That keeps the
        // exception out of Qt's event loop and lets the button be enabled again below.
        try {
            relatorio::visualizarRelatorio(this, QStringLiteral("RelRecibo.fr3"), m_logica.dadosRelatorio());
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        }
        m_imprimir->setEnabled(true);
    });
    connect(bobina, &QPushButton::clicked, this, [this] { m_logica.ImpRecido(TDMImpressao::global(m_dados)); });
    connect(sair, &QPushButton::clicked, m_painel, &QWidget::hide);
    m_loc->installEventFilter(this);
    m_grade->installEventFilter(this);

    // The form lives on the stack and exec() blocks until it closes, so its reference to the entry
    // logic stays valid and the caller resumes with the outcome already decided.
    m_logica.abrirCadastro = [this](CadReciboLogica& c) {
        TfrmCadRecibo formulario(c, this);
        formulario.exec();
    };
    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica.FormCreate();
    // The rights are read after FormCreate() and only once. The hidden state is also what the
    // shortcuts test, so hiding a button disables its key too.
    m_novo->setVisible(m_logica.direitos().incluir);
    m_alterar->setVisible(m_logica.direitos().editar);
}

void TfrmRecibo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the dialog is shown again. The flag limits FormShow() to the
    // first one, so later shows keep the period, the search and the list.
    if (m_mostrado)
        return;
    m_mostrado = true;
    m_logica.FormShow();
    m_inicio->setText(m_logica.maskInicio);
    m_fim->setText(m_logica.maskFim);
    mostrar();
    m_loc->setFocus();
}

// A header click changes the ordering column or its direction and searches with the filter as
// typed now. The fields are copied first because DBGrid1TitleClick() searches by itself.
void TfrmRecibo::titulo(int coluna)
{
    m_espera->stop();
    m_logica.maskInicio = m_inicio->text();
    m_logica.maskFim = m_fim->text();
    m_logica.edtLoc = m_loc->text();
    m_logica.DBGrid1TitleClick(coluna);
    mostrar();
    // Ordering by date is narrowed through the period, so the focus goes to its first field; the
    // other columns use the search text.
    if (coluna == ReciboLogica::Data)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

void TfrmRecibo::pesquisar()
{
    m_espera->stop();
    m_logica.maskInicio = m_inicio->text();
    m_logica.maskFim = m_fim->text();
    m_logica.edtLoc = m_loc->text();
    // When the logic refuses the filter it keeps its previous rows, so the grid is left as it is.
    if (m_logica.localiza())
        mostrar();
}

// Redraws headers, caption, rows, selection and total from the logic. Call it after anything that
// may have changed the rows or the ordering, since the grid holds only text copies.
void TfrmRecibo::mostrar()
{
    m_grade->setHorizontalHeaderLabels(m_logica.titulos());
    m_legenda->setText(m_logica.legendaPesquisa());
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const LinhaRecibo& l = linhas[r];
        const QStringList c {QString::number(l.codigo), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.nominal, l.valor.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k) {
            auto* it = new QTableWidgetItem(c[k]);
            // The number and the amount are right-aligned so their digits line up.
            if (k == 0 || k == 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // does not leak.
            m_grade->setItem(r, k, it);
        }
    }
    const int atual = m_logica.atual;
    if (atual >= 0)
        m_grade->setCurrentCell(atual, 0);
    m_logica.atual = atual;
    m_total->setText(QStringLiteral("TOTAL  | ") + m_logica.total().toStringBR(2));
}

bool TfrmRecibo::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The search box keeps the focus while moverNaTabela() handles the keys that move through
        // the grid; a key it takes goes no further.
        if (o == m_loc && moverNaTabela(k, m_grade))
            return true;
        // The screen's keys work while the grid has the focus too.
        if (o == m_grade && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Shortcuts go through click(), so a disabled button ignores its key just as it ignores the mouse.
// F2 and F3 also require a visible button, which is how the user's rights reach the keyboard.
void TfrmRecibo::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (m_novo->isVisible())
            m_novo->click();
        return;
    case Qt::Key_F3:
        if (m_alterar->isVisible())
            m_alterar->click();
        return;
    case Qt::Key_F4: m_imprimir->click(); return;
    case Qt::Key_F5: m_atualizar->click(); return;
    case Qt::Key_F9: pesquisar(); return;
    case Qt::Key_F12: m_inicio->setFocus(); return;
    case Qt::Key_Return:
    // Enter walks through the fields, where QDialog's own handling would look for a default button
    // to press.
    case Qt::Key_Enter: focusNextChild(); return;
    default: QDialog::keyPressEvent(e);
    }
}

} // namespace quorel::pos
