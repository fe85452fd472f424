#pragma once
// A write that may meet another terminal's, run until it goes through. Two terminals writing the
// same row (a register's lock row, the series' numbering row, a new name both create) meet in an
// update conflict: the loser's transaction is undone and runs again on fresh data, after a short
// random pause that grows with each round (so the losers do not collide again in step), for as
// long as a cashier would wait rather than for a fixed count. A duplicate key met when both
// created the same row, and a link lost mid-way (nothing committed), run again the same way.
// Inside a transaction of the caller it runs once and the conflict reaches the caller, who runs
// it all again.
#include "db/conexao.h"

#include <functional>

namespace quorel {

void transacaoEntreTerminais(Conexao& c, const std::function<void()>& fn, ModoTransacao modo = ModoTransacao::Driver,
                             int prazoMs = 30000);

} // namespace quorel
