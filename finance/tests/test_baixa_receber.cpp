// Receivable settlement on a real database: the interest of the days overdue, the two bases of the
// field exits, the checks in order, the 0.01 threshold, the receipt with its entry and card-fee
// rows, one transaction per settlement, the printed receipt read back with pdftotext, and two
// terminals settling one receivable at the same moment.
#include "finance/receivables/baixa_receber.h"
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

using financeiro::BaixaReceberLogica;
using financeiro::ModoCaixa;

// The tests share this fixture. Its helper opens the screen with everything a plain settlement
// needs, so a test that saves changes only the fields it is about.
class BaixaReceber : public AmbienteReceber {
protected:
    // The settlement screen opened on a receivable, with the income entry chosen.
    BaixaReceberLogica abrirBaixa(int codigo, ModoCaixa caixa = {})
    {
        BaixaReceberLogica b(dados, dialogos, caixa);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. If the opening fails the test is marked failed but still runs on.
        EXPECT_TRUE(b.abrir(codigo));
        // gravar refuses a settlement with no entry chosen, and that check comes before the
        // others, so without this line the saving tests would stop there.
        b.plano = 10;
        return b;
    }
};

TEST_F(BaixaReceber, AtrasoAlemDaCarenciaContaDesdeOVencimento)
{
    // Two days of grace and 0.5 % a day. For receivable 1 that gives 10 days x 0.5 = 5.00 %, or
    // 10.00 on 200.00. Taking the grace off the count would give 8 days, 4.00 % and 8.00.
    empresaJuros(2, "0.5");
    const QDate hoje = QDate::currentDate();
    receber(1, "200.00", hoje.addDays(-10));
    // Exactly as late as the grace allows: the limit itself still counts as no delay, so the
    // caption shows 0 days and not 2.
    receber(2, "200.00", hoje.addDays(-2));
    BaixaReceberLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1, hoje));
    EXPECT_EQ(b.legendaAtraso(), QStringLiteral("10 dias de atraso"));
    EXPECT_EQ(b.percJuros, din("5.00"));
    EXPECT_EQ(b.juros, din("10.00")); // 5 % of the balance
    EXPECT_EQ(b.saldoComJuros(), din("210.00"));
    EXPECT_EQ(b.contaDestino, 1) << "the company's general cash account";
    EXPECT_EQ(b.formaPagamento, 1);
    EXPECT_EQ(b.data, hoje);
    // The same object is opened again, so the 5.00 % and 10.00 of the first receivable must be
    // replaced, not carried over.
    ASSERT_TRUE(b.abrir(2, hoje));
    EXPECT_EQ(b.legendaAtraso(), QStringLiteral("0 dias de atraso"));
    EXPECT_EQ(b.percJuros, din("0"));
    EXPECT_EQ(b.juros, din("0"));
}

// "Valor Recebido" opens with the whole amount due and follows interest and discount, until the
// user types an amount of his own, which then stays.
TEST_F(BaixaReceber, ValorRecebidoAbreComOValorAReceberEAcompanhaAteSerDigitado)
{
    // No grace here: 4 days x 0.5 = 2 %, which is 4.00 on 200.00 and makes the 204.00 expected
    // below.
    empresaJuros(0, "0.5");
    receber(1, "200.00", QDate::currentDate().addDays(-4));
    BaixaReceberLogica b = abrirBaixa(1);
    EXPECT_EQ(b.tSaldo(), din("204.00"));
    EXPECT_EQ(b.valorPago, din("204.00")) << "the interest of the days overdue included";
    b.sairDesconto(din("4"));
    EXPECT_EQ(b.valorPago, din("200.00"));
    // From here the amount counts as typed. Dropping the interest brings the total to 200.00 + 0 -
    // 4.00 = 196.00, while the 150.00 stays.
    b.sairPago(din("150"));
    b.sairJuros(din("0"));
    EXPECT_EQ(b.tSaldo(), din("196.00"));
    EXPECT_EQ(b.valorPago, din("150.00")) << "an amount typed is the user's";
    // Saved as opened, the receivable is settled whole.
    BaixaReceberLogica c = abrirBaixa(1);
    // The answer to the question about printing the receipt, which gravar asks after a successful
    // save. The first screen was never saved, so this one opened on the untouched balance.
    dialogos.confirmacoes = {false};
    ASSERT_TRUE(c.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(situacao(1), QStringLiteral("T"));
}

TEST_F(BaixaReceber, SaidasDosCamposUsamAsDuasBasesESoRecalculamOQueMudou)
{
    // Not yet due, so the screen opens without interest and the figures below come only from what
    // is typed.
    receber(1, "200.00", QDate::currentDate().addDays(5));
    BaixaReceberLogica b = abrirBaixa(1);
    b.sairJuros(din("20"));
    EXPECT_EQ(b.percJuros, din("10.00")); // on "Saldo:"
    EXPECT_EQ(b.saldoComJuros(), din("220.00"));
    // 22.00 is 10 % of 220.00; measured on the 200.00 balance it would be 11 %.
    b.sairDesconto(din("22"));
    EXPECT_EQ(b.percDesconto, din("10.00")); // on "Saldo com Juros:"
    // The opposite direction uses the other base: 5 % of 200.00 is 10.00, where 220.00 would give
    // 11.00. The total is then 220.00 - 10.00 = 210.00.
    b.sairPercDesconto(din("5"));
    EXPECT_EQ(b.desconto, din("10.00")); // typed as a percentage: on "Saldo:"
    EXPECT_EQ(b.tSaldo(), din("210.00"));
    // Leaving a field whose value did not change moves nothing, though the other base would.
    b.sairDesconto(din("10.00"));
    // Had the exit recalculated, 10.00 on 220.00 would have turned the percentage into about 4.55.
    EXPECT_EQ(b.percDesconto, din("5.00"));
    b.sairPercJuros(din("10.00"));
    EXPECT_EQ(b.juros, din("20.00"));
    b.sairPercJuros(din("2.5"));
    EXPECT_EQ(b.juros, din("5.00"));
}

TEST_F(BaixaReceber, ChecagensEmOrdemNaoGravamNada)
{
    receber(1, "100.00", QDate::currentDate());
    // Opened without the helper, which would choose the entry and so hide the first check.
    BaixaReceberLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = NULL WHERE CODIGO = 1");
    b.contaDestino = 0;
    // Each row holds the message expected, the field that must get the focus and the correction
    // that lets the next save reach the following check. The rows must stay in the order gravar
    // checks, since the faults set up around this table are present together.
    const std::tuple<const char*, const char*, std::function<void()>> passos[] = {
        {"Digite PLANO DE CONTAS!", "FKPLANO", [&] { b.plano = 10; }},
        {"Configure a conta caixa no cadastro de empresa!", "FK_FORMA_PGTO", [&] { b.contaDestino = 1; }},
        {"Digite DATA DE  PAGAMENTO!", "DATA", [&] { b.data = QDate::currentDate(); }},
        {"VALOR RECEBIDO não pode ser maior que valor da conta!", "VALOR_RECEBIDO", [&] { b.valorPago = din("0"); }},
        {"Digite o valor Recebido!", "VALOR_RECEBIDO", [&] { b.valorPago = din("40"); }},
    };
    // A null date, and below it an amount one cent above the 100.00 owed. They stay wrong until
    // their own rows correct them, which shows that the earlier checks win.
    b.data = QDate();
    b.valorPago = din("100.01");
    for (const auto& [mensagem, campo, corrigir] : passos) {
        EXPECT_FALSE(b.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(mensagem));
        EXPECT_EQ(b.campoFoco, QString::fromLatin1(campo));
        // Runs after the expectations, so the refusal just checked belongs to the state before it.
        // The fourth correction puts in a zero on purpose, to provoke the fifth check.
        corrigir();
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO"), 0);
    // The last correction left 40.00 in the amount, so this save is a partial one: 100.00 - 40.00
    // = 60.00 remaining, situation P.
    EXPECT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(situacao(1), QStringLiteral("P"));
    EXPECT_EQ(restante(1), QStringLiteral("60.00"));
}

// A remainder of up to 0.01 closes the receivable, yet the cent is still stored as remaining and
// not rounded away; from 0.02 on it stays partly paid.
TEST_F(BaixaReceber, LimiarDeUmCentavo)
{
    const struct {
        const char* recebido;
        const char* situacao;
        const char* restante;
    } casos[] = {
        {"150.00", "T", "0.00"},
        {"149.99", "T", "0.01"},
        {"149.98", "P", "0.02"},
    };
    int codigo = 1;
    for (const auto& c : casos) {
        receber(codigo, "150.00", QDate::currentDate());
        BaixaReceberLogica b = abrirBaixa(codigo);
        // Replaces the 150.00 filled in on opening. Each case has a receivable of its own, so no
        // payment adds to an earlier one.
        b.valorPago = din(c.recebido);
        ASSERT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(situacao(codigo), QString::fromLatin1(c.situacao)) << c.recebido;
        EXPECT_EQ(restante(codigo), QString::fromLatin1(c.restante)) << c.recebido;
        EXPECT_EQ(dinheiro("SELECT VRECEBIDO FROM CRECEBER WHERE CODIGO = ?", {codigo}), QString::fromLatin1(c.recebido));
        ++codigo;
    }
}

TEST_F(BaixaReceber, TaxaDoCartaoGeraLinhaDeSaida)
{
    // A name so long that name + " - TAXA CARTÃO" exceeds the 50 characters of the history.
    sql("UPDATE PESSOA SET RAZAO = 'COMERCIO DE MATERIAIS DE CONSTRUCAO SAO JOSE LTDA' WHERE CODIGO = 20");
    receber(1, "300.00", QDate::currentDate());
    receber(2, "100.00", QDate::currentDate());
    BaixaReceberLogica b = abrirBaixa(1);
    b.formaPagamento = 3; // TAXA 2.5
    b.valorPago = din("100.00");
    ASSERT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    // The code of the receipt just written, not of the receivable; the cash rows point to it
    // through FKRECEBER.
    const int r = b.baixa();
    // Ordered by code, so the money received is read first and the card fee second.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, FKPLANO, ECARTAO, FPG, "
                                                        "FKCONTA, EMPRESA, ID_USUARIO, TRANSFERENCIA, DT_CADASTRO FROM CAIXA "
                                                        "WHERE FKRECEBER = ? ORDER BY CODIGO"),
                                         {r});
    const QString doc = QStringLiteral("REC.1/%1").arg(r);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), doc);
    // The name alone has 49 characters and fits whole in the first row.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("COMERCIO DE MATERIAIS DE CONSTRUCAO SAO JOSE LTDA"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.0);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("RE"));
    EXPECT_EQ(q.value(5).toInt(), 10);
    EXPECT_EQ(q.value(6).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(q.value(7).toInt(), 3);
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toInt(), 1);
    EXPECT_EQ(q.value(10).toInt(), 7);
    EXPECT_EQ(q.value(11).toInt(), 0);
    EXPECT_EQ(q.value(12).toDate(), QDate::currentDate());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), doc);
    // The suffix takes 14 of the 50 characters, leaving 36 for the name: the name is shortened and
    // the suffix survives.
    EXPECT_EQ(q.value(1).toString().size(), 50);
    EXPECT_TRUE(q.value(1).toString().endsWith(QStringLiteral(" - TAXA CARTÃO"))) << q.value(1).toString().toStdString();
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0.0);
    // 2.5 % of the 100.00 received, as an outgoing row. The first row keeps the full 100.00, so
    // the fee is not netted from it.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 2.5);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("RE"));
    EXPECT_EQ(q.value(5).toInt(), 13) << "the company's card-fee entry";
    EXPECT_FALSE(q.next());

    // Without a fee, only the money row.
    BaixaReceberLogica c = abrirBaixa(2);
    c.valorPago = din("100.00");
    ASSERT_TRUE(c.gravar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {c.baixa()}), 1);
}

TEST_F(BaixaReceber, DescontoQueCobreOSaldoSemDinheiroNemCaixa)
{
    receber(1, "80.00", QDate::currentDate());
    BaixaReceberLogica b = abrirBaixa(1);
    // 80.00 - 80.00 leaves nothing due and the received amount, never typed, follows to zero. A
    // zero amount is refused while something is due, but here the save must pass.
    b.sairDesconto(din("80"));
    EXPECT_EQ(b.tSaldo(), din("0"));
    ASSERT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(situacao(1), QStringLiteral("T"));
    EXPECT_EQ(restante(1), QStringLiteral("0.00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

TEST_F(BaixaReceber, JurosRecebidosNaoAbatemADivida)
{
    receber(1, "100.00", QDate::currentDate());
    BaixaReceberLogica b = abrirBaixa(1);
    b.sairJuros(din("10"));
    // 100.00 of debt plus 10.00 of interest. Only 110.00 - 10.00 = 100.00 reduces the debt, so the
    // remainder ends at 0.00 and not at -10.00, while VRECEBIDO keeps all that came in.
    b.valorPago = din("110");
    ASSERT_TRUE(b.gravar());
    EXPECT_EQ(restante(1), QStringLiteral("0.00"));
    EXPECT_EQ(dinheiro("SELECT VRECEBIDO FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("110.00"));
    EXPECT_EQ(dinheiro("SELECT JUROS FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("10.00"));
    EXPECT_EQ(situacao(1), QStringLiteral("T"));
    EXPECT_EQ(valor("SELECT DATA_RECEBIMENTO FROM CRECEBER WHERE CODIGO = 1").toDate(), QDate::currentDate());
}

TEST_F(BaixaReceber, FalhaNoMeioNaoDeixaNadaEDizACausa)
{
    receber(1, "100.00", QDate::currentDate());
    // The cash book refuses every row: the receipt written before it must go too.
    sql("CREATE TRIGGER TR_CAIXA_FALHA FOR CAIXA ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.SALDO = 1 / 0; END");
    BaixaReceberLogica b = abrirBaixa(1);
    b.valorPago = din("40");
    EXPECT_FALSE(b.gravar());
    ASSERT_FALSE(dialogos.mensagens().isEmpty());
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Erro ao Baixar parcela!\r"))) << dialogos.mensagens().last().toStdString();
    // The fixed opening, carriage return included, has 24 characters, so a longer text means that
    // something was added after it.
    EXPECT_GT(dialogos.mensagens().last().size(), 25) << "the cause follows";
    // The receipt and the change to the receivable share the transaction of the failed cash row,
    // so all of them must be undone.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO"), 0);
    EXPECT_EQ(situacao(1), QStringLiteral("A"));
    EXPECT_EQ(restante(1), QStringLiteral("100.00"));
}

TEST_F(BaixaReceber, SessaoDeCaixaMarcaORecebimentoESuasLinhas)
{
    receber(1, "100.00", QDate::currentDate());
    // A cash session numbered 77; the number must reach the receipt and its cash rows alike.
    BaixaReceberLogica b = abrirBaixa(1, ModoCaixa {true, 77});
    // The form with a fee, so that two cash rows are written and the fee row is checked for the
    // session too.
    b.formaPagamento = 3;
    b.valorPago = din("100");
    ASSERT_TRUE(b.gravar());
    // Here contar reads the session number itself, not a count of rows.
    EXPECT_EQ(contar("SELECT ID_SUBCAIXA FROM CRRECEBIMENTO WHERE CODIGO = ?", {b.baixa()}), 77);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE ID_SUBCAIXA = 77"), 2);
}

TEST_F(BaixaReceber, ReciboImpressoComCaixaEUsuario)
{
    receber(1, "250.00", QDate::currentDate());
    BaixaReceberLogica b = abrirBaixa(1);
    b.valorPago = din("120.50");
    QString modelo;
    relatorio::Documento documento;
    // Stands in for the preview window. It must be set before gravar, which calls it during the
    // save, and it keeps the prepared document for the PDF below.
    b.mostrarRelatorio = [&](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        modelo = m;
        documento = relatorio::prepararRelatorio(m, d, v);
    };
    // Accepts the question about printing; declined, the document would stay empty.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(b.gravar());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Baixa de título efetuada com sucesso!\r\nDeseja Imprimir Comprovante?"));
    EXPECT_EQ(modelo, QStringLiteral("RelReciboBobina.fr3"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("recibo.pdf"));
    relatorio::salvarPdf(documento, pdf);
    // Line breaks and runs of spaces from the page layout become single spaces, so a label and its
    // value can be matched as one text.
    const QString lido = textoDoPdf(pdf).simplified();
    SCOPED_TRACE(lido.toStdString());
    EXPECT_TRUE(lido.contains(QStringLiteral("CAIXA: CAIXA GERAL USUÁRIO: MARIA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("JOSE DA SILVA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("VALOR RECEBIDO 120,50")));
    // 250.00 - 120.50 = 129.50, printed with a decimal comma.
    EXPECT_TRUE(lido.contains(QStringLiteral("Saldo restante 129,50")));
    EXPECT_TRUE(lido.contains(QStringLiteral("LOJA CENTRO")));
}

} // namespace
} // namespace quorel::teste
