/*
 * Finds the items of a sale that sell more than their product's fiscal balance and links each one
 * to another product that still has balance. The static check and the list use the same condition,
 * so a sale that passes the check gives an empty list. abrir keeps the sale and its short items,
 * and both the search and the correction work from what it kept, so it has to run first. Each link
 * the correction writes is counted by the search for the next item.
 */
#include "pos/estoque_fiscal.h"

#include "app/dados.h"
#include "app/dialogos.h"
#include "base/errors.h"
#include "finance/valores.h"

#include <QSqlQuery>

namespace quorel::pos {

using financeiro::dinheiroDe;

EstoqueFiscalLogica::EstoqueFiscalLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

bool EstoqueFiscalLogica::VerificaEstoqueFiscal(TDados& dados, int venda)
{
    // A product with a null fiscal balance counts as having zero, so an item with a positive
    // quantity of it is short.
    return dados.Conexao
               .valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_DETALHE VD JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO "
                                     "WHERE VD.FKVENDA = ? AND COALESCE(PRO.QTD_FISCAL, 0) < VD.QTD"),
                      { venda })
               .toInt()
        > 0;
}

const QList<EstoqueFiscalLogica::Item>& EstoqueFiscalLogica::abrir(int venda)
{
    m_venda = venda;
    // Callers receive a reference to this same list, so a second call replaces what they already
    // hold.
    m_itens.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VD.CODIGO, VD.ITEM, VD.ID_PRODUTO, PRO.DESCRICAO, CAST(VD.QTD AS VARCHAR(30)), "
                       "CAST(COALESCE(PRO.QTD_FISCAL, 0) AS VARCHAR(30)), CAST(VD.PRECO AS VARCHAR(30)), CAST(VD.TOTAL AS VARCHAR(30)) "
                       "FROM VENDAS_DETALHE VD JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO "
                       "WHERE VD.FKVENDA = ? AND COALESCE(PRO.QTD_FISCAL, 0) < VD.QTD ORDER BY VD.ITEM, VD.CODIGO"),
        { venda });
    // The braces fill Item by position: the order of the selected columns must follow the order of
    // the struct's fields.
    while (q.next())
        m_itens << Item { q.value(0).toInt(),         q.value(1).toInt(),         q.value(2).toInt(),
                          q.value(3).toString().trimmed(), dinheiroDe(q.value(4)), dinheiroDe(q.value(5)),
                          dinheiroDe(q.value(6)),     dinheiroDe(q.value(7)) };
    return m_itens;
}

// itemVenda is the row's CODIGO, not its ITEM number. The item itself is left out of the count, so
// a link it already has takes nothing from the balance when the correction runs again.
int EstoqueFiscalLogica::ProdutoSimilar(int itemVenda)
{
    // What the sale declares of each product besides this item: the quantity of its own items
    // declared as themselves, one unit for each item linked to it.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT PRO.CODIGO, CAST(PRO.QTD_FISCAL AS VARCHAR(30)), "
                       "CAST((SELECT COALESCE(SUM(CASE WHEN D.ID_PRODUTO_SIMILAR IS NULL THEN D.QTD ELSE 0 END), 0) "
                       "      FROM VENDAS_DETALHE D WHERE D.FKVENDA = ? AND D.CODIGO <> ? AND D.ID_PRODUTO = PRO.CODIGO) "
                       "   + (SELECT COUNT(*) FROM VENDAS_DETALHE D WHERE D.FKVENDA = ? AND D.CODIGO <> ? "
                       "      AND D.ID_PRODUTO_SIMILAR = PRO.CODIGO) AS VARCHAR(30)) "
                       "FROM PRODUTO PRO WHERE PRO.QTD_FISCAL > 1 AND PRO.EMPRESA = ? "
                       "AND PRO.CODIGO <> (SELECT ID_PRODUTO FROM VENDAS_DETALHE WHERE CODIGO = ?) ORDER BY PRO.CODIGO"),
        { m_venda, itemVenda, m_venda, itemVenda, m_dados.idEmpresa, itemVenda });
    while (q.next()) {
        const Quantidade saldo = dinheiroDe(q.value(1));
        const Quantidade declarado = dinheiroDe(q.value(2));
        // A balance of 3 with 2 units declared leaves 1 and is taken; a balance of 2 with 2
        // declared leaves 0 and the search moves to the next code.
        if (saldo - declarado >= Currency::fromInt(1))
            return q.value(0).toInt();
    }
    throw Erro(QStringLiteral("Não existem produtos com Estoque Fiscal!"));
}

bool EstoqueFiscalLogica::btnCorrigirClick()
{
    try {
        // Search and update alternate item by item because each search must see the links before
        // it. With a balance of 2 and nothing declared, two items can take the product and the
        // third finds 0 left.
        m_dados.Conexao.emTransacao([&] {
            for (const Item& i : std::as_const(m_itens)) {
                const int similar = ProdutoSimilar(i.codigo);
                QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE VENDAS_DETALHE SET ID_PRODUTO_SIMILAR = ? WHERE CODIGO = ? AND FKVENDA = ?"),
                    { similar, i.codigo, m_venda });
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("O item %1 da venda foi excluído em outro terminal.").arg(i.item));
            }
        });
    } catch (const Erro& e) {
        // m_mudou records that a correction was tried, whatever its result: ChecaEstoqueFiscal
        // takes vMudouEstoque over only when it is set.
        vMudouEstoque = false;
        m_mudou = true;
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    } catch (const ErroBanco& e) {
        vMudouEstoque = false;
        m_mudou = true;
        m_dialogos.mensagemDetalhada(QStringLiteral("Erro ao gravar os produtos similares."), e.mensagem());
        return false;
    }
    // Linking changes neither quantity nor balance, so VerificaEstoqueFiscal still reports these
    // items; this flag is what tells the caller they are settled.
    vMudouEstoque = true;
    m_mudou = true;
    m_dialogos.mensagem(QStringLiteral("Produtos alterados com sucesso!"), Dialogos::Tipo::Informacao);
    return true;
}

} // namespace quorel::pos
