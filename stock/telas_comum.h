#pragma once
// Widget pieces the stock screens share: a striped grid over a dataset with Brazilian number
// formats, fields bound to a dataset's columns (written only when their value really changed),
// and the report preview of a logic's report.
#include "app/forms/tela_registro.h"
#include "base/currency.h"
#include "stock/comum.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace quorel {

class Dataset;
class Dialogos;

namespace estoque {

enum class Formato {
    Texto,
    Inteiro,
    Moeda,
    Quantidade,
    Data
};

struct ColunaGrade {
    QString campo;
    QString titulo;
    Formato formato = Formato::Texto;
};

// A number typed in a stock field ("1.234,5" is 1234.5: the point only groups thousands) through
// the money fields' one reading (base/valor_digitado.h); nothing for empty text, text that is no
// number, or a value beyond the ceiling.
std::optional<Currency> numeroDigitado(QString t);

// A value shown the Brazilian way ("1.234,56", "2,500", "31/12/2024").
QString formatar(const QVariant& v, Formato formato);

// The rows of a dataset as a read-only grid: odd rows on the program's light colour, the
// selected cell bold on silver. The rows are copied on recarregar(); selecting a row moves the
// dataset's cursor.
class ModeloGrade : public ModeloGradeDataset {
    Q_OBJECT
public:
    ModeloGrade(std::function<Dataset&()> dataset, QList<ColunaGrade> colunas, QObject* pai = nullptr);
    QVariant data(const QModelIndex& i, int papel) const override;
    void setColunas(QList<ColunaGrade> colunas);

private:
    QList<ColunaGrade> m_colunas;
};

// A grid selecting whole rows, read only.
QTableView* novaGrade(QWidget* pai = nullptr);
// A command button that keeps the focus where it is.
QPushButton* novoBotao(const QString& texto, QWidget* pai = nullptr);

// Fields bound to the current row of a dataset. What the user leaves in a field is written when
// it differs from the row's value (numbers compared as numbers), after `editar` (which puts the
// row in edit mode); then the field's exit runs. A refused value (the dataset's validation, a
// number field given no number or one out of range: "Valor fora do intervalo da moeda (CAMPO).")
// is told through `erro` and the field shows the row's value again.
class Vinculos : public QObject {
    Q_OBJECT
public:
    Vinculos(std::function<Dataset&()> dataset, std::function<void()> editar, QObject* pai = nullptr);
    void texto(QLineEdit* e, const QString& campo, bool maiusculas = true, std::function<void()> saida = {});
    // A fixed-point column (money, quantity, rate) typed with a decimal comma.
    void numero(QLineEdit* e, const QString& campo, int decimais, std::function<void()> saida = {});
    // A floating-point column (a margin, a commission).
    void real(QLineEdit* e, const QString& campo, int decimais, std::function<void()> saida = {});
    void inteiro(QLineEdit* e, const QString& campo, std::function<void()> saida = {});
    void data(QLineEdit* e, const QString& campo);
    void memo(QPlainTextEdit* e, const QString& campo);
    // `valores`: what is stored for each item of the combo.
    void combo(QComboBox* c, const QString& campo, const QVariantList& valores, std::function<void()> saida = {});
    void marca(QCheckBox* c, const QString& campo, std::function<void()> saida = {});
    // A lookup list whose items carry the stored value as their data (the list may be refilled).
    void lista(QComboBox* c, const QString& campo, std::function<void()> saida = {});
    // Shows the row's values.
    void carregar();
    QWidget* widget(const QString& campo) const { return m_widgets.value(campo); }
    std::function<void(const QString& mensagem)> erro;
    // Runs after every field written (pages shown by flags, say).
    std::function<void()> depois;

private:
    bool escrever(const QString& campo, const QVariant& valor);
    void sair(const std::function<void()>& saida);
    std::function<Dataset&()> m_dataset;
    std::function<void()> m_editar;
    QList<std::function<void()>> m_leitores;
    QHash<QString, QWidget*> m_widgets;
    bool m_carregando = false;
};

// The preview of a report a logic put together.
void mostrarRelatorio(QWidget* pai, const PedidoRelatorio& pedido);

// Runs a screen action; an exception is shown as an error message. False when it threw.
bool executarAcao(Dialogos& dialogos, const std::function<void()>& acao);

} // namespace estoque
} // namespace quorel
