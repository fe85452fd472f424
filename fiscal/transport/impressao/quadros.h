#pragma once
// The boxed blocks the A4 transport printouts (DACTE, DAMDFE) draw their fields in: a row of
// captioned boxes, a grey title bar, columns of lists under a caption, and the fonts they share.
// Widths are layout units; the printouts are 740 units wide.
#include "base/listadona.h"
#include "fiscal/impressao/folha.h"
#include "fiscal/impressao/relatorio_dfe.h"

#include <QImage>

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorel::impressao {

constexpr double LarguraRetrato = 740;

relatorio::Fonte fLegenda(); // captions: Arial 5
relatorio::Fonte fValor(); // values: Arial 7
relatorio::Fonte fTitulo(); // title bars: Arial 7 bold
relatorio::Fonte fLista(); // document lists: Courier New 5

struct Campo {
    QString legenda, valor;
    double largura = 0; // 0: the rest of the row
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

// A row of boxed fields from x0 to `direita`; the last field takes what is left. Returns the
// row's foot.
double linhaCampos(Banda& b, double y, double h, const QList<Campo>& campos, double x0 = 0,
                   double direita = LarguraRetrato);
// A grey title bar; returns its foot.
double barraTitulo(Banda& b, double y, const QString& texto, double x = 0, double w = LarguraRetrato);
// Columns of lists: each a boxed caption over one line per entry, the last column taking what is
// left up to `direita`, all as tall as the longest (at least `minimo`). Returns the foot.
double colunasListas(Banda& b, double y, const QList<std::pair<QString, QStringList>>& colunas,
                     const QList<double>& larguras, double x0 = 0, double direita = LarguraRetrato,
                     double minimo = 24);

// With ExpandeLogoMarca, the logo fills the issuer block of that size (placed and stretched as
// ExpandeLogoMarcaConfig says) and true is returned; otherwise nothing is drawn and the block
// keeps the issuer's name and address.
bool logoExpandido(Banda& b, const RAVOrIViReport& config, const QImage& logo, double largura, double altura);

// A model list walked in a range-for loop.
template <typename T>
struct Itens {
    const TListaDona<T>& lista;
    struct It {
        const TListaDona<T>* l;
        qsizetype i;
        const T& operator*() const { return (*l)[i]; }
        It& operator++()
        {
            ++i;
            return *this;
        }
        bool operator!=(const It& o) const { return i != o.i; }
    };
    It begin() const { return {&lista, 0}; }
    It end() const { return {&lista, lista.Count()}; }
};
template <typename T>
Itens<T> itens(const TListaDona<T>& l) { return {l}; }

// One text per item of a model list.
template <typename Item, typename F>
QStringList cada(const TListaDona<Item>& lista, F f)
{
    QStringList r;
    for (const Item& i : itens(lista))
        r << f(i);
    return r;
}

} // namespace quorel::impressao
