// Users and passwords: the users screen's logic (first user, new, edit, the stored password
// never shown, the checks and their messages), the password change, the controller, and a few
// offscreen smoke tests of the real windows.
#include "app/shell/permissoes.h"
#include "app/tests/ambiente.h"
#include "app/shell/usuarios.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include "base/senhas.h"

#include <gtest/gtest.h>

using namespace quorel;
using teste::digitar;
using teste::exibir;
using teste::tecla;

namespace {

// Follows user records and passwords from the screen's fields to the USUARIOS table.
// UsuariosLogica holds the edited values in campos(), switches between a list page and a data page
// and stores with gravar(); the window tests at the end go through the same steps with keys and
// buttons. Seeded users carry the old cipher produced here, while passwords saved by the code
// under test must be hashes. Shared fields of dados steer it all: aUsuario selects first-user mode
// ("Novo") or normal use ("Principal"), idUsuario says whose rights count, and vFechaPrograma
// reports that the program must end.
QString cifra(const QString& s) { return TDados::Crypt(QStringLiteral("C"), s); }
// A password written now: a salted hash of the text, never the old cipher.
::testing::AssertionResult guardadaComoResumo(const QString& guardada, const QString& senha)
{
    // The prefix is tested first, so a value in the old cipher is refused whatever confere would
    // say about it.
    if (!guardada.startsWith(senhaUsuario::kPrefixo))
        return ::testing::AssertionFailure() << "not a hash: " << guardada.toStdString();
    // The salt makes two hashes of one password differ, so the text is verified against the stored
    // value instead of comparing strings.
    if (!senhaUsuario::confere(senha, guardada))
        return ::testing::AssertionFailure() << "the hash does not match " << senha.toStdString();
    return ::testing::AssertionSuccess();
}

class Usuarios : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (1, 'LOJA')");
        // The only seller, and therefore the one expected as preset for the first user.
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA) VALUES (4, 'BALCAO', 1)");
        dados.idEmpresa = 1;
        // Links the users screen to the TELAS entry that direitos() creates; rights are looked up
        // under this name.
        dados.aMenu = QStringLiteral("MnUsuarios");
    }

    void usuario(int codigo, const char* login, const char* senha, const char* supervisor = "N", const char* ativo = "S")
    {
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, SUPERVISOR, ATIVO) VALUES (?, ?, ?, 'C', ?, ?)",
            {codigo, QString::fromLatin1(login), cifra(QString::fromLatin1(senha)), QString::fromLatin1(supervisor),
             QString::fromLatin1(ativo)});
    }
    // The users screen registered as a menu item, with these rights for the user.
    void direitos(int usuario, const char* incluir, const char* editar)
    {
        // The menu entry is inserted once; later calls only change rights.
        if (!valor("SELECT 1 FROM TELAS WHERE CODIGO = 50").isValid())
            sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI, FLAG) VALUES (50, 'MnUsuarios', 'Usuarios', 1, 0, 'S')");
        // Matching on user and screen makes a second call for the same user replace the rights
        // instead of adding a row.
        sql("UPDATE OR INSERT INTO PEMISSOES (FKUSUARIO, FKTELA, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (?, 50, 'S', ?, ?, 'N') "
            "MATCHING (FKUSUARIO, FKTELA)",
            {usuario, QString::fromLatin1(incluir), QString::fromLatin1(editar)});
    }
};

TEST_F(Usuarios, PrimeiroUsuarioEhSupervisorAtivoEOProgramaTermina)
{
    // With one registered screen the new user gets exactly one permission row, which the query on
    // PEMISSOES below reads.
    sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI, FLAG) VALUES (1, 'MnSistema', 'Sistema', 0, 0, 'S')");
    dados.aUsuario = QStringLiteral("Novo");
    UsuariosLogica l(dados, dialogos);
    l.abrir();
    ASSERT_EQ(l.pagina(), UsuariosLogica::Pagina::Dados);
    EXPECT_EQ(l.operacao(), QStringLiteral("Novo"));
    EXPECT_FALSE(l.checksHabilitados());
    EXPECT_TRUE(l.campos().supervisor);
    EXPECT_EQ(l.campos().vendedor.toInt(), 4);

    l.campos().login = QStringLiteral("admin");
    l.campos().senha = QStringLiteral("abc");
    // Typed in a different case from senha: gravar puts both in upper case before comparing, so
    // "abc" and "ABC" match and "ABC" is stored.
    l.campos().confirma = QStringLiteral("ABC");
    l.campos().supervisor = false; // the box is disabled: the first user stays a supervisor
    l.campos().ativo = false;
    ASSERT_TRUE(l.gravar());

    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT LOGIN, SENHA, ECAIXA, SUPERVISOR, ATIVO, FK_VENDEDOR FROM USUARIOS"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(guardadaComoResumo(q.value(1).toString(), QStringLiteral("ABC")));
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(q.value(3).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(q.value(4).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(q.value(5).toInt(), 4);
    // A single row, so saving did not insert the user twice.
    EXPECT_FALSE(q.next());
    // The only user gets every right on the registered screens.
    EXPECT_EQ(valor("SELECT VISUALIZAR || INCLUIR || EDITAR || EXCLUIR || VISIVEL FROM PEMISSOES").toString(), QStringLiteral("SSSSS"));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Feche o sistema, abra novamemte e faça login com o novo usuário!"));
    EXPECT_EQ(l.pagina(), UsuariosLogica::Pagina::Lista);

    // Saving alone does not end the program; the flag is set when the screen is closed.
    EXPECT_FALSE(dados.vFechaPrograma);
    EXPECT_EQ(l.fechar(), UsuariosLogica::Saida::EncerrarPrograma);
    EXPECT_TRUE(dados.vFechaPrograma);
}

TEST_F(Usuarios, CancelarOPrimeiroUsuarioTerminaOPrograma)
{
    dados.aUsuario = QStringLiteral("Novo");
    UsuariosLogica l(dados, dialogos);
    l.abrir();
    // With no user in the table there is no list to go back to, so cancelling ends the program.
    EXPECT_EQ(l.cancelar(), UsuariosLogica::Saida::EncerrarPrograma);
    EXPECT_TRUE(dados.vFechaPrograma);
    // The record begun by abrir() must not remain in the table.
    EXPECT_FALSE(valor("SELECT FIRST 1 CODIGO FROM USUARIOS").isValid());
}

TEST_F(Usuarios, SenhaGuardadaNuncaApareceEFicaSeNaoForDigitada)
{
    usuario(1, "ANA", "SEGREDO", "S");
    direitos(1, "S", "S");
    dados.idUsuario = 1;
    dados.aUsuario = QStringLiteral("Principal");
    UsuariosLogica l(dados, dialogos);
    l.abrir();
    ASSERT_TRUE(l.alterar(1));
    EXPECT_EQ(l.campos().login, QStringLiteral("ANA"));
    // Empty password fields on an edit mean "keep the stored one", which the next save relies on.
    EXPECT_TRUE(l.campos().senha.isEmpty());
    EXPECT_TRUE(l.campos().confirma.isEmpty());

    l.campos().login = QStringLiteral("ANA MARIA");
    ASSERT_TRUE(l.gravar());
    // Still the exact old cipher text: changing the login neither converts the password nor
    // overwrites it with an empty one.
    EXPECT_EQ(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString(), cifra(QStringLiteral("SEGREDO")));
    EXPECT_EQ(valor("SELECT LOGIN FROM USUARIOS WHERE CODIGO = 1").toString(), QStringLiteral("ANA MARIA"));

    // A typed password replaces it, enciphered (and in upper case, as the field types it).
    ASSERT_TRUE(l.alterar(1));
    l.campos().senha = QStringLiteral("nova1");
    // Again the two fields differ only in case, and the hash is of the upper-case text.
    l.campos().confirma = QStringLiteral("NOVA1");
    ASSERT_TRUE(l.gravar());
    EXPECT_TRUE(guardadaComoResumo(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString(), QStringLiteral("NOVA1")));
    // No new permission rows on an edit.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES").toInt(), 1);
}

TEST_F(Usuarios, ChecagensDaGravacao)
{
    usuario(1, "ANA", "X", "S");
    direitos(1, "S", "S");
    dados.idUsuario = 1;
    dados.aUsuario = QStringLiteral("Principal");
    // One character over the limit. The expected message names the limit as 64, so a change to the
    // constant has to be made there too.
    const QString longa = QString(kTamanhoMaximoSenha + 1, u'A');
    struct Caso {
        QString login, senha, confirma, mensagem;
    };
    // Each case breaks one rule and is otherwise valid, so its message can have only one cause.
    // For a new user a single empty password field is enough to be refused, while an edit accepts
    // both empty.
    const QList<Caso> casos = {
        {QStringLiteral("   "), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("Digite o usuário!")},
        {QStringLiteral("BIA"), QString(), QStringLiteral("A"), QStringLiteral("Digite a senha!")},
        {QStringLiteral("BIA"), QStringLiteral("A"), QString(), QStringLiteral("Digite a senha!")},
        {QStringLiteral("BIA"), QStringLiteral("A"), QStringLiteral("B"),
         QStringLiteral("Senhas são diferentes!\nSenhas devem ser iguais!")},
        {QStringLiteral("BIA"), longa, longa, QStringLiteral("A senha deve ter no máximo 64 caracteres!")},
    };
    UsuariosLogica l(dados, dialogos);
    l.abrir();
    for (const Caso& c : casos) {
        ASSERT_TRUE(l.novo());
        l.campos().login = c.login;
        l.campos().senha = c.senha;
        l.campos().confirma = c.confirma;
        // Cleared after novo(), so only what gravar() reports is compared.
        dialogos.registros.clear();
        EXPECT_FALSE(l.gravar()) << c.mensagem.toStdString();
        EXPECT_EQ(dialogos.mensagens(), QStringList {c.mensagem});
        // A refused save leaves the record in edit state, so the user can correct it and try
        // again.
        EXPECT_TRUE(dados.qry(QStringLiteral("qryUsuarios")).editando());
        // Drops the unfinished record; the next novo() needs a dataset that is no longer being
        // edited.
        l.cancelar();
    }
    // Only ANA is there: none of the refused saves left a row.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM USUARIOS").toInt(), 1);

    // The longest password fits the enciphered column and logs in unchanged.
    const QString maxima = QString(kTamanhoMaximoSenha, u'Z');
    ASSERT_TRUE(l.novo());
    l.campos().login = QStringLiteral("BIA");
    l.campos().senha = maxima;
    l.campos().confirma = maxima;
    // Together with the over-long case above this fixes the boundary: 64 characters are accepted,
    // 65 are not.
    ASSERT_TRUE(l.gravar());
    EXPECT_TRUE(guardadaComoResumo(valor("SELECT SENHA FROM USUARIOS WHERE LOGIN = 'BIA'").toString(), maxima));
    // The second user starts without rights.
    EXPECT_EQ(valor("SELECT P.VISUALIZAR FROM PEMISSOES P JOIN USUARIOS U ON U.CODIGO = P.FKUSUARIO WHERE U.LOGIN = 'BIA'").toString().trimmed(),
              QStringLiteral("N"));
}

TEST_F(Usuarios, DireitosDaTelaDecidemNovoEAlterar)
{
    usuario(1, "ANA", "X");
    usuario(2, "BIA", "Y");
    dados.idUsuario = 2;
    dados.aUsuario = QStringLiteral("Principal");
    // Rights belong to BIA, the logged-in user, who is not a supervisor.
    direitos(2, "N", "N");
    UsuariosLogica l(dados, dialogos);
    l.abrir();
    EXPECT_FALSE(l.podeIncluir());
    EXPECT_FALSE(l.podeEditar());
    // The calls themselves refuse and the page stays on the list, so the rights hold even without
    // the buttons.
    EXPECT_FALSE(l.novo());
    EXPECT_FALSE(l.alterar(1));
    EXPECT_EQ(l.pagina(), UsuariosLogica::Pagina::Lista);
    // The screen recorded itself as the form of its menu item.
    EXPECT_EQ(valor("SELECT GRUPO FROM TELAS WHERE TELA = 'MnUsuarios'").toString(), QStringLiteral("FrmUsuarios"));
    const auto lista = l.lista();
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].texto, QStringLiteral("ANA"));
}

TEST_F(Usuarios, TrocaDeSenha)
{
    usuario(3, "CAIO", "VELHA");
    dados.idUsuario = 3;
    TrocaSenhaLogica t(dados, dialogos);
    // Each of the two refusals has one cause: here the new passwords agree and the current one is
    // wrong, in the next call it is the other way round.
    EXPECT_FALSE(t.alterar(QStringLiteral("ERRADA"), QStringLiteral("N1"), QStringLiteral("N1")));
    EXPECT_FALSE(t.alterar(QStringLiteral("VELHA"), QStringLiteral("N1"), QStringLiteral("N2")));
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Senha atual incorreta!"), QStringLiteral("Senhas não são iguais!")}));
    // Neither refusal touched the stored value.
    EXPECT_EQ(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 3").toString(), cifra(QStringLiteral("VELHA")));

    // The current password typed in lower case is compared in upper case.
    EXPECT_TRUE(t.alterar(QStringLiteral("velha"), QStringLiteral("nova"), QStringLiteral("NOVA")));
    // From here on the stored value is a hash, so the next calls check the current password
    // against that form and no longer against the old cipher.
    EXPECT_TRUE(guardadaComoResumo(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 3").toString(), QStringLiteral("NOVA")));
    // An empty new password is allowed, and is then the current one.
    EXPECT_TRUE(t.alterar(QStringLiteral("NOVA"), QString(), QString()));
    EXPECT_TRUE(t.alterar(QString(), QStringLiteral("OUTRA"), QStringLiteral("OUTRA")));

    // Answers are used up in order: the first question gets no and the second yes, and sair()
    // returns the answer.
    dialogos.confirmacoes = {false, true};
    EXPECT_FALSE(t.sair());
    EXPECT_TRUE(t.sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da tela?"));
}

TEST_F(Usuarios, Controlador)
{
    usuario(8, "DITO", "X");
    EXPECT_EQ(TControllerUsuario::UsuarioNome(dados, 8), QStringLiteral("DITO"));
    // An unknown code gives an empty name, not an error.
    EXPECT_EQ(TControllerUsuario::UsuarioNome(dados, 99), QString());
    Dataset ds(dados.Conexao);
    // No user has code -1, so the dataset opens without rows but with the columns that New fills.
    ds.setSql(QStringLiteral("SELECT * FROM USUARIOS WHERE CODIGO = -1"));
    ds.setTabela(QStringLiteral("USUARIOS"));
    ds.abrir();
    TControllerUsuario::New(dados, ds);
    // Asks only for a code above the highest one in use, not for 9, so gaps in the numbering do no
    // harm.
    EXPECT_GT(ds.inteiro(QStringLiteral("CODIGO")), 8);
    EXPECT_EQ(ds.texto(QStringLiteral("ATIVO")), QStringLiteral("S"));
    EXPECT_EQ(ds.texto(QStringLiteral("SUPERVISOR")), QStringLiteral("N"));
}

// --- windows ---------------------------------------------------------------------------------

TEST_F(Usuarios, JanelaAbreUsuarioComSenhaVaziaEExibirMostraSoODigitado)
{
    usuario(1, "ANA", "SEGREDO", "S");
    direitos(1, "S", "S");
    dados.idUsuario = 1;
    dados.eSupervisor = true;
    dados.aUsuario = QStringLiteral("Principal");
    TFrmUsuarios f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    ASSERT_EQ(f.paginas()->currentIndex(), 0);
    ASSERT_EQ(f.grade()->rowCount(), 1);
    // F3 edits the selected row; the grid has a single one, so it must be ANA.
    tecla(&f, Qt::Key_F3);
    ASSERT_EQ(f.paginas()->currentIndex(), 1);
    EXPECT_EQ(f.edtLogin()->text(), QStringLiteral("ANA"));
    EXPECT_TRUE(f.edtSenha()->text().isEmpty());
    EXPECT_TRUE(f.edtConfirma()->text().isEmpty());
    ASSERT_TRUE(f.btnExibir()->isVisible());
    f.btnExibir()->click();
    EXPECT_EQ(f.edtSenha()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f.btnExibir()->text(), QStringLiteral("Ocultar"));
    // Showing the field reveals nothing, because the stored password is never loaded into it.
    EXPECT_TRUE(f.edtSenha()->text().isEmpty());

    digitar(f.edtSenha(), QStringLiteral("novo"));
    // The field turns the text into upper case as it is typed, which is why the hash is checked
    // against "NOVO".
    EXPECT_EQ(f.edtSenha()->text(), QStringLiteral("NOVO"));
    digitar(f.edtConfirma(), QStringLiteral("novo"));
    // F10 saves; the return to page 0 shows that no check refused it.
    tecla(&f, Qt::Key_F10);
    EXPECT_EQ(f.paginas()->currentIndex(), 0);
    EXPECT_TRUE(guardadaComoResumo(valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1").toString(), QStringLiteral("NOVO")));
}

TEST_F(Usuarios, JanelaSemDireitoDeIncluirIgnoraF2)
{
    usuario(1, "ANA", "X");
    usuario(2, "BIA", "Y");
    // The two rights differ, so each button is shown to follow its own.
    direitos(2, "N", "S");
    dados.idUsuario = 2;
    dados.aUsuario = QStringLiteral("Principal");
    TFrmUsuarios f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    EXPECT_FALSE(f.btnNovo()->isVisible());
    EXPECT_TRUE(f.btnAlterar()->isVisible());
    EXPECT_FALSE(f.btnExibir()->isVisibleTo(&f));
    // Hiding the button is not enough: the key is a second way in and has to respect the same
    // right.
    tecla(&f, Qt::Key_F2);
    EXPECT_EQ(f.paginas()->currentIndex(), 0);
}

TEST_F(Usuarios, JanelaDoPrimeiroUsuarioTravaSupervisor)
{
    dados.aUsuario = QStringLiteral("Novo");
    TFrmUsuarios f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    // With "Novo" the window opens straight on the data page and skips the list.
    EXPECT_EQ(f.paginas()->currentIndex(), 1);
    EXPECT_TRUE(f.chkSupervisor()->isChecked());
    EXPECT_FALSE(f.chkSupervisor()->isEnabled());
    // Esc cancels the first user, so the window closes and the program is told to end, as in the
    // logic test above.
    tecla(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dados.vFechaPrograma);
}

} // namespace
