#include "finance/banks/retorno.h"

#include "base/textcodec.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorel::bancos {

namespace {

// The code page's own decoding of every byte, so a view reads what the decoded text would.
std::array<char16_t, 256> caracteresDosBytes()
{
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    std::array<char16_t, 256> r {};
    deAnsi(bytes, 256, r.data());
    return r;
}

} // namespace

// Filled before any reader runs (a reader runs from main, never from a static initializer).
const std::array<char16_t, 256> kCaractereDoByte = caracteresDosBytes();

const std::array<bool, 256> kBrancoDoByte = [] {
    std::array<bool, 256> r {};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = QChar::isSpace(kCaractereDoByte[i]);
    return r;
}();

LinhaRetorno LinhaRetorno::aparada() const
{
    qsizetype a = 0, b = m_n;
    // Runs of the blank byte (a field's padding, a blank field whole) skipped a word at a time.
    constexpr quint64 brancos = 0x2020202020202020ULL;
    quint64 x;
    while (b - a >= 8 && (std::memcpy(&x, m_p + a, 8), x == brancos))
        a += 8;
    while (a < b && kBrancoDoByte[byte(a)])
        ++a;
    while (b - a >= 8 && (std::memcpy(&x, m_p + b - 8, 8), x == brancos))
        b -= 8;
    while (b > a && kBrancoDoByte[byte(b - 1)])
        --b;
    return {m_p + a, b - a};
}

bool LinhaRetorno::contains(QChar c) const
{
    for (qsizetype i = 0; i < m_n; ++i)
        if (at(i) == c)
            return true;
    return false;
}

namespace {

// Whether the page reads every byte below 0x80 as that same character: then eight such bytes at a
// time are widened as they are.
const bool kAsciiComoEsta = [] {
    for (int i = 0; i < 0x80; ++i)
        if (kCaractereDoByte[static_cast<std::size_t>(i)] != static_cast<char16_t>(i))
            return false;
    return true;
}();

} // namespace

void LinhaRetorno::decodificar(char16_t* out) const
{
    qsizetype i = 0;
#if defined(__SSE2__)
    if (kAsciiComoEsta) {
        for (; i + 8 <= m_n; i += 8) {
            quint64 x;
            std::memcpy(&x, m_p + i, 8);
            if (x & 0x8080808080808080ULL)
                break;
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(b, _mm_setzero_si128()));
        }
    }
#endif
    for (; i < m_n; ++i)
        out[i] = kCaractereDoByte[byte(i)];
}

QString LinhaRetorno::toString() const
{
    if (m_n == 0)
        return {};
    QString r(m_n, Qt::Uninitialized);
    decodificar(reinterpret_cast<char16_t*>(r.data()));
    return r;
}

QString TextosRetorno::textoFora(LinhaRetorno campo)
{
    const qsizetype n = campo.size();
    if (n == 0)
        return {};
    // A long text has a block of its own, as it would anyway.
    if (n > kBloco / 8)
        return campo.toString();
    // The texts are laid one after another, each followed by its null, in memory no other text
    // covers; the block's header counts every text that shares it and frees it with the last.
    novoBloco();
    return texto(campo);
}

QString TextosRetorno::textoComZeros(LinhaRetorno campo, qsizetype largura)
{
    const qsizetype n = campo.size();
    if (n == 0 || n >= largura || largura > kBloco / 8)
        return texto(campo);
    for (qsizetype i = 0; i < n; ++i)
        if (campo.byte(i) < '0' || campo.byte(i) > '9')
            return texto(campo);
    if (m_bloco.isNull() || m_usados + largura + 1 > m_bloco.size())
        novoBloco();
    QString::DataPointer& bloco = m_bloco.data_ptr();
    char16_t* p = bloco.data() + m_usados;
    const qsizetype zeros = largura - n;
    std::fill(p, p + zeros, u'0');
    campo.decodificar(p + zeros);
    p[largura] = u'\0';
    m_usados += largura + 1;
    --m_reservas;
    return QString(QString::DataPointer(bloco.d_ptr(), p, largura));
}

QString TextosRetorno::algarismos(LinhaRetorno campo)
{
    const LinhaRetorno meio = campo.trimmed();
    if (meio.isEmpty() || meio.size() == campo.size())
        return texto(campo);
    for (qsizetype i = 0; i < meio.size(); ++i)
        if (meio.byte(i) < '0' || meio.byte(i) > '9')
            return texto(campo);
    return texto(meio);
}

QString TextosRetorno::algarismosComZeros(QStringView texto, qsizetype largura)
{
    qsizetype n = 0;
    for (const QChar c : texto)
        n += c >= u'0' && c <= u'9';
    const qsizetype total = std::max(n, largura);
    if (total == 0 || total > kBloco / 8) {
        QString r(total, u'0');
        char16_t* q = reinterpret_cast<char16_t*>(r.data()) + (total - n);
        for (const QChar c : texto)
            if (c >= u'0' && c <= u'9')
                *q++ = c.unicode();
        return r;
    }
    if (m_bloco.isNull() || m_usados + total + 1 > m_bloco.size())
        novoBloco();
    QString::DataPointer& bloco = m_bloco.data_ptr();
    char16_t* p = bloco.data() + m_usados;
    std::fill(p, p + (total - n), u'0');
    char16_t* q = p + (total - n);
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            *q++ = c.unicode();
    p[total] = u'\0';
    m_usados += total + 1;
    --m_reservas;
    return QString(QString::DataPointer(bloco.d_ptr(), p, total));
}

QString TextosRetorno::zerosAFrente(QStringView algarismos, qsizetype largura)
{
    const qsizetype n = algarismos.size();
    const qsizetype total = std::max(n, largura);
    if (total > kBloco / 8)
        return algarismosComZeros(algarismos, largura);
    if (m_bloco.isNull() || m_usados + total + 1 > m_bloco.size())
        novoBloco();
    QString::DataPointer& bloco = m_bloco.data_ptr();
    char16_t* p = bloco.data() + m_usados;
    std::fill(p, p + (total - n), u'0');
    std::memcpy(p + (total - n), algarismos.utf16(), static_cast<std::size_t>(n) * sizeof(char16_t));
    p[total] = u'\0';
    m_usados += total + 1;
    --m_reservas;
    return QString(QString::DataPointer(bloco.d_ptr(), p, total));
}

void TextosRetorno::novoBloco()
{
    largarReservas();
    m_bloco = QString(kBloco, Qt::Uninitialized);
    m_usados = 0;
    // No other holder sees the new block yet: its count is set, not raised. Every text takes at
    // least two places (a character and its null).
    m_reservas = static_cast<int>(kBloco / 2);
    m_bloco.data_ptr().d_ptr()->ref_.storeRelaxed(1 + m_reservas);
}

void TextosRetorno::largarReservas()
{
    // The block itself still holds one count: giving back the others never frees it here.
    if (m_reservas > 0)
        m_bloco.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(m_reservas);
    m_reservas = 0;
}

bool operator==(LinhaRetorno a, LinhaRetorno b)
{
    if (a.m_n != b.m_n)
        return false;
    // Two bytes the page has no character for both read "?": equal as texts, not as bytes.
    for (qsizetype i = 0; i < a.m_n; ++i)
        if (a.m_p[i] != b.m_p[i] && kCaractereDoByte[a.byte(i)] != kCaractereDoByte[b.byte(i)])
            return false;
    return true;
}

bool operator==(LinhaRetorno a, QLatin1StringView b)
{
    if (a.m_n != b.size())
        return false;
    const char* l = b.data();
    for (qsizetype i = 0; i < a.m_n; ++i)
        if (kCaractereDoByte[a.byte(i)] != static_cast<unsigned char>(l[i]))
            return false;
    return true;
}

LinhasRetorno::LinhasRetorno(QByteArray arquivo, const std::vector<Trecho>& trechos, qsizetype largura)
    : m_arquivo(std::move(arquivo))
{
    qsizetype falta = 0;
    for (const Trecho& t : trechos)
        if (t.tamanho < largura)
            falta += largura;
    // Reserved whole first: the views must not move as lines are added.
    m_completadas.reserve(falta);
    m_linhas.reserve(trechos.size());
    const char* dados = m_arquivo.constData();
    for (const Trecho& t : trechos) {
        if (t.tamanho >= largura) {
            m_linhas.emplace_back(dados + t.inicio, t.tamanho);
            continue;
        }
        const qsizetype k = m_completadas.size();
        m_completadas.append(dados + t.inicio, t.tamanho);
        m_completadas.append(largura - t.tamanho, ' ');
        m_linhas.emplace_back(m_completadas.constData() + k, largura);
    }
}

LinhasRetorno::LinhasRetorno(const QStringList& textos)
{
    std::vector<qsizetype> tamanhos;
    for (const QString& t : textos) {
        const QByteArray b = paraAnsi(t);
        m_arquivo.append(b);
        tamanhos.push_back(b.size());
    }
    const char* dados = m_arquivo.constData();
    qsizetype k = 0;
    for (const qsizetype n : tamanhos) {
        m_linhas.emplace_back(dados + k, n);
        k += n;
    }
}

} // namespace quorel::bancos
