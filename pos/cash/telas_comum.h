#pragma once
// What the cash book ("Caixa") and the receipts ("Recibo") screens share: the date and upper-case
// fields, the list's table, and the entry dialog with its buttons and keys.
#include <QDialog>
#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace quorel::pos {

// A dd/MM/yyyy field, 100 pixels wide at most.
QLineEdit* campoData(QWidget* pai);
// A field of at most `tamanho` characters whose text turns upper case as typed, the cursor
// staying where it was.
QLineEdit* campoMaiusculas(QLineEdit* e, int tamanho);
// A button of the list's row of commands (`linha`); it leaves the focus where it is.
QPushButton* botaoDaLinha(QHBoxLayout* linha, const char* texto, QWidget* pai);
// The list's search line: 35 characters, upper case, "Digite aqui sua pesquisa".
QLineEdit* linhaPesquisa(QWidget* pai);
// Keys typed in quick succession in the search line run one search, after a short pause.
QTimer* esperaDaPesquisa(QLineEdit* loc, QObject* dono, std::function<void()> pesquisar);
// The list's table: read only, whole rows, striped, the selected row bold black on silver, the
// last column stretched.
QTableWidget* tabelaLista(int colunas, QWidget* pai);

// An entry dialog (a cash entry, a receipt): its fields above "F5 | Gravar" and "Esc | Cancelar".
// F5 saves, Esc leaves when the logic lets it, Enter moves to the next field.
class DialogoLancamento : public QDialog {
    Q_OBJECT
public:
    virtual void btnGravarClick() = 0;

protected:
    explicit DialogoLancamento(QWidget* pai);
    // The fields and, below them, the buttons.
    void montar(QFormLayout* campos);
    // Esc: true when the dialog may close.
    virtual bool sair() = 0;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace quorel::pos
