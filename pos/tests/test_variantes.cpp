// Item entry of products sold by size/colour, by serial number and as kits, on a real database:
// the variant list and its price, the serial check, the kit's stock check and its component rows.
#include "base/errors.h"
#include "pos/sale/itens.h"
#include "pos/restaurant/restaurante.h"
#include "pos/tests/ambiente_pedidos.h"
#include "pos/sale/variantes.h"

#include <QSqlQuery>
#include <atomic>
#include <thread>

using namespace quorel;
using namespace quorel::pos;
using teste::erroDe;

namespace {

class Variantes : public teste::AmbientePDV {
protected:
    std::unique_ptr<ItensLogica> itens;
    int venda = 0;
    // What the variant dialog does: the rows it is shown, then its moves and its answer.
    std::function<void(GradeLogica&)> naGrade;
    QString serialDigitado;
    int dialogosSerial = 0;

    void SetUp() override
    {
        AmbientePDV::SetUp();
        produto(30, "CAMISETA BASICA", "7890000000307", "10.00");
        sql("UPDATE PRODUTO SET GRADE = 'S' WHERE CODIGO = 30");
        variante(301, 30, "AZUL M", "12.50", "10");
        variante(302, 30, "BRANCO P", "0", "10");
        variante(303, 30, "PRETO G", "1234.50", "10");
        produto(40, "CELULAR X", "7890000000406", "900.00");
        produto(41, "CELULAR Y", "7890000000413", "800.00");
        sql("UPDATE PRODUTO SET SERIAL = 'S' WHERE CODIGO IN (40, 41)");
        sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (401, 40, 'SN-001')");
        sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (402, 40, 'SN-002')");
        sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (411, 41, 'SN-900')");
        // A kit of A x 1 and B x 0.5.
        produto(50, "COMPONENTE A", "7890000000505", "3.00");
        produto(51, "COMPONENTE B", "7890000000512", "4.00");
        produto(52, "KIT AB", "7890000000529", "9.00");
        sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 52");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (52, 50, 1)");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (52, 51, 0.5)");
        pdv->FormCreate();
        ASSERT_TRUE(abrirCaixa());
        venda = pdv->venda().codigo;
        ASSERT_GT(venda, 0);
        novaEntrada();
    }
    ItensLogica& novaEntrada()
    {
        itens = std::make_unique<ItensLogica>(dados, dialogos, *estoque, *pdv);
        itens->carregarConfiguracao();
        itens->dialogoGrade = [this](GradeLogica& g) {
            if (naGrade)
                naGrade(g);
        };
        itens->dialogoSerial = [this] {
            ++dialogosSerial;
            return serialDigitado;
        };
        return *itens;
    }
    void produto(int codigo, const char* descricao, const char* barra, const char* preco, const char* estoqueInicial = "100")
    {
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, "
            "EMPRESA, E_MEDIO) VALUES (?, ?, ?, ?, ?, ?, 'UN', 'N', 'S', 1, 1)",
            {codigo, QString::fromUtf8(descricao), QString::fromLatin1(barra), QString::fromLatin1(preco),
             QString::fromLatin1(estoqueInicial), QString::fromLatin1(estoqueInicial)});
    }
    void variante(int codigo, int produtoCodigo, const char* descricao, const char* preco, const char* qtd)
    {
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, PRECO, QTD) VALUES (?, ?, ?, ?, ?)",
            {codigo, produtoCodigo, QString::fromLatin1(descricao), QString::fromLatin1(preco), QString::fromLatin1(qtd)});
    }
    AposEnter digitar(const QString& texto)
    {
        itens->EdtProdutoPChange(texto);
        return itens->EdtProdutoPEnter();
    }
    // ITEM|ID_PRODUTO|QTD|PRECO|VALOR_ITEM|FK_GRADE|ID_SERIAL
    QStringList linhas()
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT ITEM || '|' || ID_PRODUTO || '|' || QTD || '|' || PRECO || '|' || VALOR_ITEM || '|' || "
                           "COALESCE(FK_GRADE, -1) || '|' || COALESCE(ID_SERIAL, -1) FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"),
            {venda});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // ID_PRODUTO|QTD|QTD_DEVOLVIDA of an item's component rows.
    QStringList componentes(int itemCodigo)
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT ID_PRODUTO || '|' || QTD || '|' || QTD_DEVOLVIDA FROM VENDAS_COMPOSICAO "
                           "WHERE FK_VENDA_DETALHE = ? ORDER BY ID_PRODUTO"),
            {itemCodigo});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    int codigoDoItem(int item) { return contar("SELECT CODIGO FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = ?", {venda, item}); }
    QString estoqueDe(int p) { return decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {p}); }
    QString gradeDe(int g) { return decimal("SELECT QTD FROM PRODUTO_GRADE WHERE CODIGO = ?", {g}); }
};

} // namespace

// The list by description, its cursor previewing each variant's price (the product's for a
// variant without one), and the chosen variant's price and total in the entry fields: 12.50 x 3
// is 37.50, written with its own stock move.
TEST_F(Variantes, VarianteDe12e50EmQuantidade3)
{
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    QStringList vistos, previas;
    naGrade = [&](GradeLogica& g) {
        for (const Variante& v : g.variantes())
            vistos << v.descricao;
        previas << itens->entrada.preco; // the first row is previewed when the list opens
        g.mover(1);
        previas << itens->entrada.preco;
        g.mover(1);
        previas << itens->entrada.preco;
        g.mover(-2);
        g.confirmar();
    };
    EXPECT_EQ(digitar(QStringLiteral("30")), AposEnter::Quantidade);
    EXPECT_EQ(vistos, (QStringList {QStringLiteral("AZUL M"), QStringLiteral("BRANCO P"), QStringLiteral("PRETO G")}));
    EXPECT_EQ(previas, (QStringList {QStringLiteral("12,50"), QStringLiteral("10,00"), QStringLiteral("1234,50")}));
    EXPECT_EQ(itens->fkGrade, 301);
    EXPECT_EQ(itens->entrada.preco, QStringLiteral("12,50"));
    EXPECT_TRUE(linhas().isEmpty()) << "on the PDV page outside quick checkout the price field comes first";
    itens->entrada.quantidade = QStringLiteral("3");
    itens->edtQtdPExit();
    EXPECT_EQ(itens->entrada.total, QStringLiteral("37,50"));
    ASSERT_TRUE(itens->edtPrecoPExit());
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("1|30|3.000|12.50|37.50|301|0")});
    EXPECT_EQ(gradeDe(301), QStringLiteral("7.000"));
    EXPECT_EQ(estoqueDe(30), QStringLiteral("97.000"));

    // The next product has no variants: it carries none.
    EXPECT_EQ(digitar(QStringLiteral("7890000000505")), AposEnter::Quantidade);
    ASSERT_TRUE(itens->edtPrecoPExit());
    EXPECT_EQ(linhas().last(), QStringLiteral("2|50|1.000|3.00|3.00|0|0"));
}

TEST_F(Variantes, PrecoDaVarianteOuDoProduto)
{
    struct Caso {
        int linha; // -1: Esc
        const char* preco;
        int grade;
    };
    // Quick checkout: the item is written at once with the variant's price (a variant without a
    // price, or none chosen, keeps the product's); a price above one thousand reads back whole.
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    const Caso casos[] = {{0, "12.50", 301}, {1, "10.00", 302}, {2, "1234.50", 303}, {-1, "10.00", 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        naGrade = [&](GradeLogica& g) {
            if (c.linha < 0)
                return; // Esc
            g.setAtual(c.linha);
            g.confirmar();
        };
        EXPECT_EQ(digitar(QStringLiteral("30")), AposEnter::Inserido) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(linhas().last().section(u'|', 3, 3), QString::fromLatin1(c.preco));
        EXPECT_EQ(linhas().last().section(u'|', 5, 5), QString::number(c.grade));
    }
    EXPECT_EQ(gradeDe(301), QStringLiteral("9.000"));
    EXPECT_EQ(gradeDe(302), QStringLiteral("9.000"));
    EXPECT_EQ(gradeDe(303), QStringLiteral("9.000"));

    // With negative stock blocked, no variant has no stock: the item is refused.
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'S' WHERE CODIGO = 1");
    novaEntrada();
    naGrade = nullptr;
    const int antes = static_cast<int>(linhas().size());
    EXPECT_EQ(erroDe([&] { digitar(QStringLiteral("30")); }), QStringLiteral("Quantidade Grade Insuficiente"));
    // A variant with fewer units than asked is refused too.
    naGrade = [](GradeLogica& g) { g.confirmar(); };
    EXPECT_EQ(erroDe([&] { digitar(QStringLiteral("10*30")); }), QStringLiteral("Quantidade Grade Insuficiente"));
    EXPECT_EQ(linhas().size(), antes);
    EXPECT_EQ(gradeDe(301), QStringLiteral("9.000"));
}

// On the delivery page a product sold by variant is written as soon as its variant is chosen,
// also outside quick checkout.
TEST_F(Variantes, DeliveryEscreveAoEscolherAVariante)
{
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    pdv->cbTelaPDVChange(Modo::Delivery);
    venda = pdv->venda().codigo;
    ASSERT_GT(venda, 0);
    novaEntrada();
    naGrade = [](GradeLogica& g) {
        g.setAtual(0);
        g.confirmar();
    };
    itens->EdtProdutoPChange(QStringLiteral("2*30"));
    itens->entrada.observacao = QStringLiteral("PRESENTE");
    EXPECT_EQ(itens->EdtProdutoPEnter(), AposEnter::Inserido);
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("1|30|2.000|12.50|25.00|301|0")});
    EXPECT_EQ(texto("SELECT OBSERVACAO FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), QStringLiteral("PRESENTE"));
    // A product without variants still goes to its note first.
    EXPECT_EQ(digitar(QStringLiteral("7890000000505")), AposEnter::Observacao);
}

TEST_F(Variantes, SerialPrecisaEstarCadastradoParaOProduto)
{
    serialDigitado = QStringLiteral("SN-002");
    EXPECT_EQ(digitar(QStringLiteral("7890000000406")), AposEnter::Inserido);
    EXPECT_EQ(linhas(), QStringList {QStringLiteral("1|40|1.000|900.00|900.00|0|402")});
    EXPECT_EQ(estoqueDe(40), QStringLiteral("99.000"));

    // Unknown, another product's, a different case or empty: refused, nothing written.
    for (const char* s : {"SN-999", "SN-900", "sn-001", ""}) {
        SCOPED_TRACE(s);
        serialDigitado = QString::fromLatin1(s);
        EXPECT_EQ(erroDe([&] { digitar(QStringLiteral("7890000000406")); }), QStringLiteral("Serial não foi encontrado!"));
    }
    EXPECT_EQ(linhas().size(), 1);
    EXPECT_EQ(estoqueDe(40), QStringLiteral("99.000"));

    // A serial registered with an empty number lets an empty answer through.
    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (403, 40, '')");
    serialDigitado.clear();
    EXPECT_EQ(digitar(QStringLiteral("7890000000406")), AposEnter::Inserido);
    EXPECT_EQ(linhas().last().section(u'|', 6, 6), QStringLiteral("403"));

    // Outside quick checkout the serial is asked at Enter and the item written with the price.
    sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    serialDigitado = QStringLiteral("SN-001");
    EXPECT_EQ(digitar(QStringLiteral("7890000000406")), AposEnter::Quantidade);
    EXPECT_EQ(itens->idSerial, 401);
    ASSERT_TRUE(itens->edtPrecoPExit());
    EXPECT_EQ(linhas().last().section(u'|', 6, 6), QStringLiteral("401"));
    // The next product without serial numbers carries none.
    EXPECT_EQ(digitar(QStringLiteral("7890000000505")), AposEnter::Quantidade);
    ASSERT_TRUE(itens->edtPrecoPExit());
    EXPECT_EQ(linhas().last().section(u'|', 6, 6), QStringLiteral("0"));
    EXPECT_EQ(dialogosSerial, 7);
}

// A kit of A x 1 and B x 0.5 sold in quantity 2: two component rows (2 and 1), the components'
// stock moved; a later price change adds no second set (the transfer is in test_restaurante);
// deleting the item takes the rows with it and gives the stock back.
TEST_F(Variantes, KitDeduasPecasEmQuantidade2)
{
    EXPECT_EQ(digitar(QStringLiteral("2*7890000000529")), AposEnter::Inserido) << dialogos.mensagens().join(u'|').toStdString();
    const int item = codigoDoItem(1);
    EXPECT_EQ(componentes(item), (QStringList {QStringLiteral("50|2.000|0.000"), QStringLiteral("51|1.000|0.000")}));
    EXPECT_EQ(estoqueDe(50), QStringLiteral("98.000"));
    EXPECT_EQ(estoqueDe(51), QStringLiteral("99.000"));

    itens->AtualizaPreco(1, Currency::fromInt(8));
    EXPECT_EQ(componentes(item).size(), 2);
    EXPECT_EQ(InsereComposicao(dados, item), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO"), 2);

    itens->ExcluiItem(1, true);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO"), 0);
    EXPECT_EQ(estoqueDe(50), QStringLiteral("100.000"));
    EXPECT_EQ(estoqueDe(51), QStringLiteral("100.000"));
}

TEST_F(Variantes, KitRecusadoPeloEstoqueDosComponentes)
{
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'S' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET QTD_ATUAL = 0.5 WHERE CODIGO = 51");
    novaEntrada();
    // B x 0.5 x 2 = 1 unit, only 0.5 in stock: nothing of the item is written.
    EXPECT_EQ(erroDe([&] { digitar(QStringLiteral("2*7890000000529")); }), QStringLiteral("Estoque Insuficinete dos Itens deste KIT !"));
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO"), 0);
    EXPECT_EQ(estoqueDe(50), QStringLiteral("100.000"));
    EXPECT_EQ(estoqueDe(51), QStringLiteral("0.500"));
    EXPECT_EQ(estoqueDe(52), QStringLiteral("100.000"));
    // Exactly enough passes (one unit needs 0.5).
    EXPECT_EQ(digitar(QStringLiteral("7890000000529")), AposEnter::Inserido);
    EXPECT_EQ(estoqueDe(51), QStringLiteral("0.000"));

    // A kit of 2 x A sold 3 times: 6 in stock passes, 5 is refused while negative stock is
    // blocked and accepted when it is not; a service component keeps no stock to check.
    sql("UPDATE PRODUTO_COMPOSICAO SET QUANTIDADE = 2 WHERE FK_PRODUTO = 52 AND ID_PRODUTO = 50");
    sql("DELETE FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = 52 AND ID_PRODUTO = 51");
    sql("UPDATE PRODUTO SET QTD_ATUAL = 6 WHERE CODIGO = 50");
    EXPECT_EQ(digitar(QStringLiteral("3*7890000000529")), AposEnter::Inserido);
    sql("UPDATE PRODUTO SET QTD_ATUAL = 5 WHERE CODIGO = 50");
    EXPECT_EQ(erroDe([&] { digitar(QStringLiteral("3*7890000000529")); }), QStringLiteral("Estoque Insuficinete dos Itens deste KIT !"));
    sql("UPDATE PRODUTO SET SERVICO = 'S' WHERE CODIGO = 50");
    EXPECT_EQ(digitar(QStringLiteral("3*7890000000529")), AposEnter::Inserido);
    sql("UPDATE PRODUTO SET SERVICO = 'N' WHERE CODIGO = 50");
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N' WHERE CODIGO = 1");
    novaEntrada();
    EXPECT_EQ(digitar(QStringLiteral("3*7890000000529")), AposEnter::Inserido);
    EXPECT_EQ(estoqueDe(50), QStringLiteral("-1.000"));

    // Nothing is checked while the payment screen is open.
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'S' WHERE CODIGO = 1");
    novaEntrada();
    ProdutoPDV kit;
    kit.codigo = 52;
    kit.composicao = true;
    dados.tela = QStringLiteral("FPG");
    EXPECT_TRUE(itens->validaComposicao(kit, Currency::fromInt(50)));
    dados.tela = QStringLiteral("PDV");
    EXPECT_THROW(itens->validaComposicao(kit, Currency::fromInt(50)), Erro);
}

// Two terminals selling the kit whose last half unit of B covers only one of them: one item is
// written, the other refused, B never goes below zero.
TEST_F(Variantes, DoisTerminaisDisputamOUltimoComponente)
{
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'S' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET QTD_ATUAL = 0.5 WHERE CODIGO = 51");
    novaEntrada();
    const ConfigBanco config = dados.Conexao.config();
    std::atomic<bool> outroVendeu {false};
    QString recusaOutro;
    std::thread outro([&] {
        teste::OutroTerminal t(config, "CAIXA01", 8, "JOAO");
        t.dados.tela = QStringLiteral("PDV");
        t.dados.idCaixa = dados.idCaixa;
        t.dados.Lote = dados.Lote;
        t.pdv->VendaExiste();
        ItensLogica i(t.dados, t.dialogos, *t.estoque, *t.pdv);
        i.carregarConfiguracao();
        recusaOutro = erroDe([&] {
            i.EdtProdutoPChange(QStringLiteral("7890000000529"));
            outroVendeu = i.EdtProdutoPEnter() == AposEnter::Inserido;
        });
    });
    bool euVendi = false;
    const QString minhaRecusa = erroDe([&] { euVendi = digitar(QStringLiteral("7890000000529")) == AposEnter::Inserido; });
    outro.join();
    EXPECT_NE(euVendi, outroVendeu.load()) << minhaRecusa.toStdString() << " / " << recusaOutro.toStdString();
    EXPECT_EQ(euVendi ? recusaOutro : minhaRecusa, QStringLiteral("Estoque Insuficinete dos Itens deste KIT !"));
    EXPECT_EQ(estoqueDe(51), QStringLiteral("0.000"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO"), 2);
}
