#pragma once
// Small text-level XML pieces the processed-document wrappers of the transport documents share:
// texts from the authority's answer placed as character data, and elements cut from a document
// held as text (the wrappers keep the signed document byte for byte, so they do not re-parse it).
#include <QString>

namespace quorel::textoxml {

// Markup characters escaped and the characters XML 1.0 cannot carry dropped, so no answer text
// breaks the document it is placed in.
QString escapar(const QString& s);
// <tag>escaped value</tag>
QString elemento(const char* tag, const QString& valor);
// The text between the first opening tag of the element (attributes allowed) and its closing tag;
// empty when either is missing.
QString conteudo(const QString& xml, const QString& tag);
// From the first `de` up to (not including) the next `ate`; empty when either is missing.
QString trecho(const QString& xml, const QString& de, const QString& ate);
// The text between the first `abre` and the next `fecha`, both left out; empty when either is
// missing.
QString entre(const QString& xml, const QString& abre, const QString& fecha);
// The trimmed text without its XML declaration.
QString semDeclaracao(const QString& xml);

} // namespace quorel::textoxml
