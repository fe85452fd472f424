#include "desks/transport/autoridade_mdfe.h"

#include "base/errors.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

namespace quorel::mdfe {

int AutoridadeMotorMDFe::consultar(TVORaMDFe& mdfe)
{
    // An unknown or refused key is an answer (217, say), not a failure: the caller decides by the
    // code. A failed exchange still raises.
    try {
        mdfe.Consultar();
    } catch (const ERejeicaoDFe& e) {
        return e.cStat();
    }
    return mdfe.WebServices().Consulta.cStat;
}

int AutoridadeMDFe::consultarChave(TVORaMDFe& mdfe, const QString& chave, QString* protocolo)
{
    try {
        mdfe.Consultar(chave);
    } catch (const ERejeicaoDFe& e) {
        return e.cStat();
    }
    const int cStat = mdfe.WebServices().Consulta.cStat;
    if (protocolo)
        *protocolo = cStat == 100 ? mdfe.WebServices().Consulta.Protocolo : QString();
    return cStat;
}

void AutoridadeMotorMDFe::enviar(TVORaMDFe& mdfe)
{
    // Batch 0, nothing printed, the receipt polled (not synchronous).
    mdfe.Enviar(qint64(0), false, false);
    for (int i = 0; i < mdfe.Manifestos().Count(); ++i) {
        Manifesto& m = mdfe.Manifestos().Items(i);
        if (!m.Confirmado())
            throw ERejeicaoDFe(m.cStat(), m.Msg(), QStringLiteral("MDF-e não autorizado: %1 - %2").arg(m.cStat()).arg(m.Msg()));
    }
}

} // namespace quorel::mdfe
