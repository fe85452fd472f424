#pragma once
// The sales desk's place in the program: its screens under their menu items, registered by
// program/main.cpp at start-up.

namespace quorel::vendas {

// Registers the screens of the menu items "MNVendedores", "MNTabelaPreco" and "MnOramento", and
// the report parameter screens (registrarTelasRelatorios).
void registrarTelas();

} // namespace quorel::vendas
