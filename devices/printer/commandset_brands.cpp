/*
 * Turns formatting, barcode, QR code, logo, drawer and image requests into the byte sequences that
 * several receipt-printer dialects expect. Constructors load or adjust the fixed sequences in Cmd
 * and the list of unsupported tags, while the Comando methods build the sequences that carry
 * parameters, mostly from the Config objects of PosPrinter at the time of the call. Those methods
 * return bytes and leave the sending to their caller; LerStatus and most LerInfo versions talk to
 * the device themselves through PosPrinter->TxRx. LerStatus decodes reply bits through small
 * tables, and LerInfo refills the shared Info list. One dialect also has a Configurar step whose
 * outcome, kept in Configurado, changes what its later initialisation sends.
 */
#include "devices/printer/commandset_brands.h"

#include "base/textcodec.h"
#include "devices/printer/posprinter.h"

#include <algorithm>

namespace quorel {

namespace {

using escpos::B;

// The list is built on the first call and shared by reference afterwards. Models that empty their
// page-mode commands add it to TagsNaoSuportadas, so the two changes belong together.
const QStringList& tagsModoPagina()
{
    static const QStringList t = {QStringLiteral("<mp>"), QStringLiteral("</mp>"),
                                  QStringLiteral("</mp_imprimir>"), QStringLiteral("<mp_direcao>"),
                                  QStringLiteral("<mp_esquerda>"), QStringLiteral("<mp_topo>"),
                                  QStringLiteral("<mp_largura>"), QStringLiteral("<mp_altura>"),
                                  QStringLiteral("<mp_espaco>"), QStringLiteral("</mp_configurar>")};
    return t;
}

// Two key codes read together as a decimal number ("0" "1" -> 1), `falta` when not a number.
int keyCodesNumero(const TVORaConfigLogo& l, int falta)
{
    bool ok = false;
    // The codes are joined as characters before parsing, so '4' and '2' give 42. A pair such as
    // 'A' and 'B' does not parse and yields `falta`.
    const int n = QString(QChar(l.KeyCode1)).append(QChar(l.KeyCode2)).toInt(&ok);
    return ok ? n : falta;
}

// Accepts a digit either as a character or as a raw value: '1' (49) and 1 both give 1. Other
// values pass through unchanged, so 'A' gives 65.
int keyCodeDigito(std::uint8_t k) { return (k >= '0' && k <= '9') ? k - '0' : k; }

// The level is the index into the letters, so their order matters: 2 gives 'Q'. Clamping keeps the
// index inside the array, turning -1 into 'L' and 7 into 'H'.
char letraNivelQR(int nivel)
{
    static const char l[] = {'L', 'M', 'Q', 'H'};
    return l[std::clamp(nivel, 0, 3)];
}

// Reply bytes as text for the identity lists.
QString textoResposta(const QByteArray& r) { return deAnsi(r); }

} // namespace

// ---------------------------------------------------------------- EpsonP2 (ESC/P)

TVORaEscEpsonP2::TVORaEscEpsonP2(TVORaPosPrinter* p)
    : TVORaPosPrinterClass(p)
{
    ModeloStr = QStringLiteral("EscEpsonP2");
    // The trailing 0x0F switches condensed print on right after the reset, so a reset leaves the
    // printer in the same state as FonteNormal below.
    Cmd.Zera = B({0x1B, 0x40, 0x0F});
    Cmd.PuloDeLinha = B({0x0A});
    Cmd.EspacoEntreLinhasPadrao = B({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = B({0x1B, 0x30});
    Cmd.LigaNegrito = B({0x1B, 0x47});
    Cmd.DesligaNegrito = B({0x1B, 0x48});
    Cmd.LigaExpandido = B({0x1B, 0x57, 0x31});
    Cmd.DesligaExpandido = B({0x1B, 0x57, 0x30});
    Cmd.LigaSublinhado = B({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = B({0x1B, 0x2D, 0x00});
    Cmd.LigaItalico = B({0x1B, 0x34});
    Cmd.DesligaItalico = B({0x1B, 0x35});
    Cmd.LigaCondensado = B({0x0F});
    Cmd.DesligaCondensado = B({0x12});
    // Normal text is condensed in this dialect: FonteNormal, FonteB and LigaCondensado share one
    // byte. FonteA is the one that cancels it, with the same 0x12 as DesligaCondensado.
    Cmd.FonteNormal = B({0x0F});
    Cmd.FonteA = B({0x12});
    Cmd.FonteB = B({0x0F});
    // Starts from the shared barcode tag list and adds the alignment, inverse, cut, logo, drawer,
    // beep and page-mode tags, for which this constructor sets no command.
    TagsNaoSuportadas = cTAGS_BARRAS;
    TagsNaoSuportadas << QStringLiteral("<ad>") << QStringLiteral("<ae>") << QStringLiteral("<ce>")
                      << QStringLiteral("<in>") << QStringLiteral("</in>") << QStringLiteral("</corte_parcial>")
                      << QStringLiteral("</corte_total>") << QStringLiteral("<logo_imprimir>")
                      << QStringLiteral("</abre_gaveta>") << QStringLiteral("<abre_gaveta>")
                      << QStringLiteral("</beep>") << QStringLiteral("<mp>");
}

// ---------------------------------------------------------------- Bematech

TVORaEscBematech::TVORaEscBematech(TVORaPosPrinter* p)
    : TVORaPosPrinterClass(p)
{
    ModeloStr = QStringLiteral("EscBematech");
    Cmd.Zera = B({0x1B, 0x40});
    Cmd.PuloDeLinha = B({0x0A});
    Cmd.EspacoEntreLinhasPadrao = B({0x1B, 0x32});
    // This is a prefix only: ESC 3 takes one more byte holding the spacing, unlike the complete
    // ESC 0 used by the dialect above.
    Cmd.EspacoEntreLinhas = B({0x1B, 0x33});
    Cmd.LigaNegrito = B({0x1B, 0x45});
    Cmd.DesligaNegrito = B({0x1B, 0x46});
    Cmd.LigaExpandido = B({0x1B, 0x57, 0x01});
    Cmd.DesligaExpandido = B({0x1B, 0x57, 0x00});
    // In common ESC/POS, ESC d n prints and feeds n lines. Here it switches double height, so
    // these bytes must not be exchanged with those of another dialect.
    Cmd.LigaAlturaDupla = B({0x1B, 0x64, 0x01});
    Cmd.DesligaAlturaDupla = B({0x1B, 0x64, 0x00});
    Cmd.LigaSublinhado = B({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = B({0x1B, 0x2D, 0x00});
    Cmd.LigaItalico = B({0x1B, 0x34});
    Cmd.DesligaItalico = B({0x1B, 0x35});
    Cmd.LigaCondensado = B({0x1B, 0x0F});
    // ESC H ends condensed print here, whereas the dialect above uses the same bytes to end bold.
    Cmd.DesligaCondensado = B({0x1B, 0x48});
    Cmd.AlinhadoEsquerda = B({0x1B, 0x61, 0x00});
    Cmd.AlinhadoCentro = B({0x1B, 0x61, 0x01});
    Cmd.AlinhadoDireita = B({0x1B, 0x61, 0x02});
    Cmd.CorteTotal = B({0x1B, 0x77});
    Cmd.CorteParcial = B({0x1B, 0x6D});
    // Three commands in a row: ESC ! 0 clears the print-mode byte, ESC H ends condensed print and
    // ESC 5 ends italic. All three are needed because condensed and italic have switches of their
    // own here.
    Cmd.FonteNormal = B({0x1B, 0x21, 0x00, 0x1B, 0x48, 0x1B, 0x35});
    Cmd.FonteA = B({0x1B, 0x48});
    Cmd.FonteB = B({0x1B, 0x0F});
    Cmd.Beep = B({0x1B, 0x28, 0x41, 0x04, 0x00, 0x01, 0x02, 0x01, 0x00});
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

// The four-byte prefix goes out ahead of the base class sequence, so the reset and settings built
// there reach the printer after it.
QByteArray TVORaEscBematech::ComandoInicializa()
{
    return B({0x1D, 0xF9, 0x20, 0x00}) + TVORaPosPrinterClass::ComandoInicializa();
}

QByteArray TVORaEscBematech::ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina)
{
    using P = TVORaPosPaginaCodigo;
    // Pairs each supported page with this printer's own number, for instance pc860 with 4.
    // Supporting another page means adding its row here.
    static constexpr escpos::NumeroPagina tabela[] = {{P::pc437, 3}, {P::pc850, 2}, {P::pc860, 4}, {P::pcUTF8, 8}};
    return escpos::ComandoPaginaCodigo(pagina, tabela);
}

QByteArray TVORaEscBematech::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo)
{
    const TVORaECFConfigBarras& c = PosPrinter->ConfigBarras;
    return escpos::ComandoCodBarrasEscPosNo128ABC(tag, codigo, c.MostrarCodigo, c.Altura, c.LarguraLinha);
}

QByteArray TVORaEscBematech::ComandoQrCode(const QByteArray& texto)
{
    // The module width is doubled on the wire, so a configured 4 is sent as 8, and the error level
    // goes as a plain number. The length counts the bytes of the already encoded text, not its
    // characters.
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    return B({0x1D, 0x6B, 0x51, q.ErrorLevel(), q.LarguraModulo() * 2, 0x00, 0x01}) + escpos::w16(int(texto.size()))
        + texto;
}

QByteArray TVORaEscBematech::ComandoGaveta(int numGaveta)
{
    const TVORaConfigGaveta& g = PosPrinter->ConfigGaveta;
    // The command has room for one duration, so the longer of the two times is used: 50 on and 200
    // off send 200. Drawer numbers below 2, zero included, address the first drawer.
    const int t = std::max(g.TempoON, g.TempoOFF);
    return numGaveta >= 2 ? B({0x1B, 0x80, t}) : B({0x1B, 0x76, t});
}

// Storing and erasing go through a legacy command that is given no key code, so a request for
// another slot is refused before any bytes are built. KeyCode1 may be '1' or 1, but KeyCode2 must
// be a raw zero; the character '0' is rejected.
void TVORaEscBematech::verificarKeyCodes() const
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    if (keyCodeDigito(l.KeyCode1) != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Bematech apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVORaEscBematech::ComandoLogo()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    // When KeyCode2 is set, both codes form one decimal number, so '0' and '3' select logo 3, and
    // an unreadable pair falls back to 1. Otherwise KeyCode1 alone gives the number.
    const int numero = l.KeyCode2 != 0 ? keyCodesNumero(l, 1) : keyCodeDigito(l.KeyCode1);
    // Bit 0 asks for double width and bit 1 for double height. FatorX 2 with FatorY 3 gives 1 + 2
    // = 3; factors above 2 enlarge no further.
    const int m = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return B({0x1C, 0x70, numero, m});
}

QByteArray TVORaEscBematech::ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura)
{
    verificarKeyCodes();
    return escpos::ComandoGravarLogoLegado(raster, largura, altura);
}

QByteArray TVORaEscBematech::ComandoApagarLogo()
{
    verificarKeyCodes();
    // Erasing is done by storing a blank image of one dot by one dot over the old logo, which is
    // why the same key code check applies.
    return escpos::ComandoGravarLogoLegado(QByteArray(1, '\0'), 1, 1);
}

QByteArray TVORaEscBematech::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura)
{
    return escpos::ComandoImprimirImagemColumnStr(*this, raster, largura, altura, true);
}

void TVORaEscBematech::LerStatus(TVORaPosPrinterStatus& status)
{
    using S = TVORaPosTipoStatus;
    using enum TVORaPosBitStatus::Teste;
    // Each row holds a reply byte index, a bit mask, the bit state that raises the flag, and the
    // flag. Polarity differs by row: the cover counts as open when 0x80 of byte 1 is clear, while
    // an error is reported when 0x40 is set.
    static constexpr TVORaPosBitStatus bits[] = {
        {0, 0x14, ligado, S::stImprimindo},
        {0, 0x08, ligado, S::stOffLine},
        {1, 0x02, ligado, S::stPoucoPapel},
        {1, 0x24, ligado, S::stSemPapel},
        {1, 0x10, desligado, S::stGavetaAberta},
        {1, 0x40, ligado, S::stErro},
        {1, 0x80, desligado, S::stTampaAberta},
    };
    try {
        const QByteArray r = PosPrinter->TxRx(B({0x1D, 0xF8, 0x31}), 5);
        // The table reads byte 1, so a reply needs at least two bytes even though five are
        // requested.
        if (r.size() < 2)
            throw EPosPrinterException(QStringLiteral("Leitura Status, retorno inválido"));
        decodificarStatus(r, bits, status);
    } catch (const std::exception&) {
        // Failures of the exchange end as a status flag instead of reaching the caller, so polling
        // code must look for stErroLeitura.
        status.incluir(S::stErroLeitura);
    }
}

QString TVORaEscBematech::LerInfo()
{
    // AddInfo accumulates entries in Info, so without this a second call would repeat the first
    // call's entries.
    Info.clear();
    AddInfo(QStringLiteral("Modelo"), textoResposta(PosPrinter->TxRx(B({0x1D, 0xF9, 0x27, 0x00}), 10)));
    AddInfo(QStringLiteral("Serial"), textoResposta(PosPrinter->TxRx(B({0x1D, 0xF9, 0x27, 0x01}), 0)));
    AddInfo(QStringLiteral("Firmware"), textoResposta(PosPrinter->TxRx(B({0x1D, 0xF9, 0x27, 0x03}), 3)));
    static constexpr TVORaPosBitInfo recursos[] = {{2, 0x04, false, "Guilhotina"}};
    // Sends the same request as LerStatus, but looks at byte 2 of the reply, which the status
    // table does not use.
    AddInfoBits(PosPrinter->TxRx(B({0x1D, 0xF8, 0x31}), 5), recursos);
    return Info.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- Elgin (Bematech dialect)

TVORaEscElgin::TVORaEscElgin(TVORaPosPrinter* p)
    : TVORaEscBematech(p)
{
    // Only the model name changes here; the parent constructor has already filled Cmd and the
    // unsupported tags.
    ModeloStr = QStringLiteral("EscElgin");
}

// The drawer number is ignored, so every request opens the same output. As in the parent, the
// longer of the two times is sent.
QByteArray TVORaEscElgin::ComandoGaveta(int)
{
    const TVORaConfigGaveta& g = PosPrinter->ConfigGaveta;
    return B({0x1B, 0x76, 0x6E, std::max(g.TempoON, g.TempoOFF)});
}

QByteArray TVORaEscElgin::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    // The first command sets the module width and symbol type, the second carries the level as a
    // letter and then the text. No length is sent: a zero byte ends the data, so the text itself
    // must not contain one.
    return B({0x1D, 0x6F, 0x00, q.LarguraModulo(), 0x00, q.Tipo()})
        + B({0x1D, 0x6B, 0x0B, letraNivelQR(q.ErrorLevel()), 0x41, 0x2C}) + texto + B({0x00});
}

void TVORaEscElgin::LerStatus(TVORaPosPrinterStatus& status)
{
    using S = TVORaPosTipoStatus;
    using enum TVORaPosBitStatus::Teste;
    // All flags come from a single byte, with a layout and polarity unlike the parent's. A clear
    // 0x01 means off-line and a clear 0x08 means the cover is open.
    static constexpr TVORaPosBitStatus bits[] = {
        {0, 0x01, desligado, S::stOffLine},
        {0, 0x02, ligado, S::stSemPapel},
        {0, 0x04, ligado, S::stGavetaAberta},
        {0, 0x08, desligado, S::stTampaAberta},
        {0, 0x10, ligado, S::stPoucoPapel},
    };
    try {
        // ENQ (0x05) asks for the one-byte status. An empty reply is turned into an exception so
        // that it takes the same path as a failed exchange.
        const QByteArray r = PosPrinter->TxRx(B({0x05}), 1);
        if (r.isEmpty())
            throw EPosPrinterException(QStringLiteral("Leitura Status, retorno inválido"));
        decodificarStatus(r, bits, status);
    } catch (const std::exception&) {
        status.incluir(S::stErroLeitura);
    }
}

// ---------------------------------------------------------------- Daruma

TVORaEscDaruma::TVORaEscDaruma(TVORaPosPrinter* p)
    : TVORaPosPrinterClass(p)
{
    ModeloStr = QStringLiteral("EscDaruma");
    // Only a starting value: Configurar replaces it once the model number is known.
    RazaoColunaFonte.Condensada = 0.8421;
    RazaoColunaFonte.Expandida = 2.0;
    Cmd.Zera = B({0x1B, 0x40});
    Cmd.PuloDeLinha = B({0x0A});
    Cmd.EspacoEntreLinhasPadrao = B({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = B({0x1B, 0x33});
    Cmd.FonteNormal = B({0x1B, 0x21, 0x00, 0x12});
    Cmd.FonteA = B({0x14});
    Cmd.FonteB = B({0x1B, 0x0F});
    Cmd.LigaNegrito = B({0x1B, 0x45});
    Cmd.DesligaNegrito = B({0x1B, 0x46});
    Cmd.LigaExpandido = B({0x1B, 0x57, 0x01});
    Cmd.DesligaExpandido = B({0x1B, 0x57, 0x00});
    // ESC w switches double height here, but it is the full cut in TVORaEscBematech. Sending one
    // dialect to the other printer would cut the paper or change the font.
    Cmd.LigaAlturaDupla = B({0x1B, 0x77, 0x01});
    Cmd.DesligaAlturaDupla = B({0x1B, 0x77, 0x00});
    Cmd.LigaSublinhado = B({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = B({0x1B, 0x2D, 0x00});
    Cmd.LigaItalico = B({0x1B, 0x34, 0x01});
    Cmd.DesligaItalico = B({0x1B, 0x34, 0x00});
    Cmd.LigaCondensado = B({0x1B, 0x0F});
    Cmd.DesligaCondensado = B({0x12});
    Cmd.AlinhadoEsquerda = B({0x1B, 0x6A, 0x00});
    Cmd.AlinhadoCentro = B({0x1B, 0x6A, 0x01});
    Cmd.AlinhadoDireita = B({0x1B, 0x6A, 0x02});
    // Full and partial cut send the same bytes, so the two tags have the same effect on this
    // model.
    Cmd.CorteTotal = B({0x1B, 0x6D});
    Cmd.CorteParcial = B({0x1B, 0x6D});
    Cmd.Beep = B({0x07});
    TagsNaoSuportadas = {QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

// Builds a two-byte prefix followed by 40 characters, 42 bytes in all. The setting is the
// character at index 30 of those 40, '1' or '0', so the counts of 'X' around it must not change.
QByteArray TVORaEscDaruma::comandoConfiguracao(bool p)
{
    QByteArray r = B({0x1B, 0xC6});
    r.append(30, 'X');
    r.append(p ? '1' : '0');
    r.append(9, 'X');
    return r;
}

void TVORaEscDaruma::Configurar()
{
    // Cleared first so that an early return or an exception below leaves it false, and
    // ComandoInicializa then keeps sending the configuration itself.
    Configurado = false;
    TVORaDevice& d = PosPrinter->Device();
    // The steps below depend on answers from the printer, so they are attempted only on serial,
    // TCP and DLL ports.
    if (!(d.IsSerialPort() || d.IsTCPPort() || d.IsDLLPort()))
        return;
    // Must run before the InfoValor calls, since it fills the "Colunas" and "Modelo" entries they
    // look up.
    LerInfo();
    bool ok = false;
    const int colunas = InfoValor(QStringLiteral("Colunas")).toInt(&ok);
    if (ok)
        PosPrinter->ColunasFonteNormal = colunas;
    // A model that is not a number converts to 0 and is therefore treated as an old one. Model
    // 20000 gets ratio 0.8421 and setting '1'; model 20001 gets 0.75 and '0'.
    const int modelo = InfoValor(QStringLiteral("Modelo")).trimmed().toInt();
    const bool antigo = modelo < 20001;
    RazaoColunaFonte.Condensada = antigo ? 0.8421 : 0.75;
    d.EnviaString(comandoConfiguracao(antigo));
    Configurado = true;
}

QByteArray TVORaEscDaruma::ComandoInicializa()
{
    QByteArray r;
    // Once Configurar has sent the setting that suits the model, repeating it with true here could
    // override a '0'. The default is therefore sent only while Configurado is false.
    if (!Configurado)
        r = comandoConfiguracao(true);
    return r + TVORaPosPrinterClass::ComandoInicializa();
}

// Maps the tag to the type number of the ESC b command. All Code 128 variants share type 5, and an
// unknown tag returns the code unchanged, so it prints as plain text.
QByteArray TVORaEscDaruma::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo)
{
    int tipo;
    if (tag == "<ean13>")
        tipo = 1;
    else if (tag == "<ean8>")
        tipo = 2;
    else if (tag == "<std>")
        tipo = 3;
    else if (tag == "<inter>")
        tipo = 4;
    else if (tag == "<code128>" || tag == "<code128a>" || tag == "<code128b>" || tag == "<code128c>")
        tipo = 5;
    else if (tag == "<code39>")
        tipo = 6;
    else if (tag == "<code93>")
        tipo = 7;
    else if (tag == "<upca>")
        tipo = 8;
    else if (tag == "<codabar>")
        tipo = 9;
    else if (tag == "<msi>")
        tipo = 10;
    else if (tag == "<code11>")
        tipo = 11;
    else
        return codigo;
    const TVORaECFConfigBarras& c = PosPrinter->ConfigBarras;
    // Zero means "not configured" and picks the default of 2; other widths are held within 2 to 5,
    // so 9 becomes 5. The height works alike: 0 gives 50, 30 gives 50 and 250 gives 200.
    const int w = c.LarguraLinha == 0 ? 2 : std::clamp(c.LarguraLinha, 2, 5);
    const int h = c.Altura == 0 ? 50 : std::clamp(c.Altura, 50, 200);
    // The code is closed by a zero byte instead of being preceded by its length.
    return B({0x1B, 0x62, tipo, w, h, c.MostrarCodigo ? 1 : 0}) + codigo + B({0x00});
}

QByteArray TVORaEscDaruma::ComandoQrCode(const QByteArray& texto)
{
    TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    // Zero selects the default of 5, and any other width is brought into the range 3 to 7, so 2
    // becomes 3 and 12 becomes 7.
    const int s = q.LarguraModulo() == 0 ? 5 : std::clamp(q.LarguraModulo(), 3, 7);
    int e;
    // letraNivelQR does not fit here, because the lowest level is sent as 0x00 and not as 'L'.
    // Levels outside 1 to 3 take that value too.
    switch (q.ErrorLevel()) {
    case 1: e = 'M'; break;
    case 2: e = 'Q'; break;
    case 3: e = 'H'; break;
    default: e = 0x00; break;
    }
    if (texto.size() > 256) {
        // Long texts do not read back with small modules or the lowest correction level.
        if (q.LarguraModulo() < 4)
            q.setLarguraModulo(4);
        if (e == 0x00)
            e = 'M';
    }
    // The length covers the two parameter bytes as well as the text, so 100 bytes of text are
    // announced as 102.
    return B({0x1B, 0x81}) + escpos::w16(int(texto.size()) + 2) + B({s, e}) + texto;
}

// The sequence has no place for a key code or scale, so ConfigLogo has no effect on this model.
QByteArray TVORaEscDaruma::ComandoLogo() { return B({0x16, 0x08, 0x16, 0x09}); }
// Neither the drawer number nor the configured times are used.
QByteArray TVORaEscDaruma::ComandoGaveta(int) { return B({0x1B, 0x70}); }

void TVORaEscDaruma::LerStatus(TVORaPosPrinterStatus& status)
{
    using S = TVORaPosTipoStatus;
    using enum TVORaPosBitStatus::Teste;
    // Two tables are needed because the two queries answer with different layouts. Off-line shows
    // as a clear 0x10 in the first reply but as a set 0x08 in the second.
    static constexpr TVORaPosBitStatus impressora[] = {
        {0, 0x01, ligado, S::stImprimindo},
        {0, 0x08, ligado, S::stErro},
        {0, 0x10, desligado, S::stOffLine},
        {0, 0x20, ligado, S::stSemPapel},
        {0, 0x80, ligado, S::stTampaAberta},
    };
    static constexpr TVORaPosBitStatus estendido[] = {
        {0, 0x01, ligado, S::stPoucoPapel},
        {0, 0x02, ligado, S::stSemPapel},
        {0, 0x08, ligado, S::stOffLine},
        {0, 0x10, desligado, S::stTampaAberta},
        {0, 0x40, ligado, S::stErro},
        {0, 0x80, ligado, S::stGavetaAberta},
    };
    try {
        // Flags are gathered reply by reply, so if the second query throws, those from the first
        // remain in status next to stErroLeitura.
        decodificarStatus(PosPrinter->TxRx(B({0x05}), 1), impressora, status);
        decodificarStatus(PosPrinter->TxRx(B({0x1D, 0x05}), 1), estendido, status);
    } catch (const std::exception&) {
        status.incluir(S::stErroLeitura);
    }
}

// Configurar takes "Colunas" and "Modelo" from the entries made here, so those two names must stay
// the same in both places.
QString TVORaEscDaruma::LerInfo()
{
    Info.clear();
    AddInfo(QStringLiteral("Fabricante"), QStringLiteral("Daruma"));
    AddInfo(QStringLiteral("Firmware"), textoResposta(PosPrinter->TxRx(B({0x1B, 0xC7}), 0x0D, 0, true)));
    AddInfo(QStringLiteral("Modelo"), textoResposta(PosPrinter->TxRx(B({0x1B, 0xC3}), 0x0D, 0, true)));
    // The reply is read by position: index 8 is the cutter, 11 the column setting and 39 the code
    // page. The size checks skip an entry when the reply ends before its position.
    const QString r = textoResposta(PosPrinter->TxRx(B({0x1B, 0xE5}), 0x0D, 0, true));
    if (r.size() >= 9)
        AddInfo(QStringLiteral("Guilhotina"), r.mid(8, 1));
    // No size check is needed, since mid past the end gives an empty string and that falls through
    // to the default. "1" means 52 columns, "2" means 34 and anything else 48, so a "Colunas"
    // entry is always present.
    const QString c = r.mid(11, 1);
    AddInfo(QStringLiteral("Colunas"), c == QLatin1String("1") ? QStringLiteral("52") : c == QLatin1String("2") ? QStringLiteral("34")
                                                                                                                : QStringLiteral("48"));
    if (r.size() >= 40)
        AddInfo(QStringLiteral("CodPage"), r.mid(39, 1));
    return Info.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- Diebold

TVORaEscDiebold::TVORaEscDiebold(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    ModeloStr = QStringLiteral("EscDiebold");
    // ESC ! 0 clears the whole print-mode byte, so ending expanded print also ends bold, double
    // height and underline set through that byte.
    Cmd.DesligaExpandido = B({0x1B, 0x21, 0x00});
    Cmd.LigaItalico = B({0x1B, 0x34});
    Cmd.DesligaItalico = B({0x1B, 0x35});
    // This assignment replaces whatever list the parent constructor left, instead of extending it.
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<code128c>")};
}

QByteArray TVORaEscDiebold::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo)
{
    const TVORaECFConfigBarras& c = PosPrinter->ConfigBarras;
    return escpos::ComandoCodBarrasEscPosNo128ABC(tag, codigo, c.MostrarCodigo, c.Altura, c.LarguraLinha);
}

QByteArray TVORaEscDiebold::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    // Only left alignment sends '0'; centre and right both send '1'.
    const int a = PosPrinter->Alinhamento() == TVORaPosTipoAlinhamento::alEsquerda ? '0' : '1';
    QByteArray r;
    r.reserve(40 + texto.size());
    escpos::anexarFuncaoQr(r, 0x1B, 0x42, {a});
    escpos::anexarFuncaoQr(r, 0x1B, 0x43, {q.LarguraModulo()});
    // The level travels as a character, so level 1 is sent as '1' (0x31).
    escpos::anexarFuncaoQr(r, 0x1B, 0x45, {'0' + q.ErrorLevel()});
    // Function 0x50 stores the text and 0x51 prints the stored symbol. The print step has to come
    // last, after the settings and the data.
    escpos::anexarFuncaoQr(r, 0x1B, 0x50, {0x30}, texto);
    escpos::anexarFuncaoQr(r, 0x1B, 0x51, {0x30});
    return r;
}

QByteArray TVORaEscDiebold::ComandoLogo()
{
    // The command takes one digit, so larger numbers are capped: '1' and '2' read as 12 and send
    // 9. Codes that do not form a number select 0.
    return B({0x1D, 0x30, 0x39, std::min(keyCodesNumero(PosPrinter->ConfigLogo, 0), 9)});
}

// Nothing is requested from the printer, so this gives its answer without any exchange.
QString TVORaEscDiebold::LerInfo()
{
    Info.clear();
    AddInfo(QStringLiteral("Fabricante"), QStringLiteral("Diebold"));
    return Info.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- CustomPos

TVORaEscCustomPos::TVORaEscCustomPos(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    ModeloStr = QStringLiteral("EscCustomPos");
    Cmd.CorteTotal = B({0x1B, 0x69});
    Cmd.CorteParcial = B({0x1B, 0x6D});
    // Emptying a command keeps the parent's bytes from being sent. Italic and condensed still
    // work, because ComandoFonte carries them in the print-mode byte; page mode is dropped
    // altogether, hence the extra tags below.
    Cmd.Beep.clear();
    Cmd.ImprimePagina.clear();
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.LigaItalico.clear();
    Cmd.DesligaItalico.clear();
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas = QStringList {QStringLiteral("<msi>"), QStringLiteral("</beep>")} + tagsModoPagina();
}

QByteArray TVORaEscCustomPos::ComandoFonte(TVORaPosTipoFonte tipo, bool ligar)
{
    using F = TVORaPosTipoFonte;
    // These three do not travel in the print-mode byte, so the base class handles them with their
    // own commands.
    if (tipo == F::ftNormal || tipo == F::ftInvertido || tipo == F::ftFonteB)
        return TVORaPosPrinterClass::ComandoFonte(tipo, ligar);
    // Italic travels in the print-mode byte too.
    static constexpr escpos::BitFonte bits[] = {
        {F::ftCondensado, 0x01},
        {F::ftNegrito, 0x08},
        {F::ftAlturaDupla, 0x10},
        {F::ftExpandido, 0x20},
        {F::ftItalico, 0x40},
        {F::ftSublinhado, 0x80},
    };
    // ESC ! overwrites all its bits at once, so the byte must describe the complete font and not
    // just the change. Turning on expanded while bold is active needs 0x08 + 0x20 = 0x28; 0x20
    // alone would drop bold.
    const TVORaPosFonte f = fonteComMudanca(tipo, ligar);
    QByteArray r = escpos::ComandoModoImpressao(f, bits);
    // Inverse print has no bit in the table, so it is sent again after the mode byte whenever it
    // is active.
    if (f.contem(F::ftInvertido))
        r += Cmd.LigaInvertido;
    return r;
}

QByteArray TVORaEscCustomPos::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    QByteArray r;
    r.reserve(40 + texto.size());
    // Type 2 is sent as 0 and every other type as 1. The next line raises a module width below 2
    // to 2.
    escpos::anexarFuncaoQr(r, 0x1D, 0x41, {q.Tipo() == 2 ? 0 : 1});
    escpos::anexarFuncaoQr(r, 0x1D, 0x42, {std::max(q.LarguraModulo(), 2)});
    escpos::anexarFuncaoQr(r, 0x1D, 0x45, {q.ErrorLevel()});
    // The text has to be stored (0x50) before it can be printed (0x51).
    escpos::anexarFuncaoQr(r, 0x1D, 0x50, {0x31}, texto);
    escpos::anexarFuncaoQr(r, 0x1D, 0x51, {0x31});
    return r;
}

// Returns nothing, in keeping with the page-mode commands emptied in the constructor.
QByteArray TVORaEscCustomPos::ComandoConfiguraModoPagina() { return {}; }

QByteArray TVORaEscCustomPos::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura)
{
    return escpos::ComandoImprimirImagemColumnStr(*this, raster, largura, altura, true);
}

void TVORaEscCustomPos::VerificarKeyCodes()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    // Accepts 1 either as a raw value or as a character for KeyCode1, while KeyCode2 must be a raw
    // zero.
    if (keyCodeDigito(l.KeyCode1) != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Custom apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVORaEscCustomPos::ComandoGravarLogoRasterStr(const QByteArray&, int, int)
{
    // Throws so that the caller learns that nothing was stored; an empty result would look like
    // success.
    throw EPosPrinterException(QStringLiteral("Comando GravarLogoRasterStr ainda não suportado na CustomPos"));
}

QByteArray TVORaEscCustomPos::ComandoApagarLogo()
{
    throw EPosPrinterException(QStringLiteral("Comando ApagarLogo ainda não suportado na CustomPos"));
}

QString TVORaEscCustomPos::LerInfo()
{
    Info.clear();
    AddInfo(QStringLiteral("Fabricante"), QStringLiteral("CUSTOM"));
    AddInfo(QStringLiteral("Firmware"), textoResposta(PosPrinter->TxRx(B({0x1D, 0x49, 0x03}), 4)));
    const QByteArray id = PosPrinter->TxRx(B({0x1D, 0x49, 0x01}), 1);
    QString modelo;
    if (!id.isEmpty()) {
        // The cast matters because char may be signed: 0x8E would then be negative and never equal
        // the constant.
        const quint8 b = quint8(id[0]);
        // These two identifiers do not settle the model, so a second request fetches a two-byte
        // code that does. The branch after it does the same with a one-byte code.
        if (b == 0x8E || b == 0xFF) {
            const QByteArray r = PosPrinter->TxRx(B({0x1D, 0x49, 0xFF}), 2);
            if (r == B({0x02, 0x0A}))
                modelo = QStringLiteral("K3");
            else if (r == B({0x02, 0x29}))
                modelo = QStringLiteral("Q3X");
            else if (r == B({0x02, 0x4F}))
                modelo = QStringLiteral("Q3X ETH");
        } else if (b == '_' || b == 'e') {
            const QByteArray r = PosPrinter->TxRx(B({0x1D, 0x49, 0x05}), 1);
            if (r == B({0xBC}))
                modelo = QStringLiteral("KUBE II");
            else if (r == B({0xA6}))
                modelo = QStringLiteral("KUBE II ETH");
        }
        // A device that matches no known code is still reported, through a readable form of its
        // first identifier. If that first reply was empty, the model stays empty.
        if (modelo.isEmpty())
            modelo = TranslateUnprintable(id);
    }
    AddInfo(QStringLiteral("Modelo"), modelo);
    static constexpr TVORaPosBitInfo recursos[] = {{0, 0x02, true, "Guilhotina"}};
    AddInfoBits(PosPrinter->TxRx(B({0x1D, 0x49, 0x02}), 1), recursos);
    return Info.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- PosStar

TVORaEscPosStar::TVORaEscPosStar(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    ModeloStr = QStringLiteral("EscPosStar");
    Cmd.Beep = B({0x1B, 0x1D, 0x07, 0x01, 0x02, 0x05});
}

QByteArray TVORaEscPosStar::ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina)
{
    // FS . cancels Kanji mode, in which high bytes are taken as halves of two-byte characters.
    // Without it, accented letters from the selected page could print as something else.
    return B({0x1C, 0x2E}) + TVORaEscPosEpson::ComandoPaginaCodigo(pagina);
}

QByteArray TVORaEscPosStar::ComandoGaveta(int)
{
    const TVORaConfigGaveta& g = PosPrinter->ConfigGaveta;
    // The drawer number is ignored and SinalInvertido selects the output byte. Integer division
    // brings the time down to the small range of this command: 200 / 31 gives 6, 255 gives 8, and
    // anything under 31 gives 0.
    return B({0x10, 0x14, 0x01, g.SinalInvertido ? 1 : 0, g.TempoOFF / 31});
}

QByteArray TVORaEscPosStar::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura)
{
    return escpos::ComandoImprimirImagemColumnStr(*this, raster, largura, altura, false);
}

void TVORaEscPosStar::LerStatus(TVORaPosPrinterStatus& status)
{
    using S = TVORaPosTipoStatus;
    using enum TVORaPosBitStatus::Teste;
    // Paper and drawer are separate queries with one byte of answer each, so both tables use index
    // 0.
    static constexpr TVORaPosBitStatus papel[] = {
        {0, 0x03, ligado, S::stPoucoPapel},
        {0, 0x0C, ligado, S::stSemPapel},
    };
    static constexpr TVORaPosBitStatus gaveta[] = {{0, 0x01, ligado, S::stGavetaAberta}};
    try {
        // Stands inside the try so that a failure to activate the device is also reported as
        // stErroLeitura.
        PosPrinter->Ativar();
        decodificarStatus(PosPrinter->TxRx(B({0x1D, 0x72, 0x01}), 1), papel, status);
        decodificarStatus(PosPrinter->TxRx(B({0x1D, 0x72, 0x02}), 1), gaveta, status);
    } catch (const std::exception&) {
        status.incluir(S::stErroLeitura);
    }
}

QString TVORaEscPosStar::LerInfo()
{
    Info.clear();
    auto texto = [this](std::initializer_list<int> cmd) { return deAnsi(PosPrinter->TxRx(B(cmd), 0, 0, true)); };
    const QString firmware = texto({0x1D, 0x49, 0x41});
    // The firmware query doubles as a probe: when its answer is blank, the remaining queries are
    // skipped and an empty text is returned with Info left cleared.
    if (firmware.trimmed().isEmpty())
        return {};
    AddInfo(QStringLiteral("Firmware"), firmware);
    AddInfo(QStringLiteral("Fabricante"), texto({0x1D, 0x49, 0x42}));
    AddInfo(QStringLiteral("Modelo"), texto({0x1D, 0x49, 0x43}));
    AddInfo(QStringLiteral("Serial"), texto({0x1D, 0x49, 0x44}));
    // As the Epson reply, without the authentication bit.
    static constexpr TVORaPosBitInfo recursos[] = {
        {0, 0x02, true, "Guilhotina"},
        {0, 0x08, true, "Cheque"},
        {0, 0x08, true, " MICR"},
    };
    // Bit 0x08 feeds two entries of the table, so cheque and MICR support are reported from the
    // same bit.
    AddInfoBits(PosPrinter->TxRx(B({0x1D, 0x49, 0x32}), 1), recursos);
    return Info.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- ZJiang

TVORaEscZJiang::TVORaEscZJiang(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    ModeloStr = QStringLiteral("EscZJiang");
    Cmd.CorteTotal = B({0x1D, 0x56, 0x01});
    Cmd.Beep = B({0x1B, 0x42, 0x01, 0x03});
    // Page mode is taken out on both sides: the commands become empty and the matching tags are
    // added to the inherited list, which is kept here.
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas += tagsModoPagina();
}

void TVORaEscZJiang::VerificarKeyCodes()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    // KeyCode1 may be 1 or '1', but KeyCode2 must be a raw zero, so the character '0' is refused.
    if (keyCodeDigito(l.KeyCode1) != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(ModeloStr + QStringLiteral(" apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVORaEscZJiang::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    // The level goes as a letter and the module width is capped at 8, so 12 is sent as 8; there is
    // no lower limit. The length counts encoded bytes.
    return B({0x1B, 0x5A, 0x00, letraNivelQR(q.ErrorLevel()), std::min(q.LarguraModulo(), 8)})
        + escpos::w16(int(texto.size())) + texto;
}

// ---------------------------------------------------------------- GPrinter

TVORaEscGPrinter::TVORaEscGPrinter(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    // This model differs from its parent only in the name and the beep sequence set here.
    ModeloStr = QStringLiteral("EscGPrinter");
    Cmd.Beep = B({0x1B, 0x42, 0x01, 0x03});
}

// ---------------------------------------------------------------- Datecs

TVORaEscDatecs::TVORaEscDatecs(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    ModeloStr = QStringLiteral("EscDatecs");
    Cmd.Beep = B({0x07});
}

void TVORaEscDatecs::VerificarKeyCodes()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    if (keyCodeDigito(l.KeyCode1) != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(ModeloStr + QStringLiteral(" apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVORaEscDatecs::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    // Levels count from 1 on this printer, so 0 to 3 are sent as 1 to 4. The module width is
    // capped at 14, and the length announces the bytes of text that follow.
    return B({0x1D, 0x53, 0x00, 0x1D, 0x51, 0x06, std::min(q.LarguraModulo(), 14), q.ErrorLevel() + 1})
        + escpos::w16(int(texto.size())) + texto;
}

QString TVORaEscDatecs::LerInfo()
{
    Info.clear();
    AddInfo(QStringLiteral("Fabricante"), QStringLiteral("Datecs"));
    const QString r = textoResposta(PosPrinter->TxRx(B({0x1B, 0x5A}), 0));
    // The reply has fixed columns: 22 characters of model, then 3 of firmware. A shorter reply
    // simply leaves the later parts empty.
    AddInfo(QStringLiteral("Modelo"), r.mid(0, 22));
    AddInfo(QStringLiteral("Firmware"), r.mid(22, 3));
    QString serial;
    // The serial number is optional: if its query throws, the entry stays empty and the model and
    // firmware already read are kept. The earlier query has no such guard, so its exception
    // reaches the caller.
    try {
        serial = textoResposta(PosPrinter->TxRx(B({0x1B, 0x4E}), 0));
    } catch (const std::exception&) {
    }
    AddInfo(QStringLiteral("Serial"), serial);
    // A fixed answer; the printer is not asked about a cutter.
    AddInfo(QStringLiteral("Guilhotina"), false);
    return Info.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- Sunmi

TVORaEscSunmi::TVORaEscSunmi(TVORaPosPrinter* p)
    : TVORaEscPosEpson(p)
{
    ModeloStr = QStringLiteral("EscSunmi");
    Cmd.FonteA = B({0x1B, 0x4D, 0x00});
    // ESC M 0 follows the reset so that the printer also comes back to the same font that FonteA
    // selects.
    Cmd.Zera = B({0x1B, 0x40, 0x1B, 0x4D, 0x00});
    Cmd.Beep = B({0x1B, 0x1D, 0x07, 0x31, 0x02, 0x05});
    // Condensed print has no command of its own here and goes through the print-mode byte in
    // ComandoFonte.
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas << QStringLiteral("</logo>") << QStringLiteral("<logo_kc1>") << QStringLiteral("<logo_kc2>")
                      << QStringLiteral("<logo_fatorx>") << QStringLiteral("<logo_fatory>");
}

QByteArray TVORaEscSunmi::ComandoFonte(TVORaPosTipoFonte tipo, bool ligar)
{
    using F = TVORaPosTipoFonte;
    if (tipo == F::ftNormal || tipo == F::ftInvertido)
        return TVORaEscPosEpson::ComandoFonte(tipo, ligar);
    // Condensed and font B are the same small font here.
    static constexpr escpos::BitFonte bits[] = {
        {F::ftCondensado, 0x01},
        {F::ftFonteB, 0x01},
        {F::ftNegrito, 0x08},
        {F::ftAlturaDupla, 0x10},
        {F::ftExpandido, 0x20},
        {F::ftItalico, 0x40},
        {F::ftSublinhado, 0x80},
    };
    // The full font state is needed because each mode byte replaces the previous one. Bold
    // together with condensed gives 0x08 + 0x01 = 0x09, and sending only one bit would cancel the
    // other.
    const TVORaPosFonte f = fonteComMudanca(tipo, ligar);
    QByteArray r = escpos::ComandoModoImpressao(f, bits);
    if (f.contem(F::ftInvertido))
        r += Cmd.LigaInvertido;
    return r;
}

QByteArray TVORaEscSunmi::ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina)
{
    // Kanji mode is cancelled first, so that high bytes are read through the code page selected
    // next.
    return B({0x1C, 0x2E}) + TVORaEscPosEpson::ComandoPaginaCodigo(pagina);
}

QByteArray TVORaEscSunmi::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    QByteArray r;
    r.reserve(40 + texto.size());
    escpos::anexarFuncaoQr(r, 0x1D, 0x41, {0x00, 0x00});
    escpos::anexarFuncaoQr(r, 0x1D, 0x43, {q.LarguraModulo()});
    escpos::anexarFuncaoQr(r, 0x1D, 0x45, {'0' + q.ErrorLevel()});
    // The settings come first, then the text is stored, and the last function prints it; the order
    // must be kept.
    escpos::anexarFuncaoQr(r, 0x1D, 0x50, {0x30}, texto);
    escpos::anexarFuncaoQr(r, 0x1D, 0x51, {0x30});
    return r;
}

QByteArray TVORaEscSunmi::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura)
{
    return escpos::ComandoImprimirImagemColumnStr(*this, raster, largura, altura, false);
}

// The three logo methods return no bytes, so a logo request has no effect and raises no error.
// This matches the logo tags listed as unsupported in the constructor.
QByteArray TVORaEscSunmi::ComandoLogo() { return {}; }
QByteArray TVORaEscSunmi::ComandoGravarLogoRasterStr(const QByteArray&, int, int) { return {}; }
QByteArray TVORaEscSunmi::ComandoApagarLogo() { return {}; }

QString TVORaEscSunmi::LerInfo()
{
    Info.clear();
    auto texto = [this](std::initializer_list<int> cmd) { return deAnsi(PosPrinter->TxRx(B(cmd), 0, 0, true)); };
    const QString firmware = texto({0x1D, 0x49, 0x41});
    // A blank firmware reply is taken as no usable answer, which saves the three further queries.
    if (firmware.trimmed().isEmpty())
        return {};
    AddInfo(QStringLiteral("Firmware"), firmware);
    const QString fabricante = texto({0x1D, 0x49, 0x42});
    const QString modelo = texto({0x1D, 0x49, 0x43});
    AddInfo(QStringLiteral("Fabricante"), fabricante);
    AddInfo(QStringLiteral("Modelo"), modelo);
    AddInfo(QStringLiteral("Serial"), texto({0x1D, 0x49, 0x44}));
    // The cutter is inferred from the identity texts, not from a status bit. Both must match, and
    // lower-casing makes the test ignore case, so a maker "SUNMI" with "NT" anywhere in the model
    // gives true.
    AddInfo(QStringLiteral("Guilhotina"), fabricante.toLower().contains(QLatin1String("sunmi")) && modelo.toLower().contains(QLatin1String("nt")));
    return Info.join(QLatin1Char('\n'));
}

} // namespace quorel
