#pragma once
// TDFeSSLXmlSignLibXml2: enveloped XML-DSig signatures (C14N 1.0, RSA with SHA-1 by default),
// their verification and XSD validation over libxml2, with the digests and RSA signatures of the
// facade's crypto back end.
//
// Sound behaviour kept here beyond the older signer:
//   - documents are parsed without network, entities or DTDs (xml_seguro.h);
//   - line breaks are dropped before signing, so the text returned is the text signed;
//   - verification resolves the Reference URI to the one element carrying that Id, which must
//     also be the first element named infElement (the one readers read): a signed element moved
//     into a wrapper beside a forged one is refused;
//   - compiled schemas are kept per file (and file date) instead of being parsed for every check.
//
// Signing splices the Signature element into the source text, so everything outside it stays byte
// for byte as given. The documents this program writes are canonicalised straight from their text
// (c14n_texto.h), with no tree parsed and freed; any other text goes through the tree and our
// one-pass C14N over it (c14n.h).
#include "fiscal/core/signing/dfessl.h"

#include <optional>
#include <string_view>

typedef struct _xmlDoc* xmlDocPtr;
typedef struct _xmlNode* xmlNodePtr;

namespace quorel {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);

    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }
    QByteArray Assinar(const QByteArray& ConteudoXML, const QString& docElement, const QString& infElement,
                       const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
                       const QString& IdAttr) override;
    QByteArray AssinarDoGerador(const QByteArray& ConteudoXML, QStringView texto, const RegistroCanonico& registro,
                                const QString& docElement, const QString& infElement, const QString& SignatureNode,
                                const QString& SelectionNamespaces, const QString& IdSignature,
                                const QString& IdAttr) override;
    bool Validar(const QByteArray& ConteudoXML, const QString& ArqSchema, QString& MsgErro) override;
    bool VerificarAssinatura(const QByteArray& ConteudoXML, QString& MsgErro, const QString& infElement,
                             const QString& SignatureNode, const QString& SelectionNamespaces,
                             const QString& IdSignature, const QString& IdAttr) override;

    // The three ways of signing behind Assinar, tried in this order, given the text as it is
    // signed (line breaks taken out, a declaration other than UTF-8 dropped) and the certificate
    // loaded: straight from the text, null when the text is outside the simple form it reads; in
    // one walk of a reader that keeps no tree, null where that walk cannot settle what the tree
    // would do; and through the tree, for any text. The tree is the others' judge in the tests.
    std::optional<QByteArray> AssinarTexto(const QByteArray& xml, const QString& docElement,
                                           const QString& IdSignature, const QString& IdAttr);
    std::optional<QByteArray> AssinarEmFluxo(const QByteArray& xml, const QString& docElement,
                                             const QString& IdSignature, const QString& IdAttr);
    QByteArray AssinarArvore(const QByteArray& xml, bool comDeclaracao, const QString& docElement,
                             const QString& infElement, const QString& IdSignature, const QString& IdAttr);
    // A writer's text as it left it ('xml' its UTF-8), signed with the signed element's canonical
    // form taken from the writer's record rather than from the text; null where the record leaves
    // the text to be read. The result is AssinarTexto's.
    std::optional<QByteArray> AssinarRegistrado(const QByteArray& xml, QStringView texto, const RegistroCanonico& registro,
                                                const QString& docElement, const QString& IdSignature,
                                                const QString& IdAttr);

private:
    std::optional<QByteArray> completarTexto(const QByteArray& xml, std::string_view uri, const QByteArray& digest,
                                             qsizetype fimAlvo, const QString& IdSignature);
    xmlNodePtr adicionarAssinatura(xmlDocPtr doc, xmlNodePtr alvo, const QString& uri,
                                   const QByteArray& digest, const QString& IdSignature);
};

} // namespace quorel
