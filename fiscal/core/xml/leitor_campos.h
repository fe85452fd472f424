#pragma once
// Field readers shared by the document readers built on TLeitor: typed reads of the current
// group's elements whose conversion errors name the element, tables of such reads (Campo rows
// read by lerCampos), the first attribute after a marker
// of the whole text, and the cargo units of a carried document (the same groups in the CT-e and
// the MDF-e).
#include "base/errors.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "base/currency.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>

namespace quorel::leitura {

struct Campos {
    TLeitor& l;
    // Where a code the tables do not know is reported (none: it is read as the fallback alone),
    // and the prefix of such a line ("item 2").
    QStringList* avisos = nullptr;
    const QString* contexto = nullptr;

    QString texto(QAnyStringView tag) const { return l.rCampoNome(tcStr, tag).toString(); }
    QString bruto(QAnyStringView tag) const { return l.rCampoNome(tcEsp, tag).toString(); }
    int inteiro(QAnyStringView tag) const { return l.rCampoNome(tcInt, tag).toInt(); }
    qint64 inteiro64(QAnyStringView tag) const { return l.rCampoNome(tcInt64, tag).toLongLong(); }
    double decimal(QAnyStringView tag, TpcnTipoCampo tipo = tcDe2) const
    {
        return l.rCampoNome(tipo, tag).toDouble();
    }
    Currency moeda(QAnyStringView tag, TpcnTipoCampo tipo = tcDe2) const { return Currency::fromDouble(decimal(tag, tipo)); }
    QDate data(QAnyStringView tag) const { return convertido(tcDat, tag).toDateTime().date(); }
    QDateTime dataHora(QAnyStringView tag) const { return convertido(tcDatHor, tag).toDateTime(); }
    // A date-time written again later: the wall clock with the offset it was read with.
    QDateTime dataHoraFuso(QAnyStringView tag) const { return ComFusoLido(dataHora(tag), bruto(tag)); }
    // A date alone as a date-time at midnight; null when absent.
    QDateTime dataDia(QAnyStringView tag) const { return convertido(tcDat, tag).toDateTime(); }
    // A time of day (hh:mm:ss); the layout requires one, so an empty text fails too.
    QDateTime hora(QAnyStringView tag) const
    {
        const QString t = texto(tag);
        if (t.isEmpty()) throw Erro(QStringLiteral("Hora inválida em %1: vazia").arg(tag.toString()));
        return convertido(tcHor, tag).toDateTime();
    }
    // The offset from UTC at the end of a date-time ("-04:00", "+00:00"), empty when it has none.
    QString fuso(QAnyStringView tag) const { return fusoDe(bruto(tag).trimmed()); }
    static QString fusoDe(const QString& t)
    {
        if (t.endsWith(u'Z')) return QStringLiteral("+00:00");
        if (t.size() < 6) return {};
        const QString f = t.right(6);
        const bool forma = (f[0] == u'-' || f[0] == u'+') && f[1].isDigit() && f[2].isDigit() && f[3] == u':'
            && f[4].isDigit() && f[5].isDigit();
        return forma ? f : QString();
    }
    QString cnpjcpf() const { return l.rCampoCNPJCPF(); }
    // Read as text and converted strictly: the layout requires an integer here.
    int inteiroObrigatorio(QAnyStringView tag) const
    {
        const QString t = texto(tag);
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido para %2").arg(t, tag.toString()));
        return n;
    }
    // A value (an attribute, say) that the layout requires to be an integer: anything else is an error.
    static int inteiroEstrito(const QString& t, QStringView oque)
    {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (!ok) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido (%2)").arg(t, oque.toString()));
        return n;
    }
    TIndicador flag(QAnyStringView tag) const { return texto(tag) == u"1" ? TIndicador::tiSim : TIndicador::tiNao; }

    // One line for a code the codec did not know, when a warning list is given.
    void avisar(QAnyStringView tag, const QString& codigo) const
    {
        if (!avisos) return;
        QString onde = tag.toString();
        if (contexto && !contexto->isEmpty()) onde = *contexto + QStringLiteral(", ") + onde;
        avisos->append(QStringLiteral("Código \"%1\" desconhecido em %2: lido como o valor padrão.").arg(codigo, onde));
    }

    // The code in 'codigo' through the codec; 'presente' tells whether the document carried one.
    template <typename E>
    E converter(E (*codec)(bool&, const QString&), QAnyStringView tag, const QString& codigo, bool presente) const
    {
        bool ok = false;
        const E v = codec(ok, codigo);
        if (!ok && presente) avisar(tag, codigo);
        return v;
    }

    // The element's text through the codec; 'rotulo' names the field in a warning when the tag
    // alone is ambiguous ("ICMS/CST").
    template <typename E>
    E codigo(E (*codec)(bool&, const QString&), QAnyStringView tag, QAnyStringView rotulo = {}) const
    {
        const QString t = texto(tag);
        return converter(codec, rotulo.isEmpty() ? tag : rotulo, t, !t.trimmed().isEmpty());
    }

private:
    // The core's conversion messages say what is wrong, not where: the element is added.
    QVariant convertido(TpcnTipoCampo tipo, QAnyStringView tag) const
    {
        try {
            return l.rCampoNome(tipo, tag);
        } catch (const Erro& e) {
            throw Erro(QStringLiteral("%1 (elemento %2)").arg(e.mensagem(), tag.toString()));
        }
    }
};

// ---- Field tables ------------------------------------------------------------------------------
// Most of a reader is runs of elements read one to one into members of a group: those runs are
// tables of Campo rows (the element, how its text converts, the member it fills), read in order by
// lerCampos, so that an element that fails to convert leaves filled the members of the rows before
// it, and the reader's own code keeps only what differs: which groups it cuts out, repeated groups,
// and the members that depend on more than their own element. A row may also carry the writer's
// rule for its element (id, sizes, occurrence, description: escrita()), so that the same row
// writes it back through escreverCampos (fiscal/core/xml/escrita_campos.h).

enum class Forma : quint8 {
    Texto, // the text, entities undone
    Bruto, // the text as written
    Inteiro, // the digits of the text; 0 when none
    InteiroObrigatorio, // the text must be an integer (Campos::inteiroObrigatorio)
    Decimal, // a double with the row's places
    Moeda, // Currency with the row's places
    DataDia, // a date alone, at midnight; null when absent
    DataHora, // a date-time, its offset dropped; null when absent
    DataHoraFuso, // a date-time with the offset it was written with
    Hora, // a time of day the layout requires (unless the row is optional)
    Fuso, // the offset at the end of a date-time (Campos::fuso)
    Flag, // "1" or anything else
    Codigo, // the text through the code table of the member's type
    CodigoInteiro, // the same, from the text read as an integer (an absent element is "0")
    CNPJCPF, // whichever of CNPJ and CPF the group holds (no element of its own)
    Trecho, // no member: the place, in the layout's order, of what the writer writes by hand there
    // An attribute of the group's start tag (rows that lead their table: escreverGrupoComAtributos
    // writes them into the start tag it opens), as its text, or as the integer it must be.
    Atributo,
    AtributoInteiro,
};

constexpr bool ehAtributo(Forma f) { return f == Forma::Atributo || f == Forma::AtributoInteiro; }

template <typename G>
struct Campo {
    const char* tag = nullptr;
    qint16 tamanhoTag = 0; // the tag's length, so that writing it needs no count
    Forma forma = Forma::Texto;
    TpcnTipoCampo casas = tcDe2;
    // An optional element whose absence keeps what the member held (a blank text, or an empty
    // code, is absent too).
    bool seHouver = false;
    double versaoMinima = 0; // read only from this layout on
    double versaoLimite = 0; // and before this one (0: no end)
    const char* rotulo = nullptr; // the field's name in a warning when the tag is ambiguous
    union {
        QString G::*texto;
        int G::*inteiro;
        double G::*decimal;
        Currency G::*moeda;
        QDateTime G::*data;
        TIndicador G::*flag;
        // Reads the code into the group; false when the table does not know it.
        bool (*codigo)(G&, const QString&);
    };
    // The writer's rule: none (id null) for a row only read.
    const char16_t* id = nullptr;
    qint16 minimo = 0, maximo = 0, ocorrencias = 0;
    // The lengths of the id and the description, so that writing a row counts neither.
    qint16 tamanhoId = 0, tamanhoDescricao = 0;
    const char16_t* descricao = nullptr;
    QString (*codigoTexto)(const G&) = nullptr; // a code's text, for writing
    bool (*escreverSe)(const G&) = nullptr; // written only when this holds (none: always)
    void (*conferir)(TGerador&, const G&) = nullptr; // the writer's checks once it is written
    bool digitos = false; // written with its digits alone
    bool aMao = false; // read by the row, written by the writer's own code in its place
    // The writer's rule beyond the element's own: the layouts it is written in when fewer than
    // those it is read in (escritaDesde/escritaAntes; the reader reads it whatever the version),
    // required only when a condition of the group holds, a rate whose places and size follow the
    // writer's option, a number whose places follow its value, a text written as it stands, and a
    // check the writer's own code makes once it is written (one that depends on its options).
    double escritaMinima = 0, escritaLimite = 0;
    bool (*obrigatoriaSe)(const G&) = nullptr;
    TpcnTipoCampo (*tipoDoValor)(Currency) = nullptr;
    bool taxa = false;
    bool comoEsta = false;
    bool conferirAMao = false;
    bool lida = true; // false: a second writer's rule for an element another row reads
    // Required only when these writer's conditions all hold (optional otherwise): a requirement
    // that follows the writer's options or the layout rather than the group's values.
    quint32 obrigatoriaCom = 0;
    bool extra = false; // any of the above but the gates and lida: the writer's slower path
    // A group written in one of several forms from one table (the ICMS's variants): the forms
    // whose rows this is (none: every form), and the writer's conditions it is written under, all
    // of them holding (computed once by the writer from the group, its options and the layout).
    quint32 formas = 0;
    quint32 exigidas = 0;

    constexpr Campo desde(double versao) const
    {
        Campo c = escritaDesde(versao);
        c.versaoMinima = versao;
        return c;
    }
    constexpr Campo antes(double versao) const
    {
        Campo c = escritaAntes(versao);
        c.versaoLimite = versao;
        return c;
    }
    // A gate of the reader alone (the writer writes the row in every layout its own gates allow).
    constexpr Campo lidaDesde(double versao) const
    {
        Campo c = *this;
        c.versaoMinima = versao;
        return c;
    }
    constexpr Campo opcional() const
    {
        Campo c = *this;
        c.seHouver = true;
        return c;
    }
    constexpr Campo comRotulo(const char* r) const
    {
        Campo c = *this;
        c.rotulo = r;
        return c;
    }
    constexpr Campo escrita(const char16_t* i, qint16 mn, qint16 mx, qint16 oc, const char16_t* d) const
    {
        Campo c = *this;
        c.id = i;
        c.minimo = mn;
        c.maximo = mx;
        c.ocorrencias = oc;
        c.descricao = d;
        c.tamanhoId = i ? static_cast<qint16>(std::char_traits<char16_t>::length(i)) : 0;
        c.tamanhoDescricao = d ? static_cast<qint16>(std::char_traits<char16_t>::length(d)) : 0;
        return c;
    }
    constexpr Campo quando(bool (*condicao)(const G&)) const
    {
        Campo c = *this;
        c.escreverSe = condicao;
        return c;
    }
    constexpr Campo conferida(void (*checagem)(TGerador&, const G&)) const
    {
        Campo c = *this;
        c.conferir = checagem;
        return c;
    }
    constexpr Campo soDigitos() const
    {
        Campo c = *this;
        c.digitos = true;
        return c;
    }
    constexpr Campo escritaAMao() const
    {
        Campo c = *this;
        c.aMao = true;
        return c;
    }
    // The writer's gates hold the reader's too (desde and antes set both).
    constexpr Campo escritaDesde(double versao) const
    {
        Campo c = *this;
        c.escritaMinima = versao > c.escritaMinima ? versao : c.escritaMinima;
        return c;
    }
    constexpr Campo escritaAntes(double versao) const
    {
        Campo c = *this;
        c.escritaLimite = c.escritaLimite <= 0 || versao < c.escritaLimite ? versao : c.escritaLimite;
        return c;
    }
    constexpr Campo obrigatoriaQuando(bool (*condicao)(const G&)) const
    {
        Campo c = *this;
        c.obrigatoriaSe = condicao;
        c.extra = true;
        return c;
    }
    constexpr Campo obrigatoriaSob(quint32 condicoes) const
    {
        Campo c = *this;
        c.obrigatoriaCom = condicoes;
        c.extra = true;
        return c;
    }
    constexpr Campo casasPeloValor(TpcnTipoCampo (*tipo)(Currency)) const
    {
        Campo c = *this;
        c.tipoDoValor = tipo;
        c.extra = true;
        return c;
    }
    constexpr Campo comoTaxa() const
    {
        Campo c = *this;
        c.taxa = true;
        c.extra = true;
        return c;
    }
    constexpr Campo escritaComoEsta() const
    {
        Campo c = *this;
        c.comoEsta = true;
        c.extra = true;
        return c;
    }
    constexpr Campo conferidaAMao() const
    {
        Campo c = *this;
        c.conferirAMao = true;
        c.extra = true;
        return c;
    }
    constexpr Campo soEscrita() const
    {
        Campo c = *this;
        c.lida = false;
        return c;
    }
    constexpr Campo nasFormas(quint32 f) const
    {
        Campo c = *this;
        c.formas = f;
        return c;
    }
    constexpr Campo exigindo(quint32 condicoes) const
    {
        Campo c = *this;
        c.exigidas = condicoes;
        return c;
    }
    constexpr bool vale(double versao) const
    {
        return versao >= versaoMinima && (versaoLimite <= 0 || versao < versaoLimite);
    }
    constexpr bool escritaEm(double versao) const
    {
        return versao >= escritaMinima && (escritaLimite <= 0 || versao < escritaLimite);
    }
};

namespace detalhe {
template <typename>
struct GrupoDe;
template <typename G, typename M>
struct GrupoDe<M G::*> {
    using tipo = G;
    using membro = M;
};
template <typename G, typename M>
constexpr Campo<G> campo(const char* tag, Forma forma, M G::*membro, TpcnTipoCampo casas = tcDe2)
{
    Campo<G> c;
    c.tag = tag;
    c.tamanhoTag = tag ? static_cast<qint16>(std::char_traits<char>::length(tag)) : 0;
    c.forma = forma;
    c.casas = casas;
    if constexpr (std::is_same_v<M, QString>)
        c.texto = membro;
    else if constexpr (std::is_same_v<M, int>)
        c.inteiro = membro;
    else if constexpr (std::is_same_v<M, double>)
        c.decimal = membro;
    else if constexpr (std::is_same_v<M, Currency>)
        c.moeda = membro;
    else if constexpr (std::is_same_v<M, QDateTime>)
        c.data = membro;
    else
        c.flag = membro;
    return c;
}
} // namespace detalhe

template <typename G>
constexpr Campo<G> texto(const char* t, QString G::*m) { return detalhe::campo(t, Forma::Texto, m); }
template <typename G>
constexpr Campo<G> bruto(const char* t, QString G::*m) { return detalhe::campo(t, Forma::Bruto, m); }
template <typename G>
constexpr Campo<G> cnpjcpf(QString G::*m)
{
    Campo<G> c = detalhe::campo(nullptr, Forma::CNPJCPF, m);
    c.extra = true; // written under the CNPJ's name
    return c;
}
// The place of a group or element the writer writes by hand (the reader reads it apart).
template <typename G>
constexpr Campo<G> trecho(const char* t)
{
    Campo<G> c;
    c.tag = t;
    c.tamanhoTag = static_cast<qint16>(std::char_traits<char>::length(t));
    c.forma = Forma::Trecho;
    c.texto = nullptr;
    return c;
}
template <typename G>
constexpr Campo<G> inteiro(const char* t, int G::*m) { return detalhe::campo(t, Forma::Inteiro, m); }
// An attribute of the group's start tag: a text, or an integer the layout requires (anything else
// is an error naming the row's rotulo, or its name).
template <typename G>
constexpr Campo<G> atributo(const char* t, QString G::*m) { return detalhe::campo(t, Forma::Atributo, m); }
template <typename G>
constexpr Campo<G> atributoInteiro(const char* t, int G::*m) { return detalhe::campo(t, Forma::AtributoInteiro, m); }
template <typename G>
constexpr Campo<G> obrigatorio(const char* t, int G::*m) { return detalhe::campo(t, Forma::InteiroObrigatorio, m); }
template <typename G>
constexpr Campo<G> decimal(const char* t, double G::*m, TpcnTipoCampo casas = tcDe2)
{
    return detalhe::campo(t, Forma::Decimal, m, casas);
}
template <typename G>
constexpr Campo<G> moeda(const char* t, Currency G::*m, TpcnTipoCampo casas = tcDe2)
{
    return detalhe::campo(t, Forma::Moeda, m, casas);
}
template <typename G>
constexpr Campo<G> dataDia(const char* t, QDateTime G::*m) { return detalhe::campo(t, Forma::DataDia, m); }
template <typename G>
constexpr Campo<G> dataHora(const char* t, QDateTime G::*m) { return detalhe::campo(t, Forma::DataHora, m); }
template <typename G>
constexpr Campo<G> dataHoraFuso(const char* t, QDateTime G::*m) { return detalhe::campo(t, Forma::DataHoraFuso, m); }
template <typename G>
constexpr Campo<G> hora(const char* t, QDateTime G::*m) { return detalhe::campo(t, Forma::Hora, m); }
template <typename G>
constexpr Campo<G> fuso(const char* t, QString G::*m) { return detalhe::campo(t, Forma::Fuso, m); }
template <typename G>
constexpr Campo<G> flag(const char* t, TIndicador G::*m) { return detalhe::campo(t, Forma::Flag, m); }
// A coded element: Membro's value from its text through Codec (a code outside the table gives
// the codec's fallback); Texto, when given, writes it back.
template <auto Membro, typename detalhe::GrupoDe<decltype(Membro)>::membro (*Codec)(bool&, const QString&),
          QString (*Texto)(typename detalhe::GrupoDe<decltype(Membro)>::membro) = nullptr>
constexpr Campo<typename detalhe::GrupoDe<decltype(Membro)>::tipo> codigo(const char* t, Forma forma = Forma::Codigo)
{
    using G = typename detalhe::GrupoDe<decltype(Membro)>::tipo;
    Campo<G> c;
    c.tag = t;
    c.tamanhoTag = static_cast<qint16>(std::char_traits<char>::length(t));
    c.forma = forma;
    c.codigo = [](G& g, const QString& texto) {
        bool ok = false;
        g.*Membro = Codec(ok, texto);
        return ok;
    };
    if constexpr (Texto != nullptr) c.codigoTexto = [](const G& g) { return Texto(g.*Membro); };
    return c;
}
// The same, the code read as an integer first (leading zeros and blanks dropped).
template <auto Membro, typename detalhe::GrupoDe<decltype(Membro)>::membro (*Codec)(bool&, const QString&),
          QString (*Texto)(typename detalhe::GrupoDe<decltype(Membro)>::membro) = nullptr>
constexpr Campo<typename detalhe::GrupoDe<decltype(Membro)>::tipo> codigoInteiro(const char* t)
{
    return codigo<Membro, Codec, Texto>(t, Forma::CodigoInteiro);
}

namespace detalhe {
// One row's element read into the member at destino, of the type its form names (a code is its
// caller's). Out of the templates, so that each group type adds only the choice of its member.
inline void lerValor(const Campos& c, Forma forma, const char* tag, TpcnTipoCampo casas, bool seHouver, void* destino)
{
    switch (forma) {
    case Forma::Texto:
    case Forma::CNPJCPF: {
        const QString lido = forma == Forma::Texto ? c.texto(tag) : c.l.rCampoCNPJCPF();
        if (!seHouver || !lido.trimmed().isEmpty()) *static_cast<QString*>(destino) = lido;
        break;
    }
    case Forma::Bruto: *static_cast<QString*>(destino) = c.bruto(tag); break;
    case Forma::Fuso: *static_cast<QString*>(destino) = c.fuso(tag); break;
    case Forma::Inteiro: *static_cast<int*>(destino) = c.inteiro(tag); break;
    case Forma::InteiroObrigatorio: *static_cast<int*>(destino) = c.inteiroObrigatorio(tag); break;
    case Forma::Decimal: *static_cast<double*>(destino) = c.decimal(tag, casas); break;
    case Forma::Moeda: *static_cast<Currency*>(destino) = c.moeda(tag, casas); break;
    case Forma::DataDia: *static_cast<QDateTime*>(destino) = c.dataDia(tag); break;
    case Forma::DataHora: *static_cast<QDateTime*>(destino) = c.dataHora(tag); break;
    case Forma::DataHoraFuso: *static_cast<QDateTime*>(destino) = c.dataHoraFuso(tag); break;
    case Forma::Hora:
        if (!seHouver || !c.texto(tag).isEmpty()) *static_cast<QDateTime*>(destino) = c.hora(tag);
        break;
    case Forma::Flag: *static_cast<TIndicador*>(destino) = c.flag(tag); break;
    case Forma::Codigo:
    case Forma::CodigoInteiro:
    case Forma::Trecho:
    case Forma::Atributo:
    case Forma::AtributoInteiro: break;
    }
}
} // namespace detalhe

// The rows of a table that hold in the layout versao, read in order from the current group into g.
template <typename G>
void lerCampos(const Campos& c, G& g, const Campo<G>* linhas, std::size_t n, double versao)
{
    for (const Campo<G>* f = linhas; f != linhas + n; ++f) {
        if (!f->lida || !f->vale(versao)) continue;
        void* destino = nullptr;
        switch (f->forma) {
        case Forma::Texto:
        case Forma::Bruto:
        case Forma::Fuso:
        case Forma::CNPJCPF: destino = &(g.*f->texto); break;
        case Forma::Inteiro:
        case Forma::InteiroObrigatorio: destino = &(g.*f->inteiro); break;
        case Forma::Decimal: destino = &(g.*f->decimal); break;
        case Forma::Moeda: destino = &(g.*f->moeda); break;
        case Forma::DataDia:
        case Forma::DataHora:
        case Forma::DataHoraFuso:
        case Forma::Hora: destino = &(g.*f->data); break;
        case Forma::Flag: destino = &(g.*f->flag); break;
        case Forma::Trecho: continue;
        case Forma::Atributo:
        case Forma::AtributoInteiro: {
            const QString lido = c.l.rAtributo(QString::fromLatin1(f->tag) + u'=');
            if (f->forma == Forma::Atributo)
                g.*f->texto = lido;
            else
                g.*f->inteiro = Campos::inteiroEstrito(lido, QString::fromLatin1(f->rotulo ? f->rotulo : f->tag));
            continue;
        }
        case Forma::Codigo: {
            const QString lido = c.texto(f->tag);
            if (f->seHouver && lido.isEmpty()) continue;
            if (!f->codigo(g, lido) && !lido.trimmed().isEmpty()) c.avisar(f->rotulo ? f->rotulo : f->tag, lido);
            continue;
        }
        case Forma::CodigoInteiro: {
            const bool presente = !c.bruto(f->tag).trimmed().isEmpty();
            const QString lido = QString::number(c.inteiro(f->tag));
            if (!f->codigo(g, lido) && presente) c.avisar(f->rotulo ? f->rotulo : f->tag, lido);
            continue;
        }
        }
        detalhe::lerValor(c, f->forma, f->tag, f->casas, f->seHouver, destino);
    }
}

template <typename G, std::size_t N>
void lerCampos(const Campos& c, G& g, const Campo<G> (&tabela)[N], double versao = 0)
{
    lerCampos(c, g, tabela, N, versao);
}

// The sub-group tag of the current group (cut out at level nivel) read through tabela into g;
// false, with g untouched, when there is none.
template <typename G, std::size_t N>
bool lerGrupo(const Campos& c, int nivel, const char* tag, G& g, const Campo<G> (&tabela)[N], double versao = 0)
{
    if (c.l.rExtrai(nivel, QString::fromLatin1(tag)).isEmpty()) return false;
    lerCampos(c, g, tabela, versao);
    return true;
}

// One optional sub-group of the current group for lerGrupos: its tag, the member it fills and
// the table that reads it.
template <typename G, std::size_t N>
struct SubGrupo {
    const char* tag;
    G& grupo;
    const Campo<G> (&tabela)[N];
};
// Spelled out: not every compiler the project builds with deduces an aggregate's arguments.
template <typename G, std::size_t N>
SubGrupo(const char*, G&, const Campo<G> (&)[N]) -> SubGrupo<G, N>;

// Each sub-group present in the current group (cut out at level nivel) read through its table.
template <typename... Subgrupos>
void lerGrupos(const Campos& c, int nivel, double versao, const Subgrupos&... subgrupos)
{
    (lerGrupo(c, nivel, subgrupos.tag, subgrupos.grupo, subgrupos.tabela, versao), ...);
}

// Every occurrence of the repeated group tag (cut out at level nivel) read through tabela into a
// new item of lista; depois, when given, reads the rest of each item while its group is current.
template <typename Lista, typename G, std::size_t N, typename Depois = std::nullptr_t>
void lerLista(const Campos& c, int nivel, const char* tag, Lista& lista, const Campo<G> (&tabela)[N], double versao = 0,
              Depois depois = nullptr)
{
    const QString t = QString::fromLatin1(tag);
    for (int n = 1; !c.l.rExtrai(nivel, t, {}, n).isEmpty(); ++n) {
        G& item = lista.New();
        lerCampos(c, item, tabela, versao);
        if constexpr (!std::is_same_v<Depois, std::nullptr_t>) depois(item);
    }
}

// The element names a table reads (CNPJ and CPF for the row that takes either), and the places
// its writer writes by hand (the groups and elements there are named in the document too), added
// to nomes; an attribute names no element.
template <typename G, std::size_t N, typename Conjunto>
void nomesDaTabela(const Campo<G> (&tabela)[N], Conjunto& nomes)
{
    for (const Campo<G>& f : tabela) {
        if (ehAtributo(f.forma)) continue;
        if (f.forma == Forma::CNPJCPF) {
            nomes.insert(QStringLiteral("CNPJ"));
            nomes.insert(QStringLiteral("CPF"));
        } else if (f.tag) {
            nomes.insert(QString::fromLatin1(f.tag));
        }
    }
}

// The names of every table given, added to nomes.
template <typename Conjunto, typename... Tabelas>
void nomesDasTabelas(Conjunto& nomes, const Tabelas&... tabelas)
{
    (nomesDaTabela(tabelas, nomes), ...);
}

// A document type declaration or an entity has no place in a fiscal document: such a text goes
// to the safe parser, and its refusal stops the reading.
inline void RecusarDeclaracoes(const QString& xml)
{
    if (!xml.contains(u"<!DOCTYPE", Qt::CaseInsensitive) && !xml.contains(u"<!ENTITY", Qt::CaseInsensitive)) return;
    QString erro;
    if (!LerXmlExterno(xml.toUtf8(), &erro))
        throw Erro(QStringLiteral("Documento XML recusado:") + erro);
}

// The value of the first attribute named atributo ("Id=") at or after the first occurrence of
// marcador in xml; empty when either is missing.
inline QString atributoApos(const QString& xml, const QString& marcador, const QString& atributo)
{
    const qsizetype p = xml.indexOf(marcador);
    if (p < 0) return {};
    TLeitor l;
    l.Grupo = xml.mid(p);
    return l.rAtributo(atributo);
}

inline bool temDigito(const QString& s)
{
    for (QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

// The enveloped signature found in texto: the reference's URI and the three values.
inline void LerAssinatura(const QString& texto, TSignature& assinatura)
{
    TLeitor l;
    l.Grupo = texto;
    const Campos c {l};
    assinatura.URI = atributoApos(texto, QStringLiteral("Reference"), QStringLiteral("URI="));
    assinatura.DigestValue = c.texto("DigestValue");
    assinatura.SignatureValue = c.texto("SignatureValue");
    assinatura.X509Certificate = c.texto("X509Certificate");
}

// A text written inside CDATA delimiters, without them.
inline QString semCDATA(QString t)
{
    if (const qsizetype i = t.indexOf(u"<![CDATA["); i >= 0) t.remove(i, 9);
    if (const qsizetype f = t.indexOf(u"]]>"); f >= 0) t.remove(f, 3);
    return t;
}

// The technical responsible of a document (the same group in every fiscal model), from the
// current group.
template <typename RespTec>
void LerRespTec(const Campos& c, RespTec& r)
{
    r.CNPJ = c.texto("CNPJ");
    r.xContato = c.texto("xContato");
    r.email = c.texto("email");
    r.fone = c.texto("fone");
    r.idCSRT = c.inteiro("idCSRT");
    r.hashCSRT = c.texto("hashCSRT");
}

// The street part of an address, common to every address group of the transport models.
template <typename Endereco>
void LerLogradouro(const Campos& c, Endereco& e)
{
    e.xLgr = c.texto("xLgr");
    e.nro = c.texto("nro");
    e.xCpl = c.texto("xCpl");
    e.xBairro = c.texto("xBairro");
    e.cMun = c.inteiro("cMun");
    e.xMun = c.texto("xMun");
    e.UF = c.texto("UF");
}

// The cargo units found in texto (a transport unit, or a document without transport units).
template <typename ListaCarga>
void LerUnidadesCarga(TLeitor& leitor, ListaCarga& lista, const QString& texto)
{
    const Campos c {leitor};
    bool ok = false;
    TLeitor unid;
    unid.Arquivo = texto;
    for (int k = 1; !unid.rExtrai(1, QStringLiteral("infUnidCarga"), {}, k).isEmpty(); ++k) {
        const QString tc = unid.Grupo;
        leitor.Grupo = tc;
        auto& carga = lista.New();
        carga.tpUnidCarga = StrToUnidCarga(ok, c.texto("tpUnidCarga"));
        carga.idUnidCarga = c.texto("idUnidCarga");
        carga.qtdRat = c.decimal("qtdRat");
        TLeitor lc;
        lc.Arquivo = tc;
        for (int j = 1; !lc.rExtrai(1, QStringLiteral("lacUnidCarga"), {}, j).isEmpty(); ++j) {
            leitor.Grupo = lc.Grupo;
            carga.lacUnidCarga.New().nLacre = c.texto("nLacre");
        }
    }
}

// The cargo units of one carried document: its transport units with their seals and cargo units.
// The unit's own qtdRat is the last one of its text, after its cargo units; it is read with the
// layout's decimal point whatever the machine's number format. Returns the number of transport
// units read.
template <typename ListaTransp>
int LerUnidadesTransporte(TLeitor& leitor, ListaTransp& lista, const QString& textoDocumento)
{
    const Campos c {leitor};
    bool ok = false;
    TLeitor doc;
    doc.Arquivo = textoDocumento;
    int n = 1;
    for (; !doc.rExtrai(1, QStringLiteral("infUnidTransp"), {}, n).isEmpty(); ++n) {
        const QString t = doc.Grupo;
        leitor.Grupo = t;
        auto& u = lista.New();
        u.tpUnidTransp = StrToUnidTransp(ok, c.texto("tpUnidTransp"));
        u.idUnidTransp = c.texto("idUnidTransp");
        const qsizetype fimCarga = t.lastIndexOf(u"</infUnidCarga>");
        const qsizetype abre = t.lastIndexOf(u"<qtdRat>");
        const qsizetype fecha = t.lastIndexOf(u"</qtdRat>");
        if (fecha >= 0 && abre >= 0 && fecha > fimCarga && fecha > abre) {
            bool lido = false;
            const double v = t.mid(abre + 8, fecha - abre - 8).trimmed().replace(u',', u'.').toDouble(&lido);
            u.qtdRat = lido ? std::round(v * 10000) / 10000 : 0;
        }
        TLeitor unid;
        unid.Arquivo = t;
        for (int k = 1; !unid.rExtrai(1, QStringLiteral("lacUnidTransp"), {}, k).isEmpty(); ++k) {
            leitor.Grupo = unid.Grupo;
            u.lacUnidTransp.New().nLacre = c.texto("nLacre");
        }
        LerUnidadesCarga(leitor, u.infUnidCarga, t);
    }
    return n - 1;
}

} // namespace quorel::leitura
