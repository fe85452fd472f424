// The supply/withdrawal dialog, the closing summary and the NFC-e reprint screen, reached from the
// real sale screen and driven by keys as a cashier would.
#include "pos/cash/fechamento_widget.h"
#include "pos/printing/impressao.h"
#include "pos/printing/impressao_widget.h"
#include "pos/sale/pdv_widget.h"
#include "pos/cash/suprimento_widget.h"
#include "pos/tests/ambiente_pdv.h"

#include <QApplication>
#include <QComboBox>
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

// With QUOREL_CAPTURA naming a folder (a run under a real X display), the whole screen is saved
// there as PNG.
void capturar(const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // Gives the window just shown time to be laid out and painted before the display is
    // photographed.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %1/%2.png").arg(pasta, QString::fromLatin1(nome))});
}

// Each test starts with an open session holding 100,00 and nothing else; the balances expected
// below are worked out from that amount.
class JanelasCaixa : public AmbientePDV {
protected:
    void SetUp() override
    {
        AmbientePDV::SetUp();
        sql("UPDATE EMPRESA SET ID_PLANO_VENDA = 6 WHERE CODIGO = 1");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (6, 'VENDAS', 'C')");
        // The tests pick this plan in the combo by its description, so the text must stay exactly
        // "SANGRIA".
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (7, 'SANGRIA', 'D')");
        // Vouchers go nowhere: the terminal prints on A4.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without an
        // open session.
        ASSERT_TRUE(abrirCaixa(QStringLiteral("100,00")));
    }
};

} // namespace

// Both operations go through one modal function, which tells them apart by retirada(). The supply
// must come first: the withdrawal takes out 125,50, more than the opening 100,00 alone would
// cover.
TEST_F(JanelasCaixa, SuprimentoESangriaPeloTeclado)
{
    TFrmPDV tela(dados, dialogos, estoque.get());
    QStringList legendas;
    tela.executarModal = [&](QDialog& d) {
        auto* s = qobject_cast<TFrmSuprimento_Sangria*>(&d);
        // The lambda returns a value, so ASSERT cannot be used in it; the check is an EXPECT
        // followed by an explicit return.
        EXPECT_NE(s, nullptr);
        if (!s)
            return 0;
        EXPECT_TRUE(exibir(s));
        legendas << s->windowTitle();
        if (!s->logica().retirada()) {
            EXPECT_EQ(s->edtHistorico()->text(), QStringLiteral("SUPRIMENTO DE CAIXA"));
            EXPECT_FALSE(s->cbTipo()->isVisible());
            digitar(s->edtValor(), QStringLiteral("25,50"));
            // findText gives -1 for an unknown description, which would leave the combo with no
            // plan selected.
            s->cbPlano()->setCurrentIndex(s->cbPlano()->findText(QStringLiteral("SANGRIA")));
            capturar("i28-suprimento");
            // Inside the dialog F10 confirms, while the same key on the sale screen is what opens
            // the supply.
            tecla(s->edtValor(), Qt::Key_F10);
        } else {
            EXPECT_TRUE(s->cbTipo()->isVisible());
            EXPECT_EQ(s->cbTipo()->currentText(), QStringLiteral("SANGRIA P/ CAIXA GERAL"));
            s->edtHistorico()->setFocus();
            digitar(s->edtHistorico(), QStringLiteral("troco banco"));
            tecla(s->edtHistorico(), Qt::Key_Return);
            // Asks the dialog for its own focus widget, which works even when its window is not
            // the active one.
            EXPECT_EQ(s->focusWidget(), s->edtValor()) << "Enter moves to the next field";
            // More than the drawer holds: refused, the dialog stays.
            digitar(s->edtValor(), QStringLiteral("200"));
            s->cbPlano()->setCurrentIndex(s->cbPlano()->findText(QStringLiteral("SANGRIA")));
            s->cbTipo()->setCurrentIndex(1);
            capturar("i28-sangria");
            tecla(s->edtValor(), Qt::Key_F10);
            EXPECT_TRUE(s->isVisible());
            // The balance is the opening 100,00 plus the 25,50 just supplied. 200 exceeds it, so
            // nothing is recorded and the dialog stays open.
            EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Saldo do caixa insuficiente!\rSaldo:125,50"));
            // The refused amount is still in the field and has to go before the new one is typed.
            s->edtValor()->clear();
            // Exactly the whole balance, the limit case: emptying the drawer is allowed.
            digitar(s->edtValor(), QStringLiteral("125,50"));
            tecla(s->edtValor(), Qt::Key_F10);
        }
        EXPECT_FALSE(s->isVisible());
        return d.result();
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    // Queued before the keys because each tecla() below returns only when its dialog has been
    // dealt with.
    dialogos.confirmacoes = {false, false};
    tecla(tela.campoProduto(), Qt::Key_F10);
    tecla(tela.campoProduto(), Qt::Key_F9);
    EXPECT_EQ(legendas, (QStringList {QStringLiteral("SUPRIMENTO"), QStringLiteral("SANGRIA")}));
    EXPECT_EQ(texto("SELECT HISTORICO FROM CONTAS_MOVIMENTO WHERE SAIDA > 0"), QStringLiteral("TROCO BANCO"));
    // Amounts come back from the database with three decimals and a point, unlike the 125,50 typed
    // on the screen.
    EXPECT_EQ(decimal("SELECT SAIDA FROM CAIXA WHERE DOC STARTING 'RET.'"), QStringLiteral("125.500"));
    EXPECT_EQ(decimal("SELECT ENTRADA FROM CONTAS_MOVIMENTO WHERE HISTORICO = 'SUPRIMENTO DE CAIXA'"), QStringLiteral("25.500"));
}

// The same dialog class serves both looks at the session: F8 only shows the summary, F2 closes the
// session. The modal function branches on mostraFinalizar, and the account's situation is read
// after each key.
TEST_F(JanelasCaixa, ResumoParaVerEFechamentoComF10)
{
    TFrmPDV tela(dados, dialogos, estoque.get());
    int vistas = 0;
    tela.executarModal = [&](QDialog& d) {
        auto* r = qobject_cast<TfrmResumoCaixa*>(&d);
        EXPECT_NE(r, nullptr);
        if (!r)
            return 0;
        EXPECT_TRUE(exibir(r));
        EXPECT_EQ(r->windowTitle(), QStringLiteral("Resumo Caixa - Usuário:MARIA"));
        EXPECT_EQ(r->grade()->rowCount(), 1);
        EXPECT_EQ(r->grade()->item(0, 0)->text(), QStringLiteral("ABERTURA DE CAIXA"));
        EXPECT_EQ(r->grade()->item(0, 1)->text(), QStringLiteral("100,00"));
        if (r->logica().mostraFinalizar) {
            EXPECT_EQ(r->edtValor()->text(), QStringLiteral("100,00")) << "preset with the expected cash";
            EXPECT_EQ(r->focusWidget(), r->edtValor());
            r->edtValor()->clear();
            // With the field emptied, F10 must refuse and leave the dialog open; the amount is
            // typed into it right after.
            tecla(r->edtValor(), Qt::Key_F10);
            EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Atenção! Informe o total em dinheiro no caixa!!"));
            // One less than the expected 100,00 on purpose, so the final total shows which of the
            // two amounts was recorded.
            digitar(r->edtValor(), QStringLiteral("99,00"));
            // F2 prints: the choice panel comes up with the closing line stored.
            tecla(r->edtValor(), Qt::Key_F2);
            EXPECT_TRUE(r->componente(QStringLiteral("pnImpressao"))->isVisible());
            // The opening line plus the closing line, which is stored as soon as printing is asked
            // for and before F10 finishes.
            EXPECT_EQ(r->grade()->rowCount(), 2);
            capturar("i28-fechamento");
            // The choice by keys: the first button has the focus, the arrow moves on, Enter
            // prints that layout; Esc leaves the choice and keeps the summary.
            QStringList modelos;
            // Records the layout name in place of opening a preview, so the test can see which
            // button Enter triggered.
            r->visualizar = [&](const QString& m) { modelos << m; };
            const auto focado = [&] {
                auto* b = qobject_cast<QPushButton*>(r->focusWidget());
                // Empty text when the focus is on something other than a button, so the comparison
                // fails without dereferencing null.
                return b ? b->text() : QString();
            };
            EXPECT_EQ(focado(), QStringLiteral("Visualizar"));
            tecla(r->focusWidget(), Qt::Key_Right);
            EXPECT_EQ(focado(), QStringLiteral("Bobina"));
            tecla(r->focusWidget(), Qt::Key_Return);
            EXPECT_EQ(modelos, QStringList {QStringLiteral("RelResumoCaixaBobina.fr3")});
            EXPECT_FALSE(r->componente(QStringLiteral("pnImpressao"))->isVisible());
            EXPECT_EQ(r->focusWidget(), r->edtValor());
            tecla(r->edtValor(), Qt::Key_F2);
            tecla(r->focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(r->componente(QStringLiteral("pnImpressao"))->isVisible());
            EXPECT_TRUE(r->isVisible());
            // Leaving the print choice must not bring back the preset 100,00; F10 below closes
            // with this figure.
            EXPECT_EQ(r->edtValor()->text(), QStringLiteral("99,00"));
            tecla(r->edtValor(), Qt::Key_F10);
            EXPECT_FALSE(r->isVisible());
        } else {
            ++vistas;
            EXPECT_FALSE(r->edtValor()->isVisible());
            EXPECT_FALSE(r->componente(QStringLiteral("btnFinalizar"))->isVisible());
            capturar("i28-resumo");
            tecla(r->grade(), Qt::Key_F10); // look only: nothing happens
            EXPECT_TRUE(r->isVisible());
            tecla(r->grade(), Qt::Key_Escape);
            EXPECT_FALSE(r->isVisible());
        }
        return d.result();
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    tecla(tela.campoProduto(), Qt::Key_F8);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("A"));
    tecla(tela.campoProduto(), Qt::Key_F2);
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("F"));
    // The opening 100,00 is brought to the 99,00 that was counted, not left at the expected
    // amount.
    EXPECT_EQ(decimal("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA WHERE RESUMO_CAIXA = 'S'"), QStringLiteral("99.000"));
    EXPECT_FALSE(tela.isVisible()) << "the screen closes with the session";
}

namespace {

// Collects the XML of each document sent to print instead of printing it; the other arguments are
// ignored. impressora() hands out the object's own printer, valid only as long as the object
// lives.
class FiscalContado : public ImpressaoFiscal {
public:
    TVORaPosPrinter p;
    QStringList xmls;
    TVORaPosPrinter& impressora() override { return p; }
    void ImprimirNFe(const QString& xml, const QString&, const QString&, Currency, Currency, Currency) override { xmls << xml; }
};

} // namespace

TEST_F(JanelasCaixa, ReimpressaoPeloTecladoImprimeALinhaEscolhida)
{
    // Taken once, so the rows inserted and the start date expected in the dialog come from the
    // same day.
    const QDate hoje = QDate::currentDate();
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, SITUACAO, FKEMPRESA, TOTAL, DATA_EMISSAO, ID_CLIENTE, XML) "
        "VALUES (1, 31, '1', 'T', 1, 12.5, ?, 1, '<a>1</a>')",
        {hoje});
    // Same number as the first record but another series and another XML, so only the XML shows
    // which of the two was printed.
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, SITUACAO, FKEMPRESA, TOTAL, DATA_EMISSAO, ID_CLIENTE, XML) "
        "VALUES (2, 31, '2', 'O', 1, 40, ?, 1, '<a>2</a>')",
        {hoje});
    FiscalContado fiscal;
    // The registered function returns a pointer to a local object, so it must be cleared before
    // this test ends; the empty call after the key does that.
    definirImpressaoFiscal([&] { return &fiscal; });
    TFrmPDV tela(dados, dialogos, estoque.get());
    tela.executarModal = [&](QDialog& d) {
        auto* r = qobject_cast<TfrmReimprimir*>(&d);
        EXPECT_NE(r, nullptr);
        if (!r)
            return 0;
        EXPECT_TRUE(exibir(r));
        EXPECT_EQ(r->maskInicio()->text(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(r->grade()->rowCount(), 2);
        // The second row is expected to be record 1, so the list puts record 2 first. Choosing it
        // proves that F3 prints the selected row and not simply the top one.
        r->grade()->selectRow(1);
        capturar("i28-reimprimir");
        tecla(r->grade(), Qt::Key_F3);
        tecla(r->grade(), Qt::Key_Escape);
        return 0;
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    QKeyEvent ctrlI(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier);
    QCoreApplication::sendEvent(tela.campoProduto(), &ctrlI);
    definirImpressaoFiscal({});
    // Exactly one entry: a single print, and of the chosen record.
    EXPECT_EQ(fiscal.xmls, QStringList {QStringLiteral("<a>1</a>")});
}
