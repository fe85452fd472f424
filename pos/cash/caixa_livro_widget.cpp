/*
 * Puts the cash book on screen in two windows: the list with its filter and totals, and the form
 * for one entry. Neither window decides anything about the data. Input is copied from the widgets
 * into a logic object, a method of that object runs, and the result is copied back to the widgets.
 * In the list, lerFiltro has to run before a search and mostrar after it, because the logic sees
 * only its own fields. Creating and changing entries goes through the logic, which calls back into
 * the list window to open the form or ask for a supervisor.
 */
#include "pos/cash/caixa_livro_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/tela_registro.h"
#include "app/shell/supervisor.h"
#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QComboBox>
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

namespace {

// Row 0 is a blank entry with code 0, meaning nothing chosen. When atual is not among the options,
// findData returns -1 and qMax turns it into row 0, so an unknown code shows as blank instead of
// leaving the combo without a row.
void preencher(QComboBox* c, const QList<LancamentoCaixaLogica::Opcao>& opcoes, int atual)
{
    c->clear();
    c->addItem(QString(), 0);
    for (const auto& o : opcoes)
        c->addItem(o.descricao, o.codigo);
    c->setCurrentIndex(qMax(0, c->findData(atual)));
}

} // namespace

// --- entry form -------------------------------------------------------------------------------

TfrmCadCaixa::TfrmCadCaixa(TDados& dados, Dialogos& dialogos, int codigo, QWidget* parent)
    : DialogoLancamento(parent)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmCadCaixa"));
    setWindowTitle(QStringLiteral("Lançamento Financeiro"));
    auto* f = new QFormLayout;
    m_codigo = new QLineEdit(this);
    m_codigo->setReadOnly(true);
    m_emissao = campoData(this);
    m_plano = new QComboBox(this);
    m_conta = new QComboBox(this);
    m_historico = campoMaiusculas(new QLineEdit(this), 50);
    m_entrada = new QLineEdit(this);
    m_saida = new QLineEdit(this);
    m_documento = campoMaiusculas(new QLineEdit(this), 20);
    m_empresa = new QLineEdit(this);
    m_empresa->setReadOnly(true);
    m_forma = new QComboBox(this);
    f->addRow(QStringLiteral("Código"), m_codigo);
    f->addRow(QStringLiteral("Emissão"), m_emissao);
    f->addRow(QStringLiteral("Plano de Contas"), m_plano);
    f->addRow(QStringLiteral("Conta"), m_conta);
    f->addRow(QStringLiteral("Histórico"), m_historico);
    f->addRow(QStringLiteral("Entrada"), m_entrada);
    f->addRow(QStringLiteral("Saida"), m_saida);
    f->addRow(QStringLiteral("Documento"), m_documento);
    f->addRow(QStringLiteral("Empresa"), m_empresa);
    f->addRow(QStringLiteral("Forma de Pgto"), m_forma);
    montar(f);
    resize(560, 380);

    // The entry has to be loaded or started before the combos are filled below, because the codes
    // to preselect are read from the logic's fields.
    if (codigo > 0)
        m_logica.abrir(codigo);
    else
        m_logica.novo();
    preencher(m_plano, m_logica.planos(), m_logica.fkplano);
    preencher(m_conta, m_logica.contas(), m_logica.fkconta);
    preencher(m_forma, m_logica.formas(), m_logica.fpg);
    m_empresa->setText(m_logica.empresa());
    // Leaving the chart item locks the side it does not allow.
    connect(m_plano, &QComboBox::activated, this, [this] {
        // The typed values go into the logic first; otherwise planoSaiu would work on the previous
        // chart item and mostrar would write old texts over what the user has just typed.
        ler();
        m_logica.planoSaiu();
        mostrar();
    });
    mostrar();
    m_emissao->setFocus();
}

// Dates and amounts are handed over as typed, with no conversion here. A combo left on its blank
// row gives code 0.
void TfrmCadCaixa::ler()
{
    m_logica.emissao = m_emissao->text();
    m_logica.fkplano = m_plano->currentData().toInt();
    m_logica.fkconta = m_conta->currentData().toInt();
    m_logica.fpg = m_forma->currentData().toInt();
    m_logica.historico = m_historico->text();
    m_logica.entrada = m_entrada->text();
    m_logica.saida = m_saida->text();
    m_logica.documento = m_documento->text();
}

// The combos are not written back: their selection is set once in the constructor and afterwards
// belongs to the user. A code of 0 or less, as in a new entry, shows as an empty field.
void TfrmCadCaixa::mostrar()
{
    m_codigo->setText(m_logica.codigo > 0 ? QString::number(m_logica.codigo) : QString());
    m_emissao->setText(m_logica.emissao);
    m_historico->setText(m_logica.historico);
    m_entrada->setText(m_logica.entrada);
    m_saida->setText(m_logica.saida);
    m_documento->setText(m_logica.documento);
    m_entrada->setReadOnly(m_logica.entradaSomenteLeitura);
    m_saida->setReadOnly(m_logica.saidaSomenteLeitura);
}

void TfrmCadCaixa::btnGravarClick()
{
    ler();
    // The dialog closes only when the logic accepts the entry. On a refusal it stays open with the
    // typed values untouched, and foco tells which field gets the cursor.
    if (m_logica.btnGravarClick()) {
        accept();
        return;
    }
    using C = LancamentoCaixaLogica::Campo;
    switch (m_logica.foco) {
    case C::Emissao: m_emissao->setFocus(); break;
    case C::Plano: m_plano->setFocus(); break;
    case C::Conta: m_conta->setFocus(); break;
    case C::Forma: m_forma->setFocus(); break;
    case C::Entrada: m_entrada->setFocus(); break;
    case C::Saida: m_saida->setFocus(); break;
    default: break;
    }
}

// --- list -------------------------------------------------------------------------------------

TfrmCaixa::TfrmCaixa(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QWidget(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmCaixa"));
    setWindowTitle(QStringLiteral("Caixa"));
    auto* botoes = new QHBoxLayout;
    m_novo = botaoDaLinha(botoes, "F2 | Novo", this);
    m_alterar = botaoDaLinha(botoes, "F3 | Alterar", this);
    m_imprimir = botaoDaLinha(botoes, "F4 | Imprimir", this);
    m_atualizar = botaoDaLinha(botoes, "F5 | Atualizar", this);
    m_excluir = botaoDaLinha(botoes, "Del | Excluir", this);
    botoes->addStretch();

    auto* filtro = new QGroupBox(QStringLiteral("F12 | Filtro"), this);
    auto* fl = new QHBoxLayout(filtro);
    m_inicio = campoData(filtro);
    m_fim = campoData(filtro);
    m_conta = new QComboBox(filtro);
    m_conta->setMinimumWidth(200);
    m_loc = linhaPesquisa(filtro);
    m_legenda = new QLabel(filtro);
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    m_filtrar->setAutoDefault(false);
    fl->addWidget(new QLabel(QStringLiteral("Período de"), filtro));
    fl->addWidget(m_inicio);
    fl->addWidget(new QLabel(QStringLiteral("até"), filtro));
    fl->addWidget(m_fim);
    fl->addWidget(m_filtrar);
    fl->addWidget(new QLabel(QStringLiteral("Selecione Conta:"), filtro));
    fl->addWidget(m_conta);
    auto* loc = new QVBoxLayout;
    loc->addWidget(m_legenda);
    loc->addWidget(m_loc);
    fl->addLayout(loc, 1);

    // The eight columns follow the order of CaixaLivroLogica::Coluna. The header click passes its
    // section number straight to the logic as a column, so the two must stay aligned.
    m_grade = tabelaLista(8, this);
    m_grade->horizontalHeader()->setSectionsClickable(true);

    auto* totais = new QHBoxLayout;
    // Adds a bold label to the totals row and returns it, so the amounts can be kept for later
    // updates while fixed captions are simply dropped; the window owns them as parent.
    auto rotulo = [&](const char* t) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        totais->addWidget(l);
        return l;
    };
    m_anteriorRotulo = rotulo("SALDO ANTERIOR | ");
    m_anterior = rotulo("");
    totais->addSpacing(20);
    rotulo("ENTRADA |");
    m_entrada = rotulo("");
    totais->addSpacing(20);
    rotulo("SAÍDA |");
    m_saida = rotulo("");
    totais->addSpacing(20);
    rotulo("SALDO |");
    m_saldo = rotulo("");
    totais->addStretch();

    auto* v = new QVBoxLayout(this);
    v->addLayout(botoes);
    v->addWidget(filtro);
    v->addWidget(m_grade, 1);
    v->addLayout(totais);

    // Keys typed in quick succession run one search, after a short pause.
    m_espera = esperaDaPesquisa(m_loc, this, [this] { pesquisar(); });
    // Qt emits activated for a user's choice only, so filling the combo further down does not
    // start a search.
    connect(m_conta, &QComboBox::activated, this, &TfrmCaixa::pesquisar);
    connect(m_filtrar, &QPushButton::clicked, this, &TfrmCaixa::pesquisar);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmCaixa::titulo);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        // The button stands for the right to change entries: when it is hidden, a double click
        // does nothing.
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    // Keeps the logic's current row equal to the grid's, since the logic's change and delete
    // actions have no other way to know the selected entry.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.atual = linha; });
    connect(m_novo, &QPushButton::clicked, this, [this] {
        // A disabled button also ignores click(), so F2 cannot open a second form while this one
        // is running.
        m_novo->setEnabled(false);
        m_logica.btnNovoClick();
        m_novo->setEnabled(true);
        mostrar();
    });
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        m_alterar->setEnabled(false);
        m_logica.btnAlterarClick();
        m_alterar->setEnabled(true);
        mostrar();
    });
    connect(m_excluir, &QPushButton::clicked, this, [this] {
        m_logica.btnExcluirClick();
        mostrar();
    });
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        // The refresh reads the search text itself, so a search still waiting on the timer would
        // only repeat the work.
        m_espera->stop();
        lerFiltro();
        m_logica.btnAtualizarClick();
        mostrar();
    });
    connect(m_imprimir, &QPushButton::clicked, this, &TfrmCaixa::imprimir);
    m_loc->installEventFilter(this);

    // The form is modal and lives on the stack, so control returns to the logic once it closes.
    // Its accept or cancel result is not passed on.
    m_logica.abrirLancamento = [this](int codigo) {
        TfrmCadCaixa f(m_dados, m_dialogos, codigo, this);
        f.exec();
    };
    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    // Has to come before the lines below, which read the rights and the preset period that it
    // fills in.
    m_logica.FormCreate();
    m_novo->setVisible(m_logica.direitos().incluir);
    m_alterar->setVisible(m_logica.direitos().editar);
    m_excluir->setVisible(m_logica.direitos().excluir);
    // Adding to an empty combo selects its first item, so the window starts on code 0, all
    // accounts.
    for (const auto& c : m_logica.contas())
        m_conta->addItem(c.descricao, c.codigo);
    m_inicio->setText(m_logica.maskInicio);
    m_fim->setText(m_logica.maskFim);
}

void TfrmCaixa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Fractions of the grid's width, never narrower than a code, a date or an amount needs; the
    // text columns share what is left so that nothing runs past the right edge.
    const int w = qMax(m_grade->viewport()->width(), 700);
    // Share of the width per column. The three text columns, marked by a minimum of 0, add up to
    // 0.59, the divisor used below to split the remainder among them.
    const double larguras[] = {0.05, 0.06, 0.07, 0.26, 0.18, 0.15, 0.07, 0.07};
    const int minimas[] = {75, 90, 90, 0, 0, 0, 85, 85};
    int fixas = 0;
    for (int i : {0, 1, 2, 6, 7})
        fixas += qMax(minimas[i], int(w * larguras[i]));
    // With w = 1000 the fixed columns take 75 + 90 + 90 + 85 + 85 = 425, leaving 571 after 4 spare
    // pixels; the text columns then get 251, 174 and 145.
    const int resto = qMax(300, w - fixas - 4);
    for (int i = 0; i < 8; ++i)
        m_grade->setColumnWidth(i, minimas[i] > 0 ? qMax(minimas[i], int(w * larguras[i])) : int(resto * larguras[i] / 0.59));
    if (m_mostrado) {
        // Back to this tab: entries written meanwhile by other screens show up, on the same row.
        lerFiltro();
        if (m_logica.btnAtualizarClick())
            mostrar();
        return;
    }
    m_mostrado = true;
    m_anteriorRotulo->setVisible(!m_logica.ocultarSaldoAnterior());
    m_anterior->setVisible(!m_logica.ocultarSaldoAnterior());
    // The first list takes the same path as a header click, which also reads the filter and fills
    // the grid.
    titulo(CaixaLivroLogica::Codigo);
    m_loc->setFocus();
}

void TfrmCaixa::lerFiltro()
{
    m_logica.maskInicio = m_inicio->text();
    m_logica.maskFim = m_fim->text();
    m_logica.conta = m_conta->currentData().toInt();
    m_logica.edtLoc = m_loc->text();
}

void TfrmCaixa::titulo(int coluna)
{
    // Drops a search still waiting on the timer, since the title click runs its own.
    m_espera->stop();
    lerFiltro();
    m_logica.DBGrid1TitleClick(coluna);
    // Signals are blocked so that emptying the box is not taken for typing, which would start
    // another search.
    m_loc->blockSignals(true);
    m_loc->clear();
    m_loc->blockSignals(false);
    mostrar();
    if (coluna == CaixaLivroLogica::Emissao)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

void TfrmCaixa::pesquisar()
{
    m_espera->stop();
    lerFiltro();
    // After a refused search the grid is left alone and still matches the logic's previous list.
    if (m_logica.localiza())
        mostrar();
}

void TfrmCaixa::mostrar()
{
    const QStringList t = m_logica.titulos();
    // Creates the header items where they do not exist yet, so the labels must be set before the
    // loop changes their fonts.
    m_grade->setHorizontalHeaderLabels(t);
    for (int i = 0; i < t.size(); ++i) {
        QFont f = m_grade->horizontalHeader()->font();
        f.setBold(i == m_logica.idx());
        if (auto* it = m_grade->horizontalHeaderItem(i))
            it->setFont(f);
    }
    m_legenda->setText(m_logica.legendaPesquisa());
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const LinhaCaixa& l = linhas[r];
        // The cell order must match Coluna. An invalid date gives an empty text.
        const QStringList c {QString::number(l.codigo), l.emissao.toString(QStringLiteral("dd/MM/yyyy")), l.doc, l.historico,
                             l.plano, l.conta, l.entrada.toStringBR(2), l.saida.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k) {
            auto* it = new QTableWidgetItem(c[k]);
            if (k == 0 || k >= 6)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            m_grade->setItem(r, k, it);
        }
    }
    const int atual = m_logica.atual;
    if (atual >= 0)
        m_grade->setCurrentCell(atual, 0);
    m_logica.atual = atual;
    // The totals come from the logic and are not added up from the rows. An earlier balance of
    // 100, entries of 50 and exits of 30 give a balance of 120.
    m_anterior->setText(m_logica.saldoAnterior().toStringBR(2));
    m_entrada->setText(m_logica.entradas().toStringBR(2));
    m_saida->setText(m_logica.saidas().toStringBR(2));
    m_saldo->setText(m_logica.saldo().toStringBR(2));
}

// Neither lerFiltro nor a search runs here, so filter changes that have not been searched yet do
// not reach the report.
void TfrmCaixa::imprimir()
{
    m_imprimir->setEnabled(false);
    // A std::exception becomes an error message, so control still reaches the line that enables
    // the button again.
    try {
        relatorio::visualizarRelatorio(this, QStringLiteral("RelCaixa.fr3"), m_logica.dadosRelatorio(),
                                       [this](const QString& nome) { return m_logica.variavel(nome); });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    m_imprimir->setEnabled(true);
}

// Lets the user move through the list while the cursor stays in the search box. Returning true
// consumes the key, so the box does not also act on it.
bool TfrmCaixa::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_loc && e->type() == QEvent::KeyPress && moverNaTabela(static_cast<QKeyEvent*>(e), m_grade))
        return true;
    return QWidget::eventFilter(o, e);
}

// Qt brings a key here when the focused child has left it unhandled. The shortcuts click the
// buttons, so they run the same code as the mouse; where a right hides a button, the key is
// consumed without effect.
void TfrmCaixa::keyPressEvent(QKeyEvent* e)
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
    case Qt::Key_F6:
        if (m_loc->hasFocus())
            m_inicio->setFocus();
        else
            m_loc->setFocus();
        return;
    case Qt::Key_F12:
        m_conta->setFocus();
        m_conta->showPopup();
        return;
    case Qt::Key_Delete:
        // Ctrl+Del is excluded and does nothing here.
        if (!(e->modifiers() & Qt::ControlModifier) && m_excluir->isVisible())
            m_excluir->click();
        return;
    case Qt::Key_Return:
    // Enter moves the focus on, as Tab does.
    case Qt::Key_Enter: focusNextChild(); return;
    default: QWidget::keyPressEvent(e);
    }
}

} // namespace quorel::pos
