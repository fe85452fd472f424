#pragma once
// The settings of a group of the fiscal settings tree described once: a table of rows, each with
// the INI section and key, how the value is stored (text, integer, "1"/"0", a password ciphered
// with the tree's key, bytes in Base64) and how the group holds it (a member, or a getter and a
// setter). Writing a group to an INI file, reading it back and copying it from another tree
// (Assign) all walk the same rows, so a new setting is one row (and its member, whose initial value
// is the setting's default). A family's form of a group derives from GrupoDaFamilia and lists only
// its own rows.
//
// Reading keeps the current value for a key that is missing or does not parse (a password or
// bytes read empty instead); a row in the tree's own section (SessaoIni) is passed over by a tree
// without one. The rows are written in their order, which is the order of the keys in the file.
#include "fiscal/core/configuracao_ini.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <span>
#include <type_traits>

namespace quorel {

class TConfiguracoes;

// "DFe" and "Proxy" are shared by every tree; Documento is the tree's SessaoIni ("NFe", "CTe"...).
enum class SecaoCampo {
    DFe,
    Proxy,
    Documento
};
enum class TipoCampo {
    Texto,
    Inteiro,
    Logico,
    Segredo,
    Binario
};

template <class G>
struct CampoConf {
    SecaoCampo secao;
    const char* chave;
    TipoCampo tipo;
    QVariant (*obter)(const G&);
    void (*definir)(G&, const QVariant&);
    // False: kept in the file but not copied from another tree by Assign.
    bool copiar = true;
};

namespace campos {

// The section of a row in this tree; empty when the tree has no section of its own.
QString secao(SecaoCampo s, const TConfiguracoes& c);
void gravar(TMemIniFile& ini, const QString& secao, const char* chave, TipoCampo tipo, const QVariant& valor,
            const TConfiguracoes& c);
// The stored value, or 'atual' where the key is missing or unreadable (see above).
QVariant ler(const TMemIniFile& ini, const QString& secao, const char* chave, TipoCampo tipo, const QVariant& atual,
             const TConfiguracoes& c);

template <class T>
constexpr TipoCampo tipoDe()
{
    if constexpr (std::is_same_v<T, bool>)
        return TipoCampo::Logico;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return TipoCampo::Inteiro;
    else
        return TipoCampo::Texto;
}

template <class T>
QVariant paraVariant(const T& v)
{
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(v);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return QVariant::fromValue(static_cast<qint64>(v));
    else
        return QVariant::fromValue(v);
}

template <class T>
T deVariant(const QVariant& v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v.toBool();
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return static_cast<T>(v.toLongLong());
    else if constexpr (std::is_same_v<T, QString>)
        return v.toString();
    else
        return v.toByteArray();
}

template <class P>
struct Membro;
template <class C, class T>
struct Membro<T C::*> {
    using Classe = C;
    using Tipo = T;
};
template <class P>
struct Leitor;
template <class C, class R>
struct Leitor<R (C::*)() const> {
    using Classe = C;
    using Tipo = std::remove_cvref_t<R>;
};

} // namespace campos

// A public member of the group.
template <auto M, class G = typename campos::Membro<decltype(M)>::Classe>
CampoConf<G> membro(SecaoCampo secao, const char* chave, bool copiar = true)
{
    using T = typename campos::Membro<decltype(M)>::Tipo;
    return {secao, chave, campos::tipoDe<T>(), [](const G& g) { return campos::paraVariant(g.*M); },
            [](G& g, const QVariant& v) { g.*M = campos::deVariant<T>(v); }, copiar};
}

// An enumeration held in a member: a number beyond its last value keeps the current one.
template <auto M, auto Ultimo, class G = typename campos::Membro<decltype(M)>::Classe>
CampoConf<G> membroAte(SecaoCampo secao, const char* chave)
{
    using T = typename campos::Membro<decltype(M)>::Tipo;
    return {secao, chave, TipoCampo::Inteiro, [](const G& g) { return campos::paraVariant(g.*M); },
            [](G& g, const QVariant& v) {
        const qint64 n = v.toLongLong();
        if (n >= 0 && n <= static_cast<qint64>(Ultimo))
            g.*M = static_cast<T>(n);
            }};
}

// A value behind a getter and a setter (the setter's rules and side effects apply on reading and
// copying). 'tipo' only for a password or bytes; the rest follows the getter's type.
template <auto Ler, auto Gravar, class G = typename campos::Leitor<decltype(Ler)>::Classe>
CampoConf<G> acessor(SecaoCampo secao, const char* chave, TipoCampo tipo = campos::tipoDe<typename campos::Leitor<decltype(Ler)>::Tipo>(),
                     bool copiar = true)
{
    using T = typename campos::Leitor<decltype(Ler)>::Tipo;
    return {secao, chave, tipo, [](const G& g) { return campos::paraVariant((g.*Ler)()); },
            [](G& g, const QVariant& v) { (g.*Gravar)(campos::deVariant<T>(v)); }, copiar};
}

// An enumeration behind a getter and a setter: a number beyond its last value keeps the current one.
template <auto Ler, auto Gravar, auto Ultimo, class G = typename campos::Leitor<decltype(Ler)>::Classe>
CampoConf<G> acessorAte(SecaoCampo secao, const char* chave)
{
    using T = typename campos::Leitor<decltype(Ler)>::Tipo;
    return {secao, chave, TipoCampo::Inteiro, [](const G& g) { return campos::paraVariant((g.*Ler)()); },
            [](G& g, const QVariant& v) {
        const qint64 n = v.toLongLong();
        if (n >= 0 && n <= static_cast<qint64>(Ultimo))
            (g.*Gravar)(static_cast<T>(n));
            }};
}

template <class G>
void gravarCampos(std::span<const CampoConf<G>> linhas, const G& g, TMemIniFile& ini, const TConfiguracoes& c)
{
    for (const CampoConf<G>& l : linhas) {
        const QString s = campos::secao(l.secao, c);
        if (!s.isEmpty())
            campos::gravar(ini, s, l.chave, l.tipo, l.obter(g), c);
    }
}

template <class G>
void lerCampos(std::span<const CampoConf<G>> linhas, G& g, const TMemIniFile& ini, const TConfiguracoes& c)
{
    for (const CampoConf<G>& l : linhas) {
        const QString s = campos::secao(l.secao, c);
        if (!s.isEmpty())
            l.definir(g, campos::ler(ini, s, l.chave, l.tipo, l.obter(g), c));
    }
}

template <class G>
void copiarCampos(std::span<const CampoConf<G>> linhas, G& para, const G& de)
{
    for (const CampoConf<G>& l : linhas)
        if (l.copiar)
            l.definir(para, l.obter(de));
}

// The same, the rows named first taken in the order given (settings whose setters undo one
// another), then the others in the table's order.
template <class G>
void copiarCampos(std::span<const CampoConf<G>> linhas, G& para, const G& de, std::initializer_list<const char*> primeiro)
{
    const auto nomeado = [&](const CampoConf<G>& l) {
        for (const char* c : primeiro)
            if (qstrcmp(c, l.chave) == 0)
                return true;
        return false;
    };
    for (const char* c : primeiro)
        for (const CampoConf<G>& l : linhas)
            if (l.copiar && qstrcmp(c, l.chave) == 0)
                l.definir(para, l.obter(de));
    for (const CampoConf<G>& l : linhas)
        if (l.copiar && !nomeado(l))
            l.definir(para, l.obter(de));
}

// A family's form of a settings group (the NF-e general settings over the general ones, say): the
// group's rows, then the family's own, G::CamposProprios(), are read, written and copied, the
// latter copied only from a group of the same family.
template <class G, class Grupo>
class GrupoDaFamilia : public Grupo {
public:
    using Grupo::Grupo;

    void Assign(const Grupo& de) override
    {
        Grupo::Assign(de);
        if (const auto* d = dynamic_cast<const G*>(&de))
            copiarCampos<G>(G::CamposProprios(), proprio(), *d);
    }
    void GravarIni(TMemIniFile& ini) const override
    {
        Grupo::GravarIni(ini);
        gravarCampos<G>(G::CamposProprios(), proprio(), ini, this->fpConfiguracoes);
    }
    void LerIni(const TMemIniFile& ini) override
    {
        Grupo::LerIni(ini);
        lerCampos<G>(G::CamposProprios(), proprio(), ini, this->fpConfiguracoes);
    }

private:
    G& proprio() { return static_cast<G&>(*this); }
    const G& proprio() const { return static_cast<const G&>(*this); }
};

} // namespace quorel
