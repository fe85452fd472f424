// The cash book tab, its entry form and the receipt screens opened for real and driven by keys.
#include "testsupport/espera.h"
#include "app/tests/ambiente.h"
#include "pos/cash/caixa_livro_widget.h"
#include "pos/cash/recibo_widget.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::digitar;
using quorel::teste::exibir;
using quorel::teste::tecla;

namespace {

// With QUOREL_CAPTURA naming a folder (a run under a real X display), the whole screen is saved
// there as PNG.
void capturar(const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    // An ordinary run leaves here before any waiting, so the capture calls in the tests cost
    // nothing unless a folder is named.
    if (pasta.isEmpty())
        return;
    // A dialog just shown is mapped and painted by the X server a moment later.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // execute returns once the shell has ended, so the picture shows this step and not a later
    // one. Its result is not looked at: a failed capture does not fail the test.
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %1/%2.png").arg(pasta, QString::fromLatin1(nome))});
}

// Seeds one company, one user with rights on both screens, a cash account, two chart items, six
// cash entries and one receipt. The row counts, codes and texts expected by the tests below come
// from these rows, so a change here means changing them too.
class JanelasLivro : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, PESQUISA_POR_PARTE, CIDADE, UF) VALUES (1, 'LOJA', 'LOJA CENTRO', 'S', 'CAMPINAS', 'SP')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnCaixa', 'Livro de Caixa', 1, 2)");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (2, 'MnRecibo', 'Recibo', 1, 2)");
        // FKTELA points at the TELAS rows above, whose TELA names are the ones each test puts in
        // dados.aMenu. User 7 may do everything in the cash book, but not delete receipts.
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (2, 7, 'S', 'S', 'S', 'N')");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (10, 'CAIXA GERAL', 'C', 'S', 1)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (5, 'RECEITAS DIVERSAS', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (7, 'DESPESAS FIXAS', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
        const QDate hoje = QDate::currentDate();
        // Two of the five contain ALUG, the first and the fourth, and the first has it in
        // mid-text: a search by prefix alone would find one row instead of two.
        const char* historicos[] = {"PAGTO ALUGUEL", "VENDA BALCAO", "CONTA DE LUZ", "ALUGUEL SALA", "DEPOSITO"};
        // Odd entries are income on chart item 5, even ones expense on item 7. For i = 3 the row
        // has DOC3, ENTRADA 30.50 and SAIDA 0; for i = 4 it has DOC4, ENTRADA 0 and SAIDA 28.
        for (int i = 1; i <= 5; ++i)
            sql("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, FKCONTA, FKPLANO, FPG, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, "
                "BLOQUEADO) VALUES (?, ?, 1, 10, ?, 1, ?, ?, ?, ?, 'RD', 'N')",
                {i, hoje, i % 2 ? 5 : 7, QStringLiteral("DOC%1").arg(i), QString::fromLatin1(historicos[i - 1]),
                 i % 2 ? QStringLiteral("%1.50").arg(i * 10) : QStringLiteral("0"),
                 i % 2 ? QStringLiteral("0") : QStringLiteral("%1").arg(i * 7)});
        // Two months old, so it must stay out of the list the tab opens with: the test expects 5
        // rows, not 6.
        sql("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, FKCONTA, FKPLANO, FPG, HISTORICO, ENTRADA, SAIDA) "
            "VALUES (6, ?, 1, 10, 5, 1, 'SALDO INICIAL', 500, 0)",
            {hoje.addMonths(-2)});
        sql("INSERT INTO RECIBO (CODIGO, FKEMPRESA, DATA_EMISSAO, NOMINAL, REFERENTE1, VALOR, SITUACAO) VALUES (1, 1, ?, 'JOSE DA SILVA', "
            "'ALUGUEL', 1234.56, 'A')",
            {hoje});
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
    }
};

TEST_F(JanelasLivro, CaixaPesquisaUmaVezAposDigitarENovoPeloTeclado)
{
    // Set before the tab is built, so that it opens under its own TELAS row.
    dados.aMenu = QStringLiteral("MnCaixa");
    TfrmCaixa tela(dados, dialogos);
    tela.resize(1000, 700);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.grade()->rowCount(), 5);
    EXPECT_EQ(tela.grade()->horizontalHeaderItem(0)->text(), QStringLiteral(">>Código"));
    // Entry 5 in the first row means the list opens with the highest code on top.
    EXPECT_EQ(tela.grade()->item(0, 0)->text(), QStringLiteral("5"));
    // hasFocus is true only in the active window, and a run without a window manager may not
    // activate it; the focus is required only when the window is active.
    EXPECT_TRUE(tela.edtLoc()->hasFocus() || !tela.isActiveWindow());
    capturar("i29-caixa");

    // The header's signal is emitted directly, which avoids depending on where the column lies on
    // screen. The count stays at 5 because choosing a column filters nothing.
    emit tela.grade()->horizontalHeader()->sectionClicked(CaixaLivroLogica::Historico);
    EXPECT_EQ(tela.grade()->rowCount(), 5);
    // Typing runs no search per key: the list changes once, after a pause.
    tela.edtLoc()->setFocus();
    digitar(tela.edtLoc(), QStringLiteral("alug"));
    EXPECT_EQ(tela.edtLoc()->text(), QStringLiteral("ALUG"));
    EXPECT_EQ(tela.grade()->rowCount(), 5);
    EXPECT_TRUE(teste::esperarAte([&] { return tela.grade()->rowCount() == 2; }));
    capturar("i29-caixa-pesquisa");

    int aberto = -1;
    // Stands in for opening the entry form: the handler builds the form, drives it and lets it go
    // before the key press returns. It holds local variables by reference, so it must not be
    // called after this test ends.
    tela.logica().abrirLancamento = [&](int codigo) {
        aberto = codigo;
        TfrmCadCaixa f(dados, dialogos, codigo, &tela);
        EXPECT_TRUE(exibir(&f));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lançamento Financeiro"));
        f.logica().fkplano = 0;
        tecla(&f, Qt::Key_F5); // nothing chosen: refused, the form stays
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Selecione Plano de contas!"));
    };
    tecla(tela.grade(), Qt::Key_F2);
    // aberto began at -1, so 0 proves both that F2 reached the handler and that it asked for a new
    // entry rather than a stored one.
    EXPECT_EQ(aberto, 0);
    tela.hide();

    // The entry form on its own, on a stored entry: the chart item's side is the one typed.
    TfrmCadCaixa f(dados, dialogos, 4, nullptr);
    ASSERT_TRUE(exibir(&f));
    EXPECT_EQ(f.logica().historico, QStringLiteral("ALUGUEL SALA"));
    capturar("i29-lancamento");
}

TEST_F(JanelasLivro, ReciboComPainelDeImpressaoEFormulario)
{
    dados.aMenu = QStringLiteral("MnRecibo");
    TfrmRecibo tela(dados, dialogos);
    tela.resize(1000, 700);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.grade()->rowCount(), 1);
    EXPECT_EQ(tela.grade()->item(0, 3)->text(), QStringLiteral("1.234,56"));
    auto* painel = tela.findChild<QGroupBox*>();
    QGroupBox* impressao = nullptr;
    // Found by its title, since the screen may hold other group boxes.
    for (auto* g : tela.findChildren<QGroupBox*>())
        if (g->title() == QStringLiteral("Impressão | Recibo"))
            impressao = g;
    ASSERT_NE(painel, nullptr);
    ASSERT_NE(impressao, nullptr);
    EXPECT_FALSE(impressao->isVisible());
    tecla(tela.grade(), Qt::Key_F4);
    EXPECT_TRUE(impressao->isVisible());
    capturar("i29-recibo");

    tela.logica().abrirCadastro = [&](CadReciboLogica& c) {
        TfrmCadRecibo f(c, &tela);
        EXPECT_TRUE(exibir(&f));
        auto campos = f.findChildren<QLineEdit*>();
        EXPECT_EQ(campos.value(0)->text(), QString::number(c.codigo));
        // The amount in words follows the typed value.
        QLineEdit* valor = nullptr;
        // There is no break, so the last field showing 0,00 is the one kept; the amount must still
        // be at zero when this runs.
        for (auto* e : campos)
            if (e->text() == QStringLiteral("0,00"))
                valor = e;
        ASSERT_NE(valor, nullptr);
        // setText emits textChanged but not textEdited, so the words have to follow any change of
        // the text and not only keystrokes.
        valor->setText(QStringLiteral("10,00"));
        bool achou = false;
        for (auto* e : campos)
            achou = achou || e->text() == QStringLiteral("DEZ REAIS");
        EXPECT_TRUE(achou);
        tecla(&f, Qt::Key_F5);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Informe o campo Recebido de!"));
    };
    tecla(tela.grade(), Qt::Key_F2);
    // The single message is the refusal inside the handler, so this also proves that F2 opened the
    // form.
    EXPECT_EQ(dialogos.mensagens().size(), 1);
    tela.hide();

    CadReciboLogica c(dados, dialogos);
    // The stored receipt is loaded into the logic first; the form is then built over it.
    ASSERT_TRUE(c.abrir(1));
    TfrmCadRecibo f(c, nullptr);
    ASSERT_TRUE(exibir(&f));
    capturar("i29-cadrecibo");
}

} // namespace
