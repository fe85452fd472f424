// The counter's scale behind the interface item entry uses.
#include "pos/sale/itens_balanca.h"

namespace quorel::pos {

BalancaSerialPDV::BalancaSerialPDV()
    : m_bal(std::make_unique<TVORaBAL>())
{
}

BalancaSerialPDV::~BalancaSerialPDV() = default;

void BalancaSerialPDV::configurar(const TConfiguracaoBalanca& c)
{
    ConfigurarBalanca(*m_bal, c);
}

double BalancaSerialPDV::lerPeso(int milissegundos)
{
    return m_bal->LePeso(milissegundos);
}

} // namespace quorel::pos
