#pragma once
// What the sales desk's lists of documents keep between searches: the column a title click chose
// (the same title again reverses the order, another starts ascending), the rows read, the current
// one and the listed total. `Linha` has `codigo` and `total`.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <utility>

namespace quorel {
class Dialogos;
}

namespace quorel::vendas {

// The titles of a table of columns (each with `titulo`, UTF-8), in order.
template <class Coluna, std::size_t N>
QStringList titulosDasColunas(const Coluna (&colunas)[N])
{
    QStringList r;
    for (const Coluna& c : colunas)
        r << QString::fromUtf8(c.titulo);
    return r;
}

// The period as typed in a list ("dd/MM/yyyy"): a text that is no date is told and the period
// stays as it was (false).
bool lerPeriodoDigitado(Dialogos& dialogos, const QString& inicioTexto, const QString& fimTexto, QDate& inicio, QDate& fim);

template <class Linha>
class ListaPesquisa {
public:
    explicit ListaPesquisa(QStringList titulosBase)
        : m_titulosBase(std::move(titulosBase))
    {
    }

    // The titles, the chosen one with ">>" in front.
    QStringList titulos() const
    {
        QStringList r = m_titulosBase;
        r[m_coluna] = QStringLiteral(">>") + r[m_coluna];
        return r;
    }
    // "Localizar <<" + the chosen title + ">>".
    QString legenda() const { return QStringLiteral("Localizar <<") + m_titulosBase[m_coluna] + QStringLiteral(">>"); }
    int coluna() const { return m_coluna; }
    bool descendente() const { return m_descendente; }

    const QList<Linha>& linhas() const { return m_linhas; }
    int atual = -1;
    const Linha* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    Currency totalListado() const
    {
        Currency t;
        for (const Linha& l : m_linhas)
            t += l.total;
        return t;
    }

protected:
    // A title click; false for a column that is not one.
    bool escolherColuna(int coluna)
    {
        if (coluna < 0 || coluna >= m_titulosBase.size())
            return false;
        m_descendente = coluna == m_coluna && !m_descendente;
        m_coluna = coluna;
        return true;
    }
    // Opening: the first title "clicked" on an ascending list, so the newest comes first.
    void primeiraColuna()
    {
        m_coluna = 0;
        m_descendente = false;
        escolherColuna(0);
    }
    // The rows of a search, the first one current.
    void definirLinhas(QList<Linha> linhas)
    {
        m_linhas = std::move(linhas);
        atual = m_linhas.isEmpty() ? -1 : 0;
    }
    // Back on the row of `codigo` when it is still listed (after a refresh).
    void voltarPara(int codigo)
    {
        for (int i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].codigo == codigo)
                atual = i;
    }
    int codigoAtual() const { return corrente() ? corrente()->codigo : 0; }

    QStringList m_titulosBase;
    int m_coluna = 0;
    bool m_descendente = false;
    QList<Linha> m_linhas;
};

} // namespace quorel::vendas
