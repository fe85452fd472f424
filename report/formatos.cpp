/*
 * Turns a value into printed text according to its stored type and an optional mask. formatarValor
 * chooses the branch, and numbers that have a numeric mask or a fractional type go on to
 * formatarNumero, which rounds them before a fixed Brazilian locale writes them.
 */
#include "report/formatos.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace quorel::relatorio {

QString formatarNumero(double valor, int decimais, bool milhares)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QLocale l = br;
    if (!milhares)
        l.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        l.setNumberOptions({});
    // Half away from zero at the printed decimals, as the reports of money expect.
    const double escala = std::pow(10.0, decimais);
    // With two decimals, 1.125 becomes 112.5, rounds to 113 and prints as 1,13; -1.125 prints as
    // -1,13.
    const double arred = std::round(valor * escala) / escala;
    QString t = l.toString(arred, 'f', decimais);
    // -0.004 rounds to zero but keeps its sign. The sign goes only when nothing but zeros and
    // separators follows it, so "-0,01" stays.
    if (t.startsWith(QLatin1Char('-')) && t.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char(',')).remove(QLatin1Char('.')).isEmpty())
        t.remove(0, 1); // no "-0,00"
    return t;
}

namespace {

bool ehNumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool ehInteiro(const QVariant& v)
{
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

} // namespace

QString formatarValor(const QVariant& valor, const QString& mascara)
{
    // A missing value prints as nothing, not as zero.
    if (!valor.isValid() || valor.isNull())
        return {};
    if (ehNumero(valor)) {
        // Only a mask starting with ",", "0" or "#" counts as numeric; with another one the number
        // gets its natural text. Decimals are the characters after the point: 2 for ",0.00", none
        // for "0".
        if (!mascara.isEmpty() && (mascara.startsWith(QLatin1Char(',')) || mascara.startsWith(QLatin1Char('0')) || mascara.startsWith(QLatin1Char('#')))) {
            const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
            const int decimais = ponto < 0 ? 0 : int(mascara.size() - ponto - 1);
            return formatarNumero(valor.toDouble(), decimais, mascara.contains(QLatin1Char(',')));
        }
        if (ehInteiro(valor))
            return QString::number(valor.toLongLong());
        return formatarNumero(valor.toDouble(), 2, true);
    }
    if (valor.typeId() == QMetaType::QDate)
        return valor.toDate().toString(mascara.isEmpty() ? QStringLiteral("dd/MM/yyyy") : mascara);
    if (valor.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = valor.toDateTime();
        if (!mascara.isEmpty())
            return dt.toString(mascara);
        // A time of exactly midnight is taken as a plain date and left out.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (valor.typeId() == QMetaType::QTime)
        return valor.toTime().toString(mascara.isEmpty() ? QStringLiteral("hh:mm:ss") : mascara);
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    // Raw bytes have no printed form.
    if (valor.typeId() == QMetaType::QByteArray)
        return {};
    return valor.toString();
}

} // namespace quorel::relatorio
