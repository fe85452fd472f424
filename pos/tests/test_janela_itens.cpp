// Item entry on the real sale screen, driven by keys (offscreen): scan, description search, price
// change, removal by bar code, detailed search, deletion and the price check.
#include "pos/sale/dialogos_item_widget.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_tela.h"
#include "pos/sale/pdv_widget.h"
#include "pos/tests/ambiente_pdv.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::AmbientePDV;
using quorel::teste::digitar;
using quorel::teste::exibir;
using quorel::teste::tecla;

namespace {

// With QUOREL_CAPTURA naming a folder (a run under a real X display), the screen is saved there.
void capturar(const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // Lets pending paint events reach the display before it is dumped.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // execute() waits for the whole pipeline, so the test cannot send its next key while the dump
    // is being taken. It needs a shell and the X and netpbm tools. The exit code is dropped, so a
    // failed capture does not fail the test.
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %1/%2.png").arg(pasta, QString::fromLatin1(nome))});
}

// Sends a key press with Ctrl held and no text, so nothing can be typed into the field by it.
// sendEvent() delivers at once and does not take ownership, which is why the event can live on the
// stack.
void ctrl(QWidget* w, int key)
{
    QKeyEvent p(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &p);
}

// Adds three products with known prices and stock. Two share the word FEIJAO so that a description
// search has more than one answer, and only the rice carries a discount, which the price change
// relies on.
class JanelaItens : public AmbientePDV {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the inserts need the database it prepares.
        AmbientePDV::SetUp();
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, UNIDADE, EMPRESA, DESCONTO) "
            "VALUES (10, 'ARROZ TIPO 1 5KG', '7891000100103', 25.90, 50, 'UN', 1, 10)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, UNIDADE, EMPRESA) "
            "VALUES (11, 'FEIJAO CARIOCA 1KG', '7891000200117', 8.49, 50, 'UN', 1)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, UNIDADE, EMPRESA) "
            "VALUES (12, 'FEIJAO PRETO 1KG', '7891000300114', 9.29, 50, 'UN', 1)");
    }
};

} // namespace

TEST_F(JanelaItens, VendeAlteraRemoveEPesquisaPeloTeclado)
{
    ASSERT_TRUE(abrirCaixa());
    TFrmPDV tela(dados, dialogos, estoque.get());
    std::function<void(QDialog&)> dialogo;
    // The hook is installed once and calls whatever dialogo holds at that moment, so each step
    // only assigns a new handler. While dialogo is still empty, a dialog that appears fails the
    // test and names its title.
    tela.executarModal = [&](QDialog& d) {
        EXPECT_TRUE(dialogo) << d.windowTitle().toStdString();
        if (dialogo)
            dialogo(d);
        return d.result();
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    QLineEdit* produto = tela.campoProduto();
    auto* grade = qobject_cast<QTableWidget*>(tela.componente(QStringLiteral("DBGridP")));
    auto* busca = qobject_cast<QTableWidget*>(tela.componente(QStringLiteral("DBGridBuscaP")));
    auto* total = qobject_cast<QLabel*>(tela.componente(QStringLiteral("lblValorTotal")));

    // A scan and Enter: the item is in the grid and the field is ready for the next one.
    produto->setFocus();
    // The part before the asterisk is the quantity: two units at 25,90 make the 51,80 expected
    // below.
    digitar(produto, QStringLiteral("2*7891000100103"));
    tecla(produto, Qt::Key_Return);
    // An ASSERT, because the lines below dereference cells of this row. On failure it prints the
    // messages the screen gave.
    ASSERT_EQ(grade->rowCount(), 1) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(grade->item(0, 2)->text(), QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(grade->item(0, 3)->text(), QStringLiteral("2,000"));
    EXPECT_EQ(total->text(), QStringLiteral("51,80"));
    EXPECT_EQ(produto->text(), QString());

    // Typing a description shows the search grid; Down picks the next product; Enter sells it.
    digitar(produto, QStringLiteral("FEIJAO"));
    EXPECT_TRUE(busca->isVisible());
    EXPECT_EQ(busca->rowCount(), 2);
    capturar("i20-busca-descricao");
    tecla(produto, Qt::Key_Down);
    // The first match is selected from the start, so one Down lands on the second row, index 1,
    // the black beans. One unit at 9,29 takes the total from 51,80 to 61,09.
    EXPECT_EQ(busca->currentRow(), 1);
    tecla(produto, Qt::Key_Return);
    ASSERT_EQ(grade->rowCount(), 2);
    EXPECT_EQ(grade->item(1, 2)->text(), QStringLiteral("FEIJAO PRETO 1KG"));
    EXPECT_FALSE(busca->isVisible());
    EXPECT_EQ(total->text(), QStringLiteral("61,09"));
    capturar("i20-itens");

    // Ctrl+D on the first item: a supervisor authorises, the price dialog, a price within the
    // 10% allowed, F10.
    int autorizacoes = 0;
    // Stands in for the supervisor's approval: it sets the flag in the shared data and also
    // returns true. The counter shows that the price change asked for it once.
    tela.logica().supervisor = [&] {
        ++autorizacoes;
        dados.vAutorizar = true;
        return true;
    };
    grade->selectRow(0);
    dialogo = [&](QDialog& d) {
        auto* p = qobject_cast<Tfrmdesconhecido*>(&d);
        // ASSERT works in these handlers because they return nothing. It leaves only the handler,
        // and the test body goes on.
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(exibir(p));
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Alterar Preço do Produto"));
        EXPECT_EQ(p->lblProduto->text(), QStringLiteral("ARROZ TIPO 1 5KG"));
        EXPECT_EQ(p->edtPreco->text(), QStringLiteral("25,90"));
        capturar("i20-alterar-preco");
        p->close();
        EXPECT_TRUE(p->isVisible()) << "only its buttons close it";
        // 10% off 25,90 gives a lowest price of 23,31, so 24,00 is accepted.
        p->edtPreco->setText(QStringLiteral("24,00"));
        tecla(p->edtPreco, Qt::Key_F10);
        EXPECT_FALSE(p->isVisible());
    };
    ctrl(produto, Qt::Key_D);
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(grade->item(0, 5)->text(), QStringLiteral("24,00"));
    // The new price applies to the whole line: 2 x 24,00 plus 9,29 makes 57,29.
    EXPECT_EQ(total->text(), QStringLiteral("57,29"));

    // F11: the removal dialog takes bar codes until Esc.
    dialogo = [&](QDialog& d) {
        auto* r = qobject_cast<TFrmRemoveProduto*>(&d);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(exibir(r));
        EXPECT_EQ(r->windowTitle(), QStringLiteral("Remover item da venda"));
        digitar(r->edtCodigo(), QStringLiteral("7891000300114"));
        capturar("i20-remover-item");
        tecla(r->edtCodigo(), Qt::Key_Return);
        // The field is emptied after a removal, so the next code does not join the last one. The
        // same code is then entered again: its only line is already gone, which gives the message
        // and leaves the dialog open.
        EXPECT_EQ(r->edtCodigo()->text(), QString());
        digitar(r->edtCodigo(), QStringLiteral("7891000300114"));
        tecla(r->edtCodigo(), Qt::Key_Return);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral(" Produto não encontrado "));
        EXPECT_TRUE(r->isVisible());
        tecla(r->edtCodigo(), Qt::Key_Escape);
        EXPECT_FALSE(r->isVisible());
    };
    tecla(produto, Qt::Key_F11);
    EXPECT_EQ(grade->rowCount(), 1);

    // F4: the detailed search; Enter on a row writes its description into the product field.
    dialogo = [&](QDialog& d) {
        auto* p = qobject_cast<TfrmPesquisa*>(&d);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(exibir(p));
        // Three of the six were added in SetUp(); the others were there before.
        EXPECT_EQ(p->grade()->rowCount(), 6) << "every active product with stock";
        digitar(p->campo(1), QStringLiteral("FEIJAO C"));
        EXPECT_EQ(p->grade()->rowCount(), 1);
        capturar("i20-pesquisa-detalhada");
        tecla(p->campo(1), Qt::Key_F8);
        tecla(p->grade(), Qt::Key_Return);
        EXPECT_EQ(p->vDescricao, QStringLiteral("FEIJAO CARIOCA 1KG"));
    };
    tecla(produto, Qt::Key_F4);
    // Choosing a product only fills the field. The sale gains its second line with the Enter that
    // follows.
    EXPECT_EQ(produto->text(), QStringLiteral("FEIJAO CARIOCA 1KG"));
    tecla(produto, Qt::Key_Return);
    EXPECT_EQ(grade->rowCount(), 2);

    // Del on the selected item asks first.
    grade->selectRow(1);
    tela.activateWindow(); // the dialogs took the activation
    // Activation arrives through the event loop, so it has to be processed before the focus is set
    // and checked.
    QCoreApplication::processEvents();
    grade->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), grade);
    dialogos.confirmacoes = {true};
    tecla(grade, Qt::Key_Delete);
    EXPECT_EQ(grade->rowCount(), 1);
    // The first row is still there, so Del took the selected one.
    EXPECT_EQ(grade->item(0, 2)->text(), QStringLiteral("ARROZ TIPO 1 5KG"));

    // "Busca Preço" shows a product without touching the sale.
    dialogo = [&](QDialog& d) {
        auto* b = qobject_cast<TFrmBuscaPreco*>(&d);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(exibir(b));
        digitar(b->edtProduto(), QStringLiteral("feijao p"));
        // Lower case typed here turns into capitals, and "FEIJAO P" then matches just the black
        // beans.
        EXPECT_EQ(b->edtProduto()->text(), QStringLiteral("FEIJAO P"));
        EXPECT_EQ(b->rotulo(QStringLiteral("Produto"))->text(), QStringLiteral("FEIJAO PRETO 1KG"));
        EXPECT_EQ(b->rotulo(QStringLiteral("Preço Varejo"))->text(), QStringLiteral("R$ 9,29"));
        capturar("i20-busca-preco");
        tecla(b->edtProduto(), Qt::Key_Escape);
        EXPECT_FALSE(b->isVisible());
    };
    qobject_cast<QPushButton*>(tela.componente(QStringLiteral("btnBuscaPreco")))->click();
    EXPECT_EQ(grade->rowCount(), 1);
    // Removed lines are deleted from the table, not kept with a mark, so only the rice is left.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE"), 1);
    // Both bean products were sold once and taken out again, one by bar code and one with Del, so
    // each is back at 50. The rice keeps its two units sold: 50 - 2 = 48.
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 12"), QStringLiteral("50.000"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 11"), QStringLiteral("50.000"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 10"), QStringLiteral("48.000"));
}
