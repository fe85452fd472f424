/*
 * Reads the current company's EMPRESA row, whole for a report heading or one column as a yes/no
 * flag, with a new query at each call.
 */
#include "stock/comum.h"

#include "app/data/dados.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace quorel::estoque {

relatorio::ConjuntoDados conjuntoEmpresa(TDados& dados)
{
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    return relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e);
}

bool flagEmpresa(TDados& dados, const QString& coluna)
{
    // The column name is one of the program's own, never typed text.
    static const QRegularExpression nome(QStringLiteral("^[A-Z_0-9]+$"));
    // A column name cannot be a bound parameter, so this check guards the splice below; an empty
    // or lowercase name gives false.
    if (!nome.match(coluna).hasMatch())
        return false;
    return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(coluna), {dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

} // namespace quorel::estoque
