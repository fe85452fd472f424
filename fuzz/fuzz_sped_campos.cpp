// bibliotecas: quorel_bookkeeping
// The tax-file writers (EFD ICMS/IPI, EFD-Contribuições, Sintegra) fed arbitrary typed text in
// their free-text fields: the bytes cut at zero bytes into texts (UTF-8). Every line keeps the
// fields or the width of the same file written with plain words, and the closing counts count
// what the file holds; a file that does not is a finding.
#include "bookkeeping/tests/texto_nos_arquivos.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quorel;
    const QStringList faltas = testes::conferirTextoNosArquivos(testes::textosDosBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    if (!faltas.isEmpty()) {
        std::fprintf(stderr, "%s\n", faltas.join(u'\n').toLocal8Bit().constData());
        __builtin_trap();
    }
    return 0;
}
