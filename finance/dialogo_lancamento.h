#pragma once
// What the finance entry dialogs share: F5 writes through the logic once every money field holds
// an amount (a refused write puts the focus on the field the logic names), Enter moves to the next field, and Esc or closing asks the logic
// before leaving.
#include <QDialog>
#include <QString>

class QKeyEvent;

namespace quorel {
class Dialogos;
}

namespace quorel::financeiro {

class DialogoLancamento : public QDialog {
public:
    DialogoLancamento(Dialogos& dialogos, QWidget* pai = nullptr);
    // A money field (tela::campoValor) holding no amount, or one beyond the ceiling, stops the
    // write with "Valor fora do intervalo da moeda (CAMPO)." and its focus, before the logic
    // gets anything.
    void gravar();

protected:
    // The fields into the logic, then the logic's write, its question on leaving and the field a
    // refusal points at.
    virtual void escrever() = 0;
    virtual bool gravarLogica() = 0;
    virtual bool sairLogica() = 0;
    virtual QString campoRecusado() const = 0;

    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    Dialogos& m_dialogos;
    bool m_saindo = false;
};

} // namespace quorel::financeiro
