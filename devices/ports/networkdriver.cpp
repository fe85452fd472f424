/*
 * Opens one TCP connection to a printer or device and hands the socket to fsLink, through which
 * all later sends, reads and the close go. Conectar splits the port string, drops the previous
 * connection, resolves the host and tries its addresses in turn under one deadline. The time-out
 * given there is kept in fsTimeOut and limits the sends, while each read brings its own.
 */
#include "devices/ports/networkdriver.h"

#include "devices/ports/portstring.h"

#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorel {

TVORaDeviceTCP::TVORaDeviceTCP(TVORaDevice* owner)
    : TVORaDeviceClass(owner)
{
    // On a TCP socket a read of zero bytes means that the other side closed, unlike a serial line
    // set to return at once, where it can mean that nothing has arrived yet.
    fsLink.SetFimEhErro(true);
}

TVORaDeviceTCP::~TVORaDeviceTCP() = default;

void TVORaDeviceTCP::SepararHostPorta(const QString& APorta, QString& host, QString& porta)
{
    // Drops the four characters of "TCP:". "TCP:host" and "TCP:host:" both end up with port 9100.
    const QString resto = APorta.mid(4);
    const qsizetype i = resto.indexOf(QLatin1Char(':'));
    if (i < 0) {
        host = resto;
        porta = QStringLiteral("9100");
        return;
    }
    host = resto.left(i);
    porta = resto.mid(i + 1, 5);
    if (porta.isEmpty())
        porta = QStringLiteral("9100");
}

void TVORaDeviceTCP::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    SepararHostPorta(APorta, fsIP, fsPorta);
    // The old connection goes before the new port is checked, so a failed Conectar leaves the
    // device closed rather than still tied to the former address.
    Desconectar(true);
    GravaLog(QStringLiteral("  IP:") + fsIP + QStringLiteral(", Porta:") + fsPorta);
    fsTimeOut = ATimeOutMilissegundos;
    const QString destino = fsIP + QLatin1Char(':') + fsPorta;

    bool ok = false;
    const int numero = fsPorta.toInt(&ok);
    if (!ok || numero < 1 || numero > 65535)
        throw EVORaDeviceLink(QStringLiteral("Porta TCP inválida: %1").arg(fsPorta), EINVAL);

    addrinfo dica {};
    // Accepts both IPv4 and IPv6 addresses, which is why getaddrinfo may return several entries to
    // try.
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const QByteArray hostBytes = fsIP.toUtf8();
    const QByteArray portaBytes = fsPorta.toUtf8();
    if (fsIP.isEmpty() || ::getaddrinfo(hostBytes.constData(), portaBytes.constData(), &dica, &lista) != 0 || !lista)
        throw EVORaDeviceLink(QStringLiteral("Endereço não encontrado: %1").arg(fsIP), EHOSTUNREACH);

    // One deadline covers the whole list: with 3000 ms, a first address that uses 2000 leaves
    // about 1000 for the next. A time-out of zero or less counts as 1 ms.
    const qint64 prazo = AgoraMs() + qMax(ATimeOutMilissegundos, 1);
    int ultimoErro = ETIMEDOUT;
    int conectado = -1;
    for (addrinfo* a = lista; a && conectado < 0; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll can hold the
        // wait to the deadline.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            ultimoErro = errno;
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            pollfd p {fd, POLLOUT, 0};
            const qint64 resta = prazo - AgoraMs();
            r = resta > 0 ? ::poll(&p, 1, int(resta)) : 0;
            if (r == 1) {
                // Writable only means that the attempt has ended. SO_ERROR tells how, and its code
                // goes into errno so that the failure branch below reads it like an immediate
                // connect error.
                int erro = 0;
                socklen_t tam = sizeof erro;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tam);
                r = erro == 0 ? 0 : -1;
                errno = erro;
            } else {
                r = -1;
                errno = ETIMEDOUT;
            }
        }
        if (r == 0) {
            conectado = fd;
        } else {
            // Saved before close, which may overwrite errno. The message raised after the loop is
            // thus about the last address that failed.
            ultimoErro = errno;
            ::close(fd);
        }
    }
    ::freeaddrinfo(lista);
    if (conectado < 0) {
        if (ultimoErro == ETIMEDOUT)
            throw EVORaDeviceLink(QStringLiteral("Tempo de espera esgotado conectando a %1").arg(destino), ETIMEDOUT);
        if (ultimoErro == ECONNREFUSED)
            throw EVORaDeviceLink(QStringLiteral("Conexão recusada por %1").arg(destino), ECONNREFUSED);
        throw EVORaDeviceLink(QStringLiteral("Erro conectando a %1: %2").arg(destino, DescricaoErroSistema(ultimoErro)), ultimoErro);
    }
    // Turns off Nagle's algorithm, so short commands are sent without waiting for earlier data to
    // be acknowledged.
    int um = 1;
    ::setsockopt(conectado, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    fsLink.Assumir(conectado, destino);
    Limpar();
}

void TVORaDeviceTCP::Desconectar(bool IgnorarErros)
{
    TVORaDeviceClass::Desconectar(IgnorarErros);
    fsLink.Fechar();
}

int TVORaDeviceTCP::BytesParaLer()
{
    return fsLink.BytesEsperando();
}

void TVORaDeviceTCP::Regular(qint64 bytes)
{
    // Sleeps for the time the bytes take at the limit, in bytes per second: 512 bytes at 1024 give
    // 500 ms. A limit of 0 means no pause, and also keeps the division from having a zero divisor.
    if (fsMaxBandwidth > 0 && bytes > 0)
        QThread::msleep(static_cast<unsigned long>(bytes * 1000 / fsMaxBandwidth));
}

void TVORaDeviceTCP::EnviaString(const QByteArray& AString)
{
    GravaLog(QStringLiteral("  TVORaDeviceTCP.EnviaString"));
    // A printer that stops taking bytes ends the send after the device time-out.
    EnviarEmPartes(AString, [this](const QByteArray& parte) {
        fsLink.EnviarTudo(parte, fsTimeOut);
        Regular(parte.size());
    });
}

void TVORaDeviceTCP::EnviaByte(quint8 AByte)
{
    const char c = char(AByte);
    fsLink.EnviarTudo(QByteArray(&c, 1), fsTimeOut);
}

QByteArray TVORaDeviceTCP::LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador)
{
    // A byte count takes precedence over a terminator; with neither, whatever packet arrives is
    // returned.
    if (NumBytes >= 1)
        return fsLink.ReceberBytes(NumBytes, ATimeOutMilissegundos);
    if (!Terminador.isEmpty())
        return fsLink.ReceberAteTerminador(ATimeOutMilissegundos, Terminador);
    return fsLink.ReceberPacote(ATimeOutMilissegundos);
}

quint8 TVORaDeviceTCP::LeByte(int ATimeOutMilissegundos)
{
    return fsLink.ReceberByte(ATimeOutMilissegundos);
}

void TVORaDeviceTCP::Limpar()
{
    fsLink.Descartar();
}

} // namespace quorel
