// Banco.ini: the values reach the connection settings exactly as written.
#include "base/senhas.h"
#include "db/bancoini.h"
#include "base/iniliteral.h"
#include "base/crypt.h"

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

// The database password written in clear is enciphered in place under the key beside the file:
// nothing else of the file changes (line ends, comments, other sections, the BOM), the file is
// left for its owner alone, the password reads the same, and a second pass finds nothing to do.
// A copy of the file on a machine without that key reads no password at all.
TEST(BancoIni, SenhaEmClaroCifradaNoLugar)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("Banco.ini"));
    const QByteArray antes = "\xEF\xBB\xBF; banco da loja\r\n[Atualizacao]\r\nSenha=nao-e-esta\r\n[bd]\r\nIP=servidor\r\n"
                             "Path=C:\\Quorel\\Dados\\DADOS.FDB\r\n  senha = minha,senha;@x \r\nSenha=segunda\r\n[Outra]\r\nx=1";
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antes);
        f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    }
    ASSERT_TRUE(BancoIni::protegerSenha(arquivo));

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray depois = f.readAll();
    f.close();
    EXPECT_EQ(depois.indexOf("minha,senha"), -1) << depois.constData();
    const QList<QByteArray> la = antes.split('\n');
    const QList<QByteArray> ld = depois.split('\n');
    ASSERT_EQ(la.size(), ld.size());
    for (qsizetype i = 0; i < la.size(); ++i) {
        if (i == 6) {
            EXPECT_TRUE(ld[i].startsWith("  senha =$QC1$")) << ld[i].constData();
            EXPECT_TRUE(ld[i].endsWith('\r'));
        } else if (i == 2) {
            // The update service's password typed in clear: under the key too.
            EXPECT_TRUE(ld[i].startsWith("Senha=$QC1$")) << ld[i].constData();
            EXPECT_TRUE(ld[i].endsWith('\r'));
        } else {
            EXPECT_EQ(ld[i], la[i]) << i;
        }
    }
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Quorel.chave"))));
    EXPECT_EQ(BancoIni::ler(arquivo).senha, QStringLiteral("minha,senha;@x"));
    EXPECT_EQ(BancoIni::ler(arquivo).caminho, QStringLiteral("C:\\Quorel\\Dados\\DADOS.FDB"));
    EXPECT_FALSE(BancoIni::protegerSenha(arquivo));

    QTemporaryDir outra;
    const QString copia = outra.filePath(QStringLiteral("Banco.ini"));
    ASSERT_TRUE(QFile::copy(arquivo, copia));
    EXPECT_THROW(BancoIni::ler(copia), ErroChaveInstalacao);
}

// Nothing to encipher: no password, an empty one, or a file without a BD section.
TEST(BancoIni, SemSenhaNadaMuda)
{
    for (const QByteArray& texto : {QByteArray("[BD]\nIP=\nPath=/x.fdb\n"), QByteArray("[BD]\nSenha=\n"),
                                    QByteArray("[Outra]\nSenha=abc\n")}) {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("Banco.ini"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        f.close();
        EXPECT_FALSE(BancoIni::protegerSenha(arquivo)) << texto.constData();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), texto);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Quorel.chave"))));
    }
}

// The update services' passwords, in clear or in the old cipher as older versions wrote them, are
// enciphered under the key at start like the database's, and read back the same.
TEST(BancoIni, SenhasDeAtualizacaoCifradasComAChave)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("Banco.ini"));
    const QByteArray antiga = Crypt(QStringLiteral("C"), QStringLiteral("s3nha|ftp")).toLatin1();
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BD]\nIP=\nPath=/x.fdb\n[Atualizacao]\nSenha=servico em claro\nPacote=ftps://h/update.zip\nPacoteSenha="
                + antiga + "\n");
    }
    ASSERT_TRUE(BancoIni::protegerSenha(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray depois = f.readAll();
    EXPECT_EQ(depois.indexOf(antiga), -1) << depois.constData();
    EXPECT_EQ(depois.indexOf("servico em claro"), -1) << depois.constData();
    EXPECT_EQ(depois.count("=$QC1$"), 2) << depois.constData();
    const IniLiteral ini = IniLiteral::lerArquivo(arquivo);
    EXPECT_EQ(segredo::decifrarDigitado(ini.valor(QStringLiteral("Atualizacao"), QStringLiteral("PacoteSenha")), dir.path()),
              QStringLiteral("s3nha|ftp"));
    EXPECT_EQ(segredo::decifrarDigitado(ini.valor(QStringLiteral("Atualizacao"), QStringLiteral("Senha")), dir.path()),
              QStringLiteral("servico em claro"));
    EXPECT_FALSE(BancoIni::protegerSenha(arquivo));
    // The three forms a setting may be found in.
    EXPECT_EQ(segredo::decifrarDigitado(QString::fromLatin1(antiga), dir.path()), QStringLiteral("s3nha|ftp"));
    EXPECT_EQ(segredo::decifrarDigitado(QStringLiteral("digitada"), dir.path()), QStringLiteral("digitada"));
}

// A Banco.ini copied from the shop's terminal without its key: nothing is enciphered and no key is
// made (it would stand in the way of the copy); the message names the password and the full path
// where the key must go.
TEST(BancoIni, ChaveQueFaltaNaoECriada)
{
    QTemporaryDir loja;
    QTemporaryDir caixa;
    const QString origem = loja.filePath(QStringLiteral("Banco.ini"));
    {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BD]\nIP=servidor\nPath=/x.fdb\nSenha=masterkey\n[Atualizacao]\nPacoteSenha=em claro\n");
    }
    ASSERT_TRUE(BancoIni::protegerSenha(origem));
    EXPECT_TRUE(BancoIni::segredoQueFaltaChave(origem).isEmpty());
    const QString copia = caixa.filePath(QStringLiteral("Banco.ini"));
    ASSERT_TRUE(QFile::copy(origem, copia));
    QFile c(copia);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QByteArray bytes = c.readAll();
    c.close();

    EXPECT_EQ(BancoIni::segredoQueFaltaChave(copia), QStringLiteral("[BD] Senha"));
    EXPECT_FALSE(BancoIni::protegerSenha(copia));
    EXPECT_FALSE(QFile::exists(caixa.filePath(QStringLiteral("Quorel.chave"))));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), bytes);
    c.close();
    const QString msg = BancoIni::mensagemSemChave(copia, BancoIni::segredoQueFaltaChave(copia));
    EXPECT_TRUE(msg.contains(caixa.filePath(QStringLiteral("Quorel.chave")))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("[BD] Senha"))) << msg.toStdString();

    ASSERT_TRUE(QFile::copy(loja.filePath(QStringLiteral("Quorel.chave")), caixa.filePath(QStringLiteral("Quorel.chave"))));
    EXPECT_TRUE(BancoIni::segredoQueFaltaChave(copia).isEmpty());
    EXPECT_EQ(BancoIni::ler(copia).senha, QStringLiteral("masterkey"));
}
