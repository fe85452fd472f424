#pragma once
// Text helpers of the printouts: word wrap to a column count, justification of "|"-separated
// fields, padding, number masks the Brazilian way (comma decimals, point thousands) and the
// date-time text the receipts print. The receipt layouts count every character, tags included.
#include <QDateTime>
#include <QString>

namespace quorel::impressao {

// The line break of the printouts' texts.
inline QString QuebraDeLinha() { return QStringLiteral("\r\n"); }

// Cuts the text into lines of at most `colunas` characters: a cut falls after the last blank
// among the first colunas + 1 characters left (the blank stays at the end of its line), or after
// exactly `colunas` characters when there is none; a line break already in the text ends a line;
// blanks at the start of a line made by a cut are dropped. Lines are joined by CR LF, with none
// after the last. Zero or fewer columns leave the text as it is.
QString QuebraLinhas(const QString& texto, int colunas);
// An address (URL) cut into lines of at most `colunas` characters after its last "/" or "."
// that fits, so no word of the address is split; after exactly `colunas` characters when none
// fits. Lines joined by CR LF, none after the last.
QString QuebraEndereco(const QString& endereco, int colunas);

// Cut to `tamanho` characters; without a separator, padded on the right with blanks. With k
// separators the text is trimmed and the separators become runs of blanks so that the result
// is exactly `tamanho` long: each gets (tamanho + k - length) / k blanks, the last ones one more
// for the remainder.
QString PadSpace(const QString& texto, int tamanho, QChar separador = QLatin1Char('|'),
                 QChar preenche = QLatin1Char(' '));
// Padded on the right (or on the left, or both sides with the odd blank on the right) to
// `tamanho`; cut to its first `tamanho` characters when longer.
QString PadRight(const QString& texto, int tamanho, QChar preenche = QLatin1Char(' '));
QString PadLeft(const QString& texto, int tamanho, QChar preenche = QLatin1Char(' '));
QString PadCenter(const QString& texto, int tamanho, QChar preenche = QLatin1Char(' '));

// A number through a mask: "0" and "#" digit places, "." the decimal point, "," anywhere in the
// integer part groups thousands, other characters (and "quoted" text) are copied; up to three
// sections "positive;negative;zero". Printed with a comma for decimals and a point for
// thousands, rounded half away from zero on the decimal value. Examples: ",0.00" 1234.5 gives
// "1.234,50"; "000,000,000" 1234 gives "000.001.234"; "-,0.00" 5 gives "-5,00".
QString FormatarNumero(const QString& mascara, double valor);
// The shortest text of the number with a comma for decimals ("3", "2,5").
QString NumeroCurto(double valor);
// Money as printed: mask ",0.00".
QString Dinheiro(double valor);

// dd/MM/yyyy hh:mm:ss, the time left out at midnight; empty for a null date-time.
QString DataHoraPadrao(const QDateTime& dataHora);
// dd/MM/yyyy hh:mm:ss always; empty for a null date-time.
QString DataHoraCompleta(const QDateTime& dataHora);
// dd/MM/yyyy; empty for a null date.
QString DataBR(const QDateTime& dataHora);

// The digits of a text.
QString SoDigitos(const QString& texto);

// The name of a file without its folder, its folder with a final "/", and whether it has an
// extension; both "\" and "/" separate folders.
QString NomeArquivo(const QString& caminho);
QString PastaArquivo(const QString& caminho);
bool TemExtensao(const QString& caminho);

} // namespace quorel::impressao
