// The product list on a real database: the company's products 200 at a time, bound searches on
// each column (bad input lists nothing), status tabs, order, refresh, the supervisor's
// authorisations, deletion refused for a product another table names, the serial page.
#include "stock/produtos.h"
#include "stock/tests/ambiente_estoque.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Drives the product list's logic as the screen would and reads the outcome back from its datasets
// and the database. SetUp seeds a small catalogue whose codes, names and prices the expected
// results rest on, then opens the list. The tests pick a column with cliqueTitulo, search with
// setTexto and collect the rows through codigos. Dialog answers and the supervisor's decision are
// scripted through dialogos.confirmacoes and liberar, so they must be set before the call that
// asks for them.
class Produtos : public AmbienteEstoque {
public:
    // The order matters: the rows and the rights are written first, then the logic is created and
    // loads the rights, and aoMostrar comes last so that the first list already sees the whole
    // catalogue.
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (1, 1, 'BEBIDAS', 'S')");
        const char* nomes[] = {"CAFE TORRADO", "ACUCAR CRISTAL", "CAFE SOLUVEL", "LEITE INTEGRAL", "AGUA COM GAS"};
        for (int i = 0; i < 5; ++i) {
            produto(i + 1, nomes[i], "3");
            // Prices rise by 2.50 from 5.00, giving 5.00, 7.50, 10.00, 12.50 and 15.00 for codes 1
            // to 5. Barcodes run from 789000000000 to 789000000004, so code 3 holds 789000000002.
            sql("UPDATE PRODUTO SET PR_VENDA = ?, GRUPO = 1, CODBARRA = ?, LOCALIZACAO = 'A1' WHERE CODIGO = ?",
                {QString::number(5 + 2.5 * i, 'f', 2), QStringLiteral("78900000000%1").arg(i), i + 1});
        }
        // Code 4 is the one inactive product and code 6 the one of company 2, so an unfiltered
        // list of active products is 1, 2, 3, 5.
        sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 4");
        produto(6, "CAFE DA OUTRA LOJA", "1", 2);
        direitos("MNProdutos", "S", "S", "S");
        l = std::make_unique<ProdutosLogica>(dados, dialogos);
        l->carregarDireitos();
        // Stands in for the supervisor's window: it counts the request and leaves the answer in
        // vAutorizar. liberar is read when the window is asked for, so a test can change the
        // answer between two calls.
        l->mostrarSupervisor = [this] {
            ++supervisor;
            dados.vAutorizar = liberar;
        };
        l->aoMostrar();
    }
    // Walks the dataset to its end, so the current product is lost. Tests that act on the current
    // product call localizarProduto after this, not before.
    QList<int> codigos()
    {
        QList<int> r;
        Dataset& p = l->produtos();
        for (p.primeiro(); !p.eof(); p.proximo())
            r << int(p.inteiro(QStringLiteral("CODIGO")));
        return r;
    }
    std::unique_ptr<ProdutosLogica> l;
    int supervisor = 0;
    bool liberar = true;
};

} // namespace

// One list is taken through column after column. The clicks and the company's setting carry over
// from one block to the next, so moving a block changes what the later ones check.
TEST_F(Produtos, PrimeiraListaEPesquisas)
{
    EXPECT_EQ(codigos(), (QList<int> {1, 2, 3, 5})) << "the company's active products by code";
    EXPECT_EQ(l->titulos().first(), QStringLiteral(">>Código"));
    EXPECT_EQ(l->legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_TRUE(l->mostraEstoqueFiscal());
    EXPECT_FALSE(l->aceitaCaractere(u'A'));
    l->setTexto(QStringLiteral("3"));
    EXPECT_EQ(codigos(), QList<int> {3});
    l->setTexto(QStringLiteral("6"));
    EXPECT_TRUE(codigos().isEmpty()) << "another company's product";

    // Description: from the start, or anywhere when the company searches by any part.
    l->cliqueTitulo(3);
    EXPECT_TRUE(l->aceitaCaractere(u'A'));
    l->setTexto(QStringLiteral("CAFE"));
    // CAFE SOLUVEL (3) sorts before CAFE TORRADO (1), the reverse of their codes. Code 6 also
    // starts with CAFE but belongs to company 2.
    EXPECT_EQ(codigos(), (QList<int> {3, 1})) << "ordered by description";
    l->setTexto(QStringLiteral("SOLUVEL"));
    EXPECT_TRUE(codigos().isEmpty());
    // The setting changes while the list is open, and the same text is typed again. The search
    // must therefore run even for unchanged text and follow the setting's new value.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    l->setTexto(QStringLiteral("SOLUVEL"));
    EXPECT_EQ(codigos(), QList<int> {3}) << l->ultimoSql().toStdString();
    l->setTexto(QStringLiteral("%"));
    EXPECT_TRUE(codigos().isEmpty()) << "a typed wildcard is a character";
    // Barcode and group never take the leading wildcard.
    l->cliqueTitulo(2);
    // The tail of code 3's barcode, tried while the company still searches by any part. An empty
    // result shows that the setting does not reach this column.
    l->setTexto(QStringLiteral("00000002"));
    EXPECT_TRUE(codigos().isEmpty());
    l->setTexto(QStringLiteral("789000000002"));
    EXPECT_EQ(codigos(), QList<int> {3});
    l->cliqueTitulo(4);
    l->setTexto(QStringLiteral("EBIDAS"));
    EXPECT_TRUE(codigos().isEmpty());
    l->setTexto(QStringLiteral("BEB"));
    // Codes 1, 2, 3 and 5: the group also holds code 4, which is inactive.
    EXPECT_EQ(codigos().size(), 4);

    // Price: at least the number typed with a decimal comma.
    l->cliqueTitulo(7);
    EXPECT_EQ(l->legendaPesquisa(), QStringLiteral("F6 | Localizar <<Pr. Preço>>"));
    EXPECT_TRUE(l->aceitaCaractere(u','));
    EXPECT_FALSE(l->aceitaCaractere(u'x'));
    // Read as 10.5. Code 4 at 12.50 would qualify by price but is inactive, which leaves only code
    // 5. Typing 10 brings in code 3 at exactly 10.00, so the bound is inclusive.
    l->setTexto(QStringLiteral("10,5"));
    EXPECT_EQ(codigos(), (QList<int> {5})) << "10.00 and below stay out; 15.00 (code 5) in";
    l->setTexto(QStringLiteral("10"));
    EXPECT_EQ(codigos(), (QList<int> {3, 5}));
}

// Text that cannot be read as the column's value must give an empty list, not an error and not the
// full list an ignored filter would show. Twenty nines are past the range of a 64-bit integer, and
// the quotes and the backslash must be taken as plain characters.
TEST_F(Produtos, EntradaRuimNaoListaNadaNemDaErro)
{
    const struct {
        int coluna;
        const char* texto;
    } casos[] = {
        {0, ","},
        {0, "ABC"},
        {0, "1;DROP TABLE PRODUTO"},
        {0, "99999999999999999999"},
        {6, ","},
        {7, "ab"},
        {8, "1,2,3"},
        {7, "-"},
        {3, "' OR 1=1 --"},
        {1, "'"},
        {5, "\\"},
    };
    for (const auto& c : casos) {
        l->cliqueTitulo(c.coluna);
        EXPECT_NO_THROW(l->setTexto(QString::fromLatin1(c.texto))) << c.texto;
        EXPECT_TRUE(codigos().isEmpty()) << c.coluna << " " << c.texto;
    }
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    // The five seeded products and the other company's one are still there, so the typed DROP
    // TABLE was not run.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO"), 6);
}

// Situation 1 lists the inactive products and 2 lists both kinds. The test stays on 2 from then
// on, which is why code 4 counts in the totals further down.
TEST_F(Produtos, SituacaoOrdemELimite)
{
    l->setSituacao(1);
    EXPECT_EQ(codigos(), QList<int> {4});
    l->setSituacao(2);
    EXPECT_EQ(codigos(), (QList<int> {1, 2, 3, 4, 5}));
    // A click on the title already in use turns the order round; the next click turns it back.
    l->cliqueTitulo(0);
    EXPECT_EQ(l->vOrdem(), QStringLiteral(" DESC"));
    EXPECT_EQ(codigos(), (QList<int> {5, 4, 3, 2, 1}));
    l->cliqueTitulo(0);
    EXPECT_EQ(l->vOrdem(), QStringLiteral(" ASC"));
    // More than 200 matches: 200 shown, the report prints them all.
    sql("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 350) DO BEGIN "
        "INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO, QTD_ATUAL, PR_CUSTO, PR_VENDA) "
        "VALUES (:I, 'ITEM ' || :I, 1, 'S', 2, 1.5, 3); I = I + 1; END END");
    // The rows were inserted behind the list's back, so the search is run again. Codes 100 to 349
    // add 250 products to the 5 seeded ones: 255 match, the list stops at 200 and the report has
    // them all.
    l->localiza();
    EXPECT_EQ(codigos().size(), 200);
    const PedidoRelatorio r = l->pedidoRelatorio();
    EXPECT_EQ(r.dados.conjunto(QStringLiteral("frxDBEstoque"))->registros(), 255);
    EXPECT_EQ(r.modelo, QStringLiteral("RelEstoque.fr3"));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral(" | SITUAÇÃO:Todos | ORDENADO: Código"));
    l->cliqueTitulo(3);
    l->setTexto(QStringLiteral("ITEM 1"));
    EXPECT_EQ(l->parametroRelatorio(), QStringLiteral(" | SITUAÇÃO:Todos | FILTRO:ITEM 1 | ORDENADO: Descrição"));
    // ITEM 100 to ITEM 199, so the report keeps the typed filter while ignoring the page limit.
    EXPECT_EQ(l->pedidoRelatorio().dados.conjunto(QStringLiteral("frxDBEstoque"))->registros(), 100);
    l->setTexto(QStringLiteral("NADA"));
    int mostrados = 0;
    l->mostrarRelatorio = [&](const PedidoRelatorio&) { ++mostrados; };
    // With no rows, imprimir returns false, gives the message and does not reach mostrarRelatorio,
    // which the counter confirms.
    EXPECT_FALSE(l->imprimir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));
    EXPECT_EQ(mostrados, 0);
}

// atualizar must read the rows again and also return to the product that was current. The new
// description proves the first, the code the second.
TEST_F(Produtos, AtualizarVoltaAoMesmoProduto)
{
    ASSERT_TRUE(l->localizarProduto(3));
    sql("UPDATE PRODUTO SET DESCRICAO = 'CAFE EXTRA FORTE' WHERE CODIGO = 3");
    l->atualizar();
    EXPECT_EQ(l->produtoAtual(), 3);
    EXPECT_EQ(l->produtos().texto(QStringLiteral("DESCRICAO")), QStringLiteral("CAFE EXTRA FORTE"));
}

TEST_F(Produtos, EditarPedeSupervisorAQuemNaoE)
{
    dados.eSupervisor = true;
    EXPECT_TRUE(l->podeEditarAtual());
    EXPECT_EQ(supervisor, 0) << "a supervisor goes straight on";
    dados.eSupervisor = false;
    liberar = false;
    EXPECT_FALSE(l->podeEditarAtual());
    EXPECT_EQ(supervisor, 1);
    liberar = true;
    // The earlier refusal is not remembered: the window is asked for again, and the count goes to
    // 2.
    EXPECT_TRUE(l->podeEditarAtual());
    EXPECT_EQ(supervisor, 2);
}

// The steps of excluir are checked in order: the confirmation, then the supervisor, then the
// product's uses. A step that says no leaves the product in place.
TEST_F(Produtos, ExcluirSempreComSupervisorESoSemUso)
{
    dados.eSupervisor = true;
    // Rows that belong to product 5 itself. They must not hold back its deletion and must go with
    // it; as they are the only rows in their tables, the counts below cover whole tables.
    sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD) VALUES (1, 5, 'P', 1)");
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (1, 5, 'X1')");
    sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (5, 1, 1)");
    ASSERT_TRUE(l->localizarProduto(5));
    // Answering no ends the deletion before the supervisor is asked, so the count stays at 0.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l->excluir());
    EXPECT_EQ(supervisor, 0);
    dialogos.confirmacoes = {true};
    liberar = false;
    EXPECT_FALSE(l->excluir());
    EXPECT_EQ(supervisor, 1) << "always, supervisors included";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = 5"), 1);
    liberar = true;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l->excluir());
    for (const char* t : {"SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = 5", "SELECT COUNT(*) FROM PRODUTO_GRADE",
                          "SELECT COUNT(*) FROM PRODUTO_SERIAL", "SELECT COUNT(*) FROM PRODUTO_COMPOSICAO"})
        EXPECT_EQ(contar(t), 0) << t;
    EXPECT_EQ(codigos(), (QList<int> {1, 2, 3}));

    // Product 1 (a component of 5 until now) named by each table in turn is kept.
    ASSERT_TRUE(l->localizarProduto(1));
    // Each round creates one reference to product 1, tries the deletion and removes the reference,
    // so the message can name only that table. The product is located once, before the loop, so
    // the rounds rely on a refused deletion leaving it current.
    for (const ReferenciaProduto& r : referenciasProduto()) {
        const bool produto = r.tabela == QLatin1String("PRODUTO");
        const bool empresa = r.tabela == QLatin1String("EMPRESA");
        // The lines referring to product 1, with the columns their keys need.
        const QString sqlRef = empresa ? QStringLiteral("UPDATE EMPRESA SET CB_ID_PRODUTO_1 = 1 WHERE CODIGO = 2")
            : produto                  ? QStringLiteral("UPDATE PRODUTO SET ID_PRODUTO_SIMILAR = 1 WHERE CODIGO = 2")
                                       : QString();
        // EMPRESA and PRODUTO already have a row to update. For the other tables sqlRef is empty
        // and a new row is built from the columns the database's catalogue reports.
        if (!sqlRef.isEmpty())
            dados.Conexao.executar(sqlRef);
        else {
            // Fill every NOT NULL column of the table with a value of its type.
            QSqlQuery cols = dados.Conexao.executar(
                QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                               "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? "
                               "AND (RF.RDB$NULL_FLAG = 1 OR TRIM(RF.RDB$FIELD_NAME) = ?)"),
                {r.tabela, r.coluna});
            // The three lists grow together, one entry per column, so that the marks and the bound
            // values line up. The referring column is fetched even when it accepts null, and it
            // gets 1, the product's code.
            QStringList nomes, marcas;
            QVariantList valores;
            while (cols.next()) {
                // The query trims the name because the catalogue pads it with blanks; the
                // comparison with r.coluna below needs the bare name.
                const QString c = cols.value(0).toString();
                const int tipo = cols.value(1).toInt();
                nomes << c;
                marcas << QStringLiteral("?");
                // 37 varchar, 14 char, 12 date, 35 timestamp; numbers otherwise.
                valores << (c == r.coluna                  ? QVariant(1)
                                : tipo == 37 || tipo == 14 ? QVariant(QStringLiteral("1"))
                                : tipo == 12               ? QVariant(QDate::currentDate())
                                : tipo == 35               ? QVariant(QDateTime::currentDateTime())
                                                           : QVariant(777));
            }
            // Table and column names cannot be bound as parameters, so they are put into the text;
            // the values are bound.
            dados.Conexao.executar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(r.tabela, nomes.join(u','), marcas.join(u',')),
                                   valores);
        }
        // The user and the supervisor both agree here, so the refusal can come only from the
        // reference.
        dialogos.confirmacoes = {true};
        EXPECT_FALSE(l->excluir()) << r.tabela.toStdString() << "." << r.coluna.toStdString();
        EXPECT_EQ(dialogos.mensagens().last(),
                  QStringLiteral("Produto não pode ser excluído!\nO produto é usado em: ") + r.descricao + u'.')
            << r.tabela.toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = 1"), 1) << r.tabela.toStdString();
        // Undo this reference before the next table.
        if (empresa)
            sql("UPDATE EMPRESA SET CB_ID_PRODUTO_1 = NULL");
        else if (produto)
            sql("UPDATE PRODUTO SET ID_PRODUTO_SIMILAR = NULL");
        else
            dados.Conexao.executar(QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(r.tabela, r.coluna));
    }
    // Shows that every reference was undone, and that product 5's composition, which named product
    // 1, no longer counts.
    EXPECT_TRUE(usosDoProduto(dados, 1).isEmpty());
    // A product that is its own similar product is not held back by itself.
    sql("UPDATE PRODUTO SET ID_PRODUTO_SIMILAR = 1 WHERE CODIGO = 1");
    EXPECT_TRUE(usosDoProduto(dados, 1).isEmpty());
}

// Serial numbers have no company in these rows; it comes from their product. SN-300 belongs to
// product 6 of company 2 and must stay out.
TEST_F(Produtos, SeriaisDaEmpresa)
{
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (1, 1, 'SN-100')");
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE, DOC_SAIDA) VALUES (2, 3, 'SN-200', 'NFC-e 15')");
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (3, 6, 'SN-300')");
    // From here the titles and the typed text act on the serial page, where column 0 is the
    // product and column 1 the serial number.
    l->setPagina(1);
    l->cliqueTitulo(0);
    EXPECT_EQ(l->legendaPesquisa(), QStringLiteral("F6 | Localizar <<Produto>>"));
    EXPECT_EQ(l->seriais().registros(), 2) << "only the company's serial numbers";
    l->setTexto(QStringLiteral("CAFE"));
    // Both serials remain, since products 1 and 3 are each a CAFE.
    EXPECT_EQ(l->seriais().registros(), 2);
    l->cliqueTitulo(1);
    l->setTexto(QStringLiteral("SN-2"));
    ASSERT_EQ(l->seriais().registros(), 1);
    EXPECT_EQ(l->seriais().texto(QStringLiteral("DOC_SAIDA")), QStringLiteral("NFC-e 15"));
    // The statement built from one moment's values, as the worker builds it.
    ProdutosLogica::PesquisaSerial m = l->momentoSerial();
    EXPECT_EQ(m.texto, QStringLiteral("SN-2"));
    EXPECT_EQ(m.idx, 1);
    // Only the copied values change. montarSerial works from them alone, without the list object,
    // and abrirSerial then runs the statement it built.
    m.texto = QStringLiteral("' OR 1=1 --");
    const auto c = ProdutosLogica::montarSerial(m);
    EXPECT_FALSE(c.sql.contains(QLatin1String("OR 1=1"))) << "the text is bound, never spliced";
    l->abrirSerial(c);
    EXPECT_EQ(l->seriais().registros(), 0);
    // A later title changes the order only, with no search.
    l->cliqueTitulo(5);
    EXPECT_EQ(l->idx(), 5);
    // Back on the product page the full list returns, so the text typed for the serials does not
    // filter the products.
    l->setPagina(0);
    l->cliqueTitulo(0);
    EXPECT_EQ(codigos(), (QList<int> {1, 2, 3, 5}));
}
