#pragma once
// Login: who is working and for which company. The logic checks the typed password against the
// enciphered one of USUARIOS and sets the session state of TDados; the window only shows the
// lists and reads what was typed.
#include "app/data/dados.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quorel {

class Dialogos;

class LoginLogica {
public:
    struct Opcao {
        int codigo = 0;
        QString texto;
    };
    enum class Resultado {
        Fica, // a message was shown; the window stays open
        Entrou, // logged in: idUsuario, vUsuario, idEmpresa, eSupervisor set
        Encerrar, // the program must end (vFechaPrograma is set)
    };

    LoginLogica(TDados& dados, Dialogos& dialogos);

    // Opens the company list, the languages (first one active) and the active users.
    void carregar();
    const QList<Opcao>& usuarios() const { return m_usuarios; }
    const QList<Opcao>& empresas() const { return m_empresas; }
    // The user selected when the window shows: the active user with the lowest code (code 1
    // as a rule); -1 only when the list is empty.
    int usuarioInicial() const;
    // The company selected at first: the first of the list, else -1.
    int empresaInicial() const { return m_empresas.isEmpty() ? -1 : 0; }

    // "Acessar o sistema" with the login shown in the user list (empty = none chosen), the typed
    // password and the chosen company's code.
    Resultado acessar(const QString& login, const QString& senha, int empresa);
    // "Sair": the program ends.
    void sair();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QList<Opcao> m_usuarios;
    QList<Opcao> m_empresas;
};

// "Bem vindo de volta  - Sistema Quorel - Gestão Comercial". The window refuses to close until a
// login step or "Sair" allows it. Accepted after a login; rejected otherwise. When
// TDados::vFechaPrograma is set afterwards the caller ends the program.
class TfrmAcesso : public QDialog {
    Q_OBJECT
public:
    TfrmAcesso(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    LoginLogica& logica() { return m_logica; }
    QComboBox* CbUsuario() const { return m_usuario; }
    QLineEdit* edtSenha() const { return m_senha; }
    QComboBox* CbEmpresa() const { return m_empresa; }
    QPushButton* BitBtn1() const { return m_acessar; }
    QPushButton* SpeedButton1() const { return m_sair; }

    void acessar();
    void sair();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TDados& m_dados;
    LoginLogica m_logica;
    QComboBox* m_usuario = nullptr;
    QLineEdit* m_senha = nullptr;
    QComboBox* m_empresa = nullptr;
    QPushButton* m_acessar = nullptr;
    QPushButton* m_sair = nullptr;
    bool m_podeFechar = false;
};

// TfrmPrincipal.ChamaLogin: with no user in the database, the users screen registers the first
// one (aUsuario "Novo") and true is returned; otherwise the login window is shown and false is
// returned. Either way, vFechaPrograma tells the caller whether to end the program.
bool ChamaLogin(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);

} // namespace quorel
