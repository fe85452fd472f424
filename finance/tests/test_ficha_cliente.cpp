// Customer running accounts on a real database: receipts with their cash-book row, debits,
// rows written by sales, balances of the period, and a receipt that cannot be half written.
#include "finance/ficha_cliente.h"
#include "finance/tests/ambiente_financeiro.h"

#include <QDate>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::FichaClienteLogica;
using financeiro::LancamentoFichaLogica;

// Each test gets a database prepared by the base class plus access to the customer account screen.
// Tests drive either the list, through lista(), or the entry form directly, then read PESSOA_CONTA
// and CAIXA back with SQL to see what was really stored.
class Ficha : public AmbienteFinanceiro {
protected:
    void SetUp() override
    {
        AmbienteFinanceiro::SetUp();
        liberarTela(*this, 4, "MNFichadeCliente", 7);
    }
    // The list whose entry form types what `preencher` says and saves.
    FichaClienteLogica lista(std::function<void(LancamentoFichaLogica&)> preencher)
    {
        FichaClienteLogica f(dados, dialogos);
        // The callback stands in for the entry window. It holds its own copy of `preencher`,
        // because it runs after lista() has returned and the parameter is gone.
        f.abrirLancamento = [preencher](LancamentoFichaLogica& l) {
            preencher(l);
            // The result is dropped here, so a refused save shows only in what the list method
            // returns, in the messages of `dialogos` or in the rows.
            l.gravar();
        };
        // No supervisor ever approves through this callback; a test that needs the right sets
        // dados.eSupervisor itself.
        f.supervisor = [] { return false; };
        // Opening loads the rows, so a test has to insert its data before calling lista().
        f.abrir();
        return f;
    }
};

TEST_F(Ficha, RecebimentoGravaALinhaESeuLancamentoNoCaixa)
{
    FichaClienteLogica f = lista([](LancamentoFichaLogica& l) {
        l.cliente = 20;
        l.plano = 10;
        l.conta = 2;
        l.formaPagamento = 2;
        l.historico = QStringLiteral("PAGAMENTO PARCIAL");
        l.documento = QStringLiteral("000123");
        l.entrada = Currency::fromInt(50);
    });
    ASSERT_TRUE(f.receber()) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_EQ(contar("SELECT COUNT(*) FROM PESSOA_CONTA"), 1);
    // The key is drawn during the save, so it is read back and used to build the expected
    // cash-book texts.
    const int codigo = contar("SELECT CODIGO FROM PESSOA_CONTA");
    // Joining with || yields NULL as soon as one column is NULL, so a single column left unfilled
    // fails the whole comparison. The issue date was not typed: the form is expected to supply
    // today.
    EXPECT_EQ(texto("SELECT FKPESSOA || '|' || FKEMPRESA || '|' || FKPLANO || '|' || FK_CONTA || '|' || FK_FPG || '|' || DOCUMENTO "
                    "|| '|' || HISTORICO || '|' || ENTRADA || '|' || SAIDA || '|' || DATA_EMISSAO FROM PESSOA_CONTA"),
              QStringLiteral("20|1|10|2|2|000123|PAGAMENTO PARCIAL|50.00|0.00|") + QDate::currentDate().toString(Qt::ISODate));
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 1);
    // The cash-book row does not repeat the typed document and history. Both are built from the
    // receipt's key: with key 1 they read NT.1 and NOTA Nº1 JOSE DA SILVA, and FK_FICHA_CLI holds
    // 1 as the link back. arg() fills all three %1 marks at once.
    EXPECT_EQ(texto("SELECT DOC || '|' || HISTORICO || '|' || FKCONTA || '|' || FKPLANO || '|' || FPG || '|' || ENTRADA || '|' || SAIDA "
                    "|| '|' || FK_FICHA_CLI || '|' || EMPRESA || '|' || TIPO_MOVIMENTO || '|' || EMISSAO FROM CAIXA"),
              QStringLiteral("NT.%1|NOTA Nº%1 JOSE DA SILVA|2|10|2|50.00|0.00|%1|1|RE|").arg(codigo)
                  + QDate::currentDate().toString(Qt::ISODate));
    ASSERT_EQ(f.linhas().size(), 1);
    EXPECT_EQ(f.saldo(), Currency::fromInt(50));

    // Changed to 60.00: the same cash-book row follows.
    const int caixa = contar("SELECT CODIGO FROM CAIXA");
    // A newly opened list finds the saved receipt, and alterar() acts on that sole row. Only the
    // amount is typed; the other fields come from the stored record.
    FichaClienteLogica g = lista([](LancamentoFichaLogica& l) { l.entrada = Currency::fromInt(60); });
    dados.eSupervisor = true;
    ASSERT_TRUE(g.alterar());
    EXPECT_EQ(dinheiro("SELECT ENTRADA FROM PESSOA_CONTA"), QStringLiteral("60.00"));
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 1);
    // An unchanged key shows that the row was updated in place, not deleted and inserted again.
    EXPECT_EQ(contar("SELECT CODIGO FROM CAIXA"), caixa);
    EXPECT_EQ(dinheiro("SELECT ENTRADA FROM CAIXA"), QStringLiteral("60.00"));

    // Deleting the receipt takes its money out of the cash book too.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(g.excluir());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA_CONTA"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

TEST_F(Ficha, ChecagensDoRecebimentoEDoDebitoEmOrdem)
{
    LancamentoFichaLogica r(dados, dialogos, LancamentoFichaLogica::Tipo::Recebimento);
    r.novo();
    EXPECT_EQ(r.plano, 10); // the company's running-account entry
    // novo() has already filled in the plan, which would satisfy the second check before its
    // message could be seen.
    r.plano = 0;
    const QStringList esperadas {QStringLiteral("Selecione o Cliente!"), QStringLiteral("Selecione o Plano de Contas!"),
                                 QStringLiteral("Selecione a Conta de Destino!"), QStringLiteral("Selecione a Forma de Pagamento!"),
                                 QStringLiteral("Informe o Histórico!"), QStringLiteral("Digite o Valor!")};
    // Step i supplies what message i asked for, so both lists must keep the same length and order.
    // The last step does nothing: the amount stays zero and this receipt is never saved.
    const std::function<void()> passos[] = {[&] { r.cliente = 20; }, [&] { r.plano = 10; }, [&] { r.conta = 1; },
                                            [&] { r.formaPagamento = 1; }, [&] { r.historico = QStringLiteral("X"); },
                                            [] {}};
    // Each round expects exactly the next message: with no customer it is "Selecione o Cliente!",
    // then customer 20 is set and the plan is asked for, and so on. This fixes the order of the
    // checks as well as their texts.
    for (int i = 0; i < esperadas.size(); ++i) {
        EXPECT_FALSE(r.gravar());
        EXPECT_EQ(dialogos.mensagens().last(), esperadas[i]);
        passos[i]();
    }
    // A debit is accepted without a destination account or a payment method, which a receipt
    // demands.
    LancamentoFichaLogica d(dados, dialogos, LancamentoFichaLogica::Tipo::Debito);
    d.novo();
    d.cliente = 20;
    d.historico = QStringLiteral("COMPRA NO CADERNO");
    EXPECT_FALSE(d.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Valor!"));
    d.saida = Currency::fromInt(35);
    ASSERT_TRUE(d.gravar());
    EXPECT_EQ(dinheiro("SELECT SAIDA FROM PESSOA_CONTA"), QStringLiteral("35.00"));
    // A debit writes nothing in the cash book.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
    // The single row is the debit, so the six refused attempts at the receipt left nothing behind.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA_CONTA"), 1);
}

TEST_F(Ficha, LinhasDaVendaNaoSeAlteramNemExcluem)
{
    // This row has both a sale number and BLOQUEADO, the next one only a sale number. The first
    // gets the "automático" message, so the block is tested before the sale link.
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA, FKVENDA, BLOQUEADO) "
        "VALUES (1, 20, CURRENT_DATE, 'REF.A VENDA Nº55', 1, 25, 0, 55, 'S')");
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA, FKVENDA) "
        "VALUES (2, 20, CURRENT_DATE, 'VENDA 56', 1, 10, 0, 56)");
    bool abriu = false;
    // The flag is set only if the entry form is reached; it must still be false at the end, since
    // the refusal has to come before the form opens.
    FichaClienteLogica f = lista([&](LancamentoFichaLogica&) { abriu = true; });
    ASSERT_EQ(f.linhas().size(), 2);
    f.atual = 0;
    EXPECT_FALSE(f.alterar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é possivel alterar lançamento automático!"));
    f.atual = 1;
    EXPECT_FALSE(f.alterar());
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Lançamento gerado pela VENDA Nº56\r\nNão pode ser alterado por esta tela!\r\nÉ necessário alterar a Venda!"));
    EXPECT_FALSE(f.excluir());
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Lançamento gerado pela VENDA Nº56\r\nNão pode ser excluida por esta tela!\r\nÉ necessário Cancelar a Venda!"));
    EXPECT_FALSE(abriu);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA_CONTA"), 2);
}

TEST_F(Ficha, SaldoAnteriorESaldoDoPeriodoDaEmpresa)
{
    const QDate hoje = QDate::currentDate();
    // Dates are counted from the first of the current month so that the result is the same on any
    // day: rows 1 and 2 always fall in the month before, and today is inside the period even on
    // the 1st.
    const QDate inicio(hoje.year(), hoje.month(), 1);
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA) VALUES (1, 20, ?, 'A', 1, 100, 0)",
        {inicio.addDays(-10)});
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA) VALUES (2, 20, ?, 'B', 1, 0, 30)",
        {inicio.addDays(-5)});
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA) VALUES (3, 21, ?, 'C', 1, 0, 20)",
        {hoje});
    // Another company's ledger is not this company's balance.
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA) VALUES (4, 20, ?, 'D', 2, 500, 0)",
        {inicio.addDays(-3)});
    FichaClienteLogica f(dados, dialogos);
    f.abrir();
    // "Código" with an empty box lists every row of the company, whatever the period.
    EXPECT_EQ(f.linhas().size(), 3);
    // Credits less debits before the period: 30 - 100 = -70. The 500 of company 2 would make it
    // -570 if it were counted.
    EXPECT_EQ(f.saldoAnterior(), Currency::fromInt(-70));
    // The previous balance plus the credits and less the debits of the rows listed: -70 + 50 - 100
    // = -120.
    EXPECT_EQ(f.saldo(), Currency::fromInt(-70) + Currency::fromInt(50) - Currency::fromInt(100));
    // Ordering by issue date brings the period into force, which leaves only today's row 3: -70 +
    // 20 = -50.
    f.cliqueTitulo(FichaClienteLogica::Emissao);
    ASSERT_EQ(f.linhas().size(), 1);
    EXPECT_EQ(f.linhas().first().codigo, 3);
    EXPECT_EQ(f.saldo(), Currency::fromInt(-50));
    f.cliqueTitulo(FichaClienteLogica::Cliente);
    // The quote and the OR are part of the name searched for, so no customer matches. Were the
    // text pasted into the SQL, it would change the condition or break the statement.
    f.texto = QStringLiteral("MARIA' OR 1=1 --");
    f.localizar();
    EXPECT_TRUE(f.linhas().isEmpty());
    f.texto = QStringLiteral("MARIA");
    f.localizar();
    ASSERT_EQ(f.linhas().size(), 1);
    // variaveis() returns a lookup function whose result may be empty; value_or() turns an unknown
    // name into a failed comparison. The balance is again -70 + 20, as the customer filter leaves
    // the company's previous balance alone.
    const auto v = f.variaveis();
    EXPECT_EQ(v(QStringLiteral("PARAMETRO")).value_or(QString()), QStringLiteral(" FILTRO:MARIA | ORDENADO: Cliente"));
    EXPECT_EQ(v(QStringLiteral("SALDO")).value_or(QString()), QStringLiteral("-50.00"));
}

TEST_F(Ficha, RecebimentoNaoFicaPelaMetade)
{
    // The cash book refuses the row: the receipt is not kept without its money row.
    sql("CREATE EXCEPTION EX_TESTE_CAIXA 'caixa fora do ar'");
    // Every insert into CAIXA now raises an error inside the database, a failure that the form's
    // own checks cannot foresee.
    sql("CREATE TRIGGER TR_TESTE_CAIXA FOR CAIXA BEFORE INSERT AS BEGIN EXCEPTION EX_TESTE_CAIXA; END");
    LancamentoFichaLogica r(dados, dialogos, LancamentoFichaLogica::Tipo::Recebimento);
    // novo() supplies the plan, so with the fields below all six checks pass and the save gets as
    // far as the database.
    r.novo();
    r.cliente = 20;
    r.conta = 1;
    r.formaPagamento = 1;
    r.historico = QStringLiteral("PAGAMENTO");
    r.entrada = Currency::fromInt(40);
    EXPECT_FALSE(r.gravar());
    // The form stays in insert mode, so the user can save the same receipt again as a new one.
    EXPECT_TRUE(r.inserindo());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA_CONTA"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
    EXPECT_FALSE(dialogos.mensagens().isEmpty());
}

} // namespace
} // namespace quorel::teste
