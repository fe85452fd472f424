#include "db/conexao.h"
#include "base/errors.h"
#include "db/criarbanco.h"
#include "testsupport/testdatabase.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;

namespace {
struct Tabela {
    teste::BancoTeste banco;
    Tabela()
    {
        banco.conexao().executar(QStringLiteral("CREATE TABLE TX (ID INTEGER NOT NULL PRIMARY KEY, V NUMERIC(18,4))"));
    }
    int contar(Conexao& c) { return c.valor(QStringLiteral("SELECT COUNT(*) FROM TX")).toInt(); }
};
} // namespace

TEST(Conexao, CaminhoInexistenteNaoCriaBanco)
{
    QTemporaryDir d;
    ConfigBanco c;
    c.servidor.clear();
    c.caminho = d.filePath(QStringLiteral("nao/existe/DADOS.FDB"));
    Conexao con;
    EXPECT_THROW(con.abrir(c), ErroBanco);
    EXPECT_FALSE(QFile::exists(c.caminho));
}

TEST(Conexao, CriarBancoRecusaArquivoExistente)
{
    teste::BancoTeste b;
    ConfigBanco c = b.config();
    if (teste::BancoTeste::noServidor())
        GTEST_SKIP() << "o arquivo fica no servidor";
    EXPECT_THROW(criarBanco(c), Erro);
}

TEST(Transacao, AninhadaSeJuntaAExternaEUmErroDesfazTudo)
{
    Tabela t;
    Conexao& c = t.banco.conexao();
    try {
        Transacao externa(c);
        c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        {
            Transacao interna(c);
            EXPECT_FALSE(interna.externa());
            c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (2)"));
            interna.commit(); // only marks its part as done
        }
        EXPECT_EQ(c.profundidade(), 1);
        c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)")); // duplicate key
        externa.commit();
        FAIL();
    } catch (const ErroBanco&) {
    }
    EXPECT_EQ(c.profundidade(), 0);
    EXPECT_EQ(t.contar(c), 0);
}

TEST(Transacao, InternaSemCommitCondenaAExterna)
{
    Tabela t;
    Conexao& c = t.banco.conexao();
    {
        Transacao externa(c);
        c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        {
            Transacao interna(c);
            c.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (2)"));
        } // left without commit: the operation failed
        externa.commit();
    }
    EXPECT_EQ(t.contar(c), 0);
}

TEST(Transacao, OutroTerminalVeOQueFoiConfirmado)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    EXPECT_EQ(t.contar(*b), 0);
    {
        Transacao tr(a);
        a.executar(QStringLiteral("INSERT INTO TX (ID) VALUES (1)"));
        EXPECT_EQ(t.contar(*b), 0); // not committed yet
        tr.commit();
    }
    EXPECT_EQ(t.contar(*b), 1);
}

TEST(Transacao, ConflitoDeAtualizacaoEhRepetidoSemPerderMovimento)
{
    Tabela t;
    Conexao& a = t.banco.conexao();
    a.executar(QStringLiteral("INSERT INTO TX (ID, V) VALUES (1, 0)"));
    // Two terminals add to the same balance; each add must survive.
    std::atomic<int> falhas { 0 };
    auto somar = [&](Conexao& c) {
        for (int i = 0; i < 20; ++i) {
            try {
                c.emTransacao([&] {
                    const double v = c.valor(QStringLiteral("SELECT V FROM TX WHERE ID = 1")).toDouble();
                    c.executar(QStringLiteral("UPDATE TX SET V = ? WHERE ID = 1"), { QString::number(v + 1) });
                }, 50);
            } catch (const ErroBanco&) {
                ++falhas;
            }
        }
    };
    std::thread th([&] {
        auto b = t.banco.outraConexao(); // a connection belongs to the thread that opened it
        somar(*b);
    });
    somar(a);
    th.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT V FROM TX WHERE ID = 1")).toDouble(), 40.0);
}
