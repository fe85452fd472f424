#pragma once
// The USB platform layer: what the kernel tells of the attached USB devices (sysfs), and the two
// ways of moving bytes to one: the kernel printer node of its printer interface (/dev/usb/lpN)
// or its serial interface (/dev/ttyACMn), opened as a file; or, for a device without such a node,
// its bulk endpoints through libusb-1.0.
//
// Both roots are settable so that a test can point the layer at a temporary tree: a sysfs tree
// with a device folder whose interface names a printer node, and a /dev tree where that node is
// a pseudo-terminal.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace quorel {

// One USB device as sysfs lists it (a folder of <sysfs>/bus/usb/devices such as "1-1.2").
struct UsbSysfsDispositivo {
    QString Nome; // the sysfs name: bus and port path, "1-1.2"
    QString VendorID; // idVendor, 4 hexadecimal digits in lower case
    QString ProductID; // idProduct
    QString Fabricante; // manufacturer string, may be empty
    QString Produto; // product string, may be empty
    QString NoImpressora; // the printer node of a printer interface ("/dev/usb/lp0"), empty when none
    QString NoSerial; // the tty node of a serial interface ("/dev/ttyACM0"), empty when none
};

class UsbSysfs {
public:
    explicit UsbSysfs(QString raizSys = QStringLiteral("/sys"), QString raizDev = QStringLiteral("/dev"));
    void SetRaizSys(const QString& raiz) { m_raizSys = raiz; }
    void SetRaizDev(const QString& raiz) { m_raizDev = raiz; }
    const QString& RaizSys() const { return m_raizSys; }
    const QString& RaizDev() const { return m_raizDev; }

    // Every device with a vendor and product id (hubs' interfaces and root hubs without ids are
    // skipped), sorted by sysfs name.
    QList<UsbSysfsDispositivo> Listar() const;

private:
    QString noDaInterface(const QString& pastaInterface, const QString& subpasta, const QString& prefixo) const;
    QString m_raizSys;
    QString m_raizDev;
};

// An open link to a USB device. Errors are returned as codes, not raised: the discovery object
// builds the messages. Codes are errno values, or libusb's (negative) for the libusb link.
class UsbCanal {
public:
    virtual ~UsbCanal() = default;
    // Writes all bytes within the time-out; returns the count written. `erro` is 0, ETIMEDOUT
    // or the link's error.
    virtual qint64 Escrever(const QByteArray& dados, int timeOutMs, int& erro) = 0;
    // One read of up to `maximo` bytes, waiting up to the time-out; empty with `erro` 0 on time-out.
    virtual QByteArray Ler(int maximo, int timeOutMs, int& erro) = 0;
    // Drops what is pending in the link (reception, transmission).
    virtual void Purgar(bool recepcao, bool transmissao) = 0;
    // Closes; the error of the close, 0 when fine.
    virtual int Fechar() = 0;
    // Text of an error code of this link.
    virtual QString TextoErro(int erro) const;
};

// Text of a link's error code: libusb's name for its (negative) codes, the hexadecimal number
// of an errno otherwise.
QString TextoErroUsb(int erro);

// Opens a device node (printer or serial interface) for reading and writing; nullptr with
// `erro` set when it cannot be opened.
std::unique_ptr<UsbCanal> AbrirCanalNo(const QString& caminho, int& erro);

// Opens the device of that sysfs name ("1-1.2") through libusb: the first interface with a bulk
// OUT endpoint is claimed (the kernel driver detached while it is held).
std::unique_ptr<UsbCanal> AbrirCanalLibusb(const QString& nomeSysfs, int& erro);

} // namespace quorel
