/*
 * Checks the conversion between QString and the bytes of a named code page through codificar and
 * decodificar, and through paraAnsi and deAnsi, which stand for windows-1252. Expected results
 * come from three sources: bytes written out by hand, a round trip through the same code page, and
 * iconv as an independent reference. In the single-byte pages a character or byte with no
 * counterpart must become exactly one '?', so that nothing after it shifts. An unknown code page
 * name must throw Erro instead of falling back to some default.
 */
#include "base/errors.h"
#include "base/textcodec.h"

#include <gtest/gtest.h>

#include <QThread>

#include <iconv.h>

#include <atomic>
#include <vector>

using namespace quorel;

namespace {

// Twenty characters, six of them accented and all within Latin-1, so a page that lacks one of them
// shows up as a '?' at a known place.
const QString kTexto = QStringLiteral("Ação São Paulo ç ã é");

// Pages where each byte stands for one character, which lets a test walk through all 256 values.
const char* const kUmByte[] = {"windows-1252", "cp437", "cp850", "cp852", "cp860"};

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

TEST(TextCodec, KnownBytes)
{
    // 'ç' is 0xE7 in 1252, 0x87 in cp850/cp437/cp860; 'ã' is 0xE3 in 1252, 0xC6 in cp850,
    // 0x84 in cp860 (Portuguese); cp437 has no 'ã' (-> '?').
    EXPECT_EQ(codificar(QStringLiteral("ç"), "windows-1252"), hex("E7"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "cp1252"), hex("E7"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "cp850"), hex("87"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "cp437"), hex("87"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "cp860"), hex("87"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "cp852"), hex("87"));
    EXPECT_EQ(codificar(QStringLiteral("ã"), "cp850"), hex("C6"));
    EXPECT_EQ(codificar(QStringLiteral("ã"), "cp860"), hex("84"));
    EXPECT_EQ(codificar(QStringLiteral("ã"), "cp437"), QByteArray("?"));
    EXPECT_EQ(codificar(QStringLiteral("ã"), "windows-1252"), hex("E3"));
    EXPECT_EQ(codificar(QStringLiteral("é"), "cp850"), hex("82"));
    EXPECT_EQ(codificar(QStringLiteral("€"), "windows-1252"), hex("80"));
    // cp850 has no euro sign, although windows-1252 keeps one at 0x80.
    EXPECT_EQ(codificar(QStringLiteral("€"), "cp850"), QByteArray("?"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "utf-8"), hex("C3A7"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "iso-8859-1"), hex("E7"));
    EXPECT_EQ(codificar(QStringLiteral("Ação"), "cp850"), hex("4187C66F"));
    EXPECT_EQ(decodificar(hex("4187C66F"), "cp850"), QStringLiteral("Ação"));
    EXPECT_EQ(decodificar(hex("C4"), "cp850"), QStringLiteral("─")); // box drawing, receipts
    EXPECT_EQ(decodificar(hex("DB"), "cp437"), QStringLiteral("█"));
    EXPECT_EQ(decodificar(hex("80"), "windows-1252"), QStringLiteral("€"));
}

TEST(TextCodec, RoundTripPerCodePage)
{
    // cp437 and cp852 lack some of these letters; the others have all of them.
    for (const char* nome : {"windows-1252", "cp1252", "cp850", "ibm850", "cp860", "ibm860", "utf-8",
                             "iso-8859-1", "latin1"}) {
        const QByteArray b = codificar(kTexto, nome);
        EXPECT_EQ(decodificar(b, nome), kTexto) << nome;
        // A single-byte page gives one byte per character, 20 here, while UTF-8 spends two on each
        // of the six accented letters and gives 26. The view compares the name's characters;
        // comparing the two pointers would not.
        EXPECT_EQ(b.size(), QByteArrayView(nome) == "utf-8" ? kTexto.toUtf8().size() : kTexto.size()) << nome;
    }
    // cp437: no 'ã' and no 'Ã'; 'ç' and 'é' exist.
    EXPECT_EQ(decodificar(codificar(kTexto, "cp437"), "cp437"), QStringLiteral("Aç?o S?o Paulo ç ? é"));
    EXPECT_EQ(decodificar(codificar(kTexto, "ibm437"), "ibm437"), QStringLiteral("Aç?o S?o Paulo ç ? é"));
    // cp852 (Latin-2): no 'ã'.
    EXPECT_EQ(decodificar(codificar(kTexto, "cp852"), "cp852"), QStringLiteral("Aç?o S?o Paulo ç ? é"));
}

TEST(TextCodec, EveryByteRoundTrips)
{
    for (const char* nome : kUmByte) {
        QByteArray todos(256, 0);
        for (int i = 0; i < 256; ++i)
            todos[i] = static_cast<char>(i);
        const QString s = decodificar(todos, nome);
        // Stops the test here if the length is wrong, because the loop below indexes s up to 255.
        ASSERT_EQ(s.size(), 256);
        const QByteArray volta = codificar(s, nome);
        for (int i = 0; i < 256; ++i) {
            // Byte 0x3F really is '?', so it is kept out of the skip and must still come back as
            // 63.
            if (s[i] == u'?' && i != '?')
                continue; // undefined byte (windows-1252 0x81, 0x8D, 0x8F, 0x90, 0x9D)
            // Plain char may be signed, and 0x80 would then compare as -128 instead of 128.
            EXPECT_EQ(static_cast<unsigned char>(volta[i]), i) << nome << " byte " << i;
        }
    }
}

TEST(TextCodec, UnmappedBecomesQuestionMark)
{
    // Six UTF-16 units but five characters, since the emoji takes a surrogate pair; the expected
    // result has five bytes.
    const QString s = QStringLiteral("a中b") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("c");
    for (const char* nome : {"windows-1252", "cp437", "cp850", "cp852", "cp860", "iso-8859-1"})
        EXPECT_EQ(codificar(s, nome), QByteArray("a?b?c")) << nome; // the emoji (a pair) is one '?'
    // Lone surrogates.
    QString lone;
    lone.append(QChar(0xD800));
    lone.append(u'x');
    lone.append(QChar(0xDC00));
    for (const char* nome : {"windows-1252", "cp850", "iso-8859-1"})
        EXPECT_EQ(codificar(lone, nome), QByteArray("?x?")) << nome;
    // Only a non-empty result is required for UTF-8; which bytes replace the lone surrogates is
    // left open.
    EXPECT_FALSE(codificar(lone, "utf-8").isEmpty());
    // Undefined bytes of windows-1252 decode to '?', not dropped.
    EXPECT_EQ(decodificar(hex("41819D42"), "windows-1252"), QStringLiteral("A??B"));
    // Control characters pass (printer commands): ESC @, LF.
    EXPECT_EQ(codificar(QStringLiteral("\x1b@\n"), "cp850"), QByteArray("\x1b@\n"));
    // The length is given on both sides because the text ends in a zero byte, which must survive
    // decoding and would otherwise be taken as the end of the literal.
    EXPECT_EQ(decodificar(QByteArray("\x1b@\n\0", 4), "cp437"), QString::fromLatin1("\x1b@\n\0", 4));
}

TEST(TextCodec, Names)
{
    // Letter case, hyphens and underscores vary between callers, and these spellings must reach
    // the same tables as the usual ones.
    EXPECT_EQ(codificar(QStringLiteral("ç"), "WINDOWS-1252"), hex("E7"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "CP850"), hex("87"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "IBM-850"), hex("87"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "UTF8"), hex("C3A7"));
    EXPECT_EQ(codificar(QStringLiteral("ç"), "ISO_8859-1"), hex("E7"));
    EXPECT_TRUE(codificacaoConhecida("cp437"));
    EXPECT_FALSE(codificacaoConhecida("klingon"));
    // Asking about a null name is answered with false, whereas decoding with one throws.
    EXPECT_FALSE(codificacaoConhecida(nullptr));
}

TEST(TextCodec, UnknownNameThrows)
{
    // A try block is used instead of EXPECT_THROW because the message is checked too: it must
    // repeat the name that was asked for.
    try {
        codificar(QStringLiteral("x"), "ebcdic-500");
        FAIL() << "no exception";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Codificação de caracteres desconhecida: ebcdic-500"));
    }
    EXPECT_THROW(decodificar("x", "cp999"), Erro);
    EXPECT_THROW(decodificar("x", nullptr), Erro);
    EXPECT_THROW(codificar(QStringLiteral("x"), ""), Erro);
}

TEST(TextCodec, AnsiShorthands)
{
    EXPECT_EQ(paraAnsi(kTexto), codificar(kTexto, "windows-1252"));
    EXPECT_EQ(deAnsi(paraAnsi(kTexto)), kTexto);
    // The dash and the curly quotes sit at 0x96, 0x93 and 0x94, a range where Latin-1 has only
    // control codes, so a plain Latin-1 conversion would not pass.
    EXPECT_EQ(paraAnsi(QStringLiteral("R$ 1.234,56 – “ok”")), hex("522420312E3233342C3536209620936F6B94"));
    EXPECT_EQ(paraAnsi(QString()), QByteArray());
    EXPECT_EQ(deAnsi(QByteArray()), QString());
}

TEST(TextCodec, InvalidUtf8DecodesToReplacement)
{
    // 0xFF can never occur in valid UTF-8. It becomes U+FFFD, not the '?' of the single-byte
    // pages, and the letters around it are kept.
    const QString s = decodificar(hex("41FF42"), "utf-8");
    EXPECT_EQ(s, QStringLiteral("A\uFFFDB"));
}

// Cross-check of the compiled-in tables against glibc's iconv, where it has the code page.
TEST(TextCodec, TablesAgreeWithIconv)
{
    const std::pair<const char*, const char*> nomes[] = {
        {"windows-1252", "CP1252"}, {"cp437", "IBM437"}, {"cp850", "IBM850"}, {"cp852", "IBM852"}, {"cp860", "IBM860"}};
    int conferidos = 0;
    for (const auto& [nosso, deles] : nomes) {
        // Naming the byte order keeps a byte order mark out of the output, so out[0] is the
        // character itself, read correctly on a little-endian host.
        iconv_t cd = iconv_open("UTF-16LE", deles);
        // iconv does not offer this page here, so it is passed over; the test is skipped only when
        // that happens to all five.
        if (cd == reinterpret_cast<iconv_t>(-1))
            continue;
        ++conferidos;
        for (int b = 0x80; b < 256; ++b) {
            char in[1] = {static_cast<char>(b)};
            char16_t out[4] = {};
            char* pin = in;
            char* pout = reinterpret_cast<char*>(out);
            size_t nin = 1, nout = sizeof out;
            // Returns the descriptor to its initial state, so a byte that failed cannot affect the
            // next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const size_t r = iconv(cd, &pin, &nin, &pout, &nout);
            const QString nossoCh = decodificar(QByteArray(1, static_cast<char>(b)), nosso);
            // iconv refuses bytes the page leaves undefined, and for those our table must give
            // '?'.
            if (r == static_cast<size_t>(-1)) {
                EXPECT_EQ(nossoCh, QStringLiteral("?")) << nosso << " byte " << b;
            } else {
                EXPECT_EQ(nossoCh.at(0).unicode(), out[0]) << nosso << " byte " << b;
            }
        }
        iconv_close(cd);
    }
    if (conferidos == 0)
        GTEST_SKIP() << "iconv has none of the code pages";
}

TEST(TextCodec, ThreadSafeFirstUse)
{
    std::atomic<int> erros {0};
    std::vector<QThread*> threads;
    for (int t = 0; t < 8; ++t) {
        threads.push_back(QThread::create([&erros] {
            for (int i = 0; i < 2000; ++i) {
                if (decodificar(codificar(kTexto, "cp850"), "cp850") != kTexto)
                    ++erros;
            }
        }));
    }
    // Started only after all eight exist, so that their conversions overlap as much as possible.
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // A QThread must have finished before it is deleted; the wait also makes the final count
        // complete.
        th->wait();
        delete th;
    }
    EXPECT_EQ(erros.load(), 0);
}

// Long texts go through the sixteen-at-a-time path for their ASCII runs: a character that is not
// ASCII at every position around the block edges (first, last, across two blocks, in the tail)
// must come out as iconv writes it, in both directions, with nothing shifted.
TEST(TextCodec, NonAsciiAtEveryPositionOfALongText)
{
    iconv_t para = iconv_open("CP1252", "UTF-16LE");
    ASSERT_NE(para, reinterpret_cast<iconv_t>(-1));
    // 54 characters: three blocks of sixteen and a tail of six, so the moving character visits
    // every block edge and the tail.
    const QString base = QStringLiteral("REMESSA 0001 CNAB PAGADOR RUA DAS FLORES 123 SAO PAULO");
    // The first two keep their Unicode value as their byte, while the euro goes from U+20AC to
    // 0x80 and so needs a real table lookup.
    for (const QChar especial : {QChar(u'Ç'), QChar(u'é'), QChar(u'€')}) {
        for (int pos = 0; pos < base.size(); ++pos) {
            QString texto = base;
            texto[pos] = especial;
            QByteArray esperado(texto.size(), '\0');
            char* pin = reinterpret_cast<char*>(const_cast<QChar*>(texto.constData()));
            char* pout = esperado.data();
            // iconv counts bytes: two for each UTF-16 unit going in, one for each character coming
            // out.
            size_t nin = static_cast<size_t>(texto.size()) * 2, nout = static_cast<size_t>(esperado.size());
            iconv(para, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(iconv(para, &pin, &nin, &pout, &nout), static_cast<size_t>(-1));
            EXPECT_EQ(paraAnsi(texto), esperado) << "posição " << pos;
            EXPECT_EQ(deAnsi(esperado), texto) << "posição " << pos;
        }
    }
    iconv_close(para);
    // A pair outside the BMP in the middle of an ASCII run still gives one '?'.
    const QString par = QStringLiteral("ABCDEFGHIJKLMNOPQRS") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("TUV");
    EXPECT_EQ(paraAnsi(par), QByteArray("ABCDEFGHIJKLMNOPQRS?TUV"));
}
