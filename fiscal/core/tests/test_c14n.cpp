// The one-pass canonicaliser against libxml2's own C14N 1.0 (without comments), on real fiscal
// documents and on a document made of the cases where canonical forms are easy to get wrong.
#include "apoio_ssl.h"
#include "fiscal/core/signing/c14n.h"
#include "fiscal/core/xml/xml_seguro.h"

#include <gtest/gtest.h>

#include <libxml/c14n.h>
#include <libxml/tree.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Canonicalises each document twice, with CanonicalizarC14N and with libxml2, and requires the
// same bytes. A subset is given by an apex element, whose subtree is kept, and an element to leave
// out; null means no such limit. comparar parses the text, finds both elements by name and passes
// the same nodes to the two sides, while visivel translates this pair into the node-by-node
// question libxml2 asks.
struct Subconjunto {
    xmlNode* apice;
    xmlNode* excluir;
};

// Attributes and namespace declarations follow their element: a namespace record has no parent
// link to climb, so the walk starts at 'pai'. The exclusion is tested before the apex at each
// step. With apex alvo and Signature excluded, x meets Signature first and gives 0, vazio reaches
// alvo and gives 1, and meio reaches neither and gives 0.
int visivel(void* dados, xmlNode* no, xmlNode* pai)
{
    const auto* s = static_cast<const Subconjunto*>(dados);
    if (!no || no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE) no = pai;
    for (xmlNode* p = no; p; p = p->parent) {
        if (p == s->excluir) return 0;
        if (p == s->apice) return 1;
    }
    return s->apice == nullptr ? 1 : 0;
}

// libxml2's canonical form of the same subset.
QByteArray referencia(xmlDoc* doc, xmlNode* apice, xmlNode* excluir)
{
    Subconjunto s {apice, excluir};
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    const bool inteiro = !apice && !excluir;
    // A null callback makes libxml2 take the whole document. The 0 leaves comments out, and the
    // null before it is the prefix list, which matters just to exclusive canonicalisation.
    xmlC14NExecute(doc, inteiro ? nullptr : visivel, inteiro ? nullptr : &s, XML_C14N_1_0, nullptr, 0, saida);
    // The bytes are copied here because closing the buffer frees them.
    QByteArray r(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)),
                 static_cast<qsizetype>(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    return r;
}

// Depth-first search in document order, testing a node before its children. It compares local
// names, so "filho" finds a:filho.
xmlNode* primeiro(xmlNode* no, const char* nome)
{
    for (; no; no = no->next) {
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome))) return no;
        if (xmlNode* achado = primeiro(no->children, nome)) return achado;
    }
    return nullptr;
}

// Compares both canonical forms of the subset; false when the document has no such apex.
bool comparar(const QByteArray& xml, const char* apice, const char* excluir)
{
    XmlDocPtr doc = LerXmlExterno(xml);
    EXPECT_TRUE(doc);
    if (!doc) return false;
    xmlNode* a = apice ? primeiro(doc->children, apice) : nullptr;
    // A missing element to exclude is no failure: 'e' stays null and nothing is left out.
    xmlNode* e = excluir ? primeiro(doc->children, excluir) : nullptr;
    if (apice && !a) return false;
    const QByteArray esperado = referencia(doc.get(), a, e);
    // Two empty results would compare equal and hide a failure on both sides.
    EXPECT_FALSE(esperado.isEmpty());
    EXPECT_EQ(CanonicalizarC14N(doc.get(), a, e), esperado) << (apice ? apice : "documento");
    return true;
}

TEST(C14N, IgualAoDaLibxml2EmDocumentosFiscaisReais)
{
    for (const char* arquivo : {"2017signed.xml", "2017protocoled.xml", "35180834128745000152550010000474281920007498-nfe.xml",
                                "42210775277525000178550030000266631762885493-procNFe.xml",
                                "NFe35200159594315000157550010000000012062777161.xml", "exemplo_xml_dist_dfe.xml"}) {
        SCOPED_TRACE(arquivo);
        const QByteArray xml = lerArquivo(compartilhado(QStringLiteral("fixtures/xml/nfe/") + QLatin1StringView(arquivo)));
        EXPECT_TRUE(comparar(xml, nullptr, nullptr));
        EXPECT_TRUE(comparar(xml, nullptr, "Signature"));
        // Not every file holds each of these.
        comparar(xml, "infNFe", nullptr);
        comparar(xml, "SignedInfo", nullptr);
        // Where a file holds both, this is the NFe without its first Signature.
        comparar(xml, "NFe", "Signature");
    }
}

TEST(C14N, IgualAoDaLibxml2NosCasosDificeis)
{
    // Attributes must be sorted by namespace URI and then by local name, those without a namespace
    // first: alvo's come out as Id, k, v, b:k, c:k.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<?antes dados?>\n"
                           "<raiz xmlns=\"urn:padrao\" xmlns:b=\"urn:b\" xmlns:a=\"urn:a\" xml:lang=\"pt-BR\" z=\"1\" a:y=\"2\" b:x=\"3\">"
                           "<!-- comentario -->"
                           "<meio xmlns:a=\"urn:a\" xmlns:c=\"urn:c\" xml:space=\"preserve\">"
                           "<alvo Id=\"x\" v=\"a&amp;b &lt; &quot;c&quot; &#9; &#10; &#13; d&gt;\" c:k=\"1\" b:k=\"2\" k=\"3\">"
                           "texto &amp; &lt; &gt; &#13; \"aspas\" 'apos' ação<![CDATA[ <cdata> & ]]>"
                           "<vazio/><sem xmlns=\"\"><dentro xmlns=\"\"/></sem><?instrucao com dados?>"
                           "<a:filho xmlns:a=\"urn:outro\"/><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><x/></Signature>"
                           "</alvo></meio></raiz>\n<?depois?>";
    // As an apex, alvo must also carry what its omitted ancestors declare: their namespaces,
    // xml:lang from raiz and xml:space from meio.
    for (const char* apice : {"alvo", "meio", "sem", "dentro", "filho"})
        EXPECT_TRUE(comparar(xml, apice, nullptr)) << apice;
    EXPECT_TRUE(comparar(xml, nullptr, nullptr));
    EXPECT_TRUE(comparar(xml, "alvo", "Signature"));
    EXPECT_TRUE(comparar(xml, nullptr, "Signature"));
}

} // namespace
