#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "pos/printing/impressao.h"
#include "sales/telas.h"
#include "stock/telas_comum.h"

#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::vendas {

namespace {
// The share of the screen's width of each column.
constexpr double kLarguras[] = { 0.06, 0.09, 0.30, 0.21, 0.16, 0.05, 0.09 };
} // namespace

TfrmOrcamento::TfrmOrcamento(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("Orçamento"));
    auto* raiz = new QVBoxLayout(this);

    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"));
    auto* fl = new QHBoxLayout(filtro);
    fl->addWidget(new QLabel(QStringLiteral("Período de")));
    m_inicio = new QDateEdit(m_logica.inicio);
    m_fim = new QDateEdit(m_logica.fim);
    for (auto* d : { m_inicio, m_fim }) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    fl->addWidget(m_inicio);
    fl->addWidget(new QLabel(QStringLiteral("até")));
    fl->addWidget(m_fim);
    auto* filtrar = botaoComando(QStringLiteral("Filtrar Período"), 28);
    fl->addWidget(filtrar);
    fl->addSpacing(20);
    m_legenda = new QLabel;
    fl->addWidget(m_legenda);
    m_pesquisa = new QLineEdit;
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    fl->addWidget(m_pesquisa, 1);
    raiz->addWidget(filtro);

    m_abas = new QTabBar;
    for (const char* a : { "Todos", "Aberto", "Fechado", "Cancelado", "Importado" })
        m_abas->addTab(QString::fromUtf8(a));
    m_abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_abas);

    m_grade = new QTableWidget(0, 7);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setAlternatingRowColors(true);
    m_grade->verticalHeader()->hide();
    m_grade->verticalHeader()->setDefaultSectionSize(22);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    raiz->addWidget(m_grade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    auto* rotTotal = new QLabel(QStringLiteral("TOTAL  |"));
    m_total = new QLabel;
    for (auto* l : { rotTotal, m_total }) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
    }
    rodape->addWidget(rotTotal);
    rodape->addWidget(m_total);
    raiz->addLayout(rodape);

    auto* bl = new QHBoxLayout;
    m_novo = botaoComando(QStringLiteral("F2 | Novo"), 34);
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 34);
    m_cancelar = botaoComando(QStringLiteral("F4 - Cancelar"), 34);
    auto* atualizar = botaoComando(QStringLiteral("F5 | Atualizar"), 34);
    auto* imprimir = botaoComando(QStringLiteral("F6 | Imprimir"), 34);
    auto* visualizar = botaoComando(QStringLiteral("F7 | Visualizar"), 34);
    auto* email = botaoComando(QStringLiteral("F9 | Email"), 34);
    auto* whats = botaoComando(QStringLiteral("F10 Enviar"), 34);
    for (auto* b : { m_novo, m_alterar, m_cancelar, atualizar, imprimir, visualizar, email, whats })
        bl->addWidget(b);
    bl->addStretch();
    raiz->addLayout(bl);

    // The print panel, over the list while shown.
    auto* painel = new QFrame(this);
    m_painel = painel;
    painel->setFrameShape(QFrame::Box);
    painel->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(painel);
    auto* titulo = new QLabel(QStringLiteral("Impressão | Orçamento"));
    titulo->setAlignment(Qt::AlignCenter);
    QFont ft = titulo->font();
    ft.setBold(true);
    titulo->setFont(ft);
    pl->addWidget(titulo);
    auto* ppl = new QHBoxLayout;
    auto* pVisualizar = botaoComando(QStringLiteral("Visualizar"), 40);
    auto* pBobina = botaoComando(QStringLiteral("Bobina"), 40);
    auto* pSair = botaoComando(QStringLiteral("Sair"), 40);
    for (auto* b : { pVisualizar, pBobina, pSair })
        ppl->addWidget(b);
    pl->addLayout(ppl);
    painel->resize(360, 110);
    painel->hide();

    m_logica.abrirEditor = [this](OrcamentosLogica::ModoEditor m, int c) { abrirEditor(m, c); };
    m_logica.mostrarRelatorio = [this](const estoque::PedidoRelatorio& r) { estoque::mostrarRelatorio(this, r); };
    m_logica.abrirEmail = [this](const std::function<void(EmailLogica&)>& preparar) {
        abrirDialogoEmail(m_dados, m_dialogos, this, preparar);
    };
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_pesquisa->cursorPosition();
        m_pesquisa->setText(t.toUpper());
        m_pesquisa->setCursorPosition(cursor);
        localizar();
    });
    connect(m_abas, &QTabBar::currentChanged, this, [this] { localizar(); });
    connect(filtrar, &QPushButton::clicked, this, [this] { localizar(); });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        m_pesquisa->clear();
        pessoas::executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); });
        mostrar();
        if (c == 1)
            m_inicio->setFocus();
        else
            m_pesquisa->setFocus();
    });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int l) { m_logica.atual = l; });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    auto ligar = [this](QPushButton* b, std::function<bool()> f) {
        connect(b, &QPushButton::clicked, this, [this, b, f] {
            b->setEnabled(false);
            acao(f);
            b->setEnabled(true);
        });
    };
    ligar(m_novo, [this] { return m_logica.novo(); });
    ligar(m_alterar, [this] { return m_logica.alterar(); });
    ligar(m_cancelar, [this] { return m_logica.cancelar(); });
    ligar(atualizar, [this] {
        m_logica.atualizar();
        return true;
    });
    ligar(visualizar, [this] { return m_logica.visualizar(); });
    ligar(email, [this] { return m_logica.enviarEmail(); });
    ligar(whats, [this] { return m_logica.enviarWhatsApp(); });
    connect(imprimir, &QPushButton::clicked, this, [this] {
        m_painel->move((width() - m_painel->width()) / 2, static_cast<int>((height() - m_painel->height()) / 2 * 0.7));
        m_painel->show();
        m_painel->raise();
    });
    ligar(pVisualizar, [this] {
        const bool r = m_logica.visualizarRelatorio();
        m_painel->hide();
        return r;
    });
    ligar(pBobina, [this] { return m_logica.imprimirBobina(pos::TDMImpressao::global(m_dados)); });
    connect(pSair, &QPushButton::clicked, this, [this] { m_painel->hide(); });
    for (QWidget* w : std::initializer_list<QWidget*> { m_pesquisa, m_grade, m_inicio, m_fim })
        w->installEventFilter(this);
}

TfrmOrcamento::~TfrmOrcamento() = default;

bool TfrmOrcamento::acao(const std::function<bool()>& f)
{
    bool r = false;
    pessoas::executar(m_dialogos, [&] { r = f(); });
    mostrar();
    return r;
}

void TfrmOrcamento::abrirEditor(OrcamentosLogica::ModoEditor modo, int codigo)
{
    TfrmCadOrcamento editor(m_dados, m_dialogos, this);
    OrcamentoEditorLogica& e = editor.logica();
    if (modo == OrcamentosLogica::ModoEditor::Novo)
        e.novo();
    else if (!e.abrir(codigo, modo == OrcamentosLogica::ModoEditor::Alterar))
        return;
    e.setModo(modo == OrcamentosLogica::ModoEditor::Visualizar ? OrcamentoEditorLogica::Modo::Visualizacao
                                                                : OrcamentoEditorLogica::Modo::Edicao);
    editor.carregar();
    if (aoAbrirEditor)
        aoAbrirEditor(editor);
    else
        editor.exec();
}

void TfrmOrcamento::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    pessoas::executar(m_dialogos, [this] {
        m_logica.carregarDireitos();
        m_logica.cliqueTitulo(0);
    });
    m_novo->setVisible(m_logica.podeIncluir);
    m_alterar->setVisible(m_logica.podeEditar);
    m_cancelar->setVisible(m_logica.podeEditar);
    const int largura = std::max(width(), 800) - 30;
    for (int i = 0; i < 7; ++i)
        m_grade->setColumnWidth(i, static_cast<int>(largura * kLarguras[i]));
    mostrar();
    m_pesquisa->setFocus();
}

void TfrmOrcamento::localizar()
{
    m_logica.inicio = m_inicio->date();
    m_logica.fim = m_fim->date();
    m_logica.aba = static_cast<AbaOrcamento>(m_abas->currentIndex());
    m_logica.setTexto(m_pesquisa->text());
    pessoas::executar(m_dialogos, [this] { m_logica.localiza(); });
    mostrar();
}

void TfrmOrcamento::mostrar()
{
    const QStringList t = m_logica.titulos();
    m_grade->setHorizontalHeaderLabels(t);
    for (int i = 0; i < t.size(); ++i) {
        QFont f = m_grade->horizontalHeader()->font();
        f.setBold(i == m_logica.coluna());
        if (QTableWidgetItem* h = m_grade->horizontalHeaderItem(i))
            h->setFont(f);
    }
    m_legenda->setText(m_logica.legenda());
    const auto& ls = m_logica.linhas();
    const int atual = m_logica.atual;
    m_grade->blockSignals(true);
    m_grade->setRowCount(ls.size());
    for (int i = 0; i < ls.size(); ++i) {
        const LinhaListaOrcamento& l = ls[i];
        const QStringList v { QString::number(l.codigo), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.cliente, l.vendedor, l.cidade,
                              l.uf, l.total.toStringBR(2) };
        for (int c = 0; c < v.size(); ++c) {
            auto* it = new QTableWidgetItem(v[c]);
            if (c == 0 || c == 6)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(i, c, it);
        }
    }
    if (atual >= 0 && atual < ls.size())
        m_grade->setCurrentCell(atual, 0);
    m_grade->blockSignals(false);
    m_logica.atual = atual;
    m_total->setText(m_logica.totalListado().toStringBR(2));
}

void TfrmOrcamento::keyPressEvent(QKeyEvent* e)
{
    auto clicar = [this](const QString& texto) {
        for (auto* b : findChildren<QPushButton*>())
            if (b->text() == texto && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
    };
    switch (e->key()) {
    case Qt::Key_F2: clicar(QStringLiteral("F2 | Novo")); return;
    case Qt::Key_F3: clicar(QStringLiteral("F3 | Alterar")); return;
    case Qt::Key_F4: clicar(QStringLiteral("F4 - Cancelar")); return;
    case Qt::Key_F5: clicar(QStringLiteral("F5 | Atualizar")); return;
    case Qt::Key_F6: clicar(QStringLiteral("F6 | Imprimir")); return;
    case Qt::Key_F7: clicar(QStringLiteral("F7 | Visualizar")); return;
    case Qt::Key_F9: clicar(QStringLiteral("F9 | Email")); return;
    case Qt::Key_F10: clicar(QStringLiteral("F10 Enviar")); return;
    case Qt::Key_F12: m_inicio->setFocus(); return;
    case Qt::Key_Escape:
        if (m_painel->isVisible()) {
            m_painel->hide();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

bool TfrmOrcamento::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int t = k->key();
    if ((t >= Qt::Key_F2 && t <= Qt::Key_F12) || (t == Qt::Key_Escape && m_painel->isVisible())) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa && moverNaTabela(k, m_grade)) {
        m_logica.atual = m_grade->currentRow();
        return true;
    }
    if ((t == Qt::Key_Return || t == Qt::Key_Enter) && (o == m_inicio || o == m_fim)) {
        if (o == m_fim)
            localizar();
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::vendas
