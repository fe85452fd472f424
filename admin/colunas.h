#pragma once
// How many characters each text column of a table holds, as the database declares it (the
// driver reports bytes, four per character in a UTF-8 connection).
#include <QHash>
#include <QString>

namespace quorel {
class Conexao;
}

namespace quorel::admin {

QHash<QString, int> larguraColunas(Conexao& conexao, const QString& tabela);

} // namespace quorel::admin
