// bibliotecas: quorel_fiscal_mdfe
// The MDF-e reader on any text: a manifest, a processed manifest or anything else. A malformed
// document may raise quorel::Erro; it must never crash, hang or read out of bounds.
#include "base/errors.h"
#include "fiscal/transport/mdfe/leitura.h"
#include "fiscal/transport/mdfe/mdfe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorel::mdfe::TMDFe m;
    quorel::mdfe::TMDFeR r(m);
    r.Leitor.Arquivo = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)r.LerXml();
    } catch (const quorel::Erro&) {
    }
    return 0;
}
