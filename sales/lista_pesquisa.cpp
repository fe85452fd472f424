/*
 * Hands the typed period to the purchases' parser and writes both dates together, after it has
 * succeeded, never one without the other.
 */
#include "sales/lista_pesquisa.h"

#include "stock/purchases/lista_compras.h"

namespace quorel::vendas {

bool lerPeriodoDigitado(Dialogos& dialogos, const QString& inicioTexto, const QString& fimTexto, QDate& inicio, QDate& fim)
{
    const auto p = compras::lerPeriodo(dialogos, inicioTexto, fimTexto);
    if (!p)
        return false;
    inicio = p->first;
    fim = p->second;
    return true;
}

} // namespace quorel::vendas
