/*
 * Reads from Firebird's system tables the declared length, in characters, of each text column of a
 * table.
 */
#include "admin/colunas.h"

#include "db/conexao.h"

namespace quorel::admin {

QHash<QString, int> larguraColunas(Conexao& conexao, const QString& tabela)
{
    QHash<QString, int> r;
    QSqlQuery q = conexao.executar(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$CHARACTER_LENGTH IS NOT NULL"),
        {tabela.toUpper()});
    // Columns without a character length are excluded by the query, so looking one up gives 0.
    while (q.next())
        r.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
    return r;
}

} // namespace quorel::admin
