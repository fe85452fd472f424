/*
 * Prepares a sale that can go straight to the payment screen, and offers helpers to make further
 * sales and fill in payment rows. SetUp completes the company and payment methods the parent
 * stored, opens the cash session and then writes the sale, an order that matters because the sale
 * carries the session's account and lot. Rows are written directly by SQL, without passing through
 * the sale screen.
 */
#pragma once
// A counter with a sale ready to be paid: the shop of ambiente_pdv.h, its cash session open, the
// usual payment methods, a customer with a document, and a sale of three items.
#include "pos/payment/pagamento.h"
#include "pos/tests/ambiente_pdv.h"

namespace quorel::teste {

class AmbientePagamento : public AmbientePDV {
protected:
    // Code of the prepared sale, 60.00 in total; stays 0 if SetUp stops before creating it.
    int venda = 0;

    void SetUp() override
    {
        AmbientePDV::SetUp();
        sql("UPDATE EMPRESA SET RAZAO = 'LOJA CENTRO LTDA', ENDERECO = 'RUA DAS FLORES', NUMERO = '120', BAIRRO = 'CENTRO', "
            "CIDADE = 'CAMPINAS', UF = 'SP', FONE = '1932320000', PAGAMENTO_DINHEIRO = 'S', HABILITA_DESCONTO_PDV = 'S', "
            "HABILITA_ACRESCIMO = 'S', ID_PLANO_VENDA = 2, ID_PLANO_TAXA_CARTAO = 13, LANCAR_CARTAO_CR = 'S', TIPO = 'JURÍDICA' "
            "WHERE CODIGO = 1");
        sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'S', GERACR = 'X', FKCONTADESTINO = 10 WHERE CODIGO = 1");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, TAXA, DIAS) "
            "VALUES (2, 'CARTAO CREDITO', 'C', 'R', 'S', 3, 30, 2.5, 30)");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO) "
            "VALUES (3, 'CREDIARIO', 'F', 'R', 'S', 3, 30)");
        // The one method with ATIVO 'N', beside three active ones.
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (4, 'PIX ANTIGO', 'T', 'N', 'N')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI, ATIVO, EMPRESA, LIMITE) "
            "VALUES (20, 'JOSE DA SILVA', '529.982.247-25', 'S', 'S', 1, 500)");
        // Plans 2 and 13 are the ones EMPRESA was just pointed at for sales and card fees.
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (2, 'VENDAS DE MERCADORIA', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (13, 'TAXA DE CARTÃO', 'D')");
        dados.TerminalCaixa = true;
        // A failed assertion leaves this SetUp, so no sale is written without a session.
        ASSERT_TRUE(abrirCaixa());
        venda = novaVenda({"10.00", "20.00", "30.00"});
    }

    // A sale of the operator with one item per value (quantity 1), open ('X').
    int novaVenda(const QList<const char*>& valores)
    {
        const int codigo = dados.Numerador(QStringLiteral("VENDAS_MASTER"));
        Currency subtotal;
        // The result of parse is used unchecked: values must be valid decimal text with a point.
        for (const char* v : valores)
            subtotal += *Currency::parse(QString::fromLatin1(v));
        sql("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, ID_CLIENTE, NOME, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, SUBTOTAL, DESCONTO, "
            "ACRESCIMO, PERCENTUAL, PERCENTUAL_ACRESCIMO, TOTAL, SITUACAO, FKEMPRESA, TIPO, LOTE, TELA, TROCO, DINHEIRO, TOTAL_TROCA) "
            "VALUES (?, CURRENT_DATE, 1, 'CONSUMIDOR FINAL', 7, ?, 2, ?, 0, 0, 0, 0, ?, 'X', 1, 'V', ?, 'PDV', 0, 0, 0)",
            {codigo, dados.idCaixa, subtotal.toString(2), subtotal.toString(2), dados.Lote});
        int item = 0;
        for (const char* v : valores) {
            ++item;
            // Line codes are sale times 100 plus item, so item 2 of sale 5 is 502, unique up to 99
            // items. Products cycle 1, 2, 3, and a fourth item is product 1 again. Stock is not
            // lowered here.
            sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, ACRESCIMO, TOTAL) "
                "VALUES (?, ?, ?, ?, 1, ?, ?, 0, 0, ?)",
                {codigo * 100 + item, codigo, item, ((item - 1) % 3) + 1, QString::fromLatin1(v), QString::fromLatin1(v),
                 QString::fromLatin1(v)});
        }
        return codigo;
    }
    Currency dinheiroDe(const char* t, const QVariantList& p = {})
    {
        const QVariant v = valor(t, p);
        // A null result becomes -999999, so it cannot pass for a stored zero.
        return v.isNull() ? Currency::fromInt(-999999) : Currency::fromDouble(v.toDouble());
    }
    static Currency c(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
    // Sets the values of the rows by method code (the rest zero).
    void pagar(pos::PagamentoLogica& p, const QList<std::pair<int, const char*>>& valores)
    {
        for (int i = 0; i < p.linhas().size(); ++i)
            p.definirValor(i, Currency());
        // A method code with no row changes nothing, and one given twice keeps its last value.
        for (const auto& [forma, v] : valores)
            for (int i = 0; i < p.linhas().size(); ++i)
                if (p.linhas()[i].forma == forma)
                    p.definirValor(i, c(v));
    }
};

} // namespace quorel::teste
