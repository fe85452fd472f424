// The settlement core on both sides' tables: a receivable and a payable recomputed from their
// payments by the same code, a reversal, the threshold, and a payment's cash-book rows (money in
// for a receipt, money out for a payment; the history cut to its column).
#include "finance/receivables/liquidacao.h"
#include "finance/tests/ambiente_receber.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using namespace financeiro;

// Checks the shared settlement code, first as a plain function and then on the database.
// situacaoPorRestante turns the amount left into a state letter; recalcularTitulo and
// recalcularEstorno work out a title's totals from its payments, store them on the title and
// return them; linhasCaixa builds the cash-book rows and gravarCaixa writes them. A
// DescricaoTitulos carries the table and column names, so one code path serves receivables and
// payables. The recalculations and the cash-book write run inside emTransacao.
TEST(Quitacao, LimiarDeUmCentavoNasDuasRegras)
{
    // 0.0149 tells the two rules apart: at two places it rounds to 0.01 and counts as settled (T),
    // while the three-place rule still leaves it partial (P). 0.0109 is T under both, so the
    // three-place rule does not round it up to 0.011 and hold that against one cent. An overpaid
    // title, at -0.05, is settled too.
    const struct {
        const char* restante;
        const char* duas;
        const char* tres;
    } casos[] = {
        {"0", "T", "T"},
        {"0.01", "T", "T"},
        {"0.0149", "T", "P"},
        {"0.015", "P", "P"},
        {"0.0109", "T", "T"},
        {"0.02", "P", "P"},
        {"-0.05", "T", "T"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(situacaoPorRestante(din(c.restante), Quitacao::DuasCasas), QString::fromLatin1(c.duas)) << c.restante;
        EXPECT_EQ(situacaoPorRestante(din(c.restante), Quitacao::TresCasas), QString::fromLatin1(c.tres)) << c.restante;
    }
}

class Liquidacao : public AmbienteReceber { };

// Each side gets two payments and then loses them one at a time, so its title goes from T to P to
// A.
TEST_F(Liquidacao, ReceberEPagarRecalculadosPeloMesmoNucleo)
{
    receber(1, "100.00", QDate::currentDate());
    sql("INSERT INTO CPAGAR (CODIGO, FKFORNECE, FKEMPRESA, VALOR, VLPAGO, JUROS, DESCONTO, VL_RESTANTE, SITUACAO) "
        "VALUES (1, 21, 1, 100, 0, 0, 0, 100, 'A')");
    const QDate d1(2026, 3, 2), d2(2026, 3, 9);
    for (const DescricaoTitulos* d : {&descricaoReceber(), &descricaoPagar()}) {
        SCOPED_TRACE(d->titulos.toStdString());
        // Takes 40 off the title: 42 received less 2 of interest, which does not pay the
        // principal.
        sql(QStringLiteral("INSERT INTO %1 (CODIGO, %2, DATA, VALOR_PARCELA, JUROS, DESCONTO, VALOR_RECEBIDO, FKKEMPRESA) "
                           "VALUES (1, 1, ?, 100, 2, 0, 42, 1)")
                .arg(d->baixas, d->baixaTitulo)
                .toUtf8()
                .constData(),
            {d1});
        // Takes off 59.99, the 54.99 received plus 5 of discount. One cent of the 100 is left,
        // just inside the threshold, so the title closes.
        sql(QStringLiteral("INSERT INTO %1 (CODIGO, %2, DATA, VALOR_PARCELA, JUROS, DESCONTO, VALOR_RECEBIDO, FKKEMPRESA) "
                           "VALUES (2, 1, ?, 60, 0, 5, 54.99, 1)")
                .arg(d->baixas, d->baixaTitulo)
                .toUtf8()
                .constData(),
            {d2});
        TotaisTitulo t;
        dados.Conexao.emTransacao([&] { t = recalcularTitulo(dados, *d, 1, d2); });
        EXPECT_EQ(t.pago, din("96.99"));
        EXPECT_EQ(t.restante, din("0.01")); // 100 - (96.99 - 2 + 5)
        EXPECT_EQ(t.situacao, QStringLiteral("T"));
        const QString linha = QStringLiteral("SELECT %1, VL_RESTANTE, SITUACAO, %2, JUROS, DESCONTO FROM %3 WHERE CODIGO = 1")
                                  .arg(d->pago, d->dataBaixa, d->titulos);
        QSqlQuery q = dados.Conexao.executar(linha);
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 96.99);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0.01);
        EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("T"));
        EXPECT_EQ(q.value(3).toDate(), d2);
        EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.0);
        EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 5.0);
        // Ends the open read of the title before its payments are deleted and the same row is
        // updated again.
        q.finish();

        // Taking the second payment away: 'P' again, the payment date cleared.
        sql(QStringLiteral("DELETE FROM %1 WHERE CODIGO = 2").arg(d->baixas).toUtf8().constData());
        // The reversal works from the payments still there: 100 - (42 - 2) leaves 60.
        dados.Conexao.emTransacao([&] { t = recalcularEstorno(dados, *d, 1); });
        EXPECT_EQ(t.situacao, QStringLiteral("P"));
        EXPECT_EQ(t.restante, din("60.00"));
        EXPECT_TRUE(valor(QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = 1").arg(d->dataBaixa, d->titulos).toUtf8().constData()).isNull());
        sql(QStringLiteral("DELETE FROM %1").arg(d->baixas).toUtf8().constData());
        dados.Conexao.emTransacao([&] { t = recalcularEstorno(dados, *d, 1); });
        EXPECT_EQ(t.situacao, QStringLiteral("A"));
    }
    // Another company's title is not touched.
    dados.idEmpresa = 2;
    // The title belongs to company 1, so changing the session's company is enough for the refusal.
    // Erro has to come out of emTransacao, not be swallowed by it.
    EXPECT_THROW(dados.Conexao.emTransacao([&] { recalcularTitulo(dados, descricaoReceber(), 1, d1); }), Erro);
}

TEST_F(Liquidacao, LinhasDoCaixaDeUmRecebimentoEDeUmPagamento)
{
    BaixaCaixa b;
    b.titulo = 8;
    b.baixa = 31;
    b.data = QDate(2026, 4, 1);
    b.valor = din("100");
    b.taxa = din("2.5");
    b.conta = 2;
    b.plano = 10;
    b.formaPagamento = 3;
    b.nome = QStringLiteral("JOSE DA SILVA");
    b.empresaTitulo = 1;
    b.empresa = 1;
    b.usuario = 7;
    b.planoTaxa = 13;
    const QList<LinhaCaixa> r = linhasCaixa(descricaoReceber(), b);
    // The fee gets a row of its own, money out, so the receipt keeps its full 100 and is not
    // netted to 97.50.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].doc, QStringLiteral("REC.8/31"));
    EXPECT_EQ(r[0].entrada, din("100"));
    EXPECT_EQ(r[1].saida, din("2.50"));
    EXPECT_EQ(r[1].historico, QStringLiteral("JOSE DA SILVA - TAXA CARTÃO"));
    b.lote = true;
    EXPECT_EQ(linhasCaixa(descricaoReceber(), b)[1].historico, QStringLiteral("TX CARTÃO-JOSE DA SILVA"));
    EXPECT_EQ(linhasCaixa(descricaoReceber(), b)[1].movimento, QStringLiteral("TC"));

    // A payment: money out, "PAG.", "PA", on CAIXA.FKPAGAR; written twice, it replaces its rows.
    b.lote = false;
    // With no fee there is no second row, so one row is expected below even after two writes.
    b.taxa = Currency();
    for (int vez = 0; vez < 2; ++vez)
        dados.Conexao.emTransacao([&] { gravarCaixa(dados, descricaoPagar(), b); });
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT DOC, ENTRADA, SAIDA, TIPO_MOVIMENTO, FKPAGAR, FKRECEBER FROM CAIXA"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("PAG.8/31"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 100.0);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("PA"));
    // The link is to the payment, 31, not to the title, 8.
    EXPECT_EQ(q.value(4).toInt(), 31);
    EXPECT_TRUE(q.value(5).isNull());
    EXPECT_FALSE(q.next());
}

} // namespace
} // namespace quorel::teste
