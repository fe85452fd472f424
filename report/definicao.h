#pragma once
// A report definition: the page, its bands and the data sections that drive the detail bands.
// Definitions are kept as files of our own format (JSON) and read with lerDefinicao().
#include "report/operacoes.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <optional>

namespace quorel::relatorio {

enum class TipoElemento {
    Texto,
    Linha,
    Retangulo,
    Imagem,
    CodigoBarras,
    QRCode
};

struct Elemento {
    TipoElemento tipo = TipoElemento::Texto;
    QRectF caixa; // mm, relative to the band's top left corner
    // Texto: literal text with expressions in square brackets ("Pág.[PAGE#]", "[frxDBRel.NOME]").
    // CodigoBarras, QRCode: the expression text giving the content.
    // Imagem: an expression giving picture bytes or a file name.
    QString texto;
    Fonte fonte;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    QString formato; // mask for numbers (",0.00") or dates ("dd/MM/yyyy")
    bool cresce = false; // text wraps and the band grows to show all of it
    double fonteMinima = 0; // above 0: the font shrinks, down to this size, until the text fits the width
    double espessura = 0.2; // Linha, Retangulo (border; 0 = none)
    QColor preenchimento; // Retangulo
    QColor cor = Qt::black; // Texto
    bool esticar = false; // Linha, Retangulo: grows with the band's height
    QString simbologia; // CodigoBarras: "CODE128", "I2OF5", "EAN13"
};

struct Banda {
    double altura = 0; // mm; the band may grow with its texts
    QList<Elemento> elementos;
    bool apenasPrimeiraPagina = false; // page header/footer: only on the first page
    bool excetoPrimeiraPagina = false; // page header/footer: on every page but the first
    bool novaPagina = false; // group header: each group starts on a new page
};

struct Grupo {
    QString expressao; // e.g. "[frxDBRel.CLIENTE]": a new group starts when its value changes
    std::optional<Banda> cabecalho;
    std::optional<Banda> rodape;
    bool novaPagina = false;
};

// A level of data: one detail band per row of its dataset, with groups around the rows and
// nested sections printed under each row (sub-details).
struct Secao {
    QString conjunto;
    // Sub-detail link: only rows whose campoDetalhe equals the master row's campoMestre.
    QString campoMestre;
    QString campoDetalhe;
    std::optional<Banda> cabecalho;
    Banda detalhe;
    std::optional<Banda> rodape;
    QList<Grupo> grupos; // outermost first
    QList<Secao> subsecoes;
};

struct Definicao {
    QString nome;
    QSizeF papel {210.0, 297.0}; // mm, portrait
    bool paisagem = false;
    QMarginsF margens {10.0, 10.0, 10.0, 10.0}; // left, top, right, bottom (mm)
    std::optional<Banda> cabecalhoPagina;
    std::optional<Banda> titulo;
    std::optional<Banda> cabecalhoColunas; // repeated at the top of every page
    QList<Secao> secoes;
    std::optional<Banda> sumario;
    std::optional<Banda> rodapePagina;

    QSizeF papelImpresso() const { return paisagem ? papel.transposed() : papel; }
    double larguraUtil() const { return papelImpresso().width() - margens.left() - margens.right(); }
};

// Reads and writes the JSON form. A malformed file raises Erro naming it.
Definicao lerDefinicao(const QByteArray& json, const QString& origem);
QByteArray escreverDefinicao(const Definicao& definicao);

} // namespace quorel::relatorio
