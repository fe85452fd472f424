#pragma once
// Batch receivable settlement ("Baixar - Contas à Receber em Lote", TfrmBaixaReceberLote): the
// receivables' side of the one batch settlement of titles.
#include "finance/baixa_lote_titulos.h"
#include "finance/receivables/baixa_receber.h"

namespace quorel::financeiro {

// The receivables' side: CRRECEBIMENTO_LOTE and its receipts (FKLOTE), the company's daily
// interest on the days overdue, rates to four decimals, the card fee and the cash session, the
// three-decimal threshold, and the offer of "RelReciboBobinaLote.fr3" after a save.
const LadoLote& ladoLoteReceber();

// "Baixar - Contas à Receber em Lote": one payment of one customer over his selected receivables.
class BaixaReceberLoteLogica : public BaixaLoteLogica {
public:
    BaixaReceberLoteLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {})
        : BaixaLoteLogica(dados, dialogos, ladoLoteReceber(), caixa)
    {
    }
};

} // namespace quorel::financeiro
