// Unicred occurrence, reason and movement-complement tables: data only, read through the shared
// lookups.
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancounicred.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <initializer_list>

namespace quorel::bancos {

namespace {

// ---------------------------------------------------------------- Unicred RS (and SC)

const OcorrenciaBanco kRetornoRS[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {6, toRetornoLiquidado, "06-Liquidação Normal"},
    {9, toRetornoBaixadoViaArquivo, "09-Baixado Automaticamente via Arquivo"},
    {10, toRetornoBaixadoInstAgencia, "10-Baixado conforme instruções da Agência"},
    {12, toRetornoAbatimentoConcedido, "12-Abatimento Concedido"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoVencimentoAlterado, "14-Vencimento Alterado"},
    {15, toRetornoLiquidadoEmCartorio, "15-Liquidação em Cartório"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirmação Recebimento Instrução Sustação de Protesto"},
    {21, toRetornoAcertoControleParticipante, "21-Confirma Recebimento de Instrução de Não Protestar"},
    {24, toRetornoEntradaRejeitaCEPIrregular, "24-Entrada rejeitada por CEP Irregular"},
    {27, toRetornoBaixaRejeitada, "27-Baixa Rejeitada"},
    {30, toRetornoAlteracaoOutrosDadosRejeitada, "30-Alteração de Outros Dados Rejeitados"},
    {32, toRetornoInstrucaoRejeitada, "32-Instrução Rejeitada"},
    {33, toRetornoRecebimentoInstrucaoAlterarDados, "33-Confirmação Pedido Alteração Outros Dados"},
};
const TabelaOcorrencias kOcorrenciasRS {{}, {}, kRetornoRS};

// CNAB 240 instructions, which Unicred ES writes alike.
const CodigoRemessa kRemessa240RS[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {25, toRemessaCancelarInstrucaoProtestoBaixa},
    {11, toRemessaCancelarInstrucaoProtesto},
    {22, toRemessaAlterarControleParticipante},
    {23, toRemessaAlterarDadosPagador},
};

const CodigoRemessa kRemessa400RS[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
    {19, toRemessaCancelarInstrucaoProtesto},
    {8, toRemessaAlterarNumeroControle},
    {31, toRemessaOutrasOcorrencias},
    {10, toRemessaNaoProtestar},
    {45, toRemessaPedidoNegativacao},
    {46, toRemessaExcluirNegativacaoBaixar},
    {47, toRemessaExcluirNegativacaoManterEmCarteira},
};

const MotivoBanco kMotivos240RS[] = {
    {toRetornoRegistroConfirmado, 0, "00-Ocorrencia aceita"},
    {toRetornoRegistroRecusado, 1, "01 - Código do Banco Inválido"},
    {toRetornoRegistroRecusado, 4, "04-Código de Movimento não permitido para a carteira"},
    {toRetornoRegistroRecusado, 5, "05-Código de Movimento Inválido"},
    {toRetornoRegistroRecusado, 6, "06-Número de Inscrição do Beneficiário Inválido"},
    {toRetornoRegistroRecusado, 7, "07-Agência - Conta Inválida"},
    {toRetornoRegistroRecusado, 8, "08-Nosso Número Inválido"},
    {toRetornoRegistroRecusado, 9, "09-Nosso Número Duplicado"},
    {toRetornoRegistroRecusado, 10, "10-Carteira inválida"},
    {toRetornoRegistroRecusado, 12, "12-Tipo de Documento Inválido"},
    {toRetornoRegistroRecusado, 15, "15-Data de Vencimento inferior a 5 dias uteis para remessa gráfica"},
    {toRetornoRegistroRecusado, 16, "16-Data de Vencimento Inválida"},
    {toRetornoRegistroRecusado, 17, "17-Data de Vencimento Anterior à Data de Emissão"},
    {toRetornoRegistroRecusado, 18, "18-Vencimento fora do Prazo de Operação"},
    {toRetornoRegistroRecusado, 20, "20-Valor do Título Inválido"},
    {toRetornoRegistroRecusado, 24, "24-Data de Emissão Inválida"},
    {toRetornoRegistroRecusado, 25, "25-Data de Emissão Posterior à data de Entrega"},
    {toRetornoRegistroRecusado, 26, "26-Código de juros inválido"},
    {toRetornoRegistroRecusado, 27, "27–Valor de juros inválido"},
    {toRetornoRegistroRecusado, 28, "28–Código de Desconto inválido"},
    {toRetornoRegistroRecusado, 29, "29–Valor de Desconto inválido"},
    {toRetornoRegistroRecusado, 30, "30-Alteração de Dados Rejeitada"},
    {toRetornoRegistroRecusado, 33, "33-Valor de Abatimento Inválido"},
    {toRetornoRegistroRecusado, 34, "34-Valor do Abatimento Maior ou Igual ao Valor do título"},
    {toRetornoRegistroRecusado, 37, "37-Código para Protesto Inválido"},
    {toRetornoRegistroRecusado, 38, "38-Prazo para Protesto Inválido"},
    {toRetornoRegistroRecusado, 39, "39-Pedido de Protesto Não Permitido para o Título"},
    {toRetornoRegistroRecusado, 40, "40-Título com Ordem de Protesto Emitida"},
    {toRetornoRegistroRecusado, 41, "41-Pedido de Cancelamento/Sustação para Títulos sem Instrução de Protesto"},
    {toRetornoRegistroRecusado, 45, "45-Nome Sacado nao informado"},
    {toRetornoRegistroRecusado, 46, "46-Número de Inscrição do Pagador Inválido"},
    {toRetornoRegistroRecusado, 47, "47-Endereço do Pagador Não Informado"},
    {toRetornoRegistroRecusado, 48, "48-CEP Inválido"},
    {toRetornoRegistroRecusado, 52, "52-Unidade Federativa Inválida"},
    {toRetornoRegistroRecusado, 57, "57–Código de Multa inválido"},
    {toRetornoRegistroRecusado, 58, "58–Data de Multa inválido"},
    {toRetornoRegistroRecusado, 59, "59–Valor / percentual de Multa inválido"},
    {toRetornoRegistroRecusado, 60, "60-Movimento para Título não Cadastrado"},
    {toRetornoRegistroRecusado, 63, "63-Entrada para Título já cadastrado"},
    {toRetornoRegistroRecusado, 79, "79–Data de Juros inválida"},
    {toRetornoRegistroRecusado, 80, "80–Data de Desconto inválida"},
    {toRetornoRegistroRecusado, 86, "86-Seu Número Inválido"},
};

const MotivoBanco kMotivos400RS[] = {
    {toRetornoBaixadoInstAgencia, 0, "00-Baixado comandada"},
    {toRetornoEntradaRejeitaCEPIrregular, 0, "00-CEP invalido"},
    {toRetornoInstrucaoRejeitada, 1, "01-Código do Banco inválido"},
    {toRetornoInstrucaoRejeitada, 2, "02-Código do registro detalhe inválido"},
    {toRetornoInstrucaoRejeitada, 4, "04-Código de ocorrência não permitido para a carteira"},
    {toRetornoInstrucaoRejeitada, 5, "05-Código de ocorrência não numérico"},
    {toRetornoInstrucaoRejeitada, 7, "07-Agência/Conta/dígito inválidos"},
    {toRetornoInstrucaoRejeitada, 8, "08-Nosso número inválido"},
    {toRetornoInstrucaoRejeitada, 10, "10-Carteira inválida"},
    {toRetornoInstrucaoRejeitada, 15, "15-Características da cobrança incompatíveis"},
    {toRetornoInstrucaoRejeitada, 16, "16-Data de vencimento inválida"},
    {toRetornoInstrucaoRejeitada, 17, "17-Data de vencimento anterior a data de emissão"},
    {toRetornoInstrucaoRejeitada, 18, "18-Vencimento fora do prazo de operação"},
    {toRetornoInstrucaoRejeitada, 20, "20-Valor do título inválido"},
    {toRetornoInstrucaoRejeitada, 21, "21-Espécie do Título inválida"},
    {toRetornoInstrucaoRejeitada, 22, "22-Espécie não permitida para a carteira"},
    {toRetornoInstrucaoRejeitada, 24, "24-Data de emissão inválida"},
    {toRetornoInstrucaoRejeitada, 28, "28-Código de desconto inválido"},
    {toRetornoInstrucaoRejeitada, 29, "29-Valor do desconto maior/igual ao valor do Título"},
    {toRetornoInstrucaoRejeitada, 30, "30-Desconto a conceder não confere"},
    {toRetornoInstrucaoRejeitada, 31, "31-Concessão de desconto - Já existe desconto anterior"},
    {toRetornoInstrucaoRejeitada, 33, "33-Valor do abatimento inválido"},
    {toRetornoInstrucaoRejeitada, 34, "34-Valor do abatimento maior/igual ao valor do Título"},
    {toRetornoInstrucaoRejeitada, 36, "36-Concessão abatimento - Já existe abatimento anterior"},
    {toRetornoInstrucaoRejeitada, 38, "38-Prazo para protesto inválido"},
    {toRetornoInstrucaoRejeitada, 39, "39-Pedido de protesto não permitido para o Título"},
    {toRetornoInstrucaoRejeitada, 40, "40-Título com ordem de protesto emitido"},
    {toRetornoInstrucaoRejeitada, 41, "41-Pedido cancelamento/sustação para Título sem instrução de protesto"},
    {toRetornoInstrucaoRejeitada, 42, "42-Código para baixa/devolução inválido"},
    {toRetornoInstrucaoRejeitada, 45, "45-Nome do Sacado não informado"},
    {toRetornoInstrucaoRejeitada, 46, "46-Tipo/número de inscrição do Sacado inválidos"},
    {toRetornoInstrucaoRejeitada, 47, "47-Endereço do Sacado não informado"},
    {toRetornoInstrucaoRejeitada, 48, "48-CEP Inválido"},
    {toRetornoInstrucaoRejeitada, 60, "60-Movimento para Título não cadastrado"},
    {toRetornoInstrucaoRejeitada, 85, "85-Título com pagamento vinculado"},
    {toRetornoInstrucaoRejeitada, 86, "86-Seu número inválido"},
    {toRetornoRegistroConfirmado, 0, "00-Ocorrencia aceita"},
    {toRetornoRegistroRecusado, 2, "02-Codigo do registro detalhe invalido"},
    {toRetornoRegistroRecusado, 3, "03-Codigo da Ocorrencia Invalida"},
    {toRetornoRegistroRecusado, 4, "04-Codigo da Ocorrencia nao permitida para a carteira"},
    {toRetornoRegistroRecusado, 5, "05-Codigo de Ocorrencia nao numerico"},
    {toRetornoRegistroRecusado, 7, "07-Agencia\\Conta\\Digito invalido"},
    {toRetornoRegistroRecusado, 8, "08-Nosso numero invalido"},
    {toRetornoRegistroRecusado, 9, "09-Nosso numero duplicado"},
    {toRetornoRegistroRecusado, 10, "10-Carteira invalida"},
    {toRetornoRegistroRecusado, 16, "16-Data de vencimento invalida"},
    {toRetornoRegistroRecusado, 18, "18-Vencimento fora do prazo de operacao"},
    {toRetornoRegistroRecusado, 20, "20-Valor do titulo invalido"},
    {toRetornoRegistroRecusado, 21, "21-Especie do titulo invalida"},
    {toRetornoRegistroRecusado, 22, "22-Especie nao permitida para a carteira"},
    {toRetornoRegistroRecusado, 24, "24-Data de emissao invalida"},
    {toRetornoRegistroRecusado, 38, "38-Prazo para protesto invalido"},
    {toRetornoRegistroRecusado, 44, "44-Agencia cedente nao prevista"},
    {toRetornoRegistroRecusado, 45, "45-Nome Sacado nao informado"},
    {toRetornoRegistroRecusado, 46, "46-Tipo/numero inscricao sacado invalido"},
    {toRetornoRegistroRecusado, 47, "47-Endereco sacado nao informado"},
    {toRetornoRegistroRecusado, 48, "48-CEP invalido"},
    {toRetornoRegistroRecusado, 63, "63-Entrada para titulo ja cadastrado"},
};

// The kinds whose CNAB 400 reasons Unicred words as the Bradesco family does (motivosRejeicaoComuns),
// and its departures from them: the codes it does not word.
const std::initializer_list<TVORaTipoOcorrencia> kTiposComuns400RS = {toRetornoAlteracaoOutrosDadosRejeitada, toRetornoBaixaRejeitada,
                                                                      toRetornoBaixadoViaArquivo, toRetornoLiquidado,
                                                                      toRetornoLiquidadoEmCartorio};
const MotivoBanco kDesvios400RS[] = {
    {toRetornoAlteracaoOutrosDadosRejeitada, 26, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 27, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 28, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 32, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 46, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 48, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 53, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 54, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 57, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 58, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 79, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 80, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 88, nullptr},
    {toRetornoAlteracaoOutrosDadosRejeitada, 91, nullptr},
    {toRetornoBaixaRejeitada, 42, nullptr},
};

// ---------------------------------------------------------------- Unicred ES

const OcorrenciaBanco kRetornoES[] = {
    {1, toRetornoLiquidadoEmCartorio, "01-Título Protestado Pago em Cartório"},
    {2, toRetornoRegistroConfirmado, "02-Instrução Confirmada"},
    {3, toRetornoInstrucaoRejeitada, "03-Instrução Rejeitada"},
    {4, toRetornoSustadoJudicial, "04-Título protestado sustado judicialmente"},
    {6, toRetornoLiquidado, "06-Liquidação Normal"},
    {7, toRetornoLiquidadoEmCartorioEmCondicionalComChequeDoDevedor,
     "07-Título Liquidado em Cartório Com Cheque do Próprio Devedor"},
    {8, toRetornoProtestoSustadoDefinitivo, "08-Título Protestado Sustado Judicialmente em Definitivo"},
    {9, toRetornoLiquidadoTituloDescontado, "09-Liquidação de Título Descontado"},
    {10, toRetornoProtestado, "10-Protesto Solicitado"},
    {11, toRetornoProtestadoEmCartorio, "11-Protesto em Cartório"},
    {12, toRetornoSustacaoSolicitada, "12-Sustação Solicitada"},
    {13, toRetornoTituloDescontado, "13-Título Utilizado Como Garantia em Operação de Desconto"},
    {14, toRetornoTituloDescontavel, "14-Título Com Desistência de Garantia em Operação de Desconto"},
};
const TabelaOcorrencias kOcorrenciasES {{}, {}, kRetornoES};

const CodigoRemessa kRemessaLidaES[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {11, toRemessaSustarProtestoManterCarteira},
    {22, toRemessaAlterarSeuNumero},
    {23, toRemessaAlterarDadosPagador},
    {25, toRemessaSustarProtestoBaixarTitulo},
    {26, toRemessaProtestoAutomatico},
    {40, toRemessaAlterarStatusDesconto},
};

const CodigoRemessa kRemessa400ES[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {22, toRemessaAlterarSeuNumero},
    {23, toRemessaAlterarDadosPagador},
    {25, toRemessaSustarProtestoBaixarTitulo},
    {11, toRemessaSustarProtestoManterCarteira},
    {26, toRemessaProtestoAutomatico},
    {40, toRemessaAlterarStatusDesconto},
};

struct TextoPorCodigo {
    int codigo;
    const char* texto;
};

// The instruction a reason of Unicred ES refers to; the kind does not matter.
const TextoPorCodigo kMotivosES[] = {
    {0, "00 – Sem Tipo de Instrução Origem a informar"},
    {1, "01 - Remessa"},
    {2, "02 - Pedido de Baixa"},
    {4, "04 - Concessão de Abatimento"},
    {5, "05 - Cancelamento de Abatimento"},
    {6, "06 - Alteração de vencimento"},
    {8, "08 - Alteração de Seu Número"},
    {9, "09 – Protestar"},
    {10, "10 - Baixa por Decurso de Prazo – Solicitação CIP"},
    {11, "11 - Sustar Protesto e Manter em Carteira"},
    {25, "25 - Sustar Protesto e Baixar Título"},
    {26, "26 – Protesto automático"},
    {31, "31 - Alteração de outros dados (Alteração de dados do pagador)"},
    {40, "40 - Alteração de Carteira"},
};

const TextoPorCodigo kComplementoNumerico[] = {
    {1, "01 - Código do Banco Inválido"},
    {4, "04 - Código de Movimento não permitido para a carteira"},
    {5, "05 - Código de Movimento Inválido"},
    {6, "06 - Número de Inscrição do Beneficiário Inválido"},
    {7, "07 - Agência - Conta Inválida"},
    {8, "08 - Nosso Número Inválido"},
    {9, "09 - Nosso Número Duplicado"},
    {10, "10 - Carteira inválida"},
    {12, "12 - Tipo de Documento Inválido"},
    {15, "15 - Data de Vencimento inferior a 5 dias uteis para remessa gráfica"},
    {16, "16 - Data de Vencimento Inválida"},
    {17, "17 - Data de Vencimento Anterior à Data de Emissão"},
    {18, "18 - Vencimento fora do Prazo de Operação"},
    {20, "20 - Valor do Título Inválido"},
    {24, "24 - Data de Emissão Inválida"},
    {25, "25 - Data de Emissão Posterior à data de Entrega"},
    {26, "26 - Código de juros inválido"},
    {27, "27 – Valor de juros inválido"},
    {28, "28 – Código de Desconto inválido"},
    {29, "29 – Valor de Desconto inválido"},
    {30, "30 - Alteração de Dados Rejeitada"},
    {33, "33 - Valor de Abatimento Inválido"},
    {34, "34 - Valor do Abatimento Maior ou Igual ao Valor do título"},
    {37, "37 - Código para Protesto Inválido; (Protesto via SGR, não é CRA)"},
    {38, "38 - Prazo para Protesto Inválido; (Protesto via SGR, não é CRA)"},
    {39, "39 - Pedido de Protesto Não Permitido para o Título"},
    {40, "40 - Título com Ordem de Protesto Emitida"},
    {41, "41 - Pedido de Cancelamento/Sustação para Títulos sem Instrução de Protesto ou Instrução de Protesto não "
         "confirmada pelo cartório"},
    {45, "45 - Nome do Pagador não informado"},
    {46, "46 - Número de Inscrição do Pagador Inválido"},
    {47, "47 - Endereço do Pagador Não Informado"},
    {48, "48 - CEP Inválido"},
    {52, "52 - Unidade Federativa Inválida"},
    {57, "57 – Código de Multa inválido"},
    {58, "58 – Data de Multa inválido"},
    {59, "59 – Valor / percentual de Multa inválido"},
    {60, "60 - Movimento para Título não Cadastrado"},
    {63, "63 - Entrada para Título já cadastrado"},
    {79, "79 – Data de Juros inválida"},
    {80, "80 – Data de Desconto inválida"},
    {86, "86 - Seu Número Inválido"},
    // Why a notary's office returned a title unprotested.
    {101, "101 - Data da apresentação inferior à data de vencimento"},
    {102, "102 - Falta de comprovante da prestação de serviço"},
    {107, "107 - CNPJ/CPF do sacado inválido/incorreto"},
    {113, "113 - Título aceito – falta título (ag ced: enviar)"},
    {126, "126 - Devolvido por ordem judicial"},
    {144, "144 - Protesto de cheque proibido – motivo 20/25/28/30 ou 35"},
    {153, "153 - Título já protestado"},
    {158, "158 - Ausência do Documento Físico"},
    {159, "159 - Sacado Falecido"},
    {170, "170 - Dados do Cedente em branco ou inválido"},
};

struct TextoPorSigla {
    const char* sigla;
    const char* texto;
};

const TextoPorSigla kComplementoAlfa[] = {
    {"A5", "A5 - Título Liquidado"},
    {"A8", "A8 - Valor do Abatimento Inválido para Cancelamento"},
    {"C0", "C0 – Sistema Intermitente – Entre em contato com sua Cooperativa"},
    {"C1", "C1 - Situação do título Aberto"},
    {"C3", "C3 - Status do Borderô Inválido"},
    {"C4", "C4 - Nome do Beneficiário Inválido"},
    {"C5", "C5 - Documento Inválido"},
    {"C6", "C6 - Instrução não Atualiza Cadastro do Título"},
    {"C7", "C7 – Título não registrado na CIP"},
    {"C8", "C8 – Situação do Borderô inválida"},
    {"C9", "C9 – Título inválido conforme situação CIP"},
    {"C10", "C10 - Protesto: Título precisa estar em Aberto"},
    {"D0", "D0 – Beneficiário não autorizado a operar com produto Desconto"},
    {"D1", "D1 – Alteração de status de desconto não permitido para título"},
    {"D2", "D2 – Operação de desconto não permitida para título vencido"},
    {"D3", "D3 - Alteração de status de desconto não permitido para situação do título"},
    {"E0", "E0 - CEP indicado para o endereço do Pagador não compatível com os Correios"},
    {"E1", "E1 - Logradouro para o endereço do Pagador não compatível com o CEP indicado"},
    {"E2", "E2 – Tipo de logradouro para o endereço do Pagador não compatível o CEP indicado"},
    {"E3", "E3 – Bairro para o endereço do Pagador não compatível com o CEP indicado"},
    {"E4", "E4 – Cidade para o endereço do Pagador não compatível com o CEP indicado"},
    {"E5", "E5 – UF para o endereço do Pagador não compatível com o CEP indicado"},
    {"E6", "E6 – Dados do segmento/registro opcional de endereço do pagador, incompletos no arquivo remessa"},
    {"E7", "E7 – Beneficiário não autorizado a enviar boleto por e-mail"},
    {"E8", "E8 – Indicativo para pagador receber boleto por e-mail sinalizado, porém sem o endereço do e-mail"},
    {"E9", "E9 – Beneficiário não autorizado a enviar títulos para protesto"},
    {"E10", "E10 – Instrução \"09 – Protestar\", usada erroneamente para título a vencer ou ainda dentro do período de "
            "Carência de \"1 dia\" do vencimento, referente a liquidação por Compensação"},
    {"E11", "E11 - Instrução \"26 – Protesto Automático\", usada erroneamente para título vencido"},
    {"E12", "E12 - Cancelamento de protesto automático não permitido, título não possui configuração de protesto "
            "automático"},
    {"E13", "E13 - Configuração de Número de Dias para Protesto, foi informado para cancelamento de protesto automático"},
    {"E14", "E14 - Configuração de Número de Dias para Protesto, não foi informado para protesto automático"},
    {"E15", "E15 - Cancelamento de protesto automático não permitido, para protesto já enviado a cartório"},
    {"E16", "E16 - Código para Protesto inválido"},
    {"E17", "E17 – Instrução não permitida para título descontado"},
    {"E18", "E18 - Configuração de Número de Dias para Protesto, foi informado para opção de não protestar"},
    {"E19", "E19 – Baixa por decurso de prazo foi encaminhada em duplicidade pela CIP"},
    {"E20", "E20 – Títulos com múltiplos pagamentos devem ter permissão para receber qualquer valor de pagamento"},
    {"E21", "E21 – Instrução não permitida para títulos com múltiplos pagamentos"},
    {"E22", "E22 – Funcionalidade para títulos com múltiplos pagamentos não está habilitada"},
    {"E23", "E23 – Quantidade de pagamentos parciais, deve ser 99"},
    {"E24", "E24 – Quantidade de pagamentos parciais não deve ser informado"},
    {"E25", "E25 - Modelo de calculo invalido para titulo com pagamentos parciais"},
};

} // namespace

// ---------------------------------------------------------------- Unicred RS

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoUnicredRS::TabelaDeOcorrencias() { return {&kOcorrenciasRS}; }

TVORaBancoClass::CodigosDeRemessa TVORaBancoUnicredRS::InstrucoesDaRemessa() { return {CodigosRemessaLidosBradesco(), {}}; }

QString TVORaBancoUnicredRS::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return codigoRemessa(Boleto().LayoutRemessa == c240 ? std::span<const CodigoRemessa>(kRemessa240RS)
                                                        : std::span<const CodigoRemessa>(kRemessa400RS),
                         t);
}

QString TVORaBancoUnicredRS::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    if (Boleto().LayoutRemessa == c240) {
        // CNAB 240 reasons are named only for entries confirmed and refused.
        if (t != toRetornoRegistroConfirmado && t != toRetornoRegistroRecusado)
            return {};
        return motivoRejeicao({kMotivos240RS}, t, codigo);
    }
    if (std::find(kTiposComuns400RS.begin(), kTiposComuns400RS.end(), t) != kTiposComuns400RS.end())
        return motivoRejeicao({kDesvios400RS, motivosRejeicaoComuns()}, t, codigo);
    return motivoRejeicao({kMotivos400RS}, t, codigo);
}

// ---------------------------------------------------------------- Unicred ES

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoUnicredES::TabelaDeOcorrencias() { return {&kOcorrenciasES}; }

TVORaBancoClass::CodigosDeRemessa TVORaBancoUnicredES::InstrucoesDaRemessa() { return {kRemessaLidaES, {}}; }

QString TVORaBancoUnicredES::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return codigoRemessa(Boleto().LayoutRemessa == c240 ? std::span<const CodigoRemessa>(kRemessa240RS)
                                                        : std::span<const CodigoRemessa>(kRemessa400ES),
                         t);
}

QString TVORaBancoUnicredES::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int codigo)
{
    for (const TextoPorCodigo& m : kMotivosES)
        if (m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    return QStringLiteral("XX – Evento Não Mapeado");
}

QString TVORaBancoUnicredES::CodComplementoMovimento(const QString& codigo)
{
    if (codigo == QLatin1String("00"))
        return QStringLiteral("00 - Sem Complemento a informar");
    bool numero = false;
    const int n = codigo.toInt(&numero);
    if (numero) {
        for (const TextoPorCodigo& c : kComplementoNumerico)
            if (c.codigo == n)
                return QString::fromUtf8(c.texto);
        return {};
    }
    for (const TextoPorSigla& c : kComplementoAlfa)
        if (codigo == QLatin1StringView(c.sigla))
            return QString::fromUtf8(c.texto);
    return {};
}

} // namespace quorel::bancos
