#include "issuing/nfce/numeracao_nfce.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "base/errors.h"

#include <QSqlQuery>

namespace quorel::issuing {

SerieTerminal lerSerieTerminal(TDados& dados)
{
    QSqlQuery t = dados.Conexao.executar(
        QStringLiteral("SELECT SERIE, NUMERACAO_INICIAL, USAR_NUMERO_INICIAL FROM VENDAS_TERMINAIS WHERE NOME = ?"), {dados.nometerminal});
    if (!t.next())
        throw Erro(QStringLiteral("Terminal não cadastrado!"));
    SerieTerminal s;
    s.serie = t.value(0).toString().trimmed();
    s.numeracaoInicial = t.value(1);
    s.usarNumeroInicial = t.value(2).toString().trimmed() == QLatin1String("S");
    return s;
}

int reservarNumeroNFCe(TDados& dados, int empresa, const SerieTerminal& terminal)
{
    Conexao& c = dados.Conexao;
    const QString& serie = terminal.serie;
    bool okSerie = false;
    const int serieNumero = serie.toInt(&okSerie);
    if (!okSerie || serieNumero < 0 || serieNumero > 999)
        throw Erro(QStringLiteral("Série da NFC-e inválida no cadastro do terminal: '%1'. Informe um número de 0 a 999.").arg(serie));
    // The series' lock row: created on its first use, updated (so locked) by every number taken,
    // until the writer commits.
    c.executar(QStringLiteral("UPDATE OR INSERT INTO NFCE_NUMERACAO (FKEMPRESA, SERIE, ULTIMO) VALUES (?, ?, 0) MATCHING (FKEMPRESA, SERIE)"),
               {empresa, serie});
    const int maior
        = c.valor(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM NFCE_MASTER WHERE SERIE = ? AND FKEMPRESA = ?"), {serie, empresa})
              .toInt();
    const int inicial = terminal.numeracaoInicial.isNull() || terminal.numeracaoInicial.toInt() <= 0 ? 1 : terminal.numeracaoInicial.toInt();
    int numero = 0;
    if (terminal.usarNumeroInicial) {
        // The start number is used once; one already used in the series gives way to the next free.
        const bool usado = c.valor(QStringLiteral("SELECT 1 FROM NFCE_MASTER WHERE SERIE = ? AND FKEMPRESA = ? AND NUMERO = ?"),
                                   {serie, empresa, inicial})
                               .isValid();
        numero = usado ? maior + 1 : inicial;
        QSqlQuery u = c.executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET USAR_NUMERO_INICIAL = 'N' WHERE NOME = ?"), {dados.nometerminal});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("Terminal não cadastrado!"));
    } else {
        numero = maior > 0 ? maior + 1 : inicial;
    }
    c.executar(QStringLiteral("UPDATE NFCE_NUMERACAO SET ULTIMO = ? WHERE FKEMPRESA = ? AND SERIE = ?"), {numero, empresa, serie});
    return numero;
}

void emTransacaoEntreTerminais(Conexao& c, const std::function<void()>& fn, ModoTransacao modo)
{
    // Terminals numbering at once meet on the series' lock row (or both create the lock row of a
    // new series): the shared retry of app/data/conflitos.h.
    transacaoEntreTerminais(c, fn, modo);
}

} // namespace quorel::issuing
