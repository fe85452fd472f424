// The receipt tag language: any text, translated by the full tag table with handlers that
// echo what they get, so every path through blocks and single tags runs.
#include "devices/printer/tags.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static quorel::TVORaTagProcessor* p = [] {
        auto* proc = new quorel::TVORaTagProcessor;
        quorel::preencherTagsPosPrinter(*proc);
        proc->OnTraduzirTag = [](const quorel::TVORaTag& t) { return t.NomeBytes(); };
        proc->OnTraduzirTagBloco = [](const quorel::TVORaTag& t, const QByteArray& c) { return t.NomeBytes() + c; };
        return proc;
    }();
    const QByteArray texto(reinterpret_cast<const char*>(data), qsizetype(size));
    p->IgnorarTags = size > 0 && (data[0] & 1);
    (void)p->DecodificarTagsFormatacao(texto);
    return 0;
}
