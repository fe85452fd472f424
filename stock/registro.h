#pragma once
// The stock subsystem's place in the program: its screens under their menu items, registered by
// program/main.cpp at start-up.

namespace quorel::estoque {

// Registers the screens of the menu items "MNProdutos", "MNGrupo", "MnMarca", "MNUnidades",
// "MNCFOP", "MNCFOP1", "MNAcerta" and "AjustaEstoqueFiscal1", and the purchasing desk's
// "MnCompra", "DevoluodeCompra1" and "MnPedidoCompra", and the maintenance tools' "MNSaldo",
// "AjustaSaldodeEstoqueFiscal1", "MNZeraEstoqueNegativo", "MNHistoricoProduto", "MNInventrio",
// "FabricarProduto1", "MNAjustaPreco" and "Etiquetas1".
// The scale load files: "MNBalanca".
void registrarTelas();

} // namespace quorel::estoque
