/*
 * Builds the byte strings a receipt printer obeys and interprets the bytes it sends back. A
 * factory picks one command set per model; the base set answers from its Cmd table or with empty
 * bytes, and the Epson set fills that table in its constructor and overrides the builders that
 * need more than a fixed string. Builders only return bytes, reading the printer's settings and
 * font state at call time, while the status, identity and cheque readers talk to the device
 * themselves through PosPrinter. Stored logos depend on one shared choice: KeyCode2 equal to zero
 * selects the legacy commands, any other value the two-key graphics commands.
 */
#include "devices/printer/commandset.h"

#include "base/textcodec.h"
#include "devices/printer/commandset_brands.h"
#include "devices/printer/posprinter.h"

#include <algorithm>

namespace quorel {

namespace {

using escpos::B;

inline QByteArray byte1(int v) { return QByteArray(1, char(v & 0xFF)); }

} // namespace

// ---------------------------------------------------------------- reply tables

void decodificarStatus(const QByteArray& resposta, std::span<const TVORaPosBitStatus> bits,
                       TVORaPosPrinterStatus& status)
{
    using T = TVORaPosBitStatus::Teste;
    // Statuses are only added, never removed, so several replies can be decoded one after another
    // into the same status object.
    for (const TVORaPosBitStatus& l : bits) {
        // A missing byte must not be read as zero: every `desligado` row would then match on an
        // empty reply.
        if (l.byte >= resposta.size())
            continue;
        const quint8 b = quint8(resposta[l.byte]) & l.mascara;
        const bool vale = l.teste == T::ligado ? b != 0 : l.teste == T::todosLigados ? b == l.mascara
                                                                                     : b == 0;
        if (vale)
            status.incluir(l.status);
    }
}

// ---------------------------------------------------------------- base

TVORaPosPrinterClass::TVORaPosPrinterClass(TVORaPosPrinter* posPrinter)
    : PosPrinter(posPrinter)
{
}
TVORaPosPrinterClass::~TVORaPosPrinterClass() = default;

// The comparison is exact and case-sensitive, and opening and closing forms are separate entries,
// so a style has to be listed as both "<i>" and "</i>".
bool TVORaPosPrinterClass::naoSuporta(QByteArrayView tag) const
{
    const QLatin1StringView t(tag.data(), tag.size());
    for (const QString& s : TagsNaoSuportadas)
        if (s == t)
            return true;
    return false;
}

void TVORaPosPrinterClass::AntesDecodificar(QByteArray&) { }
void TVORaPosPrinterClass::AdicionarBlocoResposta(const QByteArray&) { }
void TVORaPosPrinterClass::DepoisDecodificar(QByteArray&) { }
bool TVORaPosPrinterClass::TraduzirTag(const QByteArray&, QByteArray&) { return false; }
bool TVORaPosPrinterClass::TraduzirTagBloco(const QByteArray&, const QByteArray&, QByteArray&) { return false; }
// Without a bar-code command the data itself is returned, so the code still comes out as readable
// text. The QR default does the same.
QByteArray TVORaPosPrinterClass::ComandoCodBarras(const QByteArray&, const QByteArray& codigo) { return codigo; }
QByteArray TVORaPosPrinterClass::ComandoQrCode(const QByteArray& texto) { return texto; }

// Zero asks for the model's default spacing, not for lines without spacing. On the Epson set, 0
// gives 1B 32 and 30 gives 1B 33 1E.
QByteArray TVORaPosPrinterClass::ComandoEspacoEntreLinhas(std::uint8_t espaco)
{
    if (espaco == 0)
        return Cmd.EspacoEntreLinhasPadrao;
    // Without the prefix the spacing byte would go out alone and be taken as a character or
    // control code.
    if (Cmd.EspacoEntreLinhas.isEmpty())
        return {};
    return Cmd.EspacoEntreLinhas + byte1(espaco);
}

QByteArray TVORaPosPrinterClass::ComandoPaginaCodigo(TVORaPosPaginaCodigo) { return {}; }
QByteArray TVORaPosPrinterClass::ComandoGaveta(int) { return {}; }

// Both parts are virtual calls, so a brand set that overrides only its spacing or page builder
// still gets a matching start sequence. Cmd.Zera is not part of the result.
QByteArray TVORaPosPrinterClass::ComandoInicializa()
{
    if (!PosPrinter)
        return ComandoEspacoEntreLinhas(0) + ComandoPaginaCodigo(TVORaPosPaginaCodigo::pc850);
    return ComandoEspacoEntreLinhas(PosPrinter->EspacoEntreLinhas) + ComandoPaginaCodigo(PosPrinter->PaginaDeCodigo);
}

QByteArray TVORaPosPrinterClass::ComandoPuloLinhas(int numLinhas)
{
    QByteArray r;
    // This also keeps a negative count away from the size computed for reserve.
    if (numLinhas <= 0)
        return r;
    r.reserve(numLinhas * (1 + Cmd.PuloDeLinha.size()));
    // Each skipped line is a blank followed by the feed: 3 lines with LF give 20 0A 20 0A 20 0A.
    for (int i = 0; i < numLinhas; ++i)
        r.append(' ').append(Cmd.PuloDeLinha);
    return r;
}

// Looks up one independent on/off string per style, without regard to the styles already active.
// Sets whose print-mode command carries several styles at once have to override it.
QByteArray TVORaPosPrinterClass::ComandoFonte(TVORaPosTipoFonte tipo, bool ligar)
{
    using F = TVORaPosTipoFonte;
    switch (tipo) {
    case F::ftCondensado: return ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
    case F::ftExpandido: return ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
    case F::ftNegrito: return ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
    case F::ftSublinhado: return ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
    case F::ftInvertido: return ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
    case F::ftItalico: return ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
    // Font B has no "off" string; leaving it means selecting font A.
    case F::ftFonteB: return ligar ? Cmd.FonteB : Cmd.FonteA;
    case F::ftAlturaDupla: return ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
    case F::ftNormal: break;
    }
    return {};
}

QByteArray TVORaPosPrinterClass::ComandoConfiguraModoPagina() { return {}; }
QByteArray TVORaPosPrinterClass::ComandoPosicionaModoPagina(int, int) { return {}; }
QByteArray TVORaPosPrinterClass::ComandoCarregaCheque(bool, int) { return {}; }
QByteArray TVORaPosPrinterClass::ComandoEjetarCheque() { return {}; }
void TVORaPosPrinterClass::Configurar() { }
void TVORaPosPrinterClass::LerStatus(TVORaPosPrinterStatus&) { }
QString TVORaPosPrinterClass::LerInfo() { return {}; }
QByteArray TVORaPosPrinterClass::ComandoLerCMC7(int) { return {}; }
QString TVORaPosPrinterClass::LeituraCheque() { return {}; }
QByteArray TVORaPosPrinterClass::ComandoImprimirImagemRasterStr(const QByteArray&, int, int) { return {}; }
QByteArray TVORaPosPrinterClass::ComandoLogo() { return {}; }
QByteArray TVORaPosPrinterClass::ComandoGravarLogoRasterStr(const QByteArray&, int, int) { return {}; }
QByteArray TVORaPosPrinterClass::ComandoApagarLogo() { return {}; }

// Only one leading mark is dropped and the text is not trimmed again, so "__A1" is stored as
// "_A1". Names are not checked for duplicates; lines are simply appended.
void TVORaPosPrinterClass::AddInfo(const QString& nome, const QString& valor)
{
    QString v = valor.trimmed();
    if (v.startsWith(QLatin1Char(':')) || v.startsWith(QLatin1Char('_')))
        v.remove(0, 1);
    // Tested after the mark is removed, so that a reply of just "_" is skipped too.
    if (v.isEmpty())
        return;
    Info.append(nome + QLatin1Char('=') + v);
}

// Text values must be passed as QString: a plain char pointer converts to bool before it converts
// to QString, so it would land here and be stored as "1".
void TVORaPosPrinterClass::AddInfo(const QString& nome, bool valor)
{
    AddInfo(nome, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void TVORaPosPrinterClass::AddInfoBits(const QByteArray& resposta, std::span<const TVORaPosBitInfo> bits)
{
    // A row with `ligado` false reports "1" when its bits are clear: mask 0x08 on byte 0x00 gives
    // false == false. A row whose byte is missing leaves no line, which is different from a stored
    // "0".
    for (const TVORaPosBitInfo& l : bits)
        if (l.byte < resposta.size())
            AddInfo(QString::fromLatin1(l.nome), bool(quint8(resposta[l.byte]) & l.mascara) == l.ligado);
}

// The first matching line wins. An empty result means the name is absent, since AddInfo stores no
// empty values.
QString TVORaPosPrinterClass::InfoValor(const QString& nome) const
{
    // Including the '=' keeps a name from matching a longer one that begins with the same letters.
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& l : Info)
        if (l.startsWith(prefixo))
            return l.mid(prefixo.size());
    return {};
}

// The change is applied to a local copy, so asking for a command does not alter the font state
// held by the printer object. Without a printer the starting point is the normal font.
TVORaPosFonte TVORaPosPrinterClass::fonteComMudanca(TVORaPosTipoFonte tipo, bool ligar) const
{
    TVORaPosFonte f = PosPrinter ? PosPrinter->FonteStatus() : TVORaPosFonte {TVORaPosTipoFonte::ftNormal};
    f.definir(tipo, ligar);
    return f;
}

// ---------------------------------------------------------------- ESC/POS helpers

namespace escpos {

// Low byte first: 576 is 0x0240 and gives 40 02. Bits above the sixteenth are dropped.
QByteArray w16(int v)
{
    QByteArray r(2, '\0');
    r[0] = char(v & 0xFF);
    r[1] = char((v >> 8) & 0xFF);
    return r;
}

// Low byte first, as in w16: 70000 is 0x00011170 and gives 70 11 01 00.
QByteArray w32(qint64 v)
{
    QByteArray r(4, '\0');
    for (int i = 0; i < 4; ++i)
        r[i] = char((v >> (8 * i)) & 0xFF);
    return r;
}

namespace {

// The bar-code command carries the length of its data in one byte. A longer code cannot be
// sent whole: cutting it would print another code than the one asked, so it is refused.
void verificarTamanhoBarras(qsizetype bytes)
{
    if (bytes > 255)
        throw EPosPrinterException(QStringLiteral("Código de barras muito longo: %1 bytes (máximo 255)").arg(bytes));
}

// semPrefixo: Code 128 for printers without the subset prefix ("{B" is not sent).
QByteArray codBarrasEscPos(const QByteArray& tag, const QByteArray& codigo, bool mostrarCodigo, int altura,
                           int largura, bool semPrefixo)
{
    int tipo = 0;
    QByteArray prefixo;
    if (tag == "<upca>")
        tipo = 0x41;
    else if (tag == "<upce>")
        tipo = 0x42;
    else if (tag == "<ean13>")
        tipo = 0x43;
    else if (tag == "<ean8>")
        tipo = 0x44;
    else if (tag == "<code39>")
        tipo = 0x45;
    else if (tag == "<inter>")
        tipo = 0x46;
    else if (tag == "<codabar>")
        tipo = 0x47;
    else if (tag == "<code93>")
        tipo = 0x48;
    else if (tag == "<code128>" || tag == "<code128b>") {
        // A plain "<code128>" is treated as subset B.
        tipo = 0x49;
        prefixo = "{B";
    } else if (tag == "<code128a>") {
        tipo = 0x49;
        prefixo = "{A";
    } else if (tag == "<code128c>") {
        tipo = 0x49;
        prefixo = "{C";
    } else if (tag == "<msi>")
        tipo = 0x52;
    else
        return codigo; // no ESC/POS symbology: printed as text

    QByteArray c = codigo;
    // Subset C carries two digits per byte, as a value from 0 to 99. Anything that is not a digit
    // is dropped first, so separators in the text do not disturb the pairing.
    if (tag == "<code128c>") {
        QByteArray digitos;
        for (char ch : codigo)
            if (ch >= '0' && ch <= '9')
                digitos.append(ch);
        // An odd count gets a leading zero to complete the first pair: "12345" becomes "012345"
        // and is sent as the bytes 1, 23, 45.
        if (digitos.size() % 2)
            digitos.prepend('0');
        c.clear();
        for (qsizetype i = 0; i + 1 < digitos.size(); i += 2)
            c.append(char((digitos[i] - '0') * 10 + (digitos[i + 1] - '0')));
    }
    // Data that already starts with '{' is taken to bring its own subset selection and is not
    // prefixed again. Packed subset C data cannot be mistaken for it, as its bytes stop at 99 and
    // '{' is 123.
    if (tipo == 0x49 && !semPrefixo && !c.startsWith('{'))
        c.prepend(prefixo);
    // Checked only now because the length byte counts what is really sent: 300 digits in subset C
    // pack into 150 bytes, 152 with the prefix, and are accepted.
    verificarTamanhoBarras(c.size());

    // Zero means "not configured" and picks the default, while other values are forced into range:
    // a width of 9 becomes 4, a height of 400 becomes 255. The clamping also keeps both values
    // within their single byte.
    const int w = largura == 0 ? 2 : std::clamp(largura, 1, 4);
    const int h = altura == 0 ? 50 : std::clamp(altura, 1, 255);
    const int pos = mostrarCodigo ? 2 : 0;
    QByteArray r;
    r.reserve(16 + c.size());
    // Width, height and text position have to come before GS k, because they apply to the symbol
    // that follows. The last byte is the data length, which tells the printer where the code ends
    // and ordinary text resumes.
    r += B({0x1D, 0x77, w, 0x1D, 0x68, h, 0x1D, 0x48, pos, 0x1D, 0x6B, tipo, int(c.size())});
    r += c;
    return r;
}

} // namespace

QByteArray ComandoCodBarrasEscPosEpson(const QByteArray& tag, const QByteArray& codigo, bool mostrarCodigo,
                                       int altura, int largura)
{
    return codBarrasEscPos(tag, codigo, mostrarCodigo, altura, largura, false);
}

// Replacing each Code 128 tag with "<code128>" does more than drop the prefix: with the
// "<code128c>" tag the digits would also be packed into pairs.
QByteArray ComandoCodBarrasEscPosNo128ABC(const QByteArray& tag, const QByteArray& codigo, bool mostrarCodigo,
                                          int altura, int largura)
{
    const bool e128 = tag == "<code128>" || tag == "<code128a>" || tag == "<code128b>" || tag == "<code128c>";
    if (!e128)
        return ComandoCodBarrasEscPosEpson(tag, codigo, mostrarCodigo, altura, largura);
    // Every subset is sent as plain Code 128, the code as given, without the "{B" prefix.
    return codBarrasEscPos("<code128>", codigo, mostrarCodigo, altura, largura, true);
}

// An unlisted page gives no bytes, so the printer stays on the page it already has.
QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina, std::span<const NumeroPagina> tabela)
{
    for (const NumeroPagina& l : tabela)
        if (l.pagina == pagina)
            return B({0x1B, 0x74, l.n});
    return {};
}

// The length counts the parameters, the data and two more bytes, 0x31 and `fn`. One parameter
// without data gives 3, sent as 03 00; one parameter with 300 bytes of data gives 303, sent as 2F
// 01.
void anexarFuncaoQr(QByteArray& r, int inicio, int fn, std::initializer_list<int> parametros, QByteArrayView dados)
{
    const int tamanho = int(parametros.size() + dados.size()) + 2;
    r += B({inicio, 0x28, 0x6B, tamanho, tamanho >> 8, 0x31, fn});
    for (int p : parametros)
        r.append(char(p & 0xFF));
    r.append(dados);
}

} // namespace escpos

// ---------------------------------------------------------------- Epson

TVORaEscPosEpson::TVORaEscPosEpson(TVORaPosPrinter* posPrinter)
    : TVORaPosPrinterClass(posPrinter)
{
    // Sets derived from this one run this constructor first, so they only need to replace the
    // entries and the tag list that differ.
    ModeloStr = QStringLiteral("EscPosEpson");
    Cmd.Zera = B({0x1B, 0x40});
    Cmd.PuloDeLinha = B({0x0A});
    Cmd.PuloDePagina = B({0x0C});
    Cmd.EspacoEntreLinhasPadrao = B({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = B({0x1B, 0x33});
    Cmd.FonteNormal = B({0x1B, 0x21, 0x00});
    Cmd.FonteA = B({0x1B, 0x4D, 0x00});
    Cmd.FonteB = B({0x1B, 0x4D, 0x01});
    Cmd.LigaNegrito = B({0x1B, 0x45, 0x01});
    Cmd.DesligaNegrito = B({0x1B, 0x45, 0x00});
    // Double width and double height share GS !, whose single byte sets both sizes at once, so
    // each string here cancels the other style. ComandoFonte therefore builds these styles through
    // ESC ! from the whole font state.
    Cmd.LigaExpandido = B({0x1D, 0x21, 0x10});
    Cmd.DesligaExpandido = B({0x1D, 0x21, 0x00});
    Cmd.LigaAlturaDupla = B({0x1D, 0x21, 0x01});
    Cmd.DesligaAlturaDupla = B({0x1D, 0x21, 0x00});
    Cmd.LigaSublinhado = B({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = B({0x1B, 0x2D, 0x00});
    Cmd.LigaInvertido = B({0x1D, 0x42, 0x01});
    Cmd.DesligaInvertido = B({0x1D, 0x42, 0x00});
    Cmd.LigaCondensado = B({0x0F});
    Cmd.DesligaCondensado = B({0x12});
    Cmd.AlinhadoEsquerda = B({0x1B, 0x61, 0x00});
    Cmd.AlinhadoCentro = B({0x1B, 0x61, 0x01});
    Cmd.AlinhadoDireita = B({0x1B, 0x61, 0x02});
    Cmd.CorteTotal = B({0x1D, 0x56, 0x00});
    Cmd.CorteParcial = B({0x1D, 0x56, 0x01});
    // The 05 00 is the length of what follows; it has to change if bytes are added or removed.
    Cmd.Beep = B({0x1B, 0x28, 0x41, 0x05, 0x00, 0x61, 0x64, 0x01, 0x32, 0x32});
    Cmd.LigaModoPagina = B({0x1B, 0x4C});
    Cmd.DesligaModoPagina = B({0x1B, 0x53});
    Cmd.ImprimePagina = B({0x1B, 0x0C});
    // Italic strings stay empty in this set, which is why its tags are listed as unsupported.
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<i>"), QStringLiteral("</i>")};
}

// ESC ! replaces all the styles it covers, so a command for one style must restate the others.
// Turning bold on while expanded is active gives 0x08 | 0x20, sent as 1B 21 28; turning bold off
// again gives 1B 21 20, and expanded survives.
QByteArray TVORaEscPosEpson::ComandoFonte(TVORaPosTipoFonte tipo, bool ligar)
{
    using F = TVORaPosTipoFonte;
    // These have no bit in the table below. They use their own strings, or none for ftNormal.
    if (tipo == F::ftNormal || tipo == F::ftInvertido || tipo == F::ftItalico || tipo == F::ftFonteB)
        return TVORaPosPrinterClass::ComandoFonte(tipo, ligar);
    static constexpr escpos::BitFonte bits[] = {
        {F::ftCondensado, 0x01},
        {F::ftNegrito, 0x08},
        {F::ftAlturaDupla, 0x10},
        {F::ftExpandido, 0x20},
        {F::ftSublinhado, 0x80},
    };
    const TVORaPosFonte f = fonteComMudanca(tipo, ligar);
    QByteArray r = escpos::ComandoModoImpressao(f, bits);
    // Inverted and italic have no place in the mode byte, so when active they are sent again after
    // it.
    if (f.contem(F::ftInvertido))
        r += Cmd.LigaInvertido;
    if (f.contem(F::ftItalico))
        r += Cmd.LigaItalico;
    return r;
}

QByteArray TVORaEscPosEpson::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo)
{
    // PosPrinter must be set: this and the other Epson builders that read its configuration use it
    // without a fallback.
    const TVORaECFConfigBarras& c = PosPrinter->ConfigBarras;
    return escpos::ComandoCodBarrasEscPosEpson(tag, codigo, c.MostrarCodigo, c.Altura, c.LarguraLinha);
}

// The order matters: symbol model, module size and error correction are set first, then the text
// is stored, and only the last function prints the stored symbol. Model and correction level
// travel as digit characters, so a level of 1 is sent as 0x31.
QByteArray TVORaEscPosEpson::ComandoQrCode(const QByteArray& texto)
{
    const TVORaConfigQRCode& q = PosPrinter->ConfigQRCode;
    QByteArray r;
    r.reserve(40 + texto.size());
    escpos::anexarFuncaoQr(r, 0x1D, 0x41, {'0' + q.Tipo(), 0x00});
    escpos::anexarFuncaoQr(r, 0x1D, 0x43, {q.LarguraModulo()});
    escpos::anexarFuncaoQr(r, 0x1D, 0x45, {'0' + q.ErrorLevel()});
    escpos::anexarFuncaoQr(r, 0x1D, 0x50, {0x30}, texto);
    escpos::anexarFuncaoQr(r, 0x1D, 0x51, {0x30});
    return r;
}

QByteArray TVORaEscPosEpson::ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina)
{
    using P = TVORaPosPaginaCodigo;
    static constexpr escpos::NumeroPagina tabela[] = {
        {P::pc437, 0},
        {P::pc850, 2},
        {P::pc852, 18},
        {P::pc860, 3},
        {P::pc1252, 16},
    };
    return escpos::ComandoPaginaCodigo(pagina, tabela);
}

QByteArray TVORaEscPosEpson::ComandoGaveta(int numGaveta)
{
    const TVORaConfigGaveta& g = PosPrinter->ConfigGaveta;
    // ESC p knows two outputs, numbered from zero: drawer 2 and above use output 1, anything lower
    // uses output 0.
    return B({0x1B, 0x70, numGaveta >= 2 ? 1 : 0, g.TempoON, g.TempoOFF});
}

QByteArray TVORaEscPosEpson::ComandoConfiguraModoPagina()
{
    const TVORaConfigModoPagina& m = PosPrinter->ConfigModoPagina;
    int d = 0;
    // Each direction is mapped by name, because the printer numbers them in its own order and the
    // enum's values need not follow it.
    switch (m.Direcao) {
    case TVORaPosDirecao::dirEsquerdaParaDireita: d = 0; break;
    case TVORaPosDirecao::dirTopoParaBaixo: d = 3; break;
    case TVORaPosDirecao::dirDireitaParaEsquerda: d = 2; break;
    case TVORaPosDirecao::dirBaixoParaTopo: d = 1; break;
    }
    // ESC W takes the print area as left, top, width and height, four 16-bit numbers in that
    // order. A configured spacing of 0 again means the default one.
    return B({0x1B, 0x54, d}) + ComandoEspacoEntreLinhas(m.EspacoEntreLinhas) + B({0x1B, 0x57})
        + escpos::w16(m.Esquerda) + escpos::w16(m.Topo) + escpos::w16(m.Largura) + escpos::w16(m.Altura);
}

QByteArray TVORaEscPosEpson::ComandoPosicionaModoPagina(int x, int y)
{
    // ESC $ sets the horizontal position and GS $ the vertical one, both absolute. The point 100,
    // 300 gives 1B 24 64 00 1D 24 2C 01.
    return B({0x1B, 0x24}) + escpos::w16(x) + B({0x1D, 0x24}) + escpos::w16(y);
}

QByteArray TVORaEscPosEpson::comandoAguardaCheque(int segundos) const
{
    // The wait is sent in tenths of a second within one byte: 5 seconds become 50, while 30
    // seconds would be 300 and are held at 255, that is 25.5 seconds.
    return B({0x1B, 0x3D, 0x01, 0x1B, 0x66, 0x00, std::clamp(segundos * 10, 0, 255), 0x1B, 0x4A, 0x00});
}

QByteArray TVORaEscPosEpson::ComandoCarregaCheque(bool lerCMC7, int segundos)
{
    // The CMC-7 command already begins with the wait for the cheque, so either branch waits
    // exactly once.
    return (lerCMC7 ? ComandoLerCMC7(segundos) : comandoAguardaCheque(segundos))
        + B({0x1D, 0x28, 0x47, 0x02, 0x00, 0x30, 0x04, 0x1D, 0x28, 0x47, 0x02, 0x00, 0x54, 0x01});
}

QByteArray TVORaEscPosEpson::ComandoEjetarCheque()
{
    // Page mode is left before the form feed, since in page mode that byte prints the buffered
    // page instead.
    return B({0x10, 0x05, 0x03, 0x18}) + Cmd.DesligaModoPagina + B({0x1C, 0x61, 0x32}) + Cmd.PuloDePagina;
}

// Only starts the reading; the text is fetched afterwards with LeituraCheque. In the middle
// command 08 00 counts the eight bytes after it and must follow any change to them.
QByteArray TVORaEscPosEpson::ComandoLerCMC7(int segundos)
{
    return comandoAguardaCheque(segundos)
        + B({0x1C, 0x28, 0x66, 0x08, 0x00, 0x00, 0xFF, 0x01, 0x01, 0x02, 0x01, 0x03, 0x00})
        + B({0x1C, 0x61, 0x30, 0x01});
}

// The first bytes tell which header the reply has. "_" is followed by a status byte, "7*" has its
// status in the third byte, and "=" means the line starts at once. An unknown start, a short reply
// or a status with bit 0x20 set gives an empty string. For example "_@A=12 3" loses its two-byte
// header, then the blank, then the "A", and returns "=123".
QString TVORaEscPosEpson::decodificarLeituraCheque(const QByteArray& resposta)
{
    int cabecalho;
    if (resposta.startsWith('_'))
        cabecalho = 2;
    else if (resposta.startsWith("7*"))
        cabecalho = 3;
    else if (resposta.startsWith('='))
        cabecalho = 1;
    else
        return {};
    QByteArray lido;
    // Here the value 1 only marks the form without header: the '=' belongs to the line and must be
    // kept.
    if (cabecalho == 1) {
        lido = resposta.trimmed();
    } else {
        // Guards the status byte read next: a lone "_" has no second byte.
        if (resposta.size() < cabecalho)
            return {};
        if (quint8(resposta[cabecalho - 1]) & 0x20)
            return {};
        lido = resposta.mid(cabecalho).trimmed();
    }
    lido.replace(' ', QByteArray());
    const qsizetype igual = lido.indexOf('=');
    // Nothing needs cutting when '=' is already first, and without any '=' the text is kept whole.
    if (igual > 0)
        lido = lido.mid(igual);
    return deAnsi(lido);
}

QString TVORaEscPosEpson::LeituraCheque()
{
    // Gives the reader at least two seconds, even when the device is configured with a shorter
    // timeout.
    const int tempo = std::max(2000, PosPrinter->Device().TimeOutMilissegundos());
    return decodificarLeituraCheque(PosPrinter->TxRx(B({0x1C, 0x62}), 0, tempo, true));
}

// Sends one query at a time and decodes each reply with its own table, because the same bit means
// different things in different replies: 0x04 concerns the drawer in the first and the cover in
// the second.
void TVORaEscPosEpson::LerStatus(TVORaPosPrinterStatus& status)
{
    using S = TVORaPosTipoStatus;
    using enum TVORaPosBitStatus::Teste;
    // DLE EOT n: one reply byte a query.
    static constexpr TVORaPosBitStatus impressora[] = {
        {0, 0x04, desligado, S::stGavetaAberta},
        {0, 0x08, ligado, S::stOffLine},
        {0, 0x20, ligado, S::stErro},
        {0, 0x40, ligado, S::stImprimindo},
    };
    static constexpr TVORaPosBitStatus offline[] = {
        {0, 0x04, ligado, S::stTampaAberta},
        {0, 0x08, ligado, S::stImprimindo},
        {0, 0x20, ligado, S::stSemPapel},
        {0, 0x40, ligado, S::stErro},
    };
    // Both bits of a pair must be set. A reply of 0x1E contains 0x0C and reports low paper, but
    // lacks 0x60 and so does not report the paper as out.
    static constexpr TVORaPosBitStatus papel[] = {
        {0, 0x0C, todosLigados, S::stPoucoPapel},
        {0, 0x60, todosLigados, S::stSemPapel},
    };
    static constexpr TVORaPosBitStatus slip[] = {
        {0, 0x04, desligado, S::stSlip},
        {0, 0x08, ligado, S::stAguardandoSlip},
        {0, 0x20, desligado, S::stTOF},
        {0, 0x40, desligado, S::stBOF},
    };
    static constexpr TVORaPosBitStatus micr[] = {
        {0, 0x04, desligado, S::stMICR},
        {0, 0x08, ligado, S::stAguardandoSlip},
        {0, 0x20, desligado, S::stTOF},
        {0, 0x40, desligado, S::stBOF},
    };
    // A failure does not reach the caller. Statuses decoded before it are kept and stErroLeitura
    // is added, so a result can be partial.
    try {
        PosPrinter->Ativar();
        decodificarStatus(PosPrinter->TxRx(B({0x10, 0x04, 0x01})), impressora, status);
        decodificarStatus(PosPrinter->TxRx(B({0x10, 0x04, 0x02})), offline, status);
        decodificarStatus(PosPrinter->TxRx(B({0x10, 0x04, 0x04})), papel, status);
        // The slip and MICR queries are sent only in this case; otherwise none of their statuses
        // can appear.
        if (PosPrinter->TemCheque() == 1) {
            decodificarStatus(PosPrinter->TxRx(B({0x10, 0x04, 0x05})), slip, status);
            decodificarStatus(PosPrinter->TxRx(B({0x10, 0x04, 0x08, 0x01})), micr, status);
        }
    } catch (const std::exception&) {
        status.incluir(S::stErroLeitura);
    }
}

// Info is rebuilt on each call. A failed query for maker, firmware, model or features is passed on
// to the caller; only the serial number is allowed to fail.
QString TVORaEscPosEpson::LerInfo()
{
    Info.clear();
    auto texto = [this](std::initializer_list<int> cmd) { return deAnsi(PosPrinter->TxRx(B(cmd), 0, 0, true)); };
    AddInfo(QStringLiteral("Fabricante"), texto({0x1D, 0x49, 0x42}));
    AddInfo(QStringLiteral("Firmware"), texto({0x1D, 0x49, 0x41}));
    AddInfo(QStringLiteral("Modelo"), texto({0x1D, 0x49, 0x43}));
    QString serial;
    try {
        serial = texto({0x1D, 0x49, 0x44});
    } catch (const std::exception&) {
    }
    // The serial number gets a second try that differs only in the last TxRx argument. If that
    // also brings nothing, AddInfo leaves the line out.
    if (serial.trimmed().isEmpty()) {
        try {
            serial = deAnsi(PosPrinter->TxRx(B({0x1D, 0x49, 0x44}), 0, 0, false));
        } catch (const std::exception&) {
        }
    }
    AddInfo(QStringLiteral("Serial"), serial);
    // A reply byte of 0x42 has bits 0x02 and 0x40 set and 0x08 clear, giving Guilhotina=1,
    // Autenticacao=1 and Cheque=0.
    static constexpr TVORaPosBitInfo recursos[] = {
        {0, 0x02, true, "Guilhotina"},
        {0, 0x08, true, "Cheque"},
        {0, 0x08, true, " MICR"},
        {0, 0x40, true, "Autenticacao"},
    };
    AddInfoBits(PosPrinter->TxRx(B({0x1D, 0x49, 0x32}), 1), recursos);
    return Info.join(QLatin1Char('\n'));
}

// Both limits are inclusive and cover the printable ASCII characters. It is called only on the
// graphics path, where KeyCode2 is not zero, and throws before any byte is built.
void TVORaEscPosEpson::VerificarKeyCodes()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode1 deve estar entre 32 a 126"));
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode2 deve estar entre 32 a 126"));
}

std::uint8_t TVORaEscPosEpson::keyCodeLegado() const
{
    const std::uint8_t k = PosPrinter->ConfigLogo.KeyCode1;
    // Lets the key be configured as the character '1' (49) or the number 1, both giving 1. Other
    // values pass unchanged.
    return (k >= '0' && k <= '9') ? std::uint8_t(k - '0') : k;
}

QByteArray TVORaEscPosEpson::ComandoLogo()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    // Storing, printing and erasing make the same test, so KeyCode2 has to stay the same between
    // storing a logo and using it.
    if (l.KeyCode2 != 0) {
        VerificarKeyCodes();
        return B({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, l.KeyCode1, l.KeyCode2, l.FatorX, l.FatorY});
    }
    // The legacy command can only double a side: bit 0 for width, bit 1 for height. Factors 2 and
    // 1 give 1, factors 1 and 2 give 2, and a factor of 3 still only doubles.
    const int m = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return B({0x1C, 0x70, keyCodeLegado(), m});
}

namespace {
// GS ( L or, above 65535 data bytes, GS 8 L.
QByteArray comandoGrafico(const QByteArray& dados)
{
    // The usual form has a 16-bit length. 65535 bytes still fit as FF FF; 65536 need the long
    // form, with the length sent as 00 00 01 00.
    if (dados.size() > 65535)
        return B({0x1D, 0x38, 0x4C}) + escpos::w32(dados.size()) + dados;
    return B({0x1D, 0x28, 0x4C}) + escpos::w16(int(dados.size())) + dados;
}
} // namespace

QByteArray TVORaEscPosEpson::ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura)
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    if (l.KeyCode2 != 0) {
        VerificarKeyCodes();
        QByteArray dados;
        dados.reserve(raster.size() + 16);
        // The header has the key pair, then width and height in dots, then the raster;
        // comandoGrafico adds the total length, so the parts must be complete before that call.
        dados += B({0x30, 0x43, 0x30, l.KeyCode1, l.KeyCode2, 0x01}) + escpos::w16(largura) + escpos::w16(altura)
            + B({0x31}) + raster + B({0x01});
        return comandoGrafico(dados);
    }
    // The legacy store writes its image under key 1, so another key is refused here rather than
    // leaving ComandoLogo to ask for a position that was not written.
    if (keyCodeLegado() != 1)
        throw EPosPrinterException(
            QStringLiteral("VORaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\""));
    return escpos::ComandoGravarLogoLegado(raster, largura, altura);
}

QByteArray TVORaEscPosEpson::ComandoApagarLogo()
{
    const TVORaConfigLogo& l = PosPrinter->ConfigLogo;
    if (l.KeyCode2 != 0) {
        VerificarKeyCodes();
        return B({0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, l.KeyCode1, l.KeyCode2});
    }
    if (keyCodeLegado() != 1)
        throw EPosPrinterException(
            QStringLiteral("VORaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\""));
    // The legacy path erases by overwriting: a single blank dot is stored in place of the logo.
    return escpos::ComandoGravarLogoLegado(QByteArray(1, '\0'), 1, 1);
}

QByteArray TVORaEscPosEpson::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura)
{
    // The logo's KeyCode2 also decides how ordinary images are sent: zero falls back to column
    // slices, with a line feed after each.
    if (PosPrinter->ConfigLogo.KeyCode2 == 0)
        return escpos::ComandoImprimirImagemColumnStr(*this, raster, largura, altura, true);
    QByteArray dados;
    dados.reserve(raster.size() + 12);
    dados += B({0x30, 0x70, 0x30, 0x01, 0x01, 0x31}) + escpos::w16(largura) + escpos::w16(altura) + raster;
    // The first command only loads the image into the printer's buffer; the one appended here
    // prints it.
    return comandoGrafico(dados) + B({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
}

// ---------------------------------------------------------------- factory

std::unique_ptr<TVORaPosPrinterClass> criarCommandSet(TVORaPosPrinterModelo modelo, TVORaPosPrinter* p)
{
    using M = TVORaPosPrinterModelo;
    // The set keeps `p` as a plain pointer and does not own it, so the printer must outlive the
    // set. A model without a case of its own ends up with the plain-text set below.
    switch (modelo) {
    case M::ppEscPosEpson: return std::make_unique<TVORaEscPosEpson>(p);
    case M::ppEscBematech: return std::make_unique<TVORaEscBematech>(p);
    case M::ppEscDaruma: return std::make_unique<TVORaEscDaruma>(p);
    case M::ppEscVox: return std::make_unique<TVORaEscElgin>(p);
    case M::ppEscDiebold: return std::make_unique<TVORaEscDiebold>(p);
    case M::ppEscEpsonP2: return std::make_unique<TVORaEscEpsonP2>(p);
    case M::ppCustomPos: return std::make_unique<TVORaEscCustomPos>(p);
    case M::ppEscPosStar: return std::make_unique<TVORaEscPosStar>(p);
    case M::ppEscZJiang: return std::make_unique<TVORaEscZJiang>(p);
    case M::ppEscGPrinter: return std::make_unique<TVORaEscGPrinter>(p);
    case M::ppEscDatecs: return std::make_unique<TVORaEscDatecs>(p);
    case M::ppEscSunmi: return std::make_unique<TVORaEscSunmi>(p);
    case M::ppTexto:
    case M::ppExterno: break;
    }
    auto t = std::make_unique<TVORaPosPrinterClass>(p);
    // The plain-text set sends no font commands, so condensed and expanded text take the same
    // width as normal text and both ratios must be 1.
    t->RazaoColunaFonte.Condensada = 1.0;
    t->RazaoColunaFonte.Expandida = 1.0;
    return t;
}

} // namespace quorel
