#include "pos/registro.h"

#include "app/data/dados.h"
#include "app/data/contexto.h"
#include "app/shell/menu.h"
#include "pos/restaurant/cadastros_pdv_widget.h"
#include "pos/cash/caixa_livro_widget.h"
#include "pos/printing/impressao.h"
#include "pos/sale/pdv_widget.h"
#include "pos/cash/recibo_widget.h"
#include "pos/restaurant/restaurante_widget.h"
#include "pos/restaurant/selfservice_widget.h"

namespace quorel::pos {

void registrarPDV()
{
    Contexto::registrar(QStringLiteral("TDMImpressao"),
                        [](Contexto& c) -> std::unique_ptr<Modulo> { return std::make_unique<TDMImpressao>(c.Dados()); });
    // The main window sets the mode from the terminal and marks the back office before it asks
    // for the screen, then shows it modally and releases it.
    registrarTela(QStringLiteral("MnPDV"), QStringLiteral("TFrmPDV"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmPDV(d, g, nullptr, pai); });
    // The cash book opens as a tab; receipts as a dialog.
    registrarTela(QStringLiteral("MnCaixa"), QStringLiteral("TfrmCaixa"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmCaixa(d, g, pai); });
    registrarTela(QStringLiteral("MnRecibo"), QStringLiteral("TfrmRecibo"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmRecibo(d, g, pai); });
    registrarTela(QStringLiteral("MnEntregador"), QStringLiteral("TfrmEntregador"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmEntregador(d, g, pai); });
    registrarTela(QStringLiteral("MnMesas"), QStringLiteral("TfrmMesas"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmMesas(d, g, pai); });
    // The self-service orders by weight open as a tab.
    registrarTela(QStringLiteral("mnPedidoSelfService"), QStringLiteral("TFViewRestaurantePedidoSelfService"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFViewRestaurantePedidoSelfService(d, g, pai); });
}

int executarPDVSozinho(TDados& dados, Dialogos& dialogos, QWidget* janela)
{
    try {
        dados.ChecaPDV();
    } catch (const std::exception&) {
        // No terminal row: the screen itself says "Terminal não cadastrado!" and closes.
    }
    dados.vRetaguarda = false;
    dados.aMenu = QStringLiteral("MnPDV");
    TFrmPDV tela(dados, dialogos, nullptr, janela);
    tela.exec();
    return 0;
}

} // namespace quorel::pos
