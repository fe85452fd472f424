/*
 * Builds the remittance files a payee sends to bank 097 and reads its return files, in CNAB 400
 * and CNAB 240, and composes the our-number and barcode fields of the slip. Layout tables give
 * each record its positions; the generating methods fill a Registro by field name and montar()
 * yields the line. The length of Convenio picks between two record forms in CNAB 400, both ways.
 * Order matters: header first, then titles, then trailer, because sequence numbers and counts come
 * from the size of ARemessa or from m_ultimoIndice, which the 240 header resets.
 */
#include "finance/banks/bancocredisis.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// Positions 001-031 of both CNAB 400 detail forms.
#define CREDISIS_INICIO_DETALHE(tipo)                                                                          \
    {1, 1, F::Literal, tipo}, {2, 2, F::A, "TipoCedente"}, {4, 14, F::N, "CNPJCPF"}, {18, 4, F::N, "Agencia"}, \
        {22, 1, F::A, "DigitoAgencia"}, {23, 8, F::N, "Conta"}, { 31, 1, F::A, "DigitoConta" }

// Positions 102-400 of both CNAB 400 detail forms.
#define CREDISIS_FIM_DETALHE                                                                                 \
    {102, 5, F::A, "Caracteristica"}, {107, 2, F::A, "Carteira"}, {109, 2, F::N, "Ocorrencia"},              \
        {111, 10, F::A, "NumeroDocumento"}, {121, 6, F::N, "Vencimento"}, {127, 13, F::N, "Valor"},          \
        {140, 3, F::Literal, "001"}, {143, 4, F::Literal, "0000"}, {147, 1, F::Brancos, ""},                 \
        {148, 2, F::N, "Especie"}, {150, 1, F::A, "Aceite"}, {151, 6, F::N, "DataDocumento"},                \
        {157, 4, F::N, "Instrucoes"}, {161, 13, F::N, "ValorMora"}, {174, 6, F::N, "DataDesconto"},          \
        {180, 13, F::N, "ValorDesconto"}, {193, 13, F::N, "ValorIOF"}, {206, 13, F::N, "ValorAbatimento"},   \
        {219, 2, F::A, "TipoSacado"}, {221, 14, F::N, "CNPJCPFSacado"}, {235, 37, F::T, "NomeSacado"},       \
        {272, 3, F::Brancos, ""}, {275, 40, F::T, "Endereco"}, {315, 12, F::T, "Bairro"},                    \
        {327, 8, F::R, "CEP"}, {335, 15, F::T, "Cidade"}, {350, 2, F::A, "UF"}, {352, 40, F::T, "Mensagem"}, \
        {392, 2, F::A, "DiasProtesto"}, {394, 1, F::Brancos, ""}, { 395, 6, F::N, "Sequencia" }

// The tables' rows are data, in tabelas/credisis_remessa.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/credisis_remessa.inc"

// Wallets whose titles the bank numbers: the record carries zeros and no digit.
bool numeradoPeloBanco(qint64 carteira, TVORaResponEmissao emissao)
{
    // These three wallets count as numbered by the bank whoever issues the slip; emissao is not
    // looked at.
    if (carteira == 11 || carteira == 31 || carteira == 51)
        return true;
    // Here the issuer decides: wallet 17 with tbCliEmite returns false and the title's own number
    // is written, while 17 with another value returns true and zeros go out. A wallet in neither
    // group returns false.
    return (carteira == 12 || carteira == 15 || carteira == 17) && emissao != tbCliEmite;
}

// An amount zero-filled to 13 and two zeros after it, as segment P writes interest and discount.
QString centavosCom00(Currency v) { return v > Currency() ? centavos(v) + QStringLiteral("00") : QStringLiteral("0"); }

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoCredisis::LayoutHeader400()
{
    // Built once, at the first call, and shared by later ones. The rows name only what differs
    // from kPadraoHeader400; fields such as Agencia and NomeCedente, which GerarRegistroHeader400
    // sets, come from that base. Convenio6 and Convenio7 are two places for the same value, and
    // the header fills one of them.
    static const LayoutRegistro l("CrediSIS - header CNAB 400", kPadraoHeader400, {
                                                                                      {12, 15, F::A, "Servico"},
                                                                                      {41, 6, F::N, "Convenio6"},
                                                                                      {77, 3, F::Literal, "097"},
                                                                                      {101, 7, F::N, "NumeroRemessa"},
                                                                                      {108, 22, F::Brancos, ""},
                                                                                      {130, 7, F::A, "Convenio7"},
                                                                                      {137, 258, F::Brancos, ""},
                                                                                  });
    return l;
}

// Detail form for a Convenio of up to six characters. No base table stands under it, so the rows
// must cover all 400 positions by themselves: the opening macro ends at 31, the rows here run from
// 32 to 101 and the closing macro starts at 102. Widening a row means moving those after it. The
// our number takes 11 places and its check digit has a place of its own.
const LayoutRegistro& TVORaBancoCredisis::LayoutDetalhe400Tipo1()
{
    static const LayoutRegistro l("CrediSIS - detalhe tipo 1 CNAB 400", 400, {
                                                                                 CREDISIS_INICIO_DETALHE("1"),
                                                                                 {32, 6, F::R, "Convenio"},
                                                                                 {38, 25, F::A, "SeuNumero"},
                                                                                 {63, 11, F::R, "NossoNumero"},
                                                                                 {74, 1, F::A, "DigitoNossoNumero"},
                                                                                 {75, 4, F::Literal, "0000"},
                                                                                 {79, 7, F::Brancos, ""},
                                                                                 {86, 3, F::N, "Modalidade"},
                                                                                 {89, 13, F::Zeros, ""},
                                                                                 CREDISIS_FIM_DETALHE,
                                                                             });
    return l;
}

// Detail form for a Convenio of seven characters or more. Its our number is 17 wide, seven of
// Convenio and ten of the title, and there is no DigitoNossoNumero field, so the caller must not
// set one. The longer fields are paid for by a shorter run of zeros, 7 against 13, which brings
// both forms to position 102 together.
const LayoutRegistro& TVORaBancoCredisis::LayoutDetalhe400Tipo7()
{
    static const LayoutRegistro l("CrediSIS - detalhe tipo 7 CNAB 400", 400, {
                                                                                 CREDISIS_INICIO_DETALHE("7"),
                                                                                 {32, 7, F::R, "Convenio"},
                                                                                 {39, 25, F::A, "SeuNumero"},
                                                                                 {64, 17, F::N, "NossoNumero"},
                                                                                 {81, 4, F::Literal, "0000"},
                                                                                 {85, 7, F::Brancos, ""},
                                                                                 {92, 3, F::N, "Modalidade"},
                                                                                 {95, 7, F::Zeros, ""},
                                                                                 CREDISIS_FIM_DETALHE,
                                                                             });
    return l;
}

// Second line of each title in CNAB 400, written right after its detail. The rows cover 1 to 400
// without a base, and Sequencia sits at 395 as in the detail, so both kinds of line are numbered
// alike.
const LayoutRegistro& TVORaBancoCredisis::LayoutMulta400()
{
    static const LayoutRegistro l("CrediSIS - multa CNAB 400", 400, {
                                                                        {1, 1, F::Literal, "5"},
                                                                        {2, 2, F::Literal, "99"},
                                                                        {4, 1, F::A, "CodigoMulta"},
                                                                        {5, 6, F::N, "DataMulta"},
                                                                        {11, 12, F::N, "PercentualMulta"},
                                                                        {23, 372, F::Brancos, ""},
                                                                        {395, 6, F::N, "Sequencia"},
                                                                    });
    return l;
}

// Bank-specific rows over kPadraoHeaderArquivo240. Fields that GerarRegistroHeader240 sets without
// a row here, such as NomeCedente, Data and Hora, belong to the base. The literal at 103 fills its
// 15 places exactly.
const LayoutRegistro& TVORaBancoCredisis::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("CrediSIS - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                        {1, 3, F::Literal, "097"},
                                                                                                        {33, 20, F::N, "Convenio"},
                                                                                                        {58, 1, F::Brancos, ""},
                                                                                                        {103, 15, F::Literal, "097CENTRALCREDI"},
                                                                                                        {118, 25, F::Brancos, ""},
                                                                                                        {164, 3, F::Literal, "101"},
                                                                                                        {167, 56, F::Brancos, ""},
                                                                                                        {223, 3, F::Literal, "CSP"},
                                                                                                        {226, 15, F::Brancos, ""},
                                                                                                    });
    return l;
}

// Convenio starts one position later here than in the file header, 34 against 33, yet it bears the
// same name, which lets one lambda in GerarRegistroHeader240 fill both records.
const LayoutRegistro& TVORaBancoCredisis::LayoutHeaderLote240()
{
    static const LayoutRegistro l("CrediSIS - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                  {1, 3, F::Literal, "097"},
                                                                                                  {14, 3, F::Literal, "060"},
                                                                                                  {34, 20, F::N, "Convenio"},
                                                                                                  {59, 1, F::Brancos, ""},
                                                                                                  {200, 41, F::Brancos, ""},
                                                                                              });
    return l;
}

// Positions 58 and 59 are a fixed "11", and GerarRegistroTransacao240 sets no wallet in this
// segment. AgenciaCobradora is a named field here because the method repeats the payee's own
// branch in it.
const LayoutRegistro& TVORaBancoCredisis::LayoutSegmentoP()
{
    static const LayoutRegistro l("CrediSIS - segmento P", kPadraoSegmentoP, {
                                                                                 {1, 3, F::Literal, "097"},
                                                                                 {23, 1, F::Brancos, ""},
                                                                                 {58, 2, F::Literal, "11"},
                                                                                 {101, 5, F::N, "AgenciaCobradora"},
                                                                                 {166, 30, F::Brancos, ""},
                                                                                 {224, 4, F::Brancos, ""},
                                                                                 {230, 11, F::Brancos, ""},
                                                                             });
    return l;
}

// The postal code is split over two adjoining numeric fields, five digits and three. NossoNumero
// is 20 wide to hold exactly what MontarCampoNossoNumero returns, so the two widths must change
// together.
const LayoutRegistro& TVORaBancoCredisis::LayoutSegmentoQ()
{
    static const LayoutRegistro l("CrediSIS - segmento Q", kPadraoSegmentoQ, {
                                                                                 {1, 3, F::Literal, "097"},
                                                                                 {129, 5, F::N, "CEP"},
                                                                                 {134, 3, F::N, "SufixoCEP"},
                                                                                 {154, 56, F::Brancos, ""},
                                                                                 {210, 3, F::Literal, "097"},
                                                                                 {213, 20, F::A, "NossoNumero"},
                                                                                 {233, 8, F::Brancos, ""},
                                                                             });
    return l;
}

// ValorDesconto2 and DataMulta are declared A and not N, and the method passes an empty string
// when they do not apply. For that reason it zero-fills the discount amount itself before setting
// it.
const LayoutRegistro& TVORaBancoCredisis::LayoutSegmentoR()
{
    static const LayoutRegistro l("CrediSIS - segmento R", kPadraoSegmentoR, {
                                                                                 {1, 3, F::Literal, "097"},
                                                                                 {18, 1, F::A, "CodigoDesconto2"},
                                                                                 {27, 15, F::A, "ValorDesconto2"},
                                                                                 {43, 23, F::Brancos, ""},
                                                                                 {67, 8, F::A, "DataMulta"},
                                                                                 {100, 40, F::T, "Instrucao1"},
                                                                                 {140, 40, F::T, "Instrucao2"},
                                                                                 {180, 61, F::Brancos, ""},
                                                                             });
    return l;
}

// QtdRegistros comes from the base table. Positions 24 to 46 are sent as zeros, so nothing has to
// be added up while the titles are written.
const LayoutRegistro& TVORaBancoCredisis::LayoutTrailerLote240()
{
    static const LayoutRegistro l("CrediSIS - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                    {1, 3, F::Literal, "097"},
                                                                                                    {24, 23, F::Zeros, ""},
                                                                                                    {47, 194, F::Brancos, ""},
                                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoCredisis::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("CrediSIS - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                          {1, 3, F::Literal, "097"},
                                                                                                          {30, 211, F::Brancos, ""},
                                                                                                      });
    return l;
}

// ---------------------------------------------------------------- identity, our number, slip

TVORaBancoCredisis::TVORaBancoCredisis(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // Kept as a plain number: MontarCampoNossoNumero pads it to "097", the form the layout tables
    // carry as a literal.
    Numero = 97;
    Digito = 3;
    Nome = QStringLiteral("CrediSIS");
    // Six is also the width that MontarCampoNossoNumero gives the title's number in the
    // 20-character field.
    TamanhoMaximoNossoNum = 6;
    TamanhoConta = 12;
    TamanhoAgencia = 4;
    TamanhoCarteira = 2;
    CodigosMoraAceitos = QStringLiteral("123");
}

// Returns the title's number without punctuation or leading zeros, by way of an integer: "000123"
// becomes "123". Callers pad it to the width they need, six places in the long field and five in
// the type 1 record. Throws when the digits left do not read as an integer, so a title without a
// number stops the remittance.
QString TVORaBancoCredisis::numeroDoTitulo(const TVORaTitulo& t) const
{
    bool ok = false;
    const qint64 n = paraInteiro(soDigitos(t.NossoNumero()), &ok);
    if (!ok)
        throw Erro(QStringLiteral("CrediSIS: o título %1 não tem Nosso Número.").arg(t.NumeroDocumento));
    return QString::number(n);
}

// Check digit from the remainder r of the shared Modulo object: 0 gives 1, 1 gives 0, and the rest
// give 11 - r, so r = 4 gives 7. The two special cases keep the result to one character, since 11
// - r would be 11 or 10 there.
QString TVORaBancoCredisis::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulo is a member that keeps its settings between calls, so the standard ones are put back
    // before the document is set and the sum is run.
    Modulo.CalculoPadrao();
    Modulo.setDocumento(t.NossoNumero());
    Modulo.Calcular();
    const int r = Modulo.ModuloFinal();
    return QString::number(r == 0 ? 1 : r == 1 ? 0
                                               : 11 - r);
}

// Joins bank (3), check digit (1), branch (4), Convenio (6) and title number (6) into 20
// characters. With digit 7, branch 1234, Convenio 98765 and number 123 the result is
// 09771234098765000123. The barcode and segments P and Q use this same string. Throws, through
// numeroDoTitulo, when the title has no number.
QString TVORaBancoCredisis::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return padEsquerda(QString::number(Numero), 3) + CalcularDigitoVerificador(t)
        + padEsquerda(soDigitos(c.Agencia()), 4).left(4) + padEsquerda(soDigitos(c.Convenio), 6).left(6)
        + padEsquerda(numeroDoTitulo(t), 6);
}

// Five zeros and the 20 characters of the our-number field make the 25 positions that a boleto
// barcode leaves to the bank.
QString TVORaBancoCredisis::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    return QStringLiteral("00000") + MontarCampoNossoNumero(t);
}

// Text printed on the slip, such as 1234-5/6789-0. The account passes through an integer to lose
// its leading zeros, so 00006789 is shown as 6789.
QString TVORaBancoCredisis::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + QString::number(paraInteiro(c.Conta())) + u'-' + c.ContaDigito;
}

// Adds the modality after a slash only when there is one, so the slip shows no dangling slash.
QString TVORaBancoCredisis::MontarCampoCarteira(const TVORaTitulo& t)
{
    const QString& modalidade = Cedente().Modalidade;
    return modalidade.isEmpty() ? t.Carteira() : t.Carteira() + u'/' + modalidade;
}

// Composes the our number of the CNAB 400 detail from Convenio and the title's number, with a
// split that depends on the length of Convenio. Up to six characters the two parts are meant for
// the 11 places of type 1; at seven they are meant for the 17 places of type 7.
QString TVORaBancoCredisis::FormataNossoNumero(const TVORaTitulo& t)
{
    const QString& convenio = Cedente().Convenio;
    const QString& n = t.NossoNumero();
    // Four places for Convenio and seven for the number: 123 with 000123 gives 01230000123.
    if (convenio.size() <= 4)
        return padEsquerda(convenio, 4, u'0') + padEsquerda(n, 7);
    if (convenio.size() <= 6) {
        // Five places for the number: a six-digit one is refused, never cut to its first five
        // (000123 would go as 00012, and 123456 as 12345, another title's number).
        const QString numero = numeroDoTitulo(t);
        // The length is taken after numeroDoTitulo has dropped leading zeros, so 012345 counts as
        // five digits and passes, while 123456 throws.
        if (numero.size() > 5)
            throw Erro(QStringLiteral("CrediSIS: o Nosso Número %1 do título %2 não cabe nas 5 posições do registro "
                                      "tipo 1 (convênio de %3 caracteres).")
                           .arg(n, t.NumeroDocumento)
                           .arg(convenio.size()));
        // Six places and five: Convenio 12345 with number 123 gives 01234500123.
        return padEsquerda(convenio, 6, u'0') + padEsquerda(numero, 5);
    }
    // Convenio goes whole, followed by the last ten characters of the title's number.
    if (convenio.size() == 7)
        return convenio + n.right(10);
    // From eight characters on, Convenio is left out and the title's number stands alone.
    return n;
}

// ---------------------------------------------------------------- CNAB 400 remittance

void TVORaBancoCredisis::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const QString a = c.Convenio.trimmed();
    // Fewer than seven characters go in Convenio6 and the rest in Convenio7, zero-filled on the
    // left; the unused one is set empty. GerarRegistroTransacao400 and LerRetorno400 divide at the
    // same length, and the three must stay in step or the header would announce one form and the
    // details follow another.
    const bool curto = a.size() < 7;
    Registro r(LayoutHeader400());
    r.set("Servico", "COBRANCA")
        .set("Agencia", c.Agencia().right(4))
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", c.Conta().right(8))
        .set("DigitoConta", c.ContaDigito)
        .set("Convenio6", curto ? a : QString())
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", "097CENTRALCRED")
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Convenio7", curto ? QString() : padEsquerda(a, 7));
    // The header has to be the first line appended: the details number themselves from the size of
    // ARemessa, and the first one gets 2 only if this line is already there.
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Writes two lines for a title, the detail and the penalty record. Both are built in full before
// either is appended, so a title that throws adds nothing to ARemessa and the sequence has no gap.
// The title itself may change: without a protest date after the due date its Instrucao1 is
// overwritten.
void TVORaBancoCredisis::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString a = c.Convenio.trimmed();
    // Decides the layout, the width of the our number and whether a separate check digit is
    // written.
    const bool tipo7 = a.size() > 6;

    bool carteiraOk = false;
    // The wallet is needed as a number to be compared in numeradoPeloBanco and
    // variacaoCarteira400; the record still receives the title's own text.
    const qint64 carteira = paraInteiro(t.Carteira(), &carteiraOk);
    if (!carteiraOk)
        throw Erro(QStringLiteral("CrediSIS: a carteira \"%1\" do título %2 não é um número.")
                       .arg(t.Carteira(), t.NumeroDocumento));
    QString nossoNumero, digito;
    if (numeradoPeloBanco(carteira, c.ResponEmissao)) {
        // The zeros match the width of the NossoNumero field in each form, and the digit becomes a
        // blank, not a zero, which would read as a real check digit.
        nossoNumero = QString(tipo7 ? 17 : 11, u'0');
        digito = QStringLiteral(" ");
    } else {
        nossoNumero = FormataNossoNumero(t);
        digito = CalcularDigitoVerificador(t);
    }

    static const std::pair<const char*, const char*> kEspecies[] = {
        {"DMI", "03"}, {"DSI", "05"}, {"NP", "12"}, {"RC", "17"}, {"ME", "21"}, {"NF", "23"}};
    // Only this local copy is translated; the title keeps its own text. A kind missing from the
    // table is written as it stands, so a title that already holds "03" goes through unchanged.
    QString especie = t.EspecieDoc;
    for (const auto& [k, v] : kEspecies)
        if (t.EspecieDoc == QLatin1StringView(k))
            especie = QLatin1StringView(v).toString();

    const char* const caracteristica = variacaoCarteira400(carteira, c.CaracTitulo);

    // Protest: 3, 4 and 5 days have instructions of their own, any other count goes with "06" and
    // the days. The first instruction, when given, must be the one the count selects: the field
    // cannot carry both, and a record with neither would come out four characters short.
    const QString i2 = padEsquerda(t.Instrucao2.trimmed(), 2);
    QString instrucoes;
    QString dias;
    // A protest date that is missing, or not later than the due date, takes the other branch, so d
    // is never zero or negative here.
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        const int d = diasCorridos(t.Vencimento(), t.DataProtesto());
        // Due on 10 March and protested on the 14th, d is 4, the code is "04" and the days field
        // stays empty. Protested on the 20th, d is 10, the code is "06" and the days field gets
        // 10.
        const QString codigo = d >= 3 && d <= 5 ? QStringLiteral("0%1").arg(d) : QStringLiteral("06");
        const QString i1 = t.Instrucao1.trimmed();
        // An empty first instruction is accepted and the computed code takes its place; only a
        // different one is refused.
        if (!i1.isEmpty() && i1 != codigo)
            throw Erro(QStringLiteral("CrediSIS: a instrução 1 \"%1\" do título %2 difere da instrução de protesto "
                                      "\"%3\" que os %4 dias até o protesto pedem.")
                           .arg(i1, t.NumeroDocumento, codigo)
                           .arg(d));
        instrucoes = codigo + i2;
        // Codes 03 to 05 already tell the number of days, so only 06 needs the separate field.
        if (codigo == u"06")
            dias = padEsquerda(QString::number(d), 2);
    } else {
        // Replaces whatever first instruction the title had, in the title as well as in the
        // record, so code that reads the title afterwards sees "07".
        t.Instrucao1 = QStringLiteral("07");
        instrucoes = QStringLiteral("07") + i2;
    }

    // Three outcomes: zeros without a discount, the date itself when it is after 1 January 2000,
    // and 777777 when there is a discount but no such date. An unset QDate compares lower than any
    // valid one and so ends in the last case.
    QString dataDesconto = QStringLiteral("000000");
    if (t.ValorDesconto > Currency())
        dataDesconto = t.DataDesconto > QDate(2000, 1, 1) ? data6(t.DataDesconto) : QStringLiteral("777777");

    // Both forms use the same field names apart from DigitoNossoNumero, so a single chain of set
    // calls serves either layout.
    Registro r(tipo7 ? LayoutDetalhe400Tipo7() : LayoutDetalhe400Tipo1());
    r.set("TipoCedente", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", c.Conta().right(8))
        .set("DigitoConta", c.ContaDigito)
        .set("Convenio", a)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nossoNumero);
    // Type 7 has no field of this name, hence the break in the chain.
    if (!tipo7)
        r.set("DigitoNossoNumero", digito);
    r.set("Modalidade", aparado(c.Modalidade))
        .set("Caracteristica", caracteristica)
        .set("Carteira", t.Carteira())
        .set("Ocorrencia", codigoRemessa(codigosRemessa400ModeloBB(true), t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", instrucoes)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", dataDesconto)
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoPessoa400(s.Pessoa))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro.trimmed() + QStringLiteral(", ") + s.Numero.trimmed() + QStringLiteral(", ") + s.Complemento.trimmed())
        .set("Bairro", aparado(s.Bairro))
        .setSoDigitos("CEP", s.CEP)
        .set("Cidade", aparado(s.Cidade))
        .set("UF", s.UF)
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("DiasProtesto", dias)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    const QString detalhe = maiusculasAscii(r.montar());

    // The second record goes out even without a penalty, then with code 9 and zeros for date and
    // percentage. Every title thus takes two lines.
    const bool multa = t.PercentualMulta > 0;
    Registro m(LayoutMulta400());
    m.set("CodigoMulta", multa ? "2" : "9")
        .set("DataMulta", multa ? data6(t.DataMoraJuros) : QStringLiteral("0"))
        .set("PercentualMulta", static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)))
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 2);
    const QString registroMulta = m.montar(); // digits only: nothing to upper-case
    // The order must follow the numbers already written into the two lines, size + 1 for the
    // detail and size + 2 for the penalty.
    ARemessa.append(detalhe);
    ARemessa.append(registroMulta);
}

// ---------------------------------------------------------------- CNAB 400 return

void TVORaBancoCredisis::LerRetorno400(const LinhasRetorno& ARetorno)
{
    // The return is read in the form that matches the payee's registered Convenio, not by looking
    // at the lines, so the Cedente has to be set up before reading.
    if (Cedente().Convenio.trimmed().size() < 7)
        LerRetorno400Pos6(ARetorno);
    else
        LerRetorno400Pos7(ARetorno);
}

void TVORaBancoCredisis::LerRetorno400Pos6(const LinhasRetorno& ARetorno)
{
    // The values are matched to the members of FormaRetorno400 by position alone, so a member
    // added or moved there shifts their meaning here. The reading itself is shared with
    // LerRetorno400Pos7, which differs only in its table.
    static const FormaRetorno400 f {11, 41, 6, "1", 38, 63, 11, 81, false, 254, true};
    lerRetorno400PorForma(*this, ARetorno, f);
}

void TVORaBancoCredisis::LerRetorno400Pos7(const LinhasRetorno& ARetorno)
{
    static const FormaRetorno400 f {20, 150, 7, "17", 39, 71, 10, 87, true, 254, true};
    lerRetorno400PorForma(*this, ARetorno, f);
}

// ---------------------------------------------------------------- CNAB 240 remittance

QString TVORaBancoCredisis::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    // A new file starts here, so the position remembered from the titles of an earlier one is
    // dropped before GerarRegistroTransacao240 searches the list.
    m_ultimoIndice = -1;
    // The clock is read once, so the two headers carry the same date even if midnight passes
    // between them.
    const QDateTime agora = Boleto().agora();
    const QString tipo = c.TipoInscricao == pJuridica ? QStringLiteral("2") : QStringLiteral("1");
    // Fills the payee fields that both headers share and returns the record, so that each caller
    // goes on with its own fields in the same chain.
    const auto cedente = [&](Registro& r) -> Registro& {
        return r.set("TipoInscricao", tipo)
            .setSoDigitos("CNPJCPF", c.CNPJCPF())
            .set("Convenio", aparado(c.Convenio))
            .set("Agencia", c.Agencia())
            .setSoDigitos("Conta", c.Conta())
            .set("DigitoConta", primeiroOuZero(c.ContaDigito));
    };
    Registro a(LayoutHeaderArquivo240());
    cedente(a)
        .set("NomeCedente", removerAcentos(c.Nome).toUpper())
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa);
    Registro l(LayoutHeaderLote240());
    cedente(l).set("NomeCedente", c.Nome).set("NumeroRemessa", NumeroRemessa).set("Data", data8Curto(agora.date()));
    return a.montar() + u'\n' + l.montar();
}

// Returns segments P, Q and R of one title as a single string of three lines, which the trailer
// counts as one item. The title's EspecieDoc is changed on the way.
QString TVORaBancoCredisis::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // Composed first, as P and Q carry the same text. A title without a number throws here, before
    // its EspecieDoc has been touched.
    const QString campoNossoNumero = MontarCampoNossoNumero(t);
    const QString movimento = codigoRemessa(kRemessa240, t.OcorrenciaOriginal.Tipo);
    const QString emissao = codigoEmissao240(Nome, c.ResponEmissao, t);

    // The kind of document becomes the bank's code and stays in the title.
    static const std::pair<const char*, const char*> kEspecies[] = {
        {"DMI", "03"}, {"DSI", "05"}, {"NP", "12"}, {"RC", "17"}, {"NE", "21"}, {"NF", "23"}};
    for (const auto& [k, v] : kEspecies)
        if (t.EspecieDoc == QLatin1StringView(k)) {
            // This must come before segment P, which reads the code from the title. Generating the
            // same title again is harmless: "03" matches no row and stays.
            t.EspecieDoc = QLatin1StringView(v).toString();
            break;
        }

    const bool mora = t.ValorMoraJuros > Currency();
    const bool desconto = t.ValorDesconto > Currency();
    // 3 stands when the title has no protest date; a valid date turns it into 2 for diUteis and 1
    // otherwise.
    QString codigoProtesto = QStringLiteral("3");
    if (t.DataProtesto().isValid())
        codigoProtesto = t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1");
    // Without a protest date later than the due date the count is 0, which keeps a negative number
    // out of the field.
    const int diasProtesto = t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()
        ? diasCorridos(t.Vencimento(), t.DataProtesto())
        : 0;

    // Zero-based place of the title in ListadeBoletos. The numbering rests on it and not on
    // ARemessa, so titles have to be sent in list order, none left out, for the sequence to run
    // on.
    const int i = posicaoNaLista(Boleto().ListadeBoletos, t, m_ultimoIndice);
    const auto inicio = [&](Registro& r, int k) -> Registro& {
        // The first title (i = 0) gets 1, 2 and 3, the third (i = 2) gets 7, 8 and 9. The three
        // segments also share one movement code.
        return r.set("Sequencia", 3 * i + k).set("Movimento", movimento);
    };
    Registro p(LayoutSegmentoP());
    // Codes and dates go in pairs. Interest above zero has code 1, otherwise 3 with date 0. A
    // discount has code 1 with its date, 3 with date 0 when the date is not valid, and 0 with date
    // 0 when there is no amount.
    inicio(p, 1)
        .set("Agencia", c.Agencia())
        .set("Conta", c.Conta())
        .set("DigitoConta", primeiroOuZero(c.ContaDigito))
        .set("NossoNumero", campoNossoNumero)
        .set("Emissao", emissao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("AgenciaCobradora", c.Agencia())
        .set("Especie", t.EspecieDoc)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", mora ? "1" : "3")
        .set("DataMora", mora && t.DataMoraJuros.isValid() ? data8(t.DataMoraJuros) : QStringLiteral("0"))
        .set("ValorMora", centavosCom00(t.ValorMoraJuros))
        .set("CodigoDesconto", desconto ? (t.DataDesconto.isValid() ? "1" : "3") : "0")
        .set("DataDesconto", desconto && t.DataDesconto.isValid() ? data8(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCom00(t.ValorDesconto))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", codigoProtesto)
        .set("DiasProtesto", diasProtesto);

    // Brought to one plain form before the cut, so 12345678 goes as 12345 in CEP and 678 in
    // SufixoCEP.
    const QString cep = cep8(s.CEP);
    Registro q(LayoutSegmentoQ());
    inicio(q, 2)
        .set("TipoSacado", s.Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", cep.left(5))
        .set("SufixoCEP", cep.mid(5, 3))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NossoNumero", campoNossoNumero);

    // Code "0" stands for no second discount, and DataDesconto2 is formatted only for another
    // code, so an unset date is not turned into text.
    const QString codigoDesconto2 = TipoDescontoToString(t.TipoDesconto2);
    const bool multa = t.PercentualMulta > 0;
    Registro r(LayoutSegmentoR());
    // The penalty percentage is taken in hundredths, rounded, and followed by two more zeros: 2.5
    // gives 250 and then 25000. Without a penalty the code is 1, the date empty and the value 0.
    inicio(r, 3)
        .set("CodigoDesconto2", codigoDesconto2)
        .set("DataDesconto2", codigoDesconto2 == u"0" ? QStringLiteral("0") : data8(t.DataDesconto2))
        .set("ValorDesconto2", t.ValorDesconto2 > Currency() ? padEsquerda(centavos(t.ValorDesconto2), 15) : QString())
        .set("CodigoMulta", multa ? "2" : "1")
        .set("DataMulta", multa ? data8(t.DataMulta) : QString())
        .set("ValorMulta",
             multa ? QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0))) + QStringLiteral("00")
                   : QStringLiteral("0"))
        .set("Instrucao1", t.Instrucao1)
        .set("Instrucao2", t.Instrucao2);
    return p.montar() + u'\n' + q.montar() + u'\n' + r.montar();
}

// Call it after the last title and before anything else is appended, since both totals are derived
// from the number of items in ARemessa.
QString TVORaBancoCredisis::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // One item for the headers and one a title: the lot holds its header, three segments a title
    // and its trailer; the file those and its own header and trailer.
    const int n = static_cast<int>(ARemessa.size());
    Registro l(LayoutTrailerLote240());
    // With two titles n is 3: the lot has its header, six segments and its trailer, 8 lines, which
    // is 3 * 3 - 1.
    l.set("QtdRegistros", 3 * n - 1);
    Registro a(LayoutTrailerArquivo240());
    // The same two titles make 10 lines in the file, the 8 of the lot plus the file's header and
    // trailer, which is 3 * 3 + 1.
    a.set("QtdRegistros", 3 * n + 1);
    return l.montar() + u'\n' + a.montar();
}

// ---------------------------------------------------------------- CNAB 240 return

void TVORaBancoCredisis::LerRetorno240(const LinhasRetorno& ARetorno)
{
    // Reads the header, then segments T and U, then completes the titles. ARetorno must not be
    // empty, because its first line is taken unchecked. The last step walks the whole list, so
    // titles that were in it before the reading are completed too.
    TVORaBoleto& b = Boleto();
    lerCabecalhoRetorno240(*this, ARetorno.first(), 9);
    lerSegmentosTU(*this, ARetorno, {52, 6, true});
    // A title the payee sent without a document number is known by its our number.
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        TVORaTitulo& t = b.ListadeBoletos[i];
        // Blanks alone (or nothing), looked at where they stand: no trimmed copy of every document.
        const QString& documento = t.NumeroDocumento;
        // all_of is true for an empty range, so an empty document needs no test of its own.
        // documento refers to the very field assigned next and must not be read after that as the
        // old value.
        if (std::all_of(documento.cbegin(), documento.cend(), [](QChar c) { return c.isSpace(); }))
            t.NumeroDocumento = t.NossoNumero();
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoCredisis)

} // namespace quorel::bancos
