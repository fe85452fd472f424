// The sales desk's windows opened for real and driven from the keyboard: the two registers, the
// quote list and the quote editor (pictures with QUOREL_CAPTURA under Xvfb at 1024x768).
#include "db/dataset.h"
#include "sales/telas.h"
#include "sales/tests/ambiente_vendas.h"
#include "testsupport/captura.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>

namespace quorel::teste {
namespace {

using vendas::TfrmCadOrcamento;
using vendas::TfrmOrcamento;
using vendas::TfrmTabelaPreco;
using vendas::TfrmVendedor;

class Telas : public AmbienteVendas { };

TEST_F(Telas, VendedorNovoPeloTeclado)
{
    // The first flag is the right to include and the second the right to alter, as the price table
    // test shows with "N" and "S".
    direitos("MNVendedores", "S", "S");
    TfrmVendedor f(dados, dialogos);
    f.resize(800, 560);
    ASSERT_TRUE(exibir(&f));
    capturar(&f, QStringLiteral("vendedores-lista"));
    // Page 0 is the list and page 1 the entry form; the tests follow the window by this index.
    ASSERT_EQ(f.paginas()->currentIndex(), 0);
    EXPECT_EQ(f.grade()->model()->rowCount(), 2); // the other company's salesperson is not listed
    tecla(f.pesquisa(), Qt::Key_F2);
    ASSERT_EQ(f.paginas()->currentIndex(), 1);
    // A blank name is refused and the page stays.
    tecla(f.campoNome(), Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Nome!"));
    EXPECT_EQ(f.paginas()->currentIndex(), 1);
    f.campoNome()->setText(QStringLiteral("dora"));
    // QLineEdit emits textEdited only for typing, not for setText, so the signal is sent by hand
    // to run what the window does on an edit.
    emit f.campoNome()->textEdited(QStringLiteral("dora"));
    capturar(&f, QStringLiteral("vendedores-cadastro"));
    tecla(f.campoNome(), Qt::Key_F5);
    EXPECT_EQ(f.paginas()->currentIndex(), 0);
    // The name typed in lower case is stored in capitals, under company 1 and active.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDEDORES WHERE NOME = 'DORA' AND EMPRESA = 1 AND ATIVO = 'S'").toInt(), 1);
    EXPECT_EQ(f.grade()->model()->rowCount(), 3);
    f.close();
}

TEST_F(Telas, TabelaDePrecoSemDireitoDeIncluir)
{
    direitos("MNTabelaPreco", "N", "S");
    sql("INSERT INTO TABELA_PRECO (CODIGO, DESCRICAO, ACRESCIMO, FKEMPRESA, ATIVO) VALUES (1, 'CARTAO', 3.5, 1, 'S')");
    TfrmTabelaPreco f(dados, dialogos);
    f.resize(800, 560);
    ASSERT_TRUE(exibir(&f));
    EXPECT_FALSE(f.botaoNovo()->isVisible());
    EXPECT_TRUE(f.botaoAlterar()->isVisible());
    // Hiding the button is not enough: the shortcut must be refused too, so the page stays on the
    // list.
    tecla(f.pesquisa(), Qt::Key_F2);
    EXPECT_EQ(f.paginas()->currentIndex(), 0);
    capturar(&f, QStringLiteral("tabelapreco-lista"));
    // Altering is allowed, so F3 opens the form with the only row's data, and Escape goes back to
    // the list.
    tecla(f.pesquisa(), Qt::Key_F3);
    ASSERT_EQ(f.paginas()->currentIndex(), 1);
    EXPECT_EQ(f.campoNome()->text(), QStringLiteral("CARTAO"));
    capturar(&f, QStringLiteral("tabelapreco-cadastro"));
    tecla(f.campoNome(), Qt::Key_Escape);
    EXPECT_EQ(f.paginas()->currentIndex(), 0);
    f.close();
}

TEST_F(Telas, OrcamentoNovoPeloTecladoSalvoEFinalizado)
{
    direitos("MnOramento", "S", "S");
    TfrmOrcamento lista(dados, dialogos);
    lista.resize(1024, 700);
    // The checks on the editor live in a callback; without this flag the test could pass them by
    // never opening it.
    bool editou = false;
    // Runs while the list handles the key, receiving the editor it has just created. A failed
    // ASSERT inside leaves only this function, not the test.
    lista.aoAbrirEditor = [&](TfrmCadOrcamento& editor) {
        editou = true;
        editor.resize(1000, 720);
        ASSERT_TRUE(exibir(&editor));
        // The customer from the suggestions, Enter copying the register.
        editor.campoCliente()->setFocus();
        editor.campoCliente()->setText(QStringLiteral("jo"));
        emit editor.campoCliente()->textEdited(QStringLiteral("jo"));
        EXPECT_TRUE(editor.sugestoes()->isVisible());
        capturar(&editor, QStringLiteral("orcamento-sugestoes"));
        tecla(editor.campoCliente(), Qt::Key_Return);
        EXPECT_EQ(editor.logica().cabecalho().cliente, 20);
        EXPECT_FALSE(editor.sugestoes()->isVisible());
        // F11 and the bar-code box; an unknown code is refused.
        tecla(editor.campoCliente(), Qt::Key_F11);
        QLineEdit* barras = editor.caixaCodigoBarras();
        barras->setText(QStringLiteral("10*7891000000011"));
        tecla(barras, Qt::Key_Return);
        barras->setText(QStringLiteral("0000"));
        // The refused code needs no clearing by hand, because the next setText replaces the whole
        // text. It must not add a line either, which the row count below confirms.
        tecla(barras, Qt::Key_Return);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Produto não encontrado!"));
        barras->setText(QStringLiteral("2*7891000000035"));
        tecla(barras, Qt::Key_Return);
        EXPECT_TRUE(barras->text().isEmpty());
        EXPECT_EQ(editor.grade()->rowCount(), 3); // two lines and the empty one
        capturar(&editor, QStringLiteral("orcamento-editor"));
        // In the editor F2 saves, whereas in the list the same key opens a new quote.
        tecla(barras, Qt::Key_F2);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Orçamento Salvo com Sucesso!"));
        // The answer must be queued before F3, which asks for confirmation; on yes the quote is
        // finalized and the editor hides itself.
        dialogos.confirmacoes = {true};
        tecla(barras, Qt::Key_F3);
        EXPECT_FALSE(editor.isVisible());
    };
    ASSERT_TRUE(exibir(&lista));
    tecla(lista.pesquisa(), Qt::Key_F2);
    EXPECT_TRUE(editou);
    // Joins situation, customer and total so that one comparison checks the whole result. TRIM
    // removes any padding from the situation.
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) || '|' || CLIENTE || '|' || CAST(TOTAL AS VARCHAR(20)) FROM ORCAMENTO").toString(),
              QStringLiteral("F|JOSE DA SILVA|126.00"));
    ASSERT_EQ(lista.grade()->rowCount(), 1);
    capturar(&lista, QStringLiteral("orcamentos-lista"));
    // F7 opens it read-only: F2 changes nothing there.
    lista.aoAbrirEditor = [&](TfrmCadOrcamento& editor) {
        ASSERT_TRUE(exibir(&editor));
        EXPECT_FALSE(editor.caixaCodigoBarras()->isEnabled());
        capturar(&editor, QStringLiteral("orcamento-visualizar"));
        tecla(editor.grade(), Qt::Key_F2);
        // The callback hides the window itself, since F2 does not close it in this mode.
        editor.hide();
    };
    // The number of dialogs so far; if it is unchanged after a key, no message or question
    // appeared. The F10 check at the end uses the same value.
    const qsizetype antes = dialogos.registros.size();
    tecla(lista.pesquisa(), Qt::Key_F7);
    EXPECT_EQ(dialogos.registros.size(), antes);
    // F6 shows the print panel; Esc hides it.
    tecla(lista.pesquisa(), Qt::Key_F6);
    EXPECT_TRUE(lista.painelImpressao()->isVisible());
    capturar(&lista, QStringLiteral("orcamentos-impressao"));
    tecla(lista.pesquisa(), Qt::Key_Escape);
    EXPECT_FALSE(lista.painelImpressao()->isVisible());
    // F10 on an empty list does nothing.
    lista.pesquisa()->setText(QStringLiteral("99999"));
    // Sent by hand again, so that the list filters by the new text and becomes empty before F10 is
    // pressed.
    emit lista.pesquisa()->textEdited(QStringLiteral("99999"));
    EXPECT_EQ(lista.grade()->rowCount(), 0);
    tecla(lista.pesquisa(), Qt::Key_F10);
    EXPECT_EQ(dialogos.registros.size(), antes);
    lista.close();
}

} // namespace
} // namespace quorel::teste
