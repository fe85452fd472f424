#pragma once
// Users and passwords. Passwords are stored enciphered (TDados::Crypt "C") and never shown in
// clear: an opened user shows an empty password field; leaving it empty keeps the stored
// password, typing one replaces it.
#include "app/data/dados.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace quorel {

class Dialogos;

// The longest password the enciphered column holds (2 + 2n hex digits in SENHA).
constexpr int kTamanhoMaximoSenha = 64;

// Logic of the users screen over TDados.qryUsuarios.
class UsuariosLogica {
public:
    enum class Pagina {
        Lista = 0,
        Dados = 1
    };
    struct Opcao {
        int codigo = 0;
        QString texto;
    };
    // The fields of page "Dados Usuários" (what the window shows and reads back).
    struct Campos {
        QString login;
        QString senha; // typed in this edit; empty = keep the stored password
        QString confirma; // "Confirmar Senha"
        QVariant vendedor; // FK_VENDEDOR
        QString senhaApp;
        bool ativo = true;
        bool supervisor = false;
        bool dashboard = false;
    };
    enum class Saida {
        Fica,
        Lista,
        EncerrarPrograma
    };

    UsuariosLogica(TDados& dados, Dialogos& dialogos);

    // FormCreate + FormShow: rights of the screen (aMenu), salespeople of the company, users;
    // "Novo" starts a new user at once.
    void abrir();
    bool podeIncluir() const { return m_incluir; }
    bool podeEditar() const { return m_editar; }
    // "Exibir" is offered only to a supervisor.
    bool exibirVisivel() const { return m_dados.eSupervisor; }
    Pagina pagina() const { return m_pagina; }
    QString operacao() const { return m_operacao; }
    QList<Opcao> lista() const;
    const QList<Opcao>& vendedores() const { return m_vendedores; }

    // "F2 | Novo": false when refused (no insert right outside the first-user registration).
    bool novo();
    // "F3 | Alterar" on the user with this code.
    bool alterar(int codigo);
    Campos& campos() { return m_campos; }
    // Whether "Usuário Ativo" and "Supervisor" may be changed (not for the first user).
    bool checksHabilitados() const { return m_checks; }
    // "F10 | Gravar": false when a check failed (the message was shown, the row stays in edit).
    bool gravar();
    // "Esc | Sair" on page 1.
    Saida cancelar();
    // Closing the screen: the first-user registration ends the program.
    Saida fechar();

private:
    void encerrarPrograma();

    TDados& m_dados;
    Dialogos& m_dialogos;
    Pagina m_pagina = Pagina::Lista;
    QString m_operacao;
    Campos m_campos;
    QList<Opcao> m_vendedores;
    bool m_incluir = false;
    bool m_editar = false;
    bool m_checks = true;
};

// Password change of the logged-in user ("Nova Senha").
class TrocaSenhaLogica {
public:
    TrocaSenhaLogica(TDados& dados, Dialogos& dialogos);
    // "F10 | Alterar": true when the password was changed (the dialog closes).
    bool alterar(const QString& atual, const QString& nova, const QString& confirma);
    // "Esc | Sair": asks "Tem Certeza de que deseja sair da tela?"; true = close.
    bool sair();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
};

// Class methods other subsystems use on their own query over USUARIOS.
struct TControllerUsuario {
    // Appends a row: next CODIGO, ATIVO "S", SUPERVISOR "N".
    static void New(TDados& dados, Dataset& usuarios);
    static void Post(Dataset&) { }
    static void Cancel(Dataset&) { }
    // The user's LOGIN, or an empty text when there is no such user.
    static QString UsuarioNome(TDados& dados, int codigo);
};

// "Usuários": list page and data page with hidden tabs; F2 new, F3 change, F10 save, Esc leave.
class TFrmUsuarios : public QDialog {
    Q_OBJECT
public:
    TFrmUsuarios(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    UsuariosLogica& logica() { return m_logica; }
    QStackedWidget* paginas() const { return m_paginas; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* edtLogin() const { return m_login; }
    QLineEdit* edtSenha() const { return m_senha; }
    QLineEdit* edtConfirma() const { return m_confirma; }
    QPushButton* btnExibir() const { return m_exibir; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    QPushButton* btnGravar() const { return m_gravar; }
    QCheckBox* chkSupervisor() const { return m_supervisor; }

    void novo();
    void alterar();
    void gravar();
    void cancelar();
    void exibir();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarLista();
    void mostrarDados();
    void lerCampos();

    TDados& m_dados;
    UsuariosLogica m_logica;
    QStackedWidget* m_paginas = nullptr;
    QTableWidget* m_grade = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_gravar = nullptr, *m_sairDados = nullptr;
    QLineEdit *m_login = nullptr, *m_senha = nullptr, *m_confirma = nullptr, *m_senhaApp = nullptr;
    QPushButton* m_exibir = nullptr;
    QComboBox* m_vendedor = nullptr;
    QCheckBox *m_ativo = nullptr, *m_supervisor = nullptr, *m_dashboard = nullptr;
    bool m_mostrado = false;
    bool m_saindo = false;
};

// "Nova Senha": current, new and confirmation; F10 changes, Esc leaves with confirmation.
class TFrmTrocaSenha : public QDialog {
    Q_OBJECT
public:
    TFrmTrocaSenha(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    QLineEdit* edtAtual() const { return m_atual; }
    QLineEdit* edtNova() const { return m_nova; }
    QLineEdit* edtConfirma() const { return m_confirma; }
    QPushButton* btnAlterar() const { return m_alterar; }
    void alterar();

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    TDados& m_dados;
    TrocaSenhaLogica m_logica;
    QLineEdit *m_atual = nullptr, *m_nova = nullptr, *m_confirma = nullptr;
    QPushButton* m_alterar = nullptr;
};

} // namespace quorel
