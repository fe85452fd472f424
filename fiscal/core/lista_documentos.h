#pragma once
// What the document lists of every family (NF-e notes, CT-e documents) share when they read a
// text holding several documents, and when they write into a stream again.
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace quorel {

// Splits a text holding one or more documents (alone, or inside their processed wrapper) into one
// text per document. Each piece ends exactly at the document's closing tag AFechamento, or at the
// wrapper that closes after it (one of AEnvelopes) when that wrapper closes before the next
// document opens (AAbertura): nothing of the next document is carried into a piece.
QStringList DividirDocumentos(const QString& ATexto, const QString& AFechamento, const QString& AAbertura,
                              const QStringList& AEnvelopes);

// Empties a buffer or a file before it is written again from its start.
void EsvaziarStream(QIODevice& AStream);

} // namespace quorel
