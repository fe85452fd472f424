/*
 * Spreads the header amounts over the items so that the shares add up to the header, and does the
 * total and discount arithmetic. Each share is rounded on its own and summed; the difference,
 * positive or negative, then goes to one item. Divisions by the subtotal are guarded against zero.
 */
#include "desks/nfe/rateio_nfe.h"

#include "desks/nfe/decimal_exato.h"

namespace quorel::issuing {

namespace {

Currency parcelaDe(Currency total, Currency valor, Currency subtotal)
{
    if (subtotal.isZero())
        return {};
    // The product is kept as DecimalExato and rounded once, after the division, so no cents are
    // lost between the two steps.
    return R2((DecimalExato(total) * valor).dividido(subtotal));
}

} // namespace

int ratearItens(std::vector<ItemRateio>& itens, Currency subtotal, const ValoresRateio& cab)
{
    ValoresRateio soma;
    int maior = -1;
    int n = 1;
    for (std::size_t k = 0; k < itens.size(); ++k) {
        ItemRateio& i = itens[k];
        i.parcela.desconto = parcelaDe(i.total, cab.desconto, subtotal);
        i.parcela.seguro = parcelaDe(i.total, cab.seguro, subtotal);
        i.parcela.outros = parcelaDe(i.total, cab.outros, subtotal);
        i.parcela.frete = parcelaDe(i.total, cab.frete, subtotal);
        soma.desconto += i.parcela.desconto;
        soma.seguro += i.parcela.seguro;
        soma.outros += i.parcela.outros;
        soma.frete += i.parcela.frete;
        i.item = n++;
        // The strict comparison keeps the first of equal totals.
        if (maior < 0 || i.total > itens[static_cast<std::size_t>(maior)].total)
            maior = static_cast<int>(k);
    }
    if (maior >= 0) {
        ItemRateio& m = itens[static_cast<std::size_t>(maior)];
        // Freight of 10.00 over three items of 10.00 gives 3.33 each, 9.99 in sum, so the first
        // item gets the missing 0.01 and ends with 3.34.
        m.parcela.frete += cab.frete - soma.frete;
        m.parcela.desconto += cab.desconto - soma.desconto;
        m.parcela.outros += cab.outros - soma.outros;
        m.parcela.seguro += cab.seguro - soma.seguro;
    }
    return maior;
}

Currency totalNFe(const SomasItensNFe& s, const ValoresRateio& c)
{
    return s.subtotal + s.valorIpi + c.frete + c.outros + c.seguro + s.valorIcmsSt - c.desconto - s.desoneracao;
}

Currency totalAoVivo(Currency subtotal, Currency totalIpi, const ValoresRateio& c)
{
    return subtotal + totalIpi + c.frete + c.outros + c.seguro - c.desconto;
}

Currency descontoDoPercentual(Currency percentual, Currency subtotal)
{
    return R2((DecimalExato(percentual).porCento() * subtotal));
}

Currency percentualDoDesconto(Currency desconto, Currency subtotal)
{
    if (subtotal.isZero())
        return {};
    return R2((DecimalExato(desconto) * Currency::fromInt(100)).dividido(subtotal));
}

} // namespace quorel::issuing
