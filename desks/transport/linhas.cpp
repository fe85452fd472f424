/*
 * Runs the transport desks' SQL and converts between rows and maps. Reading gives upper-case keys
 * and texts without trailing blanks; writing builds its statement from the same kind of map,
 * binding the values to "?" marks.
 */
#include "desks/transport/linhas.h"

#include "base/errors.h"
#include "db/conexao.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::transporte {

namespace {

// Fixed-length text columns come back padded with blanks.
QVariant valorLido(const QVariant& v)
{
    // A null text is passed on as it is, so a null column can still be told from an empty one.
    // Leading blanks are kept.
    if (v.typeId() == QMetaType::QString && !v.isNull()) {
        QString t = v.toString();
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    }
    return v;
}

} // namespace

QVariantMap lerLinha(Conexao& c, const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q = c.executar(sql, parametros);
    QVariantMap r;
    if (!q.next())
        return r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.insert(rec.fieldName(i).toUpper(), valorLido(q.value(i)));
    return r;
}

QList<QVariantMap> lerLinhas(Conexao& c, const QString& sql, const QVariantList& parametros)
{
    QList<QVariantMap> r;
    QSqlQuery q = c.executar(sql, parametros);
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m.insert(rec.fieldName(i).toUpper(), valorLido(q.value(i)));
        r << m;
    }
    return r;
}

// Table and column names become part of the statement itself, so callers pass fixed names; only
// the values are bound.
void inserirLinha(Conexao& c, const QString& tabela, const QVariantMap& campos)
{
    QStringList nomes, marcas;
    QVariantList valores;
    // One pass fills the three lists, so name, mark and value stay in step: columns A and B give
    // "(A,B) VALUES (?,?)".
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        nomes << it.key();
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    c.executar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(u','), marcas.join(u',')), valores);
}

void atualizarLinha(Conexao& c, const QString& tabela, int codigo, const QVariantMap& campos)
{
    // With no columns the SET clause would be empty and the statement invalid. This return also
    // skips the check that the row exists.
    if (campos.isEmpty())
        return;
    QStringList sets;
    QVariantList valores;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        valores << it.value();
    }
    // The code is appended last because its "?" is the last one in the statement.
    valores << codigo;
    QSqlQuery q = c.executar(QStringLiteral("UPDATE %1 SET %2 WHERE CODIGO = ?").arg(tabela, sets.join(u',')), valores);
    if (q.numRowsAffected() == 0)
        throw Erro(QStringLiteral("O registro %1 de %2 não existe mais: reabra a tela.").arg(codigo).arg(tabela));
}

QString TiraPontos(const QString& texto)
{
    QString r;
    for (QChar ch : texto)
        if (!QStringLiteral(" (),-./").contains(ch))
            r += ch;
    return r;
}

TpcnTipoAmbiente ambienteDoParametro(const QVariant& ambiente)
{
    if (ambiente.isNull())
        return TpcnTipoAmbiente::taHomologacao;
    bool ok = false;
    const int v = ambiente.toString().trimmed().toInt(&ok);
    // A failed toInt also returns 0, so v alone would select production for a text like "x"; ok
    // must hold too. "0" gives production, "1" the test environment.
    return ok && v == 0 ? TpcnTipoAmbiente::taProducao : TpcnTipoAmbiente::taHomologacao;
}

QVariantMap responsavelTecnico(Conexao& c, const QVariantMap& empresa)
{
    if (empresa.value(QStringLiteral("RESPONSAVEL_TECNICO")).toString().trimmed() != QLatin1String("S"))
        return {};
    // If CONFIG has no row the map is empty, and the four keys are still returned, with empty
    // texts.
    const QVariantMap inst = lerLinha(c, QStringLiteral("SELECT FIRST 1 * FROM CONFIG"));
    return {{QStringLiteral("CNPJ"), TiraPontos(inst.value(QStringLiteral("CNPJ")).toString())},
            {QStringLiteral("CONTATO"), inst.value(QStringLiteral("CONTATO")).toString()},
            {QStringLiteral("EMAIL"), inst.value(QStringLiteral("EMAIL_SUPORTE")).toString()},
            {QStringLiteral("FONE"), TiraPontos(inst.value(QStringLiteral("FONE1")).toString())}};
}

} // namespace quorel::transporte
