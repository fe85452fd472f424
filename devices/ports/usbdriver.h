#pragma once
// USB ports ("USB", "USB:<device name>", a device path): how attached USB devices are found
// (the sysfs layer of usblinux.h), named and classified from the table of USB vendor and product
// ids, and the driver TVORaDevice uses for them. A device with a kernel printer node (or a serial
// interface) is reached through that node; any other through its bulk endpoints (libusb).
//
// Device paths: the printer or serial node ("/dev/usb/lp0", "/dev/ttyACM0"), or, for a device
// without a node, "\\?\usb#vid_<vendor>&pid_<product>#<sysfs name>" (the ids are read from it as
// from a Windows device path; the sysfs name picks the device for libusb).
#include "base/errors.h"
#include "devices/ports/bufferrecepcao.h"
#include "devices/ports/device.h"
#include "devices/ports/usblinux.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quorel {

enum class TVORaUSBHardwareType : int {
    htUnknown = 0,
    htPOSPrinter,
    htLabelPrinter,
    htFiscal
};

// The table of USB ids: an INI text built into the program, replaced as a whole by the file
// "VORaUSBID.ini" beside it when that file exists.
class TVORaUSBIDDataBase {
public:
    TVORaUSBIDDataBase();

    const QString& FileName() const { return FFileName; }
    // A different, non-empty name of a missing file fails with "Arquivo: %s não encontrado";
    // otherwise the name is kept and the table read again.
    void SetFileName(const QString& nome);
    bool Loaded() const { return FLoaded; }
    void Load();

    // Both ids hexadecimal, else "VendorID inválido [x]" / "ProductID inválido [x]". True when
    // the vendor or the product is known.
    bool FindDeviceByID(const QString& AVendorID, const QString& AProductID, QString& AVendorName,
                        QString& AProductModel, int& AVORaProtocol, TVORaUSBHardwareType& ADeviceKind);

    // The table built into the program.
    static QByteArray TextoEmbutido();

private:
    QString FFileName;
    bool FLoaded = false;
    struct Tabela;
    std::shared_ptr<const Tabela> FIni;
};

// Ids must be hexadecimal: "%S inválido [%s]" with the id's name and value.
QString ValidarIdUsb(const QString& nome, const QString& valor);

class TVORaUSBWinDeviceList;

class TVORaUSBWinDevice {
public:
    TVORaUSBWinDevice(TVORaUSBWinDeviceList* owner, const QString& vendorId, const QString& productId);

    const QString& VendorID() const { return FVendorID; }
    const QString& ProductID() const { return FProductID; }
    void SetVendorID(const QString& v);
    void SetProductID(const QString& v);
    // Looked up in the id table once, on first read.
    QString VendorName();
    QString ProductModel();
    TVORaUSBHardwareType DeviceKind();
    int VORaProtocol();

    QString DeviceInterface, ClassGUID, GUID, FrendlyName, HardwareID, USBPort;

    // Vendor (unless the model text already holds the maker) and model, joined by ", "; the two
    // ids when neither is known.
    QString DeviceVORaName();
    // DeviceVORaName, or the name the system gave the device when only the ids are known.
    QString DeviceName();

private:
    void carregarDescricoes();
    TVORaUSBWinDeviceList* FOwner;
    QString FVendorID, FProductID, FVendorName, FProductModel;
    TVORaUSBHardwareType FDeviceKind = TVORaUSBHardwareType::htUnknown;
    int FVORaProtocol = 0;
    bool FDescriptionsLoaded = false;
};

class TVORaUSBWinDeviceList {
public:
    TVORaUSBIDDataBase& Database() { return FDatabase; }
    int Count() const { return int(FItens.size()); }
    TVORaUSBWinDevice& operator[](int i) { return *FItens[std::size_t(i)]; }
    TVORaUSBWinDevice& New(const QString& AVendorID, const QString& AProductID);
    void Delete(int i) { FItens.erase(FItens.begin() + i); }
    void Clear() { FItens.clear(); }
    int FindDeviceByGUID(const QString& AGUID) const;
    int FindDeviceByDescription(const QString& ADeviceName) const;

private:
    TVORaUSBIDDataBase FDatabase;
    std::vector<std::unique_ptr<TVORaUSBWinDevice>> FItens;
};

// The serial part of a device name: "(COM3)" gives "COM3", a node "(/dev/ttyACM0)" gives "/dev/ttyACM0".
QString FindCOMPortInDeviceName(const QString& nome);
// Every occurrence of that part replaced by "VCOM", so names compare whatever number the system gave.
QString DeviceNameWithoutCOMPort(const QString& nome);

// Interface classes searched (the sysfs layer's view of them).
inline const QString kUsbClasseImpressora = QStringLiteral("usbprinter");
inline const QString kUsbClasseSerial = QStringLiteral("usbserial");
inline const QString kUsbClasseTodos = QStringLiteral("usbdevice");

class TVORaUSBWinDeviceAPI {
public:
    TVORaUSBWinDeviceAPI();
    ~TVORaUSBWinDeviceAPI();

    UsbSysfs& Sysfs() { return FSysfs; }
    TVORaUSBWinDeviceList& DeviceList() { return FDeviceList; }
    TVORaUSBHardwareType HardwareType = TVORaUSBHardwareType::htUnknown;
    int TimeOut = 1000;
    QString LogFile;
    // (message, var handled)
    std::function<void(const QString&, bool&)> OnLog;

    int FindUSBPrinters(TVORaUSBWinDeviceList* ADeviceList = nullptr);
    int FindUSBKnownDevices(TVORaUSBWinDeviceList* ADeviceList = nullptr);
    int FindUSBDevicesByGUID(const QString& AGUID, TVORaUSBWinDeviceList* ADeviceList = nullptr,
                             const QString& DeviceSufix = {});

    int DeviceIndex() const { return FDeviceIndex; }
    void SetDeviceIndex(int i);
    bool Active() const { return static_cast<bool>(FCanal); }
    const QString& InterfaceName() const { return FInterfaceName; }
    const BufferRecepcao& InternalBuffer() const { return FInternalBuffer; }

    void Connect(const QString& AInterfaceName);
    void Close();
    void Purge();
    qint64 SendData(const QByteArray& AData, int ATimeout = 0);
    QByteArray ReceiveNumBytes(int BytesToRead, int ATimeout = 0);
    QByteArray ReceiveTerminated(const QByteArray& ATerminator, int ATimeOut = 0);
    QByteArray ReceivePacket(int ATimeOut = 0);
    void DoLog(const QString& AMessage, bool Translate = false, bool AddTimeStamp = true);

    // Index of the attached device on that port (serial node, "USB[:name]" or device path), -1
    // when none; its kind and protocol go to the two outputs.
    int DetectarTipoEProtocoloDispositivoUSB(const QString& APorta, TVORaUSBHardwareType& TipoHardware,
                                             int& ProtocoloVORa);

private:
    TVORaUSBWinDeviceList& lista(TVORaUSBWinDeviceList* l) { return l ? *l : FDeviceList; }
    UsbSysfs FSysfs;
    TVORaUSBWinDeviceList FDeviceList;
    int FDeviceIndex = -1;
    std::unique_ptr<UsbCanal> FCanal;
    QString FInterfaceName;
    BufferRecepcao FInternalBuffer;
};

class TVORaDeviceWinUSB : public TVORaDeviceClass {
public:
    explicit TVORaDeviceWinUSB(TVORaDevice* owner);
    ~TVORaDeviceWinUSB() override;

    QString ClassName() const override { return QStringLiteral("TVORaDeviceWinUSB"); }
    int GetTimeOutMilissegundos() const override { return fsWinUSB->TimeOut; }
    void SetTimeOutMilissegundos(int ms) override { fsWinUSB->TimeOut = ms; }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador) override;
    void Limpar() override { fsWinUSB->Purge(); }

    void AcharPortasUSB(QStringList& AStringList);
    int DetectarTipoEProtocoloDispositivoUSB(const QString& APorta, TVORaUSBHardwareType& TipoHardware,
                                             int& ProtocoloVORa);
    TVORaUSBWinDeviceAPI& WinUSB() { return *fsWinUSB; }

private:
    std::unique_ptr<TVORaUSBWinDeviceAPI> fsWinUSB;
};

} // namespace quorel
