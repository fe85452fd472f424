// The table transfer dialog and the tables register.
#include "pos/restaurant/restaurante_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "people/telas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pos {

namespace {

// Runs the table transfer dialog and the tables register, both thin windows that leave the rules
// to a logic object. In the transfer dialog the button, F5 and Enter on the destination field all
// end in the same call, which closes the dialog on success. The register has a list page and a
// detail page; user rights decide which of its buttons show, and a hidden button also turns its
// key off. Both windows put event filters on their input widgets, because a focused child gets a
// key before its dialog does.
bool ehEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// --- TfrmTransfComanda -----------------------------------------------------------------------------

TfrmTransfComanda::TfrmTransfComanda(TDados& dados, Dialogos& dialogos, PDVLogica& pdv, ItensLogica& itens, QWidget* parent)
    : QDialog(parent)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, pdv, itens)
{
    setObjectName(QStringLiteral("frmTransfComanda"));
    setWindowTitle(QStringLiteral("Transferir Mesa / Comanda"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Transferir Mesa / Comanda"));
    titulo->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    raiz->addWidget(titulo);
    auto* g = new QGridLayout;
    m_origem = new QLineEdit;
    m_origem->setObjectName(QStringLiteral("edtOrigem"));
    m_destino = new QLineEdit;
    m_destino->setObjectName(QStringLiteral("edtDestino"));
    // Nine digits at most: 999,999,999 is below 2,147,483,647, so whatever number is typed still
    // fits a 32-bit integer.
    for (QLineEdit* e : {m_origem, m_destino}) {
        e->setMaxLength(9);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumHeight(34);
        QFont f = e->font();
        f.setPointSize(14);
        e->setFont(f);
        // Without the filter the line edit would see F5, Enter and the letters first, and the
        // dialog could not act on them or refuse them.
        e->installEventFilter(this);
    }
    g->addWidget(new QLabel(QStringLiteral("Mesa / Comanda Origem")), 0, 0);
    g->addWidget(m_origem, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Mesa / Comanda Destino")), 0, 1);
    g->addWidget(m_destino, 1, 1);
    raiz->addLayout(g);
    auto* bb = new QHBoxLayout;
    auto* transferir = botaoComando(QStringLiteral("F5 | Transferir"), 32);
    transferir->setObjectName(QStringLiteral("btnTransferir"));
    auto* cancelar = botaoComando(QStringLiteral("Esc | Cancelar"), 32);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    bb->addWidget(transferir);
    bb->addWidget(cancelar);
    raiz->addLayout(bb);
    connect(transferir, &QPushButton::clicked, this, [this] { Transferir(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Taken after the layout is filled, as the hint depends on its contents. The larger measure
    // wins on each side: a hint of 380 x 190 gives a window of 420 x 190.
    setFixedSize(sizeHint().expandedTo(QSize(420, 170)));
    // There may be no primary screen, and then the window stays where the system puts it. The
    // centring uses rect(), so the size has to be fixed first.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

// Runs at each showing, so a dialog shown again starts at the origin with the old number selected,
// and typing replaces it.
void TfrmTransfComanda::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_origem->setFocus();
    m_origem->selectAll();
}

// Reached from the button, F5 and Enter on the destination. Both texts go to the logic just as
// typed; any check of them happens there and comes back as an exception.
void TfrmTransfComanda::Transferir()
{
    try {
        m_logica.Transferir(m_origem->text(), m_destino->text());
    } catch (const Erro& e) {
        // A refusal by the rules is a warning; the handler below shows other failures as errors.
        // Both return before accept(), so the numbers typed stay for correction.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    accept();
}

// Gets the keys that the two fields did not consume, for example F5 pressed while a button has the
// focus. Esc goes on to QDialog, which rejects the dialog.
void TfrmTransfComanda::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        Transferir();
        return;
    }
    if (ehEnter(e))
        return; // never the default button
    QDialog::keyPressEvent(e);
}

// Returning true consumes the key, so the field never sees it. Key presses on the two fields are
// handled here; other events take the normal path.
bool TfrmTransfComanda::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (obj == m_origem || obj == m_destino)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F5) {
            Transferir();
            return true;
        }
        if (ehEnter(k)) {
            // Enter moves on; on the destination it transfers.
            if (obj == m_origem) {
                m_destino->setFocus();
                m_destino->selectAll();
            } else {
                Transferir();
            }
            return true;
        }
        // Tests only printable characters. Backspace, Tab and the arrows carry no text or a
        // control character, so they pass and editing keeps working.
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint() && !TransfComandaLogica::teclaAceita(t.at(0)))
            return true;
    }
    return QDialog::eventFilter(obj, e);
}

// --- TfrmMesas ---------------------------------------------------------------------------------------

TfrmMesas::TfrmMesas(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : DialogoListaEdicao(parent)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmMesas"));
    setWindowTitle(QStringLiteral("Mesas"));

    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    m_lista = new PesquisaGrade(this, 9);
    m_pesquisa = m_lista->linha();
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    ll->addWidget(m_lista->box());
    m_grade = new QTableView;
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    pessoas::prepararGrade(m_grade);
    // The model gets a function instead of a reference, so it asks the logic for the dataset when
    // it needs it.
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.mesas(); },
                                          {{QStringLiteral("CODIGO"), QStringLiteral(">>Código")},
                                           {QStringLiteral("VIRTUAL_MESA"), QStringLiteral("Nome da Mesa")}},
                                          this);
    m_grade->setModel(m_modelo);
    m_grade->setColumnWidth(0, 90);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    ll->addWidget(m_grade, 1);
    auto* bb = new QHBoxLayout;
    m_gerar = botaoComando(QStringLiteral("F2 | Gerar"), 32);
    m_gerar->setObjectName(QStringLiteral("bbNovo"));
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 32);
    m_alterar->setObjectName(QStringLiteral("bbAlterar"));
    bb->addWidget(m_gerar);
    bb->addWidget(m_alterar);
    bb->addStretch();
    bb->addWidget(new QLabel(QStringLiteral("Esc | Sair")));
    ll->addLayout(bb);
    // The list is added before the detail page, which makes the detail page index 1, the index
    // that paginaEdicao() selects.
    m_paginas->addWidget(lista);

    // paginaCodigoNome() builds the detail page and hands back its two fields and two buttons
    // through these pointers; they are used right below, so the call must stay ahead of them.
    QPushButton *gravarB = nullptr, *cancelar = nullptr;
    paginaCodigoNome(m_codigo, m_nome, gravarB, cancelar, 32);
    // A table's number and name are its identity: the detail page only shows them.
    for (QLineEdit* e : {m_codigo, m_nome})
        e->setReadOnly(true);

    // Hooked up before the window is first shown, since showEvent() starts the logic and the
    // headings are redrawn through this callback.
    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { pessoas::executar(m_dialogos, [this, &t] { m_logica.setTexto(t); }); }, false);
    m_lista->aoOrdenar([this](int c) { pessoas::executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    connect(m_grade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // The dataset has its own current record. It is moved to the clicked row first, so that
        // the row opened is the one under the mouse.
        m_modelo->irPara(i.row());
        alterar();
    });
    connect(m_gerar, &QPushButton::clicked, this, [this] { gerar(); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(gravarB, &QPushButton::clicked, this, [this] { gravar(); });
    // The logic drops the edit before the list returns, so the list never shows over a record
    // still being edited.
    connect(cancelar, &QPushButton::clicked, this, [this] {
        m_logica.cancelar();
        paginaLista();
    });
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    m_codigo->installEventFilter(this);
    m_nome->installEventFilter(this);
    resize(560, 460);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

TfrmMesas::~TfrmMesas()
{
    // The shared query is left browsing, never half-edited.
    try {
        // An exception that leaves a destructor ends the program, so a failure of this cancel is
        // swallowed.
        m_logica.cancelar();
    } catch (...) {
    }
}

// The rights are read again at each showing and before the first load. The visibility set here is
// also what gerar() and alterar() test, so it guards F2 and F3 as well as the mouse.
void TfrmMesas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_logica.carregarDireitos();
    m_gerar->setVisible(m_logica.podeGerar());
    m_alterar->setVisible(m_logica.podeAlterar());
    pessoas::executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    paginaLista();
}

void TfrmMesas::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

// Fills the fields from the dataset's current record, so the dataset must already stand on the
// wanted row; alterar() sees to that.
void TfrmMesas::paginaEdicao()
{
    Dataset& t = m_logica.mesas();
    m_codigo->setText(numeroMesa(static_cast<int>(t.inteiro(QStringLiteral("CODIGO")))));
    m_nome->setText(t.texto(QStringLiteral("VIRTUAL_MESA")));
    m_paginas->setCurrentIndex(1);
    m_nome->setFocus();
}

void TfrmMesas::gerar()
{
    // F2 arrives here even when the button is hidden, so the missing right has to stop it here.
    if (!m_gerar->isVisible())
        return;
    pessoas::executar(m_dialogos, [this] { m_logica.bbNovoClick(); });
    m_pesquisa->setFocus();
}

void TfrmMesas::alterar()
{
    if (!m_alterar->isVisible())
        return;
    // With a row selected in the grid, the dataset follows it; with none, row() is -1 and the
    // dataset's own current record is used.
    if (m_grade->currentIndex().row() >= 0)
        m_modelo->irPara(m_grade->currentIndex().row());
    // A false result means the logic did not start the edit, and the list page stays.
    if (m_logica.alterar())
        paginaEdicao();
}

void TfrmMesas::gravar()
{
    // The list returns only when the save went through; after a failure the detail page stays
    // open.
    if (pessoas::executar(m_dialogos, [this] { m_logica.gravar(); }))
        paginaLista();
}

// Leaving the detail page drops the edit without asking, and the answer is always that the page
// may be left.
bool TfrmMesas::deixarEdicao()
{
    m_logica.cancelar();
    return true;
}

void TfrmMesas::keyPressEvent(QKeyEvent* e)
{
    const bool edicao = naEdicao();
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier))
        return; // tables are not deleted here
    // The same key depends on the page: F2, F3 and F6 work on the list, F5 only on the detail
    // page.
    if (!edicao) {
        switch (e->key()) {
        case Qt::Key_F2:
            gerar();
            return;
        case Qt::Key_F3:
            alterar();
            return;
        case Qt::Key_F6:
            m_pesquisa->setFocus();
            return;
        default:
            break;
        }
    } else if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    // Stops Enter before QDialog can turn it into a click on a default button.
    if (ehEnter(e))
        return;
    QDialog::keyPressEvent(e);
}

bool TfrmMesas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Sends F2 to F6 and Ctrl+Delete through keyPressEvent(), so they work the same whichever
    // child has the focus. They are consumed even when the current page has no use for them, such
    // as F5 on the list, and so never reach the grid or a field.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6)
        || (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa) {
        // Enter is taken before the search helper sees the key, and opens the row found.
        if (ehEnter(k)) {
            alterar();
            return true;
        }
        if (m_lista->tecla(k))
            return true;
    }
    // Both fields are read-only, so Enter has nothing to move on to and saves straight away.
    if ((o == m_codigo || o == m_nome) && ehEnter(k)) {
        gravar();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::pos
