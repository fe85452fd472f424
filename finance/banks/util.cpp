#include "finance/banks/util.h"

#include <ctime>

#include <algorithm>
#include <cstring>
#include <limits>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorel::bancos {

namespace {
// The dates of the return being read on this thread, if one is.
thread_local DatasDoRetorno* t_datasDoRetorno = nullptr;
} // namespace

QString soDigitos(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(r.data());
    qsizetype k = 0;
    for (const QChar c : s)
        if (c >= u'0' && c <= u'9')
            p[k++] = c.unicode();
    r.truncate(k);
    return r;
}

QString soDigitos(const QString& s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return soDigitos(QStringView(s));
    return s;
}

QString textoPermanente(const QString& s)
{
    // Empty, or already out of the heap (a literal has no room of its own): nothing to keep.
    if (s.isEmpty() || s.capacity() == 0)
        return s;
    struct Guardados {
        std::mutex trava;
        std::vector<std::unique_ptr<char16_t[]>> textos;
        std::vector<qsizetype> tamanhos;
        qsizetype total = 0;
    };
    // Never freed: a copy may outlive every static object (a title read in a thread's last act).
    static Guardados* const g = new Guardados;
    static constexpr qsizetype kLimite = 16 * 1024;
    const std::lock_guard<std::mutex> trava(g->trava);
    for (std::size_t i = 0; i < g->textos.size(); ++i)
        if (g->tamanhos[i] == s.size() && std::equal(s.cbegin(), s.cend(), g->textos[i].get()))
            return QString::fromRawData(reinterpret_cast<const QChar*>(g->textos[i].get()), s.size());
    if (g->total + s.size() + 1 > kLimite)
        return s;
    // Ended by a null as a text of the heap is.
    auto texto = std::make_unique<char16_t[]>(static_cast<std::size_t>(s.size()) + 1);
    std::copy(s.utf16(), s.utf16() + s.size(), texto.get());
    texto[static_cast<std::size_t>(s.size())] = u'\0';
    const QString r = QString::fromRawData(reinterpret_cast<const QChar*>(texto.get()), s.size());
    g->total += s.size() + 1;
    g->tamanhos.push_back(s.size());
    g->textos.push_back(std::move(texto));
    return r;
}

QString soDigitos(LinhaRetorno s)
{
    QString r(s.size(), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(r.data());
    qsizetype k = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.byte(i) >= '0' && s.byte(i) <= '9')
            p[k++] = s.byte(i);
    r.truncate(k);
    return r;
}

// The padded text made in one piece: a file pads fields of every title.
QString padEsquerda(const QString& s, int n, QChar c)
{
    if (s.size() >= n)
        return s;
    QString r(n, Qt::Uninitialized);
    QChar* p = r.data();
    const qsizetype falta = n - s.size();
    std::fill(p, p + falta, c);
    std::copy(s.constBegin(), s.constEnd(), p + falta);
    return r;
}

QString padDireita(const QString& s, int n, QChar c)
{
    if (s.size() >= n)
        return s;
    QString r(n, Qt::Uninitialized);
    QChar* p = r.data();
    std::copy(s.constBegin(), s.constEnd(), p);
    std::fill(p + s.size(), p + n, c);
    return r;
}

namespace {

// A field of a file is almost always its digits alone: read here with no text machinery. Anything
// else (blanks, a sign, a letter, more digits than a 64-bit number surely holds) gives -1, and
// the caller reads it the general way.
qint64 soAlgarismos(QStringView s)
{
    if (s.isEmpty() || s.size() > 18)
        return -1;
    qint64 v = 0;
    for (const QChar c : s) {
        const unsigned d = static_cast<unsigned>(c.unicode()) - u'0';
        if (d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// The same over a return's bytes, eight digits at a time: an amount field is fifteen of them, and
// a return reads some ten amounts of every title. A field of eight or more digits is read in whole
// words only, never a byte past its end: the digits short of a multiple of eight come from the
// field's first word, shifted so that zeros lead them.
// Inline in its callers: the call itself cost as much as the reading (some ten amounts a title).
Q_ALWAYS_INLINE qint64 soAlgarismos(LinhaRetorno s)
{
    const qsizetype n = s.size();
    if (n == 0 || n > 18)
        return -1;
    const char* p = s.data();
    if (n < 8) {
        quint64 v = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned d = static_cast<unsigned>(s.byte(i)) - '0';
            if (d > 9)
                return -1;
            v = v * 10 + d;
        }
        return static_cast<qint64>(v);
    }
    // Most amounts of a title (interest, discount, rebate, IOF...) are zeros alone: two words that
    // overlap cover a field of up to sixteen digits.
    constexpr quint64 zeros = 0x3030303030303030ULL;
    if (n <= 16) {
        quint64 a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
        if (a == zeros && b == zeros)
            return 0;
    }
    qint64 v = 0;
    qsizetype i = n % 8;
    if (i != 0) {
        quint64 x;
        std::memcpy(&x, p, 8);
        const unsigned sobra = static_cast<unsigned>(8 - i) * 8;
        v = bytesDoRetorno::oitoAlgarismos((x << sobra) | (zeros >> (64 - sobra)));
        if (v < 0)
            return -1;
    }
    for (; i < n; i += 8) {
        quint64 x;
        std::memcpy(&x, p + i, 8);
        const qint64 oito = bytesDoRetorno::oitoAlgarismos(x);
        if (oito < 0)
            return -1;
        v = v * 100000000 + oito;
    }
    return v;
}

} // namespace

// A field of digits with blanks (the byte 0x20 alone) around them, as many return fields are: its
// digits, which the general reading (trimmed, then read as a number) gives too. -1 for a field of
// blanks alone (the general reading gives no number) and -2 for anything else, read the general way.
static Q_ALWAYS_INLINE qint64 algarismosEntreBrancos(LinhaRetorno s)
{
    // A field of blanks alone, compared whole.
    static constexpr char kBrancos[] = "                                ";
    if (s.size() <= 32 && std::memcmp(s.data(), kBrancos, static_cast<std::size_t>(s.size())) == 0)
        return -1;
    qsizetype i = 0, f = s.size();
    while (i < f && s.byte(i) == ' ')
        ++i;
    if (i == f)
        return -1;
    while (s.byte(f - 1) == ' ')
        --f;
    const qint64 v = soAlgarismos(s.mid(i, f - i));
    return v >= 0 ? v : -2;
}

// What the general reading (the decoded text trimmed, then read as a whole number in base 10)
// gives of a field it would be handed, told from the bytes where they settle it: 1 and the number
// in *v for a sign and one to eighteen digits; 0 for no number, when the trimmed field holds an
// ASCII byte that no number has (a letter, a point, a comma...); -1 when only the general reading
// can tell (a byte above 0x7F, blanks inside, a sign alone, nineteen digits or more).
static int numeroNosBytes(LinhaRetorno s, qint64* v)
{
    const LinhaRetorno t = s.trimmed();
    bool duvida = t.isEmpty();
    for (qsizetype k = 0; k < t.size(); ++k) {
        const unsigned char c = t.byte(k);
        if (c >= 0x80 || c <= ' ')
            duvida = true;
        else if ((c < '0' || c > '9') && c != '+' && c != '-')
            return 0;
    }
    if (duvida)
        return -1;
    const bool negativo = t.byte(0) == '-';
    const qsizetype inicio = (negativo || t.byte(0) == '+') ? 1 : 0;
    const qsizetype digitos = t.size() - inicio;
    if (digitos < 1 || digitos > 18)
        return -1;
    qint64 n = 0;
    for (qsizetype k = inicio; k < t.size(); ++k) {
        const unsigned d = static_cast<unsigned>(t.byte(k)) - '0';
        if (d > 9)
            return 0; // a sign past the first place
        n = n * 10 + d;
    }
    *v = negativo ? -n : n;
    return 1;
}

qint64 paraInteiroDosBytes(LinhaRetorno s, bool* ok, qint64 padrao)
{
    if (const qint64 v = soAlgarismos(s); v >= 0) {
        if (ok)
            *ok = true;
        return v;
    }
    if (!s.isEmpty() && (s.byte(0) == ' ' || s.byte(s.size() - 1) == ' ')) {
        const qint64 v = algarismosEntreBrancos(s);
        if (v != -2) {
            if (ok)
                *ok = v >= 0;
            return v >= 0 ? v : padrao;
        }
    }
    qint64 lido = 0;
    if (const int r = numeroNosBytes(s, &lido); r >= 0) {
        if (ok)
            *ok = r == 1;
        return r == 1 ? lido : padrao;
    }
    // Anything the bytes do not settle is read from the decoded text, as a text is.
    return paraInteiro(QStringView(s.toString()), ok, padrao);
}

qint64 paraInteiro(QStringView s, bool* ok, qint64 padrao)
{
    if (const qint64 v = soAlgarismos(s); v >= 0) {
        if (ok)
            *ok = true;
        return v;
    }
    bool b = false;
    const qint64 v = s.trimmed().toLongLong(&b);
    if (ok)
        *ok = b;
    return b ? v : padrao;
}

namespace {

// What each character of U+00A0 to U+00FF (the accented letters of Portuguese and its
// neighbours) leaves without its marks; built once from the Unicode decompositions.
const std::array<QString, 96>& semMarcasLatin1()
{
    static const std::array<QString, 96> tabela = [] {
        std::array<QString, 96> t;
        for (int i = 0; i < 96; ++i) {
            const QString d = QString(QChar(0xA0 + i)).normalized(QString::NormalizationForm_D);
            for (QChar x : d)
                if (x.category() != QChar::Mark_NonSpacing)
                    t[static_cast<std::size_t>(i)].append(x);
        }
        return t;
    }();
    return tabela;
}

} // namespace

QString removerAcentos(const QString& s)
{
    // A text with no accent (most names and addresses in a file) is handed back as it is.
    const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && c[i] < 0x80)
        ++i;
    if (i == n)
        return s;
    QString r;
    r.reserve(n);
    r.append(QStringView(c, i));
    const auto& latin1 = semMarcasLatin1();
    for (; i < n; ++i) {
        const char16_t u = c[i];
        if (u < 0x80) {
            r.append(QChar(u));
        } else if (u >= 0xA0 && u <= 0xFF) {
            r.append(latin1[u - 0xA0]);
        } else {
            const QString d = QString(QChar(u)).normalized(QString::NormalizationForm_D);
            for (QChar x : d)
                if (x.category() != QChar::Mark_NonSpacing)
                    r.append(x);
        }
    }
    return r;
}

namespace {

#if defined(__SSE2__)
// The lanes of eight UTF-16 units that hold 'a' to 'z', as all ones.
inline __m128i minusculas(__m128i c)
{
    const __m128i desde = _mm_sub_epi16(c, _mm_set1_epi16('a'));
    return _mm_cmpeq_epi16(_mm_subs_epu16(desde, _mm_set1_epi16(25)), _mm_setzero_si128());
}
#endif

inline bool minuscula(char16_t c)
{
    return static_cast<char16_t>(c - u'a') < 26;
}

} // namespace

QString maiusculasAscii(QString s)
{
    // A record that is upper case already is handed back untouched, with no copy; the others
    // are changed eight characters at a time.
    const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
        if (_mm_movemask_epi8(minusculas(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)))) != 0)
            break;
    if (i + 8 > n)
#endif
    {
        while (i < n && !minuscula(c[i]))
            ++i;
        if (i == n)
            return s;
    }
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
#if defined(__SSE2__)
    const __m128i diferenca = _mm_set1_epi16(32);
    for (; i + 8 <= n; i += 8) {
        __m128i* bloco = reinterpret_cast<__m128i*>(p + i);
        const __m128i v = _mm_loadu_si128(bloco);
        _mm_storeu_si128(bloco, _mm_sub_epi16(v, _mm_and_si128(minusculas(v), diferenca)));
    }
#endif
    for (; i < n; ++i)
        if (minuscula(p[i]))
            p[i] = static_cast<char16_t>(p[i] - 32);
    return s;
}

QString dataNoFormato(const QDate& d, QLatin1StringView formato)
{
    int ano = 0;
    int mes = 0;
    int dia = 0;
    d.getDate(&ano, &mes, &dia); // one calendar conversion, not one per part
    if (!d.isValid())
        return {};
    const char* f = formato.data();
    const qsizetype n = formato.size();
    QString r(n, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(r.data());
    const auto digitos = [&p](int v, int quantos) {
        for (int k = quantos - 1; k >= 0; --k) {
            p[k] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        }
        p += quantos;
    };
    const auto repete = [f, n](qsizetype i, char c, int vezes) {
        for (int k = 0; k < vezes; ++k)
            if (i + k >= n || f[i + k] != c)
                return false;
        return true;
    };
    for (qsizetype i = 0; i < n;) {
        if (repete(i, 'y', 4)) {
            digitos(ano, 4);
            i += 4;
        } else if (repete(i, 'y', 2)) {
            digitos(ano % 100, 2);
            i += 2;
        } else if (repete(i, 'M', 2)) {
            digitos(mes, 2);
            i += 2;
        } else if (repete(i, 'd', 2)) {
            digitos(dia, 2);
            i += 2;
        } else {
            *p++ = static_cast<unsigned char>(f[i]);
            ++i;
        }
    }
    return r;
}

namespace {
const QDate kDataZero(1899, 12, 30);
}

namespace {

// Day, month and year as digits, with no format to read: every title of a file writes several.
TextoCurto diaMesAno(const QDate& d, bool quatro)
{
    // A file writes the same few dates (the issue date, a month or two of due dates) on thousands
    // of records: the texts of the last days written are kept, one place for each day of a
    // sixty-four day window, as turning a day number into a date is most of the work.
    struct Guardada {
        qint64 dia = std::numeric_limits<qint64>::min();
        bool quatro = false;
        TextoCurto texto;
    };
    thread_local std::array<Guardada, 64> guardadas;
    const QDate& x = d.isValid() ? d : kDataZero;
    const qint64 juliano = x.toJulianDay();
    Guardada& ultima = guardadas[static_cast<std::size_t>(juliano) & 63];
    if (juliano == ultima.dia && quatro == ultima.quatro)
        return ultima.texto;
    int ano = 0;
    int mes = 0;
    int dia = 0;
    x.getDate(&ano, &mes, &dia);
    TextoCurto r;
    char16_t* p = r.preparar(quatro ? 8 : 6);
    const auto digitos = [&p](int v, int quantos) {
        for (int k = quantos - 1; k >= 0; --k) {
            p[k] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        }
        p += quantos;
    };
    digitos(dia, 2);
    digitos(mes, 2);
    digitos(quatro ? ano : ano % 100, quatro ? 4 : 2);
    ultima = {juliano, quatro, r};
    return r;
}

} // namespace

QString data6(const QDate& d) { return diaMesAno(d, false).toString(); }
QString data8(const QDate& d) { return diaMesAno(d, true).toString(); }
TextoCurto data8Curto(const QDate& d) { return diaMesAno(d, true); }
TextoCurto data6Curto(const QDate& d) { return diaMesAno(d, false); }

namespace {

// The date of eight digits ddmmyyyy read as a number, as QDate(year, month, day) makes it (a date
// the calendar has not, year 0 among them, is a null date), worked out straight to its julian day:
// a return reads three dates of every title.
QDate dataDeAlgarismos(qint64 v)
{
    // Eight digits fit an int: its divisions by constants are the cheap ones.
    const int w = static_cast<int>(v);
    const int dia = w / 1000000;
    const int mes = w / 10000 % 100;
    const int ano = w % 10000;
    static constexpr int kDiasDoMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ano == 0 || mes < 1 || mes > 12 || dia < 1 || dia > kDiasDoMes[mes - 1] + (mes == 2 ? 1 : 0))
        return {};
    if (mes == 2 && dia == 29 && !((ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0))
        return {};
    // Years counted from March, so the leap day ends each one.
    const int a = (14 - mes) / 12;
    const int y = ano + 4800 - a;
    const int m = mes + 12 * a - 3;
    return QDate::fromJulianDay(dia + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
}

// Today's year, asked of the calendar once a year rather than for every date of a return (where
// the clock's zone conversion cost more than the rest of the date): kept until the local new year
// the last asking found, the clock read in its coarse form (a few milliseconds late at worst).
int anoCorrente()
{
    if (const int fixo = DatasDoRetorno::anoFixo())
        return fixo;
    struct Ano {
        int ano = 0;
        qint64 inicio = 0, fim = 0; // seconds since the epoch
    };
    thread_local Ano a;
    timespec agora {};
    clock_gettime(CLOCK_REALTIME_COARSE, &agora);
    if (a.ano == 0 || agora.tv_sec < a.inicio || agora.tv_sec >= a.fim) {
        a.ano = QDate::currentDate().year();
        a.inicio = QDateTime(QDate(a.ano, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
        a.fim = QDateTime(QDate(a.ano + 1, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    }
    return a.ano;
}

// Day, month and two-digit year as the source platform reads them: the year within 50 years of
// today.
QDate dataDoAnoCurto(int dia, int mes, int ano)
{
    const int atual = anoCorrente();
    ano += atual - atual % 100;
    if (ano > atual + 50)
        ano -= 100;
    else if (ano <= atual - 50)
        ano += 100;
    return QDate(ano, mes, dia);
}

// "ddmmyy" read as a number: worked out as the eight digits of its full year are.
QDate dataDeSeisAlgarismos(qint64 v)
{
    const int w = static_cast<int>(v);
    const int atual = anoCorrente();
    int ano = w % 100 + atual - atual % 100;
    if (ano > atual + 50)
        ano -= 100;
    else if (ano <= atual - 50)
        ano += 100;
    return dataDeAlgarismos(static_cast<qint64>(w / 100) * 10000 + ano);
}

} // namespace

QDate lerData6(QStringView s)
{
    if (s.size() != 6)
        return {};
    if (const qint64 v = soAlgarismos(s); v >= 0)
        return dataDeSeisAlgarismos(v);
    bool a = false, b = false, c = false;
    const int dia = s.mid(0, 2).toInt(&a);
    const int mes = s.mid(2, 2).toInt(&b);
    const int ano = s.mid(4, 2).toInt(&c);
    if (!a || !b || !c)
        return {};
    return dataDoAnoCurto(dia, mes, ano);
}

QDate lerData8(QStringView s)
{
    if (s.size() != 8)
        return {};
    if (const qint64 v = soAlgarismos(s); v >= 0)
        return dataDeAlgarismos(v);
    bool a = false, b = false, c = false;
    const int dia = s.mid(0, 2).toInt(&a);
    const int mes = s.mid(2, 2).toInt(&b);
    const int ano = s.mid(4, 4).toInt(&c);
    if (!a || !b || !c)
        return {};
    return QDate(ano, mes, dia);
}

TextoCurto centavosCurto(Currency v, int casas)
{
    qint64 div = Currency::Escala;
    for (int i = 0; i < casas; ++i)
        div /= 10;
    // Amounts are mostly whole cents already: nothing to round, and no wide division to pay.
    const Currency r = div > 0 && v.raw() % div == 0 ? v : RoundHalfEven(v, casas);
    const qint64 n = r.raw() / div;
    quint64 u = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    char16_t digitos[20];
    int k = 20;
    do {
        digitos[--k] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    TextoCurto t;
    std::copy(digitos + k, digitos + 20, t.preparar(20 - k));
    return t;
}

QString centavos(Currency v, int casas) { return centavosCurto(v, casas).toString(); }

int DatasDoRetorno::anoFixo() { return t_datasDoRetorno ? t_datasDoRetorno->m_ano : 0; }

DatasDoRetorno::DatasDoRetorno()
    : m_externa(t_datasDoRetorno)
{
    m_ano = m_externa ? m_externa->m_ano : anoCorrente();
    t_datasDoRetorno = this;
}

DatasDoRetorno::~DatasDoRetorno() { t_datasDoRetorno = m_externa; }

namespace {

QDate lerData6DosBytes(LinhaRetorno s)
{
    // Six digits, as nearly every date of a return is: read from the bytes.
    if (const qint64 v = soAlgarismos(s); v >= 0)
        return dataDeSeisAlgarismos(v);
    char16_t c[6];
    s.decodificar(c);
    return lerData6(QStringView(c, 6));
}

} // namespace

QDate lerData6(LinhaRetorno s)
{
    if (s.size() != 6)
        return {};
    DatasDoRetorno* const d = t_datasDoRetorno;
    if (!d)
        return lerData6DosBytes(s);
    // The six bytes, whatever they are, stand for one date while the year stays the file's.
    quint32 quatro;
    quint16 dois;
    std::memcpy(&quatro, s.data(), 4);
    std::memcpy(&dois, s.data() + 4, 2);
    const quint64 chave = (quint64(1) << 48) | (quint64(dois) << 32) | quatro;
    DatasDoRetorno::Entrada& e
        = d->m_lugares[(chave * 0x9E3779B97F4A7C15ULL) >> (64 - DatasDoRetorno::kBitsLugares)];
    if (e.chave != chave) {
        e.data = lerData6DosBytes(s);
        e.chave = chave;
    }
    return e.data;
}

namespace {

QDate lerData8DosBytes(LinhaRetorno s)
{
    if (const qint64 v = soAlgarismos(s); v >= 0)
        return dataDeAlgarismos(v);
    char16_t c[8];
    s.decodificar(c);
    return lerData8(QStringView(c, 8));
}

} // namespace

QDate lerData8(LinhaRetorno s)
{
    if (s.size() != 8)
        return {};
    DatasDoRetorno* const d = t_datasDoRetorno;
    if (!d)
        return lerData8DosBytes(s);
    quint64 chave;
    std::memcpy(&chave, s.data(), 8);
    DatasDoRetorno::Entrada8& e = d->m_lugares8[(chave * 0x9E3779B97F4A7C15ULL) >> (64 - DatasDoRetorno::kBitsLugares)];
    if (!e.usada || e.chave != chave) {
        e.data = lerData8DosBytes(s);
        e.chave = chave;
        e.usada = true;
    }
    return e.data;
}

Currency lerValorDosBytes(LinhaRetorno s)
{
    if (const qint64 n = soAlgarismos(s); n >= 0)
        return Currency::fromRaw(n * (Currency::Escala / 100));
    // Blank amounts (most of a title's, in many banks' files) read as the general way reads them.
    if (!s.isEmpty() && (s.byte(0) == ' ' || s.byte(s.size() - 1) == ' ')) {
        const qint64 n = algarismosEntreBrancos(s);
        if (n == -1)
            return {};
        if (n >= 0)
            return Currency::fromRaw(n * (Currency::Escala / 100));
    }
    qint64 lido = 0;
    if (const int r = numeroNosBytes(s, &lido); r >= 0)
        return r == 1 ? Currency::fromRaw(lido * (Currency::Escala / 100)) : Currency();
    return lerValor(QStringView(s.toString()));
}

Currency lerValor(QStringView s)
{
    if (const qint64 n = soAlgarismos(s); n >= 0)
        return Currency::fromRaw(n * (Currency::Escala / 100));
    bool ok = false;
    const qint64 n = s.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return Currency::fromRaw(n * (Currency::Escala / 100));
}

QString formatarReais(Currency v) { return QStringLiteral("R$ ") + v.toStringBR(2); }

int diasCorridos(const QDate& a, const QDate& b) { return static_cast<int>(a.daysTo(b)); }

int diasUteis(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    int n = 0;
    const int passo = a <= b ? 1 : -1;
    for (QDate d = a; d != b;) {
        d = d.addDays(passo);
        if (d.dayOfWeek() <= 5)
            n += passo;
    }
    return n;
}

QDate somarDiasUteis(const QDate& d, int dias)
{
    QDate r = d;
    while (dias > 0) {
        r = r.addDays(1);
        if (r.dayOfWeek() <= 5)
            --dias;
    }
    return r;
}

QDate proximoDiaUtil(const QDate& d)
{
    QDate r = d;
    while (r.isValid() && r.dayOfWeek() > 5)
        r = r.addDays(1);
    return r;
}

} // namespace quorel::bancos
