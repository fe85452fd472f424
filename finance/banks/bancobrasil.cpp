/*
 * Applies Banco do Brasil's rules to a title: it forms the our number and its digit, builds the
 * bar code, writes CNAB 240 and CNAB 400 remittances and reads both kinds of return. The length of
 * the payee's agreement (Convenio) steers nearly all of it, choosing the shape of the our number,
 * the free field of the bar code and the CNAB 400 layout. The writers fill records kept per thread
 * and hand out pointers to them, so a title's records have to be rendered before the next title is
 * made. In CNAB 240 the header resets the segment sequence and the e-mail count, the titles
 * advance them and the trailer uses them, so the three must run in that order. The return readers
 * check the bank number first, then take the payee's data if asked to, and last fill the title
 * list, because the our number is cut by the agreement's length.
 */
#include "finance/banks/bancobrasil.h"

#include "base/errors.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorel::bancos {

namespace {

// N(k): digits right-aligned in k, "0" on the left; a longer value keeps its first k.
QString nk(const QString& v, int k) { return v.size() >= k ? v.left(k) : padEsquerda(v, k); }
// n in k digits, "0" on the left, a wider number whole: the digits written straight, as these
// run for every title and the general formatting cost more than the rest of the record.
QString comZeros(int n, int k)
{
    // A negative number takes the general route because n % 10 is negative for it in C++, and the
    // loop below would produce characters under '0'.
    if (n < 0)
        return QStringLiteral("%1").arg(n, k, 10, QLatin1Char('0'));
    // Twelve places are more than the ten digits of the largest 32-bit int. The digits come out
    // lowest first, so they are written backwards from the end.
    char16_t digitos[12];
    char16_t* const fim = digitos + 12;
    char16_t* p = fim;
    do {
        *--p = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    // The text is as wide as the larger of k and the digit count: comZeros(7, 3) has m = 1 and
    // gives "007", while comZeros(1234, 3) has m = 4 and gives "1234".
    const qsizetype m = fim - p;
    // The text starts with undefined contents; the fill and the copy below must together write all
    // r.size() characters.
    QString r(qMax<qsizetype>(m, k), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(r.data());
    std::fill(out, out + (r.size() - m), u'0');
    std::copy(p, fim, out + (r.size() - m));
    return r;
}
QString dois(int n) { return comZeros(n, 2); }
QString tres(int n) { return comZeros(n, 3); }
// Compared character by character: these run several times for every title of a file.
bool em(QStringView v, std::initializer_list<const char*> lista)
{
    for (const char* s : lista) {
        // An entry matches when both texts end together. "1" against "16" stops with k at the end
        // of v but s[k] still '6', so it is no match, and neither is "160" against "16".
        qsizetype k = 0;
        while (s[k] && k < v.size() && v[k].unicode() == static_cast<unsigned char>(s[k]))
            ++k;
        if (!s[k] && k == v.size())
            return true;
    }
    return false;
}
bool emInt(qint64 v, std::initializer_list<int> lista)
{
    for (int s : lista)
        if (v == s)
            return true;
    return false;
}
// n (not negative) in `minimo` digits at least, "0" on the left, on the stack: comZeros with no
// text made.
TextoCurto comZerosCurto(int n, int minimo)
{
    // The loop goes on while digits remain or the minimum width is not reached. With n = 5 and
    // minimo = 3 it writes 5, 0, 0 backwards and gives "005"; n = 120 with minimo = 2 gives "120".
    // minimo must not pass the 12 places of the buffer.
    char16_t digitos[12];
    int k = 12;
    do {
        digitos[--k] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n != 0 || k > 12 - minimo);
    TextoCurto t;
    std::copy(digitos + k, digitos + 12, t.preparar(12 - k));
    return t;
}
// Two characters compared with a code of two letters or digits.
bool ehCodigo(QStringView v, const char (&codigo)[3])
{
    // The array reference of size 3 makes the compiler accept just a two-character literal with
    // its terminator, so both characters of codigo can be read without a length check.
    return v.size() == 2 && v[0].unicode() == static_cast<unsigned char>(codigo[0])
        && v[1].unicode() == static_cast<unsigned char>(codigo[1]);
}

// A text's whole number as QStringView::toInt reads it; digits alone (a wallet, on every title of a
// file) read here, with no text converted for it.
int inteiro(QStringView v, bool* ok)
{
    // Nine digits at most are read by hand, so n cannot overflow: 999999999 fits in an int. Empty
    // text, longer text, signs and blanks go to toInt, which decides ok itself. The short route
    // writes through ok, so the caller must pass a real pointer.
    if (v.isEmpty() || v.size() > 9)
        return v.toInt(ok);
    int n = 0;
    for (const QChar ch : v) {
        if (ch < u'0' || ch > u'9')
            return v.toInt(ok);
        n = n * 10 + (ch.unicode() - u'0');
    }
    *ok = true;
    return n;
}

// The view looks into s, or into the literal when s is empty, and no text is made. s therefore has
// to outlive the view. A digit typed as "12" gives "1", and an empty one gives vazio.
QStringView primeiro(const QString& s, const char16_t* vazio) { return s.isEmpty() ? QStringView(vazio) : QStringView(s).left(1); }

} // namespace

TVORaBancoBrasil::TVORaBancoBrasil(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 9;
    Nome = QStringLiteral("Banco do Brasil");
    Numero = 1;
    // There is no fixed size for the our number: CalcularTamMaximoNossoNumero works it out from
    // the agreement, the wallet and the number itself. The CNAB 400 reader sets this field to 20
    // or 11 for the layout it reads.
    TamanhoMaximoNossoNum = 0;
    TamanhoConta = 12;
    TamanhoAgencia = 4;
    TamanhoCarteira = 2;
    CodigosMoraAceitos = QStringLiteral("123");
}

// The agreement's length fixed while one return is read (the reader never changes it then).
struct ConvenioDoRetorno {
    // Stores the trimmed agreement's length in the bank, where CalcularTamMaximoNossoNumero finds
    // it instead of measuring the text for each title. Make this object after the payee's
    // agreement has its final value, as a later change to it would not be seen.
    explicit ConvenioDoRetorno(TVORaBancoBrasil& b)
        : banco(b)
    {
        banco.m_convenioDoRetorno = aparado(banco.Cedente().Convenio).size();
    }
    // A negative length tells CalcularTamMaximoNossoNumero to measure the agreement again. Doing
    // it in the destructor covers a reader that leaves by an exception too.
    ~ConvenioDoRetorno() { banco.m_convenioDoRetorno = -1; }
    // A copy would reset the length when it is destroyed, while the first object still stands for
    // a return being read.
    ConvenioDoRetorno(const ConvenioDoRetorno&) = delete;
    ConvenioDoRetorno& operator=(const ConvenioDoRetorno&) = delete;
    TVORaBancoBrasil& banco;
};

// Counts the characters of the agreement as stored, blanks included, so an agreement padded with
// blanks would fall in a longer class.
int TVORaBancoBrasil::tamanhoConvenio() const { return static_cast<int>(Cedente().Convenio.size()); }

// Collection through the bank's API works without the branch digit, so the base class's demand for
// it applies to the other collection types. MontarCampoCodigoCedente leaves the digits out in the
// same case.
void TVORaBancoBrasil::EhObrigatorioAgenciaDV()
{
    if (VORaBanco->TipoCobranca() != cobBancoDoBrasilAPI)
        TVORaBancoClass::EhObrigatorioAgenciaDV();
}

// Same exemption as for the branch digit, here for the account's.
void TVORaBancoBrasil::EhObrigatorioContaDV()
{
    if (VORaBanco->TipoCobranca() != cobBancoDoBrasilAPI)
        TVORaBancoClass::EhObrigatorioContaDV();
}

// Gives how many characters the our number may have for this agreement and wallet. Both must be
// filled in already, because either one missing raises an error and not a default size. The order
// of the tests matters, since the 17-position case overlaps the shorter sizes below it.
int TVORaBancoBrasil::CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero, const QString&)
{
    // Seen trimmed in place: a return asks this of every title it reads.
    const qsizetype l = m_convenioDoRetorno >= 0 ? m_convenioDoRetorno : aparado(Cedente().Convenio).size();
    if (l == 0)
        throw Erro(Nome + QStringLiteral(" requer que o Convênio do Cedente seja informado."));
    const QStringView w = aparado(carteira);
    if (w.isEmpty())
        throw Erro(Nome + QStringLiteral(" requer que a carteira seja informada antes do Nosso Número."));
    const qsizetype n = aparado(nossoNumero).size();
    // The full 17 positions count just when more than 10 characters were given. With an agreement
    // of 6 and wallet 18, a 17-character number gives 17, while a 5-character one falls through to
    // 5.
    if (n > 10 && ((l == 6 && em(w, {"16", "18"})) || (l == 7 && em(w, {"17", "18"}))))
        return 17;
    if (l <= 4)
        return 7;
    // An agreement of 6 splits by wallet: 12, 15, 17 and 18 give 5, and another wallet, such as 16
    // with a short number, gives 11 below.
    if (l == 5 || (l == 6 && em(w, {"12", "15", "17", "18"})))
        return 5;
    if (l == 6)
        return 11;
    // Reached by agreements of 7 and by longer ones.
    return 10;
}

// Tries the stack form first and makes a text from it. When the stack text is too small, the
// number is put together again as a QString, with the same "000" ahead for the API.
QString TVORaBancoBrasil::FormataNossoNumero(const TVORaTitulo& t)
{
    TextoCurto r;
    if (formarNossoNumero(t, r))
        return r.toString();
    // An agreement of more than seven characters keeps the our number as it is, of any size.
    return VORaBanco->TipoCobranca() == cobBancoDoBrasilAPI ? QStringLiteral("000") + t.NossoNumero() : t.NossoNumero();
}

// Writes the complete our number, agreement included, into r, and gives false if it does not fit.
// After a false, r may hold part of the number and must not be used. FormataNossoNumero, the digit
// and both remittance writers start from here, so a change shows in all of them.
bool TVORaBancoBrasil::formarNossoNumero(const TVORaTitulo& t, TextoCurto& r)
{
    const TVORaCedente& c = Cedente();
    const int l = tamanhoConvenio();
    const QString& nn = t.NossoNumero();
    if (VORaBanco->TipoCobranca() == cobBancoDoBrasilAPI)
        r.acrescentar(u"000");
    // The first k characters, or all of them with "0" ahead up to k.
    const auto nk = [&r](QStringView v, qsizetype k) {
        // The conditional takes the whole "fill and append" as its second branch: the zeros go in
        // first and v only if they fitted. "56" with k = 7 becomes "0000056".
        return v.size() >= k ? r.acrescentar(v.left(k)) : r.encher(u'0', k - v.size()) && r.acrescentar(v);
    };
    // The number already carries its full 17 positions here, so no agreement goes ahead of it.
    // This test has to stand before the one for agreements of 5 and 6, which would add the
    // agreement and keep 5 characters.
    if (em(t.Carteira(), {"16", "18"}) && l == 6 && CalcularTamMaximoNossoNumero(t.Carteira(), nn, QString()) == 17)
        return nk(nn, 17);
    // Agreement in 4 positions and number in 7, 11 in all: "1234" and "56" give "12340000056".
    if (l <= 4)
        return nk(c.Convenio, 4) && nk(nn, 7);
    // Agreement in 6 positions and number in 5, again 11. An agreement of 5 gets a zero ahead:
    // "12345" and "00042" give "01234500042".
    if (l <= 6)
        return nk(c.Convenio, 6) && nk(nn, 5);
    // The last 10 characters are kept, so a number that came with its agreement ahead is not given
    // it twice: "12345670000000042" is cut to "0000000042" and comes out the same. right does not
    // pad, so a shorter number gives a shorter result.
    if (l == 7)
        return nk(c.Convenio, 7) && r.acrescentar(QStringView(nn).right(10));
    return r.acrescentar(nn);
}

namespace {

// The our number's digit: modulus 11 of its digits weighed 9 down to 2 from the right (and again
// from 9), any other character weighing nothing; a remainder of 10 is "X". Worked out on the stack:
// a CNAB 400 remittance asks it of every title.
char16_t digitoDoNossoNumero(QStringView numero)
{
    // For "12345" the sum is 5x9 + 4x8 + 3x7 + 2x6 + 1x5 = 115, and 115 % 11 = 5 is the digit. For
    // "6" it is 54, which leaves 10 and gives "X".
    int soma = 0;
    int peso = 9;
    for (qsizetype i = numero.size() - 1; i >= 0; --i) {
        const char16_t c = numero.utf16()[i];
        soma += (c >= u'0' && c <= u'9' ? c - u'0' : 0) * peso;
        // Eight weights repeat: the eighth digit from the right weighs 2 and the ninth weighs 9
        // again.
        if (--peso < 2)
            peso = 9;
    }
    const int resto = soma % 11;
    return resto == 10 ? u'X' : static_cast<char16_t>(u'0' + resto);
}

} // namespace

// The digit covers the formatted number with the agreement in it, not just the title's part. The
// API's "000" does not change it, since zeros on the left add nothing to the sum.
QString TVORaBancoBrasil::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    TextoCurto curto;
    const char16_t d = formarNossoNumero(t, curto) ? digitoDoNossoNumero(curto) : digitoDoNossoNumero(FormataNossoNumero(t));
    return QString(QChar(d));
}

// Builds the 44 digits from the bank, currency, due-date factor, amount and a 25-position free
// field, whose make-up depends on the agreement's length. The general check digit is worked out
// over the other 43 and put in fifth place.
QString TVORaBancoBrasil::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    QString f = FormataNossoNumero(t);
    // The API's form of the our number has three zeros ahead that the free field has no room for.
    if (VORaBanco->TipoCobranca() == cobBancoDoBrasilAPI)
        f = f.mid(3);
    const int tam = CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), QString());
    const int l = tamanhoConvenio();
    QString livre;
    // Agreement 6, our number 17 and the closing "21" make the 25 positions. The wallet is not
    // written in this form.
    if (em(t.Carteira(), {"16", "18"}) && l == 6 && tam == 17) {
        livre = c.Convenio + f + QStringLiteral("21");
    } else {
        // With an agreement of 7 the free field is 6 zeros, 17 of our number and 2 of wallet, 25
        // in all, with no branch or account.
        if (l == 7)
            livre += QStringLiteral("000000");
        livre += f;
        if (l < 7) {
            // Going through a number drops the zeros ahead, so a 12-position account
            // "000012345678" fits the 8 places. Shorter agreements need 11 of our number, 4 of
            // branch, 8 of account and 2 of wallet, again 25; cutting a longer account would point
            // at another one, hence the error.
            const QString conta = QString::number(paraInteiro(soDigitos(c.Conta())));
            if (conta.size() > 8)
                throw Erro(QStringLiteral("%1: a conta %2 não cabe nas 8 posições do código de barras.")
                               .arg(Nome, c.Conta()));
            livre += nk(soDigitos(c.Agencia()), 4) + padEsquerda(conta, 8);
        }
        livre += t.Carteira();
    }
    // An agreement of 8 or more characters (or a wallet of the wrong size) would give a bar
    // code that no bank reads: refuse it rather than print it.
    if (livre.size() != 25)
        throw Erro(QStringLiteral("%4: o convênio \"%1\" com a carteira \"%2\" não forma o código "
                                  "de barras (campo livre de %3 posições, são 25).")
                       .arg(c.Convenio, t.Carteira())
                       .arg(livre.size())
                       .arg(Nome));
    const QString codigo = tres(Numero) + QStringLiteral("9") + CalcularFatorVencimento(t.Vencimento())
        + padEsquerda(centavos(t.ValorDocumento()), 10) + livre;
    // The parts are 3 + 1 + 4 + 10 + 25 = 43. With the free field checked above, what can still
    // break the sum is an amount of more than 10 digits in cents, from 100,000,000.00 up.
    if (codigo.size() != 43)
        throw Erro(QStringLiteral("Valor do título grande demais para o código de barras: %1").arg(t.ValorDocumento().toStringBR()));
    // The digit goes after the bank and the currency, so it can be inserted only once the other 43
    // positions are known.
    return codigo.left(4) + CalcularDigitoCodigoBarras(codigo) + codigo.mid(4);
}

// The our number as printed. Numbers of 17 positions, from an agreement of 7 or the long form of
// 6, go without a digit; the others get a hyphen and their digit. RegistrosTransacao240 makes the
// same distinction.
QString TVORaBancoBrasil::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const int l = tamanhoConvenio();
    const QString f = FormataNossoNumero(t);
    if (l == 7 || (l == 6 && CalcularTamMaximoNossoNumero(t.Carteira(), soDigitos(t.NossoNumero()), QString()) == 17))
        return f;
    return f + u'-' + CalcularDigitoVerificador(t);
}

// Branch and account as printed, the account without zeros ahead: branch 1234-5 and account
// 000000067890-1 give "1234-5/67890-1", or "1234/67890" for the API.
QString TVORaBancoBrasil::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    const QString conta = QString::number(paraInteiro(c.Conta()));
    if (VORaBanco->TipoCobranca() == cobBancoDoBrasilAPI)
        return c.Agencia() + u'/' + conta;
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + conta + u'-' + c.ContaDigito;
}

QString TVORaBancoBrasil::MontarCampoCarteira(const TVORaTitulo& t)
{
    const QString& m = Cedente().Modalidade;
    return m.isEmpty() ? t.Carteira() : t.Carteira() + u'/' + m;
}

// Cuts the our number out of the 20 columns that start at index 37 (position 38). It undoes
// formarNossoNumero: the agreement's own width is skipped and the title's part is kept.
LinhaRetorno TVORaBancoBrasil::NossoNumeroSemFormatacaoLerRetorno(const QString& convenio, const QString&,
                                                                  LinhaRetorno linha)
{
    const qsizetype l = convenio.size();
    const LinhaRetorno campo = linha.mid(37, 20);
    // Seventeen characters under an agreement of 6 mean the number was written whole, with no
    // agreement to skip.
    if (l == 6 && campo.trimmed().size() == 17)
        return linha.mid(37, 17);
    // The offsets are 37 plus the agreement's width: 4 gives 41, 6 gives 43 and 7 gives 44. An
    // agreement of 5 uses the offset of 6 because it is written with a zero ahead.
    if (l <= 4)
        return linha.mid(41, 7);
    if (l == 5 || l == 6)
        return linha.mid(43, 5);
    if (l == 7)
        return linha.mid(44, 10);
    return campo;
}

// ---------------------------------------------------------------- CNAB 240

namespace {

// A version outside the list becomes 30, so versaoLote and the CSP fields below work from a known
// value.
int versaoArquivo(int v) { return emInt(v, {30, 40, 80, 82, 83, 84, 87}) ? v : 30; }

// Each file version goes with one batch version, and the two headers must agree. The default of 20
// is the partner of 30, so a version added to versaoArquivo needs its case here.
int versaoLote(int arquivo)
{
    switch (arquivo) {
    case 40: return 30;
    case 80: return 40;
    case 82: return 41;
    case 83: return 42;
    case 84: return 43;
    case 87: return 45;
    default: return 20;
    }
}

QString tipoCedente(const TVORaCedente& c) { return c.TipoInscricao == pJuridica ? QStringLiteral("2") : QStringLiteral("1"); }

} // namespace

// Starts a CNAB 240 file: it resets the counters and gives the file header and the batch header
// together. They are joined by a line break into one text, and the record counts of
// GerarRegistroTrailler240 rely on the two being one entry of the list.
QString TVORaBancoBrasil::GerarRegistroHeader240(int NumeroRemessa)
{
    // Each file numbers its own segments and counts its own e-mail segments, whatever an
    // interrupted remittance left behind.
    QtMsg = 0;
    m_sequenciaLote = 0;
    const TVORaCedente& c = Cedente();
    const TVORaBoleto& b = Boleto();
    // The headers carry the wallet of the first title, or an empty one when the list has no title.
    const QString carteira = b.ListadeBoletos.Count() > 0 ? b.ListadeBoletos[0].Carteira() : QString();
    const int v = versaoArquivo(LayoutVersaoArquivo);
    // The clock is read once, so both headers show the same day even if midnight passes while they
    // are made.
    const QDateTime agora = b.agora();

    Registro a(LayoutHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", tipoCedente(c))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .set("Carteira", carteira)
        .set("Modalidade", aparado(c.Modalidade))
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiro(c.AgenciaDigito, u"0"))
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", primeiro(c.ContaDigito, u"0"))
        .set("NomeCedente", removerAcentos(c.Nome).toUpper())
        .set("NomeBanco", Nome.toUpper())
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", v)
        .set("Csp", v == 30 ? "CSP" : "")
        .set("Csp000", v == 30 ? "000" : "");
    Registro l(LayoutHeaderLote240());
    l.set("Banco", Numero)
        .set("VersaoLote", versaoLote(v))
        .set("TipoInscricao", tipoCedente(c))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .set("Carteira", carteira)
        .set("Modalidade", aparado(c.Modalidade))
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiro(c.AgenciaDigito, u"0"))
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", primeiro(c.ContaDigito, u"0"))
        .set("NomeCedente", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")));
    return a.montar() + u'\n' + l.montar();
}

namespace {

// The codes are written as bytes, with no text made for them (one a title).
const char* instrucao240(TVORaTipoOcorrencia t)
{
    switch (t) {
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    case toRemessaAlterarNomeEnderecoSacado: return "12";
    case toRemessaDispensarJuros: return "31";
    // A kind without a case of its own is sent as "01", the entry of a title. A new kind of
    // instruction therefore needs a case here, or it would go out as a registration.
    default: return "01";
    }
}

// Days from the due date to the later of the payment limit and the write-off date (three digits
// at least), or three blanks when neither is after the due date; on the stack.
TextoCurto diasBaixa(const TVORaTitulo& t)
{
    // An invalid QDate sorts before valid ones, so qMax picks the date that was given when there
    // is one, and an invalid result means neither was. A later date 30 days after the due date
    // gives "030".
    const QDate fim = qMax(t.DataLimitePagto.isValid() ? t.DataLimitePagto : QDate(),
                           t.DataBaixa.isValid() ? t.DataBaixa : QDate());
    if (fim.isValid() && t.Vencimento().isValid() && fim > t.Vencimento())
        return comZerosCurto(diasCorridos(t.Vencimento(), fim), 3);
    return TextoCurto("   ");
}

} // namespace

// Fills segments P, Q and R, plus S when the bank sends the slip by e-mail, and gives how many.
// The pointers handed back lead to thread-local records that the next title on this thread
// overwrites, so the caller must render them first. The title is changed on the way: the document
// kind becomes its code and an empty interest code gets a value.
int TVORaBancoBrasil::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    const int k = t.CarteiraEnvio == tceBancoEmail ? 4 : 3;
    const qint64 carteira = paraInteiro(t.Carteira());
    const int l = tamanhoConvenio();

    // The our number on the stack (one a title); a long one (an agreement of more than seven
    // characters keeps it as it is) as a text.
    TextoCurto curto;
    QString longo;
    bool ehLongo = false;
    // With these wallets, when the client does not issue the slip and the title has no number yet,
    // the field goes as 20 zeros and no digit is worked out.
    if (emInt(carteira, {11, 31, 51, 12, 15, 17}) && c.ResponEmissao != tbCliEmite && paraInteiro(t.NossoNumero()) == 0) {
        curto = TextoCurto("00000000000000000000");
    } else {
        if (!formarNossoNumero(t, curto)) {
            longo = FormataNossoNumero(t);
            ehLongo = true;
        }
        // The digit is appended except where the number has 17 positions. If it no longer fits on
        // the stack, the number moves to longo and the digit is added there.
        if (!(l == 7 || (l == 6 && CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), QString()) == 17))) {
            const QString digito = CalcularDigitoVerificador(t);
            if (!ehLongo && !curto.acrescentar(digito)) {
                longo = QStringView(curto).toString();
                ehLongo = true;
            }
            if (ehLongo)
                longo += digito;
        }
    }
    // The view looks into longo or curto, so neither may change until segment P has been set.
    const QStringView nossoNumero = ehLongo ? QStringView(longo) : QStringView(curto);
    const char* const instrucao = instrucao240(t.OcorrenciaOriginal.Tipo);

    // The code is the place in the list plus one: "DM" stands second and gives "02", "PC" gives
    // "22". Reordering or inserting a name changes the codes after it, and the loop's limit of 22
    // has to follow the list's length.
    static const char* const kEspecies[] = {"CH", "DM", "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE", "NCI", "NCR",
                                            "NP", "NPR", "TM", "TS", "NS", "RC", "FAT", "ND", "AP", "ME", "PC"};
    // Every name in the list starts with a letter: a code already given in digits is none of them.
    const bool porNome = !t.EspecieDoc.isEmpty() && !t.EspecieDoc.front().isDigit();
    for (int i = 0; porNome && i < 22; ++i)
        if (t.EspecieDoc == QLatin1StringView(kEspecies[i])) {
            // Written back to the title, so making the same title again finds digits and skips the
            // search. A name that is not in the list stays as it was given.
            t.EspecieDoc = dois(i + 1);
            break;
        }

    // Two characters that fill issue and distribution as one field. Sending by e-mail changes the
    // second one: the bank's own issue goes from "11" to "13", and a reissue from "41" to "43".
    const char* emissao;
    switch (c.ResponEmissao) {
    case tbBancoEmite: emissao = k == 4 ? "13" : "11"; break;
    case tbBancoReemite: emissao = k == 4 ? "43" : "41"; break;
    case tbBancoNaoReemite: emissao = "52"; break;
    default: emissao = "22"; break;
    }

    char16_t tipo;
    switch (t.CaracTitulo) {
    case tcVinculada: tipo = u'2'; break;
    case tcCaucionada: tipo = u'3'; break;
    case tcDescontada: tipo = u'4'; break;
    case tcVendor: tipo = u'5'; break;
    case tcDiretaEspecial: tipo = u'7'; break;
    default: tipo = u'1'; break;
    }
    // Combines wallet and kind of title. Wallet 11 with a simple title gives 1, wallet 17 with a
    // simple one gives 7, and wallet 17 with a discounted one gives 4. Wallets 31 and 51 take the
    // kind's own code whatever it is.
    char16_t cobranca;
    if (emInt(carteira, {11, 12}) && tipo == u'1')
        cobranca = u'1';
    else if ((emInt(carteira, {11, 17}) && (tipo == u'2' || tipo == u'3')) || carteira == 31)
        cobranca = tipo;
    else if ((emInt(carteira, {11, 17}) && tipo == u'4') || carteira == 51)
        cobranca = tipo;
    else
        cobranca = u'7';

    // A title without an interest code gets 1 when it has an interest amount and 3 when it has
    // none. It is stored in the title because segment P reads it from there below.
    if (t.CodigoMora().isEmpty())
        t.setCodigoMora(t.ValorMoraJuros > Currency() ? QStringLiteral("1") : QStringLiteral("3"));
    // The dates and amounts of a title are made on the stack: thousands of titles a file. A date
    // not given is the field's zeros (an empty value in a numeric field).
    const TextoCurto zeros8 {};
    const TextoCurto dataMora = (t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid()) ? data8Curto(t.DataMoraJuros)
                                                                                             : zeros8;
    // "0" stands for no discount, "1" or "2" for a discount up to a date (by amount or by
    // percentage), and "3" for a discount that has no date.
    const char* codDesconto = "0";
    TextoCurto dataDesconto = zeros8;
    if (t.ValorDesconto > Currency() && t.DataDesconto.isValid()) {
        codDesconto = t.TipoDesconto == tdPercentualAteDataInformada ? "2" : "1";
        dataDesconto = data8Curto(t.DataDesconto);
    } else if (t.ValorDesconto > Currency()) {
        codDesconto = "3";
    }
    // The second date goes out if it comes after the first, and the third if it comes after the
    // second. A date out of that order is written as zeros.
    const TextoCurto dataDesconto2 = (t.ValorDesconto2 > Currency() && t.DataDesconto2.isValid()
                                      && (!t.DataDesconto.isValid() || t.DataDesconto2 > t.DataDesconto))
        ? data8Curto(t.DataDesconto2)
        : zeros8;
    const TextoCurto dataDesconto3 = (t.ValorDesconto3 > Currency() && t.DataDesconto3.isValid()
                                      && (!t.DataDesconto2.isValid() || t.DataDesconto3 > t.DataDesconto2))
        ? data8Curto(t.DataDesconto3)
        : zeros8;

    char16_t codProtesto;
    switch (t.CodigoNegativacao) {
    case cnProtestarCorrido: codProtesto = u'1'; break;
    case cnProtestarUteis: codProtesto = u'2'; break;
    case cnNaoProtestar: codProtesto = u'3'; break;
    case cnNegativar: codProtesto = u'8'; break;
    default: codProtesto = t.TipoDiasProtesto() == diUteis ? u'2' : u'1'; break;
    }
    // Code 8 takes its days from the negativation setting and the other codes from the protest
    // setting, so the code has to be settled first.
    int diasProtesto = codProtesto == u'8' ? t.DiasDeNegativacao() : codProtesto == u'3' ? 0
                                                                                         : t.DiasDeProtesto();
    // A code that needs days cannot go without them: a title with zero protest days becomes code 3
    // with "00", whichever code was chosen above. This also keeps diasProtesto from being
    // negative, as comZerosCurto requires.
    if (diasProtesto <= 0 || codProtesto == u'3') {
        codProtesto = u'3';
        diasProtesto = 0;
    }
    // The days to write-off belong to the entry of a title; other instructions carry three blanks.
    const TextoCurto baixa = std::strcmp(instrucao, "01") == 0 ? diasBaixa(t) : TextoCurto("   ");
    const QStringView mensagem = t.Mensagem.isEmpty() ? QStringView() : QStringView(t.Mensagem.first());

    // A title's segments are made in the same four lines each time (thousands of titles a file).
    // The payee's fields and the bank's number are the same on every title of a file: written on
    // the first, kept in the file's line of each segment. The fields every title sets are found in
    // the tables once, and written through what was found.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), r(LayoutSegmentoR()), e(LayoutSegmentoS());
    using Alvo = LayoutRegistro::Alvo;
    // The base struct finds the fields shared by segment P writers, and the members added here
    // find this bank's own. What is found belongs to this one table and must not be used on
    // another segment's record.
    static const struct : AlvosSegmentoP {
        Alvo instrucao = l.alvo("Instrucao"), tipoCobranca = l.alvo("TipoCobranca"),
             emissao = l.alvo("EmissaoDistribuicao"), codigoMora = l.alvo("CodigoMora"),
             codigoDesconto = l.alvo("CodigoDesconto"), codigoProtesto = l.alvo("CodigoProtesto"),
             diasProtesto = l.alvo("DiasProtesto"), diasBaixa = l.alvo("DiasBaixa");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo instrucao = l.alvo("Instrucao"), tipoAvalista = l.alvo("TipoAvalista");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    static const struct {
        // Members are initialised in the order they are declared, so l has to stay ahead of the
        // fields that are looked up through it.
        const LayoutRegistro& l = LayoutSegmentoR();
        Alvo sequencia = l.alvo("Sequencia"), instrucao = l.alvo("Instrucao"), codigoDesconto2 = l.alvo("CodigoDesconto2"),
             dataDesconto2 = l.alvo("DataDesconto2"), valorDesconto2 = l.alvo("ValorDesconto2"),
             codigoDesconto3 = l.alvo("CodigoDesconto3"), dataDesconto3 = l.alvo("DataDesconto3"),
             valorDesconto3 = l.alvo("ValorDesconto3"), codigoMulta = l.alvo("CodigoMulta"),
             dataMulta = l.alvo("DataMulta"), valorMulta = l.alvo("ValorMulta"), mensagem = l.alvo("Mensagem");
    } cr;
    // An amount above zero in cents, else the field's zeros.
    const auto positivo = [](Currency v) { return v > Currency() ? v : Currency(); };
    const quint64 arquivo = ArquivoDaRemessa;
    // A false result means the line does not yet hold this file's payee, so those fields are
    // written and fixed under the file's number. Anything that varies between titles must be set
    // after this block, or the first title's value would stay in the later ones.
    if (!p.reiniciarNoArquivo(arquivo))
        p.set("Banco", Numero)
            .set("Agencia", c.Agencia())
            .set("DigitoAgencia", primeiro(c.AgenciaDigito, u"0"))
            .set("Conta", c.Conta())
            .set("DigitoConta", primeiro(c.ContaDigito, u"0"))
            .set("TipoDocumento", DefineTipoDocumento())
            .fixar(arquivo);
    // The counter goes up once for each segment, in the order P, Q, R, S. With three segments a
    // title, the second title therefore starts at 4.
    p.set(cp.sequencia, ++m_sequenciaLote)
        .set(cp.instrucao, instrucao)
        .set(cp.nossoNumero, nossoNumero)
        .set(cp.tipoCobranca, QStringView(&cobranca, 1))
        .set(cp.emissao, emissao)
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, t.Vencimento())
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, t.EspecieDoc)
        .set(cp.aceite, t.Aceite == atSim ? "A" : "N")
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.codigoMora, QStringView(t.CodigoMora()).trimmed().left(1))
        .set(cp.dataMora, dataMora)
        .setCentavos(cp.valorMora, positivo(t.ValorMoraJuros))
        .set(cp.codigoDesconto, codDesconto)
        .set(cp.dataDesconto, dataDesconto)
        .setCentavos(cp.valorDesconto, positivo(t.ValorDesconto))
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero)
        .set(cp.codigoProtesto, QStringView(&codProtesto, 1))
        .set(cp.diasProtesto, comZerosCurto(diasProtesto, 2)) // not negative: none is kept below zero above
        .set(cp.diasBaixa, baixa);

    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    // Street, number and complement joined on the stack: the field keeps their first 40 characters.
    const JuncaoCurta endereco({s.Logradouro, s.Numero, s.Complemento}, u" ");
    if (!q.reiniciarNoArquivo(arquivo))
        q.set("Banco", Numero).fixar(arquivo);
    q.set(cq.sequencia, ++m_sequenciaLote)
        .set(cq.instrucao, instrucao)
        .set(cq.tipoSacado, s.Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, s.NomeSacado)
        .set(cq.endereco, endereco)
        .set(cq.bairro, s.Bairro)
        .set(cq.cep, cep8Curto(s.CEP))
        .set(cq.cidade, s.Cidade)
        .set(cq.uf, s.UF)
        .set(cq.tipoAvalista, av.TipoPessoa == pJuridica ? "2" : (!av.CNPJCPF.isEmpty() ? "1" : "0"))
        .setSoDigitos(cq.cnpjcpfAvalista, av.CNPJCPF)
        .set(cq.nomeAvalista, av.NomeAvalista);

    const bool multa = t.PercentualMulta > 0;
    if (!r.reiniciarNoArquivo(arquivo))
        r.set("Banco", Numero).fixar(arquivo);
    // Segment R is made even when the title has no second discount, fine or message, because the
    // trailer counts three segments for each title.
    r.set(cr.sequencia, ++m_sequenciaLote)
        .set(cr.instrucao, instrucao)
        .set(cr.codigoDesconto2, codDesconto)
        .set(cr.dataDesconto2, dataDesconto2)
        .setCentavos(cr.valorDesconto2, positivo(t.ValorDesconto2))
        .set(cr.codigoDesconto3, codDesconto)
        .set(cr.dataDesconto3, dataDesconto3)
        .setCentavos(cr.valorDesconto3, positivo(t.ValorDesconto3))
        .set(cr.codigoMulta, multa ? (t.MultaValorFixo ? "1" : "2") : "0");
    // PercentualMulta holds either an amount or a percentage, told apart by the code "1" or "2"
    // above. Without a fine, both date and value are written as zeros.
    if (multa)
        r.setData8(cr.dataMulta, t.DataMulta).setCentavos(cr.valorMulta, Currency::fromDouble(t.PercentualMulta));
    else
        r.set(cr.dataMulta, zeros8).setCentavos(cr.valorMulta, Currency());
    r.set(cr.mensagem, mensagem);

    registros[0] = &p;
    registros[1] = &q;
    registros[2] = &r;
    if (k == 4) {
        if (!e.reiniciarNoArquivo(arquivo))
            e.set("Banco", Numero).fixar(arquivo);
        e.set("Sequencia", ++m_sequenciaLote).set("Instrucao", instrucao).set("Email", s.Email);
        registros[3] = &e;
        // The trailer adds this count to its three segments a title, so it must go up together
        // with each S handed out.
        ++QtMsg;
        return 4;
    }
    return 3;
}

// The list holds one entry for the two headers and one for each title. Two titles without e-mail
// make c = 3: the batch has 3 x 3 - 1 = 8 records (its header, 6 segments and its trailer), and
// the file has 10 with its own header and trailer. Each e-mail segment adds one to both.
QString TVORaBancoBrasil::GerarRegistroTrailler240(QStringList& ARemessa)
{
    const int c = static_cast<int>(ARemessa.size());
    Registro l(LayoutTrailerLote240());
    l.set("Banco", Numero).set("QtdRegistros", c * 3 + QtMsg - 1);
    Registro a(LayoutTrailerArquivo240());
    a.set("Banco", Numero).set("QtdRegistros", c * 3 + QtMsg + 1);
    QtMsg = 0;
    m_sequenciaLote = 0;
    return l.montar() + u'\n' + a.montar();
}

// Reads a CNAB 240 return in two steps: the header gives the file's data and, if asked, the
// payee's, and then lerTitulos240 walks the lines and calls the two functions below for the
// segments. The indexes given to mid count from 0, one less than the layout's positions.
void TVORaBancoBrasil::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The fallback of -1 makes a bank field without a number differ from the bank's 1, so such a
    // file is refused as well.
    if (paraInteiro(h.mid(0, 3), nullptr, -1) != Numero)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    b.DataArquivo = lerData8(h.mid(143, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(h.mid(157, 6)));
    const QString nome = h.mid(72, 30).trimmed();
    const bool fisica = h.mid(17, 1) == QLatin1String("1");
    // The document field has 14 columns from index 18. A CPF fills the last 11 of them, from index
    // 21, and both cuts end at the same column.
    const QString documento = soDigitos(fisica ? h.mid(21, 11) : h.mid(18, 14));
    // The field has nine columns with zeros ahead. They must go, because the length of what is
    // left decides how the our number is cut: "001234567" has to count as 7, not 9.
    QString convenio = h.mid(32, 9);
    while (convenio.startsWith(u'0'))
        convenio.remove(0, 1);
    convenio = convenio.trimmed();

    ValidarDadosRetorno(QString(), QString(), documento);
    TVORaCedente& c = b.Cedente;
    // The payee is replaced before the titles are read, since segment T cuts the our number by
    // c.Convenio.
    if (b.LeCedenteRetorno) {
        c.TipoInscricao = fisica ? pFisica : pJuridica;
        c.Nome = nome;
        c.setCNPJCPF(documento);
        c.Convenio = convenio;
        c.setAgencia(h.mid(52, 5).trimmed());
        c.AgenciaDigito = h.mid(57, 1);
        c.setConta(h.mid(58, 12).trimmed());
        c.ContaDigito = h.mid(70, 1);
    }

    b.ListadeBoletos.Clear();
    VORaBanco->setTamanhoMaximoNossoNum(20);
    // The limit is raised to the field's 20 positions for the reading and put back to 10 on
    // leaving, after an error too.
    struct Restaurar {
        TVORaBanco* banco;
        ~Restaurar() { banco->setTamanhoMaximoNossoNum(10); }
    } restaurar {VORaBanco};

    // The segments' fields found once for the whole file, not by name on every line.
    struct CamposT {
        LayoutRegistro::Lugar seuNumero, numeroDocumento, carteira, vencimento, valor, tarifa, ocorrencia, motivos;
    };
    struct CamposU {
        LayoutRegistro::Lugar liquidacao, juros, desconto, abatimento, iof, pago, recebido, despesas, creditos,
            dataOcorrencia, dataCredito;
    };
    static const CamposT ct = [] {
        const LayoutRegistro& lt = LayoutRetornoSegmentoT();
        return CamposT {lt.lugar("SeuNumero"), lt.lugar("NumeroDocumento"), lt.lugar("Carteira"),
                        lt.lugar("Vencimento"), lt.lugar("Valor"), lt.lugar("Tarifa"),
                        lt.lugar("Ocorrencia"), lt.lugar("Motivos")};
    }();
    static const CamposU cu = [] {
        const LayoutRegistro& lu = LayoutRetornoSegmentoU();
        return CamposU {lu.lugar("CodigoLiquidacao"), lu.lugar("Juros"), lu.lugar("Desconto"),
                        lu.lugar("Abatimento"), lu.lugar("IOF"), lu.lugar("ValorPago"),
                        lu.lugar("ValorRecebido"), lu.lugar("OutrasDespesas"), lu.lugar("OutrosCreditos"),
                        lu.lugar("DataOcorrencia"), lu.lugar("DataCredito")};
    }();
    TextosRetorno textos;
    // Made after the payee was filled in above, so the length it fixes is that of the agreement in
    // use.
    const ConvenioDoRetorno convenioFixo(*this);
    // Each occurrence code's kind asked of the tables once in the file, not for every title.
    std::array<TVORaTipoOcorrencia, 100> tiposDosCodigos;
    // tiposDosCodigos starts without values; an entry may be read only after its flag here is set.
    std::array<bool, 100> tipoSabido {};
    const auto tipoDoCodigo = [&](int codigo) {
        // Codes outside 0 to 99 have no place in the arrays and are asked of the tables directly.
        if (codigo < 0 || codigo >= 100)
            return CodOcorrenciaToTipo(codigo);
        const auto k = static_cast<std::size_t>(codigo);
        if (!tipoSabido[k]) {
            tiposDosCodigos[k] = CodOcorrenciaToTipo(codigo);
            tipoSabido[k] = true;
        }
        return tiposDosCodigos[k];
    };
    // Measured once, not on every comparison.
    static constexpr QStringView kSemData = u"00000000";
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int) {
        t->SeuNumero = textos.texto(ct.seuNumero.em(l));
        t->NumeroDocumento = textos.texto(ct.numeroDocumento.em(l));
        // The wallet goes in before the our number, whose size rule depends on it.
        t->setCarteira(QStringView(CampoCurto(ct.carteira.em(l))));
        const LinhaRetorno venc = ct.vencimento.em(l);
        if (venc != kSemData)
            t->setVencimento(lerData8(venc));
        t->setValorDocumento(lerValor(ct.valor.em(l)));
        t->setNossoNumero(NossoNumeroSemFormatacaoLerRetorno(c.Convenio, t->Carteira(), l), textos);
        t->ValorDespesaCobranca = lerValor(ct.tarifa.em(l));
        // The kind is set before the reasons, because the same reason code is described according
        // to the occurrence.
        t->OcorrenciaOriginal.Tipo = tipoDoCodigo(static_cast<int>(paraInteiro(ct.ocorrencia.em(l))));
        LinhaRetorno motivos = ct.motivos.em(l);
        // Mostly blank: no reason to look at pair by pair.
        if (std::all_of(motivos.data(), motivos.data() + motivos.size(), [](char ch) { return ch == ' '; }))
            motivos = LinhaRetorno();
        // Reasons come as pairs of characters without separators; blank pairs are skipped and a
        // lone last character is not read.
        for (qsizetype m = 0; m + 1 < motivos.size(); m += 2) {
            const LinhaRetorno codigo = motivos.mid(m, 2);
            if (codigo.emBranco())
                continue;
            int n = 0;
            // "A1" to "A9" become 101 to 109, which keeps them apart from the two-digit codes. The
            // title keeps the pair as it came, and the number serves just to find the description.
            if (codigo.at(0) == u'A' && codigo.at(1) >= u'1' && codigo.at(1) <= u'9')
                n = 100 + codigo.at(1).digitValue();
            else
                n = static_cast<int>(paraInteiro(codigo));
            t->MotivoRejeicaoComando.append(codigo.toString());
            t->DescricaoMotivoRejeicaoComando.append(CodMotivoRejeicaoToDescricao(t->OcorrenciaOriginal.Tipo, n));
        }
    };
    // Completes the title with the amounts and dates of segment U; other segments are left alone.
    // A date of zeros leaves the title's date as it was.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        if (segmento != 'U')
            return;
        t->CodigoLiquidacao = textos.texto(cu.liquidacao.em(l));
        t->ValorMoraJuros = lerValor(cu.juros.em(l));
        t->ValorDesconto = lerValor(cu.desconto.em(l));
        t->ValorAbatimento = lerValor(cu.abatimento.em(l));
        t->ValorIOF = lerValor(cu.iof.em(l));
        t->ValorPago = lerValor(cu.pago.em(l));
        t->ValorRecebido = lerValor(cu.recebido.em(l));
        t->ValorOutrasDespesas = lerValor(cu.despesas.em(l));
        t->ValorOutrosCreditos = lerValor(cu.creditos.em(l));
        const LinhaRetorno oc = cu.dataOcorrencia.em(l);
        if (oc != kSemData)
            t->DataOcorrencia = lerData8(oc);
        const LinhaRetorno cr = cu.dataCredito.em(l);
        if (cr != kSemData)
            t->DataCredito = lerData8(cr);
    };
    lerTitulos240(b, ARetorno, true, segmentoT, outro);
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBancoBrasil::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const QString convenio = c.Convenio.trimmed();
    // An agreement of 7 or more goes in the field at the end, with zeros in the 6-position one; a
    // shorter one goes in Convenio6, and Convenio7 stays empty. LerRetorno400 tells the two apart
    // by the same zeros.
    const bool a7 = convenio.size() >= 7;
    Registro r(LayoutHeader400());
    r.set("Servico", "COBRANCA")
        .set("Agencia", c.Agencia().right(4))
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", QStringView(c.Conta()).right(8))
        .set("DigitoConta", c.ContaDigito)
        .set("Convenio6", a7 ? QStringLiteral("000000") : convenio)
        .set("NomeCedente", c.Nome)
        .set("Banco", Numero)
        // The bank that takes the file, whatever name a class derived from this one goes by.
        .set("NomeBanco", "BANCO DO BRASIL")
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Convenio7", a7 ? padEsquerda(convenio, 7) : QString());
    ARemessa.append(maiusculasAscii(r.montar()));
}

namespace {

// The codes do not agree with those of CNAB 240: "31" is another occurrence here and the waiving
// of interest there, which here is "11". The two functions cannot be merged. As there, a kind
// without a case goes as "01".
const char* instrucao400(TVORaTipoOcorrencia t)
{
    switch (t) {
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarControleParticipante: return "07";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtestoBaixa:
    case toRemessaCancelarInstrucaoProtesto: return "10";
    case toRemessaDispensarJuros: return "11";
    case toRemessaAlterarNomeEnderecoSacado: return "12";
    case toRemessaOutrasOcorrencias: return "31";
    case toRemessaCancelarDesconto: return "32";
    case toRemessaDispensarMulta: return "36";
    case toRemessaDispensarPrazoLimiteRecebimento: return "38";
    case toRemessaAlterarPrazoLimiteRecebimento: return "39";
    case toRemessaAlterarModalidade: return "40";
    default: return "01";
    }
}

// Knows seven two-letter names. Anything else gives "00", including longer names such as "DMI" and
// codes already given in digits.
const char* especie400(QStringView e)
{
    static constexpr struct {
        char nome[3];
        char codigo[3];
    } k[] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"}, {"LC", "08"}, {"DS", "12"}, {"ND", "13"}};
    for (const auto& [nome, codigo] : k)
        if (ehCodigo(e, nome))
            return codigo;
    return "00";
}

// The detail's two instructions in their four places, on the stack: each its first two
// characters, "0" ahead of a single one, "00" for none.
struct Instrucoes400 {
    Instrucoes400(QStringView primeira, QStringView segunda)
    {
        duas(c, primeira);
        duas(c + 2, segunda);
    }
    // The view looks into this object's four characters, so the object has to live until the field
    // is set.
    operator QStringView() const { return QStringView(c, 4); }
    static void duas(char16_t* q, QStringView s)
    {
        // "6" becomes "06", an empty text "00", and "123" is cut to "12".
        q[0] = s.size() >= 2 ? s[0].unicode() : u'0';
        q[1] = s.isEmpty() ? u'0' : s[s.size() >= 2 ? 1 : 0].unicode();
    }
    char16_t c[4];
};

} // namespace

// The size of the list is taken as the number of records before this title, from which the
// sequence numbers follow.
void TVORaBancoBrasil::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const Registro* registros[2];
    const int quantos = RegistrosTransacao400(t, static_cast<int>(ARemessa.size()), registros);
    for (int i = 0; i < quantos; ++i)
        ARemessa.append(registros[i]->montar());
}

// Makes the same records as GerarRegistroTransacao400 but writes them straight into the file's
// bytes. The caller has to add the returned count to registros before the next title, or sequence
// numbers would repeat.
int TVORaBancoBrasil::AcrescentarTransacao400(TVORaTitulo& t, int registros, QByteArray& arquivo, bool semAcentos)
{
    const Registro* feitos[2];
    const int quantos = RegistrosTransacao400(t, registros, feitos);
    // Both records checked before either goes in, as when the first went into the list.
    Registro::acrescentar(std::span(feitos, static_cast<std::size_t>(quantos)), arquivo, semAcentos);
    return quantos;
}

// Makes the detail and, on an entry, the fine record that follows it, and gives how many. As in
// CNAB 240, the pointers lead to lines the next title on this thread reuses. The title's two
// instructions may be rewritten on the way.
int TVORaBancoBrasil::RegistrosTransacao400(TVORaTitulo& t, int antes, const Registro* (&registros)[2])
{
    const TVORaCedente& c = Cedente();
    const QStringView convenio = aparado(c.Convenio);
    // Chooses between the two detail layouts, by the trimmed length. It has to give the same
    // answer as the header's test, since file and details must follow one layout.
    const bool conv7 = convenio.size() > 6;
    bool okCarteira = false;
    const int carteira = inteiro(aparado(t.Carteira()), &okCarteira);

    // 1. our number, on the stack (a long one, of an agreement of more than seven characters, as a
    // text); its digit is worked out below only where the detail has a place for it
    TextoCurto curto;
    QString longo;
    bool ehLongo = false;
    // These titles go without a number: wallets 11, 31 and 51 in any case, and 12, 15 and 17
    // unless the client issues the slip. The digit is then blank too.
    const bool semNumero = emInt(carteira, {11, 31, 51}) || (emInt(carteira, {12, 15, 17}) && c.ResponEmissao != tbCliEmite);
    if (semNumero) {
        // Twenty zeros in the bank's words; the field holds 17 (agreement of 7) or 11 of them.
        curto.encher(u'0', conv7 ? 17 : 11);
    } else if (!formarNossoNumero(t, curto)) {
        longo = FormataNossoNumero(t);
        ehLongo = true;
    }
    const QStringView nossoNumero = ehLongo ? QStringView(longo) : QStringView(curto);
    // 2-4. Codes as bytes: no text is made for them on any title.
    const char* const instrucao = instrucao400(t.OcorrenciaOriginal.Tipo);
    const auto instrucaoE = [instrucao](const char(&codigo)[3]) {
        return instrucao[0] == codigo[0] && instrucao[1] == codigo[1];
    };
    const char* const aceite = t.Aceite == atSim ? "A" : "N";
    const char* const especie = especie400(t.EspecieDoc);
    // 5. variation
    if (!okCarteira)
        throw Erro(QStringLiteral("\"%1\" não é um valor inteiro válido").arg(t.Carteira()));
    const char* const variacao = variacaoCarteira400(carteira, c.CaracTitulo);
    // 6. instructions and protest days. The instructions are seen in the title's own texts, which
    // keep them as the detail reads them (trimmed, "00" as none, "06" given up for another
    // instruction): each is written back only where it changes, and seen there again.
    const auto instrucaoDoTitulo = [](const QString& i) {
        return ehCodigo(i, "00") ? QStringView() : aparado(i);
    };
    QStringView i1 = instrucaoDoTitulo(t.Instrucao1);
    QStringView i2 = instrucaoDoTitulo(t.Instrucao2);
    // Stores the instructions and points i1 and i2 at the stored texts again, since an assignment
    // may free the text a view was looking at. toString makes its copy before the assignment, so a
    // new value may be a view of the very text it replaces.
    const auto guardar = [&](QStringView novo1, QStringView novo2) {
        if (t.Instrucao1 != novo1)
            t.Instrucao1 = novo1.isEmpty() ? QString() : novo1.toString();
        if (t.Instrucao2 != novo2)
            t.Instrucao2 = novo2.isEmpty() ? QString() : novo2.toString();
        i1 = t.Instrucao1;
        i2 = t.Instrucao2;
    };
    guardar(i1, i2);
    // Two empty instructions are equal as well, and they are accepted; the error is for the same
    // instruction given twice.
    if ((!i1.isEmpty() || !i2.isEmpty()) && i1 == i2)
        throw Erro(QStringLiteral("A Instrução1 não pode ser igual a Instrução2."));
    // "06" in place of a protest instruction, given up for another: "00".
    const auto sem06 = [](QStringView i) { return ehCodigo(i, "06") ? QStringView(u"00") : i; };
    Instrucoes400 campo(i1, i2);
    // The protest days: none (written "00"), blanks, or a number (two digits at least).
    enum class Dias {
        nenhum,
        brancos,
        numero
    } dias = Dias::nenhum;
    qint64 diasProtesto = 0;
    const bool vazioOu06_1 = i1.isEmpty() || ehCodigo(i1, "06");
    // With "88" the days come from the title's own setting and not from its dates. A "06" beside
    // it gives way: "06" and "88" are written as "0088".
    if (ehCodigo(i1, "88") || ehCodigo(i2, "88")) {
        guardar(sem06(i1), sem06(i2));
        campo = Instrucoes400(i1, i2);
        dias = Dias::numero;
        diasProtesto = t.DiasDeProtesto();
    } else {
        const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento();
        if (protesto) {
            dias = Dias::brancos;
            // The protest days are counted from the due date, in calendar days or, when the title
            // asks for it, in business days; d then chooses the form of the instruction.
            const int dc = diasCorridos(t.Vencimento(), t.DataProtesto());
            const int d = t.TipoDiasProtesto() == diUteis ? diasUteis(t.Vencimento(), t.DataProtesto()) : dc;
            const bool i2Vazio06 = i2.isEmpty() || ehCodigo(i2, "06");
            // Three to five days are told by the instruction itself, "03" to "05", and the days
            // field stays blank. Four days with no first instruction and "07" as the second give
            // "0407". If both places are taken by other instructions, they stay as they were.
            if (d >= 3 && d <= 5) {
                const TextoCurto pd = comZerosCurto(d, 2);
                if (i1.isEmpty() || i1 == QStringView(pd))
                    campo = Instrucoes400(pd, i2 == QStringView(pd) ? QStringView() : i2);
                else if (i2.isEmpty() || i2 == QStringView(pd))
                    campo = Instrucoes400(i1, pd);
            } else {
                if (vazioOu06_1)
                    campo = Instrucoes400(u"06", ehCodigo(i2, "06") ? QStringView() : i2);
                else if (i2Vazio06)
                    campo = Instrucoes400(i1, u"06");
                // Outside that range the instruction is "06" and the number goes in the days
                // field. Both have to be set together.
                dias = Dias::numero;
                diasProtesto = dc;
            }
            if (t.TipoDiasProtesto() == diCorridos && dc >= 6 && (vazioOu06_1 || i2Vazio06)) {
                if (vazioOu06_1)
                    campo = Instrucoes400(u"06", i2);
                if (i2Vazio06)
                    Instrucoes400::duas(campo.c + 2, u"06");
                dias = Dias::numero;
                diasProtesto = dc;
            }
        } else if (!instrucaoE("02")) {
            // Without a protest date the days go blank, except on a write-off ("02"), where they
            // stay "00".
            dias = Dias::brancos;
        }
        const auto ehFinal = [](QStringView i) {
            if (i.isEmpty())
                return false;
            const qint64 n = paraInteiro(i);
            for (int f : {3, 4, 5, 10, 15, 20, 25, 30, 35, 40, 45})
                if (n == f)
                    return true;
            return false;
        };
        // An instruction that is itself a number of days (3, 4, 5, or 10 to 45 in fives) overrides
        // what the dates gave. The days go blank and a "06" is given up: "06" and "10" come out as
        // "0010".
        if (ehFinal(i1) || ehFinal(i2)) {
            guardar(sem06(i1), sem06(i2));
            dias = Dias::brancos;
            campo = Instrucoes400(i1, i2);
        }
    }
    // 7. discount date: zeros, the date, sevens for a discount without one, or (instruction 39)
    // the days to write off
    const bool comDataDesconto = t.ValorDesconto > Currency() && t.DataDesconto.isValid() && t.DataDesconto > QDate(2000, 1, 1);
    const char* const dataDescontoFixa = t.ValorDesconto > Currency() ? "777777" : "000000";
    // 8. person kinds
    const char* const tipoSacado = t.Sacado().Pessoa == pFisica ? "01" : t.Sacado().Pessoa == pJuridica ? "02"
                                                                                                        : "00";
    // 9. observation
    const TVORaSacadoAvalista& av = t.Sacado().SacadoAvalista;
    // Declared outside the block because observacao looks into it until the record is set.
    QString doAvalista;
    QStringView observacao;
    if (!av.CNPJCPF.isEmpty()) {
        // The name is cut to leave room for the document: 21 + 5 + 14 for a CNPJ and 25 + 4 + 11
        // for a CPF both give 40 characters, with the document in digits alone.
        doAvalista = av.TipoPessoa == pJuridica ? av.NomeAvalista.left(21) + QStringLiteral(" CNPJ") + av.CNPJCPF
                                                : av.NomeAvalista.left(25) + QStringLiteral(" CPF") + av.CNPJCPF;
        observacao = doAvalista;
    }
    // A message on the title takes the field from the guarantor's text.
    if (std::any_of(t.Mensagem.cbegin(), t.Mensagem.cend(), [](const QString& m) { return !m.isEmpty(); }))
        observacao = t.Mensagem.first();
    // 10-11. days to write off
    TextoCurto baixa("   ");
    if (instrucaoE("01") || instrucaoE("39"))
        baixa = diasBaixa(t);
    TextoCurto baixaNoDesconto;
    const bool instrucao39 = instrucaoE("39");
    // Instruction 39 uses the six places of the discount date for the days to write-off followed
    // by "000": 30 days go as "030000". The title's instructions are cleared, and the discount
    // date is not written.
    if (instrucao39) {
        guardar(u"00", u"00");
        campo = Instrucoes400({}, {});
        baixaNoDesconto = baixa;
        baixaNoDesconto.acrescentar(u"000");
    }

    TextoCurto diasFinal;
    // The negativation days come first and hide whatever was decided about protest; then come the
    // blanks, and last the number, so 7 days go as "07".
    if (t.DiasDeNegativacao() > 0)
        diasFinal = comZerosCurto(t.DiasDeNegativacao(), 2);
    else if (dias == Dias::brancos)
        diasFinal = TextoCurto("  "); // blanks stay blanks
    else if (dias == Dias::nenhum || diasProtesto >= 0)
        diasFinal = comZerosCurto(static_cast<int>(diasProtesto), 2); // no days at all is "00"
    else
        diasFinal.acrescentar(QString::number(diasProtesto));

    const TVORaSacado& s = t.Sacado();
    // Street, number and complement, each trimmed, joined by ", " on the stack: the field keeps
    // their first 40 characters.
    const JuncaoCurta endereco({aparado(s.Logradouro), aparado(s.Numero), aparado(s.Complemento)}, u", ");
    // A title's records are made in the same lines each time (thousands of titles a file).
    // Written in capitals field by field; the payee's fields are the same on every title of a file,
    // written on the first and kept in the file's line.
    thread_local Registro r7(LayoutDetalhe400Convenio7()), r6(LayoutDetalhe400Convenio6()), m(LayoutMulta400());
    // The fields every title sets, found in each detail's table once.
    using Alvo = LayoutRegistro::Alvo;
    // The same fields found in one detail table. Each layout gets its own object, because a place
    // found in one table need not be the place in the other.
    struct Campos {
        explicit Campos(const LayoutRegistro& l)
            : seuNumero(l.alvo("SeuNumero"))
            , nossoNumero(l.alvo("NossoNumero"))
            , indicadorAvalista(l.alvo("IndicadorAvalista"))
            , variacao(l.alvo("Variacao"))
            , carteira(l.alvo("Carteira"))
            , instrucao(l.alvo("Instrucao"))
            , numeroDocumento(l.alvo("NumeroDocumento"))
            , vencimento(l.alvo("Vencimento"))
            , valor(l.alvo("Valor"))
            , especie(l.alvo("Especie"))
            , aceite(l.alvo("Aceite"))
            , dataDocumento(l.alvo("DataDocumento"))
            , instrucoes(l.alvo("Instrucoes"))
            , valorMora(l.alvo("ValorMora"))
            , dataDesconto(l.alvo("DataDesconto"))
            , valorDesconto(l.alvo("ValorDesconto"))
            , valorIOF(l.alvo("ValorIOF"))
            , valorAbatimento(l.alvo("ValorAbatimento"))
            , tipoSacado(l.alvo("TipoSacado"))
            , cnpjcpf(l.alvo("CNPJCPFSacado"))
            , nome(l.alvo("NomeSacado"))
            , endereco(l.alvo("Endereco"))
            , bairro(l.alvo("Bairro"))
            , cep(l.alvo("CEP"))
            , cidade(l.alvo("Cidade"))
            , uf(l.alvo("UF"))
            , observacao(l.alvo("Observacao"))
            , diasProtesto(l.alvo("DiasProtesto"))
            , sequencia(l.alvo("Sequencia"))
        {
        }
        Alvo seuNumero, nossoNumero, indicadorAvalista, variacao, carteira, instrucao, numeroDocumento, vencimento,
            valor, especie, aceite, dataDocumento, instrucoes, valorMora, dataDesconto, valorDesconto, valorIOF,
            valorAbatimento, tipoSacado, cnpjcpf, nome, endereco, bairro, cep, cidade, uf, observacao, diasProtesto,
            sequencia;
    };
    static const Campos c7(LayoutDetalhe400Convenio7()), c6(LayoutDetalhe400Convenio6());
    // Record and places must be chosen by the same test, or values would be written through the
    // other layout's places.
    Registro& r = conv7 ? r7 : r6;
    const Campos& k = conv7 ? c7 : c6;
    const quint64 arquivo = ArquivoDaRemessa;
    // Each of the two lines remembers the file it was last prepared for. On the first title of a
    // file the payee is written and fixed; what changes with the title comes after.
    if (!r.sempreMaiusculas().reiniciarNoArquivo(arquivo))
        r.set("TipoRegistro", conv7 ? "7" : "1")
            .set("TipoCedente", c.TipoInscricao == pFisica ? "01" : "02")
            .setSoDigitos("CNPJCPF", c.CNPJCPF())
            .set("Agencia", c.Agencia())
            .set("DigitoAgencia", c.AgenciaDigito)
            .set("Conta", QStringView(c.Conta()).right(8))
            .set("DigitoConta", c.ContaDigito)
            .set("Convenio", convenio)
            .set("Modalidade", aparado(c.Modalidade))
            .fixar(arquivo);
    r.set(k.seuNumero, t.SeuNumero)
        .set(k.nossoNumero, nossoNumero)
        .set(k.indicadorAvalista, av.CNPJCPF.isEmpty() ? " " : "A")
        .set(k.variacao, variacao)
        .set(k.carteira, t.Carteira())
        .set(k.instrucao, instrucao)
        .set(k.numeroDocumento, t.NumeroDocumento)
        .setData6(k.vencimento, t.Vencimento())
        .setCentavos(k.valor, t.ValorDocumento())
        .set(k.especie, especie)
        .set(k.aceite, aceite)
        .setData6(k.dataDocumento, t.DataDocumento)
        .set(k.instrucoes, campo)
        .setCentavos(k.valorMora, t.ValorMoraJuros);
    // Three sources share this field, and instruction 39 goes first, even when the title has a
    // valid discount date.
    if (instrucao39)
        r.set(k.dataDesconto, baixaNoDesconto);
    else if (comDataDesconto)
        r.setData6(k.dataDesconto, t.DataDesconto);
    else
        r.set(k.dataDesconto, dataDescontoFixa);
    r.setCentavos(k.valorDesconto, t.ValorDesconto)
        .setCentavos(k.valorIOF, t.ValorIOF)
        .setCentavos(k.valorAbatimento, t.ValorAbatimento)
        .set(k.tipoSacado, tipoSacado)
        .setSoDigitos(k.cnpjcpf, s.CNPJCPF)
        .set(k.nome, s.NomeSacado)
        .set(k.endereco, endereco)
        .set(k.bairro, aparado(s.Bairro))
        .set(k.cep, cep8Curto(s.CEP))
        .set(k.cidade, aparado(s.Cidade))
        .set(k.uf, s.UF)
        .set(k.observacao, observacao)
        .set(k.diasProtesto, diasFinal)
        .set(k.sequencia, antes + 1);
    // The detail for agreements of 7 has no digit field, so the digit is worked out and set by
    // name in the other one alone.
    if (!conv7) {
        const char16_t digito = semNumero ? u' ' : digitoDoNossoNumero(nossoNumero);
        r.set("DigitoNossoNumero", QStringView(&digito, 1));
    }
    registros[0] = &r.maiusculas();

    // An entry takes two records, other instructions one. The fine record goes out even without a
    // fine, with code "9" and a date of zeros, and takes the sequence number after the detail's.
    if (instrucaoE("01")) {
        const bool multa = t.PercentualMulta > 0;
        static const struct {
            const LayoutRegistro& l = LayoutMulta400();
            Alvo codigo = l.alvo("CodigoMulta"), data = l.alvo("DataMulta"), valor = l.alvo("ValorMulta"),
                 diasBaixa = l.alvo("DiasBaixa"), sequencia = l.alvo("Sequencia");
        } cm;
        m.sempreMaiusculas().reiniciar().set(cm.codigo, multa ? (t.MultaValorFixo ? "1" : "2") : "9");
        if (multa)
            m.setData6(cm.data, t.DataMulta);
        else
            m.set(cm.data, "000000");
        m.setCentavos(cm.valor, Currency::fromDouble(t.PercentualMulta)).set(cm.diasBaixa, baixa).set(cm.sequencia, antes + 2);
        registros[1] = &m.maiusculas();
        return 2;
    }
    return 1;
}

void TVORaBancoBrasil::GerarRegistroTrailler400(QStringList& ARemessa) { TVORaBancoClass::GerarRegistroTrailler400(ARemessa); }

// Chooses the reader by the width of the payee's agreement, after replacing it with the file's
// when the payee is to be read from the return.
void TVORaBancoBrasil::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    if (b.LeCedenteRetorno) {
        const QString c6 = h.mid(40, 6).trimmed();
        // The 6-position field wins if it holds a number other than zero; zeros there mean a
        // 7-position agreement, found at index 149.
        b.Cedente.Convenio = paraInteiro(c6) != 0 ? c6 : h.mid(149, 7);
    }
    if (b.Cedente.Convenio.trimmed().size() < 7)
        LerRetorno400Pos6(ARetorno);
    else
        LerRetorno400Pos7(ARetorno);
}

namespace {

// Reads both CNAB 400 returns, with pos7 choosing the detail layout, the record types accepted and
// the our number's cut. The bank and the payee are checked before the payee is replaced and the
// list cleared.
void lerRetorno400Comum(TVORaBancoBrasil& banco, const LinhasRetorno& linhas, bool pos7)
{
    TVORaBoleto& b = banco.Boleto();
    banco.TamanhoMaximoNossoNum = pos7 ? 20 : 11;
    banco.VORaBanco->setTamanhoMaximoNossoNum(banco.TamanhoMaximoNossoNum);
    // Puts the engine's limit back to 10 on leaving, also when one of the errors below is thrown.
    struct Restaurar {
        TVORaBancoBrasil& b;
        ~Restaurar() { b.VORaBanco->setTamanhoMaximoNossoNum(10); }
    } restaurar {banco};

    const LinhaRetorno h = linhas.first();
    const LayoutRegistro& lh = TVORaBancoBrasil::LayoutRetornoHeader400();
    if (paraInteiro(lh.ler(h, "Banco"), nullptr, -1) != banco.Numero)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + banco.Nome);
    const QString nome = lh.lerTrim(h, "NomeCedente");
    const QString agencia = lh.lerTrim(h, "Agencia");
    const QString digitoAgencia = lh.ler(h, "DigitoAgencia").toString();
    const QString conta = lh.lerTrim(h, "Conta");
    const QString digitoConta = lh.ler(h, "DigitoConta").toString();
    const QString convenio = lh.ler(h, pos7 ? "Convenio7" : "Convenio6").toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(lh.ler(h, "NumeroArquivo")));
    b.DataArquivo = lerData6(lh.ler(h, "Data"));

    banco.ValidarDadosRetorno(agencia, conta, QString());
    if (b.LeCedenteRetorno) {
        TVORaCedente& c = b.Cedente;
        c.Nome = nome;
        c.setAgencia(agencia);
        c.AgenciaDigito = digitoAgencia;
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        c.CodigoCedente = convenio;
        // The agreement has to be in place before the loop, where CalcularTamMaximoNossoNumero
        // measures it for each 6-position title.
        c.Convenio = convenio;
    }

    b.ListadeBoletos.Clear();
    // The two layouts name their fields alike, so one loop serves both.
    const LayoutRegistro& ld = pos7 ? TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio7()
                                    : TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio6();
    // A numeric field that holds no number: the file is another layout (or another bank's under
    // this bank's header). Said with the line and the field, never as a bare conversion error.
    const auto inteiro = [&](LinhaRetorno l, int i, const char* campo) {
        const LinhaRetorno v = ld.ler(l, campo);
        bool ok = false;
        const qint64 n = paraInteiro(v, &ok);
        if (!ok) {
            // The message counts lines and positions from 1, as a person reads the layout: a field
            // that starts at 109 with two places is shown as 109 to 110.
            const Campo& c = ld.campo(campo);
            throw Erro(QStringLiteral("Linha %1 do arquivo de retorno, campo %2 (posições %3 a %4): \"%5\" não é um "
                                      "número. O arquivo não segue o layout CNAB 400 do %6.")
                           .arg(i + 1)
                           .arg(QString::fromLatin1(campo))
                           .arg(c.inicio)
                           .arg(c.inicio + c.tamanho - 1)
                           .arg(v.toString(), banco.Nome));
        }
        return static_cast<int>(n);
    };
    int registrosDeTitulo = 0;
    // The first and last lines, header and trailer, are left out; with fewer than three lines the
    // loop does not run.
    for (int i = 1; i < linhas.size() - 1; ++i) {
        const LinhaRetorno l = linhas.at(i);
        // Counts title records of either layout, even those skipped next. That count is how the
        // check after the loop knows that the file had titles.
        if (l.startsWith(u'1') || l.startsWith(u'7'))
            ++registrosDeTitulo;
        if (!(l.startsWith(u'1') || (pos7 && l.startsWith(u'7'))))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = ld.ler(l, "SeuNumero").toString();
        t.NumeroDocumento = ld.ler(l, "NumeroDocumento").toString();
        const QString codOc = ld.ler(l, "Ocorrencia").toString();
        const int codigo = inteiro(l, i, "Ocorrencia");
        t.OcorrenciaOriginal.Tipo = banco.CodOcorrenciaToTipo(codigo);
        if (emInt(codigo, {5, 6, 7, 8, 15, 46})) {
            // The two layouts keep the code differently: occurrence 06 is stored as "06" for an
            // agreement of 7 and as "6" for the other.
            t.CodigoLiquidacao = pos7 ? codOc : QString::number(codigo);
            t.CodigoLiquidacaoDescricao = banco.TipoOcorrenciaToDescricao(t.OcorrenciaOriginal.Tipo);
        }
        // The reason is read for occurrences 2 to 10 and, in the 6-position layout, above 84 as
        // well; for others the field is left alone.
        const bool comMotivo = (codigo >= 2 && codigo <= 10) || (!pos7 && codigo > 84);
        if (comMotivo) {
            const QString m = ld.ler(l, "Motivo").toString();
            bool ok = false;
            int n = m.toInt(&ok);
            // A reason that is not a number counts as 0 in the 7-position layout, while in the
            // other it stops the reading with the line and field named.
            if (!ok)
                n = pos7 ? 0 : inteiro(l, i, "Motivo");
            t.MotivoRejeicaoComando.append(m);
            t.DescricaoMotivoRejeicaoComando.append(banco.CodMotivoRejeicaoToDescricao(t.OcorrenciaOriginal.Tipo, n));
        }
        t.DataOcorrencia = lerData6(ld.ler(l, "DataOcorrencia"));
        t.setVencimento(lerData6(ld.ler(l, "Vencimento")));
        t.setValorDocumento(lerValor(ld.ler(l, "Valor")));
        t.ValorIOF = lerValor(ld.ler(l, "IOF"));
        t.ValorAbatimento = lerValor(ld.ler(l, "Abatimento"));
        t.ValorDesconto = lerValor(ld.ler(l, "Desconto"));
        t.ValorRecebido = lerValor(ld.ler(l, "ValorRecebido"));
        t.ValorMoraJuros = lerValor(ld.ler(l, "Juros"));
        t.ValorOutrosCreditos = lerValor(ld.ler(l, "OutrosCreditos"));
        t.setCarteira(ld.ler(l, "Carteira").toString());
        if (pos7) {
            t.setNossoNumero(ld.ler(l, "NossoNumero").toString());
        } else {
            const QString nn = ld.ler(l, "NossoNumero").toString();
            // The wallet was set just above, as this rule needs it. Under agreement 123456 with
            // wallet 17 the size is 5, so "12345600042" keeps "00042"; with a size of 11 the
            // number stays whole.
            const int tam = banco.CalcularTamMaximoNossoNumero(t.Carteira(), nn, QString());
            t.setNossoNumero(tam == 11 ? nn : nn.right(5));
        }
        t.ValorDespesaCobranca = lerValor(ld.ler(l, "Tarifa"));
        t.ValorOutrasDespesas = lerValor(ld.ler(l, "OutrasDespesas"));
        const LinhaRetorno credito = ld.ler(l, "DataCredito");
        // A credit date of zeros leaves the title's date unset.
        if (paraInteiro(credito) != 0)
            t.DataCredito = lerData6(credito);
    }
    // Title records read as none: the agreement typed for the payee has another width than the
    // file's (a 7-digit agreement's records start with 7, which the 6-digit layout does not read).
    // Saying nothing would look like a return with nothing to settle.
    if (registrosDeTitulo > 0 && b.ListadeBoletos.Count() == 0) {
        // The 7-position field is tried first and the 6-position one is used when it holds zero,
        // so the message shows the agreement the file really carries.
        QString doArquivo = lh.lerTrim(h, "Convenio7");
        if (paraInteiro(doArquivo) == 0)
            doArquivo = lh.lerTrim(h, "Convenio6");
        throw Erro(QStringLiteral("O arquivo de retorno tem registros de título (%1), mas nenhum foi lido para o "
                                  "convênio %2 do cedente: o arquivo é do convênio %3. Confira o convênio "
                                  "cadastrado para a conta.")
                       .arg(registrosDeTitulo)
                       .arg(b.Cedente.Convenio.trimmed(), doArquivo));
    }
}

} // namespace

void TVORaBancoBrasil::LerRetorno400Pos6(const LinhasRetorno& ARetorno) { lerRetorno400Comum(*this, ARetorno, false); }
void TVORaBancoBrasil::LerRetorno400Pos7(const LinhasRetorno& ARetorno) { lerRetorno400Comum(*this, ARetorno, true); }

QUOREL_CLASSE_DE_BANCO(TVORaBancoBrasil)

} // namespace quorel::bancos
