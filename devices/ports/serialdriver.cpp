/*
 * Drives a serial line through termios: Conectar opens the device, proves that it is a terminal,
 * applies the stored settings and clears the buffers. The setters for speed, framing and handshake
 * store a field and call ConfigurarSerial, which rebuilds the whole line configuration from the
 * fields and does nothing while the port is closed. Settings may therefore be chosen before or
 * after opening. Sends go out in pieces with optional pauses, and EmLinha polls the modem line
 * that the chosen handshake watches.
 */
#include "devices/ports/serialdriver.h"

#include "devices/ports/portstring.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quorel {

namespace {

// Finds the termios constant for an exact speed. On false, s is left untouched and the caller must
// set the speed by other means: 9600 gives B9600, while 250000 is not in the table.
bool velocidadePadrao(int baud, speed_t& s)
{
    static const struct {
        int baud;
        speed_t s;
    } tabela[] = {
        {50, B50},
        {75, B75},
        {110, B110},
        {134, B134},
        {150, B150},
        {200, B200},
        {300, B300},
        {600, B600},
        {1200, B1200},
        {1800, B1800},
        {2400, B2400},
        {4800, B4800},
        {9600, B9600},
        {19200, B19200},
        {38400, B38400},
        {57600, B57600},
        {115200, B115200},
        {230400, B230400},
        {460800, B460800},
        {500000, B500000},
        {576000, B576000},
        {921600, B921600},
        {1000000, B1000000},
        {1152000, B1152000},
        {1500000, B1500000},
        {2000000, B2000000},
        {2500000, B2500000},
        {3000000, B3000000},
        {3500000, B3500000},
        {4000000, B4000000},
    };
    for (const auto& v : tabela)
        if (v.baud == baud) {
            s = v.s;
            return true;
        }
    return false;
}

// Modem-line calls that the line does not support (pseudo-terminals, some adapters).
bool naoSuportado(int e) { return e == ENOTTY || e == EINVAL || e == ENOTSUP || e == EOPNOTSUPP; }

} // namespace

TVORaDeviceSerial::TVORaDeviceSerial(TVORaDevice* owner)
    : TVORaDeviceClass(owner)
{
}

TVORaDeviceSerial::~TVORaDeviceSerial() = default;

void TVORaDeviceSerial::ValoresPadroes()
{
    // Only the fields change here; an open line keeps its current settings until ConfigurarSerial
    // runs. The values mean 9600 baud, 8 data bits, no parity and one stop bit, which fsStop codes
    // as 0.
    fsHardFlow = false;
    fsSoftFlow = false;
    fsHandShake = TVORaHandShake::hsNenhum;
    fsParity = QLatin1Char('N');
    fsData = 8;
    fsBaud = 9600;
    fsStop = 0;
}

void TVORaDeviceSerial::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Releases the previous descriptor first, so reopening the same port does not compete with
    // this object's own hold on it.
    Desconectar(true);
    fsDeadlockTimeout = ATimeOutMilissegundos;
    const QString nome = NomeDispositivoSerial(APorta);
    // O_NOCTTY keeps the line from becoming the process's controlling terminal. O_NONBLOCK keeps
    // open from waiting for a carrier signal that a printer may never raise.
    const int fd = ::open(QFile::encodeName(nome).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied before any string is built, since those calls may change it.
        const int e = errno;
        if (e == ENOENT || e == ENODEV || e == ENXIO)
            DoException(EVORaDeviceLink(QStringLiteral("Porta %1 não encontrada").arg(APorta), e));
        DoException(EVORaDeviceLink(QStringLiteral("Erro abrindo a porta %1: %2").arg(APorta, DescricaoErroSistema(e)), e));
    }
    // The link receives the descriptor before the checks, so that Desconectar can close it on each
    // failure path below.
    fsLink.Assumir(fd, APorta);
    termios t {};
    // Used as a test only: the call fails on anything that is not a terminal, such as a plain file
    // or a printer port.
    if (::tcgetattr(fd, &t) < 0) {
        const int e = errno;
        Desconectar(true);
        DoException(EVORaDeviceLink(QStringLiteral("A porta %1 não é um dispositivo serial").arg(APorta), e));
    }
    // ConfigurarSerial throws directly. Catching here closes the half-configured port before the
    // error is passed on through DoException.
    try {
        ConfigurarSerial();
    } catch (const Erro& e) {
        Desconectar(true);
        DoException(e);
    }
    Limpar();
}

void TVORaDeviceSerial::Desconectar(bool IgnorarErros)
{
    TVORaDeviceClass::Desconectar(IgnorarErros);
    fsLink.Fechar();
}

void TVORaDeviceSerial::ConfigurarSerial()
{
    // Lets the setters run on a closed port: the values stay in the fields and Conectar applies
    // them later.
    if (!fsLink.Aberto())
        return;
    GravaLog(QStringLiteral("  ConfigurarSerial"));
    const int fd = fsLink.Fd();
    // Starts from the line's present settings, so whatever is not changed below is handed back as
    // it was.
    termios t {};
    if (::tcgetattr(fd, &t) < 0) {
        const int e = errno;
        throw EVORaDeviceLink(QStringLiteral("Erro configurando a porta %1: %2").arg(fpPorta, DescricaoErroSistema(e)), e);
    }
    ::cfmakeraw(&t);
    // CLOCAL ignores the carrier line, so a device that does not drive it can still be used; CREAD
    // turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // Every framing flag is cleared before the chosen ones are added. CSIZE is a field of two bits
    // and cfmakeraw leaves it at CS8, so adding CS7 on top without clearing would still give 8
    // bits.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // Any value outside 5 to 7 falls to 8 data bits.
    switch (fsData) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    // CMSPAR makes the parity bit constant: with PARODD it is always 1 (mark), without it always 0
    // (space). 'N' and unknown letters leave parity off.
    switch (fsParity.toLatin1()) {
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'E': t.c_cflag |= PARENB; break;
    case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // The line has no one-and-a-half stop bits of its own: the UART gives 1.5 for 5 data
    // bits when two are asked, and two otherwise.
    if (fsStop != 0)
        t.c_cflag |= CSTOPB;
    // cfmakeraw clears IXON but not IXOFF or IXANY, so all three are cleared here before software
    // flow control is put back on request.
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (fsSoftFlow)
        t.c_iflag |= IXON | IXOFF;
    if (fsHardFlow)
        t.c_cflag |= CRTSCTS;
    // With both at 0, a read returns at once with whatever is there, even nothing, so time-outs
    // have to be kept by the reading code and not by the terminal.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t s {};
    // A speed outside the table leaves the speed in t as it was read; it is set separately after
    // tcsetattr.
    const bool padrao = velocidadePadrao(fsBaud, s);
    if (padrao) {
        ::cfsetispeed(&t, s);
        ::cfsetospeed(&t, s);
    }
    if (::tcsetattr(fd, TCSANOW, &t) < 0) {
        const int e = errno;
        // Some lines (pseudo-terminals) keep their own framing and answer EINVAL when asked
        // again for what they cannot do; the line is usable when the speed took.
        termios atual {};
        // For a speed outside the table there is nothing to compare yet, so being able to read the
        // line back is enough; its speed is still tried below.
        if (e == EINVAL && ::tcgetattr(fd, &atual) == 0 && (!padrao || ::cfgetospeed(&atual) == s))
            goto velocidade;
        throw EVORaDeviceLink(QStringLiteral("Erro configurando a porta %1: %2").arg(fpPorta, DescricaoErroSistema(e)), e);
    }
velocidade:
    // Runs after tcsetattr, which would otherwise write the old speed back over the special one.
    if (!padrao && !AplicarVelocidadeSerial(fd, fsBaud))
        throw EVORaDeviceLink(QStringLiteral("A porta %1 não aceita a velocidade %2").arg(fpPorta).arg(fsBaud), EINVAL);
    // Raises one modem line. TIOCMBIS sets only the given bit and leaves the other lines alone; a
    // line without such signals is accepted, while other errors stop the configuration.
    auto levantar = [&](int bit, const char* nome) {
        GravaLog(QStringLiteral("  Serial.") + QLatin1String(nome));
        int b = bit;
        if (::ioctl(fd, TIOCMBIS, &b) < 0 && !naoSuportado(errno)) {
            const int e = errno;
            throw EVORaDeviceLink(QStringLiteral("Erro configurando a porta %1: %2").arg(fpPorta, DescricaoErroSistema(e)), e);
        }
    };
    // Only these two handshakes raise a line here. XON/XOFF travels in the data itself and needs
    // none.
    if (fsHandShake == TVORaHandShake::hsRTS_CTS)
        levantar(TIOCM_RTS, "RTS");
    else if (fsHandShake == TVORaHandShake::hsDTR_DSR)
        levantar(TIOCM_DTR, "DTR");
}

// Reads the modem lines and tests one of them. A failure other than "not supported" counts as not
// ready.
bool TVORaDeviceSerial::LinhaModem(int bit)
{
    int estado = 0;
    if (::ioctl(fsLink.Fd(), TIOCMGET, &estado) < 0)
        return naoSuportado(errno); // a line that does not report its modem lines is taken as ready
    return (estado & bit) != 0;
}

// Waits until the device signals that it can receive. With no handshake or XON/XOFF there is no
// line to test, so an open port is ready at once.
bool TVORaDeviceSerial::EmLinha(int ATimeOutMilissegundos)
{
    if (!fsLink.Aberto())
        return false;
    const qint64 prazo = AgoraMs() + ATimeOutMilissegundos;
    for (;;) {
        // The line is tested before the deadline, so a time-out of 0 still gets one test.
        bool resposta = true;
        if (fsHandShake == TVORaHandShake::hsRTS_CTS)
            resposta = LinhaModem(TIOCM_CTS);
        else if (fsHandShake == TVORaHandShake::hsDTR_DSR)
            resposta = LinhaModem(TIOCM_DSR);
        if (resposta)
            return true;
        if (AgoraMs() >= prazo)
            return false;
        // Pauses between tests so the wait does not occupy a processor; the answer can come up to
        // about 10 ms after the line changes.
        QThread::msleep(10);
    }
}

int TVORaDeviceSerial::BytesParaLer()
{
    return fsLink.BytesEsperando();
}

// Holds the average rate down by sleeping after a write. At 960 bytes per second, 96 bytes cost
// 100 ms; a limit of 0, or nothing written, costs none.
void TVORaDeviceSerial::Regular(qint64 bytes)
{
    if (fsMaxBandwidth > 0 && bytes > 0)
        QThread::msleep(static_cast<unsigned long>(bytes * 1000 / fsMaxBandwidth));
}

// May write less than asked; the pause is based on what went out, and the caller must continue
// from the returned count.
qint64 TVORaDeviceSerial::SendBuffer(const char* dados, qint64 tamanho)
{
    const qint64 n = fsLink.Enviar(dados, tamanho, fsDeadlockTimeout);
    Regular(n);
    return n;
}

// Sends the text piece by piece and gives up after ten attempts in a row that write nothing. With
// a piece size of 100, 250 bytes go out as 100, 100 and 50, provided each write is complete.
void TVORaDeviceSerial::EnviaString(const QByteArray& AString)
{
    GravaLog(QStringLiteral("  TVORaDeviceSerial.EnviaString"));
    const int total = int(AString.size());
    int pos = 0;
    int falhas = 0;
    while (pos < total && falhas < 10) {
        // A count of 0 means no division into pieces. It is read again on each pass, so a change
        // made meanwhile takes effect on the next piece.
        const int tamanho = fpOwner->SendBytesCount() > 0 ? fpOwner->SendBytesCount() : total;
        GravaLog(QStringLiteral("  BytesToSend:") + QString::number(tamanho));
        const int pedaco = qMin(tamanho, total - pos);
        const qint64 escritos = SendBuffer(AString.constData() + pos, pedaco);
        if (escritos > 0) {
            // Any progress resets the count, so a slow device that keeps taking a few bytes is not
            // given up on.
            falhas = 0;
        } else {
            ++falhas;
            GravaLog(QStringLiteral("  FailCount:") + QString::number(falhas));
        }
        // The interval follows failed attempts too, which spaces out the retries.
        if (fpOwner->SendBytesInterval() > 0) {
            GravaLog(QStringLiteral("  Sleep(") + QString::number(fpOwner->SendBytesInterval()) + QLatin1Char(')'));
            QThread::msleep(static_cast<unsigned long>(fpOwner->SendBytesInterval()));
        }
        // Advances by what was really written, so a short write resumes at the first unsent byte.
        pos += int(escritos);
    }
    if (falhas >= 10)
        DoException(EVORaDeviceLink(QStringLiteral("Erro ao enviar dados para a porta: %1").arg(fpPorta), EIO));
}

void TVORaDeviceSerial::EnviaByte(quint8 AByte)
{
    const char c = char(AByte);
    fsLink.EnviarTudo(QByteArray(&c, 1), fsDeadlockTimeout);
    Regular(1);
}

// A positive NumBytes wins even when a terminator is also given; the terminator counts only
// without it, and with neither a packet is read.
QByteArray TVORaDeviceSerial::LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador)
{
    if (NumBytes >= 1)
        return fsLink.ReceberBytes(NumBytes, ATimeOutMilissegundos);
    if (!Terminador.isEmpty())
        return fsLink.ReceberAteTerminador(ATimeOutMilissegundos, Terminador);
    return fsLink.ReceberPacote(ATimeOutMilissegundos);
}

quint8 TVORaDeviceSerial::LeByte(int ATimeOutMilissegundos)
{
    return fsLink.ReceberByte(ATimeOutMilissegundos);
}

void TVORaDeviceSerial::Limpar()
{
    fsLink.Descartar();
}

void TVORaDeviceSerial::SetBaud(int valor)
{
    // An unchanged value returns early, which avoids reconfiguring a line that may be in use.
    if (valor == fsBaud)
        return;
    GravaLog(QStringLiteral("SetBaud(") + QString::number(valor) + QLatin1Char(')'));
    // The limits are the lowest and highest speeds of the table. Storing the value below relies on
    // DoException not returning.
    if (valor < 50 || valor > 4000000)
        DoException(Erro(QStringLiteral("Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600")));
    // Stored first because ConfigurarSerial takes the speed from the field, not from an argument.
    fsBaud = valor;
    ConfigurarSerial();
}

void TVORaDeviceSerial::SetData(int valor)
{
    if (valor == fsData)
        return;
    GravaLog(QStringLiteral("SetData(") + QString::number(valor) + QLatin1Char(')'));
    // Refused here because ConfigurarSerial would silently turn any other size into 8 bits.
    if (valor < 5 || valor > 8)
        DoException(Erro(QStringLiteral("Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8")));
    fsData = valor;
    ConfigurarSerial();
}

TVORaSerialParity TVORaDeviceSerial::Parity() const
{
    switch (fsParity.toLatin1()) {
    case 'O': return TVORaSerialParity::pOdd;
    case 'E': return TVORaSerialParity::pEven;
    case 'M': return TVORaSerialParity::pMark;
    case 'S': return TVORaSerialParity::pSpace;
    default: return TVORaSerialParity::pNone;
    }
}

void TVORaDeviceSerial::SetParity(TVORaSerialParity valor)
{
    if (valor == Parity())
        return;
    GravaLog(QStringLiteral("SetParity(") + NomeParity(valor) + QLatin1Char(')'));
    // Indexed by the enum's numeric value, so the letters must follow the order of
    // TVORaSerialParity. A new parity needs a letter here and a case in both Parity() and
    // ConfigurarSerial.
    static const char letras[] = {'N', 'O', 'E', 'M', 'S'};
    fsParity = QLatin1Char(letras[int(valor)]);
    ConfigurarSerial();
}

TVORaSerialStop TVORaDeviceSerial::Stop() const
{
    // fsStop codes one stop bit as 0, one and a half as 1 and two as 2; any other value reads as
    // one.
    return fsStop == 1 ? TVORaSerialStop::s1eMeio : fsStop == 2 ? TVORaSerialStop::s2
                                                                : TVORaSerialStop::s1;
}

void TVORaDeviceSerial::SetStop(TVORaSerialStop valor)
{
    if (valor == Stop())
        return;
    GravaLog(QStringLiteral("SetStop(") + NomeStop(valor) + QLatin1Char(')'));
    // Stores the enum's number directly, so its values must match the codes that Stop() reads
    // back.
    fsStop = int(valor);
    ConfigurarSerial();
}

void TVORaDeviceSerial::SetHandShake(TVORaHandShake valor)
{
    GravaLog(QStringLiteral("SetHandShake(") + NomeHandShake(valor) + QLatin1Char(')'));
    // Both flow flags are derived from the handshake, so choosing one mode switches the other off.
    // DTR/DSR sets neither: the kernel does not manage it here, and EmLinha tests the DSR line
    // instead.
    fsHardFlow = valor == TVORaHandShake::hsRTS_CTS;
    fsSoftFlow = valor == TVORaHandShake::hsXON_XOFF;
    fsHandShake = valor;
    ConfigurarSerial();
}

void TVORaDeviceSerial::SetHardFlow(bool valor)
{
    GravaLog(QStringLiteral("SetHardFlow(") + (valor ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(')'));
    if (valor)
        fsHandShake = TVORaHandShake::hsRTS_CTS;
    else if (fsHandShake == TVORaHandShake::hsRTS_CTS)
        fsHandShake = TVORaHandShake::hsNenhum;
}

void TVORaDeviceSerial::SetSoftFlow(bool valor)
{
    GravaLog(QStringLiteral("SetSoftFlow(") + (valor ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(')'));
    if (valor)
        fsHandShake = TVORaHandShake::hsXON_XOFF;
    else if (fsHandShake == TVORaHandShake::hsXON_XOFF)
        fsHandShake = TVORaHandShake::hsNenhum;
}

// Writes the settings as "KEY=value" pairs separated by spaces. With ApenasExcecoes only those
// that differ from the defaults appear: 115200 baud with the rest unchanged gives "BAUD=115200",
// and all defaults give an empty text.
QString TVORaDeviceSerial::ParametrosSerial(bool ApenasExcecoes) const
{
    QString r;
    const bool todos = !ApenasExcecoes;
    if (todos || fsBaud != 9600)
        r += QStringLiteral(" BAUD=") + QString::number(fsBaud);
    if (todos || fsData != 8)
        r += QStringLiteral(" DATA=") + QString::number(fsData);
    if (todos || fsParity != QLatin1Char('N'))
        r += QStringLiteral(" PARITY=") + fsParity;
    // One and a half is written with a decimal comma, "1,5", whatever the system's locale.
    if (todos || fsStop != 0)
        r += QStringLiteral(" STOP=") + (fsStop == 1 ? QStringLiteral("1,5") : fsStop == 2 ? QStringLiteral("2")
                                                                                           : QStringLiteral("1"));
    if (todos || fsHandShake != TVORaHandShake::hsNenhum) {
        r += QStringLiteral(" HANDSHAKE=");
        switch (fsHandShake) {
        case TVORaHandShake::hsXON_XOFF: r += QStringLiteral("XON/XOFF"); break;
        case TVORaHandShake::hsRTS_CTS: r += QStringLiteral("RTS/CTS"); break;
        case TVORaHandShake::hsDTR_DSR: r += QStringLiteral("DTR/DSR"); break;
        // In the full listing, no handshake leaves "HANDSHAKE=" with nothing after it.
        case TVORaHandShake::hsNenhum: break;
        }
    }
    if (fsHardFlow)
        r += QStringLiteral(" HARDFLOW");
    if (fsSoftFlow)
        r += QStringLiteral(" SOFTFLOW");
    // The limits on sending come from the owner device, not from this driver's own fields.
    const int banda = fpOwner->MaxBandwidth();
    if (todos || banda > 0)
        r += QStringLiteral(" MAXBANDWIDTH=") + QString::number(banda);
    if (todos || fpOwner->SendBytesCount() > 0)
        r += QStringLiteral(" SENDBYTESCOUNT=") + QString::number(fpOwner->SendBytesCount());
    if (todos || fpOwner->SendBytesInterval() > 0)
        r += QStringLiteral(" SENDBYTESINTERVAL=") + QString::number(fpOwner->SendBytesInterval());
    // Each pair is added with a leading space; trimming removes the first one.
    return r.trimmed();
}

// Appends the usable ports to the list without clearing it. COM1 up to UltimaPorta are probed as
// /dev/ttyS0 onwards and listed under their COM names; USB adapters follow by full path, whatever
// UltimaPorta is.
void TVORaDeviceSerial::AcharPortasSeriais(QStringList& lista, int UltimaPorta)
{
    GravaLog(QStringLiteral("AcharPortasSeriais(") + QString::number(UltimaPorta) + QLatin1Char(')'));
    // A port is listed when it opens and answers as a terminal: missing devices, ports held
    // by others and the empty ttyS entries of the kernel are left out.
    auto disponivel = [](const QString& nome) {
        const int fd = ::open(QFile::encodeName(nome).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        termios t {};
        bool ok = ::tcgetattr(fd, &t) == 0;
        // The exclusive mark belongs to the terminal and not to this descriptor, so it is taken
        // off again before the close.
        if (ok && ::ioctl(fd, TIOCEXCL) < 0 && errno == EBUSY)
            ok = false;
        int estado = 0;
        // A ttyS entry with no hardware behind it can still open, and EIO on its modem lines gives
        // it away. Other errors do not exclude the port.
        if (ok && nome.startsWith(QLatin1String("/dev/ttyS")) && ::ioctl(fd, TIOCMGET, &estado) < 0 && errno == EIO)
            ok = false;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return ok;
    };
    for (int i = 1; i <= UltimaPorta; ++i)
        if (disponivel(NomeDispositivoSerial(QStringLiteral("COM") + QString::number(i))))
            lista.append(QStringLiteral("COM") + QString::number(i));
    const QDir dev(QStringLiteral("/dev"));
    // QDir::System is needed because device nodes are not regular files. Names sort as text, so
    // ttyACM entries come before ttyUSB, and ttyUSB10 before ttyUSB2.
    for (const QString& f : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System, QDir::Name))
        if (disponivel(dev.filePath(f)))
            lista.append(dev.filePath(f));
}

} // namespace quorel
