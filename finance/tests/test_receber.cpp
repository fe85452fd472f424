// The receivable register on a real database: the save checks, monthly copies and their due
// dates, slip numbers only for slips, edits of open receivables.
#include "finance/receber.h"
#include "finance/tests/ambiente_financeiro.h"

#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::CadReceberLogica;
using financeiro::vencimentoCopia;

// Checks how a receivable is registered, from the due-date rule for monthly copies to the rows
// that a save leaves in CRECEBER. CadReceberLogica is started with novo for a new receivable or
// alterar for a stored one; its fields are then set directly and gravar checks and writes them.
// gravar returns false and leaves a message in dialogos when a check fails, and gravados gives the
// keys of the rows written, the first instalment's at the front.
TEST(VencimentoCopia, DiaDoMesSeguinteOuUltimoDia)
{
    struct Caso {
        QDate primeiro;
        QList<QDate> copias;
    } casos[] = {
        {QDate(2026, 1, 31), {QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}},
        // February takes the 28th, in a leap year too.
        {QDate(2024, 1, 30), {QDate(2024, 2, 28), QDate(2024, 3, 30), QDate(2024, 4, 30)}},
        {QDate(2025, 12, 15), {QDate(2026, 1, 15), QDate(2026, 2, 15)}},
        {QDate(2026, 3, 29), {QDate(2026, 4, 29), QDate(2026, 5, 29)}},
    };
    for (const Caso& c : casos) {
        QDate anterior = c.primeiro;
        for (const QDate& esperada : c.copias) {
            // Each copy is dated from the one before it, but the day wanted is always that of the
            // first instalment. From 31 January the copy falls on 28 February and the next returns
            // to 31 March; taking the day from the previous copy would keep it at 28 from then on.
            const QDate v = vencimentoCopia(anterior, c.primeiro.day());
            EXPECT_EQ(v, esperada) << c.primeiro.toString(Qt::ISODate).toStdString();
            anterior = v;
        }
    }
}

class Receber : public AmbienteFinanceiro {
protected:
    // Gives a receivable that passes the save checks, so a test changes only what it is about. The
    // due date is a 31st so that copies have to deal with shorter months.
    CadReceberLogica novo(const char* tipo, int parcelas = 1)
    {
        CadReceberLogica r(dados, dialogos);
        r.novo(QDate(2026, 1, 10));
        r.tipo = QString::fromLatin1(tipo);
        r.doc = QStringLiteral("NF 123");
        r.cliente = 20;
        r.vencimento = QDate(2026, 1, 31);
        r.historico = QStringLiteral("SERVICO");
        r.valor = *Currency::parse(QStringLiteral("150.50"));
        r.parcelas = parcelas;
        return r;
    }
};

// Each step expects one refusal and then mends just that field, so the next save must stop at the
// following check. The same object is used throughout: a refused save keeps what was already
// filled in.
TEST_F(Receber, ChecagensEmOrdem)
{
    CadReceberLogica r(dados, dialogos);
    r.novo();
    // The pairs stand in the order of the checks; moving one makes its message come up at the
    // wrong step.
    const std::pair<const char*, std::function<void()>> passos[] = {
        {"Digite o Cliente!", [&] { r.cliente = 20; }},
        {"Digite o Documento!", [&] { r.doc = QStringLiteral("1"); }},
        {"Digite a data de vencimento!", [&] { r.vencimento = QDate(2026, 5, 1); }},
        {"Digite o Valor!", [&] { r.valor = Currency::fromInt(1); }},
    };
    for (const auto& [mensagem, corrigir] : passos) {
        EXPECT_FALSE(r.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(mensagem));
        corrigir();
    }
    EXPECT_TRUE(r.gravar());
}

// The value is copied, not divided: four instalments of 150.50 put 602.00 on the customer's
// account.
TEST_F(Receber, QuatroParcelasCopiamOValorComVencimentosMensais)
{
    CadReceberLogica r = novo("T", 4);
    ASSERT_TRUE(r.gravar(QDate(2026, 1, 10))) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_EQ(r.gravados().size(), 4);
    QSqlQuery q = dados.Conexao.executar(QStringLiteral(
        "SELECT DTVENCIMENTO, VALOR, VL_RESTANTE, TIPO, SITUACAO, DOC, FKCLIENTE, HISTORICO, REMESSA, REMESSA_REENVIAR, NBOLETO, "
        "FKEMPRESA, DATA, COALESCE(FK_VENDA, 0) FROM CRECEBER ORDER BY CODIGO"));
    const QList<QDate> vencimentos {QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)};
    for (const QDate& v : vencimentos) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDate(), v);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 150.50);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 150.50);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("T"));
        EXPECT_EQ(q.value(4).toString().trimmed(), QStringLiteral("A"));
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("NF 123"));
        EXPECT_EQ(q.value(6).toInt(), 20);
        EXPECT_EQ(q.value(7).toString(), QStringLiteral("SERVICO"));
        // REMESSA is N and REMESSA_REENVIAR is S on a new row, whatever its type; the slip test
        // below finds the same pair.
        EXPECT_EQ(QString(q.value(8).toString().trimmed() + q.value(9).toString().trimmed()), QStringLiteral("NS"));
        EXPECT_TRUE(q.value(10).isNull());
        EXPECT_EQ(q.value(11).toInt(), 1);
        EXPECT_EQ(q.value(12).toDate(), QDate(2026, 1, 10));
        EXPECT_EQ(q.value(13).toInt(), 0);
    }
    // No fifth row: the count of four includes the first instalment.
    EXPECT_FALSE(q.next());
}

TEST_F(Receber, SoOBoletoRecebeNumeroDeBoleto)
{
    // NUMERO_BOLETO holds the number the next slip takes, so the first one gets 500 itself and not
    // 501.
    sql("INSERT INTO CBR_CONFIG (ID_EMPRESA, NUMERO_BOLETO) VALUES (1, 500)");
    // A cheque typed by hand stays a cheque, without a slip number.
    CadReceberLogica cheque = novo("C", 2);
    ASSERT_TRUE(cheque.gravar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE TIPO = 'C' AND NBOLETO IS NULL"), 2);
    // A slip gets the next number before it is written; its copies get theirs when printed.
    CadReceberLogica boleto = novo("B", 2);
    ASSERT_TRUE(boleto.gravar());
    const int primeiro = boleto.gravados().first();
    EXPECT_EQ(contar("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = ?", {primeiro}), 500);
    EXPECT_EQ(texto("SELECT TIPO || REMESSA || REMESSA_REENVIAR FROM CRECEBER WHERE CODIGO = ?", {primeiro}), QStringLiteral("BNS"));
    // The copy is already of type B but has no number yet.
    EXPECT_TRUE(valor("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = ?", {boleto.gravados().last()}).isNull());
    EXPECT_EQ(texto("SELECT TIPO FROM CRECEBER WHERE CODIGO = ?", {boleto.gravados().last()}), QStringLiteral("B"));
}

// An edit recomputes the balance from what was already received, and a slip that had gone out in a
// remittance is queued again.
TEST_F(Receber, AlteracaoRecalculaSaldoERecolocaBoletoNaRemessa)
{
    sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, VRECEBIDO, VL_RESTANTE, SITUACAO, FKEMPRESA, TIPO, "
        "NBOLETO, REMESSA, REMESSA_REENVIAR, ID_CBR_REMESSA_UUID) VALUES (7, '2026-01-05', 20, 'X', 100, '2026-02-05', 30, 70, 'A', 1, "
        "'B', 900, 'S', 'N', 'ABC')");
    CadReceberLogica r(dados, dialogos);
    ASSERT_TRUE(r.alterar(7));
    EXPECT_TRUE(r.parcelasSomenteLeitura());
    r.valor = Currency::fromInt(120);
    r.parcelas = 3; // read-only on an edit: no copies
    ASSERT_TRUE(r.gravar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER"), 1);
    // 120 less the 30 already received; the old balance was 70.
    EXPECT_EQ(dinheiro("SELECT VL_RESTANTE FROM CRECEBER WHERE CODIGO = 7"), QStringLiteral("90.00"));
    // The slip keeps its number, 900. REMESSA goes from S back to N, REMESSA_REENVIAR from N to S,
    // and the link to the old remittance is emptied, shown here as a dash.
    EXPECT_EQ(texto("SELECT NBOLETO || REMESSA || REMESSA_REENVIAR || COALESCE(ID_CBR_REMESSA_UUID, '-') FROM CRECEBER"),
              QStringLiteral("900NS-"));

    // A receivable of a sale keeps its value and customer.
    sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, VRECEBIDO, VL_RESTANTE, SITUACAO, FKEMPRESA, TIPO, "
        "FK_VENDA) VALUES (8, '2026-01-05', 20, '55/1', 40, '2026-02-05', 0, 40, 'A', 1, 'T', 55)");
    CadReceberLogica v(dados, dialogos);
    ASSERT_TRUE(v.alterar(8));
    EXPECT_TRUE(v.valorSomenteLeitura());
    // Value and customer are set past the read-only state on purpose: the save itself must drop
    // them and still store the new history.
    v.valor = Currency::fromInt(1);
    v.cliente = 21;
    v.historico = QStringLiteral("AJUSTADO");
    ASSERT_TRUE(v.gravar());
    EXPECT_EQ(texto("SELECT FKCLIENTE || ' ' || VALOR || ' ' || HISTORICO FROM CRECEBER WHERE CODIGO = 8"),
              QStringLiteral("20 40.00 AJUSTADO"));
}

} // namespace
} // namespace quorel::teste
