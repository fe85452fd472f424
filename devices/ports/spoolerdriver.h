#pragma once
// Spooler driver: "RAW:fila", "*" (the default queue) and installed queue names. The bytes
// go to a CUPS queue as one raw job, so a receipt printer prints them as they are.
#include "devices/ports/device.h"

#include <functional>

namespace quorel {

struct ImpressoraSpooler {
    QString Nome;
    bool Padrao = false;
};

class TVORaDeviceRaw : public TVORaDeviceClass {
public:
    explicit TVORaDeviceRaw(TVORaDevice* owner);

    QString ClassName() const override { return QStringLiteral("TVORaDeviceRaw"); }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void EnviaString(const QByteArray& AString) override;

    void AcharPortasRAW(QStringList& lista);
    // Index of the queue named so (case ignored) in the installed list, -1 when none.
    int GetLabelPrinterIndex(const QString& APrinterName);
    // Index of the queue the driver's port names; fails when there is none.
    int GetPrinterIndex();

    // Installed queues, in the spooler's order.
    static QList<ImpressoraSpooler> Impressoras();
    static bool EhImpressoraInstalada(const QString& nome);

    // Where the queue list and the raw job go: the CUPS client by default. A program
    // (or a test) may put another spooler in place; an empty function restores CUPS.
    using ListaImpressoras = std::function<QList<ImpressoraSpooler>()>;
    using EnvioTrabalho = std::function<void(const QString& impressora, const QString& documento, const QByteArray& dados)>;
    static void DefinirSpooler(ListaImpressoras lista, EnvioTrabalho envio);
};

} // namespace quorel
