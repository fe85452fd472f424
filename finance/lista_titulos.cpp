/*
 * Builds the SQL pieces of a searchable, sortable list: the condition for the chosen column, the
 * ORDER BY, and the texts that show the search column and the sorting. Column expressions go into
 * the SQL text, while the values searched for go in as parameters. Those are bound by position, so
 * condicaoDaColuna must add them in the order of their question marks.
 */
#include "finance/lista_titulos.h"

#include "app/forms/dialogos.h"

#include <algorithm>

namespace quorel::financeiro {

namespace {

// The key ranges of the numbers that start with `n`: n itself, then n0..n9, n00..n99 and so on
// up to the largest key an INTEGER holds, so the search stays on the key's index.
QList<std::pair<qint64, qint64>> faixasDoPrefixo(qint64 n)
{
    QList<std::pair<qint64, qint64>> r;
    constexpr qint64 maximo = 2147483647;
    qint64 largura = 1;
    // For 12 the ranges are 12-12, 120-129, 1200-1299 and so on up to 1200000000-1299999999. For 2
    // the last one is cut to 2000000000-2147483647. The test for a positive start matters because
    // 0 times 10 stays 0 and the loop would not end.
    for (qint64 inicio = n; inicio <= maximo && inicio > 0; inicio *= 10, largura *= 10)
        r << std::pair {inicio, std::min(maximo, inicio + largura - 1)};
    return r;
}

} // namespace

QStringList titulosComBusca(QStringList titulos, int idx)
{
    // Column 0 and indexes outside the list are left unmarked.
    if (idx > 0 && idx < titulos.size())
        titulos[idx] = QStringLiteral(">>") + titulos[idx];
    return titulos;
}

QString parametroRelatorio(const QStringList& abas, int situacao, const QString& coluna)
{
    return QStringLiteral(" SITUAÇÃO:") + abas.value(situacao) + QStringLiteral(" | ORDENADO: ") + coluna;
}

// Each piece starts with AND, so the query must already have a condition before it. A period
// column ignores the text; for the others an empty text adds no condition.
void condicaoDaColuna(const ColunaTitulo& col, const QString& texto, bool porParte, bool informarPeriodo, const QDate& inicio,
                      const QDate& fim, ConsultaTitulos& c)
{
    QString& w = c.condicoes;
    const QString expr = QString::fromLatin1(col.expressao);
    if (col.busca == BuscaColuna::Periodo) {
        if (informarPeriodo) {
            // Both ends of the period are included.
            w += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(expr);
            c.parametros << inicio << fim;
        }
        return;
    }
    if (texto.isEmpty())
        return;
    switch (col.busca) {
    case BuscaColuna::Numero: {
        bool ok = false;
        const int n = texto.toInt(&ok);
        if (ok) {
            w += QStringLiteral(" AND %1 = ?").arg(expr);
            c.parametros << n;
        } else {
            // Text that isn't a number must find nothing; adding no condition would list every
            // row.
            w += QStringLiteral(" AND 1 = 0");
        }
        break;
    }
    case BuscaColuna::NumeroInicial: {
        bool ok = false;
        const qint64 n = texto.toLongLong(&ok);
        if (ok && n > 0) {
            QStringList faixas;
            for (const auto& [de, ate] : faixasDoPrefixo(n)) {
                faixas << QStringLiteral("%1 BETWEEN ? AND ?").arg(expr);
                // The narrowing to int loses nothing, since the ranges are capped at the largest
                // INTEGER.
                c.parametros << int(de) << int(ate);
            }
            w += QStringLiteral(" AND (") + faixas.join(QStringLiteral(" OR ")) + u')';
        } else {
            w += QStringLiteral(" AND 1 = 0");
        }
        break;
    }
    case BuscaColuna::Valor: {
        const auto v = Currency::parse(texto);
        if (v) {
            // Finds amounts from the typed value upwards, not just equal ones. The value goes as
            // text with four decimals and is cast in the database, so no binary fraction is
            // involved.
            w += QStringLiteral(" AND %1 >= CAST(? AS NUMERIC(18,4))").arg(expr);
            c.parametros << v->toString(4);
        } else {
            w += QStringLiteral(" AND 1 = 0");
        }
        break;
    }
    case BuscaColuna::Texto:
        w += QStringLiteral(" AND %1 LIKE ?").arg(expr);
        // "SIL" searches SIL% from the start of the text, or %SIL% when porParte is set.
        c.parametros << QString((porParte ? QStringLiteral("%") : QString()) + texto + u'%');
        break;
    default:
        break;
    }
}

// Anything but DESC, in any case, sorts ascending, so ordem itself is not copied into the SQL. The
// key added as a tie-break has no direction of its own and sorts ascending.
QString ordemDaColuna(const ColunaTitulo& col, const QString& ordem, const QString& chave)
{
    const QString direcao = ordem.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" DESC")
                                                                                                     : QStringLiteral(" ASC");
    return QStringLiteral(" ORDER BY ") + QString::fromLatin1(col.expressao) + direcao
        + (col.desempate ? QStringLiteral(" ,") + chave : QString());
}

// Judges one typed character, not the whole text: several commas pass here, and condicaoDaColuna
// deals with a value that can't be parsed.
bool aceitaNaColuna(BuscaColuna busca, QChar c)
{
    if (busca == BuscaColuna::Numero || busca == BuscaColuna::NumeroInicial)
        return c.isDigit();
    if (busca == BuscaColuna::Valor)
        return c.isDigit() || c == u',';
    return true;
}

// Dates are checked only when the period is in use; otherwise invalid ones are accepted without a
// message.
bool periodoValido(Dialogos& dialogos, const QDate& inicio, const QDate& fim, bool informar)
{
    if (informar && (!inicio.isValid() || !fim.isValid())) {
        dialogos.mensagem(QStringLiteral("Informe um período válido: as datas devem estar no formato dd/mm/aaaa!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

} // namespace quorel::financeiro
