// The data module's connection when the link to the database drops: the next operation opens it
// again and runs the after-connect step (update service, password pass) as at start-up.
#include "app/tests/ambiente.h"

#include <gtest/gtest.h>

using namespace quorel;

TEST(ReconexaoDados, DepoisDaQuedaOPassoDeConexaoRodaDeNovo)
{
    teste::DadosConectados t;
    int servicoDeAtualizacao = 0;
    t.dados.aoConectar = [&](TDados&) { ++servicoDeAtualizacao; };
    t.conectar();
    EXPECT_EQ(servicoDeAtualizacao, 1);

    // Another terminal adds a user with a password in clear, then the link of this one drops.
    auto outro = t.banco.outraConexao();
    outro->executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA) VALUES (7, 'ANA', '123')"));
    const qint64 id = t.valor("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
    outro->executar(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id});

    // The next operation works, and the after-connect step ran on the new link.
    Dataset& empresa = t.dados.qry(QStringLiteral("qryEmpresa"));
    EXPECT_NO_THROW(empresa.reabrir());
    EXPECT_EQ(servicoDeAtualizacao, 2);
    EXPECT_EQ(t.dados.Conexao.reconexoes(), 1);
    EXPECT_EQ(t.valor("SELECT ECAIXA FROM USUARIOS WHERE CODIGO = 7").toString().trimmed(), QStringLiteral("C"));
    EXPECT_NE(t.valor("SELECT SENHA FROM USUARIOS WHERE CODIGO = 7").toString(), QStringLiteral("123"));
}
