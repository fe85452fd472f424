/*
 * Runs the list windows that open a modal editor: a shared base with search line, grid and
 * buttons, and the people list built on it. The base names no logic class; it works through the
 * hooks in m_ganchos, which the derived constructor fills and hands to montar() before the rest of
 * the base can be used. Typing and title clicks go out through a hook, and the logic's aoAbrir
 * comes back to atualizarTela(). F2, F3 and a double click meet in abrirEditor(), which prepares
 * the shared row, shows the editor and then refreshes the list.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas.h"
#include "people/telas_comum.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pessoas {

// --- list with an editor -------------------------------------------------------------------------

TfrmListaComEditor::TfrmListaComEditor(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
}

TfrmListaComEditor::~TfrmListaComEditor() = default;

void TfrmListaComEditor::montar(QVBoxLayout* raiz, GanchosLista ganchos, bool enterNaGrade)
{
    // Stored before anything else: the columns below are read through m_ganchos.pesquisa(), and
    // the slots look the hooks up in the member each time they run.
    m_ganchos = std::move(ganchos);
    m_enterNaGrade = enterNaGrade;
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    raiz->addWidget(m_lista->box());
    m_grade = new QTableView;
    prepararGrade(m_grade);
    m_modelo = new ModeloDataset(m_ganchos.dataset, colunasGrade(m_ganchos.pesquisa()), this);
    m_grade->setModel(m_modelo);
    raiz->addWidget(m_grade, 1);
    auto* botoes = new QHBoxLayout;
    m_novo = new QPushButton(QStringLiteral("F2 | Novo"));
    m_alterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    m_imprimir = new QPushButton(QStringLiteral("F4 | Imprimir"));
    m_atualizar = new QPushButton(QStringLiteral("F5 | Atualizar"));
    // With no focus policy, a click on a button leaves the keyboard in the search line or the
    // grid.
    for (auto* b : {m_novo, m_alterar, m_imprimir, m_atualizar}) {
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);

    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { executar(m_dialogos, [this, &t] { m_ganchos.texto(t); }); });
    m_lista->aoOrdenar([this](int c) { executar(m_dialogos, [this, c] { m_ganchos.titulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_ganchos.pesquisa().aceitaCaractere(c); };
    connect(m_grade, &QTableView::doubleClicked, this, [this] { abrirEditor(false); });
    connect(m_novo, &QPushButton::clicked, this, [this] { abrirEditor(true); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { abrirEditor(false); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { executar(m_dialogos, m_ganchos.imprimir); });
    // Called without executar, because the hook set by the derived window does its own wrapping.
    connect(m_atualizar, &QPushButton::clicked, this, [this] { m_ganchos.atualizar(); });
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
}

void TfrmListaComEditor::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_dados.GetComponentes(this);
    if (m_mostrado)
        return;
    // Set before aoMostrar runs, so a show event that arrives meanwhile does not start the first
    // load again.
    m_mostrado = true;
    executar(m_dialogos, m_ganchos.aoMostrar);
    larguras(m_grade, m_ganchos.pesquisa());
    m_pesquisa->setFocus();
}

void TfrmListaComEditor::atualizarTela()
{
    const PesquisaLista& p = m_ganchos.pesquisa();
    m_lista->mostrar(p.titulos(), p.coluna(), m_ganchos.legenda());
}

// The button doubles as the permission and the lock: hidden means no right to the action, disabled
// means its editor is already open. Keys and double clicks pass this test too.
void TfrmListaComEditor::abrirEditor(bool novo)
{
    QPushButton* botao = novo ? m_novo : m_alterar;
    if (!botao->isVisible() || !botao->isEnabled())
        return;
    bool pronto = false;
    executar(m_dialogos, [&] {
        // The editor works on the dataset's current row, so the dataset follows the grid first.
        // With nothing selected the row is -1 and the dataset stays where it is.
        if (!novo && m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        pronto = m_ganchos.preparar(novo);
    });
    if (!pronto)
        return;
    botao->setEnabled(false);
    m_ganchos.editar();
    botao->setEnabled(true);
    executar(m_dialogos, m_ganchos.editorFechado);
    atualizarTela();
    // The record saved may hold a value wider than any shown when the list opened (the first
    // CNPJ of a new database): the columns grow to it instead of cutting it.
    larguras(m_grade, m_ganchos.pesquisa());
    m_pesquisa->setFocus();
}

// F4 and F5 go through click(), which does nothing on a disabled button, so F5 pressed during a
// refresh is ignored.
void TfrmListaComEditor::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: abrirEditor(true); return;
    case Qt::Key_F3: abrirEditor(false); return;
    case Qt::Key_F4: m_imprimir->click(); return;
    case Qt::Key_F5: m_atualizar->click(); return;
    case Qt::Key_F6: m_pesquisa->setFocus(); return;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

bool TfrmListaComEditor::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Caught before the focused widget sees them, since a table view may take F2 as its own edit
    // key. The range test relies on Qt numbering the function keys in sequence.
    if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa) {
        if (m_enterNaGrade && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            m_grade->setFocus();
            return true;
        }
        if (m_lista->tecla(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

// --- people --------------------------------------------------------------------------------------

TfrmPessoas::TfrmPessoas(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TfrmListaComEditor(dados, dialogos, pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmPessoas"));
    setWindowTitle(QStringLiteral("Pessoas"));
    auto* raiz = new QVBoxLayout(this);
    m_papeis = new QTabBar;
    // A tab's position is the number given to setPapel(), so the tabs must keep the order of
    // papeis().
    for (const QString& p : PessoasLogica::papeis())
        m_papeis->addTab(p);
    m_situacoes = new QTabBar;
    for (const QString& s : PessoasLogica::situacoes())
        m_situacoes->addTab(s);
    auto* abas = new QHBoxLayout;
    abas->addWidget(m_papeis);
    abas->addStretch();
    abas->addWidget(m_situacoes);
    raiz->addLayout(abas);
    GanchosLista g;
    // mostrarEditor is captured by reference, so a function assigned after construction is still
    // the one used. The dataset and atualizar hooks are not set by this call and follow below.
    ligarLogica(g, m_logica, m_dados, m_dialogos, this, mostrarEditor);
    g.dataset = [this]() -> Dataset& { return m_logica.pessoas(); };
    g.atualizar = [this] {
        m_atualizar->setEnabled(false);
        executar(m_dialogos, [this] { m_logica.atualizar(); });
        m_atualizar->setEnabled(true);
    };
    montar(raiz, std::move(g), true);
    m_pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));

    // Assigned after montar(), because atualizarTela() needs the grid and the hooks in place.
    m_logica.aoAbrir = [this] { atualizarTela(); };
    executar(m_dialogos, [this] { m_logica.carregarDireitos(); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.direitosEditar());

    // Changes of role before the first show are ignored; the first load belongs to aoMostrar.
    connect(m_papeis, &QTabBar::currentChanged, this, [this](int i) {
        if (m_mostrado)
            executar(m_dialogos, [this, i] { m_logica.setPapel(i); });
    });
    // tabBarClicked also fires for the tab already selected, so clicking it applies the situation
    // again. A click outside the tabs gives -1.
    connect(m_situacoes, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0)
            executar(m_dialogos, [this, i] { m_logica.setSituacao(i); });
    });
}

TfrmPessoas::~TfrmPessoas() = default;

} // namespace quorel::pessoas
