// The quote editor on a real database: the price rule, the line checks, the barcode box, the
// totals and the discount with its apportionment, the customer copy, save and finish, and the
// keys two terminals draw at once.
#include "sales/orcamento.h"
#include "sales/tests/ambiente_vendas.h"

#include <QSet>
#include <thread>

namespace quorel::teste {
namespace {

using vendas::OrcamentoEditorLogica;

// Drives the quote editor through its public calls and compares the header it holds in memory with
// the rows in ORCAMENTO and ORCAMENTO_ITEM. A quote starts with novo() in memory, reaches the
// database with its first line, has its discount shared among the lines when saved, and goes from
// 'A' to 'F' when finished. Pricing, apportionment, line limits and the barcode box are also
// called directly, with tables of cases. Questions are answered from dialogos.confirmacoes in
// order, and messages are read back from the same object. c() dereferences the parse result, so
// its text must be a valid amount.
Currency c(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

class Orcamento : public AmbienteVendas {
protected:
    // Product 1: 10.00 retail, 8.50 from 10 units; the promotion's retail price (6.00 wholesale)
    // within the window given.
    void precosProduto1(const QDate& inicio, const QDate& fim, const char* promo = "7.00")
    {
        // Every call rewrites the wholesale and promotion columns, so no table case inherits
        // values from the one before. An invalid QDate is bound as a typed null, which stores NULL
        // for "no limit on this side".
        sql("UPDATE PRODUTO SET QTD_ATACADO = 10, PRECO_ATACADO = 8.5, PRECO_PROMO_VAREJO = ?, PRECO_PROMO_ATACADO = 6, "
            "INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 1",
            {QString::fromLatin1(promo), inicio.isValid() ? QVariant(inicio) : QVariant(QMetaType(QMetaType::QDate)),
             fim.isValid() ? QVariant(fim) : QVariant(QMetaType(QMetaType::QDate))});
    }
    // The column must hold a readable amount: the parse result is dereferenced, so a NULL would
    // not do here.
    Currency dinheiro(const char* texto, const QVariantList& p = {})
    {
        return *Currency::parse(valor(texto, p).toString());
    }
};

TEST_F(Orcamento, BuscaPrecoPorVarianteJanelaDePromocaoEAtacado)
{
    // The day is read once and passed on to BuscaPreco, so the windows and the price lookup agree
    // even if midnight passes during the test.
    const QDate hoje = QDate::currentDate();
    // The cases sit on the edges: 9 units pay 10.00 and 10 pay 8.50; a window ending today still
    // counts, one starting tomorrow does not; a missing start date means already begun. A
    // promotional price of 0 is charged as 0.00 and does not fall back to retail.
    struct Caso {
        const char* nome;
        QDate inicio, fim;
        const char* promo;
        int qtd;
        const char* esperado;
    } casos[] = {
        {"sem promoção, varejo", {}, {}, "7.00", 1, "10.00"},
        {"atacado a partir de 10", {}, {}, "7.00", 10, "8.50"},
        {"9 unidades ainda no varejo", {}, {}, "7.00", 9, "10.00"},
        {"promoção que termina hoje", hoje.addDays(-3), hoje, "7.00", 1, "7.00"},
        {"promoção com atacado", hoje.addDays(-3), hoje, "7.00", 10, "6.00"},
        {"promoção que começa amanhã", hoje.addDays(1), hoje.addDays(5), "7.00", 1, "10.00"},
        {"promoção que terminou ontem", hoje.addDays(-5), hoje.addDays(-1), "7.00", 1, "10.00"},
        {"promoção sem data de início", {}, hoje.addDays(2), "7.00", 1, "7.00"},
        {"preço promocional zero", hoje, hoje, "0", 1, "0.00"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        precosProduto1(k.inicio, k.fim, k.promo);
        EXPECT_EQ(vendas::BuscaPreco(dados, 1, 0, Currency::fromInt(k.qtd), hoje), c(k.esperado));
    }
    // A variant keeps its own price inside a promotion window; an unknown one prices at 0.
    sql("UPDATE PRODUTO SET PRECO_PROMO_VAREJO = 1, INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 3", {hoje, hoje});
    // The promotion price of 1.00 belongs to product 3 itself. Variant 31 ignores it, and variant
    // 0, used below for the product without a variant, takes it.
    EXPECT_EQ(vendas::BuscaPreco(dados, 3, 31, Currency::fromInt(1), hoje), c("15.50"));
    EXPECT_EQ(vendas::BuscaPreco(dados, 3, 999, Currency::fromInt(1), hoje), Currency());
    EXPECT_EQ(vendas::BuscaPreco(dados, 3, 0, Currency::fromInt(1), hoje), c("1.00"));
}

TEST(RateioDoDesconto, RestoNaMaiorLinhaESubtotalZero)
{
    // The subtotal is 33.00, so the shares are 0.303, 0.303 and 0.394, or 0.30 + 0.30 + 0.39 =
    // 0.99 in cents. The missing cent goes to the largest line, giving 0.40.
    EXPECT_EQ(vendas::ratearDesconto(c("1.00"), {c("10.00"), c("10.00"), c("13.00")}),
              (QList<Currency> {c("0.30"), c("0.30"), c("0.40")}));
    // The shares always add up to the discount.
    const QList<Currency> p = vendas::ratearDesconto(c("10.00"), {c("3.33"), c("3.33"), c("3.34"), c("0.01")});
    // These lines add up to 10.01. Shares rounded to the nearest cent would be 3.33, 3.33, 3.34
    // and 0.01, one cent above the discount, so the correction must cope with an excess as well as
    // a shortage.
    Currency soma;
    for (Currency x : p)
        soma += x;
    EXPECT_EQ(soma, c("10.00"));
    // Nothing to divide by: every line keeps 0 (no division by zero).
    EXPECT_EQ(vendas::ratearDesconto(c("5.00"), {Currency(), Currency()}), (QList<Currency> {Currency(), Currency()}));
    // A zero discount still yields one share per line, so the result can be matched to the lines
    // by position.
    EXPECT_EQ(vendas::ratearDesconto(Currency(), {c("9.99")}), QList<Currency> {Currency()});
}

TEST(ConferenciaDaLinha, LimitesDeQuantidadeEPrecoECaixaDeCodigo)
{
    // Both upper limits are inclusive, and a quantity of 0 is accepted. An empty erro means the
    // line passes.
    struct Caso {
        const char *qtd, *preco, *erro;
    } casos[] = {
        {"9999", "999999", ""},
        {"0", "1", ""},
        {"-1", "1", "Quantidade Inválida!"},
        {"9999.001", "1", "Quantidade maior que o permitido!"},
        {"1", "-0.01", "Valor Inválido!"},
        {"1", "999999.01", "Valor maior que o permitido!"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(vendas::erroLinha(c(k.qtd), c(k.preco)), QString::fromUtf8(k.erro)) << k.qtd << " x " << k.preco;
    // The text before '*' is the quantity and the text after it the code. Quantities take a
    // decimal comma, spaces around the code are dropped, and a quantity that cannot be read counts
    // as 1.
    EXPECT_EQ(vendas::lerCodigoBarras(QStringLiteral("10*7891000000011")).quantidade, Currency::fromInt(10));
    EXPECT_EQ(vendas::lerCodigoBarras(QStringLiteral("10*7891000000011")).codigo, QStringLiteral("7891000000011"));
    EXPECT_EQ(vendas::lerCodigoBarras(QStringLiteral("2,5*789")).quantidade, c("2.5"));
    EXPECT_EQ(vendas::lerCodigoBarras(QStringLiteral(" 789 ")).codigo, QStringLiteral("789"));
    EXPECT_EQ(vendas::lerCodigoBarras(QStringLiteral("X*789")).quantidade, Currency::fromInt(1));
}

TEST_F(Orcamento, NovoSoGravaNaPrimeiraLinhaComVendedorPadrao)
{
    OrcamentoEditorLogica e(dados, dialogos);
    e.novo();
    // The test sets no seller, so this one is the default that novo() fills in.
    EXPECT_EQ(e.cabecalho().vendedor, 2);
    EXPECT_EQ(e.cabecalho().situacao, QStringLiteral("A"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 0);
    ASSERT_TRUE(e.InsereItem(QStringLiteral("10*7891000000011")));
    // Taken after the first line went in, when the quote has its row and the number can be used in
    // queries.
    const int numero = e.cabecalho().codigo;
    EXPECT_EQ(valor("SELECT FKEMPRESA || '/' || FKVENDEDOR || '/' || SITUACAO FROM ORCAMENTO WHERE CODIGO = ?", {numero}).toString(),
              QStringLiteral("1/2/A"));
    EXPECT_EQ(valor("SELECT ITEM || ':' || FK_PRODUTO || ':' || DESCRICAO FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?", {numero}).toString(),
              QStringLiteral("1:1:ARROZ AGULHINHA 5KG"));
    // 10 units at 10.00; the header's stored subtotal follows the line without a call to save.
    EXPECT_EQ(dinheiro("SELECT SUBTOTAL FROM ORCAMENTO WHERE CODIGO = ?", {numero}), c("100.00"));

    // An unknown bar code adds nothing; an empty box does nothing.
    EXPECT_FALSE(e.InsereItem(QStringLiteral("3*0000")));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Produto não encontrado!"));
    EXPECT_FALSE(e.InsereItem(QStringLiteral("   ")));
    // Still the single line from before, after both the unknown code and the blank box.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO_ITEM").toInt(), 1);

    // A quote started and left before any line writes nothing.
    OrcamentoEditorLogica vazio(dados, dialogos);
    vazio.novo();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 1);
}

TEST_F(Orcamento, PrecoPeloAtacadoNaCaixaMasNaoAoMudarAQuantidade)
{
    // Without dates there is no promotion, which leaves 10.00 retail and 8.50 from 10 units.
    precosProduto1({}, {});
    OrcamentoEditorLogica e(dados, dialogos);
    e.novo();
    ASSERT_TRUE(e.InsereItem(QStringLiteral("10*7891000000011")));
    ASSERT_TRUE(e.InsereItem(QStringLiteral("9*7891000000011")));
    // adicionarLinha returns the line's CODIGO, or a value not above 0 on failure; the calls and
    // queries below address the line by it.
    const int grade = e.adicionarLinha(1);
    ASSERT_GT(grade, 0);
    // An empty optional leaves that field alone. The line reaches 10 units here but keeps its
    // 10.00, whereas 10 units typed in the barcode box were priced at 8.50.
    ASSERT_TRUE(e.alterarLinha(grade, Currency::fromInt(10), std::nullopt));
    const QList<vendas::LinhaOrcamento> l = e.linhas();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].preco, c("8.50"));
    EXPECT_EQ(l[1].preco, c("10.00"));
    EXPECT_EQ(l[2].preco, c("10.00"));
    EXPECT_EQ(l[2].total, c("100.00"));
    EXPECT_EQ(l[2].item, 3);
    // 10 x 8.50 + 9 x 10.00 + 10 x 10.00 = 85 + 90 + 100.
    EXPECT_EQ(e.cabecalho().subtotal, c("275.00"));

    // Refused changes leave the line as it was.
    EXPECT_FALSE(e.alterarLinha(grade, c("9999.001"), std::nullopt));
    EXPECT_FALSE(e.alterarLinha(grade, std::nullopt, c("-1")));
    EXPECT_EQ(dialogos.mensagens().mid(dialogos.mensagens().size() - 2),
              (QStringList {QStringLiteral("Quantidade maior que o permitido!"), QStringLiteral("Valor Inválido!")}));
    // Read from the table, to show that the refused values were not stored either.
    EXPECT_EQ(dinheiro("SELECT TOTAL FROM ORCAMENTO_ITEM WHERE CODIGO = ?", {grade}), c("100.00"));

    // A variant chosen on the line takes its price and the product's description.
    ASSERT_TRUE(e.trocarProduto(grade, 3, 31));
    EXPECT_EQ(dinheiro("SELECT PRECO FROM ORCAMENTO_ITEM WHERE CODIGO = ?", {grade}), c("15.50"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM ORCAMENTO_ITEM WHERE CODIGO = ?", {grade}).toString(),
              QStringLiteral("CAMISETA BASICA ALGODAO PENTEADO"));

    // One answer for each deletion: the first is refused and must keep the line, the second
    // removes it.
    dialogos.confirmacoes = {false, true};
    EXPECT_FALSE(e.excluirLinha(grade));
    EXPECT_TRUE(e.excluirLinha(grade));
    // 85.00 + 90.00 remain, and the header in memory must agree with the stored row checked next.
    EXPECT_EQ(e.cabecalho().subtotal, c("175.00"));
    EXPECT_EQ(dinheiro("SELECT SUBTOTAL FROM ORCAMENTO WHERE CODIGO = ?", {e.cabecalho().codigo}), c("175.00"));
}

TEST_F(Orcamento, DescontoEmPercentualOuDinheiroERateioAoSalvar)
{
    OrcamentoEditorLogica e(dados, dialogos);
    e.novo();
    // With no lines the percentage stays as it was: no division by zero.
    e.definirPercentual(c("10"));
    // The percentage would be 1.00 divided by a subtotal of 0, so the 10 set just before has to
    // survive.
    e.definirDesconto(c("1.00"));
    EXPECT_EQ(e.cabecalho().percentual, c("10.00"));

    e.adicionarLinha(1);
    e.adicionarLinha(2);
    e.adicionarLinha(3);
    EXPECT_EQ(e.cabecalho().subtotal, c("33.00"));
    e.definirDesconto(c("1.00"));
    EXPECT_EQ(e.cabecalho().total, c("32.00"));
    // Amount and percentage are derived from each other: 1.00 / 33.00 gives 3.03 %, and below 10 %
    // of 33.00 gives 3.30.
    EXPECT_EQ(e.cabecalho().percentual, c("3.03"));
    e.definirPercentual(c("10"));
    EXPECT_EQ(e.cabecalho().desconto, c("3.30"));
    // Puts the discount back to 1.00, the amount that the shares checked after saving add up to.
    e.definirDesconto(c("1.00"));

    // Saving refuses a quote without a customer name; a typed name is enough, no registered
    // customer is needed.
    e.cabecalho().nomeCliente = QStringLiteral("CONSUMIDOR");
    ASSERT_TRUE(e.btnSalvarClick());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Orçamento Salvo com Sucesso!"));
    const QList<vendas::LinhaOrcamento> l = e.linhas();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].desconto, c("0.30"));
    EXPECT_EQ(l[1].desconto, c("0.30"));
    EXPECT_EQ(l[2].desconto, c("0.40"));
    EXPECT_EQ(dinheiro("SELECT TOTAL FROM ORCAMENTO WHERE CODIGO = ?", {e.cabecalho().codigo}), c("32.00"));
    // The net line totals must add up to the header's total, 33.00 - 1.00, or the quote and its
    // lines would disagree.
    EXPECT_EQ(dinheiro("SELECT SUM(TOTAL_C_DESCONTO) FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?", {e.cabecalho().codigo}), c("32.00"));
}

TEST_F(Orcamento, ConferenciasAoSalvarEFinalizar)
{
    OrcamentoEditorLogica e(dados, dialogos);
    e.novo();
    // novo() fills in a seller, so it has to be cleared to reach the first refusal.
    e.cabecalho().vendedor = 0;
    EXPECT_FALSE(e.btnSalvarClick());
    e.cabecalho().vendedor = 1;
    EXPECT_FALSE(e.btnSalvarClick());
    EXPECT_FALSE(e.btnFinalizarClick());
    // Each call stops at its first failed check and gives one message. Finishing complains about
    // the lines although the customer is missing too, so it looks at the lines first.
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Informe o Vendedor!"), QStringLiteral("Informe o Cliente!"), QStringLiteral("Informe os Itens do Orçamento!")}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 0);

    // A match copies the customer's code, phone and city into the header along with the name.
    e.LocalizaCliente(QStringLiteral("JOSE"));
    EXPECT_EQ(e.cabecalho().cliente, 20);
    EXPECT_EQ(e.cabecalho().celular, QStringLiteral("19988887777"));
    EXPECT_EQ(e.cabecalho().cidade, QStringLiteral("CAMPINAS"));
    e.InsereItem(QStringLiteral("7891000000028"));
    // Declining the question must leave the stored quote open; the same call is then repeated with
    // a yes.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(e.btnFinalizarClick());
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM ORCAMENTO WHERE CODIGO = ?", {e.cabecalho().codigo}).toString(), QStringLiteral("A"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(e.btnFinalizarClick());
    // Status, name and customer code are joined without separators: "F", "JOSE DA SILVA", "20".
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) || CLIENTE || FK_CLIENTE FROM ORCAMENTO WHERE CODIGO = ?", {e.cabecalho().codigo}).toString(),
              QStringLiteral("FJOSE DA SILVA20"));

    // Read-only: nothing can be changed.
    OrcamentoEditorLogica v(dados, dialogos);
    ASSERT_TRUE(v.abrir(e.cabecalho().codigo, false));
    // A second editor opens the finished quote, and viewing mode makes save, finish and insert all
    // return false. The line count after them shows that nothing was added.
    v.setModo(OrcamentoEditorLogica::Modo::Visualizacao);
    EXPECT_FALSE(v.btnSalvarClick());
    EXPECT_FALSE(v.btnFinalizarClick());
    EXPECT_FALSE(v.InsereItem(QStringLiteral("7891000000028")));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO_ITEM").toInt(), 1);
}

TEST_F(Orcamento, SugestoesDeClientesPorNomeOuDocumento)
{
    OrcamentoEditorLogica e(dados, dialogos);
    auto nomes = [&](const QString& t) {
        QStringList r;
        for (const auto& s : e.clientes(t))
            r << s.razao;
        return r;
    };
    // By default a name must start with the text, whatever its case, so MARIA JOSE SOUZA is not
    // suggested.
    EXPECT_EQ(nomes(QStringLiteral("jose")), QStringList {QStringLiteral("JOSE DA SILVA")});
    EXPECT_EQ(nomes(QStringLiteral("987.654")), QStringList {QStringLiteral("MARIA JOSE SOUZA")});
    // Typed text is matched as plain characters: the quote mark does not end the SQL string, and
    // the '%' below does not act as a wildcard matching everyone.
    EXPECT_TRUE(nomes(QStringLiteral("'; DROP TABLE PESSOA; --")).isEmpty());
    EXPECT_TRUE(nomes(QStringLiteral("%")).isEmpty());
    // With this setting the text may stand anywhere in the name, which adds MARIA JOSE SOUZA to
    // the same search.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    EXPECT_EQ(nomes(QStringLiteral("JOSE")), (QStringList {QStringLiteral("JOSE DA SILVA"), QStringLiteral("MARIA JOSE SOUZA")}));

    // No match: the typed name stays and nothing else changes.
    e.novo();
    // Filled in beforehand so that a search without a match would be caught if it cleared the
    // field.
    e.cabecalho().cidade = QStringLiteral("SOROCABA");
    e.LocalizaCliente(QStringLiteral("CLIENTE NOVO"));
    EXPECT_EQ(e.cabecalho().nomeCliente, QStringLiteral("CLIENTE NOVO"));
    EXPECT_EQ(e.cabecalho().cliente, 0);
    EXPECT_EQ(e.cabecalho().cidade, QStringLiteral("SOROCABA"));
}

// Two terminals saving quotes at once never share a quote or line number.
TEST(OrcamentoDoisTerminais, NumerosDeOrcamentoELinhaNaoColidem)
{
    DadosConectados base;
    base.conectar();
    base.sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA) VALUES (1, 'LOJA', 'LOJA')");
    base.sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA) VALUES (1, 'ARROZ', '111', 10)");
    // The threads share just these settings; each opens a connection of its own with them, as two
    // terminals would.
    const ConfigBanco config = base.banco.config();
    constexpr int kPorTerminal = 25;
    // One slot per thread. Each thread writes to its own index alone, so no lock is needed.
    QList<int> numeros[2];
    QString erros[2];
    auto terminal = [&](int t) {
        // An exception leaving a thread's function would end the whole program, so its text is
        // kept for the main thread to report.
        try {
            DialogosRoteiro d;
            TDados dados(d);
            dados.conectar(config);
            dados.idEmpresa = 1;
            for (int i = 0; i < kPorTerminal; ++i) {
                OrcamentoEditorLogica e(dados, d);
                e.novo();
                e.cabecalho().vendedor = 1;
                e.cabecalho().nomeCliente = QStringLiteral("T%1").arg(t);
                // A failed round records the messages and the loop goes on; the empty-text checks
                // after the joins then fail the test.
                if (!e.InsereItem(QStringLiteral("111")) || !e.btnSalvarClick())
                    erros[t] = d.mensagens().join(u'|');
                numeros[t] << e.cabecalho().codigo;
            }
        } catch (const std::exception& ex) {
            erros[t] = QString::fromUtf8(ex.what());
        }
    };
    std::thread a(terminal, 0), b(terminal, 1);
    // Both threads must have ended before their results are read, and destroying a thread that was
    // not joined would terminate the program.
    a.join();
    b.join();
    EXPECT_TRUE(erros[0].isEmpty()) << erros[0].toStdString();
    EXPECT_TRUE(erros[1].isEmpty()) << erros[1].toStdString();
    // A set drops repeats, so a number given to both terminals would leave fewer than 2 x 25 = 50
    // entries.
    QSet<int> todos;
    for (const auto& l : numeros)
        for (int n : l)
            todos.insert(n);
    EXPECT_EQ(todos.size(), 2 * kPorTerminal);
    EXPECT_EQ(base.valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 2 * kPorTerminal);
    EXPECT_EQ(base.valor("SELECT COUNT(DISTINCT CODIGO) FROM ORCAMENTO_ITEM").toInt(), 2 * kPorTerminal);
    // Every quote has exactly its own line.
    EXPECT_EQ(
        base.valor("SELECT COUNT(*) FROM ORCAMENTO O WHERE (SELECT COUNT(*) FROM ORCAMENTO_ITEM I WHERE I.FK_ORCAMENTO = O.CODIGO) <> 1").toInt(), 0);
}

} // namespace
} // namespace quorel::teste
