#pragma once
// The product register as the fiscal management screens open it: on one product, in edit mode,
// modal. The stock subsystem registers its register here; until it does, the command says the
// register is under construction and changes nothing.
#include <QString>
#include <functional>

class QWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

using EditorProduto = std::function<void(TDados& dados, Dialogos& dialogos, QWidget* pai, int produto)>;

void definirEditorProduto(EditorProduto editor);
bool temEditorProduto();
// Runs the registered register on `produto` (returns when it closes).
void abrirEditorProduto(TDados& dados, Dialogos& dialogos, QWidget* pai, int produto);
// The same for a user who may open the product register (its menu item's view right); otherwise
// "Usuário não tem permissão para alterar os dados cadastrais do produto!" and false.
bool abrirProdutoComPermissao(TDados& dados, Dialogos& dialogos, QWidget* pai, int produto);

} // namespace quorel::issuing
