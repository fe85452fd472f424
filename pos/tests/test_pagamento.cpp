// The payment screen's logic on a real database: payment rows per method, pre-fill, letters,
// remaining value and change, customer, discount and surcharge, leaving, and two terminals
// opening the payment of one sale.
#include "base/errors.h"
#include "pos/tests/ambiente_pagamento.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace quorel::teste {
namespace {

using pos::PagamentoLogica;

class Pagamento : public AmbientePagamento {
protected:
    QList<int> formas()
    {
        QList<int> r;
        // Sorting by CODIGO, not by method, is what lets the tests see that a row added later
        // lands at the end.
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ID_FORMA FROM VENDAS_FPG WHERE VENDAS_MASTER = ? ORDER BY CODIGO"),
                                             {venda});
        while (q.next())
            r << q.value(0).toInt();
        return r;
    }
};

TEST_F(Pagamento, UmaLinhaPorFormaAtivaEDinheiroPreenchido)
{
    // p stands for one visit to the payment screen. Reopening is played with a fresh object, so
    // nothing can be carried over except through the database.
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    EXPECT_EQ(formas(), (QList<int> {1, 2, 3}));
    ASSERT_EQ(p.linhas().size(), 3);
    // The cash row takes the whole 60.00 and the others start at zero, which is why both the
    // remaining value and the change read 0,00 below.
    EXPECT_EQ(p.linhas()[0].valor, c("60.00"));
    EXPECT_EQ(p.linhas()[1].valor, Currency());
    // The letter depends only on the zero-based row position: 0 gives A, 25 gives Z, and from
    // there on the text is empty.
    EXPECT_EQ(PagamentoLogica::tecla(0), QStringLiteral("A"));
    EXPECT_EQ(PagamentoLogica::tecla(25), QStringLiteral("Z"));
    EXPECT_EQ(PagamentoLogica::tecla(26), QString());
    EXPECT_EQ(p.textoRestante(), QStringLiteral("0,00"));
    EXPECT_EQ(p.textoTroco(), QStringLiteral("0,00"));
    // Three columns are joined so one comparison covers them: N for FEZ_TEF, C for TIPO and 7 for
    // the user. In SQL a NULL in any of them would make the whole text NULL.
    EXPECT_EQ(texto("SELECT FEZ_TEF || TIPO || FK_USUARIO FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND ID_FORMA = 2", {venda}),
              QStringLiteral("NC7"));
    // Checked apart from the joined text above, since a NULL can't be seen inside a concatenation.
    EXPECT_TRUE(valor("SELECT SITUACAO FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND ID_FORMA = 2", {venda}).isNull());

    // Opened again: no second row per method; a method activated meanwhile comes last.
    sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'S' WHERE CODIGO = 4");
    PagamentoLogica q(dados, dialogos);
    ASSERT_TRUE(q.abrir(venda));
    EXPECT_EQ(formas(), (QList<int> {1, 2, 3, 4}));
    // An inactive method keeps its row.
    sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'N' WHERE CODIGO = 2");
    PagamentoLogica r(dados, dialogos);
    ASSERT_TRUE(r.abrir(venda));
    EXPECT_EQ(formas(), (QList<int> {1, 2, 3, 4}));
}

TEST_F(Pagamento, SemPagamentoEmDinheiroTudoComecaEmZeroESemFormasRestaOTotal)
{
    // The setting is changed before abrir because pre-filling happens during the opening.
    sql("UPDATE EMPRESA SET PAGAMENTO_DINHEIRO = 'N'");
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    for (const auto& l : p.linhas())
        EXPECT_EQ(l.valor, Currency());
    EXPECT_EQ(p.textoRestante(), QStringLiteral("60,00"));

    // A second sale is needed: the first already has its rows, and rows survive the deactivation
    // of their methods.
    const int outra = novaVenda({"5.00"});
    sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'N'");
    PagamentoLogica q(dados, dialogos);
    ASSERT_TRUE(q.abrir(outra));
    EXPECT_TRUE(q.linhas().isEmpty());
    // With no rows there is no total at all, which is different from a total of zero. The
    // remaining value still has to treat this as nothing paid and show the full 5,00.
    EXPECT_FALSE(q.totalLinhas().has_value());
    EXPECT_EQ(q.textoRestante(), QStringLiteral("5,00"));
}

TEST_F(Pagamento, PagamentoAprovadoNoCartaoSobreviveAosRecomecos)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    // The amounts are written straight to the table, behind p, to play an approved card payment.
    // FEZ_TEF = 'S' is what sets this row apart from the 15 placed on method 3 next.
    sql("UPDATE VENDAS_FPG SET VALOR = 60, FEZ_TEF = 'S' WHERE VENDAS_MASTER = ? AND ID_FORMA = 2", {venda});
    sql("UPDATE VENDAS_FPG SET VALOR = 15 WHERE VENDAS_MASTER = ? AND ID_FORMA = 3", {venda});
    PagamentoLogica q(dados, dialogos);
    ASSERT_TRUE(q.abrir(venda));
    EXPECT_EQ(q.linhas()[1].valor, c("60.00"));
    // The card already pays it all: nothing is pre-filled.
    EXPECT_EQ(q.linhas()[0].valor, Currency());
    // The 15 had no approval, so the reopening put it back to zero, while the approved 60.00 was
    // kept.
    EXPECT_EQ(q.linhas()[2].valor, Currency());
    // Editing an approved row does not throw: the call returns, the stored amount stays at 60.00
    // and the operator gets a message. A negative amount, by contrast, raises Erro.
    q.definirValor(1, c("10.00"));
    EXPECT_EQ(dinheiroDe("SELECT VALOR FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND ID_FORMA = 2", {venda}), c("60.00"));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Pagamento aprovado no cartão não pode ser alterado!"));
}

TEST_F(Pagamento, LetrasTrocoERestante)
{
    // Switched off before the opening so the sale gets only two rows, leaving the letter C without
    // a target.
    sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'N' WHERE CODIGO = 3");
    sql("UPDATE EMPRESA SET PAGAMENTO_DINHEIRO = 'N'");
    const int v = novaVenda({"30.00"});
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(v));
    ASSERT_EQ(p.linhas().size(), 2);
    EXPECT_EQ(p.teclaLetra(u'c'), -1); // there is no third row
    // The return value is the row index, and -1 when no row has the letter. Upper and lower case
    // are both accepted, as b here and A below show.
    EXPECT_EQ(p.teclaLetra(u'b'), 1); // the remaining 30.00 goes to the card
    EXPECT_EQ(p.linhas()[1].valor, c("30.00"));
    EXPECT_EQ(p.teclaLetra(u'A'), 0); // nothing remains: nothing written
    EXPECT_EQ(p.linhas()[0].valor, Currency());
    // The card is cleared first so that cash alone decides the result: 50.00 against a sale of
    // 30.00 leaves 20.00 of change.
    p.definirValor(1, Currency());
    p.definirValor(0, c("50.00"));
    EXPECT_EQ(p.textoTroco(), QStringLiteral("20,00"));
    EXPECT_TRUE(p.pagamentoCompleto());
    p.definirValor(0, c("20.00"));
    EXPECT_EQ(p.textoTroco(), QStringLiteral("0,00"));
    EXPECT_EQ(p.textoRestante(), QStringLiteral("10,00"));
    EXPECT_FALSE(p.pagamentoCompleto());
    // Change only comes out of cash.
    p.definirValor(0, Currency());
    // The card exceeds the sale by 10.00, but with no cash in the payment there is nothing to give
    // change from.
    p.definirValor(1, c("40.00"));
    EXPECT_EQ(p.textoTroco(), QStringLiteral("0,00"));
    EXPECT_THROW(p.definirValor(1, c("-1")), Erro);
    // Ctrl+Del removes a row after asking; opened again, the method is back at the end.
    dialogos.confirmacoes = {true};
    // The scripted yes answers the confirmation, and index 0 is the cash row.
    EXPECT_TRUE(p.excluirLinha(0));
    EXPECT_EQ(p.linhas().size(), 1);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja excluir esta forma de pagamento da venda?"));
    PagamentoLogica q(dados, dialogos);
    ASSERT_TRUE(q.abrir(v));
    // Reopening creates a new row for method 1, numbered after the surviving card row, so cash is
    // now last instead of first.
    EXPECT_EQ(q.linhas().last().forma, 1);
}

TEST_F(Pagamento, VigesimaSetimaFormaNaoTemLetra)
{
    // Methods 5 to 28 add 24 to the three already active, giving 27 rows. Method 4 is inactive and
    // does not count. The last row has index 26, one past Z.
    for (int f = 5; f <= 28; ++f)
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (?, ?, 'T', 'N', 'S')",
            {f, QStringLiteral("OUTRA %1").arg(f)});
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    ASSERT_EQ(p.linhas().size(), 27);
    EXPECT_EQ(PagamentoLogica::tecla(26), QString());
    EXPECT_EQ(p.teclaLetra(u'Z'), 25);
}

TEST_F(Pagamento, ClienteEscolhidoVaiParaANotaComSeuDocumento)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    EXPECT_EQ(p.vPessoa(), QStringLiteral("CONSUMIDOR FINAL"));
    const auto achados = p.pesquisarClientes(QStringLiteral("jose"));
    ASSERT_EQ(achados.size(), 1);
    // The record is passed by pointer, so achados has to stay alive during the call. A null
    // pointer means no person was found.
    p.GetCliente(&achados.first());
    EXPECT_EQ(texto("SELECT ID_CLIENTE || '|' || NOME || '|' || CPF_NOTA FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}),
              QStringLiteral("20|JOSE DA SILVA|52998224725"));
    // By document; a quote typed is only text.
    EXPECT_EQ(p.pesquisarClientes(QStringLiteral("529.982")).size(), 1);
    EXPECT_TRUE(p.pesquisarClientes(QStringLiteral("X' OR '1'='1")).isEmpty());
    // A try block is used instead of EXPECT_THROW because the message is compared too. FAIL covers
    // the case where nothing is thrown.
    try {
        p.GetCliente(nullptr);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Pessoa não foi encontrada!"));
    }
    // The refused call must leave the customer chosen earlier, 20, on the sale.
    EXPECT_EQ(contar("SELECT ID_CLIENTE FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), 20);
}

TEST_F(Pagamento, DescontoEAcrescimoSeExcluemEAtualizamOTotal)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    // Each edit recalculates its counterpart from the sale's 60.00: 12.5% gives 7.50 here, and
    // 6.00 gives 10.00% below.
    p.edtPercenutalExit(c("12.5"));
    EXPECT_EQ(p.venda().desconto, c("7.50"));
    EXPECT_EQ(p.venda().total, c("52.50"));
    EXPECT_EQ(p.linhas()[0].valor, c("52.50")); // re-filled
    p.edtDescontoExit(c("6.00"));
    EXPECT_EQ(p.venda().percentual, c("10.00"));
    // The 5% applies to the full 60.00, not to the 54.00 left after the discount. It gives 3.00,
    // and the discount is cleared in both forms, so the total is 63.00.
    p.edtPercentualAcrescimoExit(c("5"));
    EXPECT_EQ(p.venda().acrescimo, c("3.00"));
    EXPECT_EQ(p.venda().desconto, Currency());
    EXPECT_EQ(p.venda().percentual, Currency());
    EXPECT_EQ(p.venda().total, c("63.00"));
    p.edtAcrescimoExit(c("1.20"));
    EXPECT_EQ(p.venda().percentualAcrescimo, c("2.00"));
    // 1.00 of 60.00 is 1.666...%, stored rounded as 1.67. The surcharge is cleared in turn, so the
    // total is 59.00.
    p.edtDescontoExit(c("1.00"));
    EXPECT_EQ(p.venda().acrescimo, Currency());
    EXPECT_EQ(texto("SELECT DESCONTO || '|' || PERCENTUAL || '|' || ACRESCIMO || '|' || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?",
                    {venda}),
              QStringLiteral("1.00|1.67|0.00|59.00"));
    // Without the surcharge setting its edits change nothing.
    sql("UPDATE EMPRESA SET HABILITA_ACRESCIMO = 'N'");
    PagamentoLogica q(dados, dialogos);
    ASSERT_TRUE(q.abrir(venda));
    EXPECT_FALSE(q.painelAcrescimo());
    // The call is ignored without an error. The discount staying at 1.00 matters too, because an
    // accepted surcharge would have cleared it.
    q.edtPercentualAcrescimoExit(c("10"));
    EXPECT_EQ(q.venda().acrescimo, Currency());
    EXPECT_EQ(q.venda().desconto, c("1.00"));
}

// Discounts outside 0 and the sale's value, and amounts above the counter's ceiling, are refused
// before anything is written: the sale row and the payment rows stay as they were.
TEST_F(Pagamento, DescontoForaDaVendaEValoresAcimaDoTetoSaoRecusadosSemGravar)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    const QString antes = texto("SELECT DESCONTO || '|' || PERCENTUAL || '|' || ACRESCIMO || '|' || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?",
                                {venda});
    const Currency pago = p.linhas()[0].valor;
    // campo selects the method to call and mensagem is the full text expected. Several cases sit
    // just outside a bound: 60.01 on a sale of 60.00, 100.01%, and 10000000, one cent above the
    // ceiling.
    const struct {
        const char* campo;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"desconto", "1000.00", "O desconto deve estar entre R$ 0,00 e R$ 60,00, o valor da venda."},
        {"desconto", "60.01", "O desconto deve estar entre R$ 0,00 e R$ 60,00, o valor da venda."},
        {"desconto", "-5", "O desconto deve estar entre R$ 0,00 e R$ 60,00, o valor da venda."},
        {"percentual", "100.01", "O desconto deve estar entre 0% e 100%."},
        {"percentual", "-1", "O desconto deve estar entre 0% e 100%."},
        {"acrescimo", "-0.01", "O acréscimo não pode ser negativo."},
        {"acrescimo", "10000000", "Acréscimo acima do limite de R$ 9.999.999,99."},
        {"percacrescimo", "-3", "O acréscimo não pode ser negativo."},
        {"percacrescimo", "99999999", "Acréscimo acima do limite de R$ 9.999.999,99."},
        {"pagamento", "999999999999.99", "Valor do pagamento acima do limite de R$ 9.999.999,99."},
        {"pagamento", "10000000", "Valor do pagamento acima do limite de R$ 9.999.999,99."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) + " " + caso.valor);
        const Currency v = c(caso.valor);
        const QString campo = QString::fromLatin1(caso.campo);
        // Declared inside the loop, so a case that throws nothing leaves it empty and fails the
        // comparison instead of inheriting the previous message.
        QString erro;
        try {
            if (campo == u"desconto")
                p.edtDescontoExit(v);
            else if (campo == u"percentual")
                p.edtPercenutalExit(v);
            else if (campo == u"acrescimo")
                p.edtAcrescimoExit(v);
            else if (campo == u"percacrescimo")
                p.edtPercentualAcrescimoExit(v);
            else
                p.definirValor(0, v);
        } catch (const Erro& e) {
            erro = e.mensagem();
        }
        EXPECT_EQ(erro, QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(texto("SELECT DESCONTO || '|' || PERCENTUAL || '|' || ACRESCIMO || '|' || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?",
                        {venda}),
                  antes);
        // The object in memory is checked as well as the row, since a refused value must not
        // linger on the screen either.
        EXPECT_EQ(p.venda().total, c("60.00"));
        EXPECT_EQ(p.linhas()[0].valor, pago);
        // Only the cash row holds an amount, so the sum over all rows must equal it. The cast
        // fixes two decimals before the text is parsed.
        EXPECT_EQ(Currency::parse(texto("SELECT CAST(SUM(VALOR) AS NUMERIC(18,2)) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {venda})),
                  pago);
    }
    // The bounds themselves are taken: the whole sale as discount, then a cash amount at the ceiling.
    p.edtDescontoExit(c("60.00"));
    EXPECT_EQ(p.venda().total, Currency());
    // Removing the discount brings the total back to 60.00, so the change is 9,999,999.99 - 60.00
    // = 9,999,939.99.
    p.edtDescontoExit(Currency());
    p.definirValor(0, c("9999999.99"));
    EXPECT_EQ(p.textoTroco(), QStringLiteral("9.999.939,99"));
}

TEST_F(Pagamento, VendaDeOrcamentoGuardaODescontoETabelaDePreco)
{
    // A filled FKORCAMENTO marks the sale as coming from a quote, with 5 already taken off the
    // 60.00.
    sql("UPDATE VENDAS_MASTER SET FKORCAMENTO = 9, DESCONTO = 5, TOTAL = 55 WHERE CODIGO = ?", {venda});
    sql("INSERT INTO TABELA_PRECO (CODIGO, DESCRICAO, ACRESCIMO, FKEMPRESA, ATIVO) VALUES (1, 'ATACADO', 10, 1, 'S')");
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    EXPECT_FALSE(p.descontoHabilitado());
    // Here the surcharge does not clear the discount as it does in an ordinary sale: 60.00 - 5.00
    // + 6.00 = 61.00.
    p.edtPercentualAcrescimoExit(c("10"));
    EXPECT_EQ(p.venda().desconto, c("5.00"));
    EXPECT_EQ(p.venda().total, c("61.00"));
    sql("UPDATE EMPRESA SET TABELA_PRECO = 'S'");
    // With the quote link gone, the discount of 5 is no longer protected, and choosing a price
    // table can clear it.
    sql("UPDATE VENDAS_MASTER SET FKORCAMENTO = NULL, DESCONTO = 5 WHERE CODIGO = ?", {venda});
    PagamentoLogica t(dados, dialogos);
    ASSERT_TRUE(t.abrir(venda));
    EXPECT_EQ(t.tag(), 2);
    EXPECT_TRUE(t.painelTabela());
    EXPECT_FALSE(t.painelDesconto());
    // The table's 10% is applied as a surcharge on 60.00, giving 6.00. The discount drops to zero,
    // the total becomes 66.00 and the cash row is filled again to match.
    t.escolherTabela(1);
    EXPECT_EQ(texto("SELECT FK_TABELA || '|' || PERCENTUAL_ACRESCIMO || '|' || ACRESCIMO || '|' || DESCONTO || '|' || TOTAL "
                    "FROM VENDAS_MASTER WHERE CODIGO = ?",
                    {venda}),
              QStringLiteral("1|10.00|6.00|0.00|66.00"));
    EXPECT_EQ(t.linhas()[0].valor, c("66.00"));
}

TEST_F(Pagamento, SairDesfazOsLancamentosMesmoQuandoFica)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    // Postings of an earlier F10.
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, FKVENDA, ENTRADA, SAIDA, EMPRESA) VALUES (900, CURRENT_DATE, ?, 10, 0, 1)", {venda});
    // Both postings are added after abrir, so their disappearance can only come from fechar.
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, FKEMPRESA) VALUES (900, ?, 10, 1)", {venda});
    dialogos.confirmacoes = {false};
    // The answer is no, so the screen stays open, yet the postings are already gone. The sale is
    // marked X only after the yes below.
    EXPECT_FALSE(p.fechar());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza de que deseja sair da tela de forma de pagamento?"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = ?", {venda}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?", {venda}), 0);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(p.fechar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));
}

// Two terminals open the payment of the same sale at the same moment: one row per method.
TEST_F(Pagamento, DoisTerminaisAbrindoOPagamentoDaMesmaVenda)
{
    const ConfigBanco config = banco.config();
    // Atomic because both threads may count a failure at the same time.
    std::atomic<int> falhas {0};
    // Each thread builds its own dialogs, data object and connection, since Qt ties a database
    // connection to the thread that created it. Everything else is captured by reference, so the
    // threads must be joined before this scope ends.
    const auto terminal = [&] {
        DialogosRoteiro g;
        TDados d(g);
        d.conectar(config);
        d.idEmpresa = 1;
        d.idUsuario = 7;
        d.TerminalCaixa = true;
        try {
            PagamentoLogica p(d, g);
            // The first pass makes the two terminals compete to create the rows. The later ones
            // reopen a sale that already has them, while the other terminal may be doing the same.
            for (int i = 0; i < 10; ++i)
                if (!p.abrir(venda))
                    ++falhas;
        } catch (const std::exception& e) {
            // An exception leaving a thread function would end the whole test program, so it is
            // turned into a counted failure here.
            ++falhas;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread a(terminal), b(terminal);
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0);
    // Three rows and three distinct methods together prove that none is missing and none is
    // doubled.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {venda}), 3);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT ID_FORMA) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {venda}), 3);
    // Compared over the whole table, because row numbers must be unique across sales and not just
    // within this one.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM VENDAS_FPG"), contar("SELECT COUNT(*) FROM VENDAS_FPG"));
}

} // namespace
} // namespace quorel::teste
