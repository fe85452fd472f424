#pragma once
// Batch payable settlement ("Baixar - Contas à Pagar em Lote", TfrmBaixaPagarLote): the payables'
// side of the one batch settlement of titles.
#include "finance/baixa_lote_titulos.h"

namespace quorel::financeiro {

// The payables' side: CPPAGAMENTO_LOTE and its payments (FK_LOTE), no interest of its own, rates
// straight to two decimals, the discount cut to the cent, outflows booked on the day of writing,
// and a plain word of success.
const LadoLote& ladoLotePagar();

// "Baixar - Contas à Pagar em Lote": one payment to one supplier over his selected payables.
class BaixaPagarLoteLogica : public BaixaLoteLogica {
public:
    BaixaPagarLoteLogica(TDados& dados, Dialogos& dialogos)
        : BaixaLoteLogica(dados, dialogos, ladoLotePagar())
    {
    }
};

} // namespace quorel::financeiro
