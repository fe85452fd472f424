#pragma once
// The database's backup file, made by the engine's own backup service (the services API), on the
// embedded engine or on the database server. The destination is a path on the machine that runs
// the engine: for a server, a folder the server's user can write.
#include "db/bancoini.h"

#include <QString>
#include <functional>

namespace quorel {

// Runs the backup of `config` into `destino` (a ".fbk" file), handing each line of the service's
// verbose output to `mensagem` as it arrives. Throws Erro with the engine's message when the
// service cannot be reached or the backup fails (the destination is then not left half written
// by us: the engine removes what it began).
void backupBanco(const ConfigBanco& config, const QString& destino,
                 const std::function<void(const QString&)>& mensagem = {});

} // namespace quorel
