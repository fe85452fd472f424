/*
 * Builds Citibank slip fields and a CNAB 240 remittance in which each title becomes a segment P
 * and a segment Q. The header, title and trailer methods must run in that order for one file: the
 * header zeroes the running total, each title adds its face value, and the trailer writes the sum
 * and zeroes it again. The trailer takes its counts from the size of the list of entries, so it
 * relies on one entry for the two headers and one for each title. The slip side puts the same
 * check digit in the printed number and the bar code, and segment P carries it too.
 */
#include "finance/banks/bancocitibank.h"

#include "base/errors.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

using F = Formato;

namespace {

// Joins the two records that each CNAB 240 method returns as a single text. The base class joins
// its own headers and trailers with a bare line feed, so the two are not interchangeable.
const QString kQuebra = QStringLiteral("\r\n");

// Serves the payer and the guarantor of segment Q. Any kind other than a person or a company,
// including none informed, becomes 9, so a title without a guarantor must be caught by the caller,
// which then writes 0.
QString codigoPessoa(TVORaPessoa p)
{
    switch (p) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    default: break;
    }
    return QStringLiteral("9");
}

// The payee, unlike the payer, may only be a person or a company: there is no fallback code. The
// refusal must not return, as no value follows it.
QString inscricaoCedente(const TVORaCedente& c, const QString& banco)
{
    if (c.TipoInscricao == pFisica || c.TipoInscricao == pJuridica)
        return codigoPessoa(c.TipoInscricao);
    recusarSemCodigo(banco, "o tipo de inscrição do beneficiário", c.TipoInscricao == pOutras ? "pOutras" : "pNenhum");
}

} // namespace

// The sizes are also used by the inherited readers: the base takes the our number of a return from
// TamanhoMaximoNossoNum columns and the CNAB 240 wallet from TamanhoCarteira. Numero is what a
// return's bank field is compared with.
TVORaBancoCitiBank::TVORaBancoCitiBank(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 5;
    Nome = QStringLiteral("CITIBANK");
    Numero = 745;
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 5;
    TamanhoConta = 12;
    TamanhoCarteira = 3;
}

// The generic readers ask the bank what a code means; Citibank names none, and a code nobody
// knows must never read as a registration (which the settlement would take as an entry confirmed).
TVORaTipoOcorrencia TVORaBancoCitiBank::CodOcorrenciaToTipo(int) { return toRetornoOutrasOcorrencias; }

// The digit covers the our number alone, where the base also puts the wallet in front. Modulo is
// shared with the bar code and the typed line, which leaves it set for modulo 10, so the standard
// settings are restored before the document is given.
QString TVORaBancoCitiBank::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    Modulo.CalculoPadrao();
    Modulo.setDocumento(t.NossoNumero());
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal());
}

QString TVORaBancoCitiBank::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

// A blank digit drops its dash as well. Agency 0001 without a digit and account 123456 with digit
// 7 print as 0001/123456-7; of a longer agency only the last five characters are kept.
QString TVORaBancoCitiBank::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    QString s = c.Agencia().right(5);
    if (!c.AgenciaDigito.trimmed().isEmpty())
        s += u'-' + c.AgenciaDigito;
    s += u'/' + c.Conta();
    if (!c.ContaDigito.trimmed().isEmpty())
        s += u'-' + c.ContaDigito;
    return s;
}

// Makes the 25-position free field itself and hands it to CodigoBarrasComCampoLivre, so the
// inherited DefineCampoLivreCodigoBarras is not used here.
QString TVORaBancoCitiBank::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // The bank's account with its digit is ten digits (a leading one the code leaves out, base,
    // sequence and digit): the free field carries its last nine. However it was typed (zero-filled
    // to the twelve places of the payee's account or not), it is read as that number; one of more
    // than ten significant digits is not a Citibank account and is refused by name.
    const QString conta = numeroNoCampo(Nome, "a conta com dígito do beneficiário",
                                        soDigitos(QString(c.Conta() + c.ContaDigito)), 10);
    // The widths add up as 1 + 3 + 9 + 11 + 1 = 25. Dropping the first of the ten account digits
    // leaves the nine that are carried. Taking up to twelve characters of the our number lets one
    // that is too long show up as 26 positions and be refused below, not cut unnoticed; a number
    // shorter than eleven fails the same test.
    const QString livre = u'3' + padEsquerda(t.Carteira(), 3) + conta.mid(1) + t.NossoNumero().left(12)
        + CalcularDigitoVerificador(t);
    if (livre.size() != 25)
        throw Erro(QStringLiteral("%1: o campo livre do código de barras tem %2 posições, são 25 (carteira de 3, "
                                  "conta com dígito de 10 e nosso número de 11).")
                       .arg(Nome)
                       .arg(livre.size()));
    // The four leading characters are the bank's 745 and the currency digit 9. The helper does not
    // measure the free field, which is why its size is tested before this call.
    return CodigoBarrasComCampoLivre(u"7459", t, livre);
}

// ---------------------------------------------------------------- CNAB 240 records

const LayoutRegistro& TVORaBancoCitiBank::LayoutHeaderArquivo240()
{
    // Each row gives first column, width, format and field name or literal, and is laid over the
    // standard header. The payee code takes columns 33 to 52, followed by five zeros and a blank
    // up to column 58; the account then starts at 59. The literal bank name carries its own blanks
    // to fill the 30 columns.
    static const LayoutRegistro l("CITIBANK - header de arquivo", kPadraoHeaderArquivo240, {
                                                                                               {1, 3, F::Literal, "745"},
                                                                                               {33, 20, F::A, "CodigoCedente"},
                                                                                               {53, 5, F::Zeros, ""},
                                                                                               {58, 1, F::Brancos, ""},
                                                                                               {71, 2, F::Brancos, ""},
                                                                                               {73, 30, F::T, "Nome"},
                                                                                               {103, 30, F::Literal, "CITIBANK                      "},
                                                                                               {164, 3, F::Literal, "040"},
                                                                                               {167, 5, F::Literal, "01600"},
                                                                                           });
    return l;
}

const LayoutRegistro& TVORaBancoCitiBank::LayoutHeaderLote240()
{
    // The payee fields sit one column further right than in the file header: the code starts at 34
    // instead of 33 and the name at 74 instead of 73. Columns 184 to 191 are fixed zeros, and
    // GerarRegistroHeader240 sets no remittance number in this record.
    static const LayoutRegistro l("CITIBANK - header de lote", kPadraoHeaderLote240, {
                                                                                         {1, 3, F::Literal, "745"},
                                                                                         {14, 3, F::Literal, "030"},
                                                                                         {34, 20, F::A, "CodigoCedente"},
                                                                                         {54, 5, F::Zeros, ""},
                                                                                         {59, 1, F::Brancos, ""},
                                                                                         {72, 2, F::Brancos, ""},
                                                                                         {74, 30, F::T, "Nome"},
                                                                                         {184, 8, F::Zeros, ""},
                                                                                     });
    return l;
}

const LayoutRegistro& TVORaBancoCitiBank::LayoutSegmentoP()
{
    // The twelve columns at 38 hold the eleven of the our number and its digit. The document
    // number goes out twice, in 10 columns at 63 and in 25 at 196. The literal 1 in columns 118
    // and 142 is written for every title, so one without interest or discount differs only in its
    // zero amounts and dates.
    static const LayoutRegistro l("CITIBANK - segmento P", kPadraoSegmentoP, {
                                                                                 {1, 3, F::Literal, "745"},
                                                                                 {18, 5, F::Zeros, ""},
                                                                                 {23, 1, F::Brancos, ""},
                                                                                 {36, 2, F::Brancos, ""},
                                                                                 {38, 12, F::A, "NossoNumero"},
                                                                                 {50, 8, F::Brancos, ""},
                                                                                 {58, 1, F::A, "Modalidade"},
                                                                                 {61, 1, F::A, "Emissao"},
                                                                                 {62, 1, F::Brancos, ""},
                                                                                 {63, 10, F::T, "NumeroDocumento"},
                                                                                 {73, 5, F::Brancos, ""},
                                                                                 {118, 1, F::Literal, "1"},
                                                                                 {119, 8, F::Zeros, ""},
                                                                                 {142, 1, F::Literal, "1"},
                                                                                 {196, 25, F::T, "NumeroDocumento2"},
                                                                                 {225, 3, F::Brancos, ""},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBancoCitiBank::LayoutSegmentoQ()
{
    // The guarantor's document takes fifteen columns as text, already filled by
    // GerarRegistroTransacao240. Columns 210 to 240 are fixed: nine zeros, then 22 blanks.
    static const LayoutRegistro l("CITIBANK - segmento Q", kPadraoSegmentoQ, {
                                                                                 {1, 3, F::Literal, "745"},
                                                                                 {152, 2, F::T, "UF"},
                                                                                 {155, 15, F::A, "CNPJCPFAvalista"},
                                                                                 {210, 9, F::Zeros, ""},
                                                                                 {219, 22, F::Brancos, ""},
                                                                             });
    return l;
}

const LayoutRegistro& TVORaBancoCitiBank::LayoutTrailerLote240()
{
    // The bank number is a literal here and in the other layouts of this bank, so the methods that
    // fill the records never set it.
    static const LayoutRegistro l("CITIBANK - trailer de lote", kPadraoTrailerLote240, {
                                                                                           {1, 3, F::Literal, "745"},
                                                                                       });
    return l;
}

const LayoutRegistro& TVORaBancoCitiBank::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("CITIBANK - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                                 {1, 3, F::Literal, "745"},
                                                                                             });
    return l;
}

// ---------------------------------------------------------------- CNAB 240 remittance

void TVORaBancoCitiBank::GerarRegistroHeader400(int, QStringList&) { recusarNaoImplementado("CNAB 400", Nome, Numero); }

// Returns the file header and the lot header as one text. The trailer counts on that pair being a
// single entry of the remittance.
QString TVORaBancoCitiBank::GerarRegistroHeader240(int NumeroRemessa)
{
    ValorTotalDocs = Currency();
    const TVORaCedente& c = Cedente();
    // Resolved once, before either record is built, so a payee without a valid kind is refused
    // with nothing written.
    const QString inscricao = inscricaoCedente(c, Nome);
    // The clock is read once so that the date is the same in both headers even when the file is
    // made around midnight.
    const QDateTime agora = Boleto().agora();
    Registro a(LayoutHeaderArquivo240());
    a.set("TipoInscricao", inscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .setSoDigitos("Conta", c.Conta())
        .set("Nome", c.Nome)
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa);
    Registro l(LayoutHeaderLote240());
    l.set("TipoInscricao", inscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .setSoDigitos("Conta", c.Conta())
        .set("Nome", c.Nome)
        .set("Data", data8Curto(agora.date()));
    return a.montar() + kQuebra + l.montar();
}

// Returns segments P and Q as one text, which the trailer counts as two records. An issuer without
// a code is refused before the face value reaches the total.
QString TVORaBancoCitiBank::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    QString emissao;
    if (c.ResponEmissao == tbCliEmite)
        emissao = QStringLiteral("2");
    else if (c.ResponEmissao == tbBancoEmite)
        emissao = QStringLiteral("1");
    else
        recusarSemCodigo(Nome, "o emissor do boleto",
                         c.ResponEmissao == tbBancoReemite          ? "tbBancoReemite"
                             : c.ResponEmissao == tbBancoNaoReemite ? "tbBancoNaoReemite"
                                                                    : "tbBancoPreEmite");
    static const CodigoRemessa kMovimentos[] = {
        {2, toRemessaBaixar},
        {4, toRemessaConcederAbatimento},
        {6, toRemessaAlterarVencimento},
        {7, toRemessaConcederDesconto},
        {9, toRemessaProtestar},
        {11, toRemessaSustarProtesto},
    };
    const QString movimento = codigoRemessa(kMovimentos, t.OcorrenciaOriginal.Tipo);
    const QDate& venc = t.Vencimento();
    // A protest date on or before the due date counts as no protest: code 3 and zero days. Due on
    // the 10th with protest on the 15th gives code 1 and 5 days.
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > venc;
    const QString especie = t.EspecieDoc.toUpper();
    // Numbering follows the title's place in the list, not a count of titles written: place 0
    // gives records 1 and 2, place 1 gives 3 and 4. Titles must therefore be written in list
    // order, none left out, for the sequence to have no gaps. The member passed along remembers
    // the last place, to avoid a search from the start.
    const qint64 i = posicaoNaLista(Boleto().ListadeBoletos, t, m_ultimaPosicao);
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    // An empty document becomes fifteen zeros, and that is the test for a title with no guarantor,
    // whatever kind or name was filled in.
    const QString avalista15 = padDireita(av.CNPJCPF.left(15), 15, u'0');
    const bool semAvalista = avalista15 == QString(15, u'0');
    QString endereco = s.Logradouro;
    if (!s.Numero.isEmpty())
        endereco += QStringLiteral(", ") + s.Numero;

    // Must happen once per title: the trailer writes this sum and has no other source for it.
    // Generating the same title twice would count it twice.
    ValorTotalDocs = ValorTotalDocs + t.ValorDocumento();

    Registro p(LayoutSegmentoP());
    p.set("Sequencia", 2 * i + 1)
        .set("Movimento", movimento)
        .setSoDigitos("Conta", c.Conta())
        .set("NossoNumero", t.NossoNumero() + CalcularDigitoVerificador(t))
        .set("Modalidade", c.Modalidade.isEmpty() ? QStringLiteral(" ") : c.Modalidade.left(1))
        .set("Emissao", emissao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(venc))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie == u"DM" || especie == u"DMI" ? "03" : "99")
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.ValorDesconto.isZero() ? QStringLiteral("00000000") : data8(venc))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("NumeroDocumento2", t.NumeroDocumento)
        .set("CodigoProtesto", protesto ? "1" : "3")
        .set("DiasProtesto", protesto ? diasCorridos(venc, t.DataProtesto()) : 0)
        .set("CodigoBaixa", t.DataBaixa.isValid() && t.DataBaixa > venc ? "1" : "2");

    // Repeats the movement code of segment P and takes the next number, so the two records stay a
    // pair.
    Registro q(LayoutSegmentoQ());
    q.set("Sequencia", 2 * i + 2)
        .set("Movimento", movimento)
        .set("TipoSacado", codigoPessoa(s.Pessoa))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", aparado(endereco))
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("TipoAvalista", semAvalista ? QStringLiteral("0") : codigoPessoa(av.TipoPessoa))
        .set("CNPJCPFAvalista", avalista15)
        .set("NomeAvalista", av.NomeAvalista);
    return p.montar() + kQuebra + q.montar();
}

// With one entry for the headers and one per title, each holding two records, three titles make 4
// entries: 8 records in the lot (its header, 6 segments, its trailer), 3 titles, and 10 records in
// the file.
QString TVORaBancoCitiBank::GerarRegistroTrailler240(QStringList& ARemessa)
{
    const qint64 itens = ARemessa.size();
    Registro lote(LayoutTrailerLote240());
    lote.set("QtdRegistros", 2 * itens).set("QtdTitulos", itens - 1).set("ValorTotal", centavosCurto(ValorTotalDocs));
    Registro arquivo(LayoutTrailerArquivo240());
    arquivo.set("QtdRegistros", 2 * itens + 2);
    // Cleared only after the lot trailer has taken the value.
    ValorTotalDocs = Currency();
    return lote.montar() + kQuebra + arquivo.montar();
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoCitiBank)

} // namespace quorel::bancos
