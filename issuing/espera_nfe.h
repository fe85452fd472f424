#pragma once
// The status window of the NF-e component's exchanges with the tax authority: the exchange runs
// on a worker thread while a small modal window shows what the component is doing (the texts of
// TdmNFe::textoStatus: "Enviando dados da NFe...", "Consultando NFe...") and "Esc | Abandonar";
// what the exchange raised is raised again. Quick answers never flash a window: it appears only
// when the exchange takes longer than a moment, and until then the keyboard waits.
#include <QString>
#include <functional>

class QWidget;

namespace quorel {
class TVORaNFe;
}

namespace quorel::issuing {

void executarComEspera(QWidget* pai, TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao);

} // namespace quorel::issuing
