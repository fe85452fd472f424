// MDF-e: code tables, the writer's groups by modal, carried document and version, the official
// schema as judge, the reader's tolerances and the processed document.
#include "testsupport/fontes.h"
#include "comum.h"
#include "fiscal/transport/mdfe/escrita.h"
#include "fiscal/transport/mdfe/leitura.h"

#include "base/errors.h"
#include "fiscal/core/tables/chave.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

// Drives the manifest in both directions and compares the resulting text. A TMDFe is filled by
// preencher or by hand, turned into text by escrever, and then judged by fragments, by whole-text
// equality or by validar. In the reading tests a TMDFeR is bound to a model and given its text in
// Leitor.Arquivo before LerXml fills that model. TProcMDFe joins a manifest and its protocol from
// strings, files or fields, leaving text and alerts in Gerador. Tests build their own models; the
// TZ variable is the process-wide state they change, and it is put back afterwards.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorel;
using namespace quorel::mdfe;

using namespace mdfe_teste;

TEST(MDFeTabelas, CodigosNosDoisSentidos)
{
    // Each conversion reports through this one flag, so it has to be checked before the next call
    // overwrites it. Starting at false makes the first EXPECT_TRUE prove that the call really set
    // it.
    bool ok = false;
    EXPECT_EQ(StrToModal(ok, QStringLiteral("3")), TModalMDFe::moAquaviario);
    EXPECT_TRUE(ok);
    // Codes are matched as text, not as numbers: "3" is known and "03" is not. A rejected code
    // still returns moRodoviario, so the value alone cannot tell a road manifest from bad input.
    EXPECT_EQ(StrToModal(ok, QStringLiteral("03")), TModalMDFe::moRodoviario);
    EXPECT_FALSE(ok);
    // An unknown event and the text "-99999" give the same value. Only the flag separates them:
    // false for the unknown code, true for the text that really stands for teNaoMapeado.
    EXPECT_EQ(StrToTpEventoMDFe(ok, QStringLiteral("110110")), TpcnTpEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTpEventoMDFe(ok, QStringLiteral("-99999")), TpcnTpEvento::teNaoMapeado);
    EXPECT_TRUE(ok);
    // Empty text is a valid "no" here, while a written "0" is refused and returns tiSim. Callers
    // that ignore the flag would therefore take "0" for a yes.
    EXPECT_EQ(StrToindAltoDesemp(ok, QString()), TIndicador::tiNao);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToindAltoDesemp(ok, QStringLiteral("0")), TIndicador::tiSim);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrTocategCombVeic(ok, QString()), TcategCombVeic::tcNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(categCombVeicToStr(TcategCombVeic::tcVeicCom4Eixos), u"06");
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("recepcaoevento")), TLayOutMDFe::LayMDFeEvento);
    // A version outside the table falls back to ve100 with the flag off, so 2.0 is not rounded to
    // the nearest known version.
    EXPECT_EQ(DblToVersaoMDFe(ok, 2.0), TVersaoMDFe::ve100);
    EXPECT_FALSE(ok);
    EXPECT_EQ(VersaoMDFeToDbl(TVersaoMDFe::ve300), 3);
    // The synchronous reception layout is mapped to the manifest's own schema, not to one named
    // after the service.
    EXPECT_EQ(LayOutToSchema(TLayOutMDFe::LayMDFeRecepcaoSinc), TSchemaMDFe::schMDFe);
    EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schevInclusaoDFeMDFe), u"evInclusaoDFeMDFe");
    EXPECT_EQ(GetVersaoModalMDFe(TVersaoMDFe::ve300, TModalMDFe::moFerroviario), u"3.00");
    EXPECT_EQ(RspSeguroMDFeToStrText(TRspSegMDFe::rsTomadorServico), u"TOMADOR SERVICO");
    // Registered with the core under "MDFe".
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110112"), QStringLiteral("MDFe")), TpcnTpEvento::teEncerramento);
}

TEST(MDFeModelo, PadroesEVersao)
{
    TMDFe m;
    EXPECT_EQ(m.Ide.indCanalVerde, TIndicador::tiNao);
    EXPECT_EQ(m.Ide.modal, TModalMDFe::moRodoviario);
    EXPECT_EQ(m.Ide.tpEmit, TTpEmitenteMDFe::teTransportadora);
    // A new payment starts at yes. A reader that merely skipped an absent element would leave that
    // yes standing, which is why the last payment test checks the absent case on its own.
    EXPECT_EQ(m.rodo.infANTT.infPag.New().indAntecipaAdiant, TIndicador::tiSim);
    // The expected text holds the whole attribute, name and quotes included. Zero and negative
    // versions come out as 1.00, and other values get two decimals, so 3.1 becomes 3.10.
    const struct {
        double v;
        const char* texto;
    } versoes[] = {{3, "versao=\"3.00\""}, {1, "versao=\"1.00\""}, {0, "versao=\"1.00\""}, {-2, "versao=\"1.00\""}, {3.1, "versao=\"3.10\""}};
    for (const auto& c : versoes) {
        m.infMDFe.versao = c.v;
        EXPECT_EQ(m.infMDFe.VersaoStr(), QString::fromLatin1(c.texto));
    }
}

TEST(MDFeEscrita, ManifestoRodoviarioValidaNoEsquemaOficial)
{
    TMDFe m;
    preencher(m);
    // The signature goes into the model before escrever, because the text is made from the model
    // and the schema judges that text as a whole.
    assinaturaDeTeste(m);
    m.infMDFeSupl.qrCodMDFe = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=41261276676436000167580010000001231123456785&tpAmb=2");
    bool ok = false;
    QStringList alertas;
    const QString xml = escrever(m, &ok, &alertas);
    EXPECT_TRUE(ok) << alertas.join(u'\n').toStdString();
    // The identifier is the four letters MDFe followed by the 44 digits of the key.
    EXPECT_EQ(m.infMDFe.Id.size(), 48);
    EXPECT_EQ(m.Ide.cMDF, 12345678);
    EXPECT_TRUE(xml.contains(u"<dhEmi>2026-12-12T10:30:00-03:00</dhEmi>"));
    EXPECT_TRUE(xml.contains(u"<cMDF>12345678</cMDF>"));
    EXPECT_EQ(validar(xml, QStringLiteral("mdfe_v3.00.xsd")), QString());
    // The road group against its own schema.
    const qsizetype ini = xml.indexOf(u"<rodo>");
    const qsizetype fim = xml.indexOf(u"</rodo>");
    ASSERT_GT(fim, ini);
    // The 7 is the length of the closing tag, so the slice ends after it. With ini at 100 and fim
    // at 900, mid takes 807 characters from position 100.
    QString rodo = xml.mid(ini, fim + 7 - ini);
    // Inside the manifest the group inherits the default namespace from the root. Cut out alone it
    // has none and the modal schema would not recognise it, so its first six characters, the
    // opening tag, are replaced by one that declares the namespace.
    rodo.replace(0, 6, QStringLiteral("<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"));
    EXPECT_EQ(validar(rodo, QStringLiteral("mdfeModalRodoviario_v3.00.xsd")), QString());
}

// Runs one filled manifest through a table of modal, issuer type and version, checking for each
// row which fragments must appear and which must not.
TEST(MDFeEscrita, GruposPorModalDocumentoEVersao)
{
    struct Caso {
        TModalMDFe modal;
        TTpEmitenteMDFe emitente;
        double versao;
        // Fragments are compared as continuous text, so one that spans several tags also fixes
        // their order and that nothing stands between them.
        QStringList contem;
        QStringList naoContem;
    };
    using M = TModalMDFe;
    using E = TTpEmitenteMDFe;
    // Rows are best read in pairs. The first two differ only in the issuer type, which swaps the
    // carried CT-e for an NF-e; others repeat a modal in 1.00 to show which groups exist only in
    // 3.00. The train's date fragment stops at the seconds, so its offset is left open.
    const QList<Caso> casos = {
        {M::moRodoviario, E::teTransportadora, 3, {"<rodo><infANTT><RNTRC>12345678</RNTRC><infCIOT>", "<infCTe>", "<lacRodo><nLacre>L1</nLacre></lacRodo>", "<seg>", "<prodPred>", "<infRespTec>", "<qtdRat>1.50</qtdRat></infUnidTransp>", "<infLotacao><infLocalCarrega><CEP>83705570</CEP></infLocalCarrega><infLocalDescarrega><CEP>89201000</CEP></infLocalDescarrega>"}, {"<infNFe>", "<infMDFeTransp>", "<aereo>", "<CIOT>123456789012</CIOT><veicTracao>"}},
        {M::moRodoviario, E::teTranspCargaPropria, 3, {"<infNFe>"}, {"<infCTe>", "<infCT>"}},
        {M::moRodoviario, E::teTransportadora, 1, {"<rodo><RNTRC>12345678</RNTRC>", "versaoModal=\"1.00\"", "<dhEmi>2026-12-12T10:30:00</dhEmi>"}, {"<infANTT>", "<lacRodo>", "<seg>", "<prodPred>", "<infRespTec>", "<peri>"}},
        {M::moAereo, E::teTransportadora, 3, {"<aereo><nac>PR</nac>"}, {"<rodo>", "<infMDFeTransp>"}},
        {M::moAquaviario, E::teTransportadora, 3, {"<aquav><irin>IRIN1</irin>", "<infMDFeTransp>"}, {"<CNPJAgeNav>"}},
        {M::moAquaviario, E::teTransportadora, 1, {"<aquav><CNPJAgeNav>"}, {"<irin>", "<tpNav>"}},
        {M::moFerroviario, E::teTransportadora, 3, {"<ferrov><trem><xPref>T1</xPref><dhTrem>1899-12-30T00:00:00"}, {}},
        {M::moFerroviario, E::teTransportadora, 1, {"<vag><serie>ABC</serie>"}, {"<pesoBC>", "<dhTrem>"}},
    };
    for (const Caso& c : casos) {
        // Every row fails on the same source lines, so the trace is what names the row. The
        // version goes in a separate arg call because the two-argument form takes strings only.
        SCOPED_TRACE(QStringLiteral("modal %1 emitente %2 versao %3")
                         .arg(ModalToStr(c.modal), TpEmitenteToStr(c.emitente))
                         .arg(c.versao)
                         .toStdString());
        TMDFe m;
        preencher(m, c.modal, c.versao);
        // The issuer type is set after preencher so that the row's value is the one written.
        m.Ide.tpEmit = c.emitente;
        const QString xml = escrever(m);
        for (const QString& s : c.contem)
            EXPECT_TRUE(xml.contains(s)) << s.toStdString() << "\n"
                                         << xml.toStdString();
        for (const QString& s : c.naoContem)
            EXPECT_FALSE(xml.contains(s)) << s.toStdString();
    }
}

TEST(MDFeEscrita, AlertasDoEscritor)
{
    TMDFe m;
    preencher(m);
    // preencher already adds one loading town, so fifty more make 51, one above the limit named in
    // the alert.
    for (int k = 0; k < 50; ++k) {
        auto& c = m.Ide.infMunCarrega.New();
        c.cMunCarrega = 4101804;
        c.xMunCarrega = QStringLiteral("ARAUCARIA");
    }
    // Eleven entries exceed the limit of ten on their own, whatever the filled manifest already
    // holds.
    for (int k = 0; k < 11; ++k)
        m.autXML.New().CNPJCPF = QStringLiteral("76676436000167");
    m.Ide.modelo = QStringLiteral("cinquenta e oito");
    // Starts at true so that the EXPECT_FALSE below can only pass if the writer's failure reached
    // it.
    bool ok = true;
    QStringList alertas;
    const QString xml = escrever(m, &ok, &alertas);
    EXPECT_FALSE(ok);
    // Going over a limit raises an alert but drops nothing: all 51 towns are still written.
    EXPECT_EQ(xml.count(u"<infMunCarrega>"), 51);
    const QString tudo = alertas.join(u'\n');
    EXPECT_TRUE(tudo.contains(u"Máximo 50"));
    EXPECT_TRUE(tudo.contains(u"Máximo 10"));
    EXPECT_TRUE(tudo.contains(u"#008")) << tudo.toStdString(); // a model that is no number is an alert
}

TEST(MDFeProc, DocumentoProcessadoEProtocolo)
{
    TMDFe m;
    preencher(m);
    // With the protocol fields filled in, escrever returns the manifest wrapped in mdfeProc
    // instead of the bare document.
    m.procMDFe.nProt = QStringLiteral("941190000000001");
    m.procMDFe.xMotivo = QStringLiteral("Autorizado o uso do MDF-e <teste> & cia");
    m.procMDFe.cStat = 100;
    const QString xml = escrever(m);
    EXPECT_TRUE(xml.startsWith(u"<mdfeProc versao=\"3.00\""));
    EXPECT_TRUE(xml.contains(u"<xMotivo>Autorizado o uso do MDF-e &lt;teste&gt; &amp; cia</xMotivo>"));
    EXPECT_FALSE(xml.contains(u"<infFisco>"));
    // A control character in the authority's text is dropped: the document stays well formed.
    m.procMDFe.xMotivo = QStringLiteral("Autorizado\x01 o uso\x1b");
    const QString comControle = escrever(m);
    EXPECT_TRUE(comControle.contains(u"<xMotivo>Autorizado o uso</xMotivo>"));
    // The stream reader finds errors only as it consumes tokens, so the text is read to the end
    // before hasError is asked. The loop also ends on malformed text, because atEnd turns true
    // once an error is raised.
    QXmlStreamReader leitor(comControle);
    while (!leitor.atEnd())
        leitor.readNext();
    EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString();

    TProcMDFe p;
    p.Versao = QStringLiteral("3.00");
    p.XML_MDFe = QStringLiteral("<?xml version=\"1.0\"?><MDFe xmlns=\"x\"><a/></MDFe>");
    EXPECT_FALSE(p.GerarXML()); // one part alone is a failure
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
    // The same object is used again after its failure: supplying the missing part and calling
    // GerarXML once more is enough.
    p.XML_Prot = QStringLiteral("<protMDFe/>");
    EXPECT_TRUE(p.GerarXML());
    // The whole text is compared. The manifest's own declaration is gone, a single one with the
    // encoding stands first, and both parts are inserted as they are, the manifest keeping its own
    // namespace.
    EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><mdfeProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"
              u"<MDFe xmlns=\"x\"><a/></MDFe><protMDFe/></mdfeProc>");
    // The answer carries nProt 9 but has no dhRecbto and no Id on infProt. The protocol comes out
    // with both elements present and empty; in ModoArquivo an answer with an Id and a date carries
    // its number over.
    const QString protocolo = p.ProtocoloDaConsulta(QStringLiteral(
        "<retConsSitMDFe><cStat>101</cStat><protMDFe><infProt><tpAmb>2</tpAmb><chMDFe>1</chMDFe><nProt>9</nProt></infProt></protMDFe></retConsSitMDFe>"));
    EXPECT_TRUE(protocolo.contains(u"<dhRecbto></dhRecbto><nProt></nProt>"));
    EXPECT_FALSE(protocolo.contains(u"infProt Id"));
}

// Files on disk: the manifest with its protocol taken from a receipt answer (the matching group
// among others), from a consult answer, from the object's fields, and the alerts of what is missing.
TEST(MDFeProc, ModoArquivo)
{
    // The folder and everything in it are removed when this object goes out of scope, so it is
    // declared before the paths that point into it.
    QTemporaryDir dir;
    // Returns the path so that a file can be written in the middle of an assignment. The QFile is
    // closed when the lambda returns, which flushes the text before TProcMDFe opens the file.
    auto gravar = [&dir](const char* nome, const QString& texto) {
        const QString caminho = dir.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return caminho;
    };
    const QString chave = QStringLiteral("41190876676436000167580010000500001000437558");
    // The key appears only in the Id attribute, after the MDFe prefix, so a chMDFe found later was
    // taken from there.
    const QString manifesto = gravar("m.xml", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"
                                                             "<infMDFe versao=\"3.00\" Id=\"MDFe")
                                         + chave + QStringLiteral("\"><x/></infMDFe></MDFe>"));
    // The declared return type turns the concatenation into a QString on the spot. With Qt's
    // string builder enabled, a deduced type would be an unfinished expression that refers to the
    // arguments.
    auto prot = [](const QString& ch, const QString& n) -> QString {
        return QStringLiteral("<protMDFe versao=\"3.00\"><infProt><chMDFe>") + ch + QStringLiteral("</chMDFe><nProt>") + n
            + QStringLiteral("</nProt></infProt></protMDFe>");
    };
    // The matching protocol is the last of three. Taking the first group would give number 7, and
    // only a search by key reaches 941190000000009.
    const QString recibo = gravar("r.xml", QStringLiteral("<retConsReciMDFe>") + prot(QStringLiteral("1"), QStringLiteral("7")) + prot(QStringLiteral("2"), QStringLiteral("8")) + prot(chave, QStringLiteral("941190000000009")) + QStringLiteral("</retConsReciMDFe>"));
    {
        TProcMDFe p;
        p.Versao = QStringLiteral("3.00");
        p.PathMDFe = manifesto;
        p.PathRetConsReciMDFe = recibo;
        ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u'|').toStdString();
        // GerarXML also fills the object's fields from the files; neither the key nor the number
        // was set by the test.
        EXPECT_EQ(p.chMDFe, chave);
        EXPECT_EQ(p.nProt, u"941190000000009");
        const QString& xml = p.Gerador.ArquivoFormatoXML;
        EXPECT_EQ(xml.count(u"<?xml"), 1); // the manifest's own declaration is left out
        // A protocol from a receipt is copied unchanged and placed right after the manifest,
        // unlike one from a consult answer, which is rebuilt.
        EXPECT_TRUE(xml.contains(u"<x/></infMDFe></MDFe>" + prot(chave, QStringLiteral("941190000000009")) + u"</mdfeProc>"));
    }
    {
        TProcMDFe p;
        p.Versao = QStringLiteral("3.00");
        p.PathMDFe = manifesto;
        p.PathRetConsSitMDFe = gravar("s.xml", QStringLiteral("<retConsSitMDFe><tpAmb>2</tpAmb><cStat>100</cStat><xMotivo>Autorizado</xMotivo>"
                                                              "<protMDFe><infProt Id=\"MDFe1\"><nProt>5</nProt><dhRecbto>2023-04-27T10:15:00</dhRecbto>"
                                                              "</infProt></protMDFe><cMsg>12</cMsg><xMsg>aviso</xMsg></retConsSitMDFe>"));
        ASSERT_TRUE(p.GerarXML());
        const QString& xml = p.Gerador.ArquivoFormatoXML;
        // The protocol is assembled anew from the consult answer: tpAmb comes from the answer's
        // top level, since infProt does not hold it, and the Id attribute is not carried over.
        EXPECT_TRUE(xml.contains(u"<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb>")) << xml.toStdString();
        // The answer gives nProt before dhRecbto; the rebuilt protocol puts them the other way
        // round.
        EXPECT_TRUE(xml.contains(u"<dhRecbto>2023-04-27T10:15:00</dhRecbto><nProt>5</nProt>"));
        // The message stands outside protMDFe in the answer and ends up inside it, in an infFisco
        // group.
        EXPECT_TRUE(xml.contains(u"<infFisco><cMsg>12</cMsg><xMsg>aviso</xMsg></infFisco></protMDFe></mdfeProc>"));
    }
    {
        // No answer file: the protocol comes from the fields (the number is emptied first).
        TProcMDFe p;
        p.Versao = QStringLiteral("3.00");
        p.PathMDFe = manifesto;
        // The status is the only protocol field given. The key expected below has to come from the
        // manifest file.
        p.cStat = 100;
        ASSERT_TRUE(p.GerarXML());
        EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.contains(u"<chMDFe>" + chave + u"</chMDFe>"));
        EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.contains(u"<nProt></nProt>"));
    }
    // An empty path means that no such file is given, which differs from a path to a file that
    // does not exist. The alert codes are listed in the order in which they must be raised.
    struct Caso {
        const char* nome;
        QString mdfe, reci, sit;
        QStringList alertas;
    };
    // infMDFe has no Id here, so there is no key to be found.
    const QString semChave = gravar("semchave.xml", QStringLiteral("<MDFe xmlns=\"x\"><infMDFe/></MDFe>"));
    // A readable receipt whose only protocol belongs to key 1, not to the manifest.
    const QString alheio = gravar("alheio.xml", QStringLiteral("<retConsReciMDFe>") + prot(QStringLiteral("1"), QStringLiteral("7")) + QStringLiteral("</retConsReciMDFe>"));
    // One cause can raise several alerts: the absent manifest gives three and the manifest without
    // a key gives two, because the checks go on after the first failure.
    const Caso casos[] = {
        {"sem manifesto", dir.filePath(QStringLiteral("nada.xml")), {}, {}, {QStringLiteral("XR04"), QStringLiteral("XR01"), QStringLiteral("XR06")}},
        {"sem chave", semChave, {}, {}, {QStringLiteral("XR01"), QStringLiteral("XR06")}},
        {"recibo ausente", manifesto, dir.filePath(QStringLiteral("nada.xml")), {}, {QStringLiteral("XR06")}},
        {"recibo de outra chave", manifesto, alheio, {}, {QStringLiteral("XR01")}},
        {"consulta ausente", manifesto, {}, dir.filePath(QStringLiteral("nada.xml")), {QStringLiteral("XR06")}},
    };
    for (const Caso& c : casos) {
        TProcMDFe p;
        p.PathMDFe = c.mdfe;
        p.PathRetConsReciMDFe = c.reci;
        p.PathRetConsSitMDFe = c.sit;
        EXPECT_FALSE(p.GerarXML()) << c.nome;
        EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty()) << c.nome;
        const QString alertas = p.Gerador.ListaDeAlertas.join(u'|');
        // The sizes are asserted, not just expected, because the loop below indexes the alert list
        // and would run past its end if it were shorter.
        ASSERT_EQ(p.Gerador.ListaDeAlertas.size(), c.alertas.size()) << c.nome << ": " << alertas.toStdString();
        for (qsizetype i = 0; i < c.alertas.size(); ++i)
            EXPECT_TRUE(p.Gerador.ListaDeAlertas.at(i).contains(c.alertas.at(i))) << c.nome << ": " << alertas.toStdString();
    }
}

TEST(MDFeLeitura, FixtureLidaReescritaValidaERelida)
{
    const QString texto = fixture();
    ASSERT_FALSE(texto.isEmpty());
    TMDFe m;
    TMDFeR r(m);
    // Despite its name, this member takes the document's text, not a path.
    r.Leitor.Arquivo = texto;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(m.infMDFe.Id, u"MDFe41190876676436000167580010000500001000437558");
    EXPECT_EQ(m.Ide.tpEmit, TTpEmitenteMDFe::teTranspCargaPropria);
    // QDateTime equality compares instants: 15:00 at -02:00 also equals 17:00 UTC. This line alone
    // does not prove that the offset was kept; the test with the two machine zones checks that
    // separately.
    EXPECT_EQ(m.Ide.dhEmi, QDateTime(QDate(2019, 8, 16), QTime(15, 0), Qt::OffsetFromUTC, -2 * 3600)); // as written
    EXPECT_EQ(m.rodo.infANTT.RNTRC, u"12345678");
    EXPECT_EQ(m.rodo.veicReboque.Count(), 2);
    EXPECT_EQ(m.rodo.veicReboque.Items(1).UF, u"RS");
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infNFe.Count(), 1);
    EXPECT_DOUBLE_EQ(m.tot.vCarga, 33.19);

    assinaturaDeTeste(m);
    const QString escrito = escrever(m);
    EXPECT_TRUE(escrito.contains(u"Id=\"MDFe41190876676436000167580010000500001000437558\"")); // same key again
    EXPECT_EQ(validar(escrito, QStringLiteral("mdfe_v3.00.xsd")), QString());

    // The second text is compared with the first one written, not with the fixture, so differences
    // in the fixture's own layout do not matter. Whatever the reader lost or changed on the way
    // would show here.
    TMDFe de_novo;
    TMDFeR r2(de_novo);
    r2.Leitor.Arquivo = escrito;
    r2.LerXml();
    // The second model gets the same test signature, so the signature block cannot be the reason
    // for a difference.
    assinaturaDeTeste(de_novo);
    EXPECT_EQ(escrever(de_novo), escrito);
}

TEST(MDFeLeitura, TolerancasEMensagens)
{
    TMDFe base;
    preencher(base);
    const QString xml = escrever(base);
    // Bare, in mdfeProc or in any wrapper: the same model.
    for (const QString& t : QStringList {xml, QString(QStringLiteral("<qualquer>") + xml + QStringLiteral("</qualquer>"))}) {
        // Each round needs a fresh model, because reading adds to the lists instead of replacing
        // them.
        TMDFe m;
        TMDFeR r(m);
        r.Leitor.Arquivo = t;
        r.LerXml();
        EXPECT_EQ(escrever(m), xml);
    }
    // Makes a new reader for each call but leaves the model with the caller, so a test can read
    // twice into the same one.
    auto ler = [](const QString& texto, TMDFe& m) {
        TMDFeR r(m);
        r.Leitor.Arquivo = texto;
        return r.LerXml();
    };
    {
        TMDFe m;
        QString t = xml;
        // The pattern runs on into Id, which ties the change to the start tag of infMDFe. A
        // decimal comma is accepted and 3,00 is read as 3.
        t.replace(QStringLiteral("versao=\"3.00\" Id"), QStringLiteral("versao=\"3,00\" Id"));
        ler(t, m);
        EXPECT_EQ(m.infMDFe.versao, 3);
    }
    try {
        TMDFe m;
        QString t = xml;
        // A version that is no number is reported with the message of an absent attribute; there
        // is no separate error for it.
        t.replace(QStringLiteral("versao=\"3.00\" Id"), QStringLiteral("versao=\"abc\" Id"));
        ler(t, m);
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Não encontrei o atributo: versao");
    }
    try {
        TMDFe m;
        // An Id that is present but empty counts as not found.
        ler(QStringLiteral("<MDFe><infMDFe versao=\"3.00\" Id=\"\"></infMDFe></MDFe>"), m);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Não encontrei o atributo: Id");
    }
    {
        // Reading twice into one model doubles the lists.
        TMDFe m;
        ler(xml, m);
        ler(xml, m);
        EXPECT_EQ(m.Ide.infMunCarrega.Count(), 2);
        EXPECT_EQ(m.infDoc.infMunDescarga.Count(), 2);
    }
    {
        // Transport unit's quantity with the layout's point; road seals read back.
        TMDFe m;
        ler(xml, m);
        // Follows the carried document down to its units by position: town, CT-e, transport unit,
        // then the cargo unit inside it.
        const auto& ut = m.infDoc.infMunDescarga.Items(0).infCTe.Items(0).infUnidTransp.Items(0);
        EXPECT_DOUBLE_EQ(ut.qtdRat, 1.5);
        EXPECT_DOUBLE_EQ(ut.infUnidCarga.Items(0).qtdRat, 0.5);
        EXPECT_EQ(m.rodo.lacRodo.Count(), 1);
        EXPECT_EQ(m.rodo.veicTracao.condutor.Count(), 1);
    }
}

TEST(MDFeLeitura, VeiculoComProprietarioEmDocumentoIndentado)
{
    // Two UF elements lie within the vehicle, and the owner's SP comes first. A plain search for
    // the first UF would give the vehicle SP instead of PR. The line breaks and spaces between
    // tags must not disturb the reading either.
    const QString veiculo = QStringLiteral(
        "<veicTracao>\n  <placa>AAA1234</placa>\n  <tara>1</tara>\n  <prop>\n    <CPF>12345678909</CPF>\n"
        "    <RNTRC>12345678</RNTRC>\n    <xNome>DONO</xNome>\n    <IE>ISENTO</IE>\n    <UF>SP</UF>\n    <tpProp>0</tpProp>\n"
        "  </prop>\n  <tpRod>03</tpRod>\n  <tpCar>02</tpCar>\n  <UF>PR</UF>\n</veicTracao>");
    // The only RNTRC in this text belongs to the owner, so any value found in the carrier's field
    // would have leaked from there.
    const QString texto = QStringLiteral("<MDFe><infMDFe versao=\"3.00\" Id=\"MDFe1\"><ide><cMDF>1</cMDF></ide><infModal><rodo>")
        + veiculo + QStringLiteral("</rodo></infModal></infMDFe></MDFe>");
    TMDFe m;
    TMDFeR r(m);
    r.Leitor.Arquivo = texto;
    r.LerXml();
    EXPECT_EQ(m.rodo.veicTracao.UF, u"PR");
    EXPECT_EQ(m.rodo.veicTracao.prop.UF, u"SP");
    EXPECT_TRUE(m.rodo.RNTRC.isEmpty()); // the owner's RNTRC is not the carrier's
}

TEST(MDFeLeitura, NotaSemNumeroInterrompeALeitura)
{
    TMDFe base;
    preencher(base);
    // An issuer with its own cargo has fiscal notes written under the town, so the note added
    // below reaches the text.
    base.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
    auto& nf = base.infDoc.infMunDescarga.Items(0).infNF.New();
    nf.CNPJ = QStringLiteral("76676436000167");
    nf.nNF = 10;
    QString xml = escrever(base);
    // Cuts out the mandatory number. If the writer formatted it otherwise, nothing would be
    // replaced, the reading would succeed and the EXPECT_THROW below would fail.
    xml.replace(QStringLiteral("<nNF>10</nNF>"), QStringLiteral(""));
    TMDFe m;
    TMDFeR r(m);
    r.Leitor.Arquivo = xml;
    EXPECT_THROW(r.LerXml(), Erro);
    // The model is filled as the text is read and is not rolled back on an error: the
    // identification group comes before the documents and keeps its values. A caller that catches
    // the error holds a partial manifest.
    EXPECT_EQ(m.Ide.nMDF, 123); // what came before stays read
}

TEST(MDFeEscrita, LayoutUmPontoZeroIgualAoTextoMontadoAMao)
{
    // Filled here by hand rather than by preencher, so that every value in the expected text can
    // be found in this test.
    TMDFe m;
    m.infMDFe.versao = 1;
    TIde& i = m.Ide;
    i.cUF = 41;
    i.tpAmb = TpcnTipoAmbiente::taHomologacao;
    i.tpEmit = TTpEmitenteMDFe::teTransportadora;
    i.modelo = QStringLiteral("58");
    i.serie = 1;
    i.nMDF = 7;
    // A fixed code makes the key, and with it the whole text, predictable.
    i.cMDF = 12345678;
    i.modal = TModalMDFe::moAereo;
    // The 1.00 layout writes the wall clock without an offset, so this UTC time becomes 10:30:00
    // with nothing after it.
    i.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(10, 30), Qt::UTC);
    i.tpEmis = StrToTpEmis(QStringLiteral("1"));
    i.procEmi = StrToprocEmi(QStringLiteral("0"));
    i.verProc = QStringLiteral("Q");
    i.UFIni = QStringLiteral("PR");
    i.UFFim = QStringLiteral("SP");
    i.indCanalVerde = TIndicador::tiSim; // a 3.00 element: not in 1.00
    auto& c = i.infMunCarrega.New();
    c.cMunCarrega = 4106902;
    c.xMunCarrega = QStringLiteral("CURITIBA");
    m.Emit.CNPJCPF = QStringLiteral("76676436000167");
    m.Emit.IE = QStringLiteral("1015495185");
    m.Emit.xNome = QStringLiteral("AEREO LTDA");
    m.Emit.enderEmit.xLgr = QStringLiteral("RUA A");
    m.Emit.enderEmit.nro = QStringLiteral("1");
    m.Emit.enderEmit.xBairro = QStringLiteral("CENTRO");
    m.Emit.enderEmit.cMun = 4106902;
    m.Emit.enderEmit.xMun = QStringLiteral("CURITIBA");
    m.Emit.enderEmit.UF = QStringLiteral("PR");
    m.aereo.nac = QStringLiteral("PR");
    m.aereo.matr = QStringLiteral("ABC");
    m.aereo.nVoo = QStringLiteral("12345");
    m.aereo.cAerEmb = QStringLiteral("CWB");
    m.aereo.cAerDes = QStringLiteral("GRU");
    m.aereo.dVoo = QDate(2026, 12, 12);
    auto& mun = m.infDoc.infMunDescarga.New();
    mun.cMunDescarga = 3550308;
    mun.xMunDescarga = QStringLiteral("SAO PAULO");
    auto& cte = mun.infCTe.New();
    cte.chCTe = QStringLiteral("41190806117473000150550010000586251016759484");
    cte.indReentrega = QStringLiteral("1"); // 3.00 only
    m.tot.qCTe = 1;
    // Amounts are written with fixed decimals: this 10 becomes 10.00, while the quantity 1 further
    // down becomes 1.0000.
    m.tot.vCarga = 10;
    m.tot.cUnid = StrToUnidMed(QStringLiteral("01"));
    m.tot.qCarga = 1;
    bool ok = false;
    const QString xml = escrever(m, &ok);
    EXPECT_TRUE(ok);

    // The key: state, year and month, issuer, model, series, number, emission type, code, digit.
    const QString semDigito = QStringLiteral("412612766764360001675800100000000711234567 8").remove(u' ');
    // The digits split as 41, 2612, 76676436000167, 58, 001, 000000007, 1 and 12345678:
    // 2+4+14+2+3+9+1+8 makes 43, and the check digit is the 44th. Series and number are padded
    // with zeros to three and nine places.
    int dv = -1;
    ASSERT_TRUE(GerarDigito(dv, semDigito));
    const QString chave = semDigito + QString::number(dv);
    // Equality of the whole text catches any element that is extra, absent or out of order,
    // including the two 3.00 values set above. The check digit enters twice, at the end of the Id
    // and in cDV.
    EXPECT_EQ(xml,
              QStringLiteral("<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe versao=\"1.00\" Id=\"MDFe")
                  + chave
                  + QStringLiteral("\"><ide><cUF>41</cUF><tpAmb>2</tpAmb><tpEmit>1</tpEmit><mod>58</mod><serie>1</serie>"
                                   "<nMDF>7</nMDF><cMDF>12345678</cMDF><cDV>")
                  + QString::number(dv)
                  + QStringLiteral("</cDV><modal>2</modal><dhEmi>2026-12-12T10:30:00</dhEmi><tpEmis>1</tpEmis>"
                                   "<procEmi>0</procEmi><verProc>Q</verProc><UFIni>PR</UFIni><UFFim>SP</UFFim>"
                                   "<infMunCarrega><cMunCarrega>4106902</cMunCarrega><xMunCarrega>CURITIBA</xMunCarrega>"
                                   "</infMunCarrega></ide><emit><CNPJ>76676436000167</CNPJ><IE>1015495185</IE>"
                                   "<xNome>AEREO LTDA</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro>"
                                   "<cMun>4106902</cMun><xMun>CURITIBA</xMun><UF>PR</UF></enderEmit></emit>"
                                   "<infModal versaoModal=\"1.00\"><aereo><nac>PR</nac><matr>ABC</matr><nVoo>12345</nVoo>"
                                   "<cAerEmb>CWB</cAerEmb><cAerDes>GRU</cAerDes><dVoo>2026-12-12</dVoo></aereo></infModal>"
                                   "<infDoc><infMunDescarga><cMunDescarga>3550308</cMunDescarga><xMunDescarga>SAO PAULO"
                                   "</xMunDescarga><infCTe><chCTe>41190806117473000150550010000586251016759484</chCTe>"
                                   "</infCTe></infMunDescarga></infDoc><tot><qCTe>1</qCTe><vCarga>10.00</vCarga>"
                                   "<cUnid>01</cUnid><qCarga>1.0000</qCarga></tot></infMDFe></MDFe>"));
}

// A manifest whose payment leaves out indAntecipaAdiant does not declare an anticipated payment
// once read and written again; one that declares it keeps it.
TEST(MDFeLeitura, AntecipacaoDoAdiantamentoAusenteContinuaAusente)
{
    const QString texto = fixture();
    ASSERT_FALSE(texto.isEmpty());
    for (const bool declarada : {false, true}) {
        SCOPED_TRACE(declarada ? "declarada" : "ausente");
        // The placeholder sits right after vAdiant, where the indicator belongs. An empty argument
        // removes it without leaving a trace, so the two rounds differ in that one element only.
        const QString pagamento = QStringLiteral("<infPag><xNome>CONTRATANTE TESTE</xNome><CNPJ>76676436000167</CNPJ>"
                                                 "<Comp><tpComp>01</tpComp><vComp>1000.00</vComp></Comp>"
                                                 "<vContrato>1000.00</vContrato><indPag>0</indPag>"
                                                 "<vAdiant>100.00</vAdiant>%1"
                                                 "<infBanc><PIX>76676436000167</PIX></infBanc></infPag>")
                                      .arg(declarada ? QStringLiteral("<indAntecipaAdiant>1</indAntecipaAdiant>") : QString());
        QString comPagamento = texto;
        // The payment is placed directly after the carrier's registration, inside infANTT.
        comPagamento.replace(QStringLiteral("<RNTRC>12345678</RNTRC>"), QStringLiteral("<RNTRC>12345678</RNTRC>") + pagamento);
        // Guards the setup: if the fixture no longer held that RNTRC, replace would change nothing
        // and the test would read a manifest without a payment.
        ASSERT_NE(comPagamento, texto);
        TMDFe m;
        TMDFeR r(m);
        r.Leitor.Arquivo = comPagamento;
        ASSERT_TRUE(r.LerXml());
        ASSERT_EQ(m.rodo.infANTT.infPag.Count(), 1);
        // New payments start at tiSim, so tiNao here shows that the reader sets the field even
        // when the element is absent.
        EXPECT_EQ(m.rodo.infANTT.infPag.Items(0).indAntecipaAdiant, declarada ? TIndicador::tiSim : TIndicador::tiNao);
        assinaturaDeTeste(m);
        const QString escrito = escrever(m);
        EXPECT_TRUE(escrito.contains(u"<vAdiant>100.00</vAdiant>"));
        // One line covers both rounds: the indicator must be written when it was declared and must
        // be absent otherwise.
        EXPECT_EQ(escrito.contains(u"<indAntecipaAdiant>1</indAntecipaAdiant>"), declarada);
    }
}

namespace {

// The machine's zone for the life of the object (the C library reads TZ again on every local time).
class FusoDaMaquina {
public:
    explicit FusoDaMaquina(const char* zona)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable changes.
        if (const char* v = std::getenv("TZ")) m_anterior = v;
        ::setenv("TZ", zona, 1);
        ::tzset();
    }
    // A variable that was not set before is removed, not set to empty text, since the C library
    // takes an empty TZ as UTC. The tzset at the end makes the restored zone effective.
    ~FusoDaMaquina()
    {
        if (m_anterior)
            ::setenv("TZ", m_anterior->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Not copyable: a copy would restore the old zone when it died, while the first object was
    // still meant to hold the new one.
    FusoDaMaquina(const FusoDaMaquina&) = delete;
    FusoDaMaquina& operator=(const FusoDaMaquina&) = delete;

private:
    // Holds no value when TZ was not set at all, which is kept apart from a TZ set to empty text.
    std::optional<std::string> m_anterior;
};

// Reads a sample from the source tree. A file that cannot be opened gives an empty string, so
// callers assert that the text is not empty before using it.
QString lerAmostra(const char* nome)
{
    QFile f(caminhoFonte(u"/fiscal/transport/mdfe/tests/amostras/") + QString::fromLatin1(nome));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(MDFeLeitura, DatasEHorasGuardamOFusoComQueForamEscritas)
{
    // A manifest another system wrote in -03:00, read on a machine in UTC and on one in Manaus
    // (-04:00): every date-time keeps its wall clock and its offset, and is written again as read.
    const QString texto = lerAmostra("datas-com-fuso.xml");
    ASSERT_FALSE(texto.isEmpty());
    for (const char* zona : {"UTC", "America/Manaus"}) {
        SCOPED_TRACE(zona);
        // Set before the reading and kept to the end of the round, so the writing happens in this
        // zone too. It needs a name: a temporary would put the old zone back at once.
        FusoDaMaquina fuso(zona);
        TMDFe m;
        TMDFeR r(m);
        r.Leitor.Arquivo = texto;
        ASSERT_TRUE(r.LerXml());
        // All the sample's times fall on the same day and at -03:00, so only the clock varies.
        const auto esperado = [](int h, int min, int s = 0) {
            return QDateTime(QDate(2019, 8, 16), QTime(h, min, s), Qt::OffsetFromUTC, -3 * 3600);
        };
        // Values are paired with a name because all four share the same checks; the name tells
        // them apart in a failure.
        for (const auto& [nome, lido, certo] :
             {std::tuple {"dhEmi", m.Ide.dhEmi, esperado(15, 0)}, std::tuple {"dhIniViagem", m.Ide.dhIniViagem, esperado(18, 30)},
              std::tuple {"dhTrem", m.ferrov.dhTrem, esperado(19, 45)},
              std::tuple {"dhRecbto", m.procMDFe.dhRecbto, esperado(15, 1, 2)}}) {
            EXPECT_EQ(lido, certo) << nome << " " << lido.toString(Qt::ISODate).toStdString();
            // Equality above compares instants, and 15:00 at -03:00 equals both 18:00 UTC and
            // 14:00 in Manaus. Offset and clock are therefore checked apart, or a conversion to
            // the machine's zone would go unnoticed.
            EXPECT_EQ(lido.offsetFromUtc(), -3 * 3600) << nome;
            EXPECT_EQ(lido.time(), certo.time()) << nome;
        }
        assinaturaDeTeste(m);
        const QString escrito = escrever(m);
        // The same literal text is expected in both rounds, so the machine's zone must leave no
        // mark on the output.
        EXPECT_TRUE(escrito.contains(u"<dhEmi>2019-08-16T15:00:00-03:00</dhEmi>")) << escrito.toStdString();
        EXPECT_TRUE(escrito.contains(u"<dhIniViagem>2019-08-16T18:30:00-03:00</dhIniViagem>"));
        EXPECT_TRUE(escrito.contains(u"<dhTrem>2019-08-16T19:45:00-03:00</dhTrem>"));
        // The protocol written back from the fields keeps the authority's offset as well.
        EXPECT_TRUE(m.procMDFe.ProtocoloDosCampos(QStringLiteral("versao=\"3.00\""))
                        .contains(u"<dhRecbto>2019-08-16T15:01:02-03:00</dhRecbto>"));
    }
}
