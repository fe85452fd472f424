// The maintenance windows opened for real and driven from the keyboard: the rebuild's Executar,
// the labels' pages (select, quantity, add, chooser), manufacturing typed in its line, the price
// fields worked out as typed, the inventory generated with F3 and the history's F4.
#include "db/dataset.h"
#include "stock/telas_manutencao.h"
#include "stock/tests/ambiente_manutencao.h"
#include "stock/tests/janelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

class TelasManutencao : public AmbienteManutencao {
public:
    void SetUp() override
    {
        AmbienteManutencao::SetUp();
        todos();
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (1, 1, 'MERCEARIA', 'S')");
        sql("UPDATE PRODUTO SET GRUPO = 1, ETQ = 'N', CODBARRA = '789100000001' || CODIGO WHERE EMPRESA = 1");
    }
};

} // namespace

TEST_F(TelasManutencao, AjustaSaldoEZeraNegativo)
{
    TfrmAcertaSaldo tela(dados, dialogos, AcertaSaldoLogica::Real, false);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Estoque - Ajusta Saldo"));
    tela.executar()->setFocus();
    tecla(tela.executar(), Qt::Key_Space);
    EXPECT_EQ(saldo(10), realEsperado10());
    EXPECT_EQ(tela.progresso()->value(), tela.progresso()->maximum());
    EXPECT_TRUE(tela.executar()->isEnabled());
    // The products it put right, each with the balance it had and the one it has now.
    QTableWidget* c = tela.corrigidos();
    ASSERT_TRUE(c->isVisible());
    QStringList linhas;
    for (int i = 0; i < c->rowCount(); ++i)
        linhas << QStringList {c->item(i, 0)->text(), c->item(i, 2)->text(), c->item(i, 3)->text()}.join(u'|');
    EXPECT_EQ(linhas, (QStringList {QStringLiteral("10|0,000|17,250"), QStringLiteral("11|0,000|-3,000"), QStringLiteral("12|0,000|-1,000"), QStringLiteral("13|5,000|0,000")}));
    capturar(&tela, QStringLiteral("ajusta-saldo"));
    // Run again: nothing left to put right, and the screen says so.
    tela.executar()->click();
    EXPECT_FALSE(c->isVisible());

    TfrmAcertaSaldo fiscal(dados, dialogos, AcertaSaldoLogica::Fiscal, false);
    EXPECT_EQ(fiscal.windowTitle(), QStringLiteral("Estoque - Ajusta Saldo Fiscal"));
    TfrmAcertaSaldo zera(dados, dialogos, AcertaSaldoLogica::Real, true);
    ASSERT_TRUE(exibir(&zera));
    EXPECT_EQ(zera.windowTitle(), QStringLiteral("Zera Estoque Negativo"));
    zera.executar()->click();
    EXPECT_EQ(saldo(11), d("0")) << "the kit's component was at -3";
    capturar(&zera, QStringLiteral("zera-negativo"));
    tecla(&zera, Qt::Key_Escape);
    EXPECT_FALSE(zera.isVisible());
}

TEST_F(TelasManutencao, EtiquetasPeloTeclado)
{
    sql("INSERT INTO ETIQUETAS (CODIGO, DESCRICAO, COLUNAS, LARGURA, PORTA, MODELO) VALUES (1, 'GONDOLA 2 COLUNAS', 2, 50, 'FILE:/nao/existe/x.prn', 'etqZPLII')");
    TfrmEtiquetas tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    tecla(&tela, Qt::Key_F2);
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    // Space ticks the current product; F8 goes to the quantity; F6 adds.
    tela.gradeProdutos()->setFocus();
    tela.gradeProdutos()->selectRow(0);
    tecla(tela.gradeProdutos(), Qt::Key_Space);
    tela.gradeProdutos()->selectRow(1);
    tecla(tela.gradeProdutos(), Qt::Key_Space);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE ETQ = 'S'"), 2);
    capturar(&tela, QStringLiteral("etiquetas-produtos"));
    tecla(&tela, Qt::Key_F8);
    EXPECT_EQ(tela.focusWidget(), tela.quantidade());
    tela.quantidade()->selectAll();
    digitar(tela.quantidade(), QStringLiteral("2"));
    tecla(&tela, Qt::Key_F6);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = 1"), 4);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    tecla(&tela, Qt::Key_F4);
    EXPECT_TRUE(tela.escolha()->isVisible());
    EXPECT_EQ(tela.layouts()->currentText(), QStringLiteral("GONDOLA 2 COLUNAS"));
    capturar(&tela, QStringLiteral("etiquetas-fila"));
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.escolha()->isVisible());
    EXPECT_TRUE(tela.isVisible());
}

TEST_F(TelasManutencao, FabricarPeloTeclado)
{
    produto(30, "PAO CASEIRO");
    produto(31, "FARINHA", "100");
    sql("UPDATE PRODUTO SET FABRICADO = 'S' WHERE CODIGO = 30");
    sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (30, 31, 0.5)");
    direitos("FabricarProduto1", "S", "S", "S");
    TfrmFabricar tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    preencher(tela.produto(), QStringLiteral("PAO"));
    emit tela.produto()->textEdited(tela.produto()->text());
    tecla(tela.produto(), Qt::Key_Return);
    preencher(tela.quantidade(), QStringLiteral("4"));
    tecla(tela.quantidade(), Qt::Key_Return);
    EXPECT_EQ(tela.focusWidget(), tela.nfe());
    tecla(tela.nfe(), Qt::Key_Return);
    EXPECT_EQ(saldo(30), d("4"));
    EXPECT_EQ(saldo(31), d("98"));
    EXPECT_EQ(tela.logica().lista().registros(), 1);
    capturar(&tela, QStringLiteral("fabricar"));
}

TEST_F(TelasManutencao, AjustaPrecoCalculaAoDigitar)
{
    direitos("MNAjustaPreco", "N", "S");
    sql("UPDATE PRODUTO SET PR_CUSTO = 10, PERC_CUSTO = 0, MARGEM = 0, PR_VENDA = 10 WHERE EMPRESA = 1");
    TFrmAjustaPreco tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    ASSERT_EQ(tela.logica().lista().valor(QStringLiteral("CODIGO")).toInt(), 10);
    preencher(tela.campo(1), QStringLiteral("10"));
    emit tela.campo(1)->textEdited(tela.campo(1)->text());
    preencher(tela.campo(3), QStringLiteral("50"));
    emit tela.campo(3)->textEdited(tela.campo(3)->text());
    EXPECT_EQ(tela.campo(2)->text(), QStringLiteral("11,00"));
    EXPECT_EQ(tela.campo(4)->text(), QStringLiteral("16,50"));
    capturar(&tela, QStringLiteral("ajusta-preco"));
    tela.campo(4)->setFocus();
    tecla(tela.campo(4), Qt::Key_Return);
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 10"), d("16.5"));
}

TEST_F(TelasManutencao, InventarioEHistorico)
{
    sql("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'TRIBUTADA SEM PERMISSÃO DE CRÉDITO') MATCHING (CODIGO)");
    sql("UPDATE PRODUTO SET CSOSN = '102', TIPO = '00-MERCADORIA PARA REVENDA', PR_CUSTO = 2.5");
    sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
    TFrmInventario inv(dados, dialogos);
    ASSERT_TRUE(exibir(&inv));
    dialogos.confirmacoes = {true};
    tecla(&inv, Qt::Key_F3);
    EXPECT_EQ(inv.grade()->model()->rowCount(), 1);
    capturar(&inv, QStringLiteral("inventario"));
    inv.close();

    TfrmHistoricoProduto hist(dados, dialogos);
    ASSERT_TRUE(exibir(&hist));
    PedidoRelatorio visto;
    hist.logica().mostrarRelatorio = [&](const PedidoRelatorio& p) { visto = p; };
    hist.produtos()->setCurrentIndex(hist.produtos()->findData(10));
    capturar(&hist, QStringLiteral("historico"));
    tecla(&hist, Qt::Key_F4);
    EXPECT_EQ(visto.modelo, QStringLiteral("RelHistoricoProduto.fr3"));
    EXPECT_EQ(hist.logica().consultar().registros(), 14);
}
