// The finance windows driven from the keyboard: the payment-method register (list, F2, fields,
// F5), the accounts and chart registers, the running-account tab with its receipt form, and the
// receivable form. With QUOREL_CAPTURA set (a real display) each screen is saved as PNG.
#include "finance/cadastro_lista_widget.h"
#include "finance/ficha_cliente_widget.h"
#include "finance/receber_widget.h"
#include "finance/telas.h"
#include "finance/tests/ambiente_financeiro.h"
#include "finance/tests/titulos_teste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quorel::teste {
namespace {

using financeiro::TfrmCadastroLista;

// Sends a key press with no release and no modifiers straight to the focus widget, so a caller
// must put focus where the key belongs first. A failed ASSERT here only leaves this helper; the
// calling test carries on.
void teclar(int key, const QString& texto = {})
{
    QWidget* alvo = QApplication::focusWidget();
    ASSERT_NE(alvo, nullptr);
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &p);
    QCoreApplication::processEvents();
}

// Types text one character at a time. Only digits, spaces and plain letters A to Z get a matching
// key code; accents and punctuation would yield a wrong one.
void escrever(const QString& texto)
{
    // The key code comes from the upper-case letter, so 'v' gives Key_A + 21, which is Key_V,
    // while the event text keeps the case as passed.
    for (const QChar c : texto)
        teclar(c.isDigit() ? Qt::Key_0 + c.digitValue() : c == u' ' ? Qt::Key_Space
                                                                    : Qt::Key_A + (c.toUpper().unicode() - u'A'),
               QString(c));
}

void mostrar(QWidget* w)
{
    w->resize(1000, 700);
    w->show();
    // A widget reports focus only inside the active window, so without this step teclar would find
    // no focus widget.
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
}

class JanelasFinanceiro : public AmbienteFinanceiro {
protected:
    void SetUp() override
    {
        AmbienteFinanceiro::SetUp();
        liberarTela(*this, 1, "MNFPG", 7);
        liberarTela(*this, 2, "MNContas", 7);
        liberarTela(*this, 3, "MNPlano", 7);
        liberarTela(*this, 4, "MNFichadeCliente", 7);
    }
};

TEST_F(JanelasFinanceiro, FormasDePagamentoPeloTeclado)
{
    std::unique_ptr<QWidget> w(financeiro::criarTelaFormasPagamento(dados, dialogos, nullptr));
    // The cast is unchecked: it holds only while the factory returns this class. The unique_ptr
    // keeps ownership, as no parent is given.
    auto* t = static_cast<TfrmCadastroLista*>(w.get());
    mostrar(t);
    t->pesquisa()->setFocus();
    EXPECT_EQ(t->paginas()->currentIndex(), 0);
    EXPECT_EQ(t->grade()->model()->rowCount(), 2);
    EXPECT_EQ(t->findChild<QGroupBox*>(QStringLiteral("BoxPesquisa"))->title(), QStringLiteral("F6 | Localizar <<Código>>"));
    retrato(t, "i32-fpg-lista");
    // F2: the edit page on a new card method; the name gets the focus.
    teclar(Qt::Key_F2);
    EXPECT_EQ(t->paginas()->currentIndex(), 1);
    auto* nome = qobject_cast<QLineEdit*>(t->controle(QStringLiteral("DESCRICAO")));
    ASSERT_NE(nome, nullptr);
    nome->setFocus();
    escrever(QStringLiteral("visa credito"));
    // Lower-case text was sent, so the capitals come from the field itself.
    EXPECT_EQ(nome->text(), QStringLiteral("VISA CREDITO"));
    auto* tipo = qobject_cast<QComboBox*>(t->controle(QStringLiteral("TIPO")));
    EXPECT_EQ(tipo->currentText(), QStringLiteral("CARTÃO DE CRÉDITO"));
    // On the card type the GERACR choice is locked and FK_PESSOA is open; switching to "T" below
    // must unlock GERACR.
    EXPECT_FALSE(t->controle(QStringLiteral("GERACR"))->isEnabled());
    EXPECT_TRUE(t->controle(QStringLiteral("FK_PESSOA"))->isEnabled());
    retrato(t, "i32-fpg-cadastro");
    // "OUTROS": the movement is the operator's; "DINHEIRO": the administrator goes off.
    tipo->setCurrentIndex(tipo->findData(QStringLiteral("T")));
    EXPECT_TRUE(t->controle(QStringLiteral("GERACR"))->isEnabled());
    // Changing the type must not wipe what was already typed.
    EXPECT_EQ(nome->text(), QStringLiteral("VISA CREDITO"));
    tipo->setCurrentIndex(tipo->findData(QStringLiteral("C")));
    // Focus returns to a field of the form so that F5 starts from the edit page.
    nome->setFocus();
    teclar(Qt::Key_F5);
    // Being back on page 0 is the sign that the save was accepted; on failure the output shows the
    // dialog messages and the focused widget.
    EXPECT_EQ(t->paginas()->currentIndex(), 0) << dialogos.mensagens().join(u'|').toStdString() << "/"
                                               << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
    // The two columns are joined: type "C" chosen last, then "R" in GERACR.
    EXPECT_EQ(texto("SELECT TIPO || GERACR FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'VISA CREDITO'"), QStringLiteral("CR"));
    EXPECT_EQ(t->grade()->model()->rowCount(), 3);
    // Back on the list, Esc leaves the register.
    t->pesquisa()->setFocus();
    teclar(Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
}

TEST_F(JanelasFinanceiro, ContasEPlano)
{
    std::unique_ptr<QWidget> c(financeiro::criarTelaContas(dados, dialogos, nullptr));
    auto* tc = static_cast<TfrmCadastroLista*>(c.get());
    mostrar(tc);
    EXPECT_EQ(tc->grade()->model()->rowCount(), 3);
    retrato(tc, "i32-contas");
    tc->pesquisa()->setFocus();
    teclar(Qt::Key_F3); // account 1, the general cash
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é permitido alterar o caixa geral!"));
    EXPECT_EQ(tc->paginas()->currentIndex(), 0);
    teclar(Qt::Key_Escape);
    EXPECT_FALSE(tc->isVisible()) << "Esc leaves the accounts";

    std::unique_ptr<QWidget> p(financeiro::criarTelaPlano(dados, dialogos, nullptr));
    auto* tp = static_cast<TfrmCadastroLista*>(p.get());
    mostrar(tp);
    tp->pesquisa()->setFocus();
    teclar(Qt::Key_F2);
    ASSERT_EQ(tp->paginas()->currentIndex(), 1);
    retrato(tp, "i32-plano-cadastro");
    // On the edit page Esc only goes back to the list, whereas on the list page it closes the
    // window.
    teclar(Qt::Key_Escape);
    EXPECT_EQ(tp->paginas()->currentIndex(), 0);
}

TEST_F(JanelasFinanceiro, FichaDeClientesEReceberNota)
{
    // One outgoing entry of 80 for person 20 gives an opening balance of 0 - 80 = -80.
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, SAIDA, ENTRADA) VALUES (1, 20, CURRENT_DATE, "
        "'COMPRA NO CADERNO', 1, 80, 0)");
    financeiro::TfrmFichaCliente f(dados, dialogos);
    // Counts the callback runs, because the checks inside it would be skipped unnoticed if F6
    // never called it.
    int lancamentos = 0;
    // Stands in for the window's own way of opening the form, so the test can fill it in and press
    // F5 before control returns to the list.
    f.executarLancamento = [&](financeiro::LancamentoFichaLogica& l) {
        ++lancamentos;
        financeiro::TfrmLancamentoFicha d(l);
        d.resize(620, 430);
        d.show();
        QApplication::setActiveWindow(&d);
        QCoreApplication::processEvents();
        retrato(&d, "i32-ficha-receber");
        // Choices are made by stored code, not by position; findData gives -1 for an absent code,
        // which leaves the box with no selection.
        d.cbCliente()->setCurrentIndex(d.cbCliente()->findData(20));
        d.cbConta()->setCurrentIndex(d.cbConta()->findData(1));
        d.cbForma()->setCurrentIndex(d.cbForma()->findData(1));
        d.edtValor()->setText(QStringLiteral("50,00"));
        d.edtHistorico()->setText(QStringLiteral("PAGAMENTO"));
        d.edtValor()->setFocus();
        teclar(Qt::Key_F5);
        EXPECT_FALSE(d.isVisible()) << dialogos.mensagens().join(u'|').toStdString();
    };
    mostrar(&f);
    EXPECT_EQ(f.grade()->rowCount(), 1);
    EXPECT_EQ(f.saldo()->text(), QStringLiteral("SALDO | -80,00"));
    retrato(&f, "i32-ficha");
    f.pesquisa()->setFocus();
    // The key is delivered synchronously, so the whole receipt form has run by the time this
    // returns.
    teclar(Qt::Key_F6);
    EXPECT_EQ(lancamentos, 1);
    EXPECT_EQ(f.grade()->rowCount(), 2);
    // The receipt of 50 brings the balance from -80 to -30.
    EXPECT_EQ(f.saldo()->text(), QStringLiteral("SALDO | -30,00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE TIPO_MOVIMENTO = 'RE'"), 1);
}

TEST_F(JanelasFinanceiro, CadastroDeContasAReceber)
{
    // Declared before the dialog that works on it, so it is destroyed after it.
    financeiro::CadReceberLogica l(dados, dialogos);
    l.novo();
    financeiro::TfrmCadReceber d(l);
    d.resize(640, 420);
    d.show();
    QApplication::setActiveWindow(&d);
    QCoreApplication::processEvents();
    retrato(&d, "i32-receber");
    d.cbCliente()->setCurrentIndex(d.cbCliente()->findData(20));
    d.edtDocumento()->setText(QStringLiteral("NF 9"));
    d.edtVencimento()->setText(QStringLiteral("31/01/2026"));
    d.edtValor()->setText(QStringLiteral("75,00"));
    d.spnParcelas()->setValue(3);
    d.edtDocumento()->setFocus();
    teclar(Qt::Key_F5);
    EXPECT_FALSE(d.isVisible()) << dialogos.mensagens().join(u'|').toStdString();
    // The amount is per instalment: three rows of 75 each, not 75 split into 25s.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE VALOR = 75"), 3);
    // Monthly steps from 31/01 put the third instalment on 31/03, so passing through shorter
    // February must not lower the day. MAX reads the whole table, so a later due date in the base
    // data would break this check.
    EXPECT_EQ(valor("SELECT MAX(DTVENCIMENTO) FROM CRECEBER").toDate(), QDate(2026, 3, 31));
}

} // namespace
} // namespace quorel::teste
