#include "db/estatisticas.h"

#include "db/conexao.h"

#include <QSqlQuery>
#include <QStringList>
#include <QtGlobal>

namespace quorel {

int recalcularEstatisticas(Conexao& c, const std::atomic<bool>* parar)
{
    QStringList indices;
    {
        QSqlQuery q = c.executar(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                                "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY RDB$RELATION_NAME, RDB$INDEX_NAME"));
        while (q.next())
            indices << q.value(0).toString();
    }
    int feitos = 0;
    for (const QString& indice : std::as_const(indices)) {
        if (parar && parar->load())
            break;
        // The name comes from the catalogue, quoted as an identifier.
        QString nome = indice;
        nome.replace(u'"', QStringLiteral("\"\""));
        c.executar(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(nome));
        ++feitos;
    }
    return feitos;
}

bool reservarEstatisticasDoDia(Conexao& c)
{
    try {
        bool minha = false;
        c.emTransacao(
            [&] {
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

EstatisticasEmSegundoPlano::EstatisticasEmSegundoPlano(ConfigBanco config)
{
    m_trabalho = std::thread([this, config = std::move(config)] {
        try {
            Conexao c;
            c.abrir(config);
            if (!reservarEstatisticasDoDia(c))
                return;
            const int feitos = recalcularEstatisticas(c, &m_parar);
            m_feitos = feitos;
            qInfo("Quorel: estatísticas de %d índices recalculadas.", feitos);
        } catch (const ErroBanco& e) {
            qWarning("Quorel: as estatísticas dos índices não foram recalculadas: %s", qUtf8Printable(e.mensagem()));
        }
    });
}

EstatisticasEmSegundoPlano::~EstatisticasEmSegundoPlano()
{
    m_parar = true;
    if (m_trabalho.joinable())
        m_trabalho.join();
}

int EstatisticasEmSegundoPlano::aguardar()
{
    if (m_trabalho.joinable())
        m_trabalho.join();
    return m_feitos.load();
}

} // namespace quorel
