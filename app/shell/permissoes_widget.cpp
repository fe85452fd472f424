// The widget side of permissions: reading a menu bar, applying the rights to it, and the
// permissions screen.
#include "app/shell/permissoes.h"

#include "app/forms/dialogos.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

QString legenda(const QString& texto)
{
    QString r = texto;
    r.remove(u'&');
    return r;
}

// The name chosen here becomes the parent name of the items below and the key by which
// aplicarMenus later finds the menu.
QString nomeDoMenu(QAction* a)
{
    if (a->menu() && !a->menu()->objectName().isEmpty())
        return a->menu()->objectName();
    return a->objectName();
}

// Walks depth first, so a menu comes before its own items. A submenu needs a name: posicoesDoMenu
// takes an empty parent for a place on the menu bar, and its items would be counted there.
void lerMenu(QMenu* menu, const QString& pai, QList<ItemMenu>& itens)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            itens.append({a->objectName(), QStringLiteral("-"), pai, a->isVisible()});
            continue;
        }
        const QString nome = nomeDoMenu(a);
        itens.append({nome, legenda(a->text()), pai, a->isVisible()});
        if (a->menu())
            lerMenu(a->menu(), nome, itens);
    }
}

} // namespace

// The empty parent given here is what marks level 0 for posicoesDoMenu. Separators on the bar
// itself are left out, so they take no position number. Without a bar the list is empty.
QList<ItemMenu> itensDoMenu(QMenuBar* barra)
{
    QList<ItemMenu> itens;
    if (!barra)
        return itens;
    for (QAction* a : barra->actions()) {
        if (a->isSeparator())
            continue;
        const QString nome = nomeDoMenu(a);
        itens.append({nome, legenda(a->text()), QString(), a->isVisible()});
        if (a->menu())
            lerMenu(a->menu(), nome, itens);
    }
    return itens;
}

void aplicarMenus(QWidget* raiz, const QList<EstadoMenu>& estados)
{
    if (!raiz)
        return;
    QHash<QString, bool> habilitado;
    for (const EstadoMenu& e : estados) {
        habilitado.insert(e.nome, e.habilitado);
        // A menu and its action may carry the same name, as those built by montarMenu do. The
        // contains() test keeps such an action from being listed twice.
        QList<QAction*> acoes;
        for (QMenu* m : raiz->findChildren<QMenu*>(e.nome))
            acoes << m->menuAction();
        for (QAction* a : raiz->findChildren<QAction*>(e.nome))
            if (!acoes.contains(a))
                acoes << a;
        for (QAction* a : acoes) {
            // Level 0 changes visibility alone and deeper levels change the enabled state alone,
            // so an item hidden for another reason stays hidden here.
            if (e.nivel == 0) {
                a->setVisible(e.visivel);
            } else {
                a->setEnabled(e.habilitado);
            }
        }
    }
    // Runs after the loop because it needs the whole map. A button whose item has no state is left
    // as it is.
    for (const auto& [botao, item] : botoesDoMenu()) {
        if (!habilitado.contains(item))
            continue;
        for (QWidget* w : raiz->findChildren<QWidget*>(botao))
            w->setVisible(habilitado.value(item));
    }
}

// --- permissions screen ----------------------------------------------------------------------

namespace {
// Grid column c, counted from 1, is kColunas[c - 1]; column 0 is the screen's name. The check
// boxes, the headings and the values in mostrar() follow this same order and must change together
// with it.
const PermissoesLogica::Coluna kColunas[] = {PermissoesLogica::Coluna::Visualizar, PermissoesLogica::Coluna::Incluir,
                                             PermissoesLogica::Coluna::Editar, PermissoesLogica::Coluna::Excluir};
}

// Builds and connects the widgets without reading rights; the data come in showEvent.
TfrmPermissoes::TfrmPermissoes(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmPermissoes"));
    setWindowTitle(QStringLiteral("Permissões"));
    resize(820, 560);
    auto* raiz = new QHBoxLayout(this);
    m_usuarios = new QListWidget(this);
    m_usuarios->setObjectName(QStringLiteral("gridUsuarios"));
    m_usuarios->setMaximumWidth(220);
    raiz->addWidget(m_usuarios);

    auto* direita = new QVBoxLayout;
    m_abas = new QTabBar(this);
    m_abas->setObjectName(QStringLiteral("TabSet1"));
    direita->addWidget(m_abas);
    auto* marcas = new QHBoxLayout;
    marcas->addStretch();
    const QStringList titulos = {QStringLiteral("Ver"), QStringLiteral("Incluir"), QStringLiteral("Editar"),
                                 QStringLiteral("Excluir")};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(titulos[i], this);
        c->setObjectName(QStringLiteral("chk") + titulos[i]);
        m_marcar << c;
        marcas->addWidget(c);
        // clicked comes from the user and not from setChecked(), so code that sets a box would not
        // rewrite the rights.
        connect(c, &QCheckBox::clicked, this, [this, i](bool marcado) {
            m_logica.marcarTodos(kColunas[i], marcado);
            mostrar();
        });
    }
    direita->addLayout(marcas);
    m_grade = new QTableWidget(0, 5, this);
    m_grade->setObjectName(QStringLiteral("gridPermissoes"));
    m_grade->setHorizontalHeaderLabels(QStringList {QStringLiteral("Tela")} + titulos);
    const QStringList campos = {QStringLiteral("NOME"), QStringLiteral("VISUALIZAR"), QStringLiteral("INCLUIR"),
                                QStringLiteral("EDITAR"), QStringLiteral("EXCLUIR")};
    for (int i = 0; i < 5; ++i)
        m_grade->model()->setHeaderData(i, Qt::Horizontal, campos[i], Qt::UserRole);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setAlternatingRowColors(true);
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    direita->addWidget(m_grade);
    raiz->addLayout(direita);

    // The signal also fires while showEvent refills the list, and with -1 when the list is
    // cleared; neither is a choice by the user.
    connect(m_usuarios, &QListWidget::currentRowChanged, this, [this](int linha) {
        if (m_mostrando || linha < 0 || linha >= m_logica.usuarios().size())
            return;
        m_logica.selecionarUsuario(m_logica.usuarios().at(linha).first);
        mostrar();
    });
    connect(m_abas, &QTabBar::currentChanged, this, [this](int aba) {
        if (m_mostrando)
            return;
        m_logica.selecionarAba(aba);
        mostrar();
    });
    connect(m_grade, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
        // A click on the name column changes no right.
        if (coluna < 1 || coluna > 4)
            return;
        m_logica.alternar(linha, kColunas[coluna - 1]);
        mostrar();
    });
}

void TfrmPermissoes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_logica.abrir();
    m_mostrando = true;
    m_usuarios->clear();
    for (const auto& u : m_logica.usuarios())
        m_usuarios->addItem(u.second);
    while (m_abas->count() > 0)
        m_abas->removeTab(0);
    for (const QString& a : m_logica.abas())
        m_abas->addTab(a);
    m_abas->setCurrentIndex(0);
    m_usuarios->setCurrentRow(m_logica.usuarios().isEmpty() ? -1 : 0);
    m_mostrando = false;
    mostrar();
}

// Rebuilds the cells from the logic's rows. The table owns its items: setItem deletes the one it
// replaces, and a smaller row count drops the surplus.
void TfrmPermissoes::mostrar()
{
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        m_grade->setItem(i, 0, new QTableWidgetItem(l.nome));
        const QString valores[] = {l.visualizar, l.incluir, l.editar, l.excluir};
        for (int c = 0; c < 4; ++c) {
            auto* it = new QTableWidgetItem;
            // The user-checkable flag is left out, so a click does not tick the box by itself. The
            // tick changes when alternar has written the right and the grid is drawn again.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setCheckState(valores[c] == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
            m_grade->setItem(i, c + 1, it);
        }
    }
}

void TfrmPermissoes::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Losing activation sends the same event as gaining it; isActiveWindow() keeps the second
    // case.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_dados.GetComponentes(this);
}

void TfrmPermissoes::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        m_logica.selecionarAba(0);
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace quorel
