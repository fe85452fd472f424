#include "admin/registro_telas.h"

#include "admin/configuracao_widget.h"
#include "admin/terminais_widget.h"
#include "app/shell/menu.h"

namespace quorel::admin {

void registrarTelas()
{
    registrarTela(QStringLiteral("MnConfig"), QStringLiteral("TfrmConfig"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConfig(d, g, pai); });
    registrarTela(QStringLiteral("erminais1"), QStringLiteral("TfrmTerminais"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTerminais(d, g, pai); });
}

} // namespace quorel::admin
