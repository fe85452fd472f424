#pragma once
// Canonical XML 1.0 without comments (the C14N the fiscal signatures use) of a parsed document,
// or of one element's subtree with its in-scope namespaces, leaving out one subtree (the
// enveloped signature). Written over the libxml2 tree in one pass: the library's own
// canonicaliser does the same work several times slower, which is most of the cost of signing a
// large document. Its output is the judge of this one in the tests.
#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace quorel {

namespace c14n_arvore {
class Canonicalizador;
}

// The same canonical form written node by node, for a caller that walks the nodes itself (a
// reader that frees each subtree once past it): Abrir() at each start tag (the top one with
// 'apice', which brings the namespaces and xml:* attributes in scope from its ancestors, so those
// must still be there), Fechar() at its end, Outro() for texts, instructions and comments, then
// Terminar(). The output goes to 'destino' in pieces of some KiB, in order (a digest takes it so,
// and the form of a large document is never held whole).
class C14NPorNos {
public:
    explicit C14NPorNos(std::function<void(const char*, qsizetype)> destino);
    ~C14NPorNos();
    C14NPorNos(const C14NPorNos&) = delete;
    C14NPorNos& operator=(const C14NPorNos&) = delete;
    void Abrir(xmlNode* elemento, bool apice);
    void Fechar(xmlNode* elemento);
    void Outro(xmlNode* no); // throws on a node kind with no canonical form here
    void Terminar(); // sends what is left

private:
    std::unique_ptr<c14n_arvore::Canonicalizador> m_c;
};

// 'apex' null means the whole document. Throws VIROrEZoZevuverev on a node kind that has no
// canonical form here (an entity reference: documents with a DTD are refused before this).
QByteArray CanonicalizarC14N(xmlDoc* doc, xmlNode* apex, xmlNode* excluir = nullptr);
// The same handed to 'destino' in chunks of some KiB, in order, never held whole (a digest takes
// it so: the form of a large document is as large again in memory the first one signed in a
// process touches for the first time). Answers how many bytes it came to.
qsizetype CanonicalizarC14N(xmlDoc* doc, xmlNode* apex, const std::function<void(const char*, qsizetype)>& destino);

} // namespace quorel
