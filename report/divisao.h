#pragma once
// Cutting a band that does not fit at the foot of a page: what fits stays, the rest goes on at
// the top of the next page. Shared by the band engine and the fiscal printouts' paginator.
#include "report/operacoes.h"

#include <optional>

namespace quorel::relatorio {

struct BandaDividida {
    QList<Operacao> primeira; // what stays, within `disponivel`
    QList<Operacao> resto; // what goes on, moved up to start at 0
    double alturaResto = 0; // mm
};

// Operations laid out from 0 (mm, top of the band) cut at `disponivel`: texts are cut between
// lines, frames and vertical rules go on over the cut, pictures and codes move whole. Nothing
// when no text could be cut (or there is less than 1 mm to make progress in).
std::optional<BandaDividida> dividirOperacoes(const QList<Operacao>& operacoes, double disponivel);

} // namespace quorel::relatorio
