/*
 * Shows the fabric type register as one dialog with two pages, a searchable list and a small edit
 * form. Both pages work on the dataset returned by m_logica.tecidos(): novo() or alterar() readies
 * a row, paginaEdicao() copies it into the fields, typing writes the description back, and
 * gravar() decides whether the list returns. Buttons and keys lead to the same logic calls. The
 * event filter hands function keys pressed in the main fields to keyPressEvent(), which chooses
 * the action by the page on view.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas.h"
#include "people/telas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pessoas {

TfrmTipoTecido::TfrmTipoTecido(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : DialogoListaEdicao(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmTipoTecido"));
    setWindowTitle(QStringLiteral("Cadastro de Tipo de Tecido"));

    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    ll->addWidget(m_lista->box());
    m_grade = new QTableView;
    prepararGrade(m_grade);
    m_modelo = new ModeloDataset([this]() -> Dataset& { return m_logica.tecidos(); },
                                 {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                                  {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}},
                                 this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    ll->addWidget(m_grade, 1);
    auto* bb = new QHBoxLayout;
    auto* novo = new QPushButton(QStringLiteral("F2 | Novo"));
    auto* alterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    auto* imprimir = new QPushButton(QStringLiteral("F4 | Imprimir"));
    auto* sair = new QPushButton(QStringLiteral("Esc | Sair"));
    // In a QDialog push buttons are auto-default, so Enter in the search line would press one of
    // them.
    for (auto* b : {novo, alterar, imprimir, sair}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bb->addWidget(b);
    }
    bb->addStretch();
    ll->addLayout(bb);
    // The list must be added before the edit form: paginaEdicao() selects the form by index 1.
    m_paginas->addWidget(lista);

    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* g = new QGridLayout;
    m_codigo = new QLineEdit;
    // The code is for display only; it takes neither typing nor focus, so the description is the
    // form's one input.
    m_codigo->setReadOnly(true);
    m_codigo->setFocusPolicy(Qt::NoFocus);
    m_descricao = new QLineEdit;
    m_descricao->setMaxLength(40);
    g->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    g->addWidget(m_codigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Descrição")), 1, 0);
    g->addWidget(m_descricao, 1, 1);
    el->addLayout(g);
    el->addStretch();
    auto* eb = new QHBoxLayout;
    auto* gravar = new QPushButton(QStringLiteral("F5 | Gravar"));
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"));
    for (auto* b : {gravar, cancelar}) {
        b->setAutoDefault(false);
        eb->addWidget(b);
    }
    eb->addStretch();
    el->addLayout(eb);
    m_paginas->addWidget(edicao);

    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { executar(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aoOrdenar([this](int c) { executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.pesquisa().aceitaCaractere(c); };
    // textEdited reports only what the user types, so the setText() inside does not call this slot
    // again. setText() moves the cursor to the end, hence the saved position: typing x after AB in
    // ABCD gives ABxCD with the cursor at 3, and it is put back to 3 rather than left at 5.
    connect(m_descricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_descricao->cursorPosition();
        m_descricao->setText(t.toUpper());
        m_descricao->setCursorPosition(cursor);
        // Outside insert or edit state the dataset is not written.
        if (m_logica.editando())
            m_logica.tecidos().definir(QStringLiteral("DESCRICAO"), m_descricao->text());
    });
    connect(m_grade, &QTableView::doubleClicked, this, [this] {
        if (m_logica.alterar())
            paginaEdicao();
    });
    connect(novo, &QPushButton::clicked, this, [this] {
        // The edit page opens only when executar returns true; otherwise the list stays on view.
        if (executar(m_dialogos, [this] { m_logica.novo(); }))
            paginaEdicao();
    });
    connect(alterar, &QPushButton::clicked, this, [this] {
        // alterar() is given no row, so the dataset is moved to the grid's current one beforehand.
        // A row of -1 means none is current.
        if (m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        if (m_logica.alterar())
            paginaEdicao();
    });
    connect(imprimir, &QPushButton::clicked, this, [this] { executar(m_dialogos, [this] { m_logica.imprimir(this); }); });
    connect(sair, &QPushButton::clicked, this, [this] { reject(); });
    connect(gravar, &QPushButton::clicked, this, [this] {
        // Starts false, so a save that is refused and one that does not complete both keep the
        // form open, with the focus back on the description.
        bool ok = false;
        executar(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
        if (ok)
            paginaLista();
        else
            m_descricao->setFocus();
    });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    m_descricao->installEventFilter(this);
    resize(600, 480);
}

TfrmTipoTecido::~TfrmTipoTecido() = default;

// Each show runs aoMostrar() again and goes back to the list page, whatever page was open when the
// dialog was last closed.
void TfrmTipoTecido::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_logica.tecidos();
    executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    paginaLista();
}

void TfrmTipoTecido::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

// Call it only once novo() or alterar() has readied the row. Filling the description with
// setText() does not raise textEdited, so nothing is written back to the dataset here.
void TfrmTipoTecido::paginaEdicao()
{
    Dataset& t = m_logica.tecidos();
    m_codigo->setText(t.texto(QStringLiteral("CODIGO")));
    m_descricao->setText(t.texto(QStringLiteral("DESCRICAO")));
    m_paginas->setCurrentIndex(1);
    m_descricao->setFocus();
}

bool TfrmTipoTecido::deixarEdicao()
{
    // The edit page asks before dropping what was typed; the list page closes at once.
    return m_logica.sair();
}

// The page decides what a key means: F2, F3, F4 and F6 act on the list, F5 only on the form. Esc
// is not handled here; QDialog::keyPressEvent turns it into reject(), the same call the Sair and
// Cancelar buttons make.
void TfrmTipoTecido::keyPressEvent(QKeyEvent* e)
{
    const bool edicao = naEdicao();
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier))
        return; // the register has no delete
    if (!edicao) {
        switch (e->key()) {
        case Qt::Key_F2:
            if (executar(m_dialogos, [this] { m_logica.novo(); }))
                paginaEdicao();
            return;
        case Qt::Key_F3:
            if (m_logica.alterar())
                paginaEdicao();
            return;
        case Qt::Key_F4: executar(m_dialogos, [this] { m_logica.imprimir(this); }); return;
        case Qt::Key_F6: m_pesquisa->setFocus(); return;
        default: break;
        }
    } else if (e->key() == Qt::Key_F5) {
        // Same rule as the Gravar button: only a true result from gravar() leaves the form.
        bool ok = false;
        executar(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
        if (ok)
            paginaLista();
        else
            m_descricao->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmTipoTecido::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // F2 to F6 stop here even when the current page gives them no action. Ctrl+Delete is taken as
    // well, because a line edit would otherwise use it to erase text to the end of the word.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6)
        || (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))) {
        keyPressEvent(k);
        return true;
    }
    // The search line alone offers its remaining keys to m_lista; what tecla() does not take goes
    // on as normal typing.
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::pessoas
