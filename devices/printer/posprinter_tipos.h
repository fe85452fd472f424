#pragma once
// Enumerations and settings records shared by the receipt printer component, its tag
// translation and the command sets of every printer brand.
#include "base/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorel {

// The number is also the protocol number the USB id table gives for an attached device.
enum class TVORaPosPrinterModelo : int {
    ppTexto = 0,
    ppEscPosEpson = 1,
    ppEscBematech = 2,
    ppEscDaruma = 3,
    ppEscVox = 4,
    ppEscDiebold = 5,
    ppEscEpsonP2 = 6,
    ppCustomPos = 7,
    ppEscPosStar = 8,
    ppEscZJiang = 9,
    ppEscGPrinter = 10,
    ppEscDatecs = 11,
    ppEscSunmi = 12,
    ppExterno = 13,
};

enum class TVORaPosPaginaCodigo : int {
    pcNone = 0,
    pc437,
    pc850,
    pc852,
    pc860,
    pcUTF8,
    pc1252
};

enum class TVORaPosTipoStatus : int {
    stErro = 0,
    stApenasEscrita,
    stPoucoPapel,
    stSemPapel,
    stGavetaAberta,
    stImprimindo,
    stOffLine,
    stTampaAberta,
    stErroLeitura,
    stSlip,
    stMICR,
    stAguardandoSlip,
    stTOF,
    stBOF,
};

enum class TVORaPosTipoCorte : int {
    ctTotal = 0,
    ctParcial
};
enum class TVORaPosTipoAlinhamento : int {
    alEsquerda = 0,
    alCentro,
    alDireita
};
enum class TVORaPosDirecao : int {
    dirEsquerdaParaDireita = 0,
    dirTopoParaBaixo,
    dirDireitaParaEsquerda,
    dirBaixoParaTopo,
};
enum class TVORaPosTipoFonte : int {
    ftNormal = 0,
    ftCondensado,
    ftExpandido,
    ftNegrito,
    ftSublinhado,
    ftInvertido,
    ftItalico,
    ftFonteB,
    ftAlturaDupla,
};

// A small bit set over one of the enumerations above (one bit per member, in order).
template <typename E>
class ConjuntoEnum {
public:
    constexpr ConjuntoEnum() = default;
    constexpr ConjuntoEnum(std::initializer_list<E> itens)
    {
        for (E e : itens)
            incluir(e);
    }
    constexpr bool contem(E e) const { return (m_bits & bit(e)) != 0; }
    constexpr void incluir(E e) { m_bits |= bit(e); }
    constexpr void excluir(E e) { m_bits &= ~bit(e); }
    constexpr void definir(E e, bool ligado) { ligado ? incluir(e) : excluir(e); }
    constexpr void alternar(E e) { m_bits ^= bit(e); }
    constexpr bool vazio() const { return m_bits == 0; }
    constexpr std::uint32_t bits() const { return m_bits; }
    friend constexpr bool operator==(ConjuntoEnum a, ConjuntoEnum b) { return a.m_bits == b.m_bits; }

private:
    static constexpr std::uint32_t bit(E e) { return std::uint32_t(1) << static_cast<int>(e); }
    std::uint32_t m_bits = 0;
};

using TVORaPosPrinterStatus = ConjuntoEnum<TVORaPosTipoStatus>;
using TVORaPosFonte = ConjuntoEnum<TVORaPosTipoFonte>;

// Enumeration names as the logs and messages write them.
QString nomeModelo(TVORaPosPrinterModelo m); // "ppEscPosEpson"
QString nomePaginaCodigo(TVORaPosPaginaCodigo p); // "pc850"
QString nomeStatus(TVORaPosTipoStatus s); // "stSemPapel"
QString nomeTipoCorte(TVORaPosTipoCorte c); // "ctTotal"
QString nomesStatus(TVORaPosPrinterStatus s); // names present, separated by ", "

// Looks a model or code page up by its enumeration name ("ppEscPosEpson", case-insensitive,
// also without the "pp"/"pc" prefix). Unknown names fail with "Modelo de impressora
// desconhecido: <nome>" / "Página de código desconhecida: <nome>".
TVORaPosPrinterModelo modeloPorNome(const QString& nome);
TVORaPosPaginaCodigo paginaCodigoPorNome(const QString& nome);

// The brand text of a terminal's printer set-up ("EPSON", "DARUMA", ...) to its model: exact and
// case-sensitive ("Epson" is not "EPSON"); any other text, empty included, gives ppTexto.
TVORaPosPrinterModelo modeloPorMarca(const QString& marca);

// The component's own error (and the command sets').
class EPosPrinterException : public Erro {
public:
    using Erro::Erro;
};

// Bar-code settings.
struct TVORaECFConfigBarras {
    bool MostrarCodigo = false; // human-readable text under the bars
    int Altura = 0; // dots; 0 = the command set's default
    int LarguraLinha = 0; // module width; 0 = default
    int Margem = 0; // kept for callers; the printer does not use it
};

// QR settings; the setters clamp to the ranges the printers accept.
class TVORaConfigQRCode {
public:
    int Tipo() const { return m_tipo; }
    int LarguraModulo() const { return m_largura; }
    int ErrorLevel() const { return m_erro; }
    void setTipo(int v) { m_tipo = v < 1 ? 1 : (v > 2 ? 2 : v); }
    void setLarguraModulo(int v) { m_largura = v < 1 ? 1 : (v > 16 ? 16 : v); }
    void setErrorLevel(int v) { m_erro = v < 0 ? 0 : (v > 3 ? 3 : v); }
    QString Descricao() const; // "Tipo:2, LarguraModulo:4, ErrorLevel:0"

private:
    int m_tipo = 2;
    int m_largura = 4;
    int m_erro = 0;
};

// Logo stored in the printer.
struct TVORaConfigLogo {
    std::uint8_t KeyCode1 = 32;
    std::uint8_t KeyCode2 = 32;
    std::uint8_t FatorX = 1;
    std::uint8_t FatorY = 1;
    bool IgnorarLogo = false;
};

// Cash drawer pulse.
struct TVORaConfigGaveta {
    std::uint8_t TempoON = 50;
    std::uint8_t TempoOFF = 200;
    bool SinalInvertido = false;
};

// Page-mode region.
struct TVORaConfigModoPagina {
    TVORaPosDirecao Direcao = TVORaPosDirecao::dirEsquerdaParaDireita;
    std::uint8_t EspacoEntreLinhas = 0;
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
};

} // namespace quorel
