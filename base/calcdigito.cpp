/*
 * Computes a check digit in two stages: the characters are weighed from right to left with a
 * cycling multiplier and summed, then the chosen formula reduces that sum to one digit.
 */
#include "base/calcdigito.h"

namespace quorel::fiscal {

void TVORaCalcDigito::Calcular()
{
    fsSomaDigitos = 0;
    fsDigitoFinal = 0;
    fsModuloFinal = 0;

    const bool crescente = fsMultIni <= fsMultFim;
    std::int32_t peso = (fsMultIni <= fsMultAtu && fsMultAtu <= fsMultFim) ? fsMultAtu : fsMultIni;

    for (qsizetype i = fsDocto.size() - 1; i >= 0; --i) {
        const QChar c = fsDocto.at(i);
        const std::int32_t digito = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        std::int32_t produto = digito * peso;
        if (fsFormulaDigito == frModulo10 && produto > 9) {
            // The two leading digits of the product are added (14 gives 5).
            const QString texto = QString::number(produto);
            produto = (texto.at(0).unicode() - u'0') + (texto.at(1).unicode() - u'0');
        }
        fsSomaDigitos += produto;

        // The weight cycles in the direction of the range: 2 to 9 restarts at 2, 9 to 2 restarts
        // at 9.
        if (crescente) {
            ++peso;
            if (peso > fsMultFim)
                peso = fsMultIni;
        } else {
            --peso;
            if (peso < fsMultFim)
                peso = fsMultIni;
        }
    }

    switch (fsFormulaDigito) {
    case frModulo11:
        fsModuloFinal = fsSomaDigitos % 11;
        // For 261533 with weights 2 to 9 the sum is 90, the remainder 2 and the digit 9.
        fsDigitoFinal = (fsModuloFinal == 0 || fsModuloFinal == 1) ? 0 : 11 - fsModuloFinal;
        break;
    case frModulo10PIS:
        // This formula also divides by 11; remainders 0 and 1 give 11 and 10, which become 0.
        fsModuloFinal = fsSomaDigitos % 11;
        fsDigitoFinal = 11 - fsModuloFinal;
        if (fsDigitoFinal > 9)
            fsDigitoFinal = 0;
        break;
    case frModulo10:
        fsModuloFinal = fsSomaDigitos % 10;
        fsDigitoFinal = 10 - fsModuloFinal;
        if (fsDigitoFinal > 9)
            fsDigitoFinal = 0;
        break;
    }
}

// Leaves the document and the last results untouched.
void TVORaCalcDigito::CalculoPadrao()
{
    fsMultIni = 2;
    fsMultFim = 9;
    fsMultAtu = 0;
    fsFormulaDigito = frModulo11;
}

} // namespace quorel::fiscal
