#pragma once
// Whether a sale's receivables may still go with the sale: one that was received, in whole or in
// part, has receipts and cash-book rows of its own, which deleting it would leave without their
// title. TDados::EstornaFinanceiro refuses such a sale (nothing changes); what cancels a sale
// asks first, before anything that cannot be undone (the authority cancelling its document).
namespace quorel {

class TDados;

// Raises Erro naming the sale's first receivable with receipts: "A conta a receber nº 900
// (000100/001) desta venda já foi recebida: R$ 42,00 em 10/12/2026." and what to do; returns
// when none has.
void ChecaRecebimentosDaVenda(TDados& dados, int venda);

} // namespace quorel
