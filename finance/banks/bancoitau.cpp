/*
 * Turns titles into Banco Itaú's collection files and slip fields, and reads the bank's CNAB 400
 * return back into titles. Record shapes are static tables of start, width, format and name;
 * writers fill a Registro by those names and the return reader takes its positions from them. A
 * CNAB 240 title becomes segments P and Q, plus R for some occurrences; a CNAB 400 title becomes
 * record 1 with optional 2 and 5, or 61 and 62, by its wallet. Sequence numbers come from what is
 * already written, so titles follow the header in file order. Protest date and days travel through
 * two members, set per title before being read.
 */
#include "finance/banks/bancoitau.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

QString numero(qint64 n) { return QString::number(n); }
// Hundredths of a rate, halves to even.
QString centesimos(double v) { return numero(static_cast<qint64>(std::nearbyint(v * 100.0))); }
// An invalid date, such as a fine or a second discount without a date of its own, becomes eight
// zeros, so the eight places of the field stay filled with digits.
QString data8OuZeros(const QDate& d) { return d.isValid() ? data8(d) : QStringLiteral("00000000"); }
QString endereco(const QString& logradouro, const QString& numeroCasa, const QString& complemento)
{
    // Both spaces are written even when a part is empty: "Rua A", "10" and no complement give "Rua
    // A 10 " with a space at the end, and a missing number leaves two spaces in a row.
    return logradouro + u' ' + numeroCasa + u' ' + complemento;
}
// "01", "02", "09", "00": the one-digit kinds as the CNAB 400 records write them.
QString doisDigitos(const QString& s) { return padEsquerda(s.trimmed(), 2); }

// The 18 wallets whose our-number digit leaves agency and account out.
bool carteiraSemAgenciaConta(const QString& carteira)
{
    // DefineNumeroDocumentoModulo asks this list which digits enter the our-number digit. Adding
    // or removing a wallet changes that digit on the slip, in the bar code and in the remittance,
    // since the three take it from the same calculation.
    static const char* const k[] = {"116", "117", "119", "134", "135", "136", "104", "147", "105",
                                    "112", "212", "166", "113", "126", "131", "145", "150", "168"};
    for (const char* c : k)
        if (carteira == QLatin1StringView(c))
            return true;
    return false;
}

// Whether the wallet, trimmed, is one of `carteiras`.
bool carteiraEntre(const QString& carteira, std::initializer_list<const char*> carteiras)
{
    // Trimmed once here, then compared as whole text: " 107" matches "107", while "7" or "1070"
    // does not.
    const QString c = carteira.trimmed();
    for (const char* k : carteiras)
        if (c == QLatin1StringView(k))
            return true;
    return false;
}

// The wallets whose bar code carries the payee's own number for the title and the client code the
// bank gave the payee, in the places other wallets give agency and account: the bank's bar-code
// layout names 106, 107, 122, 142, 143, 195, 196 and 198 for this free field.
bool carteiraComCodigoCliente(const QString& carteira)
{
    // 107 and 196 are also in carteiraDireta, so their titles take both this free field on the
    // slip and record 61 in the CNAB 400 remittance. The two lists answer different questions and
    // are kept apart.
    return carteiraEntre(carteira, {"106", "107", "122", "142", "143", "195", "196", "198"});
}

// The wallets written as a record "61" (with its messages "62") in place of records 1, 2 and 5.
bool carteiraDireta(const QString& carteira) { return carteiraEntre(carteira, {"102", "103", "107", "172", "173", "196"}); }

// The six-digit dates of the return's header and details pass through here; the remittance side
// formats its dates with data6 and data6Curto instead.
QDate data6Retorno(LinhaRetorno s) { return lerData6(s); }

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoItau::LayoutSegmentoP()
{
    // An entry gives the first place, counted from 1, the width, the format and the name. These
    // entries are laid over the standard segment P: "Movimento", "Vencimento" or "Valor", which
    // RegistrosTransacao240 sets, are not listed here and come from kPadraoSegmentoP. Places 18 to
    // 77 are covered without a gap, so widening one field there means narrowing a neighbour. The
    // table is built on the first call and shared afterwards.
    static const LayoutRegistro l("Itaú - segmento P", kPadraoSegmentoP, {
                                                                             {18, 1, F::Literal, "0"},
                                                                             {19, 4, F::N, "Agencia"},
                                                                             {23, 1, F::Brancos, ""},
                                                                             {24, 7, F::Zeros, ""},
                                                                             {31, 5, F::N, "Conta"},
                                                                             {36, 1, F::Brancos, ""},
                                                                             {37, 1, F::A, "DigitoConta"},
                                                                             {38, 3, F::R, "Carteira"},
                                                                             {41, 8, F::N, "NossoNumero"},
                                                                             {49, 1, F::A, "DigitoNossoNumero"},
                                                                             {50, 8, F::Brancos, ""},
                                                                             {58, 5, F::Zeros, ""},
                                                                             {63, 10, F::A, "NumeroDocumento"},
                                                                             {73, 5, F::Brancos, ""},
                                                                             {106, 1, F::Literal, "0"},
                                                                             {118, 1, F::Literal, "0"},
                                                                             {142, 1, F::Literal, "0"},
                                                                             {225, 2, F::N, "DiasBaixa"},
                                                                             {227, 13, F::Zeros, ""},
                                                                         });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutSegmentoQ()
{
    // The payer's name takes 30 places and the ten after it are blank, so places 34 to 73 are
    // covered; the guarantor's name at 170 follows the same split. Address, tax number and the
    // other fields set for this segment come from the standard table.
    static const LayoutRegistro l("Itaú - segmento Q", kPadraoSegmentoQ, {
                                                                             {34, 30, F::T, "NomeSacado"},
                                                                             {64, 10, F::Brancos, ""},
                                                                             {170, 30, F::T, "NomeAvalista"},
                                                                             {200, 10, F::Brancos, ""},
                                                                         });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutSegmentoR()
{
    // Places 90 to 199 are blanked as one block. The second and third discounts and the fine,
    // which RegistrosTransacao240 sets by name, are fields of the standard segment R.
    static const LayoutRegistro l("Itaú - segmento R", kPadraoSegmentoR, {
                                                                             {18, 1, F::Literal, "0"},
                                                                             {90, 110, F::Brancos, ""},
                                                                         });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutHeader400()
{
    // Agency, payee's name, bank number and date are set by GerarRegistroHeader400 but come from
    // the standard header; what is listed here is the bank's own part, with the account in five
    // places at 33 and its digit at 38.
    static const LayoutRegistro l("Itaú - header CNAB 400", kPadraoHeader400, {
                                                                                  {12, 15, F::A, "Servico"},
                                                                                  {31, 2, F::Literal, "00"},
                                                                                  {33, 5, F::N, "Conta"},
                                                                                  {38, 1, F::N, "DigitoConta"},
                                                                                  {39, 8, F::Brancos, ""},
                                                                                  {80, 15, F::T, "NomeBanco"},
                                                                              });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutDetalhe400()
{
    // There is no standard table under this one: the fields run end to end from 1 to 400, the last
    // being the sequence at 395 to 400. The wallet sits at 84 here but at 83 in the return detail,
    // so the two tables cannot stand in for one another.
    static const LayoutRegistro l("Itaú - detalhe CNAB 400 (registro 1)", 400, {
                                                                                   {1, 1, F::Literal, "1"},
                                                                                   {2, 2, F::N, "TipoInscricao"},
                                                                                   {4, 14, F::N, "CNPJCPF"},
                                                                                   {18, 4, F::N, "Agencia"},
                                                                                   {22, 2, F::Literal, "00"},
                                                                                   {24, 5, F::N, "Conta"},
                                                                                   {29, 1, F::A, "DigitoConta"},
                                                                                   {30, 4, F::Brancos, ""},
                                                                                   {34, 4, F::Literal, "0000"},
                                                                                   {38, 25, F::A, "SeuNumero"},
                                                                                   {63, 8, F::N, "NossoNumero"},
                                                                                   {71, 13, F::Zeros, ""},
                                                                                   {84, 3, F::R, "Carteira"},
                                                                                   {87, 21, F::Brancos, ""},
                                                                                   {108, 1, F::Literal, "I"},
                                                                                   {109, 2, F::N, "Ocorrencia"},
                                                                                   {111, 10, F::A, "NumeroDocumento"},
                                                                                   {121, 6, F::N, "Vencimento"},
                                                                                   {127, 13, F::N, "Valor"},
                                                                                   {140, 3, F::N, "Banco"},
                                                                                   {143, 5, F::Zeros, ""},
                                                                                   {148, 2, F::N, "Especie"},
                                                                                   {150, 1, F::A, "Aceite"},
                                                                                   {151, 6, F::N, "DataDocumento"},
                                                                                   {157, 2, F::N, "Instrucao1"},
                                                                                   {159, 2, F::N, "Instrucao2"},
                                                                                   {161, 13, F::N, "ValorMora"},
                                                                                   {174, 6, F::N, "DataDesconto"},
                                                                                   {180, 13, F::N, "ValorDesconto"},
                                                                                   {193, 13, F::N, "ValorIOF"},
                                                                                   {206, 13, F::N, "ValorAbatimento"},
                                                                                   {219, 2, F::N, "TipoSacado"},
                                                                                   {221, 14, F::N, "CNPJCPFSacado"},
                                                                                   {235, 30, F::T, "NomeSacado"},
                                                                                   {265, 10, F::Brancos, ""},
                                                                                   {275, 40, F::T, "Endereco"},
                                                                                   {315, 12, F::T, "Bairro"},
                                                                                   {327, 8, F::N, "CEP"},
                                                                                   {335, 15, F::T, "Cidade"},
                                                                                   {350, 2, F::A, "UF"},
                                                                                   {352, 30, F::T, "NomeAvalista"},
                                                                                   {382, 4, F::Brancos, ""},
                                                                                   {386, 6, F::N, "DataMora"},
                                                                                   {392, 2, F::N, "DiasProtesto"},
                                                                                   {394, 1, F::Brancos, ""},
                                                                                   {395, 6, F::N, "Sequencia"},
                                                                               });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutMulta400()
{
    // The fine's date has eight places, unlike the six-digit dates of record 1, which is why the
    // writer uses data8OuZeros for it. The 371 blanks from 24 run up to the sequence at 395.
    static const LayoutRegistro l("Itaú - multa CNAB 400 (registro 2)", 400, {
                                                                                 {1, 1, F::Literal, "2"},
                                                                                 {2, 1, F::A, "CodigoMulta"},
                                                                                 {3, 8, F::N, "DataMulta"},
                                                                                 {11, 13, F::N, "ValorMulta"},
                                                                                 {24, 371, F::Brancos, ""},
                                                                                 {395, 6, F::N, "Sequencia"},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutComplemento400()
{
    // The dates and amounts of the second and third discounts are alphanumeric fields, not numeric
    // ones. The writer passes empty text for a discount that does not exist and pads the cents of
    // an existing one to 13 places itself.
    static const LayoutRegistro l("Itaú - e-mail e sacador CNAB 400 (registro 5)", 400, {
                                                                                            {1, 1, F::Literal, "5"},
                                                                                            {2, 120, F::A, "Email"},
                                                                                            {122, 2, F::N, "TipoAvalista"},
                                                                                            {124, 14, F::N, "CNPJCPFAvalista"},
                                                                                            {138, 40, F::T, "EnderecoAvalista"},
                                                                                            {178, 12, F::T, "BairroAvalista"},
                                                                                            {190, 8, F::N, "CEPAvalista"},
                                                                                            {198, 15, F::T, "CidadeAvalista"},
                                                                                            {213, 2, F::A, "UFAvalista"},
                                                                                            {215, 139, F::Brancos, ""},
                                                                                            {354, 6, F::A, "DataDesconto2"},
                                                                                            {360, 13, F::A, "ValorDesconto2"},
                                                                                            {373, 6, F::A, "DataDesconto3"},
                                                                                            {379, 13, F::A, "ValorDesconto3"},
                                                                                            {392, 3, F::Brancos, ""},
                                                                                            {395, 6, F::N, "Sequencia"},
                                                                                        });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutDetalhe61()
{
    // Two-character record kind, so the places differ from record 1 throughout: the title's own
    // number has 10 places instead of 25 and the our number carries its digit beside it. There are
    // no fields here for occurrence, interest, discount, protest or fine.
    static const LayoutRegistro l("Itaú - detalhe CNAB 400 (registro 61)", 400, {
                                                                                    {1, 2, F::Literal, "61"},
                                                                                    {3, 4, F::N, "Agencia"},
                                                                                    {7, 2, F::Literal, "00"},
                                                                                    {9, 5, F::N, "Conta"},
                                                                                    {14, 1, F::A, "DigitoConta"},
                                                                                    {15, 3, F::R, "Carteira"},
                                                                                    {18, 8, F::N, "NossoNumero"},
                                                                                    {26, 1, F::A, "DigitoNossoNumero"},
                                                                                    {27, 1, F::Literal, "0"},
                                                                                    {28, 4, F::A, "Moeda"},
                                                                                    {32, 13, F::N, "Valor"},
                                                                                    {45, 10, F::A, "SeuNumero"},
                                                                                    {55, 6, F::N, "Vencimento"},
                                                                                    {61, 2, F::N, "Especie"},
                                                                                    {63, 1, F::A, "Aceite"},
                                                                                    {64, 6, F::N, "DataDocumento"},
                                                                                    {70, 2, F::N, "TipoSacado"},
                                                                                    {72, 15, F::N, "CNPJCPFSacado"},
                                                                                    {87, 30, F::T, "NomeSacado"},
                                                                                    {117, 9, F::Brancos, ""},
                                                                                    {126, 40, F::T, "Endereco"},
                                                                                    {166, 12, F::T, "Bairro"},
                                                                                    {178, 8, F::N, "CEP"},
                                                                                    {186, 15, F::T, "Cidade"},
                                                                                    {201, 2, F::A, "UF"},
                                                                                    {203, 30, F::T, "NomeAvalista"},
                                                                                    {233, 4, F::Brancos, ""},
                                                                                    {237, 55, F::T, "LocalPagamento"},
                                                                                    {292, 55, F::Brancos, ""},
                                                                                    {347, 2, F::Literal, "01"},
                                                                                    {349, 15, F::A, "CNPJCPFAvalista"},
                                                                                    {364, 31, F::Brancos, ""},
                                                                                    {395, 6, F::N, "Sequencia"},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutMensagem62()
{
    // Five messages of 69 places, from 3 to 347. MontaInstrucoesCNAB400 fills them in order from
    // the title's message lines.
    static const LayoutRegistro l("Itaú - mensagens CNAB 400 (registro 62)", 400, {
                                                                                      {1, 2, F::Literal, "62"},
                                                                                      {3, 69, F::T, "Mensagem1"},
                                                                                      {72, 69, F::T, "Mensagem2"},
                                                                                      {141, 69, F::T, "Mensagem3"},
                                                                                      {210, 69, F::T, "Mensagem4"},
                                                                                      {279, 69, F::T, "Mensagem5"},
                                                                                      {348, 47, F::Brancos, ""},
                                                                                      {395, 6, F::N, "Sequencia"},
                                                                                  });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutRetornoHeader400()
{
    // Read by LerRetorno400 for the file's bank, number and dates and for the payee's name, agency
    // and account. The payee's tax number has no field here, so the reader looks for it in the
    // first detail line.
    static const LayoutRegistro l("Itaú - header de retorno CNAB 400", 400, {
                                                                                {1, 26, F::A, "Inicio"},
                                                                                {27, 4, F::A, "Agencia"},
                                                                                {31, 2, F::Zeros, ""},
                                                                                {33, 5, F::A, "Conta"},
                                                                                {38, 1, F::A, "DigitoConta"},
                                                                                {39, 8, F::Brancos, ""},
                                                                                {47, 30, F::T, "NomeCedente"},
                                                                                {77, 3, F::N, "Banco"},
                                                                                {80, 15, F::T, "NomeBanco"},
                                                                                {95, 6, F::N, "Data"},
                                                                                {101, 5, F::N, "Densidade"},
                                                                                {106, 3, F::A, "UnidadeDensidade"},
                                                                                {109, 5, F::N, "NumeroArquivo"},
                                                                                {114, 6, F::N, "DataCredito"},
                                                                                {120, 275, F::Brancos, ""},
                                                                                {395, 6, F::N, "Sequencia"},
                                                                            });
    return l;
}

const LayoutRegistro& TVORaBancoItau::LayoutRetornoDetalhe400()
{
    // The our number appears three times, at 63, 86 and 127, and the reader takes the one at 63.
    // Rejection reasons have two homes: four places at 302 for a few occurrences and four pairs at
    // 378 for the rest. A change of position here moves what LerRetorno400 reads, except for 109,
    // 302 and 378, which it also passes as plain numbers beside the text it reads.
    static const LayoutRegistro l("Itaú - detalhe de retorno CNAB 400", 400, {
                                                                                 {1, 1, F::Literal, "1"},
                                                                                 {2, 2, F::N, "TipoInscricao"},
                                                                                 {4, 14, F::N, "CNPJCPF"},
                                                                                 {18, 4, F::N, "Agencia"},
                                                                                 {22, 2, F::Zeros, ""},
                                                                                 {24, 5, F::N, "Conta"},
                                                                                 {29, 1, F::N, "DigitoConta"},
                                                                                 {30, 8, F::Brancos, ""},
                                                                                 {38, 25, F::A, "SeuNumero"},
                                                                                 {63, 8, F::N, "NossoNumero"},
                                                                                 {71, 12, F::Brancos, ""},
                                                                                 {83, 3, F::A, "Carteira"},
                                                                                 {86, 8, F::N, "NossoNumero2"},
                                                                                 {94, 1, F::N, "DigitoNossoNumero"},
                                                                                 {95, 13, F::Brancos, ""},
                                                                                 {108, 1, F::A, "CodigoCarteira"},
                                                                                 {109, 2, F::N, "Ocorrencia"},
                                                                                 {111, 6, F::N, "DataOcorrencia"},
                                                                                 {117, 10, F::A, "NumeroDocumento"},
                                                                                 {127, 8, F::N, "NossoNumero3"},
                                                                                 {135, 12, F::Brancos, ""},
                                                                                 {147, 6, F::N, "Vencimento"},
                                                                                 {153, 13, F::N, "Valor"},
                                                                                 {166, 3, F::N, "BancoCobrador"},
                                                                                 {169, 4, F::A, "AgenciaCobradora"},
                                                                                 {173, 1, F::Brancos, ""},
                                                                                 {174, 2, F::N, "Especie"},
                                                                                 {176, 13, F::N, "Tarifa"},
                                                                                 {189, 26, F::Brancos, ""},
                                                                                 {215, 13, F::N, "ValorIOF"},
                                                                                 {228, 13, F::N, "ValorAbatimento"},
                                                                                 {241, 13, F::N, "ValorDesconto"},
                                                                                 {254, 13, F::N, "ValorRecebido"},
                                                                                 {267, 13, F::N, "ValorMora"},
                                                                                 {280, 13, F::N, "OutrosCreditos"},
                                                                                 {293, 3, F::Brancos, ""},
                                                                                 {296, 6, F::N, "DataCredito"},
                                                                                 {302, 4, F::A, "MotivoAlegacao"},
                                                                                 {306, 6, F::Brancos, ""},
                                                                                 {312, 13, F::Zeros, ""},
                                                                                 {325, 30, F::T, "NomeSacado"},
                                                                                 {355, 23, F::Brancos, ""},
                                                                                 {378, 8, F::A, "Motivos"},
                                                                                 {386, 7, F::Brancos, ""},
                                                                                 {393, 2, F::A, "CodigoLiquidacao"},
                                                                                 {395, 6, F::N, "Sequencia"},
                                                                             });
    return l;
}

// ---------------------------------------------------------------- identity and slip

TVORaBancoItau::TVORaBancoItau(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // The sizes tie in with the record tables and the free field: an our number of 8, an agency of
    // 4, an account of 5 and a wallet of 3 are the widths used there. In the usual free field they
    // add up to 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25 places, counting the two check digits and the three
    // closing zeros.
    Digito = 7;
    Nome = QStringLiteral("BANCO ITAU SA");
    Numero = 341;
    TamanhoMaximoNossoNum = 8;
    TamanhoAgencia = 4;
    TamanhoConta = 5;
    TamanhoCarteira = 3;
    TamanhoNumeroDocumento = 10;
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 30;
    DensidadeGravacao = QStringLiteral("0");
    // Modulus 10 weights: they stay between 1 and 2, and the count starts at 2.
    // DefineNumeroDocumentoModulo picks the matching formula.
    ModuloMultiplicadorInicial = 1;
    ModuloMultiplicadorFinal = 2;
    ModuloMultiplicadorAtual = 2;
    CodigosMoraAceitos = QStringLiteral("1235");
}

QString TVORaBancoItau::DefineNumeroDocumentoModulo(const TVORaTitulo& t)
{
    // Besides returning the digits, this sets the shared Modulo to modulus 10, so the choice of
    // formula is a side effect of asking for the number. With agency 0057, account 12345, wallet
    // 109 and our number 12345678 the result is "00571234510912345678"; with wallet 112, which is
    // in the short list, it is "11212345678".
    Modulo.setFormulaDigito(fiscal::frModulo10);
    const QString nn = padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum);
    if (carteiraSemAgenciaConta(t.Carteira()))
        return t.Carteira() + nn;
    return Cedente().Agencia() + Cedente().Conta() + t.Carteira() + nn;
}

QString TVORaBancoItau::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // The our number is filled with zeros on the left to 8 places, so 123 becomes "00000123"; the
    // free field has fixed places and a shorter number would shift what comes after it.
    const QString nn = padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum);
    if (carteiraComCodigoCliente(t.Carteira())) {
        // Wallet, our number, the payee's number (7) and client code (5), closed by their own
        // modulus-10 digit and a zero. Neither number is cut: the slip would name another title.
        const QString seuNumero = t.SeuNumero.trimmed();
        // The label names the title by its document number, so that a message about a bad number
        // points at the title concerned. Both numbers have their digits checked before they are
        // fitted to their widths.
        const QString nomeSeuNumero = QStringLiteral("o seu número do título %1").arg(t.NumeroDocumento.trimmed());
        exigirDigitos(Nome, nomeSeuNumero.toUtf8().constData(), seuNumero);
        const QString cliente = c.CodigoCedente.trimmed();
        exigirDigitos(Nome, "o código do cliente (código do cedente)", cliente);
        // Wallet 3, our number 8, payee's number 7 and client code 5 make 23 places.
        const QString corpo = t.Carteira() + nn + numeroNoCampo(Nome, nomeSeuNumero.toUtf8().constData(), seuNumero, 7)
            + numeroNoCampo(Nome, "o código do cliente (código do cedente)", cliente, 5);
        // The digit covers the 23 places before it; with it and the closing zero the free field
        // reaches its 25. This digit is worked out from the text built here, not through
        // CalcularDigitoVerificador.
        return corpo + digitoModulo10(Modulo, corpo) + u'0';
    }
    // Wallet 109, our number 12345678 with digit D, agency 0057 and account 12345-7 give "109",
    // "12345678", D, "0057123457" and "000", 25 places in a row. Agency and account are stripped
    // to digits but not padded here, so the total relies on their being held with 4 and 5 digits
    // and a one-digit account digit.
    return t.Carteira() + nn + CalcularDigitoVerificador(t) + soDigitos(QString(c.Agencia() + c.Conta() + c.ContaDigito))
        + QStringLiteral("000");
}

QString TVORaBancoItau::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // The inserts count on a three-character wallet and an eight-digit our number. "10912345678"
    // becomes "109/12345678" after the first; the slash has moved the end to 12, where the hyphen
    // goes, giving "109/12345678-" and then the digit. GerarRegistroTransacao400 takes the last
    // character of this text as the digit for record 61, so nothing may be added after it.
    QString s = t.Carteira() + padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum);
    s.insert(3, u'/');
    s.insert(12, u'-');
    return s + CalcularDigitoVerificador(t);
}

QString TVORaBancoItau::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    // Agency 0057 and account 12345 with digit 7 print as "0057/12345-7". The parts are used as
    // the payee holds them, without padding.
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QString TVORaBancoItau::DefineEspecieDoc(const TVORaTitulo& t)
{
    // The two layouts spell some kinds differently: CTR, CSG and CPS in CNAB 240 are CT, CS and PS
    // in CNAB 400, and BDP exists in the first list alone. The CNAB 400 list is mirrored by
    // ConverteEspecieDoc, which turns the bank's code back into these letters, so a kind added
    // here belongs there too.
    static const std::pair<const char*, const char*> k240[] = {
        {"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"ME", "04"}, {"RC", "05"}, {"CTR", "06"}, {"CSG", "07"}, {"DS", "08"}, {"LC", "09"}, {"ND", "13"}, {"DD", "15"}, {"EC", "16"}, {"CPS", "17"}, {"BDP", "18"}};
    static const std::pair<const char*, const char*> k400[] = {
        {"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"ME", "04"}, {"RC", "05"}, {"CT", "06"}, {"CS", "07"}, {"DS", "08"}, {"LC", "09"}, {"ND", "13"}, {"DD", "15"}, {"EC", "16"}, {"PS", "17"}};
    if (Boleto().LayoutRemessa == c240) {
        // In CNAB 240 the kind matches in upper or lower case but is not trimmed; the CNAB 400
        // branch below trims it and compares it exactly. A kind found in neither way goes out as
        // 99.
        for (const auto& [k, v] : k240)
            if (t.EspecieDoc.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
                return QLatin1StringView(v).toString();
        return QStringLiteral("99");
    }
    const QString e = t.EspecieDoc.trimmed();
    for (const auto& [k, v] : k400)
        if (e == QLatin1StringView(k))
            return QLatin1StringView(v).toString();
    return QStringLiteral("99");
}

QString TVORaBancoItau::DefineTipoSacado(const TVORaTitulo& t)
{
    // One digit, as segment Q uses it; the CNAB 400 records pass it through doisDigitos, so a
    // company's "2" becomes "02". A payer who is neither a person nor a company gets 9.
    switch (t.Sacado().Pessoa) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    default: return QStringLiteral("9");
    }
}

void TVORaBancoItau::DefineDataProtestoNegativacao(const TVORaTitulo& t)
{
    // Leaves its answer in fDataProtestoNegativacao and fDiasProtestoNegativacao, which the
    // writers hand to diasProtesto. It has to run for a title before its record is filled: the
    // members keep the previous title's date and days until then.
    const QString codigo = DefineCodigoProtesto(t);
    // Code 7 takes the negativation date and days, while codes other than 3, 7 and 8 take those of
    // the protest.
    if (codigo == QLatin1String("7")) {
        fDataProtestoNegativacao = t.DataNegativacao();
        fDiasProtestoNegativacao = numero(t.DiasDeNegativacao());
    } else if (codigo == QLatin1String("3") || codigo == QLatin1String("8")) {
        // Codes 3 and 8 clear both members; the invalid date then makes diasProtesto write "0",
        // whatever protest date the title holds.
        fDataProtestoNegativacao = QDate();
        fDiasProtestoNegativacao = QStringLiteral("0");
    } else {
        fDataProtestoNegativacao = t.DataProtesto();
        fDiasProtestoNegativacao = numero(t.DiasDeProtesto());
    }
}

// Demands nothing: the bank's records leave the agency digit's place blank, through
// DefineCampoDigitoAgencia, and the return reader sets the digit to "0".
void TVORaBancoItau::EhObrigatorioAgenciaDV() { }

// ---------------------------------------------------------------- CNAB 240 hooks

int TVORaBancoItau::DefinePosicaoNossoNumeroRetorno() { return Boleto().LayoutRemessa == c240 ? 41 : 63; }
// 38 and 41 are the places of wallet and our number in segment P; 83 and 63 are those of the CNAB
// 400 return detail, not of the remittance, where the wallet is at 84. The choice follows
// LayoutRemessa even though the positions serve a return, so that setting must match the file
// being read.
int TVORaBancoItau::DefinePosicaoCarteiraRetorno() { return Boleto().LayoutRemessa == c240 ? 38 : 83; }
QString TVORaBancoItau::DefineCampoConvenio(int tamanho) { return QString(tamanho, u' '); }
QString TVORaBancoItau::DefineCampoDigitoAgencia() { return QStringLiteral(" "); }
QString TVORaBancoItau::DefineCampoDigitoConta() { return QStringLiteral(" "); }
// The account digit travels in the place of the joint agency and account digit, while its usual
// place is blank through DefineCampoDigitoConta. An empty digit is padded to "0".
QString TVORaBancoItau::DefineCampoDigitoAgenciaConta() { return padEsquerda(Cedente().ContaDigito, 1); }
QString TVORaBancoItau::DefinePosicaoUsoExclusivo()
{
    // 54 blanks, three zeros and 12 blanks, 69 places in total; the zeros must stay at the 55th to
    // 57th of them.
    return QString(54, u' ') + QStringLiteral("000") + QString(12, u' ');
}

// The days protest or negativation waits, written only when its date falls after the due date.
static QString diasProtesto(const QDate& data, const QString& dias, const QDate& vencimento)
{
    // Strictly after: with the due date on the 10th, a protest on the 15th writes its days, and
    // one on the 10th itself, before it or without a date writes "0".
    return data.isValid() && data > vencimento ? dias : QStringLiteral("0");
}

// Fills the title's segments and returns how many there are, 2 or 3. The pointers lead to lines
// kept by the thread and refilled for the next title, so the caller has to use their text before
// calling again.
int TVORaBancoItau::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // Kept in a member and written as the movement code of the segments; further down it also
    // decides whether the title has a segment R.
    fTipoOcorrenciaRemessa = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const QString especie = DefineEspecieDoc(t);
    const QString aceite = DefineAceite(t);
    const QString codigoProtesto = DefineCodigoProtesto(t);
    // Comes before segment P is filled, since that segment reads the protest date and days this
    // call sets.
    DefineDataProtestoNegativacao(t);
    const QString dataMora = DefineDataMoraJuros(t, QStringLiteral("ddMMyyyy"));
    const QString dataDesconto = DefineDataDesconto(t, QStringLiteral("ddMMyyyy"));
    const QString tipoSacado = DefineTipoSacado(t);
    const QString tipoAvalista = DefineTipoSacadoAvalista(t);
    // A title's segments are made in the same lines each time (thousands of titles a file); the
    // payee's agency and account and the bank's number are the same on every title of a file,
    // written on the first and kept in the file's line of each segment. The fields every title
    // sets are found in the tables once.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), segR(LayoutSegmentoR());
    using Alvo = LayoutRegistro::Alvo;
    // The base part is built first from the segment's table, and its l is then used to find the
    // bank's own fields. Being static, the lookups happen once for the program, which holds
    // because the tables themselves do not change.
    static const struct : AlvosSegmentoP {
        Alvo movimento = l.alvo("Movimento"), carteira = l.alvo("Carteira"), digito = l.alvo("DigitoNossoNumero"),
             codigoProtesto = l.alvo("CodigoProtesto"), diasProtesto = l.alvo("DiasProtesto"),
             codigoBaixa = l.alvo("CodigoBaixa"), diasBaixa = l.alvo("DiasBaixa");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo movimento = l.alvo("Movimento"), tipoAvalista = l.alvo("TipoAvalista");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    // An amount above zero in cents, else the field's zeros.
    const auto positivo = [](Currency x) { return x > Currency() ? x : Currency(); };
    // Identifies the remittance being written. The lines outlive a file, so comparing this number
    // is what keeps the agency and account of one payee from being carried into the next payee's
    // file.
    const quint64 arquivo = ArquivoDaRemessa;
    // Each segment takes the next number of the lot; the counter is the engine's and starts
    // afresh at every header.
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();

    // When the line does not yet belong to this file, the constant fields are written and fixed
    // under the file's number; for later titles of the same file this step is passed over. A field
    // that varies by title must not be set here, or the first title's value would stay on the
    // others.
    if (!p.reiniciarNoArquivo(arquivo))
        p.set("Banco", Numero)
            .setSoDigitos("Agencia", c.Agencia())
            .setSoDigitos("Conta", c.Conta())
            .set("DigitoConta", c.ContaDigito)
            .fixar(arquivo);
    // The number written is the lot's count plus one, and the count rises after the segment is
    // complete: with 4 segments in the lot, P takes 5 and Q then takes 6. Interest and discount
    // below zero are written as zero through positivo, while IOF and rebate go as they are. The
    // write-off gets code 1 with the days from due date to write-off date when it falls later,
    // else code 0 with 0 days.
    p.set(cp.sequencia, QtdRegsLote + 1)
        .set(cp.movimento, fTipoOcorrenciaRemessa)
        .set(cp.carteira, t.Carteira())
        .set(cp.nossoNumero, t.NossoNumero())
        .set(cp.digito, CalcularDigitoVerificador(t))
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, t.Vencimento())
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, especie)
        .set(cp.aceite, aceite)
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.dataMora, dataMora)
        .setCentavos(cp.valorMora, positivo(t.ValorMoraJuros))
        .set(cp.dataDesconto, dataDesconto)
        .setCentavos(cp.valorDesconto, positivo(t.ValorDesconto))
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero)
        .set(cp.codigoProtesto, codigoProtesto)
        .set(cp.diasProtesto, diasProtesto(fDataProtestoNegativacao, fDiasProtestoNegativacao, t.Vencimento()))
        .set(cp.codigoBaixa, baixa ? "1" : "0")
        .set(cp.diasBaixa, baixa ? diasCorridos(t.Vencimento(), t.DataBaixa) : 0)
        .conferir();
    ++QtdRegsLote;
    // Added once per title, beside segment P. Adding it for Q or R as well would multiply the
    // lot's total.
    VlrRegsCobranca = VlrRegsCobranca + t.ValorDocumento();

    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    if (!q.reiniciarNoArquivo(arquivo))
        q.set("Banco", Numero).fixar(arquivo);
    // Uses the count already raised by segment P, so the increment between the two must stay where
    // it is. The guarantor's fields are set for every title, empty ones included; the line is
    // reused and would otherwise keep the last title's guarantor.
    q.set(cq.sequencia, QtdRegsLote + 1)
        .set(cq.movimento, fTipoOcorrenciaRemessa)
        .set(cq.tipoSacado, tipoSacado)
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, s.NomeSacado)
        // Street, number and complement joined on the stack: the field keeps their first 40.
        .set(cq.endereco, JuncaoCurta({s.Logradouro, s.Numero, s.Complemento}, u" "))
        .set(cq.bairro, s.Bairro)
        .set(cq.cep, cep8Curto(s.CEP))
        .set(cq.cidade, s.Cidade)
        .set(cq.uf, s.UF)
        .set(cq.tipoAvalista, tipoAvalista)
        .setSoDigitos(cq.cnpjcpfAvalista, av.CNPJCPF)
        .set(cq.nomeAvalista, av.NomeAvalista)
        .conferir();
    ++QtdRegsLote;
    registros[0] = &p;
    registros[1] = &q;

    // Segment R goes with movements 01, 31 and 49. For the others the third pointer is left as it
    // came in, so the caller must go by the returned count and not by what the array holds.
    if (fTipoOcorrenciaRemessa != QLatin1String("01") && fTipoOcorrenciaRemessa != QLatin1String("49")
        && fTipoOcorrenciaRemessa != QLatin1String("31"))
        return 2;
    // A fine above zero switches on code, date and amount together; without one the three go as
    // zero. PercentualMulta holds the number in both cases, and MultaValorFixo tells whether it is
    // an amount, code 1, or a rate, code 2.
    const bool multa = t.PercentualMulta > 0;
    if (!segR.reiniciarNoArquivo(arquivo))
        segR.set("Banco", Numero).fixar(arquivo);
    // A discount of zero writes a zero date even if the title has one. The fine is sent in
    // hundredths: 2 becomes "200", 2.5 becomes "250", and 2.125 falls on a half and goes to the
    // even "212".
    segR.set("Sequencia", QtdRegsLote + 1)
        .set("Movimento", fTipoOcorrenciaRemessa)
        .set("DataDesconto2", t.ValorDesconto2 > Currency() ? data8OuZeros(t.DataDesconto2) : QStringLiteral("0"))
        .set("ValorDesconto2", centavosCurto(t.ValorDesconto2))
        .set("DataDesconto3", t.ValorDesconto3 > Currency() ? data8OuZeros(t.DataDesconto3) : QStringLiteral("0"))
        .set("ValorDesconto3", centavosCurto(t.ValorDesconto3))
        .set("CodigoMulta", multa ? (t.MultaValorFixo ? "1" : "2") : "0")
        .set("DataMulta", multa ? data8OuZeros(t.DataMulta) : QStringLiteral("0"))
        .set("ValorMulta", multa ? centesimos(t.PercentualMulta) : QStringLiteral("0"))
        .conferir();
    ++QtdRegsLote;
    registros[2] = &segR;
    return 3;
}

// Has to be called after the last title and before the next header, while the lot's counter still
// holds this file's segments. Three titles, two of them with segment R, give 3 + 3 + 2 = 8.
QString TVORaBancoItau::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // The lot counts what was written, whatever the mix of titles with and without segment R.
    QtdRegsCobranca = QtdRegsLote;
    return TVORaBancoClass::GerarRegistroTrailler240(ARemessa);
}

// ---------------------------------------------------------------- CNAB 400 remittance

void TVORaBancoItau::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // The file number passed in is ignored: nothing here writes it to the header. The date comes
    // from the slip component's own clock, agora(), and not directly from the system.
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("Servico", "COBRANCA")
        .setSoDigitos("Agencia", c.Agencia())
        .set("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("Banco", Numero)
        .set("NomeBanco", Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    ARemessa.append(maiusculasAscii(r.montar()));
}

QString TVORaBancoItau::InstrucoesProtesto(const TVORaTitulo& t)
{
    // Protest comes first: negativation is considered when there is no protest date later than the
    // due date. A protest gives 35 when its days are working days and 34 otherwise, a negativation
    // gives 66, and neither gives empty text, which the caller takes as no instruction to add.
    QString r;
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento())
        r = t.TipoDiasProtesto() == diUteis ? QStringLiteral("35") : QStringLiteral("34");
    else if (t.DataNegativacao().isValid() && t.DataNegativacao() > t.Vencimento())
        r = QStringLiteral("66");
    return r;
}

QString TVORaBancoItau::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // Without messages there is no record 62 at all; the caller sees the empty text and appends
    // nothing, so no sequence number is used up.
    if (t.Mensagem.isEmpty())
        return {};
    // Lines past the end of the title's messages read as empty: two messages fill the first two
    // fields and leave three blank. A sixth message and those after it have no field and are not
    // written.
    const auto linha = [&t](int i) { return i < t.Mensagem.size() ? t.Mensagem.at(i) : QString(); };
    Registro r(LayoutMensagem62());
    r.set("Mensagem1", linha(0))
        .set("Mensagem2", linha(1))
        .set("Mensagem3", linha(2))
        .set("Mensagem4", linha(3))
        .set("Mensagem5", linha(4))
        .set("Sequencia", nRegistro + 1);
    return r.montar();
}

void TVORaBancoItau::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    const QString ocorrencia = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const QString aceite = DefineAceite(t);
    const QString especie = DefineEspecieDoc(t);
    // Six-digit dates, to fit the six places of DataMora and DataDesconto in record 1; the CNAB
    // 240 segments ask the same two functions for eight.
    const QString dataMora = DefineDataMoraJuros(t, QStringLiteral("ddMMyy"));
    const QString dataDesconto = DefineDataDesconto(t, QStringLiteral("ddMMyy"));
    const QString tipoInscricao = doisDigitos(DefineTipoInscricao());
    const QString tipoSacado = doisDigitos(DefineTipoSacado(t));
    const QString tipoAvalista = doisDigitos(DefineTipoSacadoAvalista(t));
    // The protest instruction takes the first instruction's place when the user left it empty,
    // and stays in the title: a second remittance writes it as the user's.
    const QString protesto = InstrucoesProtesto(t);
    // An empty instruction and a plain "0" both pad to "00" and give way to the protest
    // instruction; "5" pads to "05" and stays. This must precede the filling of record 1, which
    // reads Instrucao1 from the title.
    if (!protesto.isEmpty() && padEsquerda(t.Instrucao1.trimmed(), 2).left(2) == QLatin1String("00"))
        t.Instrucao1 = protesto;
    DefineDataProtestoNegativacao(t);
    // Evaluated when a record is being filled, before it is appended, so the line's own number is
    // the current count plus one. After the header, a title with a fine and an e-mail takes 2, 3
    // and 4 for records 1, 2 and 5. Moving an append ahead of the matching call would skip a
    // number.
    const auto seq = [&ARemessa] { return static_cast<int>(ARemessa.size()) + 1; };

    // These wallets take record 61, followed by 62 if there are messages, and the method ends
    // there, without records 1, 2 and 5.
    if (carteiraDireta(t.Carteira())) {
        // The digit is the last character of the printed our number, so the slip and the record
        // cannot differ in it.
        const QString campoNN = MontarCampoNossoNumero(t);
        Registro r(LayoutDetalhe61());
        r.setSoDigitos("Agencia", c.Agencia())
            .setSoDigitos("Conta", c.Conta())
            .set("DigitoConta", c.ContaDigito)
            .set("Carteira", t.Carteira())
            .set("NossoNumero", t.NossoNumero())
            .set("DigitoNossoNumero", campoNN.right(1))
            .set("Moeda", "R$")
            .set("Valor", centavosCurto(t.ValorDocumento()))
            .set("SeuNumero", t.SeuNumero)
            .set("Vencimento", data6Curto(t.Vencimento()))
            .set("Especie", especie)
            .set("Aceite", aceite)
            .set("DataDocumento", data6Curto(t.DataDocumento))
            .set("TipoSacado", tipoSacado)
            .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
            .set("NomeSacado", s.NomeSacado)
            .set("Endereco", endereco(s.Logradouro, s.Numero, s.Complemento))
            .set("Bairro", s.Bairro)
            .set("CEP", cep8Curto(s.CEP))
            .set("Cidade", s.Cidade)
            .set("UF", s.UF)
            .set("NomeAvalista", av.NomeAvalista)
            .set("LocalPagamento", removerAcentos(t.LocalPagamento))
            .set("CNPJCPFAvalista", padDireita(av.CNPJCPF, 15, u'0'))
            .set("Sequencia", seq());
        ARemessa.append(maiusculasAscii(r.montar()));
        // Called after the append, so that the count passed already includes record 61; the
        // sequence of record 62 depends on that order.
        const QString mensagens = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
        if (!mensagens.isEmpty())
            ARemessa.append(maiusculasAscii(mensagens));
        return;
    }

    // The three groups of amounts differ in how they treat signs: the discount goes through
    // centavosSePositivo, while interest, IOF, rebate and face value go through centavosCurto. The
    // occurrence worked out at the top is written here and not in record 61, which has no field
    // for it.
    Registro r(LayoutDetalhe400());
    r.set("TipoInscricao", tipoInscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", t.NossoNumero())
        .set("Carteira", t.Carteira())
        .set("Ocorrencia", ocorrencia)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Banco", Numero)
        .set("Especie", especie)
        .set("Aceite", aceite)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", dataDesconto)
        .set("ValorDesconto", centavosSePositivo(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", endereco(s.Logradouro, s.Numero, s.Complemento))
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", av.NomeAvalista)
        .set("DataMora", dataMora)
        .set("DiasProtesto", diasProtesto(fDataProtestoNegativacao, fDiasProtestoNegativacao, t.Vencimento()))
        .set("Sequencia", seq());
    ARemessa.append(maiusculasAscii(r.montar()));

    // Record 2 exists for titles with a fine above zero. The number goes in hundredths, so 1.5
    // becomes "150", with code 1 for a fixed amount and 2 for a rate, as in segment R; a missing
    // date becomes eight zeros.
    if (t.PercentualMulta > 0) {
        Registro m(LayoutMulta400());
        m.set("CodigoMulta", t.MultaValorFixo ? "1" : "2")
            .set("DataMulta", data8OuZeros(t.DataMulta))
            .set("ValorMulta", centesimos(t.PercentualMulta))
            .set("Sequencia", seq());
        ARemessa.append(maiusculasAscii(m.montar()));
    }
    // Either the payer's e-mail or the guarantor's document is enough for record 5. When one is
    // missing its fields are simply empty, since the record carries both.
    if (!s.Email.isEmpty() || !av.CNPJCPF.isEmpty()) {
        const bool d2 = t.ValorDesconto2 > Currency();
        const bool d3 = t.ValorDesconto3 > Currency();
        Registro e(LayoutComplemento400());
        // An existing discount of 10.50 is written as "0000000001050"; an absent one passes empty
        // text for both date and amount, which tells it apart from a discount of zero. The padding
        // is done here because the fields are alphanumeric.
        e.set("Email", s.Email)
            .set("TipoAvalista", tipoAvalista)
            .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
            .set("EnderecoAvalista", endereco(av.Logradouro, av.Numero, av.Complemento))
            .set("BairroAvalista", av.Bairro)
            .set("CEPAvalista", cep8Curto(av.CEP))
            .set("CidadeAvalista", av.Cidade)
            .set("UFAvalista", av.UF)
            .set("DataDesconto2", d2 ? data6(t.DataDesconto2) : QString())
            .set("ValorDesconto2", d2 ? padEsquerda(centavos(t.ValorDesconto2), 13) : QString())
            .set("DataDesconto3", d3 ? data6(t.DataDesconto3) : QString())
            .set("ValorDesconto3", d3 ? padEsquerda(centavos(t.ValorDesconto3), 13) : QString())
            .set("Sequencia", seq());
        ARemessa.append(maiusculasAscii(e.montar()));
    }
}

// ---------------------------------------------------------------- CNAB 400 return

void TVORaBancoItau::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LayoutRegistro& h = LayoutRetornoHeader400();
    const LayoutRegistro& d = LayoutRetornoDetalhe400();
    // The first line is taken as the header and the last as the trailer: the loops below run from
    // the second line to the one before the last.
    const LinhaRetorno cab = ARetorno.first();
    // The bank is checked before anything is stored, so a header that fails the check has not yet
    // touched the slip component's data.
    ConferirBancoRetorno(h.ler(cab, "Banco"));
    const QString nomeCedente = h.lerTrim(cab, "NomeCedente");
    const QString agencia = h.lerTrim(cab, "Agencia");
    const QString conta = h.lerTrim(cab, "Conta");
    const QString digitoConta = h.ler(cab, "DigitoConta").toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(h.ler(cab, "NumeroArquivo")));
    b.DataArquivo = data6Retorno(h.ler(cab, "Data"));
    b.DataCreditoLanc = data6Retorno(h.ler(cab, "DataCredito"));

    // The payee's document comes from the first title's line, whatever lines come before it.
    QString primeira = ARetorno.size() > 1 ? ARetorno.at(1) : QString();
    for (int i = 1; i < ARetorno.size() - 1; ++i)
        if (ARetorno.at(i).startsWith(u'1')) {
            // The search stops at the first line that starts with 1, the same test the main loop
            // uses for a title. Without such a line the second line of the file is kept.
            primeira = ARetorno.at(i);
            break;
        }
    // Kind 1 is a person, whose CPF has 11 digits set to the right of the 14-place field: places 7
    // to 17 instead of 4 to 17. "00012345678901" is read as "12345678901". Other kinds are read as
    // a CNPJ, with all 14.
    const bool cpf = paraInteiro(d.ler(primeira, "TipoInscricao")) == 1;
    const QString documento = (cpf ? posicao(primeira, 7, 11) : posicao(primeira, 4, 14)).toString();
    // Runs before the payee's data are replaced below. After that point the component would hold
    // the file's own agency, account and document, and there would be nothing independent left to
    // check them against.
    ValidarDadosRetorno(agencia, conta, documento, false);

    TVORaCedente& c = b.Cedente;
    c.TipoInscricao = cpf ? pFisica : pJuridica;
    c.Nome = nomeCedente;
    c.setCNPJCPF(documento);
    c.setAgencia(agencia);
    // The return's header has no agency digit, so it is set to "0" instead of keeping one from the
    // payee held before.
    c.AgenciaDigito = QStringLiteral("0");
    c.setConta(conta);
    c.ContaDigito = digitoConta;

    // The old titles are dropped after the payee check, and a return replaces the list instead of
    // adding to it.
    b.ListadeBoletos.Clear();
    // The detail's fields are looked up by name once, not on every line.
    struct Pos {
        // Start and width copied from the table, with the start counted from 1 as there. A Pos
        // cuts its field out of whichever line it is given, so one set serves the whole file.
        int inicio, tamanho;
        LinhaRetorno em(LinhaRetorno l) const { return posicao(l, inicio, tamanho); }
    };
    const auto pos = [&d](const char* nome) {
        const Campo& campo = d.campo(nome);
        return Pos {campo.inicio, campo.tamanho};
    };
    const Pos pSeuNumero = pos("SeuNumero"), pNumeroDocumento = pos("NumeroDocumento"), pCarteira = pos("Carteira"),
              pOcorrencia = pos("Ocorrencia"), pNomeSacado = pos("NomeSacado"), pAlegacao = pos("MotivoAlegacao"),
              pMotivos = pos("Motivos"), pDataOcorrencia = pos("DataOcorrencia"), pEspecie = pos("Especie"),
              pVencimento = pos("Vencimento"), pValor = pos("Valor"), pIOF = pos("ValorIOF"),
              pAbatimento = pos("ValorAbatimento"), pDesconto = pos("ValorDesconto"), pMora = pos("ValorMora"),
              pOutros = pos("OutrosCreditos"), pRecebido = pos("ValorRecebido"), pNossoNumero = pos("NossoNumero"),
              pTarifa = pos("Tarifa"), pLiquidacao = pos("CodigoLiquidacao"), pBanco = pos("BancoCobrador"),
              pAgencia = pos("AgenciaCobradora"), pDataCredito = pos("DataCredito");
    // Header and trailer are left out of the count. It is an upper bound, since PIX lines and
    // lines of other kinds do not create titles.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Points to the title of the latest line of kind 1. Lines of other kinds are passed over
    // without clearing it, so a PIX line still finds its title when such lines stand between the
    // two.
    TVORaTitulo* ultimo = nullptr;
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (l.startsWith(u'3')) {
            // A PIX line belongs to the title before it; with none before it there is nothing to
            // attach it to, and it is not guessed onto the next one.
            if (ultimo)
                ultimo->QrCode().emv = posicao(l, 2, 390).trimmed().toString();
            continue;
        }
        // Lines that are neither titles nor PIX are skipped without an error, and leave no title
        // behind.
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        ultimo = &t;
        t.SeuNumero = textos.texto(pSeuNumero.em(l));
        t.NumeroDocumento = textos.texto(pNumeroDocumento.em(l));
        // The wallet before the our number, whose width it sets.
        t.setCarteira(QStringView(CampoCurto(pCarteira.em(l))));
        // The line number is passed counted from 1, with the field's name and place, so that a
        // code which cannot be read can be reported by its position in the file.
        const int codigo = lerCodigoRetorno(pOcorrencia.em(l), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        t.setSacadoDoRetorno(textos.texto(pNomeSacado.em(l)));
        // The occurrence's kind is settled before the reasons are read: it decides which field
        // holds them, and it is already in the title when acrescentarMotivo receives it.
        const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
        const auto motivo = [&](LinhaRetorno valor, int inicio) {
            // A code of zero means the place is unused and adds nothing to the title; the other
            // codes are added in the order they stand in the line.
            const int n = lerCodigoRetorno(valor, i + 1, "MotivoRejeicao", inicio, Nome);
            if (n == 0)
                return;
            memoria.acrescentarMotivo(t, CampoCurto(valor), n);
        };
        // For these three occurrences the reason is one code of four places at 302, and the pairs
        // at 378 are not looked at.
        if (tipo == toRetornoAlegacaoDoSacado || tipo == toRetornoInstrucaoCancelada
            || tipo == toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente) {
            motivo(pAlegacao.em(l), 302);
        } else {
            const LinhaRetorno m = pMotivos.em(l);
            // Four pairs of two digits, at 378, 380, 382 and 384. "03150000" gives reasons 3 and
            // 15, and the two zero pairs are passed over. A zero does not end the loop, so a
            // reason after an empty pair is still read.
            for (int k = 0; k < 4; ++k)
                motivo(m.mid(2 * k, 2), 378 + 2 * k);
        }
        const LinhaRetorno dataOcorrencia = pDataOcorrencia.em(l);
        t.DataOcorrencia = data6Retorno(dataOcorrencia);
        const LinhaRetorno especie = pEspecie.em(l);
        // The bank's code becomes the letters the program uses, for instance "01" becomes "DM"
        // through ConverteEspecieDoc. Kinds are looked up under 0 and settlement codes under 1
        // further down; the two numbers must stay different, as the same two characters can occur
        // in both fields.
        t.EspecieDoc = memoria.porCodigo(0, CampoCurto(especie), [](QStringView e) {
            return ConverteEspecieDoc(static_cast<int>(paraInteiro(e)));
        });
        t.setVencimento(data6Retorno(pVencimento.em(l)));
        t.setValorDocumento(lerValor(pValor.em(l)));
        t.ValorIOF = lerValor(pIOF.em(l));
        t.ValorAbatimento = lerValor(pAbatimento.em(l));
        t.ValorDesconto = lerValor(pDesconto.em(l));
        t.ValorMoraJuros = lerValor(pMora.em(l));
        t.ValorOutrosCreditos = lerValor(pOutros.em(l));
        t.ValorRecebido = lerValor(pRecebido.em(l));
        // Takes the copy at 63 out of the three in the line. It has to stay after setCarteira
        // above, because the wallet sets the width of the number.
        t.setNossoNumero(pNossoNumero.em(l), textos);
        t.ValorDespesaCobranca = lerValor(pTarifa.em(l));
        t.CodigoLiquidacao = textos.texto(pLiquidacao.em(l));
        // The code is read back from the title, so it must be assigned on the line before this
        // one.
        t.CodigoLiquidacaoDescricao = memoria.porCodigo(1, t.CodigoLiquidacao, [](QStringView codigoLiquidacao) {
            return CodigoLiquidacao_Descricao(codigoLiquidacao.toString());
        });
        t.Liquidacao.Banco = static_cast<int>(paraInteiro(pBanco.em(l), nullptr, -1));
        t.Liquidacao.Agencia = textos.texto(pAgencia.em(l));
        t.Liquidacao.Origem.clear();
        // A field of zeros means no credit date: the title's DataCredito is then left as it was
        // created, not overwritten with an invalid date.
        if (const LinhaRetorno credito = pDataCredito.em(l); paraInteiro(credito) != 0)
            t.DataCredito = data6Retorno(credito);
        // The occurrence's day, worked out once, is also the write-off's when there is one.
        if (paraInteiro(dataOcorrencia) != 0)
            t.DataBaixa = t.DataOcorrencia;
    }
}

QString TVORaBancoItau::ConverteEspecieDoc(int codigo)
{
    // The way back from the CNAB 400 codes of DefineEspecieDoc. The trip is not fully reversible:
    // a kind that list does not know goes out as 99, and 99 read here falls to the default and
    // comes back as "DV". Code 0, by contrast, gives the text "99". Codes 10, 11, 12 and 14 have
    // no kind of their own and also end as "DV".
    switch (codigo) {
    case 0: return QStringLiteral("99");
    case 1: return QStringLiteral("DM");
    case 2: return QStringLiteral("NP");
    case 3: return QStringLiteral("NS");
    case 4: return QStringLiteral("ME");
    case 5: return QStringLiteral("RC");
    case 6: return QStringLiteral("CT");
    case 7: return QStringLiteral("CS");
    case 8: return QStringLiteral("DS");
    case 9: return QStringLiteral("LC");
    case 13: return QStringLiteral("ND");
    case 15: return QStringLiteral("DD");
    case 16: return QStringLiteral("EC");
    case 17: return QStringLiteral("PS");
    default: return QStringLiteral("DV");
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoItau)

} // namespace quorel::bancos
