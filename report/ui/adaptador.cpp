/*
 * Copies database rows into the in-memory ConjuntoDados that reports read. A Dataset is walked
 * from its first row and then stepped back to where it stood, while a QSqlQuery is read forward
 * only and ends up exhausted.
 */
#include "report/ui/adaptador.h"

#include "db/dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::relatorio {

ConjuntoDados conjuntoDeDataset(const QString& nome, Dataset& dataset)
{
    ConjuntoDados cd(nome, dataset.campos());
    // A closed dataset still yields its columns, with no rows.
    if (!dataset.ativo())
        return cd;
    const qsizetype onde = dataset.posicao();
    for (dataset.primeiro(); !dataset.eof(); dataset.proximo()) {
        QVariantList linha;
        linha.reserve(cd.campos().size());
        for (const QString& campo : cd.campos())
            linha << dataset.valor(campo);
        cd.adicionar(std::move(linha));
    }
    // The position counts from zero, so 1 means one step past the first row.
    dataset.primeiro();
    for (qsizetype i = 0; i < onde && !dataset.eof(); ++i)
        dataset.proximo();
    return cd;
}

ConjuntoDados conjuntoDeConsulta(const QString& nome, QSqlQuery& consulta)
{
    const QSqlRecord rec = consulta.record();
    QStringList campos;
    for (int i = 0; i < rec.count(); ++i)
        campos << rec.fieldName(i);
    ConjuntoDados cd(nome, campos);
    while (consulta.next()) {
        QVariantList linha;
        linha.reserve(campos.size());
        for (int i = 0; i < campos.size(); ++i)
            linha << consulta.value(i);
        cd.adicionar(std::move(linha));
    }
    return cd;
}

} // namespace quorel::relatorio
