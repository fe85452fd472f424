/*
 * Lists sales orders, edits one of them and splits its commission into instalments, with a logic
 * object behind each window holding the data and deciding what is allowed. The list's logic asks
 * for the editor through abrirEditor, and the editor's logic asks for the instalments window
 * through abrirFicha. In both editing windows a changed cell goes to the logic first and the grid
 * is then refilled from it, with m_carregando keeping the refill from being taken for typing. The
 * editor's header works differently: its values stay in the widgets until lerCabecalho copies
 * them, so that has to run before any step that needs them.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/forms/tela_registro.h"
#include "people/telas_comum.h"
#include "pos/restaurant/cadpessoarapido.h"
#include "sales/telas_lista.h"
#include "sales/telas_pedido.h"
#include "stock/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorel::vendas {

namespace {

// A field for up to four digits. The pattern also accepts no digits at all, so whoever reads the
// text must be ready for an empty string. The validator is a child of the field and goes away with
// it.
QLineEdit* campoNumero()
{
    auto* e = new QLineEdit;
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
    e->setMaximumWidth(80);
    return e;
}

bool ehEnter(int tecla)
{
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

// Enter in a grid: the next column, then the first column of the next row.
void proximaColuna(QTableWidget* g)
{
    // Cells that are missing or not editable are skipped within the row, but the wrap goes to
    // column 0 whether or not it is editable. In a grid with no current cell, row and column are
    // both -1: no cell is found in row -1, so the move ends at row 0, column 0.
    int l = g->currentRow(), c = g->currentColumn() + 1;
    while (c < g->columnCount() && !(g->item(l, c) && (g->item(l, c)->flags() & Qt::ItemIsEditable)))
        ++c;
    if (c >= g->columnCount()) {
        c = 0;
        ++l;
    }
    // On the last row there is nowhere to wrap to, and the current cell stays where it is.
    if (l < g->rowCount())
        g->setCurrentCell(l, c);
}

} // namespace

// --- the commission instalments --------------------------------------------------------------

TfrmFichaPedido::TfrmFichaPedido(TDados& dados, Dialogos& dialogos, Currency total, int pedido, int pessoa, const QString& documento,
                                 QWidget* pai)
    : QDialog(pai)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, total, pedido, pessoa, documento)
{
    setObjectName(QStringLiteral("frmFichaPedido"));
    setWindowTitle(QStringLiteral("Ficha de Cliente | Parcelas"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    // The total is read from the logic, not from the constructor's argument, so m_logica has to be
    // built first; the initializer list sees to that.
    m_total = new QLineEdit(m_logica.total().toStringBR(2));
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_parcelas = campoNumero();
    m_parcelas->setText(QStringLiteral("1"));
    m_intervalo = campoNumero();
    m_intervalo->setText(QStringLiteral("1"));
    for (auto [rotulo, campo] : {std::pair {"Total ", m_total}, std::pair {"Parcelas", m_parcelas}, std::pair {"Intervalo", m_intervalo}}) {
        auto* caixa = new QVBoxLayout;
        caixa->addWidget(new QLabel(QString::fromUtf8(rotulo)));
        caixa->addWidget(campo);
        topo->addLayout(caixa);
    }
    topo->addStretch();
    raiz->addLayout(topo);
    m_grade = novaGrade(2, true);
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Data  de Crédito"), QStringLiteral("Valor")});
    m_grade->setColumnWidth(0, 160);
    raiz->addWidget(m_grade, 1);
    m_soma = linhaTotal(raiz, QStringLiteral("Total Parcelas  |"));
    auto* bl = new QHBoxLayout;
    m_gerar = botaoComando(QStringLiteral("F2|Gerar"), 34);
    m_excluir = botaoComando(QStringLiteral("F3|Excluir"), 34);
    m_cancelar = botaoComando(QStringLiteral("F4|Cancelar"), 34);
    m_concluir = botaoComando(QStringLiteral("F5|Concluir"), 34);
    for (auto* b : {m_gerar, m_excluir, m_cancelar, m_concluir})
        bl->addWidget(b);
    raiz->addLayout(bl);
    resize(520, 420);

    // The texts go to gerar as typed, possibly empty. The grid is redrawn afterwards from
    // m_logica.parcelas, which stays the only source of what is shown.
    connect(m_gerar, &QPushButton::clicked, this, [this] {
        pessoas::executar(m_dialogos, [this] { m_logica.gerar(m_parcelas->text(), m_intervalo->text()); });
        mostrar();
    });
    connect(m_excluir, &QPushButton::clicked, this, [this] {
        pessoas::executar(m_dialogos, [this] { m_logica.excluir(); });
        mostrar();
    });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_concluir, &QPushButton::clicked, this, [this] {
        // ok starts false, so the window closes with Accepted only when concluir() ran to its end
        // and returned true. That result is what the editor's abrirFicha hands back to its logic.
        bool ok = false;
        pessoas::executar(m_dialogos, [&] { ok = m_logica.concluir(); });
        if (ok)
            accept();
    });
    connect(m_grade, &QTableWidget::cellChanged, this, &TfrmFichaPedido::celulaAlterada);
    for (QWidget* w : std::initializer_list<QWidget*> {m_parcelas, m_intervalo, m_grade})
        w->installEventFilter(this);
    pessoas::executar(m_dialogos, [this] { m_logica.abrir(); });
    mostrar();
    m_parcelas->setFocus();
}

TfrmFichaPedido::~TfrmFichaPedido() = default;

// Rebuilds the grid from m_logica.parcelas, with row i showing parcelas[i]; celulaAlterada relies
// on that match. setItem fires cellChanged for the cells being filled, which is why the flag is up
// for the whole loop.
void TfrmFichaPedido::mostrar()
{
    m_carregando = true;
    m_grade->setRowCount(m_logica.parcelas.size());
    for (int i = 0; i < m_logica.parcelas.size(); ++i) {
        const ParcelaComissao& p = m_logica.parcelas[i];
        m_grade->setItem(i, 0, new QTableWidgetItem(p.data.toString(QStringLiteral("dd/MM/yyyy"))));
        auto* v = new QTableWidgetItem(p.valor.toStringBR(2));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(i, 1, v);
    }
    m_soma->setText(m_logica.totalParcelas().toStringBR(2));
    m_carregando = false;
}

// Writes one typed cell straight into the instalment of the same row. Text that cannot be read
// leaves the instalment as it was, and the closing mostrar() puts the old value back in the cell
// and brings the sum up to date.
void TfrmFichaPedido::celulaAlterada(int linha, int coluna)
{
    if (m_carregando || linha < 0 || linha >= m_logica.parcelas.size())
        return;
    const QString t = m_grade->item(linha, coluna)->text().trimmed();
    ParcelaComissao& p = m_logica.parcelas[linha];
    if (coluna == 0) {
        // The text must match the pattern and be a real day: 31/02/2024 gives an invalid QDate, so
        // the message appears and p.data is kept.
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            p.data = d;
        else
            m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg(t), Dialogos::Tipo::Erro);
    } else if (const std::optional<Currency> v = estoque::numeroDigitado(t)) {
        // Kept to two decimals, the same as the grid shows: 10.126 is stored as 10.13, so the sum
        // agrees with the rows on screen.
        p.valor = SimpleRoundTo(*v, -2);
    } else {
        m_dialogos.mensagem(QStringLiteral("'%1' não é um valor válido").arg(t), Dialogos::Tipo::Erro);
    }
    mostrar();
}

void TfrmFichaPedido::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: m_gerar->click(); return;
    case Qt::Key_F3: m_excluir->click(); return;
    case Qt::Key_F4: m_cancelar->click(); return;
    case Qt::Key_F5: m_concluir->click(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// Sees the keys of the two number fields and the grid before they do. F2 to F5 must be taken here
// because an item view can use F2 itself to start editing a cell, and the command would then not
// run.
bool TfrmFichaPedido::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int t = k->key();
    if (t >= Qt::Key_F2 && t <= Qt::Key_F5) {
        keyPressEvent(k);
        return true;
    }
    if (ehEnter(t)) {
        // Keys reach the grid itself only while no cell is being edited.
        if (o == m_grade) {
            proximaColuna(m_grade);
            return true;
        }
        // Enter is consumed after moving the focus. Passed on, it would reach QDialog, which takes
        // it as a press of the default button.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- the order editor ------------------------------------------------------------------------

TfrmCadPedido::TfrmCadPedido(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmCadPedido"));
    auto* raiz = new QVBoxLayout(this);
    m_situacao = rotuloGrande(QString());
    m_situacao->setAlignment(Qt::AlignRight);
    m_situacao->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160);"));

    // The header: number, date, company, then the typed columns of the header.
    m_cabecalho = new QWidget;
    auto* cab = new QGridLayout(m_cabecalho);
    cab->setContentsMargins(0, 0, 0, 0);
    m_numero = new QLineEdit;
    m_numero->setReadOnly(true);
    m_numero->setFocusPolicy(Qt::NoFocus);
    m_data = campoData(QDate::currentDate());
    m_empresa = new QLineEdit;
    m_empresa->setReadOnly(true);
    m_empresa->setFocusPolicy(Qt::NoFocus);
    m_fornecedor = new QComboBox;
    auto rotulado = [](const QString& rotulo, QWidget* w) {
        auto* caixa = new QWidget;
        auto* l = new QVBoxLayout(caixa);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(new QLabel(rotulo));
        l->addWidget(w);
        return caixa;
    };
    int coluna = 0, linha = 0;
    // Places header fields from left to right on a grid 12 columns wide, starting a new row when
    // the next one does not fit. Número, Emissão and Empresa take 2 + 2 + 8 = 12, so the next
    // field, of whatever width, starts row 1 at column 0.
    auto colocar = [&](const QString& rotulo, QWidget* w, int largura) {
        if (coluna + largura > 12) {
            coluna = 0;
            ++linha;
        }
        cab->addWidget(rotulado(rotulo, w), linha, coluna, 1, largura);
        coluna += largura;
    };
    colocar(QStringLiteral("Número"), m_numero, 2);
    colocar(QStringLiteral("Emissão"), m_data, 2);
    colocar(QStringLiteral("Empresa"), m_empresa, 8);

    m_paginas = new QTabWidget;
    QHash<QString, QFormLayout*> formularios;
    for (const QString& p : paginasPedido()) {
        auto* pagina = new QWidget;
        formularios[p] = new QFormLayout(pagina);
        m_paginas->addTab(pagina, p);
    }
    for (const CampoPedido& c : camposPedido()) {
        QWidget* w = nullptr;
        switch (c.tipo) {
        case TipoCampoPedido::Texto: {
            auto* e = new QLineEdit;
            e->setMaxLength(c.tamanho);
            // textEdited fires for typing but not for setText, so the call inside does not trigger
            // itself. setText sends the cursor to the end, hence the saved position: without it, a
            // letter typed in the middle of a word would throw the cursor out of place.
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                const int cursor = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(cursor);
            });
            w = e;
            break;
        }
        case TipoCampoPedido::Memo: {
            auto* m = new QPlainTextEdit;
            m->setTabChangesFocus(true);
            w = m;
            break;
        }
        case TipoCampoPedido::Uf: {
            auto* u = new QComboBox;
            u->addItems(QStringList {QString()} + pos::CadPessoaRapidoLogica::ufs());
            w = u;
            break;
        }
        case TipoCampoPedido::Frete: {
            auto* f = new QComboBox;
            // The rows show CIB or FOB but carry the letter C or F as data. Loading and reading go
            // by the data, so the visible text can change without touching stored orders, while
            // the letters cannot.
            f->addItem(QString(), QString());
            f->addItem(QStringLiteral("CIB"), QStringLiteral("C"));
            f->addItem(QStringLiteral("FOB"), QStringLiteral("F"));
            w = f;
            break;
        }
        case TipoCampoPedido::FormaPagamento: {
            auto* f = new QComboBox;
            f->addItems(QStringList {QString()} + formasPagamentoPedido());
            w = f;
            break;
        }
        }
        w->setObjectName(QString::fromLatin1(c.coluna));
        // The column name is the key by which carregar and lerCabecalho find the widget again, so
        // each column in camposPedido() needs a name of its own.
        m_campos.insert(QString::fromLatin1(c.coluna), w);
        const QString rotulo = QString::fromUtf8(c.rotulo);
        // An empty page name puts the field in the header. Any other name must be one of
        // paginasPedido(), because looking up an unknown one in formularios yields a null layout.
        const QString pagina = QString::fromUtf8(c.pagina);
        if (pagina.isEmpty()) {
            // Width follows the column's size: 50 characters or more take 4 grid columns, one or
            // two characters take 1, and the rest take 2. A field of 60 therefore gets a third of
            // the row.
            const int largura = c.tamanho >= 50 ? 4 : c.tamanho <= 2 ? 1
                                                                     : 2;
            colocar(rotulo, w, largura);
        } else if (c.tipo == TipoCampoPedido::Memo && pagina == QString::fromUtf8(c.rotulo)) {
            // A memo whose page bears its own label gets the full width, since the tab already
            // names it.
            formularios[pagina]->addRow(w);
        } else {
            formularios[pagina]->addRow(rotulo, w);
        }
        // Memos are left out because the filter turns Enter into a move to the next field, and in
        // a memo Enter has to start a new line.
        if (c.tipo != TipoCampoPedido::Memo)
            w->installEventFilter(this);
    }
    colocar(QStringLiteral("Fornecedor"), m_fornecedor, 6);
    m_fornecedor->installEventFilter(this);
    m_data->installEventFilter(this);

    raiz->addWidget(m_situacao);
    raiz->addWidget(m_cabecalho);
    m_paginas->setMaximumHeight(210);
    raiz->addWidget(m_paginas);

    auto* totais = new QHBoxLayout;
    m_geraFinanceiro = new QCheckBox(QStringLiteral("Gerar Lançamento de Comissão"));
    totais->addWidget(m_geraFinanceiro);
    totais->addStretch();
    auto valor = [&](const QString& rotulo) {
        totais->addWidget(rotuloGrande(rotulo));
        QLabel* l = rotuloGrande(QString());
        l->setMinimumWidth(90);
        totais->addWidget(l);
        return l;
    };
    m_total = valor(QStringLiteral("TOTAL |"));
    m_subtotal = valor(QStringLiteral("SUBTOTAL |"));
    m_frete = valor(QStringLiteral("DESC.FRETE |"));
    m_comissao = valor(QStringLiteral("COMISSÃO |"));
    raiz->addLayout(totais);

    auto* dica = new QLabel(QStringLiteral("     Clique nas teclas CTRL + Delete para excluir ITEM"));
    dica->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
    raiz->addWidget(dica);
    m_paginasItens = new QTabWidget;
    m_grade = novaGrade(11, true);
    // Appended to the sheet the grid already has, since setStyleSheet replaces the whole text and
    // the earlier rules would be lost.
    m_grade->setStyleSheet(m_grade->styleSheet()
                           + QStringLiteral(" QTableWidget::item:selected { font-weight: normal; font-size: 10pt; }"));
    raiz->addWidget(m_paginasItens, 1);

    auto* bl = new QHBoxLayout;
    bl->addStretch();
    m_finalizar = botaoComando(QStringLiteral("F3 - Finalizar"), 36);
    m_sair = botaoComando(QStringLiteral("Esc | Sair"), 36);
    bl->addWidget(m_finalizar);
    bl->addWidget(m_sair);
    raiz->addLayout(bl);
    resize(1000, 720);

    // The logic calls this when it needs the instalments and waits for the answer, true meaning
    // they were concluded. When aoAbrirFicha is set it receives the window in place of exec(), and
    // its return value is the answer.
    m_logica.abrirFicha = [this](Currency total, int pedido, int pessoa, const QString& tipo) {
        TfrmFichaPedido ficha(m_dados, m_dialogos, total, pedido, pessoa, tipo, this);
        if (aoAbrirFicha)
            return aoAbrirFicha(ficha);
        return ficha.exec() == QDialog::Accepted;
    };
    // The button is off while finalizar() runs, so a second click cannot start it again, for
    // instance with the instalments window open. The header is read first because finalizar()
    // works on the logic's values, not on the widgets. Afterwards the button follows editavel(),
    // which the call may have changed.
    connect(m_finalizar, &QPushButton::clicked, this, [this] {
        m_finalizar->setEnabled(false);
        bool fechar = false;
        lerCabecalho();
        pessoas::executar(m_dialogos, [&] { fechar = m_logica.finalizar(); });
        m_finalizar->setEnabled(m_logica.editavel());
        mostrarTotais();
        if (fechar) {
            // Set before closing, so that a later reject() neither reads the header nor calls
            // fechar() again for a finished order.
            m_fechando = true;
            accept();
        }
    });
    connect(m_sair, &QPushButton::clicked, this, [this] {
        if (m_logica.sair())
            reject();
    });
    connect(m_grade, &QTableWidget::cellChanged, this, &TfrmCadPedido::celulaAlterada);
    m_grade->installEventFilter(this);
}

TfrmCadPedido::~TfrmCadPedido() = default;

// Fills the window from the order held by the logic, so novo() or abrir() and then setModo() must
// have run: the mode has to be settled before editavel() is asked here. m_colunas is set before
// mostrarItens(), which builds the cells from it.
void TfrmCadPedido::carregar()
{
    m_carregando = true;
    const bool sal = m_logica.sal();
    setWindowTitle(tituloEditorPedido(m_logica.tipo()));
    m_numero->setText(m_logica.campo(QStringLiteral("NUMERO")).toString());
    m_data->setDate(m_logica.campo(QStringLiteral("DATA")).toDate());
    m_empresa->setText(m_logica.empresa());
    m_fornecedor->clear();
    m_fornecedor->addItem(QString(), 0);
    pessoas::executar(m_dialogos, [this] {
        for (const auto& [codigo, nome] : m_logica.fornecedores())
            m_fornecedor->addItem(nome, codigo);
    });
    // findData returns -1 for a code that is not in the list, and max turns that into row 0, the
    // blank one with code 0. The combo boxes below treat unknown values the same way.
    m_fornecedor->setCurrentIndex(std::max(0, m_fornecedor->findData(m_logica.campo(QStringLiteral("FK_FORNECEDOR")).toInt())));
    for (const CampoPedido& c : camposPedido()) {
        QWidget* w = m_campos.value(QString::fromLatin1(c.coluna));
        // Values are trimmed before being looked up in the freight and plain lists: a stored "F "
        // becomes "F" and selects FOB, row 2. Payment terms go through textoFormaPagamento first,
        // because the list holds texts and the column does not.
        const QString v = m_logica.campo(QString::fromLatin1(c.coluna)).toString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(v);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(v);
        else if (auto* b = qobject_cast<QComboBox*>(w))
            b->setCurrentIndex(std::max(0, c.tipo == TipoCampoPedido::Frete ? b->findData(v.trimmed()) : c.tipo == TipoCampoPedido::FormaPagamento ? b->findText(textoFormaPagamento(v))
                                                                                                                                                   : b->findText(v.trimmed())));
    }
    m_geraFinanceiro->setChecked(m_logica.campo(QStringLiteral("GERA_FINANCEIRO")).toString() == QLatin1String("S"));
    // Only the page of the order's kind.
    m_paginasItens->clear();
    // QTabWidget::clear() takes pages out without deleting them, so the same grid can be added
    // again under the other title each time an order is loaded.
    m_paginasItens->addTab(m_grade, sal ? QStringLiteral("Sal") : QStringLiteral("Sementes"));
    m_colunas = colunasItens(sal);
    QStringList titulos;
    for (const ColunaItemPedido& c : m_colunas)
        titulos << QString::fromUtf8(c.titulo);
    m_grade->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < m_colunas.size(); ++i)
        m_grade->setColumnWidth(i, m_colunas[i].campo == CampoItem::Produto ? 230 : m_colunas[i].campo == CampoItem::Preco ? 86
                                                                                                                           : 72);
    // Salt orders open on the billing address, seed orders on the delivery address.
    m_paginas->setCurrentIndex(sal ? 1 : 0);
    const bool editavel = m_logica.editavel();
    m_cabecalho->setEnabled(editavel);
    m_paginas->setEnabled(editavel);
    m_geraFinanceiro->setEnabled(editavel);
    m_finalizar->setEnabled(editavel);
    // AllEditTriggers includes the change of current cell, so moving with Enter opens the next
    // editable cell for typing at once.
    m_grade->setEditTriggers(editavel ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_carregando = false;
    mostrarItens();
    mostrarTotais();
    if (editavel)
        m_campos.value(QStringLiteral("CLIENTE_NOME"))->setFocus();
    else
        m_sair->setFocus();
}

// Copies the header widgets into the logic. An order that is not editable is left untouched, so
// callers need not check first.
void TfrmCadPedido::lerCabecalho()
{
    if (!m_logica.editavel())
        return;
    m_logica.setCampo(QStringLiteral("DATA"), m_data->date());
    // A null supplier reads as 0, the same as the blank row's code, so the comparison keeps an
    // untouched null from being replaced by 0.
    if (m_fornecedor->currentData().toInt() != m_logica.campo(QStringLiteral("FK_FORNECEDOR")).toInt())
        m_logica.setCampo(QStringLiteral("FK_FORNECEDOR"), m_fornecedor->currentData().toInt());
    m_logica.setCampo(QStringLiteral("GERA_FINANCEIRO"), m_geraFinanceiro->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    for (const CampoPedido& c : camposPedido()) {
        const QString coluna = QString::fromLatin1(c.coluna);
        QWidget* w = m_campos.value(coluna);
        QString v;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            v = e->text().trimmed();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            v = c.maiusculas ? m->toPlainText().toUpper() : m->toPlainText();
        else if (auto* b = qobject_cast<QComboBox*>(w))
            v = c.tipo == TipoCampoPedido::Frete            ? b->currentData().toString()
                : c.tipo == TipoCampoPedido::FormaPagamento ? letraFormaPagamento(b->currentText())
                                                            : b->currentText();
        // An empty column stays as it was read (null), not an empty text.
        if (v.isEmpty() && m_logica.campo(coluna).toString().isEmpty())
            continue;
        // Clearing a field that held text does get here, with v empty, so the old text is really
        // removed.
        m_logica.setCampo(coluna, v);
    }
}

// Rebuilds the rows from the logic and m_itens along with them: m_itens[i] is the code of the item
// in row i, and editing and deleting find their item through it. The current cell is noted before
// the rows change and restored if its row still exists.
void TfrmCadPedido::mostrarItens()
{
    m_carregando = true;
    const int linha = m_grade->currentRow(), coluna = m_grade->currentColumn();
    QList<ItemPedido> itens;
    pessoas::executar(m_dialogos, [&] { itens = m_logica.itens(); });
    m_itens.clear();
    m_grade->setRowCount(itens.size());
    for (int i = 0; i < itens.size(); ++i) {
        m_itens << itens[i].codigo;
        for (int c = 0; c < m_colunas.size(); ++c) {
            auto* it = new QTableWidgetItem(textoItem(itens[i], m_colunas[c].campo));
            if (m_colunas[c].campo != CampoItem::Produto)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Locked cells lose the editable flag, which is also what proximaColuna looks at to
            // skip them.
            if (m_colunas[c].somenteLeitura || !m_logica.editavel())
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            m_grade->setItem(i, c, it);
        }
    }
    if (linha >= 0 && linha < itens.size())
        m_grade->setCurrentCell(linha, std::max(0, coluna));
    m_carregando = false;
}

void TfrmCadPedido::mostrarTotais()
{
    m_situacao->setText(m_logica.textoSituacao());
    m_total->setText(m_logica.total("TOTAL_LIQUIDO").toStringBR(2));
    m_subtotal->setText(m_logica.total("TOTAL").toStringBR(2));
    m_frete->setText(m_logica.total("TOTAL_FRETE").toStringBR(2));
    m_comissao->setText(m_logica.total("TOTAL_COMISSAO").toStringBR(2));
}

void TfrmCadPedido::celulaAlterada(int linha, int coluna)
{
    if (m_carregando || linha < 0 || linha >= m_itens.size() || coluna < 0 || coluna >= m_colunas.size())
        return;
    // The text is copied out first, because mostrarItens() replaces the cell it came from.
    const QString texto = m_grade->item(linha, coluna)->text();
    pessoas::executar(m_dialogos, [&] { m_logica.alterarItem(m_itens[linha], m_colunas[coluna].campo, texto); });
    // Everything is redrawn, not just the cell, so whatever alterarItem changed in other columns
    // or in the totals shows up, and a value it did not take goes back to the stored one.
    mostrarItens();
    mostrarTotais();
}

// Adds an item and puts the cursor on its first column. The header is handed over first, so
// adicionarItem() works with what has been typed so far. The cursor goes to the last row, which is
// the new item's as long as itens() lists it last.
void TfrmCadPedido::novoItem()
{
    if (!m_logica.editavel())
        return;
    lerCabecalho();
    pessoas::executar(m_dialogos, [this] { m_logica.adicionarItem(); });
    mostrarItens();
    mostrarTotais();
    m_grade->setCurrentCell(m_grade->rowCount() - 1, 0);
}

void TfrmCadPedido::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F3: clicarSeHabilitado(m_finalizar); return;
    // Goes through the button instead of QDialog's own Esc, which would call reject() directly and
    // skip the question to m_logica.sair().
    case Qt::Key_Escape: m_sair->click(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// Takes keys before the filtered widgets do. F3 works from all of them, while the item commands
// belong to the grid alone, so Delete or Down in a header field keeps its usual meaning.
bool TfrmCadPedido::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int t = k->key();
    if (t == Qt::Key_F3) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_grade) {
        // Keys reach the grid itself only while no cell is being edited.
        if (t == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            const int linha = m_grade->currentRow();
            // The key is consumed even when nothing can be deleted, as with a read-only order or
            // no current row.
            if (m_logica.editavel() && linha >= 0 && linha < m_itens.size()) {
                pessoas::executar(m_dialogos, [&] { m_logica.excluirItem(m_itens[linha]); });
                mostrarItens();
                mostrarTotais();
            }
            return true;
        }
        // A new item: Insert, or Down on the last row (or in an empty grid).
        if (t == Qt::Key_Insert || (t == Qt::Key_Down && m_grade->currentRow() >= m_grade->rowCount() - 1)) {
            // With three rows, Down on row 2 meets 2 >= 2 and adds an item. In an empty grid the
            // current row is -1 and the last is 0 - 1 = -1, so it adds one there too. In a
            // read-only order novoItem() returns at once and the key does nothing.
            novoItem();
            return true;
        }
        if (ehEnter(t)) {
            proximaColuna(m_grade);
            return true;
        }
        if (t == Qt::Key_Escape)
            return true; // Esc in the grid does not leave the editor
        return QDialog::eventFilter(o, e);
    }
    if (ehEnter(t)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Leaving without finalizing still hands the typed header to the logic, and only then calls
// fechar(), so the logic closes with the current values. The window's close button comes here as
// well, because QDialog answers a close event with reject().
void TfrmCadPedido::reject()
{
    if (!m_fechando) {
        lerCabecalho();
        pessoas::executar(m_dialogos, [this] { m_logica.fechar(); });
    }
    QDialog::reject();
}

// --- the order list ----------------------------------------------------------------------------

TfrmPedido::TfrmPedido(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : ListaVendasDe(dados, dialogos, pai, dados, dialogos,
                    dados.tela == QLatin1String("SAL") ? QStringLiteral("SAL") : QStringLiteral("SEMENTE"))
{
    setObjectName(QStringLiteral("frmPedido"));
    setWindowTitle(QStringLiteral("Pedido de Venda - Sementes"));
    // Column numbers here count from 0 in the order mostrar() lists its texts: date, number,
    // customer, property, total. Moving a column means changing these lists too.
    m_partes = {0.08, 0.08, 0.34, 0.30, 0.10};
    m_direita = {1, 4};
    // Date and number whole as the list opens; searches keep the widths.
    m_inteiras = {0, 1};
    m_inteirasSempre = false;
    // The captions repeat those of the buttons made below, to the letter: F4 has a dash where the
    // others have a bar. The double click in the grid also names its button by caption, so change
    // them together.
    m_teclas = {{Qt::Key_F2, QStringLiteral("F2 | Novo")}, {Qt::Key_F3, QStringLiteral("F3 | Alterar")}, {Qt::Key_F4, QStringLiteral("F4 - Cancelar")}, {Qt::Key_F5, QStringLiteral("F5 | Atualizar")}, {Qt::Key_F6, QStringLiteral("F6 | Visualizar")}, {Qt::Key_F7, QStringLiteral("F7 | Imprimir")}};
    m_ultimaTecla = Qt::Key_F7;
    m_enterNaPesquisa = true;
    QVBoxLayout* raiz = montarFiltro(m_logica.inicio, m_logica.fim);
    m_abas = new QTabBar;
    // The order of the tabs matters: localizar() casts the tab's index straight to AbaPedido, so a
    // tab added or moved here needs the same change in the enum.
    for (const char* a : {"Todos", "Aberto", "Gravado", "Fechado", "Cancelado"})
        m_abas->addTab(QString::fromUtf8(a));
    m_abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_abas);
    montarGrade(raiz, 5, 1);
    m_total = linhaTotal(raiz, QStringLiteral("TOTAL  |"));

    m_novo = botaoComando(QStringLiteral("F2 | Novo"), 36);
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 36);
    m_cancelar = botaoComando(QStringLiteral("F4 - Cancelar"), 36);
    auto* atualizar = botaoComando(QStringLiteral("F5 | Atualizar"), 36);
    auto* visualizar = botaoComando(QStringLiteral("F6 | Visualizar"), 36);
    auto* imprimir = botaoComando(QStringLiteral("F7 | Imprimir"), 36);
    auto* email = botaoComando(QStringLiteral("F9 | Email"), 36);
    linhaBotoes(raiz, {m_novo, m_alterar, m_cancelar, atualizar, visualizar, imprimir, email});

    m_logica.abrirEditor = [this](PedidosLogica::ModoEditor m, int c) { abrirEditor(m, c); };
    ligar({m_abas}, false);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { clicarBotao(this, QStringLiteral("F3 | Alterar")); });
    acao(m_novo, [this] { m_logica.novo(); });
    acao(m_alterar, [this] { m_logica.alterar(); });
    acao(m_cancelar, [this] { m_logica.cancelar(); });
    acao(atualizar, [this] { m_logica.atualizar(); });
    acao(visualizar, [this] { m_logica.visualizar(); });
    acao(imprimir, [this] { m_logica.imprimir(); });
    acao(email, [this] { m_logica.enviarEmail(); });
}

TfrmPedido::~TfrmPedido() = default;

// Loads the order before the window is filled: novo() or abrir(), then the mode, then carregar().
// When abrir() refuses, nothing is shown. The editor lives only for this call, so aoAbrirEditor
// must not keep the reference it is given.
void TfrmPedido::abrirEditor(PedidosLogica::ModoEditor modo, int codigo)
{
    TfrmCadPedido editor(m_dados, m_dialogos, this);
    PedidoEditorLogica& e = editor.logica();
    if (modo == PedidosLogica::ModoEditor::Novo)
        e.novo(m_logica.tipo());
    else if (!e.abrir(codigo, modo == PedidosLogica::ModoEditor::Alterar))
        return;
    e.setModo(modo == PedidosLogica::ModoEditor::Visualizar ? PedidoEditorLogica::Modo::Visualizacao : PedidoEditorLogica::Modo::Edicao);
    editor.carregar();
    if (aoAbrirEditor)
        aoAbrirEditor(editor);
    else
        editor.exec();
}

// The buttons are set after m_logica.abrir(), so they follow the permissions as they stand once it
// has run. Changing and cancelling depend on the same one, podeEditar.
void TfrmPedido::abrir()
{
    m_dados.CriaPastas();
    pessoas::executar(m_dialogos, [this] { m_logica.abrir(); });
    m_novo->setVisible(m_logica.podeIncluir);
    m_alterar->setVisible(m_logica.podeEditar);
    m_cancelar->setVisible(m_logica.podeEditar);
}

// Hands the period and the tab to the logic before searching. A period that definirPeriodo refuses
// stops here, leaving the tab choice and the rows on screen as they were.
void TfrmPedido::localizar()
{
    if (!m_logica.definirPeriodo(m_inicio->date().toString(QStringLiteral("dd/MM/yyyy")),
                                 m_fim->date().toString(QStringLiteral("dd/MM/yyyy"))))
        return;
    m_logica.aba = static_cast<AbaPedido>(m_abas->currentIndex());
    pesquisar();
}

void TfrmPedido::mostrar()
{
    // The first function gives one text per column and must keep to the five that montarGrade was
    // asked for. The second passes the order's situation separately, as it has no column of its
    // own.
    preencherCom(
        [](const LinhaPedido& l) {
        return QStringList {l.data.toString(QStringLiteral("dd/MM/yyyy")), QString::number(l.numero), l.cliente, l.propriedade,
                            l.total.toStringBR(2)};
        },
        [](const LinhaPedido& l) { return l.situacao; });
}

} // namespace quorel::vendas
