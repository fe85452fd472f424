// Banco Cecred occurrence and reason tables: data only. Texts are the bank's, letter for letter,
// their leading codes included.
#include "finance/banks/bancocecred.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

const OcorrenciaBanco kRetorno240[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {6, toRetornoLiquidado, "06-Liquidação"},
    {7, toRetornoRecebimentoInstrucaoConcederDesconto, "07-Confirmação do Recebimento da Instrução de Desconto"},
    {8, toRetornoRecebimentoInstrucaoCancelarDesconto, "08-Confirmação do Recebimento do Cancelamento do Desconto"},
    {9, toRetornoBaixado, "09-Baixa"},
    {12, toRetornoAbatimentoConcedido, "12-Confirmação Recebimento Instrução de Abatimento"},
    {13, toRetornoAbatimentoCancelado, "13-Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {14, toRetornoVencimentoAlterado, "14-Confirmação Recebimento Instrução Alteração de Vencimento"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17-Liquidação Após Baixa ou Liquidação Título Não Registrado"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto,
     "20-Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {23, toRetornoEncaminhadoACartorio, "23-Remessa a Cartório (Aponte em Cartório)"},
    {24, toRetornoRetiradoDeCartorio, "24-Retirada de Cartório e Manutenção em Carteira"},
    {25, toRetornoBaixaPorProtesto, "25-Protestado e Baixado (Baixa por Ter Sido Protestado)"},
    {26, toRetornoInstrucaoRejeitada, "26-Instrução Rejeitada"},
    {27, toRetornoAlteracaoUsoCedente, "27-Confirmação do Pedido de Alteração de Outros Dados"},
    {28, toRetornoDebitoTarifas, "28-Débito de Tarifas/Custas"},
    {42, toRetornoRecebimentoInstrucaoAlterarNomeSacado, "42-Confirmação da alteração dos dados do Sacado"},
    {46, toRetornoProtestoOuSustacaoEstornado, "46-Instrução para cancelar protesto confirmada"},
    {92, toRetornoEntradaNegativacaoRejeitada, "92-Inconsistência Negativação Serasa"},
    {93, toRetornoInclusaoNegativacao, "93-Inclusão Negativação via Serasa"},
    {94, toRetornoExclusaoNegativacao, "94-Exclusão Negativação Serasa"},
};

const OcorrenciaBanco kRetorno400[] = {
    {2, toRetornoRegistroConfirmado, "02-Confirmação de entrada de título"},
    {3, toRetornoComandoRecusado, "03-Comando recusado (Motivo indicado na posição 087/088)"},
    {6, toRetornoLiquidado, "06-Liquidação Normal"},
    {7, toRetornoRecebimentoInstrucaoConcederDesconto, "07-Confirmação de recebimento da instrução de desconto"},
    {9, toRetornoBaixado, "09-Baixa de Título"},
    {12, toRetornoAbatimentoConcedido, "12-Abatimento Concedido"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoRecebimentoInstrucaoAlterarVencimento, "14-Alteração de Vencimento do título"},
    {15, toRetornoLiquidadoEmCartorio, "15-Liquidação em Cartório"},
    {16, toRetornoConfirmacaoAlteracaoJurosMora, "16-Confirmação de alteração de juros de mora"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17-Liquidação após Baixa ou Liquidação de título não registrado"},
    {19, toRetornoConfInstrucaoProtesto, "19-Confirmação de recebimento de instruções para protesto"},
    {23, toRetornoEncaminhadoACartorio, "23-Indicação de encaminhamento a cartório"},
    {24, toRetornoConfInstrucaoSustarProtesto, "24-Sustar Protesto"},
    {25, toRetornoProtestado, "25-Protestado e baixado"},
    {26, toRetornoInstrucaoRejeitada, "26-Instrução rejeitada"},
    {28, toRetornoDebitoTarifas, "28–Débito de tarifas/custas"},
};

const TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, {}};

// The interbank CNAB 240 reasons of an entry confirmed or refused and of a refused instruction,
// as the bank words them.
const TextoMotivo kMotivosBaixa400[] = {
    {0, "00-Solicitada pelo cliente"},
    {15, "15-Protestado"},
    {90, "90-Baixa automática"},
};

const TextoMotivo kMotivosLiquidacao400[] = {
    {1, "01-Liquidação normal"},
    {9, "09-Liquidação em cartório"},
};

const TextoMotivo kMotivosConfirmacao400[] = {
    {0, "00-Por meio magnético"},
    {50, "50-Sacado DDA"},
};

const TextoMotivo kMotivosRecusa400[] = {
    {1, "01-Identificação inválida"},
    {4, "04-Valor do desconto inválido"},
    {5, "05-Espécie de título inválida para carteira"},
    {8, "08-Valor do título/apólice inválido"},
    {9, "09-Data de vencimento inválida"},
    {18, "18-Endereço do sacado não localizado ou incompleto"},
    {24, "24-Valor do abatimento inválido"},
    {27, "27-Nome do sacado/cedente inválido ou não informado"},
    {28, "28-Data do novo vencimento inválida"},
    {30, "30-Registro de título já liquidado"},
    {36, "36-Dias para fichamento de protesto inválido"},
    {37, "37-Data de emissão do título inválida"},
    {38, "38-Data do vencimento anterior a data da emissão do título"},
    {39, "39-Comando de alteração indevido para a carteira"},
    {41, "41-Abatimento não permitido"},
    {42, "42-CEP/UF inválido/não compatíveis (ECT)"},
    {52, "52-Abatimento igual ou maior que o valor do título"},
    {68, "68-Código/Data/Percentual de multa inválido"},
    {69, "69-Valor/Percentual de juros inválido"},
    {80, "80-Nosso número inválido"},
    {81, "81-Data para concessão do desconto inválida"},
    {82, "82-CEP do sacado inválido"},
    {84, "84-Título não localizado na existencia"},
    {99, "99-Outros motivos"},
};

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
