/*
 * Ties the menu keys of the sales area to screen names and to the functions that create the
 * windows. Registering builds no window: the lambdas capture nothing and receive the data, the
 * dialogs and the parent when a screen is opened.
 */
#include "sales/registro.h"

#include "app/shell/menu.h"
#include "sales/tela_dashboard.h"
#include "sales/tela_parametros.h"
#include "sales/telas.h"
#include "sales/telas_pedido.h"
#include "sales/telas_vendas.h"

namespace quorel::vendas {

void registrarTelas()
{
    // The new widget is handed its parent, and Qt deletes a child together with its parent.
    registrarTela(QStringLiteral("MNVendedores"), QStringLiteral("TfrmVendedor"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmVendedor(d, g, pai); });
    registrarTela(QStringLiteral("MNTabelaPreco"), QStringLiteral("TfrmTabelaPreco"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTabelaPreco(d, g, pai); });
    registrarTela(QStringLiteral("MnOramento"), QStringLiteral("TfrmOrcamento"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmOrcamento(d, g, pai); });
    registrarTelasRelatorios();
    registrarTela(QString::fromLatin1(kTelaDashboard), QStringLiteral("TFDashbordGeral"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFDashbordGeral(d, g, pai); });
    // PedidosVendaLogica::carregarDireitos loads the rights under these same two names, so a
    // change here must be made there as well.
    registrarTela(QStringLiteral("MNVendas"), QStringLiteral("TfrmPedidoVenda"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmPedidoVenda(d, g, pai); });
    // One list for both kinds, each kind in its own tab (the kind is read when the list opens).
    registrarTela(QStringLiteral("MNPedidodeSementes"), QStringLiteral("TfrmPedido SEMENTE"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmPedido(d, g, pai); });
    // Both kinds create the same class; the word after the class name keeps the two registrations
    // apart.
    registrarTela(QStringLiteral("MNPedidodeSal"), QStringLiteral("TfrmPedido SAL"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmPedido(d, g, pai); });
    registrarTela(QStringLiteral("MNDevoluodeMercadoria"), QStringLiteral("TfrmDevolucao"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmDevolucao(d, g, pai); });
}

} // namespace quorel::vendas
