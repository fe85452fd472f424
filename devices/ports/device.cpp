/*
 * Routes port operations to one driver object per kind of link and supplies the do-nothing base
 * those drivers extend. Setting the port deduces its type, and the type selects the active driver;
 * opening hands that driver the port and the time-out, and sends and reads then go through the
 * same pointer. Drivers call back into the device for logging, errors and chunk sizes. Serial
 * settings bypass the active driver and live in the serial one, so they can be set before a serial
 * port is chosen.
 */
#include "devices/ports/device.h"

#include "base/textcodec.h"
#include "devices/ports/filedriver.h"
#include "devices/ports/hookdriver.h"
#include "devices/ports/networkdriver.h"
#include "devices/ports/portstring.h"
#include "devices/ports/serialdriver.h"
#include "devices/ports/spoolerdriver.h"
#include "devices/ports/bluetoothdriver.h"
#include "devices/ports/usbdriver.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cxxabi.h>
#include <typeinfo>

namespace quorel {

// ---------------------------------------------------------------- names

QString NomeDeviceType(TVORaDeviceType t)
{
    // The enum value is the index, so the order here must match TVORaDeviceType; a value added
    // there without a name here would read past the table. Ativar also cuts the first two letters
    // off the name, so each entry has to keep its dt prefix.
    static const char* const nomes[] = {"dtNenhum", "dtFile", "dtSerial", "dtParallel", "dtTCP",
                                        "dtRawPrinter", "dtHook", "dtUSB", "dtBlueTooth"};
    return QLatin1String(nomes[int(t)]);
}

QString NomeParity(TVORaSerialParity p)
{
    static const char* const nomes[] = {"pNone", "pOdd", "pEven", "pMark", "pSpace"};
    return QLatin1String(nomes[int(p)]);
}

QString NomeStop(TVORaSerialStop s)
{
    static const char* const nomes[] = {"s1", "s1eMeio", "s2"};
    return QLatin1String(nomes[int(s)]);
}

QString NomeHandShake(TVORaHandShake h)
{
    static const char* const nomes[] = {"hsNenhum", "hsXON_XOFF", "hsRTS_CTS", "hsDTR_DSR"};
    return QLatin1String(nomes[int(h)]);
}

bool EVORaDeviceLink::TempoEsgotado() const noexcept
{
    return m_codigo == ETIMEDOUT;
}

QString TranslateUnprintable(const QByteArray& bytes)
{
    QString r;
    r.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed, so byte 231 could arrive as -25; the cast makes the range test
        // and the number in brackets work on 0 to 255, giving [231].
        const auto b = static_cast<quint8>(c);
        if (b >= 32 && b <= 126) {
            r += QLatin1Char(c);
            continue;
        }
        const char* nome = nullptr;
        switch (b) {
        case 0: nome = "[NUL]"; break;
        case 1: nome = "[SOH]"; break;
        case 2: nome = "[STX]"; break;
        case 3: nome = "[ETX]"; break;
        case 5: nome = "[ENQ]"; break;
        case 6: nome = "[ACK]"; break;
        case 8: nome = "[BS]"; break;
        case 9: nome = "[TAB]"; break;
        case 10: nome = "[LF]"; break;
        case 12: nome = "[FF]"; break;
        case 13: nome = "[CR]"; break;
        case 17: nome = "[WAK]"; break;
        case 21: nome = "[NAK]"; break;
        case 27: nome = "[ESC]"; break;
        case 28: nome = "[FS]"; break;
        case 29: nome = "[GS]"; break;
        default: break;
        }
        if (nome)
            r += QLatin1String(nome);
        else
            r += QLatin1Char('[') + QString::number(b) + QLatin1Char(']');
    }
    return r;
}

namespace {

QString nomeClasse(const std::exception& e)
{
    int status = 0;
    // The demangler returns a malloc'd string, which is why it is released with free; if it fails,
    // the raw type name is used. The text quorel::EVORaInOutError is then cut after its last :: to
    // the bare class name.
    char* nome = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    QString r = status == 0 && nome ? QString::fromLatin1(nome) : QString::fromLatin1(typeid(e).name());
    std::free(nome);
    const qsizetype i = r.lastIndexOf(QLatin1String("::"));
    return i >= 0 ? r.mid(i + 2) : r;
}

QString simNao(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// ---------------------------------------------------------------- driver base

TVORaDeviceClass::TVORaDeviceClass(TVORaDevice* owner)
    : fpOwner(owner)
{
    if (!owner)
        throw Erro(QStringLiteral("Dono de TVORaDeviceClass deve ser TVORaDevice"));
}

TVORaDeviceClass::~TVORaDeviceClass() = default;

void TVORaDeviceClass::GravaLog(const QString& texto, bool traduz) const
{
    fpOwner->GravaLog(texto, traduz);
}

void TVORaDeviceClass::DoException(const Erro& e) const
{
    fpOwner->DoException(e);
}

void TVORaDeviceClass::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    GravaLog(QStringLiteral("   ") + ClassName() + QStringLiteral(".Conectar(") + APorta + QStringLiteral(", ")
             + QString::number(ATimeOutMilissegundos) + QLatin1Char(')'));
    fpPorta = APorta;
}

void TVORaDeviceClass::Desconectar(bool IgnorarErros)
{
    GravaLog(QStringLiteral("   ") + ClassName() + QStringLiteral(".Desconectar(") + simNao(IgnorarErros) + QLatin1Char(')'));
}

bool TVORaDeviceClass::EmLinha(int) { return true; }
int TVORaDeviceClass::BytesParaLer() { return 0; }
void TVORaDeviceClass::EnviaString(const QByteArray&) { }

void TVORaDeviceClass::EnviaByte(quint8 AByte)
{
    EnviaString(QByteArray(1, char(AByte)));
}

QByteArray TVORaDeviceClass::LeString(int, int, const QByteArray&) { return {}; }

// A one-byte LeString. A time-out gives 0, the same as a received zero byte, so a caller that must
// tell them apart has to use LeString.
quint8 TVORaDeviceClass::LeByte(int ATimeOutMilissegundos)
{
    const QByteArray r = LeString(ATimeOutMilissegundos, 1, {});
    return r.isEmpty() ? 0 : quint8(r.at(0));
}

void TVORaDeviceClass::Limpar()
{
    // Neither a count nor a terminator is given, so each pass asks for one packet; the first read
    // that brings nothing within 100 ms ends the loop. The base LeString returns nothing, so for
    // the base it ends at once.
    while (!LeString(100, 0, {}).isEmpty()) {
    }
}

// With a count of 4, 10 bytes go out as 4, 4 and 2. The pause follows each chunk, the last
// included, so consecutive calls are spaced too.
void TVORaDeviceClass::EnviarEmPartes(const QByteArray& dados, const std::function<void(const QByteArray&)>& escrever)
{
    const qsizetype total = dados.size();
    const qsizetype tamanho = fpOwner->SendBytesCount() > 0 ? fpOwner->SendBytesCount() : total;
    qsizetype pos = 0;
    // The test is at the end so that an empty string still reaches escrever once; pos is then not
    // below a total of 0 and the loop ends.
    do {
        GravaLog(QStringLiteral("  BytesToSend:") + QString::number(tamanho));
        escrever(dados.mid(pos, tamanho));
        if (fpOwner->SendBytesInterval() > 0) {
            GravaLog(QStringLiteral("  Sleep(") + QString::number(fpOwner->SendBytesInterval()) + QLatin1Char(')'));
            QThread::msleep(static_cast<unsigned long>(fpOwner->SendBytesInterval()));
        }
        pos += tamanho;
    } while (pos < total);
}

// ---------------------------------------------------------------- device

TVORaDevice::TVORaDevice()
{
    // The drivers exist for the life of the device, so settings kept in them survive a change of
    // port type.
    fsDeviceNenhum = std::make_unique<TVORaDeviceClass>(this);
    fsDeviceSerial = std::make_unique<TVORaDeviceSerial>(this);
    fsDeviceTCP = std::make_unique<TVORaDeviceTCP>(this);
    fsDeviceLPT = std::make_unique<TVORaDeviceLPT>(this);
    fsDeviceHook = std::make_unique<TVORaDeviceHook>(this);
    fsDeviceRaw = std::make_unique<TVORaDeviceRaw>(this);
    fsDeviceWinUSB = std::make_unique<TVORaDeviceWinUSB>(this);
    fsDeviceBlueTooth = std::make_unique<TVORaDeviceBlueTooth>(this);
    // A plain pointer to one of the objects above, not an owner. Starting at the do-nothing driver
    // means it can be called through before a port is set.
    fsDeviceAtivo = fsDeviceNenhum.get();
}

TVORaDevice::~TVORaDevice()
{
    GravaLog(QStringLiteral("Destroy"));
    // Each driver's destructor releases its own link.
}

void TVORaDevice::GravaLog(const QString& texto, bool Traduz) const
{
    if (fsArqLOG.isEmpty())
        return;
    QString linha = texto;
    // The text is translated before the time and the line break are added; otherwise the closing
    // line feed would be written as [LF].
    if (Traduz)
        linha = TranslateUnprintable(paraAnsi(texto));
    linha = QStringLiteral("-- ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
        + QLatin1Char(' ') + linha + QLatin1Char('\n');
    // Opened and closed for each entry, so a line is handed to the system before the next
    // operation starts. If the file cannot be opened, the entry is dropped without an error.
    QFile f(fsArqLOG);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(paraAnsi(linha));
}

// A plain throw e copies only the static type Erro, losing the subclass and its error code, so the
// subclasses known here are tested first. EVORaInOutError comes before EVORaDeviceLink because it
// derives from it and would match that test too.
void TVORaDevice::DoException(const Erro& e) const
{
    GravaLog(nomeClasse(e) + QStringLiteral(": ") + e.mensagem());
    // Raise the same class the caller may catch.
    if (auto* inout = dynamic_cast<const EVORaInOutError*>(&e))
        throw *inout;
    if (auto* link = dynamic_cast<const EVORaDeviceLink*>(&e))
        throw *link;
    throw e;
}

TVORaDeviceClass* TVORaDevice::DriverDoTipo(TVORaDeviceType t) const
{
    switch (t) {
    case TVORaDeviceType::dtFile:
    case TVORaDeviceType::dtParallel: return fsDeviceLPT.get();
    case TVORaDeviceType::dtSerial: return fsDeviceSerial.get();
    case TVORaDeviceType::dtTCP: return fsDeviceTCP.get();
    case TVORaDeviceType::dtRawPrinter: return fsDeviceRaw.get();
    case TVORaDeviceType::dtHook: return fsDeviceHook.get();
    case TVORaDeviceType::dtUSB: return fsDeviceWinUSB.get();
    case TVORaDeviceType::dtBlueTooth: return fsDeviceBlueTooth.get();
    // There is no default label, so a compiler can warn about a new type left out of the switch;
    // dtNenhum goes on to the do-nothing driver.
    case TVORaDeviceType::dtNenhum: break;
    }
    return fsDeviceNenhum.get();
}

TVORaDeviceType TVORaDevice::DeduzirTipoPorta(const QString& APorta) const
{
    GravaLog(QStringLiteral("DeduzirTipoPorta(") + APorta + QLatin1Char(')'));
    const TVORaDeviceType t = DeduzirTipoPortaTexto(APorta, &TVORaDeviceRaw::EhImpressoraInstalada);
    GravaLog(QStringLiteral("  ") + NomeDeviceType(t));
    return t;
}

void TVORaDevice::SetPorta(const QString& valor)
{
    if (valor == fsPorta)
        return;
    GravaLog(QStringLiteral("SetPorta(") + valor + QLatin1Char(')'));
    if (fsAtivo)
        DoException(Erro(QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo")));
    QString p = valor.trimmed();
    const QString u = p.toUpper();
    // Names beginning with LPT or COM are upper-cased, com1 becoming COM1; other text keeps its
    // case, since Linux paths are case-sensitive.
    if (u.startsWith(QLatin1String("LPT")) || u.startsWith(QLatin1String("COM")))
        p = u;
    // Must be stored before the type is set, because SetDeviceType checks the type against
    // fsPorta.
    fsPorta = p;
    SetDeviceType(DeduzirTipoPorta(fsPorta));
}

void TVORaDevice::SetDeviceType(TVORaDeviceType valor)
{
    if (valor == fsDeviceType)
        return;
    GravaLog(QStringLiteral("SetDeviceType(") + NomeDeviceType(valor) + QLatin1Char(')'));
    using T = TVORaDeviceType;
    bool serve = true;
    switch (valor) {
    case T::dtTCP:
    case T::dtRawPrinter:
    case T::dtHook:
    case T::dtUSB:
    case T::dtBlueTooth:
        serve = DeduzirTipoPortaTexto(fsPorta, &TVORaDeviceRaw::EhImpressoraInstalada) == valor;
        break;
    // File and serial can stand in for each other because a device path may deduce as a file while
    // a serial interface lies behind it; DetectarTipoEProtocoloDispositivoUSB relies on this.
    case T::dtFile:
    case T::dtSerial: {
        const T d = DeduzirTipoPortaTexto(fsPorta, &TVORaDeviceRaw::EhImpressoraInstalada);
        serve = d == T::dtFile || d == T::dtSerial;
        break;
    }
    case T::dtNenhum:
    case T::dtParallel: break;
    }
    // Raised before anything is changed, so the type and the active driver stay a matching pair.
    if (!serve)
        DoException(Erro(QStringLiteral("Tipo de dispositivo informado não condiz com o valor da Porta")));
    fsDeviceType = valor;
    fsDeviceAtivo = DriverDoTipo(valor);
}

void TVORaDevice::Ativar()
{
    if (fsAtivo)
        return;
    GravaLog(QStringLiteral("Ativar - Porta ") + NomeDeviceType(fsDeviceType).mid(2) + QStringLiteral(": ") + fsPorta);
    // A port without a type is an error unless its text begins with NULL, in upper or lower case,
    // which opens the do-nothing driver on purpose.
    if (fsPorta.isEmpty()
        || (fsDeviceType == TVORaDeviceType::dtNenhum && !fsPorta.toUpper().startsWith(QLatin1String("NULL"))))
        DoException(Erro(QStringLiteral("Porta não definida")));
    fsDeviceAtivo->Conectar(fsPorta, fsTimeOutMilissegundos);
    // Set only after Conectar returns; if it throws, the device stays inactive and Ativar can be
    // called again.
    fsAtivo = true;
}

void TVORaDevice::Desativar()
{
    if (!fsAtivo)
        return;
    GravaLog(QStringLiteral("Desativar"));
    try {
        fsDeviceAtivo->Desconectar(true);
    } catch (...) {
        // errors of the link while closing are of no use to anyone
    }
    fsAtivo = false;
}

void TVORaDevice::SetDefaultValues()
{
    GravaLog(QStringLiteral("SetDefaultValues"));
    fsDeviceSerial->ValoresPadroes();
    fsPosImp = QPoint(0, 0);
}

int TVORaDevice::TimeOut() const
{
    return qMax(1, fsTimeOutMilissegundos / 1000);
}

void TVORaDevice::SetTimeOut(int segundos)
{
    // Multiplied in 64 bits and then capped: 3,000,000 s would be 3,000,000,000 ms, above the int
    // limit of 2,147,483,647, and is stored as that limit.
    const int ms = int(std::min<qint64>(qint64(qMax(segundos, 1)) * 1000, std::numeric_limits<int>::max()));
    if (ms == fsTimeOutMilissegundos)
        return;
    GravaLog(QStringLiteral("SetTimeOut(") + QString::number(segundos) + QLatin1Char(')'));
    fsTimeOutMilissegundos = ms;
    // Only the active driver is told now; another one chosen later gets the stored value through
    // Conectar.
    fsDeviceAtivo->SetTimeOutMilissegundos(ms);
}

void TVORaDevice::SetTimeOutMilissegundos(int ms)
{
    if (ms == fsTimeOutMilissegundos)
        return;
    GravaLog(QStringLiteral("SetTimeOutMilissegundos(") + QString::number(ms) + QLatin1Char(')'));
    fsTimeOutMilissegundos = ms;
    fsDeviceAtivo->SetTimeOutMilissegundos(ms);
}

int TVORaDevice::Baud() const { return fsDeviceSerial->Baud(); }
void TVORaDevice::SetBaud(int valor) { fsDeviceSerial->SetBaud(valor); }
int TVORaDevice::Data() const { return fsDeviceSerial->Data(); }
void TVORaDevice::SetData(int valor) { fsDeviceSerial->SetData(valor); }
TVORaSerialParity TVORaDevice::Parity() const { return fsDeviceSerial->Parity(); }
void TVORaDevice::SetParity(TVORaSerialParity valor) { fsDeviceSerial->SetParity(valor); }
TVORaSerialStop TVORaDevice::Stop() const { return fsDeviceSerial->Stop(); }
void TVORaDevice::SetStop(TVORaSerialStop valor) { fsDeviceSerial->SetStop(valor); }
TVORaHandShake TVORaDevice::HandShake() const { return fsDeviceSerial->HandShake(); }
void TVORaDevice::SetHandShake(TVORaHandShake valor) { fsDeviceSerial->SetHandShake(valor); }
bool TVORaDevice::HardFlow() const { return fsDeviceSerial->HardFlow(); }
void TVORaDevice::SetHardFlow(bool valor) { fsDeviceSerial->SetHardFlow(valor); }
bool TVORaDevice::SoftFlow() const { return fsDeviceSerial->SoftFlow(); }
void TVORaDevice::SetSoftFlow(bool valor) { fsDeviceSerial->SetSoftFlow(valor); }

// Unlike the serial settings above, the bandwidth belongs to the active driver, so it is set after
// the port is chosen. The base driver ignores it and reports 0.
int TVORaDevice::MaxBandwidth() const { return fsDeviceAtivo->GetMaxSendBandwidth(); }

void TVORaDevice::SetMaxBandwidth(int valor)
{
    GravaLog(QStringLiteral("SetMaxBandwidth(") + QString::number(valor) + QLatin1Char(')'));
    fsDeviceAtivo->SetMaxSendBandwidth(valor);
}

void TVORaDevice::SetSendBytesCount(int valor) { fsSendBytesCount = qMax(valor, 0); }
void TVORaDevice::SetSendBytesInterval(int valor) { fsSendBytesInterval = qMax(valor, 0); }

QString TVORaDevice::NomeDocumento() const
{
    return fsNomeDocumento.isEmpty() ? QStringLiteral("TVORaDevice") : fsNomeDocumento;
}

void TVORaDevice::SetNomeDocumento(const QString& valor)
{
    if (valor.trimmed() == fsNomeDocumento)
        return;
    GravaLog(QStringLiteral("SetNomeDocumento(") + valor + QLatin1Char(')'));
    fsNomeDocumento = valor.trimmed();
}

QString TVORaDevice::ParamsString() const
{
    const QString r = fsDeviceSerial->ParametrosSerial(true);
    GravaLog(QStringLiteral("  DeviceToString: ") + r);
    return r;
}

QString TVORaDevice::DeviceToString(bool OnlyException)
{
    const QString r = fsDeviceSerial->ParametrosSerial(OnlyException);
    GravaLog(QStringLiteral("  DeviceToString: ") + r);
    GravaLog(QStringLiteral("  DeviceToString: ") + r);
    return r;
}

void TVORaDevice::SetParamsString(const QString& texto)
{
    GravaLog(QStringLiteral("SetParamsString(") + texto + QLatin1Char(')'));
    // Starts from the defaults, so that a serial key missing from the text does not keep its
    // earlier value.
    fsDeviceSerial->ValoresPadroes();
    const QString s = texto.trimmed().toUpper();

    // Takes the word after the first occurrence of the key, with or without = and blanks around
    // it: BAUD = 9600 gives 9600. The value ends at the next blank. A missing key gives an empty
    // string, which inteiro turns into the current value.
    auto valor = [&s](const QString& chave) -> QString {
        const qsizetype i = s.indexOf(chave);
        if (i < 0)
            return {};
        QString resto = s.mid(i + chave.size(), 200).trimmed();
        if (resto.startsWith(QLatin1Char('=')))
            resto = resto.mid(1).trimmed();
        const qsizetype espaco = resto.indexOf(QLatin1Char(' '));
        return (espaco >= 0 ? resto.left(espaco) : resto).trimmed();
    };
    auto inteiro = [](const QString& v, int atual) {
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? n : atual;
    };

    SetBaud(inteiro(valor(QStringLiteral("BAUD")), Baud()));

    const QString paridade = valor(QStringLiteral("PARITY"));
    if (!paridade.isEmpty() && QStringLiteral("EMNOS").contains(paridade.at(0)))
        fsDeviceSerial->GuardarParidade(paridade.at(0));

    SetData(inteiro(valor(QStringLiteral("DATA")), Data()));

    const QString stop = valor(QStringLiteral("STOP"));
    // 0, 1 and 2 are the positions of s1, s1eMeio and s2 in TVORaSerialStop; a missing key gives
    // 0.
    fsDeviceSerial->GuardarStop(stop == QLatin1String("1,5") ? 1 : stop == QLatin1String("2") ? 2
                                                                                              : 0);

    // These are flags rather than key and value: the word being present turns the setting on and
    // its absence turns it off.
    SetHardFlow(s.contains(QLatin1String("HARDFLOW")));
    SetSoftFlow(s.contains(QLatin1String("SOFTFLOW")));

    const QString hs = valor(QStringLiteral("HANDSHAKE"));
    if (hs == QLatin1String("XON/XOFF"))
        SetHandShake(TVORaHandShake::hsXON_XOFF);
    else if (hs == QLatin1String("DTR/DSR"))
        SetHandShake(TVORaHandShake::hsDTR_DSR);
    else if (hs == QLatin1String("RTS/CTS"))
        SetHandShake(TVORaHandShake::hsRTS_CTS);

    SetMaxBandwidth(inteiro(valor(QStringLiteral("MAXBANDWIDTH")), MaxBandwidth()));
    SetSendBytesCount(inteiro(valor(QStringLiteral("SENDBYTESCOUNT")), SendBytesCount()));
    SetSendBytesInterval(inteiro(valor(QStringLiteral("SENDBYTESINTERVAL")), SendBytesInterval()));
}

void TVORaDevice::EnviaString(const QByteArray& AString)
{
    // Tested here because the argument is built before GravaLog can return; without the test each
    // send would be translated even with no log file.
    if (TemArqLog())
        GravaLog(QStringLiteral("EnviaString(") + TranslateUnprintable(AString) + QLatin1Char(')'));
    fsDeviceAtivo->EnviaString(AString);
}

void TVORaDevice::EnviaByte(quint8 AByte)
{
    GravaLog(QStringLiteral("EnviaByte(") + QString::number(AByte) + QLatin1Char(')'));
    fsDeviceAtivo->EnviaByte(AByte);
}

QByteArray TVORaDevice::LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador)
{
    if (ATimeOutMilissegundos < 1)
        ATimeOutMilissegundos = fsTimeOutMilissegundos;
    if (TemArqLog())
        GravaLog(QStringLiteral("LeString(") + QString::number(ATimeOutMilissegundos) + QStringLiteral(", ")
                 + QString::number(NumBytes) + QStringLiteral(", ") + TranslateUnprintable(Terminador) + QLatin1Char(')'));
    const QByteArray r = fsDeviceAtivo->LeString(ATimeOutMilissegundos, NumBytes, Terminador);
    if (TemArqLog())
        GravaLog(QStringLiteral("  ") + TranslateUnprintable(r));
    return r;
}

quint8 TVORaDevice::LeByte(int ATimeOutMilissegundos)
{
    if (ATimeOutMilissegundos < 1)
        ATimeOutMilissegundos = fsTimeOutMilissegundos;
    GravaLog(QStringLiteral("LeByte(") + QString::number(ATimeOutMilissegundos) + QLatin1Char(')'));
    const quint8 b = fsDeviceAtivo->LeByte(ATimeOutMilissegundos);
    GravaLog(QStringLiteral("  ") + QString::number(b));
    return b;
}

void TVORaDevice::Limpar()
{
    GravaLog(QStringLiteral("Limpar"));
    fsDeviceAtivo->Limpar();
}

int TVORaDevice::BytesParaLer()
{
    const int n = fsDeviceAtivo->BytesParaLer();
    GravaLog(QStringLiteral("BytesParaLer: ") + QString::number(n));
    return n;
}

bool TVORaDevice::EmLinha(int ATimeOutSegundos)
{
    GravaLog(QStringLiteral("EmLinha(") + QString::number(ATimeOutSegundos) + QLatin1Char(')'));
    const bool r = fsDeviceAtivo->EmLinha(qMax(ATimeOutSegundos, 1) * 1000);
    GravaLog(QStringLiteral("  ") + simNao(r));
    return r;
}

void TVORaDevice::ImprimePos(int Linha, int Coluna, const QByteArray& AString)
{
    if (AString.isEmpty() || Linha < 0 || Coluna < 0)
        return;
    QByteArray prefixo;
    if (Linha < fsPosImp.x())
        Eject();
    if (fsPosImp.x() < Linha) {
        prefixo += QByteArray(Linha - fsPosImp.x(), '\n');
        fsPosImp.setX(Linha);
    }
    if (Coluna < fsPosImp.y()) {
        prefixo += '\r';
        fsPosImp.setY(0);
    }
    if (fsPosImp.y() < Coluna) {
        prefixo += QByteArray(Coluna - fsPosImp.y(), ' ');
        fsPosImp.setY(Coluna);
    }
    EnviaString(prefixo + AString);
    // Each byte counts as one column, so AString should be plain printable text with no line
    // breaks of its own.
    fsPosImp.setY(fsPosImp.y() + int(AString.size()));
}

void TVORaDevice::Eject()
{
    EnviaString(QByteArray(1, '\f'));
    // The column is left alone; the next ImprimePos sends a carriage return if it needs a smaller
    // one.
    fsPosImp.setX(0);
}

void TVORaDevice::AcharPortas(QStringList& lista)
{
    AcharPortasUSB(lista);
    AcharPortasSeriais(lista, 64);
    AcharPortasRAW(lista);
    AcharPortasBlueTooth(lista, true);
}

void TVORaDevice::AcharPortasSeriais(QStringList& lista, int UltimaPorta)
{
    fsDeviceSerial->AcharPortasSeriais(lista, UltimaPorta);
}

void TVORaDevice::AcharPortasRAW(QStringList& lista)
{
    fsDeviceRaw->AcharPortasRAW(lista);
}

void TVORaDevice::AcharPortasUSB(QStringList& lista)
{
    fsDeviceWinUSB->AcharPortasUSB(lista);
}

TVORaUSBWinDeviceAPI& TVORaDevice::WinUSB() const
{
    return fsDeviceWinUSB->WinUSB();
}

void TVORaDevice::DetectarTipoEProtocoloDispositivoUSB(TVORaUSBHardwareType& TipoHardware, int& ProtocoloVORa)
{
    ProtocoloVORa = 0;
    if (fsDeviceType != TVORaDeviceType::dtSerial && fsDeviceType != TVORaDeviceType::dtUSB)
        return;
    // The result is a position in the USB driver's device list, negative when nothing matched. It
    // is used below to look up the device name, so the list must not be refreshed in between.
    const int i = fsDeviceWinUSB->DetectarTipoEProtocoloDispositivoUSB(fsPorta, TipoHardware, ProtocoloVORa);
    if (i < 0 || fsDeviceType != TVORaDeviceType::dtUSB)
        return;
    // A USB device with a serial interface is reached through it from now on.
    const QString serial = FindCOMPortInDeviceName(fsDeviceWinUSB->WinUSB().DeviceList()[i].DeviceName());
    // SetPorta throws while the device is active, so an open port stays where it is.
    if (!serial.isEmpty() && !fsAtivo) {
        SetPorta(serial);
        // The serial path may deduce as a file; the type is then corrected, which SetDeviceType
        // allows for this pair.
        if (fsDeviceType == TVORaDeviceType::dtFile)
            SetDeviceType(TVORaDeviceType::dtSerial);
    }
}

void TVORaDevice::AcharPortasBlueTooth(QStringList& lista, bool TodasPortas)
{
    fsDeviceBlueTooth->AcharPortasBlueTooth(lista, TodasPortas);
}

TVORaDeviceBlueTooth& TVORaDevice::BlueTooth() const
{
    return *fsDeviceBlueTooth;
}

bool TVORaDevice::PedirPermissoes()
{
    GravaLog(QStringLiteral("PedirPermissoes"));
    const bool r = fsDeviceAtivo->PedirPermissoes();
    GravaLog(QStringLiteral("  ") + simNao(r));
    return r;
}

// Asks the Bluetooth driver even when another is active, so permission can be requested before a
// BTH port is set.
bool TVORaDevice::PedirPermissoesBlueTooth()
{
    GravaLog(QStringLiteral("PedirPermissoesBlueTooth"));
    const bool r = fsDeviceBlueTooth->PedirPermissoes();
    GravaLog(QStringLiteral("  ") + simNao(r));
    return r;
}

void TVORaDevice::Assign(const TVORaDevice& Source)
{
    if (&Source == this)
        return;
    SetBaud(Source.Baud());
    SetData(Source.Data());
    SetParity(Source.Parity());
    SetStop(Source.Stop());
    SetMaxBandwidth(Source.MaxBandwidth());
    SetSendBytesCount(Source.SendBytesCount());
    SetSendBytesInterval(Source.SendBytesInterval());
    SetHandShake(Source.HandShake());
    SetSoftFlow(Source.SoftFlow());
    SetHardFlow(Source.HardFlow());
    SetProcessMessages(Source.ProcessMessages());
    // These are copies of the callbacks: anything they capture by pointer or reference is still
    // shared with the source and must outlive both devices.
    OnStatus = Source.OnStatus;
    HookEnviaString = Source.HookEnviaString;
    HookLeString = Source.HookLeString;
    HookAtivar = Source.HookAtivar;
    HookDesativar = Source.HookDesativar;
}

} // namespace quorel
