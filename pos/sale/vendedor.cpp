// The salesperson pick dialog's logic.
#include "pos/sale/vendedor.h"

#include "app/data/dados.h"
#include "db/like.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel::pos {

ConsVendedorLogica::ConsVendedorLogica(TDados& dados)
    : m_dados(dados)
{
}

// The text is upper-cased and cut to 40 characters before the search, so names stored in upper
// case are found however they are typed.
void ConsVendedorLogica::pesquisar(const QString& texto)
{
    m_vendedores.clear();
    m_atual = -1;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES WHERE NOME LIKE ? ESCAPE '\\' ORDER BY NOME, CODIGO"),
        {QString(literalLike(texto.toUpper().left(40)) + u'%')});
    while (q.next())
        m_vendedores << Vendedor {q.value(0).toInt(), q.value(1).toString()};
    if (m_vendedores.isEmpty())
        return;
    // The first row is the fallback. The loop looks for idVendedor, which only fechar changes in
    // this class, so a new search returns to the preset salesperson and not to a row reached with
    // mover.
    m_atual = 0;
    for (int i = 0; i < m_vendedores.size(); ++i)
        if (m_vendedores[i].codigo == idVendedor)
            m_atual = i;
}

void ConsVendedorLogica::mover(int passo)
{
    if (!m_vendedores.isEmpty())
        m_atual = std::clamp(m_atual + passo, 0, static_cast<int>(m_vendedores.size()) - 1);
}

void ConsVendedorLogica::setAtual(int linha)
{
    if (linha >= 0 && linha < m_vendedores.size())
        m_atual = linha;
}

void ConsVendedorLogica::fechar()
{
    // An empty result also clears the preset. PDVLogica::AtualizaVendedor writes nothing for code
    // 0, so the sale's stored salesperson stays.
    if (m_atual < 0 || m_atual >= m_vendedores.size()) {
        idVendedor = 0;
        vNome.clear();
        return;
    }
    idVendedor = m_vendedores[m_atual].codigo;
    vNome = m_vendedores[m_atual].nome;
}

} // namespace quorel::pos
