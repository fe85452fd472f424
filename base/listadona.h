#pragma once
// TListaDona: the owning list the fiscal models use for their repeated groups.
//
// Items live on the heap, so a reference returned by New() stays valid while more items are
// appended (a filler keeps the item it is filling). Copying a list copies its items.
#include "base/errors.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorel {

template <typename T>
class TListaDona {
public:
    TListaDona() = default;
    TListaDona(const TListaDona& outra) { *this = outra; }
    TListaDona& operator=(const TListaDona& outra)
    {
        if (this == &outra) return *this;
        m_itens.clear();
        m_itens.reserve(outra.m_itens.size());
        for (const auto& i : outra.m_itens)
            m_itens.push_back(std::make_unique<T>(*i));
        return *this;
    }
    TListaDona(TListaDona&&) noexcept = default;
    TListaDona& operator=(TListaDona&&) noexcept = default;

    // A new item with its defaults, appended.
    T& New()
    {
        m_itens.push_back(std::make_unique<T>());
        return *m_itens.back();
    }
    T& Add() { return New(); }

    T& Items(qsizetype i) { return *m_itens[indice(i)]; }
    const T& Items(qsizetype i) const { return *m_itens[indice(i)]; }
    void setItems(qsizetype i, const T& valor) { *m_itens[indice(i)] = valor; }
    T& operator[](qsizetype i) { return Items(i); }
    const T& operator[](qsizetype i) const { return Items(i); }

    qsizetype Count() const { return static_cast<qsizetype>(m_itens.size()); }
    bool isEmpty() const { return m_itens.empty(); }
    void Clear() { m_itens.clear(); }

private:
    std::size_t indice(qsizetype i) const
    {
        if (i < 0 || i >= Count())
            throw Erro(QStringLiteral("Índice de lista fora dos limites (%1)").arg(i));
        return static_cast<std::size_t>(i);
    }

    std::vector<std::unique_ptr<T>> m_itens;
};

} // namespace quorel
