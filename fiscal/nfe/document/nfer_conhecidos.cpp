// The elements the NF-e reader takes into the model, and the pass that lists every other one.
// A document may carry groups newer than this reader (the tax reform's IBS/CBS groups, say): what
// it does not know is not silently dropped but named in Avisos, so no caller stores such a
// document as whole without knowing.
#include "fiscal/nfe/document/nfer.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace quorel {

namespace {

const QSet<QString>& conhecidosDe(void (*gerais)(QSet<QString>&), void (*itens)(QSet<QString>&))
{
    static const QSet<QString> nomes = [&] {
        QSet<QString> n;
        gerais(n);
        itens(n);
        return n;
    }();
    return nomes;
}

// The same names, looked up by a view of the document's text (no copy per element).
const QHash<QStringView, bool>& conhecidosPorVista(const QSet<QString>& nomes)
{
    static const QHash<QStringView, bool> vistas = [&] {
        QHash<QStringView, bool> h;
        for (const QString& n : nomes)
            h.insert(QStringView(n), true);
        return h;
    }();
    return vistas;
}

// One element open during the walk: its name and, for an item, the name with its number.
struct Aberto {
    QStringView nome;
    QString comNumero;
};

QString caminhoDe(const std::vector<Aberto>& abertos)
{
    QString r;
    for (const Aberto& a : abertos) {
        if (!r.isEmpty()) r += u'/';
        r += a.comNumero.isEmpty() ? a.nome.toString() : a.comNumero;
    }
    return r;
}

inline bool espaco(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Whether the reference whose '&' comes before resto is one a parser knows without a document type.
bool referenciaConhecida(QStringView resto)
{
    return resto.startsWith(u"amp;") || resto.startsWith(u"lt;") || resto.startsWith(u"gt;") || resto.startsWith(u"quot;")
        || resto.startsWith(u"apos;") || resto.startsWith(u"#");
}

// The warnings of the walk over the text as it stands, in one pass over its tags; nothing
// (std::nullopt) when the text holds what this pass does not follow (a document type, a prefixed
// name, an entity in an item's number, tags that do not match): the full parser walks it then.
std::optional<QStringList> naoLidosRapido(QStringView t, const QHash<QStringView, bool>& conhecidos)
{
    QStringList avisos;
    std::vector<Aberto> abertos;
    abertos.reserve(16);
    int desconhecidoEm = -1, assinaturaEm = -1;
    bool temFilho = false, raizFechada = false;
    const qsizetype n = t.size();
    qsizetype i = t.indexOf(u'<');
    // The next tag after position de (-1 when none), the text before it checked for references
    // on the way: texts between tags are short, one pass over them costs less than two searches.
    const char16_t* unidades = t.utf16();
    const auto proxima = [&](qsizetype de) -> std::optional<qsizetype> {
        for (qsizetype k = de; k < n; ++k) {
            if (unidades[k] == u'<') return k;
            if (unidades[k] == u'&' && !referenciaConhecida(t.mid(k + 1))) return std::nullopt;
        }
        return -1;
    };
    // The element open last ends: a value inside an unknown one is named.
    const auto fechar = [&] {
        const int nivel = int(abertos.size());
        if (desconhecidoEm >= 0 && !temFilho) avisos.append(QStringLiteral("Elemento não lido: %1").arg(caminhoDe(abertos)));
        if (nivel == desconhecidoEm) desconhecidoEm = -1;
        if (nivel == assinaturaEm) assinaturaEm = -1;
        abertos.pop_back();
        temFilho = true;
        raizFechada = abertos.empty();
    };
    while (i >= 0 && i < n) {
        if (i + 1 >= n) return std::nullopt;
        const char16_t c = t[i + 1].unicode();
        if (c == u'?') { // a processing instruction or the declaration
            const qsizetype f = t.indexOf(u"?>", i + 2);
            if (f < 0) return std::nullopt;
            i = t.indexOf(u'<', f + 2);
            continue;
        }
        if (c == u'!') {
            if (t.mid(i, 4) == u"<!--") {
                const qsizetype f = t.indexOf(u"-->", i + 4);
                if (f < 0) return std::nullopt;
                i = t.indexOf(u'<', f + 3);
                continue;
            }
            if (t.mid(i, 9) == u"<![CDATA[") {
                const qsizetype f = t.indexOf(u"]]>", i + 9);
                if (f < 0) return std::nullopt;
                i = t.indexOf(u'<', f + 3);
                continue;
            }
            return std::nullopt; // a document type
        }
        const bool fecha = c == u'/';
        qsizetype j = fecha ? i + 2 : i + 1;
        const qsizetype ini = j;
        while (j < n && !espaco(t[j].unicode()) && t[j] != u'>' && t[j] != u'/' && t[j] != u'<') {
            if (t[j] == u':') return std::nullopt;
            ++j;
        }
        const QStringView nome = t.mid(ini, j - ini);
        if (nome.isEmpty() || j >= n) return std::nullopt;
        if (fecha) {
            while (j < n && espaco(t[j].unicode()))
                ++j;
            if (j >= n || t[j] != u'>' || abertos.empty() || abertos.back().nome != nome) return std::nullopt;
            fechar();
            const std::optional<qsizetype> p = proxima(j + 1);
            if (!p) return std::nullopt;
            i = *p;
            continue;
        }
        // The attributes, up to the end of the start tag; an item keeps its number.
        Aberto a {nome, {}};
        bool vazio = false;
        while (true) {
            while (j < n && espaco(t[j].unicode()))
                ++j;
            if (j >= n) return std::nullopt;
            if (t[j] == u'>') break;
            if (t[j] == u'/') {
                if (j + 1 >= n || t[j + 1] != u'>') return std::nullopt;
                vazio = true;
                ++j;
                break;
            }
            const qsizetype ia = j;
            while (j < n && !espaco(t[j].unicode()) && t[j] != u'=' && t[j] != u'>' && t[j] != u'/')
                ++j;
            const QStringView atributo = t.mid(ia, j - ia);
            if (atributo.contains(u':') && !atributo.startsWith(u"xmlns:")) return std::nullopt;
            while (j < n && espaco(t[j].unicode()))
                ++j;
            if (j >= n || t[j] != u'=') return std::nullopt;
            ++j;
            while (j < n && espaco(t[j].unicode()))
                ++j;
            if (j >= n || (t[j] != u'"' && t[j] != u'\'')) return std::nullopt;
            const qsizetype fimValor = t.indexOf(t[j], j + 1);
            if (fimValor < 0) return std::nullopt;
            const QStringView valor = t.mid(j + 1, fimValor - j - 1);
            if (nome == u"det" && atributo == u"nItem" && !valor.isEmpty()) {
                if (valor.contains(u'&') || valor.contains(u'\t') || valor.contains(u'\n') || valor.contains(u'\r'))
                    return std::nullopt;
                a.comNumero = nome.toString() + u'[' + valor.toString() + u']';
            }
            j = fimValor + 1;
        }
        if (raizFechada) return std::nullopt; // a second root
        abertos.push_back(std::move(a));
        const int nivel = int(abertos.size());
        if (assinaturaEm < 0 && nome == u"Signature") assinaturaEm = nivel;
        if (assinaturaEm < 0 && desconhecidoEm < 0 && !conhecidos.contains(nome)) desconhecidoEm = nivel;
        temFilho = false;
        if (vazio) fechar();
        const std::optional<qsizetype> p = proxima(j + 1);
        if (!p) return std::nullopt;
        i = *p;
    }
    if (!abertos.empty()) return std::nullopt;
    return avisos;
}

} // namespace

// Walks the document and names, by its path, each value inside an element the reader does not
// know (the element itself when it holds no other). The signature is read apart and skipped.
// A document of plain tags (every one the program and the authorities write) is walked over its
// text in one pass; any other goes through the full parser.
void TNFeR::ListarNaoLidos()
{
    const QSet<QString>& conhecidos = conhecidosDe(&TNFeR::NomesGerais, &TNFeR::NomesItens);
    if (std::optional<QStringList> rapido = naoLidosRapido(Leitor.Arquivo, conhecidosPorVista(conhecidos))) {
        Avisos += *rapido;
        return;
    }
    QXmlStreamReader x(Leitor.Arquivo);
    QStringList caminho;
    int desconhecidoEm = -1; // depth of the unknown element being listed, -1 outside one
    int assinaturaEm = -1;
    bool temFilho = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            QString nome = x.name().toString();
            if (nome == u"det") {
                const QString n = x.attributes().value(QLatin1StringView("nItem")).toString();
                if (!n.isEmpty()) nome += u'[' + n + u']';
            }
            caminho.append(nome);
            const int nivel = int(caminho.size());
            if (assinaturaEm < 0 && x.name() == u"Signature") assinaturaEm = nivel;
            if (assinaturaEm < 0 && desconhecidoEm < 0 && !conhecidos.contains(x.name().toString()))
                desconhecidoEm = nivel;
            temFilho = false; // until an element ends inside this one
            continue;
        }
        if (t == QXmlStreamReader::EndElement) {
            const int nivel = int(caminho.size());
            if (desconhecidoEm >= 0 && !temFilho)
                Avisos.append(QStringLiteral("Elemento não lido: %1").arg(caminho.join(u'/')));
            if (nivel == desconhecidoEm) desconhecidoEm = -1;
            if (nivel == assinaturaEm) assinaturaEm = -1;
            caminho.removeLast();
            temFilho = true; // the parent held this element
            continue;
        }
    }
}

} // namespace quorel
