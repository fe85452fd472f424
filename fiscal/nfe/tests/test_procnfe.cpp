// The authorised document nfeProc: from ready texts, from the protocol properties and from files.
#include "documentos.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/procnfe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// A signed-looking document and its key.
QString documentoAssinado(QString* chave = nullptr)
{
    // The signature is filled in before GerarXml, because the writer works from the state of the
    // note at that moment. The document only has to look signed for these tests, which need its
    // structure and its key.
    TNFe n = documentoBase(55);
    assinaturaFicticia(n);
    TNFeW w(n);
    w.GerarXml();
    // The key is read from the Id without its "NFe" prefix, so mid(3) leaves the bare 44 digits
    // that a protocol carries in chNFe.
    if (chave) *chave = n.infNFe.ID.mid(3);
    // The declaration is put in front so that the text looks like a stored file. GerarXML must
    // drop it when it wraps the note, since a second declaration inside nfeProc would not be
    // well-formed.
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s + w.Gerador.ArquivoFormatoXML;
}

// Fills the properties from which MontarProtocolo writes a protNFe and leaves the paths, the ready
// texts and xMsg alone. Tests change single properties after this call, as a later call would
// overwrite them.
void preencherProtocolo(TProcNFe& p, const QString& chave)
{
    p.tpAmb = TpcnTipoAmbiente::taProducao;
    p.verAplic = u"SP_NFE_PL009_V4"_s;
    p.chNFe = chave;
    // The time carries no offset of its own; MontarProtocolo adds one when it writes dhRecbto.
    p.dhRecbto = QDateTime(QDate(2026, 7, 15), QTime(10, 31, 5));
    p.nProt = u"135260000000123"_s;
    p.digVal = u"2jmj7l5rSw0yVb/vlWAYkK/YBwk="_s;
    p.cStat = 100;
    p.xMotivo = u"Autorizado o uso da NF-e"_s;
    p.Versao = u"4.00"_s;
}

// Writes the text as UTF-8 and returns its full path. The file disappears with the QTemporaryDir,
// so the directory must outlive each GerarXML call that reads from it.
QString gravar(const QTemporaryDir& dir, const QString& nome, const QString& texto)
{
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) f.write(texto.toUtf8());
    return caminho;
}

} // namespace

TEST(NFeProc, ReadyTextsGiveAValidAuthorisedDocument)
{
    QString chave;
    const QString doc = documentoAssinado(&chave);
    TProcNFe base;
    preencherProtocolo(base, chave);
    // The bare ampersand follows the text through both steps: MontarProtocolo escapes it once, and
    // GerarXML must then copy the fragment without escaping it again.
    base.xMotivo = u"Autorizado & conferido"_s;

    TProcNFe p;
    // This object never goes through preencherProtocolo, so the version for the nfeProc root has
    // to be set here.
    p.Versao = u"4.00"_s;
    p.XML_NFe = doc;
    p.XML_prot = base.MontarProtocolo();
    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u'\n');
    const QString xml = p.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                               u"xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe xmlns"));
    EXPECT_EQ(xml.count(u"<?xml"), 1);
    EXPECT_TRUE(xml.endsWith(u"</protNFe></nfeProc>"));
    EXPECT_TRUE(xml.contains(u"<xMotivo>Autorizado &amp; conferido</xMotivo>"));
    EXPECT_TRUE(xml.contains(u"<infProt Id=\"ID135260000000123\">"));
    if (xmllintDisponivel()) {
        EXPECT_EQ(validarEsquema(xml, u"procNFe_v4.00.xsd"_s), QString());
    }

    // Raw fragments stay raw: an already escaped protocol is not escaped twice.
    EXPECT_FALSE(xml.contains(u"&amp;amp;"));
}

TEST(NFeProc, OnlyOneOfTheTwoInputsFailsAndClearsTheOutput)
{
    TProcNFe p;
    p.Versao = u"4.00"_s;
    p.XML_NFe = documentoAssinado();
    p.XML_prot = u"<protNFe versao=\"4.00\"/>"_s;
    // A successful run comes first so that there is old output for the failing run to clear.
    ASSERT_TRUE(p.GerarXML());
    ASSERT_FALSE(p.Gerador.ArquivoFormatoXML.isEmpty());

    // With neither a protocol text nor a path to a reply, the document text alone is not enough:
    // one alert, no output.
    p.XML_prot.clear();
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
    ASSERT_EQ(p.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(p.Gerador.ListaDeAlertas[0].contains(u"Nenhum valor informado"));

    // The opposite case: the protocol text is back, but the document must now come from a path
    // that does not exist.
    p.XML_prot = u"<protNFe versao=\"4.00\"/>"_s;
    p.XML_NFe.clear();
    p.PathNFe = u"/nao/existe.xml"_s;
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
}

TEST(NFeProc, ProtocolFromThePropertiesIdTimeZoneAndVersion)
{
    TProcNFe p;
    preencherProtocolo(p, u"35260711222333000181550010000042421123456788"_s);
    QString prot = p.MontarProtocolo();
    EXPECT_TRUE(prot.startsWith(u"<protNFe versao=\"4.00\"><infProt Id=\"ID135260000000123\"><tpAmb>1</tpAmb>"));
    EXPECT_TRUE(prot.contains(u"<dhRecbto>2026-07-15T10:31:05-03:00</dhRecbto>"));
    EXPECT_TRUE(prot.endsWith(u"<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                              u"</infProt></protNFe>"));
    p.xMsg = u"Mensagem & aviso"_s;
    // cMsg was never set, yet it is written as 0 as soon as xMsg has text.
    EXPECT_TRUE(p.MontarProtocolo().contains(u"<cMsg>0</cMsg><xMsg>Mensagem &amp; aviso</xMsg></infProt>"));
    p.xMsg.clear();
    // A protocol number that already starts with "ID" must not get the prefix twice, so the Id
    // stays the same as above.
    p.nProt = u"ID135260000000123"_s;
    EXPECT_TRUE(p.MontarProtocolo().contains(u"<infProt Id=\"ID135260000000123\">"));

    // The state of the time zone: from verAplic, or from the key for the virtual authorities.
    struct ModoPorEstado {
        // The detection mode is process-wide. The destructor puts tzSistema back when the test
        // body ends, even if a fatal assertion leaves it early.
        ModoPorEstado() { TimeZoneConf().setModoDeteccao(tzPCN); }
        ~ModoPorEstado() { TimeZoneConf().setModoDeteccao(tzSistema); }
    } modo;
    // The clock time stays 10:00:00 in the cases below and only the offset changes: the value is
    // labelled with the zone, not converted to it.
    p.dhRecbto = QDateTime(QDate(2026, 7, 15), QTime(10, 0, 0));
    p.verAplic = u"AM_NFE_4"_s;
    EXPECT_TRUE(p.MontarProtocolo().contains(u"T10:00:00-04:00<"));
    // "SVRS" names no state, so the first two digits of the key decide: 13 gives -04:00 and 35
    // gives -03:00.
    p.verAplic = u"SVRS202607"_s;
    p.chNFe = u"13260711222333000181550010000042421123456788"_s; // Amazonas
    EXPECT_TRUE(p.MontarProtocolo().contains(u"T10:00:00-04:00<"));
    p.chNFe = u"35260711222333000181550010000042421123456788"_s;
    EXPECT_TRUE(p.MontarProtocolo().contains(u"T10:00:00-03:00<"));
    // In layout 2.00 the time is written without an offset.
    p.Versao = u"2.00"_s;
    EXPECT_TRUE(p.MontarProtocolo().contains(u"<dhRecbto>2026-07-15T10:00:00</dhRecbto>"));
}

TEST(NFeProc, FileModeFromPropertiesReceiptAndSituationReplies)
{
    QTemporaryDir dir;
    QString chave;
    const QString doc = documentoAssinado(&chave);
    const QString arquivo = gravar(dir, u"nfe.xml"_s, doc);

    // Document file and protocol properties.
    TProcNFe p;
    // The key is left empty on purpose: GerarXML has to take it from the document file, which the
    // chNFe check confirms.
    preencherProtocolo(p, QString());
    p.PathNFe = arquivo;
    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u'\n');
    EXPECT_EQ(p.chNFe, chave);
    if (xmllintDisponivel()) {
        EXPECT_EQ(validarEsquema(p.Gerador.ArquivoFormatoXML, u"procNFe_v4.00.xsd"_s), QString());
    }

    // Receipt reply: the protNFe of the key is taken as it stands.
    TProcNFe r;
    r.Versao = u"4.00"_s;
    // The foreign protocol stands first in the receipt, so taking the first protNFe instead of
    // matching the key would give nProt 111.
    const QString protOutro = u"<protNFe versao=\"4.00\"><infProt><chNFe>35000000000000000000000000000000000000000000"
                              u"</chNFe><nProt>111</nProt></infProt></protNFe>"_s;
    const QString protNosso = u"<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>"_s + chave
        + u"</chNFe><nProt>135260000000999</nProt><xMotivo>Autorizado &amp; pronto</xMotivo></infProt></protNFe>"_s;
    r.PathNFe = arquivo;
    r.PathRetConsReciNFe = gravar(dir, u"recibo.xml"_s, u"<retConsReciNFe>"_s + protOutro + protNosso + u"</retConsReciNFe>"_s);
    ASSERT_TRUE(r.GerarXML()) << r.Gerador.ListaDeAlertas.join(u'\n');
    EXPECT_EQ(r.nProt, u"135260000000999"_s);
    EXPECT_TRUE(r.Gerador.ArquivoFormatoXML.contains(protNosso));

    // A receipt reply without the key: one alert per protNFe examined.
    TProcNFe semChave;
    semChave.PathNFe = arquivo;
    semChave.PathRetConsReciNFe = gravar(dir, u"recibo2.xml"_s, u"<r>"_s + protOutro + protOutro + u"</r>"_s);
    EXPECT_FALSE(semChave.GerarXML());
    EXPECT_EQ(semChave.Gerador.ListaDeAlertas.size(), 2);

    // Situation reply of a cancelled document: the part comes from infCanc.
    TProcNFe s;
    s.Versao = u"4.00"_s;
    s.PathNFe = arquivo;
    // The reply holds two protocols. The expected text takes number 2 and its date from infCanc,
    // not number 1 from protNFe, while tpAmb, verAplic and cStat come from the head of the reply.
    // It has no digVal, so that element is empty.
    s.PathRetConsSitNFe = gravar(dir, u"sit.xml"_s,
                                 u"<retConsSitNFe><tpAmb>1</tpAmb><verAplic>SP4</verAplic><cStat>101</cStat><xMotivo>Cancelamento</xMotivo>"
                                 u"<chNFe>"_s
                                     + chave + u"</chNFe><protNFe><infProt><nProt>1</nProt><dhRecbto>A</dhRecbto></infProt></protNFe>"
                                               u"<infCanc><nProt>2</nProt><dhRecbto>2026-07-16T08:00:00-03:00</dhRecbto></infCanc></retConsSitNFe>"_s);
    ASSERT_TRUE(s.GerarXML()) << s.Gerador.ListaDeAlertas.join(u'\n');
    EXPECT_TRUE(s.XML_prot.startsWith(u"<protNFe versao=\"4.00\"><infProt Id=\"ID2\"><tpAmb>1</tpAmb><verAplic>SP4</verAplic>"));
    EXPECT_TRUE(s.XML_prot.contains(u"<dhRecbto>2026-07-16T08:00:00-03:00</dhRecbto><nProt>2</nProt><digVal></digVal>"
                                    u"<cStat>101</cStat>"));

    // Missing files.
    struct Caso {
        QString doc, recibo, situacao, alerta;
    };
    // One path is wrong in each row. The last two rows use the real document, so their alert can
    // only concern the protocol source.
    for (const Caso& c : {Caso {u"/nao/existe.xml"_s, {}, {}, u"ID:XR04/NFE(NFE) - Arquivo não encontrado."_s},
                          Caso {arquivo, u"/nao/recibo.xml"_s, {}, u"ID:XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado."_s},
                          Caso {arquivo, {}, u"/nao/sit.xml"_s, u"ID:XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado."_s}}) {
        TProcNFe f;
        f.PathNFe = c.doc;
        f.PathRetConsReciNFe = c.recibo;
        f.PathRetConsSitNFe = c.situacao;
        EXPECT_FALSE(f.GerarXML());
        EXPECT_TRUE(f.Gerador.ListaDeAlertas.join(u'\n').contains(c.alerta)) << f.Gerador.ListaDeAlertas.join(u'\n');
    }
    TProcNFe nada;
    // The file exists but has no Id, and no reply was named, so both the missing key and the
    // missing protocol source are reported.
    nada.PathNFe = gravar(dir, u"vazio.xml"_s, u"<NFe/>"_s);
    EXPECT_FALSE(nada.GerarXML());
    EXPECT_TRUE(nada.Gerador.ListaDeAlertas.join(u'\n').contains(u"ID:XR06/RECIBO/SITUAÇÃO"));
    EXPECT_TRUE(nada.Gerador.ListaDeAlertas.join(u'\n').contains(u"ID:XR01/ID/NFE(Numero da chave da NFe)"));
}

TEST(NFeProc, AssignCopiesEverythingButTheWriter)
{
    TProcNFe a;
    preencherProtocolo(a, u"123"_s);
    a.XML_NFe = u"x"_s;
    // This marks the source's writer: Assign must carry the data over while the target keeps its
    // own, still empty, output.
    a.Gerador.ArquivoFormatoXML = u"antigo"_s;
    TProcNFe b;
    b.Assign(a);
    EXPECT_EQ(b.nProt, a.nProt);
    EXPECT_EQ(b.dhRecbto, a.dhRecbto);
    EXPECT_EQ(b.XML_NFe, u"x"_s);
    EXPECT_TRUE(b.Gerador.ArquivoFormatoXML.isEmpty());
}
