// bibliotecas: quorel_fiscal_cte
// The CT-e readers on any text: a document, a processed document, an event, an answer. A malformed
// text may raise quorel::Erro; it must never crash, hang or read out of bounds, and a document
// that was read must be written again without breaking.
#include "base/errors.h"
#include "fiscal/transport/cte/escrita.h"
#include "fiscal/transport/cte/eventos.h"
#include "fiscal/transport/cte/leitura.h"
#include "fiscal/transport/cte/mensagens.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    quorel::cte::TCTe m;
    quorel::cte::TCTeR r(m);
    r.Leitor.Arquivo = texto;
    bool lido = false;
    try {
        lido = r.LerXml();
    } catch (const quorel::Erro&) {
    }
    if (lido) {
        quorel::cte::TCTeW w(m);
        w.GerarXml();
    }
    quorel::cte::TEventoCTe eventos;
    (void)eventos.LerXMLFromString(texto);
    quorel::cte::TRetConsSitCTe consulta;
    consulta.Leitor.Arquivo = texto;
    (void)consulta.LerXml();
    quorel::cte::TinutCTe inut;
    (void)inut.LerXMLFromString(texto);
    return 0;
}
