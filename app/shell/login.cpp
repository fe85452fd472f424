// Login: the typed password is checked against the enciphered one of USUARIOS; a successful
// login sets the session state every screen reads and flags this terminal as used.
#include "app/shell/login.h"

#include "app/forms/dialogos.h"
#include "app/shell/usuarios.h"
#include "base/logwriter.h"
#include "base/senhas.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quorel {

LoginLogica::LoginLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void LoginLogica::carregar()
{
    m_empresas.clear();
    m_usuarios.clear();
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT E.CODIGO, E.FANTASIA FROM EMPRESA E ORDER BY FANTASIA"));
    while (e.next())
        m_empresas.append({e.value(0).toInt(), e.value(1).toString()});
    e.finish();
    // The active language: the first by description.
    Dataset& idiomas = m_dados.qry(QStringLiteral("qryIdiomas"));
    idiomas.fechar();
    idiomas.setOrdem(QStringLiteral("ORDER BY DESCRICAO"));
    idiomas.abrir();
    idiomas.primeiro();
    // Only active users can be chosen.
    QSqlQuery u = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, LOGIN FROM USUARIOS WHERE ATIVO = 'S' ORDER BY LOGIN"));
    while (u.next())
        m_usuarios.append({u.value(0).toInt(), u.value(1).toString()});
}

int LoginLogica::usuarioInicial() const
{
    // The first user there is: code 1 as a rule, but a cancelled first-run wizard may have used
    // up codes, and the first user may be inactive. The lowest code of the list stands for it.
    int escolhido = -1;
    for (int i = 0; i < m_usuarios.size(); ++i)
        if (escolhido < 0 || m_usuarios[i].codigo < m_usuarios[escolhido].codigo)
            escolhido = i;
    return escolhido;
}

LoginLogica::Resultado LoginLogica::acessar(const QString& login, const QString& senha, int empresa)
{
    if (login.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o usuário"));
        return Resultado::Fica;
    }
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, LOGIN, SENHA, ATIVO, SUPERVISOR FROM USUARIOS WHERE LOGIN = ? ORDER BY CODIGO"), {login});
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("Informe o usuário"));
        return Resultado::Fica;
    }
    const int codigo = q.value(0).toInt();
    const QString nome = q.value(1).toString();
    const QString guardada = q.value(2).toString();
    const bool supervisor = q.value(4).toString().trimmed() == QLatin1String("S");
    q.finish();
    // Exact in case and length; the old stored form is still understood.
    if (senha.size() > kTamanhoMaximoSenha || !senhaUsuario::confere(senha, guardada)) {
        QCoreApplication::processEvents();
        m_dialogos.mensagem(QStringLiteral("Senha incorreta!"));
        return Resultado::Fica;
    }
    // A password still in the old form (a database restored from an older version) is kept as a
    // hash from this login on; failing that only costs the rewrite, never the login.
    if (senhaUsuario::precisaRefazer(guardada)) {
        try {
            Transacao t(m_dados.Conexao);
            m_dados.Conexao.executar(QStringLiteral("UPDATE USUARIOS SET SENHA = ?, ECAIXA = 'C' WHERE CODIGO = ?"),
                                     {senhaUsuario::gerar(senha), codigo});
            t.commit();
        } catch (const std::exception& e) {
            LogWriter::padrao().error(QStringLiteral("conexao"), QString::fromUtf8(e.what()));
        }
    }

    if (!m_dados.vRetaguarda) {
        // Outside the back office only a cashier (view right on the sale screen) may go on.
        const QVariant ver = m_dados.Conexao.valor(
            QStringLiteral("SELECT PE.VISUALIZAR FROM PEMISSOES PE LEFT JOIN TELAS TE ON TE.CODIGO = PE.FKTELA "
                           "WHERE PE.FKUSUARIO = ? AND TE.TELA = 'MnPDV'"),
            {codigo});
        if (ver.toString().trimmed() != QLatin1String("S")) {
            m_dialogos.mensagem(QStringLiteral("Usuário não é caixa!"));
            m_dados.vFechaPrograma = true;
            return Resultado::Encerrar;
        }
    }

    m_dados.idUsuario = codigo;
    m_dados.vUsuario = nome;
    Dataset& empresas = m_dados.qry(QStringLiteral("qryEmpresa"));
    empresas.fechar();
    empresas.abrir();
    m_dados.idEmpresa = empresa;
    empresas.localizar(QStringLiteral("CODIGO"), empresa);
    m_dados.eSupervisor = supervisor;

    if (m_dados.nometerminal.isEmpty())
        m_dados.nometerminal = TDados::Getcomputer();
    Dataset& term = m_dados.qry(QStringLiteral("qryTerminal"));
    term.fechar();
    term.setParametro(QStringLiteral("NOME"), TDados::Getcomputer());
    term.abrir();
    if (!term.localizar(QStringLiteral("NOME"), m_dados.nometerminal)) {
        m_dialogos.mensagem(QStringLiteral("Terminal não cadastrado!\r\nAcesse o retaguarda para realizar o cadastro do terminal"));
        m_dados.vFechaPrograma = true;
        return Resultado::Encerrar;
    }
    if (term.texto(QStringLiteral("LOGADO")) != QLatin1String("S")) {
        try {
            term.editar();
            term.definir(QStringLiteral("LOGADO"), QStringLiteral("S"));
            term.gravar();
        } catch (...) {
            // The login goes on without the flag.
            if (term.editando())
                term.cancelar();
        }
    }
    return Resultado::Entrou;
}

void LoginLogica::sair()
{
    m_dados.vFechaPrograma = true;
}

// --- window ----------------------------------------------------------------------------------

TfrmAcesso::TfrmAcesso(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmAcesso"));
    setWindowTitle(QStringLiteral("Bem vindo de volta  - Sistema Quorel - Gestão Comercial"));
    auto* raiz = new QHBoxLayout(this);
    auto* imagem = new QLabel(this);
    imagem->setObjectName(QStringLiteral("imgLogin"));
    imagem->setMinimumSize(220, 260);
    imagem->setStyleSheet(QStringLiteral("background-color: #1f4e79;"));
    raiz->addWidget(imagem);

    auto* direita = new QVBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("Bem vindo de volta!"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    titulo->setFont(f);
    auto* subtitulo = new QLabel(QStringLiteral("Informe seu usuário e senha para acessar o sistema."), this);
    subtitulo->setObjectName(QStringLiteral("lblSubTitulo"));
    direita->addWidget(titulo);
    direita->addWidget(subtitulo);
    auto* form = new QFormLayout;
    m_usuario = new QComboBox(this);
    m_usuario->setObjectName(QStringLiteral("CbUsuario"));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("edtSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setMaxLength(kTamanhoMaximoSenha);
    m_empresa = new QComboBox(this);
    m_empresa->setObjectName(QStringLiteral("CbEmpresa"));
    auto* lUsuario = new QLabel(QStringLiteral("Usuário"), this);
    lUsuario->setObjectName(QStringLiteral("lblUsuario"));
    auto* lSenha = new QLabel(QStringLiteral("Senha"), this);
    lSenha->setObjectName(QStringLiteral("lblSenha"));
    auto* lEmpresa = new QLabel(QStringLiteral("Empresa"), this);
    lEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    form->addRow(lUsuario, m_usuario);
    form->addRow(lSenha, m_senha);
    form->addRow(lEmpresa, m_empresa);
    direita->addLayout(form);
    m_acessar = new QPushButton(QStringLiteral("Acessar o sistema"), this);
    m_acessar->setObjectName(QStringLiteral("BitBtn1"));
    m_acessar->setAutoDefault(false);
    m_sair = new QPushButton(QStringLiteral("Sair"), this);
    m_sair->setObjectName(QStringLiteral("SpeedButton1"));
    m_sair->setAutoDefault(false);
    direita->addWidget(m_acessar);
    direita->addWidget(m_sair);
    raiz->addLayout(direita);

    m_logica.carregar();
    for (const auto& e : m_logica.empresas())
        m_empresa->addItem(e.texto, e.codigo);
    m_empresa->setCurrentIndex(m_logica.empresaInicial());
    for (const auto& u : m_logica.usuarios())
        m_usuario->addItem(u.texto, u.codigo);
    m_usuario->setCurrentIndex(m_logica.usuarios().isEmpty() ? -1 : 0);
    m_usuario->installEventFilter(this);
    m_empresa->installEventFilter(this);

    connect(m_acessar, &QPushButton::clicked, this, &TfrmAcesso::acessar);
    connect(m_sair, &QPushButton::clicked, this, &TfrmAcesso::sair);
}

void TfrmAcesso::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_podeFechar = false;
    m_usuario->setCurrentIndex(m_logica.usuarioInicial());
    // With the user already chosen, the password is all there is to type.
    if (m_usuario->currentIndex() >= 0)
        m_senha->setFocus();
    else
        m_usuario->setFocus();
}

void TfrmAcesso::acessar()
{
    const QVariant empresa = m_empresa->currentData();
    const auto r = m_logica.acessar(m_usuario->currentIndex() < 0 ? QString() : m_usuario->currentText(), m_senha->text(),
                                    empresa.isValid() ? empresa.toInt() : 0);
    switch (r) {
    case LoginLogica::Resultado::Fica:
        if (m_usuario->currentIndex() >= 0) {
            m_senha->clear();
            m_senha->setFocus();
        }
        return;
    case LoginLogica::Resultado::Entrou:
        m_podeFechar = true;
        accept();
        return;
    case LoginLogica::Resultado::Encerrar:
        m_podeFechar = true;
        reject();
        return;
    }
}

void TfrmAcesso::sair()
{
    m_logica.sair();
    m_podeFechar = true;
    reject();
}

void TfrmAcesso::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_dados.GetComponentes(this);
}

void TfrmAcesso::closeEvent(QCloseEvent* e)
{
    if (!m_podeFechar) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmAcesso::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter on the user moves on; on the password or the company (the company is already
        // chosen) it logs in. A list opens only when asked (Alt+Down or F4).
        if (focusWidget() == m_sair)
            sair();
        else if (focusWidget() == m_usuario)
            m_senha->setFocus();
        else
            acessar();
        return;
    }
    // Esc would close the window without a login.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

bool TfrmAcesso::eventFilter(QObject* o, QEvent* e)
{
    // Enter on a closed list reaches the window (a combo box would swallow it otherwise).
    if (e->type() == QEvent::KeyPress && (o == m_usuario || o == m_empresa)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool ChamaLogin(TDados& dados, Dialogos& dialogos, QWidget* parent)
{
    if (!dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM USUARIOS")).isValid()) {
        TFrmUsuarios f(dados, dialogos, parent);
        dados.aUsuario = QStringLiteral("Novo");
        f.exec();
        return true;
    }
    TfrmAcesso f(dados, dialogos, parent);
    f.exec();
    return false;
}

} // namespace quorel
