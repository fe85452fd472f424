#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

// A peer that closes its end while we write (a server refusing TLS, a judge that exits early):
// the write fails with EPIPE and the process goes on to report it, it is not ended by SIGPIPE.
// The program's main and the test mains ignore the signal; without that this test dies.
TEST(Sinais, EscritaParaPontaFechadaFalhaSemEncerrar)
{
    // A socket pair and a pipe, each with its reading end closed before the write.
    const auto escreverSemLeitor = [](bool soquete) {
        int pontas[2];
        const int r = soquete ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, pontas) : ::pipe(pontas);
        EXPECT_EQ(r, 0);
        const int leitura = soquete ? pontas[1] : pontas[0];
        const int escrita = soquete ? pontas[0] : pontas[1];
        ::close(leitura);
        errno = 0;
        const ssize_t n = ::write(escrita, "x", 1);
        const int erro = errno;
        ::close(escrita);
        EXPECT_EQ(n, -1);
        return erro;
    };
    EXPECT_EQ(escreverSemLeitor(true), EPIPE);
    EXPECT_EQ(escreverSemLeitor(false), EPIPE);
}
