// Pictures into raster and column data, and QR codes judged by an outside decoder.
#include "devices/printer/raster.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quorel;

namespace {

// A 1-bit BMP from text rows (top first, '1' = palette entry 1). Rows are stored bottom-up
// and padded to 4 bytes, as BMP files are.
QByteArray BmpMono(const QStringList& linhas, bool paletaPretoBranco = true, bool alturaNegativa = false)
{
    const int w = int(linhas.first().size());
    const int h = int(linhas.size());
    const int passo = ((w + 31) / 32) * 4;
    QByteArray pixels;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray linha(passo, '\0');
        for (int x = 0; x < w; ++x)
            if (linhas[y][x] == QLatin1Char('1'))
                linha[x / 8] = char(quint8(linha[x / 8]) | (0x80 >> (x % 8)));
        pixels += linha;
    }
    QByteArray b(62, '\0');
    auto p32 = [&b](int i, qint32 v) { qToLittleEndian(v, b.data() + i); };
    auto p16 = [&b](int i, qint16 v) { qToLittleEndian(v, b.data() + i); };
    b[0] = 'B';
    b[1] = 'M';
    p32(2, 62 + qint32(pixels.size()));
    p32(10, 62);
    p32(14, 40);
    p32(18, w);
    p32(22, alturaNegativa ? -h : h);
    p16(26, 1);
    p16(28, 1);
    p32(34, qint32(pixels.size()));
    const QByteArray preto("\0\0\0\0", 4), branco("\xff\xff\xff\0", 4);
    b.replace(54, 8, paletaPretoBranco ? QByteArray(preto + branco) : QByteArray(branco + preto));
    return b + pixels;
}

// The same picture inverted: '1' where the BMP is black under a black-white palette.
QStringList Negativo(const QStringList& l)
{
    QStringList r;
    for (QString s : l) {
        for (QChar& c : s)
            c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
        r << s;
    }
    return r;
}

QStringList Padrao(int w, int h)
{
    QStringList r;
    for (int y = 0; y < h; ++y) {
        QString s;
        for (int x = 0; x < w; ++x)
            s += ((x * 7 + y * 3) % 5 < 2) ? QLatin1Char('1') : QLatin1Char('0');
        r << s;
    }
    return r;
}

QStringList Ascii(const QByteArray& raster, int w)
{
    QStringList r;
    RasterStrToAscII(raster, w, false, r);
    return r;
}

QStringList Cortar(const QStringList& l, int w)
{
    QStringList r;
    for (const QString& s : l)
        r << s.left(w);
    return r;
}

} // namespace

TEST(Raster, MonochromeBmpRowsPaddingAndOrder)
{
    struct Caso {
        int w, h;
    };
    for (const Caso c : {Caso {20, 2}, Caso {100, 3}, Caso {8, 1}, Caso {576, 40}}) {
        const QStringList figura = Padrao(c.w, c.h); // '1' = white entry of the palette
        int w = 0, h = 0;
        QByteArray raster;
        BMPMonoToRasterStr(BmpMono(figura), true, w, h, raster);
        const int bytesLinha = (c.w + 7) / 8;
        EXPECT_EQ(w, bytesLinha * 8);
        EXPECT_EQ(h, c.h);
        ASSERT_EQ(raster.size(), bytesLinha * c.h) << c.w; // the BMP's 4-byte row padding is skipped
        const QStringList linhas = Ascii(raster, w);
        EXPECT_EQ(Cortar(linhas, c.w), Negativo(figura)) << c.w; // black prints, top row first
        for (const QString& l : linhas)
            EXPECT_EQ(l.mid(c.w), QString(w - c.w, QLatin1Char('0'))) << "padding dots must stay blank";
        // Without inversion the padding dots are set, as white is in the file.
        BMPMonoToRasterStr(BmpMono(figura), false, w, h, raster);
        EXPECT_EQ(Cortar(Ascii(raster, w), c.w), figura);
    }
}

TEST(Raster, MonochromeBmpWithWhiteFirstPaletteIsNotANegative)
{
    const QStringList figura = Padrao(20, 4);
    int w1, h1, w2, h2;
    QByteArray r1, r2;
    BMPMonoToRasterStr(BmpMono(figura, true), true, w1, h1, r1);
    BMPMonoToRasterStr(BmpMono(Negativo(figura), false), true, w2, h2, r2);
    EXPECT_EQ(r1, r2);
}

TEST(Raster, BadPicturesAreRefusedWithTheirMessages)
{
    int w, h;
    QByteArray r;
    try {
        BMPMonoToRasterStr(BmpMono(Padrao(16, 2), true, true), true, w, h, r);
        FAIL();
    } catch (const EVORaImage& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Altura do Bitmap [-2] inválida"));
    }

    QImage cinza(10, 10, QImage::Format_Indexed8);
    cinza.setColorCount(256);
    cinza.fill(3);
    QByteArray bmp8;
    QBuffer b(&bmp8);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(cinza.save(&b, "BMP"));
    EXPECT_TRUE(IsBMP(bmp8, false));
    EXPECT_FALSE(IsBMP(bmp8, true));
    EXPECT_FALSE(IsPNG(bmp8, false));
    try {
        BMPMonoToRasterStr(bmp8, true, w, h, r);
        FAIL();
    } catch (const EVORaImage& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Imagem não é BMP Monocromática"));
    }
    try {
        QStringList nada;
        RasterStrToAscII("\x01\x02", 0, false, nada);
        FAIL();
    } catch (const EVORaImage& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("RasterStrToAscII: AWidth é obrigatório"));
    }
    try {
        ImagemParaRasterStr("isto não é imagem", w, h, r);
        FAIL();
    } catch (const EVORaImage& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Formato de imagem não reconhecido"));
    }
    // A logo wider than the paper.
    QImage largo(640, 20, QImage::Format_RGB32);
    largo.fill(Qt::black);
    QByteArray png;
    QBuffer bp(&png);
    bp.open(QIODevice::WriteOnly);
    largo.save(&bp, "PNG");
    try {
        ImagemParaRasterStr(png, w, h, r, 576);
        FAIL();
    } catch (const EVORaImage& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A imagem tem 640 pontos de largura e o papel só comporta 576 pontos"));
    }
    ImagemParaRasterStr(png, w, h, r, 640);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(r, QByteArray(80 * 20, '\xff'));
}

// Headers whose sizes are out of all proportion to the file: each one is refused before any
// memory is taken for the picture (these used to crash or to build rasters of gigabytes).
TEST(Raster, HostileBmpSizesAreRefused)
{
    auto bmpCom = [](qint32 largura, qint32 altura, qint32 tamanhoImagem) {
        QByteArray b = BmpMono(Padrao(8, 1));
        qToLittleEndian(largura, b.data() + 18);
        qToLittleEndian(altura, b.data() + 22);
        qToLittleEndian(tamanhoImagem, b.data() + 34);
        return b;
    };
    struct Caso {
        qint32 largura, altura, tamanhoImagem;
        const char* mensagem;
    };
    const Caso casos[] = {
        {0x7FFFFFFF, 1, 4, "A imagem tem 2147483647 pontos de largura; a impressora imprime de 1 a 2048 pontos"},
        {0x10000000, 16, 0, "A imagem tem 268435456 pontos de largura; a impressora imprime de 1 a 2048 pontos"},
        {2049, 1, 0, "A imagem tem 2049 pontos de largura; a impressora imprime de 1 a 2048 pontos"},
        {8, 0x7FFFFFFF, 0, "A imagem tem 2147483647 pontos de altura; a impressora imprime de 1 a 16384 pontos"},
        {8, 16385, 0x7FFFFFFF, "A imagem tem 16385 pontos de altura; a impressora imprime de 1 a 16384 pontos"},
        {-8, 1, 0, "Largura do Bitmap [-8] inválida"},
    };
    for (const Caso& c : casos) {
        const QByteArray bmp = bmpCom(c.largura, c.altura, c.tamanhoImagem);
        EXPECT_LT(bmp.size(), 100);
        int w = 0, h = 0;
        QByteArray r;
        try {
            BMPMonoToRasterStr(bmp, true, w, h, r);
            ADD_FAILURE() << c.largura << "x" << c.altura << " accepted";
        } catch (const EVORaImage& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_THROW(ImagemParaRasterStr(bmp, w, h, r), EVORaImage);
    }
}

TEST(Raster, TruncatedBmpKeepsItsHeightWithBlankRows)
{
    // The header says 40 rows at the largest size; the file holds only the bottom two.
    QByteArray bmp = BmpMono({QStringLiteral("10101010"), QStringLiteral("01010101")});
    qToLittleEndian(qint32(40), bmp.data() + 22);
    qToLittleEndian(qint32(4 * 40), bmp.data() + 34);
    int w = 0, h = 0;
    QByteArray r;
    BMPMonoToRasterStr(bmp, true, w, h, r);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 40);
    ASSERT_EQ(r.size(), 40);
    // The rows present are the top ones (BMP rows run bottom-up from the end of the file), '1'
    // being white paper; the missing rows are blank, not garbage and not absent.
    EXPECT_EQ(r.left(2), QByteArray("\x55\xAA", 2));
    EXPECT_EQ(r.mid(2), QByteArray(38, '\0'));
}

TEST(Raster, HugePngIsRefusedFromItsHeader)
{
    QImage alta(1, AlturaMaximaImagem + 1, QImage::Format_Mono);
    alta.fill(0);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(alta.save(&b, "PNG"));
    int w = 0, h = 0;
    QByteArray r;
    try {
        ImagemParaRasterStr(png, w, h, r);
        FAIL();
    } catch (const EVORaImage& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A imagem tem 16385 pontos de altura; a impressora imprime de 1 a 16384 pontos"));
    }
    EXPECT_THROW(BitmapToRasterStr(alta, true, w, h, r), EVORaImage);

    // A first chunk claiming two gigabytes is skipped by its length, never read.
    QByteArray falso("\x89PNG\r\n\x1a\n", 8);
    falso += QByteArray("\x7f\xff\xff\xf0tEXt", 8) + QByteArray(20, 'x');
    EXPECT_TRUE(IsPNG(falso, false));
    EXPECT_FALSE(IsPNG(falso, true));
}

TEST(Raster, HeaderTestsKeepTheStreamPosition)
{
    QImage mono(33, 5, QImage::Format_Mono);
    mono.fill(0);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    mono.save(&b, "PNG");
    b.close();
    b.open(QIODevice::ReadOnly);
    b.seek(7);
    EXPECT_TRUE(IsPNG(b, true));
    EXPECT_FALSE(IsBMP(b, false));
    EXPECT_FALSE(IsPCX(b, false));
    EXPECT_EQ(b.pos(), 7);
    quint32 w, h;
    quint8 bits, cor, comp, filtro, ent;
    PNGInfoIHDR(b, w, h, bits, cor, comp, filtro, ent);
    EXPECT_EQ(w, 33u);
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(bits, 1);

    QByteArray pcx(128, '\0');
    pcx[0] = 10;
    pcx[3] = 1;
    pcx[65] = 1;
    EXPECT_TRUE(IsPCX(pcx, true));
    pcx[65] = 3;
    EXPECT_FALSE(IsPCX(pcx, true));
    EXPECT_TRUE(IsPCX(pcx, false));
}

TEST(Raster, ColourPicturesByLuminosity)
{
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(200, 200, 200));
    img.setPixel(1, 0, qRgb(40, 40, 40));
    img.setPixel(2, 0, qRgb(255, 0, 0)); // luminosity 76: dark
    int w, h;
    QByteArray r;
    BitmapToRasterStr(img, false, w, h, r, 127);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(r, QByteArray("\x80", 1));
    BitmapToRasterStr(img, true, w, h, r, 127);
    EXPECT_EQ(r, QByteArray("\x60", 1)); // the unused dots of the last byte stay 0

    // Transparent parts of a logo are paper, not ink.
    QImage logo(16, 1, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    logo.setPixel(0, 0, qRgba(0, 0, 0, 255));
    BitmapToRasterStr(logo, true, w, h, r, 127);
    EXPECT_EQ(r, QByteArray("\x80\x00", 2));

    // A 1-bit picture prints its dark dots, whatever its palette.
    QImage mono(10, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    mono.setPixel(0, 0, 1);
    mono.setPixel(9, 1, 1);
    BitmapToRasterStr(mono, false, w, h, r, 127);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(r, QByteArray("\x80\x00\x00\x40", 4));

    quint8 rr, gg, bb;
    RedGreenBlue(0x00336699u, rr, gg, bb);
    EXPECT_EQ(rr, 0x99);
    EXPECT_EQ(gg, 0x66);
    EXPECT_EQ(bb, 0x33);
}

TEST(Raster, TextRowsAndColumnSlices)
{
    QStringList linhas;
    RasterStrToAscII("\xA0\x10\xFF\x0F\x55", 12, false, linhas); // the fifth byte is an incomplete row
    EXPECT_EQ(linhas, (QStringList {QStringLiteral("1010000000010000"), QStringLiteral("1111111100001111")}));
    RasterStrToAscII("\xA0\x10", 12, true, linhas);
    EXPECT_EQ(linhas, QStringList {QStringLiteral("0101111111101111")});

    int w, h;
    QByteArray r;
    AscIIToRasterStr({QStringLiteral("101"), QStringLiteral("111")}, w, h, r);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(r, QByteArray("\xA0\xE0"));
    AscIIToRasterStr({}, w, h, r);
    EXPECT_EQ(r, QByteArray());

    // 10 rows: one slice of 24 dots with 3 bytes per slice, two slices with 1 byte.
    QStringList dez;
    for (int i = 0; i < 10; ++i)
        dez << (i == 0 || i == 9 ? QStringLiteral("1000000001") : QStringLiteral("0000000000"));
    QList<QByteArray> fatias;
    AscIIToColumnStr(dez, w, h, fatias, 3);
    ASSERT_EQ(fatias.size(), 1);
    EXPECT_EQ(fatias[0].size(), 16 * 3); // 16 columns (rounded to bytes) of 3 bytes
    EXPECT_EQ(fatias[0].left(3), QByteArray("\x80\x40\x00", 3)); // rows 0 and 9
    EXPECT_EQ(fatias[0].mid(27, 3), QByteArray("\x80\x40\x00", 3)); // column 9
    EXPECT_EQ(fatias[0].mid(3, 3), QByteArray(3, '\0'));
    AscIIToColumnStr(dez, w, h, fatias, 1);
    ASSERT_EQ(fatias.size(), 2);
    EXPECT_EQ(fatias[0].at(0), '\x80');
    EXPECT_EQ(fatias[1].at(0), '\x40');

    // From raster directly, the same slices as through the text rows.
    const QStringList figura = Padrao(37, 30);
    AscIIToRasterStr(figura, w, h, r);
    for (int bps : {0, 1, 3}) {
        QList<QByteArray> direto, texto;
        RasterStrToColumnStr(r, w, direto, bps);
        QStringList t;
        RasterStrToAscII(r, w, false, t);
        AscIIToColumnStr(t, w, h, texto, bps);
        EXPECT_EQ(direto, texto) << bps;
    }
}

namespace {

// Decodes a painted QR code with zbarimg after scaling it up; returns the raw bytes.
QByteArray Decodificar(const QImage& qr, QString* erro)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) {
        *erro = QStringLiteral("zbarimg não instalado");
        return {};
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    // Several pixels per module, and the wider quiet zone a camera-less decoder likes.
    QImage grande(qr.width() * 6 + 48, qr.height() * 6 + 48, QImage::Format_RGB32);
    grande.fill(Qt::white);
    const QImage escalada = qr.scaled(qr.width() * 6, qr.height() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < escalada.height(); ++y)
        for (int x = 0; x < escalada.width(); ++x)
            grande.setPixel(x + 24, y + 24, escalada.pixel(x, y));
    grande.save(png);
    QProcess p;
    p.start(zbar, {QStringLiteral("-q"), QStringLiteral("-Sbinary"), QStringLiteral("--raw"), png});
    p.waitForFinished(20000);
    *erro = QString::fromLocal8Bit(p.readAllStandardError());
    QByteArray saida = p.readAllStandardOutput();
    if (saida.endsWith('\n'))
        saida.chop(1);
    return saida;
}

} // namespace

TEST(QRCode, PaintedCodesDecodeToTheirBytes)
{
    const QString url = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=4322050000000000000065001000000001100000000|2|1|1|ABCDEF0123456789");
    const QString acentos = QStringLiteral("Pão de queijo, açúcar & café — R$ 3,50");
    struct Caso {
        QString texto;
        TQRCodeEncoding enc;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {acentos, TQRCodeEncoding::qrUTF8NoBOM, acentos.toUtf8()},
        {acentos, TQRCodeEncoding::qrUTF8BOM, QByteArray("\xEF\xBB\xBF") + acentos.toUtf8()},
        {QStringLiteral("Coração de mãe"), TQRCodeEncoding::qrISO88591, QByteArray("Cora\xE7\xE3o de m\xE3"
                                                                                   "e")},
        {QStringLiteral("35240612345678000190650010000000011000000019"), TQRCodeEncoding::qrNumeric,
         QByteArray("35240612345678000190650010000000011000000019")},
        {QStringLiteral("PEDIDO 123-ABC"), TQRCodeEncoding::qrAlphanumeric, QByteArray("PEDIDO 123-ABC")},
        {url, TQRCodeEncoding::qrAuto, url.toUtf8()},
    };
    for (const Caso& c : casos) {
        QImage qr;
        PintarQRCode(c.texto, qr, c.enc);
        // One pixel per module, one module of white all round.
        ASSERT_EQ(qr.width(), qr.height());
        EXPECT_EQ((qr.width() - 2 - 21) % 4, 0) << "module count of a QR version";
        for (int i = 0; i < qr.width(); ++i) {
            EXPECT_EQ(qr.pixel(i, 0), qRgb(255, 255, 255));
            EXPECT_EQ(qr.pixel(0, i), qRgb(255, 255, 255));
        }
        EXPECT_EQ(qr.pixel(1, 1), qRgb(0, 0, 0)); // corner of a finder pattern
        QString erro;
        EXPECT_EQ(Decodificar(qr, &erro), c.esperado) << c.texto.toStdString() << " " << erro.toStdString();
    }
}

TEST(QRCode, RasterOfAPaintedCodeHasOneDotPerModule)
{
    QImage qr;
    PintarQRCode(QStringLiteral("12345"), qr, TQRCodeEncoding::qrAuto);
    ASSERT_EQ(qr.width(), 23); // version 1: 21 modules and the quiet zone
    int w, h;
    QByteArray r;
    BitmapToRasterStr(qr, true, w, h, r, 127);
    EXPECT_EQ(w, 23);
    EXPECT_EQ(h, 23);
    QStringList linhas;
    RasterStrToAscII(r, w, false, linhas);
    EXPECT_EQ(linhas[0], QString(24, QLatin1Char('0')));
    EXPECT_EQ(linhas[1].mid(0, 9), QStringLiteral("011111110")); // top row of the finder pattern
    EXPECT_THROW(PintarQRCode(QString(8000, QLatin1Char('x')), qr, TQRCodeEncoding::qrUTF8NoBOM), EVORaImage);
}
