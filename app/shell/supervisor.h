#pragma once
// Supervisor authorisation of sensitive actions. Every call site follows one protocol:
//
//   if (!AutorizaSupervisor(dados, dialogos, this)) return;   // or, by hand:
//   dados.vAutorizar = true;
//   if (!dados.eSupervisor) { dados.vAutorizar = false; TFrmSupervisor f(dados, dialogos); f.exec(); }
//   if (!dados.vAutorizar) return;
//
// The dialog itself never sets vAutorizar to false: the caller does.
#include "app/data/dados.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quorel {

class Dialogos;

class SupervisorLogica {
public:
    struct Opcao {
        int codigo = 0;
        QString texto;
    };
    SupervisorLogica(TDados& dados, Dialogos& dialogos);
    // Every active supervisor, by login.
    void carregar();
    const QList<Opcao>& supervisores() const { return m_supervisores; }
    // "Liberar" with the chosen supervisor's code (-1 = none chosen) and the typed password:
    // true (vAutorizar set) when the dialog may close; false after "Selecione Usuário" or
    // "Senha inválida!".
    bool liberar(int codigo, const QString& senha);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QList<Opcao> m_supervisores;
};

// "Supervisor": the active supervisors, the password, "Liberar" and "Fechar".
class TFrmSupervisor : public QDialog {
    Q_OBJECT
public:
    TFrmSupervisor(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    QComboBox* cbUsuario() const { return m_usuario; }
    QLineEdit* edtSenha() const { return m_senha; }
    QPushButton* btnLiberar() const { return m_liberar; }
    QPushButton* btnFechar() const { return m_fechar; }
    void liberar();

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDados& m_dados;
    SupervisorLogica m_logica;
    QComboBox* m_usuario = nullptr;
    QLineEdit* m_senha = nullptr;
    QPushButton* m_liberar = nullptr;
    QPushButton* m_fechar = nullptr;
};

// The protocol above. `mostrar` shows the dialog modally (tests replace it); by default a
// TFrmSupervisor is created, shown and released. Returns vAutorizar.
bool AutorizaSupervisor(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr,
                        const std::function<void()>& mostrar = {});

} // namespace quorel
