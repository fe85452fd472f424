/*
 * Moves bytes over Bluetooth sockets and asks BlueZ over D-Bus about the adapter and the paired
 * devices. The manager caches no answers: adapter and device queries fetch the object tree again,
 * so they follow the present state. A client socket it creates starts unconnected; Connect finds
 * the channel in the service records, opens a descriptor and stores it, and the inherited send,
 * receive and close then work on it. A negative descriptor means not connected.
 */
#include "devices/ports/bluetooth.h"

#include "devices/ports/fdlink.h"
#include "devices/ports/portstring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using InterfacesBlueZ = QMap<QString, QVariantMap>;
using ObjetosBlueZ = QMap<QDBusObjectPath, InterfacesBlueZ>;
// The aliases hide the commas of the map types, which the macro would take for argument
// separators. The nesting is object path, then interface name, then property name.
Q_DECLARE_METATYPE(InterfacesBlueZ)
Q_DECLARE_METATYPE(ObjetosBlueZ)

namespace quorel {

int TBluetoothManager::SocketTimeOut = 5000;

// ---------------------------------------------------------------- socket over a descriptor

namespace {

// Takes a positive errno value, so results that carry the error negated are turned round before
// the call.
[[noreturn]] void erroEnlace(int e)
{
    throw EBluetoothLink(QStringLiteral("IOException: erro de entrada e saída no enlace Bluetooth: ") + DescricaoErroSistema(e), e);
}

} // namespace

// Returns only after the kernel has taken the whole buffer; otherwise it throws.
void TBluetoothSocketFd::SendData(const QByteArray& dados)
{
    if (m_fd < 0)
        erroEnlace(ENOTCONN);
    // One deadline covers the whole buffer: with 5000, three partial writes share 5 seconds. A
    // zero or negative setting becomes 1 ms.
    const qint64 prazo = AgoraMs() + qMax(TBluetoothManager::SocketTimeOut, 1);
    qsizetype pos = 0;
    while (pos < dados.size()) {
        const int r = EsperarFd(m_fd, POLLOUT, prazo);
        if (r == 0)
            throw EVORaDeviceLink(QStringLiteral("Tempo de espera esgotado enviando dados para o dispositivo Bluetooth"), ETIMEDOUT);
        if (r < 0)
            erroEnlace(-r);
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and by
        // default end the process; with it the error comes back as EPIPE and is thrown as a link
        // failure.
        const ssize_t n = ::send(m_fd, dados.constData() + pos, size_t(dados.size() - pos), MSG_NOSIGNAL);
        if (n < 0) {
            // Nothing was taken in these cases, so pos stays put and the loop waits again under
            // the same deadline.
            if (errno == EAGAIN || errno == EINTR)
                continue;
            erroEnlace(errno);
        }
        // A stream socket may take only part: of 3000 bytes with 1024 accepted, the next round
        // offers the remaining 1976.
        pos += n;
    }
}

// Makes one read of at most 1024 bytes; anything beyond that stays queued for the next call.
// Time-out, error and a closed peer all give an empty result.
QByteArray TBluetoothSocketFd::ReceiveData(int timeOutMs)
{
    if (m_fd < 0)
        return {};
    const int r = EsperarFd(m_fd, POLLIN, AgoraMs() + qMax(timeOutMs, 0));
    if (r <= 0)
        return {};
    char b[1024];
    // MSG_DONTWAIT keeps the read from blocking even on a descriptor that was not set
    // non-blocking.
    const ssize_t n = ::recv(m_fd, b, sizeof b, MSG_DONTWAIT);
    return n > 0 ? QByteArray(b, n) : QByteArray();
}

void TBluetoothSocketFd::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Forgetting the number makes a second Close, or the destructor after it, harmless to a
    // descriptor the kernel has since given the same number.
    m_fd = -1;
}

// ---------------------------------------------------------------- RFCOMM

namespace {

// The RFCOMM channel of the Serial Port Profile in the device's service records; 1, the usual
// one of portable printers, when the records cannot be read.
int canalPortaSerial(const bdaddr_t& destino)
{
    // The all-zero address is BlueZ's "any", which leaves the choice of local adapter to the
    // system.
    bdaddr_t qualquer {};
    sdp_session_t* sessao = sdp_connect(&qualquer, &destino, SDP_RETRY_IF_BUSY);
    if (!sessao)
        return 1;
    uuid_t servico;
    sdp_uuid16_create(&servico, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* busca = sdp_list_append(nullptr, &servico);
    // The upper 16 bits are the first attribute and the lower 16 the last, so 0x0000ffff asks for
    // 0x0000 to 0xffff, the full range. The lists point at these locals and do not own them, hence
    // the null free functions below.
    uint32_t faixa = 0x0000ffff;
    sdp_list_t* atributos = sdp_list_append(nullptr, &faixa);
    sdp_list_t* resposta = nullptr;
    int canal = 1;
    if (sdp_service_search_attr_req(sessao, busca, SDP_ATTR_REQ_RANGE, atributos, &resposta) == 0) {
        bool achou = false;
        for (sdp_list_t* r = resposta; r && !achou; r = r->next) {
            auto* registro = static_cast<sdp_record_t*>(r->data);
            sdp_list_t* protocolos = nullptr;
            if (sdp_get_access_protos(registro, &protocolos) == 0) {
                const int c = sdp_get_proto_port(protocolos, RFCOMM_UUID);
                // Zero means this record names no RFCOMM port, so the search moves on to the next
                // one.
                if (c > 0) {
                    canal = c;
                    achou = true;
                }
                // Each element is itself a list and must be freed before the outer list that links
                // to it. The protocol data belongs to the record and goes with sdp_record_free.
                for (sdp_list_t* p = protocolos; p; p = p->next)
                    sdp_list_free(static_cast<sdp_list_t*>(p->data), nullptr);
                sdp_list_free(protocolos, nullptr);
            }
        }
        for (sdp_list_t* r = resposta; r; r = r->next)
            sdp_record_free(static_cast<sdp_record_t*>(r->data));
        sdp_list_free(resposta, nullptr);
    }
    sdp_list_free(busca, nullptr);
    sdp_list_free(atributos, nullptr);
    sdp_close(sessao);
    return canal;
}

class SocketRfcomm final : public TBluetoothSocketFd {
public:
    explicit SocketRfcomm(QString endereco)
        : m_endereco(std::move(endereco))
    {
    }

    // Failures raise nothing: they leave the descriptor negative, and the caller finds out through
    // Connected().
    void Connect() override
    {
        // Calling Connect again would otherwise lose the old descriptor without closing it.
        Close();
        bdaddr_t destino {};
        if (str2ba(m_endereco.toLatin1().constData(), &destino) != 0)
            return;
        const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (fd < 0)
            return;
        sockaddr_rc a {};
        a.rc_family = AF_BLUETOOTH;
        a.rc_bdaddr = destino;
        a.rc_channel = uint8_t(canalPortaSerial(destino));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (r < 0 && errno == EINPROGRESS) {
            // Starts as a time-out so that a wait that ends without the socket becoming writable
            // counts as failure. Writability alone does not prove success, so SO_ERROR supplies
            // the real result, with 0 for connected.
            int erro = ETIMEDOUT;
            if (EsperarFd(fd, POLLOUT, AgoraMs() + qMax(TBluetoothManager::SocketTimeOut, 1)) > 0) {
                socklen_t n = sizeof erro;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &n);
            }
            r = erro == 0 ? 0 : -1;
        }
        if (r != 0) {
            ::close(fd);
            return;
        }
        // Stored only after success, and still non-blocking, which is why SendData must expect
        // EAGAIN.
        m_fd = fd;
    }

private:
    QString m_endereco;
};

// ---------------------------------------------------------------- BlueZ

class GerenciadorBlueZ final : public TBluetoothManager {
public:
    explicit GerenciadorBlueZ(QString nomeConexao)
        : m_nomeConexao(std::move(nomeConexao))
    {
        // QtDBus needs both types registered before the first reply arrives; without that the
        // nested maps cannot be decoded and the reply would count as invalid.
        qDBusRegisterMetaType<InterfacesBlueZ>();
        qDBusRegisterMetaType<ObjetosBlueZ>();
    }

    bool TemAdaptador() override { return !adaptador().isEmpty(); }

    bool Enabled() override
    {
        const QString a = adaptador();
        return !a.isEmpty() && propriedade(a, QStringLiteral("Powered")).toBool();
    }

    // The reply is not examined, so a refusal by BlueZ raises nothing here; Enabled() tells the
    // outcome.
    void Enable() override
    {
        const QString a = adaptador();
        if (a.isEmpty())
            return;
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), a,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Set"));
        // Set expects its value as a D-Bus variant; the QDBusVariant wrapper gives it that type
        // instead of a plain boolean.
        m << QStringLiteral("org.bluez.Adapter1") << QStringLiteral("Powered")
          << QVariant::fromValue(QDBusVariant(true));
        barramento().call(m, QDBus::Block, 5000);
    }

    // Means that the adapter is powered, not that a device is linked.
    bool Connected() override { return Enabled(); }

    QList<TBluetoothDevice> PairedDevices() override
    {
        QList<TBluetoothDevice> r;
        const ObjetosBlueZ objetos = objetosGerenciados();
        for (auto it = objetos.cbegin(); it != objetos.cend(); ++it) {
            // Objects without this interface, such as the adapter itself, give an empty map and
            // are skipped.
            const QVariantMap d = it.value().value(QStringLiteral("org.bluez.Device1"));
            if (d.isEmpty() || !d.value(QStringLiteral("Paired")).toBool())
                continue;
            TBluetoothDevice b;
            b.DeviceName = d.value(QStringLiteral("Name"), d.value(QStringLiteral("Alias"))).toString();
            b.Address = d.value(QStringLiteral("Address")).toString();
            // A device that reports no class gets 0, which the driver's printer test rejects.
            b.ClassDevice = d.value(QStringLiteral("Class")).toUInt();
            r.append(b);
        }
        return r;
    }

    // Serves only the Serial Port Profile, and returns the socket unconnected. The security flag
    // has no effect on it.
    std::unique_ptr<TBluetoothSocket> CreateClientSocket(const TBluetoothDevice& device, const QString& uuid,
                                                         bool) override
    {
        if (uuid.compare(kUuidPortaSerial, Qt::CaseInsensitive) != 0 || device.Address.isEmpty())
            return nullptr;
        return std::make_unique<SocketRfcomm>(device.Address);
    }

private:
    QDBusConnection barramento() const
    {
        // The named form looks up a connection already opened under that name; it does not open
        // one.
        return m_nomeConexao.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_nomeConexao);
    }

    ObjetosBlueZ objetosGerenciados() const
    {
        QDBusConnection bus = barramento();
        if (!bus.isConnected())
            return {};
        const QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                              QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                              QStringLiteral("GetManagedObjects"));
        const QDBusReply<ObjetosBlueZ> resposta = bus.call(m, QDBus::Block, 5000);
        // An error or a time-out becomes an empty map, so callers see it as no adapter and no
        // devices.
        return resposta.isValid() ? resposta.value() : ObjetosBlueZ();
    }

    // The map is sorted by path, so with several adapters the lowest path wins: hci0 before hci1.
    QString adaptador() const
    {
        const ObjetosBlueZ objetos = objetosGerenciados();
        for (auto it = objetos.cbegin(); it != objetos.cend(); ++it)
            if (it.value().contains(QStringLiteral("org.bluez.Adapter1")))
                return it.key().path();
        return {};
    }

    // Reads adapter properties only, since the interface name is fixed. A failed call gives an
    // invalid QVariant, which toBool() turns into false.
    QVariant propriedade(const QString& objeto, const QString& nome) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), objeto,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
        m << QStringLiteral("org.bluez.Adapter1") << nome;
        const QDBusReply<QDBusVariant> r = barramento().call(m, QDBus::Block, 5000);
        return r.isValid() ? r.value().variant() : QVariant();
    }

    QString m_nomeConexao;
};

} // namespace

std::unique_ptr<TBluetoothManager> CriarGerenciadorBlueZ(const QString& nomeConexao)
{
    return std::make_unique<GerenciadorBlueZ>(nomeConexao);
}

} // namespace quorel
