// SICOOB record tables and occurrence and reason tables: data only, read through the shared
// builder and lookups.
#include "finance/banks/bancosicoob.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"

#include <algorithm>

namespace quorel::bancos {

using F = Formato;

// ---------------------------------------------------------------- CNAB 240

const LayoutRegistro& TVORaBancoob::LayoutHeaderArquivo240()
{
    // Each row gives a first column counted from 1, a width, a format and either the text itself
    // or the name of the value to put there. The next free column is start plus width: Convenio
    // takes 33 to 52 (33 + 20 = 53), where the literal zero follows. Rows are laid over
    // kPadraoHeaderArquivo240, so columns with no row here, such as 58 to 71, stay as the standard
    // table defines them. The zero at 53 and the four digits of Agencia at 54 fill a five-column
    // agency.
    static const LayoutRegistro l("SICOOB - header de arquivo", kPadraoHeaderArquivo240, {
                                                                                             {1, 3, F::Literal, "756"},
                                                                                             {33, 20, F::T, "Convenio"},
                                                                                             {53, 1, F::Literal, "0"},
                                                                                             {54, 4, F::N, "Agencia"},
                                                                                             {72, 1, F::A, "DigitoAgenciaConta"},
                                                                                             {73, 30, F::T, "Nome"},
                                                                                             {103, 30, F::Literal, "SICOOB                        "},
                                                                                             {164, 3, F::N, "Versao"},
                                                                                             {167, 5, F::Literal, "00000"},
                                                                                         });
    // The table is a function-local static: it is built on the first call, and later calls return
    // a reference to the same object. Callers may keep the reference, but a change to the table
    // reaches every user of the layout.
    return l;
}

// Opens the lot that the segments below belong to. It shares Agencia, Nome and Versao with the
// file header but at other columns, so the two tables can't be exchanged or merged.
const LayoutRegistro& TVORaBancoob::LayoutHeaderLote240()
{
    // Everything around the agency sits one column further right than in the file header: the
    // leading zero is at 54 and the four digits run from 55 to 58, against 53 and 54 to 57 there.
    // The 20 blanks at 34 reach column 53 and clear the whole stretch before that zero. Versao is
    // at 14 to 16 here and at 164 to 166 in the file header.
    static const LayoutRegistro l("SICOOB - header de lote", kPadraoHeaderLote240, {
                                                                                       {1, 3, F::Literal, "756"},
                                                                                       {14, 3, F::N, "Versao"},
                                                                                       {34, 20, F::Brancos, ""},
                                                                                       {54, 1, F::Literal, "0"},
                                                                                       {55, 4, F::N, "Agencia"},
                                                                                       {74, 30, F::T, "Nome"},
                                                                                       {200, 8, F::Literal, "00000000"},
                                                                                   });
    return l;
}

// First of the four segments a title can have, and the one that carries the title's number, parcel
// and kind. Bank columns are overridden on the standard segment P, and the sequence and movement
// columns are not touched here.
const LayoutRegistro& TVORaBancoob::LayoutSegmentoP()
{
    // Columns 38 to 57 form one block of 20 split into five parts: NossoNumero (10), Parcela (2),
    // Modalidade (2), the literal 4 (1) and blanks (5). If one width changes, the others must
    // change with it, or column 58 onwards is overlapped or left to the standard table.
    // NumeroDocumento is at 63 and SeuNumero at 196; the layout for Banco do Brasil further down
    // has these two the other way round.
    static const LayoutRegistro l("SICOOB - segmento P", kPadraoSegmentoP, {
                                                                               {1, 3, F::Literal, "756"},
                                                                               {18, 1, F::Literal, "0"},
                                                                               {19, 4, F::N, "Agencia"},
                                                                               {38, 10, F::N, "NossoNumero"},
                                                                               {48, 2, F::N, "Parcela"},
                                                                               {50, 2, F::N, "Modalidade"},
                                                                               {52, 1, F::Literal, "4"},
                                                                               {53, 5, F::Brancos, ""},
                                                                               {59, 1, F::Literal, "0"},
                                                                               {61, 1, F::A, "Emissao"},
                                                                               {62, 1, F::A, "Distribuicao"},
                                                                               {63, 15, F::T, "NumeroDocumento"},
                                                                               {101, 5, F::Literal, "00000"},
                                                                               {107, 2, F::N, "Especie"},
                                                                               {196, 25, F::T, "SeuNumero"},
                                                                               {224, 1, F::Literal, "0"},
                                                                               {225, 3, F::Brancos, ""},
                                                                               {230, 10, F::N, "Operacao"},
                                                                           });
    return l;
}

// Second segment of a title. Apart from the bank code, only the tail about the guarantor differs
// from the standard segment Q.
const LayoutRegistro& TVORaBancoob::LayoutSegmentoQ()
{
    // NomeAvalista is cut to 30 columns (170 to 199) and the ten after it are blanked, so the two
    // rows together cover 170 to 209. Widening the name means shortening the blanks by the same
    // amount.
    static const LayoutRegistro l("SICOOB - segmento Q", kPadraoSegmentoQ, {
                                                                               {1, 3, F::Literal, "756"},
                                                                               {170, 30, F::T, "NomeAvalista"},
                                                                               {200, 10, F::Brancos, ""},
                                                                           });
    return l;
}

// Third segment of a title. The values that SICOOB's layout does not use are fixed here as zeros,
// so a caller cannot fill them by name.
const LayoutRegistro& TVORaBancoob::LayoutSegmentoR()
{
    // The zeros at 43 (8 columns) and at 51 (15 columns) join into one run of 23, from 43 to 65.
    // At the other end DataLimite takes 200 to 207 and two zero literals follow without a gap, 208
    // to 210 and 211 to 215.
    static const LayoutRegistro l("SICOOB - segmento R", kPadraoSegmentoR, {
                                                                               {1, 3, F::Literal, "756"},
                                                                               {43, 8, F::Zeros, ""},
                                                                               {51, 15, F::Zeros, ""},
                                                                               {200, 8, F::N, "DataLimite"},
                                                                               {208, 3, F::Literal, "000"},
                                                                               {211, 5, F::Literal, "00000"},
                                                                           });
    return l;
}

// Fourth segment of a title, declared apart from the other CNAB 240 layouts in the class because
// it is not part of their shared macro.
const LayoutRegistro& TVORaBancoob::LayoutSegmentoS()
{
    // Only the bank code is replaced; everything else in the record is the standard segment S. A
    // change to kPadraoSegmentoS therefore shows up directly in SICOOB's files.
    static const LayoutRegistro l("SICOOB - segmento S", kPadraoSegmentoS, {
                                                                               {1, 3, F::Literal, "756"},
                                                                           });
    return l;
}

// Closes the lot opened by LayoutHeaderLote240. The counter and the sum that the class keeps
// belong to this lot and start from zero at each header, so this record must be made before the
// next header is.
const LayoutRegistro& TVORaBancoob::LayoutTrailerLote240()
{
    // The three zero rows are contiguous: 47 to 52, 53 to 69 and 70 to 115, that is 6 + 17 + 46 =
    // 69 columns of zeros. Columns 4 to 46 have no row here, so any count or sum placed there
    // follows the standard table.
    static const LayoutRegistro l("SICOOB - trailer de lote", kPadraoTrailerLote240, {
                                                                                         {1, 3, F::Literal, "756"},
                                                                                         {47, 6, F::Zeros, ""},
                                                                                         {53, 17, F::Zeros, ""},
                                                                                         {70, 46, F::Zeros, ""},
                                                                                     });
    return l;
}

// Last record of the CNAB 240 file. As in segment S, the bank code is the one thing SICOOB sets
// for itself.
const LayoutRegistro& TVORaBancoob::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("SICOOB - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                               {1, 3, F::Literal, "756"},
                                                                                           });
    return l;
}

// ---------------------------------------------------------------- CNAB 400

const LayoutRegistro& TVORaBancoob::LayoutHeader400()
{
    // The literal at 77 must be exactly 18 characters: 756, then BANCOOBCED, then five spaces,
    // reaching column 94. The trailing spaces count, so an editor that trims them would break the
    // width. Columns 95 to 100 have no row, NumeroRemessa follows at 101 to 107, and the blanks
    // from 108 end at 394, which leaves the last six columns to the standard header.
    static const LayoutRegistro l("SICOOB - header CNAB 400", kPadraoHeader400, {
                                                                                    {12, 8, F::A, "Servico"},
                                                                                    {20, 7, F::Brancos, ""},
                                                                                    {27, 4, F::R, "Agencia"},
                                                                                    {32, 9, F::N, "CodigoCedente"},
                                                                                    {47, 30, F::R, "Nome"},
                                                                                    {77, 18, F::Literal, "756BANCOOBCED     "},
                                                                                    {101, 7, F::N, "NumeroRemessa"},
                                                                                    {108, 287, F::Brancos, ""},
                                                                                });
    return l;
}

// One record a title. It repeats the payee's registration, agency and account in each detail,
// ahead of the title's own data, and the instruction codes it can carry are the ones
// CodigosRemessa400 returns.
const LayoutRegistro& TVORaBancoob::LayoutDetalhe400()
{
    // Columns 2 to 108 are covered here without a gap; 109 and 110 are not listed and stay with
    // the standard detail, as do 121 to 139. NossoNumero has 12 columns here (63 to 74) but 10 in
    // segment P, and Parcela follows it directly in both, while Modalidade moves away to 107. A
    // routine that slices the number out of a record must therefore know which format it is
    // reading.
    static const LayoutRegistro l("SICOOB - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                      {2, 2, F::A, "TipoInscricao"},
                                                                                      {4, 14, F::R, "CNPJCPF"},
                                                                                      {18, 4, F::N, "Agencia"},
                                                                                      {22, 1, F::A, "DigitoAgencia"},
                                                                                      {23, 8, F::N, "Conta"},
                                                                                      {31, 1, F::A, "DigitoConta"},
                                                                                      {32, 6, F::Zeros, ""},
                                                                                      {38, 25, F::T, "SeuNumero"},
                                                                                      {63, 12, F::N, "NossoNumero"},
                                                                                      {75, 2, F::N, "Parcela"},
                                                                                      {77, 2, F::Literal, "00"},
                                                                                      {79, 7, F::Brancos, ""},
                                                                                      {86, 3, F::Literal, "000"},
                                                                                      {89, 1, F::Literal, "0"},
                                                                                      {90, 5, F::Literal, "00000"},
                                                                                      {95, 1, F::Literal, "0"},
                                                                                      {96, 6, F::Zeros, ""},
                                                                                      {102, 4, F::Brancos, ""},
                                                                                      {106, 1, F::A, "Emissao"},
                                                                                      {107, 2, F::N, "Modalidade"},
                                                                                      {111, 10, F::T, "NumeroDocumento"},
                                                                                      {140, 3, F::Literal, "756"},
                                                                                      {143, 4, F::N, "AgenciaCobradora"},
                                                                                      {147, 1, F::A, "DigitoAgenciaCobradora"},
                                                                                      {161, 6, F::N, "Juros"},
                                                                                      {167, 6, F::N, "Multa"},
                                                                                      {173, 1, F::A, "Distribuicao"},
                                                                                      {193, 1, F::Literal, "9"},
                                                                                      {194, 12, F::Zeros, ""},
                                                                                      {206, 13, F::Zeros, ""},
                                                                                      {275, 37, F::T, "Endereco"},
                                                                                      {312, 15, F::T, "Bairro"},
                                                                                      {327, 8, F::A, "CEP"},
                                                                                      {352, 40, F::T, "Mensagem"},
                                                                                  });
    // The CNAB 400 and CNAB 240 tables have many field names in common, such as Agencia,
    // NossoNumero and Parcela, with different positions and widths. The name alone does not fix a
    // width; the layout returned here does.
    return l;
}

// Not covered by the shared CNAB 400 layout macro, which is why the class declares it on its own.
const LayoutRegistro& TVORaBancoob::LayoutTrailer400()
{
    // The empty list overrides nothing, so the record is the standard trailer column for column.
    // What this table adds is the SICOOB name. If the bank ever needs a column of its own, its row
    // goes in these braces.
    static const LayoutRegistro l("SICOOB - trailer CNAB 400", kPadraoTrailer400, {});
    return l;
}

// ---------------------------------------------------------------- through Banco do Brasil

const LayoutRegistro& TVORaBancoBrasilSICOOB::LayoutHeader240()
{
    // Built with a length of 240 and no standard table, so the rows themselves must account for
    // each column. They do: every row starts where the one before it ends, from the 9-character
    // literal at 1 to the 33 blanks at 208, and 208 + 33 - 1 = 240. Inserting or resizing a row
    // means adjusting a neighbour. This one header stands for the file and the lot together, so it
    // has no lot header beside it.
    static const LayoutRegistro l("SICOOB (Banco do Brasil) - header", 240, {
                                                                                {1, 9, F::Literal, "75600001R"},
                                                                                {10, 7, F::Zeros, ""},
                                                                                {17, 2, F::Brancos, ""},
                                                                                {19, 4, F::A, "Agencia"},
                                                                                {23, 7, F::N, "CodigoTransmissao"},
                                                                                {30, 11, F::N, "Conta"},
                                                                                {41, 30, F::Brancos, ""},
                                                                                {71, 30, F::T, "Nome"},
                                                                                {101, 80, F::Brancos, ""},
                                                                                {181, 8, F::N, "NumeroRemessa"},
                                                                                {189, 8, F::N, "Data"},
                                                                                {197, 11, F::Zeros, ""},
                                                                                {208, 33, F::Brancos, ""},
                                                                            });
    return l;
}

// One of the two records a title gets in this format. The shared standard segment P still supplies
// what is not listed, among it columns 9 to 13 and 16 to 17, which segment Q below has to spell
// out as Sequencia and Movimento.
const LayoutRegistro& TVORaBancoBrasilSICOOB::LayoutSegmentoP()
{
    // The record starts with 00000003, not with 756, although the file header does carry 756; a
    // reader can't recognise the bank from a detail line. NossoNumero takes 17 columns, 41 to 57,
    // which is the agreement (10) plus the number (7) from FormataNossoNumero. SeuNumero is at 63
    // and NumeroDocumento at 196, the reverse of SICOOB's own segment P, so values must be matched
    // to these names and not to the columns of the other layout.
    static const LayoutRegistro l("SICOOB (Banco do Brasil) - segmento P", kPadraoSegmentoP, {
                                                                                                 {1, 8, F::Literal, "00000003"},
                                                                                                 {14, 2, F::Literal, "P "},
                                                                                                 {18, 23, F::Brancos, ""},
                                                                                                 {41, 17, F::N, "NossoNumero"},
                                                                                                 {58, 1, F::Literal, "9"},
                                                                                                 {59, 2, F::A, "Especie"},
                                                                                                 {61, 1, F::Literal, "2"},
                                                                                                 {62, 1, F::Brancos, ""},
                                                                                                 {63, 15, F::R, "SeuNumero"},
                                                                                                 {101, 6, F::Zeros, ""},
                                                                                                 {107, 1, F::A, "Aceite"},
                                                                                                 {108, 2, F::Brancos, ""},
                                                                                                 {110, 8, F::N, "DataProcessamento"},
                                                                                                 {118, 1, F::A, "CodigoEncargo"},
                                                                                                 {119, 15, F::N, "ValorEncargo"},
                                                                                                 {134, 9, F::Zeros, ""},
                                                                                                 {166, 15, F::Brancos, ""},
                                                                                                 {196, 25, F::R, "NumeroDocumento"},
                                                                                                 {221, 1, F::A, "Protesto"},
                                                                                                 {224, 6, F::Literal, "000009"},
                                                                                                 {240, 1, F::Literal, "0"},
                                                                                             });
    return l;
}

// Second record of a title, following its segment P. It holds the payer and the guarantor, and
// repeats the same Movimento column pair as P.
const LayoutRegistro& TVORaBancoBrasilSICOOB::LayoutSegmentoQ()
{
    // No standard table lies under this one, so the 16 rows must tile all 240 columns, and they
    // do, ending with 31 blanks from 210 to 240. The registration type has two columns here (18 to
    // 19 for the payer, 154 to 155 for the guarantor), each followed by 14 columns for the number.
    // NomeAvalista has 40 columns, against 30 in SICOOB's own segment Q.
    static const LayoutRegistro l("SICOOB (Banco do Brasil) - segmento Q", 240, {
                                                                                    {1, 8, F::Literal, "00000003"},
                                                                                    {9, 5, F::N, "Sequencia"},
                                                                                    {14, 2, F::Literal, "Q "},
                                                                                    {16, 2, F::N, "Movimento"},
                                                                                    {18, 2, F::A, "TipoSacado"},
                                                                                    {20, 14, F::N, "CNPJCPFSacado"},
                                                                                    {34, 40, F::R, "NomeSacado"},
                                                                                    {74, 40, F::R, "Endereco"},
                                                                                    {114, 15, F::R, "Bairro"},
                                                                                    {129, 8, F::A, "CEP"},
                                                                                    {137, 15, F::R, "Cidade"},
                                                                                    {152, 2, F::R, "UF"},
                                                                                    {154, 2, F::A, "TipoAvalista"},
                                                                                    {156, 14, F::A, "CNPJCPFAvalista"},
                                                                                    {170, 40, F::T, "NomeAvalista"},
                                                                                    {210, 31, F::Brancos, ""},
                                                                                });
    return l;
}

// Single closing record, the counterpart of the single header: it ends the lot and the file at
// once. It carries the totals for everything written since that header.
const LayoutRegistro& TVORaBancoBrasilSICOOB::LayoutTrailer240()
{
    // QtdRegistros has six columns, 18 to 23, so it holds at most 999999. ValorTotal has 17
    // columns, 24 to 40, directly after it. The final blanks run from 47 to 240 (47 + 194 - 1),
    // completing the record without a standard table.
    static const LayoutRegistro l("SICOOB (Banco do Brasil) - trailer", 240, {
                                                                                 {1, 8, F::Literal, "00000005"},
                                                                                 {9, 9, F::Brancos, ""},
                                                                                 {18, 6, F::N, "QtdRegistros"},
                                                                                 {24, 17, F::N, "ValorTotal"},
                                                                                 {41, 6, F::Zeros, ""},
                                                                                 {47, 194, F::Brancos, ""},
                                                                             });
    return l;
}

// ---------------------------------------------------------------- occurrences and reasons

namespace {

// The tables' rows are data, in tabelas/sicoob.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/sicoob.inc"

// Kind to code and kind to text go through this table, while code to kind goes through the next
// one. The split lets a code be read into a kind that has no code to be written back. The first
// two lists are empty and the third does the work, both for the c400 lookups here and for the c240
// lookups of the Banco do Brasil tables below.
constexpr TabelaOcorrencias kOcorrencias {{}, {}, kRetornoNomeado};
// Used only to turn a code from a return file into a kind. A new occurrence that should be read
// and also named needs a row in both lists; with a row here alone it is read but stays without
// code and text.
constexpr TabelaOcorrencias kOcorrenciasLidas {{}, {}, kRetornoLido};

// The reasons of a rejected entry, instruction or alteration (the interbank table of rejection
// reasons, with payee and payer as the bank calls them).
constexpr const char* kRejeicoes[][2] = {
    {"00", "Outros Motivos"},
    {"01", "Código do Banco Inválido"},
    {"02", "Código do Registro Detalhe Inválido"},
    {"03", "Código do Segmento Inválido"},
    {"04", "Código de Movimento Não Permitido para Carteira"},
    {"05", "Código de Movimento Inválido"},
    {"06", "Tipo/Número de Inscrição do Beneficiário Inválidos"},
    {"07", "Agência/Conta/DV Inválido"},
    {"08", "Nosso Número Inválido"},
    {"09", "Nosso Número Duplicado"},
    {"10", "Carteira Inválida"},
    {"11", "Forma de Cadastramento do Título Inválido"},
    {"12", "Tipo de Documento Inválido"},
    {"13", "Identificação da Emissão do Boleto de Pagamento Inválida"},
    {"14", "Identificação da Distribuição do Boleto de Pagamento Inválida"},
    {"15", "Características da Cobrança Incompatíveis"},
    {"16", "Data de Vencimento Inválida"},
    {"17", "Data de Vencimento Anterior a Data de Emissão"},
    {"18", "Vencimento Fora do Prazo de Operação"},
    {"19", "Título a Cargo de Bancos Correspondentes com Vencimento Inferior a XX Dias"},
    {"20", "Valor do Título Inválido"},
    {"21", "Espécie do Título Inválida"},
    {"22", "Espécie do Título Não Permitida para a Carteira"},
    {"23", "Aceite Inválido"},
    {"24", "Data da Emissão Inválida"},
    {"25", "Data da Emissão Posterior a Data de Entrada"},
    {"26", "Código de Juros de Mora Inválido"},
    {"27", "Valor/Taxa de Juros de Mora Inválido"},
    {"28", "Código do Desconto Inválido"},
    {"29", "Valor do Desconto Maior ou Igual ao Valor do Título"},
    {"30", "Desconto a Conceder Não Confere"},
    {"31", "Concessão de Desconto - Já Existe Desconto Anterior"},
    {"32", "Valor do IOF Inválido"},
    {"33", "Valor do Abatimento Inválido"},
    {"34", "Valor do Abatimento Maior ou Igual ao Valor do Título"},
    {"35", "Valor a Conceder Não Confere"},
    {"36", "Concessão de Abatimento - Já Existe Abatimento Anterior"},
    {"37", "ódigo para Protesto Inválido"},
    {"38", "Prazo para Protesto Inválido"},
    {"39", "Pedido de Protesto Não Permitido para o Título"},
    {"40", "Título com Ordem de Protesto Emitida"},
    {"41", "Pedido de Cancelamento/Sustação para Títulos sem Instrução de Protesto"},
    {"42", "Código para Baixa/Devolução Inválido"},
    {"43", "Prazo para Baixa/Devolução Inválido"},
    {"44", "Código da Moeda Inválido"},
    {"45", "Nome do Pagador Não Informado"},
    {"46", "Tipo/Número de Inscrição do Pagador Inválidos"},
    {"47", "Endereço do Pagador Não Informado"},
    {"48", "CEP Inválido"},
    {"49", "CEP Sem Praça de Cobrança (Não Localizado)"},
    {"50", "CEP Referente a um Banco Correspondente"},
    {"51", "CEP incompatível com a Unidade da Federação"},
    {"52", "Unidade da Federação Inválida"},
    {"53", "Tipo/Número de Inscrição do Sacador/Avalista Inválidos"},
    {"54", "Sacador/Avalista Não Informado"},
    {"55", "Nosso número no Banco Correspondente Não Informado"},
    {"56", "Código do Banco Correspondente Não Informado"},
    {"57", "Código da Multa Inválido"},
    {"58", "Data da Multa Inválida"},
    {"59", "Valor/Percentual da Multa Inválido"},
    {"60", "Movimento para Título Não Cadastrado"},
    {"61", "Alteração da Agência Cobradora/DV Inválida"},
    {"62", "Tipo de Impressão Inválido"},
    {"63", "Entrada para Título já Cadastrado"},
    {"64", "Número da Linha Inválido"},
    {"65", "Código do Banco para Débito Inválido"},
    {"66", "Agência/Conta/DV para Débito Inválido"},
    {"67", "Dados para Débito incompatível com a Identificação da Emissão do Boleto de Pagamento"},
    {"68", "Débito Automático Agendado"},
    {"69", "Débito Não Agendado - Erro nos Dados da Remessa"},
    {"70", "Débito Não Agendado - Pagador Não Consta do Cadastro de Autorizante"},
    {"71", "Débito Não Agendado - Beneficiário Não Autorizado pelo Pagador"},
    {"72", "Débito Não Agendado - Beneficiário Não Participa da Modalidade Débito Automático"},
    {"73", "Débito Não Agendado - Código de Moeda Diferente de Real (R$)"},
    {"74", "Débito Não Agendado - Data Vencimento Inválida"},
    {"75", "Débito Não Agendado, Conforme seu Pedido, Título Não Registrado"},
    {"76", "Débito Não Agendado, Tipo/Num. Inscrição do Debitado, Inválido"},
    {"77", "Transferência para Desconto Não Permitida para a Carteira do Título"},
    {"78", "Data Inferior ou Igual ao Vencimento para Débito Automático"},
    {"79", "Data Juros de Mora Inválido"},
    {"80", "Data do Desconto Inválida"},
    {"81", "Tentativas de Débito Esgotadas - Baixado"},
    {"82", "Tentativas de Débito Esgotadas - Pendente"},
    {"83", "Limite Excedido"},
    {"84", "Número Autorização Inexistente"},
    {"85", "Título com Pagamento Vinculado"},
    {"86", "Seu Número Inválido"},
    {"87", "e-mail/SMS enviado"},
    {"88", "e-mail Lido"},
    {"89", "e-mail/SMS devolvido - endereço de e-mail ou número do celular incorreto ‘90’= e-mail devolvido - caixa postal cheia"},
    {"91", "e-mail/número do celular do Pagador não informado"},
    {"92", "Pagador optante por Boleto de Pagamento Eletrônico - e-mail não enviado"},
    {"93", "Código para emissão de Boleto de Pagamento não permite envio de e-mail"},
    {"94", "Código da Carteira inválido para envio e-mail"},
    {"95", "Contrato não permite o envio de e-mail"},
    {"96", "Número de contrato inválido"},
    {"97", "Rejeição da alteração do prazo limite de recebimento (a data deve ser informada no campo 28.3.p)"},
    {"98", "Rejeição de dispensa de prazo limite de recebimento"},
    {"99", "Rejeição da alteração do número do título dado pelo Beneficiário"},
    {"101", "Rejeição da alteração do número controle do participante"},
    {"102", "Rejeição da alteração dos dados do Pagador"},
    {"103", "Rejeição da alteração dos dados do Sacador/avalista"},
    {"104", "Pagador DDA"},
    {"105", "Registro Rejeitado – Título já Liquidado"},
    {"106", "Código do Convenente Inválido ou Encerrado"},
    {"107", "Título já se encontra na situação Pretendida"},
    {"108", "Valor do Abatimento inválido para cancelamento"},
    {"109", "Não autoriza pagamento parcial"},
    {"201", "Autoriza recebimento parcial"},
    {"202", "Valor Nominal do Título Conflitante"},
    {"203", "Tipo de Pagamento Inválido"},
    {"204", "Valor Máximo/Percentual Inválido"},
    {"205", "Valor Mínimo/Percentual Inválido"},
};

// How a title was settled or written off. The codes are not continuous: they go from 15 to 30, so
// 16 to 29 find no row and get the general wording from procurar, for example 20 gives "20 -
// Outros Motivos". The same numbers mean other things in the rejection and tariff tables, so the
// kind must pick the table first.
constexpr const char* kLiquidacoes[][2] = {
    {"01", "Por Saldo"},
    {"02", "Por Conta"},
    {"03", "Liquidação no Guichê de Caixa em Dinheiro"},
    {"04", "Compensação Eletrônica"},
    {"05", "Compensação Convencional"},
    {"06", "Por Meio Eletrônico"},
    {"07", "Após Feriado Local"},
    {"08", "Em Cartório"},
    {"09", "Comandada Banco"},
    {"10", "Comandada Cliente Arquivo"},
    {"11", "Comandada Cliente On-line"},
    {"12", "Decurso Prazo - Cliente"},
    {"13", "Decurso Prazo - Banco"},
    {"14", "Protestado"},
    {"15", "Título Excluído"},
    {"30", "Liquidação no Guichê de Caixa em Cheque"},
    {"31", "Liquidação em banco correspondente"},
    {"32", "Liquidação Terminal de Auto-Atendimento"},
    {"33", "Liquidação na Internet (Home banking)"},
    {"34", "Liquidado Office Banking"},
    {"35", "Liquidado Correspondente em Dinheiro"},
    {"36", "Liquidado Correspondente em Cheque"},
    {"37", "Liquidado por meio de Central de Atendimento (Telefone)"},
};

// What a charge was for, consulted for toRetornoDebitoTarifas alone. Rows run from 01 to 20
// without a gap; 0 and anything above 20 fall back to the general wording.
constexpr const char* kTarifas[][2] = {
    {"01", "Tarifa de Extrato de Posição"},
    {"02", "Tarifa de Manutenção de Título Vencido"},
    {"03", "Tarifa de Sustação"},
    {"04", "Tarifa de Protesto"},
    {"05", "Tarifa de Outras Instruções"},
    {"06", "Tarifa de Outras Ocorrências"},
    {"07", "Tarifa de Envio de Duplicata ao Pagador"},
    {"08", "Custas de Protesto"},
    {"09", "Custas de Sustação de Protesto"},
    {"10", "Custas de Cartório Distribuidor"},
    {"11", "Custas de Edital"},
    {"12", "Tarifa Sobre Devolução de Título Vencido"},
    {"13", "Tarifa Sobre Registro Cobrada na Baixa/Liquidação"},
    {"14", "Tarifa Sobre Reapresentação Automática"},
    {"15", "Tarifa Sobre Rateio de Crédito"},
    {"16", "Tarifa Sobre Informações Via Fax"},
    {"17", "Tarifa Sobre Prorrogação de Vencimento"},
    {"18", "Tarifa Sobre Alteração de Abatimento/Desconto"},
    {"19", "Tarifa Sobre Arquivo mensal (Em Ser)"},
    {"20", "Tarifa Sobre Emissão de Boleto de Pagamento Pré-Emitido pelo Banco"},
};

// Finds the text of a reason by number, whatever the table's length, since N is deduced from the
// array. Passing the array by reference is what keeps its size known; a plain pointer would lose
// it and the loop below would not compile.
template <std::size_t N>
QString procurar(const char* const (&tabela)[N][2], int codigo)
{
    // Keys are text and are compared as decimal numbers, so "08" matches 8 and the leading zero
    // does not matter. The first matching row wins, which makes a second row with the same number
    // unreachable. A key that is not a number would convert to 0 and answer for code 0, so keys
    // must stay purely numeric.
    for (const auto& linha : tabela)
        if (QByteArrayView(linha[0]).toInt() == codigo)
            return QString::fromUtf8(linha[1]);
    // A code with no row still gets a readable line with its number, padded to two digits: code 0
    // in kLiquidacoes gives "00 - Outros Motivos". This text is never empty, so an empty result
    // from the caller means that the kind has no reason table at all.
    return QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')).left(2) + QStringLiteral(" - Outros Motivos");
}

} // namespace

// Goes through the reading list and not through the one that names codes, so reading a code and
// then asking for the code of the resulting kind need not give the same number back. The c400 list
// is used whichever format the file was in.
TVORaTipoOcorrencia TVORaBancoob::CodOcorrenciaToTipo(int codigo) { return kOcorrenciasLidas.tipo(c400, codigo); }

// A kind the bank does not name back has no code and reads "Ocorrência não identificada", never
// "02" (entry confirmed): a title would be taken for registered on an occurrence nobody knows.
QString TVORaBancoob::TipoOCorrenciaToCod(TVORaTipoOcorrencia t) { return kOcorrencias.codigo(c400, t); }

// Takes its text from the same table as TipoOCorrenciaToCod, so code and description agree on
// which kinds are known.
QString TVORaBancoob::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) { return kOcorrencias.descricao(c400, t); }

// The number alone is ambiguous, so the kind chooses the table before the number is looked up.
// Code 1 is "Código do Banco Inválido" for a refused entry, "Por Saldo" for a settlement and
// "Tarifa de Extrato de Posição" for a charge. Passing the wrong kind gives a plausible but false
// text and no error.
QString TVORaBancoob::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Three groups of kinds share three tables. A new kind that carries reasons must be added to
    // one of the groups, because otherwise it lands in the default and its reasons vanish without
    // a message.
    switch (t) {
    // A confirmed entry is in this group too, beside the refusals, because a confirmation can also
    // bring a reason: code 104, "Pagador DDA", is a remark and not a refusal. A text from this
    // table therefore does not by itself mean that the title was rejected.
    case toRetornoAlteracaoDadosRejeitados:
    case toRetornoInstrucaoRejeitada:
    case toRetornoRegistroConfirmado:
    case toRetornoRegistroRecusado:
        return procurar(kRejeicoes, codigo);
    // Write-offs, protest, settlement and change of wallet all take the settlement reasons. For
    // example, toRetornoLiquidado with 4 gives "Compensação Eletrônica" and
    // toRetornoBaixaPorProtesto with 14 gives "Protestado".
    case toRetornoBaixaPorProtesto:
    case toRetornoBaixaSimples:
    case toRetornoLiquidado:
    case toRetornoLiquidadoAposBaixaOuNaoRegistro:
    case toRetornoTransferenciaCarteira:
        return procurar(kLiquidacoes, codigo);
    case toRetornoDebitoTarifas:
        return procurar(kTarifas, codigo);
    // Kinds with no reason table return an empty string, not the " - Outros Motivos" wording that
    // a listed kind gets for an unknown code. Callers can tell the two cases apart by testing for
    // empty.
    default:
        return {};
    }
}

// Reads an instruction code back through kRemessa400, the same list that CodigosRemessa400 hands
// out for writing. With a single list, the two directions can't drift apart when a row is added.
TVORaTipoOcorrencia TVORaBancoob::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kRemessa400, codigo); }

// Returns a view over a constant array of this translation unit, so nothing is copied and the span
// stays valid for the whole run.
std::span<const CodigoRemessa> TVORaBancoob::CodigosRemessa400() { return kRemessa400; }

// ---------------------------------------------------------------- through Banco do Brasil: codes

namespace {

// Worded as Banco do Brasil's CNAB 400 occurrences, in the CNAB 240 files it reads too.
const TabelaOcorrencias kBBSicoob {{}, {}, kBBSicoobNomeado, textosOcorrenciasModeloBB(c400), textosOcorrenciasModeloBB(c400)};
// Serves only the step from code to kind, so it needs none of the texts that kBBSicoob carries. As
// with SICOOB's own tables, a row added to one of the two lists does not appear in the other.
constexpr TabelaOcorrencias kBBSicoobLeitura {{}, {}, kBBSicoobLido};

} // namespace

// This class asks for c240 in all three lookups, unlike TVORaBancoob, which asks for c400, since
// its files are exchanged in CNAB 240 only.
TVORaTipoOcorrencia TVORaBancoBrasilSICOOB::CodOcorrenciaToTipo(int codigo) { return kBBSicoobLeitura.tipo(c240, codigo); }
// Uses the naming table, not the reading one of the line above. That table is const but not
// constexpr, because its texts come from a function call; code that runs during the start-up of
// another static object should not count on it being ready.
QString TVORaBancoBrasilSICOOB::TipoOCorrenciaToCod(TVORaTipoOcorrencia t) { return kBBSicoob.codigo(c240, t); }
QString TVORaBancoBrasilSICOOB::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) { return kBBSicoob.descricao(c240, t); }
// Shares kBBSicoobRemessa with MovimentosDaRemessa, so a movement written by the remittance is
// read back by the same row. Replacing the list in one of the two functions and not in the other
// would break that match.
TVORaTipoOcorrencia TVORaBancoBrasilSICOOB::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kBBSicoobRemessa, codigo); }
std::span<const CodigoRemessa> TVORaBancoBrasilSICOOB::MovimentosDaRemessa() { return kBBSicoobRemessa; }

// Reasons the bank lists under their kind; anything else has no text.
QString TVORaBancoBrasilSICOOB::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Kind and code must both match, because the rows of all kinds lie in one flat list and the
    // same number may stand under several kinds. The search is linear and stops at the first
    // match, so a repeated pair would show only its first text.
    for (const MotivoBanco& m : kBBSicoobMotivos)
        if (m.tipo == t && m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    // Unlike TVORaBancoob, which words an unknown code as "Outros Motivos", this class returns
    // nothing, and a caller that wants to show the number has to add it.
    return {};
}

// ---------------------------------------------------------------- through Bradesco

const LayoutRegistro& TVORaBancoBradescoSICOOB::LayoutHeader400()
{
    // BANCOOB is followed by eight spaces to make the 15 columns from 80 to 94. NumeroRemessa sits
    // at 111 to 117, after blanks and the literal SX, whereas SICOOB's own CNAB 400 header has it
    // at 101 to 107. The blanks from 118 end at 394 (118 + 277 - 1), leaving the last six columns
    // to the standard header.
    static const LayoutRegistro l("SICOOB (Bradesco) - header CNAB 400", kPadraoHeader400, {
                                                                                               {27, 13, F::N, "Agencia"},
                                                                                               {40, 7, F::N, "CodigoCedente"},
                                                                                               {47, 30, F::T, "Nome"},
                                                                                               {77, 3, F::Literal, "756"},
                                                                                               {80, 15, F::Literal, "BANCOOB        "},
                                                                                               {101, 8, F::Brancos, ""},
                                                                                               {109, 2, F::Literal, "SX"},
                                                                                               {111, 7, F::N, "NumeroRemessa"},
                                                                                               {118, 277, F::Brancos, ""},
                                                                                           });
    return l;
}

// One record a title, holding just the first, short piece of the message. Longer messages continue
// in the record made from LayoutMensagem400, which must come directly after its detail to belong
// to it.
const LayoutRegistro& TVORaBancoBradescoSICOOB::LayoutDetalhe400()
{
    // Columns 71 to 81 have no row here and follow the standard detail; they are eleven, the
    // length of the number FormataNossoNumero builds (2 + 3 + 6), and Digito comes right after
    // them at 82. Mensagem has 12 columns, 315 to 326, much less than the 40 in SICOOB's own
    // detail. The guarantor closes the record: 14 columns for the number, 2 for the type and 43
    // for the name, from 336 to 394.
    static const LayoutRegistro l("SICOOB (Bradesco) - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                                 {2, 19, F::Zeros, ""},
                                                                                                 {21, 10, F::N, "Agencia"},
                                                                                                 {31, 7, F::N, "CodigoCedente"},
                                                                                                 {38, 25, F::T, "SeuNumero"},
                                                                                                 {63, 8, F::Zeros, ""},
                                                                                                 {82, 1, F::A, "Digito"},
                                                                                                 {83, 10, F::N, "DescontoAntecipado"},
                                                                                                 {93, 1, F::A, "Emissao"},
                                                                                                 {94, 1, F::Literal, "N"},
                                                                                                 {95, 14, F::Brancos, ""},
                                                                                                 {111, 10, F::T, "NumeroDocumento"},
                                                                                                 {140, 8, F::Zeros, ""},
                                                                                                 {150, 1, F::Literal, "N"},
                                                                                                 {157, 4, F::N, "Instrucoes"},
                                                                                                 {193, 13, F::Zeros, ""},
                                                                                                 {315, 12, F::T, "Mensagem"},
                                                                                                 {327, 8, F::T, "CEP"},
                                                                                                 {335, 1, F::Brancos, ""},
                                                                                                 {336, 14, F::N, "CNPJCPFAvalista"},
                                                                                                 {350, 2, F::A, "TipoAvalista"},
                                                                                                 {352, 43, F::T, "NomeAvalista"},
                                                                                             });
    return l;
}

// Lines two to five of the title's message, after its detail.
const LayoutRegistro& TVORaBancoBradescoSICOOB::LayoutMensagem400()
{
    // Four lines of 80 columns start at 2, 82, 162 and 242 and end at 321. The table has no
    // standard one under it, so the rest is filled here: 45 blanks, Carteira, 25 zeros and
    // Sequencia at 395 to 400. The record has a sequence of its own, so writing one moves the
    // number of every record after it.
    static const LayoutRegistro l("SICOOB (Bradesco) - mensagens CNAB 400", 400, {
                                                                                     {1, 1, F::Literal, "2"},
                                                                                     {2, 80, F::T, "Mensagem2"},
                                                                                     {82, 80, F::T, "Mensagem3"},
                                                                                     {162, 80, F::T, "Mensagem4"},
                                                                                     {242, 80, F::T, "Mensagem5"},
                                                                                     {322, 45, F::Brancos, ""},
                                                                                     {367, 3, F::N, "Carteira"},
                                                                                     {370, 25, F::Zeros, ""},
                                                                                     {395, 6, F::N, "Sequencia"},
                                                                                 });
    return l;
}

namespace {

// One table answers in both directions here, with no separate reading list as in the other two
// classes, so a row added to kBradescoSicoob is read, named and described at once.
constexpr TabelaOcorrencias kBradescoSicoobOcorrencias {{}, {}, kBradescoSicoob};

// The reasons the correspondent reports, by kind: a subset of the texts Bradesco shares with
// HSBC and Banco do Nordeste, with one text of its own. Any other code under a kind, or any
// kind not listed, has no text of its own.
struct MotivosDoTipo {
    // The kind is the key of the row; each kind has one row in the table below, and codes for an
    // existing kind belong in that row.
    TVORaTipoOcorrencia tipo;
    std::initializer_list<int> codigos;
};

// A filter and not a list of texts: it says which codes are accepted under which kind, and the
// wording comes from elsewhere. Code 48 is accepted under an irregular CEP, a refused command and
// a confirmed or refused-looking neighbour only where listed; 14 is accepted under
// toRetornoBaixadoInstAgencia alone. The inner lists are initializer_list members that refer to
// arrays created with this static table, so rows must be written in place and not assembled from
// temporaries.
const MotivosDoTipo kBradescoSicoobMotivosAceitos[] = {
    {toRetornoBaixadoInstAgencia, {0, 14, 15}},
    {toRetornoBaixadoViaArquivo, {10}},
    {toRetornoDebitoTarifas, {3, 4, 8}},
    {toRetornoDesagendamentoDebitoAutomatico, {81, 82}},
    {toRetornoEntradaRejeitaCEPIrregular, {48}},
    {toRetornoBaixaRejeitada, {4, 7, 8, 10, 15, 40, 42, 60, 77, 85}},
    {toRetornoAlteracaoOutrosDadosRejeitada, {1, 4, 5, 8, 15, 16, 17, 18, 24, 29, 30, 31, 33, 34, 38, 39, 40, 42, 60, 85}},
    {toRetornoComandoRecusado, {1, 2, 4, 5, 7, 8, 10, 15, 16, 17, 18, 20, 21, 22, 24, 28, 29, 30, 31, 33, 34, 36, 38, 39, 40, 41, 42, 45, 46, 47, 48, 50, 53, 60, 85, 86}},
    {toRetornoRegistroConfirmado, {0, 17, 21, 24, 38, 39, 43, 45, 46, 47, 48, 50, 53, 54, 67, 68, 69, 70, 71, 72, 73, 75, 86}},
    {toRetornoRegistroRecusado, {2, 3, 4, 5, 7, 8, 9, 10, 16, 18, 20, 21, 22, 24, 38, 44, 50, 63, 68, 69, 70, 71, 72, 73, 74, 75}},
};

} // namespace

// Exposes the raw rows, without the lookups around them, so that another bank class can build its
// own table on the same data. Changing a row in kBradescoSicoob therefore changes that class as
// well.
std::span<const OcorrenciaBanco> OcorrenciasBradescoSicoob() { return kBradescoSicoob; }

// Hands over the table and its format together instead of defining each lookup, as the two classes
// above do. The pointer refers to a constant with static lifetime, so the returned value may be
// kept.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoBradescoSICOOB::TabelaDeOcorrencias() { return {&kBradescoSicoobOcorrencias, c400}; }
// Reads an instruction code from a remittance back into a kind.
TVORaTipoOcorrencia TVORaBancoBradescoSICOOB::CodOcorrenciaToTipoRemessa(int codigo)
{
    // Uses the list of codes common to several banks, where the other two classes have their own.
    // A SICOOB-only code can't be added there without reaching the other users of that list.
    return tipoRemessa(codigosRemessaComuns(), codigo);
}

// Works in two steps: the pair of kind and code is first checked against
// kBradescoSicoobMotivosAceitos, and only an accepted pair is looked up in the text tables.
// Without the check, the shared tables could supply a text that this correspondent does not use
// under that kind.
QString TVORaBancoBradescoSICOOB::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // For toRetornoBaixadoViaArquivo, code 10 is in the row and goes on to the texts, while code
    // 14 is not, so the loop runs out and the last line answers. The correspondent's own text is
    // passed ahead of the shared ones. Accepting a code here is not enough to give it a wording:
    // the text must also exist in one of those two lists.
    for (const MotivosDoTipo& m : kBradescoSicoobMotivosAceitos)
        if (m.tipo == t && std::find(m.codigos.begin(), m.codigos.end(), codigo) != m.codigos.end())
            return motivoRejeicao({kBradescoSicoobMotivosProprios, motivosRejeicaoComuns()}, t, codigo);
    // Reached by codes not accepted under their kind and by kinds with no row. The empty list
    // keeps both text tables out of the search, so the result rests on how motivoRejeicao words a
    // code it has no table for.
    return motivoRejeicao({}, t, codigo);
}

} // namespace quorel::bancos
