/*
 * Keeps report rows in memory and finds datasets and fields by name, whatever their case. A lookup
 * that fails gives a null value or null pointer, not an error.
 */
#include "report/dados.h"

namespace quorel::relatorio {

int ConjuntoDados::indice(const QString& campo) const
{
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ConjuntoDados::valor(qsizetype linha, const QString& campo) const
{
    const int i = indice(campo);
    if (i < 0 || linha < 0 || linha >= m_linhas.size())
        return {};
    const QVariantList& l = m_linhas[linha];
    return i < l.size() ? l[i] : QVariant();
}

void ConjuntoDados::adicionar(QVariantList valores)
{
    // Short rows are padded with nulls; extra values are kept, but valor cannot reach them by
    // field name.
    while (valores.size() < m_campos.size())
        valores << QVariant();
    m_linhas << std::move(valores);
}

void Dados::adicionar(ConjuntoDados conjunto)
{
    const QString chave = conjunto.nome().toUpper();
    // Adding "ITENS" after "Itens" replaces the data but keeps the first spelling and position in
    // m_ordem.
    if (!m_conjuntos.contains(chave))
        m_ordem << conjunto.nome();
    m_conjuntos.insert(chave, std::move(conjunto));
}

const ConjuntoDados* Dados::conjunto(const QString& nome) const
{
    auto it = m_conjuntos.constFind(nome.toUpper());
    return it == m_conjuntos.cend() ? nullptr : &*it;
}

QStringList Dados::nomes() const
{
    return m_ordem;
}

} // namespace quorel::relatorio
