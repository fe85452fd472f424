#include "app/tabhost.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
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
}

TTDI::~TTDI()
{
    // Screens close with their tabs.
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
    removeTab(indice);
    aba->deleteLater();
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
    for (int i = count() - 1; i >= 0; --i)
        fecharAba(i);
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
