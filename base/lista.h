#pragma once
// TLista: the owning list of the fiscal document models, over the fiscal models' shared TListaDona,
// with the range iteration and Assign the writer and the copy use.
#include "base/listadona.h"

namespace quorel {

template <typename T>
class TLista : public TListaDona<T> {
public:
    // Empties the list and refills it with copies of Source's items.
    void Assign(const TLista& Source) { TListaDona<T>::operator=(Source); }

    template <typename Lista, typename Item>
    class Iterador {
    public:
        Iterador(Lista* l, qsizetype i)
            : m_lista(l)
            , m_i(i)
        {
        }
        Item& operator*() const { return (*m_lista)[m_i]; }
        Item* operator->() const { return &(*m_lista)[m_i]; }
        Iterador& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterador& o) const { return m_i != o.m_i; }
        bool operator==(const Iterador& o) const { return m_i == o.m_i; }

    private:
        Lista* m_lista;
        qsizetype m_i;
    };

    auto begin() { return Iterador<TLista, T>(this, 0); }
    auto end() { return Iterador<TLista, T>(this, this->Count()); }
    auto begin() const { return Iterador<const TLista, const T>(this, 0); }
    auto end() const { return Iterador<const TLista, const T>(this, this->Count()); }
};

} // namespace quorel
