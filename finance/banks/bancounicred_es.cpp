// Unicred ES (136-8): what it changes from Unicred RS. Its headers, details and CNAB 400 reader;
// its CNAB 240 returns go through the engine's reader with a 19-digit our number.
#include "finance/banks/bancounicred.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// The our-number size a reader needs, back to the layout's own however the reading ends.
class TamanhoNossoNumeroDurante {
public:
    // While one of these lives, the layout accepts our numbers of another length; both return
    // readers hold one as a local. The initialiser keeps the old size in m_antes before the body
    // overwrites it, so nested uses would unwind in the right order.
    TamanhoNossoNumeroDurante(TVORaBancoClass& b, int tamanho)
        : m_b(b)
        , m_antes(b.TamanhoMaximoNossoNum)
    {
        m_b.TamanhoMaximoNossoNum = tamanho;
    }
    // Runs on a normal return and also when a reader throws, so a refused return file cannot leave
    // the wider size behind for the next remittance.
    ~TamanhoNossoNumeroDurante() { m_b.TamanhoMaximoNossoNum = m_antes; }
    // A copy would restore the size a second time, at a moment nobody chose, so copying and
    // assigning are both ruled out.
    TamanhoNossoNumeroDurante(const TamanhoNossoNumeroDurante&) = delete;
    TamanhoNossoNumeroDurante& operator=(const TamanhoNossoNumeroDurante&) = delete;

private:
    // Held by reference, so the layout object must outlive the guard; the readers meet this by
    // passing *this.
    TVORaBancoClass& m_b;
    int m_antes;
};

// Reads a six-digit date column. A field of zeros stands for no date and gives a null QDate
// without reaching lerData6, so "000000" in a title is an empty date and not an error.
QDate data400(LinhaRetorno v)
{
    if (paraInteiro(v) <= 0)
        return {};
    return lerData6(v);
}

} // namespace

// Each row gives start column (counted from 1), width, format and field name, laid over the
// standard file header. Widths must keep the columns contiguous: 172 + 3 = 175, 175 + 17 = 192,
// and 192 + 49 - 1 = 240, the end of the record. The trailing space in the literal is its 17th
// character.
const LayoutRegistro& TVORaBancoUnicredES::LayoutHeaderArquivo240()
{
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const LayoutRegistro l("Unicred ES - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                          {33, 20, F::Brancos, ""},
                                                                                                          {59, 14, F::N, "CodigoCedente"},
                                                                                                          {167, 5, F::N, "Densidade"},
                                                                                                          {172, 3, F::Literal, "000"},
                                                                                                          {175, 17, F::Literal, "REMESSA-PRODUCAO "},
                                                                                                          {192, 49, F::Brancos, ""},
                                                                                                      });
    return l;
}

// The account takes columns 60 to 72 and its digit column 73, so the two are set as separate
// fields. The last row fills 210 to 240 and closes the record.
const LayoutRegistro& TVORaBancoUnicredES::LayoutHeaderLote240()
{
    static const LayoutRegistro l("Unicred ES - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                    {34, 20, F::Brancos, ""},
                                                                                                    {60, 13, F::N, "Conta"},
                                                                                                    {73, 1, F::A, "DigitoConta"},
                                                                                                    {208, 2, F::Literal, "00"},
                                                                                                    {210, 31, F::Brancos, ""},
                                                                                                });
    return l;
}

// The our number has 11 columns, 193 to 203, because the 10 digits are written together with their
// check digit; the literal "00" then fills 204 and 205. The blanks of the last row end at column
// 394, which leaves the final six of the 400 columns to the standard detail.
const LayoutRegistro& TVORaBancoUnicredES::LayoutDetalhe400ES()
{
    static const LayoutRegistro l("Unicred ES - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                          {2, 5, F::N, "Agencia"},
                                                                                          {7, 1, F::A, "DigitoAgencia"},
                                                                                          {8, 12, F::N, "Conta"},
                                                                                          {25, 13, F::Zeros, ""},
                                                                                          {63, 3, F::Literal, "136"},
                                                                                          {66, 2, F::Literal, "00"},
                                                                                          {68, 25, F::Brancos, ""},
                                                                                          {93, 1, F::Literal, "0"},
                                                                                          {94, 1, F::A, "CodigoMulta"},
                                                                                          {95, 10, F::N, "ValorMulta"},
                                                                                          {105, 1, F::A, "CodigoJuros"},
                                                                                          {106, 1, F::Literal, "N"},
                                                                                          {107, 2, F::Brancos, ""},
                                                                                          {111, 10, F::A, "SeuNumeroCurto"},
                                                                                          {140, 10, F::Zeros, ""},
                                                                                          {150, 1, F::A, "CodigoDesconto"},
                                                                                          {157, 1, F::Literal, "0"},
                                                                                          {158, 1, F::A, "CodigoProtesto"},
                                                                                          {159, 2, F::N, "DiasProtesto"},
                                                                                          {180, 13, F::N, "ValorDescontoAntDia"},
                                                                                          {193, 11, F::N, "NossoNumero"},
                                                                                          {204, 2, F::Literal, "00"},
                                                                                          {221, 14, F::N, "CNPJCPF"},
                                                                                          {335, 20, F::T, "Cidade"},
                                                                                          {355, 2, F::A, "UF"},
                                                                                          {357, 38, F::Brancos, ""},
                                                                                      });
    return l;
}

TVORaBancoUnicredES::TVORaBancoUnicredES(TVORaBanco* AOwner)
    : TVORaBancoUnicredRS(AOwner)
{
    Numero = 136;
    Digito = 8;
    Nome = QStringLiteral("UNICRED DO BRASIL");
    // This is the size for remittances, without the check digit. The two return readers widen it
    // for a while, to 19 and to 17, because the columns they read are longer.
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 10;
    TamanhoCarteira = 2;
    CodParametroMovimento = QStringLiteral("000");
    CodigosMoraAceitos = QStringLiteral("125");
    ModuloMultiplicadorFinal = 9;
    // Setting this to 944 is also understood: it selects the short bank name in the headers, and
    // the lot header still writes 44.
    LayoutVersaoLote = 44;
    LayoutVersaoArquivo = 85;
    m_variante240 = {true, true, true, true};
}

// The check digit's input is the our number alone, with no wallet or agency in front of it.
QString TVORaBancoUnicredES::DefineNumeroDocumentoModulo(const TVORaTitulo& t) { return t.NossoNumero(); }

// The digit is calculated afresh on each call and joined with a hyphen, so the text follows the
// title's current our number.
QString TVORaBancoUnicredES::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

// Whatever is neither a fixed value nor a percentage becomes "3", the same code the detail writes
// for a title without a fine.
QString TVORaBancoUnicredES::CodMultaToStr(TVORaCodigoMulta c)
{
    return c == cmValorFixo ? QStringLiteral("1") : c == cmPercentual ? QStringLiteral("2")
                                                                      : QStringLiteral("3");
}

// The amount decides before the kind does: cjTaxaMensal with a value of zero gives "5" and not
// "2", so a rate code is never sent beside an empty amount. Kinds outside the four listed also
// give "5".
QString TVORaBancoUnicredES::CodJurosToStr(TVORaCodigoJuros c, Currency valor)
{
    if (valor.isZero())
        return QStringLiteral("5");
    switch (c) {
    case cjValorDia: return QStringLiteral("1");
    case cjTaxaMensal: return QStringLiteral("2");
    case cjValorMensal: return QStringLiteral("3");
    case cjTaxaDiaria: return QStringLiteral("4");
    default: return QStringLiteral("5");
    }
}

// Only a fixed-value discount has a code here; every other kind is sent as "0".
QString TVORaBancoUnicredES::CodDescontoToStr(TVORaCodigoDesconto c)
{
    return c == cdValorFixo ? QStringLiteral("1") : QStringLiteral("0");
}

// Shared by the CNAB 240 and CNAB 400 headers, so both switch to the short name under the same
// condition.
QString TVORaBancoUnicredES::nomeNosHeaders() const
{
    return LayoutVersaoLote == 944 ? QStringLiteral("UNICRED") : Nome;
}

void TVORaBancoUnicredES::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    // The engine's header writes the class's name; the lot version 944 asks for the short one,
    // and the class gets its own back whatever happens to the header.
    struct Restaurar {
        // The first member is a reference to the field and the second a copy of its text. Were
        // both references, the destructor would put back the short name instead of the original.
        QString& nome;
        QString antes;
        ~Restaurar() { nome = antes; }
    } restaurar {Nome, Nome};
    // Must follow the construction of restaurar, which has to copy the name before this line
    // changes it.
    Nome = nomeNosHeaders();
    TVORaBancoClass::GerarRegistroHeader400(NumeroRemessa, ARemessa);
}

QString TVORaBancoUnicredES::GerarRegistroHeader240(int NumeroRemessa)
{
    // The lot's counters and total start again with each header, so a second file made by the same
    // object does not carry on the sums of the first.
    QtdRegsLote = 0;
    QtdRegsCobranca = 0;
    VlrRegsCobranca = Currency();
    TVORaCedente& c = Cedente();
    // A two-character account digit also carries the combined agency and account digit. With "12"
    // and no combined digit given, "2" is stored in the assignor, where it stays after the header
    // is done. A combined digit already filled in is left alone.
    if (c.ContaDigito.size() > 1 && c.DigitoVerificadorAgenciaConta.trimmed().isEmpty())
        c.DigitoVerificadorAgenciaConta = c.ContaDigito.right(1);
    // The clock is read once for both records, so the file header and the lot header cannot show
    // different dates when the call crosses midnight.
    const QDateTime agora = Boleto().agora();
    Registro a(LayoutHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", DefineCampoDigitoAgencia())
        .set("CodigoCedente", aparado(c.CodigoCedente))
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", nomeNosHeaders())
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo)
        .set("Densidade", DensidadeGravacao.isEmpty() ? QStringLiteral("0") : DensidadeGravacao);
    Registro l(LayoutHeaderLote240());
    l.set("Banco", Numero)
        .set("VersaoLote", LayoutVersaoLote == 944 ? 44 : LayoutVersaoLote)
        .set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", DefineCampoDigitoAgencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", DefineCampoDigitoConta())
        .set("NomeCedente", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")));
    // One string carries two records, file header first and lot header second, parted by a line
    // feed.
    return a.montar() + u'\n' + l.montar();
}

void TVORaBancoUnicredES::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // The flag overrides the code the title came with, and the change remains in the title. It has
    // to come before codigoMulta is worked out below.
    if (t.MultaValorFixo)
        t.CodigoMulta = cmValorFixo;
    QString nn, dv;
    // Fills nn and dv, which the detail later joins into its 11-column our number.
    ValidaNossoNumeroResponsavel(nn, dv, t);
    // PercentualMulta is the test for both kinds of fine. At zero the code is "3" and the value
    // "0", even when the title is marked as a fixed fine.
    const bool multa = t.PercentualMulta > 0;
    const QString codigoMulta = multa ? CodMultaToStr(t.CodigoMulta) : QStringLiteral("3");
    QString valorMulta = QStringLiteral("0");
    if (multa && codigoMulta == QLatin1String("1"))
        valorMulta = valorMulta240(t);
    else if (multa && codigoMulta == QLatin1String("2"))
        valorMulta = QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)));
    // Protest needs both a valid date and a positive number of days; failing either, the detail
    // gets code "3" and zero days.
    const bool protesto = t.DataProtesto().isValid() && t.DiasDeProtesto() > 0;
    // Kept in a variable because it is used twice: as the record's movement code and to decide on
    // the rebate, whose amount is written only for movement "04" and is "0" for the others.
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    // A discount date before 2000 counts as no date and is written as "0".
    const bool desconto2000 = t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1);

    Registro r(LayoutDetalhe400ES());
    // Agency and account pass through an integer, which drops punctuation and leading zeros:
    // "0123-4" becomes "1234". The layout's numeric columns then take the plain number.
    r.set("Agencia", QString::number(paraInteiro(soDigitos(c.Agencia()))))
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", QString::number(paraInteiro(soDigitos(c.Conta()))))
        .set("DigitoConta", c.ContaDigito)
        .set("Carteira", QString::number(paraInteiro(t.Carteira().trimmed())))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoMulta", codigoMulta)
        .set("ValorMulta", valorMulta)
        .set("CodigoJuros", CodJurosToStr(t.CodigoMoraJuros, t.ValorMoraJuros))
        .set("Ocorrencia", movimento)
        .set("SeuNumeroCurto", t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("CodigoDesconto", CodDescontoToStr(t.CodigoDesconto))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("CodigoProtesto", protesto ? DefineCodigoProtesto(t) : QStringLiteral("3"))
        .set("DiasProtesto", protesto ? t.DiasDeProtesto() : 0)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", desconto2000 ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDescontoAntDia", centavosCurto(t.ValorDescontoAntDia))
        .set("NossoNumero", nn + dv)
        .set("ValorAbatimento", movimento == QLatin1String("04") ? centavos(t.ValorAbatimento) : QStringLiteral("0"))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPF", s.CNPJCPF);
    // The sequence is taken before this record is appended, hence the + 1: with only the header in
    // the list, the size is 1 and the first title gets 2.
    enderecoSacado400(r, s)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// ---------------------------------------------------------------- returns

int TVORaBancoUnicredES::DefinePosicaoNossoNumeroRetorno() { return Boleto().LayoutRemessa == c240 ? 39 : 71; }

// In CNAB 240 the title's own number and its document number are both read from columns 59 to 73;
// CNAB 400 keeps the columns of Unicred RS.
LinhaRetorno TVORaBancoUnicredES::DefineSeuNumeroRetorno(LinhaRetorno linha)
{
    return Boleto().LayoutRemessa == c240 ? posicao(linha, 59, 15) : TVORaBancoUnicredRS::DefineSeuNumeroRetorno(linha);
}

LinhaRetorno TVORaBancoUnicredES::DefineNumeroDocumentoRetorno(LinhaRetorno linha)
{
    return Boleto().LayoutRemessa == c240 ? posicao(linha, 59, 15) : TVORaBancoUnicredRS::DefineNumeroDocumentoRetorno(linha);
}

// Column 18 tells a person ("1") from a company. The number's field ends at column 32 in both
// cases, so the 11 digits of a CPF start at 22, past three columns of filling, while the 14 of a
// CNPJ start at 19.
QString TVORaBancoUnicredES::DefinerCnpjCPFRetorno240(LinhaRetorno linha)
{
    return posicao(linha, 18, 1) == u"1" ? posicao(linha, 22, 11).toString() : posicao(linha, 19, 14).toString();
}

// Adds the complement in columns 214 to 221 to the title's reasons. The lambda supplies the text
// through CodComplementoMovimento, the same lookup and the same key 0 that the CNAB 400 reader
// uses.
void TVORaBancoUnicredES::DefineRejeicaoComplementoRetorno(LinhaRetorno linha, TVORaTitulo& t, MemoriaDoRetorno& memoria)
{
    const CampoCurto codigo(posicao(linha, 214, 8).trimmed());
    memoria.acrescentarMotivo(t, codigo,
                              memoria.porCodigo(0, codigo, [](QStringView c) { return CodComplementoMovimento(c.toString()); }));
}

void TVORaBancoUnicredES::LerRetorno240(const LinhasRetorno& ARetorno)
{
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this line and
    // put the old size back before the inherited reader starts.
    const TamanhoNossoNumeroDurante tamanho(*this, 19);
    TVORaBancoUnicredRS::LerRetorno240(ARetorno);
}

// The header is checked first, then the first detail supplies the assignor's data, and only then
// are the titles read. The list needs at least one line, since first() has no answer for an empty
// one.
void TVORaBancoUnicredES::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(posicao(h, 77, 3));
    const QString codigoEmpresa = posicao(h, 108, 14).trimmed().toString();
    const QString nomeCedente = posicao(h, 47, 30).trimmed().toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 101, 7)));
    // A date of zeros leaves the DataArquivo already in the object as it was.
    if (paraInteiro(posicao(h, 95, 6)) > 0)
        b.DataArquivo = lerData6(posicao(h, 95, 6));
    // Also protects the at(1) below and keeps the size passed to Reservar from going negative.
    if (ARetorno.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));

    const LinhaRetorno d1 = ARetorno.at(1);
    const bool fisica = paraInteiro(posicao(d1, 2, 2)) == 1;
    const QString agencia = posicao(d1, 18, TamanhoAgencia).trimmed().toString();
    const QString conta = posicao(d1, 23, 8).trimmed().toString();
    const QString digitoConta = posicao(d1, 31, 1).toString();
    // Both numbers end at column 17: a CPF is the last 11 of the 14 columns that a CNPJ fills from
    // column 4.
    const QString cnpj = (fisica ? posicao(d1, 7, 11) : posicao(d1, 4, 14)).trimmed().toString();
    ValidarDadosRetorno(agencia, conta, QString());
    TVORaCedente& c = b.Cedente;
    // The configured code is padded to the 14 columns of the header field before comparing. The
    // check is skipped when the assignor is to be taken from the file, as there is then nothing to
    // compare with.
    if (!b.LeCedenteRetorno && codigoEmpresa != padEsquerda(c.CodigoCedente, 14))
        throw Erro(QStringLiteral("Código da Empresa do arquivo inválido"));
    c.TipoInscricao = fisica ? pFisica : pJuridica;
    if (b.LeCedenteRetorno) {
        // A number the setter refuses does not stop the reading; the remaining assignor fields are
        // still filled.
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

    // The old titles go only after the checks above have passed, so a file refused by them leaves
    // the list untouched.
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    // Matches the 17 columns, 46 to 62, that setNossoNumero gets for each title below.
    const TamanhoNossoNumeroDurante tamanho(*this, 17);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Starts after the header and stops before the last line, the trailer. Lines in between that
    // do not begin with '1' are skipped, so the list may end up shorter than what was reserved.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 280, 26));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        t.OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, Nome));
        const CampoCurto complemento(posicao(l, 319, 8));
        memoria.acrescentarMotivo(t, complemento,
                                  memoria.porCodigo(0, complemento, [](QStringView codigoLido) { return CodComplementoMovimento(codigoLido.toString()); }));
        t.DataOcorrencia = data400(posicao(l, 111, 6));
        t.setVencimento(data400(posicao(l, 147, 6)));
        // The template argument is the column width: 13 from column 153 ends at 165, just before
        // the paying bank at 166.
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorRecebido = lerValorFixo<13>(l, 306);
        t.ValorPago = lerValorFixo<13>(l, 254);
        t.setNossoNumero(posicao(l, 46, 17), textos);
        t.ValorDespesaCobranca = lerValor(posicao(l, 182, 7));
        t.Liquidacao.Banco = static_cast<int>(paraInteiro(posicao(l, 166, 3), nullptr, -1));
        t.Liquidacao.Agencia = textos.texto(posicao(l, 169, 4));
        t.Liquidacao.Origem.clear();
        t.DataCredito = data400(posicao(l, 176, 6));
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoUnicredES)

} // namespace quorel::bancos
