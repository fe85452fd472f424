// The real sale screen and opening dialog, driven by keys as a cashier would (offscreen).
#include "app/shell/menu.h"
#include "pos/payment/pagamento_widget.h"
#include "pos/sale/pdv_widget.h"
#include "pos/registro.h"
#include "pos/cash/suprimento_widget.h"
#include "pos/tests/ambiente_pdv.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::AmbientePDV;
using quorel::teste::digitar;
using quorel::teste::exibir;
using quorel::teste::tecla;

namespace {

// With QUOREL_CAPTURA naming a folder (a run under a real X display), the whole screen is saved
// there as PNG at the moments worth looking at, through Qt itself (no X tools needed).
void capturar(const char* nome)
{
    // An unset variable reads as an empty string, so an ordinary run returns here and never
    // touches the screen.
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // A grab copies what is on the display at that instant, so pending show, layout and paint
    // events are run first. One pass can queue further work, hence several, with a fixed count so
    // that it ends.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Window id 0 means the whole screen, so a dialog and the sale screen behind it land in the
    // same picture. The result of save() is not looked at: a picture that could not be written
    // does not fail a test, and the folder has to exist beforehand.
    QGuiApplication::primaryScreen()->grabWindow(0).save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

// Adds nothing to the base fixture but gives these tests their suite name. GoogleTest builds a new
// object for every test, so changes to members such as dados and dialogos do not carry over to the
// next one.
class Janela : public AmbientePDV { };

} // namespace

TEST_F(Janela, AberturaSemCaixaDizOQueCriarEOnde)
{
    // Has to run before the dialog is built and shown, so that its combo box finds no active
    // account of this type.
    sql("UPDATE CONTAS SET ATIVO = 'N' WHERE TIPO = 'S'");
    dados.tela = QStringLiteral("PDV");
    TfrmAbreCaixa ab(dados, dialogos, nullptr);
    ASSERT_TRUE(exibir(&ab));
    EXPECT_EQ(ab.cbCaixa()->count(), 0);
    auto* aviso = ab.findChild<QLabel*>(QStringLiteral("lblSemCaixa"));
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("Administrativo > Contas")));
    capturar("i56-abertura-sem-caixa");
    // With nothing to open, F10 ends in the message and the dialog stays up.
    tecla(ab.edtValor(), Qt::Key_F10);
    EXPECT_EQ(dialogos.mensagens().last(), pos::AbreCaixaLogica::semCaixa());
    EXPECT_TRUE(ab.isVisible());
}

TEST_F(Janela, CaixaAbreVendeCancelaESaiPeloTeclado)
{
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (2, 'OUTRO', 'S', 'S', 1)");
    TFrmPDV tela(dados, dialogos, estoque.get());
    int aberturas = 0, sangrias = 0, pagamentos = 0;
    // The screen hands each dialog to this hook and waits for the return value, so the keys for a
    // dialog must be sent from in here. The branches sort dialogs by type: whatever is neither a
    // cash movement nor a payment has to be the opening dialog. The counters let the test body
    // check that a key led to exactly one dialog.
    tela.executarModal = [&](QDialog& d) {
        if (qobject_cast<TFrmSuprimento_Sangria*>(&d)) {
            ++sangrias;
            return 0;
        }
        // This dialog is really shown and driven, unlike the cash movement one above, which is
        // only counted and answered with 0, the value of QDialog::Rejected.
        if (auto* fv = qobject_cast<TfrmFechaVenda*>(&d)) {
            // The payment screen of the sale; Esc and "Sim" leave it with the sale still open.
            ++pagamentos;
            EXPECT_TRUE(exibir(fv));
            EXPECT_EQ(fv->windowTitle(), QStringLiteral("Forma de Pagamento"));
            capturar("i32-pdv-pagamento");
            // The answer has to be in place before the key is sent, because the question is asked
            // while the key is being handled.
            dialogos.confirmacoes = {true};
            tecla(fv, Qt::Key_Escape);
            EXPECT_FALSE(fv->isVisible());
            return 0;
        }
        auto* ab = qobject_cast<TfrmAbreCaixa*>(&d);
        // EXPECT with an explicit return, because the ASSERT macros return nothing and cannot be
        // used in a lambda that returns an int.
        EXPECT_NE(ab, nullptr) << "started from the back office: no opening picture";
        if (!ab)
            return 0;
        ++aberturas;
        EXPECT_TRUE(exibir(ab));
        EXPECT_EQ(ab->windowTitle(), QStringLiteral("Abertura de Caixa"));
        EXPECT_EQ(ab->cbCaixa()->currentText(), QStringLiteral("CAIXA 01")) << "the only free account is chosen";
        EXPECT_EQ(ab->edtValor()->text(), QStringLiteral("0,00"));
        capturar("i19-abertura-caixa");
        // Esc asks; "Não" keeps the dialog.
        dialogos.confirmacoes = {false};
        tecla(ab->edtValor(), Qt::Key_Escape);
        EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Sair da Tela?"));
        EXPECT_TRUE(ab->isVisible());
        // Only digits and the comma reach the amount.
        ab->edtValor()->selectAll();
        // The typed text loses "a", "." and "x": 1, 5, 0, comma, 5, 0 are left, which reads
        // 150,50. The selection made just before lets the first digit replace the initial 0,00
        // instead of adding to it.
        digitar(ab->edtValor(), QStringLiteral("1a5.0,5x0"));
        EXPECT_EQ(ab->edtValor()->text(), QStringLiteral("150,50"));
        capturar("i19-abertura-caixa-valor");
        tecla(ab->edtValor(), Qt::Key_F10);
        EXPECT_FALSE(ab->isVisible());
        // The caller gets the result the dialog set when F10 closed it, so the screen reacts as it
        // would after a real run.
        return d.result();
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop(); // its question is checked in the logic tests
    EXPECT_TRUE(tela.windowFlags() & Qt::FramelessWindowHint);
    // The closed state, checked before any key so that the same widgets can be seen to change
    // after F2.
    EXPECT_EQ(tela.campoProduto()->placeholderText(), QStringLiteral("CAIXA FECHADO"));
    EXPECT_FALSE(tela.componente(QStringLiteral("btnFinaliza"))->isVisible());
    EXPECT_FALSE(tela.componente(QStringLiteral("PanelPDV"))->isEnabled());
    EXPECT_FALSE(qobject_cast<QTabWidget*>(tela.componente(QStringLiteral("PageControl2")))->tabBar()->isVisible());

    // F2: the opening dialog; the session opens and the screen comes alive.
    tecla(tela.campoProduto(), Qt::Key_F2);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("A"));
    // The 150,50 typed in the dialog comes back with a point and three decimals. The query has no
    // WHERE, so it counts on the opening being the only movement.
    EXPECT_EQ(decimal("SELECT ENTRADA FROM CONTAS_MOVIMENTO"), QStringLiteral("150.500"));
    EXPECT_TRUE(tela.componente(QStringLiteral("btnFinaliza"))->isVisible());
    EXPECT_TRUE(tela.componente(QStringLiteral("PanelPDV"))->isEnabled());
    EXPECT_EQ(tela.campoProduto()->placeholderText(), QStringLiteral("Informe o Produto"));
    EXPECT_EQ(qobject_cast<QLabel*>(tela.componente(QStringLiteral("LabelCaption")))->text(),
              QStringLiteral(" Ponto de Venda | CAIXA 01 | Operador: MARIA"));
    // Opening the register already started a sale. Its code is kept because F6 later puts another
    // sale on screen, while the queries must still find this one.
    const int venda = tela.logica().venda().codigo;
    ASSERT_GT(venda, 0);

    // F7 on an empty sale; then with an item the payment screen.
    tecla(tela.campoProduto(), Qt::Key_F7);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite os itens!"));
    // The item goes into the database without the screen knowing, so the sale is loaded again with
    // AbreVenda() and atualizar() then brings it to the grid.
    item(venda, 1, 1, "3");
    tela.logica().AbreVenda(venda);
    tela.atualizar();
    EXPECT_EQ(qobject_cast<QTableWidget*>(tela.componente(QStringLiteral("DBGridP")))->rowCount(), 1);
    capturar("i19-pdv");
    tecla(tela.campoProduto(), Qt::Key_F7);
    // One and not two: the first F7, on the empty sale, stopped at its message and never reached
    // the hook.
    EXPECT_EQ(pagamentos, 1);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza de que deseja sair da tela de forma de pagamento?"));
    // X is the state of a sale still open, so leaving the payment screen neither finished nor
    // cancelled it.
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));

    // F6: cancelled, stock back, a fresh sale on screen.
    dialogos.confirmacoes = {true};
    tecla(tela.campoProduto(), Qt::Key_F6);
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("C"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), QStringLiteral("10.000"));
    // The cancelled sale is not reused: the screen moves on to a new one with a higher code.
    EXPECT_GT(tela.logica().venda().codigo, venda);
    EXPECT_EQ(qobject_cast<QTableWidget*>(tela.componente(QStringLiteral("DBGridP")))->rowCount(), 0);

    // Keys a later screen serves do not type into the product field.
    tecla(tela.campoProduto(), Qt::Key_F9);
    EXPECT_EQ(sangrias, 1);
    EXPECT_TRUE(tela.campoProduto()->text().isEmpty());

    // Esc asks; "Não" stays, "Sim" leaves.
    dialogos.confirmacoes = {false};
    tecla(tela.campoProduto(), Qt::Key_Escape);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza de que deseja sair?"));
    EXPECT_TRUE(tela.isVisible());
    dialogos.confirmacoes = {true};
    tecla(tela.campoProduto(), Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}

// An NFC-e replaced in contingency still open at the authority: the counter says so above the
// sale, with the deadline to cancel it and the time left, until it is resolved.
TEST_F(Janela, AvisoDeNFCeSubstituidaComOTempoQueResta)
{
    // Counted back from the current time, so the document is two hours old whenever the test runs.
    // Date and time are taken from the same value because they go to separate columns: at 01:00
    // the emission belongs to the day before.
    const QDateTime emissao = QDateTime::currentDateTime().addSecs(-2 * 3600);
    sql("INSERT INTO NFCE_MASTER (CODIGO, SERIE, NUMERO, MODELO, FKEMPRESA, SITUACAO, DATA_EMISSAO, HORA_EMISSAO, SUBSTITUIDA_POR) "
        "VALUES (900, '1', 77, '65', 1, 'O', ?, ?, 901)",
        {emissao.date(), emissao.time()});
    TFrmPDV tela(dados, dialogos, estoque.get());
    // Any dialog the screen raises is turned down without being shown, since only the label
    // matters here.
    tela.executarModal = [](QDialog&) { return 0; };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    auto* aviso = qobject_cast<QLabel*>(tela.componente(QStringLiteral("lblAvisoFiscal")));
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("NFC-e 77 (série 1): se a SEFAZ a autorizou, ainda pode ser cancelada até ")))
        << aviso->text().toStdString();
    // With seven days counted from the emission, two hours used leave 6 days and 22 h, less the
    // moments the test has taken. Only full hours are shown, hence 21.
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("(faltam 6 dias e 21 h)"))) << aviso->text().toStdString();
    capturar("i127-pdv-aviso-substituida");

    // Resolved elsewhere (F5 on the NFC-e screen): gone at the next show of the screen.
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'C' WHERE CODIGO = 900");
    // The row was changed outside the screen, so the logic for showing is run again and
    // atualizar() then carries its outcome to the label.
    tela.logica().FormShow();
    tela.atualizar();
    EXPECT_FALSE(aviso->isVisible());
}

TEST_F(Janela, RestauranteMostraSuasAbasEDelivery)
{
    ASSERT_TRUE(abrirCaixa());
    // The terminal flags and the mode on the next line are set before the screen is built, because
    // it must come up with its tabs visible and tab 1 already chosen.
    sql("UPDATE VENDAS_TERMINAIS SET PDV = 'S', RESTAURANTE = 'S', DELIVERY = 'S'");
    dados.FTIpoPDV = QStringLiteral("RESTAURANTE");
    TFrmPDV tela(dados, dialogos, estoque.get());
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    auto* paginas = qobject_cast<QTabWidget*>(tela.componente(QStringLiteral("PageControl2")));
    EXPECT_TRUE(paginas->tabBar()->isVisible());
    EXPECT_EQ(paginas->currentIndex(), 1);
    EXPECT_TRUE(tela.componente(QStringLiteral("btnAbrirMesa"))->isVisible());
    EXPECT_FALSE(tela.componente(QStringLiteral("btnImportar"))->isVisible());
    EXPECT_TRUE(tela.componente(QStringLiteral("pnRestaurante"))->isEnabled());
    capturar("i19-restaurante");

    // Choosing the delivery tab switches the mode and its open sale.
    const int vendaRestaurante = tela.logica().venda().codigo;
    paginas->setCurrentIndex(2);
    EXPECT_EQ(dados.FTIpoPDV, QStringLiteral("DELIVERY"));
    // The two modes do not share a sale: switching tabs left the restaurant one and brought up
    // another code.
    EXPECT_NE(tela.logica().venda().codigo, vendaRestaurante);
    EXPECT_TRUE(tela.componente(QStringLiteral("btnImprimeItem"))->isVisible());
    EXPECT_FALSE(tela.componente(QStringLiteral("btnAbrirMesa"))->isVisible());
    tecla(tela.componente(QStringLiteral("edtProdutoD")), Qt::Key_F1);
    // Qt reports a focus widget only for the active window, and a platform may not activate this
    // one. The comparison therefore wants the phone field focused when the window is active, and
    // accepts no focus there when it is not.
    EXPECT_EQ(QApplication::focusWidget() == tela.componente(QStringLiteral("edtFone")), tela.isActiveWindow());
    capturar("i19-delivery");
}

TEST_F(Janela, TerminalNaoCadastradoFechaATela)
{
    dados.nometerminal = QStringLiteral("OUTRO-PC");
    TFrmPDV tela(dados, dialogos, estoque.get());
    // Checked before show(): the constructor itself gives the message, and gives it just once.
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Terminal não cadastrado!")});
    tela.show();
    // The screen closes while events are processed, not necessarily inside show(). The limit of
    // five passes turns a screen that stays open into a failed check instead of an endless loop.
    for (int i = 0; i < 5 && tela.isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 0);
}

TEST_F(Janela, IniciadoSozinhoMostraAFiguraDeAbertura)
{
    ASSERT_TRUE(abrirCaixa());
    dados.vRetaguarda = false; // started on its own, not from the back office
    TFrmPDV tela(dados, dialogos, estoque.get());
    QStringList modais;
    // Set between construction and showing, so it catches the dialogs raised when the screen is
    // shown. Noting the class name, which Qt gives with its namespace, avoids needing the splash
    // type here.
    tela.executarModal = [&](QDialog& d) {
        modais << QString::fromLatin1(d.metaObject()->className());
        return 0;
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    EXPECT_EQ(modais, QStringList {QStringLiteral("quorel::TfrmSplash")});
    EXPECT_TRUE(tela.componente(QStringLiteral("btnFinaliza"))->isVisible());
}

TEST_F(Janela, MenuDoPDVAbreATelaDeVenda)
{
    pos::registrarPDV();
    const TelaRegistrada* t = telaRegistrada(QStringLiteral("MnPDV"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->classe, QStringLiteral("TFrmPDV"));
    ASSERT_TRUE(abrirCaixa());
    // Built with no parent, so nothing else would delete the screen and the unique_ptr owns it.
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    auto* tela = qobject_cast<TFrmPDV*>(w.get());
    ASSERT_NE(tela, nullptr) << "a modal screen: the main window runs it with exec()";
    EXPECT_GT(tela->logica().venda().codigo, 0);
    // The registration is not part of the fixture, so it is taken out by hand to keep it from
    // reaching later tests in the same process.
    removerTela(QStringLiteral("MnPDV"));
}
