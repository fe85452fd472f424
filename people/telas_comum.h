#pragma once
// Widget pieces the people, carrier and fabric-type screens share: a grid model over a shared
// dataset, fields bound to a dataset's columns, and Enter moving to the next field.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;

namespace quorel {

class Dataset;
class Dialogos;

namespace pessoas {

struct ColunaGrade {
    QString campo;
    QString titulo;
};

// The rows of a dataset as a read-only, striped grid. The rows are copied on recarregar(), so
// painting never moves the dataset's cursor; selecting a row moves it.
class ModeloDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloDataset(std::function<Dataset&()> dataset, QList<ColunaGrade> colunas, QObject* pai = nullptr);
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    void setTitulos(const QStringList& titulos, int negrito);
    void recarregar();
    // Moves the dataset to a row of the grid; the row of the dataset's cursor.
    void irPara(int linha);
    int linhaAtual() const;

private:
    std::function<Dataset&()> m_dataset;
    QList<ColunaGrade> m_colunas;
    QStringList m_titulos;
    int m_negrito = -1;
    QList<QVariantList> m_linhas;
};

// Fields bound to the current row of a dataset: they show its values on carregar() and write
// what the user types while the row is being edited.
class VinculoCampos : public QObject {
    Q_OBJECT
public:
    explicit VinculoCampos(std::function<Dataset&()> dataset, QObject* pai = nullptr);
    // `maiusculas`: what is typed is turned to upper case.
    void texto(QLineEdit* e, const QString& campo, bool maiusculas = true);
    // A decimal typed the Brazilian way ("1.500,50"), stored with two decimals.
    void decimal(QLineEdit* e, const QString& campo);
    // dd/MM/yyyy
    void data(QLineEdit* e, const QString& campo);
    void memo(QPlainTextEdit* e, const QString& campo);
    // `valores`: the stored values, in the order of the combo's items.
    void combo(QComboBox* c, const QString& campo, const QStringList& valores);
    // 'S' when checked, 'N' otherwise.
    void marca(QCheckBox* c, const QString& campo);
    void carregar();
    QWidget* widget(const QString& campo) const { return m_widgets.value(campo); }
    // Called after a field was written (a combo changed the person type, say).
    std::function<void(const QString& campo)> aoAlterar;

private:
    void escrever(const QString& campo, const QVariant& valor);
    std::function<Dataset&()> m_dataset;
    QList<std::function<void()>> m_leitores;
    QHash<QString, QWidget*> m_widgets;
    bool m_carregando = false;
};

// Enter and Return move the focus to the next field of `janela` (combo boxes and line edits;
// buttons keep Enter).
class EnterComoTab : public QObject {
public:
    explicit EnterComoTab(QWidget* janela);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* m_janela;
};

// Runs `trabalho` on a worker thread while the window stays responsive, showing `texto` with a
// "Cancelar" button once the wait is noticeable. False when the user abandoned the wait (what
// the work produces later is dropped); an exception of the work is thrown again here. The work
// must not touch widgets or datasets and must own what it writes (shared pointers).
bool esperarEmSegundoPlano(QWidget* pai, const QString& texto, std::function<void()> trabalho);

// Runs an action of a screen; an exception is shown as an error message.
bool executar(Dialogos& dialogos, const std::function<void()>& acao);

class PesquisaLista;
// Column widths as fractions of the screen width, grown where the title or values need more.
void larguras(QTableView* grade, const PesquisaLista& p);
// The grid columns of a list's search columns.
QList<ColunaGrade> colunasGrade(const PesquisaLista& p);

// The striped grid the lists use, selecting whole rows.
void prepararGrade(QTableView* grade);

} // namespace pessoas
} // namespace quorel
