// Cresol occurrence, instruction and reason tables: data only. The return occurrences are
// Bradesco's (Cresol SC/RS collects through it, and Cresol kept the same codes).
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

const CodigoRemessa kRemessaEscrita[] = {
    {2, toRemessaBaixar},
    {3, toRemessaProtestoFinsFalimentares},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarControleParticipante},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {10, toRemessaCancelarInstrucaoProtestoBaixa},
    {11, toRemessaCancelarInstrucaoProtesto},
    {20, toRemessaAlterarValorTitulo},
    {23, toRemessaTransferenciaCarteira},
    {24, toRemessaDevTransferenciaCarteira},
    {31, toRemessaOutrasOcorrencias},
};

// Code 20 is written for a change of value but read back as a registration, as the bank does.
const CodigoRemessa kRemessaLida[] = {
    {2, toRemessaBaixar},
    {3, toRemessaProtestoFinsFalimentares},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarControleParticipante},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {10, toRemessaCancelarInstrucaoProtestoBaixa},
    {11, toRemessaCancelarInstrucaoProtesto},
    {22, toRemessaTransfCessaoCreditoIDProd10},
    {23, toRemessaTransferenciaCarteira},
    {24, toRemessaDevTransferenciaCarteira},
    {31, toRemessaOutrasOcorrencias},
    {68, toRemessaAcertarRateioCredito},
    {69, toRemessaCancelarRateioCredito},
};

// Reasons are grouped: several kinds share one list of texts.
enum Grupo {
    gNenhum,
    gEntrada,
    gAbatimentoCancelado,
    gAbatimentoConcedido,
    gBaixaAgencia,
    gLiquidacao,
    gBaixaRejeitada,
    gTarifas,
    gDebitoAutomatico,
    gCartorio,
    gCep,
    gLiquidadoCartorio,
    gSacado,
    gProtesto,
    gSustacao,
    gVencimento,
    gNegativacaoRejeitada,
    gNegativacao,
    gNegativacaoInfo,
};

Grupo grupo(TVORaTipoOcorrencia t)
{
    switch (t) {
    case toRetornoAlteracaoDadosRejeitados:
    case toRetornoAlteracaoOutrosDadosRejeitada:
    case toRetornoComandoRecusado:
    case toRetornoInstrucaoRejeitada:
    case toRetornoRegistroConfirmado:
    case toRetornoRegistroRecusado: return gEntrada;
    case toRetornoAbatimentoCancelado: return gAbatimentoCancelado;
    case toRetornoAbatimentoConcedido: return gAbatimentoConcedido;
    case toRetornoBaixadoInstAgencia: return gBaixaAgencia;
    case toRetornoBaixadoViaArquivo:
    case toRetornoLiquidado:
    case toRetornoLiquidadoAposBaixaOuNaoRegistro: return gLiquidacao;
    case toRetornoBaixaRejeitada: return gBaixaRejeitada;
    case toRetornoDebitoTarifas: return gTarifas;
    case toRetornoDesagendamentoDebitoAutomatico: return gDebitoAutomatico;
    case toRetornoEntradaEmCartorio: return gCartorio;
    case toRetornoEntradaRejeitaCEPIrregular: return gCep;
    case toRetornoLiquidadoEmCartorio: return gLiquidadoCartorio;
    case toRetornoOcorrenciasDoSacado: return gSacado;
    case toRetornoRecebimentoInstrucaoProtestar: return gProtesto;
    case toRetornoRecebimentoInstrucaoSustarProtesto: return gSustacao;
    case toRetornoVencimentoAlterado: return gVencimento;
    case toRetornoEntradaNegativacaoRejeitada:
    case toRetornoExclusaoNegativacaoRejeitada: return gNegativacaoRejeitada;
    case toRetornoExcusaoNegativacaoOutrosMotivos: return gNegativacao;
    case toRetornoOcorrenciaInfOutrosMotivos: return gNegativacaoInfo;
    default: return gNenhum;
    }
}

struct Motivo {
    Grupo grupo;
    const char* codigo; // digits match by value ("7" and "07"); letters match as written
    const char* texto;
};

const Motivo kMotivos[] = {
    {gEntrada, "A1", "A1-Rejeição da alteração do número controle do participante"},
    {gEntrada, "A2", "A2-Rejeição da alteração dos dados do sacado"},
    {gEntrada, "A3", "A3-Rejeição da alteração dos dados do sacador/avalista"},
    {gEntrada, "A4", "A4-Sacado DDA"},
    {gEntrada, "A5", "A5-Registro Rejeitado - Título já Liquidado"},
    {gEntrada, "A6", "A6-Código do Convenente Inválido ou Encerrado"},
    {gEntrada, "A7", "A7-Título se já encontra na situação Pretendida"},
    {gEntrada, "A8", "A8-Valor do Abatimento inválido para cancelamento"},
    {gEntrada, "A9", "A9-Não autoriza pagamento parcial"},
    {gEntrada, "B1", "B1-Autoriza recebimento parcial"},
    {gEntrada, "0", "00-Ocorrência aceita, entrada confirmada"},
    {gEntrada, "1", "01-Código do Banco Inválido"},
    {gEntrada, "2", "02-Código do Registro Detalhe Inválido"},
    {gEntrada, "3", "03-Código do Segmento Inválido"},
    {gEntrada, "4", "04-Código de Movimento Não Permitido para Carteira"},
    {gEntrada, "5", "05-Código de Movimento Inválido"},
    {gEntrada, "6", "06-Tipo/Número de Inscrição do Cedente Inválidos"},
    {gEntrada, "7", "07-Agência/Conta/DV Inválido"},
    {gEntrada, "8", "08-Nosso Número Inválido"},
    {gEntrada, "9", "09-Nosso Número Duplicado"},
    {gEntrada, "10", "10-Carteira Inválida"},
    {gEntrada, "16", "16-Data de Vencimento Inválida"},
    {gEntrada, "19", "19-Título a Cargo de Bancos Correspondentes com Vencimento Inferior a XX Dias"},
    {gEntrada, "20", "20-Valor do Título Inválido"},
    {gEntrada, "45", "45-Nome do Sacado Não Informado"},
    {gEntrada, "48", "48-CEP Inválido"},
    {gEntrada, "52", "52-Registro de Título já liquidado Cart. 17"},
    {gEntrada, "60", "60-Movimento para Título Não Cadastrado"},
    {gEntrada, "63", "63-Entrada para Título já Cadastrado"},
    {gEntrada, "73", "73-Débito Não Agendado - Código de Moeda Diferente de Reao (R$)"},
    {gEntrada, "77", "77-Transferência para Desconto Não Permitida para a Cateira do Título"},
    {gEntrada, "99", "99-Rejeição da alteração do número do título dado pelo cedente"},
    {gAbatimentoCancelado, "0", "00-Ocorrência aceita, abatimento cancelado"},
    {gAbatimentoConcedido, "0", "00-Ocorrência aceita, abatimento concedido"},
    {gBaixaAgencia, "0", "00-Baixado conforme instrucoes na agencia"},
    {gBaixaAgencia, "14", "14-Titulo protestado"},
    {gBaixaAgencia, "15", "15-Titulo excluido"},
    {gBaixaAgencia, "16", "16-Titulo baixado pelo banco por decurso de prazo"},
    {gBaixaAgencia, "20", "20-Titulo baixado e transferido para desconto"},
    {gLiquidacao, "0", "00-Ocorrência aceita, liquidação normal"},
    {gLiquidacao, "1", "01-Por Saldo"},
    {gLiquidacao, "2", "02-Por Conta"},
    {gLiquidacao, "3", "03-Liquidação no Guichê de Caixa em Dinheiro"},
    {gLiquidacao, "4", "04-Compensação Eletrônica"},
    {gLiquidacao, "5", "05-Compensação Convencional"},
    {gLiquidacao, "6", "06-Por Meio Eletrônico"},
    {gLiquidacao, "7", "07-Após Feriado Local"},
    {gLiquidacao, "8", "08-Em Cartório"},
    {gLiquidacao, "9", "09-Comandada Banco"},
    {gLiquidacao, "10", "10-Comandada Cliente Arquivo"},
    {gLiquidacao, "11", "11-Comandada Cliente On-line"},
    {gLiquidacao, "12", "12-Decurso Prazo - Cliente"},
    {gLiquidacao, "13", "13-Decurso Prazo - Banco"},
    {gLiquidacao, "14", "14-Protestado"},
    {gLiquidacao, "15", "15-Título Excluído"},
    {gLiquidacao, "30", "30-Liquidação no Guichê de Caixa em Cheque"},
    {gLiquidacao, "31", "31-Liquidação em banco correspondente"},
    {gLiquidacao, "32", "32-Liquidação Terminal de Auto-Atendimento"},
    {gLiquidacao, "33", "33-Liquidação na Internet (Home banking)"},
    {gLiquidacao, "34", "34-Liqudado Office Banking"},
    {gLiquidacao, "35", "35-Liquidado Correspondente em Dinheiro"},
    {gLiquidacao, "36", "36-Liquidado Correspondente em Cheque"},
    {gLiquidacao, "37", "37-Liquidado por meio de Central de Atendimento (Telefone)"},
    {gBaixaRejeitada, "0", "00-Ocorrência aceita, baixa rejeitada"},
    {gBaixaRejeitada, "4", "04-Codigo de ocorrencia nao permitido para a carteira"},
    {gBaixaRejeitada, "7", "07-Agencia\\Conta\\Digito invalidos"},
    {gBaixaRejeitada, "8", "08-Nosso numero invalido"},
    {gBaixaRejeitada, "10", "10-Carteira invalida"},
    {gBaixaRejeitada, "15", "15-Carteira\\Agencia\\Conta\\NossoNumero invalidos"},
    {gBaixaRejeitada, "40", "40-Titulo com ordem de protesto emitido"},
    {gBaixaRejeitada, "42", "42-Codigo para baixa/devolucao via Telebradesco invalido"},
    {gBaixaRejeitada, "60", "60-Movimento para titulo nao cadastrado"},
    {gBaixaRejeitada, "77", "77-Transferencia para desconto nao permitido para a carteira"},
    {gBaixaRejeitada, "85", "85-Titulo com pagamento vinculado"},
    {gTarifas, "1", "01-Tarifa de Extrato de Posição"},
    {gTarifas, "2", "02-Tarifa de Manutenção de Título Vencido"},
    {gTarifas, "3", "03-Tarifa de Sustação"},
    {gTarifas, "4", "04-Tarifa de Protesto"},
    {gTarifas, "5", "05-Tarifa de Outras Instruções"},
    {gTarifas, "6", "06-Tarifa de Outras Ocorrências"},
    {gTarifas, "7", "07-Tarifa de Envio de Duplicata ao Sacado"},
    {gTarifas, "8", "08-Custas de Protesto"},
    {gTarifas, "9", "09-Custas de Sustação de Protesto"},
    {gTarifas, "10", "10-Custas do Cartório Distribuidor"},
    {gTarifas, "11", "11-Custas de Edital"},
    {gTarifas, "12", "12-Tarifa Sobre Devolução de Título Vencido"},
    {gTarifas, "13", "13-Tarifa Sobre Registro Cobrada na Baixa/Liquidação"},
    {gTarifas, "14", "14-Tarifa Sobre Reapresentação Automática"},
    {gTarifas, "15", "15-Tarifa Sobre Rateio de Crédito"},
    {gTarifas, "16", "16-Tarifa Sobre Informações Via Fax"},
    {gTarifas, "17", "17-Tarifa Sobre Prorrogação de Vencimento"},
    {gTarifas, "18", "18-Tarifa Sobre Alteração de Abatimento/Desconto"},
    {gTarifas, "19", "19-Tarifa Sobre Arquivo mensal (Em Ser)"},
    {gTarifas, "20", "20-Tarifa Sobre Emissão de Bloqueto Pré-Emitido pelo Banco"},
    {gDebitoAutomatico, "81", "81-Tentativas esgotadas, baixado"},
    {gDebitoAutomatico, "82", "82-Tentativas esgotadas, pendente"},
    {gDebitoAutomatico, "83", "83-Cancelado pelo Sacado e Mantido Pendente, conforme negociação"},
    {gDebitoAutomatico, "84", "84-Cancelado pelo sacado e baixado, conforme negociação"},
    {gCartorio, "G2", "G2-Título aceito: sem a assinatura do sacado"},
    {gCartorio, "G3", "G3-Título aceito: rasurado ou rasgado"},
    {gCartorio, "G4", "G4-Título aceito: falta título(agência cedente deverá enviá-lo)"},
    {gCartorio, "G6", "G6-Título aceito: sem endosso ou cedente irregular"},
    {gCartorio, "G7", "G7-Título aceito: valor por extenso diferente do valor numérico"},
    {gCep, "48", "48-CEP irregular"},
    {gLiquidadoCartorio, "0", "00-Ocorrência aceita, liquidação em cartório"},
    {gSacado, "M2", "M2-Não reconhecimento da dívida pelo sacado"},
    {gSacado, "78", "78-Sacado alega que faturamento e indevido"},
    {gSacado, "116", "116-Sacado aceita/reconhece o faturamento"},
    {gProtesto, "A", "A-Aceito"},
    {gProtesto, "D", "D-Desprezado"},
    {gSustacao, "0", "00-Ocorrência aceita, sustação de protesto"},
    {gVencimento, "0", "00-Ocorrência aceita, vencimento alterado"},
    {gNegativacaoRejeitada, "S1", "S1 – Rejeitado pela empresa de negativação parceira."},
    {gNegativacao, "N1", "N1-Decurso de Prazo"},
    {gNegativacao, "N2", "N2-Determinação Judicial"},
    {gNegativacao, "N3", "N3-Solicitação de Empresa Conveniada"},
    {gNegativacao, "N4", "N4-Devolução de Comunicado pelos Correios"},
    {gNegativacao, "N5", "N5-Diversos"},
    {gNegativacaoInfo, "N4", "N4-Devolução de Comunicado pelos Correios"},
    {gNegativacaoInfo, "N5", "N5-Diversos"},
};

} // namespace

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoCresolSCRS::TabelaDeOcorrencias() { return {&OcorrenciasBradesco()}; }

TVORaBancoClass::CodigosDeRemessa TVORaBancoCresolSCRS::InstrucoesDaRemessa() { return {kRemessaLida, kRemessaEscrita}; }

QString TVORaBancoCresolSCRS::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    const Grupo g = grupo(t);
    const QString c = codigo.trimmed();
    bool numero = false;
    const int n = c.toInt(&numero);
    for (const Motivo& m : kMotivos) {
        if (m.grupo != g)
            continue;
        const QString linha = QLatin1StringView(m.codigo).toString();
        bool linhaNumero = false;
        const int ln = linha.toInt(&linhaNumero);
        if (numero ? (linhaNumero && ln == n) : linha == c)
            return QString::fromUtf8(m.texto);
    }
    const bool naoIdentificado = g == gNenhum || g == gNegativacaoRejeitada;
    return padEsquerda(c, 2) + (naoIdentificado ? QStringLiteral(" - Motivos não identificados") : QStringLiteral(" - Outros Motivos"));
}

} // namespace quorel::bancos
