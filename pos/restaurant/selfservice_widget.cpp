/*
 * Draws the two self-service windows, the weighing of one plate and the list of orders, and leaves
 * the rules to their logic objects. Control goes one way: a key or click reaches a button, the
 * typed filter is copied into the logic, the logic acts, and mostrar() repaints from its state.
 * The list window owns its logic and hands it callbacks that open the weighing dialog, preview or
 * print the ticket, and ask for a repaint. Those callbacks are set before FormCreate() runs, and
 * the first painting waits for the first show.
 */
#include "pos/restaurant/selfservice_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/tela_registro.h"
#include "pos/cash/telas_comum.h"
#include "report/ui/visualizacao.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorel::pos {

namespace {

QLabel* rotuloGrande(const QString& texto, int pontos, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setPointSize(pontos);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Without focus or auto-default the button cannot take Enter, so the keys reach the dialog's
// keyPressEvent and the logic decides what they mean.
QPushButton* botaoSemFoco(const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// --- "Captura do Peso" ----------------------------------------------------------------------------

TFViewRestaurantePedidoSelfServicePeso::TFViewRestaurantePedidoSelfServicePeso(PesoSelfServiceLogica& logica, QWidget* parent)
    : QDialog(parent)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("FViewRestaurantePedidoSelfServicePeso"));
    setWindowTitle(QStringLiteral("Captura do Peso"));
    m_status = rotuloGrande(QString(), 14, this);
    m_status->setWordWrap(true);
    m_dica = new QLabel(QStringLiteral("ESC para Cancelar"), this);
    m_dica->setAlignment(Qt::AlignCenter);
    m_totais = new QFrame(this);
    m_totais->setFrameShape(QFrame::StyledPanel);
    auto* tl = new QVBoxLayout(m_totais);
    m_preco = rotuloGrande(QString(), 13, m_totais);
    m_peso = rotuloGrande(QString(), 13, m_totais);
    m_total = rotuloGrande(QString(), 16, m_totais);
    tl->addWidget(m_preco);
    tl->addWidget(m_peso);
    tl->addWidget(m_total);
    m_sair = botaoSemFoco(QStringLiteral("Esc | Sair"), this);
    m_salvar = botaoSemFoco(QStringLiteral("F2 - Salvar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_salvar);
    botoes->addWidget(m_sair);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_status);
    v->addWidget(m_totais);
    v->addWidget(m_dica);
    v->addStretch();
    v->addLayout(botoes);
    // The button stays disabled while the save runs, so a second click, or F2 (click() does
    // nothing on a disabled button), cannot start another save from an event handled meanwhile.
    connect(m_salvar, &QPushButton::clicked, this, [this] {
        m_salvar->setEnabled(false);
        m_logica.btnSalvarClick();
        m_salvar->setEnabled(true);
    });
    connect(m_sair, &QPushButton::clicked, this, [this] { m_logica.teclaEsc(); });
    // The logic drives the dialog from here on: a change of state repaints it, and closing the
    // logic ends exec() through accept(), whether or not the plate was saved. The outcome is read
    // from the logic, not from the dialog's result code.
    m_logica.aoMudar = [this] { mostrar(); };
    m_logica.aoFechar = [this] { accept(); };
    setFixedSize(560, 300);
    mostrar();
}

void TFViewRestaurantePedidoSelfServicePeso::mostrar()
{
    m_status->setText(m_logica.status);
    m_dica->setVisible(m_logica.dicaEsc);
    m_totais->setVisible(m_logica.totaisVisiveis);
    m_preco->setText(m_logica.textoPreco());
    m_peso->setText(m_logica.textoPeso());
    m_total->setText(m_logica.textoTotal());
    // A stored order weighed again saves with F2 as well; a new plate only with Enter.
    m_salvar->setVisible(m_logica.edicao() || m_logica.FPesoCapturado);
    // The Esc button shares its flag with the hint above, so the two appear and vanish together.
    m_sair->setVisible(m_logica.dicaEsc);
}

void TFViewRestaurantePedidoSelfServicePeso::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc go to the logic instead of QDialog, whose own Esc would reject the dialog at
    // once, even with a weight already read.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_logica.teclaEnter(); return;
    case Qt::Key_Escape: m_logica.teclaEsc(); return;
    case Qt::Key_F2:
        // F2 follows the button: while it is hidden (a new plate with no weight yet) the key is
        // swallowed and nothing is saved.
        if (m_salvar->isVisible())
            m_salvar->click();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

void TFViewRestaurantePedidoSelfServicePeso::closeEvent(QCloseEvent* e)
{
    // The close box ends the weighing as Esc does; a saved plate has closed already.
    if (!m_logica.fechada())
        m_logica.teclaEsc();
    // The logic may refuse to close, as it does once a weight was read; ignoring the event then
    // keeps the dialog open and exec() running.
    if (!m_logica.fechada())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// --- "Comanda Self-Service" -----------------------------------------------------------------------

TFViewRestaurantePedidoSelfService::TFViewRestaurantePedidoSelfService(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QWidget(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("FViewRestaurantePedidoSelfService"));
    setWindowTitle(QStringLiteral("Comanda Self-Service"));
    auto* botoes = new QHBoxLayout;
    m_novo = botaoDaLinha(botoes, "F2 | Novo", this);
    m_alterar = botaoDaLinha(botoes, "F3 | Alterar", this);
    m_cancelar = botaoDaLinha(botoes, "F4 - Cancelar", this);
    m_atualizar = botaoDaLinha(botoes, "F5 | Atualizar", this);
    m_imprimir = botaoDaLinha(botoes, "F6 | Imprimir", this);
    botoes->addStretch();

    auto* filtro = new QHBoxLayout;
    m_inicio = campoData(this);
    m_fim = campoData(this);
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), this);
    m_filtrar->setAutoDefault(false);
    m_loc = linhaPesquisa(this);
    filtro->addWidget(new QLabel(QStringLiteral("F12 Período"), this));
    filtro->addWidget(m_inicio);
    filtro->addWidget(new QLabel(QStringLiteral("a"), this));
    filtro->addWidget(m_fim);
    filtro->addWidget(m_filtrar);
    filtro->addSpacing(20);
    filtro->addWidget(new QLabel(QStringLiteral("Localizar"), this));
    filtro->addWidget(m_loc, 1);

    m_abas = new QTabBar(this);
    m_abas->addTab(QStringLiteral("Todos"));
    m_abas->addTab(QStringLiteral("Aberto"));
    m_abas->addTab(QStringLiteral("Cancelado"));
    m_abas->setFocusPolicy(Qt::NoFocus);
    // The eight columns must match titulos() and the list of cells built in mostrar(); tamanho()
    // also counts on column 4 being the description.
    m_grade = tabelaLista(8, this);
    m_grade->setHorizontalHeaderLabels(SelfServiceLogica::titulos());
    QPalette pal = m_grade->palette();
    pal.setColor(QPalette::Base, QColor(231, 236, 241));
    pal.setColor(QPalette::AlternateBase, QColor(245, 248, 250));
    m_grade->setPalette(pal);
    m_total = new QLabel(this);
    QFont f = m_total->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_total->setFont(f);

    auto* v = new QVBoxLayout(this);
    v->addLayout(botoes);
    v->addLayout(filtro);
    v->addWidget(m_abas);
    v->addWidget(m_grade, 1);
    v->addWidget(m_total, 0, Qt::AlignRight);

    // The print panel floats over the list.
    m_painel = new QFrame(this);
    m_painel->setFrameShape(QFrame::Box);
    m_painel->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(m_painel);
    pl->addWidget(rotuloGrande(QStringLiteral("Impressão | Comanda Self-Service"), 11, m_painel));
    auto* pb = new QHBoxLayout;
    auto* visualizar = new QPushButton(QStringLiteral("Visualizar"), m_painel);
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), m_painel);
    auto* sair = new QPushButton(QStringLiteral("Sair"), m_painel);
    for (QPushButton* b : {visualizar, imprimir, sair}) {
        b->setAutoDefault(false);
        b->installEventFilter(this); // Enter presses the panel's button that has the focus
        pb->addWidget(b);
    }
    pl->addLayout(pb);
    // The panel belongs to no layout, so it gets its size here and its place from
    // posicionarPainel().
    m_painel->resize(420, 110);
    m_painel->hide();

    m_espera = esperaDaPesquisa(m_loc, this, [this] { pesquisar(); });
    connect(m_filtrar, &QPushButton::clicked, this, &TFViewRestaurantePedidoSelfService::pesquisar);
    // The status is set before the search because localiza() filters by it. When a period date is
    // invalid the search returns false and the table is left as it was.
    connect(m_abas, &QTabBar::currentChanged, this, [this](int i) {
        lerFiltro();
        m_logica.aba = static_cast<SelfServiceLogica::Aba>(i);
        if (m_logica.localiza())
            mostrar();
    });
    // Keeps the logic's current order in step with the selected row; it is -1 when the table has
    // no current cell. F3, F4 and the ticket act on that row.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.atual = linha; });
    // Wraps a logic action that returns nothing. The filter is read first, so a search made inside
    // the action uses what is on screen. The button is disabled during the action because the
    // modal weighing and the pauses between plates run the event loop, where another press would
    // start the same action again. The repaint follows in every case.
    const auto executar = [this](QPushButton* b, auto acao) {
        connect(b, &QPushButton::clicked, this, [this, b, acao] {
            lerFiltro();
            b->setEnabled(false);
            (m_logica.*acao)();
            b->setEnabled(true);
            mostrar();
        });
    };
    executar(m_novo, &SelfServiceLogica::bbNovoClick);
    executar(m_alterar, &SelfServiceLogica::bbAlterarClick);
    executar(m_cancelar, &SelfServiceLogica::btnCancelarClick);
    // Refreshing reports success, so it stays out of the helper above: a refused date must not
    // repaint.
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        lerFiltro();
        if (m_logica.btnAtualizarClick())
            mostrar();
    });
    // The focus goes to "Imprimir", so F6 followed by Enter prints without the mouse.
    connect(m_imprimir, &QPushButton::clicked, this, [this, imprimir] {
        posicionarPainel();
        m_painel->show();
        m_painel->raise();
        imprimir->setFocus();
    });
    const auto ticket = [this](bool previa) {
        // With no current order nothing is printed and the panel just closes. The pointer leads
        // into the logic's list, which ImprimeComanda() searches again before returning, so it
        // must not be used after that call.
        if (const ComandaSelfService* c = m_logica.corrente()) {
            m_imprimir->setEnabled(false);
            m_logica.ImprimeComanda(c->codigo, previa);
            m_imprimir->setEnabled(true);
        }
        m_painel->hide();
        mostrar();
        m_loc->setFocus();
    };
    connect(visualizar, &QPushButton::clicked, this, [ticket] { ticket(true); });
    connect(imprimir, &QPushButton::clicked, this, [ticket] { ticket(false); });
    connect(sair, &QPushButton::clicked, m_painel, &QWidget::hide);

    // exec() blocks until the logic closes the plate, so bbNovoClick() can look at the result as
    // soon as this returns. m_janelaPeso points at a dialog on the stack and is therefore valid
    // only during exec().
    m_logica.abrirPeso = [this](PesoSelfServiceLogica& peso) {
        TFViewRestaurantePedidoSelfServicePeso janela(peso, this);
        m_janelaPeso = &janela;
        janela.exec();
        m_janelaPeso = nullptr;
    };
    // The printer is already chosen by the logic, so the setup dialog is skipped; previa alone
    // decides between preview and paper. The returned value tells the logic whether the ticket was
    // printed.
    m_logica.imprimir = [this](const relatorio::Documento& doc, const QString& impressora, bool previa) {
        relatorio::OpcoesVisualizacao op;
        op.titulo = QStringLiteral("Comanda Self-Service");
        op.impressao.Impressora = impressora;
        op.impressao.MostraSetup = false;
        op.impressao.MostraPreview = previa;
        op.avisar = [this](const QString& t) { m_dialogos.mensagem(t, Dialogos::Tipo::Aviso); };
        return relatorio::mostrarOuImprimir(this, doc, op);
    };
    // Changes that arrive while the window is hidden are not painted.
    m_logica.aoMudar = [this] {
        if (isVisible())
            mostrar();
    };
    for (QWidget* w : std::initializer_list<QWidget*> {m_inicio, m_fim, m_loc, m_grade})
        w->installEventFilter(this);
    // The dates and button rights are read only after FormCreate(). Hiding a button also disables
    // its function key, since keyPressEvent() checks visibility.
    m_logica.FormCreate();
    m_novo->setVisible(m_logica.botaoVisivel(QStringLiteral("bbNovo")));
    m_alterar->setVisible(m_logica.botaoVisivel(QStringLiteral("bbAlterar")));
    m_cancelar->setVisible(m_logica.botaoVisivel(QStringLiteral("btnCancelar")));
    // The only time the dates go from the logic to the fields; afterwards lerFiltro() copies them
    // the other way.
    m_inicio->setText(m_logica.dataInicio);
    m_fim->setText(m_logica.dataFim);
}

TFViewRestaurantePedidoSelfService::~TFViewRestaurantePedidoSelfService()
{
    // m_logica is destroyed after this body runs, so the callback is dropped first and cannot
    // repaint a window being torn down.
    m_logica.aoMudar = nullptr;
}

void TFViewRestaurantePedidoSelfService::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later shows, such as restoring a minimised window, keep the list and the focus as they were.
    if (m_mostrado)
        return;
    m_mostrado = true;
    mostrar();
    m_loc->setFocus();
}

void TFViewRestaurantePedidoSelfService::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    tamanho();
    posicionarPainel();
}

void TFViewRestaurantePedidoSelfService::tamanho()
{
    // "Produto" takes a quarter of the screen, every other column 6%, none narrower than what it
    // shows (a date cut to "14/12/..." tells the operator nothing).
    for (int c = 0; c < m_grade->columnCount(); ++c) {
        // The column is fitted to its contents first, so columnWidth() below is the minimum it
        // needs. In a window 1000 pixels wide "Produto" gets at least 250 and the others at least
        // 60.
        m_grade->resizeColumnToContents(c);
        const int parte = int(std::lround(width() * (c == 4 ? 0.25 : 0.06)));
        m_grade->setColumnWidth(c, std::max(parte, m_grade->columnWidth(c)));
    }
}

void TFViewRestaurantePedidoSelfService::posicionarPainel()
{
    // Centred across and a little above the middle: a panel of 420 x 110 in a window of 1000 x 600
    // lands at x = 290, y = 171. The lower bound of zero keeps its top left corner visible in a
    // small window.
    const int x = (width() - m_painel->width()) / 2;
    const int y = int(((height() - m_painel->height()) / 2) * 0.7);
    m_painel->move(std::max(0, x), std::max(0, y));
}

void TFViewRestaurantePedidoSelfService::lerFiltro()
{
    // A search still waiting on typed text is dropped, because the caller is about to act with
    // that same text.
    m_espera->stop();
    m_logica.dataInicio = m_inicio->text();
    m_logica.dataFim = m_fim->text();
    m_logica.edtLoc = m_loc->text();
}

void TFViewRestaurantePedidoSelfService::pesquisar()
{
    lerFiltro();
    if (m_logica.localiza())
        mostrar();
}

void TFViewRestaurantePedidoSelfService::mostrar()
{
    const auto& linhas = m_logica.linhas();
    // Kept aside because filling the table can move its current cell, and that signal overwrites
    // m_logica.atual. Shrinking from ten rows to three with row 7 selected would, for example,
    // lose the row the logic had chosen.
    const int atual = m_logica.atual;
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const ComandaSelfService& l = linhas[r];
        const QStringList c {QString::number(l.codigo),
                             l.data.toString(QStringLiteral("dd/MM/yyyy")),
                             l.hora.toString(QStringLiteral("HH:mm:ss")),
                             QString::number(l.produto),
                             l.descricao + (l.situacao == QLatin1String("C") ? QStringLiteral("  (CANCELADA)") : QString()),
                             l.precoQuilo.toStringBR(2),
                             l.peso.toStringBR(3),
                             l.total.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k) {
            // setItem() takes ownership and deletes the item it replaces, so repainting does not
            // pile up items.
            auto* it = new QTableWidgetItem(c[k]);
            // Numbers align to the right: the order and product codes, then price, weight and
            // total.
            if (k == 0 || k == 3 || k >= 5)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(r, k, it);
        }
    }
    if (atual >= 0 && atual < m_grade->rowCount())
        m_grade->setCurrentCell(atual, 0);
    // Puts back the logic's own choice, whatever the signals wrote meanwhile.
    m_logica.atual = atual;
    m_total->setText(QStringLiteral("TOTAL  | ") + m_logica.TTOTAL().toStringBR(2));
    // Widths depend on the texts just written, so they are worked out last.
    tamanho();
}

bool TFViewRestaurantePedidoSelfService::eventFilter(QObject* o, QEvent* e)
{
    // Watches the date fields, the search, the table and the panel's buttons, so the window's keys
    // work wherever the focus is. The order matters: a button must take Enter before the general
    // case turns it into a move of focus.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == m_loc && moverNaTabela(k, m_grade))
            return true;
        // Ctrl+Tab walks the status tabs ("Todos", "Aberto", "Cancelado").
        if (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ControlModifier)) {
            // Wraps from the last tab to the first, (2 + 1) % 3 = 0; the tab change itself starts
            // the search.
            m_abas->setCurrentIndex((m_abas->currentIndex() + 1) % m_abas->count());
            return true;
        }
        if (auto* b = qobject_cast<QPushButton*>(o); b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            b->click();
            return true;
        }
        if ((k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFViewRestaurantePedidoSelfService::keyPressEvent(QKeyEvent* e)
{
    // A button hidden for lack of rights, or disabled while its action runs, ignores its key too.
    const auto clicar = [](QPushButton* b) {
        if (b->isVisible() && b->isEnabled())
            b->click();
    };
    switch (e->key()) {
    case Qt::Key_F2: clicar(m_novo); return;
    case Qt::Key_F3: clicar(m_alterar); return;
    case Qt::Key_F4: clicar(m_cancelar); return;
    case Qt::Key_F5: clicar(m_atualizar); return;
    case Qt::Key_F6: clicar(m_imprimir); return;
    case Qt::Key_F12: m_inicio->setFocus(); return;
    case Qt::Key_Escape:
        // Esc closes the print panel first; with the panel hidden it goes on to the base class.
        if (m_painel->isVisible()) {
            m_painel->hide();
            m_loc->setFocus();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter walks the fields as Tab does, except on the end date, where the period is complete
        // and the search runs.
        if (focusWidget() == m_fim) {
            pesquisar();
            m_loc->setFocus();
            return;
        }
        focusNextChild();
        return;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

} // namespace quorel::pos
