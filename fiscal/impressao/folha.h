#pragma once
// The A4 printouts of the fiscal documents are drawn band by band in layout units of 1/96 inch
// (the units the layouts are given in) and laid out on pages by a small paginator: bands that
// open every page (page header, first-page titles, column headings), bands that close a page at
// its foot, and the bands of the body, each moved to the next page when it does not fit. The
// pages are the report layer's drawing operations, so the report layer's painter prints them,
// writes the PDF and shows the preview.
#include "report/operacoes.h"

#include <QHash>
#include <QMarginsF>
#include <functional>

namespace quorel::impressao {

constexpr double MmPorUnidade = 25.4 / 96.0;
constexpr double mm(double u) { return u * MmPorUnidade; }
constexpr double unidades(double milimetros) { return milimetros / MmPorUnidade; }

// A font from a character height in layout units (points are three quarters of it).
relatorio::Fonte fonteAltura(const QString& nome, double alturaCaractere, bool negrito = false);
relatorio::Fonte fontePontos(const QString& nome, double pontos, bool negrito = false);

// One band being drawn; positions and sizes in layout units from its top left corner.
class Banda {
public:
    explicit Banda(double altura = 0)
        : m_altura(altura)
    {
    }

    double altura() const { return m_altura; }
    void setAltura(double altura) { m_altura = altura; }
    // Where this band landed is recorded under this name (page and top), for the page's
    // background (a watermark placed between two bands, for instance).
    QString marca;

    // A text in a box: broken at its own line breaks and, with `quebrar`, wrapped to the width;
    // the box (and the band) grow to show every line. Returns the text's height.
    double texto(double x, double y, double largura, double altura, const QString& texto, const relatorio::Fonte& fonte,
                 Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop, bool quebrar = false,
                 const QColor& cor = Qt::black);
    // The lines the text would take in a box of that width.
    static QStringList linhasTexto(const QString& texto, const relatorio::Fonte& fonte, double largura, bool quebrar);
    static double alturaLinha(const relatorio::Fonte& fonte);
    void linha(double x1, double y1, double x2, double y2, double espessuraMm = 0.2);
    void retangulo(double x, double y, double largura, double altura, double espessuraMm = 0.2,
                   const QColor& preenchimento = QColor());
    void imagem(double x, double y, double largura, double altura, const QImage& imagem, bool manterProporcao = true);
    // Bar codes of the report layer ("CODE128", ...); nothing for an empty content.
    void codigoBarras(double x, double y, double largura, double altura, const QString& simbologia,
                      const QString& conteudo);
    void qrcode(double x, double y, double largura, double altura, const QString& conteudo);
    // A field of a boxed block: its caption one unit below the top, its value standing on the
    // box's foot.
    void campo(double x, double y, double largura, double altura, const QString& legenda, const QString& valor,
               const relatorio::Fonte& fonteLegenda, const relatorio::Fonte& fonteValor,
               Qt::Alignment alinhamento = Qt::AlignLeft);
    // A horizontal dashed line (cut lines).
    void linhaTracejada(double x1, double x2, double y, double traco = 3, double espaco = 3);

    // Everything drawn, in millimetres from the band's top left corner.
    const QList<relatorio::Operacao>& operacoes() const { return m_ops; }
    QList<relatorio::Operacao>& operacoes() { return m_ops; }
    // Moves everything drawn so far (units).
    void deslocar(double dx, double dy);
    // Appends another band's drawing, moved down by dy (units); the band grows to hold it.
    void anexar(const Banda& outra, double dy);

private:
    void crescer(double fundo) { m_altura = std::max(m_altura, fundo); }
    void simbolo(const QRectF& caixa, const QString& simbologia, const QString& conteudo, QList<QRectF> barras);
    double m_altura = 0;
    QList<relatorio::Operacao> m_ops;
};

class Paginador {
public:
    // Paper and margins in millimetres.
    Paginador(const QSizeF& papel, const QMarginsF& margens);

    // Bands that open page n (1-based), in order: page headers, the first page's titles,
    // column headings.
    std::function<QList<Banda>(int pagina)> abertura;
    // Bands that close page n at its foot, top to bottom; their room is kept free on that page.
    std::function<QList<Banda>(int pagina)> rodape;
    // Drawn behind everything on page n; gets the tops (units from the page's top edge) of the
    // marked bands that landed there, and their bottoms under the mark + ":fundo".
    std::function<QList<relatorio::Operacao>(int pagina, const QHash<QString, double>& marcas)> fundo;

    // Puts a band of the body on the page; a band that does not fit goes to the next page, and
    // one taller than a whole page is cut between the lines of its texts.
    void colocar(const Banda& banda);
    void novaPagina();
    int pagina() const { return m_pagina; }
    // The page's usable width in units.
    double larguraUtil() const;
    // Room left on the current page, in units.
    double restante() const;
    // "[PAGE#]" and "[TOTALPAGES#]" in texts become the page number and the page count.
    relatorio::Documento terminar(const QString& titulo);

private:
    void abrir();
    void fechar();
    void emitir(const Banda& banda);

    QSizeF m_papel;
    QMarginsF m_margens;
    relatorio::Documento m_doc;
    relatorio::Pagina m_atual;
    bool m_aberta = false;
    bool m_conteudo = false;
    int m_pagina = 0;
    double m_y = 0; // mm from the paper's top
    double m_limite = 0; // mm
    QList<Banda> m_rodape;
    QHash<QString, double> m_marcas;
};

} // namespace quorel::impressao
