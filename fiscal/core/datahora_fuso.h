#pragma once
// A date-time read from a document keeps the offset from UTC it was written with, so that writing
// it again (a stored event sent anew, a document read and re-signed) gives the same instant: the
// offset of a summer-time year, or of another machine, is not the one this machine would choose
// today. The reader's wall clock is kept as read; only the offset travels with it.
#include "fiscal/core/fiscalutil.h"

#include <QDateTime>
#include <QStringView>

namespace quorel {

// The wall-clock time `relogio` with the offset at the end of `texto` ("-02:00", "+00:00", "Z");
// `relogio` unchanged when the text has none.
inline QDateTime ComFusoLido(const QDateTime& relogio, QStringView texto)
{
    texto = texto.trimmed();
    if (!relogio.isValid()) return relogio;
    int segundos = 0;
    if (!texto.endsWith(u'Z')) {
        if (texto.size() < 6) return relogio;
        const QStringView f = texto.right(6);
        const bool forma = (f[0] == u'-' || f[0] == u'+') && f[1].isDigit() && f[2].isDigit() && f[3] == u':'
            && f[4].isDigit() && f[5].isDigit();
        if (!forma) return relogio;
        segundos = (f.mid(1, 2).toInt() * 3600 + f.mid(4, 2).toInt() * 60) * (f[0] == u'-' ? -1 : 1);
    }
    return QDateTime(relogio.date(), relogio.time(), Qt::OffsetFromUTC, segundos);
}

// "AAAA-MM-DDThh:mm:ss" and the offset: the one the value carries when it was read with one,
// otherwise the state's (or the settings') offset for that date.
inline QString DataHoraComFuso(const QDateTime& dt, const QString& UF)
{
    if (dt.timeSpec() != Qt::OffsetFromUTC) return DateTimeTodh(dt) + GetUTC(UF, dt);
    const int s = dt.offsetFromUtc();
    const int m = (s < 0 ? -s : s) / 60;
    return DateTimeTodh(dt) + (s < 0 ? u'-' : u'+') + IntToStrZero(m / 60, 2) + u':' + IntToStrZero(m % 60, 2);
}

} // namespace quorel
