#include "db/resumo.h"

#include "db/conexao.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel {

namespace {

// Past this many pending periods the whole table is folded in one pass, not period by period.
constexpr int kPeriodosPorVez = 31;

int dobrar(Conexao& c, const TabelaResumo& t, const char* geracoes, int minimo)
{
    const QString tabela = QLatin1String(t.tabela);
    const QString periodo = QLatin1String(t.periodo);
    if (!c.valor(QStringLiteral("SELECT 1 FROM %1 WHERE GERACAO IS NULL ROWS %2 TO %2").arg(tabela).arg(std::max(1, minimo)))
             .isValid())
        return 0;
    QStringList somas;
    for (const auto& s : t.somas)
        somas << QStringLiteral("SUM(%1)").arg(s);
    const QString colunas = periodo + QStringLiteral(", ") + QLatin1String(t.chaves);
    int dobradas = 0;
    c.emTransacao(
        [&] {
        // Snapshot transaction: the changes committed after it began are neither summed
        // nor deleted here; they wait for the next fold.
        const int geracao = c.valor(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(QLatin1String(geracoes))).toInt();
        dobradas = c.valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE GERACAO IS NULL").arg(tabela)).toInt();
        QList<QVariant> periodos;
        QSqlQuery q = c.executar(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE GERACAO IS NULL").arg(periodo, tabela));
        while (q.next())
            periodos.append(q.value(0));
        // Many pending periods (a database filled in bulk): the whole table in one pass.
        const bool tudo = periodos.size() > kPeriodosPorVez;
        if (tudo)
            periodos = {QVariant()};
        const QString onde = tudo ? QString() : QStringLiteral(" WHERE %1 IS NOT DISTINCT FROM ?").arg(periodo);
        const QString inserir = QStringLiteral("INSERT INTO %1 (%2, %3, GERACAO) SELECT %2, %4, CAST(? AS INTEGER) FROM %1%5 GROUP BY %2 HAVING %6")
                                    .arg(tabela, colunas, t.somas.join(QStringLiteral(", ")), somas.join(QStringLiteral(", ")), onde,
                                         QLatin1String(t.manter));
        const QString apagar = QStringLiteral("DELETE FROM %1 WHERE %2GERACAO IS DISTINCT FROM ?")
                                   .arg(tabela, tudo ? QString() : QStringLiteral("%1 IS NOT DISTINCT FROM ? AND ").arg(periodo));
        for (const auto& p : periodos) {
            c.executar(inserir, tudo ? QVariantList {geracao} : QVariantList {geracao, p});
            c.executar(apagar, tudo ? QVariantList {geracao} : QVariantList {p, geracao});
        }
        },
        1);
    return dobradas;
}

} // namespace

int dobrarResumos(Conexao& conexao, std::span<const TabelaResumo> tabelas, const char* geracoes, int minimo)
{
    if (conexao.profundidade() > 0)
        return 0;
    int n = 0;
    for (const auto& t : tabelas) {
        try {
            n += dobrar(conexao, t, geracoes, minimo);
        } catch (const ErroBanco& e) {
            // Another terminal is folding these rows: they are counted as they are meanwhile.
            if (!e.conflito())
                throw;
        }
    }
    return n;
}

} // namespace quorel
