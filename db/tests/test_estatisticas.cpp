// Index statistics: worked out again for every index of our tables (an index created on an empty
// table keeps the figures of an empty table until then), by the first terminal of the day only,
// in the background, and stopped at once when the program closes.
#include "db/conexao.h"
#include "db/estatisticas.h"
#include "testsupport/testdatabase.h"

#include <QDate>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;

namespace {

double selectividade(Conexao& c, const char* indice)
{
    return c.valor(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {QString::fromLatin1(indice)})
        .toDouble();
}

void encherDocumentos(Conexao& c, int quantos)
{
    c.executar(QStringLiteral("EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= N) DO BEGIN "
                              "INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, SITUACAO, FKEMPRESA, FK_VENDA, DATA_EMISSAO) "
                              "VALUES (:I, :I, '1', 'T', 1, :I, DATEADD(MOD(:I, 50) DAY TO DATE '2026-01-01')); I = I + 1; END END"),
               {quantos});
}

} // namespace

TEST(Estatisticas, TodosOsIndicesDasNossasTabelasSaoRecalculados)
{
    teste::BancoTeste banco;
    Conexao& c = banco.conexao();
    encherDocumentos(c, 2000);
    // Created on the empty table, the indexes still say so.
    EXPECT_EQ(selectividade(c, "PK_NFCE_MASTER"), 0.0);
    const int indices = c.valor(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                               "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"))
                            .toInt();
    EXPECT_EQ(recalcularEstatisticas(c), indices);
    // One row per key; one company for every row (the figure is one over the distinct values).
    EXPECT_NEAR(selectividade(c, "PK_NFCE_MASTER"), 1.0 / 2000, 1e-6);
    EXPECT_NEAR(selectividade(c, "IX_NFCE_MASTER_EMPRESA_DATA"), 1.0 / 50, 1e-6);
    EXPECT_NEAR(selectividade(c, "IX_NFCE_MASTER_VENDA"), 1.0 / 2000, 1e-6);

    // Asked to stop, it stops before the next index.
    std::atomic<bool> parar {true};
    EXPECT_EQ(recalcularEstatisticas(c, &parar), 0);
}

TEST(Estatisticas, SoOPrimeiroTerminalDoDiaFazOTrabalho)
{
    teste::BancoTeste banco;
    Conexao& a = banco.conexao();
    auto b = banco.outraConexao();
    std::atomic<int> minhas {0};
    std::thread outro([&] {
        auto c = banco.outraConexao();
        if (reservarEstatisticasDoDia(*c))
            ++minhas;
    });
    if (reservarEstatisticasDoDia(*b))
        ++minhas;
    outro.join();
    EXPECT_EQ(minhas.load(), 1);
    EXPECT_FALSE(reservarEstatisticasDoDia(a));
    // A new day: the work is due again.
    a.executar(QStringLiteral("UPDATE QUOREL_MANUTENCAO SET ESTATISTICAS = CURRENT_DATE - 1"));
    EXPECT_TRUE(reservarEstatisticasDoDia(a));
}

TEST(Estatisticas, EmSegundoPlanoNumaConexaoPropria)
{
    teste::BancoTeste banco;
    Conexao& c = banco.conexao();
    encherDocumentos(c, 500);
    {
        EstatisticasEmSegundoPlano trabalho(banco.config());
        EXPECT_GT(trabalho.aguardar(), 0);
    }
    EXPECT_NEAR(selectividade(c, "PK_NFCE_MASTER"), 1.0 / 500, 1e-6);
    // Done today: a second start does nothing.
    {
        EstatisticasEmSegundoPlano outro(banco.config());
        EXPECT_EQ(outro.aguardar(), -1);
    }
    // Work stopped by the program's end is left due for the next start, which does it whole.
    c.executar(QStringLiteral("UPDATE QUOREL_MANUTENCAO SET ESTATISTICAS = CURRENT_DATE - 3"));
    const std::atomic<bool> parar {true};
    EXPECT_EQ(estatisticasDoDia(c, &parar), 0);
    // The database's own day (a server may keep another time zone than this process).
    const QDate hoje = c.valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    EXPECT_EQ(c.valor(QStringLiteral("SELECT ESTATISTICAS FROM QUOREL_MANUTENCAO")).toDate(), hoje.addDays(-3));
    const int indices = c.valor(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                               "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"))
                            .toInt();
    EXPECT_EQ(estatisticasDoDia(c), indices);
    EXPECT_EQ(c.valor(QStringLiteral("SELECT ESTATISTICAS FROM QUOREL_MANUTENCAO")).toDate(), hoje);
    EXPECT_EQ(estatisticasDoDia(c), -1);
}
