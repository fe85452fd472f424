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
    // The code each kind goes back to, worded as Banco do Brasil's.
    {2, toRetornoRegistroConfirmado, kTextoDoCodigo},
    {3, toRetornoRegistroRecusado, kTextoDoCodigo},
    {5, toRetornoLiquidadoSemRegistro, kTextoDoCodigo},
    {6, toRetornoLiquidado, kTextoDoCodigo},
    {8, toRetornoLiquidadoPorConta, kTextoDoCodigo},
    {8, toRetornoLiquidadoSaldoRestante, kTextoDoCodigo},
    {10, toRetornoBaixaSolicitada, kTextoDoCodigo},
    {11, toRetornoTituloEmSer, kTextoDoCodigo},
    {12, toRetornoAbatimentoConcedido, kTextoDoCodigo},
    {13, toRetornoAbatimentoCancelado, kTextoDoCodigo},
    {14, toRetornoVencimentoAlterado, kTextoDoCodigo},
    {15, toRetornoLiquidadoEmCartorio, kTextoDoCodigo},
    {16, toRetornoConfirmacaoAlteracaoJurosMora, kTextoDoCodigo},
    {19, toRetornoRecebimentoInstrucaoProtestar, kTextoDoCodigo},
    {20, toRetornoDebitoEmConta, kTextoDoCodigo},
    {21, toRetornoNomeSacadoAlterado, kTextoDoCodigo},
    {22, toRetornoEnderecoSacadoAlterado, kTextoDoCodigo},
    {23, toRetornoEntradaEmCartorio, kTextoDoCodigo},
    {24, toRetornoProtestoSustado, kTextoDoCodigo},
    {25, toRetornoJurosDispensados, kTextoDoCodigo},
    {28, toRetornoManutencaoTituloVencido, kTextoDoCodigo},
    {31, toRetornoDescontoConcedido, kTextoDoCodigo},
    {32, toRetornoDescontoCancelado, kTextoDoCodigo},
    {33, toRetornoDescontoRetificado, kTextoDoCodigo},
    {34, toRetornoAlterarDataDesconto, kTextoDoCodigo},
    {35, toRetornoRecebimentoInstrucaoAlterarJuros, kTextoDoCodigo},
    {36, toRetornoRecebimentoInstrucaoDispensarJuros, kTextoDoCodigo},
    {37, toRetornoDispensarIndexador, kTextoDoCodigo},
    {38, toRetornoDispensarPrazoLimiteRecebimento, kTextoDoCodigo},
    {39, toRetornoAlterarPrazoLimiteRecebimento, kTextoDoCodigo},
    {44, toRetornoChequeDevolvido, kTextoDoCodigo},
    {46, toRetornoChequePendenteCompensacao, kTextoDoCodigo},
    {72, toRetornoTipoCobrancaAlterado, kTextoDoCodigo},
    {96, toRetornoDespesasProtesto, kTextoDoCodigo},
    {97, toRetornoDespesasSustacaoProtesto, kTextoDoCodigo},
    {98, toRetornoDebitoCustasAntecipadas, kTextoDoCodigo},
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
    // The code each kind goes back to, worded as Banco do Brasil's.
    {2, toRetornoRegistroConfirmado, kTextoDoCodigo},
    {3, toRetornoRegistroRecusado, kTextoDoCodigo},
    {4, toRetornoTransferenciaCarteiraEntrada, kTextoDoCodigo},
    {5, toRetornoTransferenciaCarteiraBaixa, kTextoDoCodigo},
    {6, toRetornoLiquidado, kTextoDoCodigo},
    {9, toRetornoBaixaAutomatica, kTextoDoCodigo},
    {11, toRetornoTituloEmSer, kTextoDoCodigo},
    {12, toRetornoAbatimentoConcedido, kTextoDoCodigo},
    {13, toRetornoAbatimentoCancelado, kTextoDoCodigo},
    {14, toRetornoVencimentoAlterado, kTextoDoCodigo},
    {15, toRetornoBaixadoFrancoPagamento, kTextoDoCodigo},
    {17, toRetornoLiquidadoSemRegistro, kTextoDoCodigo},
    {19, toRetornoRecebimentoInstrucaoProtestar, kTextoDoCodigo},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, kTextoDoCodigo},
    {23, toRetornoEntradaEmCartorio, kTextoDoCodigo},
    {24, toRetornoRetiradoDeCartorio, kTextoDoCodigo},
    {25, toRetornoBaixaPorProtesto, kTextoDoCodigo},
    {26, toRetornoInstrucaoRejeitada, kTextoDoCodigo},
    {27, toRetornoAlteracaoUsoCedente, kTextoDoCodigo},
    {28, toRetornoDebitoTarifas, kTextoDoCodigo},
    {29, toRetornoOcorrenciasDoSacado, kTextoDoCodigo},
    {30, toRetornoAlteracaoDadosRejeitados, kTextoDoCodigo},
    {44, toRetornoChequeDevolvido, kTextoDoCodigo},
    {50, toRetornoChequePendenteCompensacao, kTextoDoCodigo},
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

const TabelaOcorrencias kOcorrencias {kAmzRetorno240, kAmzRetorno400, {}, textosOcorrenciasModeloBB(c240), textosOcorrenciasModeloBB(c400)};

} // namespace

const TabelaOcorrencias& TVORaBancoAmazonia::Ocorrencias() { return kOcorrencias; }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoAmazonia::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoAmazonia::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return textoMotivo(kAmzMotivos, Boleto().LayoutRemessa, t, codigo);
}

} // namespace quorel::bancos
