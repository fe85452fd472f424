#include "app/dados.h"
#include "app/menu.h"
#include "people/registro.h"
#include "people/telas.h"

namespace quorel::pessoas {

void registrarTelas()
{
    registrarTela(QStringLiteral("MnPessoas"), QStringLiteral("TfrmPessoas"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmPessoas(d, g, pai); });
    // Both carrier items open the one list (one tab per class).
    for (const char* item : { "MnTransportadoras", "MNMotorista" })
        registrarTela(QString::fromLatin1(item), QStringLiteral("TfrmTransportadora"),
                      [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTransportadora(d, g, pai); });
    registrarTela(QStringLiteral("MNTipodeTecido"), QStringLiteral("TfrmTipoTecido"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTipoTecido(d, g, pai); });
}

} // namespace quorel::pessoas
