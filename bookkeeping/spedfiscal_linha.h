#pragma once
// One register line in the field notation of the SPED writers: T (text), N (integer),
// V (decimal comma), M (the mask formatter), Dt (ddmmyyyy), with "?" as an empty field for zero.
// The common fields are appended straight into the line (a busy month has millions of them);
// anything unusual goes through the formatter itself, so both always agree.
#include "bookkeeping/txt.h"

#include <charconv>
#include <cmath>

namespace quorel::sped {

class Linha {
public:
    Linha(const TVORaTXTClass& t, const QString& registro) : m_t(t)
    {
        m_s.reserve(256);
        T(registro);
    }

    Linha& T(const QString& v)
    {
        if (m_t.ReplaceDelimitador) {
            m_s += m_t.LFill(v);
            return *this;
        }
        m_s += m_t.Delimitador;
        m_s += m_t.TrimString ? aparar(v) : QStringView(v);
        return *this;
    }
    Linha& T(const QString& v, int n, bool nulo = false)
    {
        if (m_t.ReplaceDelimitador) {
            m_s += m_t.LFill(v, n, nulo);
            return *this;
        }
        m_s += m_t.Delimitador;
        if (nulo && v.isEmpty()) return *this;
        QStringView s = m_t.TrimString ? aparar(v) : QStringView(v);
        if (n > 0 && s.size() > n) s = s.left(n);
        for (qsizetype k = s.size(); k < n; ++k) m_s += u'0';
        m_s += s;
        return *this;
    }
    Linha& N(qint64 v, int n = 0, bool nulo = false)
    {
        m_s += m_t.Delimitador;
        if (nulo && v == 0) return *this;
        char buf[24];
        qsizetype len = std::to_chars(buf, buf + sizeof buf, v).ptr - buf;
        if (n > 0 && len > n) len = n;
        for (qsizetype k = len; k < n; ++k) m_s += u'0';
        m_s += QLatin1StringView(buf, len);
        return *this;
    }
    Linha& V(double v, int casas, bool nulo = false)
    {
        if (nulo && v == 0) {
            m_s += m_t.Delimitador;
            return *this;
        }
        return D(v, casas);
    }
    Linha& M(const Currency& v, bool nulo = false, const QString& mascara = {})
    {
        const QString& m = mascara.isEmpty() ? m_t.CurMascara : mascara;
        const int casas = casasDe(m);
        if (casas < 0 || casas > 4) {
            m_s += m_t.LFill(v, 0, 2, nulo, u'0', mascara);
            return *this;
        }
        m_s += m_t.Delimitador;
        if (nulo && v.isZero()) return *this;
        anexarMascara(arredondar(v, casas, Arredondamento::MeioParaCima).raw(), casas);
        return *this;
    }
    Linha& M(double v, bool nulo = false, const QString& mascara = {})
    {
        const QString& m = mascara.isEmpty() ? m_t.CurMascara : mascara;
        const int casas = casasDe(m);
        if (casas < 0 || casas > 4) {
            m_s += m_t.LFill(v, 0, 2, nulo, u'0', mascara);
            return *this;
        }
        return M(Currency::fromRaw(std::llrint(v * 10000.0)), nulo, mascara);
    }
    Linha& Mvar(const std::optional<double>& v) { m_s += m_t.VLFill(v); return *this; }
    // Nullable numbers: VD (exact decimals with a comma), VL (through the mask, or implied
    // decimals with an empty or "#" mask), and V of the value (unassigned as 0).
    Linha& VD(const QVariant& v, int casas)
    {
        if (VariantAusente(v)) {
            m_s += m_t.Delimitador;
            return *this;
        }
        return D(NumeroDoVariant(v), casas);
    }
    // Exactly `casas` decimals with a comma (DFill without the null flag), straight into the line.
    Linha& D(double v, int casas)
    {
        if (casas < 0 || casas > 6 || !std::isfinite(v) || std::fabs(v) > 1e12) {
            m_s += m_t.DFill(v, casas, false);
            return *this;
        }
        static constexpr double potencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        qint64 inteiro = std::llrint(arredondar(v, casas, Arredondamento::MeioParaCima) * potencias[casas]);
        m_s += m_t.Delimitador;
        if (inteiro < 0) {
            m_s += u'-';
            inteiro = -inteiro;
        }
        char buf[24];
        const qsizetype len = std::to_chars(buf, buf + sizeof buf, inteiro).ptr - buf;
        // Left-pad so there is always one integer digit before the comma.
        char dig[32];
        qsizetype n = 0;
        for (qsizetype k = len; k < casas + 1; ++k) dig[n++] = '0';
        for (qsizetype k = 0; k < len; ++k) dig[n++] = buf[k];
        m_s += QLatin1StringView(dig, n - casas);
        if (casas > 0) {
            m_s += u',';
            m_s += QLatin1StringView(dig + n - casas, casas);
        }
        return *this;
    }
    Linha& VL(const QVariant& v, int casas = 2, int tamanho = 0) { m_s += m_t.VLFill(v, tamanho, casas); return *this; }
    Linha& Mval(const QVariant& v) { return M(NumeroDoVariant(v)); }
    Linha& Dt(const QDate& d, bool nulo = true)
    {
        m_s += m_t.Delimitador;
        if (nulo && !d.isValid()) return *this;
        const QDate x = d.isValid() ? d : QDate(1899, 12, 30);
        char buf[8];
        const int campos[3] = {x.day(), x.month(), x.year()};
        buf[0] = char('0' + campos[0] / 10);
        buf[1] = char('0' + campos[0] % 10);
        buf[2] = char('0' + campos[1] / 10);
        buf[3] = char('0' + campos[1] % 10);
        for (int k = 0, a = campos[2]; k < 4; ++k, a /= 10) buf[7 - k] = char('0' + a % 10);
        m_s += QLatin1StringView(buf, 8);
        return *this;
    }
    const QString& texto() const { return m_s; }

private:
    static QStringView aparar(QStringView s)
    {
        qsizetype a = 0;
        qsizetype b = s.size();
        while (a < b && s[a].unicode() <= 32) ++a;
        while (b > a && s[b - 1].unicode() <= 32) --b;
        return s.mid(a, b - a);
    }
    // Decimal places of a "#0.00" mask; -1 for "#" or an empty mask (the implied-decimal form).
    static int casasDe(const QString& m)
    {
        if (m.isEmpty() || m == u"#") return -1;
        const qsizetype p = m.indexOf(u'.');
        return p < 0 ? 0 : static_cast<int>(m.size() - p - 1);
    }
    void anexarMascara(qint64 raw, int casas)
    {
        if (raw < 0) {
            m_s += u'-';
            raw = -raw;
        }
        char buf[24];
        const qsizetype len = std::to_chars(buf, buf + sizeof buf, raw / 10000).ptr - buf;
        m_s += QLatin1StringView(buf, len);
        if (casas == 0) return;
        m_s += m_t.SeparadorDecimalEfetivo();
        qint64 fracao = raw % 10000;
        char f[4];
        for (int k = 3; k >= 0; --k, fracao /= 10) f[k] = char('0' + fracao % 10);
        m_s += QLatin1StringView(f, casas);
    }

    const TVORaTXTClass& m_t;
    QString m_s;
};

} // namespace quorel::sped

namespace quorel::spedfiscal::detalhe {
using sped::Linha;
} // namespace quorel::spedfiscal::detalhe
