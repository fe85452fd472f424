#pragma once
// Small text helpers shared by the validators and the formatters. They follow
// the rules those routines were written against: trimming drops spaces and
// control characters only, upper-casing touches only the letters a to z.
#include <QString>

namespace quorel::fiscal::detail {

inline bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

inline bool ehLetraAscii(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

inline QString aparar(const QString& s)
{
    qsizetype ini = 0;
    qsizetype fim = s.size();
    while (ini < fim && s.at(ini).unicode() <= 0x20)
        ++ini;
    while (fim > ini && s.at(fim - 1).unicode() <= 0x20)
        --fim;
    return s.mid(ini, fim - ini);
}

inline QString maiusculasAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

inline QString apenasDigitos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (ehDigito(c))
            r.append(c);
    return r;
}

inline QString apenasLetrasEDigitos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (ehDigito(c) || ehLetraAscii(c))
            r.append(c);
    return r;
}

// One or more characters, every one of them 0 to 9.
inline bool somenteDigitos(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!ehDigito(c))
            return false;
    return true;
}

// Left-padded with "0" to n characters; a longer value keeps its first n.
inline QString ajustarZeros(const QString& s, qsizetype n)
{
    if (s.size() >= n)
        return s.left(n);
    return QString(n - s.size(), u'0') + s;
}

inline int valorDigito(QChar c) { return ehDigito(c) ? c.unicode() - u'0' : 0; }

} // namespace quorel::fiscal::detail
