#pragma once
// Printers driven through their maker's own library ("DLL" and "DLL:<brand>" ports): a registry
// of transports, each loading its maker's shared library at run time (dlopen, from the program's
// folder) and mapping open, close, send and read onto the library's functions. The receipt
// printer chooses the transport and points the device's four Hook* callbacks at it.
//
// Two transports: ELGIN over "libHprtPrinter.so" (four functions) and EPSON over
// "libInterfaceEpsonNF.so" (nine functions; the status and identity requests the library cannot
// pass through are answered from its status functions).
#include "base/errors.h"
#include "devices/printer/posprinter_tipos.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quorel {

class EVORaPosPrinterHook : public Erro {
public:
    using Erro::Erro;
};

class TVORaPosPrinterHook {
public:
    TVORaPosPrinterHook();
    virtual ~TVORaPosPrinterHook();
    TVORaPosPrinterHook(const TVORaPosPrinterHook&) = delete;
    TVORaPosPrinterHook& operator=(const TVORaPosPrinterHook&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TVORaPosPrinterHook"); }
    virtual bool Initialized() const { return fpInitialized; }
    bool Connected() const { return fpConnected; }
    const QString& PrinterName() const { return fpPrinterName; }
    const QString& LibName() const { return fpLibName; }
    const QString& Port() const { return fpPort; }
    TVORaPosPrinterModelo PosPrinterModel = TVORaPosPrinterModelo::ppEscPosEpson;

    virtual void Init();
    virtual void Shutdown();
    virtual void Open(const QString& APort);
    virtual void Close();
    virtual void WriteData(const QByteArray& AData);
    virtual QByteArray ReadData(int NumBytes, int ATimeOut);

    // The folder the makers' libraries are looked for in: the program's own unless set.
    static QString PastaBibliotecas();
    static void DefinirPastaBibliotecas(const QString& pasta);
    static QString CaminhoBiblioteca(const QString& nome);

protected:
    TVORaPosPrinterHook(QString printerName, QString libName);
    // For the transports' destructors: the library let go, its closing errors of no use then.
    void ShutdownSemErros() noexcept;
    // Open and Close of a transport: the base's bookkeeping around the library's own call, which
    // answers whether it worked; a failed open leaves the transport closed with no port.
    void AbrirPorta(const QString& APort, const std::function<bool(const QString& porta)>& abrir);
    void FecharPorta(const std::function<bool()>& fechar);
    virtual void LoadLibFunctions();
    virtual void UnLoadLibFunctions();
    void CheckInitialized() const;
    void CheckConnected() const;
    // Binds one function of the library; a missing one fails with "Erro ao carregar a função:
    // %s na Biblioteca: %s".
    void* FunctionDetectLib(const char* nome);
    template <typename F>
    void Ligar(F& ponteiro, const char* nome)
    {
        ponteiro = reinterpret_cast<F>(FunctionDetectLib(nome));
    }

    bool fpInitialized = false;
    bool fpConnected = false;
    QString fpPrinterName = QStringLiteral("NONE");
    QString fpLibName;
    QString fpPort;
    void* fpBiblioteca = nullptr;
};

// One registered transport: its brand, whether its library is there, how to make one.
struct TVORaPosPrinterHookClass {
    QString Brand;
    bool (*CanInitilize)();
    std::unique_ptr<TVORaPosPrinterHook> (*Criar)();
};

// Appends the class unless its brand is listed. ELGIN then EPSON are registered from the start.
void RegisterHook(const TVORaPosPrinterHookClass& classe);
const QList<TVORaPosPrinterHookClass>& HooksRegistrados();

class TElginUSBPrinter : public TVORaPosPrinterHook {
public:
    TElginUSBPrinter();
    ~TElginUSBPrinter() override;
    QString ClassName() const override { return QStringLiteral("TElginUSBPrinter"); }
    bool Initialized() const override { return FPrinter != nullptr; }
    static bool CanInitilize();
    static QString Brand() { return QStringLiteral("ELGIN"); }

    void Init() override;
    void Shutdown() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

protected:
    void LoadLibFunctions() override;

private:
    void* FPrinter = nullptr;
    int (*xPrtPrinterCreatorW)(void** handle, const wchar_t* modelo) = nullptr;
    int (*xPrtPortOpenW)(void* handle, const wchar_t* porta) = nullptr;
    int (*xPrtPortClose)(void* handle) = nullptr;
    int (*xPrtDirectIO)(void* handle, const unsigned char* escrita, unsigned int tamanhoEscrita, unsigned char* leitura,
                        unsigned int capacidade, unsigned int* lidos)
        = nullptr;
};

class TEpsonUSBPrinter : public TVORaPosPrinterHook {
public:
    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;
    QString ClassName() const override { return QStringLiteral("TEpsonUSBPrinter"); }
    static bool CanInitilize();
    static QString Brand() { return QStringLiteral("EPSON"); }

    void Init() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

protected:
    void LoadLibFunctions() override;

private:
    QString modelo();
    int FStatusToRead = 0;
    char FInfoToRead = ' ';
    QString FModelo;
    int (*xIniciaPorta)(const char* porta) = nullptr;
    int (*xFechaPorta)() = nullptr;
    int (*xComandoTX)(const char* dados, int tamanho) = nullptr;
    int (*xLe_Status)() = nullptr;
    int (*xLe_Status_Slip)(char* resposta) = nullptr;
    int (*xLe_Status_Gaveta)() = nullptr;
    int (*xLeModelo)(char* resposta) = nullptr;
    int (*xLeNumeroSerie)(char* resposta) = nullptr;
    int (*xLeMICR)(char* resposta) = nullptr;
};

} // namespace quorel
