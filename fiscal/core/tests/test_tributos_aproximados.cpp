#include "fiscal/core/tables/tributos_aproximados.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::fiscal;

namespace {

Currency valorTrib(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// The table row of the owner's walk: 13,45 national federal, 15,45 imported federal, 18 state.
const TaxasIbpt kLinhaTrib {valorTrib("13.45"), valorTrib("15.45"), valorTrib("18"), Currency()};

} // namespace

// Lines worked by hand: value x rate / 100, half away from zero to two decimals, the federal rate
// chosen by the origin (the table's publisher: national for 0, 3, 4, 5 and 8).
TEST(TributosAproximados, UmaSoAliquotaFederalPelaOrigem)
{
    struct Caso {
        const char* valor;
        int origem;
        const char* federal;
        const char* importados;
        const char* estadual;
        const char* total;
    };
    const Caso casos[] = {
        // 9,90 x 13,45% = 1,33155 -> 1,33; x 18% = 1,782 -> 1,78: 3,11 (not 4,64 with both federal rates).
        {"9.90", 0, "1.33", "0", "1.78", "3.11"},
        {"9.90", 3, "1.33", "0", "1.78", "3.11"},
        {"9.90", 4, "1.33", "0", "1.78", "3.11"},
        {"9.90", 5, "1.33", "0", "1.78", "3.11"},
        {"9.90", 8, "1.33", "0", "1.78", "3.11"},
        // Imported goods: 9,90 x 15,45% = 1,52955 -> 1,53.
        {"9.90", 1, "0", "1.53", "1.78", "3.31"},
        {"9.90", 2, "0", "1.53", "1.78", "3.31"},
        {"9.90", 6, "0", "1.53", "1.78", "3.31"},
        {"9.90", 7, "0", "1.53", "1.78", "3.31"},
        // 29,70 (three of the item): 3,99465 -> 3,99 and 5,346 -> 5,35.
        {"29.70", 0, "3.99", "0", "5.35", "9.34"},
        // A half rounds away from zero: 0,50 x 13,45% = 0,06725 -> 0,07; x 18% = 0,09.
        {"0.50", 0, "0.07", "0", "0.09", "0.16"},
        {"0", 0, "0", "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " origem " + std::to_string(c.origem));
        const TributosAproximados t = tributosAproximados(valorTrib(c.valor), c.origem, kLinhaTrib);
        EXPECT_EQ(t.federal, valorTrib(c.federal));
        EXPECT_EQ(t.importados, valorTrib(c.importados));
        EXPECT_EQ(t.estadual, valorTrib(c.estadual));
        EXPECT_EQ(t.municipal, Currency());
        EXPECT_EQ(t.total(), valorTrib(c.total));
        EXPECT_EQ(t.federalTotal(), t.federal + t.importados);
    }
}

TEST(TributosAproximados, TaxaDaTabela)
{
    struct Caso {
        const char* texto;
        const char* valor; // nullptr: refused
    };
    const Caso casos[] = {
        {"13.45", "13.45"},
        {"13,45", "13.45"},
        {" 4.2 ", "4.2"},
        {"", "0"},
        {"  ", "0"},
        {"0", "0"},
        {"100", "100"},
        {"18.", "18"},
        {".5", "0.5"},
        {"nan", nullptr},
        {"NaN", nullptr},
        {"inf", nullptr},
        {"-inf", nullptr},
        {"1e+308", nullptr},
        {"1e2", nullptr},
        {"-5", nullptr},
        {"+5", nullptr},
        {"1234567,89", nullptr},
        {"100.01", nullptr},
        {"1.234,5", nullptr},
        {"1.2.3", nullptr},
        {"dezoito", nullptr},
        {"4,2%", nullptr},
        {".", nullptr},
        {"0x10", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::optional<Currency> v = lerTaxaIbpt(QString::fromLatin1(c.texto));
        if (c.valor)
            EXPECT_EQ(v, valorTrib(c.valor));
        else
            EXPECT_FALSE(v.has_value());
    }

    QString campo;
    EXPECT_TRUE(lerTaxasIbpt(QStringLiteral("4.2"), QStringLiteral("5"), QStringLiteral("18"), QString(), &campo).has_value());
    EXPECT_FALSE(lerTaxasIbpt(QStringLiteral("4.2"), QStringLiteral("5"), QStringLiteral("nan"), QString(), &campo).has_value());
    EXPECT_EQ(campo, QStringLiteral("ESTADUAL = \"nan\""));
    const auto t = lerTaxasIbpt(QStringLiteral("13.45"), QStringLiteral("15,45"), QStringLiteral("18"), QStringLiteral("2"));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->nacional, valorTrib("13.45"));
    EXPECT_EQ(t->importados, valorTrib("15.45"));
    EXPECT_EQ(t->estadual, valorTrib("18"));
    EXPECT_EQ(t->municipal, valorTrib("2"));
}

TEST(TributosAproximados, OrigemDoProduto)
{
    EXPECT_EQ(origemDe(QStringLiteral("1")), 1);
    EXPECT_EQ(origemDe(QStringLiteral(" 8 ")), 8);
    EXPECT_EQ(origemDe(QString()), 0);
    EXPECT_EQ(origemDe(QStringLiteral("9")), 0);
    EXPECT_EQ(origemDe(QStringLiteral("x")), 0);
    for (int o = 0; o <= 8; ++o)
        EXPECT_EQ(origemNacionalIbpt(o), o != 1 && o != 2 && o != 6 && o != 7) << o;
}
