/*
 * Splits label printing between a component that callers use and a language object that turns each
 * request into bytes. A caller picks a model, sets the public fields reached through ETQ() and
 * issues drawing calls in label units; the component takes QString text, while the builders take
 * and return bytes. Settings are plain fields, so an out-of-range value is noticed when a language
 * builds the command for it. The two objects refer to each other: the language reads label state
 * through a raw back pointer. A picture's name links loading, printing and deleting, and a
 * language may rewrite it on load.
 */
#pragma once
// TVORaETQ: drives a thermal label printer. Drawing calls (text, bar code, QR code, line, box,
// stored picture) become commands of the printer's language, collect in a command list and go
// to the port in one job on Imprimir. The language object (TVORaETQClass and its PPLA, ZPL II,
// EscLabel and EPL2/PPLB descendants) builds one command per call; the component owns the
// port, the list and the label state.
#include "devices/ports/device.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quorel {

// etqPplb and etqEpl2 share one language class. etqNenhum gets the plain base class, so a language
// object exists for it too, though its drawing builders raise.
enum class TVORaETQModelo {
    etqNenhum,
    etqPpla,
    etqPplb,
    etqZPLII,
    etqEpl2,
    etqEscLabel
};
// Lengths are whole numbers, so the unit also sets the finest step: 25 is 25 mm in etqMilimetros
// but 2.5 mm in etqDecimoDeMilimetros.
enum class TVORaETQUnidade {
    etqMilimetros,
    etqPolegadas,
    etqDots,
    etqDecimoDeMilimetros
};
enum class TVORaETQDPI {
    dpi203,
    dpi300,
    dpi600
};
// The languages map these by name, not by number: or90 becomes 4 in PPLA, R in ZPL II and 1 in
// EPL2.
enum class TVORaETQOrientacao {
    orNormal,
    or270,
    or180,
    or90
};
// becPadrao differs by language: PPLA prints the readable text unless becNAO is given, while ZPL
// II and EPL2 print it just for becSIM.
enum class TVORaETQBarraExibeCodigo {
    becPadrao,
    becSIM,
    becNAO
};
// bfNone sends no command, which leaves the printer's present setting alone; PPLA has no back feed
// command at all.
enum class TVORaETQBackFeed {
    bfNone,
    bfOn,
    bfOff
};
// ogNone still sends a command where the language has one: ZPL II treats it like ogTop, EPL2 like
// ogBottom.
enum class TVORaETQOrigem {
    ogNone,
    ogTop,
    ogBottom
};
// EPL2 uses the enumerator's number as the index of its code page table, so a new or moved entry
// must be matched there.
enum class TVORaETQPaginaCodigo {
    pceNone,
    pce437,
    pce850,
    pce852,
    pce860,
    pce1250,
    pce1252
};
enum class TVORaETQDeteccaoEtiqueta {
    mdeNone,
    mdeGap,
    mdeBlackMark
};
// Shared with the receipt printer's bar codes.
enum class TVORaTipoCodBarra {
    // The order is a contract: PPLA, ZPL II and EPL2 each index an eleven-entry table with the
    // enumerator's number. Inserting a type in the middle would silently shift the codes after it.
    barEAN13,
    barEAN8,
    barSTANDARD,
    barINTERLEAVED,
    barCODE128,
    barCODE39,
    barCODE93,
    barUPCA,
    barCODABAR,
    barMSI,
    barCODE11
};
QString NomeTipoCodBarra(TVORaTipoCodBarra t);
QString NomeModeloETQ(TVORaETQModelo m);
// CRC-16 (polynomial 1021, initial 0, no reflection: the XMODEM parameters) as 4 hex digits, as
// ZPL II checks a Base64 picture download.
QByteArray CrcZB64(const QByteArray& texto);

// A colour with its opacity; Color holds red in the low byte, then green, then blue.
class TVORaETQCor {
public:
    quint32 Color() const { return m_cor; }
    // The mask drops the top byte, so opacity cannot travel in it. SetColor(0x112233) gives R
    // 0x33, G 0x22 and B 0x11.
    void SetColor(quint32 c) { m_cor = c & 0xFFFFFF; }
    quint8 R() const { return m_cor & 0xFF; }
    quint8 G() const { return (m_cor >> 8) & 0xFF; }
    quint8 B() const { return (m_cor >> 16) & 0xFF; }
    void SetR(quint8 v) { m_cor = (m_cor & 0xFFFF00) | v; }
    void SetG(quint8 v) { m_cor = (m_cor & 0xFF00FF) | (quint32(v) << 8); }
    void SetB(quint8 v) { m_cor = (m_cor & 0x00FFFF) | (quint32(v) << 16); }
    // Kept outside m_cor, so SetColor leaves it as it was; EscLabel sends it as the fourth number
    // of a colour.
    quint8 Opacidade = 0;
    void Clear()
    {
        m_cor = 0;
        Opacidade = 0;
    }

private:
    quint32 m_cor = 0;
};

// Label geometry in the label unit; -1 means not given.
struct TVORaETQDimensoes {
    // EscLabel, which turns these into commands, skips zero as well as -1.
    int Largura = -1, Altura = -1, EspacoEsquerda = -1, EspacoEntreEtiquetas = -1;
    void Clear() { *this = TVORaETQDimensoes {}; }
};

class TVORaETQ;

// The language base: every printer setting and one builder per printer function. A builder
// returns the command, empty when the language has none; the drawing builders of the base raise
// "not implemented".
class TVORaETQClass {
public:
    explicit TVORaETQClass(TVORaETQ* AOwner);
    // Must stay virtual: the component holds and destroys every language through a pointer to this
    // base.
    virtual ~TVORaETQClass() = default;
    TVORaETQClass(const TVORaETQClass&) = delete;
    TVORaETQClass& operator=(const TVORaETQClass&) = delete;

    TVORaETQPaginaCodigo PaginaDeCodigo = TVORaETQPaginaCodigo::pceNone;
    TVORaETQDPI DPI = TVORaETQDPI::dpi203;
    // ZPL II also picks the picture drive by this flag, R: when true and E: when false, so
    // changing it between loading and printing makes it look on the other drive.
    bool LimparMemoria = true;
    TVORaETQOrigem Origem = TVORaETQOrigem::ogNone;
    int Avanco = 0;
    bool Guilhotina = false;
    // The range depends on the language and is checked when the command is built: 0 to 20 in PPLA,
    // 0 to 30 in ZPL II, 0 to 15 in EPL2.
    int Temperatura = 10;
    // A negative value sends no speed command. Zero also sends none, except in EPL2, where it is a
    // valid speed.
    int Velocidade = -1;
    TVORaETQBackFeed BackFeed = TVORaETQBackFeed::bfNone;
    // The PPLA constructor changes this to millimetres and the EPL2 one to dots, so the same
    // number can mean different lengths after a change of language.
    TVORaETQUnidade Unidade = TVORaETQUnidade::etqDecimoDeMilimetros;
    TVORaETQDeteccaoEtiqueta DeteccaoEtiqueta = TVORaETQDeteccaoEtiqueta::mdeGap;
    TVORaETQCor CorFrente;
    TVORaETQCor CorFundo;
    TVORaETQDimensoes Dimensoes;
    QString ModeloStr = QStringLiteral("Não Definida");
    // Read through VerificarLimiteCopias, which the ComandoCopias overrides call before writing
    // the number; language constructors set their own limit.
    int LimiteCopias = 999;

    virtual int ConverterUnidade(TVORaETQUnidade UnidadeSaida, int AValue) const;
    virtual QByteArray ComandoAbertura() { return {}; }
    virtual QByteArray ComandoBackFeed() { return {}; }
    virtual QByteArray ComandoDeteccao() { return {}; }
    virtual QByteArray ComandoGuilhotina() { return {}; }
    virtual QByteArray ComandoDimensoes() { return {}; }
    virtual QByteArray ComandoUnidade() { return {}; }
    virtual QByteArray ComandoTemperatura() { return {}; }
    virtual QByteArray ComandoPaginaDeCodigo() { return {}; }
    virtual QByteArray ComandoResolucao() { return {}; }
    virtual QByteArray ComandoOrigemCoordenadas() { return {}; }
    virtual QByteArray ComandoVelocidade() { return {}; }
    virtual QByteArray ConverterQRCodeErrorLevel(int ErrorLevel);
    virtual QByteArray TratarComandoAntesDeEnviar(const QByteArray& aCmd);
    virtual QByteArray ComandoLimparMemoria() { return {}; }
    virtual QByteArray ComandoCopias(int NumCopias);
    virtual QByteArray ComandoImprimir() { return {}; }
    virtual QByteArray ComandoAvancarEtiqueta(int) { return {}; }
    virtual QByteArray ComandosIniciarEtiqueta();
    // PPLA overrides this to check and shift the advance before handing over to the base sequence.
    virtual QByteArray ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq);
    virtual QByteArray ComandoImprimirTexto(TVORaETQOrientacao aOrientacao, const QByteArray& aFonte,
                                            int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                                            const QByteArray& aTexto, int aSubFonte, bool aImprimirReverso);
    // Turns the enum into the text that ComandoImprimirBarras takes as aTipoBarras; it is empty
    // for a type the language has no code for.
    virtual QByteArray ConverterTipoBarras(TVORaTipoCodBarra TipoBarras);
    virtual QByteArray ComandoImprimirBarras(TVORaETQOrientacao aOrientacao, const QByteArray& aTipoBarras,
                                             int aBarraLarga, int aBarraFina, int aVertical, int aHorizontal,
                                             const QByteArray& aTexto, int aAlturaBarras,
                                             TVORaETQBarraExibeCodigo aExibeCodigo);
    virtual QByteArray ComandoImprimirQRCode(int aVertical, int aHorizontal, const QByteArray& aTexto,
                                             int aLarguraModulo, int aErrorLevel, int aTipo);
    virtual QByteArray ComandoImprimirLinha(int aVertical, int aHorizontal, int aLargura, int aAltura);
    virtual QByteArray ComandoImprimirCaixa(int aVertical, int aHorizontal, int aLargura, int aAltura,
                                            int aEspVertical, int aEspHorizontal, int aCanto);
    virtual QByteArray ComandoImprimirImagem(int aMultImagem, int aVertical, int aHorizontal, const QString& aNomeImagem);
    // aNomeImagem goes in and out: the language cuts it to the form the printer stores. Print and
    // delete with the name handed back.
    virtual QByteArray ComandoCarregarImagem(const QByteArray& aStream, QString& aNomeImagem, bool aFlipped,
                                             const QString& aTipo);
    virtual QByteArray ComandoApagarImagem(const QString& NomeImagem);
    virtual QByteArray ComandoGravaRFIDHexaDecimal(const QByteArray& aValue);
    virtual QByteArray ComandoGravaRFIDASCII(const QByteArray& aValue);

    // The command comes first and the growing list second; the list is changed in place.
    static void AdicionarComandos(const QByteArray& ACmd, QByteArray& AComandos);
    void VerificarLimiteCopias(int NumCopias) const;
    static void VerificarConteudoETipoImagemMono(const QByteArray& aStream, const QString& aTipo);
    // Dots per inch of the DPI setting.
    int Pontos() const;

protected:
    // Being noreturn, it can end a builder that must return bytes without a dummy return after it.
    [[noreturn]] void NaoImplementado(const char* metodo) const;
    // Not owned. ZPL II dereferences it to ask whether a label has been started, so it must be
    // valid for the life of the language object.
    TVORaETQ* fpOwner;
    QByteArray fpQuebraLinha = "\n"; // what each line break of a job becomes
};

class TVORaETQ {
public:
    TVORaETQ();
    ~TVORaETQ();
    // A copy or move would leave the language object's back pointer aimed at the old component.
    TVORaETQ(const TVORaETQ&) = delete;
    TVORaETQ& operator=(const TVORaETQ&) = delete;

    TVORaETQModelo Modelo() const { return fModelo; }
    void SetModelo(TVORaETQModelo valor);
    // The reference is good only while fETQ holds this same object.
    TVORaETQClass& ETQ() { return *fETQ; }
    TVORaDevice& Device() { return *fDevice; }
    QString Porta() const { return fDevice->Porta(); }
    void SetPorta(const QString& p) { fDevice->SetPorta(p); }
    QString ModeloStr() const { return fETQ->ModeloStr; }
    // A read-only view of the live list, not a snapshot.
    const QList<QByteArray>& ListaCmd() const { return fListaCmd; }
    QString ArqLOG;
    std::function<void(const QString& linha, bool& tratado)> OnGravarLog;
    int MargemEsquerda = 0;
    bool EtqInicializada() const { return fEtqInicializada; }
    bool EtqFinalizada() const { return fEtqFinalizada; }

    bool Ativo() const { return fAtivo; }
    void SetAtivo(bool v) { v ? Ativar() : Desativar(); }
    void Ativar();
    void Desativar();

    void IniciarEtiqueta();
    void FinalizarEtiqueta(int Copias = 1, int AvancoEtq = 0);
    void Imprimir(int Copias = 1, int AvancoEtq = 0);

    // Multipliers go horizontal first but the position goes vertical first. All four are int, so a
    // swap compiles without complaint.
    void ImprimirTexto(TVORaETQOrientacao Orientacao, const QString& Fonte, int MultiplicadorH, int MultiplicadorV,
                       int Vertical, int Horizontal, const QString& Texto, int SubFonte = 0,
                       bool ImprimirReverso = false);
    // A numeric font: 0-9 as the digits, 10 and above as "A", "B", ...
    void ImprimirTexto(TVORaETQOrientacao Orientacao, int Fonte, int MultiplicadorH, int MultiplicadorV, int Vertical,
                       int Horizontal, const QString& Texto, int SubFonte = 0, bool ImprimirReverso = false);
    // The wide bar comes before the narrow one, although the printer commands write the narrow one
    // first.
    void ImprimirBarras(TVORaETQOrientacao Orientacao, TVORaTipoCodBarra TipoBarras, int LarguraBarraLarga,
                        int LarguraBarraFina, int Vertical, int Horizontal, const QString& Texto, int AlturaCodBarras = 0,
                        TVORaETQBarraExibeCodigo ExibeCodigo = TVORaETQBarraExibeCodigo::becPadrao);
    // The language's own type text; the bar widths as texts ("3", or a letter counting from "A" as 10).
    void ImprimirBarras(TVORaETQOrientacao Orientacao, const QString& TipoBarras, const QString& LarguraBarraLarga,
                        const QString& LarguraBarraFina, int Vertical, int Horizontal, const QString& Texto,
                        int AlturaCodBarras = 0, TVORaETQBarraExibeCodigo ExibeCodigo = TVORaETQBarraExibeCodigo::becPadrao);
    void ImprimirQRCode(int Vertical, int Horizontal, const QString& Texto, int LarguraModulo = 4, int ErrorLevel = 0,
                        int Tipo = 2);
    void ImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura);
    // Canto, the corner rounding, has an effect in ZPL II and EscLabel only, where it is held to 0
    // to 8.
    void ImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                       int EspessuraHorizontal, int Canto = 0);
    void ImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal, const QString& NomeImagem);
    void CarregarImagem(const QByteArray& aStream, QString& NomeImagem, bool Flipped, const QString& Tipo);
    void CarregarImagem(const QString& ArquivoImagem, QString& NomeImagem, bool Flipped = true);
    // Calling this without a name deletes every stored picture: the languages give "*" that
    // meaning.
    void ApagarImagem(const QString& NomeImagem = QStringLiteral("*"));
    void DefinirCor(quint32 FrenteCor, quint8 FrenteOpacidade, quint32 FundoCor, quint8 FundoOpacidade);
    void DefinirCorPadrao();
    // The gap between labels comes before the left space here, the reverse of the field order in
    // TVORaETQDimensoes.
    void DefinirDimensoes(int Largura, int Altura, int EspacoEntreEtiquetas, int EspacoEsquerda);
    void ComandoGravaRFIDHexaDecimal(const QString& aValue);
    void ComandoGravaRFIDASCII(const QString& aValue);
    void GravarLog(const QString& aString, bool Traduz = false);

private:
    void adicionar(const QByteArray& cmd);
    QByteArray converterTexto(const QString& texto) const;
    void reiniciarEstado();
    void enviarAgora(const QByteArray& cmd);

    std::unique_ptr<TVORaDevice> fDevice;
    // Declared after fDevice, so it is destroyed before the port.
    std::unique_ptr<TVORaETQClass> fETQ;
    TVORaETQModelo fModelo = TVORaETQModelo::etqNenhum;
    QList<QByteArray> fListaCmd;
    bool fAtivo = false;
    bool fEtqInicializada = false;
    bool fEtqFinalizada = false;
    int fCopias = 1;
    int fAvancoEtq = 0;
};

} // namespace quorel
