/*
 * Moves bytes through a non-blocking descriptor by polling for readiness, then calling read or
 * send, against a deadline in AgoraMs time. Received data passes through m_buffer: LerMais appends
 * to it and the Receber methods take from its front, so surplus bytes serve the next call. Assumir
 * must hand over a descriptor before data can move, since sends and reads raise EBADF without one.
 * Failures and time-outs leave as EVORaDeviceLink with an errno value.
 */
#include "devices/ports/fdlink.h"

#include "devices/ports/device.h"
#include "devices/ports/portstring.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace quorel {

// The count comes from a monotonic clock started at the first call, so changing the system time
// moves no deadline.
qint64 AgoraMs()
{
    static QElapsedTimer relogio = [] { QElapsedTimer t; t.start(); return t; }();
    return relogio.elapsed();
}

FdLink::~FdLink() { Fechar(); }

// The link owns the descriptor from here on and closes it later. It must not be the one already
// held, because Fechar closes that first.
void FdLink::Assumir(int fd, const QString& nome)
{
    Fechar();
    m_fd = fd;
    m_nome = nome;
    m_buffer.clear();
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void FdLink::Fechar()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

int EsperarFd(int fd, short eventos, qint64 prazo)
{
    for (;;) {
        // Recomputed after each EINTR, so signals do not stretch the wait; past the deadline, poll
        // still checks once with a zero time-out.
        const qint64 resta = prazo - AgoraMs();
        pollfd p {fd, eventos, 0};
        const int r = ::poll(&p, 1, resta > 0 ? int(resta) : 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -errno;
        if (r == 0)
            return 0;
        // May hold POLLERR or POLLHUP even though they were not asked for; the caller's read or
        // send then finds the actual error.
        return p.revents;
    }
}

qint64 FdLink::Enviar(const char* dados, qint64 tamanho, int timeOutMs)
{
    if (m_fd < 0)
        throw EVORaDeviceLink(QStringLiteral("Porta %1 não está aberta").arg(m_nome), EBADF);
    if (tamanho <= 0)
        return 0;
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 1);
    const int r = EsperarFd(m_fd, POLLOUT, prazo);
    if (r == 0)
        throw EVORaDeviceLink(QStringLiteral("Tempo de espera esgotado enviando dados para %1").arg(m_nome), ETIMEDOUT);
    if (r < 0)
        throw EVORaDeviceLink(QStringLiteral("Erro enviando dados para %1: %2").arg(m_nome, DescricaoErroSistema(-r)), -r);
    // Small pieces per call, so that a long send keeps looking at its deadline.
    const size_t pedaco = size_t(qMin<qint64>(tamanho, 64 * 1024));
    // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that could end the process.
    // A serial line answers ENOTSOCK and gets a plain write.
    ssize_t n = ::send(m_fd, dados, pedaco, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK)
        n = ::write(m_fd, dados, pedaco);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        const int e = errno;
        throw EVORaDeviceLink(QStringLiteral("Erro enviando dados para %1: %2").arg(m_nome, DescricaoErroSistema(e)), e);
    }
    return n;
}

// One deadline covers the whole array, and a 0 from Enviar just means another turn. If every call
// is fully accepted, 150000 bytes go as 65536, 65536 and 18928.
void FdLink::EnviarTudo(const QByteArray& dados, int timeOutMs)
{
    qint64 pos = 0;
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 1);
    while (pos < dados.size()) {
        const qint64 resta = prazo - AgoraMs();
        if (resta <= 0)
            throw EVORaDeviceLink(QStringLiteral("Tempo de espera esgotado enviando dados para %1").arg(m_nome), ETIMEDOUT);
        pos += Enviar(dados.constData() + pos, dados.size() - pos, int(resta));
    }
}

bool FdLink::LerMais(qint64 prazo)
{
    if (m_fd < 0)
        throw EVORaDeviceLink(QStringLiteral("Porta %1 não está aberta").arg(m_nome), EBADF);
    for (;;) {
        const int r = EsperarFd(m_fd, POLLIN, prazo);
        if (r == 0)
            return false;
        if (r < 0)
            throw EVORaDeviceLink(QStringLiteral("Erro lendo dados de %1: %2").arg(m_nome, DescricaoErroSistema(-r)), -r);
        char bloco[4096];
        const ssize_t n = ::read(m_fd, bloco, sizeof bloco);
        if (n > 0) {
            m_buffer.append(bloco, n);
            return true;
        }
        // Zero marks the end of a socket's data, but a serial line can also return it when idle;
        // m_fimEhErro tells the two apart.
        if (n == 0) {
            if (m_fimEhErro)
                throw EVORaDeviceLink(QStringLiteral("Conexão encerrada por %1").arg(m_nome), ECONNRESET);
            // A line with nothing to give: wait for the deadline without spinning.
            if (AgoraMs() >= prazo)
                return false;
            ::usleep(10000);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        const int e = errno;
        throw EVORaDeviceLink(QStringLiteral("Erro lendo dados de %1: %2").arg(m_nome, DescricaoErroSistema(e)), e);
    }
}

void FdLink::ErroTempoLeitura() const
{
    throw EVORaDeviceLink(QStringLiteral("Tempo de espera esgotado aguardando resposta de %1").arg(m_nome), ETIMEDOUT);
}

// On a time-out the bytes that did arrive stay in m_buffer for the next call.
QByteArray FdLink::ReceberBytes(int quantidade, int timeOutMs)
{
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 1);
    while (m_buffer.size() < quantidade)
        if (!LerMais(prazo))
            ErroTempoLeitura();
    QByteArray r = m_buffer.left(quantidade);
    m_buffer.remove(0, quantidade);
    return r;
}

QByteArray FdLink::ReceberAteTerminador(int timeOutMs, const QByteArray& terminador)
{
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 1);
    qsizetype desde = 0;
    for (;;) {
        const qsizetype i = m_buffer.indexOf(terminador, desde);
        if (i >= 0) {
            QByteArray r = m_buffer.left(i);
            m_buffer.remove(0, i + terminador.size());
            return r;
        }
        // Resume where a split terminator could begin: with 10 bytes held and a 2-byte terminator,
        // the search restarts at index 9.
        desde = qMax<qsizetype>(0, m_buffer.size() - terminador.size() + 1);
        if (!LerMais(prazo))
            ErroTempoLeitura();
    }
}

// A packet is whatever has arrived by the time nothing more is waiting; bytes left in m_buffer are
// enough to return without a wait.
QByteArray FdLink::ReceberPacote(int timeOutMs)
{
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 1);
    if (m_buffer.isEmpty() && !LerMais(prazo))
        ErroTempoLeitura();
    // Take whatever else is already waiting, without waiting for more.
    while (BytesEsperando() > m_buffer.size())
        if (!LerMais(AgoraMs()))
            break;
    QByteArray r = m_buffer;
    m_buffer.clear();
    return r;
}

quint8 FdLink::ReceberByte(int timeOutMs)
{
    return quint8(ReceberBytes(1, timeOutMs).at(0));
}

int FdLink::BytesEsperando() const
{
    int n = 0;
    if (m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &n) < 0)
        n = 0;
    return int(m_buffer.size()) + n;
}

void FdLink::Descartar()
{
    m_buffer.clear();
    if (m_fd < 0)
        return;
    // Input only: bytes already written but not yet on the wire (a receipt, the command a query
    // follows) must still go out.
    if (::tcflush(m_fd, TCIFLUSH) == 0)
        return;
    // Not a terminal (a socket): read and drop what is waiting.
    char bloco[4096];
    // The non-blocking descriptor makes read return -1 once nothing is left; a blocking one would
    // hang here.
    while (::read(m_fd, bloco, sizeof bloco) > 0) {
    }
}

} // namespace quorel
