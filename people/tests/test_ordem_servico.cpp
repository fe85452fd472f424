// Service orders on a real database: lines with their stock, totals and discounts, services,
// finishing with variants, reopening and cancelling, advances, optical prescriptions, garment
// orders with their pictures, the list's search and two terminals numbering at once.
#include "people/lista_os.h"
#include "people/ordem_servico.h"
#include "people/tests/ambiente_os.h"
#include "testsupport/juizes_pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <mutex>
#include <thread>

namespace quorel::teste {
namespace {

using pessoas::AbaOS;
using pessoas::LinhaOS;
using pessoas::OrdemServico;

// Drives service orders from the editor down to the stored rows. Choosing a product fills a line;
// storing it writes the row, moves stock and refreshes the order's totals; finishing, reopening
// and cancelling then work on the stored order by its code. Most checks query the database, so
// what counts is what was written, not what an object remembers. Dialogs are scripted: answers are
// queued before the step that asks, and messages shown are recorded for later checks. Derived
// fixtures turn the company into a garment shop or insert ready-made orders for the list.
class OS : public AmbienteOS {
protected:
    // Walks the recorded dialogs from the newest back and skips entries of other kinds, so a
    // confirmation asked after a message does not hide it. With no message recorded it gives a
    // null string, which compares equal to an empty one.
    QString ultimaMensagem() const
    {
        for (auto it = dialogos.registros.crbegin(); it != dialogos.registros.crend(); ++it)
            if (it->tipo == QLatin1String("mensagem"))
                return it->texto;
        return {};
    }
    // Money is compared as text with two decimals, so 250 and 250.00 in the database read the
    // same. The column name is placed in the SQL text because an identifier cannot be bound as a
    // parameter; only the order's code is.
    QString colunaOS(const char* coluna, int os)
    {
        return dinheiroDe(valor(QStringLiteral("SELECT %1 FROM OS_MASTER WHERE CODIGO = ?").arg(QLatin1String(coluna)).toUtf8().constData(), {os}))
            .toString(2);
    }
    // A stored part line of product `produto` with quantity `qtd`.
    LinhaOS parte(OrdemServico& os, int produto, int qtd, AbaOS aba = AbaOS::Pecas)
    {
        LinhaOS l = os.novaLinha(aba);
        // EXPECT is used here and below because gtest's ASSERT macros return without a value and
        // do not compile in a function that returns one. A failure is therefore reported, but the
        // helper still goes on and returns the line.
        EXPECT_TRUE(os.escolherProduto(l, produto));
        l.qtd = Currency::fromInt(qtd);
        EXPECT_TRUE(os.gravarLinha(l, aba)) << ultimaMensagem().toStdString();
        // The caller gets the line as it stands after storing, with its code, type, price and
        // variant. Tests change this copy and store it again to update the same row, or pass its
        // code to delete it.
        return l;
    }
};

// The part line of the issue: 2, raised to 5, lowered to 3, deleted. The product and its
// component (2 per kit) follow every step; lowering gives the difference back.
TEST_F(OS, LinhaDePecaElevadaReduzidaEExcluidaMoveProdutoEComponente)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    LinhaOS l = parte(os, 10, 2);
    EXPECT_EQ(estoque(10), QStringLiteral("98.000"));
    EXPECT_EQ(estoque(11), QStringLiteral("96.000"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}), 1); // the first line stores the order

    // Only the difference from the stored quantity moves: 3 more kits take 3 of product 10 (98 to
    // 95) and 6 of its component (96 to 90). At 50.00 a kit the parts subtotal becomes 5 x 50 =
    // 250.00.
    l.qtd = Currency::fromInt(5);
    ASSERT_TRUE(os.gravarLinha(l));
    EXPECT_EQ(estoque(10), QStringLiteral("95.000"));
    EXPECT_EQ(estoque(11), QStringLiteral("90.000"));
    EXPECT_EQ(colunaOS("SUBTOTAL_PECAS", os.codigo()), QStringLiteral("250.00"));

    // Lowering from 5 to 3 returns 2 kits and 2 x 2 = 4 components, so 95 becomes 97 and 90
    // becomes 94. The total follows to 3 x 50 = 150.00.
    l.qtd = Currency::fromInt(3);
    ASSERT_TRUE(os.gravarLinha(l)) << ultimaMensagem().toStdString();
    EXPECT_EQ(estoque(10), QStringLiteral("97.000"));
    EXPECT_EQ(estoque(11), QStringLiteral("94.000"));
    EXPECT_EQ(colunaOS("TOTAL_GERAL", os.codigo()), QStringLiteral("150.00"));

    // Deleting asks first, so the answer has to be queued. The remaining 3 kits and 6 components
    // return, which brings both products to their starting 100.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(os.excluirLinha(l.codigo));
    EXPECT_EQ(estoque(10), QStringLiteral("100.000"));
    EXPECT_EQ(estoque(11), QStringLiteral("100.000"));
    EXPECT_EQ(colunaOS("TOTAL_GERAL", os.codigo()), QStringLiteral("0.00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_DETALHE"), 0);
}

// Replacing the product gives the old one back and takes the new one.
TEST_F(OS, TrocaDeProdutoDevolveOAntigoETomaONovo)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    LinhaOS l = parte(os, 10, 2);
    // The copy still carries the stored line's code, so storing it replaces that line instead of
    // adding one. Product 11 is also the component of kit 10: the returned kits first give back 4
    // of it (96 to 100), then the new line takes 4 (100 to 96). The equal figures before and after
    // hide two opposite moves.
    ASSERT_TRUE(os.escolherProduto(l, 11));
    l.qtd = Currency::fromInt(4);
    ASSERT_TRUE(os.gravarLinha(l));
    EXPECT_EQ(estoque(10), QStringLiteral("100.000"));
    EXPECT_EQ(estoque(11), QStringLiteral("96.000"));
}

// The limits are allowed; one beyond is refused with its message and nothing is written
// (neither the line, nor the stock, nor the order row of a new order).
TEST_F(OS, QuantidadeEPrecoForaDosLimitesRecusadosSemNadaGravado)
{
    struct Caso {
        const char* qtd;
        const char* preco;
        const char* mensagem; // empty: accepted
    };
    // The first two rows are one step past a limit, the next two are just below zero, and the last
    // sits on both limits at once. Quantity and price are varied separately so that a message can
    // come from only one of them.
    const Caso casos[] = {
        {"10000", "1", "Quantidade maior que o permitido!"},
        {"1", "1000000", "Valor maior que o permitido!"},
        {"-1", "1", "Quantidade Inválida!"},
        {"1", "-0.01", "Valor Inválido!"},
        {"9999", "999999", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        OrdemServico os(dados, dialogos);
        os.nova();
        // A free-text service needs no product, so the limits are tested on quantity and price
        // alone.
        LinhaOS l = os.novaLinha(AbaOS::Servicos);
        l.discriminacao = QStringLiteral("REPARO");
        l.qtd = *Currency::parse(QString::fromLatin1(c.qtd));
        l.preco = *Currency::parse(QString::fromLatin1(c.preco));
        const bool ok = os.gravarLinha(l, AbaOS::Servicos);
        // A first character of zero means an empty message, so this expects success exactly for
        // the cases that have none.
        EXPECT_EQ(ok, *c.mensagem == 0);
        if (*c.mensagem) {
            EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}), 0);
        }
    }
    // The order is new in each round, so this count over the whole table shows that only the
    // accepted case left a line. Its total is 9999 x 999999 = 9998990001.00, which also shows that
    // the largest allowed product is stored without losing a cent.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_DETALHE"), 1);
    EXPECT_EQ(dinheiroDe(valor("SELECT TOTAL FROM OS_DETALHE")).toString(2), QStringLiteral("9998990001.00"));
}

// A line without a description is refused before anything moves: the stock stays as the
// stored line left it.
TEST_F(OS, LinhaSemDescricaoRecusadaSemMovimento)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    LinhaOS l = parte(os, 10, 1);
    // Quantity and description are changed together: had the stock moved before the description
    // was checked, product 10 would be at 93 instead of 99. The stored quantity must also still be
    // 1.
    l.qtd = Currency::fromInt(7);
    l.discriminacao.clear();
    EXPECT_FALSE(os.gravarLinha(l));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe a Descrição do Produto"));
    EXPECT_EQ(estoque(10), QStringLiteral("99.000"));
    EXPECT_EQ(dinheiroDe(valor("SELECT QTD FROM OS_DETALHE WHERE CODIGO = ?", {l.codigo})).toString(3), QStringLiteral("1.000"));
}

// A part typed on the services tab takes its stock like any part, so a delete or a cancel gives
// back only what was taken; a line without a product keeps its tab's type and counts.
TEST_F(OS, PecaNaAbaDeServicosTomaEstoqueELinhaSemProdutoContaNaAba)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    // The product decides the line's type, not the tab it was typed on. The type in turn decides
    // whether stock moves and which subtotal the line goes to.
    LinhaOS p = parte(os, 11, 4, AbaOS::Servicos);
    EXPECT_EQ(p.tipo, QStringLiteral("P"));
    EXPECT_EQ(estoque(11), QStringLiteral("96.000"));
    LinhaOS s = parte(os, 20, 1, AbaOS::Pecas); // a service typed on the parts tab
    EXPECT_EQ(s.tipo, QStringLiteral("S"));
    LinhaOS livre = os.novaLinha(AbaOS::Servicos);
    livre.discriminacao = QStringLiteral("LIMPEZA");
    livre.preco = Currency::fromInt(30);
    ASSERT_TRUE(os.gravarLinha(livre, AbaOS::Servicos));
    // Lines are listed by type, so the part typed under services shows under parts and the service
    // typed under parts shows under services, next to the free-text one. The subtotals follow:
    // services 80 + 30 = 110.00, parts 4 x 5 = 20.00, together 130.00.
    EXPECT_EQ(os.linhas(AbaOS::Servicos).size(), 2);
    EXPECT_EQ(os.linhas(AbaOS::Pecas).size(), 1);
    EXPECT_EQ(colunaOS("SUBTOTAL_SERVICOS", os.codigo()), QStringLiteral("110.00"));
    EXPECT_EQ(colunaOS("SUBTOTAL_PECAS", os.codigo()), QStringLiteral("20.00"));
    EXPECT_EQ(colunaOS("TOTAL_GERAL", os.codigo()), QStringLiteral("130.00"));

    // Cancelling goes through a separate object that knows the order only by its code, so it must
    // work out what to return from the stored lines.
    pessoas::CicloOS ciclo(dados, dialogos);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(ciclo.cancelar(os.codigo()));
    EXPECT_EQ(estoque(11), QStringLiteral("100.000"));
    EXPECT_EQ(estoque(20), QStringLiteral("0.000")); // a service never moves
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("OS Cancelado Com Sucesso!"));
}

// The two discount entries work in opposite directions: after a percentage is set the value is
// derived from it, and after a value is set the percentage is derived. The caller must run the
// calculation that matches the field just changed, or the other field would keep its old figure.
TEST_F(OS, DescontosPorPercentualEPorValor)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    parte(os, 10, 5); // parts subtotal 250.00
    // 10% of the 250.00 parts subtotal gives 25.00, which leaves 225.00.
    os.definirDinheiro(QStringLiteral("DESC_PERC_PECAS"), Currency::fromInt(10));
    os.descontoPorPercentual();
    EXPECT_EQ(os.dinheiro(QStringLiteral("VL_DESC_PECAS")).toString(2), QStringLiteral("25.00"));
    EXPECT_EQ(os.dinheiro(QStringLiteral("TOTAL_GERAL")).toString(2), QStringLiteral("225.00"));
    // Services subtotal 0: a value gives percentage 0.
    os.definirDinheiro(QStringLiteral("VL_DESC_SERVICOS"), Currency::fromInt(25));
    // Going from value to percentage divides by the subtotal, so an empty services side needs the
    // zero result instead of a division. The parts side is consistent with its own figures: 25.00
    // of 250.00 is still 10%.
    os.descontoPorValor();
    EXPECT_EQ(os.dinheiro(QStringLiteral("DESC_PERC_SERVICOS")).toString(2), QStringLiteral("0.00"));
    EXPECT_EQ(os.dinheiro(QStringLiteral("DESC_PERC_PECAS")).toString(2), QStringLiteral("10.00"));
    // The next stored line keeps the discounts in the totals.
    parte(os, 11, 10);
    // The new line adds 10 x 5 = 50.00, so parts come to 300.00. The discount kept is the value
    // 25.00, not the 10%, which would now be 30.00: 300 - 25 = 275.00. The 25.00 off services,
    // whose subtotal is 0, then lowers the order total to 250.00.
    EXPECT_EQ(colunaOS("TOTAL_PRODUTOS", os.codigo()), QStringLiteral("275.00"));
    EXPECT_EQ(colunaOS("TOTAL_GERAL", os.codigo()), QStringLiteral("250.00"));
}

// A service goes from started to finished and back to started. The restart reopens it but must
// keep the date of the first start, which would otherwise be lost.
TEST_F(OS, ServicoIniciadoFinalizadoEReiniciadoMantemPrimeiroInicio)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    LinhaOS s = parte(os, 20, 1, AbaOS::Servicos);
    EXPECT_FALSE(os.finalizarServico(s.codigo)); // not started: the finish button is off
    // One answer each for the start, the finish and the restart that follow, in that order.
    dialogos.confirmacoes = {true, true, true};
    ASSERT_TRUE(os.iniciarServico(s.codigo));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Serviço Iniciado com Sucesso!"));
    // The start is moved to a past date because a restart on the same day would write the same
    // date, and the check below could not tell a kept start from a new one.
    sql("UPDATE OS_DETALHE SET DATA_INICIO = '2020-01-02' WHERE CODIGO = ?", {s.codigo});
    ASSERT_TRUE(os.finalizarServico(s.codigo));
    EXPECT_EQ(os.linhas().constFirst().situacao, QStringLiteral("F"));
    EXPECT_EQ(os.linhas().constFirst().dataTermino, QDate::currentDate());
    ASSERT_TRUE(os.iniciarServico(s.codigo));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Serviço Reiniciado com Sucesso!"));
    EXPECT_EQ(os.linhas().constFirst().situacao, QStringLiteral("A"));
    EXPECT_EQ(os.linhas().constFirst().dataInicio, QDate(2020, 1, 2));
    // A part line has no progress.
    LinhaOS p = parte(os, 11, 1);
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(os.iniciarServico(p.codigo));
}

// Finished with variants, reopened (and left without saving, then reopened again), then
// finished and cancelled: the variant quantities move once each way.
TEST_F(OS, VariantesNaFinalizacaoReaberturaECancelamento)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    // The picker is a callback, so the editor can ask for a variant without a window. It must be
    // set before the product is chosen. The check inside also guards the line of product 11 added
    // later: being asked about a product without variants would fail the test.
    os.escolherGrade = [](int produto) -> std::optional<pessoas::EscolhaGrade> {
        EXPECT_EQ(produto, 30);
        return pessoas::EscolhaGrade {302, Currency::fromInt(220)};
    };
    LinhaOS l = parte(os, 30, 2);
    EXPECT_EQ(l.grade, 302);
    EXPECT_EQ(l.preco.toString(2), QStringLiteral("220.00")); // the variant's price replaces the product's
    parte(os, 11, 1); // no variant: PRODUTO_GRADE untouched
    // Storing the line has not touched the variant's quantity. That quantity moves at finishing,
    // while product stock moves as soon as the line is stored.
    EXPECT_EQ(grade(302), QStringLiteral("5.000"));

    dialogos.confirmacoes = {true};
    // Finishing takes the line's 2 units from variant 302 (5 to 3). Variant 301 stays at 5, so
    // only the chosen one is moved.
    ASSERT_TRUE(os.finalizar());
    EXPECT_EQ(grade(302), QStringLiteral("3.000"));
    EXPECT_EQ(grade(301), QStringLiteral("5.000"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}).toString().trimmed(), QStringLiteral("F"));

    // Reopening needs the supervisor: refused, nothing changes.
    pessoas::CicloOS ciclo(dados, dialogos);
    // Counts the requests, so the test tells a refusal by the supervisor from a change that failed
    // before anyone was asked.
    int pedidos = 0;
    ciclo.supervisor = [&] {
        ++pedidos;
        return false;
    };
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(ciclo.alterar(os.codigo()));
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(grade(302), QStringLiteral("3.000"));

    // The assignment both marks the session as authorised and gives the callback its result, true.
    ciclo.supervisor = [&] { return dados.vAutorizar = true; };
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(ciclo.alterar(os.codigo()));
    EXPECT_EQ(valor("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}).toString().trimmed(), QStringLiteral("A"));
    // Reopening returns the 2 units at once, so finishing again can take them without counting
    // them twice.
    EXPECT_EQ(grade(302), QStringLiteral("5.000"));
    // The editor left with Esc: the order stays open; a second change asks nothing, moves nothing.
    dialogos.confirmacoes.clear();
    // No answer is queued, since an order already open is simply let through. Returning the
    // variant a second time would show here as 7 instead of 5.
    ASSERT_TRUE(ciclo.alterar(os.codigo()));
    EXPECT_EQ(grade(302), QStringLiteral("5.000"));

    // A new editor loads the order from the database, so the variant taken at this second finish
    // comes from the stored line and not from the picker.
    OrdemServico outra(dados, dialogos);
    ASSERT_TRUE(outra.abrir(os.codigo()));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(outra.finalizar());
    EXPECT_EQ(grade(302), QStringLiteral("3.000"));
    dialogos.confirmacoes = {true};
    // Cancelling a finished order has two things to undo: the variant quantity taken at finishing
    // (3 to 5) and the product stock taken when the lines were stored.
    ASSERT_TRUE(ciclo.cancelar(os.codigo()));
    EXPECT_EQ(grade(302), QStringLiteral("5.000"));
    EXPECT_EQ(estoque(30), QStringLiteral("10.000"));
    EXPECT_EQ(estoque(11), QStringLiteral("100.000"));
    // Cancelled: no change, no second cancel.
    EXPECT_FALSE(ciclo.alterar(os.codigo()));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível alterar OS Cancelada!"));
    EXPECT_FALSE(ciclo.cancelar(os.codigo()));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("OS já está CANCELADO!"));
}

// Closing the picker without a choice keeps the line's price and variant.
TEST_F(OS, SeletorDeGradeFechadoSemEscolhaMantemALinha)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    // An empty optional stands for a picker closed without a choice. The line is still stored,
    // with variant 0 and the product's own price of 200.00.
    os.escolherGrade = [](int) { return std::optional<pessoas::EscolhaGrade>(); };
    LinhaOS l = parte(os, 30, 1);
    EXPECT_EQ(l.grade, 0);
    EXPECT_EQ(l.preco.toString(2), QStringLiteral("200.00"));
}

// The check for lines comes before the order is written, so an empty order is refused without
// leaving a row behind. The count covers the whole table, which starts without orders.
TEST_F(OS, FinalizarSemItensNaoGravaNada)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    EXPECT_FALSE(os.finalizar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe os Itens da OS!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_MASTER"), 0);
}

// An optical order with its prescription; a general shop's order saved with F2 also gets one,
// all measures 0.
TEST_F(OS, OrdemOticaComReceita)
{
    // The company flag is changed before the editor is created and the order started, because a
    // new order gets its prescription fields only in an optical shop.
    sql("UPDATE EMPRESA SET OS_OTICA = 'S' WHERE CODIGO = 1");
    pessoa(50, "MARIA DAS DORES", "111.444.777-35");
    sql("UPDATE PESSOA SET IE = 'ISENTO', CELULAR1 = '11999990000' WHERE CODIGO = 50");
    OrdemServico os(dados, dialogos);
    os.nova();
    ASSERT_FALSE(os.receita.isEmpty());
    // Choosing the customer also copies contact data into the order: the mobile number stored for
    // the person arrives as FONE1, and the name is saved with the order further down.
    ASSERT_TRUE(os.escolherCliente(50));
    EXPECT_EQ(os.valor(QStringLiteral("FONE1")).toString(), QStringLiteral("11999990000"));
    // Measures are typed as text and stored as numbers, so a negative value and a single decimal
    // are both tried: "-1.25" and "31.5", which reads back as 31.50.
    os.receita.insert(QStringLiteral("NUMERO_RECEITA"), QStringLiteral("R-77"));
    os.receita.insert(QStringLiteral("LONGE_OD_ESFERICO"), QStringLiteral("-1.25"));
    os.receita.insert(QStringLiteral("PERTO_OE_DNP"), QStringLiteral("31.5"));
    os.definir(QStringLiteral("LENTE_TIPO"), QStringLiteral("SURFAÇADA"));
    os.definir(QStringLiteral("LENTE_TRAT_ANTIRREFLEXO"), QStringLiteral("S"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(os.salvar());
    EXPECT_EQ(valor("SELECT NUMERO_RECEITA FROM OS_RECEITA WHERE FK_OS_MASTER = ?", {os.codigo()}).toString(), QStringLiteral("R-77"));
    EXPECT_EQ(dinheiroDe(valor("SELECT LONGE_OD_ESFERICO FROM OS_RECEITA WHERE FK_OS_MASTER = ?", {os.codigo()})).toString(2), QStringLiteral("-1.25"));
    EXPECT_EQ(dinheiroDe(valor("SELECT PERTO_OE_DNP FROM OS_RECEITA WHERE FK_OS_MASTER = ?", {os.codigo()})).toString(2), QStringLiteral("31.50"));
    // The test gives the customer to the order alone, so the code in the prescription row must
    // have been filled in from the order while saving.
    EXPECT_EQ(valor("SELECT FK_CLIENTE FROM OS_RECEITA WHERE FK_OS_MASTER = ?", {os.codigo()}).toInt(), 50);
    EXPECT_EQ(valor("SELECT LENTE_TIPO FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}).toString(), QStringLiteral("SURFAÇADA"));
    EXPECT_EQ(valor("SELECT NOME FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}).toString(), QStringLiteral("MARIA DAS DORES"));

    OrdemServico lida(dados, dialogos);
    ASSERT_TRUE(lida.abrir(os.codigo()));
    EXPECT_EQ(lida.receita.value(QStringLiteral("NUMERO_RECEITA")).toString(), QStringLiteral("R-77"));

    sql("UPDATE EMPRESA SET OS_OTICA = 'N' WHERE CODIGO = 1");
    OrdemServico geral(dados, dialogos);
    geral.nova();
    EXPECT_TRUE(geral.receita.isEmpty());
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(geral.salvar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_RECEITA WHERE FK_OS_MASTER = ? AND LONGE_OD_ESFERICO = 0 AND ADICAO_OE = 0", {geral.codigo()}), 1);
}

// An advance paid by card: its row and a cash line "OS.<n>" carrying the card, in one go.
TEST_F(OS, AdiantamentoNoCartaoComLinhaDeCaixa)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    parte(os, 10, 4); // total 200.00
    // The advance lowers what is still owed but not the order's total: 200.00 - 50.00 leaves
    // 150.00 to receive, as checked at the end.
    ASSERT_TRUE(os.receberAdiantamento(4, Currency::fromInt(50), QDate::currentDate()));
    const QString n = QString::number(os.codigo());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_ADIANTAMENTO_PGTO WHERE FK_OS_MASTER = ? AND FK_FORMA_PAGAMENTO = 4 AND VALOR = 50 "
                     "AND LANCADO_CAIXA = 'N' AND DATA_LANCAMENTO = CURRENT_DATE",
                     {os.codigo()}),
              1);
    // The cash table is read without a filter, and the second next() below must fail. This proves
    // that one advance writes exactly one cash line.
    QSqlQuery c = dados.Conexao.executar(QStringLiteral("SELECT DOC, ENTRADA, SAIDA, TIPO_MOVIMENTO, FPG, HISTORICO, FKPLANO, FKCONTA, EMPRESA FROM CAIXA"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), QStringLiteral("OS.") + n);
    EXPECT_EQ(dinheiroDe(c.value(1)).toString(2), QStringLiteral("50.00"));
    EXPECT_EQ(c.value(3).toString(), QStringLiteral("VA"));
    EXPECT_EQ(c.value(4).toInt(), 4);
    EXPECT_EQ(c.value(5).toString(), QStringLiteral("Adiantamento da OS Nº ") + n);
    EXPECT_EQ(c.value(6).toInt(), 3);
    EXPECT_EQ(c.value(7).toInt(), 5);
    EXPECT_FALSE(c.next());
    EXPECT_EQ(os.valorAReceber().toString(2), QStringLiteral("150.00"));
    EXPECT_EQ(os.adiantamentos().value(0).formaDescricao, QStringLiteral("CARTAO"));
}

// Cancelling an order takes back exactly the cash its advances wrote, with the stock, in one
// transaction: the advance's row of this order (also one written before rows named their
// order), not another order's; the message says how much.
TEST_F(OS, CancelamentoEstornaOsAdiantamentosDoCaixa)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    parte(os, 10, 4);
    ASSERT_TRUE(os.receberAdiantamento(4, Currency::fromInt(50), QDate::currentDate()));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FK_OS = ?", {os.codigo()}), 1);
    const QString doc = QStringLiteral("OS.") + QString::number(os.codigo());
    // An advance stored by an earlier version: its row knows the order only by its document.
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, EMPRESA, FKCONTA) "
        "VALUES (9001, CURRENT_DATE, ?, 'ANTIGO', 20, 0, 'VA', 1, 5)",
        {doc});
    // A second order with its own advance of 7.00 acts as the control: its cash line must survive
    // the cancel of the first order.
    OrdemServico outra(dados, dialogos);
    outra.nova();
    parte(outra, 11, 1);
    ASSERT_TRUE(outra.receberAdiantamento(4, Currency::fromInt(7), QDate::currentDate()));

    pessoas::CicloOS ciclo(dados, dialogos);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(ciclo.cancelar(os.codigo()));
    // Both ways of recognising a cash line are searched, the order's code and the document text,
    // so a row missed by either one would be counted.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FK_OS = ? OR DOC = ?", {os.codigo(), doc}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FK_OS = ?", {outra.codigo()}), 1);
    EXPECT_EQ(estoque(10), QStringLiteral("100.000"));
    // The amount is the sum of both removed rows, 50.00 + 20.00 = 70.00, without the other order's
    // 7.00.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("OS Cancelado Com Sucesso!\n\nAdiantamentos da OS: Estornada do caixa a entrada de R$ 70,00."));
}

// A cash line that cannot be written takes the advance with it.
TEST_F(OS, AdiantamentoSemLinhaDeCaixaNaoFica)
{
    OrdemServico os(dados, dialogos);
    os.nova();
    parte(os, 10, 1);
    // The exception has to exist before the trigger that raises it. From then on an insert into
    // CAIXA fails, which forces an error after the point where the advance itself may already have
    // been written.
    sql("CREATE EXCEPTION EX_CAIXA_TESTE 'caixa fechado'");
    sql("CREATE TRIGGER TR_CAIXA_TESTE FOR CAIXA BEFORE INSERT AS BEGIN EXCEPTION EX_CAIXA_TESTE; END");
    // The database error is turned into a false result instead of being thrown at the caller. The
    // empty table below shows that the advance was not kept on its own.
    EXPECT_FALSE(os.receberAdiantamento(1, Currency::fromInt(10), QDate::currentDate()));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_ADIANTAMENTO_PGTO"), 0);
}

// --- garment orders -------------------------------------------------------------------------

class OSRoupa : public OS {
protected:
    // The base setup runs first because the company row changed here must already exist. Product
    // 40 is kept plain, with no components, variants or service flag, so its stock moves one for
    // one with the lines: 50 pieces at 35.00.
    void SetUp() override
    {
        OS::SetUp();
        sql("UPDATE EMPRESA SET LOJA_ROUPA = 'S' WHERE CODIGO = 1");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, SERVICO, COMPOSICAO, GRADE) VALUES "
            "(40, 'CAMISA DRY', 35, 50, 'N', 'N', 'N')");
    }
};

// Follows one garment order from generated lines to cancelling, with the stock of product 40 as
// the running check: 50, 38 after twelve lines, 37 after one more, 38 after a delete and 50 again
// at the end.
TEST_F(OSRoupa, DozeLinhasGeradasCoresFinalizacaoECancelamento)
{
    OrdemServico os(dados, dialogos);
    os.nova(true);
    os.definir(QStringLiteral("FK_PRODUTO"), 40);
    os.definir(QStringLiteral("NOME_TIME"), QStringLiteral("TIGRES FC"));
    // The count arrives as the text of an entry box. "0" generates nothing, while an empty text,
    // tried further down, counts as one line.
    EXPECT_EQ(os.gerarLinhas(QStringLiteral("0")), 0);
    ASSERT_EQ(os.gerarLinhas(QStringLiteral("12")), 12);
    const QList<LinhaOS> ls = os.linhas();
    ASSERT_EQ(ls.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ls[i].numero, QString::number(i + 1));
        EXPECT_EQ(ls[i].tamanho, QStringLiteral("M"));
        EXPECT_EQ(ls[i].cor, QStringLiteral("Preto"));
        EXPECT_EQ(ls[i].qtd.toString(3), QStringLiteral("1.000"));
        EXPECT_EQ(ls[i].preco.toString(2), QStringLiteral("35.00"));
    }
    // Twelve lines of one piece take 12 from 50, and 12 x 35.00 = 420.00 is the subtotal.
    EXPECT_EQ(estoque(40), QStringLiteral("38.000"));
    EXPECT_EQ(colunaOS("SUBTOTAL", os.codigo()), QStringLiteral("420.00"));
    // Emptied box: one line.
    EXPECT_EQ(os.gerarLinhas(QString()), 1);
    EXPECT_EQ(estoque(40), QStringLiteral("37.000"));

    // One colour change touches the given line only. Clearing then sets all 13 lines, the twelve
    // and the extra one, to the same colour, including the one just changed.
    ASSERT_TRUE(os.corLinha(ls[2].codigo, QStringLiteral("Azul Claro")));
    EXPECT_EQ(os.linhas()[2].cor, QStringLiteral("Azul Claro"));
    os.limparCores();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_DETALHE WHERE COR = 'Branco'"), 13);

    // Deleting a garment line gives its stock back.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(os.excluirLinha(os.linhas().constLast().codigo));
    EXPECT_EQ(estoque(40), QStringLiteral("38.000"));

    // Finishing needs the delivery date and the customer.
    EXPECT_FALSE(os.finalizar());
    // The delivery date is checked before the customer, so the first refusal names the date and
    // the second, once a date is set, names the customer. Neither refusal finishes the order, and
    // the third attempt goes through.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe a data do témino do serviço!"));
    os.definir(QStringLiteral("DATA_TERMINO"), QDate::currentDate().addDays(7));
    EXPECT_FALSE(os.finalizar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o cliente!"));
    pessoa(60, "ESCOLA ALFA", "111.444.777-35");
    ASSERT_TRUE(os.escolherCliente(60));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(os.finalizar());
    EXPECT_EQ(valor("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ?", {os.codigo()}).toString().trimmed(), QStringLiteral("F"));

    // Cancelling gives back every line's stock.
    pessoas::CicloOS ciclo(dados, dialogos);
    // No supervisor callback is set on this object, so the session itself is marked as a
    // supervisor's before the cancel.
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(ciclo.cancelar(os.codigo(), true));
    // The deleted line's piece was already returned, so the 12 remaining lines bring 38 back to
    // 50. Returning the deleted one again would give 51.
    EXPECT_EQ(estoque(40), QStringLiteral("50.000"));
}

// In a garment order the discount under DESC_PERC_SERVICOS applies to the single SUBTOTAL: 10% of
// 300.00 is 30.00, leaving 270.00. TOTAL_PRODUTOS is what the list takes off that total, so a
// stored 100.00 shows a remaining balance of 170.00.
TEST_F(OSRoupa, DescontoEntradaESaldoNaLista)
{
    OrdemServico os(dados, dialogos);
    os.nova(true);
    os.definirDinheiro(QStringLiteral("SUBTOTAL"), Currency::fromInt(300));
    os.definirDinheiro(QStringLiteral("DESC_PERC_SERVICOS"), Currency::fromInt(10));
    os.descontoPorPercentual();
    EXPECT_EQ(os.dinheiro(QStringLiteral("VL_DESC_SERVICOS")).toString(2), QStringLiteral("30.00"));
    EXPECT_EQ(os.dinheiro(QStringLiteral("TOTAL_GERAL")).toString(2), QStringLiteral("270.00"));
    os.definirDinheiro(QStringLiteral("TOTAL_PRODUTOS"), Currency::fromInt(100));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(os.salvar());
    pessoas::ListaOS lista(dados, dialogos);
    ASSERT_TRUE(lista.roupa());
    lista.aoMostrar();
    ASSERT_EQ(lista.linhas().size(), 1);
    EXPECT_EQ(dinheiroDe(lista.linhas()[0].value(QStringLiteral("SALDO_RESTANTE"))).toString(2), QStringLiteral("170.00"));
}

// Pictures are kept as paths, not as image data, so a path can outlive its file. Adding does not
// require the file to exist; printing has to cope with the gap.
TEST_F(OSRoupa, ImagensPorCaminhoEImpressaoComLogos)
{
    OrdemServico os(dados, dialogos);
    os.nova(true);
    const QString a = home.filePath(QStringLiteral("frente.png")), b = home.filePath(QStringLiteral("costas.png"));
    for (const QString& f : {a, b}) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(f));
    }
    ASSERT_TRUE(os.adicionarImagem(a));
    // This file is never created. It still gets item number 2, and the print request below falls
    // back to the picture that does exist.
    ASSERT_TRUE(os.adicionarImagem(home.filePath(QStringLiteral("sumiu.png"))));
    const auto im = os.imagens();
    ASSERT_EQ(im.size(), 2);
    EXPECT_EQ(im[0].item, 1);
    EXPECT_EQ(im[1].item, 2);
    EXPECT_EQ(im[0].caminho, a);

    pessoas::ListaOS lista(dados, dialogos);
    pessoas::ImpressaoOS imp = lista.impressao(os.codigo());
    EXPECT_EQ(imp.modelo, QStringLiteral("RelOS_Roupas.fr3"));
    EXPECT_EQ(imp.imagens, (QStringList {a, a})); // one picture found: both logos get it
    EXPECT_EQ(imp.variaveis.value(QStringLiteral("OS")), QStringLiteral("OS %1").arg(os.codigo()));

    // The replacement keeps the entry and changes its path, after which both files are found and
    // the two logo places get different pictures, in item order.
    ASSERT_TRUE(os.trocarImagem(im[1].codigo, b));
    imp = lista.impressao(os.codigo());
    EXPECT_EQ(imp.imagens, (QStringList {a, b}));
    // The print: "OS <n>" answered, both pictures placed.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) {
        const QString pdf = home.filePath(QStringLiteral("roupa.pdf"));
        // The request holds only the template, variables and picture paths; the PDF is produced
        // from it here. The check runs only where pdfimages is installed, so the rest of the test
        // does not depend on that tool.
        pessoas::salvarImpressaoPdf(imp, pdf);
        EXPECT_TRUE(textoDoPdf(pdf).contains(QStringLiteral("OS %1").arg(os.codigo())));
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_TRUE(p.waitForFinished(-1));
        const QStringList linhas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_GE(linhas.size() - 2, 2) << linhas.join(u'\n').toStdString(); // two heading lines, then one per picture
    }
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(os.excluirImagem(im[0].codigo));
    EXPECT_EQ(os.imagens().size(), 1);
}

// --- the list ---------------------------------------------------------------------------------

class ListaOSTeste : public OS {
protected:
    // The orders are inserted directly, not through the editor, because the list tests need exact
    // totals, states, dates and companies, among them an order two months old and one of another
    // company.
    void SetUp() override
    {
        OS::SetUp();
        const QDate hoje = QDate::currentDate();
        const auto ordem = [&](int codigo, const char* nome, const char* total, const char* sit, const QDate& d, int empresa = 1) {
            // The date is passed twice, for issue and start, and the code twice, for the key and
            // the serial number built from it.
            sql("INSERT INTO OS_MASTER (CODIGO, NOME, TOTAL_GERAL, SITUACAO, DATA_EMISSAO, DATA_INICIO, HORA_INICIO, FK_EMPRESA, NUMERO_SERIE) "
                "VALUES (?, ?, ?, ?, ?, ?, CURRENT_TIME, ?, 'SN' || ?)",
                {codigo, QString::fromUtf8(nome), QString::fromLatin1(total), QString::fromLatin1(sit), d, d, empresa, codigo});
        };
        // The first two totals are one cent apart, so a search by 150,5 can show on which side of
        // the value the list cuts.
        ordem(1, "JOAO SILVA", "150.50", "A", hoje);
        ordem(2, "MARIA JOAO", "150.49", "F", hoje);
        ordem(3, "JOSE", "900", "C", hoje);
        ordem(4, "ANTIGA", "10", "A", hoje.addMonths(-2));
        ordem(5, "OUTRA LOJA", "10", "A", hoje, 2);
    }
    QList<int> codigos(const pessoas::ListaOS& l)
    {
        QList<int> r;
        for (const auto& m : l.linhas())
            r << m.value(QStringLiteral("CODIGO")).toInt();
        return r;
    }
};

TEST_F(ListaOSTeste, MesCorrenteNumeroDecrescenteBuscasEAbas)
{
    pessoas::ListaOS l(dados, dialogos);
    l.aoMostrar();
    // Order 4 is from two months ago and order 5 belongs to company 2, so both stay out. The
    // cancelled order 3 is listed and counted: 150.50 + 150.49 + 900.00 = 1200.99.
    EXPECT_EQ(codigos(l), (QList<int> {3, 2, 1}));
    EXPECT_EQ(l.total().toString(2), QStringLiteral("1200.99"));
    l.cliqueTitulo(6);
    // A total is searched as a lower bound, typed with a decimal comma: 150.50 and 900.00 qualify,
    // 150.49 does not. The results come in ascending order of the column clicked.
    l.setTexto(QStringLiteral("150,5"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 3}));
    l.cliqueTitulo(4);
    // By default a name is matched from its start, so JOAO SILVA and JOSE are found but MARIA JOAO
    // is not.
    l.setTexto(QStringLiteral("JO"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 3}));
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    // With partial search switched on for the company, a new list finds JOAO anywhere in the name,
    // which now brings in MARIA JOAO as well.
    pessoas::ListaOS parte(dados, dialogos);
    parte.aoMostrar();
    parte.cliqueTitulo(4);
    parte.setTexto(QStringLiteral("JOAO"));
    EXPECT_EQ(codigos(parte), (QList<int> {1, 2}));
    parte.setTexto(QStringLiteral("%"));
    EXPECT_TRUE(parte.linhas().isEmpty()); // a typed % is a character, not a wildcard
    l.setTexto(QString());
    // The text is cleared first so that only the tab filters. Of the three orders of the month,
    // just order 2 has the finished state F.
    l.setAba(2);
    EXPECT_EQ(codigos(l), (QList<int> {2}));
}

// Letters in the number or total search are bound: an empty list, no error.
TEST_F(ListaOSTeste, LetrasNoNumeroOuTotalDaoListaVaziaEPeriodoInvalidoEAvisado)
{
    pessoas::ListaOS l(dados, dialogos);
    l.aoMostrar();
    for (int coluna : {0, 6}) {
        l.cliqueTitulo(coluna);
        // Setting the text directly goes past the filter on typed characters, so the search itself
        // has to cope with letters. Were the text spliced into the SQL, its quotes would make the
        // condition true for the whole table; as a bound value it matches nothing.
        l.setTexto(QStringLiteral("1' OR '1'='1"));
        EXPECT_TRUE(l.linhas().isEmpty()) << coluna;
        EXPECT_FALSE(l.consulta().aceitaCaractere(u'A'));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_MASTER"), 5);
    // The date has the right form but February has no 31st day, so it is the calendar and not the
    // layout that refuses it. The message quotes the text as typed.
    EXPECT_FALSE(l.filtrarPeriodo(QStringLiteral("31/02/2024"), QStringLiteral("01/03/2024")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("'31/02/2024' não é uma data válida"));
}

// Stores one order with a part and a service, then prints it in both layouts and reads the text
// back from the PDF. Going through pdftotext checks what reached the page and not just the print
// request, so the test is skipped where the tool is absent.
TEST_F(ListaOSTeste, ImpressoesEmPdfLidasPeloPdftotext)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext ausente (pacote poppler-utils)";
    OrdemServico os(dados, dialogos);
    os.nova();
    os.definir(QStringLiteral("NOME"), QStringLiteral("CARLOS ALBERTO"));
    parte(os, 10, 3);
    parte(os, 20, 1, AbaOS::Servicos);
    pessoas::ListaOS l(dados, dialogos);
    for (bool bobina : {false, true}) {
        const pessoas::ImpressaoOS imp = l.impressao(os.codigo(), bobina);
        EXPECT_EQ(imp.modelo, bobina ? QStringLiteral("RelOS80.fr3") : QStringLiteral("RelOS.fr3"));
        const QString pdf = home.filePath(bobina ? QStringLiteral("os80.pdf") : QStringLiteral("os.pdf"));
        pessoas::salvarImpressaoPdf(imp, pdf);
        const QString texto = textoDoPdf(pdf);
        // With QUOREL_CAPTURA set to a folder, the PDFs are copied there for viewing. QFile::copy
        // does not overwrite, so a file left from an earlier run stays as it was.
        if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
            QFile::copy(pdf, captura + u'/' + QFileInfo(pdf).fileName());
        // The expected total is 3 x 50.00 for the kit plus 80.00 for the service, 230.00, printed
        // with a decimal comma.
        for (const QString& t : {QStringLiteral("KIT BATERIA"), QStringLiteral("MAO DE OBRA"), QStringLiteral("CARLOS ALBERTO"),
                                 QStringLiteral("ORDEM DE SERVIÇO Nº %1").arg(os.codigo()), QStringLiteral("230,00")})
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n"
                                           << texto.toStdString();
        if (!bobina) {
            EXPECT_TRUE(texto.contains(QStringLiteral("EM ABERTO"))) << texto.toStdString();
        }
    }
    // The same stored order is printed again: the template follows the company's setting at the
    // time of printing, not the kind of order that was saved.
    sql("UPDATE EMPRESA SET OS_OTICA = 'S' WHERE CODIGO = 1");
    pessoas::ListaOS otica(dados, dialogos);
    EXPECT_EQ(otica.impressao(os.codigo()).modelo, QStringLiteral("RelOS_Otica.fr3"));
}

// Two terminals open orders and store lines at the same time: no number is drawn twice.
TEST_F(OS, DoisTerminaisNumeramOrdensELinhasSemColidir)
{
    const ConfigBanco config = banco.config();
    std::mutex m;
    QList<int> ordens, linhas;
    auto terminal = [&] {
        // Dialogs, connection and session data are created inside the thread. A Qt SQL connection
        // may be used only by the thread that opened it, and separate connections are what make
        // the two runs act as two terminals.
        DialogosRoteiro d;
        TDados t(d);
        t.conectar(config);
        t.idEmpresa = 1;
        t.idUsuario = 2;
        for (int i = 0; i < 8; ++i) {
            OrdemServico os(t, d);
            os.nova();
            LinhaOS l = os.novaLinha(AbaOS::Servicos);
            l.discriminacao = QStringLiteral("REPARO");
            l.preco = Currency::fromInt(10);
            const bool ok = os.gravarLinha(l, AbaOS::Servicos);
            // The lock is taken after the line is stored, so the database work of both threads can
            // overlap. It protects only the two shared lists; taking it earlier would queue the
            // terminals and the test would no longer provoke a collision.
            std::lock_guard g(m);
            EXPECT_TRUE(ok);
            ordens << os.codigo();
            linhas << l.codigo;
        }
    };
    std::thread a(terminal), b(terminal);
    // Both threads must end before the lists are read, and before the locals they capture by
    // reference go out of scope.
    a.join();
    b.join();
    // Two terminals with 8 orders each give 16 numbers. A set drops repeats, so a number drawn
    // twice would make it smaller than 16; the row counts below show that nothing was lost either.
    EXPECT_EQ(QSet<int>(ordens.begin(), ordens.end()).size(), 16);
    EXPECT_EQ(QSet<int>(linhas.begin(), linhas.end()).size(), 16);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_MASTER"), 16);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM OS_DETALHE"), 16);
}

} // namespace
} // namespace quorel::teste
