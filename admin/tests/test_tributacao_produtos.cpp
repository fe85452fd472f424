// "Atualiza Tributação": the company's saved tax-situation rows applied again to its products, in
// one transaction, through the modal form the company controller opens.
#include "admin/empresa.h"
#include "admin/tests/apoio_configuracao.h"
#include "admin/tributacao_produtos.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

struct Produtos : ComEmpresa {
    Produtos()
    {
        // A second company with its own rows and products.
        auto q = TControllerEmpresa::CriarQuery(dados);
        TControllerEmpresa::New(dados, *q);
        q->definir(QStringLiteral("RAZAO"), QStringLiteral("OUTRA"));
        q->gravar();
        for (int empresa : {1, 2}) {
            q->fechar();
            q->setParametro(QStringLiteral("COD"), empresa);
            TControllerEmpresa::ConfigDefault(dados, *q);
        }
        // Company 1 keeps presets of its own.
        sql("UPDATE PRODUTO_IMPOSTOS_PADRAO SET CFOP_DENTRO = '5949', CFOP_FORA = 'XX', ALIQ_ICMS_P_DENTRO = 18 "
            "WHERE EMPRESA = 1 AND SIGLA = 'T'");
        const auto produto = [this](int codigo, int empresa, const char* sigla) {
            sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, DESCRICAO, SITUACAO_TRIBUTARIA, CFOP, CFOP_EXTERNO, CSTICMS) "
                "VALUES (?, ?, 'PRODUTO', ?, '1111', 1111, '999')",
                {codigo, empresa, QString::fromLatin1(sigla)});
        };
        produto(1, 1, "T");
        produto(2, 1, "F");
        produto(3, 1, "X"); // a letter without a row
        produto(4, 2, "T"); // another company's
    }
    QVariant produto(int codigo, const char* coluna)
    {
        return lido(QStringLiteral("SELECT %1 FROM PRODUTO WHERE CODIGO = ?").arg(QLatin1String(coluna)), {codigo});
    }
};

} // namespace

TEST(TributacaoProdutos, ReaplicaAsSituacoesDaEmpresaEmUsoAosSeusProdutos)
{
    Produtos t;
    TFProdutoAtuTributacao form(t.dados, t.dialogos);
    form.executar();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.alterados(), 2);
    EXPECT_EQ(form.progresso()->text(), QStringLiteral("3 de 3"));
    EXPECT_EQ(t.produto(1, "CFOP").toString(), QStringLiteral("5949"));
    // A CFOP that is not a number goes to the outside-state CFOP as 5102.
    EXPECT_EQ(t.produto(1, "CFOP_EXTERNO").toInt(), 5102);
    EXPECT_DOUBLE_EQ(t.produto(1, "ALIQ_ICM").toDouble(), 18.0);
    EXPECT_EQ(t.produto(2, "CFOP").toString(), QStringLiteral("5405"));
    EXPECT_EQ(t.produto(2, "CFOP_EXTERNO").toInt(), 6405);
    EXPECT_EQ(t.produto(2, "CSTICMS").toString(), QStringLiteral("060"));
    EXPECT_EQ(t.produto(2, "CSOSN").toString(), QStringLiteral("500"));
    EXPECT_EQ(t.produto(2, "CSTIPI").toString(), QStringLiteral("53"));
    // Without a row for its letter, and in the other company, nothing changes.
    EXPECT_EQ(t.produto(3, "CFOP").toString(), QStringLiteral("1111"));
    EXPECT_EQ(t.produto(4, "CFOP").toString(), QStringLiteral("1111"));
    EXPECT_EQ(t.produto(4, "CSTICMS").toString(), QStringLiteral("999"));
}

TEST(TributacaoProdutos, UmaFalhaNaoDeixaMetadeDosProdutosAtualizada)
{
    Produtos t;
    t.sql("CREATE EXCEPTION E_TESTE_PRODUTO 'produto travado'");
    t.sql("CREATE TRIGGER T_TESTE_PRODUTO FOR PRODUTO BEFORE UPDATE AS BEGIN IF (NEW.CODIGO = 2) THEN EXCEPTION "
          "E_TESTE_PRODUTO; END");
    // Through the controller, as the company register calls it.
    TControllerEmpresa::RepassaTributacaoProdutos(t.dados, t.dialogos);
    ASSERT_FALSE(t.dialogos.mensagens().isEmpty());
    EXPECT_TRUE(t.dialogos.mensagens().last().contains(QStringLiteral("nenhum produto foi alterado")));
    EXPECT_TRUE(t.dialogos.detalhes.last().contains(QStringLiteral("produto travado")));
    EXPECT_EQ(t.produto(1, "CFOP").toString(), QStringLiteral("1111"));
}

TEST(TributacaoProdutos, EmpresaSemProdutosFechaNaHora)
{
    // The company in use has no product; the other company's product is not looked at.
    ComEmpresa t;
    t.sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, DESCRICAO, SITUACAO_TRIBUTARIA, CFOP) VALUES (9, 99, 'DE OUTRA', 'T', '1111')");
    TFProdutoAtuTributacao form(t.dados, t.dialogos);
    form.executar();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.alterados(), 0);
    EXPECT_TRUE(form.progresso()->text().isEmpty()) << "an empty progress: no product to count";
    EXPECT_TRUE(t.dialogos.mensagens().isEmpty());
    EXPECT_EQ(t.lido(QStringLiteral("SELECT CFOP FROM PRODUTO WHERE CODIGO = 9")).toString(), QStringLiteral("1111"));
}
