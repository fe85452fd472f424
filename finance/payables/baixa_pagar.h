#pragma once
// Payable settlement ("Baixar - Contas à Pagar", TfrmBaixaPagar): the payables' side of the one
// settlement of titles.
#include "finance/baixa_titulo.h"

namespace quorel::financeiro {

// The payables' side of the settlement: CPAGAR and CPPAGAMENTO, expense entries, no interest of
// its own, a cash outflow ("PAG.", "PA") booked as money, and a plain word of success.
const LadoBaixa& ladoBaixaPagar();

// "Baixar - Contas à Pagar": one payment against one payable.
class BaixaPagarLogica : public BaixaTituloLogica {
public:
    BaixaPagarLogica(TDados& dados, Dialogos& dialogos)
        : BaixaTituloLogica(dados, dialogos, ladoBaixaPagar())
    {
    }
};

} // namespace quorel::financeiro
