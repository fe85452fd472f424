/*
 * Turns tagged text into printer bytes, sends them through one device and remembers the style,
 * alignment and page mode the printer should be in. Text gathers in a buffer; Imprimir joins it,
 * encodes it, has its tags translated by the current command set and passes the bytes to
 * EnviarStringDevice, which opens the port and adds the initialisation when needed. Direct
 * commands go through ImprimirCmd, which prints the waiting buffer first so that the order on
 * paper holds. Queries run inside an AberturaConsulta, which puts the port back as it was.
 * Printing needs Ativar first, unless ControlePorta is set.
 */
#include "devices/printer/posprinter.h"

#include "base/textcodec.h"
#include "devices/ports/hooktransport.h"
#include "devices/ports/usbdriver.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorel {

// ---------------------------------------------------------------- buffer

void TVORaPosBuffer::Add(const QString& linha)
{
    // Stored before mudou() runs, so whatever reacts to the change already counts the new line.
    m_linhas.append(linha);
    mudou();
}

void TVORaPosBuffer::AddStrings(const QStringList& linhas)
{
    // The whole list counts as one change, so a buffer limit is checked once after the last line
    // and not in the middle of the list.
    m_linhas.append(linhas);
    mudou();
}

void TVORaPosBuffer::Clear()
{
    // An already empty buffer reports no change, which spares listeners a pointless call when
    // Imprimir clears it on each print.
    if (m_linhas.isEmpty())
        return;
    m_linhas.clear();
    mudou();
}

void TVORaPosBuffer::Assign(const QStringList& linhas)
{
    m_linhas = linhas;
    mudou();
}

// ---------------------------------------------------------------- helpers

namespace {

// Milliseconds the calling thread sleeps after a drawer or cut command, so AbrirGaveta and
// CortarPapel block for at least this long.
constexpr int kPausaComandoMs = 500;

QString simNao(bool v) { return v ? QStringLiteral("SIM") : QStringLiteral("NAO"); }

// Value of a setting block; `ok` false when the content is not a number.
int inteiro(const QByteArray& conteudo, bool* ok)
{
    // Blanks around the number are accepted, so " 5 " reads as 5. On failure the result is 0,
    // which is why callers must look at ok and not at the value.
    return conteudo.trimmed().toInt(ok);
}

// "0", "1" (any number), "True", "False": the boolean texts the setting blocks accept.
bool booleano(const QByteArray& conteudo, bool* ok)
{
    // The number is tried before the words, so "2" is true and "0" is false, and the lower-casing
    // makes "TRUE" and "True" equal.
    const QByteArray c = conteudo.trimmed().toLower();
    bool num = false;
    const int n = c.toInt(&num);
    *ok = true;
    if (num)
        return n != 0;
    if (c == "true")
        return true;
    if (c == "false")
        return false;
    *ok = false;
    // This false only fills the return value; ok is what tells an unreadable text from a real
    // "false".
    return false;
}

QByteArray soDigitos(const QByteArray& s)
{
    QByteArray r;
    r.reserve(s.size());
    for (char c : s)
        if (c >= '0' && c <= '9')
            r.append(c);
    return r;
}

// The test receives each byte as 0 to 255, so a condition such as ch < 128 really rejects the
// upper half of the code page. Rejected bytes are dropped, not replaced.
QByteArray filtrar(const QByteArray& s, bool (*aceita)(unsigned char))
{
    QByteArray r;
    r.reserve(s.size());
    for (char c : s)
        if (aceita(static_cast<unsigned char>(c)))
            r.append(c);
    return r;
}

// Brings a number to exactly tamanho digits: short ones get zeros on the left, long ones lose
// digits on the right. With 7, "123" becomes "0000123"; with 12, a 13-digit EAN loses its last
// digit, which is the check digit.
QByteArray digitosAjustados(const QByteArray& s, int tamanho)
{
    QByteArray d = soDigitos(s);
    if (d.size() < tamanho)
        d.prepend(QByteArray(tamanho - d.size(), '0'));
    d.truncate(tamanho);
    return d;
}

// Accented Latin letters become their plain letter; everything else is kept.
QString tirarAcentos(const QString& texto)
{
    // The first pass only looks for a character from 0xC0 up, so plain text is returned without
    // building a new string.
    bool temAcento = false;
    for (QChar c : texto)
        if (c.unicode() >= 0xC0) {
            temAcento = true;
            break;
        }
    if (!temAcento)
        return texto;
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // Only the Latin letters between 0xC0 and 0x24F are candidates; characters outside that
        // range are copied untouched.
        if (c.unicode() < 0xC0 || c.unicode() > 0x24F) {
            r.append(c);
            continue;
        }
        // Decomposition splits "é" into "e" and a combining accent, and the first part is kept
        // when it is ASCII. A letter with no decomposition, such as "ß", comes back as one
        // character and stays as it was.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        if (d.size() > 1 && d.at(0).unicode() < 0x80)
            r.append(d.at(0));
        else
            r.append(c);
    }
    return r;
}

// Tags that turn one style on or off: the command set builds the bytes and the printer
// remembers the style.
struct TagFonte {
    TagPos tag;
    TVORaPosTipoFonte tipo;
    bool ligar;
};

// FonteA and FonteB share the single flag ftFonteB, so choosing font A means turning that flag
// off. A row added here is enough for both the bytes and the remembered style.
constexpr TagFonte cTagsFonte[] = {
    {TagPos::LigaExpandido, TVORaPosTipoFonte::ftExpandido, true},
    {TagPos::DesligaExpandido, TVORaPosTipoFonte::ftExpandido, false},
    {TagPos::LigaAlturaDupla, TVORaPosTipoFonte::ftAlturaDupla, true},
    {TagPos::DesligaAlturaDupla, TVORaPosTipoFonte::ftAlturaDupla, false},
    {TagPos::LigaNegrito, TVORaPosTipoFonte::ftNegrito, true},
    {TagPos::DesligaNegrito, TVORaPosTipoFonte::ftNegrito, false},
    {TagPos::LigaSublinhado, TVORaPosTipoFonte::ftSublinhado, true},
    {TagPos::DesligaSublinhado, TVORaPosTipoFonte::ftSublinhado, false},
    {TagPos::LigaCondensado, TVORaPosTipoFonte::ftCondensado, true},
    {TagPos::DesligaCondensado, TVORaPosTipoFonte::ftCondensado, false},
    {TagPos::LigaItalico, TVORaPosTipoFonte::ftItalico, true},
    {TagPos::DesligaItalico, TVORaPosTipoFonte::ftItalico, false},
    {TagPos::FonteA, TVORaPosTipoFonte::ftFonteB, false},
    {TagPos::FonteB, TVORaPosTipoFonte::ftFonteB, true},
    {TagPos::LigaInvertido, TVORaPosTipoFonte::ftInvertido, true},
    {TagPos::DesligaInvertido, TVORaPosTipoFonte::ftInvertido, false},
};

// Row of cTagsFonte by tag number (-1: not a style tag); every tag of a receipt is looked up.
constexpr auto cLinhaTagFonte = [] {
    // Built at compile time and indexed directly by tag number, hence one place more than Total.
    // The entries are signed 8-bit row numbers, so the table can grow to 128 rows before they stop
    // fitting. If two rows had the same tag, the later one would win.
    std::array<std::int8_t, int(TagPos::Total) + 1> linha {};
    linha.fill(-1);
    for (std::size_t i = 0; i < std::size(cTagsFonte); ++i)
        linha[std::size_t(cTagsFonte[i].tag)] = std::int8_t(i);
    return linha;
}();

// Returns null for a tag that is not a style. The range check matters because the id is cast from
// a tag's sequence number and need not be a value of the enum.
const TagFonte* tagFonte(TagPos id)
{
    const int n = int(id);
    if (n < 0 || n >= int(cLinhaTagFonte.size()) || cLinhaTagFonte[std::size_t(n)] < 0)
        return nullptr;
    return &cTagsFonte[std::size_t(cLinhaTagFonte[std::size_t(n)])];
}

// Setting blocks: the content, a number or a boolean text, goes into the printer's settings
// and nothing prints. A content that does not read leaves the setting as it was.
struct TagAjuste {
    TagPos tag;
    bool booleano; // read with booleano(), else with inteiro()
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // printer as an argument.
    void (*definir)(TVORaPosPrinter& p, int v);
};

// LogoImprimir is stored inverted: a true content sets IgnorarLogo to false. Settings cast to
// std::uint8_t keep only the low byte, so 300 would be stored as 44.
const TagAjuste cTagsAjuste[] = {
    {TagPos::BarraMostrar, true, [](TVORaPosPrinter& p, int v) { p.ConfigBarras.MostrarCodigo = v != 0; }},
    {TagPos::BarraLargura, false, [](TVORaPosPrinter& p, int v) { p.ConfigBarras.LarguraLinha = v; }},
    {TagPos::BarraAltura, false, [](TVORaPosPrinter& p, int v) { p.ConfigBarras.Altura = v; }},
    {TagPos::QRCodeTipo, false, [](TVORaPosPrinter& p, int v) { p.ConfigQRCode.setTipo(v); }},
    {TagPos::QRCodeLargura, false, [](TVORaPosPrinter& p, int v) { p.ConfigQRCode.setLarguraModulo(v); }},
    {TagPos::QRCodeError, false, [](TVORaPosPrinter& p, int v) { p.ConfigQRCode.setErrorLevel(v); }},
    {TagPos::MPEsquerda, false, [](TVORaPosPrinter& p, int v) { p.ConfigModoPagina.Esquerda = v; }},
    {TagPos::MPTopo, false, [](TVORaPosPrinter& p, int v) { p.ConfigModoPagina.Topo = v; }},
    {TagPos::MPLargura, false, [](TVORaPosPrinter& p, int v) { p.ConfigModoPagina.Largura = v; }},
    {TagPos::MPAltura, false, [](TVORaPosPrinter& p, int v) { p.ConfigModoPagina.Altura = v; }},
    {TagPos::MPEspaco, false,
     [](TVORaPosPrinter& p, int v) { p.ConfigModoPagina.EspacoEntreLinhas = std::uint8_t(v); }},
    {TagPos::LogoImprimir, true, [](TVORaPosPrinter& p, int v) { p.ConfigLogo.IgnorarLogo = v == 0; }},
    {TagPos::LogoKC1, false, [](TVORaPosPrinter& p, int v) { p.ConfigLogo.KeyCode1 = std::uint8_t(v); }},
    {TagPos::LogoKC2, false, [](TVORaPosPrinter& p, int v) { p.ConfigLogo.KeyCode2 = std::uint8_t(v); }},
    {TagPos::LogoFatorX, false, [](TVORaPosPrinter& p, int v) { p.ConfigLogo.FatorX = std::uint8_t(v); }},
    {TagPos::LogoFatorY, false, [](TVORaPosPrinter& p, int v) { p.ConfigLogo.FatorY = std::uint8_t(v); }},
};

const TagAjuste* tagAjuste(TagPos id)
{
    for (const TagAjuste& t : cTagsAjuste)
        if (t.tag == id)
            return &t;
    return nullptr;
}

} // namespace

// A query opens the printer (and its port, when the port is opened only to send) and leaves
// both as it found them, whatever the query ends in.
class TVORaPosPrinter::AberturaConsulta {
public:
    // A query may run another one inside it (a status reading asks for the identity to know
    // whether a cheque unit exists): only the outermost opening restores the port, or the
    // inner one would close it under the outer query.
    explicit AberturaConsulta(TVORaPosPrinter& p)
        : m_p(p)
        , m_eraAtivo(p.m_ativo)
        , m_externa(p.m_consultasAbertas == 0)
    {
        // Counted before Ativar, because Configurar runs inside it and may start a query of its
        // own, which must see that it is not the outermost one.
        ++m_p.m_consultasAbertas;
        try {
            p.Ativar();
            // An active printer can still have a closed port, since with ControlePorta each send
            // closes it, so the port is checked apart from Ativar.
            if (!p.m_device->Ativo())
                p.m_device->Ativar();
        } catch (...) {
            // The destructor does not run when a constructor throws, so the count and the port
            // have to be put back by hand here.
            restaurar();
            throw;
        }
    }
    ~AberturaConsulta() { restaurar(); }
    AberturaConsulta(const AberturaConsulta&) = delete;
    AberturaConsulta& operator=(const AberturaConsulta&) = delete;

private:
    void restaurar() noexcept
    {
        if (m_restaurada)
            return;
        m_restaurada = true;
        --m_p.m_consultasAbertas;
        // An inner query only lowers the count; the port stays open for the query around it.
        if (!m_externa)
            return;
        try {
            // A printer that was inactive is deactivated completely. One that was active with
            // ControlePorta only has its port closed, and one that keeps its port open is left
            // alone. Errors are swallowed because this also runs from a destructor.
            if (!m_eraAtivo)
                m_p.Desativar();
            else if (m_p.ControlePorta)
                m_p.m_device->Desativar();
        } catch (...) {
        }
    }
    TVORaPosPrinter& m_p;
    // Read in the initialiser list, before Ativar changes it, so it holds the state to go back to.
    bool m_eraAtivo;
    bool m_externa;
    bool m_restaurada = false;
};

// ---------------------------------------------------------------- life cycle

TVORaPosPrinter::TVORaPosPrinter()
    : m_device(std::make_unique<TVORaDevice>())
{
    m_device->SetTimeOutMilissegundos(300);
    m_device->WinUSB().HardwareType = TVORaUSBHardwareType::htPOSPrinter;
    // Gives m_cmd a valid command set from the start, so the rest of the class uses it without
    // testing for null.
    criarCommandSet(TVORaPosPrinterModelo::ppTexto);
    preencherTagsPosPrinter(m_tags);
    // The handlers capture this, so the object must stay at the same address. They read m_cmd when
    // called, so they follow a later change of model without being set again.
    m_tags.OnTraduzirTag = [this](const TVORaTag& t) { return traduzirTag(t); };
    m_tags.OnTraduzirTagBloco = [this](const TVORaTag& t, const QByteArray& c) { return traduzirTagBloco(t, c); };
    m_tags.OnAdicionarBlocoResposta = [this](const QByteArray& p) { m_cmd->AdicionarBlocoResposta(p); };
    m_buffer.OnChange = [this] { bufferMudou(); };
    // Remembers the send handler as it is at construction. It is put back when the printer leaves
    // an external model, replacing whatever handler is set at that moment.
    m_enviarPadrao = OnEnviarStringDevice;
}

TVORaPosPrinter::~TVORaPosPrinter()
{
    // Detached first so that no buffer change can start a print during destruction.
    m_buffer.OnChange = nullptr;
    try {
        // The port is closed while the hook still exists, because on a DLL port the closing goes
        // through the hook's Close. liberarHook comes after it for that reason.
        if (m_device->Ativo())
            m_device->Desativar();
    } catch (...) {
    }
    liberarHook();
}

void TVORaPosPrinter::criarCommandSet(TVORaPosPrinterModelo modelo)
{
    // The quorel:: prefix picks the free factory function, since the member of the same name would
    // hide it. The assignment destroys the previous command set, so m_cmd must be pointed at the
    // new one straight away.
    m_proprio = quorel::criarCommandSet(modelo, this);
    m_cmd = m_proprio.get();
    m_modelo = modelo;
}

void TVORaPosPrinter::setModelo(TVORaPosPrinterModelo modelo)
{
    if (modelo == m_modelo)
        return;
    // The port is closed while the old command set is still in place, and the next Ativar
    // configures the new one.
    Desativar();
    GravarLog(QStringLiteral("SetModelo(") + nomeModelo(modelo) + QLatin1Char(')'), false, true);
    if (modelo == TVORaPosPrinterModelo::ppExterno) {
        // Thrown before anything is replaced, so the old model and command set remain, although
        // the printer is already inactive by then.
        if (!m_externo)
            throw EPosPrinterException(QStringLiteral("Nenhum Modelo Externo atribuído"));
        m_proprio.reset();
        m_cmd = m_externo;
        m_modelo = modelo;
        return;
    }
    if (m_modelo == TVORaPosPrinterModelo::ppExterno)
        OnEnviarStringDevice = m_enviarPadrao;
    criarCommandSet(modelo);
}

void TVORaPosPrinter::setModeloExterno(TVORaPosPrinterClass* externo)
{
    // An object that is already held returns at once, even if setModelo has chosen another model
    // since; setModelo(ppExterno) selects it again.
    if (externo == m_externo)
        return;
    GravarLog(QStringLiteral("SetModeloExterno()"), false, true);
    if (!externo) {
        // Removing the external object while it is in use falls back to ppTexto, so m_cmd does not
        // keep pointing at an object its owner may destroy.
        m_externo = nullptr;
        if (m_modelo == TVORaPosPrinterModelo::ppExterno) {
            OnEnviarStringDevice = m_enviarPadrao;
            criarCommandSet(TVORaPosPrinterModelo::ppTexto);
        }
        return;
    }
    // Only command sets made by criarCommandSet are owned here. The external one is never deleted
    // by the printer, so the caller has to keep it alive while it is assigned.
    m_proprio.reset();
    m_externo = externo;
    // An external command set that already names a printer keeps it; only an empty pointer is
    // filled in.
    if (!m_externo->PosPrinter)
        m_externo->PosPrinter = this;
    m_cmd = m_externo;
    m_modelo = TVORaPosPrinterModelo::ppExterno;
    m_externo->Configurar();
}

// ---------------------------------------------------------------- activation

void TVORaPosPrinter::Ativar()
{
    if (m_ativo)
        return;
    if (logAtivo()) {
        const QString traco(80, QLatin1Char('-'));
        QString bloco = QStringLiteral("\r\n") + traco + QStringLiteral("\r\nATIVAR - ")
            + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz"))
            + QStringLiteral("\r\n  - Modelo.: ") + m_cmd->ModeloStr + QStringLiteral("\r\n  - TimeOut: ")
            + QString::number(m_device->TimeOutMilissegundos()) + QStringLiteral(" milissegundos")
            + QStringLiteral("\r\n  - Porta..: ") + m_device->Porta() + QStringLiteral("\r\n  - Tipo...: ")
            + NomeDeviceType(m_device->DeviceType()).mid(2);
        if (m_device->IsSerialPort())
            bloco += QStringLiteral("\r\n  - Params.: ") + m_device->DeviceToString(false);
        bloco += QStringLiteral("\r\n") + traco;
        GravarLog(bloco);
    }
    // The hook is chosen before the device opens, because on a DLL port the opening already runs
    // through the hook's handlers.
    if (m_device->IsDLLPort())
        escolherHook();
    else
        liberarHook();
    // This check and escolherHook may both call setModelo. That works here because m_ativo is
    // still false, so the Desativar inside setModelo returns without doing anything.
    verificarDispositivoUsb();
    m_device->Ativar();
    // Set before Configurar so that a command set sending or querying from there finds the printer
    // active, and a nested Ativar returns at once.
    m_ativo = true;
    m_cmd->Configurar();
    // Cleared after Configurar, so the first print still gets the initialisation in front even if
    // the configuration has sent something.
    m_inicializada = false;
    // -2 means not asked yet, -1 that the printer could not be asked, and other values are its
    // answer.
    m_temGuilhotina = m_temCheque = m_temAutenticacao = m_temMICR = -2;
}

void TVORaPosPrinter::escolherHook()
{
    const QString porta = m_device->Porta();
    // The brand is the text after the first colon, trimmed and in upper case: a port "X: abc "
    // gives "ABC".
    const qsizetype doisPontos = porta.indexOf(QLatin1Char(':'));
    QString marca = doisPontos < 0 ? QString() : porta.mid(doisPontos + 1).trimmed().toUpper();
    if (marca.isEmpty()) {
        // Without a brand in the port name, the first registered hook that reports it can start is
        // taken.
        for (const TVORaPosPrinterHookClass& c : HooksRegistrados())
            if (c.CanInitilize()) {
                marca = c.Brand;
                break;
            }
        if (marca.isEmpty())
            throw EPosPrinterException(QStringLiteral("Nenhuma biblioteca de modo USB encontrada"));
    }
    // The same brand keeps its loaded hook, so activating again does not start the library a
    // second time.
    if (m_hook && m_marcaHook == marca)
        return;
    liberarHook();
    const TVORaPosPrinterHookClass* classe = nullptr;
    // The loop has no break, so of two hooks registered for one brand the last is used. The old
    // hook is already released here, so an unknown brand leaves the printer with none.
    for (const TVORaPosPrinterHookClass& c : HooksRegistrados())
        if (c.Brand == marca)
            classe = &c;
    if (!classe)
        throw EPosPrinterException(QStringLiteral("Marca ") + marca + QStringLiteral(", não tem suporte em modo USB"));
    std::unique_ptr<TVORaPosPrinterHook> hook = classe->Criar();
    // The hook dictates the model. It is still held locally here, so if Init throws it is
    // destroyed and no handler has been attached to the device.
    setModelo(hook->PosPrinterModel);
    hook->Init();
    m_hook = std::move(hook);
    m_marcaHook = marca;
    // The handlers keep this raw pointer, which is good only while m_hook owns the object;
    // liberarHook has to detach them before it destroys the hook.
    TVORaPosPrinterHook* h = m_hook.get();
    m_device->HookAtivar = [h](const QString& APort, const QString&) { h->Open(APort); };
    m_device->HookDesativar = [h](const QString&) { h->Close(); };
    m_device->HookEnviaString = [h](const QByteArray& cmd) { h->WriteData(cmd); };
    m_device->HookLeString = [h](int NumBytes, int ATimeOut, QByteArray& Retorno) { Retorno = h->ReadData(NumBytes, ATimeOut); };
}

void TVORaPosPrinter::liberarHook()
{
    if (!m_hook)
        return;
    // Detached before Shutdown and reset, so the device cannot call into a hook that is closing or
    // gone.
    m_device->HookAtivar = nullptr;
    m_device->HookDesativar = nullptr;
    m_device->HookEnviaString = nullptr;
    m_device->HookLeString = nullptr;
    try {
        m_hook->Shutdown();
    } catch (...) {
        // the library's own closing errors are of no use once the printer leaves it
    }
    m_hook.reset();
    m_marcaHook.clear();
}

void TVORaPosPrinter::verificarDispositivoUsb()
{
    auto tipo = TVORaUSBHardwareType::htUnknown;
    int protocolo = 0;
    m_device->DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    // An unknown type is accepted, so ports where nothing is detected pass; only a device
    // positively identified as something else is refused.
    if (tipo != TVORaUSBHardwareType::htUnknown && tipo != TVORaUSBHardwareType::htPOSPrinter)
        throw EPosPrinterException(QStringLiteral("Porta: ") + m_device->Porta()
                                   + QStringLiteral(" não está conectada a uma Impressora"));
    // The protocol number is used directly as a model number. 0 leaves the model alone, and
    // ppExterno and above are refused because an external model needs an object that a number
    // cannot supply.
    if (protocolo > 0 && protocolo < int(TVORaPosPrinterModelo::ppExterno))
        setModelo(TVORaPosPrinterModelo(protocolo));
}

void TVORaPosPrinter::Desativar()
{
    if (!m_ativo)
        return;
    if (logAtivo()) {
        const QString traco(80, QLatin1Char('-'));
        GravarLog(QStringLiteral("\r\n") + traco + QStringLiteral("\r\nDESATIVAR - ")
                  + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral("\r\n")
                  + traco);
    }
    // The device closes before the flags change, so if closing throws, the printer still counts as
    // active.
    m_device->Desativar();
    m_ativo = false;
    m_inicializada = false;
    // The capabilities are forgotten, since another printer may be on the port at the next
    // activation.
    m_temGuilhotina = m_temCheque = m_temAutenticacao = m_temMICR = -2;
}

// ---------------------------------------------------------------- print pipeline

QByteArray TVORaPosPrinter::CodificarPaginaDeCodigo(const QString& texto) const
{
    switch (PaginaDeCodigo) {
    // With no code page chosen, accents are removed so that "ção" goes out as "cao" instead of
    // bytes the printer could show as other characters.
    case TVORaPosPaginaCodigo::pcNone: return paraAnsi(tirarAcentos(texto));
    case TVORaPosPaginaCodigo::pc437: return codificar(texto, "cp437");
    case TVORaPosPaginaCodigo::pc850: return codificar(texto, "cp850");
    case TVORaPosPaginaCodigo::pc852: return codificar(texto, "cp852");
    case TVORaPosPaginaCodigo::pc860: return codificar(texto, "cp860");
    case TVORaPosPaginaCodigo::pcUTF8: return codificar(texto, "utf-8");
    case TVORaPosPaginaCodigo::pc1252: return codificar(texto, "windows-1252");
    }
    return paraAnsi(texto);
}

QByteArray TVORaPosPrinter::DecodificarTagsFormatacao(const QByteArray& texto)
{
    // The command set edits the text in place, once before and once after the tags are translated,
    // so it works on a copy and the caller's bytes stay as they were.
    QByteArray t = texto;
    m_cmd->AntesDecodificar(t);
    t = m_tags.DecodificarTagsFormatacao(t);
    m_cmd->DepoisDecodificar(t);
    return t;
}

void TVORaPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags, bool CodificarPagina,
                               int Copias)
{
    QString texto;
    try {
        // With ControlePorta the printer may be activated on demand; otherwise printing while
        // inactive is an error.
        if (!ControlePorta && !m_ativo)
            throw EPosPrinterException(QStringLiteral("Não está Ativo"));
        if (!m_ativo)
            Ativar();
        if (VerificarImpressora) {
            // Asks only once, so a failed reading is not repeated before each print. The tests
            // below go in order and the first match is reported: with the cover open and no paper,
            // the message is about the cover.
            const TVORaPosPrinterStatus st = LerStatusImpressora(1);
            using S = TVORaPosTipoStatus;
            if (st.contem(S::stTampaAberta))
                throw EPosPrinterException(QStringLiteral("Impressora com Tampa Aberta"));
            if (st.contem(S::stSemPapel))
                throw EPosPrinterException(QStringLiteral("Impressora Sem Papel"));
            if (st.contem(S::stOffLine))
                throw EPosPrinterException(QStringLiteral("Impressora Desligada"));
            if (st.contem(S::stErro))
                throw EPosPrinterException(QStringLiteral("Impressora em Erro"));
        }
        // The join puts breaks between the lines but none after the last, so lines "A" and "B"
        // followed by AString "C" print as "A" and "BC".
        if (!m_buffer.isEmpty())
            texto = m_buffer.Linhas().join(QString::fromLatin1(m_cmd->Cmd.PuloDeLinha));
        // Emptied before anything is sent, so an error further on does not leave the lines to be
        // printed again. When bufferMudou started this print, the change reported here finds zero
        // lines and starts no other.
        m_buffer.Clear();
    } catch (...) {
        // A print refused by the checks also discards its lines, or they would come out in front
        // of the next receipt.
        m_buffer.Clear();
        throw;
    }
    texto += AString;

    if (logAtivo()) {
        GravarLog(QStringLiteral("Imprimir, Copias:") + QString::number(Copias) + QStringLiteral(", DecodificarTags:")
                      + simNao(DecodificarTags) + QStringLiteral(", TraduzirTags:") + simNao(TraduzirTags()),
                  false, true);
        GravarLog(texto, true);
    }

    // Encoding comes before the tags are translated, so the command bytes the tags produce never
    // pass through the text codec.
    QByteArray bytes = CodificarPagina ? CodificarPaginaDeCodigo(texto) : paraAnsi(texto);

    const QByteArray& pl = m_cmd->Cmd.PuloDeLinha;
    if (bytes.contains('\r') || (pl != "\n" && bytes.contains('\n'))) {
        if (pl != "\r\n")
            bytes.replace("\r\n", pl);
        if (pl != "\r")
            bytes.replace('\r', pl);
        if (pl != "\n")
            bytes.replace('\n', pl);
    }
    // Added before the tags are decoded, so the command set's steps before and after decoding see
    // this break with the rest of the text.
    if (PulaLinha)
        bytes += pl;
    if (DecodificarTags)
        bytes = DecodificarTagsFormatacao(bytes);

    // The tags are translated once and the same bytes are sent for each copy. Zero copies send
    // nothing, but the buffer has been emptied and the tags have already changed the remembered
    // style.
    for (int i = 0; i < Copias; ++i)
        EnviarStringDevice(bytes);
}

void TVORaPosPrinter::EnviarStringDevice(const QByteArray& bytes)
{
    // Returns before the port guard exists, so an empty command neither opens nor closes the port.
    if (bytes.isEmpty())
        return;
    struct FechaPorta {
        TVORaPosPrinter& p;
        ~FechaPorta()
        {
            // Runs on each way out, including an exception and the early return for a handler that
            // took the bytes. Closing errors are swallowed because a destructor that throws during
            // another exception would end the program.
            if (!p.ControlePorta)
                return;
            p.GravarLog(QStringLiteral("Desativando a porta: ") + p.m_device->Porta(), false, true);
            try {
                p.m_device->Desativar();
            } catch (...) {
            }
            // Outside serial ports, closing also forgets the initialisation, so the next send puts
            // it in front again. On a serial port it is kept.
            if (!p.m_device->IsSerialPort())
                p.m_inicializada = false;
        }
    } fecha {*this};

    if (!m_device->Ativo()) {
        GravarLog(QStringLiteral("Ativando a porta: ") + m_device->Porta(), false, true);
        m_device->Ativar();
    }
    QByteArray s = bytes;
    if (!m_inicializada) {
        const QByteArray ini = m_cmd->ComandoInicializa();
        // Nothing is added when the model has no initialisation or the bytes already carry it,
        // which keeps Inicializar from sending it twice. A lone Zera goes out as it is and leaves
        // the flag false, so the initialisation follows with the next send.
        if (ini.isEmpty() || s.contains(ini)) {
            m_inicializada = true;
        } else if (s != m_cmd->Cmd.Zera) {
            if (logAtivo())
                GravarLog(QStringLiteral("EnviarStringDevice - Inicializando: ") + TranslateUnprintable(ini), false,
                          true);
            s.prepend(ini);
            m_inicializada = true;
        }
    }
    bool tratado = false;
    // By now the port is open and the initialisation is included, so a handler that takes over
    // receives the complete bytes. Setting tratado keeps them from being sent to the device here.
    if (OnEnviarStringDevice)
        OnEnviarStringDevice(s, tratado);
    if (tratado) {
        if (logAtivo())
            GravarLog(QStringLiteral("OnEnviarStringDevice(") + TranslateUnprintable(s) + QLatin1Char(')'), false,
                      true);
        return;
    }
    if (logAtivo())
        GravarLog(QStringLiteral("EnviarStringDevice(") + TranslateUnprintable(s) + QLatin1Char(')'), false, true);
    m_device->EnviaString(s);
}

void TVORaPosPrinter::ImprimirCmd(const QByteArray& AString)
{
    // Buffered text goes first so that a cut or a drawer command cannot overtake it. An empty
    // command still flushes the buffer.
    if (!m_buffer.isEmpty())
        Imprimir(QString(), false, true, true, 1);
    if (!AString.isEmpty())
        EnviarStringDevice(AString);
}

void TVORaPosPrinter::AbrirGaveta(int NumGaveta)
{
    GravarLog(QStringLiteral("AbrirGaveta"), false, true);
    ImprimirCmd(m_cmd->ComandoGaveta(NumGaveta));
    QThread::msleep(kPausaComandoMs);
}

void TVORaPosPrinter::CortarPapel(bool Parcial)
{
    GravarLog(QStringLiteral("CortarPapel(") + (Parcial ? QStringLiteral("Parcial") : QStringLiteral("Total"))
                  + QLatin1Char(')'),
              false, true);
    ImprimirCmd(Parcial ? m_cmd->Cmd.CorteParcial : m_cmd->Cmd.CorteTotal);
    QThread::msleep(kPausaComandoMs);
}

void TVORaPosPrinter::PularLinhas(int NumLinhas)
{
    GravarLog(QStringLiteral("PularLinhas(") + QString::number(NumLinhas) + QLatin1Char(')'), false, true);
    // 0 stands for the configured LinhasEntreCupons, not for no feed.
    ImprimirCmd(m_cmd->ComandoPuloLinhas(NumLinhas == 0 ? LinhasEntreCupons : NumLinhas));
}

void TVORaPosPrinter::Zerar()
{
    GravarLog(QStringLiteral("Zerar"), false, true);
    ImprimirCmd(m_cmd->Cmd.Zera);
    // The reset undoes the initialisation, so the flag falls before Inicializar sends it again.
    // The order matters: Inicializar leaves the flag true at the end.
    m_inicializada = false;
    // Font B is dropped here too, unlike in Reset, which keeps it.
    m_fonte = TVORaPosFonte {TVORaPosTipoFonte::ftNormal};
    Inicializar();
}

void TVORaPosPrinter::Inicializar()
{
    GravarLog(QStringLiteral("Inicializar"), false, true);
    ImprimirCmd(m_cmd->ComandoInicializa());
    m_inicializada = true;
}

void TVORaPosPrinter::Reset()
{
    GravarLog(QStringLiteral("Reset"), false, true);
    ImprimirCmd(m_cmd->Cmd.Zera);
    // No initialisation is sent here; with the flag down, the next EnviarStringDevice adds it.
    m_inicializada = false;
    // Read before m_fonte is replaced, so the choice between font A and B survives while the other
    // styles are cleared.
    const bool fonteB = m_fonte.contem(TVORaPosTipoFonte::ftFonteB);
    m_fonte = TVORaPosFonte {TVORaPosTipoFonte::ftNormal};
    m_fonte.definir(TVORaPosTipoFonte::ftFonteB, fonteB);
}

void TVORaPosPrinter::bufferMudou()
{
    // A limit of 0 turns automatic printing off. The comparison is strict, so with a limit of 10
    // it is the 11th line that empties the buffer.
    if (LinhasBuffer > 0 && m_buffer.Count() > LinhasBuffer) {
        GravarLog(QStringLiteral("Esvaziando Buffer: ") + QString::number(m_buffer.Count()) + QStringLiteral(" linhas"),
                  false, true);
        Imprimir(QString(), false, true, true, 1);
    }
}

// ---------------------------------------------------------------- status and identity

bool TVORaPosPrinter::portaLegivel() const
{
    // Files, parallel ports and raw print queues are treated as write-only; any other device type
    // is taken as able to answer.
    const TVORaDeviceType t = m_device->DeviceType();
    return t != TVORaDeviceType::dtFile && t != TVORaDeviceType::dtParallel && t != TVORaDeviceType::dtRawPrinter;
}

QByteArray TVORaPosPrinter::TxRx(const QByteArray& ACmd, int BytesToRead, int ATimeOut, bool WaitForTerminator)
{
    m_device->Limpar();
    if (logAtivo())
        GravarLog(QStringLiteral("TX -> ") + TranslateUnprintable(ACmd));
    // 0 asks for the device's own timeout. TCP gets at least 1500 ms, so 300 becomes 1500 while
    // 3000 stays 3000.
    int tempo = ATimeOut == 0 ? m_device->TimeOutMilissegundos() : ATimeOut;
    if (m_device->IsTCPPort())
        tempo = std::max(tempo, 1500);
    const int tempoAntes = m_device->TimeOutMilissegundos();
    const int intervaloAntes = m_device->SendBytesInterval();
    // Puts the timeout and the byte interval back on each way out, including a read that throws,
    // so a query does not change how later prints are sent.
    struct Restaura {
        TVORaDevice& d;
        int t, i;
        ~Restaura()
        {
            d.SetTimeOutMilissegundos(t);
            d.SetSendBytesInterval(i);
        }
    } restaura {*m_device, tempoAntes, intervaloAntes};
    m_device->SetTimeOutMilissegundos(tempo);
    m_device->SetSendBytesInterval(0);
    if (!ACmd.isEmpty()) {
        m_device->EnviaString(ACmd);
        QThread::msleep(10);
    }
    QByteArray r;
    // BytesToRead has two meanings: normally the number of bytes to read, but with
    // WaitForTerminator the value of the byte that ends the answer. Passing 0 then means reading
    // up to a NUL byte.
    if (WaitForTerminator)
        r = m_device->LeString(tempo, 0, QByteArray(1, char(BytesToRead)));
    else
        r = m_device->LeString(tempo, BytesToRead, {});
    if (logAtivo())
        GravarLog(QStringLiteral("RX <- ") + TranslateUnprintable(r));
    return r;
}

TVORaPosPrinterStatus TVORaPosPrinter::LerStatusImpressora(int Tentativas)
{
    using S = TVORaPosTipoStatus;
    // Zero or negative counts still give one attempt.
    const int n = std::max(1, Tentativas);
    GravarLog(QStringLiteral("LerStatusImpressora( ") + QString::number(n) + QStringLiteral(" )"), false, true);
    TVORaPosPrinterStatus status;
    // A write-only port is reported as such without being opened, so the caller gets an answer and
    // not an exception, unlike in LerInfoImpressora.
    if (!portaLegivel()) {
        status.incluir(S::stApenasEscrita);
    } else {
        const AberturaConsulta aberta(*this);
        for (int i = 0; i < n; ++i) {
            // Each attempt starts clean, or the read error of a failed attempt would still be
            // there after a good one.
            status = TVORaPosPrinterStatus {};
            m_cmd->LerStatus(status);
            if (!status.contem(S::stErroLeitura))
                break;
        }
        // Done once after the loop, so the number of attempts has no effect on the result, and not
        // at all for write-only ports.
        if (ConfigGaveta.SinalInvertido)
            status.alternar(S::stGavetaAberta);
    }
    GravarLog(nomesStatus(status), false, true);
    return status;
}

QString TVORaPosPrinter::LerInfoImpressora()
{
    GravarLog(QStringLiteral("LerInfoImpressora"), false, true);
    if (!portaLegivel())
        throw EPosPrinterException(QStringLiteral("Leitura de Informações não disponível na porta: ")
                                   + NomeDeviceType(m_device->DeviceType()));
    // Keeps the port open for the whole of LerInfo, which may need several questions, and restores
    // it even if one of them throws.
    const AberturaConsulta aberta(*this);
    const QString info = m_cmd->LerInfo();
    GravarLog(info, false, true);
    return info;
}

void TVORaPosPrinter::lerCapacidades()
{
    if (!portaLegivel()) {
        // -1 is stored and not just returned, so a port that cannot answer is not tested again
        // until the next activation.
        m_temGuilhotina = m_temCheque = m_temAutenticacao = m_temMICR = -1;
        return;
    }
    QString info;
    try {
        info = LerInfoImpressora();
    } catch (const std::exception&) {
        // A printer that does not answer the identity queries is asked only once.
        m_temGuilhotina = m_temCheque = m_temAutenticacao = m_temMICR = -1;
        return;
    }
    // Looks for a line that starts with "name=" and reads the number after it: "Guilhotina=1"
    // gives 1. A missing line or a value that is not a number gives 0.
    auto valor = [&info](const QString& nome) {
        const QString prefixo = nome + QLatin1Char('=');
        for (const QString& l : info.split(QLatin1Char('\n')))
            if (l.startsWith(prefixo))
                return l.mid(prefixo.size()).trimmed().toInt();
        return 0;
    };
    // Stored only after LerInfoImpressora has returned. If it had to open the printer, its closing
    // runs Desativar, which sets these fields to -2 and would wipe values stored earlier.
    m_temGuilhotina = valor(QStringLiteral("Guilhotina"));
    m_temCheque = valor(QStringLiteral("Cheque"));
    m_temAutenticacao = valor(QStringLiteral("Autenticacao"));
    m_temMICR = valor(QStringLiteral(" MICR"));
}

// The parameter is a reference to the member, so after lerCapacidades fills the fields the return
// reads the new value. Passed by value, it would still return -2. One question fills all four
// capabilities.
int TVORaPosPrinter::capacidade(const int& campo)
{
    if (campo == -2)
        lerCapacidades();
    return campo;
}

int TVORaPosPrinter::TemGuilhotina() { return capacidade(m_temGuilhotina); }
int TVORaPosPrinter::TemCheque() { return capacidade(m_temCheque); }
int TVORaPosPrinter::TemAutenticacao() { return capacidade(m_temAutenticacao); }
int TVORaPosPrinter::TemMICR() { return capacidade(m_temMICR); }

// ---------------------------------------------------------------- images and logos

void TVORaPosPrinter::ImprimirImagemArquivo(const QString& arquivo)
{
    GravarLog(QStringLiteral("ImprimirImagemArquivo( ") + arquivo + QStringLiteral(" )"), false, true);
    // The command is built before ImprimirCmd runs, so a file that cannot be read throws while the
    // buffered text is still waiting.
    ImprimirCmd(m_cmd->ComandoImprimirImagemArquivo(arquivo));
}

void TVORaPosPrinter::ImprimirImagemStream(const QByteArray& bmp)
{
    GravarLog(QStringLiteral("ImprimirImagemStream( ") + QString::number(bmp.size()) + QStringLiteral(" bytes )"),
              false, true);
    ImprimirCmd(m_cmd->ComandoImprimirImagemStream(bmp));
}

void TVORaPosPrinter::ImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura)
{
    GravarLog(QStringLiteral("ImprimirImagemRasterStr( ") + QString::number(raster.size()) + QStringLiteral(" bytes, ")
                  + QString::number(largura) + QStringLiteral(", ") + QString::number(altura) + QStringLiteral(" )"),
              false, true);
    ImprimirCmd(m_cmd->ComandoImprimirImagemRasterStr(raster, largura, altura));
}

void TVORaPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY)
{
    GravarLog(QStringLiteral("ImprimirLogo( %1, %2, %3, %4 )").arg(AKC1).arg(AKC2).arg(AFatorX).arg(AFatorY), false,
              true);
    // A negative argument keeps the current setting. The others are written to ConfigLogo and stay
    // there, so they also apply to logo tags printed later.
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    if (AFatorX >= 0)
        ConfigLogo.FatorX = std::uint8_t(AFatorX);
    if (AFatorY >= 0)
        ConfigLogo.FatorY = std::uint8_t(AFatorY);
    ImprimirCmd(m_cmd->ComandoLogo());
}

void TVORaPosPrinter::GravarLogoArquivo(const QString& arquivo, int AKC1, int AKC2)
{
    GravarLog(QStringLiteral("GravarLogoArquivo( %1, %2, %3 )").arg(arquivo).arg(AKC1).arg(AKC2), false, true);
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    // ComandoGravarLogoArquivo receives only the file, so the key codes have to be in ConfigLogo
    // before this call.
    ImprimirCmd(m_cmd->ComandoGravarLogoArquivo(arquivo));
}

void TVORaPosPrinter::GravarLogoStream(const QByteArray& bmp, int AKC1, int AKC2)
{
    GravarLog(QStringLiteral("GravarLogoStream( %1 bytes, %2, %3 )").arg(bmp.size()).arg(AKC1).arg(AKC2), false, true);
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    ImprimirCmd(m_cmd->ComandoGravarLogoStream(bmp));
}

void TVORaPosPrinter::ApagarLogo(int AKC1, int AKC2)
{
    GravarLog(QStringLiteral("ApagarLogo( %1, %2 )").arg(AKC1).arg(AKC2), false, true);
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    ImprimirCmd(m_cmd->ComandoApagarLogo());
}

// ---------------------------------------------------------------- tags

void TVORaPosPrinter::ImprimirTags()
{
    GravarLog(QStringLiteral("ImprimirTags"), false, true);
    QStringList linhas;
    RetornarTags(linhas, true);
    // The list sits between the ignorar_tags marks so that the tag names print as text instead of
    // taking effect. The closing mark has to come before the cut, which must work as a tag.
    linhas.prepend(QStringLiteral("</zera><c><ignorar_tags>"));
    linhas << QStringLiteral("</ignorar_tags>") << QStringLiteral("</corte_total>");
    m_buffer.Assign(linhas);
    // With a LinhasBuffer smaller than the list, the Assign above has already printed and emptied
    // the buffer, and printing again would be pointless.
    if (!m_buffer.isEmpty())
        Imprimir(QString(), false, true, true, 1);
}

void TVORaPosPrinter::RetornarTags(QStringList& lista, bool IncluiAjuda)
{
    // The help of two tags shows the current settings.
    m_tags.Tags[int(TagPos::Corte) - 1].Ajuda = QStringLiteral("Efetua Corte, conforme configuração de \"") + nomeTipoCorte(TipoCorte) + QLatin1Char('"');
    // Tag numbers start at 1 while the positions in Tags start at 0, hence the minus one.
    m_tags.Tags[int(TagPos::QRCode2) - 1].Ajuda = QStringLiteral("Imprime QRCode de acordo com \"") + ConfigQRCode.Descricao() + QLatin1Char('"');
    m_tags.RetornarTags(lista, IncluiAjuda);
}

QByteArray TVORaPosPrinter::traduzirCorte(bool parcial)
{
    // The feed between receipts happens even when CortaPapel is off, so the paper can still be
    // torn by hand below the text.
    QByteArray r = m_cmd->ComandoPuloLinhas(LinhasEntreCupons);
    if (CortaPapel)
        r += parcial ? m_cmd->Cmd.CorteParcial : m_cmd->Cmd.CorteTotal;
    return r;
}

QByteArray TVORaPosPrinter::comandoTag(TagPos id)
{
    using T = TagPos;
    TVORaPosPrinterClass& c = *m_cmd;
    switch (id) {
    case T::FonteNormal: return c.Cmd.FonteNormal;
    case T::AlinhadoEsquerda: return c.Cmd.AlinhadoEsquerda;
    case T::AlinhadoCentro: return c.Cmd.AlinhadoCentro;
    case T::AlinhadoDireita: return c.Cmd.AlinhadoDireita;
    // The rule is as wide as the current style allows, so the same tag gives more dashes in
    // condensed and fewer in expanded print.
    case T::LinhaSimples: return QByteArray(Colunas(), '-');
    case T::LinhaDupla: return QByteArray(Colunas(), '=');
    case T::PularLinhas: return c.ComandoPuloLinhas(LinhasEntreCupons);
    case T::Logo: return ConfigLogo.IgnorarLogo ? QByteArray() : c.ComandoLogo();
    case T::Corte: return traduzirCorte(TipoCorte == TVORaPosTipoCorte::ctParcial);
    case T::CorteParcial: return traduzirCorte(true);
    case T::CorteTotal: return traduzirCorte(false);
    case T::AbreGaveta: return c.ComandoGaveta(1);
    case T::Beep: return c.Cmd.Beep;
    // The tag carries its own initialisation because a receipt travels as one block of bytes, with
    // no separate send after the reset.
    case T::Zera: return c.Cmd.Zera + c.ComandoInicializa();
    case T::PuloDeLinha: return c.ComandoPuloLinhas(1);
    case T::RetornoDeCarro: return QByteArray(1, '\r');
    case T::Reset: return c.Cmd.Zera;
    case T::ModoPagina: return c.Cmd.LigaModoPagina;
    // The page is printed before page mode is left, in that order, so its content comes out first.
    case T::DesligaModoPagina: return c.Cmd.ImprimePagina + c.Cmd.DesligaModoPagina;
    case T::ImprimePagina: return c.Cmd.ImprimePagina;
    case T::MPConfigurar: return c.ComandoConfiguraModoPagina();
    default: return {};
    }
}

QByteArray TVORaPosPrinter::traduzirTag(const TVORaTag& tag)
{
    // An unsupported tag disappears from the text and leaves the remembered style untouched, so
    // Colunas does not count on a style the printer cannot show.
    if (m_cmd->naoSuporta(tag.NomeBytes()))
        return {};
    using F = TVORaPosTipoFonte;
    using T = TagPos;
    QByteArray r;
    const T id = static_cast<T>(tag.Sequencia);
    const TagFonte* estilo = tagFonte(id);
    // The command set may supply the bytes itself; only when it declines are the general style or
    // tag commands used.
    if (!m_cmd->TraduzirTag(tag.NomeBytes(), r))
        r = estilo ? m_cmd->ComandoFonte(estilo->tipo, estilo->ligar) : comandoTag(id);

    // The printer's own state follows the tag whoever built its bytes.
    if (estilo)
        m_fonte.definir(estilo->tipo, estilo->ligar);
    // These changes happen while the text is being translated, so a later tag in the same receipt
    // already sees them, such as a rule line after condensed print was turned on.
    switch (id) {
    case T::AlinhadoEsquerda: m_alinhamento = TVORaPosTipoAlinhamento::alEsquerda; break;
    case T::AlinhadoCentro: m_alinhamento = TVORaPosTipoAlinhamento::alCentro; break;
    case T::AlinhadoDireita: m_alinhamento = TVORaPosTipoAlinhamento::alDireita; break;
    case T::ModoPagina: m_modoPagina = true; break;
    case T::DesligaModoPagina: m_modoPagina = false; break;
    // Clears font B as well, while Zera and Reset below keep it.
    case T::FonteNormal: m_fonte = TVORaPosFonte {F::ftNormal}; break;
    case T::Zera:
    case T::Reset: {
        // The Zera tag includes the initialisation in its bytes, so the printer counts as
        // initialised; the Reset tag does not include it.
        m_inicializada = id == T::Zera;
        const bool fonteB = m_fonte.contem(F::ftFonteB);
        m_fonte = TVORaPosFonte {F::ftNormal};
        m_fonte.definir(F::ftFonteB, fonteB);
        break;
    }
    default: break;
    }

    if (logAtivo())
        GravarLog(QStringLiteral("TraduzirTag(") + tag.Nome() + QStringLiteral(") -> ") + TranslateUnprintable(r),
                  false, true);
    return r;
}

QByteArray TVORaPosPrinter::traduzirTagBloco(const TVORaTag& tag, const QByteArray& conteudo)
{
    // Unlike a single tag, an unsupported block keeps its content, so a bar code the printer
    // cannot draw still appears as text.
    if (m_cmd->naoSuporta(tag.NomeBytes()))
        return conteudo;
    // Starts as the content, so a block that no case and no setting handles prints as plain text.
    QByteArray r = conteudo;
    if (m_cmd->TraduzirTagBloco(tag.NomeBytes(), conteudo, r))
        return r;

    using T = TagPos;
    TVORaPosPrinterClass& c = *m_cmd;
    bool ok = false;
    const T id = static_cast<T>(tag.Sequencia);
    // Cuts the code at 255 bytes, after each case has cleaned it.
    auto codBarras = [&](const QByteArray& codigo) { return c.ComandoCodBarras(tag.NomeBytes(), codigo.left(255)); };
    switch (id) {
    case T::BlocoDireita:
    case T::BlocoEsquerda:
    case T::BlocoCentro: {
        const int cols = Colunas();
        // Content wider than the line is cut, so the padding is never negative. With 48 columns
        // and 5 bytes, falta is 43.
        QByteArray t = conteudo.left(cols);
        const int falta = cols - int(t.size());
        if (id == T::BlocoDireita)
            r = QByteArray(falta, ' ') + t;
        else if (id == T::BlocoEsquerda)
            r = t + QByteArray(falta, ' ');
        else {
            // When the space is odd the extra blank goes on the right: 43 gives 21 before and 22
            // after.
            const int antes = falta / 2;
            r = QByteArray(antes, ' ') + t + QByteArray(falta - antes, ' ');
        }
        break;
    }
    // The three fixed lengths here, 7, 12 and 11, leave out the check digit of each symbology.
    case T::EAN8: r = codBarras(digitosAjustados(conteudo, 7)); break;
    case T::EAN13: r = codBarras(digitosAjustados(conteudo, 12)); break;
    case T::UPCA: r = codBarras(digitosAjustados(conteudo, 11)); break;
    case T::Std:
    case T::Code11:
    case T::UPCE:
    case T::MSI:
    case T::Code128C: r = codBarras(soDigitos(conteudo)); break;
    case T::Inter: {
        QByteArray d = soDigitos(conteudo);
        // Interleaved 2 of 5 encodes digits in pairs, so an odd count gets a leading zero: "123"
        // becomes "0123".
        if (d.size() % 2)
            d.prepend('0');
        r = codBarras(d);
        break;
    }
    case T::Code39:
        r = codBarras(filtrar(conteudo, [](unsigned char ch) {
            // Lower-case letters are dropped, not converted, so "aB1" is encoded as "B1".
            return ch == ' ' || ch == '$' || ch == '%' || ch == '*' || ch == '+' || ch == '-' || ch == '.'
                || ch == '/' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
        }));
        break;
    case T::Code93: r = codBarras(filtrar(conteudo, [](unsigned char ch) { return ch < 128; })); break;
    case T::Code128:
    case T::Code128A:
    case T::Code128B: r = codBarras(conteudo); break;
    case T::Codabar:
        r = codBarras(filtrar(conteudo, [](unsigned char ch) {
            // The letters A to D, in either case, are kept because Codabar uses them as start and
            // stop characters.
            return ch == '$' || ch == '+' || ch == '-' || ch == '.' || ch == '/' || ch == ':'
                || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'D') || (ch >= 'a' && ch <= 'd');
        }));
        break;
    case T::QRCode:
    case T::QRCode2: r = c.ComandoQrCode(conteudo); break;
    case T::AbreGavetaEsp: {
        const int n = inteiro(conteudo, &ok);
        // A content that is not a number opens drawer 1.
        r = c.ComandoGaveta(ok ? n : 1);
        break;
    }
    case T::Bmp: r = imagemBmp(conteudo); break;
    case T::MPDirecao: {
        const int v = inteiro(conteudo, &ok);
        // A direction that is unreadable or outside 0 to 3 becomes 0 instead of keeping the
        // earlier one, so the cast stays within that range.
        ConfigModoPagina.Direcao = static_cast<TVORaPosDirecao>(ok && v >= 0 && v <= 3 ? v : 0);
        r.clear();
        break;
    }
    case T::MPPos: {
        const QByteArray t = conteudo.trimmed();
        const qsizetype virgula = t.indexOf(',');
        // "10,20" gives x 10 and y 20. Without a comma the whole text is x and y is 0, and a part
        // that is not a number also counts as 0.
        const int x = (virgula < 0 ? t : t.left(virgula)).trimmed().toInt();
        const int y = virgula < 0 ? 0 : t.mid(virgula + 1).trimmed().toInt();
        r = c.ComandoPosicionaModoPagina(x, y);
        break;
    }
    default:
        if (const TagAjuste* ajuste = tagAjuste(id)) {
            const int v = ajuste->booleano ? int(booleano(conteudo, &ok)) : inteiro(conteudo, &ok);
            if (ok)
                ajuste->definir(*this, v);
            // Emptied even when the content could not be read, so a wrong setting value does not
            // end up printed on the receipt.
            r.clear();
        }
        break;
    }
    if (logAtivo())
        GravarLog(QStringLiteral("TraduzirTagBloco(") + tag.Nome() + QStringLiteral(", ") + TranslateUnprintable(conteudo)
                      + QStringLiteral(") -> ") + TranslateUnprintable(r),
                  false, true);
    return r;
}

QByteArray TVORaPosPrinter::imagemBmp(const QByteArray& bruto)
{
    const QByteArray conteudo = bruto.trimmed();
    if (conteudo.isEmpty())
        return {};
    // Ten leading characters of 0 and 1 mark a picture drawn as text. This is tested first because
    // such digits are also valid base64 characters. Shorter pictures in that form are not
    // recognised.
    const QByteArray inicio = conteudo.left(10);
    const bool ascii = inicio.size() == 10 && std::all_of(inicio.begin(), inicio.end(), [](char ch) {
                           return ch == '0' || ch == '1';
                       });
    if (ascii)
        return m_cmd->ComandoImprimirImagemAscII(conteudo);
    static const auto base64 = [](const QByteArray& s) {
        // A strict test: the length must be a multiple of 4, with at most two "=" at the end and
        // only alphabet characters before them. A file name reaches the last branch when its
        // length or a character such as "." fails this, while a bare "logo" counts as base64.
        if (s.size() % 4 != 0)
            return false;
        qsizetype fim = s.size();
        int iguais = 0;
        // Counts up to three signs, one more than allowed, so that the check below can tell too
        // many from just enough.
        while (fim > 0 && s[fim - 1] == '=' && iguais < 3) {
            --fim;
            ++iguais;
        }
        if (iguais > 2)
            return false;
        for (qsizetype i = 0; i < fim; ++i) {
            const char ch = s[i];
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '+'
                  || ch == '/'))
                return false;
        }
        return true;
    };
    if (base64(conteudo))
        return m_cmd->ComandoImprimirImagemStream(QByteArray::fromBase64(conteudo));
    return m_cmd->ComandoImprimirImagemArquivo(QString::fromUtf8(conteudo));
}

// ---------------------------------------------------------------- sizes

int TVORaPosPrinter::ColunasFonteCondensada() const
{
    // The ratio is the width of a condensed column relative to a normal one: 48 columns at 0.75
    // give 64. Truncating keeps a line from being one character too long.
    return int(std::trunc(ColunasFonteNormal / m_cmd->RazaoColunaFonte.Condensada));
}

int TVORaPosPrinter::ColunasFonteExpandida() const
{
    return int(std::trunc(ColunasFonteNormal / m_cmd->RazaoColunaFonte.Expandida));
}

int TVORaPosPrinter::Colunas() const
{
    // Condensed is tested first, so it decides the width when both styles are on.
    if (m_fonte.contem(TVORaPosTipoFonte::ftCondensado))
        return ColunasFonteCondensada();
    if (m_fonte.contem(TVORaPosTipoFonte::ftExpandido))
        return ColunasFonteExpandida();
    return ColunasFonteNormal;
}

int TVORaPosPrinter::CalcularAlturaTexto(int ALinhas) const
{
    // A spacing of 0 means the printer's default and is counted as 60, plus 2 dots per line: 10
    // lines give 10 * 62 = 620.
    return ALinhas * ((EspacoEntreLinhas == 0 ? 60 : EspacoEntreLinhas) + 2);
}

int TVORaPosPrinter::CalcularLinhasAltura(int AAltura) const
{
    return int(std::nearbyint(double(AAltura) / double(EspacoEntreLinhas + 2))); // halves to even
}

int TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(const QString& texto)
{
    // Each limit is exclusive: 19 characters give 248, 20 give 280, and 599 give 248 + 32 * 14 =
    // 696. From 600 on there is no size and the function throws.
    static const int limites[] = {20, 38, 61, 90, 122, 154, 178, 221, 262, 311, 366, 419, 483, 528, 600};
    const qsizetype n = texto.size();
    for (int i = 0; i < int(std::size(limites)); ++i)
        if (n < limites[i])
            return 248 + 32 * i;
    throw EPosPrinterException(QStringLiteral("QRCode muito grande"));
}

QString TVORaPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                                    TVORaPosDirecao ADirecao) const
{
    // Only builds tagged text and sends nothing; the caller has to print it. The spacing comes
    // from the printer's own setting, not from an argument.
    const std::pair<const char*, int> partes[] = {{"<mp_direcao>", static_cast<int>(ADirecao)},
                                                  {"<mp_esquerda>", AEsquerda},
                                                  {"<mp_topo>", ATopo},
                                                  {"<mp_altura>", AAltura},
                                                  {"<mp_largura>", ALargura},
                                                  {"<mp_espaco>", EspacoEntreLinhas}};
    QString r;
    for (const auto& [tag, valor] : partes) {
        const QString t = QString::fromLatin1(tag);
        // The closing tag is made from the opening one by turning "<" into "</", so a topo of 5
        // gives <mp_topo>5</mp_topo>.
        r += t + QString::number(valor) + QString(t).replace(QLatin1Char('<'), QLatin1String("</"));
    }
    // The configure tag comes last, because it builds its command from the settings the blocks
    // before it have just stored.
    return r + QStringLiteral("</mp_configurar>");
}

// ---------------------------------------------------------------- log

void TVORaPosPrinter::GravarLog(const QString& texto, bool Traduz, bool AdicionaTempo)
{
    if (!logAtivo())
        return;
    QString linha = Traduz ? TranslateUnprintable(paraAnsi(texto)) : texto;
    bool tratado = false;
    // The handler gets the line without the time stamp. If it sets tratado, or no log file is
    // named, nothing is written to disk.
    if (OnGravarLog)
        OnGravarLog(linha, tratado);
    if (tratado || ArqLOG.isEmpty())
        return;
    if (AdicionaTempo)
        linha = QStringLiteral("-- ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
            + QStringLiteral(" - ") + linha;
    // The file is opened and closed for each line, so what was logged is on disk even if the
    // program stops later. If it cannot be opened, the line is dropped and printing goes on.
    QFile f(ArqLOG);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write(linha.toUtf8() + '\n');
}

} // namespace quorel
