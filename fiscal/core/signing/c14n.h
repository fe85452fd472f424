#pragma once
// Canonical XML 1.0 without comments (the C14N the fiscal signatures use) of a parsed document,
// or of one element's subtree with its in-scope namespaces, leaving out one subtree (the
// enveloped signature). Written over the libxml2 tree in one pass: the library's own
// canonicaliser does the same work several times slower, which is most of the cost of signing a
// large document. Its output is the judge of this one in the tests.
#include <QByteArray>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace quorel {

// 'apex' null means the whole document. Throws VIROrEZoZevuverev on a node kind that has no
// canonical form here (an entity reference: documents with a DTD are refused before this).
QByteArray CanonicalizarC14N(xmlDoc* doc, xmlNode* apex, xmlNode* excluir = nullptr);

} // namespace quorel
