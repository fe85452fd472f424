// What the settlement dialogs of payables and receivables share, single and batch: none of them
// books a payment to a chart-of-accounts entry the owner did not choose. The titles carry no
// entry and the company names no default for payments or receipts, so the drop-down opens empty
// and F5 asks for it: a hurried F5 never books the money to the list's first entry (here
// "ABERTURA DE CAIXA" for a payable, "DEVOLUÇÃO DE MERCADORIA" for a receivable).
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/telas_pagar.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/telas_receber.h"
#include "finance/tests/ambiente_pagar.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace quorel::teste {
namespace {

using namespace financeiro;

class JanelasTitulos : public AmbientePagar {
protected:
    void SetUp() override
    {
        AmbientePagar::SetUp();
        // Entries that sort before the ones the owner means to use.
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (14, 'ABERTURA DE CAIXA', 'D')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (12, 'DEVOLUÇÃO DE MERCADORIA', 'C')");
        const QDate hoje = QDate::currentDate();
        pagar(1, "100.00", hoje.addDays(5), 30, 1, "S");
        pagar(2, "50.00", hoje.addDays(6), 30, 1, "S");
        receber(1, "100.00", hoje.addDays(5), 20, 1, "S");
        receber(2, "50.00", hoje.addDays(6), 20, 1, "S");
    }

    // The dialog shown, its plan drop-down looked at, then F5 pressed with every other field
    // left as it opened (the amount paid filled in where it starts at zero).
    void conferir(DialogoLancamento& d, QComboBox* plano, const QString& esperado, const char* tabela, const char* colunaPlano)
    {
        ASSERT_NE(plano, nullptr);
        ASSERT_TRUE(exibir(&d));
        teste::capturar(&d, QString(d.objectName() + QStringLiteral("-plano")));
        EXPECT_GT(plano->count(), 1);
        EXPECT_EQ(plano->currentIndex(), -1) << plano->currentText().toStdString();
        EXPECT_TRUE(plano->currentText().isEmpty());
        for (const char* nome : {"VALOR_RECEBIDO", "TOTAL_PAGO", "TOTAL_RECEBIDO"})
            if (auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(nome)))
                e->setText(QStringLiteral("10,00"));
        const qsizetype n = dialogos.mensagens().size();
        const int caixa = contar("SELECT COUNT(*) FROM CAIXA");
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &f5);
        ASSERT_EQ(dialogos.mensagens().size(), n + 1);
        EXPECT_EQ(dialogos.mensagens().last(), esperado);
        EXPECT_NE(d.result(), QDialog::Accepted);
        const QByteArray pagamentos = QByteArray("SELECT COUNT(*) FROM ") + tabela;
        EXPECT_EQ(contar(pagamentos.constData()), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), caixa);

        // Chosen by the owner, the entry is the one booked.
        const int escolhido = plano->count() - 1;
        plano->setCurrentIndex(escolhido);
        d.gravar();
        EXPECT_EQ(d.result(), QDialog::Accepted) << dialogos.mensagens().join(u'|').toStdString();
        const QByteArray doPlano = pagamentos + " WHERE " + colunaPlano + " = ?";
        EXPECT_EQ(contar(doPlano.constData(), {plano->itemData(escolhido)}), 1);
    }
};

TEST_F(JanelasTitulos, BaixaAbreSemPlanoDeContasEPedeOPlanoAoGravar)
{
    {
        SCOPED_TRACE("pagar");
        BaixaPagarLogica b(dados, dialogos);
        ASSERT_TRUE(b.abrir(1));
        TfrmBaixaTitulo d(b, financeiro::telaBaixaPagar());
        conferir(d, d.cbPlano(), QStringLiteral("Digite o TIPO DE CONTA!"), "CPPAGAMENTO", "FKPLANO");
    }
    {
        SCOPED_TRACE("pagar em lote");
        BaixaPagarLoteLogica l(dados, dialogos);
        ASSERT_TRUE(l.preparar(30));
        TfrmBaixaLote d(l, financeiro::telaLotePagar());
        d.findChild<QComboBox*>(QStringLiteral("FK_FPG"))->setCurrentIndex(0);
        conferir(d, d.cbPlano(), QStringLiteral("Preencha Plano de Contas"), "CPPAGAMENTO_LOTE", "FK_PLANO");
    }
    {
        SCOPED_TRACE("receber");
        dialogos.confirmacoes = {false, false, false}; // no receipt print
        BaixaReceberLogica b(dados, dialogos);
        ASSERT_TRUE(b.abrir(1));
        TfrmBaixaTitulo d(b, financeiro::telaBaixaReceber());
        conferir(d, d.cbPlano(), QStringLiteral("Digite PLANO DE CONTAS!"), "CRRECEBIMENTO", "FKPLANO");
    }
    {
        SCOPED_TRACE("receber em lote");
        dialogos.confirmacoes = {false, false, false};
        BaixaReceberLoteLogica l(dados, dialogos);
        ASSERT_TRUE(l.preparar(20));
        TfrmBaixaLote d(l, financeiro::telaLoteReceber());
        d.findChild<QComboBox*>(QStringLiteral("FK_FPG"))->setCurrentIndex(0);
        conferir(d, d.cbPlano(), QStringLiteral("Preencha Plano de Contas"), "CRRECEBIMENTO_LOTE", "FK_PLANO");
    }
}

} // namespace
} // namespace quorel::teste
