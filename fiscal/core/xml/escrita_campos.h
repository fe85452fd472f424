#pragma once
// The writing side of the field tables (leitor_campos.h): the rows of a group that carry a
// writer's rule are written in order through TGerador, so that an element read and written one
// to one is described by one row for both directions.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor_campos.h"

#include <array>
#include <span>
#include <type_traits>

namespace quorel::leitura {

namespace detalhe {
// The writer's kind of a row's value.
constexpr TpcnTipoCampo tipoEscrito(Forma forma, TpcnTipoCampo casas)
{
    switch (forma) {
    case Forma::Bruto: return tcEsp;
    case Forma::Inteiro:
    case Forma::InteiroObrigatorio: return tcInt;
    case Forma::Decimal:
    case Forma::Moeda: return casas;
    case Forma::DataDia: return tcDat;
    case Forma::DataHora:
    case Forma::DataHoraFuso: return tcDatHor;
    case Forma::Hora: return tcHor;
    default: return tcStr;
    }
}

// Whether a text holds digits alone.
inline bool soDigitos(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The digits of a text alone; the text itself, shared, when it holds nothing else.
inline QString soOsDigitos(const QString& s)
{
    if (soDigitos(s)) return s;
    QString r;
    r.reserve(s.size());
    for (QChar d : s)
        if (d >= u'0' && d <= u'9') r.append(d);
    return r;
}
} // namespace detalhe

// The places and size of a rate, from the writer's option (rows marked comoTaxa()).
struct FormaTaxa {
    TpcnTipoCampo tipo = tcDe2;
    qint16 maximo = 5;
};

// A group the layout numbers under several letters (one address under C, E, F and G): its rows
// carry the ids of one of them ("C06"), written with the group's letter and their number moved
// by desvio ("F03" for C06 moved by -3). None (letra 0): the rows' own ids.
struct IdsDoGrupo {
    char16_t letra = 0;
    int desvio = 0;
};

// The row's id under the group's letter and numbering, in buffer.
inline QStringView idDoGrupo(QStringView id, IdsDoGrupo ids, char16_t (&buffer)[8])
{
    if (!ids.letra || id.size() < 3 || id.size() > 8) return id;
    const int n = (id[1].unicode() - u'0') * 10 + (id[2].unicode() - u'0') + ids.desvio;
    buffer[0] = ids.letra;
    buffer[1] = static_cast<char16_t>(u'0' + n / 10);
    buffer[2] = static_cast<char16_t>(u'0' + n % 10);
    for (qsizetype i = 3; i < id.size(); ++i)
        buffer[i] = id[i].unicode();
    return QStringView(buffer, id.size());
}

// The rows of a table that hold in the layout versao, have a writer's rule and whose conditions
// (exigindo()) are all among condicoes, written from g; at a row the writer writes by hand (a
// place, trecho(), or a row marked escritaAMao()), aMao(tag) is called instead, and after a row
// marked conferidaAMao() is written, aMao(tag) makes the writer's own check.
template <typename G, typename AMao = std::nullptr_t>
void escreverLinhas(TGerador& gerador, const G& g, const Campo<G>* linhas, std::size_t n, double versao = 0,
                    AMao aMao = nullptr, FormaTaxa taxa = {}, quint32 condicoes = 0, IdsDoGrupo ids = {})
{
    char16_t idTrocado[8];
    for (const Campo<G>& f : std::span(linhas, n)) {
        if (!f.escritaEm(versao) || (f.exigidas & ~condicoes)) continue;
        if (f.forma == Forma::Trecho || f.aMao) {
            if constexpr (!std::is_same_v<AMao, std::nullptr_t>) aMao(QLatin1StringView(f.tag, f.tamanhoTag));
            continue;
        }
        if (!f.id || (f.escreverSe && !f.escreverSe(g))) continue;
        TpcnTipoCampo tipo = detalhe::tipoEscrito(f.forma, f.casas);
        qint16 maximo = f.maximo, ocorrencias = f.ocorrencias;
        QLatin1StringView nome(f.tag, f.tamanhoTag);
        if (f.extra) [[unlikely]] {
            if (f.comoEsta) tipo = tcEsp;
            if (f.taxa) {
                tipo = taxa.tipo;
                maximo = taxa.maximo;
            } else if (f.tipoDoValor) {
                tipo = f.tipoDoValor(g.*f.moeda);
            }
            if (f.obrigatoriaSe) ocorrencias = f.obrigatoriaSe(g) ? 1 : 0;
            if (f.obrigatoriaCom) ocorrencias = (f.obrigatoriaCom & ~condicoes) ? 0 : ocorrencias;
            if (f.forma == Forma::CNPJCPF) nome = QLatin1StringView("CNPJ"); // a row that reads either writes the CNPJ
        }
        const Rotulo tag(nome);
        QStringView idLinha(f.id, f.tamanhoId);
        if (ids.letra) [[unlikely]]
            idLinha = idDoGrupo(idLinha, ids, idTrocado);
        const Rotulo id(idLinha);
        const auto escrever = [&](const ValorCampo& valor) {
            gerador.wCampo(tipo, id, tag, f.minimo, maximo, ocorrencias, valor,
                           Rotulo(QStringView(f.descricao, f.tamanhoDescricao)));
        };
        switch (f.forma) {
        case Forma::Texto:
        case Forma::Bruto:
        case Forma::Fuso:
        case Forma::CNPJCPF:
            // The model's text itself, not a copy of it (each copy taken and dropped is two
            // atomic counts at every text field).
            if (f.digitos && !detalhe::soDigitos(g.*f.texto))
                escrever(detalhe::soOsDigitos(g.*f.texto));
            else
                escrever(g.*f.texto);
            break;
        case Forma::Inteiro:
        case Forma::InteiroObrigatorio: escrever(g.*f.inteiro); break;
        case Forma::Decimal: escrever(g.*f.decimal); break;
        case Forma::Moeda: escrever(g.*f.moeda); break;
        case Forma::DataDia:
        case Forma::DataHora:
        case Forma::DataHoraFuso:
        case Forma::Hora: escrever(g.*f.data); break;
        case Forma::Codigo:
        case Forma::CodigoInteiro: escrever(f.codigoTexto(g)); break;
        case Forma::Flag: // written by its group's own rule
        case Forma::Trecho:
        case Forma::Atributo: // written in the start tag (escreverGrupoComAtributos)
        case Forma::AtributoInteiro: break;
        }
        if (f.conferir) f.conferir(gerador, g);
        if constexpr (!std::is_same_v<AMao, std::nullptr_t>)
            if (f.extra && f.conferirAMao) aMao(QLatin1StringView(f.tag, f.tamanhoTag));
    }
}

template <typename G, std::size_t N, typename AMao = std::nullptr_t>
void escreverCampos(TGerador& gerador, const G& g, const Campo<G> (&tabela)[N], double versao = 0, AMao aMao = nullptr,
                    FormaTaxa taxa = {})
{
    escreverLinhas(gerador, g, tabela, N, versao, aMao, taxa);
}

namespace detalhe {
template <typename G>
constexpr bool daForma(const Campo<G>& f, quint32 forma)
{
    return (f.id || f.aMao || f.forma == Forma::Trecho) && (!f.formas || (f.formas & forma));
}
} // namespace detalhe

// The rows of Tabela that one form of its group is written with (those of every form and those
// marked for it), picked at compile time: writing a form scans its own rows alone.
template <auto& Tabela, quint32 Forma>
constexpr auto linhasDaForma()
{
    using C = std::remove_cvref_t<decltype(Tabela[0])>;
    constexpr std::size_t n = [] {
        std::size_t k = 0;
        for (const C& f : Tabela)
            k += detalhe::daForma(f, Forma) ? 1 : 0;
        return k;
    }();
    std::array<C, n> linhas {};
    std::size_t k = 0;
    for (const C& f : Tabela)
        if (detalhe::daForma(f, Forma)) linhas[k++] = f;
    return linhas;
}

// The group tag (closed by fim, id its writer's id) written from g through tabela.
template <typename G, std::size_t N>
void escreverGrupo(TGerador& gerador, const G& g, Rotulo tag, Rotulo fim, Rotulo id, const Campo<G> (&tabela)[N],
                   double versao = 0, FormaTaxa taxa = {})
{
    gerador.wGrupo(tag, id);
    escreverCampos(gerador, g, tabela, versao, nullptr, taxa);
    gerador.wGrupo(fim);
}

// The same, the places and elements the writer writes by hand written by aMao (escreverCampos).
template <typename G, std::size_t N, typename AMao>
void escreverGrupo(TGerador& gerador, const G& g, Rotulo tag, Rotulo fim, Rotulo id, const Campo<G> (&tabela)[N],
                   double versao, AMao aMao)
{
    gerador.wGrupo(tag, id);
    escreverCampos(gerador, g, tabela, versao, aMao);
    gerador.wGrupo(fim);
}

// The group tag (closed by fim, id its writer's id) opened with the attributes of the rows that
// lead linhas (atributo(), atributoInteiro(): a text as it stands with escritaComoEsta(), trimmed
// otherwise), each escaped by escapar, then the rest of the rows written as escreverLinhas writes
// them. An attribute row with a writer's rule is checked once the group is open: blank when
// required, longer than its maximum.
template <typename G>
void escreverGrupoComAtributos(TGerador& gerador, const G& g, QStringView tag, QStringView fim, Rotulo id,
                               const Campo<G>* linhas, std::size_t n, QString (*escapar)(const QString&),
                               double versao = 0, quint32 condicoes = 0)
{
    const auto vale = [&](const Campo<G>& f) { return f.escritaEm(versao) && !(f.exigidas & ~condicoes); };
    std::size_t atributos = 0;
    QString inicio = tag.toString();
    for (; atributos < n && ehAtributo(linhas[atributos].forma); ++atributos) {
        const Campo<G>& f = linhas[atributos];
        if (!vale(f)) continue;
        const QString valor = f.forma == Forma::AtributoInteiro ? QString::number(g.*f.inteiro)
            : f.comoEsta                                        ? g.*f.texto
                                                                : (g.*f.texto).trimmed();
        inicio += u' ' + QLatin1StringView(f.tag, f.tamanhoTag) + QStringLiteral("=\"") + escapar(valor) + u'"';
    }
    gerador.wGrupo(inicio, id);
    for (const Campo<G>& f : std::span(linhas, atributos)) {
        if (!f.id || f.forma != Forma::Atributo || !vale(f)) continue;
        const qsizetype tamanho = (g.*f.texto).trimmed().size();
        const Rotulo idAtributo(QStringView(f.id, f.tamanhoId));
        const Rotulo nome(QLatin1StringView(f.tag, f.tamanhoTag));
        const Rotulo descricao(QStringView(f.descricao, f.tamanhoDescricao));
        if (tamanho > f.maximo)
            gerador.wAlerta(idAtributo, nome, descricao, u"Tamanho maior que o máximo permitido");
        else if (tamanho == 0 && f.ocorrencias > 0)
            gerador.wAlerta(idAtributo, nome, descricao, u"Nenhum valor informado");
    }
    escreverLinhas(gerador, g, linhas + atributos, n - atributos, versao, nullptr, {}, condicoes);
    gerador.wGrupo(fim);
}

template <typename G, std::size_t N>
void escreverGrupoComAtributos(TGerador& gerador, const G& g, QStringView tag, QStringView fim, Rotulo id,
                               const Campo<G> (&tabela)[N], QString (*escapar)(const QString&), double versao = 0,
                               quint32 condicoes = 0)
{
    escreverGrupoComAtributos(gerador, g, tag, fim, id, tabela, N, escapar, versao, condicoes);
}

// Each item of lista written as such a group.
template <typename Lista, typename G, std::size_t N>
void escreverLista(TGerador& gerador, const Lista& lista, Rotulo tag, Rotulo fim, Rotulo id, const Campo<G> (&tabela)[N],
                   double versao = 0)
{
    for (const G& item : lista)
        escreverGrupo(gerador, item, tag, fim, id, tabela, versao);
}

} // namespace quorel::leitura
