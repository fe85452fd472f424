/*
 * Writes the canonical text of a libxml2 tree in one walk, without comments. CanonicalizarC14N
 * runs that walk over a document or a subtree, while C14NPorNos exposes its steps to a caller that
 * holds the nodes one at a time. Both rest on a stack of the namespaces already written, so starts
 * and ends must be paired in nesting order. Output gathers in one buffer that is either returned
 * whole or handed to a callback in pieces, the last piece leaving only when the result is asked
 * for.
 */
#include "fiscal/core/signing/c14n.h"

#include "fiscal/core/xml/gerador_excecao.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace quorel {

namespace c14n_arvore {

const char* texto(const xmlChar* s)
{
    // Null becomes "", so strcmp is safe and the default namespace is simply the prefix "".
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool ehXmlNs(const xmlNs* ns)
{
    // The xml prefix is bound implicitly, so its declaration is never rendered; its attributes,
    // though, are inherited by the top element.
    return ns->prefix && std::strcmp(texto(ns->prefix), "xml") == 0;
}

class Canonicalizador {
public:
    Canonicalizador(xmlNode* excluir, qsizetype previsto)
        : m_excluir(excluir)
    {
        m_saida.resize(previsto);
    }

    void documento(xmlDoc* doc)
    {
        // Gives <?a?>, line feed, root, line feed, <?b?>. Other top-level nodes, such as comments
        // and the DTD, leave nothing behind, not even a line feed.
        bool depoisDaRaiz = false;
        for (xmlNode* no = doc->children; no; no = no->next) {
            if (no->type == XML_ELEMENT_NODE) {
                elemento(no, true);
                depoisDaRaiz = true;
            } else if (no->type == XML_PI_NODE) {
                // Outside the document element an instruction keeps a line feed toward the root.
                if (depoisDaRaiz) put('\n');
                instrucao(no);
                if (!depoisDaRaiz) put('\n');
            }
        }
    }

    void elemento(xmlNode* no, bool apice)
    {
        // Returning before abrir() leaves the scope stack untouched; the whole subtree goes, while
        // the text on either side of it stays.
        if (no == m_excluir) return;
        abrir(no, apice);
        for (xmlNode* filho = no->children; filho; filho = filho->next) {
            switch (filho->type) {
            case XML_ELEMENT_NODE: elemento(filho, false); break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_PI_NODE:
            case XML_COMMENT_NODE: outro(filho); break;
            // An entity reference left unexpanded in the tree ends here. With a callback set,
            // earlier pieces may already have been delivered when this throws.
            default: semFormaCanonica();
            }
        }
        fechar(no);
    }

    // The start tag of an element, its namespace declarations put in scope until fechar().
    void abrir(xmlNode* no, bool apice)
    {
        // Taken before this element's declarations are pushed, so fechar() can cut the stack back
        // to exactly this size.
        m_marcas.push_back(m_escopo.size());

        // Namespace declarations to render, sorted by prefix (the default one first). Both lists
        // are the object's, reused element after element: they are done with before the children.
        auto& declarar = m_declarar;
        declarar.clear();
        if (apice) {
            // Every namespace in scope, the nearest declaration of each prefix winning.
            for (xmlNode* n = no; n && n->type == XML_ELEMENT_NODE; n = n->parent)
                for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
                    if (ehXmlNs(ns)) continue;
                    const char* prefixo = texto(ns->prefix);
                    // An xmlns="" on the element must take its place in the list so that it hides
                    // an ancestor's xmlns="a"; that is why empty defaults are removed only after
                    // the walk.
                    if (std::none_of(declarar.begin(), declarar.end(),
                                     [&](const auto& d) { return std::strcmp(d.first, prefixo) == 0; }))
                        declarar.emplace_back(prefixo, texto(ns->href));
                }
            // An empty default namespace is no declaration at the top.
            std::erase_if(declarar, [](const auto& d) { return !*d.first && !*d.second; });
        } else {
            for (xmlNs* ns = no->nsDef; ns; ns = ns->next) {
                if (ehXmlNs(ns)) continue;
                const char* prefixo = texto(ns->prefix);
                const char* atual = emEscopo(prefixo);
                // Only changes are written: a repeated xmlns="a" is dropped, xmlns="" under it is
                // kept, and xmlns="" with no default in scope compares "" with "" and is dropped.
                if (std::strcmp(atual, texto(ns->href)) != 0) declarar.emplace_back(prefixo, texto(ns->href));
            }
        }
        if (declarar.size() > 1)
            std::sort(declarar.begin(), declarar.end(),
                      [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
        // At the top this includes declarations inherited from ancestors, so descendants repeating
        // them write nothing.
        for (const auto& d : declarar)
            m_escopo.push_back(d);

        // Attributes sorted by namespace URI, then local name (those without namespace first);
        // the top element also carries the xml:* attributes it inherits.
        auto& atributos = m_atributos;
        atributos.clear();
        for (xmlAttr* a = no->properties; a; a = a->next)
            atributos.push_back(a);
        if (apice) {
            for (xmlNode* n = no->parent; n && n->type == XML_ELEMENT_NODE; n = n->parent)
                for (xmlAttr* a = n->properties; a; a = a->next)
                    if (a->ns && ehXmlNs(a->ns)
                        && std::none_of(atributos.begin(), atributos.end(), [&](xmlAttr* b) {
                               // The element's own attributes are already listed and the walk goes
                               // upward, so the nearest xml:lang wins.
                               return b->ns && ehXmlNs(b->ns) && xmlStrEqual(a->name, b->name);
                           }))
                        atributos.push_back(a);
        }
        if (atributos.size() > 1)
            std::sort(atributos.begin(), atributos.end(), [](xmlAttr* a, xmlAttr* b) {
                // The URI decides, not the prefix: z:k bound to "urn:1" comes before a:k bound to
                // "urn:2".
                const int ns = std::strcmp(a->ns ? texto(a->ns->href) : "", b->ns ? texto(b->ns->href) : "");
                return ns != 0 ? ns < 0 : std::strcmp(texto(a->name), texto(b->name)) < 0;
            });

        put('<');
        nome(no);
        for (const auto& [prefixo, uri] : declarar) {
            put(*prefixo ? " xmlns:" : " xmlns");
            put(prefixo);
            put("=\"");
            escaparAtributo(uri);
            put('"');
        }
        for (xmlAttr* a : atributos) {
            put(' ');
            if (a->ns && a->ns->prefix) {
                put(texto(a->ns->prefix));
                put(':');
            }
            put(texto(a->name));
            put("=\"");
            for (xmlNode* t = a->children; t; t = t->next) {
                // A value is a list of text nodes, none at all for an empty one, which still gets
                // its quotes.
                if (t->type != XML_TEXT_NODE) semFormaCanonica();
                escaparAtributo(texto(t->content));
            }
            put('"');
        }
        // Empty elements get no short form: <a/> comes out as <a></a>.
        put('>');
    }

    void fechar(xmlNode* no)
    {
        put("</");
        nome(no);
        put('>');
        m_escopo.resize(m_marcas.back());
        m_marcas.pop_back();
    }

    // A node inside an element other than an element: texts written escaped, instructions as
    // they are, comments left out; anything else has no canonical form here.
    void outro(xmlNode* no)
    {
        switch (no->type) {
        case XML_TEXT_NODE:
        // CDATA loses its markers and is escaped like text: a<b inside one becomes a&lt;b.
        case XML_CDATA_SECTION_NODE: escaparTexto(texto(no->content)); break;
        case XML_PI_NODE: instrucao(no); break;
        case XML_COMMENT_NODE: break;
        default: semFormaCanonica();
        }
    }

    QByteArray resultado()
    {
        // In callback mode this delivers the tail and returns an empty array. Otherwise the buffer
        // is moved out, so it is to be called once, at the end.
        if (m_destino) {
            if (m_n > 0) m_destino(m_saida.constData(), m_n);
            m_n = 0;
            return {};
        }
        m_saida.truncate(m_n);
        return std::move(m_saida);
    }

    // From here on the output goes to 'destino' a buffer at a time instead of being kept whole.
    void enviarPara(std::function<void(const char*, qsizetype)> destino) { m_destino = std::move(destino); }

private:
    [[noreturn]] static void semFormaCanonica()
    {
        throw VIROrEZoZevuverev(QStringLiteral("Erro ao aplicar transformação C14N"));
    }

    // The namespace a prefix is bound to in what was written so far ("" when none).
    const char* emEscopo(const char* prefixo) const
    {
        // Searched from the innermost element outward, since a prefix may be stacked several
        // times. An unbound prefix and one bound to "" give the same answer.
        for (auto it = m_escopo.rbegin(); it != m_escopo.rend(); ++it)
            if (std::strcmp(it->first, prefixo) == 0) return it->second;
        return "";
    }

    void nome(xmlNode* no)
    {
        if (no->ns && no->ns->prefix) {
            put(texto(no->ns->prefix));
            put(':');
        }
        put(texto(no->name));
    }

    void instrucao(xmlNode* no)
    {
        put("<?");
        put(texto(no->name));
        if (no->content && *no->content) {
            put(' ');
            put(texto(no->content));
        }
        put("?>");
    }

    void escaparTexto(const char* s)
    {
        // Marks the start of the run not yet written, so plain stretches are copied in one piece:
        // a<b goes out as "a", "&lt;", "b".
        const char* inicio = s;
        for (; *s; ++s) {
            const char* troca = nullptr;
            switch (*s) {
            case '&': troca = "&amp;"; break;
            case '<': troca = "&lt;"; break;
            case '>': troca = "&gt;"; break;
            case '\r': troca = "&#xD;"; break;
            default: continue;
            }
            put(inicio, s - inicio);
            put(troca);
            inicio = s + 1;
        }
        put(inicio, s - inicio);
    }

    void escaparAtributo(const char* s)
    {
        const char* inicio = s;
        for (; *s; ++s) {
            const char* troca = nullptr;
            switch (*s) {
            case '&': troca = "&amp;"; break;
            case '<': troca = "&lt;"; break;
            case '"': troca = "&quot;"; break;
            // A literal tab or line break in an attribute would be read back as a space, hence the
            // references; '>' stays as it is here, unlike in text.
            case '\t': troca = "&#x9;"; break;
            case '\n': troca = "&#xA;"; break;
            case '\r': troca = "&#xD;"; break;
            default: continue;
            }
            put(inicio, s - inicio);
            put(troca);
            inicio = s + 1;
        }
        put(inicio, s - inicio);
    }

    // The output, written through a pointer: QByteArray's own appends cost more than the copy
    // for the short pieces a document is made of.
    char* reservar(qsizetype n)
    {
        // With 65530 of 65536 bytes used, a piece of 10 makes callback mode send the 65530 and
        // start again at 0; otherwise the buffer doubles to 131072. In callback mode it grows only
        // for a piece larger than the whole buffer. The caller advances m_n.
        if (m_n + n > m_saida.size()) {
            if (m_destino && m_n > 0) {
                m_destino(m_saida.constData(), m_n);
                m_n = 0;
            }
            if (m_n + n > m_saida.size()) m_saida.resize(std::max(m_n + n, 2 * m_saida.size()));
        }
        return m_saida.data() + m_n;
    }
    void put(char c)
    {
        *reservar(1) = c;
        ++m_n;
    }
    void put(const char* s, qsizetype n)
    {
        std::memcpy(reservar(n), s, static_cast<size_t>(n));
        m_n += n;
    }
    void put(const char* s) { put(s, static_cast<qsizetype>(std::strlen(s))); }

    xmlNode* m_excluir;
    std::function<void(const char*, qsizetype)> m_destino;
    QByteArray m_saida;
    // Bytes written so far; the size of m_saida is only the room available.
    qsizetype m_n = 0;
    std::vector<std::pair<const char*, const char*>> m_declarar;
    std::vector<xmlAttr*> m_atributos;
    // Pointers into the tree's own strings: the nodes declaring these namespaces must stay alive
    // until the element that pushed them is closed.
    std::vector<std::pair<const char*, const char*>> m_escopo;
    std::vector<size_t> m_marcas; // size of m_escopo at each open element
};

} // namespace c14n_arvore

using c14n_arvore::Canonicalizador;

C14NPorNos::C14NPorNos(std::function<void(const char*, qsizetype)> destino)
    : m_c(std::make_unique<Canonicalizador>(nullptr, 64 * 1024))
{
    m_c->enviarPara(std::move(destino));
}
C14NPorNos::~C14NPorNos() = default;
void C14NPorNos::Abrir(xmlNode* elemento, bool apice) { m_c->abrir(elemento, apice); }
void C14NPorNos::Fechar(xmlNode* elemento) { m_c->fechar(elemento); }
void C14NPorNos::Outro(xmlNode* no) { m_c->outro(no); }
// Without this call the last buffered piece never reaches the callback.
void C14NPorNos::Terminar() { m_c->resultado(); }

QByteArray CanonicalizarC14N(xmlDoc* doc, xmlNode* apex, xmlNode* excluir)
{
    // The size is only a starting room; longer output makes it grow.
    Canonicalizador c(excluir, 64 * 1024);
    if (apex)
        c.elemento(apex, true);
    else
        c.documento(doc);
    return c.resultado();
}

qsizetype CanonicalizarC14N(xmlDoc* doc, xmlNode* apex, const std::function<void(const char*, qsizetype)>& destino)
{
    // Counted as pieces are delivered, so the total is complete only after resultado() has sent
    // the tail.
    qsizetype bytes = 0;
    Canonicalizador c(nullptr, 64 * 1024);
    c.enviarPara([&](const char* dados, qsizetype n) {
        bytes += n;
        destino(dados, n);
    });
    if (apex)
        c.elemento(apex, true);
    else
        c.documento(doc);
    c.resultado();
    return bytes;
}

} // namespace quorel
