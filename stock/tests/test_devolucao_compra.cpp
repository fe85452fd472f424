// Purchase returns on a real database: the import and its refusals, the returned quantity kept
// equal on the purchase line, the variant split of one return against another's, finishing in
// one transaction (stock, variants, a kit's components out), the list and its printout.
#include "report/pintor.h"
#include "report/registro.h"
#include "stock/purchases/devolucao_compra.h"
#include "stock/tests/ambiente_compra.h"
#include "testsupport/texto_pdf.h"

#include <QTemporaryDir>
#include <thread>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

// Takes purchase returns through their whole life on a real database: a finished purchase is
// imported, quantities are set line by line, variants are split and finishing takes the goods out
// of stock. What ties returns together is QTD_DEVOLVIDA on the purchase line, which
// definirQuantidade raises at once, long before finalizar. Several tests therefore open two
// returns of purchase 700 and check that one respects what the other reserved. Windows are
// replaced by callbacks, and dialogos supplies the answers to questions and records the messages.
// The last test follows a return through the list and its printout.
class DevolucaoCompra : public AmbienteCompra {
public:
    // Finished purchase 700: line 7001 of product 1 (10 units at 10.00), line 7002 of product 2
    // (10 units at 5.00, variants 21: 4 and 22: 6), line 7003 of the kit 5 (2 units at 30.00).
    void SetUp() override
    {
        // Must come first: products 1 and 2 and variants 21 and 22 are merely updated below, so
        // the base part has to have created them.
        AmbienteCompra::SetUp();
        direitos("DevoluodeCompra1", "S", "S");
        produto(5, "CESTA BASICA", "2");
        produto(6, "ACUCAR 1KG", "10");
        sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 5");
        // One kit holds 3 of product 6, so returning one kit must take that product from 10 to 7.
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (5, 6, 3)");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 20 WHERE CODIGO = 1");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 10 WHERE CODIGO = 2");
        // Variant stock is one more than was bought (5 against 4, and 7 against 6), so its
        // expected values differ from the purchased quantities.
        sql("UPDATE PRODUTO_GRADE SET QTD = 5 WHERE CODIGO = 21");
        sql("UPDATE PRODUTO_GRADE SET QTD = 7 WHERE CODIGO = 22");
        compra(700, "F");
        linha(7001, 700, 1, 1, "10", "10");
        linha(7002, 700, 2, 2, "10", "5");
        linha(7003, 700, 3, 5, "2", "30");
        sql("INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, PRECO) "
            "VALUES (1, 700, 7002, 2, 21, 'P', 4, 0)");
        sql("INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, PRECO) "
            "VALUES (2, 700, 7002, 2, 22, 'M', 6, 0)");
        // Variant 23 is on the purchase with quantity 0, so a split must leave it out; the variant
        // test expects two rows, not three.
        sql("INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, PRECO) "
            "VALUES (3, 700, 7002, 2, 23, 'G', 0, 0)");
        compra(701, "A");
        linha(7011, 701, 1, 1, "1", "10");
    }
    // TOTAL is fixed at the sum of purchase 700: 10 x 10 + 10 x 5 + 2 x 30 = 210. Other purchases
    // made here carry the same figure whatever their lines are.
    void compra(int id, const char* status, int empresa = 1)
    {
        sql("INSERT INTO COMPRA (ID, EMPRESA, DTEMISSAO, DTENTRADA, FORNECEDOR, NOME, NR_NOTA, TOTAL, STATUS) "
            "VALUES (?, ?, CURRENT_DATE, CURRENT_DATE, 10, 'ALIMENTOS LTDA', '55', 210, ?)",
            {id, empresa, QString::fromLatin1(status)});
    }
    // VL_ITEM is written as 0, so the totals expected from a return have to come from quantity
    // times VL_UNITARIO.
    void linha(int id, int compra, int item, int produto, const char* qtd, const char* unitario)
    {
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, EMPRESA, ITEM, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM, QTD_DEVOLVIDA, SITUACAO) "
            "VALUES (?, ?, 1, ?, ?, ?, ?, 0, 0, 'F')",
            {id, compra, item, produto, QString::fromLatin1(qtd), QString::fromLatin1(unitario)});
    }
    // Reads the table and not a return object, so it shows what all returns of the line have
    // reserved together.
    Currency devolvido(int linha) { return decimal("SELECT QTD_DEVOLVIDA FROM COMPRA_ITENS WHERE ID = ?", {linha}); }
    // The text of the last dialog, question or message. A call that shows nothing leaves the
    // earlier text in place, so it is worth checking just after a call expected to speak.
    QString ultima() const { return dialogos.registros.isEmpty() ? QString() : dialogos.registros.last().texto; }
    // Turns a purchase line's id into its position in the return, which is what definirQuantidade
    // and excluirItem take. It gives -1 when the line is not there; look it up again after lines
    // were removed, since positions may shift.
    qsizetype item(const DevolucaoCompraLogica& d, int linhaCompra)
    {
        for (qsizetype i = 0; i < d.itens().size(); ++i)
            if (d.itens()[i].itemCompra == linhaCompra)
                return i;
        return -1;
    }
    // A split answered as the window would: the values typed row by row, then Esc.
    std::function<void(GradeDevolucaoLogica&)> respostaGrade(QStringList valores, bool* fechou = nullptr)
    {
        // The callback runs later, inside definirQuantidade, so the values are captured by copy.
        // fechou is captured as a pointer, and the variable it points to must still exist then.
        return [valores, fechou](GradeDevolucaoLogica& g) {
            // Stops at the shorter of the two lists: surplus values are ignored, and rows without
            // a value keep what they had.
            for (int i = 0; i < valores.size() && i < g.linhas().size(); ++i)
                EXPECT_TRUE(g.definirQuantidade(i, valores[i]));
            // Closing can be refused, so the result is handed to the caller instead of being
            // checked here; one test expects the refusal.
            const bool f = g.fechar();
            if (fechou)
                *fechou = f;
        };
    }
};

TEST_F(DevolucaoCompra, ImportacaoRecusadaSemNadaEscrito)
{
    sql("UPDATE COMPRA SET EMPRESA = 2 WHERE ID = 701");
    // Finished, but of another company: it gets the same answer as a number that does not exist.
    compra(702, "F", 2);
    struct Caso {
        const char *numero, *mensagem;
    };
    // A blank number has its own message. "ABC" and "1,5" are no purchase numbers and end as not
    // found, not as a conversion error. The texts are compared character by character, double
    // blank included.
    for (const Caso& c : {Caso {"  ", "Digite o número da Compra"}, Caso {"ABC", "Compra não encontrada ou não está  Finalizada!"},
                          Caso {"1,5", "Compra não encontrada ou não está  Finalizada!"},
                          Caso {"701", "Compra não encontrada ou não está  Finalizada!"},
                          Caso {"702", "Compra não encontrada ou não está  Finalizada!"},
                          Caso {"999", "Compra não encontrada ou não está  Finalizada!"}}) {
        // A new return for each case, so the code 0 checked below cannot be left over from another
        // attempt.
        DevolucaoCompraLogica d(dados, dialogos);
        d.abrir(ModoDevolucao::Novo);
        EXPECT_FALSE(d.importar(QString::fromLatin1(c.numero))) << c.numero;
        EXPECT_EQ(ultima(), QString::fromUtf8(c.mensagem)) << c.numero;
        EXPECT_EQ(d.cabecalho().codigo, 0);
    }
    // Opening a new return writes nothing either: after six openings and six refused imports there
    // is still no header row.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DEVOLUCA_COMPRA_M"), 0);
}

TEST_F(DevolucaoCompra, LinhaDeDezComQuatroDevolvidasImportaSeisESeteERecusado)
{
    // An earlier return took 4 of line 7001.
    DevolucaoCompraLogica a(dados, dialogos);
    a.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(a.importar(QStringLiteral("700")));
    EXPECT_EQ(a.cabecalho().fornecedor, 10);
    EXPECT_EQ(a.cabecalho().razao, QStringLiteral("ALIMENTOS LTDA"));
    ASSERT_EQ(a.itens().size(), 3);
    ASSERT_TRUE(a.definirQuantidade(item(a, 7001), QStringLiteral("4")));
    // The purchase line changes as soon as the quantity is accepted, with no finishing step.
    EXPECT_EQ(devolvido(7001), d("4"));
    EXPECT_EQ(a.cabecalho().total, d("40"));
    // Importing again lists no line twice.
    ASSERT_TRUE(a.importar(QStringLiteral("700")));
    EXPECT_EQ(a.itens().size(), 3);

    DevolucaoCompraLogica b(dados, dialogos);
    b.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(b.importar(QStringLiteral("700")));
    const qsizetype i = item(b, 7001);
    ASSERT_GE(i, 0);
    // comprada is what was left at the moment of the import, not what was bought: 10 - 4 = 6.
    EXPECT_EQ(b.itens()[i].comprada, d("6"));
    EXPECT_EQ(b.itens()[i].preco, d("10"));
    // 7 would fit the 10 bought but not the 6 left. The refusal leaves the line at 0, and the
    // message is compared with its spelling as it stands.
    EXPECT_FALSE(b.definirQuantidade(i, QStringLiteral("7")));
    EXPECT_EQ(ultima(), QStringLiteral("Quantidade Devolvida não pode ser miaor que Quantidade"));
    EXPECT_EQ(b.itens()[i].devolvida, d("0"));
    EXPECT_FALSE(b.definirQuantidade(i, QStringLiteral("-1")));
    EXPECT_FALSE(b.definirQuantidade(i, QStringLiteral("2,,5")));
    EXPECT_EQ(ultima(), QStringLiteral("Quantidade Inválida!"));
    // None of the three refused entries may have touched the purchase line, which still holds just
    // the first return's 4.
    EXPECT_EQ(devolvido(7001), d("4"));
    // 6 is the rest: reserved at once, before either return is finished.
    ASSERT_TRUE(b.definirQuantidade(i, QStringLiteral("6")));
    EXPECT_EQ(devolvido(7001), d("10"));
    EXPECT_EQ(b.cabecalho().total, d("60"));
    // The first return cannot now take more than its 4, though it imported 10.
    EXPECT_FALSE(a.definirQuantidade(item(a, 7001), QStringLiteral("5")));
    EXPECT_EQ(ultima(), QStringLiteral("Quantidade Devolvida não pode ser miaor que Quantidade"));
    // Deleting b's line gives its 6 back.
    ASSERT_TRUE(b.excluirItem(i));
    EXPECT_EQ(devolvido(7001), d("4"));
    EXPECT_EQ(b.cabecalho().total, d("0"));
}

// Both returns import before either sets a quantity, so each sees 10 available and 7 looks
// acceptable to both. Together they would make 14, so the limit has to hold in the database at the
// moment of writing.
TEST_F(DevolucaoCompra, DuasDevolucoesDaMesmaLinhaAoMesmoTempoNuncaPassamDoComprado)
{
    DevolucaoCompraLogica a(dados, dialogos);
    a.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(a.importar(QStringLiteral("700")));
    DialogosRoteiro outros;
    // A second connection with its own dialogs, so the two threads neither share a connection nor
    // record messages in the same list.
    TDados segundo {outros};
    segundo.conectar(banco.config());
    // The company must match that of purchase 700, since an import refuses purchases of another
    // company.
    segundo.idEmpresa = 1;
    DevolucaoCompraLogica b(segundo, outros);
    b.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(b.importar(QStringLiteral("700")));
    // Atomic because both threads add to it.
    std::atomic<int> certos {0};
    std::thread ta([&] { certos += a.definirQuantidade(item(a, 7001), QStringLiteral("7")) ? 1 : 0; });
    std::thread tb([&] { certos += b.definirQuantidade(item(b, 7001), QStringLiteral("7")) ? 1 : 0; });
    ta.join();
    tb.join();
    // Which thread wins is left open. What must hold is one success and one refusal, with 7 on the
    // line and not 14 or 0.
    EXPECT_EQ(certos.load(), 1);
    EXPECT_EQ(devolvido(7001), d("7"));
}

TEST_F(DevolucaoCompra, GradeDaDevolucaoConfereESoApagaASuaPropria)
{
    DevolucaoCompraLogica a(dados, dialogos);
    a.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(a.importar(QStringLiteral("700")));
    const qsizetype i = item(a, 7002);
    bool fechou = true;
    int abertas = 0;
    // Called from within definirQuantidade, so the whole split is answered before that call
    // returns. A failed ASSERT in here leaves just the callback, not the test.
    a.abrirGrade = [&](GradeDevolucaoLogica& g) {
        ++abertas;
        // The purchase's variants with a quantity: P and M.
        ASSERT_EQ(g.linhas().size(), 2);
        EXPECT_EQ(g.quantidadeItem(), d("5"));
        // 2 + 2 = 4 does not match the 5 of the item, so closing is refused. Raising the second
        // row to 3 gives 5, and the same split then closes.
        respostaGrade({QStringLiteral("2"), QStringLiteral("2")}, &fechou)(g);
        EXPECT_FALSE(fechou);
        EXPECT_EQ(ultima(), QStringLiteral(" Quantidade do Item diferente da quantidade da Grade!"));
        EXPECT_TRUE(g.definirQuantidade(1, QStringLiteral("3")));
        EXPECT_TRUE(g.fechar());
    };
    ASSERT_TRUE(a.definirQuantidade(i, QStringLiteral("5")));
    EXPECT_EQ(abertas, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ?", {a.cabecalho().codigo}), 2);
    // A second return of the same line makes its own split and leaves the first one's alone.
    DevolucaoCompraLogica b(dados, dialogos);
    b.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(b.importar(QStringLiteral("700")));
    // All zeros is the exception to the sum rule: the item has quantity 1 and the split still
    // closes.
    b.abrirGrade = respostaGrade({QStringLiteral("0"), QStringLiteral("0")}, &fechou);
    ASSERT_TRUE(b.definirQuantidade(item(b, 7002), QStringLiteral("1")));
    EXPECT_TRUE(fechou); // every variant at 0 closes
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ?", {a.cabecalho().codigo}), 2);
    EXPECT_EQ(decimal("SELECT SUM(QTD_DEVOLVIDA) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ?", {a.cabecalho().codigo}), d("5"));
    // 5 from the first return plus 1 from the second; the purchase line adds up both, while each
    // split belongs to its own return.
    EXPECT_EQ(devolvido(7002), d("6"));
    // Deleting b's line takes b's split with it.
    ASSERT_TRUE(b.excluirItem(item(b, 7002)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ?", {b.cabecalho().codigo}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ?", {a.cabecalho().codigo}), 2);
    EXPECT_EQ(devolvido(7002), d("5"));
}

TEST_F(DevolucaoCompra, FinalizarTiraEstoqueGradeEKitComComponentesUmaVez)
{
    DevolucaoCompraLogica a(dados, dialogos);
    a.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(a.importar(QStringLiteral("700")));
    a.abrirGrade = respostaGrade({QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_TRUE(a.definirQuantidade(item(a, 7002), QStringLiteral("3")));
    ASSERT_TRUE(a.definirQuantidade(item(a, 7003), QStringLiteral("1")));
    // Typed in lower case; the header is expected to hold it in upper case after finishing.
    a.definirObservacao(QStringLiteral("avariado"));
    // No at the question: nothing happens.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(a.finalizar());
    EXPECT_EQ(ultima(), QStringLiteral("Tem certeza que FINALIZAR DEVOLUÇÃO?"));
    EXPECT_EQ(saldo(2), d("10"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(a.finalizar());
    EXPECT_EQ(a.cabecalho().situacao, QStringLiteral("F"));
    EXPECT_EQ(a.cabecalho().observacao, QStringLiteral("AVARIADO"));
    EXPECT_FALSE(a.editavel());
    EXPECT_EQ(saldo(1), d("20")); // its line was left at 0 and is gone
    // Product and variants go down together: 10 - 3 = 7 for the product, 5 - 1 = 4 and 7 - 2 = 5
    // for its variants.
    EXPECT_EQ(saldo(2), d("7"));
    EXPECT_EQ(grade(21), d("4"));
    EXPECT_EQ(grade(22), d("5"));
    // The kit leaves with its components (3 each); nothing comes in.
    EXPECT_EQ(saldo(5), d("1"));
    EXPECT_EQ(saldo(6), d("7"));
    // Three lines were imported; the one left at quantity 0 was dropped on finishing, while the
    // split rows below stay as a record.
    EXPECT_EQ(a.itens().size(), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ?", {a.cabecalho().codigo}), 2);
    // Once only.
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(a.finalizar());
    DevolucaoCompraLogica outra(dados, dialogos);
    // Another object opened from the stored code must refuse as well, which shows the state is
    // read from the database and not remembered in a.
    outra.abrir(ModoDevolucao::Editar, a.cabecalho().codigo);
    EXPECT_FALSE(outra.editavel());
    EXPECT_FALSE(outra.finalizar());
    EXPECT_EQ(saldo(2), d("7"));
}

TEST_F(DevolucaoCompra, CompraTodaDevolvidaEListaComImpressao)
{
    DevolucaoCompraLogica a(dados, dialogos);
    a.abrir(ModoDevolucao::Novo);
    ASSERT_TRUE(a.importar(QStringLiteral("700")));
    a.abrirGrade = respostaGrade({QStringLiteral("4"), QStringLiteral("6")});
    for (int linha : {7001, 7002, 7003})
        ASSERT_TRUE(a.definirQuantidade(item(a, linha), linha == 7001 ? QStringLiteral("10") : linha == 7002 ? QStringLiteral("10")
                                                                                                             : QStringLiteral("2")));
    // 100 + 50 + 60, the whole value of purchase 700; the list must later show the same total.
    EXPECT_EQ(a.cabecalho().total, d("210"));
    DevolucaoCompraLogica b(dados, dialogos);
    b.abrir(ModoDevolucao::Novo);
    // The purchase exists and is finished, but no line has anything left, so the message differs
    // from the one for an unknown number.
    EXPECT_FALSE(b.importar(QStringLiteral("700")));
    EXPECT_EQ(ultima(), QStringLiteral("Compra já foi devolvida integralmente!"));

    ListaDevolucaoLogica l(dados, dialogos);
    int formularios = 0;
    l.abrirForm = [&](DevolucaoCompraLogica&) { ++formularios; };
    estoque::PedidoRelatorio pedido;
    // Copies the request so it can be rendered after the call; nothing is shown on screen.
    l.mostrarRelatorio = [&](const estoque::PedidoRelatorio& p) { pedido = p; };
    l.abrir();
    // The refused import of b left no return behind, so a's is the one row.
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_EQ(l.totalDevolucoes(), d("210"));
    EXPECT_FALSE(l.imprimir());
    EXPECT_EQ(ultima(), QStringLiteral("Só é permitido a impressão de Devolução Fechada!"));
    // Search: 200 on "Total" finds it; letters on "Código" find nothing and raise nothing.
    l.cliqueTitulo(4);
    // The total is 210, so this search is not a test for equality; it also shows that a decimal
    // comma is accepted.
    l.setTexto(QStringLiteral("200,5"));
    EXPECT_EQ(l.linhas(), 1);
    l.cliqueTitulo(0);
    l.setTexto(QStringLiteral("X"));
    EXPECT_EQ(l.linhas(), 0);
    // The text has to be cleared before the tabs are compared, or the empty result for "X" could
    // be mistaken for an empty tab.
    l.setTexto(QString());
    // Tab 2 holds finished returns and tab 1 open ones: this return is in tab 1 now and moves to
    // tab 2 after finalizar.
    l.setAba(2);
    EXPECT_EQ(l.linhas(), 0);
    l.setAba(1);
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_TRUE(l.alterarDevolucao());
    EXPECT_EQ(formularios, 1);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(a.finalizar());
    // The return was finished through a, not through the list, so choosing the tab has to bring in
    // the new state.
    l.setAba(2);
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_FALSE(l.alterarDevolucao());
    EXPECT_EQ(ultima(), QStringLiteral("Devolução FINALIZADA não pode ser alterada!"));
    EXPECT_TRUE(l.visualizarDevolucao());
    // Up from 1 through viewing alone; the refused change before it opened no form.
    EXPECT_EQ(formularios, 2);
    ASSERT_TRUE(l.imprimir());
    ASSERT_EQ(pedido.modelo, QStringLiteral("RelDevolucaoCompra"));
    // Renders the report and reads the text back from the PDF, so the check covers what is really
    // printed, including the total written as 210,00.
    const QString texto = textoDoPdf(relatorio::prepararRelatorio(pedido.modelo, pedido.dados, pedido.respostas()));
    for (const char* t : {"DEVOLUÇÃO DE COMPRA", "ALIMENTOS LTDA", "ARROZ TIPO 1 5KG", "CESTA BASICA", "210,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n"
                                                          << texto.toStdString();
}
