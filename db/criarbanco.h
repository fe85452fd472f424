#pragma once
// Creating a database is an explicit step (the run script, the --criar-banco option, a first-run
// tool): connecting never creates one.
#include "db/bancoini.h"

namespace quorel {

// Creates an empty database (UTF8, 16 KB pages) at config.caminho, on config.servidor or with
// the embedded engine when servidor is empty. Throws Erro when the file already exists or the
// engine refuses.
void criarBanco(const ConfigBanco& config);

} // namespace quorel
