// "Comanda Self-Service" and "Captura do Peso" opened for real from the menu's registry and driven
// by keys as the station's operator would: F2 weighs a plate read from the scale over a
// pseudo-terminal, Enter reads and saves, Esc ends, F6 shows the print panel, F4 cancels. With
// QUOREL_CAPTURA set under Xvfb at 1024x768 each step is saved as a picture.
#include "app/shell/menu.h"
#include "devices/scales/balanca.h"
#include "pos/registro.h"
#include "pos/restaurant/selfservice_widget.h"
#include "pos/tests/ambiente_pdv.h"
#include "report/pintor.h"
#include "testsupport/balanca_pty.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::capturar;
using quorel::teste::exibir;
using quorel::teste::tecla;

namespace {

// Runs `acao` once `pronto` holds, from the event loop of whatever modal window is open then.
void quando(std::function<bool()> pronto, std::function<void()> acao)
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, pronto = std::move(pronto), acao = std::move(acao)] {
        if (!pronto())
            return;
        t->stop();
        t->deleteLater();
        acao();
    });
    t->start();
}

class JanelaSelfService : public teste::AmbientePDV {
protected:
    teste::BalancaPty pty;
    void SetUp() override
    {
        AmbientePDV::SetUp();
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, UNIDADE, SERVICO, ATIVO, EMPRESA) "
            "VALUES (123, 'REFEICAO SELF SERVICE POR QUILO', 59.90, 'KG', 'N', 'S', 1)");
        sql("UPDATE EMPRESA SET CB_ID_PRODUTO_1 = 123, CB_MONITORA_BALANCA = 'N' WHERE CODIGO = 1");
        sql("UPDATE VENDAS_TERMINAIS SET BALANCA_MARCA = '1', BALANCA_PORTA = ?, PORTA = 'RAW:Termica' WHERE NOME = 'CAIXA01'",
            {pty.escravo});
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'mnPedidoSelfService', 'Comanda Self-Service', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'N')");
        for (int i = 1; i <= 3; ++i)
            sql("INSERT INTO PEDIDO_SELFSEVICE (CODIGO, FK_EMPRESA, FK_PRODUTO, DATA_LANCAMENTO, HORA_LANCAMENTO, SITUACAO, PRECO_QUILO, "
                "PESO, TOTAL, CODIGO_BARRAS) VALUES (?, 1, 123, CURRENT_DATE, ?, 'A', 59.90, 0.4, 23.96, '2000123004001')",
                {40 + i, QTime(11, 30 + i)});
        dados.aMenu = QStringLiteral("mnPedidoSelfService");
        registrarPDV();
    }
};

TEST_F(JanelaSelfService, PesarImprimirECancelarPeloTeclado)
{
    const TelaRegistrada* registrada = telaRegistrada(QStringLiteral("mnPedidoSelfService"));
    ASSERT_NE(registrada, nullptr);
    EXPECT_EQ(registrada->classe, u"TFViewRestaurantePedidoSelfService");
    std::unique_ptr<QWidget> criada(registrada->fabrica(dados, dialogos, nullptr));
    auto* tela = dynamic_cast<TFViewRestaurantePedidoSelfService*>(criada.get());
    ASSERT_NE(tela, nullptr) << "o item do menu não abre a tela";
    TVORaBAL bal;
    tela->logica().balanca = &bal;
    tela->logica().pausaEntrePratosMs = 0;
    QStringList impressoras;
    tela->logica().imprimir = [&](const relatorio::Documento& doc, const QString& impressora, bool) {
        relatorio::salvarPdf(doc, home.filePath(QStringLiteral("comanda.pdf")));
        if (const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA"); !pasta.isEmpty())
            relatorio::salvarPdf(doc, pasta + QStringLiteral("/selfservice_comanda.pdf"));
        impressoras << impressora;
        return true;
    };
    tela->resize(1024, 740);
    ASSERT_TRUE(exibir(tela));
    EXPECT_EQ(tela->grade()->rowCount(), 3);
    capturar(tela, QStringLiteral("selfservice_lista"));

    // F2: the weighing window; Enter reads 0,455 kg, Enter saves; the next plate's window: Esc.
    pty.Responder(QByteArray("\x02"
                             "00455"
                             "\x03"));
    QStringList vistos;
    int janelas = 0;
    std::function<void()> pesar = [&] {
        quando([&] { return tela->janelaPeso() && tela->janelaPeso()->isVisible(); }, [&] {
            auto* j = tela->janelaPeso();
            ++janelas;
            vistos << j->status()->text();
            if (janelas == 1) {
                capturar(j, QStringLiteral("selfservice_peso_inicio"));
                tecla(j, Qt::Key_Return);
                vistos << j->status()->text();
                capturar(j, QStringLiteral("selfservice_peso_lido"));
                tecla(j, Qt::Key_Return);
                pesar(); // the station waits for the next plate
            } else {
                tecla(j, Qt::Key_Escape);
            } });
    };
    pesar();
    tecla(tela->edtLoc(), Qt::Key_F2);
    EXPECT_EQ(janelas, 2);
    EXPECT_EQ(vistos, (QStringList {"Posicione o prato sobre a balança e presione ENTER.", "Pressione ENTER para confirmar.", "Posicione o prato sobre a balança e presione ENTER."}));
    EXPECT_EQ(impressoras, QStringList {"Termica"});
    ASSERT_EQ(tela->grade()->rowCount(), 4);
    EXPECT_EQ(tela->grade()->item(tela->grade()->currentRow(), 6)->text(), u"0,455");
    capturar(tela, QStringLiteral("selfservice_depois"));

    // F6: the print panel over the list, "Imprimir" under the focus: Enter prints the ticket
    // again and hides the panel; F6 and Esc hide it without printing.
    tecla(tela->edtLoc(), Qt::Key_F6);
    EXPECT_TRUE(tela->painelImpressao()->isVisible());
    capturar(tela, QStringLiteral("selfservice_painel"));
    tecla(tela->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(impressoras, (QStringList {"Termica", "Termica"}));
    EXPECT_FALSE(tela->painelImpressao()->isVisible());
    tecla(tela->edtLoc(), Qt::Key_F6);
    tecla(tela->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(tela->painelImpressao()->isVisible());
    EXPECT_EQ(impressoras.size(), 2);

    // Up to the first order, F4 and "Sim": cancelled.
    tecla(tela->edtLoc(), Qt::Key_Up);
    tecla(tela->edtLoc(), Qt::Key_Up);
    tecla(tela->edtLoc(), Qt::Key_Up);
    ASSERT_EQ(tela->grade()->currentRow(), 0);
    dialogos.confirmacoes = {true};
    tecla(tela->edtLoc(), Qt::Key_F4);
    EXPECT_EQ(dialogos.mensagens().last(), u"Comanda Cancelada Com Sucesso!");
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_SELFSEVICE WHERE CODIGO = 41"), u"C");

    // Ctrl+Tab: "Aberto" lists the open orders only, then "Cancelado" the cancelled one.
    const auto abaSeguinte = [&] {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::sendEvent(tela->edtLoc(), &k);
    };
    abaSeguinte();
    EXPECT_EQ(tela->grade()->rowCount(), 3);
    abaSeguinte();
    ASSERT_EQ(tela->grade()->rowCount(), 1);
    EXPECT_EQ(tela->grade()->item(0, 0)->text(), u"41");
    capturar(tela, QStringLiteral("selfservice_cancelado"));
    abaSeguinte();
    EXPECT_EQ(tela->grade()->rowCount(), 4);

    // F12 to the period, a date that is not one, Enter: its message.
    tecla(tela->edtLoc(), Qt::Key_F12);
    auto* inicio = qobject_cast<QLineEdit*>(tela->focusWidget());
    ASSERT_NE(inicio, nullptr);
    inicio->setText(QStringLiteral("32/13/2026"));
    tecla(inicio, Qt::Key_Return); // to the end date
    tecla(tela->focusWidget(), Qt::Key_Return); // Enter on the end date searches
    EXPECT_EQ(dialogos.mensagens().last(), u"'32/13/2026' não é uma data válida");
    EXPECT_EQ(tela->grade()->rowCount(), 4); // the list as it was
}

} // namespace
