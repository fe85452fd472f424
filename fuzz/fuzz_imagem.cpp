// Picture files as the printer takes them (BMP, PNG and whatever the image reader knows), and
// the header tests and raster conversions that follow a successful decode.
#include "devices/printer/raster.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray dados(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quorel::IsBMP(dados, true);
    (void)quorel::IsPNG(dados, true);
    (void)quorel::IsPCX(dados, true);
    try {
        QByteArray copia = dados;
        QBuffer b(&copia);
        b.open(QIODevice::ReadOnly);
        quint32 w32, h32;
        quint8 a, c, d, e, f;
        quorel::PNGInfoIHDR(b, w32, h32, a, c, d, e, f);
    } catch (const quorel::Erro&) {
    }
    int w = 0, h = 0;
    QByteArray raster;
    try {
        quorel::BMPMonoToRasterStr(dados, true, w, h, raster);
    } catch (const quorel::Erro&) {
    }
    try {
        quorel::ImagemParaRasterStr(dados, w, h, raster, 576);
        QList<QByteArray> fatias;
        quorel::RasterStrToColumnStr(raster, w, fatias, 3);
    } catch (const quorel::Erro&) {
    }
    return 0;
}
