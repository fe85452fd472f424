// The counter sale screen and the cash opening dialog.
#include "pos/sale/pdv_widget.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "app/shell/janelas_inicio.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "finance/telas.h"
#include "pos/cash/fechamento_widget.h"
#include "pos/cash/suprimento_widget.h"
#include "pos/payment/pagamento_widget.h"
#include "pos/printing/impressao.h"
#include "pos/printing/impressao_widget.h"
#include "pos/restaurant/pedidos_tela.h"
#include "pos/restaurant/restaurante_tela.h"
#include "pos/sale/itens_tela.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel::pos {

namespace {

// The same colour is written out again in estiloTela, in the item header strip and, as rgb(29, 42,
// 54), in the restaurant bar. Changing this constant alone recolours just the buttons made by
// painelAcao.
const char* const corPainel = "#1d2a36"; // the panels' colour
// The selectors match the object names given by setObjectName and registrar, so renaming a widget
// silently loses its style. The lblValorTotal rule carries a second id and therefore wins over the
// general rule for labels in pnBase. The text is read with fromLatin1, so keep it plain ASCII.
const char* const estiloTela = R"(
QDialog#TFrmPDV { background: #eef1f4; }
QWidget#pnMenu { background: #1d2a36; }
QWidget#pnMenu QPushButton { color: white; background: #2c3e50; border: 1px solid #3d566e; padding: 6px;
  text-align: left; font-size: 13px; font-weight: bold; }
QWidget#pnMenu QPushButton:disabled { color: #7f8c8d; }
QWidget#pnMenu QPushButton:hover { background: #34495e; }
QWidget#pnTopo { background: #1d2a36; }
QWidget#pnTopo QLabel { color: white; font-size: 15px; font-weight: bold; }
QWidget#pnBase { background: #1d2a36; }
QWidget#pnBase QLabel { color: white; font-size: 12px; }
QWidget#pnBase QLabel#lblValorTotal { color: #f1c40f; font-size: 30px; font-weight: bold; }
QLabel#lblTotalP { font-size: 22px; font-weight: bold; }
)";

// The order of the titles is the column order preencherItens writes its cells in; change the two
// together. The hand-made header of the PDV page repeats the same order.
const QStringList& titulosItens()
{
    static const QStringList t {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                QStringLiteral("Qtde"), QStringLiteral("Und"), QStringLiteral("Preço"), QStringLiteral("Total")};
    return t;
}

// The item grid of the restaurant and delivery pages: the sale's items, read-only.
QTableWidget* novaGradeItens()
{
    auto* g = new QTableWidget(0, 7);
    g->setHorizontalHeaderLabels(titulosItens());
    g->verticalHeader()->setVisible(false);
    // The columns share the width equally. The delivery page keeps this; the restaurant page
    // replaces it with content-sized columns once the grid is made.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    return g;
}

// Rewrites the whole grid from the sale's items, one row per item. Setting the row count first
// drops surplus rows when the sale has shrunk, and setItem hands the new cell to the grid, which
// deletes the one it replaces. Columns 2 (description) and 4 (unit) stay left-aligned; the other
// five hold numbers and go to the right.
void preencherItens(QTableWidget* grade, const QList<ItemVenda>& itens)
{
    grade->setRowCount(static_cast<int>(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const ItemVenda& i = itens[r];
        const QStringList celulas {QString::number(i.item), QString::number(i.produto), i.descricao, i.qtd.toStringBR(3),
                                   i.unidade, i.preco.toStringBR(2), i.total.toStringBR(2)};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* it = new QTableWidgetItem(celulas[c]);
            if (c != 2 && c != 4)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(r, c, it);
        }
    }
}

} // namespace

// The order of the steps matters. The logic object and its hooks come first, then montar creates
// and registers the widgets, then FormCreate prepares the state, then the three screen helpers
// attach themselves to the finished window, and the closing atualizar copies the state to the
// widgets.
TFrmPDV::TFrmPDV(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("TFrmPDV"));
    setWindowTitle(QStringLiteral("PDV"));
    // The stock module comes from the caller, else from the shared instance, else a private one is
    // made. m_estoqueProprio stays empty in the first two cases and otherwise keeps the private
    // instance alive after the constructor, since the logic and the helpers are handed a reference
    // to it.
    if (!estoque)
        estoque = TDMEstoque::DMEstoque();
    if (!estoque) {
        m_estoqueProprio = std::make_unique<TDMEstoque>(dados);
        estoque = m_estoqueProprio.get();
    }
    m_logica = std::make_unique<PDVLogica>(dados, dialogos, *estoque);
    // The dialogs built in this class are run through this replaceable function instead of calling
    // exec directly, so whoever sets another one decides how they are run.
    executarModal = [](QDialog& d) { return d.exec(); };
    // When a sale is cancelled, btnCancVendaClick ignores what this call returns and reads
    // m_dados.vAutorizar afterwards. It sets that flag to false just before asking, so a dialog
    // that leaves it untouched counts as a refusal.
    m_logica->supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica->suprimentoSangria = [this](const QString& tipo) {
        TFrmSuprimento_Sangria f(m_dados, m_dialogos, TDMImpressao::global(m_dados), tipo, m_logica->vConta(), this);
        executarModal(f);
    };
    // Shared by the closing summary and the view-only one. With somenteVer true the result is
    // false whatever happened in the dialog; otherwise it tells whether the closing was finished.
    // The hooks below copy this lambda, because the local variable is gone when the constructor
    // returns.
    const auto resumo = [this](bool somenteVer) {
        TfrmResumoCaixa f(m_dados, m_dialogos, m_dados.Lote, m_dados.idUsuario, 1, somenteVer, m_logica->vConta(), this);
        executarModal(f);
        return !somenteVer && f.logica().finalizado();
    };
    m_logica->resumoCaixa = [resumo] { return resumo(false); };
    // F7: the payment screen of the open sale; true when it finished the sale.
    m_logica->pagamento = [this](int venda) {
        TfrmFechaVenda f(m_dados, m_dialogos, this);
        // If the payment screen cannot open the sale it is not shown at all. The false goes back
        // to btnFinalizaClick, which then skips FinalizaVenda, so the sale stays as it was;
        // closing the screen without finishing has the same effect.
        if (!f.abrir(venda))
            return false;
        executarModal(f);
        return f.logica().vFinalizou;
    };
    m_logica->resumoVisualizar = [resumo] { resumo(true); };
    // "Receber Parcela": the receivables list in cash-register mode, receipts tied to this session.
    m_logica->receberParcela = [this] { financeiro::abrirReceberCaixa(m_dados, m_dialogos, m_dados.Lote, this); };
    m_logica->reimprimir = [this] {
        TfrmReimprimir f(m_dados, m_dialogos, impressaoFiscal(m_dados), this);
        executarModal(f);
    };
    // One borderless window over the whole screen.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // There may be no primary screen, in which case the window keeps its default geometry.
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    montar();
    // The timer is made after montar, which is why the tab handler connected there tests m_timer
    // before starting it.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerCaixaFechado"));
    // One check per start, half a second later. It is started on the first show and after the
    // operator changes the mode, so the window can settle before a dialog covers it.
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    // The flag starts as false and the call runs under protegido, so a failing check shows its
    // message and does not go on to open the cash dialog.
    connect(m_timer, &QTimer::timeout, this, [this] {
        bool abrir = false;
        protegido([&] { abrir = m_logica->TimerCaixaFechadoTimer(); });
        if (abrir) {
            // Lets pending paint and input events through, so the screen behind is up to date
            // before caixaClick blocks in a modal dialog.
            QCoreApplication::processEvents();
            caixaClick();
        }
    });
    // An error here is reported and construction goes on. Whether the screen may stay open is
    // decided later, when showEvent asks fechar().
    protegido([this] { m_logica->FormCreate(); });
    // The helpers receive this window itself, so they are created after its widgets are registered
    // and after FormCreate. Until m_restaurante exists, atualizar skips the tables.
    m_entradaItens = std::make_unique<EntradaItensTela>(*this, dados, dialogos, *estoque);
    m_pedidos = std::make_unique<PedidosTela>(*this, dados, dialogos, *estoque);
    m_restaurante = std::make_unique<RestauranteTela>(*this, dados, dialogos);
    atualizar();
}

// Defined in this file because deleting the objects behind the unique_ptr members needs their
// complete types, which the includes above supply.
TFrmPDV::~TFrmPDV() = default;

// Offers the action to the acaoItens hook first; the logic gets it only when no hook is set or the
// hook returns false. A hook that returns true has dealt with the action entirely.
void TFrmPDV::executar(Acao a)
{
    if (!(acaoItens && acaoItens(a)))
        m_logica->executar(a);
}

// Gives the widget one name for three uses: the style sheet selector, the lookup through
// componente and the key that atualizar passes to the logic's visivel and habilitado. Names must
// be unique, as a second insert replaces the first, and they are case-sensitive: edtQtdP and
// EdtQtdD really differ in their first letter.
void TFrmPDV::registrar(QWidget* w, const QString& nome)
{
    w->setObjectName(nome);
    m_componentes.insert(nome, w);
}

// Without focus the button leaves the cursor in the entry field when clicked, and without
// autoDefault the dialog does not press it on Enter. The button has no parent yet; the layout it
// is added to provides one.
QPushButton* TFrmPDV::botaoMenu(const QString& nome, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto);
    registrar(b, nome);
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumHeight(40);
    return b;
}

// The colours are filled in by a single arg call with two values: %1 is the shared panel colour
// and %2 the hover colour of this button. As in botaoMenu, clicking must not take the focus from
// the product field.
QPushButton* TFrmPDV::painelAcao(const QString& nome, const QString& texto, const QString& corHover)
{
    auto* b = new QPushButton(texto);
    registrar(b, nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; padding: 10px; font-size: 14px;"
                                    " font-weight: bold; } QPushButton:hover { background: %2; }")
                         .arg(QLatin1String(corPainel), corHover));
    return b;
}

// These are plain labels, yet their names start with "btn", so atualizar shows, hides and enables
// them by the same rules as real buttons.
QLabel* TFrmPDV::rotuloAtalho(const QString& nome, const QString& texto)
{
    auto* l = new QLabel(texto);
    registrar(l, nome);
    return l;
}

// Builds the whole window in code. Two orders must hold: a widget is registered before componente
// looks it up for a connection, and the key filter is installed at the very end, when the widgets
// it has to cover exist.
void TFrmPDV::montar()
{
    setStyleSheet(QString::fromLatin1(estiloTela));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Top bar: caption, mode combo (hidden), close label.
    auto* topo = new QWidget;
    registrar(topo, QStringLiteral("pnTopo"));
    // Makes the plain widget paint the background that the style sheet sets for its name; pnMenu,
    // pnBase and the restaurant bar do the same.
    topo->setAttribute(Qt::WA_StyledBackground);
    auto* lt = new QHBoxLayout(topo);
    lt->setContentsMargins(8, 4, 8, 4);
    m_legenda = new QLabel;
    registrar(m_legenda, QStringLiteral("LabelCaption"));
    m_modo = new QComboBox;
    registrar(m_modo, QStringLiteral("cbTelaPDV"));
    m_modo->addItems({QStringLiteral("PDV"), QStringLiteral("Restaurante"), QStringLiteral("Delivery")});
    // The combo only mirrors the mode: atualizar sets its index and nothing in this method listens
    // to it. A mode change by the operator comes from the page tabs.
    m_modo->setVisible(false);
    auto* fechar = new QLabel(QStringLiteral("X  "));
    registrar(fechar, QStringLiteral("lblClose"));
    fechar->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so eventFilter catches the mouse release on it. The loop at
    // the end of montar installs the same filter again, which is harmless: Qt moves an already
    // installed filter instead of calling it twice.
    fechar->installEventFilter(this);
    lt->addWidget(m_legenda, 1);
    lt->addWidget(m_modo);
    lt->addWidget(fechar);
    raiz->addWidget(topo);

    // NFC-e replaced in contingency still open at the authority: said above everything, with the
    // time left to cancel each, until they are resolved.
    m_avisoFiscal = new QLabel;
    registrar(m_avisoFiscal, QStringLiteral("lblAvisoFiscal"));
    m_avisoFiscal->setWordWrap(true);
    m_avisoFiscal->setStyleSheet(QStringLiteral("QLabel { background: #fdebd0; color: #922b21; font-weight: bold; padding: 4px 8px; "
                                                "border-bottom: 2px solid #c0392b; }"));
    // Hidden until atualizar finds a text in avisoFiscal(); an empty text hides it again and gives
    // the space back to the pages.
    m_avisoFiscal->setVisible(false);
    raiz->addWidget(m_avisoFiscal);

    auto* meio = new QHBoxLayout;
    meio->setSpacing(0);
    raiz->addLayout(meio, 1);

    // Left column: the twelve buttons.
    auto* menu = new QWidget;
    registrar(menu, QStringLiteral("pnMenu"));
    menu->setAttribute(Qt::WA_StyledBackground);
    menu->setFixedWidth(160);
    auto* lm = new QVBoxLayout(menu);
    lm->setContentsMargins(6, 6, 6, 6);
    lm->setSpacing(4);
    // Object name, caption and tooltip of each button. Captions and tooltips are decoded as UTF-8
    // because of their accents. The keys named in them are just text: which key does what is
    // decided by acaoDaTecla in the logic, so a changed shortcut has to be changed in both places.
    const QList<std::array<const char*, 3>> botoes {
        {"btnCaixa", "F2 | Caixa", "F2 - Abrir\\Fechar o Caixa."},
        {"btnVendedor", "F3 | Vendedor", "F3 - Seleciona Vendedor"},
        {"btnImportar", "F5 | Importar", "F5 - Importar Pedido\\Orçamento\\O.S"},
        {"btnResumo", "F8 | Resumo", "F8 - Resumo do Caixa"},
        {"btnSangria", "F9 | Retirada", "F9 - Retirada\\Sangria do caixa."},
        {"BtnSuprimento", "F10 | Suprimento", "F10 - Suprimento do caixa"},
        {"btnReceber", "Receber Parcela", "Ctrl + R | Receber Parcela"},
        {"btnBuscaPreco", "Busca Preço", "Ctrl+L | Busca Preço"},
        {"btnGaveta", "Abrir Gaveta", ""},
        {"btnClientes", "Clientes", ""},
        {"btnReimprimir", "Reimprimir", "Ctrl + I  Reimprimir NFCe"},
        {"btnDesconto", "Desconto", "Ctrl + D  Desconto no Item"},
    };
    for (const auto& b : botoes) {
        QPushButton* p = botaoMenu(QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), QString::fromUtf8(b[2]));
        lm->addWidget(p);
    }
    lm->addStretch(1);
    // The cash button does not go through executar like the ones below: caixaClick chooses between
    // opening and closing, runs the dialog and may end the window.
    connect(qobject_cast<QPushButton*>(componente(QStringLiteral("btnCaixa"))), &QPushButton::clicked, this,
            [this] { caixaClick(); });
    const QList<std::pair<const char*, Acao>> cliques {{"btnVendedor", Acao::Vendedor},
                                                       {"btnImportar", Acao::Importar},
                                                       {"btnResumo", Acao::Resumo},
                                                       {"btnSangria", Acao::Retirada},
                                                       {"BtnSuprimento", Acao::Suprimento},
                                                       {"btnReimprimir", Acao::Reimprimir},
                                                       {"btnDesconto", Acao::Desconto}};
    for (const auto& [nome, acao] : cliques) {
        // A structured binding cannot be captured by a lambda in C++17, so the action is copied to
        // a plain variable first.
        const Acao a = acao;
        // atualizar stands outside protegido, so the screen is refreshed even when the action
        // failed halfway and showed a message.
        connect(qobject_cast<QPushButton*>(componente(QString::fromLatin1(nome))), &QPushButton::clicked, this,
                [this, a] { protegido([&] { executar(a); }); atualizar(); });
    }
    // The drawer hangs on the fiscal receipt printer; with that printer inactive the button does nothing.
    connect(qobject_cast<QPushButton*>(componente(QStringLiteral("btnGaveta"))), &QPushButton::clicked, this,
            [this] { protegido([&] { abrirGaveta(impressaoFiscal(m_dados)); }); });
    meio->addWidget(menu);

    // Centre: the three mode pages.
    auto* conteiner = new QWidget;
    registrar(conteiner, QStringLiteral("pnConteiner"));
    auto* lc = new QVBoxLayout(conteiner);
    lc->setContentsMargins(6, 6, 6, 6);
    // The page index is cast straight to Modo and back, here, in atualizar and in the tab handler.
    // The pages must therefore be added in the order of the enumeration: PDV, Restaurante,
    // Delivery.
    m_paginas = new QTabWidget;
    registrar(m_paginas, QStringLiteral("PageControl2"));
    m_paginas->setDocumentMode(true);
    lc->addWidget(m_paginas);
    meio->addWidget(conteiner, 1);

    // PDV page.
    {
        auto* pagina = new QWidget;
        registrar(pagina, QStringLiteral("TabPDV"));
        auto* painel = new QWidget(pagina);
        registrar(painel, QStringLiteral("PanelPDV"));
        auto* lp = new QVBoxLayout(pagina);
        lp->setContentsMargins(0, 0, 0, 0);
        lp->addWidget(painel);
        auto* g = new QGridLayout(painel);
        g->setContentsMargins(0, 0, 0, 0);

        auto* grupo = new QGroupBox(QStringLiteral("F12  Código | Código de Barras | Descrição | Referência"));
        auto* lgrupo = new QHBoxLayout(grupo);
        auto* produto = new QLineEdit;
        registrar(produto, QStringLiteral("EdtProdutoP"));
        produto->setMinimumHeight(36);
        QFont f = produto->font();
        f.setPointSize(14);
        produto->setFont(f);
        auto* avancada = new QPushButton(QStringLiteral("F4 - Busca"));
        registrar(avancada, QStringLiteral("btnAvancada"));
        avancada->setToolTip(QStringLiteral("F4 - Busca avançada de produtos."));
        avancada->setFocusPolicy(Qt::NoFocus);
        avancada->setAutoDefault(false);
        connect(avancada, &QPushButton::clicked, this, [this] { protegido([&] { executar(Acao::BuscaAvancada); }); });
        lgrupo->addWidget(produto, 1);
        lgrupo->addWidget(avancada);
        g->addWidget(grupo, 0, 0);

        // Item grid, its seven header labels placed by the column layout, and the search grid over it.
        auto* areaGrade = new QWidget;
        auto* la = new QVBoxLayout(areaGrade);
        la->setContentsMargins(0, 0, 0, 0);
        la->setSpacing(0);
        m_cabecalho = new QWidget;
        m_cabecalho->setFixedHeight(22);
        m_cabecalho->setStyleSheet(QStringLiteral("background: #1d2a36; color: white; font-weight: bold;"));
        // The captions are children of the strip but in no layout, because aplicarColunas places
        // each one with move. Their order must match the rotulos positions of the column layout.
        for (const char* t : {"Item", "Código", "Descrição", "Qtde", "Und", "Preço", "Total"}) {
            auto* l = new QLabel(QString::fromUtf8(t), m_cabecalho);
            l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
            m_rotulosColunas << l;
        }
        la->addWidget(m_cabecalho);
        m_itens = new QTableWidget(0, 7);
        registrar(m_itens, QStringLiteral("DBGridP"));
        // The grid's own header is hidden because the strip above it takes its place.
        m_itens->horizontalHeader()->setVisible(false);
        m_itens->verticalHeader()->setVisible(false);
        m_itens->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_itens->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_itens->setAlternatingRowColors(true);
        la->addWidget(m_itens, 1);
        // The search grid is a child of the area but not part of its layout, so it can lie over
        // the item grid without pushing it aside. Its visibility is also a state: tratarTecla
        // reports it to the logic, which may give a key another meaning while the search is open.
        m_busca = new QTableWidget(0, 7, areaGrade);
        registrar(m_busca, QStringLiteral("DBGridBuscaP"));
        m_busca->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Preço"),
                                            QStringLiteral("Estoque"), QStringLiteral("Und"), QStringLiteral("Referência"),
                                            QStringLiteral("Est. Fiscal")});
        m_busca->setVisible(false);
        g->addWidget(areaGrade, 1, 0);

        // Right: quantity, price, item total, picture.
        auto* direita = new QWidget;
        direita->setFixedWidth(220);
        auto* ld = new QVBoxLayout(direita);
        ld->setContentsMargins(6, 0, 0, 0);
        // Adds a caption and a right-aligned field to the right column, and registers the field so
        // that atualizar can switch it to read-only by name.
        const auto campo = [&](const QString& rotulo, const QString& nome, const QString& valor) {
            ld->addWidget(new QLabel(rotulo));
            auto* e = new QLineEdit(valor);
            registrar(e, nome);
            e->setAlignment(Qt::AlignRight);
            e->setMinimumHeight(32);
            QFont fe = e->font();
            fe.setPointSize(13);
            e->setFont(fe);
            ld->addWidget(e);
        };
        campo(QStringLiteral("Quantidade"), QStringLiteral("edtQtdP"), QStringLiteral("1"));
        campo(QStringLiteral("Preço"), QStringLiteral("edtPrecoP"), QStringLiteral("0,00"));
        ld->addWidget(new QLabel(QStringLiteral("Total do Item")));
        auto* totalItem = new QLabel(QStringLiteral("0,00"));
        registrar(totalItem, QStringLiteral("lblTotalP"));
        totalItem->setAlignment(Qt::AlignRight);
        ld->addWidget(totalItem);
        auto* imagem = new QLabel;
        registrar(imagem, QStringLiteral("imaPDVProduto"));
        imagem->setMinimumHeight(150);
        imagem->setFrameShape(QFrame::StyledPanel);
        imagem->setAlignment(Qt::AlignCenter);
        imagem->setText(QStringLiteral("Quorel"));
        ld->addWidget(imagem, 1);
        // Spans rows 0 and 1, beside both the product field and the grid. Row 2 is left for the
        // action panels, which span the two columns.
        g->addWidget(direita, 0, 1, 2, 1);

        // Action panels under the grid.
        auto* acoes = new QHBoxLayout;
        acoes->addWidget(painelAcao(QStringLiteral("btnFinaliza"), QStringLiteral("F7 | Concluir venda"), QStringLiteral("#2471a3")));
        acoes->addWidget(
            painelAcao(QStringLiteral("btnRemoveProduto"), QStringLiteral("F11 | Remove Item"), QStringLiteral("#c0392b")));
        acoes->addWidget(painelAcao(QStringLiteral("btnCancVenda"), QStringLiteral("F6 | Cancela Venda"), QStringLiteral("#c0392b")));
        acoes->addWidget(painelAcao(QStringLiteral("btnDelItem"), QStringLiteral("Del | Deleta Item"), QStringLiteral("#c0392b")));
        g->addLayout(acoes, 2, 0, 1, 2);
        g->setRowStretch(1, 1);
        const QList<std::pair<const char*, Acao>> acoesClique {{"btnFinaliza", Acao::ConcluirVenda},
                                                               {"btnRemoveProduto", Acao::RemoverItem},
                                                               {"btnCancVenda", Acao::CancelarVenda},
                                                               {"btnDelItem", Acao::DeletarItem}};
        for (const auto& [nome, acao] : acoesClique) {
            const Acao a = acao;
            connect(qobject_cast<QPushButton*>(componente(QString::fromLatin1(nome))), &QPushButton::clicked, this, [this, a] {
                protegido([&] { executar(a); });
                atualizar();
            });
        }
        m_paginas->addTab(pagina, QStringLiteral("PDV"));
    }

    // Restaurant page: the order panel (the entry fields and items of the current table, the
    // bar of the table and ticket commands) and the tables on the right.
    {
        auto* pagina = new QWidget;
        registrar(pagina, QStringLiteral("tabRestaurante"));
        auto* lp = new QHBoxLayout(pagina);
        lp->setContentsMargins(0, 0, 0, 0);
        lp->setSpacing(6);
        auto* painel = new QWidget;
        registrar(painel, QStringLiteral("pnRestaurante"));
        auto* lpr = new QVBoxLayout(painel);
        lpr->setContentsMargins(0, 0, 0, 0);
        lpr->setSpacing(0);
        // The entry fields take the focus only while the current table is occupied.
        auto* entrada = new QWidget;
        // PanelRestaurante holds the entry fields and lies inside pnRestaurante, which also holds
        // the command bar. With two separate widgets the entry can be disabled while the bar stays
        // usable.
        registrar(entrada, QStringLiteral("PanelRestaurante"));
        auto* lr = new QGridLayout(entrada);
        lr->setContentsMargins(0, 0, 0, 6);
        auto* rotuloMesa = new QLabel;
        registrar(rotuloMesa, QStringLiteral("lblMesa"));
        rotuloMesa->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #1d2a36;"));
        rotuloMesa->setWordWrap(true);
        lr->addWidget(rotuloMesa, 0, 0, 1, 4);
        // Caption, object name, first column and number of columns. The product takes columns 0
        // and 1, the quantity column 2 and the price column 3, which fills the four columns of the
        // grid layout.
        const QList<std::tuple<const char*, const char*, int, int>> campos {
            {"Produto", "edtProdutoR", 0, 2}, {"Quantidade", "edtQtdR", 2, 1}, {"Preço", "edtPrecoR", 3, 1}};
        for (const auto& [rotulo, nome, coluna, largura] : campos) {
            lr->addWidget(new QLabel(QString::fromUtf8(rotulo)), 1, coluna, 1, largura);
            auto* e = new QLineEdit;
            registrar(e, QString::fromLatin1(nome));
            e->setMinimumHeight(30);
            lr->addWidget(e, 2, coluna, 1, largura);
        }
        lr->addWidget(new QLabel(QStringLiteral("Observação")), 3, 0, 1, 4);
        auto* obs = new QLineEdit;
        registrar(obs, QStringLiteral("edtOBSR"));
        lr->addWidget(obs, 4, 0, 1, 4);
        // The stretches add up to 6. The product field covers columns 0 and 1 and so gets 3 + 1 =
        // 4 parts of the spare width, the quantity and the price 1 part each.
        lr->setColumnStretch(0, 3);
        lr->setColumnStretch(1, 1);
        lr->setColumnStretch(2, 1);
        lr->setColumnStretch(3, 1);
        auto* grade = novaGradeItens();
        registrar(grade, QStringLiteral("DBGridR"));
        // Replaces the equal widths set by novaGradeItens: the columns fit their contents and the
        // description, column 2, takes what is left.
        grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        lr->addWidget(grade, 5, 0, 1, 4);
        lr->setRowStretch(5, 1);
        lpr->addWidget(entrada, 1);
        // The bar of the order panel: five commands, each named by its caption and its key.
        auto* barra = new QWidget;
        registrar(barra, QStringLiteral("pnBarraRestaurante"));
        barra->setAttribute(Qt::WA_StyledBackground);
        // The buttons are 60 high and the margins add 2 above and 2 below, 64 in all, so they fit
        // into the 66 without being cut.
        barra->setFixedHeight(66);
        barra->setStyleSheet(QStringLiteral("QWidget#pnBarraRestaurante { background: rgb(29, 42, 54); }"
                                            "QToolButton { color: white; background: transparent; border: none; font-size: 10px; }"
                                            "QToolButton:hover { background: #34495e; } QToolButton:disabled { color: #7f8c8d; }"));
        auto* lb = new QHBoxLayout(barra);
        lb->setContentsMargins(4, 2, 4, 2);
        lb->setSpacing(2);
        const QList<std::tuple<const char*, const char*, const char*, QStyle::StandardPixmap>> comandos {
            {"btnBarraAbrirMesa", "Abrir Mesa", "Ctrl + N Abrir Mesa", QStyle::SP_FileDialogNewFolder},
            {"btnBarraImprimeItem", "Imprimir Item", "Ctrl + E  Imprimir Item", QStyle::SP_FileIcon},
            {"btnBarraImprimePedido", "Imprimir Pedido", "Ctrl + S  Imprimir Pedido", QStyle::SP_FileDialogDetailedView},
            {"btnBarraTransferirMesa", "Transferir Mesa", "Ctrl + B Transferir Mesa", QStyle::SP_ArrowRight},
            {"btnBarraAtualizaMesa", "Atualizar Mesas", "Ctrl + M  Atualizar Mesas", QStyle::SP_BrowserReload},
        };
        // The names begin with "btn", and that prefix is what makes atualizar control these tool
        // buttons, since they are not QPushButtons.
        for (const auto& [nome, texto, dica, icone] : comandos) {
            auto* b = new QToolButton;
            registrar(b, QString::fromLatin1(nome));
            b->setText(QString::fromUtf8(texto));
            b->setToolTip(QString::fromUtf8(dica));
            b->setIcon(style()->standardIcon(icone));
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setFixedSize(87, 60);
            b->setFocusPolicy(Qt::NoFocus);
            lb->addWidget(b);
        }
        lb->addStretch(1);
        lpr->addWidget(barra);
        lp->addWidget(painel, 1);
        // The tables: four panels across, no scroll bar (the list scrolls with the keys and the
        // wheel).
        auto* mesas = new QListWidget;
        registrar(mesas, QStringLiteral("dbcMesas"));
        // Room for four panels of 84 plus the frame on both sides and 8 to spare: with a frame of
        // 1 that is 336 + 2 + 8 = 346. A narrower list would wrap after three panels if they are
        // laid out in a flow.
        mesas->setFixedWidth(4 * 84 + 2 * mesas->frameWidth() + 8);
        mesas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mesas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lp->addWidget(mesas);
        m_paginas->addTab(pagina, QStringLiteral("Restaurante"));
    }

    // Delivery page: customer by telephone, address, the order.
    {
        auto* pagina = new QWidget;
        registrar(pagina, QStringLiteral("tabDelivery"));
        auto* lp = new QVBoxLayout(pagina);
        auto* painel = new QWidget;
        registrar(painel, QStringLiteral("pnDelivery"));
        auto* ld = new QGridLayout(painel);
        ld->addWidget(new QLabel(QStringLiteral("F1 | Telefone")), 0, 0);
        auto* fone = new QLineEdit;
        registrar(fone, QStringLiteral("edtFone"));
        ld->addWidget(fone, 1, 0);
        ld->addWidget(new QLabel(QStringLiteral("Cliente")), 0, 1);
        auto* cliente = new QLineEdit;
        registrar(cliente, QStringLiteral("edtCliente"));
        cliente->setReadOnly(true);
        ld->addWidget(cliente, 1, 1, 1, 3);
        auto* endereco = new QLabel;
        registrar(endereco, QStringLiteral("pnEndereco"));
        ld->addWidget(endereco, 2, 0, 1, 4);
        // The spelling of these names is mixed, "edt" for some and "Edt" for others, and the
        // lookups in atualizar and campoProduto repeat it exactly.
        const QList<std::pair<const char*, const char*>> campos {{"Produto", "edtProdutoD"}, {"Quantidade", "EdtQtdD"}, {"Preço", "EdtPrecoD"}, {"Observação", "edtObsD"}};
        int col = 0;
        for (const auto& [rotulo, nome] : campos) {
            ld->addWidget(new QLabel(QString::fromUtf8(rotulo)), 3, col);
            auto* e = new QLineEdit;
            registrar(e, QString::fromLatin1(nome));
            ld->addWidget(e, 4, col++);
        }
        auto* grade = novaGradeItens();
        registrar(grade, QStringLiteral("DBGridD"));
        ld->addWidget(grade, 5, 0, 1, 4);
        auto* memo = new QPlainTextEdit;
        registrar(memo, QStringLiteral("DBMemo1"));
        memo->setMaximumHeight(60);
        ld->addWidget(memo, 6, 0, 1, 4);
        lp->addWidget(painel);
        m_paginas->addTab(pagina, QStringLiteral("Delivery"));
    }
    // The pages stay hidden until atualizar knows the mode. This is done before the signal is
    // connected, so the changes of current page it causes do not reach the logic as mode changes.
    for (int i = 0; i < 3; ++i)
        m_paginas->setTabVisible(i, false);
    // Handles a tab chosen by the operator. The flag filters out the changes atualizar makes
    // itself, and the index is negative when no page is current. An error in cbTelaPDVChange is
    // caught by protegido, so the flag is still cleared, and atualizar then puts the tab back on
    // the mode the logic really has.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (m_trocandoModo || i < 0)
            return;
        m_trocandoModo = true;
        protegido([&] { m_logica->cbTelaPDVChange(static_cast<Modo>(i)); });
        m_trocandoModo = false;
        atualizar();
        // The cash check runs again for the new mode. Starting a timer that is already running
        // begins its 500 ms anew, so quick changes of tab end in one check.
        if (m_timer)
            m_timer->start();
    });

    // Bottom: operator, store, customer, the sale total and the shortcut labels.
    auto* base = new QWidget;
    registrar(base, QStringLiteral("pnBase"));
    base->setAttribute(Qt::WA_StyledBackground);
    auto* lb = new QGridLayout(base);
    lb->setContentsMargins(10, 6, 10, 6);
    lb->addWidget(new QLabel(QStringLiteral("OPERADOR:")), 0, 0);
    m_operador = new QLabel;
    registrar(m_operador, QStringLiteral("lblOperador"));
    lb->addWidget(m_operador, 0, 1);
    auto* loja = new QHBoxLayout;
    loja->addWidget(new QLabel(QStringLiteral("Loja")));
    m_loja = new QLabel;
    registrar(m_loja, QStringLiteral("lblLoja"));
    loja->addWidget(m_loja, 1);
    lb->addLayout(loja, 0, 2);
    lb->addWidget(new QLabel(QStringLiteral("CLIENTE:")), 1, 0);
    auto* cli = new QLabel(QStringLiteral("Consumidor Final"));
    registrar(cli, QStringLiteral("lblCliente"));
    lb->addWidget(cli, 1, 1, 1, 2);
    auto* atalhos = new QHBoxLayout;
    atalhos->addWidget(rotuloAtalho(QStringLiteral("btnTef"), QStringLiteral("Ctrl + T Administrativo TEF")));
    atalhos->addWidget(rotuloAtalho(QStringLiteral("btnAtualizaMesa"), QStringLiteral("Ctrl + M  Atualizar Mesas")));
    atalhos->addWidget(rotuloAtalho(QStringLiteral("btnTransferirMesa"), QStringLiteral("Ctrl + B Transferir Mesa")));
    atalhos->addWidget(rotuloAtalho(QStringLiteral("btnImprimirPedidos"), QStringLiteral("Ctrl + S  Imprimir Pedido")));
    atalhos->addWidget(rotuloAtalho(QStringLiteral("btnImprimeItem"), QStringLiteral("Ctrl + E  Imprimir Item")));
    atalhos->addWidget(rotuloAtalho(QStringLiteral("btnAbrirMesa"), QStringLiteral("Ctrl + N Abrir Mesa")));
    atalhos->addStretch(1);
    lb->addLayout(atalhos, 2, 0, 1, 3);
    auto* rotuloTotal = new QLabel(QStringLiteral("Valor Total"));
    lb->addWidget(rotuloTotal, 0, 3, Qt::AlignRight);
    m_total = new QLabel(QStringLiteral("0,00"));
    registrar(m_total, QStringLiteral("lblValorTotal"));
    lb->addWidget(m_total, 1, 3, 2, 1, Qt::AlignRight);
    lb->setColumnStretch(2, 1);
    raiz->addWidget(base);

    m_status = new QStatusBar;
    registrar(m_status, QStringLiteral("StatusBar1"));

    // Joining the layout makes the status bar a child of the window, so the loop below finds it
    // too. That loop covers the widgets that exist at this moment; one created later needs its own
    // installEventFilter call to take part in the key preview.
    raiz->addWidget(m_status);

    // Key preview: the screen sees every key before the focused field.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The product field of the current mode. tratarTecla and focarProduto both rely on it, so a new
// mode needs its own case here or it falls back to the field of the PDV page.
QLineEdit* TFrmPDV::campoProduto() const
{
    switch (m_logica->modo()) {
    case Modo::Restaurante:
        return qobject_cast<QLineEdit*>(componente(QStringLiteral("edtProdutoR")));
    case Modo::Delivery:
        return qobject_cast<QLineEdit*>(componente(QStringLiteral("edtProdutoD")));
    case Modo::PDV:
        break;
    }
    return qobject_cast<QLineEdit*>(componente(QStringLiteral("EdtProdutoP")));
}

// Applies the widths the logic computes for the screen, to the item grid, the search grid and the
// loose captions of the header strip. It runs at the end of each atualizar, so widths the operator
// drags by hand do not last.
void TFrmPDV::aplicarColunas()
{
    // The window covers the primary screen, so that width counts even before the window is laid
    // out; without a screen the current widget width is used.
    const int largura = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : width();
    const LayoutColunas l = PDVLogica::tamanho(largura);
    for (int i = 0; i < l.itens.size(); ++i)
        m_itens->setColumnWidth(i, l.itens[i]);
    // A caption wider than its column (this font is wider than the one the widths were drawn
    // for) takes what it needs from the description column.
    int tomado = 0;
    // A column gets the larger of its planned width and what its caption needs, and tomado adds up
    // the excess. With 50 planned and 64 needed the column becomes 64 and tomado grows by 14. The
    // description, column 1, has a minimum of 0 because it is the one that pays.
    for (int i = 0; i < l.busca.size(); ++i) {
        const int minimo = i == 1 ? 0 : m_busca->horizontalHeader()->sectionSizeHint(i);
        const int w = std::max(l.busca[i], minimo);
        tomado += w - l.busca[i];
        m_busca->setColumnWidth(i, w);
    }
    // The description gives up the excess but keeps at least half its planned width. From 400 with
    // 14 taken it becomes 386; with 250 taken the difference would be 150, so the floor of 200
    // applies and the grid grows wider than planned.
    if (l.busca.size() > 1)
        m_busca->setColumnWidth(1, std::max(l.busca[1] - tomado, l.busca[1] / 2));
    m_busca->setColumnHidden(6, !m_logica->visivel(QStringLiteral("colEstoqueFiscal")));
    // rotulos is read with the index of the label, so the layout has to supply at least as many
    // positions as there are captions.
    for (int i = 0; i < m_rotulosColunas.size(); ++i) {
        // The layout places the caption by its character count; the label is as wide as its column.
        m_rotulosColunas[i]->move(l.rotulos[i], 2);
        // Outside a layout nothing else resizes the label, so it is fitted to its text here.
        m_rotulosColunas[i]->adjustSize();
    }
}

// Copies the state of the logic to the widgets, in that direction only. It is called after the
// actions and dialogs, successful or not, so handlers change the logic and leave the widgets to
// this method. A visibility or enabled state set on a registered button elsewhere is overwritten
// here.
void TFrmPDV::atualizar()
{
    PDVLogica& g = *m_logica;
    // Hiding tabs and setting the index can emit currentChanged. Without the flag the handler
    // would take that for a choice by the operator, change the mode and call atualizar again.
    m_trocandoModo = true;
    // The mode's own page is always there (a PDV terminal shows it without any tab).
    for (int i = 0; i < 3; ++i)
        m_paginas->setTabVisible(i, g.abaVisivel(static_cast<Modo>(i)) || i == static_cast<int>(g.modo()));
    // The three booleans are added as 0 or 1: one allowed mode gives 1 and hides the bar, two give
    // 2 and show it.
    m_paginas->tabBar()->setVisible(g.abaVisivel(Modo::PDV) + g.abaVisivel(Modo::Restaurante) + g.abaVisivel(Modo::Delivery) > 1);
    m_paginas->setCurrentIndex(static_cast<int>(g.modo()));
    m_modo->setCurrentIndex(static_cast<int>(g.modo()));
    m_trocandoModo = false;

    // Picks out QPushButtons by type, and tool buttons and shortcut labels by the prefix of their
    // name. Registered fields, grids and panels fail both tests and keep their visibility.
    for (auto it = m_componentes.cbegin(); it != m_componentes.cend(); ++it) {
        QWidget* w = it.value();
        if (qobject_cast<QPushButton*>(w) || it.key().startsWith(QLatin1String("btn")) || it.key().startsWith(QLatin1String("Btn"))) {
            w->setVisible(g.visivel(it.key()));
            w->setEnabled(g.habilitado(it.key()));
        }
    }
    // Disabling a panel disables the fields and grids inside it as well, and focarProduto relies
    // on that. The result of componente is used without a test here and in the loops below, so
    // these names must stay registered.
    for (const char* p : {"PanelPDV", "pnRestaurante", "pnDelivery"})
        componente(QString::fromLatin1(p))->setEnabled(g.habilitado(QString::fromLatin1(p)));
    for (const char* q : {"edtQtdP", "edtQtdR", "EdtQtdD"})
        qobject_cast<QLineEdit*>(componente(QString::fromLatin1(q)))->setReadOnly(g.somenteLeituraQtd());
    for (const char* p : {"edtPrecoP", "edtPrecoR", "EdtPrecoD"})
        qobject_cast<QLineEdit*>(componente(QString::fromLatin1(p)))->setReadOnly(g.somenteLeituraPreco());
    for (const char* c : {"EdtProdutoP", "edtProdutoR", "edtProdutoD"})
        qobject_cast<QLineEdit*>(componente(QString::fromLatin1(c)))->setPlaceholderText(g.dicaProduto());

    m_legenda->setText(g.legenda());
    m_avisoFiscal->setText(g.avisoFiscal());
    m_avisoFiscal->setVisible(!g.avisoFiscal().isEmpty());
    m_operador->setText(m_dados.vUsuario);
    // Session or pre-sale, operator and salesperson.
    QStringList paineis;
    // Empty panels are left out so that no separator stands alone: with texts in panels 0 and 2
    // only, the bar shows the two with a single bar between them.
    for (int i = 0; i < 4; ++i)
        if (!g.painel(i).isEmpty())
            paineis << g.painel(i);
    m_status->showMessage(paineis.join(QStringLiteral("   |   ")));
    m_total->setText(g.venda().total.toStringBR(2));

    // The three grids receive the same items whatever the mode, so no page keeps the lines of an
    // earlier sale when it comes to the front.
    for (const char* grade : {"DBGridP", "DBGridR", "DBGridD"})
        preencherItens(qobject_cast<QTableWidget*>(componente(QString::fromLatin1(grade))), g.itens());
    m_loja->setText(g.loja());
    aplicarColunas();
    if (m_restaurante)
        m_restaurante->mostrar();
    // Called last, so the hook finds the widgets already refreshed and can adjust them without
    // being overwritten in the same pass.
    if (aoAtualizar)
        aoAtualizar();
}

// Runs a piece of work from an event handler and turns its exceptions into messages, because an
// exception must not travel out through Qt's event loop. Erro is shown as a notice, other standard
// exceptions as an error. Whatever followed the throw inside fn is skipped, so callers give their
// result variables a default beforehand.
void TFrmPDV::protegido(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

// The picture runs as a modal dialog, so showEvent goes on to FormShow only after it has closed.
void TFrmPDV::ChamaAbertura()
{
    // Started on its own (not from the back office): the opening picture first.
    if (m_dados.vRetaguarda || m_logica->fechar())
        return;
    TfrmSplash splash(m_dados, m_dialogos, this);
    executarModal(splash);
}

void TFrmPDV::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_logica->fechar()) {
        // The window is still being shown at this point, and exec() enters its loop only after
        // that. Closing through a zero timer waits until the loop runs and can be ended.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
        return;
    }
    if (!m_mostrado) {
        // Set before the opening picture, because its modal loop handles further events and
        // another show event must not start this block again. Later shows, after a hide for
        // example, skip it too.
        m_mostrado = true;
        // Creation ends with the opening picture; it is shown once the screen is up.
        ChamaAbertura();
        protegido([this] { m_logica->FormShow(); });
        atualizar();
        m_timer->start();
        focarProduto(false);
    }
}

void TFrmPDV::focarProduto(bool selecionar)
{
    QLineEdit* campo = campoProduto();
    // The check is on the panel around the field, which also reports disabled when one of its own
    // ancestors is. A closed panel, or a restaurant entry that is locked, therefore leaves the
    // focus where it was.
    if (!campo || !campo->parentWidget()->isEnabled())
        return;
    campo->setFocus();
    if (selecionar)
        campo->selectAll();
}

// One entry point for the button, the two cash actions of the keyboard and the timer. A tagCaixa()
// of 2 takes the closing path; other values open the cash dialog. After closing, the window ends
// only if the logic asks for it through fechar().
void TFrmPDV::caixaClick()
{
    if (m_logica->tagCaixa() == 2) {
        protegido([&] { m_logica->FecharCaixa(); });
        atualizar();
        if (m_logica->fechar())
            done(QDialog::Accepted);
        return;
    }
    AbreCaixa();
}

void TFrmPDV::AbreCaixa()
{
    // btnFinalizaClick switches this same field to "FPG" during payment and back; here it is set
    // to this screen again before the dialog runs.
    m_dados.tela = QStringLiteral("PDV");
    TfrmAbreCaixa dialogo(m_dados, m_dialogos, m_logica.get(), this);
    executarModal(dialogo);
    // The result of the dialog is not looked at: the refresh reads from the logic whether the cash
    // was opened or not.
    atualizar();
    focarProduto(false);
}

void TFrmPDV::sair()
{
    // Ends with done and not with reject, which is overridden to come back to this question and
    // would ask again without end.
    if (m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja sair?"), QStringLiteral("Confirmação")))
        done(QDialog::Accepted);
}

void TFrmPDV::reject()
{
    // Esc and the window's close go through the same question.
    sair();
}

// Translates a key into an action and carries it out. True means the key is used up and must not
// reach the focused field; false lets it go on. It is called from eventFilter for the child
// widgets and from keyPressEvent for the dialog.
bool TFrmPDV::tratarTecla(QKeyEvent* e)
{
    Foco foco;
    // The logic knows nothing of widgets, so what the meaning of a key may depend on is collected
    // here: the open search, focus in an item grid, focus in the product field and whether that
    // field is empty. No widget may have the focus, hence the tests on focado.
    foco.buscaVisivel = m_busca->isVisible();
    QWidget* focado = QApplication::focusWidget();
    foco.emGradeItens = focado && (focado == m_itens || focado == componente(QStringLiteral("DBGridR")) || focado == componente(QStringLiteral("DBGridD")));
    QLineEdit* produto = campoProduto();
    foco.emCampoProduto = focado && focado == produto;
    // Despite its name this looks at the product field of the current mode, and a missing field
    // counts as empty.
    foco.campoProdutoPVazio = !produto || produto->text().isEmpty();
    const Acao a = m_logica->acaoDaTecla(e->key(), static_cast<int>(e->modifiers()), foco);
    if (a == Acao::Nenhuma)
        return e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12; // function keys never reach the fields
    switch (a) {
    case Acao::Sair:
        sair();
        break;
    case Acao::FocoTelefone:
        componente(QStringLiteral("edtFone"))->setFocus();
        break;
    case Acao::FocoProduto:
        focarProduto(true);
        break;
    // Both actions lead to the same method because caixaClick decides by itself, from tagCaixa(),
    // whether to open or to close.
    case Acao::AbrirCaixa:
    case Acao::FecharCaixa:
        caixaClick();
        break;
    case Acao::ConcluirVenda:
        try {
            m_logica->executar(a);
        } catch (const Erro& ex) {
            // A delivery sale without its customer: back to the telephone.
            m_dialogos.mensagem(ex.mensagem(), Dialogos::Tipo::Aviso);
            if (m_logica->modo() == Modo::Delivery && componente(QStringLiteral("pnDelivery"))->isEnabled())
                componente(QStringLiteral("edtFone"))->setFocus();
        } catch (const std::exception& ex) {
            m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
        }
        atualizar();
        focarProduto(false);
        break;
    // The remaining actions pass through executar, so the acaoItens hook sees them before the
    // logic does, just as for a click on the matching button.
    default:
        protegido([&] { executar(a); });
        atualizar();
        focarProduto(false);
        break;
    }
    return true;
}

// Sees the events of the child widgets before they do. A key that tratarTecla does not use
// continues to the widget as usual.
bool TFrmPDV::eventFilter(QObject* obj, QEvent* e)
{
    // The dialogs opened from here have this window as parent but are windows of their own, so
    // comparing window() keeps their keys out of the sale's shortcuts. The type test comes before
    // the cast because a filter can be given objects that are not widgets.
    if (e->type() == QEvent::KeyPress && isVisible() && obj->isWidgetType()
        && static_cast<QWidget*>(obj)->window() == this) {
        if (tratarTecla(static_cast<QKeyEvent*>(e)))
            return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && obj == componente(QStringLiteral("lblClose"))) {
        sair();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

// The filter is installed on the children, not on the dialog, so this catches the keys sent to the
// dialog itself and those no child accepted.
void TFrmPDV::keyPressEvent(QKeyEvent* e)
{
    // Esc and Enter are the screen's own: never the dialog's reject or default button.
    if (!tratarTecla(e) && e->key() != Qt::Key_Escape && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        QDialog::keyPressEvent(e);
}

// --- TfrmAbreCaixa ------------------------------------------------------------------------------

TfrmAbreCaixa::TfrmAbreCaixa(TDados& dados, Dialogos& dialogos, PDVLogica* pdv, QWidget* parent)
    : QDialog(parent)
    , m_logica(dados, dialogos, pdv)
{
    setObjectName(QStringLiteral("frmAbreCaixa"));
    setWindowTitle(QStringLiteral("Abertura de Caixa"));
    setWindowState(Qt::WindowMaximized);
    // Without a window manager (a bare counter) the state alone does not fill the screen.
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    setStyleSheet(QStringLiteral("QDialog { background: #eef1f4; } QLabel#titulo { font-size: 26px; font-weight: bold; color: #1d2a36; }"
                                 "QComboBox, QLineEdit { font-size: 20px; min-height: 40px; }"
                                 "QPushButton { font-size: 16px; font-weight: bold; min-height: 44px; min-width: 160px; color: white;"
                                 " background: #1d2a36; border: none; } QPushButton:focus { background: #2471a3; }"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addStretch(1);
    auto* caixa = new QFrame;
    caixa->setFrameShape(QFrame::StyledPanel);
    caixa->setMaximumWidth(520);
    auto* l = new QVBoxLayout(caixa);
    auto* titulo = new QLabel(QStringLiteral("Abertura de Caixa"));
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    l->addWidget(new QLabel(QStringLiteral("Caixa")));
    m_caixa = new QComboBox;
    m_caixa->setObjectName(QStringLiteral("cbCaixa"));
    l->addWidget(m_caixa);
    l->addWidget(new QLabel(QStringLiteral("Valor")));
    m_valor = new QLineEdit(QStringLiteral("0,00"));
    m_valor->setObjectName(QStringLiteral("edtValor"));
    m_valor->setAlignment(Qt::AlignRight);
    // The filter restricts what can be typed into the amount and handles F10, Esc and Enter before
    // the field does. The account combo gets it as well, for those three keys.
    m_valor->installEventFilter(this);
    l->addWidget(m_valor);
    auto* botoes = new QHBoxLayout;
    m_abrir = new QPushButton(QStringLiteral("F10 | Abrir"));
    m_abrir->setObjectName(QStringLiteral("btnAbrir"));
    m_cancelar = new QPushButton(QStringLiteral("Esc | Sair"));
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enter moves between the fields in this dialog, so neither button may become the default that
    // Enter would press.
    m_abrir->setAutoDefault(false);
    m_cancelar->setAutoDefault(false);
    botoes->addWidget(m_abrir);
    botoes->addWidget(m_cancelar);
    l->addLayout(botoes);
    auto* centro = new QHBoxLayout;
    centro->addStretch(1);
    centro->addWidget(caixa, 2);
    centro->addStretch(1);
    raiz->addLayout(centro);
    raiz->addStretch(2);
    connect(m_abrir, &QPushButton::clicked, this, &TfrmAbreCaixa::btnAbrirClick);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmAbreCaixa::btnCancelarClick);
    m_caixa->installEventFilter(this);
    m_semCaixa = new QLabel(AbreCaixaLogica::semCaixa());
    m_semCaixa->setObjectName(QStringLiteral("lblSemCaixa"));
    m_semCaixa->setWordWrap(true);
    m_semCaixa->setStyleSheet(QStringLiteral("color: #a93226; font-weight: bold;"));
    // Placed directly under the combo by looking up the combo's position, so fields added above it
    // do not shift the warning.
    l->insertWidget(l->indexOf(m_caixa) + 1, m_semCaixa);
    // Comes last because it fills the combo and shows or hides the warning, and both must exist.
    carregar();
}

// Clearing first lets the method run again without doubling the accounts. The code is stored as
// item data behind the description, and btnAbrirClick reads it back from there.
void TfrmAbreCaixa::carregar()
{
    m_caixa->clear();
    for (const AbreCaixaLogica::Conta& c : m_logica.contas())
        m_caixa->addItem(c.descricao, c.codigo);
    // When the initial account is not in the list findData returns -1, and nothing is selected
    // instead of a wrong account.
    m_caixa->setCurrentIndex(m_caixa->findData(m_logica.contaInicial()));
    m_semCaixa->setVisible(m_caixa->count() == 0);
}

void TfrmAbreCaixa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Reads the accounts again only if there were none, so an account already chosen is not reset
    // when the dialog is shown once more.
    if (m_caixa->count() == 0)
        carregar();
    m_valor->setFocus();
    m_valor->selectAll();
}

void TfrmAbreCaixa::btnAbrirClick()
{
    // Without a selection -1 is passed, since currentData would be invalid and toInt would turn it
    // into 0. The amount goes over as typed; reading it is left to AbrePDV, and a false from there
    // keeps the dialog open.
    const int conta = m_caixa->currentIndex() < 0 ? -1 : m_caixa->currentData().toInt();
    if (m_logica.AbrePDV(conta, m_valor->text()))
        done(QDialog::Accepted);
}

// The logic may refuse to leave, and then the dialog stays open.
void TfrmAbreCaixa::btnCancelarClick()
{
    if (m_logica.sair())
        done(QDialog::Rejected);
}

// Closing the window also arrives here, so it obeys the same check as the button. btnCancelarClick
// ends with done, which does not call reject again.
void TfrmAbreCaixa::reject()
{
    btnCancelarClick();
}

bool TfrmAbreCaixa::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Forwarded by hand and marked as handled, so the combo or the field cannot use these keys
        // for itself and the button is pressed once.
        if (k->key() == Qt::Key_F10 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild(); // Enter moves to the next field
            return true;
        }
        // Keys without text, such as the arrows, and combinations with Ctrl, such as copy and
        // paste, pass unfiltered. Pasted text is therefore not checked here.
        if (obj == m_valor && !k->text().isEmpty() && !(k->modifiers() & Qt::ControlModifier)) {
            const QChar c = k->text().at(0);
            // Backspace carries a control character as its text, so it has to be let through by
            // key code.
            if (!AbreCaixaLogica::teclaAceita(c) && k->key() != Qt::Key_Backspace)
                return true; // dropped
        }
    }
    return QDialog::eventFilter(obj, e);
}

// Uses click() instead of calling the handlers directly, so a disabled button also blocks its key.
// Esc is taken here before QDialog would turn it into reject.
void TfrmAbreCaixa::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        m_abrir->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        m_cancelar->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace quorel::pos
