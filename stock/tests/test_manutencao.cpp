// The inventory book, manufacturing and the price grid on a real database.
#include "db/dataset.h"
#include "stock/manutencao.h"
#include "stock/tests/ambiente_manutencao.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

class Inventario : public AmbienteManutencao {
public:
    void SetUp() override
    {
        AmbienteManutencao::SetUp();
        sql("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'TRIBUTADA SEM PERMISSÃO DE CRÉDITO') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('500', 'ICMS COBRADO ANTERIORMENTE') MATCHING (CODIGO)");
        sql("UPDATE PRODUTO SET CSOSN = '102', CSTICMS = '000', CSOSN_EXTERNO = '500', CST_EXTERNO = '060', "
            "TIPO = '00-MERCADORIA PARA REVENDA', PR_CUSTO = 2.5");
        sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = 13");
    }
    QStringList linhas()
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral(
            "SELECT FK_PRODUTO, CODIGO, TRIBUTACAO, CAST(QTD AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) FROM INVENTARIO ORDER BY FK_PRODUTO"));
        while (q.next())
            r << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        return r;
    }
};

} // namespace

TEST_F(Inventario, GeraPorDocumentosAntesDaDataUmaLinhaPorProduto)
{
    todos();
    // Documents of the day itself do not count; an interstate sale carries the product's other
    // code but stays on the product's one row.
    compra(3, "F", "S", "2026-03-31", 10, "100");
    nfe(6, 106, "2", "S", 0, 10, "1", "6102", "S", "2026-03-08");
    nfe(7, 107, "2", "S", 0, 10, "50", "6102", "S", "2026-03-08", 2); // another company's NF-e
    // 11: bought 5, sold 5: balance 0, no row. 12: material for own use, never inventoried.
    compra(4, "F", "S", "2026-03-02", 11, "5");
    nfe(8, 108, "2", "S", 0, 11, "5", "5102", "S", "2026-03-07");
    compra(5, "F", "S", "2026-03-02", 12, "9");
    sql("UPDATE PRODUTO SET TIPO = '07-MATERIAL DE USO/CONSUMO' WHERE CODIGO = 12");

    InventarioLogica l(dados, dialogos);
    l.aoMostrar(QDate(2026, 5, 4));
    EXPECT_EQ(l.data(), QDate(2026, 12, 31));
    l.setData(QDate(2026, 3, 31));
    dialogos.confirmacoes = {true};
    // The book is written in steps (old book out, new book in): the bar ends full.
    QList<QPair<int, int>> passos;
    l.progresso = [&](int feito, int total) { passos.append({feito, total}); };
    ASSERT_TRUE(l.gerar());
    // 20 (fiscal purchase) - 2 (NFC-e) - 4 - 1 (NF-e out) + 6 (in) - 8 - 5 (authorised out) + 7 (fiscal adjustment)
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("10|102|TRIBUTADA SEM PERMISSÃO DE CRÉDITO|13.0000|32.5000")});
    ASSERT_FALSE(passos.isEmpty());
    EXPECT_GT(passos.back().second, 0);
    EXPECT_EQ(passos.back().first, passos.back().second);
    EXPECT_EQ(dialogos.mensagens().back(), QStringLiteral("Inventário gerado com sucesso!"));
    EXPECT_EQ(l.grade().registros(), 1);

    // Another regime classifies by the CST without its origin digit.
    sql("INSERT INTO CST_ICMS (CODIGO, DESCRICAO) SELECT '00', 'TRIBUTADA INTEGRALMENTE' FROM RDB$DATABASE "
        "WHERE NOT EXISTS (SELECT 1 FROM CST_ICMS WHERE CODIGO = '00')");
    sql("UPDATE EMPRESA SET CRT = 3 WHERE CODIGO = 1");
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.gerar());
    ASSERT_EQ(linhas().size(), 1);
    EXPECT_TRUE(linhas()[0].startsWith(QStringLiteral("10|0|"))) << linhas()[0].toStdString();
}

TEST_F(Inventario, EstoqueAtualEdicaoERecusa)
{
    sql("UPDATE PRODUTO SET QTD_ATUAL = 4 WHERE CODIGO IN (10, 11, 12)");
    sql("UPDATE PRODUTO SET CSOSN = NULL WHERE CODIGO = 11"); // no tax code: left out
    sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 12");
    InventarioLogica l(dados, dialogos);
    l.aoMostrar();
    l.setEstoqueAtual(true);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.gerar());
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("10|102|TRIBUTADA SEM PERMISSÃO DE CRÉDITO|4.0000|10.0000")});

    // Editing the quantity to 3 on cost 2.5 stores 7.5.
    ASSERT_TRUE(l.grade().localizar(QStringLiteral("FK_PRODUTO"), 10));
    l.setQuantidade(QStringLiteral("3"));
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("10|102|TRIBUTADA SEM PERMISSÃO DE CRÉDITO|3.0000|7.5000")});

    // No leaves the book as it is; so does a bad date.
    sql("UPDATE PRODUTO SET QTD_ATUAL = 50 WHERE CODIGO = 10");
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.gerar());
    l.setData(QDate());
    EXPECT_FALSE(l.gerar());
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("10|102|TRIBUTADA SEM PERMISSÃO DE CRÉDITO|3.0000|7.5000")});

    // The report: its data sets and variables.
    l.setData(QDate(2026, 12, 31));
    l.setLivro(QStringLiteral("12"));
    const PedidoRelatorio r = l.pedidoRelatorio();
    EXPECT_EQ(r.modelo, QStringLiteral("RelInventario.fr3"));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral(" Inventário Ref. 2026"));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("LIVRO")), QStringLiteral("12"));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("DATA")), QStringLiteral("31/12/2026"));
    for (const char* c : {"frxDBEmpresa", "frxDBInventario", "frxDBTotal"})
        EXPECT_NE(r.dados.conjunto(QString::fromLatin1(c)), nullptr) << c;

    // TOTAL rounds half away from zero at four decimals, the same when generated as when edited:
    // 4.123 x 2.35 = 9.68905.
    sql("UPDATE PRODUTO SET QTD_ATUAL = 4.123, PR_CUSTO = 2.35 WHERE CODIGO = 10");
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.gerar());
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("10|102|TRIBUTADA SEM PERMISSÃO DE CRÉDITO|4.1230|9.6891")});
    ASSERT_TRUE(l.grade().localizar(QStringLiteral("FK_PRODUTO"), 10));
    l.setQuantidade(QStringLiteral("1"));
    l.setQuantidade(QStringLiteral("4,123"));
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("10|102|TRIBUTADA SEM PERMISSÃO DE CRÉDITO|4.1230|9.6891")});
}

TEST_F(Inventario, FalhaNoMeioMantemOLivroAnterior)
{
    sql("UPDATE PRODUTO SET QTD_ATUAL = 4 WHERE CODIGO IN (10, 11)");
    InventarioLogica l(dados, dialogos);
    l.aoMostrar();
    l.setEstoqueAtual(true);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.gerar());
    const QStringList antes = linhas();
    ASSERT_EQ(antes.size(), 2);
    sql("UPDATE PRODUTO SET QTD_ATUAL = 8 WHERE CODIGO IN (10, 11)");
    sql("CREATE EXCEPTION TESTE_FALHA 'falha injetada'");
    sql("CREATE TRIGGER TESTE_FALHA_INV FOR INVENTARIO BEFORE INSERT AS BEGIN IF (NEW.FK_PRODUTO = 11) THEN EXCEPTION TESTE_FALHA; END");
    dialogos.confirmacoes = {true};
    EXPECT_ANY_THROW(l.gerar());
    EXPECT_EQ(linhas(), antes) << "the old book is not deleted by a generation that failed";
}

// The number stored for a product's tax code, worked out from the code row it matched: blanks
// around the code and a code that is not a whole number, in both regimes.
TEST_F(Inventario, NumeroDoCodigoComBrancosELetras)
{
    struct Caso {
        int produto;
        const char* codigoProduto; // CSOSN, or CSTICMS in the other regime
        const char* codigoTabela; // its row in CSOSN or CST_ICMS (nullptr: none)
        const char* esperado; // CODIGO of the book row (nullptr: no row)
    };
    const Caso simples[] = {
        {10, "900  ", "900", "900"}, // trailing blanks match the row
        {11, " 201", "201", "201"}, // the book trims the product's code before matching
        {12, "A1", "A1", "0"}, // not a number
        {13, "1 2", "1 2", "0"},
        {14, "", nullptr, nullptr}, // no code
        {15, "77", nullptr, nullptr}, // a code without its row
    };
    const Caso normal[] = {
        {10, "040", "40", "40"},
        {11, "0 1", " 1", "1"}, // characters 2-3 are " 1": the row " 1" trims to 1
        {12, "0X0", "X0", "0"},
        {13, "05 ", "5", "5"}, // "5 " matches "5"
        {14, "0", nullptr, nullptr}, // no characters 2-3
        {15, "099", nullptr, nullptr},
    };
    produto(14, "CODIGO VAZIO", "4");
    produto(15, "CODIGO SEM LINHA", "4");
    sql("UPDATE PRODUTO SET QTD_ATUAL = 4, PR_CUSTO = 1, TIPO = '00-MERCADORIA PARA REVENDA'");
    InventarioLogica l(dados, dialogos);
    l.aoMostrar();
    l.setEstoqueAtual(true);
    for (const bool porCsosn : {true, false}) {
        const auto& casos = porCsosn ? simples : normal;
        const char* tabela = porCsosn ? "CSOSN" : "CST_ICMS";
        sql(QStringLiteral("UPDATE EMPRESA SET CRT = %1 WHERE CODIGO = 1").arg(porCsosn ? 1 : 3).toUtf8().constData());
        sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)).toUtf8().constData());
        QStringList esperado;
        for (const Caso& c : casos) {
            sql(porCsosn ? "UPDATE PRODUTO SET CSOSN = ? WHERE CODIGO = ?" : "UPDATE PRODUTO SET CSTICMS = ? WHERE CODIGO = ?",
                {QString::fromLatin1(c.codigoProduto), c.produto});
            if (c.codigoTabela)
                sql(QStringLiteral("INSERT INTO %1 (CODIGO, DESCRICAO) VALUES (?, ?)").arg(QLatin1String(tabela)).toUtf8().constData(),
                    {QString::fromLatin1(c.codigoTabela), QStringLiteral("TRIBUTAÇÃO %1").arg(c.produto)});
            if (c.esperado)
                esperado << QStringLiteral("%1|%2|TRIBUTAÇÃO %1|4.0000|4.0000").arg(c.produto).arg(QLatin1String(c.esperado));
        }
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(l.gerar());
        EXPECT_EQ(linhas(), esperado) << tabela;
    }
}

namespace {

class Fabricar : public AmbienteManutencao {
public:
    void SetUp() override
    {
        AmbienteManutencao::SetUp();
        produto(30, "PAO CASEIRO");
        produto(31, "FARINHA", "100");
        produto(32, "OVOS", "100");
        sql("UPDATE PRODUTO SET FABRICADO = 'S' WHERE CODIGO = 30");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (30, 31, 0.5)");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (30, 32, 2)");
        // The inputs' opening stock, as adjustments: the rebuild sees where it came from.
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (901, 31, 'E', 100, 0, '2026-01-02')");
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (902, 32, 'E', 100, 0, '2026-01-02')");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = 13");
        direitos("FabricarProduto1", "S", "S", "S");
    }
    TDMEstoque motor {dados};
};

} // namespace

TEST_F(Fabricar, ConsumoEEntradaComSuasLinhasDeAcerto)
{
    FabricarLogica l(dados, dialogos, &motor);
    l.carregarDireitos();
    l.aoMostrar();
    int codigo = 0;
    ASSERT_TRUE(l.gravar({30, QStringLiteral("10"), 0}, &codigo));
    EXPECT_EQ(saldo(30), d("10"));
    EXPECT_EQ(saldo(31), d("95"));
    EXPECT_EQ(saldo(32), d("80"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FK_FABRICA = ? AND TRANSACAO = 'PRODUTO FABRICADO' AND QTD_F = 0",
                     {codigo}),
              3);
    EXPECT_EQ(decimal("SELECT QTD_A FROM ACERTA_ESTOQUE WHERE FK_FABRICA = ? AND FKPRODUTO = 31 AND E_S = 'S'", {codigo}), d("5"));
    EXPECT_EQ(l.lista().registros(), 1);
    // The rebuild agrees with the production's moves.
    EXPECT_EQ(AcertaSaldoLogica(dados, dialogos).executar(), 0);

    // An exact quantity moves by itself, not rounded.
    int meio = 0;
    ASSERT_TRUE(l.gravar({30, QStringLiteral("2,5"), 0}, &meio));
    EXPECT_EQ(saldo(30), d("12.5"));
    EXPECT_EQ(saldo(31), d("93.75"));

    // The composition changes; deleting the first production takes back what it moved.
    sql("UPDATE PRODUTO_COMPOSICAO SET QUANTIDADE = 9 WHERE ID_PRODUTO = 31");
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.excluir(codigo));
    EXPECT_EQ(saldo(30), d("2.5"));
    EXPECT_EQ(saldo(31), d("98.75"));
    EXPECT_EQ(saldo(32), d("95"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FK_FABRICA = ?", {codigo}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_FABRICADOS WHERE CODIGO = ?", {codigo}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FK_FABRICA = ?", {meio}), 3);
    EXPECT_EQ(AcertaSaldoLogica(dados, dialogos).executar(), 0);
}

TEST_F(Fabricar, ChecagensNaOrdemENadaEscrito)
{
    nfe(1, 500, "1", "S", 0, 30, "10", "5102", "S", "2026-03-07"); // not transmitted
    nfe(2, 501, "2", "S", 0, 31, "10", "5102", "S", "2026-03-07"); // without the product
    nfe(3, 502, "2", "S", 0, 30, "10", "5102", "S", "2026-03-07", 2); // another company's
    nfe(4, 503, "2", "S", 0, 30, "10", "5102", "S", "2026-03-07");
    FabricarLogica l(dados, dialogos, &motor);
    l.aoMostrar();
    const struct {
        FabricarLogica::Producao p;
        const char* mensagem;
    } casos[] = {
        {{0, QStringLiteral("1"), 0}, "Informe o Produto!"},
        {{20, QStringLiteral("1"), 0}, "Informe o Produto!"}, // another company's product
        {{30, QStringLiteral("0,4"), 0}, "Informe a quantidade do produto!"},
        {{30, QStringLiteral("abc"), 0}, "Informe a quantidade do produto!"},
        {{30, QStringLiteral("-3"), 0}, "Informe a quantidade do produto!"},
        {{30, QStringLiteral("1"), 999}, "Nota não foi localizada!"},
        {{30, QStringLiteral("1"), 502}, "Nota não foi localizada!"},
        {{30, QStringLiteral("1"), 501}, "Produto não foi localizado na nota!"},
        {{30, QStringLiteral("1"), 500}, "Nota não foi transmitida!"},
    };
    for (const auto& c : casos) {
        EXPECT_FALSE(l.gravar(c.p)) << c.mensagem;
        EXPECT_EQ(dialogos.mensagens().back(), QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_FABRICADOS"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FK_FABRICA IS NOT NULL"), 0);
    EXPECT_EQ(saldo(31), d("100"));
    EXPECT_TRUE(l.gravar({30, QStringLiteral("1"), 503}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_FABRICADOS WHERE NUMERO_NFE = 503"), 1);

    // An input that cannot go out undoes the whole production.
    sql("UPDATE PRODUTO SET QTD_ATUAL = 1 WHERE CODIGO = 32");
    sql("CREATE EXCEPTION TESTE_FALHA 'falha injetada'");
    sql("CREATE TRIGGER TESTE_FALHA_OVOS FOR PRODUTO BEFORE UPDATE AS BEGIN IF (NEW.CODIGO = 32) THEN EXCEPTION TESTE_FALHA; END");
    EXPECT_ANY_THROW(l.gravar({30, QStringLiteral("5"), 0}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_FABRICADOS"), 1);
    EXPECT_EQ(saldo(31), d("99.5"));
}

TEST_F(Fabricar, ProcuraDoProdutoDigitado)
{
    produto(33, "PAO DE QUEIJO");
    sql("UPDATE PRODUTO SET FABRICADO = 'S' WHERE CODIGO = 33");
    FabricarLogica l(dados, dialogos, &motor);
    EXPECT_EQ(l.procurarProduto(QStringLiteral("30")), 30);
    EXPECT_EQ(l.procurarProduto(QStringLiteral("31")), 0) << "not manufactured";
    EXPECT_EQ(l.procurarProduto(QStringLiteral("pao c")), 30);
    EXPECT_EQ(l.procurarProduto(QStringLiteral("QUEIJO")), 0) << "a prefix unless the company searches by any part";
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    EXPECT_EQ(l.procurarProduto(QStringLiteral("QUEIJO")), 33);
    EXPECT_EQ(l.procurarProduto(QStringLiteral("X' OR '1'='1")), 0);
    // The list's search: digits only on the code column.
    l.cliqueTitulo(1);
    EXPECT_FALSE(l.aceitaCaractere(u'a'));
    EXPECT_TRUE(l.aceitaCaractere(u'3'));
}

namespace {

class AjustaPreco : public AmbienteManutencao {
public:
    void SetUp() override
    {
        AmbienteManutencao::SetUp();
        sql("UPDATE PRODUTO SET PR_CUSTO = 10, PERC_CUSTO = 0, MARGEM = 0, PR_VENDA = 10, DATA_PRECO = '2020-01-01'");
        sql("UPDATE PRODUTO SET DESCRICAO = 'LEITE INTEGRAL' WHERE CODIGO = 11");
        sql("UPDATE PRODUTO SET DESCRICAO = 'BEBIDA DE LEITE' WHERE CODIGO = 12");
        sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 13");
        direitos("MNAjustaPreco", "N", "S");
    }
    QDate dataPreco(int p) { return valor("SELECT DATA_PRECO FROM PRODUTO WHERE CODIGO = ?", {p}).toDate(); }
};

} // namespace

TEST_F(AjustaPreco, RegraExataEDataDoPreco)
{
    AjustaPrecoLogica l(dados, dialogos);
    l.carregarDireitos();
    l.localiza();
    EXPECT_EQ(l.lista().registros(), 3) << "active products of the company";
    ASSERT_TRUE(l.lista().localizar(QStringLiteral("CODIGO"), 10));
    AjustaPrecoLogica::Linha r = l.editar();
    r.percCusto = d("10");
    r.margem = d("50");
    AjustaPrecoLogica::aplicarRegra(r);
    EXPECT_EQ(r.prCusto2, d("11"));
    EXPECT_EQ(r.prVenda, d("16.5"));
    ASSERT_TRUE(l.gravar(r));
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 10"), d("16.5"));
    EXPECT_EQ(decimal("SELECT PR_CUSTO2 FROM PRODUTO WHERE CODIGO = 10"), d("11"));
    EXPECT_EQ(dataPreco(10), QDate::currentDate());

    // Same sale price typed again: the date stays.
    sql("UPDATE PRODUTO SET DATA_PRECO = '2020-01-01' WHERE CODIGO = 10");
    l.localiza();
    ASSERT_TRUE(l.lista().localizar(QStringLiteral("CODIGO"), 10));
    r = l.editar();
    r.prVenda = d("16.50");
    ASSERT_TRUE(l.gravar(r));
    EXPECT_EQ(dataPreco(10), QDate(2020, 1, 1));

    // Margin 0: the price falls to the cost.
    r = l.editar();
    r.margem = Currency();
    AjustaPrecoLogica::aplicarRegra(r);
    EXPECT_EQ(r.prVenda, d("11"));
    ASSERT_TRUE(l.gravar(r));
    EXPECT_EQ(dataPreco(10), QDate::currentDate());

    // A third of a cent rounds half away from zero.
    AjustaPrecoLogica::Linha t;
    t.prCusto = d("0.05");
    t.percCusto = d("10");
    t.margem = d("10");
    AjustaPrecoLogica::aplicarRegra(t);
    EXPECT_EQ(t.prCusto2, d("0.06")) << "0.055";
    EXPECT_EQ(t.prVenda, d("0.07")) << "0.066";
}

TEST_F(AjustaPreco, CustoAcimaDoPrecoRecusadoEBusca)
{
    AjustaPrecoLogica l(dados, dialogos);
    l.carregarDireitos();
    l.localiza();
    ASSERT_TRUE(l.lista().localizar(QStringLiteral("CODIGO"), 11));
    AjustaPrecoLogica::Linha r = l.editar();
    r.prVenda = d("9.99");
    EXPECT_FALSE(l.gravar(r));
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 11"), d("10"));
    EXPECT_FALSE(dialogos.mensagens().isEmpty());
    r.prVenda = d("10.00");
    EXPECT_TRUE(l.gravar(r)) << "equal is accepted";

    // Code column: letters cannot be typed; description: prefix, or any part.
    EXPECT_FALSE(l.aceitaCaractere(u'L'));
    l.setColuna(3);
    l.setTexto(QStringLiteral("leite"));
    EXPECT_EQ(l.lista().registros(), 1);
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    l.setTexto(QStringLiteral("LEITE"));
    EXPECT_EQ(l.lista().registros(), 2);
    l.setTexto(QStringLiteral("' OR 1=1 --"));
    EXPECT_EQ(l.lista().registros(), 0);

    // Without the edit right nothing is written.
    direitos("MNAjustaPreco", "N", "N");
    l.carregarDireitos();
    EXPECT_FALSE(l.podeEditar());
    l.setColuna(0);
    ASSERT_TRUE(l.lista().localizar(QStringLiteral("CODIGO"), 10));
    r = l.editar();
    r.prVenda = d("50");
    EXPECT_FALSE(l.gravar(r));
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 10"), d("10"));
}

// Two terminals record productions of the same product at once: every production and every
// adjustment row gets its own key, and the balances move by exactly what was made.
TEST_F(Fabricar, DoisTerminaisProduzemAoMesmoTempo)
{
    const ConfigBanco config = banco.config();
    std::atomic<bool> largada {false};
    std::atomic<int> gravadas {0};
    auto terminal = [&] {
        DialogosRoteiro d2;
        TDados outro(d2);
        outro.conectar(config);
        outro.idEmpresa = 1;
        outro.idUsuario = 1;
        TDMEstoque m2(outro);
        FabricarLogica l(outro, d2, &m2);
        l.aoMostrar();
        while (!largada)
            std::this_thread::yield();
        for (int i = 0; i < 5; ++i)
            if (l.gravar({30, QStringLiteral("2"), 0}))
                ++gravadas;
    };
    std::thread a(terminal), b(terminal);
    largada = true;
    a.join();
    b.join();
    EXPECT_EQ(gravadas, 10);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM PRODUTO_FABRICADOS"), 10);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM ACERTA_ESTOQUE WHERE FK_FABRICA IS NOT NULL"), 30);
    EXPECT_EQ(saldo(30), d("20"));
    EXPECT_EQ(saldo(31), d("90"));
    EXPECT_EQ(saldo(32), d("60"));
}
