// Signature record: the element skeleton, real signature values, and a signature made by an
// outside signer over our skeleton, verified again after the record rewrites it.
#include "testsupport/fontes.h"
#include "testsupport/juizes.h"
#include "fiscal/core/signing/assinatura.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quorel;

// GoogleTest finds this by argument-dependent lookup, which for QString searches the global
// namespace, so it must stay outside the unnamed one below. Without it, a failed comparison would
// not show the strings as readable text.
[[maybe_unused]] static void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace {

QString pastaShared()
{
    return caminhoFonte();
}

// The expected element, spelled out by hand so that it does not depend on the writer under test.
// It has no white space between tags, and an empty argument leaves an opening and closing pair.
// The arguments go in unescaped, which suits Base64 values and plain "#id" references.
QString esqueleto(const QString& uri, const QString& digest, const QString& assinatura, const QString& certificado)
{
    return QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                          "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                          "<Reference URI=\"")
        + uri
        + QStringLiteral("\"><Transforms>"
                         "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                         "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                         "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                         "<DigestValue>")
        + digest + QStringLiteral("</DigestValue></Reference></SignedInfo><SignatureValue>") + assinatura
        + QStringLiteral("</SignatureValue><KeyInfo><X509Data><X509Certificate>") + certificado
        + QStringLiteral("</X509Certificate></X509Data></KeyInfo></Signature>");
}

QString textoDe(const QString& xml, const QString& tag)
{
    // The lazy group stops at the first closing tag, and the dot also matches line breaks, so
    // Base64 wrapped over several lines is captured whole. The opening tag is matched only without
    // attributes. No match gives an empty string, which callers check for where it matters.
    const QRegularExpression padrao(QStringLiteral("<%1>(.*?)</%1>").arg(tag),
                                    QRegularExpression::DotMatchesEverythingOption);
    return padrao.match(xml).captured(1);
}

struct Resultado {
    // Stays -1 when there is no exit code to report: the program did not start, ran past the time
    // limit or crashed. Callers can therefore compare with 0 alone to know that it succeeded.
    int codigo = -1;
    QString saida;
};

Resultado executar(const QString& programa, const QStringList& argumentos)
{
    QProcess processo;
    // Error messages arrive in the same text as normal output, so a failed expectation can print
    // what the tool complained about.
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    // The limit is 60 seconds. A program that could not be started also ends here, with code -1
    // and no output.
    if (!processo.waitForFinished(60000))
        return {};
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromLocal8Bit(processo.readAll())};
}

bool gravar(const QString& caminho, const QString& texto)
{
    // The file is closed when this object goes out of scope, so the text is flushed before a
    // caller starts an outside program on it. It is written as UTF-8, matching the declaration in
    // documento().
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(texto.toUtf8()) >= 0;
}

// A document with one signed element and the signature after it, as the fiscal documents have it.
QString documento(const QString& assinatura)
{
    // Id="D1" is the target of the "#D1" reference used by the tests. The signature is a sibling
    // of the signed element, not inside it. The accented letters and the escaped ampersand make
    // the digest depend on correct UTF-8 and canonical escaping.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc xmlns=\"urn:teste\">"
                          "<dados Id=\"D1\"><item>Pão de queijo &amp; café</item></dados>")
        + assinatura + QStringLiteral("</doc>");
}

} // namespace

TEST(Assinatura, EmptyRecordWritesTheWholeSkeletonWithOpeningAndClosingPairs)
{
    TSignature assinatura;
    EXPECT_TRUE(assinatura.GerarXML());
    EXPECT_EQ(assinatura.Gerador.ArquivoFormatoXML, esqueleto(QString(), QString(), QString(), QString()));
    EXPECT_TRUE(assinatura.Gerador.ListaDeAlertas.isEmpty());

    // The output is emptied first: a second run gives the same text, not twice the text.
    assinatura.URI = QStringLiteral("#NFe1");
    EXPECT_TRUE(assinatura.GerarXML());
    EXPECT_EQ(assinatura.Gerador.ArquivoFormatoXML, esqueleto(QStringLiteral("#NFe1"), QString(), QString(), QString()));

    // Nor does the writer's state grow from one run to the next (a counter signs all day long).
    const qsizetype nivel = assinatura.Gerador.TagNivel().size();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(assinatura.GerarXML());
    EXPECT_EQ(assinatura.Gerador.TagNivel().size(), nivel);

    // The text is written again in the room it kept: a text taken from one run is not touched by
    // the next.
    const QString anterior = assinatura.Gerador.ArquivoFormatoXML;
    // QString copies share their storage until one is written to, so this run must not write into
    // the buffer that 'anterior' still refers to.
    assinatura.URI = QStringLiteral("#NFe2");
    ASSERT_TRUE(assinatura.GerarXML());
    EXPECT_EQ(anterior, esqueleto(QStringLiteral("#NFe1"), QString(), QString(), QString()));
    EXPECT_EQ(assinatura.Gerador.ArquivoFormatoXML, esqueleto(QStringLiteral("#NFe2"), QString(), QString(), QString()));
}

TEST(Assinatura, ClearAndAssign)
{
    TSignature origem;
    origem.URI = QStringLiteral("#NFe35");
    origem.DigestValue = QStringLiteral("ZGlnZXN0");
    origem.SignatureValue = QStringLiteral("YXNzaW5hdHVyYQ==");
    origem.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");

    TSignature destino;
    // The target's writer gets an option and a text that the source lacks, so an Assign that
    // copied the writer as well would be noticed below.
    destino.Gerador.Opcoes.IdentarXML = true;
    destino.Gerador.ArquivoFormatoXML = QStringLiteral("<anterior/>");
    destino.Assign(origem);
    EXPECT_EQ(destino.URI, origem.URI);
    EXPECT_EQ(destino.DigestValue, origem.DigestValue);
    EXPECT_EQ(destino.SignatureValue, origem.SignatureValue);
    EXPECT_EQ(destino.X509Certificate, origem.X509Certificate);
    // The target's own writer is left as it was.
    EXPECT_TRUE(destino.Gerador.Opcoes.IdentarXML);
    EXPECT_EQ(destino.Gerador.ArquivoFormatoXML, QStringLiteral("<anterior/>"));

    destino.Clear();
    EXPECT_TRUE(destino.URI.isEmpty());
    EXPECT_TRUE(destino.DigestValue.isEmpty());
    EXPECT_TRUE(destino.SignatureValue.isEmpty());
    EXPECT_TRUE(destino.X509Certificate.isEmpty());
    // Clearing the copy must not reach the record it was copied from.
    EXPECT_EQ(origem.URI, QStringLiteral("#NFe35"));
}

// The values of a real authorised NF-e: the record writes back the same element, and a real
// certificate (over 2,700 Base64 characters) is no broken rule.
TEST(Assinatura, RealSignatureValuesAreWrittenBackUnchangedAndSchemaValid)
{
    QFile arquivo(pastaShared() + QStringLiteral("/fixtures/xml/nfe/35180834128745000152550010000474281920007498-nfe.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(arquivo.readAll());

    // The space after the name keeps the pattern from starting at <SignatureMethod or
    // <SignatureValue>. The greedy middle runs to the last closing tag in the file.
    const QRegularExpression elemento(QStringLiteral("<Signature .*</Signature>"),
                                      QRegularExpression::DotMatchesEverythingOption);
    QString original = elemento.match(xml).captured(0);
    ASSERT_FALSE(original.isEmpty());
    // The record writes no white space between tags when indentation is off, so any in the fixture
    // is removed before the exact comparison. Text inside the elements is not changed.
    original.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));

    TSignature assinatura;
    // The reference is an attribute, which textoDe cannot read since it returns only element
    // content.
    assinatura.URI = QRegularExpression(QStringLiteral("Reference URI=\"([^\"]*)\"")).match(original).captured(1);
    assinatura.DigestValue = textoDe(original, QStringLiteral("DigestValue"));
    assinatura.SignatureValue = textoDe(original, QStringLiteral("SignatureValue"));
    assinatura.X509Certificate = textoDe(original, QStringLiteral("X509Certificate"));
    ASSERT_GT(assinatura.X509Certificate.size(), 999);

    EXPECT_TRUE(assinatura.GerarXML()) << assinatura.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(assinatura.Gerador.ArquivoFormatoXML, original);

    // The official signature schema of the fiscal documents accepts the element.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        QUOREL_JUIZ_AUSENTE() << "xmllint not installed";
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("assinatura.xml"));
    ASSERT_TRUE(gravar(caminho, assinatura.Gerador.ArquivoFormatoXML));
    // --nonet keeps xmllint from fetching anything over the network, and --noout leaves only its
    // messages in the output shown on failure.
    const Resultado validacao = executar(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), pastaShared() + QStringLiteral("/fixtures/schemas/nfe/xmldsig-core-schema_v1.01.xsd"), caminho});
    EXPECT_EQ(validacao.codigo, 0) << validacao.saida.toStdString();
}

TEST(Assinatura, IndentedOutputIsWellFormedAndLeavesTheLevelWhereItWas)
{
    TSignature assinatura;
    assinatura.Gerador.Opcoes.IdentarXML = true;
    assinatura.URI = QStringLiteral("#D1");
    assinatura.DigestValue = QStringLiteral("ZGlnZXN0");
    ASSERT_TRUE(assinatura.GerarXML());
    const QString& xml = assinatura.Gerador.ArquivoFormatoXML;
    // Indentation goes up and down while the element is written and must end where it began, or
    // the next run would start further to the right.
    EXPECT_EQ(assinatura.Gerador.Opcoes.NivelIdentacao, 0);
    EXPECT_TRUE(xml.startsWith(QLatin1String("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\r\n   <SignedInfo>\r\n")))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith(QLatin1String("   </KeyInfo>\r\n</Signature>\r\n"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("\r\n   <SignatureValue></SignatureValue>\r\n")));

    QXmlStreamReader leitor(xml);
    int elementos = 0;
    // The reader also reports the end when it meets an error, so leaving the loop proves nothing
    // until hasError() is checked.
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement)
            ++elementos;
    }
    EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString();
    // Signature, SignedInfo, the two method elements, Reference, Transforms with its two
    // Transform, DigestMethod, DigestValue, SignatureValue, KeyInfo, X509Data and X509Certificate
    // make 14.
    EXPECT_EQ(elementos, 14);
}

// The skeleton of an empty record is a signing template: an outside signer fills it, the record
// carries the values it produced, and the element the record writes with them still verifies.
TEST(Assinatura, OutsideSignerFillsTheSkeletonAndTheRewrittenSignatureVerifies)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    const QString xmlsec = QStandardPaths::findExecutable(QStringLiteral("xmlsec1"));
    if (openssl.isEmpty() || xmlsec.isEmpty())
        QUOREL_JUIZ_AUSENTE() << "openssl or xmlsec1 not installed";

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString chave = pasta.filePath(QStringLiteral("chave.pem"));
    const QString certificado = pasta.filePath(QStringLiteral("certificado.pem"));
    // -nodes leaves the key unencrypted, so xmlsec1 can read it without asking for a password. The
    // certificate is self-signed, which lets it serve as its own trust anchor when verifying.
    const Resultado gerado = executar(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"), certificado, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Loja de Teste")});
    ASSERT_EQ(gerado.codigo, 0) << gerado.saida.toStdString();

    TSignature modelo;
    modelo.URI = QStringLiteral("#D1");
    ASSERT_TRUE(modelo.GerarXML());
    const QString aAssinar = pasta.filePath(QStringLiteral("modelo.xml"));
    const QString assinado = pasta.filePath(QStringLiteral("assinado.xml"));
    ASSERT_TRUE(gravar(aAssinar, documento(modelo.Gerador.ArquivoFormatoXML)));
    // The certificate is listed after the key so that xmlsec1 can fill X509Certificate. The
    // document has no DTD to declare Id as an identifier, so --id-attr names it for the element
    // dados; without that "#D1" would not resolve.
    const Resultado assinatura = executar(xmlsec, {QStringLiteral("--sign"), QStringLiteral("--privkey-pem"), chave + QLatin1Char(',') + certificado, QStringLiteral("--id-attr:Id"), QStringLiteral("dados"), QStringLiteral("--output"), assinado, aAssinar});
    ASSERT_EQ(assinatura.codigo, 0) << assinatura.saida.toStdString();

    QFile arquivo(assinado);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString xmlAssinado = QString::fromUtf8(arquivo.readAll());

    TSignature lida;
    lida.URI = QStringLiteral("#D1");
    // The values are taken exactly as the signer wrote them, line breaks included. SignatureValue
    // covers the canonical SignedInfo, which contains DigestValue, so even a change of white space
    // there would break verification.
    lida.DigestValue = textoDe(xmlAssinado, QStringLiteral("DigestValue"));
    lida.SignatureValue = textoDe(xmlAssinado, QStringLiteral("SignatureValue"));
    lida.X509Certificate = textoDe(xmlAssinado, QStringLiteral("X509Certificate"));
    ASSERT_FALSE(lida.DigestValue.isEmpty());
    ASSERT_FALSE(lida.SignatureValue.isEmpty());
    ASSERT_FALSE(lida.X509Certificate.isEmpty());

    // Works on a copy because GerarXML writes into the record and 'registro' is const, which puts
    // Assign in the tested path too. The checks inside are EXPECT, since ASSERT cannot be used in
    // a function that returns a value.
    auto verificar = [&](const TSignature& registro, const QString& nome) {
        TSignature copia;
        copia.Assign(registro);
        EXPECT_TRUE(copia.GerarXML());
        const QString caminho = pasta.filePath(nome);
        EXPECT_TRUE(gravar(caminho, documento(copia.Gerador.ArquivoFormatoXML)));
        return executar(xmlsec, {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), certificado, QStringLiteral("--id-attr:Id"), QStringLiteral("dados"), caminho});
    };

    const Resultado valida = verificar(lida, QStringLiteral("reescrito.xml"));
    EXPECT_EQ(valida.codigo, 0) << valida.saida.toStdString();

    // A changed digest no longer verifies.
    TSignature adulterada;
    adulterada.Assign(lida);
    // Swapping in 'A', or 'B' when it already is 'A', guarantees a different character that is
    // still valid Base64. The value stays readable but no longer matches the digest of the signed
    // element.
    adulterada.DigestValue[0] = adulterada.DigestValue[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_NE(verificar(adulterada, QStringLiteral("adulterado.xml")).codigo, 0);
}
