// The NF-e reader: round trips through the writer, real documents, and the rules of the pass.
#include "apoio_leitura.h"

#include "base/errors.h"
#include "fiscal/nfe/nfer.h"
#include "fiscal/nfe/nfew.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// faturaOpcional: a supplier's document may leave out the invoice number, which our own
// documents always write.
QString escrever(TNFe& nfe, QStringList* alertas = nullptr, bool faturaOpcional = false)
{
    TNFeW w(nfe);
    w.Opcoes.CamposFatObrigatorios = !faturaOpcional;
    w.GerarXml();
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

TNFe ler(const QString& xml, QStringList* avisos = nullptr)
{
    TNFe n;
    TNFeR r(n);
    r.Leitor.Arquivo = xml;
    EXPECT_TRUE(r.LerXml());
    if (avisos) *avisos = r.Avisos;
    return n;
}

// A document that carries most optional groups, several items and lists of two, so a round trip
// passes through nearly every reading rule.
TNFe documentoCheio()
{
    TNFe n = documentoBase(55);
    n.Ide.dSaiEnt = QDateTime(QDate(2026, 7, 15), QTime(14, 0, 0));
    n.Ide.NFref.New().refNFe = u"35180834128745000152550010000474281920007498"_s;
    TNFrefCollectionItem& rp = n.Ide.NFref.New();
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
    di.adi.New() = {2, 2, u"FAB2"_s, {}, {}};
    d1.Prod.rastro.New() = {u"L1"_s, c("2"), QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2027, 1, 1), QTime()), {}};
    d1.Imposto.vTotTrib = c("3.10");
    d1.Imposto.IPI.cEnq = u"999"_s;
    d1.Imposto.IPI.CST = TpcnCstIpi::ipi50;
    d1.Imposto.IPI.vBC = c("10.50");
    d1.Imposto.IPI.pIPI = c("5");
    d1.Imposto.IPI.vIPI = c("0.53");
    d1.infAdProd = u"Lote especial"_s;
    d1.obsCont = {u"Cor"_s, u"Azul"_s};

    // Second item, numbered 3, under the ICMS 10 shared variant with fuel.
    TDetCollectionItem& d3 = novoItem(n, 3);
    d3.Prod.CFOP = u"5656"_s;
    d3.Prod.comb.cProdANP = 210203001;
    d3.Prod.comb.descANP = u"GLP"_s;
    d3.Prod.comb.pGLP = c("50");
    d3.Prod.comb.pGNn = c("25");
    d3.Prod.comb.pGNi = c("25");
    d3.Prod.comb.vPart = c("3");
    d3.Prod.comb.UFcons = u"SP"_s;
    d3.Prod.comb.encerrante = {1, 2, 3, c("100"), c("110")};
    TICMS& i3 = d3.Imposto.ICMS;
    i3.CST = TpcnCSTIcms::cstPart10;
    i3.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    i3.pBCOp = c("100");
    i3.UFST = u"SP"_s;
    i3.vBCST = c("10.50");
    i3.pICMSST = c("18");
    i3.vICMSST = c("0.10");

    // Third item, numbered 2, under ICMS 60 with what was withheld before.
    TDetCollectionItem& d2 = novoItem(n, 2);
    d2.Imposto.ICMS = TICMS();
    d2.Imposto.ICMS.orig = TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta;
    d2.Imposto.ICMS.CST = TpcnCSTIcms::cst60;
    d2.Imposto.ICMS.vBCSTRet = c("8.00");
    d2.Imposto.ICMS.pST = c("18");
    d2.Imposto.ICMS.vICMSSTRet = c("1.44");
    d2.Prod.IndTot = TpcnIndicadorTotal::itNaoSomaTotalNFe;

    n.Transp.modFrete = TpcnModalidadeFrete::mfContaDestinatario;
    n.Transp.Transporta = {u"11222333000181"_s, u"Transportes Rapidos"_s, u"ISENTO"_s, {}, {}, u"SP"_s};
    n.Transp.veicTransp = {u"ABC1D23"_s, u"SP"_s, {}};
    n.Transp.Reboque.New() = {u"XYZ9876"_s, u"SP"_s, {}};
    n.Transp.Reboque.New() = {u"XYZ9877"_s, u"RJ"_s, {}};
    TVolCollectionItem& vol = n.Transp.Vol.New();
    vol.qVol = 2;
    vol.esp = u"CAIXA"_s;
    vol.pesoL = c("12.5");
    vol.pesoB = c("13.125");
    vol.Lacres.New().nLacre = u"L-01"_s;
    vol.Lacres.New().nLacre = u"L-02"_s;
    n.Transp.Vol.New().qVol = 1;

    n.Cobr.Fat = {u"4242"_s, c("10.50"), {}, c("10.50")};
    n.Cobr.Dup.New() = {u"001"_s, QDateTime(QDate(2026, 8, 15), QTime()), c("5.25")};
    n.Cobr.Dup.New() = {u"002"_s, QDateTime(QDate(2026, 9, 15), QTime()), c("5.25")};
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
    n.pag.vTroco = c("5.00");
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
    n.cana.fordia.New() = {1, c("10.5")};
    n.cana.fordia.New() = {2, c("3")};
    n.cana.qTotMes = 13.5;
    n.cana.qTotAnt = 100;
    n.cana.qTotGer = 113.5;
    n.cana.deduc.New() = {u"Taxa"_s, c("1")};
    n.cana.vFor = c("50");
    n.cana.vTotDed = c("1");
    n.cana.vLiqFor = c("49");
    n.Total.ICMSTot.vIPI = c("0.53");
    n.Total.ICMSTot.vTotTrib = c("3.10");
    n.Total.ICMSTot.vST = c("0.10");
    assinaturaFicticia(n);
    n.signature.URI = u"#NFe"_s;
    return n;
}

} // namespace

TEST(NFeLeitura, WriteReadWriteGivesTheSameTextAndTheValues)
{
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
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n');
        const QString xml2 = escrever(lido);
        EXPECT_EQ(xml2, xml1);
        EXPECT_EQ(juizEsquema(xml2, u"nfe_v4.00.xsd"_s), QString());
    }

    TNFe cheio = documentoCheio();
    TNFe lido = ler(escrever(cheio));
    EXPECT_TRUE(lido.infNFe.ID.startsWith(u"NFe35"));
    EXPECT_DOUBLE_EQ(lido.infNFe.Versao(), 4.0);
    EXPECT_EQ(relogio(lido.Ide.dEmi), u"2026-07-15 10:30:00"_s);
    ASSERT_EQ(lido.Det.Count(), 3);
    // Items keep their numbers in document order, whatever the numbers.
    EXPECT_EQ(lido.Det[0].Prod.nItem, 1);
    EXPECT_EQ(lido.Det[1].Prod.nItem, 3);
    EXPECT_EQ(lido.Det[2].Prod.nItem, 2);
    EXPECT_EQ(lido.Det[0].Prod.DI[0].adi.Count(), 2);
    EXPECT_EQ(lido.Det[0].Prod.DI[0].adi[1].cFabricante, u"FAB2"_s);
    EXPECT_EQ(lido.Det[0].Imposto.IPI.CST, TpcnCstIpi::ipi50);
    EXPECT_EQ(lido.Det[0].obsCont.xTexto, u"Azul"_s);
    EXPECT_EQ(lido.Det[1].Imposto.ICMS.CST, TpcnCSTIcms::cstPart10);
    EXPECT_EQ(lido.Det[1].Prod.comb.encerrante.vEncFin, c("110"));
    EXPECT_EQ(lido.Det[2].Imposto.ICMS.CST, TpcnCSTIcms::cst60);
    EXPECT_EQ(lido.Det[2].Imposto.ICMS.vICMSSTRet, c("1.44"));
    EXPECT_EQ(lido.Det[2].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta);
    EXPECT_EQ(lido.Det[2].Prod.IndTot, TpcnIndicadorTotal::itNaoSomaTotalNFe);
    EXPECT_EQ(lido.Ide.NFref[1].RefNFP.modelo, u"4"_s);
    EXPECT_EQ(lido.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(lido.Transp.Vol[1].Lacres.Count(), 0);
    EXPECT_EQ(lido.Transp.Vol[0].pesoB, c("13.125"));
    EXPECT_EQ(lido.pag.Count(), 2);
    EXPECT_EQ(lido.pag.vTroco, c("5"));
    EXPECT_EQ(lido.pag[0].tBand, TpcnBandeiraCartao::bcElo);
    EXPECT_EQ(lido.InfAdic.infCpl, u"Pedido 77 & entrega"_s);
    EXPECT_EQ(lido.InfAdic.obsCont[1].xCampo, u"Caixa"_s);
    EXPECT_EQ(lido.cana.fordia[1].dia, 2);
    EXPECT_DOUBLE_EQ(lido.cana.qTotGer, 113.5);
    EXPECT_EQ(lido.signature.DigestValue, u"2jmj7l5rSw0yVb/vlWAYkK/YBwk="_s);
}

TEST(NFeLeitura, RealDocumentsAreReadWithoutLossAndRewrittenValid)
{
    {
        SCOPED_TRACE("nfeProc 4.00 de SP com seis itens");
        const QString xml = lerFixture(u"xml/nfe/35180834128745000152550010000474281920007498-nfe.xml"_s);
        ASSERT_FALSE(xml.isEmpty());
        QStringList avisos;
        TNFe n = ler(xml, &avisos);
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
        const QString reescrito = escrever(n, nullptr, true);
        EXPECT_TRUE(reescrito.contains(u"Id=\"NFe35180834128745000152550010000474281920007498\""));
        EXPECT_EQ(juizEsquema(reescrito, u"procNFe_v4.00.xsd"_s), QString());
    }
    {
        SCOPED_TRACE("nfeProc 4.00 de SC para o exterior");
        const QString xml = lerFixture(u"xml/nfe/42210775277525000178550030000266631762885493-procNFe.xml"_s);
        ASSERT_FALSE(xml.isEmpty());
        TNFe n = ler(xml);
        EXPECT_EQ(n.Ide.cUF, 42);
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
        EXPECT_EQ(n.procNFe.nProt, QString());
    }
    for (const char* nome : {"2017protocoled.xml", "2017signed.xml"}) {
        SCOPED_TRACE(nome);
        const QString xml = lerFixture(u"xml/nfe/"_s + QString::fromLatin1(nome));
        ASSERT_FALSE(xml.isEmpty());
        TNFe n = ler(xml);
        EXPECT_DOUBLE_EQ(n.infNFe.Versao(), 3.10);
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
