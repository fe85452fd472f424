#include "issuing/nfce/registro_nfce.h"

#include "app/shell/menu.h"
#include "app/shell/principal.h"
#include "issuing/consultacadastro.h"
#include "issuing/dmnfe.h"
#include "issuing/espera_nfe.h"
#include "issuing/nfce/acoes_nfce_widget.h"
#include "issuing/nfce/nfce_tela_widget.h"
#include "issuing/nfce/substituicao_nfce.h"

#include <QApplication>

namespace quorel::issuing {

void registrarNFCe()
{
    TdmNFe::registrar();
    registrarTela(QStringLiteral("MnNFCe"), QStringLiteral("TfrmNFCe"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
                      auto* tela = new TfrmNFCe(d, g, TdmNFe::global(d), pai);
                      instalarAcoesNFCe(*tela, d, g, TdmNFe::global(d));
                      return tela;
                  });
    definirConsultaCadastro([](TDados& dados) { return TdmNFe::global(dados).novaConsultaCadastro(); });
    // NFC-e replaced in contingency are resolved right after the login, with the wait window.
    PrincipalLogica::servicosPadrao().resolverPendenciasFiscais = [](TDados& d, Dialogos& g, QWidget*) {
        ResolverNFCeSubstituidasAoIniciar(d, g, TdmNFe::global(d));
    };
    // Exchanges run off the window's thread; the window in front shows what they wait for.
    TdmNFe::definirExecutorPadrao([](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
        executarComEspera(QApplication::activeWindow(), nfe, operacao);
    });
}

} // namespace quorel::issuing
