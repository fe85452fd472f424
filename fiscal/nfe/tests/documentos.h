#pragma once
// Test documents and the outside judge (xmllint with the official schemas).
#include "fiscal/nfe/document/nfe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace quorel::teste {

// A complete, schema-valid document of the model given (55 or 65), layout 4.00, with one item.
TNFe documentoBase(int modelo);
// Adds one item with its product filled (ICMS 00 under the regular regime) and returns it.
TDetCollectionItem& novoItem(TNFe& nfe, int nItem);
// Dummy signature values of the right types, so the whole NFe passes the schema before signing.
void assinaturaFicticia(TNFe& nfe);

// Runs xmllint against a schema of the NF-e package; empty when it accepts, else its messages.
QString validarEsquema(const QString& xml, const QString& esquema);
bool xmllintDisponivel();

// The text from the first 'abre' to the next 'fecha' after it (both included); empty when absent.
QString trecho(const QString& xml, const QString& abre, const QString& fecha, qsizetype de = 0);
// The det group of an item number.
QString itemXml(const QString& xml, int nItem);
// Names of the child elements of the first element 'grupo' found in xml, in order.
QStringList filhos(const QString& xml, const QString& grupo);

} // namespace quorel::teste
