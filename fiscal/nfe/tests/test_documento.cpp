// Whole documents of both models, judged by the official schema, and the frame rules of the writer.
#include "testsupport/juizes.h"
#include "documentos.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/nfe/document/nfew.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// Runs one writer over nfe and hands back its text. Both out pointers may be null; ok takes the
// result of GerarXml and alertas the list the writer gathered. The note is not const because the
// writer also writes into the model, so a caller's note may differ after the call. The results are
// copied out of w before it goes out of scope.
QString escrever(TNFe& nfe, bool* ok = nullptr, QStringList* alertas = nullptr)
{
    TNFeW w(nfe);
    const bool r = w.GerarXml();
    if (ok) *ok = r;
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

// Fills every optional group the layout allows, so one document exercises them all.
void preencherTudo(TNFe& n)
{
    n.Ide.dSaiEnt = QDateTime(QDate(2026, 7, 15), QTime(14, 0, 0));
    // Three kinds of reference, one per entry: an access key, an older paper note given by its
    // fields, and a receipt printer coupon. Each reference from New() is used up before the next
    // New() on the same list.
    TNFrefCollectionItem& r1 = n.Ide.NFref.New();
    r1.refNFe = QStringLiteral("35180834128745000152550010000474281920007498");
    TNFrefCollectionItem& r2 = n.Ide.NFref.New();
    r2.RefNF.cUF = 35;
    r2.RefNF.AAMM = QStringLiteral("2506");
    r2.RefNF.CNPJ = QStringLiteral("11222333000181");
    r2.RefNF.modelo = 1;
    r2.RefNF.serie = 1;
    r2.RefNF.nNF = 77;
    TNFrefCollectionItem& r3 = n.Ide.NFref.New();
    r3.RefECF.modelo = TpcnECFModRef::ECFModRef2D;
    r3.RefECF.nECF = QStringLiteral("1");
    r3.RefECF.nCOO = QStringLiteral("123");

    n.Retirada.CNPJCPF = QStringLiteral("11222333000181");
    n.Retirada.xLgr = QStringLiteral("Rua do Depósito");
    n.Retirada.nro = QStringLiteral("5");
    n.Retirada.xBairro = QStringLiteral("Brás");
    n.Retirada.cMun = 3550308;
    n.Retirada.xMun = QStringLiteral("São Paulo");
    n.Retirada.UF = QStringLiteral("SP");
    // The copy has to follow the filling of Retirada. Entrega then differs in street and IE alone,
    // which is enough to tell the two groups apart in the text.
    n.Entrega = n.Retirada;
    n.Entrega.xLgr = QStringLiteral("Rua da Entrega");
    n.Entrega.IE = QStringLiteral("ISENTO");
    n.autXML.New().CNPJCPF = QStringLiteral("12345678909");

    // Extends the item that documentoBase already made, so the base note must hold at least one.
    TDetCollectionItem& d = n.Det[0];
    d.Prod.cEAN = QStringLiteral("7891000315507");
    d.Prod.cEANTrib = QStringLiteral("7891000315507");
    d.Prod.CEST = QStringLiteral("17.001.00");
    d.Prod.indEscala = TpcnIndEscala::ieRelevante;
    d.Prod.rastro.New() = {QStringLiteral("L1"), *Currency::parse(u"2"), QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2027, 1, 1), QTime()), {}};
    d.Prod.vDesc = *Currency::parse(u"0.50");
    d.Imposto.vTotTrib = *Currency::parse(u"3.10");
    d.Imposto.IPI.cEnq = QStringLiteral("999");
    d.Imposto.IPI.CST = TpcnCstIpi::ipi50;
    d.Imposto.IPI.vBC = *Currency::parse(u"10.50");
    d.Imposto.IPI.pIPI = *Currency::parse(u"5");
    // 5% of 10.50 is 0.525, rounded to 0.53.
    d.Imposto.IPI.vIPI = *Currency::parse(u"0.53");
    d.Imposto.ICMSUFDest.vBCUFDest = *Currency::parse(u"10.50");
    d.Imposto.ICMSUFDest.pICMSUFDest = *Currency::parse(u"18");
    d.Imposto.ICMSUFDest.pICMSInter = *Currency::parse(u"12");
    d.Imposto.ICMSUFDest.pICMSInterPart = *Currency::parse(u"100");
    // 18% less 12% leaves 6%; on 10.50 that is 0.63, and the 100 above gives the whole share to
    // the destination.
    d.Imposto.ICMSUFDest.vICMSUFDest = *Currency::parse(u"0.63");
    d.infAdProd = QStringLiteral("Lote especial");
    d.obsCont = {QStringLiteral("Cor"), QStringLiteral("Azul")};

    n.Transp.modFrete = TpcnModalidadeFrete::mfContaDestinatario;
    n.Transp.Transporta.CNPJCPF = QStringLiteral("11222333000181");
    n.Transp.Transporta.xNome = QStringLiteral("Transportes Rápidos");
    n.Transp.Transporta.IE = QStringLiteral("ISENTO");
    n.Transp.Transporta.UF = QStringLiteral("SP");
    n.Transp.veicTransp = {QStringLiteral("ABC1D23"), QStringLiteral("SP"), {}};
    n.Transp.Reboque.New() = {QStringLiteral("XYZ9876"), QStringLiteral("SP"), {}};
    TVolCollectionItem& vol = n.Transp.Vol.New();
    vol.qVol = 2;
    vol.esp = QStringLiteral("CAIXA");
    vol.pesoL = *Currency::parse(u"12.5");
    vol.Lacres.New().nLacre = QStringLiteral("L-01");

    n.Cobr.Fat = {QStringLiteral("4242"), *Currency::parse(u"10.50"), {}, *Currency::parse(u"10.50")};
    n.Cobr.Dup.New() = {QStringLiteral("001"), QDateTime(QDate(2026, 8, 15), QTime()), *Currency::parse(u"10.50")};
    // Drops the payments of the base note, so the card payment below is the sole one.
    n.pag.Clear();
    TpagCollectionItem& p = n.pag.New();
    p.indPag = TpcnIndicadorPagamento::ipPrazo;
    p.tPag = TpcnFormaPagamento::fpCartaoCredito;
    p.vPag = *Currency::parse(u"10.50");
    // tPag was set to the credit card kind just above, so this yields tiPagNaoIntegrado.
    p.tpIntegra = TpcnFormaPagamento::fpCartaoCredito == p.tPag ? TtpIntegra::tiPagNaoIntegrado : TtpIntegra::tiNaoInformado;
    p.CNPJ = QStringLiteral("11222333000181");
    p.tBand = TpcnBandeiraCartao::bcVisa;
    p.cAut = QStringLiteral("A1B2");
    n.pag.vTroco = Currency();
    // The indicator announces an intermediary and infIntermed names it; change the two together.
    n.Ide.indIntermed = TindIntermed::iiOperacaoComIntermediador;
    n.infIntermed = {QStringLiteral("11222333000181"), QStringLiteral("loja-do-joao")};
    // Carries both an ampersand and an accent on purpose: the test expects "&amp;" and "rapida" in
    // the text.
    n.InfAdic.infCpl = QStringLiteral("Pedido 77 & entrega rápida");
    n.InfAdic.obsCont.New() = {QStringLiteral("Vendedor"), QStringLiteral("Maria")};
    n.InfAdic.procRef.New() = {QStringLiteral("PROC-1"), TpcnIndicadorProcesso::ipSEFAZ, TtpAto::taTermoAcordo};
    n.compra.xPed = QStringLiteral("PED-9");
    n.exporta = {{}, {}, QStringLiteral("SP"), QStringLiteral("Porto de Santos"), QStringLiteral("Santos")};
    n.cana.safra = QStringLiteral("2025/2026");
    n.cana.ref = QStringLiteral("07/2026");
    n.cana.fordia.New() = {1, *Currency::parse(u"10.5")};
    n.cana.qTotMes = 10.5;
    n.cana.qTotAnt = 100;
    // The cane figures agree with one another: 10.5 of the month plus 100 before gives 110.5, and
    // 50 less a deduction of 1 gives 49.
    n.cana.qTotGer = 110.5;
    n.cana.deduc.New() = {QStringLiteral("Taxa"), *Currency::parse(u"1")};
    n.cana.vFor = *Currency::parse(u"50");
    n.cana.vTotDed = *Currency::parse(u"1");
    n.cana.vLiqFor = *Currency::parse(u"49");
    // The note has one item, so these totals repeat that item's amounts. A changed item value
    // above needs the same change here.
    n.Total.ICMSTot.vIPI = *Currency::parse(u"0.53");
    n.Total.ICMSTot.vDesc = *Currency::parse(u"0.50");
    n.Total.ICMSTot.vICMSUFDest = *Currency::parse(u"0.63");
    n.Total.ICMSTot.vTotTrib = *Currency::parse(u"3.10");
}

} // namespace

TEST(NFeDocumento, BothModelsPassTheOfficialSchemaAndReportWritten)
{
    // The schema verdict comes from xmllint, so its absence is dealt with before a document is
    // built.
    if (!xmllintDisponivel()) QUOREL_JUIZ_AUSENTE() << "xmllint ausente";
    for (int modelo : {55, 65}) {
        SCOPED_TRACE(modelo);
        TNFe n = documentoBase(modelo);
        // The official schema requires a Signature element, so an unsigned note would be refused
        // whatever the rest of it holds.
        assinaturaFicticia(n);
        bool ok = false;
        QStringList alertas;
        const QString xml = escrever(n, &ok, &alertas);
        EXPECT_TRUE(ok) << alertas.join(u'\n').toStdString();
        // An empty string stands for acceptance. Comparing with it, instead of testing a flag,
        // puts the validator's own message in the failure output.
        EXPECT_EQ(validarEsquema(xml, QStringLiteral("nfe_v4.00.xsd")), QString()) << xml.toStdString();
    }
}

TEST(NFeDocumento, EveryOptionalGroupFilledStillPassesTheSchema)
{
    if (!xmllintDisponivel()) QUOREL_JUIZ_AUSENTE() << "xmllint ausente";
    TNFe n = documentoBase(55);
    preencherTudo(n);
    assinaturaFicticia(n);
    // Built by hand and not through escrever, because IdCSRT and CSRT belong to the writer and
    // must be set before GerarXml.
    TNFeW w(n);
    w.IdCSRT = 1;
    w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    const bool ok = w.GerarXml();
    const QString xml = w.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(ok) << w.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_EQ(validarEsquema(xml, QStringLiteral("nfe_v4.00.xsd")), QString()) << xml.toStdString();
    // The layout is a sequence, so the order counts as much as the presence. A new optional group
    // filled in preencherTudo needs its place in this list.
    EXPECT_EQ(filhos(xml, QStringLiteral("infNFe")),
              (QStringList {u"ide"_s, u"emit"_s, u"dest"_s, u"retirada"_s, u"entrega"_s, u"autXML"_s, u"det"_s,
                            u"total"_s, u"transp"_s, u"cobr"_s, u"pag"_s, u"infIntermed"_s, u"infAdic"_s,
                            u"exporta"_s, u"compra"_s, u"cana"_s, u"infRespTec"_s}));
    // The quantity 10.5 is padded to ten decimal places.
    EXPECT_TRUE(xml.contains(u"<forDia dia=\"1\"><qtde>10.5000000000</qtde></forDia>"));
    // Free text is escaped, never spliced raw into the document.
    EXPECT_TRUE(xml.contains(u"<infCpl>Pedido 77 &amp; entrega rapida</infCpl>"));
    // This name comes from documentoBase, not from preencherTudo.
    EXPECT_TRUE(xml.contains(u"<xFant>Mercearia &amp; Cia</xFant>"));
    const QString hash = trecho(xml, u"<hashCSRT>"_s, u"</hashCSRT>"_s);
    // trecho returns the two tags along with the content, hence their length in the sum. The 28
    // Base64 characters ending in one "=" hold 20 bytes, the size of a SHA-1 digest. The check
    // covers the form of the hash, not its value.
    EXPECT_EQ(hash.size(), u"<hashCSRT></hashCSRT>"_s.size() + 28);
    EXPECT_TRUE(hash.endsWith(u"=</hashCSRT>"));
}
