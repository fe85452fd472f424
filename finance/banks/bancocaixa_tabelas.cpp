// Caixa record tables and its occurrence, reason and settlement-channel tables: data only, read
// through the shared builder and lookups.
#include "finance/banks/bancocaixa.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"

#include <algorithm>
#include <span>

namespace quorel::bancos {

using F = Formato;

// ---------------------------------------------------------------- CNAB 240 remittance

const LayoutRegistro& TVORaCaixaEconomica::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("CAIXA - header de arquivo", kPadraoHeaderArquivo240, {
                                                                                            {1, 3, F::Literal, "104"},
                                                                                            {33, 20, F::Zeros, ""},
                                                                                            {59, 7, F::A, "CodigoCedente"},
                                                                                            {66, 6, F::Zeros, ""},
                                                                                            {72, 1, F::Literal, "0"},
                                                                                            {73, 30, F::T, "Nome"},
                                                                                            {103, 30, F::Literal, "CAIXA ECONOMICA FEDERAL       "},
                                                                                            {164, 3, F::N, "Versao"},
                                                                                            {172, 20, F::Brancos, ""},
                                                                                            {192, 20, F::A, "Ambiente"},
                                                                                            {212, 29, F::Brancos, ""},
                                                                                        });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutHeaderLote240()
{
    static const LayoutRegistro l("CAIXA - header de lote", kPadraoHeaderLote240, {
                                                                                      {1, 3, F::Literal, "104"},
                                                                                      {12, 2, F::Literal, "00"},
                                                                                      {14, 3, F::N, "Versao"},
                                                                                      {34, 7, F::A, "CodigoCedente"},
                                                                                      {41, 13, F::Zeros, ""},
                                                                                      {60, 6, F::N, "CodigoCedente6"},
                                                                                      {66, 7, F::Zeros, ""},
                                                                                      {73, 1, F::Literal, "0"},
                                                                                      {74, 30, F::T, "Nome"},
                                                                                  });
    return l;
}

#define CAIXA_INICIO_SEGMENTO(letra)                                                                           \
    {1, 3, F::Literal, "104"}, {4, 4, F::Literal, "0001"}, {8, 1, F::Literal, "3"}, {9, 5, F::N, "Sequencia"}, \
        {14, 1, F::Literal, letra}, {15, 1, F::Brancos, ""}, { 16, 2, F::N, "Movimento" }

const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoP()
{
    static const LayoutRegistro l("CAIXA - segmento P", kPadraoSegmentoP, {
                                                                              {1, 3, F::Literal, "104"},
                                                                              {24, 7, F::A, "CodigoCedente"},
                                                                              {31, 10, F::Zeros, ""},
                                                                              {41, 2, F::N, "Modalidade"},
                                                                              {43, 15, F::N, "NossoNumero"},
                                                                              {58, 3, F::Literal, "112"},
                                                                              {63, 11, F::T, "NumeroDocumento"},
                                                                              {74, 4, F::Brancos, ""},
                                                                              {106, 1, F::Literal, "0"},
                                                                              {107, 2, F::N, "Especie"},
                                                                              {196, 25, F::T, "SeuNumero"},
                                                                          });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoQ()
{
    static const LayoutRegistro l("CAIXA - segmento Q", kPadraoSegmentoQ, {
                                                                              {1, 3, F::Literal, "104"},
                                                                              {152, 2, F::T, "UF"},
                                                                              {210, 3, F::A, "BancoCorrespondente"},
                                                                          });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoR()
{
    static const LayoutRegistro l("CAIXA - segmento R", kPadraoSegmentoR, {
                                                                              {1, 3, F::Literal, "104"},
                                                                              {18, 1, F::Literal, "0"},
                                                                              {19, 23, F::Zeros, ""},
                                                                              {43, 23, F::Zeros, ""},
                                                                              {90, 90, F::Brancos, ""},
                                                                              {180, 50, F::T, "Email"},
                                                                              {230, 11, F::Brancos, ""},
                                                                          });
    return l;
}

// Messages of one or two lines: one text of 140, lines joined by " / ".
const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoS12()
{
    static const LayoutRegistro l("CAIXA - segmento S (mensagem)", kPadraoSegmentoS, {
                                                                                         {1, 3, F::Literal, "104"},
                                                                                         {18, 1, F::Literal, "2"},
                                                                                         {19, 2, F::Literal, "00"},
                                                                                         {21, 140, F::T, "Mensagem"},
                                                                                         {161, 2, F::Literal, "00"},
                                                                                         {163, 78, F::Brancos, ""},
                                                                                     });
    return l;
}

// Three lines or more: lines 3 to 7, 40 each.
const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoS3()
{
    static const LayoutRegistro l("CAIXA - segmento S (linhas)", kPadraoSegmentoS, {
                                                                                       {1, 3, F::Literal, "104"},
                                                                                       {19, 40, F::T, "Mensagem3"},
                                                                                       {59, 40, F::T, "Mensagem4"},
                                                                                       {99, 40, F::T, "Mensagem5"},
                                                                                       {139, 40, F::T, "Mensagem6"},
                                                                                       {179, 40, F::T, "Mensagem7"},
                                                                                   });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutTrailerLote240()
{
    static const LayoutRegistro l("CAIXA - trailer de lote", kPadraoTrailerLote240, {
                                                                                        {1, 3, F::Literal, "104"},
                                                                                        {47, 46, F::Zeros, ""},
                                                                                        {93, 148, F::Brancos, ""},
                                                                                    });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("CAIXA - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                              {1, 3, F::Literal, "104"},
                                                                                              {30, 211, F::Brancos, ""},
                                                                                          });
    return l;
}

// ---------------------------------------------------------------- CNAB 240 return

const LayoutRegistro& TVORaCaixaEconomica::LayoutRetornoT()
{
    static const LayoutRegistro l("CAIXA - retorno segmento T", 240, {
                                                                         CAIXA_INICIO_SEGMENTO("T"),
                                                                         {18, 22, F::Brancos, ""},
                                                                         {40, 2, F::N, "Modalidade"},
                                                                         {42, 15, F::N, "NossoNumero"},
                                                                         {57, 2, F::Brancos, ""},
                                                                         {59, 11, F::A, "NumeroDocumento"},
                                                                         {70, 4, F::Brancos, ""},
                                                                         {74, 8, F::N, "Vencimento"},
                                                                         {82, 15, F::N, "Valor"},
                                                                         {97, 3, F::N, "BancoCobrador"},
                                                                         {100, 5, F::A, "AgenciaCobradora"},
                                                                         {105, 1, F::Brancos, ""},
                                                                         {106, 25, F::A, "SeuNumero"},
                                                                         {131, 2, F::Brancos, ""},
                                                                         {133, 1, F::A, "TipoSacado"},
                                                                         {134, 15, F::N, "CNPJCPFSacado"},
                                                                         {149, 40, F::T, "NomeSacado"},
                                                                         {189, 10, F::Brancos, ""},
                                                                         {199, 15, F::N, "Tarifa"},
                                                                         {214, 2, F::A, "Motivo"},
                                                                         {216, 2, F::A, "FormaPagto"},
                                                                         {218, 23, F::Brancos, ""},
                                                                     });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutRetornoU()
{
    static const LayoutRegistro l("CAIXA - retorno segmento U", 240, {
                                                                         CAIXA_INICIO_SEGMENTO("U"),
                                                                         {18, 15, F::N, "Juros"},
                                                                         {33, 15, F::N, "Desconto"},
                                                                         {48, 15, F::N, "Abatimento"},
                                                                         {63, 15, F::N, "IOF"},
                                                                         {78, 15, F::N, "Pago"},
                                                                         {93, 15, F::N, "Recebido"},
                                                                         {108, 15, F::N, "OutrasDespesas"},
                                                                         {123, 15, F::N, "OutrosCreditos"},
                                                                         {138, 8, F::N, "DataOcorrencia"},
                                                                         {146, 8, F::N, "DataCredito"},
                                                                         {154, 87, F::Brancos, ""},
                                                                     });
    return l;
}

// ---------------------------------------------------------------- CNAB 400

const LayoutRegistro& TVORaCaixaEconomica::LayoutHeader400()
{
    static const LayoutRegistro l("CAIXA - header CNAB 400", kPadraoHeader400, {
                                                                                   {27, 4, F::A, "Agencia"},
                                                                                   {31, 7, F::A, "CodigoCedente"},
                                                                                   {38, 9, F::Brancos, ""},
                                                                                   {47, 30, F::T, "Nome"},
                                                                                   {77, 3, F::Literal, "104"},
                                                                                   {80, 15, F::Literal, "C ECON FEDERAL "},
                                                                                   {101, 3, F::A, "Versao"},
                                                                                   {104, 286, F::Brancos, ""},
                                                                                   {390, 5, F::N, "NumeroRemessa"},
                                                                               });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutDetalhe400()
{
    static const LayoutRegistro l("CAIXA - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                     {2, 2, F::A, "TipoCedente"},
                                                                                     {18, 10, F::N, "AgenciaCedente"},
                                                                                     {28, 2, F::A, "Emissao"},
                                                                                     {30, 2, F::Literal, "00"},
                                                                                     {32, 25, F::T, "SeuNumero"},
                                                                                     {57, 2, F::N, "Modalidade"},
                                                                                     {59, 15, F::N, "NossoNumero"},
                                                                                     {74, 4, F::Brancos, ""},
                                                                                     {78, 6, F::N, "DataMora"},
                                                                                     {84, 1, F::A, "CodigoDesconto"},
                                                                                     {85, 22, F::Brancos, ""},
                                                                                     {107, 2, F::Literal, "01"},
                                                                                     {111, 10, F::T, "NumeroDocumento"},
                                                                                     {140, 3, F::Literal, "104"},
                                                                                     {148, 2, F::N, "Especie"},
                                                                                     {350, 2, F::T, "UF"},
                                                                                     {352, 6, F::N, "DataMulta"},
                                                                                     {358, 10, F::N, "ValorMulta"},
                                                                                     {368, 22, F::T, "NomeAvalista"},
                                                                                     {390, 2, F::N, "Instrucao3"},
                                                                                     {392, 2, F::N, "Prazo"},
                                                                                     {394, 1, F::Literal, "1"},
                                                                                 });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutMensagem400()
{
    static const LayoutRegistro l("CAIXA - mensagens CNAB 400", 400, {
                                                                         {1, 1, F::Literal, "2"},
                                                                         {2, 2, F::A, "TipoCedente"},
                                                                         {4, 14, F::N, "CNPJCPF"},
                                                                         {18, 4, F::N, "Agencia"},
                                                                         {22, 7, F::A, "CodigoCedente"},
                                                                         {29, 28, F::Brancos, ""},
                                                                         {57, 2, F::N, "Modalidade"},
                                                                         {59, 15, F::N, "NossoNumero"},
                                                                         {74, 33, F::Brancos, ""},
                                                                         {107, 2, F::Literal, "01"},
                                                                         {109, 2, F::N, "Ocorrencia"},
                                                                         {111, 29, F::Brancos, ""},
                                                                         {140, 3, F::Literal, "104"},
                                                                         {143, 40, F::T, "Mensagem1"},
                                                                         {183, 40, F::T, "Mensagem2"},
                                                                         {223, 40, F::T, "Mensagem3"},
                                                                         {263, 40, F::T, "Mensagem4"},
                                                                         {303, 40, F::T, "Mensagem5"},
                                                                         {343, 40, F::T, "Mensagem6"},
                                                                         {383, 12, F::Brancos, ""},
                                                                         {395, 6, F::N, "Sequencia"},
                                                                     });
    return l;
}

// The fields of a return detail the reader takes (the record starts with "1" or "7").
const LayoutRegistro& TVORaCaixaEconomica::LayoutRetorno400()
{
    static const LayoutRegistro l("CAIXA - retorno CNAB 400", 400, {
                                                                       {1, 1, F::A, "Tipo"},
                                                                       {2, 2, F::A, "TipoInscricao"},
                                                                       {4, 14, F::N, "CNPJCPF"},
                                                                       {18, 14, F::Brancos, ""},
                                                                       {32, 25, F::A, "SeuNumero"},
                                                                       {57, 2, F::N, "Modalidade"},
                                                                       {59, 15, F::N, "NossoNumero"},
                                                                       {74, 6, F::Brancos, ""},
                                                                       {80, 2, F::A, "Motivo"},
                                                                       {82, 27, F::Brancos, ""},
                                                                       {109, 2, F::N, "Ocorrencia"},
                                                                       {111, 6, F::N, "DataOcorrencia"},
                                                                       {117, 10, F::A, "NumeroDocumento"},
                                                                       {127, 20, F::Brancos, ""},
                                                                       {147, 6, F::N, "Vencimento"},
                                                                       {153, 13, F::N, "Valor"},
                                                                       {166, 10, F::Brancos, ""},
                                                                       {176, 13, F::N, "Tarifa"},
                                                                       {189, 26, F::Brancos, ""},
                                                                       {215, 13, F::N, "IOF"},
                                                                       {228, 13, F::N, "Abatimento"},
                                                                       {241, 13, F::N, "Desconto"},
                                                                       {254, 13, F::N, "Recebido"},
                                                                       {267, 13, F::N, "Juros"},
                                                                       {280, 13, F::N, "OutrosCreditos"},
                                                                       {293, 1, F::Brancos, ""},
                                                                       {294, 6, F::N, "DataCredito"},
                                                                       {300, 95, F::Brancos, ""},
                                                                       {395, 6, F::N, "Sequencia"},
                                                                   });
    return l;
}

// ---------------------------------------------------------------- occurrences and reasons

namespace {

// Code 17 reads as a settlement after write-off but has no code, hence no text, on the way back.
const OcorrenciaBanco kOcorrencias240[] = {
    {1, toRetornoSolicitacaoImpressaoTituloConfirmada, "01-Solicitação de Impressão de Títulos Confirmada"},
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {4, toRetornoTransferenciaCarteiraEntrada, "04-Transferência de Carteira/Entrada"},
    {5, toRetornoTransferenciaCarteiraBaixa, "05-Transferência de Carteira/Baixa"},
    {6, toRetornoLiquidado, "06-Liquidação"},
    {7, toRetornoRecebimentoInstrucaoConcederDesconto, "07-Confirmação do Recebimento da Instrução de Desconto"},
    {8, toRetornoRecebimentoInstrucaoCancelarDesconto, "08-Confirmação do Recebimento do Cancelamento do Desconto"},
    {9, toRetornoBaixado, "09-Baixa"},
    {12, toRetornoRecebimentoInstrucaoConcederAbatimento, "12-Confirmação Recebimento Instrução de Abatimento"},
    {13, toRetornoRecebimentoInstrucaoCancelarAbatimento, "13-Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {14, toRetornoRecebimentoInstrucaoAlterarVencimento, "14-Confirmação Recebimento Instrução Alteração de Vencimento"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, nullptr},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {23, toRetornoEncaminhadoACartorio, "23-Remessa a Cartório"},
    {24, toRetornoRetiradoDeCartorio, "24-Retirada de Cartório"},
    {25, toRetornoBaixaPorProtesto, "25-Protestado e Baixado (Baixa por ter sido protestado)"},
    {26, toRetornoInstrucaoRejeitada, "26-Instrução Rejeitada"},
    {27, toRetornoAlteracaoUsoCedente, "27-Confirmação do Pedido de Alteração de Outros Dados"},
    {28, toRetornoDebitoTarifas, "28-Débito de Tarifas/Custas"},
    {30, toRetornoAlteracaoOutrosDadosRejeitada, "30-Alteração de Dados Rejeitada"},
    {35, toRetornoConfirmacaoInclusaoBancoSacado, "35-Confirmação de Inclusão Banco de Sacado"},
    {36, toRetornoConfirmacaoAlteracaoBancoSacado, "36-Confirmação de Alteração Banco de Sacado"},
    {37, toRetornoConfirmacaoExclusaoBancoSacado, "37-Confirmação de Exclusão Banco de Sacado"},
    {38, toRetornoEmissaoBloquetoBancoSacado, "38-Emissão de Bloquetos de Banco de Sacado"},
    {39, toRetornoManutencaoSacadoRejeitada, "39-Manutenção de Sacado Rejeitada"},
    {40, toRetornoEntradaTituloBancoSacadoRejeitada, "40-Entrada de Título via Banco de Sacado Rejeitada"},
    {41, toRetornoManutencaoBancoSacadoRejeitada, "41-Manutenção de Banco de Sacado Rejeitada"},
    {44, toRetornoBaixaOuLiquidacaoEstornada, "44-Estorno de Baixa / Liquidação"},
    {45, toRetornoRecebimentoInstrucaoAlterarDados, "45-Alteração de Dados"},
    {46, toRetornoLiquidadoOnLine, "46-Liquidação On-line"},
    {47, toRetornoEstornoLiquidacaoOnLine, "47-Estorno de Liquidação On-line"},
    {51, toRetornoTituloDDAReconhecidoPagador, "51-Título DDA Reconhecido pelo Sacado"},
    {52, toRetornoTituloDDANaoReconhecidoPagador, "52-Título DDA Não Reconhecido pelo Sacado"},
    {53, toRetornoTituloDDARecusadoCIP, "53-Título DDA Recusado pela CIP"},
    {61, toRetornoConfirmacaoAlteracaoValorNominal, "61-Confirmação de Alteração do Valor Nominal do Título"},
    {62, toRetornoConfirmacaoAlteracaoValorpercentualMinimoMaximo, "62-Confirmação de Alteração do Valor/Percentual Mínimo/Máximo"},
};

const OcorrenciaBanco kOcorrencias400[] = {
    {1, toRetornoRegistroConfirmado, "01-Entrada Confirmada"},
    {2, toRetornoBaixaManualConfirmada, "02-Baixa Manual Confirmada"},
    {3, toRetornoAbatimentoConcedido, "03-Abatimento Concedido"},
    {4, toRetornoAbatimentoCancelado, "04-Abatimento Cancelado"},
    {5, toRetornoVencimentoAlterado, "05-Vencimento Alterado"},
    {6, toRetornoAlteracaoUsoCedente, "06-Uso da Empresa Alterado"},
    {7, toRetornoPrazoProtestoAlterado, "07-Prazo de Protesto Alterado"},
    {8, toRetornoPrazoDevolucaoAlterado, "08-Prazo de Devolução Alterado"},
    {9, toRetornoDadosAlterados, "09-Alteração Confirmada"},
    {10, toRetornoAlteracaoReemissaoBloquetoConfirmada, "10-Alteração com Reemissão de Bloqueto Confirmada"},
    {11, toRetornoAlteracaoOpcaoProtestoParaDevolucaoConfirmada, "11-Alteração da Opção de Protesto para Devolução Confirmada"},
    {12, toRetornoAlteracaoOpcaoDevolucaoParaProtestoConfirmada, "12-Alteração da Opção de Devolução para Protesto Confirmada"},
    {20, toRetornoTituloEmSer, "20-Em Ser"},
    {21, toRetornoLiquidado, "21-Liquidação"},
    {22, toRetornoLiquidadoEmCartorio, "22-Liquidação em Cartório"},
    {23, toRetornoBaixadoPorDevolucao, "23-Baixa por Devolução"},
    {25, toRetornoBaixaPorProtesto, "25-Baixa por Protesto"},
    {26, toRetornoEncaminhadoACartorio, "26-Título Enviado para Cartório"},
    {27, toRetornoProtestoSustado, "27-Sustação de Protesto"},
    {28, toRetornoEstornoProtesto, "28-Estorno de Protesto"},
    {29, toRetornoProtestoOuSustacaoEstornado, "29-Estorno de Sustação de Protesto"},
    {30, toRetornoRecebimentoInstrucaoAlterarDados, "30-Alteração de Título"},
    {31, toRetornoTarifaDeManutencaoDeTitulosVencidos, "31-Tarifa sobre Título Vencido"},
    {32, toRetornoOutrasTarifasAlteracao, "32-Outras Tarifas de Alteração"},
    {33, toRetornoEstornoBaixaLiquidacao, "33-Estorno de Baixa / Liquidação"},
    {34, toRetornoDebitoTarifas, "34-Tarifas Diversas"},
    {99, toRetornoRegistroRecusado, "99-Rejeição do Título"},
};

constexpr TabelaOcorrencias kOcorrencias {kOcorrencias240, kOcorrencias400, {}};

using TextoCodigo = TextoMotivo;

constexpr const char kMovimentoNaoCadastrado[] = "60-Movimento para Título Não Cadastrado. Erro genérico para as situações:\r\n\"Cedente não cadastrado\" ou\r\n"
                                                 "\"Agência Cedente não cadastrada ou desativada\"";

// The CNAB 240 reasons of entries and instructions: where Caixa words the standard refusal reasons
// (motivosRejeicao240) otherwise, those it does not word and those it adds.
const TextoCodigo kMotivos240[] = {
    {2, "02-Código do Registro Inválido"},
    {4, "04-Código do Movimento não Permitido p/ Carteira"},
    {5, "05-Código do Movimento Inválido"},
    {6, "06-Tipo Número Inscrição Cedente Inválido"},
    {7, "07-Agencia/Conta/DV Inválidos"},
    {11, "11-Data de Geração Inválida"},
    {13, "13-Identif. Da Emissão do Bloqueto Inválida"},
    {14, "14-Identif. Da Distribuição do Bloqueto Inválida"},
    {15, "15-Características Cobrança Incompatíveis"},
    {18, "18-Vencimento fora do prazo de operação"},
    {19, "19-Título a Cargo de Bco Correspondentes c/ Vencto Inferior a XX Dias"},
    {35, "35-Valor Abatimento a Conceder Não Confere"},
    {41, "41-Pedido Cancelamento/Sustação p/ Títulos sem Instrução Protesto"},
    {60, kMovimentoNaoCadastrado},
    {64, "64-Entrada Inválida para Cobrança Caucionada"},
    {65, "65-CEP do Sacado não encontrado"},
    {66, "66-Agencia Cobradora não encontrada"},
    {67, "67-Agencia Cedente não encontrada"},
    {68, "68-Movimentação inválida para título"},
    {69, "69-Alteração de dados inválida"},
    {70, "70-Apelido do cliente não cadastrado"},
    {71, "71-Erro na composição do arquivo"},
    {72, "72-Lote de serviço inválido"},
    {73, "73-Código do Cedente inválido"},
    {74, "74-Cedente não pertencente a Cobrança Eletrônica"},
    {75, "75-Nome da Empresa inválido"},
    {76, "76-Nome do Banco inválido"},
    {77, "77-Código da Remessa inválido"},
    {78, "78-Data/Hora Geração do arquivo inválida"},
    {79, "79-Número Sequencial do arquivo inválido"},
    {80, "80-Versão do Lay out do arquivo inválido"},
    {81, "81-Literal REMESSA-TESTE - Válido só p/ fase testes"},
    {82, "82-Literal REMESSA-TESTE - Obrigatório p/ fase testes"},
    {83, "83-Tp Número Inscrição Empresa inválido"},
    {84, "84-Tipo de Operação inválido"},
    {85, "85-Tipo de serviço inválido"},
    {86, "86-Forma de lançamento inválido"},
    {87, "87-Número da remessa inválido"},
    {88, "88-Número da remessa menor/igual remessa anterior"},
    {89, "89-Lote de serviço divergente"},
    {90, "90-Número sequencial do registro inválido"},
    {91, "91-Erro seq de segmento do registro detalhe"},
    {92, "92-Cod movto divergente entre grupo de segm"},
    {93, "93-Qtde registros no lote inválido"},
    {94, "94-Qtde registros no lote divergente"},
    {95, "95-Qtde lotes no arquivo inválido"},
    {96, "96-Qtde lotes no arquivo divergente"},
    {97, "97-Qtde registros no arquivo inválido"},
    {98, "98-Qtde registros no arquivo divergente"},
    {99, "99-Código de DDD inválido"},
};

const TextoCodigo kCanais240[] = {
    {2, "02-Casa Lotérica"},
    {3, "03-Agências CAIXA"},
    {4, "04-Compensação Eletrônica"},
    {5, "05-Compensação Convencional"},
    {6, "06-Internet Banking"},
    {7, "07-Correspondente Bancário"},
    {8, "08-Em Cartório"},
    {9, "09-Comandada Banco"},
    {10, "10-Comandada Cliente via Arquivo"},
    {11, "11-Comandada Cliente On-line"},
    {12, "12-Decurso Prazo - Cliente"},
    {13, "13-Decurso Prazo - Banco"},
    {14, "14-Protestado"},
};

const TextoCodigo kTarifas240[] = {
    {1, "01-Tarifa de Extrato de Posição"},
    {2, "02-Tarifa de Manutenção de Título Vencido"},
    {3, "03-Tarifa de Sustação"},
    {4, "04-Tarifa de Protesto"},
    {5, "05-Tarifa de Outras Instruções"},
    {6, "06-Tarifa de Outras Ocorrências"},
    {7, "07-Tarifa de Envio de Duplicata ao Sacado"},
    {8, "08-Custas de Protesto"},
    {9, "09-Custas de Sustação de Protesto"},
    {10, "10-Custas de Cartório Distribuidor"},
    {11, "11-Custas de Edital"},
    {12, "12-Redisponibilização de Arquivo Retorno Eletrônico"},
    {13, "13-Tarifa Sobre Registro Cobrada na Baixa/Liquidação"},
    {14, "14-Tarifa Sobre Reapresentação Automática"},
    {15, "15-Banco de Sacados"},
    {16, "16-Tarifa Sobre Informações Via Fax"},
    {17, "17-Entrega Aviso Disp Bloqueto via e-amail ao sacado (s/ emissão Bloqueto)"},
    {18, "18-Emissão de Bloqueto Pré-impresso CAIXA matricial"},
    {19, "19-Emissão de Bloqueto Pré-impresso CAIXA A4"},
    {20, "20-Emissão de Bloqueto Padrão CAIXA"},
    {21, "21-Emissão de Bloqueto/Carnê"},
    {31, "31-Emissão de Aviso de Vencido"},
    {42, "42-Alteração cadastral de dados do título - sem emissão de aviso"},
    {45, "45-Emissão de 2ª via de Bloqueto Cobrança Registrada"},
};

const TextoCodigo kCanais400[] = {
    {2, "02-Unidade Lotérica"},
    {3, "03-Agências CAIXA"},
    {4, "04-Compensação Eletrônica"},
    {6, "06-Internet Banking"},
    {7, "07-Correspondente CAIXAqui"},
    {8, "08-Em Cartório"},
    {9, "09-Comandada Banco"},
    {10, "10-Comandada Cliente via Arquivo"},
    {11, "11-Comandada Cliente On-line"},
};

const TextoCodigo kRecusas400[] = {
    {1, "Remessa sem registro tipo 0"},
    {2, "Identificação inválida da Empresa na CAIXA"},
    {3, "Número Inválido da Remessa"},
    {4, "Beneficiário não pertence a Cobrança Eletrônica"},
    {5, "Código da Remessa Inválido"},
    {6, "Literal da Remessa Inválido"},
    {7, "Código de Serviço Inválido"},
    {8, "Literal de Serviço Inválido"},
    {9, "Código do Banco Inválido"},
    {10, "Nome do Banco Inválido"},
    {11, "Data de gravação Inválida"},
    {12, "Número de Remessa já Processada"},
    {13, "Tipo de registro esperado Inválido"},
    {14, "Tipo de Ocorrência Inválido"},
    {15, "Literal Remessa Inválida para fase de Testes"},
    {16, "Identificação da empresa no Registro tipo 0 difere da identificação no Registro Tipo 1"},
    {17, "Identificação na CAIXA inválida (Nosso Número)"},
    {18, "Código da Carteira inválido"},
    {19, "Número seqüencial do Registro Inválido"},
    {20, "Tipo de Inscrição da empresa Inválido"},
    {21, "Número de Inscrição da empresa Inválido"},
    {22, "Literal REM.TST válida somente para a fase de Testes"},
    {23, "Taxa de Comissão de Permanência Inválida"},
    {24, "Nosso Número inválido para Cobrança Registrada emissão Beneficiário (14)"},
    {25, "Dígito do Nosso Número não confere"},
    {26, "Data de vencimento inválida"},
    {27, "Valor do título inválido"},
    {28, "Espécie de título Inválida"},
    {29, "Código de Aceite Inválido"},
    {30, "Data de emissão do título inválida"},
    {31, "Instrução de Cobrança 1 Inválida"},
    {32, "Instrução de Cobrança 2 Inválida"},
    {33, "Instrução de Cobrança 3 Inválida"},
    {34, "Valor de Juros Inválido"},
    {35, "Data do Desconto Inválida"},
    {36, "Valor do Desconto Inválido"},
    {37, "Valor do IOF Inválido"},
    {38, "Valor do Abatimento Inválido"},
    {39, "Tipo de Inscrição do Pagador Inválido"},
    {40, "Número de Inscrição do Pagador Inválido"},
    {41, "Número de Inscrição do Pagador obrigatório"},
    {42, "Nome do Pagador obrigatório"},
    {43, "Endereço do Pagador obrigatório"},
    {44, "CEP do Pagador Inválido"},
    {45, "Cidade do Pagador obrigatório"},
    {46, "Estado do Pagador obrigatório"},
    {47, "Data da multa inválida"},
    {48, "Valor da multa inválido"},
    {49, "Prazo de protesto/devolução inválido"},
    {50, "Prazo do protesto inválido"},
    {51, "Prazo de devolução inválido"},
    {52, "Moeda inválida"},
    {53, "“USO DA EMPRESA” obrigatório"},
    {54, "Remessa sem registro tipo 9"},
    {55, "Solicitacao nao permitida para titulo incluido somente para protesto"},
    {56, "Identificacao inválida da empresa na CAIXA"},
    {57, "Identificacao inválida da empresa na CAIXA"},
    {58, "Identificacao inválida da empresa na CAIXA"},
    {59, "Identificacao inválida da empresa na CAIXA"},
    {60, "Identificação da emissão do bloqueto inválida"},
    {61, "Tipo de entrega inválido"},
    {62, "Modalidade do titulo inválida"},
    {63, "Forma de entrega de bloq.inválida para emis. banco"},
    {64, "Forma de entrega de bloq.inválida para emis.cedente"},
    {65, "Forma de emissao de bloqueto inválida"},
    {66, "E-mail inválido"},
    {67, "Número do DDD do celular do sacado inválido"},
    {68, "Número do celular do sacado inválido"},
    {69, "Tipo de mensagem de envio SMS inválido"},
    {70, "Envio de sms do cedente inválido"},
    {71, "Reenvio de SMS diferente de SMS ou SMS e postagem inválido"},
};

const TextoCodigo kTarifas400[] = {
    {1, "01-Entrada de Título"},
    {2, "02-Pedido de Baixa"},
    {3, "03-Concessão de Abatimento"},
    {4, "04-Cancelamento de Abatimento"},
    {5, "05-Alteração de Vencimento"},
    {6, "06-Alteração do uso da Empresa"},
    {7, "07-Alteração do Prazo de Protesto"},
    {8, "08-Alteração do Prazo de Devolução"},
    {9, "09-Alteração de outros dados"},
    {10, "10-Alt de dados c/ emissão / emissão de bloqueto"},
    {11, "11-Alteração da opção de Protesto para Devolução"},
    {12, "12-Alteração da opção de Devolução para Protesto"},
};

// A reason group: the kinds it serves in one layout, its texts (departures from a shared list,
// when it names one), and whether a code it does not hold reads as "NN - Outros Motivos" or as
// nothing.
struct GrupoMotivos {
    TVORaLayoutRemessa layout;
    std::initializer_list<TVORaTipoOcorrencia> tipos;
    std::span<const TextoCodigo> textos;
    bool outrosMotivos;
    std::span<const TextoCodigo> comum = {};
};

const GrupoMotivos kGrupos[] = {
    {c240,
     {toRetornoRegistroConfirmado, toRetornoRegistroRecusado, toRetornoInstrucaoRejeitada,
      toRetornoAlteracaoOutrosDadosRejeitada},
     kMotivos240,
     true,
     motivosRejeicao240()},
    {c240, {toRetornoLiquidado, toRetornoBaixado}, kCanais240, true},
    {c240, {toRetornoDebitoTarifas}, kTarifas240, true},
    {c400, {toRetornoLiquidado, toRetornoBaixado}, kCanais400, true},
    {c400, {toRetornoRegistroRecusado}, kRecusas400, false},
    {c400, {toRetornoTarifaDeManutencaoDeTitulosVencidos}, kTarifas400, false},
};

const CodigoRemessa kRemessa240[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaConcederDesconto},
    {8, toRemessaCancelarDesconto},
    {9, toRemessaProtestar},
    {10, toRemessaCancelarInstrucaoProtestoBaixa},
    {11, toRemessaCancelarInstrucaoProtesto},
    {12, toRemessaAlterarJurosMora},
    {13, toRemessaDispensarJuros},
    {14, toRemessaAlterarMulta},
    {15, toRemessaDispensarMulta},
    {16, toRemessaAlterarDesconto},
    {17, toRemessaNaoConcederDesconto},
    {18, toRemessaAlterarValorAbatimento},
    {31, toRemessaAlterarNomeEnderecoSacado},
    {33, toRemessaAlterarDadosRateioCredito},
    {34, toRemessaPedidoCancelamentoDadosRateioCredito},
    {37, toRemessaAlterarDadosPagador},
    {47, toRemessaAlterarValorTitulo},
};

// Read back only: a minimum-value change is written as a registration.
constexpr CodigoRemessa kRemessaSoLida = {48, toRemessaAlterarValorMinimo};

QString textoDoCodigo(std::span<const TextoCodigo> textos, std::span<const TextoCodigo> comum, int codigo,
                      bool outrosMotivos)
{
    if (const char* texto = textoComDesvios(textos, comum, codigo))
        return QString::fromUtf8(texto);
    if (!outrosMotivos)
        return {};
    return QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')).left(2) + QStringLiteral(" - Outros Motivos");
}

} // namespace

// Both Caixa classes read a code their tables do not hold as no kind, and a kind without a code
// has no text.
TVORaBancoClass::OcorrenciasDoBanco TVORaCaixaEconomica::TabelaDeOcorrencias() { return {&kOcorrencias, {}, toTipoOcorrenciaNenhum, ""}; }

QString TVORaCaixaEconomica::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    const TVORaLayoutRemessa layout = Boleto().LayoutRemessa == c240 ? c240 : c400;
    for (const GrupoMotivos& g : kGrupos)
        if (g.layout == layout && std::find(g.tipos.begin(), g.tipos.end(), t) != g.tipos.end())
            return textoDoCodigo(g.textos, g.comum, codigo, g.outrosMotivos);
    return {};
}

TVORaBancoClass::CodigosDeRemessa TVORaCaixaEconomica::InstrucoesDaRemessa() { return {{}, kRemessa240}; }

TVORaTipoOcorrencia TVORaCaixaEconomica::CodOcorrenciaToTipoRemessa(int codigo)
{
    return codigo == kRemessaSoLida.codigo ? kRemessaSoLida.tipo : tipoRemessa(kRemessa240, codigo);
}

QString TVORaCaixaEconomica::CodigoLiquidacao_Descricao(int codigo)
{
    // The channel texts of the CNAB 240 reasons without their code prefix.
    for (const TextoCodigo& t : kCanais240)
        if (t.codigo == codigo)
            return QString::fromUtf8(t.texto).mid(3);
    return {};
}

// ---------------------------------------------------------------- SICOB records

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("CAIXA SICOB - header de arquivo", kPadraoHeaderArquivo240, {
                                                                                                  {1, 3, F::Literal, "104"},
                                                                                                  {19, 14, F::A, "CNPJCPF"},
                                                                                                  {33, 4, F::N, "Agencia4"},
                                                                                                  {37, 11, F::A, "CodigoCedente"},
                                                                                                  {48, 1, F::A, "DVC1"},
                                                                                                  {49, 4, F::Brancos, ""},
                                                                                                  {58, 1, F::N, "DigitoAgencia"},
                                                                                                  {59, 12, F::N, "Codigo8"},
                                                                                                  {71, 1, F::A, "DVC0"},
                                                                                                  {72, 1, F::A, "AGCD1"},
                                                                                                  {73, 30, F::T, "Nome"},
                                                                                                  {103, 40, F::Literal, "CAIXA ECONOMICA FEDERAL                 "},
                                                                                                  {164, 3, F::Literal, "030"},
                                                                                                  {172, 20, F::Brancos, ""},
                                                                                                  {192, 20, F::A, "Ambiente"},
                                                                                                  {212, 29, F::Brancos, ""},
                                                                                              });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutHeaderLote240()
{
    static const LayoutRegistro l("CAIXA SICOB - header de lote", kPadraoHeaderLote240, {
                                                                                            {1, 3, F::Literal, "104"},
                                                                                            {12, 2, F::Literal, "00"},
                                                                                            {14, 3, F::Literal, "020"},
                                                                                            {34, 4, F::N, "Agencia4"},
                                                                                            {38, 11, F::A, "CodigoCedente"},
                                                                                            {49, 1, F::A, "DVC1"},
                                                                                            {50, 4, F::Brancos, ""},
                                                                                            {59, 1, F::N, "DigitoAgencia"},
                                                                                            {60, 12, F::N, "Codigo8"},
                                                                                            {72, 1, F::A, "DVC0"},
                                                                                            {73, 1, F::A, "AGCD1"},
                                                                                            {74, 30, F::T, "Nome"},
                                                                                        });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutSegmentoP()
{
    static const LayoutRegistro l("CAIXA SICOB - segmento P", kPadraoSegmentoP, {
                                                                                    {1, 3, F::Literal, "104"},
                                                                                    {23, 1, F::N, "DigitoAgencia"},
                                                                                    {24, 12, F::N, "Codigo8"},
                                                                                    {36, 1, F::A, "DVC0"},
                                                                                    {37, 1, F::A, "AGCD0"},
                                                                                    {38, 9, F::Brancos, ""},
                                                                                    {47, 11, F::N, "NossoNumero"},
                                                                                    {58, 3, F::Literal, "112"},
                                                                                    {63, 11, F::T, "NumeroDocumento"},
                                                                                    {74, 4, F::Brancos, ""},
                                                                                    {106, 1, F::Literal, "0"},
                                                                                    {107, 2, F::N, "Especie"},
                                                                                    {196, 25, F::T, "SeuNumero"},
                                                                                    {230, 11, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutSegmentoQ()
{
    static const LayoutRegistro l("CAIXA SICOB - segmento Q", kPadraoSegmentoQ, {
                                                                                    {1, 3, F::Literal, "104"},
                                                                                    {152, 2, F::T, "UF"},
                                                                                    {210, 31, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutSegmentoR()
{
    static const LayoutRegistro l("CAIXA SICOB - segmento R", kPadraoSegmentoR, {
                                                                                    {1, 3, F::Literal, "104"},
                                                                                    {18, 48, F::Brancos, ""},
                                                                                    {90, 151, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutTrailerLote240()
{
    static const LayoutRegistro l("CAIXA SICOB - trailer de lote", kPadraoTrailerLote240, {
                                                                                              {1, 3, F::Literal, "104"},
                                                                                              {24, 23, F::Zeros, ""},
                                                                                              {47, 23, F::Brancos, ""},
                                                                                              {70, 23, F::Zeros, ""},
                                                                                              {93, 148, F::Brancos, ""},
                                                                                          });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("CAIXA SICOB - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                                    {1, 3, F::Literal, "104"},
                                                                                                    {30, 211, F::Brancos, ""},
                                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutHeader400()
{
    static const LayoutRegistro l("CAIXA SICOB - header CNAB 400", kPadraoHeader400, {
                                                                                         {27, 16, F::N, "CodigoCedente"},
                                                                                         {43, 4, F::Brancos, ""},
                                                                                         {47, 30, F::T, "Nome"},
                                                                                         {77, 3, F::Literal, "104"},
                                                                                         {80, 15, F::Literal, "C ECON FEDERAL "},
                                                                                         {101, 289, F::Brancos, ""},
                                                                                         {390, 5, F::N, "NumeroRemessa"},
                                                                                     });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutDetalhe400()
{
    static const LayoutRegistro l("CAIXA SICOB - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                           {1, 1, F::A, "Tipo"},
                                                                                           {2, 2, F::A, "TipoCedente"},
                                                                                           {18, 16, F::N, "CodigoCedente"},
                                                                                           {34, 2, F::Brancos, ""},
                                                                                           {36, 2, F::Literal, "00"},
                                                                                           {38, 25, F::T, "SeuNumero"},
                                                                                           {63, 10, F::R, "NossoNumero"},
                                                                                           {73, 1, F::A, "DigitoNossoNumero"},
                                                                                           {74, 3, F::Brancos, ""},
                                                                                           {77, 30, F::T, "Mensagem"},
                                                                                           {107, 2, F::N, "Carteira"},
                                                                                           {109, 2, F::N, "Instrucao"},
                                                                                           {111, 10, F::T, "NumeroDocumento"},
                                                                                           {140, 3, F::Literal, "104"},
                                                                                           {148, 2, F::N, "Especie"},
                                                                                           {327, 8, F::R, "CEP"},
                                                                                           {350, 2, F::T, "UF"},
                                                                                           {352, 6, F::N, "DataMora"},
                                                                                           {358, 10, F::N, "ValorMulta"},
                                                                                           {368, 22, F::T, "NomeSacado2"},
                                                                                           {390, 2, F::Literal, "00"},
                                                                                           {394, 1, F::Literal, "1"},
                                                                                       });
    return l;
}

// ---------------------------------------------------------------- SICOB occurrences and reasons

namespace {

const OcorrenciaBanco kSicobOcorrencias240[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {4, toRetornoTransferenciaCarteiraEntrada, "04-Transferência de Carteira/Entrada"},
    {5, toRetornoTransferenciaCarteiraBaixa, "05-Transferência de Carteira/Baixa"},
    {6, toRetornoLiquidado, "06-Liquidação"},
    {9, toRetornoBaixado, "09-Baixa"},
    {12, toRetornoRecebimentoInstrucaoConcederAbatimento, "12-Confirmação Recebimento Instrução de Abatimento"},
    {13, toRetornoRecebimentoInstrucaoCancelarAbatimento, "13-Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {14, toRetornoRecebimentoInstrucaoAlterarVencimento, "14-Confirmação Recebimento Instrução Alteração de Vencimento"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17-Liquidação Após Baixa ou Liquidação Título Não Registrado"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {23, toRetornoEncaminhadoACartorio, "23-Remessa a Cartório"},
    {24, toRetornoRetiradoDeCartorio, "24-Retirada de Cartório e Manutenção em Carteira"},
    {25, toRetornoBaixaPorProtesto, "25-Protestado e Baixado"},
    {26, toRetornoInstrucaoRejeitada, "26-Instrução Rejeitada"},
    {27, toRetornoAlteracaoUsoCedente, "27-Confirmação do Pedido de Alteração de Outros Dados"},
    {28, toRetornoDebitoTarifas, "28-Débito de Tarifas/Custas"},
    {30, toRetornoAlteracaoOutrosDadosRejeitada, "30-Alteração de Dados Rejeitada"},
    {36, toRetornoConfirmacaoEmailSMS, "36-Confirmação de envio de e-mail/SMS"},
    {37, toRetornoEmailSMSRejeitado, "37-Envio de e-mail/SMS rejeitado"},
    {43, toRetornoEstornoProtesto, "43-Estorno de Protesto/Sustação"},
    {44, toRetornoEstornoBaixaLiquidacao, "44-Estorno de Baixa/Liquidação"},
    {45, toRetornoRecebimentoInstrucaoAlterarDados, "45-Alteração de Dados"},
    {51, toRetornoTituloDDAReconhecidoPagador, "51-Título DDA reconhecido pelo sacado"},
    {52, toRetornoTituloDDANaoReconhecidoPagador, "52-Título DDA não reconhecido pelo sacado"},
    {53, toRetornoTituloDDARecusadoCIP, "53-Título DDA recusado pela CIP"},
};

const OcorrenciaBanco kSicobOcorrencias400[] = {
    {1, toRetornoRegistroConfirmado, "01-Entrada Confirmada"},
    {2, toRetornoBaixado, "02-Baixa Confirmada"},
    {3, toRetornoAbatimentoConcedido, "03-Abatimento Concedido"},
    {4, toRetornoAbatimentoCancelado, "04-Abatimento Cancelado"},
    {5, toRetornoVencimentoAlterado, "05-Vencimento Alterado"},
    {6, toRetornoAlteracaoUsoCedente, "06-Uso da Empresa Alterado"},
    {7, toRetornoPrazoProtestoAlterado, "07-Prazo de Protesto Alterado"},
    {8, toRetornoPrazoDevolucaoAlterado, "08-Prazo de Devolução Alterado"},
    {9, toRetornoDadosAlterados, "09-Alteração Confirmada"},
    {10, toRetornoAlteracaoReemissaoBloquetoConfirmada, "10-Alteração com Reemissão de Bloqueto Confirmada"},
    {11, toRetornoAlteracaoOpcaoProtestoParaDevolucaoConfirmada, "11-Alteração da Opção de Protesto para Devolução"},
    {12, toRetornoAlteracaoOpcaoDevolucaoParaProtestoConfirmada, "12-Alteração da Opção de Devolução para Protesto"},
    {20, toRetornoTituloEmSer, "20-Em Ser"},
    {21, toRetornoLiquidado, "21-Liquidação"},
    {22, toRetornoLiquidadoEmCartorio, "22-Liquidação em Cartório"},
    {23, toRetornoBaixadoPorDevolucao, "23-Baixa por Devolução"},
    {24, toRetornoBaixadoFrancoPagamento, "24-Baixa por Franco Pagamento"},
    {25, toRetornoBaixaPorProtesto, "25-Baixa por Protesto"},
    {26, toRetornoEncaminhadoACartorio, "26-Título Enviado para Cartório"},
    {27, toRetornoProtestoSustado, "27-Sustação de Protesto"},
    {28, toRetornoEstornoProtesto, "28-Estorno de Protesto"},
    {29, toRetornoProtestoOuSustacaoEstornado, "29-Estorno de Sustação de Protesto"},
    {30, toRetornoRecebimentoInstrucaoAlterarDados, "30-Alteração de Título"},
    {31, toRetornoTarifaDeManutencaoDeTitulosVencidos, "31-Tarifa sobre Título Vencido"},
    {32, toRetornoOutrasTarifasAlteracao, "32-Outras Tarifas de Alteração"},
    {33, toRetornoEstornoBaixaLiquidacao, "33-Estorno de Baixa / Liquidação"},
    {34, toRetornoTransferenciaCarteiraEntrada, "34-Transferência de Carteira/Entrada"},
    {35, toRetornoTransferenciaCarteiraBaixa, "35-Transferência de Carteira/Baixa"},
    {99, toRetornoRegistroRecusado, "99-Rejeição do Título"},
};

constexpr TabelaOcorrencias kSicobOcorrencias {kSicobOcorrencias240, kSicobOcorrencias400, {}};

constexpr const char kSicobMovimentoNaoCadastrado[] = "60-Movimento para título não cadastrado. Erro genérico para as situações:\r\n“Cedente não cadastrado” ou\r\n"
                                                      "“Agência Cedente não cadastrada ou desativada”.";

const TextoCodigo kSicobMotivosA[] = {
    {1, "01-Código do banco inválido"},
    {2, "02-Código do registro inválido."},
    {3, "03-Código do segmento inválido."},
    {4, "04-Transferência de Carteira/Entrada."},
    {5, "05-Código de movimento inválido."},
    {6, "06-Tipo/número de inscrição do cedente inválido."},
    {7, "07-Agência/Conta/DV inválido."},
    {8, "08-Nosso número inválido."},
    {9, "09-Nosso número duplicado."},
    {10, "10-Carteira inválida."},
    {11, "11-Forma de cadastramento do título inválido."},
    {12, "12-Tipo de documento inválido."},
    {13, "13-Identificação da emissão do bloqueto inválida."},
    {14, "14-Identificação da distribuição do bloqueto inválida."},
    {15, "15-Características da cobrança incompatíveis."},
    {16, "16-Data de vencimento inválida."},
    {20, "20-Valor do título inválido."},
    {21, "21-Espécie do título inválida."},
    {23, "23-Aceite inválido."},
    {24, "24-Data da emissão inválida."},
    {26, "26-Código de juros de mora inválido."},
    {27, "27-Valor/Taxa de juros de mora inválido."},
    {28, "28-Código do desconto inválido."},
    {29, "29-Valor do desconto maior ou igual ao valor do título."},
    {30, "30-Desconto a conceder não confere."},
    {32, "32-Valor do IOF inválido."},
    {33, "33-Valor do abatimento inválido."},
    {37, "37-Código para protesto inválido."},
    {38, "38-Prazo para protesto inválido."},
    {40, "40-Título com ordem de protesto emitida."},
    {42, "42-Código para baixa/devolução inválido."},
    {43, "43-Prazo para baixa/devolução inválido."},
    {44, "44-Código da moeda inválido."},
    {45, "45-Nome do sacado não informado."},
    {46, "46-Tipo/número de inscrição do sacado inválido."},
    {47, "47-Endereço do sacado não informado."},
    {48, "48-CEP inválido."},
    {49, "49-CEP sem praça de cobrança (não localizado)."},
    {52, "52-Unidade da federação inválida."},
    {53, "53-Tipo/número de inscrição do sacador/avalista inválido."},
    {57, "57-Código da multa inválido."},
    {58, "58-Data da multa inválida."},
    {59, "59-Valor/Percentual da multa inválido."},
    {60, kSicobMovimentoNaoCadastrado},
    {61, "61-Agência cobradora inválida."},
    {62, "62-Tipo de impressão inválido."},
    {63, "63-Entrada para título já cadastrado."},
    {68, "68-Movimentação inválida para o título."},
    {69, "69-Alteração de dados inválida."},
    {70, "70-Apelido do cliente não cadastrado."},
    {71, "71-Erro na composição do arquivo."},
    {72, "72-Lote de serviço inválido."},
    {73, "73-Código do cedente inválido."},
    {74, "74-Cedente não pertence a cobrança eletrônica/apelido não confere com cedente."},
    {75, "75-Nome da empresa inválido."},
    {76, "76-Nome do banco inválido."},
    {77, "77-Código da remessa inválido"},
    {78, "78-Data/Hora de geração do arquivo inválida."},
    {79, "79-Número seqüencial do arquivo inválido."},
    {80, "80-Número da versão do Layout do arquivo/lote inválido."},
    {81, "81-Literal ‘REMESSA-TESTE’ válida somente para fase de testes."},
    {82, "82-Literal ‘REMESSA-TESTE’ obrigatório para fase de testes."},
    {83, "83-Tipo/número de inscrição da empresa inválido."},
    {84, "84-Tipo de operação inválido."},
    {85, "85-Tipo de serviço inválido."},
    {86, "86-Forma de lançamento inválido."},
    {87, "87-Número da remessa inválido."},
    {88, "88-Número da remessa menor/igual que da remessa anterior."},
    {89, "89-Lote de serviço divergente."},
    {90, "90-Número seqüencial do registro inválido."},
    {91, "91-Erro na seqüência de segmento do registro detalhe."},
    {92, "92-Código de movimento divergente entre grupo de segmentos."},
    {93, "93-Quantidade de registros no lote inválido."},
    {94, "94-Quantidade de registros no lote divergente."},
    {95, "95-Quantidade de lotes do arquivo inválido."},
    {96, "96-Quantidade de lotes no arquivo divergente."},
    {97, "97-Quantidade de registros no arquivo inválido."},
    {98, "98-Quantidade de registros no arquivo divergente."},
};

const TextoCodigo kSicobMotivosB[] = {
    {2, "02-Casas Lotéricas."},
    {3, "03-Liquidação no próprio Banco."},
    {4, "04-Compensação Eletrônica."},
    {5, "05-Compensação Convencional."},
    {6, "06-Outros Canais."},
    {7, "07-Correspondente Não Bancário."},
    {8, "08-Em Cartório."},
    {9, "09-Comandada Banco."},
    {10, "10-Comandada Cliente Arquivo."},
};

// The same three groups serve both layouts; a code a group does not hold has no text.
const GrupoMotivos kSicobGrupos[] = {
    {c240,
     {toRetornoAlteracaoOutrosDadosRejeitada, toRetornoInstrucaoRejeitada, toRetornoRegistroConfirmado,
      toRetornoRegistroRecusado},
     kSicobMotivosA,
     false},
    {c240, {toRetornoBaixado, toRetornoLiquidado, toRetornoLiquidadoAposBaixaOuNaoRegistro}, kSicobMotivosB, false},
    {c240, {toRetornoDebitoTarifas}, motivosTarifasCobranca().first(11), false},
};

const CodigoRemessa kSicobRemessa[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarControleParticipante},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {10, toRemessaCancelarInstrucaoProtestoBaixa},
    {11, toRemessaDispensarJuros},
    {12, toRemessaAlterarNomeEnderecoSacado},
    {31, toRemessaOutrasOcorrencias},
    {32, toRemessaCancelarDesconto},
};

} // namespace

std::span<const CodigoRemessa> TVORaCaixaEconomicaSICOB::CodigosRemessa() { return kSicobRemessa; }

TVORaBancoClass::OcorrenciasDoBanco TVORaCaixaEconomicaSICOB::TabelaDeOcorrencias() { return {&kSicobOcorrencias, {}, toTipoOcorrenciaNenhum, ""}; }

QString TVORaCaixaEconomicaSICOB::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    for (const GrupoMotivos& g : kSicobGrupos)
        if (std::find(g.tipos.begin(), g.tipos.end(), t) != g.tipos.end())
            return textoDoCodigo(g.textos, g.comum, codigo, g.outrosMotivos);
    return {};
}

TVORaTipoOcorrencia TVORaCaixaEconomicaSICOB::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kSicobRemessa, codigo); }

} // namespace quorel::bancos
