// Code tables several banks word alike, held once (reasons, occurrence texts, remittance
// instructions): each bank lists only where it departs from them, its own rows read first
// (textoComDesvios, tabelas.h).
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/comuns.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/comuns.inc"

} // namespace

std::span<const CodigoRemessa> codigosRemessaSantander(TVORaLayoutRemessa layout)
{
    return layout == c240 ? std::span<const CodigoRemessa>(kRemessa240Santander) : std::span<const CodigoRemessa>(kRemessa400Santander);
}

std::span<const TextoMotivo> textosOcorrenciasModeloBB(TVORaLayoutRemessa layout)
{
    return layout == c240 ? std::span<const TextoMotivo>(kOcorrencias240ModeloBB) : std::span<const TextoMotivo>(kOcorrencias400ModeloBB);
}

std::span<const TextoMotivo> motivosRecusa240Simples() { return kRecusa240Simples; }

} // namespace quorel::bancos
