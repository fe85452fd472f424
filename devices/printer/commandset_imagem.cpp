// Images and logos of the command sets: pictures become raster bytes (devices/printer/raster.h) and
// the raster bytes become each model's image command.
#include "devices/printer/commandset.h"

#include "devices/printer/posprinter.h"
#include "devices/printer/raster.h"

#include <QFile>

namespace quorel {

namespace {

QByteArray lerArquivoImagem(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        throw EPosPrinterException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
    return f.readAll();
}

} // namespace

QByteArray TVORaPosPrinterClass::ComandoImprimirImagemArquivo(const QString& arquivo)
{
    if (arquivo.isEmpty())
        return {};
    int w = 0, h = 0;
    QByteArray raster;
    ImagemParaRasterStr(lerArquivoImagem(arquivo), w, h, raster);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

QByteArray TVORaPosPrinterClass::ComandoGravarLogoArquivo(const QString& arquivo)
{
    if (arquivo.isEmpty())
        return {};
    int w = 0, h = 0;
    QByteArray raster;
    ImagemParaRasterStr(lerArquivoImagem(arquivo), w, h, raster);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

QByteArray TVORaPosPrinterClass::ComandoImprimirImagemStream(const QByteArray& bmp)
{
    int w = 0, h = 0;
    QByteArray raster;
    BMPMonoToRasterStr(bmp, true, w, h, raster);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

QByteArray TVORaPosPrinterClass::ComandoGravarLogoStream(const QByteArray& bmp)
{
    int w = 0, h = 0;
    QByteArray raster;
    BMPMonoToRasterStr(bmp, true, w, h, raster);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

QByteArray TVORaPosPrinterClass::ComandoImprimirImagemAscII(const QByteArray& linhas)
{
    QStringList rows;
    for (const QByteArray& l : linhas.split('\n')) {
        const QByteArray t = l.trimmed();
        if (!t.isEmpty())
            rows << QString::fromLatin1(t);
    }
    int w = 0, h = 0;
    QByteArray raster;
    AscIIToRasterStr(rows, w, h, raster);
    if (raster.isEmpty() || w <= 0 || h <= 0)
        return {};
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

namespace escpos {

QByteArray ComandoImprimirImagemColumnStr(TVORaPosPrinterClass& cs, const QByteArray& raster, int largura, int altura,
                                          bool pularLinha)
{
    if (raster.isEmpty() || largura <= 0 || altura <= 0)
        return {};
    QList<QByteArray> fatias;
    RasterStrToColumnStr(raster, largura, fatias, 3);
    // ESC * 33 takes 3 bytes per column; a picture lower than 3 dots comes back in
    // 1-byte slices, completed here with blank dots.
    const int colunas = ((largura + 7) / 8) * 8;
    QByteArray r = cs.ComandoEspacoEntreLinhas(16);
    for (QByteArray f : fatias) {
        const qsizetype porColuna = f.size() / colunas;
        if (porColuna != 3) {
            QByteArray completa;
            completa.reserve(colunas * 3);
            for (int c = 0; c < colunas; ++c)
                completa += f.mid(c * porColuna, std::min<qsizetype>(porColuna, 3))
                    + QByteArray(3 - std::min<qsizetype>(porColuna, 3), '\0');
            f = completa;
        }
        r += QByteArray("\x1B\x2A\x21", 3) + w16(colunas) + f;
        if (pularLinha)
            r += cs.Cmd.PuloDeLinha;
    }
    r += cs.ComandoEspacoEntreLinhas(cs.PosPrinter ? cs.PosPrinter->EspacoEntreLinhas : 0);
    return r;
}

QByteArray ComandoGravarLogoLegado(const QByteArray& raster, int largura, int altura)
{
    // FS q counts the width in groups of 8 dots and the height in bytes; the data is the
    // picture column by column, one slice as tall as the picture.
    const int x = (largura + 7) / 8;
    const int y = (altura + 7) / 8;
    QList<QByteArray> fatias;
    RasterStrToColumnStr(raster, largura, fatias, y);
    QByteArray dados = fatias.isEmpty() ? QByteArray() : fatias.first();
    const qsizetype tamanho = qsizetype(x) * 8 * y;
    if (dados.size() < tamanho)
        dados.append(QByteArray(tamanho - dados.size(), '\0'));
    dados.truncate(tamanho);
    return QByteArray("\x1C\x71\x01", 3) + w16(x) + w16(y) + dados;
}

} // namespace escpos

} // namespace quorel
