/*
 * Puts a backslash before each backslash, percent sign or underscore: 50%_a becomes 50\%\_a.
 */
#include "db/like.h"

namespace quorel {

QString literalLike(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'\\' || c == u'%' || c == u'_')
            r += u'\\';
        r += c;
    }
    return r;
}

} // namespace quorel
