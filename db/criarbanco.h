#pragma once
// Creating a database is an explicit step (the run script, the --criar-banco option, a first-run
// tool): connecting never creates one.
#include "db/bancoini.h"
#include "db/migracoes.h"

namespace quorel {

// Creates a database (UTF8, 16 KB pages) at config.caminho, on config.servidor or with the
// embedded engine when servidor is empty, with the migration lock table, and builds its schema
// from `migracoes` (an empty text leaves the schema empty). Throws Erro when the file already exists or the engine refuses.
//
// With the embedded engine the file is built under a temporary name beside the target and
// renamed when its schema is whole, so a creation killed halfway leaves no database at the
// path. A server's files cannot be renamed from here: a creation killed there leaves a database
// whose migrations finish on the next start (the runner resumes step by step).
void criarBanco(const ConfigBanco& config, const QString& migracoes = Migrador::origemPadrao());

} // namespace quorel
