#pragma once
// The sale screen's place in the program: the screen of the main window's PDV command, and the
// counter started on its own (`quorel --pdv`).
class QWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::pos {

void registrarPDV();
// After the login: the sale screen alone, in the terminal's mode, with the opening picture.
// Returns the program's exit code when the screen closes.
int executarPDVSozinho(TDados& dados, Dialogos& dialogos, QWidget* janela);

} // namespace quorel::pos
