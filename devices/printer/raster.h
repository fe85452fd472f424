#pragma once
// Pictures into the bit patterns printers take.
//
// Raster string: one bit per dot, rows of ceil(width/8) bytes from the top, the leftmost dot
// in the most significant bit, 1 = printed dot, no padding between rows.
// Text rows: one string of "0"/"1" per dot row.
// Column list: one byte string per horizontal slice; for each dot column from the left, N
// bytes covering N*8 dot rows from the top, the topmost dot in the most significant bit.
#include "base/errors.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

class QIODevice;

namespace quorel {

class EVORaImage : public Erro {
public:
    using Erro::Erro;
};

// The largest picture any receipt printer can print: the widest roll (112 mm) at the finest
// head takes well under 2048 dots, and 16384 rows are two metres of paper. A picture outside
// these bounds is refused before any memory is taken for it.
constexpr int LarguraMaximaImagem = 2048;
constexpr int AlturaMaximaImagem = 16384;

// Refuses (EVORaImage, Portuguese message) a size outside 1..LarguraMaximaImagem by
// 1..AlturaMaximaImagem.
void VerificarTamanhoImagem(qint64 largura, qint64 altura);

enum class TQRCodeEncoding {
    qrAuto,
    qrNumeric,
    qrAlphanumeric,
    qrISO88591,
    qrUTF8NoBOM,
    qrUTF8BOM
};

// Header tests; the stream is left where it was.
bool IsBMP(QIODevice& stream, bool CheckMonochrome);
bool IsPNG(QIODevice& stream, bool CheckMonochrome);
bool IsPCX(QIODevice& stream, bool CheckMonochrome);
bool IsBMP(const QByteArray& dados, bool CheckMonochrome);
bool IsPNG(const QByteArray& dados, bool CheckMonochrome);
bool IsPCX(const QByteArray& dados, bool CheckMonochrome);

// Reads the PNG header chunk; "Imagem não é PNG" when the signature is wrong. Outputs stay
// 0 when no header chunk is found.
void PNGInfoIHDR(QIODevice& stream, quint32& Width, quint32& Height, quint8& BitDepth, quint8& ColorType,
                 quint8& CompressionMethod, quint8& FilterMethod, quint8& InterlaceMethod);

// A 1-bit BMP into a raster string. The width is rounded up to whole bytes. With Inverter,
// the picture's dark dots become printed dots (whatever the order of its two-colour palette).
void BMPMonoToRasterStr(QIODevice& stream, bool Inverter, int& AWidth, int& AHeight, QByteArray& ARasterStr);
void BMPMonoToRasterStr(const QByteArray& dados, bool Inverter, int& AWidth, int& AHeight, QByteArray& ARasterStr);

// Any picture into a raster string. A dot is 1 when its luminosity (0.3 R + 0.59 G + 0.11 B,
// truncated) is above the threshold, the other way round with Inverter; transparent parts
// count as white paper. A 1-bit picture goes through BMPMonoToRasterStr (printed = dark).
void BitmapToRasterStr(const QImage& ABmpSrc, bool InvertImg, int& AWidth, int& AHeight, QByteArray& ARasterStr,
                       quint8 LowLightThreshold = 127);

void RasterStrToAscII(const QByteArray& ARasterStr, int AWidth, bool InvertImg, QStringList& AStr);
void AscIIToRasterStr(const QStringList& AStr, int& AWidth, int& AHeight, QByteArray& ARasterStr);
void RasterStrToColumnStr(const QByteArray& ARasterStr, int AWidth, QList<QByteArray>& slices, int BytesPerSlice = 3);
void AscIIToColumnStr(const QStringList& AStr, int& AWidth, int& AHeight, QList<QByteArray>& slices, int BytesPerSlice = 3);

// A colour value with red in bits 0-7, green in 8-15 and blue in 16-23.
void RedGreenBlue(quint32 rgb, quint8& Red, quint8& Green, quint8& Blue);

// A QR code of the text, one pixel per module with a quiet zone of one module, black on white.
void PintarQRCode(const QString& QRCodeData, QImage& QRCodeBitmap, TQRCodeEncoding AEncoding = TQRCodeEncoding::qrUTF8NoBOM);

// Picture file contents (BMP, PNG, any format the image reader knows) into a raster string
// with dark dots printed. With LarguraMaxima above 0, a picture wider than that (the paper)
// is refused with a message saying both widths.
void ImagemParaRasterStr(const QByteArray& dados, int& AWidth, int& AHeight, QByteArray& ARasterStr, int LarguraMaxima = 0);

// "A imagem tem N pontos de largura e o papel só comporta M pontos" when it does not fit.
void VerificarLarguraImagem(int LarguraImagem, int LarguraPapel);

} // namespace quorel
