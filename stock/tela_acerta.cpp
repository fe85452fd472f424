/*
 * Shows stock adjustments in a dialog with two pages: page 0 lists them with period, type and text
 * filters, and page 1 enters a new one. The widgets hold no rules of their own: each edit is
 * passed to m_logica, and the screen is then redrawn from what m_logica holds, through
 * atualizarTela and atualizarEntrada. m_logica asks for a redraw itself through aoAbrir. While the
 * code fills the fields, m_preenchendo is true, so that the change signals this raises are not
 * taken for user input.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas_comum.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"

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
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::estoque {

namespace {

// The order matters outside this function: the column widths, the captions atualizarTela adds and
// the header clicks go by position, and only the first four columns answer a click.
QList<ColunaGrade> colunasAcerta(int modo)
{
    // Fiscal mode shows the fiscal quantity and any other mode the real one, in the same position
    // and under the same title.
    const QString qtd = modo == AcertaLogica::Fiscal ? QStringLiteral("QTD_F") : QStringLiteral("QTD_A");
    const QStringList& t = AcertaLogica::titulosBase();
    return {{QStringLiteral("DATA"), t[0], Formato::Data},
            {QStringLiteral("FKPRODUTO"), t[1], Formato::Inteiro},
            {QStringLiteral("DESCRICAO"), t[2], Formato::Texto},
            {qtd, t[3], Formato::Quantidade},
            {QStringLiteral("E_S"), QStringLiteral("E/S"), Formato::Texto},
            {QStringLiteral("TIPO"), QStringLiteral("Tipo"), Formato::Texto},
            {QStringLiteral("TOTAL"), QStringLiteral("Total"), Formato::Moeda},
            {QStringLiteral("OBERVACAO"), QStringLiteral("Observação"), Formato::Texto}};
}

} // namespace

// Builds both pages first and connects the signals last, so that no handler runs against a widget
// that does not exist yet.
TfrmAcerta::TfrmAcerta(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmAcerta"));
    // Comes before the button row is built, since podeNovo is asked there to decide whether the F2
    // button shows.
    executarAcao(m_dialogos, [this] { m_logica.carregarDireitos(); });
    setWindowTitle(m_logica.legenda());
    auto* raiz = new QVBoxLayout(this);
    m_paginas = new QStackedWidget;
    raiz->addWidget(m_paginas);

    // --- list -------------------------------------------------------------------------------------
    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"));
    auto* fl = new QHBoxLayout(filtro);
    m_inicio = new QDateEdit(m_logica.inicio());
    m_fim = new QDateEdit(m_logica.fim());
    for (QDateEdit* d : {m_inicio, m_fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto* filtrar = novoBotao(QStringLiteral("Filtrar Período"));
    fl->addWidget(new QLabel(QStringLiteral("Período de")));
    fl->addWidget(m_inicio);
    fl->addWidget(new QLabel(QStringLiteral("até")));
    fl->addWidget(m_fim);
    fl->addWidget(filtrar);
    fl->addStretch();
    m_filtro = new QTabBar;
    for (const QString& f : AcertaLogica::filtrosTipo())
        m_filtro->addTab(f);
    m_filtro->setFocusPolicy(Qt::NoFocus);
    fl->addWidget(m_filtro);
    ll->addWidget(filtro);
    m_grade = novaGrade();
    // The return type is written out because a lambda would otherwise return the Dataset by value,
    // and the model must work on the logic's own list.
    m_modelo = new ModeloGrade([this]() -> Dataset& { return m_logica.lista(); }, colunasAcerta(m_logica.modo()), this);
    m_grade->setModel(m_modelo);
    // One width for each of the eight columns of colunasAcerta; a column added there needs a width
    // and a higher limit here.
    for (int c = 0; c < 8; ++c)
        m_grade->setColumnWidth(c, QList<int> {90, 70, 300, 100, 40, 40, 90, 200}[c]);
    ll->addWidget(m_grade, 1);
    auto* baixo = new QHBoxLayout;
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    baixo->addWidget(m_lista->box(), 1);
    m_novo = novoBotao(QStringLiteral("F2 | Novo"));
    auto* imprimir = novoBotao(QStringLiteral("F4 | Imprimir"));
    auto* atualizar = novoBotao(QStringLiteral("F5 | Atualizar"));
    auto* sair = novoBotao(QStringLiteral("Esc | Sair"));
    for (QPushButton* b : {m_novo, imprimir, atualizar, sair})
        baixo->addWidget(b);
    ll->addLayout(baixo);
    m_paginas->addWidget(lista);
    m_novo->setVisible(m_logica.podeNovo());

    // --- entry -------------------------------------------------------------------------------------
    auto* entrada = new QWidget;
    auto* el = new QVBoxLayout(entrada);
    auto* g = new QGridLayout;
    // Creates a text field and registers it in m_entrada under its column name, the key by which
    // atualizarEntrada, gravar and eventFilter find it. "QTD" gives the object name edtQTD. A
    // read-only field takes no focus, so the keyboard passes over it.
    const auto campoTexto = [this](const char* nome, bool leitura = false) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
        if (leitura) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        m_entrada.insert(QString::fromLatin1(nome), e);
        return e;
    };
    auto* codigo = campoTexto("FKPRODUTO");
    codigo->setValidator(nullptr);
    auto* barra = campoTexto("CODBARRA");
    auto* referencia = campoTexto("REFERENCIA");
    auto* descricao = campoTexto("DESCRICAO", true);
    auto* dataAjuste = campoTexto("DATA", true);
    auto* tipo = new QComboBox;
    tipo->setObjectName(QStringLiteral("edtTIPO"));
    // The position carries the meaning: index 0 is stored as "A" and index 1 as "P", both when the
    // user chooses and when atualizarEntrada fills the box.
    tipo->addItems({QStringLiteral("AJUSTE DO ESTOQUE"), QStringLiteral("PERDA\\EXTRAVIOS")});
    m_entrada.insert(QStringLiteral("TIPO"), tipo);
    auto* es = new QComboBox;
    es->setObjectName(QStringLiteral("edtE_S"));
    // Index 0 is deliberately empty and stands for no direction chosen; 1 is "E" and 2 is "S".
    es->addItems({QString(), QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA")});
    m_entrada.insert(QStringLiteral("E_S"), es);
    auto* saldo = campoTexto("SALDO", true);
    auto* qtd = campoTexto("QTD");
    auto* unitario = campoTexto("UNITARIO", true);
    auto* total = campoTexto("TOTAL", true);
    auto* obs = new QPlainTextEdit;
    obs->setObjectName(QStringLiteral("edtOBERVACAO"));
    obs->setMaximumHeight(70);
    obs->setTabChangesFocus(true);
    m_entrada.insert(QStringLiteral("OBERVACAO"), obs);
    // Puts a caption above a field and returns the pair as one widget for a single grid cell.
    const auto rot = [](const QString& t, QWidget* w) {
        auto* c = new QWidget;
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(new QLabel(t));
        l->addWidget(w);
        return c;
    };
    g->addWidget(rot(QStringLiteral("Código"), codigo), 0, 0);
    g->addWidget(rot(QStringLiteral("Cód.Barras"), barra), 0, 1);
    g->addWidget(rot(QStringLiteral("Referência"), referencia), 0, 2);
    g->addWidget(rot(QStringLiteral("Data"), dataAjuste), 0, 3);
    g->addWidget(rot(QStringLiteral("Produto"), descricao), 1, 0, 1, 4);
    g->addWidget(rot(QStringLiteral("Tipo"), tipo), 2, 0, 1, 2);
    g->addWidget(rot(QStringLiteral("Movimentação"), es), 2, 2, 1, 2);
    g->addWidget(rot(QStringLiteral("Estoque Atual"), saldo), 3, 0);
    g->addWidget(rot(QStringLiteral("Quantidade"), qtd), 3, 1);
    g->addWidget(rot(QStringLiteral("Unitário"), unitario), 3, 2);
    g->addWidget(rot(QStringLiteral("Total"), total), 3, 3);
    g->addWidget(rot(QStringLiteral("Observação"), obs), 4, 0, 1, 4);
    el->addLayout(g);
    m_painelGrade = new QGroupBox(QStringLiteral("Grade"));
    auto* pl = new QVBoxLayout(m_painelGrade);
    m_variantes = new QTableWidget(0, 2);
    m_variantes->setObjectName(QStringLiteral("gradeVariantes"));
    m_variantes->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Quantidade")});
    m_variantes->horizontalHeader()->setStretchLastSection(true);
    m_variantes->verticalHeader()->setVisible(false);
    pl->addWidget(m_variantes);
    auto* totalGrade = new QLabel;
    totalGrade->setObjectName(QStringLiteral("lblTotalGrade"));
    pl->addWidget(totalGrade);
    el->addWidget(m_painelGrade, 1);
    el->addStretch();
    auto* eb = new QHBoxLayout;
    auto* gravar = novoBotao(QStringLiteral("F5 | Gravar"));
    auto* cancelar = novoBotao(QStringLiteral("Esc | Cancelar"));
    eb->addWidget(gravar);
    eb->addWidget(cancelar);
    eb->addStretch();
    el->addLayout(eb);
    m_paginas->addWidget(entrada);
    auto* enter = new pessoas::EnterComoTab(this);
    // Qt asks the filter installed last first, so EnterComoTab sees a key before the dialog's own
    // eventFilter. The observation box gets neither filter, so Enter still breaks a line in it.
    for (QWidget* w : entrada->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            w->installEventFilter(this);
            w->installEventFilter(enter);
        }

    // --- wiring -------------------------------------------------------------------------------------
    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_logica.mostrarRelatorio = [this](const PedidoRelatorio& p) { mostrarRelatorio(this, p); };
    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { executarAcao(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    // Only the four base columns react. The search text is cleared before the logic is told of the
    // new column, and the focus then goes to the period's start for the date column, or to the
    // search box for the others.
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c > 3)
            return;
        m_pesquisa->clear();
        executarAcao(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); });
        if (c == 0)
            m_inicio->setFocus();
        else
            m_pesquisa->setFocus();
    });
    connect(m_filtro, &QTabBar::currentChanged, this, [this](int i) { executarAcao(m_dialogos, [this, i] { m_logica.setFiltroTipo(i); }); });
    connect(filtrar, &QPushButton::clicked, this, [this] {
        executarAcao(m_dialogos, [this] { m_logica.setPeriodo(m_inicio->date(), m_fim->date()); });
    });
    // When novo() returns false the dialog stays on the list.
    connect(m_novo, &QPushButton::clicked, this, [this] {
        if (m_logica.novo())
            paginaEntrada();
    });
    // The button is disabled while the action runs, so a second click cannot start the report
    // again in the meantime.
    connect(imprimir, &QPushButton::clicked, this, [this, imprimir] {
        imprimir->setEnabled(false);
        executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
        imprimir->setEnabled(true);
    });
    connect(atualizar, &QPushButton::clicked, this, [this, atualizar] {
        atualizar->setEnabled(false);
        executarAcao(m_dialogos, [this] { m_logica.atualizar(); });
        atualizar->setEnabled(true);
    });
    // This button and the cancel button share reject, which decides by the current page whether to
    // go back to the list or close.
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gravar, &QPushButton::clicked, this, &TfrmAcerta::gravar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The product: by code as it is left, by barcode or reference as they are typed.
    connect(codigo, &QLineEdit::editingFinished, this, [this, codigo] {
        // editingFinished comes on Enter and again when the focus leaves, so a code already loaded
        // is not loaded twice. The entrando() test ignores a focus loss that happens after the
        // entry has ended. Empty text reads as 0.
        if (!m_preenchendo && m_logica.entrando() && codigo->text().toInt() != m_logica.entrada().produto)
            executarAcao(m_dialogos, [&] { m_logica.setProduto(codigo->text().toInt()); });
    });
    // textEdited is raised only by typing, not by setText or clear, so refilling the fields does
    // not start another lookup.
    connect(barra, &QLineEdit::textEdited, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.setCodigoBarras(t); });
    });
    connect(referencia, &QLineEdit::textEdited, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.setReferencia(t.toUpper()); });
    });
    // activated is raised only by the user's choice, so setCurrentIndex in atualizarEntrada does
    // not come back here.
    connect(tipo, &QComboBox::activated, this, [this](int i) {
        m_logica.setTipo(i == 1 ? QStringLiteral("P") : QStringLiteral("A"));
    });
    connect(es, &QComboBox::activated, this, [this](int i) {
        m_logica.setDirecao(i == 1 ? QStringLiteral("E") : i == 2 ? QStringLiteral("S")
                                                                  : QString());
        atualizarEntrada();
    });
    // The refresh brings the total up to date. It does not write the quantity field itself, so the
    // text being typed keeps its form.
    connect(qtd, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_logica.setQuantidade(t);
        atualizarEntrada();
    });
    // textChanged is also raised by clear(), so without the flag opening a new entry would send an
    // empty observation to the logic.
    connect(obs, &QPlainTextEdit::textChanged, this, [this, obs] {
        if (!m_preenchendo)
            m_logica.setObservacao(obs->toPlainText());
    });
    // cellChanged is raised when the code fills the table too, hence the flag; column 0 is only
    // the description.
    connect(m_variantes, &QTableWidget::cellChanged, this, [this, totalGrade](int linha, int coluna) {
        if (m_preenchendo || coluna != 1)
            return;
        // Turns Brazilian notation into what parse reads: "1.234,5" loses its dot and becomes
        // "1234.5". Text that does not parse counts as zero. The table row is also the index in
        // the logic's grade list.
        QString t = m_variantes->item(linha, 1)->text();
        t.remove(u'.').replace(u',', u'.');
        m_logica.setQuantidadeGrade(linha, Currency::parse(t).value_or(Currency()));
        totalGrade->setText(QStringLiteral("Total: ") + m_logica.totalGrade().toStringBR(3));
    });
    // With these two filters the function keys work while the search box or the grid has the
    // focus, and Ctrl+Delete reaches the grid's branch in eventFilter.
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    resize(980, 620);
}

TfrmAcerta::~TfrmAcerta() = default;

// Null for a name that was not registered, so callers must check the result.
QWidget* TfrmAcerta::campo(const QString& nome) const
{
    return m_entrada.value(nome);
}

void TfrmAcerta::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The logic gets ready before paginaLista, which draws the list from its state and puts the
    // focus in the search box.
    executarAcao(m_dialogos, [this] { m_logica.aoMostrar(); });
    m_dados.GetComponentes(this);
    paginaLista();
}

void TfrmAcerta::atualizarTela()
{
    // The fixed captions follow the logic's own titles and must stay in the order of the last four
    // columns of colunasAcerta.
    m_lista->mostrar(m_logica.titulos() + QStringList {QStringLiteral("E/S"), QStringLiteral("Tipo"), QStringLiteral("Total"), QStringLiteral("Observação")},
                     m_logica.idx(), m_logica.legendaPesquisa());
    // The entry fields are refreshed only while an entry is open; otherwise the list is all there
    // is to redraw.
    if (m_logica.entrando())
        atualizarEntrada();
}

// Copies the logic's current entry to the fields. Barcode, reference, quantity and observation are
// not written here; they keep what the user typed until paginaEntrada clears them.
void TfrmAcerta::atualizarEntrada()
{
    // Stays true to the end of the method; a return added in between would leave the handlers
    // ignoring the user's input.
    m_preenchendo = true;
    const AcertaLogica::Entrada& e = m_logica.entrada();
    const auto texto = [this](const char* nome, const QString& v) {
        auto* w = qobject_cast<QLineEdit*>(m_entrada.value(QString::fromLatin1(nome)));
        // A field with the focus is left alone, so a refresh caused by typing cannot replace the
        // text or move the cursor.
        if (w && !w->hasFocus())
            w->setText(v);
    };
    texto("FKPRODUTO", e.produto > 0 ? QString::number(e.produto) : QString());
    texto("DESCRICAO", e.descricao);
    texto("DATA", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The balance stays blank until a product is loaded: a code alone, without a description, does
    // not show one.
    texto("SALDO", e.produto > 0 && !e.descricao.isEmpty() ? e.saldo.toStringBR(3) : QString());
    texto("UNITARIO", e.unitario.toStringBR(3));
    texto("TOTAL", e.total.toStringBR(2));
    auto* tipo = qobject_cast<QComboBox*>(m_entrada.value(QStringLiteral("TIPO")));
    tipo->setCurrentIndex(e.tipo == QLatin1String("P") ? 1 : 0);
    auto* es = qobject_cast<QComboBox*>(m_entrada.value(QStringLiteral("E_S")));
    es->setCurrentIndex(e.es == QLatin1String("E") ? 1 : e.es == QLatin1String("S") ? 2
                                                                                    : 0);
    // The logic decides whether the user may choose the direction; when not, the box still shows
    // the value it holds.
    es->setEnabled(m_logica.direcaoLivre());
    m_painelGrade->setVisible(e.grade);
    if (m_variantes->rowCount() != m_logica.grade().size() || m_logica.grade().isEmpty()) {
        m_variantes->setRowCount(int(m_logica.grade().size()));
        for (int i = 0; i < m_logica.grade().size(); ++i) {
            auto* d = new QTableWidgetItem(m_logica.grade()[i].descricao);
            // Only the quantity may be edited, so the description cell loses its editable flag.
            d->setFlags(d->flags() & ~Qt::ItemIsEditable);
            m_variantes->setItem(i, 0, d);
            m_variantes->setItem(i, 1, new QTableWidgetItem(m_logica.grade()[i].qtd.toStringBR(3)));
        }
    }
    if (auto* t = m_painelGrade->findChild<QLabel*>(QStringLiteral("lblTotalGrade")))
        t->setText(QStringLiteral("Total: ") + m_logica.totalGrade().toStringBR(3));
    m_preenchendo = false;
}

// Opens the entry page empty. The logic must already have started the entry through novo(),
// because the fields are then filled from it.
void TfrmAcerta::paginaEntrada()
{
    m_preenchendo = true;
    // Combo boxes are not cleared here, as atualizarEntrada sets their index from the entry.
    for (QWidget* w : std::as_const(m_entrada)) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->clear();
    }
    // With no rows left, the next refresh builds the variants afresh even if the new product has
    // as many as the last one, since atualizarEntrada goes by the row count.
    m_variantes->setRowCount(0);
    m_preenchendo = false;
    m_paginas->setCurrentIndex(1);
    atualizarEntrada();
    m_entrada.value(QStringLiteral("FKPRODUTO"))->setFocus();
}

void TfrmAcerta::paginaLista()
{
    m_paginas->setCurrentIndex(0);
    atualizarTela();
    m_pesquisa->setFocus();
}

// Saves the entry, then returns to the list on success or stays on the page with the focus on the
// field at fault. Taking the focus away first makes the code field raise editingFinished, so a
// code just typed is loaded before the save.
void TfrmAcerta::gravar()
{
    // The quantity field is left first, so what it holds counts.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // Stays false unless the save itself reports success, so an action that ends early counts as a
    // failure.
    bool ok = false;
    executarAcao(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
    if (ok) {
        paginaLista();
        return;
    }
    // When the logic names no registered field, the lookup gives null and the focus is not moved.
    if (QWidget* w = m_entrada.value(m_logica.focoErro()))
        w->setFocus();
}

// Esc, closing the window and both exit buttons end up here. On the entry page the dialog never
// closes: it goes back to the list if the logic agrees to leave, and otherwise stays on the entry.
void TfrmAcerta::reject()
{
    if (m_paginas->currentIndex() == 1) {
        if (m_logica.sair())
            paginaLista();
        return;
    }
    QDialog::reject();
}

// The keys depend on the page: F5 refreshes the list but saves an entry. Keys not handled here go
// on to QDialog, which turns Esc into reject.
void TfrmAcerta::keyPressEvent(QKeyEvent* e)
{
    const bool entrada = m_paginas->currentIndex() == 1;
    if (!entrada) {
        switch (e->key()) {
        case Qt::Key_F2:
            // click() would work on a hidden button too, so this test keeps F2 from opening an
            // entry when podeNovo has hidden the button.
            if (m_novo->isVisible())
                m_novo->click();
            return;
        case Qt::Key_F4:
            executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
            return;
        case Qt::Key_F5:
            executarAcao(m_dialogos, [this] { m_logica.atualizar(); });
            return;
        case Qt::Key_F6:
            m_pesquisa->setFocus();
            m_pesquisa->selectAll();
            return;
        case Qt::Key_F12:
            m_inicio->setFocus();
            return;
        default:
            break;
        }
    } else if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Sees key presses before the watched widgets do; returning true keeps the key from them.
bool TfrmAcerta::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Sent straight to the dialog's handler, or the focused widget could use them first: F4, for
    // instance, opens a combo box's list. Keys of the range without a meaning on the current page,
    // such as F3, are swallowed as well.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) || k->key() == Qt::Key_F12) {
        keyPressEvent(k);
        return true;
    }
    // excluir takes no row, so the model is first moved to the row selected in the grid.
    if (o == m_grade && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
        if (m_grade->currentIndex().isValid())
            m_modelo->irPara(m_grade->currentIndex().row());
        executarAcao(m_dialogos, [this] { m_logica.excluir(); });
        return true;
    }
    // The search helper gets the first chance at the key; what it does not use goes on to the box
    // as normal typing.
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    if (o == m_entrada.value(QStringLiteral("FKPRODUTO")) || o == m_entrada.value(QStringLiteral("QTD"))) {
        // Numbers only (the quantity takes its decimal comma).
        const QString t = k->text();
        const bool quantidade = o == m_entrada.value(QStringLiteral("QTD"));
        // Only printable characters are refused, so Backspace, the arrows and Ctrl shortcuts still
        // work. A comma passes in QTD but not in FKPRODUTO; a dot or a minus sign passes in
        // neither.
        if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && !(quantidade && t.at(0) == u','))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::estoque
