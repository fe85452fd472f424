// Reading the signed CF-e a SAT device returns, and round trips through the writer.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_escrita.h"

#include "base/errors.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cfe;

namespace {

Currency moeda(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

// The bare 44-digit key, without the CFe prefix that the Id attribute carries. The reader has to
// remove that prefix for the comparison with infCFe.ID to hold.
const QString kChave = QStringLiteral("35261211222333000181590009000040190001234567");
// One repeated letter is enough, since the tests only need to see that a long text comes through
// whole and unaltered.
const QString kQr = QString(344, u'Q');

// A signed CF-e of layout 0.08 as a device returns it: device fields, computed values, a
// document-level observation and the signature.
QString assinado(QChar aspas = u'"')
{
    // The key goes in at both places marked %1, the Id and the signature's reference, and the QR
    // text at %2. Passing both to a single arg() call fills them in one pass, so inserted text is
    // not searched for markers again. A literal percent sign followed by a digit must not be added
    // to this template.
    QString x = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<CFe><infCFe Id=\"CFe%1\" versao=\"0.08\" versaoDadosEnt=\"0.08\" versaoSB=\"010000\">"
                    "<ide><cUF>35</cUF><cNF>123456</cNF><mod>59</mod><nserieSAT>900004019</nserieSAT><nCFe>000123</nCFe>"
                    "<dEmi>20261212</dEmi><hEmi>143015</hEmi><cDV>7</cDV><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ>"
                    "<signAC>SGR</signAC><assinaturaQRCODE>%2</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide>"
                    "<emit><CNPJ>11222333000181</CNPJ><xNome>Mercado Bom Preço</xNome><xFant>Bom Preco</xFant>"
                    "<enderEmit><xLgr>Rua das Flores</xLgr><nro>007</nro><xBairro>Centro</xBairro><xMun>Sao Paulo</xMun>"
                    "<CEP>01001000</CEP></enderEmit><IE>111111111111</IE><cRegTrib>1</cRegTrib>"
                    "<indRatISSQN>N</indRatISSQN></emit>"
                    "<dest><CPF>12345678909</CPF></dest>"
                    "<det nItem=\"1\"><prod><cProd>001</cProd><xProd>Cafe &amp; Cia</xProd><NCM>09012100</NCM>"
                    "<CEST>1700100</CEST><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>5.50</vUnCom>"
                    "<vProd>11.00</vProd><indRegra>A</indRegra><vItem>11.00</vItem><vRatDesc>0.50</vRatDesc>"
                    "<obsFiscoDet xCampoDet=\"Cod\"><xTextoDet>1</xTextoDet></obsFiscoDet></prod>"
                    "<imposto><vItem12741>1.10</vItem12741><ICMS><ICMSSN102><Orig>0</Orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
                    "<PIS><PISSN><CST>49</CST></PISSN></PIS><COFINS><COFINSSN><CST>49</CST></COFINSSN></COFINS></imposto></det>"
                    "<det nItem=\"2\"><prod><cProd>002</cProd><xProd>Gasolina</xProd><CFOP>5656</CFOP><uCom>L</uCom>"
                    "<qCom>10.5000</qCom><vUnCom>5.899</vUnCom><vProd>61.94</vProd><indRegra>T</indRegra><vItem>61.94</vItem>"
                    "</prod><imposto><ICMS><ICMSSN900><Orig>2</Orig><CSOSN>900</CSOSN><pICMS>12.00</pICMS><vICMS>7.43</vICMS>"
                    "</ICMSSN900></ICMS><PIS><PISOutr><CST>99</CST><vBC>61.94</vBC><pPIS>0.0165</pPIS><vPIS>1.02</vPIS>"
                    "</PISOutr></PIS><PISST><vBC>1.00</vBC><pPIS>0.0100</pPIS><vPIS>0.01</vPIS></PISST>"
                    "<COFINS><COFINSQtde><CST>03</CST><qBCProd>10.5000</qBCProd><vAliqProd>0.1000</vAliqProd>"
                    "<vCOFINS>1.05</vCOFINS></COFINSQtde></COFINS></imposto></det>"
                    "<det nItem=\"3\"><prod><cProd>003</cProd><xProd>Lavagem</xProd><CFOP>5933</CFOP><uCom>UN</uCom>"
                    "<qCom>1.0000</qCom><vUnCom>20.00</vUnCom><vProd>20.00</vProd><indRegra>A</indRegra><vItem>20.00</vItem>"
                    "</prod><imposto><ISSQN><vDeducISSQN>0.00</vDeducISSQN><vBC>20.00</vBC><vAliq>005.00</vAliq>"
                    "<vISSQN>1.00</vISSQN><cMunFG>3550308</cMunFG><cListServ>14.01</cListServ><cNatOp>01</cNatOp>"
                    "<indIncFisc>2</indIncFisc></ISSQN><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST>"
                    "</COFINSNT></COFINS></imposto></det>"
                    "<total><ICMSTot><vICMS>7.43</vICMS><vProd>72.94</vProd><vDesc>0.00</vDesc><vPIS>1.02</vPIS>"
                    "<vCOFINS>1.05</vCOFINS><vPISST>0.01</vPISST><vCOFINSST>0.00</vCOFINSST><vOutro>0.00</vOutro></ICMSTot>"
                    "<vCFe>92.44</vCFe><ISSQNtot><vBC>20.00</vBC><vISS>1.00</vISS><vPIS>0.50</vPIS><vCOFINS>0.00</vCOFINS>"
                    "<vPISST>1.00</vPISST><vCOFINSST>0.00</vCOFINSST></ISSQNtot><DescAcrEntr><vDescSubtot>0.50</vDescSubtot>"
                    "</DescAcrEntr><vCFeLei12741>3.21</vCFeLei12741></total>"
                    "<pgto><MP><cMP>01</cMP><vMP>100.00</vMP></MP><MP><cMP>99</cMP><vMP>0.00</vMP><cAdmC>005</cAdmC></MP>"
                    "<vTroco>7.56</vTroco></pgto><infAdic><infCpl>Volte sempre</infCpl></infAdic>"
                    "<obsFisco xCampo=\"xCampo1\"><xTexto>Texto 1</xTexto></obsFisco>"
                    "<obsFisco xCampo=\"xCampo2\"><xTexto>Texto 2</xTexto></obsFisco>"
                    "</infCFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                    "<Reference URI=\"#CFe%1\"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
                    "<SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate>"
                    "</X509Data></KeyInfo></Signature></CFe>")
                    .arg(kChave, kQr);
    // Only the attributes of infCFe and the nItem of each det change quotes. The observations, the
    // signature and the XML declaration keep double quotes, so the single-quote test reads a
    // mixture of both.
    if (aspas == u'\'') {
        // The searched text has to match the header above character for character, because
        // replace() changes nothing when there is no match. After editing those attributes, edit
        // them here too, or the variant keeps its double quotes.
        x.replace(QStringLiteral("Id=\"CFe%1\" versao=\"0.08\" versaoDadosEnt=\"0.08\" versaoSB=\"010000\"").arg(kChave),
                  QStringLiteral("Id='CFe%1' versao='0.08' versaoDadosEnt='0.08' versaoSB='010000'").arg(kChave));
        for (int i = 1; i <= 3; ++i)
            x.replace(QStringLiteral("nItem=\"%1\"").arg(i), QStringLiteral("nItem='%1'").arg(i));
    }
    return x;
}

// Shared by the plain reading, the single-quote variant and the round trip, so it holds only what
// must be true in all three. The signature's URI is checked by the first test alone.
void verificarVenda(const TCFe& c)
{
    EXPECT_EQ(c.infCFe.ID, kChave);
    EXPECT_EQ(c.infCFe.versao, moeda("0.08"));
    // Numbers are stored without their padding: 010000 becomes 10000, nCFe 000123 becomes 123 and
    // the CEP 01001000 becomes 1001000. Restoring the zeros is the writer's task.
    EXPECT_EQ(c.infCFe.versaoSB, 10000);
    EXPECT_EQ(c.ide.cUF, 35);
    EXPECT_EQ(c.ide.modelo, 59);
    EXPECT_EQ(c.ide.nserieSAT, 900004019);
    EXPECT_EQ(c.ide.nCFe, 123);
    EXPECT_EQ(c.ide.dEmi(), QDate(2026, 12, 12));
    EXPECT_EQ(c.ide.hEmi(), QTime(14, 30, 15));
    EXPECT_EQ(c.ide.tpAmb, TpcnTipoAmbiente::taProducao);
    EXPECT_EQ(c.ide.assinaturaQRCODE, kQr);
    EXPECT_EQ(c.ide.numeroCaixa, 1);
    EXPECT_EQ(c.Emit.xNome, QStringLiteral("Mercado Bom Preço"));
    EXPECT_EQ(c.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(c.Dest.CNPJCPF, u"12345678909");

    // A failed ASSERT leaves only this helper, not the test that called it. It guards the Items()
    // calls below, which need three items.
    ASSERT_EQ(c.Det.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Det.Items(i).nItem, i + 1);
    const TDetCollectionItem& a = c.Det.Items(0);
    // The text holds an escaped ampersand, so this checks that entities are decoded on reading.
    EXPECT_EQ(a.Prod.xProd, u"Cafe & Cia");
    EXPECT_EQ(a.Prod.CEST, u"1700100");
    EXPECT_EQ(a.Prod.vRatDesc, moeda("0.5"));
    ASSERT_EQ(a.Prod.obsFiscoDet.Count(), 1);
    EXPECT_EQ(a.Prod.obsFiscoDet.Items(0).xCampoDet, u"Cod");
    EXPECT_EQ(a.Imposto.vItem12741, moeda("1.1"));
    EXPECT_EQ(a.Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn102);
    // The item has a CSOSN and no CST, and the reader must say so with cstVazio instead of leaving
    // an ordinary CST code there.
    EXPECT_EQ(a.Imposto.ICMS.CST, TpcnCSTIcms::cstVazio);
    EXPECT_EQ(a.Imposto.PIS.CST, TpcnCstPis::pis49);

    const TDetCollectionItem& b = c.Det.Items(1);
    // The text has no element for fuel, so the reader has to derive the flag from other data of
    // the item, which here has CFOP 5656 and rule T.
    EXPECT_TRUE(b.Prod.EhCombustivel);
    EXPECT_DOUBLE_EQ(b.Prod.vUnCom, 5.899);
    EXPECT_EQ(b.Imposto.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
    EXPECT_EQ(b.Imposto.ICMS.vICMS, moeda("7.43"));
    EXPECT_EQ(b.Imposto.PIS.pPIS, moeda("0.0165"));
    // PIS and PISST stand side by side with the same child names. Distinct rates, 0.0165 and
    // 0.0100, show that neither group is read into the other.
    EXPECT_EQ(b.Imposto.PISST.pPis, moeda("0.01"));
    EXPECT_EQ(b.Imposto.COFINS.CST, TpcnCstCofins::cof03);
    EXPECT_EQ(b.Imposto.COFINS.qBCProd, moeda("10.5"));

    const TISSQN& iss = c.Det.Items(2).Imposto.ISSQN;
    EXPECT_EQ(iss.cNatOp, 1);
    // The padded 005.00 reads as 5, whereas cListServ is text and keeps its dot.
    EXPECT_EQ(iss.vAliq, moeda("5"));
    EXPECT_EQ(iss.cListServ, u"14.01");
    EXPECT_EQ(iss.indIncFisc, TpcnindIncentivo::iiNao);

    // The amounts fit together: products of 72.94 plus the service of 20.00, less the 0.50
    // discount, give 92.44, and 100.00 paid leaves 7.56 in change. Change them together if one of
    // them changes.
    EXPECT_EQ(c.Total.vCFe, moeda("92.44"));
    EXPECT_EQ(c.Total.ICMSTot.vPISST, moeda("0.01"));
    // ICMSTot and ISSQNtot share element names. vPIS is 1.02 in one and 0.50 here, so a reader
    // that searched outside the group would fail.
    EXPECT_EQ(c.Total.ISSQNtot.vPIS, moeda("0.5"));
    EXPECT_EQ(c.Total.ISSQNtot.vPISST, moeda("1"));
    ASSERT_EQ(c.Pagto.Count(), 2);
    EXPECT_EQ(c.Pagto.Items(1).cMP, TpcnCodigoMP::mpOutros);
    EXPECT_EQ(c.Pagto.Items(1).cAdmC, 5);
    EXPECT_EQ(c.Pagto.vTroco, moeda("7.56"));
    EXPECT_EQ(c.InfAdic.infCpl, u"Volte sempre");
    // In layout 0.08 the observations belong to the document, so the list under InfAdic must stay
    // empty even when it held something before reading.
    EXPECT_EQ(c.obsFisco.Count(), 2);
    EXPECT_EQ(c.InfAdic.obsFisco.Count(), 0);
    EXPECT_EQ(c.signature.DigestValue, u"ZGlnZXN0");
    EXPECT_EQ(c.signature.X509Certificate, u"Y2VydA==");
}

} // namespace

// Reading must replace collections, not add to them. The model starts with data that would show up
// in the counts or values if any of it were left.
TEST(CFeLeitura, CFeAssinadoSubstituiAVendaAnterior)
{
    TCFe c;
    // A previous sale with more items, payments and observations than the signed text.
    for (int i = 0; i < 5; ++i)
        c.Det.New().nItem = 9;
    c.Pagto.New();
    c.InfAdic.obsFisco.New();
    c.Emit.xNome = QStringLiteral("Outro");
    const QByteArray bytes = assinado().toUtf8();
    c.SetXMLString(bytes);
    verificarVenda(c);
    // The reference is kept as written, with # and the CFe prefix, unlike infCFe.ID, which holds
    // the bare key.
    EXPECT_EQ(c.signature.URI, QString(u'#' + QStringLiteral("CFe") + kChave));
    EXPECT_EQ(c.XMLOriginal(), bytes);
}

// XML allows either kind of quote, so the same checks must hold for both forms of the text.
TEST(CFeLeitura, AtributosEntreAspasSimples)
{
    TCFe c;
    c.SetXMLString(assinado(u'\'').toUtf8());
    verificarVenda(c);
}

// The comparison is between two outputs of the writer, not with the device's text, which may be
// formatted differently. Equality shows that nothing the writer puts out is lost or altered when
// it is read back.
TEST(CFeLeitura, EscreverLerEEscreverDaOMesmoTexto)
{
    TCFe lido;
    // The issuer's name has a ç. With accents removed on writing, the second reading would no
    // longer find Mercado Bom Preço. Both models need the setting, or the two texts would differ.
    lido.RetirarAcentos = false;
    lido.SetXMLString(assinado().toUtf8());
    const QByteArray primeiro = lido.GerarXML(false);
    TCFe relido;
    relido.RetirarAcentos = false;
    relido.SetXMLString(primeiro);
    verificarVenda(relido);
    EXPECT_EQ(relido.GerarXML(false), primeiro);

    // The sale data of a model read from a signed CF-e carries its signature, referring to the key.
    TCFeW w(relido);
    // This goes straight to the writer, asking for sale data only. The reference is expected as
    // the bare key, without the # and prefix found in the text that was read.
    w.GerarXml(true);
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QString(QStringLiteral("<Reference URI=\"") + kChave + u'"')));
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(u"<SignatureValue>c2lnbmF0dXJl</SignatureValue>"));
}

// Reading sale data over a filled model treats the groups differently: some values that the text
// lacks are kept and others are reset. The preset fields cover both outcomes.
TEST(CFeLeitura, DadosDaVendaLidosSobreODocumento)
{
    TCFe c;
    c.Emit.xNome = QStringLiteral("Mercado");
    c.infCFe.versao = moeda("0.08");
    c.infCFe.versaoSB = 10000;
    c.ide.modelo = 59;
    c.SetXMLString(QByteArray("<CFe><infCFe versaoDadosEnt=\"0.08\"><ide><CNPJ>11222333000181</CNPJ>"
                              "<signAC>SGR</signAC><numeroCaixa>002</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ>"
                              "<IE>111111111111</IE><indRatISSQN>S</indRatISSQN></emit></infCFe></CFe>"));
    // The emit group is present but has no xNome, and the infCFe attributes versao and versaoSB
    // are missing too. Their earlier values must remain.
    EXPECT_EQ(c.Emit.xNome, u"Mercado");
    EXPECT_EQ(c.infCFe.versao, moeda("0.08"));
    EXPECT_EQ(c.infCFe.versaoSB, 10000);
    // The text has no tpAmb, and production is the value expected after reading, although a
    // cleared model starts in homologation.
    EXPECT_EQ(c.ide.tpAmb, TpcnTipoAmbiente::taProducao);
    // Unlike the issuer's name, the model code does not survive: ide is in the text without mod,
    // so the earlier 59 becomes 0.
    EXPECT_EQ(c.ide.modelo, 0);
    EXPECT_EQ(c.ide.numeroCaixa, 2);
}

// Layout 0.07 puts the observations inside infAdic and 0.08 puts them directly under infCFe. Only
// versao is given in the first text, so the reader has to take the layout from that attribute.
TEST(CFeLeitura, ObservacoesDoFiscoPorVersao)
{
    const QString v007 = QStringLiteral(
                             "<CFe><infCFe Id=\"CFe%1\" versao=\"0.07\"><ide><nserieSAT>1</nserieSAT></ide><det nItem=\"1\"><prod>"
                             "<CEST>1700100</CEST></prod></det><total><vCFe>1.00</vCFe></total><infAdic><infCpl>x</infCpl>"
                             "<obsFisco xCampo=\"a\"><xTexto>1</xTexto></obsFisco><obsFisco xCampo=\"b\"><xTexto>2</xTexto></obsFisco>"
                             "</infAdic></infCFe></CFe>")
                             .arg(kChave);
    TCFe c;
    c.SetXMLString(v007.toUtf8());
    ASSERT_EQ(c.InfAdic.obsFisco.Count(), 2);
    // An old document fills both lists, so code that reads the document-level one works for either
    // version. The 0.08 text below fills that list only.
    ASSERT_EQ(c.obsFisco.Count(), 2);
    EXPECT_EQ(c.obsFisco.Items(1).xCampo, u"b");
    EXPECT_EQ(c.InfAdic.obsFisco.Items(0).xTexto, u"1");
    ASSERT_EQ(c.Det.Count(), 1);
    EXPECT_TRUE(c.Det.Items(0).Prod.CEST.isEmpty()); // no CEST before 0.08

    TCFe d;
    d.SetXMLString(assinado().toUtf8());
    EXPECT_EQ(d.obsFisco.Count(), 2);
    EXPECT_EQ(d.InfAdic.obsFisco.Count(), 0);
}

// An error halfway leaves the model and its stored text out of step, and the checks fix both sides
// of that state.
TEST(CFeLeitura, NumeroDeItemOuDataInvalidosSaoErro)
{
    TCFe c;
    // Gives the model a stored text to begin with, so that the failed reading has something it
    // could wrongly overwrite.
    const QByteArray antes = c.GerarXML(true);
    QString ruim = assinado();
    ruim.replace(QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"dois\""));
    EXPECT_THROW(c.SetXMLString(ruim.toUtf8()), Erro);
    EXPECT_EQ(c.XMLOriginal(), antes); // the text it had stays
    // The first item was already read when the second failed on its number. After an error the
    // caller must not use the model as if it still matched XMLOriginal().
    EXPECT_EQ(c.Det.Count(), 1); // what was read before the error

    QString dataRuim = assinado();
    // The bad date still has eight characters, so a check of length alone would accept it; the
    // letter has to be what fails. The type of exception is left open here, unlike the item
    // number, which must raise Erro.
    dataRuim.replace(QStringLiteral("<dEmi>20261212</dEmi>"), QStringLiteral("<dEmi>2026A212</dEmi>"));
    EXPECT_ANY_THROW(c.SetXMLString(dataRuim.toUtf8()));
}
