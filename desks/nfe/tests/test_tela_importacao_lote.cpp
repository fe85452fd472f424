// The batch import window opened for real and driven from the keyboard: F3 chooses the files,
// Delete drops one, F10 processes; a failed file brings the "Erros" page forward.
#include "desks/nfe/importacao_lote_widget.h"

#include <QDateEdit>
#include "desks/nfe/tests/ambiente_nfe.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "testsupport/captura.h"

#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

TEST_F(AmbienteNFe, TelaImportarCompraEmLotePeloTeclado)
{
    QTemporaryDir pasta;
    auto gravar = [&](const QString& nome, const QString& texto) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    };
    for (int i = 1; i <= 3; ++i) {
        NFeXml n;
        n.nNF = QString::number(i);
        n.chave = QStringLiteral("3524011122233300018155001%1").arg(i, 19, 10, QLatin1Char('0'));
        ItemXml it;
        it.cProd = QStringLiteral("A");
        it.xProd = QStringLiteral("CADERNO");
        n.itens = {it};
        gravar(QStringLiteral("nota%1.xml").arg(i), nfeFornecedorAssinada(n));
    }
    gravar(QStringLiteral("quebrada.xml"), QStringLiteral("<nfeProc>"));

    TfrmImportaXmlLote tela(dados, dialogos, TipoImportacaoXml::Compra);
    tela.resize(1024, 740);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Importar Compra em Lote"));
    // The purchases enter today unless the date is changed.
    ASSERT_NE(tela.dataEntrada(), nullptr);
    EXPECT_EQ(tela.dataEntrada()->date(), QDate::currentDate());
    tela.dataEntrada()->setDate(QDate::currentDate().addDays(-1));
    // F3 runs "Importar Todos" here: the folder of the chosen file.
    dialogos.confirmacoes = {true};
    dialogos.respostas = {pasta.filePath(QStringLiteral("nota1.xml"))};
    tecla(&tela, Qt::Key_F3);
    ASSERT_EQ(tela.notas()->count(), 4);
    tela.notas()->setCurrentRow(2); // nota3.xml
    tecla(tela.notas(), Qt::Key_Delete);
    ASSERT_EQ(tela.notas()->count(), 3);
    EXPECT_EQ(tela.logica().notas, (QStringList {QStringLiteral("nota1.xml"), QStringLiteral("nota2.xml"), QStringLiteral("quebrada.xml")}));
    capturar(&tela, QStringLiteral("importar-compra-lote-notas"));

    tecla(&tela, Qt::Key_F10);
    EXPECT_TRUE(tela.processar()->isEnabled());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 2);
    EXPECT_EQ(tela.paginas()->currentWidget(), tela.erros());
    ASSERT_EQ(tela.erros()->count(), 1);
    EXPECT_TRUE(tela.erros()->item(0)->text().startsWith(QStringLiteral("quebrada.xml|")));
    EXPECT_TRUE(dialogos.registros.last().texto.contains(QStringLiteral("1 arquivo(s) não importado(s)")));
    capturar(&tela, QStringLiteral("importar-compra-lote-erros"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA WHERE DTENTRADA = CURRENT_DATE - 1"), 2);
    // The page "Estoque" says what the run moved, one line per product (or that nothing moved).
    ASSERT_NE(tela.estoque(), nullptr);
    EXPECT_GE(tela.estoque()->count(), 1);
    tela.paginas()->setCurrentWidget(tela.estoque());
    capturar(&tela, QStringLiteral("importar-compra-lote-estoque"));

    // The NFC-e kind: F3 is "Importar Individual".
    TfrmImportaXmlLote nfce(dados, dialogos, TipoImportacaoXml::NFCe);
    nfce.resize(1024, 740);
    ASSERT_TRUE(exibir(&nfce));
    EXPECT_EQ(nfce.dataEntrada(), nullptr) << "the company's own documents have no entry date";
    dialogos.confirmacoes = {true};
    dialogos.respostas = {pasta.filePath(QStringLiteral("nota2.xml"))};
    tecla(&nfce, Qt::Key_F3);
    EXPECT_EQ(nfce.logica().notas, QStringList {QStringLiteral("nota2.xml")});
    tecla(&nfce, Qt::Key_F10);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("NFC-e Importado com sucesso!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 0); // a model-55 file is skipped
    capturar(&nfce, QStringLiteral("importar-nfce-lote"));
    tecla(&nfce, Qt::Key_Escape);
    EXPECT_FALSE(nfce.isVisible());

    // The NF-e kind: its own title, F3 "Importar Individual", the model-55 file taken.
    TfrmImportaXmlLote nfe(dados, dialogos, TipoImportacaoXml::NFe);
    nfe.resize(1024, 740);
    ASSERT_TRUE(exibir(&nfe));
    EXPECT_EQ(nfe.windowTitle(), QStringLiteral("Importar XML de NFe"));
    dialogos.confirmacoes = {true};
    dialogos.respostas = {pasta.filePath(QStringLiteral("nota2.xml"))};
    tecla(&nfe, Qt::Key_F3);
    EXPECT_EQ(nfe.logica().notas, QStringList {QStringLiteral("nota2.xml")});
    tecla(&nfe, Qt::Key_F10);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("NF-e Importado com sucesso!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER WHERE NUMERO = 2 AND SITUACAO = '2'"), 1);
    capturar(&nfe, QStringLiteral("importar-nfe-lote"));
    tecla(&nfe, Qt::Key_Escape);
    EXPECT_FALSE(nfe.isVisible());
}
