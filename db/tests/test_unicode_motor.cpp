// The engine's Unicode library, found in the process at the first attach (the program refuses the
// other versions' names at once: base/icu/carga_icu.h): upper case and the accent-blind collation
// of accented text are the engine's own, and both need that library.
#include "db/conexao.h"
#include "testsupport/testdatabase.h"

#include <gtest/gtest.h>

using namespace quorel;

TEST(UnicodeMotor, MaiusculasEColacaoSemAcentoPeloMotor)
{
    teste::BancoTeste banco;
    Conexao& c = banco.conexao();
    EXPECT_EQ(c.valor(QStringLiteral("SELECT UPPER(CAST(? AS VARCHAR(30) CHARACTER SET UTF8)) FROM RDB$DATABASE"),
                      {QStringLiteral("ação é çedilha ü")})
                  .toString(),
              QStringLiteral("AÇÃO É ÇEDILHA Ü"));
    const QString igual = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$DATABASE WHERE CAST(? AS VARCHAR(30) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI = ?");
    EXPECT_EQ(c.valor(igual, {QStringLiteral("AÇÃO"), QStringLiteral("acao")}).toInt(), 1);
    EXPECT_EQ(c.valor(igual, {QStringLiteral("AÇÃO"), QStringLiteral("acoes")}).toInt(), 0);
}
