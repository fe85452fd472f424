// Banco da Amazônia occurrence and reason tables: data only. Texts are the bank's, letter for
// letter, their leading codes included.
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

const OcorrenciaBanco kAmzRetorno400[] = {
    // Codes read from a return.
    {2, toRetornoRegistroConfirmado, nullptr},
    {3, toRetornoRegistroRecusado, nullptr},
    {5, toRetornoLiquidadoSemRegistro, nullptr},
    {6, toRetornoLiquidado, nullptr},
    {7, toRetornoLiquidadoPorConta, nullptr},
    {8, toRetornoLiquidadoSaldoRestante, nullptr},
    {10, toRetornoBaixaSolicitada, nullptr},
    {11, toRetornoTituloEmSer, nullptr},
    {12, toRetornoAbatimentoConcedido, nullptr},
    {13, toRetornoAbatimentoCancelado, nullptr},
    {14, toRetornoVencimentoAlterado, nullptr},
    {15, toRetornoLiquidadoEmCartorio, nullptr},
    {16, toRetornoConfirmacaoAlteracaoJurosMora, nullptr},
    {19, toRetornoRecebimentoInstrucaoProtestar, nullptr},
    {20, toRetornoDebitoEmConta, nullptr},
    {21, toRetornoNomeSacadoAlterado, nullptr},
    {22, toRetornoEnderecoSacadoAlterado, nullptr},
    {23, toRetornoEntradaEmCartorio, nullptr},
    {24, toRetornoProtestoSustado, nullptr},
    {25, toRetornoJurosDispensados, nullptr},
    {28, toRetornoManutencaoTituloVencido, nullptr},
    {31, toRetornoDescontoConcedido, nullptr},
    {32, toRetornoDescontoCancelado, nullptr},
    {33, toRetornoDescontoRetificado, nullptr},
    {34, toRetornoAlterarDataDesconto, nullptr},
    {35, toRetornoRecebimentoInstrucaoAlterarJuros, nullptr},
    {36, toRetornoRecebimentoInstrucaoDispensarJuros, nullptr},
    {37, toRetornoDispensarIndexador, nullptr},
    {38, toRetornoDispensarPrazoLimiteRecebimento, nullptr},
    {39, toRetornoAlterarPrazoLimiteRecebimento, nullptr},
    {44, toRetornoChequeDevolvido, nullptr},
    {46, toRetornoChequePendenteCompensacao, nullptr},
    {72, toRetornoTipoCobrancaAlterado, nullptr},
    {96, toRetornoDespesasProtesto, nullptr},
    {97, toRetornoProtestoSustado, nullptr},
    {98, toRetornoDebitoCustasAntecipadas, nullptr},
    // The code and text each kind goes back to.
    {2, toRetornoRegistroConfirmado, "02-Confirmação de Entrada de Título"},
    {3, toRetornoRegistroRecusado, "03-Comando recusado"},
    {5, toRetornoLiquidadoSemRegistro, "05-Liquidado sem registro"},
    {6, toRetornoLiquidado, "06-Liquidação Normal"},
    {8, toRetornoLiquidadoPorConta, "08-Liquidação por Saldo"},
    {8, toRetornoLiquidadoSaldoRestante, "08-Liquidação por Saldo"},
    {10, toRetornoBaixaSolicitada, "10-Baixa Solicitada"},
    {11, toRetornoTituloEmSer, "11-Titulos em Ser"},
    {12, toRetornoAbatimentoConcedido, "12-Abatimento Concedido"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoVencimentoAlterado, "14-Alteração de Vencimento do Titulo"},
    {15, toRetornoLiquidadoEmCartorio, "15-Liquidação em Cartório"},
    {16, toRetornoConfirmacaoAlteracaoJurosMora, "16-Confirmação de alteração de juros de mora"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação de recebimento de instruções para protesto"},
    {20, toRetornoDebitoEmConta, "20-Débito em Conta"},
    {21, toRetornoNomeSacadoAlterado, "21-Alteração do Nome do Sacado"},
    {22, toRetornoEnderecoSacadoAlterado, "22-Alteração do Endereço do Sacado"},
    {23, toRetornoEntradaEmCartorio, "23-Indicação de encaminhamento a cartório"},
    {24, toRetornoProtestoSustado, "24-Sustar Protesto"},
    {25, toRetornoJurosDispensados, "25-Dispensar Juros"},
    {28, toRetornoManutencaoTituloVencido, "28-Manutenção de titulo vencido"},
    {31, toRetornoDescontoConcedido, "31-Conceder desconto"},
    {32, toRetornoDescontoCancelado, "32-Não conceder desconto"},
    {33, toRetornoDescontoRetificado, "33-Retificar desconto"},
    {34, toRetornoAlterarDataDesconto, "34-Alterar data para desconto"},
    {35, toRetornoRecebimentoInstrucaoAlterarJuros, "35-Cobrar multa"},
    {36, toRetornoRecebimentoInstrucaoDispensarJuros, "36-Dispensar multa"},
    {37, toRetornoDispensarIndexador, "37-Dispensar indexador"},
    {38, toRetornoDispensarPrazoLimiteRecebimento, "38-Dispensar prazo limite para recebimento"},
    {39, toRetornoAlterarPrazoLimiteRecebimento, "39-Alterar prazo limite para recebimento"},
    {44, toRetornoChequeDevolvido, "44-Título pago com cheque devolvido"},
    {46, toRetornoChequePendenteCompensacao, "46-Título pago com cheque, aguardando compensação"},
    {72, toRetornoTipoCobrancaAlterado, "72-Alteração de tipo de cobrança"},
    {96, toRetornoDespesasProtesto, "96-Despesas de Protesto"},
    {97, toRetornoDespesasSustacaoProtesto, "97-Despesas de Sustação de Protesto"},
    {98, toRetornoDebitoCustasAntecipadas, "98-Débito de Custas Antecipadas"},
};

const OcorrenciaBanco kAmzRetorno240[] = {
    // Codes read from a return.
    {2, toRetornoRegistroConfirmado, nullptr},
    {3, toRetornoRegistroRecusado, nullptr},
    {4, toRetornoTransferenciaCarteiraEntrada, nullptr},
    {5, toRetornoTransferenciaCarteiraBaixa, nullptr},
    {6, toRetornoLiquidado, nullptr},
    {9, toRetornoBaixaAutomatica, nullptr},
    {11, toRetornoTituloEmSer, nullptr},
    {12, toRetornoAbatimentoConcedido, nullptr},
    {13, toRetornoAbatimentoCancelado, nullptr},
    {14, toRetornoVencimentoAlterado, nullptr},
    {15, toRetornoBaixadoFrancoPagamento, nullptr},
    {17, toRetornoLiquidadoSemRegistro, nullptr},
    {19, toRetornoRecebimentoInstrucaoProtestar, nullptr},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, nullptr},
    {23, toRetornoEntradaEmCartorio, nullptr},
    {24, toRetornoRetiradoDeCartorio, nullptr},
    {25, toRetornoBaixaPorProtesto, nullptr},
    {26, toRetornoInstrucaoRejeitada, nullptr},
    {27, toRetornoAlteracaoUsoCedente, nullptr},
    {28, toRetornoDebitoTarifas, nullptr},
    {29, toRetornoOcorrenciasDoSacado, nullptr},
    {30, toRetornoAlteracaoDadosRejeitados, nullptr},
    {44, toRetornoChequeDevolvido, nullptr},
    {50, toRetornoChequePendenteCompensacao, nullptr},
    // The code and text each kind goes back to.
    {2, toRetornoRegistroConfirmado, "02 – Entrada confirmada"},
    {3, toRetornoRegistroRecusado, "03 – Entrada Rejeitada"},
    {4, toRetornoTransferenciaCarteiraEntrada, "04 – Transferência de Carteira/Entrada"},
    {5, toRetornoTransferenciaCarteiraBaixa, "05 – Transferência de Carteira/Baixa"},
    {6, toRetornoLiquidado, "06 – Liquidação"},
    {9, toRetornoBaixaAutomatica, "09 – Baixa"},
    {11, toRetornoTituloEmSer, "11 – Títulos em Carteira (em ser)"},
    {12, toRetornoAbatimentoConcedido, "12 – Confirmação Recebimento Instrução de Abatimento"},
    {13, toRetornoAbatimentoCancelado, "13 – Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {14, toRetornoVencimentoAlterado, "14 – Confirmação Recebimento Instrução Alteração de Vencimento"},
    {15, toRetornoBaixadoFrancoPagamento, "15 – Franco de Pagamento"},
    {17, toRetornoLiquidadoSemRegistro, "17 – Liquidação Após Baixa ou Liquidação Título Não Registrado"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19 – Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20 – Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {23, toRetornoEntradaEmCartorio, "23 – Remessa a Cartório"},
    {24, toRetornoRetiradoDeCartorio, "24 – Retirada de Cartório e Manutenção em Carteira"},
    {25, toRetornoBaixaPorProtesto, "25 – Protestado e Baixado"},
    {26, toRetornoInstrucaoRejeitada, "26 – Instrução Rejeitada"},
    {27, toRetornoAlteracaoUsoCedente, "27 – Confirmação do Pedido de Alteração de Outros Dados"},
    {28, toRetornoDebitoTarifas, "28 – Débito de Tarifas/Custas"},
    {29, toRetornoOcorrenciasDoSacado, "29 – Ocorrências do Sacado"},
    {30, toRetornoAlteracaoDadosRejeitados, "30 – Alteração de Dados Rejeitada"},
    {44, toRetornoChequeDevolvido, "44 – Título pago com cheque devolvido"},
    {50, toRetornoChequePendenteCompensacao, "50 – Título pago com cheque pendente de compensação"},
};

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

const TabelaOcorrencias kOcorrencias {kAmzRetorno240, kAmzRetorno400, {}};

} // namespace

const TabelaOcorrencias& TVORaBancoAmazonia::Ocorrencias() { return kOcorrencias; }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoAmazonia::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoAmazonia::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return textoMotivo(kAmzMotivos, Boleto().LayoutRemessa, t, codigo);
}

} // namespace quorel::bancos
