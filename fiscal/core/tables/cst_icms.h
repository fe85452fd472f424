#pragma once
// The ICMS situation codes' rules shared by the documents' entry and the tax files.
#include <QStringView>

namespace quorel {

// Whether an ICMS situation code (origin digit and the two-digit code, "041", or the two digits
// alone) leaves the operation with no ICMS base of its own: 30 (exempt with substitution), 40
// (exempt), 41 (not taxed), 50 (suspended) and 60 (charged earlier by substitution). Their amount
// is exempt or other, never a base.
inline bool SemBaseIcmsPropria(QStringView cst)
{
    const QStringView c = cst.trimmed();
    if (c.size() != 2 && !(c.size() == 3 && c[0] >= u'0' && c[0] <= u'8'))
        return false;
    const QStringView codigo = c.right(2);
    return codigo == u"30" || codigo == u"40" || codigo == u"41" || codigo == u"50" || codigo == u"60";
}

} // namespace quorel
