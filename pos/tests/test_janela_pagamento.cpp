// The payment screen's window driven from the keyboard as a cashier would: discount, a row by its
// letter, a value typed in the grid, F10 to the closing page, Esc back, F6 to finish. With
// QUOREL_CAPTURA set (a run under a real display) the screen is saved as PNG at each step.
#include "pos/payment/pagamento_widget.h"
#include "pos/payment/parcelas_widget.h"
#include "pos/tests/ambiente_pagamento.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using pos::TfrmFechaVenda;

void capturar(QWidget* w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    w->window()->grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("import -window root %1/%2-tela.png 2>/dev/null").arg(pasta, QString::fromLatin1(nome))});
}

// Types into whatever has the focus, as the keyboard would.
void teclar(int key, const QString& texto = {})
{
    QWidget* alvo = QApplication::focusWidget();
    ASSERT_NE(alvo, nullptr);
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &p);
    QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &r);
    // What the key set off runs to its end before the next key, as between a cashier's keys.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void escrever(const QString& texto)
{
    for (const QChar c : texto)
        teclar(c.isDigit() ? Qt::Key_0 + c.digitValue() : c == u',' ? Qt::Key_Comma
                                                                    : Qt::Key_A + (c.toUpper().unicode() - u'A'),
               QString(c));
}

class JanelaPagamento : public AmbientePagamento {
protected:
    void SetUp() override
    {
        AmbientePagamento::SetUp();
        sql("UPDATE VENDAS_TERMINAIS SET IMPRIME = 'N', FLAG = NULL, EXIBE_F3 = 'S'");
        sql("UPDATE EMPRESA SET PAGAMENTO_DINHEIRO = 'N'");
        dados.eSupervisor = true;
    }
};

TEST_F(JanelaPagamento, PagamentoPeloTecladoAteFinalizar)
{
    TfrmFechaVenda f(dados, dialogos);
    f.resize(1000, 740);
    ASSERT_TRUE(f.abrir(venda));
    f.show();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Forma de Pagamento"));
    auto* grade = f.grade();
    ASSERT_EQ(grade->rowCount(), 3);
    EXPECT_EQ(grade->item(0, 0)->text(), QStringLiteral("A"));
    EXPECT_EQ(grade->item(2, 1)->text(), QStringLiteral("CREDIARIO"));
    EXPECT_EQ(qobject_cast<QLabel*>(f.componente(QStringLiteral("edtVlRestante")))->text(), QStringLiteral("60,00"));
    capturar(&f, "i32-pagamento");

    // The discount percentage has the focus on a shop that allows discounts.
    auto* perc = qobject_cast<QLineEdit*>(f.componente(QStringLiteral("edtPercenutal")));
    EXPECT_EQ(QApplication::focusWidget(), perc);
    perc->selectAll();
    escrever(QStringLiteral("10"));
    teclar(Qt::Key_Return);
    EXPECT_EQ(f.logica().venda().total, c("54.00"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.componente(QStringLiteral("edtDesconto")))->text(), QStringLiteral("6,00"));

    // F8: the grid on "Valor"; "B" puts what remains on the card.
    teclar(Qt::Key_F8);
    EXPECT_EQ(QApplication::focusWidget(), grade);
    EXPECT_EQ(grade->currentColumn(), 2);
    teclar(Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(f.logica().linhas()[1].valor, c("54.00"));
    EXPECT_EQ(grade->currentRow(), 1);
    // "A" then a value typed over it: 60,00 in cash on what remains after the card is cleared.
    grade->setCurrentCell(1, 2);
    escrever(QStringLiteral("0"));
    teclar(Qt::Key_Return);
    EXPECT_EQ(f.logica().linhas()[1].valor, Currency());
    teclar(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(f.logica().linhas()[0].valor, c("54.00"));
    grade->setCurrentCell(0, 2);
    escrever(QStringLiteral("60"));
    teclar(Qt::Key_Return);
    EXPECT_EQ(f.logica().linhas()[0].valor, c("60.00"));
    EXPECT_EQ(qobject_cast<QLabel*>(f.componente(QStringLiteral("edtTroco")))->text(), QStringLiteral("6,00"));
    // Paid in full: the focus goes to the CPF, which takes digits only.
    EXPECT_EQ(QApplication::focusWidget(), f.edtCpf());
    escrever(QStringLiteral("5a29"));
    EXPECT_EQ(f.edtCpf()->text(), QStringLiteral("529"));
    f.edtCpf()->clear();
    capturar(&f, "i32-pagamento-valores");

    // F10 while a value is still being typed in the grid: the value counts.
    grade->setFocus();
    grade->setCurrentCell(0, 2);
    escrever(QStringLiteral("70"));
    teclar(Qt::Key_F10);
    EXPECT_EQ(f.logica().linhas()[0].valor, c("70.00"));
    EXPECT_EQ(f.logica().venda().troco, c("16.00"));
    teclar(Qt::Key_Escape);
    ASSERT_EQ(f.windowTitle(), QStringLiteral("Forma de Pagamento"));
    grade->setFocus();
    grade->setCurrentCell(0, 2);
    escrever(QStringLiteral("60"));
    teclar(Qt::Key_Return);

    // F10: the closing page.
    teclar(Qt::Key_F10);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tipo de Impressão"));
    EXPECT_TRUE(f.componente(QStringLiteral("btnFinalizar"))->isVisible());
    EXPECT_TRUE(f.componente(QStringLiteral("btnOffline"))->isVisible());
    capturar(&f, "i32-fechamento");
    // Esc: back to the payments, the postings undone.
    teclar(Qt::Key_Escape);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Forma de Pagamento"));
    EXPECT_TRUE(f.isVisible());
    // F10 again, then F6 finishes the sale and closes the window.
    teclar(Qt::Key_F10);
    teclar(Qt::Key_F6);
    EXPECT_TRUE(f.logica().vFinalizou);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || DINHEIRO || '|' || TROCO || '|' || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}),
              QStringLiteral("F|60.00|6.00|54.00"));
}

// A sale taken up again with a signed NFC-e kept from the closing a stop cut short: the value
// panels are closed (the document may already be authorised) and the focus goes straight to the
// payment rows, where the sale is paid for what the document says.
TEST_F(JanelaPagamento, VendaRetomadaComNFCeAssinadaAbreNosValoresSemDesconto)
{
    sql("UPDATE VENDAS_MASTER SET DESCONTO = 6, PERCENTUAL = 10, TOTAL = 54 WHERE CODIGO = ?", {venda});
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FK_VENDA, FKEMPRESA, TOTAL, XML) "
        "VALUES (1, 1, '1', '65', 'O', ?, 1, 54, '<NFe><infNFe/><Signature>assinado</Signature></NFe>')",
        {venda});
    TfrmFechaVenda f(dados, dialogos);
    f.resize(1000, 740);
    ASSERT_TRUE(f.abrir(venda));
    f.show();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    for (const char* painel : {"PnDesconto", "pnACrescimo", "pnTabPreco"}) {
        SCOPED_TRACE(painel);
        EXPECT_FALSE(f.componente(QString::fromLatin1(painel))->isEnabled());
    }
    EXPECT_TRUE(f.grade()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f.grade());
    EXPECT_EQ(qobject_cast<QLabel*>(f.componente(QStringLiteral("edtVlRestante")))->text(), QStringLiteral("54,00"));
    teclar(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(f.logica().linhas()[0].valor, c("54.00"));
    capturar(&f, "pagamento-retomada-nfce-assinada");
}

TEST_F(JanelaPagamento, ParcelasEContaDoDeposito)
{
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
    pos::ParcelasLogica p(dados, dialogos);
    p.eOpcao = QStringLiteral("F");
    p.idVenda = venda;
    p.idForma = 3;
    p.idCliente = 20;
    p.vValor = c("60.00");
    p.total = QStringLiteral("60.00");
    p.parcelas = QStringLiteral("3");
    p.intervalo = QStringLiteral("30");
    dialogos.confirmacoes = {true};
    p.abrir();
    pos::TfrmCRParcela d(p);
    d.resize(800, 520);
    d.atualizar();
    d.show();
    QApplication::setActiveWindow(&d);
    QCoreApplication::processEvents();
    ASSERT_EQ(d.grade()->rowCount(), 3);
    EXPECT_EQ(d.grade()->item(0, 2)->text(), QStringLiteral("20,00"));
    capturar(&d, "i33-parcelas");
    // Letters cannot reach the instalment count.
    d.edtParcelas()->setFocus();
    d.edtParcelas()->selectAll();
    escrever(QStringLiteral("2x"));
    EXPECT_EQ(d.edtParcelas()->text(), QStringLiteral("2"));
    dialogos.confirmacoes = {true};
    teclar(Qt::Key_F2);
    EXPECT_EQ(d.grade()->rowCount(), 2);
    teclar(Qt::Key_F7);
    EXPECT_TRUE(p.vChamaImpressao);
    EXPECT_FALSE(d.isVisible());

    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (20, 'BANCO DO BRASIL', 'B', 'S')");
    pos::ContaDepositoLogica cd(dados, dialogos);
    cd.vValor = c("60.00");
    pos::TFrmContaDeposito dep(cd);
    dep.show();
    QApplication::setActiveWindow(&dep);
    dep.cbConta()->setFocus();
    QCoreApplication::processEvents();
    capturar(&dep, "i33-conta-deposito");
    // Closing by other means is refused; F4 without an account says so.
    tecla(&dep, Qt::Key_Escape);
    EXPECT_TRUE(dep.isVisible());
    teclar(Qt::Key_F4);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe a conta de destino!"));
    dep.cbConta()->setCurrentIndex(1);
    teclar(Qt::Key_F4);
    EXPECT_FALSE(dep.isVisible());
    EXPECT_EQ(dep.conta().value_or(-1), 20);
}

} // namespace
} // namespace quorel::teste

namespace quorel::teste {
namespace {

// Every key the payment screen shows does what it says, wherever the focus is in the grid: F2 is
// "F2 | Selecione Pessoa" (never the cell's own editing), a row's letter in the "Tecla" column
// pays with that row, also while a value is being typed in a cell, and from the buttons.
TEST_F(JanelaPagamento, TeclasDaTelaValemNaGradeENoEditorDoValor)
{
    TfrmFechaVenda f(dados, dialogos);
    f.resize(1000, 740);
    ASSERT_TRUE(f.abrir(venda));
    f.show();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    auto* grade = f.grade();
    ASSERT_EQ(grade->rowCount(), 3);

    // F2 with the grid on "Valor": the customer field, and no cell editor opened.
    teclar(Qt::Key_F8);
    ASSERT_EQ(QApplication::focusWidget(), grade);
    teclar(Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), f.edtCliente());

    // A value being typed in a cell, then "C": the typed value is dropped and the third row
    // (CREDIARIO) takes what remains.
    teclar(Qt::Key_F8);
    escrever(QStringLiteral("12"));
    ASSERT_NE(QApplication::focusWidget(), grade) << "a cell's editor is open";
    teclar(Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(f.logica().linhas()[0].valor, Currency());
    EXPECT_EQ(f.logica().linhas()[2].valor, c("60.00"));
    EXPECT_EQ(grade->currentRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), grade);

    // F2 while a cell is being typed: the customer field too.
    grade->setCurrentCell(2, 2);
    escrever(QStringLiteral("0"));
    ASSERT_NE(QApplication::focusWidget(), grade);
    teclar(Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), f.edtCliente());

    // From a button (the focus on "F10 | Concluir"), "a" pays with the first row.
    auto* concluir = qobject_cast<QPushButton*>(f.componente(QStringLiteral("btnConcluir")));
    ASSERT_NE(concluir, nullptr);
    f.logica().definirValor(2, Currency());
    concluir->setFocus();
    teclar(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(f.logica().linhas()[0].valor, c("60.00"));
    EXPECT_EQ(QApplication::focusWidget(), grade);
    capturar(&f, "pagamento-teclas");
}

} // namespace
} // namespace quorel::teste
