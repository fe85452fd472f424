#pragma once
// Bar codes and QR codes as filled rectangles inside a box (mm), ready for any paint device.
#include <QList>
#include <QRectF>
#include <QString>

namespace quorel::relatorio {

// Symbologies: "CODE128", "I2OF5" (Interleaved 2 of 5; an odd count of digits gets a leading
// zero), "EAN13" (12 digits get their check digit; 13 must carry the right one).
// Bad content raises Erro with "Código de barras inválido (" + symbology + "): " + reason.
QList<QRectF> barrasCodigo(const QString& simbologia, const QString& conteudo, const QRectF& caixa);

// A QR code (UTF-8, error correction M) as a square centred in the box, with no quiet zone
// of its own (the box's surroundings are the quiet zone).
QList<QRectF> barrasQRCode(const QString& conteudo, const QRectF& caixa);

} // namespace quorel::relatorio
