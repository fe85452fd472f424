#pragma once
// The stored-credential cipher (TDados.Crypt): a reversible obfuscation of
// passwords and connection credentials, deterministic, keyed by a constant of the program.
// Being the same in every copy, it protects nothing from whoever holds a copy of the database:
// it now enciphers only the users' login passwords (checked cipher text against cipher text) and
// reads what older versions stored; other secrets are written under the installation's key
// (segredo.h), which reads this form too.
//
// Crypt("C", text) enciphers: "80" (the seed 128) then one upper-case hex pair per character.
// Crypt("D", cipher) deciphers. Any other action (lower case included) or an empty src gives
// the empty text. Characters with codes 1..254 round-trip exactly; code 0 and codes >= 255 do
// not (the arithmetic is modulo 255), so such characters are not stored through the cipher.
// A cipher text whose pairs are not hexadecimal (or the seed pair alone) throws quorel::Erro
// "'XY' não é um valor hexadecimal válido" (the original's hex conversion error).
#include <QString>

namespace quorel {

QString Crypt(const QString& action, const QString& src);

} // namespace quorel
