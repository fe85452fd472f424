// The six stock reports laid out from their screens' data, written as PDF and read back with
// pdftotext: the company heading, the title, the parameter line, the rows and the totals.
#include "testsupport/juizes.h"
#include "testsupport/texto_pdf.h"
#include "report/registro.h"
#include "app/data/estoque.h"
#include "stock/acerta.h"
#include "stock/cadastros.h"
#include "stock/manutencao.h"
#include "stock/produtos.h"
#include "stock/tests/ambiente_estoque.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// These tests put rows in the database, drive each screen's logic object as a user would, and take
// the report request it builds. The fixture turns that request into a document and then into PDF
// text, where the expected pieces are searched in reading order. A test therefore covers the
// query, the filters, the layout and the number formatting together. Data must be in place before
// the logic object is shown or asked to generate, and filters set before the request is taken.
class Relatorios : public AmbienteEstoque {
public:
    // The base fixture has to run first, since the UPDATE below needs its company row.
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QUOREL_JUIZ_AUSENTE() << "pdftotext not installed";
        sql("UPDATE EMPRESA SET ENDERECO = 'RUA DAS PALMEIRAS', NUMERO = '45', BAIRRO = 'CENTRO' WHERE CODIGO = 1");
    }
    // Follows the request through: its model, data and answers make the document, whose PDF text
    // is returned.
    QString pdf(const PedidoRelatorio& p)
    {
        const relatorio::Documento doc = relatorio::prepararRelatorio(p.modelo, p.dados, p.respostas());
        return textoDoPdf(doc);
    }
    // Every expected piece appears, in this order, on one line each as pdftotext lays them out.
    static void contem(const QString& texto, const QStringList& pedacos)
    {
        // Each search starts where the last match ended, which gives short pieces their meaning:
        // after BEBIDAS, the piece S can't be satisfied by the final letter of that name.
        qsizetype desde = 0;
        for (const QString& p : pedacos) {
            const qsizetype i = texto.indexOf(p, desde);
            EXPECT_GE(i, 0) << "missing or out of order: " << p.toStdString() << "\n"
                            << texto.toStdString();
            // A missing piece leaves the position alone, so the pieces after it are still checked
            // and a single gap doesn't fail them all.
            if (i >= 0)
                desde = i + p.size();
        }
    }
};

} // namespace

// One logic class serves the three tables; the type passed to it selects the model and the data.
TEST_F(Relatorios, GruposMarcasEUnidades)
{
    sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (7, 1, 'BEBIDAS', 'S')");
    // An inactive group, which the report still lists, with N in its last column.
    sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (8, 1, 'FRIOS E LATICÍNIOS', 'N')");
    sql("INSERT INTO MARCA (CODIGO, DESCRICAO, ATIVO) VALUES (3, 'NESTLÉ', 'S')");
    sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('CX', 'CAIXA COM 12')");
    sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
    const struct {
        TipoAuxiliar tipo;
        QStringList pedacos;
    } casos[] = {
        {TipoAuxiliar::Grupo, {"LOJA UM", "GRUPOS DE PRODUTOS", "CÓDIGO", "DESCRIÇÃO", "7", "BEBIDAS", "S", "8", "FRIOS E LATICÍNIOS", "N", "TOTAL>>>", "2 grupo(s)", "Pág.1 de 1"}},
        {TipoAuxiliar::Marca, {"LOJA UM", "MARCAS", "3", "NESTLÉ", "1 marca(s)"}},
        {TipoAuxiliar::Unidade, {"UNIDADES", "SIGLA", "CX", "CAIXA COM 12", "KG", "QUILOGRAMA", "2 unidade(s)"}},
    };
    for (const auto& c : casos) {
        CadastroAuxiliarLogica l(dados, dialogos, c.tipo);
        l.aoMostrar();
        const PedidoRelatorio p = l.pedidoRelatorio();
        EXPECT_EQ(p.modelo, definicaoAuxiliar(c.tipo).relatorio);
        contem(pdf(p), c.pedacos);
    }
}

// Checks the stock report with the screen's initial filter, active products by code, including
// each row's cost and sale values and their totals.
TEST_F(Relatorios, Estoque)
{
    sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (7, 1, 'MERCEARIA', 'S')");
    produto(1, "ARROZ AGULHINHA 5KG", "12");
    produto(2, "FEIJÃO CARIOCA 1KG", "3.5");
    sql("UPDATE PRODUTO SET GRUPO = 7, PR_CUSTO = 10.50, PR_VENDA = 15.90, CODBARRA = '7896006711117' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET GRUPO = 7, PR_CUSTO = 6, PR_VENDA = 8.99 WHERE CODIGO = 2");
    // Left in, this product would make the count 3 and the quantity total 16,500 instead of
    // 15,500.
    produto(3, "NÃO ENTRA (INATIVO)", "1");
    sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 3");
    ProdutosLogica l(dados, dialogos);
    l.aoMostrar();
    const QString t = pdf(l.pedidoRelatorio());
    // 12 x 10.50 = 126.00 and 3.5 x 6 = 21.00; 12 x 15.90 = 190.80 and 3.5 x 8.99 = 31.47 (31.465).
    contem(t, {"LOJA UM", "RELATÓRIO DE ESTOQUE", "| SITUAÇÃO:Ativos | ORDENADO: Código", "CÓDIGO", "TOTAL VENDA", "1", "7896006711117", "ARROZ AGULHINHA 5KG", "MERCEARIA", "12,000", "10,50", "15,90", "126,00", "190,80", "2", "FEIJÃO CARIOCA 1KG", "3,500", "21,00", "31,47", "TOTAL>>>", "2 produto(s)", "15,500", "147,00", "222,27"});
    // The search is case-sensitive, so the word Ativos in the parameter line doesn't matter; only
    // the third product's name could match.
    EXPECT_FALSE(t.contains(QStringLiteral("INATIVO")));
}

// Records one adjustment and one loss through the screen, then prints them together and the loss
// alone, which uses another model.
TEST_F(Relatorios, AcertosEPerdas)
{
    produto(1, "ARROZ AGULHINHA 5KG", "20");
    sql("UPDATE PRODUTO SET PR_CUSTO = 10.50 WHERE CODIGO = 1");
    direitos("MNAcerta", "S", "N");
    dados.aTag = 1;
    TDMEstoque motor(dados);
    AcertaLogica l(dados, dialogos, &motor);
    l.carregarDireitos();
    l.aoMostrar();
    // Enters one movement the way the screen does: type A or P, direction E or S, and the quantity
    // as typed, with a decimal comma.
    const auto lancar = [&](const char* tipo, const char* es, const char* qtd, const char* obs) {
        l.novo();
        l.setProduto(1);
        l.setTipo(QString::fromLatin1(tipo));
        l.setDirecao(QString::fromLatin1(es));
        l.setQuantidade(QString::fromLatin1(qtd));
        l.setObservacao(QString::fromUtf8(obs));
        // ASSERT leaves only this lambda, not the test, so after a failed save the later checks
        // still run; the dialog messages say why it failed.
        ASSERT_TRUE(l.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    };
    lancar("A", "E", "4", "");
    lancar("P", "S", "1,5", "embalagem rasgada no depósito");
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The expected period runs from the first of the current month to today, the screen's period
    // when nobody changes it.
    const QString inicio = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(QStringLiteral("dd/MM/yyyy"));
    const PedidoRelatorio todos = l.pedidoRelatorio();
    EXPECT_EQ(todos.modelo, QStringLiteral("RelAcerta.fr3"));
    // Values are quantity times the cost of 10.50: 4 gives 42,00 and 1.5 gives 15,75. The totals
    // add entries and exits without sign, 5,500 and 57,75, not the net 2,500.
    contem(pdf(todos), {"ACERTO DE ESTOQUE", QStringLiteral("PERÍODO DE %1 ATÉ %2").arg(inicio, hoje), hoje, "ARROZ AGULHINHA 5KG", "E", "A", "4,000", "42,00", "S", "P", "1,500", "15,75", "2 ajuste(s)", "5,500", "57,75"});
    // Filter 2 keeps the losses only and also switches the model to the one with the observation
    // column.
    l.setFiltroTipo(2);
    const PedidoRelatorio perdas = l.pedidoRelatorio();
    EXPECT_EQ(perdas.modelo, QStringLiteral("RelAcerta-Perdas.fr3"));
    const QString tp = pdf(perdas);
    contem(tp, {"ACERTO DE ESTOQUE - PERDAS / EXTRAVIOS", "OBSERVAÇÃO", "1,500", "15,75", "embalagem rasgada no depósito", "1 perda(s)"});
    // 4,000 is the quantity of the adjustment, so its absence proves that the filter reached the
    // rows and not just the title.
    EXPECT_FALSE(tp.contains(QStringLiteral("4,000")));
}

// The product history and the inventory book in their built-in layouts.
TEST_F(Relatorios, HistoricoEInventario)
{
    // Both products start at zero, so the balances in the history come from the movements inserted
    // below: 20 - 2.5 = 17,50 for product 10 and 3,00 for product 11.
    produto(10, "ARROZ TIPO 1", "0");
    produto(11, "FEIJAO", "0");
    sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (1, 'F', 'S', '2026-03-02', 1)");
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, E_MEDIO) VALUES (1, 1, 1, 10, 20, 20)");
    sql("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, SITUACAO, FKEMPRESA) VALUES (7, '2026-03-05', 'F', 1)");
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (1, 7, 1, 10, 2.5)");
    // Only QTD_A carries the quantity here, so the 3,00 expected in the history can't come from
    // QTD_F.
    sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (1, 11, 'E', 3, 0, '2026-03-06')");
    HistoricoLogica h(dados, dialogos);
    h.aoMostrar();
    PedidoRelatorio visto;
    // Captures the request that imprimir() hands over for display, so the test can lay it out
    // itself; visto must outlive the callback because it is held by reference.
    h.mostrarRelatorio = [&](const PedidoRelatorio& p) { visto = p; };
    ASSERT_TRUE(h.imprimir());
    EXPECT_EQ(visto.modelo, QStringLiteral("RelHistoricoProduto.fr3"));
    contem(pdf(visto), {"RELATÓRIO - HISTÓRICO PRODUTOS", "PRODUTO: 10-ARROZ TIPO 1", "DATA", "TIPO DE MOVIMENTO", "NÚMERO", "ENTRADA", "SAÍDA", "02/03/2026", "COMPRA", "20,00", "05/03/2026", "VENDA", "7", "2,50", "TOTAIS", "20,00", "2,50", "SALDO", "17,50", "PRODUTO: 11-FEIJAO", "ACERTO ESTOQUE - ENTRADA", "3,00", "SALDO", "3,00"});

    // MATCHING makes this work whether or not code 102 is already in the table.
    sql("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'TRIBUTADA SEM PERMISSÃO DE CRÉDITO') MATCHING (CODIGO)");
    // With no WHERE this reaches every product. The same CSOSN puts them all in one tax group, and
    // 4 x 2.5 gives each a value of 10,00.
    sql("UPDATE PRODUTO SET CSOSN = '102', TIPO = '00-MERCADORIA PARA REVENDA', PR_CUSTO = 2.5, QTD_ATUAL = 4");
    // CRT 1 is the Simples Nacional regime, under which products are classified by CSOSN, the code
    // the book groups by here.
    sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
    InventarioLogica inv(dados, dialogos);
    inv.aoMostrar();
    // Takes quantities from QTD_ATUAL, so the book shows 4,000 for product 10 and not the 17,50
    // its movements add up to.
    inv.setEstoqueAtual(true);
    inv.setData(QDate(2026, 12, 31));
    inv.setLivro(QStringLiteral("3"));
    // The answer must be queued before gerar(), which asks for confirmation.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(inv.gerar());
    // The reference year follows from the date set above. Two products of 10,00 make 20,00, which
    // appears both as the group's total and as the general one because there is only one group.
    contem(pdf(inv.pedidoRelatorio()), {"LIVRO DE REGISTRO DE INVENTÁRIO", "Inventário Ref. 2026", "Livro: 3", "31/12/2026", "102 - TRIBUTADA SEM PERMISSÃO DE CRÉDITO", "ARROZ TIPO 1", "4,000", "2,50", "10,00", "FEIJAO", "Total da tributação", "20,00", "RESUMO POR TRIBUTAÇÃO", "TOTAL GERAL", "20,00"});
}
