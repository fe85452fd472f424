// The sale's NFC-e from the payment window, driven from the keyboard as a cashier would: the
// payments, F10, F4 with the wait window while the tax authority answers, the window closing
// on the authorised sale; Esc abandoning a wait that does not end; the fiscal stock form with F5.
// With QUOREL_CAPTURA naming a folder (a run under a real display) the screens and the printed
// receipt are saved there as PNG.
#include "testsupport/juizes.h"
#include "pos/payment/emissao_nfce_widget.h"
#include "pos/payment/pagamento_widget.h"
#include "pos/sale/pdv_widget.h"
#include "pos/tests/ambiente_nfce.h"
#include "testsupport/espera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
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

void processar()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void capturar(QWidget* w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // Let the display server paint what was just shown before the screen is read.
    w->window()->repaint();
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    w->window()->grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
    // The whole screen as the cashier sees it (window frames and stacking included).
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %1/%2-tela.png").arg(pasta, QString::fromLatin1(nome))});
}

// A key to whatever has the focus (or to the active modal window), as the keyboard would.
void teclar(int key, const QString& texto = {})
{
    QWidget* alvo = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->focusWidget() : nullptr;
    if (!alvo)
        alvo = QApplication::focusWidget();
    if (!alvo)
        alvo = QApplication::activeModalWidget();
    ASSERT_NE(alvo, nullptr);
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &p);
    QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &r);
    processar();
}

// Runs `acao` once the window of that title is up (modal dialogs run their own event loop).
void quandoAbrir(const QString& titulo, std::function<void(QWidget*)> acao)
{
    quandoAparecer(
        [titulo]() -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == titulo)
                    return w;
            return nullptr;
        },
        acao);
}

class JanelaNFCe : public AmbienteNFCe {
protected:
    void SetUp() override
    {
        AmbienteNFCe::SetUp();
        sql("UPDATE EMPRESA SET PAGAMENTO_DINHEIRO = 'N', HABILITA_DESCONTO_PDV = 'N', HABILITA_ACRESCIMO = 'N'");
        dados.eSupervisor = true;
    }
    // F8 to the grid, "A" puts the whole remaining value in cash, F10 to the closing page.
    void pagarPeloTeclado(TfrmFechaVenda& f)
    {
        f.resize(1000, 740);
        ASSERT_TRUE(f.abrir(venda));
        f.show();
        QApplication::setActiveWindow(&f);
        processar();
        teclar(Qt::Key_F8);
        teclar(Qt::Key_A, QStringLiteral("a"));
        ASSERT_EQ(f.logica().linhas()[0].valor, c("60.00"));
        capturar(&f, "i35-pagamento");
        teclar(Qt::Key_F10);
        ASSERT_EQ(f.windowTitle(), QStringLiteral("Tipo de Impressão")) << ultima().toStdString();
    }
};

TEST_F(JanelaNFCe, F4AteANotaAutorizadaEImpressa)
{
    if (!iniciarSimulador())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    TfrmFechaVenda f(dados, dialogos);
    pagarPeloTeclado(f);
    EXPECT_TRUE(f.componente(QStringLiteral("btnTransmitir"))->isVisible());
    capturar(&f, "i35-fechamento");
    teclar(Qt::Key_F4);
    processar();
    EXPECT_TRUE(f.logica().vFinalizou) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(situacaoVenda(venda), QStringLiteral("F"));

    // The receipt as it came out of the printer.
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    QTemporaryDir j;
    const ReciboJulgado r = julgarRecibo(impresso(), pasta.isEmpty() ? j.path() : pasta, 48);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(r.linhas.join(u'\n').contains(QStringLiteral("Protocolo de Autorização")));
    EXPECT_FALSE(r.codigos.trimmed().isEmpty());
}

TEST_F(JanelaNFCe, EscAbandonaAEsperaSemContingenciaEAVendaFicaAberta)
{
    if (!iniciarSimulador())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    TfrmFechaVenda f(dados, dialogos);
    pagarPeloTeclado(f);
    ASSERT_TRUE(sim->falha(QStringLiteral("timeout,once,seconds=60,service=NFeAutorizacao4")));
    timeoutMs = 60000;
    bool abandonou = false;
    quandoAbrir(QStringLiteral("Aguarde"), [&](QWidget* w) {
        capturar(w, "i35-aguarde");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &esc);
        abandonou = true;
    });
    QElapsedTimer relogio;
    relogio.start();
    teclar(Qt::Key_F4);
    EXPECT_TRUE(abandonou);
    EXPECT_LT(relogio.elapsed(), 30000);
    EXPECT_FALSE(f.logica().vFinalizou);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ultima(), QStringLiteral("Comunicação com a SEFAZ abandonada pelo operador.")) << ultima().toStdString();
    EXPECT_EQ(situacaoVenda(venda), QStringLiteral("X"));
    // What was sent may have arrived: the signed document stays for the next attempt's consult.
    EXPECT_TRUE(nfce("XML", venda).toString().contains(QStringLiteral("<Signature")));
    sim->limparFalhas();
    timeoutMs = 8000;
    QApplication::setActiveWindow(&f);
    f.setFocus();
    teclar(Qt::Key_F4);
    EXPECT_TRUE(f.logica().vFinalizou) << ultima().toStdString();
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
}

// The whole counter: the sale screen takes an item by its bar code, F7 opens the payment screen,
// F8 and "A" pay it in cash, F10 and F4 issue the NFC-e, and the sale screen is back with a new
// sale while the receipt comes out.
TEST_F(JanelaNFCe, DoBalcaoANotaAutorizadaPeloTeclado)
{
    if (!iniciarSimulador())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, EMPRESA, NCM, "
        "CFOP, CSTICMS, CSOSN, CSTS, ALIQ_ICM, ALIQ_PIS, ALIQ_COF, TIPO) VALUES (50, 'CAFE TORRADO 500G', '7891000000500', 18.90, 20, 20, "
        "'UN', 'N', 'S', 1, '10063021', '5102', '000', '102', '01', 18, 1.65, 7.6, '00-MERCADORIA PARA REVENDA')");
    pos::TFrmPDV tela(dados, dialogos, estoque.get());
    int pagamentos = 0;
    tela.executarModal = [&](QDialog& d) {
        auto* fv = qobject_cast<TfrmFechaVenda*>(&d);
        EXPECT_NE(fv, nullptr);
        if (!fv)
            return 0;
        ++pagamentos;
        fv->resize(1000, 740);
        fv->show();
        QApplication::setActiveWindow(fv);
        processar();
        teclar(Qt::Key_F8);
        teclar(Qt::Key_A, QStringLiteral("a"));
        capturar(fv, "i35-pdv-pagamento");
        teclar(Qt::Key_F10);
        capturar(fv, "i35-pdv-fechamento");
        teclar(Qt::Key_F4);
        processar();
        return fv->result();
    };
    tela.resize(1024, 768);
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    QApplication::setActiveWindow(&tela);
    tela.campoProduto()->setFocus();
    const int v = tela.logica().venda().codigo;
    ASSERT_GT(v, 0);
    for (const QChar ch : QStringLiteral("7891000000500"))
        teclar(Qt::Key_0 + ch.digitValue(), QString(ch));
    teclar(Qt::Key_Return);
    processar();
    capturar(&tela, "i35-pdv");
    teclar(Qt::Key_F7);
    EXPECT_EQ(pagamentos, 1);
    EXPECT_EQ(situacaoVenda(v), QStringLiteral("F")) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(nfce("SITUACAO", v).toString().trimmed(), QStringLiteral("T"));
    EXPECT_NE(tela.logica().venda().codigo, v);
    capturar(&tela, "i35-pdv-depois");
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    QTemporaryDir j;
    const ReciboJulgado r = julgarRecibo(impresso(), pasta.isEmpty() ? j.path() : pasta, 48);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QString todo = r.linhas.join(u'\n');
    EXPECT_TRUE(todo.contains(QStringLiteral("CAFE TORRADO 500G"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("Protocolo de Autorização"))) << todo.toStdString();
}

TEST_F(JanelaNFCe, FormularioDeEstoqueFiscalComF5)
{
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    sql("UPDATE PRODUTO SET QTD_FISCAL = 0 WHERE CODIGO = 2");
    pos::EstoqueFiscalLogica l(dados, dialogos);
    l.abrir(venda);
    pos::TfrmEstoque_FI_Insuficiente form(l);
    form.resize(900, 420);
    form.show();
    QApplication::setActiveWindow(&form);
    processar();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lista de Produtos com Estoque Fiscal Insuficiente"));
    ASSERT_EQ(form.grade()->rowCount(), 1);
    EXPECT_EQ(form.grade()->item(0, 3)->text(), QStringLiteral("PRODUTO 2"));
    EXPECT_EQ(form.btnCorrigir()->text(), QStringLiteral("F5  Corrigir Produtos"));
    capturar(&form, "i35-estoque-fiscal");
    teclar(Qt::Key_F5);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(l.vMudouEstoque);
    EXPECT_EQ(ultima(), QStringLiteral("Produtos alterados com sucesso!"));
}

} // namespace
} // namespace quorel::teste
