#include "fiscal/core/xml/xml_seguro.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <malloc.h>
#include <mutex>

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
XmlDocPtr lerXml(const QByteArray& xml, QString* Erro, int extras)
{
    InicializarLibXml2();
    xmlResetLastError();
    // No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading, no network, no messages on
    // the console (the caller reports them).
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | extras;
    XmlDocPtr doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, "UTF-8", opcoes));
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
