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
    // The pattern of all the layouts here: each row gives a first column counted from 1, a width,
    // a format, and a field name or fixed text. The second argument is the standard record, so
    // only the bank's departures are listed and an unlisted column, such as 53 to 58, keeps the
    // standard field. One row may replace several standard fields. The function-local static is
    // built on the first call, once even with several threads, and the reference stays valid until
    // the program ends. The payee code takes columns 59 to 65, leaving 66 to 72 as zeros.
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
    // The payee code goes in twice: seven columns wide at 34 to 40, and six wide at 60 to 65. They
    // are separate field names because DefineCodigoCedente can give seven digits, which the
    // six-column field has no room for, so the writer must fill both. The columns that take the
    // code in the file header lie one column further right here: the last "0" is at 73, not 72,
    // and the name starts at 74, not 73.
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

// The first 17 columns that segments T and U share, so a row added after it starts at column 18.
// It expands to a comma-separated list without a final comma: the layout using it writes that
// comma itself. The letter must be a one-character string literal, since it fills column 14 as
// fixed text. The macro also relies on the short name F being visible where it is used.
#define CAIXA_INICIO_SEGMENTO(letra)                                                                           \
    {1, 3, F::Literal, "104"}, {4, 4, F::Literal, "0001"}, {8, 1, F::Literal, "3"}, {9, 5, F::N, "Sequencia"}, \
        {14, 1, F::Literal, letra}, {15, 1, F::Brancos, ""}, { 16, 2, F::N, "Movimento" }

const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoP()
{
    // Columns 41 to 57 together hold the 17-digit our number: two for the modality and fifteen for
    // the number. Modality 14 with number 123 gives 14000000000000123. The two are separate
    // fields, so NossoNumero must be given without the modality or its digits would be there
    // twice. SeuNumero has 25 columns and NumeroDocumento 11, the same widths segment T reads them
    // back with, so what fits here returns whole.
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
    // Only the bank code, the payer's state and columns 210 to 212 depart from the standard
    // segment; the payer's other data uses the standard fields under their standard names.
    // BancoCorrespondente needs a value or an explicit blank from the writer, whereas the SICOB
    // segment Q blanks that whole area and has no such field.
    static const LayoutRegistro l("CAIXA - segmento Q", kPadraoSegmentoQ, {
                                                                              {1, 3, F::Literal, "104"},
                                                                              {152, 2, F::T, "UF"},
                                                                              {210, 3, F::A, "BancoCorrespondente"},
                                                                          });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutSegmentoR()
{
    // Columns 18 to 41 and 43 to 65 are fixed, so this record has no named field there for the
    // writer to fill. Column 42 and columns 66 to 89 are not listed and stay as the standard
    // segment defines them. The e-mail has 50 columns, 180 to 229, cut out of an area that is
    // otherwise blank to the end: 230 plus 11 reaches column 240 exactly.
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
    // The kind "2" in column 18 marks the single-text form. The two lines share one field, so the
    // separator counts towards its 140 columns: two lines of 40 joined by " / " take 40 + 3 + 40 =
    // 83. The field starts at 21, after two fixed columns, and the record is blank from 163 on.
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
    // Columns 24 to 46 are left to the standard trailer, so the writer still fills those by their
    // standard names; the SICOB trailer zeroes them instead. From 47 on nothing is filled in: 46
    // columns of zeros end at 92 and 148 blanks end at 240.
    static const LayoutRegistro l("CAIXA - trailer de lote", kPadraoTrailerLote240, {
                                                                                        {1, 3, F::Literal, "104"},
                                                                                        {47, 46, F::Zeros, ""},
                                                                                        {93, 148, F::Brancos, ""},
                                                                                    });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomica::LayoutTrailerArquivo240()
{
    // Blanks everything after column 29. The counts before it remain standard fields, so they have
    // to be set when the file is closed, once the number of records is known.
    static const LayoutRegistro l("CAIXA - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                              {1, 3, F::Literal, "104"},
                                                                                              {30, 211, F::Brancos, ""},
                                                                                          });
    return l;
}

// ---------------------------------------------------------------- CNAB 240 return

const LayoutRegistro& TVORaCaixaEconomica::LayoutRetornoT()
{
    // No standard record is passed here, only the length 240, so the rows must cover each column
    // by themselves: every row starts where the one before it ends, and the last, 218 plus 23,
    // closes column 240. Widening a field means shrinking a neighbour. The our number sits one
    // column earlier than in segment P: the modality is at 40 and the number at 42, against 41 and
    // 43 when written. Copying the positions of segment P would read each digit one place off.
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
    // Carries the amounts and dates of the title that segment T identifies; it has no our number
    // or document number, so its values can only be tied to a title through the T that goes with
    // it. Eight amounts of 15 columns run from 18 to 137, then two dates of eight digits. Like
    // segment T, the rows cover all 240 columns without a base record.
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
    // Branch and payee code are separate fields here, four columns and seven, where the SICOB
    // header has one field of 16 from the same column 27. Columns 95 to 100 and 395 to 400 are not
    // listed and stay standard. The version at 101 is a field, not fixed text, so it must be set;
    // after it come 286 blanks up to the remittance number at 390.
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
    // Columns 18 to 27 take branch and payee code as one ten-digit number, unlike the message
    // record, which has them apart as four and seven columns. DataMora is at 78 and DataMulta at
    // 352; in the SICOB detail column 352 holds DataMora instead, so the positions of one must not
    // be carried over to the other. The document number has ten columns here against eleven in
    // segment P.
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
    // SeuNumero, Modalidade and NossoNumero are in the same columns as in the remittance detail,
    // 32, 57 and 59, but the document number moves from 111 to 117 because the occurrence date
    // comes first. Amounts have 13 columns and dates six digits, against 15 and eight in the CNAB
    // 240 return, so the two returns cannot share a conversion of fixed width. Tipo is a field,
    // not fixed text, because both record types are read with this layout.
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

using TextoCodigo = TextoMotivo;

// The tables' rows are data, in tabelas/caixa.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/caixa.inc"

// The layouts are told apart by position alone: CNAB 240 first, then CNAB 400. The two arrays
// swapped would still compile if their types agree, and every return code would then be looked up
// in the wrong table.
constexpr TabelaOcorrencias kOcorrencias {kOcorrencias240, kOcorrencias400, {}};

// A reason group: the kinds it serves in one layout, its texts (departures from a shared list,
// when it names one), and whether a code it does not hold reads as "NN - Outros Motivos" or as
// nothing.
struct GrupoMotivos {
    // Compared for equality with c240 or c400 by the registered class. The SICOB lookup does not
    // read it, so there it restricts nothing.
    TVORaLayoutRemessa layout;
    std::initializer_list<TVORaTipoOcorrencia> tipos;
    // Looked up before the shared list. When comum is empty this is the complete list of the
    // group.
    std::span<const TextoCodigo> textos;
    // Decides only what an unknown code gives. True keeps the number visible to the user; false
    // gives an empty text, which a caller can tell from a known reason.
    bool outrosMotivos;
    // The list the group departs from. It is a view, not a copy, so it must refer to an array that
    // lives as long as the table. Left out of a row, it is empty and only the group's own texts
    // count.
    std::span<const TextoCodigo> comum = {};
};

// Within one layout each kind appears in a single row; the search stops at the first match, so a
// kind repeated further down would never be reached. The lists of kinds are initializer_list
// members, whose arrays live as long as this table only because the rows are initialised in place
// as aggregates. Giving the struct a constructor, or copying a row out of a temporary, would leave
// them pointing at arrays already gone.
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

// Read back only: a minimum-value change is written as a registration.
constexpr CodigoRemessa kRemessaSoLida = {48, toRemessaAlterarValorMinimo};

// Turns a code into text in three steps: the group's own texts together with the shared list, then
// nothing at all when the group does not name unknown codes, and last the generic text with the
// number. Both Caixa classes end here, the SICOB one always with outrosMotivos false, so the
// generic text comes only from the registered class.
QString textoDoCodigo(std::span<const TextoCodigo> textos, std::span<const TextoCodigo> comum, int codigo,
                      bool outrosMotivos)
{
    // Only a null pointer means that the code is not held; an empty text, if that is what the
    // lookup gives, is returned as it is and does not fall through to the generic one. The
    // conversion from UTF-8 keeps the accents and makes a copy, so the result does not depend on
    // the table.
    if (const char* texto = textoComDesvios(textos, comum, codigo))
        return QString::fromUtf8(texto);
    if (!outrosMotivos)
        return {};
    // The number is padded with a zero to two places and then cut to its first two characters: 7
    // gives "07 - Outros Motivos" and 45 gives "45 - Outros Motivos", while a three-digit 123
    // would show as "12 - Outros Motivos".
    return QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')).left(2) + QStringLiteral(" - Outros Motivos");
}

} // namespace

// Both Caixa classes read a code their tables do not hold as no kind, and a kind without a code
// has no text.
TVORaBancoClass::OcorrenciasDoBanco TVORaCaixaEconomica::TabelaDeOcorrencias() { return {&kOcorrencias, {}, toTipoOcorrenciaNenhum, ""}; }

// Needs the kind of occurrence as well as the code, because the same number means different things
// in different groups: a code that comes with a settlement is looked up among the channels, and
// one that comes with a refusal among the refusal reasons.
QString TVORaCaixaEconomica::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Anything that is not c240 counts as c400, so a layout value other than these two still finds
    // the CNAB 400 groups rather than none.
    const TVORaLayoutRemessa layout = Boleto().LayoutRemessa == c240 ? c240 : c400;
    // The first row that matches both layout and kind gives the final answer, even when it is
    // empty. An unknown code on a refused registration therefore gives "NN - Outros Motivos" under
    // CNAB 240, and an empty text under CNAB 400.
    for (const GrupoMotivos& g : kGrupos)
        if (g.layout == layout && std::find(g.tipos.begin(), g.tipos.end(), t) != g.tipos.end())
            return textoDoCodigo(g.textos, g.comum, codigo, g.outrosMotivos);
    // Reached when the layout has no group for the kind, for example a confirmed registration
    // under CNAB 400: the code is ignored and the text is empty.
    return {};
}

// Hands over the same array that CodOcorrenciaToTipoRemessa reads, so a code changed in the table
// changes in both directions at once. Its kinds are those the remittance can write with a code of
// their own.
TVORaBancoClass::CodigosDeRemessa TVORaCaixaEconomica::InstrucoesDaRemessa() { return {{}, kRemessa240}; }

TVORaTipoOcorrencia TVORaCaixaEconomica::CodOcorrenciaToTipoRemessa(int codigo)
{
    // Code 48 is answered before the table is searched, as it is kept out of the table on purpose:
    // a row for it there would also be used for writing, and the minimum-value change would no
    // longer go out as a registration. The layout is not consulted, so CNAB 400 codes are read
    // with this same table.
    return codigo == kRemessaSoLida.codigo ? kRemessaSoLida.tipo : tipoRemessa(kRemessa240, codigo);
}

// Uses the CNAB 240 channel list whatever the layout in use. The cut counts three characters after
// conversion, not bytes, so each text in that list must keep a prefix of exactly three characters;
// a longer one would leave part of itself in the description, and a shorter one would cost the
// text its first letters.
QString TVORaCaixaEconomica::CodigoLiquidacao_Descricao(int codigo)
{
    // The channel texts of the CNAB 240 reasons without their code prefix.
    for (const TextoCodigo& t : kCanais240)
        if (t.codigo == codigo)
            return QString::fromUtf8(t.texto).mid(3);
    // An unknown channel gives an empty text here, where CodMotivoRejeicaoToDescricao gives "NN -
    // Outros Motivos" for the same code under CNAB 240.
    return {};
}

// ---------------------------------------------------------------- SICOB records

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutHeaderArquivo240()
{
    // The payee goes in twice. Columns 33 to 52 hold branch, 11-column code, digit DVC1 and four
    // blanks; columns 58 to 72 hold the branch digit, Codigo8 and the digits DVC0 and AGCD1. DVC1
    // and DVC0 are separate fields, so the writer has to work out each for its own place. The
    // registered class fills the first of these areas with zeros. The bank's name is padded to 40
    // columns, running over the ten that follow the usual 30.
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
    // The same payee fields as in the file header, each one column further right: branch at 34
    // instead of 33, Codigo8 at 60 instead of 59, AGCD1 at 73 instead of 72. A change to the
    // widths of one header has to be made in the other too. The version is fixed text here,
    // whereas the registered class takes it from a field.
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
    // Columns 23 to 37 repeat the run of branch digit, Codigo8 and digits from the headers, but
    // the last one is AGCD0, not AGCD1: a separate field that must be filled on its own. The our
    // number is a single number of 11 columns ending at 57, with nine blanks before it, and there
    // is no modality field, unlike the registered segment P.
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
    // Columns 210 to 240 are blank as one block, so there is no correspondent bank to fill in.
    // Code shared with the registered class must not set BancoCorrespondente on this record, which
    // does not name it.
    static const LayoutRegistro l("CAIXA SICOB - segmento Q", kPadraoSegmentoQ, {
                                                                                    {1, 3, F::Literal, "104"},
                                                                                    {152, 2, F::T, "UF"},
                                                                                    {210, 31, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutSegmentoR()
{
    // Blank where the registered segment R has zeros, from 18 to 65, and blank again from 90 to
    // the end, so no e-mail goes out in this system. Only columns 66 to 89, between the two
    // blocks, remain standard fields to fill after the common start of the segment.
    static const LayoutRegistro l("CAIXA SICOB - segmento R", kPadraoSegmentoR, {
                                                                                    {1, 3, F::Literal, "104"},
                                                                                    {18, 48, F::Brancos, ""},
                                                                                    {90, 151, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutTrailerLote240()
{
    // Columns 24 to 92 are three blocks of 23, of zeros, blanks and zeros again, so the lot goes
    // out without title counts or totals. Just the fields before column 24 are filled by the
    // writer.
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
    // Same shape as the registered trailer, with blanks from column 30 on; only the title differs.
    // They are separate objects, so a change to one system's trailer does not reach the other.
    static const LayoutRegistro l("CAIXA SICOB - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                                    {1, 3, F::Literal, "104"},
                                                                                                    {30, 211, F::Brancos, ""},
                                                                                                });
    return l;
}

const LayoutRegistro& TVORaCaixaEconomicaSICOB::LayoutHeader400()
{
    // The payee code is one number of 16 columns, 27 to 42, where the CNAB 240 headers use 11
    // columns for the field of the same name, so the value has to be prepared for each layout.
    // There is no version field: 289 blanks run from 101 up to the remittance number at 390.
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
    // Tipo is a field because the first column depends on the length of the agreement. SeuNumero
    // starts at 38, not at 32 as in the registered detail, since the payee code takes 16 columns.
    // The our number is split into ten columns and a digit at 73, the 11 columns that segment P
    // holds as one number. A single message of 30 columns fits in the detail itself, so no message
    // record is needed for it. Columns 392 and 393 stay standard.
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

// Positional like the table of the registered class, CNAB 240 before CNAB 400. The two systems
// have separate tables, so a code added for one is still unknown to the other.
constexpr TabelaOcorrencias kSicobOcorrencias {kSicobOcorrencias240, kSicobOcorrencias400, {}};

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

} // namespace

// A view over a constant table with static lifetime, so the caller may keep it and owns nothing.
// CodOcorrenciaToTipoRemessa searches the same array, which keeps reading in step with whatever is
// written from it.
std::span<const CodigoRemessa> TVORaCaixaEconomicaSICOB::CodigosRemessa() { return kSicobRemessa; }

// Gives the address of a constant that lives until the program ends, so it can be kept between
// calls and must not be freed.
TVORaBancoClass::OcorrenciasDoBanco TVORaCaixaEconomicaSICOB::TabelaDeOcorrencias() { return {&kSicobOcorrencias, {}, toTipoOcorrenciaNenhum, ""}; }

// The tariff group sees only the first 11 rows of the shared tariff list: a code found further
// down that list has no text here. The shared list must keep at least 11 rows in the same order,
// since first(11) on a shorter one is undefined and a row inserted near the top would push another
// out.
QString TVORaCaixaEconomicaSICOB::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Unlike the registered class, this does not compare the layout, which is how groups marked
    // c240 also answer for CNAB 400. A row added for c400 alone would therefore apply to both, and
    // would be hidden if its kind is already in an earlier group.
    for (const GrupoMotivos& g : kSicobGrupos)
        if (std::find(g.tipos.begin(), g.tipos.end(), t) != g.tipos.end())
            return textoDoCodigo(g.textos, g.comum, codigo, g.outrosMotivos);
    return {};
}

// The same table serves both layouts, and no code gets special treatment before the search, unlike
// code 48 in the registered class.
TVORaTipoOcorrencia TVORaCaixaEconomicaSICOB::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kSicobRemessa, codigo); }

} // namespace quorel::bancos
