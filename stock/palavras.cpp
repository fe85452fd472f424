#include "stock/palavras.h"

#include "db/conexao.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel::estoque {

namespace {
// The width of PRODUTO_PALAVRA.SUFIXO: a longer word is found by its first 30 characters.
constexpr int kLargura = 30;
} // namespace

QStringList palavrasIndexadas(const QString& texto)
{
    QStringList palavras;
    // Only the space separates words, as in the index: any other character is part of a word.
    for (const QString& p : texto.split(u' ', Qt::SkipEmptyParts))
        palavras << p.left(kLargura);
    return palavras;
}

std::optional<QString> palavraGuia(Conexao& conexao, int empresa, const QString& texto)
{
    std::optional<QString> guia;
    // Each word is counted only up to the fewest entries seen so far: a later word that holds
    // more cannot guide, and counting on would read its entries for nothing.
    qint64 menor = kLimitePalavraGuia + 1;
    for (const QString& p : palavrasIndexadas(texto)) {
        const qint64 n = conexao
                             .valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 X FROM PRODUTO_PALAVRA "
                                                   "WHERE EMPRESA = ? AND SUFIXO STARTING WITH ?)")
                                        .arg(menor),
                                    {empresa, p})
                             .toLongLong();
        if (n < menor) {
            menor = n;
            guia = p;
        }
        if (n == 0)
            break; // nothing holds it: the list is empty whatever the other words
    }
    return guia;
}

QString juncaoPalavras()
{
    // DISTINCT: several suffixes of one description may start with the word.
    return QStringLiteral("JOIN (SELECT DISTINCT PAL.PRODUTO FROM PRODUTO_PALAVRA PAL WHERE PAL.EMPRESA = :EMPRESA "
                          "AND PAL.SUFIXO STARTING WITH :PALAVRA) PP ON PP.PRODUTO = PRO.CODIGO ");
}

std::optional<QString> sufixoUnico(Conexao& conexao, int empresa, const QString& texto)
{
    QStringList palavras = palavrasIndexadas(texto);
    std::stable_sort(palavras.begin(), palavras.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& p : palavras) {
        // The first and the last suffix the word reaches, each at one end of its range: the
        // ascending and the descending index, no entry between them read.
        QSqlQuery q = conexao.executar(
            QStringLiteral("SELECT (SELECT MIN(SUFIXO) FROM PRODUTO_PALAVRA WHERE EMPRESA = ? AND SUFIXO STARTING WITH ?), "
                           "(SELECT MAX(SUFIXO) FROM PRODUTO_PALAVRA WHERE EMPRESA = ? AND SUFIXO STARTING WITH ?) "
                           "FROM RDB$DATABASE"),
            {empresa, p, empresa, p});
        if (!q.next() || q.isNull(0) || q.isNull(1))
            continue;
        const QString primeiro = q.value(0).toString();
        if (primeiro == q.value(1).toString())
            return primeiro;
    }
    return std::nullopt;
}

QString juncaoSufixoOrdenado()
{
    return QStringLiteral("JOIN PRODUTO_PALAVRA PAL ON PAL.PRODUTO = PRO.CODIGO AND PAL.EMPRESA = :EMPRESA "
                          "AND PAL.SUFIXO = :PALAVRA ");
}

QString ordemSufixo()
{
    return QStringLiteral("PAL.DESCRICAO, PAL.PRODUTO");
}

} // namespace quorel::estoque
