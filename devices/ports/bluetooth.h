#pragma once
// What the Bluetooth driver needs of the platform, behind an interface: the manager (adapter on or
// off, switched on, its paired devices) and client sockets on a paired device's service. The
// program's manager talks to BlueZ over D-Bus and opens RFCOMM sockets on the channel the
// device's service record gives the Serial Port Profile; tests hand the driver a manager of their
// own whose sockets are socket pairs.
#include "devices/ports/device.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace quorel {

// The Serial Port Profile's service class.
inline const QString kUuidPortaSerial = QStringLiteral("{00001101-0000-1000-8000-00805F9B34FB}");

struct TBluetoothDevice {
    QString DeviceName;
    QString Address; // "00:11:22:33:44:55"
    quint32 ClassDevice = 0; // class of device
};

// A failure of the link itself while sending (the peer went away, the radio link dropped): the
// driver reconnects on these. Its message names it as an input/output error of the link.
class EBluetoothLink : public EVORaDeviceLink {
public:
    using EVORaDeviceLink::EVORaDeviceLink;
};

class TBluetoothSocket {
public:
    virtual ~TBluetoothSocket() = default;
    virtual void Connect() = 0;
    virtual bool Connected() const = 0;
    // Raises EBluetoothLink when the link fails, EVORaDeviceLink on a time-out.
    virtual void SendData(const QByteArray& dados) = 0;
    // What arrives within the time-out; empty on time-out or when the peer has gone.
    virtual QByteArray ReceiveData(int timeOutMs) = 0;
    virtual void Close() = 0;
};

// A socket over a connected descriptor (an RFCOMM socket, or one end of a socket pair).
class TBluetoothSocketFd : public TBluetoothSocket {
public:
    explicit TBluetoothSocketFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~TBluetoothSocketFd() override { Close(); }
    void Connect() override { }
    bool Connected() const override { return m_fd >= 0; }
    void SendData(const QByteArray& dados) override;
    QByteArray ReceiveData(int timeOutMs) override;
    void Close() override;

protected:
    int m_fd;
};

class TBluetoothManager {
public:
    virtual ~TBluetoothManager() = default;
    // There is an adapter to speak of (the platform's "current manager").
    virtual bool TemAdaptador() = 0;
    virtual bool Enabled() = 0;
    virtual void Enable() = 0;
    virtual bool Connected() = 0;
    virtual QList<TBluetoothDevice> PairedDevices() = 0;
    // nullptr when no socket can be created for that service.
    virtual std::unique_ptr<TBluetoothSocket> CreateClientSocket(const TBluetoothDevice& device, const QString& uuid,
                                                                 bool seguro)
        = 0;

    // The time-out of every Bluetooth socket of the program (class-wide, as the platform's is).
    static int SocketTimeOut;
};

// BlueZ over the system bus (or over the D-Bus connection of that name, already connected);
// RFCOMM sockets.
std::unique_ptr<TBluetoothManager> CriarGerenciadorBlueZ(const QString& nomeConexao = {});

} // namespace quorel
