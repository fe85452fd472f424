// The owner's road to the day's sales figures through the program's own wiring (registrarTudo, the
// real main window): sales closed at the counter today (two finished, one cancelled, one still
// open), then Movimento > "Pedido de Vendas" and Movimento > "Dashboard". What the owner checks:
// the totals on the screens are the database's; the dashboard stands after login for the shop's
// first user, and any user with the right reaches it from the menu.
#include "app/shell/principal.h"
#include "app/shell/tabhost.h"
#include "app/tests/ambiente.h"
#include "app/tests/janela_principal.h"
#include "base/dinheiro.h"
#include "program/registro.h"
#include "sales/tela_dashboard.h"
#include "sales/telas_vendas.h"
#include "testsupport/captura.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quorel::teste {
namespace {

class EstradaVendas : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        registrarTudo();
        empresaEUsuarioDaJanela(*this, servicos);
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (2, 'CARTAO DEBITO', 'C')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (10, 'ARROZ 5KG', 1, 'S')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (11, 'FEIJAO 1KG', 1, 'S')");
        // As the counter leaves them: a cash sale, a card sale, a cancelled one and one still open.
        venda(1, "F", {{10, "2", "25.00", "50.00"}, {11, "1", "8.50", "8.50"}}, 1);
        venda(2, "F", {{10, "1", "25.00", "25.00"}}, 2);
        venda(3, "C", {{11, "4", "8.50", "34.00"}}, 1);
        venda(4, "A", {{11, "1", "8.50", "8.50"}}, 0);
    }

    struct Item {
        int produto;
        const char* qtd;
        const char* preco;
        const char* total;
    };
    void venda(int codigo, const char* situacao, const QList<Item>& itens, int forma)
    {
        Currency total;
        for (const Item& i : itens)
            total += *Currency::parse(QString::fromLatin1(i.total));
        // The receipt's number (NFC-e) as the counter stores it: these are "Cupom" sales.
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, TIPO, DATA_EMISSAO, FKEMPRESA, FK_USUARIO, ID_CLIENTE, SUBTOTAL, TOTAL, NECF) "
            "VALUES (?, ?, 'V', CURRENT_DATE, 1, 1, 1, ?, ?, ?)",
            {codigo, QString::fromLatin1(situacao), total.toString(2), total.toString(2), 100 + codigo});
        int n = 0;
        for (const Item& i : itens) {
            sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, TOTAL, SITUACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {codigo * 10 + n, codigo, n + 1, i.produto, QString::fromLatin1(i.qtd), QString::fromLatin1(i.preco),
                 QString::fromLatin1(i.total), QString::fromLatin1(situacao)});
            ++n;
        }
        if (forma > 0)
            sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, TIPO, SITUACAO) VALUES (?, ?, ?, ?, 0, 'V', ?)",
                {codigo, codigo, forma, total.toString(2), QString::fromLatin1(situacao)});
    }
    QString somaBr(const char* sql)
    {
        return dinheiroDe(valor(sql)).toStringBR(2);
    }

    // The user's DASHBOARD flag (null: never asked), then the login through the real main window.
    std::unique_ptr<TfrmPrincipal> entrar(const QVariant& dashboard)
    {
        sql("UPDATE USUARIOS SET DASHBOARD = ? WHERE CODIGO = 1", {dashboard});
        auto janela = std::make_unique<TfrmPrincipal>(dados, dialogos, servicos);
        janela->resize(1024, 768);
        janela->show();
        EXPECT_TRUE(janela->FormShow()) << dialogos.mensagens().join(u'|').toStdString();
        janela->Timer3()->stop();
        return janela;
    }

    PrincipalLogica::Servicos servicos;
};

TEST_F(EstradaVendas, ListaDeVendasEDashboardMostramOsTotaisDoBanco)
{
    const auto principal = entrar(QVariant(QMetaType::fromType<QString>()));
    TfrmPrincipal& janela = *principal;
    EXPECT_EQ(janela.dashboard(), nullptr) << "a user who did not ask for it starts on the picture";

    // Movimento > "Pedido de Vendas", tabs "Fechado" and "Cupom": the finished sales, their total
    // the database's.
    janela.executar(QStringLiteral("MNVendas"));
    ASSERT_NE(janela.FTDI(), nullptr);
    auto* lista = qobject_cast<vendas::TfrmPedidoVenda*>(janela.FTDI()->Formulario(janela.FTDI()->currentIndex()));
    ASSERT_NE(lista, nullptr);
    QTabBar* situacao = nullptr;
    for (QTabBar* b : lista->findChildren<QTabBar*>())
        for (int i = 0; i < b->count(); ++i)
            if (b->tabText(i) == QStringLiteral("Fechado")) {
                situacao = b;
                b->setCurrentIndex(i);
            } else if (b->tabText(i) == QStringLiteral("Cupom")) {
                b->setCurrentIndex(i);
            }
    ASSERT_NE(situacao, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(lista->grade()->rowCount(), 2);
    const QString fechadas = somaBr("SELECT SUM(TOTAL) FROM VENDAS_MASTER WHERE SITUACAO = 'F' AND FKEMPRESA = 1");
    EXPECT_EQ(fechadas, QStringLiteral("83,50"));
    bool totalNaTela = false;
    for (QLabel* l : lista->findChildren<QLabel*>())
        totalNaTela = totalNaTela || (l->isVisible() && l->text() == fechadas);
    EXPECT_TRUE(totalNaTela) << "the list's total is the database's " << fechadas.toStdString();
    capturar(&janela, QStringLiteral("estrada-lista-vendas"));
    tecla(lista->grade(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    // Movimento > "Dashboard": today's sales card, the best-selling products and the bars by
    // payment method, all from the finished sales alone.
    janela.executar(QStringLiteral("MnDashboard"));
    auto* painel = qobject_cast<vendas::TFDashbordGeral*>(janela.dashboard());
    ASSERT_NE(painel, nullptr) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_TRUE(esperarAte([painel] { return painel->isVisible(); }));
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblVendaTotal"))->text(), fechadas);
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblTopDesc1"))->text(), QStringLiteral("ARROZ 5KG"));
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblTopQtde1"))->text(), QStringLiteral("3"));
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblTopValor1"))->text(),
              somaBr("SELECT SUM(D.TOTAL) FROM VENDAS_DETALHE D JOIN VENDAS_MASTER M ON M.CODIGO = D.FKVENDA "
                     "WHERE M.SITUACAO = 'F' AND D.ID_PRODUTO = 10"));
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblTopDesc2"))->text(), QStringLiteral("FEIJAO 1KG"));
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblTopDesc3"))->text(), QStringLiteral("--"));
    const auto barras = painel->barras();
    ASSERT_EQ(barras.size(), 2);
    EXPECT_EQ(barras[0].first, QStringLiteral("CARTAO DEBITO"));
    EXPECT_DOUBLE_EQ(barras[0].second, 25.0);
    EXPECT_EQ(barras[1].first, QStringLiteral("DINHEIRO"));
    EXPECT_DOUBLE_EQ(barras[1].second, 58.5);
    capturar(&janela, QStringLiteral("estrada-dashboard"));
}

// The shop's first user (the owner the wizard or the first-user form creates) sees the dashboard
// as soon as the login is done; a screen opened takes the centre and the menu brings it back.
TEST_F(EstradaVendas, DashboardDepoisDoLoginParaODonoEPermissaoDoMenu)
{
    const auto principal = entrar(QStringLiteral("S"));
    TfrmPrincipal& janela = *principal;
    auto* painel = qobject_cast<vendas::TFDashbordGeral*>(janela.dashboard());
    ASSERT_NE(painel, nullptr);
    ASSERT_TRUE(esperarAte([painel] { return painel->isVisible(); }));
    EXPECT_EQ(painel->rotulo(QStringLiteral("lblVendaTotal"))->text(), QStringLiteral("83,50"));
    janela.executar(QStringLiteral("MNVendas"));
    EXPECT_FALSE(painel->isVisible());
    janela.executar(QStringLiteral("MnDashboard"));
    EXPECT_TRUE(painel->isVisible());
}

} // namespace
} // namespace quorel::teste
