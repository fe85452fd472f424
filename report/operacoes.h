#pragma once
// What a laid-out report is: pages holding drawing operations in millimetres from the top left
// corner of the paper. The layout produces them without touching a paint device, so tests can
// read them; one painter replays them on a PDF file, a printer or the preview.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

namespace quorel::relatorio {

// A font as the layouts name it. Families are the names the layouts use ("Arial",
// "Times New Roman", "Courier New"); they are drawn with metric-compatible free fonts.
struct Fonte {
    QString nome = QStringLiteral("Arial");
    double tamanho = 8.0; // points
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool operator==(const Fonte&) const = default;
};

enum class TipoBanda {
    CabecalhoPagina,
    Titulo,
    CabecalhoColunas,
    CabecalhoSecao,
    CabecalhoGrupo,
    Detalhe,
    RodapeGrupo,
    RodapeSecao,
    Sumario,
    RodapePagina
};

enum class TipoOperacao {
    Texto,
    Linha,
    Retangulo,
    Imagem,
    Barras
};

struct Operacao {
    TipoOperacao tipo = TipoOperacao::Texto;
    TipoBanda banda = TipoBanda::Detalhe;
    // Texto, Retangulo, Imagem, Barras: the box; Linha: from topLeft to bottomRight.
    QRectF caixa;

    // Texto: lines already broken to the box width, each drawn one line height below the other.
    QStringList linhas;
    Fonte fonte;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop;
    double alturaLinha = 0; // mm
    QColor cor = Qt::black;
    // The value behind a text made of one field or total, for spreadsheet export.
    QVariant valor;

    // Linha and Retangulo: pen width in mm (0 = no border for a rectangle).
    double espessura = 0.2;
    // Retangulo: fill colour (invalid = none).
    QColor preenchimento;

    // Imagem
    QImage imagem;
    bool manterProporcao = true;

    // Barras: filled rectangles (page coordinates, mm) of a bar code or QR code, and what it holds.
    QList<QRectF> barras;
    QString conteudo;
    QString simbologia;

    QString texto() const { return linhas.join(QLatin1Char('\n')); }
};

struct Pagina {
    QList<Operacao> operacoes;
    QSizeF papel; // empty: the document's paper
};

struct Documento {
    QString titulo;
    QSizeF papel {210.0, 297.0}; // mm, as printed (landscape already swapped)
    QList<Pagina> paginas;

    QSizeF papelDa(qsizetype pagina) const
    {
        return pagina >= 0 && pagina < paginas.size() && !paginas[pagina].papel.isEmpty() ? paginas[pagina].papel : papel;
    }
};

// Several documents as one job (one print, one preview, one PDF): each keeps its own pages,
// numbering and paper, so "Pág.1 de 2" of the first is followed by "Pág.1 de 1" of the second.
Documento juntarDocumentos(const QList<Documento>& documentos);

} // namespace quorel::relatorio
