// The return readers over the file's bytes against what they read when each line was a text:
// random files of several banks (digits, blanks, letters, accented and unmapped bytes, lines cut
// short), each read through LerRetorno, must give the stored readings field by field and the same
// errors.
#include "testsupport/fontes.h"
#include "finance/banks/tests/retorno_aleatorio.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorel::bancos;

TEST(RetornoAleatorio, MesmaLeituraQueAsLinhasDeTexto)
{
    for (const aleatorio::BancoAleatorio& b : aleatorio::kBancos) {
        QFile f(caminhoFonte(u"/finance/banks/tests/golden/retorno_aleatorio/") + QLatin1StringView(b.nome)
                + QStringLiteral(".txt"));
        // A reading changed on purpose is stored again as the conferirReferencia files are.
        if (qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS")) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << b.nome;
            f.write(aleatorio::lerBanco(b).toUtf8());
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << b.nome;
        const QStringList esperado = QString::fromUtf8(f.readAll()).split(u'\n');
        const QStringList lido = aleatorio::lerBanco(b).split(u'\n');
        ASSERT_EQ(lido.size(), esperado.size()) << b.nome;
        for (qsizetype i = 0; i < lido.size(); ++i)
            ASSERT_EQ(lido[i].toStdString(), esperado[i].toStdString()) << b.nome << ", linha " << i + 1;
    }
}

// The views compare, trim and convert as the decoded text: the bytes the code page has no
// character for read "?", a no-break space is a blank, an accented byte its letter.
TEST(RetornoAleatorio, LinhaComoOTextoDecodificado)
{
    const QByteArray bytes("  12\xA0\xE7\x81?\x9D 0042 ");
    const LinhaRetorno l(bytes.constData(), bytes.size());
    const QString texto = l.toString();
    EXPECT_EQ(texto, QString::fromUtf16(u"  12\u00A0\u00E7??? 0042 "));
    EXPECT_EQ(l.trimmed().toString(), texto.trimmed());
    EXPECT_EQ(l.mid(2, 2).toString(), texto.mid(2, 2));
    EXPECT_EQ(l.mid(50).size(), 0);
    EXPECT_EQ(l.mid(-3, 5).toString(), texto.mid(-3, 5));
    EXPECT_TRUE(l.mid(6, 3) == QStringView(u"???"));
    EXPECT_TRUE(l.mid(6, 1) == l.mid(8, 1)) << "0x81 and 0x9D both read \"?\"";
    EXPECT_EQ(paraInteiro(l.mid(10, 4)), 42);
    EXPECT_EQ(paraInteiro(l.mid(0, 4)), paraInteiro(QStringView(texto).mid(0, 4))) << "blanks read as the text is";
    const QByteArray valor("000000000123456");
    EXPECT_EQ(lerValor(LinhaRetorno(valor.constData(), valor.size())), Currency::fromRaw(123456 * (Currency::Escala / 100)));
    const QByteArray quinze("123456789012345");
    EXPECT_EQ(lerValor(LinhaRetorno(quinze.constData(), 15)), lerValor(QStringView(u"123456789012345")));
    for (const char* ruim : {"00000000001234-", "0000000000 1234", "12345678901234X", "-00000000001234"}) {
        const QByteArray r(ruim);
        EXPECT_EQ(lerValor(LinhaRetorno(r.constData(), r.size())), lerValor(QStringView(QString::fromLatin1(r)))) << ruim;
        EXPECT_EQ(lerData8(LinhaRetorno(r.constData(), 8)), lerData8(QStringView(QString::fromLatin1(r.left(8))))) << ruim;
    }
    const QByteArray d("15122026");
    EXPECT_EQ(lerData8(LinhaRetorno(d.constData(), 8)), QDate(2026, 12, 15));
}
