#include "fiscal/core/xml/gerador.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "fiscal/core/fiscalutil.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorel {

namespace {

const QString kNenhumValor = QStringLiteral("Nenhum valor informado");
const QString kMenorMinimo = QStringLiteral("Tamanho menor que o mínimo permitido");
const QString kMaiorMaximo = QStringLiteral("Tamanho maior que o máximo permitido");
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");
const QString kCasasDecimais = QStringLiteral("Numero máximo de casas decimais permitidas ");

QDate dataZero() { return QDate(1899, 12, 30); }

inline bool branco(char16_t c) { return c <= 0x20; }

QStringView apararBrancos(QStringView s)
{
    qsizetype i = 0, f = s.size();
    while (i < f && branco(s[i].unicode()))
        ++i;
    while (f > i && branco(s[f - 1].unicode()))
        --f;
    return s.mid(i, f - i);
}

// Trim of every character up to the blank (control characters included), as the layouts' texts are
// trimmed. Nearly every text has nothing to trim: that is told at its two ends.
inline QStringView aparar(QStringView s)
{
    if (s.isEmpty() || (!branco(s.front().unicode()) && !branco(s.back().unicode()))) return s;
    return apararBrancos(s);
}

template <typename View>
View apararBytes(View s)
{
    qsizetype i = 0, f = s.size();
    while (i < f && static_cast<unsigned char>(s[i]) <= 0x20)
        ++i;
    while (f > i && static_cast<unsigned char>(s[f - 1]) <= 0x20)
        --f;
    return s.sliced(i, f - i);
}

QAnyStringView aparar(QAnyStringView s)
{
    // A name of a table (Latin-1, at every field) has nothing to trim as a rule: told at its ends.
    if (s.isEmpty()) return s;
    return s.visit([](auto v) -> QAnyStringView {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, QStringView>)
            return aparar(v);
        else if constexpr (std::is_same_v<V, QLatin1StringView>)
            return QLatin1StringView(apararBytes(QByteArrayView(v.data(), v.size())));
        else
            return QUtf8StringView(apararBytes(QByteArrayView(v.data(), v.size())));
    });
}

bool somenteAscii(QByteArrayView b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Appends any string view to a QString without building a temporary for ASCII text.
void anexar(QString& destino, QAnyStringView s)
{
    s.visit([&destino](auto v) {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, QStringView>) {
            destino.append(v);
        } else if constexpr (std::is_same_v<V, QLatin1StringView>) {
            destino.append(v);
        } else {
            QByteArrayView b(v.data(), v.size());
            if (somenteAscii(b))
                destino.append(QLatin1StringView(b));
            else
                destino.append(QString::fromUtf8(b));
        }
    });
}

// Sets the size of s where its buffer is its own and has the room: the writer empties and
// fills the same few strings at every field, and QString::resize is a call that checks
// everything again. Characters added are left to the caller to write, as resize does.
inline void fixarTamanho(QString& s, qsizetype n)
{
    QString::DataPointer& d = s.data_ptr();
    if (!d.needsDetach() && n - d.size < d.freeSpaceAtEnd()) {
        d.size = n;
        d.data()[n] = u'\0';
        return;
    }
    s.resize(n);
}

// Room for n more characters at the end of s, its size already grown by them.
inline QChar* abrirEspaco(QString& s, qsizetype n)
{
    const qsizetype inicio = s.size();
    fixarTamanho(s, inicio + n);
    return s.data() + inicio;
}

// n characters from o to d. Names and most texts are a few characters long, where a call to
// memcpy costs more than the copy: up to sixteen go as two overlapping moves of a fixed size, one
// character as one move.
inline void copiarCurto(void* destino, const void* origem, qsizetype n)
{
    char* const d = static_cast<char*>(destino);
    const char* const o = static_cast<const char*>(origem);
    const size_t bytes = static_cast<size_t>(n) * sizeof(char16_t);
    if (bytes > 32) {
        std::memcpy(d, o, bytes);
    } else if (bytes >= 16) {
        char a[16], b[16];
        std::memcpy(a, o, 16);
        std::memcpy(b, o + bytes - 16, 16);
        std::memcpy(d, a, 16);
        std::memcpy(d + bytes - 16, b, 16);
    } else if (bytes >= 8) {
        quint64 a, b;
        std::memcpy(&a, o, 8);
        std::memcpy(&b, o + bytes - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + bytes - 8, &b, 8);
    } else if (bytes >= 4) {
        quint32 a, b;
        std::memcpy(&a, o, 4);
        std::memcpy(&b, o + bytes - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + bytes - 4, &b, 4);
    } else if (bytes == 2) {
        std::memcpy(d, o, 2);
    }
}

// Whether the n characters at a and b are the same: a group's name, compared as it closes, is a few
// characters long, where a call to memcmp costs more than the comparison (as in copiarCurto).
inline bool mesmosCaracteres(const void* a, const void* b, qsizetype n)
{
    const char* const x = static_cast<const char*>(a);
    const char* const y = static_cast<const char*>(b);
    const size_t bytes = static_cast<size_t>(n) * sizeof(char16_t);
    if (bytes > 16) return std::memcmp(x, y, bytes) == 0;
    if (bytes >= 8) {
        quint64 a0, a1, b0, b1;
        std::memcpy(&a0, x, 8);
        std::memcpy(&b0, y, 8);
        std::memcpy(&a1, x + bytes - 8, 8);
        std::memcpy(&b1, y + bytes - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (bytes >= 4) {
        quint32 a0, a1, b0, b1;
        std::memcpy(&a0, x, 4);
        std::memcpy(&b0, y, 4);
        std::memcpy(&a1, x + bytes - 4, 4);
        std::memcpy(&b1, y + bytes - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return bytes == 0 || (x[0] == y[0] && x[1] == y[1]);
}

// s.remove(inicio, n) for a range inside s, moved in place where the buffer is s's own (a group
// closed is nearly always the last one of the path: then the text is only cut).
void removerTrecho(QString& s, qsizetype inicio, qsizetype n)
{
    QString::DataPointer& d = s.data_ptr();
    if (d.needsDetach()) {
        s.remove(inicio, n);
        return;
    }
    const qsizetype depois = d.size - inicio - n;
    if (depois > 0) {
        char16_t* const p = d.data();
        std::memmove(p + inicio, p + inicio + n, static_cast<size_t>(depois) * sizeof(char16_t));
    }
    fixarTamanho(s, d.size - n);
}

// The view as UTF-16, converted into 'buffer' (its room reused) when it is Latin-1 or UTF-8. A
// Latin-1 name (a field table's tag) is widened in place: a call into the library for a name of a
// few letters cost as much as the rest of the conversion.
QStringView emUtf16(QAnyStringView s, QString& buffer)
{
    return s.visit([&buffer](auto v) -> QStringView {
        if constexpr (std::is_same_v<decltype(v), QStringView>) {
            return v;
        } else if constexpr (std::is_same_v<decltype(v), QLatin1StringView>) {
            fixarTamanho(buffer, 0);
            QChar* d = abrirEspaco(buffer, v.size());
            const char* o = v.data();
            for (qsizetype i = 0, n = v.size(); i < n; ++i)
                d[i] = QChar(static_cast<uchar>(o[i]));
            return buffer;
        } else {
            fixarTamanho(buffer, 0);
            anexar(buffer, v);
            return buffer;
        }
    });
}

// The same for a name that fits in 'curto', widened there: a field table's tag, Latin-1, comes at
// every field of every document, and the string's own machinery cost more than the copy.
template <qsizetype N>
QStringView emUtf16(QAnyStringView s, QString& buffer, char16_t (&curto)[N])
{
    return s.visit([&buffer, &curto](auto v) -> QStringView {
        if constexpr (std::is_same_v<decltype(v), QStringView>) {
            return v;
        } else if constexpr (std::is_same_v<decltype(v), QLatin1StringView>) {
            if (v.size() > N) return emUtf16(v, buffer);
            const char* o = v.data();
            for (qsizetype i = 0, n = v.size(); i < n; ++i)
                curto[i] = static_cast<uchar>(o[i]);
            return QStringView(curto, v.size());
        } else {
            return emUtf16(v, buffer);
        }
    });
}

// View of the value's text; 'buffer' holds it when it is not already UTF-16.
QStringView textoDoValor(const ValorCampo& valor, QString& buffer)
{
    if (valor.tipo() == ValorCampo::Tipo::Texto) {
        return valor.textoBruto().visit([&buffer](auto v) -> QStringView {
            if constexpr (std::is_same_v<decltype(v), QStringView>) {
                return v;
            } else {
                buffer = v.toString();
                return buffer;
            }
        });
    }
    buffer = valor.texto();
    return buffer;
}

void anexarInteiro(QString& destino, qint64 v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    destino.append(QLatin1StringView(buf, r.ptr - buf));
}

void anexarZeros(QString& destino, int digitos, int valor)
{
    char buf[8];
    for (int i = digitos - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + valor % 10);
        valor /= 10;
    }
    destino.append(QLatin1StringView(buf, digitos));
}

void anexarData(QString& d, QDate data, char sep, bool dmy)
{
    if (dmy) {
        anexarZeros(d, 2, data.day());
        if (sep) d.append(QLatin1Char(sep));
        anexarZeros(d, 2, data.month());
        if (sep) d.append(QLatin1Char(sep));
        anexarZeros(d, 4, data.year());
    } else {
        anexarZeros(d, 4, data.year());
        if (sep) d.append(QLatin1Char(sep));
        anexarZeros(d, 2, data.month());
        if (sep) d.append(QLatin1Char(sep));
        anexarZeros(d, 2, data.day());
    }
}

void anexarHora(QString& d, QTime hora, bool separar)
{
    anexarZeros(d, 2, hora.isValid() ? hora.hour() : 0);
    if (separar) d.append(u':');
    anexarZeros(d, 2, hora.isValid() ? hora.minute() : 0);
    if (separar) d.append(u':');
    anexarZeros(d, 2, hora.isValid() ? hora.second() : 0);
}

// Date and time parts of a value, without any time-zone conversion.
void dataHoraDoValor(const ValorCampo& v, QDate& data, QTime& hora)
{
    using T = ValorCampo::Tipo;
    switch (v.tipo()) {
    case T::Data:
        data = v.data();
        hora = QTime(0, 0);
        break;
    case T::Hora:
        data = dataZero();
        hora = v.hora();
        break;
    case T::DataHora:
        data = v.data();
        hora = v.hora();
        break;
    case T::Real: {
        // A day count since 30 December 1899 with the time of day as the fraction.
        double d = v.real();
        if (!std::isfinite(d) || std::fabs(d) > 3e6) break;
        double dias = std::trunc(d);
        data = dataZero().addDays(static_cast<qint64>(dias));
        qint64 ms = std::llround(std::fabs(d - dias) * 86400000.0);
        hora = QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::min<qint64>(ms, 86399999)));
        break;
    }
    case T::Texto: {
        QString s = v.textoBruto().toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (dt.isValid()) {
            data = dt.date();
            hora = dt.time();
            break;
        }
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) {
            data = d;
            hora = QTime(0, 0);
            break;
        }
        QTime t = QTime::fromString(s, Qt::ISODate);
        if (t.isValid()) {
            data = dataZero();
            hora = t;
        }
        break;
    }
    default: break;
    }
}

QString somenteDigitos(QStringView s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

using gerador_detalhe::casasDoTipo;

bool dataVazia(QDate d) { return !d.isValid() || d == dataZero(); }

// Integer reading of a value; false when it does not read as one.
bool inteiroDoValor(const ValorCampo& v, qint64& saida, bool bits32)
{
    using T = ValorCampo::Tipo;
    qint64 r = 0;
    switch (v.tipo()) {
    case T::Inteiro: r = v.inteiro(); break;
    case T::Logico: r = v.inteiro() ? -1 : 0; break;
    case T::Moeda: {
        qint64 raw = v.inteiro();
        qint64 q = raw / Currency::Escala, resto = raw % Currency::Escala;
        if (2 * (resto < 0 ? -resto : resto) >= Currency::Escala) q += raw < 0 ? -1 : 1;
        r = q;
        break;
    }
    case T::Real: {
        double d = v.real();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
        r = std::llround(d);
        break;
    }
    case T::Texto: {
        bool ok = false;
        QString buf;
        r = aparar(textoDoValor(v, buf)).toLongLong(&ok);
        if (!ok) return false;
        break;
    }
    default: return false;
    }
    if (bits32 && (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max()))
        return false;
    saida = r;
    return true;
}

// Indentation and line breaks are the rare case (a document is signed as one line): kept out of
// line, so that the test for them stays inline at every group and field.
Q_NEVER_INLINE void anexarIdentacao(QString& destino, const TGeradorOpcoes& o)
{
    const int n = o.TamanhoIdentacao * o.NivelIdentacao;
    if (n > 0) destino.append(QString(n, u' '));
}

Q_NEVER_INLINE void anexarFimLinha(QString& destino) { destino.append(QLatin1StringView("\r\n")); }

} // namespace

// ---------------------------------------------------------------------------------------------
// ValorCampo

ValorCampo::ValorCampo(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        m_tipo = Tipo::Logico;
        m_num.i = v.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
        m_tipo = Tipo::Inteiro;
        m_num.i = v.toLongLong();
        return;
    case QMetaType::ULongLong:
        m_tipo = Tipo::Inteiro;
        m_num.i = static_cast<qint64>(v.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        m_tipo = Tipo::Real;
        m_num.d = v.toDouble();
        return;
    case QMetaType::QDate:
        m_tipo = Tipo::Data;
        m_data = v.toDate();
        return;
    case QMetaType::QTime:
        m_tipo = Tipo::Hora;
        m_hora = v.toTime();
        return;
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        m_tipo = Tipo::DataHora;
        m_data = dt.date();
        m_hora = dt.time();
        return;
    }
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        m_tipo = Tipo::Moeda;
        m_num.i = v.value<Currency>().raw();
        return;
    }
    m_proprio = v.toString();
    m_tipo = Tipo::Texto;
    m_texto = m_proprio;
}

QString ValorCampo::texto() const
{
    switch (m_tipo) {
    case Tipo::Nulo: return {};
    case Tipo::Texto: return m_texto.toString();
    case Tipo::Inteiro: return QString::number(m_num.i);
    case Tipo::Logico: return m_num.i ? QStringLiteral("True") : QStringLiteral("False");
    case Tipo::Real: {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, m_num.d);
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    case Tipo::Moeda: {
        QString s;
        gerador_detalhe::formatarMoeda(s, m_num.i, 4, u'.');
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
        return s;
    }
    case Tipo::Data: return m_data.toString(QStringLiteral("dd/MM/yyyy"));
    case Tipo::Hora: return m_hora.toString(QStringLiteral("HH:mm:ss"));
    case Tipo::DataHora:
        return m_data.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + m_hora.toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Number formatting

namespace gerador_detalhe {

namespace {
// The texts of 0 to 99 in two digits: numbers are written two digits per division.
constexpr std::array<char16_t, 200> kPares = [] {
    std::array<char16_t, 200> t {};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char16_t>(u'0' + i / 10);
        t[2 * i + 1] = static_cast<char16_t>(u'0' + i % 10);
    }
    return t;
}();

inline char16_t* parAte(char16_t* p, unsigned d)
{
    p -= 2;
    p[0] = kPares[2 * d];
    p[1] = kPares[2 * d + 1];
    return p;
}

// The last k digits of n (zeros in front) written backwards before p, taken out of n; returns
// where they start.
inline char16_t* digitosAte(char16_t* p, quint64& n, int k)
{
    for (; k >= 2; k -= 2) {
        p = parAte(p, static_cast<unsigned>(n % 100));
        n /= 100;
    }
    if (k > 0) {
        *--p = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    }
    return p;
}

// Every digit of n (one for zero) written backwards before p; returns where they start. Amounts
// nearly always fit in 32 bits, whose divisions by 100 are cheaper: the caller picks the width.
template <typename T>
inline char16_t* inteiroAte(char16_t* p, T n)
{
    while (n >= 100) {
        p = parAte(p, static_cast<unsigned>(n % 100));
        n /= 100;
    }
    if (n >= 10) return parAte(p, static_cast<unsigned>(n));
    *--p = static_cast<char16_t>(u'0' + n);
    return p;
}

// Writes sign, integer digits and 'casas' decimals of |inteiro|.|frac| rounded half away from zero.
// 'inteiro' and 'frac' are decimal digit strings (frac may be longer or shorter than casas).
void escreverArredondado(QString& destino, bool negativo, const char* inteiro, qsizetype nInt,
                         const char* frac, qsizetype nFrac, int casas, QChar separador)
{
    // Digits kept: integer part then 'casas' decimals, with one spare leading digit for the carry.
    char buf[400];
    qsizetype n = 0;
    buf[n++] = '0';
    for (qsizetype i = 0; i < nInt; ++i)
        buf[n++] = inteiro[i];
    for (int i = 0; i < casas; ++i)
        buf[n++] = i < nFrac ? frac[i] : '0';
    if (nFrac > casas && frac[casas] >= '5') {
        qsizetype i = n - 1;
        while (buf[i] == '9')
            buf[i--] = '0';
        ++buf[i];
    }
    const qsizetype fimInteiro = n - casas;
    qsizetype inicio = 0;
    while (inicio < fimInteiro - 1 && buf[inicio] == '0')
        ++inicio;
    bool zero = true;
    for (qsizetype i = inicio; i < n; ++i)
        if (buf[i] != '0') {
            zero = false;
            break;
        }
    // Written as UTF-16 here and appended once: three appends cost more than the digits.
    char16_t saida[402];
    qsizetype m = 0;
    if (negativo && !zero) saida[m++] = u'-';
    for (qsizetype i = inicio; i < fimInteiro; ++i)
        saida[m++] = static_cast<char16_t>(buf[i]);
    if (casas > 0) {
        saida[m++] = separador.unicode();
        for (qsizetype i = fimInteiro; i < n; ++i)
            saida[m++] = static_cast<char16_t>(buf[i]);
    }
    destino.append(reinterpret_cast<const QChar*>(saida), m);
}
} // namespace

namespace {
// The text of n / 10^casas with exactly 'casas' places (at most twelve), written backwards so that
// it ends right before 'fim'; returns where it starts (at most 34 characters before 'fim').
char16_t* escaladoAte(char16_t* fim, qint64 n, int casas, QChar separador)
{
    char16_t* p = fim;
    quint64 a = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    p = digitosAte(p, a, casas);
    if (casas > 0) *--p = separador.unicode();
    p = inteiroAte(p, a);
    if (n < 0) *--p = u'-';
    return p;
}

// n / 10^casas with exactly 'casas' places.
void anexarEscalado(QString& destino, qint64 n, int casas, QChar separador)
{
    char16_t saida[48];
    char16_t* const fim = saida + std::size(saida);
    const char16_t* p = escaladoAte(fim, n, casas, separador);
    destino.append(reinterpret_cast<const QChar*>(p), fim - p);
}

constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// The whole number valor * 10^casas, when it is one below 2^48 (see formatarReal).
inline bool escaladoExato(double valor, int casas, qint64& n)
{
    if (casas < 0 || casas >= static_cast<int>(std::size(kPotencias))) return false;
    const double escalado = valor * kPotencias[casas];
    if (!(std::fabs(escalado) < 281474976710656.0) || escalado != std::trunc(escalado)) return false;
    n = static_cast<qint64>(escalado);
    return true;
}
} // namespace

bool formatarReal(QString& destino, double valor, int casas, QChar separador)
{
    if (!std::isfinite(valor)) return false;
    // Quantities and prices nearly always have no more places than asked: then valor * 10^casas is
    // a whole number n, and the text is n's digits. Below 2^48 the shortest decimal of valor and
    // n / 10^casas are less than a sixteenth of the last place apart, so rounding that decimal
    // gives n / 10^casas itself.
    qint64 escalado = 0;
    if (escaladoExato(valor, casas, escalado)) {
        anexarEscalado(destino, escalado, casas, separador);
        return true;
    }
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    const char* p = buf;
    const char* fim = r.ptr;
    bool negativo = false;
    if (p < fim && *p == '-') {
        negativo = true;
        ++p;
    }
    const char* ponto = static_cast<const char*>(std::memchr(p, '.', static_cast<size_t>(fim - p)));
    const char* fimInt = ponto ? ponto : fim;
    const char* frac = ponto ? ponto + 1 : fim;
    escreverArredondado(destino, negativo, p, fimInt - p, frac, fim - frac, casas, separador);
    return true;
}

namespace {
constexpr int kMoedaMaxCasas = 18;
constexpr int kMoedaMaxTexto = 48;

// The text of a Currency with 0 to 18 places, written backwards so that it ends right before 'fim';
// returns where it starts (at most kMoedaMaxTexto characters before 'fim').
char16_t* moedaAte(char16_t* fim, qint64 raw, int casas, QChar separador)
{
    // Money has four places: rounding to fewer is one integer step (half away from zero, as the
    // first digit dropped decides). Every amount of every document passes here.
    static constexpr quint64 potencias[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                            10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                            100000000000ull, 1000000000000ull, 10000000000000ull,
                                            100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                            100000000000000000ull, 1000000000000000000ull};
    const bool negativo = raw < 0;
    const quint64 a = negativo ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    quint64 inteiro = a / 10000;
    quint64 frac = a % 10000;
    if (casas < 4) {
        // Constant divisors, each a multiplication: a division by a variable step costs tens of
        // cycles, at every amount.
        switch (casas) {
        case 0: frac = (frac + 5000) / 10000; break;
        case 1: frac = (frac + 500) / 1000; break;
        case 2: frac = (frac + 50) / 100; break;
        default: frac = (frac + 5) / 10; break;
        }
        if (frac == potencias[casas]) {
            ++inteiro;
            frac = 0;
        }
    }
    const bool zero = inteiro == 0 && frac == 0;
    char16_t* p = fim;
    // Places beyond the four are zeros; at most 18 of them fit with 20 integer digits.
    for (int i = casas; i > 4; --i)
        *--p = u'0';
    // At most four places of money, below 10,000: in 32 bits, one pair at a time.
    const unsigned f = static_cast<unsigned>(frac);
    switch (std::min(casas, 4)) {
    case 4: p = parAte(parAte(p, f % 100), f / 100); break;
    case 3:
        p = parAte(p, f % 100);
        *--p = static_cast<char16_t>(u'0' + f / 100);
        break;
    case 2: p = parAte(p, f); break;
    case 1: *--p = static_cast<char16_t>(u'0' + f); break;
    default: break;
    }
    if (casas > 0) *--p = separador.unicode();
    p = inteiro <= 0xFFFFFFFFu ? inteiroAte(p, static_cast<quint32>(inteiro)) : inteiroAte(p, inteiro);
    if (negativo && !zero) *--p = u'-';
    return p;
}
} // namespace

void formatarMoeda(QString& destino, qint64 raw, int casas, QChar separador)
{
    if (casas < 0 || casas > kMoedaMaxCasas) {
        const bool negativo = raw < 0;
        quint64 a = negativo ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
        char inteiro[24];
        auto r = std::to_chars(inteiro, inteiro + sizeof inteiro, a / 10000);
        char frac[4];
        unsigned f = static_cast<unsigned>(a % 10000);
        for (int i = 3; i >= 0; --i) {
            frac[i] = static_cast<char>('0' + f % 10);
            f /= 10;
        }
        escreverArredondado(destino, negativo, inteiro, r.ptr - inteiro, frac, 4, casas, separador);
        return;
    }
    char16_t saida[kMoedaMaxTexto];
    char16_t* const fim = saida + kMoedaMaxTexto;
    const char16_t* p = moedaAte(fim, raw, casas, separador);
    destino.append(reinterpret_cast<const QChar*>(p), fim - p);
}

// -- Text filter ------------------------------------------------------------------------------

namespace {
// Replacements of the Latin-1 letters À (0xC0) to ÿ (0xFF).
constexpr char kSemAcento[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
static_assert(sizeof kSemAcento == 65);

// Characters that change in a round trip through Windows-1252 (C1 controls, beyond Latin-1).
bool precisaAnsi(QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u <= 0x9F || u > 0xFF)) return true;
    }
    return false;
}

QString idaEVoltaAnsi(const QString& s)
{
    return decodificar(codificar(s, "windows-1252"), "windows-1252");
}
} // namespace

namespace {
// Characters the filter keeps as they are: printable ASCII but the five XML specials.
constexpr std::array<bool, 128> kSimples = [] {
    std::array<bool, 128> t {};
    for (int c = 0x20; c <= 0x7E; ++c)
        t[c] = true;
    for (char c : {'&', '<', '>', '"', '\''})
        t[static_cast<unsigned char>(c)] = false;
    return t;
}();
} // namespace

bool textoSimples(QStringView aTexto, bool RetirarEspacos)
{
    // Printable ASCII without specials, no double blanks, nothing to trim: the filter keeps it as is.
    const qsizetype n = aTexto.size();
    if (n == 0 || aTexto[0] == u' ' || aTexto[n - 1] == u' ') return false;
    const char16_t* p = aTexto.utf16();
    bool brancoAntes = false;
    const auto simples = [&](char16_t c) {
        if (c >= 128 || !kSimples[c]) return false;
        const bool b = c == u' ';
        if (b && brancoAntes && RetirarEspacos) return false;
        brancoAntes = b;
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: a block of printable ASCII without specials passes whole (c - ' '
    // at most '~' - ' '), unless two blanks follow one another in it or across its start; the last
    // characters go as the block that ends the text, whose pairs are all inside it or were seen.
    // A text of four to seven characters goes as one block of its first four and its last four,
    // each pair of neighbours inside one of the halves (the halves' own meeting is no pair).
    if (n >= 4) {
        const __m128i espaco = _mm_set1_epi16(u' ');
        const __m128i faixa = _mm_set1_epi16(u'~' - u' ');
        const __m128i zero = _mm_setzero_si128();
        // The blanks of a block (two bits each), or -1 when it holds a character of another kind.
        const auto brancosDoBloco = [&](__m128i v) -> int {
            const __m128i dentro = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, espaco), faixa), zero);
            const __m128i especial = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'&')), _mm_cmpeq_epi16(v, _mm_set1_epi16(u'<'))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'>')), _mm_cmpeq_epi16(v, _mm_set1_epi16(u'"'))),
                             _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\''))));
            if (_mm_movemask_epi8(_mm_andnot_si128(especial, dentro)) != 0xFFFF) return -1;
            return _mm_movemask_epi8(_mm_cmpeq_epi16(v, espaco));
        };
        const auto bloco = [p](qsizetype j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)); };
        if (n < 8) {
            const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 4)));
            const int brancos = brancosDoBloco(v);
            return brancos >= 0 && !(RetirarEspacos && ((brancos << 2) & brancos & ~0x0300));
        }
        for (; i + 8 <= n; i += 8) {
            const int brancos = brancosDoBloco(bloco(i));
            if (brancos < 0) return false;
            if (RetirarEspacos && (((brancos << 2) & brancos) || (brancoAntes && (brancos & 1)))) return false;
            brancoAntes = (brancos & 0x8000) != 0;
        }
        if (i == n) return true;
        const int brancos = brancosDoBloco(bloco(n - 8));
        return brancos >= 0 && !(RetirarEspacos && ((brancos << 2) & brancos));
    }
#endif
    for (; i < n; ++i)
        if (!simples(p[i])) return false;
    return true;
}

void anexarFiltrado(QString& destino, QStringView aTexto, bool RetirarEspacos, bool RetirarAcentos,
                    bool SubstituirQuebrasLinha, QStringView QuebraLinha)
{
    if (textoSimples(aTexto, RetirarEspacos)) {
        destino.append(aTexto);
        return;
    }

    QString t = aTexto.toString();
    // 1. Unaccent, then keep only printable ASCII (and backspace, line feed, carriage return).
    if (RetirarAcentos) {
        if (precisaAnsi(t)) t = idaEVoltaAnsi(t);
        for (QChar& ch : t) {
            char16_t c = ch.unicode();
            if (c >= 0xC0 && c <= 0xFF) c = static_cast<char16_t>(kSemAcento[c - 0xC0]);
            if (!(c == 8 || c == 10 || c == 13 || (c >= 0x20 && c <= 0x7E))) c = u' ';
            ch = QChar(c);
        }
    }
    // 2. Through the single-byte code page and back, then the five XML escapes.
    if (precisaAnsi(t)) t = idaEVoltaAnsi(t);
    QString e;
    e.reserve(t.size() + 16);
    for (QChar ch : t) {
        switch (ch.unicode()) {
        case u'&': e.append(QLatin1StringView("&amp;")); break;
        case u'<': e.append(QLatin1StringView("&lt;")); break;
        case u'>': e.append(QLatin1StringView("&gt;")); break;
        case u'"': e.append(QLatin1StringView("&quot;")); break;
        case u'\'': e.append(QLatin1StringView("&#39;")); break;
        default: e.append(ch);
        }
    }
    // 3. Runs of blanks become one blank.
    if (RetirarEspacos) {
        qsizetype j = 0;
        for (qsizetype i = 0; i < e.size(); ++i) {
            if (e[i] == u' ' && j > 0 && e[j - 1] == u' ') continue;
            e[j++] = e[i];
        }
        e.truncate(j);
    }
    // 4. Line breaks.
    if (SubstituirQuebrasLinha && !aparar(QStringView(e)).isEmpty()
        && (e.contains(u'\n') || e.contains(u'\r'))) {
        e.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
        e.replace(u'\r', u'\n');
        if (QuebraLinha != u"\n") e.replace(QStringLiteral("\n"), QuebraLinha.toString());
    }
    // 5. Trim.
    destino.append(aparar(QStringView(e)));
}

} // namespace gerador_detalhe

QString FiltrarTextoXML(bool RetirarEspacos, const QString& aTexto, bool RetirarAcentos,
                        bool SubstituirQuebrasLinha, const QString& QuebraLinha)
{
    QString r;
    gerador_detalhe::anexarFiltrado(r, aTexto, RetirarEspacos, RetirarAcentos, SubstituirQuebrasLinha,
                                    QuebraLinha);
    return r;
}

// ---------------------------------------------------------------------------------------------
// TGerador

TGerador::TGerador()
{
    ArquivoFormatoXML.reserve(4096);
}

// ---------------------------------------------------------------------------------------------
// The canonical record

namespace {
// Names as the signer reads them without a parser: ASCII letters, digits and "_.-", starting
// with a letter or '_' (1 starts a name, 2 continues one).
constexpr std::array<quint8, 256> kNome = [] {
    std::array<quint8, 256> t {};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = t[c + 32] = 3;
    t['_'] = 3;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = 2;
    t['.'] = t['-'] = 2;
    return t;
}();

// Length of the name at the start of s (0 when it starts with none).
qsizetype tamanhoDoNome(QStringView s)
{
    if (s.isEmpty() || s[0].unicode() >= 128 || !(kNome[s[0].unicode()] & 1)) return 0;
    qsizetype i = 1;
    while (i < s.size() && s[i].unicode() < 128 && (kNome[s[i].unicode()] & 2))
        ++i;
    return i;
}

inline bool nomeSimples(QStringView s)
{
    const char16_t* const c = s.utf16();
    const qsizetype n = s.size();
    if (n == 0 || c[0] >= 128 || !(kNome[c[0]] & 1)) return false;
    for (qsizetype i = 1; i < n; ++i)
        if (c[i] >= 128 || !(kNome[c[i]] & 2)) return false;
    return true;
}

// A field's name trimmed and as UTF-16. A table's name (Latin-1, at every field of every document)
// with nothing to trim is widened into 'curto' in the same pass that tells whether it is a plain
// name (nomeSimples; 'sabido' says it was told); any other goes the general way.
template <qsizetype N>
inline QStringView nomeDoCampo(QAnyStringView s, QString& buffer, char16_t (&curto)[N], bool& simples, bool& sabido)
{
    return s.visit([&](auto v) -> QStringView {
        if constexpr (std::is_same_v<decltype(v), QLatin1StringView>) {
            const uchar* const o = reinterpret_cast<const uchar*>(v.data());
            const qsizetype n = v.size();
            if (n > 0 && n <= N && o[0] > 0x20 && o[n - 1] > 0x20) {
                quint8 resto = 2;
                curto[0] = o[0];
                for (qsizetype i = 1; i < n; ++i) {
                    curto[i] = o[i];
                    resto &= kNome[o[i]];
                }
                simples = (kNome[o[0]] & 1) && resto;
                sabido = true;
                return QStringView(curto, n);
            }
        }
        return emUtf16(aparar(QAnyStringView(v)), buffer, curto);
    });
}
} // namespace

void RegistroCanonico::limpar()
{
    m_valido = true;
    m_assinatura = false;
    m_grupos.clear();
    m_trechos.clear();
    m_abertos.clear();
}

inline void TGerador::canonicoAntes()
{
    if (ArquivoFormatoXML.isEmpty())
        m_canonico.limpar();
    else if (ArquivoFormatoXML.size() != m_canonico.m_tamanho || ArquivoFormatoXML.constData() != m_canonico.m_dados)
        m_canonico.m_valido = false;
    // Indentation and line breaks are taken out before signing, prefixes need their namespaces.
    if (Opcoes.IdentarXML || !Prefixo.isEmpty()) m_canonico.m_valido = false;
}

// A field just written: '<' at 'inicio', its start tag up to 'fimTag', then (unless 'vazio') its
// text. 'filtrado': the text came through the filter (it may hold escapes); 'cru': the text is
// as the caller gave it, unchecked.
void TGerador::canonicoCampo(QStringView tag, QStringView atributo, qsizetype inicio, qsizetype fimTag, bool vazio,
                             bool filtrado, bool cru, QStringView texto)
{
    RegistroCanonico& r = m_canonico;
    if (!r.m_valido) return;
    if (r.m_abertos.empty() || !nomeSimples(tag)) {
        r.m_valido = false;
        return;
    }
    if (tag == u"Signature") r.m_assinatura = true;
    if (vazio) {
        if (Opcoes.TagVaziaNoFormatoResumido)
            r.m_trechos.push_back({inicio, ArquivoFormatoXML.size(), RegistroCanonico::Tipo::Vazio});
        else if (!atributo.isEmpty())
            r.m_trechos.push_back({inicio, fimTag, RegistroCanonico::Tipo::Tag});
        return;
    }
    if (!atributo.isEmpty()) r.m_trechos.push_back({inicio, fimTag, RegistroCanonico::Tipo::Tag});
    if (!filtrado && !cru) return;
    // The filter escapes the five specials; the canonical form writes quotes and apostrophes as
    // they are. Text given as it is must hold no markup at all. Characters XML refuses (controls,
    // lone surrogates, U+FFFE and U+FFFF) leave the document to the parser, which refuses it.
    bool escapes = false;
    const char16_t* const c = texto.utf16();
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i];
        if (u >= 0x20 && u < 0x7F && u != u'&' && u != u'<' && u != u'>') continue;
        bool ruim = false;
        if (u < 0x20)
            ruim = u != u'\t' && u != u'\n'; // a carriage return would be normalised
        else if (u == u'&') {
            const QStringView resto = texto.sliced(i);
            ruim = cru;
            escapes = escapes || resto.startsWith(u"&quot;") || resto.startsWith(u"&#39;");
        } else if (u == u'<' || u == u'>')
            ruim = cru;
        else if (u >= 0xD800 && u <= 0xDBFF) {
            ruim = i + 1 >= n || c[i + 1] < 0xDC00 || c[i + 1] > 0xDFFF;
            ++i;
        } else
            ruim = (u >= 0xDC00 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF;
        if (ruim) {
            r.m_valido = false;
            return;
        }
    }
    if (escapes) r.m_trechos.push_back({fimTag, fimTag + n, RegistroCanonico::Tipo::Texto});
}

inline void TGerador::escreverIdentacao()
{
    if (Opcoes.IdentarXML) [[unlikely]]
        anexarIdentacao(ArquivoFormatoXML, Opcoes);
}

inline void TGerador::escreverFimLinha()
{
    if (Opcoes.IdentarXML) [[unlikely]]
        anexarFimLinha(ArquivoFormatoXML);
}

namespace {
// "<tag>" appended with one resize and a copy (three appends cost twice as much, and a string
// builder more still): every group opened or closed passes here twice.
inline void anexarMarcado(QString& destino, QStringView tag)
{
    QChar* d = abrirEspaco(destino, tag.size() + 2);
    *d++ = u'<';
    copiarCurto(d, tag.data(), tag.size());
    d[tag.size()] = u'>';
}
} // namespace

namespace {
// Position of the first '<' in c[i, fim), or fim.
inline qsizetype proximoMenor(const char16_t* c, qsizetype i, qsizetype fim)
{
#if defined(__SSE2__)
    const __m128i menor = _mm_set1_epi16(u'<');
    for (; i + 8 <= fim; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const int achados = _mm_movemask_epi8(_mm_cmpeq_epi16(v, menor));
        if (achados) return i + (__builtin_ctz(static_cast<unsigned>(achados)) >> 1);
    }
#endif
    for (; i < fim; ++i)
        if (c[i] == u'<') return i;
    return fim;
}

} // namespace

// The entries of an "|entry|entry|" list and the bits of the ASCII characters they start with.
void gerador_detalhe::ListaIgnorada::ler(const QString& lista)
{
    fonte = lista;
    entradas.clear();
    entradas.reserve(8);
    iniciais[0] = iniciais[1] = 0;
    inicialAlta = false;
    // Each writer reads its lists once per document: the entries are kept as views of the list's own
    // text (which 'fonte', the parsed copy, keeps alive) rather than copies of it.
    const QChar* const texto = fonte.constData();
    const qsizetype n = fonte.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype f = i;
        while (f < n && texto[f] != u'|')
            ++f;
        if (f > i) {
            entradas.append(QString::fromRawData(texto + i, f - i));
            const char16_t c = texto[i].unicode();
            if (c < 128)
                iniciais[c >> 6] |= quint64(1) << (c & 63);
            else
                inicialAlta = true;
        }
        i = f + 1;
    }
}

namespace {
bool comecaComEntrada(QStringView tag, const QList<QString>& entradas)
{
    for (const QString& e : entradas)
        if (e.size() <= tag.size()
            && std::memcmp(e.constData(), tag.data(), static_cast<size_t>(e.size()) * sizeof(QChar)) == 0)
            return true;
    return false;
}
} // namespace

// Twice per group: the common answers (no list, no entry starting with the tag's first character)
// stay inline.
inline bool gerador_detalhe::ListaIgnorada::contem(QStringView tag) const
{
    if (fonte.isEmpty() || tag.isEmpty()) return false;
    const char16_t c = tag.front().unicode();
    if (c < 128 ? !((iniciais[c >> 6] >> (c & 63)) & 1) : !inicialAlta) return false;
    return comecaComEntrada(tag, entradas);
}

namespace {
// Notes taken past this many characters are applied as the next group is noted, whoever never asks
// for the path (a writer that neither asks for it nor empties it from one document to the next).
constexpr qsizetype kNotasMaximas = qsizetype(1) << 20;

// A group opened or closed applied to the path: an opening appends "<tag>"; a closing cuts, from
// the first "<det" on, a "/det..." one, and the first whole "<name>" any other.
void aplicarAoCaminho(QString& caminho, QStringView tag)
{
    if (!tag.startsWith(u'/')) {
        anexarMarcado(caminho, tag);
        return;
    }
    const QStringView nome = tag.mid(1);
    const char16_t* const n = nome.utf16();
    const qsizetype tamanho = nome.size();
    if (tamanho >= 3 && n[0] == u'd' && n[1] == u'e' && n[2] == u't') {
        // The first "<det" of the path, looked for at its '<' marks.
        const char16_t* const c = QStringView(caminho).utf16();
        const qsizetype limite = caminho.size() - 3;
        qsizetype p = proximoMenor(c, 0, limite);
        while (p < limite && !(c[p + 1] == u'd' && c[p + 2] == u'e' && c[p + 3] == u't'))
            p = proximoMenor(c, p + 1, limite);
        if (p < limite) fixarTamanho(caminho, p);
    } else if (tamanho > 0 && proximoMenor(n, 0, tamanho) == tamanho) {
        // First "<name>" of the path, tried at each '<' of it (a path has a handful, and the groups
        // that open it carry long attributes: the '<' are looked for eight at a time).
        const char16_t* const c = QStringView(caminho).utf16();
        const qsizetype limite = caminho.size() - tamanho - 1; // the '>' must fit
        for (qsizetype i = proximoMenor(c, 0, limite); i < limite; i = proximoMenor(c, i + 1, limite)) {
            if (c[i + tamanho + 1] == u'>' && mesmosCaracteres(c + i + 1, n, tamanho)) {
                removerTrecho(caminho, i, tamanho + 2);
                break;
            }
        }
    } else if (!nome.isEmpty()) {
        // A name holding '<' itself: the general search, whose skips differ.
        qsizetype p = 0;
        while ((p = caminho.indexOf(nome, p)) >= 0) {
            const qsizetype f = p + nome.size();
            if (p > 0 && caminho[p - 1] == u'<' && f < caminho.size() && caminho[f] == u'>') {
                removerTrecho(caminho, p - 1, nome.size() + 2);
                break;
            }
            p = f;
        }
    }
}
} // namespace

// At every group: inline in wGrupo, its one caller.
inline void CaminhoDeGrupos::anotar(QStringView tag, const QString& ignorar)
{
    // Notes taken under another list are applied under theirs first.
    if (!m_ignorar.mesma(ignorar)) {
        if (!m_notas.isEmpty()) resolver();
        m_ignorar.ler(ignorar);
    } else if (m_notas.size() > kNotasMaximas) {
        resolver();
    }
    const qsizetype n = tag.size();
    QChar* d = abrirEspaco(m_notas, n + 2);
    d[0] = QChar(static_cast<char16_t>(n & 0xFFFF));
    d[1] = QChar(static_cast<char16_t>((n >> 16) & 0xFFFF));
    copiarCurto(d + 2, tag.data(), n);
}

void CaminhoDeGrupos::resolver() const
{
    const char16_t* const c = QStringView(m_notas).utf16();
    const qsizetype total = m_notas.size();
    for (qsizetype i = 0; i + 2 <= total;) {
        const qsizetype n = qsizetype(c[i]) | (qsizetype(c[i + 1]) << 16);
        const QStringView tag(c + i + 2, n);
        if (!m_ignorar.contem(tag)) aplicarAoCaminho(m_texto, tag);
        i += n + 2;
    }
    fixarTamanho(m_notas, 0);
}

void TGerador::wGrupo(Rotulo TAG, Rotulo ID, bool Identar)
{
    // 1. Prefix before the name, after the slash of a closing tag. Without one, a UTF-16 name is
    // used where it is.
    QStringView tag;
    char16_t curto[48], curtoId[16];
    if (Prefixo.isEmpty()) {
        tag = emUtf16(TAG, m_tagTemp, curto);
    } else {
        fixarTamanho(m_tagTemp, 0);
        anexar(m_tagTemp, TAG);
        m_tagTemp.insert(m_tagTemp.startsWith(u'/') ? 1 : 0, Prefixo);
        tag = m_tagTemp;
    }
    const bool fecha = tag.startsWith(u'/');
    // 2. A closing tag comes without an id, whose empty view is a UTF-8 one: nothing to convert.
    const QStringView id = ID.isEmpty() ? QStringView() : emUtf16(ID, m_idTemp, curtoId);
    fixarTamanho(IDNivel, id.size());
    if (!id.isEmpty()) {
        QChar* maiuscula = IDNivel.data();
        for (qsizetype i = 0; i < id.size(); ++i) {
            const char16_t c = id[i].unicode();
            maiuscula[i] = QChar(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
        }
    }
    // 3. Path of open groups, noted. A document emptied from outside keeps no notes of another,
    // and its notes are given room in proportion to the room its text was given (some 1 character
    // in 10: grown as they were taken, they were copied a dozen times per note).
    if (ArquivoFormatoXML.isEmpty()) [[unlikely]] {
        QString& notas = m_caminho.m_notas;
        if (!notas.isEmpty()) m_caminho.resolver();
        if (notas.capacity() < ArquivoFormatoXML.capacity() / 8) notas.reserve(ArquivoFormatoXML.capacity() / 8);
    }
    m_caminho.anotar(tag, IgnorarTagNivel);
    // 4. Indentation.
    if (Identar && fecha) Opcoes.NivelIdentacao--;
    if (m_ignorarIdentacao.comeca(tag, IgnorarTagIdentacao))
        Opcoes.NivelIdentacao--;
    // 5.
    canonicoAntes();
    escreverIdentacao();
    const qsizetype inicio = ArquivoFormatoXML.size();
    anexarMarcado(ArquivoFormatoXML, tag);
    escreverFimLinha();
    // 6.
    if (Identar && !fecha) Opcoes.NivelIdentacao++;
    // The record: groups open and close in order, each end tag naming the group it closes, one
    // group at the top.
    RegistroCanonico& r = m_canonico;
    if (r.m_valido) {
        if (fecha) {
            // The name of the group it closes, whose start tag holds it up to a blank or its end
            // (the name was checked when it opened, what follows it when the signer reads it).
            const QStringView nome = tag.sliced(1);
            if (r.m_abertos.empty()) {
                r.m_valido = false;
            } else {
                RegistroCanonico::Grupo& g = r.m_grupos[static_cast<size_t>(r.m_abertos.back())];
                const QStringView aberto = QStringView(ArquivoFormatoXML).sliced(g.inicio + 1, g.fimTag - g.inicio - 2);
                if (nome.isEmpty() || aberto.size() < nome.size() || (aberto.size() > nome.size() && aberto[nome.size()] != u' ')
                    || !mesmosCaracteres(aberto.data(), nome.data(), nome.size()))
                    r.m_valido = false;
                g.inicioFim = inicio;
                r.m_abertos.pop_back();
            }
            canonicoDepois();
            return;
        }
        const qsizetype nome = tamanhoDoNome(tag);
        if (nome == 0 || (r.m_abertos.empty() && !r.m_grupos.empty())) {
            r.m_valido = false;
        } else {
            // (The length told first: the literal's own is counted each time it is compared.)
            if (nome == 9 && tag.first(nome) == u"Signature") r.m_assinatura = true;
            const qint32 pai = r.m_abertos.empty() ? -1 : r.m_abertos.back();
            r.m_abertos.push_back(static_cast<qint32>(r.m_grupos.size()));
            r.m_grupos.push_back({inicio, inicio + tag.size() + 2, -1, pai, nome < tag.size()});
        }
    }
    canonicoDepois();
}

// A field to write (wCampo has left out those switched off and those with nothing to write).
void TGerador::escreverCampo(TpcnTipoCampo Tipo, Rotulo ID, Rotulo TAG, qint16 min, qint16 max, qint16 ocorrencias,
                             const ValorCampo& valor, Rotulo Descricao, bool ParseTextoXML, Rotulo Atributo)
{
    // The id is read only by an alert, trimmed there.
    if (!Atributo.isEmpty()) Atributo = aparar(Atributo);
    char16_t curto[32];
    bool nomeSimplesSabido = false, simples = false;
    QStringView tagV;
    if (Prefixo.isEmpty()) {
        tagV = nomeDoCampo(TAG, m_tagUtf16, curto, simples, nomeSimplesSabido);
    } else {
        fixarTamanho(m_tagTemp, 0);
        m_tagTemp.append(Prefixo);
        anexar(m_tagTemp, aparar(TAG));
        tagV = m_tagTemp;
    }
    const Rotulo tag(tagV);
    int TamMin = min;
    int TamMax = max;

    QString buffer; // text of non-UTF-16 values
    // Rendered content, when it is not a view of the value: numbers in 'numero', the rest in
    // m_conteudo (each kind that uses it empties it first).
    char16_t numero[64];
    QStringView conteudo;
    bool vazio = false;
    // Digits, signs and the decimal separator only: nothing for the text filter to change.
    bool soNumero = false;

    using VT = ValorCampo::Tipo;
    switch (Tipo) {
    case tcStr:
        conteudo = aparar(textoDoValor(valor, buffer));
        vazio = conteudo.isEmpty();
        break;
    case tcStrOrig:
        conteudo = textoDoValor(valor, buffer);
        vazio = conteudo.isEmpty();
        break;
    case tcNumStr: {
        conteudo = aparar(textoDoValor(valor, buffer));
        vazio = conteudo.isEmpty();
        if (conteudo.size() < TamMin) {
            m_conteudo.fill(u'0', TamMin - conteudo.size());
            m_conteudo.append(conteudo);
            conteudo = m_conteudo;
        }
        break;
    }
    case tcEsp: {
        conteudo = aparar(textoDoValor(valor, buffer));
        vazio = conteudo.isEmpty();
        if (!ValidarNumeros(conteudo)) wAlerta(aparar(ID), tag, Descricao, kConteudoInvalido);
        break;
    }
    case tcInt:
    case tcInt64: {
        qint64 n = 0;
        if (!inteiroDoValor(valor, n, Tipo == tcInt)) n = 0;
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, n);
        const qsizetype len = r.ptr - buf;
        vazio = (n == 0 && ocorrencias == 0);
        const qsizetype zeros = len < TamMin ? TamMin - len : 0;
        if (zeros + len <= qsizetype(std::size(numero))) {
            std::fill_n(numero, zeros, u'0');
            std::copy_n(buf, len, numero + zeros);
            conteudo = QStringView(numero, zeros + len);
        } else {
            m_conteudo.fill(u'0', zeros);
            m_conteudo.append(QLatin1StringView(buf, len));
            conteudo = m_conteudo;
        }
        soNumero = true;
        break;
    }
    case tcDat:
    case tcDatCFe:
    case tcDatVcto:
    case tcDatHor:
    case tcDatHorCFe: {
        QDate data;
        QTime hora;
        dataHoraDoValor(valor, data, hora);
        vazio = dataVazia(data);
        fixarTamanho(m_conteudo, 0);
        if (data.isValid()) {
            if (Tipo == tcDat)
                anexarData(m_conteudo, data, '-', false);
            else if (Tipo == tcDatCFe)
                anexarData(m_conteudo, data, 0, false);
            else if (Tipo == tcDatVcto)
                anexarData(m_conteudo, data, '/', true);
            else if (Tipo == tcDatHor) {
                anexarData(m_conteudo, data, '-', false);
                m_conteudo.append(u'T');
                anexarHora(m_conteudo, hora, true);
            } else {
                anexarData(m_conteudo, data, 0, false);
                anexarHora(m_conteudo, hora, false);
            }
        }
        conteudo = m_conteudo;
        break;
    }
    case tcHor:
    case tcHorCFe: {
        QDate data;
        QTime hora;
        dataHoraDoValor(valor, data, hora);
        vazio = !hora.isValid() || (hora.hour() == 0 && hora.minute() == 0 && hora.second() == 0);
        fixarTamanho(m_conteudo, 0);
        anexarHora(m_conteudo, hora, Tipo == tcHor);
        conteudo = m_conteudo;
        break;
    }
    case tcBoolStr: {
        bool b = false;
        if (valor.tipo() == VT::Logico || valor.tipo() == VT::Inteiro || valor.tipo() == VT::Moeda)
            b = valor.inteiro() != 0;
        else if (valor.tipo() == VT::Real)
            b = valor.real() != 0.0;
        else if (valor.tipo() == VT::Texto) {
            QStringView t = aparar(textoDoValor(valor, buffer));
            b = t.compare(u"true", Qt::CaseInsensitive) == 0 || (t.toLongLong() != 0);
        }
        conteudo = b ? QStringView(u"true") : QStringView(u"false");
        vazio = false;
        soNumero = true;
        break;
    }
    case tcDe1:
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10: {
        const int casas = casasDoTipo(Tipo);
        if (!Opcoes.SuprimirDecimais) {
            TamMin++;
            TamMax++;
        }
        bool lido = true;
        bool zero = false;
        bool inteiro = false; // no fractional part
        double lidoReal = 0; // the value as read, for the whole-number form
        QStringView pronto; // money, written in 'numero' (at most ten places here)
        switch (valor.tipo()) {
        case VT::Moeda: {
            char16_t* const fim = numero + std::size(numero);
            const char16_t* p = gerador_detalhe::moedaAte(fim, valor.inteiro(), casas, Opcoes.DecimalChar);
            pronto = QStringView(p, fim - p);
            zero = valor.inteiro() == 0;
            inteiro = valor.inteiro() % Currency::Escala == 0;
            break;
        }
        case VT::Inteiro:
            fixarTamanho(m_conteudo, 0);
            anexarInteiro(m_conteudo, valor.inteiro());
            if (casas > 0) {
                m_conteudo.append(Opcoes.DecimalChar);
                m_conteudo.append(QString(casas, u'0'));
            }
            zero = valor.inteiro() == 0;
            inteiro = true;
            break;
        case VT::Real:
        case VT::Texto: {
            fixarTamanho(m_conteudo, 0);
            double d = 0;
            if (valor.tipo() == VT::Real) {
                d = valor.real();
            } else {
                bool ok = false;
                d = aparar(textoDoValor(valor, buffer)).toDouble(&ok);
                lido = ok;
            }
            // A quantity or price with no more places than the field's is written where money is.
            qint64 escalado = 0;
            if (lido && std::isfinite(d) && gerador_detalhe::escaladoExato(d, casas, escalado)) {
                char16_t* const fim = numero + std::size(numero);
                const char16_t* p = gerador_detalhe::escaladoAte(fim, escalado, casas, Opcoes.DecimalChar);
                pronto = QStringView(p, fim - p);
            } else if (lido) {
                lido = gerador_detalhe::formatarReal(m_conteudo, d, casas, Opcoes.DecimalChar);
            }
            zero = d == 0.0;
            inteiro = std::isfinite(d) && d == std::trunc(d);
            lidoReal = d;
            break;
        }
        default: lido = false; break;
        }
        // Digits and the separator: nothing for the filter to change when the separator is a
        // printable character of its own (the filter's test for a text of one character).
        {
            const char16_t c = Opcoes.DecimalChar.unicode();
            soNumero = c > u' ' && c < 128 && gerador_detalhe::kSimples[c];
        }
        // The usual case ends here, the money text as it was written.
        if (!pronto.isNull() && !(Opcoes.SuprimirDecimais && inteiro) && pronto.size() >= TamMin) {
            conteudo = pronto;
            vazio = zero && ocorrencias == 0;
            break;
        }
        if (!pronto.isNull()) {
            fixarTamanho(m_conteudo, 0);
            m_conteudo.append(pronto);
        }
        if (!lido) {
            m_conteudo = QStringLiteral("0.00");
            zero = true;
            inteiro = true;
        }
        // 3. More decimals than the kind allows (formatting gives exactly 'casas' places, so
        // only the fallback text can hold more).
        const qsizetype sep = lido ? -1 : m_conteudo.indexOf(Opcoes.DecimalChar);
        if (sep >= 0) {
            QStringView alem = QStringView(m_conteudo).mid(sep + 1 + casas, 10);
            bool ok = false;
            if (!alem.isEmpty() && alem.toLongLong(&ok) > 0 && ok)
                wAlerta(aparar(ID), tag, Descricao, QString(kCasasDecimais + QString::number(casas)));
        }
        // 4. Whole numbers without decimals.
        if (Opcoes.SuprimirDecimais && inteiro) {
            // Text such as "1234.0" is not an integer literal: take the number already read
            // rather than re-parsing the text, or the whole value would be written as 0.
            qint64 n = 0;
            if (valor.tipo() == VT::Moeda)
                n = valor.inteiro() / Currency::Escala;
            else if (valor.tipo() == VT::Inteiro)
                n = valor.inteiro();
            else if (lido && std::fabs(lidoReal) < 9.2e18)
                n = std::llround(lidoReal);
            fixarTamanho(m_conteudo, 0);
            anexarInteiro(m_conteudo, n);
        }
        // 5.
        if (m_conteudo.size() < TamMin) m_conteudo.prepend(QString(TamMin - m_conteudo.size(), u'0'));
        conteudo = m_conteudo;
        vazio = zero && ocorrencias == 0;
        break;
    }
    }

    // Occurrence and size rules.
    const QString* alerta = nullptr;
    if (ocorrencias == 1 && vazio && TamMin > 0)
        alerta = &kNenhumValor;
    else if (!conteudo.isEmpty() && conteudo.size() < TamMin)
        alerta = &kMenorMinimo;
    if (conteudo.size() > TamMax) alerta = &kMaiorMaximo;
    if (alerta) {
        if (alerta != &kNenhumValor && !vazio)
            wAlerta(aparar(ID), tag, Descricao, QString(*alerta + QLatin1StringView(" [") + valor.texto() + u']'));
        else
            wAlerta(aparar(ID), tag, Descricao, *alerta);
    }

    if (Opcoes.SomenteValidar) return;
    QString& x = ArquivoFormatoXML;
    if (ocorrencias == 1 && vazio) {
        canonicoAntes();
        escreverIdentacao();
        const qsizetype inicio = x.size();
        x.append(u'<');
        x.append(tagV);
        if (!Atributo.isEmpty()) {
            x.append(u' ');
            anexar(x, Atributo);
        }
        if (Opcoes.TagVaziaNoFormatoResumido) {
            x.append(QLatin1StringView("/>"));
        } else {
            x.append(QLatin1StringView("></"));
            x.append(tagV);
            x.append(u'>');
        }
        if (m_canonico.m_valido) {
            const QStringView atributoV = Atributo.isEmpty() ? QStringView() : emUtf16(Atributo, m_atributo);
            const qsizetype fimTag = inicio + tagV.size() + 2 + (atributoV.isEmpty() ? 0 : 1 + atributoV.size());
            canonicoCampo(tagV, atributoV, inicio, fimTag, true, false, false, {});
        }
        escreverFimLinha();
        canonicoDepois();
    } else if (ocorrencias == 1 || !vazio) {
        canonicoAntes();
        escreverIdentacao();
        const QStringView atributoV = Atributo.isEmpty() ? QStringView() : emUtf16(Atributo, m_atributo);
        QStringView texto = conteudo;
        bool filtrado = false;
        if (ParseTextoXML && !soNumero && !gerador_detalhe::textoSimples(conteudo, Opcoes.RetirarEspacos)) {
            m_filtrado.resize(0);
            gerador_detalhe::anexarFiltrado(m_filtrado, conteudo, Opcoes.RetirarEspacos, Opcoes.RetirarAcentos, true,
                                            Opcoes.QuebraLinha);
            texto = m_filtrado;
            filtrado = true;
        }
        const qsizetype inicio = x.size();
        // One resize and plain copies: this is the hot path of every document.
        const qsizetype n = 2 * tagV.size() + (atributoV.isEmpty() ? 0 : 1 + atributoV.size()) + texto.size() + 5;
        QChar* d = abrirEspaco(x, n);
        auto copiar = [&d](QStringView v) {
            copiarCurto(d, v.data(), v.size());
            d += v.size();
        };
        *d++ = u'<';
        copiar(tagV);
        if (!atributoV.isEmpty()) {
            *d++ = u' ';
            copiar(atributoV);
        }
        *d++ = u'>';
        copiar(texto);
        *d++ = u'<';
        *d++ = u'/';
        copiar(tagV);
        *d++ = u'>';
        // The record: nearly every field is a plain name around a plain text, told here without a
        // call (this runs for every field of every document).
        const bool cru = !ParseTextoXML && !soNumero;
        if (m_canonico.m_valido
            && (filtrado || cru || !atributoV.isEmpty() || m_canonico.m_abertos.empty() || tagV.size() == 9
                || !(nomeSimplesSabido ? simples : nomeSimples(tagV)))) {
            const qsizetype fimTag = inicio + tagV.size() + 2 + (atributoV.isEmpty() ? 0 : 1 + atributoV.size());
            canonicoCampo(tagV, atributoV, inicio, fimTag, false, filtrado, cru, texto);
        }
        escreverFimLinha();
        canonicoDepois();
    }
}

void TGerador::wCampoCNPJCPF(Rotulo ID1, Rotulo ID2, QStringView CNPJCPF,
                             bool obrigatorio, bool PreencheZeros)
{
    QString numero = somenteDigitos(aparar(CNPJCPF));
    const qint16 occ = obrigatorio ? 1 : 0;
    if (numero.size() >= 1 && numero.size() <= 11) {
        if (PreencheZeros && numero.size() != 11) numero = numero.rightJustified(11, u'0');
        wCampo(tcStr, ID2, u"CPF", 0, 11, occ, numero);
        if (!auxiliar::ValidarCPF(numero)) wAlerta(ID2, u"CPF", u"CPF", kConteudoInvalido);
    } else {
        if (PreencheZeros && numero.size() != 14 && (!numero.isEmpty() || obrigatorio))
            numero = numero.rightJustified(14, u'0', true);
        wCampo(tcStr, ID1, u"CNPJ", 0, 14, occ, numero);
        if (!numero.isEmpty() && !auxiliar::ValidarCNPJ(numero)) wAlerta(ID1, u"CNPJ", u"CNPJ", kConteudoInvalido);
    }
    const qsizetype n = numero.size();
    if (n != 0 && n != 11 && n != 14)
        wAlerta(QString(ID1.toString() + u'-' + ID2.toString()), u"CNPJ-CPF", u"CNPJ/CPF", kConteudoInvalido);
}

void TGerador::wCampoCNPJ(Rotulo ID, QStringView CNPJ, int cPais, bool obrigatorio)
{
    if (cPais == 1058) {
        const QString numero = somenteDigitos(aparar(CNPJ));
        wCampo(tcEsp, ID, u"CNPJ", 14, 14, obrigatorio ? 1 : 0, numero, u"CNPJ(MF)");
        if (!auxiliar::ValidarCNPJ(numero)) wAlerta(ID, u"CNPJ", u"CNPJ(MF)", kConteudoInvalido);
    } else {
        wCampo(tcStr, ID, u"CNPJ", 0, 0, 1, QString());
    }
}

void TGerador::wCampoCPF(Rotulo ID, QStringView CPF, int cPais, bool obrigatorio)
{
    if (cPais == 1058) {
        const QString numero = somenteDigitos(aparar(CPF));
        wCampo(tcEsp, ID, u"CPF", 11, 11, obrigatorio ? 1 : 0, numero, u"CPF");
        if (!auxiliar::ValidarCPF(numero)) wAlerta(ID, u"CPF", u"CPF", kConteudoInvalido);
    } else {
        wCampo(tcStr, ID, u"CPF", 0, 0, 1, QString());
    }
}

void TGerador::wAlerta(Rotulo ID, Rotulo TAG, Rotulo Descricao, QStringView Alerta)
{
    if (aparar(Alerta).isEmpty()) return;
    QString linha = Opcoes.FormatoAlerta;
    linha.replace(QLatin1StringView("%TAGNIVEL%"), TagNivel());
    linha.replace(QLatin1StringView("%TAG%"), TAG.toString());
    linha.replace(QLatin1StringView("%ID%"), ID.toString());
    linha.replace(QLatin1StringView("%MSG%"), Alerta.toString());
    linha.replace(QLatin1StringView("%DESCRICAO%"), aparar(Descricao).toString());
    ListaDeAlertas.append(linha);
}

void TGerador::wTexto(QAnyStringView Texto)
{
    if (Texto.isEmpty()) return;
    canonicoAntes();
    anexar(ArquivoFormatoXML, Texto);
    // Text of any kind, which the record does not read.
    m_canonico.m_valido = false;
    canonicoDepois();
}

bool TGerador::SalvarArquivo(const QString& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo ") + CaminhoArquivo);
    const QString& texto = FormatoGravacao == fgXML ? ArquivoFormatoXML : ArquivoFormatoTXT;
    f.write(codificar(texto, "windows-1252"));
    f.write("\r\n");
    return true;
}

} // namespace quorel
