#pragma once
// Small text, number and date helpers shared by the bank-slip engine and its layouts.
#include "base/currency.h"
#include "finance/banks/retorno.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstring>
#include <initializer_list>

namespace quorel::bancos {

QString soDigitos(QStringView s);
// A text already all digits (a document number as most are kept) is given back as it is, shared.
QString soDigitos(const QString& s);
QString soDigitos(LinhaRetorno s);

// The same text held in memory kept for the whole run (a bank's payment place, a wallet): the
// titles that copy it keep no count of their holders, where a text of the heap costs an atomic
// operation on every copy and every release, thousands in a return. Equal texts share one place;
// past a few kilobytes of them a text is given back as it is.
QString textoPermanente(const QString& s);

// A short field (a date, an amount's digits) made on the stack: a file writes several of them for
// every title, and none needs a text of its own on the heap. Read as a QStringView.
class TextoCurto {
public:
    TextoCurto() = default;
    explicit TextoCurto(const char* latin1)
    {
        while (latin1[m_n])
            m_c[m_n] = static_cast<unsigned char>(latin1[m_n]), ++m_n;
    }
    operator QStringView() const { return QStringView(m_c, m_n); }
    QString toString() const { return QStringView(*this).toString(); }
    // Characters added at the end (k copies of c); false, with nothing added, past the 24 it holds.
    bool acrescentar(QStringView s)
    {
        if (m_n + s.size() > kMaximo)
            return false;
        for (qsizetype i = 0; i < s.size(); ++i)
            m_c[m_n++] = s.utf16()[i];
        return true;
    }
    bool encher(char16_t c, qsizetype k)
    {
        if (m_n + k > kMaximo)
            return false;
        for (qsizetype i = 0; i < k; ++i)
            m_c[m_n++] = c;
        return true;
    }
    // The buffer for n characters, to be written by the caller.
    char16_t* preparar(qsizetype n)
    {
        m_n = n;
        return m_c;
    }

private:
    static constexpr qsizetype kMaximo = 24;
    char16_t m_c[kMaximo];
    qsizetype m_n = 0;
};
// Texts joined by a separator on the stack, the first 41 characters of the whole: a payer's
// street, number and complement for a 40-place field that cuts to size, on every title of a file.
// The separator goes between every two parts, empty ones included. Read as a QStringView.
class JuncaoCurta {
public:
    JuncaoCurta(std::initializer_list<QStringView> partes, QStringView separador)
    {
        bool primeira = true;
        for (const QStringView parte : partes) {
            if (!primeira)
                acrescentar(separador);
            primeira = false;
            acrescentar(parte);
        }
    }
    operator QStringView() const { return QStringView(m_c, m_n); }

private:
    void acrescentar(QStringView s)
    {
        for (qsizetype i = 0; i < s.size() && m_n < kMaximo; ++i)
            m_c[m_n++] = s.utf16()[i];
    }
    static constexpr qsizetype kMaximo = 41;
    char16_t m_c[kMaximo];
    qsizetype m_n = 0;
};
// The characters of a fixed-width line at a 1-based position (fewer, or none, when the line is
// short): how the return readers read their fields.
inline QStringView posicao(const QString& linha, int inicio, int tamanho)
{
    return QStringView(linha).mid(inicio - 1, tamanho);
}
// A field from its first place on (a size of 0 or more) is cut at the line's end here, as mid would
// cut it, with no call: readers take some twenty fields of every title.
[[gnu::always_inline]] inline LinhaRetorno posicao(LinhaRetorno linha, int inicio, int tamanho)
{
    const qsizetype i = inicio - 1;
    if (i < 0 || tamanho < 0)
        return linha.mid(i, tamanho);
    if (i >= linha.size())
        return {linha.data() + linha.size(), 0};
    return {linha.data() + i, std::min<qsizetype>(tamanho, linha.size() - i)};
}
// Right-aligned in n, filled on the left with c; a longer text is kept whole (callers that
// must cut do so themselves, and the record builder refuses what does not fit).
QString padEsquerda(const QString& s, int n, QChar c = u'0');
QString padDireita(const QString& s, int n, QChar c = u' ');
// Equal texts, as QStringView's == compares them; the short ones (a wallet, a code a reader looks up
// for every title) compared here, with no call into the library.
inline bool mesmoTexto(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 8)
        return a == b;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < a.size(); ++i)
        if (x[i] != y[i])
            return false;
    return true;
}
// As QStringView::trimmed, with no call when neither end is blank (a field read for every title).
inline QStringView aparado(QStringView s)
{
    return s.isEmpty() || (!s.front().isSpace() && !s.back().isSpace()) ? s : s.trimmed();
}
// Whole number of a text after trimming; nullopt-like: ok false when it is not one.
qint64 paraInteiro(QStringView s, bool* ok = nullptr, qint64 padrao = 0);
namespace bytesDoRetorno {
// Eight digit characters (the first in the lowest byte) as their number; -1 when any is not a digit.
Q_ALWAYS_INLINE qint64 oitoAlgarismos(quint64 x)
{
    // Every byte 0x30-0x39: its high half 3, and still 3 once 6 is added (no byte then carries).
    constexpr quint64 altos = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr quint64 tres = 0x3030303030303030ULL;
    if ((x & altos) != tres || ((x + 0x0606060606060606ULL) & altos) != tres)
        return -1;
    // Pairs, then fours, then the eight digits.
    x -= tres;
    x = x * 10 + (x >> 8);
    x = (((x & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)))
         + (((x >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))))
        >> 32;
    return static_cast<qint64>(x & 0xFFFFFFFFULL);
}
inline constexpr qint64 kPotenciasDeDez[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
} // namespace bytesDoRetorno
// The same read from a return's bytes.
qint64 paraInteiroDosBytes(LinhaRetorno s, bool* ok, qint64 padrao);
// A field of six or eight digits (a date a reader asks whether it is zero, a number) read in the
// reader itself from one word, and a shorter one (a bank's code) a byte at a time; a field of
// blanks alone up to eight places (a date or code not given, in many files) is no number there
// too, as the general reading finds. Any other field by paraInteiroDosBytes.
inline qint64 paraInteiroDeUmaPalavra(LinhaRetorno s, bool* ok, qint64 padrao)
{
    const qsizetype n = s.size();
    if (n == 6 || n == 8) {
        quint64 x;
        if (n == 8) {
            std::memcpy(&x, s.data(), 8);
        } else {
            quint64 seis = 0;
            std::memcpy(&seis, s.data(), 6);
            x = (seis << 16) | 0x3030U; // two zeros ahead of the six digits
        }
        if (const qint64 v = bytesDoRetorno::oitoAlgarismos(x); v >= 0) {
            if (ok)
                *ok = true;
            return v;
        }
        if (x == (n == 8 ? 0x2020202020202020ULL : 0x2020202020203030ULL)) {
            if (ok)
                *ok = false;
            return padrao;
        }
    } else if (n > 0 && n < 8) {
        qint64 v = 0;
        qsizetype algarismos = 0, brancos = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned c = s.byte(i);
            if (c - '0' <= 9) {
                v = v * 10 + (c - '0');
                ++algarismos;
            } else {
                brancos += c == ' ';
            }
        }
        if (algarismos == n || brancos == n) {
            if (ok)
                *ok = algarismos == n;
            return algarismos == n ? v : padrao;
        }
    }
    return paraInteiroDosBytes(s, ok, padrao);
}
// The same, a code of two digits (an occurrence, a reason, a channel: several of every title) read
// here with no call.
[[gnu::always_inline]] inline qint64 paraInteiro(LinhaRetorno s, bool* ok = nullptr, qint64 padrao = 0)
{
    if (s.size() == 2 && static_cast<unsigned>(s.byte(0) - '0') <= 9 && static_cast<unsigned>(s.byte(1) - '0') <= 9) {
        if (ok)
            *ok = true;
        return (s.byte(0) - '0') * 10 + (s.byte(1) - '0');
    }
    return paraInteiroDeUmaPalavra(s, ok, padrao);
}
QString removerAcentos(const QString& s);
// Upper case of the ASCII letters only, as the remittance records are written.
QString maiusculasAscii(QString s);

// ddmmyy / ddmmyyyy; a null date gives the zero date of the source platform (30/12/1899),
// which is what the layouts write for a date never set.
QString data6(const QDate& d);
QString data8(const QDate& d);
TextoCurto data8Curto(const QDate& d);
TextoCurto data6Curto(const QDate& d);
// The date in a format of "dd", "MM", "yy" and "yyyy" (other characters as they are), as
// QDate::toString writes it, an empty text for a null date; without the locale machinery, which
// costs more than the rest of a record on the paths run once per title.
QString dataNoFormato(const QDate& d, QLatin1StringView formato);
// Reads "ddmmyy" or "ddmmyyyy"; an unreadable text gives a null date.
QDate lerData6(QStringView s);
QDate lerData8(QStringView s);
QDate lerData6(LinhaRetorno s);
QDate lerData8(LinhaRetorno s);

// Cents (or 10^casas units) of an amount, halves to even, as digits.
QString centavos(Currency v, int casas = 2);
TextoCurto centavosCurto(Currency v, int casas = 2);
// The cents of an amount above zero, else "0" (a zero-filled field).
inline QString centavosSePositivo(Currency v) { return v > Currency() ? centavos(v) : QStringLiteral("0"); }
// A one-character field of a digit that may be left empty: its first character, "0" when empty.
inline QString primeiroOuZero(const QString& s) { return s.isEmpty() ? QStringLiteral("0") : s.left(1); }
// An amount field of a return: its digits divided by 100; 0 when they are not a number.
Currency lerValor(QStringView s);
Currency lerValorDosBytes(LinhaRetorno s);
// Most amounts of a title (interest, discount, rebate, IOF...) are zeros alone, or blanks alone in
// some banks' files, and both read as no amount; the others are digits alone. Two words that overlap
// tell and read them of a field of 8 to 16 places in the reader itself, with no call (a return reads
// some ten amounts of every title): true with the amount in `valor`, false for any other field
// (lerValorDosBytes reads it).
inline bool lerValorDeDoisBlocos(LinhaRetorno s, Currency& valor)
{
    const qsizetype n = s.size();
    if (n < 8 || n > 16)
        return false;
    quint64 a, b;
    std::memcpy(&a, s.data(), 8);
    std::memcpy(&b, s.data() + n - 8, 8);
    constexpr quint64 zeros = 0x3030303030303030ULL;
    if (a == b && (a == zeros || a == 0x2020202020202020ULL)) {
        valor = {};
        return true;
    }
    // Digits alone: the first word's eight, then the last word's past them (the places it shares
    // with the first read as zeros).
    const unsigned comuns = static_cast<unsigned>(16 - n) * 8;
    const quint64 mascara = comuns == 64 ? ~quint64(0) : (quint64(1) << comuns) - 1;
    const qint64 alto = bytesDoRetorno::oitoAlgarismos(a);
    const qint64 baixo = bytesDoRetorno::oitoAlgarismos((b & ~mascara) | (zeros & mascara));
    if (alto < 0 || baixo < 0)
        return false;
    valor = Currency::fromRaw((alto * bytesDoRetorno::kPotenciasDeDez[n - 8] + baixo) * (Currency::Escala / 100));
    return true;
}
inline Currency lerValor(LinhaRetorno s)
{
    Currency v;
    return lerValorDeDoisBlocos(s, v) ? v : lerValorDosBytes(s);
}
// The amount of `tamanho` places from `inicio` (1-based) of a line, as lerValor(posicao(...)) reads
// it: a line that holds the field whole (every padded line) reads it at its width known here, so
// the reading above is worked out for that width once, not for every amount of every title.
template <int tamanho>
[[gnu::always_inline]] inline Currency lerValorFixo(LinhaRetorno linha, int inicio)
{
    static_assert(tamanho >= 8 && tamanho <= 16);
    if (inicio < 1 || linha.size() < inicio - 1 + tamanho)
        return lerValor(posicao(linha, inicio, tamanho));
    const LinhaRetorno s(linha.data() + inicio - 1, tamanho);
    Currency v;
    return lerValorDeDoisBlocos(s, v) ? v : lerValorDosBytes(s);
}

// The dates of one return file read with one year as today's (the two-digit years are placed
// within fifty years of it) and each distinct six- or eight-place date field worked out once: the titles of a
// file share a handful of dates (the occurrence and credit days, a few due days), and working one
// out costs more than the rest of a title's field. Made by the return reading around the bank's
// reader, on its thread; nested readings share the outer one's.
class DatasDoRetorno {
public:
    DatasDoRetorno();
    ~DatasDoRetorno();
    DatasDoRetorno(const DatasDoRetorno&) = delete;
    DatasDoRetorno& operator=(const DatasDoRetorno&) = delete;

    // The year of the reading under way on this thread; 0 when none is.
    static int anoFixo();

private:
    friend QDate lerData6(LinhaRetorno s);
    friend QDate lerData8(LinhaRetorno s);
    struct Entrada {
        quint64 chave = 0; // the field's six bytes, with a mark above them (0: an empty place)
        QDate data;
    };
    // An eight-place field's date depends on its bytes alone: kept by them all, with a mark of its
    // own for the place taken (every key is one field's eight bytes).
    struct Entrada8 {
        quint64 chave = 0;
        bool usada = false;
        QDate data;
    };
    // Room for some two hundred distinct fields: a file's due days alone can be sixty or more,
    // and a field that loses its place to another is worked out again.
    static constexpr int kBitsLugares = 8;
    int m_ano = 0;
    DatasDoRetorno* m_externa = nullptr;
    Entrada m_lugares[1 << kBitsLugares];
    Entrada8 m_lugares8[1 << kBitsLugares];
};
// The amount "R$ 1.234,56".
QString formatarReais(Currency v);

// Calendar days from a to b (b - a).
int diasCorridos(const QDate& a, const QDate& b);
// Working days (Monday to Friday) from a to b, counting b and not a.
int diasUteis(const QDate& a, const QDate& b);
QDate somarDiasUteis(const QDate& d, int dias);
QDate proximoDiaUtil(const QDate& d);

} // namespace quorel::bancos
