#pragma once
// The menu's reports opened for real: their queries run on the terminal's connection for the
// company in use, and the report layer shows the result.
#include "app/shell/menu_comandos.h"
#include "report/dados.h"

namespace quorel {

// Runs the queries of a menu report in order. ":EMPRESA" is the company in use; a detail query
// runs once per row of its master dataset with its parameter taken from the row's CODIGO, its
// rows gathered in one dataset (the template links them to the master by field).
relatorio::Dados dadosDoRelatorio(TDados& dados, const RelatorioMenu& rel);

// Registers the opener the menu calls (dados, preview, print, export).
void registrarRelatoriosDoMenu();

} // namespace quorel
