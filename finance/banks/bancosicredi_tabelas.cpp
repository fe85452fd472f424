// Sicredi record tables and occurrence and reason tables: data only, read through the shared
// builder and lookups.
#include "finance/banks/bancosicredi.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

using F = Formato;

// ---------------------------------------------------------------- CNAB 400 records

const LayoutRegistro& TVORaBancoSicredi::LayoutHeader400()
{
    static const LayoutRegistro l("Sicredi - header CNAB 400", 400, {
                                                                        {1, 11, F::Literal, "01REMESSA01"},
                                                                        {12, 15, F::Literal, "COBRANCA       "},
                                                                        {27, 5, F::N, "CodigoCedente"},
                                                                        {32, 14, F::N, "CNPJCPF"},
                                                                        {46, 31, F::Brancos, ""},
                                                                        {77, 3, F::Literal, "748"},
                                                                        {80, 15, F::Literal, "SICREDI        "},
                                                                        {95, 8, F::N, "Data"},
                                                                        {103, 8, F::Brancos, ""},
                                                                        {111, 7, F::N, "NumeroRemessa"},
                                                                        {118, 273, F::Brancos, ""},
                                                                        {391, 4, F::Literal, "2.00"},
                                                                        {395, 6, F::Literal, "000001"},
                                                                    });
    return l;
}

// Registered collection (kind A).
const LayoutRegistro& TVORaBancoSicredi::LayoutDetalhe400A()
{
    static const LayoutRegistro l("Sicredi - detalhe CNAB 400 (cobrança A)", 400, {
                                                                                      {1, 3, F::Literal, "1AA"},
                                                                                      {4, 1, F::A, "TipoImpressao"},
                                                                                      {5, 1, F::Brancos, ""},
                                                                                      {6, 1, F::A, "Pix"},
                                                                                      {7, 10, F::Brancos, ""},
                                                                                      {17, 1, F::Literal, "A"},
                                                                                      {18, 1, F::A, "TipoDesconto"},
                                                                                      {19, 1, F::A, "CodigoMora"},
                                                                                      {20, 28, F::Brancos, ""},
                                                                                      {48, 9, F::N, "NossoNumero"},
                                                                                      {57, 6, F::Brancos, ""},
                                                                                      {63, 8, F::N, "Data"},
                                                                                      {71, 1, F::A, "Complemento"},
                                                                                      {72, 1, F::A, "Postagem"},
                                                                                      {73, 1, F::Brancos, ""},
                                                                                      {74, 1, F::A, "Emissao"},
                                                                                      {75, 2, F::A, "Parcela"},
                                                                                      {77, 2, F::A, "TotalParcelas"},
                                                                                      {79, 4, F::Brancos, ""},
                                                                                      {83, 10, F::N, "DescontoAntecipacao"},
                                                                                      {93, 4, F::N, "Multa"},
                                                                                      {97, 12, F::Brancos, ""},
                                                                                      {109, 2, F::N, "Ocorrencia"},
                                                                                      {111, 10, F::T, "Chave"},
                                                                                      {121, 6, F::N, "Vencimento"},
                                                                                      {127, 13, F::N, "Valor"},
                                                                                      {140, 9, F::Brancos, ""},
                                                                                      {149, 1, F::A, "Especie"},
                                                                                      {150, 1, F::A, "Aceite"},
                                                                                      {151, 6, F::N, "DataDocumento"},
                                                                                      {157, 4, F::A, "Protesto"},
                                                                                      {161, 13, F::N, "ValorMora"},
                                                                                      {174, 6, F::N, "DataDesconto"},
                                                                                      {180, 13, F::N, "ValorDesconto"},
                                                                                      {193, 4, F::A, "Negativacao"},
                                                                                      {197, 9, F::Zeros, ""},
                                                                                      {206, 13, F::N, "ValorAbatimento"},
                                                                                      {219, 1, F::A, "TipoSacado"},
                                                                                      {220, 1, F::Literal, "0"},
                                                                                      {221, 14, F::N, "CNPJCPFSacado"},
                                                                                      {235, 40, F::T, "NomeSacado"},
                                                                                      {275, 40, F::T, "Endereco"},
                                                                                      {315, 11, F::Zeros, ""},
                                                                                      {326, 1, F::Brancos, ""},
                                                                                      {327, 8, F::A, "CEP"},
                                                                                      {335, 5, F::Zeros, ""},
                                                                                      {340, 14, F::A, "CNPJCPFAvalista"},
                                                                                      {354, 41, F::T, "NomeAvalista"},
                                                                                      {395, 6, F::N, "Sequencia"},
                                                                                  });
    return l;
}

// Simple collection (kind C): blanks and zeros where kind A writes registered-collection data,
// and the payer's city and state in their own fields.
const LayoutRegistro& TVORaBancoSicredi::LayoutDetalhe400C()
{
    static const LayoutRegistro l("Sicredi - detalhe CNAB 400 (cobrança C)", 400, {
                                                                                      {1, 2, F::Literal, "1C"},
                                                                                      {3, 1, F::Brancos, ""},
                                                                                      {4, 1, F::A, "TipoImpressao"},
                                                                                      {5, 1, F::Brancos, ""},
                                                                                      {6, 1, F::A, "Pix"},
                                                                                      {7, 10, F::Brancos, ""},
                                                                                      {17, 1, F::Literal, "A"},
                                                                                      {18, 1, F::A, "TipoDesconto"},
                                                                                      {19, 1, F::A, "CodigoMora"},
                                                                                      {20, 28, F::Brancos, ""},
                                                                                      {48, 9, F::N, "NossoNumero"},
                                                                                      {57, 1, F::Brancos, ""},
                                                                                      {58, 1, F::Literal, "B"},
                                                                                      {59, 13, F::Brancos, ""},
                                                                                      {72, 1, F::A, "Postagem"},
                                                                                      {73, 2, F::Brancos, ""},
                                                                                      {75, 2, F::A, "Parcela"},
                                                                                      {77, 2, F::A, "TotalParcelas"},
                                                                                      {79, 4, F::Brancos, ""},
                                                                                      {83, 10, F::N, "DescontoAntecipacao"},
                                                                                      {93, 4, F::N, "Multa"},
                                                                                      {97, 12, F::Brancos, ""},
                                                                                      {109, 2, F::N, "Ocorrencia"},
                                                                                      {111, 10, F::T, "Chave"},
                                                                                      {121, 6, F::N, "Vencimento"},
                                                                                      {127, 13, F::N, "Valor"},
                                                                                      {140, 9, F::Brancos, ""},
                                                                                      {149, 1, F::A, "Especie"},
                                                                                      {150, 1, F::Brancos, ""},
                                                                                      {151, 6, F::N, "DataDocumento"},
                                                                                      {157, 4, F::Brancos, ""},
                                                                                      {161, 13, F::N, "ValorMora"},
                                                                                      {174, 6, F::N, "DataDesconto"},
                                                                                      {180, 13, F::N, "ValorDesconto"},
                                                                                      {193, 4, F::Brancos, ""},
                                                                                      {197, 22, F::Zeros, ""},
                                                                                      {219, 1, F::A, "TipoSacado"},
                                                                                      {220, 1, F::Brancos, ""},
                                                                                      {221, 14, F::N, "CNPJCPFSacado"},
                                                                                      {235, 40, F::T, "NomeSacado"},
                                                                                      {275, 40, F::T, "Endereco"},
                                                                                      {315, 11, F::Zeros, ""},
                                                                                      {326, 1, F::Brancos, ""},
                                                                                      {327, 8, F::A, "CEP"},
                                                                                      {335, 25, F::T, "Cidade"},
                                                                                      {360, 2, F::A, "UF"},
                                                                                      {362, 5, F::Zeros, ""},
                                                                                      {367, 28, F::Brancos, ""},
                                                                                      {395, 6, F::N, "Sequencia"},
                                                                                  });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutMensagem400()
{
    static const LayoutRegistro l("Sicredi - mensagens CNAB 400 (registro 2)", 400, {
                                                                                        {1, 1, F::Literal, "2"},
                                                                                        {2, 11, F::Brancos, ""},
                                                                                        {13, 9, F::N, "NossoNumero"},
                                                                                        {22, 80, F::T, "Mensagem1"},
                                                                                        {102, 80, F::T, "Mensagem2"},
                                                                                        {182, 80, F::T, "Mensagem3"},
                                                                                        {262, 80, F::T, "Mensagem4"},
                                                                                        {342, 10, F::T, "Chave"},
                                                                                        {352, 43, F::Brancos, ""},
                                                                                        {395, 6, F::N, "Sequencia"},
                                                                                    });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutInformativo400()
{
    static const LayoutRegistro l("Sicredi - informativo CNAB 400 (registro 5E)", 400, {
                                                                                           {1, 2, F::Literal, "5E"},
                                                                                           {3, 5, F::N, "CodigoCedente"},
                                                                                           {8, 10, F::T, "Chave"},
                                                                                           {18, 1, F::Brancos, ""},
                                                                                           {19, 1, F::A, "Tipo"},
                                                                                           {20, 2, F::A, "Numero1"},
                                                                                           {22, 80, F::T, "Linha1"},
                                                                                           {102, 2, F::A, "Numero2"},
                                                                                           {104, 80, F::T, "Linha2"},
                                                                                           {184, 2, F::A, "Numero3"},
                                                                                           {186, 80, F::T, "Linha3"},
                                                                                           {266, 2, F::A, "Numero4"},
                                                                                           {268, 80, F::T, "Linha4"},
                                                                                           {348, 47, F::Brancos, ""},
                                                                                           {395, 6, F::N, "Sequencia"},
                                                                                       });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutAvalista400()
{
    static const LayoutRegistro l("Sicredi - sacador avalista CNAB 400 (registro 6)", 400, {
                                                                                               {1, 1, F::Literal, "6"},
                                                                                               {2, 15, F::R, "NossoNumero"},
                                                                                               {17, 10, F::T, "Chave"},
                                                                                               {27, 5, F::Zeros, ""},
                                                                                               {32, 14, F::N, "CNPJCPF"},
                                                                                               {46, 41, F::T, "Nome"},
                                                                                               {87, 45, F::T, "Endereco"},
                                                                                               {132, 20, F::T, "Cidade"},
                                                                                               {152, 8, F::T, "CEP"},
                                                                                               {160, 2, F::A, "UF"},
                                                                                               {162, 233, F::Brancos, ""},
                                                                                               {395, 6, F::N, "Sequencia"},
                                                                                           });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutDesconto2_400()
{
    static const LayoutRegistro l("Sicredi - segundo desconto CNAB 400 (registro 7)", 400, {
                                                                                               {1, 1, F::Literal, "7"},
                                                                                               {2, 15, F::R, "NossoNumero"},
                                                                                               {17, 10, F::T, "Chave"},
                                                                                               {27, 14, F::N, "CNPJCPFSacado"},
                                                                                               {41, 14, F::N, "CNPJCPFAvalista"},
                                                                                               {55, 6, F::N, "DataDesconto2"},
                                                                                               {61, 13, F::N, "ValorDesconto2"},
                                                                                               {74, 19, F::Zeros, ""},
                                                                                               {93, 302, F::Brancos, ""},
                                                                                               {395, 6, F::N, "Sequencia"},
                                                                                           });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutPix400()
{
    static const LayoutRegistro l("Sicredi - PIX CNAB 400 (registro 8)", 400, {
                                                                                  {1, 1, F::Literal, "8"},
                                                                                  {2, 15, F::A, "NossoNumero"},
                                                                                  {17, 1, F::Brancos, ""},
                                                                                  {18, 1, F::Literal, "H"},
                                                                                  {19, 12, F::Brancos, ""},
                                                                                  {31, 10, F::T, "Chave"},
                                                                                  {41, 35, F::R, "TxId"},
                                                                                  {76, 319, F::Brancos, ""},
                                                                                  {395, 6, F::N, "Sequencia"},
                                                                              });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutTrailer400()
{
    static const LayoutRegistro l("Sicredi - trailer CNAB 400", 400, {
                                                                         {1, 5, F::Literal, "91748"},
                                                                         {6, 5, F::N, "CodigoCedente"},
                                                                         {11, 384, F::Brancos, ""},
                                                                         {395, 6, F::N, "Sequencia"},
                                                                     });
    return l;
}

// ---------------------------------------------------------------- CNAB 240 records

const LayoutRegistro& TVORaBancoSicredi::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("Sicredi - header de arquivo", kPadraoHeaderArquivo240, {
                                                                                              {1, 8, F::Literal, "74800000"},
                                                                                              {33, 20, F::Brancos, ""},
                                                                                              {58, 1, F::Brancos, ""},
                                                                                              {72, 1, F::A, "DigitoAgenciaConta"},
                                                                                              {73, 30, F::T, "Nome"},
                                                                                              {103, 30, F::Literal, "SICREDI                       "},
                                                                                              {164, 3, F::N, "Versao"},
                                                                                              {167, 5, F::Literal, "01600"},
                                                                                          });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutHeaderLote240()
{
    static const LayoutRegistro l("Sicredi - header de lote", kPadraoHeaderLote240, {
                                                                                        {1, 11, F::Literal, "74800011R01"},
                                                                                        {14, 3, F::N, "Versao"},
                                                                                        {34, 20, F::Brancos, ""},
                                                                                        {59, 1, F::Brancos, ""},
                                                                                        {73, 1, F::A, "DigitoAgenciaConta"},
                                                                                        {74, 30, F::T, "Nome"},
                                                                                    });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoP()
{
    static const LayoutRegistro l("Sicredi - segmento P", kPadraoSegmentoP, {
                                                                                {1, 8, F::Literal, "74800013"},
                                                                                {23, 1, F::Brancos, ""},
                                                                                {58, 2, F::Literal, "11"},
                                                                                {60, 1, F::A, "TipoDocumento"},
                                                                                {63, 15, F::T, "NumeroDocumento"},
                                                                                {196, 25, F::T, "SeuNumero"},
                                                                                {224, 6, F::Literal, "106009"},
                                                                            });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoQ()
{
    static const LayoutRegistro l("Sicredi - segmento Q", kPadraoSegmentoQ, {
                                                                                {1, 8, F::Literal, "74800013"},
                                                                                {129, 5, F::N, "CEP"},
                                                                                {134, 3, F::N, "SufixoCEP"},
                                                                                {152, 2, F::R, "UF"},
                                                                            });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoR()
{
    static const LayoutRegistro l("Sicredi - segmento R", kPadraoSegmentoR, {
                                                                                {1, 8, F::Literal, "74800013"},
                                                                                {42, 1, F::A, "TipoDesconto3"},
                                                                                {66, 1, F::Literal, "2"},
                                                                            });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoY()
{
    static const LayoutRegistro l("Sicredi - segmento Y (PIX)", 240, {
                                                                         {1, 8, F::Literal, "74800013"},
                                                                         {9, 5, F::N, "Sequencia"},
                                                                         {14, 6, F::Literal, "Y 0104"},
                                                                         {20, 62, F::Brancos, ""},
                                                                         {82, 77, F::T, "Chave"},
                                                                         {159, 35, F::T, "TxId"},
                                                                         {194, 47, F::Brancos, ""},
                                                                     });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutTrailerLote240()
{
    static const LayoutRegistro l("Sicredi - trailer de lote", kPadraoTrailerLote240, {
                                                                                          {1, 8, F::Literal, "74800015"},
                                                                                          {24, 92, F::Zeros, ""},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoSicredi::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("Sicredi - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                                {1, 8, F::Literal, "74899999"},
                                                                                            });
    return l;
}

// ---------------------------------------------------------------- occurrences

namespace {

const OcorrenciaBanco kRetorno240[] = {
    {7, toRetornoRecebimentoInstrucaoConcederDesconto, "07-Confirmação do Recebimento da Instrução de desconto"},
    {8, toRetornoRecebimentoInstrucaoCancelarDesconto, "08-Confirmação do Recebimento do Cancelamento do desconto"},
    {24, toRetornoRetiradoDeCartorio, "24-Retirada de Cartório e Manutenção em Carteira"},
    {25, toRetornoBaixaPorProtesto, "25-Protestado e Baixado"},
    {26, toRetornoInstrucaoRejeitada, "26-Instrução Rejeitada"},
    {27, toRetornoAlteracaoUsoCedente, "27-Confirmação do Pedido de Alteração de Outros Dados"},
    {36, toRetornoBaixaRejeitada, "36-Baixa Rejeitada"},
    {51, toRetornoTituloDDAReconhecidoPagador, "51-Título Dda Reconhecido Pelo Pagador"},
    {52, toRetornoTituloDDANaoReconhecidoPagador, "52-Título Dda não Reconhecido Pelo Pagador"},
    // The bank reports the intention of payment as 91 and names it as its CNAB 400 code 07.
    {91, toRetornoIntensaoPagamento, "07-Intenção de pagamento"},
};

const OcorrenciaBanco kRetorno400[] = {
    {7, toRetornoIntensaoPagamento, "07-Intenção de pagamento"},
    {10, toRetornoBaixadoInstAgencia, "10-Baixado Conforme Instruções da Cooperativa de Crédito"},
    {15, toRetornoLiquidadoEmCartorio, "15-Liquidação em Cartório"},
    {24, toRetornoEntradaRejeitaCEPIrregular, "24-Entrada Rejeitada Por Cep Irregular"},
    {27, toRetornoBaixaRejeitada, "27-Baixa Rejeitada"},
    {29, toRetornoRejeicaoSacado, "29-Rejeição do Pagador"},
    {32, toRetornoInstrucaoRejeitada, "32-Instrução Rejeitada"},
    {33, toRetornoAlteracaoDadosNovaEntrada, "33-Confirmação de Pedido de Alteração de Outros Dados"},
    {34, toRetornoRetiradoDeCartorio, "34-Retirado de Cartório e Manutenção em Carteira"},
    {35, toRetornoAceiteSacado, "35-Aceite do Pagador"},
};

const OcorrenciaBanco kRetornoComum[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {6, toRetornoLiquidado, "06-Liquidação"},
    {9, toRetornoBaixadoViaArquivo, "09-Baixa"},
    {9, toRetornoBaixado, "09-Baixa"},
    // Read in both layouts; named only in CNAB 400 (above).
    {10, toRetornoBaixadoInstAgencia, nullptr},
    {12, toRetornoRecebimentoInstrucaoConcederAbatimento, "12-Confirmação do Recebimento Instrução de Abatimento"},
    {13, toRetornoRecebimentoInstrucaoCancelarAbatimento, "13-Confirmação do Recebimento Instrução de Cancelamento Abatimento"},
    {14, toRetornoRecebimentoInstrucaoAlterarVencimento, "14-Confirmação do Recebimento Instrução Alteração de Vencimento"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17-Liquidação após Baixa ou Liquidação Título não Registrado"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação do Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirmação do Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {23, toRetornoEntradaEmCartorio, "23-Entrada de Título em Cartório"},
    {28, toRetornoDebitoTarifas, "28-Débito de Tarifas Custas"},
    {30, toRetornoAlteracaoDadosRejeitados, "30-Alteração Rejeitada"},
    {78, toRetornoConfRecPedidoNegativacao, "78-Confirmação de Recebimento de Pedido de Negativação"},
    {79, toRetornoConfRecPedidoExclusaoNegativacao, "79-Confirmação de Recebimento de Pedido Exclusão de Negativação"},
    {80, toRetornoConfEntradaNegativacao, "80-Confirmação de Entrada de Negativação"},
    {81, toRetornoEntradaNegativacaoRejeitada, "81-Entrada de Negativação Rejeitada"},
    {82, toRetornoConfExclusaoNegativacao, "82-Confirmação de Exclusão de Negativação"},
    {83, toRetornoExclusaoNegativacaoRejeitada, "83-Exclusão de Negativação Rejeitada"},
    {84, toRetornoExcusaoNegativacaoOutrosMotivos, "84-Exclusão de Negativação por Outros Motivos"},
    {85, toRetornoOcorrenciaInfOutrosMotivos, "85-Ocorrência Informacional por Outros Motivos"},
};

constexpr TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, kRetornoComum};

// ---------------------------------------------------------------- reasons

// A reason of a kind: its code as the bank writes it (two digits or a letter and a digit).
struct MotivoSicredi {
    TVORaTipoOcorrencia tipo;
    const char* codigo;
    const char* texto;
};

// CNAB 240. Group 1 (entries, instructions and alterations) is listed under
// toRetornoRegistroRecusado and serves the four kinds of the group.
const MotivoSicredi kMotivos240[] = {
    {toRetornoRegistroRecusado, "01", "01 - Código do banco inválido"},
    {toRetornoRegistroRecusado, "02", "02 - Código do registro detalhe inválido"},
    {toRetornoRegistroRecusado, "03", "03 - Código do segmento inválido"},
    {toRetornoRegistroRecusado, "04", "04 - Código de movimento não permitido para carteira"},
    {toRetornoRegistroRecusado, "05", "05 - Código de movimento inválido"},
    {toRetornoRegistroRecusado, "06", "06 - Tipo/número de inscrição do beneficiário inválidos"},
    {toRetornoRegistroRecusado, "07", "07 - Agência/Conta/DV inválido"},
    {toRetornoRegistroRecusado, "08", "08 - Nosso número inválido"},
    {toRetornoRegistroRecusado, "09", "09 - Nosso número duplicado"},
    {toRetornoRegistroRecusado, "10", "10 - Carteira inválida"},
    {toRetornoRegistroRecusado, "11", "11 - Forma de cadastramento do título inválido"},
    {toRetornoRegistroRecusado, "12", "12 - Tipo de documento inválido"},
    {toRetornoRegistroRecusado, "13", "13 - Identificação da emissão do bloqueto inválida"},
    {toRetornoRegistroRecusado, "14", "14 - Identificação da distribuição do bloqueto inválida"},
    {toRetornoRegistroRecusado, "15", "15 - Características da cobrança incompatíveis"},
    {toRetornoRegistroRecusado, "16", "16 - Data de vencimento inválida"},
    {toRetornoRegistroRecusado, "17", "17 - Data de vencimento anterior a data de emissão"},
    {toRetornoRegistroRecusado, "18", "18 - Vencimento fora do prazo de operação"},
    {toRetornoRegistroRecusado, "19", "19 - Título a cargo de bancos correspondentes com vencimento inferior a XX dias"},
    {toRetornoRegistroRecusado, "20", "20 - Valor do título inválido"},
    {toRetornoRegistroRecusado, "21", "21 - Espécie do título inválida"},
    {toRetornoRegistroRecusado, "22", "22 - Espécie não permitida para a carteira"},
    {toRetornoRegistroRecusado, "23", "23 - Aceite inválido"},
    {toRetornoRegistroRecusado, "24", "24 - Data da emissão inválida"},
    {toRetornoRegistroRecusado, "25", "25 - Data da emissão posterior a data de entrada"},
    {toRetornoRegistroRecusado, "26", "26 - Código de juros de mora inválido"},
    {toRetornoRegistroRecusado, "27", "27 - Valor/Taxa de juros de mora inválido"},
    {toRetornoRegistroRecusado, "28", "28 - Código do desconto inválido"},
    {toRetornoRegistroRecusado, "29", "29 - Valor do desconto maior ou igual ao valor do título"},
    {toRetornoRegistroRecusado, "30", "30 - Desconto a conceder não confere"},
    {toRetornoRegistroRecusado, "31", "31 - Concessão de desconto - já existe desconto anterior"},
    {toRetornoRegistroRecusado, "32", "32 - Valor do IOF inválido"},
    {toRetornoRegistroRecusado, "33", "33 - Valor do abatimento inválido"},
    {toRetornoRegistroRecusado, "34", "34 - Valor do abatimento maior ou igual ao valor do título"},
    {toRetornoRegistroRecusado, "35", "35 - Abatimento a conceder não confere"},
    {toRetornoRegistroRecusado, "36", "36 - Concessão de abatimento - já existe abatimento aAnterior"},
    {toRetornoRegistroRecusado, "37", "37 - Código para protesto inválido"},
    {toRetornoRegistroRecusado, "38", "38 - Prazo para protesto inválido"},
    {toRetornoRegistroRecusado, "39", "39 - Pedido de protesto não permitido para o título"},
    {toRetornoRegistroRecusado, "40", "40 - Título com ordem de protesto emitida"},
    {toRetornoRegistroRecusado, "41", "41 - Pedido de cancelamento/sustação para títulos sem instrução de protesto"},
    {toRetornoRegistroRecusado, "42", "42 - Código para baixa/devolução inválido"},
    {toRetornoRegistroRecusado, "43", "43 - Prazo para baixa/devolução inválido"},
    {toRetornoRegistroRecusado, "44", "44 - Código da moeda inválido"},
    {toRetornoRegistroRecusado, "45", "45 - Nome do sacado não informado"},
    {toRetornoRegistroRecusado, "46", "46 - Tipo/número de inscrição do sacado inválidos"},
    {toRetornoRegistroRecusado, "47", "47 - Endereço do sacado não informado"},
    {toRetornoRegistroRecusado, "48", "48 - CEP inválido"},
    {toRetornoRegistroRecusado, "49", "49 - CEP sem praça de cobrança (não localizado)"},
    {toRetornoRegistroRecusado, "50", "50 - CEP referente a um banco correspondente"},
    {toRetornoRegistroRecusado, "51", "51 - CEP incompatível com a unidade da federação"},
    {toRetornoRegistroRecusado, "52", "52 - Unidade da federação inválida"},
    {toRetornoRegistroRecusado, "53", "53 - Tipo/número de inscrição do sacador/avalista inválidos"},
    {toRetornoRegistroRecusado, "54", "54 - Sacador/Avalista não informado"},
    {toRetornoRegistroRecusado, "55", "55 - Nosso número no banco correspondente não informado"},
    {toRetornoRegistroRecusado, "56", "56 - Código do banco correspondente não informado"},
    {toRetornoRegistroRecusado, "57", "57 - Código da multa inválido"},
    {toRetornoRegistroRecusado, "58", "58 - Data da multa inválida"},
    {toRetornoRegistroRecusado, "59", "59 - Valor/Percentual da multa inválido"},
    {toRetornoRegistroRecusado, "60", "60 - Movimento para título não cadastrado"},
    {toRetornoRegistroRecusado, "61", "61 - Alteração da agência cobradora/dv inválida"},
    {toRetornoRegistroRecusado, "62", "62 - Tipo de impressão inválido"},
    {toRetornoRegistroRecusado, "63", "63 - Entrada para título já cadastrado"},
    {toRetornoRegistroRecusado, "64", "64 - Número da linha inválido"},
    {toRetornoRegistroRecusado, "79", "79 - Data juros de mora inválido"},
    {toRetornoRegistroRecusado, "80", "80 - Data do desconto inválida"},
    {toRetornoRegistroRecusado, "84", "84 - Número autorização inexistente"},
    {toRetornoRegistroRecusado, "85", "85 - Título com pagamento vinculado"},
    {toRetornoRegistroRecusado, "86", "86 - Seu número inválido"},
    {toRetornoRegistroRecusado, "87", "87 - e-mail/SMS enviado"},
    {toRetornoRegistroRecusado, "88", "88 - e-mail lido"},
    {toRetornoRegistroRecusado, "89", "89 - e-mail/SMS devolvido - endereço de e-mail ou número do celular incorreto"},
    {toRetornoRegistroRecusado, "90", "90 - e-mail devolvido - caixa postal cheia"},
    {toRetornoRegistroRecusado, "91", "91 - e-mail/número do celular do sacado não informado"},
    {toRetornoRegistroRecusado, "92", "92 - Sacado optante por bloqueto eletrônico - e-mail não enviado"},
    {toRetornoRegistroRecusado, "93", "93 - Código para emissão de bloqueto não permite envio de e-mail"},
    {toRetornoRegistroRecusado, "94", "94 - Código da carteira inválido para envio e-mail"},
    {toRetornoRegistroRecusado, "95", "95 - Contrato não permite o envio de e-mail"},
    {toRetornoRegistroRecusado, "96", "96 - Número de contrato inválido"},
    {toRetornoRegistroRecusado, "97", "97 - Rejeição da alteração do prazo limite de recebimento (a data deve ser informada no campo 28.3.p)"},
    {toRetornoRegistroRecusado, "98", "98 - Rejeição de dispensa de prazo limite de recebimento"},
    {toRetornoRegistroRecusado, "99", "99 - Rejeição da alteração do número do título dado pelo cedente"},
    {toRetornoRegistroRecusado, "A1", "A1 - Rejeição da alteração do número controle do participante"},
    {toRetornoRegistroRecusado, "A2", "A2 - Rejeição da alteração dos dados do sacado"},
    {toRetornoRegistroRecusado, "A3", "A3 - Rejeição da alteração dos dados do sacador/avalista"},
    {toRetornoRegistroRecusado, "A4", "A4 - Sacado DDA"},
    {toRetornoRegistroRecusado, "A5", "A5 - Registro Rejeitado – Título já Liquidado"},
    {toRetornoRegistroRecusado, "A6", "A6 -  Código do Convenente Inválido ou Encerrado"},
    {toRetornoRegistroRecusado, "A7", "A7 -  Título já se encontra na situação Pretendida"},
    {toRetornoRegistroRecusado, "A8", "A8 -  Valor do Abatimento inválido para cancelamento"},
    {toRetornoRegistroRecusado, "P1", "P1 -  Confirmado COM QrCode"},
    {toRetornoRegistroRecusado, "P2", "P2 -  Confirmado SEM QrCode"},
    {toRetornoRegistroRecusado, "P3", "P3 -  Chave Inválida"},
    {toRetornoRegistroRecusado, "P6", "P6 -  txid em duplicidade/invalido"},
    // Group 2: settlements and write-offs (listed under toRetornoLiquidado).
    {toRetornoLiquidado, "01", "01 - Por saldo"},
    {toRetornoLiquidado, "02", "02 - Por conta"},
    {toRetornoLiquidado, "03", "03 - Liquidação no guichê de caixa em dinheiro"},
    {toRetornoLiquidado, "04", "04 - Compensação eletrônica"},
    {toRetornoLiquidado, "05", "05 - Compensação convencional"},
    {toRetornoLiquidado, "06", "06 - Por meio eletrônico"},
    {toRetornoLiquidado, "07", "07 - Após feriado local"},
    {toRetornoLiquidado, "08", "08 - Em cartório"},
    {toRetornoLiquidado, "30", "30 - Liquidação no guichê de caixa em cheque"},
    {toRetornoLiquidado, "31", "31 - Liquidação em banco correspondente"},
    {toRetornoLiquidado, "61", "61 - Liquidação PIX "},
    {toRetornoBaixado, "09", "09 - Comandada banco"},
    {toRetornoBaixado, "10", "10 - Comandada cliente arquivo"},
    {toRetornoBaixado, "11", "11 - Comandada cliente on-line"},
    {toRetornoBaixado, "12", "12 - Decurso prazo - cliente"},
    {toRetornoBaixado, "13", "13 - Decurso prazo - banco"},
    {toRetornoBaixado, "14", "14 - Protestado"},
    {toRetornoBaixado, "15", "15 - Título excluído"},
    // Group 3: tariffs.
    {toRetornoDebitoTarifas, "01", "01 - Tarifa de extrato de posição"},
    {toRetornoDebitoTarifas, "02", "02 - Tarifa de manutenção de título vencido"},
    {toRetornoDebitoTarifas, "03", "03 - Tarifa de sustação"},
    {toRetornoDebitoTarifas, "04", "04 - Tarifa de protesto"},
    {toRetornoDebitoTarifas, "05", "05 - Tarifa de outras instruções"},
    {toRetornoDebitoTarifas, "06", "06 - Tarifa de outras ocorrências"},
    {toRetornoDebitoTarifas, "08", "08 - Custas de protesto"},
    {toRetornoDebitoTarifas, "09", "09 - Custas de sustação de protesto"},
    {toRetornoDebitoTarifas, "10", "10 - Custas de cartório distribuidor"},
    {toRetornoDebitoTarifas, "11", "11 - Custas de edital"},
    {toRetornoDebitoTarifas, "12", "12 - Tarifa sobre devolução de título vencido"},
    {toRetornoDebitoTarifas, "13", "13 - Tarifa sobre registro cobrada na baixa/liquidação"},
    {toRetornoDebitoTarifas, "17", "17 - Tarifa sobre prorrogação de vencimento"},
    {toRetornoDebitoTarifas, "18", "18 - Tarifa sobre alteração de abatimento/desconto"},
    {toRetornoDebitoTarifas, "19", "19 - Tarifa sobre arquivo mensal (Em ser)"},
    {toRetornoDebitoTarifas, "20", "20 - Tarifa sobre emissão de bloqueto pré-emitido pelo banco"},
    {toRetornoDebitoTarifas, "S4", "S4 - Tarifa de Inclusão Negativação"},
    {toRetornoDebitoTarifas, "S5", "S5 - Tarifa de Exclusão Negativação"},
};

const MotivoSicredi kMotivos400[] = {
    {toRetornoAbatimentoCancelado, "00", "00-Ocorrência aceita, abatimento cancelado"},
    {toRetornoAbatimentoConcedido, "00", "00-Ocorrência aceita, abatimento concedido"},
    {toRetornoAlteracaoDadosRejeitados, "C5", "C5-Título rejeitado pela centralizadora"},
    {toRetornoAlteracaoDadosRejeitados, "C6", "C6-Título já liquidado"},
    {toRetornoAlteracaoDadosRejeitados, "C7", "C7-Título já baixado"},
    {toRetornoAlteracaoDadosRejeitados, "01", "01-Código do Banco inválido"},
    {toRetornoAlteracaoDadosRejeitados, "05", "05-Código da ocorrência não numérico"},
    {toRetornoAlteracaoDadosRejeitados, "08", "08-Nosso número inválido"},
    {toRetornoAlteracaoDadosRejeitados, "15", "15-Agência\\Carteira\\Conta\\nosso número inválidos"},
    {toRetornoAlteracaoDadosRejeitados, "28", "28-Não implementado"},
    {toRetornoAlteracaoDadosRejeitados, "29", "29-Valor do desconto maior/igual ao valor do título"},
    {toRetornoAlteracaoDadosRejeitados, "33", "33-Valor do abatimento inválido"},
    {toRetornoAlteracaoDadosRejeitados, "34", "34-Valor do abatimento maior/igual ao valor do título"},
    {toRetornoAlteracaoDadosRejeitados, "38", "38-Prazo para protesto inválido"},
    {toRetornoAlteracaoDadosRejeitados, "39", "39-Pedido de protesto não permitido para o título"},
    {toRetornoAlteracaoDadosRejeitados, "40", "40-Título com ordem de protesto emitido"},
    {toRetornoAlteracaoDadosRejeitados, "60", "60-Movimento para título não cadastrado"},
    {toRetornoBaixadoInstAgencia, "00", "00-Ocorrência aceita, baixado cfe. instruções na agência"},
    {toRetornoBaixadoInstAgencia, "14", "14-Titulo protestado"},
    {toRetornoBaixadoViaArquivo, "00", "00-Ocorrência aceita, baixado automaticamente via arquivo"},
    {toRetornoBaixaRejeitada, "A1", "A1-Praça do sacado não cadastrada"},
    {toRetornoBaixaRejeitada, "C6", "C6-Título já liquidado"},
    {toRetornoBaixaRejeitada, "C5", "C5-Título rejeitado pela centralizadora"},
    {toRetornoBaixaRejeitada, "C7", "C7-Título já baixado"},
    {toRetornoBaixaRejeitada, "00", "00-Ocorrência aceita, baixa rejeitada"},
    {toRetornoBaixaRejeitada, "07", "07-Agência\\Conta\\dígito inválidos"},
    {toRetornoBaixaRejeitada, "08", "08-Nosso número inválido"},
    {toRetornoBaixaRejeitada, "10", "10-Carteira inválida"},
    {toRetornoBaixaRejeitada, "15", "15-Agência\\Carteira\\Conta\\nosso número inválidos"},
    {toRetornoBaixaRejeitada, "40", "40-Título com ordem de protesto emitida"},
    {toRetornoBaixaRejeitada, "60", "60-Movimento para título não cadastrado"},
    {toRetornoDebitoTarifas, "A9", "A9-Tarifa de manutenção de título vencido"},
    {toRetornoDebitoTarifas, "B1", "B1-Tarifa de baixa da carteira"},
    {toRetornoDebitoTarifas, "B2", "B2-Não implementado"},
    {toRetornoDebitoTarifas, "B3", "B3-Tarifa de registro de entrada do título"},
    {toRetornoDebitoTarifas, "E1", "E1-Não implementado"},
    {toRetornoDebitoTarifas, "F5", "F5-Tarifa de entrada na rede SICREDI"},
    {toRetornoDebitoTarifas, "S4", "S4-Tarifa de inclusão negativação"},
    {toRetornoDebitoTarifas, "S5", "S5-Tarifa de exclusão negativação"},
    {toRetornoDebitoTarifas, "03", "03-Tarifa de sustação"},
    {toRetornoDebitoTarifas, "04", "04-Tarifa de protesto"},
    {toRetornoDebitoTarifas, "08", "08-Tarifa de custas de protesto"},
    {toRetornoEntradaEmCartorio, "G2", "G2-Título aceito: sem a assinatura do sacado"},
    {toRetornoEntradaEmCartorio, "G3", "G3-Título aceito: rasurado ou rasgado"},
    {toRetornoEntradaEmCartorio, "G4", "G4-Título aceito: falta título(agência cedente deverá enviá-lo)"},
    {toRetornoEntradaEmCartorio, "G6", "G6-Título aceito: sem endosso ou cedente irregular"},
    {toRetornoEntradaEmCartorio, "G7", "G7-Título aceito: valor por extenso diferente do valor numérico"},
    {toRetornoEntradaRejeitaCEPIrregular, "48", "48-CEP irregular"},
    {toRetornoInstrucaoRejeitada, "A3", "A3-Cooperativa/agência depositária divergente: atualiza o cadastro de praças da Coop./agência beneficiária"},
    {toRetornoInstrucaoRejeitada, "G4", "G4-Título aceito: Falta título (cooperativa/ag. beneficiária deverá enviá-lo)"},
    {toRetornoInstrucaoRejeitada, "L6", "L6-Tipo de comando de instrução inválida para beneficiário pessoa física."},
    {toRetornoInstrucaoRejeitada, "C6", "C6-Título já liquidado"},
    {toRetornoInstrucaoRejeitada, "C7", "C7-Título já baixado"},
    {toRetornoInstrucaoRejeitada, "01", "01-Código do Banco inválido"},
    {toRetornoInstrucaoRejeitada, "08", "08-Nosso número inválido"},
    {toRetornoInstrucaoRejeitada, "31", "31-Concessão de desconto - existe desconto anterior"},
    {toRetornoInstrucaoRejeitada, "60", "60-Movimento para título não cadastrado"},
    {toRetornoLiquidado, "A8", "A8-Recebimento da liquidação fora da rede Sicredi - via compensação eletrônica"},
    {toRetornoLiquidado, "C7", "C7-Título já baixado"},
    {toRetornoLiquidado, "H5", "H5-Recebimento de liquidação fora da rede Sicredi - VLB Inferior - Via compensação"},
    {toRetornoLiquidado, "H6", "H6-Recebimento de liquidação fora da rede Sicredi - VLB Superior - Via compensação"},
    {toRetornoLiquidado, "H8", "H8-Recebimento de liquidação fora da rede Sicredi - Contingência Via Compe"},
    {toRetornoLiquidado, "X1", "X1-Regularização centralizadora - Rede Sicredi"},
    {toRetornoLiquidado, "X2", "X2-Regularização centralizadora - Compensação"},
    {toRetornoLiquidado, "X3", "X3-Regularização centralizadora - Banco correspondente"},
    {toRetornoLiquidado, "X4", "X4-Regularização centralizadora - VLB Inferior - via Compensação"},
    {toRetornoLiquidado, "X5", "X5-Regularização centralizadora - VLB Superior - via Compensação"},
    {toRetornoLiquidado, "X0", "X0-Pago com cheque"},
    {toRetornoLiquidado, "X6", "X6-Pago com cheque - bloqueado 24 horas"},
    {toRetornoLiquidado, "X7", "X7-Pago com cheque - bloqueado 48 horas"},
    {toRetornoLiquidado, "X8", "X8-Pago com cheque - bloqueado 72 horas"},
    {toRetornoLiquidado, "X9", "X9-Pago com cheque - bloqueado 96 horas"},
    {toRetornoLiquidado, "XA", "XA-Pago com cheque - bloqueado 120 horas"},
    {toRetornoLiquidado, "XB", "XB-Pago com cheque - bloqueado 144 horas"},
    {toRetornoLiquidado, "C6", "C6-Título já Liquidado"},
    {toRetornoLiquidado, "00", "00-Ocorrência aceita, liquidação normal"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "A8", "A8-Recebimento da liquidação fora da rede Sicredi - via compensação eletrônica"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "C6", "C6-Título já liquidado"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "H5", "H5-Recebimento de liquidação fora da rede Sicredi - VLB Inferior - via compensação"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "H6", "H6-Recebimento de liquidação fora da rede Sicredi - VLB Superior - via compensação"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "H8", "H8-Recebimento de liquidação fora da rede Sicredi - Contingência via compe"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "C7", "C7-Título já baixado"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, "00", "00-Ocorrência aceita, liquidação após baixa"},
    {toRetornoLiquidadoEmCartorio, "00", "00-Ocorrência aceita, liquidação em cartório"},
    {toRetornoOcorrenciasDoSacado, "M2", "M2-Não reconhecimento da dívida pelo sacado"},
    {toRetornoRecebimentoInstrucaoProtestar, "A", "A-Aceito"},
    {toRetornoRecebimentoInstrucaoProtestar, "D", "D-Desprezado"},
    {toRetornoRecebimentoInstrucaoSustarProtesto, "00", "00-Ocorrência aceita, sustação de protesto"},
    {toRetornoRegistroConfirmado, "00", "00-Ocorrência aceita, entrada confirmada"},
    {toRetornoRegistroRecusado, "A3", "A3-Agência depositária divergente: atualiza o cadastro de praças da agência cedente"},
    {toRetornoRegistroRecusado, "A4", "A4-Beneficiário não cadastrado ou possui CNPJ/CPF inválido (Título emitido contendo Sacado e Emitente iguais)"},
    {toRetornoRegistroRecusado, "C3", "C3-Campo alterado na instrução “31 – alteração de outros dados” inválido"},
    {toRetornoRegistroRecusado, "J4", "J4-Falta endossodo favorecido para o apresentante"},
    {toRetornoRegistroRecusado, "L7", "L7-Não permitido cadastro de boleto com negativação automática e protesto automático simultaneamente"},
    {toRetornoRegistroRecusado, "D9", "D9-Registro mensagem para título não cadastrado"},
    {toRetornoRegistroRecusado, "02", "02-Código do registro detalhe inválido"},
    {toRetornoRegistroRecusado, "03", "03-Código da ocorrência inválida"},
    {toRetornoRegistroRecusado, "04", "04-Código de ocorrência não permitida para a carteira"},
    {toRetornoRegistroRecusado, "05", "05-Código de ocorrência não numérico"},
    {toRetornoRegistroRecusado, "08", "08-Nosso número inválido"},
    {toRetornoRegistroRecusado, "09", "09-Nosso número duplicado"},
    {toRetornoRegistroRecusado, "10", "10-Carteira inválida"},
    {toRetornoRegistroRecusado, "16", "16-Data de vencimento inválida"},
    {toRetornoRegistroRecusado, "18", "18-Vencimento fora do prazo de operação"},
    {toRetornoRegistroRecusado, "20", "20-Valor do título inválido"},
    {toRetornoRegistroRecusado, "21", "21-Espécie do título inválida"},
    {toRetornoRegistroRecusado, "22", "22-Espécie não permitida para a carteira"},
    {toRetornoRegistroRecusado, "24", "24-Data de emissão inválida"},
    {toRetornoRegistroRecusado, "38", "38-Prazo para protesto inválido"},
    {toRetornoRegistroRecusado, "44", "44-Agência cedente não prevista"},
    {toRetornoRegistroRecusado, "45", "45-Nome do sacado não informado"},
    {toRetornoRegistroRecusado, "46", "46-Tipo/número de inscrição do sacado inválidos"},
    {toRetornoRegistroRecusado, "47", "47-Endereco do sacado não informado"},
    {toRetornoRegistroRecusado, "48", "48-CEP irregular"},
    {toRetornoRegistroRecusado, "49", "49-Número de inscrição do sacador/avalista inválido"},
    {toRetornoRegistroRecusado, "50", "50-Sacador/avalista não informado"},
    {toRetornoRegistroRecusado, "63", "63-Entrada para título já cadastrado"},
    {toRetornoVencimentoAlterado, "00", "00-Ocorrência aceita, vencimento alterado"},
    {toRetornoEntradaNegativacaoRejeitada, "S1", "S1 – Rejeitado pela empresa de negativação parceira."},
    {toRetornoExclusaoNegativacaoRejeitada, "S1", "S1 – Rejeitado pela empresa de negativação parceira."},
    {toRetornoExcusaoNegativacaoOutrosMotivos, "N1", "N1-Decurso de Prazo"},
    {toRetornoExcusaoNegativacaoOutrosMotivos, "N2", "N2-Determinação Judicial"},
    {toRetornoExcusaoNegativacaoOutrosMotivos, "N3", "N3-Solicitação de Empresa Conveniada"},
    {toRetornoExcusaoNegativacaoOutrosMotivos, "N4", "N4-Devolução de Comunicado pelos Correios"},
    {toRetornoExcusaoNegativacaoOutrosMotivos, "N5", "N5-Diversos"},
    {toRetornoOcorrenciaInfOutrosMotivos, "N4", "N4-Devolução de Comunicado pelos Correios"},
    {toRetornoOcorrenciaInfOutrosMotivos, "N5", "N5-Diversos"},
};

// The code as the tables hold it: a number in two digits, anything else as written.
QString chaveMotivo(const QString& codigo, bool* numero = nullptr)
{
    bool ok = false;
    const qint64 n = paraInteiro(codigo, &ok);
    if (numero)
        *numero = ok;
    return ok ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : codigo.trimmed();
}

QString codigoPadrao(const QString& codigo) { return padEsquerda(codigo.trimmed(), 2).left(2); }

const char* procurar(std::span<const MotivoSicredi> lista, TVORaTipoOcorrencia tipo, const QString& chave)
{
    for (const MotivoSicredi& m : lista)
        if (m.tipo == tipo && chave == QLatin1StringView(m.codigo))
            return m.texto;
    return nullptr;
}

bool temTipo(std::span<const MotivoSicredi> lista, TVORaTipoOcorrencia tipo)
{
    for (const MotivoSicredi& m : lista)
        if (m.tipo == tipo)
            return true;
    return false;
}

QString motivo240(TVORaTipoOcorrencia tipo, const QString& codigo)
{
    bool numero = false;
    const QString chave = chaveMotivo(codigo, &numero);
    const QString padrao = codigoPadrao(codigo) + QStringLiteral(" - Outros motivos");
    switch (tipo) {
    case toRetornoAlteracaoDadosRejeitados:
    case toRetornoInstrucaoRejeitada:
    case toRetornoRegistroConfirmado:
    case toRetornoRegistroRecusado:
        if (const char* t = procurar(kMotivos240, toRetornoRegistroRecusado, chave))
            return QString::fromUtf8(t);
        // A letter code the bank does not list has no text; an unlisted number has the default.
        return numero ? padrao : QString();
    case toRetornoBaixado:
        if (const char* t = procurar(kMotivos240, toRetornoBaixado, numero ? chave : QStringLiteral("00")))
            return QString::fromUtf8(t);
        [[fallthrough]];
    case toRetornoLiquidado:
    case toRetornoLiquidadoAposBaixaOuNaoRegistro:
        if (const char* t = procurar(kMotivos240, toRetornoLiquidado, numero ? chave : QStringLiteral("00")))
            return QString::fromUtf8(t);
        return padrao;
    case toRetornoDebitoTarifas:
        if (const char* t = procurar(kMotivos240, toRetornoDebitoTarifas, chave))
            return QString::fromUtf8(t);
        return padrao;
    default:
        return padrao;
    }
}

QString motivo400(TVORaTipoOcorrencia tipo, const QString& codigo)
{
    if (const char* t = procurar(kMotivos400, tipo, codigo.trimmed()))
        return QString::fromUtf8(t);
    if (const char* t = procurar(kMotivos400, tipo, chaveMotivo(codigo)))
        return QString::fromUtf8(t);
    const bool conhecido = temTipo(kMotivos400, tipo) && tipo != toRetornoEntradaNegativacaoRejeitada
        && tipo != toRetornoExclusaoNegativacaoRejeitada;
    return codigoPadrao(codigo) + (conhecido ? QStringLiteral(" - Outros Motivos") : QStringLiteral(" - Motivos não identificados"));
}

} // namespace

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSicredi::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoSicredi::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    return Boleto().LayoutRemessa == c240 ? motivo240(t, codigo) : motivo400(t, codigo);
}

} // namespace quorel::bancos
