// Banco Inter's occurrence, remittance and rejection tables, which BS2 shares.
#include "finance/banks/bancointer_tabelas.h"
#include "finance/banks/bancoitau.h"

namespace quorel::bancos::tabelas_inter {

namespace {

const CodigoRemessa kRetornoPorTipo[] = {
    {2, toRetornoRegistroConfirmado},
    {3, toRetornoRegistroRecusado},
    {4, toRetornoAlteracaoDadosNovaEntrada},
    {5, toRetornoAlteracaoDadosBaixa},
    {6, toRetornoLiquidado},
    {7, toRetornoLiquidadoParcialmente},
    {7, toRetornoBaixaSimples},
    {8, toRetornoLiquidadoEmCartorio},
    {10, toRetornoBaixaPorTerSidoLiquidado},
    {11, toRetornoTituloEmSer},
    {12, toRetornoAbatimentoConcedido},
    {13, toRetornoAbatimentoCancelado},
    {14, toRetornoVencimentoAlterado},
    {15, toRetornoBaixaRejeitada},
    {16, toRetornoInstrucaoRejeitada},
    {17, toRetornoAlteracaoDadosRejeitados},
    {18, toRetornoCobrancaContratual},
    {19, toRetornoRecebimentoInstrucaoProtestar},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto},
    {21, toRetornoRecebimentoInstrucaoNaoProtestar},
    {23, toRetornoEncaminhadoACartorio},
    {24, toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente},
    {25, toRetornoAlegacaoDoSacado},
    {26, toRetornoTarifaAvisoCobranca},
    {27, toRetornoTarifaExtratoPosicao},
    {28, toRetornoTarifaDeRelacaoDasLiquidacoes},
    {29, toRetornoTarifaDeManutencaoDeTitulosVencidos},
    {30, toRetornoDebitoTarifas},
    {32, toRetornoBaixaPorProtesto},
    {33, toRetornoCustasProtesto},
    {34, toRetornoCustasSustacao},
    {35, toRetornoCustasCartorioDistribuidor},
    {36, toRetornoCustasEdital},
    {37, toRetornoTarifaEmissaoBoletoEnvioDuplicata},
    {38, toRetornoTarifaInstrucao},
    {39, toRetornoTarifaOcorrencias},
    {40, toRetornoTarifaMensalEmissaoBoletoEnvioDuplicata},
    {41, toRetornoDebitoMensalTarifasExtradoPosicao},
    {42, toRetornoDebitoMensalTarifasOutrasInstrucoes},
    {43, toRetornoDebitoMensalTarifasManutencaoTitulosVencidos},
    {44, toRetornoDebitoMensalTarifasOutrasOcorrencias},
    {45, toRetornoDebitoMensalTarifasProtestos},
    {46, toRetornoDebitoMensalTarifasSustacaoProtestos},
    {47, toRetornoBaixaTransferenciaParaDesconto},
    {48, toRetornoCustasSustacaoJudicial},
    {51, toRetornoTarifaMensalRefEntradasBancosCorrespCarteira},
    {52, toRetornoTarifaMensalBaixasCarteira},
    {53, toRetornoTarifaMensalBaixasBancosCorrespCarteira},
    {54, toRetornoTarifaMensalLiquidacoesCarteira},
    {55, toRetornoTarifaMensalLiquidacoesBancosCorrespCarteira},
    {56, toRetornoCustasIrregularidade},
    {57, toRetornoInstrucaoCancelada},
    {59, toRetornoBaixaCreditoCCAtravesSispag},
    {60, toRetornoEntradaRejeitadaCarne},
    {61, toRetornoTarifaEmissaoAvisoMovimentacaoTitulos},
    {62, toRetornoDebitoMensalTarifaAvisoMovimentacaoTitulos},
    {63, toRetornoTituloSustadoJudicialmente},
    {64, toRetornoEntradaConfirmadaRateioCredito},
    {65, toRetornoChequePendenteCompensacao},
    {69, toRetornoChequeDevolvido},
    {71, toRetornoEntradaRegistradaAguardandoAvaliacao},
    {72, toRetornoBaixaCreditoCCAtravesSispagSemTituloCorresp},
    {73, toRetornoConfirmacaoEntradaCobrancaSimples},
    {74, toRetornoInstrucaoNegativacaoExpressaRejeitada},
    {75, toRetornoConfRecebimentoInstEntradaNegativacaoExpressa},
    {76, toRetornoChequeCompensado},
    {77, toRetornoConfRecebimentoInstExclusaoEntradaNegativacaoExpressa},
    {78, toRetornoConfRecebimentoInstCancelamentoNegativacaoExpressa},
    {79, toRetornoNegativacaoExpressaInformacional},
    {80, toRetornoConfEntradaNegativacaoExpressaTarifa},
    {82, toRetornoConfCancelamentoNegativacaoExpressaTarifa},
    {83, toRetornoConfExclusaoEntradaNegativacaoExpressaPorLiquidacaoTarifa},
    {85, toRetornoTarifaPorBoletoAte03EnvioCobrancaAtivaEletronica},
    {86, toRetornoTarifaEmailCobrancaAtivaEletronica},
    {87, toRetornoTarifaSMSCobrancaAtivaEletronica},
    {88, toRetornoTarifaMensalPorBoletoAte03EnvioCobrancaAtivaEletronica},
    {89, toRetornoTarifaMensalEmailCobrancaAtivaEletronica},
    {90, toRetornoTarifaMensalSMSCobrancaAtivaEletronica},
    {91, toRetornoTarifaMensalExclusaoEntradaNegativacaoExpressa},
    {92, toRetornoTarifaMensalCancelamentoNegativacaoExpressa},
    {93, toRetornoTarifaMensalExclusaoNegativacaoExpressaPorLiquidacao},
};

// The reasons the bank words in its manual; a code listed without a text here reads as its
// code and " - Outros Motivos", as any code the bank does not list.
const MotivoBanco kMotivos[] = {
    {toRetornoAlegacaoDoSacado, 1313, "SOLICITA A PRORROGAÇÃO DO VENCIMENTO PARA"},
    {toRetornoAlegacaoDoSacado, 1339, "NÃO RECEBEU A MERCADORIA"},
    {toRetornoAlegacaoDoSacado, 1461, "QUE PAGARÁ O TÍTULO EM:"},
    {toRetornoAlegacaoDoSacado, 1826, "ENDEREÇO DE E-MAIL INVÁLIDO. BLOQUETO ENVIADO PELO CORREIO"},
    {toRetornoAlteracaoDadosRejeitados, 2, "AGÊNCIA COBRADORA INVÁLIDA OU COM O MESMO CONTEÚDO"},
    {toRetornoAlteracaoDadosRejeitados, 11, "CEP INVÁLIDO"},
    {toRetornoAlteracaoDadosRejeitados, 81, "ALTERAÇÃO BLOQUEADA - TÍTULO COM PROTESTO"},
    {toRetornoBaixaRejeitada, 1, "CARTEIRA/Nº NÚMERO NÃO NUMÉRICO"},
    {toRetornoBaixaRejeitada, 8, "SOLICITAÇÃO DE BAIXA PARA TÍTULO EM FLOATING"},
    {toRetornoChequeDevolvido, 11, "CHEQUE SEM FUNDOS - PRIMEIRA APRESENTAÇÃO - PASSÍVEL DE REAPRESENTAÇÃO: SIM"},
    {toRetornoChequeDevolvido, 44, "CHEQUE PRESCRITO - PASSÍVEL DE REAPRESENTAÇÃO: NÃO"},
    {toRetornoCobrancaContratual, 41, "AUTOMATICAMENTE REJEITADA"},
    {toRetornoRegistroRecusado, 3, "AG. COBRADORA -NÃO FOI POSSÍVEL ATRIBUIR A AGÊNCIA PELO CEP OU CEP INVÁLIDO"},
    {toRetornoRegistroRecusado, 7, "VALOR DO TÍTULO -VALOR DO TÍTULO MAIOR QUE 10.000.000,00"},
    {toRetornoRegistroRecusado, 15, "NOSSO NÚMERO -NOSSO NÚMERO EM DUPLICIDADE NO MESMO MOVIMENTO"},
    {toRetornoRegistroRecusado, 99,
     "FLASH INVÁLIDO -CONTA DE COBRANÇA COM FLASH CADASTRADO E SEM REGISTRO DE MENSAGEM CORRESPONDENTE"},
    {toRetornoInstrucaoCancelada, 1156, "NÃO PROTESTAR"},
    {toRetornoInstrucaoCancelada, 2261, "DISPENSAR JUROS/COMISSÃO DE PERMANÊNCIA"},
    {toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, 1610, "DOCUMENTAÇÃO SOLICITADA AO CEDENTE"},
    {toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, 3483, "TÍTULO ACEITO FALTA CPF ASSINANTE CHEQUE"},
    {toRetornoInstrucaoRejeitada, 1, "INSTRUÇÃO/OCORRÊNCIA NÃO EXISTENTE"},
    {toRetornoInstrucaoRejeitada, 23, "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
    {toRetornoInstrucaoRejeitada, 26, "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
    {toRetornoInstrucaoRejeitada, 37, "INSTRUÇÃO NÃO PERMITIDA PARA A CARTEIRA"},
    {toRetornoRegistroConfirmado, 1, "CEP SEM ATENDIMENTO DE PROTESTO NO MOMENTO"},
};

} // namespace

std::span<const CodigoRemessa> codigosRetorno() { return kRetornoPorTipo; }
std::span<const CodigoRemessa> codigosRemessa() { return CodigosRemessaLidosItau(false); }

QString codigoDoTipo(std::span<const CodigoRemessa> lista, TVORaTipoOcorrencia t)
{
    for (const CodigoRemessa& c : lista)
        if (c.tipo == t)
            return QStringLiteral("%1").arg(c.codigo, 2, 10, QLatin1Char('0'));
    return {};
}

QString descricao(const QString& codigo)
{
    if (codigo.isEmpty())
        return QStringLiteral("Ocorrência não identificada");
    static const std::pair<const char*, const char*> kTextos[] = {
        {"02", "02-Entrada Confirmada"}, {"03", "03-Entrada Rejeitada"}, {"06", "06-Liquidação Normal"}, {"07", "07-Baixa Simples"}};
    for (const auto& [c, texto] : kTextos)
        if (codigo == QLatin1StringView(c))
            return QString::fromUtf8(texto);
    return {};
}

QString motivo(TVORaTipoOcorrencia t, int codigo)
{
    // Carnê entries are refused with the reasons of any refused entry.
    const TVORaTipoOcorrencia grupo = t == toRetornoEntradaRejeitadaCarne ? toRetornoRegistroRecusado : t;
    return motivoRejeicao({std::span<const MotivoBanco>(kMotivos)}, grupo, codigo);
}

} // namespace quorel::bancos::tabelas_inter
