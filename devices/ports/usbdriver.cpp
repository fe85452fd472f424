/*
 * Finds USB printers and serial devices, names them from an id table and moves bytes to and from
 * one of them. Discovery fills a device list from sysfs, Connect picks an entry or takes a direct
 * path and opens a channel, and sending and receiving use that channel until Close. A device looks
 * up its model, kind and protocol when first asked, through the database of its owner list. Reads
 * by count or by terminator share one internal buffer, emptied at each successful Connect. The
 * driver class at the end ties this to the common device interface and its log.
 */
#include "devices/ports/usbdriver.h"

#include "base/home.h"
#include "base/iniliteral.h"
#include "devices/ports/fdlink.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>

namespace quorel {

// ---------------------------------------------------------------- id table

namespace {

// Used whenever no id file is found. Ids are lowered before the lookup, so keys kept in lower case
// match them as they stand.
const char kUsbIdEmbutido[] = R"INI(; USB ids of the devices the program knows.
; [Vendors]: vendor id (hexadecimal, lower case) = maker.
; [<vendor id>]: product id = model ; kind ; protocol
;   kind: 0 miscellaneous, 1 receipt (POS) printer, 2 label printer, 3 SAT or MF-e device
;   protocol of a receipt printer: its model number, 0 ppTexto to 12 ppEscSunmi
;   protocol of a label printer: 0 etqNenhum, 1 etqPpla, 2 etqPplb, 3 etqZPLII, 4 etqEpl2
;   protocol of a SAT device: 0 satNenhum, 1 satDinamico_cdecl, 2 satDinamico_stdcall, 3 mfe_Integrador_XML
;   a model text with "," already holds the maker's name and is shown without the vendor's.
[Vendors]
0483=STMicroelectronics
04b8=Epson
0525=PLX Technology
067b=Prolific
0a5f=Zebra
0b1b=Bematech
0dd4=Custom
0fe6=Sospita
154f=Shandong New
1753=Gertec
1cbe=Texas Instruments
1c8a=Shin Heung
20d1=Dascom
23b8=Daruma
2d84=Zhuhai J-Speed
3036=Control iD
324f=Sunmi

[0483]
5742=Tec Toy,Q4;1;10
5743=Tanca,TP-550;1;10

[04b8]
0202=USB Controller;0;1
0e03=TM-T20;1;1
0e27=TM-T20X;1;1

[0525]
a4a7=Tanca, TS-1000;3;2

[067b]
2303=USB-to-Serial Comm Port;0

[0a5f]
00d3=GC420t;2;0

[0b1b]
0003=MP-4200 TH;1;0
0006=MP-5100 TH;1;2
0007=MP-2800 TH;1;1

[0dd4]
018e=Q3X;1;7
818e=Q3X;1;7

[0fe6]
811e=Tanca, TP-650;1;10

[154f]
1000=Elgin, L42;2;0
1300=Sunmi, NT210;1;0

[1cbe]
0002=Dimep, D-Print 250;1;1

[1c8a]
3001=Sweda, SI-300S;1;1
3002=Sweda, SI-300S;1;1

[1753]
0b00=G250

[20d1]
0700=Elgin, L42 PRO;2;0
7007=Elgin, I7;1;1
7008=Elgin, I9;1;1

[2d84]
7589=Elgin, L42DT;2;0
71a9=Tanca, TLP-300;2;0

[23b8]
0005=DR800;1;3

[3036]
0001=Print iD;1;1

[324f]
00d2=NT312;1;12
)INI";

bool ehHexadecimal(const QString& s)
{
    if (s.isEmpty())
        return false;
    // The test for 128 must come first: std::isxdigit is undefined for values that do not fit an
    // unsigned char, and a QChar can hold far larger ones.
    for (QChar c : s)
        if (!(c.unicode() < 128 && std::isxdigit(c.unicode())))
            return false;
    return true;
}

// Missing, blank or non-numeric fields all count as 0, so a table entry may leave out its last
// fields.
int inteiroOuZero(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

struct TVORaUSBIDDataBase::Tabela {
    IniLiteral ini;
};

// Gives the form used as a table key: " 04B8 " becomes "04b8". Empty text or a character that is
// not hexadecimal throws, with nome telling which id was wrong.
QString ValidarIdUsb(const QString& nome, const QString& valor)
{
    const QString v = valor.trimmed();
    if (!ehHexadecimal(v))
        throw Erro(QStringLiteral("%1 inválido [%2]").arg(nome, valor));
    return v.toLower();
}

QByteArray TVORaUSBIDDataBase::TextoEmbutido()
{
    return QByteArray(kUsbIdEmbutido);
}

// Only the path is set here; the table is read at the first lookup or by SetFileName.
TVORaUSBIDDataBase::TVORaUSBIDDataBase()
    : FFileName(Home::caminho(QStringLiteral("VORaUSBID.ini")))
{
}

void TVORaUSBIDDataBase::SetFileName(const QString& nome)
{
    if (nome == FFileName)
        return;
    // An empty name is allowed and selects the built-in table; any other name must exist, or the
    // current table stays in use.
    if (!nome.isEmpty() && !QFile::exists(nome))
        throw Erro(QStringLiteral("Arquivo: %1 não encontrado").arg(nome));
    FFileName = nome;
    FLoaded = false;
    Load();
}

void TVORaUSBIDDataBase::Load()
{
    auto t = std::make_shared<Tabela>();
    if (!FFileName.isEmpty() && QFile::exists(FFileName))
        t->ini = IniLiteral::lerArquivo(FFileName);
    else
        t->ini = IniLiteral::deBytes(TextoEmbutido());
    // The new table replaces the old one only after it was read completely, so an exception while
    // reading leaves the old one in place.
    FIni = std::move(t);
    FLoaded = true;
}

// Fills the outputs even when it returns false. With the built-in table "04b8" and "0e03" give the
// entry "TM-T20;1;1": model TM-T20, kind 1, protocol 1, maker Epson. A known vendor with an
// unknown product still returns true, with an empty model and kind and protocol 0.
bool TVORaUSBIDDataBase::FindDeviceByID(const QString& AVendorID, const QString& AProductID, QString& AVendorName,
                                        QString& AProductModel, int& AVORaProtocol, TVORaUSBHardwareType& ADeviceKind)
{
    const QString vendor = ValidarIdUsb(QStringLiteral("VendorID"), AVendorID);
    const QString produto = ValidarIdUsb(QStringLiteral("ProductID"), AProductID);
    if (!FLoaded)
        Load();
    AVendorName = FIni->ini.valor(QStringLiteral("Vendors"), vendor);
    const QString entrada = FIni->ini.valor(vendor, produto);
    const QStringList partes = entrada.split(QLatin1Char(';'));
    AProductModel = partes.value(0).trimmed();
    const int tipo = inteiroOuZero(partes.value(1));
    // The range check keeps a number from an edited id file from becoming an enum value outside 0
    // to 3; such a number is reported as unknown.
    ADeviceKind = tipo >= 0 && tipo <= 3 ? TVORaUSBHardwareType(tipo) : TVORaUSBHardwareType::htUnknown;
    AVORaProtocol = inteiroOuZero(partes.value(2));
    return !AVendorName.isEmpty() || !entrada.isEmpty();
}

// ---------------------------------------------------------------- one device

TVORaUSBWinDevice::TVORaUSBWinDevice(TVORaUSBWinDeviceList* owner, const QString& vendorId, const QString& productId)
    : FOwner(owner)
{
    SetVendorID(vendorId);
    SetProductID(productId);
}

void TVORaUSBWinDevice::SetVendorID(const QString& v)
{
    // The id is validated before it is stored, so a bad one throws and leaves the old id. A
    // changed id makes the cached descriptions stale, hence the reset after it.
    FVendorID = ValidarIdUsb(QStringLiteral("VendorID"), v);
    FDescriptionsLoaded = false;
}

void TVORaUSBWinDevice::SetProductID(const QString& v)
{
    FProductID = ValidarIdUsb(QStringLiteral("ProductID"), v);
    FDescriptionsLoaded = false;
}

// Fills the four cached description fields once per pair of ids. A lookup that finds nothing also
// counts as loaded and is not repeated, while one that throws is tried again at the next call. The
// owner list must outlive the device, as its database is used here.
void TVORaUSBWinDevice::carregarDescricoes()
{
    if (FDescriptionsLoaded)
        return;
    FOwner->Database().FindDeviceByID(FVendorID, FProductID, FVendorName, FProductModel, FVORaProtocol, FDeviceKind);
    FDescriptionsLoaded = true;
}

QString TVORaUSBWinDevice::VendorName()
{
    carregarDescricoes();
    return FVendorName;
}
QString TVORaUSBWinDevice::ProductModel()
{
    carregarDescricoes();
    return FProductModel;
}
TVORaUSBHardwareType TVORaUSBWinDevice::DeviceKind()
{
    carregarDescricoes();
    return FDeviceKind;
}
int TVORaUSBWinDevice::VORaProtocol()
{
    carregarDescricoes();
    return FVORaProtocol;
}

QString TVORaUSBWinDevice::DeviceVORaName()
{
    carregarDescricoes();
    QStringList partes;
    // A comma in the model means that it already carries a maker: "Tanca, TP-650" stays as it is,
    // while "TM-T20" becomes "Epson, TM-T20".
    if (!FVendorName.isEmpty() && !FProductModel.contains(QLatin1Char(',')))
        partes << FVendorName;
    if (!FProductModel.isEmpty())
        partes << FProductModel;
    // With neither maker nor model known, the ids stand in for the name, as in "1a2b, 3c4d".
    if (partes.isEmpty())
        return FVendorID + QStringLiteral(", ") + FProductID;
    return partes.join(QStringLiteral(", "));
}

QString TVORaUSBWinDevice::DeviceName()
{
    const QString nome = DeviceVORaName();
    // Recognises that fallback by its shape: four hexadecimal digits, a comma, a space and four
    // more make 10 characters. Only then is the name reported by the device itself preferred, so a
    // name from the table always wins.
    const bool soIds = nome.size() == 10 && ehHexadecimal(nome.left(4)) && nome.at(4) == QLatin1Char(',')
        && ehHexadecimal(nome.mid(6, 4));
    if (soIds && !FrendlyName.isEmpty())
        return FrendlyName;
    return nome;
}

// ---------------------------------------------------------------- device list

TVORaUSBWinDevice& TVORaUSBWinDeviceList::New(const QString& AVendorID, const QString& AProductID)
{
    // A bad id throws here, before the list grows. The list holds pointers, so the returned
    // reference stays valid while further devices are added and ends when its entry is removed.
    auto d = std::make_unique<TVORaUSBWinDevice>(this, AVendorID, AProductID);
    FItens.push_back(std::move(d));
    return *FItens.back();
}

int TVORaUSBWinDeviceList::FindDeviceByGUID(const QString& AGUID) const
{
    const QString g = AGUID.trimmed().toLower();
    // Devices without a GUID must not match each other, so empty text finds nothing.
    if (g.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (FItens[std::size_t(i)]->GUID == g)
            return i;
    return -1;
}

int TVORaUSBWinDeviceList::FindDeviceByDescription(const QString& ADeviceName) const
{
    if (FItens.empty())
        return -1;
    // No name means any device will do, so the first one is returned.
    if (ADeviceName.isEmpty())
        return 0;
    // The match is by prefix, ignoring case and the port in brackets: "epson" finds "Epson,
    // TM-T20". When several names fit, the first in the list wins.
    const QString procurado = DeviceNameWithoutCOMPort(ADeviceName).toUpper();
    for (int i = 0; i < Count(); ++i)
        if (DeviceNameWithoutCOMPort(FItens[std::size_t(i)]->DeviceName()).toUpper().startsWith(procurado))
            return i;
    return -1;
}

QString FindCOMPortInDeviceName(const QString& nome)
{
    qsizetype i = nome.indexOf(QLatin1String("(COM"));
    const qsizetype j = nome.indexOf(QLatin1String("(/")); // a serial node: "(/dev/ttyACM0)"
    // Takes whichever marker comes first. "X (COM3)" gives "COM3" and "X (/dev/ttyACM0)" gives
    // "/dev/ttyACM0"; a bracket that is never closed gives an empty text.
    if (i < 0 || (j >= 0 && j < i))
        i = j;
    if (i < 0)
        return {};
    const qsizetype fim = nome.indexOf(QLatin1Char(')'), i);
    return fim < 0 ? QString() : nome.mid(i + 1, fim - i - 1);
}

QString DeviceNameWithoutCOMPort(const QString& nome)
{
    const QString porta = FindCOMPortInDeviceName(nome);
    if (porta.isEmpty())
        return nome;
    // "X (COM3)" and "X (COM7)" both become "X (VCOM)", so a stored name still matches after the
    // system has given the device another port.
    return QString(nome).replace(porta, QStringLiteral("VCOM"));
}

// ---------------------------------------------------------------- discovery and I/O

TVORaUSBWinDeviceAPI::TVORaUSBWinDeviceAPI() = default;
TVORaUSBWinDeviceAPI::~TVORaUSBWinDeviceAPI()
{
    // Close throws when the channel reports an error, and an exception leaving a destructor would
    // end the program.
    try {
        Close();
    } catch (...) {
    }
}

void TVORaUSBWinDeviceAPI::DoLog(const QString& AMessage, bool Translate, bool AddTimeStamp)
{
    QString texto = Translate ? TranslateUnprintable(AMessage.toLatin1()) : AMessage;
    bool tratado = false;
    // The handler gets the text before the time stamp is added, and by setting tratado it stops
    // the write to LogFile.
    if (OnLog)
        OnLog(texto, tratado);
    if (tratado || LogFile.isEmpty())
        return;
    if (AddTimeStamp)
        texto = QStringLiteral("-- ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
            + QStringLiteral(" - ") + texto;
    QFile f(LogFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(texto.toUtf8() + '\n');
}

// Adds to the list without clearing it and returns how many devices were added. The class decides
// which path is taken: the printer node, the serial node or, for the class of all devices, a path
// built from the ids and the sysfs name.
int TVORaUSBWinDeviceAPI::FindUSBDevicesByGUID(const QString& AGUID, TVORaUSBWinDeviceList* ADeviceList,
                                               const QString& DeviceSufix)
{
    TVORaUSBWinDeviceList& l = lista(ADeviceList);
    const QString classe = AGUID.toLower();
    int n = 0;
    for (const UsbSysfsDispositivo& s : FSysfs.Listar()) {
        QString caminho;
        if (classe == kUsbClasseImpressora)
            caminho = s.NoImpressora;
        else if (classe == kUsbClasseSerial)
            caminho = s.NoSerial;
        else if (classe == kUsbClasseTodos)
            caminho = QStringLiteral("\\\\?\\usb#vid_%1&pid_%2#%3").arg(s.VendorID, s.ProductID, s.Nome);
        // Empty when the device has no node of the wanted class, or when the class is not one of
        // the three.
        if (caminho.isEmpty())
            continue;
        TVORaUSBWinDevice& d = l.New(s.VendorID, s.ProductID);
        d.ClassGUID = classe;
        d.DeviceInterface = caminho + DeviceSufix;
        // The sysfs name serves as the device's identity: it is the same in each class, which lets
        // FindUSBKnownDevices spot a device listed before.
        d.GUID = s.Nome.toLower();
        d.FrendlyName = QString(s.Fabricante + QLatin1Char(' ') + s.Produto).trimmed();
        // The node in brackets is what FindCOMPortInDeviceName and
        // DetectarTipoEProtocoloDispositivoUSB look for later, so its form must stay
        // "(/dev/ttyACM0)".
        if (classe == kUsbClasseSerial)
            d.FrendlyName = QString(d.FrendlyName + QStringLiteral(" (") + s.NoSerial + QLatin1Char(')')).trimmed();
        d.HardwareID = QStringLiteral("USB\\VID_%1&PID_%2").arg(s.VendorID.toUpper(), s.ProductID.toUpper());
        d.USBPort = s.Nome;
        ++n;
    }
    return n;
}

int TVORaUSBWinDeviceAPI::FindUSBPrinters(TVORaUSBWinDeviceList* ADeviceList)
{
    TVORaUSBWinDeviceList& l = lista(ADeviceList);
    l.Clear();
    // The order matters: devices with a printer or serial node come first, and the last pass adds
    // only known devices that are not in the list yet. These are then opened through libusb
    // instead of a node.
    int n = FindUSBDevicesByGUID(kUsbClasseImpressora, &l);
    n += FindUSBDevicesByGUID(kUsbClasseSerial, &l);
    n += FindUSBKnownDevices(&l);
    return n;
}

// Adds every USB device at the end of the list, then drops the new entries that are of the wrong
// kind, have no known vendor or were listed before. Entries already there are left alone.
int TVORaUSBWinDeviceAPI::FindUSBKnownDevices(TVORaUSBWinDeviceList* ADeviceList)
{
    TVORaUSBWinDeviceList& l = lista(ADeviceList);
    const int antes = l.Count();
    FindUSBDevicesByGUID(kUsbClasseTodos, &l);
    int i = antes;
    while (i < l.Count()) {
        TVORaUSBWinDevice& d = l[i];
        const bool tipoServe = HardwareType == TVORaUSBHardwareType::htUnknown || HardwareType == d.DeviceKind();
        // The search returns the first entry with this GUID. If entry 3 repeats entry 0, igual is
        // 0 and entry 3 goes; an entry that finds itself stays.
        const int igual = l.FindDeviceByGUID(d.GUID);
        if (tipoServe && !d.VendorName().isEmpty() && (igual < 0 || igual == i))
            ++i;
        else
            l.Delete(i);
    }
    return l.Count() - antes;
}

void TVORaUSBWinDeviceAPI::SetDeviceIndex(int i)
{
    if (i == FDeviceIndex)
        return;
    // The channel belongs to the device selected before, so it is closed before the selection
    // changes. Choosing the same index again keeps it open.
    Close();
    if (i < 0) {
        FDeviceIndex = -1;
        return;
    }
    if (i >= FDeviceList.Count())
        throw Erro(QStringLiteral("Dispositivo USB num: %1 não existe").arg(i));
    FDeviceIndex = i;
}

// Accepts a device name, nothing at all, or a path, each with or without the "USB:" prefix. A name
// is searched in the list, no text takes the first device, and a path starting with "/" or "\\" is
// opened without going through the list.
void TVORaUSBWinDeviceAPI::Connect(const QString& AInterfaceName)
{
    Close();
    QString resto = AInterfaceName.trimmed();
    if (resto.toUpper().startsWith(QLatin1String("USB")))
        resto = resto.mid(4);
    // A list that is already filled is used again; only an empty one starts a search.
    if (FDeviceList.Count() == 0)
        FindUSBPrinters();
    QString caminho;
    if (!resto.isEmpty() && !resto.startsWith(QLatin1String("\\\\")) && !resto.startsWith(QLatin1Char('/'))) {
        const int i = FDeviceList.FindDeviceByDescription(resto);
        if (i < 0)
            throw Erro(QStringLiteral("Erro, dispositivo [%1] não encontrado").arg(resto));
        SetDeviceIndex(i);
    } else if (resto.isEmpty()) {
        if (FDeviceList.Count() == 0)
            throw Erro(QStringLiteral("Nenhum dispositivo USB encontrado"));
        SetDeviceIndex(0);
    } else {
        // Clears the selection, as otherwise the path of the device chosen before would replace
        // the given one below.
        SetDeviceIndex(-1);
        caminho = resto;
    }
    if (FDeviceIndex >= 0)
        caminho = FDeviceList[FDeviceIndex].DeviceInterface;

    int erro = 0;
    if (caminho.startsWith(QLatin1Char('/'))) {
        FCanal = AbrirCanalNo(caminho, erro);
    } else {
        // "\\?\usb#vid_xxxx&pid_yyyy#<sysfs name>": the device by its place on the bus.
        FCanal = AbrirCanalLibusb(caminho.section(QLatin1Char('#'), -1), erro);
    }
    if (!FCanal) {
        throw Erro(QStringLiteral("Erro %1 ao abrir o Porta USB %2").arg(TextoErroUsb(erro), AInterfaceName));
    }
    FInterfaceName = AInterfaceName;
    // Bytes a former connection left unread never answer a request of this one.
    FInternalBuffer.Limpar();
}

void TVORaUSBWinDeviceAPI::Close()
{
    if (!FCanal)
        return;
    const int erro = FCanal->Fechar();
    // The error text has to be fetched while the channel still exists.
    const QString texto = FCanal->TextoErro(erro);
    // The channel and its name are cleared before the throw, so the object counts as closed even
    // when closing failed, and a second Close does nothing.
    FCanal.reset();
    const QString nome = FInterfaceName;
    FInterfaceName.clear();
    if (erro != 0)
        throw Erro(QStringLiteral("Erro %1 ao fechar a Porta USB %2").arg(texto, nome));
}

void TVORaUSBWinDeviceAPI::Purge()
{
    DoLog(QStringLiteral("Purge"));
    if (!FCanal)
        return;
    DoLog(QStringLiteral("  RX"));
    FCanal->Purgar(true, false);
    // Writes here finish before SendData returns: no write is pending, and what the device has
    // taken but not yet printed must not be thrown away by a query that follows it.
    DoLog(QStringLiteral("  TX"));
}

// An ATimeout of 0 means the TimeOut property, here and in the receiving methods. Any error
// throws, so a normal return means that the channel reported none.
qint64 TVORaUSBWinDeviceAPI::SendData(const QByteArray& AData, int ATimeout)
{
    if (!FCanal)
        throw Erro(QStringLiteral("Dispositivo USB não está aberto"));
    const int tempo = ATimeout == 0 ? TimeOut : ATimeout;
    int erro = 0;
    const qint64 n = FCanal->Escrever(AData, tempo, erro);
    if (erro == ETIMEDOUT) {
        // Discards the output that is still waiting after the time-out, so that the rest of a
        // failed send does not precede the next one.
        FCanal->Purgar(false, true);
        throw Erro(QStringLiteral("Erro %1, ao enviar %2 bytes para USB").arg(QStringLiteral("TimeOut")).arg(AData.size()));
    }
    if (erro != 0)
        throw Erro(QStringLiteral("Erro %1, ao enviar %2 bytes para USB").arg(FCanal->TextoErro(erro)).arg(AData.size()));
    return n;
}

// Does one read of at most 1024 bytes. A read error is logged but not thrown, so an empty result
// stands for a time-out as well as an error, and only the log tells them apart.
QByteArray TVORaUSBWinDeviceAPI::ReceivePacket(int ATimeOut)
{
    if (!FCanal)
        throw Erro(QStringLiteral("Dispositivo USB não está aberto"));
    const int tempo = ATimeOut == 0 ? TimeOut : ATimeOut;
    DoLog(QStringLiteral("ReceivePacket: TimeOut: ") + QString::number(tempo));
    int erro = 0;
    const QByteArray r = FCanal->Ler(1024, tempo, erro);
    DoLog(QStringLiteral("  ReadFile: Err: ") + QString::number(erro));
    if (r.isEmpty() && erro == 0)
        DoLog(QStringLiteral("  ReadFile: TimeOut"));
    DoLog(QStringLiteral("  Err: ") + QString::number(erro) + QStringLiteral(", BytesReaded: ") + QString::number(r.size()));
    if (!r.isEmpty())
        DoLog(QStringLiteral("  Buffer Lido: ") + TranslateUnprintable(r));
    return r;
}

QByteArray TVORaUSBWinDeviceAPI::ReceiveNumBytes(int BytesToRead, int ATimeout)
{
    if (BytesToRead <= 0)
        return {};
    const int tempo = ATimeout == 0 ? TimeOut : ATimeout;
    DoLog(QStringLiteral("ReceiveNumBytes: BytesToRead: ") + QString::number(BytesToRead) + QStringLiteral(", TimeOut: ")
          + QString::number(tempo));
    // The buffer fetches more data through this function and passes the wait for each read as t.
    return FInternalBuffer.PorQuantidade(BytesToRead, tempo, [this](int t) { return ReceivePacket(t); });
}

QByteArray TVORaUSBWinDeviceAPI::ReceiveTerminated(const QByteArray& ATerminator, int ATimeOut)
{
    if (ATerminator.isEmpty())
        return {};
    const int tempo = ATimeOut == 0 ? TimeOut : ATimeOut;
    DoLog(QStringLiteral("ReceiveTerminated: Terminator: ") + TranslateUnprintable(ATerminator)
          + QStringLiteral(", TimeOut: ") + QString::number(tempo));
    return FInternalBuffer.AteTerminador(ATerminator, tempo, [this](int t) { return ReceivePacket(t); });
}

// Returns the index of the first listed device that fits the port and fills both outputs from it.
// With no match it returns -1 and leaves the outputs as the caller set them.
int TVORaUSBWinDeviceAPI::DetectarTipoEProtocoloDispositivoUSB(const QString& APorta,
                                                               TVORaUSBHardwareType& TipoHardware, int& ProtocoloVORa)
{
    if (FDeviceList.Count() == 0)
        FindUSBPrinters();
    const QString u = APorta.toUpper();
    const bool serial = u.startsWith(QLatin1String("COM")) || APorta.startsWith(QLatin1String("/dev/tty"));
    for (int i = 0; i < FDeviceList.Count(); ++i) {
        TVORaUSBWinDevice& d = FDeviceList[i];
        bool casa = false;
        // The brackets make the port match as a whole: "COM1" is not found in "(COM10)". Both
        // sides are in upper case, so "/dev/ttyACM0" is compared as "/DEV/TTYACM0".
        if (serial)
            casa = d.FrendlyName.toUpper().contains(QLatin1Char('(') + u + QLatin1Char(')'));
        else if (u.startsWith(QLatin1String("USB")))
            casa = DeviceNameWithoutCOMPort(d.DeviceName())
                       .toUpper()
                       .startsWith(DeviceNameWithoutCOMPort(APorta.mid(4)).toUpper());
        else if (u.startsWith(QLatin1String("\\\\?")) || APorta.startsWith(QLatin1Char('/')))
            casa = d.DeviceInterface.toUpper().startsWith(u);
        if (!casa)
            continue;
        TipoHardware = d.DeviceKind();
        ProtocoloVORa = d.VORaProtocol();
        return i;
    }
    return -1;
}

// ---------------------------------------------------------------- driver

TVORaDeviceWinUSB::TVORaDeviceWinUSB(TVORaDevice* owner)
    : TVORaDeviceClass(owner)
    , fsWinUSB(std::make_unique<TVORaUSBWinDeviceAPI>())
{
    // Discovery and USB I/O write into the device's own log.
    fsWinUSB->OnLog = [this](const QString& texto, bool& tratado) {
        GravaLog(texto);
        // Marks the text as handled, so DoLog does not write it to LogFile as well.
        tratado = true;
    };
}

// Destroying fsWinUSB closes a channel that is still open and ignores an error in doing so.
TVORaDeviceWinUSB::~TVORaDeviceWinUSB() = default;

void TVORaDeviceWinUSB::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    fsWinUSB->Connect(APorta);
    // Set once the port is open, this becomes the wait for every later call that passes 0, such as
    // the sends in EnviaString.
    fsWinUSB->TimeOut = ATimeOutMilissegundos;
}

void TVORaDeviceWinUSB::Desconectar(bool IgnorarErros)
{
    TVORaDeviceClass::Desconectar(IgnorarErros);
    fsWinUSB->Close();
}

void TVORaDeviceWinUSB::EnviaString(const QByteArray& AString)
{
    GravaLog(QStringLiteral("  TVORaDeviceWinUSB.EnviaString"));
    // Each part is a send of its own with its own wait; an error throws, and the parts after it
    // are not sent.
    EnviarEmPartes(AString, [this](const QByteArray& parte) { fsWinUSB->SendData(parte, 0); });
}

// A byte count takes precedence over the terminator. With neither, the result is whatever one read
// brings, and that read goes past the internal buffer.
QByteArray TVORaDeviceWinUSB::LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador)
{
    if (NumBytes > 0)
        return fsWinUSB->ReceiveNumBytes(NumBytes, ATimeOutMilissegundos);
    if (!Terminador.isEmpty())
        return fsWinUSB->ReceiveTerminated(Terminador, ATimeOutMilissegundos);
    return fsWinUSB->ReceivePacket(ATimeOutMilissegundos);
}

void TVORaDeviceWinUSB::AcharPortasUSB(QStringList& AStringList)
{
    GravaLog(QStringLiteral("AcharPortasUSB"));
    // Rebuilds the device list, so indexes obtained earlier may no longer point to the same
    // device.
    fsWinUSB->FindUSBPrinters();
    // The names have the form that Connect accepts, such as "USB:Epson, TM-T20".
    for (int i = 0; i < fsWinUSB->DeviceList().Count(); ++i)
        AStringList.append(QStringLiteral("USB:") + fsWinUSB->DeviceList()[i].DeviceName());
}

int TVORaDeviceWinUSB::DetectarTipoEProtocoloDispositivoUSB(const QString& APorta, TVORaUSBHardwareType& TipoHardware,
                                                            int& ProtocoloVORa)
{
    return fsWinUSB->DetectarTipoEProtocoloDispositivoUSB(APorta, TipoHardware, ProtocoloVORa);
}

} // namespace quorel
