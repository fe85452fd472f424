// Banco Cecred occurrence and reason tables: data only. Texts are the bank's, letter for letter,
// their leading codes included.
#include "finance/banks/bancocecred.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/cecred.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/cecred.inc"

const TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, {}};

// A kind without a group has no reason text; a code its group does not hold reads as the group's
// words for an unknown reason.
const MotivosPorTipo kMotivos[] = {
    {true, false, {toRetornoInstrucaoRejeitada, toRetornoRegistroConfirmado, toRetornoRegistroRecusado}, motivosRejeicao240(), "Ocorrencia(02,03,26)- retorno não mapeado"},
    {true, false, {toRetornoDebitoTarifas}, motivosTarifasCobranca(), "Tarifas, retorno não mapeado"},
    {true, false, {toRetornoBaixado, toRetornoLiquidado, toRetornoLiquidadoAposBaixaOuNaoRegistro}, motivosLiquidacao240(), "Liquidado, retorno não mapeado"},
    {false, true, {toRetornoBaixado}, kMotivosBaixa400, "Baixado, Motivo não mapeado"},
    {false, true, {toRetornoLiquidado, toRetornoLiquidadoEmCartorio}, kMotivosLiquidacao400, "Liquidado, retorno não mapeado"},
    {false, true, {toRetornoRegistroConfirmado}, kMotivosConfirmacao400, "Confirmado, retorno não mapeado"},
    {false, true, {toRetornoComandoRecusado}, kMotivosRecusa400, "Recusado, Motivo não mapeado"},
};

} // namespace

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoCecred::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoCecred::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return textoMotivo(kMotivos, Boleto().LayoutRemessa, t, codigo);
}

} // namespace quorel::bancos
