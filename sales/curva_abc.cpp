/*
 * Ranks products by revenue, gives each a cumulative share and a class, and parks the result in a
 * work table that the report reads back. relatorio drives the chain: gerar validates the period,
 * folds pending sales into the summary, queries, classifies and stores; linhas then reads the
 * stored rows. The two halves are tied by m_execucao, which gerar sets, so linhas has this run's
 * rows to return once gerar has succeeded.
 */
#include "sales/curva_abc.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "db/conexao.h"
#include "report/ui/adaptador.h"
#include "sales/resumo_vendas.h"

#include <QSqlQuery>

namespace quorel::vendas {

void classificarCurvaAbc(QList<ProdutoCurva>& produtos)
{
    // Two passes are needed: the shares divide by the grand total, so it must be complete before
    // the running sum starts.
    Currency geral;
    for (const auto& p : produtos)
        geral += p.total;
    Currency acumulado;
    const Currency limiteA = Currency::fromInt(80), limiteB = Currency::fromInt(95);
    for (auto& p : produtos) {
        acumulado += p.total;
        // Multiplying by 100 before the division leaves one rounding. Totals of 50, 30, 15 and 5
        // give shares 50, 80, 95 and 100, hence A, A, B and C, as both limits are inclusive. With
        // 70, 20 and 10 the second product reaches 90 and is already B.
        p.percentual = geral > Currency() ? dividir(acumulado * 100, geral, Arredondamento::ABNT, DecimaisMoeda) : Currency();
        p.curva = p.percentual <= limiteA ? QLatin1Char('A') : p.percentual <= limiteB ? QLatin1Char('B')
                                                                                       : QLatin1Char('C');
    }
}

CurvaAbcLogica::CurvaAbcLogica(TDados& dados)
    : m_dados(dados)
{
    const QDate hoje = QDate::currentDate();
    inicio = dataBr(inicioDoMes(hoje));
    fim = dataBr(hoje);
}

void CurvaAbcLogica::carregarListas()
{
    empresas = listaEmpresas(m_dados.Conexao);
}

bool CurvaAbcLogica::gerar(Dialogos& dialogos)
{
    // Without a typed period these wide bounds let the same query run over the whole history.
    QDate d1(1000, 1, 1), d2(9999, 12, 31);
    if (informarPeriodo) {
        const auto a = dataDigitada(inicio), b = dataDigitada(fim);
        if (!a || !b) {
            dialogos.mensagem(kDataInvalida, Dialogos::Tipo::Aviso);
            return false;
        }
        d1 = *a;
        d2 = *b;
    }
    // The whole months from the sale summary, the loose days at the ends from the lines.
    dobrarResumoVendas(m_dados.Conexao);
    const FonteVendas f = vendasPorProduto(d1, d2, QStringLiteral("NOT IN ('A', 'C')"), empresa);
    // ORDER BY 3 DESC is what the running sum in classificarCurvaAbc relies on; the product key
    // settles equal revenues so that they are classed in a fixed order.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT ID_PRODUTO, IIF(SUM(NQ) = 0, NULL, SUM(Q)), IIF(SUM(NT) = 0, NULL, SUM(T)) FROM (%1)"
                       " GROUP BY ID_PRODUTO HAVING SUM(L) <> 0 ORDER BY 3 DESC, 1")
            .arg(f.sql),
        f.parametros);
    QList<ProdutoCurva> produtos;
    while (q.next()) {
        ProdutoCurva p;
        p.produto = q.value(0).toInt();
        p.qtd = dinheiroDe(q.value(1));
        p.total = dinheiroDe(q.value(2));
        produtos.append(p);
    }
    classificarCurvaAbc(produtos);

    Conexao& con = m_dados.Conexao;
    // Taken even when nothing was sold, so that linhas then finds no rows instead of those of the
    // previous run.
    m_execucao = con.valor(QStringLiteral("SELECT GEN_ID(GEN_CURVA_ABC_EXECUCAO, 1) FROM RDB$DATABASE")).toInt();
    con.emTransacao([&] {
        // What a run abandoned a day ago (a terminal that closed before the next run) goes.
        con.executar(QStringLiteral("DELETE FROM CURVA_ABC WHERE EXECUCAO IS NULL OR CRIADA < DATEADD(-1 DAY TO CURRENT_TIMESTAMP)"));
        // Leaves just the lambda: the clean-up above still stands and gerar still returns true.
        if (produtos.isEmpty())
            return;
        QSqlQuery ins = con.query();
        ins.prepare(QStringLiteral("INSERT INTO CURVA_ABC (EXECUCAO, CRIADA, ID_PRODUTO, QTD, TOTAL, PERCENTUAL, CURVA) "
                                   "VALUES (?, CURRENT_TIMESTAMP, ?, ?, ?, ?, ?)"));
        // CRIADA comes from the server clock and has no placeholder, so index 1 is already the
        // product.
        for (const auto& p : produtos) {
            ins.bindValue(0, m_execucao);
            ins.bindValue(1, p.produto);
            ins.bindValue(2, p.qtd.toDouble());
            ins.bindValue(3, p.total.toDouble());
            ins.bindValue(4, p.percentual.toDouble());
            ins.bindValue(5, QString(p.curva));
            if (!ins.exec())
                throw ErroBanco(QStringLiteral("CURVA_ABC"), ins.lastError());
        }
    });
    return true;
}

QList<ProdutoCurva> CurvaAbcLogica::linhas() const
{
    // The ascending share comes last in the order so that products of equal revenue return in the
    // sequence in which they were accumulated. The left join keeps a row whose product has left
    // the register, with an empty description.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT C.ID_PRODUTO, P.DESCRICAO, C.QTD, C.TOTAL, C.PERCENTUAL, C.CURVA FROM CURVA_ABC C"
                       " LEFT JOIN PRODUTO P ON P.CODIGO = C.ID_PRODUTO WHERE C.EXECUCAO = ? ORDER BY C.CURVA, C.TOTAL DESC, C.PERCENTUAL"),
        {m_execucao});
    QList<ProdutoCurva> r;
    while (q.next()) {
        ProdutoCurva p;
        p.produto = q.value(0).toInt();
        p.descricao = q.value(1).toString();
        p.qtd = dinheiroDe(q.value(2));
        p.total = dinheiroDe(q.value(3));
        p.percentual = dinheiroDe(q.value(4));
        p.curva = q.value(5).toString().at(0);
        r.append(p);
    }
    return r;
}

QString CurvaAbcLogica::parametro() const
{
    return informarPeriodo ? QStringLiteral("PERÍODO DE ") + inicio + QStringLiteral(" ATÉ ") + fim : QStringLiteral("TODOS");
}

std::optional<estoque::PedidoRelatorio> CurvaAbcLogica::relatorio(Dialogos& dialogos)
{
    // gerar has already shown its message when it returns false.
    if (!gerar(dialogos))
        return std::nullopt;
    const auto rows = linhas();
    if (rows.isEmpty()) {
        dialogos.mensagem(QStringLiteral("Não existe nenhum registro para ser visualizado!"));
        return std::nullopt;
    }
    relatorio::ConjuntoDados c(QStringLiteral("frxDBVendas"), {QStringLiteral("ID_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTD"), QStringLiteral("TOTAL"), QStringLiteral("PERCENTUAL"), QStringLiteral("CURVA")});
    for (const auto& p : rows)
        c.adicionar({p.produto, p.descricao, p.qtd.toDouble(), p.total.toDouble(), p.percentual.toDouble(), QString(p.curva)});
    return pedidoRelatorio(m_dados, QStringLiteral("RelCurvaABC.fr3"), std::move(c), parametro());
}

} // namespace quorel::vendas
