// Santander and Sofisa record tables, occurrence tables and reason texts: data only, read through
// the shared builder and lookups.
#include "finance/banks/bancosantander.h"
#include "finance/banks/boleto.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

using F = Formato;

// ---------------------------------------------------------------- CNAB 240 records

const LayoutRegistro& TVORaBancoSantander::LayoutHeaderArquivo240()
{
    // Each row gives a start column counted from 1, a width, a format and either the name of the
    // value or the fixed text. The rows replace columns of the standard record
    // kPadraoHeaderArquivo240, and columns with no row here, such as 73 to 151, are left to that
    // standard. The rows must meet without overlap: 9 plus 8 is 17, 17 plus 1 is 18, 18 plus 15 is
    // 33, and the last one, 167 plus 74, is 241, one past the end of a 240-column record.
    static const LayoutRegistro l("Santander - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                         {9, 8, F::Brancos, ""},
                                                                                                         {17, 1, F::A, "TipoInscricao"},
                                                                                                         {18, 15, F::N, "CNPJCPF"},
                                                                                                         {33, 15, F::R, "CodigoTransmissao"},
                                                                                                         {48, 25, F::Brancos, ""},
                                                                                                         {152, 6, F::Brancos, ""},
                                                                                                         {167, 74, F::Brancos, ""},
                                                                                                     });
    // The layout is a function-local static, so it is built once, on the first call, and that
    // initialization is thread-safe in C++. The reference stays good until the program ends, and
    // callers may keep it. The other layout functions below work the same way.
    return l;
}

// The transmission code is 15 columns wide here as in the file header, but it starts at column 54
// instead of 33. A change to the width of that code has to be made in both layouts, since nothing
// links the two rows.
const LayoutRegistro& TVORaBancoSantander::LayoutHeaderLote240()
{
    // Columns 34 to 73 form one unbroken block: 20 blanks, the 15 of the code, then 5 blanks. The
    // last row blanks 200 to 240. Columns 74 to 199 have no row and keep what kPadraoHeaderLote240
    // puts there.
    static const LayoutRegistro l("Santander - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                   {34, 20, F::Brancos, ""},
                                                                                                   {54, 15, F::R, "CodigoTransmissao"},
                                                                                                   {69, 5, F::Brancos, ""},
                                                                                                   {200, 41, F::Brancos, ""},
                                                                                               });
    return l;
}

// The title's main CNAB 240 record. The account appears twice, as Conta and as ContaCobranca, each
// with nine columns and its own check digit, so a caller has to supply both pairs even when they
// hold the same account.
const LayoutRegistro& TVORaBancoSantander::LayoutSegmentoP()
{
    // Columns 18 to 62 are redefined without a gap, from Agencia to the two blanks after
    // TipoDocumento, so widening one field means moving all those after it. NossoNumero has 13
    // columns here against 7 in the CNAB 400 detail. Near the end, Protesto is a single
    // four-column field, 221 to 224, which must arrive already put together, while DiasBaixa has
    // two columns, 226 and 227, and so cannot hold more than 99 days.
    static const LayoutRegistro l("Santander - segmento P", kPadraoSegmentoP, {
                                                                                  {18, 4, F::N, "Agencia"},
                                                                                  {22, 1, F::A, "DigitoAgencia"},
                                                                                  {23, 9, F::N, "Conta"},
                                                                                  {32, 1, F::A, "DigitoConta"},
                                                                                  {33, 9, F::N, "ContaCobranca"},
                                                                                  {42, 1, F::A, "DigitoContaCobranca"},
                                                                                  {43, 2, F::Brancos, ""},
                                                                                  {45, 13, F::N, "NossoNumero"},
                                                                                  {58, 1, F::A, "Caracteristica"},
                                                                                  {59, 1, F::A, "TipoCarteira"},
                                                                                  {60, 1, F::A, "TipoDocumento"},
                                                                                  {61, 2, F::Brancos, ""},
                                                                                  {101, 4, F::Literal, "0000"},
                                                                                  {105, 1, F::Literal, "0"},
                                                                                  {221, 4, F::A, "Protesto"},
                                                                                  {225, 1, F::Literal, "0"},
                                                                                  {226, 2, F::N, "DiasBaixa"},
                                                                                  {228, 2, F::Literal, "00"},
                                                                                  {230, 11, F::Brancos, ""},
                                                                              });
    return l;
}

// The postal code is split into two values, five columns at 129 and three at 134. A code of
// 12345678 has to be handed over as 12345 for CEP and 678 for SufixoCEP; passing all eight digits
// to the first field would not fit.
const LayoutRegistro& TVORaBancoSantander::LayoutSegmentoQ()
{
    // The two last rows meet at column 222 and close the record: 210 plus 12 is 222, and 222 plus
    // 19 is 241. One part is filled with zeros and the other with blanks, so they cannot be merged
    // into a single row.
    static const LayoutRegistro l("Santander - segmento Q", kPadraoSegmentoQ, {
                                                                                  {129, 5, F::N, "CEP"},
                                                                                  {134, 3, F::N, "SufixoCEP"},
                                                                                  {210, 12, F::Zeros, ""},
                                                                                  {222, 19, F::Brancos, ""},
                                                                              });
    return l;
}

// Zeros fill columns 18 to 65, and the next row starts only at 100. Columns 66 to 99 therefore
// stay as kPadraoSegmentoR defines them, and any value named there still has to be supplied by
// whoever fills this record. The message has 80 columns, far fewer than the 200 of segment S.
const LayoutRegistro& TVORaBancoSantander::LayoutSegmentoR()
{
    static const LayoutRegistro l("Santander - segmento R", kPadraoSegmentoR, {
                                                                                  {18, 48, F::Zeros, ""},
                                                                                  {100, 80, F::T, "Mensagem"},
                                                                                  {180, 61, F::Brancos, ""},
                                                                              });
    return l;
}

// Carries the PIX key of a title. Unlike the other segments here, it defines its first eight
// columns again instead of leaving them to the standard, with the bank as a value and the seven
// columns' worth of text after it partly fixed.
const LayoutRegistro& TVORaBancoSantander::LayoutSegmentoY()
{
    // Columns 4 to 7 hold the fixed text 0001, so no other value can be written there through this
    // layout. Key type, key and TxId follow one another from 81 to 193: 81 plus 1 is 82, 82 plus
    // 77 is 159, 159 plus 35 is 194. The 47 columns from 194 on come from kPadraoSegmentoY.
    static const LayoutRegistro l("Santander - segmento Y (PIX)", kPadraoSegmentoY, {
                                                                                        {1, 3, F::N, "Banco"},
                                                                                        {4, 4, F::Literal, "0001"},
                                                                                        {8, 1, F::Literal, "3"},
                                                                                        {18, 2, F::Literal, "03"},
                                                                                        {20, 61, F::Brancos, ""},
                                                                                        {81, 1, F::A, "TipoChave"},
                                                                                        {82, 77, F::A, "Chave"},
                                                                                        {159, 35, F::A, "TxId"},
                                                                                    });
    return l;
}

// One message field takes the 200 columns from 19 to 218 as a single text, not as separate lines.
// A caller with several lines must join them, padding each one itself if a line has to start at a
// given column. Columns 219 to 240 are left to the standard record.
const LayoutRegistro& TVORaBancoSantander::LayoutSegmentoS()
{
    static const LayoutRegistro l("Santander - segmento S", kPadraoSegmentoS, {
                                                                                  {18, 1, F::Literal, "2"},
                                                                                  {19, 200, F::T, "Mensagem"},
                                                                              });
    return l;
}

// Quantidade sits in columns 18 to 23 and the rest of the record is blank, since 24 plus 217 is
// 241. Six columns allow a count of up to 999999.
const LayoutRegistro& TVORaBancoSantander::LayoutTrailerLote240()
{
    static const LayoutRegistro l("Santander - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                     {18, 6, F::N, "Quantidade"},
                                                                                                     {24, 217, F::Brancos, ""},
                                                                                                 });
    return l;
}

// The value has the same name as in the batch trailer but starts six columns later, at 24, because
// the standard record keeps columns 18 to 23 for itself here. The two layouts are therefore not
// interchangeable, although their tails look alike.
const LayoutRegistro& TVORaBancoSantander::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("Santander - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                           {24, 6, F::N, "Quantidade"},
                                                                                                           {30, 211, F::Brancos, ""},
                                                                                                       });
    return l;
}

// ---------------------------------------------------------------- CNAB 400 records

const LayoutRegistro& TVORaBancoSantander::LayoutHeader400()
{
    // The bank's name is written with six trailing spaces so that the literal has exactly the 15
    // columns of its field; trimming them would leave it short. From 101 on the rows run without a
    // gap to 394: 16 zeros, 275 blanks and the fixed 000. Columns 395 to 400 stay with
    // kPadraoHeader400.
    static const LayoutRegistro l("Santander - header CNAB 400", kPadraoHeader400, {
                                                                                       {27, 20, F::N, "CodigoTransmissao"},
                                                                                       {77, 3, F::Literal, "033"},
                                                                                       {80, 15, F::Literal, "SANTANDER      "},
                                                                                       {101, 16, F::Zeros, ""},
                                                                                       {117, 275, F::Brancos, ""},
                                                                                       {392, 3, F::Literal, "000"},
                                                                                   });
    return l;
}

// The our number is written in columns 63 to 69 with its digit in 70, the same 63 to 69 from which
// Santander's return detail is read. With seven columns, a longer number that fits segment P does
// not fit here.
const LayoutRegistro& TVORaBancoSantander::LayoutDetalhe400()
{
    static const LayoutRegistro l("Santander - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                         {2, 2, F::A, "TipoInscricao"},
                                                                                         {18, 20, F::A, "CodigoTransmissao"},
                                                                                         {63, 7, F::N, "NossoNumero"},
                                                                                         {70, 1, F::A, "DigitoNossoNumero"},
                                                                                         {71, 6, F::N, "DataAbatimento"},
                                                                                         {77, 1, F::Brancos, ""},
                                                                                         {78, 1, F::A, "CodigoMulta"},
                                                                                         {79, 4, F::N, "PercentualMulta"},
                                                                                         {83, 2, F::Literal, "00"},
                                                                                         {85, 13, F::Zeros, ""},
                                                                                         {98, 4, F::Brancos, ""},
                                                                                         {102, 6, F::N, "DataMulta"},
                                                                                         {108, 1, F::N, "Carteira"},
                                                                                         {143, 5, F::N, "AgenciaCobradora"},
                                                                                         {148, 2, F::R, "Especie"},
                                                                                         {150, 1, F::Literal, "N"},
                                                                                         {327, 8, F::A, "CEP"},
                                                                                         {382, 2, F::Literal, " I"},
                                                                                         {384, 1, F::A, "FinalConta"},
                                                                                         {385, 1, F::R, "DigitoConta"},
                                                                                         {386, 6, F::Brancos, ""},
                                                                                     });
    return l;
}

// Santander's message record is described from scratch, with the plain length 400 in place of a
// standard record. No column is filled in from elsewhere, so the rows themselves have to cover the
// whole line, sequence number included.
const LayoutRegistro& TVORaBancoSantander::LayoutMensagem400()
{
    // The sum shows full cover: 1, 2, 18, 38, 48, 50, 100, 383, 384, 385, 386 and 395 are the
    // starts, each equal to the previous start plus its width, and 395 plus 6 is 401. The message
    // has 50 columns, one message to a record. I, FinalConta and DigitoConta fall in 383 to 385,
    // as in the detail.
    static const LayoutRegistro l("Santander - mensagem CNAB 400", 400, {
                                                                            {1, 1, F::Literal, "2"},
                                                                            {2, 16, F::Brancos, ""},
                                                                            {18, 20, F::N, "CodigoTransmissao"},
                                                                            {38, 10, F::Brancos, ""},
                                                                            {48, 2, F::Literal, "01"},
                                                                            {50, 50, F::T, "Mensagem"},
                                                                            {100, 283, F::Brancos, ""},
                                                                            {383, 1, F::Literal, "I"},
                                                                            {384, 1, F::A, "FinalConta"},
                                                                            {385, 1, F::R, "DigitoConta"},
                                                                            {386, 9, F::Brancos, ""},
                                                                            {395, 6, F::N, "Sequencia"},
                                                                        });
    return l;
}

// Total has 13 columns and Quantidade 6. Both depend on what was written before: the sum is
// gathered in the bank object from the header onwards, so this record can be filled only after the
// last detail of the same file.
const LayoutRegistro& TVORaBancoSantander::LayoutTrailer400()
{
    // The zeros run from 21 to 394, which leaves columns 395 to 400 to kPadraoTrailer400.
    static const LayoutRegistro l("Santander - trailer CNAB 400", kPadraoTrailer400, {
                                                                                         {2, 6, F::N, "Quantidade"},
                                                                                         {8, 13, F::N, "Total"},
                                                                                         {21, 374, F::Zeros, ""},
                                                                                     });
    return l;
}

// The layout functions are static, so this one hides Santander's function of the same name and
// does not override it. Code written in the Santander class still gets Santander's header when it
// calls LayoutHeader400 unqualified; Sofisa's own methods get this one.
const LayoutRegistro& TVORaBancoSofisaSantander::LayoutHeader400()
{
    // Only three fields differ from the standard. The name BANCO SOFISA SA fills its 15 columns
    // exactly and needs no padding. Santander's zeros, blanks and fixed 000 from column 101 on are
    // not repeated, so there kPadraoHeader400 applies.
    static const LayoutRegistro l("Sofisa - header CNAB 400", kPadraoHeader400, {
                                                                                    {27, 20, F::A, "CodigoTransmissao"},
                                                                                    {77, 3, F::Literal, "637"},
                                                                                    {80, 15, F::Literal, "BANCO SOFISA SA"},
                                                                                });
    return l;
}

// Sofisa's our number has 12 columns, 74 to 85, with its digit in 86. Its return detail keeps 12
// columns as well but in another place, 95 to 106, so the position written here must not be reused
// for reading.
const LayoutRegistro& TVORaBancoSofisaSantander::LayoutDetalhe400()
{
    // The eleven zeros at 63 cover the place where Santander's detail starts its our number, which
    // is why that number moves to 74. After the blanks in 87 to 89, columns 90 to 107 are left to
    // kPadraoDetalhe400, and no fine or rebate value is named as in Santander's detail.
    // NomeSacado2 takes 30 columns, 352 to 381.
    static const LayoutRegistro l("Sofisa - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                      {2, 2, F::A, "TipoInscricao"},
                                                                                      {18, 20, F::A, "CodigoTransmissao"},
                                                                                      {63, 11, F::Zeros, ""},
                                                                                      {74, 12, F::N, "NossoNumero"},
                                                                                      {86, 1, F::A, "DigitoNossoNumero"},
                                                                                      {87, 3, F::Brancos, ""},
                                                                                      {108, 1, F::N, "Carteira"},
                                                                                      {143, 5, F::N, "AgenciaCobradora"},
                                                                                      {148, 2, F::R, "Especie"},
                                                                                      {150, 1, F::Literal, "N"},
                                                                                      {327, 8, F::A, "CEP"},
                                                                                      {352, 30, F::T, "NomeSacado2"},
                                                                                      {394, 1, F::Literal, "0"},
                                                                                  });
    return l;
}

// Unlike Santander's message record, this one starts from kPadraoMensagem400 and sets only the
// first two columns. The names and widths of its message fields are therefore those of the
// standard, and values prepared for Santander's layout cannot be assumed to match.
const LayoutRegistro& TVORaBancoSofisaSantander::LayoutMensagem400()
{
    static const LayoutRegistro l("Sofisa - mensagem CNAB 400", kPadraoMensagem400, {
                                                                                        {1, 2, F::Literal, "20"},
                                                                                    });
    return l;
}

// ---------------------------------------------------------------- occurrences

namespace {

// The DDA kinds carry 35 to 37 in CNAB 240 and 51 to 53 in CNAB 400, in both directions and in
// their texts. A CNAB 240 return may still report them as 51 to 53: read, never written.
#define QUOREL_SANTANDER_240_COMUNS                                                                 \
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17-Liq. Após Baixa/Liq.Tít. não Registrado"},   \
        {24, toRetornoRetiradoDeCartorio, "24-Retirada de Cartório/Manutenção em Carteira"},        \
        {26, toRetornoInstrucaoRejeitada, "26-Instrução Rejeitada"},                                \
        {35, toRetornoTituloDDAReconhecidoPagador, "35-Título DDA Reconhecido Pelo Sacado"},        \
        {36, toRetornoTituloDDANaoReconhecidoPagador, "36-Título DDA Não Reconhecido Pelo Sacado"}, \
        {37, toRetornoTituloDDARecusadoCIP, "37-Título DDA Recusado Pela CIP"},                     \
        {51, toRetornoTituloDDAReconhecidoPagador, nullptr},                                        \
        {52, toRetornoTituloDDANaoReconhecidoPagador, nullptr},                                     \
    {                                                                                               \
        53, toRetornoTituloDDARecusadoCIP, nullptr                                                  \
    }

// Code 25 stays out of the shared rows because the two banks give it different kinds under the
// same text: a write-off by protest here, a plain protest for Sofisa. A code that both banks read
// alike belongs in the macro, so that the two tables cannot drift apart.
const OcorrenciaBanco kRetorno240[] = {
    QUOREL_SANTANDER_240_COMUNS,
    {25, toRetornoBaixaPorProtesto, "25-Protestado e Baixado"},
};

// Sofisa reads 25 of a CNAB 240 return as protested.
const OcorrenciaBanco kRetorno240Sofisa[] = {
    QUOREL_SANTANDER_240_COMUNS,
    {25, toRetornoProtestado, "25-Protestado e Baixado"},
};

#undef QUOREL_SANTANDER_240_COMUNS

// The tables' rows are data, in tabelas/santander.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/santander.inc"

// Joins three tables in a fixed order: the CNAB 240 rows, the CNAB 400 rows and the common ones.
// All of them have to be defined above this point.
constexpr TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, kRetornoComum};
// Only the first table differs from Santander's. kRetorno400 and kRetornoComum are the same arrays
// in both sets, so editing a row there changes how both banks are read.
constexpr TabelaOcorrencias kOcorrenciasSofisa {kRetorno240Sofisa, kRetorno400, kRetornoComum};

// ---------------------------------------------------------------- reasons

struct MotivoSantander400 {
    // The number compared with the code of the return. The text repeats it as a three-digit
    // prefix, and nothing ties the two together, so a new or renumbered row needs both changed.
    int codigo;
    // Held as UTF-8, accents included, as in the text of code 15, and turned into a QString with
    // fromUtf8. It already begins with its number, so the lookup returns it as it is.
    const char* texto;
};

// Searched from top to bottom until the first equal code, so the order is only for the reader, but
// a repeated code would hide its second row. The numbering has gaps, such as 23 and 31 to 38; a
// code in a gap needs no row, since the lookup builds a general text for it.
const MotivoSantander400 kMotivos400[] = {
    {1, "001-NOSSO NUMERO NAO NUMERICO"},
    {2, "002-VALOR DO ABATIMENTO NAO NUMERICO"},
    {3, "003-DATA VENCIMENTO NAO NUMERICA"},
    {4, "004-CONTA COBRANCA NAO NUMERICA"},
    {5, "005-CODIGO DA CARTEIRA NAO NUMERICO"},
    {6, "006-CODIGO DA CARTEIRA INVALIDO"},
    {7, "007-ESPECIE DO DOCUMENTO INVALIDA"},
    {8, "008-UNIDADE DE VALOR NAO NUMERICA"},
    {9, "009-UNIDADE DE VALOR INVALIDA"},
    {10, "010-CODIGO PRIMEIRA INSTRUCAO NAO NUMERICA"},
    {11, "011-CODIGO SEGUNDA INSTRUCAO NAO NUMERICA"},
    {12, "012-VALOR DO TITULO EM OUTRA UNIDADE"},
    {13, "013-VALOR DO TITULO NAO NUMERICO"},
    {14, "014-VALOR DE MORA NAO NUMERICO"},
    {15, "015-DATA EMISSAO NÃO NUMERICA"},
    {16, "016-DATA DE VENCIMENTO INVALIDA"},
    {17, "017-CODIGO DA AGENCIA COBRADORA NAO NUMERICA"},
    {18, "018-VALOR DO IOC NAO NUMERICO"},
    {19, "019-NUMERO DO CEP NAO NUMERICO"},
    {20, "020-TIPO INSCRICAO NAO NUMERICO"},
    {21, "021-NUMERO DO CGC OU CPF NAO NUMERICO"},
    {22, "022-CODIGO OCORRENCIA INVALIDO"},
    {24, "024-TOTAL PARCELA NAO NUMERICO"},
    {25, "025-VALOR DESCONTO NAO NUMERICO"},
    {26, "026-CODIGO BANCO COBRADOR INVALIDO"},
    {27, "027-NUMERO PARCELAS CARNE NAO NUMERICO"},
    {28, "028-NUMERO PARCELAS CARNE ZERADO"},
    {29, "029-VALOR DE MORA INVALIDO"},
    {30, "030-DT VENC MENOR DE 15 DIAS DA DT PROCES"},
    {39, "039-PERFIL NAO ACEITA TITULO EM BCO CORRESP"},
    {41, "041-AGENCIA COBRADORA NAO ENCONTRADA"},
    {42, "042-CONTA COBRANCA INVALIDA"},
    {43, "043-NAO BAIXAR,  COMPL. INFORMADO INVALIDO"},
    {44, "044-NAO PROTESTAR, COMPL. INFORMADO INVALIDO"},
    {45, "045-QTD DE DIAS DE BAIXA NAO PREENCHIDO"},
    {46, "046-QTD DE DIAS PROTESTO NAO PREENCHIDO"},
    {47, "047-TOT PARC. INF. NAO BATE C/ QTD PARC GER"},
    {48, "048-CARNE COM PARCELAS COM ERRO"},
    {49, "049-SEU NUMERO NAO CONFERE COM O CARNE"},
    {51, "051-TITULO NAO ENCONTRADO"},
    {52, "052-OCOR.  NAO ACATADA, TITULO  LIQUIDADO"},
    {53, "053-OCOR. NAO ACATADA, TITULO BAIXADO"},
    {54, "054-TITULO COM ORDEM DE PROTESTO JA EMITIDA"},
    {55, "055-OCOR. NAO ACATADA, TITULO JA PROTESTADO"},
    {56, "056-OCOR. NAO ACATADA, TIT. NAO VENCIDO"},
    {57, "057-CEP DO SACADO INCORRETO"},
    {58, "058-CGC/CPF INCORRETO"},
    {59, "059-INSTRUCAO ACEITA SO P/ COBRANCA SIMPLES"},
    {60, "060-ESPECIE DOCUMENTO NAO PROTESTAVEL"},
    {61, "061-CEDENTE SEM CARTA DE PROTESTO"},
    {62, "062-SACADO NAO PROTESTAVEL"},
    {63, "063-CEP NAO ENCONTRADO NA TABELA DE PRACAS"},
    {64, "064-TIPO DE COBRANCA NAO PERMITE PROTESTO"},
    {65, "065-PEDIDO SUSTACAO JA SOLICITADO"},
    {66, "066-SUSTACAO PROTESTO FORA DE PRAZO"},
    {67, "067-CLIENTE NAO TRANSMITE REG. DE OCORRENCIA"},
    {68, "068-TIPO DE VENCIMENTO INVALIDO"},
    {69, "069-PRODUTO DIFERENTE DE COBRANCA SIMPLES"},
    {70, "070-DATA PRORROGACAO MENOR QUE DATA VENCTO"},
    {71, "071-DATA ANTECIPACAO MAIOR QUE DATA VENCTO"},
    {72, "072-DATA DOCUMENTO SUPERIOR A DATA INSTRUCAO"},
    {73, "073-ABATIMENTO MAIOR/IGUAL AO VALOR TITULO"},
    {74, "074-PRIM. DESCONTO MAIOR/IGUAL VALOR TITULO"},
    {75, "075-SEG. DESCONTO MAIOR/IGUAL VALOR TITULO"},
    {76, "076-TERC. DESCONTO MAIOR/IGUAL VALOR TITULO"},
    {77, "077-DESC. POR ANTEC. MAIOR/IGUAL VLR TITULO"},
    {78, "078-NAO EXISTE ABATIMENTO P/ CANCELAR"},
    {79, "079-NAO EXISTE PRIM. DESCONTO P/ CANCELAR"},
    {80, "080-NAO EXISTE SEG. DESCONTO P/ CANCELAR"},
    {81, "081-NAO EXISTE TERC. DESCONTO P/ CANCELAR"},
    {82, "082-NAO EXISTE DESC. POR ANTEC. P/ CANCELAR"},
    {84, "084-JA EXISTE SEGUNDO DESCONTO"},
    {85, "085-JA EXISTE TERCEIRO DESCONTO"},
    {86, "086-DATA SEGUNDO DESCONTO INVALIDA"},
    {87, "087-DATA TERCEIRO DESCONTO INVALIDA"},
    {89, "089-DATA MULTA MENOR/IGUAL QUE VENCIMENTO"},
    {90, "090-JA EXISTE DESCONTO POR DIA ANTECIPACAO"},
    {91, "091-JA EXISTE CONCESSAO DE DESCONTO"},
    {92, "092-NOSSO NUMERO JA CADASTRADO"},
    {93, "093-VALOR DO TITULO NAO INFORMADO"},
    {94, "094-VALOR TIT. EM OUTRA MOEDA NAO INFORMADO"},
    {95, "095-PERFIL NAO ACEITA VALOR TITULO ZERADO"},
    {96, "096-ESPECIE DOCTO NAO PERMITE PROTESTO"},
    {97, "097-ESPECIE DOCTO NAO PERMITE IOC ZERADO"},
    {98, "098-DATA EMISSAO INVALIDA"},
    {99, "099-REGISTRO DUPLICADO NO MOVIMENTO DIÁRIO"},
    {100, "100-DATA EMISSAO MAIOR QUE A DATA VENCIMENTO"},
    {101, "101-NOME DO SACADO NÃO INFORMADO"},
    {102, "102-ENDERECO DO SACADO NÃO INFORMADO"},
    {103, "103-MUNICIPIO DO SACADO NAO INFORMADO"},
    {104, "104-UNIDADE DA FEDERACAO NAO INFORMADA"},
    {105, "105-TIPO INSCRICAO NÃO EXISTE"},
    {106, "106-CGC/CPF NAO INFORMADO"},
    {107, "107-UNIDADE DA FEDERACAO INCORRETA"},
    {108, "108-DIGITO CGC/CPF INCORRETO"},
    {109, "109-VALOR MORA TEM QUE SER ZERO (TIT = ZERO)"},
    {110, "110-DATA PRIMEIRO DESCONTO INVALIDA"},
    {111, "111-DATA  DESCONTO NAO NUMERICA"},
    {112, "112-VALOR DESCONTO NAO INFORMADO"},
    {113, "113-VALOR DESCONTO INVALIDO"},
    {114, "114-VALOR ABATIMENTO NAO INFORMADO"},
    {115, "115-VALOR ABATIMENTO MAIOR VALOR TITULO"},
    {116, "116-DATA MULTA NAO NUMERICA"},
    {117, "117-VALOR DESCONTO MAIOR VALOR TITULO"},
    {118, "118-DATA MULTA NAO INFORMADA"},
    {119, "119-DATA MULTA MAIOR QUE DATA DE VENCIMENTO"},
    {120, "120-PERCENTUAL MULTA NAO NUMERICO"},
    {121, "121-PERCENTUAL MULTA NAO INFORMADO"},
    {122, "122-VALOR IOF MAIOR QUE VALOR TITULO"},
    {123, "123-CEP DO SACADO NAO NUMERICO"},
    {124, "124-CEP SACADO NAO ENCONTRADO"},
    {126, "126-CODIGO P. BAIXA / DEVOL. INVALIDO"},
    {127, "127-CODIGO P. BAIXA / DEVOL. NAO NUMERICA"},
    {128, "128-CODIGO PROTESTO INVALIDO"},
    {129, "129-ESPEC DE DOCUMENTO NAO NUMERICA"},
    {130, "130-FORMA DE CADASTRAMENTO NAO NUMERICA"},
    {131, "131-FORMA DE CADASTRAMENTO INVALIDA"},
    {132, "132-FORMA CADAST. 2 INVALIDA PARA CARTEIRA 3"},
    {133, "133-FORMA CADAST. 2 INVALIDA PARA CARTEIRA 4"},
    {134, "134-CODIGO DO MOV. REMESSA NAO NUMERICO"},
    {135, "135-CODIGO DO MOV. REMESSA INVALIDO"},
    {136, "136-CODIGO BCO NA COMPENSACAO NAO NUMERICO"},
    {138, "138-NUM. LOTE REMESSA(DETALHE) NAO NUMERICO"},
    {140, "140-COD. SEQUEC.DO REG. DETALHE INVALIDO"},
    {141, "141-NUM. SEQ. REG. DO LOTE NAO NUMERICO"},
    {142, "142-NUM.AG.CEDENTE/DIG.NAO NUMERICO"},
    {144, "144-TIPO DE DOCUMENTO NAO NUMERICO"},
    {145, "145-TIPO DE DOCUMENTO INVALIDO"},
    {146, "146-CODIGO P. PROTESTO NAO NUMERICO"},
    {147, "147-QTDE DE DIAS P. PROTESTO INVALIDO"},
    {148, "148-QTDE DE DIAS P. PROTESTO NAO NUMERICO"},
    {149, "149-CODIGO DE MORA INVALIDO"},
    {150, "150-CODIGO DE MORA NAO NUMERICO"},
    {151, "151-VL.MORA IGUAL A ZEROS P. COD.MORA 1"},
    {152, "152-VL. TAXA MORA IGUAL A ZEROS P.COD MORA 2"},
    {154, "154-VL. MORA NAO NUMERICO P. COD MORA 2"},
    {155, "155-VL. MORA INVALIDO P. COD.MORA 4"},
    {156, "156-QTDE DIAS P.BAIXA/DEVOL. NAO NUMERICO"},
    {157, "157-QTDE DIAS BAIXA/DEV. INVALIDO P. COD. 1"},
    {158, "158-QTDE DIAS BAIXA/DEV. INVALIDO P.COD. 2"},
    {160, "160-BAIRRO DO SACADO NAO INFORMADO"},
    {161, "161-TIPO INSC.CPF/CGC SACADOR/AVAL.NAO NUM."},
    {162, "162-INDICADOR DE CARNE NAO NUMERICO"},
    {163, "163-NUM. TOTAL DE PARC.CARNE NAO NUMERICO"},
    {164, "164-NUMERO DO PLANO NAO NUMERICO"},
    {165, "165-INDICADOR DE PARCELAS CARNE INVALIDO"},
    {166, "166-N.SEQ. PARCELA INV.P.INDIC. MAIOR 0"},
    {167, "167-N. SEQ.PARCELA INV.P.INDIC.DIF.ZEROS"},
    {168, "168-N.TOT.PARC.INV.P.INDIC. MAIOR ZEROS"},
    {169, "169-NUM.TOT.PARC.INV.P.INDIC.DIFER.ZEROS"},
    {170, "170-FORMA DE CADASTRAMENTO 2 INV.P.CART.5"},
    {199, "199-TIPO INSC.CGC/CPF SACADOR.AVAL.INVAL."},
    {200, "200-NUM.INSC.(CGC)SACADOR/AVAL.NAO NUMERICO"},
    {201, "201-ALT. DO CONTR. PARTICIPANTE INVALIDO"},
    {202, "202-ALT. DO SEU NUMERO INVALIDA"},
    {218, "218-BCO COMPENSACAO NAO NUMERICO (D3Q)"},
    {219, "219-BCO COMPENSACAO INVALIDO (D3Q)"},
    {220, "220-NUM. DO LOTE REMESSA NAO NUMERICO(D3Q)"},
    {221, "221-NUM. SEQ. REG. NO LOTE (D3Q)"},
    {222, "222-TIPO INSC.SACADO NAO NUMERICO (D3Q)"},
    {223, "223-TIPO INSC.SACADO INVALIDO (D3Q)"},
    {224, "224-NUM.INSC.SACADO NAO NUMERICO (D3Q)"},
    {225, "225-NUM.INSC.SAC.INV.P.TIPO INSC.0 E 9(D3Q)"},
    {226, "226-NUM.BCO COMPENSACAO NAO NUMERICO (D3R)"},
    {228, "228-NUM. LOTE REMESSA NAO NUMERICO (D3R)"},
    {229, "229-NUM. SEQ. REG. LOTE NAO NUMERICO (D3R)"},
    {246, "246-COD.BCO COMPENSACAO NAO NUMERICO (D3S)"},
    {247, "247-COD. BANCO COMPENSACAO INVALIDO (D3S)"},
    {248, "248-NUM.LOTE REMESSA NAO NUMERICO (D3S)"},
    {249, "249-NUM.SEQ.DO REG.LOTE NAO NUMERICO (D3S)"},
    {250, "250-NUM.IDENT.DE IMPRESSAO NAO NUMERICO(D3S)"},
    {251, "251-NUM.IDENT.DE IMPRESSAO INVALIDO (D3S)"},
    {252, "252-NUM.LINHA IMPRESSA NAO NUMERICO(D3S)"},
    {253, "253-COD.MSG. P.REC. SAC. NAO NUMERICO (D3S)"},
    {254, "254-COD.MSG.P.REC.SACADO INVALIDO(D3S)"},
    {258, "258-VL.MORA NAO NUMERICO P.COD=4(D3P)"},
    {259, "259-CAD.TXPERM.SK.INV.P.COD.MORA=4(D3P)"},
    {260, "260-VL.TIT(REAL).INV.P.COD.MORA = 1(DEP)"},
    {261, "261-VL.OUTROS INV.P.COD.MORA = 1(D3P)"},
};

// Several kinds of occurrence share one set of reasons in CNAB 240. This maps each such kind to
// the one under which its reasons are looked up. The result serves only to choose the texts; the
// occurrence reported for the title is not changed by it.
TVORaTipoOcorrencia tabelaDoMotivo240(TVORaTipoOcorrencia t)
{
    switch (t) {
    // A refused command is explained with the same reasons as a refused registration, so it takes
    // the path to the rejection tables in CodMotivoRejeicaoToDescricao.
    case toRetornoComandoRecusado:
        return toRetornoRegistroRecusado;
    // These four kinds of settlement use the reasons of the ordinary one. For instance, a title
    // settled at the notary's office is looked up as toRetornoLiquidado. A new settlement kind
    // with the same reasons needs its own case here, or it will be looked up under its own name.
    case toRetornoLiquidadoEmCartorio:
    case toRetornoLiquidadoPorConta:
    case toRetornoLiquidadoSaldoRestante:
    case toRetornoLiquidadoSemRegistro:
        return toRetornoLiquidado;
    // Every other kind stands for itself, including toRetornoLiquidado and
    // toRetornoRegistroRecusado, so applying the mapping twice gives the same result as applying
    // it once.
    default:
        return t;
    }
}

} // namespace

// Hands out the address of a namespace-scope constant, which exists for the whole run, so the
// caller may keep the pointer and must not free it.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSantander::TabelaDeOcorrencias() { return {&kOcorrencias}; }

// The first list is always the CNAB 240 one, with no look at the layout in use, and the second is
// left empty. For the code to write under the current layout, TipoOcorrenciaToCodRemessa is the
// method that makes the choice.
TVORaBancoClass::CodigosDeRemessa TVORaBancoSantander::InstrucoesDaRemessa() { return {codigosRemessaSantander(c240), {}}; }

// The layout is read from the slip component at each call and not remembered, so LayoutRemessa has
// to be set before the codes are asked for. Whatever is not c240 takes the CNAB 400 list. The
// choice matters because one kind can have different numbers: the first DDA kind is 35 in one
// layout and 51 in the other.
QString TVORaBancoSantander::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return Boleto().LayoutRemessa == c240 ? codigoRemessa(codigosRemessaSantander(c240), t) : codigoRemessa(codigosRemessaSantander(c400), t);
}

// Every lookup starts afresh: a code no table holds gets the default text, whatever an earlier
// call found.
QString TVORaBancoSantander::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // The two layouts number their reasons independently, so the same code can mean different
    // things, and the tables of one must not serve as a fallback for the other. This branch
    // returns in every case and never reaches the CNAB 400 list below.
    if (Boleto().LayoutRemessa == c240) {
        // From here on the mapped kind is used in place of t, both in the test for a rejection and
        // in the final lookup. Using t in either place would lose the reasons of the kinds that
        // were mapped.
        const TVORaTipoOcorrencia tabela = tabelaDoMotivo240(t);
        // Rejections are tried first, in kRejeicao240 together with the shared list of refusal
        // reasons. A null result means that neither has the code, and then control goes on to the
        // general lookup instead of returning an empty text.
        if (tabela == toRetornoRegistroRecusado)
            if (const char* texto = textoComDesvios(kRejeicao240, motivosRecusa240Simples(), codigo))
                return QString::fromUtf8(texto);
        // Reached by settlements, by all other kinds and by rejections whose code was not found
        // above. Only the settlement table is passed, since the rejection texts have already been
        // tried.
        return motivoRejeicao({kLiquidacao240}, tabela, codigo);
    }
    // In CNAB 400 the kind of occurrence plays no part: a code has one text whatever t is. Code
    // 51, for example, gives 051-TITULO NAO ENCONTRADO for a refused entry and for a refused
    // instruction alike.
    for (const MotivoSantander400& m : kMotivos400)
        if (m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    // The number is padded with zeros to at least three digits, so 23, which has no row, gives
    // "023 - Outros Motivos". The width is a minimum and cuts nothing: 1234 would appear whole.
    return QStringLiteral("%1 - Outros Motivos").arg(codigo, 3, 10, QLatin1Char('0'));
}

// The return reader gets Sofisa's set through this override, and its one effect is that code 25 of
// a CNAB 240 return is taken as protested and not as a write-off by protest.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSofisaSantander::TabelaDeOcorrencias() { return {&kOcorrenciasSofisa}; }

// Turns a remittance code back into its kind with Santander's CNAB 400 list. The layout is not
// consulted, since Sofisa has no CNAB 240 remittance.
TVORaTipoOcorrencia TVORaBancoSofisaSantander::CodOcorrenciaToTipoRemessa(int codigo)
{
    return tipoRemessa(codigosRemessaSantander(c400), codigo);
}

// Writes with Sofisa's own list, kRemessaSofisa, and ignores the layout that Santander's version
// checks. A code added to Santander's lists does not reach this method, so it has to be entered in
// Sofisa's list as well if the bank accepts it.
QString TVORaBancoSofisaSantander::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return codigoRemessa(kRemessaSofisa, t);
}

} // namespace quorel::bancos
