#pragma once
// The forms a stored password takes besides the installation key's own (segredo.h): settings the
// owner may type in clear, and the users' login passwords, which are never needed back.
#include "base/segredo.h"

#include <QString>

namespace quorel {

namespace segredo {

// A setting the owner may have typed in clear or an older version wrote in the old cipher: the
// new form is read under the key, text of the old cipher's shape ("80" and hexadecimal pairs)
// with it, anything else as typed.
QString decifrarDigitado(const QString& guardado, const QString& pasta = {});

} // namespace segredo

// Users' login passwords: never needed back, so kept as a salted one-way hash,
// "$QH1$" + iterations + "$" + Base64 of a random 16-byte salt + "$" + Base64 of
// PBKDF2-HMAC-SHA256 (32 bytes) of the UTF-8 text (at most 90 characters). A copied database or
// backup gives no password back, with or without the installation's key.
//
// confere reads every stored form: the hash, and the old stored-credential cipher (base/crypt.h)
// of databases written before, compared as that form was. precisaRefazer says a stored value is
// not yet a hash, so the caller rewrites it once the password is known to be right.
namespace senhaUsuario {

inline constexpr QLatin1StringView kPrefixo("$QH1$");

QString gerar(const QString& senha);
bool confere(const QString& digitada, const QString& guardada);
bool precisaRefazer(const QString& guardada);

} // namespace senhaUsuario

} // namespace quorel
