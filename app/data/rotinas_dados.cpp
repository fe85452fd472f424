// TDados: the small text and number helpers and the fill-in of denormalised document names.
#include "app/data/dados.h"

#include "base/errors.h"

#include <QSqlQuery>
#include <cmath>

namespace quorel {

namespace {
int casasDeCorte(int decimais)
{
    return (decimais == 1 || decimais == 3 || decimais == 4) ? decimais : 2;
}
} // namespace

Currency TDados::Truncar(int decimais, Currency valor)
{
    return quorel::Truncar(valor, casasDeCorte(decimais));
}

double TDados::Truncar(int decimais, double valor)
{
    const int casas = casasDeCorte(decimais);
    // Cutting works on the value scaled by 10^casas as a 64-bit integer; a value that does not
    // fit (or is not a number) gives 0.
    if (!std::isfinite(valor) || std::fabs(valor) * std::pow(10.0, casas) >= 9.2e18)
        return 0.0;
    return quorel::Truncar(valor, casas);
}

bool TDados::EhNumero(const QString& texto)
{
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString TDados::Spaces(int quantidade)
{
    return QString(qMax(0, quantidade), u' ');
}

QString TDados::Alinha(const QString& texto, int largura, bool direita)
{
    if (texto.size() >= largura)
        return texto;
    return direita ? texto.rightJustified(largura, u' ') : texto.leftJustified(largura, u' ');
}

void TDados::AjustaCamposNovos(const QString& chave)
{
    struct Passo {
        const char* tabela;
        const char* campo;
        const char* chaveLigacao; // column of the document pointing at PESSOA / PRODUTO
        const char* origem; // "PESSOA.RAZAO" or "PRODUTO.DESCRICAO"
    };
    static const QHash<QString, QList<Passo>> passos = {
        {QStringLiteral("compra"), {{"COMPRA", "NOME", "FORNECEDOR", "RAZAO"}, {"COMPRA_ITENS", "DESCRICAO", "FK_PRODUTO", "DESCRICAO"}}},
        {QStringLiteral("orcamento"), {{"ORCAMENTO", "CLIENTE", "FK_CLIENTE", "RAZAO"}, {"ORCAMENTO_ITEM", "DESCRICAO", "FK_PRODUTO", "DESCRICAO"}}},
        {QStringLiteral("os"), {{"OS_MASTER", "NOME", "FK_CLIENTE", "RAZAO"}, {"OS_DETALHE", "DISCRIMINACAO", "FK_PRODUTO", "DESCRICAO"}}},
        {QStringLiteral("nfe"), {{"NFE_MASTER", "NOME", "ID_CLIENTE", "RAZAO"}, {"NFE_DETALHE", "DESCRICAO", "ID_PRODUTO", "DESCRICAO"}}},
    };
    const auto it = passos.constFind(chave.trimmed().toLower());
    if (it == passos.constEnd())
        return;
    try {
        Conexao.emTransacao([&] {
            for (const Passo& p : *it) {
                const QString tabela = QString::fromLatin1(p.tabela);
                const QString campo = QString::fromLatin1(p.campo);
                const bool pessoa = qstrcmp(p.origem, "RAZAO") == 0;
                // The copy is cut to the document column's size (a 100-character product name
                // goes into a 50-character service-order line).
                const int tamanho = Conexao
                                        .valor(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                                                              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                                              "WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = ?"),
                                               {tabela, campo})
                                        .toInt();
                if (tamanho <= 0)
                    continue;
                // Only rows still empty get the current name: a line that already carries a
                // description keeps the one it was issued with.
                Conexao.executar(QStringLiteral("UPDATE %1 D SET D.%2 = (SELECT SUBSTRING(O.%3 FROM 1 FOR %4) FROM %5 O "
                                                "WHERE O.CODIGO = D.%6) WHERE D.%2 IS NULL AND D.%6 IS NOT NULL")
                                     .arg(tabela, campo, QString::fromLatin1(p.origem))
                                     .arg(tamanho)
                                     .arg(pessoa ? QStringLiteral("PESSOA") : QStringLiteral("PRODUTO"),
                                          QString::fromLatin1(p.chaveLigacao)));
            }
        });
    } catch (const ErroBanco& e) {
        throw Erro(e.mensagem());
    }
}

} // namespace quorel
