#pragma once
// Shared helpers of the CT-e tests: the shared fixture folder, xmllint as judge, a flat view of an
// XML document, and filled documents of each model.
#include "fiscal/transport/cte/escrita.h"

#include <QStringList>

#include <functional>

namespace cte_teste {

QString compartilhado();
// The message of the failure the call raises, or "(nada levantado)" when it raises none.
QString mensagemDe(const std::function<void()>& f);
QString lerArquivo(const QString& caminho);

// Runs xmllint against a schema of the CT-e package; returns its complaints (empty when valid).
QString validar(const QString& xml, const QString& esquema);
// Validates the document against the schema of its model and its modal group against the modal's.
QString validarDocumento(const QString& xml, int modelo);

// Every element as "path=text" (leaves) and every attribute as "path@name=value", in document
// order; paths are element names joined by "/" from the root.
QStringList achatar(const QString& xml);
// True when some element of the document has this path (or ends with "/" + path).
bool temGrupo(const QStringList& plano, const QString& caminho);
// The text of the first element whose path ends with "/" + caminho.
QString valor(const QStringList& plano, const QString& caminho);

// A signature of the schema's types: the writer has no certificate; the component signs later.
void assinaturaDeTeste(quorel::cte::TCTe& m);

// The fixture document of the shared folder, typed into the model (layout 3.00).
void preencherFixture(quorel::cte::TCTe& m);
// A complete document of the model (57, 67 or 64) in the given layout, valid under 4.00.
void preencher(quorel::cte::TCTe& m, int modelo, double versao);

// Writes the document; the text is also read back into a new model and written again, and any
// difference is a test failure.
QString escrever(quorel::cte::TCTe& m, bool* ok = nullptr, QStringList* alertas = nullptr);
// The document read into a new model and written again.
QString reescrever(const QString& xml);
// Where two texts part, with some context of each.
QString primeiraDiferenca(const QString& a, const QString& b);

} // namespace cte_teste
