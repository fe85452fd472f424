/*
 * Builds the CNAB 400 remittance and reads the CNAB 400 return of two banks, Inter (077) and BS2
 * (218); BS2 derives from Inter and replaces what differs. Writing shares one list of lines:
 * header first, then a detail per title, trailer last, with details and trailer numbering
 * themselves from the lines already there. Static tables give each record's columns, and the
 * writers fill them by field name. Reading checks the header's bank, empties the title list, then
 * makes one title from each line starting with 1. The our number and bar code pieces for the slip
 * come from here too.
 */
#include "finance/banks/bancointer.h"

#include "base/errors.h"
#include "finance/banks/bancointer_tabelas.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

using F = Formato;

namespace {

// A rate or amount kept as a double (fine percentage, fixed fine), times 100, halves to even.
qint64 vezes100(double v) { return static_cast<qint64>(std::nearbyint(v * 100.0)); }

// Shared by both banks for the payer's type, a two-character field. A payer who is neither a
// person nor a company is not refused but goes out as 99, unlike the BS2 payee, whose type is
// checked before its record is built.
QString pessoa400(TVORaPessoa p)
{
    switch (p) {
    case pFisica: return QStringLiteral("01");
    case pJuridica: return QStringLiteral("02");
    default: return QStringLiteral("99");
    }
}

// An empty part, such as a missing complement, still adds its separator to the join, so
// simplified() is needed to fold the double spaces and trim the ends. The order puts street and
// number first, so they survive if the 40-column field cuts the text.
QString juntarEndereco(const TVORaSacado& s)
{
    const QString e = QStringList {s.Logradouro, s.Numero, s.Complemento, s.Bairro, s.Cidade, s.UF}.join(u' ');
    return removerAcentos(e).simplified();
}

// A date field of zeros means "no date" in the return. The numeric test keeps it away from the
// date parser and yields an invalid QDate, which callers test with isValid() before touching the
// title.
QDate data6SeNaoZero(LinhaRetorno v) { return paraInteiro(v) > 0 ? lerData6(v) : QDate(); }
QDate data8SeNaoZero(LinhaRetorno v) { return paraInteiro(v) > 0 ? lerData8(v) : QDate(); }

// Header, details and trailer of both banks enter the remittance here, so the upper-casing covers
// a whole line, literals included. It is the last step of each writer: a throw while the fields
// are being filled leaves the list as it was.
void acrescentar(QStringList& remessa, const Registro& r) { remessa.append(maiusculasAscii(r.montar())); }

// Gives the number of the record about to be added, so it must be read before that record is
// appended. With the header as the only line in the list, the first detail gets 2. It holds only
// while the list has exactly one entry per record.
int sequencia(const QStringList& remessa) { return static_cast<int>(remessa.size()) + 1; }

} // namespace

// ---------------------------------------------------------------- Inter record tables

const LayoutRegistro& TVORaBancoInter::LayoutHeader400()
{
    // Each entry is first column (counted from 1), width, format and field name or literal. These
    // entries are laid over the standard header: NomeCedente, NomeBanco and Data are set by the
    // writer but not listed here, so they come from kPadraoHeader400. The static is built on the
    // first call and shared afterwards.
    static const LayoutRegistro l("INTER - header CNAB 400", kPadraoHeader400, {
                                                                                   {12, 15, F::A, "Servico"},
                                                                                   {27, 20, F::Brancos, ""},
                                                                                   {77, 3, F::Literal, "077"},
                                                                                   {101, 10, F::Brancos, ""},
                                                                                   {111, 7, F::N, "NumeroRemessa"},
                                                                                   {118, 277, F::Brancos, ""},
                                                                               });
    return l;
}

const LayoutRegistro& TVORaBancoInter::LayoutDetalhe400()
{
    // This table stands alone, without a standard base, so it has to cover columns 1 to 400
    // itself. Each entry starts where the previous one ends (38 + 25 = 63, for example); changing
    // a width means moving everything after it. There is no column for the our number, which the
    // remittance therefore does not send. The names must match those used in
    // GerarRegistroTransacao400.
    static const LayoutRegistro l("INTER - detalhe CNAB 400", 400, {
                                                                       {1, 1, F::Literal, "1"},
                                                                       {2, 19, F::Brancos, ""},
                                                                       {21, 7, F::Literal, "1120001"},
                                                                       {28, 10, F::N, "Conta"},
                                                                       {38, 25, F::A, "SeuNumero"},
                                                                       {63, 3, F::Brancos, ""},
                                                                       {66, 1, F::A, "CodigoMulta"},
                                                                       {67, 13, F::N, "MultaValor"},
                                                                       {80, 4, F::N, "MultaPercentual"},
                                                                       {84, 6, F::N, "DataMulta"},
                                                                       {90, 11, F::Zeros, ""},
                                                                       {101, 8, F::Brancos, ""},
                                                                       {109, 2, F::Literal, "01"},
                                                                       {111, 10, F::A, "NumeroDocumento"},
                                                                       {121, 6, F::N, "Vencimento"},
                                                                       {127, 13, F::N, "Valor"},
                                                                       {140, 2, F::N, "DiasLimite"},
                                                                       {142, 6, F::Brancos, ""},
                                                                       {148, 2, F::R, "Especie"},
                                                                       {150, 1, F::Literal, "N"},
                                                                       {151, 9, F::Brancos, ""},
                                                                       {160, 1, F::A, "CodigoMora"},
                                                                       {161, 13, F::N, "MoraValor"},
                                                                       {174, 4, F::N, "MoraTaxa"},
                                                                       {178, 6, F::N, "DataMora"},
                                                                       {184, 1, F::A, "CodigoDesconto"},
                                                                       {185, 13, F::N, "ValorDesconto"},
                                                                       {198, 4, F::Zeros, ""},
                                                                       {202, 6, F::N, "DataDesconto"},
                                                                       {208, 13, F::N, "ValorAbatimento"},
                                                                       {221, 2, F::A, "TipoSacado"},
                                                                       {223, 14, F::N, "CNPJCPF"},
                                                                       {237, 40, F::T, "NomeSacado"},
                                                                       {277, 40, F::T, "Endereco"},
                                                                       {317, 8, F::N, "CEP"},
                                                                       {325, 70, F::T, "Mensagem"},
                                                                       {395, 6, F::N, "Sequencia"},
                                                                   });
    return l;
}

const LayoutRegistro& TVORaBancoInter::LayoutTrailer400()
{
    // The count and the blanks fill columns 2 to 394 (8 + 387 = 395). Sequencia is set by the
    // writer but comes from the standard trailer.
    static const LayoutRegistro l("INTER - trailer CNAB 400", kPadraoTrailer400, {
                                                                                     {2, 6, F::N, "QtdDetalhes"},
                                                                                     {8, 387, F::Brancos, ""},
                                                                                 });
    return l;
}

// ---------------------------------------------------------------- Inter

TVORaBancoInter::TVORaBancoInter(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // The widths are tied to the bar code: agency 4, wallet 3 and our number 11, plus a payee code
    // of 7, make the 25 positions of the free field. BS2's constructor runs after this one and
    // inherits whatever it does not overwrite, such as the 11 of the our number.
    Numero = 77;
    Digito = 9;
    Nome = QStringLiteral("INTER");
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 9;
    TamanhoCarteira = 3;
    CodigosMoraAceitos = QStringLiteral("012");
}

QString TVORaBancoInter::GetLocalPagamento() { return QStringLiteral("Pagavel em qualquer banco até o vencimento."); }

TVORaTipoOcorrencia TVORaBancoInter::CodOcorrenciaToTipo(int codigo)
{
    // Codes without a case become toTipoOcorrenciaNenhum instead of raising an error. BS2 has its
    // own switch and does not fall back on this one, so a code added here has to be considered
    // there as well.
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: return toRetornoLiquidado;
    case 7: return toRetornoBaixaSimples;
    default: return toTipoOcorrenciaNenhum;
    }
}

QString TVORaBancoInter::TipoOCorrenciaToCod(TVORaTipoOcorrencia t)
{
    // Goes from type to code through the return table, while CodOcorrenciaToTipo goes the other
    // way through its own switch. A new return code therefore has to be added in both places.
    return tabelas_inter::codigoDoTipo(tabelas_inter::codigosRetorno(), t);
}

QString TVORaBancoInter::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t)
{
    // The text is found through the code, not the type, so two types that share a code also share
    // a description.
    return tabelas_inter::descricao(TipoOCorrenciaToCod(t));
}

QString TVORaBancoInter::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return tabelas_inter::motivo(t, codigo);
}

TVORaTipoOcorrencia TVORaBancoInter::CodOcorrenciaToTipoRemessa(int codigo)
{
    return tipoRemessa(tabelas_inter::codigosRemessa(), codigo);
}

QString TVORaBancoInter::MontarCodigoBarras(const TVORaTitulo& t)
{
    // The remittance detail carries no our number, and LerRetorno400 fills it from the bank's
    // return. Until then a title may have none, and a bar code made with zeros would identify no
    // title, so it is refused before the engine builds anything.
    if (paraInteiro(t.NossoNumero()) == 0)
        throw Erro(QStringLiteral("Banco ") + Nome + QStringLiteral(" Nosso Número não Informado"));
    return TVORaBancoClass::MontarCodigoBarras(t);
}

QString TVORaBancoInter::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Short numbers are filled on the left to 11 characters and longer ones lose their right end.
    // The first ten are then printed apart from the eleventh: agency 0001 with digit 9, wallet 112
    // and number 12345678901 give "00019/112/1234567890-1".
    const QString n = padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum).left(TamanhoMaximoNossoNum);
    const TVORaCedente& c = Cedente();
    return c.Agencia() + c.AgenciaDigito + u'/' + t.Carteira() + u'/' + n.left(10) + u'-' + n.mid(10, 1);
}

QString TVORaBancoInter::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + c.AgenciaDigito + u'/' + c.Conta();
}

// Agency, wallet, payee code (7) and the our number (11): the engine checks the 25 positions.
QString TVORaBancoInter::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // The sum is 4 + 3 + 7 + 11 = 25. Padding only fills, it does not cut: a payee code of 8
    // characters would give 26 positions and is left to the engine's check.
    return Cedente().Agencia() + t.Carteira() + padEsquerda(Cedente().CodigoCedente, 7)
        + padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum);
}

QString TVORaBancoInter::CalcularNomeArquivoRemessa()
{
    TVORaBoleto& b = Boleto();
    // Besides returning the full path, this overwrites NomeArqRemessa in the boleto, so a name set
    // earlier is lost. The file number takes seven digits: 42 gives "CI400_001_0000042.rem".
    b.NomeArqRemessa = QStringLiteral("CI400_001_") + padEsquerda(QString::number(b.NumeroArquivo), 7) + QStringLiteral(".rem");
    return b.DirArqRemessa + u'/' + b.NomeArqRemessa;
}

QString TVORaBancoInter::GerarRegistroHeader240(int)
{
    // Throwing is deliberate here, since an empty string could be taken by a caller for a valid
    // header.
    throw Erro(QStringLiteral("Não permitido para o layout deste banco."));
}

void TVORaBancoInter::LerRetorno240(const LinhasRetorno&)
{
    throw Erro(QStringLiteral("Não permitido para o layout deste banco."));
}

void TVORaBancoInter::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    // Has to be the first record in an empty list: the details number themselves after it and the
    // trailer subtracts it from its count. The date comes from the boleto's own clock, agora(),
    // which keeps it in step with the rest of the boleto.
    Registro r(LayoutHeader400());
    r.set("Servico", "COBRANCA")
        .set("NomeCedente", Cedente().Nome)
        .set("NomeBanco", "INTER")
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa);
    acrescentar(ARemessa, r);
}

void TVORaBancoInter::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const bool multa = t.PercentualMulta > 0;
    // The interest code decides which of two fields receives the amount further down: 1 is an
    // amount per day, 2 a rate, 0 no interest. Any CodigoMoraJuros other than cjValorDia counts as
    // a rate, provided the value is above zero.
    QString codigoMora = QStringLiteral("0");
    if (t.ValorMoraJuros > Currency())
        codigoMora = t.CodigoMoraJuros == cjValorDia ? QStringLiteral("1") : QStringLiteral("2");
    QString codigoDesconto = QStringLiteral("0");
    // Codes 1 to 3 are discounts by amount and 4 to 6 by percentage, in the same order within each
    // group: up to a date, per calendar day, per business day. Discount types not listed keep 0.
    switch (t.TipoDesconto) {
    case tdValorFixoAteDataInformada: codigoDesconto = QStringLiteral("1"); break;
    case tdValorAntecipacaoDiaCorrido: codigoDesconto = QStringLiteral("2"); break;
    case tdValorAntecipacaoDiaUtil: codigoDesconto = QStringLiteral("3"); break;
    case tdPercentualAteDataInformada: codigoDesconto = QStringLiteral("4"); break;
    case tdPercentualSobreValorNominalDiaCorrido: codigoDesconto = QStringLiteral("5"); break;
    case tdPercentualSobreValorNominalDiaUtil: codigoDesconto = QStringLiteral("6"); break;
    default: break;
    }
    // The field accepts only 30 or 60 days after the due date here; any other distance is sent as
    // 0. A title due on 10/01 with a limit on 09/02 gives 30, while a limit 45 days later gives 0.
    // Both dates must be valid before the difference means anything.
    int diasLimite = 0;
    if (t.DataLimitePagto.isValid() && t.Vencimento().isValid()) {
        const int d = diasCorridos(t.Vencimento(), t.DataLimitePagto);
        if (d == 30 || d == 60)
            diasLimite = d;
    }
    // PercentualMulta holds a percentage or a fixed amount, depending on MultaValorFixo, and both
    // are sent with two implied decimals: 2.00 becomes 200. The rounding matters because 1.15 *
    // 100 is slightly below 115 as a double and a plain cast would give 114.
    const qint64 multa100 = multa ? vezes100(t.PercentualMulta) : 0;
    // The same scaled number serves as amount or rate: 2.50 becomes 250, which goes to MoraValor
    // as 2.50 per day or to MoraTaxa as 2.50%. The codigoMora tests below make sure at most one of
    // the two fields is filled.
    const qint64 mora100 = centavos(t.ValorMoraJuros).toLongLong();

    Registro r(LayoutDetalhe400());
    // Dates that do not apply are sent as "0", which the numeric format turns into a field of
    // zeros. DM is the one document kind translated, to 99; other kinds pass through unchanged.
    // Line breaks in the message become spaces because one inside the text would split the record
    // into two lines. Sequencia is taken while this record is not yet in the list.
    r.set("Conta", c.Conta() + c.ContaDigito)
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoMulta", !multa ? "0" : t.MultaValorFixo ? "1"
                                                            : "2")
        .set("MultaValor", t.MultaValorFixo ? multa100 : 0)
        .set("MultaPercentual", t.MultaValorFixo ? 0 : multa100)
        .set("DataMulta", multa && t.DataMulta.isValid() ? data6(t.DataMulta) : QStringLiteral("0"))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("DiasLimite", diasLimite)
        .set("Especie", t.EspecieDoc == u"DM" ? QStringLiteral("99") : t.EspecieDoc)
        .set("CodigoMora", codigoMora)
        .set("MoraValor", codigoMora == u"1" ? mora100 : 0)
        .set("MoraTaxa", codigoMora == u"2" ? mora100 : 0)
        .set("DataMora", DefineDataMoraJuros(t, QStringLiteral("ddMMyy")))
        .set("CodigoDesconto", codigoDesconto)
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("DataDesconto", t.ValorDesconto > Currency() && t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", pessoa400(t.Sacado().Pessoa))
        .setSoDigitos("CNPJCPF", t.Sacado().CNPJCPF)
        .set("NomeSacado", removerAcentos(t.Sacado().NomeSacado))
        .set("Endereco", juntarEndereco(t.Sacado()))
        .set("CEP", cep8Curto(t.Sacado().CEP))
        .set("Mensagem", t.Mensagem.join(u' ').replace(u'\n', u' ').replace(u'\r', u' '))
        .set("Sequencia", sequencia(ARemessa));
    acrescentar(ARemessa, r);
}

void TVORaBancoInter::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(LayoutTrailer400());
    // Must run after the last title. At that moment the list holds the header and the details, so
    // taking one off leaves the details: with three titles the size is 4, QtdDetalhes is 3 and
    // Sequencia is 5.
    r.set("QtdDetalhes", static_cast<int>(ARemessa.size()) - 1).set("Sequencia", sequencia(ARemessa));
    acrescentar(ARemessa, r);
}

// Both banks keep their number in columns 77 to 79 of the header, so BS2's reader uses this check
// as it stands.
void TVORaBancoInter::conferirCabecalho400(LinhaRetorno cabecalho) { ConferirBancoRetorno(posicao(cabecalho, 77, 3)); }

void TVORaBancoInter::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    // The list must have at least one line, since first() has no answer for an empty one. The
    // header is checked before the titles are cleared, so a file refused at that point leaves the
    // earlier list in place.
    const LinhaRetorno h = ARetorno.first();
    conferirCabecalho400(h);
    const QString nomeCedente = posicao(h, 47, 30).trimmed().toString();
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    // Titles loaded before the return are discarded, not matched with the file; references to them
    // must not be used afterwards. The reservation leaves out header and trailer and is an upper
    // bound, as lines of another type are skipped.
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // The first and last lines are taken as header and trailer by position, without looking at
    // their type. A file cut off before its trailer would therefore lose its last detail.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        t.setNossoNumero(posicao(l, 71, 11), textos);
        t.setCarteira(QStringView(CampoCurto(posicao(l, 87, 3))));
        // The index starts at 0 and the lines of a file at 1, so i + 1 is the line's number in the
        // file; the column and the bank's name go along with it to locate a bad code.
        t.OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 90, 2), i + 1, "Ocorrencia", 90, Nome));
        t.DataOcorrencia = lerData6(posicao(l, 92, 6));
        t.NumeroDocumento = textos.texto(posicao(l, 98, 10));
        // With zeros in the file the title keeps the due date it was created with instead of
        // receiving an invalid one. The credit date below follows the same rule, as a title that
        // was not paid has none.
        if (const QDate v = data6SeNaoZero(posicao(l, 119, 6)); v.isValid())
            t.setVencimento(v);
        // The template argument is the width and the last argument the first column: the value
        // takes 125 to 137. The amount received takes 160 to 172, ending just before the credit
        // date at 173.
        t.setValorDocumento(lerValorFixo<13>(l, 125));
        t.ValorRecebido = lerValorFixo<13>(l, 160);
        if (const QDate d = data6SeNaoZero(posicao(l, 173, 6)); d.isValid())
            t.DataCredito = d;
        t.setSacadoDoRetorno(textos.texto(posicao(l, 182, 40)), textos.texto(posicao(l, 227, 14).trimmed()));
        // Inter sends the reason as free text, so it is stored as it comes, without going through
        // CodMotivoRejeicaoToDescricao. It is read only for refused registrations; the occurrence
        // type must already be set above.
        if (t.OcorrenciaOriginal.Tipo == toRetornoRegistroRecusado)
            t.DescricaoMotivoRejeicaoComando.append(posicao(l, 241, 140).trimmed().toString());
        t.EspecieDoc = QStringLiteral("DM");
        // Agency and account are in the detail, not in the header, which is why the payee is
        // updated inside the loop. The last detail read wins, and a file with no details leaves
        // the payee untouched.
        if (b.LeCedenteRetorno) {
            b.Cedente.Nome = nomeCedente;
            b.Cedente.setAgencia(textos.texto(posicao(l, 24, 4)));
            b.Cedente.setConta(textos.texto(posicao(l, 28, 10)));
        }
    }
}

// ---------------------------------------------------------------- BS2 record tables

const LayoutRegistro& TVORaBancoBS2::LayoutHeader400BS2()
{
    // The date takes eight digits here, 95 to 102, instead of the six read from Inter's header, so
    // the columns after it are laid out again up to 394. Data must be filled with a four-digit
    // year for that width.
    static const LayoutRegistro l("BS2 - header CNAB 400", kPadraoHeader400, {
                                                                                 {12, 15, F::A, "Servico"},
                                                                                 {27, 14, F::A, "CNPJCPF"},
                                                                                 {77, 3, F::Literal, "218"},
                                                                                 {95, 8, F::N, "Data"},
                                                                                 {103, 9, F::Zeros, ""},
                                                                                 {112, 8, F::Brancos, ""},
                                                                                 {120, 3, F::Zeros, ""},
                                                                                 {123, 164, F::Brancos, ""},
                                                                                 {287, 3, F::Literal, "001"},
                                                                                 {290, 100, F::Brancos, ""},
                                                                                 {390, 5, F::N, "NumeroArquivo"},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBancoBS2::LayoutDetalhe400BS2()
{
    // Covers columns 1 to 400 with no base table, as Inter's does, but with another arrangement:
    // eight-digit dates, the address split into its parts and an our number of 11 characters at
    // 60, check digit included. LerRetorno400 finds the number at the same column.
    static const LayoutRegistro l("BS2 - detalhe CNAB 400", 400, {
                                                                     {1, 1, F::Literal, "1"},
                                                                     {2, 10, F::Zeros, ""},
                                                                     {12, 5, F::Brancos, ""},
                                                                     {17, 1, F::A, "TipoInscricao"},
                                                                     {18, 14, F::N, "CNPJCPFGuardado"},
                                                                     {32, 3, F::Brancos, ""},
                                                                     {35, 25, F::Zeros, ""},
                                                                     {60, 11, F::A, "NossoNumero"},
                                                                     {71, 10, F::Zeros, ""},
                                                                     {81, 27, F::Brancos, ""},
                                                                     {108, 2, F::Literal, "21"},
                                                                     {110, 2, F::N, "Ocorrencia"},
                                                                     {112, 10, F::N, "NumeroDocumento"},
                                                                     {122, 8, F::N, "Vencimento"},
                                                                     {130, 13, F::N, "Valor"},
                                                                     {143, 5, F::Brancos, ""},
                                                                     {148, 3, F::Literal, "09N"},
                                                                     {151, 8, F::N, "DataDocumento"},
                                                                     {159, 2, F::Brancos, ""},
                                                                     {161, 1, F::Literal, "0"},
                                                                     {162, 12, F::N, "ValorMora"},
                                                                     {174, 8, F::N, "DataDesconto"},
                                                                     {182, 13, F::N, "ValorDesconto"},
                                                                     {195, 11, F::N, "Multa"},
                                                                     {206, 8, F::N, "DataMulta"},
                                                                     {214, 5, F::Zeros, ""},
                                                                     {219, 2, F::A, "TipoSacado"},
                                                                     {221, 14, F::N, "CNPJCPF"},
                                                                     {235, 40, F::T, "NomeSacado"},
                                                                     {275, 40, F::T, "Logradouro"},
                                                                     {315, 12, F::T, "Bairro"},
                                                                     {327, 8, F::A, "CEP"},
                                                                     {335, 15, F::T, "Cidade"},
                                                                     {350, 2, F::T, "UF"},
                                                                     {352, 40, F::T, "NomeSacado2"},
                                                                     {392, 3, F::Zeros, ""},
                                                                     {395, 6, F::N, "Sequencia"},
                                                                 });
    return l;
}

const LayoutRegistro& TVORaBancoBS2::LayoutTrailer400BS2()
{
    // The count has one digit less than Inter's, five, so the blanks start at column 7 and still
    // end at 394.
    static const LayoutRegistro l("BS2 - trailer CNAB 400", kPadraoTrailer400, {
                                                                                   {2, 5, F::N, "QtdDetalhes"},
                                                                                   {7, 388, F::Brancos, ""},
                                                                               });
    return l;
}

// ---------------------------------------------------------------- BS2

TVORaBancoBS2::TVORaBancoBS2(TVORaBanco* AOwner)
    : TVORaBancoInter(AOwner)
{
    // Inter's constructor has already run, and these lines replace its values. The 11 positions of
    // the our number stay, but for BS2 they mean ten digits and a check digit. LayoutVersaoArquivo
    // also selects the check digit used for remainders 0 and 1.
    Numero = 218;
    Digito = 6;
    Nome = QStringLiteral("Banco Bs2");
    TamanhoConta = 8;
    LayoutVersaoArquivo = 1;
}

QString TVORaBancoBS2::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulus 11 from the right, with weights 2 to 9 starting over. For "123" the sum is 3*2 + 2*3
    // + 1*4 = 16, the remainder 5 and the digit 6. A character that is not a digit adds nothing
    // but still uses up a weight. Leading zeros do not change the result, so the number may come
    // unpadded.
    const QString& n = t.NossoNumero();
    int soma = 0, peso = 2;
    for (qsizetype i = n.size() - 1; i >= 0; --i) {
        soma += (n.at(i).isDigit() ? n.at(i).digitValue() : 0) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit. The layout version
    // picks the substitute: number "6" has sum 12 and remainder 1, giving 1 below version 6 and 0
    // from there on.
    if (r > 1)
        return QString::number(11 - r);
    return LayoutVersaoArquivo < 6 ? QStringLiteral("1") : QStringLiteral("0");
}

// The bank's printed our number has ten digits and the check digit: an eleventh significant digit
// would be dropped and two titles would share a number, so such a title is refused.
QString TVORaBancoBS2::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Number 123 is filled to "00000000123"; dropping the leading zero leaves ten digits, and the
    // check digit 6 makes "00000001236". The size test comes first because padding leaves longer
    // numbers as they are. The message gives the usable limit, 11 - 1 = 10.
    const QString n = padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum);
    if (n.size() > TamanhoMaximoNossoNum || n.at(0) != u'0')
        throw Erro(QStringLiteral("Tamanho Máximo do Nosso Número é: %1").arg(TamanhoMaximoNossoNum - 1));
    return n.mid(1, 10) + CalcularDigitoVerificador(t);
}

QString TVORaBancoBS2::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // The pieces add up to 3 + 10 + 11 + 1 = 25. A longer payee code is cut to its first ten
    // characters, while an our number that does not fit makes MontarCampoNossoNumero throw, so no
    // bar code is built from it.
    return QStringLiteral("001") + padEsquerda(Cedente().CodigoCedente, 10).left(10) + MontarCampoNossoNumero(t)
        + u'8';
}

// Goes straight to the base class to skip Inter's refusal of a zero our number. BS2's own limit on
// the number is applied through the free field.
QString TVORaBancoBS2::MontarCodigoBarras(const TVORaTitulo& t) { return TVORaBancoClass::MontarCodigoBarras(t); }

QString TVORaBancoBS2::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    return Cedente().Agencia() + u'/' + Cedente().CodigoCedente;
}

TVORaTipoOcorrencia TVORaBancoBS2::CodOcorrenciaToTipo(int codigo)
{
    // LerRetorno400 calls this for each detail. An unknown code still produces a title in the
    // list, with toTipoOcorrenciaNenhum as its occurrence.
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: return toRetornoLiquidado;
    case 9: return toRetornoBaixaManualConfirmada;
    case 10: return toRetornoBaixaAutomatica;
    case 99: return toRetornoInstrucaoRejeitada;
    default: return toTipoOcorrenciaNenhum;
    }
}

QString TVORaBancoBS2::TipoOCorrenciaToCod(TVORaTipoOcorrencia t)
{
    // The write-offs BS2 reports go back to their own codes; the rest is Inter's table.
    static const CodigoRemessa kProprios[] = {
        {9, toRetornoBaixaSimples}, {9, toRetornoBaixaManualConfirmada}, {10, toRetornoBaixaAutomatica}};
    // BS2's table is asked first so that a simple write-off gets 9 and not Inter's code; an empty
    // answer means the type is not in it. The conversion does not always return to the same type:
    // a simple write-off gives 9, and 9 is read back as toRetornoBaixaManualConfirmada.
    const QString proprio = tabelas_inter::codigoDoTipo(kProprios, t);
    return proprio.isEmpty() ? TVORaBancoInter::TipoOCorrenciaToCod(t) : proprio;
}

QString TVORaBancoBS2::CalcularNomeArquivoRemessa()
{
    TVORaBoleto& b = Boleto();
    // Day and file number together tell the files apart, so repeating both gives the same name.
    // The number is not padded: file 42 on 01/01/2025 is "BS2_REM_01012025_42.rem". As with Inter,
    // the boleto's NomeArqRemessa is overwritten.
    b.NomeArqRemessa = QStringLiteral("BS2_REM_") + b.agora().date().toString(QStringLiteral("ddMMyyyy")) + u'_'
        + QString::number(b.NumeroArquivo) + QStringLiteral(".rem");
    return b.DirArqRemessa + u'/' + b.NomeArqRemessa;
}

void TVORaBancoBS2::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // The number passed by the caller is ignored: BS2 numbers the file with the boleto's
    // NumeroArquivo, the same one used in the file's name, which keeps the two in agreement.
    Registro r(LayoutHeader400BS2());
    r.set("Servico", "COBRANCA")
        .setSoDigitos("CNPJCPF", Cedente().CNPJCPF())
        .set("NomeCedente", Cedente().Nome)
        .set("NomeBanco", "BS2")
        .set("Data", data8Curto(Boleto().agora().date()))
        .set("NumeroArquivo", Boleto().NumeroArquivo);
    acrescentar(ARemessa, r);
}

void TVORaBancoBS2::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    // The field has one character and the expression below knows only 1 and 2, so without this
    // test any other type would be sent as a company. It comes before the record is created, so
    // nothing has been added to the list.
    if (c.TipoInscricao != pFisica && c.TipoInscricao != pJuridica)
        recusarSemCodigo(Nome, "o tipo de inscrição do beneficiário", c.TipoInscricao == pOutras ? "pOutras" : "pNenhum");
    const TVORaSacado& s = t.Sacado();
    Registro r(LayoutDetalhe400BS2());
    // MontarCampoNossoNumero may throw for a number that is too long; since the record is appended
    // only at the end, the list then gains no incomplete line. A write-off request goes out as 09
    // and the other instructions as 01.
    r.set("TipoInscricao", c.TipoInscricao == pFisica ? "1" : "2")
        .set("CNPJCPFGuardado", s.CNPJCPF)
        .set("NossoNumero", MontarCampoNossoNumero(t))
        .set("Ocorrencia", t.OcorrenciaOriginal.Tipo == toRemessaBaixar ? "09" : "01")
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.ValorDesconto > Currency() ? data8(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("Multa", vezes100(t.PercentualMulta))
        .set("DataMulta", data8Curto(t.Vencimento().addDays(20)))
        .set("TipoSacado", pessoa400(s.Pessoa))
        .setSoDigitos("CNPJCPF", s.CNPJCPF)
        .set("NomeSacado", removerAcentos(s.NomeSacado))
        .set("Logradouro", removerAcentos(s.Logradouro))
        .set("Bairro", removerAcentos(s.Bairro))
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", removerAcentos(s.Cidade))
        .set("UF", removerAcentos(s.UF))
        .set("NomeSacado2", removerAcentos(s.NomeSacado))
        .set("Sequencia", sequencia(ARemessa));
    acrescentar(ARemessa, r);
}

void TVORaBancoBS2::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(LayoutTrailer400BS2());
    // Same arithmetic as Inter's trailer, and the same condition: header and details must already
    // be in the list and nothing else.
    r.set("QtdDetalhes", static_cast<int>(ARemessa.size()) - 1).set("Sequencia", sequencia(ARemessa));
    acrescentar(ARemessa, r);
}

void TVORaBancoBS2::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    conferirCabecalho400(h);
    // Eight digits, unlike Inter's six, matching the wider date of BS2's header. It is read only
    // after the bank check, because the columns mean this only in a BS2 file.
    b.DataArquivo = lerData8(posicao(h, 95, 8));
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        // 060-070 hold the printed our number: its ten digits and the check digit, which is
        // not part of the number (the title's own first digit is always 0, see above).
        t.setNossoNumero(posicao(l, 60, 10), textos);
        if (const QDate d = data8SeNaoZero(posicao(l, 81, 8)); d.isValid())
            t.DataCredito = d;
        t.setCarteira(QStringView(CampoCurto(posicao(l, 108, 2))));
        t.OcorrenciaOriginal.Tipo = CodOcorrenciaToTipo(lerCodigoRetorno(posicao(l, 110, 2), i + 1, "Ocorrencia", 110, Nome));
        t.DataOcorrencia = lerData8(posicao(l, 112, 8));
        // The detail sent to BS2 has a document number but no field for SeuNumero, and the return
        // brings back a single reference of ten characters. Both fields of the title receive it.
        t.SeuNumero = textos.texto(posicao(l, 120, 10));
        t.NumeroDocumento = t.SeuNumero;
        if (const QDate v = data8SeNaoZero(posicao(l, 146, 8)); v.isValid())
            t.setVencimento(v);
        t.setValorDocumento(lerValorFixo<13>(l, 154));
        t.ValorRecebido = lerValorFixo<13>(l, 253);
        t.EspecieDoc = QStringLiteral("DM");
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoInter)
QUOREL_CLASSE_DE_BANCO(TVORaBancoBS2)

} // namespace quorel::bancos
