#pragma once
// What the fiscal documents' management screens (NFC-e and SAT) draw alike: the read-only grid
// in small type with its rows striped (odd records red 231, green 236, blue 241; even ones 245,
// 248, 250) and the selected row bold black on silver, a cell (its text also its tip), the bold
// labels, quantities without decimals when whole, the search column's title in bold, and the
// titles of the lines page.
#include "base/currency.h"

#include <QString>
#include <QStringList>

class QLabel;
class QTableWidget;
class QWidget;

namespace quorel::issuing::grade {

QTableWidget* nova(QWidget* pai, const QStringList& titulos, double pontos = 8);
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita);
QLabel* negrito(const QString& texto, QWidget* pai);
QString quantidade(Currency q);
// The titles, the search column's in bold.
void titulos(QTableWidget* g, const QStringList& titulos, int escolhida);
// "Item", "Cód.Barra", "Cód.", "Descrição", "Quantidade", "Und.", "Preço", "Total", "Desconto", "Total".
QStringList titulosItens();

} // namespace quorel::issuing::grade
