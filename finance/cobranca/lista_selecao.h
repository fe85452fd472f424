#pragma once
// The rows of a collection list and the selected one, kept by key across reloads (the remittance
// and return lists). T has a qint64 `id`.
#include <QList>

namespace quorel::financeiro {

template <class T>
class ListaSelecao {
public:
    const QList<T>& lista() const { return m_lista; }
    int atual() const { return m_atual; }
    void setAtual(int linha) { m_atual = linha >= 0 && linha < m_lista.size() ? linha : -1; }
    const T* selecionada() const { return m_atual >= 0 && m_atual < m_lista.size() ? &m_lista[m_atual] : nullptr; }
    bool localizar(qint64 id)
    {
        for (int i = 0; i < m_lista.size(); ++i)
            if (m_lista[i].id == id) {
                m_atual = i;
                return true;
            }
        return false;
    }

protected:
    // New rows: the first selected, or the one selected before when it is still there.
    void recarregar(QList<T> linhas)
    {
        const qint64 antes = selecionada() ? selecionada()->id : 0;
        m_lista = std::move(linhas);
        m_atual = m_lista.isEmpty() ? -1 : 0;
        if (antes)
            localizar(antes);
    }

private:
    QList<T> m_lista;
    int m_atual = -1;
};

} // namespace quorel::financeiro
