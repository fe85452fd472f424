#pragma once

namespace quorel::admin {

// Registers the screens of the menu items "MnConfig" (TfrmConfig) and "erminais1"
// (TfrmTerminais).
void registrarTelas();

} // namespace quorel::admin
