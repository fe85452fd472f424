/*
 * Keeps the receivables and the cash-book row of one NF-e in step with its header. The header row
 * supplies the totals, the client, the linked sale and the payment indicator, and gerarParcelas
 * turns them into CRECEBER rows and the header's cash part. ChecaParcela then compares those rows
 * with the header total, and boletos prints slips only after that comparison passes. GeraCaixa
 * stands apart from the class and writes a single CAIXA row, whose presence makes gerarParcelas
 * refuse to run. Most queries also filter by the current company.
 */
#include "desks/nfe/financeiro_nfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "finance/cobranca.h"

#include <QFile>
#include <QSqlQuery>
#include <QTime>

namespace quorel::issuing {

namespace {

// Filled by position from the SELECT in cabecalhoFinanceiro, so the order of the fields and the
// order of the selected columns must change together.
struct CabecalhoFinanceiro {
    QString numero;
    int cliente = 0;
    // 0 when the note carries no sale, because the query turns NULL into 0.
    int fkVenda = 0;
    // NULL in the table also arrives as 0, the value for which gerarParcelas refuses instalments.
    int indPag = 0;
    Currency subtotal, total;
};

// Reads the note of the current company only. A code that belongs to another company gives no row
// and throws just like an unknown one, so callers never see a half-filled header.
CabecalhoFinanceiro cabecalhoFinanceiro(TDados& dados, int nfe)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO, ID_CLIENTE, COALESCE(FKVENDA, 0), COALESCE(INDPAG, 0), COALESCE(SUBTOTAL, 0), COALESCE(TOTAL, 0) "
                       "FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {nfe, dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    return {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), dinheiroDe(q.value(4)),
            dinheiroDe(q.value(5))};
}

} // namespace

bool ExisteCaixa(TDados& dados, int nfe)
{
    return !dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CAIXA WHERE FK_NFE = ?"), {nfe}).isNull();
}

void GeraCaixa(TDados& dados, int nfe)
{
    // The existence test and the insert share this transaction. The early exit commits as well, so
    // both normal ways out close it explicitly.
    Transacao t(dados.Conexao);
    if (ExisteCaixa(dados, nfe)) {
        t.commit();
        return;
    }
    // The person and the company are LEFT JOINs, so a note whose client is missing still yields
    // its row. The description then simply ends without a name.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT N.NUMERO, COALESCE(N.DINHEIRO, 0), P.RAZAO, E.ID_PLANO_VENDA, E.ID_CAIXA_GERAL, E.COD_FPG_DINHEIRO "
                       "FROM NFE_MASTER N LEFT JOIN PESSOA P ON P.CODIGO = N.ID_CLIENTE LEFT JOIN EMPRESA E ON E.CODIGO = N.FKEMPRESA "
                       "WHERE N.CODIGO = ? AND N.FKEMPRESA = ?"),
        {nfe, dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    const QString numero = q.value(0).toString();
    // Cut to 100 characters after the name is added, so a long name loses its tail while the note
    // number at the front survives. Note 123 of client ACME gives "NFe Nº 123 ACME".
    const QString historico = QString(QStringLiteral("NFe Nº ") + numero + u' ' + q.value(2).toString()).left(100);
    // The values follow the placeholders of the INSERT below, not its column list, which also
    // holds literals. ID_CAIXA_GERAL appears twice on purpose of position: once for FKCONTA and
    // once for FK_CARTAO.
    const QVariantList p {dados.Numerador(QStringLiteral("CAIXA")),
                          QDate::currentDate(),
                          QTime::currentTime(),
                          dados.idEmpresa,
                          numero,
                          historico,
                          dinheiroDe(q.value(1)).toString(2),
                          dados.idUsuario,
                          q.value(3),
                          q.value(4),
                          q.value(4),
                          q.value(5),
                          nfe};
    // The values were copied into the list above, so the cursor can be closed before the insert
    // runs.
    q.finish();
    dados.Conexao.executar(
        QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, EMPRESA, DOC, TIPO_MOVIMENTO, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, "
                       "FKPLANO, FKCONTA, FK_CARTAO, FPG, ECARTAO, FK_NFE, TRANSFERENCIA) "
                       "VALUES (?, ?, ?, ?, ?, 'CC', ?, CAST(? AS NUMERIC(18,2)), 0, ?, ?, ?, ?, ?, 'C', ?, 0)"),
        p);
    t.commit();
}

FinanceiroNFe::FinanceiroNFe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Ordered by CODIGO, so the grid, the sum in ChecaParcela and the slips in boletos all take the
// instalments in the same sequence. A note without instalments gives an empty list, not an error.
QList<ParcelaNFe> FinanceiroNFe::parcelas(int nfe)
{
    QList<ParcelaNFe> r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DOC, DTVENCIMENTO, VALOR FROM CRECEBER WHERE FK_NFE = ? AND FKEMPRESA = ? ORDER BY CODIGO"),
        {nfe, m_dados.idEmpresa});
    while (q.next())
        r << ParcelaNFe {q.value(0).toInt(), q.value(1).toString(), q.value(2).toDate(), dinheiroDe(q.value(3))};
    return r;
}

// Works in two stages. First come checks that only read and may refuse with a message, then one
// transaction that replaces everything. Nothing is written before the user has confirmed and the
// typed number has been accepted, so a false return leaves the old instalments as they were.
bool FinanceiroNFe::gerarParcelas(int nfe, const QString& quantidade, const QDate& hoje)
{
    Conexao& c = m_dados.Conexao;
    const CabecalhoFinanceiro cab = cabecalhoFinanceiro(m_dados, nfe);
    // Shows the warning and yields false, so every refusal below is a single return statement.
    const auto recusar = [this](const QString& texto) {
        m_dialogos.mensagem(texto, Dialogos::Tipo::Aviso);
        return false;
    };
    if (cab.subtotal == Currency())
        return recusar(QStringLiteral("Informe o valor da nota!"));
    if (ExisteCaixa(m_dados, nfe))
        return recusar(QStringLiteral("Já existe lançamento no caixa!"));
    if (!c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CRECEBER WHERE FK_VENDA = ? AND FKEMPRESA = ?"), {cab.fkVenda, m_dados.idEmpresa})
             .isNull())
        return recusar(QStringLiteral("Operação não permitida!\r\nConta gerada pela Venda nº") + QString::number(cab.fkVenda));
    if (cab.indPag == 0)
        return recusar(QStringLiteral("Forma de pagamento selecionada não permite gerar parcelas!\r\n"
                                      "Escolha À PRAZO em \"Forma de Pgto\" no cabeçalho da nota."));
    // Replacing an instalment that was paid would lose the payment.
    if (!c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CRECEBER WHERE FK_NFE = ? AND FKEMPRESA = ? "
                                "AND (COALESCE(VRECEBIDO, 0) > 0 OR COALESCE(SITUACAO, 'A') <> 'A')"),
                 {nfe, m_dados.idEmpresa})
             .isNull())
        return recusar(QStringLiteral("Operação não permitida!\r\nExistem parcelas desta nota já recebidas."));
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Gerar Parcelas?")))
        return false;
    const QString texto = quantidade.trimmed();
    bool ok = true;
    // Empty text means one instalment. Text that is not an integer clears ok and leaves n at 0,
    // which is why ok is tested before the separate message for a typed 0. The upper limit of 999
    // also matches the three-digit suffix of DOC.
    const int n = texto.isEmpty() ? 1 : texto.toInt(&ok);
    if (!ok || n < 0 || n > 999)
        return recusar(QStringLiteral("Número de parcelas inválido: \"%1\".").arg(texto));
    if (n == 0)
        return recusar(QStringLiteral("Digite o numero de parcelas "));

    // The rounded share of each instalment. With a total of 100.00 and n = 3 it is 33.33; the
    // first instalment becomes 100.00 - 66.66 = 33.34, and the sum is again exactly 100.00.
    const Currency valor = dividir(cab.total, n, Arredondamento::MeioParaCima, 2);
    QStringList arquivosRemessa;
    c.emTransacao([&] {
        // The list lives outside the body, so it is emptied here to hold only the files found by
        // the current run of the body.
        arquivosRemessa.clear();
        // Every replaced instalment's remittance is cancelled, not only the first's.
        QSqlQuery r = c.executar(QStringLiteral("SELECT DISTINCT ID_CBR_REMESSA_UUID, REMESSA_ARQUIVO FROM CRECEBER WHERE FK_NFE = ? "
                                                "AND FKEMPRESA = ? AND ID_CBR_REMESSA_UUID IS NOT NULL"),
                                 {nfe, m_dados.idEmpresa});
        // The remittances are collected before any is cancelled: the cursor is closed first, and
        // the DELETE further down removes the very rows that name them.
        QList<QPair<QString, QString>> remessas;
        while (r.next())
            remessas << qMakePair(r.value(0).toString(), r.value(1).toString());
        r.finish();
        for (const auto& [id, arquivo] : remessas) {
            m_dados.DeletaRemessa(QString(), id);
            if (!arquivo.trimmed().isEmpty())
                arquivosRemessa << arquivo;
        }
        c.executar(QStringLiteral("DELETE FROM CRECEBER WHERE FK_NFE = ? AND FKEMPRESA = ?"), {nfe, m_dados.idEmpresa});
        c.executar(QStringLiteral("DELETE FROM CAIXA WHERE FK_NFE = ?"), {nfe});
        QSqlQuery f = c.executar(QStringLiteral("SELECT FIRST 1 CODIGO, COALESCE(INTERVALO, 0) FROM FORMA_PAGAMENTO WHERE TIPO = 'F' ORDER BY CODIGO"));
        // Without a payment form of type 'F' the instalments get a NULL FPG_VENDA and an interval
        // of 0, which makes them all due on hoje.
        const QVariant fpg = f.next() ? f.value(0) : QVariant();
        const int intervalo = fpg.isNull() ? 0 : f.value(1).toInt();
        f.finish();
        // Reserves all n keys in one call. The loop counts from 1, hence the i - 1 when a key is
        // taken.
        const QList<int> chaves = m_dados.Numeradores(QStringLiteral("CRECEBER"), n);
        Currency soma;
        for (int i = 1; i <= n; ++i) {
            // The first instalment takes what the division leaves over.
            const Currency v = i == 1 ? cab.total - valor * (n - 1) : valor;
            soma += v;
            // VALOR and VL_RESTANTE start equal because nothing has been received yet. Instalment
            // 2 of note 1234 gets DOC "1234/002", and with an interval of 30 it falls due 60 days
            // after hoje.
            c.executar(QStringLiteral("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, DTVENCIMENTO, VALOR, HISTORICO, DESCONTO, JUROS, "
                                      "VRECEBIDO, VL_RESTANTE, FPG_VENDA, SITUACAO, REMESSA, REMESSA_REENVIAR, TIPO, CARTAO, FKEMPRESA, FK_NFE) "
                                      "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, 0, 0, 0, CAST(? AS NUMERIC(18,2)), ?, 'A', 'N', 'S', "
                                      "'T', 'F', ?, ?)"),
                       {chaves.at(i - 1), hoje, cab.cliente > 0 ? QVariant(cab.cliente) : QVariant(),
                        QString(cab.numero + u'/' + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))).left(15), hoje.addDays(qint64(intervalo) * i),
                        v.toString(2), QString(QStringLiteral("REF. NFe Nº") + cab.numero).left(50), v.toString(2), fpg, m_dados.idEmpresa, nfe});
        }
        // The first instalment absorbs the rounding difference, so soma equals the total and the
        // cash part is written as zero, replacing whatever the header held.
        const Currency dinheiro = soma > Currency() ? cab.total - soma : Currency();
        c.executar(QStringLiteral("UPDATE NFE_MASTER SET DINHEIRO = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ? AND FKEMPRESA = ?"),
                   {dinheiro.toString(2), nfe, m_dados.idEmpresa});
    });
    // The remittance files go once the cancellation is stored.
    for (const QString& a : arquivosRemessa)
        if (QFile::exists(a))
            QFile::remove(a);
    return true;
}

// The outstanding amount is recomputed from the new value less what was already received: a new
// value of 100.00 with 30.00 received leaves 70.00. The other instalments are not adjusted, so the
// sum may stop matching the note until ChecaParcela is asked.
void FinanceiroNFe::alterarParcela(int codigo, const QDate& vencimento, Currency valor)
{
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET DTVENCIMENTO = ?, VALOR = CAST(? AS NUMERIC(18,2)), "
                                            "VL_RESTANTE = CAST(? AS NUMERIC(18,2)) - COALESCE(VRECEBIDO, 0) WHERE CODIGO = ? AND FKEMPRESA = ?"),
                             {vencimento, SimpleRoundTo(valor, 2).toString(2), SimpleRoundTo(valor, 2).toString(2), codigo, m_dados.idEmpresa});
    t.commit();
}

bool FinanceiroNFe::ChecaParcela(int nfe)
{
    const QList<ParcelaNFe> ps = parcelas(nfe);
    if (ps.isEmpty())
        return true;
    Currency soma;
    for (const ParcelaNFe& p : ps)
        soma += p.valor;
    // Only the sum is rounded before the comparison, which is exact: instalments of 33.34, 33.33
    // and 33.33 pass for a total of 100.00, while a difference of 0.01 fails.
    if (SimpleRoundTo(soma, 2) == cabecalhoFinanceiro(m_dados, nfe).total)
        return true;
    m_dialogos.mensagem(QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!"), Dialogos::Tipo::Aviso);
    return false;
}

// Returns 0 for each refusal, after a message. ChecaParcela accepts a note with no instalments, so
// the empty list needs its own test further down.
int FinanceiroNFe::boletos(int nfe)
{
    if (!ChecaParcela(nfe))
        return 0;
    const CabecalhoFinanceiro cab = cabecalhoFinanceiro(m_dados, nfe);
    if (cab.subtotal == Currency()) {
        m_dialogos.mensagem(QStringLiteral("Informe o valor da nota!"), Dialogos::Tipo::Aviso);
        return 0;
    }
    QList<int> receber;
    for (const ParcelaNFe& p : parcelas(nfe))
        receber << p.codigo;
    if (receber.isEmpty()) {
        // The slips are those of the note's instalments: say how to make them.
        m_dialogos.mensagem(QStringLiteral("Não existem parcelas desta nota para gerar boleto!\r\n"
                                           "Escolha À PRAZO em \"Forma de Pgto\", informe as Parcelas e clique em Gerar."),
                            Dialogos::Tipo::Aviso);
        return 0;
    }
    financeiro::ImpressaoBoletos impressao(m_dados, m_dialogos);
    impressao.numeroDocumento = cab.numero;
    // A hook is handed over only when it was set; otherwise the printing object keeps its own
    // behaviour.
    if (mostrarBoletos)
        impressao.mostrar = mostrarBoletos;
    if (enviarBoletos)
        impressao.enviarEmail = enviarBoletos;
    return impressao.imprimir(receber);
}

} // namespace quorel::issuing
