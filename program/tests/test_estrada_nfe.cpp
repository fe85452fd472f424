// The owner's road of an NF-e through the program's own wiring (registrarTudo, the real main
// window) against the tax-authority simulator: Fiscal > "NF-e", F2 opens the desk, the recipient
// and an item typed, F2 saves, F4 transmits; back on the browser F7 prints the DANFE and F4 cancels.
// What the owner checks: the document authorised and then cancelled in the database, the DANFE's
// PDF written with the document's key, the stock back where it was.
#include "app/shell/principal.h"
#include "app/shell/tabhost.h"
#include "app/tests/janela_principal.h"
#include "base/dinheiro.h"
#include "desks/nfe/nfe_consulta_widget.h"
#include "desks/nfe/tela_nfe.h"
#include "desks/nfe/tests/ambiente_sefaz_nfe.h"
#include "program/registro.h"
#include "testsupport/captura.h"
#include "testsupport/juizes_pdf.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

class EstradaNFe : public AmbienteTransmissaoNFe {
protected:
    void SetUp() override
    {
        AmbienteTransmissaoNFe::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Only what the desk itself writes: the prepared document goes.
        sql("DELETE FROM NFE_DETALHE WHERE FKNFE = 50");
        sql("DELETE FROM NFE_MASTER WHERE CODIGO = 50");
        sql("UPDATE PRODUTO SET CODBARRA = '7891234567895', PR_VENDA = 15 WHERE CODIGO = 10");
        // This computer is the terminal, as the login finds it; its printer is the A4 one.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1', NOME = ?", {TDados::Getcomputer()});
        dados.nometerminal = TDados::Getcomputer();
        sql("UPDATE OR INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (1, 'ANA', ?, 'C', 'S', 'S') "
            "MATCHING (CODIGO)",
            {TDados::Crypt(QStringLiteral("C"), QStringLiteral("123"))});
        registrarTudo();
        servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
            LoginLogica l(d, g);
            l.carregar();
            l.acessar(QStringLiteral("ANA"), QStringLiteral("123"), 1);
            return false;
        };
    }

    // Runs `acao`; while it runs, every modal window that is not `manter` is looked at (pictured)
    // and closed. The titles of those windows.
    QStringList fechandoModais(const std::function<void()>& acao, const char* foto, QWidget* manter = nullptr)
    {
        QStringList titulos;
        QTimer t;
        t.setInterval(15);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || m == manter)
                return;
            titulos << m->windowTitle();
            capturar(m, QString::fromLatin1(foto));
            m->close();
        });
        t.start();
        acao();
        t.stop();
        return titulos;
    }

    PrincipalLogica::Servicos servicos;
};

TEST_F(EstradaNFe, EmitidaNaMesaImpressaECancelada)
{
    TfrmPrincipal janela(dados, dialogos, servicos);
    janela.resize(1024, 768);
    janela.show();
    ASSERT_TRUE(janela.FormShow()) << dialogos.mensagens().join(u'|').toStdString();
    janela.Timer3()->stop();
    const Currency estoqueAntes = qtdAtual();

    janela.executar(QStringLiteral("MnNFe"));
    ASSERT_NE(janela.FTDI(), nullptr);
    auto* navegador = qobject_cast<issuing::TfrmConsNFe*>(janela.FTDI()->Formulario(janela.FTDI()->currentIndex()));
    ASSERT_NE(navegador, nullptr);

    // F2: the desk, driven while it is up (it is modal).
    bool dirigida = false;
    QString falha;
    QTimer mesa;
    mesa.setInterval(15);
    QObject::connect(&mesa, &QTimer::timeout, [&] {
        auto* tela = qobject_cast<issuing::TfrmCadNFe*>(QApplication::activeModalWidget());
        if (!tela || dirigida)
            return;
        dirigida = true;
        mesa.stop();
        tela->destinatario()->setFocus();
        digitar(tela->destinatario(), QStringLiteral("SUPER"));
        tecla(tela->destinatario(), Qt::Key_Return);
        if (tela->logica().campo(QStringLiteral("ID_CLIENTE")).toInt() != 3)
            falha += QStringLiteral("destinatário não escolhido; ");
        tecla(tela, Qt::Key_F11);
        digitar(tela->codigoBarras(), QStringLiteral("2*7891234567895"));
        tecla(tela->codigoBarras(), Qt::Key_Return);
        if (tela->logica().itens().size() != 1)
            falha += QStringLiteral("item não entrou: ") + dialogos.mensagens().join(u'|') + QStringLiteral("; ");
        capturar(tela, QStringLiteral("estrada-nfe-mesa"));
        tecla(tela, Qt::Key_F2);
        if (!tela->botao(QStringLiteral("F4"))->isEnabled())
            falha += QStringLiteral("F2 não gravou: ") + dialogos.mensagens().join(u'|') + QStringLiteral("; ");
        dialogos.registros.clear();
        tecla(tela, Qt::Key_F4);
        if (tela->isVisible()) {
            dialogos.confirmacoes = {true};
            tecla(tela, Qt::Key_Escape);
        }
    });
    mesa.start();
    tecla(navegador->grade(), Qt::Key_F2);
    mesa.stop();
    ASSERT_TRUE(dirigida);
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    const int codigo = valor("SELECT MAX(CODIGO) FROM NFE_MASTER").toInt();
    ASSERT_GT(codigo, 0);
    const auto coluna = [&](const char* c) {
        return valor(QStringLiteral("SELECT %1 FROM NFE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(c)).toUtf8().constData(), {codigo})
            .toString()
            .trimmed();
    };
    ASSERT_EQ(coluna("SITUACAO"), QStringLiteral("2")) << dialogos.mensagens().join(u'|').toStdString();
    const QString chave = coluna("CHAVE");
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(dinheiroDe(valor("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {codigo})), Currency::fromInt(30));
    EXPECT_EQ(qtdAtual(), estoqueAntes - Currency::fromInt(2));

    // Back on the browser, the authorised NF-e selected: F7 prints the DANFE (its preview looked at
    // and closed), whose PDF carries the key.
    navegador->logica().FormCreate();
    for (int aba = 0; aba < navegador->abasSituacao()->count(); ++aba) {
        navegador->abasSituacao()->setCurrentIndex(aba);
        QCoreApplication::processEvents();
        bool achou = false;
        for (qsizetype i = 0; i < navegador->logica().registros().size(); ++i)
            if (navegador->logica().registros()[i].codigo == codigo) {
                navegador->grade()->setCurrentCell(int(i), 0);
                achou = true;
            }
        if (achou)
            break;
    }
    ASSERT_NE(navegador->logica().corrente(), nullptr);
    ASSERT_EQ(navegador->logica().corrente()->codigo, codigo);
    EXPECT_TRUE(navegador->rotuloTotal()->text().contains(QStringLiteral("30,00"))) << navegador->rotuloTotal()->text().toStdString();
    capturar(&janela, QStringLiteral("estrada-nfe-navegador"));
    fechandoModais([&] { tecla(navegador->grade(), Qt::Key_F7); }, "estrada-nfe-danfe");
    QString pdf;
    QDirIterator pdfs(saida.caminho(QString()), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (pdfs.hasNext()) {
        const QString p = pdfs.next();
        if (textoDoPdf(p).remove(u' ').contains(chave))
            pdf = p;
    }
    EXPECT_FALSE(pdf.isEmpty()) << "no DANFE PDF with the key " << chave.toStdString() << ": "
                                << dialogos.mensagens().join(u'|').toStdString();

    // F4 on the browser: the reason typed, the authority's answer, the stock back.
    dialogos.registros.clear();
    dialogos.confirmacoes = {true, true};
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    fechandoModais([&] { tecla(navegador->grade(), Qt::Key_F4); }, "estrada-nfe-cancelamento");
    EXPECT_EQ(coluna("SITUACAO"), QStringLiteral("3")) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(qtdAtual(), estoqueAntes);
    EXPECT_TRUE(dialogos.mensagens().join(u'|').contains(QStringLiteral("Cancelamento realizado com sucesso!")))
        << dialogos.mensagens().join(u'|').toStdString();
}

} // namespace
} // namespace quorel::teste
