/*
 * Checks the Pix "BR Code" text: how it is written, which values are refused, how it is read back,
 * and whether it survives being painted as a QR code. The payload is a chain of fields, each a
 * two-digit id, a two-digit length and the value, closed by a CRC field. Tests fill a writer
 * object through its setters, take the text from AsString() and compare it with literals, with a
 * small separate splitter, with the reading classes or with zbarimg. Refusals are compared by the
 * exact message that mensagemDe captures from the call.
 */
#include "testsupport/juizes.h"
#include "finance/banks/pix.h"
#include "apoio.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qrencode.h>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Thirty characters, above the minimum of 26 that setTxId enforces, so it appears in field 62 with
// the length 30.
const QString kTxId = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");

// Splits a payload into (id, value) pairs, independently of the engine's parser.
std::vector<std::pair<QString, QString>> camposDoPix(const QString& s)
{
    std::vector<std::pair<QString, QString>> r;
    // Each step consumes the four header characters plus the value: "5303986" yields ("53", "986")
    // and moves on by 7. A tail shorter than a header is dropped.
    for (qsizetype p = 0; p + 4 <= s.size();) {
        const int n = s.mid(p + 2, 2).toInt();
        r.emplace_back(s.mid(p, 2), s.mid(p + 4, n));
        p += 4 + n;
    }
    return r;
}

} // namespace

TEST(PixBRCode, CrcDaVarianteCcittFalse)
{
    // 29B1 is the published check value of this CRC variant for "123456789"; with no input the
    // register keeps its initial FFFF.
    EXPECT_EQ(Crc16BRCode(QStringLiteral("123456789")), QStringLiteral("29B1"));
    EXPECT_EQ(Crc16BRCode(QString()), QStringLiteral("FFFF"));
}

TEST(PixBRCode, DinamicoComErrosIgnorados)
{
    TVORaPIXQRCodeDinamico qr;
    qr.IgnoreErrors = true;
    qr.setURL(QStringLiteral("https://pix.exemplo.com.br/qr/v2/9d36b84f"));
    qr.setTxId(kTxId);
    const QString s = qr.AsString();
    const auto c = camposDoPix(s);
    // Name and city were never set, and with IgnoreErrors on their fields are left out instead of
    // raising an error.
    ASSERT_EQ(c.size(), 8u);
    const std::pair<QString, QString> esperado[] = {
        {QStringLiteral("00"), QStringLiteral("01")},
        {QStringLiteral("01"), QStringLiteral("12")},
        {QStringLiteral("26"), QStringLiteral("0014br.gov.bcb.pix2533pix.exemplo.com.br/qr/v2/9d36b84f")},
        {QStringLiteral("52"), QStringLiteral("0000")},
        {QStringLiteral("53"), QStringLiteral("986")},
        {QStringLiteral("58"), QStringLiteral("BR")},
        {QStringLiteral("62"), QStringLiteral("0530") + kTxId},
    };
    for (std::size_t i = 0; i < std::size(esperado); ++i)
        EXPECT_EQ(c[i], esperado[i]) << i;
    EXPECT_EQ(c[7].first, QStringLiteral("63"));
    // The sum covers everything before the last four characters, so the CRC field's own "6304"
    // header is included.
    EXPECT_EQ(c[7].second, Crc16BRCode(s.left(s.size() - 4)));
    EXPECT_EQ(qr.AsString(), s) << "the CRC field is left out of its own sum";

    // The slip's holder builds the same text.
    TVORaBoletoPIXQRCode holder;
    holder.PIXQRCodeDinamico(QStringLiteral("https://pix.exemplo.com.br/qr/v2/9d36b84f"), kTxId);
    EXPECT_EQ(holder.emv, s);
    EXPECT_EQ(mensagemDe([&] { holder.PIXQRCodeDinamico(QString(), kTxId); }), QStringLiteral("URL e TXID é obrigatório!"));
}

TEST(PixBRCode, CamposObrigatoriosELimites)
{
    TVORaPIXQRCodeDinamico qr;
    // IgnoreErrors is not set here, so required fields are enforced, URL before MerchantName.
    EXPECT_EQ(mensagemDe([&] { qr.AsString(); }), QStringLiteral("Campo obrigatório, não informado: URL"));
    qr.setURL(QStringLiteral("pix.exemplo.com.br/x"));
    EXPECT_EQ(mensagemDe([&] { qr.AsString(); }), QStringLiteral("Campo obrigatório, não informado: MerchantName"));
    // Trimmed, stripped of accents and then cut to 25 characters; the city below is cut to 15.
    qr.setMerchantName(QStringLiteral("  Padaria São João do Bairro Alto Ltda "));
    EXPECT_EQ(qr.MerchantName(), QStringLiteral("Padaria Sao Joao do Bairr"));
    qr.setMerchantCity(QStringLiteral("São José dos Pinhais"));
    EXPECT_EQ(qr.MerchantCity(), QStringLiteral("Sao Jose dos Pi"));
    // The raw amount counts ten-thousandths, so 12345000 is 1234.50: id 54, length 07.
    qr.setTransactionAmount(Currency::fromRaw(12345000));
    EXPECT_TRUE(qr.AsString().contains(QStringLiteral("54071234.50")));
    qr.setTransactionAmount(Currency());
    EXPECT_FALSE(qr.AsString().contains(QStringLiteral("5407")));

    EXPECT_EQ(mensagemDe([&] { qr.setMerchantCategoryCode(50); }), QStringLiteral("MCC fora da Faixa, 0100-9999"));
    // Zero is accepted although it lies outside the range quoted in the message, and is written as
    // four digits.
    qr.setMerchantCategoryCode(0);
    EXPECT_EQ(qr.ValueID(52), QStringLiteral("0000"));
    EXPECT_EQ(mensagemDe([&] { qr.setTxId(kTxId.left(25)); }), QStringLiteral("Chave TxId inferior a 26 Caracteres"));
    // This text has 31 characters, so the hyphen is what gets it refused, not the length.
    EXPECT_EQ(mensagemDe([&] { qr.setTxId(kTxId + QStringLiteral("-")); }), QStringLiteral("Caracteres inválidos no TxId"));
    // "***" is exempt from both the minimum length and the character check.
    qr.setTxId(QStringLiteral("***"));
    EXPECT_EQ(qr.TxId(), QStringLiteral("***"));
    qr.setTxId(QString());
    EXPECT_EQ(qr.TxId(), QStringLiteral("***"));
    EXPECT_EQ(mensagemDe([&] { qr.ValueID(100); }), QStringLiteral("O ID máximo para EMV é 99"));

    // A location that makes template 26 exceed 99 characters is refused even when errors
    // are ignored.
    TVORaPIXQRCodeDinamico longo;
    longo.IgnoreErrors = true;
    // 18 characters for the "00" entry, 4 for the URL's header and 78 of URL make 100, one over
    // the limit.
    longo.setURL(QString(78, u'a'));
    EXPECT_EQ(mensagemDe([&] { longo.AsString(); }), QStringLiteral("O tamanho máximo para conteúdo EMV é 99"));
}

TEST(PixBRCode, LeituraDoTexto)
{
    TVORaPIXQRCodeDinamico qr;
    qr.IgnoreErrors = true;
    qr.setURL(QStringLiteral("pix.exemplo.com.br/qr/1"));
    qr.setTxId(kTxId);
    qr.setMerchantName(QStringLiteral("Loja"));
    qr.setMerchantCity(QStringLiteral("Curitiba"));
    qr.setTransactionAmount(Currency::fromInt(10));
    const QString s = qr.AsString();

    TVORaBRCode lido;
    lido.setAsString(s);
    EXPECT_EQ(lido.URL(), QStringLiteral("pix.exemplo.com.br/qr/1"));
    EXPECT_EQ(lido.TxId(), kTxId);
    EXPECT_EQ(lido.MerchantName(), QStringLiteral("Loja"));
    EXPECT_EQ(lido.TransactionAmount(), Currency::fromInt(10));
    EXPECT_EQ(lido.PointOfInformationMethod(), 12);
    EXPECT_EQ(lido.CRC16(), s.right(4));

    // The CRC is kept as read, not checked.
    TVORaBRCode adulterado;
    adulterado.setAsString(s.left(s.size() - 4) + QStringLiteral("0000"));
    EXPECT_EQ(adulterado.CRC16(), QStringLiteral("0000"));
    // The lengths in "0000" add up, yet it is refused; the next text fails with an id that is not
    // numeric.
    EXPECT_EQ(mensagemDe([&] { adulterado.setAsString(QStringLiteral("0000")); }), QStringLiteral("String EMV inválida"));
    EXPECT_EQ(mensagemDe([&] { adulterado.setAsString(QStringLiteral("xx02ab")); }), QStringLiteral("String EMV inválida"));

    TVORaTLV tlv;
    tlv.setAsString(QStringLiteral("0503abc"));
    EXPECT_EQ(tlv.T, 5);
    EXPECT_EQ(tlv.V(), QStringLiteral("abc"));
    EXPECT_EQ(tlv.AsString(), QStringLiteral("0503abc"));
    // The header announces four characters and only three follow.
    EXPECT_EQ(mensagemDe([&] { tlv.setAsString(QStringLiteral("0504abc")); }), QStringLiteral("String TLV inválida"));
}

// A QR painted from the payload is read back by an outside decoder as the same text.
TEST(PixBRCode, QrPintadoDecodificaIgual)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        QUOREL_JUIZ_AUSENTE() << "zbarimg ausente";
    TVORaPIXQRCodeDinamico qr;
    qr.IgnoreErrors = true;
    qr.setURL(QStringLiteral("https://qrpix.exemplo.com.br/v2/cobv/8f1e2d3c4b5a"));
    qr.setTxId(kTxId);
    qr.setMerchantName(QStringLiteral("Padaria São João"));
    qr.setMerchantCity(QStringLiteral("Curitiba"));
    qr.setTransactionAmount(Currency::fromRaw(1234500));
    const QString payload = qr.AsString();

    const QByteArray dados = payload.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that holds the data at level M.
    QRcode* codigo = QRcode_encodeData(static_cast<int>(dados.size()), reinterpret_cast<const unsigned char*>(dados.constData()),
                                       0, QR_ECLEVEL_M);
    ASSERT_NE(codigo, nullptr);
    // Six pixels per module, plus the four-module quiet zone a QR code needs on every side: a
    // 21-module symbol would give (21 + 8) * 6 = 174 pixels.
    const int escala = 6, margem = 4;
    const int lado = (codigo->width + 2 * margem) * escala;
    QImage img(lado, lado, QImage::Format_Grayscale8);
    img.fill(255);
    // Only the lowest bit of a module's byte tells black from white; the others are flags, hence
    // the mask.
    for (int y = 0; y < codigo->width; ++y)
        for (int x = 0; x < codigo->width; ++x)
            if (codigo->data[y * codigo->width + x] & 1)
                for (int dy = 0; dy < escala; ++dy)
                    for (int dx = 0; dx < escala; ++dx)
                        img.setPixel((x + margem) * escala + dx, (y + margem) * escala + dy, qRgb(0, 0, 0));
    QRcode_free(codigo);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("pix.png"));
    ASSERT_TRUE(img.save(arquivo));

    QProcess p;
    // --raw drops the symbology prefix from the output, and trimmed() below removes the newline
    // zbarimg adds.
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), payload);
}
