#pragma once
// The header's freight, insurance, other costs and discount spread over the items in proportion
// to each item's total, and the header totals summed from the items. Pure functions over values.
#include "base/currency.h"

#include <vector>

namespace quorel::issuing {

// The four amounts typed once for the whole NF-e.
struct ValoresRateio {
    Currency frete, seguro, outros, desconto;
};

// One item as the apportioning sees it, in ITEM order.
struct ItemRateio {
    Currency total;
    ValoresRateio parcela; // written
    int item = 0; // written: 1, 2, 3...
};

// Each item's share := R2(item total x header amount / subtotal), in item order; the cents left
// over by rounding go to the item with the largest total (the first of equals), and the items are
// renumbered 1, 2, 3... A subtotal of 0 gives every item a share of 0 and the whole amount to the
// largest item. Returns the index of the largest item (-1 for no items).
int ratearItens(std::vector<ItemRateio>& itens, Currency subtotal, const ValoresRateio& cabecalho);

// The sums of the items that make the header totals.
struct SomasItensNFe {
    Currency subtotal, baseIpi, valorIpi, baseIcms, valorIcms, baseIcmsSt, valorIcmsSt, basePis, valorPis, baseCofins,
        valorCofins, desoneracao, pesoB, pesoL, vfcpUfDest, vicmsUfDest, vicmsUfRemet, tribMun, tribEst, tribFed, tribImp;
};

// TOTAL := SUBTOTAL + IPI + freight + other costs + insurance + ICMS ST - discount - relieved ICMS.
Currency totalNFe(const SomasItensNFe& s, const ValoresRateio& cabecalho);
// The total shown while header amounts are typed: without ICMS ST and relieved ICMS.
Currency totalAoVivo(Currency subtotal, Currency totalIpi, const ValoresRateio& cabecalho);

// Header discount: from a percentage of the subtotal (R2) and back (R2); a subtotal of 0 gives 0.
Currency descontoDoPercentual(Currency percentual, Currency subtotal);
Currency percentualDoDesconto(Currency desconto, Currency subtotal);

} // namespace quorel::issuing
