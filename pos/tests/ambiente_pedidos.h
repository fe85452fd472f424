/*
 * Adds to the sale-ready shop what order tests need: priced products with chosen stock levels, a
 * station that is not a cash register, and a second terminal working on the same database. Tests
 * type items through the item-entry logic and compare sales as joined text, one string per line or
 * per total. OutroTerminal holds its own connection and session state, so two terminals can act on
 * the same sale within one test.
 */
#pragma once
// The counter of the order tests: the shop of AmbientePDV with products that have prices, a
// pre-sale station, delivery customers and a second terminal on its own connection.
#include "base/errors.h"
#include "pos/sale/itens.h"
#include "pos/tests/ambiente_pdv.h"

#include <QSqlQuery>
#include <functional>

namespace quorel::teste {

// Runs the function and returns the message of what it threw, or an empty string if nothing was
// thrown. Erro is caught first so that its own message is used; a type outside std::exception
// passes through.
inline QString erroDe(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Another terminal: its own connection to the same database, with its own session state.
struct OutroTerminal {
    // Member order matters: dados is built on dialogos, and estoque and pdv on dados. Destruction
    // runs in reverse, so none of them outlives what it refers to.
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    std::unique_ptr<TDMEstoque> estoque;
    std::unique_ptr<pos::PDVLogica> pdv;
    OutroTerminal(const ConfigBanco& config, const char* terminal, int usuario, const char* login)
    {
        dados.conectar(config);
        dados.idEmpresa = 1;
        dados.idUsuario = usuario;
        dados.vUsuario = QString::fromLatin1(login);
        dados.nometerminal = QString::fromLatin1(terminal);
        dados.FTIpoPDV = QStringLiteral("PDV");
        dados.vRetaguarda = true;
        estoque = std::make_unique<TDMEstoque>(dados);
        pdv = std::make_unique<pos::PDVLogica>(dados, dialogos, *estoque);
    }
};

class AmbientePedidos : public AmbientePDV {
protected:
    void SetUp() override
    {
        AmbientePDV::SetUp();
        sql("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, RESTAURANTE, DELIVERY, USA_TEF) "
            "VALUES ('PV01', 'N', 'S', 'N', 'S', 'N')");
        // The stock levels differ on purpose: 3 runs out quickly, 23 has none, and 24 has none but
        // is a service.
        produto(20, "ARROZ 5KG", "60.00", "10");
        produto(21, "FEIJAO 1KG", "20.00", "10");
        produto(22, "AZEITE 500ML", "35.50", "3");
        produto(23, "SAL 1KG", "4.00", "0");
        produto(24, "MAO DE OBRA", "50.00", "0", "S");
    }
    void produto(int codigo, const char* descricao, const char* preco, const char* qtd, const char* servico = "N")
    {
        // The one quantity is bound twice, so current and fiscal stock start equal. The barcode is
        // a prefix plus the code: product 20 gets 7891000020.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, "
            "EMPRESA, E_MEDIO) VALUES (?, ?, ?, ?, ?, ?, 'UN', ?, 'S', 1, 1.5)",
            {codigo, QString::fromUtf8(descricao), QStringLiteral("78910000%1").arg(codigo), QString::fromLatin1(preco),
             QString::fromLatin1(qtd), QString::fromLatin1(qtd), QString::fromLatin1(servico)});
    }
    // Three decimals, so a stock of 10 reads "10.000"; a value that cannot be parsed reads
    // "-999.000".
    QString estoqueDe(int produtoCodigo) { return decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {produtoCodigo}); }
    // ITEM|ID_PRODUTO|QTD|PRECO|TOTAL|OS of a sale's lines.
    QStringList linhas(int venda)
    {
        QStringList r;
        // Joining with a null makes the whole text null, hence the '-' for an empty OS.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT ITEM || '|' || ID_PRODUTO || '|' || QTD || '|' || PRECO || '|' || TOTAL || '|' || COALESCE(OS, '-') "
                           "FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"),
            {venda});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // SUBTOTAL|DESCONTO|TOTAL|PERCENTUAL of a sale.
    QString totais(int venda)
    {
        return texto("SELECT COALESCE(SUBTOTAL, -1) || '|' || COALESCE(DESCONTO, -1) || '|' || COALESCE(TOTAL, -1) || '|' || "
                     "COALESCE(PERCENTUAL, -1) FROM VENDAS_MASTER WHERE CODIGO = ?",
                     {venda});
    }
    // Types "quantity*code" + Enter on a sale screen's item entry (quick checkout).
    static void digitarItem(pos::ItensLogica& itens, const QString& texto)
    {
        // The text must arrive before Enter, which acts on it: "2*20" stands for two of product
        // 20.
        itens.EdtProdutoPChange(texto);
        itens.EdtProdutoPEnter();
    }
};

} // namespace quorel::teste
