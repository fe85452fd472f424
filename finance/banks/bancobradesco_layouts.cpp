// Bradesco record tables (also written by the banks that use Bradesco's records). Each table
// covers its record position by position; the writers fill the named fields and the tests read
// them back by name.
#include "finance/banks/bancobradesco.h"
#include "finance/banks/registro.h"

namespace quorel::bancos {

using F = Formato;

const LayoutRegistro& TVORaBancoBradesco::LayoutDetalhe400()
{
    static const LayoutRegistro l("Bradesco - detalhe CNAB 400", 400, {
                                                                          {1, 1, F::Literal, "1"},
                                                                          {2, 19, F::Zeros, ""},
                                                                          {21, 1, F::Literal, "0"},
                                                                          {22, 3, F::N, "Carteira"},
                                                                          {25, 5, F::N, "Agencia"},
                                                                          {30, 7, F::N, "Conta"},
                                                                          {37, 1, F::A, "DigitoConta"},
                                                                          {38, 25, F::A, "SeuNumero"},
                                                                          {63, 3, F::Literal, "000"},
                                                                          {66, 1, F::A, "CodigoMulta"},
                                                                          {67, 4, F::N, "PercentualMulta"},
                                                                          {71, 11, F::N, "NossoNumero"},
                                                                          {82, 1, F::A, "DigitoNossoNumero"},
                                                                          {83, 10, F::N, "DescontoAntecipacao"},
                                                                          {93, 1, F::A, "TipoBoleto"},
                                                                          {94, 12, F::Brancos, ""},
                                                                          {106, 1, F::Literal, "2"},
                                                                          {107, 2, F::Brancos, ""},
                                                                          {109, 2, F::N, "Ocorrencia"},
                                                                          {111, 10, F::A, "NumeroDocumento"},
                                                                          {121, 6, F::N, "Vencimento"},
                                                                          {127, 13, F::N, "Valor"},
                                                                          {140, 8, F::Zeros, ""},
                                                                          {148, 2, F::A, "Especie"},
                                                                          {150, 1, F::Literal, "N"},
                                                                          {151, 6, F::N, "DataDocumento"},
                                                                          {157, 4, F::A, "Instrucoes"},
                                                                          {161, 13, F::N, "ValorMora"},
                                                                          {174, 6, F::N, "DataDesconto"},
                                                                          {180, 13, F::N, "ValorDesconto"},
                                                                          {193, 13, F::N, "ValorIOF"},
                                                                          {206, 13, F::N, "ValorAbatimento"},
                                                                          {219, 2, F::N, "TipoSacado"},
                                                                          {221, 14, F::N, "CNPJCPFSacado"},
                                                                          {235, 40, F::T, "NomeSacado"},
                                                                          {275, 40, F::T, "Endereco"},
                                                                          {315, 12, F::T, "MensagemSacado"},
                                                                          {327, 8, F::N, "CEP"},
                                                                          {335, 60, F::T, "Mensagem"},
                                                                          {395, 6, F::N, "Sequencia"},
                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoBradesco::LayoutMensagem400()
{
    static const LayoutRegistro l("Bradesco - mensagens CNAB 400 (registro 2)", 400, {
                                                                                         {1, 1, F::Literal, "2"},
                                                                                         {2, 80, F::T, "Mensagem2"},
                                                                                         {82, 80, F::T, "Mensagem3"},
                                                                                         {162, 80, F::T, "Mensagem4"},
                                                                                         {242, 80, F::T, "Mensagem5"},
                                                                                         {322, 6, F::N, "DataDesconto2"},
                                                                                         {328, 13, F::N, "ValorDesconto2"},
                                                                                         {341, 6, F::N, "DataDesconto3"},
                                                                                         {347, 13, F::N, "ValorDesconto3"},
                                                                                         {360, 7, F::Brancos, ""},
                                                                                         {367, 3, F::N, "Carteira"},
                                                                                         {370, 5, F::N, "Agencia"},
                                                                                         {375, 7, F::N, "Conta"},
                                                                                         {382, 1, F::A, "DigitoConta"},
                                                                                         {383, 11, F::N, "NossoNumero"},
                                                                                         {394, 1, F::A, "DigitoNossoNumero"},
                                                                                         {395, 6, F::N, "Sequencia"},
                                                                                     });
    return l;
}

#define BRADESCO_INICIO_SEGMENTO(letra)                                                                    \
    {1, 3, F::N, "Banco"}, {4, 4, F::Literal, "0001"}, {8, 1, F::Literal, "3"}, {9, 5, F::N, "Sequencia"}, \
        {14, 1, F::Literal, letra}, {15, 1, F::Brancos, ""}, { 16, 2, F::N, "Movimento" }

const LayoutRegistro& TVORaBancoBradesco::LayoutSegmentoP()
{
    static const LayoutRegistro l("Bradesco - segmento P", 240, {
                                                                    BRADESCO_INICIO_SEGMENTO("P"),
                                                                    {18, 5, F::N, "Agencia"},
                                                                    {23, 1, F::A, "DigitoAgencia"},
                                                                    {24, 12, F::N, "Conta"},
                                                                    {36, 1, F::A, "DigitoConta"},
                                                                    {37, 1, F::Brancos, ""},
                                                                    {38, 3, F::N, "Carteira"},
                                                                    {41, 5, F::Literal, "00000"},
                                                                    {46, 11, F::N, "NossoNumero"},
                                                                    {57, 1, F::A, "DigitoNossoNumero"},
                                                                    {58, 1, F::A, "CaracTitulo"},
                                                                    {59, 2, F::Literal, "11"},
                                                                    {61, 1, F::A, "EmissaoBoleto"},
                                                                    {62, 1, F::A, "DistribuicaoBoleto"},
                                                                    {63, 15, F::A, "NumeroDocumento"},
                                                                    {78, 8, F::N, "Vencimento"},
                                                                    {86, 15, F::N, "Valor"},
                                                                    {101, 6, F::Literal, "000000"},
                                                                    {107, 2, F::A, "Especie"},
                                                                    {109, 1, F::A, "Aceite"},
                                                                    {110, 8, F::N, "DataDocumento"},
                                                                    {118, 1, F::A, "CodigoMora"},
                                                                    {119, 8, F::N, "DataMora"},
                                                                    {127, 15, F::N, "ValorMora"},
                                                                    {142, 1, F::A, "CodigoDesconto"},
                                                                    {143, 8, F::N, "DataDesconto"},
                                                                    {151, 15, F::N, "ValorDesconto"},
                                                                    {166, 15, F::N, "ValorIOF"},
                                                                    {181, 15, F::N, "ValorAbatimento"},
                                                                    {196, 25, F::A, "SeuNumero"},
                                                                    {221, 1, F::A, "CodigoProtesto"},
                                                                    {222, 2, F::N, "DiasProtesto"},
                                                                    {224, 1, F::A, "CodigoBaixa"},
                                                                    {225, 3, F::N, "DiasBaixa"},
                                                                    {228, 2, F::Literal, "09"},
                                                                    {230, 10, F::Zeros, ""},
                                                                    {240, 1, F::Brancos, ""},
                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBradesco::LayoutSegmentoQ()
{
    static const LayoutRegistro l("Bradesco - segmento Q", 240, {
                                                                    BRADESCO_INICIO_SEGMENTO("Q"),
                                                                    {18, 1, F::A, "TipoSacado"},
                                                                    {19, 15, F::N, "CNPJCPFSacado"},
                                                                    {34, 40, F::T, "NomeSacado"},
                                                                    {74, 40, F::T, "Endereco"},
                                                                    {114, 15, F::T, "Bairro"},
                                                                    {129, 5, F::N, "CEP"},
                                                                    {134, 3, F::A, "SufixoCEP"},
                                                                    {137, 15, F::T, "Cidade"},
                                                                    {152, 2, F::A, "UF"},
                                                                    {154, 1, F::Literal, "0"},
                                                                    {155, 15, F::N, "CNPJCPFAvalista"},
                                                                    {170, 40, F::T, "NomeAvalista"},
                                                                    {210, 3, F::Literal, "000"},
                                                                    {213, 28, F::Brancos, ""},
                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBradesco::LayoutSegmentoR()
{
    static const LayoutRegistro l("Bradesco - segmento R", 240, {
                                                                    BRADESCO_INICIO_SEGMENTO("R"),
                                                                    {18, 1, F::A, "TipoDesconto2"},
                                                                    {19, 8, F::N, "DataDesconto2"},
                                                                    {27, 15, F::N, "ValorDesconto2"},
                                                                    {42, 1, F::A, "TipoDesconto3"},
                                                                    {43, 8, F::N, "DataDesconto3"},
                                                                    {51, 15, F::N, "ValorDesconto3"},
                                                                    {66, 1, F::A, "CodigoMulta"},
                                                                    {67, 8, F::N, "DataMulta"},
                                                                    {75, 15, F::N, "ValorMulta"},
                                                                    {90, 38, F::Brancos, ""},
                                                                    {128, 8, F::A, "UsoBanco"},
                                                                    {136, 64, F::Brancos, ""},
                                                                    {200, 16, F::Zeros, ""},
                                                                    {216, 1, F::Brancos, ""},
                                                                    {217, 12, F::Zeros, ""},
                                                                    {229, 2, F::Brancos, ""},
                                                                    {231, 1, F::Literal, "3"},
                                                                    {232, 9, F::Brancos, ""},
                                                                });
    return l;
}

} // namespace quorel::bancos
