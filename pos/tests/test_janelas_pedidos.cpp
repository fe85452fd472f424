// The order windows on the real sale screen, driven by keys as an attendant would (offscreen; with
// QUOREL_CAPTURA under a real X display the screens are saved as pictures): the delivery call with
// a known and an unknown number, the quick registration, the pre-sale station with F3 and F7, the
// import menu and form, and the couriers register.
#include "pos/restaurant/cadastros_pdv_widget.h"
#include "pos/sale/importar_widget.h"
#include "pos/sale/pdv_widget.h"
#include "pos/restaurant/pedidos_tela.h"
#include "pos/tests/ambiente_pedidos.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::digitar;
using quorel::teste::exibir;
using quorel::teste::tecla;

namespace {

// Saves the whole screen as a PNG when QUOREL_CAPTURA names a folder, and does nothing otherwise.
// The result of the shell command is not looked at, so a failed capture does not fail the test.
void capturar(const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // Several rounds, because handling one event can post others, such as the repaint after a
    // layout change.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %1/%2.png").arg(pasta, QString::fromLatin1(nome))});
}

// Lets posted events and the handlers they trigger run before the next check. It sleeps for no
// fixed time, so it does not serve to wait for a timer.
void esperar()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Moves the focus as the operator would, with the window active.
void focar(QWidget* janela, QWidget* campo)
{
    // activateWindow only asks the window system, which may answer late or not at all;
    // setActiveWindow makes the window active inside Qt, without which QApplication::focusWidget
    // would not report the field.
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    esperar();
    // Moving the focus also makes the previous field lose it, and several steps below rely on that
    // to have a field searched or saved. With the Tab reason a plain line edit selects its text,
    // while a masked one puts the caret on its first blank.
    campo->setFocus(Qt::TabFocusReason);
    esperar();
}

// Opens the sale screen with its modal dialogs handed to the test: each dialog the screen would
// run goes instead to the next handler in fila. A test queues the handlers first and then presses
// the key that opens the dialogs.
class JanelasPedidos : public teste::AmbientePedidos {
protected:
    // What the next modal dialogs do, in the order they open.
    QList<std::function<void(QDialog&)>> fila;
    std::unique_ptr<TFrmPDV> abrirTela()
    {
        auto tela = std::make_unique<TFrmPDV>(dados, dialogos, estoque.get());
        // Replaces the blocking modal loop. The handler shows the dialog, drives it and closes it,
        // and the screen then reads the dialog's result as usual. The function holds this fixture,
        // so the screen must not outlive it; the tests keep it in a local variable.
        tela->executarModal = [this](QDialog& d) {
            // A dialog nobody expected fails the test with its title but does not hang it: it is
            // never shown, and its untouched result counts as rejected.
            EXPECT_FALSE(fila.isEmpty()) << d.windowTitle().toStdString();
            if (!fila.isEmpty()) {
                // Taken off the queue before it runs, because a handler may itself open a dialog:
                // the import menu opens the import form from inside its own handler, and that form
                // must get the next entry, not the same one.
                const auto dialogo = fila.takeFirst();
                dialogo(d);
            }
            return d.result();
        };
        EXPECT_TRUE(exibir(tela.get()));
        // Stopped so that it cannot fire while the tests process events and step into the keyboard
        // sequence.
        tela->timerCaixaFechado()->stop();
        return tela;
    }
};

} // namespace

// A delivery call from a known number (the matches while typing, the customer and address once
// the field is left), an item with its note, then a call from an unknown number: the quick
// registration is filled from the keyboard and the next leave finds the new customer.
TEST_F(JanelasPedidos, DeliveryPeloTeclado)
{
    // The terminal's row, the customers and the company's city are all written before the screen
    // opens.
    sql("UPDATE VENDAS_TERMINAIS SET DELIVERY = 'S' WHERE NOME = 'CAIXA01'");
    // This number and the next customer's differ only in the area code: both end in 987654321, so
    // a number typed without area code matches the two of them.
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CELULAR1, ENDERECO, NUMERO, BAIRRO, COMPLEMENTO) "
        "VALUES (10, 'ANA SOUZA', 'ANA', '11987654321', 'RUA DAS FLORES', '12', 'CENTRO', 'CASA 2')");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CELULAR1, ENDERECO, NUMERO, BAIRRO) "
        "VALUES (11, 'BRUNO LIMA', 'BRUNO', '21987654321', 'AV. BRASIL', '500', 'JARDIM')");
    // The quick registration is expected to start from the company's state and to store its city,
    // MG and BELO HORIZONTE, neither of which is typed below.
    sql("UPDATE EMPRESA SET UF = 'MG', ID_CIDADE = 3106200, CIDADE = 'BELO HORIZONTE' WHERE CODIGO = 1");
    // Must precede abrirTela: the screen opened afterwards is expected to be in delivery mode.
    dados.FTIpoPDV = QStringLiteral("DELIVERY");
    ASSERT_TRUE(abrirCaixa());
    auto tela = abrirTela();
    ASSERT_EQ(tela->logica().modo(), Modo::Delivery);
    auto* fone = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtFone")));
    auto* cliente = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtCliente")));
    auto* endereco = qobject_cast<QLabel*>(tela->componente(QStringLiteral("pnEndereco")));
    auto* produto = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtProdutoD")));
    auto* nota = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtObsD")));
    auto* grade = qobject_cast<QTableWidget*>(tela->componente(QStringLiteral("DBGridD")));
    auto* matches = tela->findChild<QTableWidget*>(QStringLiteral("DBGridClie"));
    ASSERT_TRUE(fone && matches);
    EXPECT_EQ(cliente->text(), QStringLiteral("CLIENTE NÃO FOI LOCALIZADO"));

    focar(tela.get(), produto);
    tecla(produto, Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), fone) << "F1 goes to the phone";
    digitar(fone, QStringLiteral("98765432"));
    // Eight digits, one short of a full number, are enough to list both customers.
    EXPECT_TRUE(matches->isVisible());
    EXPECT_EQ(matches->rowCount(), 2);
    digitar(fone, QStringLiteral("1"));
    // The ninth digit completes the number: 987654321 is shown as 9 8765-4321. displayText is
    // compared because it includes the separators of the mask.
    EXPECT_EQ(fone->displayText(), QStringLiteral("9 8765-4321"));
    capturar("i31-delivery-busca-fone");
    // Enter moves the focus on to the product, and with the phone field left the customer and
    // address are filled in and the list of matches goes away.
    tecla(fone, Qt::Key_Return);
    esperar();
    EXPECT_EQ(QApplication::focusWidget(), produto);
    EXPECT_FALSE(matches->isVisible());
    EXPECT_EQ(cliente->text(), QStringLiteral("ANA SOUZA | 11987654321"));
    EXPECT_EQ(endereco->text(), QStringLiteral("RUA DAS FLORES,12 | CENTRO | CASA 2"));
    // Kept to check the rows written for this order, and later to prove that the second caller
    // gets an order of her own.
    const int pedido = tela->logica().venda().codigo;
    EXPECT_EQ(contar("SELECT ID_CLIENTE FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), 10);

    // The note first (quick checkout writes the item at Enter), then the product.
    focar(tela.get(), nota);
    digitar(nota, QStringLiteral("sem gelo"));
    EXPECT_EQ(nota->text(), QStringLiteral("SEM GELO"));
    focar(tela.get(), produto);
    digitar(produto, QStringLiteral("FEI"));
    auto* busca = tela->findChild<QTableWidget*>(QStringLiteral("DBGridBuscaD"));
    esperar();
    EXPECT_TRUE(busca->isVisible()) << "the page's own product search";
    capturar("i31-delivery-busca-produto");
    // Cleared so that the next entry is not appended to the letters used for the search.
    produto->clear();
    // The quantity comes before the star and the product after it: two of product 21.
    digitar(produto, QStringLiteral("2*21"));
    tecla(produto, Qt::Key_Return);
    esperar();
    ASSERT_EQ(grade->rowCount(), 1) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(texto("SELECT OBSERVACAO FROM VENDAS_DETALHE WHERE FKVENDA = ?", {pedido}), QStringLiteral("SEM GELO"));
    auto* memo = qobject_cast<QPlainTextEdit*>(tela->componente(QStringLiteral("DBMemo1")));
    focar(tela.get(), memo);
    memo->setPlainText(QStringLiteral("Portão azul"));
    focar(tela.get(), produto);
    EXPECT_EQ(texto("SELECT OBSERVACOES FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), QStringLiteral("Portão azul"));
    capturar("i31-delivery-pedido");

    // An unknown number: the quick registration, filled from the keyboard.
    int registros = 0;
    // Queued before the phone number is typed, because the dialog opens while the Enter key is
    // still being handled. A failed ASSERT in here leaves only this handler, not the test, so
    // registros is checked afterwards to show that the right dialog came up.
    fila << [&](QDialog& d) {
        auto* c = qobject_cast<TfrmCadPessoaRapido*>(&d);
        ASSERT_NE(c, nullptr);
        ++registros;
        EXPECT_TRUE(exibir(c));
        EXPECT_EQ(c->windowTitle(), QStringLiteral("Cadastro de Cliente"));
        EXPECT_TRUE(cliente->text().isEmpty()) << "the former caller is not shown";
        EXPECT_FALSE(matches->isVisible());
        EXPECT_EQ(qobject_cast<QLineEdit*>(c->campo(QStringLiteral("CODIGO")))->text().toInt() > 0, true);
        EXPECT_EQ(qobject_cast<QComboBox*>(c->campo(QStringLiteral("UF")))->currentText(), QStringLiteral("MG"));
        QWidget* nome = c->campo(QStringLiteral("RAZAO"));
        // The dialog's own focusWidget is asked, not the application's: it names the field that
        // has the focus within the dialog even while that window is not active.
        ASSERT_EQ(c->focusWidget(), nome);
        digitar(nome, QStringLiteral("helena prado"));
        tecla(nome, Qt::Key_Return);
        EXPECT_EQ(c->focusWidget(), c->campo(QStringLiteral("ENDERECO"))) << "Enter moves to the next field";
        digitar(c->focusWidget(), QStringLiteral("rua c"));
        tecla(c->focusWidget(), Qt::Key_Return);
        digitar(c->focusWidget(), QStringLiteral("33"));
        tecla(c->focusWidget(), Qt::Key_Return);
        tecla(c->focusWidget(), Qt::Key_Return); // complement left empty
        EXPECT_EQ(c->focusWidget(), c->campo(QStringLiteral("BAIRRO")));
        digitar(c->focusWidget(), QStringLiteral("funcionarios"));
        // Tab into a masked field puts the caret on its first blank (the window is not active here).
        c->campo(QStringLiteral("CELULAR1"))->setFocus();
        qobject_cast<QLineEdit*>(c->campo(QStringLiteral("CELULAR1")))->setCursorPosition(1);
        digitar(c->campo(QStringLiteral("CELULAR1")), QStringLiteral("31912345678"));
        // Eleven digits, area code included: 31912345678 is shown as (31)9 1234-5678.
        EXPECT_EQ(qobject_cast<QLineEdit*>(c->campo(QStringLiteral("CELULAR1")))->displayText(), QStringLiteral("(31)9 1234-5678"));
        capturar("i31-cadastro-rapido-incompleto");
        // Sent to the name field although the phone was typed last: F5 saves from any field. With
        // the postal code missing the form stays open, says so and puts the focus on that field.
        tecla(nome, Qt::Key_F5);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o CEP!"));
        EXPECT_EQ(c->focusWidget(), c->campo(QStringLiteral("CEP")));
        digitar(c->campo(QStringLiteral("CEP")), QStringLiteral("30140000"));
        capturar("i31-cadastro-rapido");
        tecla(c->campo(QStringLiteral("CEP")), Qt::Key_F5);
        EXPECT_FALSE(c->isVisible());
    };
    focar(tela.get(), fone);
    // The phone field is masked, so arriving by Tab does not select the former number; selecting
    // it makes the new digits replace it.
    fone->selectAll();
    // Typed without the area code, while the registration stores 31912345678. The later search
    // therefore has to find her by the last nine digits.
    digitar(fone, QStringLiteral("912345678"));
    tecla(fone, Qt::Key_Return);
    esperar();
    EXPECT_EQ(registros, 1);
    const int helena = contar("SELECT CODIGO FROM PESSOA WHERE RAZAO = 'HELENA PRADO'");
    ASSERT_GT(helena, 0) << dialogos.mensagens().join(u'|').toStdString();
    // Everything typed is stored in capitals. FANTASIA repeats the name and MUNICIPIO is the
    // company's city, though neither was entered.
    EXPECT_EQ(texto("SELECT ENDERECO || '|' || BAIRRO || '|' || CEP || '|' || CELULAR1 || '|' || FANTASIA || '|' || MUNICIPIO "
                    "FROM PESSOA WHERE CODIGO = ?",
                    {helena}),
              QStringLiteral("RUA C|FUNCIONARIOS|30140000|31912345678|HELENA PRADO|BELO HORIZONTE"));
    // The next leave of the phone field finds her and starts her order.
    focar(tela.get(), fone);
    tecla(fone, Qt::Key_Return);
    esperar();
    EXPECT_EQ(tela->logica().venda().cliente, helena);
    // The first caller's order is left as it was; the new customer gets another one.
    EXPECT_NE(tela->logica().venda().codigo, pedido);
    EXPECT_EQ(cliente->text(), QStringLiteral("HELENA PRADO | 31912345678"));
    EXPECT_EQ(endereco->text(), QStringLiteral("RUA C,33 | FUNCIONARIOS")) << "no complement, no trailing bar";
    EXPECT_EQ(qobject_cast<QLabel*>(tela->componente(QStringLiteral("lblCliente")))->text(), QStringLiteral("HELENA PRADO"));
    EXPECT_TRUE(memo->toPlainText().isEmpty()) << "the new order's notes";
    capturar("i31-delivery-novo-cliente");
}

// A pre-sale station: caption and status bar, F3 picks the salesperson from the keyboard, F7
// saves the order for a cash register.
TEST_F(JanelasPedidos, PreVendaPeloTeclado)
{
    // The terminal's name is set before the screen is built, since the caption, the F7 button and
    // the status bar checked below depend on it. No cash session is opened in this test: the
    // station only takes orders, and its import and cash buttons are off.
    dados.nometerminal = QStringLiteral("PV01");
    auto tela = abrirTela();
    auto* legenda = qobject_cast<QLabel*>(tela->componente(QStringLiteral("LabelCaption")));
    auto* status = qobject_cast<QStatusBar*>(tela->componente(QStringLiteral("StatusBar1")));
    EXPECT_EQ(legenda->text(), QStringLiteral("PV - Pedido de Venda"));
    EXPECT_EQ(qobject_cast<QPushButton*>(tela->componente(QStringLiteral("btnFinaliza")))->text(), QStringLiteral("F7 | Gravar Pedido"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->currentMessage().startsWith(QStringLiteral("PRÉ-VENDA"))) << status->currentMessage().toStdString();
    EXPECT_FALSE(tela->componente(QStringLiteral("btnImportar"))->isEnabled());
    EXPECT_FALSE(tela->componente(QStringLiteral("btnCaixa"))->isEnabled());
    QLineEdit* produto = tela->campoProduto();
    focar(tela.get(), produto);
    // Three of product 20, which make up the 180,00 quoted by the F7 question at the end.
    digitar(produto, QStringLiteral("3*20"));
    tecla(produto, Qt::Key_Return);
    // Read now, because after F7 the screen is already on another order.
    const int pedido = tela->logica().venda().codigo;
    ASSERT_EQ(tela->logica().itens().size(), 1) << dialogos.mensagens().join(u'|').toStdString();

    fila << [&](QDialog& d) {
        auto* v = qobject_cast<TFrmConsVendedor*>(&d);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(exibir(v));
        EXPECT_EQ(v->windowTitle(), QStringLiteral("Lista de Vendedores"));
        EXPECT_EQ(v->lista()->currentItem()->text(), QStringLiteral("BALCAO")) << "the order's salesperson";
        // Two letters in lower case narrow the list to one salesperson, whom Enter then takes.
        digitar(v->pesquisa(), QStringLiteral("jo"));
        EXPECT_EQ(v->lista()->count(), 1);
        capturar("i31-vendedores");
        tecla(v->pesquisa(), Qt::Key_Return);
        EXPECT_FALSE(v->isVisible());
    };
    tecla(produto, Qt::Key_F3);
    EXPECT_TRUE(status->currentMessage().contains(QStringLiteral("Vendedor:JOAO VENDEDOR"))) << status->currentMessage().toStdString();
    // The choice is in the order's row at once, without waiting for F7.
    EXPECT_EQ(contar("SELECT FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), 4);
    capturar("i31-pre-venda");

    // "Clientes" away from the delivery page: the people register on a new person, for a user
    // allowed to add people.
    auto* clientes = qobject_cast<QPushButton*>(tela->componente(QStringLiteral("btnClientes")));
    // No handler is queued for this click, so a dialog opening despite the missing permission
    // would fail the test in executarModal.
    clientes->click();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Usuário sem permissão para incluir pessoas!"));
    // UPDATE OR INSERT with MATCHING works whether or not the row exists already. The permission
    // is granted with the screen open, and the second click has to notice it.
    sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, 'MnPessoas', 'MnPessoas', 1) MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
        "VALUES (900, 7, 'S', 'S', 'S', 'N') MATCHING (FKTELA, FKUSUARIO)");
    fila << [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Cadastro de Pessoas"));
        EXPECT_TRUE(exibir(&d));
        capturar("i31-clientes");
        // Closes the register without saving, so the sale has to keep customer 1.
        d.done(QDialog::Rejected);
    };
    clientes->click();
    // An empty queue proves that the second click did open the register.
    EXPECT_TRUE(fila.isEmpty());
    EXPECT_EQ(dados.aMenu, QString()) << "the sale screen's menu item is kept";
    EXPECT_EQ(tela->logica().venda().cliente, 1) << "the sale's customer is not changed";

    // The single yes answers the question F7 asks before saving.
    dialogos.confirmacoes = {true};
    tecla(produto, Qt::Key_F7);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Gravar o Pedido de Venda nº %1 no valor de R$ 180,00?").arg(pedido));
    // G is the status the import test below gives the order it takes over.
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), QStringLiteral("G"));
    EXPECT_NE(tela->logica().venda().codigo, pedido);
    EXPECT_EQ(qobject_cast<QTableWidget*>(tela->componente(QStringLiteral("DBGridP")))->rowCount(), 0);
}

// The cash register takes the saved order over from the keyboard: F5, F2, the list, Enter.
TEST_F(JanelasPedidos, ImportarPeloTeclado)
{
    // A saved order as a pre-sale station leaves it, status G, with one line of 2 x 60 = 120. It
    // is dated today, so it falls within the period the import form opens with.
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, TOTAL, SUBTOTAL, DATA_EMISSAO, FK_USUARIO, TIPO, TELA) "
        "VALUES (300, 'G', 1, 120, 120, CURRENT_DATE, 8, 'P', 'PDV')");
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) VALUES (3000, 300, 1, 20, 2, 60, 120, 120)");
    sql("INSERT INTO ORCAMENTO (CODIGO, SITUACAO, FKEMPRESA, DATA, TOTAL) VALUES (40, 'F', 1, CURRENT_DATE, 55)");
    ASSERT_TRUE(abrirCaixa());
    auto tela = abrirTela();
    QLineEdit* produto = tela->campoProduto();
    focar(tela.get(), produto);

    // F3 in the menu: the quotes page; Esc leaves without importing.
    fila << [&](QDialog& d) {
        auto* menu = qobject_cast<TfrmImportarPDV*>(&d);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(exibir(menu));
        capturar("i31-importar-menu");
        // The form opens while this key press is being handled, so the second handler runs inside
        // this one. Both must be in the queue before F5 is pressed.
        tecla(menu, Qt::Key_F3);
    };
    fila << [&](QDialog& f) {
        auto* imp = qobject_cast<TfrmImportar*>(&f);
        ASSERT_NE(imp, nullptr);
        EXPECT_TRUE(exibir(imp));
        EXPECT_EQ(imp->grade()->rowCount(), 1);
        EXPECT_EQ(imp->grade()->item(0, 2)->text(), QStringLiteral("55,00"));
        capturar("i31-importar-orcamento");
        tecla(imp->grade(), Qt::Key_Escape);
        EXPECT_FALSE(imp->isVisible());
    };
    tecla(produto, Qt::Key_F5);
    // Looking at the quotes and leaving must not change the quote's status.
    EXPECT_EQ(texto("SELECT SITUACAO FROM ORCAMENTO WHERE CODIGO = 40"), QStringLiteral("F"));

    fila << [&](QDialog& d) {
        auto* menu = qobject_cast<TfrmImportarPDV*>(&d);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(exibir(menu));
        tecla(menu, Qt::Key_F2);
        EXPECT_FALSE(menu->isVisible()) << "the menu closes after the form";
    };
    fila << [&](QDialog& f) {
        auto* imp = qobject_cast<TfrmImportar*>(&f);
        ASSERT_NE(imp, nullptr);
        EXPECT_TRUE(exibir(imp));
        EXPECT_EQ(imp->windowTitle(), QStringLiteral("Importar"));
        EXPECT_EQ(imp->maskInicio()->date(), QDate::currentDate());
        ASSERT_EQ(imp->grade()->rowCount(), 1);
        EXPECT_EQ(imp->grade()->item(0, 0)->text(), QStringLiteral("300"));
        EXPECT_EQ(imp->grade()->item(0, 2)->text(), QStringLiteral("120,00"));
        capturar("i31-importar-pedido");
        tecla(imp->grade(), Qt::Key_Return);
        EXPECT_FALSE(imp->isVisible());
    };
    tecla(produto, Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Importação realizada com sucesso!"));
    // The register goes on with order 300 itself rather than with a copy under a new code.
    EXPECT_EQ(tela->logica().venda().codigo, 300);
    EXPECT_EQ(qobject_cast<QTableWidget*>(tela->componente(QStringLiteral("DBGridP")))->rowCount(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(tela->componente(QStringLiteral("lblValorTotal")))->text(), QStringLiteral("120,00"));
    capturar("i31-pedido-importado");
}

// The couriers register from the menu, driven by keys.
TEST_F(JanelasPedidos, EntregadoresPeloTeclado)
{
    TfrmEntregador e(dados, dialogos);
    ASSERT_TRUE(exibir(&e));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Entregador"));
    // Each round goes from the list, page 0, to the detail page, 1, and back once F5 has saved.
    // The second round also shows that the detail page can be used again after a save.
    for (const char* nome : {"carlos moto", "ana entregas"}) {
        tecla(e.pesquisa(), Qt::Key_F2);
        ASSERT_EQ(e.paginas()->currentIndex(), 1);
        // Compared with isActiveWindow so that it holds in both cases: the name field has the
        // application's focus exactly when the window is active.
        EXPECT_EQ(QApplication::focusWidget() == e.nome(), e.isActiveWindow());
        digitar(e.nome(), QString::fromLatin1(nome));
        capturar("i31-entregador-detalhe");
        tecla(e.nome(), Qt::Key_F5);
        ASSERT_EQ(e.paginas()->currentIndex(), 0) << dialogos.mensagens().join(u'|').toStdString();
    }
    EXPECT_EQ(e.grade()->model()->rowCount(), 2);
    // The second name registered is in the second row although it comes first in the alphabet: the
    // list follows the order of registration.
    EXPECT_EQ(e.grade()->model()->index(1, 1).data().toString(), QStringLiteral("ANA ENTREGAS"));
    // A blank name stays on the detail page.
    tecla(e.pesquisa(), Qt::Key_F2);
    // Nothing was typed since F2, so this also proves that the former name is not left in the
    // field.
    tecla(e.nome(), Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Nome!"));
    EXPECT_EQ(e.paginas()->currentIndex(), 1);
    tecla(e.nome(), Qt::Key_Escape);
    EXPECT_EQ(e.paginas()->currentIndex(), 0);
    EXPECT_TRUE(e.isVisible()) << "Esc on the detail page only goes back to the list";
    auto* sair = e.findChild<QPushButton*>(QStringLiteral("btnSair"));
    ASSERT_NE(sair, nullptr);
    EXPECT_EQ(sair->text(), QStringLiteral("Esc | Sair"));
    // Qualified to reach the helper of the test support, which takes the window to be captured;
    // the function of the same name above takes only a file name.
    teste::capturar(&e, QStringLiteral("i31-entregadores"));
    // On the list Esc leaves the register, as every screen does.
    dialogos.registros.clear();
    tecla(e.pesquisa(), Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), int(QDialog::Rejected));
    // The messages were cleared before Esc, so an empty list means that leaving the register asked
    // and reported nothing.
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
}
