// The purchase windows opened for real (offscreen, or on a display to capture them) over a real
// database, driven by their keys as a user would: a typed purchase from the supplier to the
// instalments, the variant grid, and a purchase read from XML.
#include "stock/purchases/telas_compra.h"
#include "stock/tests/ambiente_compra.h"
#include "stock/tests/janelas.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QThread>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

namespace {

// The editor a grid opened for its current cell (the grid itself when none is open).
QWidget* editorDaCelula(QAbstractItemView* v)
{
    for (QObject* o : v->viewport()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible())
            return w;
    return v;
}

// A cell of a grid typed into from the keyboard: the first key opens the editor, Enter writes it.
void digitarCelula(QAbstractItemView* v, const QString& texto)
{
    v->setFocus();
    digitar(v, texto.left(1));
    QWidget* editor = editorDaCelula(v);
    if (texto.size() > 1)
        digitar(editor, texto.mid(1));
    tecla(editor, Qt::Key_Return);
    // The delegate writes the cell on the next turn of the event loop.
    QCoreApplication::processEvents();
}

} // namespace

class TelasCompra : public AmbienteCompra {
};

TEST_F(TelasCompra, CompraDigitadaPeloTecladoAteAsParcelas)
{
    // A user who may open the product and people registers sees their buttons.
    podeAbrirCadastros();
    TfrmCadCompra tela(dados, dialogos);
    tela.logica().abrir(ModoCompra::Novo);
    tela.carregar();
    tela.resize(1010, 700);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Compras"));
    EXPECT_EQ(tela.btnFinalizar()->text(), QStringLiteral("F3 - Finalizar"));
    QStringList visiveis;
    for (QPushButton* b : tela.findChildren<QPushButton*>())
        if (b->isVisible())
            visiveis << b->text();
    EXPECT_TRUE(visiveis.contains(QStringLiteral("F4 | Produtos")));
    EXPECT_TRUE(visiveis.contains(QStringLiteral("F5 | Pessoas")));
    capturar(&tela, QStringLiteral("compra-nova"));

    // The supplier by part of its name, chosen with Enter.
    tela.fornecedor()->setFocus();
    digitar(tela.fornecedor(), QStringLiteral("ALI"));
    ASSERT_TRUE(tela.listaFornecedores()->isVisible());
    EXPECT_EQ(tela.listaFornecedores()->rowCount(), 1);
    capturar(&tela, QStringLiteral("compra-fornecedor"));
    tecla(tela.fornecedor(), Qt::Key_Return);
    EXPECT_FALSE(tela.listaFornecedores()->isVisible());
    EXPECT_EQ(tela.logica().compra().fornecedor, 10);
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("UF")))->text(), QStringLiteral("SP"));

    // A key of another supplier is refused; the supplier's fills the invoice fields.
    preencher(tela.campo(QStringLiteral("CHAVE")), chaveDe(CnpjSC, 5));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("O CNPJ desta chave não pertence ao fornecedor selecionado. Verifique!"));
    preencher(tela.campo(QStringLiteral("CHAVE")), chaveDe(CnpjSP, 47428));
    auto* nota = qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("NR_NOTA")));
    EXPECT_EQ(nota->text(), QStringLiteral("47428"));
    EXPECT_TRUE(nota->isReadOnly());

    // F11 and a bar code with its quantity.
    tecla(nota, Qt::Key_F11);
    EXPECT_TRUE(tela.codigoBarras()->hasFocus() || QGuiApplication::platformName() == QLatin1String("offscreen"));
    digitar(tela.codigoBarras(), QStringLiteral("3*7891000000035"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    ASSERT_EQ(tela.itens()->model()->rowCount(), 1);
    EXPECT_TRUE(tela.codigoBarras()->text().isEmpty());
    digitar(tela.codigoBarras(), QStringLiteral("-3*7891000000035"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Quantidade Inválida!"));
    EXPECT_EQ(tela.itens()->model()->rowCount(), 1);
    tela.codigoBarras()->clear();

    // A line in the grid: Insert, the code, Enter along to the quantity and the cost.
    int linhaGrade = 0;
    tela.mostrarGrade = [&](TFrmGradeCo& g) {
        linhaGrade = 1;
        ASSERT_TRUE(exibir(&g));
        EXPECT_EQ(g.windowTitle(), QStringLiteral("Compra | Grade de Produto"));
        EXPECT_EQ(g.quantidadeItem()->text(), QStringLiteral("10,000"));
        capturar(&g, QStringLiteral("compra-grade"));
        g.grade()->setCurrentCell(0, 1);
        digitarCelula(g.grade(), QStringLiteral("4"));
        tecla(g.grade(), Qt::Key_Return); // to the price
        tecla(g.grade(), Qt::Key_Return); // to the next variant
        digitarCelula(g.grade(), QStringLiteral("5"));
        EXPECT_EQ(g.quantidadeGrade()->text(), QStringLiteral("9,000"));
        tecla(g.grade(), Qt::Key_Escape);
        EXPECT_TRUE(g.isVisible()) << "4 + 5 is not 10";
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral(" Quantidade do Item diferente da quantidade da Grade!"));
        g.grade()->setCurrentCell(1, 1);
        digitarCelula(g.grade(), QStringLiteral("6"));
        tecla(g.grade(), Qt::Key_Return);
        digitarCelula(g.grade(), QStringLiteral("12,90"));
        capturar(&g, QStringLiteral("compra-grade-preenchida"));
        tecla(g.grade(), Qt::Key_Escape);
        EXPECT_FALSE(g.isVisible());
    };
    QTableView* itens = tela.itens();
    itens->setFocus();
    tecla(itens, Qt::Key_Insert);
    ASSERT_EQ(itens->model()->rowCount(), 2);
    EXPECT_EQ(itens->currentIndex().row(), 1);
    EXPECT_EQ(itens->currentIndex().column(), ColCodigo);
    digitarCelula(itens, QStringLiteral("2"));
    EXPECT_EQ(itens->model()->index(1, ColProduto).data().toString(), QStringLiteral("CAMISETA BASICA"));
    for (int i = 0; i < 4; ++i)
        tecla(itens, Qt::Key_Return);
    EXPECT_EQ(itens->currentIndex().column(), ColQtd);
    digitarCelula(itens, QStringLiteral("10"));
    tecla(itens, Qt::Key_Return);
    digitarCelula(itens, QStringLiteral("5"));
    EXPECT_EQ(itens->model()->index(1, ColTotal).data().toString(), QStringLiteral("50,00"));
    capturar(&tela, QStringLiteral("compra-linha"));
    // Up to another line posts this one (and opens its variant grid).
    tecla(itens, Qt::Key_Up);
    EXPECT_EQ(linhaGrade, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS"), 2);
    EXPECT_EQ(decimal("SELECT SUM(QTD) FROM COMPRA_GRADE"), d("10"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("TOTAL")))->text(), QStringLiteral("69,50"));

    // Freight typed in the totals; F3 with the instalments answered from the keyboard.
    preencher(tela.campo(QStringLiteral("FRETE")), QStringLiteral("10,50"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("TOTAL")))->text(), QStringLiteral("80,00"));
    capturar(&tela, QStringLiteral("compra-totais"));
    bool mostrou = false;
    tela.mostrarParcelas = [&](TfrmCPParcela& p) {
        mostrou = true;
        ASSERT_TRUE(exibir(&p));
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Contas à Pagar - Parcelas"));
        auto* total = qobject_cast<QLineEdit*>(p.campo(QStringLiteral("TOTAL")));
        EXPECT_EQ(total->text(), QStringLiteral("80,00"));
        // Letters do not go into the count.
        auto* n = qobject_cast<QLineEdit*>(p.campo(QStringLiteral("PARCELAS")));
        n->setFocus();
        n->selectAll();
        digitar(n, QStringLiteral("x2"));
        EXPECT_EQ(n->text(), QStringLiteral("2"));
        tecla(n, Qt::Key_Return);
        auto* intervalo = qobject_cast<QLineEdit*>(p.campo(QStringLiteral("INTERVALO")));
        intervalo->selectAll();
        digitar(intervalo, QStringLiteral("30"));
        auto* entrada = qobject_cast<QLineEdit*>(p.campo(QStringLiteral("ENTRADA")));
        preencher(entrada, QStringLiteral("20,00"));
        EXPECT_EQ(total->text(), QStringLiteral("60,00"));
        tecla(intervalo, Qt::Key_F2);
        ASSERT_EQ(p.parcelas()->rowCount(), 2);
        EXPECT_EQ(p.parcelas()->item(0, 2)->text(), QStringLiteral("30,00"));
        capturar(&p, QStringLiteral("compra-parcelas"));
        tecla(p.parcelas(), Qt::Key_F5);
        EXPECT_FALSE(p.isVisible());
    };
    dialogos.confirmacoes = {true};
    tecla(itens, Qt::Key_F3);
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(valor("SELECT STATUS FROM COMPRA").toString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 2);
    EXPECT_EQ(decimal("SELECT SAIDA FROM CAIXA WHERE TIPO_MOVIMENTO = 'CO'"), d("20"));
    EXPECT_EQ(saldo(2), d("10"));
    EXPECT_EQ(grade(22), d("7"));
    EXPECT_FALSE(tela.isVisible()) << "the screen closes once finished";
}

TEST_F(TelasCompra, FinalizarPerguntaComOTotalDaLinhaQueEstavaSendoDigitada)
{
    // The owner answers "finish?" by the total on screen: it must already hold the quantity just
    // typed in the grid, which F3 posts before asking.
    struct DialogosQueLeemOTotal : DialogosRoteiro {
        QLineEdit* total = nullptr;
        QString totalNaPergunta;
        bool confirmar(const QString& texto, const QString& titulo) override
        {
            if (texto == QStringLiteral("Tem certeza que FINALIZAR COMPRA?") && total)
                totalNaPergunta = total->text();
            return DialogosRoteiro::confirmar(texto, titulo);
        }
    } perguntas;
    TfrmCadCompra tela(dados, perguntas);
    novaCompra(tela.logica());
    tela.carregar();
    ASSERT_TRUE(exibir(&tela));
    perguntas.total = qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("TOTAL")));
    ASSERT_NE(perguntas.total, nullptr);

    // One unit by its bar code (cost 6,50), then 10 typed over the quantity and not yet posted.
    tela.codigoBarras()->setFocus();
    digitar(tela.codigoBarras(), QStringLiteral("7891000000035"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    QTableView* itens = tela.itens();
    ASSERT_EQ(itens->model()->rowCount(), 1);
    EXPECT_EQ(perguntas.total->text(), QStringLiteral("6,50"));
    itens->setCurrentIndex(itens->model()->index(0, ColQtd));
    digitarCelula(itens, QStringLiteral("10"));
    ASSERT_EQ(tela.logica().linhaEditada(), 0) << "the line is still being typed";

    // F3, answered No: the question was asked over the posted line's total.
    tecla(itens, Qt::Key_F3);
    EXPECT_EQ(perguntas.registros.last().texto, QStringLiteral("Tem certeza que FINALIZAR COMPRA?"));
    EXPECT_EQ(perguntas.totalNaPergunta, QStringLiteral("65,00"));
    EXPECT_EQ(decimal("SELECT TOTAL FROM COMPRA"), d("65"));
    EXPECT_EQ(valor("SELECT STATUS FROM COMPRA").toString().trimmed(), QStringLiteral("A"));
}

TEST_F(TelasCompra, EscCancelaALinhaEDepoisPerguntaParaSair)
{
    TfrmCadCompra tela(dados, dialogos);
    tela.logica().abrir(ModoCompra::Novo);
    novaCompra(tela.logica());
    tela.carregar();
    ASSERT_TRUE(exibir(&tela));
    QTableView* itens = tela.itens();
    itens->setFocus();
    tecla(itens, Qt::Key_Insert);
    ASSERT_EQ(itens->model()->rowCount(), 1);
    digitarCelula(itens, QStringLiteral("1"));
    // Esc drops the line being typed.
    tecla(itens, Qt::Key_Escape);
    EXPECT_EQ(itens->model()->rowCount(), 0);
    EXPECT_TRUE(tela.isVisible());
    // Then Esc asks; No stays.
    dialogos.confirmacoes = {false};
    tecla(itens, Qt::Key_Escape);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Sair da Tela?"));
    EXPECT_TRUE(tela.isVisible());
    dialogos.confirmacoes = {true};
    tecla(itens, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS"), 0);
}

TEST_F(TelasCompra, CompraDoXmlSoLeitura)
{
    const int id = compraDoXml(800, fixture("35180834128745000152550010000474281920007498-nfe.xml"), 10, {1, 3, 4, 1, 3, 4}, true);
    TfrmCadCompra tela(dados, dialogos);
    tela.logica().abrir(ModoCompra::DepoisDoXml, id, QStringLiteral("ALIMENTOS LTDA"));
    tela.carregar();
    tela.resize(1010, 700);
    ASSERT_TRUE(exibir(&tela));
    capturar(&tela, QStringLiteral("compra-xml"));
    QTableView* itens = tela.itens();
    ASSERT_EQ(itens->model()->rowCount(), 6);
    EXPECT_FALSE(itens->model()->flags(itens->model()->index(0, ColQtd)) & Qt::ItemIsEditable);
    EXPECT_FALSE(tela.codigoBarras()->isEnabled());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("FRETE")))->isReadOnly());
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("TOTAL")))->text(), QStringLiteral("347,28"));
    // Delete does nothing on an XML purchase.
    itens->setCurrentIndex(itens->model()->index(0, 0));
    dialogos.confirmacoes = {true};
    tecla(itens, Qt::Key_Delete);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {id}), 6);
    // View mode: F3 does nothing.
    TfrmCadCompra ver(dados, dialogos);
    ver.logica().abrir(ModoCompra::Visualizar, id);
    ver.carregar();
    ASSERT_TRUE(exibir(&ver));
    EXPECT_FALSE(ver.btnFinalizar()->isEnabled());
    tecla(ver.itens(), Qt::Key_F3);
    EXPECT_EQ(valor("SELECT STATUS FROM COMPRA WHERE ID = ?", {id}).toString().trimmed(), QStringLiteral("A"));
}

// The owner's walk: a quantity edited in a line keeps the focus in the lines (it used to jump to
// "Nº Nota" with its text selected), and digits typed into "Data de Entrada" replace the date,
// however the field was entered (a click past its text included).
TEST_F(TelasCompra, QuantidadeEditadaFicaNaGradeEDataDeEntradaAceitaDigitos)
{
    TfrmCadCompra tela(dados, dialogos);
    tela.logica().abrir(ModoCompra::Novo);
    tela.carregar();
    tela.resize(1010, 700);
    ASSERT_TRUE(exibir(&tela));
    tela.fornecedor()->setFocus();
    digitar(tela.fornecedor(), QStringLiteral("ALI"));
    tecla(tela.fornecedor(), Qt::Key_Return);
    ASSERT_EQ(tela.logica().compra().fornecedor, 10);
    digitar(tela.codigoBarras(), QStringLiteral("3*7891000000035"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    QTableView* itens = tela.itens();
    ASSERT_EQ(itens->model()->rowCount(), 1) << dialogos.mensagens().join(u'|').toStdString();

    itens->setFocus();
    itens->setCurrentIndex(itens->model()->index(0, ColQtd));
    digitarCelula(itens, QStringLiteral("5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tela.logica().linha(0).v("QTD"), Currency::fromInt(5)) << dialogos.mensagens().join(u'|').toStdString();
    QWidget* focado = QApplication::focusWidget();
    ASSERT_NE(focado, nullptr);
    EXPECT_TRUE(focado == itens || itens->isAncestorOf(focado)) << focado->objectName().toStdString();
    EXPECT_NE(focado, tela.campo(QStringLiteral("NR_NOTA")));

    // "Data de Entrada" entered with a click at the end of its text, then digits.
    auto* entrada = qobject_cast<QLineEdit*>(tela.campo(QStringLiteral("DTENTRADA")));
    ASSERT_NE(entrada, nullptr);
    const QPointF fim(entrada->width() - 3, entrada->height() / 2.0);
    QMouseEvent p(QEvent::MouseButtonPress, fim, entrada->mapToGlobal(fim), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entrada, &p);
    QMouseEvent r(QEvent::MouseButtonRelease, fim, entrada->mapToGlobal(fim), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entrada, &r);
    entrada->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    digitar(entrada, QStringLiteral("02032026"));
    EXPECT_EQ(entrada->text(), QStringLiteral("02/03/2026"));
    tecla(entrada, Qt::Key_Return);
    EXPECT_EQ(tela.logica().compra().entrada, QDate(2026, 3, 2));
}
