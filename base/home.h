#pragma once
// The installation ("home") folder: where Banco.ini, Log/, Temp/, Fiscal/ and Relatorio/ live.
// It is the executable's folder unless the --home option or QUOREL_HOME names another.
#include <QString>

namespace quorel {

class Home {
public:
    // Folder with a trailing '/'.
    static QString pasta();
    static void definir(const QString& pasta);
    // Reads QUOREL_HOME, then "--home <dir>" / "--home=<dir>" from the arguments;
    // falls back to the executable's folder.
    static void iniciar(const QStringList& argumentos);
    // A path under the home folder; accepts the Windows form ("\Fiscal\Sped") too.
    static QString caminho(const QString& relativo);
};

} // namespace quorel
