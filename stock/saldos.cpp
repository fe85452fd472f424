/*
 * Works out each product's stock balance from the documents in one grouped query and uses it in
 * two runs. AcertaSaldoLogica compares those balances with the column kept on PRODUTO and rewrites
 * the ones that differ, in blocks. ZeraNegativoLogica looks for real balances below zero and
 * records an entry adjustment that cancels each one. Both do their reading and writing inside one
 * transaction, and show their message only after it has ended.
 */
#include "stock/saldos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// A quantity read as text from a NUMERIC column (exact), 0 when empty.
Quantidade qtdSaldo(const QVariant& v)
{
    // Text that does not parse counts as zero, just as NULL does.
    return v.isNull() ? Quantidade() : Currency::parse(v.toString()).value_or(Quantidade());
}

// Balances written per statement by the rebuild (each update takes two of the 256 contexts a
// statement may hold).
constexpr int SaldosPorBloco = 64;

// One statement updating `n` products' balance column: parameters (code, balance as text) x n.
QString sqlAtualizaSaldos(const QString& coluna, int n)
{
    // The parameters are positional: the caller must supply code then balance for each product, in
    // that order. For i = 0 and QTD_FISCAL the command is UPDATE PRODUTO SET QTD_FISCAL = CAST(:Q0
    // AS NUMERIC(18,3)) WHERE CODIGO = :C0.
    QStringList parametros, comandos;
    for (int i = 0; i < n; ++i) {
        parametros << QStringLiteral("C%1 INTEGER = ?, Q%1 VARCHAR(30) = ?").arg(i);
        comandos << QStringLiteral("UPDATE PRODUTO SET %1 = CAST(:Q%2 AS NUMERIC(18,3)) WHERE CODIGO = :C%2;").arg(coluna).arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END").arg(parametros.join(QStringLiteral(", ")), comandos.join(u' '));
}

} // namespace

QHash<int, Quantidade> saldosDocumentos(TDados& dados, bool fiscal)
{
    // Only what stands: a cancelled document adds nothing to a balance, so its rows are not read.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT U.CODIGO, CAST(SUM(U.QTD) AS VARCHAR(30)) FROM (%1) U WHERE U.CODIGO IS NOT NULL GROUP BY U.CODIGO")
            .arg(sqlSaldosEstoque(fiscal ? Saldo::Fiscal : Saldo::Real)));
    QHash<int, Quantidade> r;
    // A product without movements gets no entry here, so callers read it with value(), which gives
    // zero.
    while (q.next())
        r.insert(q.value(0).toInt(), qtdSaldo(q.value(1)));
    return r;
}

// --- rebuild ---------------------------------------------------------------------------------------

AcertaSaldoLogica::AcertaSaldoLogica(TDados& dados, Dialogos& dialogos, int modo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_modo(modo == Fiscal ? Fiscal : Real)
{
}

QString AcertaSaldoLogica::legenda() const
{
    return m_modo == Fiscal ? QStringLiteral("Estoque - Ajusta Saldo Fiscal") : QStringLiteral("Estoque - Ajusta Saldo");
}

int AcertaSaldoLogica::executar()
{
    // One flag picks both the document source and the column, so a fiscal balance cannot land in
    // QTD_ATUAL.
    const bool fiscal = m_modo == Fiscal;
    const QString coluna = fiscal ? QStringLiteral("QTD_FISCAL") : QStringLiteral("QTD_ATUAL");
    QList<SaldoCorrigido> corrigidos;
    m_dados.Conexao.emTransacao([&] {
        // Cleared inside the block, so running the block again would not list a product twice.
        corrigidos.clear();
        const QHash<int, Quantidade> saldos = saldosDocumentos(m_dados, fiscal);
        QList<SaldoCorrigido> produtos;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO, CAST(%1 AS VARCHAR(30)), DESCRICAO FROM PRODUTO WHERE EMPRESA = ? AND %2 ORDER BY CODIGO")
                .arg(coluna, produtoComSaldo(QString())),
            {m_dados.idEmpresa});
        while (q.next())
            produtos.append({q.value(0).toInt(), q.value(2).toString().trimmed(), qtdSaldo(q.value(1)), {}});
        // The changed balances go in blocks of many updates per statement: a statement per
        // product costs more in its round trip than in its work.
        QList<QVariant> pendentes;
        auto gravar = [&] {
            if (pendentes.isEmpty())
                return;
            // Two values are queued per product, so 20 pending values make a statement for 10
            // products.
            m_dados.Conexao.executar(sqlAtualizaSaldos(coluna, static_cast<int>(pendentes.size() / 2)), pendentes);
            pendentes.clear();
        };
        const int total = static_cast<int>(produtos.size());
        for (int i = 0; i < total; ++i) {
            SaldoCorrigido& p = produtos[i];
            // A product no document mentions gets zero here, which also corrects a balance left
            // behind without movements.
            p.depois = saldos.value(p.produto);
            // Only what differs is written: a balance already right is not touched.
            if (p.depois != p.antes) {
                pendentes << p.produto << p.depois.toString(3);
                corrigidos << p;
                // A full block is 64 products, that is 128 queued values.
                if (pendentes.size() == 2 * SaldosPorBloco)
                    gravar();
            }
            // The last step is not reported here but after the final write, so the progress
            // reaches its total only once everything is written.
            if (progresso && i + 1 < total)
                progresso(i + 1, total);
        }
        // Writes the last, partly filled block; without it up to 63 corrections would be listed
        // but not saved.
        gravar();
        if (progresso && total > 0)
            progresso(total, total);
    },
                                5, ModoTransacao::Preparadas);
    // Taken over only after the transaction, so an exception from it leaves the previous run's
    // list in place.
    m_corrigidos = corrigidos;
    m_dialogos.mensagem(QStringLiteral("Atualização concluída com sucesso!"));
    return static_cast<int>(m_corrigidos.size());
}

// --- zeroing negatives -----------------------------------------------------------------------------

ZeraNegativoLogica::ZeraNegativoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

int ZeraNegativoLogica::executar()
{
    int zerados = 0;
    m_dados.Conexao.emTransacao([&] {
        zerados = 0;
        const QHash<int, Quantidade> saldos = saldosDocumentos(m_dados, false);
        QList<QPair<int, Quantidade>> negativos;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE EMPRESA = ? AND %1 ORDER BY CODIGO").arg(produtoComSaldo(QString())),
            {m_dados.idEmpresa});
        while (q.next()) {
            const int codigo = q.value(0).toInt();
            const Quantidade s = saldos.value(codigo);
            // The test uses the documents' balance, not QTD_ATUAL: a negative QTD_ATUAL whose
            // documents add up to zero or more is left alone.
            if (s.isNegative())
                negativos.append({codigo, s});
        }
        // Leaves before any adjustment numbers are requested.
        if (negativos.isEmpty())
            return;
        // One number per negative product is requested in a single call; chaves[i] belongs to
        // negativos[i].
        const QList<int> chaves = m_dados.Numeradores(QStringLiteral("ACERTA_ESTOQUE"), static_cast<int>(negativos.size()));
        const QDate hoje = QDate::currentDate();
        const int total = static_cast<int>(negativos.size());
        for (int i = 0; i < total; ++i) {
            const auto& [codigo, saldo] = negativos[i];
            // A balance of -2.5 becomes an entry of 2.5. The fiscal quantity is 0, so the
            // adjustment changes only the real stock.
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) "
                                                    "VALUES (?, ?, 'E', CAST(? AS NUMERIC(18,3)), 0, ?)"),
                                     {chaves[i], codigo, (-saldo).toString(3), hoje});
            // The documents now add up to zero (-2.5 + 2.5), so the stored balance is set to
            // match.
            m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = ?"), {codigo});
            if (progresso)
                progresso(i + 1, total);
        }
        zerados = total;
    },
                                5, ModoTransacao::Preparadas);
    if (zerados > 0)
        m_dialogos.mensagem(QStringLiteral("Atualização concluída com sucesso!"));
    return zerados;
}

} // namespace quorel::estoque
