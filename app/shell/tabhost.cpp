#include "app/shell/tabhost.h"

#include <QKeyEvent>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

namespace quorel {

namespace {
const char* const kClasse = "quorelClasseTela";
}

TTDI::TTDI(QWidget* pai)
    : QTabWidget(pai)
{
    setObjectName(QStringLiteral("FTDI"));
    setTabsClosable(true);
    setMovable(true); // tabs are reordered by dragging
    setDocumentMode(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(9);
    tabBar()->setFont(f);
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int i) { fecharAba(i); });
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int i) {
        if (QWidget* tela = Formulario(i))
            emit telaAtivada(tela);
    });
}

TTDI::TTDI(QWidget* pai, const QString& classePadrao, const Fabrica& fabricaPadrao)
    : TTDI(pai)
{
    m_classePadrao = classePadrao;
    m_fabricaPadrao = fabricaPadrao;
    if (!classePadrao.isEmpty())
        MostrarFormulario(classePadrao, fabricaPadrao);
}

void TTDI::SetFormPadrao(const QString& classe, const Fabrica& fabrica)
{
    const bool mudou = classe != m_classePadrao;
    m_classePadrao = classe;
    m_fabricaPadrao = fabrica;
    if (mudou && !classe.isEmpty() && count() == 0)
        MostrarFormulario(classe, fabrica);
}

void TTDI::VisualizarAbas(const std::function<void(QWidget*)>& visitante, const QString& naoExibir) const
{
    for (int i = 0; i < count(); ++i) {
        QWidget* tela = Formulario(i);
        if (tela && (naoExibir.isEmpty() || classeDaPagina(i) != naoExibir))
            visitante(tela);
    }
}

void TTDI::moverAbaAtiva(int destino)
{
    const int atual = currentIndex();
    if (atual < 0 || destino < 0 || destino >= count() || destino == atual)
        return;
    tabBar()->moveTab(atual, destino);
}

void TTDI::WM_CLOSETAB(int indice)
{
    QPointer<QWidget> aba = widget(indice);
    QMetaObject::invokeMethod(
        this, [this, aba] {
            if (aba)
                fecharAba(indexOf(aba));
        },
        Qt::QueuedConnection);
}

bool TTDI::fecharAbaDe(QWidget* tela)
{
    for (QWidget* w = tela; w; w = w->parentWidget()) {
        auto* host = qobject_cast<TTDI*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        // A tab page sits in the tab widget's stack: page -> stack -> host.
        if (host && host->indexOf(w) >= 0) {
            host->WM_CLOSETAB(host->indexOf(w));
            return true;
        }
    }
    return false;
}

bool TTDI::eventFilter(QObject* o, QEvent* e)
{
    // An Esc no control of the screen took (it reached the tab's page) leaves the screen, as Esc
    // does in every window; the screen's own close handling may still refuse.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && o->isWidgetType()
        && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        const int i = indexOf(static_cast<QWidget*>(o));
        if (i >= 0) {
            WM_CLOSETAB(i);
            return true;
        }
    }
    if (o == tabBar() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int i = tabBar()->tabAt(m->position().toPoint());
        if (e->type() == QEvent::MouseButtonPress && (m->button() == Qt::RightButton || m->button() == Qt::MiddleButton)) {
            // The pop-up menu and the middle click act on the tab under the pointer.
            if (i >= 0)
                setCurrentIndex(i);
            return m->button() == Qt::MiddleButton;
        }
        if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::MiddleButton) {
            if (i >= 0 && i == currentIndex())
                fecharAba(i);
            return true;
        }
    }
    return QTabWidget::eventFilter(o, e);
}

TTDI::~TTDI()
{
    // Screens close with their tabs; nothing is activated on the way out.
    blockSignals(true);
    while (count() > 0) {
        QWidget* w = widget(count() - 1);
        removeTab(count() - 1);
        delete w;
    }
}

QWidget* TTDI::Formulario(int pagina) const
{
    if (pagina < 0 || pagina >= count())
        return nullptr;
    QWidget* aba = widget(pagina);
    return aba ? aba->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TTDI::classeDaPagina(int pagina) const
{
    if (pagina < 0 || pagina >= count())
        return {};
    return widget(pagina)->property(kClasse).toString();
}

QWidget* TTDI::MostrarFormulario(const QString& classe, const Fabrica& fabrica, bool multi)
{
    if (!multi) {
        // From the current tab onwards when it is of the class (so repeated calls step through
        // the tabs of the class), else from the first; the current tab itself comes last.
        const int atual = currentIndex();
        const int inicio = classeDaPagina(atual) == classe ? atual : 0;
        int achada = -1;
        for (int k = 0; k < count(); ++k) {
            const int i = (inicio + k) % count();
            if (i != atual && classeDaPagina(i) == classe) {
                achada = i;
                break;
            }
        }
        if (achada < 0 && classeDaPagina(atual) == classe)
            achada = atual;
        if (achada >= 0) {
            setCurrentIndex(achada);
            return Formulario(achada);
        }
    }
    return novaAba(classe, fabrica);
}

QWidget* TTDI::novaAba(const QString& classe, const Fabrica& fabrica)
{
    auto* aba = new QWidget;
    aba->setProperty(kClasse, classe);
    aba->installEventFilter(this);
    auto* layout = new QVBoxLayout(aba);
    layout->setContentsMargins(0, 0, 0, 0);
    const int indice = addTab(aba, QStringLiteral("Carregando..."));
    setCurrentIndex(indice);
    QWidget* tela = fabrica ? fabrica(aba) : nullptr;
    if (!tela) {
        removeTab(indice);
        delete aba;
        return nullptr;
    }
    tela->setParent(aba);
    tela->setWindowFlags(Qt::Widget); // no frame of its own inside the tab
    layout->addWidget(tela);
    // Room for the close button after the caption.
    setTabText(indice, tela->windowTitle() + QStringLiteral("      "));
    tela->show();
    tela->setFocus();
    if (QWidget* primeiro = tela->nextInFocusChain(); primeiro && tela->isAncestorOf(primeiro))
        primeiro->setFocus();
    emit telaAtivada(tela);
    return tela;
}

void TTDI::fecharAba(int indice)
{
    QWidget* aba = widget(indice);
    if (!aba)
        return;
    if (QWidget* tela = Formulario(indice)) {
        // The screen's own close handling may refuse.
        if (!tela->close())
            return;
        delete tela;
    }
    const bool eraAtual = indice == currentIndex();
    removeTab(indice);
    aba->deleteLater();
    // The current tab closed and one other remains: the default screen comes forward (or is
    // opened beside it). Not while closing everything.
    if (eraAtual && !m_fechandoTodas && count() == 1 && !m_classePadrao.isEmpty())
        MostrarFormulario(m_classePadrao, m_fabricaPadrao);
    // The last tab closed on its own (Esc, Ctrl+F4, the pop-up): the main window takes the
    // centre back. "Fechar todas" does that itself once every tab was asked.
    if (count() == 0 && !m_fechandoTodas)
        emit semAbas();
}

void TTDI::Fechar(bool todas)
{
    if (count() == 0)
        return;
    if (!todas) {
        fecharAba(currentIndex());
        return;
    }
    // Last to first, so that every tab is asked once whatever the others do.
    m_fechandoTodas = true;
    for (int i = count() - 1; i >= 0; --i)
        fecharAba(i);
    m_fechandoTodas = false;
}

void TTDI::SetMostrarMenuPopup(bool mostrar)
{
    if (mostrar && !m_popup) {
        m_popup = new QMenu(this);
        m_popup->setObjectName(QStringLiteral("pop"));
        QAction* uma = m_popup->addAction(QStringLiteral("Fechar janela"), this, [this] { Fechar(false); });
        uma->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
        uma->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(uma);
        m_popup->addAction(QStringLiteral("Fechar todas as janelas"), this, [this] { Fechar(true); });
        tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            if (!m_popupAtivo)
                return;
            // The tab under the pointer becomes current before the menu acts on it.
            const int i = tabBar()->tabAt(p);
            if (i >= 0)
                setCurrentIndex(i);
            m_popup->popup(tabBar()->mapToGlobal(p));
        });
    }
    m_popupAtivo = mostrar;
}

} // namespace quorel
