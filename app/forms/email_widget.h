#pragma once
// "Enviar Email": the e-mail dialog's window over EmailLogica (email.h). F5 sends, Esc closes
// (or abandons a send in progress), Enter moves to the next field; Insert and Delete on the
// attachment list add and remove files.
#include "app/forms/email.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quorel {

class TFrmEmail : public QDialog {
    Q_OBJECT
public:
    TFrmEmail(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    EmailLogica& logica() { return m_logica; }

    // The logic's fields into the window (after the caller filled them).
    void carregar();
    void enviar();
    void adicionarAnexo();
    void excluirAnexo();

    QLineEdit* edtEmail() const { return m_email; }
    QLineEdit* edtAssunto() const { return m_assunto; }
    QLineEdit* edtMensagem() const { return m_mensagem; }
    QListWidget* lstAnexo() const { return m_anexos; }
    QPushButton* btnEnviar() const { return m_enviar; }
    QProgressBar* progresso() const { return m_progresso; }
    QLabel* lblStatus() const { return m_status; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void reject() override;

private:
    void lerCampos();

    EmailLogica m_logica;
    QLineEdit* m_email;
    QLineEdit* m_assunto;
    QLineEdit* m_mensagem;
    QListWidget* m_anexos;
    QPushButton* m_adicionar;
    QPushButton* m_excluir;
    QPushButton* m_enviar;
    QPushButton* m_fechar;
    QProgressBar* m_progresso;
    QLabel* m_status;
};

} // namespace quorel
