// The product's rules without database: internal EAN-13s (judged by the GTIN validator, by
// libzint and read back by zbarimg), the ICMS CST check and the price fields.
#include "testsupport/juizes.h"
#include "fiscal/core/xml/validador.h"
#include "report/codigos.h"
#include "stock/regras.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;

namespace {
// These tests feed fixed inputs to the product rule functions and compare the results with literal
// answers, with no database behind them. Prices enter as text through c(), which needs text that
// Currency can parse, so expected values are exact decimals rather than doubles. Internal barcodes
// pass three independent checks: the GTIN validator, the drawing routine, which refuses a wrong
// check digit, and zbarimg reading the drawn image back. The tests share no state and can run in
// any order.
Currency c(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}
} // namespace

// An internal EAN is 777, the code padded to nine digits, then the check digit. For code 1,
// 777000000001 weighted 1,3,1,3... sums 7+21+7+3 = 38, so the digit is 2.
TEST(RegrasProduto, EanInternoDoCodigo)
{
    // An empty ean marks a code that must be refused: 999999999 is the last that fits nine digits,
    // and negatives have no barcode.
    const struct {
        qint64 codigo;
        const char* ean;
    } casos[] = {
        {1, "7770000000012"},
        {0, "7770000000005"},
        {10, "7770000000104"},
        {123456, "7770001234560"},
        {999999999, "7779999999994"},
        {1000000000, ""},
        {-1, ""},
    };
    for (const auto& k : casos) {
        const QString ean = eanInterno(k.codigo);
        EXPECT_EQ(ean, QString::fromLatin1(k.ean)) << k.codigo;
        if (!ean.isEmpty()) {
            EXPECT_TRUE(fiscal::ValidarGTIN(ean).isEmpty()) << "the GTIN validator accepts " << ean.toStdString();
        }
    }
    // The check digit needs exactly twelve digits: eleven give -1, and so does a letter in the
    // twelfth place.
    EXPECT_EQ(digitoEan13(QStringLiteral("77700000000")), -1);
    EXPECT_EQ(digitoEan13(QStringLiteral("77700000000A")), -1);
}

TEST(RegrasProduto, EanInternoDesenhadoPeloZintELidoPeloZbar)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QUOREL_JUIZ_AUSENTE() << "zbarimg not installed";
    QTemporaryDir dir;
    for (const qint64 codigo : {qint64(1), qint64(4242), qint64(98765432)}) {
        const QString ean = eanInterno(codigo);
        // libzint checks the 13th digit itself: a wrong one is refused.
        const QList<QRectF> barras = relatorio::barrasCodigo(QStringLiteral("EAN13"), ean, QRectF(10, 10, 380, 120));
        // ASSERT rather than EXPECT: without bars the image would be blank and the reading below
        // meaningless.
        ASSERT_FALSE(barras.isEmpty());
        // The bars' rectangle starts at 10,10 and measures 380 x 120, which leaves a white border
        // of 10 pixels on all sides for the reader.
        QImage img(400, 140, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        for (const QRectF& r : barras)
            p.fillRect(r, Qt::black);
        // The painter must let go of the image before it is saved.
        p.end();
        const QString png = dir.filePath(QStringLiteral("%1.png").arg(codigo));
        ASSERT_TRUE(img.save(png));
        QProcess z;
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
        ASSERT_TRUE(z.waitForFinished(-1)); // a hang is ended by the test runner's time limit
        // zbarimg puts the symbology before the digits and ends with a newline, hence the prefix
        // and trimmed().
        EXPECT_EQ(QString::fromLatin1(z.readAllStandardOutput()).trimmed(), QStringLiteral("EAN-13:") + ean);
    }
    // Code 1 ends in 2, so the same number ending in 3 has to throw instead of being drawn.
    EXPECT_THROW(relatorio::barrasCodigo(QStringLiteral("EAN13"), QStringLiteral("7770000000013"), QRectF(0, 0, 100, 30)),
                 std::exception);
}

TEST(RegrasProduto, CstIcms)
{
    // The first digit is the origin, 0 to 8, and the last two the taxation: 760 is origin 7 with
    // 60. The refused cases include a letter O for a zero and Arabic-Indic digits, which a
    // Unicode-wide digit test would let through.
    const struct {
        const char* cst;
        bool valido;
    } casos[] = {
        {"000", true},
        {"010", true},
        {"020", true},
        {"030", true},
        {"040", true},
        {"041", true},
        {"050", true},
        {"051", true},
        {"060", true},
        {"070", true},
        {"090", true},
        {"100", true},
        {"760", true},
        {"800", true},
        {"890", true}, // origin 8 is an origin of the NF-e
        {"900", false},
        {"045", false},
        {"001", false},
        {"00", false},
        {"0000", false},
        {"", false},
        {"0A0", false},
        {"A00", false},
        {"06O", false},
        {" 00", false},
        {"٠٠٠", false},
    };
    for (const auto& k : casos)
        EXPECT_EQ(erroCstIcms(QString::fromUtf8(k.cst)).isEmpty(), k.valido) << k.cst;
    EXPECT_EQ(erroCstIcms(QStringLiteral("0X0")), QStringLiteral("CST ICMS inválido"));
    // 160 shows that only the last two digits decide: origin 1 needs a CEST just as 060 does.
    for (const char* s : {"010", "030", "060", "070", "160"})
        EXPECT_TRUE(cstExigeCest(QString::fromLatin1(s))) << s;
    for (const char* s : {"000", "020", "040", "041", "090"})
        EXPECT_FALSE(cstExigeCest(QString::fromLatin1(s))) << s;
}

TEST(RegrasProduto, CamposDePreco)
{
    // Cost with expenses: two places, halves away from zero.
    EXPECT_EQ(custoComDespesas(c("10.00"), c("25")), c("12.50"));
    EXPECT_EQ(custoComDespesas(c("25.50"), c("25")), c("31.88")); // 31.875
    // This case tells the rounding rule apart: half-to-even would give 0.10.
    EXPECT_EQ(custoComDespesas(c("0.10"), c("5")), c("0.11")); // 0.105
    EXPECT_EQ(custoComDespesas(c("10.00"), c("0")), c("10.00"));
    // Sale price by the margin (floating-point margin read as the decimal it stands for).
    EXPECT_EQ(precoPelaMargem(c("7.00"), 50), c("10.50"));
    // As a binary double 1.005 lies slightly below the half and would round to 1.00, so the margin
    // must be turned into a decimal first.
    EXPECT_EQ(precoPelaMargem(c("1.00"), 0.5), c("1.01")); // 1.005
    EXPECT_EQ(precoPelaMargem(c("31.88"), 45), c("46.23"));
    EXPECT_EQ(precoPelaMargem(c("0"), 45), c("0"));
    // Expenses percentage back from the cost price, never negative.
    EXPECT_EQ(percentualCustos(c("10.00"), c("12.50")), c("25"));
    EXPECT_EQ(percentualCustos(c("3.00"), c("4.00")), c("33.33"));
    EXPECT_EQ(percentualCustos(c("10.00"), c("8.00")), c("0"));
    // A zero cost gives zero instead of a division by zero.
    EXPECT_EQ(percentualCustos(c("0"), c("8.00")), c("0"));
    // Margin from the price, not rounded, never negative.
    EXPECT_DOUBLE_EQ(margemPeloPreco(c("15.00"), c("10.00")), 50.0);
    // A margin rounded to 233.33 would miss by about 0.003, far outside the tolerance.
    EXPECT_NEAR(margemPeloPreco(c("10.00"), c("3.00")), 233.333333, 1e-5);
    EXPECT_DOUBLE_EQ(margemPeloPreco(c("8.00"), c("10.00")), 0.0);
    // The price comes first and the cost second here, so this is the zero-cost case.
    EXPECT_DOUBLE_EQ(margemPeloPreco(c("8.00"), c("0")), 0.0);
}

TEST(RegrasProduto, TabelasDaTela)
{
    EXPECT_EQ(tiposProduto().size(), 12);
    EXPECT_EQ(tiposProduto().value(1), QStringLiteral("01-MATÉRIA PRIMA ")) << "with its trailing blank";
    EXPECT_EQ(situacoesTributarias().value(1).legenda, QStringLiteral("Substituição Tributaria"));
    EXPECT_EQ(tabelaIcmsB().size(), 11);
    EXPECT_TRUE(tabelaIcmsA().first().startsWith(QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3 a 5;")));
}
