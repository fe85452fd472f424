#pragma once
// The receipt tag language: a generic tag processor that splits a text into plain text,
// single tags ("<n>", "</corte_total>") and blocks ("<ce>...</ce>") and asks its client for
// the bytes of each, plus the table of tags the receipt printer understands.
//
// The processor works on bytes: the receipt text has already been converted to the printer's
// code page when it gets here, and tag names are plain ASCII.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quorel {

class TVORaTag {
public:
    // Trimmed, lower-cased, "<" put in front and ">" at the end when missing.
    void setNome(const QString& nome);
    const QString& Nome() const { return m_nome; }
    const QByteArray& NomeBytes() const { return m_nomeBytes; }
    int Tamanho() const { return int(m_nome.size()); }

    QString Ajuda;
    bool EhBloco = false;
    int Sequencia = 0; // 1-based position in its list

private:
    QString m_nome;
    QByteArray m_nomeBytes;
};

class TVORaTags {
public:
    TVORaTag& New();
    // First tag whose name equals the given one (lower-cased first), or nullptr.
    const TVORaTag* AcharTag(const QString& nome) const;
    const TVORaTag* AcharTag(QByteArrayView nomeMinusculo) const;
    int Count() const { return int(m_tags.size()); }
    const TVORaTag& operator[](int i) const { return *m_tags[std::size_t(i)]; }
    TVORaTag& operator[](int i) { return *m_tags[std::size_t(i)]; }
    void indexar(const TVORaTag& tag);

private:
    std::vector<std::unique_ptr<TVORaTag>> m_tags;
    QHash<QByteArray, int> m_indice; // name -> first index
};

class TVORaTagProcessor {
public:
    TVORaTags Tags;
    bool TraduzirTags = true;
    bool IgnorarTags = false;

    std::function<QByteArray(const TVORaTag& tag)> OnTraduzirTag;
    std::function<QByteArray(const TVORaTag& tag, const QByteArray& conteudo)> OnTraduzirTagBloco;
    std::function<void(const QByteArray& pedaco)> OnAdicionarBlocoResposta;

    void AddTags(const QStringList& nomes, bool EhBloco, const QStringList& ajudas = {});
    QByteArray DecodificarTagsFormatacao(const QByteArray& texto);
    // One line per tag: the name; with help, " - Bloco" for blocks, then " - " and the help.
    void RetornarTags(QStringList& lista, bool IncluiAjuda) const;

    int Profundidade() const { return m_profundidade; }

private:
    void decodificar(const QByteArray& texto, QByteArray& saida);
    void passar(QByteArray& saida, const char* p, qsizetype n);
    void passar(QByteArray& saida, const QByteArray& pedaco);
    int m_profundidade = 0;
};

// The receipt printer's tags, numbered by their position in the list (the order of
// RetornarTags). Lookups take the first match, so the second <qrcode> is never found.
enum class TagPos : int {
    // character tags
    LigaExpandido = 1,
    DesligaExpandido,
    LigaAlturaDupla,
    DesligaAlturaDupla,
    LigaNegrito,
    DesligaNegrito,
    LigaSublinhado,
    DesligaSublinhado,
    LigaCondensado,
    DesligaCondensado,
    LigaItalico,
    DesligaItalico,
    FonteNormal,
    // font type
    FonteA,
    FonteB,
    LigaInvertido,
    DesligaInvertido,
    AlinhadoEsquerda,
    AlinhadoCentro,
    AlinhadoDireita,
    // lines
    LinhaSimples,
    LinhaDupla,
    PularLinhas,
    // functions
    Logo,
    Corte,
    CorteParcial,
    CorteTotal,
    AbreGaveta,
    Beep,
    Zera,
    PuloDeLinha,
    RetornoDeCarro,
    Reset,
    // alignment blocks
    BlocoDireita,
    BlocoEsquerda,
    BlocoCentro,
    // bar codes
    EAN8,
    EAN13,
    Std,
    Inter,
    Code11,
    Code39,
    Code93,
    Code128,
    UPCA,
    UPCE,
    Codabar,
    MSI,
    Code128A,
    Code128B,
    Code128C,
    QRCode,
    // the printer's own
    AbreGavetaEsp,
    BarraMostrar,
    BarraLargura,
    BarraAltura,
    QRCode2,
    QRCodeTipo,
    QRCodeLargura,
    QRCodeError,
    Bmp,
    ModoPagina,
    DesligaModoPagina,
    ImprimePagina,
    MPDirecao,
    MPEsquerda,
    MPTopo,
    MPLargura,
    MPAltura,
    MPEspaco,
    MPConfigurar,
    MPPos,
    LogoImprimir,
    LogoKC1,
    LogoKC2,
    LogoFatorX,
    LogoFatorY,
    IgnorarTags,
    Total = IgnorarTags
};

// Fills a processor with the receipt printer's 78 tags in their order.
void preencherTagsPosPrinter(TVORaTagProcessor& processador);

// Tag group lists, as the layouts of other subsystems name them.
extern const QStringList cTAGS_CARACTER;
extern const QStringList CTAGS_TIPOFONTE;
extern const QStringList cTAGS_LINHAS;
extern const QStringList cTAGS_FUNCOES;
extern const QStringList cTAGS_ALINHAMENTO;
extern const QStringList cTAGS_BARRAS;

} // namespace quorel
