/*
 * Writes fixed-width remittance lines for BRB and reads the bank's return lines back into titles.
 * The barcode's free field and the bank's number for a title both come from one 25-digit key,
 * whose parts are checked and joined first and then closed with two check digits. The remittance
 * writers fill a record against a static layout and append the upper-cased line to the caller's
 * list; the detail writer also stores the instructions it chose on the title. Reading a return
 * replaces the titles held by the shared Boleto, once the header line has been accepted.
 */
#include "finance/banks/bancobrb.h"

#include "base/errors.h"
#include "finance/banks/boleto.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// Pads to two digits but does not shorten: 5 gives "05", 120 gives "120".
QString n2(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Upper case of every letter, accented ones included, one character for one: ASCII through the
// quick path, the rest (a few names) letter by letter.
QString maiusculas(QString s)
{
    // Record columns are fixed, so the length must not change. QChar::toUpper maps one unit to one
    // and leaves "ß" alone, where QString::toUpper would make it "SS" and push the columns after
    // it to the right.
    s = maiusculasAscii(std::move(s));
    for (QChar& c : s)
        if (c.unicode() >= 0x80)
            c = c.toUpper();
    return s;
}

// The tables' rows are data, in tabelas/brb.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/brb.inc"

// TabelaDeOcorrencias hands out this object's address, so it has to keep static storage.
const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

// Accepts ASCII digits alone and refuses an empty string. The key arithmetic relies on this,
// because digitValue gives -1 for a character that is not a digit and the sum would go wrong
// without an error.
bool soNumeros(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// Each row gives start position, counted from 1, then width, format and field name or literal. The
// rows must join without gaps up to the declared length: the last starts at 34 and is 6 wide,
// ending at 39. The static local is built on the first call, so the returned reference stays valid
// afterwards.
const LayoutRegistro& TVORaBancoBRB::LayoutHeaderDCB()
{
    static const LayoutRegistro l("BRB - header DCB", 39, {
                                                              {1, 6, F::Literal, "DCB001"},
                                                              {7, 3, F::N, "Versao"},
                                                              {10, 3, F::N, "Agencia"},
                                                              {13, 6, F::N, "Conta"},
                                                              {19, 1, F::N, "DigitoConta"},
                                                              {20, 8, F::N, "Data"},
                                                              {28, 6, F::N, "Hora"},
                                                              {34, 6, F::N, "Registros"},
                                                          });
    return l;
}

// Same row form as the header. A change of one width moves the start of all rows below it, and the
// closing blanks must still end at 400: 329 + 72 - 1. The names are the keys that
// GerarRegistroTransacao400 passes to set, so both must be renamed together.
const LayoutRegistro& TVORaBancoBRB::LayoutDetalheDCB()
{
    static const LayoutRegistro l("BRB - detalhe DCB", 400, {
                                                                {1, 2, F::Literal, "01"},
                                                                {3, 3, F::N, "Agencia"},
                                                                {6, 6, F::N, "Conta"},
                                                                {12, 1, F::N, "DigitoConta"},
                                                                {13, 14, F::A, "CNPJCPFSacado"},
                                                                {27, 35, F::T, "NomeSacado"},
                                                                {62, 35, F::T, "Endereco"},
                                                                {97, 15, F::T, "Cidade"},
                                                                {112, 2, F::A, "UF"},
                                                                {114, 8, F::A, "CEP"},
                                                                {122, 1, F::A, "TipoSacado"},
                                                                {123, 13, F::A, "SeuNumero"},
                                                                {136, 1, F::A, "Modalidade"},
                                                                {137, 8, F::N, "DataDocumento"},
                                                                {145, 2, F::A, "Especie"},
                                                                {147, 2, F::Literal, "00"},
                                                                {149, 2, F::Literal, "02"},
                                                                {151, 3, F::Literal, "070"},
                                                                {154, 4, F::A, "Convenio"},
                                                                {158, 30, F::Brancos, ""},
                                                                {188, 8, F::N, "Vencimento"},
                                                                {196, 14, F::N, "Valor"},
                                                                {210, 12, F::N, "NossoNumero"},
                                                                {222, 2, F::A, "CodigoJuros"},
                                                                {224, 14, F::N, "ValorMora"},
                                                                {238, 14, F::N, "ValorAbatimento"},
                                                                {252, 2, F::A, "CodigoDesconto"},
                                                                {254, 8, F::N, "DataDesconto"},
                                                                {262, 14, F::N, "ValorDesconto"},
                                                                {276, 2, F::N, "Instrucao1"},
                                                                {278, 2, F::N, "DiasInstrucao1"},
                                                                {280, 2, F::N, "Instrucao2"},
                                                                {282, 2, F::N, "DiasInstrucao2"},
                                                                {284, 5, F::N, "PercentualMulta"},
                                                                {289, 40, F::T, "NomeCedente"},
                                                                {329, 72, F::Brancos, ""},
                                                            });
    return l;
}

TVORaBancoBRB::TVORaBancoBRB(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // The agency and account sizes equal the widths those parts have in the key, and the maximum
    // of 12 equals the NossoNumero field of the detail line. LayoutVersaoArquivo is what the
    // header writes as Versao.
    Digito = 1;
    Nome = QStringLiteral("BRB");
    Numero = 70;
    TamanhoMaximoNossoNum = 12;
    TamanhoAgencia = 3;
    TamanhoConta = 6;
    TamanhoCarteira = 3;
    LayoutVersaoArquivo = 75;
}

// The bank's agencies have no check digit: neither the key nor the DCB file has room for one.
void TVORaBancoBRB::EhObrigatorioAgenciaDV() { }

// ---------------------------------------------------------------- ASBACE key

QString TVORaBancoBRB::Modulo11(const QString& digitos, int pesoMaximo, bool resto)
{
    // Weights run from the right, 2 up to pesoMaximo, and then start again at 2. For "123" with a
    // maximum of 7 the sum is 3*2 + 2*3 + 1*4 = 16 and the remainder 5, so the result is "5" with
    // resto set and "6" without. Remainders 0 and 1 would give 11 and 10, which are not single
    // digits, so they become "1".
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = peso >= pesoMaximo ? 2 : peso + 1;
    }
    const int r = soma % 11;
    if (resto)
        return QString::number(r);
    return (r == 0 || r == 1 || r == 10) ? QStringLiteral("1") : QString::number(11 - r);
}

QString TVORaBancoBRB::CalculaDigitosChaveASBACE(const QString& corpo)
{
    // The first digit is a modulo 10 with weights 2 and 1 from the right. Taking 9 from a product
    // above 9 equals adding its two digits: 7*2 = 14 counts as 5.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = corpo.size() - 1; i >= 0; --i) {
        int p = corpo.at(i).digitValue() * peso;
        if (p > 9)
            p -= 9;
        soma += p;
        peso = peso == 2 ? 1 : 2;
    }
    // For a body of "070" the sum is 7, so the first digit starts at 3.
    int d1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    // Remainder 1 admits no second digit: the first goes up by one (9 becomes 0) and the second
    // is worked out again over it.
    for (;;) {
        // The first digit takes part in the second sum, with weight 2. Continuing "070": "0703"
        // sums to 34, remainder 1, so the digit goes up to 4; "0704" sums to 36, remainder 3, and
        // the result is "48".
        const int r = Modulo11(corpo + QString::number(d1), 7, true).toInt();
        if (r == 0)
            return QString::number(d1) + u'0';
        if (r > 1)
            return QString::number(d1) + QString::number(11 - r);
        // One more round is enough. Going up by one adds 2 to the sum and turns remainder 1 into
        // 3, while going from 9 to 0 takes off 18 and turns it into 5.
        d1 = (d1 + 1) % 10;
    }
}

QString TVORaBancoBRB::contaNumerica() const
{
    // Spaces around the account are tolerated; an empty account or one with a dash or letter stops
    // the operation with an error instead of reaching the key.
    const QString conta = Cedente().Conta().trimmed();
    if (!soNumeros(conta))
        throw Erro(QStringLiteral("BRB: a conta do beneficiário \"%1\" não é um número.").arg(conta));
    return conta;
}

QString TVORaBancoBRB::MontarChaveASBACE(const TVORaTitulo& t)
{
    // All parts are checked before anything is joined, so the caller gets either a full key or an
    // exception.
    const TVORaCedente& c = Cedente();
    const QString modalidade = c.Modalidade.trimmed();
    if (modalidade.isEmpty())
        throw Erro(QStringLiteral("Campo Modalidade não informado, impossivel continuar."));
    if (modalidade.size() != 1 || !soNumeros(modalidade))
        throw Erro(QStringLiteral("BRB: a modalidade \"%1\" deve ser um dígito.").arg(modalidade));
    if (!soNumeros(t.NossoNumero()))
        throw Erro(QStringLiteral("BRB: o nosso número \"%1\" não é um número.").arg(t.NossoNumero()));
    // Going through a number drops the leading zeros: "000000123456" becomes "123456" and fits the
    // key's six positions, which the 12-character form would not.
    const QString sequencial = QString::number(t.NossoNumero().toLongLong());
    // Each part has its width in the key; a longer one would shift the digits after it.
    const auto parte = [](const QString& valor, int largura, const char* nome) {
        const QString v = padEsquerda(valor, largura);
        if (v.size() != largura)
            throw Erro(QStringLiteral("BRB: %1 \"%2\" não cabe nas %3 posições da chave ASBACE.")
                           .arg(QString::fromUtf8(nome), valor)
                           .arg(largura));
        return v;
    };
    // The widths add up to 23: 3 + 3 + 6 + 1 + 1 + 6 + 3. The two check digits make it 25.
    // MontarCampoNossoNumero cuts by position, so a change in order or width here must be matched
    // there.
    const QString corpo = QStringLiteral("000") + parte(soDigitos(c.Agencia()), 3, "a agência")
        + parte(contaNumerica(), 6, "a conta") + parte(soDigitos(c.ContaDigito), 1, "o dígito da conta") + modalidade
        + parte(sequencial, 6, "o nosso número") + QStringLiteral("070");
    return corpo + CalculaDigitosChaveASBACE(corpo);
}

// The free field is the whole key, so errors about modality, account or number surface here too.
QString TVORaBancoBRB::DefineCampoLivreCodigoBarras(const TVORaTitulo& t) { return MontarChaveASBACE(t); }

// Skips the 13 digits of the fixed zeros, agency, account and account digit. What remains is
// modality, number, "070" and the check digits: modality 1 and number 123456 give "1123456070"
// followed by the two digits.
QString TVORaBancoBRB::MontarCampoNossoNumero(const TVORaTitulo& t) { return MontarChaveASBACE(t).mid(13, 12); }

QString TVORaBancoBRB::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // Splits the account at the thousands, filling each half with zeros: 60020 prints as 060.020.
    // Without the fill the second half would read "20".
    const qint64 conta = contaNumerica().toLongLong();
    return QStringLiteral("000-") + padEsquerda(c.Agencia(), 3) + u'.'
        + QStringLiteral("%1.%2").arg(conta / 1000, 3, 10, QLatin1Char('0')).arg(conta % 1000, 3, 10, QLatin1Char('0'))
        + u'-' + padEsquerda(c.ContaDigito, 1);
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoBRB::TabelaDeOcorrencias() { return {&kOcorrencias, c400}; }

// ---------------------------------------------------------------- DCB remittance

QString TVORaBancoBRB::GerarRegistroHeader240(int) { recusarNaoImplementado("CNAB 240", Nome, Numero); }

void TVORaBancoBRB::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    // The clock is read once, so Data and Hora belong to the same instant even if midnight passes
    // while the line is built.
    const QDateTime agora = Boleto().agora();
    Registro r(LayoutHeaderDCB());
    // Registros is one more than the number of titles: 10 titles give 11.
    r.set("Versao", LayoutVersaoArquivo)
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("Data", agora.toString(QStringLiteral("yyyyMMdd")))
        .set("Hora", agora.toString(QStringLiteral("hhmmss")))
        .set("Registros", Boleto().ListadeBoletos.Count() + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoBRB::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // Any payer that is neither a person nor a company is sent as "9".
    const char* tipoSacado = s.Pessoa == pFisica ? "1" : s.Pessoa == pJuridica ? "2"
                                                                               : "9";
    const QString e = t.EspecieDoc.toUpper();
    // 39 is the code for a document kind that matches none of the four below; the comparison
    // ignores case.
    QString especie = QStringLiteral("39");
    if (e == u"DM")
        especie = QStringLiteral("21");
    else if (e == u"NP")
        especie = QStringLiteral("22");
    else if (e == u"RC")
        especie = QStringLiteral("25");
    else if (e == u"DP")
        especie = QStringLiteral("31");
    // Text that is no number counts as modality 1, which leads into MontarCampoNossoNumero, where
    // the key's own check refuses it with a clear message. "01" parses as 1 and is refused there
    // as well, for having two characters. Modalities other than 1 and 2 build no key and send
    // twelve zeros.
    bool ok = false;
    int modalidade = c.Modalidade.trimmed().toInt(&ok);
    if (!ok)
        modalidade = 1;
    const QString nossoNumero = modalidade == 1 || modalidade == 2 ? MontarCampoNossoNumero(t) : QStringLiteral("000000000000");

    // Interest, fine, payment limit and protest share two instruction slots: the later ones take
    // a free slot, the protest takes the first and pushes what was there to the second.
    QString dias1 = QStringLiteral("00"), dias2 = QStringLiteral("00");
    const bool juros = t.ValorMoraJuros > Currency();
    // Both instructions are set afresh from the title's amounts, so values the caller had put
    // there are replaced, and a second run starts from the same state.
    t.Instrucao1 = juros ? QStringLiteral("01") : QStringLiteral("00");
    t.Instrucao2 = t.PercentualMulta > 0 ? QStringLiteral("03") : QStringLiteral("00");
    if (t.DataLimitePagto.isValid()) {
        // A limit equal to the due date gives code 13 with "00" days; another date gives 94 with
        // the calendar days between the two. When interest and fine already hold both slots,
        // neither is written.
        const QString dias = n2(diasCorridos(t.Vencimento(), t.DataLimitePagto));
        const QString codigo = t.DataLimitePagto != t.Vencimento() ? QStringLiteral("94") : QStringLiteral("13");
        if (t.Instrucao1 == u"00") {
            t.Instrucao1 = codigo;
            dias1 = dias;
        } else if (t.Instrucao2 == u"00") {
            t.Instrucao2 = codigo;
            dias2 = dias;
        }
    }
    // A protest date on or before the due date writes no instruction. Business days come from the
    // title's own count, other kinds from the difference between the dates.
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        const QString dias = t.TipoDiasProtesto() == diUteis ? n2(t.DiasDeProtesto())
                                                             : n2(diasCorridos(t.Vencimento(), t.DataProtesto()));
        // The first slot and its days must be copied before they are overwritten below. With a
        // payment limit at 30 days and a protest at 5, and no interest or fine, the slots go from
        // 94/30 and 00/00 to 09/05 and 94/30. Whatever stood in the second slot gives way.
        if (t.Instrucao1.trimmed() != u"00") {
            t.Instrucao2 = t.Instrucao1;
            dias2 = dias1;
        }
        t.Instrucao1 = QStringLiteral("09");
        dias1 = dias;
    }
    const bool desconto = t.ValorDesconto > Currency();
    // A blank agreement is sent as "0050"; a filled one is cut to the four characters of its
    // field.
    const QString convenio = c.Convenio.trimmed().isEmpty() ? QStringLiteral("0050") : c.Convenio.left(4);

    // The fine goes out in hundredths of a percent, so 2.5 becomes 250. It is rounded because 2.3
    // * 100 falls just under 230 in binary floating point, and the cast alone would send 229.
    // Without a discount, its code and date are written as zeros.
    Registro r(LayoutDetalheDCB());
    r.setSoDigitos("Agencia", c.Agencia())
        .set("Conta", contaNumerica())
        .set("DigitoConta", c.ContaDigito)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + QStringLiteral(", ") + s.Numero + u' ' + s.Complemento)
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("CEP", cep8Curto(s.CEP))
        .set("TipoSacado", tipoSacado)
        .set("SeuNumero", t.SeuNumero)
        .set("Modalidade", c.Modalidade)
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("Especie", especie)
        .set("Convenio", convenio)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("NossoNumero", nossoNumero)
        .set("CodigoJuros", juros ? "50" : "00")
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("CodigoDesconto", desconto ? "53" : "00")
        .set("DataDesconto", desconto ? data8(t.DataDesconto) : QStringLiteral("00000000"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("Instrucao1", t.Instrucao1)
        .set("DiasInstrucao1", dias1)
        .set("Instrucao2", t.Instrucao2)
        .set("DiasInstrucao2", dias2)
        .set("PercentualMulta", static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)))
        .set("NomeCedente", c.Nome);
    // Payer and company names can carry accents, so this line needs the slower conversion, while
    // the header, made of digits and a literal, does with the ASCII one.
    ARemessa.append(maiusculas(r.montar()));
}

// ---------------------------------------------------------------- return

void TVORaBancoBRB::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // This test comes before anything is changed, so a refused file leaves the current titles and
    // file date as they were. The word is compared without regard to case.
    if (posicao(h, 3, 7).toString().toUpper() != u"RETORNO")
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    b.DataArquivo = lerData8(posicao(h, 95, 8));
    b.ListadeBoletos.Clear();
    // The first and last lines are header and trailer, so a file of 5 lines holds at most 3
    // titles. The loop below leaves out the same two.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    // Both helpers are made once, outside the loop, so that all lines share them.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        // Lines of another type are passed over before a title is created, so they leave no empty
        // entry in the list.
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 93, 13));
        t.NumeroDocumento = textos.texto(posicao(l, 129, 12));
        // The index counts from 0, so i + 1 is the line's number in the file, passed along with
        // the column.
        t.OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, Nome));
        t.DataOcorrencia = lerData8(posicao(l, 111, 8));
        // A zero date means none was given, and the title keeps the due date it was created with.
        // DataBaixa follows the same rule below.
        if (paraInteiro(posicao(l, 149, 8)) != 0)
            t.setVencimento(lerData8(posicao(l, 149, 8)));
        t.setValorDocumento(lerValorFixo<13>(l, 157));
        // The amounts from 206 to 270 lie side by side, each 13 wide: 206, 219, 232, 245 and 258.
        // They are read out of that order here, so check positions by number and not by the
        // neighbouring line.
        t.ValorIOF = lerValorFixo<13>(l, 219);
        t.ValorAbatimento = lerValorFixo<13>(l, 232);
        t.ValorDesconto = lerValorFixo<13>(l, 245);
        t.ValorMoraJuros = lerValorFixo<13>(l, 206);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 284);
        t.ValorRecebido = lerValorFixo<13>(l, 258);
        // Reads the same 12-character width that the detail line gives to NossoNumero.
        t.setNossoNumero(posicao(l, 71, 12), textos);
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 180);
        if (paraInteiro(posicao(l, 300, 8)) != 0)
            t.DataBaixa = lerData8(posicao(l, 300, 8));
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoBRB)

} // namespace quorel::bancos
