#pragma once
// TLista: the owning, ordered list of the document model.
//
// Items live in a std::deque, so a reference returned by New stays valid while more items are
// appended; copying a list copies every item (the copy is independent of the source).
#include "base/errors.h"

#include <QString>

#include <deque>

namespace quorel {

template <typename T>
class TLista {
public:
    // Appends an item with its default values and returns it.
    T& New() { return m_itens.emplace_back(); }
    T& Add() { return New(); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    bool isEmpty() const { return m_itens.empty(); }
    void Clear() { m_itens.clear(); }

    // The item at a zero-based index; an index outside 0..Count-1 raises.
    T& Items(int i) { verificar(i); return m_itens[static_cast<std::size_t>(i)]; }
    const T& Items(int i) const { verificar(i); return m_itens[static_cast<std::size_t>(i)]; }
    T& operator[](int i) { return Items(i); }
    const T& operator[](int i) const { return Items(i); }
    // Replaces the item at the index with a copy of the given one.
    void setItems(int i, const T& item) { verificar(i); m_itens[static_cast<std::size_t>(i)] = item; }

    // Empties the list and refills it with copies of Source's items.
    void Assign(const TLista& Source) { if (&Source != this) m_itens = Source.m_itens; }

    auto begin() { return m_itens.begin(); }
    auto end() { return m_itens.end(); }
    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

private:
    void verificar(int i) const
    {
        if (i < 0 || i >= Count())
            throw Erro(QStringLiteral("Índice da lista fora dos limites (%1)").arg(i));
    }
    std::deque<T> m_itens;
};

} // namespace quorel
