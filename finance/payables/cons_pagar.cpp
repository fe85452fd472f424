/*
 * Ties the shared title list to the payables side: a false podeNovo or podeAlterar short-circuits
 * before any register opens, and filtrar is handed on as the refresh callback.
 */
#include "finance/payables/cons_pagar.h"

#include "finance/lista_titulos_impl.h"
#include "finance/payables/cad_pagar.h"

namespace quorel::financeiro {

ConsPagarLogica::ConsPagarLogica(TDados& dados, Dialogos& dialogos)
    : ConsTitulosLogica(dados, dialogos, ladoListaPagar())
{
}

ConsPagarLogica::~ConsPagarLogica() = default;

bool ConsPagarLogica::novo()
{
    return podeNovo() && novoTitulo(abrirCadastro, [this] { filtrar(); });
}

bool ConsPagarLogica::alterar()
{
    return podeAlterar() && alterarTitulo(abrirCadastro, supervisor, [this] { filtrar(); });
}

} // namespace quorel::financeiro
