#pragma once
// What the transport desks' windows share: the function-key buttons ("F2 |" above "Gravar"),
// an action whose failure (the engine's refusals, a check message) is shown instead of raised,
// a lookup list of code and text read from the database and the companies to import from.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;
class QWidget;

namespace quorel {
class Conexao;
class Dialogos;
} // namespace quorel

namespace quorel::transporte {

QPushButton* botaoTecla(const QString& tecla, const QString& texto, QWidget* pai);
// A key's button with its caption exactly as given; it never takes the focus.
QPushButton* botaoLegenda(const QString& legenda, QWidget* pai, int altura = 44);
void executarComAviso(Dialogos& d, const std::function<void()>& f);
// An empty first entry, then (code, text) of each row of 'sql' (bound to 'empresa' when it
// has a placeholder).
QList<QPair<QString, QString>> listaDeCodigos(Conexao& c, const QString& sql, int empresa);
// Every company by name, the one in use chosen.
void listarEmpresas(QComboBox* caixa, Conexao& c, int atual);

} // namespace quorel::transporte
