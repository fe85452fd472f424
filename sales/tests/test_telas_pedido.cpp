// The seed and salt order windows opened from their menu items and driven from the keyboard: the
// list of one kind, the editor with its item grid, the commission dialog (pictures with
// QUOREL_CAPTURA under Xvfb at 1024x768).
#include "app/shell/menu.h"
#include "sales/registro.h"
#include "sales/telas_pedido.h"
#include "sales/tests/ambiente_vendas.h"
#include "testsupport/captura.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <memory>

namespace quorel::teste {
namespace {

using vendas::TfrmCadPedido;
using vendas::TfrmFichaPedido;
using vendas::TfrmPedido;

// The fixture keeps the order windows on one small set of rows: SetUp adds a seed order and a
// supplier, abrirDoMenu builds a list window through its menu registration, and celula fills the
// editor's grid. Each window's aoAbrir hook is set before the key that opens the next window, so
// the checks on that window run inside the key press.
class TelasPedido : public AmbienteVendas {
protected:
    // The base SetUp runs first because the statements below change rows of companies and people
    // that must already exist.
    void SetUp() override
    {
        AmbienteVendas::SetUp();
        vendas::registrarTelas();
        // Person 22 becomes a supplier here. The salt test later picks this person in the supplier
        // list and finds the code 22 in the saved order and in PESSOA_CONTA.
        sql("UPDATE PESSOA SET FORN = 'S' WHERE CODIGO = 22");
        sql("UPDATE EMPRESA SET ID_PLA_CONTA_FICHA_CLI = 44 WHERE CODIGO = 1");
        // This order takes number 1, so the order saved by the salt test is looked up as NUMERO =
        // 2. Its kind is SEMENTE, which lets each test check that a list leaves out the other
        // kind.
        sql("INSERT INTO PEDIDO_MASTER (CODIGO, NUMERO, FKEMPRESA, TIPO, SITUACAO, DATA, CLIENTE_NOME, PROPRIEDADE, TOTAL) "
            "VALUES (1, 1, 1, 'SEMENTE', 'F', CURRENT_DATE, 'ANTONIO PEREIRA', 'SITIO BOA ESPERANCA', 880)");
        // There is no WHERE, so this has to stay right after the insert and before a test adds
        // orders of its own.
        sql("UPDATE PEDIDO_MASTER SET GERA_FINANCEIRO = 'S', FK_FORNECEDOR = 22");
        dados.eSupervisor = true;
    }

    // The list as the menu item opens it: the item sets the kind first.
    std::unique_ptr<TfrmPedido> abrirDoMenu(const char* item, const char* tela)
    {
        // The kind travels in dados.tela, so it is set before the factory receives dados.
        dados.tela = QString::fromLatin1(tela);
        direitos(item, "S", "S");
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        EXPECT_NE(t, nullptr) << item;
        // EXPECT_NE does not stop the function, and ASSERT_NE cannot be used where a value is
        // returned. The null is therefore handled here, and the caller's ASSERT_TRUE ends the
        // test.
        if (!t)
            return nullptr;
        // With a null parent the window has no Qt owner, so the unique_ptr is free to delete it.
        auto* w = dynamic_cast<TfrmPedido*>(t->fabrica(dados, dialogos, nullptr));
        EXPECT_NE(w, nullptr);
        return std::unique_ptr<TfrmPedido>(w);
    }

    // Writes into the current row, which must exist and already have an item in that column.
    // setText raises the table's change signal, so the calculated columns can be checked straight
    // after the last cell.
    static void celula(QTableWidget* g, int coluna, const char* texto)
    {
        g->item(g->currentRow(), coluna)->setText(QString::fromLatin1(texto));
    }
};

TEST_F(TelasPedido, PedidoDeSalPeloTeclado)
{
    auto f = abrirDoMenu("MNPedidodeSal", "SAL");
    ASSERT_TRUE(f);
    f->resize(1024, 740);
    ASSERT_TRUE(exibir(f.get()));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pedido de Venda - Sementes"));
    EXPECT_EQ(f->grade()->rowCount(), 0) << "the seed order is not listed";

    bool editou = false, ficha = false;
    f->aoAbrirEditor = [&](TfrmCadPedido& editor) {
        // Set before the first ASSERT: a failed ASSERT leaves just this lambda, and the flag still
        // tells that the editor did open.
        editou = true;
        ASSERT_TRUE(exibir(&editor));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Lançamento de Pedidos [SAL]"));
        EXPECT_EQ(editor.findChildren<QTabWidget*>().size(), 2);
        EXPECT_EQ(editor.paginas()->currentIndex(), 1) << "salt opens on the billing address";
        auto* cliente = qobject_cast<QLineEdit*>(editor.campo(QStringLiteral("CLIENTE_NOME")));
        ASSERT_NE(cliente, nullptr);
        // The offscreen platform may give no window the focus, so the check is waived there.
        EXPECT_TRUE(cliente->hasFocus() || QGuiApplication::platformName() == QLatin1String("offscreen"));
        digitar(cliente, QStringLiteral("joao do sitio"));
        EXPECT_EQ(cliente->text(), QStringLiteral("JOAO DO SITIO"));
        // Insert in the grid adds an item; the salt example typed cell by cell.
        QTableWidget* g = editor.grade();
        g->setFocus();
        tecla(g, Qt::Key_Insert);
        ASSERT_EQ(g->rowCount(), 1);
        EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("Capacid."));
        celula(g, 0, "25");
        celula(g, 1, "SAL GROSSO 25KG");
        celula(g, 2, "40");
        celula(g, 3, "30,00");
        celula(g, 6, "0,10");
        celula(g, 9, "5");
        // The figures follow from the typed cells: 25 x 40 = 1.000,000 in column 5; 40 x 30,00 =
        // 1.200,00 less 1.000 x 0,10 = 100,00 leaves 1.100,00 in column 8; 5 % of that is 55,00 in
        // column 10.
        EXPECT_EQ(g->item(0, 5)->text(), QStringLiteral("1.000,000"));
        EXPECT_EQ(g->item(0, 8)->text(), QStringLiteral("1.100,00"));
        EXPECT_EQ(g->item(0, 10)->text(), QStringLiteral("55,00"));
        // Enter moves to the next column.
        g->setCurrentCell(0, 2);
        // celula changes text without moving the current cell, so the start column was set
        // explicitly before this key.
        tecla(g, Qt::Key_Return);
        EXPECT_EQ(g->currentColumn(), 3);
        capturar(&editor, QStringLiteral("pedido-sal-editor"));
        // F3 without a supplier: refused, the editor stays.
        tecla(g, Qt::Key_F3);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe o Fornecedor!"));
        // The refused F3 left the editor open with its item, so the supplier can be chosen now and
        // F3 pressed again. Down selects person 22, marked as supplier in SetUp.
        editor.campoFornecedor()->setFocus();
        tecla(editor.campoFornecedor(), Qt::Key_Down);
        EXPECT_EQ(editor.campoFornecedor()->currentText(), QStringLiteral("JOSEFINA FORNECEDORA"));
        // F3 confirmed: the commission dialog, two instalments generated and concluded.
        editor.aoAbrirFicha = [&](TfrmFichaPedido& d) {
            ficha = true;
            EXPECT_TRUE(exibir(&d));
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Ficha de Cliente | Parcelas"));
            // Selecting the old text first makes the typed 2 replace it instead of being added to
            // it.
            d.campoParcelas()->selectAll();
            digitar(d.campoParcelas(), QStringLiteral("2"));
            digitar(d.campoParcelas(), QStringLiteral("x")); // digits only
            EXPECT_EQ(d.campoParcelas()->text(), QStringLiteral("2"));
            // The answer has to be in place before F2, whose question is asked during the key
            // press. F2 then splits 55,00 into two instalments of 27,50.
            dialogos.confirmacoes = {true};
            tecla(d.campoParcelas(), Qt::Key_F2);
            EXPECT_EQ(d.grade()->rowCount(), 2);
            capturar(&d, QStringLiteral("pedido-ficha"));
            // A value changed so the sum differs: F5 refuses; put back, F5 concludes.
            d.grade()->item(1, 1)->setText(QStringLiteral("20,00"));
            // 27,50 + 20,00 = 47,50 differs from 55,00, so this F5 must leave the dialog open for
            // the correction below.
            tecla(d.grade(), Qt::Key_F5);
            EXPECT_EQ(dialogos.mensagens().last(),
                      QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!"));
            d.grade()->item(1, 1)->setText(QStringLiteral("27,50"));
            tecla(d.grade(), Qt::Key_F5);
            // The hook's result tells the editor how the dialog ended: true when the second F5
            // accepted it.
            return d.result() == QDialog::Accepted;
        };
        // This answer is for the question of F3 itself; the hook above sets its own answer for F2.
        dialogos.confirmacoes = {true};
        tecla(g, Qt::Key_F3);
        EXPECT_FALSE(editor.isVisible());
    };
    // The whole chain runs inside this key press: F2 opens the editor, its F3 opens the commission
    // dialog, and F5 there concludes both.
    tecla(f->pesquisa(), Qt::Key_F2);
    EXPECT_TRUE(editou);
    EXPECT_TRUE(ficha);
    ASSERT_EQ(f->grade()->rowCount(), 1);
    EXPECT_EQ(f->grade()->item(0, 2)->text(), QStringLiteral("JOAO DO SITIO"));
    // The list shows the amount before the deduction, 40 x 30,00 = 1.200,00, not the 1.100,00 of
    // the editor's column 8.
    EXPECT_EQ(f->grade()->item(0, 4)->text(), QStringLiteral("1.200,00"));
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) || '|' || TIPO || '|' || FK_FORNECEDOR FROM PEDIDO_MASTER WHERE NUMERO = 2").toString(),
              QStringLiteral("F|SAL|22"));
    // Both instalments were posted to the supplier: 2 x 27,50 = 55,00. The cast to text makes the
    // comparison exact and gives a decimal point.
    EXPECT_EQ(valor("SELECT CAST(SUM(ENTRADA) AS VARCHAR(20)) FROM PESSOA_CONTA WHERE FKPESSOA = 22").toString(), QStringLiteral("55.00"));
    capturar(f.get(), QStringLiteral("pedido-sal-lista"));

    // F6 views it: read only, F3 does nothing, Esc asks and leaves.
    bool viu = false;
    // Replaces the first hook, so the next editor is checked as a viewer.
    f->aoAbrirEditor = [&](TfrmCadPedido& editor) {
        viu = true;
        ASSERT_TRUE(exibir(&editor));
        EXPECT_FALSE(editor.campo(QStringLiteral("CLIENTE_NOME"))->isEnabled());
        capturar(&editor, QStringLiteral("pedido-sal-visualizar"));
        // The number of dialogs shown so far is kept so that F3 can be proved silent: neither a
        // question nor a refusal may be added.
        const qsizetype antes = dialogos.registros.size();
        tecla(editor.grade(), Qt::Key_F3);
        tecla(editor.grade(), Qt::Key_Insert);
        EXPECT_EQ(dialogos.registros.size(), antes);
        EXPECT_EQ(editor.grade()->rowCount(), 1);
        dialogos.confirmacoes = {true};
        tecla(&editor, Qt::Key_Escape);
        EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza de que deseja sair?"));
        EXPECT_FALSE(editor.isVisible());
    };
    tecla(f->pesquisa(), Qt::Key_F6);
    EXPECT_TRUE(viu);
    f->close();
}

TEST_F(TelasPedido, PedidoDeSementesMostraSoSementes)
{
    auto f = abrirDoMenu("MNPedidodeSementes", "SEMENTE");
    ASSERT_TRUE(f);
    f->resize(1024, 740);
    ASSERT_TRUE(exibir(f.get()));
    ASSERT_EQ(f->grade()->rowCount(), 1);
    EXPECT_EQ(f->grade()->item(0, 3)->text(), QStringLiteral("SITIO BOA ESPERANCA"));
    capturar(f.get(), QStringLiteral("pedido-sementes-lista"));
    // Letters do not enter the number search (second title).
    f->grade()->horizontalHeader()->sectionClicked(1);
    // The click on the second title switched the search to the number, so of "a1" just the digit
    // stays.
    digitar(f->pesquisa(), QStringLiteral("a1"));
    EXPECT_EQ(f->pesquisa()->text(), QStringLiteral("1"));
    bool editou = false;
    f->aoAbrirEditor = [&](TfrmCadPedido& editor) {
        editou = true;
        ASSERT_TRUE(exibir(&editor));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Lançamento de Pedidos [SEMENTES]"));
        EXPECT_EQ(editor.paginas()->currentIndex(), 0);
        EXPECT_EQ(editor.grade()->horizontalHeaderItem(2)->text(), QStringLiteral("VC%"));
        capturar(&editor, QStringLiteral("pedido-sementes-editor"));
        // Leaving with the reopened status unsaved: asked, not saved.
        dialogos.confirmacoes = {true, false};
        // Two answers are queued in the order of the questions: yes to leaving, no to saving.
        tecla(&editor, Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
    };
    tecla(f->pesquisa(), Qt::Key_F3);
    EXPECT_TRUE(editou);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja salvar PEDIDO?"));
    // The editor held a reopened status, but saving was declined, so the stored row must still be
    // F.
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM PEDIDO_MASTER WHERE CODIGO = 1").toString(), QStringLiteral("F"));
    f->close();
}

} // namespace
} // namespace quorel::teste
