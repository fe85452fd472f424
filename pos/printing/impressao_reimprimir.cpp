/*
 * Finds stored NFC-e by issue period and sends a chosen one back to the printer. pesquisar turns
 * the two typed dates into a list of Nota; imprimir takes one of them, reads its XML, status and
 * tax amounts afresh from NFCE_MASTER and hands them to ImpressaoFiscal. Bad input and a missing
 * document are raised as Erro for the caller to show.
 */
#include "pos/printing/impressao_reimprimir.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "pos/printing/impressao.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

QDate lerData(const QString& texto)
{
    // Day, month and year must form a real date: "31/02/2024" is refused, and so is a field left
    // blank.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw Erro(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
    return d;
}

Currency dinheiro(const QVariant& v)
{
    // NULL and text that is not an amount both count as zero. The queries cast amounts to text, so
    // they do not pass through floating point.
    return v.isNull() ? Currency() : Currency::parse(v.toString().trimmed()).value_or(Currency());
}

} // namespace

ReimprimirLogica::ReimprimirLogica(TDados& dados, ImpressaoFiscal& fiscal)
    : m_dados(dados)
    , m_fiscal(fiscal)
{
}

QList<ReimprimirLogica::Nota> ReimprimirLogica::pesquisar(const QString& inicio, const QString& fim)
{
    // Both dates are checked before the query runs. A start later than the end raises nothing:
    // BETWEEN just finds no rows.
    const QDate d1 = lerData(inicio), d2 = lerData(fim);
    // The LEFT JOIN keeps NFC-e without a customer, whose name reads empty. CODIGO settles the
    // order of equal numbers.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VM.CODIGO, VM.NUMERO, VM.SERIE, VM.DATA_EMISSAO, P.RAZAO, CAST(VM.TOTAL AS VARCHAR(30)) "
                       "FROM NFCE_MASTER VM LEFT JOIN PESSOA P ON P.CODIGO = VM.ID_CLIENTE "
                       "WHERE (VM.DATA_EMISSAO BETWEEN ? AND ?) AND (VM.SITUACAO IN ('T', 'O')) "
                       "ORDER BY VM.NUMERO DESC, VM.CODIGO DESC"),
        {d1, d2});
    QList<Nota> r;
    while (q.next())
        r << Nota {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toDate(),
                   q.value(4).toString().trimmed(), dinheiro(q.value(5))};
    return r;
}

void ReimprimirLogica::imprimir(const Nota& nota)
{
    // Number 0 is what an unfilled Nota carries; the search below goes by codigo alone.
    if (nota.numero == 0)
        throw Erro(QStringLiteral("Informe o número da NFC-e"));
    // NULL plus a number is NULL in SQL, so each part of the federal amount is defaulted first:
    // 10.00 and NULL give 10.00, not zero.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT XML, SITUACAO, CAST(COALESCE(TRIB_FED, 0) + COALESCE(TRIB_IMP, 0) AS VARCHAR(30)), CAST(TRIB_MUN AS VARCHAR(30)), "
                       "CAST(TRIB_EST AS VARCHAR(30)) FROM NFCE_MASTER WHERE CODIGO = ?"),
        {nota.codigo});
    if (!q.next())
        throw Erro(QStringLiteral("NFC-e não encontrado!"));
    const QString xml = q.value(0).toString();
    const QString situacao = q.value(1).toString().trimmed();
    const Currency fed = dinheiro(q.value(2)), mun = dinheiro(q.value(3)), est = dinheiro(q.value(4));
    // The values are already copied out, so the result is released before the printing starts.
    q.finish();
    m_fiscal.ImprimirNFe(xml, situacao, QStringLiteral("NFCe"), fed, mun, est);
}

} // namespace quorel::pos
