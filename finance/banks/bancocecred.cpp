/*
 * Writes remittance files and reads return files for bank 085 in the CNAB 400 and CNAB 240
 * layouts, and builds the our number, its check digit and the barcode's free field. The layout
 * functions describe records as a shared base table plus the columns this bank changes (the fine
 * record alone has no base), and the generating methods fill them by field name. CNAB 400 records
 * are appended to the list one by one, while the CNAB 240 methods return text holding several
 * lines. The 240 methods share a running total and two counters, so the header must come first,
 * then the titles, then the trailer. The return readers check the bank code, take the file's data
 * from the header line and leave the details to shared readers.
 */
#include "finance/banks/bancocecred.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/cecred_remessa.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/cecred_remessa.inc"

// The digits of a text as a number of at most `largura` digits, zero-filled. A text without a
// digit, or a number wider than its place, is refused naming what it is (`oQue`, asked only then):
// cut, it would write another payee's or another title's number.
template <typename Nome>
QString numeroNoCampo(const QString& texto, int largura, Nome oQue, const char* onde = "no Nosso Número")
{
    // Punctuation goes before anything is counted, so only digits use up the width. With a width
    // of 8, "00123-4" becomes "001234", loses two zeros to "1234" and comes back as "00001234".
    const QString d = soDigitos(texto);
    // Stops one short of the end, so "000" keeps one zero and still counts as a number. For an
    // empty text the bound is -1, which works because qsizetype is signed, and the loop does not
    // run.
    qsizetype z = 0;
    while (z < d.size() - 1 && d.at(z) == u'0')
        ++z;
    const qsizetype n = d.size() - z;
    // Zero here can only mean that the text had no digit at all, since the loop above leaves at
    // least one when there is any.
    if (n == 0)
        throw Erro(QStringLiteral("Banco Cecred: %1 \"%2\" não tem dígitos.").arg(oQue(), texto));
    // The width is measured without leading zeros: at width 9, "0000123456789" fits although it
    // has 13 characters, while "1234567890" is refused.
    if (n > largura)
        throw Erro(QStringLiteral("Banco Cecred: %1 \"%2\" passa de %3 dígitos e não cabe %4.")
                       .arg(oQue(), texto)
                       .arg(largura)
                       .arg(QString::fromUtf8(onde)));
    return padEsquerda(d.mid(z), largura);
}

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoCecred::LayoutHeader400()
{
    // Each row gives first column, width, format and then the field name or fixed text. Rows here
    // change the base; fields such as Agencia and Conta are not listed and come from it. The last
    // row runs from 137 to 394, which leaves the final six columns to the base. The static is
    // built on the first call and lives until the program ends, so the returned reference stays
    // valid.
    static const LayoutRegistro l("Banco Cecred - header CNAB 400", kPadraoHeader400, {
                                                                                          {1, 19, F::Literal, "01REMESSA01COBRANCA"},
                                                                                          {20, 7, F::Brancos, ""},
                                                                                          {41, 6, F::Literal, "000000"},
                                                                                          {77, 9, F::Literal, "085CECRED"},
                                                                                          {86, 9, F::Brancos, ""},
                                                                                          {101, 7, F::N, "NumeroRemessa"},
                                                                                          {108, 22, F::Brancos, ""},
                                                                                          {130, 7, F::N, "Convenio"},
                                                                                          {137, 258, F::Brancos, ""},
                                                                                      });
    return l;
}

// Columns missing from this list, such as 4 to 17 or 109 to 139, stay as the base has them. A
// row's width must change together with its neighbours: Conta takes 23 to 30, so its digit has to
// sit at 31. GerarRegistroTransacao400 fills the fields by these names, and a renamed field must
// be renamed there too.
const LayoutRegistro& TVORaBancoCecred::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Cecred - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                            {1, 1, F::Literal, "7"},
                                                                                            {2, 2, F::A, "TipoCedente"},
                                                                                            {18, 4, F::N, "Agencia"},
                                                                                            {22, 1, F::A, "DigitoAgencia"},
                                                                                            {23, 8, F::N, "Conta"},
                                                                                            {31, 1, F::A, "DigitoConta"},
                                                                                            {32, 7, F::N, "Convenio"},
                                                                                            {39, 25, F::A, "SeuNumero"},
                                                                                            {64, 17, F::N, "NossoNumero"},
                                                                                            {81, 4, F::Literal, "0000"},
                                                                                            {85, 7, F::Brancos, ""},
                                                                                            {92, 3, F::N, "Modalidade"},
                                                                                            {95, 7, F::Zeros, ""},
                                                                                            {102, 5, F::A, "Caracteristica"},
                                                                                            {107, 2, F::A, "Carteira"},
                                                                                            {140, 3, F::Literal, "085"},
                                                                                            {143, 4, F::Literal, "0000"},
                                                                                            {147, 1, F::Brancos, ""},
                                                                                            {148, 2, F::N, "Especie"},
                                                                                            {157, 2, F::N, "Instrucao"},
                                                                                            {159, 2, F::Literal, "00"},
                                                                                            {174, 6, F::Zeros, ""},
                                                                                            {193, 13, F::Zeros, ""},
                                                                                            {235, 37, F::T, "NomeSacado"},
                                                                                            {272, 3, F::Brancos, ""},
                                                                                            {327, 8, F::R, "CEP"},
                                                                                            {352, 40, F::T, "Mensagem"},
                                                                                            {392, 2, F::A, "DiasProtesto"},
                                                                                        });
    return l;
}

// The second argument is the record length instead of a base table, so nothing is inherited and
// the rows must cover all 400 columns themselves. They do so without a gap: 1, 2 to 3, 4, 5 to 10,
// 11 to 22, 23 to 394 and 395 to 400.
const LayoutRegistro& TVORaBancoCecred::LayoutMulta400()
{
    static const LayoutRegistro l("Banco Cecred - multa CNAB 400", 400, {
                                                                            {1, 1, F::Literal, "5"},
                                                                            {2, 2, F::Literal, "99"},
                                                                            {4, 1, F::Literal, "2"},
                                                                            {5, 6, F::N, "DataMulta"},
                                                                            {11, 12, F::N, "PercentualMulta"},
                                                                            {23, 372, F::Brancos, ""},
                                                                            {395, 6, F::N, "Sequencia"},
                                                                        });
    return l;
}

const LayoutRegistro& TVORaBancoCecred::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("Banco Cecred - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                            {1, 3, F::Literal, "085"},
                                                                                                            {72, 1, F::A, "DigitoAgenciaConta"},
                                                                                                            {103, 6, F::Literal, "CEDRED"},
                                                                                                            {109, 34, F::Brancos, ""},
                                                                                                        });
    return l;
}

// The digit for agency and account together sits at 73 here and at 72 in the file header. The
// field name is the same in both, which lets GerarRegistroHeader240 fill the two records with one
// helper.
const LayoutRegistro& TVORaBancoCecred::LayoutHeaderLote240()
{
    static const LayoutRegistro l("Banco Cecred - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                      {1, 3, F::Literal, "085"},
                                                                                                      {73, 1, F::A, "DigitoAgenciaConta"},
                                                                                                  });
    return l;
}

// Only the bank's own columns are listed; amounts, dates and the our number are placed by the
// base. Caracteristica is the one field here filled per title, the other rows being fixed.
const LayoutRegistro& TVORaBancoCecred::LayoutSegmentoP()
{
    static const LayoutRegistro l("Banco Cecred - segmento P", kPadraoSegmentoP, {
                                                                                     {1, 3, F::Literal, "085"},
                                                                                     {58, 1, F::A, "Caracteristica"},
                                                                                     {59, 2, F::Literal, "11"},
                                                                                     {224, 1, F::Literal, "2"},
                                                                                     {225, 3, F::Brancos, ""},
                                                                                 });
    return l;
}

// Columns 154 to 209 are where the standard puts the guarantor's kind, number and name. They are
// fixed to zeros and blanks, so a guarantor held by the title does not reach the file.
const LayoutRegistro& TVORaBancoCecred::LayoutSegmentoQ()
{
    static const LayoutRegistro l("Banco Cecred - segmento Q", kPadraoSegmentoQ, {
                                                                                     {1, 3, F::Literal, "085"},
                                                                                     {154, 1, F::Literal, "0"},
                                                                                     {155, 15, F::Zeros, ""},
                                                                                     {170, 40, F::Brancos, ""},
                                                                                 });
    return l;
}

// Zeros in 18 to 65 and blanks in 90 to 199 leave 66 to 89 to the base, the 24 columns where the
// standard puts the fine: its code (1), date (8) and value (15).
const LayoutRegistro& TVORaBancoCecred::LayoutSegmentoR()
{
    static const LayoutRegistro l("Banco Cecred - segmento R", kPadraoSegmentoR, {
                                                                                     {1, 3, F::Literal, "085"},
                                                                                     {18, 48, F::Zeros, ""},
                                                                                     {90, 110, F::Brancos, ""},
                                                                                 });
    return l;
}

const LayoutRegistro& TVORaBancoCecred::LayoutTrailerLote240()
{
    static const LayoutRegistro l("Banco Cecred - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                        {1, 3, F::Literal, "085"},
                                                                                                    });
    return l;
}

const LayoutRegistro& TVORaBancoCecred::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("Banco Cecred - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                              {1, 3, F::Literal, "085"},
                                                                                                              {30, 6, F::Literal, "000000"},
                                                                                                          });
    return l;
}

// ---------------------------------------------------------------- identity, our number, slip

TVORaBancoCecred::TVORaBancoCecred(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 1;
    Nome = QStringLiteral("Banco Cecred");
    Numero = 85;
    // The sum of the two halves of the our number: 8 for the account with its digit and 9 for the
    // sequence. A change here must go along with those widths, with CalcularTamMaximoNossoNumero
    // and with the 17 used by both return readers.
    TamanhoMaximoNossoNum = 17;
    TamanhoConta = 8;
    TamanhoAgencia = 4;
    TamanhoCarteira = 2;
    // Written in the file header and the batch header of CNAB 240, as VersaoArquivo and
    // VersaoLote. The CNAB 400 records do not use them.
    LayoutVersaoArquivo = 87;
    LayoutVersaoLote = 45;
}

QString TVORaBancoCecred::GetLocalPagamento()
{
    return QStringLiteral("Pagar preferencialmente nas cooperativas do Sistema Ailos.");
}

// Nothing is checked here, so an empty account digit raises no error at this point.
// contaNossoNumero would then build its half from the account's digits alone.
void TVORaBancoCecred::EhObrigatorioContaDV() { }

// The three arguments are ignored, because the length does not depend on wallet, sequence or
// agreement: it is 8 + 9 in every case. What can fail is the account, which is refused when blank.
int TVORaBancoCecred::CalcularTamMaximoNossoNumero(const QString&, const QString&, const QString&)
{
    // The account is half of every our number: none can be numbered before it.
    if (Cedente().Conta().trimmed().isEmpty())
        throw Erro(QStringLiteral("Banco Cecred requer que a Conta seja informada."));
    return 17;
}

// Account and digit are joined before being fitted, so the 8 places are shared between them:
// account "12345" with digit "6" gives "00123456". An account with 8 significant digits plus its
// digit makes 9 and is refused, while one stored with leading zeros passes.
QString TVORaBancoCecred::contaNossoNumero() const
{
    const TVORaCedente& c = Cedente();
    return numeroNoCampo(c.Conta() + c.ContaDigito, 8, [] { return QStringLiteral("a conta com dígito do cedente"); });
}

// The title must hold the sequence alone. A number already prefixed with the account, such as
// "00123456000000042", still has 15 digits without its leading zeros and is refused instead of
// being cut to 9. The message names the document, so the title can be found in a large file.
QString TVORaBancoCecred::sequenciaNossoNumero(const TVORaTitulo& t) const
{
    return numeroNoCampo(t.NossoNumero(), 9, [&t] {
        return QStringLiteral("a sequência do Nosso Número do título %1").arg(t.NumeroDocumento);
    });
}

// Both halves have a fixed width, so the result has 17 digits whenever no error is thrown.
// Remittance, slip and check digit all start from this value; a change in format here reaches all
// of them.
QString TVORaBancoCecred::FormataNossoNumero(const TVORaTitulo& t) { return contaNossoNumero() + sequenciaNossoNumero(t); }

QString TVORaBancoCecred::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // The standard setup comes first so that the multipliers set after it are the ones that stand.
    // Modulo outlives this call, so the document and both multipliers have to be set each time
    // before Calcular.
    Modulo.CalculoPadrao();
    Modulo.setMultiplicadorFinal(2);
    Modulo.setMultiplicadorInicial(9);
    Modulo.setDocumento(FormataNossoNumero(t));
    Modulo.Calcular();
    // The remainder itself is the digit; 10 is written 1.
    const int r = Modulo.ModuloFinal();
    // A remainder of 7 gives "7" and 0 stays "0"; only 10 needs replacing, because the digit has a
    // single place.
    return QString::number(r == 10 ? 1 : r);
}

QString TVORaBancoCecred::MontarCampoNossoNumero(const TVORaTitulo& t) { return FormataNossoNumero(t); }

// The account goes through a number, which drops leading zeros before it is padded to 8. Agency
// "0101" with digit "5" and account "12345" with digit "6" print as "0101-5/00012345-6".
QString TVORaBancoCecred::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + padEsquerda(QString::number(paraInteiro(c.Conta())), 8) + u'-'
        + c.ContaDigito;
}

// Agreement (6), account with its digit (8), sequence (9), wallet (2).
QString TVORaBancoCecred::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // An agreement without digits is accepted and sent as six zeros, which is why it is tested
    // before numeroNoCampo, which would throw. One with more than six significant digits is still
    // refused.
    const QString convenio = soDigitos(Cedente().Convenio);
    const QString agreement = convenio.isEmpty() ? QStringLiteral("000000")
                                                 : numeroNoCampo(
                                                     convenio, 6, [] { return QStringLiteral("o convênio do cedente"); },
                                                     "no código de barras");
    // The parts add up to the 25 digits of the free field. Agreement 105, account 1234567 with
    // digit 8, sequence 42 and wallet 1 give 000105, 12345678, 000000042 and 10. The wallet is
    // filled on the right, so "1" becomes "10" and not "01", and a longer one is cut to two
    // places.
    return agreement + contaNossoNumero() + sequenciaNossoNumero(t) + padDireita(t.Carteira(), 2, u'0').left(2);
}

// Calendar-day and working-day protest share code 1, so the code alone does not tell them apart.
// Titles set to neither protest nor negative listing fall to 3.
QString TVORaBancoCecred::DefineCodigoProtesto(const TVORaTitulo& t)
{
    switch (t.CodigoNegativacao) {
    case cnProtestarCorrido:
    case cnProtestarUteis: return QStringLiteral("1");
    case cnNegativar: return QStringLiteral("2");
    default: return QStringLiteral("3");
    }
}

// Leaves its result in two fields of this object instead of returning it. They describe only the
// last title passed in, so it has to run again for each title before they are read.
void TVORaBancoCecred::DefineDataProtestoNegativacao(const TVORaTitulo& t)
{
    const QString codigo = DefineCodigoProtesto(t);
    if (codigo == u"1") {
        fDataProtestoNegativacao = t.DataProtesto();
        fDiasProtestoNegativacao = QString::number(t.DiasDeProtesto());
    } else if (codigo == u"2") {
        fDataProtestoNegativacao = t.DataNegativacao();
        fDiasProtestoNegativacao = QString::number(t.DiasDeNegativacao());
    } else {
        // The null date is the mark that there is nothing to count: GerarRegistroTransacao240
        // tests it and then sends "0", so the "3" stored beside it is not written to the segment.
        fDataProtestoNegativacao = QDate();
        fDiasProtestoNegativacao = QStringLiteral("3");
    }
}

// Looks the code up in the same table that GerarRegistroTransacao400 uses to write it, so the two
// directions agree as long as both keep the same argument.
TVORaTipoOcorrencia TVORaBancoCecred::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(codigosRemessa400ModeloBB(false), codigo); }

// ---------------------------------------------------------------- CNAB 400 remittance

void TVORaBancoCecred::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Convenio", paraInteiro(soDigitos(c.Convenio)));
    // The header becomes an entry of the list like any other record. The titles after it number
    // themselves from the list's size, so it has to be appended before the first of them.
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoCecred::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // The our number, the occurrence and the wallet are worked out before any record is appended,
    // so a title refused here leaves the list as it was.
    const QString nossoNumero = FormataNossoNumero(t);
    const QString ocorrencia = codigoRemessa(codigosRemessa400ModeloBB(false), t.OcorrenciaOriginal.Tipo);

    static const std::pair<const char*, const char*> kEspecies[] = {
        {"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"}, {"LC", "08"}, {"DS", "12"}, {"ND", "13"}};
    // A kind of document missing from the table goes out as "00" and raises no error.
    QString especie = QStringLiteral("00");
    for (const auto& [k, v] : kEspecies)
        if (t.EspecieDoc == QLatin1StringView(k))
            especie = QLatin1StringView(v).toString();

    // The wallet has to be a number because variacaoCarteira400 picks the variation from its
    // value. The record itself still receives the wallet as the title's text.
    bool carteiraOk = false;
    const qint64 carteira = paraInteiro(t.Carteira(), &carteiraOk);
    if (!carteiraOk)
        throw Erro(QStringLiteral("Banco Cecred: a carteira \"%1\" do título %2 não é um número.")
                       .arg(t.Carteira(), t.NumeroDocumento));
    const char* const caracteristica = variacaoCarteira400(carteira, t.CaracTitulo);

    // Protest in calendar days after the due date; a count the field cannot hold stops the file
    // (the record builder names the field) rather than protesting on the wrong day.
    QString instrucao = QStringLiteral("00");
    QString dias;
    // Only occurrences 01 and 09 can carry a protest, and only with a date after the due date. Due
    // on the 10th with protest on the 15th gives instruction "06" and days "05"; in other cases
    // the days stay blank. Occurrence 02 takes "44" whatever the protest date is.
    if ((ocorrencia == u"01" || ocorrencia == u"09") && t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        instrucao = QStringLiteral("06");
        dias = padEsquerda(QString::number(diasCorridos(t.Vencimento(), t.DataProtesto())), 2);
    } else if (ocorrencia == u"02") {
        instrucao = QStringLiteral("44");
    }

    // Sequencia is the record's place in the file, taken from the list before appending. With only
    // the header there the size is 1, so the first detail gets 2 and its fine 3; the next title
    // finds size 3 and gets 4. This holds only while every entry is exactly one record.
    Registro r(LayoutDetalhe400());
    r.set("TipoCedente", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("DigitoConta", c.ContaDigito)
        .setSoDigitos("Convenio", c.Convenio)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nossoNumero)
        .set("Modalidade", paraInteiro(c.Modalidade))
        .set("Caracteristica", caracteristica)
        .set("Carteira", t.Carteira())
        .set("Ocorrencia", ocorrencia)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao", instrucao)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoPessoa400(s.Pessoa))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro.trimmed() + QStringLiteral(", ") + s.Numero.trimmed())
        .set("Bairro", aparado(s.Bairro))
        .setSoDigitos("CEP", s.CEP)
        .set("Cidade", aparado(s.Cidade))
        .set("UF", s.UF)
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("DiasProtesto", dias)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    const QString detalhe = maiusculasAscii(r.montar());
    if (t.PercentualMulta > 0) {
        Registro m(LayoutMulta400());
        // The percentage goes with two implied decimals: 2.5 becomes 250. Rounding comes before
        // the conversion because 1.15 * 100.0 is slightly under 115 in binary and a plain cast
        // would give 114. The sequence adds 2 because the detail, which takes the number before
        // it, is not in the list yet.
        m.set("DataMulta", data6Curto(t.DataMoraJuros))
            .set("PercentualMulta", static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)))
            .set("Sequencia", static_cast<int>(ARemessa.size()) + 2);
        // Built before either record is appended: if the builder refuses the fine, the list does
        // not keep a detail without it.
        const QString multa = m.montar();
        ARemessa.append(detalhe);
        ARemessa.append(multa);
    } else {
        ARemessa.append(detalhe);
    }
}

// ---------------------------------------------------------------- CNAB 400 return

void TVORaBancoCecred::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    // Stays alive until the method returns, so it covers the reading of the details at the end.
    // The first line is then read without a test, so the list must not be empty.
    LarguraNossoNumero largura(VORaBanco, 17);
    const LinhaRetorno h = ARetorno.first();
    // The bank code is checked before anything is stored in the boleto. Column 77 is where
    // LayoutHeader400 writes the same three digits.
    ConferirBancoRetorno(posicao(h, 77, 3));
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    const QString agencia = posicao(h, 27, 4).trimmed().toString();
    const QString conta = posicao(h, 32, 8).trimmed().toString();
    const QString codigo = posicao(h, 41, 6).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(codigo));
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    // Has to run while the cedente still holds its own data. After the assignments below, agency
    // and account would be the ones just read from the file.
    ValidarDadosRetorno(agencia, conta, QString(), false);

    TVORaCedente& c = b.Cedente;
    c.Nome = nome;
    c.setAgencia(agencia);
    c.AgenciaDigito = posicao(h, 31, 1).toString();
    c.setConta(conta);
    c.ContaDigito = posicao(h, 40, 1).toString();
    c.CodigoCedente = codigo;

    // Details are records 7 with the 17-digit our number; the amount received is at 306.
    static const FormaRetorno400 f {17, 41, 6, "7", 39, 64, 17, 87, true, 306};
    // The our number is read from column 64 with width 17, the place LayoutDetalhe400 gives it, so
    // it returns with the account still in front of the sequence.
    lerDetalhesRetorno400(*this, ARetorno, f);
}

// ---------------------------------------------------------------- CNAB 240 remittance

QString TVORaBancoCecred::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    // Total, count of R segments and sequence live in the object between calls. Without this reset
    // a second file would start its segments at the last number used and its trailer would include
    // the previous file's titles.
    fValorTotalDocs = Currency();
    fCountRegR = 0;
    fSequencia = 0;
    const QDateTime agora = Boleto().agora();
    // Anything other than pJuridica is sent as 1. The CNAB 400 detail defaults the other way and
    // sends 02 for anything other than pFisica.
    const QString tipo = c.TipoInscricao == pJuridica ? QStringLiteral("2") : QStringLiteral("1");
    // Sets the identification fields that both headers share and hands the record back, so that
    // each call can go on with the fields of its own header. An empty agency or account digit goes
    // as "0".
    const auto pagador = [&](Registro& r) -> Registro& {
        return r.set("TipoInscricao", tipo)
            .setSoDigitos("CNPJCPF", c.CNPJCPF())
            .set("Convenio", c.Convenio)
            .setSoDigitos("Agencia", c.Agencia())
            .set("DigitoAgencia", primeiroOuZero(c.AgenciaDigito))
            .setSoDigitos("Conta", c.Conta())
            .set("DigitoConta", primeiroOuZero(c.ContaDigito))
            .set("DigitoAgenciaConta", c.DigitoVerificadorAgenciaConta.left(1));
    };
    Registro a(LayoutHeaderArquivo240());
    pagador(a)
        .set("NomeCedente", removerAcentos(maiusculasAscii(c.Nome)))
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo);
    Registro l(LayoutHeaderLote240());
    l.set("VersaoLote", LayoutVersaoLote);
    pagador(l).set("NomeCedente", c.Nome).set("NumeroRemessa", NumeroRemessa).set("Data", data8Curto(agora.date()));
    // File header and batch header come back as one text of two lines. It counts as a single entry
    // in the list, which the trailer relies on.
    return a.montar() + u'\n' + l.montar();
}

QString TVORaBancoCecred::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString nossoNumero = FormataNossoNumero(t);
    const QString movimento = codigoRemessa(kRemessa240, t.OcorrenciaOriginal.Tipo);
    const QString emissao = codigoEmissao240(Nome, c.ResponEmissao, t);
    // The kind of document becomes the bank's code and stays in the title.
    t.EspecieDoc = t.EspecieDoc == u"DM" ? QStringLiteral("02") : QStringLiteral("04");

    // Codes 1 and 2 stand only if there is also a positive amount and a valid date. If either is
    // missing, the code falls back to 3 and the date is sent as "0".
    QString codigoMora = t.CodigoMoraJuros == cjValorDia ? QStringLiteral("1")
        : t.CodigoMoraJuros == cjTaxaMensal              ? QStringLiteral("2")
                                                         : QStringLiteral("3");
    QString dataMora = QStringLiteral("0");
    if (t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid())
        dataMora = data8(t.DataMoraJuros);
    else
        codigoMora = QStringLiteral("3");
    const bool desconto = t.ValorDesconto > Currency() && t.DataDesconto.isValid();

    const QString codigoProtesto = DefineCodigoProtesto(t);
    // Must come before the next statement, which reads the fields it fills; otherwise they would
    // still hold the previous title's date and days. The days are sent only for a date after the
    // due date, while the code goes in any case.
    DefineDataProtestoNegativacao(t);
    const QString diasProtesto = fDataProtestoNegativacao.isValid() && fDataProtestoNegativacao > t.Vencimento()
        ? fDiasProtestoNegativacao
        : QStringLiteral("0");

    QString valorMulta = QStringLiteral("0");
    const bool fixa = t.CodigoMulta == cmValorFixo;
    if (t.PercentualMulta > 0) {
        // PercentualMulta is a percentage in both branches. For a fixed fine it is turned into an
        // amount in cents: 2 percent of 150.00 gives 300. Otherwise the percentage itself goes
        // with two decimals: 2 gives 200. The CodigoMulta written in segment R tells the bank
        // which of the two it is reading.
        const double v = fixa ? t.PercentualMulta / 100.0 * t.ValorDocumento().toDouble() * 100.0 : t.PercentualMulta * 100.0;
        valorMulta = QString::number(static_cast<qint64>(std::nearbyint(v)));
    }

    QString caracteristica = QStringLiteral("1");
    switch (t.CaracTitulo) {
    case tcVinculada: caracteristica = QStringLiteral("2"); break;
    case tcCaucionada: caracteristica = QStringLiteral("3"); break;
    case tcDescontada: caracteristica = QStringLiteral("4"); break;
    default: break;
    }

    // Segments are numbered as they are written: R goes only with a fine, and a number kept for
    // an R never written leaves a gap the bank refuses as a missing record.
    const auto inicio = [&](Registro& r) -> Registro& {
        // The number is taken when this runs, so P, Q and R must call it in the order in which
        // they are written. It goes on across titles: a first title with a fine uses 1, 2 and 3,
        // and the next one starts at 4. The segments of one title all carry the same movement
        // code.
        return r.set("Sequencia", ++fSequencia).set("Movimento", movimento);
    };
    Registro p(LayoutSegmentoP());
    inicio(p)
        .set("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOuZero(c.AgenciaDigito))
        .set("Conta", c.Conta())
        .set("DigitoConta", primeiroOuZero(c.ContaDigito))
        .set("NossoNumero", nossoNumero)
        .set("Caracteristica", caracteristica)
        .set("Emissao", emissao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", t.EspecieDoc)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", codigoMora)
        .set("DataMora", dataMora)
        .set("ValorMora", centavosSePositivo(t.ValorMoraJuros))
        .set("CodigoDesconto", t.CodigoDesconto != cdSemDesconto ? "1" : "0")
        .set("DataDesconto", desconto ? data8(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosSePositivo(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", codigoProtesto)
        .set("DiasProtesto", diasProtesto);

    Registro q(LayoutSegmentoQ());
    inicio(q)
        .set("TipoSacado", s.Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .setSoDigitos("CEP", s.CEP)
        .set("Cidade", s.Cidade)
        .set("UF", s.UF);

    // Feeds the batch total in the trailer, so each title must pass through here exactly once per
    // file.
    fValorTotalDocs += t.ValorDocumento();
    QString texto = p.montar() + u'\n' + q.montar();
    if (t.PercentualMulta > 0) {
        Registro r(LayoutSegmentoR());
        inicio(r)
            .set("CodigoMulta", fixa ? "1" : "2")
            .set("DataMulta", data8Curto(t.DataMoraJuros))
            .set("ValorMulta", valorMulta);
        texto += u'\n' + r.montar();
        // Counted only when an R is really written, because the trailer's record counts are
        // derived from it.
        ++fCountRegR;
    }
    // Two or three lines in one text, without a final line break. The caller must add it as one
    // entry, since the trailer counts entries as titles.
    return texto;
}

QString TVORaBancoCecred::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // The list holds one entry for both headers and one per title, so its size less one is the
    // number of titles. Adding segments as separate entries would inflate it.
    const int titulos = static_cast<int>(ARemessa.size()) - 1;
    Registro l(LayoutTrailerLote240());
    // Each title has a P and a Q, some an R, and the 2 stands for the batch's own header and
    // trailer. Three titles, one of them with a fine, give 6 + 1 + 2 = 9; the file count below
    // adds its own header and trailer and gives 11.
    l.set("QtdRegistros", 2 * titulos + fCountRegR + 2)
        .set("QtdTitulos", titulos)
        .set("ValorTotal", centavosCurto(fValorTotalDocs));
    Registro a(LayoutTrailerArquivo240());
    a.set("QtdRegistros", 2 * titulos + fCountRegR + 4);
    return l.montar() + u'\n' + a.montar();
}

// ---------------------------------------------------------------- CNAB 240 return

void TVORaBancoCecred::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    LarguraNossoNumero largura(VORaBanco, 17);
    const LinhaRetorno h = ARetorno.first();
    // In this layout the bank code opens the line, at column 1, and not at 77 as in CNAB 400. It
    // is checked before the file's date and number are stored.
    ConferirBancoRetorno(posicao(h, 1, 3));
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    const QString nome = posicao(h, 73, 30).trimmed().toString();
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    const QString conta = soDigitos(posicao(h, 60, 11));
    // Only the registration number is passed for checking, agency and account being left empty;
    // LerRetorno400 does the reverse. It runs before the cedente can be overwritten below.
    ValidarDadosRetorno(QString(), QString(), cnpj);

    TVORaCedente& c = b.Cedente;
    // Without this option the cedente stays untouched, and the header only supplies the file's
    // date and number and the value checked above.
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setCNPJCPF(cnpj);
        c.setConta(conta);
        c.TipoInscricao = paraInteiro(posicao(h, 18, 1)) == 1 ? pFisica : pJuridica;
    }

    lerSegmentosTU(*this, ARetorno, {38, 20, false});
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoCecred)

} // namespace quorel::bancos
