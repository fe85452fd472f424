// The products-sold reports, the purchase history, the smaller report screens and the financial
// summary and balance on one fixture database: tables of expected rows per filter, the "all" rows
// that add no condition (every company, whatever its code), the margin net of returns, and the
// messages of bad input.
#include "sales/historico_vendas.h"
#include "sales/relatorios_financeiros.h"
#include "sales/relatorios_parametros.h"
#include "sales/tests/ambiente_relatorios.h"
#include "sales/vendas_produtos.h"

#include <ostream>

// Readable failures of the row tables.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace quorel::teste {
namespace {

using namespace vendas;

// The chosen fields of every row, "|"-joined; numbers as the database gives them, at two
// decimals, dates dd/MM.
QStringList linhas(const relatorio::ConjuntoDados& c, const QStringList& campos)
{
    // Rows and fields keep the order of the dataset and of campos, so comparing the result also
    // checks the sorting.
    QStringList r;
    for (qsizetype i = 0; i < c.registros(); ++i) {
        QStringList l;
        for (const auto& f : campos) {
            const QVariant v = c.valor(i, f);
            // Null is tested before the type, so a missing value prints as nothing and stays
            // distinct from 0.00. Below, real numbers get two decimals by their type, while
            // quantities and amounts that arrive as another type are recognised by field name.
            // Everything else, codes included, is printed as it is, without outer blanks.
            if (v.isNull())
                l << QString();
            else if (v.metaType().id() == QMetaType::QDate)
                l << v.toDate().toString(QStringLiteral("dd/MM"));
            else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
                l << QString::number(v.toDouble(), 'f', 2);
            else if (f == u"QTD" || f == u"TOTAL" || f == u"VALOR" || f == u"ENTRADA" || f == u"SAIDA" || f == u"LUCRO" || f == u"CUSTO"
                     || f == u"VENDAS")
                l << QString::number(v.toString().toDouble(), 'f', 2);
            else
                l << v.toString().trimmed();
        }
        r << l.join(u'|');
    }
    return r;
}

class RelVendasProdutos : public AmbienteRelatoriosFamilia { };

TEST_F(RelVendasProdutos, GeralPorFiltro)
{
    // Zero means no condition, and exceto leaves one group out. Excluding group 1 removes products
    // 1 and 2 but must keep the product without a group, which a bare SQL inequality would drop,
    // since a comparison with null is not true. Rows follow the product names, not the codes:
    // ARROZ 1, CAMISETA 3, FEIJAO 2.
    struct Caso {
        int produto, grupo, exceto, cliente, vendedor;
        bool periodo;
        QStringList esperado; // CODIGO|QTD|TOTAL
    };
    // Company 1, any situation but 'C' (open 105, saved 106 and typing 107 count); the sale
    // without customer or salesperson and the product without group or coded above a million
    // are in every "all"; the summary shows what was sold, returns included.
    const Caso casos[] = {
        {0, 0, 0, 0, 0, false, {"1|3.00|210.00", "3|3.00|300.00", "2|5.00|170.00", "4|2.00|50.00", "2000001|1.00|5.00"}},
        {0, 0, 0, 0, 0, true, {"1|2.00|140.00", "3|3.00|300.00", "2|5.00|170.00", "4|2.00|50.00", "2000001|1.00|5.00"}},
        {0, 1, 0, 0, 0, false, {"1|3.00|210.00", "2|5.00|170.00"}},
        {0, 0, 1, 0, 0, false, {"3|3.00|300.00", "4|2.00|50.00", "2000001|1.00|5.00"}},
        {0, 0, 0, 20, 0, false, {"1|2.00|160.00", "3|3.00|300.00", "2|3.00|70.00", "4|1.00|30.00"}},
        {0, 0, 0, 0, 5, false, {"1|2.00|160.00", "3|3.00|300.00"}},
        {2, 0, 0, 0, 0, false, {"2|5.00|170.00"}},
        {2000001, 0, 0, 0, 0, false, {"2000001|1.00|5.00"}},
        {0, 2, 0, 21, 0, false, {}},
    };
    for (const auto& c : casos) {
        // A new object for each case, so no filter or list is carried over from the previous one.
        VendasProdutosLogica l(dados, VendasProdutosLogica::Visao::Geral);
        l.carregarListas();
        l.produto = c.produto;
        l.grupo = c.grupo;
        l.excetoGrupo = c.exceto;
        l.cliente = c.cliente;
        l.vendedor = c.vendedor;
        // When false, inicio and fim are ignored although they are set: product 1 then has 3 units
        // and 210.00, against 2 units and 140.00 in March alone.
        l.informarPeriodo = c.periodo;
        l.inicio = inicio;
        l.fim = fim;
        EXPECT_EQ(linhas(l.resumo(), {"CODIGO", "QTD", "TOTAL"}), c.esperado)
            << "produto " << c.produto << " grupo " << c.grupo << " exceto " << c.exceto << " cliente " << c.cliente << " vendedor " << c.vendedor;
    }
}

TEST_F(RelVendasProdutos, MargemDescontaDevolucoes)
{
    VendasProdutosLogica l(dados, VendasProdutosLogica::Visao::Geral);
    l.carregarListas();
    // FEIJAO: 5 sold, 1 given back (20.00); CAMISETA: all 3 given back. FAT and CUT at today's
    // prices on the net quantity; MC% over FAT (0 without turnover).
    EXPECT_EQ(linhas(l.margem(), {"CODIGO", "QTD", "TOTAL", "PR_VENDA_MEDIO", "FAT_TOTAL", "CUT_TOTAL", "MCT", "MC_PERC"}),
              (QStringList {"1|3.00|210.00|73.33|30.00|18.00|12.00|40.00", "3|0.00|0.00|100.00|0.00|0.00|0.00|0.00",
                            "2|4.00|150.00|33.33|40.00|28.00|12.00|30.00", "4|2.00|50.00|25.00|60.00|40.00|20.00|33.33",
                            "2000001|1.00|5.00|5.00|5.00|2.00|3.00|60.00"}));
    // The detail lists each line as sold.
    l.produto = 2;
    // The three lines still add up to 5 units and 170.00, since the return is not deducted here.
    // They also explain the average price of 33.33 above: it is the mean of the line prices,
    // (50.00 + 20.00 + 30.00) / 3, not total over quantity.
    EXPECT_EQ(linhas(l.detalhe(), {"DATA", "NUMERO", "CODIGO", "QTD", "TOTAL"}),
              (QStringList {"10/03|102|2|2.00|100.00", "10/03|110|2|2.00|40.00", "11/03|106|2|1.00|30.00"}));
    l.produto = 0;
    l.tipo = VendasProdutosLogica::Tipo::Margem;
    const auto r = l.relatorio();
    EXPECT_EQ(r.modelo, QStringLiteral("RelProdutoVenda_MargemContribucao.fr3"));
    ASSERT_TRUE(r.dados.conjunto(QStringLiteral("frxDBMargemContribuicao")));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral("<Todos>"));
}

TEST_F(RelVendasProdutos, ClienteEVendedorTipoDigitadoEParametro)
{
    VendasProdutosLogica c(dados, VendasProdutosLogica::Visao::Cliente);
    c.carregarListas();
    // The entry is compared with its two leading blanks; the salespeople's list further down has
    // three.
    EXPECT_EQ(c.clientes.first().texto, QStringLiteral("  <Todos os Clientes>"));
    // Per product, then customer; the sales without a customer form their own row.
    EXPECT_EQ(linhas(c.resumo(), {"CODIGO", "IDPESSOA", "QTD", "TOTAL"}),
              (QStringList {"1|20|2.00|160.00", "1|21|1.00|50.00", "3|20|3.00|300.00", "2||2.00|100.00", "2|20|3.00|70.00", "4|20|1.00|30.00",
                            "4|21|1.00|20.00", "2000001||1.00|5.00"}));
    // The typed text must match "Resumido" exactly, capital included, to get the summary model.
    // Any other text, even "resumido", falls back to the detailed one.
    for (const auto& [texto, modelo] : {std::pair {"Resumido", "RelHistoricoVendaProdutoClienteR.fr3"},
                                        std::pair {"resumido", "RelHistoricoVendaProdutoCliente.fr3"},
                                        std::pair {"Detalhado", "RelHistoricoVendaProdutoCliente.fr3"},
                                        std::pair {"qualquer", "RelHistoricoVendaProdutoCliente.fr3"}}) {
        c.definirTipo(QString::fromLatin1(texto));
        EXPECT_EQ(c.relatorio().modelo, QString::fromLatin1(modelo)) << texto;
    }
    // All three filters act together. Customer 21 also bought product 4, but that is outside group
    // 1, so only sale 103 is left.
    c.cliente = 21;
    c.grupo = 1;
    c.informarPeriodo = true;
    c.inicio = inicio;
    c.fim = fim;
    EXPECT_EQ(linhas(c.detalhe(), {"RAZAO", "DATA", "NUMERO", "CODIGO", "GRUPO"}), (QStringList {"MARIA JOSE SOUZA|10/03|103|1|GRAOS"}));
    // The names come from the loaded lists, and each part appears because its filter is set.
    EXPECT_EQ(c.parametro(), QStringLiteral("CLIENTE:MARIA JOSE SOUZA GRUPO:GRAOS PERÍODO DE:01/03/2026 ATÉ 31/03/2026"));

    // By salesperson: filtered by it, named neither it nor the group in PARAMETRO.
    VendasProdutosLogica v(dados, VendasProdutosLogica::Visao::Vendedor);
    v.carregarListas();
    EXPECT_EQ(v.vendedores.first().texto, QStringLiteral("   <Todos os Vendedores>"));
    // Salesperson 6 is FABIO SEM TAXA. With group 1 only sale 110 remains, 2 units of product 2.
    v.vendedor = 6;
    v.grupo = 1;
    EXPECT_EQ(linhas(v.resumo(), {"NOME", "CODIGO", "QTD"}), (QStringList {"FABIO SEM TAXA|2|2.00"}));
    EXPECT_EQ(v.parametro(), QStringLiteral("<Todos>"));
    // Back to "all" for the last check. Sales without a salesperson have an empty name and sort
    // before every other name.
    v.vendedor = 0;
    v.grupo = 0;
    // "All": the sales without salesperson head the list.
    EXPECT_EQ(linhas(v.resumo(), {"NOME", "CODIGO"}).first(), QStringLiteral("|1"));
}

class RelHistoricoCompras : public AmbienteRelatoriosFamilia { };

TEST_F(RelHistoricoCompras, CompraFinalizadasPorOrdemEFornecedor)
{
    // Kind 3 turns the sales history into the purchase history, with suppliers in place of
    // customers and its own list of orders.
    HistoricoVendasLogica l(dados, QStringLiteral("3"));
    EXPECT_EQ(l.titulo(), QStringLiteral("Histórico de Compras"));
    EXPECT_EQ(l.ordens(), (QStringList {"EMISSÃO", "ENTRADA", "VALOR"}));
    EXPECT_EQ(l.fornecedores.first().texto, QStringLiteral("<todos os fornecedores>"));
    // The default span runs from the first to the last emission date of the finalised purchases of
    // the company.
    EXPECT_EQ(l.periodoCompras(), std::pair(QDate(2026, 3, 2), QDate(2026, 3, 8)));
    // ordem is an index into the list checked above: 0 emission, 1 entry, 2 value. detalhe chooses
    // between the detailed rows and the summary.
    struct Caso {
        int ordem, fornecedor;
        bool detalhe, periodo;
        QStringList esperado;
    };
    const Caso casos[] = {
        {0, 0, true, false, {"1", "2"}}, // open purchase 3 and company 2's left out
        {0, 0, false, false, {"1"}}, // the summary keeps flagged suppliers only
        {1, 0, true, false, {"1"}}, // entered after the last emission: outside the span
        {1, 0, true, true, {"1", "2"}}, // the whole month typed
        {2, 0, true, false, {"2", "1"}},
        {0, 22, true, false, {"1"}},
    };
    // One object serves every case, so each field is set on each pass. When periodo is false,
    // inicio and fim are set but the default span applies. By value the larger purchase comes
    // first: 800.00 for number 2 against 300.00 + 200.00 for number 1.
    for (const auto& c : casos) {
        l.definirOrdem(c.ordem);
        l.fornecedor = c.fornecedor;
        l.informarPeriodo = c.periodo;
        l.inicio = inicio;
        l.fim = fim;
        EXPECT_EQ(linhas(l.linhasCompras(c.detalhe), {"ID"}), c.esperado) << "ordem " << c.ordem << " fornecedor " << c.fornecedor;
    }
    // The last case left supplier 22 selected, so the filters go back to "all" before the report
    // is built.
    l.definirOrdem(0);
    l.informarPeriodo = false;
    l.fornecedor = 0;
    l.detalhado = true;
    const auto r = l.relatorio();
    EXPECT_EQ(r.modelo, QStringLiteral("RelHist_ComprasD.fr3"));
    // An assertion, because the next check dereferences the dataset; without it a missing one
    // would crash the test instead of failing it.
    ASSERT_TRUE(r.dados.conjunto(QStringLiteral("frxDBItensCO")));
    // Each item row repeats its purchase in FK_COMPRA, which ties it to the right header; item
    // numbers start again at 1 for each purchase.
    EXPECT_EQ(linhas(*r.dados.conjunto(QStringLiteral("frxDBItensCO")), {"FK_COMPRA", "ITEM", "DESCRICAO", "TOTAL"}),
              (QStringList {"1|1|ARROZ AGULHINHA 5KG|300.00", "1|2|FEIJAO CARIOCA 1KG|200.00", "2|1|CAMISETA BASICA ALGODAO PENTEADO|800.00"}));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral(" FORNECEDOR:<todos os fornecedores>"));
    // Nothing finalised: the default span is empty and so is the report.
    sql("UPDATE COMPRA SET STATUS = 'A'");
    // The update has just reopened every purchase in the test database, so this has to stay the
    // last step: nothing finalised remains to query.
    EXPECT_TRUE(linhas(l.linhasCompras(true), {"ID"}).isEmpty());
}

class RelFamilia : public AmbienteRelatoriosFamilia { };

TEST_F(RelFamilia, OrcamentosTodosSemCondicao)
{
    OrcamentosRelatorioLogica l(dados);
    l.carregarListas();
    // Quote 3 appears only here, as it falls outside March.
    EXPECT_EQ(linhas(l.linhas(), {"CODIGO"}), (QStringList {"3", "1", "2"}));
    l.periodo.informar = true;
    l.periodo.inicio = inicio;
    l.periodo.fim = fim;
    // Quote 2 has no salesperson. It must stay in the list when all are chosen and shows an empty
    // name.
    EXPECT_EQ(linhas(l.linhas(), {"CODIGO", "VENDEDOR"}), (QStringList {"1|ANA PAULA", "2|"}));
    l.empresa = 1;
    l.vendedor = 1;
    EXPECT_EQ(linhas(l.linhas(), {"CODIGO"}), (QStringList {"1"}));
    // Company and salesperson return to "all", so that customer 21 is the only filter besides the
    // period.
    l.empresa = 0;
    l.vendedor = 0;
    l.cliente = 21;
    EXPECT_EQ(linhas(l.linhas(), {"CODIGO"}), (QStringList {"2"}));
    EXPECT_EQ(l.parametro(), QStringLiteral(" EMPRESA:<todas as empresas> CLIENTE:MARIA JOSE SOUZA VENDEDOR:<Todos os vendedores>"
                                            " | PERÍODO DE:01/03/2026 ATÉ 31/03/2026"));
}

TEST_F(RelFamilia, RankingPorTagOrdemEQuantidade)
{
    // Tags 1 and 2 rank sales from the most and from the least sold, tags 3 and 4 rank profit from
    // the highest and from the lowest. The profit rows value sales at the average price: for
    // product 2, 100 / 3 x 5 units is 166.67, less a cost of 35.00, giving 131.67. The average is
    // not rounded first, as 33.33 x 5 would give 166.65.
    struct Caso {
        int tag;
        RankingProdutosLogica::Ordem ordem;
        const char* quantidade;
        QStringList esperado; // ID_PRODUTO|QTD|TOTAL or ID_PRODUTO|QTD|CUSTO|VENDAS|LUCRO
    };
    using O = RankingProdutosLogica::Ordem;
    // Open (105) and cancelled (104) sales never count; company 1 only.
    const Caso casos[] = {
        {1, O::Quantidade, "2", {"2|5.00|170.00", "1|3.00|210.00"}},
        {1, O::Valor, "2", {"1|3.00|210.00", "2|5.00|170.00"}},
        {2, O::Quantidade, "2", {"2000001|1.00|5.00", "4|2.00|50.00"}},
        {1, O::Quantidade, " 50 ", {"2|5.00|170.00", "1|3.00|210.00", "4|2.00|50.00", "2000001|1.00|5.00"}},
        {3, O::Quantidade, "5", {"1|3.00|18.00|220.00|202.00", "2|5.00|35.00|166.67|131.67", "4|2.00|40.00|50.00|10.00", "2000001|1.00|2.00|5.00|3.00"}},
        {4, O::Quantidade, "1", {"2000001|1.00|2.00|5.00|3.00"}},
    };
    for (const auto& c : casos) {
        RankingProdutosLogica l(dados, c.tag);
        l.ordem = c.ordem;
        // The count is the text as typed. Outer blanks are tolerated, and asking for 50 when only
        // four products were sold lists those four.
        l.quantidade = QString::fromLatin1(c.quantidade);
        const auto r = l.relatorio(dialogos);
        ASSERT_TRUE(r);
        // The dataset's name and its columns depend on the kind of ranking; porVendas holds for
        // tags 1 and 2, which have no cost or profit columns.
        const auto* conj = r->dados.conjunto(l.porVendas() ? QStringLiteral("frxDBVendas") : QStringLiteral("frxDBLucro"));
        ASSERT_TRUE(conj);
        EXPECT_EQ(linhas(*conj, l.porVendas() ? QStringList {"ID_PRODUTO", "QTD", "TOTAL"} : QStringList {"ID_PRODUTO", "QTD", "CUSTO", "VENDAS", "LUCRO"}),
                  c.esperado)
            << "tag " << c.tag << " quantidade " << c.quantidade;
        EXPECT_EQ(r->variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral("TODOS"));
    }
    // February has a single unit of product 1. The title still states the 5 that were asked for,
    // not the one row found.
    RankingProdutosLogica l(dados, 2);
    l.periodo.informar = true;
    l.periodo.inicio = QDate(2026, 2, 1);
    l.periodo.fim = QDate(2026, 2, 28);
    l.quantidade = QStringLiteral("5");
    const auto r = l.relatorio(dialogos);
    ASSERT_TRUE(r);
    EXPECT_EQ(linhas(*r->dados.conjunto(QStringLiteral("frxDBVendas")), {"ID_PRODUTO", "QTD"}), (QStringList {"1|1.00"}));
    EXPECT_EQ(r->variaveis.value(QStringLiteral("TITULO")), QStringLiteral("5 PRODUTOS MENOS VENDIDOS"));
    EXPECT_EQ(r->variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral("PERÍODO DE 01/02/2026 ATÉ 28/02/2026"));
    // Letters or no count: a message and no query.
    for (const char* ruim : {"abc", "", "0", "-3", "2x"}) {
        // Negative numbers and a number followed by a letter are refused like an empty text. The
        // February period remains valid throughout, so the message can only be due to the
        // quantity.
        l.quantidade = QString::fromLatin1(ruim);
        dialogos.registros.clear();
        EXPECT_FALSE(l.relatorio(dialogos)) << ruim;
        ASSERT_EQ(dialogos.registros.size(), 1);
        EXPECT_EQ(dialogos.registros.first().texto, QStringLiteral("Informe a quantidade de produtos!"));
    }
}

TEST_F(RelFamilia, DiarioFormasCartaoPlanoEPrecos)
{
    DiarioRelatorioLogica d(dados);
    d.carregarListas();
    EXPECT_EQ(d.contas.first().texto, QStringLiteral("<todos os contas>"));
    EXPECT_EQ(d.contas.size(), 2); // the sub-cash account only
    d.data = dia;
    // Rows are in order of time, not of sale number. The 08:00 entry belongs to no sale and so has
    // an empty number.
    EXPECT_EQ(linhas(d.linhas(), {"NUMERO", "LOGIN", "HORA", "ENTRADA"}),
              (QStringList {"|ADMIN|08:00:00.000|100.00", "102|MARIA|09:00:00.000|100.00", "101|ADMIN|17:30:00.000|90.00"}));
    // Only MARIA's entry is left, yet PARAMETRO below still mentions nothing but the date.
    d.usuario = 2;
    EXPECT_EQ(linhas(d.linhas(), {"NUMERO"}), (QStringList {"102"}));
    EXPECT_EQ(d.relatorio().variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral("DATA:10/03/2026"));

    // Payment rows closed, not change, above zero; the row's status rules, not the sale's.
    VendasFpgRelatorioLogica f(dados);
    f.carregarListas();
    // No company and no period are set, so all companies and dates are summed; the filters below
    // bring DINHEIRO down from 320.00 to 50.00, while the other two stay the same.
    EXPECT_EQ(linhas(f.resumo(), {"DESCRICAO", "VALOR"}), (QStringList {"CARTAO|1040.00", "DINHEIRO|320.00", "PIX|100.00"}));
    f.empresa = 1;
    f.periodo.informar = true;
    f.periodo.inicio = inicio;
    f.periodo.fim = fim;
    EXPECT_EQ(linhas(f.resumo(), {"DESCRICAO", "VALOR"}), (QStringList {"CARTAO|1040.00", "DINHEIRO|50.00", "PIX|100.00"}));
    EXPECT_EQ(linhas(f.detalhe(), {"DESCRICAO", "CODIGO"}), (QStringList {"CARTAO|101", "CARTAO|104", "DINHEIRO|101", "PIX|102"}));
    EXPECT_EQ(f.parametro(), QStringLiteral("Empresa:MERCEARIA BOA VISTA | Periodo de :01/03/2026 até31/03/2026"));

    CartaoRelatorioLogica c(dados);
    c.carregarListas();
    EXPECT_EQ(linhas(c.linhas(), {"CODIGO", "ENTRADA"}), (QStringList {"3|15.00", "6|70.00"}));
    // Switches from card entries already in the cash accounts to those still to be received, a
    // different set of rows with their own codes and a credit date.
    c.local = CartaoRelatorioLogica::Local::Receber;
    EXPECT_EQ(linhas(c.linhas(), {"CODIGO", "DATA_CREDITO", "ENTRADA"}), (QStringList {"1|20/03|25.00", "5|12/03|40.00"}));
    c.empresa = 2;
    EXPECT_EQ(linhas(c.linhas(), {"CODIGO"}), (QStringList {"5"}));
    // With no period chosen, the text prints the widest span of dates instead of leaving the part
    // out.
    EXPECT_EQ(c.parametro(), QStringLiteral("Empresa:OUTRA | Periodo de :01/01/1900 até 01/12/9999"));

    PlanoContaRelatorioLogica p(dados);
    p.carregarListas();
    EXPECT_EQ(p.planos.first().texto, QStringLiteral("<Todos os planos de contas >"));
    // One row for each plan of accounts, with entries and exits in separate sums rather than
    // netted.
    EXPECT_EQ(linhas(p.resumo(), {"PLANO", "ENTRADA", "SAIDA"}), (QStringList {"DESPESAS|0.00|40.00", "VENDAS|2617.00|100.00"}));
    p.empresa = 1;
    p.plano = 1;
    p.periodo.informar = true;
    p.periodo.inicio = inicio;
    p.periodo.fim = fim;
    // The sub-cash's 999.00 is part of this report, although the financial summary never lists
    // that account.
    EXPECT_EQ(linhas(p.detalhe(), {"CODIGO", "ENTRADA"}), (QStringList {"3|15.00", "5|999.00"}));

    PrecoAlteradoRelatorioLogica pr(dados);
    // Without a period the change to product 3 heads the list; limiting it to March removes that
    // row and keeps the order of the others.
    EXPECT_EQ(linhas(pr.linhas(), {"CODIGO"}), (QStringList {"3", "2", "1"}));
    pr.periodo.informar = true;
    pr.periodo.inicio = inicio;
    pr.periodo.fim = fim;
    EXPECT_EQ(linhas(pr.linhas(), {"CODIGO", "LOCALIZACAO"}), (QStringList {"2|A1", "1|B2"})); // company 2's product left out
    EXPECT_EQ(pr.parametro(), QStringLiteral("PERÍODO DE 01/03/2026 ATÉ 31/03/2026"));
}

TEST_F(RelFamilia, ResumoCaixaSessoesDoUsuarioNoDia)
{
    ResumoCaixaParametrosLogica l(dados);
    l.data = dia;
    // The user is checked before the session, so with neither chosen the first message asks for
    // the user.
    EXPECT_FALSE(l.conferir(dialogos));
    // registros is not emptied in this test, so last() picks the newest message.
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Selecione o usuário!"));
    l.usuario = 1;
    // Changing the user or the date does not refresh the sessions by itself: this call must
    // follow. It also selects a session, which is why lote is 7 below without being assigned.
    l.recarregarSessoes();
    ASSERT_EQ(l.sessoes.size(), 1);
    EXPECT_EQ(l.sessoes.first().lote, 7);
    // The session runs from its first to its last movement, the same 08:00 and 17:30 that the
    // daily report shows for ADMIN.
    EXPECT_EQ(l.sessoes.first().periodo, QStringLiteral("08:00 - 17:30"));
    EXPECT_EQ(l.lote, 7);
    EXPECT_TRUE(l.conferir(dialogos));
    // A day without movement: no session, and F4 asks for one.
    l.data = dia.addDays(5);
    // Reloading also drops the earlier choice, so session 7 of the other day cannot pass the
    // check.
    l.recarregarSessoes();
    EXPECT_TRUE(l.sessoes.isEmpty());
    EXPECT_FALSE(l.conferir(dialogos));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Selecione o Caixa!"));
}

class RelFinanceiroResumo : public AmbienteRelatoriosFamilia { };

TEST_F(RelFinanceiroResumo, ResumoPorContaNaData)
{
    struct Caso {
        int empresa;
        QStringList esperado; // CONTA|ENTRADA|SAIDA|SALDO
    };
    // The sub-cash account is never listed; company 150 is one of "all"; a sum that found no
    // title leaves the balance empty.
    const Caso casos[] = {
        {0, {"BANCO|1000.00|40.00|960.00", "CAIXA GERAL|618.00|100.00|518.00", "CONTAS A RECEBER|140.00|0.00|140.00", "CONTAS A PAGAR|0.00|0.00|"}},
        {1, {"BANCO|0.00|40.00|-40.00", "CAIXA GERAL|548.00|100.00|448.00", "CONTAS A RECEBER|140.00|0.00|140.00", "CONTAS A PAGAR|0.00|0.00|"}},
        {2, {"CAIXA GERAL|70.00|0.00|70.00", "CONTAS A RECEBER|0.00|0.00|", "CONTAS A PAGAR|0.00|0.00|"}},
    };
    // Company 1's general cash is 548.00 - 100.00, or 448.00, and company 2's 70.00 makes the
    // 518.00 of all companies. The bank's 1000.00 is neither's: it comes from company 150, so
    // "all" must not be cut off at some highest code.
    for (const auto& c : casos) {
        ResumoFinanceiroLogica l(dados);
        l.carregarListas();
        // Titles count only if due by this date: 70.00 + 60.00 + 10.00 make the 140.00 receivable,
        // while those due on 12/03 and 20/03 and the payable due on 15/03 are left out.
        l.data = dia;
        l.empresa = c.empresa;
        QStringList r;
        // The balance may be absent, so it is tested before use; printing nothing keeps "no title
        // found" apart from a true zero.
        for (const auto& x : l.linhas())
            r << QStringLiteral("%1|%2|%3|%4").arg(x.conta, x.entrada.toString(), x.saida.toString(), x.saldo ? x.saldo->toString() : QString());
        EXPECT_EQ(r, c.esperado) << "empresa " << c.empresa;
        EXPECT_EQ(l.parametro(), QStringLiteral("DATA:10/03/2026 | EMPRESA:") + textoDaOpcao(l.empresas, c.empresa));
    }
}

TEST_F(RelFinanceiroResumo, BalancoDoPeriodo)
{
    // A negative balance changes column and keeps its sign: company 1's bank, with 40.00 out and
    // nothing in, shows 0.00 as entry and -40.00 as exit. For all companies the same account has
    // 1000.00 - 40.00 and stays on the entry side.
    struct Caso {
        int empresa;
        QStringList esperado; // CONTA|DATA|NOME|ENTRADA|SAIDA
    };
    // Accounts at the end date (an overdrawn one on the exit side, with its sign); the open titles
    // due in March; a name whose trade name or history is missing stays empty.
    const Caso casos[] = {
        {0, {"CAIXA E BANCOS|10/03|BANCO|960.00|0.00", "CAIXA E BANCOS|10/03|CAIXA GERAL|518.00|0.00", "CONTAS À PAGAR|15/03||0.00|300.00", "CONTAS À RECEBER|01/03||70.00|0.00", "CONTAS À RECEBER|01/03|PARCELA-ZE|60.00|0.00", "CONTAS À RECEBER|10/03||10.00|0.00", "CONTAS À RECEBER|12/03||40.00|0.00", "CONTAS À RECEBER|20/03|PARCELA-ZE|25.00|0.00"}},
        {1, {"CAIXA E BANCOS|10/03|BANCO|0.00|-40.00", "CAIXA E BANCOS|10/03|CAIXA GERAL|448.00|0.00", "CONTAS À PAGAR|15/03||0.00|300.00", "CONTAS À RECEBER|01/03||70.00|0.00", "CONTAS À RECEBER|01/03|PARCELA-ZE|60.00|0.00", "CONTAS À RECEBER|10/03||10.00|0.00", "CONTAS À RECEBER|20/03|PARCELA-ZE|25.00|0.00"}},
        {150, {"CAIXA E BANCOS|10/03|BANCO|1000.00|0.00"}},
    };
    for (const auto& c : casos) {
        BalancoLogica l(dados);
        l.carregarListas();
        // Account rows carry this date, 10/03, whereas titles carry their due date; fixing it
        // keeps the expected texts stable.
        l.hoje = dia;
        l.inicio = inicio;
        l.fim = fim;
        l.empresa = c.empresa;
        QStringList r;
        for (const auto& x : l.linhas())
            r << QStringLiteral("%1|%2|%3|%4|%5").arg(x.conta, x.data.toString(QStringLiteral("dd/MM")), x.nome, x.entrada.toString(), x.saida.toString());
        EXPECT_EQ(r, c.esperado) << "empresa " << c.empresa;
    }
    // A new object, because this part checks the period that is there before anyone sets it.
    BalancoLogica l(dados);
    l.carregarListas();
    EXPECT_EQ(l.inicio.day(), 1);
    // The default is one whole month of any length: from 01/02/2026, one month on and one day back
    // is 28/02/2026.
    EXPECT_EQ(l.fim, l.inicio.addMonths(1).addDays(-1));
    l.inicio = inicio;
    l.fim = fim;
    EXPECT_EQ(l.parametro(), QStringLiteral("PERÍODO DE :01/03/2026ATÉ: 31/03/2026 | EMPRESA:<todas as empresas>"));
}

} // namespace
} // namespace quorel::teste
