// Scale item-load files: every family's files for two items compared byte for byte with lines
// built by hand from the record tables, every written line read back by its layout, the values
// that do not fit, and runs that fail without replacing anything.
#include "devices/scales/cargabal.h"
#include "devices/scales/cargabal_layouts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <unistd.h>

using namespace quorel;
using enum TVORaCargaBalModelo;

namespace {

// n blanks; a text filled with blanks to w; n zeros.
QByteArray cbBr(int n) { return QByteArray(n, ' '); }
// Pads and also cuts, so the result is exactly w bytes. Accented text must already be in its
// one-byte form, or the width would count two bytes for one letter.
QByteArray cbTx(const char* s, int w) { return QByteArray(s).leftJustified(w, ' ', true); }
QByteArray cbZe(int n) { return QByteArray(n, '0'); }

const char* const kReceita = "Ingredientes: carne su\xc3\xbana, sal."; // as typed (UTF-8)
const char* const kReceitaAnsi = "Ingredientes: carne su\xfana, sal."; // as written (Windows-1252)
const char* const kPresunto = "PRESUNTO COZIDO FATIADO";
const char* const kQueijo = "QUEIJO MINAS FRESCAL";

// Amounts are given as text to stay exact in decimal. The parsed result is taken without a check,
// so the text must be a valid amount.
Currency cbDin(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Two items: the first with every attached record, the second sharing its sector, tare and
// supplier (the de-duplicated files list them once), sold by unit, with a recipe too short.
void cbPreencher(TVORaCargaBal& bal)
{
    bal.Produtos.Clear();
    // This reference is read again after the second New(), to copy the sector, tare and supplier,
    // so it relies on earlier items staying in place.
    TVORaCargaBalItem& a = bal.Produtos.New();
    a.Codigo = 123;
    a.Descricao = QString::fromLatin1(kPresunto);
    // The third decimal tells cutting from rounding: fields of plain digits get 001234, while the
    // Urano prices written with a separator get 12,35.
    a.ValorVenda = cbDin("12.349");
    a.ModeloEtiqueta = 1;
    a.Validade = 15;
    // Shorter than its MGV field, which fills it with zeros on the left: 000000000L12.
    a.Lote = QStringLiteral("L12");
    a.Setor = {1, QStringLiteral("FRIOS")};
    auto& n = a.Nutricional;
    n.Codigo = 7;
    n.Descricao = QStringLiteral("PRESUNTO");
    n.Qtd = 100;
    n.PartInteira = 2;
    n.PartDecimal = TVORaCargaBalNutriPartdecimal::tpPara12;
    n.MedCaseira = TVORaCargaBalNutriMedCaseira::tpFatia;
    n.ValorEnergetico = 98;
    // One-decimal fields cut this to 12, and Ramuza's two-decimal field takes 125.
    n.Carboidrato = cbDin("1.25");
    n.Proteina = cbDin("14.3");
    n.GorduraTotal = cbDin("3.5");
    n.GorduraSaturada = cbDin("1.2");
    // Comes out as 09024 with one decimal and as 90245 with two, the latter in the URF32 file.
    n.Sodio = cbDin("902.45");
    n.QtdeAutomaticaPorcao429 = true;
    n.QtdePorcEmb429 = 5;
    n.QtdePorcao429 = 40;
    n.PartIntMedidaCaseira429 = 2;
    n.MedCaseira429 = TVORaCargaBalNutriMedCaseira429::tpXicaraCha429;
    n.ValorEnergetico429 = 39;
    n.Carboidrato429 = cbDin("0.5");
    n.AcucaresTotais429 = 0.99996; // four decimals first: 1.0000, so 010 and not 009
    n.Proteinas429 = 5.7; // 56.999... in binary: still 057
    n.GordurasTotais429 = 1.4;
    n.GordurasSaturadas429 = 0.5;
    n.Sodio429 = 361.8;
    n.AltoSodio429 = 1;
    // Written in thousandths as 000015 in TARA.TXT and in ten-thousandths as 00150 by Ramuza.
    a.Tara = {3, QStringLiteral("BANDEJA"), cbDin("0.015")};
    a.Fornecedor.Codigo = 5;
    a.Fornecedor.Observacao = QStringLiteral("FORNECEDOR");
    a.Fornecedor.Descricao1 = QStringLiteral("FRIGORIFICO SUL");
    a.Fracionador.Codigo = 6;
    a.Fracionador.Descricao1 = QStringLiteral("EMBALADO NA LOJA");
    a.Conservacao.Codigo = 8;
    a.Conservacao.Descricao1 = QStringLiteral("MANTER DE 0 A 5 GRAUS");
    a.InformacaoExtra.Receita = QString::fromUtf8(kReceita);
    a.Teclado.Tecla = 4;
    a.Extra1.Codigo = 9;
    a.Extra1.Linha1 = QStringLiteral("LINHA EXTRA");
    a.CodigoTara = 3;
    a.CodigoFornecedor = 5;
    a.CodigoFracionador = 6;
    a.CodigoConservacao = 8;
    // Differs from Extra1.Codigo on purpose: the item line must carry this 7, while CAMPEXT1.TXT
    // carries the record's own 9.
    a.CodigoExtra1 = 7;
    // The second item keeps the default, so this flag reads 0 in one MGV item line and 1 in the
    // other.
    a.ImpEmbalagem = 0;
    // Thirteen digits here, but the MGV line has room for twelve and leaves out the last one.
    a.EAN13Fornecedor = QStringLiteral("7891234567895");

    TVORaCargaBalItem& b = bal.Produtos.New();
    b.Codigo = 4567;
    b.Descricao = QString::fromLatin1(kQueijo);
    // Gives the other value of the sale type in each layout: 1 for Toledo, U for Filizola and
    // Urano, 6 for URF32.
    b.Tipo = TVORaCargaBalTipoVenda::tpvUnidade;
    // Above a thousand, so that the URF32 price also shows its thousands separator.
    b.ValorVenda = cbDin("1234.5");
    b.ModeloEtiqueta = 1;
    b.Validade = 3;
    // Only the URF32 product line shows the months, as M; the Urano records expected below still
    // say D.
    b.TipoValidade = TVORaCargaBalTipoValidade::tpvMeses;
    b.Setor = a.Setor;
    b.Tara = a.Tara;
    b.Fornecedor = a.Fornecedor;
    // Two characters are below the three needed for a recipe code, so the MGV, Filizola and URF32
    // recipe files skip this item. Toledo and Urano write the text all the same.
    b.InformacaoExtra.Receita = QStringLiteral("ok");
    b.Teclado.Tecla = 5;
    // Only tare and supplier codes are set; the codes left alone must come out as zeros.
    b.CodigoTara = 3;
    b.CodigoFornecedor = 5;
}

// Nutrition values small enough for the Ramuza groups (M(3,2)).
void cbNutricaoPequena(TVORaCargaBal& bal)
{
    // Needs the items already filled in. Three digits with two decimals hold at most 9.99: 1.43
    // becomes 143, while the usual 14.3 would need 1430.
    auto& n = bal.Produtos.Items(0).Nutricional;
    n.Proteina = cbDin("1.43");
    n.GorduraTotal = cbDin("0.35");
    n.GorduraSaturada = cbDin("0.12");
    n.Sodio = cbDin("9.02");
}

QByteArray cbLer(const QString& caminho)
{
    QFile f(caminho);
    // A missing file gives a marker text, so it cannot be mistaken for an empty one in a
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

QByteArray cbArquivo(const QList<QByteArray>& linhas)
{
    QByteArray r;
    // The last line gets its CR LF as well; a file that ends without one is not equal to this.
    for (const QByteArray& l : linhas)
        r += l + "\r\n";
    return r;
}

// One complete run in a temporary folder that lasts as long as this object, so files must be read
// while it lives. A refused run throws out of the constructor.
struct Gerado {
    QTemporaryDir dir;
    TVORaCargaBal bal;
    // ramuza asks for the small nutrition values. It may be set for any family, as the test that
    // goes through all the models does.
    explicit Gerado(TVORaCargaBalModelo m, bool ramuza = false)
    {
        // The items are filled first and then reduced, because the filling clears the list and
        // sets the large values again.
        bal.Modelo = m;
        cbPreencher(bal);
        if (ramuza)
            cbNutricaoPequena(bal);
        bal.GerarArquivos(dir.path());
    }
    // Keeps the order in which the run reports its files, so the tests check that order as well as
    // the names.
    QStringList nomes() const
    {
        QStringList r;
        for (const QString& c : bal.ArquivosGerados())
            r << QFileInfo(c).fileName();
        return r;
    }
    QByteArray arquivo(const char* nome) const { return cbLer(dir.filePath(QString::fromLatin1(nome))); }
};

// --- the records, built by hand field by field -----------------------------------------------
const QByteArray kMgvItem1Cabeca = "01"
                                   "0"
                                   "000123"
                                   "001234"
                                   "015"
    + cbTx(kPresunto, 50) + "000123"
                            "0000"
                            "000007"
                            "1"
                            "0"
                            "0005"
                            "000000000L12"
                            "00000000000"
                            "0"
                            "0000"
                            "0003"
                            "0006";
// Kept apart from the head because the eight digits between them depend on the family: 0000 0000
// in MGV5, 0007 0000 in MGV6 and MGV7. With them the line has 126 + 8 + 16 = 150 bytes.
const QByteArray kMgvItem1Pe = "0008"
                               "789123456789";
// An item with no usable recipe, no nutrition and no further codes: each of these is zeros, never
// blanks, and the line keeps its 150 bytes.
const QByteArray kMgvItem2 = "01"
                             "1"
                             "004567"
                             "123450"
                             "003"
    + cbTx(kQueijo, 50) + "000000"
                          "0000"
                          "000000"
                          "1"
                          "1"
                          "0005"
                          "000000000000"
                          "00000000000"
                          "0"
                          "0000"
                          "0003"
                          "0000"
                          "0000"
                          "0000"
                          "0000"
                          "000000000000";
// Decimals are cut, not rounded: 1.25 gives 0012 and 902.45 gives 09024. The 02, 3 and 07 are the
// whole part, the fraction and the household measure set on the item.
const QByteArray kMgvNutri = "N"
                             "000007"
                             "0"
                             "100"
                             "0"
                             "02"
                             "3"
                             "07"
                             "0098"
                             "0012"
                             "143"
                             "035"
                             "012"
                             "000"
                             "000"
                             "09024";
// Follows the older nutrition fields on the same line, after the bar. The values come from the
// fields ending in 429, not from their older namesakes: energy is 0039 here and 0098 before the
// bar.
const QByteArray kMgvNutri429 = "0000"
                                "|"
                                "1"
                                "005"
                                "040"
                                "0"
                                "02"
                                "0"
                                "27"
                                "0039"
                                "0005"
                                "010"
                                "000"
                                "057"
                                "014"
                                "005"
                                "000"
                                "000"
                                "03618"
                                "0"
                                "0"
                                "1"
                                "00000"
                                "00000";
// No recipe code was given, so the item's own code stands in the first field; the empty note takes
// 100 blanks.
const QByteArray kMgvInfo = "000123" + cbBr(100) + cbTx(kReceitaAnsi, 840);
const QByteArray kMgvTara = "0003"
                            "000015"
    + cbTx("BANDEJA", 20);
// Five lines of 56 bytes, of which only the first is used; the unused ones are still written as
// blanks.
const QByteArray kMgvForn = "0005" + cbTx("FORNECEDOR", 100) + cbTx("FRIGORIFICO SUL", 56) + cbBr(56 * 4);
// Three description lines here and in the conservation record, against five in the supplier and
// extra-field records.
const QByteArray kMgvFrac = "0006" + cbBr(100) + cbTx("EMBALADO NA LOJA", 56) + cbBr(112);
const QByteArray kMgvCons = "0008" + cbBr(100) + cbTx("MANTER DE 0 A 5 GRAUS", 56) + cbBr(112);
// The leading code is Extra1.Codigo, not the 7 that the item line carries.
const QByteArray kMgvExt1 = "0009" + cbBr(100) + cbTx("LINHA EXTRA", 56) + cbBr(224);
const QByteArray kMgvDepto = "01" + cbTx("FRIOS", 40);
// The fourth and fifth digits are the item's Tecla, and the description is cut at 24 bytes, one
// more than this name needs.
const QByteArray kMgvTecla1 = "01"
                              "1"
                              "04"
                              "000123"
                              "0"
    + cbTx(kPresunto, 24) + cbBr(255);
const QByteArray kMgvTecla2 = "01"
                              "1"
                              "05"
                              "004567"
                              "0"
    + cbTx(kQueijo, 24) + cbBr(255);
// Begins with OBS where a key line has its numbers. One note serves all the keys of keyboard 1.
const QByteArray kMgvNota = "OBS"
                            "01"
    + cbTx("TECLADO 1", 100);

// The name is cut at 20 bytes. The price is rounded to 12,35 and takes nine places, comma
// included, filled with zeros.
const QByteArray kUranoCab1 = "00123"
                              "P"
    + cbTx("PRESUNTO COZIDO FATI", 20) + "000012,35"
                                         "0015"
                                         "D";
// The validity unit is D although the item's validity is in months.
const QByteArray kUranoCab2 = "04567"
                              "U"
    + cbTx(kQueijo, 20) + "001234,50"
                          "0003"
                          "D";
// Check sums worked out from the bytes of each record (two control characters included).
const QByteArray kUranoNutri1 = "\x0b\x02" + kUranoCab1 + cbBr(209) + "23E0"
                                                                      "\x03";
// For an item with a portion the text follows the heading directly; compare the second item's
// recipe, which has a gap.
const QByteArray kUranoRec1 = "\x0c\x02" + kUranoCab1 + cbTx(kReceitaAnsi, 615) + "5E90"
                                                                                  "\x03";
// This item has no portion, so it gets no nutrition record, only this one and a recipe.
const QByteArray kUranoItem2 = "\x0a\x02" + kUranoCab2 + "09AE"
                                                         "\x03";
// Without a portion, 209 blanks, as wide as the body of a nutrition record, stand between heading
// and text.
const QByteArray kUranoRec2 = "\x0c\x02" + kUranoCab2 + cbBr(209) + cbTx("ok", 615) + "714A"
                                                                                      "\x03";

// The lines of a file: every one ends with CR LF (a lone LF starts an Urano record).
QList<QByteArray> cbLinhas(const QByteArray& conteudo)
{
    QList<QByteArray> r;
    qsizetype de = 0;
    // Looks for the pair and not for LF alone, since byte 0A also opens each Urano item record and
    // would cut it in two.
    for (qsizetype i = conteudo.indexOf("\r\n"); i >= 0; i = conteudo.indexOf("\r\n", de)) {
        r.append(conteudo.mid(de, i - de));
        de = i + 2;
    }
    // A tail without its CR LF is kept and marked, so it fails the later checks instead of being
    // dropped.
    if (de < conteudo.size())
        r.append(conteudo.mid(de) + "<sem CR LF>");
    return r;
}

} // namespace

TEST(CargaBalLayouts, CadaRegistroSomaALarguraDaTabela)
{
    // Goes through every model and every step, so a field changed in one table is caught even if
    // no sample file uses it.
    for (int m = 0; m < QtdModelosCargaBal; ++m)
        for (const cargabal::Etapa& e : cargabal::familia(TVORaCargaBalModelo(m)).etapas) {
            int soma = 0;
            for (const cargabal::Campo& c : e.registro->campos)
                soma += c.largura;
            // The reader further down picks a record by its width, so this total has to be right
            // for it to work.
            EXPECT_EQ(soma, e.registro->largura) << e.registro->nome;
            // A step whose file has no name in its family would have nowhere to be written.
            EXPECT_NE(cargabal::nomeArquivo(TVORaCargaBalModelo(m), e.arquivo), nullptr) << e.registro->nome;
        }
}

TEST(CargaBalArquivos, Filizola)
{
    Gerado g(modFilizola);
    EXPECT_EQ(g.nomes(), QStringList({"CADTXT.TXT", "SETORTXT.TXT", "REC_ASS.TXT", "NUTRI.TXT"}));
    // The name loses its last letter at 22 bytes, and the price is cut to 0001234. The validity is
    // only the number: the second item's three months are written 003.
    EXPECT_EQ(g.arquivo("CADTXT.TXT"),
              cbArquivo({"000123"
                         "P" + cbTx("PRESUNTO COZIDO FATIAD", 22)
                             + "0001234"
                               "015"
                             + cbBr(126) + "0015",
                         "004567"
                         "U" + cbTx(kQueijo, 22)
                             + "0123450"
                               "003"
                             + cbBr(126) + "0015"}));
    // The sector record carries the item's position, not the sector's code.
    EXPECT_EQ(g.arquivo("SETORTXT.TXT"),
              cbArquivo({cbTx("FRIOS", 12) + "000123"
                                             "0001"
                                             "004",
                         cbTx("FRIOS", 12) + "004567"
                                             "0002"
                                             "005"}));
    // Only the item with a portion has a line. Values keep one decimal, cut: 1.25 is 00012, 14.3
    // is 00143 and 902.45 is 09024.
    EXPECT_EQ(g.arquivo("NUTRI.TXT"),
              cbArquivo({"000123" + cbTx("PRESUNTO", 35) + "00098"
                                                           "0000"
                                                           "00012"
                                                           "0000"
                                                           "00143"
                                                           "0000"
                                                           "00035"
                                                           "0000"
                                                           "00012"
                                                           "0000"
                                                           "00000"
                                                           "0000"
                                                           "00000"
                                                           "0000"
                                                           "*****"
                                                           "****"
                                                           "*****"
                                                           "****"
                                                           "09024"
                                                           "0000"}));
    // The item's code stands twice, the second time as the recipe's code, which falls back to it.
    // The second item's two letters give no line here.
    EXPECT_EQ(g.arquivo("REC_ASS.TXT"), cbArquivo({cbBr(12) + "000123"
                                                              "000123"
                                                   + cbTx(kReceitaAnsi, 840) + "@"}));
}

TEST(CargaBalArquivos, Toledo)
{
    Gerado g(modToledo);
    EXPECT_EQ(g.nomes(), QStringList({"TXITENS.TXT"}));
    // The recipe goes inside the item line, padded to 250 bytes, and no minimum length applies:
    // "ok" is written.
    EXPECT_EQ(g.arquivo("TXITENS.TXT"),
              cbArquivo({"01"
                         "01"
                         "0"
                         "000123"
                         "001234"
                         "015"
                             + cbTx(kPresunto, 50) + cbTx(kReceitaAnsi, 250),
                         "01"
                         "01"
                         "1"
                         "004567"
                         "123450"
                         "003"
                             + cbTx(kQueijo, 50) + cbTx("ok", 250)}));
}

TEST(CargaBalArquivos, ToledoMGV5MGV6MGV7)
{
    // The list without CAMPEXT1.TXT, which MGV6 and MGV7 write between FRACIONA.TXT and
    // CONSERVA.TXT.
    const QStringList semExtras {"ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT", "INFNUTRI.TXT", "TARA.TXT",
                                 "TXFORN.TXT", "FRACIONA.TXT", "CONSERVA.TXT", "TXTECLAS.TXT"};
    {
        Gerado g(modToledoMGV5);
        EXPECT_EQ(g.nomes(), semExtras);
        // MGV5 keeps zeros where the later families write the extra fields' codes.
        EXPECT_EQ(g.arquivo("ITENSMGV.TXT"), cbArquivo({kMgvItem1Cabeca + "0000"
                                                                          "0000"
                                                            + kMgvItem1Pe,
                                                        kMgvItem2}));
        EXPECT_EQ(g.arquivo("TXTECLAS.TXT"), cbArquivo({kMgvTecla1, kMgvTecla2})) << "no keyboard notes in MGV5";
        EXPECT_EQ(g.arquivo("INFNUTRI.TXT"), cbArquivo({kMgvNutri}));
        // Generating has a side effect on the caller's items: the code worked out for the recipe
        // stays stored in them.
        EXPECT_EQ(g.bal.Produtos.Items(0).InformacaoExtra.Codigo, 123) << "the item's code taken as the recipe's";
        EXPECT_EQ(g.bal.Produtos.Items(1).InformacaoExtra.Codigo, 0);
    }
    // The two families differ only in the nutrition line, so they share the remaining
    // expectations.
    for (const auto m : {modToledoMGV6, modToledoMGV7}) {
        SCOPED_TRACE(int(m));
        Gerado g(m);
        EXPECT_EQ(g.nomes(), QStringList({"ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT", "INFNUTRI.TXT", "TARA.TXT", "TXFORN.TXT", "FRACIONA.TXT", "CAMPEXT1.TXT", "CONSERVA.TXT", "TXTECLAS.TXT"}));
        // The extra field's code appears in the first item only; the second has none and matches
        // the same line as in MGV5.
        EXPECT_EQ(g.arquivo("ITENSMGV.TXT"), cbArquivo({kMgvItem1Cabeca + "0007"
                                                                          "0000"
                                                            + kMgvItem1Pe,
                                                        kMgvItem2}));
        // One note for keyboard 1, first, then the two keys.
        EXPECT_EQ(g.arquivo("TXTECLAS.TXT"), cbArquivo({kMgvNota, kMgvTecla1, kMgvTecla2}));
        // MGV7 makes the line longer instead of adding a second one.
        EXPECT_EQ(g.arquivo("INFNUTRI.TXT"), cbArquivo({m == modToledoMGV7 ? kMgvNutri + kMgvNutri429 : kMgvNutri}));
        // One line, not two: the second item's text is too short to count as a recipe.
        EXPECT_EQ(g.arquivo("TXINFO.TXT"), cbArquivo({kMgvInfo}));
        // Shared by both items: one line each.
        EXPECT_EQ(g.arquivo("TARA.TXT"), cbArquivo({kMgvTara}));
        EXPECT_EQ(g.arquivo("TXFORN.TXT"), cbArquivo({kMgvForn}));
        EXPECT_EQ(g.arquivo("DEPTO.TXT"), cbArquivo({kMgvDepto}));
        EXPECT_EQ(g.arquivo("FRACIONA.TXT"), cbArquivo({kMgvFrac}));
        EXPECT_EQ(g.arquivo("CONSERVA.TXT"), cbArquivo({kMgvCons}));
        EXPECT_EQ(g.arquivo("CAMPEXT1.TXT"), cbArquivo({kMgvExt1}));
    }
}

TEST(CargaBalArquivos, ToledoMGV5Versao1TemNomesDoMGV5)
{
    Gerado g(modToledoMGV5Ver1);
    EXPECT_EQ(g.bal.ModeloStr(), QStringLiteral("Toledo MGV5 (ver. 1)"));
    // The same names as MGV5 except for the keyboard file, which this version does not write.
    EXPECT_EQ(g.nomes(), QStringList({"ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT", "INFNUTRI.TXT", "TARA.TXT", "TXFORN.TXT", "FRACIONA.TXT", "CONSERVA.TXT"}));
    // The item record is shorter here, 113 bytes, with three digits in one group and four for the
    // nutrition code. Unlike the later versions, the second item carries its own code, 004567, in
    // the recipe field even though its recipe is too short.
    EXPECT_EQ(g.arquivo("ITENSMGV.TXT"),
              cbArquivo({"01"
                         "0"
                         "000123"
                         "001234"
                         "015"
                             + cbTx(kPresunto, 50) + "000123"
                                                     "000"
                                                     "0007"
                                                     "1"
                                                     "0"
                                                     "0005"
                                                     "000000000L12"
                                                     "00000000000"
                                                     "0"
                                                     "00",
                         "01"
                         "1"
                         "004567"
                         "123450"
                         "003"
                             + cbTx(kQueijo, 50) + "004567"
                                                   "000"
                                                   "0000"
                                                   "1"
                                                   "1"
                                                   "0005"
                                                   "000000000000"
                                                   "00000000000"
                                                   "0"
                                                   "00"}));
    // Still only the first recipe, even though the second item's line names 004567.
    EXPECT_EQ(g.arquivo("TXINFO.TXT"), cbArquivo({kMgvInfo}));
    EXPECT_EQ(g.arquivo("TARA.TXT"), cbArquivo({kMgvTara}));
}

TEST(CargaBalArquivos, UranoEUranoS)
{
    // The price keeps its comma whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The files are made in the constructor, so they are written while English is the default
    // language. It is put back right after, since it holds for the whole process.
    Gerado u(modUrano);
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(u.nomes(), QStringList({"PRODUTOS.TXT"}));
    // The heading's bytes add up to 2483; with 0A and 02 that makes 2495, or 09BF. The closing 03
    // comes after the sum and is not in it.
    const QByteArray item1 = "\x0a\x02" + kUranoCab1 + "09BF"
                                                       "\x03";
    // Records go item by item, product, nutrition if there is a portion, then recipe, and are not
    // grouped by kind.
    EXPECT_EQ(u.arquivo("PRODUTOS.TXT"), cbArquivo({item1, kUranoNutri1, kUranoRec1, kUranoItem2, kUranoRec2}));

    // Urano S: its own item record, summed without the control characters, in lower case.
    Gerado s(modUranoS);
    // The literal is split after the control characters because a hexadecimal escape takes in
    // every hexadecimal digit that follows: joined, \x02 would swallow the code 000123. The bytes
    // after them add up to 4057, which is 0fd9.
    const QByteArray s1 = "\x10\x02"
                          "000123"
                          "P"
        + cbTx(kPresunto, 30) + "000012.35"
                                "0015"
                                "D0000"
        + cbBr(28) + "0fd9"
                     "\x03";
    // Six digits for the code, 30 bytes for the name and a decimal point, where Urano has five, 20
    // and a comma.
    const QByteArray s2 = "\x10\x02"
                          "004567"
                          "U"
        + cbTx(kQueijo, 30) + "001234.50"
                              "0003"
                              "D0000"
        + cbBr(28) + "0f54"
                     "\x03";
    // Only the product records are different; nutrition and recipe are the Urano ones, with their
    // five-digit code and upper-case sum.
    EXPECT_EQ(s.arquivo("PRODUTOS.TXT"), cbArquivo({s1, kUranoNutri1, kUranoRec1, s2, kUranoRec2}));
}

TEST(CargaBalArquivos, UranoURF32)
{
    Gerado g(modUranoURF32);
    EXPECT_EQ(g.nomes(), QStringList({"PRODUTOS.TXT", "RECEITAS.TXT", "INFORMACOESNUTRICIONAIS.TXT", "PRODUTOSINFORMACOESNUTRICIONAIS.TXT", "PRODUTOSRECEITAS.TXT"}));
    // Numbers are filled with blanks, not zeros. The comma separates both thousands and decimals,
    // so 1234.5 becomes 1,234,50, and the unit follows the item: D for days, M for months.
    EXPECT_EQ(g.arquivo("PRODUTOS.TXT"),
              cbArquivo({"   123"
                         "*"
                         "0" + cbTx("PRESUNTO COZIDO FATI", 20)
                             + "    12,35"
                               "   15"
                               "D",
                         "  4567"
                         "*"
                         "6" + cbTx(kQueijo, 20)
                             + " 1,234,50"
                               "    3"
                               "M"}));
    // A nutrition line for every item, a link only with a portion.
    EXPECT_EQ(g.arquivo("INFORMACOESNUTRICIONAIS.TXT"),
              cbArquivo({"  123"
                         "000100"
                         "00098"
                         "000012"
                         "000143"
                         "000035"
                         "000012"
                         "000000"
                         "000000"
                         "90245",
                         " 4567"
                         "000000"
                         "00000"
                         "000000"
                         "000000"
                         "000000"
                         "000000"
                         "000000"
                         "000000"
                         "00000"}));
    // Both numbers are the item's code, in six and in five places; the nutrition record's own
    // code, 7, is not used in this family.
    EXPECT_EQ(g.arquivo("PRODUTOSINFORMACOESNUTRICIONAIS.TXT"), cbArquivo({"   123"
                                                                           "  123"}));
    // The recipe's code takes four digits filled with zeros here, while the link file writes the
    // same number in five places with blanks.
    EXPECT_EQ(g.arquivo("RECEITAS.TXT"), cbArquivo({"0123"
                                                    " "
                                                    + cbTx(kReceitaAnsi, 254)}));
    // No link for the second item, whose recipe is too short to be given a code.
    EXPECT_EQ(g.arquivo("PRODUTOSRECEITAS.TXT"), cbArquivo({"   123"
                                                            "  123"}));
}

TEST(CargaBalArquivos, Ramuza)
{
    // The usual protein of 14.3 does not fit this family's three digits, so the run would be
    // refused without the smaller values.
    Gerado g(modRamuza, true);
    EXPECT_EQ(g.nomes(), QStringList({"RAMUZA_ORIGINAL.TXT"}));
    // Each line begins with the item's position. All eight nutrition groups are written even for
    // an item without a portion, each as number, portion and value: 02 00100 125 is 1.25 in a
    // portion of 100. The name stands between ## marks, and the recipe is not written.
    EXPECT_EQ(g.arquivo("RAMUZA_ORIGINAL.TXT"),
              cbArquivo({"0001"
                         "A"
                         "0"
                         "000123"
                         "001234"
                         "0"
                         "015"
                             + cbZe(13) + "00150"
                                          "01"
                                          "01"
                                          "00100"
                                          "098"
                                          "02"
                                          "00100"
                                          "125"
                                          "03"
                                          "00100"
                                          "143"
                                          "04"
                                          "00100"
                                          "035"
                                          "05"
                                          "00100"
                                          "012"
                                          "06"
                                          "00100"
                                          "000"
                                          "07"
                                          "00100"
                                          "000"
                                          "08"
                                          "00100"
                                          "902"
                             + cbZe(40) + "##" + cbTx(kPresunto, 24) + "##"
                                                                       "##",
                         "0002"
                         "A"
                         "0"
                         "004567"
                         "123450"
                         "1"
                         "003"
                             + cbZe(13) + "00150"
                                          "01"
                                          "01"
                                          "00000"
                                          "000"
                                          "02"
                                          "00000"
                                          "000"
                                          "03"
                                          "00000"
                                          "000"
                                          "04"
                                          "00000"
                                          "000"
                                          "05"
                                          "00000"
                                          "000"
                                          "06"
                                          "00000"
                                          "000"
                                          "07"
                                          "00000"
                                          "000"
                                          "08"
                                          "00000"
                                          "000"
                             + cbZe(40) + "##" + cbTx(kQueijo, 24) + "##"
                                                                     "##"}));
}

namespace {

// Reads one line back by the records the family may put in that file: the one whose width and
// fixed fields match, then every field by its format. Empty when it fits; else what is wrong.
QString cbConferir(TVORaCargaBalModelo m, cargabal::Arquivo arq, const QByteArray& linha)
{
    using namespace cargabal;
    // Stays as the answer if no record of that width belongs to the file.
    QString motivo = QStringLiteral("nenhum registro de %1 bytes").arg(linha.size());
    for (const Etapa& e : familia(m).etapas) {
        // Several records may share one file, as in Urano's, so both the file and the width have
        // to match.
        if (e.arquivo != arq || e.registro->largura != linha.size())
            continue;
        int pos = 0;
        QString erro;
        for (const Campo& c : e.registro->campos) {
            const QByteArray v = linha.mid(pos, c.largura);
            // Moved on before the check, so from here on the field begins at pos minus its width.
            pos += c.largura;
            bool ok = true;
            switch (c.formato) {
            case Formato::N:
            case Formato::M:
            case Formato::D:
                // Fields filled with zeros: a blank or a sign anywhere in them is an error.
                ok = std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
                break;
            case Formato::B: {
                const QByteArray d = v.trimmed();
                // Digits pushed to the right behind blanks. "   123" passes; "123   " fails
                // because its last three bytes are not the trimmed text, and a field of blanks
                // alone fails too.
                ok = !d.isEmpty() && d == v.right(d.size())
                    && std::all_of(d.begin(), d.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
                break;
            }
            case Formato::Fixo:
                // A fixed field without a text must be blank. With one, exactly the field's width
                // is compared, so the table's text must be at least that long.
                ok = v == (c.fixo ? QByteArray(c.fixo, c.largura) : QByteArray(c.largura, ' '));
                break;
            case Formato::Codigo:
                ok = c.tabela->codigos.contains(v.trimmed());
                break;
            case Formato::Soma: {
                quint64 s = 0;
                // For a sum field, decimais holds the index of the first byte to add, which lets a
                // family leave out its opening control characters. The sum ends just before the
                // field itself.
                for (qsizetype i = c.decimais; i < pos - c.largura; ++i)
                    s += static_cast<unsigned char>(linha.at(i));
                // Families differ in upper and lower case, so this compares only the value; the
                // case is checked by the tests with whole files.
                ok = v.toLower() == QByteArray::number(s, 16).rightJustified(4, '0');
                break;
            }
            // Free text cannot be wrong by itself; a field of the wrong width shows up in the
            // fields after it.
            default:
                break;
            }
            if (!ok) {
                erro = QStringLiteral("%1: campo %2 em %3 = '%4'")
                           .arg(QString::fromUtf8(e.registro->nome), QString::fromUtf8(c.nome))
                           .arg(pos - c.largura + 1)
                           .arg(QString::fromLatin1(v));
                break;
            }
        }
        // The first record that fits settles it. If none does, the last mismatch found is what is
        // returned.
        if (erro.isEmpty())
            return {};
        motivo = erro;
    }
    return motivo;
}

} // namespace

TEST(CargaBalArquivos, TodaLinhaGravadaSeLePelaSuaTabela)
{
    for (int m = 0; m < QtdModelosCargaBal; ++m) {
        const auto modelo = TVORaCargaBalModelo(m);
        SCOPED_TRACE(NomeModeloCargaBal(modelo).toStdString());
        // Small values for every model, because Ramuza is among them and would refuse the large
        // ones.
        Gerado g(modelo, true);
        // A line break inside a text would split a record: it becomes a blank.
        g.bal.Produtos.Items(1).Descricao = QStringLiteral("QUEIJO\r\nMINAS");
        // A line break and a character that Windows-1252 does not have: neither may split the
        // record or change its width.
        g.bal.Produtos.Items(0).InformacaoExtra.Receita += QStringLiteral("\nsegunda linha \U0001F600");
        // A second run into the same folder, so the files read below must be the new ones.
        g.bal.GerarArquivos(g.dir.path());
        int linhas = 0;
        for (int k = 0; k < cargabal::QtdArquivos; ++k) {
            const char* nome = cargabal::nomeArquivo(modelo, cargabal::Arquivo(k));
            // Not every family has each kind of file, and a family's optional files may not have
            // been written.
            if (!nome || !QFile::exists(g.dir.filePath(QString::fromLatin1(nome))))
                continue;
            const QByteArray conteudo = g.arquivo(nome);
            ASSERT_TRUE(conteudo.endsWith("\r\n")) << nome;
            // A UTF-8 mark at the start would shift every column of the first line.
            EXPECT_FALSE(conteudo.startsWith("\xef\xbb\xbf")) << nome;
            for (const QByteArray& p : cbLinhas(conteudo)) {
                // Compared with an empty text rather than tested for it, so that a failure prints
                // the field and its position.
                EXPECT_EQ(cbConferir(modelo, cargabal::Arquivo(k), p).toStdString(), "") << nome;
                ++linhas;
            }
        }
        // Guards against passing with no line read: two items must give at least two lines.
        EXPECT_GE(linhas, 2);
    }
}

TEST(CargaBal, CasosDeBorda)
{
    struct Caso {
        const char* nome;
        TVORaCargaBalModelo modelo;
        // A plain function pointer, so the adjustments in the table cannot capture anything.
        void (*ajuste)(TVORaCargaBal&);
        const char* arquivo;
        // The line counts from 0 but the position from 1, as in a record table; the length is in
        // bytes.
        int linha, pos, tam;
        QByteArray esperado;
    };
    // Positions follow from the widths before them: the MGV price starts at 10 after 2 + 1 + 6
    // bytes. The long description is read one byte further, 51 in all, to show that the next
    // field's 0 comes straight after the fiftieth X.
    const Caso casos[] = {
        {"12.349 em M(6,2) é truncado", modToledoMGV6, [](TVORaCargaBal&) {}, "ITENSMGV.TXT", 0, 10, 6, "001234"},
        {"MGV5 escreve 0000 no lugar de CodigoExtra1", modToledoMGV5, [](TVORaCargaBal&) {}, "ITENSMGV.TXT", 0, 127, 4, "0000"},
        {"MGV6 escreve CodigoExtra1", modToledoMGV6, [](TVORaCargaBal&) {}, "ITENSMGV.TXT", 0, 127, 4, "0007"},
        {"setor Filizola leva a posição do item", modFilizola, [](TVORaCargaBal&) {}, "SETORTXT.TXT", 1, 19, 4, "0002"},
        {"descrição de 60 caracteres fica com as 50 primeiras", modToledoMGV6,
         [](TVORaCargaBal& b) { b.Produtos.Items(0).Descricao = QString(50, u'X') + QString(10, u'Y'); }, "ITENSMGV.TXT", 0,
         19, 51, QByteArray(50, 'X') + "0"},
        {"receita curta zera o código já informado", modToledoMGV6,
         [](TVORaCargaBal& b) {
        // A code given by the caller does not survive a recipe that is too short: 55 must come out
        // as zeros.
        b.Produtos.Items(1).InformacaoExtra.Codigo = 55;
         },
         "ITENSMGV.TXT", 1, 69, 6, "000000"},
        {"URF32 12,50 com brancos", modUranoURF32, [](TVORaCargaBal& b) { b.Produtos.Items(0).ValorVenda = cbDin("12.5"); },
         "PRODUTOS.TXT", 0, 29, 9, "    12,50"},
        {"tara Ramuza em décimos de milésimo", modRamuza, [](TVORaCargaBal& b) { cbNutricaoPequena(b); },
         "RAMUZA_ORIGINAL.TXT", 0, 36, 5, "00150"},
        {"dois itens Filizola com a mesma nutrição: duas linhas", modFilizola,
         [](TVORaCargaBal& b) {
        // Both items now have the same nutrition and code, and there must still be two lines:
        // unlike tare or supplier, this file is not reduced to one line per code.
        b.Produtos.Items(1).Nutricional = b.Produtos.Items(0).Nutricional;
        b.Produtos.Items(1).Codigo = 123;
         },
         "NUTRI.TXT", 1, 1, 6, "000123"},
               {"Urano sem porção: receita com 209 brancos", modUrano, [](TVORaCargaBal& b) { b.Produtos.Items(0).Nutricional.Qtd = 0; }, "PRODUTOS.TXT", 1, 43, 209 + 3, cbBr(209) + "Ing"},
               };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        TVORaCargaBal bal;
        bal.Modelo = c.modelo;
        cbPreencher(bal);
        // After the filling, which would undo it, and before the run.
        c.ajuste(bal);
        bal.GerarArquivos(dir.path());
        const QList<QByteArray> linhas = cbLinhas(cbLer(dir.filePath(QString::fromLatin1(c.arquivo))));
        // Stops before the line is indexed if the file is missing or too short.
        ASSERT_GT(linhas.size(), c.linha);
        EXPECT_EQ(linhas.at(c.linha).mid(c.pos - 1, c.tam), c.esperado);
    }
    // The short recipe's code was reset on the item too.
    TVORaCargaBalItem item;
    item.Codigo = 9;
    item.InformacaoExtra = {55, {}, QStringLiteral("ab")};
    // Asking for the code also changes the item: with two letters the stored 55 is set to zero.
    EXPECT_EQ(item.ObterCodigoInfoExtra(modToledoMGV6), 0);
    EXPECT_EQ(item.InformacaoExtra.Codigo, 0);
    item.InformacaoExtra.Receita = QStringLiteral("abc");
    // Three letters are enough, and with no code stored the item's own 9 is used.
    EXPECT_EQ(item.ObterCodigoInfoExtra(modToledoMGV6), 9);
    item.InformacaoExtra = {0, {}, QStringLiteral("ab")};
    EXPECT_EQ(item.ObterCodigoInfoExtra(modUranoURF32), 0) << "other families leave it";
    EXPECT_EQ(CalcularSoma(QString()), QStringLiteral("0000"));
    EXPECT_EQ(CalcularSoma(QStringLiteral("A\u00FA")), QStringLiteral("013B")); // 0x41 + 0xFA
}

TEST(CargaBal, ValorQueNaoCabeRecusaENadaEGravado)
{
    struct Caso {
        TVORaCargaBalModelo modelo;
        void (*ajuste)(TVORaCargaBalItem&);
        // Every piece has to appear in the message, which ties the refusal to the right field or
        // family without fixing its whole wording.
        QStringList trechos;
    };
    using TV = TVORaCargaBalTipoVenda;
    // Each value is just past a limit or outside a table. Prices are refused by their written
    // length: 1000000,00 and 100,000,00 both need ten places where nine exist. The Ramuza case
    // changes nothing, since the usual protein is already too large.
    const Caso casos[] = {
        {modToledoMGV6, [](TVORaCargaBalItem& i) { i.Codigo = 1234567; }, {"Produto 1234567", "Codigo", "não cabe em 6"}},
        {modFilizola, [](TVORaCargaBalItem& i) { i.ValorVenda = cbDin("-1"); }, {"ValorVenda", "negativo"}},
        {modToledoMGV6, [](TVORaCargaBalItem& i) { i.Validade = 1000; }, {"Validade", "1000"}},
        {modFilizola, [](TVORaCargaBalItem& i) { i.Tipo = TV::tpvEAN13; }, {"Filizola", "tipo de venda"}},
        {modUranoURF32, [](TVORaCargaBalItem& i) { i.Tipo = TV::tpvEAN13Und; }, {"Urano URF32", "tipo de venda"}},
        {modRamuza, [](TVORaCargaBalItem& i) { i.Tipo = TV::tpvEAN13; }, {"Ramuza", "tipo de venda"}},
        {modRamuza, [](TVORaCargaBalItem&) {}, {"Nutricional.Proteina", "não cabe em 3"}},
        {modToledoMGV6,
         [](TVORaCargaBalItem& i) { i.Nutricional.MedCaseira = TVORaCargaBalNutriMedCaseira(40); },
         {"Toledo MGV6", "medida caseira"}},
        {modUrano, [](TVORaCargaBalItem& i) { i.ValorVenda = cbDin("1000000"); }, {"ValorVenda", "preço"}},
        {modUranoURF32, [](TVORaCargaBalItem& i) { i.ValorVenda = cbDin("100000"); }, {"ValorVenda", "preço"}},
        {modUrano, [](TVORaCargaBalItem& i) { i.Codigo = 123456; }, {"Codigo", "não cabe em 5"}},
        {modToledoMGV6, [](TVORaCargaBalItem& i) { i.ImpValidade = 12; }, {"ImpValidade"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.trechos.join(u'|').toStdString());
        QTemporaryDir dir;
        TVORaCargaBal bal;
        bal.Modelo = c.modelo;
        cbPreencher(bal);
        // Only the first item is made bad; the second stays valid and must not be written either.
        c.ajuste(bal.Produtos.Items(0));
        try {
            bal.GerarArquivos(dir.path());
            // Reached only if the run did not throw.
            ADD_FAILURE() << "gravou";
        } catch (const EVORaCargaBal& e) {
            for (const QString& t : c.trechos)
                EXPECT_TRUE(e.mensagem().contains(t)) << e.mensagem().toStdString();
        }
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing written";
        // A refused run must not report names of files that do not exist.
        EXPECT_TRUE(bal.ArquivosGerados().isEmpty());
    }
}

TEST(CargaBal, VerificacoesAntesDeGerar)
{
    QTemporaryDir dir;
    TVORaCargaBal bal;
    // Gives the error's text, or a null string when the run went through.
    auto mensagem = [&](const QString& pasta) {
        try {
            bal.GerarArquivos(pasta);
        } catch (const EVORaCargaBal& e) {
            return e.mensagem();
        }
        return QString();
    };
    EXPECT_EQ(mensagem(QStringLiteral("   ")), QStringLiteral("Informe o diretório onde serão gerados os arquivos de carga!"));
    EXPECT_EQ(mensagem(dir.filePath(QStringLiteral("nao-existe"))), QStringLiteral("Diretorio informado não existe!"));
    // The list was empty in the two calls before as well, so the folder is checked ahead of the
    // items.
    EXPECT_EQ(mensagem(dir.path()), QStringLiteral("Não foram informados os produtos para a geração!"));
    // Blanks only, even where a folder of that name exists.
    QDir(dir.path()).mkdir(QStringLiteral("  "));
    // With an item present, the missing-products error can no longer hide the outcome of the
    // folder check.
    bal.Produtos.New();
    const QString antes = QDir::currentPath();
    // Makes the two-blank name point to the folder just created, so it would be found if only
    // existence were checked.
    QDir::setCurrent(dir.path());
    EXPECT_EQ(mensagem(QStringLiteral("  ")), QStringLiteral("Informe o diretório onde serão gerados os arquivos de carga!"));
    // The current folder belongs to the whole process, so the tests that follow need it back.
    QDir::setCurrent(antes);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(CargaBal, ProgressoESegundaExecucao)
{
    QTemporaryDir dir;
    TVORaCargaBal bal;
    bal.Modelo = modToledoMGV6;
    cbPreencher(bal);
    QStringList eventos;
    bal.OnProgresso = [&](const QString& m, int atual, int total) { eventos << QStringLiteral("%1|%2|%3").arg(m).arg(atual).arg(total); };
    // A closing slash is accepted, and the paths reported must not contain it twice.
    bal.GerarArquivos(dir.path() + u'/');
    // The count given with an item is of those finished before it, so the first says 0 of 2 and
    // only the closing event reaches the total.
    EXPECT_EQ(eventos, QStringList({"Iniciando a geração dos arquivos|0|2", QStringLiteral("Gerando produto 000123 %1|0|2").arg(QLatin1String(kPresunto)), QStringLiteral("Gerando produto 004567 %1|1|2").arg(QLatin1String(kQueijo)), "Terminado|2|2"}));
    EXPECT_EQ(bal.ArquivosGerados().first(), dir.filePath(QStringLiteral("ITENSMGV.TXT")));
    // The caller clears the items; the list of files is only the second run's.
    bal.Produtos.Clear();
    bal.Modelo = modToledo;
    // A code alone is enough for this family; everything else may stay at its default.
    bal.Produtos.New().Codigo = 1;
    bal.GerarArquivos(dir.path());
    EXPECT_EQ(bal.ArquivosGerados(), QStringList({dir.filePath(QStringLiteral("TXITENS.TXT"))}));
}

TEST(CargaBal, PastaQueNaoSeGravaNaoSubstituiNada)
{
    QTemporaryDir dir;
    TVORaCargaBal bal;
    bal.Modelo = modToledoMGV6;
    cbPreencher(bal);
    bal.GerarArquivos(dir.path());
    // The good first run is the reference: after the failed one these bytes must be unchanged.
    const QByteArray itens = cbLer(dir.filePath(QStringLiteral("ITENSMGV.TXT")));
    const QStringList antes = QDir(dir.path()).entryList(QDir::Files);

    // The keyboard file, written last, cannot take its name: a folder stands there.
    QFile::remove(dir.filePath(QStringLiteral("TXTECLAS.TXT")));
    // A file cannot be put in place over a folder, so the failure comes at the last name, after
    // all the other contents are ready.
    QDir(dir.path()).mkdir(QStringLiteral("TXTECLAS.TXT"));
    // Changes what the item file would contain, so a replacement could not go unnoticed.
    bal.Produtos.Items(0).ValorVenda = cbDin("99");
    EXPECT_THROW(bal.GerarArquivos(dir.path()), EVORaCargaBal);
    EXPECT_EQ(cbLer(dir.filePath(QStringLiteral("ITENSMGV.TXT"))), itens) << "an earlier file was replaced";
    // One fewer because the keyboard file was removed and the folder with its name is not counted
    // among the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), antes.size() - 1) << "a temporary file was left";
}

TEST(CargaBal, PastaSomenteLeituraNaoSubstituiNada)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "as root a read-only folder is still writable";
    QTemporaryDir dir;
    TVORaCargaBal bal;
    bal.Modelo = modToledoMGV6;
    cbPreencher(bal);
    bal.GerarArquivos(dir.path());
    const QByteArray itens = cbLer(dir.filePath(QStringLiteral("ITENSMGV.TXT")));
    bal.Produtos.Items(0).ValorVenda = cbDin("99");
    GTEST_SKIP() << "as root a read-only folder is still writable";
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    try {
        bal.GerarArquivos(dir.path());
        ADD_FAILURE() << "gravou numa pasta sem permissão";
    } catch (const EVORaCargaBal& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível gravar o arquivo"))) << e.mensagem().toStdString();
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(cbLer(dir.filePath(QStringLiteral("ITENSMGV.TXT"))), itens);
}
