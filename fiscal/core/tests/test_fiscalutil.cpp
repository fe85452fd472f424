// Fiscal helper routines: time-zone suffixes and daylight saving, text helpers, the reverse of
// the XML filter, field checks, the signature template and URI, the CSRT hash and the
// extraction of a document from a larger XML text.
#include "testsupport/fontes.h"
#include "testsupport/juizes.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/gerador_excecao.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorel;

namespace {

// The fixtures are looked up from this root, so the tests do not depend on the directory they are
// started from.
QString compartilhado()
{
    return caminhoFonte();
}

// Gives an empty string when the file cannot be opened. Tests that read fixtures assert that the
// text is not empty, so a missing file is not taken for a failure of the routine under test.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Builds the time in UTC so that the machine's zone cannot shift it. Noon by default keeps a case
// well away from the borders of the day.
QDateTime dh(int a, int m, int d, int h = 12, int n = 0) { return QDateTime(QDate(a, m, d), QTime(h, n), Qt::UTC); }

// Restores the shared time-zone settings after each test that changes them.
class ModoFuso : public ::testing::Test {
protected:
    // The settings are one shared object, so a mode left behind would change the results of later
    // tests. TearDown also runs after a failed assertion, which makes the restoring reliable.
    void SetUp() override { salvo.Assign(TimeZoneConf()); }
    void TearDown() override { TimeZoneConf().Assign(salvo); }
    TTimeZoneConf salvo;
};

} // namespace

// Checks the offset by state and date, then shows that the two other modes do not look at the
// state at all.
TEST_F(ModoFuso, SuffixByStateAndDaylightSaving)
{
    TimeZoneConf().setModoDeteccao(tzPCN);
    struct Caso {
        const char16_t* uf;
        QDateTime quando;
        const char16_t* esperado;
    };
    // In January 2019 daylight saving adds an hour: SP goes from -03:00 to -02:00, and MT from
    // -04:00 to -03:00. By January 2020 it is gone, and AM has none on either date. The RS rows
    // mark the limits: the period ends after 00:00 of the last day, so 00:01 is outside, and it
    // begins at 00:00 of the first day, so 23:59 of the eve is outside.
    const Caso casos[] = {
        {u"SP", dh(2019, 1, 10), u"-02:00"},
        {u"SP", dh(2020, 1, 10), u"-03:00"},
        {u"SP", dh(2019, 7, 10), u"-03:00"},
        {u"AM", dh(2019, 1, 10), u"-04:00"},
        {u"AM", dh(2024, 7, 1), u"-04:00"},
        {u"MT", dh(2019, 1, 10), u"-03:00"},
        {u"MT", dh(2019, 7, 10), u"-04:00"},
        {u"AC", dh(2019, 1, 10), u"-05:00"},
        {u"EX", dh(2019, 1, 10), u"-03:00"},
        {u"BA", dh(2019, 1, 10), u"-03:00"}, // on the -03:00 list, but no daylight saving
        {u"91", dh(2019, 1, 10), u"-02:00"}, // taken as DF
        {u"", dh(2019, 1, 10), u"-02:00"},
        {u"RS", dh(2012, 2, 26, 0, 0), u"-02:00"}, // end day at midnight still counts
        {u"RS", dh(2012, 2, 26, 0, 1), u"-03:00"},
        {u"RS", dh(2018, 11, 4, 0, 0), u"-02:00"},
        {u"RS", dh(2018, 11, 3, 23, 59), u"-03:00"},
    };
    for (const Caso& c : casos) {
        const QString uf = QString::fromUtf16(c.uf);
        // Names the row in any failure, since all of them share one check.
        SCOPED_TRACE(QString(uf + u' ' + c.quando.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(GetUTC(uf, c.quando), QString::fromUtf16(c.esperado));
    }

    // The mode comes before the text, because an offset set in another mode is ignored. From then
    // on it wins over both state and date: SP in January 2019 gives -05:00, not -02:00.
    TimeZoneConf().setModoDeteccao(tzManual);
    TimeZoneConf().setTimeZoneStr(QStringLiteral("-05:00"));
    EXPECT_EQ(GetUTC(QStringLiteral("SP"), dh(2019, 1, 10)), u"-05:00");

    // Here even AC gets the machine's own offset.
    TimeZoneConf().setModoDeteccao(tzSistema);
    EXPECT_EQ(GetUTC(QStringLiteral("AC"), dh(2019, 1, 10)), GetUTCSistema());
}

// A shop's documents state their times in the shop's zone, not the machine's: a machine kept on
// UTC (or abroad) issues at the shop's wall clock, with the shop's offset, unless a zone is set by
// hand.
TEST_F(ModoFuso, HoraDaLojaNoFusoDaUFQualquerQueSejaODaMaquina)
{
    struct Caso {
        TTimeZoneModoDeteccao modo;
        const char16_t* uf;
        QTime hora;
        const char16_t* fuso;
    };
    // One instant for all rows, in July, so no daylight saving enters the sums: 13:30 less three
    // hours is 10:30 in SP, less five is 8:30 in AC.
    const QDateTime instante = dh(2026, 7, 15, 13, 30); // 13:30 UTC
    // In tzSistema mode the shop's zone still comes from the state, unlike GetUTC, which gives the
    // machine's offset in that mode. Only tzManual overrides the state: -02:00 gives 11:30.
    const Caso casos[] = {
        {tzSistema, u"SP", QTime(10, 30), u"-03:00"},
        {tzPCN, u"SP", QTime(10, 30), u"-03:00"},
        {tzSistema, u"AM", QTime(9, 30), u"-04:00"},
        {tzSistema, u"AC", QTime(8, 30), u"-05:00"},
        {tzManual, u"SP", QTime(11, 30), u"-02:00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString::fromUtf16(c.uf).toStdString() + ' ' + std::to_string(int(c.modo)));
        TimeZoneConf().setModoDeteccao(c.modo);
        // Needed after the switch to manual mode, as the other modes ignore the text.
        if (c.modo == tzManual)
            TimeZoneConf().setTimeZoneStr(QStringLiteral("-02:00"));
        EXPECT_EQ(FusoDaLoja(QString::fromUtf16(c.uf), instante), QString::fromUtf16(c.fuso));
        const QDateTime loja = HoraDaLoja(QString::fromUtf16(c.uf), instante);
        // Compares the wall clock alone. The next check compares the instants, which QDateTime
        // does regardless of offset, so together they show that the hour was converted and not
        // just relabelled.
        EXPECT_EQ(loja.time(), c.hora);
        EXPECT_EQ(loja, instante) << "the same moment, only told in the shop's zone";
        // The last eight characters are the hh:mm:ss part, which must be the shop's hour and not
        // the one in UTC.
        EXPECT_EQ(DateTimeTodh(loja).right(8), c.hora.toString(QStringLiteral("hh:mm:ss")));
    }
}

TEST(FiscalUtil, SystemOffsetIsWrittenWithSignAndColon)
{
    const int seg = QDateTime::currentDateTime().offsetFromUtc();
    // The sign is handled apart, so the division works on a positive number. An offset of -10800
    // seconds gives 180 minutes, then 3 and 0, written "-03:00".
    const int min = std::abs(seg) / 60;
    const QString esperado = QString(seg < 0 ? u'-' : u'+') + QStringLiteral("%1:%2").arg(min / 60, 2, 10, QLatin1Char('0')).arg(min % 60, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(GetUTCSistema(), esperado);
    // Six characters is also the length that the manual setting demands, so the system's offset
    // can be stored there.
    EXPECT_EQ(GetUTCSistema().size(), 6);
}

// The end of daylight saving depends on Carnival, which depends on Easter, so the dates are
// checked from the bottom up. In 2018 Easter falls on 1 April, and Carnival 47 days before it, on
// 13 February.
TEST(FiscalUtil, DaylightSavingCalendar)
{
    EXPECT_EQ(GetDataDaPascoa(2018), QDate(2018, 4, 1));
    EXPECT_EQ(GetDataDoCarnaval(2018), QDate(2018, 2, 13));
    EXPECT_EQ(GetDataDaPascoa(2024), QDate(2024, 3, 31));
    // The third Sunday of February 2012 is the 19th, two days before Carnival on the 21st, so the
    // end moves a week on. In 2018 and 2019 the third Sunday does not clash and is kept.
    EXPECT_EQ(GetFimDoHorarioDeVerao(2012), QDate(2012, 2, 26)); // moved past Carnival
    EXPECT_EQ(GetFimDoHorarioDeVerao(2018), QDate(2018, 2, 18));
    EXPECT_EQ(GetFimDoHorarioDeVerao(2019), QDate(2019, 2, 17));
    // A year without an end gives a null date, not an error, so callers must test for it.
    EXPECT_TRUE(GetFimDoHorarioDeVerao(2020).isNull());
    // The starting rule changed between these years: the third Sunday of October in 2017, the
    // first Sunday of November in 2018.
    EXPECT_EQ(GetInicioDoHorarioDeVerao(2018), QDate(2018, 11, 4));
    EXPECT_EQ(GetInicioDoHorarioDeVerao(2017), QDate(2017, 10, 15));
    EXPECT_TRUE(GetInicioDoHorarioDeVerao(2019).isNull());
    // The month itself begins on a Sunday, so the first Sunday is day 1 and not day 8, and the
    // third is day 15.
    EXPECT_EQ(GetPrimeiroDomingoDoMes(2024, 9), QDate(2024, 9, 1));
    EXPECT_EQ(GetTerceiroDomingoDoMes(2024, 9), QDate(2024, 9, 15));
    // Both state and date have to match: BA is out on a day when SP is in, and SP is out in 2019.
    EXPECT_TRUE(IsHorarioDeVerao(QStringLiteral("SP"), dh(2017, 12, 25)));
    EXPECT_FALSE(IsHorarioDeVerao(QStringLiteral("BA"), dh(2017, 12, 25)));
    EXPECT_FALSE(IsHorarioDeVerao(QStringLiteral("SP"), dh(2019, 12, 25)));
}

TEST_F(ModoFuso, ManualOffsetIsChecked)
{
    // A separate object, so the mode changes below do not reach the shared settings.
    TTimeZoneConf conf;
    conf.setTimeZoneStr(QStringLiteral("-03:00")); // tzSistema: ignored
    EXPECT_EQ(conf.TimeZoneStr(), u"");
    conf.setModoDeteccao(tzManual);
    EXPECT_EQ(conf.TimeZoneStr(), GetUTCSistema()); // filled when entering manual mode
    conf.setTimeZoneStr(QStringLiteral("-03:00"));
    EXPECT_EQ(conf.TimeZoneStr(), u"-03:00");

    // Each row is turned down with the message of one rule. "-3:00" also lacks the colon in fourth
    // place, but its length is reported, so the length is checked first. "+1a:00" shows that an
    // hour which is not a number gets the same message as one out of range.
    const struct {
        const char16_t* valor;
        const char16_t* mensagem;
    } erros[] = {
        {u"-3:00", u"Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {u"003:00", u"Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {u"-03-00", u"Quarto caractere deve ser \":\". Ex: -03:00"},
        {u"-12:00", u"Hora deve estar entre -11 a +14. Ex: -03:00"},
        {u"+1a:00", u"Hora deve estar entre -11 a +14. Ex: -03:00"},
        {u"-03:60", u"Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    for (const auto& e : erros) {
        try {
            conf.setTimeZoneStr(QString::fromUtf16(e.valor));
            // Records the failure and goes on, so one accepted value does not hide the rows after
            // it.
            ADD_FAILURE() << "aceitou " << QString::fromUtf16(e.valor).toStdString();
        } catch (const Erro& erro) {
            EXPECT_EQ(erro.mensagem(), QString::fromUtf16(e.mensagem));
        }
    }
    // After six refusals the earlier offset is still there: a text is checked before it replaces
    // the stored one.
    EXPECT_EQ(conf.TimeZoneStr(), u"-03:00");
    // The upper limit itself is accepted.
    conf.setTimeZoneStr(QStringLiteral("+14:00"));
    EXPECT_EQ(conf.TimeZoneStr(), u"+14:00");
    // Blank text in manual mode is no error: it falls back to the machine's offset, so this mode
    // is not left without a value.
    conf.setTimeZoneStr(QStringLiteral("  "));
    EXPECT_EQ(conf.TimeZoneStr(), GetUTCSistema());
    // Leaving manual mode empties the text.
    conf.setModoDeteccao(tzPCN);
    EXPECT_EQ(conf.TimeZoneStr(), u"");
}

TEST(FiscalUtil, TextHelpers)
{
    // Milliseconds are cut, not rounded: 3.5 seconds is written as 03.
    EXPECT_EQ(DateTimeTodh(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 500))), u"2024-03-05T09:07:03");
    // A number is trimmed and filled with zeros to three digits; text that is not a number, such
    // as "S/N", is left alone. With the switch off even a number stays as it came.
    EXPECT_EQ(ExecutarAjusteTagNro(true, QStringLiteral("7")), u"007");
    EXPECT_EQ(ExecutarAjusteTagNro(true, QStringLiteral(" 12 ")), u"012");
    EXPECT_EQ(ExecutarAjusteTagNro(true, QStringLiteral("S/N")), u"S/N");
    EXPECT_EQ(ExecutarAjusteTagNro(false, QStringLiteral("7")), u"7");
    EXPECT_EQ(IntToStrZero(42, 5), u"00042");
    // A number longer than the width loses its leading digits: 123456 in four places gives 3456.
    // The width must therefore be large enough for the value.
    EXPECT_EQ(IntToStrZero(123456, 4), u"3456");
    EXPECT_EQ(IIf(true, 1, 2), 1);
    // The second text is a list divided by bars, and one of its items found inside the first text
    // is enough. An empty list matches nothing.
    EXPECT_TRUE(SubStrEmSubStr(u"infNFe versao=\"4.00\"", u"|NFe xmlns|infNFe versao|"));
    EXPECT_FALSE(SubStrEmSubStr(u"ide", u"|NFe xmlns|infNFe versao|"));
    EXPECT_FALSE(SubStrEmSubStr(u"ide", u""));
    // Positions count from 1, for the start as well as the result, and 0 means not found. Starting
    // at 3 skips the b at 2 and finds the one at 5.
    EXPECT_EQ(RetornarPosEx(u"b", u"abcabc", 1), 2);
    EXPECT_EQ(RetornarPosEx(u"b", u"abcabc", 3), 5);
    EXPECT_EQ(RetornarPosEx(u"x", u"abcabc", 1), 0);
    EXPECT_TRUE(ValidarNumeros(u"0123"));
    // Empty text does not count as a number, so callers need no separate check for it.
    EXPECT_FALSE(ValidarNumeros(u""));
    EXPECT_FALSE(ValidarNumeros(u"12a"));
}

// Reverting the writer's escapes works in one pass: what a reference produces is never read again.
TEST(FiscalUtil, ReverterFiltroTextoXMLDecodesInOnePass)
{
    struct Caso {
        const char16_t* entrada;
        const char16_t* esperado;
    };
    // In the first row a second pass would turn "&lt;" into "<" and change the content. Bad
    // hexadecimal digits lose only their wrapping, a reference without its semicolon at the end is
    // still decoded, and unknown names such as "&nbsp;" are left as they are. Outer blanks are
    // trimmed. The CDATA wrapper goes too, while references inside it are decoded.
    const Caso casos[] = {
        {u"&amp;lt;", u"&lt;"}, // an escaped "&lt;" stays text, never "<"
        {u"&amp;amp;", u"&amp;"},
        {u"&amp;#39;", u"&#39;"},
        {u"&amp;#x41;", u"&#x41;"},
        {u" P&amp;G &lt;b&gt; &quot;x&quot; &#39;y&#39; ", u"P&G <b> \"x\" 'y'"},
        {u"&#x41;&#x42;", u"AB"},
        {u"caf&#xE9;", u"café"},
        {u"&#x20AC; 5", u"€ 5"},
        {u"&#xZZ;fim", u"ZZfim"},
        {u"a &#x41", u"a A"},
        {u"&nbsp; & ;", u"&nbsp; & ;"},
        {u"<![CDATA[<b>&amp;</b>]]>", u"<b>&amp;</b>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString::fromUtf16(c.entrada).toStdString());
        EXPECT_EQ(ReverterFiltroTextoXML(QString::fromUtf16(c.entrada)), QString::fromUtf16(c.esperado));
    }
}

TEST(FiscalUtil, MunicipalityCodeCheck)
{
    // Accepted as a special value, although 99 is no state.
    EXPECT_TRUE(ValidarMunicipio(9999999));
    // Weights 1 and 2 alternate over the first six digits, and the digits of each product are
    // added. For 355030 that is 3 + 1 + 5 + 0 + 3 + 0 = 12, and 20 - 12 gives the check digit 8.
    EXPECT_TRUE(ValidarMunicipio(3550308)); // check digit 8
    EXPECT_FALSE(ValidarMunicipio(3550307));
    EXPECT_TRUE(ValidarMunicipio(4202404));
    EXPECT_FALSE(ValidarMunicipio(3500000)); // digits 3 to 6 are 0000
    EXPECT_FALSE(ValidarMunicipio(3500001));
    EXPECT_FALSE(ValidarMunicipio(1000000 + 4004)); // state 10 does not exist
    EXPECT_FALSE(ValidarMunicipio(355030)); // six digits
    EXPECT_FALSE(ValidarMunicipio(0));
    // Listed exceptions: accepted as they are; another code with the same first six digits is not.
    for (int c : {2201919, 2202251, 2201988, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962})
        EXPECT_TRUE(ValidarMunicipio(c)) << c;
    EXPECT_FALSE(ValidarMunicipio(2201910));
    EXPECT_FALSE(ValidarMunicipio(2611530));
}

TEST(FiscalUtil, FieldChecks)
{
    // The result has three values: 1 for a listed code, 0 for one whose check digit is right but
    // which is not listed, -1 for a wrong check digit. The number 132 is weighted as 0132: 3 + 6 =
    // 9, and 11 - 9 = 2.
    EXPECT_EQ(ValidarCodigoPais(1058), 1);
    EXPECT_EQ(ValidarCodigoPais(132), 1);
    // 1007: 1*4 + 0*3 + 0*2 = 4, R = 4, digit 11 - 4 = 7; not in the list.
    EXPECT_EQ(ValidarCodigoPais(1007), 0);
    EXPECT_EQ(ValidarCodigoPais(1006), -1);
    EXPECT_TRUE(ValidarCListServ(101));
    EXPECT_TRUE(ValidarCListServ(4001));
    EXPECT_FALSE(ValidarCListServ(714));
    // Model 2 depends on the version of the layout: refused in 3.10, accepted in 4.00.
    EXPECT_TRUE(ValidarMod(1, 3.10));
    EXPECT_FALSE(ValidarMod(2, 3.10));
    EXPECT_TRUE(ValidarMod(2, 4.00));
    EXPECT_FALSE(ValidarMod(55, 4.00));
    // SUFRAMA: 10000000 weighted 9..2 -> 9, R 9, digit 2.
    EXPECT_TRUE(ValidarISUF(QStringLiteral("100000002")));
    EXPECT_FALSE(ValidarISUF(QStringLiteral("100000003")));
    EXPECT_FALSE(ValidarISUF(QStringLiteral("10000000")));
    // Two letters and then four digits. A digit in the second place or a missing last digit is
    // enough for a refusal.
    EXPECT_TRUE(ValidaNVE(QStringLiteral("AB1234")));
    EXPECT_FALSE(ValidaNVE(QStringLiteral("A11234")));
    EXPECT_FALSE(ValidaNVE(QStringLiteral("AB123")));
    // An empty value and twelve zeros both pass, so an unfilled field is not reported.
    EXPECT_TRUE(ValidaRE(QString()));
    EXPECT_TRUE(ValidaRE(QStringLiteral("000000000000")));
    // The number starts with a two-digit year. It is taken from the clock, so that the test does
    // not go stale, and filled with a zero where needed: 2005 would give "05".
    const QString ano = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
    EXPECT_TRUE(ValidaRE(ano + QStringLiteral("1234567001")));
    EXPECT_FALSE(ValidaRE(ano + QStringLiteral("1234567000"))); // series 000
    EXPECT_FALSE(ValidaRE(QStringLiteral("12345")));
    EXPECT_FALSE(ValidaRECOPI(QStringLiteral("123")));
    // The tag is found although it carries an attribute and closes itself.
    EXPECT_TRUE(XmlEstaAssinado(QStringLiteral("<NFe><Signature xmlns=\"x\"/></NFe>")));
    EXPECT_FALSE(XmlEstaAssinado(QStringLiteral("<NFe/>")));
    // Punctuation does not get in the way of the check. The CNPJ on the next line fails for its
    // last digit, which would have to be 1.
    EXPECT_TRUE(auxiliar::ValidarCPF(QStringLiteral("111.444.777-35")));
    EXPECT_FALSE(auxiliar::ValidarCNPJ(QStringLiteral("11.222.333/0001-82")));
}

TEST(FiscalUtil, SignatureTemplate)
{
    // The second argument asks for the certificate block; without it KeyInfo stays empty, as the
    // SHA-256 case shows.
    const QString sha1 = SignatureElement(QStringLiteral("NFe123"), true);
    // Compared as a whole, since the order of the elements matters to a signer. The digest, the
    // signature and the certificate are left empty for it to fill.
    EXPECT_EQ(sha1,
              u"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
              u"<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
              u"<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
              u"<Reference URI=\"#NFe123\"><Transforms>"
              u"<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
              u"<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
              u"<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" /><DigestValue></DigestValue>"
              u"</Reference></SignedInfo><SignatureValue></SignatureValue>"
              u"<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
    // The extra attribute brings its own leading blank, because it is placed straight after the
    // namespace. An empty URI is written without the "#", which in XML signatures refers to the
    // whole document.
    const QString sha256 = SignatureElement(QString(), false, QStringLiteral(" Id=\"Ass1\""), dgstSHA256);
    EXPECT_TRUE(sha256.startsWith(u"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass1\"><SignedInfo>"));
    EXPECT_TRUE(sha256.contains(u"<Reference URI=\"\">"));
    EXPECT_TRUE(sha256.contains(u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"));
    EXPECT_TRUE(sha256.contains(u"http://www.w3.org/2001/04/xmlenc#sha256"));
    EXPECT_TRUE(sha256.endsWith(u"<KeyInfo></KeyInfo></Signature>"));
    const QString sha512 = SignatureElement(QStringLiteral("x"), false, {}, dgstSHA512);
    EXPECT_TRUE(sha512.contains(u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"));
    EXPECT_TRUE(sha512.contains(u"http://www.w3.org/2001/04/xmlenc#sha512"));
}

// The template is what a standard signer fills: sign a document with it and verify the result.
TEST(FiscalUtil, SignatureTemplateIsSignedAndVerifiedByXmlsec)
{
    // The result is judged by outside programs, so both are looked up before anything is created.
    const QString xmlsec = QStandardPaths::findExecutable(QStringLiteral("xmlsec1"));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (xmlsec.isEmpty() || openssl.isEmpty()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou openssl ausente";
    QTemporaryDir dir;
    const QString chave = dir.filePath(QStringLiteral("chave.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess p;
    // Makes a throwaway key and a self-signed certificate valid for one day. The option -nodes
    // leaves the key without a passphrase, so the signer can read it without asking.
    p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=Teste")});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // The same process object serves each step in turn, which works because every run is waited
    // for before the next one starts.
    for (TSSLDgst dgst : {dgstSHA1, dgstSHA256}) {
        // The signature stands beside infNFe inside NFe, and its reference "#NFe123" must equal
        // the Id of that group, or there would be nothing to sign.
        const QString doc = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe123\" versao=\"4.00\">"
                                           "<ide><cUF>35</cUF></ide></infNFe>")
            + SignatureElement(QStringLiteral("NFe123"), true, {}, dgst) + QStringLiteral("</NFe>");
        const QString entrada = dir.filePath(QStringLiteral("doc.xml"));
        const QString assinado = dir.filePath(QStringLiteral("assinado.xml"));
        QFile f(entrada);
        // The second round writes to the same name, so the first document has to be truncated.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(doc.toUtf8());
        // Closing writes out what is still buffered; the signer, a separate process, must find the
        // complete document.
        f.close();
        // Without a DTD the parser does not know that Id is an identifier, so --id-attr names it;
        // otherwise "#NFe123" could not be resolved. The certificate is given along with the key,
        // so that it can be written into the signature.
        p.start(xmlsec, {QStringLiteral("--sign"), QStringLiteral("--privkey-pem"), chave + u',' + cert, QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), QStringLiteral("--output"), assinado, entrada});
        ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString resultado = lerArquivo(assinado);
        // A signer could succeed and still leave a placeholder, so the digest and the certificate
        // are checked to be filled.
        EXPECT_FALSE(resultado.contains(u"<DigestValue></DigestValue>"));
        EXPECT_FALSE(resultado.contains(u"<X509Certificate></X509Certificate>"));
        // Verifying needs the certificate alone, and the same --id-attr, since the reference has
        // to be resolved again.
        p.start(xmlsec, {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), cert, QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), assinado});
        ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}

TEST(FiscalUtil, SignatureUri)
{
    const QString nfe = lerArquivo(compartilhado() + u"/fixtures/xml/nfe/35180834128745000152550010000474281920007498-nfe.xml");
    ASSERT_FALSE(nfe.isEmpty());
    // The value comes back without the "#", ready to be handed to SignatureElement, which adds it.
    EXPECT_EQ(EncontrarURI(nfe, QStringLiteral("infNFe")), u"NFe35180834128745000152550010000474281920007498");
    // With no group named, the first Id in the text is taken, here that of an inner element.
    EXPECT_EQ(EncontrarURI(QStringLiteral("<a><b Id=\"X1\"/></a>")), u"X1");
    // The search starts at the named group, so the Id of the outer element is passed over. The
    // attribute's name can be given as well.
    EXPECT_EQ(EncontrarURI(QStringLiteral("<a Id=\"A\"><b ID=\"B\" /></a>"), QStringLiteral("b"), QStringLiteral("ID")), u"B");
    // A missing group or attribute gives empty text; only an attribute that is present but badly
    // quoted raises an error.
    EXPECT_EQ(EncontrarURI(QStringLiteral("<a/>"), QStringLiteral("infNFe")), u"");
    EXPECT_EQ(EncontrarURI(QStringLiteral("<a/>")), u"");
    try {
        EncontrarURI(QStringLiteral("<a Id=X1>"));
        // The value has no opening quote. The second case below opens the quote and never closes
        // it, and each has its own message.
        FAIL();
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(), u"Não encontrei inicio do URI: aspas inicial");
    }
    try {
        EncontrarURI(QStringLiteral("<a Id=\"X1>"));
        FAIL();
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(), u"Não encontrei inicio do URI: aspas final");
    }
}

// A known pair pins down the order, token first and key after, since the reverse would give
// another digest. The 20 bytes of SHA-1 become 28 characters in Base64.
TEST(FiscalUtil, CsrtHash)
{
    // Base64 of the SHA-1 of the CSRT followed by the key (computed independently).
    EXPECT_EQ(CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                               QStringLiteral("41180678393592000146558900000006041028190697")),
              u"aWv6LeEM4X6u4+qBI2OYZ8grigw=");
}

// Takes one group out of its envelope and makes it able to stand alone, adding the namespace only
// where the group has none of its own.
TEST(FiscalUtil, DocumentOutOfALargerXml)
{
    const QString proc = lerArquivo(compartilhado() + u"/fixtures/xml/nfe/42210775277525000178550030000266631762885493-procNFe.xml");
    ASSERT_FALSE(proc.isEmpty());
    // nfeProc carries NFe without its own xmlns: it gets the given namespace and the declaration.
    const QString nfe = ObterDFeXML(proc, QStringLiteral("NFe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    EXPECT_TRUE(nfe.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"));
    EXPECT_TRUE(nfe.endsWith(u"</NFe>"));
    // The inside of the group is copied as it stands, including the order of the attributes, since
    // rewriting it could break a signature made over it.
    EXPECT_TRUE(nfe.contains(u"<infNFe versao=\"4.00\" Id=\"NFe42210775277525000178550030000266631762885493\">"));
    // The protocol stands beside NFe in the envelope, so it must be left behind.
    EXPECT_FALSE(nfe.contains(u"protNFe"));

    // A group with its own namespace is kept as it is.
    const QString lote = QStringLiteral("<enviNFe><NFe xmlns=\"urn:a\"><x>1</x></NFe></enviNFe>");
    // The envelope has no XML declaration, so none is put before the result.
    EXPECT_EQ(ObterDFeXML(lote, QStringLiteral("NFe"), QStringLiteral("urn:b")), u"<NFe xmlns=\"urn:a\"><x>1</x></NFe>");
    // A prefixed group.
    const QString prefixado = QStringLiteral("<?xml version=\"1.0\"?><s:Body><ns2:nfe><x>1</x></ns2:nfe></s:Body>");
    // The group is found in spite of its prefix and small letters, and is written under the name
    // asked for, in both the opening and the closing tag.
    EXPECT_EQ(ObterDFeXML(prefixado, QStringLiteral("NFe"), QStringLiteral("urn:c")),
              u"<?xml version=\"1.0\"?><NFe xmlns=\"urn:c\"><x>1</x></NFe>");
    // When the group is absent the result is wholly empty, not a declaration by itself, so callers
    // can test for emptiness.
    EXPECT_EQ(ObterDFeXML(QStringLiteral("<?xml version=\"1.0\"?><a/>"), QStringLiteral("NFe"), QStringLiteral("urn:c")), u"");
}
