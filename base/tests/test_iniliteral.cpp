// INI files read literally: what is after the first '=' is the value, byte for byte.
#include "base/iniliteral.h"
#include "base/textcodec.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorel;

TEST(IniLiteral, ValuesAreTheTextAfterTheFirstEquals)
{
    // The input mixes CRLF and LF endings, and each backslash pair in the literal is one backslash
    // in the bytes that are parsed.
    const IniLiteral ini = IniLiteral::deBytes(
        "; comentario\r\n"
        "[BD]\r\n"
        "IP = 192.168.0.10 \r\n"
        "Path=C:\\Quorel\\Dados\\DADOS.FDB\r\n"
        "Senha=minha,senha\r\n"
        "Outra=a;b\r\n"
        "Arroba=@ByteArray(x)\r\n"
        "Igual=x=y==z\r\n"
        "Aspas=\"entre aspas\"\r\n"
        "Vazio=\r\n"
        "Path=segunda vez nao conta\r\n"
        "linha sem igual\r\n"
        "=sem chave\r\n"
        "[Outra Secao]\n"
        "Path=/dados/outro.fdb\n");
    struct Caso {
        const char* secao;
        const char* chave;
        const char* valor;
    };
    // "bd", "path" and "OUTRA SECAO" differ in case from the input, so lookup has to ignore case.
    // The IP entry shows that blanks around the key and value are trimmed, and the path entry that
    // the first of two equal keys wins.
    const Caso casos[] = {
        {"BD", "IP", "192.168.0.10"},
        {"bd", "path", "C:\\Quorel\\Dados\\DADOS.FDB"},
        {"BD", "Senha", "minha,senha"},
        {"BD", "Outra", "a;b"},
        {"BD", "Arroba", "@ByteArray(x)"},
        {"BD", "Igual", "x=y==z"},
        {"BD", "Aspas", "\"entre aspas\""},
        {"OUTRA SECAO", "Path", "/dados/outro.fdb"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.valor(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave)), QString::fromUtf8(c.valor)) << c.chave;
    EXPECT_TRUE(ini.contem(QStringLiteral("BD"), QStringLiteral("Vazio")));
    // A key that is present but empty yields its empty value; the default is for absent keys, as
    // with Falta below.
    EXPECT_EQ(ini.valor(QStringLiteral("BD"), QStringLiteral("Vazio"), QStringLiteral("padrao")), QString());
    EXPECT_FALSE(ini.contem(QStringLiteral("BD"), QStringLiteral("linha sem igual")));
    EXPECT_EQ(ini.valor(QStringLiteral("BD"), QStringLiteral("Falta"), QStringLiteral("padrao")), QStringLiteral("padrao"));
    EXPECT_EQ(ini.secoes(), (QStringList {QStringLiteral("BD"), QStringLiteral("Outra Secao")}));
    // IP, Path, Senha, Outra, Arroba, Igual, Aspas and Vazio make eight; the line without '=' and
    // the one with no key add nothing.
    EXPECT_EQ(ini.chaves(QStringLiteral("BD")).size(), 8); // the repeated Path counts once
}

TEST(IniLiteral, EncodingAndFileEdges)
{
    // Saved by a Windows editor: Windows-1252 bytes; with a BOM: UTF-8.
    const IniLiteral ansi = IniLiteral::deBytes(paraAnsi(QStringLiteral("[BD]\nPath=C:\\Usuários\\Dados.fdb\n")));
    EXPECT_EQ(ansi.valor(QStringLiteral("BD"), QStringLiteral("Path")), QStringLiteral("C:\\Usuários\\Dados.fdb"));
    const IniLiteral bom = IniLiteral::deBytes(QByteArray("\xEF\xBB\xBF[BD]\nSenha=ção\n"));
    EXPECT_EQ(bom.valor(QStringLiteral("BD"), QStringLiteral("Senha")), QStringLiteral("ção"));
    // Keys before any section belong to none; a header missing its ']' is not a header.
    const IniLiteral solto = IniLiteral::deBytes("IP=1\n[BD\nPath=x\n");
    // IP comes before any header and "[BD" opens no section, so Path has no section either and the
    // list stays empty.
    EXPECT_TRUE(solto.secoes().isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(IniLiteral::lerArquivo(dir.filePath(QStringLiteral("nao-existe.ini"))).secoes().isEmpty());
    QFile f(dir.filePath(QStringLiteral("x.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[BD]\r\nPath=D:\\x.fdb"); // no newline at the end
    // Closing flushes the buffered bytes to disk; lerArquivo opens the file by name and could
    // otherwise read it empty.
    f.close();
    EXPECT_EQ(IniLiteral::lerArquivo(f.fileName()).valor(QStringLiteral("BD"), QStringLiteral("Path")),
              QStringLiteral("D:\\x.fdb"));
}
