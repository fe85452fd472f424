// TDados: cash-book posting, financial reversal of a sale, selection flags, interest of overdue
// instalments, the instalment text of receipts, the price update after a purchase and the
// release of a sold serial number.
#include "app/data/dados.h"
#include "app/data/recebimentos_venda.h"

#include "base/dinheiro.h"
#include "base/errors.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QSqlQuery>
#include <QTime>

namespace quorel {

namespace {

// A column of the current company: the row qryEmpresa stands on, else the session's company.
QVariant campoDaEmpresa(TDados& d, const QString& campo)
{
    if (d.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = d.qry(QStringLiteral("qryEmpresa"));
        if (e.ativo() && !e.vazio() && !e.eof() && e.temCampo(campo) && !e.nulo(QStringLiteral("CODIGO")))
            return e.valor(campo);
    }
    return d.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(campo), {d.idEmpresa});
}

QVariant inteiroOuNulo(const QString& texto, const QString& nomeCampo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("Valor inválido para %1 no lançamento do caixa: %2").arg(nomeCampo, texto));
    return v;
}

} // namespace

int TDados::InsereCaixa(int empresa, int receber, Currency valor, const QString& cartao, const QString& transferencia,
                        const QString& historico, const QString& documento, const QString& fpg,
                        const QString& tipoMovimento, int usuario, int conta, int plano)
{
    if (valor.isNegative())
        throw Erro(QStringLiteral("O valor de uma entrada no caixa não pode ser negativo: %1").arg(valor.toStringBR(2)));
    const QVariant transf = inteiroOuNulo(transferencia, QStringLiteral("transferência"));
    const QVariant formaPagamento = inteiroOuNulo(fpg, QStringLiteral("forma de pagamento"));
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    const int codigo = Numerador(QStringLiteral("CAIXA"), QStringLiteral("CODIGO"));
    // The columns hold two decimals; halves go away from zero, as the database itself would round.
    Conexao.executar(QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, DOC, FKPLANO, FKCONTA, HISTORICO, ENTRADA, SAIDA, "
                                    "TRANSFERENCIA, HORA_EMISSAO, ECARTAO, ID_USUARIO, EMPRESA, FKRECEBER, DT_CADASTRO, "
                                    "TIPO_MOVIMENTO, FPG) VALUES (?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {codigo, hoje, documento.left(20), plano, conta, historico.left(50),
                      SimpleRoundTo(valor, 2).toString(2), transf, agora, cartao.left(1), usuario, empresa, receber, hoje,
                      tipoMovimento.left(2), formaPagamento});
    return codigo;
}

QString textoEstornoCaixa(Currency liquido, const QString& onde)
{
    if (liquido.isZero())
        return {};
    return QStringLiteral("Estornada do %1 a %2 de R$ %3.")
        .arg(onde, liquido.isNegative() ? QStringLiteral("saída") : QStringLiteral("entrada"), (liquido.isNegative() ? -liquido : liquido).toStringBR(2));
}

QString EstornoVenda::texto() const
{
    QStringList r;
    for (const QString& t : {textoEstornoCaixa(caixa), textoEstornoCaixa(sessao, QStringLiteral("caixa do PDV"))})
        if (!t.isEmpty())
            r << t;
    if (receber > 0)
        r << QStringLiteral("Contas a receber excluídas: %1.").arg(receber);
    return r.join(u'\n');
}

void ChecaRecebimentosDaVenda(TDados& dados, int venda)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 1 CR.CODIGO, COALESCE(CR.DOC, ''), "
                       "CAST(COALESCE(SUM(R.VALOR_RECEBIDO), 0) AS VARCHAR(30)), MAX(R.DATA) "
                       "FROM CRECEBER CR JOIN CRRECEBIMENTO R ON R.FKRECEBER = CR.CODIGO "
                       "WHERE CR.FK_VENDA = ? GROUP BY CR.CODIGO, CR.DOC ORDER BY CR.CODIGO"),
        {venda});
    if (!q.next())
        return;
    const QString doc = q.value(1).toString().trimmed();
    throw Erro(QStringLiteral("A conta a receber nº %1%2 desta venda já foi recebida: R$ %3 em %4.\n"
                              "Estorne o recebimento em Contas à Receber antes de cancelar a venda.")
                   .arg(q.value(0).toString(), doc.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(doc),
                        dinheiroDe(q.value(2)).toStringBR(2), q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

EstornoVenda TDados::EstornaFinanceiro(int venda)
{
    QList<std::pair<QString, QString>> remessas;
    EstornoVenda estorno;
    Conexao.emTransacao([&] {
        remessas.clear();
        // Deleting a received title would leave its receipts and their cash rows behind.
        ChecaRecebimentosDaVenda(*this, venda);
        const auto soma = [&](const char* sql) {
            return dinheiroDe(Conexao.valor(QString::fromLatin1(sql), {venda}));
        };
        estorno.caixa = soma("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) "
                             "FROM CAIXA WHERE FKVENDA = ?");
        estorno.sessao = soma("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0) - COALESCE(TROCA, 0)), 0) "
                              "AS VARCHAR(30)) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?");
        QSqlQuery q = Conexao.executar(QStringLiteral("SELECT REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID FROM CRECEBER "
                                                      "WHERE FK_VENDA = ? ORDER BY CODIGO"),
                                       {venda});
        QSet<QString> vistos;
        while (q.next()) {
            const QString arquivo = q.value(0).toString();
            const QString uuid = q.value(1).toString();
            // An instalment that never went to the bank has no remittance to cancel; an empty
            // identifier must not cancel every remittance stored without one.
            if ((arquivo.isEmpty() && uuid.isEmpty()) || vistos.contains(arquivo + u'\n' + uuid))
                continue;
            vistos.insert(arquivo + u'\n' + uuid);
            // A remittance that also carries other sales' titles stays, and so does its file:
            // only this sale's titles leave it (with their rows, below).
            const bool compartilhada = uuid.isEmpty()
                ? Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM CRECEBER WHERE REMESSA_ARQUIVO = ? "
                                               "AND (FK_VENDA IS NULL OR FK_VENDA <> ?)"),
                                {arquivo, venda})
                      .isValid()
                : Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM CRECEBER WHERE ID_CBR_REMESSA_UUID = ? "
                                               "AND (FK_VENDA IS NULL OR FK_VENDA <> ?)"),
                                {uuid, venda})
                      .isValid();
            if (!compartilhada)
                remessas.append({arquivo, uuid});
        }
        q.finish();
        Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE FKVENDA = ?"), {venda});
        estorno.receber = Conexao.executar(QStringLiteral("DELETE FROM CRECEBER WHERE FK_VENDA = ?"), {venda}).numRowsAffected();
        Conexao.executar(QStringLiteral("DELETE FROM PESSOA_CONTA WHERE FKVENDA = ?"), {venda});
        Conexao.executar(QStringLiteral("DELETE FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?"), {venda});
        // Last, so that a failure above leaves the remittance files where they were.
        for (const auto& [arquivo, uuid] : remessas) {
            if (!uuid.isEmpty())
                DeletaRemessa(arquivo, uuid);
            else if (QFile::exists(arquivo))
                QFile::remove(arquivo); // a file without a remittance row: only the file goes
        }
    });
    return estorno;
}

void TDados::LimpaCaixa(int receber)
{
    Conexao.emTransacao([&] { Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE FKRECEBER = ?"), {receber}); });
}

// Only the current company's receivables: another company's selection is its own.
void TDados::limpaFlagCR(int cliente)
{
    Conexao.emTransacao([&] { Conexao.executar(QStringLiteral("UPDATE CRECEBER SET FLAG = 'N' WHERE FKCLIENTE = ? AND FKEMPRESA = ?"),
                                               {cliente, idEmpresa}); });
}

// Only the current company's payables, as for the receivables.
void TDados::limpaFlagCP(int fornecedor)
{
    Conexao.emTransacao([&] { Conexao.executar(QStringLiteral("UPDATE CPAGAR SET FLAG = 'N', FK_USUARIO = NULL WHERE FKFORNECE = ? "
                                                              "AND FKEMPRESA = ? AND FLAG = 'S'"),
                                               {fornecedor, idEmpresa}); });
}

int TDados::DiasAtraso(int carencia, const QDate& referencia, const QDate& vencimento)
{
    if (!referencia.isValid() || !vencimento.isValid())
        return 0;
    if (vencimento.addDays(carencia) >= referencia)
        return 0;
    // The grace days only decide whether interest is due; once due, it counts from the due date.
    return static_cast<int>(vencimento.daysTo(referencia));
}

Currency TDados::CalculaJuros(const QDate& vencimento, const QDate& hoje)
{
    const int carencia = campoDaEmpresa(*this, QStringLiteral("CARENCIA_JUROS")).toInt();
    const Currency jurosDia = dinheiroDe(campoDaEmpresa(*this, QStringLiteral("JUROS_DIA")));
    return jurosDia * DiasAtraso(carencia, hoje, vencimento);
}

Currency TDados::CalculaJuros()
{
    Dataset& cr = qry(QStringLiteral("qryCR"));
    if (!cr.ativo() || cr.vazio() || cr.eof())
        return {};
    return CalculaJuros(cr.valor(QStringLiteral("DTVENCIMENTO")).toDate());
}

QString TDados::GetParcelas(int venda)
{
    QSqlQuery q = Conexao.executar(QStringLiteral("SELECT CR.DTVENCIMENTO, CR.VALOR FROM CRECEBER CR "
                                                  "WHERE CR.FK_VENDA = ? ORDER BY CR.CODIGO"),
                                   {venda});
    QString r;
    while (q.next()) {
        const QDate vencimento = q.value(0).toDate();
        // "0.00": no thousands grouping, the Brazilian decimal comma.
        const QString valor = dinheiroDe(q.value(1)).toString(2).replace(u'.', u',');
        r += u' ' + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + valor;
    }
    return r.trimmed();
}

int TDados::BuscaIntervalo(const QString& tipo)
{
    return Conexao
        .valor(QStringLiteral("SELECT FIRST 1 INTERVALO FROM FORMA_PAGAMENTO WHERE TIPO = ? ORDER BY CODIGO"), {tipo})
        .toInt();
}

bool TDados::AjustaPreco(int produto, int compra, Currency precoVenda, Currency custo)
{
    try {
        QSqlQuery q = Conexao.executar(QStringLiteral("SELECT PERC_CUSTO FROM PRODUTO WHERE CODIGO = ?"), {produto});
        if (!q.next())
            return false;
        const Currency percCusto = dinheiroDe(q.value(0));
        q.finish();
        // Everything is worked out before the one write: a refusal leaves the product, and the
        // caller's transaction, untouched.
        const Currency prCusto = SimpleRoundTo(custo, 2);
        // cost x expenses / 100 + cost = cost x (100 + expenses) / 100, rounded once.
        const Currency prCusto2 = dividir(multiplicar(prCusto, percCusto + Currency::fromInt(100), Arredondamento::MeioParaCima, 4),
                                          qint64(100), Arredondamento::MeioParaCima, 2);
        const Currency prVenda = SimpleRoundTo(precoVenda, 2);
        if (prCusto2.isZero())
            return false;
        // MARGEM is a floating-point percentage column; the ratio is computed from the exact prices.
        const double margem = (prVenda.toDouble() / prCusto2.toDouble() - 1.0) * 100.0;
        Conexao.executar(QStringLiteral("UPDATE PRODUTO SET PR_CUSTO = CAST(? AS NUMERIC(18,2)), PR_CUSTO2 = CAST(? AS NUMERIC(18,2)), "
                                        "DATA_PRECO = CASE WHEN PR_VENDA IS DISTINCT FROM CAST(? AS NUMERIC(18,2)) "
                                        "THEN CURRENT_DATE ELSE DATA_PRECO END, "
                                        "PR_VENDA = CAST(? AS NUMERIC(18,2)), MARGEM = ?, ULT_COMPRA = ? WHERE CODIGO = ?"),
                         {prCusto.toString(2), prCusto2.toString(2), prVenda.toString(2), prVenda.toString(2), margem,
                          compra, produto});
        return true;
    } catch (const Erro&) {
        return false;
    } catch (const ErroBanco&) {
        // One statement: a failure wrote nothing, and the caller's transaction stays usable.
        return false;
    }
}

void TDados::AlteraDataPreco(int produto)
{
    Conexao.emTransacao([&] {
        Conexao.executar(QStringLiteral("UPDATE PRODUTO SET DATA_PRECO = CURRENT_DATE WHERE CODIGO = ?"), {produto});
    });
}

void TDados::estornaserial(int serial)
{
    Conexao.emTransacao([&] {
        Conexao.executar(QStringLiteral("UPDATE PRODUTO_SERIAL SET DOC_SAIDA = NULL, SITUACAO = NULL, DATA_BAIXA = NULL "
                                        "WHERE CODIGO = ?"),
                         {serial});
    });
}

} // namespace quorel
