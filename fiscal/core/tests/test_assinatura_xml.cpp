// Enveloped XML signatures, their verification and schema validation with the libxml2 back end,
// judged by the xmlsec1 and xmllint command-line tools.
#include "apoio_ssl.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Signs XML through the facade and has the result judged twice: by the facade's own
// VerificarAssinatura and Validar, and by xmlsec1 and xmllint run as separate processes. The main
// material is one real NFe, cut out of its file and stripped of its signature, then signed again
// with the test certificate; small handmade documents cover layouts it lacks. The fixture supplies
// a facade and a temporary directory, because the tools read files and not strings. Several tests
// alter a text after signing and expect a refusal, some of them with a particular message.
const QString kNfe400 = QStringLiteral("fixtures/xml/nfe/35180834128745000152550010000474281920007498-nfe.xml");

QString schemaNfe()
{
    return compartilhado(QStringLiteral("fixtures/schemas/nfe/nfe_v4.00.xsd"));
}

// The NFe element of a real authorised document, without its signature.
QString nfeSemAssinatura()
{
    // The search is case-sensitive, so a wrapper named nfeProc is not taken for the start. The 6
    // is the length of "</NFe>", which puts b just past the end tag and makes b - a the length of
    // the whole element.
    const QString s = QString::fromUtf8(lerArquivo(compartilhado(kNfe400)));
    const qsizetype a = s.indexOf(QLatin1StringView("<NFe"));
    const qsizetype b = s.indexOf(QLatin1StringView("</NFe>")) + 6;
    QString nfe = s.mid(a, b - a);
    // The match is greedy and the dot crosses line breaks, so everything from the first
    // "<Signature" to the last "</Signature>" goes in one piece. Text outside NFe is already cut
    // off by then.
    nfe.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>"),
                                  QRegularExpression::DotMatchesEverythingOption));
    return nfe;
}

// Runs a tool; gives its exit code and fills 'saida' with what it printed.
int executar(const QString& programa, const QStringList& argumentos, QString* saida = nullptr)
{
    QProcess p;
    // Error output joins standard output, so a failed expectation can show the tool's own
    // diagnosis from 'saida'.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    if (saida) *saida = QString::fromUtf8(p.readAll());
    // A crashed tool has no valid exit code; -1 keeps it apart from the 0 that means success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Each test gets its own fixture object, so a test may change SSLDgst or install a hook on 'ssl'
// without affecting the next one.
class AssinaturaXml : public ::testing::Test {
protected:
    void SetUp() override { ssl = sslOpenSSL(clienteEmpresa().pfx, "1234"); }

    // Writes the text as UTF-8 and gives the path for a tool to read. The QFile is destroyed on
    // return, which flushes and closes it before the tool starts. Using a name again in the same
    // test replaces the earlier content.
    QString gravar(const QString& nome, const QString& xml)
    {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(xml.toUtf8());
        return f.fileName();
    }

    // xmlsec1 checks the signature and that its certificate comes from the test authority.
    int xmlsecVerifica(const QString& xml, QString* saida = nullptr)
    {
        // Without a DTD xmlsec1 does not know that Id is an identifier, so a reference such as
        // "#NFe3518..." would find nothing; --id-attr declares it for infNFe.
        return executar(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", pki().caPem(), "--id-attr:Id", "infNFe", gravar(QStringLiteral("assinado.xml"), xml)},
                        saida);
    }

    QTemporaryDir dir;
    std::unique_ptr<TDFeSSL> ssl;
};

TEST_F(AssinaturaXml, NfeReassinadaVerificaComXmlsecEValidaNoSchema)
{
    const QString original = nfeSemAssinatura();
    const QString assinado = ssl->Assinar(original, QStringLiteral("NFe"), QStringLiteral("infNFe"));

    // The trailing blank matters: it keeps SignatureValue and SignatureMethod out of the count,
    // leaving just the Signature element itself.
    EXPECT_EQ(assinado.count(QLatin1StringView("<Signature ")), 1);
    // The reference must be "#" followed by the Id of infNFe, which is "NFe" plus the 44 digits
    // that also appear in the fixture's file name.
    EXPECT_TRUE(assinado.contains(
        QLatin1StringView("<Reference URI=\"#NFe35180834128745000152550010000474281920007498\">")));
    EXPECT_FALSE(assinado.contains(u'\n'));
    EXPECT_FALSE(assinado.startsWith(QLatin1StringView("<?xml"))); // the source had no declaration
    EXPECT_TRUE(assinado.endsWith(QLatin1StringView("</Signature></NFe>")));
    // An empty string is contained in every string, so the next check would prove nothing if the
    // certificate text were missing.
    ASSERT_FALSE(ssl->DadosCertificado().DERBase64.isEmpty());
    EXPECT_TRUE(assinado.contains(ssl->DadosCertificado().DERBase64));

    QString saida;
    EXPECT_EQ(xmlsecVerifica(assinado, &saida), 0) << qPrintable(saida);
    // The schema is checked by xmllint first and by Validar further down, so both must accept the
    // same signed text. --noout keeps the document itself out of 'saida'.
    EXPECT_EQ(executar(QStringLiteral("xmllint"),
                       {"--noout", "--schema", schemaNfe(), gravar(QStringLiteral("nfe.xml"), assinado)}, &saida),
              0)
        << qPrintable(saida);

    QString msg;
    EXPECT_TRUE(ssl->Validar(assinado, schemaNfe(), msg)) << qPrintable(msg);
    EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, QStringLiteral("infNFe"))) << qPrintable(msg);
    EXPECT_FALSE(ssl->CertificadoLido()); // verification leaves the facade unloaded
}

TEST_F(AssinaturaXml, AssinaturasReaisDeOutrosEmissoresVerificam)
{
    // The facade alone judges these: xmlsecVerifica would also demand a certificate issued by the
    // test authority.
    for (const char* arquivo : {"2017signed.xml", "2017protocoled.xml"}) {
        // Published pretty-printed after signing: the blanks between tags were not signed.
        QString xml = QString::fromUtf8(lerArquivo(compartilhado(QStringLiteral("fixtures/xml/nfe/") + QLatin1StringView(arquivo))));
        // Canonical XML keeps blank text between tags, so it has to go before the digest can
        // match. Removing the breaks also joins values split over lines, and the next step drops
        // the indentation: ">\n  <" becomes ">  <" and then "><".
        xml.remove(u'\r').remove(u'\n');
        xml.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        QString msg;
        EXPECT_TRUE(ssl->VerificarAssinatura(xml, msg, QStringLiteral("infNFe"))) << arquivo << qPrintable(msg);
    }
}

TEST_F(AssinaturaXml, ReassinarSubstituiAAssinaturaAntiga)
{
    const QString uma = ssl->Assinar(nfeSemAssinatura(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // Changing the digest between the two signatures makes them distinguishable. The sha256
    // algorithm found below shows that the second call really signed again, and the count of one
    // that the first signature was taken out.
    ssl->SSLDgst = dgstSHA256;
    const QString duas = ssl->Assinar(uma, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_EQ(duas.count(QLatin1StringView("<Signature ")), 1);
    EXPECT_TRUE(duas.contains(QLatin1StringView("xmldsig-more#rsa-sha256")));
    QString msg;
    EXPECT_TRUE(ssl->VerificarAssinatura(duas, msg, QStringLiteral("infNFe"))) << qPrintable(msg);
    EXPECT_EQ(xmlsecVerifica(duas), 0);
}

TEST_F(AssinaturaXml, QuebrasDeLinhaSaemAntesDeAssinar)
{
    // A pretty-printed source: what comes back is one line and still verifies.
    QString fonte = nfeSemAssinatura();
    // Puts a break and two blanks between all adjacent tags. The breaks must leave before the
    // digest is computed; taken out afterwards, they would make the signed content differ from the
    // text returned.
    fonte.replace(QLatin1StringView("><"), QLatin1StringView(">\r\n  <"));
    const QString assinado = ssl->Assinar(fonte, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_FALSE(assinado.contains(u'\n') || assinado.contains(u'\r'));
    EXPECT_EQ(xmlsecVerifica(assinado), 0);
}

TEST_F(AssinaturaXml, AssinaturaEntraAntesDoFimCertoDoElemento)
{
    // The signature is spliced into the source text before the end tag of the document element;
    // where a tag could hide in a comment or an instruction, the tree is written out instead.
    struct Caso {
        // 'elemento' is the element that receives the signature, 'informacao' the one it refers
        // to, and 'fimEsperado' the text that must stand right where the signature begins.
        QString fonte, elemento, informacao, fimEsperado;
    };
    // In the first case the first "</a>" closes the inner <a>t</a>, so splicing there would put
    // the signature inside b; the right place is after "</b>". The second has a nested r as the
    // last child, and the signature must follow its end tag. The last two hold a comment and an
    // instruction.
    const Caso casos[] = {
        {QStringLiteral("<a><b Id=\"i1\"><a>t</a><a/></b></a>"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("</b><Signature")},
        {QStringLiteral("<r><e Id=\"i2\">t</e><r>u</r></r>"), QStringLiteral("r"), QStringLiteral("e"),
         QStringLiteral("<r>u</r><Signature")},
        {QStringLiteral("<r><!-- c --><e Id=\"i3\">t</e></r>"), QStringLiteral("r"), QStringLiteral("e"),
         QStringLiteral("</e><Signature")},
        {QStringLiteral("<r><?p x?><e Id=\"i4\">t</e></r>"), QStringLiteral("r"), QStringLiteral("e"),
         QStringLiteral("</e><Signature")},
    };
    for (const Caso& c : casos) {
        const QString assinado = ssl->Assinar(c.fonte, c.elemento, c.informacao);
        EXPECT_EQ(assinado.count(QLatin1StringView("<Signature ")), 1) << qPrintable(assinado);
        EXPECT_TRUE(assinado.contains(c.fimEsperado)) << qPrintable(assinado);
        EXPECT_TRUE(assinado.endsWith(QStringLiteral("</Signature></") + c.elemento + u'>')) << qPrintable(assinado);
        QString msg;
        EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, c.informacao)) << qPrintable(c.fonte) << qPrintable(msg);
    }
}

TEST_F(AssinaturaXml, DeclaracaoDaFonteDecideADoResultado)
{
    const QString corpo = QStringLiteral("<evento><dados>ação</dados></evento>");
    // No declaration in gives none out, and a UTF-8 one returns exactly as written, even with
    // single quotes and lower case. The ISO-8859-1 one is dropped, since it would contradict a
    // result handled as UTF-8.
    struct Caso {
        QString fonte;
        QString inicio;
    } casos[] = {
        {corpo, QStringLiteral("<evento>")},
        {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + corpo,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><evento>")},
        {QStringLiteral("<?xml version='1.0' encoding='utf-8'?>") + corpo,
         QStringLiteral("<?xml version='1.0' encoding='utf-8'?><evento>")},
        {QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + corpo, QStringLiteral("<evento>")},
    };
    for (const auto& c : casos) {
        const QString r = ssl->Assinar(c.fonte, QStringLiteral("evento"), {});
        EXPECT_TRUE(r.startsWith(c.inicio)) << qPrintable(r.left(60));
        EXPECT_TRUE(r.contains(QStringLiteral("<dados>ação</dados>"))); // UTF-8 kept, not char references
    }
}

TEST_F(AssinaturaXml, SemIdentificadorAssinaODocumentoInteiro)
{
    const QString assinado = ssl->Assinar(QStringLiteral("<evento><dados>x</dados></evento>"), QStringLiteral("evento"), {});
    // In XML Signature an empty URI refers to the whole document that holds the signature, so no
    // Id is needed.
    EXPECT_TRUE(assinado.contains(QLatin1StringView("<Reference URI=\"\">")));
    QString msg;
    EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg)) << qPrintable(msg);
    // With no Id to resolve, this call leaves out the --id-attr option that xmlsecVerifica passes.
    EXPECT_EQ(executar(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", pki().caPem(), gravar(QStringLiteral("doc.xml"), assinado)}),
              0);
    QString alterado = assinado;
    alterado.replace(QLatin1StringView("<dados>x<"), QLatin1StringView("<dados>y<"));
    EXPECT_FALSE(ssl->VerificarAssinatura(alterado, msg));
}

TEST_F(AssinaturaXml, AlteracoesDepoisDeAssinarSaoRecusadas)
{
    const QString assinado = ssl->Assinar(nfeSemAssinatura(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString msg;

    QString conteudo = assinado;
    conteudo.replace(QLatin1StringView("<natOp>Venda</natOp>"), QLatin1StringView("<natOp>Doacao</natOp>"));
    // If the fixture lacked this natOp the replacement would change nothing, and the refusals
    // below would be tested on an intact document.
    ASSERT_NE(conteudo, assinado);
    EXPECT_FALSE(ssl->VerificarAssinatura(conteudo, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));
    EXPECT_NE(xmlsecVerifica(conteudo), 0);

    // A signature value from another key fails with no digest message.
    QString valor = assinado;
    // Captures the Base64 text alone, so the replacement below leaves SignedInfo and its digest as
    // they were and just the signature value is wrong.
    const auto m = QRegularExpression(QStringLiteral("<SignatureValue>([^<]*)</SignatureValue>")).match(assinado);
    auto outra = sslOpenSSL(lerArquivo(certFixture("cert_cpf_90483926086_minhasenha.pfx")), "minhasenha");
    const QString outroValor = QString::fromLatin1(outra->CalcHash(QByteArray("x"), dgstSHA1, outBase64, true));
    valor.replace(m.captured(1), outroValor);
    EXPECT_FALSE(ssl->VerificarAssinatura(valor, msg, QStringLiteral("infNFe")));
    // 'msg' still held the digest message from the earlier call, so this also shows that
    // verification clears it.
    EXPECT_TRUE(msg.isEmpty());
}

TEST_F(AssinaturaXml, ElementoAssinadoEmbrulhadoAoLadoDeUmForjadoEhRecusado)
{
    const QString assinado = ssl->Assinar(nfeSemAssinatura(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    const qsizetype a = assinado.indexOf(QLatin1StringView("<infNFe"));
    // The 9 is the length of "</infNFe>", so 'original' covers the signed element with both its
    // tags.
    const qsizetype b = assinado.indexOf(QLatin1StringView("</infNFe>")) + 9;
    const QString original = assinado.mid(a, b - a);
    QString forjado = original;
    forjado.replace(QLatin1StringView("<natOp>Venda</natOp>"), QLatin1StringView("<natOp>Doacao</natOp>"));
    QString msg;

    // The signed element kept in a wrapper with the same Id beside a forged one.
    QString duplicado = assinado;
    // Both copies carry the same Id, so the reference matches two elements and must be refused as
    // ambiguous, although one of them is unchanged.
    duplicado.replace(original, forjado + QStringLiteral("<Object>") + original + QStringLiteral("</Object>"));
    EXPECT_FALSE(ssl->VerificarAssinatura(duplicado, msg, QStringLiteral("infNFe")));
    EXPECT_TRUE(msg.contains(QStringLiteral("não aponta para um único elemento"))) << qPrintable(msg);

    // The forged element first, under another Id; the reference still finds the untouched one.
    QString renomeado = assinado;
    QString forjadoOutroId = forjado;
    // The altered copy becomes "XNFe...", leaving the reference a single match. That match now
    // sits inside Object, behind another infNFe, so finding the referenced element is not enough:
    // it must also be the infNFe expected.
    forjadoOutroId.replace(QLatin1StringView("Id=\"NFe"), QLatin1StringView("Id=\"XNFe"));
    renomeado.replace(original, forjadoOutroId + QStringLiteral("<Object>") + original + QStringLiteral("</Object>"));
    EXPECT_FALSE(ssl->VerificarAssinatura(renomeado, msg, QStringLiteral("infNFe")));
    EXPECT_TRUE(msg.contains(QStringLiteral("não é o elemento \"infNFe\""))) << qPrintable(msg);
}

TEST_F(AssinaturaXml, AntesDeAssinarPodeAssinarNoLugar)
{
    int chamadas = 0;
    // A hook that leaves 'xml' as it was lets the facade go on and sign; the counter shows it runs
    // once for each call.
    ssl->AntesDeAssinar = [&](QString& xml, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { ++chamadas; (void)xml; };
    const QString assinado = ssl->Assinar(QStringLiteral("<a><b>1</b></a>"), QStringLiteral("a"), {});
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(assinado.contains(QLatin1StringView("<SignatureValue>")));

    // A hook that changes 'xml' has done the signing itself: its text comes back as given, without
    // a signature added or the source's declaration put back.
    ssl->AntesDeAssinar = [](QString& xml, const QString&, const QString&, const QString&, const QString&,
                             const QString&) { xml = QStringLiteral("<a>assinado fora</a>"); };
    EXPECT_EQ(ssl->Assinar(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"), QStringLiteral("a"), {}),
              QStringLiteral("<a>assinado fora</a>"));
}

TEST_F(AssinaturaXml, XmlDeForaNaoUsaEntidadesNemDtd)
{
    // An external entity would read a local file; an internal one would expand into the document.
    const QString externa = QStringLiteral("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a><b>&x;</b></a>");
    const QString interna = QStringLiteral("<!DOCTYPE a [<!ENTITY x \"lol\">]><a><b>&x;</b></a>");
    for (const QString& xml : {externa, interna}) {
        QString msg;
        // Assinar reports unreadable XML by raising an error, whereas VerificarAssinatura and
        // Validar answer false.
        EXPECT_TRUE(mensagemDe([&] { ssl->Assinar(xml, QStringLiteral("a"), {}); })
                        .startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ")));
        EXPECT_FALSE(ssl->VerificarAssinatura(xml, msg));
        EXPECT_FALSE(ssl->Validar(xml, schemaNfe(), msg));
        EXPECT_TRUE(msg.contains(QLatin1StringView("DOCTYPE"))) << qPrintable(msg);
    }
    // Mismatched tags without any DOCTYPE end in the same error prefix.
    EXPECT_TRUE(mensagemDe([&] { ssl->Assinar(QStringLiteral("<a><b></a>"), QStringLiteral("a"), {}); })
                    .startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ")));
}

TEST_F(AssinaturaXml, ValidacaoDeSchema)
{
    const QString assinado = ssl->Assinar(nfeSemAssinatura(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString msg;
    QString semNatOp = assinado;
    // Removing an element the schema requires leaves the XML well formed, so the failure comes
    // from the schema and the message must name natOp.
    semNatOp.remove(QStringLiteral("<natOp>Venda</natOp>"));
    EXPECT_FALSE(ssl->Validar(semNatOp, schemaNfe(), msg));
    EXPECT_TRUE(msg.startsWith(QLatin1StringView(" --> "))) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QLatin1StringView("natOp"))) << qPrintable(msg);

    // A schema path that is empty or leads to no file raises an error, while a document that does
    // not fit the schema gives false.
    EXPECT_EQ(mensagemDe([&] { ssl->Validar(assinado, {}, msg); }), QStringLiteral("Arquivo de Schema não especificado"));
    EXPECT_EQ(mensagemDe([&] { ssl->Validar(assinado, QStringLiteral("/nao/ha.xsd"), msg); }),
              QStringLiteral("Arquivo \r\n/nao/ha.xsd\r\nNão encontrado"));

    // A broken schema file is reported, not cached as good.
    const QString ruim = gravar(QStringLiteral("ruim.xsd"), QStringLiteral("<xs:schema xmlns:xs=\"x\"/>"));
    EXPECT_FALSE(ssl->Validar(assinado, ruim, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Schema inválido"))) << qPrintable(msg);
}

TEST(AssinaturaXmlDigest, AlgoritmoDaAssinaturaLidoDoXml)
{
    EXPECT_EQ(TDFeSSLXmlSignClass::GetSignDigestAlgorithm(
                  "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"),
              dgstSHA1);
    // The upper-case name shows that the algorithm is matched without regard to case.
    EXPECT_EQ(TDFeSSLXmlSignClass::GetSignDigestAlgorithm(
                  "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#RSA-SHA512\"/>"),
              dgstSHA512);
    EXPECT_EQ(mensagemDe([] { TDFeSSLXmlSignClass::GetSignDigestAlgorithm("<a/>"); }),
              QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    // The sha1 part is known, yet the name is refused because of dsa; the message quotes what
    // follows the '#'.
    EXPECT_EQ(mensagemDe([] {
                  TDFeSSLXmlSignClass::GetSignDigestAlgorithm(
                      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#dsa-sha1\"/>");
              }),
              QStringLiteral("Digest Algorithm, \"dsa-sha1\" não suportado"));
}

} // namespace
