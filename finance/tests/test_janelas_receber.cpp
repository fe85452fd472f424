// The receivable screens driven from the keyboard: the list opened by its menu item, the search
// box, the status tabs, F8 with the settlement dialog filled and saved from the keyboard, F9 with
// the batch dialog, and the cash-register mode. With QUOREL_CAPTURA set (a real display) each
// screen is saved as PNG.
#include "app/shell/menu.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/telas_receber.h"
#include "finance/telas.h"
#include "finance/tests/ambiente_janelas_titulos.h"
#include "finance/tests/titulos_teste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quorel::teste {
namespace {

using financeiro::TfrmBaixaLote;
using financeiro::TfrmBaixaTitulo;
using financeiro::TfrmConsReceber;

class JanelasReceber : public AmbienteJanelasTitulos {
protected:
    std::unique_ptr<TfrmConsReceber> abrirLista() { return abrirListaDoMenu<TfrmConsReceber>(*this, "MnCR"); }
};

TEST_F(JanelasReceber, ListaPeloMenuEBaixaPeloTeclado)
{
    auto lista = abrirLista();
    ASSERT_TRUE(lista);
    conferirListaAberta(*lista, "TfrmConsReceber", {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F8, Qt::Key_F11}, Qt::Key_F9,
                        "i60-lista");

    // F8 on receivable 2: the dialog is filled from the keyboard and saved with F5.
    bool viu = false;
    lista->executarModal = [&](QDialog& d) {
        auto* b = qobject_cast<TfrmBaixaTitulo*>(&d);
        EXPECT_EQ(d.objectName(), QStringLiteral("TfrmBaixaReceber"));
        ASSERT_NE(b, nullptr);
        viu = true;
        d.resize(900, 500);
        ASSERT_TRUE(exibir(&d));
        EXPECT_EQ(QApplication::focusWidget(), b->cbPlano());
        teclaNoFoco(Qt::Key_Down); // the first income entry
        EXPECT_GT(b->cbPlano()->currentData().toInt(), 0);
        // Enter through payment method, account, interest % and amount, discount % and amount.
        for (int i = 0; i < 7; ++i)
            teclaNoFoco(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), b->campo(QStringLiteral("VALOR_RECEBIDO")));
        b->campo(QStringLiteral("VALOR_RECEBIDO"))->selectAll();
        digitarNoFoco(QStringLiteral("100,00"));
        retrato(&d, "i60-baixa");
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(d.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
    };
    dialogos.confirmacoes = {false}; // no receipt print
    tecla(lista.get(), Qt::Key_F8);
    EXPECT_TRUE(viu);
    EXPECT_EQ(situacao(2), QStringLiteral("P"));
    EXPECT_EQ(restante(2), QStringLiteral("150.00"));
    EXPECT_EQ(lista->logica().corrente()->codigo, 2) << "the list keeps its receivable";
    lista->paginas()->setCurrentIndex(1);
    EXPECT_EQ(lista->gradeBaixas()->rowCount(), 1);
    retrato(lista.get(), "i60-desdobramentos");
}

TEST_F(JanelasReceber, LotePorF9ComClienteEFlags)
{
    auto lista = abrirLista();
    ASSERT_TRUE(lista);
    marcarDuasDaPessoa(*lista, 20, Qt::Key_F9); // on "À Receber"
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S'"), 2);
    retrato(lista.get(), "i60-lista-flags");
    bool viu = false;
    lista->executarModal = [&](QDialog& d) {
        auto* l = qobject_cast<TfrmBaixaLote*>(&d);
        EXPECT_EQ(d.objectName(), QStringLiteral("TfrmBaixaReceberLote"));
        ASSERT_NE(l, nullptr);
        viu = true;
        d.resize(900, 560);
        ASSERT_TRUE(exibir(&d));
        EXPECT_EQ(l->campo(QStringLiteral("SALDO"))->text(), QStringLiteral("350,00"));
        l->cbPlano()->setCurrentIndex(0);
        l->campo(QStringLiteral("TOTAL_RECEBIDO"))->setFocus();
        l->campo(QStringLiteral("TOTAL_RECEBIDO"))->selectAll();
        digitarNoFoco(QStringLiteral("350"));
        teclaNoFoco(Qt::Key_Return);
        retrato(&d, "i60-lote");
        // The payment method is still empty: refused, the dialog stays.
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Preencha Forma de Pagamento"));
        d.findChild<QComboBox*>(QStringLiteral("FK_FPG"))->setCurrentIndex(0);
        dialogos.confirmacoes = {false};
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(d.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
    };
    tecla(lista.get(), Qt::Key_F9);
    EXPECT_TRUE(viu);
    EXPECT_EQ(situacao(1), QStringLiteral("T"));
    EXPECT_EQ(situacao(2), QStringLiteral("T"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S'"), 0);
}

TEST_F(JanelasReceber, ModoCaixaEscondeNovoAlterarImprimir)
{
    TfrmConsReceber lista(dados, dialogos, financeiro::ModoCaixa {true, 9});
    lista.resize(1000, 700);
    ASSERT_TRUE(exibir(&lista));
    for (int f : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
        EXPECT_FALSE(lista.botao(f)->isVisible()) << f;
    EXPECT_TRUE(lista.botao(Qt::Key_F8)->isVisible());
    bool abriu = false;
    lista.executarModal = [&](QDialog&) { abriu = true; };
    tecla(&lista, Qt::Key_F2); // a hidden button's key does nothing
    EXPECT_FALSE(abriu);
    lista.grade()->setFocus();
    tecla(lista.grade(), Qt::Key_Delete);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER"), 4);
    retrato(&lista, "i60-lista-caixa");
}

// The reversal by its two buttons: the instalments page's "F11 | Estornar" and the bar's F11, on
// a receivable received in full. With no receipt chosen the page's button says so; with one
// chosen, each button takes it back and the receivable is open again.
TEST_F(JanelasReceber, EstornoPelosDoisBotoes)
{
    const auto receberTudo = [this] {
        financeiro::BaixaReceberLogica b(dados, dialogos);
        EXPECT_TRUE(b.abrir(2));
        b.plano = 10;
        dialogos.confirmacoes = {false}; // no receipt print
        EXPECT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(situacao(2), QStringLiteral("T"));
    };
    const auto ultima = [this] { return dialogos.mensagens().isEmpty() ? QString() : dialogos.mensagens().last(); };
    receberTudo();
    auto lista = abrirLista();
    ASSERT_TRUE(lista);
    lista->pesquisa()->setFocus();
    digitarNoFoco(QStringLiteral("2"));
    ASSERT_EQ(lista->logica().corrente()->codigo, 2);
    QPushButton* daPagina = nullptr;
    for (QPushButton* b : lista->paginas()->widget(1)->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("F11 | Estornar"))
            daPagina = b;
    ASSERT_NE(daPagina, nullptr);
    QPushButton* daBarra = lista->botao(Qt::Key_F11);
    EXPECT_TRUE(daBarra->isEnabled()) << "received in full, the reversal is offered";

    lista->paginas()->setCurrentIndex(1);
    ASSERT_EQ(lista->gradeBaixas()->rowCount(), 1);
    lista->gradeBaixas()->setCurrentCell(-1, -1);
    dialogos.registros.clear();
    daPagina->click();
    EXPECT_EQ(ultima(), QStringLiteral("Selecione na aba \"Desdobramentos de Parcelas\" o recebimento a estornar!"));
    EXPECT_EQ(situacao(2), QStringLiteral("T"));

    for (QPushButton* botao : {daPagina, daBarra}) {
        if (situacao(2) != QStringLiteral("T"))
            receberTudo();
        lista->logica().filtrar();
        ASSERT_EQ(lista->logica().corrente()->codigo, 2);
        lista->paginas()->setCurrentIndex(1);
        ASSERT_EQ(lista->gradeBaixas()->rowCount(), 1) << botao->text().toStdString();
        lista->gradeBaixas()->setCurrentCell(0, 0);
        ASSERT_TRUE(botao->isEnabled()) << botao->text().toStdString();
        dialogos.confirmacoes = {true};
        dialogos.registros.clear();
        botao->click();
        EXPECT_TRUE(ultima().startsWith(QStringLiteral("Estorno de título efetuado com sucesso!"))) << ultima().toStdString();
        EXPECT_EQ(situacao(2), QStringLiteral("A")) << botao->text().toStdString();
        EXPECT_EQ(restante(2), QStringLiteral("250.00"));
        EXPECT_EQ(lista->gradeBaixas()->rowCount(), 0);
    }
    retrato(lista.get(), "i60-estornado");
}

} // namespace
} // namespace quorel::teste
