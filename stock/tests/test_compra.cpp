// The purchase entry without its window, on a real database: supplier, access key, lines by the
// grid and by the bar-code box, the line arithmetic and the totals, purchases read from XML, and
// two terminals adding lines to one purchase at once.
#include "stock/tests/ambiente_compra.h"

#include <QSqlQuery>
#include <atomic>
#include <mutex>
#include <thread>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

// Adds nothing to AmbienteCompra but the test name; dados, dialogos and the sql, contar and
// decimal helpers used below come from that base. Several tests count whole tables with no
// purchase filter, so COMPRA, COMPRA_ITENS and COMPRA_GRADE must be empty when each of those tests
// starts.
class Compra : public AmbienteCompra {
};

TEST_F(Compra, NovaCompraSoChegaAoBancoComALinhaEPedeOFornecedor)
{
    CadCompraLogica c(dados, dialogos);
    c.abrir(ModoCompra::Novo);
    // The id is already set on opening, although the count below finds no row in COMPRA. The row
    // is first written together with a posted line, so an entry given up before that leaves
    // nothing behind.
    EXPECT_GT(c.compra().id, 0);
    EXPECT_EQ(c.situacao(), QStringLiteral("ALTERANDO"));
    EXPECT_EQ(c.compra().geraCp, QStringLiteral("S"));
    EXPECT_EQ(c.compra().ajustaPv, QStringLiteral("N"));
    EXPECT_EQ(c.compra().entrada, QDate::currentDate());
    // No supplier: the purchase cannot take a line.
    EXPECT_FALSE(c.novaLinha());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe o fornecedor!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 0);
    // Keys come from the generator: a second screen opened meanwhile gets another one.
    CadCompraLogica outra(dados, dialogos);
    outra.abrir(ModoCompra::Novo);
    EXPECT_NE(outra.compra().id, c.compra().id);
}

TEST_F(Compra, FornecedorPorNomeOuPorCnpjEmQualquerFormato)
{
    CadCompraLogica c(dados, dialogos);
    c.abrir(ModoCompra::Novo);
    struct Caso {
        const char* texto;
        QList<int> esperados;
    };
    // The search text is matched without regard to case ("ali" finds supplier 10) and an empty
    // text lists both suppliers. An empty expected list means that the search finds nobody.
    const QList<Caso> casos = {
        {"ali", {10}}, // by name, customers left out
        {"DIST", {11}},
        {"34128745", {10}}, // digits against a CNPJ stored with punctuation
        {"34.128.745/0001", {10}},
        {"7527", {11}},
        {"", {10, 11}},
        {"CATARINENSE", {}}, // the trade name is not searched; PESQUISA_POR_PARTE is 'N'
    };
    // One screen serves all the cases, so each search has to replace the previous result rather
    // than add to it. QList equality also compares order: the empty text must give 10 before 11.
    for (const Caso& k : casos) {
        c.pesquisarFornecedor(QString::fromLatin1(k.texto));
        QList<int> achados;
        for (const Fornecedor& f : c.fornecedores())
            achados << f.codigo;
        EXPECT_EQ(achados, k.esperados) << k.texto;
    }
    c.pesquisarFornecedor(QStringLiteral("dist"));
    // The argument is a position in the list left by the last search, not a supplier code, so the
    // search has to come first. Here the list holds supplier 11 alone, at position 0.
    c.escolherFornecedor(0);
    EXPECT_EQ(c.compra().fornecedor, 11);
    EXPECT_EQ(c.compra().nome, QStringLiteral("DISTRIBUIDORA CATARINENSE SA"));
    EXPECT_EQ(c.compra().uf, QStringLiteral("SC"));
    // With PESQUISA_POR_PARTE the name matches anywhere.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    // Opening again after the UPDATE starts a new purchase under the changed setting. The same
    // word found nobody in the table of cases above.
    c.abrir(ModoCompra::Novo);
    c.pesquisarFornecedor(QStringLiteral("CATARINENSE"));
    ASSERT_EQ(c.fornecedores().size(), 1);
    EXPECT_EQ(c.fornecedores()[0].codigo, 11);
}

TEST_F(Compra, ChaveDeAcessoConferidaComOFornecedor)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c, 10, QString());
    const QString boa = chaveDe(CnpjSP, 47428);
    ASSERT_TRUE(ValidarChave(boa));
    QString digitoErrado = boa;
    // Index 43 is the last of the 44 digits, the check digit. Adding 1 modulo 10 turns 9 into 0
    // and is certain to give a different digit, so the length stays right and only the check can
    // fail.
    digitoErrado[43] = QChar(u'0' + (boa[43].digitValue() + 1) % 10);
    struct Caso {
        QString chave;
        const char* mensagem;
    };
    const QList<Caso> ruins = {
        {boa.left(43), "Chave da NFe é Inválida"},
        {digitoErrado, "Chave da NFe é Inválida"},
        {QStringLiteral("ABC"), "Chave da NFe é Inválida"},
        {chaveDe(CnpjSC, 7), "O CNPJ desta chave não pertence ao fornecedor selecionado. Verifique!"},
    };
    for (const Caso& k : ruins) {
        // Clearing the record makes the size check below count this case's messages alone: a
        // refused key gives exactly one.
        dialogos.registros.clear();
        EXPECT_FALSE(c.definirChave(k.chave)) << k.chave.toStdString();
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(k.mensagem));
        // A refused key must leave the header as it was: no key, not fiscal, document fields still
        // open. The next case reuses the same purchase, so a half-applied key would carry over
        // into it.
        EXPECT_TRUE(c.compra().chave.isEmpty());
        EXPECT_EQ(c.compra().ehFiscal, QStringLiteral("N"));
        EXPECT_FALSE(c.documentoTravado());
    }
    // The key as printed on the DANFE (groups of four) is taken as its 44 digits.
    dialogos.registros.clear();
    EXPECT_TRUE(c.definirChave(FormatarChaveAcesso(boa)));
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    EXPECT_EQ(c.compra().chave, boa);
    EXPECT_EQ(c.compra().modelo, QStringLiteral("55"));
    EXPECT_EQ(c.compra().serie, QStringLiteral("001"));
    EXPECT_EQ(c.compra().nota, QStringLiteral("47428"));
    EXPECT_EQ(c.compra().ehFiscal, QStringLiteral("S"));
    EXPECT_TRUE(c.documentoTravado());
    // While the document is locked by a key, typing a number is ignored without an exception, and
    // the number taken from the key stays.
    c.definirNota(QStringLiteral("999"));
    EXPECT_EQ(c.compra().nota, QStringLiteral("47428")) << "the key's number is not typed over";
    // Nothing is written by the key alone.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 0);
}

TEST_F(Compra, LinhaDigitadaCalculaPrecosTotaisEImpostos)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    ASSERT_TRUE(c.novaLinha());
    // These values are there before a product is chosen: novaLinha fills the CFOP from the
    // supplier's state, the quantity with 1 and the margin from the company.
    EXPECT_EQ(c.linha(0).cfop, QStringLiteral("1102")) << "supplier of the company's state";
    EXPECT_EQ(c.linha(0).v("QTD"), d("1"));
    EXPECT_EQ(c.linha(0).v("PR_MARGEM"), d("40")) << "the company's LUCRO_PADRAO";
    // Choosing the product copies its description, prices and tax situations into the line. The
    // current cost goes both to VL_UNITARIO and to PR_ANTERIOR, so the old price is still known
    // after the unit price is typed over.
    c.definirProduto(3);
    EXPECT_EQ(c.linha(0).descricao, QStringLiteral("FEIJAO CARIOCA 1KG"));
    EXPECT_EQ(c.linha(0).v("VL_UNITARIO"), d("6.5"));
    EXPECT_EQ(c.linha(0).v("PR_ANTERIOR"), d("6.5"));
    EXPECT_EQ(c.linha(0).v("PR_VENDA_ANTERIOR"), d("8.99"));
    EXPECT_EQ(c.linha(0).cstPis, QStringLiteral("50"));
    EXPECT_EQ(c.linha(0).cstIpi, QStringLiteral("49"));
    EXPECT_EQ(c.linha(0).v("ALIQ_PIS"), d("1.65"));
    // 3 x 33.335: the total rounds half away from zero (100.005 -> 100.01); the suggested price
    // is the cost plus 40 %, the sale price its two places (46.669 -> 46.67).
    c.definirCelula(ColQtd, QStringLiteral("3"));
    // Cells take text as the user types it, with a decimal comma, while the expected values given
    // to d() use a point. Each cell change recalculates the line at once, before it is posted.
    c.definirCelula(ColPreco, QStringLiteral("33,335"));
    EXPECT_EQ(c.linha(0).v("VL_ITEM"), d("100.01"));
    // The new line's situation 041 (not taxed) has no ICMS base of its own; a taxed one takes the
    // total, and back to an untaxed one loses it again.
    EXPECT_EQ(c.linha(0).v("BASE_ICMS"), d("0"));
    c.definirCelula(ColCst, QStringLiteral("000"));
    EXPECT_EQ(c.linha(0).v("BASE_ICMS"), d("100.01"));
    c.definirCelula(ColCst, QStringLiteral("060"));
    EXPECT_EQ(c.linha(0).v("BASE_ICMS"), d("0"));
    c.definirCelula(ColCst, QStringLiteral("000"));
    EXPECT_EQ(c.linha(0).v("PR_SUGESTAO"), d("46.669"));
    EXPECT_EQ(c.linha(0).v("PR_VENDA"), d("46.67"));
    // The margin moves the prices only.
    c.definirCelula(8, QStringLiteral("50"));
    EXPECT_EQ(c.linha(0).v("PR_SUGESTAO"), d("50.0025"));
    EXPECT_EQ(c.linha(0).v("PR_VENDA"), d("50"));
    EXPECT_EQ(c.linha(0).v("VL_ITEM"), d("100.01"));
    c.definirCelula(ColQtd, QStringLiteral("3"));
    // 3 x 33.3333 is 99.9999, which rounds to a line total of 100.00. The taxes checked below are
    // taken on that rounded total.
    c.definirCelula(ColPreco, QStringLiteral("33,3333"));
    ASSERT_TRUE(c.gravarLinha());
    ASSERT_EQ(c.linhas().size(), 1);
    const LinhaCompra& l = c.linhas()[0];
    EXPECT_EQ(l.item, 1);
    EXPECT_EQ(l.v("VL_ITEM"), d("100"));
    // PIS 1.65 % and COFINS 7.6 % of 100.00; the IPI rate is 0.
    EXPECT_EQ(l.v("BASE_PIS"), d("100"));
    EXPECT_EQ(l.v("VL_PIS"), d("1.65"));
    EXPECT_EQ(l.v("VL_COF"), d("7.6"));
    EXPECT_EQ(l.v("VL_IPI"), d("0"));
    EXPECT_EQ(l.ehFiscal, QStringLiteral("N"));
    // The first posted line also writes the header, with status 'A' and the supplier and note
    // number that novaCompra set.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA WHERE ID = ? AND STATUS = 'A' AND FORNECEDOR = 10 AND NR_NOTA = '1234'",
                     {c.compra().id}),
              1);
    EXPECT_EQ(decimal("SELECT VL_PIS FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {c.compra().id}), d("1.65"));
    EXPECT_EQ(decimal("SELECT FK_USUARIO FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {c.compra().id}), d("1"));

    // A tax of half a cent rounds away from zero: 2.5 % of 1.00.
    ASSERT_TRUE(c.editarLinha(0));
    // 1 x 1 gives a total of 1.00, so the IPI is 0.025, exactly half a cent. Truncating, or
    // rounding half to even, would give 0.02 instead of the expected 0.03.
    c.definirCelula(ColQtd, QStringLiteral("1"));
    c.definirCelula(ColPreco, QStringLiteral("1"));
    c.definirCelula(17, QStringLiteral("2,5")); // IPI %
    ASSERT_TRUE(c.gravarLinha());
    EXPECT_EQ(c.linhas()[0].v("VL_IPI"), d("0.03"));
    EXPECT_EQ(c.compra().total("TOTAL_IPI"), d("0.03"));
}

TEST_F(Compra, ValoresRecusadosNaLinha)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    ASSERT_TRUE(c.novaLinha());
    c.definirProduto(1);
    struct Caso {
        int coluna;
        const char* texto;
        const char* mensagem;
    };
    const QList<Caso> casos = {
        {ColQtd, "-1", "Quantidade Inválida!"},
        {ColQtd, "abc", "Quantidade Inválida!"},
        {ColQtd, "10000", "Quantidade maior que o permitido!"},
        {ColPreco, "-0,01", "Valor Inválido!"},
        {ColPreco, "200000", "Valor maior que o permitido!"}, // 1 x 200,000 > 999,999? no: see below
        {ColTotal, "-5", "Valor Inválido!"},
        {ColCodigo, "9", "Produto não encontrado!"}, // another company's product
        {ColCodigo, "777", "Produto não encontrado!"},
    };
    // A line total above 999,999.00 is refused: 5 x 200,000.00.
    c.definirCelula(ColQtd, QStringLiteral("5"));
    for (const Caso& k : casos) {
        // A copy, not a reference, so that the values from before the call can still be compared
        // after the refusal.
        const LinhaCompra antes = c.linha(0);
        try {
            // A refused cell is reported by throwing Erro. gravarLinha and inserirItem work
            // differently: they return false and leave the message in dialogos.
            c.definirCelula(k.coluna, QString::fromLatin1(k.texto));
            ADD_FAILURE() << "accepted " << k.texto;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(k.mensagem)) << k.texto;
        }
        // A refusal must change nothing: quantity and price keep their earlier values, and an
        // unknown code leaves product 1 on the line.
        EXPECT_EQ(c.linha(0).v("QTD"), antes.v("QTD"));
        EXPECT_EQ(c.linha(0).v("VL_UNITARIO"), antes.v("VL_UNITARIO"));
        EXPECT_EQ(c.linha(0).produto, 1);
    }
    // A quantity of 0 is accepted.
    c.definirCelula(ColQtd, QStringLiteral("0"));
    EXPECT_EQ(c.linha(0).v("VL_ITEM"), d("0"));
    // A line without description is not posted.
    ASSERT_TRUE(c.gravarLinha());
    ASSERT_TRUE(c.novaLinha());
    EXPECT_FALSE(c.gravarLinha());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe a Descrição do Produto"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS"), 1);
}

TEST_F(Compra, CodigoDeBarrasComQuantidadeECfopPeloEstadoDoFornecedor)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    // The text is either a bar code alone, for quantity 1, or quantity, asterisk and code. The
    // third call shows that a decimal comma and spaces around the asterisk are accepted.
    ASSERT_TRUE(c.inserirItem(QStringLiteral("3*7891000000035")));
    ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000011")));
    ASSERT_TRUE(c.inserirItem(QStringLiteral("2,5 * 7891000000042")));
    // Refused: nothing written.
    struct Caso {
        const char* texto;
        const char* mensagem;
    };
    for (const Caso& k : QList<Caso> {{"-3*7891000000035", "Quantidade Inválida!"},
                                      {"7899999999999", "Produto não encontrado!"},
                                      {"7891000000099", "Produto não encontrado!"}, // another company's
                                      {"10001*7891000000011", "Quantidade maior que o permitido!"}}) {
        EXPECT_FALSE(c.inserirItem(QString::fromLatin1(k.texto))) << k.texto;
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(k.mensagem)) << k.texto;
    }
    ASSERT_EQ(c.linhas().size(), 3);
    // The amounts are cast to text in the query and parsed as Currency, so they are compared as
    // decimals without passing through a double, and trailing zeros do not matter.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT ITEM, FK_PRODUTO, CAST(QTD AS VARCHAR(20)), CAST(VL_UNITARIO AS VARCHAR(20)), "
                       "CAST(VL_ITEM AS VARCHAR(20)), CAST(PR_VENDA AS VARCHAR(20)), CFOP, CST_ICM, PR_ANTERIOR, EH_FISCAL "
                       "FROM COMPRA_ITENS WHERE FK_COMPRA = ? ORDER BY ITEM"),
        {c.compra().id});
    // Rows follow ITEM, the order of entry. The totals are 3 x 6.5 = 19.5, 1 x 10 = 10 and 2.5 x 4
    // = 10, which add up to the 39.5 expected in the header.
    const QList<QStringList> esperado = {
        {"1", "3", "3", "6.5", "19.5", "8.99", "1102", "041"},
        {"2", "1", "1", "10", "10", "15.9", "1102", "041"},
        {"3", "4", "2.5", "4", "10", "7", "1102", "041"},
    };
    for (const QStringList& e : esperado) {
        ASSERT_TRUE(q.next());
        for (int i = 0; i < e.size(); ++i)
            if (i >= 2 && i <= 5)
                EXPECT_EQ(*Currency::parse(q.value(i).toString()), *Currency::parse(e[i])) << e[0].toStdString() << " col " << i;
            else
                EXPECT_EQ(q.value(i).toString().trimmed(), e[i]) << e[0].toStdString() << " col " << i;
        // The two ways of entry differ here. A line from the grid gets PR_ANTERIOR from
        // definirProduto and EH_FISCAL 'N' when posted; a bar-code line leaves both null.
        EXPECT_TRUE(q.value(8).isNull()) << "the bar-code line leaves the previous price empty";
        EXPECT_TRUE(q.value(9).isNull());
    }
    // Releases the result set before the statements below change data.
    q.finish();
    EXPECT_EQ(c.compra().total("SUBTOTAL"), d("39.5"));
    EXPECT_EQ(c.compra().total("TOTAL"), d("39.5"));
    // Bar-code lines get no variant rows, even for a product with variants.
    sql("UPDATE PRODUTO SET CODBARRA = '7891000000028' WHERE CODIGO = 2");
    ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000028")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE"), 0);

    // A supplier of another state: 2102.
    CadCompraLogica outra(dados, dialogos);
    novaCompra(outra, 11);
    ASSERT_TRUE(outra.inserirItem(QStringLiteral("7891000000011")));
    EXPECT_EQ(outra.linhas()[0].cfop, QStringLiteral("2102"));
    // The grid must choose the same CFOP as the bar-code box. The new line is at index 1, after
    // the one just inserted.
    ASSERT_TRUE(outra.novaLinha());
    EXPECT_EQ(outra.linha(1).cfop, QStringLiteral("2102"));
}

TEST_F(Compra, TotalDaCompraSomaOSTQueOFornecedorCobra)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    ASSERT_TRUE(linhaDigitada(c, 1, "10", "10"));
    // The line's IPI 10 % and ST typed in the grid.
    ASSERT_TRUE(c.editarLinha(0));
    // Column 17 is the IPI rate, so 10 % of the 100.00 line gives 10. The 20 in column 16 becomes
    // TOTAL_ST as typed, while the 120 in column 15 is not added: 100 + 10 + 20 = 130.
    c.definirCelula(17, QStringLiteral("10"));
    c.definirCelula(15, QStringLiteral("120"));
    c.definirCelula(16, QStringLiteral("20"));
    ASSERT_TRUE(c.gravarLinha());
    EXPECT_EQ(c.compra().total("SUBTOTAL"), d("100"));
    EXPECT_EQ(c.compra().total("TOTAL_IPI"), d("10"));
    EXPECT_EQ(c.compra().total("TOTAL_ST"), d("20"));
    EXPECT_EQ(c.compra().total("TOTAL"), d("130"));
    // Each header value enters the total at once; the check below reads it with no call to
    // calculaTotais in between.
    c.definirTotalCabecalho(QStringLiteral("FRETE"), d("5"));
    c.definirTotalCabecalho(QStringLiteral("SEGURO"), d("1"));
    c.definirTotalCabecalho(QStringLiteral("DESPESAS"), d("2"));
    c.definirTotalCabecalho(QStringLiteral("DESCONTO"), d("3"));
    c.definirTotalCabecalho(QStringLiteral("BASE_FCP"), d("4"));
    // 100 + 10 IPI + 20 ST + 5 + 1 + 2 - 3; the FCP stays out.
    EXPECT_EQ(c.compra().total("TOTAL"), d("135"));
    // Posting a line writes what was typed in the header and the total again.
    ASSERT_TRUE(c.editarLinha(0));
    ASSERT_TRUE(c.gravarLinha());
    EXPECT_EQ(decimal("SELECT TOTAL FROM COMPRA WHERE ID = ?", {c.compra().id}), d("135"));
    EXPECT_EQ(decimal("SELECT BASE_FCP FROM COMPRA WHERE ID = ?", {c.compra().id}), d("4"));
    // Deleting the line takes its values out.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(c.excluirLinha(0));
    // What remains is the header's own part: 5 + 1 + 2 - 3 = 5. The 100 of goods, the 10 of IPI
    // and the 20 of ST left with the line.
    EXPECT_EQ(decimal("SELECT TOTAL FROM COMPRA WHERE ID = ?", {c.compra().id}), d("5"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS"), 0);
}

TEST_F(Compra, LinhaComGradeRefazAsVariantesACadaGravacao)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    QList<int> abertas;
    // The callback stands in for the variant dialog and must be set before a line is posted. Its
    // argument is the ID of the COMPRA_ITENS row, as the queries below use it, not a position in
    // linhas().
    c.abrirGrade = [&](int linha) { abertas << linha; };
    ASSERT_TRUE(linhaDigitada(c, 1, "2", "10"));
    EXPECT_TRUE(abertas.isEmpty()) << "a product without variants opens no dialog";
    ASSERT_TRUE(linhaDigitada(c, 2, "10", "5"));
    ASSERT_EQ(abertas.size(), 1);
    const int linha = abertas[0];
    // The three rows already exist, with zero quantity and price, once the callback has run, so
    // the dialog has rows to load and fill.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ? AND QTD = 0 AND PRECO = 0", {linha}), 3);
    {
        GradeCompraLogica g(dados, dialogos, linha);
        EXPECT_EQ(g.quantidadeItem(), QStringLiteral("10,000"));
        ASSERT_EQ(g.linhas().size(), 3);
        EXPECT_EQ(g.linhas()[1].descricao, QStringLiteral("M"));
        g.definirQuantidade(0, QStringLiteral("4"));
        g.definirQuantidade(1, QStringLiteral("5"));
        // 4 + 5 is 9 against the item's 10, so closing is refused and the dialog stays usable.
        // Raising the second variant to 6 makes the sums equal.
        EXPECT_FALSE(g.fechar());
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral(" Quantidade do Item diferente da quantidade da Grade!"));
        EXPECT_THROW(g.definirQuantidade(2, QStringLiteral("-1")), Erro);
        g.definirQuantidade(1, QStringLiteral("6"));
        g.definirPreco(1, QStringLiteral("12,90"));
        // 4 + 6 + 0: the refused -1 must have left the third variant at 0.
        EXPECT_EQ(g.quantidadeGrade(), d("10"));
        EXPECT_TRUE(g.fechar());
    }
    EXPECT_EQ(decimal("SELECT SUM(QTD) FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ?", {linha}), d("10"));
    // Nothing typed (0) closes too.
    {
        GradeCompraLogica g(dados, dialogos, linha);
        // A sum of 0 is the exception to the equality rule: the grid closes although the item's
        // quantity is still 10.
        for (int i = 0; i < 3; ++i)
            g.definirQuantidade(i, QStringLiteral("0"));
        EXPECT_TRUE(g.fechar());
    }
    // A new post of the line (its price changed) makes the rows again, empty, and asks again.
    ASSERT_TRUE(c.editarLinha(1));
    c.definirCelula(ColPreco, QStringLiteral("5,5"));
    ASSERT_TRUE(c.gravarLinha());
    ASSERT_EQ(abertas.size(), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ? AND QTD = 0", {linha}), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE"), 3);
    // Deleting the line takes its variant rows with it.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(c.excluirLinha(1));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_GRADE"), 0);
}

TEST_F(Compra, CompraLidaDoXmlFicaComoFoiEscrita)
{
    const QString xml = fixture("35180834128745000152550010000474281920007498-nfe.xml");
    ASSERT_FALSE(xml.isEmpty());
    const int id = compraDoXml(500, xml, 10, {1, 3, 4, 1, 3, 4}, true);
    CadCompraLogica c(dados, dialogos);
    c.abrir(ModoCompra::DepoisDoXml, id, QStringLiteral("ALIMENTOS LTDA"));
    EXPECT_TRUE(c.deXml());
    EXPECT_FALSE(c.itensEditaveis());
    EXPECT_FALSE(c.totaisEditaveis());
    EXPECT_TRUE(c.podeFinalizar());
    ASSERT_EQ(c.linhas().size(), 6);
    EXPECT_EQ(c.linhas()[0].descricao, QStringLiteral("QUINOA 100G (2X50G)"));
    EXPECT_EQ(c.compra().total("TOTAL"), d("347.28"));
    // The screen neither adds, edits, deletes nor recomputes.
    dialogos.confirmacoes = {true, true};
    EXPECT_FALSE(c.inserirItem(QStringLiteral("7891000000011")));
    EXPECT_FALSE(c.novaLinha());
    EXPECT_FALSE(c.editarLinha(0));
    EXPECT_FALSE(c.excluirLinha(0));
    // The typed freight and the recalculation are ignored without an error. The totals stay as
    // read from the XML, since the supplier's document decides them and not the screen's own
    // arithmetic.
    c.definirTotalCabecalho(QStringLiteral("FRETE"), d("999"));
    c.calculaTotais();
    EXPECT_EQ(c.compra().total("TOTAL"), d("347.28"));
    EXPECT_EQ(c.compra().total("FRETE"), d("52.64"));
    // The key of an XML purchase is not checked against the supplier.
    EXPECT_TRUE(c.definirChave(chaveDe(CnpjSC, 1)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {id}), 6);
    // The price keeps its three decimal places. The first item's ID is the purchase id times 100
    // plus 1, as compraDoXml numbers it.
    EXPECT_EQ(decimal("SELECT VL_UNITARIO FROM COMPRA_ITENS WHERE ID = ?", {id * 100 + 1}), d("7.155"));
    // Viewing is read only throughout.
    c.abrir(ModoCompra::Visualizar, id);
    EXPECT_FALSE(c.podeFinalizar());
    EXPECT_FALSE(c.cabecalhoEditavel());
    EXPECT_FALSE(c.finalizar());
    // Another company's purchase is not opened.
    dados.idEmpresa = 2;
    EXPECT_THROW(c.abrir(ModoCompra::Reabrir, id), Erro);
}

TEST_F(Compra, DoisTerminaisNaoRepetemONumeroDaLinha)
{
    CadCompraLogica c(dados, dialogos);
    novaCompra(c);
    // This first line writes the COMPRA row, without which the two terminals would have no
    // purchase to reopen. It is also the 1 in the expected counts.
    ASSERT_TRUE(c.inserirItem(QStringLiteral("7891000000011")));
    const int compra = c.compra().id;
    constexpr int Vezes = 25;
    std::atomic<int> falhas {0};
    // QStringList is not safe for writing from two threads, so trava guards it; the failure
    // counter is atomic and needs no lock.
    QStringList erros;
    std::mutex trava;
    auto terminal = [&](const char* barra) {
        try {
            // Each terminal builds its own dialogs, session and connection inside its thread,
            // because Qt allows a database connection to be used only in the thread that created
            // it.
            DialogosRoteiro d;
            TDados outro(d);
            outro.conectar(banco.config());
            outro.idEmpresa = 1;
            outro.idUsuario = 1;
            CadCompraLogica t(outro, d);
            t.abrir(ModoCompra::Reabrir, compra);
            for (int i = 0; i < Vezes; ++i)
                if (!t.inserirItem(QString::fromLatin1(barra)))
                    throw Erro(d.mensagens().value(0));
        } catch (const std::exception& ex) {
            // Exceptions must be caught in here: one that leaves a thread's function ends the
            // whole program. They are collected, and the main thread checks them after both joins.
            ++falhas;
            std::lock_guard l(trava);
            erros << QString::fromUtf8(ex.what());
        }
    };
    std::thread a(terminal, "7891000000035"), b(terminal, "7891000000042");
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0) << erros.join(u'\n').toStdString();
    // With 25 lines from each terminal the purchase has 1 + 2 x 25 = 51. A count of 51, 51
    // distinct numbers and a highest number of 51 together mean that the numbering has no repeats
    // and no gaps.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}), 1 + 2 * Vezes);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT ITEM) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}), 1 + 2 * Vezes);
    EXPECT_EQ(contar("SELECT MAX(ITEM) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}), 1 + 2 * Vezes);
    // The header's totals are those of every line, whoever wrote last.
    EXPECT_EQ(decimal("SELECT SUBTOTAL FROM COMPRA WHERE ID = ?", {compra}),
              decimal("SELECT SUM(VL_ITEM) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}));
    // The index refuses a repeated number whatever wrote it; a line written without a number
    // gets the next one.
    EXPECT_THROW(sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM) VALUES (99999, ?, 1)", {compra}), std::exception);
    // This row leaves ITEM out and must get 52, that is 2 + 2 x 25. The insert refused just before
    // must not have used up a number.
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA) VALUES (99998, ?)", {compra});
    EXPECT_EQ(contar("SELECT ITEM FROM COMPRA_ITENS WHERE ID = 99998"), 2 + 2 * Vezes);
}
