/*
 * Fits numbers and texts into fixed-width fields and computes a modulus 10 check digit. The two
 * width functions throw Erro rather than let a text of another length through, and the digit
 * function sets up and runs a calculator supplied by the caller.
 */
#include "finance/banks/numerocampo.h"

#include "base/errors.h"
#include "base/calcdigito.h"

namespace quorel::bancos {

QString numeroNoCampo(const QString& banco, const char* campo, const QString& valor, int largura)
{
    QString v = valor.trimmed();
    qsizetype zeros = 0;
    // With width 5, "000123" loses one zero and becomes "00123", while "0123456" stops at "123456"
    // and throws below. Empty text becomes all zeros.
    while (v.size() - zeros > largura && v.at(zeros) == u'0')
        ++zeros;
    v.remove(0, zeros);
    if (v.size() > largura)
        throw Erro(QStringLiteral("%1: %2 \"%3\" não cabe nas %4 posições do campo.")
                       .arg(banco, QString::fromUtf8(campo), valor)
                       .arg(largura));
    return QString(largura - v.size(), u'0') + v;
}

void exigirLargura(const QString& banco, const char* campo, const QString& valor, int largura)
{
    if (valor.size() != largura)
        throw Erro(QStringLiteral("%1: %2 \"%3\" deve ter %4 caracteres.")
                       .arg(banco, QString::fromUtf8(campo), valor)
                       .arg(largura));
}

QString digitoModulo10(fiscal::TVORaCalcDigito& modulo, const QString& texto)
{
    modulo.CalculoPadrao();
    modulo.setFormulaDigito(fiscal::frModulo10);
    modulo.setMultiplicadorInicial(1);
    modulo.setMultiplicadorFinal(2);
    modulo.setMultiplicadorAtual(2);
    modulo.setDocumento(texto);
    modulo.Calcular();
    return QString::number(modulo.DigitoFinal());
}

} // namespace quorel::bancos
