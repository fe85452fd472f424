// Supervisor authorisation: an active supervisor consents to a sensitive action with their
// password; the outcome is left in TDados::vAutorizar.
#include "app/shell/supervisor.h"

#include "app/forms/dialogos.h"
#include "base/senhas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quorel {

SupervisorLogica::SupervisorLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Clears the list first, so calling it again refreshes the choices instead of doubling them.
void SupervisorLogica::carregar()
{
    m_supervisores.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, LOGIN FROM USUARIOS WHERE SUPERVISOR = 'S' AND ATIVO = 'S' ORDER BY LOGIN"));
    while (q.next())
        m_supervisores.append({q.value(0).toInt(), q.value(1).toString()});
}

bool SupervisorLogica::liberar(int codigo, const QString& senha)
{
    // The code must be in the list filled by carregar(); before that call, or with -1, the search
    // finds nothing and the user is asked to choose.
    const auto escolhido = std::find_if(m_supervisores.cbegin(), m_supervisores.cend(),
                                        [codigo](const Opcao& o) { return o.codigo == codigo; });
    if (escolhido == m_supervisores.cend()) {
        m_dialogos.mensagem(QStringLiteral("Selecione Usuário"));
        return false;
    }
    // Read again: a supervisor made inactive since the list was filled no longer authorises.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT SENHA FROM USUARIOS WHERE CODIGO = ? AND SUPERVISOR = 'S' AND ATIVO = 'S'"), {codigo});
    const bool achou = q.next();
    const QString guardada = achou ? q.value(0).toString() : QString();
    q.finish();
    // Exact, case included; the old stored form is still understood.
    if (!achou || !senhaUsuario::confere(senha, guardada)) {
        m_dialogos.mensagem(QStringLiteral("Senha inválida!"));
        return false;
    }
    // Set on success alone. A refusal leaves the flag as it was, so the false stored by the caller
    // beforehand still stands.
    m_dados.vAutorizar = true;
    return true;
}

TFrmSupervisor::TFrmSupervisor(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("FrmSupervisor"));
    setWindowTitle(QStringLiteral("Supervisor"));
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_usuario = new QComboBox(this);
    m_usuario->setObjectName(QStringLiteral("cbUsuario"));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("edtSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setMaxLength(64);
    form->addRow(QStringLiteral("Usuário"), m_usuario);
    form->addRow(QStringLiteral("Senha"), m_senha);
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    m_liberar = new QPushButton(QStringLiteral("Liberar"), this);
    m_liberar->setObjectName(QStringLiteral("btnLiberar"));
    // With auto-default off, the button ignores Enter and the key reaches keyPressEvent of the
    // dialog. On "Fechar" Enter therefore moves the focus on and does not close.
    m_liberar->setAutoDefault(false);
    m_fechar = new QPushButton(QStringLiteral("Fechar"), this);
    m_fechar->setObjectName(QStringLiteral("btnFechar"));
    m_fechar->setAutoDefault(false);
    botoes->addWidget(m_liberar);
    botoes->addWidget(m_fechar);
    raiz->addLayout(botoes);

    m_logica.carregar();
    for (const auto& s : m_logica.supervisores())
        m_usuario->addItem(s.texto, s.codigo);
    // A combo box selects its first item when filled; clearing that makes the user pick a
    // supervisor deliberately.
    m_usuario->setCurrentIndex(-1);
    connect(m_liberar, &QPushButton::clicked, this, &TFrmSupervisor::liberar);
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSupervisor::liberar()
{
    const QVariant v = m_usuario->currentData();
    // With no selection currentData() is invalid and becomes -1, which the logic answers with its
    // message. The dialog closes only on success, so a wrong password can be typed again.
    if (m_logica.liberar(v.isValid() ? v.toInt() : -1, m_senha->text()))
        accept();
}

void TFrmSupervisor::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Qt sends this event both when the window gains and when it loses activation; the second test
    // keeps the gain only.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_dados.GetComponentes(this);
}

void TFrmSupervisor::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field; on "Liberar" it authorises.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == m_liberar)
            liberar();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Works through the shared flag vAutorizar. A supervisor passes at once with true. For anyone else
// it is set to false before the dialog opens, so leaving by "Fechar" or Esc means refusal, and
// only a successful "Liberar" turns it back to true.
bool AutorizaSupervisor(TDados& dados, Dialogos& dialogos, QWidget* parent, const std::function<void()>& mostrar)
{
    dados.vAutorizar = true;
    if (!dados.eSupervisor) {
        dados.vAutorizar = false;
        // A replacement must set vAutorizar itself to grant the action, since nothing else reports
        // its outcome.
        if (mostrar) {
            mostrar();
        } else {
            TFrmSupervisor f(dados, dialogos, parent);
            // The result of exec() is not needed: the answer is read from the flag below.
            f.exec();
        }
    }
    return dados.vAutorizar;
}

} // namespace quorel
