// The four fiscal reports on a real database: the rows each selection gives (the company's only,
// blocked items out, the balance filter, the period or "TODOS", the single-phase products), and
// the printed pages read back with pdftotext.
#include "desks/bookkeeping/relatorios_fiscais.h"
#include "desks/bookkeeping/tests/ambiente_fiscal.h"
#include "report/registro.h"
#include "testsupport/texto_pdf.h"

namespace quorel::teste {
namespace {

// Fills a small two-company stock and sales history, then asks the report logic for each report
// and compares its datasets and its printed text. A test sets the options on RelatorioFiscalLogica
// and calls preparar, which returns a request with the layout name, the data and the parameter
// text; coluna reads the data and pdf prints it. Options stay set on the logic object between
// calls, so a later preparar still carries whatever an earlier step chose. All expected figures
// come from SetUp, so changing a document there moves totals in several tests.
class RelatoriosFiscais : public AmbienteFiscal {
protected:
    // Passed to the logic as today's date; the default periods checked below are derived from it,
    // which keeps the tests independent of the clock.
    const QDate hojeRel {2024, 3, 20};
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Every CFOP of the month moves goods (the fixture's MOV_ES 'S').
        const QDate d(2024, 3, 5);
        // Farinha: 10 in, 12 out on NFC-e: -2. Açúcar: 5 in, 5 out on NF-e: 0. Cerveja: 8 in (a
        // blocked item of 100 left out), 1 out by adjustment: 7. Óleo: 3 in on a returned NF-e.
        compra(1, 1, d, "1", "100");
        itemCompra(1, 1, 1, {.produto = 1, .qtd = "10", .valor = "100"});
        itemCompra(2, 1, 2, {.produto = 2, .qtd = "5", .valor = "17.50", .cst = "060"});
        itemCompra(3, 1, 3, {.produto = 3, .qtd = "8", .valor = "17.60"});
        itemCompra(4, 1, 4, {.produto = 3, .qtd = "100", .valor = "220", .bloqueado = "S"});
        compra(2, 2, d, "1", "200"); // the other company's
        itemCompra(5, 2, 1, {.produto = 1, .qtd = "50", .valor = "500"});
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_F, DATA) VALUES (1, 3, 'S', 1, '2024-03-06')");
        nfce(1, 1, 501, d);
        // The item carries both CST 000 and CSOSN 102, so the report by CFOP counts its 120.00
        // once under each of the two codes.
        itemNfce(1, 1, 1, "12", "120.00", "18", "000", "102");
        nfce(2, 2, 900, d); // the other company's
        itemNfce(2, 2, 1, "1", "999.00");
        nfe(3, 1, 77, "1", QDate(2024, 3, 6));
        itemNfeFiscal(3, 3, 1, 2, "5102", "5", "17.50", "18", "000");
        // The one document outside March: it shows whether a report applies a period or reads
        // every date.
        nfe(4, 1, 78, "1", QDate(2024, 2, 10), "E");
        itemNfeFiscal(4, 4, 1, 4, "1202", "3", "18.00", "0", "040");
        nfe(5, 1, 79, "1", QDate(2024, 3, 7));
        itemNfeFiscal(5, 5, 1, 3, "5405", "2", "4.40", "0", "060");
    }
    // Gives one field of every row as trimmed text, in row order, so lists taken from the same
    // dataset can be matched by index. A missing dataset gives a marker entry instead of an empty
    // list, so it cannot pass for a dataset without rows.
    static QStringList coluna(const RelatorioFiscalLogica::Pedido& p, const char* conjunto, const char* campo)
    {
        QStringList r;
        const relatorio::ConjuntoDados* c = p.dados.conjunto(QString::fromLatin1(conjunto));
        if (!c)
            return {QStringLiteral("<sem conjunto>")};
        for (qsizetype i = 0; i < c->registros(); ++i)
            r << c->valor(i, QString::fromLatin1(campo)).toString().trimmed();
        return r;
    }
    static QString pdf(const RelatorioFiscalLogica::Pedido& p)
    {
        return textoDoPdf(relatorio::prepararRelatorio(p.modelo, p.dados, p.variaveis()));
    }
};

TEST_F(RelatoriosFiscais, EstoqueFiscalResumidoPorSinalEDetalhado)
{
    RelatorioFiscalLogica l(dados, RelatorioFiscal::EstoqueFiscal, hojeRel);
    EXPECT_EQ(l.legenda(), QStringLiteral("Parâmetros - Estoque Fiscal"));
    EXPECT_EQ(l.produtos().first().descricao, QStringLiteral("  <todos os produtos>"));
    RelatorioFiscalLogica::Pedido p = l.preparar();
    EXPECT_EQ(p.modelo, QStringLiteral("RelEstoqueFiscalR.fr3"));
    EXPECT_EQ(coluna(p, "frxDBInventarioR", "DESCRICAO"),
              (QStringList {QStringLiteral("ACUCAR CRISTAL 1KG"), QStringLiteral("CERVEJA LATA"), QStringLiteral("FARINHA DE TRIGO 5KG"),
                            QStringLiteral("OLEO DE SOJA")}));
    // In the order of the names above: sugar 5 - 5 = 0, beer 8 - 1 - 2 = 5, flour 10 - 12 = -2,
    // oil 3. The oil came in February, so the balance is not limited to the current month, and the
    // other company's 50 of flour are not in it.
    EXPECT_EQ(coluna(p, "frxDBInventarioR", "SALDO"), (QStringList {"0", "5", "-2", "3"}))
        << "cerveja: 8 in (the blocked 100 left out), 1 adjusted out, 2 on an NF-e";
    const QString texto = pdf(p);
    EXPECT_TRUE(texto.contains(QStringLiteral("ESTOQUE FISCAL - RESUMIDO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FARINHA DE TRIGO 5KG")));
    EXPECT_TRUE(texto.contains(QStringLiteral("PADARIA PAO QUENTE LTDA")));

    // Option 1 keeps negative balances, 2 the zero ones and 3 the positive ones; the first
    // preparar, with the option untouched, gave all four products.
    const struct {
        int opcao;
        QStringList produtos;
    } filtros[] = {{1, {QStringLiteral("FARINHA DE TRIGO 5KG")}},
                   {2, {QStringLiteral("ACUCAR CRISTAL 1KG")}},
                   {3, {QStringLiteral("CERVEJA LATA"), QStringLiteral("OLEO DE SOJA")}}};
    for (const auto& f : filtros) {
        l.opcao = f.opcao;
        EXPECT_EQ(coluna(l.preparar(), "frxDBInventarioR", "DESCRICAO"), f.produtos) << l.opcoes().value(f.opcao).toStdString();
    }

    // Detailed, one product: a row per document.
    l.opcao = 1;
    l.tipoRelatorio = 1;
    l.produto = 3;
    p = l.preparar();
    EXPECT_EQ(p.modelo, QStringLiteral("RelEstoqueFiscalD.fr3"));
    // Beer has a balance of 5, so the negative filter still set would have removed it. The single
    // COMPRA row also shows that the blocked item is left out here.
    EXPECT_EQ(coluna(p, "frxDBInventarioD", "TIPO"), (QStringList {"COMPRA", "AJUSTE SAIDA", "NFE SAIDA"}))
        << "the balance filter does not apply to the detailed report";
    // Product 0 stands for all products.
    l.produto = 0;
    p = l.preparar();
    EXPECT_TRUE(coluna(p, "frxDBInventarioD", "TIPO").contains(QStringLiteral("NFE ENTRADA")));
    EXPECT_TRUE(coluna(p, "frxDBInventarioD", "TIPO").contains(QStringLiteral("NFCE/SAT")));
    const QString det = pdf(p);
    EXPECT_TRUE(det.contains(QStringLiteral("ESTOQUE FISCAL - DETALHADO"))) << det.toStdString();
    EXPECT_TRUE(det.contains(QStringLiteral("NFE ENTRADA")));
}

TEST_F(RelatoriosFiscais, InventarioCsosnCstDaEmpresa)
{
    RelatorioFiscalLogica l(dados, RelatorioFiscal::InventarioCsosnCst, hojeRel);
    EXPECT_EQ(l.inicio, QDate(2024, 3, 1));
    EXPECT_EQ(l.fim, QDate(2024, 3, 31));
    const RelatorioFiscalLogica::Pedido p = l.preparar();
    EXPECT_EQ(p.parametro, QStringLiteral("Lista CSOSN/CST Ref:01/03/2024 até 31/03/2024"));
    const QStringList tipos = coluna(p, "frxDBInventario", "TIPO");
    const QStringList saidas = coluna(p, "frxDBInventario", "SAIDA");
    const QStringList entradas = coluna(p, "frxDBInventario", "ENTRADA");
    // NFC-e of the company only (the other's 999.00 is not there); the February NF-e is out.
    ASSERT_EQ(tipos.count(QStringLiteral("NFCE")), 1) << tipos.join(u',').toStdString();
    EXPECT_EQ(saidas.at(tipos.indexOf(QStringLiteral("NFCE"))), QStringLiteral("120"));
    EXPECT_FALSE(saidas.contains(QStringLiteral("999")));
    // Purchase items are grouped by situation: flour and beer share one row and sugar has the
    // other.
    EXPECT_EQ(tipos.count(QStringLiteral("COMPRA")), 2) << "CST 000 and 060";
    const QString texto = pdf(p);
    EXPECT_TRUE(texto.contains(QStringLiteral("Lista CSOSN/CST Ref:01/03/2024 até 31/03/2024"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("INVENTÁRIO POR CSOSN/CST")));
    Q_UNUSED(entradas);
}

TEST_F(RelatoriosFiscais, VendasPorCfopTodosOuPeriodo)
{
    RelatorioFiscalLogica l(dados, RelatorioFiscal::VendasCfop, hojeRel);
    // Here the default end is today itself, while the inventory report above runs to the end of
    // the month.
    EXPECT_EQ(l.fim, hojeRel);
    // Unticked: every date ("TODOS"): the February NF-e counts.
    RelatorioFiscalLogica::Pedido p = l.preparar();
    EXPECT_EQ(p.parametro, QStringLiteral("TODOS"));
    QStringList chaves;
    const QStringList tipos = coluna(p, "frxDBVendas", "TIPO"), codigos = coluna(p, "frxDBVendas", "CODIGO"),
                      totais = coluna(p, "frxDBVendas", "TOTAL");
    for (qsizetype i = 0; i < tipos.size(); ++i)
        chaves << tipos[i] + u' ' + codigos[i] + u'=' + totais[i];
    // Each sale counts under its CFOP and again under its CST or CSOSN. 137.5 is the coupon's 120
    // plus the 17.50 of sugar.
    EXPECT_EQ(chaves, (QStringList {"CFOP 1202=18", "CFOP 5102=137.5", "CFOP 5405=4.4", "CSOSN 102=120", "CST 000=137.5", "CST 040=18", "CST 060=4.4"}));
    EXPECT_TRUE(pdf(p).contains(QStringLiteral("TODOS")));

    l.informarPeriodo = true;
    l.inicio = QDate(2024, 3, 1);
    // Leaving the start field moves the end to the last day of the start's month, here from 20 to
    // 31 March.
    l.sairInicio();
    EXPECT_EQ(l.fim, QDate(2024, 3, 31));
    p = l.preparar();
    EXPECT_EQ(p.parametro, QStringLiteral("PERÍODO DE 01/03/2024 ATÉ 31/03/2024"));
    EXPECT_FALSE(coluna(p, "frxDBVendas", "CODIGO").contains(QStringLiteral("1202")));
    const QString texto = pdf(p);
    EXPECT_TRUE(texto.contains(QStringLiteral("PERÍODO DE 01/03/2024 ATÉ 31/03/2024"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("5405")));
    // 403,80 is what adding every March row would give: 137.50 + 4.40 by CFOP, 120 by CSOSN and
    // 137.50 + 4.40 by CST, which counts the same sales more than once.
    EXPECT_FALSE(texto.contains(QStringLiteral("403,80"))) << "amounts of different kinds are not added up";
}

TEST_F(RelatoriosFiscais, ProdutosMonofasicosResumidoEDetalhado)
{
    RelatorioFiscalLogica l(dados, RelatorioFiscal::ProdutoMonofasico, hojeRel);
    EXPECT_EQ(l.produtos().first().referencia, QStringLiteral(" Todos"));
    RelatorioFiscalLogica::Pedido p = l.preparar();
    EXPECT_EQ(p.modelo, QStringLiteral("RelProdutoMonoR.fr3"));
    // Sugar was also sold in March but is not single-phase, so it has no row.
    EXPECT_EQ(coluna(p, "frxDBVendasR", "DESCRICAO"), (QStringList {QStringLiteral("FARINHA DE TRIGO 5KG"), QStringLiteral("CERVEJA LATA")}))
        << "single-phase products only; the other company's sale left out";
    // The other company's 999.00 of flour would have made the first total 1119.
    EXPECT_EQ(coluna(p, "frxDBVendasR", "TOTAL"), (QStringList {"120", "4.4"}));

    l.tipoRelatorio = 1;
    p = l.preparar();
    EXPECT_EQ(p.modelo, QStringLiteral("RelProdutoMonoD.fr3"));
    // One row per sale: the beer on the NF-e and the flour on the NFC-e.
    EXPECT_EQ(coluna(p, "frxDBVendasD", "TIPO"), (QStringList {"NF-e", "NFC-e"})) << "all single-phase products";
    l.produto = 3;
    p = l.preparar();
    // With product 3 chosen, only the beer's NF-e row is left of the two.
    EXPECT_EQ(coluna(p, "frxDBVendasD", "DESCRICAO"), QStringList {QStringLiteral("CERVEJA LATA")});
    const QString texto = pdf(p);
    EXPECT_TRUE(texto.contains(QStringLiteral("VENDAS DE PRODUTOS MONOFÁSICOS - DETALHADO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CERVEJA LATA")));
}

} // namespace
} // namespace quorel::teste
