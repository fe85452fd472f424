#pragma once
// Datasets of the database handed to a report under the names its templates use.
#include "report/dados.h"

class QSqlQuery;

namespace quorel {
class Dataset;
}

namespace quorel::relatorio {

// Every row of an open dataset, in its order; the dataset is left on the row it was on.
ConjuntoDados conjuntoDeDataset(const QString& nome, Dataset& dataset);
// Every remaining row of an executed query.
ConjuntoDados conjuntoDeConsulta(const QString& nome, QSqlQuery& consulta);

} // namespace quorel::relatorio
