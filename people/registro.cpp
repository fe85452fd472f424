/*
 * Connects menu item names to factories that build the people screens, and plugs a generator of
 * test people into the test-data window, so that one call makes the subsystem reachable from the
 * shell.
 */
#include "app/data/dados.h"
#include "app/shell/gerador_dados.h"
#include "people/controller.h"
#include "people/servicos.h"
#include "db/dataset.h"
#include "app/shell/menu.h"
#include "people/registro.h"
#include "people/telas.h"
#include "people/telas_os.h"

namespace quorel::pessoas {

void registrarTelas()
{
    registrarTela(QStringLiteral("MnPessoas"), QStringLiteral("TfrmPessoas"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmPessoas(d, g, pai); });
    // Both carrier items open the one list (one tab per class).
    for (const char* item : {"MnTransportadoras", "MNMotorista"})
        registrarTela(QString::fromLatin1(item), QStringLiteral("TfrmTransportadora"),
                      [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTransportadora(d, g, pai); });
    // The test-data window's people: legal persons looked up on the web from Tabelas/CNPJ.csv.
    servicosGerador().pessoas = [](TDados& d, int qtde, bool limpa, const std::function<void(int)>& aguardar) {
        TControllerPessoa::OpcoesTeste opcoes;
        // Waiting goes through the callback the window passed in, so the caller decides how a
        // pause is spent while people are being generated.
        opcoes.dormir = aguardar;
        return TControllerPessoa::Teste_Cadastra(d, d.qry(QStringLiteral("qryPessoas")), qtde, limpa,
                                                 ServicosPessoa::padrao(), opcoes);
    };
    registrarTela(QStringLiteral("MNTipodeTecido"), QStringLiteral("TfrmTipoTecido"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTipoTecido(d, g, pai); });
    // The service-order and certificate screens are registered by their own function, in
    // people/tela_os.cpp; this call is what includes them here.
    registrarTelasOS();
}

} // namespace quorel::pessoas
