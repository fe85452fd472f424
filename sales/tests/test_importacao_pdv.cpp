// A quote finished in the quote editor is taken by the sale screen's quote import ('F' to 'I'):
// its lines, the discount and the customer name come into the sale.
#include "pos/sale/importar.h"
#include "pos/tests/ambiente_pedidos.h"
#include "sales/orcamento.h"

namespace quorel::teste {
namespace {

class ImportacaoNoPDV : public AmbientePedidos { };

TEST_F(ImportacaoNoPDV, OrcamentoFinalizadoAquiEntraNaVenda)
{
    pdv->FormCreate();
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    const int venda = pdv->venda().codigo;

    vendas::OrcamentoEditorLogica e(dados, dialogos);
    e.novo();
    e.cabecalho().vendedor = 4;
    e.cabecalho().nomeCliente = QStringLiteral("CLIENTE DO ORCAMENTO");
    ASSERT_GT(e.adicionarLinha(20, 0, Currency::fromInt(2)), 0);
    ASSERT_GT(e.adicionarLinha(21), 0);
    e.definirDesconto(Currency::fromInt(14));
    // An open quote is not offered to the sale screen.
    pos::ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    imp.setPagina(pos::PaginaImportar::Orcamento);
    ASSERT_TRUE(e.btnSalvarClick());
    imp.pesquisar();
    EXPECT_TRUE(imp.documentos().isEmpty());
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(e.btnFinalizarClick());
    imp.pesquisar();
    ASSERT_EQ(imp.documentos().size(), 1);
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(imp.importar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM ORCAMENTO WHERE CODIGO = ?", {e.cabecalho().codigo}).toString(), QStringLiteral("I"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}).toInt(), 2);
    EXPECT_EQ(valor("SELECT NOME || '|' || CAST(DESCONTO AS VARCHAR(20)) || '|' || CAST(TOTAL AS VARCHAR(20)) FROM VENDAS_MASTER "
                    "WHERE CODIGO = ?",
                    {venda})
                  .toString(),
              QStringLiteral("CLIENTE DO ORCAMENTO|14.00|126.00"));
}

} // namespace
} // namespace quorel::teste
