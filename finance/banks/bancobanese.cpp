/*
 * Builds Banese's 25-digit barcode key and writes and reads the bank's CNAB files. The CNAB 240
 * remittance runs in a fixed order: the header call clears the counters, each title call adds to
 * them, and the trailer call writes the totals and clears them again. The CNAB 240 return checks
 * and reads the headers, then hands two callbacks to the shared title reader, which calls them
 * segment by segment. CNAB 400 is left to the routines shared by the state banks, which get only
 * the account text, the movement code, an interest flag and a few settings from here.
 */
#include "finance/banks/bancobanese.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/banese.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/banese.inc"

// Each layout takes a standard record and lays the listed fields over it, by 1-based position,
// width, format and then a field name or fixed text. Names that are set later but not listed here,
// such as Banco or CNPJCPF, come from the standard record.
const LayoutRegistro& baneseHeaderArquivo240()
{
    // A function-local static is built on the first call and kept, so every record written shares
    // one layout and nothing depends on the order in which static objects of different files are
    // initialised.
    static const LayoutRegistro l("Banese - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                      {33, 20, F::N, "Convenio"},
                                                                                                      {58, 1, F::N, "DigitoAgencia"},
                                                                                                      {71, 1, F::N, "DigitoConta"},
                                                                                                      {103, 30, F::Literal, "BANESE                        "},
                                                                                                      {164, 3, F::Literal, "101"},
                                                                                                      {172, 20, F::Brancos, ""},
                                                                                                      {192, 20, F::R, "Ambiente"},
                                                                                                      {212, 29, F::Brancos, ""},
                                                                                                  });
    return l;
}

const LayoutRegistro& baneseHeaderLote240()
{
    // Position 14 takes a fixed "060" here, while the agreement, the check digits and the payee's
    // name are filled in from the same payee data as the file header. Keep the two headers in step
    // when a field changes.
    static const LayoutRegistro l("Banese - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                {14, 3, F::Literal, "060"},
                                                                                                {34, 20, F::N, "Convenio"},
                                                                                                {59, 1, F::N, "DigitoAgencia"},
                                                                                                {72, 1, F::N, "DigitoConta"},
                                                                                                {74, 30, F::R, "NomeCedente"},
                                                                                            });
    return l;
}

const LayoutRegistro& baneseSegmentoR()
{
    // Positions 18 to 65 and 200 to 228 are zeros and 90 to 199 are blanks. Positions 66 to 89 are
    // left to the standard segment, as are the others not covered here.
    static const LayoutRegistro l("Banese - segmento R", kPadraoSegmentoR, {
                                                                               {18, 48, F::Zeros, ""},
                                                                               {90, 110, F::Brancos, ""},
                                                                               {200, 29, F::Zeros, ""},
                                                                           });
    return l;
}

const LayoutRegistro& baneseTrailerLote240()
{
    static const LayoutRegistro l("Banese - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                  {30, 17, F::N, "ValorTitulos"},
                                                                                              });
    return l;
}

const LayoutRegistro& baneseTrailerArquivo240()
{
    // The empty list takes the standard record as it stands; only the name is the bank's own.
    static const LayoutRegistro l("Banese - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {});
    return l;
}

// Position 018 of both headers: a payee neither person nor company has no code there.
QString baneseTipoInscricao(const TVORaCedente& c, const QString& banco)
{
    if (c.TipoInscricao == pFisica)
        return QStringLiteral("1");
    if (c.TipoInscricao == pJuridica)
        return QStringLiteral("2");
    // This call must not return, because no value follows it: a payee without a code stops the
    // remittance here instead of getting a made-up one.
    recusarSemCodigo(banco, "o tipo de inscrição do beneficiário", c.TipoInscricao == pOutras ? "pOutras" : "pNenhum");
}

// Picks two characters each for day, month and year from 1-based positions. The caller points the
// year past its century: for "25122024" at 192 the positions are 192, 194 and 198, and the result
// is "251224".
QString baneseData6(LinhaRetorno l, int dia, int mes, int ano)
{
    return l.mid(dia - 1, 2) + l.mid(mes - 1, 2) + l.mid(ano - 1, 2);
}

} // namespace

const LayoutRegistro& TVORaBancoBanese::LayoutSegmentoP()
{
    // Positions 58 to 62 are one fixed text, "11122", so no data of the title reaches them, and
    // position 240 always holds "1". The juros fields are listed here with their own formats
    // because the title code may hand them over empty.
    static const LayoutRegistro l("Banese - segmento P", kPadraoSegmentoP, {
                                                                               {23, 1, F::N, "DigitoAgencia"},
                                                                               {36, 1, F::N, "DigitoConta"},
                                                                               {38, 20, F::N, "NossoNumero"},
                                                                               {58, 5, F::Literal, "11122"},
                                                                               {107, 2, F::N, "Especie"},
                                                                               {118, 1, F::A, "CodigoJuros"},
                                                                               {119, 8, F::N, "DataJuros"},
                                                                               {127, 15, F::N, "ValorJuros"},
                                                                               {196, 25, F::N, "SeuNumero"},
                                                                               {240, 1, F::Literal, "1"},
                                                                           });
    return l;
}

const LayoutRegistro& TVORaBancoBanese::LayoutSegmentoQ()
{
    // The widths of the R fields here (40, 40, 15, 15, 2 and 40) are repeated as cuts where the
    // segment is filled. Change both together.
    static const LayoutRegistro l("Banese - segmento Q", kPadraoSegmentoQ, {
                                                                               {34, 40, F::R, "NomeSacado"},
                                                                               {74, 40, F::R, "Endereco"},
                                                                               {114, 15, F::R, "Bairro"},
                                                                               {137, 15, F::R, "Cidade"},
                                                                               {152, 2, F::R, "UF"},
                                                                               {170, 40, F::R, "NomeAvalista"},
                                                                               {213, 20, F::Zeros, ""},
                                                                               {233, 8, F::Brancos, ""},
                                                                           });
    return l;
}

TVORaBancoBanese::TVORaBancoBanese(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // These sizes are tied to the barcode key: 2 for the agency, 9 for the account with its digit
    // and 9 for the our number, plus the three of "047", give its 23 digits. The key's own checks
    // use the literals 2 and 9, so a change here has to be made there too.
    Digito = 7;
    Nome = QStringLiteral("Banese");
    Numero = 47;
    TamanhoMaximoNossoNum = 9;
    TamanhoAgencia = 2;
    TamanhoConta = 9;
    TamanhoCarteira = 2;
}

QString TVORaBancoBanese::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulo keeps its settings between calls, so the standard ones are put back before the new
    // text goes in.
    Modulo.CalculoPadrao();
    // The digit covers three characters of agency and the last eight of the our number: agency
    // "12" and our number "0012345678" give "012" and "12345678", weighed together as
    // "01212345678".
    Modulo.setDocumento(padEsquerda(Cedente().Agencia(), 3).left(3) + t.NossoNumero().right(8));
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal());
}

QString TVORaBancoBanese::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    QString n = soDigitos(QString(t.NossoNumero().trimmed() + CalcularDigitoVerificador(t).trimmed()));
    // Leading zeros go before the cut to nine, or they would push the last digits out. Our number
    // "0000012345" with digit 6 is "00000123456", then "123456", and leaves as "000123456". The
    // loop stops at one character, so a number of zeros alone keeps one zero to pad.
    while (n.size() > 1 && n.startsWith(u'0'))
        n.remove(0, 1);
    return padEsquerda(n, TamanhoMaximoNossoNum).left(TamanhoMaximoNossoNum);
}

// Joins agency, account, our number and bank, in that order, and appends two check digits worked
// out over those 23, which fills the 25 positions of a barcode's free field.
QString TVORaBancoBanese::CalcularCampoASBACE(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // The key is weighed by position: a 2-character agency and a 9-digit account field are what
    // make it 23 digits, so anything else is refused by name before weighing.
    const QString agencia = c.Agencia().trimmed();
    exigirDigitos(Nome, "a agência", agencia, 2);
    // The account must be digits alone before it is turned into a number on the next line.
    exigirDigitos(Nome, "a conta", c.Conta().trimmed());
    // Going through a number drops leading zeros, so an account stored wider than eight still
    // fits: "0000012345" with digit 6 becomes "00012345" and then "000123456". The check that
    // follows also catches a missing or non-numeric account digit.
    const QString conta = QString(padEsquerda(QString::number(paraInteiro(c.Conta().trimmed())), 8) + c.ContaDigito.trimmed()).left(9);
    exigirDigitos(Nome, "a conta com o dígito", conta, 9);
    const QString chave = agencia + conta + MontarCampoNossoNumero(t).trimmed() + QStringLiteral("047");
    return chave + digitosASBACE(chave);
}

QString TVORaBancoBanese::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // The key is kept because GetASBACE has no title to work from. It shows the key of the last
    // title that passed through here, so this must run for a title before its key is printed.
    m_asbace = CalcularCampoASBACE(t);
    return m_asbace;
}

QString TVORaBancoBanese::GetASBACE() const
{
    // Splits the 25 digits into six groups of four and a last one of a single digit, taken at
    // offset 24, with spaces between them.
    QStringList g;
    for (int i = 0; i < 25; i += 4)
        g.append(m_asbace.mid(i, i == 24 ? 1 : 4));
    return g.join(u' ');
}

QString TVORaBancoBanese::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // The account is rebuilt to eight digits as in the barcode key, so both show the same number:
    // agency "12", account "345" and digit "6" give "12/000003456".
    return c.Agencia() + u'/' + padEsquerda(QString::number(paraInteiro(c.Conta().trimmed())), 8) + c.ContaDigito;
}

QString TVORaBancoBanese::CodigoLiquidacao_Descricao(int codigo)
{
    // A channel that is not listed gives an empty text, not an error.
    switch (codigo) {
    case 2: return QStringLiteral("Casa Lotérica");
    case 3: return QStringLiteral("Agências CAIXA");
    case 4: return QStringLiteral("Compensação Eletrônica");
    case 5: return QStringLiteral("Compensação Convencional");
    case 6: return QStringLiteral("Internet Banking");
    case 7: return QStringLiteral("Correspondente Bancário");
    case 8: return QStringLiteral("Em Cartório");
    default: return {};
    }
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoBanese::TabelaDeOcorrencias() { return {&ocorrenciasEstaduais(c240)}; }

QString TVORaBancoBanese::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // A refusal is looked up in the state banks' own list first; only when that has no text is
    // motivoRejeicao asked, with no table of the bank's. Write-offs, settlements and tariffs go
    // straight to the shared reasons, and other kinds have no text.
    if (t == toRetornoRegistroRecusado || t == toRetornoEntradaRejeitadaCarne) {
        const QString texto = rejeicaoEstadual(codigo);
        return texto.isEmpty() ? motivoRejeicao({}, t, codigo) : texto;
    }
    if (t == toRetornoBaixado || t == toRetornoLiquidado || t == toRetornoTarifaOcorrencias)
        return motivoRejeicao({motivosEstaduais()}, t, codigo);
    return {};
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaBancoBanese::GerarRegistroHeader240(int NumeroRemessa)
{
    // A new file starts its counts afresh, whatever a remittance stopped halfway left behind.
    QtRegLote = 0;
    RegLote = 0;
    ValorTotalDocs = Currency();
    const TVORaCedente& c = Cedente();
    const QDateTime agora = Boleto().agora();
    const QString tipo = baneseTipoInscricao(c, Nome);
    // An agency without a check digit is sent as "0" in both headers.
    const QString digitoAgencia = c.AgenciaDigito.isEmpty() ? QStringLiteral("0") : c.AgenciaDigito;
    Registro a(baneseHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", digitoAgencia)
        .set("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("Data", agora.date().toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Ambiente", Boleto().Homologacao ? "REMESSA-TESTE" : "REMESSA-PRODUCAO");
    Registro l(baneseHeaderLote240());
    l.set("Banco", Numero)
        .set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", digitoAgencia)
        .set("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome.left(30))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.date().toString(QStringLiteral("ddMMyyyy")));
    // Both headers leave as one text of two lines, which is why the trailer counts them as a
    // single item of the remittance.
    return a.montar() + QStringLiteral("\r\n") + l.montar();
}

QString TVORaBancoBanese::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // The title's value enters the lot total here, so this must run exactly once per title between
    // header and trailer; a second call for the same title would inflate both the total and the
    // record count.
    ValorTotalDocs += t.ValorDocumento();
    ++RegLote;
    const QString movimento = TVORaBancoClass::TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const QString nn = soDigitos(t.NossoNumero());
    const bool protesto = t.DataProtesto().isValid() && t.DiasDeProtesto() > 0;
    // A write-off date counts only when it falls after the due date. Code "2" is left for a title
    // that has a protest date after its due date and no such write-off date; all others get "1".
    // Without a counted write-off date the days are 60, whichever code was chosen.
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    const bool codigoBaixa1 = !t.DataProtesto().isValid() || t.DataProtesto() <= t.Vencimento() || baixa;
    const bool juros = t.ValorMoraJuros > Currency();
    const bool desconto = t.ValorDesconto > Currency();
    // A kind of document without a CNAB 240 code comes back as zero and is sent as 99.
    const int especie = especieCnab240(t.EspecieDoc.toUpper());
    Registro p(LayoutSegmentoP());
    // Every record of the lot has its own number, one after another, as the lot trailer counts
    // them; three records of a title sharing one number read as two records missing.
    p.set("Banco", Numero)
        .set("Sequencia", QtRegLote + 1)
        .set("Movimento", movimento)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .set("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NossoNumero", nn.mid(2, 17))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie ? especie : 99)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoJuros", t.CodigoMora().isEmpty() ? (juros ? QStringLiteral("1") : QStringLiteral("3")) : t.CodigoMora().left(1))
        .set("DataJuros", juros && t.DataMoraJuros.isValid() ? data8(t.DataMoraJuros) : QString())
        .set("ValorJuros", juros ? centavos(t.ValorMoraJuros) : QString())
        .set("CodigoDesconto", desconto ? "1" : "0")
        .set("DataDesconto", desconto ? data8(t.DataDesconto) : QString())
        .set("ValorDesconto", desconto ? centavos(t.ValorDesconto) : QString())
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set("CodigoProtesto", protesto ? "1" : "3")
        .set("DiasProtesto", protesto ? t.DiasDeProtesto() : 0)
        .set("CodigoBaixa", codigoBaixa1 ? "1" : "2")
        .set("DiasBaixa", baixa ? diasCorridos(t.Vencimento(), t.DataBaixa) : 60);
    // The count rises after each segment is filled, and the sequence is the count plus one: the
    // first title takes 1, 2 and 3, the second 4, 5 and 6. Moving this line would repeat or skip a
    // number.
    ++QtRegLote;
    const TVORaSacadoAvalista& av = t.Sacado().SacadoAvalista;
    // Names and addresses are cut to the widths in the segment Q layout before they are set.
    const auto corte = [](const QString& s, int n) { return s.left(n); };
    Registro q(LayoutSegmentoQ());
    q.set("Banco", Numero)
        .set("Sequencia", QtRegLote + 1)
        .set("Movimento", movimento)
        .set("TipoSacado", t.Sacado().Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", corte(t.Sacado().NomeSacado, 40))
        .set("Endereco", corte(t.Sacado().Logradouro + u' ' + t.Sacado().Numero + u' ' + t.Sacado().Complemento, 40))
        .set("Bairro", corte(t.Sacado().Bairro, 15))
        .set("CEP", cep8Curto(t.Sacado().CEP))
        .set("Cidade", corte(t.Sacado().Cidade, 15))
        .set("UF", corte(t.Sacado().UF, 2))
        .set("TipoAvalista", av.NomeAvalista.isEmpty() ? "0" : av.TipoPessoa == pJuridica ? "2"
                                                                                          : "1")
        .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
        .set("NomeAvalista", corte(av.NomeAvalista, 40));
    ++QtRegLote;
    // Segment R is written even when there is no fine, with code "0" and empty date and value, so
    // a title is always three records. A fine without a date of its own starts the day after the
    // due date.
    const bool multa = t.PercentualMulta > 0;
    Registro r(baneseSegmentoR());
    r.set("Banco", Numero)
        .set("Sequencia", QtRegLote + 1)
        .set("Movimento", movimento)
        .set("CodigoMulta", multa ? (t.MultaValorFixo ? "1" : "2") : "0")
        .set("DataMulta", multa ? data8(t.DataMulta.isValid() ? t.DataMulta : t.Vencimento().addDays(1)) : QString())
        .set("ValorMulta", multa ? QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0))) : QString());
    ++QtRegLote;
    return p.montar() + QStringLiteral("\r\n") + q.montar() + QStringLiteral("\r\n") + r.montar();
}

QString TVORaBancoBanese::GerarRegistroTrailler240(QStringList& ARemessa)
{
    Registro l(baneseTrailerLote240());
    l.set("Banco", Numero)
        .set("QtdRegistros", QtRegLote + 2)
        .set("QtdTitulos", static_cast<int>(ARemessa.size()) - 1)
        .set("ValorTitulos", centavosCurto(ValorTotalDocs));
    Registro a(baneseTrailerArquivo240());
    a.set("Banco", Numero).set("QtdRegistros", QtRegLote + 4);
    QtRegLote = 0;
    RegLote = 0;
    ValorTotalDocs = Currency();
    return l.montar() + QStringLiteral("\r\n") + a.montar();
}

void TVORaBancoBanese::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The bank code is checked before anything is stored, so another bank's file leaves the boleto
    // and the payee untouched.
    if (posicao(h, 1, 3) != u"047")
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    const LinhaRetorno lote = ARetorno.value(1);
    const QString nome = posicao(h, 73, 30).trimmed().toString();
    const QString agencia = posicao(h, 53, 5).trimmed().toString();
    const QString conta = posicao(h, 59, 5).trimmed().toString();
    const QString digito = posicao(h, 64, 1).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    // A date of zeros means none was given, and the boleto keeps the date it already had.
    if (baneseData6(lote, 192, 194, 198) != QLatin1String("000000"))
        b.DataArquivo = lerData6(baneseData6(lote, 192, 194, 198));
    if (baneseData6(lote, 200, 202, 206) != QLatin1String("000000"))
        b.DataCreditoLanc = lerData6(baneseData6(lote, 200, 202, 206));
    TVORaCedente& c = b.Cedente;
    // The payee's type as it stands before the file is applied chooses the field: a company's
    // number is the last 14 of the 15 characters from 19, a person's is the 11 from 23.
    const QString cnpj = c.TipoInscricao == pJuridica ? posicao(lote, 19, 15).trimmed().right(14).toString()
                                                      : posicao(lote, 23, 11).trimmed().right(11).toString();
    // This comes before the block below overwrites the payee, so the check sees the payee as it
    // was set up and not data just copied from the same file.
    ValidarDadosRetorno(agencia, conta + digito, cnpj, true);
    if (b.LeCedenteRetorno) {
        c.TipoInscricao = paraInteiro(posicao(lote, 18, 1)) == 1 ? pFisica : pJuridica;
        c.Nome = nome;
        c.setCNPJCPF(cnpj);
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = digito;
        c.CodigoCedente = conta + digito;
    }

    // The titles' texts go into the file's shared texts, and kinds, reasons and settlement channels
    // are asked of the bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Fills a title from its segment T. The index counts from zero, so i + 1 is passed on as the
    // line number.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->SeuNumero = textos.texto(posicao(l, 106, 25).trimmed());
        t->NumeroDocumento = textos.texto(posicao(l, 59, 11));
        const int codigo = lerCodigoRetorno(posicao(l, 16, 2), i + 1, "Ocorrencia", 16, Nome);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        t->setSacadoDoRetorno(textos.texto(posicao(l, 149, 40)));
        // The due date is given as day, month and the last two digits of the year, the same shape
        // as the header dates, and zeros leave it unset here.
        const DataEmPartes vencimento(l, 74, 76, 80);
        if (vencimento.campo() != QLatin1String("000000"))
            t->setVencimento(lerData6(vencimento.campo()));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        t->setNossoNumero(posicao(l, 42, 15), textos);
        t->setCarteira(QStringView(CampoCurto(posicao(l, 40, 2))));
        if (codigo == 6 || codigo == 9 || codigo == 17)
            lerLiquidacaoModeloCaixa(l, *t, textos, memoria, [](int canal) { return CodigoLiquidacao_Descricao(canal); });
        // An our number's text is never zeros alone: a "your number" of zeros (or none) is the
        // our number's.
        const QString& seu = t->SeuNumero;
        // The test is also true for an empty text. It has to follow the reading of the our number,
        // which it copies, and it replaces the document number too, even if one was read.
        if (std::all_of(seu.begin(), seu.end(), [](QChar ch) { return ch == u'0'; })) {
            t->SeuNumero = t->NossoNumero();
            t->NumeroDocumento = t->NossoNumero();
        }
        // Only these occurrences have their reason read from position 214; a reason of zero means
        // none and is not added.
        if (codigo == 2 || codigo == 3 || codigo == 26 || codigo == 30) {
            const int r = lerCodigoRetorno(posicao(l, 214, 2), i + 1, "MotivoRejeicao", 214, Nome);
            if (r != 0)
                memoria.acrescentarMotivo(*t, QString::number(r), r);
        }
        const int bancoLiquidacao = static_cast<int>(paraInteiro(posicao(l, 97, 3), nullptr, -1));
        // A bank of zero is recorded as 104, and other values stay as read. These lines come after
        // the settlement reading above, so the bank, agency and emptied origin set here are the
        // ones that remain.
        t->Liquidacao.Banco = bancoLiquidacao == 0 ? 104 : bancoLiquidacao;
        t->Liquidacao.Agencia = textos.texto(posicao(l, 100, 5));
        t->Liquidacao.Origem.clear();
    };
    // Segment U brings dates and amounts, W a further reason; other segments are passed over. Each
    // date is tested by its first six digits, so one of zeros is skipped and the title keeps what
    // it had.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int i) {
        if (segmento == 'U') {
            if (paraInteiro(posicao(l, 138, 6)) != 0)
                t->DataOcorrencia = lerData8(posicao(l, 138, 8));
            if (paraInteiro(posicao(l, 146, 6)) != 0)
                t->DataCredito = lerData8(posicao(l, 146, 8));
            lerValoresSegmentoU(l, *t);
        } else if (segmento == 'W') {
            lerMotivoSegmentoW(l, i + 1, "MotivoRejeicao", *t, textos, memoria, Nome);
        }
    };
    // Titles are read only during this call. Both callbacks hold the texts and the memory by
    // reference, so those must be declared before them and live until it ends.
    lerTitulos240(b, ARetorno, false, segmentoT, outro);
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBancoBanese::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // The account is cut to eleven characters before punctuation is removed, so a dash uses up one
    // place: "1234567890-12" gives "1234567890". The detail record below builds it the same way,
    // and the two must stay alike.
    gerarHeaderEstadual400(*this, soDigitos(Cedente().Conta().trimmed().left(11)), ARemessa);
}

void TVORaBancoBanese::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    gerarDetalheEstadual400(*this, t,
                            {soDigitos(Cedente().Conta().trimmed().left(11)),
                             codigoRemessa(kBaneseRemessa400, t.OcorrenciaOriginal.Tipo),
                             t.ValorMoraJuros > Currency() ? QStringLiteral("0") : QStringLiteral("9")},
                            ARemessa);
}

void TVORaBancoBanese::LerRetorno400(const LinhasRetorno& ARetorno) { lerRetornoEstadual400(*this, ARetorno, 378, 4, false); }

QUOREL_CLASSE_DE_BANCO(TVORaBancoBanese)

} // namespace quorel::bancos
