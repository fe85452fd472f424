// The tab host: default screen, visiting the tabs, moving and closing tabs by the mouse, and a
// screen closing its own tab.
#include "app/shell/tabhost.h"
#include "app/tests/ambiente.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

TTDI::Fabrica tela(const QString& titulo, int* criadas = nullptr)
{
    return [=](QWidget* pai) {
        if (criadas)
            ++*criadas;
        auto* w = new QWidget(pai);
        w->setWindowTitle(titulo);
        return w;
    };
}

QStringList classes(const TTDI& t)
{
    QStringList r;
    for (int i = 0; i < t.count(); ++i)
        r << t.classeDaPagina(i);
    return r;
}

void clique(QWidget* w, const QPoint& p, Qt::MouseButton b, QEvent::Type tipo)
{
    QMouseEvent e(tipo, p, w->mapToGlobal(p), b, tipo == QEvent::MouseButtonPress ? b : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(TabHost, TelaPadraoVoltaQuandoSoOutraAbaResta)
{
    int criadasA = 0;
    TTDI t;
    t.MostrarFormulario(QStringLiteral("B"), tela(QStringLiteral("B")));
    t.MostrarFormulario(QStringLiteral("C"), tela(QStringLiteral("C")));
    // A default set while tabs are open is not shown at once.
    t.SetFormPadrao(QStringLiteral("A"), tela(QStringLiteral("A"), &criadasA));
    EXPECT_EQ(criadasA, 0);
    // Closing the current tab C leaves B alone: the default A is opened and made current.
    t.Fechar(false);
    EXPECT_EQ(classes(t), (QStringList {QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(t.classeDaPagina(t.currentIndex()), QStringLiteral("A"));
    EXPECT_EQ(criadasA, 1);
    // With A open, closing the current B brings A forward without a second one.
    t.setCurrentIndex(0);
    t.Fechar(false);
    EXPECT_EQ(classes(t), QStringList {QStringLiteral("A")});
    EXPECT_EQ(criadasA, 1);
    // Closing everything closes everything, the default too.
    t.MostrarFormulario(QStringLiteral("D"), tela(QStringLiteral("D")));
    t.MostrarFormulario(QStringLiteral("E"), tela(QStringLiteral("E")));
    t.Fechar(true);
    EXPECT_EQ(t.count(), 0);

    // A host created with a default shows it; a new default differing from it shows itself only
    // when no tab is open.
    int criadasX = 0;
    TTDI u(nullptr, QStringLiteral("X"), tela(QStringLiteral("X"), &criadasX));
    EXPECT_EQ(classes(u), QStringList {QStringLiteral("X")});
    u.SetFormPadrao(QStringLiteral("X"), tela(QStringLiteral("X"), &criadasX));
    EXPECT_EQ(criadasX, 1);
}

TEST(TabHost, MudancaSoAoTrocarDeAbaEVisitaDasAbas)
{
    int mudancas = 0;
    QStringList ativadas;
    TTDI t;
    QObject::connect(&t, &QTabWidget::currentChanged, [&] { ++mudancas; });
    t.MostrarFormulario(QStringLiteral("A"), tela(QStringLiteral("Produtos")));
    t.MostrarFormulario(QStringLiteral("B"), tela(QStringLiteral("Pessoas")));
    t.MostrarFormulario(QStringLiteral("C"), tela(QStringLiteral("Caixa")));
    const int antes = mudancas;
    t.MostrarFormulario(QStringLiteral("C"), tela(QStringLiteral("x")));
    EXPECT_EQ(mudancas, antes) << "already the current tab";
    t.MostrarFormulario(QStringLiteral("A"), tela(QStringLiteral("x")));
    EXPECT_EQ(mudancas, antes + 1);

    // Re-entering a tab activates its screen again.
    QObject::connect(&t, &TTDI::telaAtivada, [&](QWidget* w) { ativadas << w->windowTitle(); });
    t.setCurrentIndex(1);
    t.MostrarFormulario(QStringLiteral("D"), tela(QStringLiteral("Compra")));
    EXPECT_EQ(ativadas, (QStringList {QStringLiteral("Pessoas"), QStringLiteral("Compra")}));
    t.Fechar(false);
    t.setCurrentIndex(0);

    QStringList vistas;
    t.VisualizarAbas([&](QWidget* w) { vistas << w->windowTitle(); }, QStringLiteral("B"));
    EXPECT_EQ(vistas, (QStringList {QStringLiteral("Produtos"), QStringLiteral("Caixa")}));

    // Dropping the current tab on the third one's place moves it there, screen and all.
    QWidget* produtos = t.Formulario(0);
    t.moverAbaAtiva(2);
    EXPECT_EQ(classes(t), (QStringList {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(t.Formulario(2), produtos);
    EXPECT_EQ(t.currentIndex(), 2);
}

TEST(TabHost, CliquesNasAbasEUmaTelaQueFechaASuaAba)
{
    TTDI t;
    t.resize(800, 500);
    t.SetMostrarMenuPopup(true);
    t.MostrarFormulario(QStringLiteral("A"), tela(QStringLiteral("Produtos")));
    t.MostrarFormulario(QStringLiteral("B"), tela(QStringLiteral("Pessoas")));
    t.MostrarFormulario(QStringLiteral("C"), tela(QStringLiteral("Caixa")));
    ASSERT_TRUE(teste::exibir(&t));
    QTabBar* barra = t.tabBar();
    // A right click makes the tab under the pointer current before the pop-up menu acts.
    clique(barra, barra->tabRect(0).center(), Qt::RightButton, QEvent::MouseButtonPress);
    EXPECT_EQ(t.currentIndex(), 0);
    // A middle click closes the tab under the pointer.
    clique(barra, barra->tabRect(1).center(), Qt::MiddleButton, QEvent::MouseButtonPress);
    EXPECT_EQ(t.currentIndex(), 1);
    clique(barra, barra->tabRect(1).center(), Qt::MiddleButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(classes(t), (QStringList {QStringLiteral("A"), QStringLiteral("C")}));

    // A screen asks for its own tab to close (Esc on a list); it closes from the event loop.
    QWidget* caixa = t.Formulario(1);
    EXPECT_TRUE(TTDI::fecharAbaDe(caixa));
    EXPECT_EQ(t.count(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(classes(t), QStringList {QStringLiteral("A")});
    QWidget solta;
    EXPECT_FALSE(TTDI::fecharAbaDe(&solta));
}
