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
    // Each entry gives the first column, counted from 1, then the width, the format and either the
    // fixed text or the value's name. The entries must follow on without gap or overlap: 1 plus 11
    // gives 12, where the next one starts, and the last one, 395 plus 6 less 1, ends at 400. A
    // changed width therefore moves every start after it. Fixed texts carry their own padding, so
    // COBRANCA is typed out to its 15 columns. The sequence is the constant 000001 because the
    // header is the first record of the file.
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
    // The table is a function static: it is built on the first call, once even if several threads
    // arrive together, and lives until the program ends. Callers may keep the reference, and no
    // other file's static initialisation can meet it unbuilt. The other layout methods work the
    // same way.
    return l;
}

// Registered collection (kind A).
const LayoutRegistro& TVORaBancoSicredi::LayoutDetalhe400A()
{
    // The second letter of the fixed 1AA in columns 1 to 3 is what tells this detail from the
    // simple one, which starts with 1C; column 17 holds A in both. Dates come in two widths: Data
    // takes eight digits, while Vencimento, DataDocumento and DataDesconto take six, so one
    // formatted date cannot serve them all. Amounts such as Valor and ValorMora have 13 digits and
    // no separator. The guarantor's document and name fill columns 340 to 394, the space that kind
    // C gives partly to the city and state.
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
    // Most columns match kind A, which lets one set of values serve much of both records, but some
    // differ. Data, Complemento, Emissao, Aceite, Protesto and Negativacao have no entry here and
    // their columns go out blank. ValorAbatimento has none either: its columns 206 to 218 lie
    // inside the 22 zeros that start at 197. Column 220 is blank instead of 0. From 335 on come
    // Cidade, UF, zeros and blanks, so this record has no room for a guarantor. A change to a
    // shared field usually has to be made in both tables.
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

// Companion of a detail record with up to four lines of message for the title. It carries the our
// number and the Chave value again, which are what tie it to its detail, since nothing else in the
// record names the title.
const LayoutRegistro& TVORaBancoSicredi::LayoutMensagem400()
{
    // The four messages are equal blocks of 80 columns, starting at 22, 102, 182 and 262 and
    // ending at 341, just before Chave at 342. The our number has nine digits, as in the detail,
    // but starts at column 13 instead of 48.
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

// Companion record with four numbered lines of text. Unlike the message record it has no our
// number: the title is identified by Chave, with the payee's code before it.
const LayoutRegistro& TVORaBancoSicredi::LayoutInformativo400()
{
    // Each line is a pair, two columns of number and 80 of text, so the pairs start 82 columns
    // apart: 20, 102, 184 and 266. The last text starts at 268 and ends at 347. Each number is a
    // value of its own, so whoever fills the record supplies the numbering together with the text,
    // and a further record can carry on the count.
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

// Companion record for the guarantor, with the full address that the detail has no columns for:
// the kind A detail takes only the guarantor's document and name.
const LayoutRegistro& TVORaBancoSicredi::LayoutAvalista400()
{
    // The our number is 15 columns wide here, from 2 to 16, with format R, against nine digits
    // with format N in the detail and message records. The value prepared for those is therefore
    // not written in the same shape here. Cidade has 20 columns, five fewer than the payer's city
    // in the kind C detail, and CEP is written as text, not as a number.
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

// Companion record for a title's second discount. The detail has a single pair of discount date
// and amount, at columns 174 to 192, so a second pair needs a record of its own.
const LayoutRegistro& TVORaBancoSicredi::LayoutDesconto2_400()
{
    // The date has six digits and the amount 13, the same widths as the first discount in the
    // detail, so both can be formatted alike. The payer's and guarantor's documents are both 14
    // digit numbers here, whereas the kind A detail writes the guarantor's with format A. Columns
    // 74 to 92 are zeros and the rest, up to the sequence, is blank.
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

// Companion record that gives the PIX transaction identifier of a title. It repeats the our number
// and Chave, the values that tie it to the detail.
const LayoutRegistro& TVORaBancoSicredi::LayoutPix400()
{
    // TxId takes 35 columns, from 41 to 75, the same width as in segment Y of the CNAB 240 file.
    // Chave has the ten columns it has in the other CNAB 400 records, far fewer than the 77 of the
    // field with that name in segment Y, so the two are not to be filled from the same value
    // without a check.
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

// Closing record of the CNAB 400 file. It holds no totals or title counts, so writing it needs
// only the payee's code and the sequence.
const LayoutRegistro& TVORaBancoSicredi::LayoutTrailer400()
{
    // The fixed 91748 ends in the bank's number, 748, and the payee's code follows at once in
    // columns 6 to 10, in five digits as in the header. The sequence is a value here, unlike the
    // header's constant, because it depends on how many records, companions included, came before.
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
    // The entries do not fill the 240 columns: they are this bank's differences, laid over the
    // common header table passed as second argument, which gives the remaining columns. A change
    // to that shared table therefore reaches this record too. The first eight columns are the
    // bank, the lot and the record type, here 748, 0000 and 0. Versao is a value and not a fixed
    // text, so the layout version can change without touching the table.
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

// Opens the lot that holds the title segments. Its fixed start names lot 0001, as do the segments
// and the lot trailer, so the tables serve a file with a single lot; a second lot would need the
// number to become a value in all of them.
const LayoutRegistro& TVORaBancoSicredi::LayoutHeaderLote240()
{
    // The payee's name starts at column 74 and the account's check digit stands at 73, one column
    // later than in the file header, where they are at 73 and 72. The two sets of entries look
    // alike but cannot be swapped. Versao is at 14 to 16 here, and at 164 to 166 there.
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

// First segment of a title, with the data of the collection itself. It comes before Q and R, and
// its record type digit is 3, the one shared by all detail segments; the segment letter that tells
// them apart comes from the common table.
const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoP()
{
    // Two identifiers of the title are written apart: NumeroDocumento in 15 columns from 63 and
    // SeuNumero in 25 columns from 196. Both are text. The fixed runs at 58 and 224 cover several
    // one or few column fields of the common table at once, so changing one of those options means
    // editing the right digit inside the run and keeping its length.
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

// Segment with the payer's data. Only the few columns where this bank departs from the common
// table are listed; name and address keep the shared definition.
const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoQ()
{
    // The postal code is split over two values, five digits at 129 and three at 134. The code
    // 12345678 goes out as 12345 and 678, so the caller has to cut it first; in the CNAB 400
    // details the same code is one value of eight columns.
    static const LayoutRegistro l("Sicredi - segmento Q", kPadraoSegmentoQ, {
                                                                                {1, 8, F::Literal, "74800013"},
                                                                                {129, 5, F::N, "CEP"},
                                                                                {134, 3, F::N, "SufixoCEP"},
                                                                                {152, 2, F::R, "UF"},
                                                                            });
    return l;
}

// Segment for the further discounts and the fine. The common table provides most of it, and the
// bank's own entries replace just three stretches.
const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoR()
{
    // The type of the third discount is a value, so the caller must supply it even when the title
    // has no such discount. Column 66 is fixed at 2 for this bank, whatever the title holds.
    static const LayoutRegistro l("Sicredi - segmento R", kPadraoSegmentoR, {
                                                                                {1, 8, F::Literal, "74800013"},
                                                                                {42, 1, F::A, "TipoDesconto3"},
                                                                                {66, 1, F::Literal, "2"},
                                                                            });
    return l;
}

// Optional last segment of a title, for a payee with a PIX key. Since not all titles files have
// it, the number of records per title varies, and the lot's sequence and totals have to count the
// segments really made.
const LayoutRegistro& TVORaBancoSicredi::LayoutSegmentoY()
{
    // This table is given the plain width 240 and no common table, so it must define every column
    // itself: the last entry, 194 plus 47 less 1, ends at 240. The segment letter Y and its
    // subtype are inside the fixed text at column 14. The sequence has five digits, from 9 to 13,
    // right after the lot and record type. Chave has 77 columns, the longest a PIX key may be.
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

// Closes the lot opened by the lot header and must carry the same lot number, 0001.
const LayoutRegistro& TVORaBancoSicredi::LayoutTrailerLote240()
{
    // Columns 24 to 115 are written as zeros over whatever the common table has there, so amounts
    // or counts set for those columns do not reach the file. The columns before 24 keep the common
    // definition.
    static const LayoutRegistro l("Sicredi - trailer de lote", kPadraoTrailerLote240, {
                                                                                          {1, 8, F::Literal, "74800015"},
                                                                                          {24, 92, F::Zeros, ""},
                                                                                      });
    return l;
}

// Last record of the CNAB 240 file. Its lot number is 9999 and its record type 9, the standard's
// marks for the end of the file, and all the rest comes from the common table.
const LayoutRegistro& TVORaBancoSicredi::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("Sicredi - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                                {1, 8, F::Literal, "74899999"},
                                                                                            });
    return l;
}

// ---------------------------------------------------------------- occurrences

namespace {

// A reason of a kind: its code as the bank writes it (two digits or a letter and a digit).
struct MotivoSicredi {
    // Rows are filled by position, so this order of type, code and text must match the rows
    // generated from the data file. The type is part of the key: the same code may have another
    // meaning under another occurrence.
    TVORaTipoOcorrencia tipo;
    // Compared character by character with the key, so it has to be stored without blanks and in
    // the case the bank uses. A numeric code needs its leading zero: a row with 5 is not found by
    // the key 05.
    const char* codigo;
    // UTF-8 text, turned into a QString by the callers with fromUtf8. It must not be null, because
    // a null result means that no row was found.
    const char* texto;
};

// The tables' rows are data, in tabelas/sicredi.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/sicredi.inc"

// The arrays go in by position: the CNAB 240 codes first, then the CNAB 400 ones, then those
// common to both. Swapping them would still compile if their types agree, but codes would be read
// with the wrong layout's meanings.
constexpr TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, kRetornoComum};

// ---------------------------------------------------------------- reasons

// The code as the tables hold it: a number in two digits, anything else as written.
QString chaveMotivo(const QString& codigo, bool* numero = nullptr)
{
    // Starts as false, so the code counts as text unless the conversion reports success.
    bool ok = false;
    const qint64 n = paraInteiro(codigo, &ok);
    // Callers that treat letters and numbers differently ask for this flag; the others leave the
    // pointer null.
    if (numero)
        *numero = ok;
    // Two is a minimum width and not a limit: 5 becomes 05, 005 also becomes 05, and 123 stays
    // 123. A code such as A1 is not a number and is only trimmed, with its case kept.
    return ok ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : codigo.trimmed();
}

// The code as shown in default texts, at most two characters long. It starts from the code
// received and not from the lookup key, so a replaced key, such as the 00 used for letters in
// motivo240, never shows up in the message.
QString codigoPadrao(const QString& codigo) { return padEsquerda(codigo.trimmed(), 2).left(2); }

// Finds the text for a pair of occurrence type and code, or null when there is none. The key must
// already be normalised, since the comparison is exact. Callers use the null to move on to another
// key, another type or the default text.
const char* procurar(std::span<const MotivoSicredi> lista, TVORaTipoOcorrencia tipo, const QString& chave)
{
    // A plain scan from the start, so with two rows for the same type and code the first one wins.
    // The rows need no sorting.
    for (const MotivoSicredi& m : lista)
        if (m.tipo == tipo && chave == QLatin1StringView(m.codigo))
            return m.texto;
    return nullptr;
}

// Tells whether a type has any reasons listed at all. motivo400 uses it to word its default: an
// unlisted code of a type with a list is another reason, while a type without a list has reasons
// that are not identified.
bool temTipo(std::span<const MotivoSicredi> lista, TVORaTipoOcorrencia tipo)
{
    for (const MotivoSicredi& m : lista)
        if (m.tipo == tipo)
            return true;
    return false;
}

// Describes a reason from a CNAB 240 return. Several occurrence types share one list of reasons,
// so the type received is first mapped to the type under which the rows are stored, and then the
// code is looked up. The result can be empty, which happens only for a letter code missing from
// the rejection list; all other misses give the default text.
QString motivo240(TVORaTipoOcorrencia tipo, const QString& codigo)
{
    bool numero = false;
    const QString chave = chaveMotivo(codigo, &numero);
    // Made before the switch because almost every branch may end with it. The code 8 without a row
    // gives 8 padded to two characters and then the words for other reasons.
    const QString padrao = codigoPadrao(codigo) + QStringLiteral(" - Outros motivos");
    // The four types of the first group all search the rows of toRetornoRegistroRecusado. An
    // instruction rejected with code 8, for example, is looked up as 08 among the reasons for a
    // refused registration. Rows stored under one of the other three types would never be read
    // here.
    switch (tipo) {
    case toRetornoAlteracaoDadosRejeitados:
    case toRetornoInstrucaoRejeitada:
    case toRetornoRegistroConfirmado:
    case toRetornoRegistroRecusado:
        if (const char* t = procurar(kMotivos240, toRetornoRegistroRecusado, chave))
            return QString::fromUtf8(t);
        // A letter code the bank does not list has no text; an unlisted number has the default.
        return numero ? padrao : QString();
    // A write-off looks in its own rows first and, on a miss, goes on to those of a settlement.
    // The order matters: a code present in both lists must get the write-off's text. A code that
    // is not a number is searched as 00 in both.
    case toRetornoBaixado:
        if (const char* t = procurar(kMotivos240, toRetornoBaixado, numero ? chave : QStringLiteral("00")))
            return QString::fromUtf8(t);
        // Deliberate: without it a write-off reason listed only under settlement would lose its
        // text and get the default.
        [[fallthrough]];
    // Both kinds of settlement share the rows of toRetornoLiquidado. If a letter code arrives and
    // there is no 00 row either, the default still shows the code that was received.
    case toRetornoLiquidado:
    case toRetornoLiquidadoAposBaixaOuNaoRegistro:
        if (const char* t = procurar(kMotivos240, toRetornoLiquidado, numero ? chave : QStringLiteral("00")))
            return QString::fromUtf8(t);
        return padrao;
    // Fee reasons are searched with the key as it is, letters included, and not with 00 in place
    // of a letter code as in the settlement branch. Each such code thus needs its own row to get a
    // text.
    case toRetornoDebitoTarifas:
        if (const char* t = procurar(kMotivos240, toRetornoDebitoTarifas, chave))
            return QString::fromUtf8(t);
        return padrao;
    // Types without a list in this layout give the default text for any code, so a new list in the
    // data has no effect until its type gets a branch above.
    default:
        return padrao;
    }
}

// Describes a reason from a CNAB 400 return. Here each occurrence type has its own rows and none
// borrows from another, so no switch is needed and a type added to the data works at once. Unlike
// motivo240 it always gives some text, also for an unlisted letter code.
QString motivo400(TVORaTipoOcorrencia tipo, const QString& codigo)
{
    // The code as written comes first, so that a row stored in exactly that form is preferred to
    // its two digit form.
    if (const char* t = procurar(kMotivos400, tipo, codigo.trimmed()))
        return QString::fromUtf8(t);
    // The second try helps numbers written with another count of digits: 5 or 005 is now searched
    // as 05. For a letter code the key is the same as before, so this search finds nothing new.
    if (const char* t = procurar(kMotivos400, tipo, chaveMotivo(codigo)))
        return QString::fromUtf8(t);
    // The two types of rejected negative listing are kept out even when they have rows: their
    // listed codes were already answered above, and an unlisted one gets the not identified
    // wording. For other types, having at least one row is enough to be known.
    const bool conhecido = temTipo(kMotivos400, tipo) && tipo != toRetornoEntradaNegativacaoRejeitada
        && tipo != toRetornoExclusaoNegativacaoRejeitada;
    return codigoPadrao(codigo) + (conhecido ? QStringLiteral(" - Outros Motivos") : QStringLiteral(" - Motivos não identificados"));
}

} // namespace

// Gives the address of the table and not a copy. It is a constant with static lifetime, so the
// pointer stays good after the call.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSicredi::TabelaDeOcorrencias() { return {&kOcorrencias}; }

// Picks the reason list by the layout set in the boleto, as the same code can mean different
// things in each. Only c240 leads to the CNAB 240 list; any other setting uses the CNAB 400 one.
// The setting must therefore match the return file being read, since neither the type nor the code
// shows which layout they came from. Callers should expect an empty string for some letter codes
// in CNAB 240.
QString TVORaBancoSicredi::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    return Boleto().LayoutRemessa == c240 ? motivo240(t, codigo) : motivo400(t, codigo);
}

} // namespace quorel::bancos
