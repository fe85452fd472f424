/*
 * GoogleTest prints these Qt types as quoted text instead of raw bytes when an assertion fails.
 */
#pragma once
// Readable failure messages for Qt strings.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// The overloads must share the namespace of the Qt types, or argument-dependent lookup would miss
// them.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE
