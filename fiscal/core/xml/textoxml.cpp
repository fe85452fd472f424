/*
 * Handles XML as plain strings, with no parser: one half cleans a value and wraps it in tags, the
 * other looks for the first match of a marker and returns the slice after or from it. The cutting
 * functions answer a missing marker with an empty string, so callers cannot tell it from an empty
 * element.
 */
#include "fiscal/core/xml/textoxml.h"

namespace quorel::textoxml {

QString escapar(const QString& s)
{
    QString limpo;
    limpo.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are the control characters below 0x20 that XML 1.0
        // allows, so they stay.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        limpo.append(c);
    }
    return limpo.toHtmlEscaped();
}

QString elemento(const char* tag, const QString& valor)
{
    const QString t = QString::fromLatin1(tag);
    return u'<' + t + u'>' + escapar(valor) + QStringLiteral("</") + t + u'>';
}

QString conteudo(const QString& xml, const QString& tag)
{
    qsizetype i = xml.indexOf(u'<' + tag + u'>');
    qsizetype inicio = -1;
    if (i >= 0) {
        inicio = i + tag.size() + 2;
    } else {
        // The space after the name keeps longer names out: a search for "prot" must not stop at
        // "<protocolo".
        i = xml.indexOf(u'<' + tag + u' ');
        if (i < 0) return {};
        // A missing ">" gives -1, which the +1 turns into 0 for the test below.
        inicio = xml.indexOf(u'>', i) + 1;
        if (inicio <= 0) return {};
    }
    const qsizetype fim = xml.indexOf(QStringLiteral("</") + tag + u'>', inicio);
    return fim < 0 ? QString() : xml.mid(inicio, fim - inicio);
}

QString trecho(const QString& xml, const QString& de, const QString& ate)
{
    const qsizetype i = xml.indexOf(de);
    if (i < 0) return {};
    const qsizetype f = xml.indexOf(ate, i);
    return f < 0 ? QString() : xml.mid(i, f - i);
}

QString entre(const QString& xml, const QString& abre, const QString& fecha)
{
    const qsizetype i = xml.indexOf(abre);
    if (i < 0) return {};
    const qsizetype ini = i + abre.size();
    const qsizetype f = xml.indexOf(fecha, ini);
    return f < 0 ? QString() : xml.mid(ini, f - ini);
}

QString semDeclaracao(const QString& xml)
{
    const QString t = xml.trimmed();
    if (!t.startsWith(u"<?xml")) return t;
    const qsizetype f = t.indexOf(u"?>");
    return f < 0 ? t : t.mid(f + 2).trimmed();
}

} // namespace quorel::textoxml
