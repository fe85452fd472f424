/*
 * Builds the bar code's free field, the printed fields and the CNAB 240 remittance, and supplies
 * the occurrence and reason tables for reading returns. The record tables start from shared
 * layouts and list just the positions this bank changes; the generating methods fill them by field
 * name and join the records with CR LF. A file needs the header first, then one transaction call
 * per title, then the trailer. The header clears QtdRegsLote and fValorTotalDocs, the titles add
 * to them, and the trailer writes and clears them again. The CNAB 400 entry points throw.
 */
#include "finance/banks/bancobtg.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

using F = Formato;

namespace {

// Goes between records of one returned string. No method here puts it after the last record, so
// each piece comes back without a closing break.
const QString kQuebra = QStringLiteral("\r\n");

// Every type other than the two named ones becomes "9", an unset type included. That suits the
// payer and the guarantor; the payee goes through inscricaoCedente, which stops such types first.
QString pessoa(TVORaPessoa p)
{
    switch (p) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    default: return QStringLiteral("9");
    }
}

// The payee's inscription type in both headers: the layout has codes for persons and companies only.
QString inscricaoCedente(const TVORaCedente& c, const QString& banco)
{
    // Tested before calling pessoa, so its fallback "9" can't reach a header.
    if (c.TipoInscricao == pFisica || c.TipoInscricao == pJuridica)
        return pessoa(c.TipoInscricao);
    // There is no value to return after this call, so it has to leave by an exception. The last
    // argument only words the message: whatever is not pOutras is named pNenhum.
    recusarSemCodigo(banco, "o tipo de inscrição do beneficiário", c.TipoInscricao == pOutras ? "pOutras" : "pNenhum");
}

// Both indices count from 0 and are inclusive. Missing lines become 40 blanks and longer ones are
// cut at 40, so the width depends on the range alone: 0 to 1 gives 80 characters and 2 to 6 gives
// 200, exactly what segments R and S reserve.
QString linhasDaMensagem(const TVORaTitulo& t, int primeira, int ultima)
{
    QString r;
    for (int i = primeira; i <= ultima; ++i)
        r += padDireita((i < t.Mensagem.size() ? t.Mensagem.at(i) : QString()).left(40), 40);
    return r;
}

// The tables' rows are data, in tabelas/btg.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/btg.inc"

// The third list is the only one filled, and both lookups below ask with c240. kOcorrencias comes
// from the include just above, which therefore has to stay before this line.
const TabelaOcorrencias kTabela {{}, {}, kOcorrencias};

// The first two rows name the same four kinds with different reason lists.
// CodMotivoRejeicaoToDescricao compares its result with the literal "XX-Outros motivos" of the
// first row, so a change to that text must be made in both places.
const MotivosPorTipo kGruposMotivos[] = {
    {true, true, {toRetornoAlteracaoDadosRejeitados, toRetornoInstrucaoRejeitada, toRetornoRegistroConfirmado, toRetornoRegistroRecusado}, motivosRejeicao240(), "XX-Outros motivos"},
    {true, true, {toRetornoAlteracaoDadosRejeitados, toRetornoInstrucaoRejeitada, toRetornoRegistroConfirmado, toRetornoRegistroRecusado}, kRejeicoesAtuais, nullptr},
    {true, true, {toRetornoBaixaAutomatica, toRetornoLiquidado, toRetornoLiquidadoSemRegistro}, motivosLiquidacao240(), ""},
    {true, true, {toRetornoDebitoTarifas}, motivosTarifasCobranca(), ""},
};

// Species of the bank's list beyond the table most CNAB 240 banks share (which stops at 25, CPR).
int especieBTG(const QString& especie)
{
    // Upper case first, so that "waa" finds "WAA".
    const QString e = especie.toUpper();
    // The shared table has precedence: a species found there never reaches the list below, and 0
    // means it was not found.
    if (const int comum = especieCnab240(e))
        return comum;
    // The position in this list is the code: "WAA" at index 0 gives 26 and "BDA" at index 7 gives
    // 33. A species inserted in the middle would renumber those after it.
    static const char* const kMais[] = {"WAA", "DAE", "DAM", "DAU", "EC", "CCC", "DPD", "BDA"};
    for (std::size_t i = 0; i < std::size(kMais); ++i)
        if (e == QLatin1StringView(kMais[i]))
            return 26 + static_cast<int>(i);
    // An unknown species does not stop the remittance; it goes out as 99.
    return 99;
}

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoBTGPactual::LayoutHeaderArquivo240()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. A row
    // gives the first position counted from 1, the width, the format and the field's name or
    // literal: {167, 5} covers 167 to 171, the five characters of DensidadeGravacao.
    static const LayoutRegistro l("BTG Pactual - header de arquivo", kPadraoHeaderArquivo240, {
                                                                                                  {1, 3, F::Literal, "208"},
                                                                                                  {103, 30, F::A, "NomeBanco"},
                                                                                                  {167, 5, F::N, "Densidade"},
                                                                                              });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutHeaderLote240()
{
    // DigitoAgenciaConta, at position 73, is filled in this header alone; the file header sets no
    // such field. Positions 184 to 191 are fixed zeros and take no value from the caller.
    static const LayoutRegistro l("BTG Pactual - header de lote", kPadraoHeaderLote240, {
                                                                                            {1, 3, F::Literal, "208"},
                                                                                            {73, 1, F::A, "DigitoAgenciaConta"},
                                                                                            {184, 8, F::Zeros, ""},
                                                                                        });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutSegmentoP()
{
    // Positions 58 to 62 are five one-character choices side by side, so a width error in one
    // would shift the rest. DiasBaixa is held as text, not as a number, because three blanks are a
    // valid content when no days are sent.
    static const LayoutRegistro l("BTG Pactual - segmento P", kPadraoSegmentoP, {
                                                                                    {1, 3, F::Literal, "208"},
                                                                                    {23, 1, F::Brancos, ""},
                                                                                    {58, 1, F::A, "Caracteristica"},
                                                                                    {59, 1, F::A, "Cadastramento"},
                                                                                    {60, 1, F::A, "TipoDocumento"},
                                                                                    {61, 1, F::A, "Emissao"},
                                                                                    {62, 1, F::A, "Distribuicao"},
                                                                                    {107, 2, F::N, "Especie"},
                                                                                    {225, 3, F::A, "DiasBaixa"},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutSegmentoQ()
{
    // The postal code is split over 129 to 133 and 134 to 136. The guarantor's number is text
    // because the caller already pads it to 15. The zeros from 210 to 232 and the blanks from 233
    // to 240 close the record.
    static const LayoutRegistro l("BTG Pactual - segmento Q", kPadraoSegmentoQ, {
                                                                                    {1, 3, F::Literal, "208"},
                                                                                    {19, 15, F::N, "CNPJCPF"},
                                                                                    {129, 5, F::N, "CEP"},
                                                                                    {134, 3, F::N, "SufixoCEP"},
                                                                                    {152, 2, F::T, "UF"},
                                                                                    {155, 15, F::A, "CNPJCPFAvalista"},
                                                                                    {210, 23, F::Zeros, ""},
                                                                                    {233, 8, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutSegmentoR()
{
    // Mensagem runs from 100 to 179, room for two lines of 40; the remaining lines go to segment
    // S. The blanks from 180 to 240 complete the record.
    static const LayoutRegistro l("BTG Pactual - segmento R", kPadraoSegmentoR, {
                                                                                    {1, 3, F::Literal, "208"},
                                                                                    {18, 48, F::Zeros, ""},
                                                                                    {75, 15, F::N, "Multa"},
                                                                                    {100, 80, F::A, "Mensagem"},
                                                                                    {180, 61, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutSegmentoS()
{
    // Mensagem has 200 positions, 19 to 218, for five lines of 40. The literal "2" at 18 is fixed,
    // so this layout serves one form of the segment.
    static const LayoutRegistro l("BTG Pactual - segmento S", kPadraoSegmentoS, {
                                                                                    {1, 3, F::Literal, "208"},
                                                                                    {18, 1, F::Literal, "2"},
                                                                                    {19, 200, F::A, "Mensagem"},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutTrailerLote240()
{
    // QtdRegistros and ValorTotal, which GerarRegistroTrailler240 sets, are not listed here: they
    // belong to the shared layout, as does the count in the file trailer below.
    static const LayoutRegistro l("BTG Pactual - trailer de lote", kPadraoTrailerLote240, {
                                                                                              {1, 3, F::Literal, "208"},
                                                                                              {24, 6, F::Zeros, ""},
                                                                                          });
    return l;
}

const LayoutRegistro& TVORaBancoBTGPactual::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("BTG Pactual - trailer de arquivo", kPadraoTrailerArquivo240, {
                                                                                                    {1, 3, F::Literal, "208"},
                                                                                                });
    return l;
}

// ---------------------------------------------------------------- layout

TVORaBancoBTGPactual::TVORaBancoBTGPactual(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 208;
    Digito = 1;
    Nome = QStringLiteral("BTG Pactual");
    // The widths add up to the 25 positions of the free field: agency 4, wallet 2, our number 11,
    // account 7 and the closing "0". A change to one of them needs DefineCampoLivreCodigoBarras
    // changed with it.
    TamanhoMaximoNossoNum = 11;
    TamanhoNumeroDocumento = 20;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    // Kept as text so that the leading zero survives.
    DensidadeGravacao = QStringLiteral("01600");
    ModuloMultiplicadorFinal = 7;
    LayoutVersaoArquivo = 103;
    LayoutVersaoLote = 60;
}

QString TVORaBancoBTGPactual::ConverterDigitoModuloFinal()
{
    // Reads what the last calculation left in Modulo, so it has meaning only after one has run. A
    // remainder of 1 would give 11 - 1 = 10, which does not fit one position, hence the letter.
    return Modulo.ModuloFinal() == 1 ? QStringLiteral("P") : QString::number(Modulo.DigitoFinal());
}

// Agency (4), wallet (2), our number (11), the account's last seven and "0". A wallet that is not
// a whole number of at most two digits has no place in the code and is refused by name.
QString TVORaBancoBTGPactual::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    bool ok = false;
    const qint64 carteira = paraInteiro(t.Carteira(), &ok);
    if (!ok || carteira < 0 || carteira > 99)
        throw Erro(QStringLiteral("%1: a carteira \"%2\" do título %3 não é um número de até dois dígitos; o código de "
                                  "barras não foi gerado.")
                       .arg(Nome, t.Carteira(), t.NumeroDocumento));
    const TVORaCedente& c = Cedente();
    // Only the wallet is padded here: 9 becomes "09". The agency and our number are joined as they
    // come, so they must already have 4 and 11 digits. Agency 0050, wallet 21, number 00000012345
    // and account 1234567 give 4 + 2 + 11 + 7 + 1 = 25 positions.
    return c.Agencia() + QStringLiteral("%1").arg(carteira, 2, 10, QLatin1Char('0')) + t.NossoNumero()
        + c.Conta().right(7) + u'0';
}

LinhaRetorno TVORaBancoBTGPactual::DefineDataOcorrencia(LinhaRetorno l) { return posicao(l, 158, 8); }

// The bodies are empty, so neither the agency's digit nor the account's is demanded for this bank.
void TVORaBancoBTGPactual::EhObrigatorioAgenciaDV() { }
void TVORaBancoBTGPactual::EhObrigatorioContaDV() { }

TVORaTipoOcorrencia TVORaBancoBTGPactual::CodOcorrenciaToTipo(int codigo)
{
    // Zero and negative codes are answered before the table is asked, so they can't match a row.
    return codigo <= 0 ? toTipoOcorrenciaNenhum : kTabela.tipo(c240, codigo);
}

QString TVORaBancoBTGPactual::TipoOCorrenciaToCod(TVORaTipoOcorrencia t) { return kTabela.codigo(c240, t); }

QString TVORaBancoBTGPactual::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    QString r = textoMotivo(kGruposMotivos, c240, t, codigo);
    // Puts the real code in place of the two letters: code 7 reads "07-Outros motivos". The range
    // 1 to 99 keeps the replacement at two digits; outside it the text keeps its "XX".
    if (r == u"XX-Outros motivos" && codigo > 0 && codigo < 100)
        r.replace(0, 2, QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')));
    return r;
}

QString TVORaBancoBTGPactual::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // The wallet is printed as typed, without the padding it gets in the bar code.
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoBTGPactual::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    return Cedente().Agencia().right(4) + u'/' + Cedente().CodigoCedente;
}

void TVORaBancoBTGPactual::GerarRegistroHeader400(int, QStringList&)
{
    throw Erro(QStringLiteral("Não permitido para o layout CNAB400 deste banco."));
}

void TVORaBancoBTGPactual::LerRetorno400(const LinhasRetorno&)
{
    throw Erro(QStringLiteral("Não permitido para o layout CNAB400 deste banco."));
}

QString TVORaBancoBTGPactual::MontaInstrucoesCNAB240(const TVORaTitulo& t, int grupo) const
{
    // The answer is 80 blanks whatever the group. Segment S, 200 wide, is not affected, because it
    // is asked for only when there are more than two lines.
    if (t.Mensagem.isEmpty())
        return QString(80, u' ');
    return grupo == 1 ? linhasDaMensagem(t, 0, 1) : linhasDaMensagem(t, 2, 6);
}

QString TVORaBancoBTGPactual::GerarRegistroHeader240(int NumeroRemessa)
{
    // Every file counts and sums its own titles, whatever an interrupted one left behind.
    QtdRegsLote = 0;
    fValorTotalDocs = Currency();
    const TVORaCedente& c = Cedente();
    const QString inscricao = inscricaoCedente(c, Nome);
    // The clock is read once for both headers, so their dates agree even when the file is made
    // around midnight.
    const QDateTime agora = Boleto().agora();
    Registro a(LayoutHeaderArquivo240());
    a.set("TipoInscricao", inscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .set("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", "BANCO BTG PACTUAL S.A.")
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo)
        .set("Densidade", DensidadeGravacao);
    Registro l(LayoutHeaderLote240());
    l.set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", inscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .set("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito)
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("DigitoAgenciaConta", c.DigitoVerificadorAgenciaConta)
        .set("NomeCedente", c.Nome)
        .set("Data", data8Curto(agora.date()));
    // Built in its own statement because C++ does not fix which operand of + is evaluated first.
    // In a single expression the lot header could be built, and refuse a field, before the file
    // header.
    const QString arquivo = a.montar(); // the file header's fields are named first
    return arquivo + kQuebra + l.montar();
}

// Writes one title as segments P and Q, then R for a fine or a message, then S for a third message
// line onwards. QtdRegsLote is raised as each segment is filled, so it is both the segment's
// sequence and the lot's count: a first title with all four takes 1 to 4 and the next starts at 5.
QString TVORaBancoBTGPactual::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    const QDate& venc = t.Vencimento();

    // Entry is not in this table; the "01" tested further down is codigoRemessa's answer for a
    // type not listed.
    static const CodigoRemessa kMovimentos[] = {
        {2, toRemessaBaixar},
        {4, toRemessaConcederAbatimento},
        {7, toRemessaConcederDesconto},
        {6, toRemessaAlterarVencimento},
        {9, toRemessaProtestar},
        {11, toRemessaSustarProtesto},
    };
    const QString movimento = codigoRemessa(kMovimentos, t.OcorrenciaOriginal.Tipo);

    // Code 0 is no discount, 1 an amount and 2 a percentage up to a date, and 3 a discount without
    // a valid date. The date stays "0" in the first and last cases, and TipoDesconto counts only
    // when the date is valid.
    QString codigoDesconto = QStringLiteral("0"), dataDesconto = QStringLiteral("0");
    if (t.ValorDesconto > Currency() && t.DataDesconto.isValid()) {
        codigoDesconto = t.TipoDesconto == tdPercentualAteDataInformada ? QStringLiteral("2") : QStringLiteral("1");
        dataDesconto = data8(t.DataDesconto);
    } else if (t.ValorDesconto > Currency()) {
        codigoDesconto = QStringLiteral("3");
    }
    // A protest date on or before the due date counts as none, which keeps the days positive: due
    // on 10 March and protest on 15 March gives 5.
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > venc;
    QString diasBaixa = QStringLiteral("   ");
    // Takes the later of the payment limit and the write-off date, either of which may be missing.
    // Due on 10 March, limit 20 March and write-off 9 April give 30 days. Other movements than
    // entry, or a limit not after the due date, leave the three blanks.
    QDate limite = t.DataLimitePagto;
    if (t.DataBaixa.isValid() && (!limite.isValid() || t.DataBaixa > limite))
        limite = t.DataBaixa;
    if (movimento == u"01" && limite.isValid() && limite > venc)
        diasBaixa = padEsquerda(QString::number(diasCorridos(venc, limite)), 3);
    QString caracteristica = QStringLiteral("1");
    switch (t.CaracTitulo) {
    case tcVinculada: caracteristica = QStringLiteral("2"); break;
    case tcCaucionada: caracteristica = QStringLiteral("3"); break;
    case tcDescontada: caracteristica = QStringLiteral("4"); break;
    case tcVendor: caracteristica = QStringLiteral("5"); break;
    default: break;
    }

    // The sum grows before the segments are built, so a title refused by a field has already been
    // counted; the reset in the next header clears it.
    fValorTotalDocs = fValorTotalDocs + t.ValorDocumento();

    Registro p(LayoutSegmentoP());
    p.set("Sequencia", ++QtdRegsLote)
        .set("Movimento", movimento)
        .set("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NossoNumero", t.NossoNumero())
        .set("Caracteristica", caracteristica)
        .set("Cadastramento", c.TipoCarteira == tctSimples ? "2" : "1")
        .set("TipoDocumento", c.TipoDocumento == 2 ? "2" : "1")
        .set("Emissao", c.ResponEmissao == tbBancoEmite ? "1" : "2")
        .set("Distribuicao", c.IdentDistribuicao == tbBancoDistribui ? "1" : "2")
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(venc))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especieBTG(t.EspecieDoc))
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", t.CodigoMora().trimmed().left(1))
        .set("DataMora", t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid() ? data8(t.DataMoraJuros) : QStringLiteral("0"))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("CodigoDesconto", codigoDesconto)
        .set("DataDesconto", dataDesconto)
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.NumeroDocumento)
        .set("CodigoProtesto", protesto ? "1" : "3")
        .set("DiasProtesto", protesto ? diasCorridos(venc, t.DataProtesto()) : 0)
        .set("CodigoBaixa", t.DataBaixa.isValid() && t.DataBaixa > venc ? "1" : "2")
        .set("DiasBaixa", diasBaixa);

    QString endereco = s.Logradouro;
    // The comma is added only with a number, so an address without one does not end in ", ".
    if (!s.Numero.isEmpty())
        endereco += QStringLiteral(", ") + s.Numero;
    const QString cep = cep8(s.CEP);
    // An empty number becomes fifteen zeros, and that is the test for having no guarantor. Type
    // "0" is then sent, where pessoa would answer "9" for an unset type.
    const QString avalista15 = padDireita(av.CNPJCPF, 15, u'0');
    const bool semAvalista = avalista15 == QString(15, u'0');
    Registro q(LayoutSegmentoQ());
    q.set("Sequencia", ++QtdRegsLote)
        .set("Movimento", movimento)
        .set("TipoSacado", pessoa(s.Pessoa))
        .setSoDigitos("CNPJCPF", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", aparado(endereco))
        .set("Bairro", s.Bairro)
        .set("CEP", cep.left(5))
        .set("SufixoCEP", cep.right(3))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("TipoAvalista", semAvalista ? QStringLiteral("0") : pessoa(av.TipoPessoa))
        .set("CNPJCPFAvalista", avalista15)
        .set("NomeAvalista", av.NomeAvalista);
    QString segmentos = p.montar();
    segmentos += kQuebra + q.montar();

    // A message alone also brings the segment; its fine code, date and amount are then all zero.
    // With a fine, the number goes in hundredths, 2.5 as 250, and it is rounded because 2.3 *
    // 100.0 falls just below 230 in floating point and a plain cast would send 229.
    const bool multa = t.PercentualMulta > 0;
    if (multa || !t.Mensagem.isEmpty()) {
        Registro r(LayoutSegmentoR());
        r.set("Sequencia", ++QtdRegsLote)
            .set("Movimento", movimento)
            .set("CodigoMulta", !multa ? "0" : t.MultaValorFixo ? "1"
                                                                : "2")
            .set("DataMulta", multa && t.DataMulta.isValid() ? data8(t.DataMulta) : QStringLiteral("0"))
            .set("Multa", static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)))
            .set("Mensagem", MontaInstrucoesCNAB240(t, 1));
        segmentos += kQuebra + r.montar();
    }
    // Two lines fit in segment R. With three, this segment carries the third and four blank lines;
    // an eighth line and those after it are not sent.
    if (t.Mensagem.size() > 2) {
        Registro sg(LayoutSegmentoS());
        sg.set("Sequencia", ++QtdRegsLote).set("Movimento", movimento).set("Mensagem", MontaInstrucoesCNAB240(t, 2));
        segmentos += kQuebra + sg.montar();
    }
    return segmentos;
}

QString TVORaBancoBTGPactual::GerarRegistroTrailler240(QStringList&)
{
    Registro l(LayoutTrailerLote240());
    // The lot count adds the lot's own header and trailer to the segments, and the file count
    // below adds the file's two as well. One title with P and Q gives 4 and 6.
    l.set("QtdRegistros", QtdRegsLote + 2).set("ValorTotal", centavosCurto(fValorTotalDocs));
    Registro a(LayoutTrailerArquivo240());
    a.set("QtdRegistros", QtdRegsLote + 4);
    // Cleared only after both trailers have taken their values; a second call without new titles
    // would count none.
    QtdRegsLote = 0;
    fValorTotalDocs = Currency();
    return l.montar() + kQuebra + a.montar();
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoBTGPactual)

} // namespace quorel::bancos
