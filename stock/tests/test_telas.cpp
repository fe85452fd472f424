// The stock windows opened for real (offscreen, or on a display to capture them) over a real
// database, driven by their keys as a user would.
#include "app/shell/menu.h"
#include "stock/registro.h"
#include "stock/regras.h"
#include "stock/telas.h"
#include "stock/tests/ambiente_estoque.h"
#include "stock/tests/janelas.h"
#include "testsupport/espera.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Delivers one Ctrl+Del press straight to w and returns once it has been handled. A confirmation
// raised by the key is asked inside this call, so the answer must already be in
// dialogos.confirmacoes and the row already selected.
void ctrlDel(QWidget* w)
{
    // Can live on the stack because sendEvent is synchronous and takes no ownership; postEvent
    // would need a heap event.
    QKeyEvent p(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &p);
}

// Lets queued hand-backs (the serial search's worker) arrive: waits for the state itself, which
// on a busy machine may take many seconds.
void esperar(const std::function<bool()>& pronto)
{
    // EXPECT, not ASSERT: a timeout marks the test as failed but returns to the caller, whose next
    // check then shows the value actually reached.
    EXPECT_TRUE(teste::esperarAte(pronto));
}

// Adds to the stock environment the few auxiliary rows the windows list. Several tests compare
// exact row counts, so a row added here changes what they must expect.
class Telas : public AmbienteEstoque {
public:
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        // The only group of company 1: the groups window opens with one row and shows two after
        // the test saves its own.
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (1, 1, 'BEBIDAS', 'S')");
        sql("INSERT INTO MARCA (CODIGO, DESCRICAO, ATIVO) VALUES (1, 'DIVERSOS', 'S')");
        // Two units, so that one can be deleted and one must remain. UN goes in before KG, yet the
        // units test takes row 0 as KG: the grid does not follow insertion order.
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('UN', 'UNIDADE')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
    }
};

} // namespace

// Walks the register from list (page 0) to edit page (page 1) and back. A refused save stays on
// page 1; an accepted one returns to page 0 with the list already reloaded.
TEST_F(Telas, CadastroDeGruposPeloTeclado)
{
    // The first flag allows new records and the second allows edits; here only the first is
    // granted, so F2 must work while F3 and its button must not.
    direitos("MNGrupo", "S", "N");
    TfrmCadastroAuxiliar tela(dados, dialogos, TipoAuxiliar::Grupo);
    ASSERT_TRUE(exibir(&tela));
    tela.resize(640, 480);
    capturar(&tela, QStringLiteral("grupos"));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Grupos"));
    EXPECT_TRUE(tela.btnNovo()->isVisible());
    EXPECT_FALSE(tela.btnAlterar()->isVisible()) << "no edit right";
    EXPECT_EQ(tela.grade()->model()->rowCount(), 1);
    // Tried while the list is still showing: after F2 the page would be 1 anyway and a refused F3
    // could not be told from an accepted one.
    tecla(tela.pesquisa(), Qt::Key_F3);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0) << "F3 does nothing without the right";
    tecla(tela.pesquisa(), Qt::Key_F2);
    ASSERT_EQ(tela.paginas()->currentIndex(), 1);
    capturar(&tela, QStringLiteral("grupos-cadastro"));
    // F5 with no description: the message, still on "Cadastro".
    tecla(tela.campo(QStringLiteral("DESCRICAO")), Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    // Typed in lower case and looked up below as 'FRIOS': the register stores descriptions in
    // capitals.
    preencher(tela.campo(QStringLiteral("DESCRICAO")), QStringLiteral("frios"));
    tecla(tela.campo(QStringLiteral("DESCRICAO")), Qt::Key_F5);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    // ATIVO and EMPRESA were never typed, so this also proves that a new record gets its active
    // flag and the current company by default.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GRUPO WHERE DESCRICAO = 'FRIOS' AND ATIVO = 'S' AND EMPRESA = 1"), 1);
    EXPECT_EQ(tela.grade()->model()->rowCount(), 2);
    // The code column takes digits only.
    digitar(tela.pesquisa(), QStringLiteral("A1"));
    // Only the offending letter is dropped; the digit typed after it is kept, so the input is
    // filtered key by key and not refused as a whole.
    EXPECT_EQ(tela.pesquisa()->text(), QStringLiteral("1"));
}

// Covers two variants of the same register window: CFOP, which can be edited but not added to, and
// units, where a row is deleted from the grid with Ctrl+Del.
TEST_F(Telas, CfopEUnidades)
{
    // CFOP is reached from two menu items, MNCFOP and MNCFOP1, so the current item is set to the
    // same name the rights are granted under.
    dados.aMenu = QStringLiteral("MNCFOP1");
    direitos("MNCFOP1", "S", "S");
    {
        TfrmCadastroAuxiliar cfop(dados, dialogos, TipoAuxiliar::Cfop);
        ASSERT_TRUE(exibir(&cfop));
        cfop.resize(760, 520);
        capturar(&cfop, QStringLiteral("cfop"));
        // The right to add is granted above and the button is still hidden: for this table the
        // kind of register decides, not the user's rights.
        EXPECT_FALSE(cfop.btnNovo()->isVisible());
        // SetUp inserts no CFOP, so these rows come with the test database; the bound is loose so
        // that the exact size of the table does not matter.
        EXPECT_GT(cfop.grade()->model()->rowCount(), 100);
        tecla(cfop.pesquisa(), Qt::Key_F3);
        ASSERT_EQ(cfop.paginas()->currentIndex(), 1);
        auto* tipo = qobject_cast<QComboBox*>(cfop.campo(QStringLiteral("TIPO")));
        ASSERT_NE(tipo, nullptr);
        EXPECT_EQ(tipo->itemText(1), QStringLiteral("SAÍDA"));
        capturar(&cfop, QStringLiteral("cfop-cadastro"));
        // Answers are queued before the key is sent, because Esc asks its question while the key
        // is being handled. False is No, true is Yes.
        dialogos.confirmacoes = {false};
        tecla(cfop.campo(QStringLiteral("DESCRICAO")), Qt::Key_Escape);
        EXPECT_EQ(cfop.paginas()->currentIndex(), 1) << "No keeps the edit page";
        dialogos.confirmacoes = {true};
        tecla(cfop.campo(QStringLiteral("DESCRICAO")), Qt::Key_Escape);
        EXPECT_EQ(cfop.paginas()->currentIndex(), 0);
    }
    direitos("MNUnidades", "S", "S");
    TfrmCadastroAuxiliar un(dados, dialogos, TipoAuxiliar::Unidade);
    ASSERT_TRUE(exibir(&un));
    capturar(&un, QStringLiteral("unidades"));
    EXPECT_EQ(un.grade()->model()->rowCount(), 2);
    // The deletion acts on the grid's current row, so focus and selection come before the key, and
    // the Yes is queued before it too.
    un.grade()->setFocus();
    un.grade()->selectRow(0); // KG
    dialogos.confirmacoes = {true};
    ctrlDel(un.grade());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE"), 1);
    EXPECT_EQ(un.grade()->model()->rowCount(), 1);
}

// The "Impostos" page at 1024x768: every code list drops down wide enough for its longest
// description (the descriptions were cut at the width of the form's column) and the box's tip
// holds the whole choice.
TEST_F(Telas, ImpostosDoProdutoSemListasCortadas)
{
    TFrmCadProduto tela(dados, dialogos);
    // Replaces the barcode lookup with one that returns an empty result, so the test does not
    // depend on an outside service or on what it knows about a code.
    tela.logica().buscaGtin = [](const QString&) { return TProdutoGTIN(); };
    // Starts the new record before the window is shown, so the fields have a row to display and
    // edit.
    tela.logica().novo();
    tela.resize(1000, 680);
    ASSERT_TRUE(exibir(&tela));
    // The page is found by its title, since its position depends on the other tabs; -1 survives
    // the loop when no tab matches and stops the test at the assertion below.
    int pagina = -1;
    for (int i = 0; i < tela.abas()->count(); ++i)
        if (tela.abas()->tabText(i) == QStringLiteral("Impostos"))
            pagina = i;
    ASSERT_GE(pagina, 0);
    // The page is made current and its events processed before measuring, because widgets on a
    // page not yet shown may not have their final layout.
    tela.abas()->setCurrentIndex(pagina);
    QCoreApplication::processEvents();
    capturar(&tela, QStringLiteral("cadproduto-impostos"));
    int listas = 0;
    for (QComboBox* cb : tela.abas()->widget(pagina)->findChildren<QComboBox*>()) {
        if (cb->count() == 0)
            continue;
        ++listas;
        // Measured with the font of the list's own view, which draws the items; the closed box may
        // use another.
        const QFontMetrics fm(cb->view()->font());
        int maior = 0;
        for (int i = 0; i < cb->count(); ++i)
            maior = std::max(maior, fm.horizontalAdvance(cb->itemText(i)));
        // The list gets its real width only when it opens, so each one is shown, measured and
        // hidden again before the next.
        cb->showPopup();
        QCoreApplication::processEvents();
        // A popup never goes past the screen: on a narrow screen it takes the screen's width.
        const int largura = cb->screen()->availableGeometry().width();
        // On a screen 800 wide, a longest text of 700 needs min(700, 736) = 700, while one of 1200
        // needs only 736, as the popup cannot outgrow the screen. The 64 pixels leave room for
        // what surrounds the text area.
        EXPECT_GE(cb->view()->viewport()->width(), std::min(maior, largura - 64)) << cb->objectName().toStdString();
        cb->hidePopup();
        EXPECT_EQ(cb->toolTip(), cb->currentText()) << cb->objectName().toStdString();
    }
    // Keeps the test from passing on an empty loop: if the page lost its lists or their items,
    // none of the checks above would run.
    EXPECT_GE(listas, 5) << "CSOSN twice, PIS/COFINS twice, IPI, relief reason";
}

// Follows one product from a blank form to the saved row. The order matters: values typed early
// (barcode, prices, stock, tax situation) are what the final queries look for, and the first F5
// must fail before the second succeeds.
TEST_F(Telas, CadastroDeProdutoNovoPeloTeclado)
{
    TFrmCadProduto tela(dados, dialogos);
    tela.logica().buscaGtin = [](const QString&) { return TProdutoGTIN(); };
    tela.logica().novo();
    ASSERT_TRUE(exibir(&tela));
    capturar(&tela, QStringLiteral("cadproduto"));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Cadastro de Produtos"));
    EXPECT_EQ(tela.btnGravar()->text(), QStringLiteral("F5  | Gravar"));
    // The conditional pages are hidden until their flags are checked.
    const auto visivel = [&](const QString& titulo) {
        // Looks the tab up by title, because a hidden page keeps its index and its text. A title
        // that matches no tab also gives false.
        for (int i = 0; i < tela.abas()->count(); ++i)
            if (tela.abas()->tabText(i) == titulo)
                return tela.abas()->isTabVisible(i);
        return false;
    };
    EXPECT_FALSE(visivel(QStringLiteral("Grade")));
    EXPECT_FALSE(visivel(QStringLiteral("Serial")));
    auto* grade = qobject_cast<QCheckBox*>(tela.campo(QStringLiteral("GRADE")));
    ASSERT_NE(grade, nullptr);
    // click() goes through the same signals as the user's mouse. Each flag is clicked a second
    // time afterwards, so the product saved at the end carries none of them.
    grade->click();
    EXPECT_TRUE(visivel(QStringLiteral("Grade")));
    grade->click();
    qobject_cast<QCheckBox*>(tela.campo(QStringLiteral("FABRICADO")))->click();
    EXPECT_TRUE(visivel(QStringLiteral("Itens Produto")));
    qobject_cast<QCheckBox*>(tela.campo(QStringLiteral("FABRICADO")))->click();
    // Runs only when screenshots are wanted. The four flags are set to reveal their pages and then
    // clicked back, so the rest of the test starts from the same state with or without captures.
    if (qEnvironmentVariableIsSet("QUOREL_CAPTURA")) {
        for (const char* c : {"GRADE", "COMPOSICAO", "SERIAL", "RESTAUTANTE"})
            qobject_cast<QCheckBox*>(tela.campo(QString::fromLatin1(c)))->click();
        for (int i = 1; i < tela.abas()->count(); ++i) {
            tela.abas()->setCurrentIndex(i);
            capturar(&tela, QStringLiteral("cadproduto-%1").arg(i));
        }
        for (const char* c : {"GRADE", "COMPOSICAO", "SERIAL", "RESTAUTANTE"})
            qobject_cast<QCheckBox*>(tela.campo(QString::fromLatin1(c)))->click();
        tela.abas()->setCurrentIndex(0);
    }
    // A blank barcode left: the internal EAN-13 of the code.
    preencher(tela.campo(QStringLiteral("CODBARRA")), QString());
    // The code is assigned by the program, so it is read from the row and reused in every later
    // check instead of being written as a constant.
    const int codigo = static_cast<int>(tela.logica().qryProdutos().inteiro(QStringLiteral("CODIGO")));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("CODBARRA")))->text(), eanInterno(codigo));
    preencher(tela.campo(QStringLiteral("DESCRICAO")), QStringLiteral("biscoito recheado"));
    preencher(tela.campo(QStringLiteral("NCM")), QStringLiteral("19053100"));
    // Prices: 4,00 with 25% expenses is 5,00; the company's 40% margin gives 7,00.
    preencher(tela.campo(QStringLiteral("PR_CUSTO")), QStringLiteral("4,00"));
    preencher(tela.campo(QStringLiteral("PERC_CUSTO")), QStringLiteral("25"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("PR_CUSTO2")))->text(), QStringLiteral("5,00"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("PR_VENDA")))->text(), QStringLiteral("7,00"));
    // For a new product this one field feeds three places checked after the save: the current
    // stock, the initial stock and an entry in ACERTA_ESTOQUE.
    preencher(tela.campo(QStringLiteral("QTD_ATUAL")), QStringLiteral("12,5"));
    // Choosing substitution copies the preset; the CST F2 shows the ICMS tables.
    tela.findChild<QRadioButton*>(QStringLiteral("rbSituacaoF"))->click();
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("CFOP")))->text(), QStringLiteral("5405"));
    tecla(tela.campo(QStringLiteral("CSTICMS")), Qt::Key_F2);
    ASSERT_NE(tela.tabelaIcms(), nullptr);
    EXPECT_TRUE(tela.tabelaIcms()->isVisible());
    EXPECT_EQ(tela.tabelaIcms()->windowTitle(), QStringLiteral("Informações ICMS"));
    capturar(tela.tabelaIcms(), QStringLiteral("tabela-icms"));
    tela.tabelaIcms()->hide();
    // CST 060 without CEST stops on "Informe o CEST!"; with one, F5 saves and closes.
    tecla(tela.campo(QStringLiteral("DESCRICAO")), Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe o CEST!"));
    EXPECT_TRUE(tela.isVisible());
    auto* cest = tela.findChild<QComboBox*>(QStringLiteral("edtCEST"));
    ASSERT_NE(cest, nullptr);
    // The CEST is a combo box that accepts typing, so the text goes into its inner line edit and
    // not into the box itself.
    preencher(cest->lineEdit(), QStringLiteral("1705000"));
    tecla(tela.campo(QStringLiteral("DESCRICAO")), Qt::Key_F5);
    EXPECT_FALSE(tela.isVisible()) << dialogos.mensagens().join(u'|').toStdString();
    // The saved code is left in the shared data, where whoever opened the editor can pick it up.
    EXPECT_EQ(dados.vCodProduto, codigo);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ? AND DESCRICAO = 'BISCOITO RECHEADO' AND PR_VENDA = 7 "
                     "AND QTD_ATUAL = 12.5 AND ESTOQUE_INICIAL = 12.5 AND CSTICMS = '060' AND CFOP = '5405'",
                     {codigo}),
              1);
    // The opening stock must exist as a movement: the balance rebuild sums the documents, and a
    // product with stock but no document would be set back to 0.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ? AND E_S = 'E' AND QTD_A = 12.5", {codigo}), 1);
}

// Every money field of the product register reads what was typed through the one check of typed
// amounts: text that is no amount, or one a NUMERIC(18,2) column and the sums over it cannot hold,
// is told to the operator naming the field, the field shows the row's value again, and the record
// saved keeps the values typed before. (Before, such text silently reverted, and twenty digits
// within Currency's range reached the row.)
TEST_F(Telas, CamposDeDinheiroDoProdutoRecusamValorForaDoIntervalo)
{
    // The record is first filled with good values, then each money field is attacked with each bad
    // text, and at last saved, to prove that no refused text reached the row or the prices
    // computed from it.
    TFrmCadProduto tela(dados, dialogos);
    tela.logica().buscaGtin = [](const QString&) { return TProdutoGTIN(); };
    tela.logica().novo();
    ASSERT_TRUE(exibir(&tela));
    preencher(tela.campo(QStringLiteral("CODBARRA")), QString());
    const int codigo = static_cast<int>(tela.logica().qryProdutos().inteiro(QStringLiteral("CODIGO")));
    preencher(tela.campo(QStringLiteral("DESCRICAO")), QStringLiteral("caneta azul"));
    preencher(tela.campo(QStringLiteral("NCM")), QStringLiteral("96081000"));
    preencher(tela.campo(QStringLiteral("PR_CUSTO")), QStringLiteral("4,00"));
    preencher(tela.campo(QStringLiteral("PERC_CUSTO")), QStringLiteral("25"));
    preencher(tela.campo(QStringLiteral("PRECO_ATACADO")), QStringLiteral("6,50"));
    // The order counts: antes is filled in parallel with this list, and its first four entries are
    // compared with fixed values below. The two promotional prices were never typed.
    const QStringList campos {QStringLiteral("PR_CUSTO"), QStringLiteral("PR_CUSTO2"), QStringLiteral("PR_VENDA"),
                              QStringLiteral("PRECO_ATACADO"), QStringLiteral("PRECO_PROMO_VAREJO"), QStringLiteral("PRECO_PROMO_ATACADO")};
    QStringList antes;
    for (const QString& c : campos)
        antes << qobject_cast<QLineEdit*>(tela.campo(c))->text();
    EXPECT_EQ(antes.mid(0, 4), (QStringList {QStringLiteral("4,00"), QStringLiteral("5,00"), QStringLiteral("7,00"), QStringLiteral("6,50")}));
    // One text per way of failing: an exponent, twenty digits, two decimal commas, letters, and a
    // well-formed number that is simply too large, 10^15 against a limit just under 10^12.
    const QStringList ruins {QStringLiteral("1e300"), QStringLiteral("99999999999999999999"), QStringLiteral("12,34,5"),
                             QStringLiteral("abc"), QStringLiteral("1000000000000000")};
    for (qsizetype i = 0; i < campos.size(); ++i) {
        for (const QString& r : ruins) {
            SCOPED_TRACE(QString(campos[i] + u' ' + r).toStdString());
            // Counting before and after shows that a refusal gives exactly one message, neither
            // silence nor a repeat when the field loses focus.
            const qsizetype n = dialogos.mensagens().size();
            preencher(tela.campo(campos[i]), r);
            ASSERT_EQ(dialogos.mensagens().size(), n + 1);
            EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Valor fora do intervalo da moeda (%1).").arg(campos[i]));
            EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(campos[i]))->text(), antes[i]);
        }
    }
    // The largest amount is still taken.
    preencher(tela.campo(QStringLiteral("PRECO_PROMO_VAREJO")), QStringLiteral("999.999.999.999,99"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("PRECO_PROMO_VAREJO")))->text(), QStringLiteral("999.999.999.999,99"));
    // Cleared again so that the promotional price is empty or zero in the saved row, as the query
    // below requires.
    preencher(tela.campo(QStringLiteral("PRECO_PROMO_VAREJO")), QString());
    // Marks where the messages stood before saving, so that a failure prints only what F5 itself
    // caused and not the thirty refusals above.
    const qsizetype n = dialogos.mensagens().size();
    tecla(tela.campo(QStringLiteral("DESCRICAO")), Qt::Key_F5);
    EXPECT_FALSE(tela.isVisible()) << dialogos.mensagens().mid(n).join(u'|').toStdString();
    // 4, 5 and 7 are still the values from 4,00 with 25% and the 40% margin: a refused cost did
    // not set off a new calculation of the other two.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ? AND PR_CUSTO = 4 AND PR_CUSTO2 = 5 AND PR_VENDA = 7 "
                     "AND PRECO_ATACADO = 6.5 AND COALESCE(PRECO_PROMO_VAREJO, 0) = 0 AND COALESCE(PRECO_PROMO_ATACADO, 0) = 0",
                     {codigo}),
              1);
}

// Shows the register opened from inside the editor: F2 on the group field opens it, the group
// saved there comes back into the product's row, and leaving the editor with Esc discards that
// choice.
TEST_F(Telas, CadastroDeProdutoAbreOsRegistrosComF2)
{
    produto(5, "CAFE");
    direitos("MNGrupo", "S", "S");
    TFrmCadProduto tela(dados, dialogos);
    tela.logica().alterar(5);
    ASSERT_TRUE(exibir(&tela));
    int abertos = 0;
    // Stands in for showing the register modally: the editor calls it on F2 and reads the chosen
    // row when it returns, so everything the user would do in that window has to happen inside it.
    tela.mostrarCadastro = [&](TfrmCadastroAuxiliar& c) {
        ++abertos;
        ASSERT_TRUE(exibir(&c));
        // A new group saved there is the register's current row when it closes.
        tecla(c.pesquisa(), Qt::Key_F2);
        preencher(c.campo(QStringLiteral("DESCRICAO")), QStringLiteral("MERCEARIA"));
        tecla(c.campo(QStringLiteral("DESCRICAO")), Qt::Key_F5);
        c.hide();
    };
    auto* grupo = tela.campo(QStringLiteral("GRUPO"));
    grupo->setFocus();
    tecla(grupo, Qt::Key_F2);
    EXPECT_EQ(abertos, 1);
    const int novo = valor("SELECT CODIGO FROM GRUPO WHERE DESCRICAO = 'MERCEARIA'").toInt();
    EXPECT_EQ(tela.logica().qryProdutos().inteiro(QStringLiteral("GRUPO")), novo);
    EXPECT_EQ(qobject_cast<QComboBox*>(grupo)->currentText(), QStringLiteral("MERCEARIA"));
    // Esc asks; Yes leaves without saving.
    dialogos.confirmacoes = {true};
    tecla(tela.campo(QStringLiteral("DESCRICAO")), Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    // The group was set only in the editor's row; the stored product still has none, and an empty
    // column reads as 0 here.
    EXPECT_EQ(valor("SELECT GRUPO FROM PRODUTO WHERE CODIGO = 5").toInt(), 0);
}

// Enters a stock exit and then deletes it, checking that the product's balance moves with the
// adjustment both ways: 10 - 3.5 = 6.5, then 6.5 + 3.5 = 10.
TEST_F(Telas, AjusteDeEstoquePeloTeclado)
{
    produto(1, "ARROZ", "10");
    direitos("MNAcerta", "S", "N");
    dados.aTag = 1;
    TfrmAcerta tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Ajusta Estoque"));
    capturar(&tela, QStringLiteral("acerta"));
    tecla(tela.pesquisa(), Qt::Key_F2);
    ASSERT_EQ(tela.paginas()->currentIndex(), 1);
    // Leaving the product code is what loads the description and the balance, so both are checked
    // before anything else is typed.
    preencher(tela.campo(QStringLiteral("FKPRODUTO")), QStringLiteral("1"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("DESCRICAO")))->text(), QStringLiteral("ARROZ"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("SALDO")))->text(), QStringLiteral("10,000"));
    auto* es = qobject_cast<QComboBox*>(tela.campo(QStringLiteral("E_S")));
    es->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so it is emitted by hand. Index 2 is the exit, as the falling balance shows.
    emit es->activated(2);
    auto* qtd = qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("QTD")));
    qtd->setFocus();
    digitar(qtd, QStringLiteral("3,5x"));
    EXPECT_EQ(qtd->text(), QStringLiteral("3,5")) << "letters are not typed";
    // 3,5 units for 7,00 means 2,00 a unit; the total follows the typing, before the field is
    // left.
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("TOTAL")))->text(), QStringLiteral("7,00"));
    capturar(&tela, QStringLiteral("acerta-entrada"));
    tecla(qtd, Qt::Key_F5);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(saldo(1), d("6.5"));
    EXPECT_EQ(tela.grade()->model()->rowCount(), 1);
    // Ctrl+Del takes the exit back.
    tela.grade()->setFocus();
    tela.grade()->selectRow(0);
    dialogos.confirmacoes = {true};
    ctrlDel(tela.grade());
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(tela.grade()->model()->rowCount(), 0);
}

// Goes through the list window in one run: filter by code, new product, deletion with
// authorisation, and the serial page, whose rows arrive later from a worker.
TEST_F(Telas, ListaDeProdutos)
{
    for (int i = 1; i <= 30; ++i)
        produto(i, QStringLiteral("PRODUTO %1").arg(i, 2, 10, QChar(u'0')).toUtf8().constData(), "2");
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (1, 3, 'SN-AAA')");
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (2, 4, 'SN-BBB')");
    direitos("MNProdutos", "S", "S", "S");
    dados.eSupervisor = true;
    TfrmProdutos tela(dados, dialogos);
    tela.resize(1000, 640);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(dados.vForm, QStringLiteral("frmProdutos")) << "the screen registers itself for the translations";
    capturar(&tela, QStringLiteral("produtos"));
    EXPECT_EQ(tela.grade()->model()->rowCount(), 30);
    EXPECT_FALSE(tela.grade()->isColumnHidden(9)) << "the company keeps fiscal stock";
    // At 1024x768 the bar code column's share is narrower than a 13-digit code: the code is not cut.
    tela.resize(1010, 640);
    QCoreApplication::processEvents();
    // The column must fit thirteen digits in the grid's own font plus 8 pixels for the cell's
    // margins.
    EXPECT_GE(tela.grade()->columnWidth(2), tela.grade()->fontMetrics().horizontalAdvance(QStringLiteral("7890000000000")) + 8);
    digitar(tela.pesquisa(), QStringLiteral("1x2"));
    EXPECT_EQ(tela.pesquisa()->text(), QStringLiteral("12")) << "the code column takes digits only";
    EXPECT_EQ(tela.grade()->model()->rowCount(), 1);
    // F2: the editor for a new product; what it saves is found in the list afterwards.
    int editores = 0;
    // Replaces the modal editor. It fills the row directly instead of typing, since the editor's
    // fields have their own tests; F5 then saves and closes it.
    tela.mostrarEditor = [&](TFrmCadProduto& e) {
        ++editores;
        ASSERT_TRUE(exibir(&e));
        e.logica().qryProdutos().definir(QStringLiteral("DESCRICAO"), QStringLiteral("NOVO ITEM"));
        e.logica().qryProdutos().definir(QStringLiteral("PR_VENDA"), QStringLiteral("2"));
        e.logica().qryProdutos().definir(QStringLiteral("NCM"), QStringLiteral("12345678"));
        tecla(e.btnGravar(), Qt::Key_F5);
    };
    tecla(tela.pesquisa(), Qt::Key_F2);
    EXPECT_EQ(editores, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO = 'NOVO ITEM'"), 1);
    // Del: confirmation and a supervisor's password, then the product is gone.
    tela.pesquisa()->clear();
    // Narrows the list to product 30, so that Del acts on that row and the query below knows which
    // one must be gone.
    tela.logica().setTexto(QStringLiteral("30"));
    dialogos.confirmacoes = {true};
    // Takes the place of the password window: setting vAutorizar is how a supervisor's approval is
    // reported back to the deletion.
    tela.logica().mostrarSupervisor = [this] { dados.vAutorizar = true; };
    tecla(tela.grade(), Qt::Key_Delete);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = 30"), 0);
    // The serial page: its statement is built off the main thread, the list opened here.
    tela.paginas()->setCurrentIndex(1);
    tela.pesquisa()->setFocus();
    // The rows are not there when the page opens, so the test waits for the count instead of
    // reading it at once.
    esperar([&] { return tela.gradeSeriais()->model()->rowCount() == 2; });
    EXPECT_EQ(tela.gradeSeriais()->model()->rowCount(), 2);
    // Switches the search to another column first: under the code column the letters of "SN-B"
    // would be filtered out.
    tela.logica().cliqueTitulo(1);
    digitar(tela.pesquisa(), QStringLiteral("SN-B"));
    esperar([&] { return tela.gradeSeriais()->model()->rowCount() == 1; });
    EXPECT_EQ(tela.gradeSeriais()->model()->rowCount(), 1);
    capturar(&tela, QStringLiteral("produtos-seriais"));
}

// A plain TEST, with no fixture: it only checks which window class each menu item is registered
// under and opens neither a window nor a database.
TEST(RegistroTelas, ItensDoMenu)
{
    // Has to come first, since the lookups below find only what has been registered.
    registrarTelas();
    const struct {
        const char* item;
        const char* classe;
    } casos[] = {
        {"MNProdutos", "TfrmProdutos"},
        {"MNGrupo", "TfrmGrupo"},
        {"MnMarca", "TfrmMarca"},
        {"MNUnidades", "TfrmUnidade"},
        {"MNCFOP", "TfrmCFOP"},
        {"MNCFOP1", "TfrmCFOP"},
        {"MNAcerta", "TfrmAcerta"},
        {"AjustaEstoqueFiscal1", "TfrmAcerta"},
    };
    // Several items may share a class, as both CFOP items and both adjustment items do. The
    // assertion comes before t is dereferenced, and the item's name in the message tells which
    // entry failed.
    for (const auto& c : casos) {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(c.item));
        ASSERT_NE(t, nullptr) << c.item;
        EXPECT_EQ(t->classe, QString::fromLatin1(c.classe)) << c.item;
    }
}
