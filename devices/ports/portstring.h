#pragma once
// Reading port strings: which kind of link a port names, and the Linux device or file
// behind the Windows-style names ("COM3" is /dev/ttyS2, "LPT1" is /dev/lp0).
#include "devices/ports/device.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorel {

// The deduction table. `ehImpressora` answers whether a name is an installed spooler queue
// (names compared without regard to case); it is only asked when no earlier rule matched.
TVORaDeviceType DeduzirTipoPortaTexto(const QString& porta, const std::function<bool(const QString&)>& ehImpressora);

// "COM3" -> "/dev/ttyS2"; "\\.\COM3" -> "/dev/ttyS2"; "\\.\ttyUSB0" -> "/dev/ttyUSB0";
// anything else (a /dev path) as it stands.
QString NomeDispositivoSerial(const QString& porta);

// File behind a parallel or file port: "FILE:" dropped, "LPT1" -> "/dev/lp0", others as given.
QString NomeArquivoPorta(const QString& porta);

// The system error text in Portuguese for the common cases, the C library's otherwise.
QString DescricaoErroSistema(int codigo);

} // namespace quorel
