#pragma once
// The older list-screen template a few back-office lists still derive from: a filter box
// ("F12 Filtro") with an upper-case search text and a period, tabs over a striped grid, a total
// read from the field TTOTAL of a totals model, and a button bar. The base gives the layout, the
// keys and the painting; "F2 | Novo" and "F5 | Atualizar" and the other buttons do what the
// derived screen says (nothing here), "F4 - Cancelar" and Esc close the screen.
#include <QStyledItemDelegate>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace quorel {

// Odd record numbers (the first row is record 1) on $F1ECE7, the others white; the selected
// cell in black bold on $C0C0C0.
class ZebraDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override;
};

class TFCadastroPadrao : public QWidget {
    Q_OBJECT
public:
    explicit TFCadastroPadrao(QWidget* pai = nullptr);
    ~TFCadastroPadrao() override;

    // The grid's rows and the totals (the first row's TTOTAL column is shown after "TOTAL  |").
    void setModelo(QAbstractItemModel* modelo);
    void setModeloTotal(QAbstractItemModel* modelo);

    QLineEdit* edtLoc() const { return m_loc; }
    QLineEdit* maskInicio() const { return m_inicio; }
    QLineEdit* maskFim() const { return m_fim; }
    QTabBar* TabSet1() const { return m_abas; }
    QTableView* DBGrid1() const { return m_grid; }
    QLabel* lblTotal() const { return m_total; }
    QPushButton* botao(int teclaF) const; // F2..F9 of the bar; nullptr for others

protected:
    // What the buttons do; the base does nothing but close on Cancelar.
    virtual void Novo() { }
    virtual void Alterar() { }
    virtual void Visualizar() { }
    virtual void Imprimir() { }
    virtual void Atualizar() { }
    virtual void Email() { }
    virtual void FiltrarPeriodo() { }
    virtual void Cancelar();

    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarTotal();

    QLineEdit* m_loc = nullptr;
    QLineEdit* m_inicio = nullptr;
    QLineEdit* m_fim = nullptr;
    QTabBar* m_abas = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_total = nullptr;
    QAbstractItemModel* m_modeloTotal = nullptr;
    QList<QPair<int, QPushButton*>> m_botoes;
};

} // namespace quorel
