/*
 * Forms the slip numbers and bar codes of Sicredi (bank 748) and writes and reads its collection
 * files in the CNAB 400 and CNAB 240 formats. An outgoing file is made header first, then title by
 * title, then trailer: the 400 side numbers its records by the size of the list being filled, the
 * 240 side by QtdRegsLote, which the header sets to zero. MontarCampoNossoNumero is the common
 * source of the bank's number for the bar code and both formats, and it shares the modulo 11
 * routine with the bar code. A return is read the other way round: the header is checked and
 * updates the payee, then each title is created from its lines. While a return is read the allowed
 * length of the number is raised, and a local guard puts it back to 5 even when an exception
 * leaves the method.
 */
#include "finance/banks/bancosicredi.h"

#include "base/errors.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"
#include "fiscal/core/fiscalutil.h"

#include <QFileInfo>

#include <cmath>

namespace quorel::bancos {

namespace {

// Columns are counted from 1, as bank layouts print them: pos(h, 32, 14) covers columns 032 to
// 045. Indexing a line directly with at() counts from 0 instead.
template <typename Linha>
[[gnu::always_inline]] inline auto pos(const Linha& linha, int inicio, int tamanho) { return posicao(linha, inicio, tamanho); }
// Two-digit year that goes into both the printed number and the text its check digit is computed
// from. A title without a document date uses "99" in both places, so the two still agree.
QString ano2(const QDate& d) { return d.isValid() ? dataNoFormato(d, QLatin1StringView("yy")) : QStringLiteral("99"); }
// A date from 2000 on as "ddmmyy", zeros before (also when not set).
QString data6Desde2000(const QDate& d) { return d.isValid() && d >= QDate(2000, 1, 1) ? data6(d) : QStringLiteral("000000"); }

// Protest or negativation instruction: "06" and the days when the date is at least 3 days after
// the due date; "0000" otherwise.
QString instrucaoPrazo(const QDate& vencimento, const QDate& data)
{
    if (!data.isValid() || !vencimento.isValid())
        return QStringLiteral("0000");
    // The count is signed, so a date before the due date gives a negative number and falls under
    // the limit of 3 together with 0, 1 and 2.
    const qint64 dias = vencimento.daysTo(data);
    if (dias < 3)
        return QStringLiteral("0000");
    // Due on 10 March with the instruction on 15 March, the difference is 5 days and the result is
    // "0605".
    return QStringLiteral("06") + QString::number(dias).left(2).rightJustified(2, u'0');
}

QString semAcentos(const QString& s) { return removerAcentos(s); }
QString data8Invertida(const QDate& d) { return dataNoFormato(d, QLatin1StringView("yyyyMMdd")); }
bool cnpjValido(const QString& s) { return auxiliar::ValidarCNPJ(s); }

// A date written "yyyymmdd" read as "ddmmyyyy" is, on the stack.
QDate dataInvertida(LinhaRetorno aaaammdd)
{
    // A field cut short by the end of the line cannot fill the fixed buffer below, so it is put
    // together as an ordinary string.
    if (aaaammdd.size() != 8)
        return lerData8(QString(aaaammdd.mid(6, 2) + aaaammdd.mid(4, 2) + aaaammdd.mid(0, 4)));
    // The parts are decoded day first: "20240315" puts "15" at 0, "03" at 2 and "2024" at 4,
    // giving "15032024" without allocating a string. The exact size of 8 checked above is what
    // keeps these writes inside the buffer and the buffer full.
    char16_t c[8];
    aaaammdd.mid(6, 2).decodificar(c);
    aaaammdd.mid(4, 2).decodificar(c + 2);
    aaaammdd.mid(0, 4).decodificar(c + 4);
    return lerData8(QStringView(c, 8));
}

// The payee's CNPJ (or a CPF, after three zeros or after blanks) a return's header gives at `posicoes`. The shop's
// own number read back is taken whether or not its digits check (the file names the shop it was
// made for); any other is taken when it checks as a CNPJ or a CPF, and otherwise stops the reading
// naming the field and what it holds. Zeros name no one: the payee stays as it is.
void inscricaoDoCabecalho(TVORaCedente& c, const QString& banco, LinhaRetorno campo, const char* posicoes)
{
    // The text as read is kept apart from its digits because the error message shows it unchanged.
    const QString lido = campo.trimmed().toString();
    const QString digitos = soDigitos(lido);
    // Ten leading zeros are enough to count as not filled in. The payee's number is not touched,
    // but its kind is set to legal entity.
    if (digitos.isEmpty() || digitos.startsWith(QLatin1StringView("0000000000"))) {
        c.TipoInscricao = pJuridica;
        return;
    }
    // Compared as numbers, so zeros in front make no difference: a configured 11-digit CPF equals
    // the same CPF after three zeros in the 14-column field. On a match the kind of registration
    // also stays as configured.
    const QString doCedente = soDigitos(c.CNPJCPF());
    if (!doCedente.isEmpty() && paraInteiro(digitos) == paraInteiro(doCedente))
        return;
    // A CPF comes after three zeros, or alone where the field leaves blanks before it.
    const QString cpf = digitos.size() == 14 && digitos.startsWith(QLatin1StringView("000")) ? digitos.mid(3)
        : digitos.size() == 11                                                               ? digitos
                                                                                             : QString();
    // The 14 digits are tried as a CNPJ before the CPF inside them, so a valid CNPJ that begins
    // with three zeros is still taken as a CNPJ.
    if (digitos.size() == 14 && cnpjValido(digitos)) {
        c.TipoInscricao = pJuridica;
        c.setCNPJCPF(digitos);
    } else if (!cpf.isEmpty() && auxiliar::ValidarCPF(cpf)) {
        c.TipoInscricao = pFisica;
        c.setCNPJCPF(cpf);
    } else {
        // Thrown before the payee's number or kind has been changed by this function.
        throw Erro(QStringLiteral("%1: o CNPJ/CPF do beneficiário no cabeçalho do retorno (posições %2) não é válido "
                                  "nem é o do cedente configurado: \"%3\".")
                       .arg(banco, QLatin1StringView(posicoes), lido));
    }
}

// Species letters of the CNAB 400 detail; the title keeps the letter written.
QString especieLetra(const QString& especie)
{
    // Built on the first call and shared by the later ones. especieDaLetra holds the way back, so
    // a species added here needs its letter there too.
    static const QHash<QString, QString> kEspecies = {
        {QStringLiteral("DMI"), QStringLiteral("A")},
        {QStringLiteral("DR"), QStringLiteral("B")},
        {QStringLiteral("NP"), QStringLiteral("C")},
        {QStringLiteral("NR"), QStringLiteral("D")},
        {QStringLiteral("NS"), QStringLiteral("E")},
        {QStringLiteral("RC"), QStringLiteral("G")},
        {QStringLiteral("LC"), QStringLiteral("H")},
        {QStringLiteral("ND"), QStringLiteral("I")},
        {QStringLiteral("DSI"), QStringLiteral("J")},
        {QStringLiteral("OS"), QStringLiteral("K")},
    };
    // A species outside the table is written as "A", the letter of DMI, and a return with that
    // letter reads back as DMI.
    return kEspecies.value(especie, QStringLiteral("A"));
}

// The species a return letter stands for; empty for a letter the bank does not use.
QString especieDaLetra(QChar letra)
{
    // A blank counts as "K" and gives OS. The empty result for an unknown letter lets the caller
    // leave the title's species as it was.
    switch (letra.unicode()) {
    case ' ':
    case 'K': return QStringLiteral("OS");
    case 'A': return QStringLiteral("DMI");
    case 'B': return QStringLiteral("DR");
    case 'C': return QStringLiteral("NP");
    case 'D': return QStringLiteral("NR");
    case 'E': return QStringLiteral("NS");
    case 'G': return QStringLiteral("RC");
    case 'H': return QStringLiteral("LC");
    case 'I': return QStringLiteral("ND");
    case 'J': return QStringLiteral("DSI");
    default: return {};
    }
}

// The tables' rows are data, in tabelas/sicredi_remessa.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/sicredi_remessa.inc"

} // namespace

// Sets the sizes and codes the rest of the class relies on. Numero is what the bank field of a
// return must match, and the two layout versions are written in the CNAB 240 headers. The 5 of
// TamanhoMaximoNossoNum is repeated in the guards of both return readers, so a change here has to
// be made there too.
TVORaBancoSicredi::TVORaBancoSicredi(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 10;
    Nome = QStringLiteral("Sicredi");
    Numero = 748;
    TamanhoMaximoNossoNum = 5;
    TamanhoAgencia = 4;
    TamanhoConta = 5;
    TamanhoCarteira = 1;
    CodigosMoraAceitos = QStringLiteral("AB0123");
    CodigosGeracaoAceitos = QStringLiteral("23456789");
    LayoutVersaoArquivo = 81;
    LayoutVersaoLote = 40;
}

QString TVORaBancoSicredi::GetLocalPagamento()
{
    return QStringLiteral("Pagável preferencialmente nas cooperativas de crédito do %1").arg(Nome);
}

// Check digit shared by the bank's number and the free field of the bar code. Modulo supplies only
// the weighted sum; the digit is derived here. A sum of 64 leaves 9 and gives 11 - 9 = 2, while
// remainders 0 and 1 would give 11 and 10, which are not single digits, and become 0.
int TVORaBancoSicredi::modulo11(const QString& texto)
{
    // Refuses letters, blanks and punctuation before the sum, so a badly configured payee stops
    // with a message instead of yielding a plausible digit.
    for (QChar ch : texto)
        if (!ch.isDigit())
            throw Erro(QStringLiteral("%1: \"%2\" tem caracteres que não são algarismos; confira agência, posto, "
                                      "código do beneficiário e nosso número.")
                           .arg(Nome, texto));
    // The settings and the text must be in place before Calcular, and SomaDigitos is read only
    // after it.
    Modulo.CalculoPadrao();
    Modulo.setDocumento(texto);
    Modulo.Calcular();
    const int resto = Modulo.SomaDigitos() % 11;
    return resto <= 1 ? 0 : 11 - resto;
}

QString TVORaBancoSicredi::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Agency, two characters from AgenciaDigito, five of the payee's code, year, generation code
    // and the last five digits of the number. Agency 0100, 02, payee 12345, year 24, generation 2
    // and number 00001 give "0100021234524200001". The order is part of the calculation, since the
    // digits are weighted by position.
    const QString texto = c.Agencia() + padEsquerda(c.AgenciaDigito, 2).left(2) + padEsquerda(c.CodigoCedente, 5).left(5)
        + ano2(t.DataDocumento) + t.CodigoGeracao() + t.NossoNumero().right(5);
    return QString::number(modulo11(texto));
}

QString TVORaBancoSicredi::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const QString nn = t.NossoNumero().trimmed();
    // When the bank issues the slip and no number is known yet, the result is empty. The bar code
    // refuses that case, while the CNAB 240 segment turns it into zeros.
    if (Cedente().ResponEmissao == tbBancoEmite && (nn.isEmpty() || nn == u"00000"))
        return {};
    // Gives the form "24/200001-D", where D is the check digit. Callers that need digits alone
    // strip the separators and get nine: two of the year, one of the generation code, five of the
    // number and the check digit.
    return ano2(t.DataDocumento) + u'/' + t.CodigoGeracao() + t.NossoNumero().right(5) + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoSicredi::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // Printed form of the payee, for example "0100.02.12345". The pieces are cut to the same
    // widths as in the check digit's text.
    return c.Agencia() + u'.' + padEsquerda(c.AgenciaDigito, 2).left(2) + u'.' + padEsquerda(c.CodigoCedente, 5).left(5);
}

QString TVORaBancoSicredi::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Nine digits once the slash and the hyphen are removed; the lengths added up below count on
    // this.
    const QString nossoNumero = soDigitos(MontarCampoNossoNumero(t));
    // A slip the bank numbers has no bar code until the bank gives the number: printed short of
    // its digits, no bank would read it.
    if (nossoNumero.isEmpty())
        throw Erro(QStringLiteral("Título sem nosso número: com emissão pelo banco, o código de barras só pode ser "
                                  "gerado depois que o Sicredi informar o nosso número."));
    const QString modalidade = c.Modalidade.trimmed();
    // The free field: modality (1 when not set), a fixed 1, nine digits of the number, four of the
    // agency, two from AgenciaDigito, five of the payee and a fixed "10". That makes 1 + 1 + 9 + 4
    // + 2 + 5 + 2 = 24 digits.
    QString livre = (modalidade.isEmpty() ? QStringLiteral("1") : modalidade.left(1)) + u'1' + nossoNumero
        + padEsquerda(soDigitos(c.Agencia()), 4).left(4) + padEsquerda(c.AgenciaDigito, 2).left(2)
        + padEsquerda(soDigitos(c.CodigoCedente), 5).left(5) + QStringLiteral("10");
    // The 25th digit covers the 24 before it, so it has to be added last; any change to the field
    // above changes it.
    livre += QString::number(modulo11(livre));
    const QString valor = padEsquerda(centavos(t.ValorDocumento()), 10);
    // Bank 748 and currency 9, then four digits of due date factor, ten of value in cents and the
    // 25 of the free field: 43 in all, with the general check digit still to come.
    const QString codigo = QStringLiteral("7489") + CalcularFatorVencimento(t.Vencimento()) + valor + livre;
    // Catches any part of the wrong length before a bar code is printed. The message adds 1 for
    // the check digit not yet inserted: a part one digit too long makes 44 here and is reported as
    // 45.
    if (codigo.size() != 43)
        throw Erro(QStringLiteral("%1: o código de barras teria %2 posições, são 44; confira o valor e os dados do "
                                  "beneficiário.")
                       .arg(Nome)
                       .arg(codigo.size() + 1));
    bool ok = false;
    const int dv = CalcularDigitoCodigoBarras(codigo).toInt(&ok);
    // The general digit of a bar code is never 0, so 0, a result above 9 or one that is not a
    // number all become 1.
    const QString digito = !ok || dv == 0 || dv > 9 ? QStringLiteral("1") : QString::number(dv);
    // The digit goes in the fifth position, between the currency and the due date factor. It is
    // computed on the 43 digits without it.
    return codigo.left(4) + digito + codigo.mid(4);
}

// A name set by the caller is used as it is, even if the file exists. Otherwise the name is five
// characters of the payee's code, one for the month and two for the day: 7 October for payee 12345
// gives "12345O07.crm".
QString TVORaBancoSicredi::CalcularNomeArquivoRemessa()
{
    const TVORaBoleto& b = Boleto();
    if (!b.NomeArqRemessa.isEmpty())
        return b.DirArqRemessa + u'/' + b.NomeArqRemessa;
    const QDate hoje = b.agora().date();
    // Indexed by month minus 1: the digits serve January to September, and O, N and D serve
    // October to December, which keeps the month to one character.
    static constexpr char kMeses[] = "123456789OND";
    const QString base = b.DirArqRemessa + u'/' + Cedente().CodigoCedente.left(5) + QChar::fromLatin1(kMeses[hoje.month() - 1])
        + dataNoFormato(hoje, QLatin1StringView("dd"));
    QString nome = base + QStringLiteral(".crm");
    // Takes the first name not present in the folder: ".crm", then ".rm2" to ".rm9", then ".rm0"
    // for the tenth, as 10 % 10 is 0. When that one exists too, n reaches 11 and the method
    // throws. The file is not created here, so asking again before it is saved gives the same
    // name.
    for (int n = 2; QFileInfo::exists(nome); ++n) {
        if (n > 10)
            throw Erro(QStringLiteral("Número máximo de 10 arquivos de remessa alcançado"));
        nome = base + QStringLiteral(".rm") + QString::number(n % 10);
    }
    return nome;
}

QString TVORaBancoSicredi::DefineDataDesconto(const TVORaTitulo& t, const QString& formato)
{
    // A date is written only for the two discount kinds tied to a given date, and only with a
    // positive value and a valid date.
    if (t.ValorDesconto > Currency() && t.DataDesconto.isValid()
        && (t.TipoDesconto == tdValorFixoAteDataInformada || t.TipoDesconto == tdPercentualAteDataInformada))
        return t.DataDesconto.toString(formato);
    // As many zeros as the format has characters: "ddMMyyyy" gives eight, which keeps the field's
    // width.
    return QString(formato.size(), u'0');
}

QString TVORaBancoSicredi::TipoDescontoToString(TVORaTipoDesconto t)
{
    // The two formats use different codes, so the answer depends on the layout chosen in the
    // Boleto; the CNAB 240 segments get the base class's codes.
    if (Boleto().LayoutRemessa == c240)
        return TVORaBancoClass::TipoDescontoToString(t);
    const bool percentual = t == tdPercentualAteDataInformada || t == tdPercentualSobreValorNominalDiaCorrido
        || t == tdPercentualSobreValorNominalDiaUtil;
    // CNAB 400 tells only percentage from amount, so a title with no discount also gets "A".
    return percentual ? QStringLiteral("B") : QStringLiteral("A");
}

QString TVORaBancoSicredi::CompOcorrenciaOutrosDadosToCodigo(TVORaComplementoOcorrenciaOutrosDados c)
{
    static constexpr char kCodigos[] = "ABCDEFG";
    // The enumeration's value is the index of its letter, so its order must stay in step with the
    // string. The test against 7 keeps a later value from reading past the letters and gives a
    // blank instead.
    return static_cast<int>(c) < 7 ? QString(QChar::fromLatin1(kCodigos[c])) : QStringLiteral(" ");
}

QString TVORaBancoSicredi::CompOcorrenciaOutrosDadosToDescricao(TVORaComplementoOcorrenciaOutrosDados c)
{
    switch (c) {
    case TCompDesconto: return QStringLiteral("Desconto");
    case TCompJurosDia: return QStringLiteral("Juros por dia");
    case TCompDescontoDiasAntecipacao: return QStringLiteral("Desconto por dia de antecipação ");
    case TCompDataLimiteDesconto: return QStringLiteral("Data limite para concessão de desconto");
    case TCompCancelaProtestoAutomatico: return QStringLiteral("Cancelamento de protesto automático ");
    case TCompCarteiraCobranca: return QStringLiteral("Carteira de cobrança");
    case TCompCancelaNegativacaoAutomatica: return QStringLiteral("Cancelamento de negativação automática");
    }
    return {};
}

// Only the first eight rows of the CNAB 400 table are searched, so the order of the rows matters:
// an instruction that must be read back has to stand within those eight, and one only written has
// to come after them.
TVORaTipoOcorrencia TVORaBancoSicredi::CodOcorrenciaToTipoRemessa(int codigo)
{
    // 45, 75 and 76 are written but not read back as instructions.
    return tipoRemessa(std::span<const CodigoRemessa>(kRemessa400).first(8), codigo);
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBancoSicredi::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    // The payee's code is cut to the five characters of its field. This record goes into the list
    // before any title, because the later records number themselves from the list's size.
    r.set("CodigoCedente", c.CodigoCedente.left(5))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Data", data8Invertida(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Adds one detail record for the title and then the optional ones, in this order: messages,
// information lines, guarantor, second discount and PIX. The title itself is altered on the way:
// its species and its interest code are replaced by the values written.
void TVORaBancoSicredi::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    const QString nossoNumero = soDigitos(MontarCampoNossoNumero(t));
    // The same key goes on the title's detail, message, guarantor, discount and PIX records and
    // ties them together. The payee's own number is preferred, with the document number in its
    // place when it is empty.
    const QString chave = (t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero);
    bool modalidadeNumero = false;
    const qint64 modalidade = paraInteiro(c.Modalidade, &modalidadeNumero);
    // Chooses between the two detail layouts: a Modalidade that is 1, or is not a number at all,
    // uses type A, and any other number uses type C.
    const bool tipoA = !modalidadeNumero || modalidade == 1;
    const QString ocorrencia = codigoRemessa(kRemessa400, t.OcorrenciaOriginal.Tipo);
    const bool carne = t.TipoImpressao == tipCarne;
    // "B" needs both conditions, the payee issuing the slip and the payee sending it; any other
    // combination is "A".
    const QString emissao = c.ResponEmissao != tbCliEmite || t.CarteiraEnvio != tceCedente ? QStringLiteral("A")
                                                                                           : QStringLiteral("B");
    const QString especie = especieLetra(t.EspecieDoc);
    t.EspecieDoc = especie;
    // Only "A" and "B" are accepted on this record. Anything else, an empty code included, is
    // replaced by "A" and stored in the title.
    if (t.CodigoMora() != u"A" && t.CodigoMora() != u"B")
        t.setCodigoMora(QStringLiteral("A"));
    const bool comPix = !c.PIX.Chave.isEmpty();
    // The next sequence number is the count of records already in the list plus 1: with the header
    // alone, the detail gets 2. Each record therefore has to be appended before the next one asks
    // for its number.
    const auto seq = [&ARemessa] { return static_cast<int>(ARemessa.size()) + 1; };
    const auto anexar = [&ARemessa](const Registro& r) { ARemessa.append(maiusculasAscii(r.montar())); };

    Registro d(tipoA ? LayoutDetalhe400A() : LayoutDetalhe400C());
    // Fields set for both layouts. The fine is a percentage in hundredths, so 2% is written as
    // 200; it is rounded before the cast because 1.15 * 100 falls just short of 115 in binary
    // floating point and would be cut to 114. Instalment numbers appear only on a booklet, in two
    // digits, so 3 becomes "03".
    d.set("TipoImpressao", carne ? "B" : "A")
        .set("Pix", comPix ? "H" : "")
        .set("TipoDesconto", TipoDescontoToString(t.TipoDesconto))
        .set("CodigoMora", aparado(t.CodigoMora()))
        .set("NossoNumero", nossoNumero)
        .set("Postagem", t.CarteiraEnvio == tceBanco ? "S" : "N")
        .set("Parcela", carne && t.Parcela() > 0 ? QStringLiteral("%1").arg(t.Parcela(), 2, 10, QLatin1Char('0')) : QString())
        .set("TotalParcelas", carne && t.TotalParcelas() > 0 ? QStringLiteral("%1").arg(t.TotalParcelas(), 2, 10, QLatin1Char('0')) : QString())
        .set("DescontoAntecipacao", centavosCurto(t.ValorDescontoAntDia))
        .set("Multa", QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100))))
        .set("Ocorrencia", ocorrencia)
        .set("Chave", chave)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", data6Desde2000(t.DataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("TipoSacado", soDigitos(s.CNPJCPF).size() > 11 ? "2" : "1")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", semAcentos(s.NomeSacado))
        .setSoDigitos("CEP", s.CEP)
        .set("Sequencia", seq());
    if (tipoA) {
        // Type A carries the guarantor, the protest and negativation terms and the rebate in the
        // detail itself. City and state have no field of their own set here, so they close the
        // address, as in "RUA A,10,CENTRO,CIDADE,UF". The complement letter is filled only for
        // occurrence 31.
        d.set("Data", data8Invertida(Boleto().agora().date()))
            .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
            .set("NomeAvalista", semAcentos(av.NomeAvalista))
            .set("Complemento", ocorrencia == u"31" ? CompOcorrenciaOutrosDadosToCodigo(t.OcorrenciaOriginal.ComplementoOutrosDados) : QString())
            .set("Emissao", emissao)
            .set("Aceite", t.Aceite == atSim ? "S" : "N")
            .set("Protesto", instrucaoPrazo(t.Vencimento(), t.DataProtesto()))
            .set("Negativacao", instrucaoPrazo(t.Vencimento(), t.DataNegativacao()))
            .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
            .set("Endereco", semAcentos(QStringList {s.Logradouro, s.Numero, s.Bairro, s.Cidade, s.UF}.join(u',')));
    } else {
        // Type C takes city and state in their own fields, so the address stops at the district.
        d.set("Endereco", semAcentos(QStringList {s.Logradouro, s.Numero, s.Bairro}.join(u',')))
            .set("Cidade", semAcentos(s.Cidade))
            .set("UF", s.UF);
    }
    anexar(d);

    // A request to write the title off carries no messages. A list with fewer than four is fine,
    // since value() gives an empty text past its end; a fifth message and later ones are not
    // written here.
    if (!t.Mensagem.isEmpty() && t.OcorrenciaOriginal.Tipo != toRemessaBaixar) {
        Registro m(LayoutMensagem400());
        m.set("NossoNumero", nossoNumero)
            .set("Mensagem1", t.Mensagem.value(0))
            .set("Mensagem2", t.Mensagem.value(1))
            .set("Mensagem3", t.Mensagem.value(2))
            .set("Mensagem4", t.Mensagem.value(3))
            .set("Chave", chave)
            .set("Sequencia", seq());
        anexar(m);
    }

    for (int bloco = 0; bloco < 2 && bloco * 4 < t.Informativo().size(); ++bloco) {
        Registro inf(LayoutInformativo400());
        // The key depends on the layout: type A repeats the title's key, type C uses the bank's
        // number widened to ten. The record type is "C" only on the first block of a type C title.
        inf.set("CodigoCedente", c.CodigoCedente.left(5))
            .set("Chave", tipoA ? chave : padEsquerda(nossoNumero, 10))
            .set("Tipo", bloco == 0 ? (tipoA ? "A" : "C") : "A");
        for (int i = 0; i < 4; ++i) {
            const int n = bloco * 4 + i;
            const QString campo = QStringLiteral("Linha%1").arg(i + 1);
            // The first two numbers are always written; the last two only with their lines.
            const bool temLinha = n < t.Informativo().size();
            inf.set(("Numero" + std::to_string(i + 1)).c_str(),
                    temLinha || i < 2 ? QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0')) : QString())
                .set(campo.toLatin1().constData(), temLinha ? t.Informativo().at(n) : QString());
        }
        inf.set("Sequencia", seq());
        anexar(inf);
    }

    // The guarantor's record needs name, registration number, street, postal code, state and city.
    // If one of them is blank the record is left out; house number, district and complement may be
    // missing.
    if (!av.NomeAvalista.trimmed().isEmpty() && !av.CNPJCPF.trimmed().isEmpty() && !av.Logradouro.trimmed().isEmpty()
        && !av.CEP.trimmed().isEmpty() && !av.UF.trimmed().isEmpty() && !av.Cidade.trimmed().isEmpty()) {
        Registro a(LayoutAvalista400());
        a.set("NossoNumero", nossoNumero)
            .set("Chave", chave)
            .setSoDigitos("CNPJCPF", av.CNPJCPF)
            .set("Nome", semAcentos(av.NomeAvalista))
            .set("Endereco", semAcentos(QStringList {av.Logradouro, av.Numero, av.Bairro, av.Complemento}.join(u',')))
            .set("Cidade", semAcentos(av.Cidade))
            .set("CEP", cep8Curto(av.CEP))
            .set("UF", av.UF)
            .set("Sequencia", seq());
        anexar(a);
    }

    // Both a positive amount and a valid date are required. A date before 2000 passes this test
    // but is written as zeros by data6Desde2000.
    if (t.ValorDesconto2 > Currency() && t.DataDesconto2.isValid()) {
        Registro d2(LayoutDesconto2_400());
        d2.set("NossoNumero", nossoNumero)
            .set("Chave", chave)
            .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
            .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
            .set("DataDesconto2", data6Desde2000(t.DataDesconto2))
            .set("ValorDesconto2", centavosCurto(t.ValorDesconto2))
            .set("Sequencia", seq());
        anexar(d2);
    }

    // The same flag put "H" in the detail above, so the mark and this record appear together or
    // not at all.
    if (comPix) {
        Registro p(LayoutPix400());
        p.set("NossoNumero", nossoNumero).set("Chave", chave).set("TxId", t.QrCode().txId).set("Sequencia", seq());
        anexar(p);
    }
}

void TVORaBancoSicredi::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(LayoutTrailer400());
    // Has to be added after the last title, since its number is the size of the list plus 1.
    r.set("CodigoCedente", Cedente().CodigoCedente.left(5)).set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Reads the header, checks the bank and the payee, and only then empties the list of titles and
// fills it from the lines between header and trailer. A file refused by those checks leaves the
// earlier titles in place.
void TVORaBancoSicredi::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // Our numbers of up to 20 digits while the header is read, 9 while the details are; both
    // back to 5 however the reading ends.
    struct Restaurar {
        TVORaBancoSicredi& banco;
        // The limit is kept in this object and also set through VORaBanco, so both are put back.
        ~Restaurar()
        {
            banco.TamanhoMaximoNossoNum = 5;
            banco.VORaBanco->setTamanhoMaximoNossoNum(5);
        }
    } restaurar {*this};
    // Raised only after the guard exists, so an exception from the checks below also restores it.
    TamanhoMaximoNossoNum = 20;

    if (paraInteiro(pos(h, 77, 3), nullptr, -1) != Numero)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 111, 7)));
    // The header gives year, month and day in columns 95 to 102; the pieces are taken in reverse
    // to make the day-first text lerData8 reads.
    b.DataArquivo = lerData8(QString(pos(h, 101, 2) + pos(h, 99, 2) + pos(h, 95, 4)));
    const QString codigoCedente = pos(h, 27, 5).trimmed().toString();

    TVORaCedente& c = b.Cedente;
    // Unless the caller asked for the payee to be taken from the file, its code must equal the
    // configured one. They are compared as text, so leading zeros count: "01234" and "1234"
    // differ.
    if (!b.LeCedenteRetorno && codigoCedente != soDigitos(c.CodigoCedente))
        throw Erro(QStringLiteral("Agencia\\Conta do arquivo inválido"));
    // Name, agency and account are not in this header: the payee keeps the ones configured.
    inscricaoDoCabecalho(c, Nome, pos(h, 32, 14), "032 a 045");
    c.CodigoCedente = codigoCedente;

    b.ListadeBoletos.Clear();
    // Header and trailer hold no title, hence minus 2. The result may exceed the number of titles,
    // since PIX lines are counted too.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    // Nine digits are the year, the generation code, the five of the number and the check digit,
    // as MontarCampoNossoNumero forms them.
    VORaBanco->setTamanhoMaximoNossoNum(9);
    TextosRetorno textos;
    // Keeps the occurrence kinds and reason texts already looked up during this reading, since the
    // same few codes come back on title after title.
    MemoriaDoRetorno memoria(*this);
    // Follows the title created last, because a PIX line is tied to its title only by coming after
    // it.
    TVORaTitulo* ultimo = nullptr;
    // Starts after the header and stops before the trailer.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (l.startsWith(u'8')) {
            // A PIX record completes the title read last; before any title it has none.
            if (ultimo) {
                ultimo->QrCode().emv = pos(l, 135, 256).trimmed().toString();
                ultimo->QrCode().txId = pos(l, 21, 35).trimmed().toString();
                ultimo->QrCode().url = pos(l, 57, 77).trimmed().toString();
            }
            continue;
        }
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        ultimo = &t;
        t.setCarteira(QStringView(CampoCurto(pos(l, 14, 1))));
        // The two kinds of portfolio use the detail differently. For "1" or "A" the number takes
        // 15 columns, and due date, species, charges and up to five reasons are read; for the
        // others the number takes 9 columns and one reason is read.
        const bool carteiraA = t.Carteira() == u"1" || t.Carteira() == u"A";
        int motivos = 1;
        if (carteiraA) {
            t.setNossoNumero(textos.algarismos(pos(l, 48, 15)), textos);
            t.setVencimento(lerData6(pos(l, 147, 6)));
            // Index 174 is column 175, as at() counts from 0. A letter outside the bank's list
            // gives an empty text and leaves the title's species unchanged.
            const QString especie = especieDaLetra(l.at(174));
            if (!especie.isEmpty())
                t.EspecieDoc = especie;
            // The amounts are 13 columns wide and these two touch: 176 to 188, then 189 to 201.
            t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
            t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
            motivos = 5;
        } else {
            t.setNossoNumero(textos.algarismos(pos(l, 48, 9)), textos);
        }
        // The 400 detail gives one field for both, so the document number is a copy of the payee's
        // own number.
        t.SeuNumero = textos.texto(pos(l, 117, 10));
        t.NumeroDocumento = t.SeuNumero;
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorRecebido = lerValorFixo<13>(l, 254);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        // This date comes year first, unlike the other dates of the detail, so it goes through
        // dataInvertida. Zeros mean no credit, and the title's credit date is not set.
        if (paraInteiro(pos(l, 329, 8)) != 0)
            t.DataCredito = dataInvertida(pos(l, 329, 8));
        // The line is passed as i + 1, its place in the file counted from 1, with the field's name
        // and column.
        const int codigo = lerCodigoRetorno(pos(l, 109, 2), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        t.DataOcorrencia = lerData6(pos(l, 111, 6));
        // Occurrence 19 has a single letter in column 295 instead of two-digit reasons: "A" is
        // accepted and anything else is described as discarded. The reason columns are then
        // skipped, or they would be added as well.
        if (codigo == 19) {
            const QString r = pos(l, 295, 1).toString();
            t.MotivoRejeicaoComando.append(r);
            t.DescricaoMotivoRejeicaoComando.append(r == u"A" ? QStringLiteral("A - Aceito") : QStringLiteral("D - Desprezado"));
            continue;
        }
        const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
        // Two-character codes side by side: columns 319, 321, 323, 325 and 327 when five are read.
        for (int m = 0; m < motivos; ++m) {
            const LinhaRetorno motivo = pos(l, 319 + 2 * m, 2);
            // The first code is kept even when it is "00" or blank, so such a title still has one
            // reason; in the later places the same values only mean an unused place and are passed
            // over.
            if (m > 0 && (motivo == u"00" || motivo.trimmed().isEmpty()))
                continue;
            const CampoCurto codigoMotivo(motivo);
            // The text depends on the occurrence kind as well as on the code, so both go into the
            // lookup. With the code alone, one kind would be given another kind's text.
            memoria.acrescentarMotivo(t, codigoMotivo,
                                      memoria.porCodigo(1000 + static_cast<int>(tipo), codigoMotivo, [&](QStringView codigoLido) {
                                          return CodMotivoRejeicaoToDescricao(tipo, codigoLido.toString());
                                      }));
        }
    }
}

// ---------------------------------------------------------------- CNAB 240

namespace {

QString tipoInscricao(TVORaPessoa p) { return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2")
                                                                                                  : QStringLiteral("9"); }

// The records of one title: the PIX segment makes four.
int segmentosPorTitulo(const TVORaCedente& c) { return c.PIX.Chave.isEmpty() ? 3 : 4; }

// Always two digits at most, with a zero in front of a single one: 5 becomes "05".
QString dias2(qint64 dias) { return QString::number(dias).left(2).rightJustified(2, u'0'); }

} // namespace

// Returns the file header and the lot header as one string with a line break between them.
// GerarRegistroTrailler240 relies on this when it counts a single entry for both.
QString TVORaBancoSicredi::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    // Read once, so both headers carry the same date even if they are made across midnight.
    const QDateTime agora = Boleto().agora();
    // Starts the segment numbering of a new file; this method must run before the first title, or
    // the numbers would go on from the previous file.
    QtdRegsLote = 0;
    Registro a(LayoutHeaderArquivo240());
    // The account digit is cut to one character. Here an empty digit is written as "0", while the
    // lot header below passes it on empty.
    a.set("TipoInscricao", tipoInscricao(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito.isEmpty() ? QStringLiteral("0") : c.ContaDigito.left(1))
        .set("DigitoAgenciaConta", c.DigitoVerificadorAgenciaConta.left(1))
        .set("Nome", c.Nome)
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Versao", LayoutVersaoArquivo);
    Registro l(LayoutHeaderLote240());
    l.set("Versao", LayoutVersaoLote)
        .set("TipoInscricao", tipoInscricao(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito.left(1))
        .set("DigitoAgenciaConta", c.DigitoVerificadorAgenciaConta.left(1))
        .set("Nome", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", data8Curto(agora.date()));
    return maiusculasAscii(a.montar() + u'\n' + l.montar());
}

// Fills the array with pointers to the title's segments in file order and returns how many there
// are: 3, or 4 with a PIX key. The records belong to this method and are used again by the next
// call on the same thread, so the caller must use them before asking for another title. With 3
// segments the fourth pointer is not set.
int TVORaBancoSicredi::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    const int segmentos = segmentosPorTitulo(c);
    QtdRegsCobranca = segmentos;
    // Segments are numbered through the lot from the header on, title after title in list order.
    const int base = QtdRegsLote;
    // Advanced at once, with the old value kept in base. Without PIX the first title takes numbers
    // 1, 2 and 3 and the second, with base 3, takes 4, 5 and 6.
    QtdRegsLote += segmentos;
    const QString ocorrencia = codigoRemessa(kRemessa240, t.OcorrenciaOriginal.Tipo);

    static const QHash<QString, QString> kEspecies = {
        {QStringLiteral("DMI"), QStringLiteral("03")},
        {QStringLiteral("DSI"), QStringLiteral("05")},
        {QStringLiteral("DR"), QStringLiteral("06")},
        {QStringLiteral("LC"), QStringLiteral("07")},
        {QStringLiteral("NP"), QStringLiteral("12")},
        {QStringLiteral("NPR"), QStringLiteral("13")},
        {QStringLiteral("NS"), QStringLiteral("16")},
        {QStringLiteral("RC"), QStringLiteral("17")},
        {QStringLiteral("ND"), QStringLiteral("19")},
        {QStringLiteral("BP"), QStringLiteral("32")},
    };
    // "3" with "00" days stands when neither term applies. Protest is looked at first and wins
    // when both dates are set. It counts from the first day after the due date, while negativation
    // needs at least 3 days: due on 10 May with protest on 15 May gives "1" and "05".
    QString protesto = QStringLiteral("3"), dias = QStringLiteral("00");
    const QDate venc = t.Vencimento();
    if (t.DataProtesto().isValid() && venc.isValid() && t.DataProtesto() > venc) {
        protesto = QStringLiteral("1");
        dias = dias2(venc.daysTo(t.DataProtesto()));
    } else if (t.DataNegativacao().isValid() && venc.isValid() && venc.daysTo(t.DataNegativacao()) >= 3) {
        protesto = QStringLiteral("8");
        dias = dias2(venc.daysTo(t.DataNegativacao()));
    }
    // These two occurrences replace the code whatever was chosen above; the days already worked
    // out stay as they are.
    if (ocorrencia == u"75" || ocorrencia == u"76")
        protesto = QStringLiteral("9");
    // The last value differs by use: a payer of neither kind is "9", a guarantor of neither kind
    // is "0".
    const auto pessoa = [](TVORaPessoa p, const char* outra) {
        return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2")
                                                                   : QString::fromLatin1(outra);
    };
    // Two codes in one field, first who issues and then who delivers: "11" is the bank for both
    // and "22" the payee for both.
    QString emissao;
    switch (c.ResponEmissao) {
    case tbCliEmite: emissao = QStringLiteral("22"); break;
    case tbBancoEmite: emissao = QStringLiteral("11"); break;
    case tbBancoReemite: emissao = QStringLiteral("41"); break;
    case tbBancoNaoReemite: emissao = QStringLiteral("52"); break;
    // Pre-issued slips are the bank's issue and the payee's delivery.
    case tbBancoPreEmite: emissao = QStringLiteral("12"); break;
    }
    // A code set on the title wins, cut to its first character. Without one, a positive interest
    // amount gives "1" and no amount gives "3".
    const QString mora = t.ValorMoraJuros > Currency() && t.CodigoMora().isEmpty() ? QStringLiteral("1")
        : t.CodigoMora().isEmpty()                                                 ? QStringLiteral("3")
                                                                                   : t.CodigoMora().left(1);
    // Nine digits followed by eleven zeros, such as "242000017" and the filling. A slip the bank
    // has still to number gives an empty text and so twenty zeros.
    const QString nossoNumero = soDigitos(MontarCampoNossoNumero(t)).leftJustified(20, u'0');
    const QString endereco = (s.Numero.isEmpty() ? s.Logradouro : s.Logradouro + QStringLiteral(", ") + s.Numero).trimmed();
    // The field is split further down: "01310100" goes as "01310" in one field and "100" in the
    // other.
    const TextoCurto cep = cep8Curto(s.CEP);

    // A title's segments are made in the same lines each time (thousands of titles a file); the
    // payee's agency and account are the same on every title of a file, written on the first and
    // kept in the file's line of the segment P. The fields every title sets are found in the
    // tables once.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), r(LayoutSegmentoR()), y(LayoutSegmentoY());
    using Alvo = LayoutRegistro::Alvo;
    // Adds this bank's own fields to the common ones of segment P. The base part is built before
    // these members, which is why they can look their names up through its l.
    static const struct : AlvosSegmentoP {
        Alvo movimento = l.alvo("Movimento"), tipoDocumento = l.alvo("TipoDocumento"), emissao = l.alvo("Emissao"),
             codigoMora = l.alvo("CodigoMora"), codigoDesconto = l.alvo("CodigoDesconto"),
             codigoProtesto = l.alvo("CodigoProtesto"), diasProtesto = l.alvo("DiasProtesto");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo movimento = l.alvo("Movimento"), sufixoCep = l.alvo("SufixoCEP"), tipoAvalista = l.alvo("TipoAvalista");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    const quint64 arquivo = ArquivoDaRemessa;
    // True when the line already holds the agency and account of this very file; otherwise they
    // are written and fixed under the file's number. A change to those payee fields between two
    // titles of one file would therefore not reach the later segments.
    if (!p.reiniciarNoArquivo(arquivo))
        p.setSoDigitos("Agencia", c.Agencia())
            .setSoDigitos("Conta", c.Conta())
            // One character or the record would shift: a longer digit keeps its first.
            .set("DigitoConta", c.ContaDigito.left(1))
            .fixar(arquivo);
    p.set(cp.sequencia, base + 1)
        .set(cp.movimento, ocorrencia)
        .set(cp.nossoNumero, nossoNumero)
        .set(cp.tipoDocumento, DefineTipoDocumento())
        .set(cp.emissao, emissao)
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, venc)
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, kEspecies.value(t.EspecieDoc, QStringLiteral("99")))
        .set(cp.aceite, t.Aceite == atSim ? "A" : "N")
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.codigoMora, mora);
    // The date is written whenever it is valid, without looking at the interest amount or code;
    // otherwise the field is filled with eight zeros.
    if (t.DataMoraJuros.isValid())
        p.setData8(cp.dataMora, t.DataMoraJuros);
    else
        p.set(cp.dataMora, "00000000");
    // The discount date goes through DefineDataDesconto and may come out as zeros, while the
    // amount next to it is written as the title has it.
    p.setCentavos(cp.valorMora, t.ValorMoraJuros)
        .set(cp.codigoDesconto, TipoDescontoToString(t.TipoDesconto))
        .set(cp.dataDesconto, DefineDataDesconto(t, QStringLiteral("ddMMyyyy")))
        .setCentavos(cp.valorDesconto, t.ValorDesconto)
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero)
        .set(cp.codigoProtesto, protesto)
        .set(cp.diasProtesto, dias);

    q.reiniciar()
        .set(cq.sequencia, base + 2)
        .set(cq.movimento, ocorrencia)
        .set(cq.tipoSacado, pessoa(s.Pessoa, "9"))
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, semAcentos(s.NomeSacado))
        .set(cq.endereco, endereco)
        .set(cq.bairro, semAcentos(s.Bairro))
        .set(cq.cep, QStringView(cep).left(5))
        .set(cq.sufixoCep, QStringView(cep).right(3))
        .set(cq.cidade, semAcentos(s.Cidade))
        .set(cq.uf, QStringView(s.UF).left(2))
        .set(cq.tipoAvalista, pessoa(av.TipoPessoa, "0"))
        .setSoDigitos(cq.cnpjcpfAvalista, av.CNPJCPF)
        .set(cq.nomeAvalista, semAcentos(av.NomeAvalista));

    // The second and third discounts carry a date only with a positive amount and a valid date,
    // and eight zeros otherwise. The fine is in hundredths of a percent, rounded before the cast
    // as in the CNAB 400 detail: 2% is written as 200.
    r.reiniciar()
        .set("Sequencia", base + 3)
        .set("Movimento", ocorrencia)
        .set("TipoDesconto2", TipoDescontoToString(t.TipoDesconto2))
        .set("DataDesconto2", t.ValorDesconto2 > Currency() && t.DataDesconto2.isValid() ? data8(t.DataDesconto2) : QStringLiteral("00000000"))
        .set("ValorDesconto2", centavosCurto(t.ValorDesconto2))
        .set("TipoDesconto3", TipoDescontoToString(t.TipoDesconto3))
        .set("DataDesconto3", t.ValorDesconto3 > Currency() && t.DataDesconto3.isValid() ? data8(t.DataDesconto3) : QStringLiteral("00000000"))
        .set("ValorDesconto3", centavosCurto(t.ValorDesconto3))
        .set("DataMulta", t.DataMulta.isValid() ? data8(t.DataMulta) : QStringLiteral("00000000"))
        .set("ValorMulta", t.PercentualMulta > 0 ? QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100))) : QStringLiteral("0"))
        .set("Mensagem1", t.Mensagem.value(0))
        .set("Mensagem2", t.Mensagem.value(1));

    registros[0] = &p;
    registros[1] = &q;
    registros[2] = &r;
    if (segmentos == 3) {
        // Every letter in capitals, the kept line of the file as it was.
        p.maiusculas();
        q.maiusculas();
        r.maiusculas();
        return 3;
    }
    // The PIX key and the transaction id keep their case: the whole title goes as written. The
    // three segments checked before it is made, as when they were joined first.
    p.conferir();
    q.conferir();
    r.conferir();
    // Reached only with a PIX key set, the same test by which segmentosPorTitulo counted 4, so the
    // number base + 4 is already reserved.
    y.reiniciar().set("Sequencia", base + 4).set("Chave", c.PIX.Chave).set("TxId", t.QrCode().txId);
    registros[3] = &y;
    return 4;
}

QString TVORaBancoSicredi::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // The first entry holds both headers and each title is one entry, whatever its number of
    // segments, so the titles are the size minus 1. This must be read before any trailer is added
    // to the list.
    const qint64 titulos = ARemessa.size() - 1;
    const int s = segmentosPorTitulo(Cedente());
    Registro lote(LayoutTrailerLote240());
    // The lot counts its own header and trailer besides the segments, and the file counts two
    // more. Ten titles without PIX give 32 and 34; with PIX they give 42 and 44.
    lote.set("QtdRegistros", titulos * s + 2);
    Registro arquivo(LayoutTrailerArquivo240());
    arquivo.set("QtdRegistros", titulos * s + 4);
    return lote.montar() + u'\n' + arquivo.montar();
}

// Checks the bank, compares the file with the configured payee, copies the header's data into the
// payee and then reads the titles through the walk shared with other banks, handing it segmentoT
// for what is particular to this one.
void TVORaBancoSicredi::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    struct Restaurar {
        TVORaBanco& banco;
        // Runs on a normal end and on an exception alike, so the limit of 9 set further down does
        // not outlast the reading.
        ~Restaurar() { banco.setTamanhoMaximoNossoNum(5); }
    } restaurar {*VORaBanco};
    if (paraInteiro(pos(h, 1, 3), nullptr, -1) != Numero)
        throw Erro(u'"' + b.NomeArqRetorno + QStringLiteral("\" não é um arquivo de retorno do(a) ") + Nome.toUpper());
    TVORaCedente& c = b.Cedente;
    // All header fields are copied out first, so that the payee is changed only after
    // ValidarDadosRetorno has accepted them.
    const QString nome = pos(h, 73, 30).trimmed().toString();
    const QString codigoCedente = pos(h, 33, 5).toString();
    const QString agencia = pos(h, 54, 4).toString();
    const QString digitoAgencia = pos(h, 58, 1).toString();
    const QString conta = pos(h, 59, 12).toString();
    const QString digitoConta = pos(h, 71, 1).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    b.DataArquivo = lerData8(pos(h, 144, 8));
    const LinhaRetorno lote = ARetorno.value(1);
    // The lot header may have no credit date: the day part "00" or blank leaves DataCreditoLanc as
    // it was.
    const LinhaRetorno credito = pos(lote, 200, 2);
    if (credito != u"00" && !credito.trimmed().isEmpty())
        b.DataCreditoLanc = lerData8(pos(lote, 200, 8));

    // Has to come before the assignments below; once the payee holds the file's own data, the
    // comparison would be of the file with itself.
    ValidarDadosRetorno(agencia, codigoCedente, QString(), true);
    c.Nome = nome;
    // 019-032: a CNPJ, or a CPF after three zeros.
    inscricaoDoCabecalho(c, Nome, pos(h, 19, 14), "019 a 032");
    c.CodigoCedente = codigoCedente;
    c.setAgencia(agencia);
    c.AgenciaDigito = digitoAgencia;
    c.setConta(conta);
    c.ContaDigito = digitoConta;

    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code, as the common reading does.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    VORaBanco->setTamanhoMaximoNossoNum(9);
    // Index of the last line, which is never taken as the U or Y of a title.
    const int fim = static_cast<int>(ARetorno.size()) - 1;
    // The segment U is the line after its T, whatever it holds; a PIX segment Y may follow the U.
    // Both are read here, and the walk goes on after them.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        lerSacadoSegmentoT(l, *t, textos, true);
        t->NumeroDocumento = textos.texto(pos(l, 59, 15).trimmed());
        t->SeuNumero = textos.texto(pos(l, 106, 25).trimmed());
        t->setCarteira(QStringView(CampoCurto(pos(l, 58, 1))));
        // Eight columns are the year, the generation code and the five digits, as in "24200001";
        // the ninth is the check digit, read only when the caller asks for the complete number.
        t->setNossoNumero(pos(l, 38, b.LerNossoNumeroCompleto ? 9 : 8).trimmed(), textos);
        t->setVencimento(lerData8(pos(l, 74, 8)));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        const int codigo = lerCodigoRetorno(pos(l, 16, 2), i + 1, "Ocorrencia", 16, Nome);
        // Set before the reasons are read, because their descriptions depend on the occurrence
        // kind.
        t->OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        lerMotivosPorTipo(
            l, 214, 5, *t, memoria, [](LinhaRetorno campo) { return campo.emBranco(); },
            [this](TVORaTipoOcorrencia tipo, QStringView lido) { return CodMotivoRejeicaoToDescricao(tipo, lido.toString()); });
        // Index of the last line used for this title; it moves forward as U and Y are taken.
        int j = i;
        if (j + 1 < fim) {
            const LinhaRetorno u = ARetorno.at(++j);
            lerValoresSegmentoU(u, *t);
            t->DataOcorrencia = lerData8(pos(u, 138, 8));
            // No credit date: no money was credited (an entry confirmed, a command answered). It
            // stays empty, never the occurrence's date, so nothing takes the title as paid.
            if (!pos(u, 146, 8).emBranco())
                t->DataCredito = lerData8(pos(u, 146, 8));
        }
        // Checked after the U has been taken, so this looks at the line that follows it. Unlike
        // the U, it is used only when column 14 says "Y"; otherwise it is left to the general
        // walk.
        if (j + 1 < fim && pos(ARetorno.at(j + 1), 14, 1) == u"Y") {
            const LinhaRetorno y = ARetorno.at(++j);
            const QString url = pos(y, 82, 77).trimmed().toString();
            const QString txId = pos(y, 159, 35).trimmed().toString();
            // With both parts the whole PIX code is built; otherwise only the address is stored,
            // which may be empty.
            if (!url.isEmpty() && !txId.isEmpty())
                t->QrCode().PIXQRCodeDinamico(url, txId);
            else
                t->QrCode().url = url; // without its id the code cannot be built; the key is kept
        }
        // Tells the walk how many lines beyond the T were used: 0 for a T alone, 1 with its U, 2
        // with a Y as well. A wrong count would make it skip a title or read a line twice.
        return j - i;
    };
    // Any other line after a title's U and Y is passed over.
    lerTitulos240(b, ARetorno, false, segmentoT, [](TVORaTitulo*, LinhaRetorno, char, int) {});
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoSicredi)

} // namespace quorel::bancos
