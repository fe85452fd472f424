#pragma once
// Shared helpers of the MDF-e tests: the shared fixture folder, xmllint and xmlsec1 as judges, a
// filled manifest of each modal and the writer's output.
#include "fiscal/transport/mdfe/mdfe.h"

#include <QStringList>

namespace mdfe_teste {

QString compartilhado();
// The road manifest of the shared fixtures, as text.
QString fixture();
// Runs xmllint against a schema of the MDF-e folder; returns its complaints (empty when valid).
QString validar(const QString& xml, const QString& esquema);
// A signature of the schema's types: the writer has no certificate; the component signs later.
void assinaturaDeTeste(quorel::mdfe::TMDFe& m);
// A 3.00 manifest of a carrier with a CT-e, its transport and cargo units and seals.
void preencher(quorel::mdfe::TMDFe& m, quorel::mdfe::TModalMDFe modal = quorel::mdfe::TModalMDFe::moRodoviario,
               double versao = 3);
QString escrever(quorel::mdfe::TMDFe& m, bool* ok = nullptr, QStringList* alertas = nullptr);
// xmlsec1's verdict on the signature of the element with this name (its Id attribute), with the
// key of the certificate the document carries; empty when valid.
QString xmlsecVerifica(const QString& xml, const QString& elementoId);

} // namespace mdfe_teste
