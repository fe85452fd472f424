#pragma once
// Registers the sale screen as the screen of the main window's PDV command.
namespace quorel::pos {
void registrarPDV();
} // namespace quorel::pos
