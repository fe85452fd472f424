#pragma once
// The people subsystem's place in the program: its screens under their menu items and its part of
// the developer's test-data window, registered by program/main.cpp at start-up.

namespace quorel::pessoas {

// Registers the screens of the menu items "MnPessoas", "MnTransportadoras", "MNMotorista" and
// "MNTipodeTecido".
void registrarTelas();

} // namespace quorel::pessoas
