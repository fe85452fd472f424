// The NF-e reader: round trips through the writer, real documents, and the rules of the pass.
#include "apoio_leitura.h"

#include "base/errors.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/document/nfew.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// Turns NF-e text into a TNFe with the reader and back into text with the writer, and compares
// both ends. The helpers escrever and ler are the two halves of the trip; documentoCheio supplies
// a richly filled model, documento and item build small texts by hand, and folhas flattens XML
// into comparable entries. The tests look at the rewritten text, at values in the model, at the
// list of warnings in Avisos and at the errors thrown. Literals passed to c must parse, because
// the result is dereferenced at once.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// faturaOpcional: a supplier's document may leave out the invoice number, which our own
// documents always write.
QString escrever(TNFe& nfe, QStringList* alertas = nullptr, bool faturaOpcional = false)
{
    TNFeW w(nfe);
    // The parameter and the option have opposite senses: true for faturaOpcional switches the
    // mandatory invoice fields off.
    w.Opcoes.CamposFatObrigatorios = !faturaOpcional;
    w.GerarXml();
    // Alerts and text are both results of GerarXml, so they are picked up only after it has run
    // and before the writer goes out of scope.
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

// A false result from LerXml is recorded as a failure but does not stop the caller, which then
// gets the model as far as it was filled. Errors that the reader throws pass through to the test.
TNFe ler(const QString& xml, QStringList* avisos = nullptr)
{
    TNFe n;
    TNFeR r(n);
    r.Leitor.Arquivo = xml;
    EXPECT_TRUE(r.LerXml());
    // The reader is local, so its warnings have to be copied out before returning.
    if (avisos) *avisos = r.Avisos;
    return n;
}

// A document that carries most optional groups, several items and lists of two, so a round trip
// passes through nearly every reading rule.
TNFe documentoCheio()
{
    TNFe n = documentoBase(55);
    n.Ide.dSaiEnt = QDateTime(QDate(2026, 7, 15), QTime(14, 0, 0));
    // The three entries of NFref each use a different kind of reference: an access key, a
    // producer's note and a fiscal coupon.
    n.Ide.NFref.New().refNFe = u"35180834128745000152550010000474281920007498"_s;
    TNFrefCollectionItem& rp = n.Ide.NFref.New();
    // The model "04" comes back from the reader as "4". The rewritten text must still equal the
    // first one, so the writer has to give the same output for both forms.
    rp.RefNFP = {35, u"2506"_s, u"12345678909"_s, u"110042490114"_s, u"04"_s, 2, 55};
    TNFrefCollectionItem& re = n.Ide.NFref.New();
    re.RefECF = {TpcnECFModRef::ECFModRef2D, u"1"_s, u"123"_s};
    n.Retirada.CNPJCPF = u"11222333000181"_s;
    n.Retirada.xLgr = u"Rua do Deposito"_s;
    n.Retirada.nro = u"5"_s;
    n.Retirada.xBairro = u"Bras"_s;
    n.Retirada.cMun = 3550308;
    n.Retirada.xMun = u"Sao Paulo"_s;
    n.Retirada.UF = u"SP"_s;
    n.autXML.New().CNPJCPF = u"12345678909"_s;
    n.autXML.New().CNPJCPF = u"11222333000181"_s;

    // This reference is finished with before novoItem adds more items, so nothing here relies on
    // it surviving growth of the list.
    TDetCollectionItem& d1 = n.Det[0];
    d1.Prod.NVE.New().NVE = u"AB1234"_s;
    TDICollectionItem& di = d1.Prod.DI.New();
    di.nDi = u"DI123"_s;
    di.dDi = QDateTime(QDate(2026, 6, 1), QTime(0, 0));
    di.xLocDesemb = u"Santos"_s;
    di.UFDesemb = u"SP"_s;
    di.dDesemb = QDateTime(QDate(2026, 6, 2), QTime(0, 0));
    di.tpViaTransp = TpcnTipoViaTransp::tvMaritima;
    di.vAFRMM = c("1.50");
    di.tpIntermedio = TpcnTipoIntermedio::tiContaOrdem;
    di.CNPJ = u"11222333000181"_s;
    di.UFTerceiro = u"SP"_s;
    di.cExportador = u"EXP1"_s;
    di.adi.New() = {1, 1, u"FAB"_s, c("0.25"), {}};
    // The second addition leaves out its optional values, so one declaration holds a full and a
    // sparse entry.
    di.adi.New() = {2, 2, u"FAB2"_s, {}, {}};
    // Only the dates matter here; Qt turns the null time into midnight when the date is valid.
    d1.Prod.rastro.New() = {u"L1"_s, c("2"), QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2027, 1, 1), QTime()), {}};
    d1.Imposto.vTotTrib = c("3.10");
    d1.Imposto.IPI.cEnq = u"999"_s;
    d1.Imposto.IPI.CST = TpcnCstIpi::ipi50;
    // 5% of 10.50 is 0.525, rounded to the 0.53 in vIPI. The document total set near the end
    // repeats that 0.53.
    d1.Imposto.IPI.vBC = c("10.50");
    d1.Imposto.IPI.pIPI = c("5");
    d1.Imposto.IPI.vIPI = c("0.53");
    d1.infAdProd = u"Lote especial"_s;
    d1.obsCont = {u"Cor"_s, u"Azul"_s};

    // Second item, numbered 3, under the ICMS 10 shared variant with fuel.
    TDetCollectionItem& d3 = novoItem(n, 3);
    // Items are numbered 1, 3, 2 in document order, so a reader that sorted them or numbered them
    // by position would be caught.
    d3.Prod.CFOP = u"5656"_s;
    d3.Prod.comb.cProdANP = 210203001;
    d3.Prod.comb.descANP = u"GLP"_s;
    // The three shares of the gas add up to 100: 50 + 25 + 25.
    d3.Prod.comb.pGLP = c("50");
    d3.Prod.comb.pGNn = c("25");
    d3.Prod.comb.pGNi = c("25");
    d3.Prod.comb.vPart = c("3");
    d3.Prod.comb.UFcons = u"SP"_s;
    d3.Prod.comb.encerrante = {1, 2, 3, c("100"), c("110")};
    TICMS& i3 = d3.Imposto.ICMS;
    // This code shares its number 10 with the plain cst10; in the text only the name of the group
    // tells them apart, so the round trip depends on the reader using that name.
    i3.CST = TpcnCSTIcms::cstPart10;
    i3.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    i3.pBCOp = c("100");
    i3.UFST = u"SP"_s;
    i3.vBCST = c("10.50");
    i3.pICMSST = c("18");
    i3.vICMSST = c("0.10");

    // Third item, numbered 2, under ICMS 60 with what was withheld before.
    TDetCollectionItem& d2 = novoItem(n, 2);
    // Starts from an empty group, so that only the values withheld earlier are present for this
    // item.
    d2.Imposto.ICMS = TICMS();
    d2.Imposto.ICMS.orig = TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta;
    d2.Imposto.ICMS.CST = TpcnCSTIcms::cst60;
    // 18% of 8.00 is the 1.44 withheld.
    d2.Imposto.ICMS.vBCSTRet = c("8.00");
    d2.Imposto.ICMS.pST = c("18");
    d2.Imposto.ICMS.vICMSSTRet = c("1.44");
    d2.Prod.IndTot = TpcnIndicadorTotal::itNaoSomaTotalNFe;

    n.Transp.modFrete = TpcnModalidadeFrete::mfContaDestinatario;
    n.Transp.Transporta = {u"11222333000181"_s, u"Transportes Rapidos"_s, u"ISENTO"_s, {}, {}, u"SP"_s};
    n.Transp.veicTransp = {u"ABC1D23"_s, u"SP"_s, {}};
    n.Transp.Reboque.New() = {u"XYZ9876"_s, u"SP"_s, {}};
    n.Transp.Reboque.New() = {u"XYZ9877"_s, u"RJ"_s, {}};
    // All work on this volume comes before the next Vol.New(). The second volume gets no seals,
    // which lets the test see that the two seals of the first do not leak into it.
    TVolCollectionItem& vol = n.Transp.Vol.New();
    vol.qVol = 2;
    vol.esp = u"CAIXA"_s;
    vol.pesoL = c("12.5");
    vol.pesoB = c("13.125");
    vol.Lacres.New().nLacre = u"L-01"_s;
    vol.Lacres.New().nLacre = u"L-02"_s;
    n.Transp.Vol.New().qVol = 1;

    // The invoice of 10.50 matches the two instalments below, 5.25 + 5.25.
    n.Cobr.Fat = {u"4242"_s, c("10.50"), {}, c("10.50")};
    n.Cobr.Dup.New() = {u"001"_s, QDateTime(QDate(2026, 8, 15), QTime()), c("5.25")};
    n.Cobr.Dup.New() = {u"002"_s, QDateTime(QDate(2026, 9, 15), QTime()), c("5.25")};
    // Removes the payments of the base document, so the count of two checked later is made up only
    // of those added here.
    n.pag.Clear();
    TpagCollectionItem& p = n.pag.New();
    p.indPag = TpcnIndicadorPagamento::ipPrazo;
    p.tPag = TpcnFormaPagamento::fpCartaoCredito;
    p.vPag = c("10.50");
    p.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    p.CNPJ = u"11222333000181"_s;
    p.tBand = TpcnBandeiraCartao::bcElo;
    p.cAut = u"A1B2"_s;
    TpagCollectionItem& p2 = n.pag.New();
    p2.tPag = TpcnFormaPagamento::fpDinheiro;
    p2.vPag = c("5");
    // The payments add up to 10.50 + 5.00 = 15.50 against an invoice of 10.50, which leaves 5.00
    // in change.
    n.pag.vTroco = c("5.00");
    // The ampersand must be escaped in the XML and restored on reading; the test compares it in
    // plain form.
    n.InfAdic.infCpl = u"Pedido 77 & entrega"_s;
    n.InfAdic.infAdFisco = u"Fisco"_s;
    n.InfAdic.obsCont.New() = {u"Vendedor"_s, u"Maria"_s};
    n.InfAdic.obsCont.New() = {u"Caixa"_s, u"2"_s};
    n.InfAdic.obsFisco.New() = {u"Regime"_s, u"Especial"_s};
    n.InfAdic.procRef.New() = {u"PROC-1"_s, TpcnIndicadorProcesso::ipJusticaFederal, TtpAto::taTermoAcordo};
    n.compra.xPed = u"PED-9"_s;
    n.exporta = {u"SP"_s, u"Santos"_s, {}, {}, {}};
    n.cana.safra = u"2025/2026"_s;
    n.cana.ref = u"07/2026"_s;
    // The daily supplies give the month, 10.5 + 3 = 13.5, and with the previous 100 the overall
    // 113.5. The values agree as well: 50 less the deduction of 1 is 49.
    n.cana.fordia.New() = {1, c("10.5")};
    n.cana.fordia.New() = {2, c("3")};
    n.cana.qTotMes = 13.5;
    n.cana.qTotAnt = 100;
    n.cana.qTotGer = 113.5;
    n.cana.deduc.New() = {u"Taxa"_s, c("1")};
    n.cana.vFor = c("50");
    n.cana.vTotDed = c("1");
    n.cana.vLiqFor = c("49");
    // These totals repeat what the items carry: the IPI and the approximate tax of the first item,
    // and the 0.10 of substitution tax of the second.
    n.Total.ICMSTot.vIPI = c("0.53");
    n.Total.ICMSTot.vTotTrib = c("3.10");
    n.Total.ICMSTot.vST = c("0.10");
    // The document is judged by the schema, which requires a signature; this one only fills the
    // place.
    assinaturaFicticia(n);
    n.signature.URI = u"#NFe"_s;
    return n;
}

} // namespace

TEST(NFeLeitura, WriteReadWriteGivesTheSameTextAndTheValues)
{
    // Model 55 runs with the full document and model 65 with the base one plus its supplementary
    // group, which only that branch fills.
    for (int modelo : {55, 65}) {
        SCOPED_TRACE(modelo);
        TNFe n = modelo == 55 ? documentoCheio() : documentoBase(65);
        if (modelo == 65) {
            assinaturaFicticia(n);
            n.infNFeSupl.qrCode = u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35260711222333000181650010000042421123456780|2|2|1|0123456789abcdef0123456789abcdef01234567"_s;
            n.infNFeSupl.urlChave = u"https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"_s;
        }
        const QString xml1 = escrever(n);
        QStringList avisos;
        TNFe lido = ler(xml1, &avisos);
        // No warnings means that every element our writer produced for this document is known to
        // the reader.
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n');
        const QString xml2 = escrever(lido);
        // A value lost or altered on reading would change the second text. A field that the writer
        // itself leaves out would not show up here, since it is missing from both texts.
        EXPECT_EQ(xml2, xml1);
        EXPECT_EQ(juizEsquema(xml2, u"nfe_v4.00.xsd"_s), QString());
    }

    // Equal texts do not show where a value sits in the model, so a second trip checks individual
    // fields against what documentoCheio set.
    TNFe cheio = documentoCheio();
    TNFe lido = ler(escrever(cheio));
    EXPECT_TRUE(lido.infNFe.ID.startsWith(u"NFe35"));
    EXPECT_DOUBLE_EQ(lido.infNFe.Versao(), 4.0);
    EXPECT_EQ(relogio(lido.Ide.dEmi), u"2026-07-15 10:30:00"_s);
    // Has to be an ASSERT, because the lines below index the three items.
    ASSERT_EQ(lido.Det.Count(), 3);
    // Items keep their numbers in document order, whatever the numbers.
    EXPECT_EQ(lido.Det[0].Prod.nItem, 1);
    EXPECT_EQ(lido.Det[1].Prod.nItem, 3);
    EXPECT_EQ(lido.Det[2].Prod.nItem, 2);
    EXPECT_EQ(lido.Det[0].Prod.DI[0].adi.Count(), 2);
    EXPECT_EQ(lido.Det[0].Prod.DI[0].adi[1].cFabricante, u"FAB2"_s);
    EXPECT_EQ(lido.Det[0].Imposto.IPI.CST, TpcnCstIpi::ipi50);
    EXPECT_EQ(lido.Det[0].obsCont.xTexto, u"Azul"_s);
    // The shared variant must come back as cstPart10, although the text carries the plain number
    // 10.
    EXPECT_EQ(lido.Det[1].Imposto.ICMS.CST, TpcnCSTIcms::cstPart10);
    EXPECT_EQ(lido.Det[1].Prod.comb.encerrante.vEncFin, c("110"));
    EXPECT_EQ(lido.Det[2].Imposto.ICMS.CST, TpcnCSTIcms::cst60);
    EXPECT_EQ(lido.Det[2].Imposto.ICMS.vICMSSTRet, c("1.44"));
    EXPECT_EQ(lido.Det[2].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta);
    EXPECT_EQ(lido.Det[2].Prod.IndTot, TpcnIndicadorTotal::itNaoSomaTotalNFe);
    // The leading zero of "04" is gone in the model.
    EXPECT_EQ(lido.Ide.NFref[1].RefNFP.modelo, u"4"_s);
    EXPECT_EQ(lido.Transp.Vol[0].Lacres.Count(), 2);
    // Seals are read per volume, so the second one has none even though the first has two.
    EXPECT_EQ(lido.Transp.Vol[1].Lacres.Count(), 0);
    EXPECT_EQ(lido.Transp.Vol[0].pesoB, c("13.125"));
    EXPECT_EQ(lido.pag.Count(), 2);
    // Amounts compare by value, so 5 equals the 5.00 that was set.
    EXPECT_EQ(lido.pag.vTroco, c("5"));
    EXPECT_EQ(lido.pag[0].tBand, TpcnBandeiraCartao::bcElo);
    EXPECT_EQ(lido.InfAdic.infCpl, u"Pedido 77 & entrega"_s);
    EXPECT_EQ(lido.InfAdic.obsCont[1].xCampo, u"Caixa"_s);
    EXPECT_EQ(lido.cana.fordia[1].dia, 2);
    EXPECT_DOUBLE_EQ(lido.cana.qTotGer, 113.5);
    EXPECT_EQ(lido.signature.DigestValue, u"2jmj7l5rSw0yVb/vlWAYkK/YBwk="_s);
}

TEST(NFeLeitura, SetXMLStringReplacesTheDocumentWithTheText)
{
    TNFe cheio = documentoCheio();
    const QString xml = escrever(cheio);
    // Starts from a different model number with an extra item, so anything left over from the
    // earlier content would show in the checks below.
    TNFe n = documentoBase(65);
    n.Det.New().Prod.xProd = u"ITEM QUE NAO ESTA NO TEXTO"_s;
    // The expected count comes from a separate read into an empty model, which keeps it
    // independent of the object under test.
    const qsizetype itensDoTexto = ler(xml).Det.Count();
    ASSERT_TRUE(n.SetXMLString(xml));
    EXPECT_EQ(n.Ide.modelo, 55);
    EXPECT_EQ(n.Det.Count(), itensDoTexto) << "what the document held before is gone";
    // Comparing the full text covers the fields that the two checks above do not name.
    EXPECT_EQ(escrever(n), xml);
}

TEST(NFeLeitura, RealDocumentsAreReadWithoutLossAndRewrittenValid)
{
    {
        SCOPED_TRACE("nfeProc 4.00 de SP com seis itens");
        const QString xml = lerFixture(u"xml/nfe/35180834128745000152550010000474281920007498-nfe.xml"_s);
        // Stops here when the sample yields no text, instead of reporting a confusing reader error
        // further on.
        ASSERT_FALSE(xml.isEmpty());
        QStringList avisos;
        TNFe n = ler(xml, &avisos);
        // Every element of this real document must be known to the reader; one unread element
        // would appear in the list.
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n');
        EXPECT_EQ(n.infNFe.ID, u"NFe35180834128745000152550010000474281920007498"_s);
        EXPECT_EQ(n.Ide.nNF, 47428);
        EXPECT_EQ(n.Ide.cNF, 92000749);
        EXPECT_EQ(n.Ide.idDest, TpcnDestinoOperacao::doInterestadual);
        EXPECT_EQ(relogio(n.Ide.dEmi), u"2018-08-07 09:19:15"_s);
        EXPECT_EQ(n.Emit.xNome, u"Alimentos Ltda."_s);
        EXPECT_EQ(n.Dest.xNome, u"FULANO DOS SANTOS"_s);
        ASSERT_EQ(n.Det.Count(), 6);
        const TDetCollectionItem& d = n.Det[0];
        EXPECT_EQ(d.Prod.cProd, u"1208"_s);
        EXPECT_EQ(d.Prod.qCom, c("6"));
        EXPECT_DOUBLE_EQ(d.Prod.vUnCom, 7.155);
        EXPECT_EQ(d.Prod.vFrete, c("7.67"));
        // The base agrees with the values read above: 6 units at 7.155 are 42.93, and the freight
        // of 7.67 makes 50.60.
        EXPECT_EQ(d.Imposto.ICMS.vBC, c("50.60"));
        EXPECT_EQ(d.Imposto.IPI.CST, TpcnCstIpi::ipi53);
        EXPECT_EQ(d.Imposto.ICMSUFDest.vICMSUFRemet, c("0.74"));
        EXPECT_EQ(n.Total.ICMSTot.vNF, c("347.28"));
        EXPECT_EQ(n.Transp.Transporta.xNome, u"TRANSP E ENCOMENDAS LTDA"_s);
        EXPECT_EQ(n.pag.Count(), 1);
        EXPECT_EQ(n.pag[0].tPag, TpcnFormaPagamento::fpBoletoBancario);
        EXPECT_TRUE(n.InfAdic.infCpl.startsWith(u"VALORES TOTAIS DO ICMS INTERESTADUAL"));
        EXPECT_EQ(n.procNFe.nProt, u"135180527657478"_s);
        EXPECT_EQ(n.procNFe.cStat, 100);
        EXPECT_FALSE(n.signature.SignatureValue.isEmpty());
        // The invoice number is optional in this rewrite and in the other real documents, because
        // their issuers may have left it out.
        const QString reescrito = escrever(n, nullptr, true);
        // The writer builds the key from the fields of ide and the issuer, so an equal Id shows
        // that they were read well: within it stand 000047428 for number 47428 and 92000749 for
        // cNF.
        EXPECT_TRUE(reescrito.contains(u"Id=\"NFe35180834128745000152550010000474281920007498\""));
        // A document read with its protocol is written back with it, so the schema for the
        // processed form applies and not the one for the bare NF-e.
        EXPECT_EQ(juizEsquema(reescrito, u"procNFe_v4.00.xsd"_s), QString());
    }
    {
        SCOPED_TRACE("nfeProc 4.00 de SC para o exterior");
        const QString xml = lerFixture(u"xml/nfe/42210775277525000178550030000266631762885493-procNFe.xml"_s);
        ASSERT_FALSE(xml.isEmpty());
        TNFe n = ler(xml);
        EXPECT_EQ(n.Ide.cUF, 42);
        // The model keeps the accent as read; it is the writer that reduces text to plain ASCII.
        EXPECT_EQ(n.Dest.xNome, u"E.G.O. Elektro-Gerätebau GmbH"_s);
        EXPECT_EQ(n.Det.Count(), 3);
        EXPECT_EQ(n.Total.ICMSTot.vNF, c("95700.68"));
        EXPECT_EQ(n.pag[0].tPag, TpcnFormaPagamento::fpSemPagamento);
        EXPECT_EQ(n.procNFe.nProt, u"342210134258589"_s);
        // This sample was published without its signature, which the schema requires.
        EXPECT_TRUE(n.signature.DigestValue.isEmpty());
        assinaturaFicticia(n);
        const QString reescrito = escrever(n, nullptr, true);
        EXPECT_TRUE(reescrito.contains(u"Id=\"NFe42210775277525000178550030000266631762885493\""));
        EXPECT_EQ(juizEsquema(reescrito, u"procNFe_v4.00.xsd"_s), QString());
    }
    {
        SCOPED_TRACE("NFe 4.00 do Simples Nacional");
        const QString xml = lerFixture(u"xml/nfe/NFe35200159594315000157550010000000012062777161.xml"_s);
        ASSERT_FALSE(xml.isEmpty());
        TNFe n = ler(xml);
        EXPECT_EQ(n.Emit.xNome, u"TESTE - Simples Nacional"_s);
        ASSERT_EQ(n.Det.Count(), 1);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn101);
        EXPECT_EQ(n.Det[0].Imposto.PIS.CST, TpcnCstPis::pis49);
        EXPECT_EQ(n.Total.ICMSTot.vNF, c("14"));
        // This sample is a bare NF-e, so the protocol stays empty.
        EXPECT_EQ(n.procNFe.nProt, QString());
    }
    // Both samples carry the same key and expected values, one with its protocol and one without.
    // The file name therefore selects the expected protocol number and the schema.
    for (const char* nome : {"2017protocoled.xml", "2017signed.xml"}) {
        SCOPED_TRACE(nome);
        const QString xml = lerFixture(u"xml/nfe/"_s + QString::fromLatin1(nome));
        ASSERT_FALSE(xml.isEmpty());
        TNFe n = ler(xml);
        EXPECT_DOUBLE_EQ(n.infNFe.Versao(), 3.10);
        // In layout 3.10 the payment indicator belongs to ide, so it is read there and not from a
        // payment.
        EXPECT_EQ(n.Ide.indPag, TpcnIndicadorPagamento::ipPrazo);
        EXPECT_EQ(n.Ide.indPres, TpcnPresencaComprador::pcOutros);
        EXPECT_EQ(n.Emit.xNome, u"FIMATEC TEXTIL LTDA"_s);
        EXPECT_EQ(n.Total.ICMSTot.vNF, c("19466.30"));
        EXPECT_EQ(n.Transp.Transporta.xNome, u"retira"_s);
        const bool protocolado = QString::fromLatin1(nome).contains(u"protocoled");
        EXPECT_EQ(n.procNFe.nProt, protocolado ? u"135170001136476"_s : QString());
        const QString reescrito = escrever(n, nullptr, true);
        EXPECT_TRUE(reescrito.contains(u"Id=\"NFe35170358716523000119550010000000301000000300\""));
        EXPECT_EQ(juizEsquema(reescrito, protocolado ? u"procNFe_v3.10.xsd"_s : u"nfe_v3.10.xsd"_s), QString());
    }
}

namespace {

// A small hand-written document: the version, the groups of ide and the body given; the rest
// is the least the reader needs.
QString documento(const QString& versao, const QString& ide, const QString& corpo, const QString& aspas = u"\""_s)
{
    // The quote character is a parameter so that a test can write the attributes read here with
    // single quotes. The body goes before total, and tests put pag and cobr in it although the
    // layout has them later, so they also rely on the reader finding groups by name.
    return u"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=" + aspas
        + u"NFe35260711222333000181550010000042421123456780" + aspas + u" versao=" + aspas + versao + aspas + u"><ide>"
        + ide + u"</ide><emit><CNPJ>11222333000181</CNPJ><xNome>Loja</xNome><enderEmit><xLgr>Rua</xLgr><cMun>3550308</cMun>"
        + u"<UF>SP</UF></enderEmit><CRT>3</CRT></emit>" + corpo
        + u"<total><ICMSTot><vNF>1.00</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp></infNFe></NFe>";
}

// The number is taken as given and need not follow the position, which lets tests write items out
// of order.
QString item(int n, const QString& conteudo, const QString& aspas = u"\""_s)
{
    return u"<det nItem=" + aspas + QString::number(n) + aspas + u">" + conteudo + u"</det>";
}

// Has no indTot, and the test of a missing indTot relies on that; adding one here would change its
// expected value.
const QString kProd = u"<prod><cProd>1</cProd><xProd>Arroz</xProd><CFOP>5102</CFOP><qCom>1.0000</qCom><vUnCom>1.00</vUnCom><vProd>1.00</vProd></prod>"_s;

} // namespace

// Walks through layouts 4.00, 3.10 and 2.00, since the same element can be read, ignored or
// replaced by a default depending on the version.
TEST(NFeLeitura, IdentificationPartiesAndVersionRules)
{
    // Version written with single quotes only: the item numbers are still found.
    TNFe n = ler(documento(u"4.00"_s, u"<cNF>00000000</cNF><mod>55</mod><dhEmi>2026-07-15T10:30:00-03:00</dhEmi>"_s,
                           item(7, kProd, u"'"_s), u"'"_s));
    EXPECT_DOUBLE_EQ(n.infNFe.Versao(), 4.0);
    ASSERT_EQ(n.Det.Count(), 1);
    EXPECT_EQ(n.Det[0].Prod.nItem, 7);
    EXPECT_EQ(n.Ide.cNF, -2); // a zero code is kept apart from "not read"
    // The issuer's address above has no country, so the reader fills in code 1058 and BRASIL. The
    // pickup address in the next document gets no such default and stays at 0 and empty.
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(n.Emit.EnderEmit.xPais, u"BRASIL"_s);
    // The document has no dest group at all, so this value is a default and not a reading.
    EXPECT_EQ(n.Dest.indIEDest, TpcnindIEDest::inNaoContribuinte);
    // An item without its taxes reads no tax value.
    EXPECT_TRUE(n.Det[0].Imposto.vTotTrib.isZero());
    EXPECT_TRUE(n.Det[0].Imposto.ICMS.vBC.isZero());
    // A missing indTot reads as the code "0".
    EXPECT_EQ(n.Det[0].Prod.IndTot, TpcnIndicadorTotal::itNaoSomaTotalNFe);

    // Layout 3.10 with repeated pag elements, and an indIntermed that is present in the text but
    // must be ignored.
    n = ler(documento(u"3.10"_s,
                      u"<cNF>1</cNF><dhEmi>2017-03-15T18:10:30-02:00</dhEmi><idDest>2</idDest><indFinal>1</indFinal><indPres>1</indPres><indIntermed>1</indIntermed>"_s,
                      u"<retirada><CNPJ>11222333000181</CNPJ><xLgr>Rua</xLgr><cMun>3550308</cMun></retirada>"_s
                          + u"<pag><tPag>01</tPag><vPag>1.00</vPag></pag><pag><tPag>03</tPag><vPag>2.00</vPag></pag>"_s));
    EXPECT_EQ(relogio(n.Ide.dEmi), u"2017-03-15 18:10:30"_s); // the offset is dropped
    EXPECT_EQ(n.Ide.idDest, TpcnDestinoOperacao::doInterestadual);
    EXPECT_EQ(n.Ide.indIntermed, TindIntermed::iiSemOperacao); // not in this layout
    EXPECT_EQ(n.Retirada.cPais, 0);
    EXPECT_TRUE(n.Retirada.xPais.isEmpty());
    ASSERT_EQ(n.pag.Count(), 2); // each pag is one payment before 4.00
    EXPECT_EQ(n.pag[1].tPag, TpcnFormaPagamento::fpCartaoCredito);

    n = ler(documento(u"2.00"_s,
                      u"<dEmi>2012-05-10</dEmi><dSaiEnt>2012-05-11</dSaiEnt><hSaiEnt>08:15:00</hSaiEnt><idDest>2</idDest><indFinal>1</indFinal>"_s,
                      u"<pag><tPag>01</tPag><vPag>1.00</vPag></pag>"_s));
    EXPECT_EQ(n.Ide.dEmi.date(), QDate(2012, 5, 10));
    // Layout 2.00 splits the exit into a date element and a separate time element, and each is
    // kept in its own field.
    EXPECT_EQ(n.Ide.dSaiEnt.date(), QDate(2012, 5, 11));
    EXPECT_EQ(n.Ide.hSaiEnt.time(), QTime(8, 15));
    // The text says 2, but this layout does not have the element, so the default stays. The same
    // holds for indFinal just below and for the payment, which gives an empty list.
    EXPECT_EQ(n.Ide.idDest, TpcnDestinoOperacao::doInterna);
    EXPECT_EQ(n.Ide.indFinal, TpcnConsumidorFinal::cfNao);
    EXPECT_EQ(n.pag.Count(), 0);

    n = ler(documento(u"4.00"_s,
                      u"<NFref><refNFP><cUF>35</cUF><AAMM>2506</AAMM><CPF>12345678909</CPF><IE>ISENTO</IE><mod>04</mod><serie>0</serie><nNF>12</nNF></refNFP></NFref>"
                      u"<NFref><refECF><mod>2D</mod><nECF>1</nECF><nCOO>55</nCOO></refECF></NFref>"_s,
                      u"<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><detPag><tPag>17</tPag><vPag>5.00</vPag></detPag><vTroco>5.00</vTroco></pag>"_s));
    ASSERT_EQ(n.Ide.NFref.Count(), 2);
    EXPECT_EQ(n.Ide.NFref[0].RefNFP.modelo, u"4"_s);
    // Individuals' and companies' numbers share one field, so a CPF element must land in it too.
    EXPECT_EQ(n.Ide.NFref[0].RefNFP.CNPJCPF, u"12345678909"_s);
    EXPECT_EQ(n.Ide.NFref[1].RefECF.modelo, TpcnECFModRef::ECFModRef2D);
    // In 4.00 a single pag holds several detPag, and each of those becomes one payment; the change
    // stands beside them and goes to the list itself.
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag[1].tPag, TpcnFormaPagamento::fpPagamentoInstantaneo);
    EXPECT_EQ(n.pag.vTroco, c("5"));
}

TEST(NFeLeitura, ItemTaxVariantsAndLayout)
{
    // The CST is 60, but inside the ICMSST group it must read as cstRep60 and not as the ordinary
    // cst60.
    const QString icms60 = u"<imposto><ICMS><ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>8.00</vBCSTRet><vICMSSTRet>1.44</vICMSSTRet><vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST></ICMS></imposto>"_s;
    // Counterpart of the shared variant: the number 10 in a group called ICMS10 is the plain
    // cst10.
    const QString icms10 = u"<imposto><ICMS><ICMS10><orig>0</orig><CST>10</CST><vBC>1.00</vBC></ICMS10></ICMS></imposto>"_s;
    // Carries an IPI group with neither of its two subgroups, to show which preset is left, and a
    // PIS code in the PISNT variant.
    const QString sn102 = u"<imposto><vTotTrib>0.30</vTotTrib><ICMS><ICMSSN102><orig>2</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
                          u"<IPI><cEnq>999</cEnq></IPI><PIS><PISNT><CST>07</CST></PISNT></PIS></imposto>"_s;
    const QString ipint = u"<imposto><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI></imposto>"_s;
    // UFCons occurs at two levels, SP in comb and RJ in its ICMSCons, so a search that ignored
    // nesting would give both fields the same state.
    const QString comb = u"<prod><cProd>G</cProd><CFOP>5656</CFOP><indTot>1</indTot><comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP>"
                         u"<pMixGN>0.5000</pMixGN><UFCons>SP</UFCons><ICMSCons><vBCICMSSTCons>1.00</vBCICMSSTCons><vICMSSTCons>0.10</vICMSSTCons><UFCons>RJ</UFCons></ICMSCons></comb></prod>"_s;
    // Line breaks and indentation between items read the same as none.
    const QString corpo = u"\r\n  "_s + item(1, kProd + icms60) + u"\r\n  "_s + item(3, kProd + icms10) + u"\r\n  "_s
        + item(2, kProd + sn102) + u"\r\n"_s + item(4, comb + ipint);
    // tpNF 1 marks an exit, and the IPI preset expected for the third item depends on it.
    TNFe n = ler(documento(u"4.00"_s, u"<tpNF>1</tpNF>"_s, corpo));
    ASSERT_EQ(n.Det.Count(), 4);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cstRep60);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMSSTRet, c("1.44"));
    EXPECT_EQ(n.Det[1].Imposto.ICMS.CST, TpcnCSTIcms::cst10);
    EXPECT_EQ(n.Det[1].Prod.nItem, 3);
    const TImposto& sn = n.Det[2].Imposto;
    EXPECT_EQ(sn.ICMS.CSOSN, TpcnCSOSNIcms::csosn102);
    // Compared with what the codec returns for an empty code, so the test follows the codec if its
    // default changes.
    EXPECT_EQ(sn.ICMS.CST, StrToCSTICMS(QString())); // the codec's value for a missing code
    EXPECT_EQ(sn.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
    EXPECT_EQ(sn.IPI.CST, TpcnCstIpi::ipi03); // no IPITrib nor IPINT in an exit: the preset
    EXPECT_EQ(sn.PIS.CST, TpcnCstPis::pis07);
    EXPECT_EQ(sn.vTotTrib, c("0.30"));
    const TDetCollectionItem& g = n.Det[3];
    EXPECT_EQ(g.Imposto.IPI.CST, TpcnCstIpi::ipi53);
    EXPECT_EQ(g.Prod.comb.pMixGN, c("0.5"));
    EXPECT_EQ(g.Prod.comb.UFcons, u"SP"_s);
    EXPECT_EQ(g.Prod.comb.ICMSCons.UFcons, u"RJ"_s);
    EXPECT_EQ(g.Prod.comb.ICMSCons.vICMSSTCons, c("0.10"));
    // This item carries indTot 1; the others leave it out, and a missing one reads as the opposite
    // value.
    EXPECT_EQ(g.Prod.IndTot, TpcnIndicadorTotal::itSomaTotalNFe);
}

TEST(NFeLeitura, ModelResetWarningsAndErrors)
{
    // A reader and a model reused for a second document keep nothing of the first.
    TNFe n;
    // One reader and one model serve both documents on purpose; the first fills lists and the
    // recipient so that the second pass has something to clear.
    TNFeR r(n);
    r.Leitor.Arquivo = documento(u"4.00"_s, u"<NFref><refNFe>35180834128745000152550010000474281920007498</refNFe></NFref>"_s,
                                 u"<dest><CPF>12345678909</CPF><xNome>Ana</xNome><indIEDest>9</indIEDest></dest>"_s + item(1, kProd)
                                     + u"<cobr><dup><nDup>1</nDup><vDup>1.00</vDup></dup></cobr>"_s);
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(n.Ide.NFref.Count(), 1);
    EXPECT_EQ(n.Dest.xNome, u"Ana"_s);
    // Set by hand, as neither text has a protocol. The second pass must clear it even though the
    // reader did not put it there.
    n.procNFe.nProt = u"135000000000001"_s;
    r.Leitor.Arquivo = documento(u"4.00"_s, u"<tpNF>7</tpNF><tpAmb>X</tpAmb>"_s,
                                 item(1, kProd + u"<imposto><ICMS><ICMS00><orig>0</orig><CST>77</CST></ICMS00></ICMS></imposto>"_s));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(n.Ide.NFref.Count(), 0);
    EXPECT_TRUE(n.Dest.xNome.isEmpty());
    EXPECT_EQ(n.Cobr.Dup.Count(), 0);
    EXPECT_TRUE(n.procNFe.nProt.isEmpty());
    // Unknown codes keep the fallback and are reported, with where they were found.
    EXPECT_EQ(n.Ide.tpNF, TpcnTipoNFe::tnEntrada);
    // One warning each for tpNF, tpAmb and the item's CST, in the order they are met. It has to be
    // an ASSERT, as the entries are indexed next.
    ASSERT_EQ(r.Avisos.size(), 3) << r.Avisos.join(u'\n');
    EXPECT_EQ(r.Avisos[0], u"Código \"7\" desconhecido em tpNF: lido como o valor padrão."_s);
    EXPECT_TRUE(r.Avisos[1].contains(u"\"X\" desconhecido em tpAmb"));
    EXPECT_EQ(r.Avisos[2], u"Código \"77\" desconhecido em item 1, ICMS/CST: lido como o valor padrão."_s);
    // The same text is read again; a list that was not restarted would hold six entries.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.Avisos.size(), 3); // a new pass starts a new list

    // Each text has a single fault, and the message must name it. The date 2026-02-30 has the
    // right shape but no such day exists, so checking the format alone would let it through.
    const struct {
        const char* nome;
        QString xml;
        const char16_t* mensagem;
    } erros[] = {
        {"sem Id", u"<NFe><infNFe versao=\"4.00\"><ide/></infNFe></NFe>"_s, u"Não encontrei o atributo: Id"},
        {"Id sem dígitos", u"<NFe><infNFe Id=\"NFe\" versao=\"4.00\"></infNFe></NFe>"_s, u"Não encontrei o atributo: Id"},
        {"sem versão", u"<NFe><infNFe Id=\"NFe3526\"></infNFe></NFe>"_s, u"Não encontrei o atributo: versao"},
        {"data malformada", documento(u"4.00"_s, u"<dhEmi>2026-02-30T10:00:00</dhEmi>"_s, QString()), u"Data inválida"},
        {"item sem número", documento(u"4.00"_s, QString(), u"<det nItem=\"x\">"_s + kProd + u"</det>"_s), u"'x' não é um valor inteiro"},
        {"município do transporte", documento(u"4.00"_s, QString(), QString()).replace(u"<modFrete>9</modFrete>"_s, u"<modFrete>9</modFrete><retTransp><vServ>1.00</vServ><CFOP>5352</CFOP><cMunFG></cMunFG></retTransp>"_s),
         u"retTransp/cMunFG"},
    };
    for (const auto& caso : erros) {
        SCOPED_TRACE(caso.nome);
        // A new model and reader for each case, so that one failure leaves nothing behind for the
        // next.
        TNFe m;
        TNFeR leitor(m);
        leitor.Leitor.Arquivo = caso.xml;
        try {
            leitor.LerXml();
            // Reached only when nothing was thrown; it marks the case as failed and lets the
            // remaining ones run. An exception of another type would not be caught below and would
            // fail the whole test.
            ADD_FAILURE() << "sem erro";
        } catch (const Erro& e) {
            // Looks for a part of the message, so wording around it may change. The expected texts
            // are UTF-16, which keeps their accents whatever the narrow encoding is.
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf16(caso.mensagem))) << e.mensagem();
        }
        // The whole document is back in the reader after an error in the item stage.
        EXPECT_EQ(leitor.Leitor.Arquivo, caso.xml);
    }
}

// Elements the reader takes into the model are not reported as unread: the list of known
// elements comes from the rows that read them.
TEST(NFeLeitura, ElementsReadAreNeverReportedAsUnread)
{
    const QString prod = u"<prod><cProd>1</cProd><xProd>Arma</xProd><CFOP>5102</CFOP><qCom>1.0000</qCom><vUnCom>1.00</vUnCom>"
                         u"<vProd>1.00</vProd><arma><tpArma>0</tpArma><nSerie>S1</nSerie><nCano>C7</nCano>"
                         u"<descr>Pistola</descr></arma></prod>"_s;
    // The elements sit deep in optional groups, where a list of known names kept apart from the
    // reading rules could easily miss one.
    const QString imposto = u"<imposto><ICMSUFDest><vBCUFDest>1.00</vBCUFDest><vBCFCPUFDest>2.00</vBCFCPUFDest>"
                            u"<pICMSInterPart>100.0000</pICMSInterPart></ICMSUFDest></imposto>"_s;
    QStringList avisos;
    const TNFe n = ler(documento(u"4.00"_s, QString(),
                                 u"<avulsa><CNPJ>11222333000181</CNPJ><xOrgao>SEFAZ</xOrgao><xAgente>Rui</xAgente></avulsa>"_s
                                     + item(1, prod + imposto)),
                       &avisos);
    // The empty list is the main check; the values below show that the elements were stored and
    // not merely tolerated.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    EXPECT_EQ(n.Avulsa.xAgente, u"Rui"_s);
    ASSERT_EQ(n.Det[0].Prod.arma.Count(), 1);
    EXPECT_EQ(n.Det[0].Prod.arma[0].nCano, u"C7"_s);
    EXPECT_EQ(n.Det[0].Imposto.ICMSUFDest.vBCFCPUFDest, c("2.00"));
}

namespace {

// Every leaf of the document's infNFe and protNFe as "path=value": numbers in one form, texts
// without accents and with single blanks (as our writer writes them), so two documents that
// carry the same data give the same entries whatever their formatting.
QStringList folhas(const QString& xml)
{
    // Attributes are not turned into entries, so Id and item numbers are outside this comparison.
    // On malformed XML the reader reports its end, and the entries gathered so far are returned.
    QXmlStreamReader r(xml);
    QStringList caminho, saida;
    QString texto;
    bool dentro = false;
    // Requires a decimal point, so whole numbers and codes are left alone; otherwise 10 would lose
    // its zero and equal 1.
    static const QRegularExpression numero(u"^-?[0-9]+\\.[0-9]+$"_s);
    // Matches leading zeros followed by one to three digits, which leaves longer identifiers
    // untouched. A code 00 is stripped to an empty text, not to 0, so it still counts as an entry
    // below.
    static const QRegularExpression codigo(u"^0+[0-9]{1,3}$"_s);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Paths start at infNFe or protNFe, whatever wraps them.
            if (r.name() == u"infNFe" || r.name() == u"protNFe") {
                // The path is restarted here, so a bare NF-e and one wrapped with its protocol
                // give the same entries.
                dentro = true;
                caminho.clear();
            }
            caminho << r.name().toString();
            // Clearing at each start tag discards the indentation before a child, so only the text
            // of leaves is left when an element closes.
            texto.clear();
        } else if (r.isCharacters()) {
            // Appended and not assigned, because the parser may hand over one text in several
            // pieces.
            texto += r.text();
        } else if (r.isEndElement()) {
            if (dentro && !texto.trimmed().isEmpty()) {
                QString v = texto.simplified();
                if (numero.match(v).hasMatch()) {
                    // The point stops the loop before it reaches the whole part: 10.50 becomes
                    // 10.5, and 100.00 becomes "100." and then 100 once the point is cut. 0.00
                    // ends as 0 and is left out below.
                    while (v.endsWith(u'0'))
                        v.chop(1);
                    if (v.endsWith(u'.')) v.chop(1);
                } else if (codigo.match(v).hasMatch()) {
                    // Short codes such as a country's: "0230" and "230" are the same code.
                    while (v.startsWith(u'0'))
                        v.remove(0, 1);
                } else {
                    // Our writer keeps printable ASCII only: accents dropped, other signs blank.
                    v = v.normalized(QString::NormalizationForm_D);
                    // Decomposition has split each accented letter into a base letter and a mark,
                    // so removing the marks turns Gerätebau into Geratebau.
                    v.removeIf([](QChar ch) { return ch.category() == QChar::Mark_NonSpacing; });
                    for (QChar& ch : v)
                        if (ch.unicode() > 0x7E) ch = u' ';
                    // The signs just replaced may leave double or trailing blanks, so the text is
                    // simplified a second time.
                    v = v.simplified();
                    // The model keeps a date-time's wall clock; the offset written is the state's.
                    static const QRegularExpression fuso(u"^([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8})[-+][0-9]{2}:[0-9]{2}$"_s);
                    v.replace(fuso, u"\\1"_s);
                }
                // A zero that an optional element carried is no data: our writer leaves it out.
                if (v != u"0") saida << caminho.join(u'/') + u'=' + v;
            }
            // From here to the next protNFe nothing is collected, which keeps the signature out of
            // the comparison.
            if (r.name() == u"infNFe" || r.name() == u"protNFe") dentro = false;
            texto.clear();
            // The path was cleared at infNFe, so the end tags of its wrappers arrive with nothing
            // left to remove.
            if (!caminho.isEmpty()) caminho.removeLast();
        }
    }
    return saida;
}

} // namespace

// The comparison runs one way: entries of the original that the rewritten text lacks are failures,
// while entries that the writer adds are not reported.
TEST(NFeLeitura, NothingOfARealDocumentIsLostOnTheWayBack)
{
    for (const char* nome : {"35180834128745000152550010000474281920007498-nfe.xml",
                             "42210775277525000178550030000266631762885493-procNFe.xml",
                             "NFe35200159594315000157550010000000012062777161.xml", "2017protocoled.xml", "2017signed.xml"}) {
        SCOPED_TRACE(nome);
        const QString original = lerFixture(u"xml/nfe/"_s + QString::fromLatin1(nome));
        ASSERT_FALSE(original.isEmpty());
        TNFe n = ler(original);
        QStringList faltando = folhas(original);
        // Takes out one match per written entry, so repeated data counts: a value found in six
        // items of the original has to be written six times.
        for (const QString& f : folhas(escrever(n, nullptr, true)))
            faltando.removeOne(f);
        // This sample's key says contingency while its ide says normal issue: the key our writer
        // builds from the ide has another check digit.
        if (QString::fromLatin1(nome).startsWith(u"NFe3520")) faltando.removeAll(u"infNFe/ide/cDV=1"_s);
        EXPECT_TRUE(faltando.isEmpty()) << faltando.join(u'\n');
    }
}

// A real document changed the ways other systems write theirs: issued in Amazonas (-04:00),
// leaving at -02:00 and authorised at -02:00, an empty trade code, the protocol's Id, and the
// tax reform's groups this reader does not know.
TEST(NFeLeitura, DocumentoDeOutroSistemaRelidoEReescritoSemPerdas)
{
    QString xml = lerFixture(u"xml/nfe/35180834128745000152550010000474281920007498-nfe.xml"_s);
    ASSERT_FALSE(xml.isEmpty());
    // Works on the shared text and replaces every occurrence. A failed ASSERT leaves only the
    // lambda, so the test carries on already marked as failed.
    const auto trocar = [&xml](const QString& de, const QString& para) {
        ASSERT_TRUE(xml.contains(de)) << de.toStdString();
        xml.replace(de, para);
    };
    // The three times get offsets that differ from the sample's -03:00 and not all from each
    // other, so a single offset applied to the whole document would be noticed.
    trocar(u"<dhEmi>2018-08-07T09:19:15-03:00</dhEmi>"_s, u"<dhEmi>2018-08-07T09:19:15-04:00</dhEmi>"_s);
    trocar(u"<dhSaiEnt>2018-08-07T09:19:15-03:00</dhSaiEnt>"_s, u"<dhSaiEnt>2018-08-07T10:19:15-02:00</dhSaiEnt>"_s);
    trocar(u"<dhRecbto>2018-08-07T09:19:31-03:00</dhRecbto>"_s, u"<dhRecbto>2018-08-07T11:19:31-02:00</dhRecbto>"_s);
    trocar(u"<infProt>"_s, u"<infProt Id=\"ID135180527657478\">"_s);
    // The two codes are emptied in different notations, a pair of tags here and a self-closing tag
    // next, and both must read as present but empty.
    trocar(u"<cEAN>7897846902086</cEAN>"_s, u"<cEAN></cEAN>"_s);
    trocar(u"<cEANTrib>7897846902086</cEANTrib>"_s, u"<cEANTrib/>"_s);
    // One item's IBS/CBS and selective tax, the totals of both and the government purchase.
    const QString ibscbs = u"<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS><vBCIS>50.60</vBCIS>"
                           u"<pIS>1.00</pIS><vIS>0.51</vIS></IS>"
                           u"<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>50.60</vBC>"
                           u"<gIBSUF><pIBSUF>0.10</pIBSUF><vIBSUF>0.05</vIBSUF></gIBSUF>"
                           u"<gIBSMun><pIBSMun>0.00</pIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun>"
                           u"<vIBS>0.05</vIBS><gCBS><pCBS>0.90</pCBS><vCBS>0.46</vCBS></gCBS></gIBSCBS></IBSCBS>"
                           u"</imposto>"_s;
    // The first closing tag belongs to the first item. The ten characters replaced are the tag
    // itself, and the inserted text ends with the same tag to keep the XML well formed.
    const qsizetype primeiroImposto = xml.indexOf(u"</imposto>"_s);
    xml.replace(primeiroImposto, 10, ibscbs);
    // 347.28 plus 0.51 makes the 347.79 given as the new total, while vNF keeps its old value and
    // must still read as such.
    trocar(u"</ICMSTot>"_s, u"</ICMSTot><ISTot><vIS>0.51</vIS></ISTot><IBSCBSTot><vBCIBSCBS>50.60</vBCIBSCBS>"
                            u"<gIBS><vIBS>0.05</vIBS></gIBS><gCBS><vCBS>0.46</vCBS></gCBS></IBSCBSTot>"
                            u"<vNFTot>347.79</vNFTot>"_s);
    trocar(u"</verProc>"_s, u"</verProc><gCompraGov><tpEnteGov>1</tpEnteGov><pRedutor>0.00</pRedutor></gCompraGov>"_s);

    QStringList avisos;
    TNFe n = ler(xml, &avisos);
    // The list is compared exactly: one entry for each unread leaf, in document order, with its
    // path from the root. Zero values such as pIBSMun are reported as well, since what matters is
    // that the element was there.
    EXPECT_EQ(avisos, QStringList({
                          u"Elemento não lido: nfeProc/NFe/infNFe/ide/gCompraGov/tpEnteGov"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/ide/gCompraGov/pRedutor"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IS/CSTIS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IS/cClassTribIS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IS/vBCIS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IS/pIS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IS/vIS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/CST"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/cClassTrib"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/vBC"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/gIBSUF/pIBSUF"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/gIBSUF/vIBSUF"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/gIBSMun/pIBSMun"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/gIBSMun/vIBSMun"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/vIBS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/gCBS/pCBS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/det[1]/imposto/IBSCBS/gIBSCBS/gCBS/vCBS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/total/ISTot/vIS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/total/IBSCBSTot/vBCIBSCBS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/vIBS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/total/IBSCBSTot/gCBS/vCBS"_s,
                          u"Elemento não lido: nfeProc/NFe/infNFe/total/vNFTot"_s,
                      }));
    // What the reader knows of the same document still reads.
    EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, c("50.60"));
    // The unknown groups bring their own vBC, vIS and totals, and none of them may end up in the
    // fields the reader does know.
    EXPECT_EQ(n.Total.ICMSTot.vNF, c("347.28"));

    const QString reescrito = escrever(n, nullptr, true);
    // The offsets have to survive the trip as they were read; a writer that used the zone of the
    // issuer's state would give -03:00 here.
    EXPECT_TRUE(reescrito.contains(u"<dhEmi>2018-08-07T09:19:15-04:00</dhEmi>"_s)) << reescrito.left(1500).toStdString();
    EXPECT_TRUE(reescrito.contains(u"<dhSaiEnt>2018-08-07T10:19:15-02:00</dhSaiEnt>"_s));
    EXPECT_TRUE(reescrito.contains(u"<dhRecbto>2018-08-07T11:19:31-02:00</dhRecbto>"_s));
    EXPECT_TRUE(reescrito.contains(u"<infProt Id=\"ID135180527657478\">"_s));
    // The codes were empty in the source, so the writer must repeat them empty and not put in its
    // usual text.
    EXPECT_FALSE(reescrito.contains(u"SEM GTIN"_s));
    // Either notation of an empty element is accepted, as both are the same in XML.
    EXPECT_TRUE(reescrito.contains(u"<cEAN></cEAN>"_s) || reescrito.contains(u"<cEAN/>"_s));
    EXPECT_TRUE(reescrito.contains(u"<cEANTrib></cEANTrib>"_s) || reescrito.contains(u"<cEANTrib/>"_s));
    EXPECT_EQ(juizEsquema(reescrito, u"procNFe_v4.00.xsd"_s), QString());

    // A new document with no trade code still says "SEM GTIN", and takes its issuer's zone.
    TNFe novo = ler(escrever(n, nullptr, true));
    // These flags record that the source had empty elements; with both cleared the item is treated
    // as one that simply has no code.
    novo.Det[0].Prod.cEANVazio = novo.Det[0].Prod.cEANTribVazio = false;
    // The model keeps the offset apart from the wall clock in dEmi, so clearing it leaves the time
    // unchanged and makes the writer choose the zone.
    novo.Ide.dEmiFuso.clear();
    const QString novoTexto = escrever(novo, nullptr, true);
    EXPECT_TRUE(novoTexto.contains(u"<cEAN>SEM GTIN</cEAN>"_s));
    // Checks only that the -04:00 of the source is gone; the zone that replaces it is not
    // compared.
    EXPECT_FALSE(novoTexto.contains(u"<dhEmi>2018-08-07T09:19:15-04:00</dhEmi>"_s));
}
