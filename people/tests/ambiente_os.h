#pragma once
// What the service-order and certificate tests share: the people fixture plus a stock of
// products (a composed part, its component, a service, a product with variants) and payment
// methods, and readers of balances.
#include "base/dinheiro.h"
#include "people/tests/ambiente_pessoas.h"

namespace quorel::teste {

class AmbienteOS : public AmbientePessoas {
public:
    // 10 "KIT BATERIA" (composed: 2 x 11), 11 "CELULA", 20 "MAO DE OBRA" (service),
    // 30 "OCULOS" with variants 301 "PRETO" and 302 "AZUL".
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, SERVICO, COMPOSICAO, GRADE) VALUES "
            "(10, 'KIT BATERIA', 50, 100, 'N', 'S', 'N')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, SERVICO, COMPOSICAO, GRADE) VALUES "
            "(11, 'CELULA', 5, 100, 'N', 'N', 'N')");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (10, 11, 2)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, SERVICO, COMPOSICAO, GRADE) VALUES "
            "(20, 'MAO DE OBRA', 80, 0, 'S', 'N', 'N')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, SERVICO, COMPOSICAO, GRADE) VALUES "
            "(30, 'OCULOS', 200, 10, 'N', 'N', 'S')");
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (301, 30, 'PRETO', 5, 210)");
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (302, 30, 'AZUL', 5, 220)");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (4, 'CARTAO', 'C')");
        sql("UPDATE EMPRESA SET OS_OTICA = 'N', LOJA_ROUPA = 'N', ID_PLANO_VENDA = 3, ID_CAIXA_GERAL = 5 WHERE CODIGO = 1");
    }

    QString estoque(int produto)
    {
        return dinheiroDe(valor("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {produto})).toString(3);
    }
    QString grade(int codigo)
    {
        return dinheiroDe(valor("SELECT QTD FROM PRODUTO_GRADE WHERE CODIGO = ?", {codigo})).toString(3);
    }
    int contar(const char* texto, const QVariantList& p = {}) { return valor(texto, p).toInt(); }
};

} // namespace quorel::teste
