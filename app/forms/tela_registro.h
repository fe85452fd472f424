#pragma once
// What the register windows share (people, carriers, fabric types, stock registers, couriers,
// tables): a grid over the rows of a dataset and, above or beside it, the "F6 | Localizar " box
// with its search line; the command buttons; the window that holds a list page and an edit page.
// What differs between the windows stays theirs: how a value is shown (the derived model's
// data()), what a search or a title click does in the logic, the keys and buttons around it.
#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace quorel {

class Dataset;

// The rows of a dataset copied for a read-only grid on recarregar(), so painting never moves the
// dataset's cursor; selecting a row moves it. The titles can be set apart from the columns, one of
// them in bold (the sort column). A derived model says how a value is shown (data()).
class ModeloGradeDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    void setTitulos(const QStringList& titulos, int negrito);
    void recarregar();
    // Moves the dataset to a row of the grid; the row of the dataset's cursor (-1: none).
    void irPara(int linha);
    int linhaAtual() const;

protected:
    // `campos`: the dataset's column of each grid column. `linhaEmEdicao`: while a row is being
    // edited only that row is shown (its neighbours are not visited); otherwise nothing.
    ModeloGradeDataset(std::function<Dataset&()> dataset, const QStringList& campos, const QStringList& titulos,
                       bool linhaEmEdicao, QObject* pai);
    // New columns and their titles; the rows are read again on the next recarregar().
    void definirColunas(const QStringList& campos, const QStringList& titulos);
    // One member of every column of a list ({ campo, titulo, ... }): `membros(colunas, &Coluna::campo)`.
    template <class Coluna>
    static QStringList membros(const QList<Coluna>& colunas, QString Coluna::*membro)
    {
        QStringList r;
        for (const Coluna& c : colunas)
            r << c.*membro;
        return r;
    }
    bool temLinha(int linha) const { return linha >= 0 && linha < m_linhas.size(); }
    QVariant valorDaLinha(int linha, int coluna) const { return m_linhas[linha].value(coluna); }

private:
    QVariantList linhaDoCursor(Dataset& ds) const;

    std::function<Dataset&()> m_dataset;
    QStringList m_campos;
    QStringList m_titulos;
    int m_negrito = -1;
    bool m_linhaEmEdicao = false;
    QList<QVariantList> m_linhas;
};

// A command button of a register window: never the default button, it leaves the focus where it
// is; at least `altura` pixels high.
QPushButton* botaoComando(const QString& texto, int altura, QWidget* pai = nullptr);

// Up or Down typed in a search line moves the grid's row: true when the key was one of them.
bool moverPelaPesquisa(const QKeyEvent* k, ModeloGradeDataset& modelo, QTableView* grade);
// Up or Down typed in the search line of a table widget's list moves its current row: true when
// the key was one of them and the table has rows.
bool moverNaTabela(const QKeyEvent* k, QTableWidget* tabela);
// A printable character the sort column does not accept (a letter in a number column): true
// when the key is to be dropped.
bool teclaRecusada(const QKeyEvent* k, const std::function<bool(QChar)>& aceita);

// The search line of a list and the grid it searches, wired alike: what is typed is handed over
// (upper-cased first, the cursor going to the end, unless the list takes it as typed); a title
// click clears the line, hands the column over and gives the line the focus back; a click on a
// row moves the dataset there. The box and the line are the caller's to lay out.
class PesquisaGrade : public QObject {
public:
    // The box "F6 | Localizar " with a line of at most `maximo` characters.
    explicit PesquisaGrade(QObject* pai, int maximo = 35);
    QGroupBox* box() const { return m_box; }
    QLineEdit* linha() const { return m_linha; }
    // The grid searched: a click on a row moves the dataset there.
    void ligar(QTableView* grade, ModeloGradeDataset* modelo);
    // What is typed goes to `digitado`, upper-cased first unless `maiusculas` is false.
    void aoDigitar(std::function<void(const QString&)> digitado, bool maiusculas = true);
    // A title click clears the line, hands the column to `ordenar` and gives the line the focus.
    void aoOrdenar(std::function<void(int)> ordenar);
    // What the sort column accepts; every character when unset.
    std::function<bool(QChar)> aceita;
    // The titles (the sort column's in bold) and the box's legend shown again, the rows read again
    // and the dataset's row selected.
    void mostrar(const QStringList& titulos, int negrito, const QString& legenda);
    // A key typed in the line: Up and Down move the row, a refused character is dropped. True
    // when the key was taken.
    bool tecla(const QKeyEvent* k);

private:
    QGroupBox* m_box;
    QLineEdit* m_linha;
    QTableView* m_grade = nullptr;
    ModeloGradeDataset* m_modelo = nullptr;
};

// A register in one modal window: page 0 lists (the search line over the grid), page 1 edits a
// row. Esc on the edit page goes back to the list when the logic lets go of the row; on the list it
// closes the window.
class DialogoListaEdicao : public QDialog {
    Q_OBJECT
public:
    QStackedWidget* paginas() const { return m_paginas; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }

protected:
    // The pages are the derived window's to add to paginas().
    explicit DialogoListaEdicao(QWidget* pai);
    bool naEdicao() const;
    // The list page shown again, the search line with the focus.
    void paginaLista();
    // The titles, the legend and the rows shown again.
    virtual void atualizarTela() = 0;
    // Esc on the edit page: true when the row is let go (the list is shown again).
    virtual bool deixarEdicao() = 0;
    void reject() override;
    // The edit page's "F5 | Gravar" and "Esc | Cancelar" (command buttons `altura` pixels high),
    // at the left of the row.
    QHBoxLayout* botoesEdicao(QPushButton*& gravar, QPushButton*& cancelar, int altura);
    // The edit page of a register of a code and a name (couriers, tables), added to the pages:
    // "Código" over a field 100 pixels wide ("edtCodigo"), "Nome" over the other ("edtNome"), the
    // buttons below.
    void paginaCodigoNome(QLineEdit*& codigo, QLineEdit*& nome, QPushButton*& gravar, QPushButton*& cancelar, int altura);

    QStackedWidget* m_paginas = nullptr;
    PesquisaGrade* m_lista = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QTableView* m_grade = nullptr;
};

} // namespace quorel
