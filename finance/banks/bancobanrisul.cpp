/*
 * Builds and reads the bank's collection data: the slip's keys, CNAB 240 and CNAB 400 remittances,
 * and the returns of both widths. Record tables give each field's column, width and format; the
 * Gerar methods fill a Registro by field name and turn it into text, which collects in one list of
 * strings. Each remittance runs header, titles, trailer, because the trailer depends on state left
 * by the earlier steps: the amount in aTotal for CNAB 400, the count in FiQtdSegmentoR and the
 * unnumbered segments for CNAB 240. The return readers go the other way, checking the bank number
 * first, then the payee, then filling the slip's list of titles.
 */
#include "finance/banks/bancobanrisul.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// ---------------------------------------------------------------- occurrence tables

// The tables' rows are data, in tabelas/banrisul.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/banrisul.inc"

// Has to stay below the include, which brings in the two arrays it points to. The third table is
// left empty.
const TabelaOcorrencias kOcorrencias {kOcorrencias240, kOcorrencias400, {}};

// The kind whose reason list a kind reads.
TVORaTipoOcorrencia banrisulGrupoMotivo(TVORaTipoOcorrencia t)
{
    // The group is used only to look up the text of a reason; the title keeps its own kind. Every
    // kind not named here reads its own list.
    switch (t) {
    case toRetornoInstrucaoRejeitada:
    case toRetornoAlteracaoDadosRejeitados: return toRetornoRegistroRecusado;
    case toRetornoLiquidadoAposBaixaOuNaoRegistro: return toRetornoLiquidado;
    default: return t;
    }
}

// Stands in for the segment's serial number in columns 9 to 13 until GerarRegistroTrailler240
// knows the order of all segments. The tables of segments P, Q and R repeat the same five
// asterisks as a literal, so a change here has to be made there too, and the length must stay at
// five or the later columns would shift.
const QString kSegmentoSemNumero = QStringLiteral("*****");

// Each entry gives the first column, counted from 1, the width, the format and the name by which
// the value is set; names that are set but not listed here, such as Banco, come from the base
// layout. The agreement takes columns 33 to 45, seven blanks follow up to 52, then a fixed zero at
// 53, and the agency starts at 54. An entry that changes width needs its neighbours moved with it.
const LayoutRegistro& banrisulHeaderArquivo240()
{
    // A function-level static is built once, on the first call, and shared by later ones. The
    // records keep no values in it: each Registro is filled separately.
    static const LayoutRegistro l("Banrisul - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                        {33, 13, F::N, "Convenio"},
                                                                                                        {46, 7, F::Brancos, ""},
                                                                                                        {53, 1, F::Literal, "0"},
                                                                                                        {54, 4, F::N, "Agencia"},
                                                                                                        {58, 1, F::R, "DigitoAgencia"},
                                                                                                        {103, 30, F::A, "NomeBanco"},
                                                                                                        {144, 14, F::N, "DataHora"},
                                                                                                    });
    return l;
}

// Forma and DataCredito are text fields because their content depends on novo(): empty in one
// form, zeros in the other. The agreement starts at column 34 here, one column later than in the
// file header, and LerRetorno240 reads it back from that same column.
const LayoutRegistro& banrisulHeaderLote240()
{
    static const LayoutRegistro l("Banrisul - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                  {12, 2, F::A, "Forma"},
                                                                                                  {34, 13, F::N, "Convenio"},
                                                                                                  {47, 7, F::Brancos, ""},
                                                                                                  {59, 1, F::R, "DigitoAgencia"},
                                                                                                  {74, 30, F::A, "NomeCedente"},
                                                                                                  {200, 8, F::A, "DataCredito"},
                                                                                              });
    return l;
}

// The first eight characters are the bank 041, the lot 0001 and the record type 3, followed by the
// asterisks that the trailer replaces. Final runs from column 180 to 240, and its content is
// chosen by GerarRegistroTransacao240.
const LayoutRegistro& banrisulSegmentoR()
{
    static const LayoutRegistro l("Banrisul - segmento R", kPadraoSegmentoR, {
                                                                                 {1, 8, F::Literal, "04100013"},
                                                                                 {9, 5, F::Literal, "*****"},
                                                                                 {18, 1, F::Literal, "0"},
                                                                                 {19, 23, F::Zeros, ""},
                                                                                 {43, 23, F::Zeros, ""},
                                                                                 {90, 90, F::Brancos, ""},
                                                                                 {180, 61, F::A, "Final"},
                                                                             });
    return l;
}

// The same bank and lot as the segments, with record type 5. Final starts at 47 and is 194 wide,
// so it reaches column 240 exactly.
const LayoutRegistro& banrisulTrailerLote240()
{
    static const LayoutRegistro l("Banrisul - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                    {1, 8, F::Literal, "04100015"},
                                                                                                    {30, 17, F::N, "ValorTitulos"},
                                                                                                    {47, 194, F::A, "Final"},
                                                                                                });
    return l;
}

// Lot 9999 and record type 9 mark the end of the file.
const LayoutRegistro& banrisulTrailerArquivo240()
{
    static const LayoutRegistro l("Banrisul - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                          {1, 8, F::Literal, "04199999"},
                                                                                                      });
    return l;
}

// The total sits in columns 28 to 40 and blanks run from 41 to 394, which leaves the last six
// columns to the sequence number of the base layout.
const LayoutRegistro& banrisulTrailer400()
{
    static const LayoutRegistro l("Banrisul - trailer CNAB 400", kPadraoTrailer400, {
                                                                                        {2, 26, F::Brancos, ""},
                                                                                        {28, 13, F::N, "Total"},
                                                                                        {41, 354, F::Brancos, ""},
                                                                                    });
    return l;
}

// A person that is neither natural nor legal is written as 9 in the headers. The payer in segment
// Q does not use this function: there such a kind is refused.
QString banrisulTipoInscricao240(TVORaPessoa p)
{
    return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2")
                                                               : QStringLiteral("9");
}

QString banrisulNomeBancoMaiusculo(const QString& nome) { return nome.toUpper(); }

// Money with two decimals and the comma dropped: the amount in cents.
QString banrisulCentavos2(Currency v) { return centavos(v); }

// The distance has no sign, so a date five days before the other and one five days after it both
// give "5". A caller that cares about the order has to compare the dates itself.
QString banrisulDiasEntre(const QDate& a, const QDate& b) { return QString::number(std::abs(diasCorridos(a, b))); }

QDate banrisulData8Retorno(LinhaRetorno s) { return lerData8(s); }

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBanrisul::LayoutSegmentoP()
{
    // NossoNumero is ten wide: the eight digits and the two control digits, in columns 38 to 47,
    // with blanks up to 57. DiasBaixa is text, so it can be left empty when the title has no
    // write-off date. Contrato and Final close the record at columns 230 to 240.
    static const LayoutRegistro l("Banrisul - segmento P", kPadraoSegmentoP, {
                                                                                 {1, 8, F::Literal, "04100013"},
                                                                                 {9, 5, F::Literal, "*****"},
                                                                                 {23, 1, F::R, "DigitoAgencia"},
                                                                                 {36, 1, F::R, "DigitoConta"},
                                                                                 {38, 10, F::N, "NossoNumero"},
                                                                                 {48, 10, F::Brancos, ""},
                                                                                 {60, 1, F::A, "Cadastramento"},
                                                                                 {61, 1, F::A, "Emissao"},
                                                                                 {62, 1, F::A, "Distribuicao"},
                                                                                 {106, 1, F::Literal, "0"},
                                                                                 {107, 2, F::Literal, "02"},
                                                                                 {110, 8, F::N, "DataProcessamento"},
                                                                                 {118, 1, F::A, "CodigoJuros"},
                                                                                 {119, 8, F::N, "DataJuros"},
                                                                                 {127, 15, F::N, "ValorJuros"},
                                                                                 {225, 3, F::A, "DiasBaixa"},
                                                                                 {230, 10, F::N, "Contrato"},
                                                                                 {240, 1, F::A, "Final"},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBanrisul::LayoutSegmentoQ()
{
    // Only the differences from the base segment are listed; the payer's name, address and
    // document keep their base columns. Columns 154 to 169 go as zeros and 170 to 209 as blanks.
    static const LayoutRegistro l("Banrisul - segmento Q", kPadraoSegmentoQ, {
                                                                                 {1, 8, F::Literal, "04100013"},
                                                                                 {9, 5, F::Literal, "*****"},
                                                                                 {154, 16, F::Zeros, ""},
                                                                                 {170, 40, F::Brancos, ""},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBanrisul::LayoutHeader400()
{
    // The payee code takes 13 columns from 27: four digits of agency and the digits of the code.
    // LerRetorno400 looks for the agency and the account in the same place.
    static const LayoutRegistro l("Banrisul - header CNAB 400", kPadraoHeader400, {
                                                                                      {1, 9, F::Literal, "01REMESSA"},
                                                                                      {10, 17, F::Brancos, ""},
                                                                                      {27, 13, F::N, "CodigoCedente"},
                                                                                      {40, 7, F::Brancos, ""},
                                                                                      {77, 11, F::Literal, "041BANRISUL"},
                                                                                      {88, 7, F::Brancos, ""},
                                                                                  });
    return l;
}

const LayoutRegistro& TVORaBanrisul::LayoutDetalhe400()
{
    // The eight-digit number at 63 and its control digits at 71 are adjacent, which is why the
    // return can read both as one field of ten from column 63. The money fields are text, not
    // numbers, so that GerarRegistroTransacao400 can send an empty value where there is no amount.
    static const LayoutRegistro l("Banrisul - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                        {2, 16, F::Brancos, ""},
                                                                                        {18, 13, F::N, "CodigoCedente"},
                                                                                        {31, 7, F::Brancos, ""},
                                                                                        {63, 8, F::N, "NossoNumero"},
                                                                                        {71, 2, F::A, "Controle"},
                                                                                        {73, 32, F::T, "Mensagem"},
                                                                                        {105, 3, F::Brancos, ""},
                                                                                        {109, 2, F::N, "Movimento"},
                                                                                        {140, 3, F::Literal, "041"},
                                                                                        {143, 5, F::Brancos, ""},
                                                                                        {148, 2, F::A, "Emissao"},
                                                                                        {157, 2, F::R, "Instrucao1"},
                                                                                        {159, 2, F::R, "Instrucao2"},
                                                                                        {161, 1, F::A, "CodigoMora"},
                                                                                        {162, 12, F::A, "ValorMora"},
                                                                                        {174, 6, F::A, "DataDesconto"},
                                                                                        {180, 13, F::A, "ValorDesconto"},
                                                                                        {193, 13, F::A, "ValorIOF"},
                                                                                        {206, 13, F::A, "ValorAbatimento"},
                                                                                        {235, 35, F::T, "NomeSacado"},
                                                                                        {270, 5, F::Brancos, ""},
                                                                                        {315, 7, F::Brancos, ""},
                                                                                        {322, 3, F::A, "Multa"},
                                                                                        {325, 2, F::N, "DiasJuros"},
                                                                                        {352, 18, F::Brancos, ""},
                                                                                        {370, 2, F::A, "DiasProtesto"},
                                                                                        {372, 23, F::Brancos, ""},
                                                                                    });
    return l;
}

// ---------------------------------------------------------------- identity, keys, slip

TVORaBanrisul::TVORaBanrisul(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 8;
    Nome = QStringLiteral("Banrisul");
    Numero = 41;
    // Eight digits without the two control digits. LerRetorno400 raises it to 10 while it reads
    // and then puts it back, and LerRetorno240 uses it as the width to read.
    TamanhoMaximoNossoNum = 8;
    TamanhoAgencia = 4;
    TamanhoConta = 12;
    TamanhoCarteira = 1;
    LayoutVersaoArquivo = 40;
    // Goes into the lot header and also decides the length of the zeros in the lot trailer: with
    // 20, which is below 60, the trailer gets 77 of them.
    LayoutVersaoLote = 20;
    CodigosMoraAceitos = QStringLiteral("01");
    OrientacoesBanco.clear();
    OrientacoesBanco.append(QStringLiteral("SAC       BANRISUL - 0800 646 1515\r\nOUVIDORIA BANRISUL - 0800 644 2200"));
}

// Gives callers the same calculation that this class applies to our number and to the bar code
// key.
QString TVORaBanrisul::CalculaDigitosChaveASBACE(const QString& chave) { return digitosASBACE(chave); }

namespace {

// Short numbers are filled on the left and long ones lose their tail. A number that came from a
// CNAB 400 return with its control digits, such as 0000012345, is thus cut to 00000123 before the
// digits are worked out again.
QString banrisulNossoNumero8(const TVORaTitulo& t) { return padEsquerda(t.NossoNumero(), 8).left(8); }

// The agency as the keys and the CNAB 400 payee code weigh it: its first four characters, digits
// only; an agency typed with its digit ("1102-5") or a blank is refused by name, never weighed.
QString banrisulAgencia4(const TVORaCedente& c, const QString& banco)
{
    // The cut comes before the check, so only the first four characters count: "1102-5" gives
    // 1102, while "110-5" leaves "110-" and does not pass as digits.
    const QString a = c.Agencia().trimmed().left(4);
    exigirDigitos(banco, "a agência", a);
    return a;
}

} // namespace

QString TVORaBanrisul::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // The control digits are worked out over the eight characters already padded and cut, so the
    // printed number and its digits agree. The dot is for display: segment P takes this text and
    // keeps its digits only, which gives the ten it needs.
    const QString n = banrisulNossoNumero8(t);
    return n + u'.' + digitosASBACE(n);
}

QString TVORaBanrisul::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // A code of 13 characters already starts with the agency and is shown as it is; a code of any
    // other length gets the agency in front.
    if (novo())
        return c.CodigoCedente.size() != 13 ? c.Agencia() + c.CodigoCedente : c.CodigoCedente;
    QString r = c.Agencia().left(4);
    if (!c.AgenciaDigito.isEmpty())
        r += u'-' + c.AgenciaDigito;
    const QString& k = c.CodigoCedente;
    // Agency 1102 with digit 5 and code 123456789 give "1102-5/123456.7.89". Without an agency
    // digit the hyphen is dropped too.
    return r + u'/' + k.mid(0, 6) + u'.' + k.mid(6, 1) + u'.' + k.mid(7, 2);
}

QString TVORaBanrisul::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString produto = c.ResponEmissao == tbCliEmite ? QStringLiteral("2") : QStringLiteral("1");
    // A 13-character code carries the agency in its first four characters. They are removed here
    // because the key has the agency in a place of its own.
    const QString codigo = novo() && c.CodigoCedente.size() == 13 ? c.CodigoCedente.mid(4) : c.CodigoCedente;
    // The key has 23 positions: product, a fixed 1, four of agency, seven of payee code, eight of
    // our number and the fixed 40. Code 123456789 enters as 1234567, since only its first seven
    // digits count. The two digits worked out over these 23 bring the field to the 25 positions
    // that the bar code reserves for the bank, so no part may change its length.
    const QString chave = produto + u'1' + padEsquerda(banrisulAgencia4(c, Nome), 4)
        + padEsquerda(soDigitos(codigo), 7).left(7) + banrisulNossoNumero8(t) + QStringLiteral("40");
    return chave + digitosASBACE(chave);
}

// ---------------------------------------------------------------- occurrence tables

TVORaBancoClass::OcorrenciasDoBanco TVORaBanrisul::TabelaDeOcorrencias() { return {&kOcorrencias}; }

TVORaTipoOcorrencia TVORaBanrisul::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kRemessa400, codigo); }

QString TVORaBanrisul::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    bool ok = false;
    const int n = static_cast<int>(paraInteiro(codigo, &ok));
    // A code with letters counts as 0 from here on, so letter codes have to be told apart by their
    // text.
    const int m = ok ? n : 0;
    // The confirmed registration consults no reason table of this bank: apart from A4, it passes
    // an empty list to motivoRejeicao.
    if (t == toRetornoRegistroConfirmado)
        return codigo == QLatin1String("A4") ? QStringLiteral("Sacado DDA") : motivoRejeicao({}, t, m);
    // AA means different things for the two kinds below, so it is settled before the table lookup,
    // where it would be just a 0. For other kinds it goes on to the table as that 0.
    if (m == 0 && codigo == QLatin1String("AA")) {
        if (t == toRetornoBaixado)
            return QStringLiteral("Baixa por pagamento");
        if (t == toRetornoDebitoTarifas)
            return QStringLiteral("Tarifa de formulário Pré-Impresso");
    }
    return motivoRejeicao({kMotivos}, banrisulGrupoMotivo(t), m);
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaBanrisul::GerarRegistroHeader240(int NumeroRemessa)
{
    // The file header and the lot header come back as one string with a line break inside, to be
    // one item of the remittance. GerarRegistroTrailler240 counts on this: it takes every item as
    // two lines and the first one as no title.
    const TVORaCedente& c = Cedente();
    // The clock is read once, so the file header's date and time and the lot header's date cannot
    // fall on two different days.
    const QDateTime agora = Boleto().agora();
    Registro a(banrisulHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", banrisulTipoInscricao240(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", banrisulNomeBancoMaiusculo(Nome))
        .set("DataHora", agora.toString(QStringLiteral("ddMMyyyyhhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo);
    Registro l(banrisulHeaderLote240());
    l.set("Banco", Numero)
        .set("Forma", novo() ? QString() : QStringLiteral("00"))
        .set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", banrisulTipoInscricao240(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        // The older form aligns the name to the right, unlike the file header.
        .set("NomeCedente", novo() ? c.Nome.left(30) : padEsquerda(c.Nome.left(30), 30, u' '))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.date().toString(QStringLiteral("ddMMyyyy")))
        .set("DataCredito", novo() ? QString() : QStringLiteral("00000000"));
    return a.montar() + QStringLiteral("\r\n") + l.montar();
}

QString TVORaBanrisul::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString movimento = codigoRemessa(kRemessa240, t.OcorrenciaOriginal.Tipo);

    QString codigoProtesto = QStringLiteral("0");
    QString diasProtesto;
    if (t.DataProtesto().isValid()) {
        // A protest date equal to the due date gives "0" and is treated as no protest, so the code
        // stays 0 and the days stay empty. With the due date on the 10th and protest on the 15th,
        // the code is 1 and the days are 5.
        const QString dd = banrisulDiasEntre(t.Vencimento(), t.DataProtesto());
        if (dd != QLatin1String("0")) {
            codigoProtesto = QStringLiteral("1");
            diasProtesto = dd; // more than 99 days does not fit: the record refuses it by name
        }
    }
    // Runs after the protest date has been looked at, so it wins over it: a title marked not to be
    // protested sends code 3 and no days even if it has a date.
    if (novo() && t.CodigoNegativacao == cnNaoProtestar) {
        codigoProtesto = QStringLiteral("3");
        diasProtesto.clear();
    }

    // Only a write-off date later than the due date counts for the default code below.
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    if (t.Instrucao2.isEmpty()) {
        // The choice is stored in the title itself, not just in the record. The single blank is on
        // purpose no problem for a second generation of the same title: trimmed, it is empty and
        // passes the check in the other branch.
        t.Instrucao2 = baixa ? QStringLiteral("1") : QStringLiteral(" ");
    } else {
        const QString i2 = t.Instrucao2.trimmed();
        if (!i2.isEmpty() && i2 != QLatin1String("0") && i2 != QLatin1String("1") && i2 != QLatin1String("2"))
            throw Erro(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
    }
    const QString diasBaixa = t.DataBaixa.isValid() ? padEsquerda(banrisulDiasEntre(t.Vencimento(), t.DataBaixa), 3) : QString();

    QString tipoSacado;
    switch (t.Sacado().Pessoa) {
    case pFisica: tipoSacado = QStringLiteral("1"); break;
    case pJuridica: tipoSacado = QStringLiteral("2"); break;
    // Segment Q has codes for natural and legal persons only. Other kinds are refused before any
    // record is built, unlike in CNAB 400, which sends 99 for them.
    default: recusarSemCodigo(Nome, "o tipo de pagador", t.Sacado().Pessoa == pOutras ? "pOutras" : "pNenhum");
    }

    // Simple collection and every kind not listed keep wallet 1. A contract number exists only for
    // simple and discounted titles, and it is sent only when novo() holds; otherwise the field
    // goes empty.
    QString carteira = QStringLiteral("1");
    QString contrato;
    switch (t.CaracTitulo) {
    case tcVinculada: carteira = QStringLiteral("2"); break;
    case tcCaucionada: carteira = QStringLiteral("3"); break;
    case tcDescontada:
        carteira = QStringLiteral("4");
        contrato = QStringLiteral("603015");
        break;
    case tcSimples: contrato = QStringLiteral("805076"); break;
    default: break;
    }

    const bool juros = t.DataMoraJuros.isValid();
    // The amount decides whether there is a discount and the date decides its code: 1 with a date,
    // 3 without one, 0 with no amount. A date without an amount is therefore not sent.
    const bool desconto = t.ValorDesconto > Currency();
    Registro p(LayoutSegmentoP());
    p.set("Movimento", movimento)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .setSoDigitos("NossoNumero", MontarCampoNossoNumero(t))
        .set("Carteira", carteira)
        .set("Cadastramento", novo() ? "1" : "0")
        .set("Emissao", c.ResponEmissao == tbCliEmite ? "2" : "1")
        .set("Distribuicao", novo() ? (c.IdentDistribuicao == tbClienteDistribui ? "2" : "1") : "0")
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", banrisulCentavos2(t.ValorDocumento()))
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataProcessamento", data8Curto(t.DataProcessamento.date()))
        .set("CodigoJuros", juros ? "1" : "0")
        .set("DataJuros", juros ? data8(t.DataMoraJuros) : QString())
        .set("ValorJuros", juros ? banrisulCentavos2(t.ValorMoraJuros) : QString())
        .set("CodigoDesconto", desconto ? (t.DataDesconto.isValid() ? "1" : "3") : "0")
        .set("DataDesconto", desconto && t.DataDesconto.isValid() ? data8(t.DataDesconto) : QString())
        .set("ValorDesconto", desconto ? centavos(t.ValorDesconto) : QString())
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set("CodigoProtesto", codigoProtesto)
        .set("DiasProtesto", diasProtesto)
        .set("CodigoBaixa", aparado(t.Instrucao2))
        .set("DiasBaixa", diasBaixa)
        .set("Contrato", novo() ? contrato : QString())
        .set("Final", novo() ? "1" : " ");
    // Carries the same movement code as segment P, as does segment R below, so that all the
    // segments of a title ask for the same operation.
    Registro q(LayoutSegmentoQ());
    q.set("Movimento", movimento)
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", t.Sacado().NomeSacado)
        .set("Endereco", t.Sacado().Logradouro)
        .set("Bairro", t.Sacado().Bairro)
        .set("CEP", cep8Curto(t.Sacado().CEP))
        .set("Cidade", t.Sacado().Cidade)
        .set("UF", t.Sacado().UF);
    // P and Q, and R when there is one, form a single item of the remittance. The trailer relies
    // on this to count titles by items.
    QString r = p.montar() + QStringLiteral("\r\n") + q.montar();
    if (t.PercentualMulta > 0) {
        // The percentage times the value is already the amount in cents, because the division by
        // 100 and the change to cents cancel out: 2% of 123.49 gives 246.98, cut to 246, that is
        // 2.46. The tiny addition keeps a product that should be whole, but comes out a hair below
        // in binary, from losing a cent. A fine sent as a rate takes two decimals instead: 2.5%
        // becomes 250.
        const QString valorMulta = t.MultaValorFixo
            // The fixed fine is a share of the value cut, never rounded, to the cent.
            ? QString::number(static_cast<qint64>(std::floor(t.PercentualMulta * t.ValorDocumento().toDouble() + 1e-7)))
            : QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)));
        Registro s(banrisulSegmentoR());
        s.set("Movimento", movimento)
            .set("CodigoMulta", t.MultaValorFixo ? "1" : "2")
            .set("DataMulta", data8Curto(t.DataMulta))
            .set("ValorMulta", valorMulta)
            .set("Final", novo() ? QString(20, u' ') + QString(16, u'0') + u' ' + QString(12, u'0') + QStringLiteral("  0") : QString(28, u'0'));
        r += QStringLiteral("\r\n") + s.montar();
        // Counted only after the segment was built, so a record refused on the way does not enter
        // the trailer's totals.
        ++FiQtdSegmentoR;
    }
    return r;
}

QString TVORaBanrisul::GerarRegistroTrailler240(QStringList& ARemessa)
{
    Currency total;
    int contador = 1;
    for (QString& item : ARemessa) {
        // The segment letter is in column 14. The total is read back from the finished text,
        // columns 86 to 100 of segment P, so it is the sum of what the file really says.
        if (item.size() > 13 && item.at(13) == u'P')
            total += lerValor(QStringView(item).mid(85, 15));
        // The counter goes on from one item to the next, so the segments of the lot are numbered
        // 1, 2, 3 in file order: with a fine, a title takes three numbers, without one, two. Five
        // characters replace five, so no column moves, and the search resumes after the number
        // just written.
        for (qsizetype k = item.indexOf(kSegmentoSemNumero); k >= 0; k = item.indexOf(kSegmentoSemNumero, k + 5))
            item.replace(k, 5, QStringLiteral("%1").arg(contador++, 5, 10, QLatin1Char('0')));
    }
    const int itens = static_cast<int>(ARemessa.size());
    Registro l(banrisulTrailerLote240());
    // Each item has two lines and each fine adds one. Three titles, one of them with a fine, make
    // four items: the lot has 2 * 4 + 1 = 9 records, counting its header and this trailer but not
    // the file header. The file has 11, with its own header and trailer. The first item is the
    // headers, hence one title less than items.
    l.set("QtdRegistros", 2 * itens + FiQtdSegmentoR)
        .set("QtdTitulos", itens - 1)
        .set("ValorTitulos", centavosCurto(total))
        .set("Final", LayoutVersaoLote < 60 ? QString(77, u'0') : QString(69, u'0'));
    Registro a(banrisulTrailerArquivo240());
    a.set("QtdRegistros", 2 * (itens + 1) + FiQtdSegmentoR);
    // Cleared only now, after both trailers have used it, so that the next remittance starts its
    // count from zero.
    FiQtdSegmentoR = 0;
    return l.montar() + QStringLiteral("\r\n") + a.montar();
}

void TVORaBanrisul::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const QString nomeArquivo = u'"' + b.NomeArqRetorno + u'"';
    const QString banco = banrisulNomeBancoMaiusculo(Nome);
    // Needs at least one line. The second line is asked for with value(), which gives an empty one
    // if the file stops at the header.
    const LinhaRetorno h = ARetorno.first();
    // An unreadable bank number becomes -1, which cannot equal the bank's, so a foreign file is
    // refused before anything in the slip is changed.
    if (paraInteiro(posicao(h, 1, 3), nullptr, -1) != Numero)
        throw Erro(nomeArquivo + QStringLiteral(" não é um arquivo de retorno do(a) ") + banco);
    const LinhaRetorno lote = ARetorno.value(1);
    const QString nome = posicao(h, 73, 30).trimmed().toString();
    const QString convenio = posicao(lote, 34, 13).trimmed().toString();
    const QString agencia = posicao(lote, 54, 5).trimmed().toString();
    const QString digitoAgencia = posicao(lote, 59, 1).trimmed().toString();
    const QString conta = posicao(lote, 60, 12).trimmed().toString();
    const QString digitoConta = posicao(lote, 72, 1).trimmed().toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    b.DataArquivo = banrisulData8Retorno(posicao(h, 144, 8));
    b.DataCreditoLanc = banrisulData8Retorno(posicao(lote, 200, 8));
    const QString cnpj = soDigitos(posicao(lote, 20, 14));
    // Only a 1 means a natural person; any other content, blank included, is taken as a legal one.
    const TVORaPessoa tipo = paraInteiro(posicao(h, 18, 1)) == 1 ? pFisica : pJuridica;

    // One error for the whole file, raised after every title that could be read is in the list;
    // the first failing step's own message follows it, so the user learns what was wrong.
    QString falha;
    // Catches only Erro; any other exception leaves the reader at once. The result lets the payee
    // step stop the reading, while the title step ignores it and goes on to the next title.
    const auto passo = [&falha](const auto& f) {
        try {
            f();
            return true;
        } catch (const Erro& e) {
            if (falha.isEmpty())
                falha = e.mensagem();
            return false;
        }
    };
    const bool cedenteOk = passo([&] {
        // Checked before the first assignment, so a file of another payee leaves the payee's data
        // as they were. In that case no title is read either.
        ValidarDadosRetorno(agencia, conta, cnpj, false);
        TVORaCedente& c = b.Cedente;
        c.Nome = nome;
        c.TipoInscricao = tipo;
        c.setCNPJCPF(cnpj);
        c.Convenio = convenio;
        c.setAgencia(agencia);
        c.AgenciaDigito = digitoAgencia;
        c.setConta(conta);
        c.ContaDigito = digitoConta;
    });
    if (cedenteOk) {
        // The titles' texts go into the file's shared texts, and kinds and reasons are asked of
        // the bank's tables once per code.
        TextosRetorno textos;
        MemoriaDoRetorno memoria(*this);
        // The titles from the third line to the fourth from the end, each T read with the line after
        // it as its U, whatever that line holds (which is looked at for a T of its own next).
        const auto segmentoT = [&](TVORaTitulo* titulo, LinhaRetorno l, int i) {
            TVORaTitulo& t = *titulo;
            const LinhaRetorno u = ARetorno.at(i + 1);
            // If a field cannot be read, the title stays in the list with what was filled up to
            // there. The order matters for the document number, which has to be read before the
            // next field, since that one falls back on it when blank.
            passo([&] {
                lerSacadoSegmentoT(l, t, textos, true);
                t.NumeroDocumento = textos.texto(posicao(l, 59, 15).trimmed());
                const LinhaRetorno seu = posicao(l, 106, 25);
                t.SeuNumero = seu.trimmed().isEmpty() ? t.NumeroDocumento : textos.texto(seu);
                t.setCarteira(QStringView(CampoCurto(posicao(l, 58, 1))));
                // At this point the width is 8, so the two control digits that follow in the file
                // are left out.
                t.setNossoNumero(posicao(l, 38, TamanhoMaximoNossoNum).trimmed(), textos);
                t.setVencimento(banrisulData8Retorno(posicao(l, 74, 8)));
                t.setValorDocumento(lerValorFixo<15>(l, 82));
                t.ValorDespesaCobranca = lerValorFixo<15>(l, 199);
                lerValoresSegmentoU(u, t);
                t.DataOcorrencia = banrisulData8Retorno(posicao(u, 138, 8));
                t.DataCredito = banrisulData8Retorno(posicao(u, 146, 8));
                const LinhaRetorno codigo = posicao(l, 16, 2);
                // The lookup takes a number, so the letter code AB is passed as 999. The kind has
                // to be set before the reasons are read, because their text depends on it.
                t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo == u"AB" ? 999 : static_cast<int>(paraInteiro(codigo)));
                // Only two blanks are no reason ("00" and a code with one blank are kept); the text
                // by the code without its blanks.
                lerMotivosPorTipo(
                    l, 214, 5, t, memoria, [](LinhaRetorno campo) { return campo == u"  " || campo.isEmpty(); },
                    [this](TVORaTipoOcorrencia oc, QStringView lido) { return CodMotivoRejeicaoToDescricao(oc, lido.trimmed().toString()); });
            });
        };
        // Three lines are left out at the end, so the line after the last T still exists when
        // segmentoT asks for it. The last callback does nothing because each U was already read
        // together with its T.
        lerTitulos240(
            b, ARetorno, Caminhada240 {2, 3}, [](LinhaRetorno, int) { return Linha240::ler; }, segmentoT,
            [](TVORaTitulo*, LinhaRetorno, char, int) {});
    }
    if (!falha.isEmpty())
        throw Erro(QStringLiteral("Não foi possível realizar a leitura do arquivo de retorno %1 do(a) %2\r\n%3")
                       .arg(nomeArquivo, banco, falha));
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBanrisul::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // Starts the sum that each title adds to and GerarRegistroTrailler400 writes; without it a
    // second remittance would include the first one's amount.
    aTotal = Currency();
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    // Four digits of agency and a nine-digit code fill the 13 columns exactly.
    r.set("CodigoCedente", banrisulAgencia4(c, Nome) + soDigitos(c.CodigoCedente))
        .set("NomeCedente", c.Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBanrisul::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    // The defaults set from here to the second instruction are written into the title, so they
    // remain there after the remittance is generated.
    if (t.CodigoMora().isEmpty())
        t.setCodigoMora(QStringLiteral("0"));
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento();
    // Without a protest date later than the due date the first instruction becomes 23, even over
    // one that was typed. With such a date, a typed instruction is kept and only a blank one
    // becomes 09.
    if (!protesto)
        t.Instrucao1 = QStringLiteral("23");
    else if (t.Instrucao1.trimmed().isEmpty())
        t.Instrucao1 = QStringLiteral("09");
    // Here the typed instruction has priority: 18 is set only when there is a fine and the field
    // is blank.
    if (t.PercentualMulta > 0 && t.Instrucao2.trimmed().isEmpty())
        t.Instrucao2 = QStringLiteral("18");

    QString emissao;
    switch (c.ResponEmissao) {
    case tbBancoEmite: emissao = QStringLiteral("06"); break;
    case tbBancoReemite: emissao = QStringLiteral("04"); break;
    default: emissao = QStringLiteral("08"); break;
    }
    // The letters are used for two kinds only. Secured and discounted titles, which have codes of
    // their own in segment P, go as 1 here.
    const QString carteira = t.CaracTitulo == tcVinculada ? QStringLiteral("C")
        : t.CaracTitulo == tcVendor                       ? QStringLiteral("F")
                                                          : QStringLiteral("1");
    const QString tipoSacado = t.Sacado().Pessoa == pFisica ? QStringLiteral("01")
        : t.Sacado().Pessoa == pJuridica                    ? QStringLiteral("02")
                                                            : QStringLiteral("99");
    // An amount of zero or less gives an empty text instead of a row of zeros, so the field shows
    // that there is nothing to apply.
    const auto seMaior = [](Currency v, int n) { return v > Currency() ? padEsquerda(centavos(v), n) : QString(); };
    const QString nn = banrisulNossoNumero8(t);
    const QString codigoMora = t.CodigoMora().trimmed();
    Registro r(LayoutDetalhe400());
    // Several values follow other rules than in CNAB 240. The fine is a rate with one decimal, so
    // 2.5% becomes 25, padded to three. Days of interest and of protest are sent only for dates
    // after the due date. The sequence is the number of lines already in the list plus one: the
    // first title, after the header, gets 2.
    r.set("CodigoCedente", banrisulAgencia4(c, Nome) + soDigitos(c.CodigoCedente))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nn)
        .set("Controle", digitosASBACE(nn))
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("Carteira", carteira)
        .set("Movimento", codigoRemessa(kRemessa400, t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Emissao", emissao)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("CodigoMora", codigoMora.left(1))
        .set("ValorMora", seMaior(t.ValorMoraJuros, 12))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QString())
        .set("ValorDesconto", seMaior(t.ValorDesconto, 13))
        .set("ValorIOF", seMaior(t.ValorIOF, 13))
        .set("ValorAbatimento", seMaior(t.ValorAbatimento, 13))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", t.Sacado().NomeSacado)
        .set("Endereco", t.Sacado().Logradouro + u' ' + t.Sacado().Numero + u' ' + t.Sacado().Complemento)
        .set("Multa", t.PercentualMulta > 0 ? padEsquerda(QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 10.0))), 3) : QString())
        .set("DiasJuros", t.DataMoraJuros.isValid() && t.DataMoraJuros > t.Vencimento() ? QString::number(diasCorridos(t.Vencimento(), t.DataMoraJuros)) : QString())
        // A CEP typed with fewer digits is completed on the right, as the bank reads it.
        .set("CEP", padDireita(soDigitos(t.Sacado().CEP), 8, u'0'))
        .set("Cidade", t.Sacado().Cidade)
        .set("UF", t.Sacado().UF)
        .set("DiasProtesto", protesto ? padEsquerda(QString::number(diasCorridos(t.Vencimento(), t.DataProtesto())), 2) : QString())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    // Added after the record has been built and appended, so a title refused on the way does not
    // count in the total.
    aTotal += t.ValorDocumento();
}

void TVORaBanrisul::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(banrisulTrailer400());
    // The trailer is a line like the others: after the header and three titles it gets sequence 5.
    r.set("Total", centavosCurto(aTotal)).set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

void TVORaBanrisul::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    if (paraInteiro(posicao(h, 77, 3), nullptr, -1) != Numero)
        throw Erro(u'"' + b.NomeArqRetorno + u'"' + QStringLiteral(" não é um arquivo de retorno do(a) ")
                   + banrisulNomeBancoMaiusculo(Nome));
    // The return's our numbers carry their two control digits (10 positions); the width goes back
    // to 8 afterwards, so the titles of the next remittance keep the bank's 8 digits.
    struct Largura {
        // The destructor restores the width on every way out, also when an error is thrown halfway
        // through the file. The old width is stored before the next statement changes it.
        TVORaBanrisul* b;
        int anterior;
        ~Largura() { b->TamanhoMaximoNossoNum = anterior; }
    } largura {this, TamanhoMaximoNossoNum};
    TamanhoMaximoNossoNum = 10;

    const QString nome = posicao(h, 47, 30).trimmed().toString();
    QString agencia = posicao(h, 27, 4).trimmed().toString();
    QString conta = posicao(h, 31, 9).trimmed().toString();
    // Thirteen digits mean a four-digit agency and a nine-digit account. Twelve mean that the
    // agency took only three columns and the account starts one earlier: "110123456789" is first
    // split as 1101 and 23456789, then read again as 110, padded to four, and 123456789.
    if (soDigitos(QString(agencia + conta)).size() == 12) {
        agencia = padEsquerda(posicao(h, 27, 3).trimmed().toString(), 4);
        conta = posicao(h, 30, 9).trimmed().toString();
    }
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 386, 9)));
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    TVORaCedente& c = b.Cedente;
    // When the payee is not to be taken from the file, the file must match the one already set,
    // and the account is compared with the payee code. This comes before the list is cleared, so a
    // wrong file does not cost the user the titles already loaded.
    if (!b.LeCedenteRetorno && (agencia != soDigitos(c.Agencia()) || conta != soDigitos(c.CodigoCedente)))
        throw Erro(QStringLiteral("Agência\\Conta do arquivo inválido"));
    // The file names the payee by agency and code only: what it does not carry (document,
    // agreement, check digits) is kept, not emptied.
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setAgencia(agencia);
        c.setConta(conta);
    }

    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // The first and last lines are the header and the trailer. Between them only lines that start
    // with 1 are titles; others are passed over without an error.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        // Ten characters, our number and its control digits, which is what the wider limit set
        // above is for.
        t.setNossoNumero(posicao(l, 63, 10), textos);
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        // The wallet the title was registered in, as the remittance wrote it at the same column.
        t.setCarteira(QStringView(CampoCurto(posicao(l, 108, 1))));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorRecebido = lerValorFixo<13>(l, 254);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
        t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
        // A date of zeros means there is none. It is skipped, so the title keeps its unset date;
        // the credit date below is handled in the same way.
        if (paraInteiro(posicao(l, 147, 6)) != 0)
            t.setVencimento(lerData6(posicao(l, 147, 6)));
        if (paraInteiro(posicao(l, 296, 6)) != 0)
            t.DataCredito = lerData6(posicao(l, 296, 6));
        t.DataOcorrencia = lerData6(posicao(l, 111, 6));
        // The line index is passed plus one, so that it counts from 1 as the columns do.
        const int codigo = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        // Reasons are read for these three codes only; for the rest the same columns are ignored.
        if (codigo == 3 || codigo == 16 || codigo == 18) {
            // Five codes of two characters, at 383, 385, 387, 389 and 391. A blank one is skipped
            // and does not end the search, so a code after a gap is still found. The code is kept
            // as it was read, and only the lookup of its text drops the blanks.
            for (int p = 383; p <= 391; p += 2) {
                const QString m = posicao(l, p, 2).toString();
                if (m == QLatin1String("  "))
                    continue;
                t.MotivoRejeicaoComando.append(m);
                t.DescricaoMotivoRejeicaoComando.append(CodMotivoRejeicaoToDescricao(t.OcorrenciaOriginal.Tipo, m.trimmed()));
            }
        }
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBanrisul)

} // namespace quorel::bancos
