#include "stock/palavras.h"

#include "db/conexao.h"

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

namespace {
// The fewest of `palavras` up to `limite` entries: each word is counted only up to the fewest
// seen so far (a later word holding more cannot guide, and counting on would read its entries
// for nothing). `menor` ends as that count, or `limite` + 1 when every word holds more.
std::optional<QString> maisRara(Conexao& conexao, int empresa, const QStringList& palavras, qint64 limite, qint64& menor)
{
    std::optional<QString> guia;
    menor = limite + 1;
    for (const QString& p : palavras) {
        const qint64 n = conexao
                             .valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 X FROM PRODUTO_PALAVRA "
                                                   "WHERE EMPRESA = ? AND SUFIXO STARTING WITH ?)")
                                        .arg(menor),
                                    { empresa, p })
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

// A first look counts every word only this far: a rare word, the usual guide when there is one,
// is found without reading further entries of the common words typed beside it.
constexpr int kPrimeiraContagem = 64;
} // namespace

std::optional<QString> palavraGuia(Conexao& conexao, int empresa, const QString& texto)
{
    const QStringList palavras = palavrasIndexadas(texto);
    qint64 menor = 0;
    if (auto guia = maisRara(conexao, empresa, palavras, kPrimeiraContagem, menor))
        return guia;
    if (palavras.isEmpty())
        return std::nullopt;
    return maisRara(conexao, empresa, palavras, kLimitePalavraGuia, menor);
}

QString juncaoPalavras()
{
    // DISTINCT: several suffixes of one description may start with the word.
    return QStringLiteral("JOIN (SELECT DISTINCT PAL.PRODUTO FROM PRODUTO_PALAVRA PAL WHERE PAL.EMPRESA = :EMPRESA "
                          "AND PAL.SUFIXO STARTING WITH :PALAVRA) PP ON PP.PRODUTO = PRO.CODIGO ");
}

} // namespace quorel::estoque
