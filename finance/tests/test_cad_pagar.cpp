// The payable register: the instalment copies' due dates as a table of cases (no database), then
// on a real database new payables with their copies in one transaction, the checks in order, the
// edit of an open payable and a purchase's payable keeping its value and supplier.
#include "finance/payables/cad_pagar.h"
#include "finance/tests/ambiente_pagar.h"

#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::CadPagarLogica;
using financeiro::vencimentosCopias;

TEST(CopiasPagar, VencimentosMesAMes)
{
    // The count includes the first instalment, so 4 instalments give 3 dates and 1 gives none. The
    // day is taken from the first date each time: 31 January goes to 28 February and back to 31
    // March. February stops at 28 even in 2028, where QDate::addMonths would give the 29th.
    const struct {
        QDate primeiro;
        int parcelas;
        QList<QDate> copias;
    } casos[] = {
        {QDate(2026, 1, 31), 4, {QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}},
        {QDate(2028, 1, 31), 2, {QDate(2028, 2, 28)}}, // a leap year too
        {QDate(2028, 1, 30), 4, {QDate(2028, 2, 28), QDate(2028, 3, 30), QDate(2028, 4, 30)}},
        {QDate(2026, 12, 15), 3, {QDate(2027, 1, 15), QDate(2027, 2, 15)}},
        {QDate(2026, 1, 28), 2, {QDate(2026, 2, 28)}},
        {QDate(2026, 8, 31), 3, {QDate(2026, 9, 30), QDate(2026, 10, 31)}},
        {QDate(2026, 5, 10), 1, {}},
    };
    for (const auto& c : casos) {
        // Names the failing case by its first date and count, as the rows share one expectation.
        SCOPED_TRACE(c.primeiro.toString(Qt::ISODate).toStdString() + " x" + std::to_string(c.parcelas));
        EXPECT_EQ(vencimentosCopias(c.primeiro, c.parcelas), c.copias);
    }
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class CadPagar : public AmbientePagar {
};

TEST_F(CadPagar, NovoComCopiasDoValorInteiro)
{
    CadPagarLogica c(dados, dialogos);
    // A fixed date, given to gravar as well, so that the DATA column can be compared without
    // depending on the day the test runs.
    c.novo(QDate(2026, 1, 5));
    c.fornecedor = 30;
    c.doc = QStringLiteral("NF 123");
    c.vencimento = QDate(2026, 1, 31);
    // The apostrophe would break a statement put together from text; it must come back unchanged
    // in each row.
    c.historico = QStringLiteral("ALUGUEL D'AGUA");
    c.valor = din("150.00");
    // The payable itself plus three copies, hence the four codes in gravados.
    c.parcelas = 4;
    ASSERT_TRUE(c.gravar(QDate(2026, 1, 5))) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_EQ(c.gravados().size(), 4);
    const auto outra = banco.outraConexao(); // what was committed
    QSqlQuery q = outra->executar(
        QStringLiteral("SELECT DTVENCIMENTO, VALOR, VL_RESTANTE, SITUACAO, DOC, FKFORNECE, HISTORICO, FKEMPRESA, DATA FROM CPAGAR "
                       "ORDER BY CODIGO"));
    // Reading with value(n) returns a null date past the end, so an unexpected fifth row fails the
    // comparison instead of reading out of range.
    const QList<QDate> vencimentos {QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)};
    int n = 0;
    while (q.next()) {
        SCOPED_TRACE(n);
        EXPECT_EQ(q.value(0).toDate(), vencimentos.value(n));
        // The value is not divided: four rows of 150.00 make 600.00 in total, not 37.50 each.
        EXPECT_EQ(q.value(1).toDouble(), 150.0) << "every copy of the full value";
        EXPECT_EQ(q.value(2).toDouble(), 150.0);
        EXPECT_EQ(q.value(3).toString().trimmed(), QStringLiteral("A"));
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("NF 123"));
        EXPECT_EQ(q.value(5).toInt(), 30);
        EXPECT_EQ(q.value(6).toString(), QStringLiteral("ALUGUEL D'AGUA"));
        EXPECT_EQ(q.value(7).toInt(), 1);
        EXPECT_EQ(q.value(8).toDate(), QDate(2026, 1, 5));
        ++n;
    }
    // Without this count, an empty result would skip the loop and pass.
    EXPECT_EQ(n, 4);
}

TEST_F(CadPagar, ChecagensEmOrdem)
{
    CadPagarLogica c(dados, dialogos);
    c.novo();
    // Each change is applied before the save, and the message beside it names what is still
    // missing. Changes add up from row to row, so the order of the rows is the order of the
    // checks. A document of spaces counts as empty, and a negative value is refused like a missing
    // one.
    const struct {
        std::function<void()> mudar;
        const char* mensagem;
        const char* campo;
    } passos[] = {
        {[] {}, "Digite o FORNECEDOR!", "FKFORNECE"},
        {[&] { c.fornecedor = 31; }, "Digite o DOCUMENTO!", "DOC"},
        {[&] { c.doc = QStringLiteral("   "); }, "Digite o DOCUMENTO!", "DOC"},
        {[&] { c.doc = QStringLiteral("B-7"); }, "Digite a DATA DE VENCIMENTO!", "DTVENCIMENTO"},
        {[&] { c.vencimento = QDate::currentDate(); }, "Digite o VALOR!", "VALOR"},
        {[&] { c.valor = din("-5"); }, "Digite o VALOR!", "VALOR"},
    };
    for (const auto& p : passos) {
        p.mudar();
        EXPECT_FALSE(c.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(p.mensagem));
        EXPECT_EQ(c.campoFoco, QString::fromLatin1(p.campo));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 0);
    // The last thing missing; with it the same object, refused six times, saves.
    c.valor = din("10.5");
    EXPECT_TRUE(c.gravar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 1) << "one instalment writes only the payable";
    // Answers used in order: the first keeps the register open, the second lets it close.
    dialogos.confirmacoes = {false, true};
    EXPECT_FALSE(c.sair());
    EXPECT_TRUE(c.sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair do cadastro de contas a pagar?"));
}

TEST_F(CadPagar, AlterarRecalculaSemCopiasECompraTravaValorEFornecedor)
{
    pagar(1, "100.00", QDate(2026, 3, 10));
    // Nothing paid yet, so after the edit the remainder equals the new value, 120.00.
    sql("UPDATE CPAGAR SET VLPAGO = 0 WHERE CODIGO = 1");
    // The final 77 ties this payable to a purchase, and that is what locks its value and supplier
    // below.
    pagar(2, "300.00", QDate(2026, 3, 10), 30, 1, "N", 77);
    CadPagarLogica c(dados, dialogos);
    ASSERT_TRUE(c.alterar(1));
    EXPECT_TRUE(c.parcelasSomenteLeitura());
    EXPECT_FALSE(c.valorSomenteLeitura());
    c.valor = din("120.00");
    c.parcelas = 5; // ignored on an edit
    ASSERT_TRUE(c.gravar());
    EXPECT_EQ(restanteCP(1), QStringLiteral("120.00"));
    // Still the two payables set up above: the 5 instalments created no copies.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 2);

    ASSERT_TRUE(c.alterar(2));
    EXPECT_TRUE(c.valorSomenteLeitura());
    // Written straight into the fields, past any read-only control of a window. gravar itself has
    // to keep the stored 300.00 and supplier 30, while the history remains free to change.
    c.valor = din("1.00");
    c.fornecedor = 31;
    c.historico = QStringLiteral("OUTRO TEXTO");
    ASSERT_TRUE(c.gravar());
    EXPECT_EQ(dinheiro("SELECT VALOR FROM CPAGAR WHERE CODIGO = 2"), QStringLiteral("300.00"));
    EXPECT_EQ(contar("SELECT FKFORNECE FROM CPAGAR WHERE CODIGO = 2"), 30);
    EXPECT_EQ(texto("SELECT HISTORICO FROM CPAGAR WHERE CODIGO = 2"), QStringLiteral("OUTRO TEXTO"));

    // Another company's payable is not opened; one paid meanwhile is not changed.
    pagar(3, "50.00", QDate(2026, 3, 10), 30, 2);
    EXPECT_FALSE(c.alterar(3));
    ASSERT_TRUE(c.alterar(1));
    // Done from another connection after alterar loaded the payable as open, so gravar has to look
    // at the stored situation again and cannot rely on what was loaded.
    banco.outraConexao()->executar(QStringLiteral("UPDATE CPAGAR SET SITUACAO = 'P', VLPAGO = 20 WHERE CODIGO = 1"));
    c.valor = din("999.00");
    EXPECT_FALSE(c.gravar());
    // 120.00 is the value from the first edit; the 999.00 never reached the table.
    EXPECT_EQ(dinheiro("SELECT VALOR FROM CPAGAR WHERE CODIGO = 1"), QStringLiteral("120.00"));
}

// A shop with no supplier yet: saving asks to make one (the register of people, handed in by the
// window) and goes on with it; refused, or with no register to open, the message says where
// suppliers are made. A shop that has suppliers only hears that none was chosen.
TEST_F(CadPagar, SemFornecedorOfereceCadastrarUm)
{
    // No person is marked as a supplier any more, which is the state that brings the offer.
    sql("UPDATE PESSOA SET FORN = 'N'");
    CadPagarLogica c(dados, dialogos);
    c.novo(QDate(2026, 3, 2));
    c.doc = QStringLiteral("NF 9");
    c.vencimento = QDate(2026, 3, 20);
    c.valor = din("80.00");
    const QString semNenhum = QStringLiteral("Digite o FORNECEDOR!\r\nNenhum fornecedor cadastrado: cadastre-o com F7 | Novo Fornecedor "
                                             "ou em Administrativo > Pessoas.");
    EXPECT_FALSE(c.gravar(QDate(2026, 3, 2)));
    EXPECT_EQ(dialogos.mensagens().last(), semNenhum) << "no register to open: where suppliers are made";
    int aberturas = 0;
    // Plays the register of people: it makes person 31 a supplier and returns the code, which
    // gravar then uses as the chosen supplier. The counter shows whether it was opened.
    c.novoFornecedor = [&] {
        ++aberturas;
        sql("UPDATE PESSOA SET FORN = 'S' WHERE CODIGO = 31");
        return 31;
    };
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(c.gravar(QDate(2026, 3, 2)));
    EXPECT_EQ(aberturas, 0);
    // The question comes last but one, because the refusal message follows it.
    EXPECT_EQ(dialogos.registros.at(dialogos.registros.size() - 2).texto,
              QStringLiteral("Nenhum fornecedor cadastrado.\r\nDeseja cadastrar o fornecedor agora?"));
    EXPECT_EQ(dialogos.mensagens().last(), semNenhum);
    dialogos.confirmacoes = {true};
    // The same call that asked the question goes on to save; the user does not have to save again.
    ASSERT_TRUE(c.gravar(QDate(2026, 3, 2))) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FKFORNECE = 31"), 1);

    // Suppliers exist, none chosen: the plain refusal, no question.
    CadPagarLogica d(dados, dialogos);
    d.novo(QDate(2026, 3, 2));
    // The copy still counts in the same variable, so an opening from this second screen would show
    // in the last check.
    d.novoFornecedor = c.novoFornecedor;
    d.doc = QStringLiteral("NF 10");
    d.vencimento = QDate(2026, 3, 20);
    d.valor = din("10.00");
    const qsizetype antes = dialogos.registros.size();
    EXPECT_FALSE(d.gravar(QDate(2026, 3, 2)));
    // Exactly one more dialog, the refusal; a question would have added another.
    EXPECT_EQ(dialogos.registros.size(), antes + 1);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o FORNECEDOR!"));
    EXPECT_EQ(aberturas, 1);
}

} // namespace
} // namespace quorel::teste
