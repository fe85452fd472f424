/*
 * Exercises the slips, remittances and returns of Santander, and of Sofisa through Santander, in
 * CNAB 400 and 240. Helpers set up one payee, make plain or fully loaded titles and build return
 * files field by field, and the tests then compare single fields, stored references and the
 * answers of independent libraries run in node. Positions given to the line writer count from 1,
 * while those given to mid count from 0. Some calls change the title they are given, such as the
 * one that formats our number, so the order of the checks is part of the tests.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancosantander.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"
#include "testsupport/juizes.h"

#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// The same payee serves both banks, with the type of collection choosing the class. Its values
// turn up throughout the expected texts: 7654321 in the free field, 123400007654321 in the CNAB
// 240 headers and 101 as the wallet.
void configurarSantander(TVORaBoleto& b, TVORaLayoutRemessa layout = c400, TVORaTipoCobranca tipo = cobSantander)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "1234", "5", "12345678", "9");
    c.CodigoCedente = QStringLiteral("7654321");
    c.CodigoTransmissao = QStringLiteral("123400007654321");
    c.Modalidade = QStringLiteral("101");
    b.LayoutRemessa = layout;
}

// The cast to a reference throws if the object was set up for another class, so a test with the
// wrong bank fails at once. It gives access to methods called on the bank class itself, such as
// DefineEspecieDoc.
TVORaBancoSantander& santander(TVORaBoleto& b) { return dynamic_cast<TVORaBancoSantander&>(b.Banco().BancoClass()); }

// The wallet 101 given here is turned into a one-digit code in the files, and Sofisa's class
// stores it with four places, 0101.
TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("101")); }

// A title with everything a registration can carry: interest, discount, fine, protest, messages.
TVORaTitulo& tituloCompleto(TVORaBoleto& b, int n)
{
    // The values are chosen to be recognised in the files: interest of 1.50 appears as 150, the
    // fine of 2.5 percent as 250, and ten days of protest as 10. The two messages fill segment R,
    // or message lines of their own in CNAB 400.
    TVORaTitulo& t = titulo(b, n);
    t.ValorMoraJuros = Currency::fromRaw(15000);
    t.DataMoraJuros = t.Vencimento().addDays(1);
    t.ValorDesconto = Currency::fromInt(2);
    t.DataDesconto = t.Vencimento().addDays(-5);
    t.PercentualMulta = 2.5;
    t.DataMulta = t.Vencimento().addDays(1);
    t.setDataProtesto(t.Vencimento().addDays(10));
    t.setDiasDeProtesto(10);
    t.Mensagem = QStringList {QStringLiteral("Não receber após 30 dias"), QStringLiteral("Juros de 1,5% ao mês")};
    return t;
}

QStringList remessa(TVORaBoleto& b, int largura, int numero = 7) { return teste::linhasDaRemessa(b, largura, numero); }

// Writes `valor` at a 1-based position of a line of blanks.
void por(QString& linha, int inicio, const QString& valor) { linha.replace(inicio - 1, valor.size(), valor); }

// A CNAB 240 return of the shop's titles, one T and U per title, with the given code and reasons.
QByteArray retorno240(const QStringList& codigos, const QString& motivos = QString(), const char* banco = "033")
{
    // Each record starts as 240 blanks and is written over in place, so the fields may be filled
    // in any order. A value that ran past the end would lengthen the line.
    QString h(240, u' ');
    por(h, 1, QLatin1StringView(banco) + QStringLiteral("00000"));
    por(h, 17, QStringLiteral("2006157250000116"));
    // Here stand the agency with digit (12345), the account with digit (0123456789), five zeros
    // and the payee's code 765432100, which the return test expects to find in CodigoCedente.
    por(h, 33, QStringLiteral("12345012345678900000765432100"));
    por(h, 73, QStringLiteral("PADARIA SAO JOAO LTDA"));
    por(h, 143, QStringLiteral("224052024"));
    por(h, 158, QStringLiteral("000012"));
    // There is no lot header in this file: the first T is at index 1 and its U at index 2. Tests
    // that swap or pick lines count on it.
    QStringList l {h};
    int seq = 0;
    for (int i = 0; i < codigos.size(); ++i) {
        QString t(240, u' ');
        // One counter numbers the T and U segments together, so title i has the numbers 2i + 1 and
        // 2i + 2. The occurrence code comes from the caller and stands in the T.
        por(t, 1, QStringLiteral("03300013%1T ").arg(++seq, 5, 10, QLatin1Char('0')) + codigos[i] + u"12345012345678900000000");
        // Title i gets our number 1000 + i in twelve places, then a fixed 3 in the place of the
        // digit, the wallet code 5 and the document NF1000 and up. The 3 is the same for each
        // title and is not worked out from the number.
        por(t, 41, QStringLiteral("%1").arg(1000 + i, 12, 10, QLatin1Char('0')) + QStringLiteral("35NF%1").arg(1000 + i));
        // The due date is 10 June 2024 and the value 123.45, the latter in fifteen digits without
        // a decimal point.
        por(t, 70, QStringLiteral("10062024000000000012345"));
        por(t, 93, QStringLiteral("03300000REC%1").arg(1000 + i));
        por(t, 126, QStringLiteral("09"));
        por(t, 128, QStringLiteral("1000090483926086JOSE DA SILVA"));
        por(t, 194, QStringLiteral("000000000000350"));
        // The field has room for five reasons of two digits. Zeros stand for no reason, so
        // 0100080000 is read as 01 and 08.
        por(t, 209, motivos.isEmpty() ? QStringLiteral("0000000000") : motivos);
        l.append(t);
        QString u(240, u' ');
        // The U carries 06 whatever code the caller asked for. The tests still read each title
        // with the code of its T, so this value must not reach the title.
        por(u, 1, QStringLiteral("03300013%1U 06").arg(++seq, 5, 10, QLatin1Char('0')));
        // From position 18 come the interest 1.50, three empty amounts, the paid 124.95 at 78, the
        // 123.45 at 93, two more empty amounts and, at 138, the occurrence and credit dates of 11
        // and 12 June.
        por(u, 18, QStringLiteral("000000000000150") + QString(45, u'0') + QStringLiteral("000000000012495") + QStringLiteral("000000000012345") + QString(30, u'0') + QStringLiteral("1106202412062024"));
        l.append(u);
    }
    l.append(QStringLiteral("03300015") + QString(232, u' '));
    l.append(QStringLiteral("03399999") + QString(232, u' '));
    return teste::arquivoDe(l);
}

// A CNAB 400 return of the shop's titles: one detail per code, with the reasons given.
QByteArray retorno400(const QStringList& codigos, const QString& motivos = QStringLiteral("00"),
                      const char* banco = "033", const char* nossoNumeroEm = "63")
{
    // The header alone carries the file's date, 24 May 2024, and its number, 012, followed by line
    // number 1. Both bank numbers and both places for our number are left to the caller, so one
    // builder serves Santander and Sofisa.
    QString h(400, u' ');
    por(h, 1, QStringLiteral("02RETORNO01COBRANCA"));
    por(h, 47, QStringLiteral("PADARIA SAO JOAO LTDA"));
    por(h, 77, QLatin1StringView(banco) + QStringLiteral("SANTANDER"));
    por(h, 95, QStringLiteral("240524"));
    por(h, 109, QStringLiteral("765432100"));
    por(h, 392, QStringLiteral("012000001"));
    QStringList l {h};
    for (int i = 0; i < codigos.size(); ++i) {
        QString d(400, u' ');
        // The record type 1 and the kind 02 are followed by the CNPJ, the agency 1234, the account
        // 01234567 and eight zeros, which end just before the 25 places of the shop's own
        // reference at 38.
        por(d, 1, QStringLiteral("1020615725000011612340123456700000000"));
        por(d, 38, QStringLiteral("REC%1").arg(1000 + i));
        const QString nn = QStringLiteral("%1").arg(1000 + i, 12, 10, QLatin1Char('0'));
        // Santander's detail keeps only the last seven digits plus a digit at 63, so 1000 is
        // written 00010003. For Sofisa the twelve digits go to 95. Passing the wrong place leaves
        // the field the reader looks at blank.
        if (QLatin1StringView(nossoNumeroEm) == "63")
            por(d, 63, nn.right(7) + u'3');
        else
            por(d, 95, nn);
        por(d, 108, QStringLiteral("5") + codigos[i] + QStringLiteral("240624NF%1").arg(1000 + i));
        // After two leading characters the reasons take three places each: 02001   008 holds 001,
        // an empty place and 008. The gap is there to show that a blank in the middle does not end
        // the list.
        por(d, 135, motivos);
        por(d, 147, QStringLiteral("100624") + QStringLiteral("0000000012345") + QStringLiteral("0330000001"));
        // Thirteen digits for each amount: the fee of 3.50 at 176 and the first part of the
        // interest, 1.50, at 202. The second part, 2.50, is in the next block at 267, after the
        // 124.95 received, and the reader adds the two.
        por(d, 176, QStringLiteral("0000000000350") + QString(13, u'0') + QStringLiteral("0000000000150") + QString(39, u'0'));
        por(d, 254, QStringLiteral("0000000012495") + QStringLiteral("0000000000250") + QString(13, u'0'));
        por(d, 294, QStringLiteral("A 260624JOSE DA SILVA"));
        por(d, 384, QStringLiteral("89"));
        por(d, 395, QStringLiteral("%1").arg(i + 2, 6, 10, QLatin1Char('0')));
        l.append(d);
    }
    teste::fecharRetorno400(l);
    return teste::arquivoDe(l);
}

} // namespace

TEST(Santander, FabricaDigitoCampoLivreECaixas)
{
    TVORaBoleto b;
    configurarSantander(b);
    TVORaBancoClass& k = b.Banco().BancoClass();
    EXPECT_EQ(k.TamanhoConta, 11);

    TVORaTitulo& t = titulo(b, 1);
    t.setNossoNumero(QStringLiteral("1234567"));
    // Weights 2 to 8 from the right give 14 + 18 + 20 + 20 + 18 + 14 + 8 = 112. The remainder by
    // 11 is 2, and 11 - 2 = 9.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"9");
    // Remainders 0 and 1 of the weighted sum give the digit 0: 5 (sum 10, r 10) gives 1; 6 gives 0.
    struct Caso {
        const char* nossoNumero;
        const char* digito;
    };
    // The sums are 12 for number 6, which leaves 1 and gives 0; 3 + 2 = 5 for 11, giving 6; 12 +
    // 21 = 33 for 76, which leaves 0 and gives 0; and 10 for 5, giving 1.
    for (const Caso& c : {Caso {"6", "0"}, Caso {"11", "6"}, Caso {"76", "0"}, Caso {"5", "1"}}) {
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito)) << c.nossoNumero;
    }

    t.setNossoNumero(QStringLiteral("1234567"));
    t.setValorDocumento(Currency::fromRaw(150000));
    t.setVencimento(QDate(2024, 6, 10));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"0339");
    // The free field is 1 + 7 + 13 + 1 + 3 = 25 characters: a 9, the payee's code, our number in
    // twelve places with its digit, a 0 and the wallet.
    EXPECT_EQ(cb.mid(19), u"9"
                          u"7654321"
                          u"0000012345679"
                          u"0"
                          u"101");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234-5/7654321");

    // A wallet read back from a CNAB 400 return holds the code: the slip shows the wallet.
    struct CasoCarteira {
        const char* lida;
        const char* mostrada;
    };
    for (const CasoCarteira& c : {CasoCarteira {"5", "101"}, CasoCarteira {"4", "102"}, CasoCarteira {"6", "201"},
                                  CasoCarteira {"17", "017"}}) {
        t.setCarteira(QLatin1StringView(c.lida).toString());
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"000001234567 9");
        EXPECT_EQ(t.Carteira(), QLatin1StringView(c.mostrada)) << c.lida;
    }
    // Here the setter itself refuses the thirteenth digit, so the title never holds a number too
    // long for the field.
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("1234567890123")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 12"));
}

// Bar codes and lines judged by the slip validator and the free field and digit by two
// independent implementations.
TEST(Santander, CodigoDeBarrasConfereComImplementacoesIndependentes)
{
    if (!teste::nodeCom("@mrmgomes/boleto-utils") || !teste::nodeCom("node-boleto") || !teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou as bibliotecas de comparação ausentes";
    struct Caso {
        QDate vencimento;
        qint64 centavos;
        const char* nossoNumero;
        const char* codigo;
        const char* modalidade;
    };
    // The cases go from one cent to 9999999999 cents, the most the ten digits of the bar code's
    // value can hold, and from a one-digit number and payee's code to fields filled completely.
    const Caso casos[] = {{QDate(2023, 6, 10), 1500, "1234567", "7654321", "101"},
                          {QDate(2022, 1, 31), 1, "6", "1", "102"},
                          {QDate(2023, 12, 31), 9999999999, "999999999999", "9999999", "201"},
                          {QDate(2010, 3, 5), 123456, "27", "282828", "104"}};
    TVORaBoleto b;
    configurarSantander(b);
    QStringList codigos, entradasNb, entradasGb;
    std::vector<QString> digitos;
    for (const Caso& c : casos) {
        b.Cedente.CodigoCedente = QLatin1StringView(c.codigo).toString();
        b.Cedente.Modalidade = QLatin1StringView(c.modalidade).toString();
        // A new title is made on each round, after the payee's code and wallet have been changed
        // for the case.
        TVORaTitulo& t = titulo(b, 1);
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        t.setVencimento(c.vencimento);
        t.setValorDocumento(Currency::fromRaw(c.centavos * 100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        // Each case adds two entries, the bar code at 2i and its typed line at 2i + 1. The
        // comparison loop at the end relies on this pairing.
        codigos << cb << b.Banco().MontarLinhaDigitavel(cb, &t);
        const QString digito = b.Banco().CalcularDigitoVerificador(t);
        // One text line per case goes to the script: bank, ISO date, cents, our number, agency,
        // payee's code in seven places and wallet. The second library gets its date as
        // month-day-year, so the two inputs cannot share a format.
        entradasNb << QStringLiteral("santander;%1;%2;%3;1234;%4;%5")
                          .arg(c.vencimento.toString(Qt::ISODate))
                          .arg(c.centavos)
                          .arg(QLatin1StringView(c.nossoNumero), padEsquerda(QLatin1StringView(c.codigo).toString(), 7),
                               QLatin1StringView(c.modalidade));
        entradasGb << QStringLiteral("%1;%2;%3;%4;%5;%6")
                          .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                          .arg(c.centavos)
                          .arg(t.NossoNumero(), digito, padEsquerda(QLatin1StringView(c.codigo).toString(), 7),
                               QLatin1StringView(c.modalidade));
    }
    teste::conferirPeloValidador(codigos);
    // node-boleto computes the our-number digit itself; the second library takes ours and builds
    // the free field around it (its due-date factor is the old one, so the free field is compared).
    const QStringList nb = teste::rodarNode(QStringLiteral("par_boleto.js"), entradasNb.join(u'\n').toUtf8()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList gb = teste::rodarNode(QStringLiteral("gerar_santander.js"), entradasGb.join(u'\n').toUtf8()).split(u'\n', Qt::SkipEmptyParts);
    // The sizes are asserted before the loop indexes the answers: a script that failed or printed
    // less would otherwise be read past its end. The output joins the message to show what node
    // said.
    ASSERT_EQ(nb.size(), std::size(casos)) << nb.join(u'\n').toStdString();
    ASSERT_EQ(gb.size(), std::size(casos)) << gb.join(u'\n').toStdString();
    for (qsizetype i = 0; i < nb.size(); ++i) {
        const QString& cb = codigos[2 * i];
        EXPECT_EQ(nb[i].section(u';', 0, 0), cb) << i;
        // Only the digits of the typed line are compared, so a difference in dots and spaces does
        // not count.
        EXPECT_EQ(soDigitos(nb[i].section(u';', 1)), soDigitos(codigos[2 * i + 1])) << i;
        EXPECT_EQ(gb[i].section(u';', 0, 0).mid(19), cb.mid(19)) << i;
    }
}

TEST(Santander, EspecieEInstrucoesDeProtestoPorLayout)
{
    TVORaBoleto b;
    configurarSantander(b, c240);
    TVORaTitulo& t = titulo(b, 1);
    struct CasoEspecie {
        TVORaLayoutRemessa layout;
        const char* especie;
        const char* codigo; // nullptr: refused
    };
    // The two layouts treat unknown kinds differently. CNAB 240 refuses XX and also dm, since it
    // compares case, but ignores the blank after ND and takes 98 as a code already. CNAB 400 lets
    // XX through as it is.
    for (const CasoEspecie& c : {CasoEspecie {c240, "ND ", "98"}, CasoEspecie {c240, "98", "98"}, CasoEspecie {c240, "DM", "02"},
                                 CasoEspecie {c240, "AP", "20"}, CasoEspecie {c240, "XX", nullptr}, CasoEspecie {c240, "dm", nullptr},
                                 CasoEspecie {c400, "LC", "07"}, CasoEspecie {c400, "BCC", "19"}, CasoEspecie {c400, "XX", "XX"}}) {
        b.LayoutRemessa = c.layout;
        t.EspecieDoc = QLatin1StringView(c.especie).toString();
        const QString r = mensagemDe([&] { EXPECT_EQ(santander(b).DefineEspecieDoc(t), QLatin1StringView(c.codigo)) << c.especie; });
        EXPECT_EQ(r, c.codigo ? u"<sem erro>" : u"Espécie de documento informada incorretamente!") << c.especie;
    }
    // This lookup is not the reverse of the CNAB 400 table: LC is written as 07 above, while 07 is
    // read here as LS. A code without an entry gives an empty text.
    EXPECT_EQ(TVORaBancoSantander::CodEspecieDocToTipo(QStringLiteral("07")), u"LS");
    EXPECT_EQ(TVORaBancoSantander::CodEspecieDocToTipo(QStringLiteral("19")), u"BCC");
    EXPECT_EQ(TVORaBancoSantander::CodEspecieDocToTipo(QStringLiteral("xx")), u"");

    // CNAB 240: protest code, days, write-off code; the title keeps the codes worked out.
    struct CasoProtesto {
        TVORaLayoutRemessa layout;
        int diasProtesto; // 0: no protest date
        TVORaTipoDiasIntrucao tipo;
        const char* instrucao1;
        const char* instrucao2;
        // In CNAB 240 the four characters are the protest code, two digits of days and the
        // write-off code, so 1052 is code 1, 5 days, code 2. In CNAB 400 only the two digits of
        // days are returned, and the codes go into the title's instructions.
        const char* campo; // nullptr: refused
        const char* depois1;
        const char* depois2;
    };
    // Without a protest date the code 1 becomes 0 and the days 00. Write-off code 4 is refused,
    // yet by then Instrucao1 has already become 0, as the row states. In CNAB 400, instruction 06
    // takes the first place when both are empty, replaces 03 in the second when the first is 02,
    // and is not added twice.
    const CasoProtesto casos[] = {
        {c240, 5, diCorridos, "", "", "1052", "1", "2"},
        {c240, 5, diUteis, " ", "", "2052", "2", "2"},
        {c240, 5, diCorridos, "9", "1", "9051", "9", "1"},
        {c240, 0, diCorridos, "1", "", "0002", "0", "2"},
        {c240, 0, diCorridos, "", "4", nullptr, "0", "4"},
        {c400, 10, diCorridos, "", "", "10", "06", ""},
        {c400, 10, diCorridos, "02", "03", "10", "02", "06"},
        {c400, 10, diCorridos, "03", "06", "10", "03", "06"},
        {c400, 0, diCorridos, "", "", "00", "", ""},
    };
    for (const CasoProtesto& c : casos) {
        SCOPED_TRACE(std::string(c.campo ? c.campo : "recusa") + " " + c.instrucao1 + "/" + c.instrucao2);
        b.LayoutRemessa = c.layout;
        t.setTipoDiasProtesto(c.tipo);
        // A zero in the table becomes an invalid date, which stands for a title that is not to be
        // protested. The type of days is set before the dates, and the instructions last, just
        // before the calls under test.
        t.setDataProtesto(c.diasProtesto ? t.Vencimento().addDays(c.diasProtesto) : QDate());
        t.setDiasDeProtesto(c.diasProtesto);
        t.Instrucao1 = QLatin1StringView(c.instrucao1).toString();
        t.Instrucao2 = QLatin1StringView(c.instrucao2).toString();
        // The hook of the slip leaves the title alone; the remittance writes the codes back.
        EXPECT_EQ(mensagemDe([&] { santander(b).InstrucoesProtesto(t); }),
                  c.campo ? u"<sem erro>" : u"Código de Baixa/Devolução informado incorretamente!");
        EXPECT_EQ(t.Instrucao1, QLatin1StringView(c.instrucao1));
        QString campo;
        // The order counts: the first call must leave the instructions as given, which is checked
        // in between, and only this one may change them. Swapping the two would make that check
        // fail.
        const QString erro = mensagemDe([&] { campo = santander(b).MontarInstrucoesProtesto(t); });
        if (c.campo)
            EXPECT_EQ(campo, QLatin1StringView(c.campo));
        else
            EXPECT_EQ(erro, u"Código de Baixa/Devolução informado incorretamente!");
        EXPECT_EQ(t.Instrucao1, QLatin1StringView(c.depois1));
        EXPECT_EQ(t.Instrucao2, QLatin1StringView(c.depois2));
    }
}

TEST(Santander, CodigosDeOcorrenciaEMotivos)
{
    TVORaBoleto b;
    configurarSantander(b);
    teste::conferirOcorrencias(b, "santander", "Santander.CodigosDeOcorrenciaEMotivos");
    TVORaBanco& k = b.Banco();
    // The layout is part of the lookup. Granting a discount is 10 in CNAB 240 and 01 in CNAB 400,
    // so each group of checks below sets the layout first.
    b.LayoutRemessa = c240;
    EXPECT_EQ(k.CodOcorrenciaToTipo(52), toRetornoTituloDDANaoReconhecidoPagador); // read in CNAB 240 as well
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoCustasCartorio), u"Ocorrência não identificada");
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaConcederDesconto), u"10");
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaAlterarOutrosDados), u"31");
    b.LayoutRemessa = c400;
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaConcederDesconto), u"01");
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaNaoProtestar), u"98");
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(11), toRemessaCancelarDesconto);
    // A code outside the remittance table is read as a registration, not as an error.
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(50), toRemessaRegistrar);

    teste::conferirMotivos(b, "santander", "Santander.CodigosDeOcorrenciaEMotivos");
    // A reason missing from a table gets the default, whatever the call before it found.
    b.LayoutRemessa = c240;
    // The same reason number has a text for each kind of occurrence: 9 is a duplicated number in a
    // refusal and a partial payment in a settlement. Found and missing numbers alternate so that a
    // leftover text would be noticed.
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 9), u"Nosso numero duplicado");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 66), u"66 - Outros Motivos");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 9), u"09-Pagamento Parcial");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 10), u"10 - Outros Motivos");
}

TEST(Santander, Remessa240Segmentos)
{
    TVORaBoleto b;
    configurarSantander(b, c240);
    b.Cedente.PIX.TipoChavePIX = tchCNPJ;
    b.Cedente.PIX.Chave = QStringLiteral("06157250000116");
    titulo(b, 1);
    titulo(b, 2);
    // This reference is used again after the fourth title is added and the file written, so the
    // test relies on titles staying where they are when the list grows.
    TVORaTitulo& t3 = tituloCompleto(b, 3);
    t3.QrCode().txId = QStringLiteral("TX0000000003");
    // With the two messages already there the title has eight. The first two go to segment R and
    // the next five to segment S.
    t3.Mensagem << QStringLiteral("linha 3") << QStringLiteral("linha 4") << QStringLiteral("linha 5")
                << QStringLiteral("linha 6") << QStringLiteral("linha 7") << QStringLiteral("linha 8");
    t3.DataBaixa = t3.Vencimento().addDays(30);
    titulo(b, 4).OcorrenciaOriginal.Tipo = toRemessaBaixar;
    // An account of 12 digits writes its last 9.
    b.Cedente.setConta(QStringLiteral("987654321012"));
    const QStringList l = remessa(b, 240);
    teste::conferirReferencia(l, "santander_cnab240.rem");

    QString segmentos;
    // The first two lines are headers and the last two trailers, so line i holds segment number i
    // - 1. Character 13 is the segment letter.
    for (int i = 2; i < l.size() - 2; ++i) {
        segmentos += l[i].at(13);
        EXPECT_EQ(l[i].mid(8, 5).toInt(), i - 1) << i; // numbered over the whole lot
    }
    // With a PIX key every registration has its Y; the fine R only with a fine; S always closes it.
    EXPECT_EQ(segmentos, u"PQYS"
                         u"PQYS"
                         u"PQRYS"
                         u"P");
    // The lot has 4 + 4 + 5 + 1 = 14 segments and, with its header and trailer, 16 lines. The file
    // trailer adds its own line and the file header for 18.
    EXPECT_EQ(l.at(l.size() - 2).mid(17, 6), u"000016");
    EXPECT_EQ(l.last().mid(23, 6), u"000018");
    // Index 10 is two headers plus the four segments of each of the first two titles. The lines
    // after it are Q, R, Y and S, so a new segment in an earlier title would move the indexes used
    // from here on.
    const QString p3 = l.at(10);
    ASSERT_EQ(p3.at(13), u'P');
    // Of 987654321012 the last nine digits are 654321012, followed by the account digit 9.
    EXPECT_EQ(p3.mid(22, 20), u"6543210129"
                              u"6543210129"); // account and digit, twice
    EXPECT_EQ(p3.mid(225, 2), u"30");
    // Code 1 for protest, 10 days, and write-off code 2, which goes with the 30 days checked
    // above.
    EXPECT_EQ(p3.mid(220, 4), u"1102");
    EXPECT_EQ(p3.mid(117, 24), u"1" + t3.DataMoraJuros.toString(QStringLiteral("ddMMyyyy")) + u"000000000000150");
    const QString r3 = l.at(12);
    EXPECT_EQ(r3.mid(65, 24), u"2" + t3.DataMulta.toString(QStringLiteral("ddMMyyyy")) + u"000000000000250");
    // Each message takes forty places, so the second starts after 24 letters and 16 blanks. Only
    // unaccented letters are raised to capitals: ã, ó and ê stay as they were.
    EXPECT_EQ(r3.mid(99, 80).trimmed(), u"NãO RECEBER APóS 30 DIAS                JUROS DE 1,5% AO MêS");
    // The 2 before the key stands for its kind, a CNPJ here, and the title's txId follows at index
    // 158.
    const QString y3 = l.at(13);
    EXPECT_EQ(y3.mid(80, 1) + y3.mid(81, 14), u"206157250000116");
    EXPECT_EQ(y3.mid(158, 12), u"TX0000000003");
    const QString s3 = l.at(14);
    // Five messages of forty places start at index 18, which puts the fifth at 18 + 4*40 = 178.
    EXPECT_EQ(s3.mid(18, 40).trimmed(), u"LINHA 3");
    EXPECT_EQ(s3.mid(178, 40).trimmed(), u"LINHA 7"); // the eighth line does not fit
    // A title without interest writes code 3 and no date.
    EXPECT_EQ(l.at(2).mid(117, 9), u"300000000");
    EXPECT_EQ(l.at(2).mid(220, 4), u"0002");
}

TEST(Santander, Remessa240RecusadaNaoDeslocaAProxima)
{
    TVORaBoleto b;
    configurarSantander(b, c240);
    // The good title comes first on purpose. By the time the second is refused, the first may have
    // used up segment numbers, and those must not be left over for the next file.
    titulo(b, 1);
    titulo(b, 2).EspecieDoc = QStringLiteral("XX");
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.NomeArqRemessa = QStringLiteral("recusada.rem");
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(1); }), u"Espécie de documento informada incorretamente!");
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("recusada.rem"))));
    b.ListadeBoletos[1].EspecieDoc = QStringLiteral("DM");
    // The first fault is mended and another one made, so a second refusal, from a different check,
    // comes before the good file.
    b.ListadeBoletos[1].Instrucao2 = QStringLiteral("7");
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(2); }), u"Código de Baixa/Devolução informado incorretamente!");
    b.ListadeBoletos[1].Instrucao2.clear();
    const QStringList l = remessa(b, 240);
    // Without a PIX key and without fines each title gives P, Q and S: six segments, two headers
    // and two trailers. The numbers 1 and 6 at the two ends show that the count began again.
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l.at(2).mid(8, 5), u"00001");
    EXPECT_EQ(l.at(7).mid(8, 5), u"00006");
    EXPECT_EQ(l.at(8).mid(17, 6), u"000008");
    EXPECT_EQ(l.at(9).mid(23, 6), u"000010");
}

TEST(Santander, Remessa400MensagensETrailer)
{
    TVORaBoleto b;
    configurarSantander(b, c400);
    TVORaTitulo& t1 = tituloCompleto(b, 1);
    // The values are 1000 and 5 cents, which add up to the 1005 in the trailer. Raw amounts have
    // four decimals, so 500 is 0.05.
    t1.setValorDocumento(Currency::fromInt(10));
    TVORaTitulo& t2 = titulo(b, 2);
    t2.setValorDocumento(Currency::fromRaw(500));
    t2.setCarteira(QStringLiteral("201"));
    t2.EspecieDoc = QStringLiteral("LC");
    t2.DataAbatimento = QDate(1999, 12, 31);
    t2.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l = remessa(b, 400);
    teste::conferirReferencia(l, "santander_cnab400.rem");
    // The two messages of the first title become two lines of type 2 between the details, so the
    // second detail is at index 4 and the six lines are numbered without a gap.
    ASSERT_EQ(l.size(), 6);
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);
    EXPECT_EQ(l[2].left(1) + l[3].left(1), u"22");
    EXPECT_EQ(l[2].mid(49, 50).trimmed(), u"NãO RECEBER APóS 30 DIAS");
    // Count of the file's lines, then the sum of the face values in cents.
    EXPECT_EQ(l[5].mid(1, 19), u"000006"
                               u"0000000001005");
    const QString d1 = l[1];
    // The 4 is followed by the percentage with two decimals, so 2.5 percent is 0250.
    EXPECT_EQ(d1.mid(77, 5), u"40250"); // fine of 2.5 %
    EXPECT_EQ(d1.mid(107, 3), u"501");
    EXPECT_EQ(d1.mid(142, 5), u"12345"); // wallet 101 written by the payee: agency and digit
    EXPECT_EQ(d1.mid(156, 4), u"0600"); // protest 10 days after: instruction 06 added
    EXPECT_EQ(d1.mid(391, 2), u"10");
    const QString d2 = l[4];
    // These six positions stay zero although the title holds a rebate date of 31 December 1999.
    EXPECT_EQ(d2.mid(70, 6), u"000000");
    EXPECT_EQ(d2.mid(107, 3), u"602");
    // Wallet 201 gives no agency, so zeros stand there, and the kind LC follows as 07.
    EXPECT_EQ(d2.mid(142, 7), u"00000"
                              u"07");

    struct CasoCarteira {
        const char* carteira;
        TVORaResponEmissao emissao;
        const char* codigo;
        const char* agencia;
    };
    // The wallet 101 gives two codes depending on who issues the slip: 1 when the bank does, 5
    // when the payee does. Only code 5 carries the agency and digit. A wallet already stored as 5
    // is kept, and an unknown one such as 17 gives 0.
    for (const CasoCarteira& c : {CasoCarteira {"101", tbBancoEmite, "1", "00000"}, CasoCarteira {"101", tbCliEmite, "5", "12345"},
                                  CasoCarteira {"5", tbCliEmite, "5", "12345"}, CasoCarteira {"102", tbCliEmite, "4", "00000"},
                                  CasoCarteira {"301", tbCliEmite, "3", "00000"}, CasoCarteira {"17", tbCliEmite, "0", "00000"}}) {
        TVORaBoleto o;
        configurarSantander(o, c400);
        o.Cedente.ResponEmissao = c.emissao;
        titulo(o, 1).setCarteira(QLatin1StringView(c.carteira).toString());
        const QStringList r = remessa(o, 400);
        EXPECT_EQ(r[1].mid(107, 1) + r[1].mid(142, 5), QLatin1StringView(c.codigo) + QLatin1StringView(c.agencia)) << c.carteira;
    }
}

TEST(Santander, Retorno240)
{
    TVORaBoleto b;
    configurarSantander(b, c240);
    // The four codes stand for a refusal, a settlement, one the table does not have and one more
    // that CNAB 240 must know. They share the same reasons, so the differences below come from the
    // occurrence alone.
    EXPECT_EQ(teste::lerRetorno(b, retorno240({QStringLiteral("03"), QStringLiteral("06"), QStringLiteral("99"), QStringLiteral("52")}, QStringLiteral("0100080000"))),
              u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 4);
    const TVORaTitulo& r = b.ListadeBoletos[0];
    EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(r.MotivoRejeicaoComando, (QStringList {QStringLiteral("01"), QStringLiteral("08")}));
    EXPECT_EQ(r.DescricaoMotivoRejeicaoComando,
              (QStringList {QStringLiteral("Codigo do banco invalido"), QStringLiteral("Nosso numero invalido")}));
    EXPECT_EQ(r.NossoNumero(), u"000000001000");
    // The file has the single digit 5, which the title stores as 005. It is still the bank's code
    // and not the wallet 101.
    EXPECT_EQ(r.Carteira(), u"005");
    EXPECT_EQ(r.NumeroDocumento.trimmed(), u"NF1000");
    EXPECT_EQ(r.SeuNumero.trimmed(), u"REC1000");
    EXPECT_EQ(r.Vencimento(), QDate(2024, 6, 10));
    EXPECT_EQ(r.ValorDocumento(), Currency::fromRaw(1234500));
    EXPECT_EQ(r.ValorDespesaCobranca, Currency::fromRaw(35000));
    EXPECT_EQ(r.Sacado().CNPJCPF, u"90483926086");
    EXPECT_EQ(r.Sacado().NomeSacado, u"JOSE DA SILVA");
    EXPECT_EQ(r.ValorMoraJuros, Currency::fromRaw(15000));
    EXPECT_EQ(r.ValorPago, Currency::fromRaw(1249500));
    EXPECT_EQ(r.DataOcorrencia, QDate(2024, 6, 11));
    EXPECT_EQ(r.DataCredito, QDate(2024, 6, 12));
    const TVORaTitulo& liq = b.ListadeBoletos[1];
    EXPECT_EQ(liq.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    // Reasons 01 and 08 are the same as in the first title, but for a settlement they are looked
    // up in another table.
    EXPECT_EQ(liq.DescricaoMotivoRejeicaoComando, (QStringList {QStringLiteral("01-Por saldo"), QStringLiteral("08-Em cartório")}));
    // An unknown code is an occurrence of its own, never the registration the title was made as.
    EXPECT_EQ(b.ListadeBoletos[2].OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias);
    EXPECT_TRUE(b.ListadeBoletos[2].MotivoRejeicaoComando.isEmpty());
    EXPECT_EQ(b.ListadeBoletos[3].OcorrenciaOriginal.Tipo, toRetornoTituloDDANaoReconhecidoPagador);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    EXPECT_EQ(b.NumeroArquivo, 12);
    // The code in the file takes the place of the configured 7654321, although the payee was not
    // asked to be read from the file.
    EXPECT_EQ(b.Cedente.CodigoCedente, u"765432100");

    // A segment U before any T has no title to complete: skipped, the file read.
    QStringList linhas = QString::fromLatin1(retorno240({QStringLiteral("02")})).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header is at index 0, so this exchanges the only T with its U. The title that the T then
    // creates has received nothing from the U, hence the paid amount of zero.
    linhas.swapItemsAt(1, 2);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(linhas)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_EQ(b.ListadeBoletos[0].ValorPago, Currency());

    // Another bank's file names the file and the bank.
    b.LeCedenteRetorno = false;
    b.NomeArqRetorno = QStringLiteral("ret341.ret");
    TVORaBoleto outro;
    configurarSantander(outro, c240);
    outro.NomeArqRetorno = QStringLiteral("ret341.ret");
    outro.LeCedenteRetorno = true;
    outro.Banco().setTipoCobranca(cobSantander);
    const QStringList ls = QString::fromLatin1(retorno240({QStringLiteral("02")}, QString(), "341")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The reader is called on the bank class, without the step that takes a whole file, so that
    // its own check of the bank number is the one that answers.
    EXPECT_EQ(mensagemDe([&] { santander(outro).LerRetorno240(ls); }),
              u"ret341.retnão é um arquivo de retorno do banco\r\nBANCO SANTANDER");
    // The payee in the file must be the shop's, unless read from it.
    b.Cedente.setConta(QStringLiteral("99999"));
    EXPECT_TRUE(teste::lerRetorno(b, retorno240({QStringLiteral("02")})).startsWith(u"Agencia: 1234"));
}

TEST(Santander, Retorno400Aceita353)
{
    for (const char* banco : {"033", "353"}) {
        TVORaBoleto b;
        configurarSantander(b, c400);
        // The header's bank number is the only thing that changes between the two rounds, and the
        // same titles are expected in both.
        ASSERT_EQ(teste::lerRetorno(b, retorno400({QStringLiteral("06"), QStringLiteral("03")}, QStringLiteral("02001   008"), banco)),
                  u"<sem erro>")
            << banco;
        ASSERT_EQ(b.ListadeBoletos.Count(), 2);
        const TVORaTitulo& t = b.ListadeBoletos[0];
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.NossoNumero(), u"000000001000");
        EXPECT_EQ(t.Carteira(), u"005");
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 6, 24));
        EXPECT_EQ(t.Vencimento(), QDate(2024, 6, 10));
        EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(1234500));
        EXPECT_EQ(t.EspecieDoc, u"DM");
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(35000));
        EXPECT_EQ(t.ValorMoraJuros, Currency::fromInt(4)); // 1.50 + 2.50
        EXPECT_EQ(t.ValorRecebido, Currency::fromRaw(1249500));
        EXPECT_EQ(t.Aceite, atSim);
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 26));
        EXPECT_EQ(t.Sacado().NomeSacado, u"JOSE DA SILVA");
        const TVORaTitulo& r = b.ListadeBoletos[1];
        EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
        EXPECT_EQ(r.MotivoRejeicaoComando, (QStringList {QStringLiteral("001"), QStringLiteral("008")}));
        EXPECT_EQ(r.DescricaoMotivoRejeicaoComando, (QStringList {QStringLiteral("001-NOSSO NUMERO NAO NUMERICO"), QStringLiteral("008-UNIDADE DE VALOR NAO NUMERICA")}));
        // The configured digit of the agency is 5, and the read leaves 0 in its place.
        EXPECT_EQ(b.Cedente.AgenciaDigito, u"0");
        EXPECT_EQ(b.NumeroArquivo, 12);
        EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
        // The slip of a title read back shows its wallet, not the file's code.
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t).right(1), b.Banco().CalcularDigitoVerificador(t));
        EXPECT_EQ(t.Carteira(), u"101");
    }
    TVORaBoleto b;
    configurarSantander(b, c400);
    b.NomeArqRetorno = QStringLiteral("itau.ret");
    // Reading the whole file and calling the reader directly give different messages for the same
    // foreign file: the first is refused before the bank's own reader can name the file.
    EXPECT_EQ(teste::lerRetorno(b, retorno400({QStringLiteral("06")}, QStringLiteral("00"), "341")),
              u"Arquivo de retorno de banco diferente do Cedente");
    const QStringList linhas = QString::fromLatin1(retorno400({QStringLiteral("06")}, QStringLiteral("00"), "341"))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(mensagemDe([&] { santander(b).LerRetorno400(linhas); }), u"itau.retnão é um arquivo de retorno do BANCO SANTANDER");
}

// Remittance, return and the same titles: the return the bank would send for our own remittance
// gives back every title with its values.
TEST(Santander, IdaEVoltaDaRemessa400)
{
    TVORaBoleto b;
    configurarSantander(b, c400);
    for (int n = 1; n <= 3; ++n)
        titulo(b, 1000 + n);
    const QStringList rem = remessa(b, 400);
    QStringList ret {rem.first()};
    por(ret[0], 1, QStringLiteral("02RETORNO"));
    // The titles have no messages, so each line between header and trailer is the detail of one
    // title. A type 2 line would be turned into a false title here.
    for (int i = 1; i < rem.size() - 1; ++i) {
        QString d = rem[i];
        por(d, 18, QStringLiteral("1234") + QStringLiteral("01234567") + QString(8, u'0')); // agency and account
        // Position 108 takes the wallet code as we sent it, occurrence 02 for a confirmed entry, a
        // date for which the due date serves, and the ten characters of the document number.
        por(d, 108, rem[i].mid(107, 1) + QStringLiteral("02") + rem[i].mid(120, 6) + rem[i].mid(110, 10));
        por(d, 135, QStringLiteral("00") + QString(11, u' '));
        por(d, 147, rem[i].mid(120, 6) + rem[i].mid(126, 13) + QString(8, u'0') + QStringLiteral("01"));
        // Zeros from 176 to 292 clear the amounts, since the remittance uses those positions for
        // other data. The rest of the line is blanked next, from index 293.
        por(d, 176, QString(117, u'0'));
        d.replace(293, 107, QString(107, u' '));
        por(d, 384, QStringLiteral("89"));
        ret.append(d);
    }
    teste::fecharRetorno400(ret);
    TVORaBoleto lido;
    configurarSantander(lido, c400);
    ASSERT_EQ(teste::lerRetorno(lido, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(lido.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& o = b.ListadeBoletos[i];
        const TVORaTitulo& r = lido.ListadeBoletos[i];
        EXPECT_EQ(r.NossoNumero(), o.NossoNumero());
        // The remittance writes capitals, so the text that comes back is compared with the sent
        // one in capitals.
        EXPECT_EQ(r.SeuNumero.trimmed(), o.SeuNumero.toUpper());
        EXPECT_EQ(r.NumeroDocumento.trimmed(), o.NumeroDocumento.toUpper());
        EXPECT_EQ(r.Vencimento(), o.Vencimento());
        EXPECT_EQ(r.ValorDocumento(), o.ValorDocumento());
        EXPECT_EQ(r.EspecieDoc, o.EspecieDoc);
        EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    }
}

// The same in CNAB 240: the return's T and U segments built from our P and Q give back the titles.
TEST(Santander, IdaEVoltaDaRemessa240)
{
    TVORaBoleto b;
    configurarSantander(b, c240);
    for (int n = 1; n <= 3; ++n)
        titulo(b, 1000 + n);
    tituloCompleto(b, 1004);
    const QStringList rem = remessa(b, 240);
    QString h = rem.first();
    // The remittance header holds the transmission code here, while a return has the agency,
    // account and payee's code. The 2 at 143 then marks the file as a return.
    por(h, 33, QStringLiteral("12345012345678900000765432100"));
    por(h, 143, QStringLiteral("2"));
    QStringList ret {h, rem.at(1)};
    int seq = 0;
    for (int i = 2; i < rem.size() - 2; ++i) {
        const QString& p = rem[i];
        // The loaded title 1004 also writes other segments, which have no part in the return. Each
        // P is followed by its Q, which is why the next line can be taken without a search.
        if (p.at(13) != u'P')
            continue;
        const QString& q = rem[i + 1];
        QString t(240, u' ');
        por(t, 1, QStringLiteral("03300013%1T 02").arg(++seq, 5, 10, QLatin1Char('0')));
        // The fields line up behind one another: our number with digit at 41, the wallet code at
        // 54, the document at 55, the due date at 70 and the value at 78.
        por(t, 41, p.mid(44, 13) + u'5' + p.mid(62, 15) + p.mid(77, 8) + p.mid(85, 15));
        por(t, 101, p.mid(195, 25));
        por(t, 128, q.mid(17, 1) + q.mid(18, 15) + q.mid(33, 40));
        QString u(240, u' ');
        por(u, 1, QStringLiteral("03300013%1U 02").arg(++seq, 5, 10, QLatin1Char('0')));
        // The 120 zeros are the amounts from 18 to 137. The occurrence date of 24 May follows at
        // 138, and the credit date is left at zero.
        por(u, 18, QString(120, u'0') + QStringLiteral("2405202400000000"));
        ret << t << u;
    }
    ret << rem.at(rem.size() - 2) << rem.last();
    TVORaBoleto lido;
    configurarSantander(lido, c240);
    ASSERT_EQ(teste::lerRetorno(lido, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(lido.ListadeBoletos.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const TVORaTitulo& o = b.ListadeBoletos[i];
        const TVORaTitulo& r = lido.ListadeBoletos[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.NossoNumero(), o.NossoNumero());
        EXPECT_EQ(r.NumeroDocumento.trimmed(), o.NumeroDocumento.toUpper());
        EXPECT_EQ(r.SeuNumero.trimmed(), o.SeuNumero.toUpper());
        EXPECT_EQ(r.Vencimento(), o.Vencimento());
        EXPECT_EQ(r.ValorDocumento(), o.ValorDocumento());
        EXPECT_EQ(r.Sacado().CNPJCPF, soDigitos(o.Sacado().CNPJCPF));
        // The name was raised to capitals for unaccented letters only, so the plain toUpper used
        // for the numbers would not do for a name with accents.
        EXPECT_EQ(r.Sacado().NomeSacado, maiusculasAscii(o.Sacado().NomeSacado));
        EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
        EXPECT_EQ(r.DataOcorrencia, QDate(2024, 5, 24));
    }
}

// The remittances cut by an independent collection of layout tables, and our return fixtures too.
TEST(Santander, TabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    {
        TVORaBoleto b;
        configurarSantander(b, c400);
        tituloCompleto(b, 1);
        titulo(b, 2);
        const QStringList l = remessa(b, 400);
        // The first character gives the record type. Other types, such as the message lines of
        // type 2 between the two details, get an empty name, and results keep the index of their
        // line.
        const auto c = teste::campos(l, [](const QString& linha) {
            switch (linha.at(0).unicode()) {
            case u'0': return QStringLiteral("cnab400/033/remessa/header_arquivo");
            case u'1': return QStringLiteral("cnab400/033/remessa/detalhe");
            case u'9': return QStringLiteral("cnab400/033/remessa/trailer_arquivo");
            default: return QString();
            }
        },
                                     {QStringLiteral("complemento_conta"), QStringLiteral("numero_documento")});
        const QJsonObject& d = c[1];
        EXPECT_EQ(teste::campo(d, "codigo_transmissao"), u"12340000765432100000");
        EXPECT_EQ(teste::campo(d, "nosso_numero"), b.ListadeBoletos[0].NossoNumero().right(7) + b.Banco().CalcularDigitoVerificador(b.ListadeBoletos[0]));
        EXPECT_EQ(teste::campo(d, "numero_carteira"), u"5");
        EXPECT_EQ(teste::campo(d, "valor_titulo").toLongLong(), b.ListadeBoletos[0].ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(d, "cep"), u"80010000");
        EXPECT_EQ(teste::campo(d, "prazo"), u"10");
        const QJsonObject& tr = c.back();
        // The trailer's count is of lines, messages included, not of titles.
        EXPECT_EQ(teste::campo(tr, "qtd_documentos").toInt(), l.size());
        EXPECT_EQ(teste::campo(tr, "valor_total").toLongLong(),
                  (b.ListadeBoletos[0].ValorDocumento() + b.ListadeBoletos[1].ValorDocumento()).raw() / 100);
    }
    {
        TVORaBoleto b;
        configurarSantander(b, c240);
        tituloCompleto(b, 1);
        titulo(b, 2);
        const QStringList l = remessa(b, 240);
        const auto c = teste::campos(l, [](const QString& linha) {
            // Character 7 is the kind of record and settles the two headers. The rest is decided
            // by the segment letter at 13, so trailers and segments other than P, Q and R are
            // given no table. A plus sign joins the generic table with the bank's own.
            switch (linha.at(7).unicode()) {
            case u'0': return QStringLiteral("cnab240/generic/header_arquivo+cnab240/033/remessa/header_arquivo");
            case u'1': return QStringLiteral("cnab240/generic/header_lote+cnab240/033/remessa/header_lote");
            default: break;
            }
            const QChar s = linha.at(13);
            return s == u'P' || s == u'Q' || s == u'R'
                ? QStringLiteral("cnab240/generic/remessa/detalhe_segmento_%1+cnab240/033/remessa/detalhe_segmento_%1").arg(s.toLower())
                : QString();
        },
                                     // The generic fields the bank's headers give to its transmission code or leave blank, and
                                     // the blanks of its segment P.
                                     {QStringLiteral("nosso_numero"), QStringLiteral("identificacao_emissao"), QStringLiteral("identificacao_distribuicao"), QStringLiteral("uso_exclusivo_banco_03"), QStringLiteral("codigo_convenio"), QStringLiteral("agencia"), QStringLiteral("agencia_dv"), QStringLiteral("codigo_cedente"), QStringLiteral("codigo_cedente_dv"), QStringLiteral("agencia_mais_cedente_dv"), QStringLiteral("hora_geracao"), QStringLiteral("densidade_gravacao_arquivo"), QStringLiteral("forma_lancamento"), QStringLiteral("data_credito")});
        EXPECT_EQ(teste::campo(c[0], "codigo_transmissao"), u"123400007654321");
        EXPECT_EQ(teste::campo(c[0], "versao_layout_arquivo"), u"040");
        EXPECT_EQ(teste::campo(c[1], "codigo_transmissao"), u"123400007654321");
        const QJsonObject& p = c[2];
        EXPECT_EQ(teste::campo(p, "agencia") + teste::campo(p, "agencia_dv"), u"12345");
        // The account 12345678 is padded to nine places and followed by its digit 9.
        EXPECT_EQ(teste::campo(p, "conta") + teste::campo(p, "conta_dv"), u"0123456789");
        EXPECT_EQ(teste::campo(p, "conta_cobranca") + teste::campo(p, "conta_cobranca_dv"), u"0123456789");
        EXPECT_EQ(teste::campo(p, "numero_documento").trimmed(), u"NF1");
        EXPECT_EQ(teste::campo(p, "prazo_baixa"), u"00");
    }
    {
        // Our return fixtures read by the same tables: they stand where the bank puts them.
        const QStringList l = QString::fromLatin1(retorno400({QStringLiteral("03")}, QStringLiteral("02001   008")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const auto c = teste::campos(l, [](const QString& linha) {
            return linha.startsWith(u'1') ? QStringLiteral("cnab400/033/retorno/detalhe") : QString();
        },
                                     {QStringLiteral("codigo_erro1"), QStringLiteral("codigo_erro2"), QStringLiteral("codigo_erro3"), QStringLiteral("data_vencimento"), QStringLiteral("brancos"), QStringLiteral("identificador_complemento"), QStringLiteral("unidade_moeda"), QStringLiteral("outro_valor"), QStringLiteral("iof_outros"), QStringLiteral("debito_credito"), QStringLiteral("nosso_numero1"), QStringLiteral("complemento"), QStringLiteral("brancos04"), QStringLiteral("numero_versao")});
        EXPECT_EQ(teste::campo(c[1], "codigo_ocorrencia"), u"03");
        EXPECT_EQ(teste::campo(c[1], "nosso_numero"), u"00010003");
        // The interest is split over two fields of the record, 150 and 250 cents, the same two
        // that the reader adds up to 4.00.
        EXPECT_EQ(teste::campo(c[1], "juros_atraso").toInt() + teste::campo(c[1], "juros_mora").toInt(), 400);
        const QStringList t = QString::fromLatin1(retorno240({QStringLiteral("06")})).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const auto ct = teste::campos(t, [](const QString& linha) {
            return linha.at(13) == u'T' ? QStringLiteral("cnab240/033/retorno/detalhe_segmento_t") : QString();
        });
        // The built return has no lot header, so the first T is at index 1. The field includes the
        // digit, and only the twelve digits of the number are compared.
        EXPECT_EQ(teste::campo(ct[1], "nosso_numero").left(12), u"000000001000");
        EXPECT_EQ(teste::campo(ct[1], "valor_tarifa").toInt(), 350);
    }
}

// Our CNAB 240 returns read by an independent reader: the same titles, codes and amounts.
TEST(Santander, Retorno240ConfereComLeitorIndependente)
{
    if (!teste::nodeCom("node-boleto"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    const QByteArray arquivo = retorno240({QStringLiteral("06"), QStringLiteral("17"), QStringLiteral("02")});
    TVORaBoleto b;
    configurarSantander(b, c240);
    ASSERT_EQ(teste::lerRetorno(b, arquivo), u"<sem erro>");
    // The file is passed on standard input and decoded as Latin-1. The script prints one line per
    // title with number, value, occurrence, paid amount and fee, in the order the loop takes them
    // apart.
    const QStringList saidas = teste::rodarNode(QStringLiteral("const r = require('node-boleto').EdiParser.parse('santander', require('fs').readFileSync(0, 'latin1'));"
                                                               "for (const [n, t] of Object.entries(r.boletos)) console.log([n, t.valor, t.codigo_ocorrencia, t.valor_pago, t.tarifa].join(';'))"),
                                                arquivo)
                                   .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(saidas.size(), b.ListadeBoletos.Count()) << saidas.join(u'\n').toStdString();
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QStringList s = saidas[i].split(u';');
        EXPECT_EQ(paraInteiro(t.NossoNumero()), s.value(0).toLongLong());
        EXPECT_EQ(t.ValorDocumento().raw() / 100, s.value(1).toLongLong());
        // The occurrence is turned back into its code, so this also checks that reading a code and
        // writing it again gives the same two digits.
        EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(t.OcorrenciaOriginal.Tipo), s.value(2));
        EXPECT_EQ(t.ValorPago.raw() / 100, s.value(3).toLongLong());
        EXPECT_EQ(t.ValorDespesaCobranca.raw() / 100, s.value(4).toLongLong());
    }
}

// ---------------------------------------------------------------- Sofisa through Santander

TEST(SofisaSantander, FabricaCodigoDeBarrasECaixas)
{
    TVORaBoleto b;
    configurarSantander(b, c400, cobBancoSofisaSantander);
    TVORaBancoClass& k = b.Banco().BancoClass();
    EXPECT_EQ(NomeClasseBanco(cobBancoSofisaSantander), u"TVORaBancoSofisaSantander");
    ASSERT_NE(dynamic_cast<TVORaBancoSofisaSantander*>(&k), nullptr);
    // The class answers with Santander's number for the bar code, which starts with 033, but keeps
    // Sofisa's 637 as the correspondent and its name for the slip.
    EXPECT_EQ(k.Numero, 33);
    EXPECT_EQ(k.NumeroCorrespondente, 637);
    EXPECT_EQ(k.Nome, u"Banco Sofisa");
    TVORaTitulo& t = titulo(b, 1);
    EXPECT_EQ(t.Carteira(), u"0101");
    t.setNossoNumero(QStringLiteral("1234567"));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    EXPECT_EQ(cb.left(4), u"0339");
    // The wallet has four places here, 0101, which stands exactly where Santander's own field has
    // a 0 and then 101. The two banks thus give the same 25 characters for this title.
    EXPECT_EQ(cb.mid(19), u"9765432100000123456790101");
    EXPECT_TRUE(b.Banco().LocalPagamento().contains(u"Banco Sofisa"));
    // Codes 4 and 5 are the other way round from Santander's own class: here 4 is wallet 101 and 5
    // is 102. Sharing one table between the classes would show the wrong wallet.
    for (const auto& [lida, mostrada] : {std::pair {"4", "0101"}, std::pair {"5", "0102"}, std::pair {"6", "0201"}}) {
        t.setCarteira(QLatin1StringView(lida).toString());
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"000001234567 9");
        EXPECT_EQ(t.Carteira(), QLatin1StringView(mostrada));
    }
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234-5/7654321");
    // Without a digit the agency is left out of the field altogether, and the payee's code stands
    // alone.
    b.Cedente.AgenciaDigito.clear();
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"7654321");

    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    const QStringList codigos {cb, b.Banco().MontarLinhaDigitavel(cb, &t)};
    for (const QJsonObject& r : teste::validarBoletos(codigos))
        EXPECT_TRUE(r.value(QStringLiteral("sucesso")).toBool());
}

TEST(SofisaSantander, Remessa400ERecusas)
{
    TVORaBoleto b;
    configurarSantander(b, c400, cobBancoSofisaSantander);
    TVORaTitulo& t1 = tituloCompleto(b, 1);
    // Four more messages make six, one more than the single message line can take.
    t1.Mensagem << QStringLiteral("três") << QStringLiteral("quatro") << QStringLiteral("cinco") << QStringLiteral("seis");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.setCarteira(QStringLiteral("5"));
    b.Banco().MontarCampoNossoNumero(t2); // the slip turns code 5 into wallet 102
    t2.PercentualMulta = 10;
    // The fine of 10 is now an amount and not a percentage, so it is written as 1000 cents,
    // whereas the 2.5 percent of the first title has four decimals and reads 25000.
    t2.MultaValorFixo = true;
    t2.Instrucao1 = QStringLiteral("02");
    t2.Instrucao2 = QStringLiteral("03");
    t2.setDataProtesto(t2.Vencimento().addDays(10));
    t2.OcorrenciaOriginal.Tipo = toRemessaNaoProtestar;
    const QStringList l = remessa(b, 400);
    teste::conferirReferencia(l, "sofisa_cnab400.rem");
    // The first title's messages share one line of type 2, unlike the one line per message of
    // Santander's file, so the second detail is at index 3.
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[0].mid(76, 18), u"637BANCO SOFISA SA");
    EXPECT_EQ(l[1].mid(107, 1), u"4");
    EXPECT_EQ(l[1].mid(89, 16), u"2"
                                u"0000000025000"
                                u"01"); // 2.5 % with four decimals, one day after
    EXPECT_EQ(l[2].left(2), u"20");
    EXPECT_EQ(l[2].mid(2, 69).trimmed(), u"NãO RECEBER APóS 30 DIAS");
    // Messages start at index 2 and take 69 places each, so the fourth is at 2 + 3*69 = 209 and
    // the fifth at 278.
    EXPECT_EQ(l[2].mid(209, 69).trimmed(), u"QUATRO");
    EXPECT_EQ(l[2].mid(278, 69).trimmed(), u"CINCO"); // five lines, the sixth left out
    EXPECT_EQ(l[2].right(6), u"000003");
    EXPECT_EQ(l[3].mid(107, 8), u"5"
                                u"10"
                                u"NF2  ");
    EXPECT_EQ(l[3].mid(142, 5), u"12345");
    EXPECT_EQ(l[3].mid(90, 13), u"0000000001000");
    // The first instruction, 02, is kept, and the 03 in the second place gives way to 06 because
    // the title has a protest date.
    EXPECT_EQ(l[3].mid(156, 4), u"0206");
    EXPECT_EQ(l[3].mid(391, 3), u"100");
    // The trailer has no totals, only the type, 393 blanks and the line number, which make 400
    // characters.
    EXPECT_EQ(l[4], u"9" + QString(393, u' ') + u"000005");

    // A wallet of two or more digits has no code in the one-digit field: named, never a wider line.
    titulo(b, 3).setCarteira(QStringLiteral("17"));
    EXPECT_EQ(mensagemDe([&] { remessa(b, 400); }),
              u"Banco Sofisa: o layout do banco não tem código para a carteira \"0017\"; a remessa não foi gerada.");
    b.LayoutRemessa = c240;
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.NomeArqRemessa = QStringLiteral("sofisa.rem");
    // The layout is refused before the unfit wallet of the third title is reached, and no file is
    // left behind.
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(1); }), u"Não permitido para o layout deste banco.");
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("sofisa.rem"))));
}

TEST(SofisaSantander, RetornoETabelas)
{
    for (const char* banco : {"033", "637"}) {
        TVORaBoleto b;
        configurarSantander(b, c400, cobBancoSofisaSantander);
        b.Cedente.setConta(QStringLiteral("12345678"));
        // The last argument puts our number at position 95 in twelve digits, where this bank's
        // reader looks for it. The reasons 001 and 092 stand side by side, with the empty place
        // last.
        ASSERT_EQ(teste::lerRetorno(b, retorno400({QStringLiteral("06"), QStringLiteral("03")}, QStringLiteral("02001092   "), banco, "95")),
                  u"<sem erro>")
            << banco;
        ASSERT_EQ(b.ListadeBoletos.Count(), 2);
        EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"000000001000");
        EXPECT_EQ(b.ListadeBoletos[0].Carteira(), u"0005");
        EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, (QStringList {QStringLiteral("001"), QStringLiteral("092")}));
        EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando.value(1), u"092-NOSSO NUMERO JA CADASTRADO");
    }
    TVORaBoleto b;
    configurarSantander(b, c400, cobBancoSofisaSantander);
    // The number 353, which Santander's class takes as its own, is another bank's for this one.
    EXPECT_EQ(teste::lerRetorno(b, retorno400({QStringLiteral("06")}, QStringLiteral("00"), "353", "95")),
              u"Arquivo de retorno de banco diferente do Cedente");
    teste::conferirOcorrencias(b, "santander", "SofisaSantander.RetornoETabelas");
    teste::conferirMotivos(b, {{c240, toRetornoRegistroRecusado, 66, "66 - Outros Motivos"}, {c240, toRetornoInstrucaoRejeitada, 3, "03 - Outros Motivos"}});
    // Code 10 has no entry in this table and is read as a registration.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(10), toRemessaRegistrar);
}

// The fuzzing seeds of these readers are files each reader takes whole, set up as the fuzzer sets
// up the engine from the first byte: the file's bank number picks the class (353 Santander, 637
// Sofisa, 070 BRB).
TEST(Santander, SementesDoFuzzSaoLidas)
{
    struct Semente {
        const char* arquivo;
        TVORaTipoCobranca banco;
        int titulos;
    };
    const Semente sementes[] = {
        {"santander240.ret", cobSantander, 4},
        {"santander400.ret", cobSantander, 2},
        {"sofisa400.ret", cobBancoSofisaSantander, 2},
        {"brb400.ret", cobBRB, 4},
    };
    for (const Semente& s : sementes) {
        QFile f(caminhoFonte(u"/fuzz/sementes/cnab/") + QLatin1StringView(s.arquivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.arquivo;
        const QByteArray semente = f.readAll();
        TVORaBoleto b;
        // The object starts as another bank's on purpose: the check after the read then shows that
        // the file's own number changed the class.
        b.Banco().setTipoCobranca(cobBancoDoBrasil);
        // The lowest bit of the first byte says whether the payee is read from the file. The byte
        // is not part of the file, so the read starts at the second one.
        b.LeCedenteRetorno = (semente.at(0) & 1) != 0;
        b.Cedente.setAgencia(QStringLiteral("1234"));
        b.Cedente.setConta(QStringLiteral("98765"));
        EXPECT_EQ(teste::lerRetorno(b, semente.mid(1)), u"<sem erro>") << s.arquivo;
        EXPECT_EQ(b.Banco().TipoCobranca(), s.banco) << s.arquivo;
        EXPECT_EQ(b.ListadeBoletos.Count(), s.titulos) << s.arquivo;
    }
}
