#pragma once
// What the sales desk's list windows share: the read-only grid with the selected row in bold on
// silver, the filter bar (period, "Filtrar Período", the search label and edit), status colours
// and the function-key buttons found by their caption.
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

namespace quorel::vendas {

QTableWidget* novaGrade(int colunas, bool editavel = false);
// A bold caption two points larger (totals under the grids).
QLabel* rotuloGrande(const QString& texto);
QTableWidgetItem* celulaDaLista(const QString& texto, bool direita = false, const QColor& cor = {});
// Blue for 'G', green for 'F', red for 'C', black otherwise.
QColor corDaSituacao(const QString& s);
// Clicks the visible, enabled button whose text starts with `prefixo`.
bool clicarBotao(QWidget* dono, const QString& prefixo);
void titulosEmNegrito(QTableWidget* g, const QStringList& titulos, int escolhida);
// Number, date and status columns whole, however narrow the screen's share leaves them.
void alargarParaConteudo(QTableWidget* g, const QList<int>& colunas);
QDateEdit* campoData(const QDate& d);
// The total's line under a grid: `antes` at its left (if any), then the caption and the total (returned) at the right.
QLabel* linhaTotal(QVBoxLayout* raiz, const QString& rotulo, QWidget* antes = nullptr);
// The command buttons in a row, left-aligned.
void linhaBotoes(QVBoxLayout* raiz, std::initializer_list<QPushButton*> botoes);
// Clicks `b` when it is enabled (a function key on a button the mode turned off does nothing).
void clicarSeHabilitado(QPushButton* b);

struct BarraFiltro {
    QDateEdit *inicio, *fim;
    QPushButton* filtrar;
    QLabel* legenda;
    QLineEdit* pesquisa;
};
// `espaco`: the gap between the period and the search's caption.
BarraFiltro barraFiltro(QVBoxLayout* raiz, const QDate& inicio, const QDate& fim, int espaco = 16);

// The print panel shown over a list ("Impressão | ..."): its title, an optional widget under it,
// the buttons "Visualizar", "Bobina" and "Sair" ("Sair" hides it). Hidden until mostrarPainel.
struct PainelImpressao {
    QWidget* painel;
    QLabel* titulo;
    QPushButton *visualizar, *bobina;
};
PainelImpressao painelImpressao(QWidget* dono, const QString& titulo, QWidget* extra = nullptr);
// Centred over its list, a little above the middle.
void mostrarPainel(QWidget* painel);

} // namespace quorel::vendas
