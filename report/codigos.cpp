/*
 * Turns text into lists of filled rectangles scaled to a box, using zint for bar codes and
 * qrencode for QR codes. Both functions follow the same path: encode the content, throw Erro if
 * the library refuses it, then map the library's own units onto the box. The library objects are
 * held by unique_ptr, so they are released on a throw as well as on return.
 */
#include "report/codigos.h"

#include "base/errors.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

namespace quorel::relatorio {

namespace {

struct LiberaSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

QList<QRectF> barrasCodigo(const QString& simbologia, const QString& conteudo, const QRectF& caixa)
{
    const QString s = simbologia.trimmed().toUpper();
    int id = 0;
    QString dados = conteudo.trimmed();
    // An empty symbology means Code 128; names match in any case because s is upper-cased.
    if (s == u"CODE128" || s.isEmpty())
        id = BARCODE_CODE128;
    else if (s == u"I2OF5" || s == u"ITF" || s == u"INTERLEAVED2OF5")
        id = BARCODE_C25INTER;
    else if (s == u"EAN13" || s == u"EAN")
        id = BARCODE_EANX;
    else
        throw Erro(QStringLiteral("Simbologia de código de barras desconhecida: ") + simbologia);

    // Interleaved 2 of 5 encodes digits in pairs, so "123" becomes "0123".
    if (id == BARCODE_C25INTER && dados.size() % 2 == 1)
        dados.prepend(QLatin1Char('0'));
    if (id == BARCODE_EANX && dados.size() != 12 && dados.size() != 13)
        throw Erro(QStringLiteral("Código de barras inválido (%1): o EAN-13 tem 12 ou 13 dígitos").arg(s));

    std::unique_ptr<zint_symbol, LiberaSimbolo> sym(ZBarcode_Create());
    sym->symbology = id;
    sym->show_hrt = 0;
    sym->whitespace_width = 0;
    sym->height = 50.0f;
    sym->input_mode = UNICODE_MODE;
    const QByteArray bytes = dados.toUtf8();
    const int r = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                    int(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings and still give a usable drawing.
    if (r >= ZINT_ERROR || !sym->vector)
        throw Erro(QStringLiteral("Código de barras inválido (%1): %2").arg(s, QString::fromLatin1(sym->errtxt)));

    QList<QRectF> barras;
    // Each axis scales on its own, so the symbol fills the box exactly. With a box 60 wide and a
    // vector 120 wide, kx is 0.5, and a bar at 10 of width 4 starts 5 from the left edge and is 2
    // wide.
    const double kx = caixa.width() / sym->vector->width;
    const double ky = caixa.height() / sym->vector->height;
    for (const zint_vector_rect* v = sym->vector->rectangles; v; v = v->next) {
        if (v->colour > 0 && v->colour != 7)
            continue; // only foreground (black) bars
        barras << QRectF(caixa.left() + v->x * kx, caixa.top() + v->y * ky, v->width * kx, v->height * ky);
    }
    return barras;
}

QList<QRectF> barrasQRCode(const QString& conteudo, const QRectF& caixa)
{
    const QByteArray bytes = conteudo.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the data.
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeData(int(bytes.size()),
                                                                    reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                                    0, QR_ECLEVEL_M),
                                                  QRcode_free);
    if (!qr)
        throw Erro(QStringLiteral("Não foi possível gerar o QR Code: conteúdo longo demais"));
    const int n = qr->width;
    // The shorter side sets the square and the spare room is split evenly. In a 40 by 30 box lado
    // is 30 and x0 lies 5 in from the left; with 25 modules, m is 1.2.
    const double lado = std::min(caixa.width(), caixa.height());
    const double m = lado / n;
    const double x0 = caixa.left() + (caixa.width() - lado) / 2;
    const double y0 = caixa.top() + (caixa.height() - lado) / 2;
    QList<QRectF> barras;
    for (int y = 0; y < n; ++y) {
        int x = 0;
        while (x < n) {
            // Only the lowest bit tells dark from light; the other bits describe the module's
            // role.
            if (!(qr->data[y * n + x] & 1)) {
                ++x;
                continue;
            }
            int fim = x;
            while (fim < n && (qr->data[y * n + fim] & 1))
                ++fim;
            // One rectangle per run of dark modules in the row.
            barras << QRectF(x0 + x * m, y0 + y * m, (fim - x) * m, m);
            x = fim;
        }
    }
    return barras;
}

} // namespace quorel::relatorio
