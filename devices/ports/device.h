#pragma once
// TVORaDevice: the one object through which every device (receipt printer, scale, label
// printer) is reached. The owner gives it a port string; the device deduces the kind of link
// from it, hands all work to the driver of that kind and offers the same byte operations
// whatever the link: open, close, send, read with a time-out, discard input.
//
// Port strings (see docs/devices.md for the whole table and the Linux names):
//   "COM1", "/dev/ttyUSB0"        serial          "TCP:host[:port]"   network (9100)
//   "LPT1", "/dev/usb/lp0"        parallel        "RAW:fila", "*"     CUPS queue (raw job)
//   "FILE:/x/y", "/x/y", "a.txt"  file            "NULL"              sink
//   "USB", "USB:name", "\\?\usb#..."  USB (usbdriver.h)        "BTH:name"  Bluetooth
//   "DLL", "DLL:brand"            a maker's library, through the four Hook* callbacks.
//
// Byte strings are QByteArray (one byte per character, never converted). Errors are
// quorel::Erro (or a subclass below) carrying the Portuguese message; when a log file is set,
// every error the device or a driver raises itself is logged first.
#include "base/errors.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorel {

enum class TVORaDeviceType {
    dtNenhum,
    dtFile,
    dtSerial,
    dtParallel,
    dtTCP,
    dtRawPrinter,
    dtHook,
    dtUSB,
    dtBlueTooth
};
enum class TVORaSerialParity {
    pNone,
    pOdd,
    pEven,
    pMark,
    pSpace
};
enum class TVORaSerialStop {
    s1,
    s1eMeio,
    s2
};
enum class TVORaHandShake {
    hsNenhum,
    hsXON_XOFF,
    hsRTS_CTS,
    hsDTR_DSR
};

// Names as written in logs ("dtSerial", "pEven", "s1eMeio", "hsRTS_CTS").
QString NomeDeviceType(TVORaDeviceType t);
QString NomeParity(TVORaSerialParity p);
QString NomeStop(TVORaSerialStop s);
QString NomeHandShake(TVORaHandShake h);

// An error of the link itself (serial port, socket, file): opening, writing, reading.
// `Codigo` is the system error number (errno) or ETIMEDOUT for a time-out.
class EVORaDeviceLink : public Erro {
public:
    EVORaDeviceLink(QString mensagem, int codigo)
        : Erro(std::move(mensagem))
        , m_codigo(codigo)
    {
    }
    int Codigo() const noexcept { return m_codigo; }
    bool TempoEsgotado() const noexcept;

private:
    int m_codigo;
};

// The platform's input/output error of a file or parallel port (message begins with the class name).
class EVORaInOutError : public EVORaDeviceLink {
public:
    using EVORaDeviceLink::EVORaDeviceLink;
};

// Bytes made printable for logs: control bytes by name ("[ESC]", "[LF]"), others as "[n]".
QString TranslateUnprintable(const QByteArray& bytes);

class TVORaDevice;

// Driver base: the behaviour of a port that does nothing (the "NULL" sink and dtNenhum).
class TVORaDeviceClass {
public:
    explicit TVORaDeviceClass(TVORaDevice* owner);
    virtual ~TVORaDeviceClass();
    TVORaDeviceClass(const TVORaDeviceClass&) = delete;
    TVORaDeviceClass& operator=(const TVORaDeviceClass&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TVORaDeviceClass"); }

    virtual int GetMaxSendBandwidth() const { return 0; }
    virtual void SetMaxSendBandwidth(int) { }
    virtual int GetTimeOutMilissegundos() const { return 100; }
    virtual void SetTimeOutMilissegundos(int) { }
    virtual bool PedirPermissoes() { return true; }
    virtual void Conectar(const QString& APorta, int ATimeOutMilissegundos);
    virtual void Desconectar(bool IgnorarErros = true);
    virtual bool EmLinha(int ATimeOutMilissegundos);
    virtual int BytesParaLer();
    virtual void EnviaString(const QByteArray& AString);
    virtual void EnviaByte(quint8 AByte);
    virtual QByteArray LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador);
    virtual quint8 LeByte(int ATimeOutMilissegundos);
    virtual void Limpar();

    TVORaDevice* Owner() const { return fpOwner; }
    const QString& Porta() const { return fpPorta; }

protected:
    void GravaLog(const QString& texto, bool traduz = false) const;
    [[noreturn]] void DoException(const Erro& e) const;
    // Cuts the bytes into chunks of SendBytesCount (whole string when 0), logs
    // "  BytesToSend:" before and "  Sleep(n)" after each chunk, calls `escrever`.
    void EnviarEmPartes(const QByteArray& dados, const std::function<void(const QByteArray&)>& escrever);

    TVORaDevice* fpOwner;
    QString fpPorta;
};

class TVORaDeviceSerial;
class TVORaDeviceTCP;
class TVORaDeviceLPT;
class TVORaDeviceRaw;
class TVORaDeviceHook;
class TVORaDeviceWinUSB;
class TVORaDeviceBlueTooth;
class TVORaUSBWinDeviceAPI;
enum class TVORaUSBHardwareType : int;

class TVORaDevice {
public:
    TVORaDevice();
    ~TVORaDevice();
    TVORaDevice(const TVORaDevice&) = delete;
    TVORaDevice& operator=(const TVORaDevice&) = delete;

    // --- port and type
    const QString& Porta() const { return fsPorta; }
    void SetPorta(const QString& valor);
    TVORaDeviceType DeviceType() const { return fsDeviceType; }
    void SetDeviceType(TVORaDeviceType valor);
    TVORaDeviceType DeduzirTipoPorta(const QString& APorta) const;

    bool IsSerialPort() const { return fsDeviceType == TVORaDeviceType::dtSerial; }
    bool IsParallelPort() const { return fsDeviceType == TVORaDeviceType::dtParallel; }
    bool IsTCPPort() const { return fsDeviceType == TVORaDeviceType::dtTCP; }
    bool IsRawPort() const { return fsDeviceType == TVORaDeviceType::dtRawPrinter; }
    bool IsTXTFilePort() const { return fsDeviceType == TVORaDeviceType::dtFile; }
    bool IsDLLPort() const { return fsDeviceType == TVORaDeviceType::dtHook; }
    bool IsUSBPort() const { return fsDeviceType == TVORaDeviceType::dtUSB; }
    bool IsBlueToothPort() const { return fsDeviceType == TVORaDeviceType::dtBlueTooth; }

    // --- open / close
    void Ativar();
    void Desativar();
    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool valor) { valor ? Ativar() : Desativar(); }
    void SetDefaultValues();

    // --- time-outs
    int TimeOut() const; // seconds, at least 1
    void SetTimeOut(int segundos); // stores max(n,1)*1000
    int TimeOutMilissegundos() const { return fsTimeOutMilissegundos; }
    void SetTimeOutMilissegundos(int ms);

    // --- serial settings (kept by the serial driver whatever the active driver is)
    int Baud() const;
    void SetBaud(int valor);
    int Data() const;
    void SetData(int valor);
    TVORaSerialParity Parity() const;
    void SetParity(TVORaSerialParity valor);
    TVORaSerialStop Stop() const;
    void SetStop(TVORaSerialStop valor);
    TVORaHandShake HandShake() const;
    void SetHandShake(TVORaHandShake valor);
    bool HardFlow() const;
    void SetHardFlow(bool valor);
    bool SoftFlow() const;
    void SetSoftFlow(bool valor);
    int MaxBandwidth() const;
    void SetMaxBandwidth(int valor);
    int SendBytesCount() const { return fsSendBytesCount; }
    void SetSendBytesCount(int valor); // negative is taken as 0
    int SendBytesInterval() const { return fsSendBytesInterval; }
    void SetSendBytesInterval(int valor);
    bool ProcessMessages() const { return fProcessMessages; }
    void SetProcessMessages(bool valor) { fProcessMessages = valor; }
    QString NomeDocumento() const; // "TVORaDevice" while empty
    void SetNomeDocumento(const QString& valor);

    // Serial parameter string: "BAUD=19200 PARITY=E STOP=2 HANDSHAKE=RTS/CTS HARDFLOW".
    QString ParamsString() const; // only the values that differ from the defaults
    void SetParamsString(const QString& texto);
    QString DeviceToString(bool OnlyException);

    // --- bytes
    void EnviaString(const QByteArray& AString);
    void EnviaByte(quint8 AByte);
    // NumBytes >= 1: that many bytes; else a non-empty Terminador: up to it (excluded);
    // else one packet. ATimeOutMilissegundos < 1 means the device time-out.
    QByteArray LeString(int ATimeOutMilissegundos = 0, int NumBytes = 0, const QByteArray& Terminador = {});
    quint8 LeByte(int ATimeOutMilissegundos = 0);
    void Limpar();
    int BytesParaLer();
    bool EmLinha(int ATimeOutSegundos = 1);

    // --- plain-text position printing
    void ImprimePos(int Linha, int Coluna, const QByteArray& AString);
    void Eject();
    QPoint PosImp() const { return fsPosImp; } // x = line, y = column
    void SetPosImp(QPoint p) { fsPosImp = p; }

    // --- port lists (each appends to the caller's list)
    void AcharPortas(QStringList& lista);
    void AcharPortasSeriais(QStringList& lista, int UltimaPorta = 64);
    void AcharPortasRAW(QStringList& lista);
    void AcharPortasUSB(QStringList& lista);
    // The kind and protocol number of the USB device on a serial or USB port (the protocol is
    // set to 0 first; both stay as they are when no attached device matches). A USB device found
    // with a serial interface moves the port to that interface.
    void DetectarTipoEProtocoloDispositivoUSB(TVORaUSBHardwareType& TipoHardware, int& ProtocoloVORa);
    // "BTH:" + each paired printer's name; every paired device with TodasPortas.
    void AcharPortasBlueTooth(QStringList& lista, bool TodasPortas = true);
    bool PedirPermissoes();
    bool PedirPermissoesBlueTooth();

    // --- log
    const QString& ArqLOG() const { return fsArqLOG; }
    void SetArqLOG(const QString& arquivo) { fsArqLOG = arquivo; }
    bool TemArqLog() const { return !fsArqLOG.isEmpty(); }
    void GravaLog(const QString& texto, bool Traduz = false) const;
    [[noreturn]] void DoException(const Erro& e) const;

    // Copies the serial settings, chunking, bandwidth, message processing and hooks
    // (not the port, time-out, log file or document name).
    void Assign(const TVORaDevice& Source);

    // --- vendor-library hooks (type dtHook)
    std::function<void(const QString& APort, const QString& Params)> HookAtivar;
    std::function<void(const QString& APort)> HookDesativar;
    std::function<void(const QByteArray& cmd)> HookEnviaString;
    std::function<void(int NumBytes, int ATimeOut, QByteArray& Retorno)> HookLeString;
    // Serial status event (sender, reason, value text); kept for the owner, copied by Assign.
    std::function<void(TVORaDevice* Sender, int Reason, const QString& Value)> OnStatus;

    // --- drivers
    TVORaDeviceClass* DeviceAtivo() const { return fsDeviceAtivo; }
    TVORaDeviceSerial& Serial() const { return *fsDeviceSerial; }
    TVORaDeviceTCP& Socket() const { return *fsDeviceTCP; }
    TVORaDeviceLPT& LPT() const { return *fsDeviceLPT; }
    TVORaDeviceRaw& Raw() const { return *fsDeviceRaw; }
    // USB discovery and I/O (its sysfs roots, hardware kind and device list).
    TVORaUSBWinDeviceAPI& WinUSB() const;
    // The Bluetooth driver (its platform manager can be replaced).
    TVORaDeviceBlueTooth& BlueTooth() const;

private:
    TVORaDeviceClass* DriverDoTipo(TVORaDeviceType t) const;

    std::unique_ptr<TVORaDeviceClass> fsDeviceNenhum;
    std::unique_ptr<TVORaDeviceSerial> fsDeviceSerial;
    std::unique_ptr<TVORaDeviceTCP> fsDeviceTCP;
    std::unique_ptr<TVORaDeviceLPT> fsDeviceLPT;
    std::unique_ptr<TVORaDeviceHook> fsDeviceHook;
    std::unique_ptr<TVORaDeviceRaw> fsDeviceRaw;
    std::unique_ptr<TVORaDeviceWinUSB> fsDeviceWinUSB;
    std::unique_ptr<TVORaDeviceBlueTooth> fsDeviceBlueTooth;
    TVORaDeviceClass* fsDeviceAtivo = nullptr;

    QPoint fsPosImp;
    QString fsPorta;
    QString fsNomeDocumento;
    TVORaDeviceType fsDeviceType = TVORaDeviceType::dtNenhum;
    int fsTimeOutMilissegundos = 3000;
    bool fsAtivo = false;
    int fsSendBytesCount = 0;
    int fsSendBytesInterval = 0;
    bool fProcessMessages = true;
    QString fsArqLOG;
};

} // namespace quorel
