// The price check and the detailed product search.
#include "pos/sale/dialogos_item.h"

#include "app/data/dados.h"
#include "db/like.h"
#include "pos/sale/precos.h"

#include <QLocale>
#include <QSqlQuery>

namespace quorel::pos {

namespace {

// NULL counts as zero, so a product without a price or stock figure still gives a printable
// amount.
Currency numero(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

// A column name cannot be bound as a parameter, so campo goes into the SQL text itself; pass
// literals from the code, not typed text. The result is trimmed so that a padded flag still equals
// "S" or "N".
QString empresaTexto(TDados& dados, const char* campo)
{
    return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(campo)),
                               {dados.idEmpresa})
        .toString()
        .trimmed();
}

} // namespace

BuscaPrecoLogica::BuscaPrecoLogica(TDados& dados)
    : m_dados(dados)
{
}

std::optional<BuscaPrecoLogica::Resultado> BuscaPrecoLogica::consultar(const QString& texto) const
{
    const QString t = texto.toUpper();
    // A blank text has to stop here: an empty one would become the pattern "%" and match any
    // product. It also guarantees that t.at(0) below exists.
    if (t.trimmed().isEmpty())
        return std::nullopt;
    const QString prefixo = m_dados.Conexao
                                .valor(QStringLiteral("SELECT PREFIXO_BALANCA FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                                       {m_dados.idEmpresa})
                                .toString()
                                .trimmed();
    // Only the first character of the configured prefix is compared. With prefix "2", the text
    // "2001234567890" is cut to "200123" and searched as "200123%"; without a prefix the whole
    // text is used.
    const QString padrao = literalLike(!prefixo.isEmpty() && t.at(0) == prefixo.at(0) ? t.left(6) : t) + u'%';
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 1 CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, FOTO FROM PRODUTO WHERE (EMPRESA = ?) AND "
                       "((CODBARRA LIKE ? ESCAPE '\\') OR (DESCRICAO LIKE ? ESCAPE '\\') OR (REFERENCIA LIKE ? ESCAPE '\\'))"),
        {m_dados.idEmpresa, padrao, padrao, padrao});
    if (!q.next())
        return std::nullopt;
    Resultado r;
    r.codigo = q.value(0).toInt();
    r.descricao = q.value(1).toString();
    r.preco = QStringLiteral("R$ ") + numero(q.value(2)).toStringBR(2);
    r.estoque = numero(q.value(3)).toStringBR(2);
    r.foto = q.value(4).toByteArray();
    return r;
}

PesquisaLogica::PesquisaLogica(TDados& dados)
    : m_dados(dados)
{
}

QList<PesquisaLogica::Linha> PesquisaLogica::pesquisar(const Filtro& f) const
{
    // Set to "S", "COLA" is searched as "%COLA%"; otherwise as "COLA%".
    const QString parte = empresaTexto(m_dados, "PESQUISA_POR_PARTE") == QLatin1String("S") ? QStringLiteral("%") : QString();
    QString sql = QStringLiteral("SELECT PRO.CODIGO, PRO.CODBARRA, PRO.DESCRICAO, PRO.PR_VENDA, PRO.QTD_ATUAL, MA.DESCRICAO AS MARCA "
                                 "FROM PRODUTO PRO LEFT JOIN MARCA MA ON MA.CODIGO = PRO.FK_MARCA WHERE ");
    if (empresaTexto(m_dados, "CHECA_ESTOQUE_FISCAL") == QLatin1String("N"))
        sql += QStringLiteral("PRO.QTD_ATUAL > 0 AND ");
    // This condition is unconditional, so the stock clause before it can end in AND and the
    // clauses added later can begin with AND.
    sql += QStringLiteral("PRO.ATIVO = 'S'");
    QVariantList p;
    // Adds a clause and its parameter together or neither of them, which keeps the placeholders
    // and the bound list in the same order.
    const auto condicao = [&](const QString& valor, const QString& clausula, const QVariant& parametro) {
        if (valor.trimmed().isEmpty())
            return;
        sql += clausula;
        p << parametro;
    };
    // The code field takes digits only; anything else matches no product.
    bool ok = false;
    // toInt also fails on a number too large for int, so "99999999999" becomes -1 as well.
    const int codigo = f.codigo.trimmed().toInt(&ok);
    condicao(f.codigo, QStringLiteral(" AND PRO.CODIGO = ?"), ok ? codigo : -1);
    condicao(f.descricao, QStringLiteral(" AND PRO.DESCRICAO LIKE ? ESCAPE '\\'"), QString(parte + literalLike(f.descricao) + u'%'));
    // Reference and application are exact values: the "anywhere" setting only widens the
    // description and brand, which are searched by pattern.
    condicao(f.referencia, QStringLiteral(" AND PRO.REFERENCIA = ?"), f.referencia);
    condicao(f.aplicacao, QStringLiteral(" AND PRO.APLICACAO = ?"), f.aplicacao);
    // MARCA is an outer join: a product without a brand is listed while this field is blank and
    // drops out once it is filled, since NULL LIKE is not true.
    condicao(f.marca, QStringLiteral(" AND MA.DESCRICAO LIKE ? ESCAPE '\\'"), QString(parte + literalLike(f.marca) + u'%'));
    condicao(f.codbarra, QStringLiteral(" AND PRO.CODBARRA = ?"), f.codbarra);
    sql += QStringLiteral(" ORDER BY PRO.DESCRICAO");
    QList<Linha> r;
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    while (q.next()) {
        Linha l;
        l.codigo = q.value(0).toInt();
        l.codbarra = q.value(1).toString();
        l.descricao = q.value(2).toString();
        l.preco = numero(q.value(3));
        l.estoque = numero(q.value(4));
        l.marca = q.value(5).toString();
        r << l;
    }
    return r;
}

} // namespace quorel::pos
