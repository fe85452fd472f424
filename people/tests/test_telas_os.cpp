// The service-order and certificate windows driven from the keyboard: the list opens an editor
// with F2, a part line is typed and stored with Enter, the order is finished with F3; the
// garment editor generates its lines with F6; the certificate list saves and e-mails one.
#include "app/forms/email.h"
#include "app/shell/menu.h"
#include "people/telas_os.h"
#include "people/tests/ambiente_os.h"
#include "testsupport/captura.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace quorel::teste {
namespace {

using namespace pessoas;

// `tela`: a list or an editor, shown at the screen's size; a small dialog keeps its own.
void fotoOS(QWidget* w, const char* nome, bool tela = true)
{
    // Without the variable nothing is resized or saved, so the pictures do not affect an ordinary
    // run.
    if (qEnvironmentVariable("QUOREL_CAPTURA").isEmpty())
        return;
    if (tela)
        w->resize(QSize(1024, 740));
    capturar(w, QString::fromLatin1(nome));
}

// Fixture for the order and certificate windows: the service-order environment plus the rights to
// insert and to edit orders.
class TelasOS : public AmbienteOS {
protected:
    void SetUp() override
    {
        AmbienteOS::SetUp();
        direitos("MNServicos", "S", "S");
    }
};

// Follows one order from an empty list to a finished row, checking stock, price and status in the
// database on the way.
TEST_F(TelasOS, ListaNovaOrdemPecaDigitadaEFinalizadaPeloTeclado)
{
    TfrmConsOS lista(dados, dialogos);
    int editores = 0;
    // The callback receives a plain QDialog, and the static_cast is not checked at run time: it
    // must name the class this list really opens. The whole edit session runs inside the F2
    // keystroke.
    lista.mostrarEditor = [&](QDialog& d) {
        ++editores;
        auto& editor = static_cast<TfrmCadOS&>(d);
        ASSERT_TRUE(exibir(&editor));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Lançamento Ordem de Serviço"));
        editor.abaItens()->setCurrentIndex(1); // "Peças"
        QLineEdit* cod = editor.campoLinha(QStringLiteral("FK_PRODUTO"));
        cod->setFocus();
        digitar(cod, QStringLiteral("10"));
        // Return on the product code fetches the product, which fills in the description checked
        // next.
        tecla(cod, Qt::Key_Return);
        EXPECT_EQ(editor.campoLinha(QStringLiteral("DISCRIMINACAO"))->text(), QStringLiteral("KIT BATERIA"));
        tecla(editor.campoLinha(QStringLiteral("DISCRIMINACAO")), Qt::Key_Return);
        QLineEdit* qtd = editor.campoLinha(QStringLiteral("QTD"));
        // Selected first so that the typed 2 replaces what the field holds instead of being added
        // to it.
        qtd->selectAll();
        digitar(qtd, QStringLiteral("2"));
        tecla(qtd, Qt::Key_Return);
        tecla(editor.campoLinha(QStringLiteral("PRECO")), Qt::Key_Return);
        // Return on the employee, the last field of the line, is what stores it; the earlier
        // Returns only step through description, quantity and price.
        tecla(editor.campoLinha(QStringLiteral("FK_FUNCIONARIO")), Qt::Key_Return);
        EXPECT_EQ(editor.linhas()->rowCount(), 1);
        // The stock drops as soon as the line is stored, not when the order is finished: the
        // 98.000 is what a line of 2 leaves.
        EXPECT_EQ(estoque(10), QStringLiteral("98.000"));
        fotoOS(&editor, "cados");
        editor.abasInferiores()->setCurrentIndex(1);
        fotoOS(&editor, "cados-receita");
        editor.abasInferiores()->setCurrentIndex(0);
        // Enter on the price with a price too large: refused, nothing more written.
        editor.linhas()->setCurrentCell(0, 0);
        QLineEdit* preco = editor.campoLinha(QStringLiteral("PRECO"));
        preco->setText(QStringLiteral("1000000"));
        tecla(editor.campoLinha(QStringLiteral("FK_FUNCIONARIO")), Qt::Key_Return);
        EXPECT_EQ(dialogos.registros.constLast().texto, QStringLiteral("Valor maior que o permitido!"));
        // The refusal must leave the old price of 50 in the table.
        EXPECT_EQ(valor("SELECT PRECO FROM OS_DETALHE").toDouble(), 50.0);
        // Finishing with F3 asks for confirmation; this is the "yes".
        dialogos.confirmacoes = {true};
        tecla(&editor, Qt::Key_F3);
        EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    };
    ASSERT_TRUE(exibir(&lista));
    fotoOS(&lista, "consos-vazia");
    tecla(lista.grade(), Qt::Key_F2);
    EXPECT_EQ(editores, 1);
    ASSERT_EQ(lista.grade()->rowCount(), 1);
    // Trimmed because the column may come back padded with blanks.
    EXPECT_EQ(valor("SELECT SITUACAO FROM OS_MASTER").toString().trimmed(), QStringLiteral("F"));
    // The total is the quantity times the price: 2 x 50,00 = 100,00. The refused price has left no
    // trace in it.
    EXPECT_EQ(lista.grade()->item(0, 6)->text(), QStringLiteral("100,00"));
    fotoOS(&lista, "consos");
    // F7 shows the print panel; F6 opens the order read-only.
    tecla(lista.grade(), Qt::Key_F7);
    EXPECT_TRUE(lista.painelImpressao()->isVisible());
    // A new callback for the read-only opening. It does not show the editor, as the enabled state
    // can be read without that.
    lista.mostrarEditor = [&](QDialog& d) {
        auto& editor = static_cast<TfrmCadOS&>(d);
        EXPECT_FALSE(editor.botao(Qt::Key_F3)->isEnabled());
        EXPECT_FALSE(editor.abasSuperiores()->isEnabled());
    };
    tecla(lista.grade(), Qt::Key_F6);
}

// Without the insert right the F2 button is hidden and the key does nothing.
TEST_F(TelasOS, SemDireitoDeIncluirF2NaoAbre)
{
    // Only the insert right is removed; the edit right stays, so the result depends on the first
    // flag alone.
    direitos("MNServicos", "N", "S");
    TfrmConsOS lista(dados, dialogos);
    int editores = 0;
    lista.mostrarEditor = [&](QDialog&) { ++editores; };
    ASSERT_TRUE(exibir(&lista));
    EXPECT_FALSE(lista.botao(Qt::Key_F2)->isVisible());
    tecla(lista.grade(), Qt::Key_F2);
    EXPECT_EQ(editores, 0);
}

// Two small dialogs tested on their own: the advance payment of an order, and the choice of a
// product variation.
TEST_F(TelasOS, AdiantamentoESeletorDeGrade)
{
    OrdemServico os(dados, dialogos);
    // The order is made through the logic, without its window, and given a stored line before the
    // advance dialog is built on it.
    os.nova();
    LinhaOS l = os.novaLinha(AbaOS::Pecas);
    os.escolherProduto(l, 10);
    ASSERT_TRUE(os.gravarLinha(l));
    TFOSAdiatamento a(dados, dialogos, os);
    ASSERT_TRUE(exibir(&a));
    // Picked by the value behind the entry, not by its position; the same 4 must arrive in
    // CAIXA.FPG.
    a.forma()->setCurrentIndex(a.forma()->findData(4));
    digitar(a.valor(), QStringLiteral("20,00"));
    fotoOS(&a, "adiantamento", false);
    tecla(&a, Qt::Key_F5);
    EXPECT_EQ(a.result(), int(QDialog::Accepted));
    EXPECT_EQ(valor("SELECT FPG FROM CAIXA").toInt(), 4);

    TFrmGradeOS g(dados);
    g.AbreGrade(30);
    ASSERT_TRUE(exibir(&g));
    fotoOS(&g, "grade", false);
    // Down moves from the first row to the second, so Return takes PRETO with its own code and
    // price.
    tecla(g.grade(), Qt::Key_Down);
    tecla(&g, Qt::Key_Return);
    EXPECT_EQ(g.idGrade, 301); // by description: AZUL, PRETO
    EXPECT_EQ(g.aPreco.toString(2), QStringLiteral("210.00"));
}

TEST_F(TelasOS, EditorDeRoupaGeraDozeLinhasComF6)
{
    // Must be set before the list is built: the very next check finds the garment name already on
    // the new object.
    sql("UPDATE EMPRESA SET LOJA_ROUPA = 'S' WHERE CODIGO = 1");
    TfrmConsOS lista(dados, dialogos);
    EXPECT_EQ(lista.objectName(), QStringLiteral("TfrmConsOS_Roupa"));
    lista.mostrarEditor = [&](QDialog& d) {
        auto& editor = static_cast<TfrmCadOS&>(d);
        ASSERT_TRUE(exibir(&editor));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Cadastro de Ordem de Serviço"));
        QLineEdit* time = editor.campo(QStringLiteral("NOME_TIME"));
        digitar(time, QStringLiteral("tigres fc"));
        QLineEdit* q = editor.campo(QStringLiteral("QUANTIDADE_GERAR"));
        // Selected so that 12 replaces the quantity already shown.
        q->selectAll();
        digitar(q, QStringLiteral("12"));
        tecla(q, Qt::Key_F6);
        EXPECT_EQ(editor.linhas()->rowCount(), 12);
        // Rows count from 0 but the generated numbers count from 1, so row 11, the twelfth, shows
        // 12.
        EXPECT_EQ(editor.linhas()->item(11, 2)->text(), QStringLiteral("12"));
        fotoOS(&editor, "cados-roupa");
        // Finishing without a delivery date is refused.
        tecla(&editor, Qt::Key_F3);
        EXPECT_EQ(dialogos.registros.constLast().texto, QStringLiteral("Informe a data do témino do serviço!"));
        // Two "yes" answers are queued for the questions Esc may ask on leaving an unfinished
        // order.
        dialogos.confirmacoes = {true, true};
        tecla(&editor, Qt::Key_Escape);
    };
    ASSERT_TRUE(exibir(&lista));
    tecla(lista.grade(), Qt::Key_F2);
    // The order is still in the list although it was never finished: leaving with Esc keeps what
    // was already written.
    ASSERT_EQ(lista.grade()->rowCount(), 1);
    EXPECT_EQ(valor("SELECT NOME_TIME FROM OS_MASTER").toString(), QStringLiteral("TIGRES FC"));
    fotoOS(&lista, "consos-roupa");
}

// Saves a certificate from the keyboard, then checks that e-mailing it attaches a real file.
TEST_F(TelasOS, LaudoNovoSalvoPeloTecladoEEmail)
{
    TfrmLaudo lista(dados, dialogos);
    lista.mostrarEditor = [&](QDialog& d) {
        auto& editor = static_cast<TfrmCadLaudo&>(d);
        ASSERT_TRUE(exibir(&editor));
        QLineEdit* cliente = editor.campo(QStringLiteral("CLIENTE"));
        cliente->setFocus();
        digitar(cliente, QStringLiteral("agro soja ltda"));
        tecla(cliente, Qt::Key_Return);
        digitar(editor.campo(QStringLiteral("PLACA")), QStringLiteral("abc1d23"));
        editor.campo(QStringLiteral("UMIDADE"))->selectAll(); // what entering the field does
        digitar(editor.campo(QStringLiteral("UMIDADE")), QStringLiteral("13,5"));
        EXPECT_EQ(editor.campo(QStringLiteral("UMIDADE"))->text(), QStringLiteral("13,5"));
        // Inside the editor F2 saves. Saving gives the certificate its number, and the moisture,
        // left as typed until now, is shown with two decimals: 13,5 becomes 13,50.
        tecla(&editor, Qt::Key_F2);
        EXPECT_EQ(editor.campo(QStringLiteral("LAUDO"))->text(), QStringLiteral("BOM/0001"));
        EXPECT_EQ(editor.campo(QStringLiteral("UMIDADE"))->text(), QStringLiteral("13,50"));
        fotoOS(&editor, "cadlaudo");
        dialogos.confirmacoes = {true};
        // Leaving after the save asks once more; the saved row must remain.
        tecla(&editor, Qt::Key_Escape);
    };
    ASSERT_TRUE(exibir(&lista));
    tecla(lista.grade(), Qt::Key_F2);
    ASSERT_EQ(lista.grade()->rowCount(), 1);
    EXPECT_EQ(lista.grade()->item(0, 2)->text(), QStringLiteral("AGRO SOJA LTDA"));
    EXPECT_EQ(valor("SELECT UMIDADE FROM LAUDO").toDouble(), 13.5);
    fotoOS(&lista, "laudo");
    bool email = false;
    // Replaces the e-mail window: the list hands over a function that fills in the message, and
    // the test runs it on a logic object of its own.
    lista.abrirEmail = [&](const std::function<void(EmailLogica&)>& preparar) {
        EmailLogica e(dados, dialogos);
        preparar(e);
        // The name and the presence of the file on disk are both checked. value(0) returns a
        // default entry when there is no attachment, so that case ends as a failed check and not
        // as a crash.
        email = QFileInfo(e.anexos.value(0)).fileName() == QLatin1String("LAUDO.PDF") && QFileInfo::exists(e.anexos.value(0));
    };
    tecla(lista.grade(), Qt::Key_F9);
    EXPECT_TRUE(email);
    // In this list F6 shows the print panel; in the order list that key is F7.
    tecla(lista.grade(), Qt::Key_F6);
    EXPECT_TRUE(lista.painelImpressao()->isVisible());
}

// The menu item opens the order list, and its garment variant the garment list; the
// certificates open from "Classificação de Sementes".
TEST_F(TelasOS, ItensDoMenuAbremAsListas)
{
    // The lookups below find only registered windows, so this must run first.
    registrarTelasOS();
    for (const auto& [item, classe] : {std::pair {"MNServicos", "TfrmConsOS"}, std::pair {"MNServicos:Roupa", "TfrmConsOS_Roupa"},
                                       std::pair {"ClassificaodeSementes1", "TfrmLaudo"}}) {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        ASSERT_NE(t, nullptr) << item;
        EXPECT_EQ(t->classe, QString::fromLatin1(classe));
        // The factory is given no parent, so the unique_ptr owns the window and destroys it before
        // the next item.
        std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
        // The meta-object gives the class name with its namespaces, hence the prefix. The garment
        // class must come from the menu item itself, as this test does not set the company's
        // LOJA_ROUPA flag.
        EXPECT_EQ(w->metaObject()->className(), QStringLiteral("quorel::pessoas::") + QString::fromLatin1(classe));
    }
}

} // namespace
} // namespace quorel::teste
