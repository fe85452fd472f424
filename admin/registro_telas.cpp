/*
 * Ties menu items to the windows they open. A registration hands over the item's name, the
 * window's name and a function that builds the window, so nothing is constructed until that
 * function is called with the data, the dialogs and the parent.
 */
#include "admin/registro_telas.h"

#include "admin/configuracao_widget.h"
#include "admin/dados_web_widget.h"
#include "admin/manutencao_widget.h"
#include "admin/terminais_widget.h"
#include "admin/telas_empresa.h"
#include "app/shell/menu.h"

namespace quorel::admin {

void registrarTelas()
{
    registrarTela(QStringLiteral("MnConfig"), QStringLiteral("TfrmConfig"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConfig(d, g, pai); });
    registrarTela(QStringLiteral("erminais1"), QStringLiteral("TfrmTerminais"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTerminais(d, g, pai); });
    registrarTela(QStringLiteral("MnEmpresa"), QStringLiteral("TfrmConsEmpresa"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsEmpresa(d, g, pai); });
    registrarTela(QStringLiteral("MnContador"), QStringLiteral("TfrmContador"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmContador(d, g, pai); });
    registrarTela(QStringLiteral("SoftHouse1"), QStringLiteral("TfrmRespTecnico"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmRespTecnico(d, g, pai); });
    // The web and maintenance windows have registration functions of their own; calling both here
    // lets the program register the whole group with one call.
    registrarTelasWeb();
    registrarTelasManutencao();
}

} // namespace quorel::admin
