// Item entry on a real database: lookups, scale labels and weights, price rules, the item with its
// stock move and the sale's totals, price change, deletion and removal.
#include "base/errors.h"
#include "pos/sale/dialogos_item.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_balanca.h"
#include "pos/tests/ambiente_pdv.h"

#include <QSet>
#include <QSqlQuery>
#include <atomic>
#include <thread>

using namespace quorel;
using namespace quorel::pos;

namespace {

struct BalancaFalsa : BalancaPDV {
    double peso = 0;
    int leituras = 0;
    int configuracoes = 0;
    TConfiguracaoBalanca config;
    QString falha;
    void configurar(const TConfiguracaoBalanca& c) override
    {
        ++configuracoes;
        if (!falha.isEmpty())
            throw Erro(falha);
        config = c;
    }
    double lerPeso(int) override
    {
        ++leituras;
        return peso;
    }
};

QString erroDe(const std::function<void()>& fn)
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

class Itens : public teste::AmbientePDV {
protected:
    BalancaFalsa balanca;
    std::unique_ptr<ItensLogica> itens;
    int venda = 0;

    void SetUp() override
    {
        AmbientePDV::SetUp();
        sql("UPDATE VENDAS_PARAMETROS SET PREFIXO_BALANCA = '2', MODELO_BALANCA = 1 WHERE EMPRESA = 1");
        produto(10, "ARROZ 5KG", "7891000100103", "25.90");
        produto(11, "FEIJAO 1KG", "7891000200117", "8.49");
        produto(12, "QUEIJO PRATO", "", "39.90", "KG");
        sql("UPDATE PRODUTO SET PREFIXO_BALANCA = '9' WHERE CODIGO = 12");
        produto(13, "BANANA PRATA", "", "5.99", "KG");
        sql("UPDATE PRODUTO SET PRODUTO_PESADO = 'S' WHERE CODIGO = 13");
        produto(14, "REFRIGERANTE 2L", "7894900011517", "9.00");
        sql("UPDATE PRODUTO SET PRECO_PROMO_VAREJO = 7.50, INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 14",
            {QDate::currentDate().addDays(-1), QDate::currentDate().addDays(1)});
        pdv->FormCreate();
        ASSERT_TRUE(abrirCaixa());
        venda = pdv->venda().codigo;
        ASSERT_GT(venda, 0);
        novaEntrada();
    }
    ItensLogica& novaEntrada()
    {
        itens = std::make_unique<ItensLogica>(dados, dialogos, *estoque, *pdv);
        itens->balanca = &balanca;
        itens->carregarConfiguracao();
        return *itens;
    }
    void produto(int codigo, const char* descricao, const char* barra, const char* preco, const char* unidade = "UN",
                 const char* saldo = "100")
    {
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, "
            "EMPRESA, E_MEDIO) VALUES (?, ?, ?, ?, ?, ?, ?, 'N', 'S', 1, 1.5)",
            {codigo, QString::fromUtf8(descricao), *barra ? QVariant(QString::fromLatin1(barra)) : QVariant(QMetaType::fromType<QString>()),
             QString::fromLatin1(preco), QString::fromLatin1(saldo), QString::fromLatin1(saldo), QString::fromLatin1(unidade)});
    }
    // Types the text into the product field and presses Enter.
    AposEnter digitar(const QString& texto)
    {
        itens->EdtProdutoPChange(texto);
        return itens->EdtProdutoPEnter();
    }
    // ITEM|ID_PRODUTO|QTD|PRECO|VALOR_ITEM|TOTAL of the sale's rows.
    QStringList linhas(int v = 0)
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT ITEM || '|' || ID_PRODUTO || '|' || QTD || '|' || PRECO || '|' || VALOR_ITEM || '|' || TOTAL "
                           "FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"),
            {v ? v : venda});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // SUBTOTAL|TOTAL|DESCONTO|ACRESCIMO|PERCENTUAL|PERCENTUAL_ACRESCIMO
    QString totais(int v = 0)
    {
        return texto("SELECT COALESCE(SUBTOTAL, -1) || '|' || COALESCE(TOTAL, -1) || '|' || COALESCE(DESCONTO, -1) || '|' || "
                     "COALESCE(ACRESCIMO, -1) || '|' || COALESCE(PERCENTUAL, -1) || '|' || COALESCE(PERCENTUAL_ACRESCIMO, -1) "
                     "FROM VENDAS_MASTER WHERE CODIGO = ?",
                     {v ? v : venda});
    }
    QString estoqueDe(int produtoCodigo)
    {
        return decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {produtoCodigo});
    }
};

} // namespace

// A whole basket through the item logic: bar code, quantity*code, a scale label, a weighed item,
// a promotion, a removal by bar code and a sale discount.
TEST_F(Itens, CestaCompleta)
{
    sql("UPDATE EMPRESA SET LER_PESO = 'S' WHERE CODIGO = 1");
    itens->carregarConfiguracao();
    balanca.peso = 1.235;

    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    EXPECT_EQ(digitar(QStringLiteral("2*11")), AposEnter::Inserido);
    // Label 2 | 0012 | 00 | 00750 | 5: product 12 by model 1, 750 g.
    EXPECT_EQ(digitar(QStringLiteral("2001200007505")), AposEnter::Inserido);
    EXPECT_EQ(balanca.leituras, 0) << "no product so far is weighed at the counter";
    EXPECT_EQ(digitar(QStringLiteral("13")), AposEnter::Inserido);
    EXPECT_GT(balanca.leituras, 0);
    EXPECT_EQ(digitar(QStringLiteral("7894900011517")), AposEnter::Inserido);
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(itens->entrada.produto, QString()) << "the entry is cleared after each item";
    EXPECT_EQ(itens->entrada.quantidade, QStringLiteral("1"));

    EXPECT_EQ(linhas(), (QStringList {"1|10|1.000|25.90|25.90|25.90", "2|11|2.000|8.49|16.98|16.98", "3|12|0.750|39.90|29.92|29.92", "4|13|1.235|5.99|7.40|7.40", "5|14|1.000|7.50|7.50|7.50"}));
    EXPECT_EQ(totais(), QStringLiteral("87.70|87.70|0.00|0.00|0.00|0.00"));

    EXPECT_TRUE(itens->RemoverPorCodigoBarras(QStringLiteral("7891000100103")));
    EXPECT_EQ(estoqueDe(10), QStringLiteral("100.000")) << "the removed item's stock came back";
    itens->DescontoVenda(*Currency::parse(u"5.00"));

    EXPECT_EQ(linhas(), (QStringList {"2|11|2.000|8.49|16.98|16.98", "3|12|0.750|39.90|29.92|29.92", "4|13|1.235|5.99|7.40|7.40", "5|14|1.000|7.50|7.50|7.50"}));
    EXPECT_EQ(totais(), QStringLiteral("61.80|56.80|5.00|0.00|8.09|0.00"));
    EXPECT_EQ(estoqueDe(11), QStringLiteral("98.000"));
    EXPECT_EQ(estoqueDe(12), QStringLiteral("99.250"));
    EXPECT_EQ(estoqueDe(13), QStringLiteral("98.765"));
    EXPECT_EQ(estoqueDe(14), QStringLiteral("99.000"));
    {
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT COD_BARRA, UNIDADE, E_MEDIO, QTD_DEVOLVIDA, FK_GRADE, ID_SERIAL, "
                                                            "VDESCONTO, ACRESCIMO, OS, SITUACAO, FK_MESA FROM VENDAS_DETALHE "
                                                            "WHERE FKVENDA = ? AND ITEM = 5"),
                                             {venda});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("7894900011517"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("UN"));
        EXPECT_EQ(q.value(2).toDouble(), 1.5);
        EXPECT_EQ(q.value(3).toDouble(), 0.0);
        EXPECT_EQ(q.value(4).toInt(), 0);
        EXPECT_EQ(q.value(5).toInt(), 0);
        for (int i = 6; i <= 10; ++i)
            EXPECT_TRUE(q.value(i).isNull()) << i;
    }
}

TEST_F(Itens, LookupsPorCodigoReferenciaEDescricao)
{
    sql("UPDATE PRODUTO SET REFERENCIA = 'REF-77' WHERE CODIGO = 11");
    sql("UPDATE PRODUTO SET REFERENCIA = '555' WHERE CODIGO = 14");
    // A GTIN-14 and an EAN-8 are bar codes like any other.
    produto(15, "CAIXA LEITE 12UN", "17891000100100", "59.90");
    produto(16, "CHICLETE", "78912345", "1.50");
    struct Caso {
        const char* texto;
        int produto;
    } casos[] = {{"7891000200117", 11}, {"17891000100100", 15}, {"78912345", 16}, {"555", 14}, {"12", 12}};
    for (const Caso& k : casos) {
        EXPECT_TRUE(itens->PesquisaCodBarraGeral(QString::fromLatin1(k.texto))) << k.texto;
        ASSERT_TRUE(itens->produto());
        EXPECT_EQ(itens->produto()->codigo, k.produto) << k.texto;
    }
    EXPECT_FALSE(itens->PesquisaCodBarraGeral(QStringLiteral("999999")));
    EXPECT_EQ(itens->produto(), nullptr);

    // An exact bar code wins over a product whose code is the bar code's first six digits.
    produto(789100, "PRODUTO DE CODIGO 789100", "", "3.00");
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000100103")));
    EXPECT_EQ(itens->produto()->codigo, 10);
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7891009999999")));
    EXPECT_EQ(itens->produto()->codigo, 789100) << "only the code matches";
    sql("DELETE FROM PRODUTO WHERE CODIGO = 789100");

    // The description search follows the typing; the reference is searched from its start.
    itens->EdtProdutoPChange(QStringLiteral("FEIJ"));
    EXPECT_TRUE(itens->buscaVisivel());
    ASSERT_TRUE(itens->produto());
    EXPECT_EQ(itens->produto()->codigo, 11);
    EXPECT_EQ(itens->entrada.preco, QStringLiteral("8,49"));
    itens->EdtProdutoPChange(QStringLiteral("REF-7"));
    ASSERT_TRUE(itens->produto());
    EXPECT_EQ(itens->produto()->codigo, 11);
    // Anywhere in the description only when the company says so.
    itens->EdtProdutoPChange(QStringLiteral("PRATA"));
    ASSERT_TRUE(itens->produto());
    EXPECT_EQ(itens->produto()->codigo, 13);
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N' WHERE CODIGO = 1");
    itens->carregarConfiguracao();
    itens->EdtProdutoPChange(QStringLiteral("PRATA"));
    EXPECT_FALSE(itens->produto());

    // With CHECA_ESTOQUE_FISCAL 'N' a product without real stock is found by no lookup.
    sql("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = 11");
    sql("UPDATE EMPRESA SET CHECA_ESTOQUE_FISCAL = 'N' WHERE CODIGO = 1");
    itens->carregarConfiguracao();
    EXPECT_FALSE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000200117")));
    EXPECT_FALSE(itens->PesquisaDescricao(QStringLiteral("FEIJ")));
    EXPECT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000100103")));
    // Inactive products and other companies' products are never found.
    sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 10");
    sql("UPDATE PRODUTO SET EMPRESA = 2 WHERE CODIGO = 14");
    EXPECT_FALSE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000100103")));
    EXPECT_FALSE(itens->PesquisaCodBarraGeral(QStringLiteral("7894900011517")));
}

TEST_F(Itens, EtiquetasDeBalancaPorModelo)
{
    produto(123, "PRESUNTO", "", "20.00", "KG");
    produto(1230, "MORTADELA", "", "12.99", "KG");
    produto(12300, "SALAME", "", "50.00", "KG");
    const QString etiqueta = QStringLiteral("2012300007505");

    // Model 1 with no prefix match: product 123; without a prefix of its own the label is not
    // decoded and the item is priced like a typed code.
    ASSERT_TRUE(itens->PesquisaCodBarra(etiqueta, etiqueta));
    EXPECT_EQ(itens->produto()->codigo, 123);
    itens->entrada.quantidade = QStringLiteral("2");
    itens->BuscaPreco(etiqueta);
    EXPECT_EQ(itens->entrada.quantidade, QStringLiteral("2"));
    EXPECT_EQ(itens->entrada.total, QStringLiteral("40,00"));
    // With a prefix of its own: 0.750 kg, or 750 units.
    sql("UPDATE PRODUTO SET PREFIXO_BALANCA = '1' WHERE CODIGO = 123");
    ASSERT_TRUE(itens->PesquisaCodBarra(etiqueta, etiqueta));
    itens->BuscaPreco(etiqueta);
    EXPECT_EQ(itens->entrada.quantidade, QStringLiteral("0,750"));
    EXPECT_EQ(itens->entrada.preco, QStringLiteral("20,00"));
    EXPECT_EQ(itens->entrada.total, QStringLiteral("15,00"));
    sql("UPDATE PRODUTO SET UNIDADE = 'UN' WHERE CODIGO = 123");
    ASSERT_TRUE(itens->PesquisaCodBarra(etiqueta, etiqueta));
    itens->BuscaPreco(etiqueta);
    EXPECT_EQ(itens->entrada.quantidade, QStringLiteral("750,000"));

    // A product whose own prefix equals the label's first seven digits wins whatever the model.
    produto(50, "PATE", "", "30.00", "KG");
    sql("UPDATE PRODUTO SET PREFIXO_BALANCA = '2012300' WHERE CODIGO = 50");
    ASSERT_TRUE(itens->PesquisaCodBarra(etiqueta, etiqueta));
    EXPECT_EQ(itens->produto()->codigo, 50);
    sql("DELETE FROM PRODUTO WHERE CODIGO = 50");

    // Model 3: product 1230 (d2 to d6), the label carries the total 7.50.
    sql("UPDATE VENDAS_PARAMETROS SET MODELO_BALANCA = 3 WHERE EMPRESA = 1");
    sql("UPDATE PRODUTO SET PREFIXO_BALANCA = '1' WHERE CODIGO = 1230");
    itens->carregarConfiguracao();
    itens->EdtProdutoPChange(etiqueta);
    EXPECT_EQ(itens->EdtProdutoPEnter(), AposEnter::Inserido);
    EXPECT_EQ(linhas(), QStringList {"1|1230|0.577|12.99|7.50|7.50"});
    // Model 2: product 12300 (d2 to d7).
    sql("UPDATE VENDAS_PARAMETROS SET MODELO_BALANCA = 2 WHERE EMPRESA = 1");
    itens->carregarConfiguracao();
    ASSERT_TRUE(itens->PesquisaCodBarra(etiqueta, etiqueta));
    EXPECT_EQ(itens->produto()->codigo, 12300);

    // A 13-digit bar code starting with the prefix is a label, never a CODBARRA lookup; 12 digits
    // go to the general lookup.
    produto(60, "EAN COM PREFIXO", "2012300007505", "1.00");
    ASSERT_TRUE(itens->PesquisaCodBarra(etiqueta, etiqueta));
    EXPECT_EQ(itens->produto()->codigo, 12300);
    produto(61, "DOZE DIGITOS", "201230000750", "1.00");
    ASSERT_TRUE(itens->PesquisaCodBarra(QStringLiteral("201230000750"), QStringLiteral("201230000750")));
    EXPECT_EQ(itens->produto()->codigo, 61);
}

TEST_F(Itens, QuantidadeAsteriscoEEntradaSemCaixaRapido)
{
    // "3*" and a bar code in quick checkout: quantity 3.
    EXPECT_EQ(digitar(QStringLiteral("3*7891000100103")), AposEnter::Inserido);
    EXPECT_EQ(linhas(), QStringList {"1|10|3.000|25.90|77.70|77.70"});

    // A field starting with "*" takes only a few keys, and Enter does nothing.
    itens->EdtProdutoPChange(QStringLiteral("*"));
    EXPECT_FALSE(itens->teclaAceitaProduto(u'A'));
    EXPECT_FALSE(itens->teclaAceitaProduto(u'0'));
    EXPECT_TRUE(itens->teclaAceitaProduto(u'5'));
    EXPECT_TRUE(itens->teclaAceitaProduto(u'\b'));
    itens->EdtProdutoPChange(QStringLiteral("*7891000100103"));
    EXPECT_EQ(itens->EdtProdutoPEnter(), AposEnter::Nada);
    EXPECT_EQ(linhas().size(), 1);

    // A text that matches nothing stays in the field and inserts nothing.
    EXPECT_EQ(digitar(QStringLiteral("4444444")), AposEnter::Nada);
    EXPECT_EQ(itens->entrada.produto, QStringLiteral("4444444"));
    EXPECT_EQ(linhas().size(), 1);

    // Enter on an empty field concludes the sale.
    EXPECT_EQ(digitar(QString()), AposEnter::Concluir);

    // Without quick checkout Enter goes to the quantity field with the description written in;
    // leaving the price field writes the item with what the fields hold.
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    EXPECT_EQ(digitar(QStringLiteral("FEIJ")), AposEnter::Quantidade);
    EXPECT_EQ(itens->entrada.produto, QStringLiteral("FEIJAO 1KG"));
    itens->entrada.quantidade = QStringLiteral("1,5");
    itens->edtQtdPExit();
    EXPECT_EQ(itens->entrada.total, QStringLiteral("12,74")) << "1.5 x 8.49 = 12.735";
    itens->entrada.preco = QStringLiteral("8,00");
    EXPECT_TRUE(itens->edtPrecoPExit());
    EXPECT_EQ(linhas().last(), QStringLiteral("2|11|1.500|8.00|12.00|12.00"));

    // A variable-price product in quick checkout asks for the price.
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'S' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET PRECO_VARIAVEL = 'S' WHERE CODIGO = 14");
    novaEntrada();
    EXPECT_EQ(digitar(QStringLiteral("7894900011517")), AposEnter::Quantidade);
    EXPECT_EQ(itens->ehCaixaRapido(), QStringLiteral("N"));
    EXPECT_FALSE(itens->entrada.precoSomenteLeitura);
    EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    EXPECT_EQ(itens->ehCaixaRapido(), QStringLiteral("S"));
}

TEST_F(Itens, RecusasAntesDeGravar)
{
    const auto recusa = [&](const char* texto) {
        dialogos.registros.clear();
        const QString erro = erroDe([&] { digitar(QString::fromLatin1(texto)); });
        return erro.isEmpty() ? dialogos.mensagens().join(u'|') : erro;
    };
    // Stock.
    sql("UPDATE PRODUTO SET QTD_ATUAL = 2 WHERE CODIGO = 10");
    EXPECT_EQ(recusa("3*7891000100103"), QStringLiteral("Estoque insuficiente!"));
    EXPECT_EQ(itens->entrada.produto, QString()) << "the entry is cleared";
    sql("UPDATE PRODUTO SET QTD_ATUAL = -1 WHERE CODIGO = 10");
    EXPECT_EQ(recusa("7891000100103"), QStringLiteral("Estoque Negativo!"));
    sql("UPDATE PRODUTO SET QTD_ATUAL = -5, SERVICO = 'S' WHERE CODIGO = 11");
    EXPECT_EQ(recusa("7891000200117"), QString()) << "a service has no stock";
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N' WHERE CODIGO = 1");
    itens->carregarConfiguracao();
    EXPECT_EQ(recusa("7891000100103"), QString());
    // Quantity and price.
    EXPECT_EQ(recusa("0*7891000200117"), QStringLiteral("Produto está com a quantidade inválida"));
    EXPECT_EQ(recusa("10000*7891000200117"), QStringLiteral("Produto está com a quantidade inválida"));
    sql("UPDATE PRODUTO SET PR_VENDA = 0 WHERE CODIGO = 12");
    EXPECT_EQ(recusa("12"), QStringLiteral("Produto está com o preço inválido"));
    // While the payment screen is open nothing is accepted.
    dados.tela = QStringLiteral("FPG");
    EXPECT_EQ(recusa("7891000200117"), QString());
    dados.tela = QStringLiteral("PDV");
    EXPECT_EQ(linhas().size(), 2);

    // Maximum discount: 10% of 100.00 allows 90.00, not 89.00.
    produto(20, "TENIS", "", "100.00");
    sql("UPDATE PRODUTO SET DESCONTO = 10 WHERE CODIGO = 20");
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("20")));
    dialogos.registros.clear();
    EXPECT_FALSE(itens->InsereItem(QStringLiteral("20"), {}, *Currency::parse(u"89"), Currency::fromInt(1)));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Desconto máximo para este produto é de10%")});
    EXPECT_TRUE(itens->InsereItem(QStringLiteral("20"), {}, *Currency::parse(u"90"), Currency::fromInt(1)));
    // The wholesale price the screen proposes is no discount, though it lies below the limit.
    sql("UPDATE PRODUTO SET PRECO_ATACADO = 80, QTD_ATACADO = 5 WHERE CODIGO = 20");
    EXPECT_EQ(recusa("5*20"), QString());
    EXPECT_EQ(linhas().last(), QStringLiteral("4|20|5.000|80.00|400.00|400.00"));

    // A product on promotion takes no discount unless the company allows it within its limit.
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7894900011517")));
    dialogos.registros.clear();
    EXPECT_FALSE(itens->InsereItem(QStringLiteral("14"), {}, *Currency::parse(u"7.49"), Currency::fromInt(1)));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Não é permitido descontos para produtos em promoção!")});
    sql("UPDATE EMPRESA SET DESCONTO_PROD_PROMO = 'S' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET DESCONTO = 10 WHERE CODIGO = 14");
    itens->carregarConfiguracao();
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7894900011517")));
    EXPECT_FALSE(itens->InsereItem(QStringLiteral("14"), {}, *Currency::parse(u"6.74"), Currency::fromInt(1)));
    EXPECT_TRUE(itens->InsereItem(QStringLiteral("14"), {}, *Currency::parse(u"6.75"), Currency::fromInt(1)));

    // A sale with a numbered NFC-e takes no more items, nor one whose signed document a stop left
    // kept (the authority may hold it); a copy never signed does not hold the sale.
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO) VALUES (1, ?, 321, 'O')", {venda});
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7894900011517")));
    EXPECT_TRUE(itens->InsereItem(QStringLiteral("14"), {}, *Currency::parse(u"6.75"), Currency::fromInt(1)));
    for (const char* situacao : {"T", "O"}) {
        sql("UPDATE NFCE_MASTER SET SITUACAO = ?, XML = '<NFe><Signature>x</Signature></NFe>' WHERE CODIGO = 1",
            {QString::fromLatin1(situacao)});
        EXPECT_EQ(recusa("7891000200117"),
                  QStringLiteral("Operação não permitida, Já existe NFC-e gerada para esta venda!\r\nNFC-e Número 321"))
            << situacao;
    }
}

// Text that is no quantity never sells the default unit, and a typed '%' or '_' is no wildcard.
TEST_F(Itens, QuantidadeQueNaoENumeroECuringasDigitadosNuncaVendem)
{
    for (const char* quantidade : {"1O", "l0", "1e300", "nan", "inf", "123456789012345678901234", "1,2,3", "-1", "0x10", "1 0"}) {
        SCOPED_TRACE(quantidade);
        novaEntrada();
        dialogos.registros.clear();
        const QString erro = erroDe([&] { digitar(QString::fromLatin1(quantidade) + QStringLiteral("*7891000200117")); });
        EXPECT_EQ(erro.isEmpty() ? dialogos.mensagens().join(u'|') : erro, QStringLiteral("Produto está com a quantidade inválida"));
        EXPECT_EQ(linhas(), QStringList());
        EXPECT_EQ(estoqueDe(11), QStringLiteral("100.000"));
    }
    // The quantity field of the entry without quick checkout: the same refusal.
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    EXPECT_EQ(digitar(QStringLiteral("FEIJ")), AposEnter::Quantidade);
    itens->entrada.quantidade = QStringLiteral("1O");
    itens->entrada.preco = QStringLiteral("8,49");
    dialogos.registros.clear();
    EXPECT_FALSE(itens->edtPrecoPExit());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Produto está com a quantidade inválida")});
    EXPECT_EQ(linhas(), QStringList());
    // An empty quantity is still one unit.
    itens->entrada.quantidade = QString();
    EXPECT_TRUE(itens->edtPrecoPExit());
    EXPECT_EQ(linhas(), QStringList {"1|11|1.000|8.49|8.49|8.49"});

    // '%' and '_' match themselves, searched from the start or anywhere.
    produto(30, "DESCONTO 50% A VISTA", "", "5.00");
    produto(31, "CAFE_TORRADO", "", "12.00");
    const struct {
        const char* porParte;
        const char* texto;
        int produto; // 0: none found
    } casos[] = {
        {"N", "%", 0},
        {"N", "_", 0},
        {"N", "%%", 0},
        {"N", "A%", 0},
        {"N", "DESCONTO 50%", 30},
        {"N", "CAFE_", 31},
        {"N", "CAFE%", 0},
        {"N", "D_SCONTO", 0},
        {"S", "%", 30},
        {"S", "_", 31},
        {"S", "50%", 30},
        {"S", "E_T", 31},
        {"S", "0_A", 0},
        {"S", "\\", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.porParte) + " " + c.texto);
        sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1", {QString::fromLatin1(c.porParte)});
        novaEntrada();
        const bool achou = itens->PesquisaDescricao(QString::fromLatin1(c.texto));
        EXPECT_EQ(achou, c.produto != 0);
        if (achou && c.produto != 0) {
            EXPECT_EQ(itens->produto()->codigo, c.produto);
        }
    }
    EXPECT_EQ(linhas().size(), 1);
}

// Money typed at the counter has a ceiling that fits the column and the shop.
TEST_F(Itens, PrecoDigitadoAcimaDoTetoNaoEGravado)
{
    EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    dados.eSupervisor = true;
    for (const char* preco : {"99999999999999,00", "10000000,00", "99.999.999.999.999,00"}) {
        SCOPED_TRACE(preco);
        EXPECT_EQ(erroDe([&] { itens->aplicarPrecoDigitado(1, QString::fromLatin1(preco)); }),
                  QStringLiteral("Preço acima do limite de R$ 9.999.999,99."));
    }
    EXPECT_EQ(linhas(), QStringList {"1|11|1.000|8.49|8.49|8.49"});
    itens->aplicarPrecoDigitado(1, QStringLiteral("9.999.999,99"));
    EXPECT_EQ(linhas(), QStringList {"1|11|1.000|9999999.99|9999999.99|9999999.99"});
    ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000200117")));
    dialogos.registros.clear();
    EXPECT_FALSE(itens->InsereItem(QStringLiteral("11"), {}, *Currency::parse(u"10000000"), Currency::fromInt(1)));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Preço acima do limite de R$ 9.999.999,99.")});
    EXPECT_EQ(linhas().size(), 1);
}

TEST_F(Itens, AtacadoPelaQuantidadeTotalDoProdutoNaVenda)
{
    sql("UPDATE PRODUTO SET PRECO_ATACADO = 7.99, QTD_ATACADO = 3 WHERE CODIGO = 11");
    // Another sale of the same product keeps its price.
    const int outra = venda + 1000;
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA) VALUES (?, 'X', 1)", {outra});
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) "
        "VALUES (900, ?, 1, 11, 5, 8.49, 42.45, 42.45)",
        {outra});
    EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    EXPECT_EQ(digitar(QStringLiteral("2*7891000200117")), AposEnter::Inserido);
    // 1 + 2 lines of different quantities reach 3: every line of the product is re-priced.
    EXPECT_EQ(linhas(), (QStringList {"1|11|1.000|7.99|7.99|7.99", "2|10|1.000|25.90|25.90|25.90", "3|11|2.000|7.99|15.98|15.98"}));
    EXPECT_EQ(totais(), QStringLiteral("49.87|49.87|0.00|0.00|0.00|0.00"));
    EXPECT_EQ(linhas(outra), QStringList {"1|11|5.000|8.49|42.45|42.45"});
    // Three separate lines of quantity 1 reach it too.
    EXPECT_EQ(digitar(QStringLiteral("2*7891000100103")), AposEnter::Inserido);
    sql("UPDATE PRODUTO SET PRECO_ATACADO = 20, QTD_ATACADO = 3 WHERE CODIGO = 10");
    EXPECT_EQ(linhas()[3], QStringLiteral("4|10|2.000|25.90|51.80|51.80")) << "re-priced only when an item of the product is written";
    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    EXPECT_EQ(linhas()[1], QStringLiteral("2|10|1.000|20.00|20.00|20.00"));
    EXPECT_EQ(linhas()[3], QStringLiteral("4|10|2.000|20.00|40.00|40.00"));
}

// A scan adds its item (and any wholesale re-pricing) to the totals it read from the locked sale
// row, without summing the lines again: the result is what a full recount of the lines gives,
// discount and surcharge percentages included.
TEST_F(Itens, TotaisSomadosAoEscanearIguaisAoRecalculo)
{
    sql("UPDATE PRODUTO SET PRECO_ATACADO = 7.99, QTD_ATACADO = 3 WHERE CODIGO = 11");
    EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    EXPECT_EQ(digitar(QStringLiteral("3*7891000100103")), AposEnter::Inserido);
    itens->DescontoVenda(*Currency::parse(QStringLiteral("7.77")));
    sql("UPDATE VENDAS_MASTER SET ACRESCIMO = 1.11 WHERE CODIGO = ?", {venda});
    EXPECT_EQ(digitar(QStringLiteral("2*7891000200117")), AposEnter::Inserido); // re-prices both lines of 11
    EXPECT_EQ(digitar(QStringLiteral("7894900011517")), AposEnter::Inserido); // promotion
    EXPECT_EQ(digitar(QStringLiteral("2,345*13")), AposEnter::Inserido); // weighed, ABNT rounding
    const QString escaneado = totais();
    EXPECT_EQ(escaneado.section(u'|', 0, 0), decimal("SELECT SUM(VALOR_ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}).chopped(1));
    itens->CalculaTotalVenda(venda);
    EXPECT_EQ(totais(), escaneado);
    EXPECT_EQ(escaneado, QStringLiteral("123.22|116.56|7.77|1.11|6.31|0.90"));
}

// Every statement of a scan is prepared once per connection: later scans, the wholesale
// re-pricing included, prepare nothing. A line key written by other means where the generator
// would go next costs the scan nothing: the insert takes the next free key.
TEST_F(Itens, EscaneamentoPreparaUmaVezEPulaChaveOcupada)
{
    sql("UPDATE PRODUTO SET PRECO_ATACADO = 7.99, QTD_ATACADO = 2 WHERE CODIGO = 11");
    const auto rodada = [&] {
        EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
        EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
        EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    };
    rodada();
    const int preparos = dados.Conexao.preparosNativos();
    EXPECT_GT(preparos, 0);
    rodada();
    rodada();
    EXPECT_EQ(dados.Conexao.preparosNativos(), preparos);

    const int outra = venda + 1000;
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA) VALUES (?, 'X', 1)", {outra});
    const int proxima = contar("SELECT GEN_ID(GEN_VENDAS_DETALHE, 0) + 1 FROM RDB$DATABASE");
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) "
        "VALUES (?, ?, 1, 10, 1, 25.90, 25.90, 25.90)",
        {proxima, outra});
    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), 10);
    EXPECT_EQ(contar("SELECT ITEM FROM VENDAS_DETALHE WHERE CODIGO = ?", {proxima}), 1);
    EXPECT_EQ(contar("SELECT FKVENDA FROM VENDAS_DETALHE WHERE CODIGO = ?", {proxima}), outra);
    EXPECT_EQ(contar("SELECT MAX(ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), 10);
    EXPECT_EQ(estoqueDe(10), QStringLiteral("96.000"));
}

// Line keys come from the generator in blocks: one terminal's scans take consecutive keys across
// blocks, a second terminal's keys fall outside the first one's block, and a key written by other
// means inside a block is skipped by the scan that would have taken it.
TEST_F(Itens, ChavesDasLinhasEmBlocosSemColisao)
{
    const auto chaves = [&](int v) {
        QList<qint64> r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"), {v});
        while (q.next())
            r << q.value(0).toLongLong();
        return r;
    };
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    const QList<qint64> primeiras = chaves(venda);
    ASSERT_EQ(primeiras.size(), 40);
    for (qsizetype i = 1; i < primeiras.size(); ++i)
        EXPECT_EQ(primeiras[i], primeiras[0] + i) << i;

    // Another connection takes from the generator meanwhile: its key is beyond this block.
    auto outro = banco.outraConexao();
    const qint64 deOutro = outro->valor(QStringLiteral("SELECT GEN_ID(GEN_VENDAS_DETALHE, 1) FROM RDB$DATABASE")).toLongLong();
    EXPECT_GT(deOutro, primeiras.last());
    // The next key of this block is taken by hand: the scan skips it and the sale keeps every line.
    const int outra = venda + 1000;
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA) VALUES (?, 'X', 1)", {outra});
    const qint64 tomada = primeiras.last() + 1;
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) "
        "VALUES (?, ?, 1, 10, 1, 25.90, 25.90, 25.90)",
        {tomada, outra});
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido) << dialogos.mensagens().join(u'|').toStdString();
    const QList<qint64> todas = chaves(venda);
    ASSERT_EQ(todas.size(), 43);
    EXPECT_EQ(QSet<qint64>(todas.begin(), todas.end()).size(), 43);
    EXPECT_FALSE(todas.contains(tomada));
    EXPECT_FALSE(todas.contains(deOutro));
    EXPECT_EQ(chaves(outra), QList<qint64> {tomada});
    EXPECT_EQ(contar("SELECT MAX(ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), 43);
    EXPECT_EQ(estoqueDe(11), QStringLiteral("57.000"));
}

// A sale closed by another terminal takes no more items, and the refused item leaves nothing.
// Inside an operation that already holds a transaction of the driver, item entry joins it and
// behaves the same.
TEST_F(Itens, VendaFechadaNaoRecebeItemEmNenhumModo)
{
    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    {
        Transacao externa(dados.Conexao);
        ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000200117")));
        ASSERT_TRUE(itens->InsereItem(QStringLiteral("7891000200117"), {}, *Currency::parse(QStringLiteral("8.49")),
                                      Currency::fromInt(1)));
        EXPECT_FALSE(dados.Conexao.transacaoPreparada());
        externa.commit();
    }
    EXPECT_EQ(linhas(), (QStringList {"1|10|1.000|25.90|25.90|25.90", "2|11|1.000|8.49|8.49|8.49"}));
    EXPECT_EQ(totais(), QStringLiteral("34.39|34.39|0.00|0.00|0.00|0.00"));

    auto outro = banco.outraConexao();
    outro->executar(QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = ?"), {venda});
    const QString esperado = QStringLiteral("A venda %1 não está mais aberta!").arg(venda);
    EXPECT_TRUE(erroDe([&] { digitar(QStringLiteral("7891000100103")); }).startsWith(esperado));
    {
        Transacao externa(dados.Conexao);
        ASSERT_TRUE(itens->PesquisaCodBarraGeral(QStringLiteral("7891000200117")));
        EXPECT_TRUE(erroDe([&] {
                        itens->InsereItem(QStringLiteral("7891000200117"), {}, *Currency::parse(QStringLiteral("8.49")), Currency::fromInt(1));
                    }).startsWith(esperado));
    }
    EXPECT_EQ(linhas().size(), 2);
    EXPECT_EQ(estoqueDe(10), QStringLiteral("99.000"));
    EXPECT_EQ(estoqueDe(11), QStringLiteral("99.000"));
    EXPECT_EQ(totais(), QStringLiteral("34.39|34.39|0.00|0.00|0.00|0.00"));
}

TEST_F(Itens, NumeracaoTotaisEArredondamento)
{
    produto(30, "PARAFUSO", "", "1.995");
    produto(31, "PORCA", "", "2.33");
    // Prices of the product table have two decimals: type them in the price field.
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    const auto inserir = [&](const char* codigo, const char* qtd, const char* preco) {
        ASSERT_TRUE(itens->PesquisaCodBarraGeral(QString::fromLatin1(codigo)));
        ASSERT_TRUE(itens->InsereItem(QString::fromLatin1(codigo), {}, *Currency::parse(QString::fromLatin1(preco)),
                                      *Currency::parse(QString::fromLatin1(qtd))))
            << dialogos.mensagens().join(u'|').toStdString();
    };
    inserir("30", "3", "1.995");
    inserir("31", "1.5", "2.33");
    inserir("10", "1", "25.90");
    // ABNT NBR 5891: 5.985 gives 5.98, 3.495 gives 3.50.
    EXPECT_EQ(linhas(), (QStringList {"1|30|3.000|2.00|5.98|5.98", "2|31|1.500|2.33|3.50|3.50", "3|10|1.000|25.90|25.90|25.90"}));
    // The stored price keeps two decimals; the item value is worked from the typed one.
    // After deleting item 2 of 3 the next item is 4.
    itens->ExcluiItem(2, false);
    inserir("11", "1", "8.49");
    EXPECT_EQ(linhas().last().section(u'|', 0, 1), QStringLiteral("4|11"));

    // Discount and surcharge as percentages of the subtotal.
    sql("DELETE FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda});
    inserir("10", "1", "100");
    sql("UPDATE VENDAS_MASTER SET DESCONTO = 10, ACRESCIMO = 5 WHERE CODIGO = ?", {venda});
    itens->CalculaTotalVenda(venda);
    EXPECT_EQ(totais(), QStringLiteral("100.00|95.00|10.00|5.00|10.00|5.00"));
    // Deleting the last item of a typed sale resets every figure.
    const int item = contar("SELECT MAX(ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda});
    itens->ExcluiItem(item, false);
    EXPECT_EQ(totais(), QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00"));
}

TEST_F(Itens, FalhaNoEstoqueDesfazOItemInteiro)
{
    // The stock engine fails for this product (a trigger stands in for any database error).
    sql("CREATE EXCEPTION E_TESTE_ESTOQUE 'estoque travado'");
    sql("CREATE TRIGGER T_TESTE_ESTOQUE FOR PRODUTO BEFORE UPDATE AS BEGIN "
        "IF (NEW.CODIGO = 11 AND NEW.QTD_ATUAL <> OLD.QTD_ATUAL) THEN EXCEPTION E_TESTE_ESTOQUE; END");
    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    const QString erro = erroDe([&] { digitar(QStringLiteral("7891000200117")); });
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\r\nEntre em contato com o suporte!"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("estoque travado"))) << erro.toStdString();
    // Neither the row, nor the totals, nor any stock of the failed item were written.
    EXPECT_EQ(linhas(), QStringList {"1|10|1.000|25.90|25.90|25.90"});
    EXPECT_EQ(totais(), QStringLiteral("25.90|25.90|0.00|0.00|0.00|0.00"));
    EXPECT_EQ(estoqueDe(11), QStringLiteral("100.000"));

    // A deletion whose stock cannot come back keeps the item.
    sql("ALTER TRIGGER T_TESTE_ESTOQUE AS BEGIN "
        "IF (NEW.CODIGO = 10 AND NEW.QTD_ATUAL <> OLD.QTD_ATUAL) THEN EXCEPTION E_TESTE_ESTOQUE; END");
    EXPECT_FALSE(erroDe([&] { itens->ExcluiItem(1, true); }).isEmpty());
    EXPECT_EQ(linhas().size(), 1);
    EXPECT_EQ(estoqueDe(10), QStringLiteral("99.000"));
}

TEST_F(Itens, AlteracaoDePrecoDoItem)
{
    sql("UPDATE PRODUTO SET DESCONTO = 10, PRECO_ATACADO = 20, QTD_ATACADO = 10 WHERE CODIGO = 10");
    EXPECT_EQ(digitar(QStringLiteral("10*7891000100103")), AposEnter::Inserido);
    EXPECT_EQ(linhas(), QStringList {"1|10|10.000|20.00|200.00|200.00"});

    // Any operator but a supervisor is asked, whatever EXCLUI_PDV says; refused: nothing.
    int pedidos = 0;
    pdv->supervisor = [&] {
        ++pedidos;
        return false;
    };
    EXPECT_FALSE(itens->autorizarAlteracaoPreco());
    EXPECT_EQ(pedidos, 1);
    pdv->supervisor = [&] {
        ++pedidos;
        dados.vAutorizar = true;
        return true;
    };
    EXPECT_TRUE(itens->autorizarAlteracaoPreco());
    dados.eSupervisor = true;
    EXPECT_TRUE(itens->autorizarAlteracaoPreco());
    EXPECT_EQ(pedidos, 2) << "a supervisor is not asked";

    // The base of a price change is the retail price until the quantity is above the wholesale
    // one: 10 units are not above 10, so 22.50 is the least (25.90 less 10% = 23.31 > 22.50).
    EXPECT_EQ(erroDe([&] { itens->aplicarPrecoDigitado(1, QStringLiteral("22,50")); }),
              QStringLiteral("Desconto maior que o permitido!"));
    EXPECT_EQ(linhas(), QStringList {"1|10|10.000|20.00|200.00|200.00"});
    itens->aplicarPrecoDigitado(1, QStringLiteral("23,31"));
    EXPECT_EQ(linhas(), QStringList {"1|10|10.000|23.31|233.10|233.10"});
    EXPECT_EQ(totais().section(u'|', 0, 1), QStringLiteral("233.10|233.10"));
    // Zero, text or the same price change nothing.
    for (const char* t : {"0", "abc", "23,31", ""})
        itens->aplicarPrecoDigitado(1, QString::fromLatin1(t));
    EXPECT_EQ(linhas(), QStringList {"1|10|10.000|23.31|233.10|233.10"});

    sql("UPDATE EMPRESA SET DESCONTO_ITEM_PDV = 'N' WHERE CODIGO = 1");
    itens->carregarConfiguracao();
    EXPECT_FALSE(itens->descontoItemVisivel());
    EXPECT_FALSE(itens->autorizarAlteracaoPreco());
}

TEST_F(Itens, ExclusaoEDescontoDaVenda)
{
    for (const char* c : {"7891000100103", "7891000200117", "7891000100103"})
        ASSERT_EQ(digitar(QString::fromLatin1(c)), AposEnter::Inserido);
    itens->DescontoVenda(*Currency::parse(u"5"));
    EXPECT_EQ(totais(), QStringLiteral("60.29|55.29|5.00|0.00|8.29|0.00"));

    // Del asks; No keeps the item.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(itens->btnDelItemClick(2));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Excluir Item?\r\n"));
    EXPECT_EQ(linhas().size(), 3);
    // Yes deletes without a supervisor when EXCLUI_PDV is 'N'; a typed sale loses its discount.
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(itens->btnDelItemClick(2));
    EXPECT_EQ(linhas().size(), 2);
    EXPECT_EQ(estoqueDe(11), QStringLiteral("100.000"));
    EXPECT_EQ(totais(), QStringLiteral("51.80|51.80|0.00|0.00|0.00|0.00"));

    // With EXCLUI_PDV 'S' a refused supervisor keeps the item.
    sql("UPDATE EMPRESA SET EXCLUI_PDV = 'S' WHERE CODIGO = 1");
    itens->carregarConfiguracao();
    pdv->supervisor = [] { return false; };
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(itens->btnDelItemClick(1));
    EXPECT_EQ(linhas().size(), 2);

    // A sale imported from a quote keeps its discount when an item goes.
    sql("UPDATE VENDAS_MASTER SET FKORCAMENTO = 77 WHERE CODIGO = ?", {venda});
    itens->DescontoVenda(*Currency::parse(u"5"));
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(itens->btnDelItemClick(1));
    EXPECT_EQ(totais(), QStringLiteral("25.90|20.90|5.00|0.00|19.31|0.00"));
    // ... also when the last one goes.
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(itens->btnDelItemClick(3));
    EXPECT_EQ(totais(), QStringLiteral("0.00|0.00|5.00|0.00|19.31|0.00"));

    // A numbered NFC-e refuses the deletion and the item stays.
    EXPECT_EQ(digitar(QStringLiteral("7891000200117")), AposEnter::Inserido);
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO) VALUES (1, ?, 45, 'T')", {venda});
    dialogos.confirmacoes = {true};
    EXPECT_EQ(erroDe([&] { itens->btnDelItemClick(1); }),
              QStringLiteral("Operação não permitida, Já existe NFC-e gerada para esta venda!\r\nNFC-e número 45"));
    EXPECT_EQ(linhas().size(), 1);
}

TEST_F(Itens, RemocaoPorCodigoDeBarras)
{
    for (const char* c : {"7891000100103", "7891000200117", "7891000100103"})
        ASSERT_EQ(digitar(QString::fromLatin1(c)), AposEnter::Inserido);
    EXPECT_TRUE(itens->RemoverPorCodigoBarras(QStringLiteral("7891000100103")));
    EXPECT_EQ(linhas().first().section(u'|', 0, 1), QStringLiteral("2|11")) << "the first of the two goes";
    EXPECT_TRUE(itens->RemoverPorCodigoBarras(QStringLiteral("7891000100103")));
    EXPECT_EQ(linhas(), QStringList {"2|11|1.000|8.49|8.49|8.49"});
    EXPECT_FALSE(itens->RemoverPorCodigoBarras(QStringLiteral("7891000100103")));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral(" Produto não encontrado "));
    EXPECT_EQ(estoqueDe(10), QStringLiteral("100.000"));
    EXPECT_EQ(totais().section(u'|', 0, 1), QStringLiteral("8.49|8.49"));
}

TEST_F(Itens, BalancaDoCaixa)
{
    sql("UPDATE EMPRESA SET LER_PESO = 'S' WHERE CODIGO = 1");
    sql("UPDATE VENDAS_TERMINAIS SET BALANCA_MARCA = '2', BALANCA_PORTA = '/dev/ttyS1', BALANCA_VELOCIDADE = '4800', "
        "BALANCA_PARIDADE = '2' WHERE NOME = 'CAIXA01'");
    itens->carregarConfiguracao();
    itens->ConfiguraBalanca();
    EXPECT_EQ(balanca.config.Marca, QStringLiteral("2"));
    EXPECT_EQ(balanca.config.Porta, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(balanca.config.Velocidade, QStringLiteral("4800"));
    EXPECT_EQ(balanca.config.Paridade, QStringLiteral("2"));
    EXPECT_EQ(balanca.config.DataBits, QStringLiteral("8")) << "a new terminal's scale reads 8 data bits";
    balanca.falha = QStringLiteral("Porta /dev/ttyS1 não encontrada");
    EXPECT_EQ(erroDe([&] { itens->ConfiguraBalanca(); }),
              QStringLiteral("Balança Habilitada! Verifique a configuração da Balança:\r\nPorta /dev/ttyS1 não encontrada"));

    // Each outcome that is no weight is refused with its message; the field keeps the text.
    struct Caso {
        double peso;
        const char* mensagem;
    } casos[] = {{0, "TimeOut !\r\nColoque o produto sobre a Balança!"},
                 {-1, "Peso Instavel ! \r\nTente Nova Leitura"},
                 {-2, "Peso Negativo !"},
                 {-10, "Sobrepeso !"}};
    for (const Caso& k : casos) {
        balanca.peso = k.peso;
        EXPECT_EQ(erroDe([&] { digitar(QStringLiteral("13")); }), QString::fromUtf8(k.mensagem));
    }
    EXPECT_TRUE(linhas().isEmpty());
    // A weight goes into the quantity field with four decimals.
    balanca.peso = 0.4567;
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    EXPECT_EQ(digitar(QStringLiteral("13")), AposEnter::Quantidade);
    EXPECT_EQ(itens->entrada.quantidade, QStringLiteral("0,4567"));
    // A quantity typed before "*" is not overwritten by the scale.
    const int antes = balanca.leituras;
    EXPECT_EQ(digitar(QStringLiteral("2*13")), AposEnter::Quantidade);
    EXPECT_EQ(itens->entrada.quantidade, QStringLiteral("2"));
    EXPECT_EQ(balanca.leituras, antes);
    // Without LER_PESO the scale is never asked.
    sql("UPDATE EMPRESA SET LER_PESO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    EXPECT_EQ(digitar(QStringLiteral("13")), AposEnter::Quantidade);
    EXPECT_EQ(balanca.leituras, antes);
}

TEST_F(Itens, BuscaPrecoEPesquisaDetalhada)
{
    BuscaPrecoLogica busca(dados);
    EXPECT_FALSE(busca.consultar(QStringLiteral("   ")));
    EXPECT_FALSE(busca.consultar(QStringLiteral("NADA")));
    auto r = busca.consultar(QStringLiteral("arroz"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, 10);
    EXPECT_EQ(r->preco, QStringLiteral("R$ 25,90"));
    EXPECT_EQ(r->estoque, QStringLiteral("100,00"));
    // A scale label is looked up by its first six characters.
    produto(40, "ETIQUETA", "2001239999999", "1234.5");
    r = busca.consultar(QStringLiteral("2001230007505"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, 40);
    EXPECT_EQ(r->preco, QStringLiteral("R$ 1.234,50"));

    sql("INSERT INTO MARCA (CODIGO, DESCRICAO) VALUES (1, 'TIO JOAO')");
    sql("UPDATE PRODUTO SET FK_MARCA = 1, REFERENCIA = 'R1', APLICACAO = 'COZINHA' WHERE CODIGO = 10");
    produto(41, "COPO D'AGUA", "", "2.00");
    sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODIGO = 3");
    PesquisaLogica pesquisa(dados);
    const auto codigos = [&](const PesquisaLogica::Filtro& f) {
        QList<int> achados;
        for (const auto& l : pesquisa.pesquisar(f))
            achados << l.codigo;
        return achados;
    };
    // Every field blank: all active products by description.
    EXPECT_EQ(codigos({}), (QList<int> {10, 13, 41, 40, 11, 1, 2, 12, 14}));
    EXPECT_EQ(codigos({.descricao = QStringLiteral("COPO D'A")}), QList<int> {41}) << "an apostrophe is plain text";
    EXPECT_EQ(codigos({.descricao = QStringLiteral("PRATA")}), QList<int> {13}) << "anywhere: PESQUISA_POR_PARTE 'S'";
    EXPECT_EQ(codigos({.codigo = QStringLiteral("11")}), QList<int> {11});
    EXPECT_EQ(codigos({.codigo = QStringLiteral("1 OR 1=1")}), QList<int> {});
    EXPECT_EQ(codigos({.referencia = QStringLiteral("R1"), .aplicacao = QStringLiteral("COZINHA"), .marca = QStringLiteral("JOAO")}),
              QList<int> {10});
    EXPECT_EQ(codigos({.codbarra = QStringLiteral("7891000200117")}), QList<int> {11});
    EXPECT_EQ(pesquisa.pesquisar({.codigo = QStringLiteral("10")}).first().marca, QStringLiteral("TIO JOAO"));
    // Only products with stock when the company does not check the fiscal stock.
    sql("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = 41");
    sql("UPDATE EMPRESA SET CHECA_ESTOQUE_FISCAL = 'N' WHERE CODIGO = 1");
    EXPECT_EQ(codigos({.descricao = QStringLiteral("COPO")}), QList<int> {});
}

// Two terminals adding items to the same open sale at once: every line gets its own number, and
// the stock and the totals account for every item.
TEST_F(Itens, DoisTerminaisNaMesmaVenda)
{
    constexpr int Porterminal = 15;
    const ConfigBanco config = dados.Conexao.config();
    std::atomic<int> falhas {0};
    std::thread outro([&] {
        DialogosRoteiro d;
        TDados t(d);
        t.conectar(config);
        t.idEmpresa = 1;
        t.idUsuario = 7;
        t.nometerminal = QStringLiteral("CAIXA01");
        t.tela = QStringLiteral("PDV");
        TDMEstoque e(t);
        PDVLogica p(t, d, e);
        p.AbreVenda(venda);
        ItensLogica i(t, d, e, p);
        i.carregarConfiguracao();
        for (int n = 0; n < Porterminal; ++n) {
            try {
                i.EdtProdutoPChange(QStringLiteral("7891000100103"));
                if (i.EdtProdutoPEnter() != AposEnter::Inserido)
                    ++falhas;
            } catch (const std::exception&) {
                ++falhas;
            }
        }
    });
    for (int n = 0; n < Porterminal; ++n)
        EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    outro.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), 2 * Porterminal);
    EXPECT_EQ(contar("SELECT MAX(ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), 2 * Porterminal);
    EXPECT_EQ(estoqueDe(10), QStringLiteral("70.000"));
    EXPECT_EQ(totais().section(u'|', 0, 1), QStringLiteral("777.00|777.00"));
}

// The server stops right after an item was written (its commit went through): the screen's
// re-read of the sale either shows the new line or says it could not read the sale, never a sale
// without the line it holds. A link cut between a read's execution and its first row shows only
// when the row is fetched; such a failure was taken for "no such sale", and the operator saw the
// line vanish with no message while the sale went on to charge it.
TEST_F(Itens, ReleituraQueFalhaMostraALinhaOuAvisaNuncaAVendaSemEla)
{
    EXPECT_EQ(digitar(QStringLiteral("7891000100103")), AposEnter::Inserido);
    pdv->AbreVenda(venda);
    ASSERT_EQ(pdv->itens().size(), 1);
    itens->EdtProdutoPChange(QStringLiteral("7891000200117"));
    ASSERT_EQ(itens->EdtProdutoPEnter(), AposEnter::Inserido);
    const auto mostraAsDuasLinhas = [&](const QString& contexto) {
        EXPECT_EQ(pdv->venda().codigo, venda) << contexto.toStdString();
        ASSERT_EQ(pdv->itens().size(), 2) << contexto.toStdString();
        EXPECT_EQ(pdv->itens().last().produto, 11);
        EXPECT_EQ(pdv->venda().total.toString(2), QStringLiteral("34.39"));
    };

    // The link cut as the read begins (embedded, the execution already meets the cut and the read
    // runs again on a new link; over the network the fetch may be the first to meet it).
    const qint64 id = valor("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
    banco.outraConexao()->executar(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id});
    QString erro = erroDe([&] { pdv->AbreVenda(venda); });
    if (!erro.isEmpty()) {
        EXPECT_TRUE(pdv->itens().isEmpty()) << "no half-read sale stays on screen";
        pdv->AbreVenda(venda);
    }
    mostraAsDuasLinhas(erro);

    // A failure the server reports only when the sale's row is fetched (a seller registered twice
    // stands in for any of them): said, never shown as a sale that is not there.
    sql("ALTER TABLE VENDEDORES DROP CONSTRAINT PK_VENDEDORES");
    sql("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (2, 'BALCAO DE NOVO')");
    sql("UPDATE VENDAS_MASTER SET FK_VENDEDOR = 2 WHERE CODIGO = ?", {venda});
    erro = erroDe([&] { pdv->AbreVenda(venda); });
    EXPECT_TRUE(erro.contains(QStringLiteral("singleton"), Qt::CaseInsensitive)) << erro.toStdString();
    EXPECT_FALSE(pdv->venda().existe());
    EXPECT_TRUE(pdv->itens().isEmpty());
    sql("DELETE FROM VENDEDORES WHERE NOME = 'BALCAO DE NOVO'");
    pdv->AbreVenda(venda);
    mostraAsDuasLinhas(QStringLiteral("lida de novo"));
}

// On the restaurant page the item carries the table and the observation typed beside it.
TEST_F(Itens, RestauranteMesaEObservacao)
{
    dados.FTIpoPDV = QStringLiteral("RESTAURANTE");
    pdv->mesaAtual = 5;
    pdv->VendaExiste();
    venda = pdv->venda().codigo;
    ASSERT_GT(venda, 0);
    novaEntrada();
    itens->EdtProdutoPChange(QStringLiteral("7891000200117"));
    itens->entrada.observacao = QStringLiteral("SEM SAL");
    EXPECT_EQ(itens->EdtProdutoPEnter(), AposEnter::Inserido);
    EXPECT_EQ(texto("SELECT FK_MESA || '|' || OBSERVACAO FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}),
              QStringLiteral("5|SEM SAL"));
    EXPECT_EQ(itens->entrada.observacao, QString()) << "cleared with the product field";
}
