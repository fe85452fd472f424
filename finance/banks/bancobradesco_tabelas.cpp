// Bradesco occurrence and reason tables: data only, read through the shared lookups.
#include "finance/banks/bancobradesco.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/bradesco.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/bradesco.inc"

const TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, kRetornoComum};

} // namespace

const TabelaOcorrencias& OcorrenciasBradesco() { return kOcorrencias; }
std::span<const CodigoRemessa> CodigosRemessaLidosBradesco() { return kRemessaLida; }
std::span<const CodigoRemessa> CodigosRemessa400Bradesco() { return kRemessa400; }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoBradesco::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoBradesco::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return motivoRejeicao({kMotivosProprios, motivosRejeicaoComuns()}, t, codigo);
}

TVORaBancoClass::CodigosDeRemessa TVORaBancoBradesco::InstrucoesDaRemessa() { return {kRemessaLida, {}}; }

QString TVORaBancoBradesco::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return codigoRemessa(Boleto().LayoutRemessa == c240 ? std::span<const CodigoRemessa>(kRemessa240)
                                                        : std::span<const CodigoRemessa>(kRemessa400),
                         t);
}

} // namespace quorel::bancos
