/*
 * Puts the wait window around an MDF-e authority: each request goes to the wrapped authority
 * inside a lambda, which comEspera() runs through the CT-e desk's executarComEspera() with this
 * data module's abandon call and status hooks.
 */
#include "desks/transport/espera_mdfe.h"

#include "desks/transport/dmmdfe.h"
#include "desks/transport/espera_cte.h"

namespace quorel::mdfe {

namespace {

void comEspera(QWidget* pai, TDmMDFe& dm, const std::function<void()>& operacao)
{
    cte::executarComEspera(
        pai, QStringLiteral("JanelaEsperaMDFe"), [&dm] { dm.VORaMDFe.Abandonar(); }, dm.mostrarEspera,
        dm.esconderEspera, operacao);
}

} // namespace

int AutoridadeMDFeComEspera::consultar(TVORaMDFe& mdfe)
{
    // operacao returns nothing, so the answer comes back through r, written before the worker is
    // joined.
    int r = 0;
    comEspera(m_pai, m_dm, [&] { r = m_autoridade.consultar(mdfe); });
    return r;
}

int AutoridadeMDFeComEspera::consultarChave(TVORaMDFe& mdfe, const QString& chave, QString* protocolo)
{
    int r = 0;
    comEspera(m_pai, m_dm, [&] { r = m_autoridade.consultarChave(mdfe, chave, protocolo); });
    return r;
}

void AutoridadeMDFeComEspera::enviar(TVORaMDFe& mdfe)
{
    comEspera(m_pai, m_dm, [&] { m_autoridade.enviar(mdfe); });
}

} // namespace quorel::mdfe
