// Supervisor authorisation: the calling protocol, the dialog's checks and its window.
#include "app/shell/supervisor.h"
#include "app/tests/ambiente.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quorel;
using teste::digitar;
using teste::exibir;

namespace {

// Checks supervisor authorisation in three layers that meet in one shared flag, dados.vAutorizar:
// the logic object alone, the calling function with a callback in place of the window, and the
// real dialog driven by clicks and typing. SetUp gives each test the same four users, of whom only
// ANA and BETO are both supervisor and active. Messages are read back from the dialogos object, so
// no test waits on a real message box.
class Supervisor : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        usuario(1, "ANA", "AAA", "S", "S");
        usuario(2, "BETO", "BBB", "S", "S");
        usuario(3, "CAIO", "CCC", "S", "N"); // inactive supervisor
        usuario(4, "DORA", "DDD", "N", "S");
    }

    void usuario(int codigo, const char* login, const char* senha, const char* supervisor, const char* ativo)
    {
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, SUPERVISOR, ATIVO) VALUES (?, ?, ?, 'C', ?, ?)"),
            {codigo, QString::fromLatin1(login), TDados::Crypt(QStringLiteral("C"), QString::fromLatin1(senha)),
             QString::fromLatin1(supervisor), QString::fromLatin1(ativo)});
    }
};

TEST_F(Supervisor, SoSupervisoresAtivosLiberamComASuaSenha)
{
    SupervisorLogica l(dados, dialogos);
    l.carregar();
    QStringList nomes;
    for (const auto& s : l.supervisores())
        nomes << s.texto;
    // CAIO fails on ATIVO and DORA on SUPERVISOR, so losing either condition of the filter adds a
    // name here.
    EXPECT_EQ(nomes, (QStringList {QStringLiteral("ANA"), QStringLiteral("BETO")}));

    struct Caso {
        int codigo;
        const char* senha;
        const char* mensagem; // nullptr = authorised
    };
    // The first three rows use codes that are not in the list. Users 3 and 4 come with their right
    // passwords, so the code alone causes the refusal. "aaa" against a stored "AAA" shows that
    // liberar does not ignore case.
    const Caso casos[] = {
        {-1, "AAA", "Selecione Usuário"},
        {3, "CCC", "Selecione Usuário"},
        {4, "DDD", "Selecione Usuário"},
        {1, "BBB", "Senha inválida!"},
        {1, "aaa", "Senha inválida!"},
        {1, "", "Senha inválida!"},
        {1, "AAA", nullptr},
        {2, "BBB", nullptr},
    };
    for (const Caso& c : casos) {
        // Messages and flag carry over between cases, so both are reset; otherwise an earlier
        // result could satisfy a later check.
        dialogos.registros.clear();
        dados.vAutorizar = false;
        const bool ok = l.liberar(c.codigo, QString::fromLatin1(c.senha));
        EXPECT_EQ(ok, c.mensagem == nullptr) << c.codigo << c.senha;
        EXPECT_EQ(dados.vAutorizar, c.mensagem == nullptr) << c.codigo << c.senha;
        EXPECT_EQ(dialogos.mensagens(), c.mensagem ? QStringList {QString::fromUtf8(c.mensagem)} : QStringList {});
    }

    // A supervisor made inactive after the list was filled no longer authorises.
    dados.Conexao.executar(QStringLiteral("UPDATE USUARIOS SET ATIVO = 'N' WHERE CODIGO = 2"));
    dados.vAutorizar = false;
    // carregar is not called again, so l still holds the list with BETO in it and the refusal has
    // to come from the current database row.
    EXPECT_FALSE(l.liberar(2, QStringLiteral("BBB")));
    EXPECT_FALSE(dados.vAutorizar);
}

TEST_F(Supervisor, Protocolo)
{
    // A supervisor logged in: authorised at once, no dialog.
    int mostrados = 0;
    dados.eSupervisor = true;
    dados.vAutorizar = false;
    EXPECT_TRUE(AutorizaSupervisor(dados, dialogos, nullptr, [&] { ++mostrados; }));
    EXPECT_EQ(mostrados, 0);

    // Otherwise the dialog decides; closing it without consent leaves vAutorizar false.
    dados.eSupervisor = false;
    EXPECT_FALSE(AutorizaSupervisor(dados, dialogos, nullptr, [&] {
        ++mostrados;
        EXPECT_FALSE(dados.vAutorizar);
    }));
    EXPECT_EQ(mostrados, 1);
    // The result of liberar is dropped inside the callback, so AutorizaSupervisor can learn of the
    // consent only through dados.vAutorizar.
    EXPECT_TRUE(AutorizaSupervisor(dados, dialogos, nullptr, [&] {
        SupervisorLogica l(dados, dialogos);
        l.carregar();
        l.liberar(1, QStringLiteral("AAA"));
    }));
}

TEST_F(Supervisor, JanelaFicaAbertaComSenhaErradaEFechaComACerta)
{
    dados.vAutorizar = false;
    TFrmSupervisor f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    EXPECT_EQ(f.cbUsuario()->count(), 2);
    // Nothing has been chosen yet, so this message also shows that the box does not open with ANA
    // preselected.
    f.btnLiberar()->click();
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Selecione Usuário")});
    f.cbUsuario()->setCurrentIndex(f.cbUsuario()->findText(QStringLiteral("ANA")));
    digitar(f.edtSenha(), QStringLiteral("BBB"));
    f.btnLiberar()->click();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Senha inválida!"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edtSenha()->text(), QStringLiteral("BBB"));
    EXPECT_FALSE(dados.vAutorizar);

    // A refused password stays in the field, so it is removed before the next one is typed.
    f.edtSenha()->clear();
    digitar(f.edtSenha(), QStringLiteral("AAA"));
    f.btnLiberar()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(dados.vAutorizar);
}

TEST_F(Supervisor, FecharNaoAutoriza)
{
    dados.vAutorizar = false;
    TFrmSupervisor f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    f.btnFechar()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(dados.vAutorizar);
}

} // namespace
