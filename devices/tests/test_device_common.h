#pragma once
// Helpers shared by the device tests: a log file whose lines can be read back without
// their time stamps.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace quorel::teste {

inline QStringList LinhasDoLog(const QString& arquivo)
{
    QFile f(arquivo);
    QStringList r;
    if (!f.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.isEmpty())
            continue;
        // "-- dd/mm hh:nn:ss:zzz " is 22 characters.
        r.append(QString::fromLatin1(l.mid(22)));
    }
    return r;
}

} // namespace quorel::teste
