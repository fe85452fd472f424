/*
 * Writes the CNAB 400 remittance of three banks and their free fields, printed numbers and code
 * tables. The classes form a chain, C6, then Pefisa, then Fibra, and each constructor runs after
 * its base and replaces only what differs. A title enters by GerarRegistroTransacao400, which
 * fills the detail with the help of the shared camposDoDetalhe and appends it, followed by the
 * optional records. The list of lines is the only counter: a record's sequence is the list's size
 * plus one, so each must be appended before the next is numbered, and the header must come first.
 */
#include "finance/banks/bancoc6.h"

#include "base/errors.h"
#include "finance/banks/bancoc6_tabelas.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

using F = Formato;

namespace {

// "ddmmyy", or zeros for a date not set or before 2000 (the bank reads two-digit years from 2000).
QString data6Desde2000(const QDate& d) { return d.isValid() && d >= QDate(2000, 1, 1) ? data6(d) : QStringLiteral("000000"); }

// The two separating blanks stay even when the number or the complement is empty.
QString enderecoSacado(const TVORaSacado& s) { return s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento; }

// A line beyond the message is empty, so callers can ask for a fixed set of lines without checking
// the size. Only the upper end is tested: i must not be negative.
QString linhaMensagem(const TVORaTitulo& t, int i) { return i < t.Mensagem.size() ? t.Mensagem.at(i) : QString(); }

// With only the header in the list, the first detail gets 2. This holds while each element of the
// list is exactly one record; two records joined in one element would put every later number out.
int sequencia(const QStringList& remessa) { return static_cast<int>(remessa.size()) + 1; }

// Species codes of a table; a species the table does not hold goes as typed (and the record
// refuses it, naming the field, when it does not fit its two positions).
QString especieDaTabela(std::initializer_list<std::pair<const char*, const char*>> tabela, const QString& especie)
{
    // The comparison is made in upper case, so "dm" finds "DM", but a species not found is
    // returned in its original spelling.
    const QString e = especie.toUpper();
    for (const auto& [k, v] : tabela)
        if (e == QLatin1StringView(k))
            return QLatin1StringView(v).toString();
    return especie;
}

// The payer's species of payee (bar code position 44): "4" when the payee issues its slips.
QString emissor(const TVORaCedente& c) { return c.ResponEmissao == tbCliEmite ? QStringLiteral("4") : QStringLiteral("3"); }

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoC6::LayoutHeader400()
{
    // Built once, on the first call, over the shared header; the rows are the positions this bank
    // changes. The blanks from 121 to 386 lead up to NumeroRemessa, at 387 to 394, and the last
    // six positions stay with the shared layout.
    static const LayoutRegistro l("C6 - header CNAB 400", kPadraoHeader400, {
                                                                                {12, 8, F::Literal, "COBRANCA"},
                                                                                {20, 7, F::Brancos, ""},
                                                                                {27, 12, F::N, "CodigoCedente"},
                                                                                {39, 8, F::Brancos, ""},
                                                                                {80, 15, F::Brancos, ""},
                                                                                {101, 8, F::Brancos, ""},
                                                                                {109, 12, F::N, "Conta"},
                                                                                {121, 266, F::Brancos, ""},
                                                                                {387, 8, F::N, "NumeroRemessa"},
                                                                            });
    return l;
}

const LayoutRegistro& TVORaBancoC6::LayoutDetalhe400()
{
    // Conta is text of 12 because the banks put different things there: C6 its account, Pefisa its
    // transmission code. NossoNumero, also 12, holds C6's "0", ten digits and check digit. Multa
    // has two positions, so the fine goes as a whole percentage.
    static const LayoutRegistro l("C6 - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                  {18, 12, F::A, "Conta"},
                                                                                  {30, 8, F::Brancos, ""},
                                                                                  {38, 25, F::A, "NumeroDocumento"},
                                                                                  {63, 12, F::A, "NossoNumero"},
                                                                                  {75, 8, F::Brancos, ""},
                                                                                  {83, 3, F::N, "Banco"},
                                                                                  {86, 21, F::Brancos, ""},
                                                                                  {107, 2, F::N, "Carteira"},
                                                                                  {111, 10, F::A, "SeuNumero"},
                                                                                  {140, 8, F::Brancos, ""},
                                                                                  {157, 4, F::A, "Protesto"},
                                                                                  {193, 6, F::N, "DataMulta"},
                                                                                  {199, 7, F::Brancos, ""},
                                                                                  {350, 2, F::T, "UF"},
                                                                                  {352, 30, F::Brancos, ""},
                                                                                  {382, 1, F::A, "CodigoMulta"},
                                                                                  {383, 2, F::N, "Multa"},
                                                                                  {385, 1, F::Brancos, ""},
                                                                                  {386, 6, F::N, "DataMora"},
                                                                              });
    return l;
}

const LayoutRegistro& TVORaBancoC6::LayoutMensagem400()
{
    // Has no shared layout beneath it, so its rows must cover all 400 positions: four lines of 80
    // end at 321, the blanks at 365, and the sequence closes at 400. The lines start at the second
    // because the message's first line has no place in this record.
    static const LayoutRegistro l("C6 - mensagem CNAB 400", 400, {
                                                                     {1, 1, F::Literal, "2"},
                                                                     {2, 80, F::T, "Linha2"},
                                                                     {82, 80, F::T, "Linha3"},
                                                                     {162, 80, F::T, "Linha4"},
                                                                     {242, 80, F::T, "Linha5"},
                                                                     {322, 44, F::Brancos, ""},
                                                                     {366, 10, F::A, "SeuNumero"},
                                                                     {376, 6, F::N, "Vencimento"},
                                                                     {382, 13, F::N, "Valor"},
                                                                     {395, 6, F::N, "Sequencia"},
                                                                 });
    return l;
}

// A field's place in the finished line is its position here plus 400: EnderecoCedente, at 57,
// stands at 457. The 310 characters are joined to the 400 of detalhe400 in one element of the
// list, so the detail still counts as one record.
const LayoutRegistro& TVORaBancoPefisa::LayoutComplemento710()
{
    // Positions 401 to 710 of the detail, numbered here from 1.
    static const LayoutRegistro l("PEFISA - detalhe CNAB 400, posições 401-710", 310, {
                                                                                          {1, 2, F::N, "TipoInscricao"},
                                                                                          {3, 14, F::N, "CNPJCPF"},
                                                                                          {17, 40, F::T, "NomeCedente"},
                                                                                          {57, 40, F::T, "EnderecoCedente"},
                                                                                          {97, 15, F::T, "CidadeCedente"},
                                                                                          {112, 2, F::T, "UFCedente"},
                                                                                          {114, 8, F::N, "CEPCedente"},
                                                                                          {122, 120, F::A, "Email"},
                                                                                          {242, 6, F::N, "DataDesconto2"},
                                                                                          {248, 13, F::N, "ValorDesconto2"},
                                                                                          {261, 6, F::N, "DataDesconto3"},
                                                                                          {267, 13, F::N, "ValorDesconto3"},
                                                                                          {280, 1, F::A, "TipoPagamento"},
                                                                                          {281, 1, F::A, "TipoMinimo"},
                                                                                          {282, 13, F::N, "Minimo"},
                                                                                          {295, 13, F::N, "Maximo"},
                                                                                          {308, 1, F::Brancos, ""},
                                                                                          {309, 2, F::N, "QtdePagamentoParcial"},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoFibra::LayoutHeader400Fibra()
{
    // Only four places differ from the shared header. NomeCedente, NomeBanco and Data, which
    // GerarRegistroHeader400 also sets, keep their shared positions.
    static const LayoutRegistro l("FIBRA - header CNAB 400", kPadraoHeader400, {
                                                                                   {12, 15, F::A, "Servico"},
                                                                                   {27, 20, F::N, "CodigoCedente"},
                                                                                   {77, 3, F::Literal, "224"},
                                                                               });
    return l;
}

const LayoutRegistro& TVORaBancoFibra::LayoutDetalhe400Fibra()
{
    // TipoMulta and Multa stand side by side at 90 and at 91 to 103. The payer's name is limited
    // to 30 positions and the ten after it are blank. DiasMulta, Carteira, ValorIOF and
    // NomeAvalista are set by the caller too, but their places come from the shared detail.
    static const LayoutRegistro l("FIBRA - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                     {18, 20, F::A, "CodigoTransmissao"},
                                                                                     {38, 25, F::A, "NumeroDocumento"},
                                                                                     {63, 11, F::A, "NossoNumero"},
                                                                                     {74, 16, F::Brancos, ""},
                                                                                     {90, 1, F::A, "TipoMulta"},
                                                                                     {91, 13, F::N, "Multa"},
                                                                                     {111, 10, F::A, "SeuNumero"},
                                                                                     {140, 3, F::Literal, "224"},
                                                                                     {157, 4, F::A, "Protesto"},
                                                                                     {235, 30, F::T, "NomeSacado"},
                                                                                     {265, 10, F::Brancos, ""},
                                                                                     {350, 2, F::T, "UF"},
                                                                                     {394, 1, F::Literal, "0"},
                                                                                 });
    return l;
}

const LayoutRegistro& TVORaBancoFibra::LayoutNFe400()
{
    // Three invoices of 80 positions each, starting at 2, 82 and 162. GerarRegistrosNFe builds
    // each block whole, so an invoice's inner fields are not named here.
    static const LayoutRegistro l("FIBRA - notas fiscais (registro 4)", 400, {
                                                                                 {1, 1, F::Literal, "4"},
                                                                                 {2, 80, F::A, "Nota1"},
                                                                                 {82, 80, F::A, "Nota2"},
                                                                                 {162, 80, F::A, "Nota3"},
                                                                                 {242, 153, F::Brancos, ""},
                                                                                 {395, 6, F::N, "Sequencia"},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBancoFibra::LayoutMensagem400Fibra()
{
    // Changes just the first two positions; the five lines and the sequence keep the places of the
    // shared message record.
    static const LayoutRegistro l("FIBRA - mensagem CNAB 400", kPadraoMensagem400, {
                                                                                       {1, 2, F::Literal, "20"},
                                                                                   });
    return l;
}

const LayoutRegistro& TVORaBancoFibra::LayoutAvalista400()
{
    // Complete in itself, with no shared layout: after the blanks up to 121, the guarantor's data
    // run from 122 to 214 and the sequence takes the last six positions.
    static const LayoutRegistro l("FIBRA - avalista (registro 5)", 400, {
                                                                            {1, 1, F::Literal, "5"},
                                                                            {2, 120, F::Brancos, ""},
                                                                            {122, 2, F::N, "TipoAvalista"},
                                                                            {124, 14, F::N, "CNPJCPF"},
                                                                            {138, 40, F::T, "Endereco"},
                                                                            {178, 12, F::T, "Bairro"},
                                                                            {190, 8, F::N, "CEP"},
                                                                            {198, 15, F::T, "Cidade"},
                                                                            {213, 2, F::T, "UF"},
                                                                            {215, 180, F::Brancos, ""},
                                                                            {395, 6, F::N, "Sequencia"},
                                                                        });
    return l;
}

// ---------------------------------------------------------------- C6

TVORaBancoC6::TVORaBancoC6(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 336;
    Digito = 2;
    Nome = QStringLiteral("C6BANK");
    // With the 12 digits of the payee code, the wallet's 2 and the issuer's 1, these 10 make the
    // 25 positions of the free field. Pefisa inherits the value, and so does Fibra through it.
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    LayoutVersaoArquivo = 22;
    LayoutVersaoLote = 0;
    ModuloMultiplicadorInicial = 2;
    ModuloMultiplicadorFinal = 7;
}

QString TVORaBancoC6::ConverterDigitoModuloFinal()
{
    // Must follow a calculation, since it reads the state left in Modulo. Remainder 1 would need
    // the digit 10, which has two characters, so "P" stands for it.
    return Modulo.ModuloFinal() == 1 ? QStringLiteral("P") : QString::number(Modulo.DigitoFinal());
}

QString TVORaBancoC6::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // Payee code 12, our number 10, wallet 2 and issuer 1. Only the payee code is stripped to
    // digits and padded; the number and the wallet are joined as they are and must already have
    // their full widths.
    return padEsquerda(soDigitos(Cedente().CodigoCedente), 12) + t.NossoNumero() + t.Carteira() + emissor(Cedente());
}

QString TVORaBancoC6::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Printed without separators. The detail record sends the same text less the wallet: "0",
    // number and digit.
    return u'0' + t.Carteira() + t.NossoNumero() + CalcularDigitoVerificador(t);
}

double TVORaBancoC6::ConverterMultaPercentual(const TVORaTitulo& t)
{
    // When MultaValorFixo is set, PercentualMulta holds an amount in spite of its name, and it is
    // turned into a percentage of the title: 5.00 on 200.00 gives 2.5. A title without a positive
    // value gives 0, which avoids dividing by zero.
    if (!t.MultaValorFixo)
        return t.PercentualMulta;
    const double valor = t.ValorDocumento().toDouble();
    return valor > 0 ? t.PercentualMulta / valor * 100.0 : 0.0;
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoC6::TabelaDeOcorrencias() { return {&tabelas_c6::ocorrenciasC6(), c400}; }

// A kind the bank does not report has no code and reads "Ocorrência não identificada": it is
// never passed off as an entry confirmed.

QString TVORaBancoC6::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) { return tabelas_c6::motivo(t, codigo); }

// The same table fills both members of the pair, so the answer does not depend on which of the two
// is read.
TVORaBancoClass::CodigosDeRemessa TVORaBancoC6::InstrucoesDaRemessa() { return {tabelas_c6::remessaC6(), tabelas_c6::remessaC6()}; }

// The bank has no CNAB 240 layout: the engine's headers around empty lines would be a file no
// bank takes.
QString TVORaBancoC6::GerarRegistroHeader240(int) { recusarNaoImplementado("CNAB 240", Nome, Numero); }

// Appended to an empty list, this line becomes record 1 and the first title's detail gets sequence
// 2.
void TVORaBancoC6::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoCedente", c.CodigoCedente)
        .set("NomeCedente", c.Nome)
        .set("Banco", Numero)
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("Conta", c.Conta())
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Returns the line without appending it, so that Pefisa can attach its extra 310 positions first.
// The account, our number and acceptance are parameters because the banks differ: C6 passes its
// account, the number with "0" and digit, and "N"; Pefisa passes the transmission code, the bare
// number and DefineAceite's answer.
QString TVORaBancoC6::detalhe400(TVORaTitulo& t, const QString& conta, const QString& nossoNumero,
                                 const QString& aceite, int seq)
{
    Registro r(LayoutDetalhe400());
    camposDoDetalhe(r, t, aceite, seq);
    // The fine code is "2" for fixed fines too, since ConverterMultaPercentual has already made
    // them percentages. The result is rounded to a whole number, and under the default rounding
    // mode a half goes to the even side: 2.5 is sent as 2 and 3.5 as 4.
    r.set("Conta", conta)
        .set("NossoNumero", nossoNumero)
        .set("Banco", Numero)
        .set("Carteira", t.Carteira())
        .set("DataMulta", data6Desde2000(t.DataMulta))
        .set("CodigoMulta", t.PercentualMulta > 0 ? "2" : "0")
        .set("Multa", static_cast<qint64>(std::nearbyint(ConverterMultaPercentual(t))))
        .set("DataMora", data6Desde2000(t.DataMoraJuros));
    return maiusculasAscii(r.montar());
}

// Fills the fields common to the details of the three banks, whichever layout r was made with. A
// field name added here must therefore exist both in LayoutDetalhe400 and in
// LayoutDetalhe400Fibra, with their shared base counted in. It neither reads nor changes the list;
// the sequence comes from the caller.
void TVORaBancoC6::camposDoDetalhe(Registro& r, TVORaTitulo& t, const QString& aceite, int seq)
{
    const TVORaSacado& s = t.Sacado();
    r.set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", Cedente().CNPJCPF())
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("SeuNumero", t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", DefineEspecieDoc(t))
        .set("Aceite", aceite)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Protesto", InstrucoesProtesto(t))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", data6Desde2000(t.DataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", enderecoSacado(s))
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("DiasProtesto", t.DiasDeProtesto())
        .set("Sequencia", seq);
}

void TVORaBancoC6::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    // The arguments are evaluated before append runs, so sequencia still sees the list without
    // this detail: after the header alone it gives 2.
    ARemessa.append(detalhe400(t, Cedente().Conta(), u'0' + t.NossoNumero() + CalcularDigitoVerificador(t),
                               QStringLiteral("N"), sequencia(ARemessa)));
    // The size now includes the detail, and MontaInstrucoesCNAB400 adds 1 to it. With header and
    // detail in the list it receives 2 and the message becomes record 3.
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    // Empty text means no message record; nothing is appended, no number is spent, and the next
    // title follows without a gap.
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
}

QString TVORaBancoC6::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // The record begins at the message's second line, so a message of one line has nothing to put
    // in it and gives no record. A sixth line and those after it are not sent.
    if (t.Mensagem.size() < 2)
        return {};
    Registro r(LayoutMensagem400());
    // The title's own number, due date and value are repeated from the detail, so the message can
    // be matched to its title by more than its place in the file.
    r.set("Linha2", linhaMensagem(t, 1))
        .set("Linha3", linhaMensagem(t, 2))
        .set("Linha4", linhaMensagem(t, 3))
        .set("Linha5", linhaMensagem(t, 4))
        .set("SeuNumero", t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Sequencia", nRegistro + 1);
    return r.montar();
}

// ---------------------------------------------------------------- Pefisa

TVORaBancoPefisa::TVORaBancoPefisa(TVORaBanco* AOwner)
    : TVORaBancoC6(AOwner)
{
    // The C6 constructor has already run. What is not replaced here stays, such as the 10 digits
    // of our number, the wallet's 2 and the modulus weights.
    Numero = 174;
    Nome = QStringLiteral("PEFISA");
    TamanhoConta = 12;
}

QString TVORaBancoPefisa::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // The same order as C6's, but our number and the wallet are padded too, so short ones still
    // fill their 10 and 2 positions.
    return padEsquerda(soDigitos(Cedente().CodigoCedente), 12) + padEsquerda(t.NossoNumero(), 10)
        + padEsquerda(t.Carteira(), 2) + emissor(Cedente());
}

QString TVORaBancoPefisa::DefineEspecieDoc(const TVORaTitulo& t)
{
    // The codes skip numbers, so each is written out instead of being derived from its place. They
    // are not the same as Fibra's: "NP" is 03 here and 02 there, "DS" is 02 here and 12 there.
    return especieDaTabela({{"DM", "01"}, {"DS", "02"}, {"NP", "03"}, {"NS", "04"}, {"REC", "05"}, {"LC", "06"}, {"FC", "07"}, {"CN", "08"}, {"CT", "09"}, {"CQ", "10"}, {"CS", "11"}, {"MS", "12"}, {"ND", "13"}, {"DD", "15"}, {"CPS", "17"}, {"FT", "31"}, {"OUT", "99"}},
                           t.EspecieDoc);
}

void TVORaBancoPefisa::EhObrigatorioAgenciaDV() { }

// No kind has a text here, while the two functions below translate codes in both directions
// through Pefisa's own table.
QString TVORaBancoPefisa::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia) { return {}; }
TVORaTipoOcorrencia TVORaBancoPefisa::CodOcorrenciaToTipo(int codigo) { return tabelas_c6::ocorrenciasPefisa().tipo(c400, codigo); }
QString TVORaBancoPefisa::TipoOCorrenciaToCod(TVORaTipoOcorrencia t) { return tabelas_c6::ocorrenciasPefisa().codigo(c400, t); }
TVORaBancoClass::CodigosDeRemessa TVORaBancoPefisa::InstrucoesDaRemessa() { return {tabelas_c6::remessaPefisa(), tabelas_c6::remessaPefisa()}; }

QString TVORaBancoPefisa::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Differs from C6's printed form by the blank before the check digit.
    return u'0' + t.Carteira() + t.NossoNumero() + u' ' + CalcularDigitoVerificador(t);
}

QString TVORaBancoPefisa::MontarCampoCodigoCedente(const TVORaTitulo&) { return Cedente().CodigoCedente; }

QString TVORaBancoPefisa::GerarRegistroHeader240(int) { throw Erro(QStringLiteral("Não implementado CNAB240")); }

QString TVORaBancoPefisa::ConverterTipoPagamento(TTipo_Pagamento t)
{
    // The three named kinds have codes of their own, and every other value is sent as "1".
    switch (t) {
    case tpAceita_Valores_entre_Minimo_Maximo: return QStringLiteral("2");
    case tpSomente_Valor_Minimo: return QStringLiteral("4");
    case tpNao_Aceita_Valor_Divergente: return QStringLiteral("3");
    default: return QStringLiteral("1");
    }
}

QString TVORaBancoPefisa::valorDecimal(Currency v)
{
    // Built from the fixed-point value itself: the machine's locale never picks the separator.
    const qint64 raw = v.raw();
    // The sign is set aside because in C++ the remainder of a negative number is negative and
    // would put a second minus in the fraction. It is put back at the end, which also keeps it for
    // values such as -0,5, whose whole part is 0.
    const qint64 absoluto = raw < 0 ? -raw : raw;
    QString texto = QString::number(absoluto / Currency::Escala);
    // Padded with zeros on the left to the full number of decimals, or 12.05 would read as 12,5.
    // With four decimals its fraction is "0500", which the trimming below turns into "05", giving
    // "12,05".
    QString fracao = QStringLiteral("%1").arg(absoluto % Currency::Escala, Currency::Decimais, 10, QLatin1Char('0'));
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    // A whole value has lost all its fraction digits by now and is written without a comma: 100
    // gives "100".
    if (!fracao.isEmpty())
        texto += u',' + fracao;
    return raw < 0 ? u'-' + texto : texto;
}

void TVORaBancoPefisa::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    // Built before anything is appended, so its sequence is the number this title's detail will
    // have in the list.
    const QString inicio = detalhe400(t, c.CodigoTransmissao, t.NossoNumero(), DefineAceite(t), sequencia(ARemessa));
    Registro r(LayoutComplemento710());
    r.set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("NomeCedente", c.Nome)
        .set("EnderecoCedente", c.Logradouro + u' ' + c.NumeroRes + u' ' + c.Complemento)
        .set("CidadeCedente", c.Cidade)
        .set("UFCedente", c.UF)
        .set("CEPCedente", cep8Curto(c.CEP))
        .set("Email", t.Sacado().Email)
        .set("DataDesconto2", data6Desde2000(t.DataDesconto2))
        .set("ValorDesconto2", centavosCurto(t.ValorDesconto2))
        .set("DataDesconto3", data6Desde2000(t.DataDesconto3))
        .set("ValorDesconto3", centavosCurto(t.ValorDesconto3))
        .set("TipoPagamento", ConverterTipoPagamento(t.TipoPagamento))
        .set("TipoMinimo", t.PercentualMinPagamento() > Currency() ? "P" : "V")
        .set("Minimo", valorDecimal(t.ValorMinPagamento() > Currency() ? t.ValorMinPagamento() : t.PercentualMinPagamento()))
        .set("Maximo", valorDecimal(t.ValorMaxPagamento() > Currency() ? t.ValorMaxPagamento() : t.PercentualMaxPagamento()))
        .set("QtdePagamentoParcial", t.QtdePagamentoParcial);
    // Both halves go in as one element. Appended apart, they would count as two records and the
    // message after them would be numbered one too high.
    ARemessa.append(inicio + maiusculasAscii(r.montar()));
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
}

// ---------------------------------------------------------------- Fibra

TVORaBancoFibra::TVORaBancoFibra(TVORaBanco* AOwner)
    : TVORaBancoPefisa(AOwner)
{
    // Pefisa's constructor has just set the account to 12 positions, so the 7 has to be given
    // again. The wallet grows to 3 because the free field and the printed number use its numeric
    // form, such as 110.
    Numero = 224;
    Nome = QStringLiteral("FIBRA");
    TamanhoConta = 7;
    TamanhoCarteira = 3;
}

// Gives the numeric form used in the bar code and the printed number: "D" becomes 110 and "6"
// becomes 121. A title may hold either form, since anything else, 110 and 121 included, passes
// unchanged.
QString TVORaBancoFibra::DefineCarteira(const TVORaTitulo& t)
{
    if (t.Carteira() == u"D")
        return QStringLiteral("110");
    if (t.Carteira() == u"6")
        return QStringLiteral("121");
    return t.Carteira();
}

QString TVORaBancoFibra::DefineCarteiraRemessa(const TVORaTitulo& t)
{
    // The reverse of DefineCarteira, for the detail record: 110 goes as "D" and 121 as "6". A
    // title that already holds the short form keeps it through the default.
    switch (paraInteiro(t.Carteira())) {
    case 110: return QStringLiteral("D");
    case 121: return QStringLiteral("6");
    default: return t.Carteira();
    }
}

QString TVORaBancoFibra::DefineTipoMulta(const TVORaTitulo& t)
{
    // Without a positive fine the type is "0", whatever MultaValorFixo says. Otherwise "1" is a
    // percentage and "2" an amount.
    if (t.PercentualMulta <= 0)
        return QStringLiteral("0");
    return t.MultaValorFixo ? QStringLiteral("2") : QStringLiteral("1");
}

// Agency (4), wallet (3), operation (7), the title's 10-digit our number and its check digit: 25
// positions. The bank's own description keeps the our number in 11, which with the digit would be
// 26 and no bar code; the title's our number never has more than 10 digits, so the eleventh
// (always a leading zero) is the one left out.
QString TVORaBancoFibra::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // The wallet goes through DefineCarteira first, so "D" enters as 110 and fills the three
    // positions. Padding widens a short part but does not cut a long one, so the agency and the
    // operation must not exceed 4 and 7 characters.
    return padEsquerda(c.Agencia(), 4) + padEsquerda(DefineCarteira(t), 3) + padEsquerda(c.Operacao, 7)
        + padEsquerda(t.NossoNumero(), 10) + CalcularDigitoVerificador(t);
}

QString TVORaBancoFibra::DefineEspecieDoc(const TVORaTitulo& t)
{
    return especieDaTabela({{"DM", "01"}, {"NP", "02"}, {"CQ", "03"}, {"LC", "04"}, {"REC", "05"}, {"AS", "08"}, {"DS", "12"}, {"CC", "31"}, {"OUT", "99"}},
                           t.EspecieDoc);
}

// With Pefisa's empty check for the agency inherited, Fibra demands neither digit.
void TVORaBancoFibra::EhObrigatorioContaDV() { }

// Fibra gives no description, no code and no reason text: these three answer with empty text for
// every kind, in place of the tables inherited from the other two banks.
QString TVORaBancoFibra::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia) { return {}; }
QString TVORaBancoFibra::TipoOCorrenciaToCod(TVORaTipoOcorrencia) { return {}; }
QString TVORaBancoFibra::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int) { return {}; }
TVORaBancoClass::CodigosDeRemessa TVORaBancoFibra::InstrucoesDaRemessa() { return {tabelas_c6::remessaFibra(), tabelas_c6::remessaFibra()}; }

QString TVORaBancoFibra::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // The wallet is shown in its numeric form, so a title typed with "D" prints 110, the same as
    // in its bar code.
    return Cedente().Agencia() + u'/' + DefineCarteira(t) + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

// The remittance number is not used: the parameter has no name and no field of this header
// receives it.
void TVORaBancoFibra::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    Registro r(LayoutHeader400Fibra());
    r.set("Servico", "COBRANCA")
        .set("CodigoCedente", Cedente().CodigoCedente)
        .set("NomeCedente", Cedente().Nome)
        .set("NomeBanco", "FIBRA")
        .set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Five message lines of 69 characters after "20", closed at 400 with the sequence number like
// every other record of the file.
QString TVORaBancoFibra::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // One line is enough here, unlike in C6, because this record starts at the message's first
    // line.
    if (t.Mensagem.isEmpty())
        return {};
    Registro r(LayoutMensagem400Fibra());
    r.set("Linha1", linhaMensagem(t, 0))
        .set("Linha2", linhaMensagem(t, 1))
        .set("Linha3", linhaMensagem(t, 2))
        .set("Linha4", linhaMensagem(t, 3))
        .set("Linha5", linhaMensagem(t, 4))
        .set("Sequencia", nRegistro + 1);
    return r.montar();
}

void TVORaBancoFibra::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& a = s.SacadoAvalista;
    int diasMulta = 0;
    // Either date missing leaves 0 days. A fine date before the due date would give a negative
    // count, which the maximum turns into 0; due on 10 March and fine on 12 March gives 2.
    if (t.DataMulta.isValid() && t.Vencimento().isValid())
        diasMulta = std::max(0, diasCorridos(t.Vencimento(), t.DataMulta));
    Registro r(LayoutDetalhe400Fibra());
    // Calls the shared filling directly and not through detalhe400, which always builds C6's
    // layout.
    camposDoDetalhe(r, t, DefineAceite(t), sequencia(ARemessa));
    // Our number goes without its check digit. The fine is in hundredths, so 2% is 200 and a fixed
    // 5.00 is 500, with TipoMulta telling them apart. The wallet is sent in its short form, the
    // opposite of the bar code.
    r.set("CodigoTransmissao", c.CodigoTransmissao)
        .set("NossoNumero", t.NossoNumero())
        .set("TipoMulta", DefineTipoMulta(t))
        .set("Multa", t.PercentualMulta > 0 ? static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)) : 0)
        .set("DiasMulta", diasMulta)
        .set("Carteira", DefineCarteiraRemessa(t))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("NomeAvalista", a.NomeAvalista);
    // The order from here on is detail, message, invoices and guarantor. Each is appended before
    // the next takes its number from the list, so moving a call also changes the sequence numbers.
    ARemessa.append(maiusculasAscii(r.montar()));
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
    GerarRegistrosNFe(t, ARemessa);
    if (!s.Email.isEmpty() || !a.CNPJCPF.isEmpty()) {
        // Numbered after the invoices are in the list: with header, detail, message and one
        // invoice record before it, this one is 5.
        Registro av(LayoutAvalista400());
        av.set("TipoAvalista", DefineTipoSacadoAvalista(t))
            .setSoDigitos("CNPJCPF", a.CNPJCPF)
            .set("Endereco", a.Logradouro + u' ' + a.Numero + u' ' + a.Complemento)
            .set("Bairro", a.Bairro)
            .set("CEP", cep8Curto(a.CEP))
            .set("Cidade", a.Cidade)
            .set("UF", a.UF)
            .set("Sequencia", sequencia(ARemessa));
        ARemessa.append(maiusculasAscii(av.montar()));
    }
}

void TVORaBancoFibra::GerarRegistrosNFe(const TVORaTitulo& t, QStringList& ARemessa)
{
    static const char* const kNotas[] = {"Nota1", "Nota2", "Nota3"};
    const std::vector<TVORaDadosNFe>& notas = t.ListaDadosNFe();
    // One record for each group of three invoices: seven make three records holding 3, 3 and 1. A
    // title without invoices writes none.
    for (std::size_t inicio = 0; inicio < notas.size(); inicio += 3) {
        Registro r(LayoutNFe400());
        for (std::size_t k = 0; k < 3; ++k) {
            // The filling of an unused place: 15 blanks where the number would be and 65 zeros for
            // the value, date and key, 13 + 8 + 44. It stays as it is when the last group has
            // fewer than three invoices.
            QString bloco = QString(15, u' ') + QString(65, u'0');
            if (inicio + k < notas.size()) {
                const TVORaDadosNFe& n = notas[inicio + k];
                // Each part is checked for its width: a long number or key would push the next
                // invoice out of its place.
                const QString numero = padDireita(n.NumNFe, 15), valor = padEsquerda(centavos(n.ValorNFe), 13),
                              chave = padEsquerda(n.ChaveNFe, 44);
                // Shorter parts have just been padded to their exact width, so a size that differs
                // here can only be a longer one.
                if (numero.size() != 15 || valor.size() != 13 || chave.size() != 44)
                    throw Erro(QStringLiteral("%1: a nota fiscal \"%2\" do título %3 não cabe no registro 4 "
                                              "(número até 15 caracteres, valor até 13 dígitos, chave até 44).")
                                   .arg(Nome, n.NumNFe, t.NumeroDocumento));
                // 15 + 13 + 8 + 44 make the 80 positions of one block.
                bloco = numero + valor + data8(n.EmissaoNFe) + chave;
            }
            r.set(kNotas[k], bloco);
        }
        // Taken inside the loop, after the previous group was appended, so consecutive invoice
        // records get consecutive numbers.
        r.set("Sequencia", sequencia(ARemessa));
        ARemessa.append(r.montar());
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoC6)
QUOREL_CLASSE_DE_BANCO(TVORaBancoPefisa)
QUOREL_CLASSE_DE_BANCO(TVORaBancoFibra)

} // namespace quorel::bancos
