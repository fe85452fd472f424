// The printed documents of recorded sales, read back from their PDFs with pdftotext: the sale
// order's A4 print with its payment lines ("FPG", "FFPG"), with and without the customer's
// address, its e-mail as "PDV.PDF"; the sale return's A4 and 80 mm prints, only once finished.
#include "app/forms/email.h"
#include "report/registro.h"
#include "sales/devolucao.h"
#include "sales/pedidos_venda.h"
#include "sales/tests/ambiente_vendas_registradas.h"
#include "testsupport/texto_pdf.h"

#include <QProcess>

namespace quorel::teste {
namespace {

// Records one finished sale in a test database, then checks what its documents say at two points:
// the report request that the list logic builds (model name, data, variables) and the text of the
// PDF rendered from that request. SetUp writes sale 100 with its lines, payments and instalments.
// lista() hands each sale test a list already searched, and texto() turns a request into plain
// text. Callbacks such as abrirEmail and mostrarRelatorio are replaced by lambdas, so the tests
// receive the result in place of a window.
class DocumentosVenda : public AmbienteVendasRegistradas {
protected:
    void SetUp() override
    {
        AmbienteVendasRegistradas::SetUp();
        // The capitals are deliberate: the e-mail test expects this address in small letters.
        sql("UPDATE EMPRESA SET EMAIL = 'Loja@Mercearia.TEST' WHERE CODIGO = 1");
        // Sale 100: 63.50 of three lines, 20.00 in cash and two instalments of 21.75.
        venda(100, "F", "63.50", "20.00", "0");
        // The line totals must add up to the sale's total: 18.00 + 30.00 + 15.50 = 63.50.
        linha(1001, 100, 1, 1, "2", "18.00");
        linha(1002, 100, 2, 2, "3", "30.00");
        linha(1003, 100, 3, 3, "1", "15.50", 31);
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (2, 'CREDIARIO', 'P')");
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (1, 100, 1, 20, 0, 'F')");
        // 20 in cash plus this 43.5 makes 63.5, and 43.5 is also the sum of the two instalments of
        // 21.75 below.
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (2, 100, 2, 43.5, 0, 'F')");
        // A payment of zero, there to show that FFPG skips it: DINHEIRO must appear once in the
        // expected text.
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (3, 100, 1, 0, 0, 'F')");
        parcela(1, 100, "21.75", "0", QDate(2027, 1, 10));
        parcela(2, 100, "21.75", "0", QDate(2027, 2, 10));
    }
    // Tab and search come in this order because localiza() fills the rows by the tab chosen; the
    // tests then work on the current row it leaves.
    vendas::PedidosVendaLogica lista()
    {
        vendas::PedidosVendaLogica l(dados, dialogos);
        l.abaTipo = vendas::AbaTipoVenda::Todos;
        l.localiza();
        return l;
    }
    // simplified() turns each run of spaces and line breaks into one space, so a phrase is found
    // however the layout spaces it.
    static QString texto(const estoque::PedidoRelatorio& r)
    {
        return textoDoPdf(relatorio::prepararRelatorio(r.modelo, r.dados, r.respostas())).simplified();
    }
};

TEST_F(DocumentosVenda, PedidoDeVendaA4ComFormasDePagamento)
{
    vendas::PedidosVendaLogica l = lista();
    ASSERT_NE(l.corrente(), nullptr);
    const estoque::PedidoRelatorio r = l.relatorio(false);
    EXPECT_EQ(r.modelo, QStringLiteral("RelPedidoVenda"));
    EXPECT_EQ(r.variaveis.value(QStringLiteral("FPG")), QStringLiteral(" TOTAL:63,50"));
    // Rows of nothing are left out; the instalments follow the payments.
    EXPECT_EQ(r.variaveis.value(QStringLiteral("FFPG")),
              QStringLiteral(" DINHEIRO:20,00  CREDIARIO:43,50  Parc:10/01/2027 21,75 10/02/2027 21,75"));
    const QString a4 = texto(r);
    for (const char* e : {"PEDIDO DE VENDA", "JOSE DA SILVA", "ARROZ AGULHINHA 5KG", "CAMISETA BASICA", "63,50", "DINHEIRO:20,00",
                          "Parc:10/01/2027 21,75"})
        EXPECT_TRUE(a4.contains(QString::fromUtf8(e))) << e << "\n"
                                                       << a4.toStdString();
    EXPECT_FALSE(a4.contains(QStringLiteral("VILA NOVA"))) << "no address without the option";
    // With "Imprime Endereço do Cliente": the delivery layout carries the address.
    const estoque::PedidoRelatorio entrega = l.relatorio(true);
    EXPECT_EQ(entrega.modelo, QStringLiteral("RelPedidoVendaEntrega"));
    const QString comEndereco = texto(entrega);
    for (const char* e : {"RUA B, 7", "VILA NOVA", "CAMPINAS-SP", "13000000"})
        EXPECT_TRUE(comEndereco.contains(QString::fromUtf8(e))) << e << "\n"
                                                                << comEndereco.toStdString();

    // A sale paid in cash only: no " Parc:".
    venda(101, "F", "12.00", "12.00", "0");
    sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (4, 101, 1, 12, 0, 'F')");
    // The list was filled before sale 101 was written, so it has to be searched again. The loop
    // then finds the sale by its code and does not depend on the order of the rows.
    l.localiza();
    for (int i = 0; i < l.linhas().size(); ++i)
        if (l.linhas()[i].codigo == 101)
            l.atual = i;
    // Each payment is written with a space before and after it, hence the closing space here and
    // the double space between DINHEIRO and CREDIARIO in the text of sale 100.
    EXPECT_EQ(l.relatorio(false).variaveis.value(QStringLiteral("FFPG")), QStringLiteral(" DINHEIRO:12,00 "));
}

TEST_F(DocumentosVenda, EmailDoPedidoDeVendaComPdv)
{
    vendas::PedidosVendaLogica l = lista();
    EmailLogica m(dados, dialogos);
    // Runs the preparation on the local m, whose fields can then be read. The lambda holds m by
    // reference, so m must be alive whenever enviarEmail() is called.
    l.abrirEmail = [&](const std::function<void(EmailLogica&)>& preparar) { preparar(m); };
    ASSERT_TRUE(l.enviarEmail());
    EXPECT_EQ(m.assunto, QStringLiteral("PEDIDO DE VENDA N.100"));
    EXPECT_EQ(m.mensagem, QStringLiteral("SEGUE EM ANEXO PEDIDO DE VENDA N.100"));
    EXPECT_EQ(m.vTituloAnexo, QStringLiteral("PDV N.100"));
    EXPECT_EQ(m.vTipo, QStringLiteral("PDV"));
    EXPECT_EQ(m.email, QStringLiteral("loja@mercearia.test"));
    ASSERT_EQ(m.anexos.size(), 1);
    // Only the end of the path is compared, as the folder before Temp depends on where the test
    // runs.
    EXPECT_TRUE(m.anexos[0].endsWith(QStringLiteral("Temp/PDV.PDF")));
    QProcess p;
    // The final "-" sends the text to standard output, where it is read once the process has
    // ended.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m.anexos[0], QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QStringLiteral("FEIJAO CARIOCA 1KG"))) << pdf.toStdString();
    // Nothing listed: nothing sent.
    l.abaSituacao = vendas::AbaSituacaoVenda::Cancelado;
    // The tab takes effect at the next search. Sale 100 is 'F', so the cancelled tab leaves no row
    // and both calls must return false.
    l.localiza();
    EXPECT_FALSE(l.enviarEmail());
    EXPECT_FALSE(l.visualizar(false));
}

TEST_F(DocumentosVenda, DevolucaoSoImprimeFechada)
{
    sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, DATA, FKEMPRESA, FK_CLIENTE, FK_VENDA, FK_VENDEDOR, OBS, SITUACAO, TIPO_DEVOLUCAO, TOTAL) "
        "VALUES (1, CURRENT_DATE, 1, 20, 100, 1, 'EMBALAGEM VIOLADA', 'A', 'TROCA MERCADORIA', 10)");
    sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_DEVOLUCAO_ITEM, FK_PRODUTO, ITEM, PRECO, QTD, QTD_VENDIDA, TOTAL) "
        "VALUES (1, 1, 1002, 2, 2, 10, 1, 3, 10)");
    vendas::DevolucoesLogica l(dados, dialogos);
    l.localiza();
    ASSERT_NE(l.corrente(), nullptr);
    QList<estoque::PedidoRelatorio> mostrados;
    // Keeps a copy of each request, so that a refused print can be told from a shown one and the
    // layouts can be rendered later.
    l.mostrarRelatorio = [&](const estoque::PedidoRelatorio& r) { mostrados << r; };
    EXPECT_FALSE(l.imprimir(false));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Só é permitido a impressão de Devolução Fechada!")});
    EXPECT_TRUE(mostrados.isEmpty());
    // The list is not searched again after this change, so imprimir() has to notice the new status
    // by itself.
    sql("UPDATE DEVOLUCAO_MASTER SET SITUACAO = 'F'");
    ASSERT_TRUE(l.imprimir(false));
    ASSERT_TRUE(l.imprimir(true));
    ASSERT_EQ(mostrados.size(), 2);
    EXPECT_EQ(mostrados[0].modelo, QStringLiteral("RelDevolucao"));
    EXPECT_EQ(mostrados[1].modelo, QStringLiteral("RelDevolucao80mm"));
    for (const estoque::PedidoRelatorio& r : mostrados) {
        SCOPED_TRACE(r.modelo.toStdString());
        const QString t = texto(r);
        for (const char* e : {"DEVOLUÇÃO DE VENDA", "JOSE DA SILVA", "FEIJAO CARIOCA 1KG", "TROCA MERCADORIA", "10,00", "EMBALAGEM VIOLADA"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n"
                                                          << t.toStdString();
    }
    // The roll layout is on roll paper.
    const relatorio::ModeloRegistrado* rolo = relatorio::RegistroRelatorios::padrao().modelo(QStringLiteral("RelDevolucao80mm.fr3"));
    // The registry is asked with the ".fr3" ending, while the request's modelo carries the bare
    // name.
    ASSERT_NE(rolo, nullptr);
    EXPECT_EQ(rolo->papel.width(), 80.0);
    const relatorio::Documento doc = relatorio::prepararRelatorio(mostrados[1].modelo, mostrados[1].dados, mostrados[1].respostas());
    ASSERT_FALSE(doc.paginas.isEmpty());
    // The registered width is compared exactly, but the rendered page gets half a unit of
    // tolerance for conversions on the way.
    EXPECT_NEAR(doc.papelDa(0).width(), 80.0, 0.5);
}

} // namespace
} // namespace quorel::teste
