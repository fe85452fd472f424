#pragma once
// Helpers shared by the device tests: a log file whose lines can be read back without
// their time stamps, and a pseudo-terminal whose master side the test holds.
#include "testsupport/espera.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "base/errors.h"

#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quorel::teste {

inline QStringList LinhasDoLog(const QString& arquivo)
{
    QFile f(arquivo);
    QStringList r;
    if (!f.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.isEmpty())
            continue;
        // "-- dd/mm hh:nn:ss:zzz " is 22 characters.
        r.append(QString::fromLatin1(l.mid(22)));
    }
    return r;
}

// Writes a whole file (a test's INI table, a sysfs attribute).
inline void EscreverArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(conteudo), conteudo.size());
}

// The message of the error `f` raises; "(sem erro)" when it raises none.
inline QString MensagemDeErro(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("(sem erro)");
}

class Pty {
public:
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            std::abort();
        escravo = QString::fromLatin1(::ptsname(master));
    }
    ~Pty() { ::close(master); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Reads what the device sent until `n` bytes came (the deadline only guards against a hang).
    QByteArray Ler(qsizetype n, int ms = limiteDeEsperaMs()) const
    {
        QByteArray r;
        QElapsedTimer t;
        t.start();
        while (r.size() < n && t.elapsed() < ms) {
            pollfd p {master, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                char b[4096];
                const ssize_t k = ::read(master, b, sizeof b);
                if (k > 0)
                    r.append(b, k);
            }
        }
        return r;
    }
    void Escrever(const QByteArray& b) const { ASSERT_EQ(::write(master, b.constData(), size_t(b.size())), b.size()); }

    int master = -1;
    QString escravo;
};

} // namespace quorel::teste
