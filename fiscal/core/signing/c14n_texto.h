#pragma once
// Canonical XML 1.0 (without comments) read straight from the text, with no tree built.
//
// Parsing a large document into a tree and freeing it again costs more than everything else in
// signing it. The documents this program signs are its own: elements and attributes without
// prefixes, one default namespace, no comments, DTDs or instructions. For those the canonical form
// is a rewrite of the text in one pass: empty elements written out, attributes sorted, texts
// escaped again, namespace declarations kept only where they change the one in scope.
//
// Anything outside that simple form (or anything a parser would refuse) makes Ler() answer false,
// and the caller takes the tree path, which decides and reports. What is accepted is read exactly
// as the tree path reads it: the tests hold the two side by side over real documents.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <functional>
#include <string_view>
#include <vector>

namespace quorel {

class RegistroCanonico;

namespace c14n_texto {
struct Atributo {
    std::string_view nome;
    std::string_view valor;
};
} // namespace c14n_texto

class C14NTexto {
public:
    // An element the caller asked about: the first one named 'nomeAlvo', or one carrying the
    // attribute 'atributoId'.
    struct Elemento {
        qsizetype inicioTag = 0; // '<' of its start tag in the text
        qsizetype fimTag = 0; // just past the '>' of its start tag
        qsizetype inicioFim = -1; // '<' of its end tag; -1 when it closes itself
        qsizetype saidaConteudo = 0; // canonical form: just past its start tag
        qsizetype saidaFim = 0; // canonical form: just past its end tag
        qsizetype fimPai = -1; // text offset where its parent ends (-1: it is the root)
        std::string_view ns; // the default namespace in scope on it
        std::string_view id; // value of 'atributoId' (null view when it has none)
    };

    // Reads 'xml' (kept by reference: it must outlive this object). 'nomeAlvo' may be empty.
    bool Ler(QByteArrayView xml, std::string_view nomeAlvo, std::string_view atributoId);

    // The whole document's canonical form.
    const QByteArray& Documento() const { return m_saida; }
    // The canonical form of one element's subtree, as the top of a canonical document: its start
    // tag carries the namespace in scope.
    QByteArray Subarvore(const Elemento& e) const;
    // The same in two pieces, with no copy of the second: its start tag, then the rest as it
    // stands in the whole document's form (a digest takes them one after the other).
    QByteArray TopoDaSubarvore(const Elemento& e) const;
    QByteArrayView RestoDaSubarvore(const Elemento& e) const;

    // The first element named 'nomeAlvo' (null when none).
    const Elemento* Alvo() const { return m_alvo >= 0 ? &m_elementos[static_cast<size_t>(m_alvo)] : nullptr; }
    // Whether an element named Signature was read (a signature already there).
    bool TemSignature() const { return m_temSignature; }
    // Whether some attribute value holds a '>' (where a look for tag ends by that byte goes wrong).
    bool TemMaiorEmValor() const { return m_maiorEmValor; }
    // Elements carrying 'atributoId', in document order.
    const std::vector<Elemento>& Elementos() const { return m_elementos; }

private:
    struct Aberto {
        std::string_view nome;
        std::string_view ns;
        qsizetype elemento; // index in m_elementos, -1 when not asked about
    };

    QByteArrayView m_xml;
    QByteArray m_saida;
    qsizetype m_alvo = -1;
    bool m_temSignature = false;
    bool m_maiorEmValor = false;
    std::vector<Elemento> m_elementos;
    std::vector<c14n_texto::Atributo> m_atributos; // the current tag's, reused tag after tag
    std::vector<Aberto> m_abertos;
};

// The same canonical form of a writer's own text, taken from what the writer recorded of it
// (RegistroCanonico, gerador.h) instead of reading the text again: the text is copied as it
// stands between the few places the record names, and only those are read and rewritten. What
// the record leaves open (the signed element is a field, a namespace declared inside it, a name or
// value outside the simple form, an identifier not unique...) makes Ler() answer false, and the
// caller reads the text as any other. The tests hold it against C14NTexto over the same texts.
class C14NDoGerador {
public:
    // 'xml' is the UTF-8 of 'texto', the writer's text as it stands, which 'registro' describes
    // (both kept by reference). The element signed is the one carrying 'atributoId' found as
    // C14NTexto finds it from the first element named 'nomeAlvo' (the root when empty).
    bool Ler(QByteArrayView xml, QStringView texto, const RegistroCanonico& registro, std::string_view nomeAlvo,
             std::string_view atributoId);
    // Offset in 'xml' of the end tag of the element named 'nomeAlvo' (where a signature goes).
    qsizetype FimDoAlvo() const { return m_fimAlvo; }
    // The signed element's identifier.
    std::string_view Id() const { return m_id; }
    // Its canonical form, as the top of a canonical document, handed out in chunks, in order.
    void Subarvore(const std::function<void(const char*, qsizetype)>& destino) const;

private:
    struct Marca {
        qsizetype inicio; // in 'xml'
        qsizetype fim;
        quint8 tipo; // 0 a start tag, 1 an empty element, 2 a text with escapes
    };
    qsizetype utf8(qsizetype posicao) const;

    QByteArrayView m_xml;
    QStringView m_texto;
    bool m_ascii = true;
    mutable qsizetype m_cursor16 = 0, m_cursor8 = 0; // where utf8() last stopped
    qsizetype m_fimAlvo = -1;
    std::string_view m_id;
    std::string_view m_ns; // the namespace in scope on the signed element
    qsizetype m_inicio = 0; // its start tag in 'xml'
    qsizetype m_fimTag = 0;
    qsizetype m_fim = 0; // just past its end tag
    std::vector<Marca> m_marcas; // the places to rewrite inside it, in order
};

} // namespace quorel
