#pragma once
// The MDF-e desk's exchanges with the authority run with the wait window of the transport desks
// ("Enviando dados do MDFe...", "Consultando MDFe...", "Esc | Abandonar"): Esc asks the engine to
// abandon, and the abandonment is raised like any other failure.
#include "desks/transport/autoridade_mdfe.h"

class QWidget;

namespace quorel::mdfe {

class TDmMDFe;

class AutoridadeMDFeComEspera : public AutoridadeMDFe {
public:
    AutoridadeMDFeComEspera(QWidget* pai, TDmMDFe& dm, AutoridadeMDFe& autoridade)
        : m_pai(pai)
        , m_dm(dm)
        , m_autoridade(autoridade)
    {
    }
    int consultar(TVORaMDFe& mdfe) override;
    int consultarChave(TVORaMDFe& mdfe, const QString& chave, QString* protocolo) override;
    void enviar(TVORaMDFe& mdfe) override;

private:
    QWidget* m_pai;
    TDmMDFe& m_dm;
    AutoridadeMDFe& m_autoridade;
};

} // namespace quorel::mdfe
