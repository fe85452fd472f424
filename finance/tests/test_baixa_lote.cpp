// Batch receivable settlement: the spread as a table of cases (no database), then on a real
// database the opening with the company's interest, the field exits, the checks, the receipts
// with their batch, the receivables, the cash-book and card-fee rows, the cleared flags, the order
// by due date and the whole batch as one transaction.
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/liquidacao.h"
#include "finance/tests/ambiente_receber.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "testsupport/juizes_pdf.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::BaixaReceberLoteLogica;
using financeiro::distribuirLote;
using financeiro::ParteLote;
using financeiro::TituloLote;

// Codes 1 to 3 with 100.00 left on each, so 300.00 in all; the spread cases below rely on these
// totals.
QList<TituloLote> tresDeCem()
{
    return {{1, din("100")}, {2, din("100")}, {3, din("100")}};
}

// Pure calculation: interest is set aside from the amount paid, the rest fills the titles in list
// order, and the interest is shared in proportion to the parts. With 280 paid and 30 of interest,
// 250 goes to principal as 100, 100 and 50; 30 x 100 / 250 gives 12, 12 and 6, so the receipts are
// 112, 112 and 56.
TEST(DistribuicaoLote, ExemplosDoRecebimento)
{
    const struct {
        const char* nome;
        const char *pago, *juros, *perc;
        QList<QList<const char*>> partes; // parte, juros, desconto, valor
    } casos[] = {
        {"sem juros nem desconto", "250", "0", "0", {{"100", "0", "0", "100"}, {"100", "0", "0", "100"}, {"50", "0", "0", "50"}}},
        {"juros de 30", "280", "30", "0", {{"100", "12", "0", "112"}, {"100", "12", "0", "112"}, {"50", "6", "0", "56"}}},
        {"desconto de 10 %", "270", "0", "10", {{"100", "0", "10", "90"}, {"100", "0", "10", "90"}, {"100", "0", "10", "90"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QList<ParteLote> p = distribuirLote(tresDeCem(), din(c.pago), din(c.juros), din(c.perc));
        ASSERT_EQ(p.size(), c.partes.size());
        Currency soma;
        for (qsizetype i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].codigo, int(i + 1));
            EXPECT_EQ(p[i].parte, din(c.partes[i][0]));
            EXPECT_EQ(p[i].juros, din(c.partes[i][1]));
            EXPECT_EQ(p[i].desconto, din(c.partes[i][2]));
            EXPECT_EQ(p[i].valor, din(c.partes[i][3]));
            soma += p[i].valor;
        }
        EXPECT_EQ(soma, din(c.pago)) << "the receipts add up to what was paid";
    }
}

// A discount larger than what is left never makes the receipts add up to more than was paid, and
// no part goes above its title's remainder.
TEST(DistribuicaoLote, NuncaPagaMaisQueORecebidoNemAlemDoSaldo)
{
    // The last two rows put rounding under strain. Three times 33.33 is 99.99, and less 10 % it is
    // 89.991, so 89.99 is paid; a title of 0.07 beside one of 250 has a proportional share of the
    // interest far below a cent.
    const struct {
        QList<TituloLote> titulos;
        const char *pago, *juros, *perc;
    } casos[] = {
        {{{1, din("100")}, {2, din("100")}}, "60", "0", "50"},
        {tresDeCem(), "200", "0", "10"},
        {tresDeCem(), "215", "15", "20"},
        {{{1, din("33.33")}, {2, din("33.33")}, {3, din("33.33")}}, "89.99", "0", "10"},
        {{{1, din("0.07")}, {2, din("250")}}, "100", "3.33", "33.33"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.pago) + " " + c.perc);
        const QList<ParteLote> partes = distribuirLote(c.titulos, din(c.pago), din(c.juros), din(c.perc));
        Currency soma, jurosSoma;
        for (const ParteLote& p : partes) {
            const auto t = std::find_if(c.titulos.begin(), c.titulos.end(), [&](const TituloLote& x) { return x.codigo == p.codigo; });
            ASSERT_NE(t, c.titulos.end());
            EXPECT_LE(p.parte, t->restante);
            EXPECT_GE(p.desconto, Currency());
            EXPECT_EQ(p.valor, p.parte + p.juros - p.desconto);
            soma += p.valor;
            jurosSoma += p.juros;
        }
        // Only an upper bound for the total, as a discount may leave it below the payment, but the
        // interest has to be handed out to the last cent.
        EXPECT_LE(soma, din(c.pago));
        EXPECT_EQ(jurosSoma, din(c.juros));
    }
}

// The payment equals the interest: 5 - 5 leaves no principal to spread, and yet the interest must
// land somewhere. The first title gets a part of 0 carrying all 5, and the others get no part.
TEST(DistribuicaoLote, SoJurosVaoParaAPrimeira)
{
    const QList<ParteLote> p = distribuirLote(tresDeCem(), din("5"), din("5"), din("0"));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].codigo, 1);
    EXPECT_EQ(p[0].parte, din("0"));
    EXPECT_EQ(p[0].valor, din("5"));
}

// Batch settlement against the database. A test writes flagged receivables, lets preparar collect
// them, changes the fields and calls gravar; the helpers cover the first steps and the reading
// back.
class BaixaLote : public AmbienteReceber {
protected:
    // Three selected receivables of 100.00 of the customer, due in the order given.
    void tresSelecionadas(const QDate& vencimento = QDate::currentDate())
    {
        // Codes and due dates rise together, so settlement by due date runs 1, 2, 3; flag S marks
        // the row as selected.
        receber(1, "100.00", vencimento, 20, 1, "S");
        receber(2, "100.00", vencimento.addDays(1), 20, 1, "S");
        receber(3, "100.00", vencimento.addDays(2), 20, 1, "S");
    }
    // Fills two fields that gravar insists on, the plan and the payment method, and leaves the
    // account as preparar set it up. Failure is reported with EXPECT because ASSERT can't be used
    // in a function that returns a value.
    BaixaReceberLoteLogica preparado(int cliente = 20)
    {
        BaixaReceberLoteLogica l(dados, dialogos);
        EXPECT_TRUE(l.preparar(cliente)) << dialogos.mensagens().join(u'|').toStdString();
        l.plano = 10;
        l.formaPagamento = 1;
        return l;
    }
    // The receipts of the batch: receivable, part, interest, discount, received.
    QStringList recebimentosDoLote(int lote)
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT FKRECEBER, VALOR_PARCELA, JUROS, DESCONTO, VALOR_RECEBIDO "
                                                            "FROM CRRECEBIMENTO WHERE FKLOTE = ? ORDER BY CODIGO"),
                                             {lote});
        while (q.next())
            r << QStringLiteral("%1:%2/%3/%4/%5")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toDouble(), 0, 'f', 2)
                     .arg(q.value(2).toDouble(), 0, 'f', 2)
                     .arg(q.value(3).toDouble(), 0, 'f', 2)
                     .arg(q.value(4).toDouble(), 0, 'f', 2);
        return r;
    }
};

TEST_F(BaixaLote, TresExemplosGravados)
{
    const struct {
        const char* nome;
        std::function<void(BaixaReceberLoteLogica&)> preencher;
        QStringList recebimentos;
        QStringList situacoes;
        double fracaoDesconto = 0; // PERC_DESCONTO of every receipt: the batch's rate as a fraction
    } casos[] = {
        {"250 recebidos", [](BaixaReceberLoteLogica& l) { l.totalPago = din("250"); }, {"1:100.00/0.00/0.00/100.00", "2:100.00/0.00/0.00/100.00", "3:50.00/0.00/0.00/50.00"}, {"T", "T", "P"}},
        {"juros de 30", [](BaixaReceberLoteLogica& l) {
             // Goes through the field exit so the totals follow: 300 + 30 makes 330 due, and the
             // 280 paid leaves 50 of the third receivable open, hence its P.
             l.sairJurosValor(din("30"));
             l.totalPago = din("280");
         },
         {"1:100.00/12.00/0.00/112.00", "2:100.00/12.00/0.00/112.00", "3:50.00/6.00/0.00/56.00"},
         {"T", "T", "P"}},
        {"desconto de 10 %", [](BaixaReceberLoteLogica& l) {
             // 10 % of the 300 balance is 30, leaving 270 due; paying exactly that closes all
             // three.
             l.sairDescontoPerc(din("10"));
             EXPECT_EQ(l.descontoValor, din("30"));
             EXPECT_EQ(l.totalFinal, din("270"));
             l.totalPago = din("270");
         },
         {"1:100.00/0.00/10.00/90.00", "2:100.00/0.00/10.00/90.00", "3:100.00/0.00/10.00/90.00"},
         {"T", "T", "T"},
         0.10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases reuse codes 1 to 3, so the rows of the previous one go first. Batch headers
        // stay, which is why the batch checks below filter by l.codigo.
        sql("DELETE FROM CAIXA");
        sql("DELETE FROM CRRECEBIMENTO");
        sql("DELETE FROM CRECEBER");
        tresSelecionadas();
        BaixaReceberLoteLogica l = preparado();
        EXPECT_EQ(l.saldo, din("300"));
        c.preencher(l);
        ASSERT_TRUE(l.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(recebimentosDoLote(l.codigo), c.recebimentos);
        EXPECT_EQ((QStringList {situacao(1), situacao(2), situacao(3)}), c.situacoes);
        // Counts the receipts that differ, so 0 covers the whole batch; 10 % is stored as 0.10.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKLOTE = ? AND PERC_DESCONTO <> ?", {l.codigo, c.fracaoDesconto}), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO_LOTE WHERE CODIGO = ? AND FK_EMPRESA = 1 AND FK_USUARIO = 7", {l.codigo}), 1);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S'"), 0) << "the customer's flags are cleared";
        // One money row per receipt, "REC." + receivable + "/" + receipt.
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT C.DOC, R.FKRECEBER, R.CODIGO, C.ENTRADA, R.VALOR_RECEBIDO, C.TIPO_MOVIMENTO "
                                                            "FROM CAIXA C JOIN CRRECEBIMENTO R ON R.CODIGO = C.FKRECEBER ORDER BY C.CODIGO"));
        int linhas = 0;
        while (q.next()) {
            ++linhas;
            // CAIXA.FKRECEBER holds the receipt's code, not the receivable's, so the join is what
            // supplies both numbers of the document.
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("REC.%1/%2").arg(q.value(1).toInt()).arg(q.value(2).toInt()));
            EXPECT_DOUBLE_EQ(q.value(3).toDouble(), q.value(4).toDouble());
            EXPECT_EQ(q.value(5).toString(), QStringLiteral("RE"));
        }
        EXPECT_EQ(linhas, 3);
    }
}

TEST_F(BaixaLote, JurosDaEmpresaAbremEmNoveVirgulaZeroNove)
{
    // No grace days and 0.5 % a day: a receivable of 100.00 earns 0.50 per day overdue.
    empresaJuros(0, "0.5");
    tresSelecionadas(QDate::currentDate().addDays(-20)); // 20, 19 and 18 days: 10 + 9.5 + 9
    receber(4, "100.00", QDate::currentDate(), 20, 1, "N");
    BaixaReceberLoteLogica l = preparado();
    EXPECT_TRUE(l.jurosSomenteLeitura());
    EXPECT_EQ(l.saldo, din("300"));
    EXPECT_EQ(l.jurosValor, din("28.50"));
    EXPECT_EQ(l.totalComJuros, din("328.50"));
    EXPECT_EQ(l.jurosPerc, din("8.68")); // 100 - 300 / 328.5 x 100

    // Exactly 30 of interest on 300.
    sql("UPDATE CRECEBER SET DTVENCIMENTO = ? WHERE CODIGO IN (1, 2, 3)", {QDate::currentDate().addDays(-20)});
    // Prepared again because the due dates are read at opening; all three are now 20 days late, 3
    // x 10.00.
    BaixaReceberLoteLogica m = preparado();
    EXPECT_EQ(m.jurosValor, din("30"));
    EXPECT_EQ(m.totalComJuros, din("330"));
    EXPECT_EQ(m.jurosPerc, din("9.09"));
    // Passing through the percentage without changing it recomputes nothing.
    m.sairJurosPerc(din("9.09"));
    // A recomputation would show: 9.09 % of 300 is 27.27, not 30.
    EXPECT_EQ(m.jurosValor, din("30"));
    EXPECT_EQ(m.totalComJuros, din("330"));
    // A changed percentage is taken on the balance without interest.
    m.sairJurosPerc(din("9.1"));
    // The opening percentage is a share of the total with interest, 30 / 330, while this one
    // applies to the 300: 9.1 % gives 27.30.
    EXPECT_EQ(m.jurosValor, din("27.30"));
    EXPECT_EQ(m.totalComJuros, din("327.30"));
    EXPECT_EQ(m.totalFinal, din("327.30"));
}

// The first four mistakes are all present from the start, so the messages also prove which check
// comes first. Each step expects one message and then corrects only what it complained about,
// letting the next check speak.
TEST_F(BaixaLote, ChecagensEmOrdem)
{
    tresSelecionadas();
    BaixaReceberLoteLogica l(dados, dialogos);
    ASSERT_TRUE(l.preparar(20));
    l.conta = 0;
    l.sairJurosValor(din("30"));
    l.sairDescontoValor(din("80")); // due: 250
    const std::pair<const char*, std::function<void()>> passos[] = {
        {"Preencha Plano de Contas", [&] { l.plano = 10; }},
        {"Preencha Contas", [&] { l.conta = 1; }},
        {"Preencha Forma de Pagamento", [&] { l.formaPagamento = 1; }},
        {"Valor Recebido não pode ser maior que Valor à Receber!", [&] { l.totalPago = din("20"); }},
        {"Valor Recebido não pode ser menor que o Juros!", [&] {
             l.sairJurosValor(din("0"));
             l.totalPago = din("0");
         }},
        {"Informe o valor Pago!", [&] { l.totalPago = din("220"); }},
    };
    // Above the 250 due, 300 + 30 - 80. Later 20 falls below the interest of 30, and with interest
    // and payment at 0 the amount due becomes 220, which finally passes.
    l.totalPago = din("260");
    for (const auto& [mensagem, corrigir] : passos) {
        EXPECT_FALSE(l.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(mensagem));
        corrigir();
    }
    // None of the refused attempts may leave a batch row behind; checked before the final gravar
    // writes one.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO_LOTE"), 0);
    EXPECT_TRUE(l.gravar()) << dialogos.mensagens().join(u'|').toStdString();
}

// Flags count only for the current company: two are set, but one belongs to company 2, which
// leaves a single receivable, and preparar refuses.
TEST_F(BaixaLote, UmaSoSelecionadaPedeABaixaIndividual)
{
    receber(1, "100.00", QDate::currentDate(), 20, 1, "S");
    receber(2, "100.00", QDate::currentDate(), 20, 2, "S"); // another company's
    BaixaReceberLoteLogica l(dados, dialogos);
    EXPECT_FALSE(l.preparar(20));
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"));
}

TEST_F(BaixaLote, TaxaDoCartaoOrdemPorVencimentoEOutraEmpresaIntocada)
{
    // Keys run against the due dates: the money must reach the earliest due first.
    receber(5, "100.00", QDate::currentDate().addDays(10), 20, 1, "S");
    // Code 6 is due nine days before 5, so the 100 paid covers it completely and nothing reaches
    // 5.
    receber(6, "100.00", QDate::currentDate().addDays(1), 20, 1, "S");
    receber(7, "100.00", QDate::currentDate(), 20, 2, "S"); // another company keeps its flag
    BaixaReceberLoteLogica l = preparado();
    // Replaces the method set by preparado; 3 % of the 100 received becomes an outflow of 3.00 in
    // a second cash row.
    l.formaPagamento = 4; // TAXA 3
    l.totalPago = din("100");
    ASSERT_TRUE(l.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(recebimentosDoLote(l.codigo), QStringList {QStringLiteral("6:100.00/0.00/0.00/100.00")});
    EXPECT_EQ(situacao(6), QStringLiteral("T"));
    EXPECT_EQ(situacao(5), QStringLiteral("A"));
    EXPECT_EQ(texto("SELECT FLAG FROM CRECEBER WHERE CODIGO = 7"), QStringLiteral("S"));
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ENTRADA, SAIDA, TIPO_MOVIMENTO, HISTORICO, FKPLANO, ECARTAO, "
                                                        "TRANSFERENCIA, DT_CADASTRO FROM CAIXA ORDER BY CODIGO"));
    // The money row comes first, then the fee row of type TC, booked under plan 13 with the
    // customer's name; a third row would fail the last check.
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 100.0);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("RE"));
    EXPECT_TRUE(q.value(5).isNull()) << "a batch's money row leaves the card mark empty";
    EXPECT_TRUE(q.value(6).isNull());
    EXPECT_TRUE(q.value(7).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 3.0);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("TC"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("TX CARTÃO-JOSE DA SILVA"));
    EXPECT_EQ(q.value(4).toInt(), 13);
    EXPECT_EQ(q.value(5).toString().trimmed(), QStringLiteral("C"));
    EXPECT_FALSE(q.next());
}

TEST_F(BaixaLote, RecebimentoAnteriorMantemSuasLinhas)
{
    tresSelecionadas();
    // An earlier receipt of 40 with its own cash row. The receivable has to agree with it below,
    // 40 received and 60 left, since the batch opens on what remains: 60 + 100 + 100 = 260.
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, DATA, VALOR_PARCELA, JUROS, DESCONTO, VALOR_RECEBIDO, FKKEMPRESA) "
        "VALUES (900, 1, ?, 100, 0, 0, 40, 1)",
        {QDate::currentDate().addDays(-3)});
    sql("UPDATE CRECEBER SET VRECEBIDO = 40, VL_RESTANTE = 60, SITUACAO = 'P' WHERE CODIGO = 1");
    sql("INSERT INTO CAIXA (CODIGO, FKRECEBER, ENTRADA, DOC, EMPRESA) VALUES (900, 900, 40, 'REC.1/900', 1)");
    BaixaReceberLoteLogica l = preparado();
    EXPECT_EQ(l.saldo, din("260"));
    l.totalPago = din("260");
    ASSERT_TRUE(l.gravar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = 900"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 4);
    EXPECT_EQ(dinheiro("SELECT VRECEBIDO FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("100.00"));
    EXPECT_EQ((QStringList {situacao(1), situacao(2), situacao(3)}), (QStringList {"T", "T", "T"}));
}

TEST_F(BaixaLote, OutroTerminalNoMeioRecusaOLoteInteiro)
{
    tresSelecionadas();
    BaixaReceberLoteLogica l = preparado();
    l.totalPago = din("300");
    // Another terminal takes a receipt on one of them after the batch was prepared.
    banco.outraConexao()->executar(QStringLiteral("UPDATE CRECEBER SET VL_RESTANTE = 50, VRECEBIDO = 50, SITUACAO = 'P' WHERE CODIGO = 2"));
    // The batch still counts on 100 for receivable 2, where only 50 is left. Receivables 1 and 3
    // could be settled alone, but one refusal must undo everything, batch row included.
    EXPECT_FALSE(l.gravar());
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Erro ao Baixar parcela!\r")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO_LOTE"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S'"), 3) << "the flags stay for another try";
}

TEST_F(BaixaLote, ReciboDoLoteLidoDoPdf)
{
    tresSelecionadas();
    BaixaReceberLoteLogica l = preparado();
    l.totalPago = din("300");
    relatorio::Documento doc;
    QString modelo;
    // Takes the place of a viewer: the report is built from the data gravar hands over and kept
    // for the PDF below.
    l.mostrarRelatorio = [&](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        modelo = m;
        doc = relatorio::prepararRelatorio(m, d, v);
    };
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.gravar());
    EXPECT_EQ(modelo, QStringLiteral("RelReciboBobinaLote.fr3"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lote.pdf"));
    relatorio::salvarPdf(doc, pdf);
    // simplified() reduces runs of blanks and line breaks to one space, so texts from neighbouring
    // fields can be searched as one phrase.
    const QString lido = textoDoPdf(pdf).simplified();
    SCOPED_TRACE(lido.toStdString());
    EXPECT_TRUE(lido.contains(QStringLiteral("CAIXA: CAIXA GERAL USUÁRIO: MARIA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("Lote nº %1").arg(l.codigo)));
    EXPECT_TRUE(lido.contains(QStringLiteral("TOTAL RECEBIDO 300,00")));
    EXPECT_TRUE(lido.contains(QStringLiteral("JOSE DA SILVA")));
}

} // namespace
} // namespace quorel::teste
