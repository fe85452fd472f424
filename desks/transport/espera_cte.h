#pragma once
// The wait window of the road CT-e desk: each exchange with the authority runs on a worker
// thread while a small modal window shows the data module's status texts ("Enviando CTe...",
// "Consultando CTe...") and "Esc | Abandonar"; Esc asks the engine to abandon, the exchange ends
// with the abandonment and that is raised on the screen's thread like any other failure. Quick
// answers never flash a window: it appears only when the exchange takes longer than a moment,
// and until then the keyboard waits.
#include "desks/transport/autoridade_cte.h"

#include <QString>
#include <functional>

class QWidget;

namespace quorel::cte {

class TdmCTe;

// Runs 'operacao' (engine work only: no database) with the wait window over 'pai'.
void executarComEspera(QWidget* pai, TdmCTe& dm, const std::function<void()>& operacao);
// The same over any engine (the MDF-e desk's too): the window is named 'nome', Esc calls
// 'abandonar', and the data module's status hooks show their texts in it while it runs.
void executarComEspera(QWidget* pai, const QString& nome, const std::function<void()>& abandonar,
                       std::function<void(const QString&)>& mostrarEspera, std::function<void()>& esconderEspera,
                       const std::function<void()>& operacao);

// An authority whose every request runs with the wait window.
class AutoridadeComEspera : public AutoridadeCTe {
public:
    AutoridadeComEspera(QWidget* pai, TdmCTe& dm, AutoridadeCTe& autoridade)
        : m_pai(pai)
        , m_dm(dm)
        , m_autoridade(autoridade)
    {
    }
    int consultar(TVORaCTe& cte) override;
    int consultarChave(TVORaCTe& cte, const QString& chave, QString* protocolo) override;
    void enviar(TVORaCTe& cte) override;
    void enviarEvento(TVORaCTe& cte, TEventoCTe& evento) override;
    void inutilizar(TVORaCTe& cte, const QString& cnpj, const QString& justificativa, int ano, int serie, int inicial,
                    int final) override;

private:
    QWidget* m_pai;
    TdmCTe& m_dm;
    AutoridadeCTe& m_autoridade;
};

} // namespace quorel::cte
