// The frame the order, sales, returns and quote lists share, driven the same way in each from its
// menu item: F12 and Enter through the period (the end date searches), a title click choosing the
// column, the search typed in capitals narrowing the rows, the status tab; and where they differ:
// Enter in the search moves on only in the order list, the date's title hands the focus to the
// period only in the quote list.
#include "app/shell/menu.h"
#include "sales/lista_vendas.h"
#include "sales/registro.h"
#include "sales/tests/ambiente_vendas_registradas.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <memory>

namespace quorel::teste {
namespace {

struct CasoLista {
    const char* item;
    const char* tela; // the kind the menu item sets (orders)
    int colunaCliente;
    const char* abaDeUm; // the status tab that lists only MARIA's document
    bool enterNaPesquisaAvanca;
    int colunaData;
    bool dataLevaAoPeriodo;
};

// Each list holds three documents: JOSE's today, MARIA's today (the one status apart) and
// JOSE's yesterday.
class ListasVendas : public AmbienteVendasRegistradas {
protected:
    void SetUp() override
    {
        AmbienteVendasRegistradas::SetUp();
        vendas::registrarTelas();
        dados.eSupervisor = true;
        const QDate hoje = QDate::currentDate(), ontem = hoje.addDays(-1);
        const char* pedido = "INSERT INTO PEDIDO_MASTER (CODIGO, NUMERO, FKEMPRESA, TIPO, SITUACAO, DATA, CLIENTE_NOME, TOTAL) "
                             "VALUES (?, ?, 1, 'SAL', ?, ?, ?, 100)";
        sql(pedido, {1, 1, QStringLiteral("F"), hoje, QStringLiteral("JOSE DA SILVA")});
        sql(pedido, {2, 2, QStringLiteral("C"), hoje, QStringLiteral("MARIA JOSE SOUZA")});
        sql(pedido, {3, 3, QStringLiteral("G"), ontem, QStringLiteral("JOSE DA SILVA")});
        venda(100, "F", "10.00", "0", "0", 1, hoje, 0);
        venda(101, "C", "20.00", "0", "0", 1, hoje, 0);
        venda(102, "G", "30.00", "0", "0", 1, ontem, 0);
        sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 21 WHERE CODIGO = 101");
        const char* devolucao = "INSERT INTO DEVOLUCAO_MASTER (CODIGO, FK_VENDA, FKEMPRESA, DATA, FK_CLIENTE, FK_VENDEDOR, "
                                "TIPO_DEVOLUCAO, SITUACAO, TOTAL) VALUES (?, ?, 1, ?, ?, 1, 'TROCA MERCADORIA', ?, 10)";
        sql(devolucao, {1, 100, hoje, 20, QStringLiteral("A")});
        sql(devolucao, {2, 101, hoje, 21, QStringLiteral("F")});
        sql(devolucao, {3, 102, ontem, 20, QStringLiteral("A")});
        const char* orcamento = "INSERT INTO ORCAMENTO (CODIGO, DATA, FKEMPRESA, FKVENDEDOR, CLIENTE, CIDADE, UF, SUBTOTAL, DESCONTO, "
                                "TOTAL, SITUACAO) VALUES (?, ?, 1, 1, ?, 'CAMPINAS', 'SP', 10, 0, 10, ?)";
        sql(orcamento, {1, hoje, QStringLiteral("JOSE DA SILVA"), QStringLiteral("A")});
        sql(orcamento, {2, hoje, QStringLiteral("MARIA JOSE SOUZA"), QStringLiteral("C")});
        sql(orcamento, {3, ontem, QStringLiteral("JOSE DA SILVA"), QStringLiteral("A")});
    }

    std::unique_ptr<vendas::ListaVendas> abrir(const CasoLista& caso)
    {
        dados.tela = QString::fromLatin1(caso.tela);
        direitos(caso.item, "S", "S");
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(caso.item));
        EXPECT_NE(t, nullptr) << caso.item;
        if (!t)
            return nullptr;
        return std::unique_ptr<vendas::ListaVendas>(dynamic_cast<vendas::ListaVendas*>(t->fabrica(dados, dialogos, nullptr)));
    }
};

TEST_F(ListasVendas, PeriodoTituloPesquisaEAbaPeloTeclado)
{
    const CasoLista casos[] = {
        {"MNPedidodeSal", "SAL", 2, "Cancelado", true, 0, false},
        {"MNVendas", "", 2, "Cancelado", false, 1, false},
        {"MNDevoluodeMercadoria", "", 3, "Fechada", false, 2, false},
        {"MnOramento", "", 2, "Cancelado", false, 1, true},
    };
    for (const CasoLista& caso : casos) {
        SCOPED_TRACE(caso.item);
        auto f = abrir(caso);
        ASSERT_TRUE(f);
        f->resize(1024, 740);
        ASSERT_TRUE(exibir(f.get()));
        QLineEdit* pesquisa = f->pesquisa();
        QTableWidget* g = f->grade();
        const QList<QDateEdit*> datas = f->findChildren<QDateEdit*>();
        ASSERT_GE(datas.size(), 2);
        QDateEdit *inicio = datas[0], *fim = datas[1];
        EXPECT_EQ(f->focusWidget(), pesquisa);

        // F12 from the search to the period; Enter through it, the end date searching.
        tecla(pesquisa, Qt::Key_F12);
        EXPECT_EQ(f->focusWidget(), inicio);
        inicio->setDate(QDate::currentDate().addDays(-1));
        tecla(inicio, Qt::Key_Return);
        EXPECT_EQ(f->focusWidget(), fim);
        tecla(fim, Qt::Key_Return);
        EXPECT_EQ(g->rowCount(), 3);
        inicio->setDate(QDate::currentDate());
        tecla(fim, Qt::Key_Return);
        EXPECT_EQ(g->rowCount(), 2);

        // The date's title: chosen, the focus to the period in the list that says so.
        g->horizontalHeader()->sectionClicked(caso.colunaData);
        EXPECT_TRUE(g->horizontalHeaderItem(caso.colunaData)->text().startsWith(QStringLiteral(">>")));
        EXPECT_EQ(f->focusWidget(), caso.dataLevaAoPeriodo ? static_cast<QWidget*>(inicio) : pesquisa);

        // The client's title: chosen, the search cleared and focused.
        pesquisa->setText(QStringLiteral("X"));
        g->horizontalHeader()->sectionClicked(caso.colunaCliente);
        EXPECT_TRUE(g->horizontalHeaderItem(caso.colunaCliente)->text().startsWith(QStringLiteral(">>")));
        EXPECT_TRUE(pesquisa->text().isEmpty());
        EXPECT_EQ(f->focusWidget(), pesquisa);

        // Typed in small letters, searched in capitals as typed; erased, all again.
        digitar(pesquisa, QStringLiteral("ma"));
        EXPECT_EQ(pesquisa->text(), QStringLiteral("MA"));
        ASSERT_EQ(g->rowCount(), 1);
        EXPECT_TRUE(g->item(0, caso.colunaCliente)->text().startsWith(QStringLiteral("MARIA")));
        tecla(pesquisa, Qt::Key_Backspace);
        tecla(pesquisa, Qt::Key_Backspace);
        EXPECT_EQ(g->rowCount(), 2);

        // The status tab searches too.
        QTabBar* abas = nullptr;
        for (QTabBar* t : f->findChildren<QTabBar*>())
            for (int i = 0; i < t->count(); ++i)
                if (t->tabText(i) == QString::fromUtf8(caso.abaDeUm)) {
                    abas = t;
                    t->setCurrentIndex(i);
                }
        ASSERT_NE(abas, nullptr);
        ASSERT_EQ(g->rowCount(), 1);
        EXPECT_TRUE(g->item(0, caso.colunaCliente)->text().startsWith(QStringLiteral("MARIA")));

        // Enter in the search: on to the next field in the order list only.
        pesquisa->setFocus();
        tecla(pesquisa, Qt::Key_Return);
        EXPECT_EQ(f->focusWidget() != pesquisa, caso.enterNaPesquisaAvanca);
        f->close();
    }
}

} // namespace
} // namespace quorel::teste
