// Bradesco record tables (also written by the banks that use Bradesco's records). Each table
// covers its record position by position; the writers fill the named fields and the tests read
// them back by name.
#include "finance/banks/bancobradesco.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"

namespace quorel::bancos {

using F = Formato;

// Gives the table of the CNAB 400 title detail. The static is built once, on the first call, and
// callers get a reference to that one object, which lives until the program ends. A writer can
// therefore look a field up once and keep what it found.
const LayoutRegistro& TVORaBancoBradesco::LayoutDetalhe400()
{
    // A row gives the first position (counted from 1), the width, the format, and then a field
    // name or a literal's text. The rows cover just part of the 400 positions, and the rest comes
    // from kPadraoDetalhe400. From 83 to 108 they touch without a gap: 83 to 92, 93, 94 to 105,
    // 106, then 107 and 108, so widening one field means moving its neighbours.
    static const LayoutRegistro l("Bradesco - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                        {2, 19, F::Zeros, ""},
                                                                                        {83, 10, F::N, "DescontoAntecipacao"},
                                                                                        {93, 1, F::A, "TipoBoleto"},
                                                                                        {94, 12, F::Brancos, ""},
                                                                                        {106, 1, F::Literal, "2"},
                                                                                        {107, 2, F::Brancos, ""},
                                                                                        {140, 8, F::Zeros, ""},
                                                                                        {150, 1, F::Literal, "N"},
                                                                                        {157, 4, F::A, "Instrucoes"},
                                                                                        {219, 2, F::N, "TipoSacado"},
                                                                                        {315, 12, F::T, "MensagemSacado"},
                                                                                        {335, 60, F::T, "Mensagem"},
                                                                                    });
    return l;
}

// Gives the table of the message record. It takes a plain width of 400 rather than a standard
// table, so there is no base to fill a hole: the rows themselves have to reach from position 1 to
// 400.
const LayoutRegistro& TVORaBancoBradesco::LayoutMensagem400()
{
    // The rows form an unbroken chain, where start plus width gives the next start: 2 + 80 = 82,
    // 322 + 6 = 328, 383 + 11 = 394, and the last one, 395 + 6 - 1, ends on 400. Keep that sum
    // true when changing a width.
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

// Gives the table of CNAB 240 segment P as changes over kPadraoSegmentoP; positions without a row
// here keep the standard's meaning.
const LayoutRegistro& TVORaBancoBradesco::LayoutSegmentoP()
{
    // The first four rows share the 20 positions from 38 to 57: wallet 3, zeros 5, our number 11
    // and its digit 1. Here the wallet and the digit are fields of their own, so a writer sets
    // them separately and not as one joined text.
    static const LayoutRegistro l("Bradesco - segmento P", kPadraoSegmentoP, {
                                                                                 {38, 3, F::N, "Carteira"},
                                                                                 {41, 5, F::Literal, "00000"},
                                                                                 {46, 11, F::N, "NossoNumero"},
                                                                                 {57, 1, F::A, "DigitoNossoNumero"},
                                                                                 {58, 1, F::A, "CaracTitulo"},
                                                                                 {59, 2, F::Literal, "11"},
                                                                                 {61, 1, F::A, "EmissaoBoleto"},
                                                                                 {62, 1, F::A, "DistribuicaoBoleto"},
                                                                                 {101, 6, F::Literal, "000000"},
                                                                             });
    return l;
}

// Gives the table of segment Q, which differs from kPadraoSegmentoQ in the three rows below.
const LayoutRegistro& TVORaBancoBradesco::LayoutSegmentoQ()
{
    // The postal code is cut in two fields, five positions from 129 and three from 134, so both
    // have to be set: 01310100 goes in as 01310 and 100.
    static const LayoutRegistro l("Bradesco - segmento Q", kPadraoSegmentoQ, {
                                                                                 {129, 5, F::N, "CEP"},
                                                                                 {134, 3, F::A, "SufixoCEP"},
                                                                                 {154, 1, F::Literal, "0"},
                                                                             });
    return l;
}

// Gives the table of segment R over kPadraoSegmentoR.
const LayoutRegistro& TVORaBancoBradesco::LayoutSegmentoR()
{
    // From 90 to 199 the rows leave UsoBanco, at 128 to 135, as the one named field between two
    // runs of blanks (38 + 8 + 64 = 110 positions). Filler rows have an empty name, so a writer
    // has no name to set them by.
    static const LayoutRegistro l("Bradesco - segmento R", kPadraoSegmentoR, {
                                                                                 {42, 1, F::A, "TipoDesconto3"},
                                                                                 {90, 38, F::Brancos, ""},
                                                                                 {128, 8, F::A, "UsoBanco"},
                                                                                 {136, 64, F::Brancos, ""},
                                                                                 {231, 1, F::Literal, "3"},
                                                                             });
    return l;
}

} // namespace quorel::bancos
