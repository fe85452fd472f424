/*
 * Builds the remittance records a payee sends to the bank for boletos: CNAB 240 segments P, Q and
 * R, and CNAB 400 details with an optional message record. Static layout tables give the columns,
 * the Define hooks turn a title's enums into the bank's codes, and the GerarRegistroTransacao
 * methods fill a Registro by field name and render it. The SC class inherits the 240 path and
 * swaps the segment P table through a virtual method, but fills its own 400 detail. Record numbers
 * come from shared state, QtdRegsLote in the 240 lot and the size of ARemessa in the 400 file, so
 * titles must be written in file order.
 */
#include "finance/banks/bancounicred.h"

#include "base/errors.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// Pads to two digits but does not cut: 5 gives "05", while 120 keeps its three digits.
QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Cents of a percentage of an amount, rounded half to even.
qint64 centavosDoPercentual(double percentual, Currency valor)
{
    // The division by 100 for the percentage and the multiplication by 100 for cents cancel out,
    // so the plain product is already in cents. 2% of 150.25 is 300.5 and gives 300, while 2% of
    // 150.75 is 301.5 and gives 302. The half-to-even rule holds under the default floating-point
    // rounding mode, which nearbyint follows.
    return static_cast<qint64>(std::nearbyint(percentual * valor.toDouble()));
}

// The same, cut to the cent; rounded first at the ninth decimal so that 2.4999999999 keeps its cent.
qint64 centavosDoPercentualTruncado(double percentual, Currency valor)
{
    const double reais = percentual / 100.0 * valor.toDouble();
    // Works in billionths of a real, so dividing by 1e7 leaves cents and the cast drops the
    // fraction. 2% of 150.40 is 3.008 reais, or 3008000000 here, then 300.8 and finally 300 cents,
    // where centavosDoPercentual would give 301.
    const double nanos = std::round(reais * 1e9);
    return static_cast<qint64>(nanos / 1e7);
}

// Writes a percentage with two implied decimals and no separator: 2.5 becomes "250".
QString percentualX100(double p) { return QString::number(static_cast<qint64>(std::nearbyint(p * 100.0))); }

// Anything other than pJuridica is written as a natural person, "1", so there is no code here for
// an unknown type.
QString tipoInscricaoSacado(const TVORaSacado& s) { return s.Pessoa == pJuridica ? QStringLiteral("2") : QStringLiteral("1"); }

// Gives "0" when there is no guarantor, which is recognised by an empty document number.
QString tipoAvalista(const TVORaSacadoAvalista& a)
{
    // The company test comes first, so a guarantor marked pJuridica gets "2" even with an empty
    // document number.
    if (a.TipoPessoa == pJuridica)
        return QStringLiteral("2");
    return a.CNPJCPF.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace

// ---------------------------------------------------------------- record tables

// Segment P with the our number and its digit in `larguraNN` places from 038: 11 for Unicred's
// ten-digit numbers, 12 for the eleven digits of Unicred SC (the blanks up to 056 make way).
#define UNICRED_SEGMENTO_P(nome, larguraNN)                                         \
    LayoutRegistro(nome, 240, {                                                     \
                                  {1, 3, F::N, "Banco"},                            \
                                  {4, 4, F::Literal, "0001"},                       \
                                  {8, 1, F::Literal, "3"},                          \
                                  {9, 5, F::N, "Sequencia"},                        \
                                  {14, 1, F::Literal, "P"},                         \
                                  {15, 1, F::Brancos, ""},                          \
                                  {16, 2, F::N, "Movimento"},                       \
                                  {18, 5, F::N, "Agencia"},                         \
                                  {23, 1, F::A, "DigitoAgencia"},                   \
                                  {24, 12, F::N, "Conta"},                          \
                                  {36, 1, F::N, "DigitoConta"},                     \
                                  {37, 1, F::Literal, "0"},                         \
                                  {38, larguraNN, F::N, "NossoNumero"},             \
                                  {38 + larguraNN, 19 - larguraNN, F::Brancos, ""}, \
                                  {57, 2, F::N, "Carteira"},                        \
                                  {59, 4, F::Brancos, ""},                          \
                                  {63, 15, F::A, "NumeroDocumento"},                \
                                  {78, 8, F::N, "Vencimento"},                      \
                                  {86, 15, F::N, "Valor"},                          \
                                  {101, 6, F::Brancos, ""},                         \
                                  {107, 1, F::Literal, "N"},                        \
                                  {108, 1, F::Brancos, ""},                         \
                                  {109, 1, F::A, "Aceite"},                         \
                                  {110, 8, F::N, "DataDocumento"},                  \
                                  {118, 1, F::A, "CodigoMora"},                     \
                                  {119, 8, F::Brancos, ""},                         \
                                  {127, 15, F::N, "ValorMora"},                     \
                                  {142, 1, F::A, "CodigoDesconto"},                 \
                                  {143, 8, F::N, "DataDesconto"},                   \
                                  {151, 15, F::N, "ValorDesconto"},                 \
                                  {166, 15, F::Brancos, ""},                        \
                                  {181, 15, F::N, "ValorAbatimento"},               \
                                  {196, 25, F::A, "SeuNumero"},                     \
                                  {221, 1, F::A, "CodigoProtesto"},                 \
                                  {222, 2, F::N, "DiasProtesto"},                   \
                                  {224, 4, F::Brancos, ""},                         \
                                  {228, 2, F::Literal, "09"},                       \
                                  {230, 10, F::Zeros, ""},                          \
                                  {240, 1, F::Brancos, ""},                         \
                              })

// With a width of 11 the our number fills 038 to 048 and the blanks after it 049 to 056, so
// Carteira stays at 057. The table is a function-local static: it is built on the first call and
// the returned reference stays valid afterwards.
const LayoutRegistro& TVORaBancoUnicredRS::LayoutSegmentoP()
{
    static const LayoutRegistro l = UNICRED_SEGMENTO_P("Unicred - segmento P", 11);
    return l;
}

// Here the our number runs from 038 to 049 and the blanks shrink to seven columns, 050 to 056. The
// columns from 057 on match the RS table, which lets both classes share the code that fills the
// segment.
const LayoutRegistro& TVORaBancoUnicredSC::LayoutSegmentoPSC()
{
    static const LayoutRegistro l = UNICRED_SEGMENTO_P("Unicred SC - segmento P", 12);
    return l;
}

// The static tables can be read without an object; these virtual wrappers let
// GerarRegistroTransacao240, written once in the RS class, pick the table of the class it runs
// for.
const LayoutRegistro& TVORaBancoUnicredRS::layoutSegmentoP() const { return LayoutSegmentoP(); }
const LayoutRegistro& TVORaBancoUnicredSC::layoutSegmentoP() const { return LayoutSegmentoPSC(); }

// Starts from kPadraoSegmentoQ and gives only the columns Unicred defines for itself. Names that
// GerarRegistroTransacao240 sets but this list lacks, such as NomeSacado or CEP, have to exist in
// the standard table.
const LayoutRegistro& TVORaBancoUnicredRS::LayoutSegmentoQ()
{
    static const LayoutRegistro l("Unicred - segmento Q", kPadraoSegmentoQ, {
                                                                                {18, 1, F::A, "TipoInscricao"},
                                                                                {19, 15, F::N, "CNPJCPF"},
                                                                                {210, 31, F::Brancos, ""},
                                                                            });
    return l;
}

// The blank runs leave column 066 and columns 075 to 089 to the standard table. CodigoMulta and
// ValorMulta, the two fields the writer sets besides the common ones, are not listed here and must
// come from kPadraoSegmentoR.
const LayoutRegistro& TVORaBancoUnicredRS::LayoutSegmentoR()
{
    static const LayoutRegistro l("Unicred - segmento R", kPadraoSegmentoR, {
                                                                                {18, 48, F::Brancos, ""},
                                                                                {67, 8, F::Brancos, ""},
                                                                                {90, 151, F::Brancos, ""},
                                                                            });
    return l;
}

// The our number appears twice in this record: joined with its digit at 068 to 082, and again at
// 193 to 202 with the digit alone at 203. A change to its length has to be made in both places.
// AgenciaConta at 025 is 13 columns wide: five of agency, seven of account and one account digit.
const LayoutRegistro& TVORaBancoUnicredRS::LayoutDetalhe400()
{
    static const LayoutRegistro l("Unicred - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                       {2, 5, F::N, "Agencia"},
                                                                                       {7, 1, F::A, "DigitoAgencia"},
                                                                                       {8, 12, F::N, "Conta"},
                                                                                       {25, 13, F::N, "AgenciaConta"},
                                                                                       {63, 3, F::N, "Banco"},
                                                                                       {66, 2, F::Literal, "00"},
                                                                                       {68, 15, F::N, "NossoNumeroDigito"},
                                                                                       {83, 10, F::N, "ValorDescontoAntDia"},
                                                                                       {93, 1, F::Literal, "0"},
                                                                                       {94, 12, F::Brancos, ""},
                                                                                       {106, 1, F::Literal, "0"},
                                                                                       {107, 2, F::Brancos, ""},
                                                                                       {140, 11, F::Zeros, ""},
                                                                                       {157, 4, F::A, "Instrucoes"},
                                                                                       {193, 10, F::N, "NossoNumero"},
                                                                                       {203, 1, F::A, "Digito"},
                                                                                       {204, 2, F::Literal, "00"},
                                                                                       {221, 14, F::N, "CNPJCPF"},
                                                                                       {335, 20, F::T, "Cidade"},
                                                                                       {355, 2, F::A, "UF"},
                                                                                       {357, 38, F::Brancos, ""},
                                                                                   });
    return l;
}

// ---------------------------------------------------------------- Unicred RS

TVORaBancoUnicredRS::TVORaBancoUnicredRS(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // These values drive the shared engine and the methods below. TamanhoMaximoNossoNum of 10 plus
    // one check digit matches the 11 columns of the our number in segment P, and TamanhoAgencia
    // sets the agency width in the bar code's free field.
    Numero = 91;
    Digito = 4;
    Nome = QStringLiteral("UNICRED");
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 3;
    CodParametroMovimento = QStringLiteral("113");
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 7;
}

// Pads on the left, keeps three characters and drops the first. "9" becomes "009" and then "09";
// an empty wallet gives "00". The result goes into the check digit calculation and the printed our
// number, so the two agree on the wallet.
QString TVORaBancoUnicredRS::Carteira2(const TVORaTitulo& t)
{
    return padEsquerda(t.Carteira().trimmed(), 3).left(3).mid(1, 2);
}

// The text the check digit is calculated over: two wallet digits followed by the our number.
// Wallet "21" and number "0000000123" give "210000000123".
QString TVORaBancoUnicredRS::DefineNumeroDocumentoModulo(const TVORaTitulo& t) { return Carteira2(t) + t.NossoNumero(); }

// Reads the result left in Modulo, so the modulus must have been calculated before this is called.
// A final remainder of 1 is written as "0" without consulting DigitoFinal.
QString TVORaBancoUnicredRS::ConverterDigitoModuloFinal()
{
    return Modulo.ModuloFinal() == 1 ? QStringLiteral("0") : QString::number(Modulo.DigitoFinal());
}

// The free field of a boleto bar code has 25 digits, here 4 of agency, 10 of account with its
// digit, 10 of our number and 1 check digit. The our number is not padded at this point, so it
// must already have its ten digits or the field comes out with the wrong length.
QString TVORaBancoUnicredRS::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // The account digit is appended before the last ten characters are taken, so it survives even
    // with a long account, which loses its leading digit instead. Account "1234567" with digit "8"
    // gives "0012345678".
    return padEsquerda(soDigitos(c.Agencia()), TamanhoAgencia)
        + padEsquerda(QString(c.Conta().right(10) + c.ContaDigito).right(10), 10) + t.NossoNumero()
        + CalcularDigitoVerificador(t);
}

// Interest types without a case of their own fall to "5", the value GerarRegistroTransacao240
// compares with when moraIsentaZerada is set. A change to this default must be made there too.
QString TVORaBancoUnicredRS::DefineCodigoMoraJuros(const TVORaTitulo& t)
{
    switch (t.CodigoMoraJuros) {
    case cjValorDia: return QStringLiteral("1");
    case cjTaxaMensal: return QStringLiteral("2");
    case cjTaxaDiaria: return QStringLiteral("4");
    default: return QStringLiteral("5");
    }
}

// Only a fixed-value discount has a code here; other types go out as "0", although segment P still
// writes the discount amount when it is above zero.
QString TVORaBancoUnicredRS::DefineCodigoDesconto(const TVORaTitulo& t)
{
    return t.CodigoDesconto == cdValorFixo ? QStringLiteral("1") : QStringLiteral("0");
}

// valorMulta240 reads this code back to choose the unit of the amount, so the two must change
// together: "1" means cents, "2" a percentage and "3" no amount.
QString TVORaBancoUnicredRS::DefineCodigoMulta(const TVORaTitulo& t)
{
    switch (t.CodigoMulta) {
    case cmValorFixo: return QStringLiteral("1");
    case cmPercentual: return QStringLiteral("2");
    default: return QStringLiteral("3");
    }
}

// Twelve is also the width of the Conta field in segment P and in the CNAB 400 detail.
int TVORaBancoUnicredRS::DefineTamanhoContaRemessa() { return 12; }
QString TVORaBancoUnicredRS::DefineCodBeneficiarioHeader() { return Cedente().CodigoCedente; }

// The message record of the Bradesco family, with the our number zero-filled to its eleven
// columns: Unicred's ten digits as they stand would leave the record a column short.
QString TVORaBancoUnicredRS::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    QString nn, dv;
    // Fills nn with the our number and dv with its check digit through the reference arguments.
    ValidaNossoNumeroResponsavel(nn, dv, t);
    // Callers pass the size of ARemessa after adding the detail, so nRegistro - 1 is the number of
    // lines before that detail. The SC class inherits this method; its eleven-digit numbers
    // already fill the width and gain no zero.
    return familia_cresol::mensagem400(*this, t, nRegistro - 1, 1, familia_cresol::meioMensagemZerado(),
                                       padEsquerda(nn, 11), dv);
}

QString TVORaBancoUnicredRS::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Printed form of wallet, number and digit: wallet "21", number "0000000123" and digit "4"
    // read 21/0000000123-4.
    return Carteira2(t) + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoUnicredRS::valorMulta240(const TVORaTitulo& t) const
{
    // The hook is not const in the base class, hence the cast in this const method. Going through
    // the virtual hook instead of testing t.CodigoMulta keeps the amount in step with the code
    // written beside it in segment R.
    const int codigo = static_cast<int>(paraInteiro(const_cast<TVORaBancoUnicredRS*>(this)->DefineCodigoMulta(t), nullptr, 3));
    if (codigo == 1) {
        // Even a fixed fine is held in the title as a percentage, so its amount is worked out from
        // the document value. 2% of 150.40 gives 301 cents when rounded and 300 when multaTruncada
        // is set.
        const qint64 c = m_variante240.multaTruncada ? centavosDoPercentualTruncado(t.PercentualMulta, t.ValorDocumento())
                                                     : centavosDoPercentual(t.PercentualMulta, t.ValorDocumento());
        return QString::number(c);
    }
    // A percentage fine goes into the same field with two implied decimals: 2% is written as 200.
    if (codigo == 2)
        return percentualX100(t.PercentualMulta);
    return QStringLiteral("0");
}

// Segments are numbered as they are written: R goes only with a fine, and a number kept for an
// R never written would leave a gap the bank reads as a missing record. The lot count the
// engine's trailers write is the same counter, so both agree with the lines in the file.
QString TVORaBancoUnicredRS::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Changes the title itself, since t is a reference, so code that reads NumeroDocumento
    // afterwards sees the padded text. At most ten characters are kept and blanks are put in
    // front: "12345" becomes ten blanks followed by 12345.
    if (m_variante240.documentoSC && c.UF.trimmed() == QLatin1String("SC"))
        t.NumeroDocumento = padEsquerda(t.NumeroDocumento.left(10), 15, u' ');
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const QString codigoMora = DefineCodigoMoraJuros(t);

    // "3" is the code for no protest and stays unless the title has both a valid protest date and
    // a positive number of days. With protestoPeloCodigo set, DefineCodigoProtesto decides alone
    // and the date is not tested.
    QString codigoProtesto = QStringLiteral("3");
    if (m_variante240.protestoPeloCodigo)
        codigoProtesto = DefineCodigoProtesto(t);
    else if (t.DataProtesto().isValid() && t.DiasDeProtesto() > 0)
        codigoProtesto = DefineTipoDiasProtesto(t);
    // The days depend on the code chosen above, so a title without protest carries 00 even if
    // DiasDeProtesto holds a value; otherwise 5 days are written as 05.
    const QString diasProtesto = codigoProtesto == QLatin1String("3") ? QStringLiteral("00") : dois(t.DiasDeProtesto());
    // Only the amount is zeroed: the interest code is still written as it stands. Without the
    // variant flag, a title with code "5" and an amount above zero sends that amount.
    const bool semMora = t.ValorMoraJuros <= Currency() || (m_variante240.moraIsentaZerada && codigoMora == QLatin1String("5"));
    // Both parts are needed: a date without a discount amount, or an amount without a valid date,
    // leaves the date field at zero.
    const bool comDataDesconto = t.ValorDesconto > Currency() && t.DataDesconto.isValid();

    // Each call advances QtdRegsLote, so it must run exactly once for each segment written, in
    // file order. From a count of 0, a title with a fine takes 1, 2 and 3 for P, Q and R, and a
    // following title without one takes 4 and 5.
    const auto inicio = [&](Registro& r) {
        r.set("Banco", VORaBanco->Numero()).set("Sequencia", ++QtdRegsLote).set("Movimento", movimento);
    };
    const LayoutRegistro& layoutP = layoutSegmentoP();
    Registro p(layoutP);
    inicio(p);
    // The our number and its digit are filled with zeros on the right to the width read from the
    // table, so the number begins at 038 whatever its length; ten digits plus one, or eleven plus
    // one, fill it exactly. An empty account digit becomes 0. Amounts and dates that do not apply
    // are set to "0", not left unset.
    p.setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", padEsquerda(c.ContaDigito, 1))
        .set("NossoNumero", padDireita(nn + dv, layoutP.campo("NossoNumero").tamanho, u'0'))
        .set("Carteira", padEsquerda(t.Carteira().trimmed(), 2).left(2))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Aceite", DefineAceite(t))
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", codigoMora)
        .set("ValorMora", semMora ? QStringLiteral("0") : centavos(t.ValorMoraJuros))
        .set("CodigoDesconto", DefineCodigoDesconto(t))
        .set("DataDesconto", comDataDesconto ? DefineDataDesconto(t, QStringLiteral("ddMMyyyy")) : QStringLiteral("0"))
        .set("ValorDesconto", t.ValorDesconto > Currency() ? centavos(t.ValorDesconto) : QStringLiteral("0"))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", codigoProtesto)
        .set("DiasProtesto", diasProtesto);

    const TVORaSacado& s = t.Sacado();
    Registro q(LayoutSegmentoQ());
    inicio(q);
    // Street, number and complement are joined with single blanks, so an empty part leaves an
    // extra blank in the address.
    q.set("TipoInscricao", tipoInscricaoSacado(s))
        .setSoDigitos("CNPJCPF", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("TipoAvalista", tipoAvalista(s.SacadoAvalista))
        .setSoDigitos("CNPJCPFAvalista", s.SacadoAvalista.CNPJCPF)
        .set("NomeAvalista", s.Avalista());
    // Segments are separated by a line feed with none after the last, so the caller gets two or
    // three lines in one string.
    QString segmentos = p.montar() + u'\n' + q.montar();

    // The percentage decides whether R exists, not the fine code: a title with a code but zero
    // percent sends P and Q alone and uses two sequence numbers.
    if (t.PercentualMulta > 0) {
        Registro r(LayoutSegmentoR());
        inicio(r);
        r.set("CodigoMulta", DefineCodigoMulta(t)).set("ValorMulta", valorMulta240(t));
        segmentos += u'\n' + r.montar();
    }
    return segmentos;
}

void TVORaBancoUnicredRS::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    // Converting to a number and back drops extra leading zeros before padding to a fixed width:
    // agency "0123" becomes "00123". Both parts need these exact widths because they are joined
    // below into AgenciaConta; five, seven and one account digit make its 13 columns.
    const QString ag = padEsquerda(QString::number(paraInteiro(soDigitos(c.Agencia()))), 5);
    const QString ac = padEsquerda(QString::number(paraInteiro(soDigitos(c.Conta()))), 7);
    Registro r(LayoutDetalhe400());
    // A missing discount date is written as "0", because data6 is called here only for a valid
    // one. nn and dv are set joined in NossoNumeroDigito and apart in NossoNumero and Digito, from
    // the same validated pair.
    r.set("Agencia", ag)
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", ac)
        .set("DigitoConta", c.ContaDigito)
        .set("Carteira", QString::number(paraInteiro(t.Carteira().trimmed())))
        .set("AgenciaConta", ag + ac + c.ContaDigito)
        .set("SeuNumero", t.SeuNumero)
        .set("Banco", VORaBanco->Numero())
        .set("NossoNumeroDigito", nn + dv)
        .set("ValorDescontoAntDia", centavosCurto(t.ValorDescontoAntDia))
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", InstrucoesProtesto(t))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("NossoNumero", nn)
        .set("Digito", dv)
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPF", s.CNPJCPF);
    // The sequence is the record's own line number: with one line already in ARemessa this detail
    // is number 2. It must be read before the append below.
    enderecoSacado400(r, s)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // The detail has to be appended before the message is built, because the message takes its
    // number from the new size of the list.
    ARemessa.append(maiusculasAscii(r.montar()));
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    // An empty message adds no line. The next title counts from the list size, so numbering stays
    // continuous whether or not a message was written.
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
}

// ---------------------------------------------------------------- Unicred SC

const LayoutRegistro& TVORaBancoUnicredSC::LayoutDetalhe400SC()
{
    // The payer's address differs from the RS table: Bairro takes 335 to 354, Cidade 355 to 392
    // and UF 393 to 394, where RS has the city at 335, the state at 355 and blanks after it. Names
    // set by the writer and not listed here, such as Conta or PercentualMulta, must exist in
    // kPadraoDetalhe400.
    static const LayoutRegistro l("Unicred SC - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                          {2, 19, F::Brancos, ""},
                                                                                          {22, 3, F::Literal, "009"},
                                                                                          {25, 1, F::Literal, "0"},
                                                                                          {26, 4, F::N, "Agencia"},
                                                                                          {82, 1, F::N, "Digito"},
                                                                                          {83, 10, F::N, "ValorDescontoAntDia"},
                                                                                          {93, 1, F::Literal, "2"},
                                                                                          {94, 12, F::Brancos, ""},
                                                                                          {106, 1, F::Literal, "2"},
                                                                                          {107, 2, F::Brancos, ""},
                                                                                          {140, 8, F::Zeros, ""},
                                                                                          {150, 1, F::Literal, "N"},
                                                                                          {157, 4, F::A, "Instrucoes"},
                                                                                          {221, 14, F::N, "CNPJCPF"},
                                                                                          {315, 12, F::T, "Mensagem"},
                                                                                          {335, 20, F::T, "Bairro"},
                                                                                          {355, 38, F::T, "Cidade"},
                                                                                          {393, 2, F::A, "UF"},
                                                                                      });
    return l;
}

TVORaBancoUnicredSC::TVORaBancoUnicredSC(TVORaBanco* AOwner)
    : TVORaBancoUnicredRS(AOwner)
{
    // The RS constructor has already run, so these assignments replace its values;
    // ModuloMultiplicadorInicial is not set again and stays 0. The eleven-digit number plus its
    // check digit fills the 12 columns of this class's segment P.
    Numero = 237;
    Digito = 2;
    Nome = QStringLiteral("BRADESCO");
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 3;
    CodParametroMovimento = QStringLiteral("MX");
    ModuloMultiplicadorFinal = 7;
}

QString TVORaBancoUnicredSC::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Again 25 digits, but split as 4 of agency, 2 of wallet, 11 of our number, 7 of account and a
    // fixed 0, with neither check digit. The wallet is read by position and expected in three
    // characters: "021" gives "21".
    return padEsquerda(soDigitos(c.Agencia()), TamanhoAgencia) + padEsquerda(t.Carteira().mid(1, 2), 2)
        + padEsquerda(t.NossoNumero(), 11) + padEsquerda(c.Conta().right(7), 7) + u'0';
}

QString TVORaBancoUnicredSC::DefineEspecieDoc(const TVORaTitulo& t)
{
    // Species are matched exactly and with case, after trimming: " DM " finds "01" but "dm" finds
    // nothing.
    static const std::pair<const char*, const char*> kEspecies[] = {
        {"DM", "01"},
        {"NP", "02"},
        {"NS", "03"},
        {"CS", "04"},
        {"REC", "05"},
        {"LC", "10"},
        {"ND", "11"},
        {"DS", "12"},
        {"OU", "99"},
    };
    const QString e = t.EspecieDoc.trimmed();
    for (const auto& [sigla, codigo] : kEspecies)
        if (e == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    // An unlisted species is returned as it came, blanks included, so a title that already holds a
    // numeric code such as "01" passes through.
    return t.EspecieDoc;
}

void TVORaBancoUnicredSC::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    // This record states the fine as a percentage, "2" with two implied decimals, whatever the
    // title's CodigoMulta is. Without a fine, both the code and the percentage are "0".
    const bool multa = t.PercentualMulta > 0;
    Registro r(LayoutDetalhe400SC());
    // The payer's fields are set one by one here, not through enderecoSacado400 as in the RS
    // detail, to suit the separate Bairro, Cidade and UF columns of this table. Only the first
    // message line goes into the detail, and the isEmpty test is needed because first() must not
    // be called on an empty list.
    r.set("Agencia", QString::number(paraInteiro(soDigitos(c.Agencia()))))
        .set("Conta", QString::number(paraInteiro(soDigitos(c.Conta()))))
        .set("DigitoConta", c.ContaDigito)
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoMulta", multa ? "2" : "0")
        .set("PercentualMulta", multa ? percentualX100(t.PercentualMulta) : QStringLiteral("0"))
        .set("NossoNumero", nn)
        .set("Digito", dv)
        .set("ValorDescontoAntDia", centavosCurto(t.ValorDescontoAntDia))
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", DefineEspecieDoc(t))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", InstrucoesProtesto(t))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPF", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero)
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("CEP", cep8Curto(s.CEP))
        .set("Bairro", s.Bairro)
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // Same order as in the RS method: append the detail, then build the message from the new list
    // size. MontaInstrucoesCNAB400 is the inherited one, so a change to it affects both classes.
    ARemessa.append(maiusculasAscii(r.montar()));
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoUnicredRS)
QUOREL_CLASSE_DE_BANCO(TVORaBancoUnicredSC)

} // namespace quorel::bancos
