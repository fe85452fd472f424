#pragma once

namespace quorel::pessoas {

// Registers the screens of the menu items "MnPessoas", "MnTransportadoras", "MNMotorista" and
// "MNTipodeTecido".
void registrarTelas();

} // namespace quorel::pessoas
