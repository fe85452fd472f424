/*
 * Shows an incoming NF-e for checking, links its items to products of the stock register and
 * finalises the import. The item and header data live in m_logica: a button, a function key or a
 * cell edit in TFrmXml calls it, and carregar() then redraws the screen from what it holds. In the
 * other direction m_logica opens dialogs through the three callbacks the constructor gives it:
 * product search, purchase screen and product register. TfrmPesquisaProduto works on the caller's
 * search object and reports a link by closing as accepted. While carregar() fills the widgets,
 * m_carregando keeps their change signals from being taken for user edits.
 */
#include "desks/nfe/telas_nfe_entrada.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "stock/purchases/compra.h"
#include "stock/purchases/lista_compras.h"
#include "stock/purchases/telas_compra.h"
#include "stock/cadproduto.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"
#include "base/dinheiro.h"
#include "db/conexao.h"
#include "db/dataset.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

QString br(Currency v, int casas) { return v.toStringBR(casas); }

// Reads a number as typed. With a comma present the points are thousands separators: "1.234,56"
// loses its point, the comma becomes one, and 1234.56 is parsed. Without a comma the text goes to
// parse as it is, so "12.5" keeps its point as the decimal mark. The result is optional, and the
// caller must test it before use.
std::optional<Currency> lerValor(QString t)
{
    t = t.trimmed();
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    return Currency::parse(t);
}

// The new item has no owner until the caller passes it to setItem, after which the table deletes
// it. Clearing ItemIsEditable blocks typing in this one cell whatever edit triggers the grid has.
QTableWidgetItem* celulaEntrada(const QString& texto, bool editavel, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* c = new QTableWidgetItem(texto);
    c->setTextAlignment(alinhamento);
    if (!editavel)
        c->setFlags(c->flags() & ~Qt::ItemIsEditable);
    return c;
}

constexpr auto kDireita = Qt::AlignRight | Qt::AlignVCenter;

// A grid column edited by choosing from a list read when the editor opens (so a group just
// registered is offered): the cell shows the text, its code goes in Qt::UserRole.
class DelegadoLista : public QStyledItemDelegate {
public:
    using Opcoes = QList<std::pair<int, QString>>;
    // Takes a function rather than a list, since createEditor calls it at each opening. Whatever
    // the function captures must outlive the delegate.
    DelegadoLista(std::function<Opcoes()> opcoes, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_opcoes(std::move(opcoes))
    {
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The code travels as the combo entry's user data, where findData and currentData below
        // look for it.
        auto* c = new QComboBox(pai);
        for (const auto& [codigo, texto] : m_opcoes())
            c->addItem(texto, codigo);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        // findData gives -1 for a code not in the list, and max turns that into entry 0. A cell
        // with code 0 and no such entry therefore opens on the first group. An empty list stays
        // without a current entry.
        c->setCurrentIndex(std::max(0, c->findData(i.data(Qt::UserRole))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        // Happens when the list was empty: the cell keeps its old text and code.
        if (c->currentIndex() < 0)
            return;
        // Each setData that changes the cell makes the table emit cellChanged, so one choice can
        // reach TFrmXml::editado twice. With the code written first, the first signal already
        // carries the new group, and the later one is dropped there once the item holds that code.
        m->setData(i, c->currentData(), Qt::UserRole);
        m->setData(i, c->currentText(), Qt::DisplayRole);
    }

private:
    std::function<Opcoes()> m_opcoes;
};

} // namespace

// --- "Pesquisa de Produtos" ----------------------------------------------------------------------

TfrmPesquisaProduto::TfrmPesquisaProduto(PesquisaProdutoEntrada& logica, const QString& texto, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    resize(760, 480);
    auto* raiz = new QVBoxLayout(this);
    m_rotulo = new QLabel;
    m_texto = new QLineEdit;
    m_texto->setMaxLength(35);
    // The filter lets the arrows and Enter act on the grid while the focus stays in the text
    // field.
    m_texto->installEventFilter(this);
    m_grade = new QTableWidget(0, 3);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise set the description column back
    // to ResizeToContents.
    m_grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grade->verticalHeader()->hide();
    auto* botoes = new QHBoxLayout;
    auto* vincular = new QPushButton(QStringLiteral("F2 | Vincular"));
    auto* sair = new QPushButton(QStringLiteral("Esc | Sair"));
    botoes->addWidget(vincular);
    botoes->addStretch(1);
    botoes->addWidget(sair);
    raiz->addWidget(m_rotulo);
    raiz->addWidget(m_texto);
    raiz->addWidget(m_grade, 1);
    raiz->addLayout(botoes);
    // this-> is needed because the local button pointer has the same name as the method and hides
    // it.
    connect(vincular, &QPushButton::clicked, this, [this] { this->vincular(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { this->vincular(); });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { escolherColuna(c); });
    // textEdited comes from typing and not from setText, so changing the text to upper case here
    // does not call the handler again. setText moves the cursor to the end, hence the saved
    // position: without it, a letter typed in the middle of a word would throw the cursor to the
    // end.
    connect(m_texto, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = m_texto->cursorPosition();
        m_texto->setText(t.toUpper());
        m_texto->setCursorPosition(pos);
        preencher();
    });
    // Opening: the column the caller chose, and its text searched at once.
    const int idx = m_logica.idx;
    // The column goes first because preencher() searches by m_logica.idx. This call already
    // searches with the empty field; the one below repeats it with the caller's text.
    escolherColuna(idx);
    // setText does not emit textEdited, so the upper case, the limit of 35 characters and the
    // search have to be applied by hand here.
    m_texto->setText(texto.toUpper().left(35));
    preencher();
}

void TfrmPesquisaProduto::escolherColuna(int coluna)
{
    static const char* const titulos[] = {"Código", "Código Barras", "Descrição"};
    // Columns outside the three are pulled to the nearest one, which keeps the index into titulos
    // valid. With idx 2 the header reads ">>Descrição" and the label "F5 | Localizar
    // <<Descrição>>".
    m_logica.idx = std::clamp(coluna, 0, 2);
    QStringList t;
    for (int i = 0; i < 3; ++i)
        t << (i == m_logica.idx ? QStringLiteral(">>") : QString()) + QString::fromUtf8(titulos[i]);
    m_grade->setHorizontalHeaderLabels(t);
    m_rotulo->setText(QStringLiteral("F5 | Localizar <<") + QString::fromUtf8(titulos[m_logica.idx]) + QStringLiteral(">>"));
    m_texto->setFocus();
    // The same text gives other rows in another column, so the search runs again.
    preencher();
}

// Runs the search and copies its result so that grid row i is entry i of linhas(). vincular()
// passes the grid row as that index, so sorting or filtering the grid by itself would link the
// wrong product.
void TfrmPesquisaProduto::preencher()
{
    m_logica.localiza(m_texto->text());
    const auto& l = m_logica.linhas();
    m_grade->setRowCount(static_cast<int>(l.size()));
    for (int i = 0; i < l.size(); ++i) {
        m_grade->setItem(i, 0, celulaEntrada(QString::number(l[i].codigo), false, kDireita));
        m_grade->setItem(i, 1, celulaEntrada(l[i].codbarra, false));
        m_grade->setItem(i, 2, celulaEntrada(l[i].descricao, false));
    }
    // With the first row selected, Enter right after typing takes the top match.
    if (!l.isEmpty())
        m_grade->selectRow(0);
}

void TfrmPesquisaProduto::vincular()
{
    // currentRow() is -1 when nothing is selected. The logic decides whether the row can be
    // linked, and on false the dialog stays open for another search.
    if (m_logica.vincular(m_grade->currentRow()))
        accept();
}

bool TfrmPesquisaProduto::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_texto && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Down || k == Qt::Key_Up) {
            // With 5 rows and row 4 current, Down gives 5 and the clamp returns 4, so the
            // selection stops at the ends. The inner max keeps the upper bound at 0 for an empty
            // grid; std::clamp needs a bound not below the lower one.
            const int linha = std::clamp(m_grade->currentRow() + (k == Qt::Key_Down ? 1 : -1), 0, std::max(0, m_grade->rowCount() - 1));
            m_grade->selectRow(linha);
            // Returning true ends the event here, so the key neither reaches the line edit nor
            // goes on to keyPressEvent.
            return true;
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            vincular();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Handles the keys when the focus is outside the text field. Enter is taken before QDialog sees
// it, as QDialog would click its default button instead. Esc goes on to QDialog, which rejects.
void TfrmPesquisaProduto::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        vincular();
        return;
    case Qt::Key_F5:
        m_texto->setFocus();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// --- "Importar XML" ------------------------------------------------------------------------------

namespace {
// Column order of the item grid. The header labels in the constructor are listed in this same
// order, so a new column needs its label at the same position; nColunas must stay last because it
// serves as the count.
enum Col {
    cCodigo,
    cDescricao,
    cCfop,
    cGrupo,
    cEmbalagem,
    cUndE,
    cQtdEmb,
    cQtdTotal,
    cUndS,
    cCusto,
    cCustoAnterior,
    cCustoAtual,
    cMargem,
    cSugerido,
    cVendaAnterior,
    cVenda,
    nColunas
};
} // namespace

TFrmXml::TFrmXml(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setWindowTitle(QStringLiteral("Importar XML"));
    resize(1000, 700);
    auto* raiz = new QVBoxLayout(this);
    m_cabecalho = new QLabel;
    m_cabecalho->setTextFormat(Qt::RichText);
    m_cabecalho->setWordWrap(true);
    auto* linhaCfop = new QHBoxLayout;
    // The entry CFOP is chosen from the active entry CFOPs of the register.
    m_cfop = new QComboBox;
    // Keeps the combo's width at about 30 characters instead of letting the longest CFOP
    // description widen the top line.
    m_cfop->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cfop->setMinimumContentsLength(30);
    linhaCfop->addWidget(m_cabecalho, 1);
    m_entrada = new QDateEdit;
    m_entrada->setObjectName(QStringLiteral("edtDataEntrada"));
    m_entrada->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_entrada->setCalendarPopup(true);
    auto* rotuloEntrada = new QLabel(QStringLiteral("Data Entrada"));
    rotuloEntrada->setBuddy(m_entrada);
    linhaCfop->addWidget(rotuloEntrada);
    linhaCfop->addWidget(m_entrada);
    auto* rotuloCfop = new QLabel(QStringLiteral("CFOP"));
    rotuloCfop->setBuddy(m_cfop);
    linhaCfop->addWidget(rotuloCfop);
    linhaCfop->addWidget(m_cfop);
    raiz->addLayout(linhaCfop);

    m_itens = new QTableWidget(0, nColunas);
    m_itens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("CFOP"),
                                        QStringLiteral("Grupo"), QStringLiteral("Compra\nEmbalagem"), QStringLiteral("Compra\nUnd"), QStringLiteral("Compra\nQde na Emb"),
                                        QStringLiteral("Venda\nQuantidade"), QStringLiteral("Venda\nUnd"), QStringLiteral("Custo"),
                                        QStringLiteral("Custo\nAnterior"), QStringLiteral("Custo\nAtual"), QStringLiteral("Margem"),
                                        QStringLiteral("Preço\nSugerido"), QStringLiteral("Preço Venda\nAnterior"), QStringLiteral("Preço\nVenda")});
    m_itens->verticalHeader()->hide();
    m_itens->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing edits a cell (F2 stays the screen's own key); a double click opens the product.
    m_itens->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_itens->setToolTip(QStringLiteral("Dê um duplo clique para alterar os dados do produto"));
    // The table does not take ownership of a delegate, so m_itens is also passed as its parent and
    // deletes it.
    m_itens->setItemDelegateForColumn(cGrupo, new DelegadoLista([this] { return m_logica.grupos(); }, m_itens));
    m_itens->horizontalHeader()->setSectionResizeMode(cDescricao, QHeaderView::Stretch);
    m_itens->setColumnWidth(cCodigo, 55);
    // Starts after the description, which stretches, and the code, which has its own width. The
    // CFOP and the two units get 48, the wider group 82 and the rest 66.
    for (int c = cCfop; c < nColunas; ++c)
        m_itens->setColumnWidth(c, c == cUndE || c == cUndS || c == cCfop ? 48 : (c == cQtdEmb || c == cVendaAnterior || c == cGrupo ? 82 : 66));
    raiz->addWidget(m_itens, 3);

    auto* abas = new QTabWidget;
    // The ten columns match the ten texts of f in carregar(), in the same order.
    m_fornecedor = new QTableWidget(0, 10);
    m_fornecedor->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cód.Barra"), QStringLiteral("NCM"), QStringLiteral("CFOP"),
                                             QStringLiteral("CST"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"),
                                             QStringLiteral("Unidade"), QStringLiteral("Preço"), QStringLiteral("Total")});
    m_fornecedor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fornecedor->verticalHeader()->hide();
    m_fornecedor->horizontalHeader()->setDefaultSectionSize(82);
    m_fornecedor->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    m_totais = new QTableWidget(2, 8);
    m_totais->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totais->horizontalHeader()->hide();
    m_totais->verticalHeader()->hide();
    m_totais->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    abas->addTab(m_fornecedor, QStringLiteral("Detalhes Itens - Fornecedor"));
    abas->addTab(m_totais, QStringLiteral("Totais"));
    raiz->addWidget(abas, 2);

    auto* linha = new QHBoxLayout;
    // The order and the texts are both relied on: importar() uses button 0 and carregar() shows or
    // hides button 5, while botao() finds a button by the "F2 " style start of its text. A button
    // inserted before F7 shifts those indexes.
    const struct {
        const char* texto;
        std::function<void()> acao;
    } botoes[] = {
        {"F2 Importar via XML", [this] { importar(); }},
        {"F3 Pesquisar", [this] { m_logica.pesquisar(linhaAtual()); carregar(); }},
        {"F4 Desvincular", [this] { m_logica.desvincular(linhaAtual()); carregar(); }},
        {"F5 Desv.Todos", [this] { m_logica.desvincularTodos(); carregar(); }},
        {"F6 Cadastrar", [this] { m_logica.cadastrar(linhaAtual()); carregar(); }},
        {"F7 Cad.Todos", [this] { m_logica.cadastrarTodos(); carregar(); }},
        {"F8 Grupo", [this] { abrirGrupos(); }},
        {"F9 Finalizar Importação", [this] {
             // A result above zero closes the screen through accept(), which does not pass through
             // the exit question of reject(). Otherwise the screen stays open and is redrawn.
             if (m_logica.finalizar() > 0)
                 accept();
             else
                 carregar();
         }},
    };
    for (const auto& b : botoes) {
        auto* p = new QPushButton(QString::fromUtf8(b.texto));
        // A click leaves the keyboard focus where it was, for instance in the grid, so Enter goes
        // on moving between cells.
        p->setFocusPolicy(Qt::NoFocus);
        // The action is copied into the lambda because the botoes array ends with the constructor,
        // long before a click.
        connect(p, &QPushButton::clicked, this, [this, acao = b.acao] {
            // Qt does not support exceptions passing through its event loop, so they end here as a
            // message. The redraw then shows what the logic holds after an action that may have
            // stopped halfway.
            try {
                acao();
            } catch (const std::exception& e) {
                m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
                carregar();
            }
        });
        linha->addWidget(p);
        m_botoes << p;
    }
    raiz->addLayout(linha);

    // The callbacks are set before m_logica.abrir() below, so they are in place from the first
    // call that may need them.
    m_logica.pesquisaProduto = [this](PesquisaProdutoEntrada& p, const QString& texto) {
        TfrmPesquisaProduto d(p, texto, this);
        return d.exec() == QDialog::Accepted;
    };
    m_logica.abrirCompra = [this](int id, const QString& nome) {
        compras::abrirCompra(m_dados, m_dialogos, this, compras::ModoCompra::DepoisDoXml, id, nome);
    };
    // "Cadastrar": the product register on a new product filled from the item; what it saved
    // is linked. Closed without saving, the item keeps its price.
    m_logica.cadastroProduto = [this](const ItemEntrada& item, const CabecalhoEntrada&) {
        // Code 0 stands for nothing registered, and the price starts as the item's own. This value
        // is returned unchanged when the preparation fails or the editor is closed without saving.
        EntradaNFe::NovoProduto novo {0, item.prVenda};
        estoque::TFrmCadProduto editor(m_dados, m_dialogos, this);
        estoque::CadProdutoLogica& p = editor.logica();
        if (!estoque::executarAcao(m_dialogos, [&] {
                // The new record has to exist before preencherProdutoNovo writes the item's data
                // into the query.
                p.novo();
                p.Tag = 1;
                p.estoqueSomenteLeitura = true;
                m_logica.preencherProdutoNovo(p.qryProdutos(), item);
            }))
            return novo;
        // vCodProduto is shared through m_dados. Zeroing it before the editor runs keeps a code
        // left from an earlier use from being read below as the product just saved.
        m_dados.vCodProduto = 0;
        editor.exec();
        novo.codigo = m_dados.vCodProduto;
        // The price may have been changed in the register, so the stored one wins: an item at
        // 10,00 saved there at 12,00 returns 12,00.
        if (novo.codigo > 0)
            novo.prVenda = dinheiroDe(m_dados.Conexao.valor(QStringLiteral("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = ?"), {novo.codigo}));
        return novo;
    };
    // cellChanged is also emitted when carregar() puts items in the grid; editado() tells the two
    // cases apart by m_carregando.
    connect(m_itens, &QTableWidget::cellChanged, this, [this](int l, int c) { editado(l, c); });
    connect(m_itens, &QTableWidget::cellDoubleClicked, this, [this](int l, int) { alterarProduto(l); });
    // activated comes from a choice by the user and not from setCurrentIndex, so this handler
    // needs no m_carregando test, unlike the date below. Choosing the CFOP the header already has
    // does nothing.
    connect(m_cfop, &QComboBox::activated, this, [this](int i) {
        const QString cfop = m_cfop->itemData(i).toString();
        if (m_logica.temDocumento() && !cfop.isEmpty() && cfop != m_logica.cabecalho().cfop)
            estoque::executarAcao(m_dialogos, [&] { m_logica.definirCfopEntrada(cfop); });
    });
    // dateChanged is also emitted by the setDate of carregar(), which may show today's date for a
    // note without an entry date. Without the m_carregando test, just showing the note would store
    // that date.
    connect(m_entrada, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_carregando && m_logica.temDocumento() && d.isValid() && d != m_logica.cabecalho().dataEntrada)
            estoque::executarAcao(m_dialogos, [&] { m_logica.definirDataEntrada(d); });
    });
    // The list of CFOPs must be filled before carregar(), which looks up the header's CFOP in it.
    m_logica.abrir();
    carregarCfops();
    carregar();
}

void TFrmXml::carregarCfops()
{
    m_cfop->clear();
    // The bare code is the entry's data, which carregar() searches and the activated handler
    // stores; the description is there for reading.
    for (const auto& [codigo, descricao] : m_logica.cfopsEntrada())
        m_cfop->addItem(codigo + QStringLiteral(" - ") + descricao, codigo);
}

void TFrmXml::abrirGrupos()
{
    // The group register, modally; the grid's group list is read again when next edited.
    estoque::TfrmCadastroAuxiliar grupos(m_dados, m_dialogos, estoque::TipoAuxiliar::Grupo, this);
    grupos.exec();
    // Group names in the grid may have changed in the register, so they are read and shown again.
    carregar();
}

void TFrmXml::alterarProduto(int linha)
{
    // Zero or less means the row has no product to open, and the double click does nothing.
    const int produto = m_logica.produtoParaAlterar(linha);
    if (produto <= 0)
        return;
    estoque::TFrmCadProduto editor(m_dados, m_dialogos, this);
    // The editor is shown only when the product could be loaded into it.
    if (estoque::executarAcao(m_dialogos, [&] { editor.logica().alterar(produto); }))
        editor.exec();
    carregar();
}

QPushButton* TFrmXml::botao(const QString& chave) const
{
    // The added space makes the key match whole: "F2" finds "F2 Importar via XML" but would not
    // find a text starting with "F20". The result is null when no button has the key.
    for (QPushButton* b : m_botoes)
        if (b->text().startsWith(chave + u' '))
            return b;
    return nullptr;
}

// Falls back to the first row when none is current, and gives -1 for an empty grid. The row
// actions pass this value on without testing it.
int TFrmXml::linhaAtual() const { return m_itens->currentRow() >= 0 ? m_itens->currentRow() : (m_itens->rowCount() > 0 ? 0 : -1); }

void TFrmXml::importar(bool jaLeuXml, const QString& xml)
{
    m_botoes[0]->setEnabled(false);
    m_logica.importar(jaLeuXml, xml);
    m_botoes[0]->setEnabled(true);
    carregar();
}

// Redraws the whole screen from m_logica, replacing every cell. It must not run while a cell is
// still signalling its change, as setItem deletes the item it replaces; editado() therefore queues
// it.
void TFrmXml::carregar()
{
    m_carregando = true;
    const auto& h = m_logica.cabecalho();
    const auto& e = m_logica.empresa();
    m_itens->setColumnHidden(cCustoAnterior, !e.ratearFrete);
    m_botoes[5]->setVisible(e.autoCadastro);
    // The arg call with several texts replaces all markers in one pass, so a "%4" inside a value
    // is not replaced in turn. The label shows rich text, so a supplier name such as "A & B" has
    // to be escaped.
    m_cabecalho->setText(QStringLiteral("<b>Chave NFe:</b> %1 &nbsp; <b>Nota Fiscal:</b> %3<br>"
                                        "<b>Data Emissão:</b> %2 &nbsp; <b>Fornecedor:</b> %4 &nbsp; <b>CNPJ:</b> %5 &nbsp; <b>UF:</b> %6")
                             .arg(h.chave, h.dataEmissao.toString(QStringLiteral("dd/MM/yyyy")), h.notaFiscal, h.nomeFornecedor.toHtmlEscaped(),
                                  h.cnpjFornecedor, h.ufFornecedor));
    // Without a valid entry date the field shows today, but nothing is stored by that, as
    // m_carregando is set.
    m_entrada->setDate(h.dataEntrada.isValid() ? h.dataEntrada : QDate::currentDate());
    m_entrada->setEnabled(m_logica.temDocumento());
    int iCfop = m_cfop->findData(h.cfop);
    // An empty CFOP skips this and keeps -1, which leaves the combo with no entry chosen.
    if (iCfop < 0 && !h.cfop.isEmpty()) {
        // A CFOP the list does not offer (inactive since) is still shown as it is.
        m_cfop->addItem(h.cfop, h.cfop);
        iCfop = m_cfop->count() - 1;
    }
    m_cfop->setCurrentIndex(iCfop);
    const auto& itens = m_logica.itens();
    QHash<int, QString> nomesGrupos;
    for (const auto& [codigo, descricao] : m_logica.grupos())
        nomesGrupos.insert(codigo, descricao);
    // Taken before the row count changes, so the user returns to the same row after the redraw.
    const int atual = m_itens->currentRow();
    m_itens->setRowCount(static_cast<int>(itens.size()));
    m_fornecedor->setRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const ItemEntrada& it = itens[i];
        const QString cod = it.idProdutoLoc > 0 ? QString::number(it.idProdutoLoc) : QString();
        m_itens->setItem(i, cCodigo, celulaEntrada(cod, false, kDireita));
        // The editable flags in this block agree with the cases of editado(). A column made
        // editable here without a case there would accept typing and lose it at the next redraw.
        m_itens->setItem(i, cDescricao, celulaEntrada(it.descricaoLocal, true));
        m_itens->setItem(i, cCfop, celulaEntrada(it.cfopE, true));
        // A group missing from the list shows its number, so code 7 without a name reads "7"; zero
        // or less leaves the cell blank.
        auto* grupo = celulaEntrada(it.fkGrupo > 0 ? nomesGrupos.value(it.fkGrupo, QString::number(it.fkGrupo)) : QString(), true);
        grupo->setData(Qt::UserRole, it.fkGrupo);
        m_itens->setItem(i, cGrupo, grupo);
        m_itens->setItem(i, cEmbalagem, celulaEntrada(br(it.embalagem, 4), false, kDireita));
        m_itens->setItem(i, cUndE, celulaEntrada(it.undE, false));
        m_itens->setItem(i, cQtdEmb, celulaEntrada(br(it.quantS, 4), true, kDireita));
        m_itens->setItem(i, cQtdTotal, celulaEntrada(br(it.qtdTotal, 4), false, kDireita));
        m_itens->setItem(i, cUndS, celulaEntrada(it.undS, true));
        m_itens->setItem(i, cCusto, celulaEntrada(br(it.precoS, 4), true, kDireita));
        m_itens->setItem(i, cCustoAnterior, celulaEntrada(br(it.prAnterior, 4), false, kDireita));
        m_itens->setItem(i, cCustoAtual, celulaEntrada(br(it.precoCusto, 4), false, kDireita));
        m_itens->setItem(i, cMargem, celulaEntrada(br(it.prMargem, 2), true, kDireita));
        m_itens->setItem(i, cSugerido, celulaEntrada(br(it.prSugestao, 4), false, kDireita));
        m_itens->setItem(i, cVendaAnterior, celulaEntrada(br(it.prVendaAnterior, 2), false, kDireita));
        m_itens->setItem(i, cVenda, celulaEntrada(br(it.prVenda, 2), true, kDireita));
        // Rows not yet linked to a product are red in all columns, which shows what is still to be
        // linked or registered.
        if (it.idProdutoLoc <= 0)
            for (int c = 0; c < nColunas; ++c)
                m_itens->item(i, c)->setForeground(QColor(0xb0, 0x00, 0x00));
        const QString f[] = {it.idProdutoFor, it.codbarra, it.ncm, it.cfop, it.cstE, it.descricaoFornecedor, br(it.quantE, 4), it.undE,
                             br(it.precoE, 4), br(it.vlItem, 2)};
        // Columns 6, 8 and 9 hold numbers and align right; column 7, between them, is the unit and
        // stays left.
        for (int c = 0; c < 10; ++c)
            m_fornecedor->setItem(i, c, celulaEntrada(f[c], false, c >= 6 && c != 7 ? kDireita : Qt::AlignLeft | Qt::AlignVCenter));
    }
    const std::pair<const char*, Currency> totais[] = {{"SubTotal", h.subTotal}, {"Frete", h.frete}, {"Despesas", h.outrasDespesas}, {"Seguro", h.seguro}, {"Desconto", h.desconto}, {"Total", h.total}, {"Base ICMS", h.baseIcms}, {"Total ICMS", h.totalIcms}, {"Base ST", h.baseSt}, {"Total ST", h.totalSt}, {"Base PIS", h.basePis}, {"Total PIS", h.totalPis}, {"Base Cofins", h.baseCofins}, {"Total Cofins", h.totalCofins}, {"Base IPI", h.baseIpi}, {"Total IPI", h.totalIpi}};
    // Sixteen totals fill two rows of eight: entry 9, "Total ST", goes to row 1, column 1. The
    // loop limit, the 2 by 8 table and the list must change together.
    for (int i = 0; i < 16; ++i)
        m_totais->setItem(i / 8, i % 8, celulaEntrada(QString::fromUtf8(totais[i].first) + QStringLiteral(": ") + br(totais[i].second, 2), false));
    // If the list became shorter than the remembered row, or no row was current, the first row's
    // description becomes current.
    if (atual >= 0 && atual < m_itens->rowCount())
        m_itens->setCurrentCell(atual, m_itens->currentColumn());
    else if (m_itens->rowCount() > 0)
        m_itens->setCurrentCell(0, cDescricao);
    m_carregando = false;
}

// Passes one cell edit to the matching rule of m_logica and then queues a full redraw, since
// carregar() would delete the very item whose signal is being handled. After a refused value or an
// exception the redraw also puts the stored value back in the cell.
void TFrmXml::editado(int linha, int coluna)
{
    if (m_carregando || linha < 0 || linha >= m_logica.itens().size())
        return;
    const QString t = m_itens->item(linha, coluna)->text();
    try {
        switch (coluna) {
        case cDescricao:
            m_logica.definirDescricao(linha, t);
            break;
        case cCfop:
            m_logica.definirCfop(linha, t);
            break;
        case cGrupo: {
            const int grupo = m_itens->item(linha, coluna)->data(Qt::UserRole).toInt();
            // An unchanged group ends here without a redraw. This also absorbs the second signal
            // the list delegate can cause for one choice.
            if (grupo == m_logica.itens()[linha].fkGrupo)
                return;
            m_logica.definirGrupo(linha, grupo);
            break;
        }
        case cUndS:
            m_logica.definirUnidadeVenda(linha, t);
            break;
        case cQtdEmb:
        case cCusto:
        case cMargem:
        case cVenda: {
            const auto v = lerValor(t);
            // Text that is not a number and negative values are refused with a message; zero is
            // accepted.
            if (!v || *v < Currency()) {
                m_dialogos.mensagem(QStringLiteral("Valor inválido: %1").arg(t), Dialogos::Tipo::Aviso);
                break;
            }
            if (coluna == cQtdEmb)
                m_logica.definirQuantS(linha, *v);
            else if (coluna == cCusto)
                m_logica.definirPrecoS(linha, *v);
            else if (coluna == cMargem)
                m_logica.definirMargem(linha, *v);
            else
                m_logica.definirPrVenda(linha, *v);
            break;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    // The rules may have changed other cells of the row: shown after this edit ends.
    QMetaObject::invokeMethod(
        this, [this] { carregar(); }, Qt::QueuedConnection);
}

void TFrmXml::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (k >= Qt::Key_F2 && k <= Qt::Key_F9) {
        // The Qt codes of the function keys are consecutive: for F4 the difference to F1 is 3, and
        // adding 1 gives "F4".
        const QString chave = QStringLiteral("F%1").arg(k - Qt::Key_F1 + 1);
        // click() takes the same path as the mouse, including the handler that turns exceptions
        // into messages. Hidden or disabled buttons ignore their key.
        if (QPushButton* b = botao(chave); b && b->isVisible() && b->isEnabled())
            b->click();
        return;
    }
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && m_itens->hasFocus()) {
        // Enter in the grid moves to the next column.
        const int c = m_itens->currentColumn() + 1;
        // From the last column, 15, the next would be 16, equal to nColunas, so the cursor goes to
        // the description of the row below. At the end of the last row it stays where it is.
        if (c < nColunas)
            m_itens->setCurrentCell(m_itens->currentRow(), c);
        else if (m_itens->currentRow() + 1 < m_itens->rowCount())
            m_itens->setCurrentCell(m_itens->currentRow() + 1, cDescricao);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmXml::reject()
{
    // Esc and the window's close button both arrive here through QDialog, so both ask first. On a
    // "no" nothing is called and the dialog stays open.
    if (m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?")))
        QDialog::reject();
}

} // namespace quorel::issuing
