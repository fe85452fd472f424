// The road of a purchase in a new shop, through the program as it is wired and from the keyboard:
// the supplier's invoice typed in "Movimento > Compra" (supplier found by its name, the goods read
// by their bar code with a quantity), finished with its instalments, and part of it sent back in
// "Movimento > Devolução de Compra". The owner checks the stock, the payable and the totals the
// lists show against the database. With QUOREL_CAPTURA set (under Xvfb) every window met is saved.
#include "db/dataset.h"
#include "people/telas.h"
#include "program/tests/caminhos_loja.h"
#include "stock/cadproduto.h"
#include "stock/purchases/telas_compra.h"
#include "stock/purchases/telas_lista_compras.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace quorel::teste {
namespace {

class CaminhoCompra : public LojaDosCaminhos {
protected:
    // The supplier through "Administrativo > Pessoas", marked as one on its register.
    int fornecedorNoMenu()
    {
        auto* lista = abrirNoMenu<pessoas::TfrmPessoas>("MnPessoas");
        EXPECT_NE(lista, nullptr);
        if (!lista)
            return 0;
        quandoAberta<pessoas::TfrmCadPessoa>([&](pessoas::TfrmCadPessoa* editor) {
            preencherPessoaLoja(editor, QStringLiteral("DISTRIBUIDORA CENTRAL"), QStringLiteral("11222333000181"), true);
        });
        apertarLoja(Qt::Key_F2);
        return valorLoja("SELECT CODIGO FROM PESSOA WHERE RAZAO = 'DISTRIBUIDORA CENTRAL' AND FORN = 'S'").toInt();
    }
};

TEST_F(CaminhoCompra, CompraDigitadaFinalizadaEDevolvida)
{
    ASSERT_GT(fornecedorNoMenu(), 0) << ultimaMensagem().toStdString();
    // The product the shop sells, registered before its first purchase.
    QString barras;
    int produto = 0;
    {
        estoque::CadProdutoLogica cad(dados(), dialogos);
        cad.buscaGtin = [](const QString&) { return TProdutoGTIN(); };
        cad.novo();
        Dataset& p = cad.qryProdutos();
        p.definir(QStringLiteral("DESCRICAO"), QStringLiteral("CAFE TORRADO 500G"));
        p.definir(QStringLiteral("PR_CUSTO"), QStringLiteral("4.50"));
        p.definir(QStringLiteral("PR_VENDA"), QStringLiteral("9.90"));
        p.definir(QStringLiteral("NCM"), QStringLiteral("09012100"));
        p.definir(QStringLiteral("UNIDADE"), QStringLiteral("UN"));
        cad.saidaNcm();
        cad.saidaCodigoBarras(QString());
        ASSERT_EQ(cad.gravar(), estoque::CadProdutoLogica::Resultado::Salvo) << ultimaMensagem().toStdString();
        produto = p.inteiro(QStringLiteral("CODIGO"));
        barras = p.texto(QStringLiteral("CODBARRA")).trimmed();
    }
    const auto estoque = [&] { return dinheiroLoja("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {produto}); };
    EXPECT_EQ(estoque(), QStringLiteral("0,00"));

    // "Movimento > Compra", F2: the invoice typed.
    auto* compras = abrirNoMenu<compras::TfrmCompra>("MnCompra");
    ASSERT_NE(compras, nullptr);
    quandoAberta<compras::TfrmCadCompra>([&](compras::TfrmCadCompra* c) {
        retratoLoja(c, "caminho-compra-nova");
        digitarEm(c->fornecedor(), QStringLiteral("DISTRI"));
        EXPECT_TRUE(c->listaFornecedores()->isVisible());
        apertarLoja(Qt::Key_Return);
        EXPECT_EQ(qobject_cast<QLineEdit*>(c->campo(QStringLiteral("CNPJ")))->text().remove(QRegularExpression(QStringLiteral("\\D"))),
                  QStringLiteral("11222333000181"));
        digitarEm(c->campo(QStringLiteral("NR_NOTA")), QStringLiteral("7781"));
        apertarLoja(Qt::Key_F11);
        EXPECT_EQ(QApplication::focusWidget(), c->codigoBarras());
        digitarLoja(QStringLiteral("10*") + barras, c->codigoBarras());
        apertarLoja(Qt::Key_Return);
        ASSERT_EQ(c->itens()->model()->rowCount(), 1) << ultimaMensagem().toStdString();
        EXPECT_EQ(qobject_cast<QLineEdit*>(c->campo(QStringLiteral("TOTAL")))->text(), QStringLiteral("45,00"));
        retratoLoja(c, "caminho-compra-digitada");
        // F3: the question, then the instalments: one of the whole, concluded.
        dialogos.confirmacoes = {true};
        quandoAberta<compras::TfrmCPParcela>([&](compras::TfrmCPParcela* p) {
            apertarLoja(Qt::Key_F2);
            ASSERT_EQ(p->parcelas()->rowCount(), 1) << ultimaMensagem().toStdString();
            retratoLoja(p, "caminho-compra-parcelas");
            apertarLoja(Qt::Key_F5);
            EXPECT_EQ(p->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
        });
        apertarLoja(Qt::Key_F3);
        EXPECT_FALSE(c->isVisible()) << ultimaMensagem().toStdString();
    });
    apertarLoja(Qt::Key_F2);
    const int compra = valorLoja("SELECT MAX(ID) FROM COMPRA").toInt();
    ASSERT_GT(compra, 0);
    EXPECT_EQ(valorLoja("SELECT STATUS FROM COMPRA WHERE ID = ?", {compra}).toString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(estoque(), QStringLiteral("10,00")) << "the goods entered the stock";
    EXPECT_EQ(dinheiroLoja("SELECT SUM(VALOR) FROM CPAGAR WHERE FK_COMPRA = ?", {compra}), QStringLiteral("45,00"));
    EXPECT_EQ(compras->grade()->rowCount(), 1);
    EXPECT_TRUE(compras->rodape()->text().contains(dinheiroLoja("SELECT SUM(TOTAL) FROM COMPRA WHERE EMPRESA = 1 AND STATUS <> 'C'")))
        << compras->rodape()->text().toStdString();
    retratoLoja(compras, "caminho-compra-lista");

    // "Movimento > Devolução de Compra", F2: the purchase imported, 4 sent back, finished.
    auto* devolucoes = abrirNoMenu<compras::TfrmDevolucaoCompra>("DevoluodeCompra1");
    ASSERT_NE(devolucoes, nullptr);
    quandoAberta<compras::TfrmCadDevolucaoCompra>([&](compras::TfrmCadDevolucaoCompra* d) {
        digitarEm(d->compra(), QString::number(compra));
        apertarLoja(Qt::Key_Return); // imports it
        ASSERT_EQ(d->itens()->rowCount(), 1) << ultimaMensagem().toStdString();
        EXPECT_EQ(d->itens()->item(0, 2)->text(), QStringLiteral("10,000"));
        // The returned quantity typed in its cell.
        d->itens()->setFocus(Qt::MouseFocusReason);
        d->itens()->setCurrentCell(0, 3);
        digitarLoja(QStringLiteral("4"));
        apertarLoja(Qt::Key_Return);
        ASSERT_TRUE(esperarAte([&] { return d->itens()->item(0, 5) && d->itens()->item(0, 5)->text() == QStringLiteral("18,00"); }))
            << ultimaMensagem().toStdString();
        retratoLoja(d, "caminho-devolucao");
        dialogos.confirmacoes = {true};
        apertarLoja(Qt::Key_F3);
        EXPECT_EQ(d->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
    });
    apertarLoja(Qt::Key_F2);
    EXPECT_EQ(estoque(), QStringLiteral("6,00")) << "the goods returned left the stock";
    EXPECT_EQ(dinheiroLoja("SELECT QTD_DEVOLVIDA FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}), QStringLiteral("4,00"));
    EXPECT_EQ(valorLoja("SELECT SITUACAO FROM DEVOLUCA_COMPRA_M").toString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(devolucoes->grade()->rowCount(), 1);
    EXPECT_TRUE(devolucoes->rodape()->text().contains(dinheiroLoja("SELECT SUM(TOTAL) FROM DEVOLUCA_COMPRA_M")))
        << devolucoes->rodape()->text().toStdString();
    retratoLoja(devolucoes, "caminho-devolucao-lista");
}

} // namespace
} // namespace quorel::teste
