#pragma once
// What the layouts of Alfa, Pine, Votorantim, ABC Brasil, Original and Pense Bank share: a number
// put into a field of fixed width is never cut, and a return file is read by position with codes
// that must be numbers.
#include <QString>
#include <QStringView>

namespace quorel::bancos {

}
namespace quorel::fiscal {
class TVORaCalcDigito;
}
namespace quorel::bancos {

// `valor` zero-filled on the left to `largura`; leading zeros beyond it are dropped, but a value
// with more significant characters than the field holds stops the operation naming the bank, the
// field and the value (two titles would otherwise share a number).
QString numeroNoCampo(const QString& banco, const char* campo, const QString& valor, int largura);

// A text that must be exactly `largura` characters to keep a record or bar code at its width.
void exigirLargura(const QString& banco, const char* campo, const QString& valor, int largura);

// The digit the calculator's modulus 10 (weights 2, 1, 2... from the right, products above 9
// summed by their digits) gives over `texto`: 10 minus the remainder, 10 being 0.
QString digitoModulo10(fiscal::TVORaCalcDigito& modulo, const QString& texto);

} // namespace quorel::bancos
