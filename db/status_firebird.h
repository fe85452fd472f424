#pragma once
// The text of a Firebird status vector, for the few calls made through the client library's own
// API (creation, the backup service). Included only inside db/.
#include <QString>
#include <ibase.h>

namespace quorel {

inline QString mensagemStatus(const ISC_STATUS* status)
{
    QString texto;
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!texto.isEmpty())
            texto += u' ';
        texto += QString::fromUtf8(buffer);
    }
    return texto;
}

} // namespace quorel
