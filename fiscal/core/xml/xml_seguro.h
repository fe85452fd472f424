#pragma once
// Parsing XML that comes from outside (tax-authority replies, suppliers' documents, files a user
// picks): never a network access, never an entity substituted, never a DTD loaded. A document
// carrying a DOCTYPE is refused: no fiscal layout has one, and its only use here would be an
// entity trick.
#include <QByteArray>
#include <QString>

#include <memory>

typedef struct _xmlDoc xmlDoc;

namespace quorel {

struct LiberarXmlDoc {
    void operator()(xmlDoc* doc) const;
};
using XmlDocPtr = std::unique_ptr<xmlDoc, LiberarXmlDoc>;

// Initialises libxml2 once per process and stops it from fetching anything over the network
// (schemas included). Safe to call many times.
void InicializarLibXml2();

// Parses UTF-8 bytes. Null on failure, with Erro holding " --> code - message" of the library
// (or the DOCTYPE refusal).
XmlDocPtr LerXmlExterno(const QByteArray& xml, QString* Erro = nullptr);
// The same for a reader that only reads the tree (or adds nodes of its own): short texts are kept
// inside their nodes, which saves an allocation for each of them and makes the nodes read-only.
XmlDocPtr LerXmlExternoSomenteLeitura(const QByteArray& xml, QString* Erro = nullptr);

} // namespace quorel
