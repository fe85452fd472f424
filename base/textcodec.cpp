/*
 * Converts text to bytes and back in seven encodings: five table-driven single-byte pages, plus
 * UTF-8 and ISO-8859-1, which lean on Qt. A call turns the encoding name into a shared Pagina
 * through exigir and procurar, then switches on its Tipo to pick the converter. The single-byte
 * converters alternate between a bulk ASCII run (estreitarAscii or alargarAscii) and one table
 * lookup for the character that stopped it. paraAnsi and deAnsi skip the name and go straight to
 * windows-1252. The pages are built together on first use and only read afterwards.
 */
#include "base/textcodec.h"

#include "base/errors.h"

#include <array>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorel {
namespace {

// Upper halves (bytes 0x80-0xFF) of the single-byte code pages, from the Unicode consortium /
// Microsoft mapping files (the same as Python's codecs and glibc's iconv). 0 = the byte has
// no character (only in windows-1252: 0x81, 0x8D, 0x8F, 0x90, 0x9D). Bytes 0x00-0x7F are ASCII.
// cp1252: bytes 0x80-0xFF (0 = no mapping; decodes to '?')
constexpr char16_t tabela_cp1252[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000, // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // F8
};
// cp437: bytes 0x80-0xFF (0 = no mapping; decodes to '?')
constexpr char16_t tabela_cp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};
// cp850: bytes 0x80-0xFF (0 = no mapping; decodes to '?')
constexpr char16_t tabela_cp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};
// cp852: bytes 0x80-0xFF (0 = no mapping; decodes to '?')
constexpr char16_t tabela_cp852[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106, // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E, // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE, // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4, // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0, // F8
};
// cp860: bytes 0x80-0xFF (0 = no mapping; decodes to '?')
constexpr char16_t tabela_cp860[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E3, 0x00E0, 0x00C1, 0x00E7, // 80
    0x00EA, 0x00CA, 0x00E8, 0x00CD, 0x00D4, 0x00EC, 0x00C3, 0x00C2, // 88
    0x00C9, 0x00C0, 0x00C8, 0x00F4, 0x00F5, 0x00F2, 0x00DA, 0x00F9, // 90
    0x00CC, 0x00D5, 0x00DC, 0x00A2, 0x00A3, 0x00D9, 0x20A7, 0x00D3, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00D2, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Selects the converter in codificar and decodificar. A new value needs a case in both switches,
// or those calls reach their empty return.
enum class Tipo {
    UmByte,
    Utf8,
    Latin1
};

// One encoding as the converters see it. Only UmByte pages fill alta, reverso and decodif; the
// other two kinds hold null pointers, so they must not be passed to codificarUmByte, which
// dereferences reverso.
struct Pagina {
    const char* nome; // canonical name, for messages
    Tipo tipo;
    const char16_t* alta; // UmByte: bytes 0x80-0xFF
    // UmByte: reverse map, built once; '?' where the character has no byte.
    std::unique_ptr<std::array<char, 65536>> reverso;
    // Indexed by the whole byte value, ASCII half included, so decoding needs no offset and no
    // test for unmapped bytes.
    QChar decodif[256];
};

// Builds both directions of a page in one walk over the 256 byte values; alta must have 128
// entries. Byte 0x80 of windows-1252 gives u = 0x20AC, so decodif[0x80] becomes the euro sign and
// reverso[0x20AC] becomes 0x80.
Pagina criarUmByte(const char* nome, const char16_t* alta)
{
    Pagina p {nome, Tipo::UmByte, alta, std::make_unique<std::array<char, 65536>>(), {}};
    // make_unique zeroes the array, so without this fill a character the page lacks would encode
    // as a NUL byte.
    p.reverso->fill('?');
    for (int b = 0; b < 256; ++b) {
        const char16_t u = b < 0x80 ? static_cast<char16_t>(b) : alta[b - 0x80];
        // An unmapped byte gets no reverse entry. Storing one would overwrite index 0, and U+0000
        // would then encode as the last unmapped byte (0x9D in windows-1252) instead of 0x00.
        if (b >= 0x80 && u == 0) {
            p.decodif[b] = QLatin1Char('?');
            continue;
        }
        p.decodif[b] = QChar(u);
        (*p.reverso)[u] = static_cast<char>(b);
    }
    return p;
}

// Each of the five reverse maps takes 65536 bytes, 320 KiB together, so this is meant to exist
// once and be shared.
struct Paginas {
    Pagina cp1252 = criarUmByte("windows-1252", tabela_cp1252);
    Pagina cp437 = criarUmByte("cp437", tabela_cp437);
    Pagina cp850 = criarUmByte("cp850", tabela_cp850);
    Pagina cp852 = criarUmByte("cp852", tabela_cp852);
    Pagina cp860 = criarUmByte("cp860", tabela_cp860);
    Pagina utf8 {"utf-8", Tipo::Utf8, nullptr, nullptr, {}};
    Pagina latin1 {"iso-8859-1", Tipo::Latin1, nullptr, nullptr, {}};
};

// The object outlives the call, so procurar can hand out addresses of its members. The first
// caller pays for building every page, whichever encoding it asked for.
const Paginas& paginas()
{
    static const Paginas p; // thread-safe one-time construction
    return p;
}

// Name lookup: lower case, without '-', '_' and blanks. nullptr when unknown.
const Pagina* procurar(const char* nome)
{
    if (!nome)
        return nullptr;
    // Room for 23 characters and the terminator; the longest accepted name, windows1252, needs 11.
    char n[24];
    int k = 0;
    for (const char* c = nome; *c; ++c) {
        char ch = *c;
        if (ch == '-' || ch == '_' || ch == ' ')
            continue;
        // Folding only A-Z by arithmetic keeps the lookup independent of the process locale.
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        // Skipped separators do not count towards this limit. A longer name cannot match any
        // entry, so it is reported as unknown instead of being cut to a prefix that might match.
        if (k >= static_cast<int>(sizeof n) - 1)
            return nullptr;
        n[k++] = ch;
    }
    n[k] = 0;
    // By now "IBM_850" has become "ibm850". An empty name, or one made of separators alone, gives
    // an empty view that matches nothing below.
    const std::string_view s(n, k);
    const Paginas& p = paginas();
    if (s == "windows1252" || s == "cp1252")
        return &p.cp1252;
    if (s == "cp437" || s == "ibm437")
        return &p.cp437;
    if (s == "cp850" || s == "ibm850")
        return &p.cp850;
    if (s == "cp852" || s == "ibm852")
        return &p.cp852;
    if (s == "cp860" || s == "ibm860")
        return &p.cp860;
    if (s == "utf8")
        return &p.utf8;
    if (s == "iso88591" || s == "latin1")
        return &p.latin1;
    return nullptr;
}

// Turns the null that procurar returns for an unknown name into an exception, so the callers get a
// reference they need not test.
const Pagina& exigir(const char* nome)
{
    const Pagina* p = procurar(nome);
    if (!p)
        throw Erro(QStringLiteral("Codificação de caracteres desconhecida: ")
                   % (nome ? QString::fromUtf8(nome) : QStringLiteral("(nenhuma)")));
    return *p;
}

// Each unit gives at most one byte, so k never passes i and a buffer of n bytes is enough. The
// letter a, a surrogate pair and the letter b are 4 units and come out as the 3 bytes "a?b".
QByteArray codificarUmByte(const Pagina& p, const QString& texto)
{
    const qsizetype n = texto.size();
    QByteArray r(n, Qt::Uninitialized);
    char* out = r.data();
    const char16_t* in = reinterpret_cast<const char16_t*>(texto.constData());
    // Has one entry for each of the 65536 UTF-16 units, so any unit can index it without a range
    // check.
    const auto& rev = *p.reverso;
    qsizetype i = 0;
    qsizetype k = 0;
    for (;;) {
        // Since k <= i, the n - i units left fit behind out + k. The call returns 0 when the next
        // unit is not ASCII; the code below then consumes that unit, so the loop keeps advancing.
        const qsizetype ascii = estreitarAscii(in + i, n - i, out + k);
        i += ascii;
        k += ascii;
        if (i >= n)
            break;
        const char16_t u = in[i];
        if (QChar::isHighSurrogate(u)) {
            // one '?' for the whole pair (a lone high surrogate also gives one '?')
            if (i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
                ++i;
            out[k++] = '?';
        } else {
            out[k++] = rev[u]; // '?' when unmapped (lone low surrogates included)
        }
        ++i;
    }
    // Each surrogate pair used two units but gave one byte, so the unwritten tail is cut off.
    r.truncate(k);
    return r;
}

// Writes exactly one unit per byte at the same index, so out must have room for n units. This
// works because every character in the tables fits in a single UTF-16 unit.
void decodificarUmByte(const Pagina& p, const char* bytes, qsizetype n, char16_t* out)
{
    // Where char is signed, byte 0x80 would otherwise index decodif at -128.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        // Bytes below 0x80 are ASCII in every page of the table.
        i += alargarAscii(bytes + i, n - i, out + i);
        if (i < n) {
            out[i] = p.decodif[in[i]].unicode();
            ++i;
        }
    }
}

// The string can start uninitialised because the call below writes all n units.
QString decodificarUmByte(const Pagina& p, const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    QString r(n, Qt::Uninitialized);
    decodificarUmByte(p, bytes.constData(), n, reinterpret_cast<char16_t*>(r.data()));
    return r;
}

QByteArray codificarLatin1(const QString& texto)
{
    // toLatin1 writes '?' for every UTF-16 unit above 0xFF; a surrogate pair must give one '?'.
    const char16_t* in = reinterpret_cast<const char16_t*>(texto.constData());
    const qsizetype n = texto.size();
    bool temPar = false;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (QChar::isHighSurrogate(in[i]) && QChar::isLowSurrogate(in[i + 1])) {
            temPar = true;
            break;
        }
    }
    if (!temPar)
        return texto.toLatin1();
    QByteArray r;
    r.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        // Latin-1 byte values equal the first 256 Unicode code points, so the unit is already the
        // byte.
        if (u <= 0xFF) {
            r.append(static_cast<char>(u));
        } else {
            // Steps over the low half so the pair counts once; a lone surrogate reaches the same
            // '?' without the skip.
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
                ++i;
            r.append('?');
        }
    }
    return r;
}

QByteArray codificarUtf8(const QString& texto)
{
    // Qt writes lone surrogates as '?' already; valid pairs become 4-byte sequences.
    return texto.toUtf8();
}

} // namespace

// Replacement is silent: the caller cannot tell a '?' that stands for a missing character from one
// that was in the text.
QByteArray codificar(const QString& texto, const char* nomeCodificacao)
{
    const Pagina& p = exigir(nomeCodificacao);
    switch (p.tipo) {
    case Tipo::UmByte:
        return codificarUmByte(p, texto);
    case Tipo::Utf8:
        return codificarUtf8(texto);
    case Tipo::Latin1:
        return codificarLatin1(texto);
    }
    return {};
}

// The single-byte kinds give one unit per byte, but UTF-8 can give fewer units than bytes, so
// positions carry over only for the former.
QString decodificar(const QByteArray& bytes, const char* nomeCodificacao)
{
    const Pagina& p = exigir(nomeCodificacao);
    switch (p.tipo) {
    case Tipo::UmByte:
        return decodificarUmByte(p, bytes);
    case Tipo::Utf8:
        return QString::fromUtf8(bytes);
    case Tipo::Latin1:
        return QString::fromLatin1(bytes);
    }
    return {};
}

QByteArray paraAnsi(const QString& texto)
{
    return codificarUmByte(paginas().cp1252, texto);
}

QString deAnsi(const QByteArray& bytes)
{
    return decodificarUmByte(paginas().cp1252, bytes);
}

// Writes no terminator after the n units.
void deAnsi(const char* bytes, qsizetype n, char16_t* out)
{
    decodificarUmByte(paginas().cp1252, bytes, n, out);
}

// Returns the index of the first non-ASCII unit, or n. A block is stored only while 16 units
// remain, so out needs room for n bytes and no more.
qsizetype estreitarAscii(const char16_t* in, qsizetype n, char* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // The bits an ASCII unit never has: 0x007F gives 0 under this mask, while 0x0080 gives 0x0080
    // and 0x20AC gives 0x2080.
    const __m128i naoAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        const __m128i altos = _mm_and_si128(_mm_or_si128(a, b), naoAscii);
        // Each zero 16-bit lane sets two mask bits, so 0xFFFF means that all 16 units are ASCII.
        // Otherwise the block is left to the scalar loop, which copies its leading ASCII units.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(altos, zero)) != 0xFFFF)
            break;
        // The pack saturates to 0-255, which alters nothing here because every unit is below 0x80.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n && in[i] < 0x80; ++i)
        out[i] = static_cast<char>(in[i]);
    return i;
}

// The reverse of estreitarAscii, with the same return rule; out needs room for n units.
qsizetype alargarAscii(const char* in, qsizetype n, char16_t* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The mask collects the top bit of each byte, so any nonzero value means a byte of 0x80 or
        // above.
        if (_mm_movemask_epi8(v) != 0)
            break;
        // Interleaving with zero puts each byte in the low half of a little-endian unit: 0x41
        // becomes 0x0041.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    // Without the cast, a signed char holding 0xE9 would be negative and pass the < 0x80 test.
    for (; i < n && static_cast<unsigned char>(in[i]) < 0x80; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(in[i]));
    return i;
}

// Shares procurar with exigir, so a name accepted here is also accepted by codificar and
// decodificar; null gives false.
bool codificacaoConhecida(const char* nomeCodificacao)
{
    return procurar(nomeCodificacao) != nullptr;
}

} // namespace quorel
