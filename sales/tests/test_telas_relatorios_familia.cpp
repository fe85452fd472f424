// The products-sold, purchase, family and financial report screens opened from their menu
// registrations: caption, the first look-up rows, the reports written as PDF and read back with
// pdftotext (the margin layout among them), bad input refused before any query, and the
// cash-session picker opening the closing summary to be looked at (pictures with QUOREL_CAPTURA
// under Xvfb at 1024x768).
#include "app/shell/login.h"
#include "app/shell/menu.h"
#include "app/shell/principal.h"
#include "sales/registro.h"
#include "sales/tela_dashboard.h"
#include "pos/cash/fechamento_widget.h"
#include "report/registro.h"
#include "sales/tela_parametros.h"
#include "sales/tests/ambiente_relatorios.h"
#include "sales/tests/telas_relatorios.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"
#include "testsupport/texto_pdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <functional>
#include <memory>

namespace quorel::teste {
namespace {

using namespace vendas;

// Fixture for the remaining report screens, with data that also covers purchases, quotes, card and
// cash movements. The tests open a screen with abrir, choose its filters, press F4 and then look
// at the request left in pedidos, or at the message when the input was refused.
class TelasRelatoriosFamilia : public TelasDeRelatorio<AmbienteRelatoriosFamilia> {
protected:
    // Selects a row by its exact text, including case and leading spaces. findText gives -1 for a
    // missing text, and setting that index would clear the list, so the ASSERT stops here first.
    // It leaves just this helper, and the calling test goes on.
    static void escolher(QComboBox* cb, const QString& texto)
    {
        const int i = cb->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        cb->setCurrentIndex(i);
    }
};

TEST_F(TelasRelatoriosFamilia, CadaTelaPeloSeuItemAtePdf)
{
    struct Caso {
        const char* item;
        const char* titulo;
        const char* primeiraLista; // the first look-up's "all" row, or ""
        // May be empty for a screen that is printed with its default filters; the loop tests it
        // before the call.
        std::function<void(TelaParametros*)> preparar;
        const char* modelo;
        // Texts that must all be found in the PDF, among them the line that repeats the chosen
        // filters.
        QStringList noPdf;
    };
    auto marcarMarco = [](TelaParametros* f) {
        // Some screens have no period box and return null here; their dates apply without it.
        if (f->caixaPeriodo())
            f->caixaPeriodo()->setChecked(true);
        // March 2026 is set in both fields, so the result does not depend on the current month
        // that the screens propose.
        f->dataInicio()->setText(QStringLiteral("01/03/2026"));
        f->dataFim()->setText(QStringLiteral("31/03/2026"));
    };
    // Where one window serves two layouts, the choice made in preparar decides the template:
    // purchases give RelHist_Compras.fr3 by default and RelHist_ComprasD.fr3 with the second row
    // of combo(1). The card report is left without a period and prints the open range 01/01/1900
    // to 01/12/9999. The lambdas may hold marcarMarco by reference because the table is used up
    // within this test.
    const Caso casos[] = {
        {"MNRelvendaProd", "Histórico de Vendas de Produtos - Data", "  <todos os produtos>", [](TelaParametros* f) { f->combo(7)->setCurrentIndex(0); }, "RelProdutoVendaR.fr3", {"SAL GROSSO", "FEIJAO CARIOCA 1KG", "<Todos>"}},
        {"MnRelVendasProdClie", "Histórico de Vendas de Produtos p/ Clientes", "  <Todos os Clientes>", [&](TelaParametros* f) {
             // The client and the period are both chosen, since the heading expected in the PDF
             // repeats the two.
             escolher(f->combo(0), QStringLiteral("MARIA JOSE SOUZA"));
             marcarMarco(f);
         },
         "RelHistoricoVendaProdutoClienteR.fr3",
         {"KIT CAFE DA MANHA", "CLIENTE:MARIA JOSE SOUZA PERÍODO DE:01/03/2026 ATÉ 31/03/2026"}},
        {"MnRelVendasProdVdd", "Histórico de Vendas de Produtos p/ Vendedor", "  <Todos os Clientes>", [](TelaParametros* f) { f->combo(4)->setEditText(QStringLiteral("Detalhado")); }, "RelHistoricoVendaProdutoVdd.fr3", {"VENDAS DE PRODUTOS POR VENDEDOR - DETALHADO", "DORA"}},
        {"MnListagemdeCompras", "Histórico de Compras", "<todos os fornecedores>", {}, "RelHist_Compras.fr3", {"HISTÓRICO DE COMPRAS", "JOSEFINA FORNECEDORA", " FORNECEDOR:<todos os fornecedores>"}},
        {"MNHistoricodeCompras1", "Histórico de Compras", "<todos os fornecedores>", [](TelaParametros* f) { f->combo(1)->setCurrentIndex(1); }, "RelHist_ComprasD.fr3", {"HISTÓRICO DE COMPRAS - DETALHADO", "ATACADO SEM MARCA"}},
        {"MnListadeOramento", "Parâmetros - Orçamento", "<todas as empresas>", {}, "RelHistOrcamento.fr3", {"HISTÓRICO DE ORÇAMENTOS", "ANA PAULA"}},
        {"MNProdutosmaislucrativos", "Produtos - Mais Lucrativo", "", [](TelaParametros* f) { f->campoTexto(0)->setText(QStringLiteral("3")); }, "RelVendasLucro.fr3", {"3 PRODUTOS MAIS LUCRATIVOS", "202,00"}},
        {"MNDiriodeCaixa", "Parâmetros - Diário de Caixa", "", [](TelaParametros* f) { f->campoTexto(0)->setText(QStringLiteral("10/03/2026")); }, "RelDiario.fr3", {"DATA:10/03/2026", "MARIA"}},
        {"MNMapadeAnliseFinanceira", "Parâmetros - Vendas por Forma de Pgto", "<todas as empresas>", {}, "RelVendasFpg.fr3", {"VENDAS POR FORMA DE PAGAMENTO", "1.040,00"}},
        {"MNRelatriodeCartao", "Parâmetros - Financeiro Cartão", "<todas as empresas>", {}, "RelFinanceiroCartao.fr3", {"FINANCEIRO - CARTÃO", "Empresa:<todas as empresas> | Periodo de :01/01/1900 até 01/12/9999"}},
        {"RelatrioporPlanodeContas1", "Parâmetros - Financeiro Plano Conta", "<todas as empresas>", [](TelaParametros* f) { f->combo(3)->setCurrentIndex(1); }, "RelFinanceiroPlanoD.fr3", {"DESPESAS", "DEP"}},
        {"MnRelProdPrecoAlterados1", "Produto Preço Alterado", "", marcarMarco, "RelProdutoPreco.fr3", {"PRODUTOS COM PREÇO ALTERADO", "FEIJAO CARIOCA 1KG", "PERÍODO DE 01/03/2026 ATÉ 31/03/2026"}},
        {"MNFluxodeCaixa", "Parâmetros - Resumo Financeiro", "", [](TelaParametros* f) { f->campoTexto(0)->setText(QStringLiteral("10/03/2026")); }, "RelFinanceiro.fr3", {"RESUMO FINANCEIRO POR CONTA", "960,00", "CONTAS A RECEBER", "DATA:10/03/2026 | EMPRESA:<todas as empresas>"}},
        {"MNBalanoFinanceiro", "Parâmetros - Balanço Financeiro", "", marcarMarco, "RelBalancoFi.fr3", {"BALANÇO FINANCEIRO", "PARCELA-ZE", "PERÍODO DE :01/03/2026ATÉ: 31/03/2026 | EMPRESA:<todas as empresas>"}},
    };
    for (const auto& c : casos) {
        // Adds the menu item to each failure message of this round, including those from the
        // helpers.
        SCOPED_TRACE(c.item);
        // The requests of the previous case would otherwise break the size check and leave first()
        // on the wrong report.
        pedidos.clear();
        auto f = abrir(c.item);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo));
        // An empty text means that the first list is not checked for this screen, so combo(0) is
        // not touched.
        if (*c.primeiraLista) {
            EXPECT_EQ(f->combo(0)->currentText(), QString::fromUtf8(c.primeiraLista));
        }
        ASSERT_TRUE(exibir(f.get()));
        // Calling an empty std::function would throw, so the cases with {} skip this step.
        if (c.preparar)
            c.preparar(f.get());
        capturar(f.get(), QStringLiteral("relatorio-") + QString::fromLatin1(c.item));
        // The key goes to the window itself, not to a field, so F4 must work whatever has the
        // focus.
        tecla(f.get(), Qt::Key_F4);
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos.first().modelo, QString::fromLatin1(c.modelo));
        const QString texto = pdf(pedidos.first());
        // EXPECT and not ASSERT, so one run reports each text that is missing from the PDF.
        for (const auto& t : c.noPdf)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n"
                                           << texto.toStdString();
        tecla(f.get(), Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(TelasRelatoriosFamilia, MargemDeContribuicaoNoSeuLayout)
{
    auto f = abrir("MNRelvendaProd");
    ASSERT_TRUE(f);
    ASSERT_TRUE(exibir(f.get()));
    // The code look-up chooses the product in the description and reference look-ups.
    escolher(f->combo(2), QStringLiteral("2"));
    // Choosing code 2 has to move the other two look-ups to the same product, because the three
    // lists show one choice in different ways.
    EXPECT_EQ(f->combo(0)->currentText(), QStringLiteral("FEIJAO CARIOCA 1KG"));
    EXPECT_EQ(f->combo(1)->currentText(), QStringLiteral("FJ-1"));
    // The link also works the other way: the "all" row of the description puts the code back to
    // "0".
    f->combo(0)->setCurrentIndex(0);
    EXPECT_EQ(f->combo(2)->currentText(), QStringLiteral("0"));
    escolher(f->combo(7), QStringLiteral("Margem de Contribuição"));
    capturar(f.get(), QStringLiteral("relatorio-margem-parametros"));
    tecla(f.get(), Qt::Key_F4);
    ASSERT_EQ(pedidos.size(), 1);
    // The document is prepared here rather than through pdf(), so that the same request can also
    // be asked where its template comes from.
    const auto doc = relatorio::prepararRelatorio(pedidos.first().modelo, pedidos.first().dados, pedidos.first().respostas());
    // Proves that the margin layout is the one built into the program, so the column texts below
    // are checked against that layout.
    EXPECT_EQ(relatorio::carregarModelo(pedidos.first().modelo, pedidos.first().dados).origem, relatorio::ModeloCarregado::Origem::Programa);
    const QString texto = textoDoPdf(doc);
    for (const char* t : {"RELATÓRIO DE VENDAS POR PRODUTO - MARGEM DE CONTRIBUIÇÃO", "FATURAMENTO", "MARGEM DE CONTRIBUIÇÃO", "VARIÁVEL",
                          "QUANTIDADE", "PR. VENDA", "PR. CUSTO", "MCT", "MC%", "COB%", "MERCEARIA BOA VISTA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n"
                                                          << texto.toStdString();
    // FEIJAO: 4 net units, 150,00 sold, 28,00 at cost, 12,00 margin at 30 %; the totals of QTD,
    // TOTAL and CUT_TOTAL.
    const auto linha = [&](const QString& comeco) {
        // Returns the first line that contains the text, with the spaces between columns reduced
        // to one, so the exact position on the page does not matter. When no line matches, the
        // empty string makes the comparison fail.
        for (const auto& l : texto.split(u'\n'))
            if (l.contains(comeco))
                return l.simplified();
        return QString();
    };
    // Here 4,000 units at a cost of 7,00 give the 28,00 in the cost total, and the row begins with
    // the product code 2.
    EXPECT_EQ(linha(QStringLiteral("FEIJAO CARIOCA 1KG")), QStringLiteral("2 FEIJAO CARIOCA 1KG 4,000 33,33 150,00 7,00 28,00 0,00 12,00 30,00 0,00"));
    // A product whose net quantity is zero keeps its row with price and cost, while the amounts
    // and percentages are printed as 0,00 and not as a failed division.
    EXPECT_EQ(linha(QStringLiteral("CAMISETA")), QStringLiteral("3 CAMISETA BASICA ALGODAO PENTEADO 0,000 100,00 0,00 8,00 0,00 0,00 0,00 0,00 0,00"));
    // With 4 units, 150,00 and 28,00 from the row above and zeros from the second, the other
    // products account for 6 units, 265,00 and 60,00.
    EXPECT_EQ(linha(QStringLiteral("TOTAL GERAL:")), QStringLiteral("TOTAL GERAL: 10,000 415,00 88,00"));
}

// Back from the preview the history's look-ups are on "all" again and the dates on the month so
// far; the check box, the kind and the order keep what was chosen.
TEST_F(TelasRelatoriosFamilia, HistoricoReativadoVoltaAoTodos)
{
    auto f = abrir("MNHistoricodeCompras1");
    ASSERT_TRUE(f);
    ASSERT_TRUE(exibir(f.get()));
    // The activation is sent by hand because a real one depends on the window manager. sendEvent
    // delivers it at once and does not take ownership, so the same event on the stack serves
    // twice.
    QEvent ativa(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f.get(), &ativa); // the first activation changes nothing
    // Each filter is moved away from its default, so that what is reset and what is kept can be
    // told apart after the second activation.
    escolher(f->combo(0), QStringLiteral("JOSEFINA FORNECEDORA"));
    f->combo(1)->setCurrentIndex(1);
    f->combo(3)->setCurrentIndex(2);
    f->caixaPeriodo()->setChecked(true);
    f->dataInicio()->setText(QStringLiteral("01/03/2026"));
    f->dataFim()->setText(QStringLiteral("31/03/2026"));
    tecla(f.get(), Qt::Key_F4);
    ASSERT_EQ(pedidos.size(), 1);
    // The filter line is checked before the reset: the request must carry the choices made at the
    // time of F4.
    EXPECT_EQ(pedidos.first().variaveis.value(QStringLiteral("PARAMETRO")),
              QStringLiteral(" FORNECEDOR:JOSEFINA FORNECEDORA | PERÍODO DE:01/03/2026 ATÉ 31/03/2026"));
    // Stands for the return from the preview. The look-up and the dates go back to their defaults
    // during this call.
    QCoreApplication::sendEvent(f.get(), &ativa);
    EXPECT_EQ(f->combo(0)->currentText(), QStringLiteral("<todos os fornecedores>"));
    EXPECT_EQ(f->dataInicio()->text(), dataBr(inicioDoMes(QDate::currentDate())));
    EXPECT_EQ(f->dataFim()->text(), dataBr(QDate::currentDate()));
    // These three choices must survive the same reset that cleared the supplier and the dates.
    EXPECT_TRUE(f->caixaPeriodo()->isChecked());
    EXPECT_EQ(f->combo(1)->currentText(), QStringLiteral("DETALHADO"));
    EXPECT_EQ(f->combo(3)->currentText(), QStringLiteral("VALOR"));
}

TEST_F(TelasRelatoriosFamilia, EntradaRuimNaoConsulta)
{
    auto r = abrir("MNProdutosMaisVendidos");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Produtos - Mais Vendidos"));
    ASSERT_TRUE(exibir(r.get()));
    EXPECT_EQ(r->campoTexto(0)->text(), QStringLiteral("1"));
    // A word instead of a number: the screen must refuse it with its own message and not read it
    // as zero.
    r->campoTexto(0)->setText(QStringLiteral("dez"));
    tecla(r.get(), Qt::Key_F4);
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe a quantidade de produtos!"));
    // Leaving the start date puts the end on the last day of its month.
    r->dataInicio()->setText(QStringLiteral("10/02/2026"));
    // setText does not emit editingFinished, so leaving the field is imitated by hand. From
    // 10/02/2026 the end becomes 28/02/2026, as 2026 is not a leap year.
    emit r->dataInicio()->editingFinished();
    EXPECT_EQ(r->dataFim()->text(), QStringLiteral("28/02/2026"));
    // The least profitable have no order list.
    auto menos = abrir("MNProdutosmenoslucrativos");
    ASSERT_TRUE(menos);
    // combo() gives null for a list that the screen does not have, so code shared between the
    // screens has to test for it.
    EXPECT_EQ(menos->combo(2), nullptr);

    auto fin = abrir("MNFluxodeCaixa");
    ASSERT_TRUE(fin);
    ASSERT_TRUE(exibir(fin.get()));
    // The form of the date is right but February has no day 31, so the check must go by the
    // calendar and not by the pattern.
    fin->campoTexto(0)->setText(QStringLiteral("31/02/2026"));
    tecla(fin.get(), Qt::Key_F4);
    // The list is shared by the windows of this test, so it also confirms that the refused screen
    // above left no request.
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), kDataInvalida);

    // An empty result: the template without rows.
    auto bal = abrir("MNBalanoFinanceiro");
    ASSERT_TRUE(bal);
    ASSERT_TRUE(exibir(bal.get()));
    bal->dataInicio()->setText(QStringLiteral("01/01/2020"));
    bal->dataFim()->setText(QStringLiteral("31/01/2020"));
    // Company and period are chosen so that no row matches.
    escolher(bal->combo(1), QStringLiteral("OUTRA"));
    tecla(bal.get(), Qt::Key_F4);
    // No data is not an error: unlike the refused inputs above, the request is made and the PDF
    // still has its title.
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pdf(pedidos.first()).contains(QStringLiteral("BALANÇO FINANCEIRO")));
}

TEST_F(TelasRelatoriosFamilia, ResumoCaixaAbreOFechamentoParaVer)
{
    // The logged-in user differs from the owner of the session on purpose: the closing window must
    // show this name in its caption while it loads the session of user 1.
    dados.vUsuario = QStringLiteral("GERENTE");
    // The session's stored summary, which the window shows as it is.
    sql("INSERT INTO RESUMO_CAIXA (CODIGO, LOTE, USUARIO, FLAG, TIPO, HISTORICO, ENTRADA, SAIDA) VALUES (1, 7, 1, 'A', 'D', 'DINHEIRO', 190, 0)");
    auto f = abrir("ResumoCaixa1");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Parâmetros - Resumo  Caixa"));
    ASSERT_TRUE(exibir(f.get()));
    // Nothing is chosen yet, so the first of the two refusals is expected, the one about the user.
    tecla(f.get(), Qt::Key_F4);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o usuário!"));
    f->campoTexto(0)->setText(QStringLiteral("10/03/2026"));
    // The session list depends on the date and the user. The date is typed first, and choosing the
    // user then fills the list.
    escolher(f->combo(1), QStringLiteral("ADMIN"));
    ASSERT_EQ(f->combo(2)->count(), 1);
    EXPECT_EQ(f->combo(2)->currentText(), QStringLiteral("08:00 - 17:30  CAIXA 01"));
    capturar(f.get(), QStringLiteral("relatorio-ResumoCaixa1"));
    QString titulo;
    // The values are copied out while the closing window is open, because the window may not be
    // used after F4 has returned.
    int tag = 0, lote = 0, usuario = 0, linhas = 0;
    // Has to be set up before F4: that key opens a modal window and does not return until it is
    // closed, so code after the key press could not reach it.
    quandoAparecer([] { return qobject_cast<pos::TfrmResumoCaixa*>(QApplication::activeModalWidget()); },
                   [&](pos::TfrmResumoCaixa* r) {
        titulo = r->windowTitle();
        tag = r->logica().tag();
        lote = r->logica().lote();
        usuario = r->logica().usuario();
        linhas = int(r->logica().linhas().size());
        capturar(r, QStringLiteral("relatorio-ResumoCaixa1-fechamento"));
        // Ends the modal window. Without this the F4 below would not return and the test would
        // hang.
        r->reject();
    });
    tecla(f.get(), Qt::Key_F4);
    EXPECT_EQ(titulo, QStringLiteral("Fechamento de Caixa - Usuário:GERENTE"));
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(lote, 7);
    EXPECT_EQ(usuario, 1);
    // One line, the row inserted at the start of the test: the window shows the stored summary.
    EXPECT_EQ(linhas, 1);
    // Another user on a day without movement: no session, and F4 asks for one.
    escolher(f->combo(1), QStringLiteral("MARIA"));
    // This user has a session of their own on the same day, so the list has been filled again for
    // the new user.
    EXPECT_EQ(f->combo(2)->count(), 1);
    f->campoTexto(0)->setText(QStringLiteral("11/03/2026"));
    // The user was changed in between, so choosing this one again is a real change of index. It
    // fills the list for the new date, which has no session.
    escolher(f->combo(1), QStringLiteral("ADMIN"));
    EXPECT_EQ(f->combo(2)->count(), 0);
    tecla(f.get(), Qt::Key_F4);
    // The user is chosen now, so the check gets past the first refusal and stops at the missing
    // session.
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o Caixa!"));
}

// The dashboard stands in the main window's centre for a user whose DASHBOARD is 'S', and only then.
TEST_F(TelasRelatoriosFamilia, DashboardNaJanelaPrincipalSoParaQuemTem)
{
    registrarTelas();
    for (const char* flag : {"S", "N"}) {
        SCOPED_TRACE(flag);
        // MATCHING (CODIGO) rewrites the same user in both rounds, so the DASHBOARD flag is the
        // one value that differs between them. The password is stored encrypted, as the login
        // below is given the plain text.
        sql("UPDATE OR INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR, DASHBOARD) VALUES (1, 'ADMIN', ?, 'C', 'S', 'S', ?) "
            "MATCHING (CODIGO)",
            {TDados::Crypt(QStringLiteral("C"), QStringLiteral("123")), QString::fromLatin1(flag)});
        PrincipalLogica::Servicos servicos;
        // Takes the place of the login window: the user is logged in through LoginLogica, with the
        // data loaded before access is asked for, so no dialog waits for input.
        servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
            LoginLogica l(d, g);
            l.carregar();
            l.acessar(QStringLiteral("ADMIN"), QStringLiteral("123"), 1);
            return false;
        };
        // The window lives for one round, so the second user starts without a dashboard left over
        // from the first.
        TfrmPrincipal janela(dados, dialogos, servicos);
        janela.resize(1024, 768);
        janela.show();
        ASSERT_TRUE(janela.FormShow()) << dialogos.mensagens().join(u'|').toStdString();
        // Stopped so that the timer cannot fire while the checks below wait for events.
        janela.Timer3()->stop();
        if (*flag == 'S') {
            // The cast gives null both when there is no dashboard and when another kind of widget
            // stands there, and the ASSERT catches the two.
            auto* d = qobject_cast<TFDashbordGeral*>(janela.dashboard());
            ASSERT_NE(d, nullptr) << dialogos.mensagens().join(u'|').toStdString();
            // The dashboard must be embedded: window() of a separate top-level window would be the
            // dashboard itself.
            EXPECT_EQ(d->window(), &janela);
            // It may become visible only after events have been handled, so the test waits for it
            // and does not check at once.
            ASSERT_TRUE(esperarAte([d] { return d->isVisible(); }));
            EXPECT_TRUE(d->rotulo(QStringLiteral("lblVendaTotal"))->isVisible());
            capturar(&janela, QStringLiteral("principal-dashboard"));
        } else {
            EXPECT_EQ(janela.dashboard(), nullptr);
            // The children are searched as well, so a dashboard that was created but not handed
            // out by dashboard() would also be noticed.
            EXPECT_TRUE(janela.findChildren<TFDashbordGeral*>().isEmpty());
        }
    }
}

} // namespace
} // namespace quorel::teste
