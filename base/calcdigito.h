#pragma once
// Weighted-sum check-digit calculator. The document validators use it for
// their digits, and the bank-slip layouts drive it directly: set the weights
// and formula, call Calcular(), read DigitoFinal(), then CalculoPadrao().
#include <QString>
#include <cstdint>

namespace quorel::fiscal {

enum TVORaCalcDigFormula : std::uint8_t {
    frModulo11 = 0,
    frModulo10PIS = 1,
    frModulo10 = 2,
};

class TVORaCalcDigito {
public:
    TVORaCalcDigito() = default;

    // Characters to weigh, check digits excluded. A non-digit counts as 0.
    const QString& Documento() const { return fsDocto; }
    void setDocumento(const QString& v) { fsDocto = v; }

    int MultiplicadorInicial() const { return fsMultIni; }
    void setMultiplicadorInicial(int v) { fsMultIni = v; }
    int MultiplicadorFinal() const { return fsMultFim; }
    void setMultiplicadorFinal(int v) { fsMultFim = v; }
    // Weight to start with; honoured only when it lies between the first and
    // the last weight of an ascending range.
    int MultiplicadorAtual() const { return fsMultAtu; }
    void setMultiplicadorAtual(int v) { fsMultAtu = v; }
    TVORaCalcDigFormula FormulaDigito() const { return fsFormulaDigito; }
    void setFormulaDigito(TVORaCalcDigFormula v) { fsFormulaDigito = v; }

    int DigitoFinal() const { return fsDigitoFinal; }
    int SomaDigitos() const { return fsSomaDigitos; }
    int ModuloFinal() const { return fsModuloFinal; }

    // Weighs Documento from its rightmost character leftwards and applies the
    // final formula.
    void Calcular();
    // Back to weights 2 to 9, MultiplicadorAtual 0, frModulo11.
    void CalculoPadrao();

private:
    QString fsDocto;
    std::int32_t fsMultIni = 2;
    std::int32_t fsMultFim = 9;
    std::int32_t fsMultAtu = 0;
    TVORaCalcDigFormula fsFormulaDigito = frModulo11;
    std::int32_t fsDigitoFinal = 0;
    std::int32_t fsSomaDigitos = 0;
    std::int32_t fsModuloFinal = 0;
};

} // namespace quorel::fiscal
