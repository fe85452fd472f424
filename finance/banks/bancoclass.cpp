/*
 * Supplies the behaviour a bank inherits when it does not replace it: slip fields and bar code,
 * codes for remittance records, checks of mandatory payee data, a generic remittance frame and
 * readers for CNAB 400 and CNAB 240 returns. The larger methods are built from small overridable
 * ones, so a bank changes a column, a code or a digit rule without rewriting the whole. Check
 * digits share one Modulo object, which each calculation must reset before use. The CNAB 240
 * header zeroes the lot counters and the trailer writes and zeroes them, so one file must be
 * finished before the next begins. The readers check that a return belongs to this bank and payee
 * before they replace the list of titles.
 */
#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorel::bancos {

namespace {

using F = Formato;

// Generic CNAB 240 frame and CNAB 400 header/trailer, for banks that keep them.
const LayoutRegistro& header240()
{
    // These rows are laid over the standard ones. Columns 59 to 72 are one field of 14 because a
    // bank fills them either with a payee code or with account and digits joined;
    // GerarRegistroHeader240 decides which.
    static const LayoutRegistro l("Header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                             {59, 14, F::A, "Beneficiario"},
                                                                                             {167, 5, F::N, "Densidade"},
                                                                                             {172, 69, F::A, "UsoExclusivo"},
                                                                                         });
    return l;
}

const LayoutRegistro& lote240()
{
    // The same 14 columns as in the file header, one place further right.
    static const LayoutRegistro l("Header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                       {60, 14, F::A, "Beneficiario"},
                                                                                   });
    return l;
}

const LayoutRegistro& trailerLote240()
{
    // Seventeen digits for the sum in cents of the titles.
    static const LayoutRegistro l("Trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                         {30, 17, F::N, "ValorTitulos"},
                                                                                     });
    return l;
}

const LayoutRegistro& trailerArquivo240()
{
    static const LayoutRegistro l("Trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {});
    return l;
}

const LayoutRegistro& header400()
{
    // The rows run without a gap from column 108 to 394 (3, 7 and 277 wide), leaving the last six
    // of the 400 for the sequence number.
    static const LayoutRegistro l("Header CNAB 400", kPadraoHeader400, {
                                                                           {12, 15, F::A, "Servico"},
                                                                           {27, 20, F::N, "CodigoCedente"},
                                                                           {80, 15, F::T, "NomeBanco"},
                                                                           {101, 7, F::Brancos, ""},
                                                                           {108, 3, F::R, "ParametroMovimento"},
                                                                           {111, 7, F::N, "NumeroRemessa"},
                                                                           {118, 277, F::Brancos, ""},
                                                                       });
    return l;
}

const LayoutRegistro& trailer400()
{
    static const LayoutRegistro l("Trailer CNAB 400", kPadraoTrailer400, {});
    return l;
}

// Takes columns counted from 1, as layouts print them, where mid counts from 0. A line that ends
// before the column gives an empty view, and one that ends inside the field gives what there is:
// three columns from 77 of a 78-character line give two characters.
LinhaRetorno pos(LinhaRetorno linha, int inicio, int tamanho)
{
    if (linha.size() < inicio)
        return {};
    return linha.mid(inicio - 1, tamanho);
}

// An invalid date comes back as an empty text, not as zeros, so the interest and discount methods
// test the date first and write zerosDe instead.
QString datar(const QDate& d, const QString& formato)
{
    // The layouts' own formats written with no locale machinery (which cost more than the rest of
    // a record: a remittance writes dates of every title); a year of other than four digits, or
    // any other format, as the calendar writes it.
    if (d.isValid() && d.year() >= 1000 && d.year() <= 9999)
        for (const char* f : {"ddMMyyyy", "ddMMyy", "yyyyMMdd", "yyMMdd"})
            if (formato == QLatin1StringView(f))
                return dataNoFormato(d, QLatin1StringView(f));
    return d.toString(formato);
}

// One zero per letter of the format, so ddMMyyyy gives eight. It holds only for formats whose text
// is as long as the format itself.
QString zerosDe(const QString& formato) { return QString(formato.size(), u'0'); }

} // namespace

TVORaBancoClass::TVORaBancoClass(TVORaBanco* AOwner)
    : VORaBanco(AOwner)
{
}
TVORaBancoClass::~TVORaBancoClass() = default;

QString TVORaBancoClass::GetLocalPagamento()
{
    return QStringLiteral("Pagar preferencialmente nas agencias do %1").arg(Nome);
}

// ---------------------------------------------------------------- bar code

QString TVORaBancoClass::CalcularFatorVencimento(const QDate& vencimento)
{
    // Four zeros stand for a slip without a due date.
    if (!vencimento.isValid())
        return QStringLiteral("0000");
    // The factor counts days from 03/07/2000 (1000) and starts again at 1000 every 9000 days,
    // so 21/02/2025 is 9999 and 22/02/2025 is 1000 again.
    const qint64 n = QDate(2000, 7, 3).daysTo(vencimento);
    qint64 fator = n % 9000 + 1000; // the remainder keeps the sign of n
    // Dates before the base day can go below zero: one day before gives -1 + 1000 = 999, while
    // 1500 days before gives -500 and is written as 0000.
    if (fator < 0)
        fator = 0;
    return QStringLiteral("%1").arg(fator, 4, 10, QLatin1Char('0'));
}

// Expects the 43 digits without the check digit itself. A result of 0 or above 9 is written as 1,
// so this position never holds a zero.
QString TVORaBancoClass::CalcularDigitoCodigoBarras(const QString& codigoBarras)
{
    Modulo.CalculoPadrao();
    Modulo.setDocumento(codigoBarras);
    Modulo.Calcular();
    const int d = Modulo.DigitoFinal();
    return (d == 0 || d > 9) ? QStringLiteral("1") : QString::number(d);
}

// The number of decimals is the bank's setting, so the same interest can fill the field
// differently: 1.50 is 150 with two decimals and 15000 with four.
QString TVORaBancoClass::FormatarMoraJurosRemessa(int tamanho, const TVORaTitulo& t)
{
    return padEsquerda(centavos(t.ValorMoraJuros, CasasDecimaisMoraJuros), tamanho);
}

// The text the our number's digit is calculated on. A bank whose rule includes the agency or the
// account replaces this and keeps CalcularDigitoVerificador.
QString TVORaBancoClass::DefineNumeroDocumentoModulo(const TVORaTitulo& t) { return t.Carteira() + t.NossoNumero(); }
// The place to turn a result into something other than its number, for banks that print a letter
// for some remainders.
QString TVORaBancoClass::ConverterDigitoModuloFinal() { return QString::number(Modulo.DigitoFinal()); }
// Empty in the base, which makes the base MontarCodigoBarras refuse the title with 0 positions. A
// bank must replace either this method or MontarCodigoBarras to print slips.
QString TVORaBancoClass::DefineCampoLivreCodigoBarras(const TVORaTitulo&) { return {}; }

// Overwrites both output texts. When the bank issues the slip the number is not known yet, so
// zeros of the full width go out: a bank with eleven positions gets eleven zeros and digit 0.
// Otherwise the title's own number is used, and an empty one gets digit 0 without any calculation.
void TVORaBancoClass::ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t)
{
    nossoNumero = QStringLiteral("0");
    digito = QStringLiteral("0");
    if (Cedente().ResponEmissao == tbBancoEmite) {
        nossoNumero = QString(CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), QString()), u'0');
        digito = QStringLiteral("0");
    } else {
        nossoNumero = t.NossoNumero();
        digito = nossoNumero.isEmpty() ? QStringLiteral("0") : CalcularDigitoVerificador(t);
    }
}

QString TVORaBancoClass::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // The standard settings come first because they would overwrite the bank's multipliers if
    // applied later.
    Modulo.CalculoPadrao();
    // Zero in any of the three multiplier settings means the bank keeps the standard value; each
    // is tested separately, so a bank may change just one.
    if (ModuloMultiplicadorInicial > 0)
        Modulo.setMultiplicadorInicial(ModuloMultiplicadorInicial);
    if (ModuloMultiplicadorFinal > 0)
        Modulo.setMultiplicadorFinal(ModuloMultiplicadorFinal);
    if (ModuloMultiplicadorAtual > 0)
        Modulo.setMultiplicadorAtual(ModuloMultiplicadorAtual);
    Modulo.setDocumento(DefineNumeroDocumentoModulo(t));
    Modulo.Calcular();
    return ConverterDigitoModuloFinal();
}

// The arguments are ignored here. They exist for banks whose width depends on wallet, number or
// agreement.
int TVORaBancoClass::CalcularTamMaximoNossoNumero(const QString&, const QString&, const QString&)
{
    return TamanhoMaximoNossoNum;
}

// Joins bank (3), currency digit 9, due factor (4), value (10) and free field (25) into 43 digits,
// then inserts the check digit calculated over them as the fifth.
QString TVORaBancoClass::MontarCodigoBarras(const TVORaTitulo& t)
{
    const QString fator = CalcularFatorVencimento(t.Vencimento());
    const QString codigo = QStringLiteral("%1").arg(Numero, 3, 10, QLatin1Char('0')) + QStringLiteral("9") + fator
        + padEsquerda(centavos(t.ValorDocumento()), 10) + DefineCampoLivreCodigoBarras(t);
    // 44 digits or no bar code: a longer value or free field would print a code no bank reads.
    if (padEsquerda(centavos(t.ValorDocumento()), 10).size() != 10)
        throw Erro(QStringLiteral("Valor do título grande demais para o código de barras: %1").arg(t.ValorDocumento().toStringBR()));
    // The part before the free field is 3 + 1 + 4 + 10 = 18 long, hence the subtraction in the
    // message.
    if (codigo.size() != 43)
        throw Erro(QStringLiteral("%1: o campo livre do código de barras tem %2 posições, são 25.")
                       .arg(Nome)
                       .arg(codigo.size() - 18));
    // The digit can only be calculated once the other 43 are in place; it then goes between the
    // currency digit and the due factor.
    const QString digito = CalcularDigitoCodigoBarras(codigo);
    return codigo.left(4) + digito + codigo.mid(4);
}

// For banks that build the free field themselves. The start must be the four characters of bank
// and currency, since the check digit is inserted after the fourth. Only the value is checked
// here: the caller answers for the 25 positions of the free field.
QString TVORaBancoClass::CodigoBarrasComCampoLivre(QStringView inicio, const TVORaTitulo& t, const QString& campoLivre)
{
    const QString valor = padEsquerda(centavos(t.ValorDocumento()), 10);
    if (valor.size() != 10)
        throw Erro(QStringLiteral("Valor do título grande demais para o código de barras: %1").arg(t.ValorDocumento().toStringBR()));
    const QString codigo = inicio + CalcularFatorVencimento(t.Vencimento()) + valor + campoLivre;
    return codigo.left(4) + CalcularDigitoCodigoBarras(codigo) + codigo.mid(4);
}

// Rearranges the 44-digit bar code into the five typed groups. The free field, which starts at
// index 19, is split 5, 10 and 10 over the first three; then come the general check digit and the
// 14 digits of factor and value. The result has 47 digits, 54 characters with dots and spaces. A
// shorter code is not refused here and would give short groups.
QString TVORaBancoClass::MontarLinhaDigitavel(const QString& cb, const TVORaTitulo*)
{
    // Each of the first three groups has its own modulo 10 digit, with multipliers alternating
    // between 2 and 1. This leaves Modulo with those settings, so other calculations must begin
    // with CalculoPadrao.
    const auto dv = [this](const QString& documento) {
        Modulo.CalculoPadrao();
        Modulo.setMultiplicadorInicial(1);
        Modulo.setMultiplicadorFinal(2);
        Modulo.setMultiplicadorAtual(2);
        Modulo.setFormulaDigito(fiscal::frModulo10);
        Modulo.setDocumento(documento);
        Modulo.Calcular();
        return QString::number(Modulo.DigitoFinal());
    };
    // The currency digit is written as 9 and not copied from the code. This group has nine digits
    // before its check digit, the next two have ten.
    const QString c1 = cb.mid(0, 3) + QStringLiteral("9") + cb.mid(19, 5);
    const QString c2 = cb.mid(24, 10);
    const QString c3 = cb.mid(34, 10);
    const QString g1 = c1.left(5) + u'.' + c1.mid(5, 4) + dv(c1);
    const QString g2 = c2.left(5) + u'.' + c2.mid(5, 5) + dv(c2);
    const QString g3 = c3.left(5) + u'.' + c3.mid(5, 5) + dv(c3);
    return g1 + u' ' + g2 + u' ' + g3 + u' ' + cb.mid(4, 1) + u' ' + cb.mid(5, 14);
}

QString TVORaBancoClass::MontarCampoNossoNumero(const TVORaTitulo& t) { return t.NossoNumero(); }

// The dashes are written even when a digit is empty, so a bank that allows missing digits should
// replace this, as Citibank does.
QString TVORaBancoClass::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QString TVORaBancoClass::MontarCampoCarteira(const TVORaTitulo& t) { return t.Carteira(); }

// ---------------------------------------------------------------- remittance hooks

QString TVORaBancoClass::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // The first message is not written by this record, which takes the second to the fifth. With
    // one message or none there is nothing to put here, and the empty text tells the caller to add
    // no record.
    if (t.Mensagem.size() <= 1)
        return {};
    const auto linha = [&t](int i) {
        // A missing message becomes 80 blanks, so later fields keep their columns. Accents are
        // removed before the cut, so the width is measured on the text that goes out.
        return padDireita(i < t.Mensagem.size() ? removerAcentos(t.Mensagem.at(i)).left(80) : QString(), 80);
    };
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    const TVORaCedente& c = Cedente();
    // The widths are 1 + 4 x 80 + 45 of fixed filling + 3 + 5 + 7 = 381. With one account digit,
    // eleven of our number, one check digit and six of sequence they reach 400, so an our number
    // of another width shifts the end of the record.
    return QStringLiteral("2") + linha(1) + linha(2) + linha(3) + linha(4) + QStringLiteral("000000")
        + QString(13, u'0') + QStringLiteral("000000") + QString(13, u'0') + QString(7, u' ')
        + padEsquerda(QString::number(paraInteiro(t.Carteira())), 3)
        + padEsquerda(QString::number(paraInteiro(soDigitos(c.Agencia()))), 5)
        + padEsquerda(QString::number(paraInteiro(soDigitos(c.Conta()))), 7) + c.ContaDigito + nn + dv
        + QStringLiteral("%1").arg(nRegistro + 1, 6, 10, QLatin1Char('0'));
}

QString TVORaBancoClass::DefineEspecieDoc(const TVORaTitulo& t)
{
    // A kind of ASCII letters (every one the tables know) in capitals on the stack; any other
    // text as toUpper gives it (a letter outside ASCII may become one inside). The codes are texts
    // made once: a remittance asks this of every title.
    char16_t curto[4];
    // The buffer holds four characters, and a longer text is sent to toUpper without being looked
    // at. The loop also stops at the first character outside ASCII.
    const qsizetype n = t.EspecieDoc.size();
    bool ascii = n <= 4;
    for (qsizetype i = 0; ascii && i < n; ++i) {
        const char16_t c = t.EspecieDoc.utf16()[i];
        ascii = c < 0x80;
        curto[i] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
    }
    QString longo;
    if (!ascii)
        longo = t.EspecieDoc.toUpper();
    const QStringView e = ascii ? QStringView(curto, n) : QStringView(longo);
    // The two layouts number the same kinds differently: DS is 04 in CNAB 240 and 12 in CNAB 400.
    if (Boleto().LayoutRemessa == c240) {
        // The code is the place in this list plus one (CH is 01, DM is 02), so an entry inserted
        // or moved changes the code of those after it. The count of 25 is repeated in the loops
        // and in the array size, whose last place holds 99 for unknown kinds.
        static const char* const k240[] = {"CH", "DM", "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE",
                                           "NCI", "NCR", "NP", "NPR", "TM", "TS", "NS", "RC", "FAT",
                                           "ND", "AP", "ME", "PC", "NF", "DD", "CPR"};
        static const auto codigos = [] {
            std::array<QString, 26> c;
            for (int i = 0; i < 25; ++i)
                c[i] = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            c[25] = QStringLiteral("99");
            return c;
        }();
        for (int i = 0; i < 25; ++i)
            if (e == QLatin1StringView(k240[i]))
                return codigos[i];
        return codigos[25];
    }
    // Here the code is written beside the kind, so the order does not matter.
    static const std::pair<const char*, const char*> k400[] = {
        {"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"CS", "04"}, {"REC", "05"}, {"LC", "10"}, {"ND", "11"}, {"DS", "12"}, {"BDP", "32"}, {"OU", "99"}};
    static const auto codigos400 = [] {
        std::array<QString, std::size(k400)> c;
        for (std::size_t i = 0; i < std::size(k400); ++i)
            c[i] = QLatin1StringView(k400[i].second).toString();
        return c;
    }();
    for (std::size_t i = 0; i < std::size(k400); ++i)
        if (e == QLatin1StringView(k400[i].first))
            return codigos400[i];
    // An unknown kind goes out as it was typed, without capitals, so a title may carry the bank's
    // numeric code directly. In CNAB 240 the same text would have become 99.
    return t.EspecieDoc;
}

// Two digits here, while the guarantor's version below gives one digit and has a 0 for a guarantor
// that is not there.
QString TVORaBancoClass::DefineTipoSacado(const TVORaTitulo& t)
{
    switch (t.Sacado().Pessoa) {
    case pFisica: return QStringLiteral("01");
    case pJuridica: return QStringLiteral("02");
    default: return QStringLiteral("99");
    }
}

QString TVORaBancoClass::DefineTipoSacadoAvalista(const TVORaTitulo& t)
{
    switch (t.Sacado().SacadoAvalista.TipoPessoa) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    case pOutras: return QStringLiteral("9");
    default: return QStringLiteral("0");
    }
}

QString TVORaBancoClass::DefineTipoBoleto(const TVORaTitulo& t)
{
    return t.CarteiraEnvio == tceCedente ? QStringLiteral("2") : QStringLiteral("1");
}

// Gives four characters, normally an instruction of two and a number of days of two. The cases are
// tried in order: protest, the occurrence with code 31, write-off, and last the two instructions
// side by side.
QString TVORaBancoClass::InstrucoesProtesto(const TVORaTitulo& t)
{
    const auto cod = [](const QString& s) {
        return padEsquerda(s.trimmed(), 2);
    };
    const auto dias = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Only a protest date after the due date counts. Due on the 10th, protest on the 15th and no
    // first instruction give 00, replaced by 06, and so 0605; an instruction that was filled in
    // keeps its own code.
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        QString c = cod(t.Instrucao1);
        if (c == QLatin1String("00"))
            c = QStringLiteral("06");
        return c + dias(diasCorridos(t.Vencimento(), t.DataProtesto()));
    }
    // Tested after protest and before write-off, so a title with this occurrence loses its
    // write-off days but not a valid protest.
    if (TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo) == QLatin1String("31"))
        return QStringLiteral("9999");
    // The write-off uses the second instruction, where the protest uses the first.
    if (t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento())
        return cod(t.Instrucao2) + dias(diasCorridos(t.Vencimento(), t.DataBaixa));
    return cod(t.Instrucao1) + cod(t.Instrucao2);
}

// The reverse of caracteristica, which reads these same digits from a return; a new kind must be
// added to both. Simple collection and anything unlisted give 1.
QString TVORaBancoClass::DefineCaracTitulo(const TVORaTitulo& t)
{
    switch (t.CaracTitulo) {
    case tcVinculada: return QStringLiteral("2");
    case tcCaucionada: return QStringLiteral("3");
    case tcDescontada: return QStringLiteral("4");
    case tcVendor: return QStringLiteral("5");
    default: return QStringLiteral("1");
    }
}

// Covers protest and negative credit listing in one code. A title where neither was chosen gives
// 0, which is different from 3 and 8, the explicit orders not to do it.
QString TVORaBancoClass::DefineCodigoProtesto(const TVORaTitulo& t)
{
    switch (t.CodigoNegativacao) {
    case cnProtestarCorrido: return QStringLiteral("1");
    case cnProtestarUteis: return QStringLiteral("2");
    case cnNaoProtestar: return QStringLiteral("3");
    case cnNegativar: return QStringLiteral("7");
    case cnNaoNegativar: return QStringLiteral("8");
    default: return QStringLiteral("0");
    }
}

QString TVORaBancoClass::DefineTipoDiasProtesto(const TVORaTitulo& t)
{
    return t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1");
}

QString TVORaBancoClass::DefineAceite(const TVORaTitulo& t)
{
    return t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N");
}

// A code set on the title wins even when there is no interest amount. Otherwise a positive amount
// gives 2 for the monthly kinds and 1 for the others, and no amount gives 3.
QString TVORaBancoClass::DefineCodigoMoraJuros(const TVORaTitulo& t)
{
    if (!t.CodigoMora().isEmpty())
        return t.CodigoMora();
    if (t.ValorMoraJuros > Currency())
        return (t.CodigoMoraJuros == cjTaxaMensal || t.CodigoMoraJuros == cjValorMensal) ? QStringLiteral("2")
                                                                                         : QStringLiteral("1");
    return QStringLiteral("3");
}

// The date goes out only along with an amount. In its absence the zeros have the width of the
// requested format, so the record keeps its columns.
QString TVORaBancoClass::DefineDataMoraJuros(const TVORaTitulo& t, const QString& f)
{
    if (t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid())
        return datar(t.DataMoraJuros, f);
    return zerosDe(f);
}

// Looks at the amount first: a title with a discount type but no discount value still gives 0.
QString TVORaBancoClass::DefineCodigoDesconto(const TVORaTitulo& t)
{
    if (t.ValorDesconto > Currency())
        return t.TipoDesconto == tdPercentualAteDataInformada ? QStringLiteral("2") : QStringLiteral("1");
    return QStringLiteral("0");
}

QString TVORaBancoClass::DefineDataDesconto(const TVORaTitulo& t, const QString& f)
{
    if (t.ValorDesconto > Currency() && t.DataDesconto.isValid())
        return datar(t.DataDesconto, f);
    return zerosDe(f);
}

// The base knows a fine only as a percentage, code 2. A bank that takes fixed amounts has to
// replace this.
QString TVORaBancoClass::DefineCodigoMulta(const TVORaTitulo& t)
{
    return t.PercentualMulta > 0 ? QStringLiteral("2") : QStringLiteral("0");
}

// A fine without a date of its own starts on the day after the due date: due 10/03, fine from
// 11/03.
QString TVORaBancoClass::DefineDataMulta(const TVORaTitulo& t, const QString& f)
{
    if (t.PercentualMulta > 0)
        return datar(t.DataMulta.isValid() ? t.DataMulta : t.Vencimento().addDays(1), f);
    return zerosDe(f);
}

// A payee of any kind other than a person is written as a company; this does not refuse an
// undefined kind.
QString TVORaBancoClass::DefineTipoInscricao()
{
    return Cedente().TipoInscricao == pFisica ? QStringLiteral("1") : QStringLiteral("2");
}

// The default of 2 covers the payee issuing the slip and also the issuers that have no case here.
QString TVORaBancoClass::DefineResponsEmissao()
{
    switch (Cedente().ResponEmissao) {
    case tbBancoEmite: return QStringLiteral("1");
    case tbBancoReemite: return QStringLiteral("4");
    case tbBancoNaoReemite: return QStringLiteral("5");
    default: return QStringLiteral("2");
    }
}

QString TVORaBancoClass::DefineCampoConvenio(int tamanho) { return padEsquerda(Cedente().Convenio, tamanho); }
// An empty agency digit becomes 0, as does the account digit below, while the joint agency and
// account digit is left blank.
QString TVORaBancoClass::DefineCampoDigitoAgencia() { return padEsquerda(Cedente().AgenciaDigito, 1); }
QString TVORaBancoClass::DefineCampoDigitoConta() { return padEsquerda(Cedente().ContaDigito, 1); }

// Only the last character is kept when more than one was typed.
QString TVORaBancoClass::DefineCampoDigitoAgenciaConta()
{
    const QString& d = Cedente().DigitoVerificadorAgenciaConta;
    return d.isEmpty() ? QStringLiteral(" ") : d.right(1);
}

// The three parts add up to 20 + 20 + 29 = 69 columns, the exact width of the last field of the
// file header, which starts at 172 and ends at 240.
QString TVORaBancoClass::DefinePosicaoUsoExclusivo()
{
    return QString(20, u' ') + padDireita(QStringLiteral("REMESSA-PRODUCAO"), 20) + QString(29, u' ');
}

// Besides giving the code, this decides how columns 59 to 72 are written by GerarRegistroHeader240
// and read by LerRetorno240: empty means account and digits, any text means a payee code.
QString TVORaBancoClass::DefineCodBeneficiarioHeader() { return {}; }
QString TVORaBancoClass::DefineTipoDocumento() { return Cedente().TipoDocumento == 2 ? QStringLiteral("2") : QStringLiteral("1"); }
QString TVORaBancoClass::DefineAceiteImpressao(const TVORaTitulo& t)
{
    return t.Aceite == atSim ? QStringLiteral("S") : QStringLiteral("N");
}

// ---------------------------------------------------------------- mandatory data

void TVORaBancoClass::EhObrigatorioAgencia()
{
    if (Cedente().Agencia().isEmpty())
        throw Erro(QStringLiteral("Agência não informada"));
}

// A bank that works without this digit replaces the check with an empty body, as Citibank does for
// agency and account. Only an empty text is refused here; a blank passes.
void TVORaBancoClass::EhObrigatorioAgenciaDV()
{
    if (Cedente().AgenciaDigito.isEmpty())
        throw Erro(QStringLiteral("Dígito da agência não informado"));
}

void TVORaBancoClass::EhObrigatorioConta()
{
    if (Cedente().Conta().isEmpty())
        throw Erro(QStringLiteral("Conta não informada"));
}

void TVORaBancoClass::EhObrigatorioContaDV()
{
    if (Cedente().ContaDigito.isEmpty())
        throw Erro(QStringLiteral("Dígito da conta não informado"));
}

void TVORaBancoClass::EhObrigatorioNomeBeneficiario()
{
    if (Cedente().Nome.isEmpty())
        throw Erro(QStringLiteral("Nome do cedente não informado"));
}

// ---------------------------------------------------------------- tables (base: none)

QString TVORaBancoClass::TipoDescontoToString(TVORaTipoDesconto t) { return QString::number(static_cast<int>(t)); }
// The layout comes from the bank's entry when it fixes one, and otherwise from the current
// remittance layout, as in the two methods after it. A kind that has no code in that layout gets
// the bank's special text, if it has one.
QString TVORaBancoClass::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t)
{
    const OcorrenciasDoBanco o = TabelaDeOcorrencias();
    if (!o.tabela)
        return {};
    const TVORaLayoutRemessa layout = o.layout.value_or(Boleto().LayoutRemessa);
    if (o.semCodigo && o.tabela->codigo(layout, t).isEmpty())
        return QString::fromUtf8(o.semCodigo);
    return o.tabela->descricao(layout, t);
}

// A bank without a table reads every code as a registration. Citibank replaces this method for
// that reason; a bank with a table chooses its own answer for unknown codes.
TVORaTipoOcorrencia TVORaBancoClass::CodOcorrenciaToTipo(int codigo)
{
    const OcorrenciasDoBanco o = TabelaDeOcorrencias();
    if (!o.tabela)
        return toRemessaRegistrar;
    return o.tabela->tipo(o.layout.value_or(Boleto().LayoutRemessa), codigo, o.codigoDesconhecido);
}

// Empty when the bank has no table, so callers cannot tell that apart from a kind without a code.
QString TVORaBancoClass::TipoOCorrenciaToCod(TVORaTipoOcorrencia t)
{
    const OcorrenciasDoBanco o = TabelaDeOcorrencias();
    return o.tabela ? o.tabela->codigo(o.layout.value_or(Boleto().LayoutRemessa), t) : QString();
}

// There are no reason texts in the base. The numeric and the text form are separate because some
// reason codes are not numbers.
QString TVORaBancoClass::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int) { return {}; }
QString TVORaBancoClass::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, const QString&) { return {}; }
QString TVORaBancoClass::CompOcorrenciaOutrosDadosToDescricao(TVORaComplementoOcorrenciaOutrosDados) { return {}; }
QString TVORaBancoClass::CompOcorrenciaOutrosDadosToCodigo(TVORaComplementoOcorrenciaOutrosDados) { return {}; }
// Reading and writing use two different lists of the same bank, so a code may be understood on
// reading without ever being written.
TVORaTipoOcorrencia TVORaBancoClass::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(InstrucoesDaRemessa().lidos, codigo); }
QString TVORaBancoClass::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) { return codigoRemessa(InstrucoesDaRemessa().escritos, t); }

// ---------------------------------------------------------------- generic remittance

void TVORaBancoClass::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(header400());
    r.set("Servico", "COBRANCA")
        .set("CodigoCedente", c.CodigoCedente)
        .set("NomeCedente", c.Nome)
        .set("Banco", Numero)
        .set("NomeBanco", Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")))
        .set("ParametroMovimento", CodParametroMovimento)
        .set("NumeroRemessa", NumeroRemessa);
    // Added as the first entry of the remittance, which the trailer's sequence number counts on.
    ARemessa.append(maiusculasAscii(r.montar()));
}

QString TVORaBancoClass::GerarRegistroHeader240(int NumeroRemessa)
{
    // A new file starts its counters afresh, whatever an interrupted one left behind.
    QtdRegsLote = 0;
    QtdRegsCobranca = 0;
    VlrRegsCobranca = Currency();
    // Taken as a changeable reference because the next step may fill in the payee's joint digit,
    // and the change stays after this file.
    TVORaCedente& c = Cedente();
    // An account digit typed with two characters also supplies the joint agency and account digit,
    // unless that one is filled in. With 12, the account field gets 1 and the joint field 2.
    if (c.ContaDigito.size() > 1 && c.DigitoVerificadorAgenciaConta.trimmed().isEmpty())
        c.DigitoVerificadorAgenciaConta = c.ContaDigito.right(1);
    // Both forms are 14 long: the bank's code filled with zeros on the left, or 12 of account, 1
    // of account digit and 1 of joint digit.
    const QString codigo = DefineCodBeneficiarioHeader().trimmed();
    const QString beneficiario = !codigo.isEmpty()
        ? padEsquerda(codigo, 14)
        : padEsquerda(c.Conta(), 12) + DefineCampoDigitoConta().left(1) + DefineCampoDigitoAgenciaConta();
    // One reading of the clock serves both records, so date and time agree between them.
    const QDateTime agora = Boleto().agora();
    const QString agencia = soDigitos(c.Agencia());

    Registro a(header240());
    a.set("Banco", Numero)
        .set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", DefineCampoConvenio(20))
        .set("Agencia", agencia)
        .set("DigitoAgencia", DefineCampoDigitoAgencia())
        .set("Beneficiario", beneficiario)
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", Nome)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo)
        .set("Densidade", DensidadeGravacao)
        .set("UsoExclusivo", DefinePosicaoUsoExclusivo());
    Registro l(lote240());
    l.set("Banco", Numero)
        .set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", DefineCampoConvenio(20))
        .set("Agencia", agencia)
        .set("DigitoAgencia", DefineCampoDigitoAgencia())
        .set("Beneficiario", beneficiario)
        .set("NomeCedente", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")));
    // Both headers make one text and therefore one entry, which is why the trailer subtracts a
    // single entry when it has to estimate.
    return a.montar() + u'\n' + l.montar();
}

// Writes nothing: a bank that offers CNAB 400 has to replace it, or its file would have only
// header and trailer.
void TVORaBancoClass::GerarRegistroTransacao400(TVORaTitulo&, QStringList&) { }
// The bank fills an array of pointers to its records and returns how many; they are only read
// here. A negative count means the bank does not work this way, and the result is empty.
QString TVORaBancoClass::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const Registro* registros[kRegistrosTransacao240];
    const int quantos = RegistrosTransacao240(t, registros);
    if (quantos < 0)
        return {};
    return Registro::juntar(std::span(registros, static_cast<std::size_t>(quantos)), QuebraTransacao240);
}

// Writes straight into the file's bytes when the bank supplies records, which avoids making a text
// for each title. A bank that only replaces GerarRegistroTransacao240 goes through the text
// instead. False means that nothing was added for this title.
bool TVORaBancoClass::AcrescentarTransacao240(TVORaTitulo& t, QByteArray& arquivo, bool semAcentos)
{
    const Registro* feitos[kRegistrosTransacao240];
    const int quantos = RegistrosTransacao240(t, feitos);
    if (quantos >= 0) {
        Registro::acrescentar(std::span(feitos, static_cast<std::size_t>(quantos)), arquivo, semAcentos);
        return true;
    }
    const QString registros = GerarRegistroTransacao240(t);
    if (registros.isEmpty())
        return false;
    acrescentarRegistros(arquivo, registros, semAcentos);
    return true;
}

void TVORaBancoClass::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(trailer400());
    // The trailer's own number is one more than the entries before it, so each entry must hold
    // exactly one record: a header and three details give 5.
    r.set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

QString TVORaBancoClass::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // Clears the counters when the method ends, also when building a record throws, so a failed
    // trailer leaves nothing to the next file. The records have taken their values by then.
    struct Zerar {
        TVORaBancoClass* b;
        ~Zerar()
        {
            b->QtdRegsLote = 0;
            b->QtdRegsCobranca = 0;
            b->VlrRegsCobranca = Currency();
        }
    } zerar {this};
    // For banks that do not count their records: three segments per title, less the entry of the
    // headers. Four titles make 5 entries, 3 x 5 - 3 = 12 segments, then 14 records in the lot and
    // 16 in the file. A bank writing another number of segments must keep QtdRegsLote itself.
    if (QtdRegsLote == 0)
        QtdRegsLote = 3 * static_cast<int>(ARemessa.size()) - 3;
    Registro l(trailerLote240());
    l.set("Banco", Numero)
        .set("QtdRegistros", QtdRegsLote + 2)
        .set("QtdTitulos", QtdRegsCobranca)
        .set("ValorTitulos", centavosCurto(VlrRegsCobranca));
    // Four more than the segments: the two headers and the two trailers.
    Registro a(trailerArquivo240());
    a.set("Banco", Numero).set("QtdRegistros", QtdRegsLote + 4);
    return l.montar() + u'\n' + a.montar();
}

// A name chosen by the user is returned as it is, even if the file exists. Otherwise the first
// free number of the day is used: on 5 March, with cb050301.rem present, the answer is
// cb050302.rem. Nothing is created here, so a second call before the file is written gives the
// same name.
QString TVORaBancoClass::CalcularNomeArquivoRemessa()
{
    const TVORaBoleto& b = Boleto();
    if (!b.NomeArqRemessa.isEmpty())
        return b.DirArqRemessa + u'/' + b.NomeArqRemessa;
    const QString base = b.DirArqRemessa + QStringLiteral("/cb") + b.agora().date().toString(QStringLiteral("ddMM"));
    for (int n = 1; n <= 99; ++n) {
        const QString nome = base + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + QStringLiteral(".rem");
        if (!QFileInfo::exists(nome))
            return nome;
    }
    // Two positions hold 99 files a day; a hundredth would overwrite or break the name.
    throw Erro(QStringLiteral("Já existem 99 arquivos de remessa de hoje em:\r\n") + b.DirArqRemessa);
}

// ---------------------------------------------------------------- generic return

LinhaRetorno TVORaBancoClass::DefineNossoNumeroRetorno(LinhaRetorno linha)
{
    // Asking for the complete number ignores a bank's narrower width and reads the largest one
    // from the same starting column.
    const int n = Boleto().LerNossoNumeroCompleto ? TamanhoMaximoNossoNum : DefineTamanhoNossoNumeroRetorno();
    return pos(linha, DefinePosicaoNossoNumeroRetorno(), n);
}

int TVORaBancoClass::DefineTamanhoContaRemessa() { return VORaBanco->TamanhoConta(); }
int TVORaBancoClass::DefineTamanhoAgenciaRemessa() { return VORaBanco->TamanhoAgencia(); }
// This and the other position hooks give columns counted from 1. The CNAB 240 value refers to
// segment T, the CNAB 400 one to the detail record.
int TVORaBancoClass::DefinePosicaoNossoNumeroRetorno() { return Boleto().LayoutRemessa == c240 ? 46 : 71; }
int TVORaBancoClass::DefineTamanhoNossoNumeroRetorno() { return TamanhoMaximoNossoNum; }
int TVORaBancoClass::DefinePosicaoCarteiraRetorno() { return Boleto().LayoutRemessa == c240 ? 39 : 22; }

// Read from the second segment of a title, while the document and reference numbers below come
// from segment T.
LinhaRetorno TVORaBancoClass::DefineDataOcorrencia(LinhaRetorno l) { return pos(l, 138, 8); }
LinhaRetorno TVORaBancoClass::DefineSeuNumeroRetorno(LinhaRetorno l) { return pos(l, 106, 25); }
QString TVORaBancoClass::DefinerCnpjCPFRetorno240(LinhaRetorno l) { return soDigitos(pos(l, 19, 14)); }
LinhaRetorno TVORaBancoClass::DefineNumeroDocumentoRetorno(LinhaRetorno l) { return pos(l, 59, TamanhoNumeroDocumento); }

// Ten columns hold up to five reasons of two characters. In 0300A1 followed by blanks, 03 and A1
// are kept, in that order, and 00 is skipped. The code travels as text as well as number because
// letters would be lost in the number.
void TVORaBancoClass::DefineRejeicaoComplementoRetorno(LinhaRetorno linha, TVORaTitulo& t, MemoriaDoRetorno& memoria)
{
    LinhaRetorno motivos = pos(linha, 214, 10);
    // Mostly blank: no reason to look at pair by pair.
    if (std::all_of(motivos.data(), motivos.data() + motivos.size(), [](char ch) { return ch == ' '; }))
        return;
    // The bound on p needs both characters of a pair, so a line cut in the middle of a code drops
    // the half.
    for (qsizetype p = 0; p + 1 < motivos.size(); p += 2) {
        const LinhaRetorno codigo = motivos.mid(p, 2);
        if (codigo.trimmed().isEmpty() || codigo == QLatin1String("00"))
            continue;
        memoria.acrescentarMotivo(t, CampoCurto(codigo), static_cast<int>(paraInteiro(codigo)));
    }
}

namespace {

// Accepts dates with or without separators, since only the digits are kept before reading.
QDate dataBarra(const QString& s, bool quatroDigitos)
{
    const QString d = soDigitos(s);
    return quatroDigitos ? lerData8(d) : lerData6(d);
}

// Eight zeros are the layout's way of saying no date and give an invalid one without trying to
// read it.
QDate data240(LinhaRetorno linha, int inicio)
{
    const LinhaRetorno v = pos(linha, inicio, 8);
    if (v.size() == 8 && std::memcmp(v.data(), "00000000", 8) == 0)
        return {};
    return lerData8(v);
}

// The six-digit counterpart, for years of two digits. A field whose number is not above zero gives
// an invalid date.
QDate data400(LinhaRetorno linha, int inicio)
{
    const LinhaRetorno v = pos(linha, inicio, 6);
    if (paraInteiro(v) <= 0)
        return {};
    return lerData6(v);
}

// An unknown digit leaves the title with the kind it already had.
TVORaCaracTitulo caracteristica(QChar c, TVORaCaracTitulo atual)
{
    switch (c.unicode()) {
    case u'1': return tcSimples;
    case u'2': return tcVinculada;
    case u'3': return tcCaucionada;
    case u'4': return tcDescontada;
    case u'5': return tcVendor;
    default: return atual;
    }
}

} // namespace

void TVORaBancoClass::ConferirBancoRetorno(QStringView numeroNoArquivo)
{
    // The fallback of -1 keeps a field that is not a number from matching a bank.
    if (paraInteiro(numeroNoArquivo, nullptr, -1) != Numero)
        throw Erro(Boleto().NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
}

// Also takes the number of the correspondent bank, unlike ConferirBancoRetorno, which demands the
// bank's own.
bool TVORaBancoClass::AceitaBancoRetorno(int numero) { return numero == Numero || numero == NumeroCorrespondente; }

// Either returns true or throws, never false. When the payee is to be taken from the file there is
// nothing to compare. An empty document or account skips its own test, and the agency is compared
// only together with an account.
bool TVORaBancoClass::ValidarDadosRetorno(const QString& AAgencia, const QString& AConta, const QString& ACNPJCPF,
                                          bool AValidaCodCedente)
{
    const TVORaBoleto& b = Boleto();
    if (b.LeCedenteRetorno)
        return true;
    const TVORaCedente& c = b.Cedente;
    if (!ACNPJCPF.isEmpty() && ACNPJCPF != soDigitos(c.CNPJCPF()))
        throw Erro(QStringLiteral("CNPJ\\CPF: %1 do arquivo não corresponde aos dados do Cedente!").arg(ACNPJCPF));
    if (!AConta.isEmpty()) {
        bool ok = paraInteiro(AAgencia) == paraInteiro(soDigitos(c.Agencia()));
        if (AValidaCodCedente) {
            ok = ok && paraInteiro(AConta) == paraInteiro(soDigitos(c.CodigoCedente));
        } else {
            const QString conta = soDigitos(c.Conta());
            // The file's account is compared with the end of the payee's, so 12345 matches
            // 0012345. One longer than the payee's never matches, not even with extra zeros in
            // front.
            ok = ok && AConta == conta.right(AConta.size());
        }
        if (!ok)
            throw Erro(QStringLiteral("Agencia: %1 \\ Conta: %2 do arquivo não correspondem aos dados do Cedente!")
                           .arg(AAgencia, AConta));
    }
    return true;
}

// Expects a header in the first line, details after it and a trailer in the last. Header and payee
// are checked first, then each detail becomes a title. The list must not be empty, as the first
// line is taken without a test.
void TVORaBancoClass::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // Comes before any change to the current data, so a file of another bank leaves them as they
    // were.
    ConferirBancoRetorno(pos(h, 77, 3));
    const QString codigoEmpresa = pos(h, 27, 20).trimmed().toString();
    const QString nomeCedente = pos(h, 47, 30).trimmed().toString();
    if (paraInteiro(pos(h, 95, 6)) > 0)
        b.DataArquivo = lerData6(pos(h, 95, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 109, 5)));
    if (paraInteiro(pos(h, 380, 6)) > 0)
        b.DataCreditoLanc = lerData6(pos(h, 380, 6));
    // The payee's data are read from the second line, so this must come before that access.
    if (ARetorno.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));

    const LinhaRetorno d1 = ARetorno.at(1);
    const QString tipoInscricao = pos(d1, 2, 2).toString();
    // A person's 11 digits are at the right end of the 14-column field, hence column 7 instead of
    // 4.
    const QString cnpj = (tipoInscricao == QLatin1String("11") ? pos(d1, 7, 11) : pos(d1, 4, 14)).trimmed().toString();
    const QString agencia = pos(d1, 26, TamanhoAgencia).trimmed().toString();
    const int tamConta = DefineTamanhoContaRemessa();
    const QString conta = pos(d1, 30, tamConta).trimmed().toString();
    const QString digitoConta = pos(d1, 30 + tamConta, 1).trimmed().toString();

    // No document is passed, so in this layout only agency and account are compared; the company
    // code follows separately.
    ValidarDadosRetorno(agencia, conta, QString());
    TVORaCedente& c = b.Cedente;
    // The payee's code is filled with zeros to 20 places before the comparison, since the file
    // carries it at full width.
    if (!b.LeCedenteRetorno && codigoEmpresa != padEsquerda(c.CodigoCedente, 20))
        throw Erro(QStringLiteral("Código da Empresa do arquivo inválido"));
    c.TipoInscricao = tipoInscricao == QLatin1String("11") ? pFisica : pJuridica;
    if (b.LeCedenteRetorno) {
        // A document the payee does not accept must not stop the reading of the titles, so this
        // error is dropped and the remaining fields are still filled.
        try {
            c.setCNPJCPF(cnpj);
        } catch (const Erro&) {
        }
        c.CodigoCedente = codigoEmpresa;
        c.Nome = nomeCedente;
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = digitoConta;
    }

    // The old titles go only after every check above has passed, so a refused file does not empty
    // the list.
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    const int posCarteira = DefinePosicaoCarteiraRetorno();
    // Skips the header and the last line: of five lines, the second, third and fourth are read.
    // With only two lines the loop does not run and the list stays empty.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(pos(l, 38, 25));
        // The line number counted from 1, the field name and its column go along so that an
        // unreadable code can be reported where it is.
        const int codigo = lerCodigoRetorno(pos(l, 109, 2), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        t.DataOcorrencia = data400(l, 111);
        t.NumeroDocumento = textos.texto(pos(l, 117, 10));
        t.setVencimento(data400(l, 147));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.Liquidacao.Banco = static_cast<int>(paraInteiro(pos(l, 166, 3), nullptr, -1));
        t.Liquidacao.Agencia = textos.texto(pos(l, 169, 4));
        t.Liquidacao.Origem.clear();
        lerValoresRetorno400(l, t);
        // Must follow lerValoresRetorno400, which fills the amount received.
        t.ValorPago = t.ValorRecebido;
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        t.DataCredito = data400(l, 296);
        t.setCarteira(QStringView(CampoCurto(pos(l, posCarteira, 3))));
        // The field DefineNossoNumeroRetorno takes (no reader using this one replaces it), made in
        // the file's shared texts rather than as a text of its own for every title.
        t.setNossoNumero(pos(l, DefinePosicaoNossoNumeroRetorno(),
                             b.LerNossoNumeroCompleto ? TamanhoMaximoNossoNum : DefineTamanhoNossoNumeroRetorno()),
                         textos);

        // Occurrence 19 has no list of reasons but a single letter in column 295, just before the
        // credit date. Anything other than A is described as discarded, a blank included.
        if (codigo == 19) {
            static const QString kAceito = QStringLiteral("A - Aceito"), kDesprezado = QStringLiteral("D - Desprezado");
            const LinhaRetorno r = pos(l, 295, 1);
            t.MotivoRejeicaoComando.append(r.toString());
            t.DescricaoMotivoRejeicaoComando.append(r == QLatin1String("A") ? kAceito : kDesprezado);
            continue;
        }
        // Five reasons of two digits in columns 319, 321, 323, 325 and 327. Code and description
        // are added together, so the two lists keep the same length and order.
        for (int k = 0; k < 5; ++k) {
            const int n = lerCodigoRetorno(pos(l, 319 + 2 * k, 2), i + 1, "MotivoRejeicao", 319 + 2 * k, Nome);
            if (k == 0) {
                // For these occurrences a first reason of 00 has a meaning in the bank's table and
                // is looked up. For the others 00 means no reason: with all ten digits zero,
                // occurrence 6 gets the bank's text for 00 and occurrence 3 gets Sem Motivo. Zeros
                // after the first are ignored either way.
                const bool sempre = codigo == 2 || codigo == 6 || codigo == 9 || codigo == 10 || codigo == 15
                    || codigo == 17;
                if (sempre || n != 0) {
                    memoria.acrescentarMotivo(t, MemoriaDoRetorno::doisDigitos(n), n);
                } else {
                    static const QString kZero = QStringLiteral("00"), kSemMotivo = QStringLiteral("Sem Motivo");
                    t.MotivoRejeicaoComando.append(kZero);
                    t.DescricaoMotivoRejeicaoComando.append(kSemMotivo);
                }
            } else if (n != 0) {
                memoria.acrescentarMotivo(t, MemoriaDoRetorno::doisDigitos(n), n);
            }
        }
    }
}

// Takes the payee from the file header and the titles from the segments, which lerTitulos240 hands
// to the two functions below.
void TVORaBancoClass::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(pos(h, 1, 3));
    b.DataArquivo = dataBarra(pos(h, 144, 8).toString(), true);
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    const QString cnpj = DefinerCnpjCPFRetorno240(h);
    // Only the document is compared in this layout; agency and account are passed empty and so are
    // not tested.
    ValidarDadosRetorno(QString(), QString(), cnpj);
    TVORaCedente& c = b.Cedente;
    if (b.LeCedenteRetorno) {
        c.TipoInscricao = pos(h, 18, 1) == u"1" ? pFisica : pJuridica;
        c.Nome = pos(h, 73, 30).trimmed().toString();
        try {
            c.setCNPJCPF(cnpj);
        } catch (const Erro&) {
        }
        c.Convenio = pos(h, 33, 20).trimmed().toString();
        c.setAgencia(pos(h, 53, 5).trimmed().toString());
        c.AgenciaDigito = pos(h, 58, 1).trimmed().toString();
        // The same 14 columns that GerarRegistroHeader240 fills in one of two ways are read back
        // by the same rule: one payee code, or 12 of account and 1 of digit.
        if (!DefineCodBeneficiarioHeader().trimmed().isEmpty()) {
            c.CodigoCedente = pos(h, 59, 14).trimmed().toString();
        } else {
            c.setConta(pos(h, 59, 12).trimmed().toString());
            c.ContaDigito = pos(h, 71, 1).trimmed().toString();
        }
    }

    // The common segments read once for every bank that keeps them: the fields a title keeps as
    // texts go into the file's shared texts, kinds and reasons are asked of the bank once per code,
    // and a bank changes only the columns it moves (the hooks above, asked for views of the line).
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    const int posCarteira = DefinePosicaoCarteiraRetorno();
    // Here mid counts from 0 while the hooks and pos count from 1: mid(15, 2) is columns 16 and
    // 17, and the wallet's column is reduced by one.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        // Set before the reasons are read at the end, because their texts depend on the occurrence
        // kind.
        t->OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(l.mid(15, 2))));
        t->setCarteira(QStringView(CampoCurto(l.mid(posCarteira - 1, TamanhoCarteira))));
        const int carac = lerCodigoRetorno(l.mid(57, 1), i + 1, "Caracteristica", 58, Nome);
        // The digit is turned back into a character for caracteristica, which keeps the present
        // kind when the digit is not 1 to 5.
        t->CaracTitulo = caracteristica(QChar(u'0' + carac), t->CaracTitulo);
        t->setVencimento(data240(l, 74));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        t->SeuNumero = textos.texto(DefineSeuNumeroRetorno(l));
        t->NumeroDocumento = textos.texto(DefineNumeroDocumentoRetorno(l));
        t->setNossoNumero(DefineNossoNumeroRetorno(l), textos);
        DefineRejeicaoComplementoRetorno(l, *t, memoria);
    };
    // Completes the title begun by segment T with amounts and dates.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char, int) {
        lerValoresSegmentoUPagoComoRecebido(l, *t);
        const LinhaRetorno oc = DefineDataOcorrencia(l);
        // Zeros leave the title's date untouched. Eight plain digits are read directly, without
        // making a text; only a field with other characters, such as separators from a bank's own
        // hook, is reduced to its digits first.
        if (!(oc.size() == 8 && std::memcmp(oc.data(), "00000000", 8) == 0))
            t->DataOcorrencia = std::all_of(oc.data(), oc.data() + oc.size(), [](char ch) { return ch >= '0' && ch <= '9'; })
                ? lerData8(oc)
                : lerData8(soDigitos(oc));
        t->DataCredito = data240(l, 146);
    };
    lerTitulos240(b, ARetorno, true, segmentoT, outro);
}

} // namespace quorel::bancos
