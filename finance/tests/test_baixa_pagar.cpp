// Payable settlement and batch settlement on a real database: the field exits, the checks in
// order, the payment with its "PAG." outflow and the payable recomputed (the cases of 100,00 paid
// 40,00 then 60,00, interest, a full discount, a remainder of a cent), the batch's opening checks,
// the spread of 100/50/30 with interest, a partial amount and a discount, one outflow per
// payment, flags cleared in the current company only, and two terminals settling at once.
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/tests/ambiente_pagar.h"

#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace quorel::teste {
namespace {

using financeiro::BaixaPagarLogica;
using financeiro::BaixaPagarLoteLogica;

// Single settlement of a payable. pagarAgora runs the whole form in one go; the tests that look at
// a single field or refusal drive BaixaPagarLogica themselves.
class BaixaPagar : public AmbientePagar {
protected:
    // A payment through the settlement logic.
    bool pagarAgora(int codigo, const char* valor, const char* juros = "0", const char* desconto = "0")
    {
        // A new object per payment, so abrir reads what the earlier payments left.
        BaixaPagarLogica b(dados, dialogos);
        EXPECT_TRUE(b.abrir(codigo));
        b.plano = 20;
        b.sairJuros(din(juros));
        b.sairDesconto(din(desconto));
        // Set after the exits, which may move valorPago along with the amount due; desconto is an
        // amount here, not a percentage.
        b.valorPago = din(valor);
        return b.gravar();
    }
};

// Walks through the field exits on a payable of 200.00. Percentages and amounts convert into each
// other on the bare balance, while the amount to pay follows the balance plus interest less
// discount until the user types one.
TEST_F(BaixaPagar, AberturaESaidasDosCampos)
{
    pagar(1, "200.00", QDate::currentDate());
    BaixaPagarLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    EXPECT_EQ(b.valorParcela, din("200"));
    EXPECT_EQ(b.contaDestino, 1) << "the company's general cash account";
    EXPECT_EQ(b.data, QDate::currentDate());
    EXPECT_EQ(b.plano, 0);
    EXPECT_EQ(b.valorPago, din("200")) << "opens with the whole amount due";
    b.sairPercJuros(din("1.5"));
    // 1.5 % of 200; the amount typed next replaces it and sets the percentage back from 5 / 200.
    EXPECT_EQ(b.juros, din("3.00"));
    b.sairJuros(din("5"));
    EXPECT_EQ(b.percJuros, din("2.50"));
    EXPECT_EQ(b.saldoComJuros(), din("205.00"));
    EXPECT_EQ(b.valorPago, din("205.00")) << "follows the amount due";
    b.sairPercDesconto(din("10"));
    // Taken on 200; on the 205 with interest it would be 20.50.
    EXPECT_EQ(b.desconto, din("20.00"));
    b.sairDesconto(din("1"));
    EXPECT_EQ(b.percDesconto, din("0.50")) << "on Saldo, not on the balance with interest";
    // 200 + 5 - 1: the discount of 1 has replaced the 20 from the percentage.
    EXPECT_EQ(b.tSaldo(), din("204.00"));
    EXPECT_EQ(b.valorPago, din("204.00"));
    // After sairPago the amount no longer follows: without the interest 199 is due, but the 100
    // stays.
    b.sairPago(din("100"));
    b.sairJuros(din("0"));
    EXPECT_EQ(b.valorPago, din("100")) << "an amount typed is the user's";
    // A payable with nothing left: percentages stay 0 instead of failing.
    sql("UPDATE CPAGAR SET VL_RESTANTE = 0 WHERE CODIGO = 1");
    // Opening again reloads the same object. The balance is now a divisor of 0, which the
    // percentages have to survive.
    ASSERT_TRUE(b.abrir(1));
    b.sairJuros(din("2"));
    b.sairDesconto(din("1"));
    EXPECT_EQ(b.percJuros, Currency());
    EXPECT_EQ(b.percDesconto, Currency());
}

// Each step repairs the previous mistake and brings in the next, so a single condition is wrong at
// a time, and none of the refusals may write a payment or a cash row.
TEST_F(BaixaPagar, ChecagensEmOrdem)
{
    pagar(1, "100.00", QDate::currentDate());
    BaixaPagarLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    const struct {
        std::function<void()> mudar;
        const char* mensagem;
    } passos[] = {
        {[] {}, "Digite o TIPO DE CONTA!"},
        {[&] { b.plano = 20; b.data = QDate(); }, "Digite DATA DE  PAGAMENTO!"},
        {[&] { b.data = QDate::currentDate(); b.valorPago = din("100.01"); }, "VALOR PAGO não pode ser maior que valor da conta!"},
        {[&] { b.valorPago = din("100"); b.contaDestino = 0; }, "Configure a conta caixa no cadastro de empresa!"},
        {[&] { b.contaDestino = 2; b.valorPago = Currency(); }, "Digite o valor Pago!"},
    };
    // 100.01 is one cent above the 100.00 due. A payment of 0 is refused here, though
    // CasosDoTitulo accepts it when the discount covers everything.
    for (const auto& p : passos) {
        p.mudar();
        EXPECT_FALSE(b.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(p.mensagem));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

// A payable counts as settled when at most one cent is left: 100 paid on 100.01 gives T and keeps
// 0.01 as remainder, while 0.02 left gives P. VLPAGO includes interest, 102 for 100 of principal,
// and a full discount settles with nothing paid.
TEST_F(BaixaPagar, CasosDoTitulo)
{
    const struct {
        const char* nome;
        const char* valor;
        QList<QList<const char*>> pagamentos; // pago, juros, desconto
        const char *situacao, *restante, *pago, *saidas;
    } casos[] = {
        {"40 e depois 60", "100.00", {{"40", "0", "0"}, {"60", "0", "0"}}, "T", "0.00", "100.00", "100.00"},
        {"só 40", "100.00", {{"40", "0", "0"}}, "P", "60.00", "40.00", "40.00"},
        {"juros de 2", "100.00", {{"102", "2", "0"}}, "T", "0.00", "102.00", "102.00"},
        {"desconto de 100 %", "100.00", {{"0", "0", "100"}}, "T", "0.00", "0.00", "0.00"},
        {"resta um centavo", "100.01", {{"100", "0", "0"}}, "T", "0.01", "100.00", "100.00"},
        {"restam dois centavos", "100.02", {{"100", "0", "0"}}, "P", "0.02", "100.00", "100.00"},
    };
    int codigo = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh code per case keeps the rows apart, so no table is emptied in between.
        ++codigo;
        pagar(codigo, c.valor, QDate::currentDate());
        for (const auto& p : c.pagamentos)
            ASSERT_TRUE(pagarAgora(codigo, p[0], p[1], p[2])) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(situacaoCP(codigo), QString::fromLatin1(c.situacao));
        EXPECT_EQ(restanteCP(codigo), QString::fromLatin1(c.restante));
        EXPECT_EQ(pagoCP(codigo), QString::fromLatin1(c.pago));
        // CAIXA.FKPAGAR holds the payment's code, so the payable is reached through CPPAGAMENTO.
        // COALESCE gives 0 also when no outflow exists, where SUM alone would be null.
        EXPECT_EQ(dinheiro("SELECT COALESCE(SUM(SAIDA), 0) FROM CAIXA WHERE FKPAGAR IN (SELECT CODIGO FROM CPPAGAMENTO WHERE FKPAGAR = ?)",
                           {codigo}),
                  QString::fromLatin1(c.saidas));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE ENTRADA <> 0 AND FKPAGAR IN (SELECT CODIGO FROM CPPAGAMENTO WHERE FKPAGAR = ?)",
                         {codigo}),
                  0);
    }
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Baixa de título efetuada com sucesso!"));
}

// Account 2 and yesterday differ from what abrir proposes, account 1 and today, so the cash row
// shows that it takes the form's values.
TEST_F(BaixaPagar, LinhaDoCaixaDoPagamento)
{
    pagar(1, "100.00", QDate::currentDate());
    BaixaPagarLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    b.plano = 20;
    b.contaDestino = 2;
    b.data = QDate::currentDate().addDays(-1);
    b.sairJuros(din("2"));
    b.valorPago = din("102");
    ASSERT_TRUE(b.gravar());
    const int p = b.baixa();
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT DOC, TIPO_MOVIMENTO, SAIDA, ENTRADA, FKCONTA, FPG, FKPLANO, HISTORICO, "
                                                        "EMISSAO, EMPRESA FROM CAIXA WHERE FKPAGAR = ?"),
                                         {p});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("PAG.1/%1").arg(p));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("PA"));
    EXPECT_EQ(q.value(2).toDouble(), 102.0);
    EXPECT_EQ(q.value(3).toDouble(), 0.0);
    EXPECT_EQ(q.value(4).toInt(), 2);
    EXPECT_EQ(q.value(5).toInt(), 1) << "the cash method";
    EXPECT_EQ(q.value(6).toInt(), 20);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("DISTRIBUIDORA D'OESTE LTDA"));
    EXPECT_EQ(q.value(8).toDate(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(q.value(9).toInt(), 1);
    EXPECT_FALSE(q.next()) << "one outflow per payment";
    // contar returns the first column as a number, so this compares the method's code with 1
    // instead of counting rows.
    EXPECT_EQ(contar("SELECT FK_FORMA_PGTO FROM CPPAGAMENTO WHERE CODIGO = ?", {p}), 1);
    EXPECT_EQ(dinheiro("SELECT JUROS FROM CPAGAR WHERE CODIGO = 1"), QStringLiteral("2.00"));
    EXPECT_EQ(valor("SELECT DATA_PAGAMENTO FROM CPAGAR WHERE CODIGO = 1").toDate(), QDate::currentDate().addDays(-1));
}

// Another terminal paid part of the payable after this form opened: the payment would exceed
// what is owed, so nothing is written.
TEST_F(BaixaPagar, SaldoMudouEmOutroTerminal)
{
    pagar(1, "100.00", QDate::currentDate());
    BaixaPagarLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    b.plano = 20;
    b.valorPago = din("100");
    banco.outraConexao()->executar(QStringLiteral("UPDATE CPAGAR SET VL_RESTANTE = 30, VLPAGO = 70, SITUACAO = 'P' WHERE CODIGO = 1"));
    // The form still holds the 100.00 it read, so its own comparison passes; the refusal comes as
    // a write error because only 30 is left in the database.
    EXPECT_FALSE(b.gravar());
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Erro ao Baixar parcela!"))) << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

// --- batch ---------------------------------------------------------------------------------------

class BaixaPagarLote : public BaixaPagar {
protected:
    // Six payables, of which supplier 30 has three selected in company 1, 180.00 together. The
    // other three differ from these in one respect each and must be left alone.
    void SetUp() override
    {
        BaixaPagar::SetUp();
        const QDate hoje = QDate::currentDate();
        // Due dates put 11 (100,00) first, then 12 (50,00), then 10 (30,00): the numbers alone
        // would give another order.
        pagar(10, "30.00", hoje.addDays(20), 30, 1, "S");
        pagar(11, "100.00", hoje.addDays(-3), 30, 1, "S");
        pagar(12, "50.00", hoje.addDays(5), 30, 1, "S");
        pagar(13, "70.00", hoje, 30, 1, "N"); // not selected
        pagar(14, "80.00", hoje, 30, 2, "S"); // another company's selection
        pagar(15, "90.00", hoje, 31, 1, "S"); // another supplier's
    }
    // Plan and method are the user's to fill; preparar supplies the account. EXPECT is used
    // because the function returns a value.
    BaixaPagarLoteLogica preparado()
    {
        BaixaPagarLoteLogica l(dados, dialogos);
        EXPECT_TRUE(l.preparar(30));
        l.plano = 20;
        l.formaPagamento = 1;
        return l;
    }
};

TEST_F(BaixaPagarLote, AberturaSoDaEmpresaAtualPorVencimento)
{
    BaixaPagarLoteLogica l(dados, dialogos);
    ASSERT_TRUE(l.preparar(30));
    QList<int> codigos;
    for (const auto& s : l.selecionadas())
        codigos << s.codigo;
    // Ordered by due date: three days ago, in five days, in twenty.
    EXPECT_EQ(codigos, (QList<int> {11, 12, 10}));
    EXPECT_EQ(l.saldo, din("180"));
    EXPECT_EQ(l.totalComJuros, din("180"));
    EXPECT_EQ(l.totalFinal, din("180"));
    EXPECT_EQ(l.conta, 1);
    EXPECT_EQ(l.totalPago, Currency());
    EXPECT_GT(l.codigo, 0);
    // Field exits.
    l.sairJurosValor(din("9"));
    // 9 / 180. The percentage typed next replaces it: 2.5 % of 180 is 4.50.
    EXPECT_EQ(l.jurosPerc, din("5.00"));
    EXPECT_EQ(l.totalComJuros, din("189"));
    l.sairJurosPerc(din("2.5"));
    EXPECT_EQ(l.jurosValor, din("4.50"));
    l.sairDescontoPerc(din("3.33"));
    EXPECT_EQ(l.descontoValor, din("5.99")) << "5,994 cut, not rounded";
    l.sairDescontoValor(din("18"));
    // 18 / 180, again on the balance without interest; the final total is 180 + 4.50 - 18.
    EXPECT_EQ(l.descontoPerc, din("10.00"));
    EXPECT_EQ(l.totalFinal, din("166.50"));
    // Only one selected: the individual settlement is asked for.
    sql("UPDATE CPAGAR SET FLAG = 'N' WHERE CODIGO IN (11, 12)");
    BaixaPagarLoteLogica um(dados, dialogos);
    EXPECT_FALSE(um.preparar(30));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"));
}

// Plan and method are missing from the start and the account is emptied on the way, so the fixed
// order of the checks decides which message shows. With 9 of interest 189 is due: 189.01 is a cent
// too much, 5 doesn't cover the interest, and 0 is refused once the interest is 0 as well.
TEST_F(BaixaPagarLote, ChecagensEmOrdem)
{
    BaixaPagarLoteLogica l(dados, dialogos);
    ASSERT_TRUE(l.preparar(30));
    l.sairJurosValor(din("9"));
    const struct {
        std::function<void()> mudar;
        const char* mensagem;
    } passos[] = {
        {[] {}, "Preencha Plano de Contas"},
        {[&] { l.plano = 20; l.conta = 0; }, "Preencha Contas"},
        {[&] { l.conta = 1; }, "Preencha Forma de Pagamento"},
        {[&] { l.formaPagamento = 1; l.totalPago = din("189.01"); }, "Valor Pago não pode ser maior que Valor à Pagar!"},
        {[&] { l.totalPago = din("5"); }, "Valor Pago não pode ser menor que o Juros!"},
        {[&] { l.sairJurosValor(Currency()); l.totalPago = Currency(); }, "Informe o Valor Pago!"},
    };
    for (const auto& p : passos) {
        p.mudar();
        EXPECT_FALSE(l.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(p.mensagem));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO_LOTE"), 0);
}

// Money fills the payables by due date and interest follows the parts: 9 x 100 / 180 gives 5.00,
// then 2.50 and 1.50. 120 without interest settles 11, puts 20 on 12 and never gets to 10. At 10 %
// off, 162 settles all 180.
TEST_F(BaixaPagarLote, Espalhamentos)
{
    const struct {
        const char* nome;
        const char *juros, *descontoPerc, *pago;
        // per payable 11, 12, 10: parcela, juros, desconto, pago, situação ("" = not reached)
        QList<QList<const char*>> esperado;
    } casos[] = {
        {"juros de 9", "9", "0", "189", {{"100.00", "5.00", "0.00", "105.00", "T"}, {"50.00", "2.50", "0.00", "52.50", "T"}, {"30.00", "1.50", "0.00", "31.50", "T"}}},
        {"120 sem juros", "0", "0", "120", {{"100.00", "0.00", "0.00", "100.00", "T"}, {"20.00", "0.00", "0.00", "20.00", "P"}, {}}},
        {"desconto de 10 %", "0", "10", "162", {{"100.00", "0.00", "10.00", "90.00", "T"}, {"50.00", "0.00", "5.00", "45.00", "T"}, {"30.00", "0.00", "3.00", "27.00", "T"}}},
    };
    const int ordem[] = {11, 12, 10};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Back to the opening state between cases; gravar has changed the remainders and cleared
        // the flags, which preparar needs to find the payables again.
        sql("DELETE FROM CAIXA");
        sql("DELETE FROM CPPAGAMENTO");
        sql("UPDATE CPAGAR SET VLPAGO = 0, JUROS = 0, DESCONTO = 0, VL_RESTANTE = VALOR, SITUACAO = 'A', FLAG = 'S' WHERE CODIGO IN (10, 11, 12)");
        sql("UPDATE CPAGAR SET FLAG = 'S' WHERE CODIGO = 14");
        BaixaPagarLoteLogica l = preparado();
        l.sairJurosValor(din(c.juros));
        l.sairDescontoPerc(din(c.descontoPerc));
        l.sairTotalPago(din(c.pago));
        ASSERT_TRUE(l.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        int alcancadas = 0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(ordem[i]);
            const auto& e = c.esperado[i];
            // An empty row stands for a payable the money didn't reach: no payment, and still
            // open.
            if (e.isEmpty()) {
                EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO WHERE FKPAGAR = ?", {ordem[i]}), 0);
                EXPECT_EQ(situacaoCP(ordem[i]), QStringLiteral("A"));
                continue;
            }
            ++alcancadas;
            QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT VALOR_PARCELA, JUROS, DESCONTO, VALOR_RECEBIDO, PERC_DESCONTO, FK_LOTE, "
                                                                "FKFORNECEDOR, CODIGO FROM CPPAGAMENTO WHERE FKPAGAR = ?"),
                                                 {ordem[i]});
            ASSERT_TRUE(q.next());
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(Currency::fromDouble(q.value(k).toDouble()).toString(2), QString::fromLatin1(e[k])) << k;
            EXPECT_EQ(Currency::fromDouble(q.value(4).toDouble()), dividir(din(c.descontoPerc), qint64(100), Arredondamento::MeioParaCima)) << "a fraction in batch rows";
            EXPECT_EQ(q.value(5).toInt(), l.codigo);
            EXPECT_EQ(q.value(6).toInt(), 30);
            EXPECT_EQ(situacaoCP(ordem[i]), QString::fromLatin1(e[4]));
            EXPECT_EQ(dinheiro("SELECT SAIDA FROM CAIXA WHERE FKPAGAR = ?", {q.value(7)}), QString::fromLatin1(e[3]));
            EXPECT_EQ(texto("SELECT DOC FROM CAIXA WHERE FKPAGAR = ?", {q.value(7)}),
                      QStringLiteral("PAG.%1/%2").arg(ordem[i]).arg(q.value(7).toInt()));
        }
        // CAIXA was emptied for this case, so a plain count will do: 2 for the 120, 3 otherwise.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), alcancadas) << "one outflow per payment";
        EXPECT_EQ(l.baixas().size(), alcancadas);
        EXPECT_EQ(dinheiro("SELECT TOTAL_PAGO FROM CPPAGAMENTO_LOTE WHERE CODIGO = ?", {l.codigo}), din(c.pago).toString(2));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FLAG = 'S' AND FKFORNECE = 30 AND FKEMPRESA = 1"), 0);
        EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 14"), QStringLiteral("S")) << "another company's selection stays";
        EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 15"), QStringLiteral("S")) << "another supplier's selection stays";
    }
}

// A discount with a partial amount never pays out more than "Total Pago".
TEST_F(BaixaPagarLote, DescontoComValorParcialNaoPagaMaisQueOTotal)
{
    BaixaPagarLoteLogica l = preparado();
    l.sairDescontoPerc(din("10"));
    l.sairTotalPago(din("100"));
    ASSERT_TRUE(l.gravar());
    // 162 is due after the discount and 100 is paid; equality also rules out paying less than
    // entered.
    EXPECT_EQ(dinheiro("SELECT SUM(VALOR_RECEBIDO) FROM CPPAGAMENTO"), QStringLiteral("100.00"));
    EXPECT_EQ(dinheiro("SELECT SUM(SAIDA) FROM CAIXA"), QStringLiteral("100.00"));
    // No payment may settle more principal than the payable had.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO WHERE VALOR_PARCELA > (SELECT VALOR FROM CPAGAR WHERE CODIGO = FKPAGAR)"), 0);
}

// Two terminals settle the same titles at the same moment, each for its whole balance, on both
// sides: one wins, the other is refused, and no title is paid twice nor above its balance; the
// cash book holds what was paid.
TEST_F(BaixaPagar, DoisTerminaisNuncaPagamDuasVezes)
{
    // The same settlement class serves payables and receivables; a row names the tables and
    // columns to check on its side.
    const struct {
        const financeiro::LadoBaixa& lado;
        int plano;
        const char *titulos, *pago, *baixas, *chave, *caixa, *colunaCaixa;
    } lados[] = {
        {financeiro::ladoBaixaPagar(), 20, "CPAGAR", "VLPAGO", "CPPAGAMENTO", "FKPAGAR", "SAIDA", "FKPAGAR"},
        {financeiro::ladoBaixaReceber(), 10, "CRECEBER", "VRECEBIDO", "CRRECEBIMENTO", "FKRECEBER", "ENTRADA", "FKRECEBER"},
    };
    const int rodadas = 6;
    for (int i = 1; i <= rodadas; ++i) {
        pagar(i, "100.00", QDate::currentDate());
        receber(i, "100.00", QDate::currentDate());
    }
    // Copied out before the threads start: a Qt database connection belongs to the thread that
    // created it, so each terminal connects on its own, with its own dialogs.
    const ConfigBanco config = banco.config();
    for (const auto& lado : lados) {
        SCOPED_TRACE(lado.titulos);
        std::atomic<int> gravadas {0};
        auto terminal = [&](int t) {
            DialogosRoteiro d;
            TDados terminalDados(d);
            terminalDados.conectar(config);
            terminalDados.idEmpresa = 1;
            terminalDados.idUsuario = 7;
            for (int i = 1; i <= rodadas; ++i) {
                financeiro::BaixaTituloLogica b(terminalDados, d, lado.lado);
                // May fail when the other terminal has already settled the title, which is a valid
                // outcome.
                if (!b.abrir(i))
                    continue;
                b.plano = lado.plano;
                // 100 and 60 can't both fit in 100. If 60 goes first, 40 is left and the 100 is
                // refused; if 100 goes first, nothing is left for the 60.
                b.valorPago = din(t == 0 ? "100.00" : "60.00");
                if (b.gravar())
                    ++gravadas;
            }
        };
        std::thread a(terminal, 0), c(terminal, 1);
        // Both must be done before the counter and the tables are read.
        a.join();
        c.join();
        EXPECT_EQ(gravadas.load(), rodadas) << "one payment per title, whoever came first";
        // Hides the fixture's sql inside this block: it only fills table and column names into the
        // text, while the ? stays for the bound code.
        const auto sql = [](const char* modelo, std::initializer_list<const char*> nomes) {
            QString t = QString::fromLatin1(modelo);
            for (const char* n : nomes)
                t = t.arg(QString::fromLatin1(n));
            return t.toUtf8();
        };
        for (int i = 1; i <= rodadas; ++i) {
            SCOPED_TRACE(i);
            // The part of the payments that reduces the balance. With no interest or discount it
            // equals the money received, so it can be compared with the title's paid column and
            // the cash book: 100.00 or 60.00.
            const QString principal
                = dinheiro(sql("SELECT COALESCE(SUM(VALOR_RECEBIDO - JUROS + DESCONTO), 0) FROM %1 WHERE %2 = ?", {lado.baixas, lado.chave}).constData(), {i});
            EXPECT_LE(din(principal.toLatin1().constData()), din("100.00")) << "never above the balance";
            EXPECT_EQ(dinheiro(sql("SELECT %1 FROM %2 WHERE CODIGO = ?", {lado.pago, lado.titulos}).constData(), {i}), principal);
            EXPECT_EQ(dinheiro(sql("SELECT COALESCE(SUM(%1), 0) FROM CAIXA WHERE %2 IN (SELECT CODIGO FROM %3 WHERE %4 = ?)",
                                   {lado.caixa, lado.colunaCaixa, lado.baixas, lado.chave})
                                   .constData(),
                               {i}),
                      principal);
        }
    }
}

} // namespace
} // namespace quorel::teste
