// The rows a new shop starts with: the general cash account, the payment methods with their
// movement matching their kind, the starter chart; a table already filled is left alone.
#include "app/data/dados_iniciais.h"
#include "finance/tests/ambiente_financeiro.h"

#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

class DadosIniciais : public AmbienteDados { };

TEST_F(DadosIniciais, LojaNovaComecaComCaixaFormasEPlano)
{
    dados.idEmpresa = 1;
    CarregaDadosIniciais(dados);
    EXPECT_EQ(valor("SELECT LIST(CODIGO || ' ' || DESCRICAO || ' ' || TIPO || ATIVO || COALESCE(SITUACAO, '-'), ', ') "
                    "FROM (SELECT * FROM CONTAS ORDER BY CODIGO)")
                  .toString(),
              QStringLiteral("1 CAIXA GERAL XS-, 2 CAIXA 01 SSF"));
    EXPECT_EQ(valor("SELECT CODIGO || RAZAO FROM PESSOA").toString(), QStringLiteral("1CONSUMIDOR FINAL"));
    EXPECT_EQ(valor("SELECT CODIGO || NOME FROM VENDEDORES").toString(), QStringLiteral("1VENDEDOR"));
    EXPECT_EQ(valor("SELECT LIST(CODIGO || ':' || TRIM(TIPO) || TRIM(GERACR), ' ') FROM (SELECT * FROM FORMA_PAGAMENTO ORDER BY CODIGO)")
                  .toString(),
              QStringLiteral("1:DX 2:QR 3:FR 4:XD 5:CR 6:ER 7:NC 8:TN"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FORMA_PAGAMENTO WHERE ATIVO = 'S' AND USAVD = 'S' AND USA_TEF = 'N'").toInt(), 8);
    EXPECT_EQ(valor("SELECT TAXA || '/' || DIAS || '/' || PARCELAS FROM FORMA_PAGAMENTO WHERE CODIGO = 5").toString(),
              QStringLiteral("3.00/1/4"));
    EXPECT_EQ(valor("SELECT FKCONTADESTINO FROM FORMA_PAGAMENTO WHERE CODIGO = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PLANO").toInt(), 16);
    EXPECT_EQ(valor("SELECT DESCRICAO || DC FROM PLANO WHERE CODIGO = 13").toString(), QStringLiteral("TAXA DE CARTÃOD"));
    // Again, or on a shop that changed its rows: nothing more, nothing overwritten.
    sql("UPDATE FORMA_PAGAMENTO SET DESCRICAO = 'ESPECIE' WHERE CODIGO = 1");
    sql("DELETE FROM PLANO WHERE CODIGO = 16");
    CarregaDadosIniciais(dados);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FORMA_PAGAMENTO").toInt(), 8);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM FORMA_PAGAMENTO WHERE CODIGO = 1").toString(), QStringLiteral("ESPECIE"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PLANO").toInt(), 15);
    // Keys drawn afterwards come after the starter rows.
    EXPECT_EQ(dados.Numerador(QStringLiteral("FORMA_PAGAMENTO")), 9);
    EXPECT_EQ(dados.Numerador(QStringLiteral("PESSOA")), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTAS").toInt(), 2) << "a drawer renamed or added by the shop is not doubled";
}

} // namespace
} // namespace quorel::teste
