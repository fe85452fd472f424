#include "app/dados.h"
#include "app/dialogos.h"
#include "base/errors.h"
#include "testsupport/testdatabase.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;

TEST(Numerador, ChavesDoGeradorAcimaDaMaiorEPulandoAsDigitadas)
{
    teste::BancoTeste b;
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(b.config());
    EXPECT_EQ(dados.Numerador(QStringLiteral("CAIXA")), 1);
    for (int k : { 2, 7 })
        dados.Conexao.executar(QStringLiteral("INSERT INTO CAIXA (CODIGO) VALUES (?)"), { k });
    // Another process (or an import) wrote 2 and 7 after the generator was first read.
    TDados outro(d);
    outro.conectar(b.config());
    EXPECT_EQ(outro.Numerador(QStringLiteral("CAIXA")), 8);
    // The first terminal's cached generator must not hand out a key that exists by now.
    dados.Conexao.executar(QStringLiteral("INSERT INTO CAIXA (CODIGO) VALUES (9)"));
    EXPECT_EQ(dados.Numerador(QStringLiteral("CAIXA")), 10);
}

TEST(Numerador, LinhasPorPaiContamSoOPai)
{
    teste::BancoTeste b;
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(b.config());
    auto item = [&](int codigo, int orcamento, int n) {
        dados.Conexao.executar(QStringLiteral("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM) VALUES (?, ?, ?)"),
                               { codigo, orcamento, n });
    };
    item(1, 15, 1);
    item(2, 15, 2);
    item(3, 16, 9);
    EXPECT_EQ(dados.Numerador(QStringLiteral("ORCAMENTO_ITEM"), QStringLiteral("ITEM"), 15, QStringLiteral("FK_ORCAMENTO"),
                              QStringLiteral("S")),
              3);
    EXPECT_EQ(dados.Numerador(QStringLiteral("ORCAMENTO_ITEM"), QStringLiteral("ITEM"), 99, QStringLiteral("FK_ORCAMENTO"),
                              QStringLiteral("S")),
              1);
    EXPECT_THROW(dados.Numerador(QStringLiteral("CAIXA; DROP TABLE CAIXA")), Erro);
}

// Two terminals drawing keys at the same moment never get the same one.
TEST(Numerador, DoisTerminaisNaoColidem)
{
    teste::BancoTeste b;
    const ConfigBanco config = b.config();
    QList<int> chaves[2];
    auto terminal = [&](int t) {
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        for (int i = 0; i < 200; ++i) {
            const int k = dados.Numerador(QStringLiteral("PESSOA"));
            dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (?, ?)"),
                                   { k, QStringLiteral("T%1").arg(t) });
            chaves[t].append(k);
        }
    };
    std::thread a(terminal, 0), c(terminal, 1);
    a.join();
    c.join();
    QSet<int> todas;
    for (const auto& l : chaves)
        for (int k : l)
            todas.insert(k);
    EXPECT_EQ(todas.size(), 400);
    EXPECT_EQ(b.conexao().valor(QStringLiteral("SELECT COUNT(*) FROM PESSOA")).toInt(), 400);
}
