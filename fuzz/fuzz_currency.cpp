// Money typed or read from files: parse, and when it parses, format back and parse again.
#include "base/currency.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const int decimais = int(data[0]) - 16; // -16..239: negatives and far more than four
    if (const auto c = quorel::Currency::parse(texto)) {
        const QString t = c->toString(4);
        const auto de_novo = quorel::Currency::parse(t);
        if (!de_novo || *de_novo != *c)
            std::abort(); // what we write must read back as the same value
        (void)c->toString(decimais);
        (void)c->toStringBR(decimais);
    }
    return 0;
}
