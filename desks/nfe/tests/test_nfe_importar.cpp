// "F6 | Importar" of the NF-e editor on a real database: the four source lists by period and
// name, the selection, the delete question, the items through the editor's item rules, sales'
// receivables linked, quotes marked "I", returns turning the NF-e into a return, and an import
// that fails half-way leaving everything as it was.
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/nfe_importar.h"
#include "desks/nfe/nfe_importar_widget.h"
#include "desks/nfe/tests/ambiente_nfe.h"

#include "testsupport/captura.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Seeds a small set of documents and an NF-e that is ready to import into, so each test only
// lists, selects and checks. Products 1 to 3, clients 1 and 2 and company 1 are used here without
// being inserted; they have to exist once AmbienteNFe::SetUp() has run.
class ImportarNFe : public AmbienteNFe {
protected:
    void SetUp() override
    {
        AmbienteNFe::SetUp();
        // UPDATE OR INSERT with MATCHING works whether or not the CFOP row is already there.
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, ATIVO) VALUES (5102, 'VENDA', 'S') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, ATIVO) VALUES (5202, 'DEVOLUCAO', 'S') MATCHING (CODIGO)");
        // Baseline for the name search: 'N' matches from the start of the name. Tests that need a
        // match anywhere in it switch this to 'S' themselves.
        sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N' WHERE CODIGO = 1");
        hoje = QDate::currentDate();
        // Two finished sales and one open; their receivables.
        venda(1, "MARIA DA SILVA", hoje.addDays(-2), 3, "5.00", {{1, "2", "10.00"}, {2, "1", "33.33"}});
        venda(2, "MARIA DA SILVA", hoje.addDays(-1), 4, "0", {{3, "1", "33.34"}});
        // Dated today, inside the periods the tests list, so its status "A" is the one thing that
        // keeps it out of the results.
        venda(3, "MARIA DA SILVA", hoje, 4, "0", {{1, "1", "10.00"}}, "A");
        sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, VALOR, DTVENCIMENTO) VALUES (1, 1, 1, 20, CURRENT_DATE)");
        sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, VALOR, DTVENCIMENTO) VALUES (2, 2, 1, 13.34, CURRENT_DATE)");
        // Three finished quotes.
        for (int q : {1, 2, 3}) {
            // Quote 2 is the odd one out, with another client and name; 1 and 3 are alike. All
            // three share today's date, so tests look a quote up by its code or use checks that
            // hold for whichever row comes first.
            sql("INSERT INTO ORCAMENTO (CODIGO, FKEMPRESA, DATA, CLIENTE, FK_CLIENTE, FKVENDEDOR, SITUACAO, TOTAL) VALUES (?, 1, ?, ?, ?, 5, 'F', 10)",
                {q, hoje, q == 2 ? QStringLiteral("COMERCIO RIO LTDA") : QStringLiteral("MARIA DA SILVA"), q == 2 ? 2 : 1});
            // The line's code equals its quote's code, which lets a test change quote 3's line
            // with CODIGO = 3. Further lines need codes from 4 up.
            sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, QTD, PRECO, TOTAL) VALUES (?, ?, 1, 1, 1, 10, 10)", {q, q});
        }
        // A sale return and a purchase return.
        sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, FKEMPRESA, DATA, FK_CLIENTE, SITUACAO, TOTAL) VALUES (1, 1, CURRENT_DATE, 1, 'F', 20)");
        sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, ITEM, FK_PRODUTO, QTD, PRECO, TOTAL) VALUES (1, 1, 1, 1, 2, 10, 20)");
        // No name is stored with the return, yet the list test finds it by "RIO", so the name
        // searched has to come from the linked record 2.
        sql("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, FK_EMPRESA, DATA, FK_FORNECEDOR, SITUACAO, TOTAL) VALUES (1, 1, CURRENT_DATE, 2, 'F', 66.66)");
        sql("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_DEVOLVIDA, PRECO, TOTAL) VALUES (1, 1, 2, 2, 33.33, 66.66)");

        editor = std::make_unique<EditorNFe>(dados, dialogos);
        editor->novaNFe();
        // Recipient and CFOP are the two things ImportarNFeLogica::recusa asks for; without them
        // the import would be refused.
        editor->escolherDestinatario(1);
        editor->definir(QStringLiteral("CFOP"), 5102);
    }

    // Quantity and price are text, so a value such as 33.33 reaches the database without passing
    // through a binary double.
    struct Item {
        int produto;
        const char* qtd;
        const char* preco;
    };
    // Line and sale totals are stored as 0 on purpose: a test expecting 20 for 2 x 10 then proves
    // that the import works the total out from quantity and price.
    void venda(int codigo, const char* nome, QDate data, int vendedor, const char* desconto, QList<Item> itens, const char* situacao = "F")
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, FKEMPRESA, DATA_EMISSAO, NOME, ID_CLIENTE, FK_VENDEDOR, DESCONTO, SITUACAO, TOTAL) "
            "VALUES (?, 1, ?, ?, 1, ?, ?, ?, 0)",
            {codigo, data, QString::fromUtf8(nome), vendedor, QString::fromLatin1(desconto), QString::fromLatin1(situacao)});
        int i = 0;
        for (const Item& it : itens) {
            ++i;
            // Line codes are sale x 10 + position, so sale 1 gets 11 and 12 and sale 2 gets 21.
            // They stay unique up to ten lines a sale.
            sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, TOTAL) VALUES (?, ?, ?, ?, ?, ?, 0)",
                {codigo * 10 + i, codigo, i, it.produto, QString::fromLatin1(it.qtd), QString::fromLatin1(it.preco)});
        }
    }
    // The column name is pasted into the SQL because a bound parameter cannot stand for an
    // identifier; pass literals only. The row is the one of the current editor, read afresh from
    // the database.
    QVariant nfe(const char* coluna) { return valor(QStringLiteral("SELECT %1 FROM NFE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(coluna)).toUtf8().constData(), {editor->codigo()}); }
    // Gives one string per stored item, as item:product:quantity x price=total:EVENDA. Numbers go
    // through arg(double), which drops trailing zeros (10.00 reads "10") and keeps six significant
    // digits, so larger test values would show rounded.
    QStringList itensGravados()
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ITEM, ID_PRODUTO, QTD, PRECO, TOTAL, EVENDA FROM NFE_DETALHE WHERE FKNFE = ? ORDER BY ITEM"),
                                             {editor->codigo()});
        while (q.next())
            r << QStringLiteral("%1:%2:%3x%4=%5:%6").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble()).arg(q.value(4).toDouble()).arg(q.value(5).toString().trimmed());
        return r;
    }

    QDate hoje;
    // Held by pointer so that a test can start again with a fresh editor. ImportarNFeLogica is
    // given *editor, so build it after any replacement.
    std::unique_ptr<EditorNFe> editor;
};

TEST_F(ImportarNFe, RecusaSemNaturezaOuDestinatario)
{
    EXPECT_FALSE(ImportarNFeLogica::recusa(dados, *editor).has_value());
    // With both CFOP and recipient lacking, the CFOP is reported first. Once PUXA_CFOP_PRODUTO is
    // 'S' the header CFOP is no longer demanded and the recipient becomes the reason.
    EditorNFe vazio(dados, dialogos);
    vazio.novaNFe();
    vazio.definir(QStringLiteral("CFOP"), 0);
    EXPECT_EQ(ImportarNFeLogica::recusa(dados, vazio), QStringLiteral("Informe Natureza de Operação"));
    sql("UPDATE EMPRESA SET PUXA_CFOP_PRODUTO = 'S' WHERE CODIGO = 1");
    EXPECT_EQ(ImportarNFeLogica::recusa(dados, vazio), QStringLiteral("Informe o Cliente/Fornecedor"));
}

TEST_F(ImportarNFe, ListasPorPeriodoENome)
{
    ImportarNFeLogica l(dados, dialogos, *editor);
    // "SILVA" finds nothing with 'N', since the name begins with MARIA, but finds both sales with
    // 'S'. The "%" and quote-mark rows check that typed text is matched literally, neither as a
    // wildcard nor as SQL.
    const struct {
        OrigemImportacao origem;
        const char* nome;
        const char* porParte;
        QList<int> codigos;
    } casos[] = {
        // Finished only, newest first.
        {OrigemImportacao::Pedido, "", "N", {2, 1}},
        {OrigemImportacao::Pedido, "MARIA", "N", {2, 1}},
        {OrigemImportacao::Pedido, "SILVA", "N", {}},
        {OrigemImportacao::Pedido, "SILVA", "S", {2, 1}},
        {OrigemImportacao::Orcamento, "COMERCIO", "N", {2}},
        {OrigemImportacao::Orcamento, "%", "N", {}},
        {OrigemImportacao::Orcamento, "' OR 1=1 --", "S", {}},
        {OrigemImportacao::DevolucaoVenda, "MARIA", "N", {1}},
        {OrigemImportacao::DevolucaoCompra, "RIO", "S", {1}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        // The logic object was built before the loop, so these cases also need the setting to be
        // read after construction, not just once at the start.
        sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1", {QString::fromLatin1(k.porParte)});
        l.setOrigem(k.origem);
        l.Filtra(hoje.addDays(-5), hoje, QString::fromUtf8(k.nome));
        QList<int> codigos;
        for (const DocumentoImportacao& d : l.documentos())
            codigos << d.codigo;
        EXPECT_EQ(codigos, k.codigos);
    }
    // The period bounds both ends; the number typed becomes the current row.
    l.setOrigem(OrigemImportacao::Pedido);
    // Both ends on the day of sale 1: it is still included, while sale 2, one day later, drops
    // out.
    l.Filtra(hoje.addDays(-2), hoje.addDays(-2), QString());
    ASSERT_EQ(l.documentos().size(), 1);
    EXPECT_EQ(l.documentos()[0].codigo, 1);
    // The list is again 2, 1, so sale 1 is at index 1.
    l.Filtra(hoje.addDays(-5), hoje, QString(), 1);
    EXPECT_EQ(l.atual(), 1);
}

TEST_F(ImportarNFe, DoisPedidosLigamOsReceberEOUltimoDaOVenda)
{
    ImportarNFeLogica l(dados, dialogos, *editor);
    l.setOrigem(OrigemImportacao::Pedido);
    l.Filtra(hoje.addDays(-5), hoje, QString());
    l.selecionarTodos(true);
    ASSERT_TRUE(l.importar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Importação realizada com sucesso!"));
    // List order: sale 2, then sale 1 (the last imported).
    EXPECT_EQ(nfe("FKVENDA").toInt(), 1);
    // Seller 3 belongs to sale 1; sale 2's seller 4 was replaced along with FKVENDA.
    EXPECT_EQ(nfe("FK_VENDEDOR").toInt(), 3);
    EXPECT_EQ(nfe("IMPORTOU").toString().trimmed(), QStringLiteral("S"));
    // Numbering runs on across the sales: sale 2's single line becomes item 1, sale 1's two lines
    // become 2 and 3.
    EXPECT_EQ(itensGravados(), (QStringList {QStringLiteral("1:3:1x33.34=33.34:S"), QStringLiteral("2:1:2x10=20:S"), QStringLiteral("3:2:1x33.33=33.33:S")}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE = ?", {editor->codigo()}), 2);
    // The items went through the editor's tax steps.
    EXPECT_GT(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND CST IS NOT NULL AND NCM = '84713012'", {editor->codigo()}), 0);
    const Currency total = dinheiro("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {editor->codigo()});
    // The receivables cover 20 + 13.34 = 33.34, and what is left of the NF-e total counts as cash.
    EXPECT_EQ(dinheiro("SELECT DINHEIRO FROM NFE_MASTER WHERE CODIGO = ?", {editor->codigo()}), total - V("33.34"));
    // The sales stay finished and listed.
    l.Filtra(hoje.addDays(-5), hoje, QString());
    EXPECT_EQ(l.documentos().size(), 2);
}

// A quote line's discount is taken off the item's total; a line without one (null) keeps
// quantity x price. Two quotes imported together keep each line's own discount.
TEST_F(ImportarNFe, OrcamentoComDescontoNaLinhaDescontaDoTotalDoItem)
{
    sql("UPDATE ORCAMENTO_ITEM SET QTD = 3, PRECO = 33.33, TOTAL = 99.99, DESCONTO = 4.99 WHERE CODIGO = 1");
    sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, QTD, PRECO, TOTAL, DESCONTO) VALUES (4, 1, 2, 2, 2, 10, 20, NULL)");
    sql("UPDATE ORCAMENTO_ITEM SET DESCONTO = 0.01 WHERE CODIGO = 3");
    ImportarNFeLogica l(dados, dialogos, *editor);
    l.setOrigem(OrigemImportacao::Orcamento);
    l.Filtra(hoje, hoje, QString());
    // Toggling works here because the rows start unselected after Filtra; quote 2 stays out.
    for (int i = 0; i < l.documentos().size(); ++i)
        if (l.documentos()[i].codigo != 2)
            l.alternarSelecao(i);
    ASSERT_TRUE(l.importar()) << dialogos.mensagens().join(u'|').toStdString();
    // Compared without the item numbers (they follow the list's order): product:qty x price=total.
    QStringList itens;
    // section from field 1 on cuts the leading item number, so "2:1:3x31.667=95:S" becomes
    // "1:3x31.667=95:S".
    for (const QString& i : itensGravados())
        itens << i.section(u':', 1);
    itens.sort();
    // Quote 1: 3 x 33.33 = 99.99 - 4.99, its second line undiscounted; quote 3: 10 - 0.01. The
    // editor's item save then makes the price the net unit price (total / quantity, 3 places).
    EXPECT_EQ(itens, (QStringList {QStringLiteral("1:1x9.99=9.99:S"), QStringLiteral("1:3x31.667=95:S"), QStringLiteral("2:2x10=20:S")}));
    // 95 + 20 + 9.99. The totals are kept as they are and not rebuilt from the rounded price, as 3
    // x 31.667 would give 95.001.
    EXPECT_EQ(dinheiro("SELECT SUM(TOTAL) FROM NFE_DETALHE WHERE FKNFE = ?", {editor->codigo()}), V("124.99"));
}

TEST_F(ImportarNFe, UmOrcamentoEntreTresFicaImportado)
{
    ImportarNFeLogica l(dados, dialogos, *editor);
    l.setOrigem(OrigemImportacao::Orcamento);
    l.Filtra(hoje, hoje, QString());
    ASSERT_EQ(l.documentos().size(), 3);
    int linha = -1;
    // The row is searched by code because the order of quotes with the same date is not assumed.
    for (int i = 0; i < l.documentos().size(); ++i)
        if (l.documentos()[i].codigo == 2)
            linha = i;
    l.alternarSelecao(linha);
    ASSERT_TRUE(l.importar());
    EXPECT_EQ(valor("SELECT SITUACAO FROM ORCAMENTO WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("I"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ORCAMENTO WHERE SITUACAO = 'F'"), 2);
    EXPECT_EQ(nfe("NOME").toString().trimmed(), QStringLiteral("COMERCIO RIO LTDA"));
    // SetUp chose client 1, so this shows that the quote's own client replaces the recipient.
    EXPECT_EQ(nfe("ID_CLIENTE").toInt(), 2);
    EXPECT_EQ(nfe("FK_VENDEDOR").toInt(), 5);
    // An imported quote leaves the list, unlike a sale, because its status is no longer 'F'.
    l.Filtra(hoje, hoje, QString());
    EXPECT_EQ(l.documentos().size(), 2);
}

TEST_F(ImportarNFe, DevolucoesViramNFeDeDevolucao)
{
    const struct {
        OrigemImportacao origem;
        const char* movimento;
        const char* item;
    } casos[] = {{OrigemImportacao::DevolucaoVenda, "E", "1:1:2x10=20:S"}, {OrigemImportacao::DevolucaoCompra, "S", "1:2:2x33.33=66.66:S"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.movimento);
        // A new NF-e for each case, so the first return's item cannot mix with the second's. The
        // logic object lives inside the loop body and is gone before its editor is replaced.
        editor = std::make_unique<EditorNFe>(dados, dialogos);
        editor->novaNFe();
        editor->escolherDestinatario(1);
        editor->definir(QStringLiteral("CFOP"), 5202);
        ImportarNFeLogica l(dados, dialogos, *editor);
        l.setOrigem(k.origem);
        l.Filtra(hoje, hoje, QString());
        // No row is selected beforehand; the one return listed is imported all the same.
        ASSERT_TRUE(l.importar()) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(nfe("FINALIDADE").toString().trimmed(), QStringLiteral("3"));
        // Goods from a sale return come back in ("E"); goods from a purchase return go out to the
        // supplier ("S").
        EXPECT_EQ(nfe("MOVIMENTO").toString().trimmed(), QString::fromLatin1(k.movimento));
        EXPECT_EQ(itensGravados(), QStringList {QString::fromLatin1(k.item)});
    }
    // An empty return list imports nothing.
    ImportarNFeLogica l(dados, dialogos, *editor);
    l.setOrigem(OrigemImportacao::DevolucaoVenda);
    l.Filtra(hoje.addDays(-9), hoje.addDays(-8), QString());
    // Emptied so that the refusal is the only message compared below.
    dialogos.registros.clear();
    EXPECT_FALSE(l.importar());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Devolução de Venda não está Fechada ou não existe!")});
}

TEST_F(ImportarNFe, PerguntaAntesDeApagarOsItens)
{
    ImportarNFeLogica l(dados, dialogos, *editor);
    l.setOrigem(OrigemImportacao::Orcamento);
    l.Filtra(hoje, hoje, QString());
    l.alternarSelecao(0);
    ASSERT_TRUE(l.importar());
    ASSERT_EQ(itensGravados().size(), 1);

    // No: the copied items follow the highest item number.
    sql("UPDATE ORCAMENTO SET SITUACAO = 'F'");
    // The import had marked its quote "I"; with the status put back, all three are listed again
    // and the indexes 1 and 2 used below exist.
    l.Filtra(hoje, hoje, QString());
    l.alternarSelecao(1);
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    // Answering no keeps the old items and still imports; it does not cancel. All the quotes carry
    // the same line, 1 x 10 of product 1, so the expected text does not depend on which one is
    // taken.
    ASSERT_TRUE(l.importar());
    EXPECT_EQ(dialogos.registros.value(0).texto, QStringLiteral("Deseja Excluir os Itens?"));
    EXPECT_EQ(itensGravados(), (QStringList {QStringLiteral("1:1:1x10=10:S"), QStringLiteral("2:1:1x10=10:S")}));

    // Yes: only the copied ones remain.
    sql("UPDATE ORCAMENTO SET SITUACAO = 'F'");
    l.Filtra(hoje, hoje, QString());
    l.alternarSelecao(2);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.importar());
    // Numbering starts again at 1 after the deletion.
    EXPECT_EQ(itensGravados(), QStringList {QStringLiteral("1:1:1x10=10:S")});
}

TEST_F(ImportarNFe, FalhaNoMeioNaoDeixaNada)
{
    // The second sale's item is refused by the database.
    sql("CREATE EXCEPTION E_TESTE_ITEM 'item recusado'");
    // The trigger refers to the exception, so that has to be created first. In list order, sale 2
    // (product 3) and sale 1's first line (product 1) come before the refused product 2, so there
    // is work to undo.
    sql("CREATE TRIGGER T_TESTE_ITEM FOR NFE_DETALHE BEFORE INSERT AS BEGIN IF (NEW.ID_PRODUTO = 2) THEN EXCEPTION E_TESTE_ITEM; END");
    ImportarNFeLogica l(dados, dialogos, *editor);
    l.setOrigem(OrigemImportacao::Pedido);
    l.Filtra(hoje.addDays(-5), hoje, QString());
    l.selecionarTodos(true);
    EXPECT_FALSE(l.importar());
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("item recusado"))) << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ?", {editor->codigo()}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE IS NOT NULL"), 0);
    EXPECT_TRUE(nfe("FKVENDA").isNull() || nfe("FKVENDA").toInt() == 0);
    // The editor's items in memory must match the database, not just the tables be clean.
    EXPECT_TRUE(editor->itens().isEmpty());
}

// The dialog from the keyboard: F3 the quotes, F9 lists them, Space selects the current one,
// F10 imports and closes.
TEST_F(ImportarNFe, DialogoPeloTeclado)
{
    TfrmImportarNFe d(dados, dialogos, *editor);
    // The dialog has to be on screen before keys are sent, as the focus check below depends on it.
    ASSERT_TRUE(exibir(&d));
    tecla(&d, Qt::Key_F3);
    EXPECT_EQ(d.titulo()->text(), QStringLiteral("Orçamentos"));
    EXPECT_TRUE(d.edtNome()->hasFocus());
    digitar(d.edtNome(), QStringLiteral("maria"));
    // The field turns typing into capitals, which is what lets "maria" match the stored names of
    // quotes 1 and 3.
    EXPECT_EQ(d.edtNome()->text(), QStringLiteral("MARIA"));
    tecla(d.edtNome(), Qt::Key_F9);
    ASSERT_EQ(d.grade()->rowCount(), 2);
    // No row is clicked first: listing already leaves the first row current.
    tecla(d.grade(), Qt::Key_Space);
    EXPECT_TRUE(d.logica().documentos()[0].selecionado);
    capturar(&d, QStringLiteral("nfe-importar-orcamentos"));
    tecla(d.grade(), Qt::Key_F10);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Importação realizada com sucesso!"));
    // Two quotes were listed but one was selected, so just that one is marked.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ORCAMENTO WHERE SITUACAO = 'I'"), 1);
}

} // namespace
