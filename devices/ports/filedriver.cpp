/*
 * Sends bytes to a printer device or a file by opening the path, writing under a deadline and
 * closing again for each send. Conectar removes an old file and makes an empty send as a test;
 * EnviaString then writes directly or through EnviarComThread, and both reach the port by
 * EnviarStringNormal. fsFd is valid just between AbrirArquivo and FecharArquivo, and fsTimeOut,
 * set on connecting, bounds the waits.
 */
#include "devices/ports/filedriver.h"

#include "devices/ports/fdlink.h"
#include "devices/ports/portstring.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace quorel {

TVORaDeviceLPT::TVORaDeviceLPT(TVORaDevice* owner)
    : TVORaDeviceClass(owner)
{
}

TVORaDeviceLPT::~TVORaDeviceLPT()
{
    FecharArquivo();
}

QString TVORaDeviceLPT::ObterNomeArquivo() const
{
    return NomeArquivoPorta(fpPorta);
}

bool TVORaDeviceLPT::EhArquivo() const
{
    return fpOwner->DeviceType() == TVORaDeviceType::dtFile;
}

void TVORaDeviceLPT::ErroES(const QString& operacao, int codigo)
{
    const QString msg = QStringLiteral("%1 %2: %3").arg(operacao, ObterNomeArquivo(), DescricaoErroSistema(codigo));
    throw EVORaInOutError(QStringLiteral("EVORaInOutError: ") + msg, codigo);
}

void TVORaDeviceLPT::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    fsTimeOut = ATimeOutMilissegundos;
    const QString nome = ObterNomeArquivo();
    GravaLog(QStringLiteral("  NomeArq: ") + nome);
    if (EhArquivo() && QFileInfo::exists(nome)) {
        GravaLog(QStringLiteral("  DeleteFile(") + nome + QLatin1Char(')'));
        QFile::remove(nome);
    }
    try {
        // An empty send only opens and closes the port, so an unreachable one is reported now
        // rather than with the first receipt.
        EnviarStringNormal(QByteArray());
    } catch (const Erro& e) {
        DoException(e);
    }
}

void TVORaDeviceLPT::Desconectar(bool IgnorarErros)
{
    TVORaDeviceClass::Desconectar(IgnorarErros);
    FecharArquivo();
}

void TVORaDeviceLPT::AbrirArquivo()
{
    FecharArquivo();
    const QString nome = ObterNomeArquivo();
    const QByteArray caminho = QFile::encodeName(nome);
    const bool existe = QFileInfo::exists(nome);
    // Non-blocking, so that a printer that takes nothing ends the send at the time-out
    // instead of holding the program.
    // A printer device is never created: a missing one is an error, not a new file.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // A file that exists is extended, not truncated, which is how the sends after a connect
    // collect in one file.
    const bool criar = EhArquivo() && !existe;
    if (fsUsarStream)
        flags |= O_RDWR | (criar ? (O_CREAT | O_TRUNC) : 0);
    else
        flags |= O_WRONLY | (EhArquivo() ? (existe ? O_APPEND : (O_CREAT | O_TRUNC)) : 0);
    const int fd = ::open(caminho.constData(), flags, 0666);
    if (fd < 0) {
        const int e = errno;
        if (fsUsarStream && !EhArquivo())
            throw EVORaInOutError(QStringLiteral("Porta %1 não acessível").arg(fpPorta), e);
        ErroES(QStringLiteral("Não foi possível abrir"), e);
    }
    if (fsUsarStream) {
        // Others may read but not write while we hold it.
        if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
            // Saved before close, which may overwrite errno.
            const int e = errno;
            ::close(fd);
            if (!EhArquivo())
                throw EVORaInOutError(QStringLiteral("Porta %1 não acessível").arg(fpPorta), e);
            ErroES(QStringLiteral("Arquivo em uso por outro programa:"), e);
        }
        ::lseek(fd, 0, SEEK_END);
    }
    // Stored only once the open and any lock have succeeded, so a failure leaves fsFd at -1.
    fsFd = fd;
}

void TVORaDeviceLPT::FecharArquivo()
{
    if (fsFd >= 0)
        ::close(fsFd); // a failure on close is not reported
    fsFd = -1;
}

// The deadline is set once per call and not renewed by progress. A short write moves pos on: if
// 100 of 256 bytes are taken, the next write offers 156.
void TVORaDeviceLPT::EnviarDados(const QByteArray& dados)
{
    qint64 pos = 0;
    const qint64 prazo = AgoraMs() + qMax(fsTimeOut, 1);
    while (pos < dados.size()) {
        pollfd p {fsFd, POLLOUT, 0};
        const qint64 resta = prazo - AgoraMs();
        const int r = ::poll(&p, 1, resta > 0 ? int(resta) : 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            throw EVORaInOutError(QStringLiteral("Erro gravando em: %1 ").arg(fpPorta), ETIMEDOUT);
        const ssize_t n = ::write(fsFd, dados.constData() + pos, size_t(dados.size() - pos));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            ErroES(QStringLiteral("Erro gravando em"), errno);
        }
        pos += n;
    }
}

void TVORaDeviceLPT::EnviarStringNormal(const QByteArray& AString)
{
    AbrirArquivo();
    try {
        EnviarEmPartes(AString, [this](const QByteArray& parte) { EnviarDados(parte); });
    } catch (...) {
        // Closing also drops the lock of stream mode, which would otherwise outlast the failed
        // send.
        FecharArquivo();
        throw;
    }
    FecharArquivo();
}

void TVORaDeviceLPT::EnviaString(const QByteArray& AString)
{
    GravaLog(QStringLiteral("  TVORaDeviceLPT.EnviaString ") + (fsUsarThread ? QStringLiteral(" - UsarThread") : QString()));
    if (fsUsarThread)
        EnviarComThread(AString);
    else
        EnviarStringNormal(AString);
}

void TVORaDeviceLPT::EnviarComThread(const QByteArray& AString)
{
    // The sending thread writes 256-byte pieces; this side waits while it makes progress.
    // The wait gives up after the device time-out without progress (each piece's own write
    // is bounded by the same time-out, so the thread always ends and is joined here).
    std::atomic<qint64> enviados {0};
    std::atomic<bool> terminado {false};
    std::atomic<bool> parar {false};
    std::exception_ptr erro;
    // The lambda uses this function's locals by reference, so envio must be joined before
    // returning. While it runs, fsFd is the thread's to open and close.
    std::thread envio([&] {
        try {
            // 600 bytes go as 256, 256 and 88, each with its own open and close; enviados then
            // reads 768, so it serves as a sign of progress and not as a byte count.
            for (qsizetype pos = 0; pos < AString.size() && !parar.load(); pos += 256) {
                EnviarStringNormal(AString.mid(pos, 256));
                enviados += 256;
            }
        } catch (...) {
            // An exception leaving a std::thread would end the program, so it is carried over and
            // raised again after the join.
            erro = std::current_exception();
        }
        terminado = true;
    });
    // Differs from the starting 0 of enviados, so the first turn sets prazo.
    qint64 visto = -1;
    qint64 prazo = 0;
    bool esgotado = false;
    while (!terminado.load()) {
        const qint64 agora = enviados.load();
        if (agora != visto) {
            visto = agora;
            prazo = AgoraMs() + qMax(fsTimeOut, 1);
        }
        // Events are handled just on the application's main thread, which keeps the interface
        // alive; their handlers can run while the send is under way.
        if (fpOwner->ProcessMessages() && QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents();
        if (AgoraMs() > prazo) {
            esgotado = true;
            break;
        }
        QThread::msleep(20);
    }
    // Stops the thread before its next piece; join then waits out at most the piece in hand.
    parar = true;
    envio.join();
    if (esgotado)
        DoException(Erro(QStringLiteral("Erro gravando em: %1 ").arg(fpPorta)));
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace quorel
