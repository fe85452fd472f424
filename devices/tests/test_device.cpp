// The device port itself: port strings, settings, the parameter string, time-outs, the log
// and the ports that do not need a link (NULL, hook, links missing from this build).
#include "devices/ports/device.h"
#include "devices/ports/portstring.h"
#include "devices/ports/spoolerdriver.h"
#include "test_device_common.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace quorel;
using Tipo = TVORaDeviceType;

namespace {

// A spooler with two queues, so that installed printer names are part of the table.
class SpoolerFalso : public ::testing::Test {
protected:
    // The queue list is static and shared by all devices, so it has to be in place before a test
    // sets its first port.
    void SetUp() override
    {
        TVORaDeviceRaw::DefinirSpooler([] { return QList<ImpressoraSpooler> {{QStringLiteral("Termica"), false},
                                                                             {QStringLiteral("Laser"), true}}; },
                                       nullptr);
    }
    // Puts the default back; otherwise the invented queues would stay visible to the tests that
    // run afterwards.
    void TearDown() override { TVORaDeviceRaw::DefinirSpooler(nullptr, nullptr); }
};

using PortString = SpoolerFalso;

} // namespace

// Blanks around the port are removed and the plain COM and LPT names become upper case; other
// texts are stored as typed, as "saida.TXT" and "termica" show. "termica" is a printer because it
// matches the queue "Termica" of the fixture without regard to case. "COMANDA" is serial on the
// strength of its first three letters.
TEST_F(PortString, DeducesTypeAndStoredFormFromTheTable)
{
    // Port as typed, type expected, and text expected back from Porta().
    struct Caso {
        const char* porta;
        Tipo tipo;
        const char* guardada;
    };
    const Caso casos[] = {
        {"com3", Tipo::dtSerial, "COM3"},
        {"COMANDA", Tipo::dtSerial, "COMANDA"},
        {"\\\\.\\COM12", Tipo::dtSerial, "\\\\.\\COM12"},
        {"/dev/ttyUSB0", Tipo::dtSerial, "/dev/ttyUSB0"},
        {"/dev/ttyACM1", Tipo::dtSerial, "/dev/ttyACM1"},
        {"/dev/ttyS3", Tipo::dtSerial, "/dev/ttyS3"},
        {"lpt1", Tipo::dtParallel, "LPT1"},
        {"/dev/lp0", Tipo::dtParallel, "/dev/lp0"},
        {"/dev/usb/lp1", Tipo::dtParallel, "/dev/usb/lp1"},
        {"/dev/pts/4", Tipo::dtFile, "/dev/pts/4"},
        {"tcp:192.168.0.50", Tipo::dtTCP, "tcp:192.168.0.50"},
        {"RAW:Termica", Tipo::dtRawPrinter, "RAW:Termica"},
        {"*", Tipo::dtRawPrinter, "*"},
        {"termica", Tipo::dtRawPrinter, "termica"},
        {"BTH:00:11:22:33:44:55", Tipo::dtBlueTooth, "BTH:00:11:22:33:44:55"},
        {"c:\\temp\\saida.txt", Tipo::dtFile, "c:\\temp\\saida.txt"},
        {"FILE:c:\\temp\\saida.prn", Tipo::dtFile, "FILE:c:\\temp\\saida.prn"},
        {"C:\\temp\\saida.prn", Tipo::dtFile, "C:\\temp\\saida.prn"},
        {"/tmp/cupom.prn", Tipo::dtFile, "/tmp/cupom.prn"},
        {"saida.TXT", Tipo::dtFile, "saida.TXT"},
        {"DLL", Tipo::dtHook, "DLL"},
        {"DLLX", Tipo::dtHook, "DLLX"},
        {"dll:elgin", Tipo::dtHook, "dll:elgin"},
        {"usb", Tipo::dtUSB, "usb"},
        {"\\\\?\\usb#vid_0416", Tipo::dtUSB, "\\\\?\\usb#vid_0416"},
        {"NULL", Tipo::dtNenhum, "NULL"},
        {"NONE", Tipo::dtNenhum, "NONE"},
        {"  COM2  ", Tipo::dtSerial, "COM2"},
    };
    for (const auto& c : casos) {
        // A new device for each row keeps the type deduced for one port from influencing the next.
        TVORaDevice d;
        d.SetPorta(QString::fromUtf8(c.porta));
        EXPECT_EQ(d.DeviceType(), c.tipo) << c.porta;
        EXPECT_EQ(d.Porta(), QString::fromUtf8(c.guardada)) << c.porta;
    }
}

// A type can be forced where the port text allows it. A refused type throws and leaves the former
// one in place, which the check after the catch confirms.
TEST_F(PortString, ForcedTypeMustFitThePort)
{
    TVORaDevice d;
    d.SetPorta(QStringLiteral("/dev/pts/7"));
    d.SetDeviceType(Tipo::dtSerial); // a file-looking path may be forced to serial and back
    EXPECT_EQ(d.DeviceType(), Tipo::dtSerial);
    d.SetDeviceType(Tipo::dtFile);
    EXPECT_EQ(d.DeviceType(), Tipo::dtFile);
    try {
        d.SetDeviceType(Tipo::dtTCP);
        FAIL() << "tipo aceito";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tipo de dispositivo informado não condiz com o valor da Porta"));
    }
    EXPECT_EQ(d.DeviceType(), Tipo::dtFile);
    d.SetDeviceType(Tipo::dtParallel); // no check for parallel
    EXPECT_EQ(d.DeviceType(), Tipo::dtParallel);
}

// The kernel printer node of a USB printer opens as a parallel port; "USB" ports go through
// the USB discovery (test_usb.cpp).
TEST(Device, UsbPrinterNodeIsAParallelPort)
{
    // The empty list stands for no installed queues, so the result rests on the path alone.
    EXPECT_EQ(DeduzirTipoPortaTexto(QStringLiteral("/dev/usb/lp0"), {}), TVORaDeviceType::dtParallel);
}

// SetPorta accepts all three texts; the refusal comes when the port is opened, with the same
// message for each. "NONE" has the same type as "NULL" but does not open.
TEST(Device, EmptyOrUnknownPortDoesNotOpen)
{
    for (const char* porta : {"", "NONE", "impressora-sem-fila"}) {
        TVORaDevice d;
        d.SetPorta(QString::fromUtf8(porta));
        try {
            d.Ativar();
            FAIL() << porta;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Porta não definida")) << porta;
        }
        EXPECT_FALSE(d.Ativo());
    }
}

// The NULL port behaves like an open link that never answers: writes succeed, text reads come back
// empty and a byte read gives 0. It also serves to check the rule that the port is fixed while the
// device is active.
TEST(Device, NullPortSwallowsEverythingAndReadsNothing)
{
    TVORaDevice d;
    d.SetPorta(QStringLiteral("null"));
    d.Ativar();
    EXPECT_TRUE(d.Ativo());
    d.EnviaString("qualquer coisa\x1b@");
    EXPECT_TRUE(d.LeString(50).isEmpty());
    EXPECT_EQ(d.LeByte(50), 0);
    EXPECT_TRUE(d.EmLinha());
    d.Limpar();
    try {
        // The refused change must leave the old port untouched; the same call succeeds once
        // Desativar has run.
        d.SetPorta(QStringLiteral("COM1"));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo"));
    }
    EXPECT_EQ(d.Porta(), QStringLiteral("null"));
    d.Desativar();
    d.SetPorta(QStringLiteral("COM1"));
    EXPECT_EQ(d.DeviceType(), Tipo::dtSerial);
}

// A DLL port has no transport of its own, so without the callbacks opening must fail and leave the
// device inactive. Only a fragment of the message is compared, which lets the rest of the text
// vary.
TEST(Device, HookPortWithoutTransportSaysSoInPortuguese)
{
    struct Caso {
        const char* porta;
        const char* trecho;
    };
    for (const Caso& c : {Caso {"DLL:ELGIN", "biblioteca do fabricante da impressora não disponível"}}) {
        TVORaDevice d;
        d.SetPorta(QString::fromUtf8(c.porta));
        try {
            d.Ativar();
            FAIL() << c.porta;
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.mensagem().toStdString();
        }
        EXPECT_FALSE(d.Ativo());
    }
}

// Replaces the transport with four callbacks that record what they receive. They refer to locals
// declared after d, which are destroyed before it, so the device is closed inside the test while
// they still exist.
TEST(Device, HookPortGoesThroughTheCallbacks)
{
    TVORaDevice d;
    QString aberta, params, fechada;
    QByteArray enviado;
    QList<QByteArray> respostas {"AB", "C\r"};
    d.HookAtivar = [&](const QString& p, const QString& pr) { aberta = p; params = pr; };
    d.HookDesativar = [&](const QString& p) { fechada = p; };
    d.HookEnviaString = [&](const QByteArray& b) { enviado += b; };
    // Hands over one prepared piece per call and then nothing. "AB" does not end with the
    // terminator, so reading goes on; "C\r" does, and the result is "ABC" without the terminator.
    d.HookLeString = [&](int, int, QByteArray& r) { r = respostas.isEmpty() ? QByteArray() : respostas.takeFirst(); };
    d.SetPorta(QStringLiteral("DLL:EPSON"));
    d.SetBaud(19200);
    d.Ativar();
    EXPECT_EQ(aberta, QStringLiteral("DLL:EPSON"));
    // The hook gets the full settings, defaults included, not the short form of ParamsString.
    EXPECT_TRUE(params.startsWith(QStringLiteral("BAUD=19200 DATA=8 PARITY=N STOP=1")));
    d.EnviaString("\x1b@ola");
    EXPECT_EQ(enviado, QByteArray("\x1b@ola"));
    // With a terminator the read stops as soon as a piece ends with it.
    EXPECT_EQ(d.LeString(500, 10, "\r"), QByteArray("ABC"));
    d.Desativar();
    EXPECT_EQ(fechada, QStringLiteral("DLL:EPSON"));
}

// The time-out is kept in milliseconds. Seconds have a floor of one: 0 is stored as 1000, and 250
// ms reads as 1 although whole division would give 0. A value set in milliseconds is kept as
// given.
TEST(Device, TimeOutInSecondsAndMilliseconds)
{
    TVORaDevice d;
    EXPECT_EQ(d.TimeOutMilissegundos(), 3000);
    EXPECT_EQ(d.TimeOut(), 3);
    d.SetTimeOut(0);
    EXPECT_EQ(d.TimeOutMilissegundos(), 1000);
    d.SetTimeOutMilissegundos(250);
    EXPECT_EQ(d.TimeOut(), 1);
    EXPECT_EQ(d.TimeOutMilissegundos(), 250);
}

// A value out of range throws before it is stored, so the former setting stays: 9600 after the
// refused 10, and 8 data bits after the refused 9.
TEST(Device, SerialSettingsRangesAndFlowSwitches)
{
    TVORaDevice d;
    try {
        d.SetBaud(10);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600"));
    }
    EXPECT_EQ(d.Baud(), 9600);
    try {
        d.SetData(9);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8"));
    }
    EXPECT_EQ(d.Data(), 8);

    d.SetHardFlow(true);
    EXPECT_EQ(d.HandShake(), TVORaHandShake::hsRTS_CTS);
    EXPECT_FALSE(d.HardFlow()); // the flag follows only a write of the handshake itself
    d.SetHandShake(TVORaHandShake::hsRTS_CTS);
    EXPECT_TRUE(d.HardFlow());
    d.SetHardFlow(false);
    EXPECT_EQ(d.HandShake(), TVORaHandShake::hsNenhum);
    // Writing the handshake sets one flow flag and clears the other, so the two are not both on.
    d.SetHandShake(TVORaHandShake::hsXON_XOFF);
    EXPECT_TRUE(d.SoftFlow());
    EXPECT_FALSE(d.HardFlow());
    d.SetHardFlow(false); // leaves a handshake other than RTS/CTS alone
    EXPECT_EQ(d.HandShake(), TVORaHandShake::hsXON_XOFF);
}

// ParamsString lists just what differs from the defaults, so it is empty for a new device, while
// DeviceToString(false) writes each setting. Both use a fixed order, whatever the order of the
// text that was read.
TEST(Device, ParamsStringReadAndWritten)
{
    TVORaDevice d;
    EXPECT_EQ(d.ParamsString(), QString());
    EXPECT_EQ(d.DeviceToString(false),
              QStringLiteral("BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0"));

    d.SetParamsString(QStringLiteral("baud=19200 parity=e stop=2 handshake=rts/cts"));
    EXPECT_EQ(d.Baud(), 19200);
    EXPECT_EQ(d.Parity(), TVORaSerialParity::pEven);
    EXPECT_EQ(d.Stop(), TVORaSerialStop::s2);
    EXPECT_EQ(d.HandShake(), TVORaHandShake::hsRTS_CTS);
    EXPECT_TRUE(d.HardFlow());
    // DATA is left out because it is still 8. HARDFLOW was not in the input; it comes from the
    // RTS/CTS handshake.
    EXPECT_EQ(d.ParamsString(), QStringLiteral("BAUD=19200 PARITY=E STOP=2 HANDSHAKE=RTS/CTS HARDFLOW"));

    // Order free, blanks around "=", every word at once.
    d.SetParamsString(QStringLiteral("SENDBYTESINTERVAL=20 DATA = 7 STOP=1,5 BAUD = 4800 PARITY=ODD "
                                     "HANDSHAKE=XON/XOFF SENDBYTESCOUNT=64"));
    EXPECT_EQ(d.Baud(), 4800);
    EXPECT_EQ(d.Data(), 7);
    EXPECT_EQ(d.Parity(), TVORaSerialParity::pOdd);
    EXPECT_EQ(d.Stop(), TVORaSerialStop::s1eMeio);
    EXPECT_EQ(d.HandShake(), TVORaHandShake::hsXON_XOFF);
    EXPECT_EQ(d.SendBytesCount(), 64);
    EXPECT_EQ(d.SendBytesInterval(), 20);
    EXPECT_EQ(d.ParamsString(),
              QStringLiteral("BAUD=4800 DATA=7 PARITY=O STOP=1,5 HANDSHAKE=XON/XOFF SOFTFLOW SENDBYTESCOUNT=64 SENDBYTESINTERVAL=20"));

    // Written form read back gives the same settings.
    TVORaDevice outro;
    // The full form is used on both sides, so a default value that got lost would show as well.
    outro.SetParamsString(d.DeviceToString(false));
    EXPECT_EQ(outro.DeviceToString(false), d.DeviceToString(false));

    // An empty string is not ignored: it puts the settings back to their defaults, since each
    // reading starts with a reset.
    d.SetParamsString(QString());
    EXPECT_EQ(d.Baud(), 9600);
    EXPECT_EQ(d.Data(), 8);
    EXPECT_EQ(d.Parity(), TVORaSerialParity::pNone);
    EXPECT_EQ(d.Stop(), TVORaSerialStop::s1);
    EXPECT_EQ(d.HandShake(), TVORaHandShake::hsNenhum);

    // Sets values other than the defaults first, so that the reset done by the failing call can be
    // seen.
    d.SetParamsString(QStringLiteral("DATA=7 PARITY=E"));
    // The baud rate is below 50 and throws after the reset. DATA=7 is not applied either, so a
    // caller that catches the error is left with the defaults, not with its earlier settings.
    EXPECT_THROW(d.SetParamsString(QStringLiteral("BAUD=10 DATA=7")), Erro);
    EXPECT_EQ(d.Baud(), 9600); // the rest was already reset
    EXPECT_EQ(d.Data(), 8);
    EXPECT_EQ(d.Parity(), TVORaSerialParity::pNone);
}

// The short forms are compared, so each setting given here is chosen to differ from its default.
// The port stays empty and the time-out stays at 3000 instead of 9000.
TEST(Device, AssignCopiesSettingsButNotThePort)
{
    TVORaDevice a, b;
    a.SetPorta(QStringLiteral("COM2"));
    a.SetParamsString(QStringLiteral("BAUD=115200 DATA=7 PARITY=M STOP=2 HANDSHAKE=DTR/DSR SENDBYTESCOUNT=10"));
    a.SetTimeOut(9);
    b.Assign(a);
    EXPECT_EQ(b.ParamsString(), a.ParamsString());
    EXPECT_EQ(b.Porta(), QString());
    EXPECT_EQ(b.TimeOutMilissegundos(), 3000);
}

// Rows and columns count from 0. The first call moves down two lines and right five blanks before
// X. Row 1 then lies above the current row, which a printer can reach only on a new page, hence
// the form feed, one line feed and a carriage return before Y.
TEST(Device, PositionPrintingOnAFilePort)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("pos.prn"));
    TVORaDevice d;
    d.SetPorta(QStringLiteral("FILE:") + arq);
    d.Ativar();
    d.ImprimePos(2, 5, "X");
    d.ImprimePos(1, 0, "Y");
    d.ImprimePos(1, 4, ""); // empty text: nothing
    d.ImprimePos(-1, 4, "Z"); // negative coordinate: nothing
    // Closing comes before reading, so that the file holds all that was written.
    d.Desativar();
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\n\n     X\f\n\rY"));
    // Y was printed in row 1 at column 0, which leaves the position at row 1, column 1.
    EXPECT_EQ(d.PosImp(), QPoint(1, 1));
}

// Runs one device through a whole session and compares the complete log, so adding, removing or
// moving a log message means changing the list below.
TEST(Device, LogLinesTranslateControlBytes)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("device.log"));
    // The length 7 is given because the text contains a zero byte, at which a plain literal would
    // end. Bytes without a name appear in decimal: 7F as [127] and E7 as [231].
    EXPECT_EQ(TranslateUnprintable(QByteArray("\x1b@A\x00\x7f\x11\xe7", 7)), QStringLiteral("[ESC]@A[NUL][127][WAK][231]"));
    TVORaDevice d;
    // The log comes first, so that the port and time-out changes are recorded too.
    d.SetArqLOG(log);
    d.SetPorta(QStringLiteral("NULL"));
    d.SetPorta(QStringLiteral("NULL")); // the same port again logs nothing
    d.SetTimeOutMilissegundos(500);
    d.Ativar();
    // The literal is split after \x1b because E is a hex digit and would be taken as part of the
    // escape.
    d.EnviaString("\x1b"
                  "E\x01Ol\xe1\n");
    d.EnviaByte(27);
    // The empty answer is logged as well, as the line holding two blanks.
    d.LeString(10, 0, "\r\n");
    try {
        // The device is closed first because an active one refuses a new port. Opening the empty
        // port then throws, and the expected last line shows that the error is logged before it
        // reaches the caller.
        d.Desativar();
        d.SetPorta(QString());
        d.Ativar();
    } catch (const Erro&) {
    }
    // The lines come back without their time stamps, which vary from run to run; the stamps are
    // checked on the raw file afterwards.
    const QStringList linhas = teste::LinhasDoLog(log);
    const QStringList esperadas = {
        QStringLiteral("SetPorta(NULL)"),
        QStringLiteral("DeduzirTipoPorta(NULL)"),
        QStringLiteral("  dtNenhum"),
        QStringLiteral("SetTimeOutMilissegundos(500)"),
        QStringLiteral("Ativar - Porta Nenhum: NULL"),
        QStringLiteral("   TVORaDeviceClass.Conectar(NULL, 500)"),
        QStringLiteral("EnviaString([ESC]E[SOH]Ol[225][LF])"),
        QStringLiteral("EnviaByte(27)"),
        QStringLiteral("LeString(10, 0, [CR][LF])"),
        QStringLiteral("  "),
        QStringLiteral("Desativar"),
        QStringLiteral("   TVORaDeviceClass.Desconectar(True)"),
        QStringLiteral("SetPorta()"),
        QStringLiteral("DeduzirTipoPorta()"),
        QStringLiteral("  dtNenhum"),
        QStringLiteral("Ativar - Porta Nenhum: "),
        QStringLiteral("Erro: Porta não definida"),
    };
    EXPECT_EQ(linhas, esperadas);
    // Every line carries the time stamp "-- dd/mm hh:nn:ss:zzz ".
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression re(QStringLiteral("^-- \\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d "));
    // Splitting leaves an empty piece after the last line break, which carries no stamp and is
    // skipped.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty()) {
            EXPECT_TRUE(re.match(QString::fromLatin1(l)).hasMatch()) << l.constData();
        }
}

// Seconds are multiplied by 1000 and held at the largest int instead of overflowing, so a very
// long wait does not turn into a negative one.
TEST(Device, TimeOutInSecondsNeverWrapsNegative)
{
    TVORaDevice d;
    d.SetTimeOut(3000000); // 3e9 ms does not fit in an int
    EXPECT_EQ(d.TimeOutMilissegundos(), std::numeric_limits<int>::max());
    EXPECT_GT(d.TimeOut(), 0);
    // 2147483 s make 2147483000 ms, just under the limit of 2147483647, so the value is exact; one
    // second more would be held at the limit.
    d.SetTimeOut(2147483); // the largest count of seconds that still fits
    EXPECT_EQ(d.TimeOutMilissegundos(), 2147483000);
}
