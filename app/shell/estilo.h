#pragma once
#include <QString>
#include <QStringList>

namespace quorel {
class Dialogos;

// Window styles: the program carries "Iceberg Classico" (Fusion with a cool blue palette); the
// other names of the list are known but not carried, so choosing one reports it and keeps the
// current look; any other text applies the system look ("Windows").
// Returns the style actually in force afterwards.
QString ConfiguraEstilo(const QString& Estilo, Dialogos* dialogos = nullptr);
QString estiloAtual();
// The names of the style list, in their order.
QStringList estilosConhecidos();

} // namespace quorel
