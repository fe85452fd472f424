/*
 * Drives the TTDI tab container with throwaway screens and checks which tab is current, which
 * remain and in what order they are asked to close. Each screen comes from a factory that TTDI
 * calls with the parent widget, and is filed under a class key such as "A", separate from its
 * window title. When asked to close, a screen writes its title to a list shared with the test, so
 * that list holds the order of the requests.
 */
#include "app/shell/tabhost.h"

#include <QCloseEvent>
#include <QMenu>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// A screen that may refuse to close, and counts the times it was asked.
class Tela : public QWidget {
public:
    Tela(QWidget* pai, QString titulo, QStringList* pedidos)
        : QWidget(pai)
        , m_pedidos(pedidos)
    {
        setWindowTitle(std::move(titulo));
    }
    bool recusar = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The title is recorded before the answer is given, so a screen that refuses still appears
        // in the list.
        if (m_pedidos)
            *m_pedidos << windowTitle();
        recusar ? e->ignore() : e->accept();
    }

private:
    QStringList* m_pedidos;
};

// The lambda copies the title and the flag but just the pointer to the list, so the list must
// still exist whenever a screen made here is asked to close.
TTDI::Fabrica fabrica(const QString& titulo, QStringList* pedidos = nullptr, bool recusar = false)
{
    return [=](QWidget* pai) {
        auto* t = new Tela(pai, titulo, pedidos);
        t->recusar = recusar;
        return t;
    };
}

} // namespace

TEST(Abas, UmaAbaPorClasseEAsVariasDeUmaClasseEmSequencia)
{
    TTDI tdi;
    QWidget* a = tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("Produtos")));
    tdi.MostrarFormulario(QStringLiteral("B"), fabrica(QStringLiteral("Pessoas")));
    // A known key brings back the existing widget and makes its tab current: index 0 again, count
    // still 2.
    EXPECT_EQ(tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("Produtos"))), a);
    EXPECT_EQ(tdi.count(), 2);
    EXPECT_EQ(tdi.currentIndex(), 0);
    EXPECT_EQ(tdi.tabText(0), QStringLiteral("Produtos      "));
    EXPECT_EQ(tdi.Formulario(0), a);
    EXPECT_EQ(tdi.Formulario(5), nullptr);

    // Two tabs of one class: asking for the class steps to the other one.
    QWidget* a2 = tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("Produtos 2")), true);
    EXPECT_EQ(tdi.count(), 3);
    EXPECT_EQ(tdi.currentIndex(), 2);
    // The step wraps around: from a2 at index 2 back to a, then to a2 again. No tab titled "x" is
    // made.
    EXPECT_EQ(tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("x"))), a);
    EXPECT_EQ(tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("x"))), a2);
}

TEST(Abas, FecharTodasPedeUmaVezADaUltimaParaAPrimeiraEARecusaFica)
{
    TTDI tdi;
    QStringList pedidos;
    tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("A"), &pedidos));
    tdi.MostrarFormulario(QStringLiteral("B"), fabrica(QStringLiteral("B"), &pedidos, true));
    tdi.MostrarFormulario(QStringLiteral("C"), fabrica(QStringLiteral("C"), &pedidos));
    // B refuses in the middle of the pass, yet A is still asked after it.
    tdi.Fechar(true);
    EXPECT_EQ(pedidos, (QStringList {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    ASSERT_EQ(tdi.count(), 1);
    EXPECT_EQ(tdi.classeDaPagina(0), QStringLiteral("B"));

    // Closing the current tab only.
    tdi.MostrarFormulario(QStringLiteral("D"), fabrica(QStringLiteral("D"), &pedidos));
    // D was opened last and is the current tab, so it goes and B stays.
    tdi.Fechar(false);
    EXPECT_EQ(tdi.count(), 1);
    EXPECT_EQ(pedidos.last(), QStringLiteral("D"));
}

TEST(Abas, MenuDaAbaFechaUmaOuTodas)
{
    TTDI tdi;
    EXPECT_FALSE(tdi.GetMostrarMenuPopup());
    tdi.SetMostrarMenuPopup(true);
    EXPECT_TRUE(tdi.GetMostrarMenuPopup());
    auto* pop = tdi.findChild<QMenu*>(QStringLiteral("pop"));
    ASSERT_NE(pop, nullptr);
    ASSERT_EQ(pop->actions().size(), 2);
    EXPECT_EQ(pop->actions()[0]->text(), QStringLiteral("Fechar janela"));
    EXPECT_EQ(pop->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(pop->actions()[1]->text(), QStringLiteral("Fechar todas as janelas"));
    tdi.MostrarFormulario(QStringLiteral("A"), fabrica(QStringLiteral("A")));
    tdi.MostrarFormulario(QStringLiteral("B"), fabrica(QStringLiteral("B")));
    // The first action closes one of the two tabs, the second whatever is left.
    pop->actions()[0]->trigger();
    EXPECT_EQ(tdi.count(), 1);
    pop->actions()[1]->trigger();
    EXPECT_EQ(tdi.count(), 0);
}
