// Files read beside the program for devices: cheque layouts and the USB id table, and the CMC-7
// line a slip station reads.
#include "devices/printer/cheques.h"
#include "devices/ports/usbdriver.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

// Feeds the same bytes to the CMC-7 parser as text and, through a temporary file, to the cheque
// layout and USB table readers. Those two load by file name, and a quorel::Erro from them is an
// accepted outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString texto = QString::fromUtf8(bytes);
    quorel::TVORaCMC7 cmc7;
    if (cmc7.Carregar(texto))
        (void)cmc7.Banco();

    QTemporaryFile arquivo;
    if (!arquivo.open())
        return 0;
    arquivo.write(bytes);
    // Closing flushes the bytes so the readers see them; the file itself lasts until arquivo is
    // destroyed.
    arquivo.close();
    try {
        quorel::TVORaPosCheques cheques;
        cheques.SetFileName(arquivo.fileName());
        for (int banco : {0, 1, 237, 341})
            (void)cheques.FindPosCheque(banco, true);

        quorel::TVORaUSBWinDeviceList lista;
        lista.Database().SetFileName(arquivo.fileName());
        // The input's first four characters serve as both vendor and product id.
        const QString id = texto.left(4);
        QString vendor, modelo;
        int protocolo = 0;
        auto tipo = quorel::TVORaUSBHardwareType::htUnknown;
        (void)lista.Database().FindDeviceByID(id, id, vendor, modelo, protocolo, tipo);
        (void)lista.New(QStringLiteral("20d1"), QStringLiteral("7008")).DeviceName();
    } catch (const quorel::Erro&) {
    }
    return 0;
}
