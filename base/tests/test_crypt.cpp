#include "base/crypt.h"
#include "base/errors.h"

#include <gtest/gtest.h>

using namespace quorel;

// Key: BTMZQLWDNRVHEKSYFGCUJOIPAX24681357ZMBTQDLWRNHVEK (48 characters), seed 128 (pair "80").
// Codes used below: 'B' = 66, 'T' = 84, 'A' = 65, 'a' = 97, 'ç' = 231, 'ã' = 227.
//
// Encipher "AB" by hand:
//   start: output "80", p = 128
//   'A' (65), key position 1 = 'B' (66):
//       (128 + 65) mod 255 = 193 = 1100 0001
//       193 xor 66         =        1100 0001 xor 0100 0010 = 1000 0011 = 131 = 0x83
//       output "83", p = 131
//   'B' (66), key position 2 = 'T' (84):
//       (131 + 66) mod 255 = 197 = 1100 0101
//       197 xor 84         =        1100 0101 xor 0101 0100 = 1001 0001 = 145 = 0x91
//       output "91"
//   => "808391"
// Decipher "808391": p = 0x80 = 128
//   b = 0x83 = 131, x = 131 xor 66 = 193 > 128 -> 193 - 128 = 65 'A'; p = 131
//   b = 0x91 = 145, x = 145 xor 84 = 197 > 131 -> 197 - 131 = 66 'B'
//
// Encipher "ç" (231): (128 + 231) mod 255 = 359 - 255 = 104 = 0110 1000;
//   104 xor 66 = 0110 1000 xor 0100 0010 = 0010 1010 = 42 = 0x2A  => "802A"
// Decipher "802A": x = 42 xor 66 = 104, not above p = 128 -> 104 - 128 + 255 = 231 'ç'
//
// Encipher "ã" (227): (128 + 227) mod 255 = 100 = 0110 0100; xor 66 = 0010 0110 = 38 = 0x26
//   => "8026"
// Encipher "a" (97): 128 + 97 = 225 = 1110 0001; xor 66 = 1010 0011 = 163 = 0xA3 => "80A3"

TEST(Crypt, HandComputedVectors)
{
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("AB")), QStringLiteral("808391"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("808391")), QStringLiteral("AB"));
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("a")), QStringLiteral("80A3"));
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("ç")), QStringLiteral("802A"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("802A")), QStringLiteral("ç"));
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("ã")), QStringLiteral("8026"));
    // Longer vectors (computed with an independent script of the algorithm).
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("senha123")), QStringLiteral("80B143FC3FF16FF66E"));
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("Ação São Paulo")),
              QStringLiteral("80833F6E87F606BE6AC447FE3CED16"));
}

TEST(Crypt, EmptyAndActions)
{
    EXPECT_EQ(Crypt(QStringLiteral("C"), QString()), QString());
    EXPECT_EQ(Crypt(QStringLiteral("D"), QString()), QString());
    EXPECT_EQ(Crypt(QStringLiteral("X"), QString()), QString());
    // The action letter is compared exactly: lower case and anything else give the empty text.
    EXPECT_EQ(Crypt(QStringLiteral("c"), QStringLiteral("AB")), QString());
    EXPECT_EQ(Crypt(QStringLiteral("d"), QStringLiteral("808391")), QString());
    EXPECT_EQ(Crypt(QStringLiteral("C "), QStringLiteral("AB")), QString());
    EXPECT_EQ(Crypt(QString(), QStringLiteral("AB")), QString());
    EXPECT_EQ(Crypt(QStringLiteral("E"), QStringLiteral("AB")), QString());
}

TEST(Crypt, ShapeAndDeterminism)
{
    const QString um = Crypt(QStringLiteral("C"), QStringLiteral("x"));
    EXPECT_EQ(um.size(), 4);
    EXPECT_TRUE(um.startsWith(QStringLiteral("80")));
    const QString s = QStringLiteral("Minha Senha!");
    const QString c1 = Crypt(QStringLiteral("C"), s);
    EXPECT_EQ(c1, Crypt(QStringLiteral("C"), s));
    EXPECT_EQ(c1.size(), 2 + 2 * s.size());
    for (QChar ch : c1)
        EXPECT_TRUE((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')) << c1.toStdString();
}

TEST(Crypt, KeyWrapsAtPosition49)
{
    // 49 'X': the 49th character uses key position 1 ('B') again.
    const QString texto(49, u'X');
    const QString c = Crypt(QStringLiteral("C"), texto);
    EXPECT_EQ(c, QStringLiteral("809AA6B356FF143BD77E848AAA46D57D8CA2BD55F81B3CDD66FF006AF679E973F8648BB95FF5"
                                "1A233FDB63E90C2CD26E8DA7"));
    ASSERT_EQ(c.size(), 2 + 2 * 49);
    // Check the wrap from the cipher text itself: pair 49 = ((pair 48 + 'X') mod 255) xor 'B'.
    bool ok = false;
    const int p48 = c.mid(2 + 2 * 47, 2).toInt(&ok, 16);
    ASSERT_TRUE(ok);
    const int v49 = c.mid(2 + 2 * 48, 2).toInt(&ok, 16);
    EXPECT_EQ(v49, ((p48 + 'X') % 255) ^ 'B');
    // ...and pair 48 used the 48th key character 'K'.
    const int p47 = c.mid(2 + 2 * 46, 2).toInt(&ok, 16);
    EXPECT_EQ(p48, ((p47 + 'X') % 255) ^ 'K');
    EXPECT_EQ(Crypt(QStringLiteral("D"), c), texto);
    // A text longer than two key rounds.
    const QString longo = QStringLiteral("0123456789").repeated(11);
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), longo)), longo);
}

TEST(Crypt, RoundTripLatin1)
{
    // Every printable Latin-1 character, accented letters included.
    QString todos;
    for (char16_t c = 0x20; c <= 0xFE; ++c) {
        if (c >= 0x7F && c < 0xA0)
            continue;
        todos.append(QChar(c));
    }
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), todos)), todos);
    for (const QString& s : {QStringLiteral("ç"), QStringLiteral("ã"), QStringLiteral("Ação São Paulo ç ã é"),
                             QStringLiteral("ÇÃÕÂÊÔÁÉÍÓÚ"), QStringLiteral("p@ss w0rd")})
        EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), s)), s);
    // Every code 1..254 comes back, one at a time and in one text.
    QString codigos;
    for (int c = 1; c <= 254; ++c) {
        const QString s(1, QChar(static_cast<char16_t>(c)));
        ASSERT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), s)), s) << c;
        codigos.append(QChar(static_cast<char16_t>(c)));
    }
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), codigos)), codigos);
}

TEST(Crypt, DoubleEncipher)
{
    // Enciphering an enciphered value and deciphering once gives the first cipher text back,
    // not the plain text.
    const QString plano = QStringLiteral("senha");
    const QString uma = Crypt(QStringLiteral("C"), plano);
    const QString duas = Crypt(QStringLiteral("C"), uma);
    EXPECT_EQ(duas, QStringLiteral("80FA7F8CE74DCC44C3B8ACA49D"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), duas), uma);
    EXPECT_NE(Crypt(QStringLiteral("D"), duas), plano);
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("D"), duas)), plano);
}

TEST(Crypt, OutsideTheRoundTripRange)
{
    // Code 0 comes back as 255 (the arithmetic is modulo 255); codes above 254 are not kept.
    const QString zero(1, QChar(u'\0'));
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), zero)), QString(1, QChar(255)));
    const QString euro = QStringLiteral("€");
    EXPECT_NE(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), euro)), euro);
    EXPECT_EQ(Crypt(QStringLiteral("C"), euro).size(), 4);
}

TEST(Crypt, LowerCaseHexDeciphers)
{
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("808391").toLower()), QStringLiteral("AB"));
}

TEST(Crypt, InvalidHexThrows)
{
    try {
        Crypt(QStringLiteral("D"), QStringLiteral("80XY"));
        FAIL() << "no exception";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("'XY' não é um valor hexadecimal válido"));
    }
    EXPECT_THROW(Crypt(QStringLiteral("D"), QStringLiteral("ZZ83")), Erro);
    EXPECT_THROW(Crypt(QStringLiteral("D"), QStringLiteral("8083G1")), Erro);
    EXPECT_THROW(Crypt(QStringLiteral("D"), QStringLiteral("80 3")), Erro);
    // The seed pair alone (or a single character) has no second pair to read.
    EXPECT_THROW(Crypt(QStringLiteral("D"), QStringLiteral("80")), Erro);
    EXPECT_THROW(Crypt(QStringLiteral("D"), QStringLiteral("8")), Erro);
    // Not a cipher text of this routine but valid hex: meaningless characters, no error.
    EXPECT_NO_THROW(Crypt(QStringLiteral("D"), QStringLiteral("0011223344")));
}

TEST(Crypt, OddLengthFollowsTheOriginalLoop)
{
    // The original reads Copy(Src, i, 2) while i is below the length: a trailing single digit
    // after the seed is read as one hex digit ("80A" -> one character from 0x0A), and one after
    // a full pair is ignored ("8083911" deciphers as "808391").
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("8083911")), QStringLiteral("AB"));
    const QString r = Crypt(QStringLiteral("D"), QStringLiteral("80A"));
    ASSERT_EQ(r.size(), 1);
    // x = 0x0A xor 'B' (66) = 72, not above 128 -> 72 - 128 + 255 = 199
    EXPECT_EQ(r.at(0).unicode(), 199);
}
