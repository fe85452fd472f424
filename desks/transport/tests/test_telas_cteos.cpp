// The CT-e OS windows opened for real over a real database and driven by their keys: the browser
// from the menu's registry ("MnCTEOS"), F2 opening the editor on a new numbered CT-e OS whose
// F5 names what is missing and focuses its box, Enter moving through the boxes, F4 sending
// through the stand-in authority, F3 refused on a transmitted row and on one whose sending went
// unanswered, the voiding panel.
#include "ambiente_cteos.h"

#include "app/shell/menu.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "desks/transport/telas.h"
#include "desks/transport/telas_cte.h"
#include "desks/transport/telas_cteos.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

class TelasCTeOS : public AmbienteCTeOS {
protected:
    void SetUp() override
    {
        AmbienteCTeOS::SetUp();
        registrarTelas();
        auto a = std::make_unique<AutoridadeFalsa>();
        autoridade = a.get();
        definirAutoridadeCTe(std::move(a));
    }
    void TearDown() override { definirAutoridadeCTe(nullptr); }
    AutoridadeFalsa* autoridade = nullptr;
};

} // namespace

TEST_F(TelasCTeOS, NavegadorEEditorPeloTeclado)
{
    const TelaRegistrada* t = telaRegistrada("MnCTEOS");
    ASSERT_NE(t, nullptr);
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    auto* tela = dynamic_cast<TfrmConsCTe*>(w.get());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->windowTitle(), "CTe OS");
    tela->resize(1024, 740);
    ASSERT_TRUE(exibir(tela));
    EXPECT_FALSE(tela->botao(Qt::Key_F11)->isVisible()) << "F11 só pela tecla";

    bool abriu = false;
    tela->aoAbrirEditor = [&](TfrmCadCTeOS& ed) {
        abriu = true;
        EXPECT_EQ(ed.windowTitle(), "Cadastro de CTe OS");
        EXPECT_EQ(ed.logica().valor("NUMERO").toInt(), 100);
        ASSERT_TRUE(exibir(&ed));
        capturarJanela(&ed, "cteos-editor-novo");
        // Enter moves from the taker to the carrier.
        ASSERT_TRUE(ed.campo("FKTOMADOR")->hasFocus());
        tecla(ed.campo("FKTOMADOR"), Qt::Key_Return);
        EXPECT_TRUE(ed.campo("FKTRANSPORTADOR")->hasFocus());
        tecla(&ed, Qt::Key_F5);
        EXPECT_EQ(ultimaCTe(dialogos), "Informe o Tomador do Serviço");
        EXPECT_TRUE(ed.campo("FKTOMADOR")->hasFocus());
        auto escolher = [&](const char* coluna, int indice) {
            auto* cb = static_cast<QComboBox*>(ed.campo(coluna));
            cb->setCurrentIndex(indice);
        };
        escolher("FKTOMADOR", 1);
        escolher("FKTRANSPORTADOR", 1);
        escolher("CFOP", 1);
        // The origin city chosen and left with Enter: its UF follows.
        auto* origem = static_cast<QComboBox*>(ed.campo("CODMUNINI"));
        origem->setFocus();
        origem->setCurrentIndex(origem->findData(3550308));
        tecla(origem, Qt::Key_Return);
        EXPECT_EQ(static_cast<QComboBox*>(ed.campo("UFINI"))->currentText(), "SP");
        tecla(&ed, Qt::Key_F5);
        EXPECT_EQ(ultimaCTe(dialogos), "Informe o Municipio de Destino");
        EXPECT_TRUE(ed.campo("CODMUNFIM")->hasFocus());
        auto* destino = static_cast<QComboBox*>(ed.campo("CODMUNFIM"));
        destino->setCurrentIndex(destino->findData(4106902));
        tecla(destino, Qt::Key_Return);
        EXPECT_EQ(static_cast<QComboBox*>(ed.campo("UFFIM"))->currentText(), "PR");
        static_cast<QLineEdit*>(ed.campo("DESCRICAOSERVICO"))->setText("fretamento");
        static_cast<QLineEdit*>(ed.campo("TOTAL"))->setText("1.500,50");
        static_cast<QLineEdit*>(ed.campo("TAF"))->setText("123456789012");
        capturarJanela(&ed, "cteos-editor-preenchido");
        tecla(&ed, Qt::Key_F5);
        EXPECT_EQ(ed.result(), QDialog::Accepted);
        ed.hide();
    };
    tecla(tela, Qt::Key_F2);
    ASSERT_TRUE(abriu);
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE NUMERO = 100");
    EXPECT_EQ(r.value("SITUACAO").toString(), "1");
    EXPECT_EQ(r.value("TOTAL").toString(), "1500.5");
    EXPECT_EQ(r.value("UFFIM").toString(), "PR");
    EXPECT_EQ(tela->logica().lista().registros(), 1);
    EXPECT_TRUE(tela->botao(Qt::Key_F4)->isEnabled());
    EXPECT_FALSE(tela->botao(Qt::Key_F10)->isEnabled());
    capturarJanela(tela, "cteos-lista-aberta");

    // F4: built and sent through the authority of the program (here the test's).
    tecla(tela, Qt::Key_F4);
    EXPECT_TRUE(autoridade->chamadas.contains("enviar")) << autoridade->chamadas.join(u',').toStdString();
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE NUMERO = 100").toString(), "2");
    EXPECT_FALSE(tela->botao(Qt::Key_F4)->isEnabled());
    EXPECT_TRUE(tela->botao(Qt::Key_F10)->isEnabled());
    capturarJanela(tela, "cteos-lista-transmitida");
    tecla(tela, Qt::Key_F3);
    EXPECT_EQ(ultimaCTe(dialogos), "CTe não pode ser alterado!");
    tecla(tela, Qt::Key_F4);
    EXPECT_EQ(ultimaCTe(dialogos), "Cte não está Aberto!");

    // F5: the voiding sheet with the series of the settings; an empty number sends nothing.
    tecla(tela, Qt::Key_F5);
    ASSERT_TRUE(tela->painel()->isVisible());
    EXPECT_EQ(tela->folhas()->tabText(tela->folhas()->currentIndex()), "Inutilizar CTe");
    capturarJanela(tela, "cteos-inutilizar");
    QLineEdit* inicial = tela->caixa("INICIAL");
    QLineEdit* final = tela->caixa("FINAL");
    QLineEdit* justificativa = tela->caixa("JUSTIFICATIVA");
    EXPECT_EQ(tela->caixa("SERIE")->text(), "1");
    EXPECT_EQ(tela->caixa("MODELO")->text(), "67");
    EXPECT_EQ(justificativa->text(), "QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO");
    tecla(inicial, Qt::Key_Return);
    final->setText("12");
    tecla(justificativa, Qt::Key_Return);
    EXPECT_EQ(ultimaCTe(dialogos), "Informe um número válido em \"Numeração Inicial:\"");
    // The series typed is the one sent.
    tela->caixa("SERIE")->setText("2");
    EXPECT_FALSE(autoridade->chamadas.join(u',').contains("inutilizar"));
    inicial->setText("10");
    tecla(justificativa, Qt::Key_Return);
    EXPECT_TRUE(autoridade->chamadas.join(u',').contains("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO 2026 2 10 12"))
        << autoridade->chamadas.join(u',').toStdString();
    EXPECT_EQ(ultimaCTe(dialogos), "Inutlização realizada com sucesso!");
    EXPECT_FALSE(tela->painel()->isVisible());

    // F8: the letter sheet; Esc closes the panel.
    tecla(tela, Qt::Key_F8);
    EXPECT_EQ(tela->folhas()->tabText(tela->folhas()->currentIndex()), "Carta de Correção");
    capturarJanela(tela, "cteos-carta");
    tecla(tela, Qt::Key_Escape);
    EXPECT_FALSE(tela->painel()->isVisible());
}

// F4's sending broken after the request left: the screen shows the failure, the row stays open,
// and F3 does not open the editor while the authority may hold the document; it says to transmit
// (F4) first, which consults the key.
TEST_F(TelasCTeOS, F3RecusadoEnquantoOEnvioNaoTemResposta)
{
    const int codigo = novaOS();
    std::unique_ptr<QWidget> w(telaRegistrada("MnCTEOS")->fabrica(dados, dialogos, nullptr));
    auto* tela = dynamic_cast<TfrmConsCTe*>(w.get());
    ASSERT_NE(tela, nullptr);
    tela->resize(1024, 740);
    ASSERT_TRUE(exibir(tela));
    ASSERT_EQ(tela->logica().codigoAtual(), codigo);
    autoridade->aoEnviar = [](TVORaCTe&) {
        throw EFalhaServicoDFe(TTipoFalhaDFe::ConexaoInterrompida, QStringLiteral("A conexão foi encerrada antes da resposta."));
    };
    tecla(tela, Qt::Key_F4);
    EXPECT_EQ(ultimaCTe(dialogos), "A conexão foi encerrada antes da resposta.");
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString(), "1");
    EXPECT_TRUE(tela->botao(Qt::Key_F4)->isEnabled());
    bool abriu = false;
    tela->aoAbrirEditor = [&](TfrmCadCTeOS&) { abriu = true; };
    tecla(tela, Qt::Key_F3);
    EXPECT_FALSE(abriu);
    EXPECT_EQ(ultimaCTe(dialogos), "O último envio deste CT-e OS ficou sem resposta da SEFAZ e ele pode ter sido autorizado: "
                                   "transmita (F4) para consultá-lo antes de alterar.");
    capturarJanela(tela, "cteos-envio-sem-resposta");
}
