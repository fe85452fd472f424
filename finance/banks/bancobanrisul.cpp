#include "finance/banks/bancobanrisul.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// ---------------------------------------------------------------- occurrence tables

// The codes both layouts share are repeated in each list with that layout's wording; a row
// without text is read only (the kind goes back to no code of its own).
const OcorrenciaBanco kOcorrencias240[] = {
    {2, toRetornoRegistroConfirmado, "02–Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03–Entrada Rejeitada"},
    {4, toRetornoTransferenciaCarteira, "04–Reembolso e Transf. ou Transf. de Carteira"},
    {5, toRetornoReembolsoDevolucaoDescontoVendor, "05–Reembolso e Devolucao Desconto e Vendor"},
    {6, toRetornoLiquidado, "06–Liquidação"},
    {7, toRetornoLiquidadoParcialmente, nullptr},
    {9, toRetornoBaixado, "09–Baixa"},
    {11, toRetornoTituloEmSer, "11–Títulos em Carteira (em ser)"},
    {12, toRetornoAbatimentoConcedido, "12–Confirmação Recebimento Instrução de Abatimento"},
    {13, toRetornoAbatimentoCancelado, "13–Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {14, toRetornoVencimentoAlterado, "14–Confirmação Recebimento Instrução Alteração de Vencimento"},
    {15, toRetornoProtestoImediatoFalencia, "15–Confirmação de Protesto Imediato por Falencia"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17–Liquidação Após Baixa ou Liquidação Título Não Registrado"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19–Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoInstrucaoCancelada, "20–Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {23, toRetornoEntradaEmCartorio, "23–Remessa a Cartório"},
    {24, toRetornoReservado, "24–Reservado"},
    {25, toRetornoBaixaPorProtesto, "25–Protestado e Baixado"},
    {26, toRetornoInstrucaoRejeitada, "26–Instrução Rejeitada"},
    {27, toRetornoDadosAlterados, "27–Confirmação do Pedido de Alteração de Outros Dados"},
    {28, toRetornoDebitoTarifas, "28–Débito de Tarifas/Custo"},
    {30, toRetornoAlteracaoDadosRejeitados, "30–Alteração de Dados Rejeitada"},
    {999, toRetornoEmTransito, "AB – Cobrança a Creditar (em trânsito)*"},
};

const OcorrenciaBanco kOcorrencias400[] = {
    {2, toRetornoRegistroConfirmado, "02–Confirmação de entrada"},
    {3, toRetornoRegistroRecusado, "03–Entrada Rejeitada"},
    {4, toRetornoBaixaLiquidadoEdital, "04-Baixa de Título Liquidado por Edital"},
    {6, toRetornoLiquidado, "06-Liquidação Normal"},
    {7, toRetornoLiquidadoParcialmente, "07-Liquidação Parcial"},
    {8, toRetornoLiquidadoSaldoRestante, "08-Baixa por Pagamento, Liquidação pelo Saldo"},
    {10, toRetornoBaixadoInstAgencia, "10-Baixado Conforme Instruções"},
    {12, toRetornoAbatimentoConcedido, "12-Concessão de Abatimento"},
    {13, toRetornoAbatimentoCancelado, "13-Cancelamento de Abatimento"},
    {14, toRetornoVencimentoAlterado, "14-Vencimento Alterado"},
    {15, toRetornoLiquidadoEmCartorio, "15-Pagamento em Cartório"},
    {16, toRetornoDadosAlterados, "16-Alteração de Dados"},
    {18, toRetornoAlteracaoInstrucao, "18-Alteração de Instruções"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação de Instrução Protesto"},
    {20, toRetornoInstrucaoCancelada, "20-Confirmação de Instrução para Sustar Protesto"},
    {21, toRetornoAguardandoAutorizacaoProtestoEdital, "21-Aguardando Autorização para Protesto por Edital"},
    {22, toRetornoProtestoSustado, "22-Protesto Sustado por Alteração de Vencimento e Prazo de Cartório"},
    {23, toRetornoEntradaEmCartorio, "23-Confirmação da Entrada em Cartório"},
    {25, toRetornoBaixadoPorDevolucao, "25-Devolução, Liquidado Anteriormente"},
    {26, toRetornoDevolvidoPeloCartorio, "26-Devolvido pelo Cartório - Erro de Informação"},
    {30, toRetornoCobrancaCreditar, "30-Cobrança a Creditar"},
    {31, toRetornoTransitoPagoCartorio, "31-Título em Trânsito pago em Cartório"},
    {32, toRetornoReembolsoTransferenciaDescontoVendor, "32-Reembolso e Transferência Desconto e Vendor ou Carteira em Garantia"},
    {33, toRetornoReembolsoDevolucaoDescontoVendor, "33-Reembolso e Devolução Desconto e Vendor"},
    {34, toRetornoReembolsoNaoEfetuado, "34-Reembolso não Efetuado por Falta de Saldo"},
    {40, toRetornoBaixaPorProtesto, "40-Baixa de Títulos Protestados"},
    {41, toRetornoDespesasProtesto, "41-Despesas de Aponte"},
    {42, toRetornoRecebimentoInstrucaoAlterarDados, "42-Alteração de Título"},
    {43, toRetornoRelacaoDeTitulos, "43-Relação de Títulos"},
    {44, toRetornoDebitoMensalTarifasManutencaoTitulosVencidos, "44-Manutenção Mensal"},
    {45, toRetornoSustacaoEnvioCartorio, "45-Sustação de Cartório e Envio de Título a Cartório"},
    {46, toRetornoDebitoTarifas, "46-Fornecimento de Formulário Pré-Impresso"},
    {47, toRetornoPagadorDDA, "47-Confirmação de Entrada-Pagador DDA"},
    {68, toRetornoAcertoDadosRateioCredito, "68-Acerto dos Dados do Rateio de Crédito"},
    {69, toRetornoCancelamentoDadosRateio, "69-Cancelamento dos Dados do Rateio"},
    {999, toRetornoEmTransito, nullptr},
};

const TabelaOcorrencias kOcorrencias {kOcorrencias240, kOcorrencias400, {}};

// What a remittance instruction reads back as (the CNAB 400 instruction codes).
const CodigoRemessa kRemessa400[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {10, toRemessaSustarProtesto},
    {16, toRemessaAlterarNumeroDiasProtesto},
};

const CodigoRemessa kRemessa240[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
    {19, toRemessaCancelarInstrucaoProtesto},
    {31, toRemessaOutrasOcorrencias},
};

// Reasons, each list under the kind that stands for its group (rejections, settlements).
const MotivoBanco kMotivos[] = {
    {toRetornoRegistroRecusado, 1, "01-Código do Banco inválido"},
    {toRetornoRegistroRecusado, 2, "02-Agencia/Conta/Numero de controle - Invalido cobranca partilhada"},
    {toRetornoRegistroRecusado, 4, "04-Código do movimento nao permitido para a carteira"},
    {toRetornoRegistroRecusado, 5, "05-Código do movimento inválido"},
    {toRetornoRegistroRecusado, 8, "08-Nosso Número inválido"},
    {toRetornoRegistroRecusado, 9, "09-Nosso Número duplicado"},
    {toRetornoRegistroRecusado, 10, "10-Carteira inválida"},
    {toRetornoRegistroRecusado, 15, "15-Características da cobrança incompatíveis - Analisar motivos(*)"},
    {toRetornoRegistroRecusado, 16, "16-Data de vencimento inválida - Analisar motivos(*)"},
    {toRetornoRegistroRecusado, 17, "17-Data de vencimento anterior a data de emissão"},
    {toRetornoRegistroRecusado, 18, "18-Vencimento fora do prazo de operação"},
    {toRetornoRegistroRecusado, 20, "20-Valor do título inválido (não numérico)"},
    {toRetornoRegistroRecusado, 21, "21-Espécie de título inválida (arquivo de registro)"},
    {toRetornoRegistroRecusado, 23, "23-Aceite inválido - verifica conteúdo válido"},
    {toRetornoRegistroRecusado, 24, "24-Data de emissão inválida - verifica se a data é numérica e se está no formato válido"},
    {toRetornoRegistroRecusado, 25, "25-Data de emissão posterior à data de processamento"},
    {toRetornoRegistroRecusado, 26, "26-Código de juros de mora inválido"},
    {toRetornoRegistroRecusado, 27, "27-Valor/Taxa de juros de mora inválido"},
    {toRetornoRegistroRecusado, 28, "28-Código de desconto inválido"},
    {toRetornoRegistroRecusado, 29, "29-Valor do desconto maior ou igual ao valor do título"},
    {toRetornoRegistroRecusado, 30, "30-Desconto a conceder não confere - Analisar motivos(*)"},
    {toRetornoRegistroRecusado, 32, "32-Valor de IOF inválido - Analisar motivos(*)"},
    {toRetornoRegistroRecusado, 33, "33-Valor do abatimento inválido - Analisar motivos(*)"},
    {toRetornoRegistroRecusado, 34, "34-Valor do abatimento maior ou igual ao valor do título"},
    {toRetornoRegistroRecusado, 37, "37-Código para protesto inválido - rejeita o título se o campo for diferente de branco,0,1 ou 3"},
    {toRetornoRegistroRecusado, 38, "38-Prazo para protesto inválido - se o código for 1 verifica se o campo é numérico"},
    {toRetornoRegistroRecusado, 39, "39-Pedido de protesto não permitido para o título - não permite protesto para as carteiras R,S,N e X"},
    {toRetornoRegistroRecusado, 40, "40-Título com ordem de protesto emitida (para retorno de alteração)"},
    {toRetornoRegistroRecusado, 41, "41-Pedido de cancelamento/sustação de protesto inválido"},
    {toRetornoRegistroRecusado, 42, "42-Código para baixa/devolução ou instrução inválido - verifica se o código é branco,0,1 ou 2"},
    {toRetornoRegistroRecusado, 43, "43-Prazo para baixa/devolução inválido - se o código é 1 verifica se o campo prazo é numérico"},
    {toRetornoRegistroRecusado, 44, "44-Código da moeda inválido"},
    {toRetornoRegistroRecusado, 45, "45-Nome do Pagador inválido ou alteração do Pagador não permitida"},
    {toRetornoRegistroRecusado, 46, "46-Tipo/número de inscrição do Pagador inválido"},
    {toRetornoRegistroRecusado, 47, "47-Endereço não informado ou alteração de endereço não permitida"},
    {toRetornoRegistroRecusado, 48, "48-CEP inválido ou alteração de CEP não permitida"},
    {toRetornoRegistroRecusado, 49, "49-CEP sem praça de cobrança ou alteração de cidade não permitida"},
    {toRetornoRegistroRecusado, 50, "50-CEP referente a um Banco correspondente"},
    {toRetornoRegistroRecusado, 52, "52-UF inválida ou alteração de UF não permitida"},
    {toRetornoRegistroRecusado, 53, "53-Tipo/número de inscrição do Sacador/Avalista inválido"},
    {toRetornoRegistroRecusado, 54, "54-Sacador/Avalista não informado - para a espécie AD o nome do Sacador é obrigatório"},
    {toRetornoRegistroRecusado, 57, "57-Código da multa inválido"},
    {toRetornoRegistroRecusado, 58, "58-Data da multa inválida"},
    {toRetornoRegistroRecusado, 59, "59-Valor/Percentual da multa inválido"},
    {toRetornoRegistroRecusado, 60, "60-Movimento para título não cadastrado - alteração ou devolução"},
    {toRetornoRegistroRecusado, 62, "62-Tipo de impressão inválido - Segmento 3S - Analisar motivos(*)"},
    {toRetornoRegistroRecusado, 63, "63-Entrada de título já cadastrado"},
    {toRetornoRegistroRecusado, 79, "79-Data de juros de mora inválido - valida data ou prazo na instrução de juros"},
    {toRetornoRegistroRecusado, 80, "80-Data do documento inválida - valida data ou prazo da instrução de desconto"},
    {toRetornoRegistroRecusado, 81, "81-CEP inválido do Sacador"},
    {toRetornoRegistroRecusado, 83, "83-Tipo/número de inscrição do Sacador inválido"},
    {toRetornoRegistroRecusado, 84, "84-Sacador não informado"},
    {toRetornoRegistroRecusado, 86, "86-Seu número inválido (para retorno de alteração)"},
    {toRetornoBaixado, 9, "Comandado Banco"},
    {toRetornoBaixado, 10, "Comandado cliente Arquivo"},
    {toRetornoBaixado, 11, "Comandado cliente On-Line"},
    {toRetornoBaixado, 12, "Decurso prazo - cliente"},
    {toRetornoDebitoTarifas, 1, "Tarifa de extrato de posição"},
    {toRetornoDebitoTarifas, 2, "Tarifa de manutenção de título vencido"},
    {toRetornoDebitoTarifas, 3, "Tarifa de sustação e envio para cartório"},
    {toRetornoDebitoTarifas, 4, "Tarifa de protesto"},
    {toRetornoDebitoTarifas, 5, "Tarifa de outras instruções"},
    {toRetornoDebitoTarifas, 6, "Tarifa de outras ocorrências(Registro/Liquidação)"},
    {toRetornoDebitoTarifas, 7, "Tarifa de envio de duplicata ao sacado"},
    {toRetornoDebitoTarifas, 8, "Custas de protesto"},
    {toRetornoDebitoTarifas, 9, "Custas de Sustação de Protesto"},
    {toRetornoDebitoTarifas, 10, "Custas do cartório distribuidor"},
    {toRetornoDebitoTarifas, 11, "Reservado"},
    {toRetornoLiquidado, 1, "Por saldo - Reservado"},
    {toRetornoLiquidado, 2, "Por conta (parcial)"},
    {toRetornoLiquidado, 3, "No próprio banco"},
    {toRetornoLiquidado, 4, "Compensação Eletrônica"},
    {toRetornoLiquidado, 5, "Compensação Convencional"},
    {toRetornoLiquidado, 6, "Por meio Eletrônico"},
    {toRetornoLiquidado, 7, "Reservado"},
    {toRetornoLiquidado, 8, "Em Cartório"},
    {toRetornoTituloEmSer, 70, "Título não selecionado por erro no CNPJ/CPF ou endereço"},
    {toRetornoTituloEmSer, 76, "Banco aguarda cópia autenticada do documento"},
    {toRetornoTituloEmSer, 77, "Título selecionado falta seu número"},
    {toRetornoTituloEmSer, 78, "Título rejeitado pelo cartório por estar irregular"},
    {toRetornoTituloEmSer, 79, "Título não selecionado - praça não atendida"},
    {toRetornoTituloEmSer, 80, "Cartório aguarda autorização para protestar por edital"},
    {toRetornoTituloEmSer, 90, "Protesto sustado por solicitação do cedente"},
    {toRetornoTituloEmSer, 91, "Protesto sustado por alteração no vencimento"},
    {toRetornoTituloEmSer, 92, "Aponte cobrado de título sustado"},
    {toRetornoTituloEmSer, 93, "Protesto sustado por alteração no prazo do protesto"},
    {toRetornoTituloEmSer, 95, "Entidade Pública"},
    {toRetornoTituloEmSer, 97, "Título em cartório"},
};

// The kind whose reason list a kind reads.
TVORaTipoOcorrencia banrisulGrupoMotivo(TVORaTipoOcorrencia t)
{
    switch (t) {
    case toRetornoInstrucaoRejeitada:
    case toRetornoAlteracaoDadosRejeitados: return toRetornoRegistroRecusado;
    case toRetornoLiquidadoAposBaixaOuNaoRegistro: return toRetornoLiquidado;
    default: return t;
    }
}

const QString kSegmentoSemNumero = QStringLiteral("*****");

const LayoutRegistro& banrisulHeaderArquivo240()
{
    static const LayoutRegistro l("Banrisul - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                        {33, 13, F::N, "Convenio"},
                                                                                                        {46, 7, F::Brancos, ""},
                                                                                                        {53, 1, F::Literal, "0"},
                                                                                                        {54, 4, F::N, "Agencia"},
                                                                                                        {58, 1, F::R, "DigitoAgencia"},
                                                                                                        {103, 30, F::A, "NomeBanco"},
                                                                                                        {144, 14, F::N, "DataHora"},
                                                                                                    });
    return l;
}

const LayoutRegistro& banrisulHeaderLote240()
{
    static const LayoutRegistro l("Banrisul - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                  {12, 2, F::A, "Forma"},
                                                                                                  {34, 13, F::N, "Convenio"},
                                                                                                  {47, 7, F::Brancos, ""},
                                                                                                  {59, 1, F::R, "DigitoAgencia"},
                                                                                                  {74, 30, F::A, "NomeCedente"},
                                                                                                  {200, 8, F::A, "DataCredito"},
                                                                                              });
    return l;
}

const LayoutRegistro& banrisulSegmentoR()
{
    static const LayoutRegistro l("Banrisul - segmento R", kPadraoSegmentoR, {
                                                                                 {1, 8, F::Literal, "04100013"},
                                                                                 {9, 5, F::Literal, "*****"},
                                                                                 {18, 1, F::Literal, "0"},
                                                                                 {19, 23, F::Zeros, ""},
                                                                                 {43, 23, F::Zeros, ""},
                                                                                 {90, 90, F::Brancos, ""},
                                                                                 {180, 61, F::A, "Final"},
                                                                             });
    return l;
}

const LayoutRegistro& banrisulTrailerLote240()
{
    static const LayoutRegistro l("Banrisul - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                    {1, 8, F::Literal, "04100015"},
                                                                                                    {30, 17, F::N, "ValorTitulos"},
                                                                                                    {47, 194, F::A, "Final"},
                                                                                                });
    return l;
}

const LayoutRegistro& banrisulTrailerArquivo240()
{
    static const LayoutRegistro l("Banrisul - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                          {1, 8, F::Literal, "04199999"},
                                                                                                      });
    return l;
}

const LayoutRegistro& banrisulTrailer400()
{
    static const LayoutRegistro l("Banrisul - trailer CNAB 400", kPadraoTrailer400, {
                                                                                        {2, 26, F::Brancos, ""},
                                                                                        {28, 13, F::N, "Total"},
                                                                                        {41, 354, F::Brancos, ""},
                                                                                    });
    return l;
}

QString banrisulTipoInscricao240(TVORaPessoa p)
{
    return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2")
                                                               : QStringLiteral("9");
}

QString banrisulNomeBancoMaiusculo(const QString& nome) { return nome.toUpper(); }

// Money with two decimals and the comma dropped: the amount in cents.
QString banrisulCentavos2(Currency v) { return centavos(v); }

QString banrisulDiasEntre(const QDate& a, const QDate& b) { return QString::number(std::abs(diasCorridos(a, b))); }

QDate banrisulData8Retorno(LinhaRetorno s) { return lerData8(s); }

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBanrisul::LayoutSegmentoP()
{
    static const LayoutRegistro l("Banrisul - segmento P", kPadraoSegmentoP, {
                                                                                 {1, 8, F::Literal, "04100013"},
                                                                                 {9, 5, F::Literal, "*****"},
                                                                                 {23, 1, F::R, "DigitoAgencia"},
                                                                                 {36, 1, F::R, "DigitoConta"},
                                                                                 {38, 10, F::N, "NossoNumero"},
                                                                                 {48, 10, F::Brancos, ""},
                                                                                 {60, 1, F::A, "Cadastramento"},
                                                                                 {61, 1, F::A, "Emissao"},
                                                                                 {62, 1, F::A, "Distribuicao"},
                                                                                 {106, 1, F::Literal, "0"},
                                                                                 {107, 2, F::Literal, "02"},
                                                                                 {110, 8, F::N, "DataProcessamento"},
                                                                                 {118, 1, F::A, "CodigoJuros"},
                                                                                 {119, 8, F::N, "DataJuros"},
                                                                                 {127, 15, F::N, "ValorJuros"},
                                                                                 {225, 3, F::A, "DiasBaixa"},
                                                                                 {230, 10, F::N, "Contrato"},
                                                                                 {240, 1, F::A, "Final"},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBanrisul::LayoutSegmentoQ()
{
    static const LayoutRegistro l("Banrisul - segmento Q", kPadraoSegmentoQ, {
                                                                                 {1, 8, F::Literal, "04100013"},
                                                                                 {9, 5, F::Literal, "*****"},
                                                                                 {154, 16, F::Zeros, ""},
                                                                                 {170, 40, F::Brancos, ""},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBanrisul::LayoutHeader400()
{
    static const LayoutRegistro l("Banrisul - header CNAB 400", kPadraoHeader400, {
                                                                                      {1, 9, F::Literal, "01REMESSA"},
                                                                                      {10, 17, F::Brancos, ""},
                                                                                      {27, 13, F::N, "CodigoCedente"},
                                                                                      {40, 7, F::Brancos, ""},
                                                                                      {77, 11, F::Literal, "041BANRISUL"},
                                                                                      {88, 7, F::Brancos, ""},
                                                                                  });
    return l;
}

const LayoutRegistro& TVORaBanrisul::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banrisul - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                        {2, 16, F::Brancos, ""},
                                                                                        {18, 13, F::N, "CodigoCedente"},
                                                                                        {31, 7, F::Brancos, ""},
                                                                                        {63, 8, F::N, "NossoNumero"},
                                                                                        {71, 2, F::A, "Controle"},
                                                                                        {73, 32, F::T, "Mensagem"},
                                                                                        {105, 3, F::Brancos, ""},
                                                                                        {109, 2, F::N, "Movimento"},
                                                                                        {140, 3, F::Literal, "041"},
                                                                                        {143, 5, F::Brancos, ""},
                                                                                        {148, 2, F::A, "Emissao"},
                                                                                        {157, 2, F::R, "Instrucao1"},
                                                                                        {159, 2, F::R, "Instrucao2"},
                                                                                        {161, 1, F::A, "CodigoMora"},
                                                                                        {162, 12, F::A, "ValorMora"},
                                                                                        {174, 6, F::A, "DataDesconto"},
                                                                                        {180, 13, F::A, "ValorDesconto"},
                                                                                        {193, 13, F::A, "ValorIOF"},
                                                                                        {206, 13, F::A, "ValorAbatimento"},
                                                                                        {235, 35, F::T, "NomeSacado"},
                                                                                        {270, 5, F::Brancos, ""},
                                                                                        {315, 7, F::Brancos, ""},
                                                                                        {322, 3, F::A, "Multa"},
                                                                                        {325, 2, F::N, "DiasJuros"},
                                                                                        {352, 18, F::Brancos, ""},
                                                                                        {370, 2, F::A, "DiasProtesto"},
                                                                                        {372, 23, F::Brancos, ""},
                                                                                    });
    return l;
}

// ---------------------------------------------------------------- identity, keys, slip

TVORaBanrisul::TVORaBanrisul(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 8;
    Nome = QStringLiteral("Banrisul");
    Numero = 41;
    TamanhoMaximoNossoNum = 8;
    TamanhoAgencia = 4;
    TamanhoConta = 12;
    TamanhoCarteira = 1;
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 20;
    CodigosMoraAceitos = QStringLiteral("01");
    OrientacoesBanco.clear();
    OrientacoesBanco.append(QStringLiteral("SAC       BANRISUL - 0800 646 1515\r\nOUVIDORIA BANRISUL - 0800 644 2200"));
}

QString TVORaBanrisul::CalculaDigitosChaveASBACE(const QString& chave) { return digitosASBACE(chave); }

namespace {

QString banrisulNossoNumero8(const TVORaTitulo& t) { return padEsquerda(t.NossoNumero(), 8).left(8); }

// The agency as the keys and the CNAB 400 payee code weigh it: its first four characters, digits
// only; an agency typed with its digit ("1102-5") or a blank is refused by name, never weighed.
QString banrisulAgencia4(const TVORaCedente& c, const QString& banco)
{
    const QString a = c.Agencia().trimmed().left(4);
    exigirDigitos(banco, "a agência", a);
    return a;
}

} // namespace

QString TVORaBanrisul::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const QString n = banrisulNossoNumero8(t);
    return n + u'.' + digitosASBACE(n);
}

QString TVORaBanrisul::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    if (novo())
        return c.CodigoCedente.size() != 13 ? c.Agencia() + c.CodigoCedente : c.CodigoCedente;
    QString r = c.Agencia().left(4);
    if (!c.AgenciaDigito.isEmpty())
        r += u'-' + c.AgenciaDigito;
    const QString& k = c.CodigoCedente;
    return r + u'/' + k.mid(0, 6) + u'.' + k.mid(6, 1) + u'.' + k.mid(7, 2);
}

QString TVORaBanrisul::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString produto = c.ResponEmissao == tbCliEmite ? QStringLiteral("2") : QStringLiteral("1");
    const QString codigo = novo() && c.CodigoCedente.size() == 13 ? c.CodigoCedente.mid(4) : c.CodigoCedente;
    const QString chave = produto + u'1' + padEsquerda(banrisulAgencia4(c, Nome), 4)
        + padEsquerda(soDigitos(codigo), 7).left(7) + banrisulNossoNumero8(t) + QStringLiteral("40");
    return chave + digitosASBACE(chave);
}

// ---------------------------------------------------------------- occurrence tables

TVORaBancoClass::OcorrenciasDoBanco TVORaBanrisul::TabelaDeOcorrencias() { return {&kOcorrencias}; }

TVORaTipoOcorrencia TVORaBanrisul::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kRemessa400, codigo); }

QString TVORaBanrisul::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    bool ok = false;
    const int n = static_cast<int>(paraInteiro(codigo, &ok));
    const int m = ok ? n : 0;
    if (t == toRetornoRegistroConfirmado)
        return codigo == QLatin1String("A4") ? QStringLiteral("Sacado DDA") : motivoRejeicao({}, t, m);
    if (m == 0 && codigo == QLatin1String("AA")) {
        if (t == toRetornoBaixado)
            return QStringLiteral("Baixa por pagamento");
        if (t == toRetornoDebitoTarifas)
            return QStringLiteral("Tarifa de formulário Pré-Impresso");
    }
    return motivoRejeicao({kMotivos}, banrisulGrupoMotivo(t), m);
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaBanrisul::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    const QDateTime agora = Boleto().agora();
    Registro a(banrisulHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", banrisulTipoInscricao240(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", banrisulNomeBancoMaiusculo(Nome))
        .set("DataHora", agora.toString(QStringLiteral("ddMMyyyyhhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo);
    Registro l(banrisulHeaderLote240());
    l.set("Banco", Numero)
        .set("Forma", novo() ? QString() : QStringLiteral("00"))
        .set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", banrisulTipoInscricao240(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        // The older form aligns the name to the right, unlike the file header.
        .set("NomeCedente", novo() ? c.Nome.left(30) : padEsquerda(c.Nome.left(30), 30, u' '))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.date().toString(QStringLiteral("ddMMyyyy")))
        .set("DataCredito", novo() ? QString() : QStringLiteral("00000000"));
    return a.montar() + QStringLiteral("\r\n") + l.montar();
}

QString TVORaBanrisul::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString movimento = codigoRemessa(kRemessa240, t.OcorrenciaOriginal.Tipo);

    QString codigoProtesto = QStringLiteral("0");
    QString diasProtesto;
    if (t.DataProtesto().isValid()) {
        const QString dd = banrisulDiasEntre(t.Vencimento(), t.DataProtesto());
        if (dd != QLatin1String("0")) {
            codigoProtesto = QStringLiteral("1");
            diasProtesto = dd; // more than 99 days does not fit: the record refuses it by name
        }
    }
    if (novo() && t.CodigoNegativacao == cnNaoProtestar) {
        codigoProtesto = QStringLiteral("3");
        diasProtesto.clear();
    }

    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    if (t.Instrucao2.isEmpty()) {
        t.Instrucao2 = baixa ? QStringLiteral("1") : QStringLiteral(" ");
    } else {
        const QString i2 = t.Instrucao2.trimmed();
        if (!i2.isEmpty() && i2 != QLatin1String("0") && i2 != QLatin1String("1") && i2 != QLatin1String("2"))
            throw Erro(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
    }
    const QString diasBaixa = t.DataBaixa.isValid() ? padEsquerda(banrisulDiasEntre(t.Vencimento(), t.DataBaixa), 3) : QString();

    QString tipoSacado;
    switch (t.Sacado().Pessoa) {
    case pFisica: tipoSacado = QStringLiteral("1"); break;
    case pJuridica: tipoSacado = QStringLiteral("2"); break;
    default: recusarSemCodigo(Nome, "o tipo de pagador", t.Sacado().Pessoa == pOutras ? "pOutras" : "pNenhum");
    }

    QString carteira = QStringLiteral("1");
    QString contrato;
    switch (t.CaracTitulo) {
    case tcVinculada: carteira = QStringLiteral("2"); break;
    case tcCaucionada: carteira = QStringLiteral("3"); break;
    case tcDescontada:
        carteira = QStringLiteral("4");
        contrato = QStringLiteral("603015");
        break;
    case tcSimples: contrato = QStringLiteral("805076"); break;
    default: break;
    }

    const bool juros = t.DataMoraJuros.isValid();
    const bool desconto = t.ValorDesconto > Currency();
    Registro p(LayoutSegmentoP());
    p.set("Movimento", movimento)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .setSoDigitos("NossoNumero", MontarCampoNossoNumero(t))
        .set("Carteira", carteira)
        .set("Cadastramento", novo() ? "1" : "0")
        .set("Emissao", c.ResponEmissao == tbCliEmite ? "2" : "1")
        .set("Distribuicao", novo() ? (c.IdentDistribuicao == tbClienteDistribui ? "2" : "1") : "0")
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", banrisulCentavos2(t.ValorDocumento()))
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataProcessamento", data8Curto(t.DataProcessamento.date()))
        .set("CodigoJuros", juros ? "1" : "0")
        .set("DataJuros", juros ? data8(t.DataMoraJuros) : QString())
        .set("ValorJuros", juros ? banrisulCentavos2(t.ValorMoraJuros) : QString())
        .set("CodigoDesconto", desconto ? (t.DataDesconto.isValid() ? "1" : "3") : "0")
        .set("DataDesconto", desconto && t.DataDesconto.isValid() ? data8(t.DataDesconto) : QString())
        .set("ValorDesconto", desconto ? centavos(t.ValorDesconto) : QString())
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set("CodigoProtesto", codigoProtesto)
        .set("DiasProtesto", diasProtesto)
        .set("CodigoBaixa", aparado(t.Instrucao2))
        .set("DiasBaixa", diasBaixa)
        .set("Contrato", novo() ? contrato : QString())
        .set("Final", novo() ? "1" : " ");
    Registro q(LayoutSegmentoQ());
    q.set("Movimento", movimento)
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", t.Sacado().NomeSacado)
        .set("Endereco", t.Sacado().Logradouro)
        .set("Bairro", t.Sacado().Bairro)
        .set("CEP", cep8Curto(t.Sacado().CEP))
        .set("Cidade", t.Sacado().Cidade)
        .set("UF", t.Sacado().UF);
    QString r = p.montar() + QStringLiteral("\r\n") + q.montar();
    if (t.PercentualMulta > 0) {
        const QString valorMulta = t.MultaValorFixo
            // The fixed fine is a share of the value cut, never rounded, to the cent.
            ? QString::number(static_cast<qint64>(std::floor(t.PercentualMulta * t.ValorDocumento().toDouble() + 1e-7)))
            : QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)));
        Registro s(banrisulSegmentoR());
        s.set("Movimento", movimento)
            .set("CodigoMulta", t.MultaValorFixo ? "1" : "2")
            .set("DataMulta", data8Curto(t.DataMulta))
            .set("ValorMulta", valorMulta)
            .set("Final", novo() ? QString(20, u' ') + QString(16, u'0') + u' ' + QString(12, u'0') + QStringLiteral("  0") : QString(28, u'0'));
        r += QStringLiteral("\r\n") + s.montar();
        ++FiQtdSegmentoR;
    }
    return r;
}

QString TVORaBanrisul::GerarRegistroTrailler240(QStringList& ARemessa)
{
    Currency total;
    int contador = 1;
    for (QString& item : ARemessa) {
        if (item.size() > 13 && item.at(13) == u'P')
            total += lerValor(QStringView(item).mid(85, 15));
        for (qsizetype k = item.indexOf(kSegmentoSemNumero); k >= 0; k = item.indexOf(kSegmentoSemNumero, k + 5))
            item.replace(k, 5, QStringLiteral("%1").arg(contador++, 5, 10, QLatin1Char('0')));
    }
    const int itens = static_cast<int>(ARemessa.size());
    Registro l(banrisulTrailerLote240());
    l.set("QtdRegistros", 2 * itens + FiQtdSegmentoR)
        .set("QtdTitulos", itens - 1)
        .set("ValorTitulos", centavosCurto(total))
        .set("Final", LayoutVersaoLote < 60 ? QString(77, u'0') : QString(69, u'0'));
    Registro a(banrisulTrailerArquivo240());
    a.set("QtdRegistros", 2 * (itens + 1) + FiQtdSegmentoR);
    FiQtdSegmentoR = 0;
    return l.montar() + QStringLiteral("\r\n") + a.montar();
}

void TVORaBanrisul::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const QString nomeArquivo = u'"' + b.NomeArqRetorno + u'"';
    const QString banco = banrisulNomeBancoMaiusculo(Nome);
    const LinhaRetorno h = ARetorno.first();
    if (paraInteiro(posicao(h, 1, 3), nullptr, -1) != Numero)
        throw Erro(nomeArquivo + QStringLiteral(" não é um arquivo de retorno do(a) ") + banco);
    const LinhaRetorno lote = ARetorno.value(1);
    const QString nome = posicao(h, 73, 30).trimmed().toString();
    const QString convenio = posicao(lote, 34, 13).trimmed().toString();
    const QString agencia = posicao(lote, 54, 5).trimmed().toString();
    const QString digitoAgencia = posicao(lote, 59, 1).trimmed().toString();
    const QString conta = posicao(lote, 60, 12).trimmed().toString();
    const QString digitoConta = posicao(lote, 72, 1).trimmed().toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    b.DataArquivo = banrisulData8Retorno(posicao(h, 144, 8));
    b.DataCreditoLanc = banrisulData8Retorno(posicao(lote, 200, 8));
    const QString cnpj = soDigitos(posicao(lote, 20, 14));
    const TVORaPessoa tipo = paraInteiro(posicao(h, 18, 1)) == 1 ? pFisica : pJuridica;

    // One error for the whole file, raised after every title that could be read is in the list;
    // the first failing step's own message follows it, so the user learns what was wrong.
    QString falha;
    const auto passo = [&falha](const auto& f) {
        try {
            f();
            return true;
        } catch (const Erro& e) {
            if (falha.isEmpty())
                falha = e.mensagem();
            return false;
        }
    };
    const bool cedenteOk = passo([&] {
        ValidarDadosRetorno(agencia, conta, cnpj, false);
        TVORaCedente& c = b.Cedente;
        c.Nome = nome;
        c.TipoInscricao = tipo;
        c.setCNPJCPF(cnpj);
        c.Convenio = convenio;
        c.setAgencia(agencia);
        c.AgenciaDigito = digitoAgencia;
        c.setConta(conta);
        c.ContaDigito = digitoConta;
    });
    if (cedenteOk) {
        // The titles' texts go into the file's shared texts, and kinds and reasons are asked of
        // the bank's tables once per code.
        b.ListadeBoletos.Clear();
        b.ListadeBoletos.Reservar(ARetorno.size() / 2);
        TextosRetorno textos;
        MemoriaDoRetorno memoria(*this);
        for (int i = 2; i < ARetorno.size() - 3; ++i) {
            const LinhaRetorno l = ARetorno.at(i);
            if (l.size() < 14 || l.byte(13) != 'T')
                continue;
            TVORaTitulo& t = b.CriarTituloNaLista();
            const LinhaRetorno u = ARetorno.at(i + 1);
            passo([&] {
                lerSacadoSegmentoT(l, t, textos, true);
                t.NumeroDocumento = textos.texto(posicao(l, 59, 15).trimmed());
                const LinhaRetorno seu = posicao(l, 106, 25);
                t.SeuNumero = seu.trimmed().isEmpty() ? t.NumeroDocumento : textos.texto(seu);
                t.setCarteira(QStringView(CampoCurto(posicao(l, 58, 1))));
                t.setNossoNumero(posicao(l, 38, TamanhoMaximoNossoNum).trimmed(), textos);
                t.setVencimento(banrisulData8Retorno(posicao(l, 74, 8)));
                t.setValorDocumento(lerValorFixo<15>(l, 82));
                t.ValorDespesaCobranca = lerValorFixo<15>(l, 199);
                lerValoresSegmentoU(u, t);
                t.DataOcorrencia = banrisulData8Retorno(posicao(u, 138, 8));
                t.DataCredito = banrisulData8Retorno(posicao(u, 146, 8));
                const LinhaRetorno codigo = posicao(l, 16, 2);
                t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo == u"AB" ? 999 : static_cast<int>(paraInteiro(codigo)));
                // Only two blanks are no reason ("00" and a code with one blank are kept); the text
                // by the code without its blanks.
                lerMotivosPorTipo(
                    l, 214, 5, t, memoria, [](LinhaRetorno campo) { return campo == u"  " || campo.isEmpty(); },
                    [this](TVORaTipoOcorrencia oc, QStringView lido) { return CodMotivoRejeicaoToDescricao(oc, lido.trimmed().toString()); });
            });
        }
    }
    if (!falha.isEmpty())
        throw Erro(QStringLiteral("Não foi possível realizar a leitura do arquivo de retorno %1 do(a) %2\r\n%3")
                       .arg(nomeArquivo, banco, falha));
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBanrisul::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    aTotal = Currency();
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoCedente", banrisulAgencia4(c, Nome) + soDigitos(c.CodigoCedente))
        .set("NomeCedente", c.Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBanrisul::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    if (t.CodigoMora().isEmpty())
        t.setCodigoMora(QStringLiteral("0"));
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento();
    if (!protesto)
        t.Instrucao1 = QStringLiteral("23");
    else if (t.Instrucao1.trimmed().isEmpty())
        t.Instrucao1 = QStringLiteral("09");
    if (t.PercentualMulta > 0 && t.Instrucao2.trimmed().isEmpty())
        t.Instrucao2 = QStringLiteral("18");

    QString emissao;
    switch (c.ResponEmissao) {
    case tbBancoEmite: emissao = QStringLiteral("06"); break;
    case tbBancoReemite: emissao = QStringLiteral("04"); break;
    default: emissao = QStringLiteral("08"); break;
    }
    const QString carteira = t.CaracTitulo == tcVinculada ? QStringLiteral("C")
        : t.CaracTitulo == tcVendor                       ? QStringLiteral("F")
                                                          : QStringLiteral("1");
    const QString tipoSacado = t.Sacado().Pessoa == pFisica ? QStringLiteral("01")
        : t.Sacado().Pessoa == pJuridica                    ? QStringLiteral("02")
                                                            : QStringLiteral("99");
    const auto seMaior = [](Currency v, int n) { return v > Currency() ? padEsquerda(centavos(v), n) : QString(); };
    const QString nn = banrisulNossoNumero8(t);
    const QString codigoMora = t.CodigoMora().trimmed();
    Registro r(LayoutDetalhe400());
    r.set("CodigoCedente", banrisulAgencia4(c, Nome) + soDigitos(c.CodigoCedente))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nn)
        .set("Controle", digitosASBACE(nn))
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("Carteira", carteira)
        .set("Movimento", codigoRemessa(kRemessa400, t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Emissao", emissao)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("CodigoMora", codigoMora.left(1))
        .set("ValorMora", seMaior(t.ValorMoraJuros, 12))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QString())
        .set("ValorDesconto", seMaior(t.ValorDesconto, 13))
        .set("ValorIOF", seMaior(t.ValorIOF, 13))
        .set("ValorAbatimento", seMaior(t.ValorAbatimento, 13))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", t.Sacado().NomeSacado)
        .set("Endereco", t.Sacado().Logradouro + u' ' + t.Sacado().Numero + u' ' + t.Sacado().Complemento)
        .set("Multa", t.PercentualMulta > 0 ? padEsquerda(QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 10.0))), 3) : QString())
        .set("DiasJuros", t.DataMoraJuros.isValid() && t.DataMoraJuros > t.Vencimento() ? QString::number(diasCorridos(t.Vencimento(), t.DataMoraJuros)) : QString())
        // A CEP typed with fewer digits is completed on the right, as the bank reads it.
        .set("CEP", padDireita(soDigitos(t.Sacado().CEP), 8, u'0'))
        .set("Cidade", t.Sacado().Cidade)
        .set("UF", t.Sacado().UF)
        .set("DiasProtesto", protesto ? padEsquerda(QString::number(diasCorridos(t.Vencimento(), t.DataProtesto())), 2) : QString())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    aTotal += t.ValorDocumento();
}

void TVORaBanrisul::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(banrisulTrailer400());
    r.set("Total", centavosCurto(aTotal)).set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

void TVORaBanrisul::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    if (paraInteiro(posicao(h, 77, 3), nullptr, -1) != Numero)
        throw Erro(u'"' + b.NomeArqRetorno + u'"' + QStringLiteral(" não é um arquivo de retorno do(a) ")
                   + banrisulNomeBancoMaiusculo(Nome));
    // The return's our numbers carry their two control digits (10 positions); the width goes back
    // to 8 afterwards, so the titles of the next remittance keep the bank's 8 digits.
    struct Largura {
        TVORaBanrisul* b;
        int anterior;
        ~Largura() { b->TamanhoMaximoNossoNum = anterior; }
    } largura {this, TamanhoMaximoNossoNum};
    TamanhoMaximoNossoNum = 10;

    const QString nome = posicao(h, 47, 30).trimmed().toString();
    QString agencia = posicao(h, 27, 4).trimmed().toString();
    QString conta = posicao(h, 31, 9).trimmed().toString();
    if (soDigitos(QString(agencia + conta)).size() == 12) {
        agencia = padEsquerda(posicao(h, 27, 3).trimmed().toString(), 4);
        conta = posicao(h, 30, 9).trimmed().toString();
    }
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 386, 9)));
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    TVORaCedente& c = b.Cedente;
    if (!b.LeCedenteRetorno && (agencia != soDigitos(c.Agencia()) || conta != soDigitos(c.CodigoCedente)))
        throw Erro(QStringLiteral("Agência\\Conta do arquivo inválido"));
    // The file names the payee by agency and code only: what it does not carry (document,
    // agreement, check digits) is kept, not emptied.
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setAgencia(agencia);
        c.setConta(conta);
    }

    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setNossoNumero(posicao(l, 63, 10), textos);
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        // The wallet the title was registered in, as the remittance wrote it at the same column.
        t.setCarteira(QStringView(CampoCurto(posicao(l, 108, 1))));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorRecebido = lerValorFixo<13>(l, 254);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
        t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
        if (paraInteiro(posicao(l, 147, 6)) != 0)
            t.setVencimento(lerData6(posicao(l, 147, 6)));
        if (paraInteiro(posicao(l, 296, 6)) != 0)
            t.DataCredito = lerData6(posicao(l, 296, 6));
        t.DataOcorrencia = lerData6(posicao(l, 111, 6));
        const int codigo = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        if (codigo == 3 || codigo == 16 || codigo == 18) {
            for (int p = 383; p <= 391; p += 2) {
                const QString m = posicao(l, p, 2).toString();
                if (m == QLatin1String("  "))
                    continue;
                t.MotivoRejeicaoComando.append(m);
                t.DescricaoMotivoRejeicaoComando.append(CodMotivoRejeicaoToDescricao(t.OcorrenciaOriginal.Tipo, m.trimmed()));
            }
        }
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBanrisul)

} // namespace quorel::bancos
