// The payable screens driven from the keyboard: the list opened by its menu item ("MNCP"), the
// search box, F2 with the register and its copies, F7 with the settlement dialog filled and saved
// from the keyboard, the batch button by F8 on the list, F8 on the payments page reversing, and
// the transfer opened by its menu item. With QUOREL_CAPTURA set each screen is saved as PNG.
#include "app/shell/menu.h"
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/telas_pagar.h"
#include "finance/telas.h"
#include "finance/tests/ambiente_janelas_titulos.h"
#include "finance/tests/titulos_teste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quorel::teste {
namespace {

using financeiro::TfrmBaixaLote;
using financeiro::TfrmBaixaTitulo;
using financeiro::TfrmCadPagar;
using financeiro::TfrmConsPagar;
using financeiro::TfrmTransferencia;

// A left click at the middle of `area` of `w`, pressed and released as the mouse does.
void clicarMouse(QWidget* w, const QRect& area = {})
{
    ASSERT_NE(w, nullptr);
    const QPoint p = area.isNull() ? w->rect().center() : area.center();
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(tipo, p, w->mapToGlobal(p), Qt::LeftButton, tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    QCoreApplication::processEvents();
}

class JanelasPagar : public AmbienteJanelasTitulos {
protected:
    std::unique_ptr<TfrmConsPagar> abrirListaPagar() { return abrirListaDoMenu<TfrmConsPagar>(*this, "MNCP"); }
};

// The money fields of the payable register and of its settlement go through the one check of
// typed amounts: F5 with text that is no amount, or one beyond what the columns and their sums
// hold, is refused naming the field, the focus goes back to it and nothing is written. (Before,
// the text became zero: "1e300" in the interest settled the title with no interest at all.)
TEST_F(JanelasPagar, ValorForaDoIntervaloRecusadoNoCadastroENaBaixa)
{
    const QStringList ruins {QStringLiteral("1e300"), QStringLiteral("99999999999999999999"), QStringLiteral("12,34,5"),
                             QStringLiteral("abc"), QStringLiteral("1.000.000.000.000,00")};
    const char* titulos = "SELECT COUNT(*) || '|' || SUM(VALOR) || '|' || SUM(VLPAGO) || '|' || SUM(JUROS) FROM CPAGAR";
    const QString antes = texto(titulos);
    const auto recusa = [&](financeiro::DialogoLancamento& d, QLineEdit* e, const QString& campo) {
        ASSERT_NE(e, nullptr) << campo.toStdString();
        for (const QString& r : ruins) {
            SCOPED_TRACE(QString(campo + u' ' + r).toStdString());
            e->setText(r);
            const qsizetype n = dialogos.mensagens().size();
            d.gravar();
            ASSERT_EQ(dialogos.mensagens().size(), n + 1);
            EXPECT_EQ(dialogos.mensagens().last().toStdString(), QStringLiteral("Valor fora do intervalo da moeda (%1).").arg(campo).toStdString());
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(QApplication::focusWidget(), e);
            EXPECT_EQ(texto(titulos), antes);
        }
        e->setText(QStringLiteral("0,00"));
    };
    {
        financeiro::CadPagarLogica logica(dados, dialogos);
        logica.novo();
        TfrmCadPagar d(logica);
        ASSERT_TRUE(exibir(&d));
        d.campo(QStringLiteral("DOC"))->setText(QStringLiteral("NF 90"));
        d.cbFornecedor()->setCurrentIndex(0);
        recusa(d, d.campo(QStringLiteral("VALOR")), QStringLiteral("VALOR"));
    }
    {
        financeiro::BaixaPagarLogica logica(dados, dialogos);
        ASSERT_TRUE(logica.abrir(1));
        TfrmBaixaTitulo d(logica, financeiro::telaBaixaPagar());
        ASSERT_TRUE(exibir(&d));
        for (const char* c : {"JUROS", "DESCONTO", "VALOR_RECEBIDO"})
            recusa(d, d.campo(QString::fromLatin1(c)), QString::fromLatin1(c));
    }
    EXPECT_EQ(situacaoCP(1), QStringLiteral("A"));
}

TEST_F(JanelasPagar, ListaNovoEBaixaPeloTeclado)
{
    auto lista = abrirListaPagar();
    ASSERT_TRUE(lista);
    conferirListaAberta(*lista, "TfrmConsPagar", {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F7}, Qt::Key_F10, "i61-lista");

    // F2: a new payable in three instalments, typed from the keyboard.
    bool viuCadastro = false;
    lista->executarModal = [&](QDialog& d) {
        auto* c = qobject_cast<TfrmCadPagar*>(&d);
        ASSERT_NE(c, nullptr);
        viuCadastro = true;
        ASSERT_TRUE(exibir(&d));
        EXPECT_EQ(QApplication::focusWidget(), c->campo(QStringLiteral("DATA")));
        teclaNoFoco(Qt::Key_Return);
        digitarNoFoco(QStringLiteral("nf 77"));
        EXPECT_EQ(c->campo(QStringLiteral("DOC"))->text(), QStringLiteral("NF 77"));
        teclaNoFoco(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c->cbFornecedor());
        teclaNoFoco(Qt::Key_Down);
        teclaNoFoco(Qt::Key_Return);
        c->campo(QStringLiteral("DTVENCIMENTO"))->setCursorPosition(0);
        digitarNoFoco(QStringLiteral("31012030"));
        teclaNoFoco(Qt::Key_Return);
        digitarNoFoco(QStringLiteral("energia"));
        teclaNoFoco(Qt::Key_Return);
        c->campo(QStringLiteral("VALOR"))->selectAll();
        digitarNoFoco(QStringLiteral("45,9"));
        teclaNoFoco(Qt::Key_Return);
        c->spnParcelas()->setValue(3);
        retrato(&d, "i61-cadastro");
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(d.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
    };
    tecla(lista.get(), Qt::Key_F2);
    EXPECT_TRUE(viuCadastro);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE DOC = 'NF 77' AND VALOR = 45.9 AND HISTORICO = 'ENERGIA'"), 3);
    EXPECT_EQ(valor("SELECT MAX(DTVENCIMENTO) FROM CPAGAR WHERE DOC = 'NF 77'").toDate(), QDate(2030, 3, 31));
    EXPECT_EQ(lista->grade()->model()->rowCount(), 7) << "the list reloads";

    // F7 on payable 2: the dialog filled from the keyboard and saved with F5.
    lista->logica().atual = 1;
    ASSERT_EQ(lista->logica().corrente()->codigo, 2);
    bool viu = false;
    lista->executarModal = [&](QDialog& d) {
        auto* b = qobject_cast<TfrmBaixaTitulo*>(&d);
        EXPECT_EQ(d.objectName(), QStringLiteral("TfrmBaixaPagar"));
        ASSERT_NE(b, nullptr);
        viu = true;
        d.resize(900, 460);
        ASSERT_TRUE(exibir(&d));
        EXPECT_EQ(QApplication::focusWidget(), b->cbPlano());
        teclaNoFoco(Qt::Key_Down);
        EXPECT_GT(b->cbPlano()->currentData().toInt(), 0);
        // Enter through the account, interest % and amount, discount % and amount.
        for (int i = 0; i < 6; ++i)
            teclaNoFoco(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), b->campo(QStringLiteral("VALOR_RECEBIDO")));
        b->campo(QStringLiteral("VALOR_RECEBIDO"))->selectAll();
        digitarNoFoco(QStringLiteral("100,00"));
        retrato(&d, "i61-baixa");
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(d.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
    };
    tecla(lista.get(), Qt::Key_F7);
    EXPECT_TRUE(viu);
    EXPECT_EQ(situacaoCP(2), QStringLiteral("P"));
    EXPECT_EQ(restanteCP(2), QStringLiteral("150.00"));
    EXPECT_EQ(lista->logica().corrente()->codigo, 2) << "the list keeps its payable";

    // The payments page: F8 reverses the payment.
    lista->paginas()->setCurrentIndex(1);
    EXPECT_EQ(lista->gradeBaixas()->rowCount(), 1);
    EXPECT_TRUE(lista->botao(Qt::Key_F8)->isVisible());
    retrato(lista.get(), "i61-desdobramentos");
    dialogos.confirmacoes = {true};
    tecla(lista.get(), Qt::Key_F8);
    EXPECT_EQ(situacaoCP(2), QStringLiteral("A"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
    EXPECT_EQ(lista->rotuloTotalBaixado()->text(), QStringLiteral("0,00")) << "the footer follows the reversal";
}

// A paid payable where the owner looks at it: F7 says it is paid and shows its payments with the
// last one chosen, F8 there reverses it; on the list (tabs without the batch) the "F8 Estornar"
// button, by the mouse or by F8, reverses the current payable's last payment. Each reversal says
// what left the cash book: the account and the amount.
TEST_F(JanelasPagar, PagaPorF7EEstornoNaListaNomeiaContaEValor)
{
    const auto pagarPor = [&](int titulo, int conta, const char* valor) {
        financeiro::BaixaPagarLogica b(dados, dialogos);
        ASSERT_TRUE(b.abrir(titulo));
        b.plano = 20;
        b.contaDestino = conta;
        b.valorPago = din(valor);
        ASSERT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    };
    pagarPor(1, 2, "100"); // BANCO DO BRASIL, in full
    pagarPor(2, 1, "40"); // CAIXA GERAL, in part
    ASSERT_EQ(situacaoCP(1), QStringLiteral("T"));
    auto lista = abrirListaPagar();
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->logica().corrente()->codigo, 1);
    EXPECT_FALSE(lista->botao(Qt::Key_F7)->isEnabled()) << "a paid payable is not settled again";

    // F7 on the paid payable answers and leads to its payment.
    const qsizetype antes = dialogos.mensagens().size();
    tecla(lista.get(), Qt::Key_F7);
    ASSERT_EQ(dialogos.mensagens().size(), antes + 1) << "F7 on a paid payable said nothing";
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Conta já baixada!\nPara desfazer um pagamento: F8 | Estornar, na aba \"Desdobramentos de Parcelas\"."));
    EXPECT_EQ(lista->paginas()->currentIndex(), 1);
    EXPECT_EQ(lista->gradeBaixas()->currentRow(), 0);
    EXPECT_TRUE(lista->botao(Qt::Key_F8)->isVisible());
    retrato(lista.get(), "titulos-pagar-f7-paga");
    dialogos.confirmacoes = {true};
    tecla(lista.get(), Qt::Key_F8);
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Estorno de título efetuado com sucesso!\n\nEstornada do caixa, conta BANCO DO BRASIL, a saída de R$ 100,00."));
    EXPECT_EQ(situacaoCP(1), QStringLiteral("A"));
    EXPECT_EQ(restanteCP(1), QStringLiteral("100.00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKCONTA = 2"), 0);
    // The footer's totals follow the reversal: what the list shows read afresh.
    const auto rodapeComoRelido = [&] {
        const QString saldo = lista->rotuloTotalSaldo()->text(), pago = lista->rotuloTotalBaixado()->text();
        lista->logica().filtrar();
        lista->atualizar();
        EXPECT_EQ(saldo, lista->rotuloTotalSaldo()->text());
        EXPECT_EQ(pago, lista->rotuloTotalBaixado()->text());
    };
    rodapeComoRelido();

    // Back on the list with the mouse: payable 2 chosen by a click, its payment reversed by the
    // list's own button.
    clicarMouse(lista->paginas()->tabBar(), lista->paginas()->tabBar()->tabRect(0));
    ASSERT_EQ(lista->paginas()->currentIndex(), 0);
    QPushButton* estornar = lista->btnEstornarLista();
    ASSERT_NE(estornar, nullptr);
    EXPECT_TRUE(estornar->isVisible()) << "tab \"Todos\": no batch, the reversal shows";
    EXPECT_FALSE(lista->botao(Qt::Key_F10)->isVisible());
    clicarMouse(lista->grade()->viewport(), lista->grade()->visualRect(lista->grade()->model()->index(1, 3)));
    ASSERT_EQ(lista->logica().corrente()->codigo, 2);
    EXPECT_TRUE(estornar->isEnabled());
    retrato(lista.get(), "titulos-pagar-lista-estornar");
    dialogos.confirmacoes = {true};
    clicarMouse(estornar);
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Estorno de título efetuado com sucesso!\n\nEstornada do caixa, conta CAIXA GERAL, a saída de R$ 40,00."));
    EXPECT_EQ(situacaoCP(2), QStringLiteral("A"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
    EXPECT_EQ(lista->rotuloTotalBaixado()->text(), QStringLiteral("0,00")) << "nothing is paid any more";
    rodapeComoRelido();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO"), 0);

    // F8 on the list on a payable with nothing paid says so, and changes nothing.
    lista->paginas()->setCurrentIndex(0);
    clicarMouse(lista->grade()->viewport(), lista->grade()->visualRect(lista->grade()->model()->index(2, 3)));
    ASSERT_EQ(lista->logica().corrente()->codigo, 3);
    EXPECT_FALSE(estornar->isEnabled());
    tecla(lista.get(), Qt::Key_F8);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A conta 3 não tem pagamento a estornar!"));

    // On "À Pagar" F8 is the batch again and the list's reversal hides.
    lista->paginas()->setCurrentIndex(0);
    clicarMouse(lista->abasSituacao(), lista->abasSituacao()->tabRect(1));
    EXPECT_EQ(lista->abasSituacao()->currentIndex(), 1);
    EXPECT_FALSE(estornar->isVisible());
    EXPECT_TRUE(lista->botao(Qt::Key_F10)->isVisible());
}

TEST_F(JanelasPagar, LotePorF8ComFornecedorEFlags)
{
    auto lista = abrirListaPagar();
    ASSERT_TRUE(lista);
    marcarDuasDaPessoa(*lista, 30, Qt::Key_F10); // on "À Pagar"
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FLAG = 'S'"), 2);
    retrato(lista.get(), "i61-lista-flags");
    bool viu = false;
    lista->executarModal = [&](QDialog& d) {
        auto* l = qobject_cast<TfrmBaixaLote*>(&d);
        EXPECT_EQ(d.objectName(), QStringLiteral("TfrmBaixaPagarLote"));
        ASSERT_NE(l, nullptr);
        viu = true;
        d.resize(900, 540);
        ASSERT_TRUE(exibir(&d));
        EXPECT_EQ(l->campo(QStringLiteral("SALDO"))->text(), QStringLiteral("350,00"));
        l->cbPlano()->setCurrentIndex(0);
        l->campo(QStringLiteral("TOTAL_PAGO"))->setFocus();
        l->campo(QStringLiteral("TOTAL_PAGO"))->selectAll();
        digitarNoFoco(QStringLiteral("350"));
        teclaNoFoco(Qt::Key_Return);
        retrato(&d, "i61-lote");
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Preencha Forma de Pagamento"));
        d.findChild<QComboBox*>(QStringLiteral("FK_FPG"))->setCurrentIndex(0);
        teclaNoFoco(Qt::Key_F5);
        EXPECT_EQ(d.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
    };
    tecla(lista.get(), Qt::Key_F8);
    EXPECT_TRUE(viu);
    EXPECT_EQ(situacaoCP(1), QStringLiteral("T"));
    EXPECT_EQ(situacaoCP(2), QStringLiteral("T"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FLAG = 'S'"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE TIPO_MOVIMENTO = 'PA'"), 2);
}

TEST_F(JanelasPagar, EscPerguntaEOBotaoCancelarSaiSemPerguntar)
{
    financeiro::BaixaPagarLogica logica(dados, dialogos);
    ASSERT_TRUE(logica.abrir(1));
    TfrmBaixaTitulo d(logica, financeiro::telaBaixaPagar());
    ASSERT_TRUE(exibir(&d));
    dialogos.confirmacoes = {false};
    teclaNoFoco(Qt::Key_Escape);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da baixa de contas a pagar?"));
    EXPECT_TRUE(d.isVisible()) << "No keeps the dialog";
    const auto perguntas = dialogos.registros.size();
    QPushButton* cancelar = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Esc | Cancelar"))
            cancelar = b;
    ASSERT_NE(cancelar, nullptr);
    cancelar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(dialogos.registros.size(), perguntas) << "the button asks nothing";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO"), 0);
}

TEST_F(JanelasPagar, TransferenciaPeloMenu)
{
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, DOC, ENTRADA, SAIDA, FKCONTA) VALUES (900, CURRENT_DATE - 1, 1, 'DEP', 500, 0, 2)");
    const TelaRegistrada* t = telaRegistrada(QStringLiteral("MnTransfConta"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(entradaMenu(QStringLiteral("MnTransfConta"))->modo, ModoTela::Modal);
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    auto* d = qobject_cast<TfrmTransferencia*>(w.get());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(exibir(d));
    EXPECT_EQ(QApplication::focusWidget(), d->cbOrigem());
    EXPECT_EQ(d->cbOrigem()->currentIndex(), -1) << "both drop-downs start empty";
    d->cbOrigem()->setCurrentIndex(d->cbOrigem()->findData(2));
    EXPECT_EQ(d->cbDestino()->findData(2), -1) << "the destination list leaves the origin out";
    teclaNoFoco(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->cbDestino());
    d->cbDestino()->setCurrentIndex(d->cbDestino()->findData(1));
    teclaNoFoco(Qt::Key_Return);
    teclaNoFoco(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->edtValor());
    d->edtValor()->selectAll();
    digitarNoFoco(QStringLiteral("12.5x,5"));
    EXPECT_EQ(d->edtValor()->text(), QStringLiteral("125,5")) << "digits and the comma only";
    retrato(d, "i61-transferencia");
    dialogos.confirmacoes = {true};
    teclaNoFoco(Qt::Key_F2);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Transferência realizada com sucesso!"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE TRANSFERENCIA IS NOT NULL AND DOC STARTING WITH 'TRF.'"), 2);
    EXPECT_EQ(dinheiro("SELECT ENTRADA FROM CAIXA WHERE TIPO_MOVIMENTO = 'TE' AND FKCONTA = 1"), QStringLiteral("125.50"));
}

} // namespace
} // namespace quorel::teste
