#include "fiscal/core/signing/assinador_libxml2.h"

#include "base/memoria.h"
#include "fiscal/core/signing/c14n.h"
#include "fiscal/core/signing/c14n_texto.h"
#include "fiscal/core/signing/certificado_openssl.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/xml_seguro.h"

#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace quorel {

namespace {

constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";

const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

QByteArray semPrefixo(const QString& nome)
{
    const qsizetype p = nome.indexOf(u':');
    return (p >= 0 ? nome.mid(p + 1) : nome).trimmed().toUtf8();
}

bool mesmoNome(xmlNodePtr no, const QByteArray& nome)
{
    return no->type == XML_ELEMENT_NODE && xmlStrcmp(no->name, X(nome.constData())) == 0;
}

// Depth-first, in document order: the start node itself, then each child before its own subtree.
xmlNodePtr buscar(xmlNodePtr inicio, const QByteArray& nome)
{
    if (!inicio || nome.isEmpty()) return inicio;
    if (mesmoNome(inicio, nome)) return inicio;
    for (xmlNodePtr filho = inicio->children; filho; filho = filho->next)
        if (xmlNodePtr achado = buscar(filho, nome)) return achado;
    return nullptr;
}

bool ehSignature(xmlNodePtr no)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrcmp(no->name, X("Signature")) == 0 && no->ns
        && no->ns->href && xmlStrcmp(no->ns->href, X(kDsig)) == 0;
}

// The signature of the document: inside the signed element's parent (searched from the last
// child back to the signed element), else among the signed element's following siblings, else
// the root's last child or a following sibling of the root.
xmlNodePtr acharSignature(xmlNodePtr raiz, const QString& infElement)
{
    const QByteArray nome = semPrefixo(infElement);
    xmlNodePtr inf = nome.isEmpty() ? nullptr : buscar(raiz, nome);
    if (inf && inf->parent && inf->parent->name && xmlStrlen(inf->parent->name) > 0) {
        for (xmlNodePtr no = inf->parent->last; no && no != inf; no = no->prev)
            if (ehSignature(no)) return no;
    }
    if (inf) {
        for (xmlNodePtr no = inf->next; no; no = no->next)
            if (ehSignature(no)) return no;
        return nullptr;
    }
    if (ehSignature(raiz->last)) return raiz->last;
    for (xmlNodePtr no = raiz->next; no; no = no->next)
        if (ehSignature(no)) return no;
    return nullptr;
}

// The value of an attribute without namespace, read in place (no copy); null when absent.
const xmlChar* valorAtributo(xmlNodePtr no, const xmlChar* nome)
{
    for (xmlAttr* a = no->properties; a; a = a->next)
        if (!a->ns && xmlStrEqual(a->name, nome))
            return a->children && a->children->type == XML_TEXT_NODE && !a->children->next ? a->children->content
                                                                                           : X("");
    return nullptr;
}

void elementosComId(xmlNodePtr no, const xmlChar* atributo, const QByteArray& id, QList<xmlNodePtr>& achados)
{
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (const xmlChar* valor = valorAtributo(no, atributo); valor && xmlStrEqual(valor, X(id.constData())))
            achados << no;
        elementosComId(no->children, atributo, id, achados);
    }
}

// Output of libxml2 straight into a QByteArray (its own growing buffers reallocate per write).
int escreverEm(void* destino, const char* dados, int tamanho)
{
    static_cast<QByteArray*>(destino)->append(dados, tamanho);
    return tamanho;
}

int fecharNada(void*)
{
    return 0;
}

// Canonical XML 1.0 without comments of an element (the whole document when null or the root),
// leaving out 'excluir'.
QByteArray canonico(xmlDocPtr doc, xmlNodePtr raiz, xmlNodePtr excluir)
{
    if (raiz == xmlDocGetRootElement(doc)) raiz = nullptr;
    const QByteArray texto = CanonicalizarC14N(doc, raiz, excluir);
    if (texto.isEmpty()) throw VIROrEZoZevuverev(QStringLiteral("Erro ao aplicar transformação C14N"));
    return texto;
}

QByteArray conteudo(xmlNodePtr no)
{
    if (!no) return {};
    xmlChar* c = xmlNodeGetContent(no);
    QByteArray r(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return r;
}

QString erroInterpretar(const QString& detalhe)
{
    return QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"") + detalhe;
}

bool ehQuebraDeLinha(char c)
{
    return c == '\r' || c == '\n';
}

bool declaraUTF8(const QByteArray& xml)
{
    const QByteArray inicio = xml.left(50).toLower();
    const qsizetype enc = inicio.indexOf("encoding");
    return enc >= 0 && inicio.indexOf("utf-8", enc) >= 0;
}

// Appends the XML-DSig template as the last child of 'alvo' (docElement, or the root when that
// is empty); returns the Signature element.
xmlNodePtr adicionarModelo(xmlDocPtr doc, xmlNodePtr alvo, const QByteArray& modelo)
{
    const QByteArray embrulho = "<a>" + modelo + "</a>";
    XmlDocPtr temp(xmlReadMemory(embrulho.constData(), static_cast<int>(embrulho.size()), nullptr, "UTF-8",
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!temp) throw VIROrEZoZevuverev(QStringLiteral("Erro ao selecionar os elementos do XML."));
    if (!alvo) throw VIROrEZoZevuverev(QStringLiteral("Nenhum elemento encontrado"));
    xmlNodePtr copia = xmlDocCopyNode(xmlDocGetRootElement(temp.get()), doc, 1);
    if (!copia) throw VIROrEZoZevuverev(QStringLiteral("Erro ao selecionar os elementos do XML."));
    xmlNodePtr ultimo = nullptr;
    while (xmlNodePtr filho = copia->children) {
        xmlUnlinkNode(filho);
        ultimo = xmlAddChild(alvo, filho);
    }
    xmlFreeNode(copia);
    return ultimo;
}

QByteArray serializar(xmlDocPtr doc, bool comDeclaracao, qsizetype tamanhoPrevisto)
{
    QByteArray r;
    r.reserve(tamanhoPrevisto);
    xmlSaveCtxtPtr ctx = xmlSaveToIO(escreverEm, fecharNada, &r, "UTF-8",
                                     XML_SAVE_NO_EMPTY | (comDeclaracao ? 0 : XML_SAVE_NO_DECL));
    xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    return r;
}

// The identifier the signature refers to: the first IdAttr attribute of docElement or of its
// descendants, in document order.
QByteArray identificador(xmlNodePtr no, const QByteArray& atributo)
{
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (const xmlChar* valor = valorAtributo(no, X(atributo.constData())))
            return QByteArray(reinterpret_cast<const char*>(valor));
        const QByteArray r = identificador(no->children, atributo);
        if (!r.isNull()) return r;
    }
    return QByteArray();
}

QByteArray nomeQualificado(xmlNodePtr no)
{
    QByteArray nome(reinterpret_cast<const char*>(no->name));
    if (no->ns && no->ns->prefix) nome = QByteArray(reinterpret_cast<const char*>(no->ns->prefix)) + ':' + nome;
    return nome;
}

// Byte offset of the end tag of the first element named 'nome' in the source text, or -1 when
// the text has constructs where a tag name could hide (comments, CDATA, instructions) or the
// element closes itself. The source was parsed as is, so tags in it are real tags.
qsizetype fimDoElemento(const QByteArray& xml, const QByteArray& nome)
{
    // One pass over the tags ('<' found with memchr: this runs for every document signed).
    const char* const inicio = xml.constData();
    const char* const fim = inicio + xml.size();
    const qsizetype n = nome.size();
    auto ehFimDeNome = [&](const char* q) { return q < fim && (*q == '>' || *q == '/' || *q == ' ' || *q == '\t'); };
    auto ehNome = [&](const char* q) {
        return fim - q >= n && std::memcmp(q, nome.constData(), static_cast<size_t>(n)) == 0 && ehFimDeNome(q + n);
    };
    int nivel = 0;
    for (const char* p = static_cast<const char*>(std::memchr(inicio, '<', xml.size())); p;
         p = static_cast<const char*>(std::memchr(p + 1, '<', static_cast<size_t>(fim - p - 1)))) {
        if (p + 1 >= fim) return -1;
        const char c = p[1];
        if (c == '!') return -1; // comment, CDATA
        if (c == '?') {
            if (p - inicio >= 2) return -1; // an instruction past the declaration
            continue;
        }
        if (c == '/') {
            if (nivel > 0 && ehNome(p + 2) && --nivel == 0) return p - inicio;
            continue;
        }
        if (!ehNome(p + 1)) continue;
        const char* fimTag = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(fim - p)));
        if (!fimTag) return -1;
        if (fimTag[-1] == '/') {
            if (nivel == 0) return -1; // <nome/>: nowhere to put a child without rewriting the tag
            continue;
        }
        ++nivel;
    }
    return -1;
}

QByteArray serializarNo(xmlNodePtr no)
{
    QByteArray r;
    xmlSaveCtxtPtr ctx = xmlSaveToIO(escreverEm, fecharNada, &r, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL);
    xmlSaveTree(ctx, no);
    xmlSaveClose(ctx);
    return r;
}

// Compiled schemas, kept per file while the file does not change.
class CacheSchemas {
public:
    struct Entrada {
        QDateTime data;
        std::shared_ptr<xmlSchema> schema;
    };

    std::shared_ptr<xmlSchema> obter(const QString& caminho, QString& MsgErro)
    {
        const QDateTime data = QFileInfo(caminho).lastModified();
        std::lock_guard g(m_trava);
        auto it = m_schemas.find(caminho);
        if (it != m_schemas.end() && it->second.data == data) return it->second.schema;
        QString erro;
        xmlSchemaParserCtxtPtr ctx = xmlSchemaNewParserCtxt(caminho.toLocal8Bit().constData());
        if (!ctx) {
            MsgErro = QStringLiteral("Error: não foi possivel criar um contexto de validação para o Schema");
            return nullptr;
        }
        xmlSchemaSetParserStructuredErrors(ctx, guardar, &erro);
        xmlSchemaPtr schema = xmlSchemaParse(ctx);
        xmlSchemaFreeParserCtxt(ctx);
        if (!schema) {
            MsgErro = QStringLiteral("Erro: Schema inválido") + erro;
            return nullptr;
        }
        auto compartilhado = std::shared_ptr<xmlSchema>(schema, xmlSchemaFree);
        m_schemas[caminho] = Entrada {data, compartilhado};
        return compartilhado;
    }

    // Keeps the first error of the library as " --> code - message".
    static void guardar(void* dados, xmlError* e)
    {
        auto* destino = static_cast<QString*>(dados);
        if (destino->isEmpty() && e)
            *destino = QStringLiteral(" --> %1 - %2").arg(e->code).arg(QString::fromUtf8(e->message).trimmed());
    }

private:
    std::mutex m_trava;
    std::map<QString, Entrada> m_schemas;
};

CacheSchemas& cacheSchemas()
{
    static CacheSchemas cache;
    return cache;
}

// An identifier or IdSignature the template can take as it is (the tree would escape or reorder
// anything else).
bool simples(QByteArrayView s)
{
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == '.';
    });
}

bool idSignatureSimples(const QString& IdSignature)
{
    if (IdSignature.isEmpty()) return true;
    const QByteArray s = IdSignature.toUtf8();
    return s.startsWith(" Id=\"") && s.endsWith('"') && s.size() > 6 && simples(QByteArrayView(s).sliced(5, s.size() - 6));
}

// Letters, digits, '+', '/' and '=' only: a text its canonical form leaves as it is.
bool soBase64(QByteArrayView s)
{
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=';
    });
}

// A digest fed in pieces: the signed part's canonical form as it is written.
class Resumo {
public:
    explicit Resumo(TSSLDgst digest)
        : m_ctx(EVP_MD_CTX_new())
    {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx, digestOpenSSL(digest), nullptr) != 1) {
            EVP_MD_CTX_free(m_ctx);
            throw VIROrEZoZevuverev(QStringLiteral("Erro ao inicializar Digest"));
        }
    }
    ~Resumo() { EVP_MD_CTX_free(m_ctx); }
    Resumo(const Resumo&) = delete;
    Resumo& operator=(const Resumo&) = delete;
    void acrescentar(const char* dados, qsizetype n)
    {
        EVP_DigestUpdate(m_ctx, dados, static_cast<size_t>(n));
        m_bytes += n;
    }
    qsizetype bytes() const { return m_bytes; }
    QByteArray base64()
    {
        unsigned char valor[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(m_ctx, valor, &n);
        return QByteArray(reinterpret_cast<const char*>(valor), static_cast<qsizetype>(n)).toBase64();
    }

private:
    EVP_MD_CTX* m_ctx;
    qsizetype m_bytes = 0;
};

// Puts 'valor' between the empty start and end tags of 'nome' in the template.
void preencher(QByteArray& modelo, const char* nome, const QByteArray& valor)
{
    const QByteArray vazio = QByteArray("<") + nome + "></" + nome + '>';
    const qsizetype p = modelo.indexOf(vazio);
    if (p >= 0) modelo.insert(p + vazio.indexOf("</"), valor);
}

// The text with 'elemento' put in at 'posicao', in one buffer (no copies of the two sides: a large
// document's text is as much memory again, new to the first document a process signs).
QByteArray inserido(const QByteArray& xml, qsizetype posicao, const QByteArray& elemento)
{
    QByteArray resultado;
    resultado.reserve(xml.size() + elemento.size());
    resultado.append(xml.constData(), posicao);
    resultado.append(elemento);
    resultado.append(xml.constData() + posicao, xml.size() - posicao);
    return resultado;
}

} // namespace

// Signing straight from the text, for the documents this program writes (see c14n_texto.h): the
// canonical forms come from one pass over the bytes, and the signature is written into the text
// as the tree path would write it. Null when the text is not one of those: the tree decides.
std::optional<QByteArray> TDFeSSLXmlSignLibXml2::AssinarTexto(const QByteArray& xml, const QString& docElement,
                                                              const QString& IdSignature, const QString& IdAttr)
{
    const QByteArray nomeAlvo = semPrefixo(docElement);
    const QByteArray atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8();
    if (!simples(atributo) || atributo == "xmlns" || !idSignatureSimples(IdSignature)) return std::nullopt;
    C14NTexto doc;
    const std::string_view nomeAlvoV(nomeAlvo.constData(), static_cast<size_t>(nomeAlvo.size()));
    if (!doc.Ler(xml, nomeAlvoV, std::string_view(atributo.constData(), static_cast<size_t>(atributo.size()))))
        return std::nullopt;
    // A signature already there is taken out by the tree path.
    if (doc.TemSignature()) return std::nullopt;
    const C14NTexto::Elemento* alvo = doc.Alvo();
    if (!alvo || alvo->inicioFim < 0) return std::nullopt;
    // The tree path puts the signature where its quick look for the end tag finds it, and writes
    // the whole tree out where that look is unsure. Without comments, instructions or a '>' inside
    // a value (the direct reading takes none of the first two) that look finds the true end tag;
    // with such a value, the same place or the tree decides.
    if (doc.TemMaiorEmValor()) {
        const char* const nome = xml.constData() + alvo->inicioTag + 1;
        qsizetype tamanhoNome = 0;
        while (!std::strchr(" \t/>", nome[tamanhoNome]))
            ++tamanhoNome;
        if (fimDoElemento(xml, QByteArray(nome, tamanhoNome)) != alvo->inicioFim) return std::nullopt;
    }

    // The identifier: the first element carrying the attribute from docElement on, without
    // leaving docElement's parent (as the tree path looks for it).
    std::string_view uri;
    for (const C14NTexto::Elemento& e : doc.Elementos())
        if (e.id.data() && e.inicioTag >= alvo->inicioTag && (alvo->fimPai < 0 || e.inicioTag < alvo->fimPai)) {
            uri = e.id;
            break;
        }
    Resumo resumo(FpDFeSSL.SSLDgst);
    if (uri.empty()) {
        resumo.acrescentar(doc.Documento().constData(), doc.Documento().size());
    } else {
        if (!simples(QByteArrayView(uri.data(), static_cast<qsizetype>(uri.size())))) return std::nullopt;
        const C14NTexto::Elemento* assinado = nullptr;
        for (const C14NTexto::Elemento& e : doc.Elementos())
            if (e.id == uri) {
                if (assinado) return std::nullopt;
                assinado = &e;
            }
        // Digested in its two pieces: the signed part is most of the document as a rule, and a
        // copy of it would be that much more memory touched.
        const QByteArray topo = doc.TopoDaSubarvore(*assinado);
        const QByteArrayView resto = doc.RestoDaSubarvore(*assinado);
        resumo.acrescentar(topo.constData(), topo.size());
        resumo.acrescentar(resto.data(), resto.size());
    }
    if (resumo.bytes() == 0) return std::nullopt;
    return completarTexto(xml, uri, resumo.base64(), alvo->inicioFim, IdSignature);
}

// The signature of the text signed straight from it, its digest taken: SignedInfo signed, the
// element written and put in before the end tag at 'fimAlvo'.
std::optional<QByteArray> TDFeSSLXmlSignLibXml2::completarTexto(const QByteArray& xml, std::string_view uri,
                                                                const QByteArray& digest, qsizetype fimAlvo,
                                                                const QString& IdSignature)
{
    QByteArray modelo = SignatureElement(QString::fromUtf8(uri.data(), static_cast<qsizetype>(uri.size())), true, IdSignature,
                                         FpDFeSSL.SSLDgst)
                            .toUtf8();
    preencher(modelo, "DigestValue", digest);
    C14NTexto assinatura;
    if (!assinatura.Ler(modelo, "SignedInfo", {}) || !assinatura.Alvo()) return std::nullopt;
    const QByteArray valorAssinatura = FpDFeSSL.CalcHash(assinatura.Subarvore(*assinatura.Alvo()), FpDFeSSL.SSLDgst, outBase64, true);
    const QByteArray certificado = FpDFeSSL.DadosCertificado().DERBase64.toLatin1();
    // Written as the tree path writes the element: empty elements opened and closed, the
    // namespace first, the one attribute after it; for this template that is its canonical form.
    // Base64 is its own canonical text, so the two values go straight into the canonical form just
    // read (reading the template again went over the whole certificate once more); a value with
    // anything else in it is written by reading the filled template.
    QByteArray elemento;
    if (soBase64(valorAssinatura) && soBase64(certificado)) {
        elemento = assinatura.Documento();
        preencher(elemento, "SignatureValue", valorAssinatura);
        preencher(elemento, "X509Certificate", certificado);
    } else {
        preencher(modelo, "SignatureValue", valorAssinatura);
        preencher(modelo, "X509Certificate", certificado);
        if (!assinatura.Ler(modelo, {}, {})) return std::nullopt;
        elemento = assinatura.Documento();
    }

    return inserido(xml, fimAlvo, elemento);
}

// A writer's own text: the digest from its record, the rest as straight from the text. Null where
// the record leaves the text to be read (the reading then decides as for any text).
std::optional<QByteArray> TDFeSSLXmlSignLibXml2::AssinarRegistrado(const QByteArray& xml, QStringView texto,
                                                                   const RegistroCanonico& registro,
                                                                   const QString& docElement, const QString& IdSignature,
                                                                   const QString& IdAttr)
{
    const QByteArray nomeAlvo = semPrefixo(docElement);
    const QByteArray atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8();
    if (!simples(atributo) || atributo == "xmlns" || !idSignatureSimples(IdSignature)) return std::nullopt;
    C14NDoGerador doc;
    if (!doc.Ler(xml, texto, registro, std::string_view(nomeAlvo.constData(), static_cast<size_t>(nomeAlvo.size())),
                 std::string_view(atributo.constData(), static_cast<size_t>(atributo.size()))))
        return std::nullopt;
    const std::string_view uri = doc.Id();
    if (!simples(QByteArrayView(uri.data(), static_cast<qsizetype>(uri.size())))) return std::nullopt;
    Resumo resumo(FpDFeSSL.SSLDgst);
    doc.Subarvore([&resumo](const char* dados, qsizetype n) { resumo.acrescentar(dados, n); });
    return completarTexto(xml, uri, resumo.base64(), doc.FimDoAlvo(), IdSignature);
}

// Appends the signature as the last child of 'alvo', filled in: 'digest' (base64, of the canonical
// form of what 'uri' names), the signature of SignedInfo in its place in 'doc' (its
// canonical form takes the namespaces and xml:* attributes of alvo and its ancestors) and the
// certificate.
xmlNodePtr TDFeSSLXmlSignLibXml2::adicionarAssinatura(xmlDocPtr doc, xmlNodePtr alvo, const QString& uri,
                                                      const QByteArray& digest, const QString& IdSignature)
{
    const QByteArray modelo = SignatureElement(uri, true, IdSignature, FpDFeSSL.SSLDgst).toUtf8();
    xmlNodePtr assinatura = adicionarModelo(doc, alvo, modelo);

    xmlNodePtr noDigest = buscar(assinatura, "DigestValue");
    if (!noDigest) throw VIROrEZoZevuverev(QStringLiteral("Node DigestValue não encontrado"));
    xmlNodeSetContent(noDigest, X(digest.constData()));

    xmlNodePtr signedInfo = buscar(assinatura, "SignedInfo");
    if (!signedInfo) throw VIROrEZoZevuverev(QStringLiteral("Node SignedInfo não encontrado"));
    const QByteArray valor = FpDFeSSL.CalcHash(canonico(doc, signedInfo, nullptr), FpDFeSSL.SSLDgst, outBase64, true);
    xmlNodePtr noValor = buscar(assinatura, "SignatureValue");
    if (!noValor) throw VIROrEZoZevuverev(QStringLiteral("Node SignatureValue não encontrado"));
    xmlNodeSetContent(noValor, X(valor.constData()));

    xmlNodePtr noCertificado = buscar(assinatura, "X509Certificate");
    if (!noCertificado) throw VIROrEZoZevuverev(QStringLiteral("Node X509Certificate não encontrado"));
    xmlNodeSetContent(noCertificado, X(FpDFeSSL.DadosCertificado().DERBase64.toLatin1().constData()));
    return assinatura;
}

namespace {

// An element's shell for the signature's own small tree: its name, its namespace declarations and
// its xml:* attributes, which is all the canonical form of SignedInfo reads from the elements
// around it.
xmlNodePtr casca(xmlDocPtr doc, xmlNodePtr pai, xmlNodePtr original)
{
    xmlNodePtr no = xmlNewDocNode(doc, nullptr, original->name, nullptr);
    if (!no) throw std::bad_alloc();
    if (pai)
        xmlAddChild(pai, no);
    else
        xmlDocSetRootElement(doc, no);
    no->nsDef = xmlCopyNamespaceList(original->nsDef);
    for (xmlAttr* a = original->properties; a; a = a->next)
        if (a->ns && a->ns->prefix && xmlStrEqual(a->ns->prefix, X("xml"))) {
            xmlChar* valor = xmlNodeListGetString(original->doc, a->children, 1);
            xmlSetNsProp(no, xmlSearchNs(doc, no, X("xml")), a->name, valor);
            xmlFree(valor);
        }
    return no;
}

struct LiberarLeitor {
    void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

} // namespace

// The tree path's result without the tree: a reader walks the text once and frees each subtree
// behind it, the signed element's canonical form is written node by node as it passes, and the
// signature is built in a small tree of its own (shells of docElement and its ancestors). The
// canonical form goes into the digest as it is written. A large document then touches no more new
// memory than the result, where its tree took some fifteen times its size in small blocks: memory
// the first document a process signs touched for the first time, at several times the cost of the
// signing itself. Null for whatever that one walk cannot settle as the tree would (a signature already
// there, an identifier that is not unique, no identifier, anything the parser refuses...): the
// tree decides and reports.
std::optional<QByteArray> TDFeSSLXmlSignLibXml2::AssinarEmFluxo(const QByteArray& xml, const QString& docElement,
                                                                const QString& IdSignature, const QString& IdAttr)
{
    const QByteArray nomeAlvo = semPrefixo(docElement);
    if (nomeAlvo.isEmpty()) return std::nullopt;
    const QByteArray atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8();
    InicializarLibXml2();
    // The options the tree path parses with: what one refuses, the other refuses.
    std::unique_ptr<xmlTextReader, LiberarLeitor> leitor(
        xmlReaderForMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
    if (!leitor) return std::nullopt;
    xmlTextReaderSetErrorHandler(
        leitor.get(), [](void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {},
        nullptr);

    XmlDocPtr assinaturaDoc(xmlNewDoc(X("1.0")));
    xmlNodePtr alvo = nullptr; // docElement's shell in assinaturaDoc
    QByteArray nomeQualificadoAlvo;
    int nivelAlvo = -1; // depth of docElement; -2 once its parent is closed
    QByteArray uri; // the identifier, once found
    bool achouUri = false;
    xmlNodePtr assinado = nullptr; // the element it names, while it is being read
    bool assinadoLido = false;
    std::vector<QByteArray> outrosIds; // identifiers seen where the signed one was not looked for
    Resumo resumo(FpDFeSSL.SSLDgst);
    std::optional<C14NPorNos> canonicoAssinado;
    bool raiz = false;
    int r;
    try {
        while ((r = xmlTextReaderRead(leitor.get())) == 1) {
            xmlNodePtr no = xmlTextReaderCurrentNode(leitor.get());
            const int tipo = xmlTextReaderNodeType(leitor.get());
            if (!no) return std::nullopt;
            if (tipo == XML_READER_TYPE_DOCUMENT_TYPE) return std::nullopt;
            const int nivel = xmlTextReaderDepth(leitor.get());
            if (tipo == XML_READER_TYPE_END_ELEMENT) {
                if (nivelAlvo >= 0 && nivel < nivelAlvo) nivelAlvo = -2;
                if (assinado) {
                    canonicoAssinado->Fechar(no);
                    if (no == assinado) {
                        assinado = nullptr;
                        assinadoLido = true;
                    }
                }
                continue;
            }
            if (tipo != XML_READER_TYPE_ELEMENT) {
                if (assinado)
                    canonicoAssinado->Outro(no);
                else if (no->type == XML_ENTITY_REF_NODE || no->type == XML_ENTITY_NODE)
                    return std::nullopt;
                continue;
            }
            if (nivel == 0) {
                if (raiz) return std::nullopt;
                raiz = true;
            }
            if (ehSignature(no)) return std::nullopt; // the tree takes an old signature out
            if (nivelAlvo == -1 && mesmoNome(no, nomeAlvo)) {
                std::vector<xmlNodePtr> linha;
                for (xmlNodePtr n = no; n && n->type == XML_ELEMENT_NODE; n = n->parent)
                    linha.push_back(n);
                for (auto it = linha.rbegin(); it != linha.rend(); ++it)
                    alvo = casca(assinaturaDoc.get(), alvo, *it);
                nomeQualificadoAlvo = nomeQualificado(no);
                nivelAlvo = nivel;
            }
            const bool vazio = xmlTextReaderIsEmptyElement(leitor.get()) == 1;
            if (const xmlChar* valor = valorAtributo(no, X(atributo.constData()))) {
                const QByteArray id(reinterpret_cast<const char*>(valor));
                if (!achouUri && nivelAlvo >= 0 && nivel >= nivelAlvo) {
                    // The identifier the tree takes: the first at or after docElement, inside its
                    // parent. The root signed is the whole document, with what lies around it.
                    if (nivel == 0) return std::nullopt;
                    uri = id;
                    achouUri = true;
                    assinado = no;
                    canonicoAssinado.emplace([&resumo](const char* d, qsizetype n) { resumo.acrescentar(d, n); });
                    canonicoAssinado->Abrir(no, true);
                    if (vazio) {
                        canonicoAssinado->Fechar(no);
                        assinado = nullptr;
                        assinadoLido = true;
                    }
                    continue;
                }
                if (achouUri && id == uri) return std::nullopt; // not unique
                if (!achouUri) outrosIds.push_back(id);
            }
            if (assinado) {
                canonicoAssinado->Abrir(no, false);
                if (vazio) canonicoAssinado->Fechar(no);
            }
        }
    } catch (const Erro&) {
        return std::nullopt;
    }
    if (r != 0 || !alvo || !assinadoLido || uri.isEmpty()) return std::nullopt;
    if (std::find(outrosIds.begin(), outrosIds.end(), uri) != outrosIds.end()) return std::nullopt;
    const qsizetype fim = fimDoElemento(xml, nomeQualificadoAlvo);
    if (fim < 0) return std::nullopt;

    canonicoAssinado->Terminar();
    if (resumo.bytes() == 0) return std::nullopt;
    xmlNodePtr assinatura = adicionarAssinatura(assinaturaDoc.get(), alvo, QString::fromUtf8(uri), resumo.base64(), IdSignature);
    return inserido(xml, fim, serializarNo(assinatura));
}

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL)
    : TDFeSSLXmlSignClass(ADFeSSL)
{
    InicializarLibXml2();
}

QByteArray TDFeSSLXmlSignLibXml2::AssinarDoGerador(const QByteArray& ConteudoXML, QStringView texto,
                                                   const RegistroCanonico& registro, const QString& docElement,
                                                   const QString& infElement, const QString& SignatureNode,
                                                   const QString& SelectionNamespaces, const QString& IdSignature,
                                                   const QString& IdAttr)
{
    // Only the text as the writer left it: one Assinar would change first (a declaration other
    // than UTF-8, line breaks) goes the usual way.
    if (!ConteudoXML.startsWith("<?") && !ConteudoXML.contains('\n') && !ConteudoXML.contains('\r')) {
        FpDFeSSL.CarregarCertificadoSeNecessario();
        if (std::optional<QByteArray> r = AssinarRegistrado(ConteudoXML, texto, registro, docElement, IdSignature, IdAttr))
            return *std::move(r);
    }
    return Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr);
}

QByteArray TDFeSSLXmlSignLibXml2::Assinar(const QByteArray& ConteudoXML, const QString& docElement,
                                          const QString& infElement, const QString&, const QString&,
                                          const QString& IdSignature, const QString& IdAttr)
{
    QByteArray xml = ConteudoXML;
    const bool comDeclaracao = declaraUTF8(xml);
    if (!comDeclaracao && xml.trimmed().startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        if (fim >= 0) xml.remove(0, fim + 2);
    }
    // Line breaks go before signing: the text returned is then exactly the text signed.
    if (xml.contains('\n') || xml.contains('\r')) xml.removeIf(ehQuebraDeLinha);

    FpDFeSSL.CarregarCertificadoSeNecessario();
    if (std::optional<QByteArray> direto = AssinarTexto(xml, docElement, IdSignature, IdAttr)) return *std::move(direto);
    // A text that may hold a signature already (taken out by the tree, which the walk leaves to
    // it once it meets one, near the end as a rule) goes straight to the tree: walking it first
    // would cost as much again.
    if (!xml.contains("Signature"))
        if (std::optional<QByteArray> lido = AssinarEmFluxo(xml, docElement, IdSignature, IdAttr)) return *std::move(lido);
    return AssinarArvore(xml, comDeclaracao, docElement, infElement, IdSignature, IdAttr);
}

namespace {
// Room on the heap for the tree of a document of 'tamanho' bytes, which takes some fifteen times
// that in small blocks, marked for 2 MB pages. The program's heap starts with such room for the
// common documents (base/memoria.h); a larger one grew the heap 4 KB page by page, each page new
// memory the kernel stops the program for, and the first such document a process signed cost tens
// of times its floor. Memory already touched is taken first, so later documents pay only the calls.
void reservarParaArvore(qsizetype tamanho)
{
    constexpr std::size_t mega = std::size_t(1) << 20;
    const std::size_t preciso = static_cast<std::size_t>(tamanho) * 16;
    if (preciso > 64 * mega) reservarNoHeap(preciso, true);
}
} // namespace

QByteArray TDFeSSLXmlSignLibXml2::AssinarArvore(const QByteArray& xml, bool comDeclaracao, const QString& docElement,
                                                const QString& infElement, const QString& IdSignature,
                                                const QString& IdAttr)
{
    reservarParaArvore(xml.size());
    QString erro;
    // The parsed nodes are only read (an old signature is taken out whole, the new one is built
    // from nodes of its own): their short texts can live inside them.
    XmlDocPtr doc = LerXmlExternoSomenteLeitura(xml, &erro);
    if (!doc) throw VIROrEZoZevuverev(erroInterpretar(erro));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());

    bool havia = false;
    if (xmlNodePtr antiga = acharSignature(raiz, infElement)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
        havia = true;
    }
    xmlNodePtr alvo = buscar(raiz, semPrefixo(docElement));
    const QByteArray atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8();
    const QString uri = alvo ? QString::fromUtf8(identificador(alvo, atributo)) : QString();

    xmlNodePtr assinado = nullptr; // null: the whole document
    if (!uri.isEmpty()) {
        // The element the reference names: the one carrying that identifier.
        QList<xmlNodePtr> achados;
        elementosComId(raiz, X(atributo.constData()), uri.toUtf8(), achados);
        if (achados.size() != 1) throw VIROrEZoZevuverev(QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
        assinado = achados.first() == raiz ? nullptr : achados.first();
    }
    // The canonical form goes into the digest as it is written, never held whole: beside the tree,
    // it and the copies of the text were memory the first document of a process touched for the
    // first time, at more than the cost of the work done in it.
    Resumo resumo(FpDFeSSL.SSLDgst);
    if (CanonicalizarC14N(doc.get(), assinado, [&resumo](const char* d, qsizetype n) { resumo.acrescentar(d, n); }) == 0)
        throw VIROrEZoZevuverev(QStringLiteral("Erro ao aplicar transformação C14N"));
    xmlNodePtr assinatura = adicionarAssinatura(doc.get(), alvo, uri, resumo.base64(), IdSignature);

    // The signature goes into the source text right before the end tag of docElement: the rest of
    // the text is what was parsed and signed, so it needs no rewriting. Where the end tag cannot
    // be told for sure (an old signature was taken out, comments...), the tree is written out.
    const qsizetype fim = havia ? -1 : fimDoElemento(xml, nomeQualificado(alvo));
    if (fim >= 0) {
        // The tree is freed before the result is written, which then takes the memory the tree
        // touched rather than as much new memory as the document.
        const QByteArray elemento = serializarNo(assinatura);
        doc.reset();
        return inserido(xml, fim, elemento);
    }
    QByteArray resultado = serializar(doc.get(), comDeclaracao, xml.size() + 4096);
    resultado.removeIf(ehQuebraDeLinha);
    return resultado;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QByteArray& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    MsgErro.clear();
    QString erro;
    XmlDocPtr doc = LerXmlExterno(ConteudoXML, &erro);
    if (!doc) {
        MsgErro = erroInterpretar(erro);
        return false;
    }
    std::shared_ptr<xmlSchema> schema = cacheSchemas().obter(ArqSchema, MsgErro);
    if (!schema) return false;
    xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema.get());
    if (!ctx) {
        MsgErro = QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema");
        return false;
    }
    QString erroValidacao;
    xmlSchemaSetValidStructuredErrors(ctx, CacheSchemas::guardar, &erroValidacao);
    const int r = xmlSchemaValidateDoc(ctx, doc.get());
    xmlSchemaFreeValidCtxt(ctx);
    if (r == 0) return true;
    MsgErro = erroValidacao.isEmpty() ? QStringLiteral("Erro indefinido, ao validar o Documento com o Schema")
                                      : erroValidacao;
    return false;
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const QByteArray& ConteudoXML, QString& MsgErro,
                                                const QString& infElement, const QString&, const QString&,
                                                const QString&, const QString& IdAttr)
{
    MsgErro.clear();
    struct Descarregar {
        TDFeSSL& ssl;
        ~Descarregar() { ssl.DescarregarCertificado(); }
    } descarregar {FpDFeSSL};

    QString erro;
    XmlDocPtr doc = LerXmlExterno(ConteudoXML, &erro);
    if (!doc) {
        MsgErro = erroInterpretar(erro);
        return false;
    }
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNodePtr assinatura = acharSignature(raiz, infElement);
    if (!assinatura) {
        MsgErro = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
        return false;
    }
    xmlNodePtr signedInfo = buscar(assinatura, "SignedInfo");
    xmlNodePtr referencia = buscar(signedInfo, "Reference");
    int referencias = 0;
    for (xmlNodePtr no = signedInfo ? signedInfo->children : nullptr; no; no = no->next)
        if (mesmoNome(no, "Reference")) ++referencias;
    if (!signedInfo || !referencia || referencias != 1) {
        MsgErro = QStringLiteral("Erro: a assinatura deve ter exatamente uma referência");
        return false;
    }
    QByteArray uri;
    if (xmlChar* u = xmlGetNoNsProp(referencia, X("URI"))) {
        uri = reinterpret_cast<const char*>(u);
        xmlFree(u);
    }
    QByteArray metodo;
    if (xmlNodePtr m = buscar(signedInfo, "SignatureMethod")) {
        if (xmlChar* a = xmlGetNoNsProp(m, X("Algorithm"))) {
            metodo = "SignatureMethod Algorithm=\"" + QByteArray(reinterpret_cast<const char*>(a)) + '"';
            xmlFree(a);
        }
    }
    TSSLDgst digest;
    try {
        digest = GetSignDigestAlgorithm(metodo);
    } catch (const Erro& e) {
        MsgErro = e.mensagem();
        return false;
    }

    // The signed part: the one element carrying the referenced identifier, which must also be the
    // element readers take as infElement; the signature itself is left out (enveloped).
    xmlNodePtr assinado = nullptr;
    if (!uri.isEmpty()) {
        const QByteArray id = uri.startsWith('#') ? uri.mid(1) : QByteArray();
        QList<xmlNodePtr> achados;
        const QByteArray atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8();
        if (!id.isEmpty()) elementosComId(raiz, X(atributo.constData()), id, achados);
        if (achados.size() != 1) {
            MsgErro = QStringLiteral("Erro: a referência \"%1\" da assinatura não aponta para um único elemento")
                          .arg(QString::fromUtf8(uri));
            return false;
        }
        assinado = achados.first();
        const QByteArray nome = semPrefixo(infElement);
        if (!nome.isEmpty() && buscar(raiz, nome) != assinado) {
            MsgErro = QStringLiteral("Erro: a referência \"%1\" da assinatura não é o elemento \"%2\"")
                          .arg(QString::fromUtf8(uri), infElement);
            return false;
        }
    }
    try {
        const QByteArray canonicoAssinado = canonico(doc.get(), assinado, assinatura);
        const QByteArray digestValue = QByteArray::fromBase64(conteudo(buscar(referencia, "DigestValue")).trimmed());
        if (digestValue.isEmpty() || !FpDFeSSL.ValidarHash(canonicoAssinado, digest, digestValue, false)) {
            MsgErro = QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado").arg(infElement);
            return false;
        }
        const QByteArray certificado = conteudo(buscar(assinatura, "X509Certificate")).trimmed();
        if (!FpDFeSSL.CarregarCertificadoPublico(certificado)) {
            MsgErro = QStringLiteral("Erro ao ler <X509Data> da Assinatura");
            return false;
        }
        const QByteArray valor = QByteArray::fromBase64(conteudo(buscar(assinatura, "SignatureValue")).simplified());
        if (valor.isEmpty()) return false;
        return FpDFeSSL.ValidarHash(canonico(doc.get(), signedInfo, nullptr), digest, valor, true);
    } catch (const Erro& e) {
        MsgErro = e.mensagem();
        return false;
    }
}

} // namespace quorel
