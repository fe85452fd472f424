// Stock adjustments on a real database: real and fiscal balances moved through the stock engine,
// the ACERTA_ESTOQUE rows, the save checks in order, variants, deletions that take the move back,
// the bound list and two terminals taking the last units at once.
#include "app/data/estoque.h"
#include "stock/acerta.h"
#include "stock/tests/ambiente_estoque.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Runs AcertaLogica against a real database and checks three things after most actions: the
// product's balance, the ACERTA_ESTOQUE rows and the messages shown. The fixture stores the
// products and the rights, abrir() builds the logic in real or fiscal mode, and lancar() types one
// whole entry and saves it. The logic and the engine share the fixture's dados, so the mode, the
// company and the menu name set there decide what a test sees. Tests that need a second terminal
// build their own TDados, dialogs and engine on the same database.
class Acerta : public AmbienteEstoque {
public:
    void SetUp() override
    {
        // The base SetUp comes first: it inserts the two companies and sets the current one, which
        // the products and rights below refer to.
        AmbienteEstoque::SetUp();
        produto(1, "ARROZ", "10");
        sql("UPDATE PRODUTO SET PR_CUSTO = 4.25, QTD_FISCAL = 6, CODBARRA = '7891000000013', REFERENCIA = 'ARZ' WHERE CODIGO = 1");
        produto(2, "CAMISA", "9");
        sql("UPDATE PRODUTO SET GRADE = 'S' WHERE CODIGO = 2");
        // The variants hold 4 + 5 = 9, the same as the product's balance, so a later mismatch
        // comes only from what the test types.
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (1, 2, 'P', 4, 10)");
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (2, 2, 'M', 5, 10)");
        produto(3, "DA OUTRA LOJA", "10", 2);
        direitos("MNAcerta", "S", "N");
    }
    // Opens the adjustment logic in a mode: 1 adjusts the real balance, 2 the fiscal one. The mode
    // goes into dados.aTag before the logic is built, and the rights are loaded before the screen
    // is shown.
    std::unique_ptr<AcertaLogica> abrir(int modo = 1)
    {
        dados.aTag = modo;
        auto l = std::make_unique<AcertaLogica>(dados, dialogos, &motor);
        l->carregarDireitos();
        l->aoMostrar();
        return l;
    }
    // A new adjustment typed as the screen would: product, type, direction, quantity, note.
    bool lancar(AcertaLogica& l, int produto, const char* tipo, const char* es, const char* qtd, const char* obs = "")
    {
        // The type goes in before the direction because setTipo() changes it: a loss forces an
        // exit, and going back to an adjustment clears it. A refused save leaves the entry open,
        // so the caller must cancel before the next call.
        EXPECT_TRUE(l.novo());
        l.setProduto(produto);
        l.setTipo(QString::fromLatin1(tipo));
        l.setDirecao(QString::fromLatin1(es));
        l.setQuantidade(QString::fromLatin1(qtd));
        l.setObservacao(QString::fromUtf8(obs));
        return l.gravar();
    }
    // With no message yet the index is -1, and value() then gives an empty string where an indexed
    // read would be out of range.
    QString ultima() { return dialogos.mensagens().value(dialogos.mensagens().size() - 1); }
    TDMEstoque motor {dados};
};

} // namespace

TEST_F(Acerta, AjusteRealMoveSoOSaldoReal)
{
    auto l = abrir();
    EXPECT_EQ(l->legenda(), QStringLiteral("Ajusta Estoque"));
    ASSERT_TRUE(lancar(*l, 1, "A", "E", "2,5"));
    EXPECT_EQ(saldo(1), d("12.5"));
    EXPECT_EQ(fiscal(1), d("6"));
    // The decimals are read as text, so the stored scale of three places is checked as well as the
    // amount.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral(
        "SELECT E_S, TIPO, CAST(QTD_A AS VARCHAR(20)), CAST(QTD_F AS VARCHAR(20)), CAST(UNITARIO AS VARCHAR(20)), "
        "CAST(TOTAL AS VARCHAR(20)), DATA, TRANSACAO, FK_FABRICA FROM ACERTA_ESTOQUE WHERE FKPRODUTO = 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("E"));
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2.500"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("0.000"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("4.250"));
    // The total is quantity times unit cost: 2.5 x 4.25 = 10.625.
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("10.625"));
    EXPECT_EQ(q.value(6).toDate(), QDate::currentDate());
    EXPECT_TRUE(q.value(7).isNull());
    EXPECT_TRUE(q.value(8).isNull());
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(l->entrando());
    EXPECT_EQ(l->lista().registros(), 1) << "the list shows it";

    // An exit of exactly the balance passes; one unit more is refused and writes nothing.
    ASSERT_FALSE(lancar(*l, 1, "A", "S", "13,5"));
    EXPECT_EQ(ultima(), QStringLiteral("Quantidade de saída não pode ser maior que estoque atual!"));
    EXPECT_TRUE(l->entrando()) << "the entry stays open";
    l->cancelar();
    ASSERT_TRUE(lancar(*l, 1, "A", "S", "12,5"));
    EXPECT_EQ(saldo(1), d("0"));
    // Two rows: the entry of 2.5 and the exit of 12.5. The refused exit left none.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = 1"), 2);
}

TEST_F(Acerta, AjusteFiscal)
{
    // This rewrites the same rights row that SetUp wrote and points dados.aMenu at the fiscal
    // screen, so it has to run before abrir() loads the rights.
    direitos("AjustaEstoqueFiscal1", "S", "N");
    auto f = abrir(2);
    EXPECT_EQ(f->legenda(), QStringLiteral("Ajusta Estoque - Fiscal"));
    // The fiscal balance starts at 6, so this exit empties it. The real balance of 10 plays no
    // part in the check and does not move.
    ASSERT_TRUE(lancar(*f, 1, "A", "S", "6"));
    EXPECT_EQ(fiscal(1), d("0"));
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE QTD_F = 6 AND QTD_A = 0 AND E_S = 'S'"), 1);
    // Fiscal mode never shows the variant panel.
    f->novo();
    f->setProduto(2);
    EXPECT_FALSE(f->entrada().grade);
    // Product 2 has 9 real units but 0 fiscal ones, so the 0 shows which balance the entry reads.
    EXPECT_EQ(f->entrada().saldo, d("0"));
    f->cancelar();
    EXPECT_EQ(f->lista().registros(), 1);
    // The real list does not show the fiscal row.
    auto r = abrir(1);
    EXPECT_EQ(r->lista().registros(), 0);
}

// Each row of the table has one thing wrong and the rest acceptable, so the message and the field
// to focus belong to that check alone. The last row asks for 10.001 against a balance of 10, the
// smallest excess that three decimals allow.
TEST_F(Acerta, VerificacoesEmOrdem)
{
    auto l = abrir();
    struct Caso {
        int produto;
        // foco is the column name of the field that should receive the focus, spelled as in the
        // table, hence OBERVACAO.
        const char *tipo, *es, *qtd, *obs, *mensagem, *foco;
    };
    const Caso casos[] = {
        {0, "A", "E", "1", "", "Informe o produto!", "FKPRODUTO"},
        // A code that names no product, or another company's product, moves nothing: refused.
        {99, "A", "E", "1", "", "Informe o produto!", "FKPRODUTO"},
        {3, "A", "E", "1", "", "Informe o produto!", "FKPRODUTO"},
        {1, "A", "", "1", "", "Informe tipo de movimentação!", "E_S"},
        {1, "P", "E", "1", "", "Em caso de Perda\\Extravio é necessário que seja informada a observação!", "OBERVACAO"},
        {1, "A", "E", "0", "", "Informe a quantidade!", "QTD"},
        {1, "A", "E", "abc", "", "Informe a quantidade!", "QTD"},
        {1, "A", "S", "10,001", "", "Quantidade de saída não pode ser maior que estoque atual!", "QTD"},
    };
    for (const Caso& c : casos) {
        EXPECT_FALSE(lancar(*l, c.produto, c.tipo, c.es, c.qtd, c.obs)) << c.mensagem;
        EXPECT_EQ(ultima(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(l->focoErro(), QString::fromLatin1(c.foco));
        // The refused entry is still open; without this the next lancar() would start on top of
        // it.
        l->cancelar();
    }
    // No refusal may leave a row behind or move a balance, including that of the other company's
    // product.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE"), 0);
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(saldo(3), d("10"));

    // A loss is an exit, the direction locked; with its note it is saved.
    l->novo();
    l->setProduto(1);
    l->setTipo(QStringLiteral("P"));
    EXPECT_EQ(l->entrada().es, QStringLiteral("S"));
    EXPECT_FALSE(l->direcaoLivre());
    // Asking for an entry on a loss is ignored: the direction stays 'S'.
    l->setDirecao(QStringLiteral("E"));
    EXPECT_EQ(l->entrada().es, QStringLiteral("S"));
    l->setQuantidade(QStringLiteral("1"));
    l->setObservacao(QStringLiteral("quebrou no transporte"));
    ASSERT_TRUE(l->gravar());
    EXPECT_EQ(saldo(1), d("9"));
    // Only one row exists, since the refused cases wrote none, so the query needs no filter. "PS"
    // is type P followed by direction S.
    EXPECT_EQ(valor("SELECT TIPO || E_S FROM ACERTA_ESTOQUE").toString(), QStringLiteral("PS"));
    EXPECT_EQ(valor("SELECT OBERVACAO FROM ACERTA_ESTOQUE").toString(), QStringLiteral("quebrou no transporte"));
    // Back to an adjustment: the direction is free and cleared.
    l->novo();
    l->setTipo(QStringLiteral("P"));
    l->setTipo(QStringLiteral("A"));
    EXPECT_TRUE(l->entrada().es.isEmpty());
    EXPECT_TRUE(l->direcaoLivre());
}

TEST_F(Acerta, ProdutoPorCodigoDeBarrasEReferencia)
{
    auto l = abrir();
    l->novo();
    // The first five digits of the stored 7891000000013 are enough to find the product.
    l->setCodigoBarras(QStringLiteral("78910"));
    EXPECT_EQ(l->entrada().produto, 1);
    EXPECT_EQ(l->entrada().descricao, QStringLiteral("ARROZ"));
    EXPECT_EQ(l->entrada().saldo, d("10"));
    l->setQuantidade(QStringLiteral("2"));
    // 2 x 4.25 = 8.5, worked out as soon as the quantity is typed, before any save.
    EXPECT_EQ(l->entrada().total, d("8.5"));
    EXPECT_EQ(l->entrada().unitario, d("4.25"));
    // A failed search also drops the product found before, so an entry cannot be saved for a
    // product that no longer matches the typed code.
    l->setCodigoBarras(QStringLiteral("999"));
    EXPECT_EQ(l->entrada().produto, 0) << "no match gives 0";
    EXPECT_EQ(l->entrada().total, d("0"));
    l->setReferencia(QStringLiteral("ARZ"));
    EXPECT_EQ(l->entrada().produto, 1);
    // A comma with no digits counts as zero and raises no error while the user is still typing.
    l->setQuantidade(QStringLiteral(","));
    EXPECT_EQ(l->entrada().quantidade, d("0"));
}

// The variants are typed next to the quantity and written by the same save. With the block on,
// their sum must equal the balance after the move; otherwise gravar() throws Erro, where the
// ordinary checks return false with a message.
TEST_F(Acerta, GradeConferidaSoQuandoAEmpresaBloqueia)
{
    auto l = abrir();
    l->novo();
    l->setProduto(2);
    ASSERT_TRUE(l->entrada().grade);
    ASSERT_EQ(l->grade().size(), 2);
    l->setDirecao(QStringLiteral("E"));
    l->setQuantidade(QStringLiteral("3"));
    // 9 + 3 expected; the variants still say 9.
    try {
        l->gravar();
        // Reached only when gravar() did not throw, which must fail the test.
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Quantidade em Grade é Diferente de Estoque Atual!!"));
    }
    // After the exception neither the balance nor the rows show any trace of the attempt.
    EXPECT_EQ(saldo(2), d("9"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE"), 0);
    // The entry survived the exception, so only the variants are corrected: 6 + 6 = 12 = 9 + 3.
    // The first argument is the position in grade(), not the variant's code.
    l->setQuantidadeGrade(0, d("6"));
    l->setQuantidadeGrade(1, d("6"));
    ASSERT_TRUE(l->gravar());
    EXPECT_EQ(saldo(2), d("12"));
    EXPECT_EQ(decimal("SELECT SUM(QTD) FROM PRODUTO_GRADE WHERE FK_PRODUTO = 2"), d("12"));
    // Without the block the variants are written as typed, not compared.
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N' WHERE CODIGO = 1");
    l->novo();
    l->setProduto(2);
    l->setDirecao(QStringLiteral("S"));
    l->setQuantidade(QStringLiteral("1"));
    l->setQuantidadeGrade(0, d("5"));
    ASSERT_TRUE(l->gravar());
    // The exit leaves 12 - 1 = 11, and the first variant goes from 6 to the 5 typed.
    EXPECT_EQ(saldo(2), d("11"));
    EXPECT_EQ(decimal("SELECT QTD FROM PRODUTO_GRADE WHERE CODIGO = 1"), d("5"));
}

TEST_F(Acerta, ExcluirDesfazOMovimento)
{
    auto l = abrir();
    ASSERT_TRUE(lancar(*l, 1, "A", "E", "10"));
    ASSERT_TRUE(lancar(*l, 1, "A", "S", "4"));
    // 10 + 10 - 4 = 16.
    EXPECT_EQ(saldo(1), d("16"));
    // The entry of 10 deleted: the balance loses 10.
    ASSERT_TRUE(l->lista().localizar(QStringLiteral("E_S"), QStringLiteral("E")));
    // The scripted answer is "no": excluir() returns false and the balance stays.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l->excluir());
    EXPECT_EQ(saldo(1), d("16"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l->excluir());
    EXPECT_EQ(saldo(1), d("6"));
    // The exit of 4 deleted: the balance gains 4 back.
    ASSERT_TRUE(l->lista().localizar(QStringLiteral("E_S"), QStringLiteral("S")));
    // Another terminal deleted it first (taking its move back): nothing is taken back twice.
    const QVariant codigo = l->lista().valor(QStringLiteral("CODIGO"));
    {
        // The second terminal has its own connection and list. Its objects end with this block,
        // before the first terminal tries the same row.
        DialogosRoteiro d2;
        d2.confirmacoes = {true};
        TDados outro(d2);
        outro.conectar(banco.config());
        outro.idEmpresa = 1;
        outro.aTag = 1;
        TDMEstoque m2(outro);
        AcertaLogica o(outro, d2, &m2);
        o.aoMostrar();
        ASSERT_TRUE(o.lista().localizar(QStringLiteral("CODIGO"), codigo));
        ASSERT_TRUE(o.excluir());
    }
    // 6 + 4 = 10: the second terminal gave the exit back.
    EXPECT_EQ(saldo(1), d("10"));
    dialogos.confirmacoes = {true};
    // The first terminal's list still shows the deleted row, so the user can confirm, but the
    // deletion must fail. Giving the 4 back again would make the balance 14.
    EXPECT_THROW(l->excluir(), Erro);
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE"), 0);
}

TEST_F(Acerta, ListaVinculadaAoPeriodoEAEmpresa)
{
    auto l = abrir();
    ASSERT_TRUE(lancar(*l, 1, "A", "E", "2,5"));
    ASSERT_TRUE(lancar(*l, 1, "A", "E", "1"));
    ASSERT_TRUE(lancar(*l, 1, "P", "S", "1", "furto"));
    // Another company's adjustments and last month's stay out.
    sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, DATA, QTD_A, QTD_F, TIPO) VALUES (900, 3, 'E', CURRENT_DATE, 5, 0, 'A')");
    sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, DATA, QTD_A, QTD_F, TIPO) "
        "VALUES (901, 1, 'E', DATEADD(-40 DAY TO CURRENT_DATE), 5, 0, 'A')");
    // The two rows were inserted behind the list's back, so it has to be read again.
    l->localiza();
    EXPECT_EQ(l->lista().registros(), 3);
    // Type filter: 2 lists losses (one row), 1 adjustments (two rows), 0 both.
    l->setFiltroTipo(2);
    EXPECT_EQ(l->lista().registros(), 1);
    l->setFiltroTipo(1);
    EXPECT_EQ(l->lista().registros(), 2);
    l->setFiltroTipo(0);
    // Quantity "2,5" lists rows of at least 2.5; a lone "," or letters list nothing, no error.
    l->cliqueTitulo(3);
    EXPECT_EQ(l->titulos().value(3), QStringLiteral(">>Estoque Atual"));
    EXPECT_TRUE(l->aceitaCaractere(u','));
    EXPECT_FALSE(l->aceitaCaractere(u'x'));
    l->setTexto(QStringLiteral("2,5"));
    EXPECT_EQ(l->lista().registros(), 1);
    // setTexto() does not go through aceitaCaractere(), so text that the keyboard filter would
    // stop still reaches the search and must not break it.
    for (const char* t : {",", "ab", "1,2,3"}) {
        EXPECT_NO_THROW(l->setTexto(QString::fromLatin1(t)));
        EXPECT_EQ(l->lista().registros(), 0) << t;
    }
    l->cliqueTitulo(1);
    EXPECT_FALSE(l->aceitaCaractere(u','));
    l->setTexto(QStringLiteral("1"));
    EXPECT_EQ(l->lista().registros(), 3);
    l->setTexto(QStringLiteral("1X"));
    EXPECT_EQ(l->lista().registros(), 0);
    l->cliqueTitulo(2);
    // The apostrophe must be searched as plain text and not end a string in the query.
    l->setTexto(QStringLiteral("ARR'OZ"));
    EXPECT_EQ(l->lista().registros(), 0);
    l->setTexto(QStringLiteral("ARR"));
    EXPECT_EQ(l->lista().registros(), 3);
    // The period.
    l->setPeriodo(QDate::currentDate().addDays(-60), QDate::currentDate().addDays(-30));
    EXPECT_EQ(l->lista().registros(), 1);
}

// Two terminals take the last 5 units at the same moment: one succeeds, the other is told the
// balance no longer covers it, and the balance never goes below zero.
TEST_F(Acerta, DoisTerminaisNaoLevamOSaldoANegativo)
{
    sql("UPDATE PRODUTO SET QTD_ATUAL = 5 WHERE CODIGO = 1");
    // The settings are copied here so that the threads need not touch the fixture.
    const ConfigBanco config = banco.config();
    std::atomic<int> gravados {0}, recusados {0};
    std::atomic<bool> largada {false};
    // Each thread builds its own connection, dialogs and engine, because a Qt database connection
    // may only be used in the thread that created it.
    auto terminal = [&] {
        DialogosRoteiro d2;
        TDados outro(d2);
        outro.conectar(config);
        outro.idEmpresa = 1;
        outro.aTag = 1;
        outro.aMenu = QStringLiteral("MNAcerta");
        outro.idUsuario = 1;
        TDMEstoque m2(outro);
        AcertaLogica l(outro, d2, &m2);
        l.carregarDireitos();
        l.novo();
        l.setProduto(1);
        l.setDirecao(QStringLiteral("S"));
        l.setQuantidade(QStringLiteral("5"));
        // The entry is complete before the wait, so only the save remains after the start flag.
        // Whichever terminal comes second finds 0 units where it needs 5.
        while (!largada)
            std::this_thread::yield();
        if (l.gravar()) {
            ++gravados;
        } else {
            ++recusados;
            EXPECT_EQ(d2.mensagens(), QStringList {"Quantidade de saída não pode ser maior que estoque atual!"});
        }
    };
    std::thread a(terminal), b(terminal);
    largada = true;
    // Both threads must end before the counters are read and before the locals they use by
    // reference go away.
    a.join();
    b.join();
    EXPECT_EQ(gravados, 1);
    EXPECT_EQ(recusados, 1);
    EXPECT_EQ(saldo(1), d("0"));
    // One row only: the refused terminal must not leave an adjustment without its move.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE"), 1);
}
