// The editor's logic on a real database: numbering, items by bar code, the NF-e save with its
// apportioning, the refusals, the transactions and the stock.
#include "base/errors.h"
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/tests/ambiente_nfe.h"

#include <QSet>
#include <thread>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

// The tests drive EditorNFe directly, without a window, and then read the tables to see what was
// really stored. Dialogs are scripted: answers are queued in dialogos.confirmacoes before the call
// that asks, and messages shown are collected in dialogos.registros. A queue must be filled again
// before the next question.
class EditorNFeBanco : public AmbienteNFe {
protected:
    // A new NF-e for Maria (a CPF in SP), its header stored.
    std::unique_ptr<EditorNFe> nfeDaMaria()
    {
        auto e = std::make_unique<EditorNFe>(dados, dialogos);
        e->novaNFe();
        e->escolherDestinatario(1);
        // A failed save is reported here, where it happens, and not later as a puzzling difference
        // in the calling test. The returned NF-e has a header and a number but no items.
        EXPECT_TRUE(e->gravarCabecalho());
        return e;
    }
    // With no message recorded this gives a null string, so a test expecting a text fails in its
    // comparison instead of calling last() on an empty list.
    QString ultimaMensagem() const { return dialogos.registros.isEmpty() ? QString() : dialogos.registros.last().texto; }
};

TEST_F(EditorNFeBanco, NumeracaoInicialUmaVezDepoisSequenciaENumeroDigitadoRepetido)
{
    // The flag asks for the initial number once. The first NF-e takes 100 and turns the flag to
    // 'N', and the next one continues with 101; a flag left at 'S' would offer 100 again.
    sql("UPDATE EMPRESA SET N_INICIAL_NFE = 100, USAR_NUMERO_INICIAL = 'S' WHERE CODIGO = 1");
    auto a = nfeDaMaria();
    EXPECT_EQ(a->campo(QStringLiteral("NUMERO")).toInt(), 100);
    EXPECT_EQ(valor("SELECT USAR_NUMERO_INICIAL FROM EMPRESA WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("N"));
    // CNF is checked as text because its length of 8 may include leading zeros, and then as a
    // number because it must differ from the NF-e's own number.
    EXPECT_EQ(a->campo(QStringLiteral("CNF")).toString().size(), 8);
    EXPECT_NE(a->campo(QStringLiteral("CNF")).toInt(), 100);
    auto b = nfeDaMaria();
    EXPECT_EQ(b->campo(QStringLiteral("NUMERO")).toInt(), 101);

    // A number typed over another NF-e's: refused with the message, nothing stored.
    EditorNFe c(dados, dialogos);
    c.novaNFe();
    c.escolherDestinatario(1);
    c.definirNumero(100);
    EXPECT_FALSE(c.gravarCabecalho());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Já existe nota com esta numeração!"));
    EXPECT_FALSE(c.gravada());
    // These are the rows of a and b; the refused third NF-e added none.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER"), 2);
    EXPECT_EQ(c.rotuloSituacao(), QStringLiteral("ABERTA"));
}

// Two connections store NF-e's at the same time. Twelve rows with twelve distinct numbers and a
// highest number of 12 mean that 1 to 12 were handed out with no repeat and no gap.
TEST_F(EditorNFeBanco, DoisTerminaisNuncaTomamOMesmoNumero)
{
    // The threads share just the configuration. A Qt database connection may be used only in the
    // thread that created it, so each terminal opens its own.
    const ConfigBanco cfg = banco.config();
    // Both threads may add to this counter at once, hence the atomic.
    std::atomic<int> falhas {0};
    const auto terminal = [&] {
        try {
            DialogosRoteiro d;
            TDados t(d);
            t.conectar(cfg);
            // There is no login here, so company and user are set by hand before the editor is
            // created.
            t.idEmpresa = 1;
            t.idUsuario = 1;
            for (int n = 0; n < 6; ++n) {
                EditorNFe e(t, d);
                e.novaNFe();
                e.escolherDestinatario(1);
                if (!e.gravarCabecalho())
                    ++falhas;
            }
        } catch (const std::exception& e) {
            // An exception that escaped a thread function would end the whole test program, so it
            // is turned into an ordinary failure.
            ADD_FAILURE() << e.what();
            ++falhas;
        }
    };
    std::thread t1(terminal), t2(terminal);
    // Both threads must have finished before the counts are read and before the locals that the
    // lambda captured by reference go away.
    t1.join();
    t2.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER"), 12);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT NUMERO) FROM NFE_MASTER"), 12);
    EXPECT_EQ(contar("SELECT MAX(NUMERO) FROM NFE_MASTER"), 12);
}

// The item is worth 2.5 x 10.00 = 25.00, and the taxes follow: 18% ICMS is 4.50, 1.65% PIS is
// 0.4125, stored as 0.41, and the 13.45% federal estimate is 3.3625, stored as 3.36.
TEST_F(EditorNFeBanco, ItemPorCodigoDeBarrasComImpostosSemMoverEstoque)
{
    auto e = nfeDaMaria();
    EXPECT_EQ(e->campo(QStringLiteral("CONSUMIDOR_FINAL")).toString(), QStringLiteral("S")); // a CPF
    const ItemNFe i = e->inserirPorCodigoBarras(QStringLiteral("2,5*7891000000011"));
    EXPECT_EQ(i.qtd, V("2.5"));
    EXPECT_EQ(i.imp.total, V("25"));
    EXPECT_EQ(i.codBarra, QStringLiteral("7891000000011"));
    EXPECT_EQ(dinheiro("SELECT BASE_ICMS FROM NFE_DETALHE WHERE CODIGO = ?", {i.codigo}), V("25"));
    EXPECT_EQ(dinheiro("SELECT VALOR_ICMS FROM NFE_DETALHE WHERE CODIGO = ?", {i.codigo}), V("4.5"));
    EXPECT_EQ(dinheiro("SELECT VALOR_PIS_ICMS FROM NFE_DETALHE WHERE CODIGO = ?", {i.codigo}), V("0.41")); // 0.4125
    EXPECT_EQ(dinheiro("SELECT TRIB_FED FROM NFE_DETALHE WHERE CODIGO = ?", {i.codigo}), V("3.36")); // 3.3625
    // The header totals are already up to date after the insertion, before gravarNFe is called.
    EXPECT_EQ(dinheiro("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()}), V("25"));
    EXPECT_EQ(dinheiro("SELECT TOTALICMS FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()}), V("4.5"));
    // Inserting an item leaves the stock alone; movimentarEstoqueAutorizada moves it later.
    EXPECT_EQ(dinheiro("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), V("100"));
    EXPECT_EQ(valor("SELECT GERA_ES FROM NFE_DETALHE WHERE CODIGO = ?", {i.codigo}).toString().trimmed(), QStringLiteral("S"));

    // A bar code of no product: "Erro:" with the message, no empty item left behind.
    try {
        e->inserirPorCodigoBarras(QStringLiteral("0000"));
        ADD_FAILURE() << "um código de barras sem produto passou";
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), QStringLiteral("Erro:Produto não encontrado!"));
    }
    // The one row is the item inserted above, so the failed search stored nothing.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE"), 1);
}

TEST_F(EditorNFeBanco, EntradaRuimNaoGravaOItemNemMudaANota)
{
    auto e = nfeDaMaria();
    e->inserirPorCodigoBarras(QStringLiteral("7891000000011"));
    // The total with one good item is kept here and compared at the end, after an item was added
    // and deleted and another NF-e failed.
    const Currency total = dinheiro("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()});
    // A stored IBPT rate that is not a rate does not stop the item: it goes without its estimate.
    sql("UPDATE IBPT SET ESTADUAL = '1,8x' WHERE CODIGO = '84713012'");
    e->inserirPorCodigoBarras(QStringLiteral("7891000000028"));
    EXPECT_EQ(dinheiro("SELECT COALESCE(TRIB_FED, 0) + COALESCE(TRIB_IMP, 0) + COALESCE(TRIB_EST, 0) + COALESCE(TRIB_MUN, 0) "
                       "FROM NFE_DETALHE WHERE FKNFE = ? AND ITEM = 2",
                       {e->codigo()}),
              Currency());
    // Deleting an item asks first, and this is the queued "yes".
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(e->excluirItem(valor("SELECT CODIGO FROM NFE_DETALHE WHERE FKNFE = ? AND ITEM = 2", {e->codigo()}).toInt()));
    sql("UPDATE IBPT SET ESTADUAL = '18' WHERE CODIGO = '84713012'");
    // Rio's company row holds no column for the recipient's state "ZZ".
    sql("UPDATE PESSOA SET UF = 'ZZ' WHERE CODIGO = 2");
    // CST_EXTERNO is the code used for a recipient in another state. Code 000 makes the item need
    // an ICMS rate, which does not exist for "ZZ".
    sql("UPDATE PRODUTO SET CST_EXTERNO = '000' WHERE CODIGO = 2");
    // This NF-e has no stored header when its first item is inserted. Header and item have to fail
    // together, or an empty NF-e would remain.
    EditorNFe r(dados, dialogos);
    r.novaNFe();
    r.escolherDestinatario(2);
    try {
        r.inserirPorCodigoBarras(QStringLiteral("7891000000028"));
        ADD_FAILURE() << "um estado fora da tabela de ICMS passou";
    } catch (const Erro& x) {
        EXPECT_TRUE(x.mensagem().contains(QStringLiteral("ZZ"))) << x.mensagem().toStdString();
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE"), 1);
    EXPECT_EQ(dinheiro("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()}), total);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER"), 1); // the NF-e of the failed first item was not stored
}

// Deleting the first of four items leaves 33.33, 33.33 and 33.34, numbered from 2. The save must
// renumber them from 1, spread the discount of 10.00 as 3.33, 3.33 and 3.34, and recompute the
// taxes on the discounted values before it totals the header: 100 - 10 = 90.
TEST_F(EditorNFeBanco, GravarRateiaRenumeraETotaliza)
{
    auto e = nfeDaMaria();
    e->inserirPorCodigoBarras(QStringLiteral("7891000000011"));
    e->inserirPorCodigoBarras(QStringLiteral("7891000000028"));
    e->inserirPorCodigoBarras(QStringLiteral("7891000000028"));
    e->inserirPorCodigoBarras(QStringLiteral("7891000000035"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(e->excluirItem(e->itens().first().codigo)); // items now numbered 2, 3, 4
    e->definir(QStringLiteral("DESCONTO"), V("10"));
    e->definir(QStringLiteral("FRETE"), V("0"));
    ASSERT_TRUE(e->gravarNFe());
    // The rows are read from the table and not from the editor, so values that were changed in
    // memory but never stored would be noticed.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ITEM, DESCONTO, TOTAL FROM NFE_DETALHE WHERE FKNFE = ? ORDER BY ITEM"), {e->codigo()});
    QList<int> itens;
    QList<Currency> descontos;
    while (q.next()) {
        itens << q.value(0).toInt();
        descontos << Currency::fromDouble(q.value(1).toDouble());
    }
    EXPECT_EQ(itens, (QList<int> {1, 2, 3}));
    EXPECT_EQ(descontos, (QList<Currency> {V("3.33"), V("3.33"), V("3.34")}));
    EXPECT_EQ(dinheiro("SELECT SUBTOTAL FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()}), V("100"));
    EXPECT_EQ(dinheiro("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()}), V("90"));
    // ICMS base of the 33.34 item: 33.34 - 3.34 = 30.00 -> 5.40.
    EXPECT_EQ(dinheiro("SELECT VALOR_ICMS FROM NFE_DETALHE WHERE FKNFE = ? AND ITEM = 3", {e->codigo()}), V("5.4"));
    // Saved twice without changes: the stock never moved; authorisation moves it once.
    ASSERT_TRUE(e->gravarNFe());
    EXPECT_EQ(dinheiro("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 2"), V("100"));
    // The stock moves here, one unit per item: product 2 is on two items and goes from 100 to 98.
    e->movimentarEstoqueAutorizada();
    EXPECT_EQ(dinheiro("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 2"), V("98")); // two items of it
    EXPECT_EQ(dinheiro("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 3"), V("99"));
    EXPECT_EQ(dinheiro("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), V("100")); // its item was deleted
    EXPECT_DOUBLE_EQ(e->CalculaCredito(), 0.0);
}

TEST_F(EditorNFeBanco, GravarComErroDeixaANotaComoEstava)
{
    auto e = nfeDaMaria();
    e->inserirPorCodigoBarras(QStringLiteral("7891000000028"));
    e->inserirPorCodigoBarras(QStringLiteral("7891000000035"));
    e->definir(QStringLiteral("DESCONTO"), V("10"));
    // The database refuses the second item's new values: the save stops there.
    sql("CREATE EXCEPTION E_TESTE_ITEM 'item recusado pelo banco'");
    // The trigger lets item 1 receive its share of the discount and refuses item 2. The save thus
    // fails halfway, with one item already updated inside the transaction.
    sql("CREATE TRIGGER T_TESTE_ITEM FOR NFE_DETALHE BEFORE UPDATE AS BEGIN IF (NEW.ITEM = 2 AND NEW.DESCONTO <> 0) THEN "
        "EXCEPTION E_TESTE_ITEM; END");
    EXPECT_ANY_THROW(e->gravarNFe());
    // Item 1 had been updated before the failure, so finding no discount at all shows that the
    // transaction was rolled back and not just stopped.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND DESCONTO <> 0", {e->codigo()}), 0);
    // The discount of 10 existed in the editor's memory; the stored header still has its old 0.
    EXPECT_EQ(dinheiro("SELECT DESCONTO FROM NFE_MASTER WHERE CODIGO = ?", {e->codigo()}), Currency());
}

// The refusals are met one after another. Each step supplies what the previous message asked for
// and leaves the next condition unmet, so the order of the checks in gravarNFe matters to this
// test.
TEST_F(EditorNFeBanco, QuatroRecusasDoGravar)
{
    EditorNFe semNome(dados, dialogos);
    semNome.novaNFe();
    EXPECT_FALSE(semNome.gravarNFe());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o nome"));

    auto e = nfeDaMaria();
    EXPECT_FALSE(e->gravarNFe());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe os itens da NF-e"));

    e->inserirPorCodigoBarras(QStringLiteral("7891000000011"));
    // The NF-e is still set to cash payment, so an instalment linked to it contradicts its payment
    // form.
    sql("INSERT INTO CRECEBER (CODIGO, FK_NFE, VALOR) VALUES (1, ?, 10)", {e->codigo()});
    EXPECT_FALSE(e->gravarNFe());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Atenção! você informou forma de Pagamento a Vista e Gerou Parcelas À prazo!É necessário corrijir os lançamentos!"));
    // The instalment has to go, or it would stop the save again before the check of the referenced
    // key is reached.
    sql("DELETE FROM CRECEBER");

    // Purpose 3 is a devolution, which must name the NF-e it refers to. Once one key is added the
    // same save goes through.
    e->definir(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
    EXPECT_FALSE(e->gravarNFe());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe a chave referenciada"));
    e->adicionarReferencia(QStringLiteral("35240111222333000181550010000000011000000010"));
    EXPECT_TRUE(e->gravarNFe());
}

TEST_F(EditorNFeBanco, DestinatarioCfopEProdutoPorEstado)
{
    EditorNFe e(dados, dialogos);
    e.novaNFe();
    // Movement and CFOP are set before the recipient because the adjustment happens when the
    // recipient is chosen, from the values present at that moment.
    e.definir(QStringLiteral("MOVIMENTO"), QStringLiteral("E"));
    e.definir(QStringLiteral("CFOP"), 1102);
    e.escolherDestinatario(2); // CNPJ in RJ
    EXPECT_EQ(e.campo(QStringLiteral("CFOP")).toInt(), 6102);
    EXPECT_EQ(e.campo(QStringLiteral("MOVIMENTO")).toString(), QStringLiteral("S"));
    // The recipient has a CNPJ and is not taken for a final consumer, unlike Maria with her CPF.
    EXPECT_EQ(e.campo(QStringLiteral("CONSUMIDOR_FINAL")).toString(), QStringLiteral("N"));
    ItemNFe i = e.novoItem();
    i.produto = 2;
    // The blank bar code, the out-of-state code 040 and the exemption data are changed together,
    // so the single BuscaProduto call below covers the three rules.
    sql("UPDATE PRODUTO SET CODBARRA = '  ', CST_EXTERNO = '040', COD_BENEFICIO = 'SP123', MOTIVO_DESONERACAO = 9 WHERE CODIGO = 2");
    e.BuscaProduto(i);
    EXPECT_EQ(i.codBarra, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(i.imp.cst, QStringLiteral("040"));
    EXPECT_EQ(i.imp.aliqIcms, Currency()); // code 40
    // Code 40 charges no ICMS, but the rate that would have applied is kept here to work out the
    // exempted amount.
    EXPECT_EQ(i.aliqDesoneracao, V("18"));
    EXPECT_EQ(i.vicmsDeson, V("6")); // 18% of 33.33 = 5.9994
    EXPECT_EQ(i.preco, V("33.33"));

    // An inactive product gives nothing.
    sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 3");
    ItemNFe inativo = e.novoItem();
    inativo.produto = 3;
    e.BuscaProduto(inativo);
    EXPECT_EQ(inativo.preco, Currency());
    // The item stays as novoItem made it. No error is raised, so the caller sees an inactive
    // product just as an item without price or code.
    EXPECT_TRUE(inativo.imp.cst.isEmpty());

    EXPECT_THROW(e.definirCfop(9999), Erro);
}

TEST_F(EditorNFeBanco, PesquisasLigamOTextoComoParametro)
{
    EditorNFe e(dados, dialogos);
    e.novaNFe();
    EXPECT_EQ(e.pesquisarProdutos(QStringLiteral("CAD")).size(), 1);
    EXPECT_EQ(e.pesquisarProdutos(QStringLiteral("2")).first().descricao, QStringLiteral("CADERNO"));
    // The quotes and the OR are plain characters of a bound parameter and match no product. Rows
    // coming back would mean that the text had become part of the SQL.
    EXPECT_TRUE(e.pesquisarProdutos(QStringLiteral("O'BRIEN\" OR 1=1 --")).isEmpty());
    EXPECT_EQ(e.pesquisarDestinatarios(QStringLiteral("MAR")).size(), 1);
    EXPECT_EQ(e.pesquisarDestinatarios(QStringLiteral("11.222")).size(), 1);
    EXPECT_TRUE(e.pesquisarDestinatarios(QStringLiteral("' OR ''='")).isEmpty());
}

TEST_F(EditorNFeBanco, SairSemItensNaoDeixaNada)
{
    EditorNFe e(dados, dialogos);
    e.novaNFe();
    // The answers are used in order: the first "no" keeps the editor open and the second lets it
    // close.
    dialogos.confirmacoes = {false, true};
    EXPECT_FALSE(e.sair());
    EXPECT_TRUE(e.sair());
    // A new NF-e lives in memory until its header is saved, so leaving has nothing to delete.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER"), 0);
}
