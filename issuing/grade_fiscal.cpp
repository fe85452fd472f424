/*
 * Builds and fills the grids of the fiscal screens: nova creates an empty one, celula fills a
 * position, titulos marks the search column. Nothing is kept between calls, and callers set the
 * row count before filling cells.
 */
#include "issuing/grade_fiscal.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace quorel::issuing::grade {

namespace {
const QColor kImpar(231, 236, 241);
const QColor kPar(245, 248, 250);
} // namespace

QTableWidget* nova(QWidget* pai, const QStringList& titulos, double pontos)
{
    auto* g = new QTableWidget(pai);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: rgb(192, 192, 192); color: black; font-weight: bold; }"));
    g->horizontalHeader()->setStretchLastSection(true);
    QFont f = g->font();
    f.setPointSizeF(pontos);
    g->setFont(f);
    g->horizontalHeader()->setFont(f);
    return g;
}

// The grid takes ownership of the new item, and setItem deletes the one that stood there, so
// refilling a grid does not pile up items.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita)
{
    auto* it = new QTableWidgetItem(texto);
    // A narrow column still shows its whole text under the mouse.
    if (!texto.isEmpty())
        it->setToolTip(texto);
    if (direita)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Record numbers count from 1: odd records in the first colour.
    it->setBackground(linha % 2 == 0 ? kImpar : kPar);
    g->setItem(linha, coluna, it);
}

QLabel* negrito(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Currency's raw value counts ten-thousandths: 30000 is whole and gives "3", while 25000 leaves a
// remainder of 5000 and is written with three decimals.
QString quantidade(Currency q)
{
    return q.raw() % 10000 == 0 ? QString::number(q.raw() / 10000) : q.toStringBR(3);
}

// Each title's font is set, not just the chosen one's, so the former search column loses its bold.
// An index outside the list, such as -1, leaves none in bold.
void titulos(QTableWidget* g, const QStringList& titulos, int escolhida)
{
    g->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < titulos.size(); ++i) {
        QFont f = g->horizontalHeader()->font();
        f.setBold(i == escolhida);
        if (auto* it = g->horizontalHeaderItem(i))
            it->setFont(f);
    }
}

// The order is the column order. "Total" appears twice, before and after the discount, so columns
// must be addressed by index and not by title.
QStringList titulosItens()
{
    return {QStringLiteral("Item"), QStringLiteral("Cód.Barra"), QStringLiteral("Cód."), QStringLiteral("Descrição"),
            QStringLiteral("Quantidade"), QStringLiteral("Und."), QStringLiteral("Preço"), QStringLiteral("Total"),
            QStringLiteral("Desconto"), QStringLiteral("Total")};
}

} // namespace quorel::issuing::grade
