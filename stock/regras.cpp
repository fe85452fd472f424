/*
 * Stateless rules for products: internal barcodes, tax code checks, the steps between cost and
 * sale price, and the fixed option lists. Bad input is answered through the return value: -1, an
 * empty text, a message or zero. Prices go forward from cost through custoComDespesas and
 * precoPelaMargem, while percentualCustos and margemPeloPreco work back from the amounts to the
 * percentages.
 */
#include "stock/regras.h"

#include <cmath>

namespace quorel::estoque {

// Returns -1 unless the text is exactly twelve digits 0 to 9. For 777000000001 the weighted sum is
// 7 + 21 + 7 + 3 = 38, so the digit is 2.
int digitoEan13(const QString& dozeDigitos)
{
    if (dozeDigitos.size() != 12)
        return -1;
    int total = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = dozeDigitos.at(i);
        // QChar::isDigit also accepts digits of other scripts, which lie above '9' and would give
        // a wrong value in the subtraction below.
        if (!c.isDigit() || c.unicode() > u'9')
            return -1;
        const int d = c.unicode() - u'0';
        total += (i % 2 == 0) ? d : 3 * d; // position i + 1: odd once, even three times
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - total % 10) % 10;
}

// Prefix 777, the code padded to nine places, then the check digit: code 1 gives 7770000000012.
QString eanInterno(qint64 codigo)
{
    // A code above nine digits would overflow the padded field, leaving digitoEan13 more than
    // twelve characters and a -1 glued to the end.
    if (codigo < 0 || codigo > 999'999'999)
        return {};
    const QString doze = QStringLiteral("777") + QStringLiteral("%1").arg(codigo, 9, 10, QLatin1Char('0'));
    return doze + QString::number(digitoEan13(doze));
}

// Returns an empty text when the code is valid, otherwise the message to show. "060" passes, "960"
// fails on the origin and "015" on the situation.
QString erroCstIcms(const QString& cst)
{
    static const QStringList situacoes = {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                                          QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("41"),
                                          QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("60"),
                                          QStringLiteral("70"), QStringLiteral("90")};
    // The length goes first because && stops at the first false, which keeps cst.at(0) from being
    // reached on an empty text.
    bool valido = cst.size() == 3;
    for (const QChar c : cst)
        valido = valido && c >= u'0' && c <= u'9';
    // Origin 8 (import content above 70%) is a valid origin of the NF-e.
    valido = valido && cst.at(0) <= u'8' && situacoes.contains(cst.mid(1));
    return valido ? QString() : QStringLiteral("CST ICMS inválido");
}

// Looks only at the two digits after the origin, so "060" and "160" both answer true. These are
// the situations that tabelaIcmsB describes with substituição tributária. The code is not
// validated here; a text too short simply answers false.
bool cstExigeCest(const QString& cst)
{
    const QString s = cst.mid(1, 2);
    return s == QLatin1String("10") || s == QLatin1String("30") || s == QLatin1String("60") || s == QLatin1String("70");
}

// The expenses are rounded to cents on their own and then added: 3.33 at 5.5% gives 0.18315, hence
// 0.18 and a result of 3.51.
Currency custoComDespesas(Currency custo, Currency percentual)
{
    // custo has two places, so rounding custo + x is custo + rounding x.
    const Currency despesas = dividir(multiplicar(custo, percentual, Arredondamento::MeioParaCima, 4),
                                      Currency::fromInt(100), Arredondamento::MeioParaCima, 2);
    return SimpleRoundTo(custo, 2) + despesas;
}

// The margin is a markup on the cost, not a share of the sale price: 11.25 at 40 gives 15.75.
Currency precoPelaMargem(Currency custo2, double margem)
{
    const double c = custo2.toDouble();
    return Currency::fromDouble(SimpleRoundTo(c + c * margem / 100.0, 2));
}

// Works back from the two costs: 10.00 and 11.25 give 12.50. The result has two places, so it may
// differ from the percentage first applied: 3.33 and 3.51 give 5.41, not 5.5.
Currency percentualCustos(Currency custo, Currency custo2)
{
    // Keeps the division below away from a zero cost.
    if (custo <= Currency())
        return {};
    const Currency p = dividir(custo2 * 100, custo, Arredondamento::MeioParaCima, 2) - Currency::fromInt(100);
    return p.isNegative() ? Currency() : p;
}

// Inverse of precoPelaMargem, left unrounded: 15.75 over 11.25 gives 40. A sale below cost yields
// 0, so feeding that margin back returns the cost, not the original price.
double margemPeloPreco(Currency venda, Currency custo2)
{
    if (custo2 <= Currency())
        return 0.0;
    const double m = venda.toDouble() * 100.0 / custo2.toDouble() - 100.0;
    return m < 0 ? 0.0 : m;
}

// The code is the two-digit prefix, not the position: "99-OUTROS" sits at index 11. Like the other
// lists here, it is built on the first call and the reference stays valid until the program ends.
const QStringList& tiposProduto()
{
    static const QStringList t = {
        QStringLiteral("00-MERCADORIA PARA REVENDA"),
        QStringLiteral("01-MATÉRIA PRIMA "),
        QStringLiteral("02-EMBALAGEM"),
        QStringLiteral("03-PRODUTO EM PROCESSO"),
        QStringLiteral("04-PRODUTO ACABADO"),
        QStringLiteral("05-SUBPRODUTO"),
        QStringLiteral("06-PRODUTO INTERMEDIÁRIO"),
        QStringLiteral("07-MATERIAL DE USO/CONSUMO"),
        QStringLiteral("08-ATIVO IMOBILIZADO"),
        QStringLiteral("09-SERVIÇOS"),
        QStringLiteral("10-OUTROS INSUMOS"),
        QStringLiteral("99-OUTROS"),
    };
    return t;
}

const QList<Situacao>& situacoesTributarias()
{
    static const QList<Situacao> t = {
        {QStringLiteral("T"), QStringLiteral("Tributado")},
        {QStringLiteral("F"), QStringLiteral("Substituição Tributaria")},
        {QStringLiteral("I"), QStringLiteral("Isento")},
        {QStringLiteral("N"), QStringLiteral("Não Tributado")},
    };
    return t;
}

// Here the position equals the leading digit, 0 to 8, the same range erroCstIcms accepts as
// origin.
const QStringList& origens()
{
    static const QStringList t = {
        QStringLiteral("0 - Nacional, exceto códigos 3 a 5"),
        QStringLiteral("1 - Estrangeira – Importação direta, exceto código 6"),
        QStringLiteral("2 - Estrangeira – Adquirida no mercado interno, exceto código 7"),
        QStringLiteral("3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40%"),
        QStringLiteral("4 - Nacional, em conformidade o Decreto-Lei nº 288/1967 "),
        QStringLiteral("5 - Nacional, inferior ou igual a 40%"),
        QStringLiteral("6 - Estrangeira – Importação direta, sem similar nacional"),
        QStringLiteral("7 - Estrangeira – Adquirida no mercado interno, sem similar nacional"),
        QStringLiteral("8 - Nacional, Conteúdo de Importação superior a 70%"),
    };
    return t;
}

// The same nine origins as origens(), in the same order, with longer wording.
const QStringList& tabelaIcmsA()
{
    static const QStringList t = {
        QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3 a 5;"),
        QStringLiteral("1 - Estrangeira - Importação direta, exceto a indicada no código 6;"),
        QStringLiteral("2 - Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7;"),
        QStringLiteral("3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% e inferior ou igual a 70%;"),
        QStringLiteral("4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de "
                       "que tratam as legislações citadas nos Ajustes;"),
        QStringLiteral("5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%;"),
        QStringLiteral("6 - Estrangeira - Importação direta, sem similar nacional, constante em lista de Resolução CAMEX;"),
        QStringLiteral("7 - Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista de "
                       "Resolução CAMEX."),
        QStringLiteral("8 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%."),
    };
    return t;
}

// Holds the same eleven codes as the list inside erroCstIcms, so a change to one needs the other.
// The position is not the code: 41 is at index 5.
const QStringList& tabelaIcmsB()
{
    static const QStringList t = {
        QStringLiteral("00 - tributada integralmente"),
        QStringLiteral("10 - tributada e com cobrança do ICMS por substituição tributária"),
        QStringLiteral("20 - com redução de base de cálculo"),
        QStringLiteral("30 - isenta ou não tributada e com cobrança do ICMS por substituição tributária"),
        QStringLiteral("40 - isenta"),
        QStringLiteral("41 - não tributada"),
        QStringLiteral("50 - com suspensão"),
        QStringLiteral("51 - com diferimento"),
        QStringLiteral("60 - ICMS cobrado anteriormente por substituição tributária"),
        QStringLiteral("70 - com redução da base de cálculo e cobrança do ICMS por substituição tributária"),
        QStringLiteral("90 - outras"),
    };
    return t;
}

} // namespace quorel::estoque
