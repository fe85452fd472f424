// The label languages: PPLA, ZPL II with its EscLabel dialect, and EPL2 (also spoken by PPLB
// printers). Each builder returns one command; range checks raise with the printer's limits.
#include "devices/labels/etiqueta.h"

#include "devices/printer/raster.h"

#include <algorithm>

namespace quorel {

namespace {

using U = TVORaETQUnidade;
using O = TVORaETQOrientacao;
using B = TVORaETQBarraExibeCodigo;
using P = TVORaETQPaginaCodigo;

// Kept as a separate constant because a hex escape swallows the hex digits after it: "\x02f" would
// be the single byte 0x2F, not STX and f.
const QByteArray STX("\x02");
const QByteArray CR("\r");

// Pads but does not cut: zeros(7, 4) is "0007", yet zeros(12345, 4) keeps five digits and -7
// becomes "00-7". Fixed-width fields therefore rely on the caller's range check.
QByteArray zeros(qint64 n, int digitos) { return QByteArray::number(n).rightJustified(digitos, '0'); }
QByteArray num(qint64 n) { return QByteArray::number(n); }
// Being noreturn, it lets a check stand alone on its line; the code after it may count on the
// value being in range.
[[noreturn]] void falhar(const QString& m) { throw Erro(m); }

// Letters and digits only, the first n, upper case.
QString nomeAjustado(const QString& nome, int n)
{
    // The result may be empty when no character qualifies. Dots go too, so "logo.bmp" becomes
    // "LOGOBMP" here; code that needs the extension must split it off first.
    QString r;
    // isLetterOrNumber also accepts accented letters, so the test against 128 is what makes the
    // later toLatin1 lossless.
    for (QChar c : nome)
        if (c.isLetterOrNumber() && c.unicode() < 128) r.append(c);
    // Cut after filtering, so that dropped characters do not use up places in the name.
    return r.left(n).toUpper();
}

QByteArray hexMaiusculo(const QByteArray& b) { return b.toHex().toUpper(); }

// ============================================================================================ PPLA

class TVORaETQPpla : public TVORaETQClass {
public:
    explicit TVORaETQPpla(TVORaETQ* dono)
        : TVORaETQClass(dono)
    {
        ModeloStr = QStringLiteral("PPLA");
        LimiteCopias = 9999;
        // Coordinates are then multiplied by 10 in unidadePPLA, since the commands of this
        // language count tenths of a millimetre.
        Unidade = U::etqMilimetros;
        fpQuebraLinha = "\r";
    }

    QByteArray ComandoAbertura() override { return STX + "L"; }
    QByteArray ComandoGuilhotina() override { return STX + (Guilhotina ? "V1" : "V0"); }
    // Only two systems exist here. Inches select "n"; the other three units are converted to
    // tenths of a millimetre by unidadePPLA and share "m".
    QByteArray ComandoUnidade() override { return STX + (Unidade == U::etqPolegadas ? "n" : "m"); }
    QByteArray ComandoLimparMemoria() override { return STX + "Q"; }
    QByteArray ComandoTemperatura() override
    {
        if (Temperatura < 0 || Temperatura > 20) falhar(QStringLiteral("Temperatura deve ser de 0 a 20"));
        // Zero sends nothing and leaves the printer's heat as it is; 7 gives "H07".
        return Temperatura == 0 ? QByteArray() : "H" + zeros(Temperatura, 2);
    }
    QByteArray ComandoResolucao() override { return "D11"; }
    QByteArray ComandoVelocidade() override
    {
        if (Velocidade <= 0) return {};
        if (Velocidade > 4) falhar(QStringLiteral("Velocidade deve ser de 1 a 4 "));
        // Speeds 1 to 4 become A to D; 3 is the case left over at the end of the chain.
        const char letra = Velocidade == 1 ? 'A' : Velocidade == 2 ? 'B'
            : Velocidade == 4                                      ? 'D'
                                                                   : 'C';
        return QByteArray("P") + letra;
    }
    QByteArray ComandoPaginaDeCodigo() override
    {
        // Any page other than 437 is sent as "2"; pceNone sends no command.
        const QByteArray c = PaginaDeCodigo == P::pceNone ? QByteArray() : PaginaDeCodigo == P::pce437 ? "0"
                                                                                                       : "2";
        return c.isEmpty() ? QByteArray() : STX + "KI<" + c;
    }
    QByteArray ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq) override
    {
        // Must run before the 220 is added: 779 becomes 999, the largest value that fits the three
        // digits written by ComandoAvancarEtiqueta, while 780 would need four. An advance of 0 is
        // passed on as 220.
        if (aAvancoEtq < 0 || aAvancoEtq > 779) falhar(QStringLiteral("Avanço de Etiquetas deve ser de 0 a 779"));
        return TVORaETQClass::ComandosFinalizarEtiqueta(NumCopias, aAvancoEtq + 220);
    }
    QByteArray ComandoCopias(int n) override
    {
        // The limit of 9999 also keeps the number within its four digits.
        VerificarLimiteCopias(n);
        return "Q" + zeros(n, 4);
    }
    QByteArray ComandoImprimir() override { return "E"; }
    QByteArray ComandoAvancarEtiqueta(int a) override { return a > 0 ? STX + "f" + zeros(a, 3) : QByteArray(); }

    // Builds one fixed-width record, so each part must keep its exact length. With millimetres,
    // font 2, both multipliers 1, vertical 10 and horizontal 5, "ABC" gives "121100001000050ABC":
    // rotation, font, two multipliers, subfont 000, 0100, 0050 and the text. The limit counts
    // bytes after conversion, not characters.
    QByteArray ComandoImprimirTexto(O orientacao, const QByteArray& fonteTexto, int multH, int multV, int vertical,
                                    int horizontal, const QByteArray& texto, int subFonte, bool reverso) override
    {
        if (texto.size() >= 256) falhar(QStringLiteral("Tamanho máximo para o texto 255 caracteres"));
        // Only the first character counts, and an empty font means font 0.
        const char fonte = fonteTexto.isEmpty() ? '0' : fonteTexto[0];
        if (fonte < '0' || fonte > '9') falhar(QStringLiteral("Fonte deve ser de 0 a 9"));
        QByteArray r;
        // Reverse printing is a mode of the printer, not part of the record, so a line to switch
        // it goes ahead of the text when the wanted state differs from the last one sent. Two
        // reversed texts in a row send A5 once; the next normal text sends A1.
        if (reverso != m_reverso) {
            m_reverso = reverso;
            r = (reverso ? "A5" : "A1") + QByteArray("\r\n");
        }
        return r + orientacaoDe(orientacao) + fonte + multiplicador(multH) + multiplicador(multV)
            + subFonteDe(fonte, subFonte) + coordenadas(vertical, horizontal) + texto.left(255);
    }

    QByteArray ConverterTipoBarras(TVORaTipoCodBarra t) override
    {
        // Indexed by the enumerator's number; an empty entry marks a type without a code in this
        // language.
        static const char* const letras[] = {"F", "G", "", "D", "E", "A", "O", "B", "I", "K", ""};
        return letras[static_cast<int>(t)];
    }

    QByteArray ComandoImprimirBarras(O orientacao, const QByteArray& tipo, int larga, int fina, int vertical, int horizontal,
                                     const QByteArray& texto, int altura, B exibe) override
    {
        // Unlike printed text, a bar code longer than 255 bytes is cut here without an error.
        return orientacaoDe(orientacao) + tipoBarras(tipo, exibe) + multiplicador(larga) + multiplicador(fina)
            + alturaBarras(altura) + coordenadas(vertical, horizontal) + texto.left(255);
    }

    QByteArray ComandoImprimirQRCode(int vertical, int horizontal, const QByteArray& texto, int modulo, int nivel,
                                     int tipo) override
    {
        // The module size is written twice, for width and height, so that the modules stay square.
        // It goes through multiplicador, which writes 4 as "44" here and raises from 24 up.
        const QByteArray m = multiplicador(modulo);
        return "1W1D" + m + m + "000" + coordenadas(vertical, horizontal) + num(tipo) + "," + ConverterQRCodeErrorLevel(nivel)
            + "A," + texto;
    }

    QByteArray ComandoImprimirLinha(int vertical, int horizontal, int largura, int altura) override
    {
        // dimensao takes the height first but writes the width first; keep the arguments in this
        // order.
        return "1X11000" + coordenadas(vertical, horizontal) + "L" + dimensao(altura, largura);
    }

    QByteArray ComandoImprimirCaixa(int vertical, int horizontal, int largura, int altura, int espV, int espH, int) override
    {
        // The same record as a line, with "B" for "L" and two thickness fields added. The corner
        // argument has no counterpart here and is ignored.
        return "1X11000" + coordenadas(vertical, horizontal) + "B" + dimensao(altura, largura) + espessura(espV, espH);
    }

    QByteArray ComandoImprimirImagem(int mult, int vertical, int horizontal, const QString& nome) override
    {
        // Zero and negative multipliers count as 1; the upper check keeps the field at two digits.
        mult = std::max(1, mult);
        if (mult > 99) falhar(QStringLiteral("Multiplicador Imagem deve ser de 0 a 99"));
        // The name is cleaned exactly as on loading, so the caller's original name and the one
        // handed back both find the picture.
        return "1Y" + zeros(mult, 2) + "000" + coordenadas(vertical, horizontal) + nomeAjustado(nome, 16).toLatin1();
    }

    QByteArray ComandoCarregarImagem(const QByteArray& dados, QString& nome, bool flipped, const QString& aTipo) override
    {
        // Taking the last three characters accepts "bmp", ".bmp" and "image/bmp" alike; no type
        // means BMP.
        const QString tipo = aTipo.isEmpty() ? QStringLiteral("BMP") : aTipo.right(3).toUpper();
        QByteArray conteudo = dados;
        // The letter tells the printer the data format. F stands for the hex rows, whether made
        // here from a BMP or supplied ready as HEX.
        char letra = 'F';
        if (tipo == u"PCX") {
            if (!IsPCX(dados, true)) falhar(QStringLiteral("Imagem não é PCX Monocromática"));
            letra = 'p';
        } else if (tipo == u"BMP") {
            if (!IsBMP(dados, true)) falhar(QStringLiteral("Imagem não é BMP Monocromática"));
            // A BMP is flipped while its rows are made, so its letter stays F either way.
            conteudo = bmpParaHex(dados, flipped);
        } else if (tipo == u"IMG") {
            letra = 'i';
        } else if (tipo != u"HEX") {
            falhar(QStringLiteral("Formato de Imagem deve ser: BMP, PCX, IMG ou HEX, e Monocromática"));
        }
        // For PCX and IMG the printer is told to flip by the letter's case: p becomes P and i
        // becomes I. The cast is needed because toupper is undefined for negative char values.
        if (flipped) letra = static_cast<char>(std::toupper(static_cast<unsigned char>(letra)));
        nome = nomeAjustado(nome, 16);
        return STX + "IA" + letra + nome.toLatin1() + CR + conteudo;
    }

    QByteArray ComandoApagarImagem(const QString& nome) override
    {
        // Tested before the name is cleaned, which would strip the asterisk and leave an empty
        // name.
        if (nome == u"*") return STX + "qA";
        return STX + "xAG" + nomeAjustado(nome, 16).toLatin1() + CR;
    }

private:
    // Brings a length to the units the record fields count in: hundredths of an inch for inches,
    // tenths of a millimetre otherwise. 25 mm gives 250 and 2 inches give 200.
    int unidadePPLA(int v) const
    {
        switch (Unidade) {
        case U::etqDecimoDeMilimetros: return v;
        case U::etqMilimetros: return v * 10;
        case U::etqPolegadas: return v * 100;
        case U::etqDots: return ConverterUnidade(U::etqMilimetros, v) * 10;
        }
        return v;
    }
    QByteArray coordenadas(int vertical, int horizontal) const
    {
        const int v = unidadePPLA(vertical);
        const int h = unidadePPLA(horizontal);
        // Checked after conversion, so the limit in label units depends on Unidade: 999 mm passes
        // as 9990, while 1000 mm raises.
        if (v < 0 || v > 9999) falhar(QStringLiteral("Vertical deve ser de 0 a 9999"));
        if (h < 0 || h > 9999) falhar(QStringLiteral("Horizontal deve ser de 0 a 9999"));
        return zeros(v, 4) + zeros(h, 4);
    }
    static QByteArray orientacaoDe(O o)
    {
        switch (o) {
        case O::or270: return "2";
        case O::or180: return "3";
        case O::or90: return "4";
        default: return "1";
        }
    }
    // One character per multiplier: 0 to 9 as digits, then letters, so 10 is "A" and 23, the
    // largest accepted, is "N". Negative values become 0.
    static QByteArray multiplicador(int n)
    {
        if (n >= 24) falhar(QStringLiteral("Informe um valor entre 0 e 24"));
        if (n < 10) return num(std::max(0, n));
        return QByteArray(1, static_cast<char>('A' + (n - 10)));
    }
    static QByteArray subFonteDe(char fonte, int subFonte)
    {
        if (subFonte < 0 || subFonte > 999) falhar(QStringLiteral("Subfonte deve ser de 0 a 999"));
        // Only font 9 has subfonts; for the others a valid number is accepted and replaced by 000.
        return fonte == '9' ? zeros(subFonte, 3) : QByteArray("000");
    }
    static QByteArray dimensao(int altura, int largura)
    {
        if (largura < 0 || largura > 999) falhar(QStringLiteral("Largura deve ser de 0 a 999"));
        if (altura < 0 || altura > 999) falhar(QStringLiteral("Altura deve ser de 0 a 999"));
        // Width first, the reverse of the parameter order.
        return zeros(largura, 3) + zeros(altura, 3);
    }
    static QByteArray espessura(int espV, int espH)
    {
        if (espH < 0 || espH > 999) falhar(QStringLiteral("Espessura Horizontal deve ser de 0 a 999"));
        if (espV < 0 || espV > 999) falhar(QStringLiteral("Espessura Vertical deve ser de 0 a 999"));
        // Horizontal thickness first, although the parameters start with the vertical one.
        return zeros(espH, 3) + zeros(espV, 3);
    }
    QByteArray alturaBarras(int h) const
    {
        const int a = unidadePPLA(h);
        // The height is converted first and must then fit three digits: 99 mm passes as 990, 100
        // mm raises.
        if (a < 0 || a > 999) falhar(QStringLiteral("Altura Barras deve ser de 0 a 999"));
        return zeros(a, 3);
    }
    static QByteArray tipoBarras(const QByteArray& tipo, B exibe)
    {
        const char c = tipo.isEmpty() ? 'a' : tipo[0];
        if (!((c >= 'A' && c <= 'T') || (c >= 'a' && c <= 't')))
            falhar(QStringLiteral("Tipo Cod.Barras deve ser de \"A\" a \"T\""));
        // The case of the letter carries the choice of readable text: lower case hides it, upper
        // case prints it.
        const char r = exibe == B::becNAO ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                          : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return QByteArray(1, r);
    }
    // Rows bottom first, each "80" + bytes per row + the row in hex, then "FFFF".
    static QByteArray bmpParaHex(const QByteArray& dados, bool flipped)
    {
        int largura = 0;
        int altura = 0;
        QByteArray raster;
        BMPMonoToRasterStr(dados, !flipped, largura, altura, raster);
        // Rounds up to whole bytes: a row 12 dots wide takes 2 bytes, its last 4 bits being
        // padding.
        const int porLinha = (largura + 7) / 8;
        QByteArray r;
        // For a picture 12 dots wide and 2 high, row 1 goes out before row 0, each as "8002", four
        // hex digits and CR. The index is widened before the multiplication so that a large raster
        // cannot overflow int.
        for (int y = altura - 1; y >= 0; --y)
            r += "80" + QByteArray::number(porLinha, 16).rightJustified(2, '0').toUpper()
                + hexMaiusculo(raster.mid(qsizetype(y) * porLinha, porLinha)) + CR;
        return r + "FFFF" + CR;
    }

    // The last reverse state sent to the printer, shared by successive text calls; it starts as
    // off and is changed by ComandoImprimirTexto alone.
    bool m_reverso = false;
};

// ========================================================================================= ZPL II

class TVORaETQZplII : public TVORaETQClass {
public:
    explicit TVORaETQZplII(TVORaETQ* dono)
        : TVORaETQClass(dono)
    {
        ModeloStr = QStringLiteral("ZPLII");
        LimiteCopias = 999;
        fpQuebraLinha = "\r\n";
    }

    // The ~ commands act on the printer at once, so this one needs no open format around it.
    QByteArray ComandoBackFeed() override
    {
        return BackFeed == TVORaETQBackFeed::bfOn ? "~JSA" : BackFeed == TVORaETQBackFeed::bfOff ? "~JSO"
                                                                                                 : QByteArray();
    }
    QByteArray ComandoAbertura() override { return "^XA"; }
    QByteArray ComandoGuilhotina() override { return Guilhotina ? "^MMC" : "^MMT"; }
    QByteArray ComandoLimparMemoria() override { return "^MCY"; }
    QByteArray ComandoTemperatura() override
    {
        if (Temperatura < 0 || Temperatura > 30) falhar(QStringLiteral("Temperatura deve ser de 0 a 30"));
        // Zero is sent as "~SD00" here, whereas PPLA leaves it out.
        return "~SD" + zeros(Temperatura, 2);
    }
    QByteArray ComandoOrigemCoordenadas() override { return Origem == TVORaETQOrigem::ogBottom ? "^POI" : "^PON"; }
    QByteArray ComandoVelocidade() override
    {
        if (Velocidade <= 0) return {};
        if (Velocidade > 12) falhar(QStringLiteral("Velocidade deve ser de 2 a 12 "));
        // Speed 1 is raised to 2, the lowest the command takes; zero and below have already
        // returned without a command.
        return "^PR" + num(std::max(2, Velocidade));
    }
    QByteArray ComandoPaginaDeCodigo() override
    {
        // The number comes from a virtual method, so that a dialect can change a page without
        // repeating the command around it.
        const QByteArray c = ConverterPaginaDeCodigo();
        return c.isEmpty() ? QByteArray() : "^CI" + c;
    }
    virtual QByteArray ConverterPaginaDeCodigo()
    {
        // Several pages share one printer code: 850, 852 and 860 give "13", 1250 and 1252 give
        // "27".
        switch (PaginaDeCodigo) {
        case P::pce437: return "0";
        case P::pce850:
        case P::pce852:
        case P::pce860: return "13";
        case P::pce1250:
        case P::pce1252: return "27";
        default: return {};
        }
    }
    QByteArray ComandoCopias(int n) override
    {
        VerificarLimiteCopias(n);
        return "^PQ" + num(n);
    }
    QByteArray ComandoImprimir() override { return "^XZ"; }
    // The amount matters only as a yes or no: any positive advance sends one "^PH".
    QByteArray ComandoAvancarEtiqueta(int a) override { return a > 0 ? "^PH" : QByteArray(); }

    QByteArray ComandoImprimirTexto(O orientacao, const QByteArray& fonte, int multH, int multV, int vertical, int horizontal,
                                    const QByteArray& texto, int, bool reverso) override
    {
        // Counts the bytes before escaping, since ComandoCampo can turn one byte into three.
        if (texto.size() > 255) falhar(QStringLiteral("Tamanho máximo para o texto 255 caracteres"));
        // The order is the life of a field: ^FO opens it, font, reverse and colour qualify it, and
        // ^FD with ^FS fills and closes it. Font 0 in dots with multipliers 20 across and 30 down
        // at horizontal 80, vertical 160 gives "^FO80,160^A0N,30,20^FDABC^FS".
        return ComandoCoordenadas(vertical, horizontal) + ComandoFonte(fonte, multV, multH, orientacao)
            + ComandoReverso(reverso) + ComandoCor() + ComandoCampo(texto);
    }

    QByteArray ConverterTipoBarras(TVORaTipoCodBarra t) override
    {
        // Each entry is the character that follows "^B" in ComandoBarras; here no type is left
        // without one.
        static const char* const tipos[] = {"E", "8", "J", "2", "C", "3", "A", "U", "K", "M", "1"};
        return tipos[static_cast<int>(t)];
    }

    QByteArray ComandoImprimirBarras(O orientacao, const QByteArray& tipo, int larga, int fina, int vertical, int horizontal,
                                     const QByteArray& texto, int altura, B exibe) override
    {
        // The narrow bar width is set by ^BY, which must precede the ^B command that uses it.
        return ComandoCoordenadas(vertical, horizontal) + ComandoCor() + ComandoTamanhoBarras(fina, larga, altura)
            + ComandoBarras(tipo, orientacao, exibe, altura) + ComandoCampo(texto);
    }

    QByteArray ComandoImprimirQRCode(int vertical, int horizontal, const QByteArray& texto, int modulo, int nivel,
                                     int tipo) override
    {
        // The error level and "A," are not parameters of ^BQ but the start of the field data, so
        // they go through ComandoCampo with the text.
        return ComandoCoordenadas(vertical, horizontal) + ComandoCor() + "^BQN," + num(tipo) + "," + num(modulo) + ","
            + ComandoCampo(ConverterQRCodeErrorLevel(nivel) + "A," + texto);
    }

    QByteArray ComandoImprimirLinha(int vertical, int horizontal, int largura, int altura) override
    {
        // ZPL II draws a line as a box whose border is as thick as its shorter side: 100 wide and
        // 3 high with border 3 is solid.
        return ComandoCoordenadas(vertical, horizontal) + ComandoCor()
            + ComandoLinhaCaixa(altura, largura, std::min(altura, largura), 0);
    }

    QByteArray ComandoImprimirCaixa(int vertical, int horizontal, int largura, int altura, int espV, int espH,
                                    int canto) override
    {
        // The box has a single border thickness, so the larger of the two requested wins.
        return ComandoCoordenadas(vertical, horizontal) + ComandoCor()
            + ComandoLinhaCaixa(altura, largura, std::max(espV, espH), canto) + "^FS";
    }

    QByteArray ComandoImprimirImagem(int mult, int vertical, int horizontal, const QString& nome) override
    {
        mult = std::max(1, mult);
        if (mult > 10) falhar(QStringLiteral("Multiplicador Imagem deve ser de 1 a 10"));
        // Only receives the type found by the helper. A bare name counts as GRF, so a picture
        // stored as PNG or PCX has to be printed by its full name, as handed back by the load.
        QString tipo;
        return ComandoCoordenadas(vertical, horizontal) + "^XG" + drive() + AjustarNomeArquivoImagem(nome, tipo).toLatin1() + ","
            + num(mult) + "," + num(mult) + "^FS";
    }

    QByteArray ComandoCarregarImagem(const QByteArray& dados, QString& nome, bool, const QString& aTipo) override
    {
        QString tipo = aTipo;
        // An extension in the name wins over aTipo, and BMP comes back as GRF, the form in which
        // such a picture is stored.
        nome = AjustarNomeArquivoImagem(nome, tipo);
        // The empty test is needed because contains is true for an empty string; a name ending in
        // a dot, such as "logo.", yields such a type.
        if (!QStringLiteral("PCX,BMP,GRF,PNG").contains(tipo) || tipo.isEmpty())
            falhar(QStringLiteral("Formato de Imagem deve ser: PNG, BMP, GRF ou PCX e Monocromática"));
        // For GRF the type is passed empty: it names the stored form, while the data handed in is
        // a BMP.
        VerificarConteudoETipoImagemMono(dados, tipo == u"PCX" || tipo == u"PNG" ? tipo : QString());
        const QByteArray n = nome.toLatin1();
        QByteArray carga;
        if (tipo == u"GRF") {
            int largura = 0;
            int altura = 0;
            QByteArray raster;
            if (!IsBMP(dados, true)) falhar(QStringLiteral("Imagem não é BMP Monocromática"));
            BMPMonoToRasterStr(dados, true, largura, altura, raster);
            // The header gives the total bytes and the bytes per row, both counted before hex
            // doubles them: 16 by 2 dots gives 4 and 2, followed by 8 hex digits.
            carga = "~DG" + drive() + n + "," + num(raster.size()) + "," + num((largura + 7) / 8) + "," + hexMaiusculo(raster);
        } else if (tipo == u"PCX") {
            // PCX data goes out as raw bytes, so the exact length in the header is what tells the
            // printer where the picture ends.
            carga = "~DY" + drive() + n + ",B,X," + num(dados.size()) + ",0," + dados;
        } else {
            const QByteArray b64 = dados.toBase64();
            // The checksum covers the Base64 text, not the picture bytes, so both must come from
            // the same b64 string.
            carga = "~DY" + drive() + n + ",P,P," + num(dados.size() + 6) + ",0," + ":B64:" + b64 + ":" + CrcZB64(b64);
        }
        // The delete goes first, clearing an object of the same name before the new one arrives.
        return "^ID" + drive() + n + "^FS" + carga;
    }

    QByteArray ComandoApagarImagem(const QString& nome) override
    {
        QString tipo;
        // The asterisk is handled before the name is adjusted, which would strip it and add an
        // extension.
        const QByteArray cmd = "^ID" + drive() + (nome == u"*" ? QByteArray("*.*") : AjustarNomeArquivoImagem(nome, tipo).toLatin1())
            + "^FS";
        // The delete command belongs inside a format. Within a started label it joins the open
        // one; otherwise it needs its own ^XA and ^XZ. Wrapping it inside an open label would end
        // that label early.
        return fpOwner->EtqInicializada() ? cmd : "^XA" + cmd + "^XZ";
    }

    QByteArray ComandoGravaRFIDHexaDecimal(const QByteArray& v) override { return "^RFW,H^FD" + v + "^FS"; }
    QByteArray ComandoGravaRFIDASCII(const QByteArray& v) override { return "^RFW,A^FD" + v + "^FS"; }

protected:
    // R: is the printer's volatile memory and E: its flash, so pictures outlast a power cycle only
    // with LimparMemoria off.
    QByteArray drive() const { return LimparMemoria ? "R:" : "E:"; }
    int pontos(int v) const { return ConverterUnidade(U::etqDots, v); }
    // A hook that the drawing builders call between the field origin and its data; plain ZPL II
    // adds nothing there.
    virtual QByteArray ComandoCor() { return {}; }

    QByteArray ComandoCoordenadas(int vertical, int horizontal) const
    {
        // Checked in label units, before conversion to dots, unlike the PPLA coordinates.
        if (vertical < 0 || vertical > 32000) falhar(QStringLiteral("Vertical deve estar entre 0 e 32000"));
        if (horizontal < 0 || horizontal > 32000) falhar(QStringLiteral("Horizontal deve estar entre 0 e 32000"));
        // Horizontal goes first in the command, although the parameters start with the vertical.
        return "^FO" + num(pontos(horizontal)) + "," + num(pontos(vertical));
    }
    static QByteArray orientacaoDe(O o)
    {
        switch (o) {
        case O::or270: return "B";
        case O::or180: return "I";
        case O::or90: return "R";
        default: return "N";
        }
    }
    static QByteArray ComandoFonte(const QByteArray& fonte, int multV, int multH, O orientacao)
    {
        if (multV > 32000) falhar(QStringLiteral("Multiplicador Vertical deve estar entre 10 e 32000"));
        if (multH > 32000) falhar(QStringLiteral("Multiplicador Horizontal deve estar entre 10 e 32000"));
        // An empty font means A. Lower case letters are refused, not converted.
        const char f = fonte.isEmpty() ? 'A' : fonte[0];
        if (!((f >= '0' && f <= '9') || (f >= 'A' && f <= 'Z')))
            falhar(QStringLiteral("Fonte deve \"0\" a \"9\" e \"A\" a \"Z\""));
        // Height comes before width in ^A; multipliers below 1 are raised to 1.
        return QByteArray("^A") + f + orientacaoDe(orientacao) + "," + num(std::max(1, multV)) + "," + num(std::max(1, multH));
    }
    static QByteArray ComandoReverso(bool on) { return on ? "^FR" : QByteArray(); }
    // The wide bar width is not sent: the empty middle parameter leaves the printer's ratio of
    // wide to narrow as it is.
    static QByteArray ComandoTamanhoBarras(int fina, int, int altura) { return "^BY" + num(fina) + ",," + num(altura); }
    QByteArray ComandoBarras(const QByteArray& tipo, O orientacao, B exibe, int altura) const
    {
        // The blank stands in for an empty type so that the check below raises instead of reading
        // past the end.
        const char c = tipo.isEmpty() ? ' ' : tipo[0];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            falhar(QStringLiteral("Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\""));
        return "^B" + tipo + orientacaoDe(orientacao) + "," + num(pontos(altura)) + "," + (exibe == B::becSIM ? "Y" : "N") + ",N";
    }
    QByteArray ComandoLinhaCaixa(int altura, int largura, int esp, int canto) const
    {
        // The border is at least one dot, because a thin line may convert to 0. A corner value
        // outside 0 to 8 is pulled to the nearer end without an error.
        return "^GB" + num(pontos(largura)) + "," + num(pontos(altura)) + "," + num(std::max(1, pontos(esp))) + ",B,"
            + num(std::clamp(canto, 0, 8)) + "^FS";
    }
    // Field data, with the special characters and the bytes outside printable ASCII escaped in hex.
    static QByteArray ComandoCampo(const QByteArray& texto)
    {
        QByteArray r;
        bool mudou = false;
        for (char ch : texto) {
            // char may be signed; without the cast, bytes from 128 up would be negative and the
            // comparisons would misjudge them.
            const auto b = static_cast<quint8>(ch);
            // The backslash must be escaped as well, since ^FH declares it the marker of a hex
            // pair.
            if (ch == '\\' || ch == '^' || ch == '~' || b < 32 || b >= 128) {
                r += '\\' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
                mudou = true;
            } else {
                r += ch;
            }
        }
        // ^FH has to come before ^FD and is sent only when something was escaped: "A^B" gives
        // "^FH\^FDA\5EB^FS", while "AB" stays "^FDAB^FS".
        return (mudou ? QByteArray("^FH\\") : QByteArray()) + "^FD" + r + "^FS";
    }
    // Produces NAME.EXT with at most 8 characters before the dot and reports the type through
    // aTipo. Running it again on its own result changes nothing, so a name handed back by a load
    // can be reused for printing.
    static QString AjustarNomeArquivoImagem(const QString& aNome, QString& aTipo)
    {
        QString nome = aNome;
        // The last dot decides: "logo.v2.png" has type PNG and becomes "LOGOV2.PNG", the inner dot
        // being dropped by nomeAjustado.
        const qsizetype ponto = aNome.lastIndexOf(u'.');
        if (ponto >= 0) {
            aTipo = aNome.mid(ponto + 1).left(3).toUpper();
            nome = aNome.left(ponto);
        } else {
            aTipo = aTipo.isEmpty() ? QStringLiteral("GRF") : nomeAjustado(aTipo, 3);
        }
        // Done for both branches, so a BMP ends up with the same GRF name whether the type came
        // from the extension or from the caller.
        if (aTipo == u"BMP") aTipo = QStringLiteral("GRF");
        return nomeAjustado(nome, 8) + u'.' + aTipo;
    }
};

class TVORaETQEscLabel : public TVORaETQZplII {
public:
    explicit TVORaETQEscLabel(TVORaETQ* dono)
        : TVORaETQZplII(dono)
    {
        ModeloStr = QStringLiteral("EscLabel");
        LimiteCopias = 99999999;
    }
    // A gap is the fallback: any setting other than mdeNone and mdeBlackMark sends "W".
    QByteArray ComandoDeteccao() override
    {
        const char* c = DeteccaoEtiqueta == TVORaETQDeteccaoEtiqueta::mdeNone ? "N"
            : DeteccaoEtiqueta == TVORaETQDeteccaoEtiqueta::mdeBlackMark      ? "M"
                                                                              : "W";
        return QByteArray("^S(CLM,D,") + c;
    }
    QByteArray ComandoDimensoes() override
    {
        QByteArray r;
        auto linha = [&](const char* prefixo, int v) {
            // Each length given becomes a line of its own, in dots; unset and zero ones are
            // skipped. With only Largura and Altura set, the result is the P line followed by the
            // L line.
            if (v > 0) AdicionarComandos(QByteArray(prefixo) + num(pontos(v)), r);
        };
        linha("^S(CLS,P,", Dimensoes.Largura);
        linha("^S(CLS,L,", Dimensoes.Altura);
        linha("^S(CLS,C,", Dimensoes.EspacoEntreEtiquetas);
        linha("^S(CLS,G,", Dimensoes.EspacoEsquerda);
        return r;
    }
    // Cancels the inherited ~SD command, so Temperatura is neither sent nor checked in this
    // dialect.
    QByteArray ComandoTemperatura() override { return {}; }
    QByteArray ComandoResolucao() override
    {
        const QByteArray d = DPI == TVORaETQDPI::dpi300 ? "300" : DPI == TVORaETQDPI::dpi600 ? "600"
                                                                                             : "200";
        // One call returns three lines joined by breaks, all with the same density; the 203 dpi
        // setting is written as 200.
        return "^S(CLR,R," + d + "\r\n^S(CLR,P," + d + "\r\n^S(CLR,Z," + d;
    }
    QByteArray ComandoVelocidade() override
    {
        if (Velocidade <= 0) return {};
        if (Velocidade > 14) falhar(QStringLiteral("Velocidade deve ser de 1 a 14"));
        // Speed 1 goes out as 1 here, without the raise to 2 made by ZPL II.
        return "^S(CMP,S," + num(Velocidade);
    }
    QByteArray ConverterPaginaDeCodigo() override
    {
        // Only page 1250 differs. The qualified call is essential: an unqualified one would come
        // back to this override without end.
        return PaginaDeCodigo == P::pce1250 ? QByteArray("31") : TVORaETQZplII::ConverterPaginaDeCodigo();
    }
    // Empty results switch off the RFID commands that would otherwise be inherited.
    QByteArray ComandoGravaRFIDHexaDecimal(const QByteArray&) override { return {}; }
    QByteArray ComandoGravaRFIDASCII(const QByteArray&) override { return {}; }
    QByteArray ComandoCarregarImagem(const QByteArray& dados, QString& nome, bool flipped, const QString& aTipo) override
    {
        QString tipo = aTipo;
        // Worked out on copies, so that for other types the parent receives the caller's name and
        // type untouched and applies its own rules.
        const QString ajustado = AjustarNomeArquivoImagem(nome, tipo);
        if (tipo != u"PNG") return TVORaETQZplII::ComandoCarregarImagem(dados, nome, flipped, aTipo);
        nome = ajustado;
        // The other picture checks pass true to demand monochrome; false here lets colour PNG
        // through.
        if (!IsPNG(dados, false)) falhar(QStringLiteral("Imagem não é PNG"));
        const QByteArray n = nome.toLatin1();
        // The PNG goes as raw bytes, so its plain size is sent, with no Base64 or checksum.
        return "^IDR:" + n + "^FS" + "~DYR:" + n + ",B,P," + num(dados.size()) + ",0," + dados;
    }

protected:
    QByteArray ComandoCor() override
    {
        auto c = [](const TVORaETQCor& cor) -> QByteArray {
            return num(cor.R()) + "," + num(cor.G()) + "," + num(cor.B()) + "," + num(cor.Opacidade) + ",D";
        };
        // The foreground comes first, then the background. Red with opacity 255 is written
        // "255,0,0,255,D". The inherited ZPL II builders for text, bars and shapes pick this up
        // through the virtual call.
        return "^F(C" + c(CorFrente) + "," + c(CorFundo);
    }
};

// =========================================================================================== EPL2

class TVORaETQEpl2 : public TVORaETQClass {
public:
    explicit TVORaETQEpl2(TVORaETQ* dono)
        : TVORaETQClass(dono)
    {
        ModeloStr = QStringLiteral("EPL2");
        LimiteCopias = 65535;
        // Positions are then taken as printer dots; the line break stays the base's "\n".
        Unidade = U::etqDots;
    }

    QByteArray ComandoBackFeed() override
    {
        return BackFeed == TVORaETQBackFeed::bfOn ? "JF" : BackFeed == TVORaETQBackFeed::bfOff ? "JB"
                                                                                               : QByteArray();
    }
    QByteArray ComandoAbertura() override { return "R0,0"; }
    QByteArray ComandoGuilhotina() override { return Guilhotina ? "OC" : "O"; }
    QByteArray ComandoLimparMemoria() override { return "N"; }
    QByteArray ComandoTemperatura() override
    {
        if (Temperatura < 0 || Temperatura > 15) falhar(QStringLiteral("Temperatura deve ser de 0 a 15"));
        return "D" + num(Temperatura);
    }
    QByteArray ComandoOrigemCoordenadas() override { return Origem == TVORaETQOrigem::ogTop ? "ZT" : "ZB"; }
    QByteArray ComandoVelocidade() override
    {
        // Zero passes this test because S0 is a valid speed here; only a negative value means not
        // set.
        if (Velocidade < 0) return {};
        if (Velocidade > 6) falhar(QStringLiteral("Velocidade deve ser de 0 a 6"));
        return "S" + num(Velocidade);
    }
    QByteArray ComandoPaginaDeCodigo() override
    {
        // One entry per code page, in enum order. Page 437 gives "I8,0,001", and pceNone hits the
        // empty first entry, which sends nothing.
        static const char* const codigos[] = {"", "8,0,001", "8,1,001", "8,2,001", "8,3,001", "8,B,001", "8,A,001"};
        const QByteArray c = codigos[static_cast<int>(PaginaDeCodigo)];
        return c.isEmpty() ? QByteArray() : "I" + c;
    }
    QByteArray ComandoCopias(int n) override
    {
        VerificarLimiteCopias(n);
        // P both sets the copies and starts printing, which is why this class leaves
        // ComandoImprimir empty.
        return "P" + num(n);
    }

    QByteArray ComandoImprimirTexto(O orientacao, const QByteArray& fonteTexto, int multH, int multV, int vertical,
                                    int horizontal, const QByteArray& texto, int, bool reverso) override
    {
        // A copy, because converterFonte may change the text to upper case.
        QByteArray t = texto;
        // Must be a statement of its own ahead of the return: inside one expression, formatarTexto
        // could run before the text has been changed.
        const QByteArray fonte = converterFonte(fonteTexto, t);
        // Normal rotation, font 3, multipliers 1, horizontal 10 and vertical 20 in dots give
        // A10,20,0,3,1,1,N,"ABC".
        return "A" + coordenadas(vertical, horizontal) + "," + orientacaoDe(orientacao) + "," + fonte + ","
            + multiplicador(multH) + "," + multiplicador(multV) + "," + (reverso ? "R" : "N") + "," + formatarTexto(t);
    }

    QByteArray ConverterTipoBarras(TVORaTipoCodBarra t) override
    {
        static const char* const tipos[] = {"E30", "E80", "", "2", "1", "3", "9", "UA0", "K", "L", ""};
        return tipos[static_cast<int>(t)];
    }

    QByteArray ComandoImprimirBarras(O orientacao, const QByteArray& tipo, int larga, int fina, int vertical, int horizontal,
                                     const QByteArray& texto, int altura, B exibe) override
    {
        // Runs first because the accepted narrow width depends on the type; larguraBarras then
        // applies the limits common to all types.
        verificarTipoBarras(tipo, fina);
        return "B" + coordenadas(vertical, horizontal) + "," + orientacaoDe(orientacao) + "," + tipo + ","
            + larguraBarras(larga, fina) + "," + num(pontos(altura)) + "," + (exibe == B::becSIM ? "B" : "N") + ","
            + formatarTexto(texto);
    }

    QByteArray ComandoImprimirQRCode(int vertical, int horizontal, const QByteArray& texto, int modulo, int nivel,
                                     int tipo) override
    {
        // The parameters carry their own letters: m for the type, s for the module size, e for the
        // error level. The text comes last, quoted.
        return "b" + coordenadas(vertical, horizontal) + ",Q,m" + num(tipo) + ",s" + num(modulo) + ",e"
            + ConverterQRCodeErrorLevel(nivel) + ",iA," + formatarTexto(texto);
    }

    QByteArray ComandoImprimirLinha(int vertical, int horizontal, int largura, int altura) override
    {
        // EPL2 has a real line command that takes both lengths, so no thickness has to be derived.
        return "LO" + coordenadas(vertical, horizontal) + "," + num(pontos(largura)) + "," + num(pontos(altura));
    }

    QByteArray ComandoImprimirCaixa(int vertical, int horizontal, int largura, int altura, int espV, int espH, int) override
    {
        // One border serves all sides: the thicker request, and at least one dot.
        const int esp = std::max({1, pontos(espV), pontos(espH)});
        // X takes the opposite corner, not a size: horizontal 10 with width 100 ends at 110. The
        // sum is made in label units and converted once.
        return "X" + coordenadas(vertical, horizontal) + "," + num(esp) + "," + num(pontos(horizontal + largura)) + ","
            + num(pontos(vertical + altura));
    }

    QByteArray ComandoImprimirImagem(int, int vertical, int horizontal, const QString& nome) override
    {
        // The multiplier is ignored, as this command has no scale; the name is cut to 8 characters
        // just as on loading.
        return "GG" + coordenadas(vertical, horizontal) + ",\"" + nomeAjustado(nome, 8).toLatin1() + "\"";
    }

    QByteArray ComandoCarregarImagem(const QByteArray& dados, QString& nome, bool, const QString& aTipo) override
    {
        const QString tipo = aTipo.isEmpty() ? QStringLiteral("PCX") : aTipo.right(3).toUpper();
        if (tipo != u"PCX" || !IsPCX(dados, true)) falhar(QStringLiteral("Imagem não é PCX Monocromática"));
        // Written back to the caller, since the printer knows the picture by this shortened name.
        nome = nomeAjustado(nome, 8);
        const QByteArray apagar = "GK\"" + nome.toLatin1() + "\"\n";
        // The delete lines precede the store command, so the name is free when the new picture
        // arrives. The byte count on the GM line delimits the raw data after it.
        return apagar + apagar + "GM\"" + nome.toLatin1() + "\"" + num(dados.size()) + "\n" + dados;
    }

    QByteArray ComandoApagarImagem(const QString& nome) override
    {
        // Handled before cleaning, which would remove the asterisk.
        if (nome == u"*") return "GK\"*\"\n";
        const QByteArray apagar = "GK\"" + nomeAjustado(nome, 8).toLatin1() + "\"\n";
        return apagar + apagar;
    }

private:
    int pontos(int v) const { return ConverterUnidade(U::etqDots, v); }
    // Horizontal first, as the commands expect, despite the parameter order.
    QByteArray coordenadas(int vertical, int horizontal) const { return num(pontos(horizontal)) + "," + num(pontos(vertical)); }
    // The digit counts quarter turns: 1 for 90 degrees, 2 for 180, 3 for 270.
    static QByteArray orientacaoDe(O o)
    {
        switch (o) {
        case O::or90: return "1";
        case O::or180: return "2";
        case O::or270: return "3";
        default: return "0";
        }
    }
    static QByteArray converterFonte(const QByteArray& fonte, QByteArray& texto)
    {
        // An empty font and font 0 both end up as 3.
        char f = fonte.isEmpty() ? '3' : fonte[0];
        if (f < '0' || f > '5') falhar(QStringLiteral("Fonte deve ser de \"0\" a \"5\""));
        if (f == '0') f = '3';
        // Font 5 is printed in capitals, so the caller's text is changed in place.
        if (f == '5') texto = texto.toUpper();
        return QByteArray(1, f);
    }
    static QByteArray multiplicador(int n)
    {
        // Zero raises here, whereas PPLA and ZPL II accept it.
        if (n <= 0 || n > 24) falhar(QStringLiteral("Multiplicador deve ser de 1 a 24"));
        return num(n);
    }
    static QByteArray larguraBarras(int larga, int fina)
    {
        // With a narrow bar of 2 and a wide one of 3 the result is "2,3"; equal widths pass, a
        // wide bar thinner than the narrow one raises.
        if (fina <= 0 || fina > 10) falhar(QStringLiteral("Barra Fina deve ser de 1 a 10"));
        if (larga < 2 || larga > 30) falhar(QStringLiteral("Barra Larga deve ser de 2 a 30"));
        if (larga < fina) falhar(QStringLiteral("Barra Fina deve ser inferior ou Igual a Barra Larga"));
        return num(fina) + "," + num(larga);
    }
    static void verificarTipoBarras(const QByteArray& tipo, int fina)
    {
        // The default range is 1 to 10, narrowed by type: "E30" takes 2 to 4 and "2G" only 3 or 4.
        // The empty test below matters because contains is true for an empty text.
        int minimo = 1;
        int maximo = 10;
        if (tipo == "2G") {
            minimo = 3;
            maximo = 4;
        } else if (!tipo.isEmpty() && QByteArray("E80;E82;E85;E30;E32;E35;UA0;UA2;UA5;UE0;UE2;UE5;2G").contains(tipo)) {
            minimo = 2;
            maximo = 4;
        }
        if (fina < minimo || fina > maximo)
            falhar(QStringLiteral("Barra Fina para o Cod.Barras %1 deve ser de %2 a %3")
                       .arg(QString::fromLatin1(tipo))
                       .arg(minimo)
                       .arg(maximo));
    }
    static QByteArray formatarTexto(const QByteArray& texto)
    {
        // A text that starts with a quote counts as already formatted and is passed on unchanged.
        if (texto.startsWith('"')) return texto;
        QByteArray t = texto;
        // Backslashes must be doubled before the quotes are escaped; the other way round, the
        // backslashes added for the quotes would be doubled too.
        t.replace("\\", "\\\\");
        t.replace("\"", "\\\"");
        return "\"" + t + "\"";
    }
};

} // namespace

QByteArray CrcZB64(const QByteArray& texto)
{
    quint16 crc = 0;
    for (char ch : texto) {
        // Each byte enters at the top of the register. The cast to quint8 keeps a negative char
        // from spreading sign bits.
        crc ^= static_cast<quint16>(static_cast<quint8>(ch) << 8);
        // One shift per bit; the polynomial is applied when the bit shifted out was 1, and the
        // cast back to 16 bits drops it. The text "123456789" yields 31C3, the usual check value,
        // and an empty text yields 0000.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return QByteArray::number(crc, 16).rightJustified(4, '0').toUpper();
}

// Hands ownership to the caller, while dono is merely kept as a back pointer and must outlive the
// result.
std::unique_ptr<TVORaETQClass> CriarLinguagemETQ(TVORaETQModelo modelo, TVORaETQ* dono)
{
    switch (modelo) {
    case TVORaETQModelo::etqPpla: return std::make_unique<TVORaETQPpla>(dono);
    case TVORaETQModelo::etqPplb:
    case TVORaETQModelo::etqEpl2: return std::make_unique<TVORaETQEpl2>(dono);
    case TVORaETQModelo::etqZPLII: return std::make_unique<TVORaETQZplII>(dono);
    case TVORaETQModelo::etqEscLabel: return std::make_unique<TVORaETQEscLabel>(dono);
    // Never returns null: without a known model the caller gets the base class, so settings can
    // still be stored even though drawing raises.
    default: return std::make_unique<TVORaETQClass>(dono);
    }
}

} // namespace quorel
