/*
 * Keeps one process-wide function that opens the product register and runs it on demand.
 * Registration must come before the first opening, otherwise the operator gets a notice instead;
 * an empty function counts as none.
 */
#include "issuing/editor_produto.h"

#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/permissoes.h"

namespace quorel::issuing {

namespace {
EditorProduto& registrado()
{
    static EditorProduto e;
    return e;
}
} // namespace

void definirEditorProduto(EditorProduto editor)
{
    registrado() = std::move(editor);
}

bool temEditorProduto()
{
    return bool(registrado());
}

void abrirEditorProduto(TDados& dados, Dialogos& dialogos, QWidget* pai, int produto)
{
    if (!registrado()) {
        dialogos.mensagem(mensagemEmConstrucao(QStringLiteral("Cadastro de Produtos")), Dialogos::Tipo::Aviso);
        return;
    }
    registrado()(dados, dialogos, pai, produto);
}

// False means only that the right is missing. True is returned even when no register is installed
// and just the notice was shown.
bool abrirProdutoComPermissao(TDados& dados, Dialogos& dialogos, QWidget* pai, int produto)
{
    if (!direitosDeVer(dados, dados.idUsuario).value(QStringLiteral("MNProdutos"), false)) {
        dialogos.mensagem(QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"), Dialogos::Tipo::Aviso);
        return false;
    }
    abrirEditorProduto(dados, dialogos, pai, produto);
    return true;
}

} // namespace quorel::issuing
