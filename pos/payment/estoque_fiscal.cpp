#include "pos/payment/estoque_fiscal.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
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

const QString& EstoqueFiscalLogica::mensagemSemEstoqueFiscal()
{
    static const QString m = QStringLiteral("Existem produtos sem estoque fiscal!");
    return m;
}

QHash<int, Quantidade> EstoqueFiscalLogica::Reservado(TDados& dados, int venda)
{
    // The pending documents are few whatever the history: they are found first by their status
    // (IX_NFCE_MASTER_SITUACAO), then their lines. The company is compared as an expression: a
    // shop has one company, so its index looks as selective as the status one and the
    // optimizer would walk every document of the company through it.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT D.ID_PRODUTO, CAST(SUM(D.QTD) AS VARCHAR(30)) FROM NFCE_MASTER N "
                       "JOIN NFCE_DETALHE D ON D.FKVENDA = N.CODIGO WHERE N.SITUACAO IN ('O', 'G') AND N.FKEMPRESA + 0 = ? "
                       "AND (N.FK_VENDA IS NULL OR N.FK_VENDA <> ?) GROUP BY D.ID_PRODUTO"),
        {dados.idEmpresa, venda});
    QHash<int, Quantidade> r;
    while (q.next())
        r.insert(q.value(0).toInt(), dinheiroDe(q.value(1)));
    return r;
}

namespace {

struct Vendido {
    Quantidade vendido, fiscal;
};

// The sale's products with what its items sell of each (summed) and their fiscal balance.
QHash<int, Vendido> vendidos(TDados& dados, int venda)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT VD.ID_PRODUTO, CAST(SUM(VD.QTD) AS VARCHAR(30)), CAST(MAX(COALESCE(PRO.QTD_FISCAL, 0)) AS VARCHAR(30)) "
                       "FROM VENDAS_DETALHE VD JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO WHERE VD.FKVENDA = ? "
                       "GROUP BY VD.ID_PRODUTO"),
        {venda});
    QHash<int, Vendido> r;
    while (q.next())
        r.insert(q.value(0).toInt(), Vendido {dinheiroDe(q.value(1)), dinheiroDe(q.value(2))});
    return r;
}

// The products whose free fiscal balance is below what the sale sells of them, with that balance.
QHash<int, Quantidade> curtos(TDados& dados, int venda, const QHash<int, Quantidade>& reservado)
{
    QHash<int, Quantidade> r;
    const QHash<int, Vendido> v = vendidos(dados, venda);
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        const Quantidade livre = it->fiscal - reservado.value(it.key());
        if (livre < it->vendido)
            r.insert(it.key(), livre);
    }
    return r;
}

} // namespace

bool EstoqueFiscalLogica::VerificaEstoqueFiscal(TDados& dados, int venda)
{
    return !curtos(dados, venda, Reservado(dados, venda)).isEmpty();
}

void EstoqueFiscalLogica::TravaEConfereNaCopia(TDados& dados, int venda, const QMap<int, Quantidade>& declarado)
{
    if (declarado.isEmpty())
        return;
    const QHash<int, Quantidade> reservado = Reservado(dados, venda);
    bool falta = false;
    for (auto it = declarado.cbegin(); it != declarado.cend(); ++it) {
        // Only products whose stock moves (as the stock engine moves it) are locked and checked.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("UPDATE PRODUTO SET QTD_FISCAL = QTD_FISCAL WHERE CODIGO = ? AND (SERVICO IS NULL OR SERVICO = 'N') "
                           "RETURNING CODIGO, CAST(COALESCE(QTD_FISCAL, 0) AS VARCHAR(30))"),
            {it.key()});
        if (!q.next() || q.value(0).toInt() != it.key())
            continue;
        falta = falta || dinheiroDe(q.value(1)) - reservado.value(it.key()) < it.value();
    }
    if (falta)
        throw Erro(mensagemSemEstoqueFiscal());
}

const QList<EstoqueFiscalLogica::Item>& EstoqueFiscalLogica::abrir(int venda)
{
    m_venda = venda;
    m_itens.clear();
    m_reservado = Reservado(m_dados, venda);
    const QHash<int, Quantidade> faltam = curtos(m_dados, venda, m_reservado);
    if (faltam.isEmpty())
        return m_itens;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VD.CODIGO, VD.ITEM, VD.ID_PRODUTO, PRO.DESCRICAO, CAST(VD.QTD AS VARCHAR(30)), "
                       "CAST(VD.PRECO AS VARCHAR(30)), CAST(VD.TOTAL AS VARCHAR(30)) "
                       "FROM VENDAS_DETALHE VD JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO "
                       "WHERE VD.FKVENDA = ? ORDER BY VD.ITEM, VD.CODIGO"),
        {venda});
    while (q.next()) {
        const int produto = q.value(2).toInt();
        if (!faltam.contains(produto))
            continue;
        m_itens << Item {q.value(0).toInt(), q.value(1).toInt(), produto,
                         q.value(3).toString().trimmed(), dinheiroDe(q.value(4)), faltam.value(produto),
                         dinheiroDe(q.value(5)), dinheiroDe(q.value(6))};
    }
    return m_itens;
}

int EstoqueFiscalLogica::ProdutoSimilar(int itemVenda)
{
    // What the sale declares of each product besides this item: the quantity of its own items
    // declared as themselves, one unit for each item linked to it; and what the company's other
    // pending documents declare of it.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT PRO.CODIGO, CAST(PRO.QTD_FISCAL AS VARCHAR(30)), "
                       "CAST((SELECT COALESCE(SUM(CASE WHEN D.ID_PRODUTO_SIMILAR IS NULL THEN D.QTD ELSE 0 END), 0) "
                       "      FROM VENDAS_DETALHE D WHERE D.FKVENDA = ? AND D.CODIGO <> ? AND D.ID_PRODUTO = PRO.CODIGO) "
                       "   + (SELECT COUNT(*) FROM VENDAS_DETALHE D WHERE D.FKVENDA = ? AND D.CODIGO <> ? "
                       "      AND D.ID_PRODUTO_SIMILAR = PRO.CODIGO) AS VARCHAR(30)) "
                       "FROM PRODUTO PRO WHERE PRO.QTD_FISCAL > 1 AND PRO.EMPRESA = ? "
                       "AND PRO.CODIGO <> (SELECT ID_PRODUTO FROM VENDAS_DETALHE WHERE CODIGO = ?) ORDER BY PRO.CODIGO"),
        {m_venda, itemVenda, m_venda, itemVenda, m_dados.idEmpresa, itemVenda});
    while (q.next()) {
        const int produto = q.value(0).toInt();
        const Quantidade saldo = dinheiroDe(q.value(1)) - m_reservado.value(produto);
        const Quantidade declarado = dinheiroDe(q.value(2));
        if (saldo - declarado >= Currency::fromInt(1))
            return produto;
    }
    throw Erro(QStringLiteral("Não existem produtos com Estoque Fiscal!"));
}

bool EstoqueFiscalLogica::btnCorrigirClick()
{
    try {
        m_dados.Conexao.emTransacao([&] {
            m_reservado = Reservado(m_dados, m_venda);
            for (const Item& i : std::as_const(m_itens)) {
                const int similar = ProdutoSimilar(i.codigo);
                QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE VENDAS_DETALHE SET ID_PRODUTO_SIMILAR = ? WHERE CODIGO = ? AND FKVENDA = ?"),
                    {similar, i.codigo, m_venda});
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("O item %1 da venda foi excluído em outro terminal.").arg(i.item));
            }
        });
    } catch (const Erro& e) {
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
    vMudouEstoque = true;
    m_mudou = true;
    m_dialogos.mensagem(QStringLiteral("Produtos alterados com sucesso!"), Dialogos::Tipo::Informacao);
    return true;
}

} // namespace quorel::pos
