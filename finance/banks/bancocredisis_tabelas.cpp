// CrediSIS occurrence and reason tables: data only. The bank reports its occurrences with the
// codes and words of Banco da Amazônia's files but for two CNAB 400 codes of its own; texts are the
// bank's, letter for letter.
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/bancocredisis.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/credisis.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/credisis.inc"

const TabelaOcorrencias kProprias {{}, kProprias400, {}};

const std::initializer_list<TVORaTipoOcorrencia> kBaixas = {toRetornoBaixaAutomatica, toRetornoBaixaSolicitada,
                                                            toRetornoDebitoEmConta};

// First the reasons of each layout, then those of both, which word some codes again; a
// combination no group holds has no text.
const MotivosPorTipo kMotivos[] = {
    {true, false, {toRetornoBaixaAutomatica, toRetornoLiquidado, toRetornoLiquidadoSemRegistro}, kLiquidacao240, nullptr},
    {true, false, {toRetornoDebitoTarifas}, motivosTarifasCobranca(), nullptr},
    {true, false, {toRetornoRegistroRecusado}, kRecusa240, nullptr, motivosRecusa240Simples()},
    {false, true, {toRetornoComandoRecusado}, motivosComandoRecusado400(), nullptr},
    {false, true, {toRetornoLiquidado, toRetornoLiquidadoEmCartorio, toRetornoLiquidadoPorConta, toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro}, motivosLiquidacao400(), nullptr},
    {false, true, {toRetornoTipoCobrancaAlterado, toRetornoTituloPagoEmCheque}, motivosTransferenciaCobranca(), nullptr},
    {true, true, kBaixas, motivosBaixa(), nullptr},
    {true, false, kBaixas, motivosBaixa240(), nullptr},
    {true, true, {toRetornoRegistroConfirmado}, motivosConfirmacaoEntrada(), nullptr},
};

} // namespace

TVORaTipoOcorrencia TVORaBancoCredisis::CodOcorrenciaToTipo(int codigo)
{
    const TVORaLayoutRemessa layout = Boleto().LayoutRemessa;
    const TVORaTipoOcorrencia proprio = kProprias.tipo(layout, codigo);
    return proprio != toRetornoOutrasOcorrencias ? proprio : TVORaBancoAmazonia::Ocorrencias().tipo(layout, codigo);
}

QString TVORaBancoCredisis::TipoOCorrenciaToCod(TVORaTipoOcorrencia t)
{
    const TVORaLayoutRemessa layout = Boleto().LayoutRemessa;
    const QString proprio = kProprias.codigo(layout, t);
    return proprio.isEmpty() ? TVORaBancoAmazonia::Ocorrencias().codigo(layout, t) : proprio;
}

QString TVORaBancoCredisis::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t)
{
    const TVORaLayoutRemessa layout = Boleto().LayoutRemessa;
    return kProprias.codigo(layout, t).isEmpty() ? TVORaBancoAmazonia::Ocorrencias().descricao(layout, t)
                                                 : kProprias.descricao(layout, t);
}

QString TVORaBancoCredisis::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return textoMotivo(kMotivos, Boleto().LayoutRemessa, t, codigo);
}

} // namespace quorel::bancos
