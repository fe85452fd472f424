#pragma once
// The secrets the database keeps for the installation (the certificate's and e-mail passwords,
// the CSC, the proxy password, the SAT activation code, the web application's credentials).
namespace quorel {

class TDados;

// Every one still in the old cipher enciphered again under the installation's key, all in one
// transaction, when the key is here (never made here); the count rewritten. The start runs it
// after connecting. Throws what the database throws; nothing is written then.
int cifrarSegredosAntigos(TDados& dados);

} // namespace quorel
