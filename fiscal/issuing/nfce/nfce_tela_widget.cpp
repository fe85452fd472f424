/*
 * Builds the NFC-e window in code and keeps it in step with the NFCeLogica object it owns. Input
 * goes one way: clicks, typing and keys call the logic's setters or executar(). Data comes back
 * the other way: the aoMudar callback runs mostrar(), which repaints the list, totals, key and
 * notice from the logic's getters and then calls mostrarItens() for the lines of the current
 * document. The current row is known both to the table and to the logic, so handlers compare the
 * two before acting. The callbacks must be set before FormCreate(), and FormShow() runs once, on
 * the first show.
 */
#include "fiscal/issuing/nfce/nfce_tela_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/tabhost.h"
#include "fiscal/issuing/grade_fiscal.h"
#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

using grade::celula;
using grade::negrito;
using grade::quantidade;

// The order here is the order of the buttons from left to right, and also the order in which
// tecla() looks for a matching key. An action left out of this list gets neither button nor key.
constexpr NFCeLogica::Acao kAcoes[] = {
    NFCeLogica::Acao::Cancelar,
    NFCeLogica::Acao::Inutilizar,
    NFCeLogica::Acao::Recuperar,
    NFCeLogica::Acao::Transmitir,
    NFCeLogica::Acao::Imprimir,
    NFCeLogica::Acao::Relatorio,
    NFCeLogica::Acao::Email,
    NFCeLogica::Acao::Agrupar,
    NFCeLogica::Acao::FecharMes,
    NFCeLogica::Acao::Whats,
};

} // namespace

// The steps depend on each other: widgets first, then the logic's callbacks and the signal
// connections, then FormCreate(), and last the event filters, which need all the children to
// exist. dados and dialogos are kept by reference and must outlive the form.
TfrmNFCe::TfrmNFCe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent)
    : QWidget(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, nfe)
{
    setObjectName(QStringLiteral("frmNFCe"));
    setWindowTitle(QStringLiteral("NFC-e"));

    // Filter.
    auto* filtro = new QGroupBox(QStringLiteral("F12  | Filtrar "), this);
    auto* fl = new QHBoxLayout(filtro);
    auto campoData = [&] {
        auto* d = new QDateEdit(filtro);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(110);
        return d;
    };
    m_inicio = campoData();
    m_fim = campoData();
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    m_filtrar->setAutoDefault(false);
    m_legenda = new QLabel(QStringLiteral("Localizar"), filtro);
    m_loc = new QLineEdit(filtro);
    m_loc->setMaxLength(NFCeLogica::kTamanhoPesquisa);
    m_loc->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_loc->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    auto* periodo = new QVBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período de                        até"), filtro));
    auto* datas = new QHBoxLayout;
    datas->addWidget(m_inicio);
    datas->addWidget(m_fim);
    datas->addWidget(m_filtrar);
    periodo->addLayout(datas);
    fl->addLayout(periodo);
    fl->addSpacing(12);
    auto* loc = new QVBoxLayout;
    loc->addWidget(m_legenda);
    loc->addWidget(m_loc);
    fl->addLayout(loc, 1);

    // Status tabs.
    m_situacoes = new QTabBar(this);
    // Tabs are added before currentChanged is connected, because the first one added becomes
    // current and would otherwise call setAba() during construction. The tab's index is what
    // setAba() receives, so tabs must stay in the order of abas().
    for (const QString& a : NFCeLogica::abas())
        m_situacoes->addTab(a);
    // Without focus on the tabs, a click on a status leaves the cursor in the search box or the
    // list.
    m_situacoes->setFocusPolicy(Qt::NoFocus);
    m_situacoes->setExpanding(false);
    m_situacoes->setToolTip(QStringLiteral("Ctrl+Tab / Ctrl+Shift+Tab: outra aba; Ctrl+P: Contingência (pendentes de envio)"));

    // The two pages, their tabs on the right.
    m_paginas = new QTabWidget(this);
    m_paginas->setTabPosition(QTabWidget::East);
    m_paginas->setFocusPolicy(Qt::NoFocus);
    m_grade = grade::nova(m_paginas, QStringList(), 7.5);
    // The count comes from the logic, but mostrar() and ajustarColunas() are written for eleven
    // columns in a fixed order. A column added or moved in the logic has to be changed in both of
    // them too.
    m_grade->setColumnCount(int(m_logica.colunas().size()));
    m_grade->horizontalHeader()->setSectionsClickable(true);
    // The names (cash account, user, salesperson) share what the figures and the key leave.
    m_grade->horizontalHeader()->setStretchLastSection(false);
    // These three are the columns that ajustarColunas() leaves out when it sets widths.
    for (const int i : { 6, 7, 8 })
        m_grade->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
    m_paginas->addTab(m_grade, QStringLiteral("Vendas"));

    auto* itens = new QWidget(m_paginas);
    m_itens = grade::nova(itens, grade::titulosItens(), 7.5);
    m_recuperar = new QPushButton(QStringLiteral("Recuperar NFCe"), itens);
    m_recuperar->setAutoDefault(false);
    m_totalDoc = negrito(QString(), itens);
    m_totalItens = negrito(QString(), itens);
    auto* ri = new QHBoxLayout;
    ri->addWidget(m_recuperar);
    ri->addStretch();
    ri->addWidget(m_totalDoc);
    ri->addSpacing(24);
    ri->addWidget(m_totalItens);
    auto* vi = new QVBoxLayout(itens);
    vi->setContentsMargins(0, 0, 0, 0);
    vi->addWidget(m_itens, 1);
    vi->addLayout(ri);
    m_paginas->addTab(itens, QStringLiteral("Itens"));

    // Key and total of the list.
    auto* barra = new QHBoxLayout;
    barra->addWidget(negrito(QStringLiteral("CHAVE NFC-e:"), this));
    m_chave = new QLineEdit(this);
    m_chave->setReadOnly(true);
    m_chave->setFocusPolicy(Qt::ClickFocus);
    // Wide enough for a key of 44 digits plus 16 pixels for the frame and margins, so the whole
    // key can be read without scrolling.
    m_chave->setMinimumWidth(QFontMetrics(m_chave->font()).horizontalAdvance(QString(44, u'0')) + 16);
    barra->addWidget(m_chave);
    barra->addStretch();
    m_total = negrito(QString(), this);
    barra->addWidget(m_total);

    // Buttons.
    auto* botoes = new QHBoxLayout;
    // Each button captures its action by value, since the loop variable is gone by the time of the
    // click. m_botoes keeps the pairs so that botao() can find a button from its action, which is
    // how the keys reach the same state as the mouse.
    for (const NFCeLogica::Acao a : kAcoes) {
        auto* b = new QPushButton(NFCeLogica::legendaBotao(a), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(84, 44);
        botoes->addWidget(b);
        m_botoes << qMakePair(a, b);
        connect(b, &QPushButton::clicked, this, [this, a] { executar(a); });
    }
    botoes->addStretch();

    // NFC-e replaced in contingency still open: what is left to cancel each, or that the
    // accountant is needed, above the list until they are resolved.
    m_aviso = new QLabel(this);
    m_aviso->setObjectName(QStringLiteral("lblAvisoSubstituidas"));
    m_aviso->setWordWrap(true);
    m_aviso->setStyleSheet(QStringLiteral("QLabel { background: #fdebd0; color: #922b21; font-weight: bold; padding: 4px 8px; "
                                          "border: 1px solid #c0392b; }"));
    // Hidden until mostrar() finds a text for it, so an empty notice takes no room in the layout.
    m_aviso->setVisible(false);

    auto* v = new QVBoxLayout(this);
    v->addWidget(filtro);
    v->addWidget(m_aviso);
    v->addWidget(m_situacoes);
    v->addWidget(m_paginas, 1);
    v->addLayout(barra);
    v->addLayout(botoes);

    // Searches run from the event loop: typing fast asks for several, the last one runs.
    m_logica.agendar = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
    // Any change reported by the logic repaints the whole screen; there is no partial update of
    // the list.
    m_logica.aoMudar = [this] { mostrar(); };
    m_logica.mostrarRelatorio = [](QWidget* pai, const relatorio::Dados& d, const relatorio::Variaveis& var) {
        relatorio::visualizarRelatorio(pai, QStringLiteral("ListadeNFCe.fr3"), d, var);
    };

    connect(m_filtrar, &QPushButton::clicked, this, [this] {
        m_logica.filtrarPeriodo(m_inicio->date(), m_fim->date());
        m_loc->setFocus();
    });
    // textEdited fires for the user's typing and not for setText(), so putting the upper-case text
    // back does not call this handler again. setText() moves the cursor to the end, hence the
    // saved position: without it, a letter typed in the middle of a word would throw the cursor to
    // its end.
    connect(m_loc, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = m_loc->cursorPosition();
        m_loc->setText(t.toUpper());
        m_loc->setCursorPosition(p);
        m_logica.setPesquisa(m_loc->text());
    });
    connect(m_situacoes, &QTabBar::currentChanged, this, [this](int aba) { m_logica.setAba(aba); });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmNFCe::titulo);
    // The signal also fires when only the column changes, and with row -1 when the table loses its
    // current cell. Comparing with linhaAtual() lets through real changes of document only, so
    // moving sideways does not load the lines again.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (linha >= 0 && linha != m_logica.linhaAtual()) {
            m_logica.setAtual(linha);
            m_chave->setText(m_logica.textoChave());
            mostrarItens();
        }
    });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { m_paginas->setCurrentIndex(1); });
    // The lines' columns are sized when their page shows (a hidden page has no width yet).
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { ajustarColunas(); });
    // The lines are painted again after the product is closed, so the page shows what the logic
    // holds by then.
    connect(m_itens, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        m_logica.abrirProduto(linha, this);
        mostrarItens();
    });
    // The button stays disabled for the length of the call, so a second click that arrives
    // meanwhile cannot start another recovery.
    connect(m_recuperar, &QPushButton::clicked, this, [this] {
        m_recuperar->setEnabled(false);
        m_logica.recuperarNFCe();
        m_recuperar->setEnabled(true);
        mostrarItens();
    });

    // The buttons' visibility and the two dates are read from the logic only after FormCreate()
    // has run. Setting the dates here starts no search, because the date fields have no change
    // handler; the period is applied by the filter button.
    m_logica.FormCreate();
    for (const auto& [a, b] : std::as_const(m_botoes))
        b->setVisible(m_logica.visivel(a));
    m_inicio->setDate(m_logica.inicio());
    m_fim->setDate(m_logica.fim());

    // The form sees its keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The callbacks capture this form. They are cleared before the members and child widgets are
// destroyed, so nothing the logic does while going away can paint on a form that is half gone.
TfrmNFCe::~TfrmNFCe()
{
    m_logica.agendar = nullptr;
    m_logica.aoMudar = nullptr;
}

// Returns null for an action that has no button; executar() relies on this and does nothing then.
QPushButton* TfrmNFCe::botao(NFCeLogica::Acao a) const
{
    for (const auto& [acao, b] : m_botoes)
        if (acao == a)
            return b;
    return nullptr;
}

// Widths are set on each show, but FormShow() runs on the first one only, so coming back to this
// tab keeps the search and the current document. The flag is set before the call, so a show event
// raised during FormShow() does not run it twice.
void TfrmNFCe::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ajustarColunas();
    if (m_mostrado)
        return;
    m_mostrado = true;
    m_logica.FormShow();
    m_loc->setFocus();
}

void TfrmNFCe::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajustarColunas();
}

// Runs on show, on resize, on a change of page and from mostrar(), because titles change with the
// search column and the viewport changes with the window.
void TfrmNFCe::ajustarColunas()
{
    // Numbers, dates and the key as wide as what they show (the key's 44 digits whole), so the
    // list fits 1024 pixels.
    // Only the search column's title carries ">>": the others keep their own width, so the names
    // keep room for their titles. Titles are measured bold (the header draws them so) with the
    // header's margins.
    const QFontMetrics fm(m_grade->font());
    QFont negritoFonte = m_grade->horizontalHeader()->font();
    negritoFonte.setBold(true);
    const QFontMetrics fc(negritoFonte);
    const QStringList titulos = m_logica.titulos();
    // The wider of sample and title wins, each with its own margin. A sample of 40 pixels under a
    // bold title of 50 gives max(48, 62), so the column is 62 wide.
    const auto largura = [&](const QString& amostra, int coluna) {
        return qMax(fm.horizontalAdvance(amostra) + 8, fc.horizontalAdvance(titulos.value(coluna)) + 12);
    };
    // The position in this array is the column number. The three empty entries hold the places of
    // columns 6 to 8, which the header stretches, so that 9 and 10 still find their own samples.
    const QString amostras[] = { QStringLiteral("999"), QStringLiteral("999999"), QStringLiteral("00/00/0000"),
                                 QString(44, u'0'), QStringLiteral("135260000012345"), QStringLiteral("000.000.000-00"),
                                 QString(), QString(), QString(),
                                 QStringLiteral("9.999,99"), QStringLiteral("999999") };
    for (const int i : { 0, 1, 2, 3, 4, 5, 9, 10 })
        m_grade->setColumnWidth(i, largura(amostras[i], i));
    // The lines: the description takes what the figures leave.
    const int wi = qMax(m_itens->viewport()->width(), 600);
    // Shares of the viewport width, one for each column. They add up to 0.98, so a viewport of
    // 1000 pixels gives columns of about 980 in total and no horizontal scroll bar.
    const double fi[] = { 0.05, 0.14, 0.06, 0.27, 0.09, 0.05, 0.08, 0.08, 0.08, 0.08 };
    for (int i = 0; i < 10; ++i)
        m_itens->setColumnWidth(i, int(wi * fi[i]));
}

// After the logic has taken the clicked column, focus goes where its value is typed: the start
// date for the issue date, the search box for the others.
void TfrmNFCe::titulo(int coluna)
{
    m_logica.tituloClicado(coluna);
    if (coluna == NFCeLogica::Emissao)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

// Repaints everything from the logic and is the target of aoMudar. It only reads from the logic,
// so it can be called at any time after construction.
void TfrmNFCe::mostrar()
{
    grade::titulos(m_grade, m_logica.titulos(), m_logica.idx());
    ajustarColunas();
    m_legenda->setText(m_logica.legendaLocalizar());
    const auto& linhas = m_logica.registros();
    // Changing the row count and the current cell would emit currentCellChanged, and its handler
    // would write a passing row back to the logic as the current document. The key and the lines
    // are therefore refreshed by hand further down.
    m_grade->blockSignals(true);
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const LinhaListaNFCe& l = linhas[r];
        const QStringList c { l.serie,
                              QString::number(l.numero),
                              l.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                              l.chave,
                              l.protocolo,
                              l.cpf,
                              l.caixa,
                              l.usuario,
                              l.vendedor,
                              l.total.toStringBR(2),
                              l.venda > 0 ? QString::number(l.venda) : QString() };
        // The cells follow the column order of the logic. Number, total and sale are flagged as
        // figures; a row with no sale shows an empty cell instead of 0.
        for (int k = 0; k < c.size(); ++k)
            celula(m_grade, r, k, c[k], k == 1 || k == 9 || k == 10);
    }
    // With a negative current row, as when nothing is selected, the table's own current cell is
    // left alone.
    if (m_logica.linhaAtual() >= 0)
        m_grade->setCurrentCell(int(m_logica.linhaAtual()), 0);
    m_grade->blockSignals(false);
    m_total->setText(m_logica.textoTotal());
    m_chave->setText(m_logica.textoChave());
    m_aviso->setText(m_logica.avisoSubstituidas());
    m_aviso->setVisible(!m_logica.avisoSubstituidas().isEmpty());
    mostrarItens();
}

// Fills the lines of the current document. It is called on its own when only the document changed,
// which spares rebuilding the list.
void TfrmNFCe::mostrarItens()
{
    const auto& itens = m_logica.itens();
    m_itens->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const LinhaNFCe& i = itens[r];
        const QStringList c { QString::number(i.item), i.codBarra, QString::number(i.idProduto), i.descricao,
                              quantidade(i.qtd), i.unidade, i.preco.toStringBR(2), i.valorItem.toStringBR(2),
                              i.vDesconto.toStringBR(2), i.total.toStringBR(2) };
        // Item, product id, quantity and the columns from price onwards are figures; bar code,
        // description and unit are text.
        for (int k = 0; k < c.size(); ++k)
            celula(m_itens, r, k, c[k], k == 0 || k == 2 || k == 4 || k >= 6);
    }
    // Both totals are asked from the logic, not added up from the cells, whose text is already
    // rounded for display.
    m_totalDoc->setText(QStringLiteral("Total (Sem Desconto)>>  ") + m_logica.totalDocumento().toStringBR(2));
    m_totalItens->setText(QStringLiteral("Total Items (Sem Desconto)>>  ") + m_logica.totalItens().toStringBR(2));
}

// The single entry for an action, from button or key. The button's state is the gate: an action
// hidden by visivel() or already running is refused for the keyboard as well.
void TfrmNFCe::executar(NFCeLogica::Acao a)
{
    QPushButton* b = botao(a);
    if (!b || !b->isVisible() || !b->isEnabled())
        return;
    b->setEnabled(false);
    // The dates on screen are handed over first, so the action gets them even if the filter button
    // was not pressed after they were changed.
    m_logica.setDatas(m_inicio->date(), m_fim->date());
    m_logica.executar(a, this);
    b->setEnabled(true);
}

// Returns true when the key was used and must go no further. Combinations with Ctrl are settled
// first and leave the function there, so Ctrl with a function key never starts that key's action.
bool TfrmNFCe::tecla(QKeyEvent* k)
{
    const int key = k->key();
    if (k->modifiers() & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_E: executar(NFCeLogica::Acao::Whats); return true;
        // The documents waiting for the authority (contingency), one key away.
        case Qt::Key_P: m_situacoes->setCurrentIndex(int(NFCeLogica::abas().indexOf(QStringLiteral("Contingência")))); return true;
        // The status tabs from the keyboard.
        case Qt::Key_Tab:
        // The remainder wraps the last tab round to the first: with five tabs, index 4 gives 5 % 5
        // = 0.
        case Qt::Key_PageDown: m_situacoes->setCurrentIndex((m_situacoes->currentIndex() + 1) % m_situacoes->count()); return true;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
            // The count is added before taking one off so that the value never becomes negative:
            // with five tabs, index 0 gives 4 % 5 = 4, the last tab.
            m_situacoes->setCurrentIndex((m_situacoes->currentIndex() + m_situacoes->count() - 1) % m_situacoes->count());
            return true;
        default: return false;
        }
    }
    // Whats is skipped because it is reached through Ctrl above. A matching key counts as used
    // even when executar() refuses the action, so it does not fall through to the focused control.
    for (const NFCeLogica::Acao a : kAcoes)
        if (a != NFCeLogica::Acao::Whats && NFCeLogica::teclaDe(a) == key) {
            executar(a);
            return true;
        }
    switch (key) {
    case Qt::Key_F10: m_loc->setFocus(); return true;
    case Qt::Key_F12: m_inicio->setFocus(); return true;
    case Qt::Key_Escape:
        // From the lines back to the list first.
        if (m_paginas->currentIndex() == 1) {
            m_paginas->setCurrentIndex(0);
            m_grade->setFocus();
            return true;
        }
        // Esc is used up whatever the answer, so a refusal leaves the screen exactly as it was.
        if (m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"), QStringLiteral("Confirmação")))
            TTDI::fecharAbaDe(this);
        return true;
    default: return false;
    }
}

// Handles keys sent to the form itself, ahead of Qt's own key handling. Keys for the child
// controls come through eventFilter() first.
bool TfrmNFCe::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && tecla(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::event(e);
}

// Order matters: the Enter steps and the arrows in the search box are tested before the general
// keys. The constructor installs this filter on the children that exist at that moment, so a
// control added later needs it installed separately.
bool TfrmNFCe::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && o == m_inicio) {
        m_fim->setFocus();
        return true;
    }
    if (enter && o == m_fim) {
        m_filtrar->setFocus();
        return true;
    }
    if (enter && o == m_filtrar) {
        // click() runs the same handler as the mouse, which filters and then leaves the focus in
        // the search box.
        m_filtrar->click();
        return true;
    }
    // Enter on a document shows its lines.
    if (enter && o == m_grade) {
        m_paginas->setCurrentIndex(1);
        m_itens->setFocus();
        return true;
    }
    if (o == m_loc && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        const int linhas = m_grade->rowCount();
        if (linhas > 0) {
            // Clamped to the list: with three rows, Down on row 2 stays on 2, and Up with no
            // current row (-1) goes to row 0. setCurrentCell() then fires the handler that updates
            // the key and the lines, while the cursor stays in the search box.
            const int r = qBound(0, m_grade->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), linhas - 1);
            m_grade->setCurrentCell(r, 0);
        }
        return true;
    }
    if (o != this && tecla(k))
        return true;
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::issuing
