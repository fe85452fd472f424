/*
 * Builds the slip texts of a Bic title and its CNAB 400 records. The slip side joins wallet, part
 * of the modality, payee code and our number for the printed field and the bar code, while the
 * file side has a check digit of its own. A remittance grows as a list of lines: the header first,
 * then two records for each title. Sequence numbers come from the size of that list, so the order
 * of the calls is the order of the file.
 */
#include "finance/banks/bancobic.h"

#include "base/errors.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/bancosicoob.h"
#include "finance/banks/correspondentes.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;
using namespace correspondentes;

// The tables' rows are data, in tabelas/bic.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/bic.inc"

// Kept at namespace scope because TabelaDeOcorrencias hands out its address, which has to outlive
// the call.
const TabelaOcorrencias kOcorrencias {kRetornoProprio, kRetornoProprio, OcorrenciasBradescoSicoob()};

// The second and third characters of the modality: "123" gives "23". A shorter modality gives
// fewer characters and shortens every number built from it.
QString modalidade2(const TVORaCedente& c) { return c.Modalidade.mid(1, 2); }

} // namespace

// Built once, on the first call, and returned by reference. Rows are position, width, format and
// field name or text, and must join without gaps: 116 + 279 = 395, and 395 + 6 ends at column 400.
// The sequence is the literal 000001, so the header has to be the first line of the list.
const LayoutRegistro& TVORaBancoBic::LayoutHeader400()
{
    static const LayoutRegistro l("Bic - header CNAB 400", 400, {
                                                                    {1, 26, F::Literal, "01REMESSA02COBRANCA       "},
                                                                    {27, 10, F::N, "CodigoTransmissao"},
                                                                    {37, 7, F::Brancos, ""},
                                                                    {44, 3, F::N, "Modalidade"},
                                                                    {47, 30, F::T, "NomeCedente"},
                                                                    {77, 18, F::Literal, "320BICBANCO       "},
                                                                    {95, 6, F::N, "Data"},
                                                                    {101, 8, F::Literal, "01600BPI"},
                                                                    {109, 7, F::N, "NumeroRemessa"},
                                                                    {116, 279, F::Brancos, ""},
                                                                    {395, 6, F::Literal, "000001"},
                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBic::LayoutDetalhe400()
{
    // Rows laid over the standard detail: fields the title sets but that are not listed here, such
    // as Vencimento and Valor, come from kPadraoDetalhe400. The seven columns at 64 take six
    // digits of our number and the check digit. DiasProtesto is alphanumeric so that it can stay
    // blank.
    static const LayoutRegistro l("Bic - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                   {2, 2, F::A, "TipoInscricao"},
                                                                                   {4, 15, F::N, "CNPJCPF"},
                                                                                   {19, 10, F::A, "CodigoTransmissao"},
                                                                                   {29, 34, F::Brancos, ""},
                                                                                   {63, 1, F::Literal, "0"},
                                                                                   {64, 7, F::N, "NossoNumero"},
                                                                                   {71, 37, F::Brancos, ""},
                                                                                   {111, 10, F::A, "SeuNumero"},
                                                                                   {140, 8, F::Literal, "32000900"},
                                                                                   {150, 1, F::Literal, "N"},
                                                                                   {157, 4, F::N, "Instrucao"},
                                                                                   {219, 2, F::N, "TipoSacado"},
                                                                                   {221, 15, F::N, "CNPJCPFSacado"},
                                                                                   {236, 40, F::T, "NomeSacado"},
                                                                                   {276, 40, F::T, "Endereco"},
                                                                                   {316, 12, F::T, "Bairro"},
                                                                                   {328, 8, F::N, "CEP"},
                                                                                   {336, 15, F::T, "Cidade"},
                                                                                   {351, 2, F::A, "UF"},
                                                                                   {353, 1, F::N, "CodigoMulta"},
                                                                                   {354, 6, F::N, "DataMulta"},
                                                                                   {360, 13, F::N, "Multa"},
                                                                                   {373, 19, F::Brancos, ""},
                                                                                   {392, 2, F::A, "DiasProtesto"},
                                                                                   {394, 1, F::Literal, "9"},
                                                                               });
    return l;
}

const LayoutRegistro& TVORaBancoBic::LayoutDetalhe400Avalista()
{
    // Positions 2 to 107 repeat the rows of the detail record, so a change to the identification
    // there has to be made here too. What sets the record apart is the type "2" in column 1 and
    // the guarantor's fields from 148 on.
    static const LayoutRegistro l("Bic - detalhe CNAB 400 (sacador avalista)", 400, {
                                                                                        {1, 1, F::Literal, "2"},
                                                                                        {2, 2, F::A, "TipoInscricao"},
                                                                                        {4, 15, F::N, "CNPJCPF"},
                                                                                        {19, 10, F::A, "CodigoTransmissao"},
                                                                                        {29, 34, F::Brancos, ""},
                                                                                        {63, 1, F::Literal, "0"},
                                                                                        {64, 7, F::N, "NossoNumero"},
                                                                                        {71, 37, F::Brancos, ""},
                                                                                        {108, 40, F::T, "NomeSacado"},
                                                                                        {148, 2, F::A, "TipoAvalista"},
                                                                                        {150, 15, F::N, "NumeroAvalista"},
                                                                                        {165, 230, F::Brancos, ""},
                                                                                        {395, 6, F::N, "Sequencia"},
                                                                                    });
    return l;
}

TVORaBancoBic::TVORaBancoBic(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // Slips go out under these values, while the header layout writes 320 and BICBANCO as
    // literals; changing the number here does not change the file's header.
    Numero = 237;
    Digito = 2;
    Nome = QStringLiteral("Bradesco");
    TamanhoMaximoNossoNum = 6;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

QString TVORaBancoBic::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Covers the same digits, in the same order, that MontarCampoNossoNumero prints between the
    // slash's two sides and the dash, so the two have to change together.
    return familia_cresol::digitoNossoNumero(t.Carteira() + modalidade2(c) + c.CodigoCedente, t.NossoNumero());
}

QString TVORaBancoBic::CalcularDigitoVerificadorArquivo(const TVORaTitulo& t)
{
    // Uses the whole modality and neither wallet nor payee code, so this digit can differ from the
    // one printed on the slip.
    const int r = restoModulo11(QString(Cedente().Modalidade + t.NossoNumero()), 9);
    // Remainder 0 would give 11 in the subtraction below, two characters in a one-digit place, so
    // it becomes 1. Remainder 10 gives 1 either way.
    if (r == 0 || r == 10)
        return QStringLiteral("1");
    // Remainder 1 would give 10 and is written as 0. The others subtract: remainder 4 gives 7,
    // remainder 9 gives 2.
    return r == 1 ? QStringLiteral("0") : QString::number(11 - r);
}

QString TVORaBancoBic::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // The free field of a bar code has 25 digits: agency 4, wallet 2, modality 2, payee code 3,
    // our number 6, account 7 and the closing zero. Wallet, payee code and our number go in as
    // stored, so they must already have those widths.
    const TVORaCedente& c = Cedente();
    return padEsquerda(soDigitos(c.Agencia()), 4) + t.Carteira() + modalidade2(c) + c.CodigoCedente + t.NossoNumero()
        + padEsquerda(c.Conta().right(7), 7) + u'0';
}

QString TVORaBancoBic::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // With wallet 09, modality 123, payee code 456 and our number 000789 this reads
    // 09/23456000789, then the dash and the digit.
    return t.Carteira() + u'/' + modalidade2(c) + c.CodigoCedente + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoBic::MontarCampoCodigoCedente(const TVORaTitulo&) { return codigoCedenteImpresso(*this); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoBic::TabelaDeOcorrencias() { return {&kOcorrencias}; }
// The reasons are Bradesco's, whose files these are.
QString TVORaBancoBic::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return motivoRejeicao({motivosRejeicaoComuns()}, t, codigo);
}
TVORaBancoClass::CodigosDeRemessa TVORaBancoBic::InstrucoesDaRemessa() { return {codigosRemessaComuns(), codigosRemessaComuns()}; }

void TVORaBancoBic::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoTransmissao", c.CodigoTransmissao)
        .set("Modalidade", c.Modalidade)
        .set("NomeCedente", c.Nome)
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa);
    // Must be appended before any title, since the titles number themselves from the size of the
    // list and count this line as the first.
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoBic::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    // The wallet and the transmission code are checked before anything is appended, so a title
    // refused there adds no line to the remittance.
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // Wallet 09 is the one the bank codes ("4"); the transmission code is ten characters. Any
    // other would shift every field after it: the remittance stops naming the value.
    const QString carteira = padEsquerda(t.Carteira().trimmed(), 2);
    if (carteira != u"09")
        recusarSemCodigo(Nome, "a carteira (posição 108)", carteira.toUtf8().constData());
    if (c.CodigoTransmissao.size() != 10)
        throw Erro(QStringLiteral("%1: o código de transmissão do cedente \"%2\" tem %3 caracteres e o registro de "
                                  "detalhe (posições 019 a 028) leva 10; a remessa não foi gerada.")
                       .arg(Nome, c.CodigoTransmissao)
                       .arg(c.CodigoTransmissao.size()));
    // A title without our number gets digit 0 when someone other than the payee issues the slip,
    // and the field then goes out as seven zeros. In the other cases the digit is calculated from
    // the number as stored, before it is padded to six.
    const QString dv = c.ResponEmissao != tbCliEmite && t.NossoNumero().isEmpty() ? QStringLiteral("0")
                                                                                  : CalcularDigitoVerificadorArquivo(t);
    const QString nossoNumero = padEsquerda(t.NossoNumero(), 6) + dv;
    const QString ocorrencia = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    QString instrucao;
    // Two blanks, not zeros, mean that no protest days are given.
    QString diasProtesto = QStringLiteral("  ");
    // Protest comes first and replaces the title's own instructions. The date has to fall after
    // the due date, so the count is at least one day; a count of 5 is written 05.
    if (t.DataProtesto().isValid() && t.Vencimento().isValid() && t.DataProtesto() > t.Vencimento()) {
        instrucao = QStringLiteral("0700");
        diasProtesto = padEsquerda(QString::number(diasCorridos(t.Vencimento(), t.DataProtesto())), 2);
    } else if (ocorrencia == u"31") {
        // Reached only without a valid protest date; the title's own instructions are left out
        // here as well.
        instrucao = QStringLiteral("9999");
    } else {
        // Two instructions of two digits fill the four columns: "2" and "10" give 0210.
        instrucao = padEsquerda(t.Instrucao1.trimmed(), 2) + padEsquerda(t.Instrucao2.trimmed(), 2);
    }
    const QString tipoInscricao = c.TipoInscricao == pFisica ? QStringLiteral("01")
        : c.TipoInscricao == pJuridica                       ? QStringLiteral("02")
                                                             : QStringLiteral("  ");
    // The fine's date is the day after the due date and is written with or without a fine; the
    // code, 2 or 3, tells them apart. The rate goes in hundredths: 2.5 becomes 250.
    const bool multa = t.PercentualMulta > 0;
    Registro r(LayoutDetalhe400());
    // Fields are placed by name through the layout. An unset discount date compares below any
    // valid one in Qt, so the single test against the year 2000 sends both unset and older dates
    // as 0.
    r.set("TipoInscricao", tipoInscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", c.CodigoTransmissao)
        .set("NossoNumero", nossoNumero)
        .set("Carteira", "4")
        .set("Ocorrencia", ocorrencia)
        .set("SeuNumero", t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie400(t.EspecieDoc, especiesBic(), false))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao", instrucao)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto >= QDate(2000, 1, 1) ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado(s.Pessoa, "99"))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + s.Numero)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("CodigoMulta", multa ? "2" : "3")
        .set("DataMulta", data6Curto(t.Vencimento().addDays(1)))
        .set("Multa", QString::number(std::llround(t.PercentualMulta * 100.0)))
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    const QString avalista = s.Avalista();
    // The type follows the count of digits: 14 is a company (02), any other count a person (01).
    // Blank text leaves the type blank.
    const QString numeroAvalista = soDigitos(avalista);
    Registro a(LayoutDetalhe400Avalista());
    // Made for every title, with or without a guarantor. Its sequence adds 2 because the detail is
    // not in the list yet; append the detail earlier and this number would skip one.
    a.set("TipoInscricao", tipoInscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", c.CodigoTransmissao)
        .set("NossoNumero", nossoNumero)
        .set("NomeSacado", s.NomeSacado)
        .set("TipoAvalista", avalista.trimmed().isEmpty() ? QStringLiteral("  ") : numeroAvalista.size() == 14 ? QStringLiteral("02")
                                                                                                               : QStringLiteral("01"))
        .set("NumeroAvalista", numeroAvalista)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 2);
    // Two lines of the list, so that the next title and the trailer number theirs after both.
    const QString detalhe = maiusculasAscii(r.montar());
    // After a header alone, the first title takes 2 and 3 and the next one 4 and 5.
    ARemessa.append(detalhe);
    ARemessa.append(maiusculasAscii(a.montar()));
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoBic)

} // namespace quorel::bancos
