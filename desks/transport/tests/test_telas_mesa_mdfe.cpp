// The MDF-e desk's windows opened for real over a real database and driven by their keys: the
// browser from the menu's registry ("MnMDFe") with its tabs and rights, F4 cancelling an open
// manifest, F7 opening the closing window whose F2 asks the stand-in and F3 closes the manifest;
// the import window taking an NF-e by its number with Enter and switching to "Ler XML".
#include "mesa_mdfe.h"

#include "app/shell/menu.h"
#include "desks/transport/dmmdfe.h"
#include "desks/transport/telas.h"
#include "desks/transport/telas_mdfe.h"
#include "desks/transport/telas_mdfe2.h"
#include "testsupport/captura.h"
#include "testsupport/juizes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

class TelasMesaMDFe : public MesaMDFe {
protected:
    void SetUp() override
    {
        MesaMDFe::SetUp();
        cte::registrarTelas();
        direitos("MnMDFe", "S", "S");
        // The browser works with the data module's engine, the closing window with its own: both
        // at the stand-in.
        const QString ini = servicos;
        mdfe::TDmMDFe::global(dados).aposConfigurar = [ini](mdfe::TVORaMDFe& c) { c.Configuracoes().Arquivos().setIniServicos(ini); };
        mdfe::definirAjusteEncerramento([ini](mdfe::TVORaMDFe& c) { c.Configuracoes().Arquivos().setIniServicos(ini); });
    }
    void TearDown() override
    {
        mdfe::definirMotorMDFe(nullptr);
        mdfe::definirAjusteEncerramento({});
        MesaMDFe::TearDown();
    }
    QString situacao(int codigo) { return valor("SELECT SITUACAO FROM MDFE_MASTER WHERE CODIGO = ?", {codigo}).toString().trimmed(); }
};

} // namespace

TEST_F(TelasMesaMDFe, NavegadorEEncerramentoPeloTeclado)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    const Autorizado a = autorizar(61, 40718261);
    manifesto(1, 60, "A", {}, {}, 1, "1500.50");
    manifesto(2, 61, "T", a, {}, 1, "32000.00", 4106902);
    const TelaRegistrada* t = telaRegistrada("MnMDFe");
    ASSERT_NE(t, nullptr);
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    auto* tela = dynamic_cast<mdfe::TfrmConsMDFe*>(w.get());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->windowTitle(), "Manifesto de Transporte Eletrônico - MDFe");
    ASSERT_TRUE(exibir(tela));
    capturarJanela(tela, "mdfe-lista");
    EXPECT_EQ(tela->logica().codigoAtual(), 2);
    EXPECT_TRUE(tela->botao(Qt::Key_F8)->isVisible());
    EXPECT_FALSE(tela->botao(Qt::Key_F11)->isVisible());
    EXPECT_EQ(QApplication::focusWidget()->metaObject()->className(), QStringLiteral("QLineEdit"));

    // F12 goes to the period; Enter advances to its end and then filters.
    tecla(tela, Qt::Key_F12);
    auto* inicio = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(inicio, nullptr);
    tecla(inicio, Qt::Key_Return);
    auto* fim = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(fim, nullptr);
    EXPECT_NE(fim, inicio);
    fim->setText("31/02/2026");
    tecla(fim, Qt::Key_Return);
    EXPECT_EQ(dialogos.registros.last().texto, "'31/02/2026' não é uma data válida");
    EXPECT_EQ(tela->logica().lista().registros(), 1);
    fim->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    tecla(fim, Qt::Key_Return);

    // "Aberto": F8 hidden; F4 on the open manifest cancels it after the confirmation.
    tela->findChild<QTabBar*>()->setCurrentIndex(1);
    EXPECT_FALSE(tela->botao(Qt::Key_F8)->isVisible());
    capturarJanela(tela, "mdfe-lista-aberto");
    dialogos.confirmacoes = {true};
    tecla(tela, Qt::Key_F4);
    EXPECT_EQ(situacao(1), "C");
    tela->findChild<QTabBar*>()->setCurrentIndex(0);

    // F7: the closing window, its own keys.
    bool abriu = false;
    tela->aoAbrirEncerramento = [&](mdfe::TfrmEncerrar& enc) {
        abriu = true;
        EXPECT_EQ(enc.windowTitle(), "MDF-e  não encerrados");
        ASSERT_TRUE(exibir(&enc));
        tecla(&enc, Qt::Key_F3);
        EXPECT_EQ(dialogos.registros.last().texto, "Não existe MDFe para ser ENCERRADA ");
        tecla(&enc, Qt::Key_F2);
        EXPECT_EQ(enc.logica().lista().registros(), 1);
        capturar(&enc, "mdfe-encerrar");
        tecla(&enc, Qt::Key_F3);
        EXPECT_EQ(dialogos.registros.last().texto, "MDFe encerrado com sucesso!");
        EXPECT_EQ(enc.logica().lista().registros(), 0);
        enc.hide();
    };
    tecla(tela, Qt::Key_F7);
    ASSERT_TRUE(abriu);
    EXPECT_EQ(situacao(2), "E");
    EXPECT_EQ(tela->logica().lista().registros(), 0);

    // Without the edit right the editing buttons are hidden and their keys do nothing.
    direitos("MnMDFe", "N", "N");
    manifesto(3, 62, "A");
    mdfe::TfrmConsMDFe semDireito(dados, dialogos);
    ASSERT_TRUE(exibir(&semDireito));
    for (int k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7})
        EXPECT_FALSE(semDireito.botao(k)->isVisible()) << k;
    semDireito.findChild<QTabBar*>()->setCurrentIndex(1);
    dialogos.confirmacoes = {true};
    tecla(&semDireito, Qt::Key_F4);
    EXPECT_EQ(situacao(3), "A");
}

TEST_F(TelasMesaMDFe, ImportacaoPeloNumeroEModoArquivo)
{
    manifesto(50, 7, "A");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, EMPRESA, CLI, ATIVO, TIPO, CODMUN, MUNICIPIO, UF) "
        "VALUES (10, 'MERCADO PARANA LTDA', 'MERCADO', '45.997.418/0001-53', 1, 'S', 'S', 'JURÍDICA', 4106902, 'CURITIBA', 'PR')");
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, FKEMPRESA, CHAVE, ID_CLIENTE, TOTAL, PESOL) "
        "VALUES (100, 10, 1, '35261206157250000116550010000000101000000010', 10, '1500.50', '120.250')");
    mdfe::TfrmImportarMDFe imp(dados, dialogos, 50);
    ASSERT_TRUE(exibir(&imp));
    EXPECT_EQ(imp.windowTitle(), "MDFe - Importar");
    EXPECT_EQ(imp.tipo()->currentText(), "NFE");
    capturar(&imp, "mdfe-importar");
    // Enter advances from the type to the number; Enter on an unknown number: the message, open.
    imp.tipo()->setFocus();
    auto* numero = imp.findChildren<QLineEdit*>().value(0);
    ASSERT_NE(numero, nullptr);
    numero->setFocus();
    numero->setText("99");
    tecla(numero, Qt::Key_Return);
    EXPECT_EQ(dialogos.registros.last().texto, "Nota não foi encontrada!");
    EXPECT_TRUE(imp.isVisible());
    numero->setText("10");
    tecla(numero, Qt::Key_Return);
    EXPECT_FALSE(imp.isVisible());
    EXPECT_EQ(valor("SELECT QTD_CTE FROM MDFE_MASTER WHERE CODIGO = 50").toInt(), 1);

    mdfe::TfrmImportarMDFe arq(dados, dialogos, 50);
    ASSERT_TRUE(exibir(&arq));
    arq.lerXml()->setChecked(true);
    arq.tipo()->setCurrentIndex(0);
    capturar(&arq, "mdfe-importar-xml");
    auto* caminho = arq.findChildren<QLineEdit*>().value(1);
    ASSERT_NE(caminho, nullptr);
    ASSERT_TRUE(caminho->isVisible());
    caminho->setText(pastaCompartilhada() + "/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml");
    tecla(&arq, Qt::Key_F2);
    EXPECT_FALSE(arq.isVisible());
    EXPECT_EQ(valor("SELECT QTD_CTE FROM MDFE_MASTER WHERE CODIGO = 50").toInt(), 2);
    EXPECT_EQ(valor("SELECT TIPO_MDFE FROM MDFE_MASTER WHERE CODIGO = 50").toString(), "CTE");
}

TEST_F(TelasMesaMDFe, EditorImportaPeloF5)
{
    manifesto(50, 7, "A");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, EMPRESA, CLI, ATIVO, TIPO, CODMUN, MUNICIPIO, UF) "
        "VALUES (10, 'MERCADO PARANA LTDA', 'MERCADO', '45.997.418/0001-53', 1, 'S', 'S', 'JURÍDICA', 4106902, 'CURITIBA', 'PR')");
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, FKEMPRESA, CHAVE, ID_CLIENTE, TOTAL, PESOL) "
        "VALUES (100, 10, 1, '35261206157250000116550010000000101000000010', 10, '1500.50', '120.250')");
    mdfe::TfrmCadMDFe editor(dados, dialogos);
    editor.abrir(50);
    ASSERT_TRUE(exibir(&editor));
    bool importou = false;
    // The import window is modal: it is driven from the keyboard once it is up.
    QTimer::singleShot(0, [&] {
        auto* janela = dynamic_cast<mdfe::TfrmImportarMDFe*>(QApplication::activeModalWidget());
        if (!janela) {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        auto* numero = janela->findChildren<QLineEdit*>().value(0);
        numero->setFocus();
        numero->setText("10");
        tecla(numero, Qt::Key_Return);
        importou = !janela->isVisible();
    });
    tecla(&editor, Qt::Key_F5);
    EXPECT_TRUE(importou);
    // The editor shows what the import wrote.
    EXPECT_EQ(editor.logica().valor("QTD_CTE").toInt(), 1);
    EXPECT_EQ(editor.logica().valor("UF_FIM").toString(), "PR");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_DETALHE WHERE FK_MDFE_MASTER = 50").toInt(), 1);
}
