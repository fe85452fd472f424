/*
 * Registers the SAT module and its menu screen, whose factory looks up the shared module when the
 * screen opens, not at registration.
 */
#include "issuing/sat/registro_sat.h"

#include "app/shell/menu.h"
#include "issuing/sat/dmsat.h"
#include "issuing/sat/sat_tela_widget.h"

namespace quorel::issuing {

void registrarSat()
{
    TDMSat::registrar();
    registrarTela(QStringLiteral("MnNFCe") + QLatin1String(kVarianteSat), QStringLiteral("TfrmSat"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmSat(d, g, TDMSat::global(d), pai); });
}

} // namespace quorel::issuing
