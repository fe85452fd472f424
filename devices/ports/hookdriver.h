#pragma once
// Hook driver ("DLL" ports): open, close, send and read go to the four Hook* callbacks of
// the device, which a maker's library transport fills in.
#include "devices/ports/device.h"

namespace quorel {

class TVORaDeviceHook : public TVORaDeviceClass {
public:
    explicit TVORaDeviceHook(TVORaDevice* owner)
        : TVORaDeviceClass(owner)
    {
    }

    QString ClassName() const override { return QStringLiteral("TVORaDeviceHook"); }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador) override;
};

} // namespace quorel
