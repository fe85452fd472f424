// The real Yes/No box: "Sim" and "Não" answered by S and N as the cashier reads them; "Não" is the
// default, so Enter (a scanner's closing key, a stray press) and Esc never confirm. The box is
// answered with keys sent to it once it is on screen.
#include "app/forms/dialogos_qt.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

QMessageBox* caixaAberta()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Confirms with the key given once the box shows; answers what confirmar() returned.
bool responderComTecla(int tecla, const QString& texto, QStringList* botoes = nullptr)
{
    teste::quandoAparecer(caixaAberta, [=](QMessageBox* m) {
        if (botoes) {
            for (QAbstractButton* b : m->buttons())
                *botoes << b->text();
            if (m->defaultButton())
                *botoes << QStringLiteral("padrão:") + m->defaultButton()->text();
            teste::capturar(m, QStringLiteral("confirmacao"));
        }
        QKeyEvent p(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QCoreApplication::sendEvent(m, &p);
        // A key the box does not take leaves it open: that is a failure, not a hang.
        const QPointer<QMessageBox> caixa(m);
        if (!teste::esperarAte([&] { return !caixa || !caixa->isVisible(); }, 30000) && caixa) {
            ADD_FAILURE() << "a caixa não respondeu à tecla " << texto.toStdString();
            caixa->done(-1);
        }
    });
    DialogosQt d;
    return d.confirmar(QStringLiteral("Tem certeza de que deseja sair?"), QStringLiteral("Confirmação"));
}

} // namespace

TEST(DialogosConfirmacao, SimENaoPorLetraEnterEEscNoNao)
{
    QStringList botoes;
    EXPECT_TRUE(responderComTecla(Qt::Key_S, QStringLiteral("s"), &botoes));
    EXPECT_TRUE(botoes.contains(QStringLiteral("&Sim")));
    EXPECT_TRUE(botoes.contains(QStringLiteral("&Não")));
    EXPECT_TRUE(botoes.contains(QStringLiteral("padrão:&Não")));
    EXPECT_FALSE(responderComTecla(Qt::Key_N, QStringLiteral("n")));
    EXPECT_TRUE(responderComTecla(Qt::Key_S, QStringLiteral("S")));
    EXPECT_FALSE(responderComTecla(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_FALSE(responderComTecla(Qt::Key_Enter, QStringLiteral("\r")));
    EXPECT_FALSE(responderComTecla(Qt::Key_Escape, QString()));
}
