/*
 * Draws captioned boxes, title bars, list columns and the expanded logo into a band, in layout
 * units with y growing downwards. The row, title and list helpers return the foot of what they
 * drew, so a caller stacks blocks by passing each result as the next y. The logo helper works from
 * the band's corner instead and answers whether it drew.
 */
#include "fiscal/transport/impressao/quadros.h"

#include "fiscal/impressao/dfe_report.h"

namespace quorel::impressao {

using relatorio::Fonte;

namespace {
const QColor CinzaTitulo(0xE5, 0xE5, 0xE5);
} // namespace

Fonte fLegenda() { return fontePontos(QStringLiteral("Arial"), 5); }
Fonte fValor() { return fontePontos(QStringLiteral("Arial"), 7); }
Fonte fTitulo() { return fontePontos(QStringLiteral("Arial"), 7, true); }
Fonte fLista() { return fontePontos(QStringLiteral("Courier New"), 5); }

double linhaCampos(Banda& b, double y, double h, const QList<Campo>& campos, double x0, double direita)
{
    double x = x0;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const Campo& c = campos[i];
        // A width of 0 runs to the right edge, so it suits only the last field: one set earlier
        // leaves no room for those after it.
        const double w = (c.largura <= 0 || i == campos.size() - 1) ? direita - x : c.largura;
        b.retangulo(x, y, w, h);
        b.campo(x, y, w, h, c.legenda, c.valor, fLegenda(), fValor(), c.alinhamento);
        x += w;
    }
    return y + h;
}

double barraTitulo(Banda& b, double y, const QString& texto, double x, double w)
{
    b.retangulo(x, y, w, 11, 0.2, CinzaTitulo);
    b.texto(x, y + 1, w, 9, texto, fTitulo(), Qt::AlignHCenter | Qt::AlignTop);
    return y + 11;
}

double colunasListas(Banda& b, double y, const QList<std::pair<QString, QStringList>>& colunas, const QList<double>& larguras,
                     double x0, double direita, double minimo)
{
    const double passo = Banda::alturaLinha(fValor());
    qsizetype linhas = 1;
    for (const auto& c : colunas)
        linhas = std::max(linhas, c.second.size());
    // 10 units hold the caption and 2 close the box; three entries need 12 plus three line
    // heights, unless `minimo` is more.
    const double h = std::max(minimo, 10 + passo * double(linhas) + 2);
    double x = x0;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const double w = i == colunas.size() - 1 ? direita - x : larguras.value(i);
        b.retangulo(x, y, w, h);
        b.texto(x + 2, y + 1, w - 4, 8, colunas[i].first, fLegenda());
        for (qsizetype l = 0; l < colunas[i].second.size(); ++l)
            b.texto(x + 3, y + 10 + passo * double(l), w - 6, passo, colunas[i].second[l], fValor());
        x += w;
    }
    return y + h;
}

bool logoExpandido(Banda& b, const RAVOrIViReport& config, const QImage& logo, double largura, double altura)
{
    if (!config.ExpandeLogoMarca || logo.isNull())
        return false;
    // A margin of 2 units on each side; AjustarLogo then changes the box and both flags in place,
    // so the image must be drawn after it.
    QRectF caixa(2, 2, largura - 4, altura - 4);
    bool dimensionar = true, esticar = false;
    TDFeReportFortes::AjustarLogo(caixa, dimensionar, esticar, config.ExpandeLogoMarcaConfig());
    b.imagem(caixa.x(), caixa.y(), caixa.width(), caixa.height(), logo, !esticar);
    return true;
}

} // namespace quorel::impressao
