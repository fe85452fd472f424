/*
 * Loads printer makers' shared libraries at run time and drives their printers through one common
 * life cycle: Init, Open, WriteData or ReadData, Close, Shutdown. The base class keeps the state
 * flags, the port name and the library handle, while the brand classes bind library functions and
 * wrap the base steps. AbrirPorta and FecharPorta keep that state in step with the library's own
 * open and close. A registry lists the transports so that a caller can test for a library and
 * create the matching object.
 */
#include "devices/ports/hooktransport.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <string>

namespace quorel {

namespace {

QString& pastaDefinida()
{
    static QString pasta;
    return pasta;
}

QList<TVORaPosPrinterHookClass>& registro()
{
    // The order counts: with no brand on the port, the first transport whose library is there wins.
    static QList<TVORaPosPrinterHookClass> r {
        {TElginUSBPrinter::Brand(), &TElginUSBPrinter::CanInitilize,
         [] { return std::unique_ptr<TVORaPosPrinterHook>(std::make_unique<TElginUSBPrinter>()); }},
        {TEpsonUSBPrinter::Brand(), &TEpsonUSBPrinter::CanInitilize,
         [] { return std::unique_ptr<TVORaPosPrinterHook>(std::make_unique<TEpsonUSBPrinter>()); }},
    };
    return r;
}

const QString kBibliotecaElgin = QStringLiteral("libHprtPrinter.so");
const QString kBibliotecaEpson = QStringLiteral("libInterfaceEpsonNF.so");

// A reply buffer of the library: n blanks, NUL-terminated.
std::string espacos(int n)
{
    return std::string(std::size_t(n), ' ');
}

// Conversion stops at the first NUL the library wrote; trimming removes the filler when it wrote
// none. AB12 in a buffer of 32 blanks gives AB12 either way.
QString textoDaBiblioteca(const std::string& b)
{
    return QString::fromLatin1(b.c_str()).trimmed();
}

} // namespace

// ---------------------------------------------------------------- base

TVORaPosPrinterHook::TVORaPosPrinterHook() = default;

TVORaPosPrinterHook::TVORaPosPrinterHook(QString printerName, QString libName)
    : fpPrinterName(std::move(printerName))
    , fpLibName(std::move(libName))
{
}

// Serves the brand destructors, where an escaping exception would end the program. It must be
// called there, while the brand's own Close still exists; from the base destructor, virtual calls
// would reach only base code.
void TVORaPosPrinterHook::ShutdownSemErros() noexcept
{
    try {
        Shutdown();
    } catch (...) {
    }
}

// The base Open sets fpPort and fpConnected before the library is called, because abrir needs the
// normalised port. A failure undoes both, so the object is not left marked as connected to a port
// that did not open.
void TVORaPosPrinterHook::AbrirPorta(const QString& APort, const std::function<bool(const QString&)>& abrir)
{
    if (fpConnected)
        return;
    try {
        TVORaPosPrinterHook::Open(APort);
        if (!abrir(fpPort))
            throw Erro(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    } catch (...) {
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TVORaPosPrinterHook::FecharPorta(const std::function<bool()>& fechar)
{
    if (!fpConnected)
        return;
    const QString porta = fpPort;
    const bool ok = fechar();
    // The state is reset even when the library refuses to close, so a later Open is not skipped as
    // already connected.
    TVORaPosPrinterHook::Close();
    if (!ok)
        throw Erro(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(porta, fpPrinterName));
}

TVORaPosPrinterHook::~TVORaPosPrinterHook()
{
    if (fpBiblioteca)
        ::dlclose(fpBiblioteca);
}

// Worked out at each call: a set folder wins, then the application's directory, then the current
// directory when no QCoreApplication exists. Setting an empty folder restores the default.
QString TVORaPosPrinterHook::PastaBibliotecas()
{
    if (!pastaDefinida().isEmpty())
        return pastaDefinida();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
}

void TVORaPosPrinterHook::DefinirPastaBibliotecas(const QString& pasta)
{
    pastaDefinida() = pasta;
}

QString TVORaPosPrinterHook::CaminhoBiblioteca(const QString& nome)
{
    return PastaBibliotecas() + QLatin1Char('/') + nome;
}

void TVORaPosPrinterHook::CheckInitialized() const
{
    if (!Initialized())
        throw EVORaPosPrinterHook(QStringLiteral("%1 não foi inicializada").arg(ClassName()));
}

void TVORaPosPrinterHook::CheckConnected() const
{
    if (!fpConnected)
        throw EVORaPosPrinterHook(QStringLiteral("Não conectado a impressora %1").arg(fpPrinterName));
}

void TVORaPosPrinterHook::LoadLibFunctions() { }

void TVORaPosPrinterHook::UnLoadLibFunctions()
{
    if (fpBiblioteca)
        ::dlclose(fpBiblioteca);
    fpBiblioteca = nullptr;
}

// Opens the library on the first request and keeps the handle for the rest. RTLD_NOW makes
// unresolved symbols fail here rather than in the middle of a print; a missing library and a
// missing function raise the same error.
void* TVORaPosPrinterHook::FunctionDetectLib(const char* nome)
{
    if (!fpBiblioteca)
        fpBiblioteca = ::dlopen(QFile::encodeName(CaminhoBiblioteca(fpLibName)).constData(), RTLD_NOW | RTLD_LOCAL);
    void* f = fpBiblioteca ? ::dlsym(fpBiblioteca, nome) : nullptr;
    if (!f)
        throw EVORaPosPrinterHook(
            QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2").arg(QLatin1String(nome), fpLibName));
    return f;
}

void TVORaPosPrinterHook::Init()
{
    if (fpInitialized)
        return;
    try {
        LoadLibFunctions();
    } catch (...) {
        // All or nothing: one missing function releases the library, so Init can be tried again
        // from the start.
        UnLoadLibFunctions();
        throw;
    }
    fpInitialized = true;
    fpConnected = false;
    fpPort.clear();
}

void TVORaPosPrinterHook::Shutdown()
{
    if (!fpInitialized)
        return;
    // Close comes before the unload because closing the port calls into the library.
    Close();
    UnLoadLibFunctions();
    fpInitialized = false;
}

void TVORaPosPrinterHook::Open(const QString& APort)
{
    if (fpConnected)
        return;
    const QString inicio = APort.left(3).toUpper();
    // A port starting with USB or DLL, in any letter case, becomes plain USB: usb:abc gives USB,
    // while /dev/usb/lp0 stays as given.
    fpPort = inicio == QLatin1String("USB") || inicio == QLatin1String("DLL") ? QStringLiteral("USB") : APort;
    CheckInitialized();
    fpConnected = true;
}

void TVORaPosPrinterHook::Close()
{
    if (!fpConnected)
        return;
    fpPort.clear();
    fpConnected = false;
}

void TVORaPosPrinterHook::WriteData(const QByteArray&)
{
    CheckConnected();
}

QByteArray TVORaPosPrinterHook::ReadData(int, int)
{
    CheckConnected();
    return {};
}

// ---------------------------------------------------------------- registry

void RegisterHook(const TVORaPosPrinterHookClass& classe)
{
    // The first entry for a brand stays: a second one is ignored, so the built-in transports
    // cannot be replaced. New brands go last and thus have the lowest priority.
    for (const TVORaPosPrinterHookClass& c : registro())
        if (c.Brand == classe.Brand)
            return;
    registro().append(classe);
}

const QList<TVORaPosPrinterHookClass>& HooksRegistrados()
{
    return registro();
}

// ---------------------------------------------------------------- ELGIN

TElginUSBPrinter::TElginUSBPrinter()
    : TVORaPosPrinterHook(Brand(), kBibliotecaElgin)
{
}

TElginUSBPrinter::~TElginUSBPrinter()
{
    ShutdownSemErros();
}

bool TElginUSBPrinter::CanInitilize()
{
    return QFile::exists(CaminhoBiblioteca(kBibliotecaElgin));
}

void TElginUSBPrinter::LoadLibFunctions()
{
    Ligar(xPrtPrinterCreatorW, "PrtPrinterCreatorW");
    Ligar(xPrtPortOpenW, "PrtPortOpenW");
    Ligar(xPrtPortClose, "PrtPortClose");
    Ligar(xPrtDirectIO, "PrtDirectIO");
}

void TElginUSBPrinter::Init()
{
    if (FPrinter)
        return;
    TVORaPosPrinterHook::Init();
    const int r = xPrtPrinterCreatorW(&FPrinter, L"i7");
    if (r != 0 || !FPrinter) {
        // The base Init has already succeeded here, so its load and its flag are undone to let a
        // later call start over.
        FPrinter = nullptr;
        UnLoadLibFunctions();
        fpInitialized = false;
        throw EVORaPosPrinterHook(QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: %1").arg(r));
    }
}

void TElginUSBPrinter::Shutdown()
{
    TVORaPosPrinterHook::Shutdown();
    // Cleared last because closing the port still uses it; once null, it lets Init create a new
    // object.
    FPrinter = nullptr;
}

void TElginUSBPrinter::Open(const QString& APort)
{
    AbrirPorta(APort, [this](const QString& porta) { return xPrtPortOpenW(FPrinter, porta.toStdWString().c_str()) == 0; });
}

void TElginUSBPrinter::Close()
{
    FecharPorta([this] { return xPrtPortClose(FPrinter) == 0; });
}

void TElginUSBPrinter::WriteData(const QByteArray& AData)
{
    CheckConnected();
    // The library's answer is not a write count: its failures are not detected.
    xPrtDirectIO(FPrinter, reinterpret_cast<const unsigned char*>(AData.constData()), unsigned(AData.size()), nullptr, 0,
                 nullptr);
}

QByteArray TElginUSBPrinter::ReadData(int, int)
{
    CheckConnected();
    unsigned char b[1024];
    // Starts at 0, so a call that reports no count yields an empty reply; a larger count is capped
    // at the buffer size.
    unsigned int n = 0;
    xPrtDirectIO(FPrinter, nullptr, 0, b, sizeof b, &n);
    return QByteArray(reinterpret_cast<const char*>(b), qMin<int>(int(n), int(sizeof b)));
}

// ---------------------------------------------------------------- EPSON

TEpsonUSBPrinter::TEpsonUSBPrinter()
    : TVORaPosPrinterHook(Brand(), kBibliotecaEpson)
{
}

TEpsonUSBPrinter::~TEpsonUSBPrinter()
{
    ShutdownSemErros();
}

bool TEpsonUSBPrinter::CanInitilize()
{
    return QFile::exists(CaminhoBiblioteca(kBibliotecaEpson));
}

void TEpsonUSBPrinter::LoadLibFunctions()
{
    Ligar(xIniciaPorta, "IniciaPorta");
    Ligar(xFechaPorta, "FechaPorta");
    Ligar(xComandoTX, "ComandoTX");
    Ligar(xLe_Status, "Le_Status");
    Ligar(xLe_Status_Slip, "Le_Status_Slip");
    Ligar(xLe_Status_Gaveta, "Le_Status_Gaveta");
    Ligar(xLeModelo, "LeModelo");
    Ligar(xLeNumeroSerie, "LeNumeroSerie");
    Ligar(xLeMICR, "LeMICR");
}

void TEpsonUSBPrinter::Init()
{
    // Without this guard a repeated Init would drop a request still waiting to be read.
    if (fpInitialized)
        return;
    TVORaPosPrinterHook::Init();
    FStatusToRead = 0;
    FInfoToRead = ' ';
    FModelo.clear();
}

void TEpsonUSBPrinter::Open(const QString& APort)
{
    AbrirPorta(APort, [this](const QString& porta) { return xIniciaPorta(porta.toLatin1().constData()) == 1; });
}

void TEpsonUSBPrinter::Close()
{
    FecharPorta([this] { return xFechaPorta() == 1; });
}

void TEpsonUSBPrinter::WriteData(const QByteArray& AData)
{
    CheckConnected();
    // The status and identity requests do not pass through the library: they are kept and
    // answered by the next read from its status functions.
    if (AData.startsWith("\x10\x04")) {
        // 0 means that no status request waits. The bytes 10 04 02 store 2, and a request without
        // a third byte leaves nothing pending.
        FStatusToRead = AData.size() > 2 ? quint8(AData.at(2)) : 0;
        return;
    }
    if (AData.startsWith("\x1D\x49")) {
        FInfoToRead = AData.size() > 2 ? AData.at(2) : ' ';
        return;
    }
    if (AData.startsWith("\x1C\x62")) {
        FInfoToRead = 'b';
        return;
    }
    if (xComandoTX(AData.constData(), int(AData.size())) != 1)
        throw Erro(QStringLiteral("Erro ao Enviar Dados para porta %1 da impressora %2").arg(fpPort, fpPrinterName));
}

// A name once read is cached; a failed read leaves it empty and is tried again at the next call.
QString TEpsonUSBPrinter::modelo()
{
    if (FModelo.isEmpty()) {
        std::string b = espacos(32);
        if (xLeModelo(b.data()) == 1)
            FModelo = textoDaBiblioteca(b);
    }
    return FModelo;
}

// Answers a request kept by WriteData and clears it, so each is answered once. With both kinds
// waiting, the status goes first and the identity at the next read.
QByteArray TEpsonUSBPrinter::ReadData(int, int)
{
    CheckConnected();
    if (FStatusToRead != 0) {
        quint8 b = 0;
        switch (FStatusToRead) {
        case 1:
            if (xLe_Status_Gaveta() == 2)
                b |= 1 << 2;
            break;
        // One library code sets at most one bit: for request 2, code 0 gives 0x40, 9 gives 0x04,
        // 32 gives 0x20 and other codes give 0.
        case 2: {
            const int s = xLe_Status();
            if (s == 0)
                b |= 1 << 6;
            else if (s == 9)
                b |= 1 << 2;
            else if (s == 32)
                b |= 1 << 5;
            break;
        }
        case 4: {
            const int s = xLe_Status();
            if (s == 5)
                b |= 1 << 2;
            else if (s == 32)
                b |= 1 << 6;
            break;
        }
        case 5: {
            std::string r = espacos(4);
            xLe_Status_Slip(r.data());
            // Bits 1 and 2 are set in every reply to request 5. The text 111 gives 6 + 8 = 0x0E;
            // untouched blanks give 6 + 32 + 64 = 0x66.
            b = 6;
            if (r[0] == '1')
                b |= 1 << 3;
            if (r[1] != '1')
                b |= 1 << 5;
            if (r[2] != '1')
                b |= 1 << 6;
            break;
        }
        default: break;
        }
        FStatusToRead = 0;
        return QByteArray(1, char(b));
    }
    if (FInfoToRead != ' ') {
        const char pedido = FInfoToRead;
        FInfoToRead = ' ';
        switch (pedido) {
        case '2': return QByteArray(1, modelo().contains(QLatin1String("H6000")) ? char(10) : char(2));
        case 'A': return QByteArray("A");
        case 'B': return QByteArray("_EPSON");
        case 'C': return modelo().toLatin1();
        case 'D': {
            std::string b = espacos(32);
            return xLeNumeroSerie(b.data()) == 1 ? textoDaBiblioteca(b).toLatin1() : QByteArray();
        }
        default: return {};
        }
    }
    return {};
}

} // namespace quorel
