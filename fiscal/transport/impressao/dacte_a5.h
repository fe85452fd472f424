#pragma once
// TfrmDACTeRLRetratoA5: the half-sheet DACTE, printed when the printer's paper is tpA5. A5 is A4
// cut in two, so its sides are A4's divided by the square root of two: the portrait DACTE reduced
// by that ratio fills the half sheet exactly as it fills the A4 one. Every band, caption, rule of
// the page plan and page break stays the portrait's; texts, lines, boxes and bar codes shrink
// alike, so each A4 page becomes one A5 page and the bar codes keep their proportions.
#include "fiscal/transport/impressao/dacte_retrato.h"

namespace quorel::cte {

// A5 portrait in millimetres, and the ratio from A4 to it.
inline const QSizeF PapelA5 {148.0, 210.0};
constexpr double ReducaoA4paraA5 = 0.70710678118654752; // 1 / sqrt(2)

class TfrmDACTeRLRetratoA5 {
public:
    TfrmDACTeRLRetratoA5(const RAVOrIViReport& config, const TOpcoesDACTe& opcoes, const TCTe& cte);
    relatorio::Documento Gerar();

private:
    TfrmDACTeRLRetrato m_retrato;
};

// Every page of a laid-out document reduced by `fator` from its top left corner and put on
// `papel`: positions, sizes, fonts, line heights, pen widths and bars alike.
relatorio::Documento ReduzirDocumento(const relatorio::Documento& documento, double fator, const QSizeF& papel);

} // namespace quorel::cte
