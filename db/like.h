#pragma once
// Typed text inside a LIKE pattern. Every search that puts what the operator typed into a LIKE
// writes it with ESCAPE '\' and passes the text through literalLike, so its own '%', '_' and '\'
// match themselves: a search for "50%" finds "50%", and "_" alone finds no product but one named so.
#include <QString>

namespace quorel {

QString literalLike(const QString& texto);

} // namespace quorel
