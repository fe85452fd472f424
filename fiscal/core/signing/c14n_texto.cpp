#include "fiscal/core/signing/c14n_texto.h"

#include "fiscal/core/xml/gerador.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorel {

namespace {

// Past this depth, or texts and names this long, the parser itself refuses without its "huge"
// option (at 256 levels, 10 MB and 50,000 bytes): well before them, the tree path decides.
constexpr size_t ProfundidadeMaxima = 200;
constexpr qsizetype TextoMaximo = 1'000'000;
constexpr qsizetype NomeMaximo = 1'000;

bool ehEspaco(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are taken in ASCII only, without prefixes: 1 starts a name, 2 continues one.
constexpr std::array<unsigned char, 256> caracteresDeNome()
{
    std::array<unsigned char, 256> t {};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<size_t>(c)] = t[static_cast<size_t>(c + 32)] = 3;
    t['_'] = 3;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<size_t>(c)] = 2;
    t['.'] = t['-'] = 2;
    return t;
}
constexpr std::array<unsigned char, 256> CaracteresDeNome = caracteresDeNome();

bool ehInicioDeNome(char c)
{
    return CaracteresDeNome[static_cast<unsigned char>(c)] & 1;
}

bool ehDeNome(char c)
{
    return CaracteresDeNome[static_cast<unsigned char>(c)] & 2;
}

// Bytes of a text that cannot be copied as they are: markup, references, '>' (escaped in the
// canonical form), control characters and the start of every multibyte character (checked).
constexpr std::array<bool, 256> especiaisDoTexto()
{
    std::array<bool, 256> t {};
    for (int c = 0; c < 0x20; ++c)
        t[static_cast<size_t>(c)] = c != '\t' && c != '\n';
    for (int c = 0x80; c < 0x100; ++c)
        t[static_cast<size_t>(c)] = true;
    t['<'] = t['&'] = t['>'] = true;
    return t;
}
constexpr std::array<bool, 256> EspeciaisDoTexto = especiaisDoTexto();

// The first special byte of a text from q on (fim when none), sixteen bytes at a time where the
// processor allows: the document's texts are most of its bytes.
const char* proximoEspecial(const char* q, const char* fim)
{
#if defined(__SSE2__)
    // Signed, bytes of 0x80 and above are negative: one "less than 0x20" takes them with the
    // control characters, tab and line feed put back.
    const __m128i espaco = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i menor = _mm_set1_epi8('<');
    const __m128i maior = _mm_set1_epi8('>');
    const __m128i e = _mm_set1_epi8('&');
    while (fim - q >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i m = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmplt_epi8(v, espaco));
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, menor), _mm_or_si128(_mm_cmpeq_epi8(v, maior), _mm_cmpeq_epi8(v, e))));
        const int bits = _mm_movemask_epi8(m);
        if (bits) return q + __builtin_ctz(static_cast<unsigned>(bits));
        q += 16;
    }
#endif
    while (q < fim && !EspeciaisDoTexto[static_cast<unsigned char>(*q)])
        ++q;
    return q;
}

bool ehCaractereXml(char32_t v)
{
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD)
        || (v >= 0x10000 && v <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence of one XML character at p (its first byte is 0x80 or
// above); 0 when the bytes are not one.
int caractereUtf8(const char* p, const char* fim)
{
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(p[i]); };
    const auto continuacao = [&](qsizetype i) { return p + i < fim && (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c >= 0xC2 && c <= 0xDF) return continuacao(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuacao(1) || !continuacao(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0; // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0; // surrogates
        if (c == 0xEF && b(1) == 0xBF && b(2) >= 0xBE) return 0; // U+FFFE, U+FFFF
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuacao(1) || !continuacao(2) || !continuacao(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// The output, written through plain pointers: QByteArray's own appends (and even its size and
// data calls) cost more than the copy for the short pieces a document is made of.
struct Escrita {
    QByteArray& dados;
    char* p;
    char* fim;

    explicit Escrita(QByteArray& d)
        : dados(d)
        , p(d.data())
        , fim(d.data() + d.size())
    {
    }

    qsizetype n() const { return p - dados.constData(); }
    void crescer(qsizetype k)
    {
        const qsizetype usado = n();
        dados.resize(std::max(usado + k, 2 * dados.size()));
        p = dados.data() + usado;
        fim = dados.data() + dados.size();
    }
    void put(char c)
    {
        if (p == fim) crescer(1);
        *p++ = c;
    }
    void put(const char* s, qsizetype k)
    {
        if (fim - p < k) crescer(k);
        std::memcpy(p, s, static_cast<size_t>(k));
        p += k;
    }
    void put(std::string_view s) { put(s.data(), static_cast<qsizetype>(s.size())); }

    // An attribute value as read (no references, no '<', no control characters): only a double
    // quote, possible inside single quotes, needs escaping.
    void valor(std::string_view v)
    {
        size_t inicio = 0;
        for (size_t i = v.find('"'); i != std::string_view::npos; i = v.find('"', inicio)) {
            put(v.substr(inicio, i - inicio));
            put("&quot;");
            inicio = i + 1;
        }
        put(v.substr(inicio));
    }

    // One character of a text, as the canonical form writes it.
    void caractere(char32_t v)
    {
        switch (v) {
        case '&': put("&amp;"); return;
        case '<': put("&lt;"); return;
        case '>': put("&gt;"); return;
        case '\r': put("&#xD;"); return;
        default: break;
        }
        if (v < 0x80) {
            put(static_cast<char>(v));
        } else if (v < 0x800) {
            put(static_cast<char>(0xC0 | (v >> 6)));
            put(static_cast<char>(0x80 | (v & 0x3F)));
        } else if (v < 0x10000) {
            put(static_cast<char>(0xE0 | (v >> 12)));
            put(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (v & 0x3F)));
        } else {
            put(static_cast<char>(0xF0 | (v >> 18)));
            put(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (v & 0x3F)));
        }
    }
};

using c14n_texto::Atributo;

// A start tag from just past its '<': the name, the attributes (without xmlns) and the default
// namespace it declares. False on anything outside the simple form. 'canonica' tells whether the
// text of the tag is already written as the canonical form writes it (one blank before each
// attribute, double quotes, xmlns first, the rest in order, no blank before '>'), so that it can be
// copied as it is when its xmlns (if any) is to be declared.
bool lerTag(const char*& p, const char* fim, std::string_view& nome, std::vector<Atributo>& atributos,
            bool& temNs, std::string_view& ns, bool& vazio, bool& canonica)
{
    canonica = true;
    const char* q = p;
    if (q >= fim || !ehInicioDeNome(*q)) return false;
    while (q < fim && ehDeNome(*q))
        ++q;
    if (q - p > NomeMaximo) return false;
    nome = std::string_view(p, static_cast<size_t>(q - p));
    atributos.clear();
    temNs = false;
    for (;;) {
        const char* antes = q;
        while (q < fim && ehEspaco(*q))
            ++q;
        if (q >= fim) return false;
        if (*q == '>') {
            canonica = canonica && q == antes;
            vazio = false;
            p = q + 1;
            return true;
        }
        if (*q == '/') {
            if (q + 1 >= fim || q[1] != '>') return false;
            vazio = true;
            p = q + 2;
            return true;
        }
        if (q == antes || !ehInicioDeNome(*q)) return false;
        canonica = canonica && q == antes + 1 && *antes == ' ';
        const char* inicioNome = q;
        while (q < fim && ehDeNome(*q))
            ++q;
        if (q - inicioNome > NomeMaximo) return false;
        const std::string_view nomeAtributo(inicioNome, static_cast<size_t>(q - inicioNome));
        while (q < fim && ehEspaco(*q))
            ++q;
        if (q >= fim || *q != '=') return false;
        canonica = canonica && q == inicioNome + nomeAtributo.size();
        ++q;
        canonica = canonica && q < fim && *q == '"';
        while (q < fim && ehEspaco(*q))
            ++q;
        if (q >= fim || (*q != '"' && *q != '\'')) return false;
        const char aspas = *q++;
        const char* inicioValor = q;
        while (q < fim && *q != aspas) {
            const auto c = static_cast<unsigned char>(*q);
            if (c < 0x80) {
                // Tabs and line breaks would be normalised, references resolved: the tree decides.
                if (c < 0x20 || c == '<' || c == '&') return false;
                ++q;
            } else {
                const int k = caractereUtf8(q, fim);
                if (k == 0) return false;
                q += k;
            }
        }
        if (q >= fim || q - inicioValor > TextoMaximo) return false;
        const std::string_view valor(inicioValor, static_cast<size_t>(q - inicioValor));
        ++q;
        if (nomeAtributo == "xmlns") {
            if (temNs) return false;
            canonica = canonica && atributos.empty();
            temNs = true;
            ns = valor;
            continue;
        }
        for (const Atributo& a : atributos)
            if (a.nome == nomeAtributo) return false;
        canonica = canonica && (atributos.empty() || atributos.back().nome < nomeAtributo);
        atributos.push_back({nomeAtributo, valor});
    }
}

void escreverTag(Escrita& s, std::string_view nome, std::vector<Atributo>& atributos, bool declarar,
                 std::string_view ns)
{
    if (atributos.size() > 1)
        std::sort(atributos.begin(), atributos.end(), [](const Atributo& a, const Atributo& b) { return a.nome < b.nome; });
    s.put('<');
    s.put(nome);
    if (declarar) {
        s.put(" xmlns=\"");
        s.valor(ns);
        s.put('"');
    }
    for (const Atributo& a : atributos) {
        s.put(' ');
        s.put(a.nome);
        s.put("=\"");
        s.valor(a.valor);
        s.put('"');
    }
    s.put('>');
}

// A reference of a text from its '&'; false when it is none the parser resolves by itself.
bool referencia(const char*& p, const char* fim, Escrita& s)
{
    const char* q = p + 1;
    const char* pontoEVirgula = static_cast<const char*>(std::memchr(q, ';', static_cast<size_t>(std::min<qsizetype>(fim - q, 12))));
    if (!pontoEVirgula) return false;
    const std::string_view nome(q, static_cast<size_t>(pontoEVirgula - q));
    char32_t v = 0;
    if (!nome.empty() && nome[0] == '#') {
        const bool hexa = nome.size() > 1 && nome[1] == 'x';
        const std::string_view digitos = nome.substr(hexa ? 2 : 1);
        if (digitos.empty() || digitos.size() > 8) return false;
        for (char c : digitos) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hexa && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hexa && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v * (hexa ? 16 : 10) + static_cast<char32_t>(d);
        }
        if (!ehCaractereXml(v)) return false;
    } else if (nome == "lt") {
        v = '<';
    } else if (nome == "gt") {
        v = '>';
    } else if (nome == "amp") {
        v = '&';
    } else if (nome == "quot") {
        v = '"';
    } else if (nome == "apos") {
        v = '\'';
    } else {
        return false;
    }
    s.caractere(v);
    p = pontoEVirgula + 1;
    return true;
}

// A text up to the next '<'. What is already canonical stays in the run being copied from the
// source (from 'pendente' on); the rest is written in its canonical form.
bool texto(const char*& p, const char* fim, Escrita& s, const char*& pendente)
{
    const char* q = p;
    for (;;) {
        q = proximoEspecial(q, fim);
        if (q >= fim || *q == '<') break;
        const auto c = static_cast<unsigned char>(*q);
        if (c >= 0x80) {
            const int k = caractereUtf8(q, fim);
            if (k == 0) return false;
            q += k;
            continue;
        }
        if (c == '&') {
            const auto ref = [&](std::string_view r) {
                return static_cast<size_t>(fim - q) >= r.size() && std::memcmp(q, r.data(), r.size()) == 0;
            };
            if (ref("&amp;") || ref("&lt;") || ref("&gt;")) {
                q += q[1] == 'a' ? 5 : 4;
                continue;
            }
            s.put(pendente, q - pendente);
            if (!referencia(q, fim, s)) return false;
        } else if (c == '>') {
            if (q - p >= 2 && q[-1] == ']' && q[-2] == ']') return false; // "]]>" is refused in a text
            s.put(pendente, q - pendente);
            s.put("&gt;");
            ++q;
        } else {
            return false; // a control character (a carriage return would be normalised)
        }
        pendente = q;
    }
    if (q - p > TextoMaximo) return false;
    p = q;
    return true;
}

// One pseudo-attribute of the XML declaration: " nome='valor'".
bool pseudoAtributo(const char*& p, const char* fim, std::string_view nome, std::string_view& valor)
{
    const char* q = p;
    if (q >= fim || !ehEspaco(*q)) return false;
    while (q < fim && ehEspaco(*q))
        ++q;
    if (static_cast<size_t>(fim - q) < nome.size() || std::string_view(q, nome.size()) != nome) return false;
    q += nome.size();
    while (q < fim && ehEspaco(*q))
        ++q;
    if (q >= fim || *q != '=') return false;
    ++q;
    while (q < fim && ehEspaco(*q))
        ++q;
    if (q >= fim || (*q != '"' && *q != '\'')) return false;
    const char aspas = *q++;
    const char* fimValor = static_cast<const char*>(std::memchr(q, aspas, static_cast<size_t>(fim - q)));
    if (!fimValor) return false;
    valor = std::string_view(q, static_cast<size_t>(fimValor - q));
    p = fimValor + 1;
    return true;
}

bool igualSemCaixa(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// The XML declaration: version 1.0, UTF-8 if an encoding is named, standalone yes or no.
bool declaracao(const char*& p, const char* fim)
{
    p += 5; // "<?xml"
    std::string_view valor;
    if (!pseudoAtributo(p, fim, "version", valor) || valor != "1.0") return false;
    const char* q = p;
    if (pseudoAtributo(q, fim, "encoding", valor)) {
        if (!igualSemCaixa(valor, "utf-8")) return false;
        p = q;
    }
    q = p;
    if (pseudoAtributo(q, fim, "standalone", valor)) {
        if (valor != "yes" && valor != "no") return false;
        p = q;
    }
    while (p < fim && ehEspaco(*p))
        ++p;
    if (fim - p < 2 || p[0] != '?' || p[1] != '>') return false;
    p += 2;
    return true;
}

} // namespace

bool C14NTexto::Ler(QByteArrayView xml, std::string_view nomeAlvo, std::string_view atributoId)
{
    m_xml = xml;
    m_alvo = -1;
    m_temSignature = false;
    m_maiorEmValor = false;
    m_elementos.clear();
    m_abertos.clear();
    m_saida.resize(xml.size() + 256);
    Escrita s(m_saida);
    std::vector<Atributo>& atributos = m_atributos;

    const char* const inicio = xml.data();
    const char* const fim = inicio + xml.size();
    const char* p = inicio;
    if (fim - p >= 6 && std::memcmp(p, "<?xml", 5) == 0 && ehEspaco(p[5]) && !declaracao(p, fim)) return false;
    while (p < fim && ehEspaco(*p))
        ++p;
    if (p >= fim || *p != '<') return false;

    // The canonical form is mostly the source text itself: runs of it are copied whole, from
    // 'pendente' on, and only what differs is written piece by piece.
    const char* pendente = p;
    const auto saida = [&](const char* q) { return s.n() + (q - pendente); };
    qsizetype paiDoAlvo = -2; // index in m_abertos of the target's parent, -1 for none (root)
    bool raizFechada = false;
    while (!raizFechada) {
        if (p >= fim) return false;
        if (*p != '<') {
            if (!texto(p, fim, s, pendente)) return false;
            continue;
        }
        if (fim - p < 2) return false;
        if (p[1] == '/') {
            if (m_abertos.empty()) return false;
            const char* q = p + 2;
            const Aberto& aberto = m_abertos.back();
            const size_t n = aberto.nome.size();
            if (static_cast<size_t>(fim - q) < n || std::memcmp(q, aberto.nome.data(), n) != 0) return false;
            q += n;
            if (q < fim && *q != '>') {
                while (q < fim && ehEspaco(*q))
                    ++q;
                if (q >= fim || *q != '>') return false;
                s.put(pendente, p - pendente);
                s.put("</");
                s.put(aberto.nome);
                s.put('>');
                pendente = q + 1;
            }
            if (q >= fim) return false;
            if (aberto.elemento >= 0) {
                Elemento& e = m_elementos[static_cast<size_t>(aberto.elemento)];
                e.inicioFim = p - inicio;
                e.saidaFim = saida(q + 1);
            }
            if (static_cast<qsizetype>(m_abertos.size()) - 1 == paiDoAlvo && m_alvo >= 0
                && m_elementos[static_cast<size_t>(m_alvo)].fimPai < 0) {
                m_elementos[static_cast<size_t>(m_alvo)].fimPai = p - inicio;
            }
            m_abertos.pop_back();
            p = q + 1;
            raizFechada = m_abertos.empty();
            continue;
        }
        // Comments, CDATA, DOCTYPE and instructions: the tree path.
        if (p[1] == '!' || p[1] == '?') return false;

        const char* inicioTag = p;
        ++p;
        std::string_view nome, ns;
        bool temNs = false, vazio = false, canonica = false;
        if (!lerTag(p, fim, nome, atributos, temNs, ns, vazio, canonica)) return false;
        if (nome == "Signature") m_temSignature = true;
        if (!m_maiorEmValor) {
            m_maiorEmValor = temNs && ns.find('>') != std::string_view::npos;
            for (const Atributo& a : atributos)
                m_maiorEmValor = m_maiorEmValor || a.valor.find('>') != std::string_view::npos;
        }
        if (m_abertos.size() >= ProfundidadeMaxima) return false;
        const std::string_view nsDoPai = m_abertos.empty() ? std::string_view() : m_abertos.back().ns;
        const std::string_view nsAqui = temNs ? ns : nsDoPai;

        std::string_view id;
        if (!atributoId.empty())
            for (const Atributo& a : atributos)
                if (a.nome == atributoId) id = a.valor;
        const bool ehAlvo = m_alvo < 0 && (nomeAlvo.empty() ? m_abertos.empty() : nome == nomeAlvo);
        qsizetype indice = -1;
        if (ehAlvo || id.data()) {
            indice = static_cast<qsizetype>(m_elementos.size());
            Elemento e;
            e.inicioTag = inicioTag - inicio;
            e.fimTag = p - inicio;
            e.ns = nsAqui;
            e.id = id;
            m_elementos.push_back(e);
            if (ehAlvo) {
                m_alvo = indice;
                paiDoAlvo = static_cast<qsizetype>(m_abertos.size()) - 1;
            }
        }

        const bool declarar = temNs && ns != nsDoPai;
        if (!canonica || vazio || (temNs && !declarar)) {
            s.put(pendente, inicioTag - pendente);
            escreverTag(s, nome, atributos, declarar, ns);
            pendente = p;
        }
        if (indice >= 0) m_elementos[static_cast<size_t>(indice)].saidaConteudo = saida(p);
        if (vazio) {
            s.put("</");
            s.put(nome);
            s.put('>');
            if (indice >= 0) m_elementos[static_cast<size_t>(indice)].saidaFim = s.n();
            raizFechada = m_abertos.empty();
        } else {
            m_abertos.push_back({nome, nsAqui, indice});
        }
    }
    s.put(pendente, p - pendente);
    while (p < fim && ehEspaco(*p))
        ++p;
    if (p != fim) return false;
    m_saida.truncate(s.n());
    return true;
}

QByteArray C14NTexto::TopoDaSubarvore(const Elemento& e) const
{
    std::string_view nome, ns;
    bool temNs = false, vazio = false, canonica = false;
    std::vector<Atributo> atributos;
    const char* p = m_xml.data() + e.inicioTag + 1;
    lerTag(p, m_xml.data() + e.fimTag, nome, atributos, temNs, ns, vazio, canonica); // read before, cannot fail
    QByteArray r;
    r.resize(e.fimTag - e.inicioTag + 64 + static_cast<qsizetype>(e.ns.size())); // grows if escapes need more
    Escrita s(r);
    // At the top, the namespace in scope is declared (an empty one is no declaration).
    escreverTag(s, nome, atributos, !e.ns.empty(), e.ns);
    r.truncate(s.n());
    return r;
}

QByteArrayView C14NTexto::RestoDaSubarvore(const Elemento& e) const
{
    return QByteArrayView(m_saida.constData() + e.saidaConteudo, e.saidaFim - e.saidaConteudo);
}

QByteArray C14NTexto::Subarvore(const Elemento& e) const
{
    return TopoDaSubarvore(e) + RestoDaSubarvore(e);
}

// ---------------------------------------------------------------------------------------------
// From the writer's record

namespace {
// A start tag of the writer's text, from its '<' to just past its '>' in 'xml': true when it is
// of the simple form and ends there.
struct TagLida {
    std::string_view nome;
    std::string_view ns;
    bool temNs = false;
    bool vazio = false;
    std::vector<Atributo> atributos;

    bool ler(QByteArrayView xml, qsizetype inicio, qsizetype fim)
    {
        if (inicio < 0 || fim > xml.size() || fim - inicio < 3 || xml[inicio] != '<') return false;
        const char* p = xml.data() + inicio + 1;
        const char* const f = xml.data() + fim;
        bool canonica = false;
        return lerTag(p, f, nome, atributos, temNs, ns, vazio, canonica) && p == f;
    }
    bool maiorEmValor() const
    {
        bool r = temNs && ns.find('>') != std::string_view::npos;
        for (const Atributo& a : atributos)
            r = r || a.valor.find('>') != std::string_view::npos;
        return r;
    }
    std::string_view valor(std::string_view atributo) const
    {
        for (const Atributo& a : atributos)
            if (a.nome == atributo) return a.valor;
        return {};
    }
};

// The name of the element whose start tag is at 'inicio' in the UTF-16 text.
QStringView nomeEm(QStringView texto, qsizetype inicio, qsizetype fimTag)
{
    const QStringView tag = texto.sliced(inicio + 1, fimTag - inicio - 2);
    qsizetype n = 0;
    while (n < tag.size() && tag[n] != u' ' && tag[n] != u'/')
        ++n;
    return tag.first(n);
}

bool mesmoNome(QStringView nome, std::string_view ascii)
{
    if (nome.size() != static_cast<qsizetype>(ascii.size())) return false;
    for (qsizetype i = 0; i < nome.size(); ++i)
        if (nome[i].unicode() != static_cast<unsigned char>(ascii[static_cast<size_t>(i)])) return false;
    return true;
}
} // namespace

qsizetype C14NDoGerador::utf8(qsizetype posicao) const
{
    if (m_ascii) return posicao;
    if (posicao < m_cursor16) m_cursor16 = m_cursor8 = 0;
    const char16_t* const c = m_texto.utf16();
    const qsizetype n = m_texto.size();
    qsizetype i = m_cursor16, bytes = m_cursor8;
    while (i < posicao) {
        const char16_t u = c[i];
        if (u < 0x80) {
            ++bytes;
            ++i;
        } else if (u < 0x800) {
            bytes += 2;
            ++i;
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && c[i + 1] >= 0xDC00 && c[i + 1] <= 0xDFFF) {
            bytes += 4;
            i += 2;
        } else {
            bytes += 3;
            ++i;
        }
    }
    m_cursor16 = i;
    m_cursor8 = bytes;
    return bytes;
}

bool C14NDoGerador::Ler(QByteArrayView xml, QStringView texto, const RegistroCanonico& registro,
                        std::string_view nomeAlvo, std::string_view atributoId)
{
    m_xml = xml;
    m_texto = texto;
    m_ascii = xml.size() == texto.size();
    m_cursor16 = m_cursor8 = 0;
    m_marcas.clear();
    m_id = {};
    m_ns = {};
    m_fimAlvo = -1;
    const std::vector<RegistroCanonico::Grupo>& grupos = registro.Grupos();
    const std::vector<RegistroCanonico::Trecho>& trechos = registro.Trechos();
    if (atributoId.empty() || grupos.empty()) return false;
    if (!m_ascii && utf8(texto.size()) != xml.size()) return false;

    // The target: the first group of that name, with no field of the name before it.
    qsizetype alvo = nomeAlvo.empty() ? 0 : -1;
    for (size_t i = 0; alvo < 0 && i < grupos.size(); ++i)
        if (mesmoNome(nomeEm(texto, grupos[i].inicio, grupos[i].fimTag), nomeAlvo)) alvo = static_cast<qsizetype>(i);
    if (alvo < 0) return false;
    const RegistroCanonico::Grupo& gAlvo = grupos[static_cast<size_t>(alvo)];
    if (!nomeAlvo.empty() && gAlvo.inicio > 0) {
        const QString procura = u'<' + QString::fromLatin1(nomeAlvo.data(), static_cast<qsizetype>(nomeAlvo.size()));
        const QStringView antes = texto.first(gAlvo.inicio);
        for (qsizetype p = antes.indexOf(procura); p >= 0; p = antes.indexOf(procura, p + 1)) {
            const qsizetype f = p + procura.size();
            if (f >= antes.size() || antes[f] == u' ' || antes[f] == u'/' || antes[f] == u'>') return false;
        }
    }
    m_fimAlvo = utf8(gAlvo.inicioFim);
    const qsizetype fimPai = gAlvo.pai >= 0 ? grupos[static_cast<size_t>(gAlvo.pai)].inicioFim : -1;

    // Every start tag with attributes, in document order: each read (one outside the simple form
    // leaves the text to the parser), the identifiers kept.
    struct ComId {
        qsizetype inicio;
        std::string_view id;
        qint32 grupo; // -1 for a field
    };
    std::vector<ComId> ids;
    TagLida t;
    size_t ig = 0, it = 0;
    for (;;) {
        while (ig < grupos.size() && !grupos[ig].atributos)
            ++ig;
        while (it < trechos.size() && trechos[it].tipo == RegistroCanonico::Tipo::Texto)
            ++it;
        const bool temGrupo = ig < grupos.size(), temTrecho = it < trechos.size();
        if (!temGrupo && !temTrecho) break;
        qsizetype inicio, fimTag;
        qint32 grupo = -1;
        if (temGrupo && (!temTrecho || grupos[ig].inicio < trechos[it].inicio)) {
            inicio = grupos[ig].inicio;
            fimTag = grupos[ig].fimTag;
            grupo = static_cast<qint32>(ig++);
        } else {
            inicio = trechos[it].inicio;
            fimTag = trechos[it].fim;
            ++it;
        }
        if (!t.ler(xml, utf8(inicio), utf8(fimTag)) || t.maiorEmValor()) return false;
        if (const std::string_view id = t.valor(atributoId); id.data()) ids.push_back({inicio, id, grupo});
    }
    const ComId* assinado = nullptr;
    for (const ComId& c : ids)
        if (c.inicio >= gAlvo.inicio && (fimPai < 0 || c.inicio < fimPai)) {
            assinado = &c;
            break;
        }
    if (!assinado || assinado->id.empty() || assinado->grupo < 0) return false;
    for (const ComId& c : ids)
        if (&c != assinado && c.id == assinado->id) return false;
    m_id = assinado->id;

    const RegistroCanonico::Grupo& s = grupos[static_cast<size_t>(assinado->grupo)];
    m_inicio = utf8(s.inicio);
    m_fimTag = utf8(s.fimTag);
    m_fim = utf8(s.inicioFim) + 3 + nomeEm(texto, s.inicio, s.fimTag).size();
    // The namespace in scope: the nearest declaration on it or above it.
    for (qint32 k = assinado->grupo; k >= 0; k = grupos[static_cast<size_t>(k)].pai) {
        const RegistroCanonico::Grupo& g = grupos[static_cast<size_t>(k)];
        if (!g.atributos) continue;
        if (!t.ler(xml, utf8(g.inicio), utf8(g.fimTag))) return false;
        if (t.temNs) {
            m_ns = t.ns;
            break;
        }
    }

    // The places inside it that differ from their canonical form, in order.
    const auto depois = [&](qsizetype p) { return p > s.inicio && p < s.inicioFim; };
    ig = static_cast<size_t>(assinado->grupo) + 1;
    it = static_cast<size_t>(std::lower_bound(trechos.begin(), trechos.end(), s.fimTag,
                                              [](const RegistroCanonico::Trecho& a, qsizetype p) { return a.inicio < p; })
                             - trechos.begin());
    for (;;) {
        while (ig < grupos.size() && depois(grupos[ig].inicio) && !grupos[ig].atributos)
            ++ig;
        const bool temGrupo = ig < grupos.size() && depois(grupos[ig].inicio);
        const bool temTrecho = it < trechos.size() && depois(trechos[it].inicio);
        if (!temGrupo && !temTrecho) break;
        Marca m;
        if (temGrupo && (!temTrecho || grupos[ig].inicio < trechos[it].inicio)) {
            m = {utf8(grupos[ig].inicio), utf8(grupos[ig].fimTag), 0};
            ++ig;
        } else {
            const RegistroCanonico::Trecho& r = trechos[it++];
            m = {utf8(r.inicio), utf8(r.fim),
                 static_cast<quint8>(r.tipo == RegistroCanonico::Tipo::Tag ? 0 : r.tipo == RegistroCanonico::Tipo::Vazio ? 1
                                                                                                                         : 2)};
        }
        // A namespace declared inside, other than the one in scope, is left to the reading.
        if (m.tipo != 2 && (!t.ler(xml, m.inicio, m.fim) || (t.temNs && t.ns != m_ns))) return false;
        m_marcas.push_back(m);
    }
    return true;
}

void C14NDoGerador::Subarvore(const std::function<void(const char*, qsizetype)>& destino) const
{
    const char* const base = m_xml.data();
    TagLida t;
    QByteArray buffer;
    const auto tag = [&](qsizetype inicio, qsizetype fim, bool apice) {
        t.ler(m_xml, inicio, fim); // read by Ler(), cannot fail
        buffer.resize(fim - inicio + 64 + static_cast<qsizetype>(t.nome.size() + m_ns.size())); // grows if escapes need more
        Escrita s(buffer);
        escreverTag(s, t.nome, t.atributos, apice && !m_ns.empty(), m_ns);
        if (t.vazio) {
            s.put("</");
            s.put(t.nome);
            s.put('>');
        }
        destino(buffer.constData(), s.n());
    };
    tag(m_inicio, m_fimTag, true);
    qsizetype p = m_fimTag;
    for (const Marca& m : m_marcas) {
        destino(base + p, m.inicio - p);
        if (m.tipo != 2) {
            tag(m.inicio, m.fim, false);
        } else {
            // The filter's escapes: "&quot;" and "&#39;" are plain characters in the canonical form.
            qsizetype inicio = m.inicio;
            for (qsizetype i = m.inicio; i < m.fim; ++i) {
                if (base[i] != '&') continue;
                const QByteArrayView resto(base + i, m.fim - i);
                const qsizetype n = resto.startsWith("&quot;") ? 6 : resto.startsWith("&#39;") ? 5
                                                                                               : 0;
                if (!n) continue;
                destino(base + inicio, i - inicio);
                destino(n == 6 ? "\"" : "'", 1);
                i += n - 1;
                inicio = i + 1;
            }
            destino(base + inicio, m.fim - inicio);
        }
        p = m.fim;
    }
    destino(base + p, m_fim - p);
}

} // namespace quorel
