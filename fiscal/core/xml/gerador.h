#pragma once
// TGerador: the field-rule XML writer behind every fiscal message.
//
// A document writer walks its model and calls wGrupo to open or close a group and wCampo to
// write a leaf element under a rule (kind, layout id, tag, size bounds, occurrence). Broken
// rules never raise: each becomes one line of ListaDeAlertas, and the document is good only
// when that list is empty at the end. Text is appended to one buffer, in document order.
//
// Typical use:
//     gerador.ArquivoFormatoXML.clear(); gerador.ListaDeAlertas.clear();
//     gerador.wGrupo(u"ide", u"B01");
//     gerador.wCampo(tcInt, u"B02", u"cUF", 2, 2, 1, 35, u"Código da UF");
//     gerador.wCampo(tcDe2, u"W16", u"vProd", 1, 15, 1, Currency::fromRaw(105000));
//     gerador.wGrupo(u"/ide");
//     bool ok = gerador.ListaDeAlertas.isEmpty();
#include "base/currency.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <vector>

namespace quorel {

// Kinds of field shared by the writer and the tag reader (declaration order matters: tcDe1 is last).
enum TpcnTipoCampo {
    tcStr,
    tcInt,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBoolStr,
    tcStrOrig,
    tcNumStr,
    tcInt64,
    tcDe1
};

namespace gerador_detalhe {
// Decimal places of a decimal kind of field (0 for the other kinds).
constexpr int casasDoTipo(TpcnTipoCampo tipo)
{
    constexpr int casas[] = {0, 0, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 10};
    if (tipo == tcDe1) return 1;
    return tipo < tcHor ? casas[tipo] : 0;
}
} // namespace gerador_detalhe

enum TpcnFormatoGravacao {
    fgXML,
    fgTXT
};

// A tag, layout id, attribute or description handed to the writer. Any string view converts to
// it; a literal gets its length when the program is compiled (a document passes tens of thousands
// of them, and scanning each for its end cost more than writing the field).
//
// The literal constructors are consteval, which is what makes the length a compile-time one: as
// mere constexpr, g++ 12 scans each literal at run time (seen in the generated code; the writer's
// benchmark lost accordingly). clang 14, the fuzz build's compiler, crashes on these consteval
// constructors, so there (and only there) they are constexpr: the fuzz targets pay the scan.
#if defined(__clang__) && __clang_major__ < 15
#define QUOREL_ROTULO_LITERAL constexpr
#else
#define QUOREL_ROTULO_LITERAL consteval
#endif
class Rotulo : public QAnyStringView {
public:
    using QAnyStringView::QAnyStringView;
    constexpr Rotulo() noexcept = default;
    constexpr Rotulo(QAnyStringView v) noexcept
        : QAnyStringView(v)
    {
    }
    template <std::size_t N>
    QUOREL_ROTULO_LITERAL Rotulo(const char16_t (&s)[N]) noexcept
        : QAnyStringView(&s[0], comprimento(s))
    {
    }
    template <std::size_t N>
    QUOREL_ROTULO_LITERAL Rotulo(const char (&s)[N]) noexcept
        : QAnyStringView(&s[0], comprimento(s))
    {
    }

private:
    // Up to the first zero, as any string view reads an array.
    template <typename C, std::size_t N>
    static QUOREL_ROTULO_LITERAL qsizetype comprimento(const C (&s)[N])
    {
        qsizetype n = 0;
        while (n < static_cast<qsizetype>(N) && s[n] != C(0))
            ++n;
        return n;
    }
};

// The value handed to wCampo. A parameter type only: text given as a view (QString temporary,
// literal) is not copied, so a ValorCampo must not outlive the call it is built for.
// Money comes as Currency (exact, four places); values with more places as double, which is
// read as its shortest round-trip decimal text before rounding (never its binary digits).
class ValorCampo {
public:
    enum class Tipo : quint8 {
        Nulo,
        Texto,
        Inteiro,
        Real,
        Moeda,
        Data,
        Hora,
        DataHora,
        Logico
    };

    ValorCampo() noexcept = default;
    ValorCampo(const QString& s) noexcept
        : m_tipo(Tipo::Texto)
        , m_texto(s)
    {
    }
    ValorCampo(QStringView s) noexcept
        : m_tipo(Tipo::Texto)
        , m_texto(s)
    {
    }
    ValorCampo(QLatin1StringView s) noexcept
        : m_tipo(Tipo::Texto)
        , m_texto(s)
    {
    }
    ValorCampo(const char* s) noexcept
        : m_tipo(Tipo::Texto)
        , m_texto(QUtf8StringView(s))
    {
    }
    ValorCampo(const char16_t* s) noexcept
        : m_tipo(Tipo::Texto)
        , m_texto(QStringView(s))
    {
    }
    ValorCampo(bool b) noexcept
        : m_tipo(Tipo::Logico)
    {
        m_num.i = b ? 1 : 0;
    }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
        ValorCampo(T v)
    noexcept
        : m_tipo(Tipo::Inteiro)
    {
        m_num.i = static_cast<qint64>(v);
    }
    ValorCampo(double d) noexcept
        : m_tipo(Tipo::Real)
    {
        m_num.d = d;
    }
    ValorCampo(float f) noexcept
        : m_tipo(Tipo::Real)
    {
        m_num.d = static_cast<double>(f);
    }
    ValorCampo(Currency c) noexcept
        : m_tipo(Tipo::Moeda)
    {
        m_num.i = c.raw();
    }
    ValorCampo(QDate d) noexcept
        : m_tipo(Tipo::Data)
        , m_data(d)
    {
    }
    ValorCampo(QTime t) noexcept
        : m_tipo(Tipo::Hora)
        , m_hora(t)
    {
    }
    ValorCampo(const QDateTime& dt)
        : m_tipo(Tipo::DataHora)
        , m_data(dt.date())
        , m_hora(dt.time())
    {
    }
    // A variant is read by its type (string, integers, double, bool, date, time, date-time;
    // a Currency stored in a QVariant is kept exact); anything else by its text.
    ValorCampo(const QVariant& v);

    Tipo tipo() const { return m_tipo; }
    bool nulo() const { return m_tipo == Tipo::Nulo; }
    // The value as text, as an alert shows it (Brazilian date order, "." decimals).
    QString texto() const;
    QAnyStringView textoBruto() const { return m_texto; } // Tipo::Texto only
    qint64 inteiro() const { return m_num.i; } // Inteiro, Logico; Moeda raw
    double real() const { return m_num.d; }
    QDate data() const { return m_data; }
    QTime hora() const { return m_hora; }

private:
    Tipo m_tipo = Tipo::Nulo;
    QAnyStringView m_texto;
    union {
        qint64 i;
        double d;
    } m_num {0};
    QDate m_data;
    QTime m_hora;
    QString m_proprio; // text owned when built from a QVariant
};

class TGeradorOpcoes {
public:
    QChar DecimalChar = u'.';
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QString QuebraLinha;
};

// What the writer knows of the canonical form (Canonical XML 1.0 without comments, the form the
// signatures digest) of the text it wrote, so that the signed part's digest can be taken from the
// text without reading it again. The writer's text is its own canonical form but in a few places,
// kept here as they are written: every group (the signer finds the signed element, its namespace
// and the place of the signature among them), start tags with attributes (sorted, quoted and
// spaced again), empty elements (written out) and texts holding the two escapes the canonical form
// writes as plain characters. Anything the record cannot describe (indentation, prefixes, text
// appended as it is, a text with markup of its own or a character XML refuses, a name outside
// ASCII letters, digits and "_.-", a signature already written) makes it no longer valid, and the
// signer reads the text as it reads any other. Positions are offsets in ArquivoFormatoXML.
class RegistroCanonico {
public:
    struct Grupo {
        qsizetype inicio = 0; // '<' of its start tag
        qsizetype fimTag = 0; // just past the '>' of its start tag
        qsizetype inicioFim = -1; // '<' of its end tag; -1 while open
        qint32 pai = -1; // index of the group it is in; -1 at the top
        bool atributos = false; // its start tag carries attributes
    };
    enum class Tipo : quint8 {
        Tag, // a field's start tag with attributes
        Vazio, // an empty field written as one tag, attributes and all
        Texto // a field's text holding "&quot;" or "&#39;"
    };
    struct Trecho {
        qsizetype inicio = 0;
        qsizetype fim = 0;
        Tipo tipo = Tipo::Tag;
    };

    // Whether the record describes the text 'texto' (the writer's own, as it stands).
    bool Descreve(const QString& texto) const
    {
        return m_valido && m_abertos.empty() && !m_assinatura && !m_grupos.empty() && texto.size() == m_tamanho
            && texto.constData() == m_dados;
    }
    const std::vector<Grupo>& Grupos() const { return m_grupos; }
    const std::vector<Trecho>& Trechos() const { return m_trechos; }

private:
    friend class TGerador;
    void limpar();
    bool m_valido = true;
    bool m_assinatura = false; // an element named Signature was written
    qsizetype m_tamanho = 0; // size of the text after the writer's last write
    const QChar* m_dados = nullptr; // and where it was
    std::vector<Grupo> m_grupos;
    std::vector<Trecho> m_trechos;
    std::vector<qint32> m_abertos; // groups open, innermost last
};

namespace gerador_detalhe {
// One "|entry|entry|" list as last parsed, kept until the list is another string. Most tags start
// with none of the entries' first characters: one bit tells them apart.
struct ListaIgnorada {
    QString fonte;
    QList<QString> entradas; // views of the text of 'fonte', which each copy of it keeps alive
    quint64 iniciais[2] = {0, 0}; // ASCII first characters of the entries
    bool inicialAlta = false; // an entry starts beyond ASCII
    // Whether 'lista' is the text last parsed: shared with it (any change to either detaches it)
    // or the same unchangeable static text.
    bool mesma(const QString& lista) const
    {
        return fonte.constData() == lista.constData() && fonte.size() == lista.size();
    }
    void ler(const QString& lista);
    // Whether the tag starts with an entry of the list last parsed.
    bool contem(QStringView tag) const;
    bool comeca(QStringView tag, const QString& lista)
    {
        if (!mesma(lista)) ler(lista);
        return contem(tag);
    }
};
} // namespace gerador_detalhe

// The path of open groups that alerts name: the start tags (attributes included) of the groups
// opened and not yet closed, but those the list of ignored tags names. A document opens and closes
// thousands of groups and, as a rule, raises no alert: the writer only notes each group's tag, in
// order, and the path is worked out from the notes when it is asked for (Texto, const as a reading
// but working the notes out in place: not for two threads at once). A copy keeps the path as it
// stands, notes and all (a writer that writes a document's tail again starts from it).
class CaminhoDeGrupos {
public:
    const QString& Texto() const
    {
        if (!m_notas.isEmpty()) resolver();
        return m_texto;
    }

private:
    friend class TGerador;
    // The path given, no notes (their room kept).
    void definir(const QString& texto)
    {
        m_texto = texto;
        m_notas.resize(0);
    }
    // A group opened ("det nItem=\"1\"") or closed ("/det"), 'ignorar' the list of ignored tags.
    void anotar(QStringView tag, const QString& ignorar);
    // The notes applied to the path, in order.
    void resolver() const;
    mutable QString m_texto;
    // Each group's tag after its length (two characters, low half first).
    mutable QString m_notas;
    // The list the notes were taken under.
    mutable gerador_detalhe::ListaIgnorada m_ignorar;
};

class TGerador {
public:
    TGerador();

    // The XML produced so far; every write appends to it.
    QString ArquivoFormatoXML;
    // Flat-file mirror: no writer of this system switches it on; kept empty.
    QString ArquivoFormatoTXT;
    QStringList LayoutArquivoTXT;
    // One line per broken field rule, in the order found.
    QStringList ListaDeAlertas;
    // Opening tags (attributes included) of the groups now open, used in alerts (see CaminhoDeGrupos).
    const QString& TagNivel() const { return m_caminho.Texto(); }
    void DefinirTagNivel(const QString& caminho) { m_caminho.definir(caminho); }
    const CaminhoDeGrupos& Caminho() const { return m_caminho; }
    void DefinirCaminho(const CaminhoDeGrupos& caminho) { m_caminho = caminho; }
    // Layout id of the last group opened, upper-cased.
    QString IDNivel;
    TGeradorOpcoes Opcoes;
    QString Prefixo;
    // "|entry|entry|": group tags starting with an entry are kept out of TagNivel.
    QString IgnorarTagNivel;
    // Same form: groups written one indentation level further left.
    QString IgnorarTagIdentacao;

    // Opens ("infNFe versao=\"4.00\"") or closes ("/infNFe") a group.
    void wGrupo(Rotulo TAG, Rotulo ID = {}, bool Identar = true);

    // Writes one leaf element under its rule. ocorrencias: 1 required (written even when empty),
    // 0 optional (left out when empty), negative: the field is switched off.
    void wCampo(TpcnTipoCampo Tipo, Rotulo ID, Rotulo TAG, qint16 min, qint16 max,
                qint16 ocorrencias, const ValorCampo& valor, Rotulo Descricao = {},
                bool ParseTextoXML = true, Rotulo Atributo = {})
    {
        // Fields switched off and optional fields left out are told before the call (a document
        // passes thousands of them).
        if (ocorrencias < 0 || (ocorrencias == 0 && deixadoDeFora(Tipo, min, max, valor))) return;
        escreverCampo(Tipo, ID, TAG, min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
    }

    // CNPJ (ID1) or CPF (ID2) from one number.
    void wCampoCNPJCPF(Rotulo ID1, Rotulo ID2, QStringView CNPJCPF,
                       bool obrigatorio = true, bool PreencheZeros = true);
    void wCampoCNPJ(Rotulo ID, QStringView CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(Rotulo ID, QStringView CPF, int cPais, bool obrigatorio);

    void wAlerta(Rotulo ID, Rotulo TAG, Rotulo Descricao, QStringView Alerta);
    // Appends ready-made text unchanged.
    void wTexto(QAnyStringView Texto);

    // Writes the XML (or the mirror) as one line plus a line break, in Windows-1252.
    bool SalvarArquivo(const QString& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao = fgXML);

    // What this writer knows of the canonical form of ArquivoFormatoXML (see RegistroCanonico).
    // The text emptied from outside (as each document starts) starts a new record; changed from
    // outside any other way, the record no longer describes it.
    const RegistroCanonico& Canonico() const { return m_canonico; }

private:
    // An optional field with nothing to write, told before any work: an empty text, and zero money
    // whose text ("0.00") fits the field's size, so that no rule could raise an alert over it.
    bool deixadoDeFora(TpcnTipoCampo Tipo, qint16 min, qint16 max, const ValorCampo& valor) const
    {
        using VT = ValorCampo::Tipo;
        if (Tipo == tcStr || Tipo == tcStrOrig)
            return valor.tipo() == VT::Nulo || (valor.tipo() == VT::Texto && valor.textoBruto().isEmpty());
        if (valor.tipo() == VT::Moeda && valor.inteiro() == 0 && !Opcoes.SuprimirDecimais
            && (Tipo == tcDe1 || (Tipo >= tcDe2 && Tipo <= tcDe10)))
            return std::max(gerador_detalhe::casasDoTipo(Tipo) + 2, min + 1) <= max + 1;
        return false;
    }
    void escreverCampo(TpcnTipoCampo Tipo, Rotulo ID, Rotulo TAG, qint16 min, qint16 max, qint16 ocorrencias,
                       const ValorCampo& valor, Rotulo Descricao, bool ParseTextoXML, Rotulo Atributo);

    // Before a write: a text emptied from outside starts a new record, one changed otherwise
    // spoils it. After a write: where the text now ends.
    void canonicoAntes();
    void canonicoDepois()
    {
        m_canonico.m_tamanho = ArquivoFormatoXML.size();
        m_canonico.m_dados = ArquivoFormatoXML.constData();
    }
    void canonicoCampo(QStringView tag, QStringView atributo, qsizetype inicio, qsizetype fimTag, bool vazio,
                       bool filtrado, bool cru, QStringView texto);
    RegistroCanonico m_canonico;

    void escreverIdentacao();
    void escreverFimLinha();
    QString m_tagTemp; // prefixed tag, reused
    CaminhoDeGrupos m_caminho;
    gerador_detalhe::ListaIgnorada m_ignorarIdentacao;
    QString m_conteudo; // rendered content, reused
    QString m_filtrado, m_tagUtf16, m_atributo, m_idTemp;
};

// The text filter: unaccent, keep printable ASCII, escape the five XML specials, collapse
// blanks, replace line breaks, trim.
QString FiltrarTextoXML(bool RetirarEspacos, const QString& aTexto, bool RetirarAcentos = true,
                        bool SubstituirQuebrasLinha = true, const QString& QuebraLinha = QStringLiteral(";"));

namespace gerador_detalhe {
// Appends aTexto filtered as FiltrarTextoXML does, without building intermediate strings
// when the text needs no change (the common case).
// True when the filter would leave the text unchanged.
bool textoSimples(QStringView aTexto, bool RetirarEspacos);
void anexarFiltrado(QString& destino, QStringView aTexto, bool RetirarEspacos, bool RetirarAcentos,
                    bool SubstituirQuebrasLinha, QStringView QuebraLinha);
// Decimal text of a double with exactly 'casas' places, half away from zero, from the
// shortest round-trip decimal of the double. Returns false for NaN or infinities.
bool formatarReal(QString& destino, double valor, int casas, QChar separador);
// Same from a Currency (exact).
void formatarMoeda(QString& destino, qint64 raw, int casas, QChar separador);
} // namespace gerador_detalhe

} // namespace quorel
