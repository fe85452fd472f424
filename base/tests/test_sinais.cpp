#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

// A peer that closes its end while we write (a server refusing TLS, a judge that exits early):
// the write fails with EPIPE and the process goes on to report it, it is not ended by SIGPIPE.
// The program's main and the test mains ignore the signal; without that this test dies.
TEST(Sinais, EscritaParaPontaFechadaFalhaSemEncerrar)
{
    int soquetes[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, soquetes), 0);
    ::close(soquetes[1]);
    errno = 0;
    const ssize_t n = ::write(soquetes[0], "x", 1);
    const int erroSoquete = errno;
    ::close(soquetes[0]);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(erroSoquete, EPIPE);

    int cano[2];
    ASSERT_EQ(::pipe(cano), 0);
    ::close(cano[0]);
    errno = 0;
    const ssize_t m = ::write(cano[1], "x", 1);
    const int erroCano = errno;
    ::close(cano[1]);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(erroCano, EPIPE);
}
