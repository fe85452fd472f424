#pragma once
// What the transport desks' windows share: the function-key buttons ("F2 |" above "Gravar"),
// an action whose failure (the engine's refusals, a check message) is shown instead of raised,
// and a lookup list of code and text read from the database.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace quorel {
class Conexao;
class Dialogos;
}

namespace quorel::transporte {

QPushButton* botaoTecla(const QString& tecla, const QString& texto, QWidget* pai);
void executarComAviso(Dialogos& d, const std::function<void()>& f);
// An empty first entry, then (code, text) of each row of 'sql' (bound to 'empresa' when it
// has a placeholder).
QList<QPair<QString, QString>> listaDeCodigos(Conexao& c, const QString& sql, int empresa);

} // namespace quorel::transporte
