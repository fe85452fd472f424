/*
 * Builds the slip numbers, bar codes and CNAB 240/400 remittance records of bank 756 and reads its
 * return files, and does part of the same for slips that carry Banco do Brasil's or Bradesco's
 * number with 756 as correspondent. For a remittance the header comes first, then the titles, then
 * the trailer: the 240 records are numbered from counters the header resets, the 400 records from
 * the size of ARemessa. For a return, the header line must match the bank before the payee data
 * and the titles are taken over. Check digits feed the printed numbers, the bar codes and several
 * record fields, so one change to them shows in all of these.
 */
#include "finance/banks/bancosicoob.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

// Short form of posicao for the column tables below; inicio counts from 1, as the bank's layouts
// do, so pos(h, 1, 3) is the start of the line.
template <typename Linha>
[[gnu::always_inline]] inline auto pos(const Linha& linha, int inicio, int tamanho) { return posicao(linha, inicio, tamanho); }
// Gives a one-position field exactly one character: the first of a longer text, or the filler when
// the text is empty.
QString primeiroOu(const QString& s, QChar vazio) { return s.isEmpty() ? QString(vazio) : s.left(1); }
// Writes a date only beside a value that exists. With no value, or with an invalid date, the field
// gets eight zeros, so a discount date left on a title without a discount does not reach the file.
QString data8SeValor(const QDate& d, bool comValor) { return comValor && d.isValid() ? data8(d) : QStringLiteral("00000000"); }
// A rate with `casas` implied decimals, halves to even.
QString comCasas(double v, int casas) { return QString::number(static_cast<qint64>(std::nearbyint(v * std::pow(10.0, casas)))); }
// A date of a return field, read only when its first `teste` positions are a number other than 0.
QDate dataSeNaoZero(LinhaRetorno l, int inicio, int teste, bool oitoDigitos)
{
    // With teste 6 on an eight-digit date, "00000000" reads as 0 and gives a null date without a
    // parse. Text that is not a number counts as 0 here too.
    if (paraInteiro(pos(l, inicio, teste)) == 0)
        return {};
    // The tested stretch and the date start at the same position but may differ in length: segment
    // U tests 6 positions and then reads 8.
    return oitoDigitos ? lerData8(pos(l, inicio, 8)) : lerData6(pos(l, inicio, 6));
}
// The inscription kind of the records: "2" a company, "1" a person.
QString pessoaCodigo(TVORaPessoa p) { return p == pJuridica ? QStringLiteral("2") : QStringLiteral("1"); }

} // namespace

// Sets the numbers and field sizes that the methods below count on. The sizes are tied to the
// check digit and the bar code, so changing one here means checking both.
TVORaBancoob::TVORaBancoob(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 756;
    Digito = 0;
    Nome = QStringLiteral("SICOOB");
    // Seven digits is the width that CalcularDigitoVerificador weighs; with the check digit they
    // fill the 8 positions the number has in the bar code.
    TamanhoMaximoNossoNum = 7;
    TamanhoCarteira = 1;
    TamanhoConta = 12;
    // The same three interest codes that RegistrosTransacao240 can put on a title: 0 for none, 1
    // for an amount a day, 2 for a monthly rate.
    CodigosMoraAceitos = QStringLiteral("012");
    // The two versions go into the file header and the batch header written by
    // GerarRegistroHeader240.
    LayoutVersaoArquivo = 81;
    LayoutVersaoLote = 40;
    // The same line break that the header and trailer methods here put between their two records
    // by hand.
    QuebraTransacao240 = u"\r\n";
}

// Returns the text unchanged when it holds digits alone and throws otherwise. The check digit sums
// digitValue(), which is -1 for a letter, so without this check a typing error would give a wrong
// digit instead of a message.
QString TVORaBancoob::digitosObrigatorios(const QString& valor, const char* campo) const
{
    // An empty text passes, since there is no character to refuse; a space inside or around the
    // digits is refused. Trimming is done for the message alone.
    for (QChar ch : valor)
        if (!ch.isDigit())
            throw Erro(QStringLiteral("%1: %2 \"%3\" não é numérico; informe só algarismos.")
                           .arg(Nome, QString::fromUtf8(campo), valor.trimmed()));
    return valor;
}

// Modulus 11 with the weights 3, 1, 9, 7 over agency (4), payee code (10) and our number (7).
QString TVORaBancoob::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // The three parts are padded and then cut to 4, 10 and 7 characters, 21 in total, because the
    // sum below reads exactly 21 positions. The left() calls matter: padding does not shorten a
    // text that is too long.
    const TVORaCedente& c = Cedente();
    const QString texto = digitosObrigatorios(padEsquerda(c.Agencia(), 4).left(4), "Agência")
        + digitosObrigatorios(padEsquerda(c.CodigoCedente, 10).left(10), "Código do beneficiário")
        + digitosObrigatorios(padEsquerda(t.NossoNumero().trimmed(), 7).left(7), "Nosso número");
    // One weight for each of the 21 positions, the group 3197 five times and a final 3. A change
    // in the width of a part above needs a change here and in the loop limit.
    static constexpr char kPesos[] = "319731973197319731973";
    int soma = 0;
    for (int i = 0; i < 21; ++i)
        soma += texto.at(i).digitValue() * (kPesos[i] - '0');
    // Remainders 0 and 1 give 11 and 10, and both become 0. Example: agency 0001, payee 0000000019
    // and number 0000002 sum 7 + 3 + 9 + 6 = 25; 25 % 11 is 3, so the digit is 8.
    const int digito = 11 - soma % 11;
    return QString::number(digito >= 10 ? 0 : digito);
}

// The printed form, number and digit with a hyphen: 0000002 with digit 8 prints as 0000002-8.
QString TVORaBancoob::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

// Treats the last character of CodigoCedente as its digit and splits it off with a hyphen: agency
// 0001 and code 19 print as 0001/1-9.
QString TVORaBancoob::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // chopped(1) on an empty string is out of range in Qt, so an empty code chops nothing and
    // prints just the separators.
    return c.Agencia() + u'/' + c.CodigoCedente.chopped(c.CodigoCedente.isEmpty() ? 0 : 1) + u'-'
        + c.CodigoCedente.right(1);
}

// Joins bank, currency, due factor, value and a free field of 25 positions into 43 digits, then
// inserts the general check digit to make 44. Wallet, agency, number, value and total length are
// checked on the way and stop the slip with an exception.
QString TVORaBancoob::MontarCodigoBarras(const TVORaTitulo& t)
{
    // The comparison is exact: a wallet with a space around the digit is refused as well.
    if (t.Carteira() != u"1" && t.Carteira() != u"3")
        throw Erro(QStringLiteral("Carteira Inválida.\r\nUtilize \"1\" ou \"3\"."));
    const TVORaCedente& c = Cedente();
    // The free field is wallet 1, agency 4, Modalidade 2, payee code 7, number with its digit 8
    // and instalment 3, which makes 25. Example: 1, 0001, 02, 0000019, 00000028 and 001 join to
    // 1000102000001900000028001. An instalment below 1 counts as 1, as it does in the 400 record.
    const QString campoLivre = padEsquerda(t.Carteira(), 1)
        + padEsquerda(digitosObrigatorios(soDigitos(c.Agencia()), "Agência"), 4).right(4)
        + padEsquerda(c.Modalidade.trimmed(), 2).left(2)
        + padEsquerda(c.CodigoCedente.trimmed(), 7).left(7)
        + padEsquerda(QString(t.NossoNumero() + CalcularDigitoVerificador(t)).left(8), 8)
        + padEsquerda(QString::number(std::max(t.Parcela(), 1)), 3).right(3);
    // Ten positions of cents hold up to 99.999.999,99. A larger value stays longer than ten after
    // the padding, and the size test turns that into an error instead of shifting the free field.
    const QString valor = padEsquerda(centavos(t.ValorDocumento()), 10);
    if (valor.size() != 10)
        throw Erro(QStringLiteral("Valor do título grande demais para o código de barras: %1").arg(t.ValorDocumento().toStringBR()));
    // 756 is the bank and 9 the currency. The digit that belongs after them is left out here
    // because it is calculated over the other 43 positions.
    const QString codigo = QStringLiteral("7569") + CalcularFatorVencimento(t.Vencimento()) + valor + campoLivre;
    // Four positions of bank and currency, four of the factor, ten of value and 25 of free field.
    // A part with a wrong width is caught here, before the check digit would make the code look
    // complete.
    if (codigo.size() != 43)
        throw Erro(QStringLiteral("%1: o campo livre do código de barras tem %2 posições, são 25.")
                       .arg(Nome)
                       .arg(campoLivre.size()));
    // The check digit becomes the fifth position, between the currency and the due factor.
    return codigo.left(4) + CalcularDigitoCodigoBarras(codigo) + codigo.mid(4);
}

// Gives the number for segment P. A number of zeros alone goes out as it is, without a digit; an
// empty one is treated alike, because the flag starts as true and the loop has nothing to clear
// it.
QString TVORaBancoob::nossoNumeroComDigito(const TVORaTitulo& t)
{
    const QString& nn = t.NossoNumero();
    bool soZeros = true;
    for (QChar ch : nn)
        soZeros = soZeros && ch == u'0';
    return soZeros ? nn : nn + CalcularDigitoVerificador(t);
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaBancoob::GerarRegistroHeader240(int NumeroRemessa)
{
    // The record counter and the total are members that RegistrosTransacao240 advances title by
    // title. Without this reset a second file made with the same object would go on from the
    // numbers of the first.
    NumeroSequencialRegistroNoLote = 0;
    ValorTotalDocs = Currency();
    const TVORaCedente& c = Cedente();
    // One reading of the clock serves both headers, so their dates agree even when the file is
    // made around midnight.
    const QDateTime agora = Boleto().agora();
    Registro a(LayoutHeaderArquivo240());
    // The one-position digits of agency and account fall back to 0 when the payee has none, so the
    // field is not left blank.
    a.set("TipoInscricao", pessoaCodigo(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOu(c.AgenciaDigito, u'0'))
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", primeiroOu(c.ContaDigito, u'0'))
        .set("DigitoAgenciaConta", primeiroOu(c.DigitoVerificadorAgenciaConta, u'0'))
        .set("Nome", c.Nome)
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Versao", LayoutVersaoArquivo);
    // The batch header repeats the payee and the remittance number of the file header; both
    // records must be changed together when a payee field is treated differently.
    Registro l(LayoutHeaderLote240());
    l.set("Versao", LayoutVersaoLote)
        .set("TipoInscricao", pessoaCodigo(c.TipoInscricao))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOu(c.AgenciaDigito, u'0'))
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", primeiroOu(c.ContaDigito, u'0'))
        .set("Nome", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", data8Curto(agora.date()));
    // Both headers leave as one string. The trailer relies on this: it takes the header as a
    // single entry of ARemessa when it counts the titles.
    return a.montar() + QStringLiteral("\r\n") + l.montar();
}

// Translates the title's occurrence into the movement code shared by its four segments. The search
// goes by occurrence, so two of them can give the same code, as with 31 at the end of the table.
QString TVORaBancoob::codigoMovimento(TVORaTipoOcorrencia t) const
{
    static constexpr CodigoRemessa kMovimentos240[] = {
        {2, toRemessaBaixar},
        {4, toRemessaConcederAbatimento},
        {5, toRemessaCancelarAbatimento},
        {6, toRemessaAlterarVencimento},
        {7, toRemessaConcederDesconto},
        {8, toRemessaCancelarDesconto},
        {9, toRemessaProtestar},
        {10, toRemessaCancelarInstrucaoProtestoBaixa},
        {11, toRemessaCancelarInstrucaoProtesto},
        {12, toRemessaAlterarJurosMora},
        {13, toRemessaDispensarJuros},
        {14, toRemessaAlterarMulta},
        {15, toRemessaDispensarMulta},
        {19, toRemessaAlterarPrazoLimiteRecebimento},
        {20, toRemessaDispensarPrazoLimiteRecebimento},
        {23, toRemessaAlterarDadosPagador},
        {31, toRemessaOutrasOcorrencias},
        {31, toRemessaAlterarOutrosDados},
    };
    return codigoRemessa(kMovimentos240, t);
}

// Fills the four segments P, Q, R and S of one title and hands out pointers to them. The records
// belong to the thread and are filled again by the next call, so the caller must use them before
// it passes the next title. The call also changes the title (interest code, payer kind), the
// running total and the record counter.
int TVORaBancoob::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    TVORaSacado& s = t.Sacado();
    const QString movimento = codigoMovimento(t.OcorrenciaOriginal.Tipo);
    const QString nossoNumero = nossoNumeroComDigito(t);
    // The message lines are joined with nothing between them, and line breaks inside them are
    // removed, because a break within a fixed-width record would split it in two.
    const QString mensagem = t.Mensagem.join(QString()).remove(u'\r').remove(u'\n');
    // The kind is derived from the document and replaces what the payer had: more than 11 digits
    // is a company, 11 or fewer, an empty document included, a person. Segment Q below writes this
    // result.
    s.Pessoa = soDigitos(s.CNPJCPF).size() > 11 ? pJuridica : pFisica;

    // The interest code stays on the title: what was written is what the title says.
    if (t.CodigoMora().isEmpty())
        t.setCodigoMora(QStringLiteral("0"));
    // With a positive amount the kind of interest picks the code, 1 a day or 2 a month; another
    // kind keeps the code the title already had.
    if (t.ValorMoraJuros > Currency()) {
        if (t.CodigoMoraJuros == cjValorDia)
            t.setCodigoMora(QStringLiteral("1"));
        else if (t.CodigoMoraJuros == cjTaxaMensal)
            t.setCodigoMora(QStringLiteral("2"));
    } else {
        // Without an amount the code goes back to 0 even if the title carried 1 or 2, so the code
        // does not announce interest that the value field lacks.
        t.setCodigoMora(QStringLiteral("0"));
    }

    // The code says how the days are counted: 1 calendar days, 2 working days, 8 credit-bureau
    // listing in place of protest. Titles without an explicit choice follow TipoDiasProtesto.
    QString codigoProtesto;
    switch (t.CodigoNegativacao) {
    case cnNegativar: codigoProtesto = QStringLiteral("8"); break;
    case cnProtestarCorrido: codigoProtesto = QStringLiteral("1"); break;
    case cnProtestarUteis: codigoProtesto = QStringLiteral("2"); break;
    default: codigoProtesto = t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1"); break;
    }
    // The listing has its own number of days; the other codes share the protest days.
    int diasProtesto = codigoProtesto == u"8" ? t.DiasDeNegativacao() : t.DiasDeProtesto();
    // No days means no action: whatever was chosen above becomes 3 with 0 days. A title set to
    // protest in working days but with 0 days is therefore sent as 3.
    if (diasProtesto <= 0) {
        codigoProtesto = QStringLiteral("3");
        diasProtesto = 0;
    }
    // Summed once per call for the batch trailer. Calling this method twice for one title would
    // count its value twice.
    ValorTotalDocs = ValorTotalDocs + t.ValorDocumento();

    // Starts the segments R and S. It advances the counter at the moment it runs, so the order of
    // the statements P, Q, R, S is what numbers the records in the order they are returned.
    const auto inicio = [&](Registro& r) -> Registro& {
        return r.set("Sequencia", ++NumeroSequencialRegistroNoLote).set("Movimento", movimento);
    };

    // The species is looked up exactly as typed, without trimming or changing case; one that is
    // not in the table is sent as 99.
    static const QHash<QString, int> kEspecies = {
        {QStringLiteral("CH"), 1},
        {QStringLiteral("DM"), 2},
        {QStringLiteral("DMI"), 3},
        {QStringLiteral("DS"), 4},
        {QStringLiteral("DSI"), 5},
        {QStringLiteral("DR"), 6},
        {QStringLiteral("LC"), 7},
        {QStringLiteral("NCC"), 8},
        {QStringLiteral("NCE"), 9},
        {QStringLiteral("NCI"), 10},
        {QStringLiteral("NCR"), 11},
        {QStringLiteral("NP"), 12},
        {QStringLiteral("NPR"), 13},
        {QStringLiteral("TM"), 14},
        {QStringLiteral("TS"), 15},
        {QStringLiteral("NS"), 16},
        {QStringLiteral("RC"), 17},
        {QStringLiteral("FAT"), 18},
        {QStringLiteral("ND"), 19},
        {QStringLiteral("AP"), 20},
        {QStringLiteral("ME"), 21},
        {QStringLiteral("PC"), 22},
        {QStringLiteral("NF"), 23},
        {QStringLiteral("DD"), 24},
        {QStringLiteral("BDP"), 32},
    };
    QString emissao;
    switch (c.ResponEmissao) {
    case tbCliEmite: emissao = QStringLiteral("2"); break;
    case tbBancoEmite: emissao = QStringLiteral("1"); break;
    case tbBancoReemite: emissao = QStringLiteral("3"); break;
    case tbBancoNaoReemite: emissao = QStringLiteral("4"); break;
    // No code of its own: the field stays blank and the segment keeps its width.
    case tbBancoPreEmite: break;
    }

    // A title's segments are made in the same lines each time (thousands of titles a file); the
    // payee's agency and account are the same on every title of a file, written on the first and
    // kept in the file's line of the segment P. The fields every title sets are found in the
    // tables once.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), r(LayoutSegmentoR()), segS(LayoutSegmentoS());
    using Alvo = LayoutRegistro::Alvo;
    // The field targets are resolved by name once, on the first call, and then reused. The base
    // part is built before the members, which is why their initialisers can already use its l.
    // They describe the layout and hold nothing of a title, so they can stay static while the
    // records are one per thread.
    static const struct : AlvosSegmentoP {
        Alvo movimento = l.alvo("Movimento"), parcela = l.alvo("Parcela"), modalidade = l.alvo("Modalidade"),
             carteira = l.alvo("Carteira"), emissao = l.alvo("Emissao"), distribuicao = l.alvo("Distribuicao"),
             codigoMora = l.alvo("CodigoMora"), codigoDesconto = l.alvo("CodigoDesconto"),
             codigoProtesto = l.alvo("CodigoProtesto"), diasProtesto = l.alvo("DiasProtesto"),
             operacao = l.alvo("Operacao");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo movimento = l.alvo("Movimento"), tipoAvalista = l.alvo("TipoAvalista");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    // Identifies the remittance being written. The thread's record P outlives the file, so it
    // needs this mark to tell whether the agency and account kept in it are those of the present
    // file.
    const quint64 arquivo = ArquivoDaRemessa;
    // When the record is not yet prepared for this file, the payee's fields are written and fixed
    // under its mark. A payee field that could differ between titles must not be set in this
    // block, since later titles skip it.
    if (!p.reiniciarNoArquivo(arquivo))
        p.setSoDigitos("Agencia", c.Agencia())
            .set("DigitoAgencia", primeiroOu(c.AgenciaDigito, u'0'))
            .setSoDigitos("Conta", c.Conta())
            .set("DigitoConta", primeiroOu(c.ContaDigito, u'0'))
            .fixar(arquivo);
    // Instalment 0 is sent as 1 and a blank Modalidade as 02. The interest fields depend on the
    // code settled above: code 0 forces the value to 0, and the date is written just for a
    // positive amount. Discount date and discount value follow the same rule, so a date does not
    // stand beside a zero value.
    p.set(cp.sequencia, ++NumeroSequencialRegistroNoLote)
        .set(cp.movimento, movimento)
        .set(cp.nossoNumero, nossoNumero)
        .set(cp.parcela, t.Parcela() == 0 ? 1 : t.Parcela())
        .set(cp.modalidade, c.Modalidade.trimmed().isEmpty() ? QStringLiteral("02") : c.Modalidade.trimmed())
        .set(cp.carteira, QStringView(t.Carteira()).left(1))
        .set(cp.emissao, emissao)
        .set(cp.distribuicao, t.CarteiraEnvio == tceCedente ? "2" : "1")
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, t.Vencimento())
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, kEspecies.value(t.EspecieDoc, 99))
        .set(cp.aceite, t.Aceite == atSim ? "A" : "N")
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.codigoMora, t.CodigoMora())
        .set(cp.dataMora, data8SeValor(t.DataMoraJuros, t.ValorMoraJuros > Currency()))
        .set(cp.valorMora, t.CodigoMora() == u"0" ? QStringLiteral("0") : centavos(t.ValorMoraJuros))
        .set(cp.codigoDesconto, TipoDescontoToString(t.TipoDesconto))
        .set(cp.dataDesconto, data8SeValor(t.DataDesconto, t.ValorDesconto > Currency()))
        .setCentavos(cp.valorDesconto, t.ValorDesconto > Currency() ? t.ValorDesconto : Currency())
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero)
        .set(cp.codigoProtesto, codigoProtesto)
        .set(cp.diasProtesto, QString::number(diasProtesto).left(2))
        .setSoDigitos(cp.operacao, c.Operacao);

    // The guarantor's kind stays 0 while there is no document, whatever TipoPessoa says; with a
    // document it follows the kind, where pNenhum leaves the position blank.
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    QString pessoaAvalista = QStringLiteral("0");
    if (!av.CNPJCPF.isEmpty()) {
        switch (av.TipoPessoa) {
        case pFisica: pessoaAvalista = QStringLiteral("1"); break;
        case pJuridica: pessoaAvalista = QStringLiteral("2"); break;
        case pOutras: pessoaAvalista = QStringLiteral("9"); break;
        case pNenhum: pessoaAvalista = QStringLiteral(" "); break;
        }
    }
    // Q comes second and takes the next number. The payer's kind is the one derived from the
    // document at the top, not the one the title arrived with.
    q.reiniciar()
        .set(cq.sequencia, ++NumeroSequencialRegistroNoLote)
        .set(cq.movimento, movimento)
        .set(cq.tipoSacado, pessoaCodigo(s.Pessoa))
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, s.NomeSacado)
        // Street, number and complement joined on the stack: the field keeps their first 40.
        .set(cq.endereco, JuncaoCurta({s.Logradouro, s.Numero, s.Complemento}, u" "))
        .set(cq.bairro, s.Bairro)
        .set(cq.cep, cep8Curto(s.CEP))
        .set(cq.cidade, s.Cidade)
        .set(cq.uf, s.UF)
        .set(cq.tipoAvalista, pessoaAvalista)
        .setSoDigitos(cq.cnpjcpfAvalista, av.CNPJCPF)
        .set(cq.nomeAvalista, av.NomeAvalista);

    // PercentualMulta holds either a percentage or a fixed amount; MultaValorFixo tells which, and
    // turns the code from 2 into 1. Both are written with two implied decimals, so 2.5 goes out as
    // 250. Without a fine the code, date and value are zeros.
    const bool multa = t.PercentualMulta > 0;
    inicio(r.reiniciar())
        .set("TipoDesconto2", TipoDescontoToString(t.TipoDesconto2))
        .set("DataDesconto2", data8SeValor(t.DataDesconto2, t.ValorDesconto2 > Currency()))
        .set("ValorDesconto2", centavosSePositivo(t.ValorDesconto2))
        .set("CodigoMulta", !multa ? "0" : t.MultaValorFixo ? "1"
                                                            : "2")
        .set("DataMulta", data8SeValor(t.DataMulta, multa))
        .set("ValorMulta", multa ? comCasas(t.PercentualMulta, 2) : QStringLiteral("0"))
        .set("Mensagem1", t.Mensagem.value(0))
        .set("Mensagem2", t.Mensagem.value(1))
        .set("DataLimite", t.DataLimitePagto.isValid() ? data8(t.DataLimitePagto) : QStringLiteral("00000000"));

    static const char* const kMensagens[] = {"Mensagem1", "Mensagem2", "Mensagem3", "Mensagem4", "Mensagem5"};
    // S is started after R has been filled, which gives it the last of the title's four numbers.
    inicio(segS.reiniciar());
    // Cuts the joined message into five pieces of 40 characters; what lies beyond 200 is not sent.
    // A message of 95 characters gives 40, 40 and 15, and the last two fields get an empty text.
    // Pieces are cut by length, so a word may be split between two fields.
    for (int i = 0; i < 5; ++i)
        segS.set(kMensagens[i], QStringView(mensagem).mid(40 * i, 40));

    // The order of the array is the order of the sequence numbers given above; both must be kept
    // the same.
    registros[0] = &p;
    registros[1] = &q;
    registros[2] = &r;
    registros[3] = &segS;
    // The trailer multiplies the titles by 4, so a change in the number of segments must be made
    // there too.
    return 4;
}

// Closes the batch and the file in one string. Counts come from the entries of ARemessa, the total
// from the sum kept by RegistrosTransacao240, so it must run after the last title.
QString TVORaBancoob::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // One entry is the pair of headers; the others are counted as one title each.
    const qint64 titulos = ARemessa.size() - 1;
    Registro lote(LayoutTrailerLote240());
    // Four segments a title plus the batch's own header and trailer: with 3 titles ARemessa has 4
    // entries and the batch 3 * 4 + 2 = 14 records.
    lote.set("QtdRegistros", titulos * 4 + 2).set("QtdTitulos", titulos).set("ValorTotal", centavosCurto(ValorTotalDocs));
    Registro arquivo(LayoutTrailerArquivo240());
    // The file adds its header and trailer to the batch: the same 3 titles give 16.
    arquivo.set("QtdRegistros", titulos * 4 + 4);
    // Cleared after it has been written, so the total does not carry over into another file.
    ValorTotalDocs = Currency();
    return lote.montar() + QStringLiteral("\r\n") + arquivo.montar();
}

// Reads a return file in three steps: identify the bank, settle the payee, then read the titles.
// Depending on LeCedenteRetorno the payee is either compared with the file, where a difference
// stops the reading before the titles, or replaced by what the file says.
void TVORaBancoob::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The line must begin with the bank's number, so the file of another bank is refused before
    // anything of the payee or the titles changes.
    if (!h.startsWith(QLatin1StringView("756")))
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    const LinhaRetorno lote = ARetorno.value(1);
    TVORaCedente& c = b.Cedente;
    // Must come before the inscription is read: its position depends on this kind. When the payee
    // is not taken from the file, the configured kind decides.
    if (b.LeCedenteRetorno)
        c.TipoInscricao = pos(lote, 18, 1) == u"1" ? pFisica : pJuridica;

    const QString nome = pos(h, 73, 30).trimmed().toString();
    const QString agencia = pos(h, 53, 5).trimmed().toString();
    const QString conta = pos(h, 59, 12).trimmed().toString();
    const QString digitoConta = pos(h, 71, 1).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    b.DataArquivo = lerData8(pos(h, 144, 8));
    // A date of zeros leaves DataCreditoLanc with the value it had.
    if (paraInteiro(pos(lote, 200, 6)) != 0)
        b.DataCreditoLanc = lerData8(pos(lote, 200, 8));
    // The inscription is right-aligned in positions 19 to 33. A company uses the last 14 of them,
    // a person the 11 that start at 23; both end at 33.
    const QString inscricao = c.TipoInscricao == pJuridica ? pos(lote, 19, 15).trimmed().right(14).toString()
                                                           : pos(lote, 23, 11).trimmed().right(11).toString();

    // Compare mode: inscription, agency and account must match the configured payee, and a
    // difference throws.
    if (!b.LeCedenteRetorno) {
        if (inscricao != soDigitos(c.CNPJCPF()))
            throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
        // The agencies are compared as numbers, so 0001 and 1 are equal. The flags are needed
        // because a text that is not a number would otherwise read as 0 and could match another
        // unreadable one.
        bool okArquivo = false, okCedente = false;
        const qint64 agArquivo = paraInteiro(agencia, &okArquivo);
        const qint64 agCedente = paraInteiro(c.Agencia(), &okCedente);
        if (!okArquivo)
            throw Erro(QStringLiteral("Agência do arquivo de retorno \"%1\" não é numérica").arg(agencia));
        if (!okCedente)
            throw Erro(QStringLiteral("Agência do beneficiário \"%1\" não é numérica").arg(c.Agencia()));
        if (agArquivo != agCedente)
            throw Erro(QStringLiteral("Agencia do arquivo %1 inválida, config %2").arg(agencia, soDigitos(c.Agencia())));
        // Unlike the agency, the account is compared as text together with its digit, so leading
        // zeros count; punctuation is removed from both sides first.
        if (soDigitos(QString(conta + digitoConta)) != soDigitos(QString(c.Conta() + c.ContaDigito)))
            throw Erro(QStringLiteral("Conta do arquivo %1 inválida, config %2")
                           .arg(conta, soDigitos(QString(c.Conta() + c.ContaDigito))));
    } else {
        // Take-over mode: the payee is rewritten from the file. Account and digit together become
        // CodigoCedente, and the agency digit is set to 0, not read from the header.
        c.Nome = nome;
        c.setCNPJCPF(inscricao);
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        c.CodigoCedente = conta + digitoConta;
    }
    {
        // In both modes the account loses its leading zeros but keeps at least one character:
        // 000000001234 becomes 1234 and 0000 becomes 0. It runs after the comparison above, which
        // sees the account as configured.
        QString semZeros = c.Conta();
        while (semZeros.size() > 1 && semZeros.startsWith(u'0'))
            semZeros.remove(0, 1);
        c.setConta(semZeros);
    }

    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Fills a title from its segment T. The positions are counted from 1 in the whole line; texts
    // pass through textos, which is why that object must live until lerTitulos240 returns.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int) {
        t->SeuNumero = textos.texto(pos(l, 106, 25).trimmed());
        t->NumeroDocumento = textos.texto(pos(l, 59, 15));
        const LinhaRetorno codigo = pos(l, 16, 2);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(codigo)));
        // Day at 74, month at 76 and the last two digits of the year at 80: the century at 78 is
        // skipped, so 15032025 is read as the six-digit date 150325.
        t->setVencimento(lerData6(DataEmPartes(l, 74, 76, 80).campo()));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        // Seven positions are read as our number, the size set in the constructor.
        t->setNossoNumero(pos(l, 40, 7), textos);
        t->setCarteira(QStringView(CampoCurto(pos(l, 58, 1))));
        // For these three settlement codes the first pair at 214 is also kept as CodigoLiquidacao;
        // the same positions are read again below as a reason.
        if (codigo == u"06" || codigo == u"09" || codigo == u"17")
            t->CodigoLiquidacao = textos.texto(pos(l, 214, 2));
        // The payer's document is right-aligned and ends at position 148: 11 digits start at 138
        // for a person, 14 at 135 for a company. With another kind the document is left empty.
        const LinhaRetorno pessoa = pos(l, 133, 1);
        const QString sacado = textos.texto(pos(l, 149, 40).trimmed());
        if (pessoa == u"1")
            t->setSacadoDoRetorno(sacado, textos.texto(pos(l, 138, 11)), pFisica);
        else if (pessoa == u"2")
            t->setSacadoDoRetorno(sacado, textos.texto(pos(l, 135, 14)), pJuridica);
        else
            t->setSacadoDoRetorno(sacado, QString(), pOutras);
        // A reason is its number in two digits; zero (or not a number) is none.
        paraCadaMotivo(l, 214, 5, [&](LinhaRetorno campo, int) {
            // The number is written back with two digits, so a reason 7 is stored as 07 whatever
            // the spacing of the field was.
            if (const int motivo = static_cast<int>(paraInteiro(campo)); motivo != 0)
                memoria.acrescentarMotivo(*t, MemoriaDoRetorno::doisDigitos(motivo), motivo);
        });
    };
    // Handles the lines that follow a T: U brings dates and amounts, W a further reason. Other
    // segments are passed over without touching the title.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int i) {
        if (segmento == 'U') {
            // Dates of zeros become null dates here and replace what the title had.
            t->DataOcorrencia = dataSeNaoZero(l, 138, 6, true);
            t->DataCredito = dataSeNaoZero(l, 146, 6, true);
            lerValoresSegmentoU(l, *t);
        } else if (segmento == 'W') {
            // i counts lines from 0, while the number handed on counts them from 1.
            lerMotivoSegmentoW(l, i + 1, "Motivo", *t, textos, memoria, Nome);
        }
    };
    lerTitulos240(b, ARetorno, false, segmentoT, outro);
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBancoob::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    // The header has to be the first entry of ARemessa, because the details and the trailer take
    // their sequence numbers from its size.
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("Servico", QStringLiteral("COBRANÇA"))
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", c.AgenciaDigito.left(1))
        .set("CodigoCedente", aparado(c.CodigoCedente))
        .set("Nome", c.Nome.left(30))
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoob::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    // Checked before the record is filled, so a refused title leaves ARemessa unchanged and the
    // numbering without a gap.
    if (t.Carteira().trimmed().isEmpty())
        throw Erro(QStringLiteral("Carteira Inválida.\r\n"));
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    static const QHash<QString, QString> kEspecies = {
        {QStringLiteral("DM"), QStringLiteral("01")},
        {QStringLiteral("NP"), QStringLiteral("02")},
        {QStringLiteral("NS"), QStringLiteral("03")},
        {QStringLiteral("CS"), QStringLiteral("04")},
        {QStringLiteral("ND"), QStringLiteral("11")},
        {QStringLiteral("DS"), QStringLiteral("12")},
    };
    // The trimmed lines are joined without a space between them, and the record keeps the first 40
    // characters.
    QString mensagem;
    for (const QString& linha : t.Mensagem)
        mensagem += linha.trimmed();
    // The payer has a third code, 99, for kinds other than person and company; the payee's field
    // below has just 01 and 02.
    const QString pessoaSacado = s.Pessoa == pFisica ? QStringLiteral("01") : s.Pessoa == pJuridica ? QStringLiteral("02")
                                                                                                    : QStringLiteral("99");

    Registro r(LayoutDetalhe400());
    // Our number goes with its check digit in one field. Interest and fine have four implied
    // decimals here, not two as in the 240 file: a fine of 2 is written as 20000. A species
    // missing from the table is sent as its first two characters, so a title that already carries
    // a numeric code keeps it. Instalments of 0 or less are sent as 1.
    r.set("TipoInscricao", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOu(c.AgenciaDigito, u'0'))
        .set("Conta", soDigitos(c.Conta()).right(8))
        .set("DigitoConta", c.ContaDigito.left(1))
        .set("SeuNumero", aparado(t.SeuNumero))
        .set("NossoNumero", t.NossoNumero() + CalcularDigitoVerificador(t))
        .set("Parcela", t.Parcela() > 0 ? t.Parcela() : 1)
        .set("Emissao", c.ResponEmissao == tbCliEmite ? "2" : "1")
        .set("Modalidade", aparado(c.Modalidade))
        .set("Ocorrencia", codigoRemessa(CodigosRemessa400(), t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", aparado(t.NumeroDocumento))
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .setSoDigitos("AgenciaCobradora", c.Agencia())
        .set("DigitoAgenciaCobradora", c.AgenciaDigito.left(1))
        .set("Especie", kEspecies.value(t.EspecieDoc.trimmed(), t.EspecieDoc.left(2)))
        .set("Aceite", t.Aceite == atSim ? "1" : "0")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", padEsquerda(t.Instrucao1.trimmed(), 2).left(2))
        .set("Instrucao2", padEsquerda(t.Instrucao2.trimmed(), 2).left(2))
        .set("Juros", comCasas(t.ValorMoraJuros.toDouble(), 4))
        .set("Multa", comCasas(t.PercentualMulta, 4))
        .set("Distribuicao", t.CarteiraEnvio == tceCedente ? "2" : "1")
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("000000"))
        .set("ValorDesconto", centavosSePositivo(t.ValorDesconto))
        .set("TipoSacado", pessoaSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF);
    // Adds the address and goes on with the same record. The sequence is the place this line will
    // take: after the header the first title gets 2.
    enderecoSacado400(r, s)
        .set("Mensagem", aparado(mensagem.left(40)))
        .set("DiasProtesto", QString::number(t.DiasDeProtesto()).left(2))
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Numbered as the next line of the file: after a header and two titles the trailer is 4.
void TVORaBancoob::GerarRegistroTrailler400(QStringList& ARemessa)
{
    Registro r(LayoutTrailer400());
    r.set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

// Reads a return of the 400 layout. The header gives the file's number and date; the payee's
// inscription and the credit date come from the first detail line, so a file needs more than its
// header. Then the title list is emptied and filled again from the lines between the first and the
// last.
void TVORaBancoob::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    if (!h.startsWith(QLatin1StringView("02RETORNO")))
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    const QString codigoCedente = pos(h, 32, 8).trimmed().toString();
    b.DataArquivo = lerData6(pos(h, 95, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 101, 7)));
    // A file of a header alone has no detail to take the credit date and the payee from.
    if (ARetorno.size() < 2)
        throw Erro(QStringLiteral("O arquivo de retorno do %1 não tem registros após o cabeçalho").arg(Nome));
    const LinhaRetorno d1 = ARetorno.at(1);
    // The credit date of the whole file is taken from the positions where the first detail has its
    // occurrence date.
    b.DataCreditoLanc = lerData6(pos(d1, 111, 6));
    const QString cnpj = pos(d1, 4, 14).trimmed().toString();
    // With the option off, the configured payee stays as it is.
    if (b.LeCedenteRetorno) {
        TVORaCedente& c = b.Cedente;
        c.CodigoCedente = codigoCedente;
        c.Nome = pos(h, 47, 30).trimmed().toString();
        c.setCNPJCPF(cnpj);
        c.setAgencia(pos(d1, 18, 4).trimmed().toString());
        c.AgenciaDigito = pos(d1, 22, 1).trimmed().toString();
        c.setConta(pos(d1, 23, 8).trimmed().toString());
        c.ContaDigito = pos(d1, 31, 1).trimmed().toString();
        c.TipoInscricao = paraInteiro(pos(d1, 2, 2)) == 11 ? pFisica : pJuridica;
    }

    // Emptied after the checks above, so a file that is refused leaves the titles already loaded
    // in place.
    b.ListadeBoletos.Clear();
    // Room for the lines without header and trailer; the size test above keeps this from being
    // negative.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // The first and last lines are left out as header and trailer. Between them just the lines
    // starting with 1 make a title.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(pos(l, 38, 25));
        t.NumeroDocumento = textos.texto(pos(l, 117, 10));
        t.OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(pos(l, 109, 2))));
        t.DataOcorrencia = lerData6(pos(l, 111, 6));
        t.setVencimento(lerData6(pos(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        // Six amounts of 13 positions lie side by side from 215 to 292: IOF, rebate, discount,
        // amount received, interest and other credits. A change of one start position breaks the
        // row.
        t.ValorIOF = lerValorFixo<13>(l, 215);
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorRecebido = lerValorFixo<13>(l, 254);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        // The field is 11 wide and the title takes its last seven positions, 67 to 73, to stay
        // within the size set in the constructor.
        t.setNossoNumero(pos(l, 63, 11).right(TamanhoMaximoNossoNum), textos);
        t.setCarteira(QStringView(CampoCurto(pos(l, 86, 3))));
        t.ValorDespesaCobranca = lerValor(pos(l, 182, 7));
        t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
        // Six zeros, or text that is not a number, give a null credit date.
        t.DataCredito = dataSeNaoZero(l, 176, 6, false);
    }
}

// ---------------------------------------------------------------- correspondents

namespace {

// The digits of a text the slip is built from; a letter stops with the field's name.
QString soAlgarismos(const QString& valor, const QString& banco, const char* campo)
{
    // The same rule as digitosObrigatorios, which the correspondent classes cannot call because
    // they do not derive from TVORaBancoob. An empty text passes here too.
    for (QChar ch : valor)
        if (!ch.isDigit())
            throw Erro(QStringLiteral("%1: %2 \"%3\" não é numérico; informe só algarismos.")
                           .arg(banco, QString::fromUtf8(campo), valor.trimmed()));
    return valor;
}

// The bar code of a correspondent: bank, currency, digit, factor, value and its free field.
QString codigoDeBarras(TVORaBancoClass& banco, const TVORaTitulo& t, const QString& campoLivre)
{
    // Ten digits of cents, as in the bank's own bar code: a value from 100.000.000,00 upwards is
    // refused instead of pushing the free field aside.
    const QString valor = padEsquerda(centavos(t.ValorDocumento()), 10);
    if (valor.size() != 10)
        throw Erro(QStringLiteral("Valor do título grande demais para o código de barras: %1").arg(t.ValorDocumento().toStringBR()));
    // The bank number is padded to three digits, so Banco do Brasil's 1 followed by the currency 9
    // begins the code with 0019.
    const QString codigo = QStringLiteral("%1").arg(banco.Numero, 3, 10, QLatin1Char('0')) + u'9'
        + banco.CalcularFatorVencimento(t.Vencimento()) + valor + campoLivre;
    // The free field must have exactly 25 positions. Since its parts are padded by the caller, a
    // number of the wrong size is noticed here.
    if (codigo.size() != 43)
        throw Erro(QStringLiteral("%1: o campo livre do código de barras tem %2 posições, são 25.")
                       .arg(banco.Nome)
                       .arg(campoLivre.size()));
    // The digit is calculated over the 43 positions and inserted as the fifth, giving 44.
    return codigo.left(4) + banco.CalcularDigitoCodigoBarras(codigo) + codigo.mid(4);
}

} // namespace

// Slips with Banco do Brasil's number, exchanged through bank 756. Numero goes into the bar code,
// while NumeroCorrespondente is what LerRetorno240 expects at the start of the file.
TVORaBancoBrasilSICOOB::TVORaBancoBrasilSICOOB(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 1;
    Digito = 9;
    Nome = QStringLiteral("Banco do Brasil");
    NumeroCorrespondente = 756;
    TamanhoMaximoNossoNum = 7;
    TamanhoConta = 8;
    TamanhoAgencia = 4;
    TamanhoCarteira = 2;
}

// Ten positions of Convenio followed by the title's own number, 17 digits when that has the usual
// seven. The check digit and the 240 record are built on this longer form.
QString TVORaBancoBrasilSICOOB::FormataNossoNumero(const TVORaTitulo& t) const
{
    return padEsquerda(Cedente().Convenio, 10).left(10) + t.NossoNumero();
}

// Modulus 11 weighted 9 down to 2 from the right; a remainder of 10 gives 0.
QString TVORaBancoBrasilSICOOB::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    const QString texto = soAlgarismos(FormataNossoNumero(t), Nome, "Convênio e nosso número");
    int soma = 0;
    // i counts from the right, so the last digit weighs 9, the eighth from the right 2, and the
    // ninth 9 again. Example: Convenio 0000000001 with number 0000002 sums 2 * 9 + 1 * 2 = 20.
    for (int i = 0; i < texto.size(); ++i)
        soma += texto.at(texto.size() - 1 - i).digitValue() * (9 - i % 8);
    // The digit is the remainder itself, not its distance from 11: 20 % 11 gives 9.
    const int resto = soma % 11;
    return QString::number(resto == 10 ? 0 : resto);
}

// Printed without the check digit, unlike the number of TVORaBancoob.
QString TVORaBancoBrasilSICOOB::MontarCampoNossoNumero(const TVORaTitulo& t) { return FormataNossoNumero(t); }

// The account goes through a number and back, which removes its leading zeros before it is padded
// to eight positions.
QString TVORaBancoBrasilSICOOB::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + padEsquerda(QString::number(paraInteiro(c.Conta())), 8) + u'-'
        + c.ContaDigito;
}

QString TVORaBancoBrasilSICOOB::MontarCodigoBarras(const TVORaTitulo& t)
{
    // Six zeros, ten of Convenio, seven of the number and two of the wallet make the 25 positions.
    // The wallet is filled on the right and cut to two, and the number is not padded, so a shorter
    // one fails the length test in codigoDeBarras.
    const QString campoLivre = QStringLiteral("000000")
        + soAlgarismos(padEsquerda(Cedente().Convenio, 10).left(10), Nome, "Convênio") + t.NossoNumero()
        + t.Carteira().leftJustified(2, u'0', true);
    return codigoDeBarras(*this, t, campoLivre);
}

// Returns one header record and restarts m_registros, from which the segments of the titles take
// their numbers. It must run before the first title of a file.
QString TVORaBancoBrasilSICOOB::GerarRegistroHeader240(int NumeroRemessa)
{
    const TVORaCedente& c = Cedente();
    m_registros = 0;
    Registro h(LayoutHeader240());
    h.setSoDigitos("Agencia", c.Agencia())
        .set("CodigoTransmissao", padEsquerda(c.CodigoTransmissao, 7).left(7))
        .set("Conta", padEsquerda(soDigitos(c.Conta()) + c.ContaDigito, 11).left(11))
        .set("Nome", maiusculasAscii(removerAcentos(c.Nome.left(30))))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", data8Curto(Boleto().agora().date()));
    return h.montar();
}

QString TVORaBancoBrasilSICOOB::GerarRegistroTransacao240(TVORaTitulo& t)
{
    // Values in this table do not occur among its keys, and a species not found is kept. Since the
    // code is written back to the title, a second remittance of the same title finds 02 where DM
    // was and sends 02 again.
    static const QHash<QString, QString> kEspecies = {
        {QStringLiteral("DM"), QStringLiteral("02")},
        {QStringLiteral("LC"), QStringLiteral("07")},
        {QStringLiteral("RC"), QStringLiteral("17")},
        {QStringLiteral("NP"), QStringLiteral("12")},
        {QStringLiteral("NS"), QStringLiteral("20")},
        {QStringLiteral("ND"), QStringLiteral("19")},
        {QStringLiteral("DS"), QStringLiteral("04")},
    };
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    const QString movimento = codigoRemessa(MovimentosDaRemessa(), t.OcorrenciaOriginal.Tipo);
    // The species goes as the bank's code and the title keeps it.
    t.EspecieDoc = kEspecies.value(t.EspecieDoc, t.EspecieDoc);
    // The record has room for a single charge. A fine comes first, as code 3 with its percentage;
    // interest is sent as code 2 if there is no fine; 1 with value 0 means neither.
    QString encargo = QStringLiteral("1");
    double valorEncargo = 0;
    if (t.PercentualMulta > 0) {
        encargo = QStringLiteral("3");
        valorEncargo = t.PercentualMulta;
    } else if (t.ValorMoraJuros > Currency()) {
        encargo = QStringLiteral("2");
        valorEncargo = t.ValorMoraJuros.toDouble();
    }
    // Days from the due date to the protest date, in two digits: five days give 05. A missing date
    // gives 00, and so does a protest on the due date; the record then says 0 for no protest.
    const QString dias = t.DataProtesto().isValid() && t.Vencimento().isValid()
        ? QString::number(t.Vencimento().daysTo(t.DataProtesto())).left(2).rightJustified(2, u'0')
        : QStringLiteral("00");
    // The complement is added with its comma just when there is one, so the address does not end
    // in a separator. The field takes the first 40 characters of the result.
    QString endereco = s.Logradouro + QStringLiteral(", ") + s.Numero;
    if (!s.Complemento.isEmpty())
        endereco += QStringLiteral(", ") + s.Complemento;

    Registro p(LayoutSegmentoP());
    // The charge is written with two implied decimals, so a fine of 2 percent goes out as 200.
    p.set("Sequencia", ++m_registros)
        .set("Movimento", movimento)
        .set("NossoNumero", FormataNossoNumero(t))
        .set("Especie", t.EspecieDoc.left(2))
        .set("SeuNumero", t.SeuNumero.left(15))
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataProcessamento", data8Curto(t.DataProcessamento.date()))
        .set("CodigoEncargo", encargo)
        .set("ValorEncargo", QString::number(static_cast<qint64>(std::nearbyint(valorEncargo * 100))))
        .set("DataDesconto", data8SeValor(t.DataDesconto, t.ValorDesconto > Currency()))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("NumeroDocumento", t.NumeroDocumento.left(25))
        .set("Protesto", dias == u"00" ? "0" : "1")
        .set("DiasProtesto", dias);
    // Segment Q takes the number after P: the first title has records 1 and 2, the second 3 and 4.
    Registro q(LayoutSegmentoQ());
    // The payer is 01 for a person and 02 otherwise, while the guarantor has 09 as a third code.
    // An empty guarantor document is sent as fourteen zeros.
    q.set("Sequencia", ++m_registros)
        .set("Movimento", movimento)
        .set("TipoSacado", s.Pessoa == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado.left(40))
        .set("Endereco", endereco.left(40))
        .set("Bairro", s.Bairro.left(15))
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade.left(15))
        .set("UF", s.UF.left(2))
        .set("TipoAvalista", av.TipoPessoa == pFisica ? "01" : av.TipoPessoa == pJuridica ? "02"
                                                                                          : "09")
        .set("CNPJCPFAvalista", av.CNPJCPF.leftJustified(14, u'0', true))
        .set("NomeAvalista", av.NomeAvalista);
    // Both segments form one string, which the trailer's count of two records an entry relies on.
    return p.montar() + QStringLiteral("\r\n") + q.montar();
}

// The total is summed from the title list, not gathered while the titles are written, so the list
// must hold exactly the titles of this file when the trailer is made.
QString TVORaBancoBrasilSICOOB::GerarRegistroTrailler240(QStringList& ARemessa)
{
    Currency total;
    const TListadeBoletos& lista = Boleto().ListadeBoletos;
    for (int i = 0; i < lista.Count(); ++i)
        total = total + lista[i].ValorDocumento();
    Registro r(LayoutTrailer240());
    // Two records for each title, and the header entry counted twice to stand for header and
    // trailer: 3 titles make 4 entries and 8 records.
    r.set("QtdRegistros", static_cast<qint64>(ARemessa.size()) * 2).set("ValorTotal", centavosCurto(total));
    return r.montar();
}

// Reads the 240 return of the correspondent. The size allowed for our numbers is raised while the
// titles are read and put back on leaving; the payee is checked by its inscription and then
// replaced by the file's data.
void TVORaBancoBrasilSICOOB::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The file comes from the correspondent, so its number 756 is expected here and not the 1 of
    // the bar code.
    if (paraInteiro(pos(h, 1, 3), nullptr, -1) != NumeroCorrespondente)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    // Our numbers of up to 20 digits while the file is read; the layout's size again after it,
    // or the titles typed next would take numbers no slip of this bank carries.
    struct Restaurar {
        TVORaBanco& banco;
        int tamanho;
        // Done in a destructor so that the old size returns on an exception as well as on the
        // normal way out. The guard is created before the size is changed, because it has to save
        // the old one.
        ~Restaurar() { banco.setTamanhoMaximoNossoNum(tamanho); }
    } restaurar {*VORaBanco, TamanhoMaximoNossoNum};
    b.DataArquivo = lerData8(pos(h, 189, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    const QString nome = pos(h, 71, 30).trimmed().toString();
    const LinhaRetorno linha2 = ARetorno.value(1);
    const QString cnpj = soDigitos(pos(linha2, 136, 14));
    // Agency and account are passed empty; the inscription is the one value handed over for the
    // check. It stands before the assignments below, so that they do not overwrite the payee it is
    // compared with.
    ValidarDadosRetorno(QString(), QString(), cnpj, false);
    TVORaCedente& c = b.Cedente;
    c.Nome = nome;
    c.setCNPJCPF(cnpj);
    c.TipoInscricao = paraInteiro(pos(linha2, 134, 2)) == 1 ? pFisica : pJuridica;

    b.ListadeBoletos.Clear();
    // Has to precede lerTitulos240: segment T sets numbers taken from 20 positions, against the 7
    // of the constructor.
    VORaBanco->setTamanhoMaximoNossoNum(20);
    // Fills a title from its segment T. The occurrence is set before the reasons are read, because
    // the description of a reason is looked up by occurrence and code together.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int) {
        t->SeuNumero = pos(l, 106, 25).toString();
        t->NumeroDocumento = pos(l, 60, 15).toString();
        t->setCarteira(pos(l, 58, 2).toString());
        t->setVencimento(lerData8(pos(l, 75, 8)));
        t->setValorDocumento(lerValorFixo<15>(l, 83));
        t->setNossoNumero(pos(l, 38, 20).toString());
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 200);
        t->OcorrenciaOriginal.Tipo = CodOcorrenciaToTipo(static_cast<int>(paraInteiro(pos(l, 16, 2))));
        paraCadaMotivo(l, 215, 5, [&](LinhaRetorno campo, int) {
            // Just blank pairs are skipped. A pair 00 is kept as a reason, unlike in the return of
            // TVORaBancoob, where zero means none.
            if (campo.emBranco())
                return;
            const QString motivo = campo.toString();
            t->MotivoRejeicaoComando.append(motivo);
            t->DescricaoMotivoRejeicaoComando.append(
                CodMotivoRejeicaoToDescricao(t->OcorrenciaOriginal.Tipo, static_cast<int>(paraInteiro(motivo))));
        });
    };
    // Every other detail line after a T is read as its U, whatever its segment.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char, int) {
        t->ValorIOF = lerValorFixo<15>(l, 18);
        t->ValorMoraJuros = t->ValorIOF;
        t->ValorDesconto = lerValorFixo<15>(l, 33);
        t->ValorAbatimento = lerValorFixo<15>(l, 48);
        t->ValorRecebido = lerValorFixo<15>(l, 63);
        t->ValorOutrosCreditos = lerValorFixo<15>(l, 123);
        // Zeros leave the date the title already has, instead of setting a null one.
        if (pos(l, 138, 8) != u"00000000")
            t->DataOcorrencia = lerData8(pos(l, 138, 8));
        if (pos(l, 146, 8) != u"00000000")
            t->DataCredito = lerData8(pos(l, 146, 8));
    };
    lerTitulos240(b, ARetorno, true, segmentoT, outro);
}

// This correspondent works with the 240 layout; a 400 remittance is refused at its header, so no
// file is begun.
void TVORaBancoBrasilSICOOB::GerarRegistroHeader400(int, QStringList&) { recusarNaoImplementado("CNAB 400", Nome, Numero); }
void TVORaBancoBrasilSICOOB::LerRetorno400(const LinhasRetorno&) { recusarNaoImplementado("Retorno CNAB 400", Nome, Numero); }

// Slips with Bradesco's number, exchanged through bank 756 in the 400 layout. Six digits of our
// number matter: with two of the year and three of Convenio they make the 11 that the bar code and
// the detail record expect.
TVORaBancoBradescoSICOOB::TVORaBancoBradescoSICOOB(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 237;
    Digito = 2;
    Nome = QStringLiteral("Bradesco");
    NumeroCorrespondente = 756;
    TamanhoMaximoNossoNum = 6;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

// Two digits of the document's year, three of Convenio and the title's number: a document of 2025,
// Convenio 001 and 000002 give 25001000002. A title without a document date gets 99 as its year.
// Changing the document date therefore changes the number and its check digit.
QString TVORaBancoBradescoSICOOB::FormataNossoNumero(const TVORaTitulo& t) const
{
    const QString ano = t.DataDocumento.isValid() ? dataNoFormato(t.DataDocumento, QLatin1StringView("yy")) : QStringLiteral("99");
    return ano + padEsquerda(Cedente().Convenio, 3).left(3) + t.NossoNumero();
}

// Modulus 11 weighted 2 to 7 from the right over 9 and the 11 digits; remainder 1 is "P".
QString TVORaBancoBradescoSICOOB::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    const QString texto = u'9' + soAlgarismos(FormataNossoNumero(t), Nome, "Convênio e nosso número");
    int soma = 0;
    // The weights run 2 to 7 from the right and start again. For 925001000002 the sum is 4 + 2 +
    // 25 + 12 + 63 = 106.
    for (int i = 0; i < texto.size(); ++i)
        soma += texto.at(texto.size() - 1 - i).digitValue() * (2 + i % 6);
    // The digit is the distance to 11: 106 % 11 is 7, so 4. Remainder 1 would give 10, which does
    // not fit one position and becomes P; remainder 0 gives 0.
    const int resto = soma % 11;
    return resto == 1 ? QStringLiteral("P") : QString::number(resto == 0 ? 0 : 11 - resto);
}

// The arguments play no part: wallet, number and agreement do not alter the limit, which is the
// one currently set on the owning bank.
int TVORaBancoBradescoSICOOB::CalcularTamMaximoNossoNumero(const QString&, const QString&, const QString&)
{
    return VORaBanco->TamanhoMaximoNossoNum();
}

// The digit is attached without a separator, so the first 11 characters are the number itself;
// GerarRegistroTransacao400 depends on that.
QString TVORaBancoBradescoSICOOB::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return FormataNossoNumero(t) + CalcularDigitoVerificador(t);
}

QString TVORaBancoBradescoSICOOB::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QString TVORaBancoBradescoSICOOB::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Agency 4, wallet 2, full number 11, account 7 and a closing 0 make 25. Agency, wallet and
    // account keep their rightmost digits when too long, while the number is used as it is, so its
    // size decides whether the code is accepted.
    const QString campoLivre = padEsquerda(soAlgarismos(soDigitos(c.Agencia()), Nome, "Agência"), 4).right(4)
        + padEsquerda(soDigitos(t.Carteira()), 2).right(2) + soAlgarismos(FormataNossoNumero(t), Nome, "Convênio e nosso número")
        + padEsquerda(soDigitos(c.Conta()).right(7), 7) + u'0';
    return codigoDeBarras(*this, t, campoLivre);
}

// No value is returned after the call, so this is valid just as long as recusarNaoImplementado
// does not come back.
QString TVORaBancoBradescoSICOOB::GerarRegistroHeader240(int) { recusarNaoImplementado("CNAB 240", Nome, Numero); }
void TVORaBancoBradescoSICOOB::LerRetorno240(const LinhasRetorno&) { recusarNaoImplementado("Retorno CNAB 240", Nome, Numero); }

namespace {

// Two-digit person kind for payer and guarantor; a kind other than person or company is 00, where
// the Banco do Brasil records use 02 or 09.
QString pessoaDois(TVORaPessoa p)
{
    return p == pFisica ? QStringLiteral("01") : p == pJuridica ? QStringLiteral("02")
                                                                : QStringLiteral("00");
}

} // namespace

// Appends the header as the first entry of ARemessa. Agency and digit are joined before the
// padding, so the digit ends up in the last position of the 13.
void TVORaBancoBradescoSICOOB::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("Agencia", padEsquerda(c.Agencia() + c.AgenciaDigito, 13).left(13))
        .set("CodigoCedente", padEsquerda(c.CodigoCedente, 7).left(7))
        .set("Nome", c.Nome)
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Appends the detail of one title and, when it has more than one message line, a second record
// with the further lines. Both count in the sequence, so the numbers of the following titles
// depend on the messages of the earlier ones.
void TVORaBancoBradescoSICOOB::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    const QString nossoNumero = MontarCampoNossoNumero(t);
    const QString digito = CalcularDigitoVerificador(t);
    // Read as a number first, so that 09 and 9 give the same three positions. It goes into the
    // message record.
    const QString carteira = padEsquerda(QString::number(paraInteiro(t.Carteira().trimmed())), 3);
    const QString ocorrencia = codigoRemessa(codigosRemessaComuns(), t.OcorrenciaOriginal.Tipo);
    static const QHash<QString, QString> kEspecies = {
        {QStringLiteral("DM"), QStringLiteral("01")},
        {QStringLiteral("NP"), QStringLiteral("02")},
        {QStringLiteral("NS"), QStringLiteral("03")},
        {QStringLiteral("CS"), QStringLiteral("04")},
        {QStringLiteral("ND"), QStringLiteral("11")},
        {QStringLiteral("DS"), QStringLiteral("12")},
        {QStringLiteral("OU"), QStringLiteral("99")},
    };
    // Protest days when the protest date is after the due date; "9999" for other occurrences;
    // else the title's two instructions.
    QString instrucoes;
    // The protest rule goes before the test for occurrence 31. A protest five days after the due
    // date gives 0605, that is 06 and the days; a protest on the due date itself falls through to
    // the other cases.
    if (t.DataProtesto().isValid() && t.Vencimento().isValid() && t.DataProtesto() > t.Vencimento())
        instrucoes = u"06" + padEsquerda(QString::number(t.Vencimento().daysTo(t.DataProtesto())), 2).left(2);
    else if (ocorrencia == u"31")
        instrucoes = QStringLiteral("9999");
    else
        instrucoes = padEsquerda(t.Instrucao1.trimmed(), 2).left(2) + padEsquerda(t.Instrucao2.trimmed(), 2).left(2);
    const QString endereco = QStringList {s.Logradouro, s.Numero, s.Bairro, s.Cidade, s.UF}.join(u' ');

    Registro r(LayoutDetalhe400());
    // The number is split between two fields, 25001000002 in one and its digit 4 in the other,
    // hence the cut to 11. A discount date before 2000 is treated as no date and sent as zeros.
    // District, city and state travel inside the address text joined above.
    r.set("Agencia", padEsquerda(c.Agencia() + c.AgenciaDigito, 10).left(10))
        .set("CodigoCedente", padEsquerda(c.CodigoCedente, 7).left(7))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nossoNumero.left(11))
        .set("Digito", digito)
        .set("DescontoAntecipado", centavosCurto(t.ValorDescontoAntDia))
        .set("Emissao", c.ResponEmissao == tbCliEmite ? "2" : "1")
        .set("Ocorrencia", ocorrencia)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", kEspecies.value(t.EspecieDoc.trimmed(), t.EspecieDoc.trimmed().left(2)))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", instrucoes)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1) ? data6(t.DataDesconto) : QStringLiteral("000000"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", pessoaDois(s.Pessoa))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", endereco)
        .set("Mensagem", t.Mensagem.value(0))
        .set("CEP", cep8Curto(s.CEP))
        .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
        .set("TipoAvalista", pessoaDois(av.TipoPessoa))
        .set("NomeAvalista", av.NomeAvalista)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // Taken before the append, so that the message record can be numbered from it: with one entry
    // present, the detail is 2 and the message record 3.
    const qsizetype antes = ARemessa.size();
    ARemessa.append(maiusculasAscii(r.montar()));
    // The first message line is already in the detail. Lines two to five go here, missing ones as
    // empty text, and lines after the fifth are not sent.
    if (t.Mensagem.size() > 1) {
        Registro m(LayoutMensagem400());
        m.set("Mensagem2", t.Mensagem.value(1))
            .set("Mensagem3", t.Mensagem.value(2))
            .set("Mensagem4", t.Mensagem.value(3))
            .set("Mensagem5", t.Mensagem.value(4))
            .set("Carteira", carteira)
            .set("Sequencia", static_cast<int>(antes) + 2);
        ARemessa.append(maiusculasAscii(m.montar()));
    }
}

void TVORaBancoBradescoSICOOB::GerarRegistroTrailler400(QStringList& ARemessa)
{
    // Shares the trailer layout of TVORaBancoob. The size of ARemessa includes the message
    // records, so the last number stays in step with the lines of the file.
    Registro r(TVORaBancoob::LayoutTrailer400());
    r.set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

// Reads the 400 return of the correspondent: bank check, payee check, payee taken over from the
// file, then one title for each line starting with 1. Kinds and reasons go through memoria, and
// shared texts through textos.
void TVORaBancoBradescoSICOOB::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The correspondent's number is expected at 77 to 79 of the header, so a file of another bank
    // stops here.
    if (paraInteiro(pos(h, 77, 3), nullptr, -1) != NumeroCorrespondente)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    const QString nome = pos(h, 47, 30).trimmed().toString();
    // The widths come from the constructor and the digits sit right after them: agency 101 to 104
    // with its digit at 105, account 106 to 112 with its digit at 113. Changing TamanhoAgencia or
    // TamanhoConta also changes what is read here.
    const QString agencia = pos(h, 101, TamanhoAgencia).trimmed().toString();
    const QString agenciaDigito = pos(h, 105, 1).toString();
    const QString conta = pos(h, 106, TamanhoConta).trimmed().toString();
    const QString contaDigito = pos(h, 113, 1).toString();
    // The file number shares its positions with the account and its digit.
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 109, 5)));
    b.DataArquivo = lerData6(pos(h, 95, 6));
    const LinhaRetorno linha2 = ARetorno.value(1);
    const QString cnpj = pos(linha2, 4, 14).toString();
    // Runs before the payee is overwritten and the list emptied; afterwards the comparison would
    // be with the file's own data.
    ValidarDadosRetorno(agencia, conta, cnpj, false);
    TVORaCedente& c = b.Cedente;
    c.Nome = nome;
    c.setCNPJCPF(cnpj);
    c.setAgencia(agencia);
    c.AgenciaDigito = agenciaDigito;
    c.setConta(conta);
    c.ContaDigito = contaDigito;
    c.TipoInscricao = paraInteiro(pos(linha2, 2, 2)) == 1 ? pFisica : pJuridica;

    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Leaves out the header and the last line; other lines not starting with 1 are skipped.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        // The reasons are read before the title is created: a line stopped by a reason that is
        // not a number leaves no half-read title behind.
        const int ocorrencia = static_cast<int>(paraInteiro(pos(l, 109, 2)));
        const TVORaTipoOcorrencia tipo = memoria.tipo(ocorrencia);
        // Filled for occurrences other than 19 and read in the matching branch below. The two
        // conditions must stay the same, or unset values would be used.
        int codigos[5];
        if (ocorrencia != 19)
            for (int m = 0; m < 5; ++m)
                codigos[m] = lerCodigoRetorno(pos(l, 319 + 2 * m, 2), i + 1, "motivo da ocorrência", 319 + 2 * m, Nome);
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(pos(l, 38, 25));
        t.OcorrenciaOriginal.Tipo = tipo;
        // Occurrence 19 has no numeric reasons but one letter at 295: A is accepted, and anything
        // else, a blank included, is described as discarded.
        if (ocorrencia == 19) {
            static const QString kAceito = QStringLiteral("A - Aceito"), kDesprezado = QStringLiteral("D - Desprezado");
            const LinhaRetorno aceite = pos(l, 295, 1);
            t.MotivoRejeicaoComando.append(aceite.toString());
            t.DescricaoMotivoRejeicaoComando.append(aceite == u"A" ? kAceito : kDesprezado);
        } else {
            // The first reason always goes for entries, settlements and write-offs; for the
            // other occurrences a zero first reason reads "Sem Motivo".
            const bool sempre = ocorrencia == 2 || ocorrencia == 6 || ocorrencia == 9 || ocorrencia == 10
                || ocorrencia == 15 || ocorrencia == 17;
            for (int m = 0; m < 5; ++m) {
                // Five pairs from 319 on. A later pair of zeros adds nothing, while a zero first
                // pair is passed on for the listed occurrences: with 6 it gets the bank's own
                // description, with 3 it falls to the branch below.
                if (codigos[m] != 0 || (m == 0 && sempre)) {
                    memoria.acrescentarMotivo(t, CampoCurto(pos(l, 319 + 2 * m, 2)), codigos[m]);
                } else if (m == 0) {
                    static const QString kZero = QStringLiteral("00"), kSemMotivo = QStringLiteral("Sem Motivo");
                    t.MotivoRejeicaoComando.append(kZero);
                    t.DescricaoMotivoRejeicaoComando.append(kSemMotivo);
                }
            }
        }
        t.DataOcorrencia = lerData6(pos(l, 111, 6));
        t.NumeroDocumento = textos.texto(pos(l, 117, 10));
        // A day of 00 leaves the due date as it was.
        if (pos(l, 147, 2) != u"00")
            t.setVencimento(lerData6(pos(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        lerValoresRetorno400(l, t);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        t.setCarteira(QStringView(CampoCurto(pos(l, 108, 1))));
        // Takes just the six digits of the title's own number; FormataNossoNumero puts the year
        // and Convenio before them again.
        t.setNossoNumero(pos(l, 76, 6), textos);
        // Zeros in the field leave the credit date untouched.
        if (paraInteiro(pos(l, 296, 6)) != 0)
            t.DataCredito = lerData6(pos(l, 296, 6));
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoob)
QUOREL_CLASSE_DE_BANCO(TVORaBancoBradescoSICOOB)
QUOREL_CLASSE_DE_BANCO(TVORaBancoBrasilSICOOB)

} // namespace quorel::bancos
