#pragma once
// Small pieces shared by the files of the NF-e writer.
#include <QString>
#include <QStringView>

namespace quorel::nfew_detalhe {

inline const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline constexpr QStringView kInvalido = u"Conteúdo inválido";

inline QString somenteDigitos(QStringView s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

// A text of digits alone (codes such as NCM, CFOP and CEST nearly always are) comes back shared, not copied.
inline QString somenteDigitos(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9') return somenteDigitos(QStringView(s));
    return s;
}

// Empty or only blanks (checked without building a trimmed copy: this runs for every item).
inline bool branco(QStringView s)
{
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

} // namespace quorel::nfew_detalhe
