// Canonical forms and signatures written straight from the text, held against the tree path: what
// the direct reading takes must come out byte for byte as the tree gives it, and whatever the
// parser refuses (or the direct reading cannot be sure of) must be left to the tree.
#include "apoio_ssl.h"
#include "fiscal/core/signing/assinador_libxml2.h"
#include "fiscal/core/signing/c14n.h"
#include "fiscal/core/signing/c14n_texto.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <libxml/tree.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

xmlNode* primeiro(xmlNode* no, const char* nome)
{
    for (; no; no = no->next) {
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome))) return no;
        if (xmlNode* achado = primeiro(no->children, nome)) return achado;
    }
    return nullptr;
}

// Reads 'xml' both ways. When the direct reading takes it, the parser must take it too and both
// canonical forms (the whole document and the subtree of 'apice') must be the same bytes.
// Answers whether the direct reading took it.
bool comparar(const QByteArray& xml, const char* apice = nullptr)
{
    C14NTexto direto;
    const bool lido = direto.Ler(xml, apice ? std::string_view(apice) : std::string_view(), "Id");
    XmlDocPtr doc = LerXmlExterno(xml);
    if (!doc) {
        EXPECT_FALSE(lido) << "o parser recusa, a leitura direta aceitou: " << xml.constData();
        return lido;
    }
    if (!lido) return false;
    EXPECT_EQ(direto.Documento(), CanonicalizarC14N(doc.get(), nullptr)) << xml.constData();
    if (apice) {
        xmlNode* no = primeiro(doc->children, apice);
        EXPECT_TRUE(no && direto.Alvo()) << apice;
        if (no && direto.Alvo()) {
            EXPECT_EQ(direto.Subarvore(*direto.Alvo()), CanonicalizarC14N(doc.get(), no)) << xml.constData();
        }
    }
    return true;
}

QByteArray nfeSemAssinatura(const char* arquivo)
{
    QByteArray xml = lerArquivo(compartilhado(QStringLiteral("fixtures/xml/nfe/") + QLatin1StringView(arquivo)));
    QString s = QString::fromUtf8(xml);
    s.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>"), QRegularExpression::DotMatchesEverythingOption));
    s.remove(u'\n');
    s.remove(u'\r');
    return s.toUtf8();
}

TEST(C14NTexto, DocumentosFiscaisReaisIguaisAosDaArvore)
{
    for (const char* arquivo : {"35180834128745000152550010000474281920007498-nfe.xml", "2017signed.xml",
                                "NFe35200159594315000157550010000000012062777161.xml"}) {
        SCOPED_TRACE(arquivo);
        const QByteArray xml = nfeSemAssinatura(arquivo);
        EXPECT_TRUE(comparar(xml, "infNFe"));
        EXPECT_TRUE(comparar(xml, "NFe"));
    }
}

TEST(C14NTexto, CasosDificeisIguaisAosDaArvore)
{
    const QByteArray casos[] = {
        // references in texts, literal '>', quotes, multibyte characters of 2, 3 and 4 bytes
        "<r>a &amp; b &lt; c &gt; d &quot;e&quot; &apos;f&apos; g > h ]> ]]&gt;</r>",
        "<r>&#13;&#xD;&#9;&#x9;&#10;&#xa;&#233;&#xE9;&#x1F600;&#65;</r>",
        "<r>ação ÇÃO € \xF0\x9F\x98\x80 \x7F \xC2\x85</r>",
        // attributes out of order, single quotes holding a double quote, blanks around '='
        "<r z=\"1\" a='2\"x' m = \"3\" B=\"4\" _c=\"5\"><e b=\"\" a=\"\"/></r>",
        "<r ><e\t/><f></f ><g  a=\"1\"  /></r  >",
        // namespaces: repeated (dropped), changed (kept), emptied (kept only under a default)
        "<r xmlns=\"urn:a\"><e xmlns=\"urn:a\"><f xmlns=\"urn:b\"><g xmlns=\"urn:b\"/></f></e><h xmlns=\"\"/></r>",
        "<r><e xmlns=\"\"/><f xmlns=\"urn:c\"><g xmlns=\"\"><h xmlns=\"\"/></g></f></r>",
        // blank texts between elements are texts too
        "<r> <e> \t </e>  <f/> </r>",
        // declarations and blanks around the document element
        "<?xml version=\"1.0\"?><r/>",
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?> \t<r>x</r>\t ",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?><r/>",
        "<r/>",
    };
    for (const QByteArray& xml : casos)
        EXPECT_TRUE(comparar(xml)) << xml.constData();

    // A subtree carries the namespace in scope on it and only its own attributes.
    EXPECT_TRUE(comparar("<NFe xmlns=\"urn:nfe\" z=\"1\"><infNFe versao=\"4.00\" Id=\"NFe1\"><a>x</a><b/></infNFe></NFe>",
                         "infNFe"));
    EXPECT_TRUE(comparar("<r xmlns=\"urn:a\"><e xmlns=\"\"><alvo Id=\"1\">x</alvo></e></r>", "alvo"));
    EXPECT_TRUE(comparar("<r xmlns=\"urn:a\"><alvo xmlns=\"urn:a\"/></r>", "alvo"));
}

TEST(C14NTexto, CaracteresEspeciaisEmQualquerPosicaoDeUmTextoLongo)
{
    // Texts are scanned in blocks of bytes: every special character is tried at every place of
    // the first blocks (start, middle, last byte of a block, first of the next).
    const char* especiais[] = {"&amp;", "&#xD;", ">", "\xC3\xA9", "\xE2\x82\xAC", "\x7F", "\t", "\n", "\"", "'"};
    for (const char* especial : especiais)
        for (int antes = 0; antes <= 40; ++antes) {
            const QByteArray xml = "<r>" + QByteArray(antes, 'a') + especial + QByteArray(40 - antes, 'b') + "<e/>"
                + QByteArray(antes, 'c') + "</r>";
            EXPECT_TRUE(comparar(xml)) << xml.constData();
        }
    // A carriage return written as it is is the parser's to normalise: whichever way is taken, the
    // bytes agree with the tree's.
    for (int antes = 0; antes <= 40; ++antes)
        comparar("<r>" + QByteArray(antes, 'a') + "\r\n" + QByteArray(40 - antes, 'b') + "</r>");
}

TEST(C14NTexto, ForaDaFormaSimplesFicaComAArvore)
{
    // Each is refused by the parser or needs something the direct reading leaves to the tree.
    const QByteArray casos[] = {
        "<r><!-- c --></r>",
        "<r><![CDATA[x]]></r>",
        "<r><?p x?></r>",
        "<!DOCTYPE r><r/>",
        "<?p?><r/>",
        "<a:r xmlns:a=\"urn:a\"/>",
        "<r xmlns:a=\"urn:a\"/>",
        "<r xml:lang=\"pt\"/>",
        "<r a=\"x&amp;y\"/>",
        "<r a=\"x\ty\"/>",
        "<r a=\"x<y\"/>",
        "<r a=\"1\" a=\"2\"/>",
        "<r xmlns=\"a\" xmlns=\"a\"/>",
        "<r a=\"1\"b=\"2\"/>",
        "<r a=1/>",
        "<r a=\"1/>",
        "<r>\x01</r>",
        "<r>a\rb</r>",
        "<r>\xC3\x28</r>",
        "<r>\xC0\xAF</r>",
        "<r>\xED\xA0\x80</r>",
        "<r>\xEF\xBF\xBE</r>",
        "<r>\xF4\x90\x80\x80</r>",
        "<r>\xC3</r>",
        "<r>]]></r>",
        "<r>&nbsp;</r>",
        "<r>&#0;</r>",
        "<r>&#xD800;</r>",
        "<r>&#x110000;</r>",
        "<r>&amp</r>",
        "<r>& </r>",
        "<r>&#;</r>",
        "<r>&#xG;</r>",
        "<r><e></r></e>",
        "<r><e>",
        "<r></e>",
        "<r/><s/>",
        "<r/>x",
        "x<r/>",
        " <?xml version=\"1.0\"?><r/>",
        "",
        "<?xml version=\"1.1\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>",
        "<?xml version=\"1.0\"><r/>",
        "<ação/>",
        "<1r/>",
        "<r></r >x",
    };
    for (const QByteArray& xml : casos)
        EXPECT_FALSE(comparar(xml)) << xml.constData();

    // Deeper than the parser goes without its "huge" option.
    EXPECT_FALSE(comparar(QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300)));
    EXPECT_TRUE(comparar(QByteArray("<a>").repeated(50) + QByteArray("</a>").repeated(50)));
    // Texts, values and names the parser takes only with its "huge" option.
    EXPECT_FALSE(comparar("<r>" + QByteArray(10'000'001, 'x') + "</r>"));
    EXPECT_FALSE(comparar("<r a=\"" + QByteArray(10'000'001, 'x') + "\"/>"));
    EXPECT_FALSE(comparar("<r" + QByteArray(50'001, 'x') + "/>"));
}

class AssinaturaTexto : public ::testing::Test {
protected:
    void SetUp() override
    {
        ssl = sslOpenSSL(clienteEmpresa().pfx, "1234");
        ssl->CarregarCertificado();
        assinador = std::make_unique<TDFeSSLXmlSignLibXml2>(*ssl);
    }

    // Both ways of signing give the same bytes; false when the direct one left the text to the tree.
    bool iguais(const QByteArray& xml, const QString& docElement, const QString& IdSignature = {},
                const QString& IdAttr = {})
    {
        const std::optional<QByteArray> direto = assinador->AssinarTexto(xml, docElement, IdSignature, IdAttr);
        if (!direto) return false;
        EXPECT_EQ(*direto, assinador->AssinarArvore(xml, xml.startsWith("<?xml"), docElement, {}, IdSignature, IdAttr));
        return true;
    }

    std::unique_ptr<TDFeSSL> ssl;
    std::unique_ptr<TDFeSSLXmlSignLibXml2> assinador;
};

TEST_F(AssinaturaTexto, MesmosBytesQueAArvore)
{
    const QByteArray nfe = nfeSemAssinatura("35180834128745000152550010000474281920007498-nfe.xml");
    const QByteArray soNFe = nfe.mid(nfe.indexOf("<NFe"), nfe.indexOf("</NFe>") + 6 - nfe.indexOf("<NFe"));
    EXPECT_TRUE(iguais(soNFe, QStringLiteral("NFe")));
    EXPECT_TRUE(iguais("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + soNFe, QStringLiteral("NFe")));
    // The authorised file: the signature goes into NFe, inside nfeProc.
    EXPECT_TRUE(iguais(nfe, QStringLiteral("NFe")));

    struct Caso {
        QByteArray xml;
        QString docElement, IdSignature, IdAttr;
    };
    const Caso casos[] = {
        {"<evento><dados>x &amp; y</dados></evento>", QStringLiteral("evento"), {}, {}}, // no identifier: the whole
        {"<a><b Id=\"i1\"><a>t</a><a/></b></a>", QStringLiteral("a"), {}, {}},
        {"<r><e Id=\"i2\">t</e><r>u</r></r>", QStringLiteral("r"), {}, {}},
        // the identifier of a later sibling of the element signed into, as the tree finds it
        {"<r><d>x</d><e Id=\"i3\">t</e></r>", QStringLiteral("d"), {}, {}},
        {"<r xmlns=\"urn:r\"><e id=\"i4\" Id=\"nao\">t</e></r>", QStringLiteral("r"), QStringLiteral(" Id=\"ass\""),
         QStringLiteral("id")},
        {"<ns:r xmlns:ns=\"urn:r\"><e Id=\"i5\">t</e></ns:r>", QStringLiteral("r"), {}, {}}, // tree only
    };
    for (const Caso& c : casos)
        iguais(c.xml, c.docElement, c.IdSignature, c.IdAttr);
    EXPECT_TRUE(iguais(casos[3].xml, casos[3].docElement));
    EXPECT_TRUE(iguais(casos[4].xml, casos[4].docElement, casos[4].IdSignature, casos[4].IdAttr));
    EXPECT_FALSE(iguais(casos[5].xml, casos[5].docElement));
}

TEST_F(AssinaturaTexto, CertificadoForaDoBase64EscritoNaFormaCanonica)
{
    // Base64 goes into the signature as it is; a certificate text with anything else in it (line
    // breaks, as some stores keep it) is written in its canonical form, as the element's other
    // texts, or left to the tree where the direct reading is not sure of it (a carriage return).
    const struct {
        QByteArray texto;
        const char* escrito; // null: left to the tree
    } casos[] = {
        {"MIIBAAA+/9=", "MIIBAAA+/9="},
        {"MIIB\nAAA=", "MIIB\nAAA="},
        {"MIIB>AAA=", "MIIB&gt;AAA="},
        {"MIIB\"'AAA=", "MIIB\"'AAA="},
        {"MIIB&amp;AAA=", "MIIB&amp;AAA="},
        {"MIIB\r\nAAA=", nullptr},
        {"MIIB&AAA=", nullptr},
    };
    for (const auto& c : casos) {
        ssl->DadosCertificado().DERBase64 = QString::fromLatin1(c.texto);
        const std::optional<QByteArray> r = assinador->AssinarTexto("<r><e Id=\"i\">t</e></r>", QStringLiteral("r"), {}, {});
        if (!c.escrito) {
            EXPECT_FALSE(r) << c.texto.constData();
            continue;
        }
        ASSERT_TRUE(r) << c.texto.constData();
        EXPECT_TRUE(r->contains(QByteArray(QByteArray("<X509Certificate>") + c.escrito + "</X509Certificate></X509Data>")))
            << r->constData();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<SignatureValue>[A-Za-z0-9+/]{340,}={0,2}</SignatureValue>"))
                        .match(QString::fromLatin1(*r))
                        .hasMatch())
            << r->constData();
    }
}

TEST_F(AssinaturaTexto, CasosQueSoAArvoreResolve)
{
    // Two elements with the identifier, an element that closes itself, an old signature, an end
    // tag the tree path is not sure of, an
    // IdSignature the template would have to escape: the tree decides (and reports).
    EXPECT_FALSE(assinador->AssinarTexto("<r><e Id=\"i\"/><f Id=\"i\"/></r>", QStringLiteral("r"), {}, {}));
    EXPECT_FALSE(assinador->AssinarTexto("<r><e Id=\"i\"/></r>", QStringLiteral("e"), {}, {}));
    EXPECT_FALSE(assinador->AssinarTexto("<r><e Id=\"i\"/></r>", QStringLiteral("nenhum"), {}, {}));
    EXPECT_FALSE(assinador->AssinarTexto(
        "<r><e Id=\"i\">t</e><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></r>", QStringLiteral("r"), {}, {}));
    EXPECT_FALSE(assinador->AssinarTexto("<r><e Id=\"i&quot;\">t</e></r>", QStringLiteral("r"), {}, {}));
    // A '>' in a value of the signed-into element's tag: the tree path writes the whole tree out.
    EXPECT_FALSE(assinador->AssinarTexto("<r xmlns=\"urn:a/>b\"><e Id=\"i\">t<f/></e></r>", QStringLiteral("r"), {}, {}));
    EXPECT_FALSE(assinador->AssinarTexto("<r><e Id=\"i j\">t</e></r>", QStringLiteral("r"), {}, {}));
    EXPECT_FALSE(assinador->AssinarTexto("<r><e Id=\"i\">t</e></r>", QStringLiteral("r"), QStringLiteral(" Id='a'"), {}));
    EXPECT_EQ(mensagemDe([&] { ssl->Assinar(QStringLiteral("<r><e Id=\"i\"/><f Id=\"i\"/></r>"), QStringLiteral("r"), {}); }),
              QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
}

} // namespace

// The reader's walk, held against the tree: whatever it signs must be the tree's bytes, and what
// the tree refuses or settles otherwise (an old signature taken out, the whole tree written) it
// must leave to the tree.
class AssinaturaEmFluxo : public AssinaturaTexto {
protected:
    // False when the walk left the text to the tree.
    bool iguais(const QByteArray& xml, const QString& docElement, const QString& IdSignature = {},
                const QString& IdAttr = {})
    {
        const std::optional<QByteArray> lido = assinador->AssinarEmFluxo(xml, docElement, IdSignature, IdAttr);
        if (!lido) return false;
        QByteArray arvore;
        try {
            arvore = assinador->AssinarArvore(xml, xml.startsWith("<?xml"), docElement, {}, IdSignature, IdAttr);
        } catch (const Erro& e) {
            ADD_FAILURE() << "a árvore recusa (" << e.mensagem().toStdString() << "), o fluxo assinou: " << xml.constData();
            return true;
        }
        EXPECT_EQ(*lido, arvore) << xml.constData();
        return true;
    }
};

TEST_F(AssinaturaEmFluxo, DocumentosReaisComoAArvore)
{
    for (const char* arquivo : {"35180834128745000152550010000474281920007498-nfe.xml", "2017signed.xml",
                                "NFe35200159594315000157550010000000012062777161.xml"}) {
        SCOPED_TRACE(arquivo);
        const QByteArray nfe = nfeSemAssinatura(arquivo);
        const QByteArray soNFe = nfe.mid(nfe.indexOf("<NFe"), nfe.indexOf("</NFe>") + 6 - nfe.indexOf("<NFe"));
        EXPECT_TRUE(iguais(soNFe, QStringLiteral("NFe")));
        EXPECT_TRUE(iguais("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + soNFe, QStringLiteral("NFe")));
        EXPECT_TRUE(iguais(nfe, QStringLiteral("NFe")));
        // The same document under a prefix, with xml:* attributes and references in values: forms
        // the direct reading leaves, which the walk takes.
        QByteArray prefixado = soNFe;
        prefixado.replace("<", "<n:").replace("<n:/", "</n:").replace("xmlns=", "xmlns:n=");
        prefixado.replace("<n:NFe ", "<n:NFe xml:lang=\"pt\" ").replace("<n:infNFe ", "<n:infNFe xml:space=\"default\" ");
        prefixado.replace("<n:ide>", "<n:ide a=\"x&amp;y&#9;z\">");
        EXPECT_TRUE(iguais(prefixado, QStringLiteral("n:NFe")));
    }
    // Hundreds of items: the canonical form passes into the digest in many pieces.
    const QByteArray nfe = nfeSemAssinatura("35180834128745000152550010000474281920007498-nfe.xml");
    QByteArray grande = nfe.mid(nfe.indexOf("<NFe"), nfe.indexOf("</NFe>") + 6 - nfe.indexOf("<NFe"));
    const qsizetype a = grande.indexOf("<det ");
    const qsizetype b = grande.indexOf("</det>", a) + 6;
    grande.insert(b, grande.mid(a, b - a).repeated(300));
    grande.replace("<NFe ", "<NFe xmlns:q=\"urn:q\" "); // out of the direct reading's simple form
    ASSERT_GT(grande.size(), 300'000);
    EXPECT_TRUE(iguais(grande, QStringLiteral("NFe")));
}

TEST_F(AssinaturaEmFluxo, CasosComoAArvore)
{
    struct Caso {
        QByteArray xml;
        const char* docElement;
        bool lido; // whether the walk takes it (false: left to the tree)
        QString IdSignature, IdAttr;
    };
    const QByteArray longo = QByteArray(509, 'a') + "&amp;&#xD;>\xC3\xA9" + QByteArray(1021, 'b') + "\xE2\x82\xAC";
    const Caso casos[] = {
        // namespaces and xml:* attributes of the ancestors: in the signed element's canonical form
        // and in SignedInfo's (the signature is signed in its place)
        {"<p:r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xml:lang=\"pt\" xml:space=\"preserve\"><p:d xml:lang=\"en\">"
         "<e Id=\"i\" q:a=\"1\" b=\"2\" a=\"3\"><q:f xmlns=\"urn:d\"><g xmlns=\"\"/></q:f></e></p:d></p:r>",
         "d", true},
        {"<r xmlns=\"urn:a\"><d xmlns=\"urn:b\"><e Id=\"i\">t</e></d></r>", "d", true},
        // comments, instructions and CDATA inside the signed element and around it; blanks;
        // references; a prefix the document never declares (the parser only warns)
        {"<?p a?><r><d>y</d><!-- c --> <e Id=\"i\"> <?q b?><![CDATA[ <&> ]]>&lt;&#233;&#x1F600;<!--d--><q:f/></e> </r><?z?>",
         "d", true},
        // texts longer than the reader's steps, special characters across them
        {"<r><e Id=\"i\">" + longo + "<f a=\"" + longo + "\"/>" + longo + "</e></r>", "r", true},
        {"<r><e Id=\"i\">" + longo.repeated(60) + "<f/>" + longo.repeated(60) + "</e></r>", "r", true},
        // the signed element closing itself, or being docElement itself
        {"<r><e Id=\"i\"/></r>", "r", true},
        {"<r><e Id=\"i\"><f/></e></r>", "e", true},
        // the identifier of a later sibling; another attribute named as identifier; IdSignature
        {"<r><d>x</d><e Id=\"i3\">t</e></r>", "d", true},
        {"<r xmlns=\"urn:r\"><e id=\"i4\" Id=\"nao\">t</e></r>", "r", true, QStringLiteral(" Id=\"ass\""), QStringLiteral("id")},
        {"<r><e Id=\"i\">t</e><e Id=\"j\">u</e></r>", "r", true},
        // docElement met twice: the first
        {"<r><d><e Id=\"i\">t</e></d><d>y</d></r>", "d", true},
        // left to the tree: an old signature (taken out, the tree written whole), an identifier
        // met twice (before, inside, after the signed element), none at all, the root signed, a
        // DOCTYPE, docElement absent, an end tag the quick look is unsure of (a comment before
        // it, docElement closing itself: the tree writes itself out whole), bad text
        {"<r><!-- c --><e Id=\"i\">t</e></r>", "r", false},
        {"<r><d/><e Id=\"i3\">t</e></r>", "d", false},
        {"<r><e Id=\"i\">t</e><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></r>", "r", false},
        {"<r><a Id=\"i\"/><d><e Id=\"i\">t</e></d></r>", "d", false},
        {"<r><e Id=\"i\"><f Id=\"i\"/></e></r>", "r", false},
        {"<r><e Id=\"i\"/><f Id=\"i\"/></r>", "r", false},
        {"<r><d/></r><!-- x -->", "d", false},
        {"<r Id=\"i\"><e/></r>", "r", false},
        {"<r><e Id=\"\">t</e></r>", "r", false},
        {"<!DOCTYPE r [<!ENTITY x \"y\">]><r><e Id=\"i\">&x;</e></r>", "r", false},
        {"<r><e Id=\"i\">t</e></r>", "nenhum", false},
        {"<r><e Id=\"i\">t</e><!-- </r> --></r>", "r", false},
        {"<r><e Id=\"i\">t</e></r><r/>", "r", false},
        {"<r><e Id=\"i\">\xC3\x28</e></r>", "r", false},
        {"<r><e Id=\"i\">t</e>", "r", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(iguais(c.xml, QString::fromLatin1(c.docElement), c.IdSignature, c.IdAttr), c.lido) << c.xml.constData();
    // What comes out is the text given with the signature inside docElement, nothing else changed.
    const std::optional<QByteArray> r = assinador->AssinarEmFluxo("<r><d>x</d><e Id=\"i3\">t</e></r>", QStringLiteral("d"), {}, {});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->startsWith("<r><d>x<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"));
    EXPECT_TRUE(r->endsWith("</Signature></d><e Id=\"i3\">t</e></r>"));
}

TEST_F(AssinaturaEmFluxo, TextosRecusadosFicamComAArvore)
{
    // Whatever the parser refuses, inside the signed element, is never signed by the walk.
    const QByteArray recusados[] = {
        "\x01",
        "a\xC3",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "&nbsp;",
        "&#0;",
        "&#xD800;",
        "&amp",
        "]]>",
        "<f></g>",
        "<f a=\"1\" a=\"2\"/>",
        "<f a=1/>",
        "<f xmlns=\"a\" xmlns=\"a\"/>",
        "<!DOCTYPE r>",
    };
    for (const QByteArray& t : recusados)
        EXPECT_FALSE(iguais("<r><e Id=\"i\">" + t + "</e></r>", QStringLiteral("r"))) << t.constData();
    EXPECT_FALSE(iguais("<r><e Id=\"i\">" + QByteArray(10'000'001, 'x') + "</e></r>", QStringLiteral("r")));
}

TEST_F(AssinaturaEmFluxo, Xmlsec1ConfereAAssinatura)
{
    // A document under a prefix, with xml:* attributes above the signature: what the walk signs,
    // judged by xmlsec1 (and the same text altered after signing, refused by it).
    if (QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ausente";
    const QByteArray nfe = nfeSemAssinatura("35180834128745000152550010000474281920007498-nfe.xml");
    QByteArray xml = nfe.mid(nfe.indexOf("<NFe"), nfe.indexOf("</NFe>") + 6 - nfe.indexOf("<NFe"));
    xml.replace("<", "<n:").replace("<n:/", "</n:").replace("xmlns=", "xmlns:n=");
    xml.replace("<n:NFe ", "<n:NFe xml:lang=\"pt\" ");
    const std::optional<QByteArray> assinado = assinador->AssinarEmFluxo(xml, QStringLiteral("NFe"), {}, {});
    ASSERT_TRUE(assinado);
    QTemporaryDir pasta;
    auto verificar = [&](const QByteArray& texto) {
        QFile f(pasta.filePath(QStringLiteral("doc.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"), QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), QStringLiteral("--trusted-pem"), pki().caPem(), f.fileName()});
        EXPECT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAll()));
    };
    const auto [codigo, saida] = verificar(*assinado);
    EXPECT_EQ(codigo, 0) << saida.toStdString();
    QByteArray alterado = *assinado;
    alterado.replace("<n:cProd>", "<n:cProd>9");
    EXPECT_NE(verificar(alterado).first, 0);
}

// ---------------------------------------------------------------------------------------------
// The canonical form taken from the writer's record, held against the reading of the same text:
// every text the writer writes and the record accepts must give the same canonical bytes, the
// same signature and the same document as reading it; what the reading refuses the record must
// leave to it.

namespace {

// A parsed document written again through the writer: an element holding elements becomes a
// group (its attributes in its tag, as the document writers write them), one holding only text
// a field (its attributes as the field's).
void reescrever(TGerador& g, xmlNode* no)
{
    QString atributos;
    for (xmlNs* ns = no->nsDef; ns; ns = ns->next)
        if (!ns->prefix) atributos += QStringLiteral(" xmlns=\"%1\"").arg(QString::fromUtf8(reinterpret_cast<const char*>(ns->href)));
    for (xmlAttr* a = no->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(no->doc, a->children, 1);
        atributos += QStringLiteral(" %1=\"%2\"").arg(QString::fromUtf8(reinterpret_cast<const char*>(a->name)), QString::fromUtf8(reinterpret_cast<const char*>(v)));
        xmlFree(v);
    }
    const QString nome = QString::fromUtf8(reinterpret_cast<const char*>(no->name));
    bool temElementos = false;
    for (xmlNode* f = no->children; f; f = f->next)
        temElementos = temElementos || f->type == XML_ELEMENT_NODE;
    if (temElementos) {
        g.wGrupo(nome + atributos);
        for (xmlNode* f = no->children; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE) reescrever(g, f);
        g.wGrupo(u'/' + nome);
        return;
    }
    xmlChar* c = xmlNodeGetContent(no);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(c));
    xmlFree(c);
    g.wCampo(tcStr, u"", nome, 0, 30000, 1, texto, {}, true, atributos.trimmed());
}

class AssinaturaDoGerador : public AssinaturaTexto {
protected:
    // The writer's text signed both ways. Answers whether the record settled it; where it did, the
    // reading must have settled it too, with the same canonical form, document and signature.
    bool iguais(const TGerador& g, const QString& docElement)
    {
        const QString& texto = g.ArquivoFormatoXML;
        const QByteArray xml = texto.toUtf8();
        if (!g.Canonico().Descreve(texto)) return false;
        const QByteArray nome = docElement.toUtf8();
        C14NDoGerador registrado;
        if (!registrado.Ler(xml, texto, g.Canonico(), std::string_view(nome.constData(), static_cast<size_t>(nome.size())), "Id"))
            return false;
        C14NTexto lido;
        EXPECT_TRUE(lido.Ler(xml, std::string_view(nome.constData(), static_cast<size_t>(nome.size())), "Id")) << xml.constData();
        const C14NTexto::Elemento* assinado = nullptr;
        for (const C14NTexto::Elemento& e : lido.Elementos())
            if (e.id == registrado.Id()) assinado = &e;
        EXPECT_TRUE(assinado) << xml.constData();
        if (!assinado) return true;
        QByteArray forma;
        registrado.Subarvore([&forma](const char* d, qsizetype n) { forma.append(d, n); });
        EXPECT_EQ(forma, lido.Subarvore(*assinado)) << xml.constData();
        EXPECT_EQ(registrado.FimDoAlvo(), lido.Alvo()->inicioFim);
        const std::optional<QByteArray> pelaLeitura = assinador->AssinarTexto(xml, docElement, {}, {});
        const std::optional<QByteArray> peloRegistro = assinador->AssinarRegistrado(xml, texto, g.Canonico(), docElement, {}, {});
        EXPECT_TRUE(pelaLeitura && peloRegistro) << xml.constData();
        if (pelaLeitura && peloRegistro) {
            EXPECT_EQ(*peloRegistro, *pelaLeitura);
        }
        return true;
    }

    // A document as the fiscal writers open and close one, 'corpo' written inside its signed part.
    template <class Corpo>
    static void documento(TGerador& g, Corpo&& corpo)
    {
        g.ArquivoFormatoXML.resize(0);
        g.wGrupo(u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
        g.wGrupo(u"infNFe versao=\"4.00\" Id=\"NFe35260711222333000181550010000010011123456780\"");
        g.wGrupo(u"ide");
        g.wCampo(tcInt, u"B02", u"cUF", 2, 2, 1, 35);
        g.wGrupo(u"/ide");
        corpo(g);
        g.wGrupo(u"/infNFe");
        g.wGrupo(u"/NFe");
    }
};

TEST_F(AssinaturaDoGerador, DocumentosReaisReescritosPeloGerador)
{
    const char* nfe[] = {"35180834128745000152550010000474281920007498-nfe.xml", "2017signed.xml",
                         "NFe35200159594315000157550010000000012062777161.xml", "42210775277525000178550030000266631762885493-procNFe.xml"};
    for (const char* arquivo : nfe) {
        SCOPED_TRACE(arquivo);
        XmlDocPtr doc = LerXmlExterno(nfeSemAssinatura(arquivo));
        ASSERT_TRUE(doc);
        TGerador g;
        reescrever(g, xmlDocGetRootElement(doc.get()));
        EXPECT_TRUE(iguais(g, QStringLiteral("NFe")));
    }
    // The other documents' golden files, each signed at its own element.
    const std::pair<const char*, const char*> outros[] = {
        {"fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml", "CTe"},
        {"fixtures/xml/mdfe/41190876676436000167580010000500001000437558-mdfe.xml", "MDFe"},
        {"fixtures/xml/mdfe/encerramento1101123511031029073900013955001000000001105112804101-ped-eve.xml", "eventoMDFe"},
    };
    for (const auto& [arquivo, elemento] : outros) {
        SCOPED_TRACE(arquivo);
        QString s = QString::fromUtf8(lerArquivo(compartilhado(QLatin1StringView(arquivo))));
        s.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>"), QRegularExpression::DotMatchesEverythingOption));
        XmlDocPtr doc = LerXmlExterno(s.toUtf8());
        ASSERT_TRUE(doc);
        TGerador g;
        reescrever(g, xmlDocGetRootElement(doc.get()));
        EXPECT_TRUE(iguais(g, QLatin1StringView(elemento)));
    }
}

TEST_F(AssinaturaDoGerador, TextosDificeis)
{
    const QString textos[] = {
        u"Ação & cia"_s,
        u"a < b > c"_s,
        u"\"aspas\" e 'apóstrofo'"_s,
        u"linha\r\noutra"_s,
        u"linha\noutra"_s,
        u"tab\taqui"_s,
        u"  brancos   demais  "_s,
        u""_s,
        u"€ ™ 😀 ü"_s,
        u"controle \x01 aqui"_s,
        u"]]> fim"_s,
        u"&amp; já escapado"_s,
        u"x&quot;y&#39;z"_s,
        u"\x7f\u0085\u00a0"_s,
        QString(QChar(0xD800)) + u"só"_s,
        u"\uFFFE"_s,
    };
    int registrados = 0;
    for (const QString& t : textos) {
        for (int modo = 0; modo < 8; ++modo) {
            SCOPED_TRACE(t.toStdString() + " modo " + std::to_string(modo));
            TGerador g;
            g.Opcoes.RetirarAcentos = modo & 1;
            g.Opcoes.RetirarEspacos = modo & 2;
            const bool filtrar = !(modo & 4);
            documento(g, [&](TGerador& w) {
                w.wGrupo(u"det nItem=\"1\"");
                w.wCampo(tcStr, u"I04", u"xProd", 0, 500, 1, t, {}, filtrar);
                w.wCampo(tcStrOrig, u"I05", u"xOrig", 0, 500, 0, t, {}, filtrar);
                w.wCampo(tcStr, u"I06", u"vazio", 0, 500, 1, QString());
                w.wCampo(tcStr, u"I07", u"comAtributo", 0, 500, 1, t, {}, filtrar, u"b=\"2\" a='1'");
                w.wCampo(tcStr, u"I08", u"vazioComAtributo", 0, 500, 1, QString(), {}, true, u"z=\"'\" a=\"1\"");
                w.wGrupo(u"grupoVazio");
                w.wGrupo(u"/grupoVazio");
                w.wGrupo(u"/det");
            });
            const bool registrado = iguais(g, QStringLiteral("NFe"));
            // Filtered texts are settled by the record, but for a control character the filter
            // keeps when it leaves accents alone (the parser refuses it).
            if (filtrar && !(t.contains(QChar(1)) && !g.Opcoes.RetirarAcentos)) {
                EXPECT_TRUE(registrado);
            }
            registrados += registrado;
        }
    }
    // Texts given as they are, without markup or characters XML refuses, are settled too.
    EXPECT_GE(registrados, 4 * 16 - 2 + 4 * 7);
}

TEST_F(AssinaturaDoGerador, RegistroQueNaoDescreveOTexto)
{
    TGerador g;
    documento(g, [](TGerador&) {});
    EXPECT_TRUE(g.Canonico().Descreve(g.ArquivoFormatoXML));
    EXPECT_TRUE(iguais(g, QStringLiteral("NFe")));
    // Changed from outside, appended as it is, indented, under a prefix, a signature already there,
    // groups that do not close as they opened, a second root: the text is left to the reading.
    g.ArquivoFormatoXML.append(u' ');
    EXPECT_FALSE(g.Canonico().Descreve(g.ArquivoFormatoXML));
    const std::function<void(TGerador&)> estragos[] = {
        [](TGerador& w) { w.wTexto(u"<x/>"); },
        [](TGerador& w) { w.Opcoes.IdentarXML = true; w.wCampo(tcStr, u"", u"x", 0, 9, 1, u"y"_s); },
        [](TGerador& w) { w.Prefixo = u"ns:"_s; w.wCampo(tcStr, u"", u"x", 0, 9, 1, u"y"_s); w.Prefixo.clear(); },
        [](TGerador& w) { w.wGrupo(u"Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\""); w.wGrupo(u"/Signature"); },
        [](TGerador& w) { w.wGrupo(u"a"); w.wGrupo(u"/b"); },
        [](TGerador& w) { w.wCampo(tcStr, u"", u"x y", 0, 9, 1, u"y"_s); },
        [](TGerador& w) { w.wCampo(tcStr, u"", u"x", 0, 9, 1, u"<![CDATA[y]]>"_s, {}, false); },
    };
    for (const auto& estrago : estragos) {
        TGerador w;
        documento(w, estrago);
        EXPECT_FALSE(w.Canonico().Descreve(w.ArquivoFormatoXML)) << w.ArquivoFormatoXML.toStdString();
    }
    documento(g, [](TGerador&) {});
    g.wGrupo(u"outraRaiz");
    g.wGrupo(u"/outraRaiz");
    EXPECT_FALSE(g.Canonico().Descreve(g.ArquivoFormatoXML));
    // Emptied, the next document is recorded again.
    documento(g, [](TGerador&) {});
    EXPECT_TRUE(iguais(g, QStringLiteral("NFe")));
}

TEST_F(AssinaturaDoGerador, Xmlsec1ConfereOQueAFachadaAssina)
{
    // The facade signing a writer's text through its record: the same text as signing the text
    // itself, and a signature xmlsec1 accepts.
    if (QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ausente";
    XmlDocPtr doc = LerXmlExterno(nfeSemAssinatura("35180834128745000152550010000474281920007498-nfe.xml"));
    ASSERT_TRUE(doc);
    TGerador g;
    g.Opcoes.RetirarAcentos = false;
    reescrever(g, primeiro(doc->children, "NFe"));
    ASSERT_TRUE(g.Canonico().Descreve(g.ArquivoFormatoXML));
    const QString assinado = ssl->Assinar(g, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_EQ(assinado, ssl->Assinar(g.ArquivoFormatoXML, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("doc.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(assinado.toUtf8());
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"), QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), QStringLiteral("--trusted-pem"), pki().caPem(), f.fileName()});
    EXPECT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

} // namespace
