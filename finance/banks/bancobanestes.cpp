/*
 * Gives bank 021 its own rules for payment slips: the check digits of the our number, the 25-digit
 * bar code key, and the remittance and return files in CNAB 240 and CNAB 400. In a 240 remittance
 * the header comes first, because it clears the record sequence and the portfolio totals; each
 * title then adds four records and its value, and the trailer writes the sums. A 240 return is
 * walked by lerTitulos240, which calls back the lambdas of LerRetorno240 for each line and
 * segment. The 400 records are left to routines shared with other state banks, which receive only
 * what differs here.
 */
#include "finance/banks/bancobanestes.h"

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

// The tables' rows are data, in tabelas/banestes.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/banestes.inc"

// A row gives the first place (counted from 1), the width, the format and the fixed text or field
// name, and is laid over the standard record passed before it. The object is a local static, so it
// is built on the first call and the returned reference stays valid.
const LayoutRegistro& banestesHeaderArquivo240()
{
    // The first literal holds the bank (021), lot 0000, as a file header belongs to no lot, and
    // record type 0 at place 8, the place LerRetorno240 tests on the way back.
    static const LayoutRegistro l("Banestes - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                        {1, 8, F::Literal, "02100000"},
                                                                                                        {33, 20, F::Brancos, ""},
                                                                                                        {53, 5, F::Zeros, ""},
                                                                                                        {58, 1, F::Brancos, ""},
                                                                                                        {71, 2, F::Zeros, ""},
                                                                                                        {103, 30, F::Literal, "BANESTES                      "},
                                                                                                        {172, 7, F::Literal, "REMESSA"},
                                                                                                        {179, 62, F::Brancos, ""},
                                                                                                    });
    return l;
}

const LayoutRegistro& banestesHeaderLote240()
{
    // Lot 0001 and record type 1. The lot number is fixed text here, in the segments and in the
    // lot trailer, so a file carries a single lot; writing a second one would mean turning that
    // text into a field in all of them.
    static const LayoutRegistro l("Banestes - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                  {1, 8, F::Literal, "02100011"},
                                                                                                  {34, 20, F::Brancos, ""},
                                                                                                  {54, 5, F::Zeros, ""},
                                                                                                  {59, 1, F::Brancos, ""},
                                                                                                  {72, 1, F::Literal, "0"},
                                                                                              });
    return l;
}

const LayoutRegistro& banestesSegmentoQ()
{
    // The last three rows run on without a gap from place 213 to 240 (6 + 4 + 18 places), so
    // nothing set on the record reaches the end of the line.
    static const LayoutRegistro l("Banestes - segmento Q", kPadraoSegmentoQ, {
                                                                                 {1, 8, F::Literal, "02100013"},
                                                                                 {213, 6, F::Brancos, ""},
                                                                                 {219, 4, F::Zeros, ""},
                                                                                 {223, 18, F::Brancos, ""},
                                                                             });
    return l;
}

const LayoutRegistro& banestesSegmentoR()
{
    // The 24 zeros from 42 to 65 stand where FEBRABAN's segment R has a third discount (code, date
    // and value: 1 + 8 + 15 places); a title sends two at most, the first in segment P and the
    // second here.
    static const LayoutRegistro l("Banestes - segmento R", kPadraoSegmentoR, {
                                                                                 {1, 8, F::Literal, "02100013"},
                                                                                 {42, 24, F::Zeros, ""},
                                                                                 {217, 15, F::Zeros, ""},
                                                                             });
    return l;
}

const LayoutRegistro& banestesSegmentoS()
{
    static const LayoutRegistro l("Banestes - segmento S", kPadraoSegmentoS, {
                                                                                 {1, 8, F::Literal, "02100013"},
                                                                             });
    return l;
}

const LayoutRegistro& banestesTrailerLote240()
{
    // Built from a bare length of 240 instead of a standard record, so its rows must cover each
    // place themselves: they follow one another from 1 to 128 + 113 - 1 = 240. A row that changes
    // width has to be made up for in its neighbours.
    static const LayoutRegistro l("Banestes - trailer de lote CNAB 240", 240, {
                                                                                  {1, 8, F::Literal, "02100015"},
                                                                                  {9, 9, F::Brancos, ""},
                                                                                  {18, 6, F::N, "QtdRegistros"},
                                                                                  {24, 6, F::N, "QtdSimples"},
                                                                                  {30, 17, F::N, "TotalSimples"},
                                                                                  {47, 29, F::Zeros, ""},
                                                                                  {76, 6, F::N, "QtdCaucionada"},
                                                                                  {82, 17, F::N, "TotalCaucionada"},
                                                                                  {99, 3, F::Zeros, ""},
                                                                                  {102, 6, F::N, "QtdDescontada"},
                                                                                  {108, 17, F::N, "TotalDescontada"},
                                                                                  {125, 3, F::Zeros, ""},
                                                                                  {128, 113, F::Brancos, ""},
                                                                              });
    return l;
}

const LayoutRegistro& banestesTrailerArquivo240()
{
    // Lot 9999 and record type 9 mark the end of the file; the other places keep the standard
    // trailer, including the QtdRegistros field set in GerarRegistroTrailler240.
    static const LayoutRegistro l("Banestes - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                          {1, 8, F::Literal, "02199999"},
                                                                                                      });
    return l;
}

// The enum's own number is the code sent to the bank, so the order of TVORaTipoDesconto is part of
// the file format: a value inserted in its middle would change the codes of those after it.
QString banestesTipoDesconto(TVORaTipoDesconto t) { return QString::number(static_cast<int>(t)); }
// With no discount, or when one is being cancelled, there is no limit date to give, and the
// callers leave the date field empty even if the title still holds a date.
bool banestesSemDataDesconto(TVORaTipoDesconto t) { return t == tdNaoConcederDesconto || t == tdCancelamentoDesconto; }

} // namespace

const LayoutRegistro& TVORaBancoBanestes::LayoutSegmentoP()
{
    // NossoNumero takes ten places, 38 to 47: the eight digits of the number and its two check
    // digits. The ten blanks after it complete the twenty places the standard record sets aside
    // for the title's identification.
    static const LayoutRegistro l("Banestes - segmento P", kPadraoSegmentoP, {
                                                                                 {1, 8, F::Literal, "02100013"},
                                                                                 {18, 5, F::Zeros, ""},
                                                                                 {23, 1, F::Brancos, ""},
                                                                                 {36, 1, F::Literal, "0"},
                                                                                 {38, 10, F::N, "NossoNumero"},
                                                                                 {48, 10, F::Brancos, ""},
                                                                                 {61, 1, F::A, "Emissao"},
                                                                                 {62, 1, F::A, "Distribuicao"},
                                                                                 {106, 1, F::Literal, "0"},
                                                                                 {107, 2, F::N, "Especie"},
                                                                                 {118, 1, F::A, "CodigoJuros"},
                                                                                 {119, 8, F::N, "DataJuros"},
                                                                                 {127, 15, F::N, "ValorJuros"},
                                                                             });
    return l;
}

TVORaBancoBanestes::TVORaBancoBanestes(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // Numero is compared with places 1 to 3 of a return, where "021" reads as 21. The layouts and
    // the bar code key spell 021 as text of their own, so a change here does not reach them.
    Digito = 3;
    Nome = QStringLiteral("Banestes");
    Numero = 21;
    // Eight digits is also what the bar code key and segment P count on; another size would shift
    // the positions by which the key is weighed.
    TamanhoMaximoNossoNum = 8;
    TamanhoAgencia = 3;
    TamanhoConta = 11;
    TamanhoCarteira = 2;
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 40;
    // Each character is one accepted interest code. Code 3 has a case of its own in segment P,
    // where it sends no interest date.
    CodigosMoraAceitos = QStringLiteral("01239");
}

// Returns two digits as text. The second is worked out over the number with the first already
// appended, so they cannot be calculated apart or in the other order.
QString TVORaBancoBanestes::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulo is shared by the whole object and keeps its settings between uses. CalculoPadrao
    // therefore comes first, and the final multiplier of 13 after it, so that the standard
    // settings do not replace it.
    const auto digito = [this](const QString& documento) {
        Modulo.CalculoPadrao();
        Modulo.setMultiplicadorFinal(13);
        Modulo.setDocumento(documento);
        Modulo.Calcular();
        return QString::number(Modulo.DigitoFinal());
    };
    const QString d1 = digito(t.NossoNumero());
    return d1 + digito(t.NossoNumero() + d1);
}

QString TVORaBancoBanestes::CalcularCampoASBACE(const TVORaTitulo& t)
{
    // The key is weighed by position (8 + 11 + 1 + 3 digits): an account that is not 11 digits
    // or a modality of more than one character is refused by name before weighing.
    const TVORaCedente& c = Cedente();
    // A longer number is cut to its first eight characters before the check, so what gets refused
    // is a shorter one or one with other characters than digits.
    const QString nn = t.NossoNumero().left(8);
    exigirDigitos(Nome, "o nosso número", nn, 8);
    // Cut in the same way: an account of more than 11 characters goes in by its first 11, and
    // leading zeros must already be there, since none are added.
    const QString conta = c.Conta().trimmed().left(11);
    exigirDigitos(Nome, "a conta", conta, 11);
    // A payee with no modality set gets "4", so the key keeps its length.
    const QString modalidade = c.Modalidade.isEmpty() ? QStringLiteral("4") : c.Modalidade;
    exigirDigitos(Nome, "a modalidade", modalidade, 1);
    // 8 + 11 + 1 + 3 makes 23 digits; the two that digitosASBACE works out from them bring the key
    // to the 25 places of a bar code's free field.
    const QString chave = nn + conta + modalidade + QStringLiteral("021");
    return chave + digitosASBACE(chave);
}

QString TVORaBancoBanestes::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // The key is kept as well as returned, because GetASBACE shows the stored one; it therefore
    // speaks of the last title whose bar code was built, whichever title is being printed.
    fASBACE = CalcularCampoASBACE(t);
    return fASBACE;
}

QString TVORaBancoBanestes::GetASBACE() const
{
    // The steps 0, 4, ... 24 give six groups of four and a last one of a single digit: 6 x 4 + 1 =
    // 25. While no key is stored the groups are empty and only the six spaces between them come
    // back.
    QStringList g;
    for (int i = 0; i < 25; i += 4)
        g.append(fASBACE.mid(i, i == 24 ? 1 : 4));
    return g.join(u' ');
}

QString TVORaBancoBanestes::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoBanestes::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    return Cedente().Agencia() + u'/' + Cedente().Conta();
}

// The table is the one shared by the state banks in its 400 form, whatever layout the file at hand
// has.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoBanestes::TabelaDeOcorrencias() { return {&ocorrenciasEstaduais(c400), c400}; }

QString TVORaBancoBanestes::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    // The two layouts have separate code tables, so LayoutRemessa must be set before a record is
    // generated; both the 240 and the 400 detail get their movement code here.
    return Boleto().LayoutRemessa == c240 ? codigoRemessa(kBanestesRemessa240, t) : codigoRemessa(kBanestesRemessa400, t);
}

QString TVORaBancoBanestes::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    switch (t) {
    case toRetornoAlteracaoDadosRejeitados:
    case toRetornoInstrucaoRejeitada:
    case toRetornoRegistroConfirmado:
    case toRetornoRegistroRecusado: {
        // The shared list of rejections is asked first and the bank's own rows only when it has no
        // text. Those rows are searched under the refused-registration kind for all four kinds
        // above, so a reason needs a single row.
        const QString texto = rejeicaoEstadual(codigo);
        return texto.isEmpty() ? motivoRejeicao({kBanestesMotivos}, toRetornoRegistroRecusado, codigo) : texto;
    }
    case toRetornoBaixado:
    case toRetornoLiquidado:
    case toRetornoLiquidadoAposBaixaOuNaoRegistro:
        // The code, and not the kind received, decides where to search: up to 8 it is looked up as
        // a settlement, from 9 on as a write-off. Code 9 on a settled title thus gets the
        // write-off text.
        return motivoRejeicao({motivosEstaduais(), kBanestesMotivos}, codigo <= 8 ? toRetornoLiquidado : toRetornoBaixado,
                              codigo);
    case toRetornoDebitoTarifas:
    case toRetornoTarifaOcorrencias: return motivoRejeicao({motivosEstaduais()}, toRetornoTarifaOcorrencias, codigo);
    case toRetornoOutrasOcorrencias:
        // Here only the bank's own rows count, with kind and code both equal; a code without a row
        // gives an empty text.
        for (const MotivoBanco& m : kBanestesMotivos)
            if (m.tipo == t && m.codigo == codigo)
                return QString::fromUtf8(m.texto);
        return {};
    default: return {};
    }
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaBancoBanestes::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    // The clock is read once, so both headers carry the same date even when the file is made
    // around midnight.
    const QDateTime agora = Boleto().agora();
    const QString tipo = c.TipoInscricao == pJuridica ? QStringLiteral("2") : QStringLiteral("1");
    Registro a(banestesHeaderArquivo240());
    a.set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Conta", c.Conta())
        .set("NomeCedente", c.Nome)
        .set("Data", agora.date().toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo);
    Registro l(banestesHeaderLote240());
    l.set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Conta", c.Conta())
        .set("NomeCedente", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.date().toString(QStringLiteral("ddMMyyyy")));
    // Sequence, counts and totals live in the object across calls. Without this reset a second
    // file from the same object would go on from the first one's numbers, and its trailer would
    // add up both.
    fSequencialRegistro = 0;
    fQuantidadeDesconto = fQuantidadeSimples = fQuantidadeCaucionada = 0;
    fTotalCobrancaDesconto = fTotalCobrancaSimples = fTotalCobrancaCaucionada = Currency();
    return a.montar() + QStringLiteral("\r\n") + l.montar();
}

QString TVORaBancoBanestes::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString& carteira = t.Carteira();
    const qint64 numeroCarteira = paraInteiro(carteira);
    // This test is on the text and the next one partly on the number: "01" counts as discounted,
    // while "1" and "11" fall through to the simple portfolio. A title enters exactly one of the
    // three sums written in the lot trailer.
    if (carteira == QLatin1String("01")) {
        ++fQuantidadeDesconto;
        fTotalCobrancaDesconto += t.ValorDocumento();
    } else if (carteira == QLatin1String("13") || numeroCarteira == 3) {
        ++fQuantidadeCaucionada;
        fTotalCobrancaCaucionada += t.ValorDocumento();
    } else {
        ++fQuantidadeSimples;
        fTotalCobrancaSimples += t.ValorDocumento();
    }
    // The record has one place for the portfolio, so two-digit ones are reduced: "01" and "11" go
    // as 1 and "13" as 3.
    const QString carteiraCorrigida = numeroCarteira == 1 || numeroCarteira == 11 ? QStringLiteral("1")
        : numeroCarteira == 13                                                    ? QStringLiteral("3")
                                                                                  : carteira;
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    // Titles may have fewer messages than the records have room for; an index past the end gives
    // an empty text instead of reading outside the list.
    const auto mensagem = [&t](int n) { return n < t.Mensagem.size() ? t.Mensagem.at(n) : QString(); };
    const int especie = especieCnab240(t.EspecieDoc);
    QString negativacao;
    switch (t.CodigoNegativacao) {
    case cnProtestarCorrido: negativacao = QStringLiteral("1"); break;
    case cnProtestarUteis: negativacao = QStringLiteral("2"); break;
    case cnNaoProtestar: negativacao = QStringLiteral("3"); break;
    case cnCancelamento: negativacao = QStringLiteral("9"); break;
    default: negativacao = QStringLiteral("0"); break;
    }
    // A write-off date counts only when it falls after the due date. Otherwise code 2 with zero
    // days is sent, so a date on or before the due date never yields a negative or zero term under
    // code 1.
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    const QString emissao = c.ResponEmissao == tbCliEmite ? QStringLiteral("2")
        : c.ResponEmissao == tbBancoEmite                 ? QStringLiteral("1")
                                                          : QStringLiteral("4");
    // The counter is raised before each segment, so the four records of a title are numbered in
    // the order they are returned: 1 to 4 for the first title, 5 to 8 for the second. Filling the
    // segments in another order would put the numbers out of step with the lines.
    Registro p(LayoutSegmentoP());
    // The kind of document is sent as 99 when its code lies outside 1 to 24. Interest code 3
    // leaves the interest date empty, and the discount date follows banestesSemDataDesconto.
    p.set("Sequencia", ++fSequencialRegistro)
        .set("Movimento", movimento)
        .setSoDigitos("Conta", c.Conta())
        .set("NossoNumero", t.NossoNumero() + CalcularDigitoVerificador(t))
        .set("Carteira", carteiraCorrigida.left(1))
        .set("Emissao", emissao)
        .set("Distribuicao", t.CarteiraEnvio == tceCedente ? "2" : "1")
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie >= 1 && especie <= 24 ? especie : 99)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoJuros", t.CodigoMora().left(1))
        .set("DataJuros", t.CodigoMora() == QLatin1String("3") ? QString() : data8(t.DataMoraJuros))
        .set("ValorJuros", centavosCurto(t.ValorMoraJuros))
        .set("CodigoDesconto", banestesTipoDesconto(t.TipoDesconto))
        .set("DataDesconto", banestesSemDataDesconto(t.TipoDesconto) ? QString() : data8(t.DataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", negativacao)
        .set("DiasProtesto", t.DiasDeProtesto())
        .set("CodigoBaixa", baixa ? "1" : "2")
        .set("DiasBaixa", baixa ? diasCorridos(t.Vencimento(), t.DataBaixa) : 0);
    const TVORaSacadoAvalista& av = t.Sacado().SacadoAvalista;
    // Q carries the payer and the guarantor; a guarantor who is neither a person nor a company is
    // sent as type 0.
    Registro q(banestesSegmentoQ());
    q.set("Sequencia", ++fSequencialRegistro)
        .set("Movimento", movimento)
        .set("TipoSacado", t.Sacado().Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", t.Sacado().NomeSacado)
        .set("Endereco", t.Sacado().Logradouro)
        .set("Bairro", t.Sacado().Bairro)
        .set("CEP", cep8Curto(t.Sacado().CEP))
        .set("Cidade", t.Sacado().Cidade)
        .set("UF", t.Sacado().UF)
        .set("TipoAvalista", av.TipoPessoa == pFisica ? "1" : av.TipoPessoa == pJuridica ? "2"
                                                                                         : "0")
        .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
        .set("NomeAvalista", av.NomeAvalista);
    Registro r(banestesSegmentoR());
    // The fine goes as hundredths of a percent: 2.5 becomes 250. It is rounded and not just cast,
    // because 0.29 * 100.0 comes to slightly under 29 in floating point and a cast would send 28.
    r.set("Sequencia", ++fSequencialRegistro)
        .set("Movimento", movimento)
        .set("TipoDesconto2", banestesTipoDesconto(t.TipoDesconto2))
        .set("DataDesconto2", banestesSemDataDesconto(t.TipoDesconto2) ? QString() : data8(t.DataDesconto2))
        .set("ValorDesconto2", centavosCurto(t.ValorDesconto2))
        .set("CodigoMulta", t.CodigoMulta == cmValorFixo ? "1" : "2")
        .set("DataMulta", t.DataMulta.isValid() ? data8(t.DataMulta) : QString())
        .set("ValorMulta", QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0))))
        .set("Mensagem1", mensagem(0))
        .set("Mensagem2", mensagem(1));
    Registro s(banestesSegmentoS());
    // S has room for five messages and repeats the two already sent in R.
    s.set("Sequencia", ++fSequencialRegistro)
        .set("Movimento", movimento)
        .set("Mensagem1", mensagem(0))
        .set("Mensagem2", mensagem(1))
        .set("Mensagem3", mensagem(2))
        .set("Mensagem4", mensagem(3))
        .set("Mensagem5", mensagem(4));
    const QString crlf = QStringLiteral("\r\n");
    return p.montar() + crlf + q.montar() + crlf + r.montar() + crlf + s.montar();
}

QString TVORaBancoBanestes::GerarRegistroTrailler240(QStringList&)
{
    Registro l(banestesTrailerLote240());
    // The sequence counts only the detail records; the lot's header and trailer add two. With two
    // titles that is 8 + 2 = 10.
    l.set("QtdRegistros", fSequencialRegistro + 2)
        .set("QtdSimples", fQuantidadeSimples)
        .set("TotalSimples", centavosCurto(fTotalCobrancaSimples))
        .set("QtdCaucionada", fQuantidadeCaucionada)
        .set("TotalCaucionada", centavosCurto(fTotalCobrancaCaucionada))
        .set("QtdDescontada", fQuantidadeDesconto)
        .set("TotalDescontada", centavosCurto(fTotalCobrancaDesconto));
    // The file's count of lots (one) and of every record in it, as FEBRABAN's trailer gives
    // them: zeros there read as an empty file.
    Registro a(banestesTrailerArquivo240());
    // Four more than the details: the lot's two records and the file's two, so two titles give 12.
    // Both counts rest on each title having taken four numbers.
    a.set("QtdRegistros", fSequencialRegistro + 4);
    return l.montar() + QStringLiteral("\r\n") + a.montar();
}

void TVORaBancoBanestes::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    if (ARetorno.isEmpty())
        throw Erro(b.NomeArqRetorno + QStringLiteral(" está vazio."));
    TVORaCedente& c = b.Cedente;
    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // A file header, the first line's and any met again: another bank's file or another payee's is
    // refused, and the list starts again from it.
    const auto cabecalho = [&](LinhaRetorno l) {
        // A field that cannot be read as a number becomes -1, which never equals the bank's
        // number, so it is refused like another bank's.
        if (paraInteiro(posicao(l, 1, 3), nullptr, -1) != Numero)
            throw Erro(b.NomeArqRetorno + QStringLiteral(" não é um arquivo do ") + Nome);
        // With LeCedenteRetorno the header fills in the payee; without it the header must match
        // the payee already set.
        if (b.LeCedenteRetorno) {
            c.setConta(QString::number(paraInteiro(posicao(l, 59, 12))));
            c.Nome = posicao(l, 73, 30).toString();
            // The document field is 14 places wide, 19 to 32. A person's 11 digits are its last
            // ones, from 22 to 32, hence the different start.
            const bool fisica = posicao(l, 18, 1) == u"1";
            c.TipoInscricao = fisica ? pFisica : pJuridica;
            c.setCNPJCPF((fisica ? posicao(l, 22, 11) : posicao(l, 19, 14)).toString());
        } else {
            const QString cnpj = soDigitos(c.CNPJCPF());
            // Document and account are compared as numbers, so punctuation and leading zeros make
            // no difference. A payee without one counts as -1 and does not match a real number in
            // the file.
            const qint64 doCedente = cnpj.isEmpty() ? -1 : paraInteiro(cnpj);
            if (paraInteiro(posicao(l, 19, 14), nullptr, -1) != doCedente)
                throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido."));
            const QString conta = soDigitos(c.Conta());
            if (paraInteiro(posicao(l, 59, 12), nullptr, -1) != (conta.isEmpty() ? -1 : paraInteiro(conta)))
                throw Erro(QStringLiteral("Conta do arquivo inválida."));
        }
        // DataArquivo also stands in for due and occurrence dates that cannot be read further
        // down, so it has to be set before any detail is.
        const QDate d = lerData8(posicao(l, 144, 8));
        b.DataArquivo = d.isValid() ? d : b.agora().date();
    };
    // Every line of the file is walked, the trailer's too, and only the records of 240 places: a
    // batch header must be one of collection ("T" at 009), a detail is read by its segment, any
    // other record is passed over.
    const auto linha = [&](LinhaRetorno l, int) {
        if (l.size() != 240)
            return Linha240::passar;
        // byte() counts from 0 and posicao() from 1: byte 7 is place 8, the record type, and byte
        // 8 is place 9.
        const char registro = static_cast<char>(l.byte(7));
        if (registro == '0') {
            cabecalho(l);
            return Linha240::recomecar;
        }
        if (registro == '1' && l.byte(8) != 'T')
            throw Erro(b.NomeArqRetorno + QStringLiteral(" não é um arquivo de retorno."));
        return registro == '3' ? Linha240::ler : Linha240::passar;
    };
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int) {
        t->OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(posicao(l, 16, 2))));
        // Only the eight digits of the number are taken; the two check digits that segment P sends
        // right after them are left out.
        t->setNossoNumero(posicao(l, 38, 8), textos);
        t->setCarteira(QStringView(CampoCurto(posicao(l, 58, 1))));
        t->NumeroDocumento = textos.texto(posicao(l, 59, 15));
        const QDate venc = lerData8(posicao(l, 74, 8));
        t->setVencimento(venc.isValid() ? venc : b.DataArquivo);
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->SeuNumero = textos.texto(posicao(l, 106, 25));
        const char tipo = static_cast<char>(l.byte(132));
        // The payer's document is right-aligned in places 134 to 148, so a person's 11 digits
        // start at 138 and a company's 14 at 135. For any other type the whole field is kept,
        // trimmed.
        const TVORaPessoa pessoa = tipo == '1' ? pFisica : tipo == '2' ? pJuridica
                                                                       : pOutras;
        t->setSacadoDoRetorno(textos.texto(posicao(l, 149, 40)),
                              textos.texto(pessoa == pFisica ? posicao(l, 138, 11) : pessoa == pJuridica ? posicao(l, 135, 14)
                                                                                                         : posicao(l, 134, 15).trimmed()),
                              pessoa);
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        // Blank reasons are skipped, so a title without any gets no empty entries in its list.
        paraCadaMotivo(l, 214, 4, [&](LinhaRetorno m, int) {
            if (!m.emBranco())
                memoria.acrescentarMotivo(*t, QStringView(CampoCurto(m)), static_cast<int>(paraInteiro(m)));
        });
        // The kinds of document of the CNAB 240 table, 01 to 24, and 32.
        static const std::array<QString, 25> kEspecies = [] {
            // The order is the code itself: code n is found at index n - 1, so 12 gives "NP". The
            // 25th entry is outside that rule and serves code 32.
            static const char* const kCodigos[] = {"CH", "DM", "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE",
                                                   "NCI", "NCR", "NP", "NPR", "TM", "TS", "NS", "RC", "FAT",
                                                   "ND", "AP", "ME", "PC", "NF", "DD", "BDP"};
            std::array<QString, 25> r;
            for (std::size_t k = 0; k < r.size(); ++k)
                r[k] = textoPermanente(QString::fromLatin1(kCodigos[k]));
            return r;
        }();
        const qint64 e = paraInteiro(posicao(l, 222, 2));
        // Codes outside 1 to 24 and 32 leave the kind empty and do not stop the reading.
        t->EspecieDoc = e >= 1 && e <= 24 ? kEspecies[static_cast<std::size_t>(e - 1)] : e == 32 ? kEspecies[24]
                                                                                                 : QString();
    };
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        // Segments other than T and U are ignored. U completes the title with the amounts and the
        // date of the occurrence.
        if (segmento != 'U')
            return;
        lerValoresSegmentoU(l, *t);
        const QDate d = lerData8(posicao(l, 138, 8));
        t->DataOcorrencia = d.isValid() ? d : b.DataArquivo;
    };
    // The first line is the file header (every return's first line is one): read before the walk,
    // which empties the list as the header did.
    const LinhaRetorno primeira = ARetorno.first();
    if (primeira.size() == 240 && primeira.byte(7) == '0')
        cabecalho(primeira);
    // When the header has just been read the walk starts at the second line, otherwise at the
    // first, so the header is not handled twice.
    lerTitulos240(b, ARetorno, Caminhada240 {primeira.size() == 240 && primeira.byte(7) == '0' ? 1 : 0, 0}, linha,
                  segmentoT, outro);
}

// ---------------------------------------------------------------- CNAB 400

namespace {

// The account both CNAB 400 records carry: without its first character, followed by its digit.
QString banestesConta400(const TVORaCedente& c)
{
    // An 11-digit account gives up its first character and gains its digit, which keeps it at 11:
    // "00123456789" with digit "5" becomes "01234567895". Anything that is not a digit is dropped
    // last.
    return soDigitos(QString(c.Conta().trimmed().mid(1).left(11) + c.ContaDigito.trimmed()));
}

} // namespace

void TVORaBancoBanestes::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // The remittance number received is not used by this header. The account comes from the same
    // function as in the details, so both records show the same one.
    gerarHeaderEstadual400(*this, banestesConta400(Cedente()), ARemessa);
}

void TVORaBancoBanestes::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    // Interest given as an amount per day is flagged "0", any other kind "1".
    gerarDetalheEstadual400(*this, t,
                            {banestesConta400(Cedente()), TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo),
                             t.CodigoMoraJuros == cjValorDia ? QStringLiteral("0") : QStringLiteral("1")},
                            ARemessa);
}

void TVORaBancoBanestes::LerRetorno400(const LinhasRetorno& ARetorno) { lerRetornoEstadual400(*this, ARetorno, 319, 5, true); }

QUOREL_CLASSE_DE_BANCO(TVORaBancoBanestes)

} // namespace quorel::bancos
