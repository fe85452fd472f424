// Banco do Brasil record tables. Each table covers its record position by position; the
// writer fills the named fields, the return readers read them by name, and the tests build
// return files from the same tables.
#include "finance/banks/bancobrasil.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"

namespace quorel::bancos {

using F = Formato;

// The bank's own columns in the file header are 33 to 52 and 167 to 240; the others are left to
// kPadraoHeaderArquivo240. The table is a function-local static, so it is built on the first call
// and later calls get the same object. C++ runs that construction once even when several threads
// arrive together, which lets writer, readers and tests share it without a lock.
const LayoutRegistro& TVORaBancoBrasil::LayoutHeaderArquivo240()
{
    // An entry gives the first column (counted from 1), the width, the format, and then the
    // field's name or, for F::Literal, the text itself. An entry must start where the one before
    // it ends: Convenio at 33 with width 9 ends at 41, so the literal starts at 42. Changing one
    // width therefore means moving what follows, up to the blanks at 229 with width 12, which
    // close the record at column 240. A literal's text is exactly as long as its width.
    static const LayoutRegistro l("Banco do Brasil - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                               {33, 9, F::N, "Convenio"},
                                                                                                               {42, 4, F::Literal, "0014"},
                                                                                                               {46, 2, F::A, "Carteira"},
                                                                                                               {48, 3, F::N, "Modalidade"},
                                                                                                               {51, 2, F::Brancos, ""},
                                                                                                               {167, 5, F::Literal, "00000"},
                                                                                                               {172, 20, F::Brancos, ""},
                                                                                                               {192, 20, F::Zeros, ""},
                                                                                                               {212, 11, F::Brancos, ""},
                                                                                                               {223, 3, F::A, "Csp"},
                                                                                                               {226, 3, F::A, "Csp000"},
                                                                                                               {229, 12, F::Brancos, ""},
                                                                                                           });
    // Handing out a reference is sound because the static outlives the call; it lasts until the
    // program's own static objects are destroyed.
    return l;
}

// The batch header carries the same agreement block as the file header, but one column further
// right: Convenio starts at 34 instead of 33, and the block ends at 53 instead of 52. The two
// tables cannot share these entries, and a change to the block in one has to be repeated in the
// other with the shift.
const LayoutRegistro& TVORaBancoBrasil::LayoutHeaderLote240()
{
    // The five entries are 9 + 4 + 2 + 3 + 2 = 20 columns, so they fill 34 to 53 without a gap.
    // The columns around them are left to kPadraoHeaderLote240.
    static const LayoutRegistro l("Banco do Brasil - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                         {34, 9, F::N, "Convenio"},
                                                                                                         {43, 4, F::Literal, "0014"},
                                                                                                         {47, 2, F::A, "Carteira"},
                                                                                                         {49, 3, F::N, "Modalidade"},
                                                                                                         {52, 2, F::Brancos, ""},
                                                                                                     });
    return l;
}

// Segment P opens the set of records written for one title. The entries here are scattered single
// fields, not a continuous block, because just these columns differ or need a bank-specific value;
// kPadraoSegmentoP accounts for the rest.
const LayoutRegistro& TVORaBancoBrasil::LayoutSegmentoP()
{
    // The literal at 101 is five zeros and one blank, six characters for columns 101 to 106, so
    // the trailing space in the string counts and must not be trimmed. DiasProtesto (222 and 223),
    // the fixed "0" (224) and DiasBaixa (225 to 227) touch each other, so widening one of them
    // would run into the next.
    static const LayoutRegistro l("Banco do Brasil - segmento P", kPadraoSegmentoP, {
                                                                                        {16, 2, F::N, "Instrucao"},
                                                                                        {58, 1, F::A, "TipoCobranca"},
                                                                                        {60, 1, F::A, "TipoDocumento"},
                                                                                        {61, 2, F::A, "EmissaoDistribuicao"},
                                                                                        {101, 6, F::Literal, "00000 "},
                                                                                        {222, 2, F::A, "DiasProtesto"},
                                                                                        {224, 1, F::Literal, "0"},
                                                                                        {225, 3, F::A, "DiasBaixa"},
                                                                                    });
    return l;
}

// Segment Q needs nothing of the bank's own beyond the instruction; the payer's columns are as
// kPadraoSegmentoQ has them.
const LayoutRegistro& TVORaBancoBrasil::LayoutSegmentoQ()
{
    // Instrucao sits at columns 16 and 17 under the same name in segments P, Q, R and S, so one
    // title's records can all be filled with the same instruction. Fields are found by this text,
    // which the compiler does not check: renaming it here means renaming it where the records are
    // filled as well.
    static const LayoutRegistro l("Banco do Brasil - segmento Q", kPadraoSegmentoQ, {
                                                                                        {16, 2, F::N, "Instrucao"},
                                                                                    });
    return l;
}

// Segment R takes the second and third discount codes and a 40-column message. The discount
// columns between those two codes are not listed here and stay with kPadraoSegmentoR, as do the
// columns after 231.
const LayoutRegistro& TVORaBancoBrasil::LayoutSegmentoR()
{
    // From column 100 the entries run on without a gap: the message ends at 139, the blanks at 199
    // and the zeros at 231. A longer message would have to take its columns from the blanks, not
    // push the zeros along, since their place in the record is fixed.
    static const LayoutRegistro l("Banco do Brasil - segmento R", kPadraoSegmentoR, {
                                                                                        {16, 2, F::N, "Instrucao"},
                                                                                        {18, 1, F::A, "CodigoDesconto2"},
                                                                                        {42, 1, F::A, "CodigoDesconto3"},
                                                                                        {100, 40, F::T, "Mensagem"},
                                                                                        {140, 60, F::Brancos, ""},
                                                                                        {200, 32, F::Zeros, ""},
                                                                                    });
    return l;
}

// Segment S carries the payer's e-mail and is written for e-mail titles, so a title may have three
// segments or four. From column 18 on, the entries here settle the whole record.
const LayoutRegistro& TVORaBancoBrasil::LayoutSegmentoS()
{
    // Email starts at 21 with width 140 and so ends at 160, just before the literal at 161. The
    // blanks then run from 163 for 78 columns, to column 240. An address has to fit in those 140
    // columns, as the table gives it no second field to continue in.
    static const LayoutRegistro l("Banco do Brasil - segmento S", kPadraoSegmentoS, {
                                                                                        {16, 2, F::N, "Instrucao"},
                                                                                        {18, 1, F::Literal, "8"},
                                                                                        {19, 2, F::Literal, "00"},
                                                                                        {21, 140, F::A, "Email"},
                                                                                        {161, 2, F::Literal, "00"},
                                                                                        {163, 78, F::Brancos, ""},
                                                                                    });
    return l;
}

// The batch trailer names no field of its own: the bank's part is a run of zeros, and the counts
// that a writer fills in lie in the columns left to kPadraoTrailerLote240.
const LayoutRegistro& TVORaBancoBrasil::LayoutTrailerLote240()
{
    // Starting at 24 with width 92, the zeros end at column 115.
    static const LayoutRegistro l("Banco do Brasil - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                           {24, 92, F::Zeros, ""},
                                                                                                       });
    return l;
}

// Like the batch trailer, this one adds filler and no named field. The difference is the filler:
// blanks here, zeros there.
const LayoutRegistro& TVORaBancoBrasil::LayoutTrailerArquivo240()
{
    // 30 + 211 - 1 = 240, so the blanks reach the last column of the record.
    static const LayoutRegistro l("Banco do Brasil - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                                 {30, 211, F::Brancos, ""},
                                                                                                             });
    return l;
}

// Return tables start from a bare record length instead of a kPadrao table, so the entries
// themselves have to account for the columns from 1 to 240. Segment T says which title is meant
// and what happened to it; the amounts and dates of the payment are in segment U, so a reader
// needs both to describe one occurrence.
const LayoutRegistro& TVORaBancoBrasil::LayoutRetornoSegmentoT()
{
    // NossoNumero is the raw 20-column field from 38 to 57. Where the number lies inside it
    // depends on the length of the agreement, which is why NossoNumeroSemFormatacaoLerRetorno
    // takes the agreement and cuts the number out, and why the table does not split the field.
    // Columns 16 and 17, the instruction in a sent segment, hold the occurrence here.
    static const LayoutRegistro l("Banco do Brasil - retorno, segmento T", 240, {
                                                                                    {1, 3, F::N, "Banco"},
                                                                                    {4, 4, F::N, "Lote"},
                                                                                    {8, 1, F::Literal, "3"},
                                                                                    {9, 5, F::N, "Sequencia"},
                                                                                    {14, 1, F::Literal, "T"},
                                                                                    {15, 1, F::Brancos, ""},
                                                                                    {16, 2, F::N, "Ocorrencia"},
                                                                                    {18, 5, F::N, "Agencia"},
                                                                                    {23, 1, F::A, "DigitoAgencia"},
                                                                                    {24, 12, F::N, "Conta"},
                                                                                    {36, 1, F::A, "DigitoConta"},
                                                                                    {37, 1, F::Brancos, ""},
                                                                                    {38, 20, F::A, "NossoNumero"},
                                                                                    {58, 1, F::A, "Carteira"},
                                                                                    {59, 15, F::A, "NumeroDocumento"},
                                                                                    {74, 8, F::N, "Vencimento"},
                                                                                    {82, 15, F::N, "Valor"},
                                                                                    {97, 9, F::Brancos, ""},
                                                                                    {106, 25, F::A, "SeuNumero"},
                                                                                    {131, 68, F::Brancos, ""},
                                                                                    {199, 15, F::N, "Tarifa"},
                                                                                    {214, 10, F::A, "Motivos"},
                                                                                    {224, 17, F::Brancos, ""},
                                                                                });
    return l;
}

// Segment U has the same first 15 columns as segment T except for the letter at column 14, which
// is what tells the two apart. From column 16 they part: the same two columns are Ocorrencia in T
// and CodigoLiquidacao in U, so a line read with the wrong table gives plausible but wrong values.
const LayoutRegistro& TVORaBancoBrasil::LayoutRetornoSegmentoU()
{
    // Eight amounts of 15 columns each stand side by side from column 18: 18 + 8 × 15 = 138, where
    // DataOcorrencia begins. Their order is the record's order, so swapping two entries without
    // swapping their columns changes nothing, while swapping the names exchanges two amounts
    // silently. Dates take eight columns here, against six in the CNAB 400 tables.
    static const LayoutRegistro l("Banco do Brasil - retorno, segmento U", 240, {
                                                                                    {1, 3, F::N, "Banco"},
                                                                                    {4, 4, F::N, "Lote"},
                                                                                    {8, 1, F::Literal, "3"},
                                                                                    {9, 5, F::N, "Sequencia"},
                                                                                    {14, 1, F::Literal, "U"},
                                                                                    {15, 1, F::Brancos, ""},
                                                                                    {16, 2, F::A, "CodigoLiquidacao"},
                                                                                    {18, 15, F::N, "Juros"},
                                                                                    {33, 15, F::N, "Desconto"},
                                                                                    {48, 15, F::N, "Abatimento"},
                                                                                    {63, 15, F::N, "IOF"},
                                                                                    {78, 15, F::N, "ValorPago"},
                                                                                    {93, 15, F::N, "ValorRecebido"},
                                                                                    {108, 15, F::N, "OutrasDespesas"},
                                                                                    {123, 15, F::N, "OutrosCreditos"},
                                                                                    {138, 8, F::N, "DataOcorrencia"},
                                                                                    {146, 8, F::N, "DataCredito"},
                                                                                    {154, 87, F::Brancos, ""},
                                                                                });
    return l;
}

// The header has a place for either kind of agreement: Convenio6 at columns 41 to 46 and Convenio7
// at 130 to 136. The details that follow come in two tables, one for each kind, so the header and
// the chosen detail table have to agree.
const LayoutRegistro& TVORaBancoBrasil::LayoutHeader400()
{
    // Columns 31 and 40, right after Agencia and Conta, are not listed and stay with
    // kPadraoHeader400, as does the end of the record: the last blanks run from 137 for 258
    // columns and stop at 394.
    static const LayoutRegistro l("Banco do Brasil - header CNAB 400", kPadraoHeader400, {
                                                                                             {12, 15, F::A, "Servico"},
                                                                                             {27, 4, F::A, "Agencia"},
                                                                                             {32, 8, F::A, "Conta"},
                                                                                             {41, 6, F::N, "Convenio6"},
                                                                                             {80, 15, F::T, "NomeBanco"},
                                                                                             {101, 7, F::N, "NumeroRemessa"},
                                                                                             {108, 22, F::Brancos, ""},
                                                                                             {130, 7, F::A, "Convenio7"},
                                                                                             {137, 258, F::Brancos, ""},
                                                                                         });
    return l;
}

// Columns 1 to 31 are the same in both CNAB 400 detail tables, so they are kept once here and
// pasted into each initializer list. The text ends without a comma, so the table using it adds
// one, and its next entry has to start at column 32.
#define BB_INICIO_DETALHE_400                                                             \
    {1, 1, F::A, "TipoRegistro"}, {2, 2, F::A, "TipoCedente"}, {4, 14, F::N, "CNPJCPF"},  \
        {18, 4, F::N, "Agencia"}, {22, 1, F::A, "DigitoAgencia"}, {23, 8, F::A, "Conta"}, \
    {                                                                                     \
        31, 1, F::A, "DigitoConta"                                                        \
    }

// The shared tail of both detail tables, columns 102 to 400. Whatever a table puts before it must
// end exactly at column 101. As the entries hold absolute columns, the tail does not move when the
// middle changes; a middle of the wrong length would leave a gap or an overlap instead. The "001"
// at column 140 is the bank's own code. Like the macro above, it leaves the comma to its user.
#define BB_FIM_DETALHE_400                                                                                 \
    {102, 5, F::A, "Variacao"}, {107, 2, F::A, "Carteira"}, {109, 2, F::N, "Instrucao"},                   \
        {111, 10, F::A, "NumeroDocumento"}, {121, 6, F::N, "Vencimento"}, {127, 13, F::N, "Valor"},        \
        {140, 3, F::Literal, "001"}, {143, 4, F::Literal, "0000"}, {147, 1, F::Brancos, ""},               \
        {148, 2, F::N, "Especie"}, {150, 1, F::A, "Aceite"}, {151, 6, F::N, "DataDocumento"},              \
        {157, 4, F::A, "Instrucoes"}, {161, 13, F::N, "ValorMora"}, {174, 6, F::A, "DataDesconto"},        \
        {180, 13, F::N, "ValorDesconto"}, {193, 13, F::N, "ValorIOF"}, {206, 13, F::N, "ValorAbatimento"}, \
        {219, 2, F::A, "TipoSacado"}, {221, 14, F::N, "CNPJCPFSacado"}, {235, 37, F::T, "NomeSacado"},     \
        {272, 3, F::Brancos, ""}, {275, 40, F::T, "Endereco"}, {315, 12, F::T, "Bairro"},                  \
        {327, 8, F::R, "CEP"}, {335, 15, F::T, "Cidade"}, {350, 2, F::A, "UF"},                            \
        {352, 40, F::T, "Observacao"}, {392, 2, F::A, "DiasProtesto"}, {394, 1, F::Brancos, ""},           \
    {                                                                                                      \
        395, 6, F::N, "Sequencia"                                                                          \
    }

// The detail for agreements of seven positions. The our number takes 17 columns and has no
// separate check digit field, unlike the table for shorter agreements. The return table for the
// same agreements shows how the 17 are made up: seven of agreement and ten of number.
const LayoutRegistro& TVORaBancoBrasil::LayoutDetalhe400Convenio7()
{
    // The middle runs from 32 to 101. The wider our number ends at column 80, and the filler after
    // it makes up the difference: the zeros start at 95 and are seven wide, ending at 101, where
    // the shared tail takes over at 102.
    static const LayoutRegistro l("Banco do Brasil - detalhe CNAB 400 (convênio de 7 posições)", 400, {
                                                                                                          BB_INICIO_DETALHE_400,
                                                                                                          {32, 7, F::R, "Convenio"},
                                                                                                          {39, 25, F::A, "SeuNumero"},
                                                                                                          {64, 17, F::N, "NossoNumero"},
                                                                                                          {81, 4, F::Literal, "0000"},
                                                                                                          {85, 3, F::Brancos, ""},
                                                                                                          {88, 1, F::A, "IndicadorAvalista"},
                                                                                                          {89, 3, F::Brancos, ""},
                                                                                                          {92, 3, F::N, "Modalidade"},
                                                                                                          {95, 7, F::Zeros, ""},
                                                                                                          BB_FIM_DETALHE_400,
                                                                                                      });
    return l;
}

// The detail for agreements of up to six positions. Here the our number is 11 columns with its
// digit in a field of its own, so a writer has to fill DigitoNossoNumero as well, a name the other
// detail table does not have.
const LayoutRegistro& TVORaBancoBrasil::LayoutDetalhe400Convenio6()
{
    // Compared with the seven-position table, SeuNumero starts one column earlier (38, not 39),
    // and what follows the our number starts six earlier: IndicadorAvalista is at 82, not 88, and
    // Modalidade at 86, not 92. The zeros are six wider to compensate, 89 to 101, so that both
    // tables meet the shared tail at column 102.
    static const LayoutRegistro l("Banco do Brasil - detalhe CNAB 400 (convênio de até 6 posições)", 400, {
                                                                                                              BB_INICIO_DETALHE_400,
                                                                                                              {32, 6, F::R, "Convenio"},
                                                                                                              {38, 25, F::A, "SeuNumero"},
                                                                                                              {63, 11, F::R, "NossoNumero"},
                                                                                                              {74, 1, F::A, "DigitoNossoNumero"},
                                                                                                              {75, 4, F::Literal, "0000"},
                                                                                                              {79, 3, F::Brancos, ""},
                                                                                                              {82, 1, F::A, "IndicadorAvalista"},
                                                                                                              {83, 3, F::Brancos, ""},
                                                                                                              {86, 3, F::N, "Modalidade"},
                                                                                                              {89, 13, F::Zeros, ""},
                                                                                                              BB_FIM_DETALHE_400,
                                                                                                          });
    return l;
}

// The fine goes in a record of its own after the title's detail. It has its own Sequencia in the
// same last six columns as the detail, so it counts as a record in the file's numbering and the
// next title's number must allow for it.
const LayoutRegistro& TVORaBancoBrasil::LayoutMulta400()
{
    // The record does not name the title: it has no our number and no document number, so it
    // belongs to a title just by its place after that title's detail. Nothing may be written
    // between the two. The blanks from 26 for 369 columns end at 394, just before Sequencia.
    static const LayoutRegistro l("Banco do Brasil - registro de multa CNAB 400", 400, {
                                                                                           {1, 1, F::Literal, "5"},
                                                                                           {2, 2, F::Literal, "99"},
                                                                                           {4, 1, F::A, "CodigoMulta"},
                                                                                           {5, 6, F::N, "DataMulta"},
                                                                                           {11, 12, F::N, "ValorMulta"},
                                                                                           {23, 3, F::A, "DiasBaixa"},
                                                                                           {26, 369, F::Brancos, ""},
                                                                                           {395, 6, F::N, "Sequencia"},
                                                                                       });
    return l;
}

// The return header is not the sent header read back. It names the digits at 31 and 40 and the
// company at 47, and its Convenio7 lies at columns 150 to 156, twenty to the right of the 130 used
// when sending, so the two tables cannot stand in for each other.
const LayoutRegistro& TVORaBancoBrasil::LayoutRetornoHeader400()
{
    // The literal "02RETORNO" covers columns 1 to 9 as one field: record type, file type and the
    // word together. Convenio6 has format F::A here, while the sent header has it as F::N.
    static const LayoutRegistro l("Banco do Brasil - retorno, header CNAB 400", 400, {
                                                                                         {1, 9, F::Literal, "02RETORNO"},
                                                                                         {10, 17, F::Brancos, ""},
                                                                                         {27, 4, F::A, "Agencia"},
                                                                                         {31, 1, F::A, "DigitoAgencia"},
                                                                                         {32, 8, F::A, "Conta"},
                                                                                         {40, 1, F::A, "DigitoConta"},
                                                                                         {41, 6, F::A, "Convenio6"},
                                                                                         {47, 30, F::T, "NomeCedente"},
                                                                                         {77, 3, F::N, "Banco"},
                                                                                         {80, 15, F::T, "NomeBanco"},
                                                                                         {95, 6, F::N, "Data"},
                                                                                         {101, 7, F::N, "NumeroArquivo"},
                                                                                         {108, 42, F::Brancos, ""},
                                                                                         {150, 7, F::A, "Convenio7"},
                                                                                         {157, 238, F::Brancos, ""},
                                                                                         {395, 6, F::N, "Sequencia"},
                                                                                     });
    return l;
}

// Columns 107 to 400 of a returned detail, the same for both agreement lengths. The entries before
// it must end at column 106. Tarifa is seven columns wide, unlike the 13 of the other amounts, so
// it ends at 188 and OutrasDespesas starts at 189. The macro ends without a comma, like the two
// for the sent detail.
#define BB_FIM_RETORNO_400                                                                             \
    {107, 2, F::A, "Carteira"}, {109, 2, F::N, "Ocorrencia"}, {111, 6, F::N, "DataOcorrencia"},        \
        {117, 10, F::A, "NumeroDocumento"}, {127, 20, F::Brancos, ""}, {147, 6, F::N, "Vencimento"},   \
        {153, 13, F::N, "Valor"}, {166, 10, F::Brancos, ""}, {176, 6, F::N, "DataCredito"},            \
        {182, 7, F::N, "Tarifa"}, {189, 13, F::N, "OutrasDespesas"}, {202, 13, F::Brancos, ""},        \
        {215, 13, F::N, "IOF"}, {228, 13, F::N, "Abatimento"}, {241, 13, F::N, "Desconto"},            \
        {254, 13, F::N, "ValorRecebido"}, {267, 13, F::N, "Juros"}, {280, 13, F::N, "OutrosCreditos"}, \
        {293, 102, F::Brancos, ""}, { 395, 6, F::N, "Sequencia" }

// The returned detail for agreements of up to six positions. SeuNumero and NossoNumero keep the
// columns they had in the sent detail (38 and 63), so a title comes back where it was written. The
// sent digit's column, 74, falls in a run of blanks here, so a reader gets the our number without
// its digit from this table.
const LayoutRegistro& TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio6()
{
    // The motive is at columns 81 and 82, and the blanks after it run from 83 for 24 columns to
    // 106, where the shared tail begins at 107. Columns 2 to 37, the company and account in a sent
    // detail, have no name here; a reader that needs them would have to split that run into
    // fields.
    static const LayoutRegistro l("Banco do Brasil - retorno, detalhe CNAB 400 (convênio de até 6 posições)", 400, {
                                                                                                                       {1, 1, F::A, "TipoRegistro"},
                                                                                                                       {2, 36, F::Brancos, ""},
                                                                                                                       {38, 25, F::A, "SeuNumero"},
                                                                                                                       {63, 11, F::N, "NossoNumero"},
                                                                                                                       {74, 7, F::Brancos, ""},
                                                                                                                       {81, 2, F::A, "Motivo"},
                                                                                                                       {83, 24, F::Brancos, ""},
                                                                                                                       BB_FIM_RETORNO_400,
                                                                                                                   });
    return l;
}

// The returned detail for agreements of seven positions. The reader has to pick this table or the
// previous one by the agreement's length before reading a line: Motivo is at 87 here and at 81
// there, so the wrong table would take the motive from columns that this layout counts as blank.
const LayoutRegistro& TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio7()
{
    // The 17-column our number of the sent detail, 64 to 80, is read here in two parts:
    // ConvenioNossoNumero at 64 to 70 and NossoNumero at 71 to 80. NossoNumero alone is therefore
    // ten digits and lacks the agreement; to match the number as it was sent, both parts have to
    // be joined in that order.
    static const LayoutRegistro l("Banco do Brasil - retorno, detalhe CNAB 400 (convênio de 7 posições)", 400, {
                                                                                                                   {1, 1, F::A, "TipoRegistro"},
                                                                                                                   {2, 37, F::Brancos, ""},
                                                                                                                   {39, 25, F::A, "SeuNumero"},
                                                                                                                   {64, 7, F::N, "ConvenioNossoNumero"},
                                                                                                                   {71, 10, F::N, "NossoNumero"},
                                                                                                                   {81, 6, F::Brancos, ""},
                                                                                                                   {87, 2, F::A, "Motivo"},
                                                                                                                   {89, 18, F::Brancos, ""},
                                                                                                                   BB_FIM_RETORNO_400,
                                                                                                               });
    return l;
}

} // namespace quorel::bancos
