// Access keys and the document validators on any text.
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/xml/validador.h"

#include <cstddef>
#include <cstdint>

// Runs one decoded text through the key and document validators and discards their results, so
// only a crash or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    (void)quorel::ValidarChave(texto);
    (void)quorel::FormatarChaveAcesso(texto);
    (void)quorel::ExtrairModeloChaveAcesso(texto);
    (void)quorel::ValidarAAMM(texto);
    int digito = 0;
    (void)quorel::GerarDigito(digito, texto);
    // The first byte picks the document type, reduced to 0 to 16: a byte of 20 gives 3.
    const auto tipo = quorel::fiscal::TVORaValTipoDocto(data[0] % 17);
    const QString uf = texto.left(2);
    (void)quorel::fiscal::ValidarDocumento(tipo, texto, uf);
    (void)quorel::fiscal::ValidarIE(texto, uf);
    (void)quorel::fiscal::Modulo11(texto);
    return 0;
}
