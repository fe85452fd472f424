// The import and manifest windows opened for real and driven from the keyboard: a document
// staged, an item linked through the search dialog, a quantity typed in the grid, finishing with
// F9; the manifest's F3, F4 and F7 handing the document to the import.
#include "desks/nfe/telas_nfe_entrada.h"
#include "desks/nfe/tests/ambiente_nfe.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "desks/nfe/tests/servico_manifesto_roteiro.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"
#include "stock/telas.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

NFeXml documentoDeTela()
{
    NFeXml n;
    n.xNome = QStringLiteral("PAPELARIA ATACADISTA LTDA");
    ItemXml a;
    a.cProd = QStringLiteral("CX-CAN");
    a.xProd = QStringLiteral("CANETA ESFEROGRAFICA AZUL CAIXA");
    a.qCom = QStringLiteral("5.0000");
    a.vUnCom = QStringLiteral("12.00");
    a.vProd = QStringLiteral("60.00");
    ItemXml b;
    b.cProd = QStringLiteral("CAD-96");
    b.xProd = QStringLiteral("CADERNO 96 FOLHAS");
    b.uCom = QStringLiteral("UN");
    b.qCom = QStringLiteral("10.0000");
    b.vUnCom = QStringLiteral("8.00");
    b.vProd = QStringLiteral("80.00");
    n.itens = {a, b};
    n.dups = {{QStringLiteral("001"), QStringLiteral("2030-02-10"), QStringLiteral("140.00")}};
    return n;
}

// Runs `acao` on the modal window that opens next, once it is up.
void naProximaModal(std::function<void(QWidget*)> acao)
{
    QTimer::singleShot(0, [acao] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) {
            naProximaModal(acao);
            return;
        }
        acao(m);
    });
}

} // namespace

TEST_F(AmbienteNFe, TelaImportarXmlPeloTeclado)
{
    sql("UPDATE EMPRESA SET RATEAR_FRETE = 'N', LUCRO_PADRAO = 50, AUTO_CADASTRO_PRODUTO = 'S' WHERE CODIGO = 1");
    TFrmXml tela(dados, dialogos);
    tela.resize(1024, 740);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Importar XML"));
    tela.importar(true, nfeFornecedorAssinada(documentoDeTela()));
    ASSERT_EQ(tela.itens()->rowCount(), 2);
    EXPECT_EQ(tela.itens()->item(0, 1)->text(), QStringLiteral("CANETA ESFEROGRAFICA AZUL CAIXA"));
    EXPECT_TRUE(tela.botao(QStringLiteral("F7"))->isVisible());

    // F3 on the first item: the search dialog, "CANETA" typed, Enter links the product.
    tela.itens()->setFocus();
    tela.itens()->setCurrentCell(0, 1);
    naProximaModal([](QWidget* m) {
        auto* d = qobject_cast<TfrmPesquisaProduto*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pesquisa de Produtos"));
        d->pesquisa()->clear();
        digitar(d->pesquisa(), QStringLiteral("caneta"));
        EXPECT_EQ(d->pesquisa()->text(), QStringLiteral("CANETA"));
        EXPECT_EQ(d->grade()->rowCount(), 1);
        capturar(d, QStringLiteral("pesquisa-produtos"));
        tecla(d->pesquisa(), Qt::Key_Return);
    });
    tecla(&tela, Qt::Key_F3);
    EXPECT_EQ(tela.logica().itens()[0].idProdutoLoc, 1);

    // "Qde na Emb" typed in the grid: 5 boxes of 12 for 60.00 give 60 units at 1.0000.
    tela.itens()->setCurrentCell(0, 6);
    digitar(tela.itens(), QStringLiteral("1"));
    auto* editor = tela.itens()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    digitar(editor, QStringLiteral("2"));
    tecla(editor, Qt::Key_Return);
    // The row is shown again once the edit has ended.
    EXPECT_TRUE(esperarAte([&] { return tela.itens()->item(0, 7)->text() == QLatin1String("60,0000"); }))
        << tela.itens()->item(0, 7)->text().toStdString();
    EXPECT_EQ(tela.logica().itens()[0].precoS, Currency::fromInt(1));
    capturar(&tela, QStringLiteral("importar-xml"));

    // F9 with an unlinked item refuses; F7 registers the rest, F9 then makes the purchase.
    tecla(&tela, Qt::Key_F9);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Existem produtos sem vincular!"));
    dialogos.confirmacoes = {true};
    tecla(&tela, Qt::Key_F7);
    int compra = 0;
    tela.logica().abrirCompra = [&](int id, const QString&) { compra = id; };
    tecla(&tela, Qt::Key_F9);
    EXPECT_GT(compra, 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = ?", {compra}), 1);
    EXPECT_FALSE(tela.isVisible());
}

// The entry CFOP chosen from the list, the group chosen in the grid, "Cadastrar" opening the
// product register filled from the item (F5 there saves and links it), and a double click on a
// linked item opening its product.
TEST_F(AmbienteNFe, TelaImportarXmlCfopGrupoECadastro)
{
    sql("UPDATE EMPRESA SET RATEAR_FRETE = 'N', LUCRO_PADRAO = 50, AUTO_CADASTRO_PRODUTO = 'N' WHERE CODIGO = 1");
    sql("UPDATE OR INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (70, 'PAPELARIA', 1, 'S') MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, 'MNProdutos', 'MNProdutos', 1) MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (900, ?, 'S', 'S', 'S', 'N') "
        "MATCHING (FKTELA, FKUSUARIO)",
        {dados.idUsuario});
    TFrmXml tela(dados, dialogos);
    tela.resize(1024, 740);
    ASSERT_TRUE(exibir(&tela));
    tela.importar(true, nfeFornecedorAssinada(documentoDeTela()));
    ASSERT_EQ(tela.itens()->rowCount(), 2);
    EXPECT_FALSE(tela.botao(QStringLiteral("F7"))->isVisible());

    // The CFOP list: entry CFOPs only, 1102 chosen at staging; the arrow key moves to another.
    QComboBox* cfop = tela.cfopEntrada();
    EXPECT_EQ(cfop->currentData().toString(), QStringLiteral("1102"));
    EXPECT_LT(cfop->findData(QStringLiteral("5102")), 0);
    const int i2102 = cfop->findData(QStringLiteral("2102"));
    ASSERT_GT(i2102, 0);
    cfop->setCurrentIndex(i2102 - 1);
    cfop->setFocus();
    tecla(cfop, Qt::Key_Down);
    EXPECT_EQ(tela.logica().cabecalho().cfop, QStringLiteral("2102"));
    EXPECT_EQ(valor("SELECT CFOP FROM XML_MASTER WHERE CODIGO = ?", {tela.logica().cabecalho().codigo}).toString(),
              QStringLiteral("2102"));

    // The group typed in the grid: a letter opens the list on the group, Enter keeps it.
    tela.itens()->setFocus();
    tela.itens()->setCurrentCell(1, 3);
    digitar(tela.itens(), QStringLiteral("P"));
    auto* lista = tela.itens()->findChild<QComboBox*>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->currentText(), QStringLiteral("PAPELARIA"));
    tecla(lista, Qt::Key_Return);
    EXPECT_TRUE(esperarAte([&] { return tela.logica().itens()[1].fkGrupo == 70; }));
    EXPECT_TRUE(esperarAte([&] { return tela.itens()->item(1, 3)->text() == QLatin1String("PAPELARIA"); }));

    // F8: the group register, modally.
    QString grupos;
    naProximaModal([&](QWidget* m) {
        auto* g = qobject_cast<estoque::TfrmCadastroAuxiliar*>(m);
        ASSERT_NE(g, nullptr);
        grupos = g->windowTitle();
        capturar(g, QStringLiteral("importar-xml-grupos"));
        g->done(0);
    });
    tecla(&tela, Qt::Key_F8);
    EXPECT_FALSE(grupos.isEmpty());

    // F6 on that item: the product register on a new product filled from it; F5 saves and links.
    tela.itens()->setCurrentCell(1, 1);
    naProximaModal([](QWidget* m) {
        auto* r = qobject_cast<estoque::TFrmCadProduto*>(m);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->logica().inserindo());
        EXPECT_EQ(r->logica().qryProdutos().texto(QStringLiteral("DESCRICAO")), QStringLiteral("CADERNO 96 FOLHAS"));
        capturar(r, QStringLiteral("importar-xml-cadastrar"));
        tecla(r, Qt::Key_F5);
    });
    tecla(&tela, Qt::Key_F6);
    const int novo = tela.logica().itens()[1].idProdutoLoc;
    ASSERT_GT(novo, 3) << (dialogos.registros.isEmpty() ? std::string() : dialogos.registros.last().texto.toStdString());
    EXPECT_EQ(valor("SELECT GRUPO FROM PRODUTO WHERE CODIGO = ?", {novo}).toInt(), 70);
    EXPECT_EQ(tela.itens()->item(1, 0)->text(), QString::number(novo));
    capturar(&tela, QStringLiteral("importar-xml-grupo"));

    // A double click on the linked item opens its product for editing.
    int aberto = 0;
    naProximaModal([&](QWidget* m) {
        auto* r = qobject_cast<estoque::TFrmCadProduto*>(m);
        ASSERT_NE(r, nullptr);
        aberto = static_cast<int>(r->logica().qryProdutos().inteiro(QStringLiteral("CODIGO")));
        EXPECT_TRUE(r->logica().editando());
        dialogos.confirmacoes = {true};
        tecla(r, Qt::Key_Escape);
    });
    emit tela.itens()->cellDoubleClicked(1, 1);
    EXPECT_EQ(aberto, novo);
}

TEST_F(AmbienteNFe, TelaNotasDeFornecedorPeloTeclado)
{
    sql("UPDATE EMPRESA SET CNPJ = '11.444.777/0001-61', ID_UF = 35 WHERE CODIGO = 1");
    auto servico = std::make_unique<ServicoRoteiro>();
    ServicoRoteiro& s = *servico;
    s.respostas = {{138, QStringLiteral("Documento(s) localizado(s)"), QStringLiteral("000000000000002"), {resumoManifesto("000000000000001", 1234, "PAPELARIA ATACADISTA LTDA", "140.00"), resumoManifesto("000000000000002", 1235, "SUPERMERCADO BOM PRECO", "99.90")}}};
    TFrmManifesto tela(dados, dialogos, std::move(servico));
    tela.resize(1024, 700);
    ASSERT_TRUE(exibir(&tela));
    tecla(&tela, Qt::Key_F3);
    ASSERT_EQ(tela.grade()->rowCount(), 2);
    EXPECT_EQ(tela.grade()->horizontalHeaderItem(0)->text(), QStringLiteral(">>Data Entrada"));
    capturar(&tela, QStringLiteral("notas-fornecedor"));

    // F4 on the current row: confirmation sent, the row leaves the pending tab.
    tela.grade()->setCurrentCell(0, 0);
    const QString chaveConfirmada = tela.logica().corrente()->chave;
    tecla(&tela, Qt::Key_F4);
    EXPECT_EQ(s.pedidos.last(), QStringLiteral("evento:3:") + chaveConfirmada);
    EXPECT_EQ(tela.grade()->rowCount(), 1);

    // F7 on the confirmed row downloads the full document and hands it to the import.
    NFeXml n = documentoDeTela();
    n.chave = chaveConfirmada;
    DocumentoDistribuido completo = resumoManifesto("000000000000003", 1234, "PAPELARIA ATACADISTA LTDA", "140.00");
    completo.chave = chaveConfirmada;
    completo.completo = true;
    completo.xml = nfeFornecedorAssinada(n);
    s.respostas = {{138, QStringLiteral("ok"), QString(), {completo}}};
    tela.logica().aba = ManifestoLogica::Aceitas;
    tela.logica().localiza();
    tela.atualizar();
    ASSERT_EQ(tela.grade()->rowCount(), 1);
    EXPECT_TRUE(tela.botao(Qt::Key_F7)->isEnabled());
    EXPECT_FALSE(tela.botao(Qt::Key_F4)->isEnabled());
    naProximaModal([this](QWidget* m) {
        auto* x = qobject_cast<TFrmXml*>(m);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->itens()->rowCount(), 2);
        capturar(x, QStringLiteral("notas-fornecedor-importar"));
        dialogos.confirmacoes = {true};
        tecla(x, Qt::Key_Escape);
    });
    tecla(&tela, Qt::Key_F7);
    EXPECT_EQ(s.pedidos.last(), QStringLiteral("chave:") + chaveConfirmada);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER WHERE CHAVE = ?", {chaveConfirmada}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO WHERE XML IS NOT NULL"), 1);
}
