// The restaurant tab of the real sale screen driven from the keyboard (offscreen): a table opened
// with Ctrl+N, its order typed, another table chosen with the arrows and opened with Enter, the
// transfer (Ctrl+B), the order tickets (Ctrl+S), a price change that sends the item's ticket,
// the order closed with F7; the variant and serial dialogs; the tables register.
#include "base/home.h"
#include "pos/sale/dialogos_item_widget.h"
#include "pos/printing/impressao.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_tela.h"
#include "pos/sale/pdv_widget.h"
#include "pos/restaurant/restaurante.h"
#include "pos/restaurant/restaurante_tela.h"
#include "pos/restaurant/restaurante_widget.h"
#include "pos/tests/ambiente_pedidos.h"
#include "pos/sale/variantes.h"
#include "pos/sale/variantes_widget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::digitar;
using quorel::teste::exibir;
using quorel::teste::tecla;

namespace {

// With QUOREL_CAPTURA naming a folder (a run under a real X display), the screen is saved there.
void capturar(const char* nome)
{
    // An unset or empty variable ends the function here, so an ordinary run starts no process and
    // pumps no extra events.
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // xwd photographs the display, not the widgets, so pending layouts and paints are given
    // several passes to reach it first.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The pipe needs a shell. execute() blocks until the shell ends, so the screen cannot move on
    // while it is being photographed.
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %1/%2.png").arg(pasta, QString::fromLatin1(nome))});
}

// sendEvent delivers the key synchronously: when this returns, the shortcut's handler has run,
// including any dialog it opened through executarModal. Answers and dialog handlers must therefore
// be queued before the call. sendEvent does not take ownership, so the event can live on the
// stack.
void ctrl(QWidget* w, int key)
{
    QKeyEvent p(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &p);
}

// Activation and focus changes partly arrive as queued events; a few passes deliver them before a
// test looks at the focused widget.
void esperar()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A file that cannot be opened reads as empty, so a ticket that was never written fails a
// "contains" check. A check that some text is absent would pass on it, and so means something only
// beside a positive check on the same file.
QByteArray lerTudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds three things to the base fixture: a terminal whose printers are files, twelve tables, and a
// queue of functions that act as the user inside the dialogs.
class JanelaRestaurante : public teste::AmbientePedidos {
protected:
    // Printer output folder; the process id in its name keeps test processes running at the same
    // time apart.
    QString pasta;
    // One function for each dialog expected, in the order they will open. A test that finds the
    // queue empty after a key knows that the dialog did open.
    QList<std::function<void(QDialog&)>> fila;

    void SetUp() override
    {
        // sql(), dados and dialogos come from the base fixture, so its set-up has to precede
        // everything below.
        AmbientePedidos::SetUp();
        pasta = QDir::tempPath() + QStringLiteral("/quorel-janela-rest-%1").arg(QCoreApplication::applicationPid());
        // A folder left by an earlier process with the same id would let old tickets satisfy the
        // checks.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        // Each printer path gets a file of its own, so a test can tell from the file which printer
        // received a ticket.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2', MODELO = 'EPSON', PORTA = ?, CAMINHO_BAR = ?, CAMINHO_COZINHA = ? "
            "WHERE NOME = 'CAIXA01'",
            {QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/caixa.bin")),
             QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/bar.bin")),
             QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/cozinha.bin"))});
        // Product 22 is the one item of the order that the test expects in bar.bin; the other two
        // are expected in cozinha.bin.
        sql("UPDATE PRODUTO SET TIPO_ALIMENTO = 'B' WHERE CODIGO = 22");
        // The tests rely on exactly twelve tables: the list's row count, the twelve letters of
        // situacoes() and the numbering after F2 in the register.
        MesasLogica cadastro(dados, dialogos);
        cadastro.Gerar(12);
    }
    void TearDown() override
    {
        QDir(pasta).removeRecursively();
        AmbientePedidos::TearDown();
    }
    // The caller owns the screen, which keeps references to the fixture's objects and a raw
    // pointer to estoque. Held as a local of the test body, it is destroyed before TearDown runs.
    std::unique_ptr<TFrmPDV> abrirTela()
    {
        auto tela = std::make_unique<TFrmPDV>(dados, dialogos, estoque.get());
        // Takes the place of a blocking exec(): the next queued function drives the dialog and the
        // dialog's own result goes back to the screen. A dialog nobody queued for fails the test
        // but does not hang it; untouched, its result is 0, the same as a rejection.
        tela->executarModal = [this](QDialog& d) {
            EXPECT_FALSE(fila.isEmpty()) << d.windowTitle().toStdString();
            if (!fila.isEmpty())
                fila.takeFirst()(d);
            return d.result();
        };
        EXPECT_TRUE(exibir(tela.get()));
        // Stopped so that no tick can run between the keys that follow while events are being
        // pumped.
        tela->timerCaixaFechado()->stop();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks depend on this activation.
        tela->activateWindow();
        QApplication::setActiveWindow(tela.get());
        esperar();
        return tela;
    }
    // One letter for each table, in code order, so position n is the nth table: "LOOLLLLLLLLL"
    // means tables 2 and 3 are 'O' and the other ten 'L'. The inner query does the ordering
    // because LIST only joins the rows as they come.
    QString situacoes() { return texto("SELECT LIST(SITUACAO, '') FROM (SELECT SITUACAO FROM MESAS ORDER BY CODIGO)"); }
};

} // namespace

// A single continuous scenario in which each step builds on the tables and orders left by the one
// before, so steps cannot be reordered or removed on their own.
TEST_F(JanelaRestaurante, MesasPeloTeclado)
{
    // Set before the screen is built; the restaurant tab is expected to be visible as soon as it
    // is shown.
    dados.FTIpoPDV = QStringLiteral("RESTAURANTE");
    ASSERT_TRUE(abrirCaixa());
    auto tela = abrirTela();
    auto* mesas = qobject_cast<QListWidget*>(tela->componente(QStringLiteral("dbcMesas")));
    QWidget* entrada = tela->componente(QStringLiteral("PanelRestaurante"));
    auto* produto = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtProdutoR")));
    auto* obs = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtOBSR")));
    auto* itens = qobject_cast<QTableWidget*>(tela->componente(QStringLiteral("DBGridR")));
    auto* rotulo = qobject_cast<QLabel*>(tela->componente(QStringLiteral("lblMesa")));
    // qobject_cast gives null for a missing component as well as for one of another type; stopping
    // here keeps the lines below from dereferencing it.
    ASSERT_TRUE(mesas && entrada && produto && obs && itens && rotulo);
    EXPECT_TRUE(tela->componente(QStringLiteral("tabRestaurante"))->isVisible());
    EXPECT_EQ(mesas->count(), 12);
    EXPECT_EQ(mesas->currentRow(), 0);
    EXPECT_FALSE(entrada->isEnabled()) << "table 1 is free: nothing to type yet";
    EXPECT_EQ(rotulo->text(), QStringLiteral("MESA 001  |  LIVRE (Enter ou Ctrl+N abre)"));
    for (const char* b : {"btnBarraAbrirMesa", "btnBarraImprimeItem", "btnBarraImprimePedido", "btnBarraTransferirMesa",
                          "btnBarraAtualizaMesa"})
        EXPECT_TRUE(tela->componente(QString::fromLatin1(b))->isVisible()) << b;
    capturar("i30-restaurante-mesas");
    EXPECT_LE(tela->minimumSizeHint().width(), 1024) << "the screen fits 1024 pixels";

    // Ctrl+N and the table's number: the table opens and the product field takes the keys.
    dialogos.respostas = {QStringLiteral("3")};
    ctrl(produto, Qt::Key_N);
    EXPECT_TRUE(entrada->isEnabled());
    // Rows count from zero, so the answer "3" lands on row 2.
    EXPECT_EQ(mesas->currentRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), produto);
    // Kept to show, after the transfer, that the screen is back on this very order and not on a
    // new one.
    const int pedido3 = tela->logica().venda().codigo;
    ASSERT_GT(pedido3, 0);
    EXPECT_TRUE(rotulo->text().startsWith(QStringLiteral("MESA 003  |  Pedido ")));
    // The cook's note, then the product (quick checkout writes the item at Enter).
    obs->setFocus();
    digitar(obs, QStringLiteral("sem sal"));
    produto->setFocus();
    // The part before the asterisk adds no row of its own: this entry and the next product make
    // two rows together.
    digitar(produto, QStringLiteral("2*7891000020"));
    tecla(produto, Qt::Key_Return);
    digitar(produto, QStringLiteral("7891000022"));
    tecla(produto, Qt::Key_Return);
    ASSERT_EQ(itens->rowCount(), 2) << dialogos.mensagens().join(u'|').toStdString();
    // The note was typed in lower case and is stored in capitals, on the item entered right after
    // it.
    EXPECT_EQ(texto("SELECT OBSERVACAO FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = 1", {pedido3}), QStringLiteral("SEM SAL"));
    capturar("i30-restaurante-pedido");

    // To the tables: Left chooses table 2 (free, no order), Enter opens it.
    mesas->setFocus();
    tecla(mesas, Qt::Key_Left);
    // mesaAtual holds the table's number, not its row: the same table is row 1 in the list.
    EXPECT_EQ(tela->logica().mesaAtual, 2);
    EXPECT_FALSE(tela->logica().venda().existe());
    EXPECT_FALSE(entrada->isEnabled());
    tecla(mesas, Qt::Key_Return);
    EXPECT_TRUE(entrada->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), produto);
    digitar(produto, QStringLiteral("7891000021"));
    tecla(produto, Qt::Key_Return);
    // The grid shows the order of the table in front only: one item here, while the two of table 3
    // stay with their own order.
    EXPECT_EQ(itens->rowCount(), 1);
    EXPECT_EQ(situacoes(), QStringLiteral("LOOLLLLLLLLL"));

    // Ctrl+B: table 2 (the one in front) onto table 3.
    fila << [&](QDialog& d) {
        auto* t = qobject_cast<TfrmTransfComanda*>(&d);
        // ASSERT leaves only this function, not the test, and compiles here because the function
        // returns void.
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(exibir(t));
        // The dialog is shown rather than executed, so it has to be made the active window by hand
        // before its focus can be checked.
        t->activateWindow();
        QApplication::setActiveWindow(t);
        esperar();
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Transferir Mesa / Comanda"));
        EXPECT_EQ(t->edtOrigem()->text(), QStringLiteral("2"));
        t->edtOrigem()->setFocus();
        tecla(t->edtOrigem(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t->edtDestino());
        digitar(t->edtDestino(), QStringLiteral("x3"));
        EXPECT_EQ(t->edtDestino()->text(), QStringLiteral("3")) << "digits only";
        capturar("i30-transferir-mesa");
        // F5 carries out the transfer and closes the dialog, all before the ctrl() call below
        // returns.
        tecla(t->edtDestino(), Qt::Key_F5);
        EXPECT_FALSE(t->isVisible());
    };
    ctrl(produto, Qt::Key_B);
    EXPECT_TRUE(fila.isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Transferência de MESA/COMANDA realizada com sucesso!"));
    // Table 2 is free again and table 3 stays occupied: its two items and the one moved give the
    // three rows checked below.
    EXPECT_EQ(situacoes(), QStringLiteral("LLOLLLLLLLLL"));
    EXPECT_EQ(tela->logica().venda().codigo, pedido3);
    EXPECT_EQ(itens->rowCount(), 3);
    EXPECT_EQ(mesas->currentRow(), 2);

    // Ctrl+S, "Sim": the drink to the bar, the dishes to the kitchen.
    dialogos.confirmacoes = {true};
    ctrl(produto, Qt::Key_S);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Imprimir Pedido?"));
    // lerTudo reads from disk, so the printer is deactivated first; anything it still held would
    // be missing from the files.
    TDMImpressao::global(dados).VORaPosPrinter1.Desativar();
    EXPECT_TRUE(lerTudo(pasta + QStringLiteral("/bar.bin")).contains("AZEITE"));
    EXPECT_FALSE(lerTudo(pasta + QStringLiteral("/bar.bin")).contains("ARROZ"));
    EXPECT_TRUE(lerTudo(pasta + QStringLiteral("/cozinha.bin")).contains("ARROZ"));
    EXPECT_TRUE(lerTudo(pasta + QStringLiteral("/cozinha.bin")).contains("FEIJAO"));

    // Ctrl+D on the first item: a new price, and its ticket goes out without a question.
    tela->logica().supervisor = [&] {
        // Grants the supervisor's approval without a dialog, both through the shared flag and
        // through the return value.
        dados.vAutorizar = true;
        return true;
    };
    // Row 0 is the rice, the item whose name is looked for in caixa.bin below.
    itens->selectRow(0);
    fila << [&](QDialog& d) {
        auto* p = qobject_cast<Tfrmdesconhecido*>(&d);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(exibir(p));
        p->edtPreco->setText(QStringLiteral("55,00"));
        tecla(p->edtPreco, Qt::Key_F10);
    };
    // registros also receives the questions, as the check after Ctrl+S shows, so an unchanged size
    // proves that nothing was asked.
    const qsizetype perguntas = dialogos.registros.size();
    ctrl(produto, Qt::Key_D);
    EXPECT_EQ(dialogos.registros.size(), perguntas);
    TDMImpressao::global(dados).VORaPosPrinter1.Desativar();
    EXPECT_TRUE(lerTudo(pasta + QStringLiteral("/caixa.bin")).contains("ARROZ 5KG"));

    // F7 closes the order (the payment screen concludes it): the table is free again.
    tela->logica().pagamento = [this](int venda) {
        // Only the sale is marked as closed here. MESAS is left alone, so the table found free
        // below was released by the code under test.
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = ?", {venda});
        return true;
    };
    tecla(produto, Qt::Key_F7);
    EXPECT_FALSE(tela->logica().venda().existe());
    EXPECT_EQ(situacoes(), QStringLiteral("LLLLLLLLLLLL"));
    EXPECT_FALSE(entrada->isEnabled());
    EXPECT_EQ(itens->rowCount(), 0);

    // Refusals are told and change nothing.
    dialogos.respostas = {QStringLiteral("abc")};
    ctrl(mesas, Qt::Key_N);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Mesa não existe!"));
    EXPECT_EQ(situacoes(), QStringLiteral("LLLLLLLLLLLL"));
    capturar("i30-restaurante-fechada");
}

// The variant list and the serial dialog as the cashier sees them: the arrows preview the price
// in the PDV fields, Esc gives no variant; the serial typed counts however the dialog closes.
TEST_F(JanelaRestaurante, DialogosDeGradeESerial)
{
    // With quick checkout off, Enter does not write the item at once, which leaves the chosen
    // variant, price and serial in the entry to be inspected.
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET GRADE = 'S' WHERE CODIGO = 21");
    sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, PRECO, QTD) VALUES (1, 21, 'PACOTE 1KG', 22.50, 10)");
    sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, PRECO, QTD) VALUES (2, 21, 'PACOTE 2KG', 1234.50, 10)");
    sql("UPDATE PRODUTO SET SERIAL = 'S' WHERE CODIGO = 22");
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (5, 22, 'AZ-77')");
    ASSERT_TRUE(abrirCaixa());
    auto tela = abrirTela();
    QLineEdit* produto = tela->campoProduto();
    auto* preco = qobject_cast<QLineEdit*>(tela->componente(QStringLiteral("edtPrecoP")));
    QStringList previas;
    fila << [&](QDialog& d) {
        auto* g = qobject_cast<TFrmGrade*>(&d);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(exibir(g));
        EXPECT_EQ(g->windowTitle(), QStringLiteral("Grade de Produto"));
        EXPECT_EQ(g->grade()->rowCount(), 2);
        // Read before any arrow is pressed: opening the list already previews its first row,
        // 22,50. Down then gives 1234,50, written without a thousands separator.
        previas << preco->text();
        tecla(g->grade(), Qt::Key_Down);
        previas << preco->text();
        capturar("i30-grade");
        tecla(g->grade(), Qt::Key_Return);
        EXPECT_FALSE(g->isVisible());
    };
    produto->setFocus();
    digitar(produto, QStringLiteral("7891000021"));
    tecla(produto, Qt::Key_Return);
    EXPECT_EQ(previas, (QStringList {QStringLiteral("22,50"), QStringLiteral("1234,50")}));
    // This is the code of the PRODUTO_GRADE row picked with Enter, not its position in the list.
    EXPECT_EQ(tela->entradaItens().logica().fkGrade, 2);
    EXPECT_EQ(preco->text(), QStringLiteral("1234,50"));
    // Esc: no variant, the product's own price back.
    fila << [&](QDialog& d) {
        auto* g = qobject_cast<TFrmGrade*>(&d);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(exibir(g));
        tecla(g->grade(), Qt::Key_Escape);
    };
    produto->setFocus();
    // The code is not typed again: the field still holds it, and Enter alone brings the variant
    // list back.
    tecla(produto, Qt::Key_Return);
    EXPECT_EQ(tela->entradaItens().logica().fkGrade, 0);
    EXPECT_EQ(preco->text(), QStringLiteral("20,00"));

    // The serial typed and Esc: that serial is the item's.
    fila << [&](QDialog& d) {
        auto* s = qobject_cast<TfrmSerial*>(&d);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(exibir(s));
        s->activateWindow();
        QApplication::setActiveWindow(s);
        esperar();
        EXPECT_EQ(s->windowTitle(), QStringLiteral("Serial"));
        EXPECT_EQ(QApplication::focusWidget(), s->edtSerial);
        digitar(s->edtSerial, QStringLiteral("AZ-77"));
        capturar("i30-serial");
        tecla(s->edtSerial, Qt::Key_Escape);
        EXPECT_FALSE(s->isVisible());
    };
    // Selecting the code left in the field makes the new one replace it instead of being added to
    // it.
    produto->selectAll();
    digitar(produto, QStringLiteral("7891000022"));
    tecla(produto, Qt::Key_Return);
    // The entry keeps the code of the PRODUTO_SERIAL row, 5, and not the text "AZ-77".
    EXPECT_EQ(tela->entradaItens().logica().idSerial, 5);
    // An unregistered serial: the message, and no item.
    fila << [&](QDialog& d) {
        auto* s = qobject_cast<TfrmSerial*>(&d);
        ASSERT_NE(s, nullptr);
        digitar(s->edtSerial, QStringLiteral("XX"));
        tecla(s->btnConfirmar, Qt::Key_Return);
        // Ends the dialog whether or not the key on the button already did; the serial is judged
        // after it closes.
        s->accept();
    };
    produto->setFocus();
    tecla(produto, Qt::Key_Return);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Serial não foi encontrado!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE"), 0);
}

TEST_F(JanelaRestaurante, CadastroDeMesas)
{
    TfrmMesas f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    f.resize(560, 460);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Mesas"));
    EXPECT_EQ(f.grade()->model()->rowCount(), 12);
    EXPECT_EQ(f.grade()->model()->data(f.grade()->model()->index(2, 1)).toString(), QStringLiteral("MESA 003"));
    // F2: confirmed, three more after the highest.
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("3")};
    // The confirmation and the number queued above are used up by this key: 12 tables and 3 more
    // make 15.
    tecla(f.pesquisa(), Qt::Key_F2);
    EXPECT_EQ(f.grade()->model()->rowCount(), 15);
    // The search box takes digits only while the number column is the search column.
    f.pesquisa()->setFocus();
    digitar(f.pesquisa(), QStringLiteral("a14"));
    EXPECT_EQ(f.pesquisa()->text(), QStringLiteral("14"));
    capturar("i30-cadastro-mesas");
    // F3: the detail shows the row, read-only; F5 back to the list.
    tecla(f.pesquisa(), Qt::Key_F3);
    EXPECT_EQ(f.paginas()->currentIndex(), 1);
    // The search for "14" had already moved the list to that table, and the number is shown padded
    // to three digits.
    EXPECT_EQ(f.edtCodigo()->text(), QStringLiteral("014"));
    EXPECT_EQ(f.edtNome()->text(), QStringLiteral("MESA 014"));
    EXPECT_TRUE(f.edtNome()->isReadOnly());
    capturar("i30-cadastro-mesas-detalhe");
    tecla(f.edtNome(), Qt::Key_F5);
    EXPECT_EQ(f.paginas()->currentIndex(), 0);
    tecla(f.pesquisa(), Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}
