#pragma once
// The settings screens' place in the program, registered by program/main.cpp at start-up.

namespace quorel::admin {

// Registers the screens of the menu items "MnConfig" (TfrmConfig), "erminais1"
// (TfrmTerminais), "MnEmpresa" (TfrmConsEmpresa), "MnContador" (TfrmContador) and "SoftHouse1"
// (TfrmRespTecnico).
void registrarTelas();

} // namespace quorel::admin
