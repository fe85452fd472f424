/*
 * Builds slips for Banco Safra, both under its own number and through Bradesco, and writes and
 * reads their bank files. Each record is described by a table of start, length, format and field
 * name laid over a shared standard layout, and a Registro filled by name turns it into text. In a
 * CNAB 400 remittance the header starts m_totais, each title adds to it and the trailer closes
 * with it. The CNAB 240 path keeps its own record sequence and per-category counts and values,
 * which its header clears, so header, titles and trailer must be called in that order. The return
 * readers check the bank and the payee before they hand the remaining lines to the shared detail
 * readers.
 */
#include "finance/banks/bancosafra.h"

#include "base/errors.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>
#include <cstdlib>

namespace quorel::bancos {

namespace {

using F = Formato;
using namespace correspondentes;

// The last n characters of a text, zero-filled on the left to n.
QString ultimos(const QString& s, int n) { return padEsquerda(s.right(n), n); }

// "01REMESSA01COBRANCA", the company code (027-040) and "422 BANCO SAFRA": both Safra layouts.
const LayoutRegistro& header400Safra()
{
    // Each entry gives the first position, counted from 1, and the length, so {27, 14} covers
    // 027-040. Names that are set but not listed here, such as NomeCedente and Data, come from
    // kPadraoHeader400. The local static is built on the first call and then shared, so callers
    // may keep the reference.
    static const LayoutRegistro l("Banco Safra - header CNAB 400", kPadraoHeader400, {
                                                                                         {1, 19, F::Literal, "01REMESSA01COBRANCA"},
                                                                                         {20, 7, F::Brancos, ""},
                                                                                         {27, 14, F::N, "CodigoEmpresa"},
                                                                                         {77, 3, F::Literal, "422"},
                                                                                         {80, 15, F::Literal, "BANCO SAFRA    "},
                                                                                         {101, 291, F::Brancos, ""},
                                                                                         {392, 3, F::N, "NumeroRemessa"},
                                                                                     });
    return l;
}

// Shared by the direct and the Bradesco variants, which differ in the company code alone: the
// direct one composes it from agency and account, the other sends the payee's registered code. The
// totals come in by reference because each bank object owns its own.
void gerarHeader400(TVORaBancoClass& b, correspondentes::Totais400& totais, int numero, const QString& empresa,
                    QStringList& remessa)
{
    // Has to run before numeroTresDigitos is read below, and before any title is added, since it
    // ties the totals to this remittance number.
    totais.iniciar(numero);
    Registro r(header400Safra());
    r.set("CodigoEmpresa", empresa)
        .set("NomeCedente", b.Cedente().Nome)
        .set("Data", data6Curto(b.Boleto().agora().date()))
        .set("NumeroRemessa", totais.numeroTresDigitos());
    // The header is appended to the list itself, so a list that was empty now has size 1. The
    // detail records depend on that for their sequence.
    remessa.append(maiusculasAscii(r.montar()));
}

// The CNAB 240 records take one digit here, where the CNAB 400 detail takes "01" or "02". Every
// type other than pFisica is sent as a company.
QString inscricao240(const TVORaCedente& c) { return c.TipoInscricao == pFisica ? QStringLiteral("1") : QStringLiteral("2"); }

// Stricter than the payee's version: a person type without a code is refused, and campo tells the
// user which segment and position was at fault.
QString pessoa240(const QString& banco, TVORaPessoa p, const char* campo)
{
    switch (p) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    case pOutras: return QStringLiteral("9");
    // This branch returns no value, so it relies on recusarSemCodigo never coming back to the
    // caller.
    default: recusarSemCodigo(banco, campo, "nenhum");
    }
}

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoSafra::LayoutHeader400() { return header400Safra(); }

// The detail record of the direct variant. Fields the table does not name, such as Vencimento,
// Valor and Sequencia, keep the place the standard layout gives them, so an entry belongs here
// when Safra moves, resizes or fixes a field.
const LayoutRegistro& TVORaBancoSafra::LayoutDetalhe400()
{
    // NossoNumero takes nine places, eight digits and the check digit. MultaOuAbatimento is one
    // field of thirteen places (206-218) that carries either a fine or a rebate;
    // GerarRegistroTransacao400 decides which and must deliver text of that width.
    static const LayoutRegistro l("Banco Safra - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                           {18, 14, F::N, "CodigoEmpresa"},
                                                                                           {32, 6, F::Brancos, ""},
                                                                                           {63, 9, F::N, "NossoNumero"},
                                                                                           {72, 30, F::Brancos, ""},
                                                                                           {102, 3, F::Literal, "000"},
                                                                                           {105, 1, F::Brancos, ""},
                                                                                           {106, 2, F::N, "Instrucao3"},
                                                                                           {140, 3, F::N, "Banco"},
                                                                                           {206, 13, F::N, "MultaOuAbatimento"},
                                                                                           {219, 2, F::N, "TipoSacado"},
                                                                                           {315, 10, F::T, "Bairro"},
                                                                                           {325, 2, F::Brancos, ""},
                                                                                           {382, 7, F::Brancos, ""},
                                                                                           {389, 3, F::Literal, "422"},
                                                                                           {392, 3, F::N, "NumeroRemessa"},
                                                                                       });
    return l;
}

// File header. The agency (053-057) and its digit (058) are separate fields, and LerRetorno240
// reads them back from the same positions.
const LayoutRegistro& TVORaBancoSafra::LayoutHeaderArquivo240()
{
    // The layout version at 164-166 is not in this table: it is set as VersaoArquivo from the
    // constructor's value, and the literal at 167 follows it directly.
    static const LayoutRegistro l("Banco Safra - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                           {4, 5, F::Literal, "00000"},
                                                                                                           {18, 1, F::N, "TipoInscricao"},
                                                                                                           {33, 20, F::N, "CodigoCedente"},
                                                                                                           {53, 5, F::A, "Agencia"},
                                                                                                           {58, 1, F::R, "AgenciaDigito"},
                                                                                                           {71, 1, F::R, "ContaDigito"},
                                                                                                           {103, 30, F::Literal, "BANCO SAFRA S/A               "},
                                                                                                           {167, 5, F::Literal, "01600"},
                                                                                                       });
    return l;
}

// The payee fields sit one position further right than in the file header: the agency is at 054
// here and at 053 there. The two tables cannot share these entries.
const LayoutRegistro& TVORaBancoSafra::LayoutHeaderLote240()
{
    // The literal at 004-011 fixes the lot number as well, which is why a file holds a single lot
    // and the trailer can count one lot header and one lot trailer.
    static const LayoutRegistro l("Banco Safra - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                     {4, 8, F::Literal, "00011R01"},
                                                                                                     {18, 1, F::N, "TipoInscricao"},
                                                                                                     {34, 20, F::N, "CodigoCedente"},
                                                                                                     {54, 5, F::A, "Agencia"},
                                                                                                     {59, 1, F::R, "AgenciaDigito"},
                                                                                                     {72, 1, F::R, "ContaDigito"},
                                                                                                     {200, 8, F::N, "DataCredito"},
                                                                                                 });
    return l;
}

// Segment P carries the title itself: payee account, amounts, dates, interest, discount and
// protest. It is the one segment written for every movement.
const LayoutRegistro& TVORaBancoSafra::LayoutSegmentoP()
{
    // CodigoJuros, DataJuros and ValorJuros lie side by side at 118-141 and have to agree with one
    // another. GerarRegistroTransacao240 works them out together before it fills the record.
    static const LayoutRegistro l("Banco Safra - segmento P", kPadraoSegmentoP, {
                                                                                    {4, 5, F::Literal, "00013"},
                                                                                    {14, 2, F::Literal, "P "},
                                                                                    {18, 5, F::A, "Agencia"},
                                                                                    {23, 1, F::R, "AgenciaDigito"},
                                                                                    {36, 1, F::R, "ContaDigito"},
                                                                                    {59, 1, F::N, "FormaCadastro"},
                                                                                    {60, 1, F::N, "TipoDocumento"},
                                                                                    {61, 1, F::N, "Caracteristica"},
                                                                                    {62, 1, F::Literal, "2"},
                                                                                    {101, 5, F::A, "AgenciaCobradora"},
                                                                                    {118, 1, F::A, "CodigoJuros"},
                                                                                    {119, 8, F::N, "DataJuros"},
                                                                                    {127, 15, F::N, "ValorJuros"},
                                                                                    {142, 1, F::N, "CodigoDesconto"},
                                                                                    {228, 12, F::Literal, "090000000000"},
                                                                                });
    return l;
}

// Segment Q carries the payer and the guarantor, and repeats our number at 213-232 so that it can
// be matched with segment P.
const LayoutRegistro& TVORaBancoSafra::LayoutSegmentoQ()
{
    // TipoAvalista is a numeric field that must be filled even when the title has no guarantor;
    // the caller then sends "0".
    static const LayoutRegistro l("Banco Safra - segmento Q", kPadraoSegmentoQ, {
                                                                                    {4, 5, F::Literal, "00013"},
                                                                                    {14, 2, F::Literal, "Q "},
                                                                                    {18, 1, F::N, "TipoSacado"},
                                                                                    {154, 1, F::N, "TipoAvalista"},
                                                                                    {210, 3, F::N, "BancoCorrespondente"},
                                                                                    {213, 20, F::A, "NossoNumero"},
                                                                                    {233, 8, F::Brancos, ""},
                                                                                });
    return l;
}

// Segment R carries the fine and two messages. The 48 places from 018 to 065 are zeros, so nothing
// about further discounts is sent through it.
const LayoutRegistro& TVORaBancoSafra::LayoutSegmentoR()
{
    // The fine's date is not listed because its place comes from the standard layout, between
    // CodigoMulta at 066 and Multa at 075: eight places, 067-074.
    static const LayoutRegistro l("Banco Safra - segmento R", kPadraoSegmentoR, {
                                                                                    {4, 5, F::Literal, "00013"},
                                                                                    {14, 2, F::Literal, "R "},
                                                                                    {18, 48, F::Zeros, ""},
                                                                                    {66, 1, F::N, "CodigoMulta"},
                                                                                    {75, 15, F::N, "Multa"},
                                                                                    {180, 61, F::Brancos, ""},
                                                                                });
    return l;
}

// Four pairs of count and value, one for each title category. Their order is the order of the
// indexes in m_quantidade and m_valor, so neither may be rearranged alone.
const LayoutRegistro& TVORaBancoSafra::LayoutTrailerLote240()
{
    // Each pair takes 6 + 17 places, so the pairs start at 024, 047, 070 and 093 and end at 115.
    // Changing one width shifts all that follow.
    static const LayoutRegistro l("Banco Safra - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                       {4, 5, F::Literal, "00015"},
                                                                                                       {24, 6, F::N, "QtdSimples"},
                                                                                                       {30, 17, F::N, "ValorSimples"},
                                                                                                       {47, 6, F::N, "QtdVinculada"},
                                                                                                       {53, 17, F::N, "ValorVinculada"},
                                                                                                       {70, 6, F::N, "QtdCaucionada"},
                                                                                                       {76, 17, F::N, "ValorCaucionada"},
                                                                                                       {93, 6, F::N, "QtdDescontada"},
                                                                                                       {99, 17, F::N, "ValorDescontada"},
                                                                                                   });
    return l;
}

// Closes the file. Apart from the bank number, its one computed value is the record count, which
// includes the headers and trailers of both levels.
const LayoutRegistro& TVORaBancoSafra::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("Banco Safra - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                             {4, 5, F::Literal, "99999"},
                                                                                                             {30, 6, F::Literal, "000000"},
                                                                                                         });
    return l;
}

// ---------------------------------------------------------------- Safra: slip

TVORaBancoSafra::TVORaBancoSafra(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // These sizes are working values, not just descriptions: LerRetorno400 cuts the account out of
    // the return with TamanhoConta, so changing it would make the reader take other columns.
    Numero = 422;
    Digito = 7;
    Nome = QStringLiteral("Banco Safra");
    TamanhoAgencia = 5;
    TamanhoConta = 8;
    TamanhoCarteira = 1;
    TamanhoMaximoNossoNum = 9;
    // The two versions are written into the CNAB 240 headers as they stand. They go with the
    // tables above and should change along with them.
    LayoutVersaoArquivo = 87;
    LayoutVersaoLote = 45;
}

// Modulo 11 digit of our number, without agency or wallet. It closes the number on the slip, in
// the barcode and in the remittance, so a change here touches all of them at once.
QString TVORaBancoSafra::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // A plain 11 - r would give two digits for the remainders 0 and 1 (11 and 10), so these become
    // "1" and "0". Any other remainder gives a single digit: 4 gives 7, and 10 gives 1.
    const int r = restoModulo11(t.NossoNumero(), 9);
    if (r == 0)
        return QStringLiteral("1");
    return r == 1 ? QStringLiteral("0") : QString::number(11 - r);
}

// The one source of the nine-character number used by the slip, the barcode and both remittances.
// The sequence is brought to eight places and the digit follows.
QString TVORaBancoSafra::NossoNumeroComDigito(const TVORaTitulo& t)
{
    // The field description names the document, so that a refused number can be traced to its
    // title.
    const QString campo = QStringLiteral("o nosso número do título %1 (8 dígitos e o dígito verificador)")
                              .arg(t.NumeroDocumento.trimmed());
    // The bytes returned by toUtf8 live until the end of this full expression, so the pointer
    // stays valid during the call. It must not be stored in a variable first.
    return numeroNoCampo(Nome, campo.toUtf8().constData(), t.NossoNumero(), 8) + CalcularDigitoVerificador(t);
}

// The free field of the barcode has 25 positions: 1 for "7", 5 for the agency, 8 for the account,
// 1 for its digit, 9 for our number with its digit and 1 for the closing "2".
QString TVORaBancoSafra::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // An agency longer than five characters keeps its last five, and a shorter one gets zeros on
    // the left: 1234 becomes 01234. The account is padded as well, so that the parts after it keep
    // their positions.
    return u'7' + ultimos(c.Agencia(), 5) + padEsquerda(c.Conta(), 8) + padEsquerda(c.ContaDigito, 1)
        + NossoNumeroComDigito(t) + u'2';
}

QString TVORaBancoSafra::MontarCampoNossoNumero(const TVORaTitulo& t) { return NossoNumeroComDigito(t); }

// Same parts as the company code, with a separator for reading: agency 1234, account 56789 and
// digit 0 print as "01234 / 000567890".
QString TVORaBancoSafra::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return ultimos(c.Agencia(), 5) + QStringLiteral(" / ") + padEsquerda(c.Conta(), 8) + padEsquerda(c.ContaDigito, 1);
}

// ---------------------------------------------------------------- Safra: CNAB 400

void TVORaBancoSafra::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    // The company code is 5 + 8 + 1 = 14 digits and fills 027-040 exactly. Agency 1234, account
    // 56789 and digit 0 give 01234000567890. The details repeat it at 018-031.
    const TVORaCedente& c = Cedente();
    gerarHeader400(*this, m_totais, NumeroRemessa,
                   ultimos(c.Agencia(), 5) + padEsquerda(c.Conta(), 8) + padEsquerda(c.ContaDigito, 1), ARemessa);
}

// Writes one title as one record. It needs the header to be in ARemessa already, both for the
// sequence and for the remittance number kept in m_totais.
void TVORaBancoSafra::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString ocorrencia = CodigoRemessa400(t.OcorrenciaOriginal.Tipo);
    // Read as a number because the same value does two jobs below: it is written at 106-107, and
    // from 1 upwards it also forces the second instruction to "10".
    const int instrucao3 = static_cast<int>(paraInteiro(t.Instrucao3()));
    // The fine goes in the rebate's place only for an entry whose instruction asks for it.
    const bool multa = ocorrencia == u"01" && t.PercentualMulta > 0
        && (t.Instrucao1.startsWith(QLatin1StringView("16")) || t.Instrucao2.startsWith(QLatin1StringView("16")));
    // The fine must fill the thirteen places by itself: six for the date, four for the rate in
    // hundredths and three zeros. A rate of 2% becomes 200 and then "0200". The padding is
    // explicit because these digits sit in the middle of the field. Without a fine the field holds
    // the rebate in cents.
    const QString multaOuAbatimento = multa
        ? data6(t.DataMulta) + padEsquerda(QString::number(std::llround(t.PercentualMulta * 100.0)), 4)
            + QStringLiteral("000")
        : centavos(t.ValorAbatimento);
    // The values come in as text or integers already scaled: money in cents and dates in the short
    // form. An unset discount date goes as "0", so the field stays numeric.
    Registro r(LayoutDetalhe400());
    r.set("TipoInscricao", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoEmpresa", ultimos(c.Agencia(), 5) + padEsquerda(c.Conta(), 8) + padEsquerda(c.ContaDigito, 1))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", NossoNumeroComDigito(t))
        .set("Instrucao3", instrucao3)
        .set("Carteira", t.Carteira())
        .set("Ocorrencia", ocorrencia)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Banco", VORaBanco->Numero())
        .set("Especie", especie400(t.EspecieDoc, especiesSafra(), false).left(2)) // "DMI" goes as "DM"
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", instrucao3 >= 1 ? QStringLiteral("10") : t.Instrucao2.trimmed())
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("MultaOuAbatimento", multaOuAbatimento)
        .set("TipoSacado", tipoSacado(s.Pessoa, "03"))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF);
    // The payer's address is filled by a helper shared with other banks, which hands the record
    // back so that the chain goes on. The sequence is the list size plus one: with the header
    // alone in the list, the first title is record 2.
    enderecoSacado400(r, s)
        .set("NomeAvalista", s.Avalista())
        .set("NumeroRemessa", m_totais.numeroTresDigitos())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
    // Added after the record was built and appended, so a title refused on the way does not enter
    // the totals of the trailer.
    m_totais.somar(t.ValorDocumento());
}

// Must come after the last title, because it writes what m_totais has gathered since the header.
void TVORaBancoSafra::GerarRegistroTrailler400(QStringList& ARemessa) { gerarTrailerComTotais(m_totais, ARemessa); }

// Takes the file's identity from the header and the payee's account from the first title record,
// validates both, and then reads the titles.
void TVORaBancoSafra::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.at(0);
    ConferirBancoRetorno(posicao(h, 77, 3));
    // Agency, account and taxpayer number come from the second line, so a file with a header alone
    // is refused here, before at(1) is reached.
    if (ARetorno.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));
    const QString empresa = posicao(h, 27, 14).trimmed().toString();
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    b.DataArquivo = data6Retorno(posicao(h, 95, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 392, 3)));
    // The first detail stands for the whole file: the payee is checked against this record, not
    // against each one.
    const LinhaRetorno d1 = ARetorno.at(1);
    const QString agencia = posicao(d1, 18, 5).trimmed().toString();
    const QString agenciaDigito = posicao(d1, 22, 1).trimmed().toString();
    const QString conta = posicao(d1, 23, TamanhoConta).trimmed().toString();
    const QString contaDigito = posicao(d1, 31, 1).toString();
    // The file zero-fills the account to eight places; the payee's is compared by its digits.
    ValidarDadosRetorno(agencia, conta.isEmpty() ? conta : QString::number(paraInteiro(conta)), QString());
    TVORaCedente& c = b.Cedente;
    // The registered code is zero-filled to fourteen places before comparing, since the file
    // carries it at full width. The check is skipped when the payee is to be learned from the
    // file, as there is nothing to compare with yet.
    if (!b.LeCedenteRetorno && empresa != padEsquerda(c.CodigoCedente, 14))
        throw Erro(QStringLiteral("Código da Empresa do arquivo inválido"));
    // Taken from the file in both modes, even when the rest of the payee is left as registered. A
    // value other than 1 counts as a company.
    c.TipoInscricao = paraInteiro(posicao(d1, 2, 2)) == 1 ? pFisica : pJuridica;
    // From here on the payee is overwritten with what the file says. It comes after the checks, so
    // a file of another bank or payee does not alter the registered data.
    if (b.LeCedenteRetorno) {
        // The layout keeps the payee of a file whose CNPJ/CPF does not check, as the bank sent it.
        try {
            c.setCNPJCPF(posicao(d1, 4, 14).toString());
        } catch (const Erro&) {
        }
        c.CodigoCedente = empresa;
        c.Nome = nome;
        c.setAgencia(agencia);
        c.AgenciaDigito = agenciaDigito;
        c.setConta(conta);
        c.ContaDigito = contaDigito;
    }
    // The file gives the sequence and its digit at 063-071: the title is the sequence.
    lerDetalhes400(*this, ARetorno, {8, 105, 3, true, false, true, true});
}

// ---------------------------------------------------------------- Safra: CNAB 240

QString TVORaBancoSafra::EspecieCnab240(const QString& especie)
{
    // Each row pairs the abbreviation with its CNAB 240 code. The search accepts either, so "DM"
    // and "02" both return "02".
    static const CodigoEspecie kNomes[] = {{"DM", "02"}, {"DS", "04"}, {"NP", "12"}, {"NR", "13"}, {"RC", "17"}, {"AP", "20"}, {"CH", "97"}, {"ND", "98"}};
    // Surrounding spaces are ignored but case is not: "dm" is refused. The exception stops the
    // title before any sequence number has been spent on it.
    const QString e = especie.trimmed();
    for (const CodigoEspecie& c : kNomes)
        if (e == QLatin1StringView(c.nome) || e == QLatin1StringView(c.codigo))
            return QLatin1StringView(c.codigo).toString();
    throw Erro(QStringLiteral("Espécie de documento informada incorretamente!"));
}

// Starts a CNAB 240 file and returns two records in one string, the file header and the lot
// header, separated by a line break.
QString TVORaBancoSafra::GerarRegistroHeader240(int NumeroRemessa)
{
    // The counters live in the object between calls. Without this reset, a second remittance from
    // the same object would go on from the sequence and totals of the first.
    m_sequencia = 0;
    for (int i = 0; i < 4; ++i) {
        m_quantidade[i] = 0;
        m_valor[i] = Currency();
    }
    m_totais.numeroRemessa = NumeroRemessa;
    const TVORaCedente& c = Cedente();
    const TVORaBoleto& b = Boleto();
    // The clock is read once so that both headers carry the same day, even when the file is
    // generated around midnight.
    const QDateTime agora = b.agora();
    // Zeros go on the right here, unlike in the CNAB 400 company code: agency 1234 is sent as
    // 12340, not 01234. GerarRegistroTransacao240 repeats the same rule, so that the headers and
    // segment P agree.
    const QString agencia = padDireita(c.Agencia(), 5, u'0');
    Registro a(LayoutHeaderArquivo240());
    a.set("Banco", VORaBanco->Numero())
        .set("TipoInscricao", inscricao240(c))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("Agencia", agencia)
        .set("AgenciaDigito", c.AgenciaDigito)
        .set("Conta", c.Conta())
        .set("ContaDigito", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo);
    Registro l(LayoutHeaderLote240());
    l.set("Banco", VORaBanco->Numero())
        .set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", inscricao240(c))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("Agencia", agencia)
        .set("AgenciaDigito", c.AgenciaDigito)
        .set("Conta", c.Conta())
        .set("ContaDigito", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", data8Curto(agora.date()))
        .set("DataCredito", b.DataCreditoLanc.isValid() ? data8(b.DataCreditoLanc) : QStringLiteral("0"));
    return maiusculasAscii(a.montar() + QStringLiteral("\r\n") + l.montar());
}

// Returns the records of one title as one string: segments P, Q and R for an entry, P alone for
// other movements. Since one call can yield several records, the sequence is kept in m_sequencia
// and not taken from a list size. The title is changed on the way: Instrucao1 may be rewritten.
QString TVORaBancoSafra::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // The codes that may be refused are worked out first, before m_sequencia advances and before
    // the totals change.
    const QString movimento = CodigoRemessa240(t.OcorrenciaOriginal.Tipo);
    const QString especie = EspecieCnab240(t.EspecieDoc);
    // This is an index from 0 to 3, not the code that goes in the file. It selects the written
    // code below and the slot in m_quantidade and m_valor that the lot trailer reports.
    int caracteristica = 0;
    switch (c.CaracTitulo) {
    case tcSimples: caracteristica = 0; break;
    case tcVinculada: caracteristica = 1; break;
    case tcCaucionada: caracteristica = 2; break;
    case tcDescontada: caracteristica = 3; break;
    default: recusarSemCodigo(Nome, "a característica do título do cedente (posição 061)", "outra");
    }
    // Code by index: simple "1", linked "5", pledged "3", discounted "4". The codes do not follow
    // the index, so the two must not be interchanged.
    static const char* const kCaracteristica[] = {"1", "5", "3", "4"};
    QString codigoDesconto;
    // Segment P has a place for a fixed amount or a percentage up to a date. Other kinds of
    // discount are refused instead of being sent under a code that means something else.
    switch (t.TipoDesconto) {
    case tdNaoConcederDesconto: codigoDesconto = QStringLiteral("0"); break;
    case tdValorFixoAteDataInformada: codigoDesconto = QStringLiteral("1"); break;
    case tdPercentualAteDataInformada: codigoDesconto = QStringLiteral("2"); break;
    default: recusarSemCodigo(Nome, "o tipo de desconto (posição 142)", "antecipação ou sobre o valor nominal");
    }
    const QString tipoSacado = pessoa240(Nome, s.Pessoa, "o tipo de pessoa do sacado (segmento Q, posição 018)");
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    // The guarantor is optional, and its taxpayer number decides: when that is blank the type is
    // "0" and the person type is not examined, so an unset type does not block the title.
    const QString tipoAvalista = av.CNPJCPF.trimmed().isEmpty()
        ? QStringLiteral("0")
        : pessoa240(Nome, av.TipoPessoa, "o tipo de pessoa do sacador avalista (segmento Q, posição 154)");

    // Start from "no interest": code 3 and no date. A positive amount switches to the title's own
    // code, first character only, or to "1" when it has none. A missing date stays "0".
    QString codigoJuros = QStringLiteral("3");
    QString dataJuros = QStringLiteral("0");
    if (t.ValorMoraJuros > Currency()) {
        codigoJuros = t.CodigoMora().isEmpty() ? QStringLiteral("1") : t.CodigoMora().left(1);
        if (t.DataMoraJuros.isValid())
            dataJuros = data8(t.DataMoraJuros);
    }
    // Code 2 needs its value formatted another way, by the base class helper, with 15 as the width
    // of ValorJuros. For the other codes the field holds the amount in cents.
    const QString valorJuros = codigoJuros == u"2" ? FormatarMoraJurosRemessa(15, t) : centavos(t.ValorMoraJuros);

    // In CNAB 240, Instrucao1 holds the protest code of segment P. With a valid date and at least
    // one day, an accepted code is kept and any other becomes "2" for working days or "1"
    // otherwise.
    QString diasProtesto = QStringLiteral("00");
    if (t.DataProtesto().isValid() && t.DiasDeProtesto() > 0) {
        diasProtesto = QString::number(t.DiasDeProtesto());
        static const QStringList kProtesto {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                            QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("9")};
        // The comparison is exact, so an empty instruction or a two-digit one such as "10" is
        // replaced too. The new value stays in the title after this call.
        if (!kProtesto.contains(t.Instrucao1))
            t.Instrucao1 = t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1");
    } else {
        // With no protest date or no days, "3" replaces whatever the title had, and the days go as
        // "00".
        t.Instrucao1 = QStringLiteral("3");
    }
    // Days between the due date and the write-off date, counted without sign: ten days before and
    // ten days after both give 10. If either date is missing the field is 0.
    const int diasBaixa = t.DataBaixa.isValid() && t.Vencimento().isValid()
        ? std::abs(diasCorridos(t.Vencimento(), t.DataBaixa))
        : 0;
    const QString agencia = padDireita(c.Agencia(), 5, u'0');
    const int banco = VORaBanco->Numero();
    // Computed once and used in segments P and Q, which must carry the same number.
    const QString nossoNumero = NossoNumeroComDigito(t);

    // A title without a document number uses our number in its place. The discount date is sent
    // when there is also a discount amount, so a leftover date does not go alone. Instrucao2
    // supplies the write-off code here, where the CNAB 400 record treats it as a second
    // instruction.
    Registro p(LayoutSegmentoP());
    p.set("Banco", banco)
        .set("Sequencia", ++m_sequencia)
        .set("Movimento", movimento)
        .set("Agencia", agencia)
        .set("AgenciaDigito", c.AgenciaDigito)
        .set("Conta", c.Conta())
        .set("ContaDigito", c.ContaDigito)
        .set("NossoNumero", nossoNumero)
        .set("Carteira", t.Carteira().left(1))
        .set("FormaCadastro", c.TipoCarteira == tctRegistrada ? "1" : "2")
        .set("TipoDocumento", c.TipoDocumento == 2 ? "2" : "1")
        .set("Caracteristica", kCaracteristica[caracteristica])
        .set("NumeroDocumento", t.NumeroDocumento.isEmpty() ? t.NossoNumero() : t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("AgenciaCobradora", agencia)
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoJuros", codigoJuros)
        .set("DataJuros", dataJuros)
        .set("ValorJuros", valorJuros)
        .set("CodigoDesconto", codigoDesconto)
        .set("DataDesconto", t.ValorDesconto > Currency() && t.DataDesconto.isValid() ? data8(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", t.Instrucao1.left(1))
        .set("DiasProtesto", diasProtesto)
        .set("CodigoBaixa", t.Instrucao2.trimmed().left(1))
        .set("DiasBaixa", diasBaixa);
    QString r = p.montar();
    // Counted once for each title and not for each segment, after P was built and whatever the
    // movement. An instruction on an existing title therefore also adds to the lot's count and
    // value.
    m_quantidade[caracteristica] += 1;
    m_valor[caracteristica] += t.ValorDocumento();
    // Payer, fine and messages go with an entry only. Other movements end here, having used one
    // sequence number where an entry uses three.
    if (movimento != u"01")
        return r;

    // Q and R take the next two sequence numbers, so they have to be filled in the order in which
    // they are joined at the end.
    Registro q(LayoutSegmentoQ());
    const QString cep = cep8(s.CEP);
    q.set("Banco", banco)
        .set("Sequencia", ++m_sequencia)
        .set("Movimento", movimento)
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", aparado(s.NomeSacado))
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", aparado(s.Bairro))
        .set("CEP", cep)
        .set("Cidade", aparado(s.Cidade))
        .set("UF", s.UF)
        .set("TipoAvalista", tipoAvalista)
        .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
        .set("NomeAvalista", av.NomeAvalista)
        .set("BancoCorrespondente", banco)
        .set("NossoNumero", nossoNumero);
    // A percentage above zero is what turns the fine on. Otherwise code, date and value are all
    // "0", even if the title has a fine date.
    const bool multa = t.PercentualMulta > 0;
    Registro rr(LayoutSegmentoR());
    // The value is PercentualMulta times 100 in both cases, and the code tells how to read it: 2.5
    // goes as 250, meaning 2.50 in money under code 1 and 2.50% under code 2. Missing messages
    // come out empty, because value() accepts an index past the end of the list.
    rr.set("Banco", banco)
        .set("Sequencia", ++m_sequencia)
        .set("Movimento", movimento)
        .set("CodigoMulta", multa ? (t.MultaValorFixo ? "1" : "2") : "0")
        .set("DataMulta", multa ? data8(t.DataMulta) : QStringLiteral("0"))
        .set("Multa", multa ? QString::number(std::llround(t.PercentualMulta * 100.0)) : QStringLiteral("0"))
        .set("Mensagem1", t.Mensagem.value(0))
        .set("Mensagem2", t.Mensagem.value(1));
    return r + QStringLiteral("\r\n") + q.montar() + QStringLiteral("\r\n") + rr.montar();
}

// Closes the lot and the file in one string. It works from the counters alone, so it must run
// after the last title and before another header resets them.
QString TVORaBancoSafra::GerarRegistroTrailler240(QStringList&)
{
    const int banco = VORaBanco->Numero();
    Registro l(LayoutTrailerLote240());
    l.set("Banco", banco)
        .set("QtdRegistros", m_sequencia + 2)
        .set("QtdSimples", m_quantidade[0])
        .set("ValorSimples", centavosCurto(m_valor[0]))
        .set("QtdVinculada", m_quantidade[1])
        .set("ValorVinculada", centavosCurto(m_valor[1]))
        .set("QtdCaucionada", m_quantidade[2])
        .set("ValorCaucionada", centavosCurto(m_valor[2]))
        .set("QtdDescontada", m_quantidade[3])
        .set("ValorDescontada", centavosCurto(m_valor[3]));
    Registro a(LayoutTrailerArquivo240());
    // The file count also includes the file header and file trailer: the same single entry gives
    // 7.
    a.set("Banco", banco).set("QtdRegistros", m_sequencia + 4);
    return l.montar() + QStringLiteral("\r\n") + a.montar();
}

// Everything about the payee is in the file header here, so a single line is enough for the
// checks, unlike in the CNAB 400 return.
void TVORaBancoSafra::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.at(0);
    ConferirBancoRetorno(posicao(h, 1, 3));
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    // Agency and account are passed empty, so the taxpayer number, reduced to digits, is the one
    // value given for comparison.
    ValidarDadosRetorno(QString(), QString(), cnpj);
    // Runs after the validation, so the registered payee is still intact if the file is refused.
    if (b.LeCedenteRetorno) {
        TVORaCedente& c = b.Cedente;
        c.TipoInscricao = posicao(h, 18, 1) == u"1" ? pFisica : pJuridica;
        c.Nome = posicao(h, 73, 30).trimmed().toString();
        c.setCNPJCPF(cnpj);
        // Nine positions from 033 with the leading zeros dropped: 000012345 becomes 12345, and a
        // field of zeros becomes empty. The result goes to Convenio and leaves CodigoCedente
        // untouched.
        QString codigo = posicao(h, 33, 9).toString();
        while (codigo.startsWith(u'0'))
            codigo.remove(0, 1);
        c.Convenio = codigo.trimmed();
        c.setAgencia(posicao(h, 53, 5).trimmed().toString());
        c.AgenciaDigito = posicao(h, 58, 1).trimmed().toString();
        c.setConta(posicao(h, 59, 12).trimmed().toString());
        c.ContaDigito = posicao(h, 71, 1).trimmed().toString();
    }
    // The sequence at 038-045, its digit at 046: the title is the sequence. Safra's segment U gives
    // the amount paid (078) and the amount credited (093) apart.
    lerSegmentosTU(*this, ARetorno, {38, 8, true, true});
}

// ---------------------------------------------------------------- Safra through Bradesco

const LayoutRegistro& TVORaBancoSafraBradesco::LayoutDetalhe400()
{
    // The thirteen places that the direct layout uses for a fine or a rebate are three fields
    // here: date (206), rate (212) and rebate (216). Both can therefore go in one record. The
    // record names bank 237 at 140 and 422 at 389.
    static const LayoutRegistro l("Safra (Bradesco) - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                                {2, 2, F::N, "TipoSacado"},
                                                                                                {18, 14, F::N, "CodigoCedente"},
                                                                                                {32, 31, F::Brancos, ""},
                                                                                                {63, 9, F::N, "NossoNumero"},
                                                                                                {72, 30, F::Brancos, ""},
                                                                                                {102, 3, F::Literal, "000"},
                                                                                                {105, 1, F::Brancos, ""},
                                                                                                {106, 2, F::N, "DiasProtesto"},
                                                                                                {108, 1, F::A, "Caracteristica"},
                                                                                                {111, 10, F::A, "SeuNumero"},
                                                                                                {140, 3, F::Literal, "237"},
                                                                                                {143, 5, F::A, "Agencia"},
                                                                                                {193, 13, F::Zeros, ""},
                                                                                                {206, 6, F::N, "DataMulta"},
                                                                                                {212, 4, F::N, "PercentualMulta"},
                                                                                                {216, 3, F::N, "Abatimento"},
                                                                                                {219, 2, F::N, "TipoSacadoDetalhe"},
                                                                                                {315, 10, F::T, "Bairro"},
                                                                                                {325, 2, F::Brancos, ""},
                                                                                                {382, 7, F::Brancos, ""},
                                                                                                {389, 3, F::Literal, "422"},
                                                                                                {392, 3, F::N, "NumeroRemessa"},
                                                                                            });
    return l;
}

TVORaBancoSafraBradesco::TVORaBancoSafraBradesco(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // The object answers as Bradesco, 237, on the slip, while the files are exchanged with 422,
    // kept in NumeroCorrespondente. The return reader depends on that second number, and also on
    // the agency and account sizes set here.
    Numero = 237;
    Digito = 2;
    Nome = QStringLiteral("Banco Safra");
    TamanhoMaximoNossoNum = 9;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    NumeroCorrespondente = 422;
}

namespace {
// Two-digit year of the document date: 2024 gives "24". It is part of our number's digit, of the
// barcode and of the printed number, so the date must be valid and must not change once the slip
// is issued. An invalid date gives an empty text and shortens all of them.
QString ano2(const TVORaTitulo& t) { return t.DataDocumento.toString(QStringLiteral("yy")); }
} // namespace

QString TVORaBancoSafraBradesco::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // The year goes into the digit together with the wallet: wallet 09 and a 2024 document give
    // the prefix 0924 before our number. The same sequence in another year can have another digit.
    return familia_cresol::digitoNossoNumero(t.Carteira() + ano2(t), t.NossoNumero());
}

// Also 25 positions: agency 4, wallet 2, year 2, our number 9, account 7 and a closing zero.
// Wallet and our number are used as they are, so they must already have their full width.
QString TVORaBancoSafraBradesco::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return padEsquerda(soDigitos(c.Agencia()), 4) + t.Carteira() + ano2(t) + t.NossoNumero()
        + ultimos(c.Conta(), 7) + u'0';
}

QString TVORaBancoSafraBradesco::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Wallet, year, number and digit for the reader: wallet 09, year 24 and number 000000001 print
    // as "09/24 000000001-" followed by the digit.
    return t.Carteira() + u'/' + ano2(t) + u' ' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoSafraBradesco::MontarCampoCodigoCedente(const TVORaTitulo&) { return codigoCedenteImpresso(*this); }

void TVORaBancoSafraBradesco::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    // The company code is the payee's registered one, not agency and account put together as in
    // the direct variant.
    gerarHeader400(*this, m_totais, NumeroRemessa, Cedente().CodigoCedente, ARemessa);
}

// Same call order as the direct variant: the header first, since the sequence comes from the list
// size and the remittance number from m_totais.
void TVORaBancoSafraBradesco::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // Worked out once because the record carries it in two places, at 002 and at 219.
    const QString tipo = tipoSacado(s.Pessoa, "03");
    // Days are sent when the second instruction is "10" and the protest date falls after the due
    // date: due on the 10th and protest on the 15th gives 5. In any other case the field is 0,
    // including a protest on the due date itself.
    const int diasProtesto = t.Instrucao2.compare(QLatin1StringView("10"), Qt::CaseInsensitive) == 0
            && t.DataProtesto().isValid() && t.Vencimento().isValid() && t.DataProtesto() > t.Vencimento()
        ? diasCorridos(t.Vencimento(), t.DataProtesto())
        : 0;
    // Agency and digit are joined and zero-filled on the right to five places: 1234 with digit 5
    // gives 12345, and without a digit 12340. The fine's rate goes in hundredths, so 2% is 200.
    Registro r(LayoutDetalhe400());
    // The rebate has three places (216-218): one above 9.99 does not fit and stops the remittance
    // naming the field; cut to its first digits it would grant another amount.
    r.set("TipoSacado", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("NossoNumero", t.NossoNumero())
        .set("DiasProtesto", diasProtesto)
        .set("Caracteristica", caracteristicaTitulo(Nome, t.CaracTitulo))
        .set("Ocorrencia", CodigoRemessa400(t.OcorrenciaOriginal.Tipo))
        .set("SeuNumero", t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Agencia", padDireita(c.Agencia() + c.AgenciaDigito, 5, u'0'))
        .set("Especie", especie400(t.EspecieDoc, especiesSafra(), true))
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("DataMulta", t.DataMulta.isValid() ? data6(t.DataMulta) : QStringLiteral("0"))
        .set("PercentualMulta", QString::number(std::llround(t.PercentualMulta * 100.0)))
        .set("Abatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacadoDetalhe", tipo)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero)
        .set("Bairro", s.Bairro)
        .set("CEP", padDireita(soDigitos(s.CEP), 8, u'0'))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", s.Avalista())
        .set("NumeroRemessa", m_totais.numeroTresDigitos())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    // Comes after the append, so the trailer's total covers just the titles that are in the file.
    m_totais.somar(t.ValorDocumento());
}

// Writes the totals gathered by the two methods above, so it has to be the last call of the
// remittance.
void TVORaBancoSafraBradesco::GerarRegistroTrailler400(QStringList& ARemessa) { gerarTrailerComTotais(m_totais, ARemessa); }

void TVORaBancoSafraBradesco::LerRetorno400(const LinhasRetorno& ARetorno)
{
    // The files carry Safra's number; the company code holds agency (027) and account (032).
    const LinhaRetorno h = ARetorno.at(0);
    // The sizes come from the constructor: four places from 027 for the agency and seven from 032
    // for the account. They are read before the header is processed because the shared reader
    // needs them for its checks.
    const QString agencia = posicao(h, 27, TamanhoAgencia).trimmed().toString();
    const QString conta = posicao(h, 32, TamanhoConta).trimmed().toString();
    // The expected bank is NumeroCorrespondente and not Numero: the file says 422 while this
    // object is 237, and a check against Numero would refuse every return.
    lerCabecalho400(*this, ARetorno, {NumeroCorrespondente, 14, 392, 3, agencia, conta});
    TVORaCedente& c = Boleto().Cedente;
    // The shared header reader runs first, so agency and account replace the registered ones after
    // it has accepted the file.
    if (Boleto().LeCedenteRetorno) {
        c.setAgencia(agencia);
        c.setConta(conta);
        c.ContaDigito = posicao(h, 40, 1).trimmed().toString();
    }
    // Our number is nine digits here, all of them part of the title's number. The direct variant
    // asks for eight, because there the ninth position is the check digit.
    lerDetalhes400(*this, ARetorno, {9, 105, 3, false, false, true, true});
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoSafra)
QUOREL_CLASSE_DE_BANCO(TVORaBancoSafraBradesco)

} // namespace quorel::bancos
