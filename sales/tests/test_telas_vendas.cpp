// The sales list and the returns windows opened from their menu items and driven from the keyboard
// (pictures with QUOREL_CAPTURA under Xvfb at 1024x768).
#include "app/forms/email.h"
#include "app/shell/menu.h"
#include "sales/registro.h"
#include "sales/telas_vendas.h"
#include "sales/tests/ambiente_vendas_registradas.h"
#include "testsupport/captura.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace quorel::teste {
namespace {

using vendas::TfrmCadDevolucao;
using vendas::TfrmDevolucao;
using vendas::TfrmPedidoVenda;

class TelasVendas : public AmbienteVendasRegistradas {
protected:
    void SetUp() override
    {
        AmbienteVendasRegistradas::SetUp();
        vendas::registrarTelas();
        venda(100, "F", "63.50", "50.00", "5.00");
        linha(1001, 100, 1, 1, "2", "18.00");
        linha(1002, 100, 2, 2, "3", "30.00");
        linha(1003, 100, 3, 3, "1", "15.50", 31);
        venda(101, "C", "12.00", "0", "0", 1, QDate::currentDate(), 0);
        venda(102, "G", "99.90", "0", "0", 1, QDate::currentDate(), 0);
        sql("UPDATE VENDAS_MASTER SET NECF = 0 WHERE CODIGO = 100");
        dados.eSupervisor = true;
    }

    template <typename T>
    std::unique_ptr<T> abrirDoMenu(const char* item)
    {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        EXPECT_NE(t, nullptr) << item;
        if (!t)
            return nullptr;
        auto* w = dynamic_cast<T*>(t->fabrica(dados, dialogos, nullptr));
        EXPECT_NE(w, nullptr) << item;
        return std::unique_ptr<T>(w);
    }
};

TEST_F(TelasVendas, PedidoDeVendasCancelaPeloTeclado)
{
    direitos("MNVendas", "S", "S");
    auto f = abrirDoMenu<TfrmPedidoVenda>("MNVendas");
    ASSERT_TRUE(f);
    f->resize(1024, 740);
    ASSERT_TRUE(exibir(f.get()));
    ASSERT_EQ(f->grade()->rowCount(), 3);
    EXPECT_EQ(f->grade()->item(0, 0)->text(), QStringLiteral("102")); // newest first
    EXPECT_EQ(f->grade()->item(0, 5)->text(), QStringLiteral("GRAVADO"));
    capturar(f.get(), QStringLiteral("pedido-vendas-lista"));
    // Down from the search edit to sale 101 (cancelled): F4 refuses.
    tecla(f->pesquisa(), Qt::Key_Down);
    tecla(f->pesquisa(), Qt::Key_F4);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Pedido de Venda já está CANCELADO!"));
    // Sale 100, confirmed: cancelled and the stock back.
    tecla(f->pesquisa(), Qt::Key_Down);
    dialogos.confirmacoes = {true};
    tecla(f->pesquisa(), Qt::Key_F4);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Pedido de Venda Cancelado Com Sucesso!"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100"), QStringLiteral("C"));
    EXPECT_EQ(estoque(2), QStringLiteral("103.000"));
    // Letters do not enter the number search; F6 shows the print panel, Esc hides it.
    digitar(f->pesquisa(), QStringLiteral("a"));
    EXPECT_TRUE(f->pesquisa()->text().isEmpty());
    tecla(f->pesquisa(), Qt::Key_F6);
    capturar(f.get(), QStringLiteral("pedido-vendas-impressao"));
    // "Visualizar" in the panel: the A4 print of the current sale, the panel closed.
    QList<estoque::PedidoRelatorio> relatorios;
    f->logica().mostrarRelatorio = [&](const estoque::PedidoRelatorio& r) { relatorios << r; };
    QPushButton* visualizar = nullptr;
    for (auto* b : f->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Visualizar") && b->isVisible())
            visualizar = b;
    ASSERT_NE(visualizar, nullptr);
    EXPECT_TRUE(visualizar->isEnabled());
    visualizar->click();
    ASSERT_EQ(relatorios.size(), 1);
    EXPECT_EQ(relatorios[0].modelo, QStringLiteral("RelPedidoVenda"));
    EXPECT_FALSE(visualizar->isVisible());
    // F9: the e-mail dialog with PDV.PDF.
    QString assunto;
    f->logica().abrirEmail = [&](const std::function<void(EmailLogica&)>& preparar) {
        EmailLogica m(dados, dialogos);
        preparar(m);
        assunto = m.assunto;
    };
    tecla(f->pesquisa(), Qt::Key_F9);
    EXPECT_TRUE(assunto.startsWith(QStringLiteral("PEDIDO DE VENDA N."))) << assunto.toStdString();
    f->close();
}

TEST_F(TelasVendas, DevolucaoPeloTeclado)
{
    direitos("MNDevoluodeMercadoria", "S", "S");
    auto f = abrirDoMenu<TfrmDevolucao>("MNDevoluodeMercadoria");
    ASSERT_TRUE(f);
    f->resize(1024, 740);
    bool editou = false;
    f->aoAbrirEditor = [&](TfrmCadDevolucao& editor) {
        editou = true;
        ASSERT_TRUE(exibir(&editor));
        editor.campoVenda()->setFocus();
        digitar(editor.campoVenda(), QStringLiteral("100"));
        tecla(editor.campoVenda(), Qt::Key_Return); // Enter in "Venda nº" imports it
        ASSERT_EQ(editor.grade()->rowCount(), 3);
        // One bean returned, typed in the grid.
        editor.grade()->item(1, 5)->setText(QStringLiteral("1"));
        EXPECT_EQ(editor.logica().total, Currency::fromInt(10));
        capturar(&editor, QStringLiteral("devolucao-editor"));
        // F3 without a type chosen on the screen: refused, the editor stays.
        tecla(editor.campoVenda(), Qt::Key_F3);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o Tipo de Devolução!"));
        EXPECT_TRUE(editor.isVisible());
        auto* tipo = editor.findChild<QComboBox*>();
        ASSERT_NE(tipo, nullptr);
        tipo->setCurrentText(vendas::kTrocaMercadoria);
        dialogos.confirmacoes = {true};
        tecla(editor.campoVenda(), Qt::Key_F3);
        EXPECT_FALSE(editor.isVisible());
    };
    ASSERT_TRUE(exibir(f.get()));
    tecla(f->grade(), Qt::Key_F2);
    EXPECT_TRUE(editou);
    EXPECT_EQ(estoque(2), QStringLiteral("101.000"));
    ASSERT_EQ(f->grade()->rowCount(), 1);
    EXPECT_EQ(f->grade()->item(0, 5)->text(), QStringLiteral("TROCA MERCADORIA"));
    capturar(f.get(), QStringLiteral("devolucao-lista"));
    // F3 on a finished return: refused; F4 views it with F2 and F3 doing nothing.
    f->aoAbrirEditor = [&](TfrmCadDevolucao& editor) {
        ASSERT_TRUE(exibir(&editor));
        EXPECT_FALSE(editor.campoVenda()->isEnabled());
        capturar(&editor, QStringLiteral("devolucao-visualizar"));
        const qsizetype antes = dialogos.registros.size();
        tecla(editor.grade(), Qt::Key_F3);
        tecla(editor.grade(), Qt::Key_F2);
        EXPECT_EQ(dialogos.registros.size(), antes);
        editor.hide();
    };
    tecla(f->grade(), Qt::Key_F3);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Devolução FINALIZADA não pode ser alterada!"));
    tecla(f->grade(), Qt::Key_F4);
    // F7: the print panel; "Bobina" shows the roll layout of the finished return; Esc hides it.
    QList<estoque::PedidoRelatorio> relatorios;
    f->logica().mostrarRelatorio = [&](const estoque::PedidoRelatorio& r) { relatorios << r; };
    tecla(f->grade(), Qt::Key_F7);
    capturar(f.get(), QStringLiteral("devolucao-impressao"));
    QPushButton* bobina = nullptr;
    for (auto* b : f->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Bobina") && b->isVisible())
            bobina = b;
    ASSERT_NE(bobina, nullptr);
    bobina->click();
    ASSERT_EQ(relatorios.size(), 1);
    EXPECT_EQ(relatorios[0].modelo, QStringLiteral("RelDevolucao80mm"));
    tecla(f->grade(), Qt::Key_F7);
    tecla(f->grade(), Qt::Key_Escape);
    EXPECT_FALSE(bobina->isVisible());
    f->close();
}

} // namespace
} // namespace quorel::teste
