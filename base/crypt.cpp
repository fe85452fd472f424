/*
 * Enciphers text as a chain: each character is added to the previous cipher value modulo 255,
 * XORed with the next key character and written as a hex pair. Deciphering undoes these steps in
 * reverse order, so both directions must walk the key and the chain identically.
 */
#include "base/crypt.h"

#include "base/errors.h"

namespace quorel {
namespace {

// 48 characters; position 49 of a text uses position 1 again.
constexpr char kChave[] = "BTMZQLWDNRVHEKSYFGCUJOIPAX24681357ZMBTQDLWRNHVEK";
constexpr int kTamChave = sizeof kChave - 1;
static_assert(kTamChave == 48);
constexpr int kSemente = 128;

// StrToInt('$' + pair): one or two hex digits (Copy at the end of an odd-length text gives one).
int valorHex(const QString& src, qsizetype pos)
{
    const QString par = src.mid(pos, 2);
    int v = 0;
    // An empty pair, read past the end of the text, fails like a bad digit.
    bool ok = !par.isEmpty();
    for (QChar ch : par) {
        const char16_t c = ch.unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else {
            ok = false;
            break;
        }
        v = v * 16 + d;
    }
    if (!ok)
        throw Erro(u'\'' % par % QStringLiteral("' não é um valor hexadecimal válido"));
    return v;
}

} // namespace

QString Crypt(const QString& action, const QString& src)
{
    if (src.isEmpty())
        return {};
    if (action == u"C") {
        static constexpr char hex[] = "0123456789ABCDEF";
        QString dest(2 + 2 * src.size(), Qt::Uninitialized);
        QChar* out = dest.data();
        int p = kSemente;
        *out++ = QLatin1Char(hex[p >> 4]);
        *out++ = QLatin1Char(hex[p & 15]);
        int k = 0;
        for (QChar ch : src) {
            k = k < kTamChave ? k + 1 : 1;
            // The remainder is at most 254 and the key is ASCII, so v fits two hex digits. A right
            // after the seed: 128 + 65 = 193, XOR 66 gives 131, written 83.
            const int v = ((p + ch.unicode()) % 255) ^ kChave[k - 1];
            *out++ = QLatin1Char(hex[v >> 4]);
            *out++ = QLatin1Char(hex[v & 15]);
            p = v;
        }
        return dest;
    }
    if (action == u"D") {
        QString dest;
        dest.reserve(src.size() / 2);
        int p = valorHex(src, 0);
        int k = 0;
        qsizetype i = 3; // 1-based position, as the original
        do {
            const int b = valorHex(src, i - 1);
            k = k < kTamChave ? k + 1 : 1;
            const int x = b ^ kChave[k - 1];
            // A sum that wrapped comes back smaller than p, so 255 is added: p = 200 and x = 45
            // give 100.
            const int c = x > p ? x - p : x - p + 255;
            dest.append(QChar(static_cast<char16_t>(c)));
            // The chain continues from the cipher value, not from the decoded character.
            p = b;
            i += 2;
        } while (i < src.size());
        return dest;
    }
    return {};
}

} // namespace quorel
