// The price check, product search, price change and item removal dialogs.
#include "pos/sale/dialogos_item_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/sale/itens.h"
#include "pos/sale/precos.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

namespace {

// Qt reports the main Enter key and the one on the numeric keypad as two different keys.
bool ehEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// The field keeps what is typed in capitals.
void maiusculas(QLineEdit* e)
{
    // textEdited fires for typing but not for setText, so the correction below does not call this
    // handler again. The cursor is saved and restored because setText moves it to the end, which
    // would disturb typing in the middle of a text.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString m = t.toUpper();
        if (m != t) {
            const int pos = e->cursorPosition();
            e->setText(m);
            e->setCursorPosition(pos);
        }
    });
}

// Adds a caption in column 0 and an empty value label in column 1 and returns the value label.
// Both are created without a parent; the dialog becomes their owner when the grid joins its
// layout.
QLabel* valor(QGridLayout* g, int linha, const QString& rotulo)
{
    auto* r = new QLabel(rotulo);
    r->setStyleSheet(QStringLiteral("color: #5d6d7e;"));
    auto* v = new QLabel;
    v->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    g->addWidget(r, linha, 0);
    g->addWidget(v, linha, 1);
    return v;
}

// Records the dialog as the active form and applies the screen translation.
void registrarForm(TDados& dados, QWidget* w)
{
    // Reads the object name, so the constructor must have set it before the dialog is shown.
    // Called from showEvent, it runs again each time the dialog is shown.
    dados.vForm = w->objectName();
    try {
        dados.SetComponentes(w);
    } catch (const std::exception&) {
        // A dialog without translations keeps its own texts.
    }
}

} // namespace

// --- price check -------------------------------------------------------------------------------

TFrmBuscaPreco::TFrmBuscaPreco(TDados& dados, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_dados(dados)
    , m_logica(dados)
{
    // The style sheet below selects by this name and registrarForm copies it to vForm, so a rename
    // has to be made in the style sheet too.
    setObjectName(QStringLiteral("TFrmBuscaPreco"));
    setWindowTitle(QStringLiteral("Busca Preço"));
    setStyleSheet(QStringLiteral("QDialog#TFrmBuscaPreco { background: #eef1f4; border: 2px solid #1d2a36; }"));
    resize(640, 360);
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Consulta de Preços"));
    titulo->setStyleSheet(QStringLiteral("background: #1d2a36; color: white; font-size: 18px; font-weight: bold; padding: 6px;"));
    raiz->addWidget(titulo);
    m_produto = new QLineEdit;
    m_produto->setObjectName(QStringLiteral("edtProduto"));
    m_produto->setPlaceholderText(QStringLiteral("Código, código de barras, descrição ou referência"));
    m_produto->setMinimumHeight(34);
    maiusculas(m_produto);
    raiz->addWidget(m_produto);
    auto* corpo = new QHBoxLayout;
    auto* g = new QGridLayout;
    m_codigo = valor(g, 0, QStringLiteral("Código"));
    m_descricao = valor(g, 1, QStringLiteral("Produto"));
    m_descricao->setWordWrap(true);
    m_preco = valor(g, 2, QStringLiteral("Preço Varejo"));
    // Replaces the whole style set by valor(), so size and weight are given again along with the
    // colour.
    m_preco->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold; color: #1a5276;"));
    m_estoque = valor(g, 3, QStringLiteral("Estoque Atual"));
    g->setRowStretch(4, 1);
    corpo->addLayout(g, 1);
    m_foto = new QLabel;
    m_foto->setFixedSize(200, 200);
    m_foto->setAlignment(Qt::AlignCenter);
    m_foto->setFrameShape(QFrame::StyledPanel);
    corpo->addWidget(m_foto);
    raiz->addLayout(corpo, 1);
    auto* dica = new QLabel(QStringLiteral("Tecle ESC para retornar"));
    dica->setAlignment(Qt::AlignCenter);
    raiz->addWidget(dica);
    // textChanged also fires when the text is set by code, so a value put into the field through
    // edtProduto() is looked up like a typed one. Each change runs a query.
    connect(m_produto, &QLineEdit::textChanged, this, [this] { consultar(); });
}

// Compares with fixed captions and not with the labels on screen, so translated texts do not
// affect it. Any other name yields the photo label, so the result is not null.
QLabel* TFrmBuscaPreco::rotulo(const QString& nome) const
{
    if (nome == QStringLiteral("Código"))
        return m_codigo;
    if (nome == QStringLiteral("Produto"))
        return m_descricao;
    if (nome == QStringLiteral("Preço Varejo"))
        return m_preco;
    if (nome == QStringLiteral("Estoque Atual"))
        return m_estoque;
    return m_foto;
}

void TFrmBuscaPreco::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    registrarForm(m_dados, this);
    limpar();
    m_produto->setFocus();
}

// Clears the results and leaves the search text alone. QLabel::clear removes a picture as well as
// a text, so the photo label needs no special case.
void TFrmBuscaPreco::limpar()
{
    for (QLabel* l : {m_codigo, m_descricao, m_preco, m_estoque})
        l->clear();
    m_foto->clear();
}

void TFrmBuscaPreco::consultar()
{
    const auto r = m_logica.consultar(m_produto->text());
    // A blank text or no match empties all the labels; otherwise the price of the previous product
    // would stay beside the new text.
    if (!r) {
        limpar();
        return;
    }
    m_codigo->setText(QString::number(r->codigo));
    m_descricao->setText(r->descricao);
    m_preco->setText(r->preco);
    m_estoque->setText(r->estoque);
    QPixmap foto;
    // Missing bytes and bytes that do not decode as an image both end in the text placeholder.
    // setPixmap and setText replace each other's content, so no photo of an earlier product
    // remains. Scaling keeps the proportions: a 400 x 300 picture is shown as 200 x 150.
    if (!r->foto.isEmpty() && foto.loadFromData(r->foto))
        m_foto->setPixmap(foto.scaled(m_foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_foto->setText(QStringLiteral("Quorel"));
}

// --- detailed search ---------------------------------------------------------------------------

TfrmPesquisa::TfrmPesquisa(TDados& dados, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados)
{
    setObjectName(QStringLiteral("TfrmPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa Detalhada"));
    resize(900, 560);
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // The position in these two tables is the field's index everywhere else: eventFilter derives
    // it from the function key and pesquisar() fills the filter by it. Reordering one means
    // reordering all of them.
    const char* const rotulos[] = {"F2 | Código", "F3 | Descrição", "F4 | Referência", "F5 | Aplicação", "F6 | Marca",
                                   "F7 | Código de Barras"};
    const char* const nomes[] = {"edtCodigo", "edtDescricao", "edtReferencia", "edtAplicacao", "edtMarca", "edtCodBarra"};
    for (int i = 0; i < 6; ++i) {
        // Three fields to a line, each caption one grid row above its field: for i = 4 the caption
        // is at row 2, column 1 and the field at row 3, column 1.
        g->addWidget(new QLabel(QString::fromUtf8(rotulos[i])), (i / 3) * 2, i % 3);
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nomes[i]));
        maiusculas(e);
        // Limits typing in the code field to digits, and the empty match lets it be cleared.
        // setText is not held back by a validator, so the search logic still handles other text.
        if (i == 0)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        g->addWidget(e, (i / 3) * 2 + 1, i % 3);
        // Installed on each field here and on the grid below, so that the function keys work from
        // whichever of them has the focus.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { pesquisar(); });
        m_campos << e;
    }
    g->setColumnStretch(1, 2);
    raiz->addLayout(g);
    m_grade = new QTableWidget(0, 5);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Marca"),
                                        QStringLiteral("Preço"), QStringLiteral("Estoque")});
    m_grade->verticalHeader()->setVisible(false);
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setAlternatingRowColors(true);
    m_grade->installEventFilter(this);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { escolher(linha); });
    raiz->addWidget(m_grade, 1);
    auto* dica = new QLabel(QStringLiteral("    Dê um duplo clique para selecionar produto"));
    raiz->addWidget(dica);
    auto* teclas = new QLabel(QStringLiteral("F8 | Pesquisar    Enter | Selecionar    Esc | Sair"));
    teclas->setStyleSheet(QStringLiteral("color: #5d6d7e;"));
    raiz->addWidget(teclas);
}

void TfrmPesquisa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    registrarForm(m_dados, this);
    // Searches with the fields as they stand, so the grid is already filled when the dialog
    // appears.
    pesquisar();
    m_campos[1]->setFocus();
}

void TfrmPesquisa::pesquisar()
{
    // Filled by position: m_campos and the members of Filtro must keep the same order.
    PesquisaLogica::Filtro f {m_campos[0]->text(), m_campos[1]->text(), m_campos[2]->text(),
                              m_campos[3]->text(), m_campos[4]->text(), m_campos[5]->text()};
    // The rows are kept beside the grid in the same order, because escolher() uses a grid row as
    // an index into m_linhas. Sorting the grid alone would choose the wrong product.
    m_linhas = m_logica.pesquisar(f);
    // Shrinking the count deletes the items of the surplus rows, and setItem below takes ownership
    // of each new item and deletes the one it replaces.
    m_grade->setRowCount(static_cast<int>(m_linhas.size()));
    for (int r = 0; r < m_linhas.size(); ++r) {
        const auto& l = m_linhas[r];
        const QStringList celulas {QString::number(l.codigo), l.descricao, l.marca, l.preco.toStringBR(2), l.estoque.toStringBR(3)};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* it = new QTableWidgetItem(celulas[c]);
            // Right-aligns columns 0, 3 and 4: code, price and stock.
            if (c == 0 || c >= 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(r, c, it);
        }
    }
    // selectRow also makes the row current, so F8 followed by Enter takes the first match without
    // any arrow key.
    if (!m_linhas.isEmpty())
        m_grade->selectRow(0);
}

// The grid reports row -1 when it has no current row, so Enter on an empty result is ignored and
// the dialog stays open. vDescricao is set before accept() so that the caller finds it when the
// modal call returns.
void TfrmPesquisa::escolher(int linha)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    vDescricao = m_linhas[linha].descricao;
    accept();
}

bool TfrmPesquisa::eventFilter(QObject* obj, QEvent* e)
{
    // The cast to QKeyEvent below is valid only after this type check.
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Qt numbers the function keys consecutively: F6 minus F2 is 4, the brand field.
    if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F7) {
        m_campos[k->key() - Qt::Key_F2]->setFocus();
        return true;
    }
    if (k->key() == Qt::Key_F8) {
        pesquisar();
        m_grade->setFocus();
        return true;
    }
    // Enter chooses in the grid and moves to the next widget from a field. Returning true keeps
    // the key from being handled a second time by the widget or the dialog.
    if (ehEnter(k)) {
        if (obj == m_grade)
            escolher(m_grade->currentRow());
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

// --- price change ------------------------------------------------------------------------------

Tfrmdesconhecido::Tfrmdesconhecido(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrmdesconhecido"));
    setWindowTitle(QStringLiteral("Alterar Preço do Produto"));
    resize(460, 200);
    auto* raiz = new QVBoxLayout(this);
    lblProduto = new QLabel;
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    lblProduto->setWordWrap(true);
    lblProduto->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    raiz->addWidget(lblProduto);
    raiz->addWidget(new QLabel(QStringLiteral("F3 | Preço")));
    edtPreco = new QLineEdit;
    edtPreco->setObjectName(QStringLiteral("edtPreco"));
    edtPreco->setAlignment(Qt::AlignRight);
    edtPreco->setMinimumHeight(34);
    QFont f = edtPreco->font();
    f.setPointSize(14);
    edtPreco->setFont(f);
    edtPreco->installEventFilter(this);
    raiz->addWidget(edtPreco);
    auto* botoes = new QHBoxLayout;
    btnConcluir = new QPushButton(QStringLiteral("[F10] Concluir"));
    btnConcluir->setObjectName(QStringLiteral("btnConcluir"));
    btnSair = new QPushButton(QStringLiteral("[Esc] Sair"));
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnConcluir, btnSair}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could press one
        // through that rule. With it off, Enter is decided in eventFilter and keyPressEvent.
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
        botoes->addWidget(b);
        // Both buttons share this handler. fecha has to be raised before done(), because
        // closeEvent and reject() refuse to close while it is false.
        connect(b, &QPushButton::clicked, this, [this] {
            fecha = true;
            done(QDialog::Accepted);
        });
    }
    raiz->addLayout(botoes);
}

void Tfrmdesconhecido::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Locks the dialog again if the same object is shown a second time after a button closed it.
    fecha = false;
    edtPreco->setFocus();
    // The price filled in by the caller is selected, so the first key typed replaces it.
    edtPreco->selectAll();
}

bool Tfrmdesconhecido::eventFilter(QObject* obj, QEvent* e)
{
    // Queued so that it runs after the event that brought the focus: a mouse click places the
    // cursor after FocusIn and would undo a selection made at once. The event itself goes on to
    // the field.
    if (obj == edtPreco && e->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(edtPreco, &QLineEdit::selectAll, Qt::QueuedConnection);
    // The first Enter only moves to the Concluir button; a second one presses it through
    // keyPressEvent.
    if (obj == edtPreco && e->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent*>(e))) {
        btnConcluir->setFocus();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

void Tfrmdesconhecido::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F3:
        edtPreco->setFocus();
        return;
    case Qt::Key_F10:
        btnConcluir->click();
        return;
    // Handled here because QDialog's own Esc handling calls reject(), which does nothing while
    // fecha is false.
    case Qt::Key_Escape:
        btnSair->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The comparison with the two known buttons is what makes the cast below valid.
        if (focusWidget() == btnConcluir || focusWidget() == btnSair)
            static_cast<QPushButton*>(focusWidget())->click();
        return; // Enter anywhere else does nothing
    default:
        QDialog::keyPressEvent(e);
    }
}

void Tfrmdesconhecido::closeEvent(QCloseEvent* e)
{
    // Closing from the window frame is refused until a button has raised fecha.
    if (!fecha)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void Tfrmdesconhecido::reject()
{
    // Only the two buttons close the dialog.
    if (fecha)
        QDialog::reject();
}

// --- removal by bar code -----------------------------------------------------------------------

TFrmRemoveProduto::TFrmRemoveProduto(TDados& dados, Dialogos& dialogos, ItensLogica& itens, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_itens(itens)
{
    setObjectName(QStringLiteral("TFrmRemoveProduto"));
    setWindowTitle(QStringLiteral("Remover item da venda"));
    resize(460, 150);
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Passe o Código de Barras "));
    auto* lg = new QVBoxLayout(grupo);
    m_codigo = new QLineEdit;
    m_codigo->setObjectName(QStringLiteral("edtCodigo"));
    m_codigo->setMinimumHeight(36);
    QFont f = m_codigo->font();
    f.setPointSize(14);
    m_codigo->setFont(f);
    maiusculas(m_codigo);
    m_codigo->installEventFilter(this);
    lg->addWidget(m_codigo);
    raiz->addWidget(grupo);
    raiz->addWidget(new QLabel(QStringLiteral("Enter | Remover    Esc | Sair")));
}

void TFrmRemoveProduto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    registrarForm(m_dados, this);
    m_codigo->setFocus();
}

void TFrmRemoveProduto::remover()
{
    // Called from a key event, where an exception must not pass through Qt's event loop, so
    // failures end here as messages.
    try {
        m_itens.RemoverPorCodigoBarras(m_codigo->text());
    } catch (const Erro& e) {
        // An Erro is shown as a warning with its own text, while any other standard exception
        // below is shown as an error.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    // Runs after success and failure alike, so the next code starts in an empty field. The dialog
    // stays open for further codes.
    m_codigo->clear();
}

bool TFrmRemoveProduto::eventFilter(QObject* obj, QEvent* e)
{
    // A scanner that ends its code with Enter removes the item with no further key. The key is
    // consumed, so the dialog does not act on it too.
    if (obj == m_codigo && e->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent*>(e))) {
        remover();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

} // namespace quorel::pos
