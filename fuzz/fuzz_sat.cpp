// bibliotecas: quorel_fiscal_sat
// SAT device replies ("|"-separated fields, the component's status fields) and the network
// settings document a device or an operator hands back.
#include "fiscal/sat/sat_registros.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    quorel::sat::TVORaSATResposta r;
    r.setRetornoStr(texto);
    for (const QString& campo : r.RetornoLst) {
        bool ok = false;
        (void)quorel::sat::TVORaSATStatus::StrToNivelBateria(ok, campo);
        (void)quorel::sat::TVORaSATStatus::StrToEstadoOperacao(ok, campo);
        (void)quorel::sat::TRede::StrToTipoLan(ok, campo);
    }
    quorel::sat::TRede rede;
    rede.setAsXMLString(texto);
    (void)rede.AsXMLString();
    return 0;
}
