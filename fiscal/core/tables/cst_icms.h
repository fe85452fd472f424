#pragma once
// The ICMS situation codes' rules shared by the documents' entry and the tax files. The codes are
// kept as data: the same lists make the checks in code and the conditions the tax files' selections
// hand to the database, so a file added up by the engine follows the rule the program applies.
#include <QString>
#include <QStringView>

#include <array>
#include <string_view>

namespace quorel {

// The two-digit ICMS situations with no ICMS base of their own: 30 (exempt with substitution), 40
// (exempt), 41 (not taxed), 50 (suspended) and 60 (charged earlier by substitution). Their amount
// is exempt or other, never a base.
inline constexpr std::array<std::u16string_view, 5> kCstSemBaseIcmsPropria {u"30", u"40", u"41", u"50", u"60"};

// The fiscal books' "isentas ou não tributadas" column (the books' rule of the SINIEF agreement,
// followed by Sintegra's records 50 and 61): the operations exempt or not taxed (CST 30, 40, 41),
// and the part of the value a reduction of the base leaves out (CST 20 and 70); for an issuer of
// the Simples Nacional, CSOSN 103 and 203 (exempt by the revenue band), 300 (immune) and 400 (not
// taxed). Every other part of a value outside its own base (suspended, deferred, charged earlier
// by substitution, the Simples' other codes, and always the IPI and the ST charged on top) goes to
// "outras".
inline constexpr std::array<std::u16string_view, 5> kCstIsentasOuNaoTributadas {u"20", u"30", u"40", u"41", u"70"};
inline constexpr std::array<std::u16string_view, 4> kCsosnIsentasOuNaoTributadas {u"103", u"203", u"300", u"400"};

namespace cst_icms {

template <std::size_t N>
bool entre(QStringView codigo, const std::array<std::u16string_view, N>& lista)
{
    for (const std::u16string_view x : lista)
        if (codigo == QStringView(x.data(), static_cast<qsizetype>(x.size())))
            return true;
    return false;
}

// The two digits of a situation code written with its origin digit ("041") or without it ("41");
// empty for anything else.
inline QStringView codigoDoCst(QStringView cst)
{
    const QStringView c = cst.trimmed();
    if (c.size() == 2 || (c.size() == 3 && c[0] >= u'0' && c[0] <= u'8'))
        return c.right(2);
    return {};
}

template <std::size_t N>
QString lista(const std::array<std::u16string_view, N>& codigos)
{
    QString r;
    for (const std::u16string_view x : codigos)
        r += (r.isEmpty() ? QStringLiteral("'") : QStringLiteral(", '")) + QString::fromUtf16(x.data(), static_cast<qsizetype>(x.size()))
            + u'\'';
    return r;
}

// The database's condition for codigoDoCst(coluna) being one of `codigos`.
template <std::size_t N>
QString sqlCstEntre(const QString& coluna, const std::array<std::u16string_view, N>& codigos)
{
    const QString c = QStringLiteral("TRIM(") + coluna + u')';
    return QStringLiteral("((CHAR_LENGTH(%1) = 2 OR (CHAR_LENGTH(%1) = 3 AND LEFT(%1, 1) BETWEEN '0' AND '8')) AND RIGHT(%1, 2) IN (%2))")
        .arg(c, lista(codigos));
}

} // namespace cst_icms

// Whether an ICMS situation code (origin digit and the two-digit code, "041", or the two digits
// alone) leaves the operation with no ICMS base of its own (kCstSemBaseIcmsPropria).
inline bool SemBaseIcmsPropria(QStringView cst)
{
    const QStringView codigo = cst_icms::codigoDoCst(cst);
    return !codigo.isEmpty() && cst_icms::entre(codigo, kCstSemBaseIcmsPropria);
}

// The same as a condition on a column of the database (true, false or unknown for a null).
inline QString SqlSemBaseIcmsPropria(const QString& coluna)
{
    return cst_icms::sqlCstEntre(coluna, kCstSemBaseIcmsPropria);
}

// Whether the part of an operation's value outside its own ICMS base (less the IPI and ST charged
// on top) is booked as exempt or not taxed; otherwise it is "outras". The CSOSN decides when the
// line carries one (three digits), the CST otherwise.
inline bool ForaDaBaseIsentaOuNaoTributada(QStringView cst, QStringView csosn)
{
    const QStringView s = csosn.trimmed();
    if (s.size() == 3)
        return cst_icms::entre(s, kCsosnIsentasOuNaoTributadas);
    const QStringView codigo = cst_icms::codigoDoCst(cst);
    return !codigo.isEmpty() && cst_icms::entre(codigo, kCstIsentasOuNaoTributadas);
}

// The same as a condition on the columns of the database.
inline QString SqlForaDaBaseIsentaOuNaoTributada(const QString& colunaCst, const QString& colunaCsosn)
{
    const QString csosn = QStringLiteral("TRIM(COALESCE(") + colunaCsosn + QStringLiteral(", ''))");
    return QStringLiteral("((CHAR_LENGTH(%1) = 3 AND %1 IN (%2)) OR (CHAR_LENGTH(%1) <> 3 AND %3))")
        .arg(csosn, cst_icms::lista(kCsosnIsentasOuNaoTributadas), cst_icms::sqlCstEntre(colunaCst, kCstIsentasOuNaoTributadas));
}

// A line's value as the books split it: its own base, the exempt or not taxed part, the other part.
// `total` is the line's value (the valor contábil), `base` its own ICMS base, `acrescimos` the IPI
// and ST charged on top of the goods. The exempt part is the value outside the base less what was
// charged on top; the rest is other. Never negative: a base above the value leaves both at zero.
template <typename Valor>
struct ValorForaDaBase {
    Valor isentas {}, outras {};
};
template <typename Valor>
ValorForaDaBase<Valor> RepartirForaDaBase(bool isenta, Valor total, Valor base, Valor acrescimos)
{
    const Valor zero {};
    const Valor fora = total - base > zero ? total - base : zero;
    Valor isentas = zero;
    if (isenta) {
        const Valor semAcrescimos = total - acrescimos - base;
        isentas = semAcrescimos < fora ? semAcrescimos : fora;
        if (isentas < zero)
            isentas = zero;
    }
    return {isentas, fora - isentas};
}

// The same split as the database's expressions over a line's columns: the exempt part and the
// other part, each a NUMERIC of the line.
inline QString SqlIsentasForaDaBase(const QString& isenta, const QString& total, const QString& base, const QString& acrescimos)
{
    return QStringLiteral("IIF(%1, MAXVALUE(0, MINVALUE((%2) - (%3), (%2) - (%4) - (%3))), 0)").arg(isenta, total, base, acrescimos);
}
inline QString SqlOutrasForaDaBase(const QString& isenta, const QString& total, const QString& base, const QString& acrescimos)
{
    return QStringLiteral("(MAXVALUE(0, (%1) - (%2)) - %3)").arg(total, base, SqlIsentasForaDaBase(isenta, total, base, acrescimos));
}

} // namespace quorel
