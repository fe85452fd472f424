// The CT-e writer: the fixture rebuilt, the groups of each model, type, modal and ICMS group with
// the official 4.00 package as judge, the key, the version rules and the alerts.
#include "comum.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace quorel;
using namespace quorel::cte;
using namespace cte_teste;

namespace {

// The match is a case-sensitive substring search over the alert list, so a caller may pass just
// the stretch it cares about: the field ID, the tag, the description or the message. An empty list
// gives false, which makes EXPECT_TRUE on it fail when the writer raised nothing.
bool temAlerta(const QStringList& alertas, QStringView trecho)
{
    for (const QString& a : alertas)
        if (a.contains(trecho)) return true;
    return false;
}

// Callers pass an opening tag with its angle brackets, such as "<pass>". The closing tag "</pass>"
// does not match it, so the result is the number of elements and not twice that.
qsizetype contar(const QString& xml, QStringView trecho) { return xml.count(trecho); }

} // namespace

// The sample file is the expected side and the written model the obtained side. Both are flattened
// by achatar into lines of path and value, the known differences are applied to one side or the
// other, and what is left must be equal line by line and in the same order.
TEST(CTeEscrita, FixtureReescritaDevolveSeusGruposEValores)
{
    const QString original = lerArquivo(compartilhado()
                                        + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"));
    // An unreadable sample stops the test here. Going on would flatten an empty text and report a
    // long difference that says nothing about the writer.
    ASSERT_FALSE(original.isEmpty());
    TCTe m;
    preencherFixture(m);
    // The zone offset of the issuing state at the time, summer time included.
    const TTimeZoneModoDeteccao modo = TimeZoneConf().ModoDeteccao();
    // The detection mode is read from a shared configuration object, so the previous value is kept
    // and put back right after the write, before the first check. Without that, later tests in the
    // same process would get their zone offsets from this mode.
    TimeZoneConf().setModoDeteccao(tzPCN);
    bool ok = false;
    QStringList alertas;
    const QString xml = escrever(m, &ok, &alertas);
    TimeZoneConf().setModoDeteccao(modo);
    EXPECT_TRUE(ok) << alertas.join(u'\n').toStdString();
    // The sample carries a wrong check digit (7): the key is computed, so it comes back right.
    EXPECT_FALSE(ValidarChave(QStringLiteral("43120178408960000182570010000000041000000047")));
    // The Id is "CTe" followed by the 44-digit key. The digit follows modulo 11: the first 43
    // digits, weighted 2 to 9 from the right, add up to 447, the remainder by 11 is 7, and 11 - 7
    // gives 4. The same value has to reach ide.cDV, since the XML carries it in both places.
    EXPECT_EQ(m.infCTe.Id, u"CTe43120178408960000182570010000000041000000044");
    EXPECT_EQ(m.ide.cDV, 4);

    // Every element and attribute of the fixture comes back, at the same place and in the same order,
    // with the same value; the fixture's empty service type is written as the code of tsNormal.
    QStringList esperado = achatar(original);
    // This inserts the 0 after the equals sign, which works because the sample's value is empty.
    // With a value already there, say 0, the line would become tpServ=00 and the comparison would
    // fail.
    esperado.replaceInStrings(QStringLiteral("CTe/infCte/ide/tpServ="), QStringLiteral("CTe/infCte/ide/tpServ=0"));
    esperado.replaceInStrings(QStringLiteral("CTe43120178408960000182570010000000041000000047"),
                              QStringLiteral("CTe43120178408960000182570010000000041000000044"));
    esperado.replaceInStrings(QStringLiteral("CTe/infCte/ide/cDV=7"), QStringLiteral("CTe/infCte/ide/cDV=4"));
    // A test-environment document names its sender, dispatcher, receiver and recipient with the
    // fixed homologation text; the sample kept the real names.
    for (const char* parte : {"rem", "exped", "receb", "dest"}) {
        // The prefix runs up to the equals sign of the name, so the whole line can be rebuilt as
        // prefix plus fixed text. The issuer is left out of the list because its real name stays
        // in a test-environment document.
        const QString prefixo = QStringLiteral("CTe/infCte/") + QString::fromLatin1(parte) + QStringLiteral("/xNome=");
        for (QString& linha : esperado)
            if (linha.startsWith(prefixo))
                linha = prefixo + QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    }
    QStringList obtido = achatar(xml);
    // The sharing group for a non-contributor in another state came after the fixture was issued.
    QStringList extras;
    // The walk goes backwards because takeAt shifts the later entries down; going forwards would
    // skip the line after each one removed. Prepending puts the extracted lines back in document
    // order.
    for (qsizetype k = obtido.size() - 1; k >= 0; --k)
        if (obtido[k].contains(u"/ICMSUFFim")) extras.prepend(obtido.takeAt(k));
    // Layouts 2.00 and 3.00 keep the document group even without documents; the sample left it out.
    EXPECT_TRUE(obtido.removeOne(QStringLiteral("CTe/infCte/infCTeNorm/infDoc=")));
    // Joining both lists into one text compares order, count and values at once, and gives a
    // readable difference on failure.
    EXPECT_EQ(obtido.join(u'\n').toStdString(), esperado.join(u'\n').toStdString());
    // Eight lines are the sharing group itself plus its seven values, from vBCUFFim to vICMSUFIni.
    // They are counted apart because the sample has nothing to compare them with.
    EXPECT_EQ(extras.size(), 8) << extras.join(u'\n').toStdString();
    EXPECT_EQ(valor(extras, QStringLiteral("vICMSUFIni")), u"0.00");
}

// The same fixture data is raised to layout 4.00 by changing the version and adding the tax
// regime, then judged by the official schemas. An empty string from validarDocumento means that
// the document was accepted.
TEST(CTeEscrita, FixtureEmQuatroPontoZeroValidaNoPacoteOficial)
{
    TCTe m;
    preencherFixture(m);
    m.infCTe.versao = 4;
    m.Emit.CRT = TCRT::crtRegimeNormal;
    assinaturaDeTeste(m);
    bool ok = false;
    QStringList alertas;
    const QString xml = escrever(m, &ok, &alertas);
    EXPECT_TRUE(ok) << alertas.join(u'\n').toStdString();
    EXPECT_TRUE(xml.contains(u"<infModal versaoModal=\"4.00\"><rodo><RNTRC>04150238</RNTRC></rodo></infModal>"));
    EXPECT_TRUE(xml.contains(u"<CRT>3</CRT></emit>"));
    EXPECT_EQ(validarDocumento(xml, 57), QString());
    // Without the tax regime the 4.00 layout is incomplete, and the writer says so.
    m.Emit.CRT = TCRT::crtNenhum;
    // The regime is the one thing changed since the accepted write, so the failure flag can be put
    // down to it alone. The writer reports the gap through its flag and its alert list and does
    // not throw.
    escrever(m, &ok, &alertas);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(temAlerta(alertas, u"CRT(Código do Regime Tributário) - Nenhum valor informado"));
}

namespace {

// One row of the group table. The two path lists are split at single blanks and looked up one by
// one in the flattened XML. The name is more than a label: a row whose name contains "valores"
// gets another service type and a cancelled-document key, and is expected to raise an alert, so
// choose the names of new rows with care.
struct CasoGrupos {
    const char* nome;
    int modelo;
    TpcteTipoCTe tipo;
    TpcteModal modal;
    TpcnCSTIcms cst;
    const char* presentes; // paths separated by blanks
    const char* ausentes;
};

// Fills the groups of the air, water, rail, pipeline and multimodal transports in the same model,
// whatever the case under test. That gives the lists of absent paths their force: a group that
// stays out was left out by the writer and not for lack of data. Call it once per model, after
// preencher, since New() appends and a second call would duplicate the list entries.
void preencherModal(TCTe& m)
{
    TInfCTeNorm& n = m.infCTeNorm;
    // A date with a null QTime is taken by Qt as midnight, so the value is a valid QDateTime whose
    // date part is what counts.
    n.aereo.dPrevAereo = QDateTime(QDate(2026, 12, 20), QTime());
    n.aereo.natCarga.xDime = QStringLiteral("1234X1234X1234");
    n.aereo.natCarga.cinfManu.New().nInfManu = TpInfManu::imPI966;
    n.aereo.tarifa.CL = QStringLiteral("G");
    // Currency keeps four decimal places in its raw integer, so 1000000 is 100.00 and the 25000
    // used further down is 2.50.
    n.aereo.tarifa.vTar = Currency::fromRaw(1000000);
    auto& p = n.peri.New();
    p.nONU = QStringLiteral("1203");
    p.qTotEmb = QStringLiteral("2 TAMBORES");
    p.qTotProd = QStringLiteral("1.0000");
    p.uniAP = TpUniMed::umLitros;
    n.aquav.vPrest = Currency::fromRaw(1000000);
    n.aquav.vAFRMM = Currency::fromRaw(25000);
    n.aquav.xNavio = QStringLiteral("NAVIO TESTE");
    n.aquav.direc = TpcteDirecao::drSul;
    n.aquav.irin = QStringLiteral("IRIN1");
    auto& cont = n.aquav.detCont.New();
    cont.nCont = QStringLiteral("ABCU1234567");
    cont.Lacre.New().nLacre = QStringLiteral("L1");
    cont.infDoc.infNFe.New().chave = QStringLiteral("43120178408960000182550010000000041000000047");
    // Mutual traffic is what brings the trafMut group and its railway into the XML. The freight
    // set on ferrov itself is there to be left out: the rail case expects no vFrete directly under
    // ferrov in 4.00.
    n.ferrov.tpTraf = TpcteTipoTrafego::ttMutuo;
    n.ferrov.fluxo = QStringLiteral("FLX1");
    n.ferrov.vFrete = Currency::fromRaw(500000);
    n.ferrov.trafMut.respFat = TpcteTrafegoMutuo::tmOrigem;
    n.ferrov.trafMut.ferrEmi = TpcteTrafegoMutuo::tmDestino;
    auto& fe = n.ferrov.ferroEnv.New();
    fe.CNPJ = QStringLiteral("81639791000104");
    fe.xNome = QStringLiteral("FERROVIA");
    fe.enderFerro.xLgr = QStringLiteral("RUA DOS TRILHOS");
    fe.enderFerro.cMun = 4128203;
    fe.enderFerro.xMun = QStringLiteral("UNIAO DA VITORIA");
    fe.enderFerro.UF = QStringLiteral("PR");
    fe.enderFerro.CEP = 84600000;
    n.duto.vTar = Currency::fromRaw(12345);
    n.duto.dIni = QDateTime(QDate(2026, 12, 1), QTime());
    n.duto.dFim = QDateTime(QDate(2026, 12, 31), QTime());
    n.multimodal.COTM = QStringLiteral("COTM1");
    n.multimodal.indNegociavel = TpcnindNegociavel::inNegociavel;
    n.multimodal.xSeg = QStringLiteral("SEGURADORA");
    n.multimodal.CNPJ = QStringLiteral("81639791000104");
    n.multimodal.nApol = QStringLiteral("AP1");
    n.multimodal.nAver = QStringLiteral("AV1");
}

void preencherICMS(TCTe& m, TpcnCSTIcms cst)
{
    TICMS& i = m.imp.ICMS;
    i.SituTrib = cst;
    const Currency base = Currency::fromRaw(1000000), aliq = Currency::fromRaw(120000), imposto = Currency::fromRaw(120000);
    // These are positional initialisers, so they depend on the order of the fields in each struct.
    // ICMS20 takes the base, the rate and then the tax, while ICMS60 takes the base, the tax and
    // then the rate. The rate and the tax both hold 12.00, so the values in the XML would not
    // reveal a swapped order.
    i.ICMS20 = {TpcnCSTIcms::cst20, Currency::fromRaw(100000), base, aliq, imposto};
    // One group serves several situation codes, so the code has to travel with it. For cst41 the
    // case expects ICMS45/CST to read 41 and not 45.
    i.ICMS45.CST = cst;
    i.ICMS60 = {TpcnCSTIcms::cst60, base, imposto, aliq, Currency()};
    // The reduction is left at zero on purpose, here and in ICMSOutraUF: the table expects pRedBC
    // and pRedBCOutraUF to be absent when there is no reduction to declare.
    i.ICMS90 = {TpcnCSTIcms::cst90, Currency(), base, aliq, imposto, Currency()};
    i.ICMSOutraUF = {TpcnCSTIcms::cst90, Currency(), base, aliq, imposto};
    i.ICMSSN.indSN = 1;
}

} // namespace

// Each row builds a fresh model, fills the groups of the modals and of ICMS, sets what its type
// needs, writes, and then checks presence, absence, the success flag and the official schema. The
// model number picks the layout: 57 for the cargo CT-e, 67 for the CT-e OS and 64 for the GTV-e.
TEST(CTeEscrita, GruposPorModeloTipoModalEGrupoDeICMS)
{
    using enum TpcteTipoCTe;
    using enum TpcteModal;
    using enum TpcnCSTIcms;
    const CasoGrupos casos[] = {
        {"CT-e rodoviário ICMS00", 57, tcNormal, mdRodoviario, cst00,
         "rem exped receb dest vPrest imp/ICMS/ICMS00 infCTeNorm/infCarga infCTeNorm/infDoc/infNFe infModal/rodo infRespTec",
         "infCte/toma infCteComp infServico origem detGTV ICMSSN"},
        {"CT-e aéreo ICMS20", 57, tcNormal, mdAereo, cst20, "ICMS/ICMS20/pRedBC infModal/aereo/natCarga aereo/tarifa aereo/peri",
         "infModal/rodo infCTeNorm/peri"},
        {"CT-e aquaviário ICMS45 com 41", 57, tcNormal, mdAquaviario, cst41, "ICMS/ICMS45/CST infModal/aquav/detCont/infDoc",
         "ICMS00"},
        {"CT-e ferroviário ICMS60", 57, tcNormal, mdFerroviario, cst60, "ICMS/ICMS60/vICMSSTRet ferrov/trafMut/ferroEnv ferrov/fluxo",
         "ferrov/vFrete ferrov/detVag"},
        {"CT-e dutoviário ICMS90", 57, tcNormal, mdDutoviario, cst90, "ICMS/ICMS90/vICMS infModal/duto/vTar", "ICMS90/pRedBC"},
        {"CT-e multimodal ICMS de outra UF", 57, tcNormal, mdMultimodal, cstICMSOutraUF,
         "ICMS/ICMSOutraUF/vICMSOutraUF multimodal/seg/infSeg/CNPJ", "ICMSOutraUF/pRedBCOutraUF"},
        {"CT-e Simples Nacional", 57, tcNormal, mdRodoviario, cstICMSSN, "ICMS/ICMSSN/CST ICMSSN/indSN", "ICMS00"},
        {"CT-e de complemento", 57, tcComplemento, mdRodoviario, cst00, "infCteComp/chCTe", "infCTeNorm"},
        {"CT-e substituto", 57, tcSubstituto, mdRodoviario, cst00, "infCTeNorm/infCteSub/chCte infCteSub/indAlteraToma",
         "tomaICMS refCteAnu"},
        {"CT-e OS de passageiros", 67, tcNormal, mdRodoviario, cst00,
         "toma infPercurso/UFPer infServico/infQ/qCarga infModal/rodoOS/infFretamento/dhViagem imp/infTribFed/vINSS",
         "rem dest infCarga infDoc toma3 fluxo"},
        {"CT-e OS de valores", 67, tcNormal, mdRodoviario, cst00, "infCTeNorm/refCTeCanc infServico", "infModal"},
        {"CT-e OS aéreo", 67, tcNormal, mdAereo, cst00, "infServico", "infModal"},
        {"GTV-e", 64, tcGTVe, mdRodoviario, cst00,
         "ide/dhSaidaOrig ide/dhChegadaDest ide/toma/toma rem dest origem destino detGTV/infEspecie detGTV/infVeiculo",
         "vPrest imp infCTeNorm exped receb procEmi CRT"},
    };
    for (const auto& c : casos) {
        // The row's name is added to failure messages within this iteration; otherwise a failed
        // path could not be traced to its case.
        SCOPED_TRACE(c.nome);
        TCTe m;
        // The base model comes first because the type, modal and tax settings below adjust what it
        // filled in.
        preencher(m, c.modelo, 4);
        m.ide.tpCTe = c.tipo;
        m.ide.modal = c.modal;
        preencherModal(m);
        preencherICMS(m, c.cst);
        if (c.tipo == tcComplemento) m.infCteComp.chave = QStringLiteral("43120178408960000182570010000000041000000044");
        if (c.tipo == tcSubstituto) {
            m.infCTeNorm.infCteSub.chCte = QStringLiteral("43120178408960000182570010000000041000000044");
            m.infCTeNorm.infCteSub.indAlteraToma = TIndicador::tiSim;
            // The taxpayer's reference is filled so that its absence means something: a 4.00
            // substitute is expected to write chCte and indAlteraToma and to leave tomaICMS out.
            m.infCTeNorm.infCteSub.tomaICMS.refCte = QStringLiteral("43120178408960000182570010000000041000000044");
        }
        if (QByteArray(c.nome).contains("valores")) {
            m.ide.tpServ = TpcteTipoServico::tsTranspValores;
            // This key has the right length but the wrong last digit. With model 67 the weighted
            // sum is 455, the remainder by 11 is 4 and the digit would be 7, while the key ends in
            // 0.
            m.infCTeNorm.refCTeCanc = QStringLiteral("43120178408960000182670010000000041000000040");
        }
        bool ok = false;
        QStringList alertas;
        const QString xml = escrever(m, &ok, &alertas);
        const QStringList plano = achatar(xml);
        // split keeps empty parts, so two blanks in a row in the table would look up an empty
        // path. The conversion from UTF-8 matters for the names and texts of the table, which are
        // plain char literals.
        for (const QString& g : QString::fromUtf8(c.presentes).split(u' '))
            EXPECT_TRUE(temGrupo(plano, g)) << g.toStdString();
        for (const QString& g : QString::fromUtf8(c.ausentes).split(u' '))
            EXPECT_FALSE(temGrupo(plano, g)) << g.toStdString();
        if (c.cst == cst41) {
            EXPECT_EQ(valor(plano, QStringLiteral("ICMS45/CST")), u"41");
        }
        if (c.cst == cstICMSSN) {
            EXPECT_EQ(valor(plano, QStringLiteral("ICMSSN/CST")), u"90");
        }
        if (QByteArray(c.nome).contains("valores")) {
            // The key of the cancelled document is checked as a key.
            EXPECT_TRUE(temAlerta(alertas, u"refCTeCanc(Chave de acesso das NF-e referenciadas) - Conteúdo inválido"));
            EXPECT_EQ(validarDocumento(xml, c.modelo), QString()); // a wrong check digit still has the key's shape
            // This row leaves early because it expects an alert, so the check below that the write
            // succeeded does not apply to it.
            continue;
        }
        EXPECT_TRUE(ok) << alertas.join(u'\n').toStdString();
        EXPECT_EQ(validarDocumento(xml, c.modelo), QString());
    }
}

// Annulment belongs to layout 3.00 here, so the model is filled for that version. The type alone
// must swap the body: infCteAnu appears and infCTeNorm goes, though preencher was called as for a
// normal document. The issue date is written without time or offset.
TEST(CTeEscrita, AnulacaoNasVersoesQueATem)
{
    TCTe m;
    preencher(m, 57, 3);
    m.ide.tpCTe = TpcteTipoCTe::tcAnulacao;
    m.infCteAnu.chCTe = QStringLiteral("43120178408960000182570010000000041000000044");
    m.infCteAnu.dEmi = QDateTime(QDate(2026, 12, 1), QTime());
    bool ok = false;
    const QStringList plano = achatar(escrever(m, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(valor(plano, QStringLiteral("infCteAnu/chCte")), u"43120178408960000182570010000000041000000044");
    EXPECT_EQ(valor(plano, QStringLiteral("infCteAnu/dEmi")), u"2026-12-01");
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("infCTeNorm")));
}

// The writer hands its computed values back to the model: the key in infCTe.Id, the numeric code
// in cCT and the check digit in cDV. The first half checks that round trip, the second the root
// element and protocol envelope for each of the three models.
TEST(CTeEscrita, ChaveDevolvidaAoModeloENomesDoEnvelope)
{
    TCTe m;
    preencher(m, 57, 3);
    // Zero asks the writer to draw a code. The drawn number makes the end of the key
    // unpredictable, which is why the key is compared by prefix below.
    m.ide.cCT = 0;
    const QString xml = escrever(m);
    // Three letters plus 44 digits make 47 characters. The prefix checked next covers the state
    // 43, year and month 2612, the issuer's CNPJ, model 57, series 001 and number 000000004. The
    // emission type, the code and the check digit come after it.
    ASSERT_EQ(m.infCTe.Id.size(), 47);
    EXPECT_TRUE(m.infCTe.Id.startsWith(u"CTe4326127840896000018257001000000004"));
    EXPECT_NE(m.ide.cCT, 0);
    EXPECT_EQ(m.ide.cDV, ExtrairDigitoChaveAcesso(m.infCTe.Id));
    // The code is padded to eight digits with zeros, so 4 would be written as 00000004. The XML
    // must show the same number that went back to the model.
    EXPECT_TRUE(xml.contains(QStringLiteral("<cCT>%1</cCT>").arg(m.ide.cCT, 8, 10, QChar(u'0'))));
    EXPECT_TRUE(xml.startsWith(u"<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"3.00\" Id=\"CTe"));
    // The drawn code stays: the same model gives the same key again.
    const QString id = m.infCTe.Id;
    escrever(m);
    EXPECT_EQ(m.infCTe.Id, id);

    // Model 57 carries the version on infCte, while 67 and 64 carry it on the root itself, so the
    // expected roots differ in more than the name. The envelope carries the version for all three.
    const struct {
        int modelo;
        const char* raiz;
        const char* envelope;
    } modelos[] = {
        {57, "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">", "<cteProc versao=\"3.00\" xmlns="},
        {67, "<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">", "<cteOSProc versao=\"3.00\" xmlns="},
        {64, "<GTVe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">", "<GTVeProc versao=\"3.00\" xmlns="}};
    for (const auto& c : modelos) {
        TCTe d;
        preencher(d, c.modelo, 3);
        QString x = escrever(d);
        EXPECT_TRUE(x.startsWith(QString::fromLatin1(c.raiz))) << c.modelo;
        EXPECT_FALSE(x.contains(u"protCTe"));
        // With the protocol data filled in, the same write call wraps the document in its
        // envelope. The infFisco group stays out because no message of the tax authority was set;
        // the test on foreign texts covers the case where there is one.
        d.procCTe.nProt = QStringLiteral("143120000000001");
        d.procCTe.cStat = 100;
        d.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        x = escrever(d);
        EXPECT_TRUE(x.startsWith(QString::fromLatin1(c.envelope))) << c.modelo;
        EXPECT_TRUE(x.contains(u"<protCTe versao=\"3.00\"><infProt><tpAmb>1</tpAmb>")) << c.modelo;
        EXPECT_FALSE(x.contains(u"infFisco"));
    }
}

// The same model is written bare, then with a QR code and a signature, and then with the signature
// switched off. Both additions depend on the model holding their data.
TEST(CTeEscrita, QRCodeEAssinatura)
{
    TCTe m;
    preencher(m, 57, 3);
    QString xml = escrever(m);
    EXPECT_FALSE(xml.contains(u"infCTeSupl"));
    EXPECT_FALSE(xml.contains(u"Signature"));
    m.infCTeSupl.qrCodCTe = QStringLiteral("https://exemplo.gov.br/qrcode?chCTe=1&tpAmb=2");
    assinaturaDeTeste(m);
    xml = escrever(m);
    // The address goes inside CDATA, so its & stays as it is and is not escaped as &amp;. indexOf
    // gives -1 when the text is not found, so the comparisons below check presence as well as the
    // order, with the supplement before the signature.
    const qsizetype supl = xml.indexOf(u"<infCTeSupl><qrCodCTe><![CDATA[https://exemplo.gov.br/qrcode?chCTe=1&tpAmb=2]]>");
    const qsizetype assinatura = xml.indexOf(u"<Signature");
    EXPECT_GT(supl, 0);
    EXPECT_GT(assinatura, supl);
    // The signature points at the signed element by its Id, so the URI is "#" plus the full Id
    // with the CTe letters. A key computed again with another value would break that link.
    EXPECT_EQ(m.signature.URI, QStringLiteral("#") + m.infCTe.Id);
    TCTeW w(m);
    // The model still holds the signature here; the option overrules the data. The writer is built
    // by hand because escrever gives no access to its options.
    w.Opcoes.GerarTagAssinatura = TpcnTagAssinatura::taNunca;
    w.GerarXml();
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.contains(u"Signature"));
}

// One model is written under 2.00 and then under 3.00 with nothing but the version changed in
// between, so the differences come from the version rules alone. The fields 2.00 does not know,
// such as IEST and indGlobalizado, are filled from the start to show that they are held back.
TEST(CTeEscrita, RegrasDasVersoesDoisETres)
{
    TCTe m;
    preencher(m, 57, 2);
    // The dots must be stripped from the key: 4312.0178 and so on comes out as the plain 44
    // digits. The tag is spelled refCTE in the XML, unlike the field in the model.
    m.ide.refCTe = QStringLiteral("4312.0178.4089.6000.0182.5700.1000.0000.0410.0000.0044");
    m.Emit.IEST = QStringLiteral("123456789");
    m.ide.indGlobalizado = TIndicador::tiSim;
    QStringList plano = achatar(escrever(m));
    EXPECT_EQ(valor(plano, QStringLiteral("ide/forPag")), u"0");
    EXPECT_EQ(valor(plano, QStringLiteral("ide/refCTE")), u"43120178408960000182570010000000041000000044");
    EXPECT_EQ(valor(plano, QStringLiteral("ide/dhEmi")), u"2026-12-12T10:30:00");
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("ide/toma03/toma")));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("ide/indIEToma")));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("infRespTec")));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("emit/IEST")));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("ide/indGlobalizado")));

    // Besides gaining and losing fields, 3.00 adds the zone offset to the issue time and renames
    // toma03 to toma3.
    m.infCTe.versao = 3;
    plano = achatar(escrever(m));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("ide/forPag")));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("ide/refCTE")));
    EXPECT_EQ(valor(plano, QStringLiteral("ide/dhEmi")), u"2026-12-12T10:30:00-03:00");
    EXPECT_EQ(valor(plano, QStringLiteral("ide/indIEToma")), u"1");
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("ide/toma3/toma")));
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("infRespTec")));
    EXPECT_EQ(valor(plano, QStringLiteral("emit/IEST")), u"123456789");
    EXPECT_EQ(valor(plano, QStringLiteral("ide/indGlobalizado")), u"1");

    // Only the FS-DA contingency writes its entry time and reason.
    m.ide.tpEmis = TpcnTipoEmissao::teSVCRS;
    EXPECT_FALSE(escrever(m).contains(u"dhCont"));
    m.ide.tpEmis = TpcnTipoEmissao::teFSDA;
    m.ide.dhCont = QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0));
    m.ide.xJust = QStringLiteral("FALHA DE COMUNICACAO COM A SEFAZ");
    plano = achatar(escrever(m));
    EXPECT_EQ(valor(plano, QStringLiteral("ide/dhCont")), u"2026-12-12T09:00:00-03:00");
    EXPECT_EQ(valor(plano, QStringLiteral("ide/xJust")), u"FALHA DE COMUNICACAO COM A SEFAZ");
}

// The service taker is either one of the document's parties, named by role in toma3, or someone
// else, described in toma4. The steps go from an incomplete other party to a complete foreign one,
// and then to the GTV-e spelling of the same two groups.
TEST(CTeEscrita, TomadoresPorPapelOuOutraParte)
{
    TCTe m;
    preencher(m, 57, 3);
    TToma4& t = m.ide.toma4;
    t.toma = TpcteTomador::tmOutros;
    t.IE = QStringLiteral("ISENTO");
    QStringList alertas;
    QStringList plano = achatar(escrever(m, nullptr, &alertas));
    // A registration with no name writes both groups and says the name is missing.
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("ide/toma3")));
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("ide/toma4")));
    EXPECT_EQ(valor(plano, QStringLiteral("toma4/IE")), u"ISENTO");
    EXPECT_TRUE(temAlerta(alertas, u"ID:#042/xNome(Razão Social ou Nome) - Nenhum valor informado"));

    t.xNome = QStringLiteral("TOMADOR DO EXTERIOR");
    t.IE = QStringLiteral("isento");
    t.CNPJCPF = QStringLiteral("81639791000104");
    // A country other than 1058, Brazil, makes the address foreign. The valid CNPJ set just above
    // is then written as fourteen zeros, the city becomes 9999999 and EXTERIOR, and the state
    // becomes EX, though the model has neither a city name nor a state here.
    t.enderToma.cPais = 1600;
    t.enderToma.xPais = QStringLiteral("CHINA");
    t.enderToma.cMun = 9999999;
    t.enderToma.xLgr = QStringLiteral("STREET");
    t.enderToma.nro = QStringLiteral("1");
    t.enderToma.xBairro = QStringLiteral("CENTER");
    plano = achatar(escrever(m));
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("ide/toma3")));
    EXPECT_EQ(valor(plano, QStringLiteral("toma4/CNPJ")), u"00000000000000");
    EXPECT_FALSE(temGrupo(plano, QStringLiteral("toma4/IE"))); // "isento" is not the exempt word
    EXPECT_EQ(valor(plano, QStringLiteral("enderToma/cMun")), u"9999999");
    EXPECT_EQ(valor(plano, QStringLiteral("enderToma/xMun")), u"EXTERIOR");
    EXPECT_EQ(valor(plano, QStringLiteral("enderToma/UF")), u"EX");
    EXPECT_EQ(valor(plano, QStringLiteral("enderToma/cPais")), u"1600");
    EXPECT_EQ(valor(plano, QStringLiteral("toma4/xNome")), u"TOMADOR DO EXTERIOR");

    // A GTV-e names the groups after its own layout.
    TCTe g;
    preencher(g, 64, 3);
    plano = achatar(escrever(g));
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("ide/toma/toma")));
    // A name is enough to move the GTV-e from the role group to the third-party group. The write
    // also changes the model, which the country check below relies on.
    g.ide.toma4.xNome = QStringLiteral("OUTRO");
    plano = achatar(escrever(g));
    EXPECT_TRUE(temGrupo(plano, QStringLiteral("ide/tomaTerceiro/toma")));
    EXPECT_EQ(g.ide.toma4.enderToma.cPais, 1058); // an empty country becomes Brazil in the model
}

// Several rules on the parties are put into one 4.00 document: the homologation names, a short
// CPF, a domestic address without a country and a foreign address. The document must still pass
// the official schema, even though an alert is raised.
TEST(CTeEscrita, PartesEmHomologacaoCPFEEnderecoExterior)
{
    TCTe m;
    preencher(m, 57, 4);
    m.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    m.dest.CNPJCPF = QStringLiteral("1234567890"); // ten digits: a CPF that lost its leading zero
    // A zero country stands for Brazil: after the write the model itself holds 1058. The receiver,
    // with 1600, takes the foreign path instead and gets the zeroed CNPJ, EX and 9999999.
    m.dest.enderDest.cPais = 0;
    m.receb.enderReceb.cPais = 1600;
    m.receb.enderReceb.xPais = QStringLiteral("CHINA");
    m.dest.ISUF = QStringLiteral("123456780");
    TCTeW w(m);
    // Options have to be set before GerarXml, which reads them while it writes. An invalid
    // registration raises an alert but does not hold back the element or the rest of the document.
    w.Opcoes.ValidarInscricoes = true;
    w.GerarXml();
    const QStringList plano = achatar(w.Gerador.ArquivoFormatoXML);
    const QString homologacao = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    for (const char* parte : {"rem", "exped", "receb", "dest"})
        EXPECT_EQ(valor(plano, QString::fromLatin1(parte) + QStringLiteral("/xNome")), homologacao) << parte;
    EXPECT_EQ(valor(plano, QStringLiteral("emit/xNome")), u"KERBER E CIA. LTDA.");
    EXPECT_EQ(valor(plano, QStringLiteral("dest/CPF")), u"01234567890");
    EXPECT_EQ(m.dest.enderDest.cPais, 1058);
    EXPECT_EQ(valor(plano, QStringLiteral("receb/CNPJ")), u"00000000000000");
    EXPECT_EQ(valor(plano, QStringLiteral("enderReceb/UF")), u"EX");
    EXPECT_EQ(valor(plano, QStringLiteral("enderReceb/cMun")), u"9999999");
    // The SUFRAMA registration is checked only when asked.
    EXPECT_TRUE(temAlerta(w.Gerador.ListaDeAlertas, u"ID:#184/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido"));
    EXPECT_EQ(validarDocumento(w.Gerador.ArquivoFormatoXML, 57), QString());
}

// The look-up is first called on its own and then exercised through a full write with the same
// writer. The first three arguments are outputs, followed by the country, code, name and state
// taken from the address.
TEST(CTeEscrita, AjusteDeMunicipioPelaTabelaIBGE)
{
    TCTe m;
    preencher(m, 57, 3);
    m.rem.enderReme.cMun = 0;
    m.rem.enderReme.xMun = QStringLiteral("Porto União");
    m.dest.enderDest.xMun.clear();
    TCTeW w(m);
    QString uf, mun;
    int cod = 0;
    // Country 0 counts as domestic, so the code 4213609 passes through unchanged.
    w.AjustarMunicipioUF(uf, mun, cod, 0, 4213609, QString(), QStringLiteral("SC"));
    EXPECT_EQ(cod, 4213609);
    EXPECT_TRUE(mun.isEmpty()); // without normalisation nothing is looked up
    w.Opcoes.NormatizarMunicipios = true;
    // With normalisation on, the code decides: 4128203 gives both the city's name and PR, and the
    // XX passed as the state is overruled.
    w.AjustarMunicipioUF(uf, mun, cod, 1058, 4128203, QString(), QStringLiteral("XX"));
    EXPECT_EQ(mun, QStringLiteral("União da Vitória"));
    EXPECT_EQ(uf, u"PR");
    // For a foreign country the name and state passed in are ignored, even though this city exists
    // in the table: the result is 9999999 and EXTERIOR.
    w.AjustarMunicipioUF(uf, mun, cod, 32, 0, QStringLiteral("Porto União"), QStringLiteral("SC"));
    EXPECT_EQ(cod, 9999999);
    EXPECT_EQ(mun, u"EXTERIOR");

    // The sender has a name and no code, the recipient a code and no name, so the look-up is used
    // in both directions. The names lose their accents in the XML, while the direct calls above
    // gave them with accents.
    w.GerarXml();
    const QStringList plano = achatar(w.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(valor(plano, QStringLiteral("enderReme/cMun")), u"4213609");
    EXPECT_EQ(valor(plano, QStringLiteral("enderReme/xMun")), u"Porto Uniao");
    EXPECT_EQ(valor(plano, QStringLiteral("enderDest/xMun")), u"Uniao da Vitoria");
    // The check is made on the model's own code, before the look-up.
    EXPECT_TRUE(temAlerta(w.Gerador.ListaDeAlertas, u"ID:#124/cMun(Código do Município) - Conteúdo inválido"));
}

// The default locale is switched to United States English, whose own time format would write 5:30
// PM, to show that the hours come out as 17:30:15 whatever the machine's settings.
TEST(CTeEscrita, ComplementoEntregaComHorasEmQualquerLocale)
{
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TCTe m;
    preencher(m, 57, 4);
    // An empty group replaces what preencher filled in, so the exact text compared below contains
    // the delivery and nothing else.
    m.Compl = TCompl();
    TEntrega& e = m.Compl.Entrega;
    e.TipoData = TpcteTipoDataPeriodo::tdNoPeriodo;
    e.noPeriodo.tpPer = TpcteTipoDataPeriodo::tdNoPeriodo;
    e.noPeriodo.dIni = QDateTime(QDate(2026, 12, 20), QTime());
    e.noPeriodo.dFim = QDateTime(QDate(2026, 12, 22), QTime());
    e.TipoHora = TpcteTipoHorarioIntervalo::thNoIntervalo;
    e.noInter.tpHor = TpcteTipoHorarioIntervalo::thNoIntervalo;
    // The time element carries the hours alone, so the date part of this value does not reach the
    // XML.
    e.noInter.hIni = QDateTime(QDate(1899, 12, 30), QTime(8, 5, 0));
    e.noInter.hFim = QDateTime(QDate(1899, 12, 30), QTime(17, 30, 15));
    QString xml = escrever(m);
    // The locale is global to the process. It is put back before the checks, so a failure cannot
    // leave the other tests running under it.
    QLocale::setDefault(anterior);
    EXPECT_TRUE(xml.contains(u"<compl><Entrega><noPeriodo><tpPer>4</tpPer><dIni>2026-12-20</dIni><dFim>2026-12-22</dFim>"
                             u"</noPeriodo><noInter><tpHor>4</tpHor><hIni>08:05:00</hIni><hFim>17:30:15</hFim></noInter>"
                             u"</Entrega></compl>"));
    EXPECT_EQ(validarDocumento(xml, 57), QString());

    // The code comes from the chosen sub-object, whatever the selector says.
    e.TipoData = TpcteTipoDataPeriodo::tdAteData;
    e.comData.tpPer = TpcteTipoDataPeriodo::tdNaData;
    e.comData.dProg = QDateTime(QDate(2026, 12, 21), QTime());
    e.TipoHora = TpcteTipoHorarioIntervalo::thNaoInformado;
    xml = escrever(m);
    EXPECT_FALSE(xml.contains(u"<compl>")); // an uninformed time leaves the whole delivery out
    // The note brings compl back without the delivery: an unfit delivery is dropped on its own and
    // does not hold back its neighbours, and compl disappears only when nothing in it is left to
    // write.
    m.Compl.xObs = QStringLiteral("OBS");
    xml = escrever(m);
    EXPECT_TRUE(xml.contains(u"<compl><xObs>OBS</xObs></compl>"));

    // A GTV-e ignores the flow and the delivery; a CT-e OS of 4.00 has no flow either.
    TCTe g;
    preencher(g, 64, 4);
    g.Compl = TCompl();
    g.Compl.fluxo.xOrig = QStringLiteral("ORIGEM");
    g.Compl.origCalc = QStringLiteral("PORTO UNIAO");
    EXPECT_FALSE(escrever(g).contains(u"<compl>"));
    TCTe os;
    // The same flow is written under 3.00 and dropped under 4.00, and since it is the sole content
    // of compl, the group itself goes with it.
    preencher(os, 67, 3);
    os.Compl = TCompl();
    os.Compl.fluxo.xOrig = QStringLiteral("ORIGEM");
    EXPECT_TRUE(escrever(os).contains(u"<compl><fluxo><xOrig>ORIGEM</xOrig></fluxo></compl>"));
    os.infCTe.versao = 4;
    EXPECT_FALSE(escrever(os).contains(u"<compl>"));
}

// A CT-e OS from SP to RJ for a non-contributor meets the conditions for the interstate sharing
// group. The taker is then changed to show which groups depend on it.
TEST(CTeEscrita, ImpostosPartilhaTributosFederaisEComponentes)
{
    TCTe m;
    preencher(m, 67, 4);
    m.ide.UFIni = QStringLiteral("SP");
    m.ide.UFFim = QStringLiteral("RJ");
    // The two different states above and this indicator together call for ICMSUFFim, which is
    // written in full with zeros when no value was set.
    m.ide.indIEToma = TpcnindIEDest::inNaoContribuinte;
    auto& c1 = m.vPrest.Comp.New();
    c1.xNome = QStringLiteral("FRETE PESO");
    c1.vComp = Currency::fromRaw(1000000);
    m.vPrest.Comp.New().xNome = QStringLiteral("SEM VALOR");
    // This component has a value of 1.00 but no name, so it is the one that must not appear; the
    // expected text goes straight from SEM VALOR to PEDAGIO.
    m.vPrest.Comp.New().vComp = Currency::fromRaw(10000);
    auto& c4 = m.vPrest.Comp.New();
    c4.xNome = QStringLiteral("PEDAGIO");
    c4.vComp = Currency::fromRaw(55000);
    QString xml = escrever(m);
    // A named component goes whatever its value; one without a name does not.
    EXPECT_TRUE(xml.contains(u"<Comp><xNome>FRETE PESO</xNome><vComp>100.00</vComp></Comp>"
                             u"<Comp><xNome>SEM VALOR</xNome><vComp>0.00</vComp></Comp>"
                             u"<Comp><xNome>PEDAGIO</xNome><vComp>5.50</vComp></Comp></vPrest>"));
    EXPECT_TRUE(xml.contains(u"<ICMSUFFim><vBCUFFim>0.00</vBCUFFim><pFCPUFFim>0.00</pFCPUFFim><pICMSUFFim>0.00</pICMSUFFim>"
                             u"<pICMSInter>0.00</pICMSInter><vFCPUFFim>0.00</vFCPUFFim><vICMSUFFim>0.00</vICMSUFFim>"
                             u"<vICMSUFIni>0.00</vICMSUFIni></ICMSUFFim>"));
    // A company buying passenger transport owes INSS even at zero.
    EXPECT_TRUE(xml.contains(u"<infTribFed><vINSS>0.00</vINSS></infTribFed>"));
    EXPECT_EQ(validarDocumento(xml, 67), QString());

    m.ide.indIEToma = TpcnindIEDest::inContribuinte;
    // Eleven digits make the taker a person with a CPF, so the INSS at zero is no longer due. The
    // sharing group goes because the taker is now a contributor.
    m.toma.CNPJCPF = QStringLiteral("12345678909");
    xml = escrever(m);
    EXPECT_FALSE(xml.contains(u"ICMSUFFim"));
    EXPECT_FALSE(xml.contains(u"infTribFed"));
    // A raw 6500 is 0.65. One federal tax above zero is enough to bring the group back, and it
    // holds that tax alone.
    m.imp.infTribFed.vPIS = Currency::fromRaw(6500);
    xml = escrever(m);
    EXPECT_TRUE(xml.contains(u"<infTribFed><vPIS>0.65</vPIS></infTribFed>"));
    EXPECT_EQ(validarDocumento(xml, 67), QString());

    // A model-57 CT-e never writes the federal taxes.
    TCTe n;
    preencher(n, 57, 4);
    n.imp.infTribFed.vPIS = Currency::fromRaw(6500);
    EXPECT_FALSE(escrever(n).contains(u"infTribFed"));
    // An unlisted situation leaves the ICMS group empty.
    n.imp.ICMS.SituTrib = TpcnCSTIcms::cst10;
    EXPECT_TRUE(escrever(n).contains(u"<ICMS></ICMS>"));
}

// One cargo document is described with nested units, then previous transport documents are added
// to the same model. Exact stretches of XML are compared because the nesting and the order inside
// it matter as much as the values.
TEST(CTeEscrita, DocumentosCarregadosUnidadesEAnteriores)
{
    TCTe m;
    preencher(m, 57, 4);
    TInfDoc& d = m.infCTeNorm.infDoc;
    // The electronic invoices filled by preencher are removed, so that the paper invoice is the
    // sole kind of document in the group.
    d.infNFe.Clear();
    auto& nf = d.infNF.New();
    nf.modelo = TpcteModeloNF::moNFProdutor;
    nf.serie = QStringLiteral("1");
    nf.nDoc = QStringLiteral("253");
    nf.dEmi = QDateTime(QDate(2026, 12, 10), QTime());
    nf.nCFOP = 5101;
    // A raw 93000 is 9.3, written with three decimals as 9.300. The apportioned quantities further
    // down take two, so 0.5 becomes 0.50.
    nf.nPeso = Currency::fromRaw(93000);
    auto& ut = nf.infUnidTransp.New();
    ut.tpUnidTransp = TpcnUnidTransp::utRodoReboque;
    ut.idUnidTransp = QStringLiteral("AAA1234");
    ut.lacUnidTransp.New().nLacre = QStringLiteral("S1");
    ut.lacUnidTransp.New().nLacre = QStringLiteral("S2");
    auto& uc = ut.infUnidCarga.New();
    uc.tpUnidCarga = TpcnUnidCarga::ucPallet;
    uc.idUnidCarga = QStringLiteral("P1");
    uc.qtdRat = 0.5;
    // The quantity of the transport unit is assigned here but comes after the cargo units in the
    // XML: the writer follows the layout and not the order of assignment.
    ut.qtdRat = 1.25;
    QString xml = escrever(m);
    EXPECT_TRUE(xml.contains(u"<nPeso>9.300</nPeso>"));
    EXPECT_TRUE(xml.contains(u"<infUnidTransp><tpUnidTransp>2</tpUnidTransp><idUnidTransp>AAA1234</idUnidTransp>"
                             u"<lacUnidTransp><nLacre>S1</nLacre></lacUnidTransp><lacUnidTransp><nLacre>S2</nLacre>"
                             u"</lacUnidTransp><infUnidCarga><tpUnidCarga>3</tpUnidCarga><idUnidCarga>P1</idUnidCarga>"
                             u"<qtdRat>0.50</qtdRat></infUnidCarga><qtdRat>1.25</qtdRat></infUnidTransp>"));
    EXPECT_EQ(validarDocumento(xml, 57), QString());

    auto& emi = m.infCTeNorm.docAnt.emiDocAnt.New();
    emi.CNPJCPF = QStringLiteral("81639791000104");
    emi.UF = QStringLiteral("PR");
    emi.xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
    // Three groups are one more than the limit of two. The excess is reported and still written,
    // as the count of three below shows.
    for (int k = 0; k < 3; ++k) {
        auto& ele = emi.idDocAnt.New().idDocAntEle.New();
        // Both key fields get the same value because the version decides which one is used: 4.00
        // writes chCTe and 2.00 writes chave.
        ele.chCTe = QStringLiteral("43120178408960000182570010000000041000000044");
        ele.chave = ele.chCTe;
    }
    QStringList alertas;
    xml = escrever(m, nullptr, &alertas);
    EXPECT_EQ(contar(xml, u"<idDocAnt>"), 3);
    EXPECT_TRUE(temAlerta(alertas, u"ID:#351/idDocAnt(Documentos de transporte anterior) - Número de ocorrências maior que o "
                                   u"máximo permitido - Máximo 02"));
    EXPECT_TRUE(temAlerta(alertas, u"ID:#348/IE(Inscrição Estadual) - Nenhum valor informado"));
    EXPECT_TRUE(xml.contains(u"<idDocAntEle><chCTe>43120178408960000182570010000000041000000044</chCTe></idDocAntEle>"));
    m.infCTe.versao = 2;
    EXPECT_TRUE(escrever(m).contains(u"<idDocAntEle><chave>43120178408960000182570010000000041000000044</chave>"));

    // Intermediate and multimodal services carry no documents.
    m.ide.tpServ = TpcteTipoServico::tsIntermediario;
    EXPECT_FALSE(escrever(m).contains(u"<infDoc>"));
}

// One model passes through the road, air and rail modals, going back and forth between 2.00 and
// 3.00. State builds up along the way, so a block relies on what the earlier ones set, and moving
// one changes what the others test.
TEST(CTeEscrita, ModaisNasVersoesAntigas)
{
    TCTe m;
    preencher(m, 57, 2);
    TRodo& r = m.infCTeNorm.rodo;
    // Lower case is not accepted as the exempt word. The required tag is then written empty with
    // an alert, whereas ISENTO in capitals, used further down, goes through as it is.
    r.RNTRC = QStringLiteral("isento");
    r.lota = TpcteLotacao::ltNao;
    r.veic.New().placa = QStringLiteral("AAA1234");
    r.moto.New().xNome = QStringLiteral("MOTORISTA");
    r.lacRodo.New().nLacre = QStringLiteral("L1");
    // Eleven orders exceed the limit of ten by one; all eleven are written and the alert names the
    // limit.
    for (int k = 0; k < 11; ++k)
        r.occ.New().nOcc = k + 1;
    QStringList alertas;
    QString xml = escrever(m, nullptr, &alertas);
    EXPECT_TRUE(xml.contains(u"<rodo><RNTRC/><dPrev/>")) << xml.mid(xml.indexOf(u"<rodo>"), 60).toStdString();
    EXPECT_TRUE(temAlerta(alertas, u"ID:#02/RNTRC(Registro Nacional de Transportadores Rodoviários de Carga) - Nenhum valor informado"));
    EXPECT_FALSE(xml.contains(u"<veic>")); // no full load: no vehicles, no drivers
    EXPECT_FALSE(xml.contains(u"<moto>"));
    EXPECT_TRUE(xml.contains(u"<lacRodo><nLacre>L1</nLacre></lacRodo>"));
    EXPECT_EQ(contar(xml, u"<occ>"), 11);
    EXPECT_TRUE(temAlerta(alertas, u"ID:#06/occ(Ordens de Coleta associados) - Número de ocorrências maior que o máximo permitido - Máximo 10"));
    // Full load is the switch for vehicles and drivers. Both lists have been filled since the
    // start and appear as soon as it is set.
    r.lota = TpcteLotacao::ltSim;
    r.RNTRC = QStringLiteral("ISENTO");
    xml = escrever(m);
    EXPECT_TRUE(xml.contains(u"<rodo><RNTRC>ISENTO</RNTRC>"));
    EXPECT_TRUE(xml.contains(u"<veic>"));
    EXPECT_TRUE(xml.contains(u"<moto>"));

    // In 3.00 the road group keeps only the registration and the collection orders.
    m.infCTe.versao = 3;
    xml = escrever(m);
    const qsizetype i = xml.indexOf(u"<rodo>");
    // The road group is cut out so that the absence checks look at its content alone, and a tag of
    // the same name elsewhere in the document cannot disturb them.
    const QString rodo = xml.mid(i, xml.indexOf(u"</rodo>") - i);
    EXPECT_FALSE(rodo.contains(u"<veic>") || rodo.contains(u"<lacRodo>") || rodo.contains(u"<moto>") || rodo.contains(u"<dPrev>"));

    // Air: 2.00 has tariff then nature with the special-cargo code and short handling codes; the
    // dangerous goods sit in infCTeNorm.
    m.infCTe.versao = 2;
    m.ide.modal = TpcteModal::mdAereo;
    TAereo& a = m.infCTeNorm.aereo;
    a.tarifa.CL = QStringLiteral("G");
    a.natCarga.cinfManu.New().nInfManu = TpInfManu::imSAC;
    a.natCarga.cIMP = QStringLiteral("ABC");
    m.infCTeNorm.peri.New().nONU = QStringLiteral("1203");
    xml = escrever(m);
    EXPECT_LT(xml.indexOf(u"<tarifa>"), xml.indexOf(u"<natCarga>"));
    EXPECT_TRUE(xml.contains(u"<cInfManu>3</cInfManu><cIMP>ABC</cIMP>"));
    EXPECT_TRUE(xml.contains(u"</infModal><peri><nONU>1203</nONU>"));
    // From the same data, 3.00 puts the nature before the tariff, writes the handling code with
    // two digits, 03 instead of 3, drops cIMP and moves the dangerous goods inside the air group.
    m.infCTe.versao = 3;
    xml = escrever(m);
    EXPECT_LT(xml.indexOf(u"<natCarga>"), xml.indexOf(u"<tarifa>"));
    EXPECT_TRUE(xml.contains(u"<cInfManu>03</cInfManu></natCarga>"));
    EXPECT_TRUE(xml.contains(u"</tarifa><peri><nONU>1203</nONU>"));

    // Rail of own traffic in 3.00: the kind and the flow only.
    m.ide.modal = TpcteModal::mdFerroviario;
    m.infCTeNorm.ferrov.fluxo = QStringLiteral("F1");
    m.infCTeNorm.ferrov.vFrete = Currency::fromRaw(10000);
    m.infCTeNorm.ferrov.detVag.New().nVag = 12345678;
    xml = escrever(m);
    EXPECT_TRUE(xml.contains(u"<ferrov><tpTraf>0</tpTraf><fluxo>F1</fluxo></ferrov>"));
    m.infCTe.versao = 2;
    EXPECT_TRUE(escrever(m).contains(u"<fluxo>F1</fluxo><vFrete>1.00</vFrete><detVag><nVag>12345678</nVag>"));
}

// Both lists go one past their limits, 11 against 10 and 991 against 990. The writer reports the
// excess but does not cut it, so the counts must equal what was put in.
TEST(CTeEscrita, ObservacoesPassagensEContagens)
{
    TCTe m;
    preencher(m, 57, 3);
    for (int k = 0; k < 11; ++k) {
        auto& o = m.Compl.ObsCont.New();
        o.xCampo = QStringLiteral("CAMPO");
        o.xTexto = QStringLiteral("TEXTO %1").arg(k);
    }
    for (int k = 0; k < 991; ++k)
        m.Compl.fluxo.pass.New().xPass = QStringLiteral("P");
    QStringList alertas;
    const QString xml = escrever(m, nullptr, &alertas);
    EXPECT_EQ(contar(xml, u"<ObsCont xCampo=\"CAMPO\">"), 11);
    EXPECT_EQ(contar(xml, u"<pass>"), 991);
    EXPECT_TRUE(temAlerta(alertas, u"ID:#091/ObsCont(Observações de interesse do contribuite) - Número de ocorrências maior que o "
                                   u"máximo permitido - Máximo 10"));
    EXPECT_TRUE(temAlerta(alertas, u"ID:#065/pass(Passagens) - Número de ocorrências maior que o máximo permitido - Máximo 990"));
}

// Texts from users and from the tax authority's reply hold quotes, ampersands, angle brackets and
// control characters. The result is parsed again and compared by value, which checks that the
// escaping undoes itself on reading, in attributes as well as in elements.
TEST(CTeEscrita, TextosDeForaNuncaQuebramOXML)
{
    TCTe m;
    preencher(m, 57, 4);
    auto& o = m.Compl.ObsCont.New();
    o.xCampo = QStringLiteral("Placa \"A\" & <B>");
    o.xTexto = QStringLiteral("ABC");
    auto& f = m.Compl.ObsFisco.New();
    // In the XML the two control characters vanish, the blank stays and the replacement character
    // becomes a question mark, so the attribute reads back as "R&D ?".
    f.xCampo = QStringLiteral("R&D\x08\x01 \xFFFD"); // a control character no XML may carry
    f.xTexto = QStringLiteral("X");
    m.procCTe.nProt = QStringLiteral("143120000000001");
    m.procCTe.cStat = 100;
    m.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e & \"ok\" <sem> restrições");
    m.procCTe.verAplic = QStringLiteral("RS&1\x0B");
    m.procCTe.xMsg = QStringLiteral("Mensagem < do fisco");
    m.procCTe.cMsg = 200;
    m.procCTe.dhRecbto = QDateTime(QDate(2026, 12, 12), QTime(10, 31, 0));
    m.procCTe.digVal = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    // The protocol must quote the document's key, which does not exist until a write has computed
    // it. The first write fills infCTe.Id and the second one writes the protocol with it.
    escrever(m);
    // Skipping three characters drops the CTe letters and leaves the 44 digits of the key.
    m.procCTe.chCTe = m.infCTe.Id.mid(3);
    const QString xml = escrever(m);
    const QStringList plano = achatar(xml);
    // last() must not be called on an empty list, hence the assertion. A parsing error shows up as
    // a final line starting with ERRO, which the next check looks for.
    ASSERT_FALSE(plano.isEmpty());
    EXPECT_FALSE(plano.last().startsWith(u"ERRO")) << plano.last().toStdString();
    EXPECT_TRUE(plano.contains(u"cteProc/CTe/infCte/compl/ObsCont@xCampo=Placa \"A\" & <B>"));
    EXPECT_TRUE(plano.contains(u"cteProc/CTe/infCte/compl/ObsFisco@xCampo=R&D ?"))
        << plano.filter(QStringLiteral("ObsFisco@")).join(u'\n').toStdString();
    // The reply's text keeps its accents, unlike the city names, which are written without them.
    EXPECT_EQ(valor(plano, QStringLiteral("protCTe/infProt/xMotivo")), QStringLiteral("Autorizado o uso do CT-e & \"ok\" <sem> restrições"));
    EXPECT_EQ(valor(plano, QStringLiteral("protCTe/infProt/dhRecbto")), u"2026-12-12T10:31:00-03:00");
    EXPECT_EQ(valor(plano, QStringLiteral("protCTe/infFisco/xMsg")), u"Mensagem < do fisco");
    // The document is wrapped in its protocol envelope, so it is checked against the schema of the
    // processed CT-e and not through validarDocumento.
    EXPECT_EQ(validar(xml, QStringLiteral("procCTe_v4.00.xsd")), QString());
}

// Three subjects share this test: those allowed to download the XML and the hash of the technical
// contact, the references of a substitute document, and the billing group.
TEST(CTeEscrita, BaixadoresESubstitutoEResponsavelTecnico)
{
    TCTe m;
    preencher(m, 57, 4);
    m.autXML.New().CNPJCPF = QStringLiteral("78408960000182"); // the sender: dropped
    m.autXML.New().CNPJCPF = QStringLiteral("12345678909");
    TCTeW w(m);
    w.IdCSRT = 5;
    w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    w.GerarXml();
    QString xml = w.Gerador.ArquivoFormatoXML;
    // The sender is removed from the model's own list and not just skipped in the output, so the
    // list has one entry after the write. The second write below must give the same single entry,
    // which also shows that the output starts afresh.
    EXPECT_EQ(m.autXML.Count(), 1);
    EXPECT_EQ(contar(xml, u"<autXML>"), 1);
    EXPECT_TRUE(xml.contains(u"<autXML><CPF>12345678909</CPF></autXML>"));
    w.GerarXml();
    EXPECT_EQ(contar(w.Gerador.ArquivoFormatoXML, u"<autXML>"), 1);
    EXPECT_TRUE(xml.contains(u"<idCSRT>005</idCSRT><hashCSRT>"));
    // Ten is the length of "<hashCSRT>", so h is where the content starts. A length of 28 is that
    // of 20 bytes in Base64: seven blocks of four characters.
    const qsizetype h = xml.indexOf(u"<hashCSRT>") + 10;
    EXPECT_EQ(xml.indexOf(u"</hashCSRT>") - h, 28);
    EXPECT_EQ(validarDocumento(xml, 57), QString());
    // The identifier is still 5, but without the code there is nothing to hash, so the idCSRT tag
    // is left out too.
    w.CSRT.clear();
    w.GerarXml();
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.contains(u"idCSRT"));

    // A substitute of 3.00 references the annulment directly when it has one.
    TCTe s;
    preencher(s, 57, 3);
    s.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    TInfCteSub& sub = s.infCTeNorm.infCteSub;
    sub.chCte = QStringLiteral("43120178408960000182570010000000041000000044");
    // Both an NF-e and a CT-e are referenced, but tomaICMS holds one of them: the NF-e wins and
    // refCte is not written.
    sub.tomaICMS.refNFe = QStringLiteral("43120178408960000182550010000000041000000047");
    sub.tomaICMS.refCte = QStringLiteral("43120178408960000182570010000000041000000044");
    xml = escrever(s);
    EXPECT_TRUE(xml.contains(u"<tomaICMS><refNFe>43120178408960000182550010000000041000000047</refNFe></tomaICMS>"));
    EXPECT_FALSE(xml.contains(u"indAlteraToma"));
    // Once the annulment is set it takes the place of tomaICMS, though that group is still filled.
    sub.refCteAnu = QStringLiteral("43120178408960000182570010000000041000000044");
    xml = escrever(s);
    EXPECT_TRUE(xml.contains(u"</chCte><refCteAnu>43120178408960000182570010000000041000000044</refCteAnu></infCteSub>"));
    s.infCTe.versao = 2;
    sub.tomaNaoICMS.refCteAnu = QStringLiteral("43120178408960000182570010000000041000000044");
    EXPECT_TRUE(escrever(s).contains(u"<tomaNaoICMS><refCteAnu>"));

    // A bill with only a negative discount is no bill.
    s.infCTe.versao = 3;
    // A raw -10000 is -1.00. A nonzero value alone does not open the billing group; with an
    // invoice number added, the group appears and the negative discount is written as it is.
    s.infCTeNorm.cobr.fat.vDesc = Currency::fromRaw(-10000);
    EXPECT_FALSE(escrever(s).contains(u"<cobr>"));
    s.infCTeNorm.cobr.fat.nFat = QStringLiteral("F1");
    EXPECT_TRUE(escrever(s).contains(u"<cobr><fat><nFat>F1</nFat><vDesc>-1.00</vDesc></fat></cobr>"));
}

// Each row spoils one aspect of a well-filled 3.00 model and names the alert it must cause, with
// ID, tag, description and message. The change is a plain function pointer, so the lambdas cannot
// capture anything and must work on the model they receive.
TEST(CTeEscrita, AlertasPalavraPorPalavra)
{
    const struct {
        const char* nome;
        void (*mudar)(TCTe&);
        const char* alerta;
    } casos[] = {
        {"UF do emitente", [](TCTe& m) { m.ide.cUF = 99; }, "ID:#005/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido"},
        {"UF de envio", [](TCTe& m) { m.ide.UFEnv = QStringLiteral("XX"); }, "ID:#024/UFEnv(Sigla da UF) - Conteúdo inválido"},
        {"município de envio", [](TCTe& m) { m.ide.cMunEnv = 4213600; },
         "ID:#022/cMunEnv(Código do Município onde o CT-e está sendo emitido) - Conteúdo inválido"},
        {"UF final", [](TCTe& m) { m.ide.UFFim = QStringLiteral("ZZ"); }, "ID:#032/UFFim(Sigla da UF) - Conteúdo inválido"},
        {"inscrição do emitente", [](TCTe& m) { m.Emit.IE = QStringLiteral("123"); },
         "ID:#099/IE(Inscrição Estadual) - Conteúdo inválido"},
        {"CNPJ do emitente", [](TCTe& m) { m.Emit.CNPJ = QStringLiteral("78408960000183"); },
         "ID:#098/CNPJ(CNPJ(MF)) - Conteúdo inválido"},
        {"chave substituída",
         [](TCTe& m) {
        m.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
        // The valid key ends in 4; changing that digit to 5 leaves the length right and the check
        // digit wrong. The type has to be substituto for this key to be written and checked at
        // all.
        m.infCTeNorm.infCteSub.chCte = QStringLiteral("43120178408960000182570010000000041000000045");
         },
         "ID:#395/chCte(Chave de acesso das NF-e referenciadas) - Conteúdo inválido"},
        {"chave de NF-e carregada", [](TCTe& m) { m.infCTeNorm.infDoc.infNFe.Items(0).chave = QStringLiteral("123"); },
         "ID:#298/chave(Chave de acesso das NF-e referenciadas) - Conteúdo inválido"},
        {"cinco veículos",
         [](TCTe& m) {
        // Vehicles exist in the 2.00 road group and are written for a full load, so both settings
        // are needed before the count of five can exceed the limit of four.
        m.infCTe.versao = 2;
        m.infCTeNorm.rodo.lota = TpcteLotacao::ltSim;
        for (int k = 0; k < 5; ++k)
            m.infCTeNorm.rodo.veic.New().UF = QStringLiteral("SC");
         },
         "ID:#21/veic(Veiculos) - Número de ocorrências maior que o máximo permitido - Máximo 4"},
      {"onze baixadores", [](TCTe& m) {
           // The counter is appended to a fixed stem to make the entries differ. None of them is
           // the sender, so the list still has eleven entries when it is counted.
           for (int k = 0; k < 11; ++k)
               m.autXML.New().CNPJCPF = QStringLiteral("1234567890%1").arg(k);
       },
       "ID:#415/autXML(Autorizados para download do XML do DF-e) - Número de ocorrências maior que o máximo permitido - "
       "Máximo 10"},
      {"justificativa curta", [](TCTe& m) {
           // The reason is written just for this contingency, so without it the five-letter text
           // would not be checked.
           m.ide.tpEmis = TpcnTipoEmissao::teFSDA;
           m.ide.xJust = QStringLiteral("CURTA");
       },
       "ID:#058/xJust(Justificativa de entrada em contingencia) - Tamanho menor que o mínimo permitido"},
      };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TCTe m;
        preencher(m, 57, 3);
        c.mudar(m);
        TCTeW w(m);
        // The check of registrations is switched on for all rows because some of them spoil a
        // registration number; the other rows do not depend on it.
        w.Opcoes.ValidarInscricoes = true;
        // Any of these alerts makes GerarXml return false, but the writing goes on to the end, so
        // the return value tells whether the document is clean and not whether it exists.
        EXPECT_FALSE(w.GerarXml());
        EXPECT_TRUE(temAlerta(w.Gerador.ListaDeAlertas, QString::fromUtf8(c.alerta)))
            << w.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        // The whole document is still written.
        EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.endsWith(u"</infCte></CTe>"));
    }
}
