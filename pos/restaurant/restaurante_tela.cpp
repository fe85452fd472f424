// The restaurant page and the order tickets wired into the sale screen's window.
#include "pos/restaurant/restaurante_tela.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/printing/impressao.h"
#include "pos/restaurant/comandas.h"
#include "pos/restaurant/restaurante.h"
#include "pos/restaurant/restaurante_widget.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_tela.h"
#include "pos/sale/pdv_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

namespace quorel::pos {

namespace {

// Shows the tables as a grid on the sale screen and turns clicks, keys and toolbar buttons into
// calls on the restaurant and ticket logic. An event reaches clique, abrir or acao, which run the
// logic through protegido, so that errors become messages, and then refresh the window where
// tables or orders may have changed. mostrar goes the other way: it rereads the tables and copies
// their state into the grid, the order panel and the label. While it runs, m_mostrando keeps its
// own changes from being taken for the user's choice. The hooks set in the constructor are removed
// in the destructor.
constexpr int PapelCodigo = Qt::UserRole;
// PainelMesa has only these two roles to draw from, so mostrar must fill both for each item.
constexpr int PapelOcupada = Qt::UserRole + 1;

// One table as a panel: its number on top, below the picture of a free or an occupied table.
class PainelMesa : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The same 84 by 73 as the grid size set in the constructor; change both together, or the
    // panels no longer fill their cells.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {84, 73}; }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        const bool selecionada = o.state & QStyle::State_Selected;
        const bool ocupada = i.data(PapelOcupada).toBool();
        // Two pixels off each side leave a gap of four between neighbouring panels and make the
        // drawn area 80 by 69 in a full cell.
        const QRect r = o.rect.adjusted(2, 2, -2, -2);
        // The view uses one painter for many items, so pen, brush and font are restored at the
        // end, or they would leak into the next panel.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(selecionada ? QColor(177, 202, 147) : QColor(44, 62, 80));
        p->drawRoundedRect(r, 4, 4);
        const QColor texto = selecionada ? QColor(29, 42, 54) : QColor(Qt::white);
        QFont f = o.font;
        f.setBold(true);
        f.setPixelSize(16);
        p->setFont(f);
        p->setPen(texto);
        p->drawText(QRect(r.left(), r.top() + 2, r.width(), 20), Qt::AlignCenter, numeroMesa(i.data(PapelCodigo).toInt()));
        // The picture: a table seen from above; an occupied one carries two plates.
        const QRect mesa(r.center().x() - 18, r.top() + 25, 36, 22);
        p->setPen(QPen(ocupada ? QColor(231, 76, 60) : QColor(46, 204, 113), 2));
        p->setBrush(ocupada ? QColor(231, 76, 60, 90) : QColor(46, 204, 113, 60));
        p->drawRoundedRect(mesa, 5, 5);
        if (ocupada) {
            p->setBrush(Qt::white);
            p->setPen(Qt::NoPen);
            // QRect::right() is left + width - 1, so the offsets 10 and 9 mirror each other: in
            // the 36 pixel wide table the centres lie at 10 and 26, each 10 from its edge.
            p->drawEllipse(QPoint(mesa.left() + 10, mesa.center().y()), 6, 6);
            p->drawEllipse(QPoint(mesa.right() - 9, mesa.center().y()), 6, 6);
        }
        QFont pequena = o.font;
        pequena.setPixelSize(10);
        pequena.setBold(true);
        p->setFont(pequena);
        p->setPen(texto);
        // The label takes what is left under the picture. In a full cell the picture ends 46
        // pixels below the panel's top and the panel at 68, which leaves 22 for the text.
        p->drawText(QRect(r.left(), mesa.bottom() + 1, r.width(), r.bottom() - mesa.bottom()), Qt::AlignCenter,
                    ocupada ? QStringLiteral("OCUPADA") : QStringLiteral("LIVRE"));
        p->restore();
    }
};

bool ehEnter(const QKeyEvent* k)
{
    // Qt reports the main key as Key_Return and the one on the numeric keypad as Key_Enter.
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

RestauranteTela::RestauranteTela(TFrmPDV& tela, TDados& dados, Dialogos& dialogos)
    : QObject(&tela)
    , m_tela(tela)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(std::make_unique<RestauranteLogica>(dados, dialogos, tela.logica()))
    , m_comandas(std::make_unique<ComandasLogica>(dados, dialogos, TDMImpressao::global(dados)))
{
    // The window must already hold a QListWidget under this name: the grid is used from here on
    // without a test.
    m_grade = qobject_cast<QListWidget*>(m_tela.componente(QStringLiteral("dbcMesas")));
    m_grade->setViewMode(QListView::IconMode);
    m_grade->setMovement(QListView::Static);
    m_grade->setResizeMode(QListView::Adjust);
    m_grade->setFlow(QListView::LeftToRight);
    m_grade->setWrapping(true);
    m_grade->setGridSize(QSize(84, 73));
    m_grade->setUniformItemSizes(true);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setStyleSheet(QStringLiteral("QListWidget { background: #eef1f4; border: 1px solid #c8d0d8; }"));
    m_grade->setItemDelegate(new PainelMesa(m_grade));
    m_grade->setToolTip(QStringLiteral("Clique escolhe a mesa; duplo clique ou Enter abre uma mesa livre"));
    // Enter on the grid is caught in eventFilter, before the list widget handles it.
    m_grade->installEventFilter(this);
    // A click passes true, so the cursor moves on to the product field when the table is open; the
    // row change below passes false.
    connect(m_grade, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { clique(m_grade->row(i), true); });
    connect(m_grade, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { abrir(m_grade->row(i)); });
    connect(m_grade, &QListWidget::currentRowChanged, this, [this](int linha) {
        // The arrows choose the table and show its order; the focus stays on the tables.
        if (!m_mostrando && linha >= 0 && linha != m_logica->atual())
            clique(linha, false);
    });

    const QList<std::pair<const char*, Acao>> barra {{"btnBarraAbrirMesa", Acao::AbrirMesa},
                                                     {"btnBarraImprimeItem", Acao::ImprimirItem},
                                                     {"btnBarraImprimePedido", Acao::ImprimirPedido},
                                                     {"btnBarraTransferirMesa", Acao::TransferirMesa},
                                                     {"btnBarraAtualizaMesa", Acao::AtualizarMesas}};
    for (const auto& [nome, acaoBotao] : barra) {
        // A plain copy for the lambda, since structured bindings cannot be captured before C++20.
        const Acao a = acaoBotao;
        // A button that the window does not have is passed over, and the others are still
        // connected.
        if (auto* b = qobject_cast<QToolButton*>(m_tela.componente(QString::fromLatin1(nome))))
            connect(b, &QToolButton::clicked, this, [this, a] {
                acao(a);
                m_tela.atualizar();
            });
    }

    PDVLogica& pdv = m_tela.logica();
    pdv.acaoRestaurante = [this](Acao a) { acao(a); };
    // In the restaurant an item whose price changed goes to the kitchen again, without a question.
    m_tela.entradaItens().logica().aposGravarItem = [this](int item) {
        // The type is tested at each saved item and not once at construction, so the hook can stay
        // set in the other modes, where it does nothing.
        if (m_dados.FTIpoPDV == QLatin1String("RESTAURANTE"))
            m_comandas->ImprimeItem(m_tela.logica().venda().codigo, item);
    };
}

RestauranteTela::~RestauranteTela()
{
    // Both hooks captured this and live in objects of the window, so they must not stay set once
    // this object is gone.
    m_tela.logica().acaoRestaurante = nullptr;
    m_tela.entradaItens().logica().aposGravarItem = nullptr;
}

void RestauranteTela::protegido(const std::function<void()>& fn)
{
    // Qt does not support exceptions that leave an event handler, so calls made from signals and
    // keys go through here. An Erro is a refusal with its own text and is shown as a notice; other
    // standard exceptions are shown as errors.
    try {
        fn();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

void RestauranteTela::mostrar()
{
    // A call that arrives while one is under way returns at once. The flag is cleared only on the
    // last line, so an early return added in between would stop all later updates.
    if (m_mostrando)
        return;
    m_mostrando = true;
    const bool restaurante = m_tela.logica().modo() == Modo::Restaurante;
    if (restaurante) {
        // When the reading fails, the message is shown and the code below goes on with whatever
        // the logic holds.
        protegido([this] {
            m_logica->Retaurante_abre_mesa();
            m_logica->Restaurante_Status_Mesa();
        });
        const QList<Mesa>& mesas = m_logica->mesas();
        // Clearing the grid and setting its row would emit currentRowChanged, which is connected
        // to clique and would load an order again.
        const QSignalBlocker b(m_grade);
        // Items are made anew only when the number of tables changes; otherwise they are reused
        // and overwritten below, which spares the grid a rebuild at each refresh.
        if (m_grade->count() != mesas.size()) {
            m_grade->clear();
            for (int r = 0; r < mesas.size(); ++r)
                m_grade->addItem(new QListWidgetItem);
        }
        for (int r = 0; r < mesas.size(); ++r) {
            QListWidgetItem* it = m_grade->item(r);
            // The number is the item's text, so typing it on the grid finds the table.
            it->setText(QString::number(mesas[r].codigo));
            it->setData(PapelCodigo, mesas[r].codigo);
            it->setData(PapelOcupada, mesas[r].ocupada());
            it->setToolTip(nomeMesa(mesas[r].codigo) + (mesas[r].ocupada() ? QStringLiteral(" - OCUPADA") : QStringLiteral(" - LIVRE")));
        }
        // The row comes from the logic, not from the grid, so the selection follows the table when
        // its position in the list changes. An index of -1 leaves no row current.
        m_grade->setCurrentRow(m_logica->atual());
        if (QListWidgetItem* it = m_grade->currentItem())
            m_grade->scrollToItem(it);
        m_grade->viewport()->update();
    }
    QWidget* entrada = m_tela.componente(QStringLiteral("PanelRestaurante"));
    // Read before the panel is disabled, because Qt takes the focus away from a widget that gets
    // disabled. The grid then receives it, if it is visible, and the arrows go on working.
    const bool tinhaFoco = entrada->isAncestorOf(QApplication::focusWidget());
    entrada->setEnabled(m_logica->mesaAberta());
    if (tinhaFoco && !entrada->isEnabled() && m_grade->isVisible())
        m_grade->setFocus();
    if (auto* rotulo = qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("lblMesa")))) {
        // An occupied table without an order in the sale screen shows "OCUPADA" in place of the
        // number. Order 42 on table 13 reads "MESA 013  |  Pedido 0042".
        const Mesa* m = m_logica->mesaAtual();
        const Venda& v = m_tela.logica().venda();
        if (!m)
            rotulo->setText(QStringLiteral("Nenhuma mesa cadastrada: gere as mesas no cadastro de Mesas."));
        else if (m->ocupada())
            rotulo->setText(nomeMesa(m->codigo) + (v.existe() ? QStringLiteral("  |  Pedido %1").arg(v.codigo, 4, 10, QChar(u'0')) : QStringLiteral("  |  OCUPADA")));
        else
            rotulo->setText(nomeMesa(m->codigo) + QStringLiteral("  |  LIVRE (Enter ou Ctrl+N abre)"));
    }
    m_mostrando = false;
}

void RestauranteTela::focarProduto()
{
    QWidget* entrada = m_tela.componente(QStringLiteral("PanelRestaurante"));
    auto* produto = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtProdutoR")));
    // Does nothing while the panel is disabled, so callers refresh the window first. The text is
    // selected so that the next typing replaces it.
    if (entrada->isEnabled() && produto) {
        produto->setFocus();
        produto->selectAll();
    }
}

void RestauranteTela::clique(int linha, bool focar)
{
    // Stays false when the logic throws, so the focus does not move; the refresh below runs in
    // either case and shows the state that remains.
    bool aberta = false;
    protegido([&] { aberta = m_logica->ImgOcupadoClick(linha); });
    m_tela.atualizar();
    if (focar && aberta)
        focarProduto();
}

void RestauranteTela::abrir(int linha)
{
    // Enter on a grid without a current row arrives here as -1.
    if (linha < 0 || linha >= m_logica->mesas().size())
        return;
    // An occupied table is only chosen, as with a click, instead of being refused. The list may be
    // older than the database; if the table was taken meanwhile, imgLivreDblClick raises the
    // refusal.
    if (m_logica->mesas()[linha].ocupada()) {
        clique(linha, true);
        return;
    }
    bool aberta = false;
    protegido([&] { aberta = m_logica->imgLivreDblClick(linha); });
    m_tela.atualizar();
    if (aberta)
        focarProduto();
}

int RestauranteTela::itemAtual() const
{
    // Takes the grid of the page in use and reads its row as an index into itens(), so both must
    // have the same order. The result is the item's number, not its row: with items 1, 2 and 4,
    // the second row gives 2 and no chosen row gives the last, 4. A sale without items gives 0.
    const Modo m = m_tela.logica().modo();
    auto* grade = qobject_cast<QTableWidget*>(m_tela.componente(
        m == Modo::Restaurante ? QStringLiteral("DBGridR") : m == Modo::Delivery ? QStringLiteral("DBGridD")
                                                                                 : QStringLiteral("DBGridP")));
    const QList<ItemVenda>& itens = m_tela.logica().itens();
    const int linha = grade ? grade->currentRow() : -1;
    if (linha >= 0 && linha < itens.size())
        return itens[linha].item;
    return itens.isEmpty() ? 0 : itens.last().item;
}

void RestauranteTela::transferir()
{
    // The dialog works on the same sale and item logic as the window, so a transfer changes the
    // current table of the screen behind it. The refresh therefore runs however the dialog was
    // closed.
    TfrmTransfComanda d(m_dados, m_dialogos, m_tela.logica(), m_tela.entradaItens().logica(), &m_tela);
    // The table in front is the usual origin.
    if (const Mesa* m = m_logica->mesaAtual(); m && m->ocupada())
        d.edtOrigem()->setText(QString::number(m->codigo));
    m_tela.executarModal(d);
    m_tela.atualizar();
    focarProduto();
}

void RestauranteTela::acao(Acao a)
{
    // Taken before the switch for the two print actions; opening or transferring may change the
    // sale, and those cases do not use this value.
    const int venda = m_tela.logica().venda().codigo;
    switch (a) {
    case Acao::AbrirMesa: {
        bool aberta = false;
        protegido([&] { aberta = m_logica->btnAbrirMesaClick(); });
        m_tela.atualizar();
        if (aberta)
            focarProduto();
        break;
    }
    case Acao::TransferirMesa:
        transferir();
        break;
    case Acao::AtualizarMesas:
        protegido([this] { m_logica->btnAtualizaMesaClick(); });
        m_tela.atualizar();
        break;
    case Acao::ImprimirItem: {
        // The row is read before the logic is called, so the item is the one chosen when the
        // action was asked for.
        const int item = itemAtual();
        protegido([&] { m_comandas->btnImprimeItemClick(venda, item); });
        break;
    }
    case Acao::ImprimirPedido:
        protegido([&] { m_comandas->btnImprimirPedidosClick(venda, m_tela.logica().modo()); });
        break;
    // Actions that belong to other parts of the sale screen are ignored here.
    default:
        break;
    }
}

bool RestauranteTela::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == m_grade && e->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent*>(e))) {
        // abrir decides between opening a free table and choosing an occupied one. Returning true
        // ends the key press here, so the list widget does not act on it as well.
        abrir(m_grade->currentRow());
        return true;
    }
    return QObject::eventFilter(obj, e);
}

} // namespace quorel::pos
