#pragma once
// Text <-> bytes in the code pages the devices and files use, chosen BY NAME.
//
// Names (case-insensitive; '-', '_' and blanks are ignored, so "CP-850" and "IBM_850" work):
//   "windows-1252" / "cp1252"      Windows Western (the "ANSI" code page of the original)
//   "cp437" / "ibm437"             IBM PC (US) — receipt printers
//   "cp850" / "ibm850"             IBM Latin-1 — receipt printers, text exports
//   "cp852" / "ibm852"             IBM Latin-2
//   "cp860" / "ibm860"             IBM Portuguese
//   "utf-8" / "utf8"
//   "iso-8859-1" / "latin1"
// An unknown name (or a null pointer) throws quorel::Erro:
//   "Codificação de caracteres desconhecida: <nome>".
//
// Characters with no mapping in the target code page become one '?' each (a character
// outside the BMP, i.e. a surrogate pair, becomes a single '?'; a lone surrogate too); bytes
// with no mapping in the source code page (e.g. 0x81 in windows-1252) decode to '?'; invalid
// UTF-8 decodes to U+FFFD (Qt's rule). Nothing is dropped and nothing throws except the name.
//
// The single-byte code pages are fixed 256-entry tables compiled into the program (the
// Unicode consortium / Microsoft mappings, bytes 0x00-0x7F are ASCII including the control
// characters the printers need), with a reverse table built once on first use: a call is
// a name lookup and one pass over the text, with no per-call setup, no iconv and no ICU.
#include <QByteArray>
#include <QString>

namespace quorel {

QByteArray codificar(const QString& texto, const char* nomeCodificacao);
QString decodificar(const QByteArray& bytes, const char* nomeCodificacao);

// Windows-1252 shorthands.
QByteArray paraAnsi(const QString& texto);
QString deAnsi(const QByteArray& bytes);
// The same into a caller's buffer of n units: one UTF-16 unit for each byte, so a fixed-width
// record keeps its positions and a reader decodes each line straight into its own text.
void deAnsi(const char* bytes, qsizetype n, char16_t* out);

// The leading ASCII characters of a text as bytes, up to the first that is not ASCII: how many
// were written to out. Sixteen at a time: what the program writes to files is almost all ASCII,
// and a remittance or a tax file is millions of characters.
qsizetype estreitarAscii(const char16_t* in, qsizetype n, char* out);
// The leading ASCII bytes as UTF-16 units, up to the first byte that is not ASCII.
qsizetype alargarAscii(const char* in, qsizetype n, char16_t* out);

// True when the name is one of the names above.
bool codificacaoConhecida(const char* nomeCodificacao);

} // namespace quorel
