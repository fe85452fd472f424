// The occurrence, remittance and rejection tables of C6 Bank, Pefisa and Fibra.
#include "finance/banks/bancoc6_tabelas.h"

namespace quorel::bancos::tabelas_c6 {

namespace {

const OcorrenciaBanco kOcorrenciasC6[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {4, toRetornoAlteracaoDadosNovaEntrada, "04-Alteração de Dados (Entrada)"},
    {5, toRetornoAlteracaoDadosBaixa, "05-Alteração de Dados (Baixa)"},
    {6, toRetornoLiquidado, "06-Liquidação Normal"},
    {7, toRetornoLiquidadoAposBaixaOuNaoRegistro, "07-Liquidação após Baixa"},
    {8, toRetornoLiquidadoEmCartorio, "08-Liquidação em Cartório"},
    {9, toRetornoBaixaSimples, "09-Baixa Simples"},
    {10, toRetornoBaixadoViaArquivo, "10-Baixa comandada do cliente arquivo"},
    {12, toRetornoAbatimentoConcedido, "12-Abatimento Concedido"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoVencimentoAlterado, "14-Vencimento Alterado"},
    {15, toRetornoBaixaRejeitada, "15-Baixa rejeitada"},
    {16, toRetornoInstrucaoRejeitada, "16-Instrução rejeitada"},
    {17, toRetornoAlteracaoDadosRejeitados, "17-Alterações de dados rejeitados"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirma instrução de protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirma instruão de sustação de protesto"},
    {21, toRetornoRecebimentoInstrucaoNaoProtestar, "21-Confirma instrução de não protestar"},
    {23, toRetornoEncaminhadoACartorio, "23-Protesto enviado a cartório"},
    {32, toRetornoBaixaPorProtesto, "32-Baixa por ter sido protestado"},
    {35, toRetornoAlegacaoDoSacado, "35-Alegações do sacado"},
    {36, toRetornoCustasEdital, "36-Custas de Edital"},
    {37, toRetornoCustasSustacaoJudicial, "37-Custas de sustação judicial"},
    {38, toRetornoTituloSustadoJudicialmente, "38-Título sustado judicialmente"},
    {65, toRetornoChequePendenteCompensacao, "65-Pagamento com Cheque - Aguardando compensação"},
    {69, toRetornoChequeDevolvido, "69-Cancelamento de Liquidação por Cheque Devolvido"},
    {71, toRetornoDevolvidoPeloCartorio, "71-Protesto cancelado pelo Cartório"},
    {75, toRetornoLiquidadoParcialmente, "75-Pagamento Parcial"},
    {90, toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, "90-Instrução de Protesto Rejeitada"},
    {95, toRetornoAlteracaoUsoCedente, "95-Troca Uso Empresa"},
    {96, toRetornoTarifaExtratoPosicao, "96-Emissão Extrato Mov. Carteira"},
    {97, toRetornoDespesasSustacaoProtesto, "97-Tarifa de sustação de protesto"},
    {98, toRetornoDespesasProtesto, "98-Tarifa de protesto"},
    {99, toRetornoCustasProtesto, "99-Custas de protesto"},
};

// Pefisa's (and Fibra's) codes: C6's with seven kinds of their own. Their descriptions are the
// engine's (empty).
const OcorrenciaBanco kOcorrenciasPefisa[] = {
    {2, toRetornoRegistroConfirmado, ""},
    {3, toRetornoRegistroRecusado, ""},
    {4, toRetornoAlteracaoDadosNovaEntrada, ""},
    {5, toRetornoAlteracaoDadosBaixa, ""},
    {6, toRetornoLiquidado, ""},
    {7, toRetornoLiquidadoAposBaixaOuNaoRegistro, ""},
    {8, toRetornoLiquidadoEmCartorio, ""},
    {9, toRetornoBaixaSimples, ""},
    {10, toRetornoBaixadoViaArquivo, ""},
    {12, toRetornoAbatimentoConcedido, ""},
    {13, toRetornoAbatimentoCancelado, ""},
    {14, toRetornoVencimentoAlterado, ""},
    {15, toRetornoBaixaRejeitada, ""},
    {16, toRetornoInstrucaoRejeitada, ""},
    {17, toRetornoAlteracaoDadosRejeitados, ""},
    {19, toRetornoRecebimentoInstrucaoProtestar, ""},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, ""},
    {21, toRetornoConfInstrucaoNaoProtestar, ""},
    {23, toRetornoEncaminhadoACartorio, ""},
    {32, toRetornoBaixaPorProtesto, ""},
    {35, toRetornoAlegacaoDoSacado, ""},
    {36, toRetornoCustasEdital, ""},
    {37, toRetornoCustasSustacaoJudicial, ""},
    {38, toRetornoSustadoJudicial, ""},
    {65, toRetornoChequePendenteCompensacao, ""},
    {69, toRetornoChequeDevolvido, ""},
    {71, toRetornoEstornoProtesto, ""},
    {72, toRetornoBaixaAutomatica, ""},
    {74, toRetornoConfirmacaoCancelamentoBaixaAutomatica, ""},
    {75, toRetornoLiquidadoParcialmente, ""},
    {90, toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, ""},
    {95, toRetornoAlteracaoUsoCedente, ""},
    {96, toRetornoTarifaExtratoPosicao, ""},
    {97, toRetornoCustasSustacao, ""},
    {98, toRetornoTarifaInstrucao, ""},
    {99, toRetornoCustasProtesto, ""},
};

const CodigoRemessa kRemessaC6[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarUsoEmpresa},
    {9, toRemessaProtestar},
    {10, toRemessaNaoProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
    {19, toRemessaCancelarInstrucaoProtesto},
    {31, toRemessaOutrasOcorrencias},
    {34, toRemessaBaixaporPagtoDiretoCedente},
    {90, toRemessaOutrasAlteracoes},
};

const CodigoRemessa kRemessaPefisa[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarUsoEmpresa},
    {9, toRemessaProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
    {19, toRemessaCancelarInstrucaoProtesto},
    {31, toRemessaOutrasAlteracoes},
};

const CodigoRemessa kRemessaFibra[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
};

// Reasons under the kinds that name them. The bank words more codes than these; one it does not
// word here reads as its code and " - Outros Motivos".
const MotivoBanco kMotivosPorTipo[] = {
    {toRetornoAlegacaoDoSacado, 9238, "9238-Pagador Rejeita Boleto"},
    {toRetornoAlegacaoDoSacado, 9239, "9239-Pagador Aceita Boleto"},
    {toRetornoAlteracaoDadosRejeitados, 9052, "9052-Data de desconto 2 inválida"},
    {toRetornoBaixadoViaArquivo, 0, "0000-Baixa comandada cliente arquivo"},
    {toRetornoLiquidado, 9105, "9105-Crédito retido"},
    {toRetornoLiquidado, 9210, "9210-Liquidação em cheque"},
    {toRetornoLiquidadoParcialmente, 9105, "9105-Crédito retido"},
    {toRetornoRegistroRecusado, 9021, "9021-Digito do nosso numero inválido"},
    {toRetornoRegistroRecusado, 9052, "9052-Data de desconto 2 inválida"},
    {toRetornoRegistroRecusado, 9090, "9090-Entrada - nosso número já está sendo utilizado para mesmo banco/conta"},
    {toRetornoRegistroRecusado, 9999, "9999-Cep do sacado inválido"},
    {toRetornoTituloSustadoJudicialmente, 0, "0000-Título sustado judicialmente"},
};

// Reasons any kind may carry.
const TextoMotivo kMotivosGerais[] = {
    {9024, "9024-Identificação do título inválida"},
    {9036, "9036-Agência inválida"},
    {9052, "9052-Data de desconto inválida"},
};

} // namespace

const TabelaOcorrencias& ocorrenciasC6()
{
    static const TabelaOcorrencias t {{}, {}, kOcorrenciasC6};
    return t;
}

const TabelaOcorrencias& ocorrenciasPefisa()
{
    static const TabelaOcorrencias t {{}, {}, kOcorrenciasPefisa};
    return t;
}

std::span<const CodigoRemessa> remessaC6() { return kRemessaC6; }
std::span<const CodigoRemessa> remessaPefisa() { return kRemessaPefisa; }
std::span<const CodigoRemessa> remessaFibra() { return kRemessaFibra; }

QString motivo(TVORaTipoOcorrencia t, int codigo)
{
    for (const MotivoBanco& m : kMotivosPorTipo)
        if (m.tipo == t && m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    for (const TextoMotivo& m : kMotivosGerais)
        if (m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    return QStringLiteral("%1").arg(codigo, 4, 10, QLatin1Char('0')) + QStringLiteral(" - Outros Motivos");
}

} // namespace quorel::bancos::tabelas_c6
