#pragma once
// A counter ready to sell: one company with its settings, an operator, this terminal registered
// as a cash register, a free point-of-sale account and the general cash account, a cash payment
// method and three products.
#include "app/data/estoque.h"
#include "app/tests/ambiente.h"
#include "pos/sale/pdv.h"

#include <QSqlQuery>
#include <memory>

namespace quorel::teste {

inline void prepararLoja(DadosConectados& a)
{
    a.sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, ID_CAIXA_GERAL, ID_PLANO_ABERTURA, EXCLUI_PDV, CAIXA_RAPIDO, "
          "BLOQUEAR_PRECO, DESCONTO_ITEM_PDV, EXIBE_RESUMO_CAIXA, EXIBE_ESTOQUE_FISCAL) "
          "VALUES (1, 'LOJA CENTRO', 10, 5, 'N', 'S', 'N', 'S', 'S', 'N')");
    a.sql("INSERT INTO VENDAS_PARAMETROS (EMPRESA, CLIENTE_PADRAO, VENDEDOR_PADRAO) VALUES (1, 1, 2)");
    a.sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
    a.sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO, FK_VENDEDOR) VALUES (8, 'JOAO', 'S', 4)");
    a.sql("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, RESTAURANTE, DELIVERY, USA_TEF) "
          "VALUES ('CAIXA01', 'S', 'S', 'N', 'N', 'N')");
    a.sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (3, 'CAIXA 01', 'S', 'S', 'F', 0, 1)");
    a.sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (10, 'CAIXA GERAL', 'C', 'S', NULL, 0, 1)");
    a.sql("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (2, 'BALCAO')");
    a.sql("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (4, 'JOAO VENDEDOR')");
    a.sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
    a.sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (1, 'CONSUMIDOR FINAL', 'S', 'S', 1)");
    for (int p = 1; p <= 3; ++p)
        a.sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA) VALUES (?, ?, 10, 10, 'N', 1)",
              {p, QStringLiteral("PRODUTO %1").arg(p)});
    a.dados.idEmpresa = 1;
    a.dados.idUsuario = 7;
    a.dados.vUsuario = QStringLiteral("MARIA");
    a.dados.nometerminal = QStringLiteral("CAIXA01");
    a.dados.FTIpoPDV = QStringLiteral("PDV");
    a.dados.vRetaguarda = true;
}

// The fixture of the sale screen's logic tests.
class AmbientePDV : public AmbienteDados {
protected:
    std::unique_ptr<TDMEstoque> estoque;
    std::unique_ptr<pos::PDVLogica> pdv;

    void SetUp() override
    {
        AmbienteDados::SetUp();
        prepararLoja(*this);
        estoque = std::make_unique<TDMEstoque>(dados);
        novaTela();
    }
    // A new sale screen (as when the operator opens it again); not yet created.
    pos::PDVLogica& novaTela()
    {
        pdv = std::make_unique<pos::PDVLogica>(dados, dialogos, *estoque);
        return *pdv;
    }
    int contar(const char* texto, const QVariantList& p = {}) { return valor(texto, p).toInt(); }
    QString texto(const char* t, const QVariantList& p = {}) { return valor(t, p).toString().trimmed(); }
    QString decimal(const char* t, const QVariantList& p = {})
    {
        return Currency::parse(valor(t, p).toString()).value_or(Currency::fromInt(-999)).toString(3);
    }
    // Opens a session on account 3 through the opening dialog's logic.
    bool abrirCaixa(const QString& valorTexto = QStringLiteral("100,00"))
    {
        dados.tela = QStringLiteral("PDV");
        pos::AbreCaixaLogica a(dados, dialogos, pdv.get());
        return a.AbrePDV(3, valorTexto);
    }
    // An item typed into the sale, with its stock already out (as item entry does).
    void item(int venda, int numero, int produto, const char* qtd, const char* os = "N")
    {
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, TOTAL, OS, FK_GRADE) "
            "VALUES (?, ?, ?, ?, ?, 2, 2, ?, 0)",
            {venda * 100 + numero, venda, numero, produto, QString::fromLatin1(qtd), QString::fromLatin1(os)});
        sql("UPDATE PRODUTO SET QTD_ATUAL = QTD_ATUAL - ? WHERE CODIGO = ?", {QString::fromLatin1(qtd), produto});
    }
};

} // namespace quorel::teste
