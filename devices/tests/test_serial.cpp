// The serial driver over a real pseudo-terminal: the device opens the terminal side, a peer
// thread on the master side answers (or stays silent).
#include "testsupport/espera.h"
#include "devices/ports/device.h"
#include "devices/ports/serialdriver.h"
#include "test_device_common.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace quorel;
using teste::Pty;

namespace {

// A device on the pseudo-terminal; the /dev/pts path reads as a file, so the owner says serial.
void AbrirSerial(TVORaDevice& d, const Pty& pty)
{
    d.SetPorta(pty.escravo);
    d.SetDeviceType(TVORaDeviceType::dtSerial);
    d.Ativar();
}

} // namespace

TEST(Serial, AnswersAreReadByCountTerminatorPacketAndByte)
{
    Pty pty;
    TVORaDevice d;
    AbrirSerial(d, pty);
    ASSERT_TRUE(d.Ativo());

    std::thread par([&] {
        const QByteArray pedido = pty.Ler(2);
        if (pedido == "\x05\r")
            pty.Escrever("  1.234\r\nSOBRA");
    });
    d.EnviaString("\x05\r");
    EXPECT_EQ(d.LeString(2000, 0, "\r\n"), QByteArray("  1.234"));
    par.join();
    // Bytes after the terminator stay for the next read.
    EXPECT_EQ(d.LeString(1000, 3), QByteArray("SOB"));
    EXPECT_EQ(d.LeByte(1000), quint8('R'));
    pty.Escrever("PACOTE");
    EXPECT_EQ(d.LeString(1000, 0, "A"), QByteArray()); // the 'A' left of "SOBRA" is the terminator
    EXPECT_EQ(d.LeString(1000), QByteArray("PACOTE"));
    d.Desativar();
    EXPECT_FALSE(d.Ativo());
}

TEST(Serial, SilentPeerEndsTheReadAtTheTimeOut)
{
    Pty pty;
    TVORaDevice d;
    d.SetTimeOutMilissegundos(400);
    AbrirSerial(d, pty);
    struct Caso {
        int tempo, bytes;
        QByteArray terminador;
        int esperado;
    };
    for (const Caso& c : {Caso {200, 5, {}, 200}, Caso {200, 0, "\r", 200}, Caso {250, 0, {}, 250}, Caso {0, 1, {}, 400}}) {
        QElapsedTimer t;
        t.start();
        try {
            d.LeString(c.tempo, c.bytes, c.terminador);
            FAIL() << "leitura sem resposta voltou";
        } catch (const EVORaDeviceLink& e) {
            EXPECT_TRUE(e.TempoEsgotado());
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Tempo de espera esgotado"))) << e.mensagem().toStdString();
        }
        EXPECT_GE(t.elapsed(), c.esperado - 10);
        EXPECT_LT(t.elapsed(), c.esperado + 600);
    }
    // A partial answer is not enough for a count read.
    pty.Escrever("AB");
    EXPECT_THROW(d.LeString(200, 5), EVORaDeviceLink);
}

TEST(Serial, ChunkedSendWritesEveryByteWithItsPauses)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("serial.log"));
    Pty pty;
    TVORaDevice d;
    AbrirSerial(d, pty);
    d.SetArqLOG(log);
    d.SetSendBytesCount(64);
    d.SetSendBytesInterval(20);
    QByteArray recibo;
    for (int i = 0; i < 200; ++i)
        recibo += char(i % 256);
    QByteArray recebido;
    std::thread par([&] { recebido = pty.Ler(200); });
    QElapsedTimer t;
    t.start();
    d.EnviaString(recibo);
    EXPECT_GE(t.elapsed(), 75); // four pauses of 20 ms
    par.join();
    EXPECT_EQ(recebido, recibo);
    const QStringList linhas = teste::LinhasDoLog(log);
    EXPECT_EQ(linhas.count(QStringLiteral("  BytesToSend:64")), 4);
    EXPECT_EQ(linhas.count(QStringLiteral("  Sleep(20)")), 4);
    EXPECT_TRUE(linhas.contains(QStringLiteral("  TVORaDeviceSerial.EnviaString")));
}

TEST(Serial, PeerThatTakesNothingEndsTheSendAtTheTimeOut)
{
    Pty pty;
    TVORaDevice d;
    d.SetTimeOutMilissegundos(300);
    AbrirSerial(d, pty);
    QElapsedTimer t;
    t.start();
    try {
        d.EnviaString(QByteArray(1 << 20, 'x')); // far more than the terminal buffers
        FAIL() << "envio sem leitor voltou";
    } catch (const EVORaDeviceLink& e) {
        EXPECT_TRUE(e.TempoEsgotado());
    }
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(Serial, SettingsReachTheOpenPortAtOnce)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("serial.log"));
    Pty pty;
    TVORaDevice d;
    d.SetParamsString(QStringLiteral("BAUD=19200 DATA=7 PARITY=E STOP=2"));
    AbrirSerial(d, pty);
    int fd = d.Serial().Fd();
    termios t {};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB); // (a pseudo-terminal keeps 8 data bits and no parity whatever is asked)

    d.SetArqLOG(log);
    d.SetBaud(115200);
    d.SetBaud(115200); // unchanged: nothing
    d.SetParity(TVORaSerialParity::pNone);
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B115200));
    EXPECT_EQ(teste::LinhasDoLog(log), (QStringList {QStringLiteral("SetBaud(115200)"), QStringLiteral("  ConfigurarSerial"), QStringLiteral("SetParity(pNone)"), QStringLiteral("  ConfigurarSerial")}));

    // A terminal without modem lines: raising RTS is skipped, and the line counts as ready.
    d.SetHandShake(TVORaHandShake::hsRTS_CTS);
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(d.EmLinha(1));
    d.SetHandShake(TVORaHandShake::hsDTR_DSR);
    EXPECT_TRUE(d.EmLinha(1));
    EXPECT_TRUE(teste::LinhasDoLog(log).contains(QStringLiteral("  Serial.RTS")));
    EXPECT_TRUE(teste::LinhasDoLog(log).contains(QStringLiteral("  Serial.DTR")));

    // A speed outside the usual table still reaches the line.
    d.SetBaud(12345);
    pty.Escrever("ok");
    EXPECT_EQ(d.LeString(1000, 2), QByteArray("ok"));
}

TEST(Serial, LimparDropsWhatIsWaiting)
{
    Pty pty;
    TVORaDevice d;
    AbrirSerial(d, pty);
    pty.Escrever("lixo antigo");
    EXPECT_TRUE(teste::esperarAte([&] { return d.BytesParaLer() >= 11; }));
    EXPECT_EQ(d.BytesParaLer(), 11);
    d.Limpar();
    EXPECT_EQ(d.BytesParaLer(), 0);
    pty.Escrever("novo");
    EXPECT_EQ(d.LeString(1000, 4), QByteArray("novo"));
}

TEST(Serial, MissingPortFailsAndStaysInactive)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("serial.log"));
    for (const char* porta : {"COM99", "/dev/ttyUSB97"}) {
        TVORaDevice d;
        d.SetArqLOG(log);
        d.SetPorta(QString::fromLatin1(porta));
        try {
            d.Ativar();
            FAIL() << porta;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Porta %1 não encontrada").arg(QString::fromLatin1(porta)));
        }
        EXPECT_FALSE(d.Ativo());
        EXPECT_EQ(d.Porta(), QString::fromLatin1(porta));
        EXPECT_EQ(d.DeviceType(), TVORaDeviceType::dtSerial);
    }
    EXPECT_TRUE(teste::LinhasDoLog(log).contains(QStringLiteral("EVORaDeviceLink: Porta COM99 não encontrada")));

    // A file that is not a terminal, forced to serial, is refused too.
    const QString arq = dir.filePath(QStringLiteral("nao-serial.bin"));
    QFile(arq).open(QIODevice::WriteOnly);
    TVORaDevice d;
    d.SetPorta(arq);
    d.SetDeviceType(TVORaDeviceType::dtSerial);
    EXPECT_THROW(d.Ativar(), EVORaDeviceLink);
    EXPECT_FALSE(d.Ativo());
}
