/*
 * Validates a list of payables in a first pass, then writes them to CPAGAR in a second, under one
 * transaction whose commit comes after the last insert. The returned keys line up with the input,
 * one per title.
 */
#include "app/data/pagar.h"

#include "app/data/dados.h"
#include "base/errors.h"

namespace quorel {

QList<int> gravarTitulosPagar(TDados& dados, const QList<TituloPagar>& titulos)
{
    for (const TituloPagar& t : titulos) {
        if (t.fornecedor <= 0)
            throw Erro(QStringLiteral("Conta a pagar sem fornecedor: %1").arg(t.doc));
        if (!t.vencimento.isValid())
            throw Erro(QStringLiteral("Conta a pagar sem vencimento: %1").arg(t.doc));
        // The test is on the rounded value that will be stored: 0.004 becomes 0.00 and is refused,
        // while 0.005 becomes 0.01 and passes.
        if (SimpleRoundTo(t.valor, 2) <= Currency())
            throw Erro(QStringLiteral("Conta a pagar sem valor: %1").arg(t.doc));
    }
    QList<int> chaves;
    if (titulos.isEmpty())
        return chaves;
    Transacao tr(dados.Conexao);
    const QVariant semUsuario(QMetaType::fromType<int>());
    for (qsizetype i = 0; i < titulos.size(); ++i) {
        const TituloPagar& t = titulos[i];
        // The amount travels as two-decimal text and is cast in the SQL, so it never passes
        // through a binary double. It fills both VALOR and VL_RESTANTE.
        const QString valor = SimpleRoundTo(t.valor, 2).toString(2);
        chaves << dados.Numerador(QStringLiteral("CPAGAR"));
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO CPAGAR (CODIGO, DATA, FKFORNECE, DOC, DTVENCIMENTO, HISTORICO, VALOR, DESCONTO, JUROS, "
                           "VLPAGO, VL_RESTANTE, SITUACAO, FKEMPRESA, FK_COMPRA, FK_USUARIO) "
                           "VALUES (?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), 0, 0, 0, CAST(? AS NUMERIC(18,2)), 'A', ?, ?, ?)"),
            {chaves[i], t.data.isValid() ? t.data : QDate::currentDate(), t.fornecedor, t.doc.left(15), t.vencimento,
             t.historico.left(50), valor, valor, t.empresa,
             t.compra > 0 ? QVariant(t.compra) : QVariant(QMetaType::fromType<int>()),
             dados.idUsuario > 0 ? QVariant(dados.idUsuario) : semUsuario});
    }
    tr.commit();
    return chaves;
}

} // namespace quorel
