// Bytes of the command sets: one golden table of (model, tagged text) -> bytes for every
// model, then the builders' own rules (clamps, lengths, key codes, code pages, drawers).
#include "devices/printer/commandset_brands.h"
#include "test_posprinter_util.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using M = TVORaPosPrinterModelo;

namespace {

// One receipt touching fonts, alignment, a bar code, a QR code, beep, drawer and cut.
const char* const kRecibo = "<n>AB</n><c>X</c>\n</ce><ean8>123</ean8><qrcode>Q1</qrcode></beep></abre_gaveta></corte_total>";

// One row of the table: the model to set up and the complete byte stream it must send for kRecibo,
// in the order of the tags.
struct Golden {
    M modelo;
    QByteArray esperado; // includes the model's initialisation, sent with the first print
};

// The four blocks carry little-endian lengths, so the text and its length change together: 0500
// counts the three bytes 315030 plus the two of "Q1". The rows for ppEscPosEpson, ppEscPosStar and
// ppEscGPrinter share this form; the other models spell out their own.
QByteArray epsonQR() { return X("1D286B 0400 3141 32 00  1D286B 0300 3143 04  1D286B 0300 3145 30  1D286B 0500 315030") + "Q1" + X("1D286B 0300 315130"); }
// The receipt gives "123", which is padded on the left with zeros to seven digits, and the 07
// before them is that length. ppTexto and ppEscDaruma pad in the same way without this command,
// while ppEscEpsonP2 sends the bare "123".
QByteArray epsonEan8() { return X("1D77 02 1D68 32 1D48 00 1D6B 44 07") + "0000123"; }
// The single-quoted 'X' is the letter itself, not the hex helper X(). After the two command bytes
// come 40 characters, all X except a "1" in place 31.
QByteArray daruma0() { return X("1BC6") + QByteArray(30, 'X') + "1" + QByteArray(9, 'X'); }

// Builds the expected bytes piece by piece, one term for each step of the receipt: initialisation,
// bold on and off around AB, condensed on and off around X, line feed, centring, bar code, QR
// code, beep, drawer and cut. A step that a model does not have leaves no term, so the
// ppEscEpsonP2 row ends right after "Q1".
std::vector<Golden> tabela()
{
    // Rows that look alike still differ somewhere. ppEscPosEpson and ppEscGPrinter part only at
    // the beep, 1B2841 0500 6164013232 against 1B420103, and ppEscBematech and ppEscVox part at
    // the QR code and the drawer.
    return {
        {M::ppTexto, T("AB") + "X" + "\n" + "0000123" + "Q1"},
        {M::ppEscPosEpson, X("1B32 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + epsonQR() + X("1B2841 0500 6164013232") + X("1B70 00 32 C8") + X("1D5600")},
        {M::ppEscBematech, X("1DF92000 1B32 1B7402") + X("1B45") + "AB" + X("1B46") + X("1B0F") + "X" + X("1B48") + "\n" + X("1B6101") + epsonEan8() + X("1D6B51 00 08 00 01 0200") + "Q1" + X("1B2841 0400 01020100") + X("1B76C8") + X("1B77")},
        {M::ppEscVox, X("1DF92000 1B32 1B7402") + X("1B45") + "AB" + X("1B46") + X("1B0F") + "X" + X("1B48") + "\n" + X("1B6101") + epsonEan8() + X("1D6F 00 04 00 02 1D6B0B 4C 41 2C") + "Q1" + X("00") + X("1B2841 0400 01020100") + X("1B766EC8") + X("1B77")},
        {M::ppEscDaruma, daruma0() + X("1B32") + X("1B45") + "AB" + X("1B46") + X("1B0F") + "X" + X("12") + "\n" + X("1B6A01") + X("1B62 02 02 32 00") + "0000123" + X("00") + X("1B81 0400 04 00") + "Q1" + X("07") + X("1B70") + X("1B6D")},
        {M::ppEscDiebold, X("1B32 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + X("1B286B 0300 3142 31  1B286B 0300 3143 04  1B286B 0300 3145 30  1B286B 0500 315030") + "Q1" + X("1B286B 0300 315130") + X("1B2841 0500 6164013232") + X("1B70 00 32 C8") + X("1D5600")},
        {M::ppEscEpsonP2, X("1B32") + X("1B47") + "AB" + X("1B48") + X("0F") + "X" + X("12") + "\n" + "123" + "Q1"},
        {M::ppCustomPos, X("1B32 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + X("1D286B 0300 3141 00  1D286B 0300 3142 04  1D286B 0300 3145 00  1D286B 0500 315031") + "Q1" + X("1D286B 0300 315131") + X("1B70 00 32 C8") + X("1B69")},
        {M::ppEscPosStar, X("1B32 1C2E 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + epsonQR() + X("1B1D07010205") + X("101401 00 06") + X("1D5600")},
        {M::ppEscZJiang, X("1B32 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + X("1B5A 00 4C 04 0200") + "Q1" + X("1B420103") + X("1B70 00 32 C8") + X("1D5601")},
        {M::ppEscGPrinter, X("1B32 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + epsonQR() + X("1B420103") + X("1B70 00 32 C8") + X("1D5600")},
        {M::ppEscDatecs, X("1B32 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + X("1D5300 1D5106 04 01 0200") + "Q1" + X("07") + X("1B70 00 32 C8") + X("1D5600")},
        {M::ppEscSunmi, X("1B32 1C2E 1B7402") + X("1B2108") + "AB" + X("1B2100") + X("1B2101") + "X" + X("1B2100") + "\n" + X("1B6101") + epsonEan8() + X("1D286B 0400 3141 00 00  1D286B 0300 3143 04  1D286B 0300 3145 30  1D286B 0500 315030") + "Q1" + X("1D286B 0300 315130") + X("1B1D07310205") + X("1B70 00 32 C8") + X("1D5600")},
    };
}

} // namespace

// Sends the same receipt through a new printer for each row, so the initialisation is part of
// every result and no style or setting carries over from the model before.
TEST(CommandSetGolden, EveryModelTranslatesTheReceiptIntoItsOwnBytes)
{
    const auto casos = tabela();
    // A new model needs its own row and a higher count both here and in the check on distinct
    // results at the end. ASSERT leaves the test at once, because the rest means little with an
    // incomplete table.
    ASSERT_EQ(casos.size(), 13u); // ppTexto and the twelve printer models
    QSet<QByteArray> distintos;
    for (const Golden& g : casos) {
        PrinterCaptura c(g.modelo);
        const QByteArray obtido = c.imprimir(QString::fromLatin1(kRecibo));
        EXPECT_EQ(hex(obtido), hex(g.esperado)) << qPrintable(nomeModelo(g.modelo));
        distintos.insert(obtido);
    }
    // The set holds the bytes actually obtained, not the expected ones, so two models served by
    // the same builder show up as a smaller count.
    EXPECT_EQ(distintos.size(), 13); // no two models share their bytes for this receipt
}

// Model and code page names are found without regard to case and with or without their prefix:
// "escsunmi" gives ppEscSunmi and "UTF8" gives pcUTF8. An unknown name throws, whereas an unknown
// brand text quietly falls back to ppTexto.
TEST(CommandSetGolden, ModelNamesAndBrandTexts)
{
    EXPECT_EQ(modeloPorNome(QStringLiteral("ppEscPosEpson")), M::ppEscPosEpson);
    EXPECT_EQ(modeloPorNome(QStringLiteral("escsunmi")), M::ppEscSunmi);
    EXPECT_EQ(paginaCodigoPorNome(QStringLiteral("pc1252")), TVORaPosPaginaCodigo::pc1252);
    EXPECT_EQ(paginaCodigoPorNome(QStringLiteral("UTF8")), TVORaPosPaginaCodigo::pcUTF8);
    try {
        // FAIL is reached only if the lookup returned, so the test demands the exception as well
        // as its text.
        modeloPorNome(QStringLiteral("ppLaser"));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Modelo de impressora desconhecido: ppLaser"));
    }
    EXPECT_THROW(paginaCodigoPorNome(QStringLiteral("pc999")), EPosPrinterException);

    EXPECT_EQ(modeloPorMarca(QStringLiteral("ELGIN")), M::ppEscPosEpson);
    EXPECT_EQ(modeloPorMarca(QStringLiteral("VOX")), M::ppEscVox);
    EXPECT_EQ(modeloPorMarca(QStringLiteral("JIANG")), M::ppEscZJiang);
    EXPECT_EQ(modeloPorMarca(QStringLiteral("EPSONP2")), M::ppEscEpsonP2);
    EXPECT_EQ(modeloPorMarca(QStringLiteral("HP")), M::ppTexto);
    PrinterCaptura vox(M::ppEscVox);
    // ppEscVox has no class of its own name: it is served by TVORaEscElgin, and ModeloStr reports
    // that class. The cast to a pointer gives null for any other class, which is what the check
    // looks for.
    EXPECT_NE(dynamic_cast<TVORaEscElgin*>(&vox.p.CommandSet()), nullptr);
    EXPECT_EQ(vox.p.CommandSet().ModeloStr, QStringLiteral("EscElgin"));
}

// The byte after 1B21 replaces all the styles it covers at once, so each change must send the sum
// of those in force: condensed is 01, bold adds 08 to make 09, and closing condensed leaves 08.
// The steps share one printer, so each expected value depends on the tags before it.
TEST(CommandSetEpson, CombinedPrintModeResendsEveryStyleInForce)
{
    PrinterCaptura c;
    // After pronta() the initialisation bytes are out of the way, and the results below hold just
    // what the tags produce.
    c.pronta();
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("<c>"))), hex(X("1B2101")));
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("<n>"))), hex(X("1B2109")));
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("</c>"))), hex(X("1B2108")));
    // Inverse has its own command, 1D4201. Underline then adds 80 to the bold 08, giving 88, and
    // inverse is sent again after the mode byte because it is still in force.
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("<in><s>"))), hex(X("1D4201") + X("1B2188 1D4201")));
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("</fn>"))), hex(X("1B2100")));
    // The count starts again from 00 after </fn>: <e> gives 20 and <a> adds 10, so the second mode
    // byte is 30.
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("<e><a>"))), hex(X("1B2120 1B2130")));
}

// Calls the builders without a printer; the last two arguments are height and width, and zero asks
// for the defaults, 50 (hex 32) and 2. Width, height, text position and the command with its type
// take three bytes each, so the length sits at index 12 and the data starts at 13. In the first
// case "12345" becomes 01 23 45, sent as the binary values 01 17 2D, and with "{C" the length is
// 5.
TEST(CommandSetEpson, BarCodeRules)
{
    using escpos::ComandoCodBarrasEscPosEpson;
    // Code 128 C: digits packed in pairs after a leading zero, subset prefix, length byte.
    EXPECT_EQ(hex(ComandoCodBarrasEscPosEpson("<code128c>", "12345", false, 0, 0)),
              hex(X("1D7702 1D6832 1D4800 1D6B49 05") + "{C" + X("01172D")));
    // Defaults and clamps of width and height; text shown below.
    EXPECT_EQ(hex(ComandoCodBarrasEscPosEpson("<code39>", "A1", true, 300, 7)), hex(X("1D7704 1D68FF 1D4802 1D6B45 02") + "A1"));
    // Negative values do not count as "use the default": both are raised to 1. Six bytes cover
    // just the width and height commands.
    EXPECT_EQ(hex(ComandoCodBarrasEscPosEpson("<code39>", "A1", false, -5, -1).left(6)), hex(X("1D7701 1D6801")));
    // A code that already names its subset keeps it.
    EXPECT_EQ(ComandoCodBarrasEscPosEpson("<code128>", "{A12", false, 0, 0).mid(13), QByteArray("{A12"));
    // No ESC/POS symbology: printed as text.
    EXPECT_EQ(ComandoCodBarrasEscPosEpson("<std>", "123", false, 0, 0), QByteArray("123"));
    EXPECT_EQ(ComandoCodBarrasEscPosEpson("<code11>", "123", false, 0, 0), QByteArray("123"));
    // The variant without subsets drops the "{B" and announces the code's own length.
    EXPECT_EQ(hex(escpos::ComandoCodBarrasEscPosNo128ABC("<code128c>", "ABC12", false, 0, 0)),
              hex(X("1D7702 1D6832 1D4800 1D6B49 05") + "ABC12"));
    // The length byte always states exactly what follows: up to 255 bytes are sent whole
    // (the "{B" prefix counts), one more is refused rather than cut to another code.
    const QByteArray longo = ComandoCodBarrasEscPosEpson("<code128>", QByteArray(253, 'A'), false, 0, 0);
    // The cast is needed because char may be signed, in which case the byte FF would read as -1.
    // Here 253 letters plus the two bytes of "{B" fill the length byte exactly.
    EXPECT_EQ(quint8(longo[12]), 255);
    EXPECT_EQ(longo.mid(13), "{B" + QByteArray(253, 'A'));
    // Without a prefix the whole 255 bytes are available to the code itself, two more than in the
    // variant above.
    const QByteArray semPrefixo = escpos::ComandoCodBarrasEscPosNo128ABC("<code128>", QByteArray(255, 'A'), false, 0, 0);
    EXPECT_EQ(quint8(semPrefixo[12]), 255);
    EXPECT_EQ(semPrefixo.mid(13), QByteArray(255, 'A'));
    // 254 letters and the prefix make 256, which a single length byte cannot hold; it would wrap
    // to 0.
    EXPECT_THROW(ComandoCodBarrasEscPosEpson("<code128>", QByteArray(254, 'A'), false, 0, 0), EPosPrinterException);
    EXPECT_THROW(escpos::ComandoCodBarrasEscPosNo128ABC("<code128>", QByteArray(256, 'A'), false, 0, 0),
                 EPosPrinterException);
    // The limit applies to symbologies without a subset prefix too.
    EXPECT_THROW(ComandoCodBarrasEscPosEpson("<code39>", QByteArray(300, '1'), false, 0, 0), EPosPrinterException);
    // 510 digits pack into 255 bytes of Code 128 C, plus the prefix: too long.
    EXPECT_THROW(ComandoCodBarrasEscPosEpson("<code128c>", QByteArray(510, '1'), false, 0, 0), EPosPrinterException);

    // Printed through the tag language (which cuts a code to 255 characters, 257 bytes with
    // the prefix), the refusal reaches the caller with its message and no bar-code command is sent.
    PrinterCaptura c;
    c.pronta();
    try {
        // The closing tag is still recognised although the code before it is longer than the tag
        // language keeps.
        c.imprimir(QStringLiteral("<code128>") + QString(300, u'7') + QStringLiteral("</code128>"));
        FAIL() << "a code longer than its length byte was accepted";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Código de barras muito longo: 257 bytes (máximo 255)"));
    }
    // enviado holds what went out to the port. 1D6B49 opens the Code 128 command, so its absence
    // shows that the length is checked before the command is sent.
    EXPECT_FALSE(c.enviado.contains(X("1D6B49")));
}

// The builders return their bytes without printing and read the printer's settings at each call,
// so changing a Config member between two calls changes the next result. cs refers to the command
// set of c.p and must not be used after c is gone.
TEST(CommandSetEpson, QrCodePageDrawerAndPageMode)
{
    PrinterCaptura c;
    TVORaPosPrinterClass& cs = c.p.CommandSet();
    const QByteArray qr = cs.ComandoQrCode("0123456789");
    // The length 0D00 is 13, low byte first: ten digits plus the three bytes 315030.
    EXPECT_TRUE(qr.contains(QByteArray(X("1D286B 0D00 315030") + "0123456789"))) << hex(qr);
    // Three values out of range are brought back within it: type 9 is sent as 32 (the digit 2),
    // module width 40 as hex 10, which is 16, and error level -2 as 30 (the digit 0). The first 25
    // bytes are these three blocks, 9 + 8 + 8.
    c.p.ConfigQRCode.setTipo(9);
    c.p.ConfigQRCode.setLarguraModulo(40);
    c.p.ConfigQRCode.setErrorLevel(-2);
    EXPECT_EQ(hex(cs.ComandoQrCode("A").left(25)),
              hex(X("1D286B 0400 3141 32 00  1D286B 0300 3143 10  1D286B 0300 3145 30")));

    using P = TVORaPosPaginaCodigo;
    // A page without a command gives an empty array, so nothing is sent for it. For the others the
    // last byte is the printer's own table number, not the page's name: pc1252 is 10 and pc852 is
    // 12.
    EXPECT_TRUE(cs.ComandoPaginaCodigo(P::pcUTF8).isEmpty());
    EXPECT_TRUE(cs.ComandoPaginaCodigo(P::pcNone).isEmpty());
    EXPECT_EQ(hex(cs.ComandoPaginaCodigo(P::pc1252)), hex(X("1B7410")));
    EXPECT_EQ(hex(cs.ComandoPaginaCodigo(P::pc852)), hex(X("1B7412")));
    EXPECT_EQ(hex(cs.ComandoPaginaCodigo(P::pc860)), hex(X("1B7403")));
    EXPECT_EQ(hex(cs.ComandoPaginaCodigo(P::pc437)), hex(X("1B7400")));

    // Drawers are numbered from 1 for the caller and from 0 in the command, so drawer 2 sends 01.
    EXPECT_EQ(hex(cs.ComandoGaveta(2)), hex(X("1B70 01 32 C8")));
    EXPECT_EQ(hex(cs.ComandoGaveta(1)), hex(X("1B70 00 32 C8")));

    // The values are stored in another order than they are sent. The spacing 30 goes out as 1E,
    // then the area follows with the last two members first: 10, 20, 512, 300 as 0A00 1400 0002
    // 2C01.
    c.p.ConfigModoPagina = {TVORaPosDirecao::dirTopoParaBaixo, 30, 512, 300, 10, 20};
    EXPECT_EQ(hex(cs.ComandoConfiguraModoPagina()), hex(X("1B5403 1B331E 1B57 0A00 1400 0002 2C01")));
    // Both coordinates are 16-bit with the low byte first: 260 is hex 0104 and goes out as 0401.
    EXPECT_EQ(hex(cs.ComandoPosicionaModoPagina(260, 5)), hex(X("1B24 0401 1D24 0500")));
    // Each skipped line is a space followed by a line feed, not a bare line feed.
    EXPECT_EQ(hex(cs.ComandoPuloLinhas(2)), hex(X("200A200A")));
    // Zero means the printer's default spacing, which has its own command without an argument.
    EXPECT_EQ(hex(cs.ComandoEspacoEntreLinhas(0)), hex(X("1B32")));
}

// KeyCode2 chooses the family of commands: zero selects the legacy form with a single logo number,
// any other value the form with two key codes. The test changes the same settings step by step, so
// the order of the blocks matters.
TEST(CommandSetEpson, LogoKeyCodesAndImages)
{
    PrinterCaptura c;
    TVORaPosPrinterClass& cs = c.p.CommandSet();
    EXPECT_EQ(hex(cs.ComandoLogo()), hex(X("1D284C 0600 3045 20 20 01 01")));
    c.p.ConfigLogo.KeyCode2 = 0;
    // The character '1' is turned into the number 1, so the command carries 01 and not 31.
    c.p.ConfigLogo.KeyCode1 = '1';
    EXPECT_EQ(hex(cs.ComandoLogo()), hex(X("1C70 01 00")));
    // Doubling both directions sets the two low bits of the last byte, turning 00 into 03.
    c.p.ConfigLogo.FatorX = 2;
    c.p.ConfigLogo.FatorY = 2;
    EXPECT_EQ(hex(cs.ComandoLogo()), hex(X("1C70 01 03")));

    // 200 is not zero, so the two-key form is chosen and its range check applies. Zero is outside
    // 32 to 126 as well but is not refused, since it selects the legacy form.
    c.p.ConfigLogo.KeyCode2 = 200;
    try {
        cs.ComandoLogo();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("KeyCode2 deve estar entre 32 a 126"));
    }
    c.p.ConfigLogo.KeyCode2 = 0;
    // Legacy printing takes a logo number, but legacy storing accepts position 1 alone, so '5' is
    // refused.
    c.p.ConfigLogo.KeyCode1 = '5';
    try {
        cs.ComandoGravarLogoRasterStr(QByteArray(1, '\xFF'), 8, 1);
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("VORaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\""));
    }

    // Logo stored under two key codes: data length counts the closing 01.
    c.p.ConfigLogo.KeyCode1 = 48;
    // 48 and 49 are the characters '0' and '1', sent as 30 31. The stored length 0E00 is 14: 3
    // bytes of function, 2 key codes, 1 fixed byte, 4 for width and height, 1 fixed byte, 2 of
    // picture and the closing 01.
    c.p.ConfigLogo.KeyCode2 = 49;
    EXPECT_EQ(hex(cs.ComandoGravarLogoRasterStr(X("F0F0"), 8, 2)),
              hex(X("1D284C 0E00 304330 30 31 01 0800 0200 31 F0F0 01")));
    EXPECT_EQ(hex(cs.ComandoApagarLogo()), hex(X("1D284C 0400 3042 30 31")));

    // Raster print; above 65535 data bytes the 4-byte length form.
    EXPECT_EQ(hex(cs.ComandoImprimirImagemRasterStr(X("80"), 8, 1)),
              hex(X("1D284C 0B00 3070300101 31 0800 0100 80  1D284C 0200 3032")));
    // 560 dots are 70 bytes a row, and 1000 rows make 70000 bytes. The ten bytes between the
    // length and the picture are counted too, as in the small case above where one byte of picture
    // gives 0B00, or 11.
    const QByteArray grande = cs.ComandoImprimirImagemRasterStr(QByteArray(70000, '\x55'), 560, 1000);
    EXPECT_EQ(hex(grande.left(7)), hex(X("1D384C") + escpos::w32(70000 + 10)));
    // The closing print command keeps its short form whatever the size of the picture.
    EXPECT_EQ(hex(grande.right(7)), hex(X("1D284C 0200 3032")));
}

// With legacy key codes the same raster input is turned by 90 degrees into columns, each byte
// holding eight dots from top to bottom. A full first row therefore sets the top bit of each
// column.
TEST(CommandSetEpson, ColumnImageAndLegacyStore)
{
    PrinterCaptura c;
    // KeyCode2 = 0 also switches plain image printing to column commands, not just logo handling.
    // KeyCode1 may be the number 1 as well as the character '1'.
    c.p.ConfigLogo.KeyCode2 = 0;
    c.p.ConfigLogo.KeyCode1 = 1;
    TVORaPosPrinterClass& cs = c.p.CommandSet();
    // A 8x2 picture whose first row is full: one 24-dot slice of 8 columns, 3 bytes each.
    const QByteArray r = cs.ComandoImprimirImagemRasterStr(X("FF00"), 8, 2);
    QByteArray fatia;
    // The two rows are filled up to 24 dots, so each of the eight columns is 80 followed by two
    // empty bytes. Line spacing is changed before the slice and set back to the default by 1B32
    // after it.
    for (int i = 0; i < 8; ++i)
        fatia += X("800000");
    EXPECT_EQ(hex(r), hex(X("1B3310") + X("1B2A21 0800") + fatia + X("0A") + X("1B32")));
    // Legacy FS q store: width in groups of 8 dots, height in bytes, one column slice.
    EXPECT_EQ(hex(cs.ComandoGravarLogoRasterStr(X("FF00"), 8, 2)),
              hex(X("1C7101 0100 0100") + X("8080808080808080")));
    // Deleting in legacy mode overwrites the store with a blank picture of 8 by 8 dots.
    EXPECT_EQ(hex(cs.ComandoApagarLogo()), hex(X("1C7101 0100 0100 0000000000000000")));
}

// Covers the cheque commands and the decoding of the reader's reply, which belong to
// TVORaEscPosEpson and not to the common base. The static_cast checks nothing, so the default
// model of PrinterCaptura has to remain one served by that class.
TEST(CommandSetEpson, ChequeCommandsAndCmc7Reply)
{
    PrinterCaptura c;
    auto& cs = static_cast<TVORaEscPosEpson&>(c.p.CommandSet());
    // The wait argument is multiplied by ten: 3 is sent as 1E (30), and 2 in the next command as
    // 14 (20).
    EXPECT_EQ(hex(cs.ComandoCarregaCheque(false, 3)),
              hex(X("1B3D01 1B6600 1E 1B4A00  1D2847 0200 3004 1D2847 0200 5401")));
    EXPECT_EQ(hex(cs.ComandoLerCMC7(2)),
              hex(X("1B3D01 1B6600 14 1B4A00  1C2866 0800 00FF0101020103 00  1C6130 01")));
    EXPECT_EQ(hex(cs.ComandoEjetarCheque()), hex(X("10050318 1B53 1C6132 0C")));

    EXPECT_EQ(TVORaEscPosEpson::decodificarLeituraCheque("=<12345678<0123456789>012345678901:"),
              QStringLiteral("=<12345678<0123456789>012345678901:"));
    // The "_" and its status byte are dropped, and so are the blanks inside the digits.
    EXPECT_EQ(TVORaEscPosEpson::decodificarLeituraCheque(QByteArray("_\x01 <1234 5678< 0123456789>")),
              QStringLiteral("<12345678<0123456789>"));
    EXPECT_EQ(TVORaEscPosEpson::decodificarLeituraCheque(QByteArray("_\x21<123<")), QString()); // error bit
    // Whatever stands before the first "=" or "<" is discarded. In the literal the blank after
    // \x02 is needed, because "ab" would otherwise be read as more hex digits.
    EXPECT_EQ(TVORaEscPosEpson::decodificarLeituraCheque("7*\x02 ab=<9<"), QStringLiteral("=<9<"));
    // Without a start mark there is no line to return and the result is empty, the same as for a
    // reply with the error bit.
    EXPECT_EQ(TVORaEscPosEpson::decodificarLeituraCheque("xyz"), QString());
}

// Bematech and Elgin sets agree on fonts and cut in the golden table; here they are compared on
// drawers, QR codes, code pages and logos, where they follow their own rules.
TEST(CommandSetBrands, BematechAndElgin)
{
    PrinterCaptura b(M::ppEscBematech);
    TVORaPosPrinterClass& cs = b.p.CommandSet();
    EXPECT_EQ(hex(cs.ComandoGaveta(1)), hex(X("1B76C8")));
    // The second drawer has a different command byte, 80 instead of 76, not a drawer number as in
    // the Epson set.
    EXPECT_EQ(hex(cs.ComandoGaveta(2)), hex(X("1B80C8")));
    b.p.ConfigQRCode.setErrorLevel(1);
    const QByteArray texto(20, 'a');
    // The error level 1 is sent as a plain 01, and the length 1400 is 20, the text alone.
    EXPECT_EQ(hex(cs.ComandoQrCode(texto)), hex(X("1D6B51 01 08 00 01 1400") + texto));
    using P = TVORaPosPaginaCodigo;
    // Table numbers do not carry over between sets: 03 is pc437 here and pc860 in the Epson set.
    // UTF-8 has a page here while pc1252 has none, the reverse of that set.
    EXPECT_EQ(hex(cs.ComandoPaginaCodigo(P::pc437)), hex(X("1B7403")));
    EXPECT_EQ(hex(cs.ComandoPaginaCodigo(P::pcUTF8)), hex(X("1B7408")));
    EXPECT_TRUE(cs.ComandoPaginaCodigo(P::pc1252).isEmpty());
    // Logo number from the two key codes read together; store only with keys 1 and 0.
    b.p.ConfigLogo.KeyCode1 = '0';
    // The digits '0' and '7' are read as "07", so KeyCode2 = '7' does not select a two-key command
    // in this set.
    b.p.ConfigLogo.KeyCode2 = '7';
    EXPECT_EQ(hex(cs.ComandoLogo()), hex(X("1C70 07 00")));
    try {
        cs.ComandoApagarLogo();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Bematech apenas aceitas KeyCode1=1, KeyCode2=0"));
    }
    b.p.ConfigLogo.KeyCode1 = 1;
    b.p.ConfigLogo.KeyCode2 = 0;
    // Seven bytes are enough to recognise the legacy store command that deleting uses.
    EXPECT_EQ(hex(cs.ComandoApagarLogo().left(7)), hex(X("1C7101 0100 0100")));

    PrinterCaptura e(M::ppEscVox);
    EXPECT_EQ(hex(e.p.CommandSet().ComandoGaveta(1)), hex(X("1B766EC8")));
    // Both drawer numbers give the same bytes in this set.
    EXPECT_EQ(hex(e.p.CommandSet().ComandoGaveta(2)), hex(X("1B766EC8")));
    e.p.ConfigQRCode.setErrorLevel(3);
    // Level 3 is sent as the letter H (48), where level 0 gives L (4C) in the golden row. The text
    // has no length before it; the final 00 ends it.
    EXPECT_EQ(hex(e.p.CommandSet().ComandoQrCode("Z")), hex(X("1D6F 00 04 00 02 1D6B0B 48 41 2C") + "Z" + X("00")));
}

// This set has its own limits: height 300 is cut to C8, which is 200, and line width 1 is raised
// to 2, while the Epson set allows 255 and 1. A final 00 ends the code instead of a length before
// it.
TEST(CommandSetBrands, DarumaBarCodeAndLongQr)
{
    PrinterCaptura d(M::ppEscDaruma);
    d.p.ConfigBarras.Altura = 300;
    d.p.ConfigBarras.LarguraLinha = 1;
    EXPECT_EQ(hex(d.p.CommandSet().ComandoCodBarras("<code39>", "AB")), hex(X("1B62 06 02 C8 00") + "AB" + X("00")));
    EXPECT_EQ(d.p.CommandSet().ComandoCodBarras("<upce>", "123"), QByteArray("123"));

    d.p.ConfigQRCode.setLarguraModulo(3);
    const QByteArray longo(300, 'q');
    // The length counts two bytes besides the text: 302 is hex 012E, sent as 2E01. The long text
    // goes out with width 03 and level M (4D).
    EXPECT_EQ(hex(d.p.CommandSet().ComandoQrCode(longo).left(6)), hex(X("1B81 2E01 03 4D")));
    // The setting reads 4 after the call although the command carried 03, so it does not tell
    // which width was sent.
    EXPECT_EQ(d.p.ConfigQRCode.LarguraModulo(), 4);
    // On a file-like port the printer is not configured: 57 condensed columns out of 48.
    EXPECT_EQ(d.p.ColunasFonteCondensada(), 57);
}

// Picks one or two departures from the Epson set for each remaining model, with a separate printer
// for each so that key codes and styles do not mix.
TEST(CommandSetBrands, OtherBrandsDifferWhereTheirPrintersDo)
{
    PrinterCaptura star(M::ppEscPosStar);
    EXPECT_EQ(hex(star.p.CommandSet().ComandoGaveta(2)), hex(X("101401 00 06")));
    star.p.ConfigGaveta.SinalInvertido = true;
    // The byte after 1014 01 follows SinalInvertido, not the drawer: drawer 2 without inversion
    // sends 00, and drawer 1 with it sends 01.
    EXPECT_EQ(hex(star.p.CommandSet().ComandoGaveta(1)), hex(X("101401 01 06")));

    PrinterCaptura p2(M::ppEscEpsonP2);
    // Ten columns leave room to centre three letters with blanks, so the bare "abc" shows that
    // this set neither pads nor sends alignment or cut commands.
    p2.p.ColunasFonteNormal = 10;
    p2.pronta();
    EXPECT_EQ(p2.imprimir(QStringLiteral("<ce>abc</ce></corte_total>")), QByteArray("abc"));

    PrinterCaptura zj(M::ppEscZJiang);
    zj.pronta();
    EXPECT_EQ(hex(zj.imprimir(QStringLiteral("</corte_total>"))), hex(X("1D5601")));
    zj.p.ConfigLogo.KeyCode1 = 40;
    try {
        zj.p.CommandSet().ComandoLogo();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0"));
    }

    PrinterCaptura su(M::ppEscSunmi);
    su.pronta();
    // A logo here prints nothing and raises no error, unlike the ppCustomPos set below, which
    // throws.
    EXPECT_TRUE(su.imprimir(QStringLiteral("</logo>")).isEmpty());
    EXPECT_EQ(hex(su.imprimir(QStringLiteral("<c>"))), hex(X("1B2101")));
    // </fb> ends in the same mode byte as <c>, so condensed is closed first to make both changes
    // visible.
    EXPECT_EQ(hex(su.imprimir(QStringLiteral("</c></fb>"))), hex(X("1B2100 1B2101")));

    PrinterCaptura cu(M::ppCustomPos);
    cu.pronta();
    // Italic is a bit of the mode byte here, 40, whereas ppEscDiebold below uses a separate pair
    // of commands, 1B34 and 1B35.
    EXPECT_EQ(hex(cu.imprimir(QStringLiteral("<i>x</i>"))), hex(X("1B2140") + "x" + X("1B2100")));
    EXPECT_TRUE(cu.imprimir(QStringLiteral("<mp></mp_configurar>")).isEmpty());
    EXPECT_THROW(cu.p.CommandSet().ComandoApagarLogo(), EPosPrinterException);
    EXPECT_THROW(cu.p.CommandSet().ComandoLogo(), EPosPrinterException); // two key codes 32/32

    PrinterCaptura di(M::ppEscDiebold);
    di.pronta();
    EXPECT_EQ(hex(di.imprimir(QStringLiteral("<i>x</i>"))), hex(X("1B34") + "x" + X("1B35")));
    di.p.ConfigLogo.KeyCode1 = '4';
    di.p.ConfigLogo.KeyCode2 = '2';
    EXPECT_EQ(hex(di.p.CommandSet().ComandoLogo()), hex(X("1D3039 09")));

    PrinterCaptura dt(M::ppEscDatecs);
    // The module width 16 is cut to 0E, which is 14, and the error level is sent one higher, so 3
    // becomes 04 and the default 0 gives the 01 of the golden row.
    dt.p.ConfigQRCode.setLarguraModulo(16);
    dt.p.ConfigQRCode.setErrorLevel(3);
    EXPECT_EQ(hex(dt.p.CommandSet().ComandoQrCode("k")), hex(X("1D5300 1D5106 0E 04 0100") + "k"));
}

// For six models the whole list must match, including its order, because QStringList compares item
// by item. For the other four the number of entries is checked, so it has to be updated whenever a
// tag gains or loses support there.
TEST(CommandSetBrands, UnsupportedTagListsPerSet)
{
    const std::pair<M, QStringList> casos[] = {
        {M::ppEscPosEpson, {"<msi>", "<i>", "</i>"}},
        {M::ppEscGPrinter, {"<msi>", "<i>", "</i>"}},
        {M::ppEscDiebold, {"<msi>", "<code128c>"}},
        {M::ppEscBematech, {"<msi>", "<code128c>", "<mp>"}},
        {M::ppEscVox, {"<msi>", "<code128c>", "<mp>"}},
        {M::ppEscDaruma, {"<code128c>", "<mp>"}},
    };
    for (const auto& [m, lista] : casos) {
        PrinterCaptura c(m);
        EXPECT_EQ(c.p.TagsNaoSuportadas(), lista) << qPrintable(nomeModelo(m));
    }
    PrinterCaptura cu(M::ppCustomPos);
    EXPECT_EQ(cu.p.TagsNaoSuportadas().size(), 12);
    PrinterCaptura zj(M::ppEscZJiang);
    EXPECT_EQ(zj.p.TagsNaoSuportadas().size(), 13);
    PrinterCaptura su(M::ppEscSunmi);
    EXPECT_EQ(su.p.TagsNaoSuportadas().size(), 8);
    PrinterCaptura p2(M::ppEscEpsonP2);
    EXPECT_EQ(p2.p.TagsNaoSuportadas().size(), 28);
}
