// Banco.ini and the other INI files the program reads: any bytes, read literally.
#include "base/iniliteral.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const quorel::IniLiteral ini = quorel::IniLiteral::deBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& s : ini.secoes()) {
        for (const QString& k : ini.chaves(s))
            (void)ini.valor(s, k);
    }
    (void)ini.valor(QStringLiteral("BD"), QStringLiteral("Path"));
    (void)ini.contem(QStringLiteral("BD"), QStringLiteral("IP"));
    return 0;
}
