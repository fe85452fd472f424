// CrediSIS occurrence and reason tables: data only. The bank reports its occurrences with the
// codes and words of Banco da Amazônia's files but for two CNAB 400 codes of its own; texts are the
// bank's, letter for letter.
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/bancocredisis.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

// A refused command and an automatic write-off go back to their own codes: read as "02", a
// refused title would be taken for a registered one.
const OcorrenciaBanco kProprias400[] = {
    {3, toRetornoComandoRecusado, "03-Comando recusado"},
    {9, toRetornoBaixaAutomatica, "09-Baixa automática"},
};

const TabelaOcorrencias kProprias {{}, kProprias400, {}};

// Settlements and write-offs of a CNAB 240 return.
const TextoMotivo kLiquidacao240[] = {
    {1, "Por saldo"},
    {2, "Parcial"},
    {3, "No proprio banco"},
    {4, "Compensacao eletronica"},
    {5, "Compensacao convencional"},
    {6, "Por meio eletronico"},
    {7, "Apos feriado local"},
    {8, "Em cartorio"},
    {9, "Comandada banco"},
    {10, "Comandada cliente arquivo"},
    {11, "Comandada cliente on-line"},
    {12, "Decurso prazo - cliente"},
    {13, "Decurso prazo - banco"},
    {30, "Liquidação no Guichê de Caixa em cheque"},
};

// An entry refused in a CNAB 240 return: where CrediSIS words the shared refusal reasons
// (motivosRecusa240Simples) otherwise, and the codes it adds.
const TextoMotivo kRecusa240[] = {
    {5, "Codigo do movimento invalido"},
    {6, "Tipo/numero de inscricao do cedente invalidos"},
    {45, "Nome do sacado nao informado"},
    {46, "Tipo /numero de inscricao do sacado invalidos"},
    {47, "Endereco do sacado nao informado"},
    {49, "CEP sem praca de cobranca (nao localizado)"},
    {65, "Codigo do banco para debito invalido"},
    {66, "Agencia/conta/DV para debito invalido"},
    {67, "Dados para debito incompativel com a identificacao da emissao do bloqueto"},
    {88, "Arquivo em duplicidade"},
    {99, "Contrato inexistente"},
};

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
