// Finishing a purchase on a real database: the checks in order, the ST of the stored XML, the
// prices, the payables (replaced, kept or none), the status, real and fiscal stock and the
// variants, all in one transaction that a cancelled instalment dialog never starts.
#include "fiscal/nfe/document/nfew.h"
#include "stock/manutencao.h"
#include "stock/purchases/finalizar.h"
#include "stock/tests/ambiente_compra.h"

#include <QSqlQuery>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

// Fixture of the finishing tests: it builds one purchase rich enough to exercise costs, variants
// and bar codes, and reads back what finishing wrote. The checks query the tables rather than the
// screen logic, so they see what was stored. Callbacks such as abrirGrade and abrirParcelas take
// the place of the windows, and dialogos.confirmacoes holds the answers to the questions.
class FinalizarCompra : public AmbienteCompra {
public:
    // Three lines: 2 of product 1 at 10.00 (sale price 16.50 typed), 10 of product 2 split 4 + 6
    // (the second variant at 12.90), 3 of product 3 by bar code.
    int compraDeTresLinhas(CadCompraLogica& c)
    {
        novaCompra(c);
        c.definirAjustaPV(true);
        int linhaGrade = 0;
        // The callback just notes which line asked for its variant grid; the grid is answered
        // later by responderGrade. A line id still at 0 means that posting product 2 never asked
        // for one.
        c.abrirGrade = [&](int linha) { linhaGrade = linha; };
        EXPECT_TRUE(linhaDigitada(c, 1, "2", "10"));
        EXPECT_TRUE(c.editarLinha(0));
        // Column 11 is the sale price. It is typed on the already posted first line, so the line
        // has to be put in edit mode first and posted again afterwards.
        c.definirCelula(11, QStringLiteral("16,50"));
        EXPECT_TRUE(c.gravarLinha());
        EXPECT_TRUE(linhaDigitada(c, 2, "10", "5"));
        EXPECT_GT(linhaGrade, 0);
        // Pairs of quantity and price, one for each variant in order. 4 + 6 + 0 matches the 10 of
        // the line. A price of 0 is not taken as a new price: variant 21 is expected at 9.90 after
        // finishing.
        responderGrade(linhaGrade, {{"4", "0"}, {"6", "12,90"}, {"0", "0"}});
        EXPECT_TRUE(c.inserirItem(QStringLiteral("3*7891000000035")));
        return c.compra().id;
    }

    // One CPAGAR row as the tests compare it, with the amounts held as Currency so that cents are
    // compared exactly.
    struct Pagar {
        QString doc;
        QDate vencimento;
        Currency valor, restante;
        QString situacao, historico;
        int fornecedor;
    };
    // Reads the payables of one purchase. ORDER BY DOC is text order: "7/1", "7/2", "7/3" come out
    // as instalments 1 to 3, but from ten instalments on "7/10" would come before "7/2" and
    // indexes would no longer follow the instalment number.
    QList<Pagar> pagar(int compra)
    {
        // The amounts are cast to text in the query and parsed into Currency, so they do not pass
        // through a double on the way.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT DOC, DTVENCIMENTO, CAST(VALOR AS VARCHAR(20)), CAST(VL_RESTANTE AS VARCHAR(20)), SITUACAO, "
                           "HISTORICO, FKFORNECE FROM CPAGAR WHERE FK_COMPRA = ? ORDER BY DOC"),
            {compra});
        QList<Pagar> r;
        while (q.next())
            r.append({q.value(0).toString(), q.value(1).toDate(), *Currency::parse(q.value(2).toString()),
                      *Currency::parse(q.value(3).toString()), q.value(4).toString().trimmed(), q.value(5).toString(),
                      q.value(6).toInt()});
        return r;
    }
    // Trimmed so that a padded column still compares equal to the single letter.
    QString status(int compra) { return valor("SELECT STATUS FROM COMPRA WHERE ID = ?", {compra}).toString().trimmed(); }
};

TEST_F(FinalizarCompra, CompraDigitadaDeTresLinhasEntraNoEstoqueComPrecosEParcelas)
{
    // An old date on both products makes a price change visible: product 1 gets a new sale price
    // and must move to today, product 3 keeps its price and must stay in 2020.
    sql("UPDATE PRODUTO SET DATA_PRECO = '2020-01-01' WHERE CODIGO IN (1, 3)");
    CadCompraLogica c(dados, dialogos);
    const int id = compraDeTresLinhas(c);
    // 20.00 + 50.00 + 19.50
    EXPECT_EQ(c.compra().total("TOTAL"), d("89.5"));
    int mostrado = 0;
    // Takes the place of the instalment window. It checks what the window would show on opening,
    // then lets parcelas("3", "30") fill in three instalments at 30 days and accept them. The
    // returned bool tells finalizar whether to go on.
    c.abrirParcelas = [&](CPParcelaLogica& p) {
        ++mostrado;
        EXPECT_EQ(p.total(), QStringLiteral("89,50"));
        EXPECT_EQ(p.subTotal(), QStringLiteral("89,50"));
        EXPECT_EQ(p.parcelas, QStringLiteral("1"));
        return parcelas("3", "30")(p);
    };
    // One answer for the one question finalizar asks. The list has to be filled again before
    // another finishing that reaches the question.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(c.finalizar());
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(status(id), QStringLiteral("F"));
    EXPECT_EQ(c.situacao(), QStringLiteral("FECHADA"));
    // Real stock; EHFISCAL 'N' leaves the fiscal stock alone.
    EXPECT_EQ(saldo(1), d("12"));
    // Product 2 is controlled by variant, yet its total stock also rises by the whole line, 4 + 6
    // = 10.
    EXPECT_EQ(saldo(2), d("10"));
    EXPECT_EQ(saldo(3), d("7"));
    EXPECT_EQ(fiscal(1), d("0"));
    // Variants: +4 and +6, the second at 12.90; the empty row is gone.
    EXPECT_EQ(grade(21), d("5"));
    // This variant held 1 before, so 1 + 6 = 7, while the third one received nothing and stays at
    // 1.
    EXPECT_EQ(grade(22), d("7"));
    EXPECT_EQ(grade(23), d("1"));
    EXPECT_EQ(decimal("SELECT PRECO FROM PRODUTO_GRADE WHERE CODIGO = 21"), d("9.9"));
    EXPECT_EQ(decimal("SELECT PRECO FROM PRODUTO_GRADE WHERE CODIGO = 22"), d("12.9"));
    // Three variant rows were stored with the line; finishing deletes the one of quantity 0 and
    // keeps the 4 and the 6.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE WHERE FK_COMPRA = ?", {id}), 2);
    // Prices: cost 10.00, expenses 10 % -> 11.00, sale 16.50, margin 50 %.
    EXPECT_EQ(decimal("SELECT PR_CUSTO FROM PRODUTO WHERE CODIGO = 1"), d("10"));
    EXPECT_EQ(decimal("SELECT PR_CUSTO2 FROM PRODUTO WHERE CODIGO = 1"), d("11"));
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 1"), d("16.5"));
    // The margin is taken over the cost with expenses: 16.50 / 11.00 = 1.5, so 50 %. Over the bare
    // cost of 10.00 it would be 65 %. It is read as a double, hence the tolerance.
    EXPECT_NEAR(valor("SELECT MARGEM FROM PRODUTO WHERE CODIGO = 1").toDouble(), 50.0, 1e-9);
    EXPECT_EQ(valor("SELECT ULT_COMPRA FROM PRODUTO WHERE CODIGO = 1").toInt(), id);
    EXPECT_EQ(valor("SELECT DATA_PRECO FROM PRODUTO WHERE CODIGO = 1").toDate(), QDate::currentDate());
    // The bar-code line kept the product's own sale price: its date stays.
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 3"), d("8.99"));
    EXPECT_EQ(valor("SELECT DATA_PRECO FROM PRODUTO WHERE CODIGO = 3").toDate(), QDate(2020, 1, 1));
    // Payables: 89.50 in three, every 30 days.
    const QList<Pagar> p = pagar(id);
    ASSERT_EQ(p.size(), 3);
    const QDate hoje = QDate::currentDate();
    // 89.50 / 3 is 29.8333..., and three times 29.83 gives 89.49. The missing cent goes to the
    // first instalment, so the three add up to the purchase again.
    const QList<std::pair<const char*, int>> esperado = {{"29.84", 30}, {"29.83", 60}, {"29.83", 90}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i].doc, QStringLiteral("%1/%2").arg(id).arg(i + 1));
        EXPECT_EQ(p[i].valor, d(esperado[i].first));
        // Nothing has been paid yet, so the remainder equals the full value.
        EXPECT_EQ(p[i].restante, p[i].valor);
        EXPECT_EQ(p[i].vencimento, hoje.addDays(esperado[i].second));
        EXPECT_EQ(p[i].situacao, QStringLiteral("A"));
        EXPECT_EQ(p[i].historico, QStringLiteral("REF.COMPRA Nº%1").arg(id));
        EXPECT_EQ(p[i].fornecedor, 10);
    }
    // A finished purchase opened again without reopening it is only shown.
    CadCompraLogica fechada(dados, dialogos);
    fechada.abrir(ModoCompra::Reabrir, id);
    EXPECT_FALSE(fechada.itensEditaveis());
    EXPECT_FALSE(fechada.podeFinalizar());
    EXPECT_FALSE(fechada.novaLinha());
    EXPECT_FALSE(fechada.inserirItem(QStringLiteral("7891000000011")));
    // Finished is finished: a second finishing (another terminal's screen) moves nothing.
    CadCompraLogica outra(dados, dialogos);
    sql("UPDATE COMPRA SET STATUS = 'A' WHERE ID = ?", {id}); // as the screen read it
    // The status is set to 'A' just long enough for this screen to load the purchase as open, then
    // put back to 'F'. The screen now holds a stale state, as it would if another terminal
    // finished the purchase in between.
    outra.abrir(ModoCompra::Reabrir, id);
    sql("UPDATE COMPRA SET STATUS = 'F' WHERE ID = ?", {id});
    outra.abrirParcelas = parcelas("1", "30");
    dialogos.confirmacoes = {true};
    // The stored status has to be looked at again during finishing, since the one in memory still
    // says open. The refusal comes as an exception, not as a false return.
    EXPECT_THROW(outra.finalizar(), Erro);
    EXPECT_EQ(saldo(1), d("12"));
    // Still the three payables of the first finishing, not the single instalment this screen
    // offered.
    EXPECT_EQ(pagar(id).size(), 3);
}

TEST_F(FinalizarCompra, ChecagensNaOrdemENadaEscrito)
{
    CadCompraLogica c(dados, dialogos);
    c.abrirParcelas = parcelas("1", "30");
    // Nothing has been filled in yet, so the message that comes out shows which check runs first:
    // the one for lines.
    c.abrir(ModoCompra::Novo);
    EXPECT_FALSE(c.finalizar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe os Itens da Compra!"));
    // The purchase now has a supplier but an empty invoice number, which takes it past the check
    // for lines and stops it at the next one.
    novaCompra(c, 10, QString());
    ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000011")));
    EXPECT_FALSE(c.finalizar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe o Número da Nota!"));
    // A number made of spaces counts as missing.
    c.definirNota(QStringLiteral("   "));
    EXPECT_FALSE(c.finalizar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe o Número da Nota!"));
    c.definirNota(QStringLiteral("55"));
    // The confirmation answered No.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(c.finalizar());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza que FINALIZAR COMPRA?"));
    EXPECT_EQ(status(c.compra().id), QStringLiteral("A"));
    // A No at the question must leave the purchase open, the stock at 10 and no payable anywhere
    // in the table.
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 0);
    // A purchase of lines written without a supplier (another path): the supplier check.
    sql("UPDATE COMPRA SET FORNECEDOR = NULL, NR_NOTA = '55' WHERE ID = ?", {c.compra().id});
    CadCompraLogica semFornecedor(dados, dialogos);
    // A new object is needed because the supplier was cleared directly in the table; opening the
    // purchase again reads the row as it now stands.
    semFornecedor.abrir(ModoCompra::Reabrir, c.compra().id);
    EXPECT_FALSE(semFornecedor.finalizar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe o fornecedor!"));
}

TEST_F(FinalizarCompra, ParcelasCanceladasDeixamTudoComoEstava)
{
    CadCompraLogica c(dados, dialogos);
    const int id = compraDeTresLinhas(c);
    // The payables and down payment of an earlier finishing (the purchase was reopened since).
    sql("INSERT INTO CPAGAR (CODIGO, FK_COMPRA, FKFORNECE, DOC, VALOR, VL_RESTANTE, VLPAGO, SITUACAO, DTVENCIMENTO) "
        "VALUES (1, ?, 10, 'ANTIGA/1', 89.5, 89.5, 0, 'A', CURRENT_DATE)",
        {id});
    // An old down payment next to the old payable: cancelling must keep both, and accepting must
    // replace both.
    sql("INSERT INTO CAIXA (CODIGO, FKCOMPRA, DOC, SAIDA, ENTRADA, TIPO_MOVIMENTO) VALUES (1, ?, 'CO.OLD', 10, 0, 'CO')", {id});
    bool mostrado = false;
    c.abrirParcelas = [&](CPParcelaLogica& p) {
        mostrado = true;
        // Generated, then cancelled.
        EXPECT_TRUE(p.gerar());
        // Generating before cancelling matters: instalments exist in the dialog at that moment,
        // and none of them may reach CPAGAR.
        p.cancelar();
        return false;
    };
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(c.finalizar());
    EXPECT_TRUE(mostrado);
    EXPECT_EQ(status(id), QStringLiteral("A"));
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(grade(22), d("1"));
    EXPECT_EQ(decimal("SELECT PR_CUSTO FROM PRODUTO WHERE CODIGO = 1"), d("10"));
    // 15.90 is the price from before; the typed 16.50 would show here if the prices had been
    // written ahead of the dialog's answer.
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 1"), d("15.9"));
    EXPECT_EQ(valor("SELECT ULT_COMPRA FROM PRODUTO WHERE CODIGO = 1").toInt(), 0);
    ASSERT_EQ(pagar(id).size(), 1);
    EXPECT_EQ(pagar(id)[0].doc, QStringLiteral("ANTIGA/1"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKCOMPRA = ?", {id}), 1);
    // All three variant rows are still there, because the empty one is removed by a finishing that
    // goes through, not by an attempt.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE WHERE FK_COMPRA = ?", {id}), 3);

    // Accepted this time: the old payables and down payment are replaced.
    c.abrirParcelas = parcelas("2", "15", "9,50");
    dialogos.confirmacoes = {true};
    // The same object finishes after a cancelled attempt, so cancelling must leave it usable as
    // well as the database untouched.
    ASSERT_TRUE(c.finalizar());
    const QList<Pagar> p = pagar(id);
    // 89.50 less 9.50 down leaves 80.00, split into two of 40.00 due after 15 and 30 days. A size
    // of 2 also shows that 'ANTIGA/1' is gone.
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].valor, d("40"));
    EXPECT_EQ(p[1].valor, d("40"));
    EXPECT_EQ(p[1].vencimento, QDate::currentDate().addDays(30));
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT DOC, TIPO_MOVIMENTO, CAST(SAIDA AS VARCHAR(20)), CAST(ENTRADA AS VARCHAR(20)), FKCONTA, FKPLANO, "
                       "HISTORICO, EMPRESA, EMISSAO FROM CAIXA WHERE FKCOMPRA = ?"),
        {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("CO.%1").arg(id));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("CO"));
    // The down payment leaves the cash account, so it is recorded in SAIDA and ENTRADA stays at 0.
    EXPECT_EQ(*Currency::parse(q.value(2).toString()), d("9.5"));
    EXPECT_EQ(*Currency::parse(q.value(3).toString()), d("0"));
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toInt(), 7);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("ALIMENTOS LTDA"));
    EXPECT_EQ(q.value(7).toInt(), 1);
    EXPECT_EQ(q.value(8).toDate(), QDate::currentDate());
    EXPECT_FALSE(q.next()) << "one down-payment row per purchase";
}

TEST_F(FinalizarCompra, SemFinanceiroOuSemValorNaoAbreParcelas)
{
    int mostrado = 0;
    // Shared by both cases below. It returns false, so if the dialog were opened the finishing
    // would be cancelled and the assertion on finalizar would fail too, besides the count at the
    // end.
    const auto contarDialogo = [&](CPParcelaLogica&) {
        ++mostrado;
        return false;
    };
    // "Gerar Financeiro" not ticked: payables already there are left alone.
    {
        CadCompraLogica c(dados, dialogos);
        novaCompra(c);
        ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000011")));
        c.definirGeraCP(false);
        sql("INSERT INTO CPAGAR (CODIGO, FK_COMPRA, FKFORNECE, DOC, VALOR, VL_RESTANTE, VLPAGO, SITUACAO) "
            "VALUES (1, ?, 10, 'A MAO', 10, 10, 0, 'A')",
            {c.compra().id});
        c.abrirParcelas = contarDialogo;
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(c.finalizar());
        EXPECT_EQ(status(c.compra().id), QStringLiteral("F"));
        // The payable entered by hand survives: with the option off, finishing neither creates nor
        // deletes payables.
        EXPECT_EQ(pagar(c.compra().id).size(), 1);
        EXPECT_EQ(saldo(1), d("11"));
    }
    // A purchase of no value with "Gerar Financeiro": finished, without payables.
    {
        CadCompraLogica c(dados, dialogos);
        novaCompra(c);
        // Two ways to a value of nothing: a line of quantity 0, then a line of one unit whose
        // price is edited to 0. Their total is 0.00, although the second line still moves one unit
        // of stock.
        ASSERT_TRUE(c.inserirItem(QStringLiteral("0*7891000000042")));
        ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000042")));
        ASSERT_TRUE(c.editarLinha(1));
        c.definirCelula(ColPreco, QStringLiteral("0"));
        ASSERT_TRUE(c.gravarLinha());
        ASSERT_EQ(c.compra().total("TOTAL"), d("0"));
        sql("INSERT INTO CPAGAR (CODIGO, FK_COMPRA, FKFORNECE, DOC, VALOR, VL_RESTANTE, VLPAGO, SITUACAO) "
            "VALUES (2, ?, 10, 'VELHA', 10, 10, 0, 'A')",
            {c.compra().id});
        c.abrirParcelas = contarDialogo;
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(c.finalizar());
        EXPECT_EQ(status(c.compra().id), QStringLiteral("F"));
        // Unlike the case above, the option is on here, so the old payable is deleted even though
        // there is nothing to put in its place and no dialog is opened.
        EXPECT_TRUE(pagar(c.compra().id).isEmpty());
        EXPECT_EQ(saldo(4), d("1")) << "the line of quantity 0 moves nothing";
    }
    EXPECT_EQ(mostrado, 0);
}

TEST_F(FinalizarCompra, ParcelaJaPagaNaoESubstituida)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000011")));
    // A payable of 10 with 5 already paid. Replacing it would lose the record of that payment, so
    // finishing has to refuse.
    sql("INSERT INTO CPAGAR (CODIGO, FK_COMPRA, FKFORNECE, DOC, VALOR, VL_RESTANTE, VLPAGO, SITUACAO) "
        "VALUES (1, ?, 10, 'PAGA', 10, 5, 5, 'P')",
        {c.compra().id});
    c.abrirParcelas = parcelas("1", "30");
    dialogos.confirmacoes = {true};
    // Caught by hand rather than with EXPECT_THROW because the message is checked too, by its
    // beginning only.
    try {
        c.finalizar();
        ADD_FAILURE() << "finished over a paid payable";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Alteração não pode ser realizado!")));
    }
    // The exception must leave nothing half done: the status is still open, the stock has not
    // moved and the paid payable remains.
    EXPECT_EQ(status(c.compra().id), QStringLiteral("A"));
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(pagar(c.compra().id).size(), 1);
}

TEST_F(FinalizarCompra, CompraDoXmlComDuplicatasDaNota)
{
    const QString xml = fixture("35180834128745000152550010000474281920007498-nfe.xml");
    ASSERT_FALSE(xml.isEmpty());
    struct Caso {
        const char* nome;
        bool duplicatas; // the import wrote LEU_DUPLICATA 'S' and the payables
        bool apagarPagar; // ... and they were deleted since
        const char* leuDuplicata; // LEU_DUPLICATA written over ('N'), or nullptr
        bool dialogo;
    };
    // The dialog is skipped in one case alone: the import marked the invoice's instalments as read
    // and their payables still exist. With the payables deleted, the mark set to 'N' or no
    // instalments imported, the user is asked for them.
    const QList<Caso> casos = {
        {"duplicatas da nota", true, false, nullptr, false},
        {"duplicatas apagadas", true, true, nullptr, true},
        {"LEU_DUPLICATA N", true, false, "N", true},
        {"sem duplicatas", false, false, nullptr, true},
    };
    // Incremented before use, so the cases run as purchases 601 to 604. Line ids derive from it as
    // id * 100 + item, which gives 60101 for the first line of the first case.
    int id = 600;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // The stock goes back to zero for each case, so the balances below equal the quantities of
        // that purchase alone.
        sql("UPDATE PRODUTO SET QTD_ATUAL = 0, QTD_FISCAL = 0");
        compraDoXml(++id, xml, 10, {1, 3, 4, 1, 3, 4}, k.duplicatas);
        if (k.apagarPagar)
            sql("DELETE FROM CPAGAR WHERE FK_COMPRA = ?", {id});
        if (k.leuDuplicata)
            sql("UPDATE COMPRA SET LEU_DUPLICATA = ? WHERE ID = ?", {QString::fromLatin1(k.leuDuplicata), id});
        CadCompraLogica c(dados, dialogos);
        c.abrir(ModoCompra::DepoisDoXml, id, QStringLiteral("ALIMENTOS LTDA"));
        bool mostrado = false;
        c.abrirParcelas = [&](CPParcelaLogica& p) {
            mostrado = true;
            EXPECT_EQ(p.valorTotal(), d("347.28")) << "the invoice's total, as the import wrote it";
            // 347.28 in two instalments gives 173.64 each. In the "LEU_DUPLICATA N" case these two
            // replace the payable written by the import, hence a size of 2 and not 3.
            return parcelas("2", "30")(p);
        };
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(c.finalizar());
        EXPECT_EQ(mostrado, k.dialogo);
        EXPECT_EQ(status(id), QStringLiteral("F"));
        const QList<Pagar> p = pagar(id);
        if (k.dialogo) {
            ASSERT_EQ(p.size(), 2);
            EXPECT_EQ(p[0].valor, d("173.64"));
        } else {
            ASSERT_EQ(p.size(), 1);
            // The payable written by the import is kept with the invoice's own number and due
            // date, instead of the "id/n" numbering of generated ones.
            EXPECT_EQ(p[0].doc, QStringLiteral("47428/1-1"));
            EXPECT_EQ(p[0].vencimento, QDate(2018, 8, 24));
        }
        // A fiscal purchase and a company that keeps fiscal stock: both move. 6 + 1.5 ... of
        // the invoice: items 1 and 4 on product 1.
        const Currency q1 = decimal("SELECT SUM(QTD) FROM COMPRA_ITENS WHERE FK_COMPRA = ? AND FK_PRODUTO = 1", {id});
        // Guards the two comparisons that follow, which would also hold at 0 if no line had been
        // tied to product 1.
        EXPECT_GT(q1, d("0"));
        EXPECT_EQ(saldo(1), q1);
        EXPECT_EQ(fiscal(1), q1);
        // The lines keep what the import wrote.
        EXPECT_EQ(decimal("SELECT VL_UNITARIO FROM COMPRA_ITENS WHERE ID = ?", {id * 100 + 1}), d("7.155"));
        EXPECT_EQ(decimal("SELECT TOTAL FROM COMPRA WHERE ID = ?", {id}), d("347.28"));
    }
}

TEST_F(FinalizarCompra, EstoqueFiscalSoComEmpresaQueOMantem)
{
    for (const char* exibe : {"N", "S"}) {
        SCOPED_TRACE(exibe);
        sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = ? WHERE CODIGO = 1", {QString::fromLatin1(exibe)});
        sql("UPDATE PRODUTO SET QTD_ATUAL = 0, QTD_FISCAL = 0 WHERE CODIGO = 1");
        CadCompraLogica c(dados, dialogos);
        novaCompra(c, 10, QString());
        // The access key makes the purchase fiscal and also supplies the invoice number, which was
        // left empty above and which finishing requires. The numbers 100 and 101 give the two
        // purchases different keys.
        ASSERT_TRUE(c.definirChave(chaveDe(CnpjSP, exibe[0] == 'N' ? 100 : 101)));
        ASSERT_TRUE(c.inserirItem(QStringLiteral("5*7891000000011")));
        c.definirGeraCP(false);
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(c.finalizar());
        EXPECT_EQ(valor("SELECT EHFISCAL FROM COMPRA WHERE ID = ?", {c.compra().id}).toString().trimmed(), QStringLiteral("S"));
        EXPECT_EQ(saldo(1), d("5"));
        // The purchase is fiscal in both rounds and the real stock takes the 5 both times; the
        // company's setting alone decides whether the fiscal stock follows.
        EXPECT_EQ(fiscal(1), exibe[0] == 'S' ? d("5") : d("0"));
    }
}

// A fiscal purchase typed in the purchase screen (its access key typed, no XML: E_MEDIO empty)
// counts in the inventory book by its quantity, as the fiscal stock took it.
TEST_F(FinalizarCompra, CompraFiscalDigitadaEntraNoLivroDeInventario)
{
    // Written as an update or insert, so it works whether or not the code is already registered.
    sql("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'TRIBUTADA SEM PERMISSÃO DE CRÉDITO') MATCHING (CODIGO)");
    sql("UPDATE PRODUTO SET QTD_ATUAL = 0, QTD_FISCAL = 0, CSOSN = '102', TIPO = '00-MERCADORIA PARA REVENDA' WHERE CODIGO = 1");
    CadCompraLogica c(dados, dialogos);
    novaCompra(c, 10, QString());
    ASSERT_TRUE(c.definirChave(chaveDe(CnpjSP, 102)));
    ASSERT_TRUE(c.inserirItem(QStringLiteral("5*7891000000011")));
    c.definirGeraCP(false);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(c.finalizar());
    // The premise of the test: without an XML the line has no E_MEDIO, so the inventory book
    // cannot take a value from there.
    ASSERT_TRUE(valor("SELECT E_MEDIO FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {c.compra().id}).isNull());

    estoque::InventarioLogica livro(dados, dialogos);
    // The book is dated tomorrow so that a purchase entered today falls before its date.
    livro.setData(QDate::currentDate().addDays(1));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(livro.gerar());
    EXPECT_EQ(decimal("SELECT QTD FROM INVENTARIO WHERE FK_PRODUTO = 1"), d("5"));
    // 5 units at a cost of 10.00 make 50.00.
    EXPECT_EQ(decimal("SELECT TOTAL FROM INVENTARIO WHERE FK_PRODUTO = 1"), d("5") * qint64(10)) << "at the product's cost";
    EXPECT_EQ(fiscal(1), d("5"));
}

namespace {

// A supplier's NF-e with ICMS-ST on its items, written by our own NF-e writer.
QString notaComST(const QList<std::tuple<int, const char*, const char*, const char*>>& itens)
{
    // Fills in what these tests need from a note, with no invoice totals. The tuples carry item
    // number, ST base, ST rate and ST value; the amounts are given as text and must be valid
    // decimals, since the parsed results are dereferenced unchecked.
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.Ide.cUF = 35;
    n.Ide.cNF = 12345678;
    n.Ide.natOp = QStringLiteral("Venda");
    n.Ide.modelo = 55;
    n.Ide.serie = 1;
    n.Ide.nNF = 777;
    n.Ide.dEmi = QDateTime(QDate(2024, 5, 10), QTime(10, 0, 0));
    n.Ide.cMunFG = 3550308;
    n.Ide.tpAmb = TpcnTipoAmbiente::taProducao;
    // The same CNPJ as the supplier used by the fixture's keys.
    n.Emit.CNPJCPF = QString::fromLatin1(AmbienteCompra::CnpjSP);
    n.Emit.xNome = QStringLiteral("Alimentos Ltda");
    n.Emit.EnderEmit.cMun = 3550308;
    n.Emit.EnderEmit.xMun = QStringLiteral("São Paulo");
    n.Emit.EnderEmit.UF = QStringLiteral("SP");
    n.Emit.IE = QStringLiteral("110042490114");
    n.Emit.CRT = TpcnCRT::crtRegimeNormal;
    for (const auto& [nItem, base, aliq, valorSt] : itens) {
        TDetCollectionItem& d = n.Det.New();
        d.Prod.nItem = nItem;
        d.Prod.cProd = QStringLiteral("P%1").arg(nItem);
        d.Prod.xProd = QStringLiteral("Produto %1").arg(nItem);
        d.Prod.NCM = QStringLiteral("21069090");
        d.Prod.CFOP = QStringLiteral("5401");
        d.Prod.uCom = d.Prod.uTrib = QStringLiteral("UN");
        d.Prod.qCom = d.Prod.qTrib = Currency::fromInt(1);
        d.Prod.vUnCom = d.Prod.vUnTrib = 100;
        d.Prod.vProd = Currency::fromInt(100);
        TICMS& icms = d.Imposto.ICMS;
        // CST 10 is the taxed case that also charges ST, so the ST base, rate and value belong in
        // its group. The ordinary ICMS is the same on all items: 18 % of 100.00.
        icms.CST = TpcnCSTIcms::cst10;
        icms.vBC = Currency::fromInt(100);
        icms.pICMS = Currency::fromInt(18);
        icms.vICMS = Currency::fromInt(18);
        icms.vBCST = *Currency::parse(QString::fromLatin1(base));
        icms.pICMSST = *Currency::parse(QString::fromLatin1(aliq));
        icms.vICMSST = *Currency::parse(QString::fromLatin1(valorSt));
    }
    TNFeW w(n);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

} // namespace

TEST_F(FinalizarCompra, STDoXmlEscritoPeloNossoEmissor)
{
    // Items 1 and 2 share one ST base with different values; item 3 has a base of its own.
    const QString xml = notaComST({{1, "140.00", "18.00", "7.20"}, {2, "140.00", "12.00", "2.80"}, {3, "55.50", "18.00", "4.75"}});
    // Confirms that the writer really put the ST values in the XML before the reader is tested on
    // it; on failure the whole XML is printed.
    ASSERT_TRUE(xml.contains(QStringLiteral("<vICMSST>4.75</vICMSST>"))) << xml.toStdString();
    const QList<StDoXml> lido = stDoXml(xml);
    ASSERT_EQ(lido.size(), 3);
    EXPECT_EQ(lido[2].vBCST, d("55.5"));
    // Broken XML gives an empty list and no exception.
    EXPECT_TRUE(stDoXml(QStringLiteral("<nfe>quebrado")).isEmpty());

    const int id = compraDoXml(700, xml, 10, {1, 3, 4}, false);
    // What the import wrote: the bases; the ST values come from the XML at finishing.
    EXPECT_EQ(decimal("SELECT BASE_ST FROM COMPRA_ITENS WHERE ID = 70003"), d("55.5"));
    // Still 0 after the import, so the values found after finishing can only have been written by
    // it.
    EXPECT_EQ(decimal("SELECT VL_ST FROM COMPRA_ITENS WHERE ID = 70003"), d("0"));
    CadCompraLogica c(dados, dialogos);
    c.abrir(ModoCompra::DepoisDoXml, id);
    c.definirGeraCP(false);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(c.finalizar());
    const QList<std::tuple<int, const char*, const char*>> esperado = {{70001, "7.2", "18"}, {70002, "2.8", "12"}, {70003, "4.75", "18"}};
    for (const auto& [linha, vl, aliq] : esperado) {
        EXPECT_EQ(decimal("SELECT VL_ST FROM COMPRA_ITENS WHERE ID = ?", {linha}), d(vl)) << linha;
        EXPECT_EQ(decimal("SELECT ALIQ_ST FROM COMPRA_ITENS WHERE ID = ?", {linha}), d(aliq)) << linha;
    }
    // A line numbered apart from the XML's items takes the last item of its base.
    sql("UPDATE COMPRA_ITENS SET ITEM = ITEM + 10, VL_ST = 0 WHERE FK_COMPRA = ?", {id});
    // With ITEM moved to 11, 12 and 13 no number matches the XML any more, and the base is what is
    // left to match by. The result counts the lines updated.
    EXPECT_EQ(AtualizaST(dados, id), 3);
    // This line had 7.20 while its number matched. By base it gets the 2.80 of item 2, the last
    // one with 140.00, whereas 55.50 belongs to a single item and still gives 4.75.
    EXPECT_EQ(decimal("SELECT VL_ST FROM COMPRA_ITENS WHERE ID = 70001"), d("2.8"));
    EXPECT_EQ(decimal("SELECT VL_ST FROM COMPRA_ITENS WHERE ID = 70003"), d("4.75"));
    // A typed purchase has no XML: nothing changes.
    EXPECT_EQ(AtualizaST(dados, 999), 0);
}
