/*
 * Turns the desk's requests into calls on the CT-e engine and reads the outcome back from the
 * state the engine keeps. The engine's list is shared with the caller, which loads the document
 * before a consult or a sending. A refusal reaches the caller as a code from a consult by key, but
 * as ERejeicaoDFe from a sending.
 */
#include "desks/transport/autoridade_cte.h"

#include "base/errors.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/webservices_cte.h"

namespace quorel::cte {

int AutoridadeMotorCTe::consultar(TVORaCTe& cte)
{
    cte.Consultar();
    return cte.WebServices().Consulta.cStat;
}

int AutoridadeCTe::consultarChave(TVORaCTe& cte, const QString& chave, QString* protocolo)
{
    // An unknown key is an answer (217), not a failure; a failed exchange still raises.
    try {
        cte.Consultar(chave);
    } catch (const ERejeicaoDFe& e) {
        return e.cStat();
    }
    const int cStat = cte.WebServices().Consulta.cStat;
    // protocolo may be null when the code is enough; an answer other than 100 blanks it.
    if (protocolo)
        *protocolo = cStat == 100 ? cte.WebServices().Consulta.Protocolo : QString();
    return cStat;
}

void AutoridadeMotorCTe::enviar(TVORaCTe& cte)
{
    cte.Enviar(0, false, true);
    for (int i = 0; i < cte.Conhecimentos().Count(); ++i) {
        Conhecimento& d = cte.Conhecimentos().Items(i);
        if (!d.Confirmado())
            throw ERejeicaoDFe(d.cStat(), d.Msg(), QStringLiteral("CT-e não autorizado: %1 - %2").arg(d.cStat()).arg(d.Msg()));
    }
}

void AutoridadeMotorCTe::enviarEvento(TVORaCTe& cte, TEventoCTe& evento)
{
    // The engine's event list is emptied first, or events of an earlier call would be there too.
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
