/*
 * Builds the widgets that the sales list windows have in common: grids, cells, header titles, a
 * filter bar, rows of totals and buttons, and a print panel. The builders keep no state; they put
 * new widgets into the layout or parent the caller passes, which then owns them, and hand back
 * pointers to those the caller must fill or connect. Only the print panel's exit button is
 * connected here. A print panel is built hidden and needs mostrarPainel to be placed and seen.
 */
#include "sales/telas_lista.h"

#include "app/forms/tela_registro.h"

#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::vendas {

QTableWidget* novaGrade(int colunas, bool editavel)
{
    auto* g = new QTableWidget(0, colunas);
    if (!editavel)
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An editable grid selects single cells so that one column can be typed into; a read-only one
    // selects the whole record.
    g->setSelectionBehavior(editavel ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: rgb(231, 236, 241); } "
                                    "QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    return g;
}

QLabel* rotuloGrande(const QString& texto)
{
    auto* l = new QLabel(texto);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

QTableWidgetItem* celulaDaLista(const QString& texto, bool direita, const QColor& cor)
{
    auto* it = new QTableWidgetItem(texto);
    if (direita)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The default QColor is invalid, so a cell given no colour keeps the grid's own text colour.
    if (cor.isValid())
        it->setForeground(cor);
    // Clears only the edit flag: the cell can still be selected, and stays locked even in a grid
    // created as editable.
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// The match is exact and case-sensitive, so an empty or lower-case status falls through to black.
QColor corDaSituacao(const QString& s)
{
    if (s == QLatin1String("G"))
        return QColor(0, 0, 255);
    if (s == QLatin1String("F"))
        return QColor(0, 128, 0);
    if (s == QLatin1String("C"))
        return QColor(255, 0, 0);
    return QColor(0, 0, 0);
}

// Clicks the visible, enabled button whose text starts with `prefixo`.
bool clicarBotao(QWidget* dono, const QString& prefixo)
{
    // The search covers nested children too, and a button inside a hidden panel does not count as
    // visible. The first match ends the loop, so one key press never triggers two buttons.
    for (auto* b : dono->findChildren<QPushButton*>())
        if (b->text().startsWith(prefixo) && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

void titulosEmNegrito(QTableWidget* g, const QStringList& titulos, int escolhida)
{
    g->setHorizontalHeaderLabels(titulos);
    g->horizontalHeader()->setMinimumSectionSize(40);
    for (int i = 0; i < titulos.size(); ++i)
        if (QTableWidgetItem* h = g->horizontalHeaderItem(i)) {
            // Each title starts again from the header's own font, so calling this with another
            // column removes the bold from the previous one. An index outside the list, such as
            // -1, leaves no title bold.
            QFont f = g->horizontalHeader()->font();
            f.setBold(i == escolhida);
            h->setFont(f);
        }
}

// Number, date and status columns whole, however narrow the screen's share leaves them.
void alargarParaConteudo(QTableWidget* g, const QList<int>& colunas)
{
    for (int c : colunas) {
        const int antes = g->columnWidth(c);
        g->resizeColumnToContents(c);
        // Widths only grow: a column at 90 whose contents need 60 goes back to 90, while one
        // needing 120 stays at 120.
        if (g->columnWidth(c) < antes)
            g->setColumnWidth(c, antes);
    }
}

QDateEdit* campoData(const QDate& d)
{
    auto* e = new QDateEdit(d);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

QLabel* linhaTotal(QVBoxLayout* raiz, const QString& rotulo, QWidget* antes)
{
    auto* rodape = new QHBoxLayout;
    if (antes)
        rodape->addWidget(antes);
    rodape->addStretch();
    rodape->addWidget(rotuloGrande(rotulo));
    // Starts empty; the caller writes the amount through the returned pointer.
    QLabel* total = rotuloGrande(QString());
    rodape->addWidget(total);
    raiz->addLayout(rodape);
    return total;
}

void linhaBotoes(QVBoxLayout* raiz, std::initializer_list<QPushButton*> botoes)
{
    auto* bl = new QHBoxLayout;
    for (auto* b : botoes)
        bl->addWidget(b);
    bl->addStretch();
    raiz->addLayout(bl);
}

void clicarSeHabilitado(QPushButton* b)
{
    if (b->isEnabled())
        b->click();
}

BarraFiltro barraFiltro(QVBoxLayout* raiz, const QDate& inicio, const QDate& fim, int espaco)
{
    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"));
    auto* fl = new QHBoxLayout(filtro);
    // The initialisers follow the field order of BarraFiltro, so reordering the struct would swap
    // the two dates without a compile error.
    BarraFiltro b {campoData(inicio), campoData(fim), botaoComando(QStringLiteral("Filtrar Período"), 28), new QLabel, new QLineEdit};
    fl->addWidget(new QLabel(QStringLiteral("Período de")));
    fl->addWidget(b.inicio);
    fl->addWidget(new QLabel(QStringLiteral("até")));
    fl->addWidget(b.fim);
    fl->addWidget(b.filtrar);
    fl->addSpacing(espaco);
    fl->addWidget(b.legenda);
    b.pesquisa->setMaxLength(35);
    b.pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    b.pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    // The stretch of 1 gives the search field the spare width.
    fl->addWidget(b.pesquisa, 1);
    raiz->addWidget(filtro);
    return b;
}

PainelImpressao painelImpressao(QWidget* dono, const QString& titulo, QWidget* extra)
{
    // The panel is a child of the list but in no layout, so it floats above the other widgets and
    // needs an explicit size and position.
    auto* painel = new QFrame(dono);
    painel->setFrameShape(QFrame::Box);
    // Without its own background the list beneath would show through.
    painel->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(painel);
    auto* t = rotuloGrande(titulo);
    t->setAlignment(Qt::AlignCenter);
    pl->addWidget(t);
    if (extra)
        pl->addWidget(extra);
    auto* ppl = new QHBoxLayout;
    PainelImpressao r {painel, t, botaoComando(QStringLiteral("Visualizar"), 40), botaoComando(QStringLiteral("Bobina"), 40)};
    auto* sair = botaoComando(QStringLiteral("Sair"), 40);
    for (auto* b : {r.visualizar, r.bobina, sair})
        ppl->addWidget(b);
    pl->addLayout(ppl);
    painel->resize(380, extra ? 140 : 110);
    painel->hide();
    QObject::connect(sair, &QPushButton::clicked, painel, &QWidget::hide);
    return r;
}

void mostrarPainel(QWidget* painel)
{
    const QWidget* dono = painel->parentWidget();
    const int h = dono->height() / 2 - painel->height() / 2;
    // For a list 610 high and a panel 110 high, h is 305 - 55 = 250; 0.3 * 250 + 0.5 truncates to
    // 75, so the top lands at 175.
    painel->move((dono->width() - painel->width()) / 2, h - static_cast<int>(0.3 * h + 0.5));
    painel->show();
    // Siblings created after the panel would otherwise be drawn over it.
    painel->raise();
}

} // namespace quorel::vendas
