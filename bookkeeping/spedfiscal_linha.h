#pragma once
// One register line in the field notation of the SPED writers: T (text), N (integer),
// V (decimal comma), M (the mask formatter), Dt (ddmmyyyy), with "?" as an empty field for zero.
// The common fields are appended straight into the line (a busy month has millions of them);
// anything unusual goes through the formatter itself, so both always agree.
#include "bookkeeping/txt.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <limits>

namespace quorel::sped {

class Linha {
public:
    Linha(const TVORaTXTClass& t, const QString& registro)
        : m_t(t)
        , m_delim(t.Delimitador)
        , m_casasPadrao(casasDe(t.CurMascara))
        , m_separador(t.SeparadorDecimalEfetivo().unicode())
    {
        T(registro);
    }
    // A register code given as ASCII (the field tables' codes).
    Linha(const TVORaTXTClass& t, const char* registro)
        : m_t(t)
        , m_delim(t.Delimitador)
        , m_casasPadrao(casasDe(t.CurMascara))
        , m_separador(t.SeparadorDecimalEfetivo().unicode())
    {
        T(registro);
    }

    // Text fields never carry the delimiter or a line break (LimparCampo), whatever the caller
    // hands in.
    Linha& T(const QString& v)
    {
        if (m_t.ReplaceDelimitador) {
            anexar(m_t.LFill(v));
            return *this;
        }
        if (!CampoLimpo(v, m_delim)) {
            const QString limpo = LimparCampo(v, m_delim);
            campoTexto(m_t.TrimString ? aparar(limpo) : QStringView(limpo));
            return *this;
        }
        campoTexto(m_t.TrimString ? aparar(v) : QStringView(v));
        return *this;
    }
    Linha& T(const QString& v, int n, bool nulo = false)
    {
        if (m_t.ReplaceDelimitador) {
            anexar(m_t.LFill(v, n, nulo));
            return *this;
        }
        delimitar();
        if (nulo && v.isEmpty()) return *this;
        const bool jaLimpo = CampoLimpo(v, m_delim);
        const QString limpo = jaLimpo ? QString() : LimparCampo(v, m_delim);
        const QString& t = jaLimpo ? v : limpo;
        QStringView s = m_t.TrimString ? aparar(t) : QStringView(t);
        if (n > 0 && s.size() > n) s = s.left(n);
        for (qsizetype k = s.size(); k < n; ++k)
            m_b.append(u'0');
        anexar(s);
        return *this;
    }
    // A code given as ASCII (the layout's code tables): the same field as T of its text, with no
    // string made for it. Null is an empty field; any other byte than ASCII takes T's own way.
    Linha& T(const char* codigo)
    {
        // One pass finds the length and whether it is all ASCII (codes are a few characters).
        qsizetype n = 0;
        unsigned char alto = 0;
        bool proibido = false; // a control byte or the delimiter: T cleans it
        const char16_t d0 = m_delim.size() == 1 ? m_delim.front().unicode() : 0;
        if (codigo)
            for (; codigo[n] != '\0'; ++n) {
                const unsigned char c = static_cast<unsigned char>(codigo[n]);
                alto |= c;
                proibido |= c < 0x20 || c == 0x7F || c == d0;
            }
        if (alto >= 0x80) return T(QString::fromUtf8(codigo, n));
        if (m_t.ReplaceDelimitador || proibido || m_delim.size() > 1) return T(QString::fromLatin1(codigo, n));
        qsizetype a = 0;
        qsizetype b = n;
        if (m_t.TrimString) {
            while (a < b && static_cast<unsigned char>(codigo[a]) <= 32)
                ++a;
            while (b > a && static_cast<unsigned char>(codigo[b - 1]) <= 32)
                --b;
        }
        const qsizetype dn = m_delim.size();
        char16_t* d = m_b.abrir(dn + b - a);
        for (qsizetype k = 0; k < dn; ++k)
            d[k] = m_delim[k].unicode();
        d += dn;
        for (qsizetype k = a; k < b; ++k)
            *d++ = static_cast<unsigned char>(codigo[k]);
        m_b.fechar(dn + b - a);
        return *this;
    }
    Linha& N(qint64 v, int n = 0, bool nulo = false)
    {
        delimitar();
        if (nulo && v == 0) return *this;
        char buf[24];
        qsizetype len = std::to_chars(buf, buf + sizeof buf, v).ptr - buf;
        if (n > 0 && len > n) len = n;
        for (qsizetype k = len; k < n; ++k)
            m_b.append(u'0');
        anexarAscii(buf, len);
        return *this;
    }
    Linha& V(double v, int casas, bool nulo = false)
    {
        if (nulo && v == 0) {
            delimitar();
            return *this;
        }
        return D(v, casas);
    }
    Linha& M(const Currency& v, bool nulo = false, const QString& mascara = {})
    {
        return moeda(v, nulo, mascara.isEmpty() ? m_casasPadrao : casasDe(mascara), mascara);
    }
    Linha& M(double v, bool nulo = false, const QString& mascara = {})
    {
        const int casas = mascara.isEmpty() ? m_casasPadrao : casasDe(mascara);
        if (casas < 0 || casas > kCasasMaximas || (casas > 4 && !(std::fabs(v) < 9e14))) {
            anexar(m_t.LFill(v, 0, 2, nulo, u'0', mascara));
            return *this;
        }
        if (casas > 4) {
            // The formatter's way for more places than the amount holds: empty only for an exact
            // zero, the four-place amount padded with zeros.
            delimitar();
            if (nulo && v == 0) return *this;
            anexarMascara(std::llrint(v * 10000.0), casas);
            return *this;
        }
        return moeda(Currency::fromRaw(std::llrint(v * 10000.0)), nulo, casas, mascara);
    }
    Linha& Mvar(const std::optional<double>& v)
    {
        anexar(m_t.VLFill(v));
        return *this;
    }
    // Nullable numbers: VD (exact decimals with a comma), VL (through the mask, or implied
    // decimals with an empty or "#" mask), and V of the value (unassigned as 0).
    Linha& VD(const QVariant& v, int casas)
    {
        const NumeroNulavel n = LerNulavel(v);
        if (!n.atribuido || n.nulo) {
            delimitar();
            return *this;
        }
        return D(n.valor, casas);
    }
    // Exactly `casas` decimals with a comma (DFill without the null flag), straight into the line.
    Linha& D(double v, int casas)
    {
        static constexpr double potencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        // Past 2^50 units of the last place the scaled double no longer holds the digits the
        // formatter prints (300250323097.06091 with six places came out ",060928", not ",060913").
        if (casas < 0 || casas > 6 || !std::isfinite(v) || std::fabs(v) > 1e12 || !(std::fabs(v) * potencias[casas] < 0x1p50)) {
            anexar(m_t.DFill(v, casas, false));
            return *this;
        }
        // Most values already have no more than `casas` decimals (a rate of 1.65, a quantity of
        // 1.5): when the scaled integer reads back as the very same double, the value's shortest
        // text has no more decimals than that, the rounding leaves it as it is, and the integer is
        // what the rounding gives (exact below 2^50). Any other value goes through the rounding.
        qint64 inteiro = std::llrint(v * potencias[casas]);
        if (!(inteiro > -(qint64(1) << 50) && inteiro < (qint64(1) << 50) && static_cast<double>(inteiro) / potencias[casas] == v))
            inteiro = std::llrint(arredondar(v, casas, Arredondamento::MeioParaCima) * potencias[casas]);
        delimitar();
        if (inteiro < 0) {
            m_b.append(u'-');
            inteiro = -inteiro;
        }
        char buf[24];
        const qsizetype len = std::to_chars(buf, buf + sizeof buf, inteiro).ptr - buf;
        // Left-pad so there is always one integer digit before the comma.
        char dig[32];
        qsizetype n = 0;
        for (qsizetype k = len; k < casas + 1; ++k)
            dig[n++] = '0';
        for (qsizetype k = 0; k < len; ++k)
            dig[n++] = buf[k];
        anexarAscii(dig, n - casas);
        if (casas > 0) {
            m_b.append(u',');
            anexarAscii(dig + n - casas, casas);
        }
        return *this;
    }
    Linha& VL(const QVariant& v, int casas = 2, int tamanho = 0)
    {
        anexar(m_t.VLFill(v, tamanho, casas));
        return *this;
    }
    Linha& Mval(const QVariant& v) { return M(NumeroDoVariant(v)); }
    Linha& Dt(const QDate& d, bool nulo = true)
    {
        delimitar();
        if (nulo && !d.isValid()) return *this;
        const QDate x = d.isValid() ? d : QDate(1899, 12, 30);
        int dia = 0, mes = 0, ano = 0;
        x.getDate(&ano, &mes, &dia);
        char buf[8];
        buf[0] = char('0' + dia / 10);
        buf[1] = char('0' + dia % 10);
        buf[2] = char('0' + mes / 10);
        buf[3] = char('0' + mes % 10);
        for (int k = 0, a = ano; k < 4; ++k, a /= 10)
            buf[7 - k] = char('0' + a % 10);
        anexarAscii(buf, 8);
        return *this;
    }
    // The line so far. A fresh string each call, with room for the delimiter the file's Add
    // closes it with: handed over by value, it reaches the file's list without another copy.
    QString texto() const
    {
        QString s;
        s.reserve(m_b.size() + m_delim.size());
        s.append(reinterpret_cast<const QChar*>(m_b.constData()), m_b.size());
        return s;
    }

    // The line so far, as the builder holds it (valid while the builder lives and is not changed).
    QStringView vista() const { return QStringView(m_b.constData(), m_b.size()); }

private:
    // The mask formatter pads with zeros past the amount's four places; beyond this many the
    // field goes through it.
    static constexpr int kCasasMaximas = 12;

    static QStringView aparar(QStringView s)
    {
        qsizetype a = 0;
        qsizetype b = s.size();
        while (a < b && s[a].unicode() <= 32)
            ++a;
        while (b > a && s[b - 1].unicode() <= 32)
            --b;
        return s.mid(a, b - a);
    }
    // Decimal places of a "#0.00" mask; -1 for "#" or an empty mask (the implied-decimal form).
    static int casasDe(QStringView m)
    {
        const qsizetype n = m.size();
        if (n == 0 || (n == 1 && m[0] == u'#')) return -1;
        for (qsizetype p = 0; p < n; ++p)
            if (m[p] == u'.') return static_cast<int>(n - p - 1);
        return 0;
    }
    void delimitar()
    {
        if (m_delim.size() == 1)
            m_b.append(m_delim.front().unicode());
        else
            anexar(m_delim);
    }
    // The delimiter and a text, with one check for room.
    void campoTexto(QStringView s)
    {
        const qsizetype dn = m_delim.size();
        const qsizetype n = s.size();
        char16_t* d = m_b.abrir(dn + n);
        for (qsizetype k = 0; k < dn; ++k)
            d[k] = m_delim[k].unicode();
        d += dn;
        const char16_t* o = reinterpret_cast<const char16_t*>(s.data());
        if (n <= 16) {
            for (qsizetype k = 0; k < n; ++k)
                d[k] = o[k];
        } else {
            std::memcpy(d, o, static_cast<size_t>(n) * sizeof(char16_t));
        }
        m_b.fechar(dn + n);
    }
    void anexar(QStringView s) { m_b.append(reinterpret_cast<const char16_t*>(s.data()), s.size()); }
    void anexarAscii(const char* s, qsizetype n)
    {
        char16_t* d = m_b.abrir(n);
        for (qsizetype k = 0; k < n; ++k)
            d[k] = static_cast<unsigned char>(s[k]);
        m_b.fechar(n);
    }

    // The line's characters: on the stack for any usual line, on the heap past that.
    class Buffer {
    public:
        Buffer() = default;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        // Room for n more characters; fechar(k) keeps k of them.
        char16_t* abrir(qsizetype n)
        {
            if (m_n + n > m_cap) crescer(m_n + n);
            return m_p + m_n;
        }
        void fechar(qsizetype k) { m_n += k; }
        // Where the next character goes (what abrir returned, before fechar).
        char16_t* fim() { return m_p + m_n; }
        void append(char16_t c)
        {
            *abrir(1) = c;
            ++m_n;
        }
        void append(const char16_t* s, qsizetype n)
        {
            char16_t* d = abrir(n);
            // Fields are short: a plain loop beats a call to memcpy for them.
            if (n <= 16) {
                for (qsizetype k = 0; k < n; ++k)
                    d[k] = s[k];
            } else {
                std::memcpy(d, s, static_cast<size_t>(n) * sizeof(char16_t));
            }
            m_n += n;
        }
        void resize(qsizetype n) { m_n = n; }
        qsizetype size() const { return m_n; }
        const char16_t* constData() const { return m_p; }

    private:
        void crescer(qsizetype minimo)
        {
            const qsizetype cap = std::max(minimo, 2 * m_cap);
            auto novo = std::make_unique<char16_t[]>(static_cast<size_t>(cap));
            std::memcpy(novo.get(), m_p, static_cast<size_t>(m_n) * sizeof(char16_t));
            m_grande = std::move(novo);
            m_p = m_grande.get();
            m_cap = cap;
        }
        char16_t m_fixo[512];
        std::unique_ptr<char16_t[]> m_grande;
        char16_t* m_p = m_fixo;
        qsizetype m_n = 0;
        qsizetype m_cap = 512;
    };
    // An amount through the mask of `casas` places (that of `mascara`, or the file's).
    Linha& moeda(const Currency& v, bool nulo, int casas, const QString& mascara)
    {
        const qint64 raw = v.raw();
        // The formatter's own way for the masks it alone knows and for the one amount whose sign
        // cannot be turned.
        if (casas < 0 || casas > kCasasMaximas || raw == std::numeric_limits<qint64>::min()) {
            anexar(m_t.LFill(v, 0, 2, nulo, u'0', mascara));
            return *this;
        }
        char16_t* d = abrirCampo();
        // Rounding to four places or more leaves the four-place amount as it is.
        if (!(nulo && raw == 0)) d = mascaraEm(d, casas < 4 ? arredondarMeioParaCima(v, casas) : raw, casas);
        fecharCampo(d);
        return *this;
    }
    // The amount rounded half away from zero to `casas` (< 4) places, in its four-place raw form.
    static qint64 arredondarMeioParaCima(const Currency& v, int casas)
    {
        static constexpr qint64 divisores[] = {10000, 1000, 100, 10};
        const qint64 raw = v.raw();
        if (raw == 0) return 0;
        // Far out amounts take the library's 128-bit way (and its range check).
        if (raw > 4'000'000'000'000'000'000LL || raw < -4'000'000'000'000'000'000LL)
            return arredondar(v, casas, Arredondamento::MeioParaCima).raw();
        const qint64 d = divisores[casas];
        qint64 q = raw / d;
        const qint64 r = raw % d;
        if (2 * (r < 0 ? -r : r) >= d) q += raw < 0 ? -1 : 1;
        return q * d;
    }
    void anexarMascara(qint64 raw, int casas)
    {
        char16_t* d = m_b.abrir(kCampoNumerico);
        fecharCampo(mascaraEm(d, raw, casas));
    }
    // A four-place amount (never the most negative one) with `casas` (<= kCasasMaximas) places,
    // written at `d` (room for kCampoNumerico characters); returns the end.
    char16_t* mascaraEm(char16_t* d, qint64 raw, int casas) const
    {
        if (raw < 0) {
            *d++ = u'-';
            raw = -raw;
        }
        const quint64 u = static_cast<quint64>(raw);
        d = inteiroEm(d, u / 10000);
        if (casas == 0) return d;
        *d++ = m_separador;
        const unsigned f = static_cast<unsigned>(u % 10000);
        // Most amounts of a file are zero or whole.
        if (f == 0) {
            for (int k = 0; k < casas; ++k)
                *d++ = u'0';
            return d;
        }
        const char16_t q[4] = {static_cast<char16_t>(u'0' + f / 1000), static_cast<char16_t>(u'0' + f / 100 % 10),
                               static_cast<char16_t>(u'0' + f / 10 % 10), static_cast<char16_t>(u'0' + f % 10)};
        const int k4 = casas < 4 ? casas : 4;
        for (int k = 0; k < k4; ++k)
            *d++ = q[k];
        for (int k = 4; k < casas; ++k)
            *d++ = u'0';
        return d;
    }
    static char16_t* inteiroEm(char16_t* d, quint64 v)
    {
        if (v < 10) {
            *d++ = static_cast<char16_t>(u'0' + v);
            return d;
        }
        char16_t t[20];
        int n = 0;
        do {
            t[n++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0)
            *d++ = t[--n];
        return d;
    }
    // The widest number field the shortcuts write: sign, 15 integer digits, separator, 12 places.
    static constexpr qsizetype kCampoNumerico = 48;
    // Room for the delimiter and a number field with one check; the delimiter is written.
    char16_t* abrirCampo()
    {
        if (m_delim.size() == 1) {
            char16_t* d = m_b.abrir(1 + kCampoNumerico);
            *d = m_delim.front().unicode();
            return d + 1;
        }
        delimitar();
        return m_b.abrir(kCampoNumerico);
    }
    void fecharCampo(char16_t* fim) { m_b.fechar(fim - m_b.fim()); }

    const TVORaTXTClass& m_t;
    QStringView m_delim;
    int m_casasPadrao;
    // The decimal separator of the amounts, read once per line (the setting cannot change inside one).
    char16_t m_separador;
    Buffer m_b;
};

} // namespace quorel::sped

namespace quorel::spedfiscal::detalhe {
using sped::Linha;
} // namespace quorel::spedfiscal::detalhe
