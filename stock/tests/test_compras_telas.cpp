// The purchasing desk's windows opened for real (offscreen, or on a display to capture them)
// over a real database and driven by their keys: the purchase list with its month-close panel,
// a purchase return from the list to its finishing, and a purchase order from the list.
#include "app/shell/menu.h"
#include "stock/purchases/telas_compra.h"
#include "stock/purchases/telas_lista_compras.h"
#include "stock/registro.h"
#include "stock/tests/ambiente_compra.h"
#include "stock/tests/janelas.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QMouseEvent>
#include <algorithm>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

namespace {

// A cell typed from the keyboard: the first key opens the editor, Enter writes it.
void digitarNaCelula(QTableWidget* t, int linha, int coluna, const QString& texto)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t->setFocus();
    t->setCurrentCell(linha, coluna);
    QCoreApplication::processEvents();
    digitar(t, texto.left(1));
    // The editor the grid opened: the visible one (a closed editor may linger until deleted).
    QWidget* editor = nullptr;
    for (QObject* o : t->viewport()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible())
            editor = w;
    ASSERT_NE(editor, nullptr);
    digitar(editor, texto.mid(1));
    tecla(editor, Qt::Key_Return);
    // The grid writes the cell on the next turn of the event loop, and the window applies it
    // on the turn after.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A double click on a cell of the grid, as the mouse sends it.
void duploClique(QTableWidget* t, int linha, int coluna)
{
    QWidget* v = t->viewport();
    const QPointF p = t->visualItemRect(t->item(linha, coluna)).center();
    const QPointF g = v->mapToGlobal(p);
    for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons botoes = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(tipo, p, g, Qt::LeftButton, botoes, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    QCoreApplication::processEvents();
}

} // namespace

class TelasComprasLista : public AmbienteCompra {
public:
    void SetUp() override
    {
        AmbienteCompra::SetUp();
        sql("UPDATE PRODUTO SET QTD_ATUAL = 20 WHERE CODIGO = 1");
        sql("INSERT INTO COMPRA (ID, EMPRESA, DTEMISSAO, DTENTRADA, FORNECEDOR, NOME, NR_NOTA, CHAVE, TOTAL, STATUS, EHFISCAL) "
            "VALUES (700, 1, CURRENT_DATE, CURRENT_DATE, 10, 'ALIMENTOS LTDA', '55', ?, 100, 'F', 'N')",
            {chaveDe(CnpjSP, 55)});
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, EMPRESA, ITEM, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM, QTD_DEVOLVIDA, SITUACAO) "
            "VALUES (7001, 700, 1, 1, 1, 10, 10, 100, 0, 'F')");
    }
    QString ultima() const { return dialogos.registros.isEmpty() ? QString() : dialogos.registros.last().texto; }
    QString status() { return valor("SELECT STATUS FROM COMPRA WHERE ID = 700").toString().trimmed(); }
};

TEST_F(TelasComprasLista, ListaDeComprasPeloTecladoComPainelDoMes)
{
    direitos("MnCompra", "S", "S");
    TfrmCompra tela(dados, dialogos);
    tela.resize(1010, 720);
    ASSERT_TRUE(exibir(&tela));
    ASSERT_EQ(tela.grade()->rowCount(), 1);
    EXPECT_EQ(tela.grade()->item(0, 4)->text(), QStringLiteral("ALIMENTOS LTDA"));
    EXPECT_EQ(tela.rodape()->text(), QStringLiteral("TOTAL DE COMPRAS | 100,00"));
    EXPECT_EQ(tela.grade()->horizontalHeaderItem(0)->text(), QStringLiteral(">>Número"));
    EXPECT_EQ(tela.legenda()->text(), QStringLiteral("Localizar <<Número>>"));
    EXPECT_EQ(tela.botaoDaTecla(Qt::Key_F9)->text(), QStringLiteral("F9\nFechar Mês"));
    // Letters on the number column are not typed.
    digitar(tela.pesquisa(), QStringLiteral("A7"));
    EXPECT_EQ(tela.pesquisa()->text(), QStringLiteral("7"));
    EXPECT_EQ(tela.grade()->rowCount(), 1);
    tela.pesquisa()->clear();
    tela.logica().setTexto(QString());
    capturar(&tela, QStringLiteral("compras-lista"));

    tecla(tela.pesquisa(), Qt::Key_F9);
    ASSERT_TRUE(tela.painelMes()->isVisible());
    capturar(&tela, QStringLiteral("compras-fechar-mes"));

    // F3 on a finished purchase: the question, then the entry screen in Reopen.
    QList<ModoCompra> modos;
    tela.logica().abrirCompra = [&](ModoCompra m, int, const QString&) {
        modos << m;
        return true;
    };
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true};
    tecla(tela.pesquisa(), Qt::Key_F3);
    EXPECT_EQ(modos, QList<ModoCompra> {ModoCompra::Reabrir});
    EXPECT_EQ(status(), QStringLiteral("A"));
    EXPECT_EQ(saldo(1), d("10"));
    // F6: "Em construção" until the supplier XML import exists.
    tecla(tela.pesquisa(), Qt::Key_F6);
    EXPECT_EQ(ultima(), QStringLiteral("Em construção"));
}

TEST_F(TelasComprasLista, BotaoEscondidoNaoAtendeSuaTecla)
{
    direitos("MnCompra", "S", "N");
    TfrmCompra tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_FALSE(tela.botaoDaTecla(Qt::Key_F4)->isVisible());
    EXPECT_FALSE(tela.botaoDaTecla(Qt::Key_F3)->isVisible());
    dialogos.confirmacoes = {true, true};
    dados.eSupervisor = true;
    tecla(tela.pesquisa(), Qt::Key_F4);
    tecla(tela.grade(), Qt::Key_F3);
    EXPECT_TRUE(dialogos.registros.isEmpty());
    EXPECT_EQ(status(), QStringLiteral("F"));
}

TEST_F(TelasComprasLista, DevolucaoDaListaAteFinalizarPeloTeclado)
{
    direitos("DevoluodeCompra1", "S", "S");
    TfrmDevolucaoCompra lista(dados, dialogos);
    lista.resize(1010, 720);
    ASSERT_TRUE(exibir(&lista));
    EXPECT_EQ(lista.grade()->rowCount(), 0);
    EXPECT_EQ(lista.abas()->tabText(2), QStringLiteral("Fechada"));
    int formularios = 0;
    lista.mostrarForm = [&](TfrmCadDevolucaoCompra& f) {
        ++formularios;
        f.resize(1000, 640);
        ASSERT_TRUE(exibir(&f));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lançamento de Devolução de Compra"));
        f.compra()->setFocus();
        digitar(f.compra(), QStringLiteral("700"));
        tecla(f.compra(), Qt::Key_Return);
        ASSERT_EQ(f.itens()->rowCount(), 1);
        EXPECT_EQ(f.itens()->item(0, 2)->text(), QStringLiteral("10,000"));
        digitarNaCelula(f.itens(), 0, 3, QStringLiteral("11"));
        EXPECT_EQ(ultima(), QStringLiteral("Quantidade Devolvida não pode ser miaor que Quantidade"));
        digitarNaCelula(f.itens(), 0, 3, QStringLiteral("4"));
        EXPECT_EQ(f.itens()->item(0, 5)->text(), QStringLiteral("40,00"));
        capturar(&f, QStringLiteral("devolucao-itens"));
        tecla(f.itens(), Qt::Key_F2);
        EXPECT_EQ(ultima(), QStringLiteral("Devolução salva com sucesso!"));
        dialogos.confirmacoes = {true};
        tecla(f.itens(), Qt::Key_F3);
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    };
    tecla(lista.pesquisa(), Qt::Key_F2);
    EXPECT_EQ(formularios, 1);
    ASSERT_EQ(lista.grade()->rowCount(), 1);
    EXPECT_EQ(lista.rodape()->text(), QStringLiteral("TOTAL DE DEVOLUÇÕES | 40,00"));
    EXPECT_EQ(saldo(1), d("16"));
    capturar(&lista, QStringLiteral("devolucao-lista"));
    // F3 on a finished return is refused; F4 views it read-only.
    tecla(lista.grade(), Qt::Key_F3);
    EXPECT_EQ(ultima(), QStringLiteral("Devolução FINALIZADA não pode ser alterada!"));
    lista.mostrarForm = [&](TfrmCadDevolucaoCompra& f) {
        ++formularios;
        ASSERT_TRUE(exibir(&f));
        EXPECT_FALSE(f.btnGravar()->isEnabled());
        EXPECT_FALSE(f.btnFinalizar()->isEnabled());
        capturar(&f, QStringLiteral("devolucao-visualizar"));
        tecla(f.itens(), Qt::Key_F12);
    };
    tecla(lista.grade(), Qt::Key_F4);
    EXPECT_EQ(formularios, 2);
}

TEST_F(TelasComprasLista, GradeDaDevolucaoNaJanela)
{
    sql("UPDATE COMPRA_ITENS SET FK_PRODUTO = 2 WHERE ID = 7001");
    sql("INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, PRECO) VALUES (1, 700, 7001, 2, 21, 'P', 4, 0)");
    sql("INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, PRECO) VALUES (2, 700, 7001, 2, 22, 'M', 6, 0)");
    DevolucaoCompraLogica logica(dados, dialogos);
    logica.abrir(ModoDevolucao::Novo);
    TfrmCadDevolucaoCompra f(logica, dialogos);
    f.carregar();
    f.resize(1000, 640);
    ASSERT_TRUE(exibir(&f));
    ASSERT_TRUE(logica.importar(QStringLiteral("700")));
    f.carregar();
    int grades = 0;
    f.mostrarGrade = [&](TFrmGradeDevCO& g) {
        ++grades;
        ASSERT_TRUE(exibir(&g));
        ASSERT_EQ(g.grade()->rowCount(), 2);
        digitarNaCelula(g.grade(), 0, 1, QStringLiteral("1"));
        // The second row as the cell editor writes it.
        g.grade()->item(1, 1)->setText(QStringLiteral("1"));
        QCoreApplication::processEvents();
        EXPECT_EQ(g.quantidadeDevolvida()->text(), QStringLiteral("2,000"));
        capturar(&g, QStringLiteral("devolucao-grade"));
        tecla(g.grade(), Qt::Key_Escape);
        EXPECT_TRUE(g.isVisible());
        EXPECT_EQ(ultima(), QStringLiteral(" Quantidade do Item diferente da quantidade da Grade!"));
        g.grade()->item(1, 1)->setText(QStringLiteral("2"));
        QCoreApplication::processEvents();
        tecla(g.grade(), Qt::Key_Escape);
        EXPECT_FALSE(g.isVisible());
    };
    // The quantity posted as the grid posts a typed cell: the split opens in its window.
    ASSERT_TRUE(logica.definirQuantidade(0, QStringLiteral("3")));
    EXPECT_EQ(grades, 1);
    EXPECT_EQ(decimal("SELECT SUM(QTD_DEVOLVIDA) FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_ITENS_COMPRA = 7001"), d("3"));
}

TEST_F(TelasComprasLista, PedidoDeCompraDaListaPeloTeclado)
{
    direitos("MnPedidoCompra", "S", "S");
    TFPedidoCompra lista(dados, dialogos);
    lista.resize(1010, 720);
    ASSERT_TRUE(exibir(&lista));
    EXPECT_EQ(lista.abas()->tabText(3), QStringLiteral("Cencelado"));
    lista.mostrarFicha = [&](TFPedidoCompraFicha& f) {
        f.resize(1000, 700);
        ASSERT_TRUE(exibir(&f));
        QLineEdit* nome = f.campo(QStringLiteral("NOME"));
        nome->setFocus();
        digitar(nome, QStringLiteral("ali"));
        ASSERT_TRUE(f.fornecedores()->isVisible());
        tecla(nome, Qt::Key_Return);
        EXPECT_EQ(f.campo(QStringLiteral("UF"))->text(), QStringLiteral("SP"));
        digitarNaCelula(f.itens(), 0, 0, QStringLiteral("1"));
        ASSERT_EQ(f.itens()->rowCount(), 2);
        EXPECT_EQ(f.itens()->item(0, 1)->text(), QStringLiteral("ARROZ TIPO 1 5KG"));
        digitarNaCelula(f.itens(), 0, 2, QStringLiteral("3"));
        EXPECT_EQ(f.campo(QStringLiteral("SUBTOTAL"))->text(), QStringLiteral("30,00"));
        capturar(&f, QStringLiteral("pedido-ficha"));
        tecla(f.itens(), Qt::Key_F2);
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    };
    tecla(lista.pesquisa(), Qt::Key_F2);
    ASSERT_EQ(lista.grade()->rowCount(), 1);
    EXPECT_EQ(lista.grade()->item(0, 3)->text(), QStringLiteral("ALIMENTOS LTDA"));
    EXPECT_EQ(lista.rodape()->text(), QStringLiteral("TOTAL  | 30,00"));
    capturar(&lista, QStringLiteral("pedido-lista"));
}

// The order form opens the product and people registers from its buttons, their keys and a
// double click on a line; the lists it picks from show what was registered there.
TEST_F(TelasComprasLista, PedidoAbreCadastrosDeProdutoEPessoa)
{
    podeAbrirCadastros();
    int codigo = 0;
    {
        PedidoCompraFichaLogica f(dados, dialogos);
        f.abrir(ModoPedido::Novo);
        ASSERT_TRUE(f.novaLinha());
        ASSERT_TRUE(f.definirProduto(1));
        ASSERT_TRUE(f.gravarLinha());
        ASSERT_TRUE(f.gravar());
        codigo = f.pedido().codigo;
    }
    PedidoCompraFichaLogica logica(dados, dialogos);
    logica.abrir(ModoPedido::Editar, codigo);
    TFPedidoCompraFicha f(logica, dialogos);
    QList<int> produtos;
    int pessoas = 0;
    bool desabilitados = true;
    f.abrirProduto = [&](int p) {
        produtos << p;
        desabilitados = desabilitados && !f.btnProdutos()->isEnabled() && !f.btnPessoas()->isEnabled();
        // A product registered meanwhile is offered on the lines at once.
        if (p == 0)
            sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, PR_CUSTO, UNIDADE_COMPRA, ATIVO) VALUES (77, 'FEIJAO PRETO 1KG', 1, 6, 'FD', 'S')");
    };
    f.abrirPessoa = [&] {
        ++pessoas;
        desabilitados = desabilitados && !f.btnProdutos()->isEnabled() && !f.btnPessoas()->isEnabled();
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FORN, CLI, UF, CNPJ, EMPRESA, ATIVO) VALUES (?, ?, 'S', 'N', 'MG', '11.222.333/0001-81', 1, 'S')",
            {76 + pessoas, QStringLiteral("ZEBU ATACADO %1").arg(pessoas)});
    };
    f.carregar();
    f.resize(1000, 700);
    ASSERT_TRUE(exibir(&f));
    ASSERT_TRUE(f.btnProdutos()->isVisible());
    ASSERT_TRUE(f.btnPessoas()->isVisible());
    EXPECT_EQ(f.btnProdutos()->text(), QStringLiteral("F3 | Produtos"));
    EXPECT_EQ(f.btnPessoas()->text(), QStringLiteral("F4 | Pessoas"));
    capturar(&f, QStringLiteral("pedido-cadastros"));

    // F3 from the grid: a new product, then offered on the lines.
    f.itens()->setFocus();
    tecla(f.itens(), Qt::Key_F3);
    EXPECT_EQ(produtos, QList<int> {0});
    const QList<ProdutoPedido> oferecidos = logica.produtos();
    EXPECT_TRUE(std::any_of(oferecidos.begin(), oferecidos.end(), [](const ProdutoPedido& p) { return p.codigo == 77; }));
    // F4 (the caption's key) and F5 from a header field: a new supplier, in the refreshed list.
    QLineEdit* vendedor = f.campo(QStringLiteral("VEDENDOR_NOME"));
    vendedor->setFocus();
    tecla(vendedor, Qt::Key_F4);
    tecla(vendedor, Qt::Key_F5);
    EXPECT_EQ(pessoas, 2);
    EXPECT_TRUE(std::any_of(logica.fornecedores().begin(), logica.fornecedores().end(),
                            [](const FornecedorPedido& p) { return p.razao == QLatin1String("ZEBU ATACADO 2"); }));
    EXPECT_TRUE(desabilitados);
    EXPECT_TRUE(f.btnProdutos()->isEnabled());

    // A double click on a line opens its product, and does not open the cell's editor.
    duploClique(f.itens(), 0, 2);
    EXPECT_EQ(produtos, (QList<int> {0, 1}));
    EXPECT_FALSE(editandoCelula(f.itens()));
    // The empty line for a new one has no product to open.
    duploClique(f.itens(), 1, 2);
    EXPECT_EQ(produtos.size(), 2);
    EXPECT_TRUE(f.isVisible());

    // Viewing: the buttons are there but do nothing, nor do their keys.
    PedidoCompraFichaLogica vista(dados, dialogos);
    vista.abrir(ModoPedido::Visualizar, codigo);
    TFPedidoCompraFicha v(vista, dialogos);
    v.abrirProduto = f.abrirProduto;
    v.abrirPessoa = f.abrirPessoa;
    v.carregar();
    ASSERT_TRUE(exibir(&v));
    EXPECT_FALSE(v.btnProdutos()->isEnabled());
    EXPECT_FALSE(v.btnPessoas()->isEnabled());
    tecla(v.itens(), Qt::Key_F3);
    tecla(v.itens(), Qt::Key_F4);
    EXPECT_EQ(produtos.size(), 2);
    EXPECT_EQ(pessoas, 2);
    v.close();

    // A user who may not open the registers: no buttons, and a double click says why nothing opens.
    sql("DELETE FROM PEMISSOES WHERE FKTELA IN (901, 902)");
    f.carregar();
    EXPECT_FALSE(f.btnProdutos()->isVisible());
    EXPECT_FALSE(f.btnPessoas()->isVisible());
    tecla(f.itens(), Qt::Key_F3);
    duploClique(f.itens(), 0, 2);
    EXPECT_EQ(produtos.size(), 2);
    EXPECT_EQ(ultima(), QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"));
}

TEST_F(TelasComprasLista, ItensDoMenuAbremAsTelasDeCompras)
{
    direitos("MnCompra", "S", "S");
    estoque::registrarTelas();
    for (const auto& [item, classe] : {std::pair {"MnCompra", "TfrmCompra"}, {"DevoluodeCompra1", "TfrmDevolucaoCompra"}, {"MnPedidoCompra", "TFPedidoCompra"}}) {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        ASSERT_NE(t, nullptr) << item;
        EXPECT_EQ(t->classe, QString::fromLatin1(classe));
        std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(classe));
    }
}
