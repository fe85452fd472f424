/*
 * Lists the active user indexes from the catalogue and runs one SET STATISTICS per name, checking
 * a stop flag before each. The daily path reads the stored date, claims the day by moving that
 * date forward, recalculates, and puts the old date back if the loop was cut short. The background
 * class runs this path in a thread and shares two atomics with it, one to ask for the stop and one
 * for the result.
 */
#include "db/estatisticas.h"

#include "db/conexao.h"

#include <QSqlQuery>
#include <QVariant>
#include <QStringList>
#include <QtGlobal>

namespace quorel {

namespace {

QStringList indicesDasTabelas(Conexao& c)
{
    QStringList indices;
    QSqlQuery q = c.executar(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                            "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY RDB$RELATION_NAME, RDB$INDEX_NAME"));
    while (q.next())
        indices << q.value(0).toString();
    return indices;
}

int recalcular(Conexao& c, const QStringList& indices, const std::atomic<bool>* parar)
{
    int feitos = 0;
    for (const QString& indice : std::as_const(indices)) {
        if (parar && parar->load())
            break;
        // The name comes from the catalogue, quoted as an identifier.
        QString nome = indice;
        // Doubled quotes keep the name one identifier: A"B is sent as "A""B".
        nome.replace(u'"', QStringLiteral("\"\""));
        c.executar(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(nome));
        ++feitos;
    }
    return feitos;
}

} // namespace

int recalcularEstatisticas(Conexao& c, const std::atomic<bool>* parar)
{
    return recalcular(c, indicesDasTabelas(c), parar);
}

bool reservarEstatisticasDoDia(Conexao& c)
{
    try {
        bool minha = false;
        c.emTransacao(
            [&] {
            // Test and write are one statement, so a later claim the same day matches no row and
            // affects 0. A null date counts as due.
            QSqlQuery u = c.executar(QStringLiteral("UPDATE QUOREL_MANUTENCAO SET ESTATISTICAS = CURRENT_DATE WHERE ID = 1 "
                                                    "AND (ESTATISTICAS IS NULL OR ESTATISTICAS < CURRENT_DATE)"));
            minha = u.numRowsAffected() == 1;
            },
            1);
        return minha;
    } catch (const ErroBanco& e) {
        // Another terminal claimed it at the same moment.
        if (e.conflito())
            return false;
        throw;
    }
}

int estatisticasDoDia(Conexao& c, const std::atomic<bool>* parar)
{
    // Read before the claim, which overwrites the date needed for the restore below.
    const QVariant anterior = c.valor(QStringLiteral("SELECT ESTATISTICAS FROM QUOREL_MANUTENCAO WHERE ID = 1"));
    if (!reservarEstatisticasDoDia(c))
        return -1;
    const QStringList indices = indicesDasTabelas(c);
    const int total = int(indices.size());
    const int feitos = recalcular(c, indices, parar);
    // Stopped after 3 of 10 indexes, 3 < 10 puts the old date back.
    if (feitos < total) {
        // Stopped by the program's end: the next start does the work again.
        c.executar(QStringLiteral("UPDATE QUOREL_MANUTENCAO SET ESTATISTICAS = ? WHERE ID = 1"), {anterior});
        qInfo("Quorel: recálculo das estatísticas interrompido (%d de %d índices).", feitos, total);
    } else {
        qInfo("Quorel: estatísticas de %d índices recalculadas.", feitos);
    }
    return feitos;
}

EstatisticasEmSegundoPlano::EstatisticasEmSegundoPlano(ConfigBanco config)
{
    m_trabalho = std::thread([this, config = std::move(config)] {
        try {
            Conexao c;
            c.abrir(config);
            m_feitos = estatisticasDoDia(c, &m_parar);
        } catch (const ErroBanco& e) {
            qWarning("Quorel: as estatísticas dos índices não foram recalculadas: %s", qUtf8Printable(e.mensagem()));
        }
    });
}

EstatisticasEmSegundoPlano::~EstatisticasEmSegundoPlano()
{
    // Set before the join, or closing would wait for all the remaining indexes.
    m_parar = true;
    if (m_trabalho.joinable())
        m_trabalho.join();
}

int EstatisticasEmSegundoPlano::aguardar()
{
    // Once joined, the thread is no longer joinable, so a second call or the destructor skips the
    // wait.
    if (m_trabalho.joinable())
        m_trabalho.join();
    return m_feitos.load();
}

} // namespace quorel
