/*
 * Lists the attached USB devices from a sysfs tree and moves bytes to one of them over either of
 * two links. Listar turns each device folder into a record; its node paths suit AbrirCanalNo and
 * its Nome suits AbrirCanalLibusb. Both openers finish the set-up that can fail before they build
 * a link object, which then owns the descriptor, or the libusb context and handle. Callers write,
 * read and purge through UsbCanal, and Fechar, which the destructors also run, gives those
 * resources back once. Failures travel as numbers in erro: positive errno values or negative
 * libusb codes.
 */
#include "devices/ports/usblinux.h"

#include "devices/ports/fdlink.h"
#include "devices/ports/portstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quorel {

// ---------------------------------------------------------------- sysfs

namespace {

// A missing or unreadable attribute gives the same empty string as an empty one, so Listar needs
// no existence checks. The trim drops the newline after the value; with it an id would have five
// characters and fail ehHex4.
QString lerAtributo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// DEVNAME of a class device's uevent ("usb/lp0", "ttyACM0").
QString nomeDoUevent(const QString& pasta)
{
    QFile f(pasta + QStringLiteral("/uevent"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The prefix "DEVNAME=" is 8 bytes long, so "DEVNAME=usb/lp0" gives "usb/lp0".
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("DEVNAME="))
            return QString::fromUtf8(linha.mid(8)).trimmed();
    return {};
}

// Exactly four digits are required: "0a1f" passes, while "a1f" and the empty text of a missing
// attribute fail, and Listar then leaves that folder out.
bool ehHex4(const QString& s)
{
    if (s.size() != 4)
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return std::isxdigit(c.unicode()) && c.unicode() < 128; });
}

} // namespace

UsbSysfs::UsbSysfs(QString raizSys, QString raizDev)
    : m_raizSys(std::move(raizSys))
    , m_raizDev(std::move(raizDev))
{
}

// The first entry in name order with the prefix wins. The path is built from names alone; nothing
// here checks that the node exists under m_raizDev.
QString UsbSysfs::noDaInterface(const QString& pastaInterface, const QString& subpasta, const QString& prefixo) const
{
    const QDir dir(pastaInterface + QLatin1Char('/') + subpasta);
    for (const QString& nome : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!nome.startsWith(prefixo))
            continue;
        QString devname = nomeDoUevent(dir.filePath(nome));
        // Without a DEVNAME the folder name stands in: "lp0" under usbmisc becomes "usb/lp0", and
        // a tty name is used as it is.
        if (devname.isEmpty())
            devname = subpasta == QLatin1String("usbmisc") ? QStringLiteral("usb/") + nome : nome;
        return m_raizDev + QLatin1Char('/') + devname;
    }
    return {};
}

QList<UsbSysfsDispositivo> UsbSysfs::Listar() const
{
    QList<UsbSysfsDispositivo> r;
    const QDir dispositivos(m_raizSys + QStringLiteral("/bus/usb/devices"));
    for (const QString& nome : dispositivos.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (nome.contains(QLatin1Char(':')))
            continue; // an interface, read with its device
        const QString pasta = dispositivos.filePath(nome);
        UsbSysfsDispositivo d;
        d.Nome = nome;
        d.VendorID = lerAtributo(pasta + QStringLiteral("/idVendor")).toLower();
        d.ProductID = lerAtributo(pasta + QStringLiteral("/idProduct")).toLower();
        if (!ehHex4(d.VendorID) || !ehHex4(d.ProductID))
            continue;
        d.Fabricante = lerAtributo(pasta + QStringLiteral("/manufacturer"));
        d.Produto = lerAtributo(pasta + QStringLiteral("/product"));
        const QDir dirDispositivo(pasta);
        for (const QString& iface : dirDispositivo.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            // The colon matters: for device "1-1" it accepts the interface "1-1:1.0" but not
            // "1-1.2", a device plugged into that hub, which the outer loop lists by itself.
            if (!iface.startsWith(nome + QLatin1Char(':')))
                continue;
            const QString pi = dirDispositivo.filePath(iface);
            // The first interface that yields a node keeps it; the isEmpty tests stop later
            // interfaces from replacing it.
            if (d.NoImpressora.isEmpty())
                d.NoImpressora = noDaInterface(pi, QStringLiteral("usbmisc"), QStringLiteral("lp"));
            if (d.NoSerial.isEmpty())
                d.NoSerial = noDaInterface(pi, QStringLiteral("tty"), QStringLiteral("tty"));
            if (d.NoSerial.isEmpty()) {
                // Serial adapters with their own driver hang the tty one level lower (ttyUSB0/tty/ttyUSB0).
                const QDir di(pi);
                for (const QString& sub : di.entryList({QStringLiteral("ttyUSB*")}, QDir::Dirs))
                    if (d.NoSerial.isEmpty())
                        d.NoSerial = noDaInterface(di.filePath(sub), QStringLiteral("tty"), QStringLiteral("tty"));
            }
        }
        r.append(d);
    }
    return r;
}

// ---------------------------------------------------------------- node link

QString TextoErroUsb(int erro)
{
    // The sign picks the form: a negative code gets libusb's name, and an errno of 110 becomes
    // "6E".
    return erro < 0 ? QString::fromLatin1(libusb_error_name(erro)) : QString::number(erro, 16).toUpper();
}

QString UsbCanal::TextoErro(int erro) const
{
    return TextoErroUsb(erro);
}

namespace {

// Link over a node opened with O_NONBLOCK. The waiting is done by EsperarFd, not by read or write,
// and that is what makes the time-outs hold.
class CanalNo final : public UsbCanal {
public:
    explicit CanalNo(int fd)
        : m_fd(fd)
    {
    }
    ~CanalNo() override { Fechar(); }

    qint64 Escrever(const QByteArray& dados, int timeOutMs, int& erro) override
    {
        erro = 0;
        // One absolute deadline covers the whole buffer, so partial writes and retries do not
        // extend the time-out. A time-out of zero or less counts as 1 ms.
        const qint64 prazo = AgoraMs() + qMax(timeOutMs, 1);
        qint64 pos = 0;
        while (pos < dados.size()) {
            const int r = EsperarFd(m_fd, POLLOUT, prazo);
            if (r == 0) {
                erro = ETIMEDOUT;
                return pos;
            }
            if (r < 0) {
                erro = -r;
                return pos;
            }
            const ssize_t n = ::write(m_fd, dados.constData() + pos, size_t(dados.size() - pos));
            if (n < 0) {
                // The node may refuse bytes even after the wait reported it ready; going round
                // again waits within the same deadline.
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                erro = errno;
                return pos;
            }
            // A node may take only part: of 5000 bytes it accepts 4096, pos becomes 4096 and the
            // next write offers the remaining 904.
            pos += n;
        }
        return pos;
    }

    QByteArray Ler(int maximo, int timeOutMs, int& erro) override
    {
        erro = 0;
        // Unlike in Escrever, a time-out of 0 stays 0, which makes the call a check for bytes that
        // have already arrived.
        const qint64 prazo = AgoraMs() + qMax(timeOutMs, 0);
        for (;;) {
            const int r = EsperarFd(m_fd, POLLIN, prazo);
            if (r == 0)
                return {};
            if (r < 0) {
                erro = -r;
                return {};
            }
            QByteArray b(maximo, Qt::Uninitialized);
            const ssize_t n = ::read(m_fd, b.data(), size_t(maximo));
            if (n > 0) {
                b.truncate(n);
                return b;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                erro = errno;
                return {};
            }
            // Nothing after all (a hung-up peer reads as 0): wait out the deadline without spinning.
            if (AgoraMs() >= prazo)
                return {};
            ::usleep(5000);
        }
    }

    void Purgar(bool recepcao, bool transmissao) override
    {
        if (m_fd < 0)
            return;
        // tcflush works on terminals only, so a serial node is flushed here and a printer node has
        // its input read away below.
        if (::isatty(m_fd)) {
            ::tcflush(m_fd, recepcao && transmissao ? TCIOFLUSH : recepcao ? TCIFLUSH
                                                                           : TCOFLUSH);
            return;
        }
        if (recepcao) {
            char b[1024];
            // The loop ends at the first read that gives 0 or -1. It relies on O_NONBLOCK: on a
            // blocking descriptor an empty input would hold the caller here.
            while (::read(m_fd, b, sizeof b) > 0) {
            }
        }
    }

    int Fechar() override
    {
        if (m_fd < 0)
            return 0;
        const int r = ::close(m_fd);
        // Cleared whatever close returned, since Linux frees the descriptor number even on most
        // errors, and a second close could hit a file opened since.
        m_fd = -1;
        return r == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<UsbCanal> AbrirCanalNo(const QString& caminho, int& erro)
{
    // O_NOCTTY keeps a serial node from becoming the controlling terminal, O_NONBLOCK keeps open
    // from waiting for a carrier, and O_CLOEXEC keeps the descriptor out of programs started
    // later.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        erro = errno;
        return nullptr;
    }
    // A serial interface carries the printer's bytes untouched: no line discipline.
    termios t {};
    // On a node that is not a terminal tcgetattr fails; the step is then skipped and the opening
    // still succeeds.
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    erro = 0;
    return std::make_unique<CanalNo>(fd);
}

// ---------------------------------------------------------------- libusb link

namespace {

// Takes over the context, the open handle and the interface already claimed on it. An m_entrada of
// 0 means the interface has no bulk IN endpoint.
class CanalLibusb final : public UsbCanal {
public:
    CanalLibusb(libusb_context* ctx, libusb_device_handle* h, int iface, unsigned char saida, unsigned char entrada)
        : m_ctx(ctx)
        , m_h(h)
        , m_iface(iface)
        , m_saida(saida)
        , m_entrada(entrada)
    {
    }
    ~CanalLibusb() override { Fechar(); }

    qint64 Escrever(const QByteArray& dados, int timeOutMs, int& erro) override
    {
        erro = 0;
        int feito = 0;
        // At least 1 ms is passed because libusb takes 0 as no time limit. feito also holds the
        // count of a transfer cut short, so the caller learns how much went out.
        const int r = libusb_bulk_transfer(m_h, m_saida,
                                           reinterpret_cast<unsigned char*>(const_cast<char*>(dados.constData())),
                                           int(dados.size()), &feito, unsigned(qMax(timeOutMs, 1)));
        if (r == LIBUSB_ERROR_TIMEOUT)
            erro = ETIMEDOUT;
        else if (r != 0)
            erro = r;
        return feito;
    }

    QByteArray Ler(int maximo, int timeOutMs, int& erro) override
    {
        erro = 0;
        if (m_entrada == 0)
            return {}; // a device that only takes bytes answers nothing
        QByteArray b(maximo, Qt::Uninitialized);
        int lido = 0;
        const int r = libusb_bulk_transfer(m_h, m_entrada, reinterpret_cast<unsigned char*>(b.data()), maximo, &lido,
                                           unsigned(qMax(timeOutMs, 1)));
        // A time-out is not an error here: if 10 of 64 bytes arrived before it, those 10 are
        // returned with erro 0.
        if (r != 0 && r != LIBUSB_ERROR_TIMEOUT)
            erro = r;
        b.truncate(qMax(lido, 0));
        return b;
    }

    void Purgar(bool recepcao, bool transmissao) override
    {
        // Pending bulk transfers are synchronous here: nothing is queued but the endpoints' halts.
        if (recepcao && m_entrada)
            libusb_clear_halt(m_h, m_entrada);
        if (transmissao)
            libusb_clear_halt(m_h, m_saida);
    }

    int Fechar() override
    {
        if (!m_h)
            return 0;
        // The order is fixed: releasing needs the open handle, and the handle must be closed
        // before its context ends.
        const int r = libusb_release_interface(m_h, m_iface);
        libusb_close(m_h);
        libusb_exit(m_ctx);
        m_h = nullptr;
        m_ctx = nullptr;
        // An unplugged device has nothing left to release, so that code counts as a good close.
        return r == LIBUSB_ERROR_NO_DEVICE ? 0 : r;
    }

private:
    libusb_context* m_ctx;
    libusb_device_handle* m_h;
    int m_iface;
    unsigned char m_saida;
    unsigned char m_entrada;
};

// "1-1.2" -> bus 1, ports {1, 2}.
bool lerNomeSysfs(const QString& nome, int& barramento, QList<int>& portas)
{
    const qsizetype traco = nome.indexOf(QLatin1Char('-'));
    // A root hub name such as "usb1" has no hyphen and is refused here, as is a name with nothing
    // before it.
    if (traco <= 0)
        return false;
    bool ok = false;
    barramento = nome.left(traco).toInt(&ok);
    if (!ok)
        return false;
    portas.clear();
    for (const QString& p : nome.mid(traco + 1).split(QLatin1Char('.'))) {
        portas.append(p.toInt(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<UsbCanal> AbrirCanalLibusb(const QString& nomeSysfs, int& erro)
{
    int barramento = 0;
    QList<int> portas;
    if (!lerNomeSysfs(nomeSysfs, barramento, portas)) {
        erro = LIBUSB_ERROR_NOT_FOUND;
        return nullptr;
    }
    libusb_context* ctx = nullptr;
    erro = libusb_init(&ctx);
    if (erro != 0)
        return nullptr;
    libusb_device** lista = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &lista);
    libusb_device* achado = nullptr;
    for (ssize_t i = 0; i < n && !achado; ++i) {
        uint8_t numeros[8];
        const int k = libusb_get_port_numbers(lista[i], numeros, 8);
        // Comparing the lengths first keeps portas[j] in range below and stops "1-1" from matching
        // "1-1.2". A negative k, libusb's error result, matches nothing.
        if (libusb_get_bus_number(lista[i]) != barramento || k != portas.size())
            continue;
        bool igual = true;
        for (int j = 0; j < k; ++j)
            igual = igual && numeros[j] == portas[j];
        if (igual)
            achado = lista[i];
    }
    libusb_device_handle* h = nullptr;
    erro = achado ? libusb_open(achado, &h) : LIBUSB_ERROR_NOT_FOUND;
    int iface = -1;
    unsigned char saida = 0, entrada = 0;
    if (erro == 0) {
        libusb_config_descriptor* cfg = nullptr;
        if (libusb_get_active_config_descriptor(achado, &cfg) == 0) {
            for (int i = 0; i < cfg->bNumInterfaces && iface < 0; ++i) {
                if (cfg->interface[i].num_altsetting < 1)
                    continue;
                // Only the first alternate setting is examined; no other is selected before the
                // transfers.
                const libusb_interface_descriptor& alt = cfg->interface[i].altsetting[0];
                unsigned char s = 0, e = 0;
                for (int j = 0; j < alt.bNumEndpoints; ++j) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[j];
                    if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                        continue;
                    // The first bulk endpoint in each direction is kept. Zero can mark "none"
                    // because endpoint 0 is the control endpoint, not a bulk one.
                    if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                        e = e ? e : ep.bEndpointAddress;
                    else
                        s = s ? s : ep.bEndpointAddress;
                }
                // An OUT endpoint is enough to choose the interface; entrada stays 0 when there is
                // no IN, and Ler then returns empty.
                if (s) {
                    iface = alt.bInterfaceNumber;
                    saida = s;
                    entrada = e;
                }
            }
            libusb_free_config_descriptor(cfg);
        }
        if (iface < 0)
            erro = LIBUSB_ERROR_NOT_FOUND;
    }
    if (erro == 0) {
        // Must come before the claim, which is when libusb detaches the kernel driver; releasing
        // the interface attaches it again.
        libusb_set_auto_detach_kernel_driver(h, 1);
        erro = libusb_claim_interface(h, iface);
    }
    // Freed only now because achado points into the list. An open handle keeps its own reference
    // to the device, so it outlives the list.
    libusb_free_device_list(lista, 1);
    if (erro != 0) {
        if (h)
            libusb_close(h);
        libusb_exit(ctx);
        return nullptr;
    }
    return std::make_unique<CanalLibusb>(ctx, h, iface, saida, entrada);
}

} // namespace quorel
