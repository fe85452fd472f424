// Port strings and serial parameter strings as typed in the settings.
#include "devices/ports/device.h"
#include "devices/ports/portstring.h"

#include <cstddef>
#include <cstdint>

// Runs one text through the port helpers, then through a serial device, whose parameters are
// written back as text only when reading them did not throw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quorel::DeduzirTipoPortaTexto(texto, [](const QString&) { return false; });
    (void)quorel::NomeDispositivoSerial(texto);
    (void)quorel::NomeArquivoPorta(texto);
    // A new device per input carries nothing over.
    quorel::TVORaDevice d;
    try {
        d.SetParamsString(texto);
        (void)d.ParamsString();
    } catch (const quorel::Erro&) {
    }
    return 0;
}
