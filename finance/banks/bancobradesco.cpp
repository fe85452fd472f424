/*
 * Fills the remittance records of Bradesco, and of MoneyPlus as a variant of it. For CNAB 400 a
 * title becomes a detail line, followed by a message line when there is text for one, both
 * numbered from the size of the list. For CNAB 240 it becomes segments P, Q and sometimes R,
 * numbered by the lot's running count and handed back as pointers to records that the next title
 * reuses. MoneyPlus changes the constants and two flags, and takes two steps from the common base
 * class instead.
 */
#include "finance/banks/bancobradesco.h"

#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

QString numero(qint64 n) { return QString::number(n); }
// The whole value of a text, 0 when it is none (wallets and accounts typed with punctuation).
qint64 valorInteiro(const QString& s) { return paraInteiro(s); }
// The first character after trimming, or the given filler when nothing is left: " 12" gives "1",
// and blanks with filler 0 give "0".
QString primeiroOu(const QString& s, QChar vazio) { return s.trimmed().isEmpty() ? QString(vazio) : s.trimmed().left(1); }
// Hundredths of a rate, halves to even.
QString centesimos(double v) { return numero(static_cast<qint64>(std::nearbyint(v * 100.0))); }
// A date that is not set fills its six columns with zeros.
QString data6OuZeros(const QDate& d) { return d.isValid() ? data6(d) : QStringLiteral("000000"); }

QString endereco(const TVORaSacado& s) { return s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento; }

} // namespace

TVORaBancoBradesco::TVORaBancoBradesco(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 2;
    Nome = QStringLiteral("BRADESCO");
    Numero = 237;
    // Eleven digits complete the bar code's free field of 25: agency 4, wallet 2, our number 11,
    // account 7 and a zero.
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    LayoutVersaoArquivo = 84;
    LayoutVersaoLote = 42;
    DensidadeGravacao = QStringLiteral("06250");
    // MoneyPlus replaces this first multiplier in its own constructor and keeps the last one, so a
    // change to the last one reaches both banks.
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 7;
    CodParametroMovimento = QStringLiteral("MX");
}

// Remainder 1 has no digit of its own: the bank writes the letter P.
QString TVORaBancoBradesco::ConverterDigitoModuloFinal()
{
    // Works on what Modulo already holds, so the calculation has to be done before this is called.
    return Modulo.ModuloFinal() == 1 ? QStringLiteral("P") : numero(Modulo.DigitoFinal());
}

QString TVORaBancoBradesco::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // Padding covers a short agency and the cut a long one: "123" gives 0123 and "12345" gives
    // 1234.
    const QString agencia = padEsquerda(soDigitos(Cedente().Agencia()), TamanhoAgencia).left(TamanhoAgencia);
    // The account keeps its last seven characters, the agency its first four. Wallet and our
    // number are joined as stored and must already have their 2 and 11 digits.
    return agencia + t.Carteira() + t.NossoNumero() + padEsquerda(Cedente().Conta().right(7), 7) + u'0';
}

void TVORaBancoBradesco::ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t)
{
    // Padding leaves a number of full width as it is, so the comparison below holds for 11 digits
    // and fails for 7. With a bank-issued slip the 11-digit number is replaced by zeros and the
    // 7-digit one is sent with its own digit.
    const QString& nn = t.NossoNumero();
    // A bank-issued slip carries zeros, unless the title already holds a number the bank gave
    // in another width.
    if (Cedente().ResponEmissao == tbBancoEmite
        && (nn.isEmpty() || nn == padEsquerda(nn, VORaBanco->TamanhoMaximoNossoNum()))) {
        nossoNumero = QString(CalcularTamMaximoNossoNumero(t.Carteira(), nn, QString()), u'0');
        digito = QStringLiteral("0");
        return;
    }
    // An empty number has nothing to calculate from and takes digit 0.
    nossoNumero = nn;
    digito = nn.isEmpty() ? QStringLiteral("0") : CalcularDigitoVerificador(t);
}

QString TVORaBancoBradesco::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // Prints the number the title holds, without passing through ValidaNossoNumeroResponsavel, so
    // a slip can show a number where the remittance carries zeros.
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

double TVORaBancoBradesco::ConverterMultaPercentual(const TVORaTitulo& t) const
{
    // With a fixed fine PercentualMulta holds an amount, not a rate: 5.00 on a title of 250.00
    // comes out as 2 percent.
    if (!t.MultaValorFixo)
        return t.PercentualMulta;
    const double valor = t.ValorDocumento().toDouble();
    // A title of zero value has no rate to work out, and the test also keeps the division from
    // being by zero.
    return valor > 0 ? t.PercentualMulta / valor * 100.0 : 0.0;
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBancoBradesco::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    QString nn, dv;
    // Both may come back as zeros, so the record below uses nn and dv and not the title's own
    // number.
    ValidaNossoNumeroResponsavel(nn, dv, t);
    // Dates before 2000 count as not set and are written as 000000.
    const QDate dataDesconto = t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1) ? t.DataDesconto : QDate();

    Registro r(LayoutDetalhe400());
    // Only the first message goes here; the following ones belong to the message record. The fine
    // passes through ConverterMultaPercentual, so a fixed amount is sent as a rate in hundredths.
    r.set("Carteira", valorInteiro(t.Carteira()))
        .set("Agencia", valorInteiro(soDigitos(c.Agencia())))
        .set("Conta", valorInteiro(soDigitos(c.Conta())))
        .set("DigitoConta", primeiroOu(c.ContaDigito, u'0'))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoMulta", t.PercentualMulta > 0 ? "2" : "0")
        .set("PercentualMulta", centesimos(ConverterMultaPercentual(t)))
        .set("NossoNumero", nn)
        .set("DigitoNossoNumero", dv)
        .set("DescontoAntecipacao", centavosCurto(t.ValorDescontoAntDia))
        .set("TipoBoleto", DefineTipoBoleto(t))
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", DefineEspecieDoc(t))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", InstrucoesProtesto(t))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", data6OuZeros(dataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", endereco(s))
        .set("MensagemSacado", s.Mensagem)
        .set("CEP", cep8Curto(s.CEP))
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));

    // Called after the append, so the size already counts the detail: with a header and one title
    // it is 2, and the message line takes 3. An empty answer adds no line, and the next title
    // follows on directly.
    const QString mensagens = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    if (!mensagens.isEmpty())
        ARemessa.append(maiusculasAscii(mensagens));
}

QString TVORaBancoBradesco::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // The first message is already in the detail record, so one message alone needs no second
    // line.
    if (t.Mensagem.size() < 2)
        return {};
    const TVORaCedente& c = Cedente();
    QString nn, dv;
    // The same call as for the detail, so that both records of a title name the same our number
    // and digit.
    ValidaNossoNumeroResponsavel(nn, dv, t);
    // Indexes 1 to 4 are messages two to five; a missing one gives an empty text, and messages
    // after the fifth are not written.
    const auto linha = [&t](int i) { return i < t.Mensagem.size() ? t.Mensagem.at(i) : QString(); };
    Registro r(LayoutMensagem400());
    r.set("Mensagem2", linha(1))
        .set("Mensagem3", linha(2))
        .set("Mensagem4", linha(3))
        .set("Mensagem5", linha(4))
        .set("DataDesconto2", data6OuZeros(t.DataDesconto2))
        .set("ValorDesconto2", centavosCurto(t.ValorDesconto2))
        .set("DataDesconto3", data6OuZeros(t.DataDesconto3))
        .set("ValorDesconto3", centavosCurto(t.ValorDesconto3))
        .set("Carteira", valorInteiro(t.Carteira()))
        .set("Agencia", valorInteiro(soDigitos(c.Agencia())))
        .set("Conta", valorInteiro(soDigitos(c.Conta())))
        .set("DigitoConta", c.ContaDigito)
        .set("NossoNumero", nn)
        .set("DigitoNossoNumero", dv)
        .set("Sequencia", nRegistro + 1);
    // Returned as built: GerarRegistroTransacao400 turns the text into upper-case ASCII when it
    // appends it.
    return r.montar();
}

// ---------------------------------------------------------------- CNAB 240

int TVORaBancoBradesco::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const Variante240& v = m_variante240;
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    // Segment R goes out when the variant asks for it, or when the title has a second or third
    // discount or a fine. Other titles take two numbers of the lot instead of three.
    const bool comR = v.sempreSegmentoR || t.TipoDesconto2 != tdNaoConcederDesconto
        || t.TipoDesconto3 != tdNaoConcederDesconto || t.PercentualMulta > 0;
    // A title's segments are made in the same lines each time (thousands of titles a file); the
    // payee's agency and account and the bank's number are the same on every title of a file,
    // written on the first and kept in the file's line of each segment. The fields every title
    // sets are found in the tables once.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), segR(LayoutSegmentoR());
    using Alvo = LayoutRegistro::Alvo;
    // Adds this bank's fields to the common targets. The base is built first, and the initializers
    // then look up each name through its l. Being static, this happens on the first call only.
    static const struct : AlvosSegmentoP {
        Alvo movimento = l.alvo("Movimento"), carteira = l.alvo("Carteira"), digito = l.alvo("DigitoNossoNumero"),
             caracTitulo = l.alvo("CaracTitulo"), emissao = l.alvo("EmissaoBoleto"),
             distribuicao = l.alvo("DistribuicaoBoleto"), codigoMora = l.alvo("CodigoMora"),
             codigoDesconto = l.alvo("CodigoDesconto"), codigoProtesto = l.alvo("CodigoProtesto"),
             diasProtesto = l.alvo("DiasProtesto"), codigoBaixa = l.alvo("CodigoBaixa"),
             diasBaixa = l.alvo("DiasBaixa");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo movimento = l.alvo("Movimento"), sufixoCep = l.alvo("SufixoCEP");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    // An amount above zero in cents, else the field's zeros.
    const auto positivo = [](Currency x) { return x > Currency() ? x : Currency(); };
    // Identifies the remittance being written, so that a line kept from another file is filled
    // again with its payee and bank.
    const quint64 arquivo = ArquivoDaRemessa;

    // The detail segments are numbered through the lot by the count of segments written since
    // the header (with three segments a title, the n-th title of the list starts at 3n+1).
    const bool protesto = t.DataProtesto().isValid() && t.DiasDeProtesto() > 0;
    // Strictly after the due date, so code 1 goes with at least one day; otherwise the segment
    // carries code 2 and zero days.
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    if (!p.reiniciarNoArquivo(arquivo))
        p.set("Banco", Numero)
            .setSoDigitos("Agencia", c.Agencia())
            .set("DigitoAgencia", primeiroOu(c.AgenciaDigito, u'0'))
            .setSoDigitos("Conta", c.Conta())
            .set("DigitoConta", primeiroOu(c.ContaDigito, u'0'))
            .fixar(arquivo);
    // The increment stands in a statement of its own for each segment, which fixes the order P, Q,
    // R. If the first title has two segments, they are 1 and 2 and the next P is 3. Without
    // protest the code is 3 with zero days, and an empty SeuNumero is replaced by the document
    // number.
    p.set(cp.sequencia, ++QtdRegsLote)
        .set(cp.movimento, movimento)
        .set(cp.carteira, t.Carteira())
        .set(cp.nossoNumero, t.NossoNumero())
        .set(cp.digito, CalcularDigitoVerificador(t))
        .set(cp.caracTitulo, DefineCaracTitulo(t))
        .set(cp.emissao, DefineResponsEmissao())
        .set(cp.distribuicao, DefineResponsEmissao())
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, t.Vencimento())
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, DefineEspecieDoc(t))
        .set(cp.aceite, DefineAceite(t))
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.codigoMora, DefineCodigoMoraJuros(t))
        .set(cp.dataMora, DefineDataMoraJuros(t, QStringLiteral("ddMMyyyy")))
        .setCentavos(cp.valorMora, positivo(t.ValorMoraJuros))
        .set(cp.codigoDesconto, DefineCodigoDesconto(t))
        .set(cp.dataDesconto, DefineDataDesconto(t, QStringLiteral("ddMMyyyy")))
        .setCentavos(cp.valorDesconto, positivo(t.ValorDesconto))
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set(cp.codigoProtesto, protesto ? DefineTipoDiasProtesto(t) : QStringLiteral("3"))
        .set(cp.diasProtesto, protesto ? t.DiasDeProtesto() : 0)
        .set(cp.codigoBaixa, baixa ? "1" : "2")
        .set(cp.diasBaixa, baixa ? diasCorridos(t.Vencimento(), t.DataBaixa) : 0);

    // Held in a local because the two views below point into it: 01234567 is split into 01234 and
    // 567.
    const TextoCurto cep = cep8Curto(s.CEP);
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    if (!q.reiniciarNoArquivo(arquivo))
        q.set("Banco", Numero).fixar(arquivo);
    q.set(cq.sequencia, ++QtdRegsLote)
        .set(cq.movimento, movimento)
        .set(cq.tipoSacado, s.Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, s.NomeSacado)
        // Street, number and complement joined on the stack: the field keeps their first 40.
        .set(cq.endereco, JuncaoCurta({s.Logradouro, s.Numero, s.Complemento}, u" "))
        .set(cq.bairro, s.Bairro)
        .set(cq.cep, QStringView(cep).left(5))
        .set(cq.sufixoCep, QStringView(cep).right(3))
        .set(cq.cidade, s.Cidade)
        .set(cq.uf, s.UF);
    // The guarantor's document right-aligned like every number of the record; written as
    // stored and filled on the right it would name another person.
    if (v.avalistaEDescontos)
        q.setSoDigitos(cq.cnpjcpfAvalista, av.CNPJCPF).set(cq.nomeAvalista, av.NomeAvalista);
    else
        q.set(cq.cnpjcpfAvalista, QStringView()).set(cq.nomeAvalista, QStringView());
    // These point to the thread's own records, which the next call on the same thread overwrites;
    // the caller has to use them before that.
    registros[0] = &p;
    registros[1] = &q;
    // The third pointer is left untouched here, so the caller must go by the returned count.
    if (!comR)
        return 2;
    // Both checked before the next is made, as when they were joined first.
    p.conferir();
    q.conferir();

    const auto desconto = [&](TVORaTipoDesconto tipo, const QDate& data, Currency valor, QString& codigo,
                              QString& dataTexto, QString& valorTexto) {
        // When the variant has no further discounts, code, date and value are all 0 whatever the
        // title says. Otherwise the code is always the title's, and date and value are filled only
        // for a real discount.
        const bool da = v.avalistaEDescontos && tipo != tdNaoConcederDesconto;
        codigo = v.avalistaEDescontos ? TipoDescontoToString(tipo) : QStringLiteral("0");
        dataTexto = da && data.isValid() ? data8(data) : QStringLiteral("0");
        valorTexto = da ? centavosSePositivo(valor) : QStringLiteral("0");
    };
    QString cod2, data2, valor2, cod3, data3, valor3;
    desconto(t.TipoDesconto2, t.DataDesconto2, t.ValorDesconto2, cod2, data2, valor2);
    desconto(t.TipoDesconto3, t.DataDesconto3, t.ValorDesconto3, cod3, data3, valor3);
    if (!segR.reiniciarNoArquivo(arquivo))
        segR.set("Banco", Numero).fixar(arquivo);
    // The fine goes as stored, in hundredths with halves to even: 2.125 gives 212. It does not
    // pass through ConverterMultaPercentual, as the CNAB 400 detail does; DefineCodigoMulta gives
    // the kind of fine beside it.
    segR.set("Sequencia", ++QtdRegsLote)
        .set("Movimento", movimento)
        .set("TipoDesconto2", cod2)
        .set("DataDesconto2", data2)
        .set("ValorDesconto2", valor2)
        .set("TipoDesconto3", cod3)
        .set("DataDesconto3", data3)
        .set("ValorDesconto3", valor3)
        .set("CodigoMulta", DefineCodigoMulta(t))
        .set("DataMulta", DefineDataMulta(t, QStringLiteral("ddMMyyyy")))
        .set("ValorMulta", t.PercentualMulta > 0 ? centesimos(t.PercentualMulta) : QStringLiteral("0"))
        .set("UsoBanco", v.avalistaEDescontos ? QStringLiteral("00000000") : QString());
    registros[2] = &segR;
    return 3;
}

// ---------------------------------------------------------------- MoneyPlus

TVORaBancoBradescoMoneyPlus::TVORaBancoBradescoMoneyPlus(TVORaBanco* AOwner)
    : TVORaBancoBradesco(AOwner)
{
    // Runs after Bradesco's constructor, so what is not set again here, such as the field widths
    // and layout versions, stays as Bradesco has it.
    Numero = 274;
    Digito = 7;
    Nome = QStringLiteral("MONEYPLUS");
    ModuloMultiplicadorInicial = 2;
    // Every title has three segments, and the guarantor and the second and third discounts are
    // sent empty or as zeros.
    m_variante240 = {.sempreSegmentoR = true, .avalistaEDescontos = false};
}

void TVORaBancoBradescoMoneyPlus::ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito,
                                                               const TVORaTitulo& t)
{
    // Names the common base class to step over Bradesco's rule of zeros for bank-issued slips.
    TVORaBancoClass::ValidaNossoNumeroResponsavel(nossoNumero, digito, t);
}

QString TVORaBancoBradescoMoneyPlus::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // Steps over Bradesco's message record in the same way.
    return TVORaBancoClass::MontaInstrucoesCNAB400(t, nRegistro);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoBradesco)
QUOREL_CLASSE_DE_BANCO(TVORaBancoBradescoMoneyPlus)

} // namespace quorel::bancos
