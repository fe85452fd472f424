#pragma once
// Widget pieces the people, carrier and fabric-type screens share: a grid model over a shared
// dataset, fields bound to a dataset's columns, and Enter moving to the next field.
#include "app/forms/tela_registro.h"
#include "base/currency.h"

#include <QDialog>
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
class TDados;
struct TEnderecoCEP;
struct TPessoaCNPJ;

namespace pessoas {

struct ServicosPessoa;

struct ColunaGrade {
    QString campo;
    QString titulo;
};

// The rows of a dataset as a read-only, striped grid; while a row is being edited only that row
// is shown.
class ModeloDataset : public ModeloGradeDataset {
    Q_OBJECT
public:
    ModeloDataset(std::function<Dataset&()> dataset, const QList<ColunaGrade>& colunas, QObject* pai = nullptr);
    QVariant data(const QModelIndex& i, int papel) const override;
};

// Fields bound to the current row of a dataset: they show its values on carregar() and write
// what the user types while the row is being edited.
class VinculoCampos : public QObject {
    Q_OBJECT
public:
    explicit VinculoCampos(std::function<Dataset&()> dataset, QObject* pai = nullptr);
    // `maiusculas`: what is typed is turned to upper case.
    void texto(QLineEdit* e, const QString& campo, bool maiusculas = true);
    // A decimal typed the Brazilian way ("1.500,50"), stored with two decimals through Currency.
    // Text that is no amount, or one beyond the ceiling (base/valor_digitado.h), is refused
    // through aoRecusar ("Valor fora do intervalo da moeda (CAMPO).") and nothing is written.
    void decimal(QLineEdit* e, const QString& campo);
    // A field refused what was typed: its column and the whole message.
    std::function<void(const QString& campo, const QString& mensagem)> aoRecusar;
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

// The web lookups of an editor, waited for with esperarEmSegundoPlano(). False when there is no
// answer (abandoned, or failed: the postal code's failure is shown as a warning, the registry's
// as an error).
bool consultarCEP(QWidget* pai, Dialogos& dialogos, const ServicosPessoa& servicos, const QString& cep,
                  QList<TEnderecoCEP>& enderecos);
bool consultarCNPJ(QWidget* pai, Dialogos& dialogos, const ServicosPessoa& servicos, const QString& digitos,
                   TPessoaCNPJ& resposta);

// The city lookup of an address: the city table as "DESCRICAO - UF" items with the code as data.
void carregarCidades(TDados& dados, QComboBox* cidades);
// Item `i` of that lookup written to a row: the code (when `campoCodigo` is named), the name cut
// to `tamanho` characters and the state.
void escreverCidade(Dataset& ds, const QComboBox* cidades, int i, const QString& campoCodigo, const QString& campoNome,
                    int tamanho);

// A modal editor of one record (a person, a carrier): F5 saves and closes when the logic says the
// record is done; Esc and the close box close only when the logic lets go of the record.
class DialogoRegistro : public QDialog {
    Q_OBJECT
public:
    void gravar();

protected:
    DialogoRegistro(Dialogos& dialogos, QWidget* pai);
    // The logic's save: true when the window is to close.
    virtual bool gravarRegistro() = 0;
    // The logic's leave (asks when something was typed): true when the window may close.
    virtual bool sairDoRegistro() = 0;
    // The record shown again, the focus where the logic says (after a save that did not close).
    virtual void mostrarRegistro() = 0;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

    bool m_fechando = false;

private:
    Dialogos& m_dialogosRegistro;
};

class PesquisaLista;
// Column widths as fractions of the screen width, grown where the title or values need more.
void larguras(QTableView* grade, const PesquisaLista& p);
// The grid columns of a list's search columns.
QList<ColunaGrade> colunasGrade(const PesquisaLista& p);

// The striped grid the lists use, selecting whole rows.
void prepararGrade(QTableView* grade);

} // namespace pessoas
} // namespace quorel
