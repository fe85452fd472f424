// Users and passwords: the users screen's logic over TDados.qryUsuarios, the password change
// of the logged-in user and the controller other subsystems use.
#include "app/shell/usuarios.h"

#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/errors.h"
#include "base/senhas.h"

#include <QSqlQuery>

namespace quorel {

namespace {

// These words are compared with m_dados.aUsuario, which tells how the screen was opened, and the
// first two also serve as values of m_operacao. Changing a spelling changes the flow of the
// screen.
const QString kNovo = QStringLiteral("Novo");
const QString kAlterar = QStringLiteral("Alterar");
const QString kPrincipal = QStringLiteral("Principal");
const QString kMsgTamanho = QStringLiteral("A senha deve ter no máximo %1 caracteres!");

QString sn(bool v)
{
    return v ? QStringLiteral("S") : QStringLiteral("N");
}

// The application's own error types carry a message ready for display; any other exception falls
// back to what(), read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const ErroBanco*>(&e))
        return b->mensagem();
    if (const auto* x = dynamic_cast<const Erro*>(&e))
        return x->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

UsuariosLogica::UsuariosLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// The order matters: the rights, the salespeople and the open dataset must be ready before novo()
// is called at the end, since it picks the first salesperson as default and inserts into
// qryUsuarios.
void UsuariosLogica::abrir()
{
    // The rights of this screen for the logged-in user.
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("FrmUsuarios"));
    const Direitos d = direitosDaTela(m_dados);
    m_incluir = d.incluir;
    m_editar = d.editar;

    // Salespeople of the current company.
    QVariant empresa = m_dados.idEmpresa;
    // The row open in qryEmpresa takes precedence over idEmpresa, provided the dataset really has
    // a current row.
    Dataset& e = m_dados.qry(QStringLiteral("qryEmpresa"));
    if (e.ativo() && !e.vazio() && e.posicao() >= 0 && e.posicao() < e.registros())
        empresa = e.valor(QStringLiteral("CODIGO"));
    m_vendedores.clear();
    QSqlQuery v = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES WHERE EMPRESA = ? ORDER BY CODIGO"),
                                           {empresa});
    while (v.next())
        m_vendedores.append({v.value(0).toInt(), v.value(1).toString()});
    v.finish();

    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    // An edit left pending on the shared dataset is discarded before it is closed and reopened
    // without a filter.
    if (u.editando())
        u.cancelar();
    u.fechar();
    u.setWhere({});
    u.setOrdem(QStringLiteral("ORDER BY LOGIN"));
    u.abrir();
    m_pagina = Pagina::Lista;
    // Opened in this mode, the screen goes straight to the form for a new user instead of the
    // list.
    if (m_dados.aUsuario == kNovo)
        novo();
}

QList<UsuariosLogica::Opcao> UsuariosLogica::lista() const
{
    QList<Opcao> r;
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    if (!u.ativo())
        return r;
    // The dataset is shared, so although the method is const it moves the current row and has to
    // put it back afterwards.
    const qsizetype guardado = u.posicao();
    for (u.primeiro(); !u.eof(); u.proximo()) {
        if (u.editando())
            break;
        r.append({int(u.inteiro(QStringLiteral("CODIGO"))), u.texto(QStringLiteral("LOGIN"))});
    }
    // The position is restored by stepping from the top: with guardado = 2, primeiro() and two
    // calls to proximo() lead back to the third row. If the table has become shorter, eof() ends
    // the walk.
    if (!u.editando()) {
        u.primeiro();
        for (qsizetype i = 0; i < guardado && !u.eof(); ++i)
            u.proximo();
    }
    return r;
}

bool UsuariosLogica::novo()
{
    // The right to include is waived when the screen was opened just to create a user.
    if (!m_incluir && m_dados.aUsuario != kNovo)
        return false;
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    if (u.editando())
        u.cancelar();
    m_operacao = kNovo;
    // Asked before the insertion starts, so the answer reflects only users already stored. An
    // invalid value means the table is empty.
    const bool primeiro = !m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM USUARIOS")).isValid();
    m_pagina = Pagina::Dados;
    u.inserir();
    u.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("USUARIOS")));
    u.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    u.definir(QStringLiteral("SUPERVISOR"), QStringLiteral("N"));
    m_campos = Campos {};
    // Without salespeople the field starts as null. The same value goes to the dataset and to
    // m_campos, from which gravar() writes it again.
    m_campos.vendedor = m_vendedores.isEmpty() ? QVariant() : QVariant(m_vendedores.first().codigo);
    u.definir(QStringLiteral("FK_VENDEDOR"), m_campos.vendedor);
    m_campos.ativo = true;
    m_campos.supervisor = false;
    m_checks = true;
    // The very first user is always an active supervisor, the shop's owner, who sees the
    // dashboard after login.
    if (primeiro) {
        u.definir(QStringLiteral("SUPERVISOR"), QStringLiteral("S"));
        m_campos.supervisor = true;
        u.definir(QStringLiteral("DASHBOARD"), QStringLiteral("S"));
        m_campos.dashboard = true;
        // Together with m_operacao = "Novo" this is how gravar() recognises the first user, whom
        // it saves as active and supervisor whatever the form holds.
        m_checks = false;
    }
    return true;
}

// Returns false without changing page when the right is missing or the code is not found. In the
// second case a pending edit has already been cancelled.
bool UsuariosLogica::alterar(int codigo)
{
    if (!m_editar)
        return false;
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    if (u.editando())
        u.cancelar();
    if (!u.localizar(QStringLiteral("CODIGO"), codigo))
        return false;
    m_operacao = kAlterar;
    m_pagina = Pagina::Dados;
    u.editar();
    // The form works on this copy; the dataset receives the values only in gravar(), after they
    // have been validated.
    m_campos = Campos {};
    m_campos.login = u.texto(QStringLiteral("LOGIN"));
    // The stored password is never shown: both fields start empty, and empty keeps it.
    m_campos.vendedor = u.valor(QStringLiteral("FK_VENDEDOR"));
    m_campos.senhaApp = u.texto(QStringLiteral("SENHA_APP"));
    m_campos.ativo = u.texto(QStringLiteral("ATIVO")) == QLatin1String("S");
    m_campos.supervisor = u.texto(QStringLiteral("SUPERVISOR")) == QLatin1String("S");
    m_campos.dashboard = u.texto(QStringLiteral("DASHBOARD")) == QLatin1String("S");
    m_checks = true;
    return true;
}

// Each validation failure returns with the row still being edited and the page unchanged, so the
// user can correct the form and save again.
bool UsuariosLogica::gravar()
{
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    if (m_pagina != Pagina::Dados || !u.editando())
        return false;
    // Passwords ignore case: they are put in upper case before being compared and encoded, so
    // "abc" and "ABC" are the same password. TrocaSenhaLogica::alterar() follows the same rule.
    const QString senha = m_campos.senha.toUpper();
    const QString confirma = m_campos.confirma.toUpper();
    if (m_campos.login.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o usuário!"));
        return false;
    }
    // The stored password is kept only when changing a user with both fields empty. Filling just
    // one of them leads to "Digite a senha!", and a new user must always give a password.
    const bool mantem = m_operacao == kAlterar && senha.isEmpty() && confirma.isEmpty();
    if (!mantem) {
        if (senha.isEmpty() || confirma.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Digite a senha!"));
            return false;
        }
        if (confirma != senha) {
            m_dialogos.mensagem(QStringLiteral("Senhas são diferentes!\nSenhas devem ser iguais!"));
            return false;
        }
        if (senha.size() > kTamanhoMaximoSenha) {
            m_dialogos.mensagem(kMsgTamanho.arg(kTamanhoMaximoSenha));
            return false;
        }
    }
    const bool primeiro = m_operacao == kNovo && !m_checks;
    try {
        Transacao t(m_dados.Conexao);
        u.definir(QStringLiteral("LOGIN"), m_campos.login.toUpper());
        if (!mantem)
            u.definir(QStringLiteral("SENHA"), senhaUsuario::gerar(senha));
        u.definir(QStringLiteral("ECAIXA"), QStringLiteral("C"));
        u.definir(QStringLiteral("FK_VENDEDOR"), m_campos.vendedor);
        // Cut to ten characters after the upper-casing: "abcdefghijkl" is stored as "ABCDEFGHIJ".
        u.definir(QStringLiteral("SENHA_APP"), m_campos.senhaApp.toUpper().left(10));
        u.definir(QStringLiteral("ATIVO"), sn(primeiro || m_campos.ativo));
        u.definir(QStringLiteral("SUPERVISOR"), sn(primeiro || m_campos.supervisor));
        // The dashboard flag is not forced for the first user; novo() only proposes it as on, and
        // the form's value is what gets saved.
        u.definir(QStringLiteral("DASHBOARD"), sn(m_campos.dashboard));
        u.gravar();
        // A new user gets its rows of rights with it.
        if (m_operacao == kNovo)
            m_dados.AjustaPermissoes();
        t.commit();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemDe(e), Dialogos::Tipo::Erro);
        // If the row was not posted, the dataset is still editing and the form stays open with
        // what was typed, ready for another attempt.
        if (!u.editando()) {
            // The permission rows failed after the row was posted: the whole save was rolled
            // back, so the list is read again.
            u.reabrir();
            m_pagina = Pagina::Lista;
        }
        return false;
    }
    // With any other value of aUsuario the screen stays on the data page after saving.
    if (m_dados.aUsuario == kPrincipal || m_dados.aUsuario == kNovo)
        m_pagina = Pagina::Lista;
    m_campos.senha.clear();
    m_campos.confirma.clear();
    m_dialogos.mensagem(QStringLiteral("Feche o sistema, abra novamemte e faça login com o novo usuário!"));
    return true;
}

UsuariosLogica::Saida UsuariosLogica::cancelar()
{
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    if (u.editando())
        u.cancelar();
    m_campos.senha.clear();
    m_campos.confirma.clear();
    // In "Novo" mode there is no list to return to, so giving up on the new user ends the program.
    if (m_dados.aUsuario != kNovo) {
        m_pagina = Pagina::Lista;
        return Saida::Lista;
    }
    encerrarPrograma();
    return Saida::EncerrarPrograma;
}

// Unlike cancelar(), this does not switch m_pagina to the list, since the screen itself is
// closing.
UsuariosLogica::Saida UsuariosLogica::fechar()
{
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    if (u.editando())
        u.cancelar();
    if (m_dados.aUsuario == kNovo) {
        encerrarPrograma();
        return Saida::EncerrarPrograma;
    }
    return Saida::Lista;
}

// Nothing is terminated here: the flag is raised and the callers return EncerrarPrograma. Errors
// from AtualizaTerminal() are swallowed so that they cannot keep the flag from being set.
void UsuariosLogica::encerrarPrograma()
{
    try {
        m_dados.AtualizaTerminal();
    } catch (...) {
        // The program ends anyway.
    }
    m_dados.vFechaPrograma = true;
}

// --- password change -------------------------------------------------------------------------

TrocaSenhaLogica::TrocaSenhaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

bool TrocaSenhaLogica::alterar(const QString& atual, const QString& nova, const QString& confirma)
{
    // The password is read from the table rather than from qryUsuarios, which may be closed or on
    // another user's row.
    const QVariant guardada = m_dados.Conexao.valor(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE CODIGO = ?"),
                                                    {m_dados.idUsuario});
    // A stored empty password is NULL or '' depending on who wrote it: both match an empty one.
    const bool vaziaConfere = atual.isEmpty() && guardada.toString().isEmpty();
    // The typed password is put in upper case because the stored one was generated from upper-case
    // text. The empty case is settled beforehand and does not reach confere().
    if (!vaziaConfere && !senhaUsuario::confere(atual.toUpper(), guardada.toString())) {
        m_dialogos.mensagem(QStringLiteral("Senha atual incorreta!"));
        return false;
    }
    // Compared without regard to case: "Abc" and "aBC" are accepted as equal because both would be
    // stored as "ABC".
    if (nova.toUpper() != confirma.toUpper()) {
        m_dialogos.mensagem(QStringLiteral("Senhas não são iguais!"));
        return false;
    }
    if (nova.size() > kTamanhoMaximoSenha) {
        m_dialogos.mensagem(kMsgTamanho.arg(kTamanhoMaximoSenha));
        return false;
    }
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("UPDATE USUARIOS SET SENHA = ?, ECAIXA = 'C' WHERE CODIGO = ?"),
                             {senhaUsuario::gerar(nova.toUpper()), m_dados.idUsuario});
    t.commit();
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    // The UPDATE bypassed the dataset, so an open qryUsuarios is read again to pick up the new
    // values. While a row is being edited it is left alone.
    if (u.ativo() && !u.editando())
        u.reabrir();
    return true;
}

// Only asks the question; closing the screen is up to the caller.
bool TrocaSenhaLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"));
}

// --- controller ------------------------------------------------------------------------------

void TControllerUsuario::New(TDados& dados, Dataset& usuarios)
{
    // The row is left in insertion, not posted: the caller fills in the remaining fields and saves
    // it. The special treatment novo() gives the first user is not applied here.
    usuarios.inserir();
    usuarios.definir(QStringLiteral("CODIGO"), dados.Numerador(QStringLiteral("USUARIOS")));
    usuarios.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    usuarios.definir(QStringLiteral("SUPERVISOR"), QStringLiteral("N"));
}

// An unknown code gives an empty string.
QString TControllerUsuario::UsuarioNome(TDados& dados, int codigo)
{
    return dados.Conexao.valor(QStringLiteral("SELECT LOGIN FROM USUARIOS WHERE CODIGO = ?"), {codigo}).toString();
}

} // namespace quorel
