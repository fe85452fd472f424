/*
 * Shows the product list and the list of serial numbers on two tabs, with one search field below
 * that serves whichever tab is open. The logic object holds the datasets, the sort column and the
 * user's rights; the widget passes it keys, clicks and text, and redraws in atualizarTela when the
 * logic calls aoAbrir. Product searches run at once, while serial searches are prepared on a
 * worker thread and opened back on the main thread. Actions such as searching, printing and
 * deleting run inside executarAcao, so an exception becomes a message. Until the first show sets
 * m_mostrado, tab changes start no query and no column widths are computed.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/supervisor.h"
#include "db/dataset.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QVBoxLayout>

namespace quorel::estoque {

namespace {

// Keeps the order of ProdutosLogica::colunas(), so a column has the same index in the grid and in
// the logic. The header click, the hidden column 9 and the stretched column 3 all rely on that
// match.
QList<ColunaGrade> colunasProdutos()
{
    QList<ColunaGrade> r;
    for (const ProdutosLogica::Coluna& c : ProdutosLogica::colunas()) {
        Formato f = Formato::Texto;
        // The format sets the alignment as well as the text: anything left as Texto is drawn on
        // the left, while codes, prices and the QTD_ fields go to the right.
        if (c.campo == QLatin1String("CODIGO"))
            f = Formato::Inteiro;
        else if (c.campo == QLatin1String("PR_CUSTO") || c.campo == QLatin1String("PR_VENDA"))
            f = Formato::Moeda;
        else if (c.campo.startsWith(QLatin1String("QTD_")))
            f = Formato::Quantidade;
        r << ColunaGrade {c.campo, c.titulo, f};
    }
    return r;
}

} // namespace

// The order of the steps matters: widgets are built, the logic's hooks set, the rights loaded, and
// only then are the signals connected. Adding the first tab to a tab bar emits currentChanged,
// which therefore reaches no handler here.
TfrmProdutos::TfrmProdutos(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_logica(dados, dialogos)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmProdutos"));
    setWindowTitle(QStringLiteral("Produtos"));
    auto* raiz = new QVBoxLayout(this);
    m_paginas = new QTabWidget;
    // Clicking a tab leaves the keyboard focus where it was, so the user can go on typing in the
    // search field. The status tabs below are set the same way.
    m_paginas->setFocusPolicy(Qt::NoFocus);
    m_grade = novaGrade();
    m_grade->setObjectName(QStringLiteral("gradeProdutos"));
    m_modelo = new ModeloGrade([this]() -> Dataset& { return m_logica.produtos(); }, colunasProdutos(), this);
    m_grade->setModel(m_modelo);
    m_gradeSeriais = novaGrade();
    m_gradeSeriais->setObjectName(QStringLiteral("gradeSeriais"));
    m_modeloSeriais = new ModeloGrade([this]() -> Dataset& { return m_logica.seriais(); },
                                      {{QStringLiteral("DESCRICAO"), QStringLiteral("Produto")},
                                       {QStringLiteral("NUMERO_SERIE"), QStringLiteral("Número de Série")},
                                       {QStringLiteral("DATA_BAIXA"), QStringLiteral("Baixado Em"), Formato::Data},
                                       {QStringLiteral("DOC_SAIDA"), QStringLiteral("Documento Baixa")}},
                                      this);
    m_gradeSeriais->setModel(m_modeloSeriais);
    m_paginas->addTab(m_grade, QStringLiteral("Produtos"));
    m_paginas->addTab(m_gradeSeriais, QStringLiteral("Seriais"));
    raiz->addWidget(m_paginas, 1);
    m_situacoes = new QTabBar;
    for (const QString& s : ProdutosLogica::situacoes())
        m_situacoes->addTab(s);
    m_situacoes->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_situacoes);
    auto* baixo = new QHBoxLayout;
    m_box = new QGroupBox(QStringLiteral("F6 | Localizar "));
    auto* bl = new QHBoxLayout(m_box);
    m_pesquisa = new QLineEdit;
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    bl->addWidget(m_pesquisa);
    baixo->addWidget(m_box, 1);
    m_novo = novoBotao(QStringLiteral("F2 | Novo"));
    m_alterar = novoBotao(QStringLiteral("F3 | Alterar"));
    m_imprimir = novoBotao(QStringLiteral("F4 | Imprimir"));
    m_atualizar = novoBotao(QStringLiteral("F5 | Atualizar"));
    for (QPushButton* b : {m_novo, m_alterar, m_imprimir, m_atualizar}) {
        b->setMinimumWidth(100);
        baixo->addWidget(b);
    }
    raiz->addLayout(baixo);

    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_logica.mostrarRelatorio = [this](const PedidoRelatorio& p) { mostrarRelatorio(this, p); };
    m_logica.mostrarSupervisor = [this] {
        TFrmSupervisor f(m_dados, m_dialogos, this);
        f.exec();
    };
    // The rights must be loaded before the two buttons are shown or hidden. A hidden button also
    // turns off its key, and for Alterar the double click, because those handlers test
    // isVisible().
    executarAcao(m_dialogos, [this] { m_logica.carregarDireitos(); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.podeAlterar());

    // textEdited comes from the user's typing and not from setText, so rewriting the text in
    // capitals does not call this handler again. setText moves the cursor to the end, hence the
    // saved position: typing in the middle of a word would otherwise jump.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int cursor = m_pesquisa->cursorPosition();
            m_pesquisa->setText(t.toUpper());
            m_pesquisa->setCursorPosition(cursor);
        }
        m_logica.setPagina(m_paginas->currentIndex());
        pesquisar();
    });
    for (QTableView* g : {m_grade, m_gradeSeriais})
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
            m_pesquisa->clear();
            // The page goes to the logic before the click, because section c is an index into the
            // columns of the clicked page's grid.
            m_logica.setPagina(m_paginas->currentIndex());
            executarAcao(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); });
            atualizarTela();
            m_pesquisa->setFocus();
        });
    // The text already in the search field is applied to the page just opened. Before the first
    // show only the page number is stored.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) {
        m_logica.setPagina(i);
        if (m_mostrado)
            pesquisar();
    });
    // The tabs were added in the order of ProdutosLogica::situacoes(), so the tab index can be
    // passed on as the index in that list.
    connect(m_situacoes, &QTabBar::currentChanged, this, [this](int i) {
        if (m_mostrado)
            executarAcao(m_dialogos, [this, i] { m_logica.setSituacao(i); });
    });
    connect(m_grade, &QTableView::clicked, this, [this](const QModelIndex& i) { m_modelo->irPara(i.row()); });
    connect(m_grade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        m_modelo->irPara(i.row());
        if (m_alterar->isVisible())
            abrirEditor(false);
    });
    connect(m_novo, &QPushButton::clicked, this, [this] { abrirEditor(true); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { abrirEditor(false); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] {
        // The button stays disabled while the action runs, which may open windows with their own
        // event loop. F4 uses click(), which does nothing on a disabled button, so the key is held
        // back too. F5 and its button work alike.
        m_imprimir->setEnabled(false);
        executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
        m_imprimir->setEnabled(true);
    });
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        m_atualizar->setEnabled(false);
        executarAcao(m_dialogos, [this] { m_logica.atualizar(); });
        m_atualizar->setEnabled(true);
    });
    // Keys reach the focused child first, so the filter is put on the search field and both grids
    // to let the screen's shortcuts work from any of them.
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    m_gradeSeriais->installEventFilter(this);
}

TfrmProdutos::~TfrmProdutos() = default;

// GetComponentes runs on every show, the rest on the first one only. m_mostrado is set before
// aoMostrar so that a refresh made by the logic during that call can already set the widths.
void TfrmProdutos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_dados.GetComponentes(this);
    if (m_mostrado)
        return;
    m_mostrado = true;
    executarAcao(m_dialogos, [this] { m_logica.aoMostrar(); });
    // 9 is a position in ProdutosLogica::colunas() and must follow any change of order there. The
    // column is hidden before larguras() because the widths leave hidden columns out of the sum.
    m_grade->setColumnHidden(9, !m_logica.mostraEstoqueFiscal());
    larguras();
    m_pesquisa->setFocus();
}

void TfrmProdutos::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_mostrado)
        larguras();
}

// Works in two passes. The first finds each column's minimum and wished width and adds them up
// without column 3, the description; the second cuts the excess in proportion to what each column
// has above its minimum. With 1000 pixels the others may take 750: if they wish for 900 and have
// 300 to spare, 150 must go, and a column wishing 200 with a minimum of 100 loses 150 * 100 / 300
// = 50.
void TfrmProdutos::larguras()
{
    // Each column takes its share of the grid's width as the screen was designed, never less
    // than its title (nor, for the bar code, than a 13-digit code); on a narrow screen the shares above the titles give way so that the
    // description keeps a quarter of the width and no column is cut.
    QHeaderView* h = m_grade->horizontalHeader();
    // The width inside the frame, the vertical scroll bar's room kept (it shows once rows fill the grid).
    const int largura = std::max(m_grade->width() - 2 * m_grade->frameWidth() - m_grade->verticalScrollBar()->sizeHint().width() - 2, 600);
    const QList<ProdutosLogica::Coluna>& colunas = ProdutosLogica::colunas();
    const QStringList titulos = m_logica.titulos();
    // Both lists get an entry for hidden columns too, so that index i means the same column in
    // every list.
    QList<int> titulo, desejada;
    int soma = 0, folga = 0;
    for (int i = 0; i < colunas.size(); ++i) {
        QFont negrito = h->font();
        // The sorted column's title is drawn bold and so is wider; it is measured in the font it
        // will have.
        negrito.setBold(i == m_logica.idx());
        int minimo = QFontMetrics(negrito).horizontalAdvance(titulos.value(i)) + 12;
        // A whole EAN-13 fits its column: a cut bar code cannot be told from another.
        if (colunas[i].campo == QLatin1String("CODBARRA"))
            minimo = std::max(minimo, m_grade->fontMetrics().horizontalAdvance(QString(13, u'0')) + 12);
        titulo << minimo;
        // A share of 0.2 in a width of 940 comes to about 200 pixels, unless the minimum is
        // larger.
        desejada << std::max(int(colunas[i].largura * largura / 0.94), titulo[i]);
        if (i != 3 && !m_grade->isColumnHidden(i)) {
            soma += desejada[i];
            folga += desejada[i] - titulo[i];
        }
    }
    const int excesso = std::max(0, soma - largura * 3 / 4);
    int outras = 0;
    for (int i = 0; i < colunas.size(); ++i) {
        if (i == 3 || m_grade->isColumnHidden(i))
            continue;
        // The test on folga avoids a division by zero when every column is already at its minimum.
        // The cut never goes past a column's own spare width, even when the excess is larger than
        // all the spare width together.
        const int corte = folga > 0 ? std::min(desejada[i] - titulo[i], excesso * (desejada[i] - titulo[i]) / folga) : 0;
        m_grade->setColumnWidth(i, desejada[i] - corte);
        outras += desejada[i] - corte;
    }
    // novaGrade() makes the last column stretch; here the description takes the remaining width
    // instead, so it is set last, from the widths really given to the others.
    h->setStretchLastSection(false);
    m_grade->setColumnWidth(3, std::max(titulo[3], largura - outras - 4));
    // The serial grid keeps its stretching last column: of 1000 pixels the first three take 400,
    // 250 and 125, and the fourth fills the rest.
    m_gradeSeriais->setColumnWidth(0, largura * 2 / 5);
    m_gradeSeriais->setColumnWidth(1, largura / 4);
    m_gradeSeriais->setColumnWidth(2, largura / 8);
}

void TfrmProdutos::pesquisar()
{
    const QString texto = m_pesquisa->text();
    if (m_paginas->currentIndex() == 0) {
        executarAcao(m_dialogos, [this, &texto] { m_logica.setTexto(texto); });
        return;
    }
    // The serial search's statement is put together off the main thread from the values of this
    // moment; the list is opened back here. Workers may finish out of order: only the latest
    // search's hand-back opens the list, so an older one never replaces what was typed last.
    m_logica.setPagina(1);
    // Page and text are stored in the logic before the snapshot is taken, and the worker then uses
    // that copy alone, never the live logic object.
    m_logica.guardarTexto(texto);
    const ProdutosLogica::PesquisaSerial momento = m_logica.momentoSerial();
    QPointer<TfrmProdutos> eu(this);
    // If search 1 is still being prepared when search 2 starts, the counter is 2 and the hand-back
    // numbered 1 is dropped.
    const quint64 numero = ++m_pesquisaSerial;
    QThreadPool::globalInstance()->start([eu, momento, numero] {
        const ProdutosLogica::ConsultaSerial c = ProdutosLogica::montarSerial(momento);
        // The call is queued on the application object, which outlives this widget. The screen may
        // be closed meanwhile, so eu is tested on the main thread, where widgets are destroyed,
        // before anything is read through it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [eu, c, numero] {
            if (eu && eu->m_pesquisaSerial == numero)
                executarAcao(eu->m_dialogos, [&] { eu->m_logica.abrirSerial(c); });
            },
            Qt::QueuedConnection);
    });
}

// Titles and selected row are set for the open page, but both models are reloaded.
void TfrmProdutos::atualizarTela()
{
    QTableView* grade = m_paginas->currentIndex() == 0 ? m_grade : m_gradeSeriais;
    ModeloGrade* modelo = m_paginas->currentIndex() == 0 ? m_modelo : m_modeloSeriais;
    QStringList titulos = m_logica.titulos();
    if (modelo == m_modeloSeriais)
        titulos = QStringList {QStringLiteral("Produto"), QStringLiteral("Número de Série"), QStringLiteral("Baixado Em"),
                               QStringLiteral("Documento Baixa")};
    // The serial page can mark its first two columns only: with idx() at 1 the title becomes
    // ">>Número de Série". The test also keeps the index inside the list.
    if (modelo == m_modeloSeriais && m_logica.idx() < 2)
        titulos[m_logica.idx()] = QStringLiteral(">>") + titulos[m_logica.idx()];
    modelo->setTitulos(titulos, m_logica.idx());
    if (m_mostrado)
        larguras();
    m_box->setTitle(m_logica.legendaPesquisa());
    m_modelo->recarregar();
    m_modeloSeriais->recarregar();
    // Read after the reload so that it fits the new rows; a negative value means there is no row
    // to select. selectRow emits no clicked signal, so irPara is not called back from here.
    const int atual = modelo->linhaAtual();
    if (atual >= 0)
        grade->selectRow(atual);
}

// Checks the right, lets the logic refuse the record, shows the editor, then reloads the list and
// returns to a product. The reload also follows a cancelled or failed edit.
void TfrmProdutos::abrirEditor(bool novo)
{
    if (novo ? !m_logica.podeNovo() : !m_logica.podeAlterar())
        return;
    if (!novo) {
        // Moving with the arrow keys changes the grid's current row without a clicked signal, so
        // the row is handed to the model here before the logic looks at its current product.
        if (m_grade->currentIndex().isValid())
            m_modelo->irPara(m_grade->currentIndex().row());
        // Stays false if the check throws, so a failed check counts as a refusal.
        bool pode = false;
        executarAcao(m_dialogos, [this, &pode] { pode = m_logica.podeEditarAtual(); });
        if (!pode)
            return;
    }
    // Read before the editor opens, because the reload afterwards can leave the list on another
    // row.
    const int codigo = m_logica.produtoAtual();
    QPushButton* botao = novo ? m_novo : m_alterar;
    botao->setEnabled(false);
    {
        // The inner block destroys the editor before the button is enabled again and the list
        // reloaded.
        TFrmCadProduto editor(m_dados, m_dialogos, this);
        const bool preparado = executarAcao(m_dialogos, [&] {
            if (novo)
                editor.logica().novo();
            else
                editor.logica().alterar(codigo);
        });
        if (preparado) {
            if (mostrarEditor)
                mostrarEditor(editor);
            else
                editor.exec();
        }
    }
    botao->setEnabled(true);
    executarAcao(m_dialogos, [this, codigo, novo] {
        m_logica.atualizar();
        // Coming from product 12, a new entry that leaves vCodProduto at 57 selects 57; with
        // vCodProduto at 0 the list goes back to 12.
        m_logica.localizarProduto(novo && m_dados.vCodProduto > 0 ? m_dados.vCodProduto : codigo);
    });
    atualizarTela();
    m_pesquisa->setFocus();
}

// Also called directly by eventFilter. F2 and F3 are consumed even when their button is hidden, so
// they go no further up the parents.
void TfrmProdutos::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (m_novo->isVisible())
            abrirEditor(true);
        return;
    case Qt::Key_F3:
        if (m_alterar->isVisible())
            abrirEditor(false);
        return;
    case Qt::Key_F4:
        m_imprimir->click();
        return;
    case Qt::Key_F5:
        m_atualizar->click();
        return;
    case Qt::Key_F6:
        m_pesquisa->setFocus();
        m_pesquisa->selectAll();
        return;
    case Qt::Key_Delete:
        // As in abrirEditor, the row reached by keyboard is handed to the model first, so that
        // excluir() works on the row the grid shows.
        if (m_grade->currentIndex().isValid())
            m_modelo->irPara(m_grade->currentIndex().row());
        executarAcao(m_dialogos, [this] { m_logica.excluir(); });
        atualizarTela();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmProdutos::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Delete is left to the search field, where it erases a character; from the grids it reaches
    // the product deletion.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) || (k->key() == Qt::Key_Delete && o != m_pesquisa)) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa) {
        const bool produtos = m_paginas->currentIndex() == 0;
        if (moverPelaPesquisa(k, produtos ? *m_modelo : *m_modeloSeriais, produtos ? m_grade : m_gradeSeriais))
            return true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_grade->setFocus();
            return true;
        }
        // The logic judges a character for its current page, so the page is set before asking. A
        // refused key returns true and never reaches the field.
        m_logica.setPagina(m_paginas->currentIndex());
        if (teclaRecusada(k, [this](QChar c) { return m_logica.aceitaCaractere(c); }))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::estoque
