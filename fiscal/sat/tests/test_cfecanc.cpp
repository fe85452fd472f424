// The cancellation CF-e: the request the device takes and the signed answer it returns.
#include "fiscal/sat/cfecanc.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cfe;

namespace {

// Checks the cancellation in both directions: written as a request, written as the whole layout,
// and read back from a signed answer. preencherPedido gives the two writing tests their input and
// assinada the text for the reading test. The key of the sale being cancelled goes in chCanc, and
// the key of the cancellation itself in ID. Expected XML is compared as exact text, so spacing and
// attribute order count.
const QString kVenda = QStringLiteral("35261211222333000181590009000040190001234567");
// Differs from kVenda only within the last five digits, 44570 against 34567, so a mix-up of the
// two keys is easy to miss by eye.
const QString kCanc = QStringLiteral("35261211222333000181590009000040190001244570");

// Fills more than a request carries, on purpose: the issuer's name, the total and the dates must
// not reach the request's XML.
void preencherPedido(TCFeCanc& c, double versao)
{
    c.infCFe.versao = versao;
    // chCanc holds the "CFe" prefix itself, while ID is kept as bare digits.
    c.infCFe.chCanc = QStringLiteral("CFe") + kVenda;
    c.infCFe.setDEmi(QDate(2026, 12, 12));
    c.infCFe.setHEmi(QTime(15, 0, 0));
    c.ide.CNPJ = QStringLiteral("11222333000181");
    c.ide.signAC = QStringLiteral("SGR");
    c.ide.numeroCaixa = 1;
    // Given with punctuation; the written CPF is expected as digits only, 12345678909.
    c.Dest.CNPJCPF = QStringLiteral("123.456.789-09");
    c.Emit.xNome = QStringLiteral("Mercado");
    c.Total.vCFe = Currency::fromInt(10);
}

QString assinada()
{
    // %1 stands both in Id and in the Reference URI, and arg fills both places. infCFe and ide
    // carry different dates and times, so a reader that confuses the two levels is caught.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe Id=\"CFe%1\" chCanc=\"CFe%2\" versao=\"0.08\">"
               "<dEmi>20261212</dEmi><hEmi>150102</hEmi><ide><cUF>35</cUF><cNF>654321</cNF><mod>59</mod>"
               "<nserieSAT>900004019</nserieSAT><nCFe>000124</nCFe><dEmi>20261211</dEmi><hEmi>101010</hEmi><cDV>0</cDV>"
               "<CNPJ>11222333000181</CNPJ><signAC>SGR</signAC><assinaturaQRCODE>QR</assinaturaQRCODE>"
               "<numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ><xNome>João Ltda</xNome>"
               "<enderEmit><xLgr>Rua</xLgr><nro>100</nro><xBairro>Centro</xBairro><xMun>Sao Paulo</xMun><CEP>01001000</CEP>"
               "</enderEmit><IE>111111111111</IE></emit><dest><CPF>12345678909</CPF></dest><total><vCFe>10.00</vCFe></total>"
               "<infAdic><obsFisco xCampo=\"a\"><xTexto>1</xTexto></obsFisco></infAdic></infCFe>"
               "<Signature><SignedInfo><Reference URI=\"#CFe%1\"><DigestValue>ZA==</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>cw==</SignatureValue><KeyInfo><X509Data><X509Certificate>Yw==</X509Certificate></X509Data>"
               "</KeyInfo></Signature></CFeCanc>")
        .arg(kCanc, kVenda);
}

} // namespace

TEST(CFeCanc, PedidoTemSoOQueOAplicativoInforma)
{
    // The same recipient is filled in for both layouts, yet 0.07 leaves dest empty and 0.06 writes
    // the CPF.
    struct Caso {
        double versao;
        QString dest;
    } casos[] = {{0.07, QStringLiteral("<dest></dest>")}, {0.06, QStringLiteral("<dest><CPF>12345678909</CPF></dest>")}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.versao);
        TCFeCanc c;
        preencherPedido(c, caso.versao);
        const QString xml = QString::fromUtf8(c.GerarXML(true));
        EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\"CFe%1\"><ide>"
                                      "<CNPJ>11222333000181</CNPJ><signAC>SGR</signAC><numeroCaixa>001</numeroCaixa>"
                                      "</ide><emit></emit>%2<total></total></infCFe></CFeCanc>")
                           .arg(kVenda, caso.dest));
    }
}

TEST(CFeCanc, LayoutInteiroSempreTemAlertaDeData)
{
    TCFeCanc c;
    preencherPedido(c, 0.08);
    c.infCFe.ID = kCanc;
    c.ide.setDEmi(QDate(2026, 12, 12));
    TCFeCancW w(c);
    // False reports alerts, not a missing document: the XML is complete and checked below. The
    // dEmi alert comes even with both dates filled in.
    EXPECT_FALSE(w.GerarXml(false));
    const QString& xml = w.Gerador.ArquivoFormatoXML;
    // The double spaces between the attributes are part of the expected text.
    EXPECT_TRUE(xml.contains(QStringLiteral("<infCFe versao=\"0.08\"  Id=\"%1\"  chCanc=\"CFe%2\"><dEmi>20261212</dEmi>"
                                            "<hEmi>150000</hEmi><ide>")
                                 .arg(kCanc, kVenda)));
    EXPECT_TRUE(xml.contains(u"<vCFe>10.00</vCFe>"));
    EXPECT_TRUE(w.Gerador.ListaDeAlertas.join(u'\n').contains(u"dEmi"));
    EXPECT_EQ(w.ObterNomeArquivo(), kCanc + QStringLiteral("-can-cfe.xml"));
}

TEST(CFeCanc, CancelamentoAssinadoLidoDeVolta)
{
    TCFeCanc c;
    // An old value put there first, to show that reading replaces it with the document's CPF.
    c.Dest.CNPJCPF = QStringLiteral("99999999999");
    // Kept as UTF-8 bytes because XMLOriginal is later compared with them byte for byte.
    const QByteArray bytes = assinada().toUtf8();
    c.SetXMLString(bytes);
    EXPECT_EQ(c.infCFe.chCanc, QString(QStringLiteral("CFe") + kVenda));
    // Read from "CFe" plus the key: ID loses the prefix, whereas chCanc above keeps it.
    EXPECT_EQ(c.infCFe.ID, kCanc);
    EXPECT_DOUBLE_EQ(c.infCFe.versao, 0.08);
    EXPECT_EQ(c.infCFe.dEmi(), QDate(2026, 12, 12)); // the cancellation's, before ide
    EXPECT_EQ(c.infCFe.hEmi(), QTime(15, 1, 2));
    EXPECT_EQ(c.ide.dEmi(), QDate(2026, 12, 11));
    EXPECT_EQ(c.ide.nCFe, 124);
    EXPECT_EQ(c.Emit.xNome, QStringLiteral("João Ltda"));
    EXPECT_EQ(c.Emit.EnderEmit.xLgr, u"Rua");
    EXPECT_EQ(c.Dest.CNPJCPF, u"12345678909");
    EXPECT_EQ(c.Total.vCFe, Currency::fromInt(10));
    ASSERT_EQ(c.InfAdic.obsFisco.Count(), 1);
    EXPECT_EQ(c.signature.SignatureValue, u"cw==");
    EXPECT_EQ(c.XMLOriginal(), bytes);

    // With all three signature values, even the request carries the signature.
    TCFeCancW w(c);
    w.GerarXml(true);
    // The source had "#CFe" before the key; the URI written again has the bare key.
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QString(QStringLiteral("<Reference URI=\"") + kCanc + u'"')));

    // Clearing keeps the cancellation's own date.
    c.Clear();
    EXPECT_EQ(c.infCFe.dEmi(), QDate(2026, 12, 12));
    EXPECT_TRUE(c.infCFe.ID.isEmpty());
    EXPECT_FALSE(c.ide.dEmi().isValid());
    EXPECT_TRUE(c.XMLOriginal().isEmpty());
}
