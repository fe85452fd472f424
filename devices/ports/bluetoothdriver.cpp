/*
 * Turns a port name into a paired device, holds a socket to it, and sends and receives through
 * that socket. Conectar comes first: it stores the device found, and later reconnections reuse it
 * without another search. A null socket pointer is the disconnected state, in which sending raises
 * an error and receiving returns nothing. Sending rebuilds the socket when the link drops;
 * receiving does not.
 */
#include "devices/ports/bluetoothdriver.h"

#include "devices/ports/fdlink.h"

#include <QThread>

namespace quorel {

namespace {

// Reconnections allowed to one send when the link drops.
constexpr int kMaxReconexoes = 5;

// The time the bytes take at 9600 bytes per second, at least 100 ms, so that the device has
// printed before the next send.
int pausaAposEnvio(qsizetype bytes)
{
    // For example 480 bytes give 50 and are raised to 100 ms, while 2400 bytes give 250 ms. The
    // 64-bit product keeps large sizes from overflowing before the division.
    return int(qMax<qint64>(100, qint64(bytes) * 1000 / 9600));
}

} // namespace

TVORaDeviceBlueTooth::TVORaDeviceBlueTooth(TVORaDevice* owner)
    : TVORaDeviceClass(owner)
    , Pausa([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
    , fsBluetooth(CriarGerenciadorBlueZ())
{
}

TVORaDeviceBlueTooth::~TVORaDeviceBlueTooth()
{
    FecharSocket();
}

// Without an adapter it reports a fixed 5000 ms, whatever was set before.
int TVORaDeviceBlueTooth::GetTimeOutMilissegundos() const
{
    return fsBluetooth->TemAdaptador() ? TBluetoothManager::SocketTimeOut : 5000;
}

void TVORaDeviceBlueTooth::SetTimeOutMilissegundos(int ms)
{
    // Class-wide: every Bluetooth socket of the program takes it.
    TBluetoothManager::SocketTimeOut = ms;
}

bool TVORaDeviceBlueTooth::PedirPermissoes()
{
    fsTemPermissao = true;
    return true;
}

void TVORaDeviceBlueTooth::AtivarBlueTooth()
{
    if (!PedirPermissoes())
        DoException(Erro(QStringLiteral("Sem Permissão para acesso a Dispositivos BlueTooth")));
    if (!fsBluetooth->Enabled())
        fsBluetooth->Enable();
}

QString TVORaDeviceBlueTooth::GetDeviceName() const
{
    QString nome = fpPorta;
    // The prefix is matched in any case and is four characters long: "bth: Printer " becomes
    // "Printer".
    if (nome.toUpper().startsWith(QLatin1String("BTH:")))
        nome = nome.mid(4);
    return nome.trimmed();
}

std::optional<TBluetoothDevice> TVORaDeviceBlueTooth::GetBluetoothDevice(const QString& AName)
{
    AtivarBlueTooth();
    const QString procurado = AName.toUpper();
    // Matches the beginning of the name, ignoring case, and takes the first hit in the manager's
    // order: "prt" finds "PRT-58".
    for (const TBluetoothDevice& d : fsBluetooth->PairedDevices())
        if (d.DeviceName.toUpper().startsWith(procurado))
            return d;
    return std::nullopt;
}

void TVORaDeviceBlueTooth::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    if (!PedirPermissoes())
        DoException(Erro(QStringLiteral("Sem Permissão para acesso a Dispositivos BlueTooth")));
    AtivarBlueTooth();
    fsBlueToothDevice = GetBluetoothDevice(GetDeviceName());
    if (!fsBlueToothDevice)
        DoException(Erro(QStringLiteral("Dispositivo [%1] não encontrado ou não pareado").arg(APorta)));
    // Must come before ConectarSocket, because the socket's Connect reads this shared value for
    // its own wait.
    SetTimeOutMilissegundos(ATimeOutMilissegundos);
    ConectarSocket();
    // Bytes a former connection left unread never answer a request of this one.
    fsInternalBuffer.Limpar();
}

// Needs fsBlueToothDevice to be set, as it is dereferenced unchecked.
void TVORaDeviceBlueTooth::ConectarSocket()
{
    FecharSocket();
    std::unique_ptr<TBluetoothSocket> s = fsBluetooth->CreateClientSocket(*fsBlueToothDevice, kUuidPortaSerial, false);
    if (s)
        s->Connect();
    if (!s || !s->Connected())
        DoException(Erro(QStringLiteral("Erro ao conectar com Dispositivo [%1]").arg(fsBlueToothDevice->DeviceName)));
    // Kept only once connected, so a failed attempt leaves the pointer null and Conectado() false.
    fsBlueToothSocket = std::move(s);
}

void TVORaDeviceBlueTooth::FecharSocket()
{
    if (!fsBlueToothSocket)
        return;
    fsBlueToothSocket->Close();
    fsBlueToothSocket.reset();
}

void TVORaDeviceBlueTooth::ReconectarSocket()
{
    FecharSocket();
    Pausa(100);
    ConectarSocket();
}

void TVORaDeviceBlueTooth::Desconectar(bool)
{
    // No log line on this link.
    FecharSocket();
    fsTemPermissao = false;
}

// Makes up to six attempts, the first and five after reconnections, each starting from the first
// byte of AString. Only EBluetoothLink leads to a retry; a send time-out has the base type and
// goes straight to the caller.
void TVORaDeviceBlueTooth::EnviaString(const QByteArray& AString)
{
    GravaLog(QStringLiteral("  TVORaDeviceBlueTooth.EnviaString"));
    // A receipt sent to a link that is not there must not vanish without a word.
    if (!fsBlueToothSocket)
        DoException(Erro(QStringLiteral("Dispositivo BlueTooth não está conectado")));
    int reconexoes = 0;
    for (;;) {
        try {
            fsBlueToothSocket->SendData(AString);
            Pausa(pausaAposEnvio(AString.size()));
            return;
        } catch (const EBluetoothLink&) {
            if (reconexoes >= kMaxReconexoes)
                throw;
            ++reconexoes;
            // An error raised while reconnecting is not caught by this try, so it ends the send at
            // once.
            ReconectarSocket();
        }
    }
}

QByteArray TVORaDeviceBlueTooth::ReceivePacket(int ATimeOut)
{
    if (!fsBlueToothSocket)
        return {};
    const qint64 prazo = AgoraMs() + qMax(ATimeOut, 0);
    QByteArray r;
    // The body runs before the deadline is checked, so a zero time-out still collects what has
    // already arrived.
    do {
        // Each round gets only what is left: after 300 ms of a 1000 ms limit, the next read may
        // wait 700.
        const qint64 resta = prazo - AgoraMs();
        r = fsBlueToothSocket->ReceiveData(resta > 0 ? int(resta) : 0);
    } while (r.isEmpty() && AgoraMs() < prazo);
    return r;
}

// A positive count takes precedence over the terminator; with neither, one packet is returned as
// it comes. A time-out of 0 stands for 5000 ms.
QByteArray TVORaDeviceBlueTooth::LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador)
{
    const int tempo = ATimeOutMilissegundos == 0 ? 5000 : ATimeOutMilissegundos;
    const auto pacote = [this](int t) { return ReceivePacket(t); };
    if (NumBytes > 0)
        return fsInternalBuffer.PorQuantidade(NumBytes, tempo, pacote);
    if (!Terminador.isEmpty())
        return fsInternalBuffer.AteTerminador(Terminador, tempo, pacote);
    return ReceivePacket(tempo);
}

// Appends to the list without clearing it, and may switch the adapter on first.
void TVORaDeviceBlueTooth::AcharPortasBlueTooth(QStringList& AStringList, bool TodasPortas)
{
    GravaLog(QStringLiteral("AcharPortasBlueTooth"));
    AtivarBlueTooth();
    const bool conectado = fsBluetooth->Connected();
    GravaLog(conectado ? QStringLiteral("BlueTooth Conectado!") : QStringLiteral("BlueTooth Desconetado!"));
    if (!conectado)
        return;
    // The printer test needs both bits of 0x0600: class 0x040680 passes, while 0x5a020c keeps only
    // 0x0200 and is left out unless TodasPortas is set.
    for (const TBluetoothDevice& d : fsBluetooth->PairedDevices())
        if (TodasPortas || IsPrinterDevice(d))
            AStringList.append(QStringLiteral("BTH:") + d.DeviceName);
}

} // namespace quorel
