#include "finance/banks/util.h"

namespace quorel::bancos {

QString soDigitos(QStringView s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

QString padEsquerda(const QString& s, int n, QChar c)
{
    if (s.size() >= n)
        return s;
    return QString(n - s.size(), c) + s;
}

QString padDireita(const QString& s, int n, QChar c)
{
    if (s.size() >= n)
        return s;
    return s + QString(n - s.size(), c);
}

qint64 paraInteiro(QStringView s, bool* ok, qint64 padrao)
{
    bool b = false;
    const qint64 v = s.trimmed().toLongLong(&b);
    if (ok)
        *ok = b;
    return b ? v : padrao;
}

QString removerAcentos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 128) {
            r.append(c);
            continue;
        }
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        for (QChar x : d)
            if (x.category() != QChar::Mark_NonSpacing)
                r.append(x);
    }
    return r;
}

QString maiusculasAscii(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

namespace {
const QDate kDataZero(1899, 12, 30);
}

namespace {

// ddmmyy or ddmmyyyy written by hand: the locale machinery behind QDate::toString costs more
// than the rest of a record.
QString formatarData(const QDate& data, bool quatro)
{
    const QDate d = data.isValid() ? data : kDataZero;
    const int ano = quatro ? d.year() : d.year() % 100;
    QString r(quatro ? 8 : 6, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(r.data());
    const auto dois = [&p](int v) {
        *p++ = static_cast<char16_t>(u'0' + v / 10);
        *p++ = static_cast<char16_t>(u'0' + v % 10);
    };
    dois(d.day());
    dois(d.month());
    if (quatro)
        dois(ano / 100);
    dois(ano % 100);
    return r;
}

} // namespace

QString data6(const QDate& d) { return formatarData(d, false); }
QString data8(const QDate& d) { return formatarData(d, true); }

QDate lerData6(QStringView s)
{
    if (s.size() != 6)
        return {};
    bool a = false, b = false, c = false;
    const int dia = s.mid(0, 2).toInt(&a);
    const int mes = s.mid(2, 2).toInt(&b);
    int ano = s.mid(4, 2).toInt(&c);
    if (!a || !b || !c)
        return {};
    // Two-digit years as the source platform reads them: within 50 years of today.
    const int atual = QDate::currentDate().year();
    const int seculo = atual - atual % 100;
    ano += seculo;
    if (ano > atual + 50)
        ano -= 100;
    else if (ano <= atual - 50)
        ano += 100;
    return QDate(ano, mes, dia);
}

QDate lerData8(QStringView s)
{
    if (s.size() != 8)
        return {};
    bool a = false, b = false, c = false;
    const int dia = s.mid(0, 2).toInt(&a);
    const int mes = s.mid(2, 2).toInt(&b);
    const int ano = s.mid(4, 4).toInt(&c);
    if (!a || !b || !c)
        return {};
    return QDate(ano, mes, dia);
}

QString centavos(Currency v, int casas)
{
    const Currency r = RoundHalfEven(v, casas);
    qint64 div = Currency::Escala;
    for (int i = 0; i < casas; ++i)
        div /= 10;
    const qint64 n = r.raw() / div;
    return QString::number(n < 0 ? -n : n);
}

Currency lerValor(QStringView s)
{
    bool ok = false;
    const qint64 n = s.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return Currency::fromRaw(n * (Currency::Escala / 100));
}

QString formatarReais(Currency v) { return QStringLiteral("R$ ") + v.toStringBR(2); }

int diasCorridos(const QDate& a, const QDate& b) { return static_cast<int>(a.daysTo(b)); }

int diasUteis(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    int n = 0;
    const int passo = a <= b ? 1 : -1;
    for (QDate d = a; d != b;) {
        d = d.addDays(passo);
        if (d.dayOfWeek() <= 5)
            n += passo;
    }
    return n;
}

QDate somarDiasUteis(const QDate& d, int dias)
{
    QDate r = d;
    while (dias > 0) {
        r = r.addDays(1);
        if (r.dayOfWeek() <= 5)
            --dias;
    }
    return r;
}

QDate proximoDiaUtil(const QDate& d)
{
    QDate r = d;
    while (r.isValid() && r.dayOfWeek() > 5)
        r = r.addDays(1);
    return r;
}

} // namespace quorel::bancos
