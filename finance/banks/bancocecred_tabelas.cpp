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

const TabelaOcorrencias kOcorrencias{kRetorno240, kRetorno400, {}};

// The interbank CNAB 240 reasons of an entry confirmed or refused and of a refused instruction,
// as the bank words them.
const TextoMotivo kMotivosEntrada240[] = {
    {1, "01-Código do Banco Inválido"},
    {2, "02-Código do Registro Detalhe Inválido"},
    {3, "03-Código do Segmento Inválido"},
    {4, "04-Código de Movimento Não Permitido para Carteira"},
    {5, "05-Código de Movimento Inválido"},
    {6, "06-Tipo/Número de Inscrição do Cedente Inválidos"},
    {7, "07-Agência/Conta/DV Inválido"},
    {8, "08-Nosso Número Inválido"},
    {9, "09-Nosso Número Duplicado"},
    {10, "10-Carteira Inválida"},
    {11, "11-Forma de Cadastramento do Título Inválido"},
    {12, "12-Tipo de Documento Inválido"},
    {13, "13-Identificação da Emissão do Bloqueto Inválida"},
    {14, "14-Identificação da Distribuição do Bloqueto Inválida"},
    {15, "15-Características da Cobrança Incompatíveis"},
    {16, "16-Data de Vencimento Inválida"},
    {17, "17-Data de Vencimento Anterior a Data de Emissão"},
    {18, "18-Vencimento Fora do Prazo de Operação"},
    {19, "19-Título a Cargo de Bancos Correspondentes com Vencimento Inferior a XX Dias"},
    {20, "20-Valor do Título Inválido"},
    {21, "21-Espécie do Título Inválida"},
    {22, "22-Espécie do Título Não Permitida para a Carteira"},
    {23, "23-Aceite Inválido"},
    {24, "24-Data da Emissão Inválida"},
    {25, "25-Data da Emissão Posterior a Data de Entrada"},
    {26, "26-Código de Juros de Mora Inválido"},
    {27, "27-Valor/Taxa de Juros de Mora Inválido"},
    {28, "28-Código do Desconto Inválido"},
    {29, "29-Valor do Desconto Maior ou Igual ao Valor do Título"},
    {30, "30-Desconto a Conceder Não Confere"},
    {31, "31-Concessão de Desconto - Já Existe Desconto Anterior"},
    {32, "32-Valor do IOF Inválido"},
    {33, "33-Valor do Abatimento Inválido"},
    {34, "34-Valor do Abatimento Maior ou Igual ao Valor do Título"},
    {35, "35-Valor a Conceder Não Confere"},
    {36, "36-Concessão de Abatimento - Já Existe Abatimento Anterior"},
    {37, "37-Código para Protesto Inválido"},
    {38, "38-Prazo para Protesto Inválido"},
    {39, "39-Pedido de Protesto Não Permitido para o Título"},
    {40, "40-Título com Ordem de Protesto Emitida"},
    {41, "41-Pedido de Cancelamento/Sustação para Títulos sem Instrução de Protesto"},
    {42, "42-Código para Baixa/Devolução Inválido"},
    {43, "43-Prazo para Baixa/Devolução Inválido"},
    {44, "44-Código da Moeda Inválido"},
    {45, "45-Nome do Sacado Não Informado"},
    {46, "46-Tipo/Número de Inscrição do Sacado Inválidos"},
    {47, "47-Endereço do Sacado Não Informado"},
    {48, "48-CEP Inválido"},
    {49, "49-CEP Sem Praça de Cobrança (Não Localizado)"},
    {50, "50-CEP Referente a um Banco Correspondente"},
    {51, "51-CEP incompatível com a Unidade da Federação"},
    {52, "52-Unidade da Federação Inválida"},
    {53, "53-Tipo/Número de Inscrição do Sacador/Avalista Inválidos"},
    {54, "54-Sacador/Avalista Não Informado"},
    {55, "55-Nosso número no Banco Correspondente Não Informado"},
    {56, "56-Código do Banco Correspondente Não Informado"},
    {57, "57-Código da Multa Inválido"},
    {58, "58-Data da Multa Inválida"},
    {59, "59-Valor/Percentual da Multa Inválido"},
    {60, "60-Movimento para Título Não Cadastrado"},
    {61, "61-Alteração da Agência Cobradora/DV Inválida"},
    {62, "62-Tipo de Impressão Inválido"},
    {63, "63-Entrada para Título já Cadastrado"},
    {64, "64-Número da Linha Inválido"},
    {65, "65-Código do Banco para Débito Inválido"},
    {66, "66-Agência/Conta/DV para Débito Inválido"},
    {67, "67-Dados para Débito incompatível com a Identificação da Emissão do Bloqueto"},
    {68, "68-Débito Automático Agendado"},
    {69, "69-Débito Não Agendado - Erro nos Dados da Remessa"},
    {70, "70-Débito Não Agendado - Sacado Não Consta do Cadastro de Autorizante"},
    {71, "71-Débito Não Agendado - Cedente Não Autorizado pelo Sacado"},
    {72, "72-Débito Não Agendado - Cedente Não Participa da Modalidade Débito Automático"},
    {73, "73-Débito Não Agendado - Código de Moeda Diferente de Real (R$)"},
    {74, "74-Débito Não Agendado - Data Vencimento Inválida"},
    {75, "75-Débito Não Agendado, Conforme seu Pedido, Título Não Registrado"},
    {76, "76-Débito Não Agendado, Tipo/Num. Inscrição do Debitado, Inválido"},
    {77, "77-Transferência para Desconto Não Permitida para a Carteira do Título"},
    {78, "78-Data Inferior ou Igual ao Vencimento para Débito Automático"},
    {79, "79-Data Juros de Mora Inválido"},
    {80, "80-Data do Desconto Inválida"},
    {81, "81-Tentativas de Débito Esgotadas - Baixado"},
    {82, "82-Tentativas de Débito Esgotadas - Pendente"},
    {83, "83-Limite Excedido"},
    {84, "84-Número Autorização Inexistente"},
    {85, "85-Título com Pagamento Vinculado"},
    {86, "86-Seu Número Inválido"},
    {87, "87-e-mail/SMS enviado"},
    {88, "88-e-mail Lido"},
    {89, "89-e-mail/SMS devolvido - endereço de e-mail ou número do celular incorreto"},
    {90, "90-e-mail devolvido - caixa postal cheia"},
    {91, "91-e-mail/número do celular do Sacado não informado"},
    {92, "92-Sacado optante por Bloqueto Eletrônico - e-mail não enviado"},
    {93, "93-Código para emissão de Bloqueto não permite envio de e-mail"},
    {94, "94-Código da Carteira inválido para envio e-mail."},
    {95, "95-Contrato não permite o envio de e-mail"},
};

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
    {true, false, {toRetornoInstrucaoRejeitada, toRetornoRegistroConfirmado, toRetornoRegistroRecusado},
     kMotivosEntrada240, "Ocorrencia(02,03,26)- retorno não mapeado"},
    {true, false, {toRetornoDebitoTarifas}, motivosTarifasCobranca(), "Tarifas, retorno não mapeado"},
    {true, false, {toRetornoBaixado, toRetornoLiquidado, toRetornoLiquidadoAposBaixaOuNaoRegistro}, motivosLiquidacao240(),
     "Liquidado, retorno não mapeado"},
    {false, true, {toRetornoBaixado}, kMotivosBaixa400, "Baixado, Motivo não mapeado"},
    {false, true, {toRetornoLiquidado, toRetornoLiquidadoEmCartorio}, kMotivosLiquidacao400,
     "Liquidado, retorno não mapeado"},
    {false, true, {toRetornoRegistroConfirmado}, kMotivosConfirmacao400, "Confirmado, retorno não mapeado"},
    {false, true, {toRetornoComandoRecusado}, kMotivosRecusa400, "Recusado, Motivo não mapeado"},
};

} // namespace

TVORaTipoOcorrencia TVORaBancoCecred::CodOcorrenciaToTipo(int codigo)
{
    return kOcorrencias.tipo(Boleto().LayoutRemessa, codigo);
}

QString TVORaBancoCecred::TipoOCorrenciaToCod(TVORaTipoOcorrencia t) { return kOcorrencias.codigo(Boleto().LayoutRemessa, t); }

QString TVORaBancoCecred::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t)
{
    return kOcorrencias.descricao(Boleto().LayoutRemessa, t);
}

QString TVORaBancoCecred::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return textoMotivo(kMotivos, Boleto().LayoutRemessa, t, codigo);
}

} // namespace quorel::bancos
