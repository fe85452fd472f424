/*
 * Converts pictures, rows of 0 and 1 characters and QR texts into the dot forms a receipt printer
 * takes. The shared form is the raster string: rows from top to bottom, each padded to whole
 * bytes, with the leftmost dot in the high bit. ImagemParaRasterStr takes a picture's bytes and
 * sends a monochrome BMP to BMPMonoToRasterStr, and other formats through Qt's decoder to
 * BitmapToRasterStr. A raster can then become text rows or vertical slices. The format tests put
 * the stream back where it was, and pictures that cannot be used are refused with EVORaImage.
 */
#include "devices/printer/raster.h"

#include "base/textcodec.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace quorel {

namespace {

// Keeps the stream's position whatever happens inside a test.
class PosicaoGuardada {
public:
    explicit PosicaoGuardada(QIODevice& s)
        : m_s(s)
        , m_pos(s.pos())
    {
    }
    // Runs on early returns and on exceptions alike. The stream is held by reference, so it has to
    // outlive the guard.
    ~PosicaoGuardada() { m_s.seek(m_pos); }

private:
    QIODevice& m_s;
    qint64 m_pos;
};

// Gives fewer than n bytes near the end of the stream and none when the seek fails, so callers
// check the size before indexing.
QByteArray lerEm(QIODevice& s, qint64 pos, qint64 n)
{
    if (!s.seek(pos))
        return {};
    return s.read(n);
}

// Each byte passes through quint8 first, because a signed char of 0x80 or more would spread its
// sign over the higher bits. The caller makes sure that four bytes exist from i on.
quint32 le32(const QByteArray& b, int i)
{
    return quint32(quint8(b[i])) | quint32(quint8(b[i + 1])) << 8 | quint32(quint8(b[i + 2])) << 16
        | quint32(quint8(b[i + 3])) << 24;
}

quint16 le16(const QByteArray& b, int i)
{
    return quint16(quint8(b[i]) | quint8(b[i + 1]) << 8);
}

// PNG stores its numbers high byte first: 00 00 00 0D is 13.
quint32 be32(const QByteArray& b, int i)
{
    return quint32(quint8(b[i])) << 24 | quint32(quint8(b[i + 1])) << 16 | quint32(quint8(b[i + 2])) << 8
        | quint32(quint8(b[i + 3]));
}

// The weights add up to 100, so the result stays within 0 to 255. Pure red gives 7650 / 100 = 76.
int luminosidade(int r, int g, int b)
{
    // 0.3 R + 0.59 G + 0.11 B, truncated, in whole numbers so that a grey stays its own value.
    return (30 * r + 59 * g + 11 * b) / 100;
}

// QBuffer wants a pointer to an array it could modify, hence the local copy. The buffer ends with
// the call, so f must not keep it.
template <typename F>
auto comBuffer(const QByteArray& dados, F f)
{
    QByteArray copia = dados;
    QBuffer b(&copia);
    b.open(QIODevice::ReadOnly);
    return f(b);
}

} // namespace

bool IsBMP(QIODevice& stream, bool CheckMonochrome)
{
    PosicaoGuardada g(stream);
    const QByteArray cab = lerEm(stream, 0, 30);
    if (cab.size() < 2 || cab[0] != 'B' || cab[1] != 'M')
        return false;
    if (!CheckMonochrome)
        return true;
    // A BMP counts as monochrome with one plane (offset 26) and one bit per dot (offset 28). A
    // header too short to hold both does not pass.
    return cab.size() >= 30 && le16(cab, 26) == 1 && le16(cab, 28) == 1;
}

// Without CheckMonochrome the first byte alone decides. With it, one bit per dot (byte 3) and a
// single plane (byte 65) are needed as well.
bool IsPCX(QIODevice& stream, bool CheckMonochrome)
{
    PosicaoGuardada g(stream);
    const QByteArray cab = lerEm(stream, 0, 66);
    if (cab.isEmpty() || quint8(cab[0]) != 10)
        return false;
    if (!CheckMonochrome)
        return true;
    return cab.size() >= 66 && quint8(cab[3]) == 1 && quint8(cab[65]) == 1;
}

void PNGInfoIHDR(QIODevice& stream, quint32& Width, quint32& Height, quint8& BitDepth, quint8& ColorType,
                 quint8& CompressionMethod, quint8& FilterMethod, quint8& InterlaceMethod)
{
    // Cleared first, because only a wrong signature throws. A PNG that breaks off before a usable
    // IHDR returns normally with zeros.
    Width = Height = 0;
    BitDepth = ColorType = CompressionMethod = FilterMethod = InterlaceMethod = 0;
    static const char assinatura[] = {char(137), 'P', 'N', 'G', 13, 10, 26, 10};
    if (lerEm(stream, 0, 8) != QByteArray(assinatura, 8))
        throw EVORaImage(QStringLiteral("Imagem não é PNG"));
    for (;;) {
        const QByteArray cab = stream.read(8);
        if (cab.size() < 8)
            return;
        // A chunk starts with four bytes of length and four of type; the length leaves out those
        // eight and the four of the checksum.
        const quint32 tamanho = be32(cab, 0);
        const QByteArray tipo = cab.mid(4, 4);
        if (tamanho == 0 || tipo == "IEND")
            return;
        // The PNG format allows chunk lengths only up to 2^31 - 1.
        if (tamanho > 0x7fffffffu)
            return;
        if (tipo != "IHDR") {
            // Skip the chunk and its checksum without reading it: its length is whatever the
            // file claims.
            const qint64 seguinte = stream.pos() + qint64(tamanho) + 4;
            // The next chunk has to start inside the stream. As the length is at least 1 here,
            // each skip moves forward and the loop must end.
            if (seguinte > stream.size() || !stream.seek(seguinte))
                return;
            continue;
        }
        // Width and height take four bytes each and the other five fields one each, 13 in all. An
        // IHDR of another length leaves the zeros.
        if (tamanho == 13) {
            const QByteArray dados = stream.read(13);
            if (dados.size() == 13) {
                Width = be32(dados, 0);
                Height = be32(dados, 4);
                BitDepth = quint8(dados[8]);
                ColorType = quint8(dados[9]);
                CompressionMethod = quint8(dados[10]);
                FilterMethod = quint8(dados[11]);
                InterlaceMethod = quint8(dados[12]);
            }
        }
        return;
    }
}

bool IsPNG(QIODevice& stream, bool CheckMonochrome)
{
    PosicaoGuardada g(stream);
    quint32 w, h;
    quint8 bits, cor, comp, filtro, entrelaca;
    try {
        PNGInfoIHDR(stream, w, h, bits, cor, comp, filtro, entrelaca);
    } catch (const EVORaImage&) {
        return false;
    }
    // Only the bit depth is looked at, not the colour type, so a 1-bit palette picture also counts
    // as monochrome.
    return bits == 1 || !CheckMonochrome;
}

bool IsBMP(const QByteArray& d, bool m)
{
    return comBuffer(d, [m](QIODevice& s) { return IsBMP(s, m); });
}
bool IsPNG(const QByteArray& d, bool m)
{
    return comBuffer(d, [m](QIODevice& s) { return IsPNG(s, m); });
}
bool IsPCX(const QByteArray& d, bool m)
{
    return comBuffer(d, [m](QIODevice& s) { return IsPCX(s, m); });
}

// Rearranges the stored bits without decoding the picture. BMP keeps its bottom row first, so rows
// are read from the end of the data backwards. With Inverter true a 1 bit means a dark dot,
// whichever way round the palette is. AWidth comes back rounded up to whole bytes.
void BMPMonoToRasterStr(QIODevice& stream, bool Inverter, int& AWidth, int& AHeight, QByteArray& ARasterStr)
{
    if (!IsBMP(stream, true))
        throw EVORaImage(QStringLiteral("Imagem não é BMP Monocromática"));
    PosicaoGuardada g(stream);
    const qint64 tamanhoStream = stream.size();
    const QByteArray cab = lerEm(stream, 0, 54);
    // The fields read below end with the image size, at bytes 34 to 37.
    if (cab.size() < 38)
        throw EVORaImage(QStringLiteral("Imagem não é BMP Monocromática"));
    const qint64 inicio = le32(cab, 10);
    qint64 tamanhoImagem = le32(cab, 34);
    const qint32 largura = qint32(le32(cab, 18));
    // Read as signed, since BMP marks rows stored from the top down with a negative height. Those
    // are refused below, because the row loop relies on the bottom row coming first.
    const qint32 altura = qint32(le32(cab, 22));
    if (altura < 1)
        throw EVORaImage(QStringLiteral("Altura do Bitmap [%1] inválida").arg(altura));
    if (largura < 1)
        throw EVORaImage(QStringLiteral("Largura do Bitmap [%1] inválida").arg(largura));
    VerificarTamanhoImagem(largura, altura);

    const int bytesLinha = (largura + 7) / 8;
    AWidth = bytesLinha * 8;
    AHeight = altura;
    const int sobra = AWidth - largura;
    // Covers the padding dots of a row's last byte: a width of 20 gives 3 bytes, 24 dots, 4 to
    // spare and a mask of 0x0F. A width that is a multiple of 8 gives an empty mask.
    const quint8 mascara = quint8((1u << sobra) - 1u);

    // Which palette entry is white decides what a 1 bit means. The usual order is black,
    // white; a picture saved the other way round must not come out as its negative.
    bool paletaInvertida = false;
    const qint64 tamanhoCabecalho = le32(cab, 14);
    // The two palette entries follow the header, four bytes each in blue, green, red order. When
    // they do not fit before the dots, the usual order is assumed.
    if (inicio >= 14 + tamanhoCabecalho + 8) {
        const QByteArray paleta = lerEm(stream, 14 + tamanhoCabecalho, 8);
        if (paleta.size() == 8) {
            const int l0 = luminosidade(quint8(paleta[2]), quint8(paleta[1]), quint8(paleta[0]));
            const int l1 = luminosidade(quint8(paleta[6]), quint8(paleta[5]), quint8(paleta[4]));
            paletaInvertida = l0 > l1;
        }
    }
    // A reversed palette already has the opposite meaning, so it cancels a requested inversion, or
    // causes one when none was requested.
    const bool inverter = Inverter != paletaInvertida;

    // BMP lets an uncompressed picture leave its size as 0; everything from the first dot to the
    // end of the stream is then taken.
    if (tamanhoImagem == 0)
        tamanhoImagem = tamanhoStream - inicio;
    const qint64 bits = tamanhoImagem * 8;
    // Bytes from one stored row to the next, including BMP's padding to four. For 20 by 10 dots in
    // 40 bytes: 320 bits / 10 = 32, and (32 + 7) / 8 = 4, although only 3 bytes hold dots.
    const qint64 passo = ((bits / altura) + 7) / 8;
    if (bits % altura != 0)
        tamanhoImagem = passo * altura;
    // Happens when the size was left as 0 and the dots would start at or beyond the end of the
    // stream.
    if (passo < 1)
        throw EVORaImage(QStringLiteral("Imagem não é BMP Monocromática"));

    ARasterStr.clear();
    const qsizetype tamanhoRaster = qsizetype(bytesLinha) * altura;
    ARasterStr.reserve(tamanhoRaster);
    // With the data at 62, 4 bytes a row and 10 rows, the first pass ends at byte 101 and reads
    // from 98, the top row; the last reads from 62. Just bytesLinha bytes are kept of each row,
    // which drops the file's padding.
    for (qint64 fimLinha = qMin(tamanhoStream - 1, inicio + tamanhoImagem - 1);
         fimLinha >= inicio && ARasterStr.size() < tamanhoRaster; fimLinha -= passo) {
        const qint64 inicioLinha = fimLinha - passo + 1;
        if (inicioLinha < 0)
            break;
        QByteArray linha = lerEm(stream, inicioLinha, bytesLinha);
        linha.resize(bytesLinha, '\0');
        // Padding dots become white.
        if (paletaInvertida)
            linha[bytesLinha - 1] = char(quint8(linha[bytesLinha - 1]) & ~mascara);
        else
            linha[bytesLinha - 1] = char(quint8(linha[bytesLinha - 1]) | mascara);
        // Done after the padding is set, so that the padding turns over with the row and still
        // means white.
        if (inverter)
            for (char& c : linha)
                c = char(~quint8(c));
        ARasterStr += linha;
    }
    // A file that ends before its last rows: they print as blank paper, so that the raster
    // always holds exactly the rows its height says.
    if (ARasterStr.size() < tamanhoRaster) {
        // White is 1 with the usual palette and 0 with the reversed one, and an inversion swaps
        // that. With Inverter true the fill is therefore 0 for both palettes.
        const bool brancoEhUm = inverter == paletaInvertida;
        ARasterStr.append(QByteArray(tamanhoRaster - ARasterStr.size(), brancoEhUm ? char(0xFF) : '\0'));
    }
}

void BMPMonoToRasterStr(const QByteArray& dados, bool Inverter, int& AWidth, int& AHeight, QByteArray& ARasterStr)
{
    comBuffer(dados, [&](QIODevice& s) {
        BMPMonoToRasterStr(s, Inverter, AWidth, AHeight, ARasterStr);
        return 0;
    });
}

// Takes red from the low byte, the reverse of Qt's QRgb: 0xFF8000 gives red 0, green 128 and blue
// 255.
void RedGreenBlue(quint32 rgb, quint8& Red, quint8& Green, quint8& Blue)
{
    Red = quint8(rgb & 0xFF);
    Green = quint8((rgb >> 8) & 0xFF);
    Blue = quint8((rgb >> 16) & 0xFF);
}

void BitmapToRasterStr(const QImage& ABmpSrc, bool InvertImg, int& AWidth, int& AHeight, QByteArray& ARasterStr,
                       quint8 LowLightThreshold)
{
    VerificarTamanhoImagem(ABmpSrc.width(), ABmpSrc.height());
    // A 1-bit picture is written as a BMP in memory, so that BMPMonoToRasterStr works out its
    // palette and its dots are used without a threshold.
    if (ABmpSrc.format() == QImage::Format_Mono || ABmpSrc.format() == QImage::Format_MonoLSB) {
        QByteArray bmp;
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        ABmpSrc.save(&b, "BMP");
        BMPMonoToRasterStr(bmp, true, AWidth, AHeight, ARasterStr);
        return;
    }
    QImage img;
    if (ABmpSrc.hasAlphaChannel()) {
        // Transparent parts are paper.
        img = QImage(ABmpSrc.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.drawImage(0, 0, ABmpSrc);
    } else {
        // The loop below reads each dot as a QRgb, which needs 32 bits per dot.
        img = ABmpSrc.format() == QImage::Format_RGB32 ? ABmpSrc : ABmpSrc.convertToFormat(QImage::Format_RGB32);
    }
    // The picture's own width, where the monochrome path above returns it rounded up to whole
    // bytes.
    AWidth = img.width();
    AHeight = img.height();
    const int bytesLinha = (AWidth + 7) / 8;
    // Starts as zeros and the loop only sets bits, so the padding at the end of each row stays 0.
    ARasterStr = QByteArray(qsizetype(bytesLinha) * AHeight, '\0');
    char* saida = ARasterStr.data();
    const int limiar = LowLightThreshold;
    for (int y = 0; y < AHeight; ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        char* destino = saida + qsizetype(y) * bytesLinha;
        for (int x = 0; x < AWidth; ++x) {
            const QRgb c = linha[x];
            const bool claro = luminosidade(qRed(c), qGreen(c), qBlue(c)) > limiar;
            // With InvertImg true the dark dots get the 1, otherwise the light ones; a dot exactly
            // at the threshold is dark. Dot 10 goes to byte 1 with mask 0x80 >> 2 = 0x20.
            if (claro != InvertImg)
                destino[x >> 3] = char(quint8(destino[x >> 3]) | (0x80u >> (x & 7)));
        }
    }
}

// Rows come out in whole bytes, so an AWidth of 20 gives 24 characters, and a byte 0xA0 reads
// "10100000". Bytes left over after the last full row are dropped.
void RasterStrToAscII(const QByteArray& ARasterStr, int AWidth, bool InvertImg, QStringList& AStr)
{
    AStr.clear();
    // A width below 1 would give zero bytes per row and a division by zero below.
    if (AWidth < 1)
        throw EVORaImage(QStringLiteral("RasterStrToAscII: AWidth é obrigatório"));
    const int bytesLinha = (AWidth + 7) / 8;
    const qsizetype linhas = ARasterStr.size() / bytesLinha;
    for (qsizetype l = 0; l < linhas; ++l) {
        QString texto(bytesLinha * 8, QLatin1Char('0'));
        for (int i = 0; i < bytesLinha; ++i) {
            quint8 b = quint8(ARasterStr[l * bytesLinha + i]);
            if (InvertImg)
                b = quint8(~b);
            for (int bit = 0; bit < 8; ++bit)
                if (b & (0x80u >> bit))
                    texto[i * 8 + bit] = QLatin1Char('1');
        }
        AStr.append(texto);
    }
}

// The first row sets the width. Characters other than '1' count as 0, and "101" becomes the single
// byte 0xA0 with AWidth 3.
void AscIIToRasterStr(const QStringList& AStr, int& AWidth, int& AHeight, QByteArray& ARasterStr)
{
    ARasterStr.clear();
    AHeight = int(AStr.size());
    AWidth = AStr.isEmpty() ? 0 : int(AStr.first().size());
    const int bitsLinha = (AWidth + 7) / 8 * 8;
    for (const QString& linha : AStr) {
        // Shorter rows are filled with 0 and longer ones cut, so that each row yields the same
        // number of bytes.
        const QString l = linha.leftJustified(bitsLinha, QLatin1Char('0'), true);
        for (int i = 0; i < bitsLinha; i += 8) {
            quint8 b = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (l[i + bit] == QLatin1Char('1'))
                    b |= quint8(0x80u >> bit);
            ARasterStr += char(b);
        }
    }
}

namespace {

// Slices from any "is this dot printed" source, shared by the raster and text forms.
template <typename Ponto>
void fatiarColunas(int largura, int altura, QList<QByteArray>& slices, int BytesPerSlice, Ponto ponto)
{
    slices.clear();
    if (altura <= 0)
        return;
    const int colunas = (largura + 7) / 8 * 8;
    // Without a usable slice height the whole picture goes into one slice: 50 rows need (50 + 7) /
    // 8 = 7 bytes per column.
    if (BytesPerSlice <= 0 || altura < BytesPerSlice)
        BytesPerSlice = (altura + 7) / 8;
    const int pontosFatia = BytesPerSlice * 8;
    // Rounded up, so a last partial slice is kept: 50 rows at 3 bytes, 24 rows each, make 73 / 24
    // = 3 slices, the last holding just rows 48 and 49.
    const int fatias = (altura + pontosFatia - 1) / pontosFatia;
    for (int f = 0; f < fatias; ++f) {
        // A slice runs column by column from the left, with BytesPerSlice bytes from top to bottom
        // in each and the upper dot in the high bit.
        QByteArray s(qsizetype(colunas) * BytesPerSlice, '\0');
        char* d = s.data();
        for (int c = 0; c < colunas; ++c)
            for (int k = 0; k < BytesPerSlice; ++k) {
                quint8 b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int linha = f * pontosFatia + k * 8 + bit;
                    // Places beyond the picture stay 0 and ponto is not called for them, so the
                    // sources need not handle a row past the end.
                    if (linha < altura && c < largura && ponto(linha, c))
                        b |= quint8(0x80u >> bit);
                }
                *d++ = char(b);
            }
        slices.append(s);
    }
}

} // namespace

void AscIIToColumnStr(const QStringList& AStr, int& AWidth, int& AHeight, QList<QByteArray>& slices, int BytesPerSlice)
{
    slices.clear();
    AHeight = int(AStr.size());
    AWidth = AStr.isEmpty() ? 0 : int(AStr.first().size());
    fatiarColunas(AWidth, AHeight, slices, BytesPerSlice, [&AStr](int linha, int coluna) {
        const QString& l = AStr[linha];
        // A row shorter than the first counts as blank from its end on.
        return coluna < l.size() && l[coluna] == QLatin1Char('1');
    });
}

void RasterStrToColumnStr(const QByteArray& ARasterStr, int AWidth, QList<QByteArray>& slices, int BytesPerSlice)
{
    slices.clear();
    if (AWidth < 1)
        throw EVORaImage(QStringLiteral("RasterStrToAscII: AWidth é obrigatório"));
    // Same result as going through the text rows, without building them.
    const int bytesLinha = (AWidth + 7) / 8;
    // An incomplete last row is left out.
    const int altura = int(ARasterStr.size() / bytesLinha);
    const char* r = ARasterStr.constData();
    fatiarColunas(bytesLinha * 8, altura, slices, BytesPerSlice, [r, bytesLinha](int linha, int coluna) {
        return (quint8(r[qsizetype(linha) * bytesLinha + (coluna >> 3)]) & (0x80u >> (coluna & 7))) != 0;
    });
}

// Draws one pixel per module, so any enlargement is left to the caller. Each encoding uses the
// lowest error correction level, and version 0 lets the library choose the size.
void PintarQRCode(const QString& QRCodeData, QImage& QRCodeBitmap, TQRCodeEncoding AEncoding)
{
    QRcode* qr = nullptr;
    switch (AEncoding) {
    case TQRCodeEncoding::qrAuto:
    case TQRCodeEncoding::qrNumeric:
    case TQRCodeEncoding::qrAlphanumeric: {
        // The encoder picks numeric, alphanumeric and byte segments for the text itself.
        const QByteArray bytes = QRCodeData.toUtf8();
        // QRcode_encodeString stops at the first zero byte, so a text that contains one goes
        // through the call that takes a length.
        if (!bytes.contains('\0')) {
            qr = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
            break;
        }
        qr = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L);
        break;
    }
    case TQRCodeEncoding::qrISO88591: {
        const QByteArray bytes = codificar(QRCodeData, "iso-8859-1");
        qr = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L);
        break;
    }
    case TQRCodeEncoding::qrUTF8NoBOM:
    case TQRCodeEncoding::qrUTF8BOM: {
        QByteArray bytes = QRCodeData.toUtf8();
        if (AEncoding == TQRCodeEncoding::qrUTF8BOM)
            bytes.prepend("\xEF\xBB\xBF");
        qr = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L);
        break;
    }
    }
    // The library returns null for empty input as well as for data too long for any version; the
    // text itself decides which message fits.
    if (!qr) {
        if (QRCodeData.isEmpty())
            throw EVORaImage(QStringLiteral("Texto do QR Code vazio"));
        throw EVORaImage(QStringLiteral("Texto longo demais para um QR Code (%1 caracteres)").arg(QRCodeData.size()));
    }
    // Frees the code on each way out from here on, exceptions included.
    std::unique_ptr<QRcode, void (*)(QRcode*)> guarda(qr, QRcode_free);
    const int modulos = qr->width;
    const int lado = modulos + 2; // one module of quiet zone on every side
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    // The low bit of a module's byte is its colour, and the other bits are the encoder's own
    // marks. The added 1 in row and column steps over the quiet zone; a code of 21 modules makes a
    // picture of 23 by 23.
    for (int y = 0; y < modulos; ++y) {
        auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y + 1));
        for (int x = 0; x < modulos; ++x)
            if (qr->data[y * modulos + x] & 1)
                linha[x + 1] = 0xFF000000u;
    }
    QRCodeBitmap = img;
}

void VerificarLarguraImagem(int LarguraImagem, int LarguraPapel)
{
    // A paper width of 0 or less means no limit.
    if (LarguraPapel > 0 && LarguraImagem > LarguraPapel)
        throw EVORaImage(QStringLiteral("A imagem tem %1 pontos de largura e o papel só comporta %2 pontos")
                             .arg(LarguraImagem)
                             .arg(LarguraPapel));
}

// Called before the raster is allocated or a picture decoded, so sizes out of range cost no
// memory. An empty QImage, 0 by 0, is refused here too.
void VerificarTamanhoImagem(qint64 largura, qint64 altura)
{
    if (largura < 1 || largura > LarguraMaximaImagem)
        throw EVORaImage(QStringLiteral("A imagem tem %1 pontos de largura; a impressora imprime de 1 a %2 pontos")
                             .arg(largura)
                             .arg(LarguraMaximaImagem));
    if (altura < 1 || altura > AlturaMaximaImagem)
        throw EVORaImage(QStringLiteral("A imagem tem %1 pontos de altura; a impressora imprime de 1 a %2 pontos")
                             .arg(altura)
                             .arg(AlturaMaximaImagem));
}

// On both paths a 1 bit means a printed dot, and the raster is ready before the paper width is
// checked.
void ImagemParaRasterStr(const QByteArray& dados, int& AWidth, int& AHeight, QByteArray& ARasterStr, int LarguraMaxima)
{
    if (IsBMP(dados, true)) {
        BMPMonoToRasterStr(dados, true, AWidth, AHeight, ARasterStr);
    } else {
        // The header's size is checked before the picture is decoded, so a small file that
        // claims a huge picture never takes the memory it asks for.
        QByteArray copia = dados;
        QBuffer b(&copia);
        b.open(QIODevice::ReadOnly);
        QImageReader leitor(&b);
        if (!leitor.canRead())
            throw EVORaImage(QStringLiteral("Formato de imagem não reconhecido"));
        // Comes from the reader before any dots are decoded; a format that cannot tell its size in
        // advance is refused.
        const QSize tamanho = leitor.size();
        if (!tamanho.isValid())
            throw EVORaImage(QStringLiteral("Formato de imagem não reconhecido"));
        VerificarTamanhoImagem(tamanho.width(), tamanho.height());
        QImage img;
        if (!leitor.read(&img))
            throw EVORaImage(QStringLiteral("Imagem inválida: %1").arg(leitor.errorString()));
        BitmapToRasterStr(img, true, AWidth, AHeight, ARasterStr, 127);
    }
    // A monochrome BMP is measured by its rounded width: one of 380 dots counts as 384.
    VerificarLarguraImagem(AWidth, LarguraMaxima);
}

} // namespace quorel
