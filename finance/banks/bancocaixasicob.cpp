/*
 * Writes the remittance files and reads the return files of bank 104 in its SICOB layouts, in the
 * 240 and the 400 column formats, and builds the numbers, check digits and bar code they need.
 * Formatting starts in FormataNossoNumero, whose result feeds the check digit, the printed number,
 * the bar code and the title records. On the way out a header comes first, then the titles, then
 * the trailer, because counts and sequence numbers come from the entries already in the list. On
 * the way in, the header is checked before titles are filled. The check digits share one Modulo
 * object, set up again for each calculation.
 */
#include "base/errors.h"
#include "finance/banks/bancocaixa.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <cmath>

namespace quorel::bancos {

namespace {

const QString kQuebra = QStringLiteral("\r\n");

template <typename Linha>
[[gnu::always_inline]] inline auto pos(const Linha& linha, int inicio, int tamanho) { return posicao(linha, inicio, tamanho); }
QString zeros8() { return QStringLiteral("00000000"); }
// Rounds to a whole number under the current rounding mode, which by default sends halves to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4. The result has no separator, so the caller scales
// the value first.
QString arredondado(double v) { return QString::number(static_cast<qint64>(std::nearbyint(v))); }

// A person without a type gives one blank, not an error, because a title's payer or guarantor may
// be left without one. The beneficiary goes through inscricaoCedente, which refuses that case.
QString codigoPessoa(TVORaPessoa p)
{
    switch (p) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    case pOutras: return QStringLiteral("9");
    case pNenhum: break;
    }
    return QStringLiteral(" ");
}

// Only "1" and "2" can be written for the beneficiary, so the other two kinds are refused by name.
// No return follows the refusal: the function relies on recusarSemCodigo not coming back.
QString inscricaoCedente(const TVORaCedente& c, const QString& banco)
{
    if (c.TipoInscricao == pFisica)
        return QStringLiteral("1");
    if (c.TipoInscricao == pJuridica)
        return QStringLiteral("2");
    recusarSemCodigo(banco, "o tipo de inscrição do beneficiário", c.TipoInscricao == pOutras ? "pOutras" : "pNenhum");
}

// dd/mm/yy (or yyyy) from three places of a return line; anything that is not a date is none.
// A date of day, month and year in a row from inicio (ddmmyy, or ddmmyyyy with a year of four),
// read from the line's bytes.
QDate dataRetorno(LinhaRetorno l, int inicio, int tamanhoAno)
{
    return tamanhoAno == 2 ? lerData6(pos(l, inicio, 6)) : lerData8(pos(l, inicio, 8));
}

// Only the first three characters count, so "870123" matches and "187000" does not. A shorter text
// is taken whole and fails the comparison.
bool convenio870(const QString& convenio) { return paraInteiro(QStringView(convenio).left(3)) == 870; }

} // namespace

// The maximum length of the number starts at zero because it depends on the title's carteira and
// the convenio. The return readers set it title by title from CalcularTamMaximoNossoNumero.
TVORaCaixaEconomicaSICOB::TVORaCaixaEconomicaSICOB(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 0;
    Nome = QStringLiteral("Caixa Economica Federal");
    Numero = 104;
    TamanhoMaximoNossoNum = 0;
    TamanhoAgencia = 5;
    TamanhoConta = 8;
    OrientacoesBanco = {orientacoesCaixa(true)};
}

QString TVORaCaixaEconomicaSICOB::GetLocalPagamento()
{
    return QStringLiteral("Preferencialmente nas Casas Lotéricas até o valor limite");
}

// The comparison is exact and case sensitive. Everything outside the three codes, "CS" and an
// empty text included, becomes 11, which the 400 record then sends without a number of its own.
int TVORaCaixaEconomicaSICOB::RetornaCodCarteira(const QString& carteira)
{
    if (carteira == u"CR")
        return 12;
    if (carteira == u"SR")
        return 14;
    if (carteira == u"DE")
        return 41;
    return 11;
}

// The two lengths are those FormataNossoNumero produces: 15 is '8' plus fourteen places, 10 is
// each of its other forms. Change one and the other has to follow.
int TVORaCaixaEconomicaSICOB::CalcularTamMaximoNossoNumero(const QString& carteira, const QString&, const QString& convenio)
{
    return convenio870(convenio) && carteira == u"SR" ? 15 : 10;
}

// Keeps the rightmost digits and puts the prefix of the carteira before them, so longer input
// loses its leading digits. With 12345 the default form is 9000012345, and "CS" gives ten places
// with no prefix. The "SR" forms fill short numbers with blanks, not zeros. The tests go from
// narrow to wide: the 870 case must come before plain "SR", or it would never be reached.
QString TVORaCaixaEconomicaSICOB::FormataNossoNumero(const TVORaTitulo& t) const
{
    const QString n = soDigitos(t.NossoNumero());
    const TVORaCedente& c = Cedente();
    const QString& carteira = t.Carteira();
    if (carteira == u"SR" && convenio870(c.Convenio) && c.TipoCarteira == tctEletronica)
        return u'8' + padEsquerda(n.right(14), 14, u' ');
    if (carteira == u"SR")
        return QStringLiteral("82") + padEsquerda(n.right(8), 8, u' ');
    if (carteira == u"CS")
        return padEsquerda(n.right(10), 10);
    return u'9' + padEsquerda(n.right(9), 9);
}

QString TVORaCaixaEconomicaSICOB::digitoModulo11(const QString& texto, bool pesosDescendo)
{
    // The standard set-up is loaded first because Modulo is shared between calculations. The two
    // multipliers below replace part of it, so they have to be set after this call and before
    // Calcular.
    Modulo.CalculoPadrao();
    if (pesosDescendo) {
        Modulo.setMultiplicadorFinal(2);
        Modulo.setMultiplicadorInicial(9);
    }
    Modulo.setDocumento(texto);
    Modulo.Calcular();
    if (!pesosDescendo)
        return QString::number(Modulo.DigitoFinal());
    // The descending form takes the remainder itself as the digit, where the other form takes the
    // digit Modulo derives from it. A remainder of 10 would need two places, so it becomes "0".
    return Modulo.ModuloFinal() >= 10 ? QStringLiteral("0") : QString::number(Modulo.ModuloFinal());
}

QString TVORaCaixaEconomicaSICOB::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // The digit covers the formatted number, prefix included. Taking the digits only removes the
    // blanks that pad short "SR" numbers, which must not enter the sum.
    return digitoModulo11(soDigitos(FormataNossoNumero(t)), true);
}

// The title is not used, so callers may pass any one they have. With the agency the sum runs over
// its last four characters and up to eleven of the code; without it, over the last eight of the
// code alone.
QString TVORaCaixaEconomicaSICOB::CalcularDVCedente(const TVORaTitulo&, bool comAgencia)
{
    const TVORaCedente& c = Cedente();
    const QString texto = comAgencia ? c.Agencia().right(4) + c.CodigoCedente.right(11) : c.CodigoCedente.right(8);
    return digitoModulo11(texto, false);
}

// The flag only changes the width to which the last eight characters of the code are padded, 8 or
// 12, before the agency goes in front. The header records use the short form and segment P the
// long one.
QString TVORaCaixaEconomicaSICOB::CalcularDVAgCD(bool curto)
{
    const TVORaCedente& c = Cedente();
    return digitoModulo11(c.Agencia() + padEsquerda(c.CodigoCedente.right(8), curto ? 8 : 12), false);
}

QString TVORaCaixaEconomicaSICOB::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return FormataNossoNumero(t) + u'-' + CalcularDigitoVerificador(t);
}

// Splits the code into its last eight characters and up to three before them: agency 1234 with
// code 87000000123 gives 1234.870.00000123 and then the digit. With eight characters or fewer the
// middle part is empty. The lower bound of zero matters, as left() with a negative length returns
// the whole text and would repeat the code there.
QString TVORaCaixaEconomicaSICOB::MontarCampoCodigoCedente(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString& codigo = c.CodigoCedente;
    return c.Agencia().right(4) + u'.' + codigo.left(std::max<qsizetype>(0, codigo.size() - 8)).right(3) + u'.'
        + codigo.right(8) + u'-' + CalcularDVCedente(t, true);
}

QString TVORaCaixaEconomicaSICOB::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString nn = FormataNossoNumero(t);
    const QString c11 = padEsquerda(c.CodigoCedente.right(11), 11);
    const QString a4 = c.Agencia().right(4);
    // Both arrangements fill 25 places when the agency has four digits. A 15-place number gives 5
    // + 4 + 2 + 14, its leading '8' being dropped by right(14); a 10-place number gives 10 + 4 +
    // 11. The limit of 11 only separates these two lengths.
    const QString livre = nn.size() > 11 ? QString(c11.right(5) + a4 + QStringLiteral("87") + nn.right(14)) : QString(nn + a4 + c11);
    return CodigoBarrasComCampoLivre(u"1049", t, livre);
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaCaixaEconomicaSICOB::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    // The list must hold at least one title. This one only fills the title parameter of
    // CalcularDVCedente, which ignores it, so the header does not depend on which title comes
    // first.
    const TVORaTitulo& primeiro = Boleto().ListadeBoletos[0];
    const QString inscricao = inscricaoCedente(c, Nome);
    const QString dvc1 = CalcularDVCedente(primeiro, true);
    const QString dvc0 = CalcularDVCedente(primeiro, false);
    const QString agcd1 = CalcularDVAgCD(true);
    const QString codigo11 = padDireita(c.CodigoCedente, 11, u'0');
    const QString codigo8 = c.CodigoCedente.right(8);
    const QString agencia4 = soDigitos(c.Agencia().right(4));
    const QString digitoAgencia = c.AgenciaDigito.isEmpty() ? QStringLiteral("0") : c.AgenciaDigito;
    const QDateTime agora = Boleto().agora();
    // The file and lot headers carry the same payee fields, each at its own place.
    const auto cedente = [&](Registro& r) -> Registro& {
        return r.set("TipoInscricao", inscricao)
            .set("Agencia4", agencia4)
            .set("CodigoCedente", codigo11)
            .set("DVC1", dvc1)
            .setSoDigitos("Agencia", c.Agencia())
            .set("DigitoAgencia", digitoAgencia)
            .set("Codigo8", codigo8)
            .set("DVC0", dvc0)
            .set("AGCD1", agcd1)
            .set("Nome", c.Nome);
    };
    Registro a(LayoutHeaderArquivo240());
    cedente(a)
        .set("CNPJCPF", padDireita(soDigitos(c.CNPJCPF()), 14, u'0'))
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Ambiente", Boleto().Homologacao ? "REMESSA-TESTE" : "REMESSA-PRODUCAO");
    Registro l(LayoutHeaderLote240());
    cedente(l).setSoDigitos("CNPJCPF", c.CNPJCPF()).set("NumeroRemessa", NumeroRemessa).set("Data", data8Curto(agora.date()));
    // File header and lot header leave as one text holding two lines. The trailer's arithmetic
    // counts on them being a single entry in the list.
    return a.montar() + kQuebra + l.montar();
}

QString TVORaCaixaEconomicaSICOB::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    QString emissao;
    switch (c.ResponEmissao) {
    case tbCliEmite: emissao = QStringLiteral("22"); break;
    case tbBancoEmite: emissao = QStringLiteral("11"); break;
    case tbBancoReemite: emissao = QStringLiteral("41"); break;
    case tbBancoNaoReemite: emissao = QStringLiteral("52"); break;
    // There is no code for this issuer, so the title is refused here instead of going out with an
    // empty field.
    case tbBancoPreEmite: recusarSemCodigo(Nome, "o emissor do boleto", "tbBancoPreEmite");
    }
    static const CodigoRemessa kInstrucoes240[] = {
        {2, toRemessaBaixar},
        {4, toRemessaConcederAbatimento},
        {5, toRemessaCancelarAbatimento},
        {6, toRemessaAlterarVencimento},
        {7, toRemessaConcederDesconto},
        {8, toRemessaCancelarDesconto},
        {9, toRemessaProtestar},
        {10, toRemessaCancelarInstrucaoProtesto},
        {31, toRemessaDispensarJuros},
    };
    const QString instrucao = codigoRemessa(kInstrucoes240, t.OcorrenciaOriginal.Tipo);
    const int especie = especieCnab240(t.EspecieDoc);
    const qint64 i = posicaoNaLista(Boleto().ListadeBoletos, t, m_ultimaPosicao);
    const QDate& venc = t.Vencimento();
    const bool juros = t.ValorMoraJuros > Currency();
    const bool desconto = t.ValorDesconto > Currency();
    const bool multa = t.PercentualMulta > 0;
    // A protest or write-off date counts only when it is valid and strictly after the due date.
    // Due on the 10th with protest on the 15th writes code "1" and 5 days; a date on or before the
    // 10th writes "3" and 0. The write-off works the same way with "1" and "2".
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > venc;
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > venc;
    const QString digitoAgencia = c.AgenciaDigito.isEmpty() ? QStringLiteral("0") : c.AgenciaDigito;
    int sequencia = 0;
    const auto inicio = [&](Registro& r) -> Registro& {
        // Each title takes three consecutive numbers, one per segment, so i = 1 gives 4, 5 and 6.
        // The counter advances on every call, so inicio must be called once per segment and in the
        // order P, Q, R.
        return r.set("Sequencia", 3 * i + ++sequencia).set("Movimento", instrucao);
    };

    Registro p(LayoutSegmentoP());
    // Interest without a valid date starts on the day after the due date, and without an amount
    // the date is zeros. A discount without a valid date keeps its code "1" but has a zero date. A
    // blank SeuNumero is replaced by the document number.
    inicio(p)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", digitoAgencia)
        .set("Codigo8", c.CodigoCedente.right(8))
        .set("DVC0", CalcularDVCedente(t, false))
        .set("AGCD0", CalcularDVAgCD(false))
        .set("NossoNumero", FormataNossoNumero(t) + CalcularDigitoVerificador(t))
        .set("Emissao", emissao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(venc))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        // SICOB's table stops at "PC" (22): the kinds after it are "other" too.
        .set("Especie", especie > 0 && especie <= 22 ? especie : 99)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", juros ? "1" : "0")
        .set("DataMora", !juros ? zeros8() : data8(t.DataMoraJuros.isValid() ? t.DataMoraJuros : venc.addDays(1)))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("CodigoDesconto", desconto ? "1" : "0")
        .set("DataDesconto", desconto && t.DataDesconto.isValid() ? data8(t.DataDesconto) : zeros8())
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero.trimmed().isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set("CodigoProtesto", protesto ? "1" : "3")
        .set("DiasProtesto", protesto ? diasCorridos(venc, t.DataProtesto()) : 0)
        .set("CodigoBaixa", baixa ? "1" : "2")
        .set("DiasBaixa", baixa ? diasCorridos(venc, t.DataBaixa) : 0);

    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    Registro q(LayoutSegmentoQ());
    inicio(q)
        .set("TipoSacado", codigoPessoa(s.Pessoa))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("TipoAvalista", codigoPessoa(av.TipoPessoa))
        .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
        .set("NomeAvalista", av.NomeAvalista);

    Registro r(LayoutSegmentoR());
    // The fine goes out as a percentage in hundredths, so 2 % becomes 200 and 1.5 % becomes 150.
    // Its date falls back to the day after the due date, as interest does.
    inicio(r)
        .set("CodigoMulta", multa ? "2" : "0")
        .set("DataMulta", !multa ? zeros8() : data8(t.DataMulta.isValid() ? t.DataMulta : venc.addDays(1)))
        .set("ValorMulta", arredondado(t.PercentualMulta * 100.0));
    return p.montar() + kQuebra + q.montar() + kQuebra + r.montar();
}

QString TVORaCaixaEconomicaSICOB::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // The list holds the header text as one entry and each title as one entry of three lines. With
    // two titles there are 3 entries: the lot has 3 * 3 - 1 = 8 records, its own header and
    // trailer included, and the file has 3 * 3 + 1 = 10, adding the file header and trailer.
    const qint64 itens = ARemessa.size();
    Registro lote(LayoutTrailerLote240());
    lote.set("QtdRegistros", 3 * itens - 1);
    Registro arquivo(LayoutTrailerArquivo240());
    arquivo.set("QtdRegistros", 3 * itens + 1);
    return lote.montar() + kQuebra + arquivo.montar();
}

void TVORaCaixaEconomicaSICOB::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // Only a '2' in this position marks a return file. The check comes before anything is stored,
    // so a remittance file opened by mistake leaves the boleto as it was.
    if (pos(h, 143, 1) != u"2")
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    const QString agencia = pos(h, 53, 5).trimmed().toString();
    const QString conta = pos(h, 63, 8).trimmed().toString();
    const QString digitoConta = pos(h, 72, 1).toString();
    const QString nome = pos(h, 73, 30).trimmed().toString();
    b.DataArquivo = dataRetorno(h, 144, 4);
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    const LinhaRetorno lote = ARetorno.value(1);
    // A date field of zeros means no date, and the value already held is kept. The dates of
    // segment U below follow the same rule.
    if (paraInteiro(pos(lote, 200, 8)) != 0)
        b.DataCreditoLanc = dataRetorno(lote, 200, 4);
    TVORaCedente& c = b.Cedente;
    c.TipoInscricao = paraInteiro(pos(lote, 18, 1)) == 1 ? pFisica : pJuridica;
    // The document field is 15 places from 19, aligned to the right. A company's number is its
    // last 14 places; a person's is the last 11, positions 23 to 33, which skips the filling
    // zeros.
    const QString documento = c.TipoInscricao == pJuridica ? pos(lote, 19, 15).trimmed().right(14).toString()
                                                           : pos(lote, 23, 11).trimmed().right(11).toString();
    ValidarDadosRetorno(agencia, conta, documento, false);
    // The file's data have been passed to ValidarDadosRetorno by now, and replace the
    // beneficiary's own only when the caller asked for it.
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setCNPJCPF(documento);
        c.setAgencia(agencia);
        c.setConta(conta);
        c.AgenciaDigito = QStringLiteral("0");
        c.ContaDigito = digitoConta;
    }

    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int) {
        // The limit is set for this title's carteira before its number is stored further down, so
        // the order of these lines matters.
        VORaBanco->setTamanhoMaximoNossoNum(CalcularTamMaximoNossoNumero(t->Carteira(), QString(), c.Convenio));
        t->SeuNumero = textos.texto(pos(l, 59, 11));
        t->NumeroDocumento = textos.texto(pos(l, 106, 25));
        t->setNossoNumero(pos(l, 47, 10), textos);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(pos(l, 16, 2))));
        const LinhaRetorno motivo = pos(l, 214, 2);
        if (motivo.trimmed() != u"00")
            memoria.acrescentarMotivo(*t, QStringView(CampoCurto(motivo)), static_cast<int>(paraInteiro(motivo)));
        t->setVencimento(dataRetorno(l, 74, 4));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
    };
    // Of the segments handed over here only U is used. It completes the title that segment T
    // began, with the dates of occurrence and credit and the amounts paid.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        if (segmento != 'U')
            return;
        if (paraInteiro(pos(l, 138, 8)) != 0)
            t->DataOcorrencia = dataRetorno(l, 138, 4);
        if (paraInteiro(pos(l, 146, 8)) != 0)
            t->DataCredito = dataRetorno(l, 146, 4);
        lerValoresSegmentoUPagoComoRecebido(l, *t);
    };
    lerTitulos240(b, ARetorno, false, segmentoT, outro);
}

// ---------------------------------------------------------------- CNAB 400

void TVORaCaixaEconomicaSICOB::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    Registro r(LayoutHeader400());
    // Taking the digits only removes the points and the dash: 1234.870.00000123-5 is written as
    // 1234870000001235.
    r.setSoDigitos("CodigoCedente", MontarCampoCodigoCedente(Boleto().ListadeBoletos[0]))
        .set("Nome", Cedente().Nome)
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaCaixaEconomicaSICOB::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const QString tipoCedente = inscricaoCedente(c, Nome) == u"1" ? QStringLiteral("01") : QStringLiteral("02");
    const int carteira = RetornaCodCarteira(t.Carteira());
    // Carteira 11 and carteira 12 not issued by the client go out without a number: zeros, cut to
    // ten places when written, and a blank check digit. Carteira 12 issued by the client, 14 and
    // 41 carry the title's own number.
    const bool semNumero = carteira == 11 || (carteira == 12 && c.ResponEmissao != tbCliEmite);
    const QString nossoNumero = semNumero ? QString(20, u'0') : FormataNossoNumero(t);
    const QString digito = semNumero ? QStringLiteral(" ") : CalcularDigitoVerificador(t);
    const QDate& venc = t.Vencimento();
    // Here interest without a valid date gives zeros. The day after the due date, which segment P
    // uses, is not applied in this record.
    const QString dataMora = t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid() ? data6(t.DataMoraJuros)
                                                                                        : QStringLiteral("000000");
    // The record's own instruction list: the kinds read back by code, and a plain protest
    // cancellation written as the write-off one.
    QString instrucao = codigoRemessa(CodigosRemessa(), t.OcorrenciaOriginal.Tipo);
    if (t.OcorrenciaOriginal.Tipo == toRemessaCancelarInstrucaoProtesto)
        instrucao = QStringLiteral("10");
    // A kind outside this table is sent as 0, whereas segment P sends 99 for kinds it does not
    // cover.
    static const QHash<QString, int> kEspecies = {
        {QStringLiteral("DM"), 1},
        {QStringLiteral("NP"), 2},
        {QStringLiteral("NS"), 3},
        {QStringLiteral("RC"), 5},
        {QStringLiteral("LC"), 8},
        {QStringLiteral("DS"), 12},
        {QStringLiteral("ND"), 13},
    };
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > venc;
    // There are three outcomes: zeros without a discount, the date when it is valid and later than
    // 1 January 2000, and sevens for a discount whose date is missing or not later than that day.
    QString dataDesconto = QStringLiteral("000000");
    if (t.ValorDesconto > Currency())
        dataDesconto = t.DataDesconto.isValid() && t.DataDesconto > QDate(2000, 1, 1) ? data6(t.DataDesconto)
                                                                                      : QStringLiteral("777777");
    // Without a protest after the due date the title is returned: the instruction stays on it.
    if (!protesto)
        t.Instrucao1 = QStringLiteral("07");
    const TVORaSacado& s = t.Sacado();

    Registro d(LayoutDetalhe400());
    // A convenio of more than six characters, outer blanks not counted, makes a type 7 record and
    // a shorter one type 1. The return reader accepts both types. The sequence is the list size
    // plus one, so with the header already in the list the first title gets 2.
    d.set("Tipo", c.Convenio.trimmed().size() > 6 ? "7" : "1")
        .set("TipoCedente", tipoCedente)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("CodigoCedente", MontarCampoCodigoCedente(t))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nossoNumero.left(10))
        .set("DigitoNossoNumero", digito)
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("Carteira", carteira)
        .set("Instrucao", instrucao);
    titulo400Caixa(d, t, kEspecies.value(t.EspecieDoc, 0), dataDesconto, soDigitos(s.CEP))
        .set("DataMora", dataMora)
        .set("ValorMulta", arredondado(t.ValorDocumento().toDouble() * t.PercentualMulta / 100.0))
        .set("NomeSacado2", s.NomeSacado)
        .set("DiasProtesto", protesto ? diasCorridos(venc, t.DataProtesto()) : 0)
        .set("Sequencia", static_cast<qint64>(ARemessa.size() + 1));
    ARemessa.append(maiusculasAscii(d.montar()));
}

void TVORaCaixaEconomicaSICOB::GerarRegistroTrailler400(QStringList& ARemessa) { TVORaBancoClass::GerarRegistroTrailler400(ARemessa); }

void TVORaCaixaEconomicaSICOB::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(pos(h, 77, 3));
    const QString nome = pos(h, 47, 30).trimmed().toString();
    const QString agencia = pos(h, 27, 4).trimmed().toString();
    const QString digitoAgencia = pos(h, 31, 1).toString();
    const QString conta = pos(h, 32, 8).trimmed().toString();
    const QString digitoConta = pos(h, 40, 1).toString();
    const QString codigo = pos(h, 150, 7).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 101, 7)));
    b.DataArquivo = dataRetorno(h, 95, 2);
    ValidarDadosRetorno(agencia, conta, QString(), false);
    TVORaCedente& c = b.Cedente;
    // Unlike the 240 reader, this one replaces the beneficiary's data without consulting
    // LeCedenteRetorno, once ValidarDadosRetorno has been passed the agency and account.
    c.Nome = nome;
    c.setAgencia(agencia);
    c.setConta(conta);
    c.AgenciaDigito = digitoAgencia;
    c.ContaDigito = digitoConta;
    c.CodigoCedente = codigo;

    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // The first and last lines are header and trailer and are left out, which is also why the list
    // reserves two places fewer than there are lines.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1') && !l.startsWith(u'7'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QStringView(CampoCurto(pos(l, 107, 2))));
        // The carteira must already be on the title here, since it decides the length that limits
        // the number read below.
        const int tamanho = CalcularTamMaximoNossoNumero(t.Carteira(), QString(), c.Convenio);
        VORaBanco->setTamanhoMaximoNossoNum(tamanho);
        t.SeuNumero = textos.texto(pos(l, 39, 25));
        t.NumeroDocumento = textos.texto(pos(l, 117, 10));
        const int ocorrencia = static_cast<int>(paraInteiro(pos(l, 109, 2)));
        t.OcorrenciaOriginal.Tipo = memoria.tipo(ocorrencia);
        // The reason field is read only for occurrences 2 to 10; for the others its content is
        // ignored and cannot stop the reading. The error names line i + 1 because i counts from
        // zero.
        if (ocorrencia >= 2 && ocorrencia <= 10) {
            // A blank reason is no reason; anything else that is not a number stops the reading
            // with the line and the field named.
            const LinhaRetorno motivo = pos(l, 87, 2);
            if (!motivo.emBranco()) {
                const int codigoMotivo = lerCodigoRetorno(motivo, i + 1, "Motivo", 87, Nome);
                t.MotivoRejeicaoComando.append(motivo.toString());
                t.DescricaoMotivoRejeicaoComando.append(memoria.descricaoMotivo(t.OcorrenciaOriginal.Tipo, codigoMotivo));
            }
        }
        t.DataOcorrencia = dataRetorno(l, 111, 2);
        t.setVencimento(dataRetorno(l, 147, 2));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        lerValoresRetorno400(l, t);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        // Positions 63-73 hold the number and its check digit; the digit is not part of the
        // number the title keeps.
        const LinhaRetorno campoNumero = pos(l, 63, 11);
        const auto algarismo = [](char ch) { return ch >= '0' && ch <= '9'; };
        const char* const inicio = campoNumero.data();
        const char* const fim = inicio + campoNumero.size();
        const char* const aposDigitos = std::find_if_not(inicio, fim, algarismo);
        // With a limit of ten, the field 90000123455 has a run of eleven digits and is cut to
        // 9000012345, which leaves the check digit out.
        const qsizetype largura = std::min<qsizetype>(aposDigitos - inicio, tamanho);
        // Digits after the first non-digit mean the number is broken up, so a plain prefix would
        // lose part of it. That case, and a field that does not start with a digit, goes to the
        // slower branch, which gathers all digits before cutting.
        if (largura > 0 && std::none_of(aposDigitos, fim, algarismo)) {
            // Its digits in one run from the start, as the bank writes them: the number's text made
            // in the file's shared texts.
            t.setNossoNumero(campoNumero.left(largura), textos);
        } else {
            QString numero = soDigitos(campoNumero);
            if (numero.size() > tamanho)
                numero.truncate(tamanho);
            t.setNossoNumero(numero);
        }
        t.setCarteira(QStringView(CampoCurto(pos(l, 107, 2))));
        // SICOB's charge field is seven positions from 182, not the usual 176.
        t.ValorDespesaCobranca = lerValor(pos(l, 182, 7));
        if (paraInteiro(pos(l, 176, 6)) != 0)
            t.DataCredito = dataRetorno(l, 294, 2);
    }
    // The loop leaves the limit that suited the last title; after the reading it is fixed at ten.
    TamanhoMaximoNossoNum = 10;
}

QUOREL_CLASSE_DE_BANCO(TVORaCaixaEconomicaSICOB)

} // namespace quorel::bancos
