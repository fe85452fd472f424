#pragma once
// One register line in the field notation of the SPED writers: T (text), N (integer),
// V (decimal comma), M (the mask formatter), Dt (ddmmyyyy), with "?" as an empty field for zero.
#include "bookkeeping/txt.h"

namespace quorel::spedfiscal::detalhe {

class Linha {
public:
    Linha(const TVORaTXTClass& t, const QString& registro) : m_t(t), m_s(t.LFill(registro)) {}
    Linha& T(const QString& v) { m_s += m_t.LFill(v); return *this; }
    Linha& T(const QString& v, int n, bool nulo = false) { m_s += m_t.LFill(v, n, nulo); return *this; }
    Linha& N(qint64 v, int n = 0, bool nulo = false) { m_s += m_t.LFill(v, n, nulo); return *this; }
    Linha& V(double v, int casas, bool nulo = false) { m_s += m_t.DFill(v, casas, nulo); return *this; }
    Linha& M(const Currency& v, bool nulo = false, const QString& mascara = {})
    {
        m_s += m_t.LFill(v, 0, 2, nulo, u'0', mascara);
        return *this;
    }
    Linha& M(double v, bool nulo = false, const QString& mascara = {})
    {
        m_s += m_t.LFill(v, 0, 2, nulo, u'0', mascara);
        return *this;
    }
    Linha& Mvar(const std::optional<double>& v) { m_s += m_t.VLFill(v); return *this; }
    Linha& Dt(const QDate& d, bool nulo = true) { m_s += m_t.LFill(d, QStringLiteral("ddmmyyyy"), nulo); return *this; }
    const QString& texto() const { return m_s; }

private:
    const TVORaTXTClass& m_t;
    QString m_s;
};

} // namespace quorel::spedfiscal::detalhe
