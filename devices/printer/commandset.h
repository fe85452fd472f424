#pragma once
// Command sets: the receipt printer never builds printer bytes itself; it asks the command
// set of its model. TVORaPosPrinterClass is the base of all of them and, used as it is, the
// plain-text model (every builder gives nothing, so tags vanish and only text prints).
// TVORaEscPosEpson is the ESC/POS reference model, parent of most brand sets.
#include "devices/printer/posprinter_tipos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

namespace quorel {

class TVORaPosPrinter;

// Fixed byte strings of a model. EspacoEntreLinhas is a prefix completed by one byte.
struct TVORaPosComandos {
    QByteArray Beep;
    QByteArray AlinhadoCentro;
    QByteArray AlinhadoDireita;
    QByteArray AlinhadoEsquerda;
    QByteArray CorteParcial;
    QByteArray DesligaAlturaDupla;
    QByteArray DesligaInvertido;
    QByteArray DesligaModoPagina;
    QByteArray EspacoEntreLinhasPadrao;
    QByteArray ImprimePagina;
    QByteArray LigaAlturaDupla;
    QByteArray LigaInvertido;
    QByteArray FonteNormal;
    QByteArray LigaCondensado;
    QByteArray CorteTotal;
    QByteArray EspacoEntreLinhas;
    QByteArray LigaExpandido;
    QByteArray DesligaCondensado;
    QByteArray DesligaExpandido;
    QByteArray DesligaItalico;
    QByteArray DesligaNegrito;
    QByteArray DesligaSublinhado;
    QByteArray FonteA;
    QByteArray FonteB;
    QByteArray LigaItalico;
    QByteArray LigaModoPagina;
    QByteArray LigaNegrito;
    QByteArray LigaSublinhado;
    QByteArray PuloDeLinha = QByteArray("\x0A", 1);
    QByteArray PuloDePagina = QByteArray("\x0C", 1);
    QByteArray Zera;
};

struct TVORaPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

// One line of a status reply table: the status holds when the masked bits of reply byte
// `byte` pass `teste`. Brands differ in these tables, not in how a reply is read.
struct TVORaPosBitStatus {
    enum class Teste : std::uint8_t {
        ligado, // any masked bit set
        todosLigados, // every masked bit set
        desligado, // no masked bit set
    };
    std::uint8_t byte;
    std::uint8_t mascara;
    Teste teste;
    TVORaPosTipoStatus status;
};

// Adds every status of `bits` that the reply shows; a line whose byte the reply lacks adds nothing.
void decodificarStatus(const QByteArray& resposta, std::span<const TVORaPosBitStatus> bits,
                       TVORaPosPrinterStatus& status);

// One capability of an identity reply, stored as "nome=1" or "nome=0": set when the masked
// bits are (ligado) or are not (!ligado) set.
struct TVORaPosBitInfo {
    std::uint8_t byte;
    std::uint8_t mascara;
    bool ligado;
    const char* nome;
};

class TVORaPosPrinterClass {
public:
    explicit TVORaPosPrinterClass(TVORaPosPrinter* posPrinter);
    virtual ~TVORaPosPrinterClass();
    TVORaPosPrinterClass(const TVORaPosPrinterClass&) = delete;
    TVORaPosPrinterClass& operator=(const TVORaPosPrinterClass&) = delete;

    TVORaPosComandos Cmd;
    TVORaPosRazaoColunaFonte RazaoColunaFonte;
    QStringList TagsNaoSuportadas;
    QStringList Info; // name=value lines filled by LerInfo
    QString ModeloStr = QStringLiteral("Texto");
    TVORaPosPrinter* PosPrinter = nullptr;

    // True when the tag (as "<n>", lower case) is listed in TagsNaoSuportadas.
    bool naoSuporta(QByteArrayView tag) const;

    // Hooks around decoding (no command set of the system changes the text).
    virtual void AntesDecodificar(QByteArray& texto);
    virtual void AdicionarBlocoResposta(const QByteArray& pedaco);
    virtual void DepoisDecodificar(QByteArray& texto);
    virtual bool TraduzirTag(const QByteArray& tag, QByteArray& bytes);
    virtual bool TraduzirTagBloco(const QByteArray& tag, const QByteArray& conteudo, QByteArray& bytes);

    virtual QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo);
    virtual QByteArray ComandoQrCode(const QByteArray& texto);
    virtual QByteArray ComandoEspacoEntreLinhas(std::uint8_t espaco);
    virtual QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina);
    virtual QByteArray ComandoGaveta(int numGaveta);
    virtual QByteArray ComandoInicializa();
    virtual QByteArray ComandoPuloLinhas(int numLinhas);
    virtual QByteArray ComandoFonte(TVORaPosTipoFonte tipo, bool ligar);
    virtual QByteArray ComandoConfiguraModoPagina();
    virtual QByteArray ComandoPosicionaModoPagina(int x, int y);
    virtual QByteArray ComandoCarregaCheque(bool lerCMC7, int segundos);
    virtual QByteArray ComandoEjetarCheque();
    virtual void Configurar();
    virtual void LerStatus(TVORaPosPrinterStatus& status);
    virtual QString LerInfo();
    virtual QByteArray ComandoLerCMC7(int segundos);
    virtual QString LeituraCheque();
    virtual QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura);
    virtual QByteArray ComandoLogo();
    virtual QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura);
    virtual QByteArray ComandoApagarLogo();

    // Image helpers: load a BMP (file or stream), turn it into raster bytes, call the raster form.
    QByteArray ComandoImprimirImagemArquivo(const QString& arquivo);
    QByteArray ComandoGravarLogoArquivo(const QString& arquivo);
    QByteArray ComandoImprimirImagemStream(const QByteArray& bmp);
    QByteArray ComandoGravarLogoStream(const QByteArray& bmp);
    // A picture drawn in lines of '0' and '1' (1 = printed dot).
    QByteArray ComandoImprimirImagemAscII(const QByteArray& linhas);

    // Stores name=value in Info: value trimmed, a leading ':' or '_' dropped, nothing when empty.
    void AddInfo(const QString& nome, const QString& valor);
    void AddInfo(const QString& nome, bool valor);
    // AddInfo of each capability of `bits` that the reply has a byte for.
    void AddInfoBits(const QByteArray& resposta, std::span<const TVORaPosBitInfo> bits);
    QString InfoValor(const QString& nome) const;

protected:
    // The printer's font state with one change applied (the builders describe the result).
    TVORaPosFonte fonteComMudanca(TVORaPosTipoFonte tipo, bool ligar) const;
};

// ESC/POS shared builders, also used by brand sets that do not derive from the Epson set.
namespace escpos {
// Bytes written as numbers, each taken modulo 256: how the command tables are written.
inline QByteArray B(std::initializer_list<int> bytes)
{
    QByteArray r;
    r.reserve(qsizetype(bytes.size()));
    for (int b : bytes)
        r.append(char(b & 0xFF));
    return r;
}
// 2-byte little-endian number.
QByteArray w16(int v);
QByteArray w32(qint64 v);
// Bar code with GS k (function B); <std> and <code11> come back as text.
QByteArray ComandoCodBarrasEscPosEpson(const QByteArray& tag, const QByteArray& codigo, bool mostrarCodigo,
                                       int altura, int largura);
// The same without Code 128 subsets: every Code 128 tag is sent without the "{B" prefix.
QByteArray ComandoCodBarrasEscPosNo128ABC(const QByteArray& tag, const QByteArray& codigo, bool mostrarCodigo,
                                          int altura, int largura);
// Image by 24-dot column slices (ESC *), spacing 16 around it, LF after each slice optionally.
QByteArray ComandoImprimirImagemColumnStr(TVORaPosPrinterClass& cs, const QByteArray& raster, int largura,
                                          int altura, bool pularLinha);
// Legacy FS q store of one image under key 1.
QByteArray ComandoGravarLogoLegado(const QByteArray& raster, int largura, int altura);

// A code page's number in ESC t n; a brand's table lists the pages it has.
struct NumeroPagina {
    TVORaPosPaginaCodigo pagina;
    std::uint8_t n;
};
// ESC t n for the page, nothing when the table lacks it.
QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina, std::span<const NumeroPagina> tabela);

// A style's bit in the ESC ! print-mode byte; a brand's table lists the styles it sends there.
struct BitFonte {
    TVORaPosTipoFonte tipo;
    std::uint8_t bit;
};
// ESC ! n with n the bits of the table's styles present in `fonte`. Inline: every style tag
// of a receipt comes through here, and a brand's table is then unrolled where it is known.
inline QByteArray ComandoModoImpressao(const TVORaPosFonte& fonte, std::span<const BitFonte> bits)
{
    int n = 0;
    for (const BitFonte& b : bits)
        if (fonte.contem(b.tipo))
            n |= b.bit;
    const char c[] = {0x1B, 0x21, char(n)};
    return QByteArray(c, 3);
}

// Appends one function of the 2-D symbol command: <inicio> ( k pL pH 31 fn, then the
// parameters and the data, pL pH counting from 31 on.
void anexarFuncaoQr(QByteArray& r, int inicio, int fn, std::initializer_list<int> parametros,
                    QByteArrayView dados = {});
} // namespace escpos

class TVORaEscPosEpson : public TVORaPosPrinterClass {
public:
    explicit TVORaEscPosEpson(TVORaPosPrinter* posPrinter);

    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina) override;
    QByteArray ComandoGaveta(int numGaveta) override;
    QByteArray ComandoFonte(TVORaPosTipoFonte tipo, bool ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoPosicionaModoPagina(int x, int y) override;
    QByteArray ComandoCarregaCheque(bool lerCMC7, int segundos) override;
    QByteArray ComandoEjetarCheque() override;
    void LerStatus(TVORaPosPrinterStatus& status) override;
    QString LerInfo() override;
    QByteArray ComandoLerCMC7(int segundos) override;
    QString LeituraCheque() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura) override;
    QByteArray ComandoApagarLogo() override;
    virtual void VerificarKeyCodes();

    // Reads the cheque's CMC-7 line from a reply of the printer (header rules of the reader).
    static QString decodificarLeituraCheque(const QByteArray& resposta);

protected:
    QByteArray comandoAguardaCheque(int segundos) const;
    // The single key code of the legacy commands: a digit character stands for its value.
    std::uint8_t keyCodeLegado() const;
};

// Creates the command set of a model (ppExterno is not created here).
std::unique_ptr<TVORaPosPrinterClass> criarCommandSet(TVORaPosPrinterModelo modelo, TVORaPosPrinter* posPrinter);

} // namespace quorel
