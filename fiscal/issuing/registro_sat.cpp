/*
 * Registers the SAT data module and its sales screen with the program's menu.
 */
#include "fiscal/issuing/registro_sat.h"

#include "app/menu.h"
#include "fiscal/issuing/dmsat.h"
#include "fiscal/issuing/sat_tela_widget.h"

namespace quorel::issuing {

void registrarSat()
{
    TDMSat::registrar();
    // The suffix gives SAT a key of its own beside the plain NFC-e entry.
    registrarTela(QStringLiteral("MnNFCe") + QLatin1String(kVarianteSat), QStringLiteral("TfrmSat"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmSat(d, g, TDMSat::global(d), pai); });
}

} // namespace quorel::issuing
