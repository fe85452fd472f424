#pragma once
// USB ("USB...", "\\?\usb...") and Bluetooth ("BTH:...") ports are recognised, but their
// links are not part of this build: opening one says so. Printers on USB are reached here
// through their device file ("/dev/usb/lp0") or their serial adapter ("/dev/ttyACM0").
#include "devices/device.h"

namespace quorel {

class TVORaDeviceBlueTooth : public TVORaDeviceClass {
public:
    explicit TVORaDeviceBlueTooth(TVORaDevice* owner) : TVORaDeviceClass(owner) {}
    QString ClassName() const override { return QStringLiteral("TVORaDeviceBlueTooth"); }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
};

} // namespace quorel
