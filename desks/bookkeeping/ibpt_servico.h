#pragma once
// The IBPT web service of the installation: [Servicos] IBPT= of Banco.ini gives TVORaIBPTax the
// base address of its two queries (a product's or a service's approximate taxes). Without it the
// queries answer that the service is not configured.
#include "bookkeeping/ibpt.h"

namespace quorel {

// Sets the component's address from Banco.ini (empty when absent) and returns it.
QString configurarServicoIBPT(TVORaIBPTax& componente);

} // namespace quorel
