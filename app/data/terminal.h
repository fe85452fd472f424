#pragma once
// Terminal registration: each computer is one row of VENDAS_TERMINAIS keyed by its name
// (TDados::Getcomputer). The operations are members of TDados (CriaTerminal, AbreTerminal,
// AtualizaTerminal, LimpaTerminais, ChecaPDV, qryTerminalNewRecord); these are their helpers.
#include <QString>

namespace quorel {

// This computer's first non-loopback IPv4 address ("127.0.0.1" when it has none).
QString ipLocal();
// The program's name as recorded in RETAGUARDA: the executable's file name up to its first ".".
QString nomeRetaguarda(const QString& caminhoExecutavel);

} // namespace quorel
