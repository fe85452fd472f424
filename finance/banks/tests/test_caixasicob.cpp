/*
 * Checks one bank's slip rules and its CNAB 240 and CNAB 400 files from the outside: our number
 * and digit, bar code, remittance, return and code tables. The helpers in the anonymous namespaces
 * set up a payee, number the titles and build return lines at fixed positions. A test configures
 * the payee, adds titles, and then either generates a remittance and cuts its lines by position,
 * or reads a built return into the same slip object and looks at its title list. The closing tests
 * feed the remittance's own fields back as a return and compare the lines with independent tables.
 */
#include "finance/banks/bancocaixa.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Returns a reference into the slip object, so a test can go on changing the payee. The agreement
// is a parameter because results depend on it: seven characters change the record type of the CNAB
// 400, and in these cases one beginning 870 gives SR titles our numbers of 15 digits.
TVORaCedente& configurarSicob(TVORaBoleto& b, TVORaLayoutRemessa layout = c240, const char* convenio = "123456")
{
    b.LayoutRemessa = layout;
    TVORaCedente& c = teste::configurarCedente(b, cobCaixaSicob, "01234", "", "00000123", "4");
    // Several expectations spell out these eleven digits: the payee field prints 870 and 00000123
    // from them, the short bar code ends with all of them, and the CNAB 400 header places them
    // after the agency.
    c.CodigoCedente = QStringLiteral("87000000123");
    c.Convenio = QLatin1StringView(convenio).toString();
    return c;
}

// The cast is unchecked, so the slip object must already have been set up with configurarSicob;
// with an unrelated class behind it the behaviour is undefined.
TVORaCaixaEconomicaSICOB& sicob(TVORaBoleto& b) { return static_cast<TVORaCaixaEconomicaSICOB&>(b.Banco().BancoClass()); }

// Title n gets the our number 1233 + n, so the first three are 1234, 1235 and 1236, the figures
// written out in the expectations.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const QString& carteira = QStringLiteral("SR"))
{
    TVORaTitulo& t = teste::novoTitulo(b, n, carteira);
    t.setNossoNumero(QString::number(1233 + n));
    return t;
}

} // namespace

// The digit is the remainder by 11 of a sum whose weights run from 9 down to 2 from the right and
// then start again. For 0000001234 that is 4*9 + 3*8 + 2*7 + 1*6 = 80, which leaves 3. The prefix
// 82 adds 2*9 + 8*8 = 82, giving 162 and the digit 8; the prefix 90 adds 9*8 = 72, giving 152 and
// the digit 9.
TEST(CaixaSicob, NossoNumeroPorCarteiraEDigitos)
{
    struct Caso {
        const char* carteira;
        const char* convenio;
        TVORaTipoCarteira tipoCarteira;
        const char* formatado;
        // Null where the digit is not looked at; the row then checks the stored size and the
        // formatted number alone.
        const char* digito;
        // Length of the number as the title stores it, which can differ from the length of the
        // formatted one.
        int tamanho;
    };
    const Caso casos[] = {
        {"CS", "123456", tctSimples, "0000001234", "3", 10}, // sum 80, remainder 3
        {"SR", "123456", tctSimples, "8200001234", "8", 10}, // sum 162
        {"CR", "123456", tctSimples, "9000001234", "9", 10}, // sum 152
        {"DE", "123456", tctSimples, "9000001234", "9", 10},
        {"SR", "870123", tctEletronica, "800000000001234", nullptr, 15},
        {"SR", "870123", tctSimples, "8200001234", "8", 15}, // 15 digits kept, written as the short form
        {"CS", "870123", tctEletronica, "0000001234", "3", 10},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        TVORaCedente& ced = configurarSicob(b, c240, c.convenio);
        ced.TipoCarteira = c.tipoCarteira;
        TVORaTitulo& t = teste::novoTitulo(b, 1, QLatin1StringView(c.carteira).toString());
        t.setNossoNumero(QStringLiteral("1234"));
        SCOPED_TRACE(std::string(c.carteira) + " " + c.convenio);
        EXPECT_EQ(t.NossoNumero().size(), c.tamanho);
        EXPECT_EQ(sicob(b).FormataNossoNumero(t), QLatin1StringView(c.formatado));
        if (c.digito) {
            EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito));
            EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), QLatin1StringView(c.formatado) + u'-' + QLatin1StringView(c.digito));
        }
    }
    // The payee field: agency, the three digits before the last eight, the last eight and the digit
    // over "123487000000123".
    TVORaBoleto b;
    configurarSicob(b);
    TVORaTitulo& t = titulo(b, 1);
    // Under the same weights the last three digits of 123487000000123 give 27 + 16 + 7, the 7 and
    // the 8 give 56 each, and the agency gives 24 + 15 + 8 + 3. The sum is 212, which leaves 3
    // after 19 * 11 = 209.
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234.870.00000123-3");
    EXPECT_EQ(mensagemDe([&] { b.ChecarDadosObrigatorios(); }), u"<sem erro>"); // no agency digit needed
}

// The customer-service note of the slip: Caixa's lines, with the web address on a line of its own
// between blanks.
TEST(CaixaSicob, OrientacoesDoBanco)
{
    TVORaBoleto b;
    configurarSicob(b);
    // The size is asserted before first() is called, since first() needs a list that is not empty.
    // The whole note is one entry, with its lines parted by CRLF.
    ASSERT_EQ(b.Banco().OrientacoesBanco().size(), 1);
    const QStringList linhas = b.Banco().OrientacoesBanco().first().split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 4);
    // The texts are compared with their closing blanks, so trimming the lines in the bank's class
    // would fail here.
    EXPECT_EQ(linhas[0], u"SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios) ");
    EXPECT_EQ(linhas[1], u"Para pessoas com deficiência auditiva ou de fala: 0800 726 2492 ");
    EXPECT_EQ(linhas[2], u"Ouvidoria: 0800 725 7474");
    EXPECT_TRUE(linhas[3].startsWith(u' ') && linhas[3].endsWith(u' ')) << linhas[3].toStdString();
    EXPECT_TRUE(linhas[3].trimmed().startsWith(u"www.")) << linhas[3].toStdString();
}

// The free field follows the first 19 of the 44 digits and must come to 25. The short form is ten
// digits of our number, four of agency and eleven of payee code. The long form is five digits of
// payee code, four of agency, two more and fourteen of number: 5 + 4 + 2 + 14 = 25.
TEST(CaixaSicob, CodigoDeBarras)
{
    TVORaBoleto b;
    TVORaCedente& c = configurarSicob(b, c240, "870999");
    TVORaTitulo& curto = titulo(b, 1, QStringLiteral("CS"));
    curto.setVencimento(QDate(2024, 6, 10));
    const QString cb = b.Banco().MontarCodigoBarras(curto);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.mid(19), u"0000001234"
                          u"1234"
                          u"87000000123");

    // c refers to the payee inside b, so from here on the change holds for both titles. The CS
    // title keeps its ten digits even so, as the table of NossoNumeroPorCarteiraEDigitos expects
    // for CS under an 870 agreement.
    c.TipoCarteira = tctEletronica;
    TVORaTitulo& longo = titulo(b, 2, QStringLiteral("SR"));
    const QString cb15 = b.Banco().MontarCodigoBarras(longo);
    EXPECT_EQ(cb15.mid(19), u"00123"
                            u"1234"
                            u"87"
                            u"00000000001235");

    // Placed after the free fields written out by hand, so those have been checked even on a
    // machine without node or the validator.
    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    QStringList codigos;
    for (const TVORaTitulo* t : {&curto, &longo}) {
        const QString codigo = b.Banco().MontarCodigoBarras(*t);
        // Each bar code is followed by the typed line made from it, so the validator judges both
        // forms of the same slip.
        codigos << codigo << b.Banco().MontarLinhaDigitavel(codigo, t);
    }
    teste::conferirPeloValidador(codigos);
}

// Each title takes three records, P, Q and R, even the first one, which has no fine. With two
// headers and two trailers that makes ten lines: the first title stands at indexes 2 to 4 and the
// second at 5 to 7.
TEST(CaixaSicob, Remessa240)
{
    TVORaBoleto b;
    configurarSicob(b);
    TVORaTitulo& t1 = titulo(b, 1);
    // Raw amounts count ten-thousandths: 15000 is 1.50, which the file carries in cents as 150.
    t1.ValorMoraJuros = Currency::fromRaw(15000);
    t1.setVencimento(QDate(2024, 5, 10));
    t1.EspecieDoc = QStringLiteral("dm");
    // With a blank own number, the field at 196 to 220 must carry the document number instead.
    t1.SeuNumero = QStringLiteral("   ");
    TVORaTitulo& t2 = titulo(b, 2, QStringLiteral("CS"));
    t2.PercentualMulta = 2;
    t2.DataMulta = QDate(2024, 5, 20);
    t2.EspecieDoc = QStringLiteral("CPR");
    // This guarantor has a name but no kind of document, so the Q record shows a blank kind and a
    // number of zeros.
    t2.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Sem tipo");
    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    teste::conferirReferencia(l, "caixa_sicob240.rem");
    ASSERT_EQ(l.size(), 10);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
    // The lot trailer counts the six details plus the lot's own header and trailer; the file
    // trailer counts all ten lines.
    EXPECT_EQ(l[8].mid(17, 6), u"000008");
    EXPECT_EQ(l[9].mid(23, 6), u"000010");
    // Interest without its date starts the day after the due date.
    EXPECT_EQ(l[2].mid(117, 24), u"1"
                                 u"11052024"
                                 u"000000000000150");
    // The lower-case dm is written as 99, the same code that CPR gets in the second title.
    EXPECT_EQ(l[2].mid(106, 2), u"99");
    EXPECT_EQ(l[2].mid(195, 25).trimmed(), t1.NumeroDocumento);
    // The fine goes out with code 2, the title's own fine date, and 2 per cent as 200, with two
    // implied decimals.
    EXPECT_EQ(l[7].mid(65, 24), u"2"
                                u"20052024"
                                u"000000000000200");
    EXPECT_EQ(l[5].mid(106, 2), u"99");
    EXPECT_EQ(l[6].mid(153, 16), u" 000000000000000");
    // Our number and its digit: "82" and eight digits for the short SR number.
    EXPECT_EQ(l[2].mid(46, 11), u"8200001234" + sicob(b).CalcularDigitoVerificador(t1));

    // A slip issuer the layout has no code for stops the remittance with the value named.
    b.Cedente.ResponEmissao = tbBancoPreEmite;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }),
              u"Caixa Economica Federal: o layout do banco não tem código para o emissor do boleto \"tbBancoPreEmite\"; "
              u"a remessa não foi gerada.");
    // The refusal has to come before the first byte: a buffer holding even a header would mean
    // that a caller can be left with part of a file.
    EXPECT_TRUE(buf.data().isEmpty());
}

// Three titles make five lines, because the fine of the second title adds no record of its own.
TEST(CaixaSicob, Remessa400)
{
    TVORaBoleto b;
    configurarSicob(b, c400, "1234567");
    TVORaTitulo& sr = titulo(b, 1);
    // Protest three days after the due date: the detail shows 03 in the days field at 392 to 393.
    sr.setDataProtesto(sr.Vencimento().addDays(3));
    sr.Instrucao1 = QStringLiteral("05");
    TVORaTitulo& cs = titulo(b, 2, QStringLiteral("CS"));
    cs.ValorDesconto = Currency::fromInt(5);
    // This is the date that appears as 777777 at 174 to 179.
    cs.DataDesconto = QDate(1999, 12, 31);
    cs.setValorDocumento(Currency::fromInt(150));
    cs.PercentualMulta = 2;
    // A payer that is neither person nor company is accepted and written as 02, whereas a payee of
    // that kind stops the file, as SemCodigoNoLeiauteRecusaARemessa checks.
    cs.Sacado().Pessoa = pOutras;
    cs.Mensagem = {QStringLiteral("primeira linha"), QStringLiteral("segunda")};
    TVORaTitulo& cr = titulo(b, 3, QStringLiteral("CR"));
    const QStringList l = teste::linhasDaRemessa(b, 400, 9);
    teste::conferirReferencia(l, "caixa_sicob400.rem");
    ASSERT_EQ(l.size(), 5);
    // Agency, the eleven digits of the payee code, and the digit 3 worked out over both, the same
    // one that the payee field prints.
    EXPECT_EQ(l[0].mid(26, 16), u"1234870000001233");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(l[i].left(1), u"7"); // a 7-character agreement
    EXPECT_EQ(l[1].mid(62, 11), u"8200001234" + sicob(b).CalcularDigitoVerificador(sr));
    EXPECT_EQ(l[1].mid(156, 2), u"05");
    EXPECT_EQ(l[1].mid(391, 2), u"03");
    // A CS title goes out unnumbered, with zeros and a blank digit, although the title itself
    // holds 1235.
    EXPECT_EQ(l[2].mid(62, 11), u"0000000000 ");
    EXPECT_EQ(l[2].mid(156, 2), u"07");
    // Generating the file writes back into the title, so the instruction 07 is found there
    // afterwards. A title used for a second file starts from that changed state.
    EXPECT_EQ(cs.Instrucao1, u"07");
    EXPECT_EQ(l[2].mid(173, 6), u"777777");
    EXPECT_EQ(l[2].mid(357, 10), u"0000000003");
    EXPECT_EQ(l[2].mid(218, 2), u"02");
    EXPECT_EQ(l[2].mid(76, 30).trimmed(), u"PRIMEIRA LINHA");
    EXPECT_EQ(l[3].mid(62, 11), u"9000001236" + sicob(b).CalcularDigitoVerificador(cr));
    // CR with the bank issuing: no number.
    b.Cedente.ResponEmissao = tbBancoEmite;
    // Six characters instead of seven, so the details of this second file begin with 1.
    b.Cedente.Convenio = QStringLiteral("123456");
    const QStringList banco = teste::linhasDaRemessa(b, 400);
    EXPECT_EQ(banco[3].mid(62, 11), u"0000000000 ");
    EXPECT_EQ(banco[1].left(1), u"1");
}

namespace {

// Pads up to the column before each field, so the order of the appends fixes the positions.
// leftJustified does not cut here: a piece longer than its place would push the later fields to
// the right. tipoArquivo falls at 143, where 2 stands for a return and 1 for a remittance.
QStringList retorno240Sicob(const QStringList& detalhes, QChar tipoArquivo = u'2')
{
    QString h = QStringLiteral("10400000         2").leftJustified(52, u'0') + QStringLiteral("01234") + QStringLiteral("0");
    h = h.leftJustified(62, u'0') + QStringLiteral("00000123") + QStringLiteral(" 4");
    h = h.leftJustified(72) + QStringLiteral("PADARIA").leftJustified(30);
    // After the kind at 143 come the date, the time and, at 158 to 163, the file number 000042
    // that the test expects as 42.
    h = h.leftJustified(142) + tipoArquivo + QStringLiteral("24052024101112000042");
    QString lote = QStringLiteral("10400011T01  030 2") + QStringLiteral("06157250000116").rightJustified(15, u'0');
    // This date, at 200 to 207 of the lot header, is the one expected in DataCreditoLanc.
    lote = lote.leftJustified(199) + QStringLiteral("27052024");
    QStringList l {h.leftJustified(240), lote.leftJustified(240)};
    l << detalhes << QStringLiteral("10400015").leftJustified(240) << QStringLiteral("10499999").leftJustified(240);
    return l;
}

// Builds the T record of a title with fixed number, due date and amount (123.45 at 82 to 96); the
// occurrence at 16 and the reasons at 214 vary. The sequence 00001 is fixed too, so a file with
// several of these repeats it, and the reader accepts that.
QString segmentoT(const char* ocorrencia, const char* motivo)
{
    QString t = QStringLiteral("1040001300001T ") + QLatin1StringView(ocorrencia);
    t = t.leftJustified(46) + QStringLiteral("8200001234");
    t = t.leftJustified(58) + QStringLiteral("NF1");
    t = t.leftJustified(73) + QStringLiteral("10062024") + QStringLiteral("000000000012345");
    t = t.leftJustified(105) + QStringLiteral("REC1");
    t = t.leftJustified(198) + QStringLiteral("000000000000250") + QLatin1StringView(motivo);
    return t.leftJustified(240);
}

// Goes after a T record and completes it: 121.95 received at 78 to 92 and the credit date at 146
// to 153. Zeros, not blanks, fill the amounts in between.
QString segmentoU()
{
    QString u = QStringLiteral("1040001300002U 06") + QStringLiteral("000000000000100");
    u = u.leftJustified(77, u'0') + QStringLiteral("000000000012195");
    u = u.leftJustified(137, u'0') + QStringLiteral("1206202413062024");
    return u.leftJustified(240);
}

} // namespace

// Four detail lines give three titles, because a T record opens a title and a U record adds to the
// one before it. The first T alone has its U, so received amount and credit date are checked on
// that title.
TEST(CaixaSicob, Retorno240)
{
    TVORaBoleto b;
    configurarSicob(b, c240);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retorno240Sicob({segmentoT("06", "02"), segmentoU(), segmentoT("03", "  "), segmentoT("02", "00")}))),
              u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(t.NossoNumero(), u"8200001234");
    EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("02")});
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("02-Casas Lotéricas.")});
    // The 12195 cents of the U record in ten-thousandths.
    EXPECT_EQ(t.ValorRecebido, Currency::fromRaw(1219500));
    EXPECT_EQ(t.DataCredito, QDate(2024, 6, 13));
    EXPECT_EQ(t.Vencimento(), QDate(2024, 6, 10));
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    // Two blanks are a code of their own, with the empty text of code 0; "00" is none.
    EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, QStringList {QStringLiteral("  ")});
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando, QStringList {QString()});
    EXPECT_TRUE(b.ListadeBoletos[2].MotivoRejeicaoComando.isEmpty());

    // A header that says remittance is refused by the class too, with the file named.
    b.NomeArqRetorno = QStringLiteral("sicob.ret");
    // The class's reader gets the lines directly. A 1 at 143 of the header is enough for the
    // refusal, even with no detail in the file.
    EXPECT_EQ(mensagemDe([&] { sicob(b).LerRetorno240(retorno240Sicob({}, u'1')); }),
              u"sicob.retnão é um arquivo de retorno do Caixa Economica Federal");
}

namespace {

// The eleven characters at 63 are our number 8200001234 and its digit 8, and the reader must give
// back the ten digits alone. Reason stands at 87, occurrence at 109, amount at 153 and received
// amount at 254, both in cents: 12345.00 and 12195.00.
QString detalhe400(char tipo, const char* ocorrencia, const char* motivo)
{
    QString d = QString(QLatin1Char(tipo)).leftJustified(38) + QStringLiteral("REC1").leftJustified(24)
        + QStringLiteral("82000012348");
    d = d.leftJustified(86) + QLatin1StringView(motivo);
    d = d.leftJustified(106) + QStringLiteral("14") + QLatin1StringView(ocorrencia) + QStringLiteral("120624") + QStringLiteral("NF1");
    d = d.leftJustified(146) + QStringLiteral("100624") + QStringLiteral("0000001234500");
    d = d.leftJustified(253) + QStringLiteral("0000001219500");
    return d.leftJustified(400);
}

QStringList retorno400Sicob(const QStringList& detalhes)
{
    QString h = QStringLiteral("02RETORNO01COBRANCA       1234 000001234").leftJustified(46) + QStringLiteral("PADARIA").leftJustified(30)
        + QStringLiteral("104C ECON FEDERAL 240524") + QStringLiteral("0000042");
    // The payee code at 150 to 156; reading it replaces the eleven-digit code that configurarSicob
    // gave.
    h = h.leftJustified(149) + QStringLiteral("8700012");
    QStringList l {h.leftJustified(400)};
    l << detalhes;
    teste::fecharRetorno400(l);
    return l;
}

} // namespace

// Occurrence codes differ between the layouts: 06 is a settlement in the CNAB 240 but
// toRetornoAlteracaoUsoCedente here, where 21 is the settlement. Details starting with 1 and with
// 7 both become titles.
TEST(CaixaSicob, Retorno400)
{
    TVORaBoleto b;
    configurarSicob(b, c400);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retorno400Sicob({detalhe400('1', "06", "  "), detalhe400('7', "02", "09"), detalhe400('1', "21", "XX")}))),
              u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.Cedente.CodigoCedente, u"8700012");
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoAlteracaoUsoCedente);
    EXPECT_TRUE(t.MotivoRejeicaoComando.isEmpty()); // a blank reason is none
    EXPECT_EQ(t.NossoNumero(), u"8200001234");
    EXPECT_EQ(t.ValorDocumento(), Currency::fromInt(12345));
    EXPECT_EQ(t.ValorRecebido, Currency::fromInt(12195));
    EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, QStringList {QStringLiteral("09")});
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("09-Comandada Banco.")});
    // XX is not a number, so it would stop the reading, as A9 does below, if it were looked at.
    EXPECT_TRUE(b.ListadeBoletos[2].MotivoRejeicaoComando.isEmpty()); // 21 never reads a reason
    EXPECT_EQ(sicob(b).TamanhoMaximoNossoNum, 10);

    // A reason that is not a number names its line and field.
    TVORaBoleto r;
    configurarSicob(r, c400);
    EXPECT_EQ(teste::lerRetorno(r, teste::arquivoDe(retorno400Sicob({detalhe400('1', "06", "02"), detalhe400('1', "03", "A9")}))),
              u"Linha 3 do arquivo de retorno, campo Motivo (posições 87 a 88): \"A9\" não é um número. "
              u"O arquivo não segue o layout do Caixa Economica Federal.");
    // The title of the failing line is already in the list: after an error a caller finds the
    // earlier titles plus one that is only partly filled.
    EXPECT_EQ(r.ListadeBoletos.Count(), 2);
}

// The look-ups follow the layout set in the slip object, hence the explicit c240 before the single
// checks. A code or kind without an entry gives toTipoOcorrenciaNenhum or an empty string, not an
// error.
TEST(CaixaSicob, TabelasDeCodigos)
{
    TVORaBoleto b;
    configurarSicob(b);
    teste::conferirOcorrencias(b, "caixasicob", "CaixaSicob.TabelasDeCodigos");
    b.LayoutRemessa = c240;
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(10), toTipoOcorrenciaNenhum);
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toTipoOcorrenciaNenhum), QString());
    EXPECT_EQ(b.Banco().TipoOcorrenciaToDescricao(toTipoOcorrenciaNenhum), QString());
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoTituloEmSer), QString());
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(3), toRemessaRegistrar);
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(32), toRemessaCancelarDesconto);
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 17), QString());
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 2), u"02-Casas Lotéricas.");
    // A reason is read together with its occurrence: 2 has a text under a settlement and none
    // under this one.
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoTarifaOcorrencias, 2), QString());
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoDebitoTarifas, 11), u"11-Custas de Edital");
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoInstrucaoRejeitada, 60),
              u"60-Movimento para título não cadastrado. Erro genérico para as situações:\r\n“Cedente não cadastrado” ou\r\n"
              u"“Agência Cedente não cadastrada ou desativada”.");
}

// Values the layouts have no code for stop the remittance with the value named, before anything
// is written: a payee neither person nor company in both formats.
TEST(CaixaSicob, SemCodigoNoLeiauteRecusaARemessa)
{
    for (TVORaPessoa pessoa : {pOutras, pNenhum}) {
        for (TVORaLayoutRemessa layout : {c240, c400}) {
            TVORaBoleto b;
            // A new slip object for each combination keeps one refusal from influencing the next.
            configurarSicob(b, layout).TipoInscricao = pessoa;
            titulo(b, 1);
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }),
                      QStringLiteral("Caixa Economica Federal: o layout do banco não tem código para o tipo de inscrição do "
                                     "beneficiário \"%1\"; a remessa não foi gerada.")
                          .arg(pessoa == pOutras ? u"pOutras" : u"pNenhum"));
            EXPECT_TRUE(buf.data().isEmpty());
        }
    }
}

// The bank's answer to our remittance, at the readers' positions, gives back the same titles: the
// our-number block the slip shows (wallet prefix and number), due date and amount. The CNAB 240
// reader takes 059-069 as the own number and 106-130 as the document, the places where the bank
// returns the remittance's document number and its own-number field.
TEST(CaixaSicob, RetornoDaRemessaVoltaAosMesmosTitulos)
{
    for (TVORaLayoutRemessa layout : {c240, c400}) {
        SCOPED_TRACE(layout == c240 ? "CNAB 240" : "CNAB 400");
        TVORaBoleto b;
        configurarSicob(b, layout);
        // Wallets whose number the payee gives (a CS title of the CNAB 400 is numbered by the bank).
        titulo(b, 1);
        titulo(b, 2, QStringLiteral("CR"));
        titulo(b, 3);
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i)
            b.ListadeBoletos[i].SeuNumero = QStringLiteral("S%1").arg(i + 1);
        std::vector<teste::Enviado> enviados = teste::enviadosDe(b);
        // The return carries the formatted number, such as 8200001234 for the first title, so that
        // form replaces the one recorded by enviadosDe.
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i)
            enviados[static_cast<std::size_t>(i)].nossoNumero = sicob(b).FormataNossoNumero(b.ListadeBoletos[i]);
        const QStringList rem = teste::linhasDaRemessa(b, layout == c240 ? 240 : 400);
        QStringList detalhes;
        for (const QString& l : rem) {
            if (layout == c240 && l.mid(13, 1) == u"P") {
                const LayoutRegistro& p = TVORaCaixaEconomicaSICOB::LayoutSegmentoP();
                // The sequence comes from the number of lines built so far, so the T records run
                // 00001, 00002, 00003.
                const QString seq = QStringLiteral("%1").arg(detalhes.size() + 1, 5, 10, QLatin1Char('0'));
                detalhes << teste::linhaCom(240, {{1, QStringLiteral("10400013") + seq + QStringLiteral("T 06")}, {47, p.ler(l, "NossoNumero").toString()}, {59, p.ler(l, "NumeroDocumento").toString()}, {74, p.ler(l, "Vencimento").toString()}, {82, p.ler(l, "Valor").toString()}, {106, p.ler(l, "SeuNumero").toString()}, {199, QStringLiteral("000000000000250")}, {214, QStringLiteral("00")}});
            } else if (layout == c400 && l.startsWith(u'1')) {
                // Details begin with 1 because the default agreement has six characters. With
                // seven they would begin with 7, none would be picked up, and the count of three
                // below would fail.
                const LayoutRegistro& d = TVORaCaixaEconomicaSICOB::LayoutDetalhe400();
                detalhes << teste::linhaCom(400, {{1, QStringLiteral("1")}, {39, d.ler(l, "SeuNumero").toString()}, {63, d.ler(l, "NossoNumero").toString() + d.ler(l, "DigitoNossoNumero")}, {107, d.ler(l, "Carteira").toString() + QStringLiteral("21120624")}, {117, d.ler(l, "NumeroDocumento").toString()}, {147, d.ler(l, "Vencimento").toString() + d.ler(l, "Valor")}});
            }
        }
        ASSERT_EQ(detalhes.size(), 3);
        const QStringList ret = layout == c240 ? retorno240Sicob(detalhes) : retorno400Sicob(detalhes);
        ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
        ASSERT_NO_FATAL_FAILURE(teste::conferirDevolvidos(b, enviados, false));
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            const teste::Enviado& e = enviados[static_cast<std::size_t>(i)];
            EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado) << "06 in CNAB 240, 21 in CNAB 400";
            if (layout == c240) {
                EXPECT_EQ(t.SeuNumero.trimmed(), e.documento);
                EXPECT_EQ(t.NumeroDocumento.trimmed(), e.seuNumero);
            } else {
                // The reader's own-number field runs to 063, where the our number starts.
                EXPECT_EQ(t.SeuNumero.left(24).trimmed(), e.seuNumero);
                EXPECT_EQ(t.NumeroDocumento.trimmed(), e.documento);
            }
        }
    }
}

// The CNAB 240 remittance cut by the independent generic tables: apart from what the bank's layout
// leaves blank or puts in its own places, every field keeps its picture, and each title's fields
// stand where the generic layout reads them.
TEST(CaixaSicob, Remessa240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarSicob(b);
    titulo(b, 1).PercentualMulta = 2;
    titulo(b, 2, QStringLiteral("CS")).ValorMoraJuros = Currency::fromInt(1);
    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    // Blanks the bank's layout writes where the generic tables expect digits: the stretch before the
    // our number, the guarantor's kind when there is none, the lot trailer's discounted-collection totals.
    const QStringList brancosDoLeiaute = {
        QStringLiteral("uso_exclusivo_banco_03"),
        QStringLiteral("sacador_codigo_inscricao"),
        QStringLiteral("uso_exclusivo_febraban_03"),
        QStringLiteral("qtde_titulo_cobranca_descontada"),
        QStringLiteral("valor_total_titulo_descontada"),
    };
    const auto c = teste::campos(
        l, [](const QString& x) { return teste::tabelaGenerica240(x, "remessa"); }, brancosDoLeiaute);
    using teste::campo;
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"104");
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 3);
    // Two headers and then three records a title put the P records at 2 and 5 and the Q records at
    // 3 and 6, with 1 and 4 as the sequences of the P records.
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 3 * i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(campo(p, "numero_sequencial_lote").toInt(), 3 * i + 1);
        EXPECT_EQ(campo(p, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        // raw() counts ten-thousandths and the file counts cents, hence the division by 100.
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        const QJsonObject& q = c[static_cast<std::size_t>(3 + 3 * i)];
        EXPECT_EQ(campo(q, "cep"), u"80010000");
        EXPECT_EQ(campo(q, "estado"), u"PR");
    }
    EXPECT_EQ(campo(c[4], "codigo_multa"), u"2");
    EXPECT_EQ(campo(c[4], "valor_multa").toLongLong(), 200);
    EXPECT_EQ(campo(c[8], "qtde_registro_lote").toInt(), 8);
    EXPECT_EQ(campo(c[9], "qtde_registros").toInt(), 10);
}
