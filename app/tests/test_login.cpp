// Login: the password check against the enciphered one, the session state a login sets, the
// counter-sale right outside the back office, the terminal flag, and the real window offscreen.
#include "app/shell/login.h"
#include "app/tests/ambiente.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include "base/senhas.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>

using namespace quorel;
using teste::digitar;
using teste::exibir;

namespace {

// Each test starts with two companies, two languages, four users and a registered terminal. Codes
// and names of the companies sort in opposite ways (ALFA is 2, BETA is 1), so a list ordered by
// the wrong column shows up at once. ZECA is the inactive user and must not appear in the list.
class Login : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // In the back office the counter-sale right is not asked for; ForaDoRetaguardaSoCaixaEntra
        // turns this off to test it.
        dados.vRetaguarda = true;
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (1, 'BETA')");
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (2, 'ALFA')");
        sql("INSERT INTO IDIOMAS (CODIGO, DESCRICAO) VALUES (1, 'INGLES')");
        sql("INSERT INTO IDIOMAS (CODIGO, DESCRICAO) VALUES (2, 'ESPANHOL')");
        usuario(1, "ANA", "Segredo1", "N");
        usuario(2, "CHEFE", "MESTRE", "S");
        usuario(3, "VAZIO", "", "N");
        usuario(4, "ZECA", "X", "N", "N");
        // The companies were inserted behind the query's back, so it is opened again to see them.
        dados.qry(QStringLiteral("qryEmpresa")).reabrir();
        // Without a terminal row even a right password ends the program, as
        // TerminalNaoCadastradoEncerra shows.
        dados.CriaTerminal();
    }

    // Stores the password in the old cipher, with ECAIXA 'C', so every user begins in the form
    // that a successful login turns into a hash. SenhaNaFormaAntigaViraResumoNoLogin depends on
    // this.
    void usuario(int codigo, const char* login, const char* senha, const char* supervisor, const char* ativo = "S")
    {
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, SUPERVISOR, ATIVO) VALUES (?, ?, ?, 'C', ?, ?)",
            {codigo, QString::fromLatin1(login), TDados::Crypt(QStringLiteral("C"), QString::fromLatin1(senha)),
             QString::fromLatin1(supervisor), QString::fromLatin1(ativo)});
    }
};

TEST_F(Login, ListasEIdiomaAtivo)
{
    LoginLogica l(dados, dialogos);
    l.carregar();
    QStringList usuarios;
    for (const auto& u : l.usuarios())
        usuarios << u.texto;
    EXPECT_EQ(usuarios, (QStringList {QStringLiteral("ANA"), QStringLiteral("CHEFE"), QStringLiteral("VAZIO")}));
    ASSERT_EQ(l.empresas().size(), 2);
    EXPECT_EQ(l.empresas().first().texto, QStringLiteral("ALFA"));
    // The initial company and user are positions in the lists, not codes: position 0 here is ALFA,
    // whose code is 2.
    EXPECT_EQ(l.empresaInicial(), 0);
    EXPECT_EQ(l.usuarioInicial(), 0); // ANA has code 1
    EXPECT_EQ(dados.qry(QStringLiteral("qryIdiomas")).inteiro(QStringLiteral("CODIGO")), 2);

    // Without an active user of code 1 (a cancelled first-run wizard used up codes, or the first
    // user was made inactive) the first user there is, by code, is selected; never nobody.
    sql("UPDATE USUARIOS SET ATIVO = 'N' WHERE CODIGO = 1");
    // By name the list is now AAA, CHEFE, VAZIO, and by code CHEFE (2), VAZIO (3), AAA (7). The
    // expected user is therefore at position 1, which a plain "first in the list" would miss.
    usuario(7, "AAA", "x", "N"); // first by name, not the first user
    l.carregar();
    ASSERT_GE(l.usuarioInicial(), 0);
    EXPECT_EQ(l.usuarios().at(l.usuarioInicial()).texto, QStringLiteral("CHEFE"));
    // VAZIO (3) and AAA (7) remain; the lower code wins although AAA comes first by name.
    sql("DELETE FROM USUARIOS WHERE CODIGO IN (1, 2)");
    l.carregar();
    ASSERT_GE(l.usuarioInicial(), 0);
    EXPECT_EQ(l.usuarios().at(l.usuarioInicial()).codigo, 3);
    sql("UPDATE USUARIOS SET ATIVO = 'N'");
    l.carregar();
    EXPECT_EQ(l.usuarioInicial(), -1) << "no active user: nothing to select";
}

TEST_F(Login, SenhaErradaNuncaEntraENadaMuda)
{
    LoginLogica l(dados, dialogos);
    l.carregar();
    // Near misses of "Segredo1": another case, one character short, a trailing space, nothing
    // typed, and the right password of another user.
    const QStringList erradas = {QStringLiteral("segredo1"), QStringLiteral("Segredo"), QStringLiteral("Segredo1 "), QString(),
                                 QStringLiteral("MESTRE")};
    for (const QString& s : erradas) {
        // Cleared at each turn so that the comparison below sees the message of this attempt
        // alone.
        dialogos.registros.clear();
        EXPECT_EQ(l.acessar(QStringLiteral("ANA"), s, 1), LoginLogica::Resultado::Fica) << s.toStdString();
        EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Senha incorreta!")});
    }
    dialogos.registros.clear();
    // The password belongs to ANA, but without a user name it must not be matched to anyone.
    EXPECT_EQ(l.acessar(QString(), QStringLiteral("Segredo1"), 1), LoginLogica::Resultado::Fica);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Informe o usuário")});
    // The session fields keep their initial values after all the refusals, and the terminal is not
    // marked as logged in.
    EXPECT_EQ(dados.idUsuario, 0);
    EXPECT_EQ(dados.idEmpresa, 0);
    EXPECT_TRUE(dados.vUsuario.isEmpty());
    EXPECT_FALSE(dados.vFechaPrograma);
    EXPECT_TRUE(valor("SELECT LOGADO FROM VENDAS_TERMINAIS").isNull());
}

TEST_F(Login, EntradaDefineASessaoEMarcaOTerminal)
{
    LoginLogica l(dados, dialogos);
    l.carregar();
    // Company 2 is chosen on purpose: the terminal is registered under 1, so the session's company
    // and the terminal's can be told apart.
    ASSERT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("Segredo1"), 2), LoginLogica::Resultado::Entrou);
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    EXPECT_EQ(dados.idUsuario, 1);
    EXPECT_EQ(dados.vUsuario, QStringLiteral("ANA"));
    EXPECT_EQ(dados.idEmpresa, 2);
    EXPECT_FALSE(dados.eSupervisor);
    EXPECT_EQ(dados.qry(QStringLiteral("qryEmpresa")).texto(QStringLiteral("FANTASIA")), QStringLiteral("ALFA"));
    EXPECT_EQ(valor("SELECT LOGADO FROM VENDAS_TERMINAIS").toString().trimmed(), QStringLiteral("S"));
    // The terminal keeps its own company.
    EXPECT_EQ(valor("SELECT EMPRESA FROM VENDAS_TERMINAIS").toInt(), 1);

    // A second login on the same object replaces the session of the first, so the supervisor flag
    // goes from false to true.
    ASSERT_EQ(l.acessar(QStringLiteral("CHEFE"), QStringLiteral("MESTRE"), 1), LoginLogica::Resultado::Entrou);
    EXPECT_TRUE(dados.eSupervisor);
    // An empty stored password takes only an empty field.
    ASSERT_EQ(l.acessar(QStringLiteral("VAZIO"), QString(), 1), LoginLogica::Resultado::Entrou);
    EXPECT_EQ(l.acessar(QStringLiteral("VAZIO"), QStringLiteral("A"), 1), LoginLogica::Resultado::Fica);
}

// A password still in the old cipher (a database restored from an older version) opens as before
// and is kept as a salted hash from that login on; a wrong password rewrites nothing.
TEST_F(Login, SenhaNaFormaAntigaViraResumoNoLogin)
{
    const QString antiga = valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString();
    // Makes sure the user really starts in the old form; otherwise the conversion below would
    // prove nothing.
    ASSERT_EQ(antiga, TDados::Crypt(QStringLiteral("C"), QStringLiteral("Segredo1")));
    LoginLogica l(dados, dialogos);
    l.carregar();
    EXPECT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("errada"), 1), LoginLogica::Resultado::Fica);
    EXPECT_EQ(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString(), antiga);

    ASSERT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("Segredo1"), 1), LoginLogica::Resultado::Entrou);
    const QString nova = valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString();
    EXPECT_TRUE(nova.startsWith(senhaUsuario::kPrefixo)) << nova.toStdString();
    EXPECT_TRUE(senhaUsuario::confere(QStringLiteral("Segredo1"), nova));
    // The old cipher text must not survive inside the new value, where it could still be
    // deciphered.
    EXPECT_EQ(nova.indexOf(antiga), -1);

    // The hash opens the next login, exactly as the old form did, and stays as it is.
    EXPECT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("segredo1"), 1), LoginLogica::Resultado::Fica);
    ASSERT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("Segredo1"), 1), LoginLogica::Resultado::Entrou);
    // The hash is salted, so hashing the same password again would give another text; an equal
    // value means this login did not rewrite it.
    EXPECT_EQ(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString(), nova);
}

TEST_F(Login, ForaDoRetaguardaSoCaixaEntra)
{
    dados.vRetaguarda = false;
    sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (9, 'MnPDV', 'PDV', 1, 1)");
    // ANA is denied the MnPDV screen and CHEFE is granted it; this permission, not the password,
    // decides the two logins below.
    sql("INSERT INTO PEMISSOES (FKUSUARIO, FKTELA, VISUALIZAR) VALUES (1, 9, 'N')");
    sql("INSERT INTO PEMISSOES (FKUSUARIO, FKTELA, VISUALIZAR) VALUES (2, 9, 'S')");
    LoginLogica l(dados, dialogos);
    l.carregar();
    // CHEFE goes first because the refusal of ANA sets vFechaPrograma, which must still be false
    // after a permitted login.
    EXPECT_EQ(l.acessar(QStringLiteral("CHEFE"), QStringLiteral("MESTRE"), 1), LoginLogica::Resultado::Entrou);
    EXPECT_FALSE(dados.vFechaPrograma);
    // The password is right, so the result is Encerrar and not Fica: trying again would not help a
    // user without the right.
    EXPECT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("Segredo1"), 1), LoginLogica::Resultado::Encerrar);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Usuário não é caixa!")});
    EXPECT_TRUE(dados.vFechaPrograma);
}

TEST_F(Login, TerminalNaoCadastradoEncerra)
{
    // Removes the terminal that SetUp registered, leaving the user and the password valid.
    dados.LimpaTerminais();
    LoginLogica l(dados, dialogos);
    l.carregar();
    EXPECT_EQ(l.acessar(QStringLiteral("ANA"), QStringLiteral("Segredo1"), 1), LoginLogica::Resultado::Encerrar);
    EXPECT_EQ(dialogos.mensagens(),
              QStringList {QStringLiteral("Terminal não cadastrado!\r\nAcesse o retaguarda para realizar o cadastro do terminal")});
    EXPECT_TRUE(dados.vFechaPrograma);
}

TEST_F(Login, JanelaDigitaUsuarioESenhaEAceita)
{
    TfrmAcesso f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    // Both boxes are already filled when the window opens, so the test types only the password.
    // ALFA being selected is also why the login at the end leaves company 2 in the session.
    EXPECT_EQ(f.CbUsuario()->currentText(), QStringLiteral("ANA"));
    EXPECT_EQ(f.CbEmpresa()->currentText(), QStringLiteral("ALFA"));

    // A wrong password: the field is cleared and the window stays.
    digitar(f.edtSenha(), QStringLiteral("errada"));
    f.BitBtn1()->click();
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Senha incorreta!")});
    EXPECT_TRUE(f.edtSenha()->text().isEmpty());
    EXPECT_TRUE(f.isVisible());
    // Closing before a login is refused.
    f.close();
    // The refusal holds only until a login: the accepted one below does hide the window.
    EXPECT_TRUE(f.isVisible());

    digitar(f.edtSenha(), QStringLiteral("Segredo1"));
    f.BitBtn1()->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dados.idUsuario, 1);
    EXPECT_EQ(dados.idEmpresa, 2);
}

TEST_F(Login, SenhaEEnterBastam)
{
    TfrmAcesso f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    // The user is chosen: the password has the focus, no list drops open, one Enter logs in.
    EXPECT_EQ(QApplication::focusWidget(), f.edtSenha());
    EXPECT_FALSE(f.CbUsuario()->view()->isVisible());
    digitar(f.edtSenha(), QStringLiteral("Segredo1"));
    // The key goes to the password field itself, with no click on the button.
    teste::tecla(f.edtSenha(), Qt::Key_Return);
    // On failure the messages shown by the login are printed, which tells why it was refused.
    EXPECT_EQ(f.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(dados.idUsuario, 1);
}

TEST_F(Login, EnterNoUsuarioVaiParaASenha)
{
    TfrmAcesso f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    f.CbUsuario()->setFocus();
    // Enter on the user box must only move the focus: no list drops open and no login is tried, so
    // the window stays.
    teste::tecla(f.CbUsuario(), Qt::Key_Return);
    EXPECT_FALSE(f.CbUsuario()->view()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f.edtSenha());
    EXPECT_TRUE(f.isVisible());
}

TEST_F(Login, JanelaSairEncerra)
{
    TfrmAcesso f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    // This button leaves without a login, which close() is not allowed to do. The dialog is
    // rejected and vFechaPrograma tells the program to end, with no user set in the session.
    f.SpeedButton1()->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(dados.vFechaPrograma);
    EXPECT_EQ(dados.idUsuario, 0);
}

} // namespace
