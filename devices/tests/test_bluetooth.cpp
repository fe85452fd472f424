// The Bluetooth driver against a manager of the test's own: its paired devices are a list, and
// each socket it creates is one end of a socket pair whose other end the test holds (or closes,
// to drop the link).
#include "devices/ports/bluetoothdriver.h"
#include "devices/ports/device.h"
#include "test_device_common.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace quorel;

namespace btteste {

// Shared by the scenario and the manager handed to the driver, so a test can change a flag or read
// a count after the driver has taken the manager.
struct EstadoFalso {
    bool ligado = false;
    bool adaptador = true;
    QList<TBluetoothDevice> pareados;
    // A test that closes an end must put -1 here, or the scenario's destructor closes the same
    // descriptor number a second time.
    std::vector<int> pares; // the test's ends, one per socket created
    int criados = 0;
    bool derrubarNovos = false; // each new link is dropped at once by the peer
    // A refused connection still counts in criados but adds nothing to pares, so par() has no end
    // to return for it.
    bool recusarConexao = false;
};

class GerenciadorFalso final : public TBluetoothManager {
public:
    explicit GerenciadorFalso(std::shared_ptr<EstadoFalso> e)
        : m_e(std::move(e))
    {
    }
    bool TemAdaptador() override { return m_e->adaptador; }
    bool Enabled() override { return m_e->ligado; }
    void Enable() override { m_e->ligado = true; }
    bool Connected() override { return m_e->ligado; }
    QList<TBluetoothDevice> PairedDevices() override { return m_e->pareados; }
    std::unique_ptr<TBluetoothSocket> CreateClientSocket(const TBluetoothDevice&, const QString& uuid, bool) override
    {
        // Checked on every creation, reconnections included: the driver must ask for the serial
        // port service.
        EXPECT_EQ(uuid, kUuidPortaSerial);
        ++m_e->criados;
        if (m_e->recusarConexao)
            return std::make_unique<TBluetoothSocketFd>(-1);
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        if (m_e->derrubarNovos) {
            ::close(fds[1]);
            fds[1] = -1;
        }
        m_e->pares.push_back(fds[1]);
        return std::make_unique<TBluetoothSocketFd>(fds[0]);
    }

private:
    std::shared_ptr<EstadoFalso> m_e;
};

// A device on a "BTH:" port whose driver speaks to the fake; pauses are recorded, not slept.
struct Cenario {
    std::shared_ptr<EstadoFalso> estado = std::make_shared<EstadoFalso>();
    TVORaDevice d;
    // Filled by the Pausa callback, one entry per wait, in milliseconds and in the order asked
    // for.
    std::vector<int> pausas;

    Cenario()
    {
        estado->pareados = {{QStringLiteral("Fone XPTO"), QStringLiteral("00:00:00:00:00:01"), 0x240404},
                            {QStringLiteral("MPT-II"), QStringLiteral("00:00:00:00:00:02"), 0x040680},
                            {QStringLiteral("MPT-III"), QStringLiteral("00:00:00:00:00:03"), 0x040680}};
        d.BlueTooth().SetBluetooth(std::make_unique<GerenciadorFalso>(estado));
        // The callback keeps this, so a scenario must stay where it was built.
        d.BlueTooth().Pausa = [this](int ms) { pausas.push_back(ms); };
    }
    ~Cenario()
    {
        // Disconnects first, while pausas still exists for the callback and before the test's ends
        // are closed.
        d.Desativar();
        for (int fd : estado->pares)
            if (fd >= 0)
                ::close(fd);
    }
    int par() const { return estado->pares.back(); }
    // Blocks until n bytes have come or the link closes. One read takes at most 8192 bytes, so
    // 9601 need at least two; bytes beyond n that arrive together are returned too, and a size
    // check then shows them.
    QByteArray lerPar(qsizetype n) const
    {
        QByteArray r;
        while (r.size() < n) {
            char b[8192];
            const ssize_t k = ::read(par(), b, sizeof b);
            if (k <= 0)
                break;
            r.append(b, k);
        }
        return r;
    }
};

} // namespace btteste

using btteste::Cenario;
using teste::MensagemDeErro;

TEST(Bluetooth, PortNamesTheFirstPairedDeviceBeginningWithIt)
{
    Cenario c;
    // The match ignores case and takes list order: "mpt" fits both MPT-II and MPT-III, and the
    // earlier one wins.
    c.d.SetPorta(QStringLiteral("BTH:mpt"));
    ASSERT_EQ(c.d.DeviceType(), TVORaDeviceType::dtBlueTooth);
    c.d.Ativar();
    EXPECT_TRUE(c.estado->ligado); // switched on to connect
    EXPECT_EQ(c.d.BlueTooth().GetBluetoothDevice(QStringLiteral("mpt"))->DeviceName, QStringLiteral("MPT-II"));
    c.d.EnviaString("recibo");
    EXPECT_EQ(c.lerPar(6), QByteArray("recibo"));

    Cenario semPar;
    semPar.d.SetPorta(QStringLiteral("BTH:Impressora 58"));
    EXPECT_EQ(MensagemDeErro([&] { semPar.d.Ativar(); }),
              QStringLiteral("Dispositivo [BTH:Impressora 58] não encontrado ou não pareado"));
    EXPECT_FALSE(semPar.d.Ativo());

    Cenario recusa;
    // The fake then hands out a socket on descriptor -1. The error names the device found, not the
    // port text as the search error does.
    recusa.estado->recusarConexao = true;
    recusa.d.SetPorta(QStringLiteral("BTH:MPT-III"));
    EXPECT_EQ(MensagemDeErro([&] { recusa.d.Ativar(); }), QStringLiteral("Erro ao conectar com Dispositivo [MPT-III]"));
    EXPECT_FALSE(recusa.d.Ativo());
}

TEST(Bluetooth, EachSendWaitsTheTimeItsBytesTakeAtLeastATenthOfASecond)
{
    Cenario c;
    c.d.SetPorta(QStringLiteral("BTH:MPT"));
    c.d.Ativar();
    c.d.SetSendBytesCount(10); // no chunking on this link: one call, one pause
    c.d.EnviaString(QByteArray(4800, 'x'));
    EXPECT_EQ(c.lerPar(4800).size(), 4800);
    c.d.EnviaString(QByteArray(200, 'y'));
    EXPECT_EQ(c.lerPar(200), QByteArray(200, 'y'));
    c.d.EnviaString(QByteArray(9601, 'z'));
    EXPECT_EQ(c.lerPar(9601).size(), 9601);
    // The pauses agree with 9600 bytes a second: 4800 bytes give 500 ms, 9601 give 1000 in whole
    // milliseconds, and 200 would give about 20 but are raised to 100.
    EXPECT_EQ(c.pausas, (std::vector<int> {500, 100, 1000}));
}

TEST(Bluetooth, ADroppedLinkIsReconnectedUpToFiveTimesBySend)
{
    Cenario c;
    c.d.SetPorta(QStringLiteral("BTH:MPT"));
    c.d.Ativar();
    ::close(c.par());
    c.estado->pares.back() = -1;
    c.d.EnviaString("segunda via");
    // One socket from Ativar and one from the reconnection; par() now means the new link, where
    // the whole text must arrive.
    EXPECT_EQ(c.estado->criados, 2);
    EXPECT_EQ(c.lerPar(11), QByteArray("segunda via"));
    EXPECT_EQ(c.pausas, (std::vector<int> {100, 100})); // before reconnecting, after the send

    // A link that drops every time: five reconnections, then the link's error.
    c.estado->derrubarNovos = true;
    ::close(c.par());
    c.estado->pares.back() = -1;
    c.pausas.clear();
    EXPECT_THROW(c.d.EnviaString("perdido"), EBluetoothLink);
    EXPECT_EQ(c.estado->criados, 2 + 5);
    // One pause before each reconnection and none after, since no send succeeded.
    EXPECT_EQ(c.pausas, std::vector<int>(5, 100));
}

TEST(Bluetooth, ASendWithoutAConnectionIsAnErrorNotASilentLoss)
{
    Cenario c;
    c.d.SetPorta(QStringLiteral("BTH:MPT"));
    c.d.SetDeviceType(TVORaDeviceType::dtBlueTooth);
    // Ativar was not called, and the send must fail without trying to open a link by itself.
    EXPECT_EQ(MensagemDeErro([&] { c.d.EnviaString("recibo"); }), QStringLiteral("Dispositivo BlueTooth não está conectado"));
    EXPECT_EQ(c.estado->criados, 0);
}

TEST(Bluetooth, ReadsByCountTerminatorAndPacketShareTheBufferAndANewConnectionStartsEmpty)
{
    Cenario c;
    c.d.SetPorta(QStringLiteral("BTH:MPT"));
    c.d.Ativar();
    // Writes to the newest link, so after a reconnection the same lambda feeds the new one.
    auto escrever = [&](const QByteArray& b) { ASSERT_EQ(::write(c.par(), b.constData(), size_t(b.size())), b.size()); };

    escrever("0123456789ABCDE");
    EXPECT_EQ(c.d.LeString(2000, 10, {}), QByteArray("0123456789"));
    // All 15 bytes came in one write; the five left over are served from the buffer, so 1 ms is
    // enough.
    EXPECT_EQ(c.d.LeString(1, 5, {}), QByteArray("ABCDE"));
    // The length is given because the text holds a zero byte: 6 + 1 + 5 = 12.
    escrever(QByteArray("status\x00resto", 12));
    // The terminator is taken off the buffer but not returned, leaving "resto".
    EXPECT_EQ(c.d.LeString(2000, 0, QByteArray(1, '\0')), QByteArray("status"));
    EXPECT_EQ(c.d.LeString(50, 0, QByteArray(1, '\0')), QByteArray()); // no terminator: nothing, no error
    EXPECT_EQ(c.d.LeString(50, 9, {}), QByteArray("resto")); // a time-out hands out what it has

    escrever("velho");
    EXPECT_EQ(c.d.LeString(2000, 2, {}), QByteArray("ve"));
    c.d.Desativar();
    c.d.Ativar();
    escrever("novo");
    // The "lho" left from the old link must be gone; if it stayed, this read would give "lhon".
    EXPECT_EQ(c.d.LeString(2000, 4, {}), QByteArray("novo"));
    EXPECT_EQ(c.d.LeString(30, 0, {}), QByteArray());
}

TEST(Bluetooth, PortListOffersPairedPrintersAndSwitchesBluetoothOn)
{
    Cenario c;
    QStringList impressoras;
    // With false only printers are listed: the headset's 240404h has just one of the two mask
    // bits, while 040680h has both.
    c.d.BlueTooth().AcharPortasBlueTooth(impressoras, false);
    EXPECT_TRUE(c.estado->ligado);
    EXPECT_EQ(impressoras, (QStringList {QStringLiteral("BTH:MPT-II"), QStringLiteral("BTH:MPT-III")}));
    QStringList todas;
    c.d.AcharPortasBlueTooth(todas);
    EXPECT_EQ(todas.size(), 3);

    // The printer bit mask: both bits of 0600h.
    struct Caso {
        quint32 classe;
        bool impressora;
    };
    for (const Caso k : {Caso {0x0680, true}, Caso {0x0600, true}, Caso {0x0200, false}, Caso {0x0400, false}, Caso {0x1F00, true}})
        EXPECT_EQ(TVORaDeviceBlueTooth::IsPrinterDevice({QString(), QString(), k.classe}), k.impressora) << k.classe;

    Cenario semPareados;
    semPareados.estado->pareados.clear();
    QStringList nada;
    semPareados.d.AcharPortasBlueTooth(nada);
    EXPECT_TRUE(nada.isEmpty());
}

TEST(Bluetooth, TheSocketTimeOutIsOneForTheWholeProgram)
{
    Cenario a, b;
    a.d.SetPorta(QStringLiteral("BTH:MPT-II"));
    b.d.SetPorta(QStringLiteral("BTH:MPT-III"));
    a.d.Ativar();
    b.d.Ativar();
    a.d.SetTimeOutMilissegundos(1234);
    // Set through one device and read through the other, which has its own manager and link.
    EXPECT_EQ(b.d.BlueTooth().GetTimeOutMilissegundos(), 1234);
    a.estado->adaptador = false;
    // Without an adapter the answer is 5000, whatever was set before.
    EXPECT_EQ(a.d.BlueTooth().GetTimeOutMilissegundos(), 5000);
}
