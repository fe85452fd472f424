// NFC-e QR content, consult version and contingency key, against vectors worked out by hand
// (the SHA-1 digests with an independent tool), and the painted QR read back by zbarimg.
#include "devices/printer/raster.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/gerador_excecao.h"
#include "fiscal/nfe/document/qrcode_nfce.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;

namespace {

const QString kCSC = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");
// The QR code carries the hexadecimal of this Base64 text's characters, not of the decoded bytes:
// "xO6" becomes 784F36, and the 28 characters become 56 hex digits.
const QString kDigest = QStringLiteral("xO6LTnmWnJ9v8xFY3/8Tdx7z0gk=");
const QDateTime kEmissao(QDate(2024, 6, 12), QTime(10, 20, 30));

// The parse result is dereferenced without a check, so pass only well-formed amounts with a
// decimal point, such as "25.90".
Currency moeda(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

// Emission dates are written with a fixed offset so the vectors do not depend on the machine.
class QRCodeNFCe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone settings are process-wide, so the whole configuration is saved before it is
        // changed and TearDown can restore more than the offset.
        anterior.Assign(TimeZoneConf());
        TimeZoneConf().setModoDeteccao(tzManual);
        TimeZoneConf().setTimeZoneStr(QStringLiteral("-03:00"));
    }
    void TearDown() override { TimeZoneConf().Assign(anterior); }
    TTimeZoneConf anterior;
};

TEST(AjustarVersaoQRCode, SoLayout400TemVersaoEComPeloMenosUm)
{
    struct Caso {
        TpcnVersaoQrCode conf;
        TpcnVersaoDF doc;
        TpcnVersaoQrCode esperado;
    };
    // Layout 4.00 keeps 200 and 100 and raises 000 to 100. For 3.10 and 2.00 the result is 000,
    // whatever was configured.
    const Caso casos[] = {
        {TpcnVersaoQrCode::veqr200, TpcnVersaoDF::ve400, TpcnVersaoQrCode::veqr200},
        {TpcnVersaoQrCode::veqr100, TpcnVersaoDF::ve400, TpcnVersaoQrCode::veqr100},
        {TpcnVersaoQrCode::veqr000, TpcnVersaoDF::ve400, TpcnVersaoQrCode::veqr100},
        {TpcnVersaoQrCode::veqr200, TpcnVersaoDF::ve310, TpcnVersaoQrCode::veqr000},
        {TpcnVersaoQrCode::veqr100, TpcnVersaoDF::ve200, TpcnVersaoQrCode::veqr000},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AjustarVersaoQRCode(c.conf, c.doc), c.esperado) << VersaoDFToStr(c.doc).toStdString();
}

TEST_F(QRCodeNFCe, Versao2OnlineTemSoChaveVersaoAmbienteEToken)
{
    // No argument tells the emission type, so it has to come from the key, whose 35th digit is 1
    // here (normal emission). Recipient, date, amounts and digest are passed but must not appear.
    // The "NFe" prefix is dropped and token 000001 is shortened to 1.
    const QString qr = MontarQRCodeNFCe(QStringLiteral("https://sim/qr"), TpcnVersaoQrCode::veqr200, 31,
                                        TpcnTipoAmbiente::taHomologacao,
                                        QStringLiteral("NFe31240611222333000181650010000000011123456780"),
                                        QStringLiteral("12345678909"), kEmissao, moeda("25.90"), moeda("3.11"),
                                        kDigest, {QStringLiteral("000001"), kCSC});
    EXPECT_EQ(qr, QStringLiteral("https://sim/qr?p=31240611222333000181650010000000011123456780|2|2|1|"
                                 "533B0A6E16DE49F9ED264DFFCBE697A61A3C3568"));
}

TEST_F(QRCodeNFCe, Versao2OfflineLevaDiaTotalEDigest)
{
    // The base already ends in "?p=": it must not be doubled.
    const QString qr = MontarQRCodeNFCe(QStringLiteral("https://sim/qr?p="), TpcnVersaoQrCode::veqr200, 31,
                                        TpcnTipoAmbiente::taProducao,
                                        QStringLiteral("31240611222333000181650010000000019123456785"), {},
                                        kEmissao, moeda("25.9"), moeda("0"), kDigest, {QStringLiteral("7"), kCSC});
    // The 35th digit of this key is 9, so the off-line form applies. After the environment come
    // the day (12), the total with two decimals (25.9 gives 25.90), the digest in hex, the token
    // and the hash.
    EXPECT_EQ(qr, QStringLiteral("https://sim/qr?p=31240611222333000181650010000000019123456785|2|1|12|25.90|"
                                 "784F364C546E6D576E4A397638784659332F38546478377A30676B3D|7|"
                                 "642426C195550EF5708F87729C95D88B7B2D7FC8"));
}

TEST_F(QRCodeNFCe, Versao1SemDestinatarioEMaiusculas)
{
    // A recipient of blanks counts as none, so cDest is left out. Default amounts are written as
    // 0.00, and token "1" is padded to 000001, the reverse of what version 2 does.
    const QString qr = MontarQRCodeNFCe(QStringLiteral("https://mg/qr"), TpcnVersaoQrCode::veqr100, 31,
                                        TpcnTipoAmbiente::taProducao,
                                        QStringLiteral("31240611222333000181650010000000011123456780"),
                                        QStringLiteral("   "), kEmissao, Currency(), Currency(), kDigest,
                                        {QStringLiteral("1"), kCSC});
    EXPECT_EQ(qr, QStringLiteral("https://mg/qr?chNFe=31240611222333000181650010000000011123456780&nVersao=100&tpAmb=1"
                                 "&dhEmi=323032342D30362D31325431303A32303A33302D30333A3030&vNF=0.00&vICMS=0.00"
                                 "&digVal=784F364C546E6D576E4A397638784659332F38546478377A30676B3D&cIdToken=000001"
                                 "&cHashQRCode=6A7CF597B8F28C3971F4D2E728F3592541CAD41B"));
}

TEST_F(QRCodeNFCe, Versao1DeSaoPauloComDestinatarioEmMinusculasEBaseComInterrogacao)
{
    // State 35 gets the date and digest in lower-case hex, while the final hash stays in upper
    // case. The base already has a "?", so the fields are joined with "&", and the recipient is
    // trimmed.
    const QString qr = MontarQRCodeNFCe(QStringLiteral("https://sp/qr?a=1"), TpcnVersaoQrCode::veqr100, 35,
                                        TpcnTipoAmbiente::taHomologacao,
                                        QStringLiteral("35240611222333000181650010000000011123456780"),
                                        QStringLiteral(" 12345678909 "), kEmissao, moeda("25.90"), moeda("3.11"),
                                        kDigest, {QStringLiteral("000001"), kCSC});
    EXPECT_EQ(qr, QStringLiteral("https://sp/qr?a=1&chNFe=35240611222333000181650010000000011123456780&nVersao=100&tpAmb=2"
                                 "&cDest=12345678909&dhEmi=323032342d30362d31325431303a32303a33302d30333a3030&vNF=25.90"
                                 "&vICMS=3.11&digVal=784f364c546e6d576e4a397638784659332f38546478377a30676b3d"
                                 "&cIdToken=000001&cHashQRCode=00E335EB0D691126598BD106F567B249EB73378F"));
}

TEST_F(QRCodeNFCe, SemCSCRecusaEmVezDeInventarToken)
{
    // A CSC of blanks must be refused just like an empty one, otherwise a hash would be computed
    // from no real code.
    for (const QString& csc : {QString(), QStringLiteral("   ")}) {
        try {
            MontarQRCodeNFCe(QStringLiteral("https://sim/qr"), TpcnVersaoQrCode::veqr200, 31,
                             TpcnTipoAmbiente::taHomologacao,
                             QStringLiteral("31240611222333000181650010000000011123456780"), {}, kEmissao,
                             Currency(), Currency(), kDigest, {QStringLiteral("1"), csc});
            // Reached only when no exception was thrown, so a missing refusal fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << "sem CSC o código foi montado";
        } catch (const VIROrEZoZevuverev& e) {
            EXPECT_EQ(e.mensagem(), MensagemSemCSC());
        }
    }
}

TEST_F(QRCodeNFCe, CodigoPintadoELidoDeVoltaPeloZbarimg)
{
    const QString qr = MontarQRCodeNFCe(QStringLiteral("https://www.fazenda.mg.gov.br/nfce/qrcode"),
                                        TpcnVersaoQrCode::veqr200, 31, TpcnTipoAmbiente::taHomologacao,
                                        QStringLiteral("31240611222333000181650010000000019123456785"), {},
                                        kEmissao, moeda("1234.56"), Currency(), kDigest,
                                        {QStringLiteral("1"), kCSC});
    QImage img;
    PintarQRCode(qr, img);
    ASSERT_FALSE(img.isNull());
    // zbar wants a few pixels per module and a quiet zone of its own.
    QImage grande(img.width() * 6 + 48, img.height() * 6 + 48, QImage::Format_RGB32);
    grande.fill(Qt::white);
    // Copies the dark pixels as blocks. Module (0, 0) covers pixels 24 to 29 in both directions,
    // and module (1, 0) starts at x = 30.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                for (int dy = 0; dy < 6; ++dy)
                    for (int dx = 0; dx < 6; ++dx)
                        grande.setPixel(24 + x * 6 + dx, 24 + y * 6 + dy, qRgb(0, 0, 0));
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(grande.save(png));
    QProcess p;
    // With these options zbarimg prints just the decoded text, and trimmed() removes the line
    // break after it, so the output can be compared with qr directly.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    // This also fails when zbarimg cannot be started, so the tool must be installed for this test.
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), qr);
}

TEST(ChaveContingencia, VetoresCalculadosAMao)
{
    TNFe n;
    n.Ide.tpNF = TpcnTipoNFe::tnSaida;
    n.Ide.tpEmis = TpcnTipoEmissao::teFSDA;
    n.Ide.dEmi = QDateTime(QDate(2024, 6, 7), QTime(9, 0));
    n.Emit.EnderEmit.cMun = 4106902;
    n.Dest.EnderDest.cMun = 3550308;
    n.Dest.EnderDest.UF = QStringLiteral("SP");
    n.Dest.CNPJCPF = QStringLiteral(" 11222333000181 ");
    n.Total.ICMSTot.vNF = moeda("1234.56");
    n.Total.ICMSTot.vICMS = moeda("10");
    // Read the key as 35 (recipient's state), 5 (FS-DA), 11222333000181, 00000000123456 (1234.56
    // in cents), 1 (has ICMS), 2 (no ST), 07 (day) and 0. The weights 2 to 9, repeated from the
    // right, add up to 331; the remainder by 11 is 1, which gives check digit 0.
    EXPECT_EQ(GerarChaveContingencia(n), QStringLiteral("355112223330001810000000012345612070"));

    // Entry note: the issuer's municipality; zero ST gives "2", a CPF is padded to 14 digits.
    n.Ide.tpNF = TpcnTipoNFe::tnEntrada;
    n.Ide.tpEmis = TpcnTipoEmissao::teNormal;
    n.Ide.dEmi = QDateTime(QDate(2024, 6, 1), QTime(9, 0));
    n.Dest.CNPJCPF = QStringLiteral("12345678909");
    n.Total.ICMSTot.vNF = moeda("0.01");
    n.Total.ICMSTot.vICMS = Currency();
    n.Total.ICMSTot.vST = moeda("0.5");
    // Here 41 comes from the issuer's municipality and normal emission gives 0. The CPF becomes
    // 00012345678909 and 0.01 becomes 1 in fourteen digits. Zero ICMS gives 2, the ST of 0.50
    // gives 1, and the day is 01.
    EXPECT_EQ(GerarChaveContingencia(n), QStringLiteral("410000123456789090000000000000121015"));

    // Foreign recipient: "99" and fourteen zeros; no ICMS and no ST: "22" before the day.
    n.Ide.tpNF = TpcnTipoNFe::tnSaida;
    n.Dest.EnderDest.UF = QStringLiteral("EX");
    n.Dest.CNPJCPF = QStringLiteral("ABC123");
    n.Ide.dEmi = QDateTime(QDate(2024, 1, 31), QTime(9, 0));
    n.Total.ICMSTot.vNF = moeda("10");
    n.Total.ICMSTot.vST = Currency();
    const QString chave = GerarChaveContingencia(n);
    // The letters and digits of "ABC123" are not used. The value 10 becomes 1000 in cents, then
    // come 22, day 31 and check digit 9.
    EXPECT_EQ(chave, QStringLiteral("990000000000000000000000000100022319"));
    EXPECT_EQ(chave.size(), 36);
}

TEST(ChaveContingencia, MenosDe35DigitosTemDigitoZero)
{
    TNFe n; // no municipality, no date: the key is short and its check digit is 0
    n.Ide.tpNF = TpcnTipoNFe::tnSaida;
    const QString chave = GerarChaveContingencia(n);
    // The check digit is computed over exactly 35 digits. Missing parts shorten the text, and then
    // 0 is appended instead of a calculated digit.
    EXPECT_TRUE(chave.endsWith(u'0'));
    EXPECT_LT(chave.size(), 36);
}

} // namespace
