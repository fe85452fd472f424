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

// An entry refused in a CNAB 240 return.
const TextoMotivo kRecusa240[] = {
    {1, "Codigo do banco invalido"},
    {2, "Codigo do registro detalhe invalido"},
    {3, "Codigo do segmento invalido"},
    {4, "Codigo do movimento nao permitido para carteira"},
    {5, "Codigo do movimento invalido"},
    {6, "Tipo/numero de inscricao do cedente invalidos"},
    {7, "Agencia/Conta/DV invalido"},
    {8, "Nosso numero invalido"},
    {9, "Nosso numero duplicado"},
    {10, "Carteira invalida"},
    {11, "Forma de cadastramento do titulo invalido"},
    {12, "Tipo de documento invalido"},
    {13, "Identificacao da emissao do bloqueto invalida"},
    {14, "Identificacao da distribuicao do bloqueto invalida"},
    {15, "Caracteristicas da cobranca incompativeis"},
    {16, "Data de vencimento invalida"},
    {17, "Data de vencimento anterior a data de emissao"},
    {18, "Vencimento fora do prazo de operacao"},
    {19, "Titulo a cargo de Bancos Correspondentes com vencimento inferior XX dias"},
    {20, "Valor do titulo invalido"},
    {21, "Especie do titulo invalida"},
    {22, "Especie nao permitida para a carteira"},
    {23, "Aceite invalido"},
    {24, "Data da emissao invalida"},
    {25, "Data da emissao posterior a data"},
    {26, "Codigo de juros de mora invalido"},
    {27, "Valor/Taxa de juros de mora invalido"},
    {28, "Codigo do desconto invalido"},
    {29, "Valor do desconto maior ou igual ao valor do titulo "},
    {30, "Desconto a conceder nao confere"},
    {31, "Concessao de desconto - ja existe desconto anterior"},
    {32, "Valor do IOF invalido"},
    {33, "Valor do abatimento invalido"},
    {34, "Valor do abatimento maior ou igual ao valor do titulo"},
    {35, "Abatimento a conceder nao confere"},
    {36, "Concessao de abatimento - ja existe abatimento anterior"},
    {37, "Codigo para protesto invalido"},
    {38, "Prazo para protesto invalido"},
    {39, "Pedido de protesto nao permitido para o titulo"},
    {40, "Titulo com ordem de protesto emitida"},
    {41, "Pedido de cancelamento/sustacao para titulos sem instrucao de protesto"},
    {42, "Codigo para baixa/devolucao invalido"},
    {43, "Prazo para baixa/devolucao invalido"},
    {44, "Codigo da moeda invalido"},
    {45, "Nome do sacado nao informado"},
    {46, "Tipo /numero de inscricao do sacado invalidos"},
    {47, "Endereco do sacado nao informado"},
    {48, "CEP invalido"},
    {49, "CEP sem praca de cobranca (nao localizado)"},
    {50, "CEP referente a um Banco Correspondente"},
    {51, "CEP incompativel com a unidade da federacao"},
    {52, "Unidade da federacao invalida"},
    {53, "Tipo/numero de inscricao do sacador/avalista invalidos"},
    {54, "Sacador/Avalista nao informado"},
    {55, "Nosso numero no Banco Correspondente nao informado"},
    {56, "Codigo do Banco Correspondente nao informado"},
    {57, "Codigo da multa invalido"},
    {58, "Data da multa invalida"},
    {59, "Valor/Percentual da multa invalido"},
    {60, "Movimento para titulo nao cadastrado"},
    {61, "Alteracao da agencia cobradora/dv invalida"},
    {62, "Tipo de impressao invalido"},
    {63, "Entrada para titulo ja cadastrado"},
    {64, "Numero da linha invalido"},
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
    {true, false, {toRetornoRegistroRecusado}, kRecusa240, nullptr},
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
