#include "base/crypt.h"
#include "base/senhas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace quorel;

namespace {
QByteArray bytesDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Any text comes back as it was, the key file is made on first use for the owner alone, every
// encipherment differs (a fresh nonce) and stays within the length the columns are sized for.
TEST(Segredo, IdaEVoltaDentroDoTamanho)
{
    QTemporaryDir pasta;
    const QString arquivo = ChaveInstalacao::arquivoNaPasta(pasta.path());
    ASSERT_FALSE(QFileInfo::exists(arquivo));
    const QString textos[] = {
        QStringLiteral("a"),
        QStringLiteral("senha do certificado"),
        QStringLiteral("çãõ ÁÉ ü"),
        QStringLiteral("€ 中文 \u2603"), // three UTF-8 bytes each: the longest per character
        QString(QChar(0)) + QStringLiteral("x") + QChar(0xFF), // codes the old cipher could not keep
        QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234"),
        QString(129, QChar(0x4E2D)),
    };
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        const QString c1 = segredo::cifrar(t, pasta.path());
        const QString c2 = segredo::cifrar(t, pasta.path());
        EXPECT_TRUE(c1.startsWith(QStringLiteral("$QC1$")));
        EXPECT_NE(c1, c2);
        EXPECT_LE(c1.size(), segredo::tamanhoCifrado(int(t.size())));
        EXPECT_EQ(segredo::decifrar(c1, pasta.path()), t);
        EXPECT_EQ(segredo::decifrar(c2, pasta.path()), t);
        // A text of one or two letters may turn up inside any Base64 by chance.
        if (t.size() > 3) {
            EXPECT_FALSE(c1.contains(t));
        }
    }
    EXPECT_EQ(segredo::cifrar(QString(), pasta.path()), QString());
    EXPECT_EQ(segredo::decifrar(QString(), pasta.path()), QString());
    EXPECT_EQ(segredo::maximoEmColuna(segredo::tamanhoCifrado(49)), 49);

    ASSERT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_EQ(QFile::permissions(arquivo) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    // Made once: later uses read the same key.
    const QByteArray conteudo = bytesDoArquivo(arquivo);
    segredo::cifrar(QStringLiteral("x"), pasta.path());
    EXPECT_EQ(bytesDoArquivo(arquivo), conteudo);
}

// Values stored before this cipher keep being read (the old fixed-key form, errors included).
TEST(Segredo, FormaAntigaContinuaLegivel)
{
    QTemporaryDir pasta;
    const QString antigo = Crypt(QStringLiteral("C"), QStringLiteral("senha antiga ç"));
    EXPECT_EQ(segredo::decifrar(antigo, pasta.path()), QStringLiteral("senha antiga ç"));
    EXPECT_FALSE(segredo::cifradoComChave(antigo));
    EXPECT_THROW(segredo::decifrar(QStringLiteral("ZZ"), pasta.path()), Erro);
    EXPECT_FALSE(ChaveInstalacao::existe(pasta.path())) << "reading an old value makes no key";
}

// A copy of the database or of Banco.ini read elsewhere: without this installation's key file,
// or with another installation's, nothing is deciphered and the message says which key and what
// to do; an altered value is refused, never read as something else.
TEST(Segredo, OutraInstalacaoNaoLe)
{
    QTemporaryDir loja;
    QTemporaryDir copia;
    QTemporaryDir vazia;
    const QString guardado = segredo::cifrar(QStringLiteral("1234"), loja.path());
    const QString idLoja = ChaveInstalacao::daPasta(loja.path()).id();
    ASSERT_EQ(idLoja.size(), 8);
    EXPECT_TRUE(guardado.contains(idLoja));
    segredo::cifrar(QStringLiteral("outra"), copia.path());

    try {
        segredo::decifrar(guardado, vazia.path());
        ADD_FAILURE() << "read without a key";
    } catch (const ErroChaveInstalacao& e) {
        EXPECT_TRUE(e.mensagem().contains(idLoja)) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Quorel.chave"))) << e.mensagem().toStdString();
    }
    EXPECT_FALSE(ChaveInstalacao::existe(vazia.path())) << "reading makes no key";
    try {
        segredo::decifrar(guardado, copia.path());
        ADD_FAILURE() << "read with another installation's key";
    } catch (const ErroChaveInstalacao& e) {
        EXPECT_TRUE(e.mensagem().contains(idLoja)) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(ChaveInstalacao::daPasta(copia.path()).id())) << e.mensagem().toStdString();
    }

    // The key file copied, as a second terminal gets it: the value reads there.
    ASSERT_TRUE(QFile::remove(ChaveInstalacao::arquivoNaPasta(copia.path())));
    ASSERT_TRUE(QFile::copy(ChaveInstalacao::arquivoNaPasta(loja.path()), ChaveInstalacao::arquivoNaPasta(copia.path())));
    EXPECT_EQ(segredo::decifrar(guardado, copia.path()), QStringLiteral("1234"));

    // One character changed anywhere after the id, the id itself changed, or the text cut.
    QString alterado = guardado;
    alterado[alterado.size() - 3] = alterado[alterado.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_THROW(segredo::decifrar(alterado, loja.path()), Erro);
    EXPECT_THROW(segredo::decifrar(guardado.left(guardado.size() - 8), loja.path()), Erro);
    EXPECT_THROW(segredo::decifrar(QStringLiteral("$QC1$"), loja.path()), Erro);
    QString outroId = guardado;
    outroId[5] = outroId[5] == u'0' ? u'1' : u'0';
    EXPECT_THROW(segredo::decifrar(outroId, loja.path()), ErroChaveInstalacao);

    // A damaged key file is said to be one.
    QTemporaryDir danificada;
    QFile f(ChaveInstalacao::arquivoNaPasta(danificada.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("QUOREL-CHAVE-1\ncurta\n");
    f.close();
    EXPECT_THROW(segredo::cifrar(QStringLiteral("x"), danificada.path()), ErroChaveInstalacao);
}

// Several processes starting at once on a new installation (terminals of one folder, the program
// and its tools) end with one key: none overwrites another's.
TEST(Segredo, CriacaoSimultaneaDaUmaSoChave)
{
    QTemporaryDir pasta;
    constexpr int kProcessos = 6;
    int canais[kProcessos][2];
    pid_t filhos[kProcessos];
    for (int i = 0; i < kProcessos; ++i) {
        ASSERT_EQ(::pipe(canais[i]), 0);
        filhos[i] = ::fork();
        ASSERT_GE(filhos[i], 0);
        if (filhos[i] == 0) {
            ::close(canais[i][0]);
            QByteArray r;
            try {
                r = segredo::cifrar(QStringLiteral("segredo %1").arg(i), pasta.path()).toLatin1();
            } catch (...) {
                r = "erro";
            }
            [[maybe_unused]] const auto n = ::write(canais[i][1], r.constData(), size_t(r.size()));
            ::_exit(0);
        }
        ::close(canais[i][1]);
    }
    for (int i = 0; i < kProcessos; ++i) {
        QByteArray r;
        char buf[512];
        ssize_t n;
        while ((n = ::read(canais[i][0], buf, sizeof buf)) > 0)
            r.append(buf, n);
        ::close(canais[i][0]);
        int estado = 0;
        ::waitpid(filhos[i], &estado, 0);
        EXPECT_EQ(segredo::decifrar(QString::fromLatin1(r), pasta.path()), QStringLiteral("segredo %1").arg(i)) << r.constData();
    }
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

// Login passwords: a salted one-way hash (two of the same text differ, neither holds the text nor
// the old cipher of it), checked exactly; the old cipher of older databases still checks; a
// damaged hash never matches.
TEST(SenhaUsuario, ResumoComSalEFormaAntiga)
{
    const QString senha = QStringLiteral("Café|1234 ñ");
    const QString a = senhaUsuario::gerar(senha);
    const QString b = senhaUsuario::gerar(senha);
    EXPECT_TRUE(a.startsWith(senhaUsuario::kPrefixo)) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 90);
    EXPECT_FALSE(a.contains(Crypt(QStringLiteral("C"), QStringLiteral("1234"))));
    EXPECT_FALSE(senhaUsuario::precisaRefazer(a));
    for (const QString& guardada : {a, b}) {
        EXPECT_TRUE(senhaUsuario::confere(senha, guardada));
        EXPECT_FALSE(senhaUsuario::confere(senha.toUpper(), guardada));
        EXPECT_FALSE(senhaUsuario::confere(senha + u' ', guardada));
        EXPECT_FALSE(senhaUsuario::confere(QString(), guardada));
    }
    EXPECT_TRUE(senhaUsuario::confere(QString(), senhaUsuario::gerar(QString())));

    const QString antiga = Crypt(QStringLiteral("C"), QStringLiteral("1234"));
    EXPECT_TRUE(senhaUsuario::precisaRefazer(antiga));
    EXPECT_TRUE(senhaUsuario::confere(QStringLiteral("1234"), antiga));
    EXPECT_FALSE(senhaUsuario::confere(QStringLiteral("12345"), antiga));
    EXPECT_TRUE(senhaUsuario::confere(QString(), QString())) << "an empty password stored empty, as before";

    const QString danificados[] = {a.left(a.size() - 4), a + QStringLiteral("$x"), QStringLiteral("$QH1$0$AAAA$AAAA"),
                                   QStringLiteral("$QH1$abc$%1$%2").arg(a.section(u'$', 3, 3), a.section(u'$', 4, 4)),
                                   QStringLiteral("$QH1$")};
    for (const QString& d : danificados)
        EXPECT_FALSE(senhaUsuario::confere(senha, d)) << d.toStdString();
}
