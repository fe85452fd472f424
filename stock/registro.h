#pragma once

namespace quorel::estoque {

// Registers the screens of the menu items "MNProdutos", "MNGrupo", "MnMarca", "MNUnidades",
// "MNCFOP", "MNCFOP1", "MNAcerta" and "AjustaEstoqueFiscal1".
void registrarTelas();

} // namespace quorel::estoque
