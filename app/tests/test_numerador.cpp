/*
 * Checks how TDados hands out integer keys against a test database: single keys, numbers that
 * restart per parent row, blocks of keys and slip numbers. A terminal is played by a
 * DialogosRoteiro and a TDados of its own, connected with the same configuration, so two terminals
 * meet in the database and share no TDados state. The concurrent tests run two such terminals in
 * threads, write the drawn keys to the tables, join the threads and then count distinct values.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "testsupport/testdatabase.h"

#include <QSet>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace quorel;

// The generator alone is not enough, because rows can be inserted with a CODIGO it never produced.
// An empty table gives 1, rows 2 and 7 give 8, and a later row 9 gives 10.
TEST(Numerador, ChavesDoGeradorAcimaDaMaiorEPulandoAsDigitadas)
{
    teste::BancoTeste b;
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(b.config());
    EXPECT_EQ(dados.Numerador(QStringLiteral("CAIXA")), 1);
    for (int k : {2, 7})
        dados.Conexao.executar(QStringLiteral("INSERT INTO CAIXA (CODIGO) VALUES (?)"), {k});
    // Another process (or an import) wrote 2 and 7 after the generator was first read.
    TDados outro(d);
    outro.conectar(b.config());
    EXPECT_EQ(outro.Numerador(QStringLiteral("CAIXA")), 8);
    // The first terminal's cached generator must not hand out a key that exists by now.
    dados.Conexao.executar(QStringLiteral("INSERT INTO CAIXA (CODIGO) VALUES (9)"));
    // Key 8 went to `outro` and 9 is now a row, so the next free key is 10.
    EXPECT_EQ(dados.Numerador(QStringLiteral("CAIXA")), 10);
}

// The number depends on the rows of the given parent alone. Parent 15 holds items 1 and 2 and gets
// 3, although parent 16 already has a 9; parent 99 has no rows and starts at 1.
TEST(Numerador, LinhasPorPaiContamSoOPai)
{
    teste::BancoTeste b;
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(b.config());
    auto item = [&](int codigo, int orcamento, int n) {
        dados.Conexao.executar(QStringLiteral("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM) VALUES (?, ?, ?)"),
                               {codigo, orcamento, n});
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
    // SQL cannot bind a table name as a parameter, so anything beyond a plain identifier has to be
    // refused with Erro.
    EXPECT_THROW(dados.Numerador(QStringLiteral("CAIXA; DROP TABLE CAIXA")), Erro);
}

// Two terminals drawing keys at the same moment never get the same one.
TEST(Numerador, DoisTerminaisNaoColidem)
{
    teste::BancoTeste b;
    const ConfigBanco config = b.config();
    // One list per thread, so appending needs no lock; the lists are merged after both joins.
    QList<int> chaves[2];
    auto terminal = [&](int t) {
        // Built inside the thread because a Qt SQL connection may be used only in the thread that
        // created it.
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        for (int i = 0; i < 200; ++i) {
            const int k = dados.Numerador(QStringLiteral("PESSOA"));
            dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (?, ?)"),
                                   {k, QStringLiteral("T%1").arg(t)});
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
    // Two terminals drawing 200 keys each make 400; the set drops duplicates, so a smaller size
    // means a key was handed out twice.
    EXPECT_EQ(todas.size(), 400);
    EXPECT_EQ(b.conexao().valor(QStringLiteral("SELECT COUNT(*) FROM PESSOA")).toInt(), 400);
}

// Blocks of keys: consecutive, above every key written before the terminal's first look, and
// never met by another terminal's keys or blocks.
TEST(Numerador, BlocosDeChavesAcimaDasGravadasESemColisao)
{
    teste::BancoTeste b;
    const ConfigBanco config = b.config();
    b.conexao().executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (50, 'ANTIGA')"));
    {
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        EXPECT_EQ(dados.Numeradores(QStringLiteral("PESSOA"), 3), (QList<int> {51, 52, 53}));
        // A block of zero keys is a valid request and yields an empty list, not an error.
        EXPECT_TRUE(dados.Numeradores(QStringLiteral("PESSOA"), 0).isEmpty());
        EXPECT_THROW(dados.Numeradores(QStringLiteral("PESSOA X"), 2), Erro);
    }
    QList<int> chaves[2];
    auto terminal = [&](int t) {
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        for (int i = 0; i < 100; ++i) {
            // Even rounds draw one key and odd rounds a block, mixing both paths in one sequence:
            // i = 1 asks for 2 keys, i = 7 for 1 and i = 13 for 7.
            const QList<int> ks = i % 2 ? dados.Numeradores(QStringLiteral("PESSOA"), 1 + i % 7)
                                        : QList<int> {dados.Numerador(QStringLiteral("PESSOA"))};
            for (int k : ks)
                dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (?, ?)"),
                                       {k, QStringLiteral("T%1").arg(t)});
            chaves[t] += ks;
        }
    };
    std::thread a(terminal, 0), c(terminal, 1);
    a.join();
    c.join();
    QSet<int> todas;
    for (const auto& l : chaves)
        for (int k : l) {
            // Keys 51 to 53 were drawn but never inserted, so the table still ends at 50; they
            // must stay used up all the same.
            EXPECT_GT(k, 53);
            todas.insert(k);
        }
    EXPECT_EQ(todas.size(), chaves[0].size() + chaves[1].size());
}

// Two terminals turning 100 receivables each into slips at the same moment: every slip gets a
// number of its own, and the unique index stands behind it.
TEST(Numerador, NumerosDeBoletoNaoColidemEntreTerminais)
{
    teste::BancoTeste b;
    const ConfigBanco config = b.config();
    // Slip 40 exists beforehand, so new slip numbers have to start above it.
    b.conexao().executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, TIPO, NBOLETO) VALUES (1, 'B', 40)"));
    for (int k = 2; k <= 201; ++k)
        b.conexao().executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, TIPO) VALUES (?, 'D')"), {k});
    std::atomic<int> falhas {0};
    auto terminal = [&](int t) {
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        for (int i = 0; i < 100; ++i) {
            try {
                // Thread 0 converts rows 2 to 101 and thread 1 rows 102 to 201, so they compete
                // for slip numbers but never for the same row.
                dados.UpdateTipoBoleto(2 + t * 100 + i);
            } catch (const std::exception&) {
                // An exception leaving a std::thread function would end the process, so failures
                // are counted here and asserted after the joins.
                ++falhas;
            }
        }
    };
    std::thread a(terminal, 0), c(terminal, 1);
    a.join();
    c.join();
    EXPECT_EQ(falhas.load(), 0);
    Conexao& cx = b.conexao();
    EXPECT_EQ(cx.valor(QStringLiteral("SELECT COUNT(*) FROM CRECEBER WHERE TIPO = 'B' AND NBOLETO > 40")).toInt(), 200);
    // The 200 converted rows plus the original slip 40 make 201 different numbers.
    EXPECT_EQ(cx.valor(QStringLiteral("SELECT COUNT(DISTINCT NBOLETO) FROM CRECEBER WHERE TIPO = 'B'")).toInt(), 201);
    // The index refuses a repeated slip number outright.
    EXPECT_THROW(cx.executar(QStringLiteral("UPDATE CRECEBER SET NBOLETO = 40 WHERE CODIGO = 2")), ErroBanco);
    // A number written by hand where the generator would go next is skipped, not repeated.
    const int proximo = cx.valor(QStringLiteral("SELECT GEN_ID(GEN_CRECEBER_NBOLETO, 0) + 1 FROM RDB$DATABASE")).toInt();
    // `proximo` was read with a GEN_ID step of 0, which leaves the Firebird generator where it is,
    // so this row takes the very number the next draw would give.
    cx.executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, TIPO, NBOLETO) VALUES (300, 'B', ?)"), {proximo});
    cx.executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, TIPO) VALUES (301, 'D')"));
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(config);
    dados.UpdateTipoBoleto(301);
    EXPECT_GT(cx.valor(QStringLiteral("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = 301")).toInt(), proximo);
}
