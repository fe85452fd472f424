#pragma once
// Every subsystem's screens, start-up modules and hooks handed in to the shell, as the program
// runs with them. The program calls it once at start; the program's tests call it to check the
// real wiring (which menu items still have no screen).
namespace quorel {

void registrarTudo();

} // namespace quorel
