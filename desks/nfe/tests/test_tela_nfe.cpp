// The editor's window opened for real and driven from the keyboard: recipient by typing and
// Enter, an item by the bar-code field, F2 to save, Esc to leave.
#include "app/shell/menu.h"
#include "desks/nfe/nfe_consulta_widget.h"
#include "desks/nfe/registro_nfe.h"
#include "desks/nfe/tela_nfe.h"
#include "desks/nfe/tests/ambiente_nfe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// With QUOREL_CAPTURA set (a folder) the screen is saved there, to be looked at from a run under Xvfb.
void capturarNFe(QWidget* w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    w->window()->move(0, 0);
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

} // namespace

TEST_F(AmbienteNFe, TelaNFePeloTecladoGravaComF2)
{
    TfrmCadNFe tela(dados, dialogos);
    tela.novaNFe();
    tela.resize(1000, 720);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Emissão de NFe"));
    EXPECT_FALSE(tela.botao(QStringLiteral("F4"))->isEnabled());
    EXPECT_TRUE(tela.botao(QStringLiteral("F2"))->isEnabled());

    tela.destinatario()->setFocus();
    digitar(tela.destinatario(), QStringLiteral("MAR"));
    tecla(tela.destinatario(), Qt::Key_Return);
    EXPECT_EQ(tela.logica().campo(QStringLiteral("ID_CLIENTE")).toInt(), 1);
    EXPECT_EQ(tela.destinatario()->text(), QStringLiteral("MARIA DA SILVA"));

    tecla(&tela, Qt::Key_F11);
    digitar(tela.codigoBarras(), QStringLiteral("2,5*7891000000011"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    EXPECT_TRUE(tela.codigoBarras()->text().isEmpty());
    ASSERT_EQ(tela.logica().itens().size(), 1);
    EXPECT_EQ(tela.grade()->item(0, 7)->text(), QStringLiteral("UN"));
    capturarNFe(&tela, "nfe-itens");

    tecla(&tela, Qt::Key_F2);
    EXPECT_FALSE(tela.botao(QStringLiteral("F2"))->isEnabled()) << (dialogos.registros.isEmpty() ? std::string() : dialogos.registros.last().texto.toStdString());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND ITEM = 1", {tela.logica().codigo()}), 1);
    EXPECT_EQ(dinheiro("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {tela.logica().codigo()}), V("25"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("TOTAL")))->text(), QStringLiteral("25,00"));
    EXPECT_LE(tela.minimumSizeHint().width(), 1024);
    tela.paginas()->setCurrentIndex(tela.paginas()->count() - 1);
    capturarNFe(&tela, "nfe-totais");

    // Esc asks; No keeps the screen open, Yes closes it.
    dialogos.confirmacoes = {false};
    tecla(&tela, Qt::Key_Escape);
    EXPECT_TRUE(tela.isVisible());
    dialogos.confirmacoes = {true};
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}

// A company that searches by part: letters typed on the grid's second column find a product, Enter
// stores it as the row's item; Backspace narrows back to nothing and the row shows what is stored;
// leaving the column drops the search without an item.
TEST_F(AmbienteNFe, GradeDeItensPesquisaLetraALetra)
{
    TfrmCadNFe tela(dados, dialogos);
    tela.novaNFe();
    tela.resize(1000, 720);
    ASSERT_TRUE(exibir(&tela));
    tela.destinatario()->setFocus();
    digitar(tela.destinatario(), QStringLiteral("MAR"));
    tecla(tela.destinatario(), Qt::Key_Return);
    ASSERT_EQ(tela.logica().campo(QStringLiteral("ID_CLIENTE")).toInt(), 1);

    QTableWidget* g = tela.grade();
    g->setFocus();
    g->setCurrentCell(0, 1);
    digitar(g, QStringLiteral("cad"));
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("CADERNO"));
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("Pesquisar: CAD"));
    EXPECT_EQ(tela.logica().itens().size(), 0) << "a product found is not stored before Enter";
    EXPECT_EQ(g->findChild<QLineEdit*>(), nullptr) << "the letters go to the search, no cell editor opens";
    capturarNFe(&tela, "nfe-pesquisa-letras");
    tecla(g, Qt::Key_Return);
    ASSERT_EQ(tela.logica().itens().size(), 1);
    EXPECT_EQ(tela.logica().itens().at(0).produto, 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND ID_PRODUTO = 2", {tela.logica().codigo()}), 1);
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("Pesquisar por Código ou Descrição"));

    // The quote is refused; "M" finds the backpack; Backspace to nothing leaves the new row empty.
    g->setCurrentCell(1, 1);
    digitar(g, QStringLiteral("'m"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("MOCHILA"));
    tecla(g, Qt::Key_Backspace);
    EXPECT_TRUE(g->item(1, 1)->text().isEmpty());
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("Pesquisar por Código ou Descrição"));

    // Digits search by code; moving to another column drops the search and stores nothing.
    digitar(g, QStringLiteral("1"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("CANETA AZUL"));
    g->setCurrentCell(1, 5);
    EXPECT_TRUE(g->item(1, 1)->text().isEmpty());
    EXPECT_EQ(tela.logica().itens().size(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ?", {tela.logica().codigo()}), 1);
}

// A mouse click, as the offscreen platform delivers none of its own: press and release (and a
// double click between them when asked) at a point of the widget.
void cliqueNFe(QWidget* w, QPoint p, bool duplo = false)
{
    const QPointF local(p), global(w->mapToGlobal(p));
    const auto enviar = [&](QEvent::Type tipo) {
        QMouseEvent e(tipo, local, global, Qt::LeftButton, tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    enviar(QEvent::MouseButtonPress);
    enviar(QEvent::MouseButtonRelease);
    if (duplo) {
        enviar(QEvent::MouseButtonDblClick);
        enviar(QEvent::MouseButtonRelease);
    }
}

// The desk by mouse: a click on a recipient the typing suggests chooses it; a double click on an
// item's quantity edits it in place (the product register stays closed, the digits go to the
// quantity); a click on "F2 | Gravar" saves as the key does.
TEST_F(AmbienteNFe, TelaNFePeloMouse)
{
    TfrmCadNFe tela(dados, dialogos);
    tela.novaNFe();
    tela.resize(1000, 720);
    ASSERT_TRUE(exibir(&tela));
    tela.destinatario()->setFocus();
    digitar(tela.destinatario(), QStringLiteral("MAR"));
    QListWidget* s = tela.sugestoes();
    ASSERT_TRUE(s->isVisible());
    ASSERT_GE(s->count(), 1);
    const QRect r = s->visualItemRect(s->item(0));
    cliqueNFe(s->viewport(), r.center());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(tela.logica().campo(QStringLiteral("ID_CLIENTE")).toInt(), 1);
    EXPECT_EQ(tela.destinatario()->text(), QStringLiteral("MARIA DA SILVA"));

    digitar(tela.codigoBarras(), QStringLiteral("7891000000011"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    ASSERT_EQ(tela.logica().itens().size(), 1) << dialogos.mensagens().join(u'|').toStdString();

    QTableWidget* g = tela.grade();
    int qtd = -1;
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->horizontalHeaderItem(c)->text() == QStringLiteral("Qtd."))
            qtd = c;
    ASSERT_GE(qtd, 0);
    QStringList modais;
    QTimer fechar;
    fechar.setInterval(15);
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m != &tela) {
            modais << m->windowTitle();
            m->close();
        }
    });
    fechar.start();
    g->setFocus();
    cliqueNFe(g->viewport(), g->visualItemRect(g->item(0, qtd)).center(), true);
    QCoreApplication::processEvents();
    fechar.stop();
    EXPECT_TRUE(modais.isEmpty()) << "opened: " << modais.join(u',').toStdString();
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    EXPECT_TRUE(editor && editor->isVisible()) << "the double click opens the cell's editor";
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    digitar(editor, QStringLiteral("3"));
    tecla(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the cell hands its value over from the event loop
    EXPECT_EQ(tela.logica().itens().at(0).qtd, V("3"));
    EXPECT_EQ(valor("SELECT CODBARRA FROM PRODUTO WHERE CODIGO = ?", {tela.logica().itens().at(0).produto}).toString(),
              QStringLiteral("7891000000011"));

    QPushButton* f2 = tela.botao(QStringLiteral("F2"));
    ASSERT_TRUE(f2->isEnabled());
    cliqueNFe(f2, f2->rect().center());
    EXPECT_FALSE(f2->isEnabled()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND QTD = 3", {tela.logica().codigo()}), 1);
    EXPECT_TRUE(tela.botao(QStringLiteral("F4"))->isEnabled());
}

// A quantity typed into an item's cell and confirmed with Enter: the item is recalculated and the
// cashier stays in the grid on that cell; the focus never jumps to "Nº Nota" with its text
// selected (a digit typed next would have replaced the note's number).
TEST_F(AmbienteNFe, QuantidadeEditadaNaGradeMantemOFocoNaGrade)
{
    TfrmCadNFe tela(dados, dialogos);
    tela.novaNFe();
    tela.resize(1000, 720);
    ASSERT_TRUE(exibir(&tela));
    tela.destinatario()->setFocus();
    digitar(tela.destinatario(), QStringLiteral("MAR"));
    tecla(tela.destinatario(), Qt::Key_Return);
    tecla(&tela, Qt::Key_F11);
    digitar(tela.codigoBarras(), QStringLiteral("7891000000011"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    ASSERT_EQ(tela.logica().itens().size(), 1) << dialogos.mensagens().join(u'|').toStdString();

    QTableWidget* g = tela.grade();
    int qtd = -1;
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->horizontalHeaderItem(c)->text() == QStringLiteral("Qtd."))
            qtd = c;
    ASSERT_GE(qtd, 0);
    auto* numero = qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("NUMERO")));
    ASSERT_NE(numero, nullptr);
    const QString numeroAntes = numero->text();

    g->setFocus();
    g->setCurrentCell(0, qtd);
    QCoreApplication::processEvents();
    // Typing on the cell opens its editor with the digit; Enter confirms.
    digitar(g, QStringLiteral("4"));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(g->isAncestorOf(editor)) << "the cell's editor is open";
    tecla(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela.logica().itens().at(0).qtd, V("4")) << dialogos.mensagens().join(u'|').toStdString();
    QWidget* focado = QApplication::focusWidget();
    ASSERT_NE(focado, nullptr);
    EXPECT_TRUE(focado == g || g->isAncestorOf(focado)) << focado->objectName().toStdString();
    EXPECT_NE(focado, numero);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), qtd);
    // The next digit goes into the grid, never into the note's number.
    digitar(focado, QStringLiteral("7"));
    EXPECT_EQ(numero->text(), numeroAntes);
    // Esc drops that digit with its editor.
    if (QWidget* aberto = QApplication::focusWidget(); aberto && g->isAncestorOf(aberto))
        tecla(aberto, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela.logica().itens().at(0).qtd, V("4"));
}

TEST_F(AmbienteNFe, MenuNFeAbreONavegadorDeNFe)
{
    registrarNFe();
    const TelaRegistrada* t = telaRegistrada(QStringLiteral("MnNFe"));
    ASSERT_NE(t, nullptr);
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    EXPECT_NE(qobject_cast<TfrmConsNFe*>(w.get()), nullptr);
    removerTela(QStringLiteral("MnNFe"));
}
