#include "pos/registro.h"

#include "app/menu.h"
#include "pos/pdv_widget.h"

namespace quorel::pos {

void registrarPDV()
{
    // The main window sets the mode from the terminal and marks the back office before it asks
    // for the screen, then shows it modally and releases it.
    registrarTela(QStringLiteral("MnPDV"), QStringLiteral("TFrmPDV"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmPDV(d, g, nullptr, pai); });
}

} // namespace quorel::pos
