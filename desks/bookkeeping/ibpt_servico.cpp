/*
 * Looks up the address named IBPT and stores it in the component given.
 */
#include "desks/bookkeeping/ibpt_servico.h"

#include "app/web/consultaweb.h"

namespace quorel {

QString configurarServicoIBPT(TVORaIBPTax& componente)
{
    componente.URLServico = enderecoServico(QStringLiteral("IBPT"));
    return componente.URLServico;
}

} // namespace quorel
