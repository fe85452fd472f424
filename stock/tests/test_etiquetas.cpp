// Label printing on a real database: selections and the company's queue, the quantity rules,
// the layout's column count, and three labels of a two-column ZPL layout sent to a FILE: port
// compared with a golden file.
#include "testsupport/fontes.h"
#include "db/dataset.h"
#include "stock/etiquetas.h"
#include "stock/tests/ambiente_estoque.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Checks label printing end to end on a real database: products are selected, the selection
// becomes queue rows, and the queue is printed through a layout. The fixture gives company 1 three
// priced products, and company 2 one selected product with one queued label, so that code which
// forgets to filter by company changes a count. Most steps go through EtiquetasLogica and are then
// checked against the tables or the bytes written to the port file. The order matters: a selection
// must exist before adicionar, and the queue must be filled before imprimir.
class Etiquetas : public AmbienteEstoque {
public:
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (1, 1, 'MERCEARIA', 'S')");
        produto(1, "ARROZ TIPO 1 5KG");
        produto(2, "FEIJAO CARIOCA");
        produto(3, "OLEO DE SOJA");
        produto(9, "DA OUTRA LOJA", "0", 2);
        // Has no WHERE, so it also resets product 9; the update that selects product 9 must stay
        // after it.
        sql("UPDATE PRODUTO SET GRUPO = 1, ETQ = 'N'");
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000011', PR_VENDA = 1234.5 WHERE CODIGO = 1");
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000028', PR_VENDA = 8.99 WHERE CODIGO = 2");
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000035', PR_VENDA = 0.5 WHERE CODIGO = 3");
        sql("UPDATE PRODUTO SET ETQ = 'S' WHERE CODIGO = 9");
        sql("INSERT INTO ETIQUETA_IMPRESSAO (CODIGO, FK_PRODUTO, FK_EMPRESA, QTD) VALUES (900, 9, 2, 1)");
    }
    // Counts company 1 only, so row 900 of company 2 never shows in the expected numbers.
    qint64 fila() { return contar("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = 1"); }
    // A two-column ZPL layout: description (double width in the first column), price, bar code.
    void layout(int codigo, const QVariant& colunas, const QString& porta)
    {
        // The column count is bound as a QVariant so that a test can store 0, 4 or NULL as well as
        // a valid number.
        sql("INSERT INTO ETIQUETAS (CODIGO, DESCRICAO, COLUNAS, LARGURA, BARRA_ALTURA, BARRA_LARGURA, BARRA_FINA, PORTA, MODELO) "
            "VALUES (?, ?, ?, 50, 10, 3, 2, ?, 'etqZPLII')",
            {codigo, QStringLiteral("GONDOLA %1").arg(codigo), colunas, porta});
        // Field codes derive from the layout's code, so layout 1 gets 11, 12 and 13 and another
        // layout would not collide with them.
        sql("INSERT INTO ETIQUETA_CAMPOS (CODIGO, FK_ETIQUETAS, DESCRICAO, CAMPO, COLUNA, LINHA, FONTES, CARACTERES, MULT_VERTICAL, "
            "MULT_HORIZONTAL) VALUES (?, ?, 'DESCRIÇÃO', 'DESCRICAO', 3, 2, '0', 12, 1, 2)",
            {codigo * 10 + 1, codigo});
        sql("INSERT INTO ETIQUETA_CAMPOS (CODIGO, FK_ETIQUETAS, DESCRICAO, CAMPO, COLUNA, LINHA, FONTES, CARACTERES, MULT_VERTICAL, "
            "MULT_HORIZONTAL) VALUES (?, ?, 'PREÇO', 'PR_VENDA', 3, 8, '0', 20, 0, 0)",
            {codigo * 10 + 2, codigo});
        sql("INSERT INTO ETIQUETA_CAMPOS (CODIGO, FK_ETIQUETAS, DESCRICAO, CAMPO, COLUNA, LINHA, FONTES, CARACTERES, MULT_VERTICAL, "
            "MULT_HORIZONTAL) VALUES (?, ?, 'CÓDIGO DE BARRA', 'CODBARRA', 3, 14, '0', 13, 1, 1)",
            {codigo * 10 + 3, codigo});
    }
};

} // namespace

TEST_F(Etiquetas, SelecaoEFilaDaEmpresa)
{
    EtiquetasLogica l(dados, dialogos);
    l.localizaProdutos();
    EXPECT_EQ(l.produtos().registros(), 3) << "the company's products only";
    l.alternar(1);
    l.alternar(2);
    l.alternar(3);
    // The second call on product 3 deselects it, leaving products 1 and 2.
    l.alternar(3);
    // A quantity becomes that many rows of QTD 1 for each selected product, not one row with QTD
    // 3: 2 products x 3 = 6.
    EXPECT_EQ(l.adicionar(QStringLiteral("3")), 6);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = 1 AND QTD = 1 AND FK_PRODUTO IN (1, 2)"), 6);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE EMPRESA = 1 AND ETQ = 'S'"), 0) << "selections cleared";
    EXPECT_EQ(valor("SELECT ETQ FROM PRODUTO WHERE CODIGO = 9").toString().trimmed(), QStringLiteral("S")) << "another company's stays";
    EXPECT_EQ(l.fila().registros(), 6);

    // Quantity rules: empty refused, letters one each, 0 none.
    l.marcarTodos(true);
    EXPECT_EQ(l.adicionar(QStringLiteral("  ")), 0);
    EXPECT_EQ(dialogos.mensagens().back(), QStringLiteral("Informe a quantidade"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE EMPRESA = 1 AND ETQ = 'S'"), 3) << "nothing touched";
    // The refused blank quantity left all three products selected, so this call needs no new
    // marking: one label each takes the queue from 6 to 9.
    EXPECT_EQ(l.adicionar(QStringLiteral("abc")), 3);
    EXPECT_EQ(fila(), 9);
    l.marcarTodos(true);
    EXPECT_EQ(l.adicionar(QStringLiteral("0")), 0);
    EXPECT_EQ(fila(), 9);

    // Searches: by group, and digits only on the code.
    l.cliqueTituloProduto(4);
    // Lower-case part of MERCEARIA, the group all three products share, so the search must ignore
    // case and accept a fragment.
    l.setTextoProduto(QStringLiteral("merc"));
    EXPECT_EQ(l.produtos().registros(), 3);
    l.cliqueTituloProduto(0);
    EXPECT_FALSE(l.aceitaCaractereProduto(u'a'));
    l.setTextoProduto(QStringLiteral("2"));
    EXPECT_EQ(l.produtos().registros(), 1);

    // Clearing: No keeps it; Yes empties this company's queue only.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.limpar());
    EXPECT_EQ(fila(), 9);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.limpar());
    EXPECT_EQ(fila(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = 2"), 1);
}

TEST_F(Etiquetas, ColunasForaDeUmATresRecusadas)
{
    EtiquetasLogica l(dados, dialogos);
    // With no layout registered the message differs from the one for a bad column count.
    EXPECT_FALSE(l.abrirEscolha());
    EXPECT_EQ(dialogos.mensagens().back(), QStringLiteral("Configure etiqueta!"));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("saida.prn"));
    // 0 and 4 lie just outside the accepted 1 to 3; the last value is a column count never filled
    // in.
    for (const QVariant& colunas : {QVariant(0), QVariant(4), QVariant()}) {
        // Field rows go before the layout they point to, and both must go because each pass
        // inserts the same codes again.
        sql("DELETE FROM ETIQUETA_CAMPOS");
        sql("DELETE FROM ETIQUETAS");
        layout(1, colunas, QStringLiteral("FILE:") + arquivo);
        EXPECT_FALSE(l.abrirEscolha());
        EXPECT_EQ(dialogos.mensagens().back(), QStringLiteral("Informe o numero de Colunas!"));
        // Printing checks the column count by itself and does not rely on abrirEscolha having
        // refused.
        EXPECT_FALSE(l.imprimir(1));
        EXPECT_EQ(dialogos.mensagens().back(), QStringLiteral("Informe o numero de Colunas!"));
    }
    EXPECT_FALSE(QFile::exists(arquivo)) << "nothing sent";
}

TEST_F(Etiquetas, TresEtiquetasEmDuasColunasIguaisAoArquivoDeReferencia)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("etiquetas.prn"));
    layout(1, 2, QStringLiteral("FILE:") + arquivo);
    EtiquetasLogica l(dados, dialogos);
    for (int p : {1, 2, 3})
        l.alternar(p);
    ASSERT_EQ(l.adicionar(QStringLiteral("1")), 3);
    ASSERT_TRUE(l.abrirEscolha());
    ASSERT_EQ(l.layouts().size(), 1);
    // Loads the queue list, which is what imprimir goes through.
    l.localizaFila();
    ASSERT_TRUE(l.imprimir(1)) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(l.impressas(), 3);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray enviado = f.readAll();
    QFile g(caminhoFonte(u"/stock/tests/dados/etiquetas_duas_colunas.zpl"));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << g.fileName().toStdString();
    // Compared byte for byte, so a change in encoding, spacing or line ends also fails; the bytes
    // sent are shown on failure.
    EXPECT_EQ(enviado, g.readAll()) << enviado.toStdString();
    // Two printed rows: the second with the first column only.
    EXPECT_EQ(enviado.count("^XA"), 2);
    EXPECT_TRUE(enviado.contains("R$ 1.234,50"));

    // Printing follows the list: filtered to one label, one row is sent.
    QFile::remove(arquivo);
    l.cliqueTituloFila(2);
    // Only product 3 has OLEO in its description, so the list drops from three labels to one.
    l.setTextoFila(QStringLiteral("OLEO"));
    ASSERT_TRUE(l.imprimir(1));
    EXPECT_EQ(l.impressas(), 1);
}

TEST(EtiquetaValor, PrecosEmReais)
{
    // The flag forces the price format, but a fractional number such as 0.5 gets it without the
    // flag while the integer 42 stays plain. Numeric text is converted when flagged, with two
    // decimals kept: 1234567.891 gives R$ 1.234.567,89. Other text is trimmed, and a null gives an
    // empty string even as a price, not R$ 0,00.
    const struct {
        QVariant valor;
        bool preco;
        const char* esperado;
    } casos[] = {
        {QStringLiteral("1234.5"), true, "R$ 1.234,50"},
        {0.5, false, "R$ 0,50"},
        {QStringLiteral("1234567.891"), true, "R$ 1.234.567,89"},
        {42, false, "42"},
        {QStringLiteral(" ARROZ "), false, "ARROZ"},
        {QVariant(), true, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EtiquetasLogica::valorCampo(c.valor, c.preco), QString::fromUtf8(c.esperado)) << c.esperado;
}
