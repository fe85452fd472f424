// Item entry rules without a database: the product field's grammar, scale labels, proposed prices
// and discount limits.
#include "pos/sale/precos.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pos;

namespace {

Currency c(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

} // namespace

TEST(TextoProduto, QuantidadeAntesDoAsteriscoEPesquisaDepois)
{
    struct Caso {
        const char* texto;
        const char* pesquisa;
        const char* quantidade;
        bool numerica, asterisco, comeca;
    } casos[] = {
        {"7891000100103", "7891000100103", "", true, false, false},
        {"3*7891000100103", "7891000100103", "3", true, true, false},
        {"1,5* 12 ", "12", "1,5", true, true, false},
        {"*12", "12", "", true, true, true},
        {"  arroz ", "arroz", "", false, false, false},
        {"2*arroz", "arroz", "2", false, true, false},
        {"3*", "", "3", false, true, false},
        {"", "", "", false, false, false},
    };
    for (const Caso& k : casos) {
        const TextoProduto t = analisarTexto(QString::fromLatin1(k.texto));
        SCOPED_TRACE(k.texto);
        EXPECT_EQ(t.pesquisa, QString::fromLatin1(k.pesquisa));
        EXPECT_EQ(t.quantidade, QString::fromLatin1(k.quantidade));
        EXPECT_EQ(t.pesquisaNumerica(), k.numerica);
        EXPECT_EQ(t.temAsterisco, k.asterisco);
        EXPECT_EQ(t.comecaComAsterisco, k.comeca);
    }
}

TEST(EtiquetaBalanca, SoTrezeDigitosComOPrefixoESemAsteriscoVaoParaABalanca)
{
    struct Caso {
        const char* texto;
        bool etiqueta;
    } casos[] = {
        {"2001230007505", true}, // 13 digits with the prefix
        {"20012300075051", true}, // 14 digits too
        {"200123000750", false}, // 12 digits: general lookup
        {"7891000100103", false}, // another first digit
        {"2*001230007505", false}, // a quantity was typed
    };
    for (const Caso& k : casos)
        EXPECT_EQ(ehEtiquetaBalanca(analisarTexto(QString::fromLatin1(k.texto)), QStringLiteral("2")), k.etiqueta) << k.texto;
    EXPECT_FALSE(ehEtiquetaBalanca(analisarTexto(QStringLiteral("2001230007505")), QString())) << "no prefix configured";
}

TEST(EtiquetaBalanca, CodigoDoProdutoPorModelo)
{
    const QString etiqueta = QStringLiteral("2012300007505"); // 2 | 0123 | 00 | 00750 | 5
    EXPECT_EQ(codigoDaEtiqueta(etiqueta, 1), 123);
    EXPECT_EQ(codigoDaEtiqueta(etiqueta, 2), 12300);
    EXPECT_EQ(codigoDaEtiqueta(etiqueta, 3), 1230);
    EXPECT_EQ(codigoDaEtiqueta(etiqueta, 4), 1230);
    EXPECT_EQ(codigoDaEtiqueta(etiqueta, 5), 0);
    EXPECT_EQ(codigoDaEtiqueta(QStringLiteral("2A12300007505"), 1), 0) << "a code that is no number";
}

TEST(EtiquetaBalanca, PesoContagemOuTotal)
{
    const QString etiqueta = QStringLiteral("2012300007505");
    // Grams become kilograms, truncated; the total is rounded by ABNT NBR 5891.
    LeituraEtiqueta kg = decodificarEtiqueta(etiqueta, 1, QStringLiteral("KG"), c("39.90"));
    EXPECT_EQ(kg.quantidade, c("0.750"));
    EXPECT_EQ(kg.total, c("29.92")) << "29.925: a final 5 after an even digit is dropped";
    EXPECT_EQ(kg.textoQuantidade, QStringLiteral("0,750"));
    EXPECT_EQ(kg.textoTotal, QStringLiteral("29,92"));
    // Units and pieces are counted.
    for (const char* und : {"UN", "pc"})
        EXPECT_EQ(decodificarEtiqueta(etiqueta, 4, QString::fromLatin1(und), c("2.00")).quantidade, c("750")) << und;
    // Model 3 carries the total in cents; the quantity follows from the price.
    LeituraEtiqueta total = decodificarEtiqueta(etiqueta, 3, QStringLiteral("KG"), c("12.99"));
    EXPECT_EQ(total.total, c("7.50"));
    EXPECT_EQ(total.quantidade, c("0.577"));
    EXPECT_EQ(total.textoTotal, QStringLiteral("7,5"));
    EXPECT_EQ(total.textoQuantidade, QStringLiteral("0,577"));
    EXPECT_EQ(decodificarEtiqueta(etiqueta, 3, QStringLiteral("KG"), Currency()).quantidade, c("1")) << "no price";
    // A value field that is no number counts as 1 (gram or unit).
    EXPECT_EQ(decodificarEtiqueta(QStringLiteral("20123000X7505"), 1, QStringLiteral("KG"), c("10")).quantidade, c("0.001"));
}

TEST(PrecoProposto, PromocaoEAtacado)
{
    const QDate hoje(2026, 12, 12);
    ProdutoPDV p;
    p.prVenda = c("10.00");
    p.precoAtacado = c("8.50");
    p.qtdAtacado = c("10");
    p.precoPromoVarejo = c("7.90");
    p.precoPromoAtacado = c("7.00");
    struct Caso {
        QDate inicio, fim;
        const char* qtd;
        const char* preco;
    } casos[] = {
        {hoje.addDays(-1), hoje.addDays(1), "1", "7.90"}, // on promotion
        {hoje.addDays(-1), hoje.addDays(1), "10", "7.00"}, // promotion, wholesale quantity
        {{}, hoje, "1", "7.90"}, // no start date: started long ago; last day included
        {hoje.addDays(-5), hoje.addDays(-1), "1", "10.00"}, // ended yesterday
        {{}, {}, "1", "10.00"}, // no dates
        {hoje.addDays(-1), {}, "1", "10.00"}, // no end date: no promotion
        {{}, {}, "10", "8.50"}, // wholesale from the quantity on (>=)
        {{}, {}, "9.999", "10.00"},
    };
    for (const Caso& k : casos) {
        p.inicioPromocao = k.inicio;
        p.fimPromocao = k.fim;
        EXPECT_EQ(precoProposto(p, c(k.qtd), hoje), c(k.preco)) << k.inicio.toString().toStdString() << " "
                                                                << k.fim.toString().toStdString() << " q=" << k.qtd;
    }
    // Without a promotional wholesale price the promotion keeps its retail price.
    p.inicioPromocao = hoje;
    p.fimPromocao = hoje;
    p.precoPromoAtacado = Currency();
    EXPECT_EQ(precoProposto(p, c("50"), hoje), c("7.90"));
}

TEST(Desconto, LimiteExatoEBaseDaAlteracao)
{
    struct Caso {
        const char* preco;
        const char* base;
        const char* maximo;
        bool excede;
    } casos[] = {
        {"89", "100", "10", true},
        {"90", "100", "10", false},
        {"89.99", "100", "10", true},
        {"1", "100", "0", false}, // no limit
        {"5", "0", "10", false}, // no base
        {"8.83", "9.99", "11.5", true}, // 11.61% off
        {"8.85", "9.99", "11.5", false},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(descontoExcede(c(k.preco), c(k.base), c(k.maximo)), k.excede) << k.preco << " " << k.base << " " << k.maximo;

    ProdutoPDV p;
    p.prVenda = c("10");
    p.precoAtacado = c("8");
    p.qtdAtacado = c("10");
    EXPECT_EQ(basePrecoAlterado(p, c("10")), c("10")) << "the price change needs more than the wholesale quantity";
    EXPECT_EQ(basePrecoAlterado(p, c("10.001")), c("8"));
    p.qtdAtacado = Currency();
    EXPECT_EQ(basePrecoAlterado(p, c("50")), c("10"));

    EXPECT_EQ(mensagemDescontoMaximo(c("10")), QStringLiteral("Desconto máximo para este produto é de10%"));
    EXPECT_EQ(mensagemDescontoMaximo(c("12.5")), QStringLiteral("Desconto máximo para este produto é de12,5%"));
}

TEST(CamposEntrada, NumerosDigitados)
{
    EXPECT_EQ(lerQuantidade(QStringLiteral("1,2355")), c("1.236"));
    // Only an empty field is the default unit; typed text that is no quantity is none (refused
    // by the item's check), never one unit.
    EXPECT_EQ(lerQuantidade(QStringLiteral("abc")), Currency());
    EXPECT_EQ(lerQuantidade(QStringLiteral("1O")), Currency());
    EXPECT_EQ(lerQuantidade(QString()), c("1"));
    EXPECT_EQ(lerQuantidade(QStringLiteral("  ")), c("1"));
    EXPECT_EQ(lerPreco(QStringLiteral("1.234,56")), c("1234.56"));
    EXPECT_EQ(lerPreco(QStringLiteral("x")), Currency());
    EXPECT_EQ(formatar(c("0.75"), 3), QStringLiteral("0,750"));
    EXPECT_EQ(textoCurto(c("10.00")), QStringLiteral("10"));
}
