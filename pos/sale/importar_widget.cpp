// The import menu and the import form of the sale screen.
#include "pos/sale/importar_widget.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

namespace {

// Two dialogs: a menu that picks one of three kinds of document, and a form that lists that kind
// for a period and imports the chosen row. The menu builds a fresh form for each choice and runs
// it modally. The form leaves searching and importing to its ImportarLogica, passing it the period
// and the row through public fields and then drawing the documents it holds. Those calls go
// through one wrapper that turns exceptions into messages. The stacked page's index doubles as the
// PaginaImportar value, so page order, grids, buttons and keys must stay aligned.
bool ehEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Without focus or autoDefault, a click leaves the focus in the grid or date field, where the
// event filter goes on handling Enter, and QDialog doesn't make the button its Enter target.
QPushButton* botao(const QString& texto)
{
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(36);
    return b;
}

} // namespace

TfrmImportar::TfrmImportar(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv, PaginaImportar inicial,
                           QWidget* parent)
    : QDialog(parent)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, estoque, pdv)
{
    setObjectName(QStringLiteral("frmImportar"));
    setWindowTitle(QStringLiteral("Importar"));
    auto* raiz = new QVBoxLayout(this);
    auto* periodo = new QGroupBox(QStringLiteral("Período"));
    auto* lp = new QHBoxLayout(periodo);
    const auto campoData = [](const char* nome) {
        auto* d = new QDateEdit(QDate::currentDate());
        d->setObjectName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(130);
        return d;
    };
    m_inicio = campoData("maskInicio");
    m_fim = campoData("maskFim");
    auto* filtrar = botao(QStringLiteral("F9 |  Pesquisar"));
    filtrar->setObjectName(QStringLiteral("btnFiltrar"));
    lp->addWidget(m_inicio);
    lp->addWidget(new QLabel(QStringLiteral("até")));
    lp->addWidget(m_fim);
    lp->addWidget(filtrar);
    lp->addStretch(1);
    raiz->addWidget(periodo);

    m_paginas = new QStackedWidget;
    m_paginas->setObjectName(QStringLiteral("PageControl1"));
    // This order must follow the enum's values: grade() and botaoImportar() look widgets up by
    // page index, and keyPressEvent compares the same index with the key.
    for (PaginaImportar p : {PaginaImportar::Pedido, PaginaImportar::Orcamento, PaginaImportar::OS}) {
        auto* pagina = new QWidget;
        auto* l = new QVBoxLayout(pagina);
        l->setContentsMargins(0, 0, 0, 0);
        auto* titulo = new QLabel(ImportarLogica::legenda(p));
        titulo->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        l->addWidget(titulo);
        auto* nota = new QLabel(ImportarLogica::nota(p));
        nota->setStyleSheet(QStringLiteral("color: #c0392b;"));
        l->addWidget(nota);
        auto* grade = new QTableWidget(0, 3);
        // Grids are numbered from one and import buttons from zero, so the Orcamento page (1)
        // holds DBGrid2 and btnImportar1.
        grade->setObjectName(QStringLiteral("DBGrid%1").arg(static_cast<int>(p) + 1));
        grade->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Total")});
        grade->verticalHeader()->setVisible(false);
        grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->setSelectionMode(QAbstractItemView::SingleSelection);
        grade->setAlternatingRowColors(true);
        grade->installEventFilter(this);
        l->addWidget(grade, 1);
        auto* b = botao(ImportarLogica::botao(p));
        b->setObjectName(QStringLiteral("btnImportar%1").arg(static_cast<int>(p)));
        l->addWidget(b, 0, Qt::AlignRight);
        connect(b, &QPushButton::clicked, this, [this] { importar(); });
        connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { importar(); });
        // Keeps the logic's row in step with the grid's; the signal gives -1 when no cell is
        // current.
        connect(grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.atual = linha; });
        m_grades << grade;
        m_botoes << b;
        m_paginas->addWidget(pagina);
    }
    raiz->addWidget(m_paginas, 1);
    auto* rodape = new QLabel(QStringLiteral("F9 Pesquisar   |   Enter ou duplo clique importa   |   Esc Sair"));
    rodape->setStyleSheet(QStringLiteral("color: #555;"));
    raiz->addWidget(rodape);
    connect(filtrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    for (QDateEdit* d : {m_inicio, m_fim})
        d->installEventFilter(this);
    m_paginas->setCurrentIndex(static_cast<int>(inicial));
    // The page is chosen before the form is shown; its list is searched on show.
    m_logica.inicio = m_logica.fim = QDate::currentDate();
    resize(640, 480);
    m_logica.atual = -1;
    m_paginaInicial = inicial;
}

// An index outside the list yields a null pointer, since value() returns a default instead of
// failing.
QTableWidget* TfrmImportar::grade() const
{
    return m_grades.value(m_paginas->currentIndex());
}

QPushButton* TfrmImportar::botaoImportar() const
{
    return m_botoes.value(m_paginas->currentIndex());
}

// An Erro is shown as a warning and other standard exceptions as errors. Neither is rethrown, so
// the caller carries on after a failure and must tell success from a value that fn sets, as
// importar() does with feito.
void TfrmImportar::protegido(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

// Showing the form puts both fields back to today. If the search fails, its message comes first
// and the grid then shows whatever documentos() holds.
void TfrmImportar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_inicio->setDate(QDate::currentDate());
    m_fim->setDate(QDate::currentDate());
    protegido([this] { m_logica.setPagina(m_paginaInicial); });
    mostrarLista();
}

// The fields are copied to the logic only here, so an edited date has no effect on the list until
// F9, the button or Enter in the end date.
void TfrmImportar::btnFiltrarClick()
{
    m_logica.inicio = m_inicio->date();
    m_logica.fim = m_fim->date();
    protegido([this] { m_logica.pesquisar(); });
    mostrarLista();
}

void TfrmImportar::mostrarLista()
{
    QTableWidget* g = grade();
    const QList<DocumentoImportar>& docs = m_logica.documentos();
    g->setRowCount(static_cast<int>(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const QStringList celulas {QString::number(docs[r].codigo), docs[r].data.toString(QStringLiteral("dd/MM/yyyy")),
                                   docs[r].total.toStringBR(2)};
        for (int c = 0; c < 3; ++c) {
            // The table takes ownership of each item, and setItem deletes the one it replaces, so
            // refilling the grid leaks nothing.
            auto* it = new QTableWidgetItem(celulas[c]);
            it->setTextAlignment(c == 1 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
            g->setItem(r, c, it);
        }
    }
    if (!docs.isEmpty()) {
        g->selectRow(0);
        // Set directly as well, because selectRow emits no currentCellChanged when row 0 is
        // already the current one.
        m_logica.atual = 0;
    }
    // With the grid focused and its first row selected, the next Enter imports that row.
    g->setFocus();
}

// Takes the grid's current row, or keeps the logic's last one when the grid has none. The form
// closes only on success; after a refusal or an exception it stays open for another choice.
void TfrmImportar::importar()
{
    m_logica.atual = grade()->currentRow() >= 0 ? grade()->currentRow() : m_logica.atual;
    bool feito = false;
    protegido([&] { feito = m_logica.importar(); });
    if (feito)
        accept();
}

void TfrmImportar::keyPressEvent(QKeyEvent* e)
{
    const int pagina = m_paginas->currentIndex();
    switch (e->key()) {
    case Qt::Key_F9:
        btnFiltrarClick();
        return;
    case Qt::Key_F2:
    case Qt::Key_F3:
    // The three key codes are consecutive, so the difference from F2 is a page number: F3 gives 1
    // and imports only on the Orcamento page. On another page the key is swallowed.
    case Qt::Key_F4:
        // Each key presses its page's button; the other pages' lists are not open.
        if (e->key() - Qt::Key_F2 == pagina)
            importar();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        break;
    }
    // Swallowed here so that QDialog doesn't handle Enter as a press of a default button.
    if (ehEnter(e))
        return;
    QDialog::keyPressEvent(e);
}

// Watches the date fields and grids, which would otherwise see these keys before the form does.
// Returning true keeps the key from the widget. Enter walks the form: start date to end date, end
// date to search, grid to import.
bool TfrmImportar::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F9 || k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3 || k->key() == Qt::Key_F4
            || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        if (ehEnter(k)) {
            if (obj == m_inicio) {
                m_fim->setFocus();
                m_fim->selectAll();
            } else if (obj == m_fim) {
                btnFiltrarClick();
            } else if (obj == grade()) {
                importar();
            }
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

// --- the menu --------------------------------------------------------------------------------

TfrmImportarPDV::TfrmImportarPDV(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
    , m_pdv(pdv)
{
    setObjectName(QStringLiteral("frmImportarPDV"));
    setWindowTitle(QStringLiteral("Importar"));
    // Held as a replaceable callable, so the form can be run without exec() blocking.
    executarModal = [](QDialog& d) { return d.exec(); };
    auto* l = new QVBoxLayout(this);
    const QList<std::pair<const char*, PaginaImportar>> botoes {{"F2 Pedido", PaginaImportar::Pedido},
                                                                {"F3 Orçamento", PaginaImportar::Orcamento},
                                                                {"F4 Ordem de Serviço", PaginaImportar::OS}};
    int i = 1;
    for (const auto& [texto, pagina] : botoes) {
        auto* b = new QPushButton(QString::fromUtf8(texto));
        b->setObjectName(QStringLiteral("Button%1").arg(i++));
        b->setMinimumSize(260, 48);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; text-align: left; padding-left: 16px;"));
        // A plain copy, because C++17 lambdas can't capture a structured binding, and the list it
        // refers to ends with the constructor.
        const PaginaImportar p = pagina;
        connect(b, &QPushButton::clicked, this, [this, p] { abrir(p); });
        l->addWidget(b);
    }
    auto* sair = new QLabel(QStringLiteral("Esc | Sair"));
    sair->setAlignment(Qt::AlignRight);
    l->addWidget(sair);
}

// The result of the modal run is ignored, so the menu closes even when the form was cancelled. The
// inner block destroys the form before accept() ends the menu, which is its parent.
void TfrmImportarPDV::abrir(PaginaImportar pagina)
{
    {
        TfrmImportar f(m_dados, m_dialogos, m_estoque, m_pdv, pagina, this);
        executarModal(f);
    }
    accept();
}

void TfrmImportarPDV::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        abrir(PaginaImportar::Pedido);
        return;
    case Qt::Key_F3:
        abrir(PaginaImportar::Orcamento);
        return;
    case Qt::Key_F4:
        abrir(PaginaImportar::OS);
        return;
    default:
        break;
    }
    // Esc has no case above: QDialog's own handling rejects the menu.
    QDialog::keyPressEvent(e);
}

} // namespace quorel::pos
