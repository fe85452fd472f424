// The sales list on a real database: the period, status and kind tabs and the column search;
// the cancellation's refusals, its supervisor and its reversal of stock, serials and money in one
// transaction; the roll reprint read back by the virtual receipt printer.
#include "base/home.h"
#include "pos/printing/impressao.h"
#include "sales/devolucao.h"
#include "sales/pedidos_venda.h"
#include "sales/tests/ambiente_vendas_registradas.h"
#include "testsupport/julgamento_recibo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorel::teste {
namespace {

using vendas::AbaSituacaoVenda;
using vendas::AbaTipoVenda;
using vendas::PedidosVendaLogica;

// Keeps one value of today for the whole test, so the sales inserted and the dates expected are
// reckoned from the same day.
class ListaVendas : public AmbienteVendasRegistradas {
protected:
    QDate hoje = QDate::currentDate();

    // Sale codes in the order the list shows them, so comparing the result checks sorting as well
    // as filtering.
    static QList<int> numeros(const PedidosVendaLogica& l)
    {
        QList<int> r;
        for (const auto& x : l.linhas())
            r << x.codigo;
        return r;
    }
    // Positions the list on a sale.
    static bool selecionar(PedidosVendaLogica& l, int venda)
    {
        for (int i = 0; i < l.linhas().size(); ++i)
            if (l.linhas()[i].codigo == venda) {
                // The position is a row index, not a sale code, so the list has to be filled
                // before a sale is selected. When the sale is not listed the position stays where
                // it was and the caller's ASSERT stops the test.
                l.atual = i;
                return true;
            }
        return false;
    }
    PedidosVendaLogica lista()
    {
        PedidosVendaLogica l(dados, dialogos);
        l.inicio = hoje.addDays(-10);
        l.abaTipo = AbaTipoVenda::Todos;
        l.localiza();
        return l;
    }
};

TEST_F(ListaVendas, PesquisaPorPeriodoAbasEColuna)
{
    // The last argument decides the kind tab: 0 and 1 (sales 1 and 4) come under "Pedidos", 55
    // (sale 2) under "Cupom", and sale 3, which leaves it out, under neither.
    venda(1, "F", "10.00", "0", "0", 1, hoje, 0);
    venda(2, "C", "10.50", "0", "0", 1, hoje, 55);
    venda(3, "G", "99.00", "0", "0", 1, hoje);
    venda(4, "X", "5.00", "0", "0", 1, hoje, 1);
    venda(5, "F", "500.00", "0", "0", 2, hoje, 0); // another company
    venda(6, "F", "7.00", "0", "0", 1, hoje.addDays(-30), 0); // before the period
    // Gives sale 3 a customer and a seller of its own, so a search by either name can tell it from
    // sales 1, 2 and 4.
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 21, FK_VENDEDOR = 2 WHERE CODIGO = 3");

    PedidosVendaLogica l(dados, dialogos);
    // The default period is checked before it is changed: it starts on a Monday and ends today.
    // The start is then moved back ten days, so the rows expected do not depend on the weekday of
    // the run.
    EXPECT_EQ(l.inicio.dayOfWeek(), 1);
    EXPECT_EQ(l.fim, hoje);
    l.inicio = hoje.addDays(-10);
    l.abrir();
    // Opening: all statuses, "Pedidos", newest first; a sale without receipt number is only
    // under "Todos".
    EXPECT_EQ(numeros(l), (QList<int> {4, 1}));
    EXPECT_TRUE(l.descendente());
    // Clicking the title of the column already sorted reverses the direction, turning 4, 1 into 1,
    // 4. The sorted column is also the one searched, as the legend shows.
    l.cliqueTitulo(0);
    EXPECT_EQ(numeros(l), (QList<int> {1, 4}));
    EXPECT_EQ(l.titulos().first(), QStringLiteral(">>Número"));
    EXPECT_EQ(l.legenda(), QStringLiteral("Localizar <<Número>>"));

    // Sales 5 and 6 appear in no expected list, so each case also checks that the company and the
    // period still apply along with the tabs and the text.
    struct Caso {
        int coluna;
        // In the total column the text is a lower bound, not an exact match: "10,5" keeps 10.50
        // and 99.00 and drops 10.00 and 5.00. In the name columns a quote is just another
        // character to look for, so that case finds no one.
        const char* texto;
        AbaSituacaoVenda situacao;
        AbaTipoVenda tipo;
        QList<int> esperado;
    } casos[] = {
        {0, "", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {1, 2, 3, 4}},
        {0, "", AbaSituacaoVenda::Todos, AbaTipoVenda::Cupom, {2}},
        {0, "", AbaSituacaoVenda::Aberto, AbaTipoVenda::Todos, {}}, // 'X' is not "Aberto"
        {0, "", AbaSituacaoVenda::Gravado, AbaTipoVenda::Todos, {3}},
        {0, "", AbaSituacaoVenda::Cancelado, AbaTipoVenda::Todos, {2}},
        {0, "3", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {3}},
        {2, "maria", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {3}},
        {3, "ana", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {1, 2, 4}},
        {4, "10,5", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {2, 3}},
        {4, "1,0,5", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {}}, // two commas: nothing, no error
        {2, "' OR 1=1 --", AbaSituacaoVenda::Todos, AbaTipoVenda::Todos, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " col " + std::to_string(c.coluna));
        l.cliqueTitulo(c.coluna);
        // A click on the current column flips its direction, so the state left by the previous
        // case matters. A second click when the list is descending makes each case start
        // ascending.
        if (l.descendente())
            l.cliqueTitulo(c.coluna);
        l.abaSituacao = c.situacao;
        l.abaTipo = c.tipo;
        l.setTexto(QString::fromLatin1(c.texto));
        l.localiza();
        QList<int> obtido = numeros(l);
        // Only the number column has its order checked. Sorted by name, sales 1, 2 and 4 tie, so
        // for the other columns the codes are sorted first and only membership is compared.
        if (c.coluna != 0)
            std::sort(obtido.begin(), obtido.end());
        EXPECT_EQ(obtido, c.esperado);
    }
    // The search edit's keys by column.
    l.cliqueTitulo(0);
    EXPECT_TRUE(l.aceitaCaractere(u'7'));
    EXPECT_FALSE(l.aceitaCaractere(u','));
    l.cliqueTitulo(4);
    EXPECT_TRUE(l.aceitaCaractere(u','));
    EXPECT_FALSE(l.aceitaCaractere(u'a'));

    // A date that is not a date: its message, the list as it was.
    const QList<int> antes = numeros(l);
    // 31 February fails although the second date is valid, and the message quotes the text as
    // typed.
    EXPECT_FALSE(l.definirPeriodo(QStringLiteral("31/02/2026"), QStringLiteral("01/03/2026")));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("'31/02/2026' não é uma data válida"));
    EXPECT_EQ(numeros(l), antes);
}

TEST_F(ListaVendas, CancelamentoRecusado)
{
    // Each sale up to 13 carries a single obstacle, so the message received tells which check
    // refused it.
    venda(10, "C", "10.00");
    venda(11, "F", "10.00");
    // One cent received out of 10.00 is enough to block the cancellation.
    parcela(1, 11, "10.00", "0.01");
    venda(12, "F", "10.00");
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO, FKEMPRESA) VALUES (1, 12, 501, 'T', 1)");
    venda(13, "F", "10.00");
    // The return imports the sale's items, so sale 13 needs at least one for salvarLinha(0, ...)
    // to have a line to put the quantity on.
    linha(131, 13, 1, 1, "1", "10.00");
    venda(14, "G", "10.00");
    // An open return with a quantity typed is enough.
    {
        vendas::DevolucaoLogica d(dados, dialogos);
        ASSERT_TRUE(d.abrir(vendas::DevolucaoLogica::Modo::Novo));
        d.vendaDigitada = QStringLiteral("13");
        ASSERT_TRUE(d.importarVenda());
        ASSERT_TRUE(d.salvarLinha(0, Currency::fromInt(1)));
    }
    // An NFC-e still being typed does not count.
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO, FKEMPRESA) VALUES (2, 14, 502, 'G', 1)");
    struct Caso {
        int venda;
        QString mensagem;
    } casos[] = {
        {10, QStringLiteral("Pedido de Venda já está CANCELADO!")},
        {11, QStringLiteral("Venda não pode ser cancelada!\nExistem parcelas recebidas desta venda!")},
        {12, QStringLiteral("Venda não pode ser cancelada!\nExiste NFC-e emitida para esta venda!")},
        {13, QStringLiteral("Venda não pode ser cancelada!\nExiste Devolução para esta venda!")},
    };
    PedidosVendaLogica l = lista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.venda);
        // Clearing the records makes the count below cover this attempt alone: one record is the
        // refusal, and a second would mean that a question had been asked as well.
        dialogos.registros.clear();
        ASSERT_TRUE(selecionar(l, c.venda));
        EXPECT_FALSE(l.cancelar());
        ASSERT_EQ(dialogos.registros.size(), 1) << "nothing asked";
        EXPECT_EQ(dialogos.mensagens(), QStringList {c.mensagem});
    }
    // The one cancelled sale is number 10, which was inserted that way. The refusals changed no
    // status and left the instalment of sale 11 in place.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'C'").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CRECEBER").toInt(), 1);

    // A recorded sale needs no supervisor and its NFC-e being typed is no NFC-e.
    bool pediuSupervisor = false;
    // Answers no on purpose: if the cancellation of sale 14 did ask, it would be refused instead
    // of passing unnoticed.
    l.autorizarSupervisor = [&] { pediuSupervisor = true; return false; };
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(selecionar(l, 14));
    EXPECT_TRUE(l.cancelar());
    EXPECT_FALSE(pediuSupervisor);
}

TEST_F(ListaVendas, VendaFechadaPedeSupervisor)
{
    venda(20, "F", "10.00");
    linha(201, 20, 1, 1, "1", "10.00");
    PedidosVendaLogica l = lista();
    ASSERT_TRUE(selecionar(l, 20));
    int pedidos = 0;
    bool libera = false;
    // Captures by reference, so changing libera later changes the answer without setting the
    // callback again, and pedidos adds up over the three attempts.
    l.autorizarSupervisor = [&] { ++pedidos; return libera; };
    dados.eSupervisor = false;
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(pedidos, 1);
    // The authorisation comes before the confirmation, so a refused supervisor ends the attempt
    // with no dialog at all.
    EXPECT_TRUE(dialogos.registros.isEmpty()) << "no question without the supervisor";
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 20"), QStringLiteral("F"));
    // Accepted, then declined at the question: nothing.
    libera = true;
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 20"), QStringLiteral("F"));
    // A supervisor is asked the question directly.
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.cancelar());
    // Two requests came from the first two attempts. The third, with eSupervisor set, did not add
    // one.
    EXPECT_EQ(pedidos, 2);
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 20"), QStringLiteral("C"));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Pedido de Venda Cancelado Com Sucesso!"));
}

class CancelamentoVenda : public ListaVendas {
protected:
    void SetUp() override
    {
        ListaVendas::SetUp();
        // Sale 30: a kit, two shirts of the blue variant, a drill by serial; two unpaid instalments,
        // its cash-book row and its account movement.
        venda(30, "F", "381.00");
        // The amounts are line totals: 50 + 31 + 300 gives the sale's 381.00, with the two shirts
        // together at 31.00.
        linha(301, 30, 1, 4, "1", "50.00");
        linha(302, 30, 2, 3, "2", "31.00", 31);
        linha(303, 30, 3, 5, "1", "300.00", 0, 70);
        // Only products 4 and 5 are lowered here, to 99. The shirt and the kit's components stay
        // at their starting stock, so a cancellation takes those above it.
        sql("UPDATE PRODUTO SET QTD_ATUAL = QTD_ATUAL - 1 WHERE CODIGO IN (4, 5)");
        // Two instalments of 190.50 make up the 381.00. Nothing is received on them, otherwise the
        // cancellation would be refused.
        parcela(1, 30, "190.50");
        parcela(2, 30, "190.50");
        sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA, SAIDA) VALUES (1, 30, 0, 0)");
        sql("INSERT INTO PESSOA_CONTA (CODIGO, FKVENDA, ENTRADA, SAIDA) VALUES (1, 30, 381, 0)");
        dados.eSupervisor = true;
    }
};

TEST_F(CancelamentoVenda, DevolveEstoqueSerialEFinanceiro)
{
    PedidosVendaLogica l = lista();
    ASSERT_TRUE(selecionar(l, 30));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.cancelar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 30"), QStringLiteral("C"));
    EXPECT_EQ(estoque(4), QStringLiteral("100.000"));
    // A kit gives back its components as well as itself: one kit returns 2 of product 1 and 3 of
    // product 2, on top of the one unit of product 4.
    EXPECT_EQ(estoque(1), QStringLiteral("102.000")); // 1 kit x 2
    EXPECT_EQ(estoque(2), QStringLiteral("103.000")); // 1 kit x 3
    EXPECT_EQ(estoque(3), QStringLiteral("102.000"));
    // An item with a variant is returned in two places, the product's stock (100 to 102) and the
    // variant's own quantity (10 to 12).
    EXPECT_EQ(quantidade("PRODUTO_GRADE", "QTD", 31), QStringLiteral("12.000"));
    EXPECT_EQ(estoque(5), QStringLiteral("100.000"));
    EXPECT_TRUE(valor("SELECT SITUACAO FROM PRODUTO_SERIAL WHERE CODIGO = 70").isNull());
    EXPECT_TRUE(valor("SELECT DOC_SAIDA FROM PRODUTO_SERIAL WHERE CODIGO = 70").isNull());
    // The money rows are deleted, not offset by opposite entries, so the three tables end up
    // empty.
    for (const char* t : {"SELECT COUNT(*) FROM CRECEBER", "SELECT COUNT(*) FROM CAIXA", "SELECT COUNT(*) FROM PESSOA_CONTA"})
        EXPECT_EQ(valor(t).toInt(), 0) << t;
    // The row in the list shows the new status without the test running localiza again.
    EXPECT_EQ(l.corrente()->situacao, QStringLiteral("C"));
}

// An item the sale brought from a service order took no stock (the order did): the cancellation
// gives back only what the sale took, and says what it took back from the cash book.
TEST_F(CancelamentoVenda, ItemDeOSFicaComAOrdemECaixaEstornadoNaMensagem)
{
    // Same product as the shirts, so a wrong return would show in one figure: 107 instead of 102.
    linha(304, 30, 4, 3, "5", "50.00");
    sql("UPDATE VENDAS_DETALHE SET OS = 'S' WHERE CODIGO = 304");
    sql("UPDATE CAIXA SET ENTRADA = 120 WHERE CODIGO = 1");
    PedidosVendaLogica l = lista();
    ASSERT_TRUE(selecionar(l, 30));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.cancelar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(estoque(3), QStringLiteral("102.000")) << "only the two the sale itself took";
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Pedido de Venda Cancelado Com Sucesso!\n\n"
                                                          "Estornada do caixa a entrada de R$ 120,00.\nContas a receber excluídas: 2."));
}

TEST_F(CancelamentoVenda, FalhaNoMeioNaoDeixaNadaPelaMetade)
{
    // The serial cannot be freed (after the status, the money and the first lines' stock).
    sql("CREATE EXCEPTION E_TESTE_SERIAL 'serial travado'");
    // Fires on any update of a serial, so the failure comes from the database itself, and the
    // exception has to leave cancelar rather than become a refusal message.
    sql("CREATE TRIGGER T_TESTE_SERIAL FOR PRODUTO_SERIAL BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_SERIAL; END");
    PedidosVendaLogica l = lista();
    ASSERT_TRUE(selecionar(l, 30));
    dialogos.confirmacoes = {true};
    EXPECT_ANY_THROW(l.cancelar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 30"), QStringLiteral("F"));
    // These are the figures SetUp left, not those of an untouched database: the kit is still at 99
    // because the sale still stands.
    EXPECT_EQ(estoque(4), QStringLiteral("99.000"));
    EXPECT_EQ(estoque(3), QStringLiteral("100.000"));
    EXPECT_EQ(quantidade("PRODUTO_GRADE", "QTD", 31), QStringLiteral("10.000"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CRECEBER").toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 1);
}

TEST_F(CancelamentoVenda, BobinaComCincoParcelasEmTresLinhas)
{
    // The process id keeps test runs going on at the same time out of each other's folder. A
    // leftover with the same id is removed first.
    const QString pasta = QDir::tempPath() + QStringLiteral("/qo72-%1").arg(QCoreApplication::applicationPid());
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    sql("UPDATE OR INSERT INTO VENDAS_TERMINAIS (NOME, TIPOIMPRESSORA, MODELO, COLUNAS, NVIAS, IMPRIME, USAGAVETA, PORTA) "
        "VALUES (?, '2', 'EPSON', 48, 1, 'N', 'N', ?) MATCHING (NOME)",
        {dados.nometerminal, QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/saida.bin"))});
    // Clears the two instalments from SetUp, whose codes 1 and 2 are used again below. Five of
    // 76.20 again make 381.00.
    sql("DELETE FROM CRECEBER");
    const char* valores[] = {"76.20", "76.20", "76.20", "76.20", "76.20"};
    for (int i = 0; i < 5; ++i)
        parcela(i + 1, 30, valores[i], "0", QDate(2027, 1, 10).addMonths(i));
    // 400 paid less the 381 of the sale gives the 19 of change expected at the end.
    sql("UPDATE VENDAS_MASTER SET DINHEIRO = 400, TROCO = 19 WHERE CODIGO = 30");
    PedidosVendaLogica l = lista();
    ASSERT_TRUE(selecionar(l, 30));
    dados.TerminalCaixa = false;
    {
        pos::TDMImpressao impressao(dados);
        ASSERT_TRUE(l.imprimirBobina(impressao, true)) << dialogos.mensagens().join(u'|').toStdString();
        // The printer is deactivated, and the printing object destroyed, before the output file is
        // read.
        impressao.VORaPosPrinter1.Desativar();
    }
    QFile copia(Home::caminho(QStringLiteral("caixa.txt")));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    QFile bin(pasta + QStringLiteral("/saida.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    QTemporaryDir j;
    const ReciboJulgado jr = julgarRecibo(bin.readAll(), j.path(), 48);
    // Removed before the verdict is asserted, so a receipt that fails does not leave the folder
    // behind.
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(jr.ok) << qPrintable(jr.erro);
    SCOPED_TRACE(jr.linhas.join(QLatin1Char('\n')).toStdString());
    QStringList aparadas;
    // Collapses the padding between columns, so the checks depend on the text and not on its
    // alignment.
    for (const QString& x : jr.linhas)
        aparadas << x.simplified();
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Cliente...: 0020=>JOSE DA SILVA")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("CEP.......: 13000000")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Total......: 381,00")));
    // Instalments go two to a line, so five take three lines and the last one stands alone.
    EXPECT_TRUE(aparadas.contains(QStringLiteral("10/01/2027 76,20 10/02/2027 76,20")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("10/03/2027 76,20 10/04/2027 76,20")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("10/05/2027 76,20")));
    // Not a cash terminal: no paid amount, no payment block.
    EXPECT_FALSE(jr.linhas.join(u'\n').contains(QStringLiteral("Valor Pago")));
    EXPECT_FALSE(jr.linhas.join(u'\n').contains(QStringLiteral("Forma de pagamento")));
    // The same sale as laid out for a cash terminal, taken straight from the lines without
    // printing. These are not simplified, so contains has to match each whole line, spacing
    // included.
    const QStringList caixa = l.linhasBobina(true, false);
    EXPECT_TRUE(caixa.contains(QStringLiteral("Valor Pago.: 400,00")));
    EXPECT_TRUE(caixa.contains(QStringLiteral("Troco......: 19,00")));
    EXPECT_FALSE(caixa.contains(QStringLiteral("CEP.......: 13000000")));
}

} // namespace
} // namespace quorel::teste
