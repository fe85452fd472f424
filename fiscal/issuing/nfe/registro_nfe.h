#pragma once
// The NF-e desk in the program: the menu item "NF-e" opens a tab from which the editor starts on a
// new NF-e (F2) or on an open one by its number (F3). The NF-e browser will take this item over.
#include <QWidget>

class QLineEdit;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

void registrarNFe();

// The tab: "F2 | Novo" and "F3 | Alterar" with the number of the NF-e to open.
class TfrmNFeEntrada : public QWidget {
    Q_OBJECT
public:
    TfrmNFeEntrada(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // Opens the editor modally on a new NF-e, or on the open NF-e of that number (0: new).
    void abrirEditor(int numero);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QLineEdit* m_numero = nullptr;
};

} // namespace quorel::issuing
