#pragma once
// The settings screens' place in the program, registered by program/main.cpp at start-up.

namespace quorel::admin {

// Registers the screens of the menu items "MnConfig" (TfrmConfig) and "erminais1"
// (TfrmTerminais).
void registrarTelas();

} // namespace quorel::admin
