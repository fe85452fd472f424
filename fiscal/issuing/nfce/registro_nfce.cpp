/*
 * Registers the NFC-e screen for the menu and hands over two hooks, one that creates registration
 * queries and one that runs exchanges behind a wait window.
 */
#include "fiscal/issuing/nfce/registro_nfce.h"

#include "app/shell/menu.h"
#include "fiscal/issuing/consultacadastro.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/espera_nfe.h"
#include "fiscal/issuing/nfce/acoes_nfce_widget.h"
#include "fiscal/issuing/nfce/nfce_tela_widget.h"

#include <QApplication>

namespace quorel::issuing {

void registrarNFCe()
{
    TdmNFe::registrar();
    registrarTela(QStringLiteral("MnNFCe"), QStringLiteral("TfrmNFCe"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
                      // The form must exist before instalarAcoesNFCe() receives it by reference.
                      auto* tela = new TfrmNFCe(d, g, TdmNFe::global(d), pai);
                      instalarAcoesNFCe(*tela, d, g, TdmNFe::global(d));
                      return tela;
                  });
    definirConsultaCadastro([](TDados& dados) { return TdmNFe::global(dados).novaConsultaCadastro(); });
    // Exchanges run off the window's thread; the window in front shows what they wait for.
    TdmNFe::definirExecutorPadrao([](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
        // activeWindow() is read at each exchange and is null while no window of the application
        // is active.
        executarComEspera(QApplication::activeWindow(), nfe, operacao);
    });
}

} // namespace quorel::issuing
