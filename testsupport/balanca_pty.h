#pragma once
// A scale on the master side of a pseudo-terminal: the program opens the slave side (`escravo`)
// as its serial port. The scale answers every request with the reply the test chose (or stays
// silent), sends frames on its own as a watched scale does, and records what it received.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace quorel::teste {

class BalancaPty {
public:
    BalancaPty()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            std::abort();
        escravo = QString::fromLatin1(::ptsname(m_master));
        m_thread = std::thread([this] { servir(); });
    }
    ~BalancaPty()
    {
        m_parar = true;
        m_thread.join();
        ::close(m_master);
    }
    BalancaPty(const BalancaPty&) = delete;
    BalancaPty& operator=(const BalancaPty&) = delete;

    // The reply to each request from now on; empty: silence.
    void Responder(const QByteArray& r)
    {
        std::lock_guard l(m_mutex);
        m_resposta = r;
    }
    QByteArray Recebido()
    {
        std::lock_guard l(m_mutex);
        return m_recebido;
    }
    int pedidos()
    {
        std::lock_guard l(m_mutex);
        return m_pedidos;
    }
    // Bytes sent unasked (a plate set down on a scale that reports by itself).
    bool Enviar(const QByteArray& b) { return ::write(m_master, b.constData(), size_t(b.size())) == b.size(); }

    QString escravo;

private:
    void servir()
    {
        while (!m_parar) {
            pollfd p {m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1)
                continue;
            char b[256];
            const ssize_t k = ::read(m_master, b, sizeof b);
            if (k <= 0)
                continue;
            QByteArray resposta;
            {
                std::lock_guard l(m_mutex);
                m_recebido.append(b, k);
                ++m_pedidos;
                resposta = m_resposta;
            }
            if (!resposta.isEmpty())
                Enviar(resposta);
        }
    }

    int m_master = -1;
    std::thread m_thread;
    std::atomic<bool> m_parar {false};
    std::mutex m_mutex;
    QByteArray m_resposta;
    QByteArray m_recebido;
    int m_pedidos = 0;
};

} // namespace quorel::teste
