// Safra occurrence, instruction and reason tables (own layout and through Bradesco): data only,
// read through the shared lookups.
#include "finance/banks/bancosafra.h"
#include "finance/banks/boleto.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

const OcorrenciaBanco kRetornoSafra[] = {
    {2, toRetornoRegistroConfirmado, "02-ENTRADA CONFIRMADA"},
    {3, toRetornoRegistroRecusado, "03-ENTRADA REJEITADA"},
    {4, toRetornoTransferenciaCarteiraEntrada, "04-TRANSFERÊNCIA DE CARTEIRA (ENTRADA)"},
    {5, toRetornoTransferenciaCarteiraBaixa, "05-TRANSFERÊNCIA DE CARTEIRA (BAIXA)"},
    {6, toRetornoLiquidado, "06-LIQUIDAÇÃO NORMAL"},
    {7, toRetornoLiquidadoParcialmente, "07-LIQUIDAÇÃO PARCIAL"},
    {9, toRetornoBaixaAutomatica, "09-BAIXADO AUTOMATICAMENTE"},
    {10, toRetornoBaixadoInstAgencia, "10-BAIXADO CONFORME INSTRUÇÕES"},
    {11, toRetornoTituloEmSer, "11-TÍTULOS EM SER (PARA ARQUIVO MENSAL)"},
    {12, toRetornoAbatimentoConcedido, "12-ABATIMENTO CONCEDIDO"},
    {13, toRetornoAbatimentoCancelado, "13-ABATIMENTO CANCELADO"},
    {14, toRetornoVencimentoAlterado, "14-VENCIMENTO ALTERADO"},
    {15, toRetornoLiquidadoEmCartorio, "15-LIQUIDAÇÃO EM CARTÓRIO"},
    {16, toRetornoBaixadoFrancoPagamento, "16-BAIXADO POR ENTREGA FRANCO DE PAGAMENTO"},
    {17, toRetornoEntradaBorderoManual, "17-ENTRADA POR BORDERO MANUAL"},
    {18, toRetornoAlteracaoUsoCedente, "18-ALTERACAO DE USO DO CEDENTE"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-CONFIRMAÇÃO DE INSTRUÇÃO DE PROTESTO"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-CONFIRMAÇÃO DE SUSTAR PROTESTO"},
    {21, toRetornoTransferenciaCedente, "21-TRANSFERÊNCIA DE CEDENTE"},
    {23, toRetornoEncaminhadoACartorio, "23-TÍTULO ENVIADO A CARTÓRIO"},
    {40, toRetornoBaixaPorProtesto, "40-BAIXA DE TÍTULO PROTESTADO"},
    {41, toRetornoLiquidadoAposBaixaOuNaoRegistro, "41-LIQUIDAÇÃO DE TÍTULO BAIXADO"},
    {42, toRetornoRetiradoDeCartorio, "42-TÍTULO RETIRADO DO CARTÓRIO"},
    {43, toRetornoDespesaCartorio, "43-DESPESA DE CARTÓRIO"},
    {44, toRetornoDebitoDiretoAutorizado, "44-ACEITE DO TÍTULO DDA PELO SACADO"},
    {45, toRetornoDebitoDiretoNaoAutorizado, "45-NÃO ACEITE DO TÍTULO DDA PELO SACADO"},
    {51, toRetornoRecebimentoInstrucaoAlterarValorTitulo, "51-VALOR DO TÍTULO ALTERADO"},
    {52, toRetornoAlteracaoDataEmissao, "52-ACERTO DE DATA DE EMISSAO"},
    {53, toRetornoAlteracaoEspecie, "53-ACERTO DE COD ESPECIE DOCTO"},
    {54, toRetornoAlteracaoSeuNumero, "54-ALTERACAO DE SEU NUMERO"},
    {60, toRetornoEqualizacaoVendor, "60-EQUALIZACAO VENDOR"},
    {77, toRetornoRecebimentoInstrucaoAlterarJuros, "77-ALT. INSTR. COBR. - JUROS"},
};

const OcorrenciaBanco kRetornoSafraBradesco[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {6, toRetornoLiquidado, "06-Liquidacao Normal"},
    {7, toRetornoLiquidadoParcialmente, "07-Liquidacao Parcial"},
    {9, toRetornoBaixaAutomatica, "09-Baixado Automaticamente"},
    {10, toRetornoBaixadoInstAgencia, "10-Baixado Conforme Instrucoes"},
    {11, toRetornoTituloEmSer, "11-Titulos em Ser (Para Arquivo Mensal)"},
    {12, toRetornoAbatimentoConcedido, "12-Abatimento Concedido"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoVencimentoAlterado, "14-Vencimento Alterado"},
    {15, toRetornoLiquidadoEmCartorio, "15-Liquidacao em Cartorio"},
    {16, toRetornoBaixadoFrancoPagamento, "16-Baixado por Entrega Franco de Pagamento"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmacao de Instrucao de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirmacao de Instrucao de Sustacao de Protesto"},
    {23, toRetornoEncaminhadoACartorio, "23-Titulo Enviado a Cartorio"},
    {40, toRetornoBaixaPorProtesto, "40-Baixa de Titulo Protestado"},
    {41, toRetornoLiquidadoAposBaixaOuNaoRegistro, "41-Liquidacao de Titulo Baixado"},
    {42, toRetornoRetiradoDeCartorio, "42-Titulo Retirado do Cartorio"},
    {43, toRetornoDespesasProtesto, "43-Despesa de Cartorio"},
};

// A kind neither table names has no code and reads "Ocorrência não identificada": it is never
// passed off as an entry confirmed, which would settle nothing a title awaits.
const TabelaOcorrencias kOcorrenciasSafra {{}, {}, kRetornoSafra};
const TabelaOcorrencias kOcorrenciasSafraBradesco {{}, {}, kRetornoSafraBradesco};

const CodigoRemessa kRemessaSafra[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarExclusivoCliente},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {10, toRemessaNaoProtestar},
    {11, toRemessaNaoCobrarJurosMora},
    {16, toRemessaCobrarJurosMora},
    {31, toRemessaAlterarValorTitulo},
};

// Written codes 16 and 31 are read back as a registration, as the bank's table has them.
const CodigoRemessa kRemessaSafraBradesco[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarUsoEmpresa},
    {8, toRemessaAlterarSeuNumero},
    {9, toRemessaProtestar},
    {10, toRemessaNaoProtestar},
    {11, toRemessaDispensarJuros},
    {16, toRemessaCobrarJurosMora},
    {31, toRemessaAlterarValorTitulo},
};

// Reasons 1 to 99, in the words of the bank's table (accents kept; the layout through Bradesco
// writes them without).
const char* const kMotivos[] = {
    "Moeda Inválida",
    "Moeda Inválida para Carteira",
    "Carteira Três Inválida para Tipo de Moeda",
    "Tipo de Cobrança Inválido",
    "Código da Ocorrência Inválido",
    "Tipo de Número de Inscrição Inválido",
    "Número de Inscrição Inválido",
    "Agência Inválida",
    "Conta Corrente Inválida",
    "Nome do Sacado Inválido",
    "Nosso Número Fora da Faixa",
    "Endereço do Sacado Inválido",
    "CEP Fora de Faixa da Cidade",
    "Cidade Inválida",
    "Unidade da Federação Inválida",
    "CEP Inválido",
    "Data de Vencimento Inválida",
    "Data de Emissão Inválida",
    "Vencimento Anterior à Emissão",
    "Espécie de Documento Inválida",
    "Aceite Inválido",
    "Valor de Juros Inválido",
    "Data de Desconto Inválida",
    "Valor do Desconto Inválido",
    "Valor do IOF Inválido",
    "Valor do Abatimento Inválido",
    "Instrução de Cobrança Inválida",
    "Prazo de Protesto Inválido",
    "Nosso Número Com Dígito de Controle Errado",
    "Número do Documento Inválido",
    "Seu Número Inválido",
    "Nome do Sacador Avalista Inválido",
    "Inscrição do Sacador Avalista Inválida",
    "Título Já Cadastrado",
    "Título Não Cadastrado",
    "Desconto Maior que o Valor do Título",
    "Abatimento Maior que o Valor do Título",
    "Vencimento Alterado para Data Anterior",
    "Pedido de Protesto Não Permitido para o Título",
    "Título Com Ordem de Protesto Emitida",
    "Título Já Protestado",
    "Título Já Liquidado",
    "Ocorrência Não Permitida para Título em Cartório",
    "Valor do Título Não Numérico ou Zerado",
    "Data de Multa Inválida",
    "Percentual de Multa Inválido",
    "Código de Multa Inválido",
    "Data de Juros Inválida",
    "Código de Juros Inválido",
    "Data de Baixa Inválida",
    "Prazo de Baixa Inválido",
    "Carteira Inválida",
    "Título de Carteira Não Registrada",
    "Agência Cobradora Inválida",
    "Banco Cobrador Inválido",
    "Praça de Cobrança Não Atendida",
    "Sacado Igual ao Cedente",
    "Instrução Já Comandada",
    "Instrução Não Permitida para a Carteira",
    "Alteração de Vencimento Não Permitida",
    "Alteração de Valor Não Permitida",
    "Alteração de Seu Número Não Permitida",
    "Concessão de Abatimento Já Existente",
    "Cancelamento de Abatimento Inexistente",
    "Sustação de Protesto Não Permitida",
    "Título em Processo de Baixa",
    "Título em Cartório",
    "Cedente Bloqueado",
    "Conta Corrente Bloqueada",
    "Contrato de Cobrança Inexistente",
    "Cliente Não Cadastrado",
    "Cliente Sem Carteira Cadastrada",
    "Modalidade de Cobrança Inválida",
    "Número do Borderô Inválido",
    "Data do Borderô Inválida",
    "Tipo de Registro Inválido",
    "Sequência do Registro Inválida",
    "Registro Header Inválido",
    "Registro Trailer Inválido",
    "Título Já Baixado",
    "Data de Desconto Posterior ao Vencimento",
    "Desconto Não Permitido para a Carteira",
    "Valor Mínimo para Protesto Não Atingido",
    "E-mail do Sacado Inválido",
    "Telefone do Sacado Inválido",
    "Mensagem Inválida",
    "Número de Parcelas Inválido",
    "Quantidade de Moeda Inválida",
    "Valor da Moeda Inválido",
    "Cotação da Moeda Inválida",
    "Emissão do Boleto Pelo Banco Não Permitida",
    "Distribuição do Boleto Inválida",
    "Título Vendor Sem Equalização",
    "Taxa de Equalização Inválida",
    "Data de Equalização Inválida",
    "Débito Automático Não Permitido",
    "Conta de Débito Inválida",
    "Inclusão de Segunda Moeda Inválida",
    "Inclusão de Terceira Moeda Inválida",
};
static_assert(std::size(kMotivos) == 99);

} // namespace

QString motivoSafra(int codigo, bool proprio)
{
    const QString numero = QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0'));
    if (codigo == 115)
        return proprio ? QStringLiteral("115 - ESPÉCIE DOC INVÁLIDO PARA MODAL/RAMO DE ATIVIDADE (RESERVADO CTO)")
                       : QStringLiteral("115-Especie Doc Invalido Para Modal/Ramo de Atividade (Reservador Cto)");
    if (codigo < 1 || codigo > 99)
        return numero + QStringLiteral(" - Outros Motivos");
    const QString texto = QString::fromUtf8(kMotivos[codigo - 1]);
    if (!proprio)
        return numero + u'-' + removerAcentos(texto);
    return numero + (codigo <= 12 ? QStringLiteral("-") : QStringLiteral(" - ")) + texto.toUpper();
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSafra::TabelaDeOcorrencias() { return {&kOcorrenciasSafra}; }
QString TVORaBancoSafra::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return t == toRetornoRegistroRecusado ? motivoSafra(codigo, true) : QString();
}
TVORaTipoOcorrencia TVORaBancoSafra::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kRemessaSafra, codigo); }
QString TVORaBancoSafra::CodigoRemessa400(TVORaTipoOcorrencia t) { return codigoRemessa(kRemessaSafra, t); }
QString TVORaBancoSafra::CodigoRemessa240(TVORaTipoOcorrencia t) { return codigoRemessa(codigosRemessaSantander(c240), t); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSafraBradesco::TabelaDeOcorrencias() { return {&kOcorrenciasSafraBradesco}; }
QString TVORaBancoSafraBradesco::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int codigo)
{
    return motivoSafra(codigo, false);
}
TVORaTipoOcorrencia TVORaBancoSafraBradesco::CodOcorrenciaToTipoRemessa(int codigo)
{
    return tipoRemessa(std::span(kRemessaSafraBradesco).first(9), codigo);
}
QString TVORaBancoSafraBradesco::CodigoRemessa400(TVORaTipoOcorrencia t) { return codigoRemessa(kRemessaSafraBradesco, t); }

} // namespace quorel::bancos
