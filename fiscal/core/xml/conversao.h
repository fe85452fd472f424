#pragma once
// Generic conversion between an enumeration and the code text a fiscal layout carries for it.
//
// Every code table is plain data: an ordered list of rows pairing one value with one code (and,
// where the printed documents need it, a description). The same two lookups serve every table, so
// a codec is just a table plus two one-line wrappers.
//
// Rules shared by every table:
//  - reading a code scans every row and the LAST matching row wins (some tables hold a value or a
//    code twice on purpose); the comparison ignores letter case and does not trim blanks;
//  - a code that matches no row reads as the value of the FIRST row, with ok = false;
//  - writing a value scans every row and the last row holding the value decides; a value with no
//    row is written as an empty text;
//  - the empty text is an ordinary code.
//
// A code written out is the table's own static text, not a copy of it: the QString
// returned refers to it (QString::fromRawData), and a change made to it makes a copy of its own.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <span>

namespace quorel {

template <typename E>
struct LinhaTabela {
    E valor;
    QStringView codigo;
    QStringView descricao = {};
};

template <typename E>
using TabelaCodigos = std::span<const LinhaTabela<E>>;

namespace detalhe {

inline bool mesmoCodigo(QStringView a, QStringView b)
{
    // All codes of the fiscal tables are ASCII, so a plain case-insensitive comparison matches the
    // locale-aware comparison the layouts were defined with.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace detalhe

// Text to value through the code column. ok tells whether any row matched.
template <typename E>
E StrToEnumerado(bool& ok, QStringView s, TabelaCodigos<E> tabela)
{
    const LinhaTabela<E>* achada = nullptr;
    for (const auto& linha : tabela) {
        if (detalhe::mesmoCodigo(s, linha.codigo))
            achada = &linha;
    }
    ok = achada != nullptr;
    if (achada)
        return achada->valor;
    return tabela.empty() ? E {} : tabela.front().valor;
}

template <typename E, std::size_t N>
E StrToEnumerado(bool& ok, QStringView s, const LinhaTabela<E> (&tabela)[N])
{
    return StrToEnumerado<E>(ok, s, TabelaCodigos<E>(tabela));
}

// Value to text through the code column; empty when the value has no row.
namespace detalhe {

// The static text of a table as a QString that refers to it (a code is written for every coded
// element of every document; a copy of a few characters cost more than finding its row). The texts
// of the tables are literals, which live as long as the program. A null view stays null.
inline QString textoEstatico(QStringView texto)
{
    if (texto.isNull()) return QString();
    return QString::fromRawData(reinterpret_cast<const QChar*>(texto.utf16()), texto.size());
}

} // namespace detalhe

template <typename E>
QString EnumeradoToStr(E t, TabelaCodigos<E> tabela)
{
    // The last row holding the value, looked for from the end (a table of the taxes' situations has
    // some forty rows, and their codes are written for every item).
    for (auto linha = tabela.rbegin(); linha != tabela.rend(); ++linha)
        if (linha->valor == t) return detalhe::textoEstatico(linha->codigo);
    return QString();
}

template <typename E, std::size_t N>
QString EnumeradoToStr(E t, const LinhaTabela<E> (&tabela)[N])
{
    return EnumeradoToStr<E>(t, TabelaCodigos<E>(tabela));
}

// Value to text through the description column; empty when the value has no row.
template <typename E>
QString EnumeradoToDescricao(E t, TabelaCodigos<E> tabela)
{
    QStringView resultado;
    for (const auto& linha : tabela) {
        if (linha.valor == t)
            resultado = linha.descricao;
    }
    return resultado.toString();
}

template <typename E, std::size_t N>
QString EnumeradoToDescricao(E t, const LinhaTabela<E> (&tabela)[N])
{
    return EnumeradoToDescricao<E>(t, TabelaCodigos<E>(tabela));
}

// The entry of a list that holds one text per value, in the order the values are declared.
template <typename E>
QString EnumeradoToStr2(E t, std::span<const QStringView> textos)
{
    const auto indice = static_cast<std::size_t>(t);
    return indice < textos.size() ? textos[indice].toString() : QString();
}

} // namespace quorel
