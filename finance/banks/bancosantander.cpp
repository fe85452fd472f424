/*
 * Makes the slip fields and the CNAB 240 and CNAB 400 remittances of Santander and reads its
 * returns, with a derived class that changes what Sofisa needs when it works through Santander. In
 * a remittance the header restarts the counters or the total kept in the object, each title adds
 * to them, and the trailer writes them, so the calls must come in that order. CNAB 400 records
 * take their sequence from the size of the list they are added to. Both return readers check the
 * bank number first, then take the payee from the file, empty the title list and fill it line by
 * line.
 */
#include "finance/banks/bancosantander.h"

#include "base/errors.h"
#include "finance/banks/boleto.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

// Two digits are the least width, not a limit: 5 gives "05", while 120 keeps its three digits.
QString n2(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// A percentage (or an amount) in hundredths, halves to even.
qint64 centesimos(double v) { return static_cast<qint64>(std::nearbyint(v * 100.0)); }

// ddmmyy of a date from 2000 on; "000000" for none or an older one.
QString data6Desde2000(const QDate& d) { return d.isValid() && d >= QDate(2000, 1, 1) ? data6(d) : QStringLiteral("000000"); }

// A line past the end of the list is an empty text, so callers can ask for fixed line numbers
// without knowing how many messages the title has.
QString linhaMensagem(const QStringList& m, int i) { return i < m.size() ? m.at(i) : QString(); }

} // namespace

TVORaBancoSantander::TVORaBancoSantander(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 7;
    Nome = QStringLiteral("BANCO SANTANDER");
    Numero = 33;
    // Twelve digits, which with the check digit make the thirteen places the free field gives to
    // the title's number.
    TamanhoMaximoNossoNum = 12;
    TamanhoCarteira = 3;
    TamanhoConta = 11;
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 30;
    DensidadeGravacao = QStringLiteral("0");
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 9;
    ModuloMultiplicadorAtual = 0;
}

// A return may carry 353 as well as 33. The remittances are written with Numero alone.
bool TVORaBancoSantander::AceitaBancoRetorno(int numero) { return numero == Numero || numero == 353; }

// ---------------------------------------------------------------- slip

QString TVORaBancoSantander::DefineNumeroDocumentoModulo(const TVORaTitulo& t) { return t.NossoNumero(); }

// The parts are 1 + 7 + 13 + 1 + 3 = 25 digits, the length a bar code's free field must have. Each
// variable part is padded on the left and then cut to its width, so a short or long payee code
// cannot shift the parts after it.
QString TVORaBancoSantander::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return QStringLiteral("9") + padEsquerda(c.CodigoCedente.trimmed(), 7).left(7)
        + padEsquerda(t.NossoNumero() + CalcularDigitoVerificador(t), 13).left(13) + QStringLiteral("0")
        + padEsquerda(c.Modalidade.trimmed(), 3).left(3);
}

// Turns the one-digit wallet of a CNAB 400 return into the wallet shown on the slip. A null result
// means the value is not one of these codes and the caller leaves the title's wallet as it is.
const char* TVORaBancoSantander::carteiraDoCodigo400(int codigo) const
{
    switch (codigo) {
    case 4: return "102";
    case 5: return "101";
    case 6: return "201";
    default: return nullptr;
    }
}

// The title is changed although it arrives as const. A second call changes nothing more: once 5
// has become 101, no case matches. The wallet is replaced before the check digit is worked out, so
// the digit is taken from the title in its final state.
QString TVORaBancoSantander::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // A title read from a CNAB 400 return holds the wallet's code (4, 5, 6): the slip shows
    // the wallet itself, and the title keeps it for what follows.
    if (const char* carteira = carteiraDoCodigo400(static_cast<int>(paraInteiro(t.Carteira()))))
        const_cast<TVORaTitulo&>(t).setCarteira(QString::fromLatin1(carteira));
    return padEsquerda(t.NossoNumero(), 12) + u' ' + CalcularDigitoVerificador(t);
}

QString TVORaBancoSantander::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

// ---------------------------------------------------------------- shared hooks

QString TVORaBancoSantander::DefineEspecieDoc(const TVORaTitulo& t)
{
    const QString e = t.EspecieDoc.trimmed();
    // CNAB 240 is strict: a known name becomes its code, a known code passes, and anything else
    // stops the remittance. The two layouts number the species differently, DM being 02 here and
    // 01 in CNAB 400, so the layout must be set on the slip component before this is called.
    if (Boleto().LayoutRemessa == c240) {
        static const std::pair<const char*, const char*> k240[] = {
            {"DM", "02"}, {"DS", "04"}, {"NP", "12"}, {"NR", "13"}, {"RC", "17"}, {"AP", "20"}, {"CH", "97"}, {"ND", "98"}};
        for (const auto& [letras, codigo] : k240) {
            if (e == QLatin1StringView(letras))
                return QString::fromLatin1(codigo);
        }
        // Codes are compared with the text as typed, while the names above are compared with the
        // spaces around them removed.
        for (const auto& par : k240) {
            if (t.EspecieDoc == QLatin1StringView(par.second))
                return t.EspecieDoc;
        }
        throw Erro(QStringLiteral("Espécie de documento informada incorretamente!"));
    }
    static const std::pair<const char*, const char*> k400[] = {
        {"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"}, {"DS", "06"}, {"LC", "07"}, {"BDP", "08"}, {"BCC", "19"}};
    for (const auto& [letras, codigo] : k400) {
        if (e == QLatin1StringView(letras))
            return QString::fromLatin1(codigo);
    }
    // CNAB 400 does not refuse here: a text that is not in the table, such as a code already given
    // as "01", goes into the record unchanged.
    return t.EspecieDoc;
}

// Reads the CNAB 400 numbering, where 2 is NP; in the CNAB 240 table above 02 is DM. An unlisted
// code gives an empty text, and LerRetorno400 then decides whether the title keeps the species it
// was created with.
QString TVORaBancoSantander::CodEspecieDocToTipo(const QString& codigo)
{
    switch (paraInteiro(codigo)) {
    case 1: return QStringLiteral("DM");
    case 2: return QStringLiteral("NP");
    case 3: return QStringLiteral("NS");
    case 5: return QStringLiteral("RC");
    case 6: return QStringLiteral("DS");
    case 7: return QStringLiteral("LS");
    case 8: return QStringLiteral("BDP");
    case 19: return QStringLiteral("BCC");
    default: return {};
    }
}

// Works out the protest part of a record and may rewrite both instructions through the references.
// CNAB 240 returns four characters, made of protest code, two digits of days and write-off code;
// CNAB 400 returns just the days and marks the protest by putting 06 in an instruction.
QString TVORaBancoSantander::instrucoes(const TVORaTitulo& t, QString& i1, QString& i2)
{
    if (Boleto().LayoutRemessa == c240) {
        i1 = i1.trimmed();
        i2 = i2.trimmed();
        QString dias = QStringLiteral("00");
        // A protest needs both a date and a positive number of days. A protest code of "1", five
        // days and no write-off code give "1052"; without the protest the first three places are
        // "000" whatever the first instruction held, giving "0002".
        if (t.DataProtesto().isValid() && t.DiasDeProtesto() > 0) {
            static const QStringList kProtesto = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                  QStringLiteral("3"), QStringLiteral("9")};
            // A first instruction that is already one of the accepted codes is respected;
            // otherwise the code comes from the kind of days set for the title.
            if (!kProtesto.contains(i1))
                i1 = DefineTipoDiasProtesto(t);
            dias = n2(t.DiasDeProtesto());
        } else {
            i1 = QStringLiteral("0");
        }
        // A blank write-off code becomes 2, and one outside 1 to 3 stops the remittance, even for
        // a title that has no protest.
        if (i2.isEmpty())
            i2 = QStringLiteral("2");
        else if (i2 != u"1" && i2 != u"2" && i2 != u"3")
            throw Erro(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
        return i1 + dias + i2;
    }
    // The days run from the due date to the protest date: due on the 10th and protested on the
    // 15th gives "05". A protest date equal to the due date or before it counts as no protest and
    // leaves the instructions alone.
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        const QString dias = n2(diasCorridos(t.Vencimento(), t.DataProtesto()));
        // The 06 is added once. It goes in the first instruction when that one is blank, otherwise
        // in the second, replacing what is there: "02" and "04" become "02" and "06".
        if (i1.trimmed() != u"06" && i2.trimmed() != u"06") {
            if (i1.trimmed().isEmpty())
                i1 = QStringLiteral("06");
            else
                i2 = QStringLiteral("06");
        }
        return dias;
    }
    return QStringLiteral("00");
}

// Works on copies, so the caller gets the text and the title's instructions stay as they were.
QString TVORaBancoSantander::InstrucoesProtesto(const TVORaTitulo& t)
{
    QString i1 = t.Instrucao1, i2 = t.Instrucao2;
    return instrucoes(t, i1, i2);
}

// Passes the title's own instructions, so the codes chosen remain in the title. The CNAB 400
// details count on this, because they write both instructions after the call.
QString TVORaBancoSantander::MontarInstrucoesProtesto(TVORaTitulo& t) { return instrucoes(t, t.Instrucao1, t.Instrucao2); }

// Three characteristics share code 5, and one that is not listed is written as 1.
QString TVORaBancoSantander::DefineCaracTitulo(const TVORaTitulo& t)
{
    switch (t.CaracTitulo) {
    case tcCaucionada: return QStringLiteral("3");
    case tcDescontada: return QStringLiteral("4");
    case tcVinculada:
    case tcDireta:
    case tcSimplesRapComReg: return QStringLiteral("5");
    case tcCaucionadaRapComReg: return QStringLiteral("6");
    default: return QStringLiteral("1");
    }
}

QString TVORaBancoSantander::DefineTipoCarteira(const TVORaTitulo&)
{
    return Cedente().TipoCarteira == tctRegistrada ? QStringLiteral("1") : QStringLiteral("2");
}

QString TVORaBancoSantander::DefineTipoDocumento(const TVORaTitulo&)
{
    // Any setting other than 2, zero included, is written as 1.
    return Cedente().TipoDocumento == 2 ? QStringLiteral("2") : QStringLiteral("1");
}

// The column depends on the layout set for the remittance, not on the file being read.
// LerRetorno400 does not use it: it goes through nossoNumeroRetorno400.
int TVORaBancoSantander::DefinePosicaoNossoNumeroRetorno() { return Boleto().LayoutRemessa == c240 ? 41 : 63; }

LinhaRetorno TVORaBancoSantander::DefineNossoNumeroRetorno(LinhaRetorno linha)
{
    // Twelve places are the number alone; the complete reading takes the column after them too, 41
    // to 53 instead of 41 to 52 in a CNAB 240 segment T.
    return posicao(linha, DefinePosicaoNossoNumeroRetorno(), Boleto().LerNossoNumeroCompleto ? 13 : 12);
}

// ---------------------------------------------------------------- CNAB 240 remittance

QString TVORaBancoSantander::MontaInstrucoes1CNAB240(const TVORaTitulo& t)
{
    // The first two messages fill 80 columns, 40 each. The empty list is answered first because
    // the first line is then read without a test.
    if (t.Mensagem.isEmpty())
        return QString(80, u' ');
    return padDireita(t.Mensagem.at(0).left(40), 40) + padDireita(linhaMensagem(t.Mensagem, 1).left(40), 40);
}

QString TVORaBancoSantander::MontaInstrucoes2CNAB240(const TVORaTitulo& t)
{
    QString r;
    // Messages three to seven, each made exactly 40 wide so that they stay in their columns: five
    // of them fill the 200. With four messages in all, two are written here and the remaining 120
    // columns are blanks. An eighth message onwards is not written.
    for (int i = 2; i < std::min<int>(7, static_cast<int>(t.Mensagem.size())); ++i)
        r += padDireita(t.Mensagem.at(i).left(40), 40);
    return padDireita(r, 200);
}

QString TVORaBancoSantander::GerarRegistroHeader240(int NumeroRemessa)
{
    // A remittance stopped half-way (a refused title) leaves its counts behind: every file
    // numbers its segments from 1.
    QtdRegsLote = 0;
    QtdRegsCobranca = 0;
    VlrRegsCobranca = Currency();
    const TVORaCedente& c = Cedente();
    const QString data = Boleto().agora().date().toString(QStringLiteral("ddMMyyyy"));
    Registro a(LayoutHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", aparado(c.CodigoTransmissao))
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", Nome)
        .set("Data", data)
        .set("NumeroRemessa", NumeroRemessa)
        .set("VersaoArquivo", LayoutVersaoArquivo);
    Registro l(LayoutHeaderLote240());
    l.set("Banco", Numero)
        .set("VersaoLote", LayoutVersaoLote)
        .set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", aparado(c.CodigoTransmissao))
        .set("NomeCedente", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", data);
    // Both headers leave as one text with a line break between them. They are not counted in
    // QtdRegsLote; the trailer adds them.
    return maiusculasAscii(a.montar() + u'\n' + l.montar());
}

// Fills the array with pointers to the title's segments, in file order, and returns how many there
// are: P alone, or P, Q and S with R and Y when they apply. The pointers lead to records this
// thread reuses, so the caller must write them out before the next title is made.
int TVORaBancoSantander::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const QString digito = CalcularDigitoVerificador(t);
    // The species and the protest codes, which can stop the remittance, are resolved before the
    // first segment takes its number.
    const QString especie = DefineEspecieDoc(t);
    QString codigoMora = DefineCodigoMoraJuros(t);
    QString dataMora = QStringLiteral("00000000");
    // The integer division drops whatever is below 100 raw units: 99 gives 0 and 100 gives 1. When
    // nothing is left, code 3 and a date of zeros are written, whatever the title had chosen.
    if (t.ValorMoraJuros.raw() / 100 > 0)
        dataMora = DefineDataMoraJuros(t, QStringLiteral("ddMMyyyy"));
    else
        codigoMora = QStringLiteral("3");
    const QString protesto = MontarInstrucoesProtesto(t);
    // Days from the due date to the write-off date, 40 when it falls forty days later. No date, or
    // one not after the due date, gives 0.
    const int diasBaixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento() ? diasCorridos(t.Vencimento(), t.DataBaixa) : 0;

    // A title's segments are made in the same lines each time (thousands of titles a file), every
    // letter in capitals; the bank's number and the payee's agency and accounts are the same on
    // every title of a file, written on the first and kept in the file's line of each segment. The
    // fields every title sets are found in the tables once.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), m(LayoutSegmentoR()), y(LayoutSegmentoY()),
        sg(LayoutSegmentoS());
    using Alvo = LayoutRegistro::Alvo;
    static const struct : AlvosSegmentoP {
        Alvo movimento = l.alvo("Movimento"), caracteristica = l.alvo("Caracteristica"),
             tipoCarteira = l.alvo("TipoCarteira"), tipoDocumento = l.alvo("TipoDocumento"),
             codigoMora = l.alvo("CodigoMora"), codigoDesconto = l.alvo("CodigoDesconto"),
             protesto = l.alvo("Protesto"), diasBaixa = l.alvo("DiasBaixa");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo movimento = l.alvo("Movimento"), sufixoCep = l.alvo("SufixoCEP"), tipoAvalista = l.alvo("TipoAvalista");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    // Identifies the remittance being written. The records outlive it, so this number is what
    // makes the fixed fields be written again for the next file, which may belong to another
    // payee.
    const quint64 arquivo = ArquivoDaRemessa;
    // Each segment takes the next number of the lot; the count is the remittance's, not the title's.
    const auto proximo = [&](Registro& r) -> Registro& {
        // A false answer means this segment has not yet been started for this file: the bank's
        // number is set and then fixed, in that order, so that what is fixed includes it.
        if (!r.sempreMaiusculas().reiniciarNoArquivo(arquivo))
            r.set("Banco", Numero).fixar(arquivo);
        return r.set("Sequencia", ++QtdRegsLote).set("Movimento", movimento);
    };
    int quantos = 0;
    // Each segment checked before the next is made, as when each was made as a text in turn.
    const auto feito = [&](Registro& r) { registros[quantos++] = &r.maiusculas(); r.conferir(); };

    if (!p.sempreMaiusculas().reiniciarNoArquivo(arquivo)) {
        // The rightmost digits are kept because the account may carry zeros on the left:
        // "00012345678" gives "012345678". The same account is written as the payee's and as the
        // collection account.
        const QString conta = soDigitos(c.Conta()).right(9);
        p.set("Banco", Numero)
            .set("Agencia", soDigitos(c.Agencia()).right(4))
            .set("DigitoAgencia", c.AgenciaDigito.left(1))
            .set("Conta", conta)
            .setSoDigitos("DigitoConta", c.ContaDigito)
            .set("ContaCobranca", conta)
            .setSoDigitos("DigitoContaCobranca", c.ContaDigito)
            .fixar(arquivo);
    }
    // The number and its check digit are written as one integer, so "000000000123" with digit "4"
    // goes as 1234 and the field supplies the zeros. The interest value has two forms: code 2
    // takes the text made by FormatarMoraJurosRemessa, the other codes take the amount in cents.
    p.set(cp.sequencia, ++QtdRegsLote)
        .set(cp.movimento, movimento)
        .set(cp.nossoNumero, paraInteiro(QString(t.NossoNumero() + digito)))
        .set(cp.caracteristica, DefineCaracTitulo(t))
        .set(cp.tipoCarteira, DefineTipoCarteira(t))
        .set(cp.tipoDocumento, DefineTipoDocumento(t))
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, t.Vencimento())
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, especie)
        .set(cp.aceite, DefineAceite(t))
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.codigoMora, codigoMora)
        .set(cp.dataMora, dataMora)
        .set(cp.valorMora, codigoMora == u"2" ? FormatarMoraJurosRemessa(15, t) : centavos(t.ValorMoraJuros))
        .set(cp.codigoDesconto, DefineCodigoDesconto(t))
        .set(cp.dataDesconto, DefineDataDesconto(t, QStringLiteral("ddMMyyyy")))
        .setCentavos(cp.valorDesconto, t.ValorDesconto)
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero)
        .set(cp.protesto, protesto)
        .set(cp.diasBaixa, diasBaixa);
    feito(p);
    // Only an entry, movement 01, carries the payer, fine, PIX and message segments. Any other
    // instruction, such as 02, ends here with one segment.
    if (movimento != u"01")
        return quantos;

    // The postal code is brought to eight places and split in two fields: 01310100 gives 01310 and
    // 100.
    const TextoCurto cep = cep8Curto(s.CEP);
    if (!q.sempreMaiusculas().reiniciarNoArquivo(arquivo))
        q.set("Banco", Numero).fixar(arquivo);
    // The payer's type has one place in this segment, so the last character is taken: "02" gives
    // "2".
    q.set(cq.sequencia, ++QtdRegsLote)
        .set(cq.movimento, movimento)
        .set(cq.tipoSacado, QStringView(DefineTipoSacado(t)).right(1))
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, aparado(s.NomeSacado))
        // Street (its first 40), number and complement joined on the stack: the field keeps 40.
        .set(cq.endereco, JuncaoCurta({QStringView(s.Logradouro).left(40), s.Numero, s.Complemento}, u" "))
        .set(cq.bairro, aparado(s.Bairro))
        .set(cq.cep, QStringView(cep).left(5))
        .set(cq.sufixoCep, QStringView(cep).mid(5, 3))
        .set(cq.cidade, aparado(s.Cidade))
        .set(cq.uf, s.UF)
        .set(cq.tipoAvalista, DefineTipoSacadoAvalista(t))
        .setSoDigitos(cq.cnpjcpfAvalista, s.SacadoAvalista.CNPJCPF)
        .set(cq.nomeAvalista, s.Avalista());
    feito(q);

    // Segment R exists only for a title with a fine, and the first two messages travel in it. The
    // value is written in hundredths, for a fixed amount and a percentage alike: 2.5 gives 250.
    if (t.PercentualMulta > 0) {
        proximo(m)
            .set("CodigoMulta", t.MultaValorFixo ? "1" : "2")
            .set("DataMulta", DefineDataMulta(t, QStringLiteral("ddMMyyyy")))
            .set("ValorMulta", centesimos(t.PercentualMulta))
            .set("Mensagem", MontaInstrucoes1CNAB240(t));
        feito(m);
    }

    // Segment Y depends on the payee's PIX key, not on the title. Key kinds without a case of
    // their own keep type 5.
    if (c.PIX.TipoChavePIX != tchNenhuma) {
        const char* tipo = "5";
        switch (c.PIX.TipoChavePIX) {
        case tchCPF: tipo = "1"; break;
        case tchCNPJ: tipo = "2"; break;
        case tchCelular: tipo = "3"; break;
        case tchEmail: tipo = "4"; break;
        default: break;
        }
        proximo(y).set("TipoChave", tipo).set("Chave", c.PIX.Chave).set("TxId", t.QrCode().txId);
        feito(y);
    }

    // Segment S closes an entry even when there are no messages, with 200 blanks. An entry
    // therefore has between three and five segments.
    proximo(sg).set("Mensagem", MontaInstrucoes2CNAB240(t));
    feito(sg);
    return quantos;
}

QString TVORaBancoSantander::GerarRegistroTrailler240(QStringList&)
{
    // The counters are cleared by the destructor, after both records have read them and also when
    // building one of them throws.
    struct Zerar {
        TVORaBancoClass* b;
        ~Zerar()
        {
            b->QtdRegsLote = 0;
            b->QtdRegsCobranca = 0;
            b->VlrRegsCobranca = Currency();
        }
    } zerar {this};
    Registro l(LayoutTrailerLote240());
    // The lot counts its segments plus its own header and trailer; the file below adds its header
    // and trailer as well. Nine segments give 11 here and 13 there.
    l.set("Banco", Numero).set("Quantidade", QtdRegsLote + 2);
    Registro a(LayoutTrailerArquivo240());
    a.set("Banco", Numero).set("Quantidade", QtdRegsLote + 4);
    return l.montar() + u'\n' + a.montar();
}

// ---------------------------------------------------------------- CNAB 400 remittance

QString TVORaBancoSantander::DefineCarteira(const TVORaTitulo& t)
{
    // Wallet 101 becomes 1 when the bank issues the slip and 5 otherwise; 102 and 201 have one
    // code each. A wallet not listed gives its first character, so a title already holding "5"
    // keeps it, and an empty one gives "0".
    const QString& w = t.Carteira();
    if (w == u"101" || w == u"005")
        return Cedente().ResponEmissao == tbBancoEmite ? QStringLiteral("1") : QStringLiteral("5");
    if (w == u"201" || w == u"006")
        return QStringLiteral("6");
    if (w == u"102" || w == u"004")
        return QStringLiteral("4");
    return w.isEmpty() ? QStringLiteral("0") : w.left(1);
}

void TVORaBancoSantander::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // Only the money total is restarted. The number of records needs no counter, as it comes from
    // the list.
    m_totalTitulos = Currency();
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoTransmissao", aparado(c.CodigoTransmissao))
        .set("NomeCedente", c.Nome)
        .set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoSantander::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const int carteira = static_cast<int>(paraInteiro(DefineCarteira(t)));
    // The collecting agency is written for wallet 5 alone, with its check digit as the fifth
    // place: agency 1234 and digit 5 give 12345. The other wallets write zeros.
    const QString agencia = carteira == 5 ? padEsquerda(soDigitos(c.Agencia()) + c.AgenciaDigito, 5) : QStringLiteral("00000");
    const QString digito = CalcularDigitoVerificador(t);
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const QString especie = DefineEspecieDoc(t);
    // Must run before the record is filled: it may put 06 in one of the instructions, and both are
    // written below.
    const QString diasProtesto = MontarInstrucoesProtesto(t);
    // The detail takes all twenty places, filled with zeros on the right; the header and message
    // records receive the trimmed code as it is.
    const QString codigo = padDireita(c.CodigoTransmissao.trimmed(), 20, u'0').left(20);
    const QString finalConta = c.Conta().right(1);

    Registro r(LayoutDetalhe400());
    // The record has room for the last seven digits of the title's number, the same seven that
    // nossoNumeroRetorno400 reads back. The check digit is worked out from the title and goes in
    // its own field.
    r.set("TipoInscricao", c.TipoInscricao == pJuridica ? "02" : "01")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", codigo)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", t.NossoNumero().right(7))
        .set("DigitoNossoNumero", digito)
        .set("DataAbatimento", data6Desde2000(t.DataAbatimento))
        .set("CodigoMulta", t.PercentualMulta > 0 ? "4" : "0")
        .set("PercentualMulta", centesimos(t.PercentualMulta))
        .set("DataMulta", t.DataMulta.isValid() ? data6(t.DataMulta) : QStringLiteral("000000"))
        .set("Carteira", carteira)
        .set("Ocorrencia", movimento)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("AgenciaCobradora", agencia)
        .set("Especie", especie)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", data6Desde2000(t.DataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF);
    enderecoSacado400(r, s)
        .set("NomeAvalista", s.Avalista())
        .set("FinalConta", finalConta)
        .set("DigitoConta", c.ContaDigito.left(1))
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // The title's records wait in this list until all are built, so a refused message leaves the
    // remittance without a detail cut off from its messages.
    QStringList novas {maiusculasAscii(r.montar())};
    for (const QString& linha : t.Mensagem) {
        Registro m(LayoutMensagem400());
        // The records still waiting are counted too. After a header alone the detail is 2 and its
        // first message is 1 + 1 + 1 = 3.
        m.set("CodigoTransmissao", aparado(c.CodigoTransmissao))
            .set("Mensagem", linha)
            .set("FinalConta", finalConta)
            .set("DigitoConta", c.ContaDigito.left(1))
            .set("Sequencia", static_cast<int>(ARemessa.size() + novas.size()) + 1);
        novas.append(maiusculasAscii(m.montar()));
    }
    // Counted once the title's records are all built: a refused one adds nothing to the total.
    m_totalTitulos += t.ValorDocumento();
    ARemessa.append(novas);
}

void TVORaBancoSantander::GerarRegistroTrailler400(QStringList& ARemessa)
{
    // The trailer is the last record, so its sequence is also the number of records: a header and
    // three details make it 4 + 1 = 5, written in both fields.
    const int sequencia = static_cast<int>(ARemessa.size()) + 1;
    Registro r(LayoutTrailer400());
    r.set("Quantidade", sequencia).set("Total", centavosCurto(m_totalTitulos)).set("Sequencia", sequencia);
    ARemessa.append(r.montar());
}

// ---------------------------------------------------------------- returns

void TVORaBancoSantander::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // Tested before anything in the component is changed, so a file from another bank leaves the
    // payee and the title list untouched.
    if (!AceitaBancoRetorno(static_cast<int>(paraInteiro(posicao(h, 1, 3), nullptr, -1))))
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do banco\r\n") + Nome);
    // The document field ends at column 32 for both kinds: a CPF is its last eleven places, a CNPJ
    // the whole fourteen.
    const bool cpf = paraInteiro(posicao(h, 17, 1)) == 1;
    const QString documento = (cpf ? posicao(h, 22, 11) : posicao(h, 19, 14)).toString();
    const QString agencia = posicao(h, 33, 4).toString();
    const QString conta = padEsquerda(soDigitos(posicao(h, 38, 9)), TamanhoConta);
    // Called while the payee still holds its registered data; the lines below replace them with
    // what the file says.
    ValidarDadosRetorno(agencia, conta, documento, false);

    TVORaCedente& c = b.Cedente;
    c.Nome = posicao(h, 73, 30).trimmed().toString();
    c.CodigoCedente = posicao(h, 53, 9).toString();
    try {
        c.setCNPJCPF(documento);
    } catch (const Erro&) {
        // The payee's document is checked above unless it is read from the file; a file with
        // a malformed one still gives its titles.
    }
    c.setAgencia(agencia);
    c.AgenciaDigito = posicao(h, 37, 1).toString();
    c.setConta(conta);
    c.ContaDigito = posicao(h, 47, 1).toString();
    c.TipoInscricao = cpf ? pFisica : pJuridica;
    // The titles already in the list are dropped here; those read from the file start an empty
    // list.
    b.ListadeBoletos.Clear();
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));

    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code, as the common reading does.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->setNossoNumero(DefineNossoNumeroRetorno(l), textos);
        t->NumeroDocumento = textos.texto(posicao(l, 55, 15));
        t->SeuNumero = textos.texto(posicao(l, 101, 25));
        t->setCarteira(QStringView(CampoCurto(posicao(l, 54, 1))));
        t->setVencimento(lerData8(posicao(l, 70, 8)));
        t->setValorDocumento(lerValorFixo<15>(l, 78));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 194);
        // The length is tested before the byte is read, since a line may be short. The index
        // counts from zero, so 127 is column 128; the columns passed to posicao count from 1.
        const bool fisica = l.size() > 127 && l.byte(127) == '1';
        t->setSacadoDoRetorno(textos.texto(posicao(l, 144, 40).trimmed()),
                              textos.texto((fisica ? posicao(l, 133, 11) : posicao(l, 129, 15)).trimmed()),
                              fisica ? pFisica : pJuridica);
        // Every code goes through the table: one the bank has not listed is an occurrence
        // of its own, never the registration the title was created as.
        const int codigo = lerCodigoRetorno(posicao(l, 16, 2), i + 1, "Ocorrencia", 16, Nome);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        // Reasons are read for these six occurrence codes alone. For the others the same columns
        // are left unread.
        if (codigo == 3 || codigo == 6 || codigo == 9 || codigo == 17 || codigo == 26 || codigo == 30) {
            // Five reasons of two digits each, at columns 209, 211, 213, 215 and 217. The line
            // number handed over is i + 1 because the list counts from zero.
            for (int inicio = 209; inicio <= 217; inicio += 2) {
                const int motivo = lerCodigoRetorno(posicao(l, inicio, 2), i + 1, "Motivo", inicio, Nome);
                // An unused place gives zero or less and is passed over without ending the search,
                // so a reason after a gap is still read.
                if (motivo <= 0)
                    continue;
                memoria.acrescentarMotivo(*t, QStringView(CampoCurto(posicao(l, inicio, 2))), motivo);
            }
        }
    };
    // A segment U without its T before it has no title to complete: the walk passes it over.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        // The payment data of segment U complete the title that the T before it opened. Other
        // segments add nothing.
        if (segmento == 'U') {
            lerValoresSegmentoU(l, *t);
            t->DataOcorrencia = lerData8(posicao(l, 138, 8));
            t->DataCredito = lerData8(posicao(l, 146, 8));
        }
    };
    lerTitulos240(b, ARetorno, true, segmentoT, outro);
}

// Seven places, as the CNAB 400 detail writes them. Sofisa's class reads another field.
LinhaRetorno TVORaBancoSantander::nossoNumeroRetorno400(LinhaRetorno linha) const { return posicao(linha, 63, 7); }

void TVORaBancoSantander::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    if (!AceitaBancoRetorno(static_cast<int>(paraInteiro(posicao(h, 77, 3), nullptr, -1))))
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + Nome);
    // Kept aside until a first detail is found: a file without titles leaves the payee's name as
    // it was.
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    // The header's date serves as file date and as credit date of the file; a title's own credit
    // date is read further down.
    b.DataCreditoLanc = b.DataArquivo = lerData6(posicao(h, 95, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 392, 3)));
    TVORaCedente& c = b.Cedente;

    // The payee's agency, account and document come with the first detail; a file without
    // titles has nothing to check them against.
    if (ARetorno.size() > 2 && ARetorno.at(1).startsWith(u'1')) {
        const LinhaRetorno d = ARetorno.at(1);
        const QString agencia = posicao(d, 18, 4).trimmed().toString();
        // The account is split in the record: eight digits from column 22 and its last one at
        // column 384, so "12345678" and "9" give 123456789 before the zeros on the left. Its check
        // digit is the next column, 385.
        const QString conta = padEsquerda(soDigitos(QString(posicao(d, 22, 8).trimmed().toString() + posicao(d, 384, 1))), TamanhoConta);
        // As in CNAB 240 both kinds end at the same column, here 17, and a CPF starts three places
        // later.
        const bool cpf = paraInteiro(posicao(d, 2, 2)) == 1;
        const QString documento = (cpf ? posicao(d, 7, 11) : posicao(d, 4, 14)).toString();
        ValidarDadosRetorno(agencia, conta, documento, false);
        c.Nome = nome;
        try {
            c.setCNPJCPF(documento);
        } catch (const Erro&) {
        }
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = posicao(d, 385, 1).toString();
        c.CodigoCedente = posicao(h, 109, 9).toString();
        c.TipoInscricao = cpf ? pFisica : pJuridica;
    }
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    const bool limpaEspecie = limpaEspecieDesconhecida();
    // The first and last lines are the file's header and trailer, so the walk leaves them out;
    // between them only type 1 lines are titles.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        // Made at the title's width in the file's shared texts: the field is narrower than the
        // number the title keeps.
        t.setNossoNumero(textos.textoComZeros(nossoNumeroRetorno400(l),
                                              CalcularTamMaximoNossoNumero(t.Carteira(), QString(), c.Convenio)),
                         textos);
        t.setCarteira(QStringView(CampoCurto(posicao(l, 108, 1))));
        t.OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, Nome));
        t.DataOcorrencia = lerData6(posicao(l, 111, 6));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        // The two digits at column 135 act as a switch: when they are zero, the three reason
        // places at 137, 140 and 143 are not read.
        if (paraInteiro(posicao(l, 135, 2)) > 0) {
            for (int inicio = 137; inicio <= 143; inicio += 3) {
                const LinhaRetorno motivo = posicao(l, inicio, 3);
                if (motivo.trimmed().isEmpty())
                    continue;
                memoria.acrescentarMotivo(t, CampoCurto(motivo), static_cast<int>(paraInteiro(motivo)));
            }
        }
        t.setVencimento(lerData6(posicao(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        const QString especie = memoria.porCodigo(0, CampoCurto(posicao(l, 174, 2)),
                                                  [](QStringView e) { return CodEspecieDocToTipo(e.toString()); });
        // An unknown species leaves the title with the one it was created with, unless
        // limpaEspecie says that it should be emptied. That answer is asked once, before the loop.
        if (!especie.isEmpty() || limpaEspecie)
            t.EspecieDoc = especie;
        // The common values come first, because the interest and the other credits are then set
        // from this bank's own columns and must have the last word.
        lerValoresRetorno400(l, t);
        // Interest comes in two parts: the late charge and the other charges of the payment.
        t.ValorMoraJuros = lerValorFixo<13>(l, 202) + lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        // Only an N means not accepted; a blank is read as yes.
        t.Aceite = posicao(l, 294, 1) == u"N" ? atNao : atSim;
        // A date of zeros leaves the title's credit date as it was instead of overwriting it.
        if (paraInteiro(posicao(l, 296, 6)) != 0)
            t.DataCredito = lerData6(posicao(l, 296, 6));
        // The name alone is passed: this reading takes no payer document from the detail.
        t.setSacadoDoRetorno(textos.texto(posicao(l, 302, 36).trimmed()));
    }
}

// ---------------------------------------------------------------- Sofisa through Santander

TVORaBancoSofisaSantander::TVORaBancoSofisaSantander(TVORaBanco* AOwner)
    : TVORaBancoSantander(AOwner)
{
    // Runs after Santander's constructor and replaces what differs. The bank number stays 33 and
    // the title's number stays twelve digits, while accounts are now padded to ten.
    Nome = QStringLiteral("Banco Sofisa");
    TamanhoCarteira = 4;
    TamanhoConta = 10;
    NumeroCorrespondente = 637;
}

// Sofisa's returns carry Santander's number or its own, never Santander's second one.
bool TVORaBancoSofisaSantander::AceitaBancoRetorno(int numero) { return TVORaBancoClass::AceitaBancoRetorno(numero); }

// Codes 4 and 5 stand for the opposite wallets to Santander's. They agree with
// GerarRegistroTransacao400 below, which writes 101 as 4 and 102 as 5, so a wallet sent and read
// back is the same.
const char* TVORaBancoSofisaSantander::carteiraDoCodigo400(int codigo) const
{
    switch (codigo) {
    case 4: return "101";
    case 5: return "102";
    case 6: return "201";
    default: return nullptr;
    }
}

QString TVORaBancoSofisaSantander::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // Without an agency digit the payee's code stands alone, rather than after an agency with
    // nothing behind its hyphen.
    return c.AgenciaDigito.isEmpty() ? c.CodigoCedente : c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

// The refusal is in the header, the first step of a CNAB 240 file, so no title is written before
// it.
QString TVORaBancoSofisaSantander::GerarRegistroHeader240(int)
{
    throw Erro(QStringLiteral("Não permitido para o layout deste banco."));
}

// No total is restarted: these details add nothing to m_totalTitulos, and the closing record comes
// from the engine.
void TVORaBancoSofisaSantander::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoTransmissao", c.CodigoTransmissao)
        .set("NomeCedente", c.Nome)
        .set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoSofisaSantander::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // The known wallets become their one-digit codes, and a title already holding 4, 5 or 6 passes
    // as it is. Wallet 104 has no code, stays above 9 and is refused below.
    int carteira = static_cast<int>(paraInteiro(t.Carteira()));
    switch (carteira) {
    case 101: carteira = 4; break;
    case 102: carteira = 5; break;
    case 201: carteira = 6; break;
    default: break;
    }
    // The detail holds one digit for the wallet: a wider one would push every later column.
    if (carteira > 9)
        recusarSemCodigo(Nome, "a carteira", t.Carteira().toUtf8().constData());
    const QString agencia = carteira == 5 ? padEsquerda(soDigitos(c.Agencia()) + c.AgenciaDigito, 5) : QStringLiteral("00000");
    const QString especie = DefineEspecieDoc(t);
    // As with Santander, this comes before the record is filled because it may change the
    // instructions written there.
    const QString diasProtesto = MontarInstrucoesProtesto(t);
    // Days are written only when the fine starts after the due date, five days later giving "05";
    // otherwise the field is "00".
    const bool multaDepois = t.DataMulta.isValid() && t.DataMulta > t.Vencimento();
    // The scale depends on the kind of fine: a fixed 2.50 becomes 250, with two decimal places,
    // while 2 per cent becomes 20000, with four.
    const double multa = t.MultaValorFixo ? t.PercentualMulta * 100.0 : t.PercentualMulta * 10000.0;
    // Twelve digits, where Santander's detail has room for seven; the return reads the same
    // twelve.
    const QString finalNossoNumero = t.NossoNumero().right(12);

    Registro r(LayoutDetalhe400());
    r.set("TipoInscricao", c.TipoInscricao == pJuridica ? "02" : "01")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", aparado(c.CodigoTransmissao))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", finalNossoNumero)
        .set("DigitoNossoNumero", CalcularDigitoVerificador(t))
        .set("CodigoMulta", t.PercentualMulta > 0 ? "2" : "0")
        .set("ValorMulta", static_cast<qint64>(std::nearbyint(multa)))
        .set("DiasMulta", n2(multaDepois ? diasCorridos(t.Vencimento(), t.DataMulta) : 0))
        .set("Carteira", carteira)
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("AgenciaCobradora", agencia)
        .set("Especie", especie)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", data6Desde2000(t.DataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF);
    enderecoSacado400(r, s)
        .set("NomeSacado2", s.NomeSacado)
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    const QString detalhe = maiusculasAscii(r.montar());
    if (t.Mensagem.isEmpty()) {
        ARemessa.append(detalhe);
        return;
    }
    // One record holds the first five messages, where Santander makes a record for each. Missing
    // lines are empty and a sixth is not written. The detail is not in the list yet, hence the +
    // 2: after a header alone, the detail is 2 and this record 3.
    Registro m(LayoutMensagem400());
    m.set("Linha1", linhaMensagem(t.Mensagem, 0))
        .set("Linha2", linhaMensagem(t.Mensagem, 1))
        .set("Linha3", linhaMensagem(t.Mensagem, 2))
        .set("Linha4", linhaMensagem(t.Mensagem, 3))
        .set("Linha5", linhaMensagem(t.Mensagem, 4))
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 2);
    ARemessa.append(detalhe);
    ARemessa.append(maiusculasAscii(m.montar()));
}

// Sofisa closes its file with the engine's standard trailer.
void TVORaBancoSofisaSantander::GerarRegistroTrailler400(QStringList& ARemessa)
{
    TVORaBancoClass::GerarRegistroTrailler400(ARemessa);
}

// Already the full twelve digits, so the padding in LerRetorno400 has no missing places to fill up
// to that width.
LinhaRetorno TVORaBancoSofisaSantander::nossoNumeroRetorno400(LinhaRetorno linha) const { return posicao(linha, 95, 12); }

QUOREL_CLASSE_DE_BANCO(TVORaBancoSantander)
QUOREL_CLASSE_DE_BANCO(TVORaBancoSofisaSantander)

} // namespace quorel::bancos
