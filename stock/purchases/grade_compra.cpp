/*
 * Splits the quantity of one purchase line over the product's variants. GeraGrade replaces the
 * line's COMPRA_GRADE rows with zeroed ones; GradeCompraLogica later loads those rows, takes the
 * typed quantities and prices in memory, and writes them back only in fechar. The link between the
 * two is the row key: rows generated again get new keys, so a grid loaded before that can no
 * longer be saved.
 */
#include "stock/purchases/grade_compra.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QSqlQuery>

namespace quorel::compras {

bool GeraGrade(TDados& dados, int produto, int compra, int linha)
{
    if (produto <= 0
        || dados.Conexao.valor(QStringLiteral("SELECT GRADE FROM PRODUTO WHERE CODIGO = ? AND GRADE = 'S'"), {produto})
                .toString()
                .trimmed()
            != QLatin1String("S"))
        return false;
    // The delete and the inserts belong to one transaction, so the line is not left with part of
    // its variants. Quantities typed for the earlier rows are lost, as each new row starts at 0.
    Transacao t(dados.Conexao);
    dados.Conexao.executar(QStringLiteral("DELETE FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ?"), {linha});
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM PRODUTO_GRADE WHERE FK_PRODUTO = ? ORDER BY CODIGO"), {produto});
    QList<std::pair<int, QString>> variantes;
    while (q.next())
        variantes.append({q.value(0).toInt(), q.value(1).toString()});
    q.finish();
    for (const auto& [grade, descricao] : variantes)
        dados.Conexao.executar(QStringLiteral("INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, "
                                              "DESCRICAO, PRECO, QTD) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
                               {dados.Numerador(QStringLiteral("COMPRA_GRADE")), compra, linha, produto, grade, descricao.left(30)});
    t.commit();
    return true;
}

GradeCompraLogica::GradeCompraLogica(TDados& dados, Dialogos& dialogos, int linha)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_linha(linha)
{
    // The item's quantity is read once and kept as text with three decimals, the same precision
    // definirQuantidade rounds to, so fechar compares like with like.
    m_qtdItem = dinheiroDe(m_dados.Conexao.valor(QStringLiteral("SELECT QTD FROM COMPRA_ITENS WHERE ID = ?"), {linha}))
                    .toStringBR(3);
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, FK_GRADE, DESCRICAO, QTD, PRECO FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ? ORDER BY CODIGO"),
        {linha});
    while (q.next())
        m_linhas.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), dinheiroDe(q.value(3)),
                         dinheiroDe(q.value(4))});
}

Quantidade GradeCompraLogica::quantidadeGrade() const
{
    Quantidade soma;
    for (const LinhaGradeCompra& l : m_linhas)
        soma += l.qtd;
    return soma;
}

void GradeCompraLogica::definirQuantidade(int linha, const QString& texto)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const QString t = texto.trimmed();
    // An emptied cell means zero, not an error. The checks throw before the assignment, which is
    // why the row keeps its former quantity.
    const std::optional<Currency> v = t.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(t);
    if (!v || v->isNegative())
        throw Erro(QStringLiteral("Quantidade Inválida!"));
    m_linhas[linha].qtd = SimpleRoundTo(*v, 3);
}

void GradeCompraLogica::definirPreco(int linha, const QString& texto)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const QString t = texto.trimmed();
    // The same rules as for the quantity, with the price rounded to two decimals to match its
    // column cast in fechar.
    const std::optional<Currency> v = t.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(t);
    if (!v || v->isNegative())
        throw Erro(QStringLiteral("Valor Inválido!"));
    m_linhas[linha].preco = SimpleRoundTo(*v, 2);
}

bool GradeCompraLogica::fechar()
{
    const Quantidade soma = quantidadeGrade();
    const Quantidade item = Currency::parse(m_qtdItem.trimmed()).value_or(Currency());
    // For an item of 10, rows of 4 and 6 are saved and rows of 4 and 5 are refused. Rows that are
    // all 0 pass too, so a grid nobody filled in can still be closed.
    if (soma > Currency() && soma != item) {
        m_dialogos.mensagem(QStringLiteral(" Quantidade do Item diferente da quantidade da Grade!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.Conexao.emTransacao([&] {
        for (const LinhaGradeCompra& l : m_linhas) {
            const QSqlQuery q = m_dados.Conexao.executar(
                QStringLiteral("UPDATE COMPRA_GRADE SET QTD = CAST(? AS NUMERIC(18,3)), PRECO = CAST(? AS NUMERIC(18,2)) "
                               "WHERE CODIGO = ? AND FK_ITENS_COMPRA = ?"),
                {l.qtd.toString(3), l.preco.toString(2), l.codigo, m_linha});
            // No row matched, so the line was posted again after this grid was loaded. Throwing
            // inside the transaction keeps the rows already updated in this loop from being saved
            // alone.
            if (q.numRowsAffected() == 0)
                throw Erro(QStringLiteral("A grade desta linha foi alterada por outro terminal. Grave a linha de novo."));
        }
    });
    return true;
}

} // namespace quorel::compras
