#include "fiscal/core/xml/xml_seguro.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <new>

namespace quorel {

void LiberarXmlDoc::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

void InicializarLibXml2()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        xmlInitParser();
        // A signed or validated document of some hundred items builds a tree of megabytes of small
        // blocks. By default the C library hands that memory back to the system after each
        // document and takes it again, page by page, for the next one, which costs several times
        // the parsing itself: keep freed memory in the process instead. The threshold is past
        // what the largest document takes (the tree of 10,000 items and its copies reach some
        // hundreds of MB): under a threshold such a document outgrew, its memory was handed back
        // and faulted in again for the next one, at many times the cost of the work itself.
        // What stays is never more than the largest document's peak.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
        // Schemas and documents may name outside addresses: only local files are ever read.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

namespace {
// The text handed to the parser piece by piece, where it lies. Parsing from memory copies the
// whole text into a buffer of the library's first, as much memory again as the document: new
// memory to the first large document a process reads, which costs many times the work done in it.
struct Fonte {
    const char* dados;
    qsizetype resta;
};

int lerFonte(void* contexto, char* destino, int tamanho)
{
    Fonte& f = *static_cast<Fonte*>(contexto);
    const int n = static_cast<int>(std::min<qsizetype>(tamanho, f.resta));
    std::memcpy(destino, f.dados, static_cast<size_t>(n));
    f.dados += n;
    f.resta -= n;
    return n;
}

struct LiberarContexto {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

XmlDocPtr lerXml(const QByteArray& xml, QString* Erro, int extras)
{
    InicializarLibXml2();
    xmlResetLastError();
    // No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading, no network, no messages on
    // the console (the caller reports them).
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | extras;
    XmlDocPtr doc;
    if (!xml.isEmpty()) { // an empty text is no document, and no parser error either
        std::unique_ptr<xmlParserCtxt, LiberarContexto> contexto(xmlNewParserCtxt());
        if (!contexto) throw std::bad_alloc();
        Fonte fonte {xml.constData(), xml.size()};
        doc.reset(xmlCtxtReadIO(contexto.get(), lerFonte, nullptr, &fonte, nullptr, "UTF-8", opcoes));
    }
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        if (Erro) {
            Erro->clear();
            if (const xmlError* e = xmlGetLastError(); e && e->code != XML_ERR_OK)
                *Erro = QStringLiteral(" --> %1 - %2").arg(e->code).arg(QString::fromUtf8(e->message).trimmed());
        }
        return nullptr;
    }
    if (doc->intSubset || doc->extSubset) {
        if (Erro) *Erro = QStringLiteral(" --> DOCTYPE não é aceito em documentos fiscais");
        return nullptr;
    }
    return doc;
}
} // namespace

XmlDocPtr LerXmlExterno(const QByteArray& xml, QString* Erro)
{
    return lerXml(xml, Erro, 0);
}

XmlDocPtr LerXmlExternoSomenteLeitura(const QByteArray& xml, QString* Erro)
{
    return lerXml(xml, Erro, XML_PARSE_COMPACT);
}

} // namespace quorel
