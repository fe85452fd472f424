// The receipt tag language: splitting, blocks, unknown tags, settings blocks and the state
// the tags leave behind, translated through the Epson set unless said otherwise.
#include "test_posprinter_util.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using M = TVORaPosPrinterModelo;

namespace {

// Each test gets a new Epson printer, since gtest builds a fixture per test. Within one test,
// state set by a tag (font, alignment, bar-code and logo settings) carries over to later tr()
// calls, so the order of the lines matters.
struct Tags : ::testing::Test {
    PrinterCaptura c {M::ppEscPosEpson};
    QByteArray tr(const char* texto) { return c.p.DecodificarTagsFormatacao(QByteArray(texto)); }
};

} // namespace

TEST(TagProcessor, NamesAreNormalisedAndLookupsTakeTheFirstMatch)
{
    TVORaTag t;
    // The name is trimmed, lowercased and given its brackets when they are missing; a closing form
    // such as "</Corte>" keeps its slash.
    t.setNome(QStringLiteral("  CE "));
    EXPECT_EQ(t.Nome(), QStringLiteral("<ce>"));
    t.setNome(QStringLiteral("</Corte>"));
    EXPECT_EQ(t.Nome(), QStringLiteral("</corte>"));
    EXPECT_EQ(t.Tamanho(), 8);

    TVORaTagProcessor p;
    preencherTagsPosPrinter(p);
    // Adding or removing a tag changes this count and the ones expected from RetornarTags.
    ASSERT_EQ(p.Tags.Count(), 78);
    // Two registered tags are named <qrcode>, so the order of registration decides which one a
    // lookup returns.
    const TVORaTag* qr = p.Tags.AcharTag(QStringLiteral("<QRCODE>"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Sequencia, int(TagPos::QRCode)); // the bar-code one, not the printer's own
    EXPECT_EQ(p.Tags.AcharTag(QStringLiteral("<nada>")), nullptr);
}

TEST(TagProcessor, GenericSplittingAndTopLevelPieces)
{
    TVORaTagProcessor p;
    p.AddTags({QStringLiteral("<b>")}, false);
    p.AddTags({QStringLiteral("<blk>")}, true);
    p.OnTraduzirTag = [](const TVORaTag&) { return QByteArray("[B]"); };
    p.OnTraduzirTagBloco = [](const TVORaTag&, const QByteArray& c) -> QByteArray { return "{" + c + "}"; };
    QList<QByteArray> pedacos;
    // The constructor from pointer and size makes a deep copy, so the kept piece does not depend
    // on the buffer behind the argument after the call.
    p.OnAdicionarBlocoResposta = [&](const QByteArray& x) { pedacos << QByteArray(x.constData(), x.size()); };
    // The block's content is decoded before its handler runs: "d<b>e" becomes "d[B]e" and is then
    // wrapped in braces. That is why the pieces below are five, with the inner tag inside the
    // block's piece and not reported by itself.
    EXPECT_EQ(p.DecodificarTagsFormatacao("a<b>c<blk>d<b>e</blk>f"), QByteArray("a[B]c{d[B]e}f"));
    EXPECT_EQ(pedacos, (QList<QByteArray> {"a", "[B]", "c", "{d[B]e}", "f"}));
    EXPECT_EQ(p.Profundidade(), 0);
    // A block inside a block of the same name: the first closing tag ends the outer one.
    EXPECT_EQ(p.DecodificarTagsFormatacao("<blk>1<blk>2</blk>3</blk>"), QByteArray("{12}3</blk>"));
    // Without handlers, single tags vanish and blocks keep their decoded content.
    TVORaTagProcessor nu;
    nu.AddTags({QStringLiteral("<b>")}, false);
    nu.AddTags({QStringLiteral("<blk>")}, true);
    EXPECT_EQ(nu.DecodificarTagsFormatacao("x<b><blk>y</blk>"), QByteArray("xy"));
}

TEST(TagProcessor, UnclosedBlocksAmongClosedOnes)
{
    TVORaTagProcessor p;
    p.AddTags({QStringLiteral("<blk>"), QStringLiteral("<q>")}, true);
    p.OnTraduzirTagBloco = [](const TVORaTag& t, const QByteArray& c) -> QByteArray {
        return (t.Nome() == QStringLiteral("<q>") ? "[" : "{") + c + (t.Nome() == QStringLiteral("<q>") ? "]" : "}");
    };
    // Closing tags match in either case. The third opening has no closing tag, so only the opening
    // is dropped and "3" stays.
    EXPECT_EQ(p.DecodificarTagsFormatacao("<blk>1</blk><blk>2</BLK><blk>3"), QByteArray("{1}{2}3"));
    // The first <q> ends at the first </q>, and the two unclosed openings within it vanish. The
    // inner <blk> does not reach past </q> to take the later </blk>, which belongs to the block
    // around "e".
    EXPECT_EQ(p.DecodificarTagsFormatacao("<q>a<q>b<blk>c</q>d<blk>e</blk>f<q>"), QByteArray("[abc]d{e}f"));
    // Tens of thousands of unclosed openings, then one closing tag: the first opening takes
    // everything up to it and the others are dropped as text without a closing tag.
    QByteArray muitos;
    // At this size, one call level per opening could exhaust the stack, and a search to the end of
    // the text for each could take quadratic time.
    for (int i = 0; i < 40000; ++i)
        muitos += "<blk>x";
    muitos += "</blk>fim";
    EXPECT_EQ(p.DecodificarTagsFormatacao(muitos), "{" + QByteArray(40000, 'x') + "}fim");
    QByteArray abertos;
    // Here neither name has a closing tag, so alternating them exercises a failed search for both.
    for (int i = 0; i < 40000; ++i)
        abertos += "<q><blk>";
    EXPECT_EQ(p.DecodificarTagsFormatacao(abertos + "z"), QByteArray("z"));
}

TEST_F(Tags, CaseUnknownTagsAndStrayBrackets)
{
    EXPECT_EQ(hex(tr("<N>x</N>")), hex(X("1B2108") + "x" + X("1B2100")));
    // Unknown tags pass through byte for byte. Spaces inside the brackets are not trimmed as they
    // are in setNome, so "< n >" below is plain text too.
    EXPECT_EQ(tr("<z>a<x y>"), QByteArray("<z>a<x y>"));
    EXPECT_EQ(tr("< n >b"), QByteArray("< n >b"));
    // The first bracket opens no tag and stays as text, while the second still starts <n>.
    EXPECT_EQ(hex(tr("<<n>q")), hex("<" + X("1B2108") + "q"));
    EXPECT_EQ(tr("a > b < c"), QByteArray("a > b < c"));
    EXPECT_EQ(tr("1 <2"), QByteArray("1 <2"));
}

TEST_F(Tags, AlignmentBlocksPadAndCut)
{
    c.p.ColunasFonteNormal = 10;
    // Seven spare columns split as three on the left and four on the right: the odd one goes to
    // the right. Longer text keeps its first ten bytes.
    EXPECT_EQ(tr("<ce>abc</ce>"), QByteArray("   abc    "));
    EXPECT_EQ(tr("<ce>abcdefghijkl</ce>"), QByteArray("abcdefghij"));
    EXPECT_EQ(tr("<ad>abc</ad>"), QByteArray("       abc"));
    EXPECT_EQ(tr("<ae>abc</ae>"), QByteArray("abc       "));
    // The command bytes count in the length.
    EXPECT_EQ(hex(tr("<ce><n>ab</n></ce>")), hex(" " + X("1B2108") + "ab" + X("1B2100") + " "));
    // The single tag sends the command; the block only pads.
    EXPECT_EQ(hex(tr("</ce>")), hex(X("1B6101")));
    EXPECT_EQ(c.p.Alinhamento(), TVORaPosTipoAlinhamento::alCentro);
    EXPECT_EQ(tr("<CE>ab</CE>"), QByteArray("    ab    "));
}

TEST_F(Tags, BarCodeAdjustments)
{
    // Prefix shared by the codes below: module width 2, height 0x32 (50), no readable text, then
    // the bar-code command. Each expectation adds the type byte, the data length and the data.
    const QByteArray cab = X("1D7702 1D6832 1D4800 1D6B");
    // The thirteenth digit is the check digit and is not sent, hence length 0C. EAN-8 and UPC-A
    // are zero-filled on the left to 7 and 11 digits, and interleaved codes to an even count.
    EXPECT_EQ(hex(tr("<ean13>7891234567895</ean13>")), hex(cab + X("43 0C") + "789123456789"));
    EXPECT_EQ(hex(tr("<ean8>123</ean8>")), hex(cab + X("44 07") + "0000123"));
    EXPECT_EQ(hex(tr("<inter>123</inter>")), hex(cab + X("46 04") + "0123"));
    EXPECT_EQ(hex(tr("<upca>12-3</upca>")), hex(cab + X("41 0B") + "00000000123"));
    // Characters outside the symbology are removed, not converted: lowercase "ab" and "?" go,
    // leaving four. Codabar below does keep its lowercase "b".
    EXPECT_EQ(hex(tr("<code39>ab-C 1?</code39>")), hex(cab + X("45 04") + "-C 1"));
    EXPECT_EQ(hex(tr("<codabar>A1b:x</codabar>")), hex(cab + X("47 04") + "A1b:"));
    // The literal is split because "\xC7B" would be read as one longer hexadecimal escape.
    EXPECT_EQ(hex(tr("<code93>A\xC7"
                     "B</code93>")),
              hex(cab + X("48 02") + "AB"));
    // The code set prefix "{B" counts in the length: 2 + 3 = 5.
    EXPECT_EQ(hex(tr("<code128>Ab1</code128>")), hex(cab + X("49 05") + "{BAb1"));
    // Not ESC/POS symbologies: digits only, printed as text.
    EXPECT_EQ(tr("<std>1a2</std>"), QByteArray("12"));
    // Unsupported by Epson: the content prints as it is.
    EXPECT_EQ(tr("<msi>12x</msi>"), QByteArray("12x"));
    // A QR code without its closing tag: the rest is ordinary text.
    EXPECT_EQ(tr("<qrcode>abc"), QByteArray("abc"));
    // Bar-code settings blocks change the next code and print nothing.
    EXPECT_TRUE(tr("<barra_altura>80</barra_altura><barra_largura>3</barra_largura><barra_mostrar>1</barra_mostrar>").isEmpty());
    EXPECT_EQ(hex(tr("<ean8>1</ean8>").left(9)), hex(X("1D7703 1D6850 1D4802")));
    // Values that cannot be read leave the earlier settings in place, here height 80 and the text
    // shown.
    tr("<barra_altura>alto</barra_altura><barra_mostrar>talvez</barra_mostrar>");
    EXPECT_EQ(c.p.ConfigBarras.Altura, 80);
    EXPECT_TRUE(c.p.ConfigBarras.MostrarCodigo);
    tr("<barra_mostrar>False</barra_mostrar>");
    EXPECT_FALSE(c.p.ConfigBarras.MostrarCodigo);
}

TEST_F(Tags, DrawerQrSettingsLogoAndPageMode)
{
    EXPECT_EQ(hex(tr("<abre_gaveta>2</abre_gaveta>")), hex(X("1B700132C8")));
    // Content that is not a number falls back to the first drawer, giving the same bytes as the
    // single tag; drawer 2 above is sent as 01.
    EXPECT_EQ(hex(tr("<abre_gaveta>x</abre_gaveta>")), hex(X("1B700032C8")));
    EXPECT_EQ(hex(tr("</abre_gaveta>")), hex(X("1B700032C8")));

    EXPECT_TRUE(tr("<qrcode_tipo>1</qrcode_tipo><qrcode_largura>30</qrcode_largura><qrcode_error>2</qrcode_error>").isEmpty());
    EXPECT_EQ(c.p.ConfigQRCode.Tipo(), 1);
    // The requested 30 is limited to 16.
    EXPECT_EQ(c.p.ConfigQRCode.LarguraModulo(), 16);
    EXPECT_EQ(c.p.ConfigQRCode.ErrorLevel(), 2);

    EXPECT_EQ(hex(tr("</logo>")), hex(X("1D284C 0600 3045 20 20 01 01")));
    tr("<logo_imprimir>0</logo_imprimir>");
    EXPECT_TRUE(tr("</logo>").isEmpty());
    tr("<logo_imprimir>1</logo_imprimir><logo_kc1>48</logo_kc1><logo_kc2>49</logo_kc2><logo_fatorx>2</logo_fatorx>");
    // Key codes are read as decimal and sent as one byte: 48 is 0x30 and 49 is 0x31.
    EXPECT_EQ(hex(tr("</logo>")), hex(X("1D284C 0600 3045 30 31 02 01")));

    EXPECT_EQ(hex(tr("<mp_pos>10,20</mp_pos>")), hex(X("1B24 0A00 1D24 1400")));
    // A missing second coordinate counts as 0. Both are sent as 16-bit values, low byte first.
    EXPECT_EQ(hex(tr("<mp_pos>7</mp_pos>")), hex(X("1B24 0700 1D24 0000")));
    // This call only builds tag text; the printer bytes come when that text is translated below.
    const QString regiao = c.p.ConfigurarRegiaoModoPagina(5, 6, 300, 400, TVORaPosDirecao::dirBaixoParaTopo);
    EXPECT_EQ(regiao, QStringLiteral("<mp_direcao>3</mp_direcao><mp_esquerda>5</mp_esquerda><mp_topo>6</mp_topo>"
                                     "<mp_altura>300</mp_altura><mp_largura>400</mp_largura><mp_espaco>0</mp_espaco>"
                                     "</mp_configurar>"));
    EXPECT_EQ(hex(tr("<mp>")), hex(X("1B4C")));
    EXPECT_TRUE(c.p.ModoPagina());
    // The region goes out as left, top, width, height, although the tags give height first: 9001
    // is 400 and 2C01 is 300.
    EXPECT_EQ(hex(tr(regiao.toLatin1().constData())), hex(X("1B5401 1B32 1B57 0500 0600 9001 2C01")));
    EXPECT_EQ(hex(tr("</mp>")), hex(X("1B0C 1B53")));
    EXPECT_FALSE(c.p.ModoPagina());
}

TEST_F(Tags, IgnoringAndSwitchingTranslationOff)
{
    EXPECT_EQ(tr("<ignorar_tags><n>x</ignorar_tags>"), QByteArray("<n>x"));
    c.p.setIgnorarTags(true);
    EXPECT_EQ(tr("<n>w</n>"), QByteArray("w"));
    // While tags are ignored, a block returns its content undecoded, so the inner <n> survives,
    // whereas at the top level it was removed.
    EXPECT_EQ(tr("<ce><n>w</n></ce>"), QByteArray("<n>w</n>"));
    EXPECT_FALSE(c.p.FonteStatus().contem(TVORaPosTipoFonte::ftNegrito));
    c.p.setIgnorarTags(false);
    c.p.setTraduzirTags(false);
    EXPECT_EQ(tr("<n>w</n></corte_total>"), QByteArray("<n>w</n></corte_total>"));
}

TEST_F(Tags, UnsupportedSingleTagChangesNoState)
{
    EXPECT_EQ(tr("<i>w</i>"), QByteArray("w"));
    EXPECT_FALSE(c.p.FonteStatus().contem(TVORaPosTipoFonte::ftItalico));
}

TEST_F(Tags, LinesCutsResetAndState)
{
    EXPECT_EQ(tr("</linha_simples>"), QByteArray(48, '-'));
    // The rule's length follows the current font: 64 columns when condensed against 48 in the
    // normal one.
    EXPECT_EQ(hex(tr("<c></linha_dupla></c>")), hex(X("1B2101") + QByteArray(64, '=') + X("1B2100")));
    c.p.LinhasEntreCupons = 2;
    EXPECT_EQ(hex(tr("</corte>")), hex(X("200A200A 1D5600")));
    c.p.TipoCorte = TVORaPosTipoCorte::ctParcial;
    EXPECT_EQ(hex(tr("</corte>")), hex(X("200A200A 1D5601")));
    // With cutting off, the cut tag still feeds the two lines between receipts. The rest is two
    // more lines, a single line feed and a carriage return.
    c.p.CortaPapel = false;
    EXPECT_EQ(hex(tr("</corte_total></pular_linhas></lf></cr>")), hex(X("200A200A 200A200A 200A 0D")));

    tr("<n></fb><e>");
    EXPECT_EQ(hex(tr("</zera>")), hex(X("1B40 1B32 1B7402")));
    EXPECT_TRUE(c.p.Inicializada());
    // Bold and expanded are cleared, but the choice of font B survives both </zera> and </reset>;
    // </fn> is what goes back to plain normal.
    EXPECT_EQ(c.p.FonteStatus(), (TVORaPosFonte {TVORaPosTipoFonte::ftNormal, TVORaPosTipoFonte::ftFonteB}));
    tr("<n>");
    EXPECT_EQ(hex(tr("</reset>")), hex(X("1B40")));
    EXPECT_FALSE(c.p.Inicializada());
    EXPECT_EQ(c.p.FonteStatus(), (TVORaPosFonte {TVORaPosTipoFonte::ftNormal, TVORaPosTipoFonte::ftFonteB}));
    tr("</fa><s>");
    EXPECT_EQ(hex(tr("</fn>")), hex(X("1B2100")));
    EXPECT_EQ(c.p.FonteStatus(), TVORaPosFonte {TVORaPosTipoFonte::ftNormal});
    EXPECT_EQ(hex(tr("</beep>")), hex(X("1B2841 0500 6164013232")));
}

TEST_F(Tags, BmpBlockFromAsciiArtBase64AndMissingFile)
{
    c.p.ConfigLogo.KeyCode2 = 32;
    // 16 x 2 dots drawn with 0 and 1: raster command with the two rows.
    const QByteArray r = tr("<bmp>\n1111111100000000\n0000000011111111\n</bmp>");
    // The length 0E00 is 14: ten bytes of parameters plus two rows of two bytes.
    EXPECT_EQ(hex(r), hex(X("1D284C 0E00 3070300101 31 1000 0200 FF00 00FF 1D284C 0200 3032")));
    EXPECT_TRUE(tr("<bmp>  </bmp>").isEmpty());
    try {
        tr("<bmp>/nao/existe.bmp</bmp>");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo: /nao/existe.bmp não encontrado"));
    }
    // A monochrome 8x1 BMP (black pixel palette entry 0) in Base64.
    QByteArray bmp;
    // The pixel data starts at 14 + 40 + 8 = 62, after both headers and the two-colour palette;
    // its single row is padded to 4 bytes, which makes 66.
    bmp += "BM" + escpos::w32(66) + escpos::w32(0) + escpos::w32(62);
    bmp += escpos::w32(40) + escpos::w32(8) + escpos::w32(1) + escpos::w16(1) + escpos::w16(1) + escpos::w32(0)
        + escpos::w32(4) + escpos::w32(0) + escpos::w32(0) + escpos::w32(2) + escpos::w32(0);
    bmp += X("00000000 FFFFFF00"); // palette: black, white
    bmp += X("0F000000"); // left half black
    const QByteArray bloco = "<bmp>" + bmp.toBase64() + "</bmp>";
    const QByteArray img = tr(bloco.constData());
    // Pixel bit 0 selects black, so the row byte 0F is printed as F0, where a set bit is a dot.
    EXPECT_EQ(hex(img), hex(X("1D284C 0B00 3070300101 31 0800 0100 F0 1D284C 0200 3032")));
}

TEST(TagList, RetornarTagsListsEveryTagWithHelp)
{
    TVORaPosPrinter p;
    QStringList l;
    p.RetornarTags(l, true);
    ASSERT_EQ(l.size(), 78);
    EXPECT_EQ(l.first(), QStringLiteral("<e> - Liga Expandido"));
    EXPECT_TRUE(l.contains(QStringLiteral("<ce> - Bloco - Texto Centralizado")));
    EXPECT_TRUE(l.contains(QStringLiteral("</fn> - Fonte Normal")));
    EXPECT_TRUE(l.contains(QStringLiteral("</corte> - Efetua Corte, conforme configuração de \"ctTotal\"")));
    EXPECT_EQ(l.last(), QStringLiteral("<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco"));
    p.TipoCorte = TVORaPosTipoCorte::ctParcial;
    // The list had 78 entries from the first call and has 78 again, so RetornarTags replaces its
    // content instead of appending.
    p.RetornarTags(l, false);
    EXPECT_EQ(l.size(), 78);
    EXPECT_EQ(l.count(QStringLiteral("<qrcode>")), 2);
    p.RetornarTags(l, true);
    EXPECT_TRUE(l.contains(QStringLiteral("</corte> - Efetua Corte, conforme configuração de \"ctParcial\"")));
}

TEST(TagList, PlainTextModelKeepsTextAndDrawsLines)
{
    PrinterCaptura c(M::ppTexto);
    c.p.ColunasFonteNormal = 8;
    // Without printer commands the font tags vanish, but the bar-code content is still adjusted:
    // "1" is printed as the 12 digits a bar-code printer would receive.
    EXPECT_EQ(c.p.DecodificarTagsFormatacao("<n>pão</n><ean13>1</ean13></linha_simples><ce>ab</ce>"),
              QByteArray("pão000000000001--------   ab   "));
}
