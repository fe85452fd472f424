// The processed document and the golden documents of layouts 2.00 and 3.00.
#include "testsupport/fontes.h"
#include "comum.h"

#include "fiscal/core/fiscalutil.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::cte;
using namespace cte_teste;

namespace {

// The key in it has model 57, yet the same protocol goes round the 67 and 64 documents too. With
// both texts handed over in memory GerarXML does not compare the keys, so one protocol serves the
// three cases.
const QString kProt = QStringLiteral(
    "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS1</verAplic>"
    "<chCTe>43261278408960000182570010000000041123456786</chCTe><dhRecbto>2026-12-12T10:31:00-03:00</dhRecbto>"
    "<nProt>143260000000001</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
    "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>");

// The 4 asks for layout 4.00; the golden documents below pass 2 and 3. The declaration in front
// lets the envelope test see it removed, as a second one inside the wrapper would not be
// well-formed XML.
QString documentoAssinado(int modelo)
{
    TCTe m;
    preencher(m, modelo, 4);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + escrever(m);
}

// Opening with WriteOnly empties an existing file, and the destructor closes it. The ASSERT needs
// a void function and leaves only this one: the caller goes on after a failed open, with the
// failure on record.
void gravar(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
}

} // namespace

TEST(CTeProc, EnvelopePorModeloEmTornoDoDocumento)
{
    // The wrapper follows from digits 21 and 22 of the document's key, the model; the test never
    // hands the model to TProcCTe itself.
    const struct {
        int modelo;
        const char* envelope;
        const char* raiz;
        const char* esquema;
    } casos[] = {
        {57, "cteProc", "CTe", "procCTe_v4.00.xsd"},
        {67, "cteOSProc", "CTeOS", "procCTeOS_v4.00.xsd"},
        {64, "GTVeProc", "GTVe", "procGTVe_v4.00.xsd"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        TProcCTe p;
        p.XML_CTe = documentoAssinado(c.modelo);
        p.XML_prot = kProt;
        p.Versao = QStringLiteral("4.00");
        ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        const QString& x = p.Gerador.ArquivoFormatoXML;
        const QString env = QString::fromLatin1(c.envelope);
        EXPECT_TRUE(x.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + env
                                 + QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><")
                                 + QString::fromLatin1(c.raiz) + QStringLiteral(" xmlns=")));
        EXPECT_EQ(x.count(u"<?xml"), 1); // the document's own declaration stays out
        EXPECT_TRUE(x.endsWith(kProt + QStringLiteral("</") + env + u'>'));
        EXPECT_EQ(p.chCTe.size(), 44);
        EXPECT_EQ(validar(x, QString::fromLatin1(c.esquema)), QString());
    }
    // A key whose model digits are no number gives the CT-e wrapper.
    TProcCTe p;
    // After the CTe prefix come 20 good digits, 43 2612 78408960000182, and then XX where the
    // model belongs.
    p.XML_CTe = QStringLiteral("<CTe xmlns=\"x\"><infCte Id=\"CTe43261278408960000182XX\"/></CTe>");
    p.XML_prot = kProt;
    EXPECT_TRUE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.contains(u"<cteProc versao"));
}

TEST(CTeProc, UmaEntradaSoFalhaELimpaASaida)
{
    TProcCTe p;
    // Left-over text, so that an empty result proves that the failed call cleared it.
    p.Gerador.ArquivoFormatoXML = QStringLiteral("<texto anterior/>");
    p.XML_CTe = documentoAssinado(57);
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
    ASSERT_EQ(p.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(p.Gerador.ListaDeAlertas.first().contains(u"PROTOCOLO/CTe(Numero do protocolo) - Nenhum valor informado"));

    p.XML_CTe.clear();
    p.XML_prot = kProt;
    p.Gerador.ArquivoFormatoXML = QStringLiteral("<texto anterior/>");
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
    // The object still had the PROTOCOLO alert from the first call. Finding the key alert in first
    // place shows that GerarXML starts its list afresh.
    EXPECT_TRUE(p.Gerador.ListaDeAlertas.first().contains(u"ID/CTe(Numero da chave do CTe) - Nenhum valor informado"));

    // A document whose root cannot be found is no processed document either.
    p.XML_CTe = QStringLiteral("<CTe><infCte Id=\"CTe43261278408960000182570010000000041123456786\"/></CTe>");
    // Both inputs are filled and the key is whole; what this CTe tag lacks, against the one that
    // passes in the test above, is the xmlns attribute.
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
}

TEST(CTeProc, ModoArquivoComRespostaDeConsultaERecibo)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("cte.xml"));
    gravar(doc, documentoAssinado(57));
    const QString consulta = dir.filePath(QStringLiteral("sit.xml"));
    // The answer holds two numbers, 143 in the authorisation and 999 in the cancellation, under an
    // outer cStat of 101. Both carry the key K, which is not the document's, and the call must
    // still succeed: a consult answer is not matched by key, unlike the receipt further down.
    gravar(consulta, QStringLiteral("<retConsSitCTe versao=\"4.00\"><tpAmb>2</tpAmb><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo>"
                                    "<protCTe versao=\"4.00\"><infProt Id=\"CTe143\"><tpAmb>2</tpAmb><verAplic>RS1</verAplic><chCTe>K</chCTe>"
                                    "<dhRecbto>2026-12-12T10:31:00-03:00</dhRecbto><nProt>143</nProt><digVal>D</digVal><cStat>100</cStat>"
                                    "<xMotivo>Autorizado</xMotivo></infProt></protCTe>"
                                    "<infCanc Id=\"ID999\"><tpAmb>2</tpAmb><verAplic>RS2</verAplic><chCTe>K</chCTe><dhRecbto>2026-12-13T08:00:00-03:00</dhRecbto>"
                                    "<nProt>999</nProt><digVal>D</digVal><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo></infCanc>"
                                    "</retConsSitCTe>"));
    TProcCTe p;
    p.PathCTe = doc;
    p.PathRetConsSitCTe = consulta;
    p.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    // A cancelled document takes its protocol from the cancellation.
    EXPECT_TRUE(p.XML_prot.startsWith(u"<protCTe versao=\"4.00\"><infProt Id=\"ID999\"><tpAmb>2</tpAmb><verAplic>RS2</verAplic>"));
    EXPECT_TRUE(p.XML_prot.contains(u"<nProt>999</nProt>"));
    EXPECT_FALSE(p.XML_prot.contains(u"infFisco"));

    // A receipt answer with three protocols, the third for this document.
    const QString recibo = dir.filePath(QStringLiteral("rec.xml"));
    // GerarXML filled chCTe from the document, so this line has to stay after the first call. The
    // key goes into the third protocol of the receipt; the first two, with keys 1 and 2, must be
    // passed over, or nProt would not be 777.
    const QString chave = p.chCTe;
    gravar(recibo, QStringLiteral("<retConsReciCTe>"
                                  "<protCTe><infProt><chCTe>1</chCTe><nProt>1</nProt></infProt></protCTe>"
                                  "<protCTe><infProt><chCTe>2</chCTe><nProt>2</nProt></infProt></protCTe>"
                                  "<protCTe><infProt><chCTe>")
               + chave + QStringLiteral("</chCTe><nProt>777</nProt></infProt></protCTe></retConsReciCTe>"));
    TProcCTe r;
    r.PathCTe = doc;
    r.PathRetConsReciCTe = recibo;
    r.Versao = QStringLiteral("4.00");
    EXPECT_TRUE(r.GerarXML()) << r.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_EQ(r.nProt, u"777");
    EXPECT_TRUE(r.Gerador.ArquivoFormatoXML.contains(u"<nProt>777</nProt></infProt></protCTe></cteProc>"));

    TProcCTe faltando;
    // Neither file exists, and both alerts are expected: the missing document must not keep the
    // answer from being looked for.
    faltando.PathCTe = dir.filePath(QStringLiteral("nao-existe.xml"));
    faltando.PathRetConsSitCTe = dir.filePath(QStringLiteral("nem-esta.xml"));
    EXPECT_FALSE(faltando.GerarXML());
    EXPECT_TRUE(faltando.Gerador.ListaDeAlertas.join(u'\n').contains(u"CTe(CTe) - Arquivo não encontrado"));
    EXPECT_TRUE(faltando.Gerador.ListaDeAlertas.join(u'\n').contains(u"SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado"));
}

// ---- Golden documents of the older layouts ------------------------------------------------------

namespace {

// A road CT-e in layout 2.00. preencher sets the base document and has to run first; what follows
// adds groups or overwrites fields. The golden test compares text and does not validate by schema,
// so a field added here that reaches the output calls for a new reference file.
void documentoRodoviarioV2(TCTe& m)
{
    preencher(m, 57, 2);
    m.ide.forPag = TpcteFormaPagamento::fpAPagar;
    // tmOutros stands for a payer who is none of the parties already in the document, so toma4
    // carries its own name, tax number and address. The address is a copy of what the recipient
    // holds after preencher.
    m.ide.toma4.toma = TpcteTomador::tmOutros;
    m.ide.toma4.CNPJCPF = QStringLiteral("12345678909");
    m.ide.toma4.IE = QStringLiteral("ISENTO");
    m.ide.toma4.xNome = QStringLiteral("TOMADOR PESSOA FISICA");
    m.ide.toma4.enderToma = m.dest.enderDest;
    TCompl& c = m.Compl;
    c.xCaracAd = QStringLiteral("CARGA SECA");
    c.fluxo.xOrig = QStringLiteral("PUN");
    c.fluxo.pass.New().xPass = QStringLiteral("CNV");
    c.fluxo.xDest = QStringLiteral("UVA");
    c.Entrega.TipoData = TpcteTipoDataPeriodo::tdNaData;
    c.Entrega.comData.tpPer = TpcteTipoDataPeriodo::tdNaData;
    // With a valid date and a null QTime, QDateTime takes midnight. The dates without a clock time
    // in these builders are written this way.
    c.Entrega.comData.dProg = QDateTime(QDate(2026, 12, 15), QTime());
    c.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thAteHorario;
    c.Entrega.comHora.tpHor = TpcteTipoHorarioIntervalo::thAteHorario;
    // 1899-12-30 is the customary zero day of a value that is a time alone, so this stands for
    // 18:00 without a day.
    c.Entrega.comHora.hProg = QDateTime(QDate(1899, 12, 30), QTime(18, 0, 0));
    c.origCalc = QStringLiteral("PORTO UNIAO");
    c.destCalc = QStringLiteral("UNIAO DA VITORIA");
    // New adds an item and hands back a reference to it. The ampersand matters: with plain auto
    // the fields would go to a copy and the item in the list would stay unfilled.
    auto& obs = c.ObsFisco.New();
    obs.xCampo = QStringLiteral("LEI");
    obs.xTexto = QStringLiteral("ISENCAO");
    auto& comp = m.vPrest.Comp.New();
    comp.xNome = QStringLiteral("FRETE VALOR");
    comp.vComp = Currency::fromRaw(23000000);
    m.imp.vTotTrib = Currency::fromRaw(3500000);
    TInfCTeNorm& n = m.infCTeNorm;
    auto& nf = n.infDoc.infNF.New();
    nf.nRoma = QStringLiteral("R1");
    nf.serie = QStringLiteral("1");
    nf.nDoc = QStringLiteral("253");
    nf.dEmi = QDateTime(QDate(2026, 12, 10), QTime());
    nf.vProd = Currency::fromRaw(1743800);
    nf.vNF = Currency::fromRaw(1743800);
    nf.nCFOP = 5102;
    nf.infUnidCarga.New().idUnidCarga = QStringLiteral("PALETE1");
    auto& outro = n.infDoc.infOutros.New();
    outro.tpDoc = TpcteTipoDocumento::tdDeclaracao;
    outro.descOutros = QStringLiteral("DECLARACAO");
    outro.vDocFisc = Currency::fromRaw(100000);
    auto& emi = n.docAnt.emiDocAnt.New();
    emi.CNPJCPF = QStringLiteral("81639791000104");
    emi.IE = QStringLiteral("3010264714");
    emi.UF = QStringLiteral("PR");
    emi.xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
    auto& pap = emi.idDocAnt.New().idDocAntPap.New();
    pap.tpDoc = TpcteTipoDocumentoAnterior::daCTRC;
    pap.serie = QStringLiteral("1");
    pap.nDoc = QStringLiteral("99");
    pap.dEmi = QDateTime(QDate(2026, 12, 1), QTime());
    auto& seg = n.seg.New();
    seg.respSeg = TpcteRspSeg::rsEmitenteCTe;
    seg.xSeg = QStringLiteral("SEGURADORA");
    seg.nApol = QStringLiteral("AP1");
    seg.nAver = QStringLiteral("AV1");
    seg.vCarga = Currency::fromRaw(1743800);
    TRodo& r = n.rodo;
    r.dPrev = QDateTime(QDate(2026, 12, 15), QTime());
    r.lota = TpcteLotacao::ltSim;
    r.CIOT = QStringLiteral("123456789012");
    auto& vp = r.valePed.New();
    vp.CNPJForn = QStringLiteral("81639791000104");
    vp.nCompra = QStringLiteral("C1");
    vp.vValePed = Currency::fromRaw(125000);
    auto& v = r.veic.New();
    v.RENAVAM = QStringLiteral("123456789");
    v.placa = QStringLiteral("AAA1234");
    v.tara = 5000;
    v.capKG = 15000;
    v.capM3 = 40;
    // The vehicle belongs to a third party, which is the case where the layout carries the owner
    // group Prop.
    v.tpProp = TpcteTipoPropriedade::tpTerceiro;
    v.tpRod = TpcteTipoRodado::trToco;
    v.tpCar = TpcteTipoCarroceria::tcAberta;
    v.UF = QStringLiteral("SC");
    v.Prop.CNPJCPF = QStringLiteral("12345678909");
    v.Prop.RNTRC = QStringLiteral("ISENTO");
    v.Prop.xNome = QStringLiteral("PROPRIETARIO");
    v.Prop.IE = QStringLiteral("ISENTO");
    v.Prop.UF = QStringLiteral("SC");
    v.Prop.tpProp = TpcteProp::tpTACIndependente;
    r.lacRodo.New().nLacre = QStringLiteral("L1");
    auto& mot = r.moto.New();
    mot.xNome = QStringLiteral("MOTORISTA");
    mot.CPF = QStringLiteral("12345678909");
    auto& p = n.peri.New();
    p.nONU = QStringLiteral("1203");
    p.xNomeAE = QStringLiteral("GASOLINA");
    p.xClaRisco = QStringLiteral("3");
    // Here quantity and unit share one text. The air document in 3.00 below gives 10.0000 and sets
    // the unit apart in uniAP.
    p.qTotProd = QStringLiteral("100 L");
    p.pontoFulgor = QStringLiteral("-43");
    auto& vn = n.veicNovos.New();
    vn.chassi = QStringLiteral("9BWZZZ377VT004251");
    vn.cCor = QStringLiteral("1");
    vn.xCor = QStringLiteral("BRANCO");
    vn.cMod = QStringLiteral("123");
    vn.vUnit = Currency::fromRaw(500000000);
    vn.vFrete = Currency::fromRaw(5000000);
    n.cobr.fat.nFat = QStringLiteral("F1");
    n.cobr.fat.vOrig = Currency::fromRaw(23000000);
    n.cobr.fat.vLiq = Currency::fromRaw(23000000);
    auto& dup = n.cobr.dup.New();
    dup.nDup = QStringLiteral("1");
    dup.dVenc = QDateTime(QDate(2027, 1, 10), QTime());
    dup.vDup = Currency::fromRaw(23000000);
    m.autXML.New().CNPJCPF = QStringLiteral("76676436000167");
}

// An air CT-e in layout 3.00 that replaces an earlier one. Each choice goes with its block:
// tcSubstituto with infCteSub, mdAereo with aereo, cstICMSSN with ICMSSN. Changing one without the
// other leaves a selector and its data at odds.
void documentoAereoSubstitutoV3(TCTe& m)
{
    preencher(m, 57, 3);
    m.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    m.ide.modal = TpcteModal::mdAereo;
    m.ide.retira = TpcteRetira::rtSim;
    m.ide.xDetRetira = QStringLiteral("RETIRA NO AEROPORTO");
    m.Emit.CRT = TCRT::crtSimplesNacional;
    m.imp.ICMS.SituTrib = TpcnCSTIcms::cstICMSSN;
    m.imp.ICMS.ICMSSN.indSN = 1;
    m.infCTeNorm.infCarga.vCargaAverb = Currency::fromRaw(1743800);
    TAereo& a = m.infCTeNorm.aereo;
    a.nMinu = 123;
    a.nOCA = QStringLiteral("12345678901");
    a.dPrevAereo = QDateTime(QDate(2026, 12, 14), QTime());
    // Three measures of four digits parted by X, 4 + 1 + 4 + 1 + 4 = 14 characters, leading zeros
    // included.
    a.natCarga.xDime = QStringLiteral("0100X0100X0100");
    a.natCarga.cinfManu.New().nInfManu = TpInfManu::imAPCC;
    a.natCarga.cinfManu.New().nInfManu = TpInfManu::imOUTRO;
    a.tarifa.CL = QStringLiteral("G");
    a.tarifa.cTar = QStringLiteral("T1");
    a.tarifa.vTar = Currency::fromRaw(1500000);
    auto& p = m.infCTeNorm.peri.New();
    p.nONU = QStringLiteral("1203");
    p.qTotEmb = QStringLiteral("2");
    p.qTotProd = QStringLiteral("10.0000");
    p.uniAP = TpUniMed::umLitros;
    TInfCteSub& s = m.infCTeNorm.infCteSub;
    s.chCte = QStringLiteral("43120178408960000182570010000000041000000044");
    TRefNF& r = s.tomaICMS.refNF;
    r.CNPJCPF = QStringLiteral("81639791000104");
    r.modelo = QStringLiteral("01");
    r.serie = 1;
    r.nro = 253;
    r.valor = Currency::fromRaw(1743800);
    r.dEmi = QDateTime(QDate(2026, 12, 10), QTime());
    s.indAlteraToma = TIndicador::tiSim;
    m.infCTeNorm.infGlobalizado.xObs = QStringLiteral("CT-E GLOBALIZADO DE TESTE");
    m.infCTeNorm.infServVinc.infCTeMultimodal.New().chCTeMultimodal = QStringLiteral("43120178408960000182570010000000041000000044");
}

void documentoOSV3(TCTe& m)
{
    preencher(m, 67, 3);
    m.ide.indIEToma = TpcnindIEDest::inIsento;
    // Two ways to name a referred document: number, series, date and value in the first entry,
    // nothing but the key in the second. That key has 63 as its model, the BP-e.
    auto& ref = m.infCTeNorm.infDocRef.New();
    ref.nDoc = QStringLiteral("N-15");
    ref.serie = QStringLiteral("1");
    ref.dEmi = QDateTime(QDate(2026, 12, 1), QTime());
    ref.vDoc = Currency::fromRaw(150000);
    m.infCTeNorm.infDocRef.New().chBPe = QStringLiteral("43120178408960000182630010000000041000000040");
    auto& seg = m.infCTeNorm.seg.New();
    seg.respSeg = TpcteRspSeg::rsEmitenteCTe;
    seg.xSeg = QStringLiteral("SEGURADORA");
    seg.nAver = QStringLiteral("NAO SAI");
    TPropOS& p = m.infCTeNorm.rodoOS.veic.prop;
    p.CNPJCPF = QStringLiteral("81639791000104");
    p.TAF = QStringLiteral("999999999999");
    p.xNome = QStringLiteral("DONO DO ONIBUS");
    p.IE = QStringLiteral("3010264714");
    p.UF = QStringLiteral("PR");
    auto& g = m.infCTeNorm.infGTVe.New();
    g.chCTe = QStringLiteral("43120178408960000182640010000000041000000040");
    auto& c = g.Comp.New();
    c.tpComp = TtpComp::tcCustodia;
    c.vComp = Currency::fromRaw(10000);
    c.xComp = QStringLiteral("CUSTODIA");
}

void documentoGTVeV3(TCTe& m)
{
    preencher(m, 64, 3);
    m.ide.toma03.Toma = TpcteTomador::tmDestinatario;
    // Items(0) does not add: it changes the entry that preencher must already have made for model
    // 64. Should preencher stop filling infEspecie or infVeiculo, these two lines would have no
    // item to work on.
    m.detGTV.infEspecie.Items(0).xMoedaEstr = QStringLiteral("REAL");
    m.detGTV.infVeiculo.Items(0).RNTRC = QStringLiteral("04150238");
}

} // namespace

TEST(CTeEscrita, DocumentosDasVersoesAntigasIguaisAosDeReferencia)
{
    const QString pasta = caminhoFonte(u"/fiscal/transport/cte/tests/referencia/");
    // Presence is what counts: an empty value or 0 switches it on too. In that mode the expected
    // text is the one just written, so the comparison cannot tell right from wrong and the changed
    // files have to be read by hand.
    const bool regravar = qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS");
    // A fixed zone offset: the reference must not depend on the machine that runs the test.
    const TTimeZoneConf anterior = TimeZoneConf();
    TimeZoneConf().setModoDeteccao(tzManual);
    TimeZoneConf().setTimeZoneStr(QStringLiteral("-03:00"));
    const struct {
        const char* arquivo;
        void (*preencher)(TCTe&);
    } casos[] = {
        {"cte-rodoviario-v200.xml", documentoRodoviarioV2},
        {"cte-aereo-substituto-v300.xml", documentoAereoSubstitutoV3},
        {"cteos-rodoviario-v300.xml", documentoOSV3},
        {"gtve-v300.xml", documentoGTVeV3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TCTe m;
        c.preencher(m);
        TCTeW w(m);
        // The options and the CSRT values have to be in place before GerarXml runs. Indentation
        // spreads the elements over lines, which keeps a difference from the reference readable.
        w.Gerador.Opcoes.IdentarXML = true;
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        w.GerarXml();
        // The alerts go into the compared text, so an alert gained, lost or reordered fails the
        // test even when the XML is unchanged.
        const QString obtido = w.Gerador.ArquivoFormatoXML + QStringLiteral("\n<!-- alertas:\n")
            + w.Gerador.ListaDeAlertas.join(u'\n') + QStringLiteral("\n-->\n");
        const QString caminho = pasta + QString::fromLatin1(c.arquivo);
        if (regravar) {
            QDir().mkpath(pasta);
            gravar(caminho, obtido);
        }
        // EXPECT and not ASSERT: leaving the function here would skip the Assign below and hand
        // the manual -03:00 zone to the tests that run after this one.
        EXPECT_EQ(obtido, lerArquivo(caminho));
    }
    TimeZoneConf().Assign(anterior);
}
