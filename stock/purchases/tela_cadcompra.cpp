/*
 * Runs the purchase entry window: header, item grid, parameters, totals and buttons, all drawn
 * from one logic object that holds the purchase. What is typed goes from a widget to that object,
 * and the widgets are then refilled from it, so a refused or reformatted value snaps back to what
 * is stored. Filling and typing share the same signals, so m_preenchendo is raised while code
 * writes to the widgets and several handlers do nothing while it is set. The logic calls back
 * through three hooks to open the grade and instalment windows and to ask for a redraw. Keys are
 * caught by event filters before the focused widget sees them. Callers open the purchase in the
 * logic first, then load the window, then execute it.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "issuing/editor_produto.h"
#include "people/telas.h"
#include "people/telas_comum.h"
#include "stock/purchases/telas_compra.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::compras {

using estoque::executarAcao;

// The lines of the purchase as an editable grid: what a cell shows comes from the logic (the line
// being edited in place of its stored copy), what is typed goes to it.
class ModeloItensCompra : public QAbstractTableModel {
public:
    // Keeps references only: the logic and the dialogs object must outlive the use of the model.
    // No line is cached here, so a change in the logic shows as soon as the view is told to ask
    // again.
    ModeloItensCompra(CadCompraLogica& logica, Dialogos& dialogos, QObject* pai)
        : QAbstractTableModel(pai)
        , m_logica(logica)
        , m_dialogos(dialogos)
    {
    }
    // A valid parent means a cell is asked for children; a flat table must answer 0 there, here
    // and in columnCount.
    int rowCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : int(m_logica.quantidadeLinhas()); }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : int(colunasItens().size()); }
    // Answers each role in turn: alignment, background, then text. The column is looked up by
    // position in colunasItens, and its field name decides which member of the line is shown.
    QVariant data(const QModelIndex& i, int papel) const override
    {
        // The row is checked against the live count because the logic may have lost lines since
        // the view last asked.
        if (!i.isValid() || i.row() >= rowCount())
            return {};
        const ColunaItens& c = colunasItens()[i.column()];
        // A column with decimais of 0 or more is a number and goes right; a negative value marks
        // text, which goes left.
        if (papel == Qt::TextAlignmentRole)
            return c.decimais >= 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        // The edited line's yellow is tested before the stripes, so it wins on odd and even rows
        // alike.
        if (papel == Qt::BackgroundRole) {
            if (i.row() == m_logica.linhaEditada())
                return QColor(255, 255, 204);
            // Odd records on the program's light colour (15854823), even ones white.
            return i.row() % 2 == 0 ? QColor(0xE7, 0xEB, 0xF1) : QColor(Qt::white);
        }
        if (papel != Qt::DisplayRole && papel != Qt::EditRole)
            return {};
        const LinhaCompra& l = m_logica.linha(i.row());
        const QString& campo = c.campo;
        // A line that has no product yet holds 0 or less, shown as an empty cell instead of a zero
        // code.
        if (campo == QLatin1String("FK_PRODUTO"))
            return l.produto > 0 ? QString::number(l.produto) : QString();
        if (campo == QLatin1String("ITEM"))
            return l.item;
        // Without the search by part the cell is edited in a combo box whose entries are found by
        // product code, so the edit role gives the code while the display role gives the
        // description. DelegadoProduto depends on this when it reads and compares the cell.
        if (campo == QLatin1String("DESCRICAO"))
            return papel == Qt::EditRole && !m_logica.pesquisaPorParte() ? QVariant(l.produto) : QVariant(l.descricao);
        if (campo == QLatin1String("CFOP"))
            return l.cfop;
        if (campo == QLatin1String("CST_ICM"))
            return l.cst;
        if (campo == QLatin1String("CSOSN"))
            return l.csosn;
        // The remaining columns are numeric values fetched by field name and formatted with the
        // column's decimals. A text column added to colunasItens needs its own branch above this
        // line.
        return l.v(campo.toLatin1().constData()).toStringBR(c.decimais);
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao < colunasItens().size())
            return colunasItens()[secao].titulo;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        // A cell becomes editable only if the purchase allows it and it isn't the item number,
        // which cannot be typed.
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // The type-ahead of the product column goes through the keys, not an editor.
        if (m_logica.itensEditaveis() && i.column() != ColItem && !(i.column() == ColProduto && m_logica.pesquisaPorParte()))
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Takes a typed value to the logic. Only one line is edited at a time, so a cell on another
    // line first asks editarLinha to switch; if that is refused, the value is dropped and the
    // stored one stays.
    bool setData(const QModelIndex& i, const QVariant& valor, int papel) override
    {
        if (papel != Qt::EditRole || !i.isValid())
            return false;
        const bool ok = executarAcao(m_dialogos, [&] {
            if (m_logica.linhaEditada() != i.row() && !m_logica.editarLinha(i.row()))
                return;
            m_logica.definirCelula(i.column(), valor.toString());
        });
        // The whole row is announced, not just the cell, because the row's background changes when
        // it becomes the edited line.
        emit dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
        return ok;
    }
    void recarregar()
    {
        // A full reset also drops the view's current cell and closes an open editor.
        // TfrmCadCompra::atualizarItens puts the cell and the focus back, so call that rather than
        // this from the window.
        beginResetModel();
        endResetModel();
    }
    void linhaMudou(int linha) { emit dataChanged(index(linha, 0), index(linha, columnCount() - 1)); }

private:
    CadCompraLogica& m_logica;
    Dialogos& m_dialogos;
};

namespace {

// Selects the whole text of a field each time it gets the focus, after the click that gave it.
class SelecionaAoEntrar : public QObject {
public:
    // The field is the filter's parent, so the filter lives exactly as long as the field it
    // watches.
    explicit SelecionaAoEntrar(QLineEdit* campo)
        : QObject(campo)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Selecting at once would be undone by the mouse press that follows the focus change, so
        // the selection waits for the next turn of the event loop. The field is the timer's
        // context, which cancels the call if the field is destroyed, and hasFocus covers a focus
        // that has already moved on.
        if (e->type() == QEvent::FocusIn)
            if (auto* campo = qobject_cast<QLineEdit*>(o))
                QTimer::singleShot(0, campo, [campo] {
                    if (campo->hasFocus())
                        campo->selectAll();
                });
        // The event is only observed; returning true would keep the field from ever handling its
        // own focus change.
        return false;
    }
};

// The product column without the type-ahead: a list of the company's products.
class DelegadoProduto : public QStyledItemDelegate {
public:
    DelegadoProduto(CadCompraLogica& logica, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_logica(logica)
    {
    }
    // Takes the product list from the logic for later editors. It must be called again after a
    // product is registered or changed, or the combo box goes on offering the old entries.
    void recarregar() { m_produtos = m_logica.produtos(); }
    // Falls back to the default editor outside the product column or when the search by part is
    // on. Otherwise it builds a combo box whose text is for reading only; the product code stored
    // as item data is what the other two methods work with.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        if (i.column() != ColProduto || m_logica.pesquisaPorParte())
            return QStyledItemDelegate::createEditor(pai, o, i);
        auto* c = new QComboBox(pai);
        c->setObjectName(QStringLiteral("cbProduto"));
        for (const ProdutoLista& p : m_produtos)
            c->addItem(QStringLiteral("%1  (%2)  Qtd. %3  R$ %4")
                           .arg(p.descricao, QString::number(p.codigo), p.qtd.toStringBR(3), p.custo.toStringBR(2)),
                       p.codigo);
        return c;
    }
    void setEditorData(QWidget* e, const QModelIndex& i) const override
    {
        if (auto* c = qobject_cast<QComboBox*>(e)) {
            // findData gives -1 for a code that isn't in the list, and max turns that into the
            // first entry. With an empty list index 0 doesn't exist either, and the box stays
            // without a selection.
            c->setCurrentIndex(std::max(0, c->findData(i.data(Qt::EditRole).toInt())));
            return;
        }
        QStyledItemDelegate::setEditorData(e, i);
    }
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        if (auto* c = qobject_cast<QComboBox*>(e)) {
            // Writes only a real change. Passing the same code on would make setData put the line
            // into editing just because the list was opened and closed.
            if (c->currentIndex() >= 0 && c->currentData().toInt() != i.data(Qt::EditRole).toInt())
                m->setData(i, QString::number(c->currentData().toInt()));
            return;
        }
        QStyledItemDelegate::setModelData(e, m, i);
    }

private:
    CadCompraLogica& m_logica;
    QList<ProdutoLista> m_produtos;
};

// Ties a total to its label. The column name serves three ends: the key in m_campos, the end of
// the field's object name and the name handed to the logic, so it must be spelt as the logic knows
// it.
struct CampoTotal {
    const char* coluna;
    const char* rotulo;
};
// The "Totais" box, in the order of the screen.
const QList<CampoTotal>& camposTotais()
{
    // The order is the layout: montar places nine fields to a row, so inserting an entry shifts
    // those after it. Built once and shared by the loops that create, connect, lock and fill the
    // totals.
    static const QList<CampoTotal> c = {{"SUBTOTAL", "SubTotal"}, {"BASE_ICM", "Base de ICMS"}, {"TOTAL_ICM", "Valor de ICMS"}, {"BASE_IPI", "Base de IPI"}, {"TOTAL_IPI", "Valor de IPI"}, {"BASE_COF", "Base Cofins"}, {"TOTAL_COF", "Valor Cofins"}, {"BASE_PIS", "Base PIS"}, {"TOTAL_PIS", "Valor PIS"}, {"BASE_ST", "Base ST"}, {"TOTAL_ST", "Valor ST"}, {"BASE_FCP", "FCP"}, {"DESCONTO", "Desconto"}, {"FRETE", "Frete"}, {"SEGURO", "Seguro"}, {"DESPESAS", "Outras"}, {"TOTAL", "Total"}};
    return c;
}

// Puts a small label above a field and returns the pair as one widget. The container has no parent
// until the caller adds it to a layout, and from then on the field is owned through it.
QWidget* rotuloSobre(const QString& texto, QWidget* w)
{
    auto* c = new QWidget;
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto* r = new QLabel(texto);
    r->setBuddy(w);
    l->addWidget(r);
    l->addWidget(w);
    return c;
}

} // namespace

// Builds the widgets before installing the hooks, because mostrarDados writes into them. Nothing
// is shown from the purchase yet: that is left to carregar, once the logic has opened one.
TfrmCadCompra::TfrmCadCompra(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmCadCompra"));
    setWindowTitle(QStringLiteral("Compras"));
    montar();
    // m_emGrade stays true for as long as the grade window is up. If mostrarGrade is set, it
    // receives the window and decides how to run it; otherwise the window runs modally.
    m_logica.abrirGrade = [this](int linha) {
        m_emGrade = true;
        TFrmGradeCo grade(m_dados, m_dialogos, linha, this);
        if (mostrarGrade)
            mostrarGrade(grade);
        else
            grade.exec();
        m_emGrade = false;
    };
    // The answer comes from the instalment logic after the window closes, not from the window's
    // own result code, so closing it by any route gives the state p was left in.
    m_logica.abrirParcelas = [this](CPParcelaLogica& p) {
        TfrmCPParcela d(p, m_dialogos, this);
        if (mostrarParcelas)
            mostrarParcelas(d);
        else
            d.exec();
        return p.vPodeFecharCompra;
    };
    // Lets the logic ask for a redraw in the middle of an action. The header is refilled last, and
    // that leaves m_preenchendo false.
    m_logica.mostrarDados = [this] {
        atualizarItens();
        atualizarCabecalho();
    };
    resize(1010, 700);
}

TfrmCadCompra::~TfrmCadCompra() = default;

// Runs once, from the constructor. Besides the layout it fills m_campos, the map from column name
// to widget through which the rest of the class reaches most of the header, parameter and total
// fields.
void TfrmCadCompra::montar()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setSpacing(4);

    // --- header ------------------------------------------------------------------------------
    m_cabecalho = new QGroupBox;
    auto* g = new QVBoxLayout(m_cabecalho);
    g->setSpacing(2);
    // Makes a field and registers it under its column name. A maximo of 0 leaves the length
    // unlimited; a read-only field also loses its focus policy, so Tab and clicks pass it by.
    const auto edit = [this](const char* nome, int maximo = 0, bool leitura = false) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
        if (maximo > 0)
            e->setMaxLength(maximo);
        if (leitura) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        m_campos.insert(QString::fromLatin1(nome), e);
        return e;
    };
    auto* numero = edit("ID", 0, true);
    m_fornecedor = edit("NOME", 100);
    auto* uf = edit("UF", 0, true);
    auto* cnpj = edit("CNPJ", 0, true);
    auto* chave = edit("CHAVE", 54);
    auto* nota = edit("NR_NOTA", 15);
    auto* modelo = edit("MODELO", 3);
    auto* serie = edit("SERIE", 3);
    auto* emissao = edit("DTEMISSAO");
    auto* entrada = edit("DTENTRADA");
    for (QLineEdit* d : {emissao, entrada}) {
        d->setInputMask(QStringLiteral("99/99/9999;_"));
        // However the field is entered (Enter, Tab, a click past the text), the date is selected:
        // the digits typed replace it from the first one. A masked field whose cursor stands at
        // the end of a full date takes no digit at all.
        d->installEventFilter(new SelecionaAoEntrar(d));
    }
    m_situacao = new QLabel;
    m_situacao->setObjectName(QStringLiteral("lblSituacao"));
    m_situacao->setStyleSheet(QStringLiteral("font-weight: bold; color: #00008b;"));
    // Fixed widths where the content has one; the supplier's name takes the rest.
    const int digito = fontMetrics().horizontalAdvance(QStringLiteral("0"));
    numero->setFixedWidth(digito * 9);
    uf->setFixedWidth(digito * 5);
    cnpj->setFixedWidth(digito * 21);
    chave->setMinimumWidth(digito * 47);
    for (QLineEdit* e : {modelo, serie})
        e->setFixedWidth(digito * 7);
    for (QLineEdit* e : {emissao, entrada})
        e->setFixedWidth(digito * 13);
    auto* linha1 = new QHBoxLayout;
    linha1->addWidget(rotuloSobre(QStringLiteral("Número"), numero));
    linha1->addWidget(rotuloSobre(QStringLiteral("Razão Social ou CNPJ"), m_fornecedor), 1);
    linha1->addWidget(rotuloSobre(QStringLiteral("UF"), uf));
    linha1->addWidget(rotuloSobre(QStringLiteral("CNPJ"), cnpj));
    linha1->addWidget(m_situacao, 0, Qt::AlignBottom);
    g->addLayout(linha1);
    // The supplier suggestions, hidden until a search finds some. The list refuses the focus so
    // that typing goes on in the name field; eventFilter moves its selection with the arrow keys.
    m_listaFornecedores = new QTableWidget(0, 2);
    m_listaFornecedores->setObjectName(QStringLiteral("DBGridPessooa"));
    m_listaFornecedores->setHorizontalHeaderLabels({QStringLiteral("Razão Social"), QStringLiteral("CNPJ")});
    m_listaFornecedores->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_listaFornecedores->verticalHeader()->setVisible(false);
    m_listaFornecedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listaFornecedores->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listaFornecedores->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listaFornecedores->setFocusPolicy(Qt::NoFocus);
    m_listaFornecedores->setMaximumHeight(120);
    m_listaFornecedores->hide();
    g->addWidget(m_listaFornecedores);
    auto* linha2 = new QHBoxLayout;
    linha2->addWidget(rotuloSobre(QStringLiteral("Chave"), chave), 3);
    linha2->addWidget(rotuloSobre(QStringLiteral("Nota"), nota), 1);
    linha2->addWidget(rotuloSobre(QStringLiteral("Modelo"), modelo));
    linha2->addWidget(rotuloSobre(QStringLiteral("Série"), serie));
    linha2->addWidget(rotuloSobre(QStringLiteral("Dt.Emissão"), emissao));
    linha2->addWidget(rotuloSobre(QStringLiteral("Dt.Entrada"), entrada));
    g->addLayout(linha2);
    raiz->addWidget(m_cabecalho);

    // --- bar-code box --------------------------------------------------------------------------
    auto* caixaBarras = new QGroupBox(QStringLiteral("F11 | Passe o Código de Barras para Adicionar Item"));
    auto* bl = new QHBoxLayout(caixaBarras);
    bl->setContentsMargins(6, 2, 6, 4);
    m_barras = new QLineEdit;
    m_barras->setObjectName(QStringLiteral("EdtProduto"));
    m_barras->setMaxLength(40);
    bl->addWidget(m_barras);
    raiz->addWidget(caixaBarras);

    // --- lines ---------------------------------------------------------------------------------
    auto* abas = new QTabWidget;
    auto* pagina = new QWidget;
    auto* pl = new QVBoxLayout(pagina);
    pl->setContentsMargins(2, 2, 2, 2);
    m_itens = new QTableView;
    m_itens->setObjectName(QStringLiteral("DBGridEh1"));
    m_modelo = new ModeloItensCompra(m_logica, m_dialogos, this);
    // setModel creates the selection model that is connected further down. Setting another model
    // later would replace it and lose the handler that posts a line when it is left.
    m_itens->setModel(m_modelo);
    auto* delegado = new DelegadoProduto(m_logica, this);
    // The places that refresh the product list cast this column's delegate to DelegadoProduto
    // without a check, so no other type may be installed here.
    m_itens->setItemDelegateForColumn(ColProduto, delegado);
    m_itens->setToolTip(QStringLiteral("Dê Duplo Click para Alterar os Dados Produto"));
    // Double click is left out of the edit triggers because it opens the product's register
    // instead of a cell editor.
    m_itens->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_itens->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_itens->setSelectionMode(QAbstractItemView::SingleSelection);
    m_itens->verticalHeader()->setVisible(false);
    m_itens->verticalHeader()->setDefaultSectionSize(22);
    // One width per column, in the order of colunasItens. The loop indexes that list by the same
    // position, so this list must not be the longer of the two.
    const QList<int> larguras = {50, 260, 45, 40, 75, 80, 80, 75, 60, 75, 75, 75, 70, 60, 60, 70, 60, 50, 55, 50, 40};
    for (int c = 0; c < larguras.size(); ++c) {
        m_itens->setColumnWidth(c, larguras[c]);
        m_itens->setColumnHidden(c, !colunasItens()[c].visivel);
    }
    pl->addWidget(m_itens, 1);
    auto* rodape = new QHBoxLayout;
    auto* aviso = new QLabel(QStringLiteral("     Clique na tecla [CTRL + DELETE] para excluir ITEM"));
    aviso->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_busca = new QLabel;
    m_busca->setObjectName(QStringLiteral("lblBusca"));
    rodape->addWidget(aviso);
    rodape->addStretch();
    rodape->addWidget(m_busca);
    pl->addLayout(rodape);
    abas->addTab(pagina, QStringLiteral("Itens Compra"));
    abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(abas, 1);

    // --- parameters and totals ----------------------------------------------------------------
    auto* baixo = new QHBoxLayout;
    m_parametros = new QGroupBox(QStringLiteral("Parâmetros"));
    auto* pv = new QVBoxLayout(m_parametros);
    pv->setSpacing(2);
    // Makes a check box and registers it in m_campos, where atualizarCabecalho finds it to set its
    // state.
    const auto marca = [this, pv](const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto));
        c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(nome));
        m_campos.insert(QString::fromLatin1(nome), c);
        pv->addWidget(c);
        return c;
    };
    auto* ajustaPv = marca("AJUSTA_PV", "Ajusta Preço de Venda");
    auto* geraCp = marca("GERA_CP", "Gerar Financeiro");
    auto* geraEs = marca("GERA_ES", "Gera Estoque");
    // Shown for information only: it is disabled and has no toggled handler, so its state comes
    // from the purchase alone.
    geraEs->setEnabled(false);
    pv->addStretch();
    baixo->addWidget(m_parametros);
    m_totais = new QGroupBox(QStringLiteral("Totais"));
    auto* tg = new QGridLayout(m_totais);
    tg->setVerticalSpacing(2);
    tg->setHorizontalSpacing(4);
    // The position follows from the index, nine to a row: BASE_ST at index 9 lands on row 1,
    // column 0, and TOTAL at index 16 on row 1, column 7.
    for (int i = 0; i < camposTotais().size(); ++i) {
        const CampoTotal& t = camposTotais()[i];
        auto* e = edit(t.coluna);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setMinimumWidth(70);
        tg->addWidget(rotuloSobre(QString::fromUtf8(t.rotulo), e), i / 9, i % 9);
        if (QLatin1String(t.coluna) == QLatin1String("TOTAL"))
            e->setStyleSheet(QStringLiteral("font-weight: bold;"));
    }
    baixo->addWidget(m_totais, 1);
    raiz->addLayout(baixo);

    // --- buttons ----------------------------------------------------------------------------------
    auto* botoes = new QHBoxLayout;
    m_finalizar = estoque::novoBotao(QStringLiteral("F3 - Finalizar"));
    m_produtos = estoque::novoBotao(QStringLiteral("F4 | Produtos"));
    m_pessoas = estoque::novoBotao(QStringLiteral("F5 | Pessoas"));
    m_sair = estoque::novoBotao(QStringLiteral("Esc | Sair"));
    botoes->addWidget(m_finalizar);
    botoes->addWidget(m_produtos);
    botoes->addWidget(m_pessoas);
    botoes->addStretch();
    botoes->addWidget(m_sair);
    raiz->addLayout(botoes);

    // --- wiring -----------------------------------------------------------------------------------
    auto* enter = new pessoas::EnterComoTab(this);
    // Must come after the layouts are in place, since findChildren sees only widgets that already
    // have this window above them. The bar-code and supplier fields are skipped because Enter does
    // something of its own there.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == m_barras || w == m_fornecedor)
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(enter);
    }
    m_fornecedor->installEventFilter(this);
    m_barras->installEventFilter(this);
    m_itens->installEventFilter(this);
    // Qt calls the filter installed last first. The entry date already has the Enter-as-Tab
    // filter, so installing this one afterwards lets the window's own Enter handling for that
    // field win.
    entrada->installEventFilter(this);
    // textEdited fires for typing only, not for setText, so refilling the name from the purchase
    // starts no search.
    connect(m_fornecedor, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool mostrar = false;
        executarAcao(m_dialogos, [&] { mostrar = m_logica.pesquisarFornecedor(t); });
        m_listaFornecedores->setRowCount(int(m_logica.fornecedores().size()));
        for (int i = 0; i < m_logica.fornecedores().size(); ++i) {
            const Fornecedor& f = m_logica.fornecedores()[i];
            m_listaFornecedores->setItem(i, 0, new QTableWidgetItem(f.razao));
            m_listaFornecedores->setItem(i, 1, new QTableWidgetItem(f.cnpj));
        }
        // The first row is preselected so that Enter, or just leaving the field, takes the first
        // match without touching the arrows.
        if (m_listaFornecedores->rowCount() > 0)
            m_listaFornecedores->selectRow(0);
        m_listaFornecedores->setVisible(mostrar && m_listaFornecedores->rowCount() > 0);
    });
    // Also fires when the focus leaves after Enter has already chosen. The list is hidden by then,
    // so the second call only writes the stored name again.
    connect(m_fornecedor, &QLineEdit::editingFinished, this, &TfrmCadCompra::escolherFornecedor);
    connect(m_listaFornecedores, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        m_listaFornecedores->selectRow(linha);
        escolherFornecedor();
    });
    connect(chave, &QLineEdit::editingFinished, this, [this, chave] {
        // Leaving the field with the key unchanged must not run definirChave again, which could
        // repeat its messages and effects for nothing.
        if (m_preenchendo || chave->text().trimmed() == m_logica.compra().chave)
            return;
        bool ok = false;
        executarAcao(m_dialogos, [&] { ok = m_logica.definirChave(chave->text()); });
        // The header is refilled even after a refusal, so the field shows the key the purchase
        // really holds before it takes the focus back.
        atualizarCabecalho();
        if (!ok)
            chave->setFocus();
    });
    connect(nota, &QLineEdit::editingFinished, this, [this, nota] { m_logica.definirNota(nota->text()); });
    connect(modelo, &QLineEdit::editingFinished, this, [this, modelo] { m_logica.definirModelo(modelo->text()); });
    connect(serie, &QLineEdit::editingFinished, this, [this, serie] { m_logica.definirSerie(serie->text()); });
    connect(emissao, &QLineEdit::editingFinished, this, [this, emissao] {
        // The input mask checks digits, not the calendar: 31/02/2024 fits it but parses to an
        // invalid QDate, which is what the logic then receives. The refill shows whatever date the
        // logic kept.
        m_logica.definirEmissao(QDate::fromString(emissao->text(), QStringLiteral("dd/MM/yyyy")));
        atualizarCabecalho();
    });
    connect(entrada, &QLineEdit::editingFinished, this, [this, entrada] {
        m_logica.definirEntrada(QDate::fromString(entrada->text(), QStringLiteral("dd/MM/yyyy")));
        atualizarCabecalho();
    });
    // toggled also fires when atualizarCabecalho sets the box, so without the flag a mere refill
    // would count as a choice by the user.
    connect(ajustaPv, &QCheckBox::toggled, this, [this](bool b) {
        if (!m_preenchendo)
            m_logica.definirAjustaPV(b);
    });
    connect(geraCp, &QCheckBox::toggled, this, [this](bool b) {
        if (!m_preenchendo)
            m_logica.definirGeraCP(b);
    });
    for (const CampoTotal& t : camposTotais()) {
        auto* e = qobject_cast<QLineEdit*>(m_campos.value(QString::fromLatin1(t.coluna)));
        const QString coluna = QString::fromLatin1(t.coluna);
        connect(e, &QLineEdit::editingFinished, this, [this, e, coluna] {
            if (m_preenchendo || e->isReadOnly())
                return;
            // An empty field means zero. Text that isn't a number gives no value at all: the logic
            // is then left alone, and the refill below restores the stored figure.
            const std::optional<Currency> v = e->text().trimmed().isEmpty() ? std::optional<Currency>(Currency())
                                                                            : Currency::parse(e->text().trimmed());
            if (v)
                executarAcao(m_dialogos, [&] { m_logica.definirTotalCabecalho(coluna, *v); });
            atualizarCabecalho();
        });
    }
    // Turns the typed text to capitals. setText emits no textEdited, so this doesn't call itself,
    // and the comparison avoids a needless setText, which would send the cursor to the end.
    connect(m_barras, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            m_barras->setText(t.toUpper());
    });
    connect(m_itens->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
        // Moves made by code raise m_preenchendo and must not post a line. A move within the same
        // row doesn't either, since the line is still being worked on.
        if (m_preenchendo || !anterior.isValid() || atual.row() == anterior.row())
            return;
        if (anterior.row() != m_logica.linhaEditada())
            return;
        // Leaving the line being edited posts it, as a data grid does.
        bool ok = false;
        executarAcao(m_dialogos, [&] { ok = m_logica.gravarLinha(); });
        atualizarItens();
        atualizarCabecalho();
        // A refused line takes the cursor back to itself, at the CFOP cell. Otherwise the cursor
        // goes on to the cell aimed at, limited to the rows that are left: a move to row 4 with
        // four rows remaining ends on row 3.
        if (!ok && m_logica.linhaEditada() >= 0)
            irParaCelula(int(m_logica.linhaEditada()), ColCfop);
        else
            irParaCelula(std::min(atual.row(), m_modelo->rowCount() - 1), atual.column());
    });
    connect(m_itens, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!i.isValid() || i.row() >= m_logica.quantidadeLinhas())
            return;
        const int produto = m_logica.linha(i.row()).produto;
        if (produto <= 0)
            return;
        // The register may change the description, cost or quantity shown in the product list, so
        // the delegate reloads it afterwards.
        issuing::abrirProdutoComPermissao(m_dados, m_dialogos, this, produto);
        if (auto* d = static_cast<DelegadoProduto*>(m_itens->itemDelegateForColumn(ColProduto)))
            d->recarregar();
    });
    connect(m_finalizar, &QPushButton::clicked, this, &TfrmCadCompra::finalizar);
    connect(m_produtos, &QPushButton::clicked, this, &TfrmCadCompra::novoProduto);
    connect(m_pessoas, &QPushButton::clicked, this, &TfrmCadCompra::novaPessoa);
    connect(m_sair, &QPushButton::clicked, this, &TfrmCadCompra::reject);
    (void)delegado;
}

// Brings the window into line with the purchase the logic has opened. It must run after
// logica().abrir and before the window is executed, as abrirCompra does.
void TfrmCadCompra::carregar()
{
    aplicarModo();
    if (auto* d = static_cast<DelegadoProduto*>(m_itens->itemDelegateForColumn(ColProduto)))
        d->recarregar();
    executarAcao(m_dialogos, [this] { m_logica.recarregarFornecedores(); });
    atualizarCabecalho();
    atualizarItens();
    m_dados.GetComponentes(this);
    // With a locked purchase the header box is disabled and its fields can't take the focus, so
    // the exit button gets it.
    if (m_logica.cabecalhoEditavel())
        m_fornecedor->setFocus();
    else
        m_sair->setFocus();
}

// Sets what may be used from the logic's answers. Shortcut keys don't go through the buttons, so
// finalizar, novoProduto and novaPessoa test the enabled state set here before acting.
void TfrmCadCompra::aplicarModo()
{
    const bool podeEditar = m_logica.cabecalhoEditavel();
    m_finalizar->setEnabled(m_logica.podeFinalizar());
    m_produtos->setEnabled(podeEditar);
    m_pessoas->setEnabled(podeEditar);
    m_produtos->setVisible(m_logica.mostraProdutos());
    m_pessoas->setVisible(m_logica.mostraPessoas());
    m_cabecalho->setEnabled(podeEditar);
    m_parametros->setEnabled(podeEditar);
    m_barras->setEnabled(m_logica.itensEditaveis());
    // The totals are typed on a typed purchase only; those of the XML stay as written.
    for (const CampoTotal& t : camposTotais())
        if (auto* e = qobject_cast<QLineEdit*>(m_campos.value(QString::fromLatin1(t.coluna))))
            e->setReadOnly(!m_logica.totaisEditaveis());
    m_totais->setEnabled(m_logica.totaisEditaveis());
}

// Writes the stored purchase into the header, parameters and totals. The flag ends at false
// whatever it was before, so a caller that needs it raised must raise it again after this call.
void TfrmCadCompra::atualizarCabecalho()
{
    m_preenchendo = true;
    const CabecalhoCompra& c = m_logica.compra();
    // Equal text is left alone, because setText would move the cursor and drop the selection in a
    // field the user is in. A name missing from m_campos is passed over.
    const auto mostrar = [this](const char* nome, const QString& v) {
        if (auto* e = qobject_cast<QLineEdit*>(m_campos.value(QString::fromLatin1(nome))); e && e->text() != v)
            e->setText(v);
    };
    mostrar("ID", QString::number(c.id));
    // While the supplier's name is being typed it holds search text, and a refill must not wipe
    // it. escolherFornecedor writes the stored name itself for that reason.
    if (!m_fornecedor->hasFocus())
        mostrar("NOME", c.nome);
    mostrar("UF", c.uf);
    mostrar("CNPJ", c.cnpj);
    mostrar("CHAVE", c.chave);
    mostrar("NR_NOTA", c.nota);
    mostrar("MODELO", c.modelo);
    mostrar("SERIE", c.serie);
    mostrar("DTEMISSAO", c.emissao.toString(QStringLiteral("dd/MM/yyyy")));
    mostrar("DTENTRADA", c.entrada.toString(QStringLiteral("dd/MM/yyyy")));
    for (const char* n : {"NR_NOTA", "MODELO", "SERIE"})
        qobject_cast<QLineEdit*>(m_campos.value(QString::fromLatin1(n)))->setReadOnly(m_logica.documentoTravado());
    // Flags are stored as letters: "S" ticks the box and any other content, including an empty
    // one, clears it.
    for (const auto& [nome, valor] : {std::pair {"AJUSTA_PV", c.ajustaPv}, {"GERA_CP", c.geraCp}, {"GERA_ES", c.geraEs}})
        qobject_cast<QCheckBox*>(m_campos.value(QString::fromLatin1(nome)))->setChecked(valor == QLatin1String("S"));
    for (const CampoTotal& t : camposTotais()) {
        // A null FCP shows as an empty field, which keeps it apart from a stored zero.
        const bool fcp = QLatin1String(t.coluna) == QLatin1String("BASE_FCP");
        mostrar(t.coluna, fcp && c.fcpNulo ? QString() : c.total(t.coluna).toStringBR(2));
    }
    m_situacao->setText(m_logica.situacao());
    m_preenchendo = false;
}

// Reloads the grid and restores what a reset loses. The flag is saved and put back rather than
// cleared, so this can run inside another block that has raised it.
void TfrmCadCompra::atualizarItens()
{
    const bool antes = m_preenchendo;
    m_preenchendo = true;
    const QModelIndex atual = m_itens->currentIndex();
    // A reload closes a cell's editor; the focus it had stays in the lines instead of moving on to
    // the next field of the window (the note's number).
    QWidget* focado = QApplication::focusWidget();
    // Has to be worked out before the reset, which destroys an open cell editor and with it the
    // evidence that the focus was in the grid.
    const bool focoNasLinhas = focado && (focado == m_itens || m_itens->isAncestorOf(focado));
    m_modelo->recarregar();
    if (focoNasLinhas && !m_itens->hasFocus())
        m_itens->setFocus(Qt::OtherFocusReason);
    // Only the old row and column numbers are reused, with the row limited to what is left: after
    // deleting the last of five lines, row 4 becomes min(4, 3) = 3. An empty grid keeps no current
    // cell.
    if (atual.isValid() && m_modelo->rowCount() > 0)
        m_itens->setCurrentIndex(m_modelo->index(std::min(atual.row(), m_modelo->rowCount() - 1), atual.column()));
    m_busca->setText(m_logica.letrasBusca().isEmpty() ? QString() : QStringLiteral("Pesquisa: ") + m_logica.letrasBusca());
    m_preenchendo = antes;
}

// Moves the cursor without posting the line it leaves. Rows outside the grid are ignored, so
// callers may pass linhaEditada directly even when it is -1 for no edited line.
void TfrmCadCompra::irParaCelula(int linha, int coluna)
{
    if (linha < 0 || linha >= m_modelo->rowCount())
        return;
    const bool antes = m_preenchendo;
    m_preenchendo = true;
    m_itens->setCurrentIndex(m_modelo->index(linha, coluna));
    m_preenchendo = antes;
}

// The one way to settle the supplier, shared by Enter, double click and leaving the field. With
// the list hidden nothing is chosen, and half-typed text gives way to the stored name.
void TfrmCadCompra::escolherFornecedor()
{
    if (m_listaFornecedores->isVisible()) {
        const int linha = m_listaFornecedores->currentRow();
        // Without a current row the first supplier is taken.
        m_logica.escolherFornecedor(linha >= 0 ? linha : 0);
        m_listaFornecedores->hide();
    }
    atualizarCabecalho();
    if (!m_fornecedor->hasFocus() || m_fornecedor->text() != m_logica.compra().nome)
        m_fornecedor->setText(m_logica.compra().nome);
}

// Hands the bar-code text to the logic and redraws. On success the box is emptied for the next
// reading; on a refusal the text stays there to be corrected.
void TfrmCadCompra::inserirItem()
{
    const QString texto = m_barras->text();
    bool adicionou = false;
    executarAcao(m_dialogos, [&] { adicionou = m_logica.inserirItem(texto); });
    atualizarItens();
    atualizarCabecalho();
    if (texto.trimmed().isEmpty()) {
        // An empty box: on to the totals.
        if (QWidget* w = m_campos.value(QStringLiteral("BASE_ICM")); w && m_logica.totaisEditaveis())
            w->setFocus();
        return;
    }
    if (adicionou) {
        m_barras->clear();
        // Takes the added item to be the last row and marks its quantity cell. The focus itself
        // goes back to the box, so several codes can be read in a row.
        irParaCelula(m_modelo->rowCount() - 1, ColQtd);
    }
    m_barras->setFocus();
}

// Closes the window only if the logic reports the purchase as finished; after a refusal or an
// error it stays open with refreshed contents.
void TfrmCadCompra::finalizar()
{
    if (!m_finalizar->isEnabled())
        return;
    // What is being typed counts.
    if (QWidget* f = focusWidget(); f && f != m_itens)
        f->clearFocus();
    // The logic can open further windows while it works. With the button disabled, a second F3 in
    // that time stops at the check at the top.
    m_finalizar->setEnabled(false);
    bool ok = false;
    executarAcao(m_dialogos, [&] { ok = m_logica.finalizar(); });
    m_finalizar->setEnabled(true);
    atualizarItens();
    atualizarCabecalho();
    if (ok)
        accept();
}

// Puts the register into a new record before showing it; if that fails, no window opens.
void abrirNovoProduto(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    estoque::TFrmCadProduto editor(dados, dialogos, pai);
    if (!executarAcao(dialogos, [&] { editor.logica().novo(); }))
        return;
    editor.exec();
}

// Registers a person marked as a supplier and returns the new code, or 0 if the dataset was busy,
// the insertion failed or the window was cancelled.
int abrirNovoFornecedor(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    Dataset& p = dados.qry(QStringLiteral("qryPessoas"));
    // qryPessoas belongs to the shared data object, so a record may already be under editing
    // elsewhere; inserting then would disturb it.
    if (p.editando())
        return 0;
    const bool pronto = executarAcao(dialogos, [&] {
        pessoas::inserirPessoaComPadroes(dados, p);
        // Registered from a purchasing form: a supplier.
        p.definir(QStringLiteral("FORN"), QStringLiteral("S"));
    });
    if (!pronto)
        return 0;
    pessoas::TfrmCadPessoa editor(dados, dialogos, pai);
    // Saved, the register closes accepted on the new row.
    const int codigo = editor.exec() == QDialog::Accepted ? p.valor(QStringLiteral("CODIGO")).toInt() : 0;
    editor.logica().fechar();
    return codigo;
}

void TfrmCadCompra::novoProduto()
{
    // F4 calls this directly, so the button's state has to be checked here as well.
    if (!m_produtos->isEnabled())
        return;
    abrirNovoProduto(m_dados, m_dialogos, this);
    if (auto* d = static_cast<DelegadoProduto*>(m_itens->itemDelegateForColumn(ColProduto)))
        d->recarregar();
}

// Only reloads the supplier list. The code of the new person isn't used, so the user still has to
// pick the supplier in the name field.
void TfrmCadCompra::novaPessoa()
{
    if (!m_pessoas->isEnabled())
        return;
    abrirNovoFornecedor(m_dados, m_dialogos, this);
    executarAcao(m_dialogos, [this] { m_logica.recarregarFornecedores(); });
}

// Reached in the normal way and also from eventFilter, which forwards the function keys from the
// fields it watches. Other keys go to QDialog, where Esc leads to reject.
void TfrmCadCompra::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F3:
        finalizar();
        return;
    case Qt::Key_F4:
        novoProduto();
        return;
    case Qt::Key_F5:
        novaPessoa();
        return;
    case Qt::Key_F11:
        if (m_barras->isEnabled())
            m_barras->setFocus();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// Handles a key pressed in the grid before the view does. True means the key is used up; false
// lets the view act on it, including opening an editor.
bool TfrmCadCompra::teclaNaGrade(QKeyEvent* k)
{
    const QModelIndex atual = m_itens->currentIndex();
    const int linha = atual.isValid() ? atual.row() : -1;
    const bool editando = editandoCelula(m_itens);
    switch (k->key()) {
    case Qt::Key_Escape:
        if (editando)
            return false;
        if (m_logica.linhaEditada() >= 0) {
            // Esc drops the line's changes instead of leaving the screen.
            m_logica.cancelarLinha();
            atualizarItens();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        // On a locked purchase the key is swallowed. With a cell editor open or no current line,
        // it is passed on instead.
        if (editando || !m_logica.itensEditaveis() || linha < 0)
            return !m_logica.itensEditaveis();
        executarAcao(m_dialogos, [&] { m_logica.excluirLinha(linha); });
        atualizarItens();
        atualizarCabecalho();
        return true;
    case Qt::Key_Insert:
        if (m_logica.itensEditaveis() && executarAcao(m_dialogos, [&] { m_logica.novaLinha(); })) {
            atualizarItens();
            atualizarCabecalho();
            irParaCelula(int(m_logica.linhaEditada()), ColCodigo);
        }
        return true;
    case Qt::Key_Down:
        // Down past the last line opens a new one, unless a line is still being edited. This
        // covers an empty grid too: with no current cell linha is -1, and so is rowCount() - 1.
        if (!editando && m_logica.itensEditaveis() && linha == m_modelo->rowCount() - 1 && m_logica.linhaEditada() < 0) {
            if (executarAcao(m_dialogos, [&] { m_logica.novaLinha(); })) {
                atualizarItens();
                atualizarCabecalho();
                irParaCelula(int(m_logica.linhaEditada()), ColCodigo);
            }
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (editando)
            return false;
        // With no cell to move from, Enter starts the first line instead.
        if (m_modelo->rowCount() == 0) {
            if (m_logica.itensEditaveis() && executarAcao(m_dialogos, [&] { m_logica.novaLinha(); })) {
                atualizarItens();
                irParaCelula(0, ColCodigo);
            }
            return true;
        }
        // Enter moves along the line's visible columns; after the sale price, to the next line.
        int coluna = atual.column() + 1;
        // Hidden columns still count in the index, so they are stepped over: from column 5 with 6
        // hidden, the cursor goes to 7.
        while (coluna < colunasItens().size() && m_itens->isColumnHidden(coluna))
            ++coluna;
        if (atual.column() >= 11 || coluna >= colunasItens().size()) {
            // Uses setCurrentIndex directly, not irParaCelula, so that the currentChanged handler
            // sees the move and posts the line being left.
            if (linha + 1 < m_modelo->rowCount())
                m_itens->setCurrentIndex(m_modelo->index(linha + 1, ColCodigo));
            else if (m_logica.itensEditaveis()) {
                bool ok = false;
                executarAcao(m_dialogos, [&] { ok = m_logica.novaLinha(); });
                atualizarItens();
                atualizarCabecalho();
                // If the logic refuses a new line, the cursor isn't sent to another cell.
                if (ok)
                    irParaCelula(int(m_logica.linhaEditada()), ColCodigo);
            }
        } else {
            m_itens->setCurrentIndex(m_modelo->index(linha, coluna));
        }
        return true;
    }
    case Qt::Key_Backspace:
        // Shortens the search only in the product cell of the line being edited; elsewhere
        // Backspace keeps its usual effect.
        if (m_logica.pesquisaPorParte() && atual.column() == ColProduto && m_logica.linhaEditada() == linha) {
            m_logica.apagarLetraBusca();
            atualizarItens();
            return true;
        }
        return false;
    default:
        break;
    }
    // The type-ahead of the product column.
    const QString t = k->text();
    // Only printable characters without Ctrl or Alt count as search letters, so shortcuts aren't
    // taken for typing.
    if (m_logica.pesquisaPorParte() && m_logica.itensEditaveis() && atual.column() == ColProduto && !t.isEmpty() && t.at(0).isPrint()
        && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        executarAcao(m_dialogos, [&] {
            // Letters need a line under editing to act on. With no current line a new one is
            // opened; on a line not yet being edited, editing starts and the old letters are
            // dropped so that they don't join the new search.
            if (linha < 0 || linha >= m_modelo->rowCount()) {
                if (!m_logica.novaLinha())
                    return;
            } else if (m_logica.linhaEditada() != linha) {
                if (!m_logica.editarLinha(linha))
                    return;
                m_logica.limparBusca();
            }
            m_logica.letraBusca(t.at(0));
        });
        atualizarItens();
        // The line may have just been created, so the cursor is set on it; the next letter then
        // continues the same search.
        if (m_logica.linhaEditada() >= 0)
            irParaCelula(int(m_logica.linhaEditada()), ColProduto);
        return true;
    }
    // A key pressed in another column ends the search, or its letters would still be there on the
    // next visit to the product column.
    if (atual.column() != ColProduto && !m_logica.letrasBusca().isEmpty()) {
        m_logica.limparBusca();
        m_busca->clear();
    }
    return false;
}

// Sees the keys of the supplier, bar-code, grid and entry date widgets before they do. Events
// other than key presses go straight to QDialog.
bool TfrmCadCompra::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Forwarded at once and used up here, so a field or the grid can't react to these keys in its
    // own way first.
    if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_F4 || k->key() == Qt::Key_F5 || k->key() == Qt::Key_F11) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_itens)
        return teclaNaGrade(k);
    if (o == m_barras && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        inserirItem();
        return true;
    }
    if (o == m_fornecedor) {
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && m_listaFornecedores->isVisible()) {
            // At either end of the list the selection stays put: Up on row 0 gives -1 and is
            // ignored. The key is still used up, so the field doesn't react to it.
            const int linha = m_listaFornecedores->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1);
            if (linha >= 0 && linha < m_listaFornecedores->rowCount())
                m_listaFornecedores->selectRow(linha);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The supplier is settled before the focus moves, so the next field is reached with
            // the header already filled.
            escolherFornecedor();
            focusNextChild();
            return true;
        }
    }
    // Leaving the entry date goes on to the lines.
    if (o == m_campos.value(QStringLiteral("DTENTRADA")) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        // The key never reaches the field, so its editingFinished is emitted by hand to store the
        // date before the grid takes over.
        emit qobject_cast<QLineEdit*>(o)->editingFinished();
        m_itens->setFocus();
        if (!m_itens->currentIndex().isValid() && m_modelo->rowCount() > 0)
            irParaCelula(0, ColCodigo);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Exit button and Esc both end up here. An open cell editor blocks leaving, so a stray Esc during
// typing doesn't close the purchase.
void TfrmCadCompra::reject()
{
    if (editandoCelula(m_itens))
        return;
    bool sair = false;
    // The logic has the last word. If it refuses or the action fails, sair stays false and the
    // window remains open.
    executarAcao(m_dialogos, [&] { sair = m_logica.sair(); });
    if (sair)
        QDialog::reject();
}

// Opens the purchase in the logic before anything is shown. False means it couldn't be opened;
// true only says that the window was shown and closed, not that the purchase was finished.
bool abrirCompra(TDados& dados, Dialogos& dialogos, QWidget* pai, ModoCompra modo, int id, const QString& vpessoa)
{
    TfrmCadCompra tela(dados, dialogos, pai);
    if (!executarAcao(dialogos, [&] { tela.logica().abrir(modo, id, vpessoa); }))
        return false;
    tela.carregar();
    tela.exec();
    return true;
}

} // namespace quorel::compras
