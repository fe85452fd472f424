// Rules of the writer beyond the ICMS table: frame and key, identification and parties, items and
// product groups, the other item taxes and the groups after the items.
#include "documentos.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/nfe/document/nfew.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// Shorthand for amounts in literals. The parse result is dereferenced without a check, so t must
// be text that Currency::parse accepts.
Currency m(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Outcome of one run, copied out of the writer so that it outlives it.
struct Escrito {
    bool ok = false;
    QString xml;
    QStringList alertas;
    // Matches on a part of the alert, so a test can give just the field ID or add the message when
    // the exact rule matters. An empty list gives false.
    bool alerta(const QString& trechoAlerta) const
    {
        for (const QString& a : alertas)
            if (a.contains(trechoAlerta)) return true;
        return false;
    }
};

// configurar, when given, runs between construction and GerarXml, the moment at which options
// still take effect. A new writer serves each call, so options do not carry over to the next one,
// but what the writer changed in n does. Several tests rely on that and read the note after the
// run.
Escrito escrever(TNFe& n, const std::function<void(TNFeW&)>& configurar = {})
{
    TNFeW w(n);
    if (configurar) configurar(w);
    Escrito e;
    e.ok = w.GerarXml();
    e.xml = w.Gerador.ArquivoFormatoXML;
    e.alertas = w.Gerador.ListaDeAlertas;
    return e;
}

// Common start of the limit alerts. Tests append the limit and the full stop, as in kMaximo +
// "999.", so a wrong limit fails as surely as a missing alert.
const QString kMaximo = u"Número de ocorrências maior que o máximo permitido - Máximo "_s;

} // namespace

// ---- frame and key --------------------------------------------------------------------------

TEST(NFeEscrita, KeyIsWrittenBackIntoTheModelAndStaysOnASecondRun)
{
    TNFe n = documentoBase(65);
    // Zero asks the writer to choose the numeric code; the checks below need it to come back
    // filled in.
    n.Ide.cNF = 0;
    const Escrito e1 = escrever(n);
    ASSERT_TRUE(e1.ok) << e1.alertas.join(u'\n');
    // The ID is "NFe" followed by the 44 digits of the key, so mid(3) leaves the bare key.
    const QString chave = n.infNFe.ID.mid(3);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(n.infNFe.ID.startsWith(u"NFe"));
    EXPECT_TRUE(ValidarChave(chave));
    EXPECT_NE(n.Ide.cNF, 0);
    EXPECT_EQ(n.Ide.cNF, ExtrairCodigoChaveAcesso(chave));
    EXPECT_EQ(n.Ide.cDV, ExtrairDigitoChaveAcesso(chave));
    // The model holds the code as a number, while the text needs eight digits: 1234 would be
    // written as 00001234.
    EXPECT_TRUE(e1.xml.contains(u"<cNF>%1</cNF>"_s.arg(n.Ide.cNF, 8, 10, QChar(u'0'))));
    EXPECT_TRUE(e1.xml.contains(u"<cDV>%1</cDV>"_s.arg(n.Ide.cDV)));
    EXPECT_TRUE(e1.xml.contains(u"Id=\"NFe"_s + chave + u'"'));
    // cNF is no longer zero, so this run has to keep the code. A newly drawn one would change the
    // key of a note that may already have been printed or sent.
    escrever(n);
    EXPECT_EQ(n.infNFe.ID.mid(3), chave);

    TNFe zero = documentoBase(55);
    // -2 is the way to ask for a code that really is zero, since 0 itself means "choose one". The
    // model ends up with 0.
    zero.Ide.cNF = -2;
    escrever(zero);
    EXPECT_EQ(zero.Ide.cNF, 0);
    // Three letters of prefix plus the 35 digits that precede the code in the key put it at index
    // 38, eight digits long.
    EXPECT_EQ(zero.infNFe.ID.mid(38, 8), u"00000000"_s);

    TNFe avulsa = documentoBase(55);
    avulsa.Avulsa.CNPJ = u"34128745000152"_s;
    avulsa.Avulsa.xOrgao = u"SEFAZ"_s;
    avulsa.Avulsa.matr = u"123"_s;
    avulsa.Avulsa.xAgente = u"Fiscal"_s;
    avulsa.Avulsa.UF = u"SP"_s;
    avulsa.Avulsa.repEmi = u"Posto Fiscal"_s;
    escrever(avulsa);
    // The CNPJ of the Avulsa group takes the issuer's place in the key.
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(avulsa.infNFe.ID), u"34128745000152"_s);
    // A fresh writer that has not run can name the file, because the name comes from the ID the
    // earlier run left in the model.
    EXPECT_EQ(TNFeW(avulsa).ObterNomeArquivo(), avulsa.infNFe.ID.mid(3) + u"-nfe.xml"_s);
}

// A writer run again starts from an empty text in the room it kept: the same note gives the same
// text, and the text taken from the first run is not touched by the second.
TEST(NFeEscrita, AWriterRunTwiceWritesTheSameTextAndLeavesTheFirstAlone)
{
    TNFe n = documentoBase(65);
    TNFeW w(n);
    ASSERT_TRUE(w.GerarXml()) << w.Gerador.ListaDeAlertas.join(u'\n');
    const QString primeiro = w.Gerador.ArquivoFormatoXML;
    // Building from pointer and length forces a deep copy. primeiro may still share its buffer
    // with the writer, so comparing it with another shared string would prove nothing: both would
    // change together if the second run wrote in place.
    const QString copia(primeiro.constData(), primeiro.size());
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, copia);
    EXPECT_EQ(primeiro, copia);
    EXPECT_TRUE(copia.startsWith(u"<NFe xmlns="));
    EXPECT_TRUE(copia.endsWith(u"</NFe>"));
}

// One note is written under layout 4.00 and then 2.00, and the children of ide are compared. The
// later layout joins date and time with an offset; the earlier one keeps them in separate tags.
TEST(NFeEscrita, IdentificationFollowsTheLayoutVersion)
{
    TNFe n = documentoBase(55);
    n.Ide.dhCont = QDateTime(QDate(2026, 7, 15), QTime(9, 0, 0));
    n.Ide.xJust = u"Falha de comunicação com a autoridade fiscal"_s;
    n.Ide.dSaiEnt = QDateTime(QDate(2026, 7, 15), QTime(11, 0, 0));
    // The 2.00 layout takes the exit time from this field, so it is set beside dSaiEnt.
    n.Ide.hSaiEnt = n.Ide.dSaiEnt;
    n.Ide.NFref.New().refNFe = u"35180834128745000152550010000474281920007498"_s;
    Escrito v4 = escrever(n);
    QStringList ide = filhos(v4.xml, u"ide"_s);
    EXPECT_TRUE(v4.xml.contains(u"<dhEmi>2026-07-15T10:30:00-03:00</dhEmi>"));
    EXPECT_TRUE(v4.xml.contains(u"<dhSaiEnt>2026-07-15T11:00:00-03:00</dhSaiEnt>"));
    EXPECT_FALSE(ide.contains(u"indPag"_s));
    EXPECT_FALSE(ide.contains(u"indIntermed"_s)); // iiSemOperacao writes nothing
    // In 4.00 the contingency pair and then the references close the group.
    EXPECT_EQ(ide.mid(ide.size() - 3), (QStringList {u"dhCont"_s, u"xJust"_s, u"NFref"_s}));

    // Same model, new version: whatever differs from here on is due to the layout alone.
    n.infNFe.setVersao(2.0);
    Escrito v2 = escrever(n);
    ide = filhos(v2.xml, u"ide"_s);
    EXPECT_TRUE(v2.xml.contains(u"<dEmi>2026-07-15</dEmi><dSaiEnt>2026-07-15</dSaiEnt><hSaiEnt>11:00:00</hSaiEnt>"));
    EXPECT_TRUE(ide.contains(u"indPag"_s));
    // In 2.00 the references move up to directly after cMunFG, where 4.00 has them at the end.
    EXPECT_EQ(ide.indexOf(u"NFref"_s), ide.indexOf(u"cMunFG"_s) + 1);
    // The contingency time loses its offset in this layout.
    EXPECT_TRUE(v2.xml.contains(u"<dhCont>2026-07-15T09:00:00</dhCont>"));

    TNFe nfce = documentoBase(65);
    // The exit date is set and still left out, since the consumer note does not carry it.
    nfce.Ide.dSaiEnt = n.Ide.dSaiEnt;
    // This value is written as 0, unlike the iiSemOperacao of the first note, which writes no tag.
    // The two must not be merged into one "no intermediary" case.
    nfce.Ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
    const Escrito e65 = escrever(nfce);
    EXPECT_FALSE(e65.xml.contains(u"dhSaiEnt"));
    EXPECT_TRUE(e65.xml.contains(u"<indIntermed>0</indIntermed>"));
}

// Whether dest appears, and with which tags, depends on the model, the environment, the country
// and the state registration. Each block starts from a new base note so the causes stay apart.
TEST(NFeEscrita, RecipientGroupByModelEnvironmentAndCountry)
{
    TNFe n65 = documentoBase(65);
    EXPECT_FALSE(escrever(n65).xml.contains(u"<dest>"));
    // A foreign UF alone is enough to bring the group into a consumer note.
    n65.Dest.EnderDest.UF = u"EX"_s;
    EXPECT_TRUE(escrever(n65).xml.contains(u"<dest>"));

    TNFe n55 = documentoBase(55);
    // An emptied recipient does not suppress the group for model 55. The tag is written all the
    // same and the run reports failure, so a caller has to look at the result and not just at the
    // text.
    n55.Dest = TDest();
    const Escrito vazio = escrever(n55);
    EXPECT_TRUE(vazio.xml.contains(u"<dest><CNPJ>")); // required for the NF-e
    EXPECT_FALSE(vazio.ok);

    TNFe homolog = documentoBase(55);
    homolog.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    EXPECT_TRUE(escrever(homolog).xml.contains(
        u"<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"));

    TNFe exterior = documentoBase(55);
    // 1600 is not Brazil (1058), so the writer puts the fixed foreign city, code and UF in place
    // of the address data.
    exterior.Dest.EnderDest.cPais = 1600;
    exterior.Dest.EnderDest.xPais = u"CHINA"_s;
    exterior.Dest.idEstrangeiro = u"X12345"_s;
    exterior.Ide.idDest = TpcnDestinoOperacao::doExterior;
    const Escrito ex = escrever(exterior);
    EXPECT_TRUE(ex.xml.contains(u"<dest><idEstrangeiro>X12345</idEstrangeiro>"));
    EXPECT_TRUE(ex.xml.contains(u"<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"));
    EXPECT_TRUE(ex.ok) << ex.alertas.join(u'\n');
    if (xmllintDisponivel()) {
        // The signature is added now and the note written again, because the schema refuses an
        // unsigned one. The checks above do not need xmllint, so they run without it.
        assinaturaFicticia(exterior);
        EXPECT_EQ(validarEsquema(escrever(exterior).xml, u"nfe_v4.00.xsd"_s), QString());
    }

    TNFe isento = documentoBase(55);
    isento.Dest.IE = u"ISENTO"_s;
    isento.Dest.indIEDest = TpcnindIEDest::inIsento;
    // The search is confined to dest, since other parties can have an IE tag of their own.
    EXPECT_FALSE(trecho(escrever(isento).xml, u"<dest>"_s, u"</dest>"_s).contains(u"<IE>"));
    // The same registration text is now written: it is the indicator, not the word ISENTO, that
    // decides whether IE is dropped.
    isento.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
    EXPECT_TRUE(escrever(isento).xml.contains(u"<indIEDest>9</indIEDest><IE>ISENTO</IE>"));

    TNFe antigo = documentoBase(55);
    antigo.infNFe.setVersao(3.0);
    antigo.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
    EXPECT_FALSE(escrever(antigo).xml.contains(u"indIEDest"));
    // Besides leaving the tag out, the writer resets the indicator in the model for this layout. A
    // note later written under 4.00 would start from the reset value.
    EXPECT_EQ(antigo.Dest.indIEDest, TpcnindIEDest::inContribuinte);
}

// Both lists go one past their limit, 1000 against 999 and 11 against 10. Going over makes the run
// fail but drops nothing from the text.
TEST(NFeEscrita, OccurrenceLimitsAlertButEverythingIsWritten)
{
    TNFe n = documentoBase(55);
    for (int i = 0; i < 1000; ++i)
        n.Ide.NFref.New().refNFeSig = u"35180834128745000152550010000474281920007498"_s;
    for (int i = 0; i < 11; ++i)
        n.autXML.New().CNPJCPF = u"12345678909"_s;
    const Escrito e = escrever(n);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.xml.count(u"<NFref>"), 1000);
    EXPECT_EQ(e.xml.count(u"<autXML>"), 11);
    EXPECT_TRUE(e.alerta(u"ID:B12a/NFref(Quantidade de Documento Fiscal) - "_s + kMaximo + u"999."_s));
    EXPECT_TRUE(e.alerta(u"ID:G50/autXML() - "_s + kMaximo + u"10."_s));
    // One alert per list and no more, so repeated keys and repeated CPFs raise none of their own.
    EXPECT_EQ(e.alertas.size(), 2);
}

// Covers what surrounds infNFe: the QR code supplement, the signature and the protocol wrapper.
TEST(NFeEscrita, QrCodeSignatureAndAuthorisedWrapperOfTheWriter)
{
    TNFe n = documentoBase(65);
    n.infNFeSupl.qrCode = u"https://www.nfce.fazenda.sp.gov.br/qrcode?p=3526071122233300018165001000004242112345678|2|1|1|"
                          u"0123456789ABCDEF0123456789ABCDEF01234567"_s;
    n.infNFeSupl.urlChave = u"https://www.nfce.fazenda.sp.gov.br/consulta"_s;
    Escrito e = escrever(n);
    EXPECT_TRUE(e.xml.contains(u"<qrCode>" + n.infNFeSupl.qrCode + u"</qrCode><urlChave>"));
    EXPECT_FALSE(e.xml.contains(u"<Signature")); // only when signed

    // Ends in "&x" because a bare ampersand would break the XML; the 3.10 layout protects it with
    // a CDATA section.
    n.infNFeSupl.qrCode = u"35260711222333000181650010000042421123456781|2|1|1|"
                          u"0123456789ABCDEF0123456789ABCDEF01234567&x"_s;
    n.infNFe.setVersao(3.10);
    e = escrever(n);
    // urlChave is still set in the model, yet infNFeSupl closes right after the QR code in this
    // layout.
    EXPECT_TRUE(e.xml.contains(u"<qrCode><![CDATA[" + n.infNFeSupl.qrCode + u"]]></qrCode></infNFeSupl>"));

    TNFe s = documentoBase(65);
    e = escrever(s, [](TNFeW& w) { w.Opcoes.GerarTagAssinatura = TpcnTagAssinatura::taSempre; });
    // An empty element may be written in either form, and both mean the same to an XML reader.
    EXPECT_TRUE(e.xml.contains(u"<DigestValue/>") || e.xml.contains(u"<DigestValue></DigestValue>"));
    // The reference must point at the Id of the signed element, so it can be set only once the key
    // is known.
    EXPECT_EQ(s.signature.URI, u"#"_s + s.infNFe.ID);

    // With a protocol the writer wraps the document; texts of the protocol are escaped.
    TNFe a = documentoBase(55);
    assinaturaFicticia(a);
    a.procNFe.tpAmb = TpcnTipoAmbiente::taProducao;
    a.procNFe.verAplic = u"SP_NFE_PL009_V4"_s;
    a.procNFe.dhRecbto = QDateTime(QDate(2026, 7, 15), QTime(10, 31, 0));
    a.procNFe.nProt = u"135260000000001"_s;
    a.procNFe.digVal = u"2jmj7l5rSw0yVb/vlWAYkK/YBwk="_s;
    a.procNFe.cStat = 100;
    a.procNFe.xMotivo = u"Autorizado o uso da NF-e & <ok>"_s;
    // The text of this run is discarded. It is needed because the protocol must quote the key, and
    // the key is read from the ID that a run leaves in the model. The next run wraps the note with
    // a matching chNFe.
    e = escrever(a);
    a.procNFe.chNFe = a.infNFe.ID.mid(3);
    e = escrever(a);
    EXPECT_TRUE(e.xml.startsWith(u"<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe "));
    EXPECT_TRUE(e.xml.contains(u"<xMotivo>Autorizado o uso da NF-e &amp; &lt;ok&gt;</xMotivo>"));
    EXPECT_TRUE(e.xml.contains(u"<dhRecbto>2026-07-15T10:31:00-03:00</dhRecbto>"));
    if (xmllintDisponivel()) {
        EXPECT_EQ(validarEsquema(e.xml, u"procNFe_v4.00.xsd"_s), QString());
    }
}

// The number of places follows the value. 0.125 fits in three, 0.1234 needs a fourth, 12.5 takes
// four although it has one decimal, and 100 is written as an integer. Zero and the negative value
// give three. The pBio and pOrig checks further down show the effect in the text.
TEST(NFeEscrita, PercentageKindOfThreeOrFourPlaces)
{
    struct Caso {
        const char* valor;
        TpcnTipoCampo tipo;
    };
    for (const Caso& c : {Caso {"0", tcDe3}, Caso {"0.5", tcDe3}, Caso {"0.125", tcDe3}, Caso {"-0.1234", tcDe3},
                          Caso {"0.5001", tcDe4}, Caso {"0.1234", tcDe4}, Caso {"12.5", tcDe4}, Caso {"99.99", tcDe4},
                          Caso {"100", tcInt}}) {
        EXPECT_EQ(TNFeW::ObterTipoCampo_TDec_0304Max100Opc(m(c.valor)), c.tipo) << c.valor;
    }
}

// ---- items and product groups ------------------------------------------------------------------

TEST(NFeEscrita, ItemCodesDescriptionsAndClassification)
{
    TNFe n = documentoBase(65);
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // novoItem and itemXml count items from 1, while Det is indexed from 0: item 2 is Det[1].
    novoItem(n, 2);
    n.Det[1].Prod.NCM = u"2106909"_s; // seven digits
    n.Det[1].Prod.CEST = u"17.001.00"_s;
    n.Det[1].Prod.indEscala = TpcnIndEscala::ieNaoRelevante;
    n.Det[1].Prod.CNPJFab = u"11222333000181"_s;
    // Two digits are accepted without an alert, unlike the seven digits of item 2.
    n.Det[0].Prod.NCM = u"21"_s;
    n.Det[0].Prod.cBenef = u"SP123456"_s;
    n.Det[1].Prod.cEAN = u"7891000315508"_s; // wrong check digit
    Escrito e = escrever(n);
    const QString i1 = itemXml(e.xml, 1), i2 = itemXml(e.xml, 2);
    EXPECT_TRUE(i1.contains(u"<cEAN>SEM GTIN</cEAN>"));
    // The writer stores the replacement text in the model too, for both codes. An empty cEAN is
    // therefore no longer empty after a 4.00 run.
    EXPECT_EQ(n.Det[0].Prod.cEAN, u"SEM GTIN"_s);
    EXPECT_EQ(n.Det[0].Prod.cEANTrib, u"SEM GTIN"_s);
    EXPECT_TRUE(i1.contains(u"<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>"));
    // In the test environment the fixed text replaces the description of the first item; the
    // second keeps its own.
    EXPECT_TRUE(i2.contains(u"<xProd>Produto de teste 2</xProd>"));
    EXPECT_TRUE(i1.contains(u"<NCM>21</NCM><cBenef>SP123456</cBenef>")); // no CEST, cBenef all the same
    // The dots of the CEST are removed, 17.001.00 becoming 1700100. The faulty NCM is written as
    // given, with an alert.
    EXPECT_TRUE(i2.contains(u"<NCM>2106909</NCM><CEST>1700100</CEST><indEscala>N</indEscala>"
                            u"<CNPJFab>11222333000181</CNPJFab>"));
    EXPECT_TRUE(e.alerta(u"ID:I05/NCM(Código NCM) - Conteúdo inválido."_s));
    EXPECT_TRUE(e.alerta(u"ID:I03/cEAN"_s));
    // Two alerts in all, so the short NCM and the missing GTIN of item 1 raised none.
    EXPECT_EQ(e.alertas.size(), 2) << e.alertas.join(u'\n');

    TNFe antigo = documentoBase(55);
    antigo.infNFe.setVersao(3.10);
    e = escrever(antigo);
    // Layout 3.10 has an empty tag for a missing code, and the model stays empty as well.
    EXPECT_TRUE(itemXml(e.xml, 1).contains(u"<cEAN/>"));
    EXPECT_TRUE(antigo.Det[0].Prod.cEAN.isEmpty());
}

// The base note brings item 1 and the loop adds items 2 to 991, one above the limit of 990. The
// excess gives a single alert for the note, and no item is cut.
TEST(NFeEscrita, MoreThan990ItemsAreWrittenAndAlerted)
{
    TNFe n = documentoBase(55);
    for (int i = 2; i <= 991; ++i)
        novoItem(n, i);
    const Escrito e = escrever(n);
    EXPECT_EQ(e.xml.count(u"<det nItem="), 991);
    ASSERT_EQ(e.alertas.size(), 1);
    EXPECT_TRUE(e.alertas[0].contains(u"ID:H02/nItem(Numero do item) - "_s + kMaximo + u"990."_s));
}

// Fills import, export, vehicle, medicine and fuel data, checks the text and then varies the same
// note to find what makes each group or tag appear.
TEST(NFeEscrita, ProductSpecificGroupsPassTheSchema)
{
    TNFe n = documentoBase(55);
    TProd& p = n.Det[0].Prod;
    p.CFOP = u"3102"_s;
    TDICollectionItem& di = p.DI.New();
    di.nDi = u"2612345678"_s;
    di.dDi = QDateTime(QDate(2026, 6, 1), QTime());
    di.xLocDesemb = u"Santos"_s;
    di.UFDesemb = u"SP"_s;
    di.dDesemb = QDateTime(QDate(2026, 6, 3), QTime());
    di.tpViaTransp = TpcnTipoViaTransp::tvMaritima;
    di.tpIntermedio = TpcnTipoIntermedio::tiContaPropria;
    di.cExportador = u"EXP-1"_s;
    TAdiCollectionItem& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = u"FAB"_s;
    TdetExportCollectionItem& ex = p.detExport.New();
    // The export carries a key but no nRE, which is why an empty nRE tag is expected before chNFe.
    ex.chNFe = u"35180834128745000152550010000474281920007498"_s;
    ex.qExport = m("2");
    // The layout allows one specific group per item: vehicle on item 2, medicine on item 3.
    TveicProd& vp = novoItem(n, 2).Prod.veicProd;
    vp.chassi = u"9BWZZZ377VT004251"_s;
    vp.cCor = u"1"_s;
    vp.xCor = u"AZUL"_s;
    vp.pot = u"100"_s;
    vp.Cilin = u"1600"_s;
    vp.pesoL = u"1000"_s;
    vp.pesoB = u"1100"_s;
    vp.nSerie = u"123"_s;
    vp.tpComb = u"16"_s;
    vp.nMotor = u"MOTOR1"_s;
    vp.CMT = u"1.5"_s;
    vp.dist = u"2500"_s;
    vp.anoMod = 2026;
    vp.anoFab = 2026;
    vp.tpPint = u"S"_s;
    vp.tpVeic = 6;
    vp.espVeic = 1;
    vp.VIN = u"N"_s;
    vp.cMod = u"123456"_s;
    vp.cCorDENATRAN = u"02"_s;
    vp.lota = 5;
    TmedCollectionItem& med = novoItem(n, 3).Prod.med.New();
    med.cProdANVISA = u"1234567890123"_s;
    med.vPMC = m("9.99");
    // p still points into the first item after novoItem has added two more, so this relies on Det
    // keeping existing items in place as it grows.
    p.comb.cProdANP = 210203001;
    p.comb.descANP = u"GLP"_s;
    p.comb.pGLP = m("100");
    p.comb.vPart = m("80");
    p.comb.UFcons = u"SP"_s;
    p.comb.encerrante = {1, 0, 2, m("100.5"), m("110.5")};
    p.comb.pBio = m("12.5");
    p.comb.origComb.New() = {TindImport::iiImportado, 35, m("100")};
    p.comb.ICMS.vBCICMS = m("10"); // old-layout values are ignored from 2.00
    assinaturaFicticia(n);
    const Escrito e = escrever(n);
    EXPECT_TRUE(e.ok) << e.alertas.join(u'\n');
    const QString item = itemXml(e.xml, 1);
    // Sea transport brings this tag even at zero; the variation below switches to road and it
    // disappears.
    EXPECT_TRUE(item.contains(u"<vAFRMM>0.00</vAFRMM>"));
    EXPECT_TRUE(item.contains(u"<exportInd><nRE/><chNFe>"));
    // One gas percentage is enough to have all three written, the other two as zeros.
    EXPECT_TRUE(item.contains(u"<pGLP>100.00</pGLP><pGNn>0.0000</pGNn><pGNi>0.0000</pGNi><vPart>80.00</vPart>"));
    // pBio 12.5 takes four places and pOrig 100 none, following the rule of
    // ObterTipoCampo_TDec_0304Max100Opc.
    EXPECT_TRUE(item.contains(u"<pBio>12.5000</pBio><origComb><indImport>1</indImport><cUFOrig>35</cUFOrig>"
                              u"<pOrig>100</pOrig></origComb>"));
    EXPECT_FALSE(item.contains(u"ICMSComb"));
    EXPECT_TRUE(item.contains(u"<II><vBC>0.00</vBC>")); // an import with II all zero
    if (xmllintDisponivel()) {
        EXPECT_EQ(validarEsquema(e.xml, u"nfe_v4.00.xsd"_s), QString()) << item;
    }

    // The same item with small variations.
    TNFe v = n;
    v.Det[0].Prod.DI[0].tpViaTransp = TpcnTipoViaTransp::tvRodoviaria;
    // A chassis of blanks counts as empty and removes the whole vehicle group, although the other
    // fields are filled.
    v.Det[1].Prod.veicProd.chassi = u"  "_s;
    v.Det[0].Prod.comb.pBio = m("0.5");
    // Makes a second medicine on item 3, which breaks the limit of one per item, and gives it a
    // six-digit code, which is invalid. Two separate alerts are expected.
    v.Det[2].Prod.med.New().cProdANVISA = u"123456"_s;
    const Escrito ev = escrever(v);
    const QString iv = itemXml(ev.xml, 1);
    EXPECT_FALSE(iv.contains(u"vAFRMM"));
    EXPECT_FALSE(itemXml(ev.xml, 2).contains(u"veicProd"));
    EXPECT_TRUE(iv.contains(u"<pBio>0.500</pBio>"));
    EXPECT_EQ(itemXml(ev.xml, 3).count(u"<med>"), 2);
    EXPECT_TRUE(ev.alerta(u"ID:K01/med(Numero do item) - "_s + kMaximo + u"1."_s));
    EXPECT_TRUE(ev.alerta(u"ID:K01a/cProdANVISA(Código de Produto da ANVISA) - Valor inválido."_s));
    // The amount and the version change together, so the missing pBio below vouches for the pair
    // and not for either one alone.
    v.Det[0].Prod.comb.pBio = Currency();
    v.infNFe.setVersao(3.10);
    const Escrito e310 = escrever(v);
    EXPECT_FALSE(itemXml(e310.xml, 1).contains(u"pBio"));
    // The note still has two medicines; the limit of one is not applied under 3.10.
    EXPECT_FALSE(e310.alerta(u"ID:K01/med"_s));
    EXPECT_TRUE(ValidacProdANVISA(u"ISENTO"_s));
    // Five digits pass and six do not; the thirteen digits used above pass as well.
    EXPECT_TRUE(ValidacProdANVISA(u"12345"_s));
    EXPECT_FALSE(ValidacProdANVISA(u"123456"_s));
}

// ---- other item taxes ---------------------------------------------------------------------------------

TEST(NFeEscrita, IPIByModelSituationAndFilling)
{
    TNFe n = documentoBase(55);
    EXPECT_FALSE(escrever(n).xml.contains(u"<IPI>")); // never filled in
    // A single filled field brings the whole group, with the default CST 00 and zero amounts.
    n.Det[0].Imposto.IPI.cEnq = u"999"_s;
    EXPECT_TRUE(escrever(n).xml.contains(
        u"<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>0.00</vBC><pIPI>0.0000</pIPI><vIPI>0.00</vIPI>"));
    // Starting over drops the cEnq just set, so the 999 expected next can come only from the
    // writer, which also stores it in the model.
    n.Det[0].Imposto.IPI = TIPI();
    // CST 53 is not taxed, so IPINT is written with no amounts.
    n.Det[0].Imposto.IPI.CST = TpcnCstIpi::ipi53;
    EXPECT_TRUE(escrever(n).xml.contains(u"<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"));
    EXPECT_EQ(n.Det[0].Imposto.IPI.cEnq, u"999"_s);
    n.Det[0].Imposto.IPI = TIPI();
    n.Det[0].Imposto.IPI.CST = TpcnCstIpi::ipi50;
    n.Det[0].Imposto.IPI.vBC = m("10");
    n.Det[0].Imposto.IPI.pIPI = m("5");
    // Percentage and quantity forms exclude each other. With both filled the quantity pair is
    // written, vUnid at zero included, and an alert tells of the conflict.
    n.Det[0].Imposto.IPI.qUnid = m("2");
    const Escrito misto = escrever(n);
    EXPECT_TRUE(misto.xml.contains(u"<IPITrib><CST>50</CST><qUnid>2.0000</qUnid><vUnid>0.0000</vUnid>"));
    EXPECT_TRUE(misto.alerta(u"As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>"_s));

    TNFe nfce = documentoBase(65);
    // The same filled group is left out of a consumer note.
    nfce.Det[0].Imposto.IPI = n.Det[0].Imposto.IPI;
    EXPECT_FALSE(escrever(nfce).xml.contains(u"<IPI>"));

    n.infNFe.setVersao(3.0);
    // With the quantity cleared the percentage form returns, here with two places where 4.00
    // writes four.
    n.Det[0].Imposto.IPI.qUnid = Currency();
    EXPECT_TRUE(escrever(n).xml.contains(u"<pIPI>5.00</pIPI>"));
}

TEST(NFeEscrita, ImportTaxPisAndCofinsSubGroups)
{
    TNFe n = documentoBase(55);
    EXPECT_FALSE(escrever(n).xml.contains(u"<II>"));

    // zeros leaves the amounts at zero; otherwise the quantity fields are filled. An empty
    // esperado means that no PIS group may appear.
    struct Caso {
        int modelo;
        TpcnCstPis cst;
        bool zeros;
        QString esperado;
    };
    // With zero amounts a consumer note omits the taxed situations 01 and 50 but keeps 07 and 99,
    // while model 55 writes 01 with its zeros. The 03 row shows the quantity form.
    const QList<Caso> casos = {
        {65, TpcnCstPis::pis01, true, QString()},
        {65, TpcnCstPis::pis07, true, u"<PIS><PISNT><CST>07</CST></PISNT></PIS>"_s},
        {65, TpcnCstPis::pis99, true, u"<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC>"_s},
        {55, TpcnCstPis::pis01, true, u"<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"_s},
        {55, TpcnCstPis::pis03, false, u"<PIS><PISQtde><CST>03</CST><qBCProd>"_s},
        {65, TpcnCstPis::pis50, true, QString()},
    };
    for (const Caso& c : casos) {
        TNFe d = documentoBase(c.modelo);
        TPIS& pis = d.Det[0].Imposto.PIS;
        // Clears what the base note put in PIS, so each row tests nothing but its own values.
        pis = TPIS();
        pis.CST = c.cst;
        if (!c.zeros) {
            pis.qBCProd = m("10");
            pis.vAliqProd = m("0.1");
            pis.vPIS = m("1");
        }
        const QString xml = escrever(d).xml;
        if (c.esperado.isEmpty())
            EXPECT_FALSE(xml.contains(u"<PIS>")) << c.modelo << " " << CSTPISToStr(c.cst).toStdString();
        else
            EXPECT_TRUE(xml.contains(c.esperado)) << c.esperado;
    }

    TNFe outr = documentoBase(55);
    TCOFINS& cof = outr.Det[0].Imposto.COFINS;
    // Unlike pis above, cof is not cleared first: the quantity pair joins whatever the base note
    // holds. The quantity form is the one written, with an alert.
    cof.CST = TpcnCstCofins::cof99;
    cof.qBCProd = m("3");
    cof.vAliqProd = m("0.5");
    TPISST& pst = outr.Det[0].Imposto.PISST;
    // Both forms are filled on purpose. PISST does not choose between them as IPI does: it writes
    // one group for each, two in all, and alerts.
    pst.vBc = m("10");
    pst.pPis = m("1");
    pst.qBCProd = m("2");
    pst.vAliqProd = m("0.1");
    pst.vPIS = m("0.1");
    pst.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
    const Escrito e = escrever(outr);
    EXPECT_TRUE(e.xml.contains(u"<COFINSOutr><CST>99</CST><qBCProd>3.0000</qBCProd><vAliqProd>0.5000</vAliqProd>"));
    EXPECT_TRUE(e.alerta(u"ID:S05/COFINSOutr"_s));
    EXPECT_EQ(e.xml.count(u"<PISST>"), 2);
    EXPECT_TRUE(e.xml.contains(u"<PISST><vBC>10.00</vBC><pPIS>1.0000</pPIS><vPIS>0.10</vPIS><indSomaPISST>1</indSomaPISST>"
                               u"</PISST><PISST><qBCProd>"));
    EXPECT_TRUE(e.alerta(u"ID:R01/PISST"_s));
}

// A service item trades ICMS for ISSQN. The same item also carries a tax return and the two item
// notes, whose faulty names are reported.
TEST(NFeEscrita, ServiceItemsDestinationShareReturnsAndObservations)
{
    TNFe n = documentoBase(55);
    TDetCollectionItem& d = n.Det[0];
    d.Imposto.ISSQN.cListServ = u"14.01"_s;
    d.Imposto.ISSQN.cMunFG = 3550308;
    d.Imposto.ISSQN.vAliq = m("5");
    // IPI may stand beside ISSQN, and the expected order puts it first.
    d.Imposto.IPI.cEnq = u"999"_s;
    d.pDevol = m("50");
    // This name has 25 letters, more than the field allows. It is written in full, not cut, and
    // the alert reports the length.
    d.obsCont = {u"CampoComMaisDeVinteLetras"_s, u"texto"_s};
    // An empty name still writes the attribute, with its own alert about the missing value.
    d.obsFisco = {QString(), u"fisco"_s};
    const Escrito e = escrever(n);
    const QString item = itemXml(e.xml, 1);
    EXPECT_EQ(filhos(item, u"imposto"_s), (QStringList {u"IPI"_s, u"ISSQN"_s, u"PIS"_s, u"COFINS"_s}));
    EXPECT_TRUE(item.contains(u"<vAliq>5.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
                              u"<cListServ>14.01</cListServ>"));
    EXPECT_TRUE(item.contains(u"<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>0.00</vIPIDevol></IPI>"));
    EXPECT_TRUE(item.contains(u"<obsItem><obsCont xCampo=\"CampoComMaisDeVinteLetras\"><xTexto>texto</xTexto></obsCont>"
                              u"<obsFisco xCampo=\"\"><xTexto>fisco</xTexto></obsFisco></obsItem>"));
    EXPECT_TRUE(e.alerta(u"ID:VA03/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido."_s));
    EXPECT_TRUE(e.alerta(u"ID:VA06/xCampo(Identificação do Campo) - Nenhum valor informado."_s));

    TNFe p = documentoBase(55);
    TICMSUFDest& u = p.Det[0].Imposto.ICMSUFDest;
    // The base and the amounts stay at zero: the percentages suffice to bring the group.
    // pICMSInter has two places where its neighbours have four.
    u.pICMSInterPart = m("100");
    u.pICMSInter = m("12");
    u.pICMSUFDest = m("18");
    EXPECT_TRUE(escrever(p).xml.contains(u"<pICMSUFDest>18.0000</pICMSUFDest><pICMSInter>12.00</pICMSInter>"
                                         u"<pICMSInterPart>100.0000</pICMSInterPart>"));
}

// ---- totals, transport, billing, payment ---------------------------------------------------------------

TEST(NFeEscrita, PaymentsAndCards)
{
    TNFe n = documentoBase(65);
    n.pag.Clear();
    n.pag.vTroco = Currency();
    // With neither payments nor change the group is still written, as an empty element.
    EXPECT_TRUE(escrever(n).xml.contains(u"</transp><pag></pag>"));
    n.pag.vTroco = m("1");
    EXPECT_TRUE(escrever(n).xml.contains(u"<pag><vTroco>1.00</vTroco></pag>"));

    // Two card payments that differ in tpIntegra: the debit one leaves it unset and gets no card
    // group, the credit one does.
    TpagCollectionItem& debito = n.pag.New();
    debito.tPag = TpcnFormaPagamento::fpCartaoDebito;
    debito.vPag = m("5");
    TpagCollectionItem& credito = n.pag.New();
    credito.tPag = TpcnFormaPagamento::fpCartaoCredito;
    credito.vPag = m("6");
    credito.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    Escrito e = escrever(n);
    EXPECT_TRUE(e.xml.contains(u"<detPag><tPag>04</tPag><vPag>5.00</vPag></detPag>"));
    EXPECT_TRUE(e.xml.contains(u"<detPag><tPag>03</tPag><vPag>6.00</vPag><card><tpIntegra>2</tpIntegra></card></detPag>"));

    n.infNFe.setVersao(3.10);
    e = escrever(n);
    // In 3.10 each payment is a pag of its own, without detPag, and the change is not written
    // although the model still has it.
    EXPECT_EQ(e.xml.count(u"<pag>"), 2);
    EXPECT_FALSE(e.xml.contains(u"vTroco"));
    EXPECT_FALSE(e.xml.contains(u"detPag"));

    TNFe muitos = documentoBase(65);
    // The base note already has one payment, so a hundred more make 101 against the limit of 100.
    for (int i = 0; i < 100; ++i)
        muitos.pag.New().vPag = m("1");
    e = escrever(muitos);
    EXPECT_EQ(e.xml.count(u"<detPag>"), 101);
    EXPECT_TRUE(e.alerta(u"ID:YA01/pag() - "_s + kMaximo + u"100."_s));
}

// Covers the groups after the items. The same note is built up step by step, so each check also
// sees what the earlier steps left in it.
TEST(NFeEscrita, BillingTransportAndTotals)
{
    TNFe n = documentoBase(55);
    n.Cobr.Fat.nFat = u"F1"_s;
    Escrito e = escrever(n);
    EXPECT_TRUE(e.xml.contains(u"<cobr><fat><nFat>F1</nFat><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>0.00</vLiq></fat></cobr>"));
    // The zero amounts of the invoice are there by default; this option leaves out the ones that
    // are zero.
    e = escrever(n, [](TNFeW& w) { w.Opcoes.CamposFatObrigatorios = false; });
    EXPECT_TRUE(e.xml.contains(u"<cobr><fat><nFat>F1</nFat></fat></cobr>"));
    // With the invoice emptied, an instalment alone is enough to write cobr.
    n.Cobr.Fat = TFat();
    n.Cobr.Dup.New() = {u"001"_s, QDateTime(QDate(2026, 8, 1), QTime()), m("10.50")};
    EXPECT_TRUE(escrever(n).xml.contains(
        u"<cobr><dup><nDup>001</nDup><dVenc>2026-08-01</dVenc><vDup>10.50</vDup></dup></cobr>"));

    n.Transp.Transporta.xNome = u"Transportadora"_s;
    // Punctuation is stripped from the registration, while the word ISENTO further down loses only
    // its surrounding blanks.
    n.Transp.Transporta.IE = u"110.042.490.114"_s;
    for (int i = 0; i < 6; ++i)
        n.Transp.Reboque.New() = {u"ABC1234"_s, u"SP"_s, {}};
    // A deduction alone does not bring the service totals into the text.
    n.Total.ISSQNtot.vDeducao = m("5");
    e = escrever(n);
    EXPECT_TRUE(e.xml.contains(u"<transporta><xNome>Transportadora</xNome><IE>110042490114</IE></transporta>"));
    EXPECT_EQ(e.xml.count(u"<reboque>"), 6);
    ASSERT_FALSE(e.alertas.isEmpty());
    // The trailer alert is looked for in first place, so this check also depends on the order in
    // which the writer reports.
    EXPECT_TRUE(e.alertas[0].contains(u"ID:X22/reboque(Reboque) - "_s + kMaximo + u"5."_s));
    EXPECT_FALSE(e.xml.contains(u"ISSQNtot"));
    n.Transp.Transporta.IE = u" ISENTO "_s;
    EXPECT_TRUE(escrever(n).xml.contains(u"<IE>ISENTO</IE></transporta>"));
    EXPECT_FALSE(escrever(n).xml.contains(u"idCSRT"));
}

// Calls the adjustment directly, with no run of the writer. The first three arguments receive the
// result; the others are country, UF, city name and city code.
TEST(NFeEscrita, AddressAdjustmentFromTheMunicipalityTable)
{
    TNFe n = documentoBase(55);
    TNFeW w(n);
    QString uf, mun;
    int cod = 0;
    w.AjustarMunicipioUF(uf, mun, cod, 1600, u"SP"_s, u"São Paulo"_s, 3550308);
    EXPECT_EQ(uf, u"EX"_s);
    EXPECT_EQ(mun, u"EXTERIOR"_s);
    EXPECT_EQ(cod, 9999999);
    // cod still held 9999999 from the call above, so the 0 shows that the given code was really
    // passed through.
    w.AjustarMunicipioUF(uf, mun, cod, 1058, u"SP"_s, u"Campinas"_s, 0);
    EXPECT_EQ(cod, 0); // the option is off
    w.Opcoes.NormatizarMunicipios = true;
    w.AjustarMunicipioUF(uf, mun, cod, 1058, u"SP"_s, u"Campinas"_s, 0);
    // With the option on, a missing code is looked up by UF and name: SP and Campinas give
    // 3509502.
    EXPECT_EQ(cod, 3509502);
    // The lookup works the other way too: the code alone supplies the UF and the name.
    w.AjustarMunicipioUF(uf, mun, cod, 1058, QString(), QString(), 3304557);
    EXPECT_EQ(uf, u"RJ"_s);
    EXPECT_EQ(mun, u"Rio de Janeiro"_s);
}
