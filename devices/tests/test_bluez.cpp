// The BlueZ manager against a stand-in BlueZ service on a private D-Bus daemon: the object
// manager lists an adapter and its devices, the adapter's "Powered" property is read and set
// through the properties interface, as on a shop's machine (where the daemon is the system bus).
#include "devices/ports/bluetooth.h"
#include "devices/ports/bluetoothdriver.h"
#include "devices/ports/device.h"
#include "testsupport/espera.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "testsupport/juizes.h"
#include <gtest/gtest.h>

#include <atomic>

using InterfacesBlueZFalso = QMap<QString, QVariantMap>;
using ObjetosBlueZFalso = QMap<QDBusObjectPath, InterfacesBlueZFalso>;
// Qt needs both nested map types declared at global scope before they can be registered for D-Bus
// and travel as a reply.
Q_DECLARE_METATYPE(InterfacesBlueZFalso)
Q_DECLARE_METATYPE(ObjetosBlueZFalso)

namespace quorel::bluezteste {

// The class info gives the exported property BlueZ's interface name, so a client setting "Powered"
// over the bus ends in setPowered.
class AdaptadorFalso : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Adapter1")
    Q_PROPERTY(bool Powered READ powered WRITE setPowered)

public:
    bool powered() const { return ligado; }
    void setPowered(bool v) { ligado = v; }
    // Atomic because the service thread writes it while the test thread reads it directly.
    std::atomic<bool> ligado {false};
};

// Answers for the whole object tree from "/". It borrows the adapter, which must outlive it.
class GerenteObjetosFalso : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    explicit GerenteObjetosFalso(AdaptadorFalso* a)
        : m_adaptador(a)
    {
    }

public slots:
    ObjetosBlueZFalso GetManagedObjects()
    {
        ObjetosBlueZFalso r;
        // The reply maps object path to interface to properties, and is built on each call so that
        // it shows the current power state.
        r[QDBusObjectPath(QStringLiteral("/org/bluez/hci0"))][QStringLiteral("org.bluez.Adapter1")] = QVariantMap {{QStringLiteral("Powered"), bool(m_adaptador->ligado)}};
        // The class stays a quint32 so that it goes out as an unsigned 32-bit D-Bus value.
        auto dispositivo = [&r](const char* caminho, const char* nome, const char* endereco, quint32 classe, bool pareado) {
            r[QDBusObjectPath(QLatin1String(caminho))][QStringLiteral("org.bluez.Device1")] = QVariantMap {{QStringLiteral("Name"), QLatin1String(nome)},
                                                                                                           {QStringLiteral("Address"), QLatin1String(endereco)},
                                                                                                           {QStringLiteral("Class"), QVariant::fromValue(classe)},
                                                                                                           {QStringLiteral("Paired"), pareado}};
        };
        dispositivo("/org/bluez/hci0/dev_01", "MPT-II", "00:11:22:33:44:01", 0x040680, true);
        dispositivo("/org/bluez/hci0/dev_02", "Fone", "00:11:22:33:44:02", 0x240404, true);
        // A printer by its class but not paired, so only the pairing test can keep it out of the
        // list.
        dispositivo("/org/bluez/hci0/dev_03", "Vizinha", "00:11:22:33:44:03", 0x040680, false);
        return r;
    }

private:
    AdaptadorFalso* m_adaptador;
};

} // namespace quorel::bluezteste

using namespace quorel;

TEST(BlueZ, TheAdapterAndThePairedDevicesComeFromTheBus)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (programa.isEmpty())
        QUOREL_JUIZ_AUSENTE() << "dbus-daemon ausente";
    QProcess daemon;
    // Without forking the daemon stays this process's child and can be terminated at the end; its
    // address comes on standard output.
    daemon.start(programa, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(teste::esperarAte([&] { return daemon.canReadLine() || daemon.waitForReadyRead(50); }));
    const QString endereco = QString::fromUtf8(daemon.readLine()).trimmed();

    // Registered before the first call, since the reply cannot be marshalled without it.
    qDBusRegisterMetaType<InterfacesBlueZFalso>();
    qDBusRegisterMetaType<ObjetosBlueZFalso>();
    // The service objects answer from a thread of their own: a blocking call made by the test
    // would otherwise wait for a reply that its own thread has to give.
    QThread servico;
    servico.start();
    auto* adaptador = new bluezteste::AdaptadorFalso;
    auto* gerente = new bluezteste::GerenteObjetosFalso(adaptador);
    adaptador->moveToThread(&servico);
    gerente->moveToThread(&servico);
    {
        QDBusConnection lado = QDBusConnection::connectToBus(endereco, QStringLiteral("bluez_falso_servico"));
        ASSERT_TRUE(lado.isConnected());
        ASSERT_TRUE(lado.registerService(QStringLiteral("org.bluez")));
        ASSERT_TRUE(lado.registerObject(QStringLiteral("/"), gerente, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(lado.registerObject(QStringLiteral("/org/bluez/hci0"), adaptador, QDBusConnection::ExportAllProperties));
        // Opened beforehand under this name, because the manager is given only the connection's
        // name.
        ASSERT_TRUE(QDBusConnection::connectToBus(endereco, QStringLiteral("bluez_falso_cliente")).isConnected());

        auto g = CriarGerenciadorBlueZ(QStringLiteral("bluez_falso_cliente"));
        EXPECT_TRUE(g->TemAdaptador());
        EXPECT_FALSE(g->Enabled());
        const QList<TBluetoothDevice> pareados = g->PairedDevices();
        // Stops here on a wrong count, as the next lines index the list.
        ASSERT_EQ(pareados.size(), 2);
        EXPECT_EQ(pareados[0].DeviceName, QStringLiteral("MPT-II"));
        EXPECT_EQ(pareados[0].Address, QStringLiteral("00:11:22:33:44:01"));
        EXPECT_EQ(pareados[0].ClassDevice, 0x040680u);

        // The port list switches the adapter on and offers the paired printer.
        TVORaDevice d;
        d.BlueTooth().SetBluetooth(CriarGerenciadorBlueZ(QStringLiteral("bluez_falso_cliente")));
        QStringList portas;
        d.AcharPortasBlueTooth(portas, false);
        EXPECT_TRUE(adaptador->ligado);
        EXPECT_EQ(portas, QStringList {QStringLiteral("BTH:MPT-II")});
        // The other manager switched the adapter on; this one must read the state again instead of
        // keeping its earlier false.
        EXPECT_TRUE(g->Enabled());
        EXPECT_EQ(g->CreateClientSocket(pareados[0], QStringLiteral("{00000000-0000-1000-8000-00805F9B34FB}"), false), nullptr);
        // Taken off the bus while both objects and their thread are still alive.
        lado.unregisterObject(QStringLiteral("/"));
        lado.unregisterObject(QStringLiteral("/org/bluez/hci0"));
    }
    // The block above has ended, so no local connection or manager still uses these names when
    // they are dropped.
    QDBusConnection::disconnectFromBus(QStringLiteral("bluez_falso_cliente"));
    QDBusConnection::disconnectFromBus(QStringLiteral("bluez_falso_servico"));
    servico.quit();
    // The objects belong to that thread and may be deleted from here only once it has finished;
    // the manager goes first because it points to the adapter.
    servico.wait();
    delete gerente;
    delete adaptador;
    daemon.terminate();
    daemon.waitForFinished();

    // No bus to speak to: no adapter, no devices, nothing switched on, no hang.
    auto semBarramento = CriarGerenciadorBlueZ(QStringLiteral("bluez_conexao_inexistente"));
    EXPECT_FALSE(semBarramento->TemAdaptador());
    EXPECT_TRUE(semBarramento->PairedDevices().isEmpty());
}

#include "test_bluez.moc"
