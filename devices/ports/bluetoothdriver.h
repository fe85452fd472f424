#pragma once
// The driver of "BTH:<name>" ports: a paired Bluetooth device whose name begins with <name>
// (typically a portable receipt printer), reached through an RFCOMM socket on its Serial Port
// Profile. The platform (BlueZ) sits behind TBluetoothManager (bluetooth.h); a test gives the
// driver a manager of its own.
#include "devices/ports/bluetooth.h"
#include "devices/ports/bufferrecepcao.h"
#include "devices/ports/device.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorel {

class TVORaDeviceBlueTooth : public TVORaDeviceClass {
public:
    explicit TVORaDeviceBlueTooth(TVORaDevice* owner);
    ~TVORaDeviceBlueTooth() override;

    QString ClassName() const override { return QStringLiteral("TVORaDeviceBlueTooth"); }
    int GetTimeOutMilissegundos() const override;
    void SetTimeOutMilissegundos(int ms) override;
    bool PedirPermissoes() override;
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador) override;

    // "BTH:" + the name of each paired device that is a printer (every one with TodasPortas).
    void AcharPortasBlueTooth(QStringList& AStringList, bool TodasPortas);
    static bool IsPrinterDevice(const TBluetoothDevice& d) { return (d.ClassDevice & 0x0600) == 0x0600; }
    void AtivarBlueTooth();
    std::optional<TBluetoothDevice> GetBluetoothDevice(const QString& AName);
    QString GetDeviceName() const;
    QByteArray ReceivePacket(int ATimeOut);

    // The platform: BlueZ unless a test gives another manager.
    TBluetoothManager& Bluetooth() { return *fsBluetooth; }
    void SetBluetooth(std::unique_ptr<TBluetoothManager> gerenciador) { fsBluetooth = std::move(gerenciador); }
    bool Conectado() const { return fsBlueToothSocket != nullptr; }
    // The pause after each send and between reconnections (milliseconds); a test records them.
    std::function<void(int)> Pausa;

private:
    void ConectarSocket();
    void FecharSocket();
    void ReconectarSocket();

    std::unique_ptr<TBluetoothManager> fsBluetooth;
    std::unique_ptr<TBluetoothSocket> fsBlueToothSocket;
    std::optional<TBluetoothDevice> fsBlueToothDevice;
    BufferRecepcao fsInternalBuffer;
    bool fsTemPermissao = false;
};

} // namespace quorel
