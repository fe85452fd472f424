// USB ports over a temporary sysfs tree: each device is a folder with its ids and names; a printer
// interface names its printer node, which in the temporary /dev tree is a pseudo-terminal whose
// master side the test holds.
#include "devices/ports/device.h"
#include "devices/printer/posprinter.h"
#include "devices/ports/usbdriver.h"
#include "test_device_common.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;

namespace usbteste {

// The sysfs and /dev trees of a test.
class ArvoreUsb {
public:
    ArvoreUsb()
    {
        QDir().mkpath(sys());
        QDir().mkpath(m_dir.filePath(QStringLiteral("dev/usb")));
    }

    QString sys() const { return m_dir.filePath(QStringLiteral("sys/bus/usb/devices")); }
    QString raizSys() const { return m_dir.filePath(QStringLiteral("sys")); }
    QString raizDev() const { return m_dir.filePath(QStringLiteral("dev")); }

    // A device folder; `no` names its printer node ("lp0", under usbmisc) or its serial one
    // ("ttyACM0", under tty); empty for a device without a node.
    void Dispositivo(const QString& nome, const char* vendor, const char* produto, const char* textoProduto = "",
                     const QString& no = {})
    {
        const QString p = sys() + QLatin1Char('/') + nome;
        QDir().mkpath(p);
        escrever(p + QStringLiteral("/idVendor"), vendor);
        escrever(p + QStringLiteral("/idProduct"), produto);
        if (*textoProduto)
            escrever(p + QStringLiteral("/product"), textoProduto);
        if (no.isEmpty())
            return;
        const bool lp = no.startsWith(QLatin1String("lp"));
        const QString classe = p + QLatin1Char('/') + nome + QStringLiteral(":1.0/") + (lp ? QStringLiteral("usbmisc/") : QStringLiteral("tty/")) + no;
        QDir().mkpath(classe);
        escrever(classe + QStringLiteral("/uevent"),
                 (QStringLiteral("MAJOR=180\nDEVNAME=") + (lp ? QStringLiteral("usb/") : QString()) + no + QLatin1Char('\n')).toUtf8());
    }

    // The node in the /dev tree is a pseudo-terminal.
    void NoPty(const QString& devname, const teste::Pty& pty)
    {
        ASSERT_TRUE(QFile::link(pty.escravo, raizDev() + QLatin1Char('/') + devname));
    }

    void Apontar(TVORaUSBWinDeviceAPI& api) const
    {
        api.Sysfs().SetRaizSys(raizSys());
        api.Sysfs().SetRaizDev(raizDev());
    }

    QString Arquivo(const QString& nome) const { return m_dir.filePath(nome); }

    // The usual case: an Elgin I9 whose printer node is the pseudo-terminal, and a device on it.
    void ImpressoraNoPty(const teste::Pty& pty, TVORaDevice& d, const QString& porta)
    {
        Dispositivo(QStringLiteral("1-1"), "20d1", "7008", "", QStringLiteral("lp0"));
        NoPty(QStringLiteral("usb/lp0"), pty);
        Apontar(d.WinUSB());
        d.SetPorta(porta);
    }

private:
    static void escrever(const QString& arquivo, const QByteArray& conteudo)
    {
        teste::EscreverArquivo(arquivo, conteudo + '\n');
    }
    QTemporaryDir m_dir;
};

} // namespace usbteste

using teste::MensagemDeErro;
using usbteste::ArvoreUsb;

TEST(Usb, DevicesAreNamedAndClassifiedFromTheIdTable)
{
    struct Caso {
        const char* vendor;
        const char* produto;
        const char* amigavel;
        const char* nome;
        TVORaUSBHardwareType tipo;
        int protocolo;
    };
    using H = TVORaUSBHardwareType;
    const Caso casos[] = {
        {"20d1", "7008", "", "Elgin, I9", H::htPOSPrinter, 1}, // the model holds the maker
        {"04B8", "0E03", "", "Epson, TM-T20", H::htPOSPrinter, 1}, // ids in any case
        {"0b1b", "0003", "", "Bematech, MP-4200 TH", H::htPOSPrinter, 0},
        {"0a5f", "00d3", "", "Zebra, GC420t", H::htLabelPrinter, 0},
        {"1753", "0b00", "", "Gertec, G250", H::htUnknown, 0}, // no kind, no protocol
        {"067b", "1234", "", "Prolific", H::htUnknown, 0}, // vendor known, product not
        {"abcd", "1234", "Leitor X (COM7)", "Leitor X (COM7)", H::htUnknown, 0},
        {"abcd", "1234", "", "abcd, 1234", H::htUnknown, 0},
    };
    TVORaUSBWinDeviceList lista;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.vendor) + ":" + c.produto);
        TVORaUSBWinDevice& d = lista.New(QString::fromLatin1(c.vendor), QString::fromLatin1(c.produto));
        d.FrendlyName = QString::fromLatin1(c.amigavel);
        EXPECT_EQ(d.DeviceName(), QString::fromLatin1(c.nome));
        EXPECT_EQ(d.DeviceKind(), c.tipo);
        EXPECT_EQ(d.VORaProtocol(), c.protocolo);
    }
    // Names compare whatever serial number the system gave the device.
    EXPECT_EQ(FindCOMPortInDeviceName(QStringLiteral("Leitor X (COM3)")), QStringLiteral("COM3"));
    EXPECT_EQ(DeviceNameWithoutCOMPort(QStringLiteral("Leitor X (COM3)")), QStringLiteral("Leitor X (VCOM)"));
    EXPECT_EQ(lista.FindDeviceByDescription(QStringLiteral("leitor x (COM12)")), 6);
    EXPECT_EQ(lista.FindDeviceByDescription(QStringLiteral("elgin")), 0);
    EXPECT_EQ(lista.FindDeviceByDescription(QString()), 0);
    EXPECT_EQ(lista.FindDeviceByDescription(QStringLiteral("Nada")), -1);
    EXPECT_EQ(TVORaUSBWinDeviceList().FindDeviceByDescription(QString()), -1);
}

TEST(Usb, IdsThatAreNotHexadecimalAreRefused)
{
    TVORaUSBWinDeviceList lista;
    EXPECT_EQ(MensagemDeErro([&] { lista.New(QStringLiteral("20g1"), QStringLiteral("7008")); }),
              QStringLiteral("VendorID inválido [20g1]"));
    EXPECT_EQ(MensagemDeErro([&] { lista.New(QStringLiteral("20d1"), QString()); }), QStringLiteral("ProductID inválido []"));
    EXPECT_EQ(lista.Count(), 0);
    QString v, m;
    int p = 0;
    auto k = TVORaUSBHardwareType::htUnknown;
    EXPECT_EQ(MensagemDeErro([&] { lista.Database().FindDeviceByID(QStringLiteral("x"), QStringLiteral("1"), v, m, p, k); }),
              QStringLiteral("VendorID inválido [x]"));
}

TEST(Usb, AnIdFileBesideTheProgramReplacesTheWholeTable)
{
    ArvoreUsb arvore;
    const QString arquivo = arvore.Arquivo(QStringLiteral("VORaUSBID.ini"));
    teste::EscreverArquivo(arquivo, "[Vendors]\nfade=Oficina\n[fade]\n0001=Bobina 80;1;2\n");

    TVORaUSBWinDeviceList lista;
    lista.Database().SetFileName(arquivo);
    TVORaUSBWinDevice& propria = lista.New(QStringLiteral("fade"), QStringLiteral("0001"));
    EXPECT_EQ(propria.DeviceName(), QStringLiteral("Oficina, Bobina 80"));
    EXPECT_EQ(propria.VORaProtocol(), 2);
    // A device the built-in table knows is unknown now.
    EXPECT_EQ(lista.New(QStringLiteral("20d1"), QStringLiteral("7008")).DeviceName(), QStringLiteral("20d1, 7008"));

    const QString falta = arvore.Arquivo(QStringLiteral("nada.ini"));
    EXPECT_EQ(MensagemDeErro([&] { lista.Database().SetFileName(falta); }),
              QStringLiteral("Arquivo: %1 não encontrado").arg(falta));
    EXPECT_EQ(lista.Database().FileName(), arquivo);
}

TEST(Usb, DiscoveryListsPrinterNodesSerialInterfacesAndKnownDevices)
{
    ArvoreUsb arvore;
    arvore.Dispositivo(QStringLiteral("1-1"), "20d1", "7008", "I9", QStringLiteral("lp0"));
    arvore.Dispositivo(QStringLiteral("1-2"), "abcd", "0001", "Adaptador", QStringLiteral("ttyACM0"));
    arvore.Dispositivo(QStringLiteral("1-3"), "04b8", "0e03"); // known, no node: libusb
    arvore.Dispositivo(QStringLiteral("1-4"), "0a5f", "00d3"); // a label printer
    arvore.Dispositivo(QStringLiteral("1-5"), "beef", "0001"); // unknown, no node
    arvore.Dispositivo(QStringLiteral("usb1"), "1d6b", "0002"); // root hub: vendor unknown

    TVORaDevice d;
    arvore.Apontar(d.WinUSB());
    QStringList portas;
    d.AcharPortasUSB(portas);
    EXPECT_EQ(portas, (QStringList {QStringLiteral("USB:Elgin, I9"), QStringLiteral("USB:Adaptador (%1/ttyACM0)").arg(arvore.raizDev()), QStringLiteral("USB:Epson, TM-T20"), QStringLiteral("USB:Zebra, GC420t")}));
    TVORaUSBWinDeviceList& lista = d.WinUSB().DeviceList();
    EXPECT_EQ(lista[0].DeviceInterface, arvore.raizDev() + QStringLiteral("/usb/lp0"));
    EXPECT_EQ(lista[2].DeviceInterface, QStringLiteral("\\\\?\\usb#vid_04b8&pid_0e03#1-3"));

    // A receipt printer's search keeps only receipt printers among the devices without a node.
    d.WinUSB().HardwareType = TVORaUSBHardwareType::htPOSPrinter;
    EXPECT_EQ(d.WinUSB().FindUSBPrinters(), 3);
    EXPECT_EQ(MensagemDeErro([&] { d.WinUSB().SetDeviceIndex(3); }), QStringLiteral("Dispositivo USB num: 3 não existe"));
}

TEST(Usb, PortsOpenTheFirstDeviceANamedOneOrAPathAndSayWhenNoneIsFound)
{
    ArvoreUsb arvore;
    teste::Pty pty;
    arvore.Dispositivo(QStringLiteral("1-1"), "0b1b", "0003", "", QStringLiteral("lp1"));
    arvore.Dispositivo(QStringLiteral("1-2"), "20d1", "7008", "", QStringLiteral("lp0"));
    arvore.NoPty(QStringLiteral("usb/lp0"), pty);

    for (const QString& porta : {QStringLiteral("USB:elgin"), QStringLiteral("USB:Elgin, I9"),
                                 QString(QStringLiteral("USB:") + arvore.raizDev() + QStringLiteral("/usb/lp0"))}) {
        SCOPED_TRACE(porta.toStdString());
        TVORaDevice d;
        arvore.Apontar(d.WinUSB());
        d.SetPorta(porta);
        ASSERT_EQ(d.DeviceType(), TVORaDeviceType::dtUSB);
        d.Ativar();
        d.EnviaString("\x1b@ok\n");
        EXPECT_EQ(pty.Ler(5), QByteArray("\x1b@ok\n"));
        d.Desativar();
    }

    TVORaDevice d;
    arvore.Apontar(d.WinUSB());
    d.SetPorta(QStringLiteral("USB"));
    // The first device found is the Bematech, whose node does not exist.
    EXPECT_EQ(MensagemDeErro([&] { d.Ativar(); }),
              QStringLiteral("Erro 2 ao abrir o Porta USB USB"));
    EXPECT_FALSE(d.Ativo());
    d.SetPorta(QStringLiteral("USB:Daruma"));
    EXPECT_EQ(MensagemDeErro([&] { d.Ativar(); }), QStringLiteral("Erro, dispositivo [Daruma] não encontrado"));
    EXPECT_FALSE(d.Ativo());

    ArvoreUsb vazia;
    TVORaDevice semNada;
    vazia.Apontar(semNada.WinUSB());
    semNada.SetPorta(QStringLiteral("USB"));
    EXPECT_EQ(MensagemDeErro([&] { semNada.Ativar(); }), QStringLiteral("Nenhum dispositivo USB encontrado"));
    EXPECT_FALSE(semNada.Ativo());
    EXPECT_EQ(MensagemDeErro([&] { semNada.WinUSB().SendData("x"); }), QStringLiteral("Dispositivo USB não está aberto"));
}

TEST(Usb, TheThreeReadsShareTheBufferAndANewConnectionStartsEmpty)
{
    ArvoreUsb arvore;
    teste::Pty pty;
    TVORaDevice d;
    arvore.ImpressoraNoPty(pty, d, QStringLiteral("USB"));
    d.Ativar();

    pty.Escrever("0123456789ABCDE");
    EXPECT_EQ(d.LeString(2000, 10, {}), QByteArray("0123456789"));
    EXPECT_EQ(d.WinUSB().InternalBuffer().Dados(), QByteArray("ABCDE"));
    EXPECT_EQ(d.LeString(1, 5, {}), QByteArray("ABCDE")); // from the buffer, nothing waited for

    pty.Escrever("linha um\nresto");
    EXPECT_EQ(d.LeString(2000, 0, QByteArray("\n")), QByteArray("linha um"));
    EXPECT_EQ(d.WinUSB().InternalBuffer().Dados(), QByteArray("resto"));
    // A terminator that never comes: nothing handed out, the buffer kept, no error.
    EXPECT_EQ(d.LeString(50, 0, QByteArray("\n")), QByteArray());
    EXPECT_EQ(d.WinUSB().InternalBuffer().Dados(), QByteArray("resto"));
    // A read by count that times out hands out what it has.
    EXPECT_EQ(d.LeString(50, 9, {}), QByteArray("resto"));

    pty.Escrever("velho");
    EXPECT_EQ(d.LeString(2000, 2, {}), QByteArray("ve"));
    d.Desativar();
    d.Ativar();
    // "lho" of the former connection never answers this one.
    pty.Escrever("novo");
    EXPECT_EQ(d.LeString(2000, 4, {}), QByteArray("novo"));
    d.Desativar();
}

TEST(Usb, AWriteTheDeviceDoesNotTakeTimesOut)
{
    ArvoreUsb arvore;
    teste::Pty pty;
    TVORaDevice d;
    arvore.ImpressoraNoPty(pty, d, QStringLiteral("USB:Elgin"));
    d.SetTimeOutMilissegundos(100);
    d.Ativar();
    // Nobody reads the master side: the terminal's queue fills and the write gives up.
    const QByteArray muito(4 * 1024 * 1024, 'x');
    EXPECT_EQ(MensagemDeErro([&] { d.EnviaString(muito); }),
              QStringLiteral("Erro TimeOut, ao enviar %1 bytes para USB").arg(muito.size()));
}

TEST(Usb, AUsbDeviceWithASerialInterfaceIsReachedThroughIt)
{
    ArvoreUsb arvore;
    teste::Pty pty;
    arvore.Dispositivo(QStringLiteral("1-1"), "abcd", "0001", "Impressora Serial", QStringLiteral("ttyACM0"));
    arvore.NoPty(QStringLiteral("ttyACM0"), pty);
    const QString no = arvore.raizDev() + QStringLiteral("/ttyACM0");

    TVORaPosPrinter p;
    arvore.Apontar(p.Device().WinUSB());
    p.setPorta(QStringLiteral("USB:Impressora Serial"));
    p.Ativar();
    EXPECT_EQ(p.Porta(), no);
    EXPECT_EQ(p.Device().DeviceType(), TVORaDeviceType::dtSerial);
    p.ImprimirCmd("serial");
    EXPECT_EQ(pty.Ler(6), QByteArray("serial")); // an unknown device: plain text, nothing in front
    p.Desativar();

    // On its serial node the device is found again (unknown kind, no protocol).
    auto tipo = TVORaUSBHardwareType::htLabelPrinter;
    int protocolo = 9;
    p.Device().DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    EXPECT_EQ(tipo, TVORaUSBHardwareType::htUnknown);
    EXPECT_EQ(protocolo, 0);
}

TEST(Usb, TheReceiptPrinterLearnsItsModelFromTheAttachedDevice)
{
    ArvoreUsb arvore;
    teste::Pty pty;
    arvore.Dispositivo(QStringLiteral("1-1"), "0a5f", "00d3", "", QStringLiteral("lp0")); // label printer
    arvore.Dispositivo(QStringLiteral("1-2"), "0dd4", "018e", "", QStringLiteral("lp1")); // protocol 7
    arvore.Dispositivo(QStringLiteral("1-3"), "0b1b", "0003", "", QStringLiteral("lp2")); // protocol 0
    arvore.NoPty(QStringLiteral("usb/lp1"), pty);
    arvore.NoPty(QStringLiteral("usb/lp2"), pty);

    TVORaPosPrinter p;
    arvore.Apontar(p.Device().WinUSB());
    p.setModelo(TVORaPosPrinterModelo::ppEscBematech);
    p.setPorta(QStringLiteral("USB:Zebra"));
    EXPECT_EQ(MensagemDeErro([&] { p.Ativar(); }), QStringLiteral("Porta: USB:Zebra não está conectada a uma Impressora"));
    EXPECT_FALSE(p.Ativo());

    p.setPorta(QStringLiteral("USB:Custom"));
    p.Ativar();
    EXPECT_EQ(p.Modelo(), TVORaPosPrinterModelo::ppCustomPos);
    p.Desativar();

    p.setModelo(TVORaPosPrinterModelo::ppEscDaruma);
    p.setPorta(QStringLiteral("USB:Bematech"));
    p.Ativar();
    EXPECT_EQ(p.Modelo(), TVORaPosPrinterModelo::ppEscDaruma); // protocol 0 leaves the model
    p.Desativar();
}
