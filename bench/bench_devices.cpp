// Picture conversion for receipt printers: a full-width logo and a receipt's QR code; the tag
// language on a hostile text.
#include "devices/printer/raster.h"
#include "devices/printer/tags.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

QImage Logo576()
{
    QImage img(576, 180, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
        p.setBrush(QColor::fromHsv((i * 15) % 360, 200, 40 + i * 8));
        p.drawEllipse(i * 24, (i * 37) % 120, 40, 60);
    }
    return img;
}

void BM_LogoRaster576(benchmark::State& state)
{
    const QImage logo = Logo576();
    int w = 0, h = 0;
    QByteArray raster;
    for (auto _ : state) {
        BitmapToRasterStr(logo, true, w, h, raster, 127);
        benchmark::DoNotOptimize(raster.data());
    }
}
BENCHMARK(BM_LogoRaster576)->Unit(benchmark::kMicrosecond);

void BM_LogoColumns576(benchmark::State& state)
{
    int w = 0, h = 0;
    QByteArray raster;
    BitmapToRasterStr(Logo576(), true, w, h, raster, 127);
    QList<QByteArray> fatias;
    for (auto _ : state) {
        RasterStrToColumnStr(raster, w, fatias, 3);
        benchmark::DoNotOptimize(fatias.data());
    }
}
BENCHMARK(BM_LogoColumns576)->Unit(benchmark::kMicrosecond);

void BM_QRCode200Bytes(benchmark::State& state)
{
    QString texto;
    while (texto.size() < 200)
        texto += QStringLiteral("https://www.fazenda.sp.gov.br/nfce/qrcode?p=35240612345678000190650010000000011000000019|2|1|1|");
    texto.truncate(200);
    QImage qr;
    int w = 0, h = 0;
    QByteArray raster;
    for (auto _ : state) {
        PintarQRCode(texto, qr, TQRCodeEncoding::qrUTF8NoBOM);
        BitmapToRasterStr(qr, true, w, h, raster, 127);
        benchmark::DoNotOptimize(raster.data());
    }
}
BENCHMARK(BM_QRCode200Bytes)->Unit(benchmark::kMicrosecond);

// A receipt text full of alignment blocks that are never closed: each opening tag looks for its
// closing tag, and the work must grow with the text, not with its square.
void BM_UnclosedBlockTags(benchmark::State& state)
{
    TVORaTagProcessor p;
    preencherTagsPosPrinter(p);
    QByteArray texto;
    for (int64_t i = 0; i < state.range(0); ++i)
        texto += "<ad>";
    for (auto _ : state)
        benchmark::DoNotOptimize(p.DecodificarTagsFormatacao(texto));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnclosedBlockTags)->RangeMultiplier(4)->Range(2500, 40000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
