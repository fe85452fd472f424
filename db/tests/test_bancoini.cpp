// Banco.ini: the values reach the connection settings exactly as written.
#include "db/bancoini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;

namespace {
ConfigBanco lerTexto(const QByteArray& texto)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Banco.ini")));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("Banco.ini");
    f.write(texto);
    f.close();
    return BancoIni::ler(f.fileName());
}
} // namespace

TEST(BancoIni, ValuesArriveAsWritten)
{
    const ConfigBanco c = lerTexto("[BD]\r\nIP=servidor\r\nPath=C:\\Quorel\\Dados\\DADOS.FDB\r\n"
                                   "Usuario=caixa\r\nSenha=minha,senha;@x\r\n");
    EXPECT_EQ(c.servidor, QStringLiteral("servidor"));
    EXPECT_EQ(c.caminho, QStringLiteral("C:\\Quorel\\Dados\\DADOS.FDB"));
    EXPECT_EQ(c.usuario, QStringLiteral("caixa"));
    EXPECT_EQ(c.senha, QStringLiteral("minha,senha;@x"));
    EXPECT_EQ(lerTexto("[BD]\nSenha=@ByteArray(abc)\n").senha, QStringLiteral("@ByteArray(abc)"));
}

TEST(BancoIni, MissingAndEmptyKeys)
{
    // IP present and empty: embedded engine. IP missing: localhost. No BD section: both defaults.
    const ConfigBanco vazio = lerTexto("[BD]\nIP=\nPath=/dados/x.fdb\n");
    EXPECT_TRUE(vazio.embarcado());
    EXPECT_EQ(vazio.caminho, QStringLiteral("/dados/x.fdb"));
    const ConfigBanco semIp = lerTexto("[bd]\npath=/dados/y.fdb\n");
    EXPECT_EQ(semIp.servidor, QStringLiteral("localhost"));
    EXPECT_EQ(semIp.caminho, QStringLiteral("/dados/y.fdb"));
    const ConfigBanco nada = lerTexto("[Outra]\nIP=\n");
    EXPECT_EQ(nada.servidor, QStringLiteral("localhost"));
    EXPECT_EQ(nada.caminho, BancoIni::caminhoBancoPadrao());
    EXPECT_EQ(nada.usuario, QStringLiteral("sysdba"));
}
