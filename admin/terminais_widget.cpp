/*
 * Shows the terminals as a list beside tabbed pages of fields, and leaves reading, saving and
 * deleting rows to m_logica. The constructor opens the logic, builds the pages from its page table
 * and fills the list. Moving to another row, adding one, saving or leaving first commits what is
 * still being typed through gravarPendentes, and stops if that fails. After a change of row or a
 * failed save, mostrarLista redraws both sides from the logic, which alone decides the current
 * row. Two flags are shared: m_mostrando silences the list's signals while code changes it, and
 * m_saindo marks that the row has already been saved for closing.
 */
#include "admin/terminais_widget.h"

#include "admin/campos_widget.h"
#include "app/forms/cadastro_base.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorel::admin {

TfrmTerminais::TfrmTerminais(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmTerminais"));
    setWindowTitle(QStringLiteral("Terminais"));
    resize(1010, 740);
    // The port lists are made before the pages that offer them.
    m_logica.abrir();

    m_campos = new PaginasCampos(m_logica, dialogos, this);
    auto* raiz = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    auto* esquerda = new QVBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("Terminais"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    esquerda->addWidget(titulo);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lstTerminais"));
    m_lista->setFixedWidth(150);
    // With no edit triggers, a click or key never opens a name for typing; editing starts only
    // from editItem in novo.
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esquerda->addWidget(m_lista, 1);
    m_novo = new QPushButton(QStringLiteral("Ins | Novo"), this);
    m_novo->setObjectName(QStringLiteral("btnNovo"));
    esquerda->addWidget(m_novo);
    corpo->addLayout(esquerda);

    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("pgcTerminais"));
    for (const Pagina& p : TerminaisLogica::paginas())
        m_paginas->addTab(m_campos->criarPaginaRolavel(p, m_paginas), p.legenda());
    corpo->addWidget(m_paginas, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    m_excluir = new QPushButton(QStringLiteral("F4 | Excluir"), this);
    m_excluir->setObjectName(QStringLiteral("btnExcluir"));
    m_gravar = new QPushButton(QStringLiteral("F10 | Gravar"), this);
    m_gravar->setObjectName(QStringLiteral("btnGravar"));
    m_sair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    m_sair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {m_excluir, m_gravar, m_sair}) {
        b->setMinimumWidth(130);
        botoes->addWidget(b);
    }
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in a field could
    // click one of them.
    for (QPushButton* b : {m_excluir, m_gravar, m_sair, m_novo})
        b->setAutoDefault(false);
    raiz->addLayout(botoes);

    connect(m_gravar, &QPushButton::clicked, this, &TfrmTerminais::gravar);
    connect(m_sair, &QPushButton::clicked, this, &TfrmTerminais::reject);
    connect(m_excluir, &QPushButton::clicked, this, &TfrmTerminais::excluir);
    connect(m_novo, &QPushButton::clicked, this, &TfrmTerminais::novo);
    connect(m_lista, &QListWidget::currentRowChanged, this, &TfrmTerminais::selecionou);
    connect(m_lista, &QListWidget::itemChanged, this, &TfrmTerminais::nomeDigitado);

    // The filter lets Insert and F5 be taken before the focused widget handles them; keyPressEvent
    // sees only keys that widget left unused.
    m_lista->installEventFilter(this);
    if (QWidget* opcao = m_campos->controle(QStringLiteral("FLAG")))
        opcao->installEventFilter(this);

    mostrarLista();
}

TfrmTerminais::~TfrmTerminais() = default;

void TfrmTerminais::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_dados.vForm = objectName();
    m_dados.GetComponentes(this);
}

// Clearing, filling and selecting all emit list signals, so m_mostrando stays true until the
// selection is set; otherwise selecionou would treat the redraw as the user's choice. The fields
// are reloaded last, for the row now current.
void TfrmTerminais::mostrarLista()
{
    m_mostrando = true;
    m_lista->clear();
    const QStringList nomes = m_logica.nomes();
    for (int i = 0; i < nomes.size(); ++i) {
        auto* item = new QListWidgetItem(nomes[i], m_lista);
        // Only a current row that is still new can have its name typed; existing names stay
        // read-only.
        if (i == m_logica.linhaAtual() && m_logica.novaLinha())
            item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_lista->setCurrentRow(m_logica.linhaAtual());
    m_mostrando = false;
    m_campos->recarregar();
}

void TfrmTerminais::selecionou(int linha)
{
    // A negative row means the list has no selection, and the current row needs no move.
    if (m_mostrando || linha < 0 || linha == m_logica.linhaAtual())
        return;
    // What is being typed in the row being left counts.
    if (!m_campos->gravarPendentes()) {
        // The list has already moved its highlight, so it is redrawn to return to the logic's row:
        // with row 2 current and row 5 clicked, 2 is selected again.
        mostrarLista();
        return;
    }
    try {
        m_logica.irPara(linha);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    // Runs after success and failure alike: when irPara throws, the current row is unchanged and
    // the highlight goes back to it.
    mostrarLista();
}

void TfrmTerminais::nomeDigitado(QListWidgetItem* item)
{
    if (m_mostrando || !item || m_lista->row(item) != m_logica.linhaAtual() || !m_logica.novaLinha())
        return;
    try {
        m_logica.definirNome(item->text());
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        // Blanking the refused name emits itemChanged again, and the flag keeps that from
        // re-entering this method.
        m_mostrando = true;
        item->setText(QString());
        m_mostrando = false;
    }
}

void TfrmTerminais::novo()
{
    if (!m_campos->gravarPendentes())
        return;
    try {
        m_logica.novo();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        mostrarLista();
        return;
    }
    mostrarLista();
    // The item is looked up after the redraw, which destroyed the old items and made the new row
    // editable, as editItem requires.
    if (QListWidgetItem* item = m_lista->item(m_logica.linhaAtual())) {
        m_lista->setFocus();
        m_lista->editItem(item);
    }
}

void TfrmTerminais::gravar()
{
    if (!m_campos->gravarPendentes())
        return;
    if (m_logica.gravar()) {
        // Set before closing, so that a later reject does not save the row again.
        m_saindo = true;
        accept();
    } else {
        mostrarLista();
    }
}

void TfrmTerminais::excluir()
{
    m_logica.excluir();
    mostrarLista();
}

// QDialog also calls this for the Esc key and the window's close button, so those save just as the
// button does. When sair returns false the window stays open.
void TfrmTerminais::reject()
{
    if (m_saindo) {
        QDialog::reject();
        return;
    }
    if (!m_campos->gravarPendentes())
        return;
    if (m_logica.sair()) {
        m_saindo = true;
        QDialog::reject();
    } else {
        mostrarLista();
    }
}

void TfrmTerminais::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F10:
        gravar();
        return;
    case Qt::Key_F4:
        excluir();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmTerminais::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Each key acts once: the closing-action list's F5 saves, and nothing else sees it.
        if (k->key() == Qt::Key_F5 && o == m_campos->controle(QStringLiteral("FLAG"))) {
            gravar();
            return true;
        }
        if (o == m_lista && k->key() == Qt::Key_Insert) {
            novo();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::admin
