// Network, file and spooler ports: a loopback TCP listener, temporary files, and a spooler
// whose queue list and job intake the test holds.
#include "testsupport/espera.h"
#include "devices/ports/device.h"
#include "devices/ports/filedriver.h"
#include "devices/ports/networkdriver.h"
#include "devices/ports/libcups.h"
#include "devices/ports/spoolerdriver.h"
#include "test_device_common.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace quorel;

namespace {

// A listener on 127.0.0.1 with a port chosen by the system.
class Ouvinte {
public:
    Ouvinte()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which makes bind take a free one; getsockname
        // then overwrites this structure with the port really given.
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t t = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &t);
        // The kernel hands the port over in network byte order, so it has to be swapped before it
        // can go into the port string.
        porta = ntohs(a.sin_port);
    }
    // Closes the listening socket alone. A descriptor returned by Aceitar belongs to its caller,
    // who has to close it.
    ~Ouvinte() { ::close(fd); }
    // Blocks until a client connects, so the tests below run it on a second thread while the
    // device activates.
    int Aceitar() const { return ::accept(fd, nullptr, nullptr); }
    QString Endereco() const { return QStringLiteral("TCP:127.0.0.1:") + QString::number(porta); }

    int fd = -1;
    int porta = 0;
};

// Reads until `n` bytes came or the peer closed (the deadline only guards against a hang).
QByteArray LerAte(int fd, qsizetype n, int ms = teste::limiteDeEsperaMs())
{
    QByteArray r;
    QElapsedTimer t;
    t.start();
    while (r.size() < n && t.elapsed() < ms) {
        pollfd p {fd, POLLIN, 0};
        // Waiting in slices of 50 ms lets the loop look at the deadline again; a plain blocking
        // read would ignore it.
        if (::poll(&p, 1, 50) == 1) {
            char b[65536];
            const ssize_t k = ::read(fd, b, sizeof b);
            // Zero means the peer closed and a negative value is a read error; both end the loop
            // and keep what has already arrived.
            if (k <= 0)
                break;
            r.append(b, k);
        }
    }
    return r;
}

QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    // The marker text keeps a file that cannot be opened apart from one that is empty, a
    // difference the file-port tests rely on when they expect an empty QByteArray.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

} // namespace

TEST(Network, HostAndPortOfTheTcpPortString)
{
    struct Caso {
        const char* porta;
        const char* host;
        const char* numero;
    };
    // Without a number, or with nothing after the colon, the port is 9100. The prefix is accepted
    // in lower case, and a long number is cut to five characters: 9100123 gives 91001.
    for (const Caso& c : {Caso {"TCP:192.168.0.20", "192.168.0.20", "9100"}, Caso {"TCP:192.168.0.20:9101", "192.168.0.20", "9101"},
                          Caso {"tcp:impressora", "impressora", "9100"}, Caso {"TCP:impressora:", "impressora", "9100"},
                          Caso {"TCP:10.0.0.1:9100123", "10.0.0.1", "91001"}}) {
        QString host, numero;
        TVORaDeviceTCP::SepararHostPorta(QString::fromLatin1(c.porta), host, numero);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.porta;
        EXPECT_EQ(numero, QString::fromLatin1(c.numero)) << c.porta;
    }
}

TEST(Network, PrinterReceivesTheReceiptAndAnswersItsStatus)
{
    Ouvinte ouvinte;
    QByteArray recebido;
    // The printer side needs its own thread because the device blocks in LeByte until this side
    // has read the request and answered.
    std::thread impressora([&] {
        const int c = ouvinte.Aceitar();
        // 302 is the 300-byte receipt plus the two bytes of the status request, so the answer
        // leaves after both have arrived.
        recebido = LerAte(c, 302);
        // The explicit length keeps the zero byte inside the reply; as a plain C string it would
        // end after 0x12.
        const QByteArray status("\x12\x00OK\n", 5);
        ::send(c, status.constData(), size_t(status.size()), 0);
        LerAte(c, 1); // until the device closes
        ::close(c);
    });
    TVORaDevice d;
    d.SetPorta(ouvinte.Endereco());
    // Blocks of 100 bytes split the receipt into several sends; the final comparison shows that
    // they arrive whole and in order.
    d.SetSendBytesCount(100);
    d.Ativar();
    QByteArray recibo(300, 'a');
    recibo[0] = '\x1b';
    d.EnviaString(recibo);
    d.EnviaString("\x10\x04");
    EXPECT_EQ(d.LeByte(2000), 0x12);
    // LeByte has already consumed 0x12, so the zero byte comes first here. The terminator ends the
    // read and is not part of the result.
    EXPECT_EQ(d.LeString(2000, 0, "\n"), QByteArray("\x00OK", 3));
    EXPECT_TRUE(d.EmLinha());
    // Deactivating must come before the join: the thread is waiting for this close. `recebido` is
    // compared after the join, when no other thread writes it.
    d.Desativar();
    impressora.join();
    EXPECT_EQ(recebido, recibo + "\x10\x04");
}

TEST(Network, ClosedPortAndSilentPrinterFailWithinTheTimeOut)
{
    int livre = 0;
    {
        // Binding a port and releasing it again yields a number on which nothing listens, so the
        // connection is refused at once instead of timing out.
        Ouvinte o;
        livre = o.porta; // closed again at the end of this block
    }
    TVORaDevice d;
    d.SetTimeOutMilissegundos(500);
    d.SetPorta(QStringLiteral("TCP:127.0.0.1:") + QString::number(livre));
    try {
        d.Ativar();
        FAIL();
    } catch (const EVORaDeviceLink& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Conexão recusada por 127.0.0.1:%1").arg(livre));
    }
    EXPECT_FALSE(d.Ativo());

    Ouvinte ouvinte;
    int conexao = -1;
    std::thread aceitar([&] { conexao = ouvinte.Aceitar(); });
    d.SetPorta(ouvinte.Endereco());
    d.Ativar();
    // The join guarantees that `conexao` is set before this thread uses it. The connection then
    // stays open without sending or reading, which is the silent printer.
    aceitar.join();
    QElapsedTimer t;
    t.start();
    try {
        d.LeString(0, 1); // 0: the device time-out
        FAIL();
    } catch (const EVORaDeviceLink& e) {
        EXPECT_TRUE(e.TempoEsgotado());
    }
    // The device time-out is 500 ms; the lower bound allows 10 ms of timer rounding and the upper
    // one leaves room for a busy machine.
    EXPECT_GE(t.elapsed(), 490);
    EXPECT_LT(t.elapsed(), 1500);

    // A printer that takes nothing more: the send ends at the time-out too.
    const QByteArray grande(32 << 20, 'x'); // more than both socket buffers hold
    t.restart();
    // 32 << 20 is 33,554,432 bytes. Nobody reads the other end, so the socket buffers fill up and
    // the send has to stop on its own.
    EXPECT_THROW(d.EnviaString(grande), EVORaDeviceLink);
    EXPECT_LT(t.elapsed(), 3000);

    // A peer that hangs up is an error of its own, not a silent empty answer.
    ::close(conexao);
    d.Limpar();
    EXPECT_THROW(d.LeString(500), EVORaDeviceLink);
    d.Desativar();

    // The trailing dot makes the name fully qualified, so the resolver does not try it with a
    // local search domain appended.
    d.SetPorta(QStringLiteral("TCP:host.invalido."));
    EXPECT_THROW(d.Ativar(), EVORaDeviceLink);
}

TEST(FilePort, OpeningEmptiesTheFileAndEverySendIsAppended)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("cupom.txt"));
    const QString log = dir.filePath(QStringLiteral("device.log"));
    {
        // Gives the first round old content to lose. The enclosing block closes the file, and so
        // flushes it, before the device opens it.
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("recibo antigo");
    }
    // A bare path and the FILE: form must behave alike. The second round starts with the two lines
    // left by the first, so it checks the emptying again.
    for (const QString& porta : QStringList {arq, QStringLiteral("FILE:") + arq}) {
        TVORaDevice d;
        d.SetArqLOG(log);
        d.SetPorta(porta);
        ASSERT_EQ(d.DeviceType(), TVORaDeviceType::dtFile);
        d.Ativar();
        // Checked before anything is sent: activation itself empties the file, not the first
        // write.
        EXPECT_EQ(Conteudo(arq), QByteArray());
        d.EnviaString("primeiro\n");
        d.EnviaString("segundo\n");
        d.Desativar();
        EXPECT_EQ(Conteudo(arq), QByteArray("primeiro\nsegundo\n"));
    }
    EXPECT_TRUE(teste::LinhasDoLog(log).contains(QStringLiteral("  DeleteFile(") + arq + QLatin1Char(')')));
}

TEST(FilePort, ChunksOfOneSendGoThroughOneOpening)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("saida.prn"));
    const QString log = dir.filePath(QStringLiteral("device.log"));
    TVORaDevice d;
    d.SetPorta(QStringLiteral("FILE:") + arq);
    d.SetSendBytesCount(100);
    d.Ativar();
    // Set after activation, so the lines counted below come from the send and not from the
    // opening.
    d.SetArqLOG(log);
    QByteArray texto;
    // The alphabet repeats every 26 bytes, which does not divide 100, so a lost or swapped block
    // would change the text.
    for (int i = 0; i < 250; ++i)
        texto += char('A' + i % 26);
    d.EnviaString(texto);
    EXPECT_EQ(Conteudo(arq), texto);
    const QStringList linhas = teste::LinhasDoLog(log);
    // 250 bytes go as 100, 100 and 50. The logged value is the configured block size, so the
    // shorter last block is counted as well.
    EXPECT_EQ(linhas.count(QStringLiteral("  BytesToSend:100")), 3);

    // The threaded send gives the same bytes.
    d.LPT().SetUsarThread(true);
    d.EnviaString(texto);
    // The port stayed active between the two sends, so the second text is added to the first
    // instead of replacing it.
    EXPECT_EQ(Conteudo(arq), texto + texto);
    d.LPT().SetUsarThread(false);
}

TEST(FilePort, MissingFolderFailsAtOpeningAndStaysInactive)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("device.log"));
    TVORaDevice d;
    d.SetArqLOG(log);
    d.SetPorta(dir.filePath(QStringLiteral("nao/existe/cupom.txt")));
    try {
        d.Ativar();
        FAIL();
    } catch (const EVORaInOutError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("EVORaInOutError: "))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("arquivo ou pasta inexistente"))) << e.mensagem().toStdString();
    }
    EXPECT_FALSE(d.Ativo());
    const QStringList linhas = teste::LinhasDoLog(log);
    // Stops the test here when the log is empty, because last() on an empty list is undefined.
    ASSERT_FALSE(linhas.isEmpty());
    // The class name appears twice: the message already starts with it, and the log line puts it
    // in front once more.
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("EVORaInOutError: EVORaInOutError: "))) << linhas.last().toStdString();

    // A printer device that is not there.
    TVORaDevice lpt;
    lpt.SetPorta(QStringLiteral("LPT9"));
    EXPECT_THROW(lpt.Ativar(), EVORaInOutError);
    // LPT numbers count from 1 and the device nodes from 0, hence LPT9 and lp8.
    EXPECT_EQ(lpt.LPT().ObterNomeArquivo(), QStringLiteral("/dev/lp8"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/lp8"))); // never created as a file
    EXPECT_FALSE(lpt.Ativo());
}

namespace {

// Replaces the spooler's two callbacks for the length of one test. They read and write the
// fixture's members at call time, so a test may change `filas` after SetUp and the next lookup
// sees it.
class Spooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        TVORaDeviceRaw::DefinirSpooler([this] { return filas; },
                                       [this](const QString& f, const QString& doc, const QByteArray& b) {
            trabalhos.append({f, doc, b});
        });
    }
    // The callbacks are set through a static function and hold `this`; left in place, they would
    // point to a destroyed fixture.
    void TearDown() override { TVORaDeviceRaw::DefinirSpooler(nullptr, nullptr); }

    struct Trabalho {
        QString fila, documento;
        QByteArray dados;
    };
    QList<ImpressoraSpooler> filas;
    QList<Trabalho> trabalhos;
};

} // namespace

TEST_F(Spooler, QueueLookupByNameDefaultAndShareName)
{
    filas = {{QStringLiteral("Laser"), false}, {QStringLiteral("\\\\servidor\\termica"), false}, {QStringLiteral("Bematech"), true}};
    struct Caso {
        const char* porta;
        const char* fila;
    };
    // An asterisk takes the default queue. Names match without regard to case, and a share also
    // matches by the part after its last backslash, so TERMICA finds the full share name. A bare
    // queue name works without RAW:.
    for (const Caso& c : {Caso {"*", "Bematech"}, Caso {"RAW:*", "Bematech"}, Caso {"raw:laser", "Laser"},
                          Caso {"RAW:TERMICA", "\\\\servidor\\termica"}, Caso {"bematech", "Bematech"}}) {
        TVORaDevice d;
        d.SetPorta(QString::fromLatin1(c.porta));
        ASSERT_EQ(d.DeviceType(), TVORaDeviceType::dtRawPrinter) << c.porta;
        d.SetNomeDocumento(QStringLiteral("Cupom"));
        d.Ativar();
        d.EnviaString("\x1b@recibo");
        // Jobs accumulate over the rounds, so last() is the one just sent; the assertion protects
        // it from an empty list.
        ASSERT_FALSE(trabalhos.isEmpty());
        EXPECT_EQ(trabalhos.last().fila, QString::fromLatin1(c.fila)) << c.porta;
        EXPECT_EQ(trabalhos.last().documento, QStringLiteral("Cupom"));
        EXPECT_EQ(trabalhos.last().dados, QByteArray("\x1b@recibo"));
    }

    // No default queue: the first one.
    filas[2].Padrao = false;
    TVORaDevice d;
    d.SetPorta(QStringLiteral("*"));
    d.Ativar();
    d.EnviaString("x");
    EXPECT_EQ(trabalhos.last().fila, QStringLiteral("Laser"));
    // A device whose document name was not set uses its class name.
    EXPECT_EQ(trabalhos.last().documento, QStringLiteral("TVORaDevice"));

    QStringList portas;
    d.AcharPortasRAW(portas);
    EXPECT_EQ(portas, (QStringList {QStringLiteral("RAW:Laser"), QStringLiteral("RAW:\\\\servidor\\termica"), QStringLiteral("RAW:Bematech")}));
}

TEST_F(Spooler, MissingQueuesFailAtOpening)
{
    // `filas` is still empty here, so the asterisk has neither a default nor a first queue to fall
    // back on.
    TVORaDevice d;
    d.SetPorta(QStringLiteral("*"));
    try {
        d.Ativar();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro Nenhuma impressora Padrão foi detectada"));
    }
    // A default queue exists now, yet an unknown name must fail instead of being printed there.
    filas = {{QStringLiteral("Laser"), true}};
    d.Desativar();
    d.SetPorta(QStringLiteral("RAW:Cozinha"));
    try {
        d.Ativar();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Impressora não encontrada [Cozinha]"));
    }
    EXPECT_FALSE(d.Ativo());
}

// Without the CUPS client: no queue is guessed or listed, and printing says why.
TEST(SpoolerCups, WithoutTheClientLibraryPrintingSaysWhy)
{
    BibliotecaDoProcesso::Substituta semCups(libcups::biblioteca(), "libquorel-nao-existe.so.2");
    // The query answers false rather than throwing; the reason surfaces when something is to be
    // printed.
    EXPECT_FALSE(TVORaDeviceRaw::EhImpressoraInstalada(QStringLiteral("Termica")));
    TVORaDevice d;
    QStringList portas;
    d.AcharPortasRAW(portas);
    EXPECT_TRUE(portas.isEmpty());
    d.SetPorta(QStringLiteral("RAW:Termica"));
    try {
        d.Ativar();
        d.EnviaString("\x1b@teste");
        FAIL() << "printed without a spooler";
    } catch (const Erro& e) {
        // Just the beginning is compared, because what follows the colon is the loader's own text
        // and differs between systems.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível consultar as impressoras do sistema: A biblioteca "
                                                           "libquorel-nao-existe.so.2 não pôde ser carregada: ")))
            << e.mensagem().toStdString();
    }
}

// The real client: listing the queues works whether or not a scheduler answers.
TEST(SpoolerCups, TheRealClientListsQueues)
{
    ASSERT_TRUE(libcups::disponivel()) << libcups::erro().toStdString();
    EXPECT_NO_THROW(TVORaDeviceRaw::Impressoras());
}

TEST(SpoolerCups, AJobThatCupsRefusesIsReportedNotLost)
{
    // The real CUPS client: without a reachable scheduler or queue the job must fail loudly.
    TVORaDeviceRaw::DefinirSpooler([] { return QList<ImpressoraSpooler> {{QStringLiteral("fila-inexistente-quorel"), true}}; }, nullptr);
    TVORaDevice d;
    d.SetPorta(QStringLiteral("RAW:fila-inexistente-quorel"));
    // The listing callback names this queue, so opening succeeds and the failure has to come from
    // the send. The job callback is null, which leaves the job to the real client.
    d.Ativar();
    try {
        d.EnviaString("\x1b@teste");
        FAIL() << "trabalho recusado dado como impresso";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao imprimir em fila-inexistente-quorel: "))) << e.mensagem().toStdString();
    }
    // These callbacks outlive the test body; without this line, later tests would see the invented
    // queue.
    TVORaDeviceRaw::DefinirSpooler(nullptr, nullptr);
}
