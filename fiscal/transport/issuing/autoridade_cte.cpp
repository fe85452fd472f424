/*
 * Hands consult, send, event and voiding over to the CT-e engine it is given. Nothing here
 * configures the engine or loads documents into it, so the caller does both before calling.
 */
#include "fiscal/transport/issuing/autoridade_cte.h"

#include "base/errors.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/webservices_cte.h"

namespace quorel::cte {

int AutoridadeMotorCTe::consultar(TVORaCTe& cte)
{
    cte.Consultar();
    return cte.WebServices().Consulta.cStat;
}

void AutoridadeMotorCTe::enviar(TVORaCTe& cte)
{
    cte.Enviar(0, false, true);
    // Returning normally means no listed document was left unconfirmed; the first unconfirmed one
    // raises Erro with its own cStat and message.
    for (int i = 0; i < cte.Conhecimentos().Count(); ++i)
        if (!cte.Conhecimentos().Items(i).Confirmado())
            throw Erro(QStringLiteral("CT-e não autorizado: %1 - %2")
                           .arg(cte.Conhecimentos().Items(i).cStat())
                           .arg(cte.Conhecimentos().Items(i).Msg()));
}

void AutoridadeMotorCTe::enviarEvento(TVORaCTe& cte, TEventoCTe& evento)
{
    // Events left in the engine from an earlier call would otherwise go out again with these.
    cte.EventoCTe().Evento.Clear();
    for (int i = 0; i < evento.Evento.Count(); ++i)
        cte.EventoCTe().Evento.New().InfEvento = evento.Evento.Items(i).InfEvento;
    cte.EnviarEvento(1);
}

void AutoridadeMotorCTe::inutilizar(TVORaCTe& cte, const QString& cnpj, const QString& justificativa, int ano, int serie,
                                    int inicial, int final)
{
    cte.Inutilizar(cnpj, justificativa, ano, serie, inicial, final);
}

} // namespace quorel::cte
