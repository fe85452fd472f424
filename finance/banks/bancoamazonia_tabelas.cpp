// Banco da Amazônia occurrence and reason tables: data only. Texts are the bank's, letter for
// letter, their leading codes included.
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/amazonia.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/amazonia.inc"

// A reason the bank does not list under its occurrence has no text.
const MotivosPorTipo kAmzMotivos[] = {
    {true, true, {toRetornoBaixado, toRetornoBaixaSolicitada, toRetornoDebitoEmConta}, motivosBaixa(), nullptr},
    {true, false, {toRetornoBaixado, toRetornoBaixaSolicitada, toRetornoDebitoEmConta}, motivosBaixa240(), nullptr},
    {true, true, {toRetornoComandoRecusado}, motivosComandoRecusado400(), nullptr},
    {true, true, {toRetornoDebitoTarifas}, motivosTarifasCobranca(), nullptr},
    {true, true, {toRetornoLiquidado, toRetornoLiquidadoAposBaixaOuNaoRegistro, toRetornoLiquidadoEmCartorio, toRetornoLiquidadoPorConta, toRetornoLiquidadoSemRegistro, toRetornoTituloPagoEmCheque}, motivosLiquidacao400(), nullptr},
    {true, true, {toRetornoRegistroConfirmado}, motivosConfirmacaoEntrada(), nullptr},
    {true, true, {toRetornoTipoCobrancaAlterado}, motivosTransferenciaCobranca(), nullptr},
};

const TabelaOcorrencias kOcorrencias {kAmzRetorno240, kAmzRetorno400, {}, textosOcorrenciasModeloBB(c240), textosOcorrenciasModeloBB(c400)};

} // namespace

const TabelaOcorrencias& TVORaBancoAmazonia::Ocorrencias() { return kOcorrencias; }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoAmazonia::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoAmazonia::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return textoMotivo(kAmzMotivos, Boleto().LayoutRemessa, t, codigo);
}

} // namespace quorel::bancos
