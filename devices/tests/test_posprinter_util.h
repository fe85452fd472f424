#pragma once
// Helpers of the receipt printer tests: a printer whose sends are captured, hex literals and
// a loopback TCP "printer" that answers queries with canned replies.
#include "devices/printer/posprinter.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>
#include <termios.h>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace quorel::teste {

// "1B 40" -> bytes (blanks ignored).
inline QByteArray X(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }
inline QByteArray T(const char* texto) { return QByteArray(texto); }

inline std::string hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// A printer on the "NULL" port whose every send is captured instead of going to the port.
struct PrinterCaptura {
    TVORaPosPrinter p;
    QByteArray enviado;
    explicit PrinterCaptura(TVORaPosPrinterModelo modelo = TVORaPosPrinterModelo::ppEscPosEpson)
    {
        p.setModelo(modelo);
        p.setPorta(QStringLiteral("NULL"));
        p.OnEnviarStringDevice = [this](const QByteArray& b, bool& tratado) {
            enviado += b;
            tratado = true;
        };
        p.Ativar();
    }
    // Sends the initialisation so that later prints show only their own bytes.
    void pronta()
    {
        p.Inicializar();
        enviado.clear();
    }
    // Bytes of one print.
    QByteArray imprimir(const QString& texto)
    {
        enviado.clear();
        p.Imprimir(texto);
        return enviado;
    }
};

// A printer's side of a link: records everything it receives and answers each query found in
// the stream with its canned reply (longest query first); other bytes are what it prints.
class RespondedorImpressora {
public:
    void responder(const QByteArray& consulta, const QByteArray& resposta)
    {
        QMutexLocker l(&m_mutex);
        m_respostas.insert(consulta, resposta);
    }
    // Bytes that were not a known query (what would be printed), and everything received.
    QByteArray impresso()
    {
        QMutexLocker l(&m_mutex);
        return m_impresso;
    }
    QByteArray recebido()
    {
        QMutexLocker l(&m_mutex);
        return m_recebido;
    }

protected:
    void tratar(int fd, const QByteArray& dados)
    {
        QMutexLocker l(&m_mutex);
        m_recebido += dados;
        m_pendente += dados;
        while (!m_pendente.isEmpty()) {
            QByteArray melhor;
            for (auto it = m_respostas.cbegin(); it != m_respostas.cend(); ++it)
                if (m_pendente.startsWith(it.key()) && it.key().size() > melhor.size())
                    melhor = it.key();
            if (melhor.isEmpty()) {
                m_impresso += m_pendente.left(1);
                m_pendente.remove(0, 1);
                continue;
            }
            const QByteArray r = m_respostas.value(melhor);
            if (!r.isEmpty())
                (void)!::write(fd, r.constData(), std::size_t(r.size()));
            m_pendente.remove(0, melhor.size());
        }
    }

    QMutex m_mutex;
    QMap<QByteArray, QByteArray> m_respostas;
    QByteArray m_recebido, m_impresso, m_pendente;
};

// Loopback TCP server standing in for a printer.
class ImpressoraTCP : public RespondedorImpressora {
public:
    ImpressoraTCP()
    {
        m_servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        int um = 1;
        ::setsockopt(m_servidor, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_servidor, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(m_servidor, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        ::listen(m_servidor, 4);
        m_thread = std::thread([this] { laco(); });
    }
    ~ImpressoraTCP()
    {
        m_fim = true;
        m_thread.join();
        ::close(m_servidor);
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_porta); }

private:
    void laco()
    {
        std::vector<int> clientes;
        while (!m_fim) {
            std::vector<pollfd> fds {{m_servidor, POLLIN, 0}};
            for (int c : clientes)
                fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                clientes.push_back(::accept(m_servidor, nullptr, nullptr));
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buf[4096];
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    clientes.erase(std::find(clientes.begin(), clientes.end(), fds[i].fd));
                    continue;
                }
                tratar(fds[i].fd, QByteArray(buf, n));
            }
        }
        for (int c : clientes)
            ::close(c);
    }
    int m_servidor = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_fim {false};
    std::thread m_thread;
};

// A printer on the master side of a pseudo-terminal (a serial printer, or the node of a USB one).
class ImpressoraPty : public RespondedorImpressora {
public:
    ImpressoraPty()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            std::abort();
        escravo = QString::fromLatin1(::ptsname(m_master));
        // A side of our own kept open: with no one else on the port the master never reports a
        // hang-up, so the loop below sleeps in poll until bytes arrive instead of spinning.
        m_proprio = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        if (m_proprio < 0)
            std::abort();
        termios t {};
        ::tcgetattr(m_master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_master, TCSANOW, &t);
        m_thread = std::thread([this] {
            while (!m_fim) {
                pollfd p {m_master, POLLIN, 0};
                if (::poll(&p, 1, 20) != 1)
                    continue;
                char b[4096];
                const ssize_t n = ::read(m_master, b, sizeof b);
                if (n > 0)
                    tratar(m_master, QByteArray(b, n));
            }
        });
    }
    ~ImpressoraPty()
    {
        m_fim = true;
        m_thread.join();
        ::close(m_proprio);
        ::close(m_master);
    }
    QString escravo;

private:
    int m_master = -1;
    int m_proprio = -1;
    std::atomic<bool> m_fim {false};
    std::thread m_thread;
};

} // namespace quorel::teste
