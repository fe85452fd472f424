/*
 * Gives the MDF-e operations an engine, the data module's or an owned one, and configures it on
 * request; the owned one runs its aposConfigurar hook last.
 */
#include "desks/transport/motor_mdfe.h"

#include "desks/transport/dmmdfe.h"

namespace quorel::mdfe {

TVORaMDFe& MotorDmMDFe::componente()
{
    return m_dm.VORaMDFe;
}

void MotorDmMDFe::configurar()
{
    m_dm.ConfiguraMDFe();
}

MotorMDFeProprio::MotorMDFeProprio(TDados& dados, bool separarPorCNPJ)
    : m_dados(dados)
    , m_separarPorCNPJ(separarPorCNPJ)
{
}

void MotorMDFeProprio::configurar()
{
    configurarComponenteMDFe(m_dados, m_mdfe, m_separarPorCNPJ);
    if (aposConfigurar)
        aposConfigurar(m_mdfe);
}

} // namespace quorel::mdfe
