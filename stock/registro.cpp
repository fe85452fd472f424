/*
 * Hands the menu registry a form name and a factory lambda for the stock screens, keyed by menu
 * item name. The lambdas create their widget only when called, with the data, dialogs and parent
 * passed to them at that moment. Purchasing and maintenance screens go through their own
 * registration functions, called from here so that one call covers the whole subsystem.
 */
#include "stock/registro.h"

#include "app/shell/menu.h"
#include "stock/purchases/telas_lista_compras.h"
#include "stock/tela_balanca.h"
#include "stock/telas.h"
#include "stock/telas_manutencao.h"

namespace quorel::estoque {

void registrarTelas()
{
    registrarTela(QStringLiteral("MNProdutos"), QStringLiteral("TfrmProdutos"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmProdutos(d, g, pai); });
    // Two menu items may share one type: "MNCFOP" and "MNCFOP1" both lead to the Cfop register.
    const QList<std::pair<const char*, TipoAuxiliar>> auxiliares = {
        {"MNGrupo", TipoAuxiliar::Grupo},
        {"MnMarca", TipoAuxiliar::Marca},
        {"MNUnidades", TipoAuxiliar::Unidade},
        {"MNCFOP", TipoAuxiliar::Cfop},
        {"MNCFOP1", TipoAuxiliar::Cfop},
    };
    for (const auto& [item, tipo] : auxiliares) {
        // The lambda captures this copy by value, so it stays valid after the loop and the local
        // list are gone.
        const TipoAuxiliar t = tipo;
        registrarTela(QString::fromLatin1(item), definicaoAuxiliar(t).nomeForm,
                      [t](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmCadastroAuxiliar(d, g, t, pai); });
    }
    // Real stock (aTag 1) and fiscal stock (aTag 2): the menu sets the mode before the screen opens.
    for (const char* item : {"MNAcerta", "AjustaEstoqueFiscal1"})
        registrarTela(QString::fromLatin1(item), QStringLiteral("TfrmAcerta"),
                      [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmAcerta(d, g, pai); });
    compras::registrarTelasCompras();
    registrarTela(QStringLiteral("MNBalanca"), QStringLiteral("TfrmBalanca"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmBalanca(d, g, pai); });
    registrarTelasManutencao();
}

} // namespace quorel::estoque
